// The level data block: rooms, then the counted sections in file order.

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "level/trLector.h"
#include "level/trNivel.h"

namespace {

// Smallest room in the file: the fixed fields with every count 0 (16 + 4 +
// 4 x 2 + 2 + 2 + 2 + 4 + 2 + 2 + 2 + 2 + 3). Bounds the storage reserved
// for the rooms by what the block could possibly hold.
constexpr std::uint32_t kSalaMinima = 49;

// Walks the block. The first failing read stops everything; `fallo` then
// says which section broke and where.
class AnalizadorDatos {
 public:
  AnalizadorDatos(const std::uint8_t* datos, std::uint32_t tamano) {
    lector.Iniciar(tamano, datos);
  }

  bool Fallo() const { return fallido; }
  const trRechazo& Rechazo() const { return fallo; }

  // A field or run of bytes of section `seccion` read straight into the record.
  bool Campo(void* destino, std::uint32_t n, std::string_view seccion) {
    if (fallido) return false;
    if (lector.Leer(destino, n)) return true;
    Fallar(seccion);
    return false;
  }

  // `cantidad` elements read with one copy. The byte size is worked out in
  // 64 bits and checked against what is left before anything is allocated,
  // so a hostile count cannot size an allocation.
  template <class T>
  bool Arreglo(std::vector<T>& destino, std::uint64_t cantidad, std::string_view seccion) {
    if (fallido) return false;
    const std::uint64_t bytes = cantidad * sizeof(T);
    if (bytes > lector.Restante()) {
      Fallar(seccion);
      return false;
    }
    destino.resize(static_cast<std::size_t>(cantidad));
    lector.Leer(destino.data(), static_cast<std::uint32_t>(bytes));
    return true;
  }

  // A uint32 count followed by its elements.
  template <class T>
  bool Seccion(std::uint32_t& cantidad, std::vector<T>& destino, std::string_view seccion) {
    return Campo(&cantidad, 4, seccion) && Arreglo(destino, cantidad, seccion);
  }

  // Every byte left in the block, from the position to its end.
  void Resto(std::vector<std::uint8_t>& destino) {
    destino.assign(lector.base + lector.posicion, lector.base + lector.tamano);
  }

  bool Sala(trSala& sala, int indice);
  bool ObjetosTextura(std::uint32_t& cantidad, std::vector<trObjetoTextura>& destino);

 private:
  void Fallar(std::string_view seccion) {
    fallido = true;
    fallo.tipo = trTipoRechazo::Danado;
    fallo.fallo = trFalloRechazo::Corte;
    fallo.seccion = seccion;
    fallo.origen = trOrigenOffset::DatosNivel;
    fallo.offset = lector.posicion;
    fallo.sala = seccion == "rooms" ? sala : -1;
    fallo.valor = lector.tamano;
  }

  trLector lector;
  bool fallido = false;
  int sala = -1;  // the room being read, for the refusal
  trRechazo fallo;
};

bool AnalizadorDatos::Sala(trSala& s, int indice) {
  constexpr std::string_view kSalas = "rooms";
  sala = indice;
  // Signed counts: 0 or below means no array and no element bytes.
  auto positivos = [](std::int16_t n) { return n > 0 ? static_cast<std::uint64_t>(n) : 0; };
  Campo(&s.posicion, 16, kSalas);
  Campo(&s.cantidadPalabras, 4, kSalas);
  Campo(&s.cantidadVertices, 2, kSalas);
  Arreglo(s.vertices, positivos(s.cantidadVertices), kSalas);
  Campo(&s.cantidadRectangulos, 2, kSalas);
  Arreglo(s.rectangulos, positivos(s.cantidadRectangulos), kSalas);
  Campo(&s.cantidadTriangulos, 2, kSalas);
  Arreglo(s.triangulos, positivos(s.cantidadTriangulos), kSalas);
  Campo(&s.cantidadSprites, 2, kSalas);
  Arreglo(s.sprites, positivos(s.cantidadSprites), kSalas);
  Campo(&s.cantidadPortales, 2, kSalas);
  Arreglo(s.portales, s.cantidadPortales, kSalas);
  Campo(&s.sectoresZ, 2, kSalas);
  Campo(&s.sectoresX, 2, kSalas);
  Arreglo(s.sectores, std::uint64_t{s.sectoresZ} * s.sectoresX, kSalas);
  Campo(&s.colorAmbiente, 4, kSalas);
  Campo(&s.cantidadLuces, 2, kSalas);
  Arreglo(s.luces, std::uint64_t{s.cantidadLuces} * 46, kSalas);
  Campo(&s.cantidadMeshesEstaticos, 2, kSalas);
  Arreglo(s.meshesEstaticos, s.cantidadMeshesEstaticos, kSalas);
  Campo(&s.salaAlterna, 2, kSalas);
  Campo(&s.banderas, 2, kSalas);
  Campo(&s.esquemaAgua, 1, kSalas);
  Campo(&s.reverberacion, 1, kSalas);
  Campo(&s.grupoAlterno, 1, kSalas);
  return !fallido;
}

bool AnalizadorDatos::ObjetosTextura(std::uint32_t& cantidad,
                                     std::vector<trObjetoTextura>& destino) {
  if (!Campo(&cantidad, 4, "object_textures")) return false;
  // 38 bytes each in the file; the record is padded, hence field by field.
  if (std::uint64_t{cantidad} * 38 > lector.Restante()) {
    Fallar("object_textures");
    return false;
  }
  destino.resize(cantidad);
  for (trObjetoTextura& t : destino) {
    lector.Leer(&t.atributo, 2);
    lector.Leer(&t.baldosa, 2);
    lector.Leer(&t.banderas, 2);
    for (trEsquinaTextura& e : t.esquinas) lector.Leer(&e, 4);
    lector.Leer(&t.u, 4);
    lector.Leer(&t.v, 4);
    lector.Leer(&t.ancho, 4);
    lector.Leer(&t.alto, 4);
  }
  return true;
}

// Sections 1 to 25: all of them must be whole.
bool LeerCuerpo(AnalizadorDatos& a, std::uint32_t tamanoBloque, trSeccionesNivel& s) {
  a.Campo(&s.valorInicial, 4, "leading_value");
  if (a.Campo(&s.cantidadSalas, 2, "rooms")) {
    s.salas.reserve(std::min<std::uint32_t>(s.cantidadSalas, tamanoBloque / kSalaMinima));
    for (int i = 0; i < s.cantidadSalas && !a.Fallo(); ++i) a.Sala(s.salas.emplace_back(), i);
  }
  a.Seccion(s.cantidadDatosSuelo, s.datosSuelo, "floor_data");
  a.Seccion(s.cantidadPalabrasMesh, s.palabrasMesh, "mesh_data_words");
  a.Seccion(s.cantidadPunterosMesh, s.punterosMesh, "mesh_pointers");
  a.Seccion(s.cantidadAnimaciones, s.animaciones, "animations");
  a.Seccion(s.cantidadCambiosEstado, s.cambiosEstado, "state_changes");
  a.Seccion(s.cantidadDespachos, s.despachos, "anim_dispatches");
  a.Seccion(s.cantidadComandosAnimacion, s.comandosAnimacion, "anim_commands");
  a.Seccion(s.cantidadArbolesMesh, s.arbolesMesh, "mesh_trees");
  a.Seccion(s.cantidadCuadros, s.cuadros, "frames");
  a.Seccion(s.cantidadMovibles, s.movibles, "moveables");
  a.Seccion(s.cantidadMeshesEstaticos, s.meshesEstaticos, "static_meshes");
  a.Campo(s.marcaSprites, 3, "sprite_marker");
  a.Seccion(s.cantidadTexturasSprite, s.texturasSprite, "sprite_textures");
  a.Seccion(s.cantidadSecuenciasSprite, s.secuenciasSprite, "sprite_sequences");
  a.Seccion(s.cantidadCamaras, s.camaras, "cameras");
  a.Seccion(s.cantidadCamarasVuelo, s.camarasVuelo, "flyby_cameras");
  a.Seccion(s.cantidadFuentesSonido, s.fuentesSonido, "sound_sources");
  a.Seccion(s.cantidadCajas, s.cajas, "boxes");
  a.Seccion(s.cantidadSolapes, s.solapes, "overlaps");
  a.Arreglo(s.zonas, s.cantidadCajas, "zones");
  a.Seccion(s.cantidadTexturasAnimadas, s.texturasAnimadas, "animated_textures");
  a.Campo(s.marcaObjetosTextura, 4, "object_texture_marker");
  a.ObjetosTextura(s.cantidadObjetosTextura, s.objetosTextura);
  return !a.Fallo();
}

// Sections 26 to 32, in the layout `pieNgle` selects (see trNivel.h), and
// whatever follows them. A failure here is reported and the tail is left
// empty from the failing section on; the sections read before it stay.
void LeerCola(AnalizadorDatos& a, trSeccionesNivel& s, bool pieNgle) {
  if (!a.Seccion(s.cantidadEntidades, s.entidades, "entities")) {
    s.cantidadEntidades = 0;
    return;
  }
  if (!a.Seccion(s.cantidadObjetosIA, s.objetosIA, "ai_objects")) {
    s.cantidadObjetosIA = 0;
    return;
  }
  if (!a.Campo(&s.cantidadDemo, 2, "demo_data")) {
    s.cantidadDemo = 0;
    return;
  }
  std::uint32_t entradasMapa = 370;
  if (pieNgle && s.cantidadDemo != 0) {
    entradasMapa = s.cantidadDemo;
    s.cantidadDemo = 0;
    s.mapaSonidoContado = true;
  } else if (!a.Arreglo(s.datosDemo, s.cantidadDemo, "demo_data")) {
    s.cantidadDemo = 0;
    return;
  }
  if (!a.Arreglo(s.mapaSonido, entradasMapa, "sound_map")) return;
  if (!a.Seccion(s.cantidadDetallesSonido, s.detallesSonido, "sound_details")) {
    s.cantidadDetallesSonido = 0;
    return;
  }
  if (!a.Seccion(s.cantidadIndicesMuestra, s.indicesMuestra, "sample_indices")) {
    s.cantidadIndicesMuestra = 0;
    return;
  }
  if (a.Campo(s.bytesFinales, 6, "trailing_bytes")) a.Resto(s.restoDatos);
}

}  // namespace

int LeerDatosNivel(trNivel* nivel, trRechazo* rechazo) {
  const std::uint32_t tamano = static_cast<std::uint32_t>(
      std::min<std::size_t>(nivel->tamanoBloque4, nivel->bloque4.size()));
  AnalizadorDatos a(nivel->bloque4.data(), tamano);
  trSeccionesNivel s;
  if (!LeerCuerpo(a, tamano, s)) {
    if (rechazo != nullptr) *rechazo = a.Rechazo();
    return 0;
  }
  LeerCola(a, s, nivel->pieNgle);
  std::string advertencia;
  if (a.Fallo()) s.colaCortadaEn = a.Rechazo().seccion;
  if (a.Fallo())
    advertencia = DescribirRechazo(a.Rechazo()) +
                  "; la cola (lo que sigue a las texturas de objeto) no encaja en ningún formato " +
                  "conocido y se deja vacía desde ahí";
  static_cast<trSeccionesNivel&>(*nivel) = std::move(s);
  nivel->advertencia = std::move(advertencia);
  return 1;
}
