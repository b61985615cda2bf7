// Moveables, statics and mesh trees: decoding, pointer resolution, users per
// mesh, the viewer's text and the name tables.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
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
  trRechazo rechazo;
  EXPECT_EQ(LeerBytes(escritor::EscribirNivel(d), &r->nivel, &rechazo), 1) << rechazo;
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

// LARA wears the first LARA_SKIN's meshes, as many as her own pieces; her
// own stay, and no other moveable gets any.
TEST(Objetos, LaraLlevaLasMeshesDeLaraSkin) {
  std::vector<std::uint32_t> inicios;
  escritor::Nivel d = NivelObjetos(&inicios);
  const auto r = Leer(d);
  const trObjetosNivel& o = r->objetos;
  ASSERT_EQ(o.movibles.size(), 4u);
  EXPECT_EQ(o.movibles[3].piel, 0);
  EXPECT_EQ(o.movibles[3].meshesPiel, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(o.movibles[3].meshes, (std::vector<std::int32_t>{-1, -1, -1}));
  EXPECT_EQ(o.movibles[3].MeshDibujada(2), 2);
  EXPECT_EQ(o.movibles[3].MeshDibujada(3), -1);
  for (int i : {0, 1, 2}) {
    EXPECT_EQ(o.movibles[i].piel, -1) << i;
    EXPECT_TRUE(o.movibles[i].meshesPiel.empty()) << i;
  }

  // Two LARAs of one piece and a second LARA_SKIN: the first skin, cut to one.
  d.movibles = escritor::SeccionMovibles({
      {.id = 0, .meshes = 1, .primerPuntero = 1},
      {.id = 8, .meshes = 3, .primerPuntero = 0},
      {.id = 8, .meshes = 1, .primerPuntero = 2},
      {.id = 0, .meshes = 1, .primerPuntero = 1},
  });
  const auto dos = Leer(d);
  for (int i : {0, 3}) {
    EXPECT_EQ(dos->objetos.movibles[i].piel, 1) << i;
    EXPECT_EQ(dos->objetos.movibles[i].meshesPiel, (std::vector<std::int32_t>{0})) << i;
    EXPECT_EQ(dos->objetos.movibles[i].MeshDibujada(0), 0) << i;
  }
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
  EXPECT_EQ(o.estaticos[1].nombre, "EXTRA10");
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
      // The level has no animations: each moveable's index is past them.
      {Tipo::AnimacionFueraDeRango, trTipoObjeto::Movible, 0, 0, 7},
      {Tipo::AnimacionFueraDeRango, trTipoObjeto::Movible, 1, 0, 0},
      {Tipo::AnimacionFueraDeRango, trTipoObjeto::Movible, 2, 0, 0},
      {Tipo::AnimacionFueraDeRango, trTipoObjeto::Movible, 3, 0, 0},
  };
  const auto& p = r->objetos.problemas;
  ASSERT_EQ(p.size(), std::size(esperados));
  for (std::size_t i = 0; i < p.size(); ++i) {
    EXPECT_EQ(p[i].tipo, esperados[i].tipo) << i;
    EXPECT_EQ(p[i].deTipo, esperados[i].de) << i;
    EXPECT_EQ(p[i].objeto, esperados[i].objeto) << i;
    EXPECT_EQ(p[i].pieza, esperados[i].pieza) << i;
    EXPECT_EQ(p[i].valor, esperados[i].valor) << i;
    const auto objeto = static_cast<std::size_t>(p[i].objeto);
    EXPECT_EQ(p[i].id, p[i].deTipo == trTipoObjeto::Movible ? r->objetos.movibles[objeto].id
                                                            : r->objetos.estaticos[objeto].id)
        << i;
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

// A list not walked by LeerMeshes: starts out of order and repeated. Each
// pointer still names the mesh that starts there, the first of a repeat.
TEST(Objetos, ListaConIniciosDesordenados) {
  Lista_Mesh lista;
  for (std::uint32_t inicio : {40u, 0u, 40u, 12u}) {
    auto m = std::make_unique<trMesh>();
    m->inicio = inicio;
    lista.Agregar(std::move(m));
  }
  trSeccionesNivel s;
  s.punterosMesh = {0, 12, 40, 20};
  trMeshEstatico crudo{};
  for (std::uint16_t puntero = 0; puntero < 4; ++puntero) {
    std::memcpy(crudo.bytes + 4, &puntero, 2);
    s.meshesEstaticos.push_back(crudo);
  }
  const trObjetosNivel o = LeerObjetos(s, &lista);
  ASSERT_EQ(o.estaticos.size(), 4u);
  EXPECT_EQ(o.estaticos[0].mesh, 1);
  EXPECT_EQ(o.estaticos[1].mesh, 3);
  EXPECT_EQ(o.estaticos[2].mesh, 0);
  EXPECT_EQ(o.estaticos[3].mesh, -1);
  EXPECT_TRUE(o.usos[2].empty());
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
  std::vector<escritor::Movible> enormes(
      40, {.id = 5, .meshes = 65535, .arbol = 0xFFFFFFF0, .animacion = 0xFFFF});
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

// The slot names of the table, for IDs of each kind and origin and at its
// ends; past the table, ID_<n>.
TEST(Objetos, Nombres) {
  const std::pair<std::uint32_t, const char*> movibles[] = {{0, "LARA"},
                                                            {1, "PISTOLS_ANIM"},
                                                            {8, "LARA_SKIN"},
                                                            {9, "LARA_SKIN_JOINTS"},
                                                            {35, "SKELETON"},
                                                            {174, "ELEMENT_PUZZLE"},
                                                            {176, "PUZZLE_ITEM2"},
                                                            {398, "AI_GUARD"},
                                                            {406, "LARA_START_POS"},
                                                            {460, "SKY_GRAPHICS"},
                                                            {463, "DEFAULT_SPRITES"},
                                                            {465, "MOTOR_BOAT"},
                                                            {519, "NEW_SLOT18"},
                                                            {520, "ID_520"},
                                                            {123456, "ID_123456"}};
  for (const auto& [id, nombre] : movibles) EXPECT_EQ(NombreMovible(id), nombre) << id;
  const std::pair<std::uint32_t, const char*> estaticos[] = {
      {0, "PLANT0"},   {19, "FURNITURE9"}, {35, "ARCHITECTURE5"}, {59, "SHATTER9"},
      {60, "EXTRA00"}, {159, "EXTRA99"},   {160, "ID_160"},       {4294967295u, "ID_4294967295"}};
  for (const auto& [id, nombre] : estaticos) EXPECT_EQ(NombreEstatico(id), nombre) << id;
}

// The shared real levels, against a reading done here by other means: the
// records' fields assembled byte by byte, each mesh's start worked out from
// its counts, the tree bound from the word arithmetic.
struct CasoObjetos {
  const char* archivo;
  std::size_t meshes, punteros, movibles, estaticos, palabrasArbol;
  std::size_t usosMesh0;  // the placeholder mesh every empty slot points at
};

class ObjetosReales : public testing::TestWithParam<CasoObjetos> {
 protected:
  void SetUp() override {
    const std::string ruta = RutaNivelReal(GetParam().archivo);
    if (!std::filesystem::exists(ruta)) GTEST_SKIP() << "no está " << ruta;
    ASSERT_EQ(LeerNivel(ruta.c_str(), &nivel), 1);
    Lista_Mesh* l = nullptr;
    ASSERT_EQ(LeerMeshes(nivel.palabrasMesh.data(), 2 * nivel.cantidadPalabrasMesh, &l), 1);
    lista.reset(l);
    objetos = LeerObjetos(nivel, lista.get());
  }

  // Mesh start offset -> list index, from each record's stored counts.
  std::map<std::uint32_t, std::int32_t> IniciosPorCuentas() const {
    std::map<std::uint32_t, std::int32_t> r;
    std::uint32_t inicio = 0;
    for (int i = 0; i < lista->Cantidad(); ++i) {
      trMesh* m = nullptr;
      lista->ObtenerMesh(i, &m);
      r[inicio] = i;
      auto positivos = [](int n) { return n > 0 ? static_cast<std::uint32_t>(n) : 0u; };
      const int normales = m->cantidadNormales;
      inicio +=
          10 + 2 + 6 * positivos(m->cantidadVertices) + 2 +
          (normales >= 0 ? 6 * positivos(normales) : 2 * static_cast<std::uint32_t>(-normales)) +
          2 + 12 * positivos(m->cantidadRectangulos) + 2 + 10 * positivos(m->cantidadTriangulos) +
          (m->alineacion ? 2 : 0);
    }
    return r;
  }

  static std::uint32_t U16(const std::uint8_t* b) { return b[0] | b[1] << 8; }
  static std::uint32_t U32(const std::uint8_t* b) { return U16(b) | U16(b + 2) << 16; }

  trNivel nivel;
  std::unique_ptr<Lista_Mesh> lista;
  trObjetosNivel objetos;
};

TEST_P(ObjetosReales, CuentasYTodoResuelve) {
  const CasoObjetos& c = GetParam();
  EXPECT_EQ(lista->Cantidad(), static_cast<int>(c.meshes));
  EXPECT_EQ(nivel.punterosMesh.size(), c.punteros);
  EXPECT_EQ(objetos.movibles.size(), c.movibles);
  EXPECT_EQ(objetos.estaticos.size(), c.estaticos);
  EXPECT_EQ(nivel.arbolesMesh.size(), c.palabrasArbol);
  EXPECT_TRUE(objetos.problemas.empty())
      << (objetos.problemas.empty() ? "" : objetos.problemas.front().Texto());
  ASSERT_EQ(objetos.usos.size(), c.meshes);
  for (std::size_t m = 0; m < c.meshes; ++m) EXPECT_FALSE(objetos.usos[m].empty()) << m;
  EXPECT_EQ(objetos.usos[0].size(), c.usosMesh0);
}

TEST_P(ObjetosReales, MeshesComoLosLeeOtraCuenta) {
  const auto inicios = IniciosPorCuentas();
  auto mesh = [&](std::uint32_t puntero) {
    const auto it = inicios.find(nivel.punterosMesh.at(puntero));
    return it == inicios.end() ? -1 : it->second;
  };
  std::size_t usos = 0;
  for (std::size_t i = 0; i < objetos.movibles.size(); ++i) {
    const std::uint8_t* b = nivel.movibles[i].bytes;
    const trObjetoMovible& m = objetos.movibles[i];
    EXPECT_EQ(m.id, U32(b)) << i;
    EXPECT_EQ(m.cantidadMeshes, U16(b + 4)) << i;
    EXPECT_EQ(m.indiceArbol, U32(b + 8)) << i;
    EXPECT_EQ(m.desplazamientoCuadro, U32(b + 12)) << i;
    EXPECT_EQ(m.animacion, U16(b + 16)) << i;
    ASSERT_EQ(m.meshes.size(), U16(b + 4)) << i;
    for (std::uint32_t k = 0; k < m.meshes.size(); ++k)
      EXPECT_EQ(m.meshes[k], mesh(U16(b + 6) + k)) << i << "/" << k;
    usos += m.meshes.size();
  }
  for (std::size_t i = 0; i < objetos.estaticos.size(); ++i) {
    const std::uint8_t* b = nivel.meshesEstaticos[i].bytes;
    EXPECT_EQ(objetos.estaticos[i].id, U32(b)) << i;
    EXPECT_EQ(objetos.estaticos[i].mesh, mesh(U16(b + 4))) << i;
    EXPECT_EQ(objetos.estaticos[i].banderas, U16(b + 30)) << i;
  }
  usos += objetos.estaticos.size();
  std::size_t contados = 0;
  for (const auto& u : objetos.usos) contados += u.size();
  EXPECT_EQ(contados, usos);
}

// The tree index counts words: read so, every multi-mesh moveable fits and
// the last one ends exactly where the mesh-tree array does.
TEST_P(ObjetosReales, ArbolesEnPalabrasTerminanEnElFinal) {
  std::uint64_t fin = 0;
  for (std::size_t i = 0; i < objetos.movibles.size(); ++i) {
    const trObjetoMovible& m = objetos.movibles[i];
    EXPECT_TRUE(m.arbolEntero) << i;
    if (m.cantidadMeshes < 2) continue;
    EXPECT_EQ(m.nodos.size(), m.cantidadMeshes - 1u) << i;
    fin = std::max<std::uint64_t>(fin, m.indiceArbol + 4 * (m.cantidadMeshes - 1u));
    // The last node, word by word.
    const trArbolMesh* w = &nivel.arbolesMesh[m.indiceArbol + 4 * (m.cantidadMeshes - 2u)];
    EXPECT_EQ(static_cast<std::uint32_t>(m.nodos.back().banderas), U32(w[0].bytes)) << i;
    EXPECT_EQ(static_cast<std::uint32_t>(m.nodos.back().dz), U32(w[3].bytes)) << i;
  }
  EXPECT_EQ(fin, nivel.arbolesMesh.size());
}

// LARA's slots all hold the placeholder mesh 0; her real pieces are
// LARA_SKIN's, 15 meshes of their own, each first used by that piece.
TEST_P(ObjetosReales, LaraEsMarcadorYSuPielTieneLasPiezas) {
  ASSERT_FALSE(objetos.movibles.empty());
  const trObjetoMovible& lara = objetos.movibles[0];
  EXPECT_EQ(lara.nombre, "LARA");
  EXPECT_THAT(lara.meshes, testing::Each(0));
  EXPECT_EQ(lara.meshes.size(), 15u);
  EXPECT_EQ(TextoUsos(objetos.usos[0]),
            "LARA (0), pieza 1 de 15; y " + std::to_string(GetParam().usosMesh0 - 1) + " usos más");
  const auto piel = std::find_if(objetos.movibles.begin(), objetos.movibles.end(),
                                 [](const trObjetoMovible& m) { return m.id == 8; });
  ASSERT_NE(piel, objetos.movibles.end());
  EXPECT_EQ(piel->nombre, "LARA_SKIN");
  ASSERT_EQ(piel->meshes.size(), 15u);
  const auto objeto = static_cast<std::int32_t>(piel - objetos.movibles.begin());
  for (std::int32_t k = 0; k < 15; ++k) {
    const std::int32_t m = piel->meshes[k];
    ASSERT_GT(m, 0) << k;
    EXPECT_EQ(objetos.usos[m].front().objeto, objeto) << k;
    EXPECT_EQ(objetos.usos[m].front().pieza, k) << k;
    if (k > 0) {
      EXPECT_GT(m, piel->meshes[k - 1]) << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Niveles, ObjetosReales,
                         testing::Values(CasoObjetos{"test1.tr4", 185, 397, 60, 0, 1348, 211},
                                         CasoObjetos{"title-ng.tr4", 94, 398, 70, 2, 1304, 279}),
                         [](const auto& caso) {
                           std::string n = caso.param.archivo;
                           return n.substr(0, n.find_first_of(".-"));
                         });

}  // namespace
