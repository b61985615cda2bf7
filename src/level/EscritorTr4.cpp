/*
 * Turns an in-memory level description (`Nivel`) into a little-endian binary file and builds
 * sample levels to write. `Salida` appends integers to a borrowed byte vector. `Seccion` and the
 * `Escribir*` helpers lay out each part, and any part given only as a count is filled with
 * `BytesPatron` bytes under its own seed, so neighbouring parts differ. `EscribirDatosNivel`
 * builds the level body and records where each part starts in an optional `Mapa`. `EscribirNivel`
 * then writes a header, four zlib blocks (32-bit pages, 16-bit pages, `bloque3` and the body) and
 * the uncompressed sample block. The `Seccion*`, `Agregar*`, `MeshCubo` and WAV helpers fill a
 * `Nivel`, and `NivelPequeno` and `NivelRealista` combine them into a small fixed level and a
 * large seeded one.
 */
#include "level/EscritorTr4.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace escritor {
namespace {

// Appends to a vector that it holds by reference, so that vector must outlive it. Every write goes
// to the end except `U32En`, which patches bytes already written.
class Salida {
 public:
  explicit Salida(std::vector<std::uint8_t>& destino) : b(destino) {}
  void U8(std::uint8_t v) { b.push_back(v); }
  // Low byte first, so 0x1234 is written as 34 12.
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  // The cast keeps the two's-complement bits, so -1 is written as FF FF.
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  // Built from two `U16` calls, so 0x11223344 is written as 44 33 22 11.
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void Bytes(const std::vector<std::uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); }
  void Bytes(const std::uint8_t* p, std::size_t n) { b.insert(b.end(), p, p + n); }
  // The size is also the offset of the next byte, which callers use for `Mapa` marks, mesh offsets
  // and back-patching.
  std::size_t Tamano() const { return b.size(); }
  // Overwrites the uint32 at byte `posicion`, already written.
  void U32En(std::size_t posicion, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[posicion + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }

 private:
  std::vector<std::uint8_t>& b;
};

// Writes a uint32 count, then the elements. Explicit bytes win over the pattern, and the count is
// written as given even when those bytes hold a different number of elements. For example, a count
// of 3 with 24-byte elements gives 4 + 72 bytes.
void Seccion(Salida& s, const SeccionCruda& sec, std::size_t tamanoElemento, std::uint8_t semilla) {
  s.U32(sec.cantidad);
  if (!sec.bytes.empty())
    s.Bytes(sec.bytes);
  else
    s.Bytes(BytesPatron(std::size_t{sec.cantidad} * tamanoElemento, semilla));
}

// A negative count writes no element bytes, so a room can carry a negative count with no data
// after it.
std::size_t Positivos(std::int16_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// A room starts with four int32 coordinates and a word count that is patched after the geometry.
// Next come four int16 counts, each followed by its elements, then the portal, sector, light and
// static arrays and seven fixed bytes. Each array's default pattern uses the room seed plus its
// own offset from 0 to 7.
void EscribirSala(Salida& s, const Sala& r, std::uint8_t semilla) {
  s.I32(r.x);
  s.I32(r.z);
  s.I32(r.yInferior);
  s.I32(r.ySuperior);
  // Remembers where the word count goes so it can be overwritten once the geometry length is
  // known.
  const std::size_t posicionPalabras = s.Tamano();
  s.U32(r.palabras.value_or(0));
  s.I16(r.vertices);
  // Elements are 12 bytes per vertex, 10 per rectangle, 8 per triangle and 4 per sprite. Sprites
  // have no byte override and always use the pattern.
  s.Bytes(r.bytesVertices.value_or(BytesPatron(12 * Positivos(r.vertices), semilla)));
  s.I16(r.rectangulos);
  s.Bytes(r.bytesRectangulos.value_or(BytesPatron(10 * Positivos(r.rectangulos), semilla + 1)));
  s.I16(r.triangulos);
  s.Bytes(r.bytesTriangulos.value_or(BytesPatron(8 * Positivos(r.triangulos), semilla + 2)));
  s.I16(r.sprites);
  s.Bytes(BytesPatron(4 * Positivos(r.sprites), semilla + 3));
  // By default the true count: the four counts and their elements, in words.
  if (!r.palabras)
    s.U32En(posicionPalabras, static_cast<std::uint32_t>((s.Tamano() - posicionPalabras - 4) / 2));
  // Portals and everything after them lie outside the patched word count. For `NivelPequeno`'s
  // first room the counted span is 2+48+2+10+2+16+2+4 = 86 bytes, so 43 words.
  s.U16(r.portales);
  // Portals take 32 bytes each.
  s.Bytes(BytesPatron(32 * std::size_t{r.portales}, semilla + 4));
  s.U16(r.sectoresZ);
  s.U16(r.sectoresX);
  // Sectors take 8 bytes per cell of the Z by X grid, so 2 by 3 gives 48 bytes. A zero in either
  // dimension writes none, as for the empty room.
  s.Bytes(BytesPatron(8 * std::size_t{r.sectoresZ} * r.sectoresX, semilla + 5));
  s.U16(r.ambiente[0]);
  s.U16(r.ambiente[1]);
  s.U16(r.luces);
  // Lights take 46 bytes each, and statics below take 20.
  s.Bytes(BytesPatron(46 * std::size_t{r.luces}, semilla + 6));
  s.U16(r.estaticos);
  s.Bytes(r.bytesEstaticos.value_or(BytesPatron(20 * std::size_t{r.estaticos}, semilla + 7)));
  s.U16(r.salaAlterna);
  s.U16(r.banderas);
  s.U8(r.esquemaAgua);
  s.U8(r.reverberacion);
  s.U8(r.grupoAlterno);
}

// A mesh is its centre, radius and vertex list, then either normals or per-vertex lights, then
// rectangles and triangles, then optional padding. Each count can be overridden separately from
// the elements actually written.
void EscribirMesh(Salida& s, const Mesh& m) {
  const std::size_t inicio = s.Tamano();
  for (std::int16_t c : m.centro) s.I16(c);
  s.U32(m.radio);
  s.I16(m.cantidadVertices.value_or(static_cast<std::int16_t>(m.vertices.size())));
  for (const Vertice& v : m.vertices) {
    s.I16(v.x);
    s.I16(v.y);
    s.I16(v.z);
  }
  // A non-empty `luces` wins, and `normales` is then ignored.
  if (m.luces.empty()) {
    s.I16(m.cantidadNormales.value_or(static_cast<std::int16_t>(m.normales.size())));
    for (const Vertice& n : m.normales) {
      s.I16(n.x);
      s.I16(n.y);
      s.I16(n.z);
    }
  } else {
    // A negative count marks per-vertex lights instead of normals: eight lights write -8.
    s.I16(m.cantidadNormales.value_or(static_cast<std::int16_t>(-std::ssize(m.luces))));
    for (std::int16_t l : m.luces) s.I16(l);
  }
  s.I16(m.cantidadRectangulos.value_or(static_cast<std::int16_t>(m.rectangulos.size())));
  for (const Rectangulo& r : m.rectangulos) {
    // Each rectangle writes its vertex indices, then texture and effects, which is 12 bytes with
    // four indices.
    for (std::uint16_t v : r.vertices) s.U16(v);
    s.U16(r.textura);
    s.U16(r.efectos);
  }
  s.I16(m.cantidadTriangulos.value_or(static_cast<std::int16_t>(m.triangulos.size())));
  for (const Triangulo& t : m.triangulos) {
    for (std::uint16_t v : t.vertices) s.U16(v);
    s.U16(t.textura);
    s.U16(t.efectos);
  }
  // The length is measured from this mesh's start. Every write is a multiple of 2 bytes, so the
  // remainder is 0 or 2, and two bytes of `relleno` restore 4-byte alignment. For `MeshCubo` the
  // length is 6+4+2+48+2+48+2+72+2 = 186, which pads to 188.
  if ((s.Tamano() - inicio) % 4 != 0 && !m.sinAlineacion) s.Bytes(m.relleno.data(), 2);
}

// Each object is 38 bytes: three uint16 values, four 4-byte corners and four uint32 values.
void EscribirTextura(Salida& s, const TexturaObjeto& t) {
  s.U16(t.atributo);
  s.U16(t.baldosa);
  s.U16(t.banderas);
  for (const auto& e : t.esquinas) s.Bytes(e, 4);
  s.U32(t.u);
  s.U32(t.v);
  s.U32(t.ancho);
  s.U32(t.alto);
}

// Writes the body's tail: entities, AI objects, demo data, sound map, sound details, sample
// indices and six closing bytes. The start of each is recorded in `mapa` when one is given.
void EscribirCola(Salida& s, const Nivel& n, Mapa* mapa) {
  auto marcar = [&](const char* nombre) {
    if (mapa) mapa->datos[nombre] = s.Tamano();
  };
  marcar("entidades");
  Seccion(s, n.entidades, 24, 26);
  marcar("objetosIA");
  Seccion(s, n.objetosIA, 24, 27);
  marcar("datosDemo");
  // Demo data has a 16-bit count, and its pattern length uses the same low 16 bits so the two
  // agree. A count of 3 gives 6 bytes.
  s.U16(static_cast<std::uint16_t>(n.datosDemo.cantidad));
  if (!n.datosDemo.bytes.empty())
    s.Bytes(n.datosDemo.bytes);
  else
    s.Bytes(BytesPatron(2 * std::size_t{n.datosDemo.cantidad & 0xFFFF}, 28));
  marcar("mapaSonido");
  // Written with no count prefix; its length comes from the type of `mapaSonido`.
  for (std::uint16_t v : n.mapaSonido) s.U16(v);
  marcar("detallesSonido");
  Seccion(s, n.detallesSonido, 8, 30);
  marcar("indicesMuestra");
  Seccion(s, n.indicesMuestra, 4, 31);
  marcar("bytesFinales");
  // Exactly six raw bytes, with no count.
  s.Bytes(n.bytesFinales, 6);
}

// Writes the uncompressed size, the compressed size, then the stream. A given `flujo` skips
// compression, and `tamano` or `comprimido` overrides let the header disagree with the stream.
void EscribirBloque(Salida& s, const std::vector<std::uint8_t>& contenido,
                    const AjusteBloque& ajuste) {
  std::vector<std::uint8_t> flujo;
  if (ajuste.flujo) {
    flujo = *ajuste.flujo;
  } else {
    // `compressBound` sizes the buffer for the worst case, and the second resize trims it to the
    // length `compress2` reports.
    uLongf tamano = compressBound(contenido.size());
    flujo.resize(tamano);
    compress2(flujo.data(), &tamano, contenido.data(), contenido.size(), ajuste.nivelCompresion);
    flujo.resize(tamano);
  }
  s.U32(ajuste.tamano.value_or(static_cast<std::uint32_t>(contenido.size())));
  s.U32(ajuste.comprimido.value_or(static_cast<std::uint32_t>(flujo.size())));
  s.Bytes(flujo);
}

}  // namespace

// Byte i is (semilla*31 + i*7 + 1) mod 256. With seed 3 the bytes run 94, 101, 108 and so on,
// repeating every 256 bytes because 7 is odd. A length of 0 gives an empty vector.
std::vector<std::uint8_t> BytesPatron(std::size_t n, std::uint8_t semilla) {
  std::vector<std::uint8_t> v(n);
  // A multiplier odd and not 1, so neighbouring bytes and neighbouring seeds
  // differ and a shifted copy would not match.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(semilla * 31 + i * 7 + 1);
  return v;
}

// Builds a texture object covering the rectangle from (x0, y0) to (x1, y1) on one page. Corners go
// (x0,y0), (x1,y0), (x1,y1), (x0,y1), and only bytes 1 and 3 of each corner are set. Width and
// height are the span shifted left by 8, so 0 to 63 gives 16128.
TexturaObjeto TexturaObjeto::Rectangulo(std::uint16_t pagina, std::uint8_t x0, std::uint8_t y0,
                                        std::uint8_t x1, std::uint8_t y1) {
  TexturaObjeto t;
  t.baldosa = pagina;
  const std::uint8_t xs[4] = {x0, x1, x1, x0};
  const std::uint8_t ys[4] = {y0, y0, y1, y1};
  for (int i = 0; i < 4; ++i) {
    t.esquinas[i][1] = xs[i];
    t.esquinas[i][3] = ys[i];
  }
  t.ancho = static_cast<std::uint32_t>((x1 - x0) << 8);
  t.alto = static_cast<std::uint32_t>((y1 - y0) << 8);
  return t;
}

// Each moveable is 4+2+2+4+4+2 = 18 bytes, the same element size `EscribirDatosNivel` uses for the
// moveables pattern.
SeccionCruda SeccionMovibles(const std::vector<Movible>& movibles) {
  SeccionCruda r{static_cast<std::uint32_t>(movibles.size()), {}};
  Salida s(r.bytes);
  for (const Movible& m : movibles) {
    s.U32(m.id);
    s.U16(m.meshes);
    s.U16(m.primerPuntero);
    s.U32(m.arbol);
    s.U32(m.cuadro);
    s.U16(m.animacion);
  }
  return r;
}

// Each animation is 4+1+1+2 bytes, then four int32 and eight uint16 values, for 40 bytes in all.
SeccionCruda SeccionAnimaciones(const std::vector<Animacion>& animaciones) {
  SeccionCruda r{static_cast<std::uint32_t>(animaciones.size()), {}};
  Salida s(r.bytes);
  for (const Animacion& a : animaciones) {
    s.U32(a.cuadro);
    s.U8(a.ritmo);
    s.U8(a.tamano);
    s.U16(a.estado);
    for (std::int32_t v : {a.velocidad, a.aceleracion, a.velocidadLateral, a.aceleracionLateral})
      s.I32(v);
    for (std::uint16_t v : {a.primerCuadro, a.ultimoCuadro, a.siguienteAnimacion, a.siguienteCuadro,
                            a.cambios, a.primerCambio, a.comandos, a.primerComando})
      s.U16(v);
  }
  return r;
}

// Each state change is three words (6 bytes), and each dispatch below is four words (8 bytes).
SeccionCruda SeccionCambiosEstado(const std::vector<CambioEstado>& cambios) {
  SeccionCruda r{static_cast<std::uint32_t>(cambios.size()), {}};
  Salida s(r.bytes);
  for (const CambioEstado& c : cambios)
    for (std::uint16_t v : {c.estado, c.despachos, c.primerDespacho}) s.U16(v);
  return r;
}

SeccionCruda SeccionDespachos(const std::vector<Despacho>& despachos) {
  SeccionCruda r{static_cast<std::uint32_t>(despachos.size()), {}};
  Salida s(r.bytes);
  for (const Despacho& d : despachos)
    for (std::uint16_t v : {d.bajo, d.alto, d.siguienteAnimacion, d.siguienteCuadro}) s.U16(v);
  return r;
}

// The count is in 16-bit words.
SeccionCruda SeccionPalabras(const std::vector<std::uint16_t>& palabras) {
  SeccionCruda r{static_cast<std::uint32_t>(palabras.size()), {}};
  Salida s(r.bytes);
  for (std::uint16_t v : palabras) s.U16(v);
  return r;
}

// A key frame as words: six bounding-box values, three offset values, then each piece's angle
// words in turn. With one one-axis piece and one three-axis piece that is 6+3+1+2 = 12 words.
std::vector<std::uint16_t> Clave(const std::array<std::int16_t, 6>& caja,
                                 const std::array<std::int16_t, 3>& desplazamiento,
                                 const std::vector<std::vector<std::uint16_t>>& angulos) {
  std::vector<std::uint16_t> w;
  for (std::int16_t v : caja) w.push_back(static_cast<std::uint16_t>(v));
  for (std::int16_t v : desplazamiento) w.push_back(static_cast<std::uint16_t>(v));
  for (const auto& a : angulos) w.insert(w.end(), a.begin(), a.end());
  return w;
}

// Packs 10 bits per axis, x in bits 20-29, y in 10-19 and z in 0-9, with the high word first. The
// top two bits of the first word are always 0, which sets it apart from a one-axis word. (256, 0,
// 0) gives the words 0x1000 and 0x0000.
std::vector<std::uint16_t> AngulosTresEjes(std::uint16_t x, std::uint16_t y, std::uint16_t z) {
  const std::uint32_t v = (std::uint32_t{x} & 0x3FF) << 20 | (std::uint32_t{y} & 0x3FF) << 10 |
                          (std::uint32_t{z} & 0x3FF);
  return {static_cast<std::uint16_t>(v >> 16), static_cast<std::uint16_t>(v & 0xFFFF)};
}

// The axis is 0 to 2 and is stored as 1 to 3 in the top two bits, with the angle kept to 12 bits.
// (1, 1024) gives 0x8400.
std::vector<std::uint16_t> AnguloUnEje(int eje, std::uint16_t angulo) {
  return {static_cast<std::uint16_t>((eje + 1) << 14 | (angulo & 0x0FFF))};
}

SeccionCruda SeccionEstaticos(const std::vector<Estatico>& estaticos) {
  SeccionCruda r{static_cast<std::uint32_t>(estaticos.size()), {}};
  Salida s(r.bytes);
  for (const Estatico& e : estaticos) {
    s.U32(e.id);
    s.U16(e.puntero);
    for (std::int16_t v : e.visibilidad) s.I16(v);
    for (std::int16_t v : e.colision) s.I16(v);
    s.U16(e.banderas);
  }
  return r;
}

// Encodes real room geometry into the room's byte overrides and sets its counts to match. Vertices
// take 12 bytes each. A face with exactly four indices goes to the rectangles; every other face
// goes to the triangles.
void GeometriaSala(Sala& sala, const std::vector<VerticeSala>& vertices,
                   const std::vector<CaraSala>& caras,
                   const std::vector<EstaticoColocado>& estaticos) {
  std::vector<std::uint8_t> v, r, t, e;
  Salida sv(v), sr(r), st(t), se(e);
  for (const VerticeSala& x : vertices) {
    for (std::int16_t c : {x.x, x.y, x.z, x.luz}) sv.I16(c);
    sv.U16(x.atributos);
    sv.U16(x.color);
  }
  for (const CaraSala& c : caras) {
    Salida& s = c.vertices.size() == 4 ? sr : st;
    for (std::uint16_t i : c.vertices) s.U16(i);
    s.U16(c.textura);
  }
  for (const EstaticoColocado& x : estaticos) {
    for (std::int32_t c : {x.x, x.y, x.z}) se.I32(c);
    se.U16(x.rotacion);
    se.U16(x.color);
    // A zero word between colour and id, so each placed static is 12+2+2+2+2 = 20 bytes, matching
    // the per-static size in `EscribirSala`.
    se.U16(0);
    se.U16(x.id);
  }
  sala.vertices = static_cast<std::int16_t>(vertices.size());
  // Counts come back from the byte lengths: 10 bytes per rectangle and 8 per triangle.
  sala.rectangulos = static_cast<std::int16_t>(r.size() / 10);
  sala.triangulos = static_cast<std::int16_t>(t.size() / 8);
  sala.estaticos = static_cast<std::uint16_t>(estaticos.size());
  sala.bytesVertices = std::move(v);
  sala.bytesRectangulos = std::move(r);
  sala.bytesTriangulos = std::move(t);
  sala.bytesEstaticos = std::move(e);
}

// Each item is 2+2+12+6+2 = 24 bytes, the same entity size `EscribirCola` uses for its pattern.
SeccionCruda SeccionItems(const std::vector<Item>& items) {
  SeccionCruda r{static_cast<std::uint32_t>(items.size()), {}};
  Salida s(r.bytes);
  for (const Item& i : items) {
    s.I16(i.tipo);
    s.I16(i.sala);
    for (std::int32_t c : {i.x, i.y, i.z}) s.I32(c);
    for (std::int16_t c : {i.angulo, i.intensidad, i.ocb}) s.I16(c);
    s.U16(i.banderas);
  }
  return r;
}

SeccionCruda SeccionArboles(const std::vector<NodoArbol>& nodos) {
  // The count is in int32 words, four per node. This is the same unit `ObjetosRealistas` uses for
  // a moveable's tree offset.
  SeccionCruda r{static_cast<std::uint32_t>(4 * nodos.size()), {}};
  Salida s(r.bytes);
  for (const NodoArbol& n : nodos) {
    s.I32(n.banderas);
    s.I32(n.dx);
    s.I32(n.dy);
    s.I32(n.dz);
  }
  return r;
}

SeccionCruda SeccionPunteros(const std::vector<std::uint32_t>& punteros) {
  SeccionCruda r{static_cast<std::uint32_t>(punteros.size()), {}};
  Salida s(r.bytes);
  for (std::uint32_t p : punteros) s.U32(p);
  return r;
}

// Concatenates the meshes. When `offsets` is given, each mesh's start byte is appended to it
// without clearing it first.
std::vector<std::uint8_t> EscribirMeshes(const std::vector<Mesh>& meshes,
                                         std::vector<std::uint32_t>* offsets) {
  std::vector<std::uint8_t> bytes;
  Salida s(bytes);
  for (const Mesh& m : meshes) {
    if (offsets) offsets->push_back(static_cast<std::uint32_t>(s.Tamano()));
    EscribirMesh(s, m);
  }
  return bytes;
}

// Builds the uncompressed body. With `datosNivelCrudos` set, those bytes are returned as they are,
// and only "fin" is marked.
std::vector<std::uint8_t> EscribirDatosNivel(const Nivel& n, Mapa* mapa) {
  if (n.datosNivelCrudos) {
    if (mapa) mapa->datos["fin"] = n.datosNivelCrudos->size();
    return *n.datosNivelCrudos;
  }
  std::vector<std::uint8_t> bytes;
  Salida s(bytes);
  auto marcar = [&](const std::string& nombre) {
    if (mapa) mapa->datos[nombre] = s.Tamano();
  };
  s.U32(n.valorInicial);
  marcar("salas");
  s.U16(static_cast<std::uint16_t>(n.salas.size()));
  for (std::size_t i = 0; i < n.salas.size(); ++i) {
    marcar("sala" + std::to_string(i));
    // The room seed is 100+8i cut to 8 bits, leaving eight seeds per room for its arrays. Room 20
    // gets 260 mod 256 = 4.
    EscribirSala(s, n.salas[i], static_cast<std::uint8_t>(100 + 8 * i));
  }
  marcar("datosSuelo");
  // Floor data is counted in 2-byte words.
  Seccion(s, n.datosSuelo, 2, 3);

  // `offsets` is filled only when the meshes are encoded here. With `bytesMeshes` and no
  // `punterosMesh`, an empty pointer list is written.
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint8_t> malla =
      n.bytesMeshes ? *n.bytesMeshes : EscribirMeshes(n.meshes, &offsets);
  // The mesh size is stored in words, so an odd raw buffer gets one zero byte. 187 bytes become
  // 188, which is 94 words.
  if (malla.size() % 2 != 0) malla.push_back(0);
  marcar("palabrasMesh");
  s.U32(static_cast<std::uint32_t>(malla.size() / 2));
  s.Bytes(malla);
  marcar("punterosMesh");
  if (n.punterosMesh) {
    Seccion(s, *n.punterosMesh, 4, 5);
  } else {
    s.U32(static_cast<std::uint32_t>(offsets.size()));
    for (std::uint32_t o : offsets) s.U32(o);
  }
  // The middle sections in file order. Their pattern seeds run from 6 to 13.
  const std::pair<const char*, const SeccionCruda*> medio[] = {
      {"animaciones", &n.animaciones}, {"cambiosEstado", &n.cambiosEstado},
      {"despachos", &n.despachos},     {"comandosAnimacion", &n.comandosAnimacion},
      {"arbolesMesh", &n.arbolesMesh}, {"cuadros", &n.cuadros},
      {"movibles", &n.movibles},       {"meshesEstaticos", &n.meshesEstaticos}};
  // Element sizes in bytes: 40 for animations, 6 for state changes, 8 for dispatches, 2 for
  // command and frame words, 4 for tree int32 words, 18 for moveables and 32 for static meshes.
  const std::size_t tamanosMedio[] = {40, 6, 8, 2, 4, 2, 18, 32};
  for (std::size_t i = 0; i < 8; ++i) {
    marcar(medio[i].first);
    Seccion(s, *medio[i].second, tamanosMedio[i], static_cast<std::uint8_t>(6 + i));
  }
  marcar("marcaSprites");
  // Three raw bytes, with no count.
  s.Bytes(n.marcaSprites, 3);
  const std::pair<const char*, const SeccionCruda*> sprites[] = {
      {"texturasSprite", &n.texturasSprite},
      {"secuenciasSprite", &n.secuenciasSprite},
      {"camaras", &n.camaras},
      {"camarasVuelo", &n.camarasVuelo},
      {"fuentesSonido", &n.fuentesSonido},
      {"cajas", &n.cajas},
      {"solapes", &n.solapes}};
  // Seeds for these sections run from 15 to 21.
  const std::size_t tamanosSprites[] = {16, 8, 16, 40, 16, 8, 2};
  for (std::size_t i = 0; i < 7; ++i) {
    marcar(sprites[i].first);
    Seccion(s, *sprites[i].second, tamanosSprites[i], static_cast<std::uint8_t>(15 + i));
  }
  marcar("zonas");
  // Zones have no count of their own: the default length follows `cajas.cantidad` at 20 bytes per
  // box, so 900 boxes give 18000 bytes.
  if (n.zonas)
    s.Bytes(*n.zonas);
  else
    s.Bytes(BytesPatron(20 * std::size_t{n.cajas.cantidad}, 22));
  marcar("texturasAnimadas");
  Seccion(s, n.texturasAnimadas, 2, 23);
  marcar("marcaObjetosTextura");
  s.Bytes(n.marcaObjetosTextura, 4);
  marcar("objetosTextura");
  // Overriding the count lets it differ from the number of objects written.
  s.U32(n.cantidadObjetosTextura.value_or(static_cast<std::uint32_t>(n.objetosTextura.size())));
  for (const TexturaObjeto& t : n.objetosTextura) EscribirTextura(s, t);
  // A raw tail replaces everything from the entities on, and only that section's start is marked.
  if (n.colaCruda) {
    marcar("entidades");
    s.Bytes(*n.colaCruda);
  } else {
    EscribirCola(s, n, mapa);
  }
  // "fin" holds the total body length. All `datos` offsets are relative to the uncompressed body,
  // not to the file.
  marcar("fin");
  return bytes;
}

// Writes the version and three page counts, then the four blocks with each block's start recorded
// in `mapa->bloques`. The sample count and raw samples come last. The body is built first because
// it is compressed as the fourth block.
std::vector<std::uint8_t> EscribirNivel(const Nivel& n, Mapa* mapa) {
  std::vector<std::uint8_t> bytes;
  Salida s(bytes);
  s.U32(n.version);
  s.U16(n.paginasSalas);
  s.U16(n.paginasObjetos);
  s.U16(n.paginasRelieve);
  const std::vector<std::uint8_t> datos = EscribirDatosNivel(n, mapa);
  const std::vector<std::uint8_t>* contenidos[4] = {&n.paginas32, &n.paginas16, &n.bloque3, &datos};
  for (int i = 0; i < 4; ++i) {
    if (mapa) mapa->bloques[i] = s.Tamano();
    EscribirBloque(s, *contenidos[i], n.bloques[i]);
  }
  if (mapa) mapa->cantidadMuestras = s.Tamano();
  // The sample count is written as given, not derived from `muestras`.
  s.U32(n.cantidadMuestras);
  if (mapa) mapa->muestras = s.Tamano();
  s.Bytes(n.muestras);
  return bytes;
}

// Returns false if the file cannot be opened, if fewer bytes are written than asked for, or if
// closing fails. After a successful open the file is always closed. Empty input skips `fwrite`.
bool GuardarArchivo(const std::string& ruta, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(ruta.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Appends one 256x256 page in two forms: 32-bit B,G,R,A and 16-bit with the top bit set and 5 bits
// per channel. (200, 40, 40) gives 0x8000 | 25<<10 | 5<<5 | 5 = 0xE4A5.
void AgregarPaginaSolida(Nivel& n, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const std::uint16_t texel16 =
      static_cast<std::uint16_t>(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
  for (int i = 0; i < 256 * 256; ++i) {
    n.paginas32.insert(n.paginas32.end(), {b, g, r, 0xFF});
    n.paginas16.push_back(static_cast<std::uint8_t>(texel16));
    n.paginas16.push_back(static_cast<std::uint8_t>(texel16 >> 8));
  }
  // A 32-bit page is 256*256*4 = 1<<18 bytes, so the shift counts pages. Every page is counted as
  // a room page, and object pages drop to 0.
  const auto paginas = static_cast<std::uint16_t>(n.paginas32.size() >> 18);
  n.paginasSalas = paginas;
  n.paginasObjetos = 0;
}

// Appends `cantidad` pages, each an 8x8 grid of 32x32 tiles, drawn from a generator seeded with
// `semilla`.
void AgregarPaginasDeMosaicos(Nivel& n, int cantidad, std::uint32_t semilla) {
  std::mt19937 azar(semilla);
  const std::size_t inicio32 = n.paginas32.size(), inicio16 = n.paginas16.size();
  // Both vectors are resized before any page pointer is taken, so no later growth can move the
  // storage under those pointers.
  n.paginas32.resize(inicio32 + std::size_t{0x40000} * static_cast<std::size_t>(cantidad));
  n.paginas16.resize(inicio16 + std::size_t{0x20000} * static_cast<std::size_t>(cantidad));
  for (int p = 0; p < cantidad; ++p) {
    std::uint8_t* pagina32 = n.paginas32.data() + inicio32 + std::size_t{0x40000} * p;
    std::uint8_t* pagina16 = n.paginas16.data() + inicio16 + std::size_t{0x20000} * p;
    for (int mosaico = 0; mosaico < 64; ++mosaico) {
      // Weighted as atlases tend to be: much unused space and flat paint.
      constexpr int kTipos[20] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4};
      // Picks a tile type with weights out of 20: 6 empty, 4 flat, 3 gradient, 3 brick and 4
      // stone.
      const int tipo = kTipos[azar() % 20];
      const int base[3] = {static_cast<int>(azar() % 256), static_cast<int>(azar() % 256),
                           static_cast<int>(azar() % 256)};
      const int paso = 1 + static_cast<int>(azar() % 6);
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
          int c[3] = {base[0], base[1], base[2]};
          int alfa = 0xFF;
          switch (tipo) {
            case 0:  // unused atlas space
              c[0] = c[1] = c[2] = alfa = 0;
              break;
            case 1:  // flat paint with a few specks
              if (azar() % 16 == 0)
                for (int& v : c) v += static_cast<int>(azar() % 24) - 12;
              break;
            case 2:  // gradient
              // The gradient starts at -32 at (0,0) and reaches 62*paso/2 - 32 at the far corner,
              // which is 154 when paso is 6. The clamp below keeps it in range.
              for (int& v : c) v += (x + y) * paso / 2 - 32;
              break;
            case 3:  // bricks: mortar lines and a slight shade per brick
              // Mortar falls on every eighth row and every sixteenth column, shifted 8 columns on
              // alternate brick rows.
              if (y % 8 == 0 || (x + (y / 8 % 2) * 8) % 16 == 0)
                c[0] = c[1] = c[2] = 60;
              else
                for (int& v : c) v += ((x + (y / 8 % 2) * 8) / 16 + y / 8) % 3 * 10;
              break;
            default:  // grainy stone
              // The grain lies in [-2*paso, 2*paso-1].
              for (int& v : c) v += static_cast<int>(azar() % (4 * paso)) - 2 * paso;
              break;
          }
          std::uint8_t t[3];
          for (int k = 0; k < 3; ++k) t[k] = static_cast<std::uint8_t>(std::clamp(c[k], 0, 255));
          // Tile row is mosaico/8 and tile column is mosaico%8. Tile 9 at (0,0) gives texel 32*256
          // + 32 = 8224.
          const std::size_t i =
              static_cast<std::size_t>(((mosaico / 8) * 32 + y) * 256 + (mosaico % 8) * 32 + x);
          pagina32[4 * i] = t[2];
          pagina32[4 * i + 1] = t[1];
          pagina32[4 * i + 2] = t[0];
          pagina32[4 * i + 3] = static_cast<std::uint8_t>(alfa);
          // Only non-empty tiles get the opaque top bit.
          const auto texel = static_cast<std::uint16_t>(
              (alfa != 0 ? 0x8000 : 0) | (t[0] >> 3) << 10 | (t[1] >> 3) << 5 | (t[2] >> 3));
          pagina16[2 * i] = static_cast<std::uint8_t>(texel);
          pagina16[2 * i + 1] = static_cast<std::uint8_t>(texel >> 8);
        }
      }
    }
  }
  // A quarter of all pages, including ones added earlier, go to rooms and the rest to objects: 10
  // pages give 2 and 8.
  const auto paginas = static_cast<std::uint16_t>(n.paginas32.size() >> 18);
  n.paginasSalas = static_cast<std::uint16_t>(paginas / 4);
  n.paginasObjetos = static_cast<std::uint16_t>(paginas - paginas / 4);
}

// A cube centred at the origin with corners at plus or minus `lado` and radius 2*`lado`. Each
// corner's normal has the same magnitude on every axis, with its signs following the corner's.
Mesh MeshCubo(std::int16_t lado, std::uint16_t textura) {
  Mesh m;
  m.radio = static_cast<std::uint32_t>(lado) * 2;
  for (int i = 0; i < 8; ++i) {
    const auto x = static_cast<std::int16_t>(i & 1 ? lado : -lado);
    const auto y = static_cast<std::int16_t>(i & 2 ? lado : -lado);
    const auto z = static_cast<std::int16_t>(i & 4 ? lado : -lado);
    m.vertices.push_back({x, y, z});
    m.normales.push_back({static_cast<std::int16_t>(x > 0 ? 9459 : -9459),
                          static_cast<std::int16_t>(y > 0 ? 9459 : -9459),
                          static_cast<std::int16_t>(z > 0 ? 9459 : -9459)});
  }
  // Vertex i has x from bit 0, y from bit 1, z from bit 2.
  const std::uint16_t caras[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (int c = 0; c < 6; ++c) {
    Rectangulo r;
    for (int k = 0; k < 4; ++k) r.vertices[k] = caras[c][k];
    // The six faces take textures `textura` to `textura`+5.
    r.textura = static_cast<std::uint16_t>(textura + c);
    m.rectangulos.push_back(r);
  }
  return m;
}

// A 44-byte header for 8-bit mono PCM at 11025 Hz, followed by pattern samples. The RIFF size is
// 36 plus the data length.
std::vector<std::uint8_t> ArchivoWav(std::size_t muestras, std::uint8_t semilla) {
  std::vector<std::uint8_t> bytes;
  Salida s(bytes);
  const auto datos = static_cast<std::uint32_t>(muestras);
  s.Bytes({'R', 'I', 'F', 'F'});
  s.U32(36 + datos);
  s.Bytes({'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  s.U32(16);
  s.U16(1);      // PCM
  s.U16(1);      // mono
  s.U32(11025);  // samples a second
  s.U32(11025);  // bytes a second
  s.U16(1);      // bytes a frame
  s.U16(8);      // bits a sample
  s.Bytes({'d', 'a', 't', 'a'});
  s.U32(datos);
  s.Bytes(BytesPatron(muestras, semilla));
  return bytes;
}

// Each file is written with its size twice, then its bytes.
std::vector<std::uint8_t> BloqueMuestras(const std::vector<std::vector<std::uint8_t>>& archivos) {
  std::vector<std::uint8_t> bytes;
  Salida s(bytes);
  for (const auto& a : archivos) {
    s.U32(static_cast<std::uint32_t>(a.size()));
    s.U32(static_cast<std::uint32_t>(a.size()));
    s.Bytes(a);
  }
  return bytes;
}

// A small fixed level: two solid pages, a full room and an empty room, three meshes, a two-piece
// moveable with two animations, eight texture objects and two short sounds.
Nivel NivelPequeno() {
  Nivel n;
  AgregarPaginaSolida(n, 200, 40, 40);
  AgregarPaginaSolida(n, 40, 40, 200);
  n.bloque3 = BytesPatron(512, 3);
  n.valorInicial = 0x12345678;
  Sala sala;
  sala.x = 1024;
  sala.z = 2048;
  sala.yInferior = 0;
  sala.ySuperior = -1024;
  sala.vertices = 4;
  sala.rectangulos = 1;
  sala.triangulos = 2;
  sala.sprites = 1;
  sala.portales = 1;
  sala.sectoresZ = 2;
  sala.sectoresX = 3;
  sala.ambiente[0] = 0x1111;
  sala.ambiente[1] = 0x2222;
  sala.luces = 2;
  sala.estaticos = 1;
  sala.salaAlterna = 5;
  sala.banderas = 0x40;
  sala.esquemaAgua = 1;
  sala.reverberacion = 2;
  sala.grupoAlterno = 3;
  n.salas.push_back(sala);
  n.salas.push_back(Sala{});  // an empty room: no arrays at all, 0 x 0 sectors
  n.datosSuelo.cantidad = 5;

  // The meshes are a plain cube, a lit cube with eight lights and no normals, and a pyramid.
  n.meshes.push_back(MeshCubo(256, 0));
  Mesh iluminado = MeshCubo(128, 0);
  iluminado.centro[0] = 10;
  iluminado.centro[1] = -20;
  iluminado.centro[2] = 30;
  iluminado.normales.clear();
  iluminado.luces = {100, 200, 300, 400, 500, 600, 700, 800};
  n.meshes.push_back(iluminado);
  Mesh piramide;
  piramide.vertices = {
      {0, -300, 0}, {-200, 0, -200}, {200, 0, -200}, {200, 0, 200}, {-200, 0, 200}};
  piramide.rectangulos.push_back({{1, 2, 3, 4}, 6, 0});
  for (std::uint16_t i = 0; i < 4; ++i)
    piramide.triangulos.push_back(
        {{0, static_cast<std::uint16_t>(1 + i), static_cast<std::uint16_t>(1 + (i + 1) % 4)},
         7,
         0});
  n.meshes.push_back(piramide);

  // LARA's two animations: game frames 0-1 (two keys of 12 words: piece 0
  // turned about y alone, piece 1 on three axes), with one state change, one
  // dispatch and a sound command; then frame 2 alone, at the second key (a
  // frame size of 0).
  n.animaciones = SeccionAnimaciones({{.cuadro = 0,
                                       .ritmo = 1,
                                       .tamano = 12,
                                       .estado = 2,
                                       .primerCuadro = 0,
                                       .ultimoCuadro = 1,
                                       .siguienteAnimacion = 1,
                                       .siguienteCuadro = 2,
                                       .cambios = 1,
                                       .comandos = 1},
                                      {.cuadro = 24,
                                       .ritmo = 2,
                                       .tamano = 0,
                                       .estado = 3,
                                       .primerCuadro = 2,
                                       .ultimoCuadro = 2,
                                       .siguienteAnimacion = 0,
                                       .siguienteCuadro = 0}});
  n.cambiosEstado = SeccionCambiosEstado({{.estado = 3, .despachos = 1, .primerDespacho = 0}});
  n.despachos = SeccionDespachos({{0, 1, 1, 2}});
  n.comandosAnimacion = SeccionPalabras({5, 1, 42});
  // LARA made of the first two meshes, the second 128 units below the
  // first; a static using the pyramid.
  n.arbolesMesh = SeccionArboles({{0, 0, 128, 0}});
  // Each key is 6+3+1+2 = 12 words, so the second key starts at byte 24, the second animation's
  // `cuadro`.
  std::vector<std::uint16_t> cuadros = Clave({-256, 256, -256, 384, -256, 256}, {0, -10, 0},
                                             {AnguloUnEje(1, 1024), AngulosTresEjes(0, 0, 0)});
  const auto segunda = Clave({-256, 256, -256, 384, -256, 256}, {0, -20, 0},
                             {AnguloUnEje(1, 2048), AngulosTresEjes(256, 0, 0)});
  cuadros.insert(cuadros.end(), segunda.begin(), segunda.end());
  n.cuadros = SeccionPalabras(cuadros);
  // Moveable 0 spans two meshes, starting from mesh pointer 0.
  n.movibles = SeccionMovibles({{.id = 0, .meshes = 2}});
  n.meshesEstaticos = SeccionEstaticos({{.id = 10, .puntero = 2}});
  n.texturasSprite.cantidad = 1;
  n.secuenciasSprite.cantidad = 1;
  n.camaras.cantidad = 1;
  n.camarasVuelo.cantidad = 1;
  n.fuentesSonido.cantidad = 1;
  n.cajas.cantidad = 2;
  n.solapes.cantidad = 3;
  n.texturasAnimadas.cantidad = 2;
  // Six objects alternate between pages 0 and 1 for the cube faces (textures 0 to 5). Objects 6
  // and 7 are the pyramid's.
  for (std::uint16_t i = 0; i < 6; ++i)
    n.objetosTextura.push_back(TexturaObjeto::Rectangulo(i % 2, 0, 0, 63, 63));
  n.objetosTextura.push_back(TexturaObjeto::Rectangulo(0, 64, 64, 127, 127));
  n.objetosTextura.push_back(TexturaObjeto::Rectangulo(1, 128, 0, 255, 127));
  n.entidades.cantidad = 2;
  n.objetosIA.cantidad = 1;
  n.datosDemo.cantidad = 3;
  for (std::size_t i = 0; i < n.mapaSonido.size(); ++i)
    n.mapaSonido[i] = static_cast<std::uint16_t>(i * 3);
  n.detallesSonido.cantidad = 2;
  n.indicesMuestra.cantidad = 2;
  n.cantidadMuestras = 2;
  // Sounds of 24 and 16 samples make files of 68 and 60 bytes.
  n.muestras = BloqueMuestras({ArchivoWav(24, 99), ArchivoWav(16, 100)});
  return n;
}

namespace {

// 120 moveables over the meshes (the first of 15 pieces and 400
// animations, as LARA; the rest of 1 to 15 pieces and 1 to 18 animations),
// each animation 1 to 40 game frames at a rate of 1 to 5, keys with one- and
// three-axis angle sets, a few state changes, dispatches and sound
// commands: about 1500 animations over some 350,000 frame words, between
// the two real levels at hand.
template <class Entre>
void ObjetosRealistas(Nivel& n, Entre& entre) {
  // `entre(a, b)` must return an int in [a, b]. The pointer pick below needs at least 15 meshes.
  const int meshes = static_cast<int>(n.meshes.size());
  std::vector<Movible> movibles;
  std::vector<NodoArbol> nodos;
  std::vector<Animacion> animaciones;
  std::vector<CambioEstado> cambios;
  std::vector<Despacho> despachos;
  std::vector<std::uint16_t> comandos, cuadros;
  // Game frames are numbered across every animation of every moveable.
  std::uint16_t cuadro = 0;  // the level's game frame numbering
  for (int i = 0; i < 120; ++i) {
    const int piezas = i == 0 ? 15 : entre(1, 15);
    Movible m{.id = static_cast<std::uint32_t>(i),
              .meshes = static_cast<std::uint16_t>(piezas),
              .primerPuntero = static_cast<std::uint16_t>(entre(0, meshes - piezas)),
              .arbol = static_cast<std::uint32_t>(4 * nodos.size()),
              .cuadro = static_cast<std::uint32_t>(2 * cuadros.size()),
              .animacion = static_cast<std::uint16_t>(animaciones.size())};
    movibles.push_back(m);
    // One tree node for each piece after the first.
    for (int k = 1; k < piezas; ++k)
      nodos.push_back({entre(0, 3), entre(-200, 200), entre(-300, 0), entre(-200, 200)});
    const int cuantas = i == 0 ? 400 : entre(1, 18);
    for (int a = 0; a < cuantas; ++a) {
      const int n1 = entre(1, 40);
      const int ritmo = entre(1, 5);
      // The number of keys is the ceiling of (n1-1)/ritmo, plus 1. With n1 = 40 and ritmo = 3 that
      // is 13 + 1 = 14 keys, covering frames 0, 3, ..., 39.
      const int claves = (n1 - 1 + ritmo - 1) / ritmo + 1;
      // 9 + 2*piezas words is the key size when every piece uses three-axis angles, capped at 255
      // to fit the byte. 15 pieces give 39.
      const auto tamano = static_cast<std::uint8_t>(std::min(9 + 2 * piezas, 255));
      Animacion r{.cuadro = static_cast<std::uint32_t>(2 * cuadros.size()),
                  .ritmo = static_cast<std::uint8_t>(ritmo),
                  .tamano = tamano,
                  .estado = static_cast<std::uint16_t>(entre(0, 100)),
                  .velocidad = entre(0, 40) << 16,
                  .primerCuadro = cuadro,
                  .ultimoCuadro = static_cast<std::uint16_t>(cuadro + n1 - 1),
                  .siguienteAnimacion = static_cast<std::uint16_t>(m.animacion + entre(0, a)),
                  .primerCambio = static_cast<std::uint16_t>(cambios.size()),
                  .primerComando = static_cast<std::uint16_t>(comandos.size())};
      r.cambios = static_cast<std::uint16_t>(entre(0, 3));
      for (int c = 0; c < r.cambios; ++c) {
        const int d = entre(1, 3);
        cambios.push_back({static_cast<std::uint16_t>(entre(0, 100)), static_cast<std::uint16_t>(d),
                           static_cast<std::uint16_t>(despachos.size())});
        // Each dispatch covers the whole animation's frame range.
        for (int k = 0; k < d; ++k)
          despachos.push_back(
              {cuadro, static_cast<std::uint16_t>(cuadro + n1 - 1), r.siguienteAnimacion, 0});
      }
      r.comandos = static_cast<std::uint16_t>(entre(0, 2));
      for (int c = 0; c < r.comandos; ++c)
        comandos.insert(comandos.end(), {5, static_cast<std::uint16_t>(cuadro + entre(0, n1 - 1)),
                                         static_cast<std::uint16_t>(entre(0, 370))});
      for (int k = 0; k < claves; ++k) {
        std::vector<std::vector<std::uint16_t>> angulos;
        for (int p = 0; p < piezas; ++p)
          angulos.push_back(
              entre(0, 3) == 0
                  ? AnguloUnEje(entre(0, 2), static_cast<std::uint16_t>(entre(0, 4095)))
                  : AngulosTresEjes(static_cast<std::uint16_t>(entre(0, 1023)),
                                    static_cast<std::uint16_t>(entre(0, 1023)),
                                    static_cast<std::uint16_t>(entre(0, 1023))));
        auto w = Clave({-100, 100, -700, 0, -100, 100},
                       {0, static_cast<std::int16_t>(-entre(0, 800)), 0}, angulos);
        // Zero padding gives every key the same stride; one-axis pieces leave room at the end.
        w.resize(tamano, 0);
        cuadros.insert(cuadros.end(), w.begin(), w.end());
      }
      cuadro = static_cast<std::uint16_t>(cuadro + n1);
      animaciones.push_back(r);
    }
  }
  n.movibles = SeccionMovibles(movibles);
  n.arbolesMesh = SeccionArboles(nodos);
  n.animaciones = SeccionAnimaciones(animaciones);
  n.cambiosEstado = SeccionCambiosEstado(cambios);
  n.despachos = SeccionDespachos(despachos);
  n.comandosAnimacion = SeccionPalabras(comandos);
  n.cuadros = SeccionPalabras(cuadros);
}

}  // namespace

// Everything is drawn from one `mt19937`, so the same seed gives the same level.
Nivel NivelRealista(std::uint32_t semilla) {
  std::mt19937 azar(semilla);
  // Inclusive on both ends, by taking the modulus of the span; b must not be less than a.
  auto entre = [&](int a, int b) { return a + static_cast<int>(azar() % (b - a + 1)); };
  Nivel n;
  // Texture pages: smooth shapes with a little noise, which deflate about
  // 3.5:1 like painted level art (flat colour deflates far better, noise
  // not at all).
  constexpr int kPaginas = 10;
  for (int p = 0; p < kPaginas; ++p) {
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        // About one texel in six gets noise from 0 to 3.
        const int ruido = azar() % 6 == 0 ? static_cast<int>(azar() % 4) : 0;
        const auto r = static_cast<std::uint8_t>((x + p * 37) / 2 + ruido);
        const auto g = static_cast<std::uint8_t>((y * 3 + x / 16 * 11) / 4 + ruido);
        const auto b = static_cast<std::uint8_t>(((x / 32 + y / 32) % 2) * 90 + ruido);
        n.paginas32.insert(n.paginas32.end(), {b, g, r, 0xFF});
        const std::uint16_t t =
            static_cast<std::uint16_t>(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        n.paginas16.push_back(static_cast<std::uint8_t>(t));
        n.paginas16.push_back(static_cast<std::uint8_t>(t >> 8));
      }
    }
  }
  // The page counts are set directly, not derived from the ten pages generated.
  n.paginasSalas = 5;
  n.paginasObjetos = 3;
  // Two 0x40000-byte pages of values from 126 to 130.
  n.bloque3.resize(2 * 0x40000);
  for (std::size_t i = 0; i < n.bloque3.size(); ++i)
    n.bloque3[i] = static_cast<std::uint8_t>(128 + (azar() % 5) - 2);

  // Rooms carry counts only, so `EscribirSala` fills their arrays with pattern bytes.
  for (int i = 0; i < 24; ++i) {
    Sala s;
    s.x = i * 4096;
    s.vertices = static_cast<std::int16_t>(entre(200, 600));
    s.rectangulos = static_cast<std::int16_t>(entre(150, 500));
    s.triangulos = static_cast<std::int16_t>(entre(10, 60));
    s.portales = static_cast<std::uint16_t>(entre(1, 4));
    s.sectoresZ = static_cast<std::uint16_t>(entre(5, 20));
    s.sectoresX = static_cast<std::uint16_t>(entre(5, 20));
    s.luces = static_cast<std::uint16_t>(entre(0, 6));
    s.estaticos = static_cast<std::uint16_t>(entre(0, 10));
    n.salas.push_back(s);
  }
  n.datosSuelo.cantidad = 6000;

  for (int i = 0; i < 400; ++i) {
    Mesh m;
    m.centro[0] = static_cast<std::int16_t>(entre(-500, 500));
    m.centro[1] = static_cast<std::int16_t>(entre(-500, 500));
    m.centro[2] = static_cast<std::int16_t>(entre(-500, 500));
    m.radio = static_cast<std::uint32_t>(entre(100, 2000));
    const int v = entre(8, 90);
    for (int k = 0; k < v; ++k) {
      m.vertices.push_back({static_cast<std::int16_t>(entre(-1024, 1024)),
                            static_cast<std::int16_t>(entre(-1024, 1024)),
                            static_cast<std::int16_t>(entre(-1024, 1024))});
      // Every third mesh uses per-vertex lights instead of normals.
      if (i % 3 == 0)
        m.luces.push_back(static_cast<std::int16_t>(entre(0, 8191)));
      else
        m.normales.push_back({static_cast<std::int16_t>(entre(-16384, 16384)),
                              static_cast<std::int16_t>(entre(-16384, 16384)),
                              static_cast<std::int16_t>(entre(-16384, 16384))});
    }
    auto indice = [&] { return static_cast<std::uint16_t>(entre(0, v - 1)); };
    // Between half the vertex count and the full count of rectangles.
    const int r = entre(v / 2, v);
    for (int k = 0; k < r; ++k)
      m.rectangulos.push_back({{indice(), indice(), indice(), indice()},
                               static_cast<std::uint16_t>(entre(0, 1499)),
                               0});
    const int t = entre(0, v / 2);
    for (int k = 0; k < t; ++k)
      m.triangulos.push_back(
          {{indice(), indice(), indice()}, static_cast<std::uint16_t>(entre(0, 1499)), 0});
    n.meshes.push_back(std::move(m));
  }
  // Run after the meshes are built, because it picks pointers within their count.
  ObjetosRealistas(n, entre);
  n.meshesEstaticos.cantidad = 60;
  n.texturasSprite.cantidad = 80;
  n.secuenciasSprite.cantidad = 10;
  n.camaras.cantidad = 40;
  n.camarasVuelo.cantidad = 20;
  n.fuentesSonido.cantidad = 30;
  n.cajas.cantidad = 900;
  n.solapes.cantidad = 4000;
  n.texturasAnimadas.cantidad = 50;
  for (int i = 0; i < 1500; ++i) {
    // With 0 to 191 plus a span of 8 to 63, each corner stays within 254 and fits in a byte.
    const auto x = static_cast<std::uint8_t>(entre(0, 191));
    const auto y = static_cast<std::uint8_t>(entre(0, 191));
    n.objetosTextura.push_back(TexturaObjeto::Rectangulo(
        static_cast<std::uint16_t>(entre(0, kPaginas - 1)), x, y,
        static_cast<std::uint8_t>(x + entre(8, 63)), static_cast<std::uint8_t>(y + entre(8, 63))));
  }
  n.entidades.cantidad = 200;
  n.objetosIA.cantidad = 10;
  n.detallesSonido.cantidad = 300;
  n.indicesMuestra.cantidad = 300;
  // Sound samples are stored as they are (not a chunk): bytes that neither
  // this reader nor zlib look at, sized like a real level's.
  n.cantidadMuestras = 300;
  std::vector<std::vector<std::uint8_t>> sonidos(n.cantidadMuestras);
  for (auto& sonido : sonidos) {
    // The 44-byte header is kept, and every sample byte after it is replaced with generator
    // output.
    sonido = ArchivoWav(4950, 0);
    for (std::size_t i = 44; i < sonido.size(); ++i) sonido[i] = static_cast<std::uint8_t>(azar());
  }
  n.muestras = BloqueMuestras(sonidos);
  return n;
}

}  // namespace escritor
