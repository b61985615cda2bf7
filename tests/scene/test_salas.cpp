// Rooms and the whole level drawn for real through EGL, on a small level
// written with the .tr4 writer: a room lit by its vertex colours, its
// alternate in the flipped state, a static placed twice (two turns, two
// tints) and an item, each checked by the pixels it leaves; and the batch
// a frame draws, a few runs rather than a draw per face.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/dxLoteCaras.h"
#include "level/EscritorTr4.h"
#include "platform/gl/D3D8GL.h"
#include "platform/gl/ImagenPNG.h"
#include "scene/DibujoObjeto.h"
#include "scene/NivelDibujado.h"
#include "scene/SalaDibujada.h"
#include "scene/VisorSinPantalla.h"

namespace {

constexpr int kLado = 128;
constexpr std::uint32_t kMagenta = 0xFF00FF;

// Page 0 mid grey, page 1 red; object texture k is the whole of page k.
enum : std::uint16_t { kGris, kRojo };

// Colours of 15 bits, 0-31 a channel.
constexpr std::uint16_t Color15(int r, int g, int b) {
  return static_cast<std::uint16_t>(r << 10 | g << 5 | b);
}

// A square room of side 512 in the plane z = 0 of its own space, facing
// the camera, every vertex of colour `color`.
escritor::Sala SalaCuadrada(std::uint16_t color,
                            const std::vector<escritor::EstaticoColocado>& estaticos = {}) {
  escritor::Sala s;
  s.yInferior = 0;
  s.ySuperior = -512;
  escritor::GeometriaSala(s,
                          {{512, -512, 0, 0, 0, color},
                           {0, -512, 0, 0, 0, color},
                           {0, 0, 0, 0, 0, color},
                           {512, 0, 0, 0, 0, color}},
                          {{{0, 1, 2, 3}, kGris}}, estaticos);
  return s;
}

// Static 3: a grey cube of half-side 40 whose centre is 200 in front of
// its origin (+z). Moveable 40: a red square of half-side 30, 100 in front.
// Room 0 (at the world's origin): grey lit red 31, green 8; two placements
// of static 3: at x 128 unturned with tint 16 (neutral), at x 384 turned a
// quarter with tint 4. Room 1, room 0's alternate, in the same place: lit
// green 16, blue 31, no statics. Item: moveable 40 at (256, -100, 0).
escritor::Nivel NivelDeSalas() {
  escritor::Nivel n;
  escritor::AgregarPaginaSolida(n, 0x80, 0x80, 0x80);
  escritor::AgregarPaginaSolida(n, 0xFF, 0x00, 0x00);
  for (std::uint16_t p = 0; p < 2; ++p)
    n.objetosTextura.push_back(escritor::TexturaObjeto::Rectangulo(p, 0, 0, 255, 255));
  escritor::Mesh cubo = escritor::MeshCubo(40, 0);
  for (auto& r : cubo.rectangulos) r.textura = kGris;
  for (auto& v : cubo.vertices) v.z = static_cast<std::int16_t>(v.z + 200);
  escritor::Mesh cuadrado;
  cuadrado.vertices = {{30, -30, 100}, {-30, -30, 100}, {-30, 30, 100}, {30, 30, 100}};
  cuadrado.rectangulos = {{{0, 1, 2, 3}, kRojo, 0}};
  n.meshes = {cubo, cuadrado};
  n.meshesEstaticos = escritor::SeccionEstaticos({{.id = 3, .puntero = 0}});
  n.movibles = escritor::SeccionMovibles(
      {{.id = 40, .meshes = 1, .primerPuntero = 1, .animacion = 0xFFFF}});
  escritor::Sala a = SalaCuadrada(Color15(31, 8, 0), {{128, -256, 0, 0, Color15(16, 16, 16), 3},
                                                      {384, -256, 0, 0x4000, Color15(4, 4, 4), 3}});
  a.salaAlterna = 1;
  n.salas = {a, SalaCuadrada(Color15(0, 16, 31))};
  n.entidades = escritor::SeccionItems({{.tipo = 40, .sala = 0, .x = 256, .y = -100, .z = 0}});
  return n;
}

// Where the frame puts a point of its space (origin at the level's centre)
// with scale 1 and no turn or pan: the eye 1000 units along +z, pi/4
// vertically, aspect 1; +x to the screen's left, game +y (down) to its
// bottom.
std::pair<int, int> Pantalla(double x, double y, double z) {
  const double k = kLado / 2.0 / ((1000 - z) * std::tan(std::numbers::pi / 8));
  return {static_cast<int>(std::lround(kLado / 2.0 - x * k)),
          static_cast<int>(std::lround(kLado / 2.0 + y * k))};
}

struct Imagen {
  std::vector<std::uint8_t> rgba;
  std::array<int, 3> En(std::pair<int, int> p) const {
    const std::size_t i = (static_cast<std::size_t>(p.second) * kLado + p.first) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

// texel x colour/31 x 2 per channel, clamped: what the lit draw gives.
std::array<int, 3> Luz(std::array<int, 3> texel, std::uint16_t color) {
  const int c[3] = {(color >> 10) & 31, (color >> 5) & 31, color & 31};
  std::array<int, 3> r;
  for (int k = 0; k < 3; ++k)
    r[k] = std::min(255, static_cast<int>(std::lround(texel[k] * c[k] / 31.0 * 2)));
  return r;
}

std::string Texto(std::array<int, 3> c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// Each channel within 3 of the expected (8-bit colours, filtering).
::testing::AssertionResult Cerca(std::array<int, 3> visto, std::array<int, 3> esperado) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(visto[k] - esperado[k]) > 3)
      return ::testing::AssertionFailure() << Texto(visto) << " instead of " << Texto(esperado);
  return ::testing::AssertionSuccess();
}

class Salas : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string motivo;
    visor = VisorSinPantalla::Crear(kLado, kLado, &motivo);
    if (!visor) GTEST_SKIP() << motivo;
  }

  void TearDown() override {
    if (HasFailure() && !ultima.rgba.empty()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      const std::string ruta =
          ::testing::TempDir() + info->test_suite_name() + "." + info->name() + ".png";
      if (EscribirPNG(ruta, kLado, kLado, ultima.rgba.data()))
        std::printf("image drawn: %s\n", ruta.c_str());
    }
  }

  void Abrir(const escritor::Nivel& n) {
    const std::vector<std::uint8_t> bytes = escritor::EscribirNivel(n);
    trRechazo rechazo;
    ASSERT_TRUE(visor->nivel.AbrirMemoria(bytes.data(), bytes.size(), &rechazo))
        << TextoRechazo(rechazo);
    visor->nivel.ConstruirPaginasYMeshes(&visor->Dispositivo(), true);
  }

  Imagen Dibujar(const NivelDibujado& dibujo, const VistaMesh& vista) {
    SeleccionarObjeto(visor->Dispositivo());
    dibujo.Dibujar(visor->Dispositivo(), vista);
    ultima.rgba = visor->Ventana().LeerPixeles();
    return ultima;
  }

  static VistaMesh Escala1() {
    VistaMesh v;
    v.escala = 1;
    return v;
  }

  std::unique_ptr<VisorSinPantalla> visor;
  Imagen ultima;
};

constexpr std::array<int, 3> kTexelGris{0x80, 0x80, 0x80};

TEST_F(Salas, TheLevelLitByItsColoursWithStaticsTurnedAndTintedAndItsItem) {
  Abrir(NivelDeSalas());
  NivelDibujado dibujo;
  std::string motivo;
  ASSERT_TRUE(dibujo.ConstruirNivel(visor->nivel, false, &visor->Dispositivo(), &motivo))
      << motivo;
  EXPECT_EQ(dibujo.origen, (std::array<double, 3>{256, -256, 0}));
  EXPECT_EQ(dibujo.salas, 1);
  EXPECT_EQ(dibujo.estaticos, 2);
  EXPECT_EQ(dibujo.items, 1);
  const Imagen img = Dibujar(dibujo, Escala1());
  struct Caso {
    const char* que;
    std::pair<int, int> donde;
    std::array<int, 3> color;
  };
  const Caso casos[] = {
      // The room's face, away from everything in front of it.
      {"room", Pantalla(-200, -200, 0), Luz(kTexelGris, Color15(31, 8, 0))},
      // The unturned static: its cube 200 in front of x 128 (frame -128).
      {"static unturned", Pantalla(-128, 0, 240), Luz(kTexelGris, Color15(16, 16, 16))},
      // The quarter-turned one: its cube's +z offset turned onto +x, so at
      // x 384 + 200 (frame 328), outside the room, at depth 0.
      {"static turned", Pantalla(328, 0, 0), Luz(kTexelGris, Color15(4, 4, 4))},
      // Turned the other way it would be at x 184 (frame -72): the room there.
      {"not turned the other way", Pantalla(72, 0, 0), Luz(kTexelGris, Color15(31, 8, 0))},
      // The item: the page's red as it is, unlit, 156 below the centre.
      {"item", Pantalla(0, 156, 100), {255, 0, 0}},
      {"background", {1, 1}, {255, 0, 255}},
  };
  for (const Caso& c : casos)
    EXPECT_TRUE(Cerca(img.En(c.donde), c.color)) << c.que << " at " << c.donde.first << ","
                                                 << c.donde.second;
}

TEST_F(Salas, FlippedEachRoomWithAnAlternateIsReplacedByIt) {
  Abrir(NivelDeSalas());
  NivelDibujado normal, invertido;
  ASSERT_TRUE(normal.ConstruirNivel(visor->nivel, false, &visor->Dispositivo(), nullptr));
  ASSERT_TRUE(invertido.ConstruirNivel(visor->nivel, true, &visor->Dispositivo(), nullptr));
  // Both states share one origin: the box of every room, alternates included.
  EXPECT_EQ(invertido.origen, normal.origen);
  EXPECT_EQ(invertido.salas, 1);
  EXPECT_EQ(invertido.estaticos, 0) << "room 1 holds none";
  EXPECT_EQ(invertido.items, 1);
  const Imagen img = Dibujar(invertido, Escala1());
  EXPECT_TRUE(Cerca(img.En(Pantalla(-200, -200, 0)), Luz(kTexelGris, Color15(0, 16, 31))));
  EXPECT_TRUE(Cerca(img.En(Pantalla(72, 0, 0)), Luz(kTexelGris, Color15(0, 16, 31))));
  EXPECT_TRUE(Cerca(img.En(Pantalla(328, 0, 0)), {255, 0, 255})) << "no static in room 1";
  EXPECT_TRUE(Cerca(img.En(Pantalla(0, 156, 100)), {255, 0, 0}));
  EXPECT_EQ(SalasDelEstado(visor->nivel.salas, false), (std::vector<std::int32_t>{0}));
  EXPECT_EQ(SalasDelEstado(visor->nivel.salas, true), (std::vector<std::int32_t>{1}));
}

TEST_F(Salas, ARoomAloneIsItsOwnFacesInItsOwnSpace) {
  escritor::Nivel n = NivelDeSalas();
  n.salas[1].x = 5000;  // the alternate elsewhere in the world: its own space is the same
  n.salas[1].z = -3000;
  Abrir(n);
  NivelDibujado dibujo;
  std::string motivo;
  ASSERT_TRUE(dibujo.ConstruirSala(visor->nivel, 1, &visor->Dispositivo(), &motivo)) << motivo;
  EXPECT_EQ(dibujo.origen, (std::array<double, 3>{5000, 0, -3000}));
  EXPECT_EQ(dibujo.Lote().NumTriangulos(), 2u);
  // Stored vertices: x 0..512, y -512..0 at z 0; the room's origin at the
  // frame's centre, so its corner (0, 0) is there and the face spreads to
  // the screen's left and up.
  const Imagen img = Dibujar(dibujo, Escala1());
  EXPECT_TRUE(Cerca(img.En(Pantalla(100, -100, 0)), Luz(kTexelGris, Color15(0, 16, 31))));
  EXPECT_TRUE(Cerca(img.En(Pantalla(-100, -100, 0)), {255, 0, 255}));
  EXPECT_TRUE(Cerca(img.En(Pantalla(100, 100, 0)), {255, 0, 255}));
  EXPECT_FALSE(dibujo.ConstruirSala(visor->nivel, 2, &visor->Dispositivo(), &motivo));
  EXPECT_EQ(motivo, "no hay sala 2 (el nivel tiene 2)");
  EXPECT_TRUE(dibujo.Lote().Vacio());
}

TEST_F(Salas, AFrameIsAFewTriangleListsNotADrawPerFace) {
  escritor::Nivel n = NivelDeSalas();
  // Room 0 as a strip of 40 squares, all on the grey page.
  std::vector<escritor::VerticeSala> v;
  std::vector<escritor::CaraSala> caras;
  for (std::int16_t i = 0; i <= 40; ++i) {
    v.push_back({static_cast<std::int16_t>(i * 12), -512, 0, 0, 0, Color15(20, 20, 20)});
    v.push_back({static_cast<std::int16_t>(i * 12), 0, 0, 0, 0, Color15(20, 20, 20)});
  }
  for (std::uint16_t i = 0; i < 40; ++i)
    caras.push_back({{static_cast<std::uint16_t>(2 * i + 2), static_cast<std::uint16_t>(2 * i),
                      static_cast<std::uint16_t>(2 * i + 1), static_cast<std::uint16_t>(2 * i + 3)},
                     kGris});
  escritor::GeometriaSala(n.salas[0], v, caras, {{128, -256, 0, 0, 0x4210, 3}});
  Abrir(n);
  NivelDibujado dibujo;
  ASSERT_TRUE(dibujo.ConstruirNivel(visor->nivel, false, &visor->Dispositivo(), nullptr));
  // 80 room triangles and the static's 12, lit on the grey page: one run;
  // the item's 2, unlit on the red page: another.
  ASSERT_EQ(dibujo.Lote().Tramos().size(), 2u);
  EXPECT_EQ(dibujo.Lote().Tramos()[0].triangulos, 92u);
  EXPECT_TRUE(dibujo.Lote().Tramos()[0].luz);
  EXPECT_EQ(dibujo.Lote().Tramos()[1].triangulos, 2u);
  EXPECT_FALSE(dibujo.Lote().Tramos()[1].luz);
  EstadisticasD3D8GL antes, despues;
  ASSERT_TRUE(LeerEstadisticasD3D8GL(visor->Dispositivo().Dispositivo(), &antes));
  const Imagen img = Dibujar(dibujo, Escala1());
  ASSERT_TRUE(LeerEstadisticasD3D8GL(visor->Dispositivo().Dispositivo(), &despues));
  EXPECT_EQ(despues.dibujosD3D - antes.dibujosD3D, 2u);
  EXPECT_TRUE(Cerca(img.En(Pantalla(-200, -200, 0)), Luz(kTexelGris, Color15(20, 20, 20))));
}

TEST_F(Salas, ALevelPastTheTriangleCapIsCutShortNotExhausted) {
  escritor::Nivel n = NivelDeSalas();
  // Moveable 40's mesh as 32767 rectangles (65534 triangles) and 5 items
  // of it: 327670 triangles, past the cap.
  n.meshes[1].rectangulos.assign(32767, {{0, 1, 2, 3}, kRojo, 0});
  std::vector<escritor::Item> items(5, {.tipo = 40, .sala = 0, .x = 256, .y = -100, .z = 0});
  n.entidades = escritor::SeccionItems(items);
  Abrir(n);
  NivelDibujado dibujo;
  ASSERT_TRUE(dibujo.ConstruirNivel(visor->nivel, false, &visor->Dispositivo(), nullptr));
  EXPECT_TRUE(dibujo.incompleto);
  EXPECT_LE(dibujo.Lote().NumTriangulos(), kMaximoTriangulosNivel);
  EXPECT_GT(dibujo.Lote().NumTriangulos(), kMaximoTriangulosNivel - 65534);
  EXPECT_LT(dibujo.items, 5);
  const Imagen img = Dibujar(dibujo, Escala1());
  EXPECT_TRUE(Cerca(img.En(Pantalla(0, 156, 100)), {255, 0, 0}));
  NivelDibujado entero;
  ASSERT_TRUE(entero.ConstruirNivel(visor->nivel, true, nullptr, nullptr));
  EXPECT_TRUE(entero.incompleto);
  ASSERT_TRUE(entero.ConstruirSala(visor->nivel, 0, nullptr, nullptr));
  EXPECT_FALSE(entero.incompleto) << "a new build starts afresh";
}

TEST(ColorLuzSala, FifteenBitsToTheNearestByte) {
  EXPECT_EQ(ColorLuzSala(0), 0xFF000000u);
  EXPECT_EQ(ColorLuzSala(0x7FFF), 0xFFFFFFFFu);
  EXPECT_EQ(ColorLuzSala(Color15(16, 4, 31)), 0xFF8421FFu);  // 132, 33, 255
}

}  // namespace
