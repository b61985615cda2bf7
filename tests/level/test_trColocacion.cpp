// Posing and placing: each piece of a moveable placed through its tree in
// the object's space, and statics and items placed in the world by their
// position, turn and tint.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "level/trColocacion.h"
#include "level/trObjetos.h"
#include "level/trSalas.h"

namespace {

void ExpectPunto(const std::array<double, 3>& p, const std::array<double, 3>& e,
                 const std::string& caso) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], e[c], 1e-9) << caso << " coordenada " << c;
}

// Four pieces: 1 hangs from 0, which it pushes; 2 from 1; 3 pops 0. At its
// one key the root is at (-5, -600, 20) turned a quarter about y, piece 1
// a quarter about x, the others unturned.
trObjetoMovible Movible() {
  trObjetoMovible m;
  m.cantidadMeshes = 4;
  m.meshes = {10, 11, 12, 13};
  m.nodos = {{2, 1, 2, 3}, {0, 4, 5, 6}, {1, 7, 8, 9}};  // flags, dx, dy, dz
  trAnimacionMovible a;
  a.cuadros = 1;
  a.claves = {{.desplazamiento = {-5, -600, 20}}};
  // One word each: y (0x8000) and x (0x4000), a quarter of 4096.
  a.angulos = {{{0x8000 | 1024}}, {{0x4000 | 1024}}, {}, {}};
  m.animaciones = {a};
  return m;
}

// A point of a piece lands where its ancestors' turns and offsets, root
// last, take it (right-handed turns: a quarter about y takes (x, y, z) to
// (z, y, -x), about x to (x, -z, y)).
TEST(PosarPiezas, CadaPiezaSeColocaPorSuArbol) {
  std::vector<trPieza> piezas;
  std::string motivo;
  ASSERT_TRUE(PosarPiezas(Movible(), {}, &piezas, &motivo)) << motivo;
  ASSERT_EQ(piezas.size(), 4u);
  const struct {
    std::size_t pieza;
    std::array<double, 3> punto, esperado;
  } casos[] = {
      {0, {0, 0, 0}, {-5, -600, 20}},
      {0, {1, 0, 0}, {-5, -600, 19}},
      // Piece 1's origin: (1, 2, 3) turned by the root.
      {1, {0, 0, 0}, {-2, -598, 19}},
      // Turned about x by itself, then about y by the root.
      {1, {0, 1, 0}, {-1, -598, 19}},
      // Piece 2 at (4, 5, 6) in piece 1's turned frame: (1, 2, 3) + (4, -6, 5).
      {2, {0, 0, 0}, {3, -604, 15}},
      {2, {0, 1, 0}, {4, -604, 15}},
      // Piece 3 hangs from the root again, at (7, 8, 9).
      {3, {0, 0, 0}, {4, -592, 13}},
  };
  for (const auto& c : casos)
    ExpectPunto(AplicarMatriz(piezas[c.pieza].mundo, c.punto[0], c.punto[1], c.punto[2]),
                c.esperado, "pieza " + std::to_string(c.pieza));
  EXPECT_EQ(piezas[2].padre, 1);
  EXPECT_EQ(piezas[3].padre, 0);
  EXPECT_EQ(piezas[3].mesh, 13);
}

TEST(Lugar, EstaticosEItemsPorPosicionGiroYTinte) {
  trEstaticoColocado estatico;
  estatico.x = 1024;
  estatico.y = -256;
  estatico.z = 2048;
  estatico.rotacion = 0x4000;  // a quarter turn
  estatico.color = 0x7C00;
  const auto item = [](std::int16_t angulo) {
    trItemNivel i;
    i.x = 1000;
    i.y = 0;
    i.z = 2000;
    i.angulo = angulo;
    return i;
  };
  const std::array<double, 3> origen{1000, 0, 2000};
  const struct {
    const char* caso;
    trLugar lugar;
    std::array<double, 3> esperado;  // where (100, 0, 0) lands, from `origen`
  } casos[] = {
      {"estático", Lugar(estatico), {24, -256, -52}},
      // The angle's 16 bits are a turn: -0x4000 is three quarters, and
      // -0x8000 half a turn.
      {"item a -0x4000", Lugar(item(-0x4000)), {0, 0, 100}},
      {"item a -0x8000", Lugar(item(-0x8000)), {-100, 0, 0}},
      {"item sin girar", Lugar(item(0)), {100, 0, 0}},
  };
  for (const auto& c : casos)
    ExpectPunto(AplicarMatriz(MatrizDeLugar(c.lugar, origen), 100, 0, 0), c.esperado, c.caso);
  EXPECT_EQ(Lugar(estatico).tinte, std::optional<std::uint16_t>(0x7C00));
  EXPECT_EQ(Lugar(item(0)).tinte, std::nullopt);
  EXPECT_EQ(Lugar(estatico).posicion, (std::array<double, 3>{1024, -256, 2048}));
}

}  // namespace
