// Objects as node lists: a moveable's tree and rest pose, a static's mesh,
// and the file names --all gives them.

#include <gtest/gtest.h>

#include <cmath>

#include "export/ObjetosExportados.h"
#include "level/trNivel.h"

namespace {

trNodoArbol Nodo(std::int32_t banderas, std::int32_t dx, std::int32_t dy, std::int32_t dz) {
  trNodoArbol n;
  n.banderas = banderas;
  n.dx = dx;
  n.dy = dy;
  n.dz = dz;
  return n;
}

// Five pieces: 1 hangs from 0, which it pushes; 2 hangs from 1; 3 pops 0
// and pushes it again; 4 pops 0. Meshes 10..14, piece 3's unresolved.
trObjetoMovible Movible(std::uint16_t animacion) {
  trObjetoMovible m;
  m.id = 7;
  m.nombre = "PRUEBA";
  m.cantidadMeshes = 5;
  m.meshes = {10, 11, 12, -1, 14};
  m.nodos = {Nodo(2, 1, 2, 3), Nodo(0, 4, 5, 6), Nodo(3, 7, 8, 9), Nodo(1, 10, 11, 12)};
  m.animacion = animacion;
  m.desplazamientoCuadro = 4;
  return m;
}

TEST(NodosDeMovible, ArbolConPilaYSinAnimacion) {
  trNivel nivel;
  std::vector<NodoExportado> n;
  std::string motivo;
  ASSERT_TRUE(NodosDeMovible(nivel, Movible(0xFFFF), &n, &motivo)) << motivo;
  ASSERT_EQ(n.size(), 5u);
  const int padres[] = {-1, 0, 1, 0, 0};
  const int meshes[] = {10, 11, 12, -1, 14};
  const std::array<double, 3> traslaciones[] = {
      {0, 0, 0}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(n[k].nombre, "PRUEBA-" + std::to_string(k));
    EXPECT_EQ(n[k].padre, padres[k]) << k;
    EXPECT_EQ(n[k].mesh, meshes[k]) << k;
    EXPECT_EQ(n[k].traslacion, traslaciones[k]) << k;
    EXPECT_EQ(n[k].rotacion, (std::array<double, 4>{0, 0, 0, 1})) << k;
  }
}

// LARA's pieces take LARA_SKIN's meshes where the skin has them resolved,
// her own elsewhere; the tree stays hers.
TEST(NodosDeMovible, LaraConLasMeshesDeLaraSkin) {
  trNivel nivel;
  trObjetoMovible lara = Movible(0xFFFF);
  lara.piel = 3;
  lara.meshesPiel = {20, -1, 22};
  std::vector<NodoExportado> n;
  std::string motivo;
  ASSERT_TRUE(NodosDeMovible(nivel, lara, &n, &motivo)) << motivo;
  const int meshes[] = {20, 11, 22, -1, 14};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(n[k].mesh, meshes[k]) << k;
  EXPECT_EQ(n[2].padre, 1);
  EXPECT_EQ(lara.meshes, (std::vector<std::int32_t>{10, 11, 12, -1, 14}));
}

TEST(NodosDeMovible, PoseDeReposoDelPrimerCuadro) {
  // The first animation's first key: offset (-5, -600, 20), piece 0 a
  // quarter turn about y (one word), the rest none; a second key that the
  // rest pose does not read.
  trAnimacionMovible a;
  a.cuadros = 2;
  a.claves.resize(2);
  a.claves[0].desplazamiento[0] = -5;
  a.claves[0].desplazamiento[1] = -600;
  a.claves[0].desplazamiento[2] = 20;
  a.claves[1].desplazamiento[0] = 999;
  a.angulos.resize(10);
  a.angulos[0].palabras[0] = 0x8000 | 1024;
  a.angulos[5].palabras[0] = 0x4000 | 1024;
  trObjetoMovible m = Movible(0);
  m.animaciones = {a};
  trNivel nivel;
  std::vector<NodoExportado> n;
  std::string motivo;
  ASSERT_TRUE(NodosDeMovible(nivel, m, &n, &motivo)) << motivo;
  EXPECT_EQ(n[0].traslacion, (std::array<double, 3>{-5, -600, 20}));
  const double s = std::sqrt(0.5);
  EXPECT_NEAR(n[0].rotacion[1], s, 1e-12);
  EXPECT_NEAR(n[0].rotacion[3], s, 1e-12);
  EXPECT_EQ(n[1].traslacion, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(n[4].rotacion, (std::array<double, 4>{0, 0, 0, 1}));
  // No key could be read, or no animation at all: nothing to pose.
  m.animaciones[0].cuadros = 0;
  EXPECT_FALSE(NodosDeMovible(nivel, m, &n, &motivo));
  EXPECT_NE(motivo.find("PRUEBA (7)"), std::string::npos) << motivo;
  m.animaciones.clear();
  EXPECT_FALSE(NodosDeMovible(nivel, m, &n, &motivo));
}

TEST(NodosDeMovible, ArbolesQueNoSePuedenSeguir) {
  trNivel nivel;
  std::vector<NodoExportado> n;
  std::string motivo;
  trObjetoMovible sinArbol = Movible(0xFFFF);
  sinArbol.nodos.clear();
  sinArbol.arbolEntero = false;
  EXPECT_FALSE(NodosDeMovible(nivel, sinArbol, &n, &motivo));
  trObjetoMovible vacio = Movible(0xFFFF);
  vacio.cantidadMeshes = 0;
  vacio.meshes.clear();
  vacio.nodos.clear();
  EXPECT_FALSE(NodosDeMovible(nivel, vacio, &n, &motivo));
  // A pop from an empty stack keeps the previous piece as the parent.
  trObjetoMovible pop = Movible(0xFFFF);
  pop.nodos[0].banderas = 1;
  ASSERT_TRUE(NodosDeMovible(nivel, pop, &n, &motivo));
  EXPECT_EQ(n[1].padre, 0);
  EXPECT_EQ(n[2].padre, 1);
  EXPECT_EQ(n[3].padre, 2);  // nothing was pushed: pop finds an empty stack
}

TEST(NodosDeEstatico, SuMesh) {
  trObjetoEstatico e;
  e.id = 3;
  e.nombre = "PLANT0";
  e.mesh = 42;
  std::vector<NodoExportado> n;
  std::string motivo;
  ASSERT_TRUE(NodosDeEstatico(e, &n, &motivo));
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].nombre, "PLANT0");
  EXPECT_EQ(n[0].mesh, 42);
  EXPECT_EQ(n[0].padre, -1);
  e.mesh = -1;
  EXPECT_FALSE(NodosDeEstatico(e, &n, &motivo));
}

TEST(NombreArchivoObjeto, Nombres) {
  EXPECT_EQ(NombreArchivoObjeto(trTipoObjeto::Movible, 0, "LARA"), "moveable-0-LARA.glb");
  EXPECT_EQ(NombreArchivoObjeto(trTipoObjeto::Estatico, 12, "PLANT0"), "static-12-PLANT0.glb");
  EXPECT_EQ(NombreArchivoObjeto(trTipoObjeto::Movible, 5, "a/b c?"), "moveable-5-a_b_c_.glb");
}

}  // namespace
