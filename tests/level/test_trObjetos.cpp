// Moveables, statics and mesh trees: decoding, pointer resolution, users per
// mesh, the viewer's text and the name tables.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ayuda.h"
#include "level/Lista_Mesh.h"
#include "level/trNombresObjetos.h"
#include "level/trObjetos.h"

namespace {

using Tipo = trProblemaObjeto::Tipo;

// A level read back from the writer, with its mesh list.
struct NivelLeido {
  trNivel nivel;
  std::unique_ptr<Lista_Mesh> lista;
  trObjetosNivel objetos;
};

std::unique_ptr<NivelLeido> Leer(const escritor::Nivel& d) {
  auto r = std::make_unique<NivelLeido>();
  std::string motivo;
  EXPECT_EQ(LeerBytes(escritor::EscribirNivel(d), &r->nivel, &motivo), 1) << motivo;
  Lista_Mesh* l = nullptr;
  LeerMeshes(r->nivel.palabrasMesh.data(), 2 * r->nivel.cantidadPalabrasMesh, &l);
  r->lista.reset(l);
  r->objetos = LeerObjetos(r->nivel, r->lista.get());
  return r;
}

// Three meshes A, B, C. Pointers: A B C B, then one 2 bytes into A (no mesh
// starts there). Moveables:
//   0  LARA_SKIN (8), 3 meshes from pointer 0 (A B C), tree at word 0
//   1  ID 1000, 2 meshes from pointer 3 (B, then the bad one), tree at word 8
//   2  LARA_SKIN_JOINTS (9), 1 mesh from pointer 1 (B), tree index far away
//   3  LARA (0), 3 meshes from pointer 4: the bad one, then two past the
//      array; its tree (word 11, 2 nodes) runs past the 12 words
// Statics: FURNITURE2 (12) on pointer 2 (C), ID 70 on pointer 40 (past).
escritor::Nivel NivelObjetos(std::vector<std::uint32_t>* inicios) {
  escritor::Nivel d;
  d.meshes = {escritor::MeshCubo(64, 0), escritor::MeshCubo(32, 0), escritor::MeshCubo(16, 0)};
  escritor::EscribirMeshes(d.meshes, inicios);
  const std::vector<std::uint32_t>& o = *inicios;
  d.punterosMesh = escritor::SeccionPunteros({o[0], o[1], o[2], o[1], o[0] + 2});
  d.arbolesMesh =
      escritor::SeccionArboles({{0, 10, -20, 30}, {3, -1, 2, -3}, {1, 100000, 0, -100000}});
  d.movibles = escritor::SeccionMovibles({
      {.id = 8, .meshes = 3, .primerPuntero = 0, .arbol = 0, .cuadro = 40, .animacion = 7},
      {.id = 1000, .meshes = 2, .primerPuntero = 3, .arbol = 8},
      {.id = 9, .meshes = 1, .primerPuntero = 1, .arbol = 0xFFFFFFFF},
      {.id = 0, .meshes = 3, .primerPuntero = 4, .arbol = 11},
  });
  escritor::Estatico mueble{.id = 12, .puntero = 2, .banderas = 3};
  mueble.visibilidad[0] = -512;
  mueble.colision[5] = 256;
  d.meshesEstaticos = escritor::SeccionEstaticos({mueble, {.id = 70, .puntero = 40}});
  return d;
}

TEST(Objetos, MoviblesDecodificadosYResueltos) {
  std::vector<std::uint32_t> inicios;
  const auto r = Leer(NivelObjetos(&inicios));
  const trObjetosNivel& o = r->objetos;
  ASSERT_EQ(o.movibles.size(), 4u);

  const trObjetoMovible& piel = o.movibles[0];
  EXPECT_EQ(piel.id, 8u);
  EXPECT_EQ(piel.nombre, "LARA_SKIN");
  EXPECT_EQ(piel.cantidadMeshes, 3);
  EXPECT_EQ(piel.desplazamientoCuadro, 40u);
  EXPECT_EQ(piel.animacion, 7);
  EXPECT_THAT(piel.meshes, testing::ElementsAre(0, 1, 2));
  ASSERT_TRUE(piel.arbolEntero);
  ASSERT_EQ(piel.nodos.size(), 2u);
  EXPECT_EQ(piel.nodos[0].dx, 10);
  EXPECT_EQ(piel.nodos[0].dy, -20);
  EXPECT_EQ(piel.nodos[0].dz, 30);
  EXPECT_FALSE(piel.nodos[0].Saca());
  EXPECT_FALSE(piel.nodos[0].Empuja());
  EXPECT_EQ(piel.nodos[1].banderas, 3);
  EXPECT_TRUE(piel.nodos[1].Saca());
  EXPECT_TRUE(piel.nodos[1].Empuja());
  EXPECT_EQ(piel.nodos[1].dz, -3);

  const trObjetoMovible& raro = o.movibles[1];
  EXPECT_EQ(raro.nombre, "ID_1000");
  EXPECT_THAT(raro.meshes, testing::ElementsAre(1, -1));
  ASSERT_EQ(raro.nodos.size(), 1u);  // words 8 .. 11, the last node
  EXPECT_EQ(raro.nodos[0].dx, 100000);
  EXPECT_TRUE(raro.nodos[0].Saca());
  EXPECT_FALSE(raro.nodos[0].Empuja());

  // One mesh: no nodes, whatever the tree index says.
  const trObjetoMovible& juntas = o.movibles[2];
  EXPECT_EQ(juntas.nombre, "LARA_SKIN_JOINTS");
  EXPECT_THAT(juntas.meshes, testing::ElementsAre(1));
  EXPECT_TRUE(juntas.arbolEntero);
  EXPECT_TRUE(juntas.nodos.empty());

  const trObjetoMovible& lara = o.movibles[3];
  EXPECT_EQ(lara.nombre, "LARA");
  EXPECT_THAT(lara.meshes, testing::ElementsAre(-1, -1, -1));
  EXPECT_FALSE(lara.arbolEntero);
  EXPECT_TRUE(lara.nodos.empty());
}

TEST(Objetos, EstaticosDecodificadosYResueltos) {
  std::vector<std::uint32_t> inicios;
  const auto r = Leer(NivelObjetos(&inicios));
  const trObjetosNivel& o = r->objetos;
  ASSERT_EQ(o.estaticos.size(), 2u);
  EXPECT_EQ(o.estaticos[0].id, 12u);
  EXPECT_EQ(o.estaticos[0].nombre, "FURNITURE2");
  EXPECT_EQ(o.estaticos[0].mesh, 2);
  EXPECT_EQ(o.estaticos[0].cajaVisibilidad[0], -512);
  EXPECT_EQ(o.estaticos[0].cajaColision[5], 256);
  EXPECT_EQ(o.estaticos[0].banderas, 3);
  EXPECT_EQ(o.estaticos[1].nombre, "ID_70");
  EXPECT_EQ(o.estaticos[1].mesh, -1);
}

TEST(Objetos, UsosPorMeshEnOrdenDelNivel) {
  std::vector<std::uint32_t> inicios;
  const auto r = Leer(NivelObjetos(&inicios));
  const auto& usos = r->objetos.usos;
  ASSERT_EQ(usos.size(), 3u);
  struct Esperado {
    trTipoObjeto tipo;
    std::uint32_t id;
    std::int32_t objeto, pieza, piezas;
  };
  const std::vector<std::vector<Esperado>> esperados = {
      {{trTipoObjeto::Movible, 8, 0, 0, 3}},
      {{trTipoObjeto::Movible, 8, 0, 1, 3},
       {trTipoObjeto::Movible, 1000, 1, 0, 2},
       {trTipoObjeto::Movible, 9, 2, 0, 1}},
      {{trTipoObjeto::Movible, 8, 0, 2, 3}, {trTipoObjeto::Estatico, 12, 0, 0, 1}},
  };
  for (std::size_t m = 0; m < esperados.size(); ++m) {
    ASSERT_EQ(usos[m].size(), esperados[m].size()) << "mesh " << m;
    for (std::size_t u = 0; u < esperados[m].size(); ++u) {
      const Esperado& e = esperados[m][u];
      EXPECT_EQ(usos[m][u].tipo, e.tipo) << m << "/" << u;
      EXPECT_EQ(usos[m][u].id, e.id) << m << "/" << u;
      EXPECT_EQ(usos[m][u].objeto, e.objeto) << m << "/" << u;
      EXPECT_EQ(usos[m][u].pieza, e.pieza) << m << "/" << u;
      EXPECT_EQ(usos[m][u].piezas, e.piezas) << m << "/" << u;
    }
  }
  EXPECT_EQ(usos[2][1].nombre, "FURNITURE2");
}

TEST(Objetos, ProblemasSeInformanSinSeguirlos) {
  std::vector<std::uint32_t> inicios;
  const auto r = Leer(NivelObjetos(&inicios));
  struct Esperado {
    Tipo tipo;
    trTipoObjeto de;
    std::int32_t objeto, pieza;
    std::uint32_t valor;
  };
  const Esperado esperados[] = {
      {Tipo::PunteroSinMesh, trTipoObjeto::Movible, 1, 1, inicios[0] + 2},
      {Tipo::PunteroSinMesh, trTipoObjeto::Movible, 3, 0, inicios[0] + 2},
      // Pieces 1 and 2 are both past the array: one problem stands for both.
      {Tipo::PunteroFueraDeRango, trTipoObjeto::Movible, 3, 1, 5},
      {Tipo::ArbolFueraDeRango, trTipoObjeto::Movible, 3, 0, 11},
      {Tipo::PunteroFueraDeRango, trTipoObjeto::Estatico, 1, 0, 40},
  };
  const auto& p = r->objetos.problemas;
  ASSERT_EQ(p.size(), std::size(esperados));
  for (std::size_t i = 0; i < p.size(); ++i) {
    EXPECT_EQ(p[i].tipo, esperados[i].tipo) << i;
    EXPECT_EQ(p[i].deTipo, esperados[i].de) << i;
    EXPECT_EQ(p[i].objeto, esperados[i].objeto) << i;
    EXPECT_EQ(p[i].pieza, esperados[i].pieza) << i;
    EXPECT_EQ(p[i].valor, esperados[i].valor) << i;
    EXPECT_FALSE(p[i].Texto().empty()) << i;
  }
}

TEST(Objetos, SinListaNingunPunteroResuelve) {
  std::vector<std::uint32_t> inicios;
  escritor::Nivel d = NivelObjetos(&inicios);
  trNivel n;
  ASSERT_EQ(LeerBytes(escritor::EscribirNivel(d), &n), 1);
  const trObjetosNivel o = LeerObjetos(n, nullptr);
  EXPECT_TRUE(o.usos.empty());
  ASSERT_EQ(o.movibles.size(), 4u);
  EXPECT_THAT(o.movibles[0].meshes, testing::ElementsAre(-1, -1, -1));
  EXPECT_EQ(o.estaticos[0].mesh, -1);
  EXPECT_EQ(o.problemas.front().tipo, Tipo::PunteroSinMesh);
}

TEST(Objetos, NivelSinObjetos) {
  trSeccionesNivel vacio;
  const trObjetosNivel o = LeerObjetos(vacio, nullptr);
  EXPECT_TRUE(o.movibles.empty());
  EXPECT_TRUE(o.estaticos.empty());
  EXPECT_TRUE(o.usos.empty());
  EXPECT_TRUE(o.problemas.empty());
}

// Moveables that all claim 65535 meshes over the same pointers: the result
// stops growing at kMaximoPiezas, and the rest are reported, not resolved.
TEST(Objetos, PiezasHostilesTienenTope) {
  escritor::Nivel d;
  d.meshes = {escritor::MeshCubo(64, 0)};
  std::vector<escritor::Movible> enormes(40, {.id = 5, .meshes = 65535, .arbol = 0xFFFFFFF0});
  d.movibles = escritor::SeccionMovibles(enormes);
  const auto r = Leer(d);
  const trObjetosNivel& o = r->objetos;
  ASSERT_EQ(o.movibles.size(), 40u);
  const std::size_t resueltos = kMaximoPiezas / (2 * 65535);
  std::size_t entradas = 0;
  for (std::size_t i = 0; i < o.movibles.size(); ++i) {
    entradas += o.movibles[i].meshes.size();
    EXPECT_EQ(o.movibles[i].meshes.empty(), i >= resueltos) << i;
    EXPECT_FALSE(o.movibles[i].arbolEntero) << i;
  }
  EXPECT_EQ(entradas, resueltos * 65535);
  ASSERT_EQ(o.usos.size(), 1u);
  EXPECT_EQ(o.usos[0].size(), resueltos);  // piece 0 of each resolved one
  std::size_t deMas = 0;
  for (const trProblemaObjeto& p : o.problemas) deMas += p.tipo == Tipo::PiezasDeMas;
  EXPECT_EQ(deMas, 40 - resueltos);
  // Per resolved moveable: one pointer past the array (standing for the
  // rest) and its tree.
  EXPECT_EQ(o.problemas.size(), 40 - resueltos + 2 * resueltos);
}

TEST(Objetos, TextoDeUsos) {
  const trUsoMesh piel{trTipoObjeto::Movible, 8, "LARA_SKIN", 0, 3, 15};
  const trUsoMesh planta{trTipoObjeto::Estatico, 0, "PLANT0", 4, 0, 1};
  struct Caso {
    std::vector<trUsoMesh> usos;
    const char* texto;
  };
  const Caso casos[] = {
      {{}, "sin uso"},
      {{piel}, "LARA_SKIN (8), pieza 4 de 15"},
      {{piel, planta}, "LARA_SKIN (8), pieza 4 de 15; y 1 uso más"},
      {{piel, planta, planta}, "LARA_SKIN (8), pieza 4 de 15; y 2 usos más"},
      {{planta, piel}, "PLANT0 (0), estático; y 1 uso más"},
  };
  for (const Caso& c : casos) EXPECT_EQ(TextoUsos(c.usos), c.texto);
}

TEST(Objetos, Nombres) {
  const std::pair<std::uint32_t, const char*> movibles[] = {
      {0, "LARA"}, {8, "LARA_SKIN"}, {9, "LARA_SKIN_JOINTS"}, {123456, "ID_123456"}};
  for (const auto& [id, nombre] : movibles) EXPECT_EQ(NombreMovible(id), nombre) << id;
  const std::pair<std::uint32_t, const char*> estaticos[] = {
      {0, "PLANT0"},      {9, "PLANT9"},
      {10, "FURNITURE0"}, {19, "FURNITURE9"},
      {20, "ROCK0"},      {35, "ARCHITECTURE5"},
      {41, "DEBRIS1"},    {59, "SHATTER9"},
      {60, "ID_60"},      {4294967295u, "ID_4294967295"}};
  for (const auto& [id, nombre] : estaticos) EXPECT_EQ(NombreEstatico(id), nombre) << id;
}

}  // namespace
