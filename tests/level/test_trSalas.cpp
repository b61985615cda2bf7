// Rooms, placed statics and items: decoding, alternates, the indices that
// cannot be followed, and the items left out of the level's picture.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ayuda.h"
#include "level/Lista_Mesh.h"
#include "level/trObjetos.h"
#include "level/trSalas.h"

namespace {

using Tipo = trProblemaSala::Tipo;

struct NivelLeido {
  trNivel nivel;
  std::unique_ptr<Lista_Mesh> lista;
  trObjetosNivel objetos;
  trSalasNivel salas;
};

std::unique_ptr<NivelLeido> Leer(const escritor::Nivel& d) {
  auto r = std::make_unique<NivelLeido>();
  trRechazo rechazo;
  EXPECT_EQ(LeerBytes(escritor::EscribirNivel(d), &r->nivel, &rechazo), 1) << rechazo;
  Lista_Mesh* l = nullptr;
  LeerMeshes(r->nivel.palabrasMesh.data(), 2 * r->nivel.cantidadPalabrasMesh, &l);
  r->lista.reset(l);
  r->objetos = LeerObjetos(r->nivel, r->lista.get());
  r->salas = LeerSalas(r->nivel, r->objetos);
  return r;
}

// Two meshes; moveable 8 (LARA_SKIN) made of mesh 0, moveable 20 with no
// mesh pointer it can follow; static 3 on mesh 1.
// Room 0 at (1024, 2048): a square and a triangle, a triangle naming vertex
// 9 of 4, static 3 placed twice (a quarter and a half turn), static 50
// (no such static) once; its alternate is room 1.
// Room 1 at (0, 0): one triangle, no alternate. Room 2: alternate 7 (past).
// Items: 8 in room 0; 8 flagged invisible; 20 (no meshes); 99 (no such
// moveable); 8 in room 5 (past the rooms); 8 turned half a turn in room 1.
escritor::Nivel NivelConSalas() {
  escritor::Nivel d;
  d.meshes = {escritor::MeshCubo(64, 0), escritor::MeshCubo(32, 0)};
  std::vector<std::uint32_t> inicios;
  escritor::EscribirMeshes(d.meshes, &inicios);
  d.punterosMesh = escritor::SeccionPunteros({inicios[0], inicios[1]});
  d.movibles = escritor::SeccionMovibles({
      {.id = 8, .meshes = 1, .primerPuntero = 0, .arbol = 0, .cuadro = 0, .animacion = 0},
      {.id = 20, .meshes = 1, .primerPuntero = 40, .arbol = 0, .cuadro = 0, .animacion = 0},
  });
  d.meshesEstaticos = escritor::SeccionEstaticos({{.id = 3, .puntero = 1}});

  escritor::Sala a, b, c;
  a.x = 1024;
  a.z = 2048;
  a.yInferior = 0;
  a.ySuperior = -1024;
  escritor::GeometriaSala(a,
                          {{0, -256, 0, 10, 0, 0x7FFF},
                           {1024, -256, 0, 0, 0x2000, 0x1084},
                           {1024, -256, 1024, 0, 0, 0x7C00},
                           {0, -256, 1024, 0, 0, 0x001F}},
                          {{{0, 1, 2, 3}, 0x8001}, {{0, 1, 2}, 2}, {{0, 1, 9}, 3}},
                          {{3000, -100, 4000, 0x4000, 0x4210, 3},
                           {5000, -100, 4000, 0x8000, 0x1084, 3},
                           {6000, 0, 0, 0, 0x4210, 50}});
  a.salaAlterna = 1;
  escritor::GeometriaSala(b, {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}}, {{{0, 1, 2}, 0}});
  c.salaAlterna = 7;
  d.salas = {a, b, c};
  d.entidades = escritor::SeccionItems({
      {.tipo = 8, .sala = 0, .x = 1500, .y = -256, .z = 2500, .angulo = 0x4000},
      {.tipo = 8, .sala = 0, .banderas = 0x0100},
      {.tipo = 20, .sala = 0},
      {.tipo = 99, .sala = 0},
      {.tipo = 8, .sala = 5},
      {.tipo = 8, .sala = 1, .x = -10, .y = 20, .z = -30, .angulo = -32768, .ocb = 7},
  });
  return d;
}

TEST(Salas, GeometriaColoresYPosiciones) {
  const auto n = Leer(NivelConSalas());
  ASSERT_EQ(n->salas.salas.size(), 3u);
  const trSalaNivel& a = n->salas.salas[0];
  EXPECT_EQ(a.x, 1024);
  EXPECT_EQ(a.z, 2048);
  EXPECT_EQ(a.ySuperior, -1024);
  ASSERT_EQ(a.vertices.size(), 4u);
  EXPECT_EQ(a.vertices[1].x, 1024);
  EXPECT_EQ(a.vertices[1].y, -256);
  EXPECT_EQ(a.vertices[2].z, 1024);
  EXPECT_EQ(a.vertices[0].luz, 10);
  EXPECT_EQ(a.vertices[1].atributos, 0x2000);
  // Red in bits 10-14, green 5-9, blue 0-4.
  EXPECT_EQ(a.vertices[0].Canales(), (std::array<int, 3>{31, 31, 31}));
  EXPECT_EQ(a.vertices[1].Canales(), (std::array<int, 3>{4, 4, 4}));
  EXPECT_EQ(a.vertices[2].Canales(), (std::array<int, 3>{31, 0, 0}));
  EXPECT_EQ(a.vertices[3].Canales(), (std::array<int, 3>{0, 0, 31}));
  // Stored counts; the face with vertex 9 of 4 is left out.
  EXPECT_EQ(a.rectangulos, 1);
  EXPECT_EQ(a.triangulos, 2);
  ASSERT_EQ(a.caras.size(), 2u);
  EXPECT_EQ(a.caras[0].esquinas, 4);
  EXPECT_EQ(a.caras[0].vertices, (std::array<std::uint16_t, 4>{0, 1, 2, 3}));
  EXPECT_EQ(a.caras[0].textura, 0x8001);
  EXPECT_EQ(a.caras[1].esquinas, 3);
  EXPECT_EQ(a.caras[1].textura, 2);
}

TEST(Salas, EstaticosColocadosYAlternas) {
  const auto n = Leer(NivelConSalas());
  const auto& s = n->salas.salas;
  ASSERT_EQ(s[0].estaticos.size(), 2u);
  EXPECT_EQ(s[0].estaticos[0].x, 3000);
  EXPECT_EQ(s[0].estaticos[0].y, -100);
  EXPECT_EQ(s[0].estaticos[0].z, 4000);
  EXPECT_EQ(s[0].estaticos[0].rotacion, 0x4000);
  EXPECT_EQ(s[0].estaticos[0].color, 0x4210);
  EXPECT_EQ(s[0].estaticos[1].rotacion, 0x8000);
  EXPECT_EQ(s[0].estaticos[1].id, 3);
  EXPECT_EQ(s[0].estaticos[1].estatico, 0);
  EXPECT_EQ(s[0].alterna, 1);
  EXPECT_FALSE(s[0].esAlterna);
  EXPECT_EQ(s[1].alterna, -1);
  EXPECT_TRUE(s[1].esAlterna);
  EXPECT_EQ(s[2].alterna, -1);  // 7 is past the rooms
  EXPECT_FALSE(s[2].esAlterna);
}

TEST(Salas, ItemsDibujablesYLosQueSeOmiten) {
  const auto n = Leer(NivelConSalas());
  const trSalasNivel& s = n->salas;
  ASSERT_EQ(s.items.size(), 2u);
  EXPECT_EQ(s.items[0].indice, 0);
  EXPECT_EQ(s.items[0].tipo, 8);
  EXPECT_EQ(s.items[0].movible, 0);
  EXPECT_EQ(s.items[0].x, 1500);
  EXPECT_EQ(s.items[0].y, -256);
  EXPECT_EQ(s.items[0].z, 2500);
  EXPECT_EQ(s.items[0].angulo, 0x4000);
  EXPECT_EQ(s.items[1].indice, 5);
  EXPECT_EQ(s.items[1].sala, 1);
  EXPECT_EQ(s.items[1].angulo, -32768);
  EXPECT_EQ(s.items[1].ocb, 7);
  EXPECT_EQ(s.itemsInvisibles, 1);
  EXPECT_EQ(s.itemsSinMovible, 2);  // 20 has no mesh it can follow, 99 is no moveable
}

TEST(Salas, IndicesQueNoSeSiguenSeInforman) {
  const auto n = Leer(NivelConSalas());
  struct Esperado {
    Tipo tipo;
    std::int32_t sala, indice, valor;
  };
  const Esperado esperados[] = {{Tipo::VerticeFueraDeRango, 0, 2, 9},
                                {Tipo::EstaticoSinObjeto, 0, 2, 50},
                                {Tipo::AlternaFueraDeRango, 2, 0, 7},
                                {Tipo::ItemSalaFueraDeRango, -1, 4, 5}};
  ASSERT_EQ(n->salas.problemas.size(), std::size(esperados));
  for (std::size_t i = 0; i < std::size(esperados); ++i) {
    const trProblemaSala& p = n->salas.problemas[i];
    EXPECT_EQ(p.tipo, esperados[i].tipo) << i;
    EXPECT_EQ(p.sala, esperados[i].sala) << i;
    EXPECT_EQ(p.indice, esperados[i].indice) << i;
    EXPECT_EQ(p.valor, esperados[i].valor) << i;
    EXPECT_FALSE(p.Texto().empty());
  }
}

// Negative counts give no records; a level with no rooms or items gives
// nothing and no problem.
TEST(Salas, SinSalasNiItems) {
  escritor::Nivel d;
  d.meshes = {escritor::MeshCubo(64, 0)};
  escritor::Sala rara;
  rara.vertices = -3;
  rara.rectangulos = -1;
  d.salas = {rara};
  const auto n = Leer(d);
  ASSERT_EQ(n->salas.salas.size(), 1u);
  EXPECT_TRUE(n->salas.salas[0].vertices.empty());
  EXPECT_TRUE(n->salas.salas[0].caras.empty());
  EXPECT_EQ(n->salas.salas[0].rectangulos, 0);
  EXPECT_TRUE(n->salas.items.empty());
  EXPECT_TRUE(n->salas.problemas.empty());
  EXPECT_TRUE(LeerSalas(trSeccionesNivel{}, trObjetosNivel{}).salas.empty());
}

// The shared real levels: the totals the rooms and items add up to, read
// here from the raw records byte by byte.
class SalasReales : public testing::TestWithParam<const char*> {};

TEST_P(SalasReales, TotalesComoLosRegistrosCrudos) {
  const std::string ruta = RutaNivelReal(GetParam());
  if (!std::filesystem::exists(ruta)) GTEST_SKIP() << "no está " << ruta;
  trNivel nivel;
  ASSERT_EQ(LeerNivel(ruta.c_str(), &nivel), 1);
  Lista_Mesh* l = nullptr;
  LeerMeshes(nivel.palabrasMesh.data(), 2 * nivel.cantidadPalabrasMesh, &l);
  std::unique_ptr<Lista_Mesh> lista(l);
  const trObjetosNivel objetos = LeerObjetos(nivel, lista.get());
  const trSalasNivel salas = LeerSalas(nivel, objetos);
  ASSERT_EQ(salas.salas.size(), nivel.salas.size());
  EXPECT_TRUE(salas.problemas.empty()) << salas.problemas.front().Texto();
  std::size_t caras = 0, estaticos = 0;
  for (std::size_t i = 0; i < salas.salas.size(); ++i) {
    const trSala& cruda = nivel.salas[i];
    const trSalaNivel& s = salas.salas[i];
    caras += s.caras.size();
    estaticos += s.estaticos.size();
    ASSERT_EQ(s.caras.size(), cruda.rectangulos.size() + cruda.triangulos.size());
    for (std::size_t v = 0; v < s.vertices.size(); ++v) {
      const std::uint8_t* b = cruda.vertices[v].bytes;
      ASSERT_EQ(s.vertices[v].color, b[10] | b[11] << 8);
      ASSERT_EQ(static_cast<std::uint16_t>(s.vertices[v].y), b[2] | b[3] << 8);
    }
    const std::int16_t alterna = static_cast<std::int16_t>(cruda.salaAlterna);
    EXPECT_EQ(s.alterna, alterna < 0 ? -1 : alterna);
  }
  // Every item is drawn, or counted as skipped.
  EXPECT_EQ(salas.items.size() + static_cast<std::size_t>(salas.itemsSinMovible) +
                static_cast<std::size_t>(salas.itemsInvisibles),
            nivel.entidades.size());
  for (const trItemNivel& it : salas.items)
    EXPECT_EQ(objetos.movibles[static_cast<std::size_t>(it.movible)].id,
              static_cast<std::uint32_t>(it.tipo));
  RecordProperty("caras", static_cast<int>(caras));
  RecordProperty("estaticos", static_cast<int>(estaticos));
}

INSTANTIATE_TEST_SUITE_P(Niveles, SalasReales, testing::Values("test1.tr4", "title-ng.tr4"));

}  // namespace
