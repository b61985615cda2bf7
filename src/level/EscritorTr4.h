// Writes .tr4 level files from a description, for tests, benchmarks, fuzz
// seeds and the demo level. Independent of the reader on purpose: it lays
// the bytes out by itself, so a test compares the reader against a second
// account of the format.
//
// Describe a level in an escritor::Nivel, then EscribirNivel gives the file
// bytes. Malformed files come from the same description: override a chunk's
// stored sizes or its zlib stream (Nivel::bloques), lie in a count
// (SeccionCruda::bytes, Mesh::cantidad*), replace the data block's tail or
// the whole block with raw bytes, or cut the result (resize the vector; the
// Mapa says where each part starts).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace escritor {

// `n` bytes of a fixed pattern that depends on `semilla`: filler for raw
// sections, reproducible so a test can check what the reader stored.
std::vector<std::uint8_t> BytesPatron(std::size_t n, std::uint8_t semilla);

// A counted section of raw records. `cantidad` is written as the count.
// With `bytes` empty, cantidad x (element size) pattern bytes follow (seeded
// by the section's number in the data block); otherwise `bytes` follow as
// they are, whatever `cantidad` says.
struct SeccionCruda {
  std::uint32_t cantidad = 0;
  std::vector<std::uint8_t> bytes;
};

// One room. Counts are written as given; element records are pattern bytes
// (only for positive signed counts, like the reader expects).
struct Sala {
  std::int32_t x = 0, z = 0, yInferior = 0, ySuperior = 0;
  // The data word count written; by default the true one (the four counts
  // below and their elements, in 16-bit words), as real levels store it.
  std::optional<std::uint32_t> palabras;
  std::int16_t vertices = 0, rectangulos = 0, triangulos = 0, sprites = 0;
  std::uint16_t portales = 0, sectoresZ = 0, sectoresX = 0;
  std::uint16_t ambiente[2] = {0, 0};
  std::uint16_t luces = 0, estaticos = 0;
  std::uint16_t salaAlterna = 0xFFFF, banderas = 0;
  std::uint8_t esquemaAgua = 0, reverberacion = 0, grupoAlterno = 0;
  // Records written instead of the pattern bytes when given, whatever the
  // counts above say (see GeometriaSala).
  std::optional<std::vector<std::uint8_t>> bytesVertices, bytesRectangulos, bytesTriangulos,
      bytesEstaticos;
};

// A room's vertex, face and placed static records, in file layout.
struct VerticeSala {
  std::int16_t x = 0, y = 0, z = 0, luz = 0;
  std::uint16_t atributos = 0, color = 0;
};
struct CaraSala {
  std::vector<std::uint16_t> vertices;  // 4 for a rectangle, 3 for a triangle
  std::uint16_t textura = 0;
};
struct EstaticoColocado {
  std::int32_t x = 0, y = 0, z = 0;
  std::uint16_t rotacion = 0, color = 0x4210, id = 0;
};
// Sets `sala`'s vertices, faces (rectangles and triangles by their corner
// count) and placed statics, counts and records.
void GeometriaSala(Sala& sala, const std::vector<VerticeSala>& vertices,
                   const std::vector<CaraSala>& caras,
                   const std::vector<EstaticoColocado>& estaticos = {});

// An item of the level, 24 bytes in file order.
struct Item {
  std::int16_t tipo = 0, sala = 0;
  std::int32_t x = 0, y = 0, z = 0;
  std::int16_t angulo = 0, intensidad = 0, ocb = 0;
  std::uint16_t banderas = 0;
};
SeccionCruda SeccionItems(const std::vector<Item>& items);

struct Vertice {
  std::int16_t x = 0, y = 0, z = 0;
};

struct Rectangulo {
  std::uint16_t vertices[4] = {0, 0, 0, 0};
  std::uint16_t textura = 0;
  std::uint16_t efectos = 0;
};

struct Triangulo {
  std::uint16_t vertices[3] = {0, 0, 0};
  std::uint16_t textura = 0;
  std::uint16_t efectos = 0;
};

// One mesh. Normals are written when `luces` is empty (count = their number,
// possibly 0); otherwise the light values are written with count -luces.size().
// A cantidad* override is written instead of the real count (elements are
// written as they are), which makes negative or lying counts.
struct Mesh {
  std::int16_t centro[3] = {0, 0, 0};
  std::uint32_t radio = 0;
  std::vector<Vertice> vertices;
  std::vector<Vertice> normales;
  std::vector<std::int16_t> luces;
  std::vector<Rectangulo> rectangulos;
  std::vector<Triangulo> triangulos;
  std::optional<std::int16_t> cantidadVertices, cantidadNormales, cantidadRectangulos,
      cantidadTriangulos;
  bool sinAlineacion = false;                    // leave out the two padding bytes
  std::array<std::uint8_t, 2> relleno = {0, 0};  // their value when written
};

// A moveable record (18 bytes), fields in file order.
struct Movible {
  std::uint32_t id = 0;
  std::uint16_t meshes = 0;         // mesh count
  std::uint16_t primerPuntero = 0;  // index of its first mesh pointer
  std::uint32_t arbol = 0;          // index of its first mesh-tree word
  std::uint32_t cuadro = 0;         // byte offset of its first frame
  std::uint16_t animacion = 0;
};

// A static mesh record (32 bytes), fields in file order.
struct Estatico {
  std::uint32_t id = 0;
  std::uint16_t puntero = 0;  // mesh-pointer index
  std::int16_t visibilidad[6] = {0, 0, 0, 0, 0, 0};
  std::int16_t colision[6] = {0, 0, 0, 0, 0, 0};
  std::uint16_t banderas = 0;
};

// One mesh-tree node: four int32 words.
struct NodoArbol {
  std::int32_t banderas = 0, dx = 0, dy = 0, dz = 0;
};

// An animation record (40 bytes), fields in file order.
struct Animacion {
  std::uint32_t cuadro = 0;            // byte offset of its first keyframe in the frame words
  std::uint8_t ritmo = 1, tamano = 0;  // game frames per key, words per key
  std::uint16_t estado = 0;
  std::int32_t velocidad = 0, aceleracion = 0, velocidadLateral = 0, aceleracionLateral = 0;
  std::uint16_t primerCuadro = 0, ultimoCuadro = 0, siguienteAnimacion = 0, siguienteCuadro = 0;
  std::uint16_t cambios = 0, primerCambio = 0, comandos = 0, primerComando = 0;
};

// A state change (6 bytes) and a dispatch (8 bytes), fields in file order.
struct CambioEstado {
  std::uint16_t estado = 0, despachos = 0, primerDespacho = 0;
};
struct Despacho {
  std::uint16_t bajo = 0, alto = 0, siguienteAnimacion = 0, siguienteCuadro = 0;
};

// Sections holding exactly these records, for Nivel::movibles,
// meshesEstaticos, arbolesMesh (count in words: 4 per node), punterosMesh,
// animaciones, cambiosEstado, despachos, comandosAnimacion and cuadros
// (counts in 16-bit words).
SeccionCruda SeccionMovibles(const std::vector<Movible>& movibles);
SeccionCruda SeccionAnimaciones(const std::vector<Animacion>& animaciones);
SeccionCruda SeccionCambiosEstado(const std::vector<CambioEstado>& cambios);
SeccionCruda SeccionDespachos(const std::vector<Despacho>& despachos);
SeccionCruda SeccionPalabras(const std::vector<std::uint16_t>& palabras);

// The words of one keyframe: box, root offset, then each angle set's one or
// two words as given (see AngulosTresEjes and AnguloUnEje).
std::vector<std::uint16_t> Clave(const std::array<std::int16_t, 6>& caja,
                                 const std::array<std::int16_t, 3>& desplazamiento,
                                 const std::vector<std::vector<std::uint16_t>>& angulos);
// A three-axis angle set (two words), each angle in 1024ths of a turn.
std::vector<std::uint16_t> AngulosTresEjes(std::uint16_t x, std::uint16_t y, std::uint16_t z);
// A one-axis angle set (one word): `eje` 0 = x, 1 = y, 2 = z, the angle in
// 4096ths of a turn.
std::vector<std::uint16_t> AnguloUnEje(int eje, std::uint16_t angulo);
SeccionCruda SeccionEstaticos(const std::vector<Estatico>& estaticos);
SeccionCruda SeccionArboles(const std::vector<NodoArbol>& nodos);
SeccionCruda SeccionPunteros(const std::vector<std::uint32_t>& punteros);

// An object texture, fields in file order. Each corner is four bytes:
// x fraction, x pixel, y fraction, y pixel.
struct TexturaObjeto {
  std::uint16_t atributo = 0, baldosa = 0, banderas = 0;
  std::uint8_t esquinas[4][4] = {};
  std::uint32_t u = 0, v = 0, ancho = 0, alto = 0;

  // The rectangle from pixel (x0, y0) to (x1, y1) on page `pagina`, corners
  // in the order top-left, top-right, bottom-right, bottom-left; a
  // triangle face uses the first three.
  static TexturaObjeto Rectangulo(std::uint16_t pagina, std::uint8_t x0, std::uint8_t y0,
                                  std::uint8_t x1, std::uint8_t y1);
};

// How a chunk is stored. By default the stored sizes are the true ones and
// the stream is zlib's compression of the contents.
struct AjusteBloque {
  std::optional<std::uint32_t> tamano;             // U written instead of the inflated size
  std::optional<std::uint32_t> comprimido;         // C written instead of the stream's size
  std::optional<std::vector<std::uint8_t>> flujo;  // written instead of the stream
  int nivelCompresion = 6;
};

struct Nivel {
  // Header.
  std::uint32_t version = 0x00345254;  // "TR4\0"
  std::uint16_t paginasSalas = 0, paginasObjetos = 0, paginasRelieve = 0;
  // Chunks 1 to 3, inflated. Page helpers below fill the first two.
  std::vector<std::uint8_t> paginas32, paginas16, bloque3;
  AjusteBloque bloques[4];  // chunk 1 to 4

  // Level data block (chunk 4), sections in file order.
  std::uint32_t valorInicial = 0;
  std::vector<Sala> salas;
  SeccionCruda datosSuelo;
  std::vector<Mesh> meshes;
  // Written as the mesh data instead of `meshes` (an odd size gets one zero
  // byte, as the count is in 16-bit words).
  std::optional<std::vector<std::uint8_t>> bytesMeshes;
  // Mesh pointers: by default one per mesh, its byte offset in the mesh data.
  std::optional<SeccionCruda> punterosMesh;
  SeccionCruda animaciones, cambiosEstado, despachos, comandosAnimacion, arbolesMesh, cuadros,
      movibles, meshesEstaticos;
  std::uint8_t marcaSprites[3] = {'S', 'P', 'R'};
  SeccionCruda texturasSprite, secuenciasSprite, camaras, camarasVuelo, fuentesSonido, cajas,
      solapes;
  // Zones: cajas.cantidad x 20 pattern bytes unless given.
  std::optional<std::vector<std::uint8_t>> zonas;
  SeccionCruda texturasAnimadas;
  std::uint8_t marcaObjetosTextura[4] = {0, 'T', 'E', 'X'};
  std::vector<TexturaObjeto> objetosTextura;
  std::optional<std::uint32_t> cantidadObjetosTextura;  // written instead of the size
  // Tail: written instead of sections 26 to 32 when set.
  std::optional<std::vector<std::uint8_t>> colaCruda;
  SeccionCruda entidades, objetosIA;
  SeccionCruda datosDemo;  // count written as 16 bits, 2 bytes per unit
  std::array<std::uint16_t, 370> mapaSonido{};
  SeccionCruda detallesSonido, indicesMuestra;
  std::uint8_t bytesFinales[6] = {0, 0, 0, 0, 0, 0};
  // The whole level data block, when set, instead of everything above.
  std::optional<std::vector<std::uint8_t>> datosNivelCrudos;

  // After the chunks: the sample count, then the block as it is written
  // (BloqueMuestras lays one out as the game does).
  std::uint32_t cantidadMuestras = 0;
  std::vector<std::uint8_t> muestras;
};

// Where things landed, for tests that cut or patch a file at a named place.
struct Mapa {
  // Level data block offsets by section: "salas", "datosSuelo",
  // "palabrasMesh", "punterosMesh", ..., "objetosTextura", "entidades",
  // "objetosIA", "datosDemo", "mapaSonido", "detallesSonido",
  // "indicesMuestra", "bytesFinales" (each the offset of its count or first
  // byte), "fin" (block size). Also "sala<i>" for each room.
  std::map<std::string, std::size_t> datos;
  std::size_t bloques[4] = {0, 0, 0, 0};  // file offset of each chunk's header
  std::size_t cantidadMuestras = 0;       // file offset of the sample count
  std::size_t muestras = 0;               // file offset of the sample block
};

// The mesh data bytes for `meshes`; `offsets` (when not null) receives each
// mesh's byte offset.
std::vector<std::uint8_t> EscribirMeshes(const std::vector<Mesh>& meshes,
                                         std::vector<std::uint32_t>* offsets = nullptr);

// The level data block (inflated chunk 4).
std::vector<std::uint8_t> EscribirDatosNivel(const Nivel& nivel, Mapa* mapa = nullptr);

// The whole file.
std::vector<std::uint8_t> EscribirNivel(const Nivel& nivel, Mapa* mapa = nullptr);

// Writes `bytes` to `ruta`; false on any I/O error.
bool GuardarArchivo(const std::string& ruta, const std::vector<std::uint8_t>& bytes);

// Appends a page of one colour to both page sets: 32-bit texels B, G, R, 0xFF
// and 16-bit texels 1RRRRRGGGGGBBBBB. Updates the header's page counts.
void AgregarPaginaSolida(Nivel& nivel, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Appends `cantidad` pages built as real texture atlases are: 32 x 32 tiles,
// each of one kind drawn at random (unused transparent space, flat paint
// with specks, gradients, bricks, grainy stone), so that the pages deflate
// as real ones do: about 6:1 at 32 bits and 8:1 at 16, between the 3.6:1 and
// 9:1 of the real levels at hand (one colour deflates far better, noise not
// at all).
// Updates the header's page counts.
void AgregarPaginasDeMosaicos(Nivel& nivel, int cantidad, std::uint32_t semilla);

// A small RIFF WAVE file: 8-bit mono PCM at 11025 Hz with `muestras`
// pattern bytes of sound seeded by `semilla`.
std::vector<std::uint8_t> ArchivoWav(std::size_t muestras, std::uint8_t semilla);

// A sample block as the game stores it: per file, its size (u32), its stored
// size (u32, the same) and its bytes. `cantidadMuestras` is the file count.
std::vector<std::uint8_t> BloqueMuestras(const std::vector<std::vector<std::uint8_t>>& archivos);

// A cube mesh of half-side `lado` centred at the origin: 8 vertices, 8
// normals, 6 rectangles using object textures `textura`..`textura + 5` and
// no triangles.
Mesh MeshCubo(std::int16_t lado, std::uint16_t textura);

// A small level with every section present: two pages, a few rooms and
// meshes (normals, light values, triangles), object textures, the tail and
// two samples. Fixture for tests and fuzz seeds.
Nivel NivelPequeno();

// A level of the size and make-up of a real one (a few MB: several pages of
// textures that compress like real art, hundreds of meshes, rooms,
// animations, ~1500 object textures, a sample block), for benchmarks.
Nivel NivelRealista(std::uint32_t semilla = 1);

}  // namespace escritor
