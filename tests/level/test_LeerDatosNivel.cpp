// The level data block: sections, rooms, object textures, the tail.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ayuda.h"

namespace {

using escritor::BytesPatron;

template <class T>
std::vector<std::uint8_t> Bytes(const std::vector<T>& v) {
  std::vector<std::uint8_t> b(v.size() * sizeof(T));
  if (!b.empty()) std::memcpy(b.data(), v.data(), b.size());
  return b;
}

// The tail with every count 0: entities, AI objects, demo data, sound map,
// sound details, sample indices, trailing bytes.
std::vector<std::uint8_t> ColaVacia() {
  std::vector<std::uint8_t> c(4 + 4 + 2 + 740 + 4 + 4 + 6, 0);
  return c;
}

TEST(LeerDatosNivel, NivelPequenoCompleto) {
  const escritor::Nivel d = escritor::NivelPequeno();
  trNivel n;
  trRechazo rechazo;
  ASSERT_EQ(LeerBloqueDatos(escritor::EscribirDatosNivel(d), &n, &rechazo), 1) << rechazo;
  EXPECT_TRUE(n.advertencia.empty());
  EXPECT_EQ(n.valorInicial, 0x12345678u);

  ASSERT_EQ(n.cantidadSalas, 2);
  ASSERT_EQ(n.salas.size(), 2u);
  const trSala& s = n.salas[0];
  EXPECT_EQ(s.posicion.x, 1024);
  EXPECT_EQ(s.posicion.z, 2048);
  EXPECT_EQ(s.posicion.ySuperior, -1024);
  // 4 counts, 4 vertices, 1 rectangle, 2 triangles and 1 sprite, in words.
  EXPECT_EQ(s.cantidadPalabras, (8u + 4 * 12 + 10 + 2 * 8 + 4) / 2);
  EXPECT_EQ(Bytes(s.vertices), BytesPatron(48, 100));
  EXPECT_EQ(Bytes(s.rectangulos), BytesPatron(10, 101));
  EXPECT_EQ(Bytes(s.triangulos), BytesPatron(16, 102));
  EXPECT_EQ(Bytes(s.sprites), BytesPatron(4, 103));
  EXPECT_EQ(Bytes(s.portales), BytesPatron(32, 104));
  EXPECT_EQ(s.sectoresZ, 2);
  EXPECT_EQ(s.sectoresX, 3);
  EXPECT_EQ(Bytes(s.sectores), BytesPatron(48, 105));
  EXPECT_EQ(s.colorAmbiente[0], 0x1111);
  EXPECT_EQ(s.colorAmbiente[1], 0x2222);
  EXPECT_EQ(s.luces, BytesPatron(92, 106));
  EXPECT_EQ(Bytes(s.meshesEstaticos), BytesPatron(20, 107));
  EXPECT_EQ(s.salaAlterna, 5);
  EXPECT_EQ(s.banderas, 0x40);
  EXPECT_EQ(s.esquemaAgua, 1);
  EXPECT_EQ(s.reverberacion, 2);
  EXPECT_EQ(s.grupoAlterno, 3);

  EXPECT_EQ(Bytes(n.datosSuelo), BytesPatron(10, 3));
  std::vector<std::uint32_t> offsets;
  const auto malla = escritor::EscribirMeshes(d.meshes, &offsets);
  EXPECT_EQ(n.cantidadPalabrasMesh * 2, malla.size());
  EXPECT_EQ(Bytes(n.palabrasMesh), malla);
  EXPECT_EQ(n.punterosMesh, offsets);
  EXPECT_EQ(Bytes(n.animaciones), d.animaciones.bytes);
  EXPECT_EQ(Bytes(n.cuadros), d.cuadros.bytes);
  EXPECT_EQ(Bytes(n.movibles), d.movibles.bytes);
  EXPECT_EQ(Bytes(n.meshesEstaticos), d.meshesEstaticos.bytes);
  EXPECT_EQ(Bytes(n.arbolesMesh), d.arbolesMesh.bytes);
  EXPECT_EQ(Bytes(n.texturasSprite), BytesPatron(16, 15));
  EXPECT_EQ(Bytes(n.solapes), BytesPatron(6, 21));
  EXPECT_EQ(Bytes(n.zonas), BytesPatron(40, 22));
  EXPECT_EQ(Bytes(n.texturasAnimadas), BytesPatron(4, 23));
  ASSERT_EQ(n.cantidadObjetosTextura, 8u);
  ASSERT_EQ(n.objetosTextura.size(), 8u);
  EXPECT_EQ(n.objetosTextura[7].Pagina(), 1);
  EXPECT_EQ(n.objetosTextura[7].esquinas[1].pixelX, 255);
  EXPECT_EQ(n.objetosTextura[7].esquinas[2].pixelY, 127);
  EXPECT_EQ(Bytes(n.entidades), BytesPatron(48, 26));
  EXPECT_EQ(Bytes(n.objetosIA), BytesPatron(24, 27));
  EXPECT_EQ(n.cantidadDemo, 3);
  EXPECT_EQ(Bytes(n.datosDemo), BytesPatron(6, 28));
  ASSERT_EQ(n.mapaSonido.size(), 370u);
  EXPECT_EQ(n.mapaSonido[0], 0);
  EXPECT_EQ(n.mapaSonido[369], 369 * 3);
  EXPECT_EQ(Bytes(n.detallesSonido), BytesPatron(16, 30));
  EXPECT_EQ(Bytes(n.indicesMuestra), BytesPatron(8, 31));
}

TEST(LeerDatosNivel, SinSalasLaCantidadDeSueloSigueDirecto) {
  escritor::Nivel d;
  d.datosSuelo.cantidad = 2;
  escritor::Mapa mapa;
  const auto bloque = escritor::EscribirDatosNivel(d, &mapa);
  ASSERT_EQ(mapa.datos.at("datosSuelo"), 6u);  // leading value 4 + room count 2
  trNivel n;
  ASSERT_EQ(LeerBloqueDatos(bloque, &n), 1);
  EXPECT_EQ(n.cantidadSalas, 0);
  EXPECT_TRUE(n.salas.empty());
  EXPECT_EQ(Bytes(n.datosSuelo), BytesPatron(4, 3));
}

// Negative signed room counts give no array and consume no bytes, so
// everything after them still lines up.
TEST(LeerDatosNivel, CuentasNegativasDeSala) {
  escritor::Nivel d;
  escritor::Sala s;
  s.vertices = -1;
  s.rectangulos = -5;
  s.triangulos = -32768;
  s.sprites = -2;
  s.portales = 1;
  s.salaAlterna = 0x1234;
  s.grupoAlterno = 9;
  d.salas.push_back(s);
  d.datosSuelo.cantidad = 1;
  trNivel n;
  ASSERT_EQ(LeerBloqueDatos(escritor::EscribirDatosNivel(d), &n), 1);
  const trSala& r = n.salas[0];
  EXPECT_EQ(r.cantidadVertices, -1);
  EXPECT_EQ(r.cantidadTriangulos, -32768);
  EXPECT_TRUE(r.vertices.empty());
  EXPECT_TRUE(r.rectangulos.empty());
  EXPECT_TRUE(r.triangulos.empty());
  EXPECT_TRUE(r.sprites.empty());
  EXPECT_EQ(Bytes(r.portales), BytesPatron(32, 104));
  EXPECT_EQ(r.salaAlterna, 0x1234);
  EXPECT_EQ(r.grupoAlterno, 9);
  EXPECT_EQ(Bytes(n.datosSuelo), BytesPatron(2, 3));
}

TEST(LeerDatosNivel, SectoresDeProductoCero) {
  escritor::Nivel d;
  escritor::Sala s;
  s.sectoresZ = 5;
  s.sectoresX = 0;
  s.luces = 1;
  d.salas = {s, escritor::Sala{}};
  trNivel n;
  ASSERT_EQ(LeerBloqueDatos(escritor::EscribirDatosNivel(d), &n), 1);
  EXPECT_EQ(n.salas[0].sectoresZ, 5);
  EXPECT_TRUE(n.salas[0].sectores.empty());
  EXPECT_EQ(n.salas[0].luces, BytesPatron(46, 106));
  EXPECT_TRUE(n.salas[1].luces.empty());
}

TEST(LeerDatosNivel, SinCajasNoHayZonas) {
  escritor::Nivel d;
  d.solapes.cantidad = 2;
  d.texturasAnimadas.cantidad = 1;
  trNivel n;
  ASSERT_EQ(LeerBloqueDatos(escritor::EscribirDatosNivel(d), &n), 1);
  EXPECT_TRUE(n.zonas.empty());
  EXPECT_EQ(Bytes(n.solapes), BytesPatron(4, 21));
  EXPECT_EQ(Bytes(n.texturasAnimadas), BytesPatron(2, 23));
}

// n units of demo data are 2n bytes; the sound map is 740 bytes whatever
// the counts around it.
TEST(LeerDatosNivel, DatosDeDemoYMapaDeSonido) {
  for (std::uint32_t demo : {0u, 1u, 5u}) {
    escritor::Nivel d;
    d.datosDemo.cantidad = demo;
    for (std::size_t i = 0; i < d.mapaSonido.size(); ++i)
      d.mapaSonido[i] = static_cast<std::uint16_t>(0xA000 + i);
    d.detallesSonido.cantidad = 1;
    d.bytesFinales[5] = 0x77;
    trNivel n;
    ASSERT_EQ(LeerBloqueDatos(escritor::EscribirDatosNivel(d), &n), 1);
    EXPECT_TRUE(n.advertencia.empty()) << n.advertencia;
    EXPECT_EQ(n.cantidadDemo, demo);
    EXPECT_EQ(Bytes(n.datosDemo), BytesPatron(2 * demo, 28));
    ASSERT_EQ(n.mapaSonido.size(), 370u);
    EXPECT_EQ(n.mapaSonido[0], 0xA000);
    EXPECT_EQ(n.mapaSonido[369], 0xA000 + 369);
    EXPECT_EQ(Bytes(n.detallesSonido), BytesPatron(8, 30));
    EXPECT_EQ(n.bytesFinales[5], 0x77);
  }
}

// Bytes 0..75 read as two object textures show each field's place.
TEST(LeerDatosNivel, CamposDeTexturaDeObjetoEnOrden) {
  escritor::Nivel d;
  d.cantidadObjetosTextura = 2;
  std::vector<std::uint8_t> cola;
  for (int i = 0; i < 76; ++i) cola.push_back(static_cast<std::uint8_t>(i));
  const auto vacia = ColaVacia();
  cola.insert(cola.end(), vacia.begin(), vacia.end());
  d.colaCruda = cola;
  trNivel n;
  trRechazo rechazo;
  ASSERT_EQ(LeerBloqueDatos(escritor::EscribirDatosNivel(d), &n, &rechazo), 1) << rechazo;
  EXPECT_TRUE(n.advertencia.empty()) << n.advertencia;
  ASSERT_EQ(n.objetosTextura.size(), 2u);
  const trObjetoTextura& t = n.objetosTextura[0];
  EXPECT_EQ(t.atributo, 0x0100);
  EXPECT_EQ(t.baldosa, 0x0302);
  EXPECT_EQ(t.banderas, 0x0504);
  EXPECT_EQ(t.esquinas[0].fraccionX, 6);
  EXPECT_EQ(t.esquinas[0].pixelX, 7);
  EXPECT_EQ(t.esquinas[0].fraccionY, 8);
  EXPECT_EQ(t.esquinas[0].pixelY, 9);
  EXPECT_EQ(t.esquinas[3].pixelY, 21);
  EXPECT_EQ(t.u, 0x19181716u);
  EXPECT_EQ(t.v, 0x1D1C1B1Au);
  EXPECT_EQ(t.ancho, 0x21201F1Eu);
  EXPECT_EQ(t.alto, 0x25242322u);
  EXPECT_EQ(n.objetosTextura[1].atributo, 38 | 39 << 8);
  EXPECT_EQ(n.objetosTextura[1].alto, 0x4B4A4948u);
}

TEST(LeerDatosNivel, BaldosaConBanderaEnElBitAlto) {
  trObjetoTextura t;
  t.baldosa = 0x8005;
  EXPECT_EQ(t.Pagina(), 5);
}

TEST(LeerDatosNivel, MarcasDeCualquierValor) {
  escritor::Nivel d;
  d.valorInicial = 0xFFFFFFFF;
  const std::uint8_t sprites[3] = {0xFF, 0x00, 0x07};
  const std::uint8_t tex[4] = {0xAA, 0xBB, 0xCC, 0xDD};
  const std::uint8_t finales[6] = {1, 2, 3, 4, 5, 0xFE};
  std::memcpy(d.marcaSprites, sprites, 3);
  std::memcpy(d.marcaObjetosTextura, tex, 4);
  std::memcpy(d.bytesFinales, finales, 6);
  trNivel n;
  ASSERT_EQ(LeerBloqueDatos(escritor::EscribirDatosNivel(d), &n), 1);
  EXPECT_EQ(n.valorInicial, 0xFFFFFFFFu);
  EXPECT_EQ(0, std::memcmp(n.marcaSprites, sprites, 3));
  EXPECT_EQ(0, std::memcmp(n.marcaObjetosTextura, tex, 4));
  EXPECT_EQ(0, std::memcmp(n.bytesFinales, finales, 6));
  EXPECT_TRUE(n.advertencia.empty());
}

// Cuts and impossible counts up to the object textures refuse the block as
// damaged, naming the section (and the room) and the offset in the block.
struct CasoCuerpo {
  const char* nombre;
  void (*preparar)(escritor::Nivel& d);
  const char* corteEn;            // Mapa key the cut is relative to
  std::ptrdiff_t desplazamiento;  // cut at mapa[corteEn] + this; -1 = no cut
  const char* seccion;            // expected section key
  int sala;                       // expected room, -1 when not a room
};

const CasoCuerpo kCuerpo[] = {
    {"vacio", [](escritor::Nivel&) {}, "salas", -4, "leading_value", -1},
    {"cantidad_de_salas", [](escritor::Nivel&) {}, "salas", 1, "rooms", -1},
    {"vertices_de_sala", [](escritor::Nivel&) {}, "sala0", 30, "rooms", 0},
    {"final_de_sala", [](escritor::Nivel&) {}, "sala1", -10, "rooms", 0},
    {"segunda_sala", [](escritor::Nivel&) {}, "sala1", 20, "rooms", 1},
    {"datos_de_suelo", [](escritor::Nivel&) {}, "datosSuelo", 5, "floor_data", -1},
    {"palabras_de_mesh", [](escritor::Nivel&) {}, "palabrasMesh", 50, "mesh_data_words", -1},
    {"cuadros", [](escritor::Nivel&) {}, "cuadros", 2, "frames", -1},
    {"marca_de_sprites", [](escritor::Nivel&) {}, "marcaSprites", 2, "sprite_marker", -1},
    {"zonas", [](escritor::Nivel&) {}, "zonas", 39, "zones", -1},
    {"marca_de_texturas", [](escritor::Nivel&) {}, "marcaObjetosTextura", 0,
     "object_texture_marker", -1},
    {"texturas_de_objeto", [](escritor::Nivel&) {}, "objetosTextura", 4 + 38 * 7 + 37,
     "object_textures", -1},
    {"salas_de_mas",
     [](escritor::Nivel& d) {
       d.datosNivelCrudos = std::vector<std::uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 1, 2};
     },
     "salas", -1, "rooms", 0},
    {"sectores_enormes",
     [](escritor::Nivel& d) {
       // The writer would emit 34 GB of sectors for 0xFFFF x 0xFFFF, so the
       // counts are patched into a block written with X = 0xFFFF, Z = 0.
       d.salas[1].sectoresX = 0xFFFF;
       escritor::Mapa m;
       auto bytes = escritor::EscribirDatosNivel(d, &m);
       bytes[m.datos.at("sala1") + 16 + 4 + 2 * 4 + 2] = 0xFF;
       bytes[m.datos.at("sala1") + 16 + 4 + 2 * 4 + 3] = 0xFF;
       d.datosNivelCrudos = bytes;
     },
     "salas", -1, "rooms", 1},
    {"cuenta_enorme_de_suelo",
     [](escritor::Nivel& d) {
       d.datosSuelo = {0xFFFFFFFF, {1, 2, 3, 4}};
     },
     "salas", -1, "floor_data", -1},
    {"cuenta_enorme_de_animaciones",
     [](escritor::Nivel& d) {
       d.animaciones = {0x10000000, {0}};
     },
     "salas", -1, "animations", -1},
    {"cuenta_enorme_de_texturas", [](escritor::Nivel& d) { d.cantidadObjetosTextura = 0xFFFFFFFF; },
     "salas", -1, "object_textures", -1},
};

class LeerDatosNivelRechazo : public testing::TestWithParam<CasoCuerpo> {};

TEST_P(LeerDatosNivelRechazo, NombraLaSeccionYElOffset) {
  const CasoCuerpo& c = GetParam();
  escritor::Nivel d = escritor::NivelPequeno();
  c.preparar(d);
  escritor::Mapa mapa;
  auto bloque = escritor::EscribirDatosNivel(d, &mapa);
  if (c.desplazamiento != -1)
    bloque.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(mapa.datos.at(c.corteEn)) +
                                           c.desplazamiento));
  trNivel n;
  n.valorInicial = 99;
  n.advertencia = "anterior";
  n.objetosTextura.resize(4);
  trRechazo r;
  EXPECT_EQ(LeerBloqueDatos(bloque, &n, &r), 0);
  EXPECT_EQ(r.tipo, trTipoRechazo::Danado) << r;
  EXPECT_EQ(r.fallo, trFalloRechazo::Corte) << r;
  EXPECT_EQ(r.seccion, c.seccion) << r;
  EXPECT_EQ(r.sala, c.sala) << r;
  EXPECT_EQ(r.origen, trOrigenOffset::DatosNivel) << r;
  EXPECT_LE(r.offset, bloque.size()) << r;
  EXPECT_EQ(r.valor, bloque.size()) << r;
  // The section fields are left as they were.
  EXPECT_EQ(n.valorInicial, 99u);
  EXPECT_EQ(n.advertencia, "anterior");
  EXPECT_EQ(n.objetosTextura.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Casos, LeerDatosNivelRechazo, testing::ValuesIn(kCuerpo),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

// The offset is where the part that does not fit starts: for a count that
// runs past the end, right after the count.
TEST(LeerDatosNivel, OffsetDelRechazoEsDondeSeRompe) {
  escritor::Nivel d = escritor::NivelPequeno();
  d.datosSuelo = {0xFFFFFFFF, {1, 2}};
  escritor::Mapa mapa;
  trNivel n;
  trRechazo r;
  ASSERT_EQ(LeerBloqueDatos(escritor::EscribirDatosNivel(d, &mapa), &n, &r), 0);
  EXPECT_EQ(r.seccion, "floor_data");
  EXPECT_EQ(r.offset, mapa.datos.at("datosSuelo") + 4);
}

// A tail that does not fit: the level is kept up to the failing section, the
// rest of the tail is empty, and a warning is left.
struct CasoCola {
  const char* seccion;  // cut just after this section starts
  std::ptrdiff_t desplazamiento;
  std::uint32_t entidades, objetosIA, detalles;
  const char* cortadaEn;  // the key of the section that broke
};

const CasoCola kCola[] = {
    {"entidades", 0, 0, 0, 0, "entities"},
    {"entidades", 30, 0, 0, 0, "entities"},
    {"objetosIA", 2, 2, 0, 0, "ai_objects"},
    {"datosDemo", 3, 2, 1, 0, "demo_data"},
    {"mapaSonido", 739, 2, 1, 0, "sound_map"},
    {"detallesSonido", 19, 2, 1, 0, "sound_details"},
    {"indicesMuestra", 4, 2, 1, 2, "sample_indices"},
    {"bytesFinales", 5, 2, 1, 2, "trailing_bytes"},
};

class LeerDatosNivelCola : public testing::TestWithParam<CasoCola> {};

TEST_P(LeerDatosNivelCola, SeAceptaConAdvertencia) {
  const CasoCola& c = GetParam();
  escritor::Nivel d = escritor::NivelPequeno();
  escritor::Mapa mapa;
  auto bloque = escritor::EscribirDatosNivel(d, &mapa);
  bloque.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(mapa.datos.at(c.seccion)) +
                                         c.desplazamiento));
  trNivel n;
  trRechazo rechazo;
  ASSERT_EQ(LeerBloqueDatos(bloque, &n, &rechazo), 1) << rechazo;
  EXPECT_FALSE(n.advertencia.empty());
  EXPECT_EQ(n.colaCortadaEn, c.cortadaEn);
  // Everything before the tail is whole.
  EXPECT_EQ(n.objetosTextura.size(), 8u);
  EXPECT_EQ(n.salas.size(), 2u);
  // Tail sections read whole are kept; the failing one and those after it are
  // empty with count 0.
  EXPECT_EQ(n.cantidadEntidades, c.entidades);
  EXPECT_EQ(n.entidades.size(), c.entidades);
  EXPECT_EQ(n.cantidadObjetosIA, c.objetosIA);
  EXPECT_EQ(n.objetosIA.size(), c.objetosIA);
  EXPECT_EQ(n.cantidadDetallesSonido, c.detalles);
  EXPECT_EQ(n.detallesSonido.size(), c.detalles);
  EXPECT_EQ(n.cantidadIndicesMuestra, n.indicesMuestra.size());
}

INSTANTIATE_TEST_SUITE_P(Casos, LeerDatosNivelCola, testing::ValuesIn(kCola), [](const auto& caso) {
  return std::string(caso.param.seccion) + "_" + std::to_string(caso.index);
});

TEST(LeerDatosNivel, ColaConCuentaImposibleSeAceptaConAdvertencia) {
  escritor::Nivel d = escritor::NivelPequeno();
  d.objetosIA = {0x7FFFFFFF, {1, 2, 3}};
  trNivel n;
  trRechazo rechazo;
  ASSERT_EQ(LeerBytes(escritor::EscribirNivel(d), &n, &rechazo), 1) << rechazo;
  EXPECT_FALSE(n.advertencia.empty());
  EXPECT_EQ(n.cantidadEntidades, 2u);
  EXPECT_EQ(n.cantidadObjetosIA, 0u);
  EXPECT_TRUE(n.objetosIA.empty());
  EXPECT_EQ(n.cantidadDemo, 0);
  EXPECT_TRUE(n.mapaSonido.empty());
  // A later whole level clears the warning.
  ASSERT_EQ(LeerBytes(escritor::EscribirNivel(escritor::NivelPequeno()), &n), 1);
  EXPECT_TRUE(n.advertencia.empty());
}

// Every cut of the block: before the tail refused, inside it accepted with a
// warning, and only the whole block has none.
TEST(LeerDatosNivel, CadaCorteDelBloque) {
  escritor::Mapa mapa;
  const auto bloque = escritor::EscribirDatosNivel(escritor::NivelPequeno(), &mapa);
  const std::size_t cola = mapa.datos.at("entidades");
  for (std::size_t corte = 0; corte <= bloque.size(); ++corte) {
    trNivel n;
    const int r = LeerBloqueDatos({bloque.begin(), bloque.begin() + corte}, &n);
    if (corte < cola) {
      EXPECT_EQ(r, 0) << "corte en " << corte;
    } else {
      EXPECT_EQ(r, 1) << "corte en " << corte;
      EXPECT_EQ(n.advertencia.empty(), corte == bloque.size()) << "corte en " << corte;
      EXPECT_EQ(n.colaCortadaEn.empty(), corte == bloque.size()) << "corte en " << corte;
    }
  }
}

// Bytes after the trailing bytes are kept, and the level reads whole.
TEST(LeerDatosNivel, BytesTrasLaUltimaSeccionSeGuardan) {
  auto bloque = escritor::EscribirDatosNivel(escritor::NivelPequeno());
  trNivel n;
  ASSERT_EQ(LeerBloqueDatos(bloque, &n), 1);
  EXPECT_TRUE(n.restoDatos.empty());
  const std::vector<std::uint8_t> resto = BytesPatron(13, 77);
  bloque.insert(bloque.end(), resto.begin(), resto.end());
  ASSERT_EQ(LeerBloqueDatos(bloque, &n), 1);
  EXPECT_TRUE(n.advertencia.empty()) << n.advertencia;
  EXPECT_EQ(n.restoDatos, resto);
  EXPECT_EQ(n.indicesMuestra.size(), n.cantidadIndicesMuestra);
}

// Which tail layout a level gets, from its footer and its demo data count.
struct CasoColaNgle {
  const char* nombre;
  bool pie;  // the file ends with a valid footer
  std::uint32_t pieTamano;
  bool colaNgle;           // the tail is written in the later tools' layout
  std::uint16_t entradas;  // the demo data count written
  bool advertencia;
  std::size_t mapa;    // expected sound map entries
  std::uint16_t demo;  // expected demo data count
  bool contado;        // expected mapaSonidoContado: the later layout was read
};

const CasoColaNgle kColaNgle[] = {
    {"pie_y_cola_posterior", true, 48, true, 5, false, 5, 0, true},
    {"pie_y_cola_de_2048", true, 48, true, 2048, false, 2048, 0, true},
    // The later layout with as many entries as the classic one: only the
    // flag tells them apart once read.
    {"pie_y_cola_posterior_de_370", true, 48, true, 370, false, 370, 0, true},
    {"pie_y_cola_clasica_sin_demo", true, 48, false, 0, false, 370, 0, false},
    // Under the footer a non-zero count means the later layout, so a classic
    // tail with demo data does not fit.
    {"pie_y_cola_clasica_con_demo", true, 48, false, 3, true, 3, 0, true},
    {"sin_pie_la_cola_posterior_no_encaja", false, 0, true, 5, true, 0, 5, false},
    {"pie_de_tamano_imposible", true, 0xFFFFFF, true, 5, true, 0, 5, false},
};

class LeerDatosNivelColaNgle : public testing::TestWithParam<CasoColaNgle> {};

TEST_P(LeerDatosNivelColaNgle, ElPieDecideElFormatoDeLaCola) {
  const CasoColaNgle& c = GetParam();
  escritor::Nivel d = escritor::NivelPequeno();
  if (c.colaNgle)
    d.colaCruda = ColaNgle(c.entradas, 2);
  else
    d.datosDemo.cantidad = c.entradas;
  if (c.pie) d.muestras = MuestrasConPie(c.pieTamano);
  trNivel n;
  trRechazo rechazo;
  ASSERT_EQ(LeerBytes(escritor::EscribirNivel(d), &n, &rechazo), 1) << rechazo;
  EXPECT_EQ(!n.advertencia.empty(), c.advertencia) << n.advertencia;
  EXPECT_EQ(n.cantidadDemo, c.demo);
  EXPECT_EQ(n.datosDemo.size(), c.demo);
  ASSERT_EQ(n.mapaSonido.size(), c.mapa);
  EXPECT_EQ(n.mapaSonidoContado, c.contado);
  if (c.colaNgle && !c.advertencia) {
    EXPECT_EQ(n.mapaSonido.front(), 0xB000);
    EXPECT_EQ(n.mapaSonido.back(), 0xB000 + c.entradas - 1);
    EXPECT_EQ(Bytes(n.detallesSonido), BytesPatron(16, 30));
    EXPECT_EQ(n.cantidadIndicesMuestra, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, LeerDatosNivelColaNgle, testing::ValuesIn(kColaNgle),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

// The later layout cut short still warns, keeping what was read whole.
TEST(LeerDatosNivel, ColaPosteriorCortadaAdvierte) {
  escritor::Nivel d = escritor::NivelPequeno();
  auto cola = ColaNgle(100, 2);
  cola.resize(8 + 2 + 150);
  d.colaCruda = cola;
  d.muestras = MuestrasConPie(48);
  trNivel n;
  ASSERT_EQ(LeerBytes(escritor::EscribirNivel(d), &n), 1);
  EXPECT_FALSE(n.advertencia.empty());
  EXPECT_TRUE(n.mapaSonido.empty());
  EXPECT_EQ(n.cantidadDemo, 0);
  EXPECT_EQ(n.objetosTextura.size(), 8u);
}

}  // namespace
