// Rooms and the whole level as glTF and OBJ, on a level built in code: a
// room's place, faces and vertex colours; the level's rooms, alternates,
// placed statics (one mesh however often placed, turned and tinted) and
// items (trees at rest, turned by their angle).

#include <gtest/gtest.h>
#include <tiny_obj_loader.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "ayuda_salas.h"
#include "export/ArchivosExportados.h"
#include "export/EscenaExportada.h"
#include "export/Exportar.h"
#include "export/SalasExportadas.h"
#include "level/EscritorTr4.h"
#include "level/trObjetos.h"
#include "level/trSalas.h"

namespace {

using Json = nlohmann::json;

// One solid page; object texture 0 opaque, 1 a cut-out (a cube's faces use
// textures 0 to 5, so two of its six squares are exported). Meshes 0 and 1 are
// moveable 20's two pieces (1 hangs 100 units above 0, no animation), mesh
// 2 is static 3's.
// Room 0 at (2048, 3072): a double-sided square and a cut-out triangle with
// five colours; static 3 placed twice (a quarter turn with the neutral tint,
// a half turn tinted red); its alternate is room 1, at the same place: one
// triangle and static 3 once (an eighth of a turn). Room 2 at (-1024, 0):
// one square, no statics.
// Items: moveable 20 in room 0 turned a quarter, and in room 2 turned half
// a turn (stored as -32768).
escritor::Nivel NivelDeSalas() {
  escritor::Nivel d;
  escritor::AgregarPaginaSolida(d, 200, 100, 50);
  d.objetosTextura = {escritor::TexturaObjeto::Rectangulo(0, 0, 0, 31, 31),
                      escritor::TexturaObjeto::Rectangulo(0, 32, 0, 63, 31)};
  d.objetosTextura[1].atributo = 1;
  d.meshes = {escritor::MeshCubo(64, 0), escritor::MeshCubo(32, 0), escritor::MeshCubo(128, 0)};
  std::vector<std::uint32_t> inicios;
  escritor::EscribirMeshes(d.meshes, &inicios);
  d.punterosMesh = escritor::SeccionPunteros({inicios[0], inicios[1], inicios[2]});
  d.arbolesMesh = escritor::SeccionArboles({{0, 0, -100, 0}});
  d.movibles = escritor::SeccionMovibles(
      {{.id = 20, .meshes = 2, .primerPuntero = 0, .arbol = 0, .cuadro = 0, .animacion = 0xFFFF}});
  d.meshesEstaticos = escritor::SeccionEstaticos({{.id = 3, .puntero = 2}});

  escritor::Sala a, b, c;
  a.x = b.x = 2048;
  a.z = b.z = 3072;
  escritor::GeometriaSala(
      a,
      {{0, -256, 0, 0, 0, 0x7FFF},
       {1024, -256, 0, 0, 0, 0x1084},
       {1024, -256, 1024, 0, 0, 0x7C00},
       {0, -256, 1024, 0, 0, 0x001F},
       {0, -512, 0, 0, 0, 0x4210}},
      {{{0, 1, 2, 3}, 0x8000}, {{0, 1, 4}, 1}},
      {{3000, -100, 4000, 0x4000, 0x4210, 3}, {5000, -100, 4000, 0x8000, 0x7C00, 3}});
  a.salaAlterna = 1;
  escritor::GeometriaSala(b, {{0, 0, 0, 0, 0, 0x0200}, {512, 0, 0}, {0, 0, 512}}, {{{0, 1, 2}, 0}},
                          {{2500, -50, 3500, 0x2000, 0x4210, 3}});
  c.x = -1024;
  escritor::GeometriaSala(c, {{0, 0, 0}, {1024, 0, 0}, {1024, 0, 1024}, {0, 0, 1024}},
                          {{{0, 1, 2, 3}, 0}});
  d.salas = {a, b, c};
  d.entidades = escritor::SeccionItems({
      {.tipo = 20, .sala = 0, .x = 1500, .y = -256, .z = 2500, .angulo = 0x4000},
      {.tipo = 20, .sala = 2, .x = -500, .y = 0, .z = 100, .angulo = -32768},
  });
  return d;
}

// NivelDeSalas with faces of zero area when `conAreasCero`: static 3's mesh
// (2) gains a triangle with two corners at one place (vertex 8 where vertex
// 0 is; additive, a material nothing else uses) and one with its corners on
// a line (vertex 9 halfway from 0 to 1; double-sided), after its squares;
// room 2 gains a rectangle whose second half lies on a line, a triangle on
// a line and one with two corners at one place. Without, the same level
// without those faces (their vertices are there all the same).
escritor::Nivel NivelConAreasCero(bool conAreasCero) {
  escritor::Nivel d = NivelDeSalas();
  escritor::Mesh& m = d.meshes[2];
  m.vertices.push_back({-128, -128, -128});
  m.vertices.push_back({0, -128, -128});
  m.normales.push_back({-9459, -9459, -9459});
  m.normales.push_back({0, -9459, -9459});
  if (conAreasCero) {
    m.triangulos.push_back({{0, 8, 1}, 0, 1});
    m.triangulos.push_back({{9, 1, 0}, 0x8001, 0});
  }
  std::vector<std::uint32_t> inicios;
  escritor::EscribirMeshes(d.meshes, &inicios);
  d.punterosMesh = escritor::SeccionPunteros({inicios[0], inicios[1], inicios[2]});
  std::vector<escritor::CaraSala> caras = {{{0, 1, 2, 3}, 0}};
  if (conAreasCero) caras.insert(caras.end(), {{{3, 0, 1, 4}, 0}, {{0, 1, 4}, 1}, {{0, 5, 2}, 0}});
  escritor::GeometriaSala(
      d.salas[2], {{0, 0, 0}, {1024, 0, 0}, {1024, 0, 1024}, {0, 0, 1024}, {2048, 0, 0}, {0, 0, 0}},
      caras);
  return d;
}

struct Nivel {
  trNivel registro;
  std::unique_ptr<Lista_Mesh> lista;
  trObjetosNivel objetos;
  trSalasNivel salas;
};

std::unique_ptr<Nivel> Abrir(const escritor::Nivel& datos = NivelDeSalas()) {
  auto n = std::make_unique<Nivel>();
  const auto bytes = escritor::EscribirNivel(datos);
  EXPECT_EQ(LeerNivelMemoria(bytes.data(), bytes.size(), &n->registro), 1);
  Lista_Mesh* lista = nullptr;
  LeerMeshes(n->registro.palabrasMesh.data(), 2 * n->registro.cantidadPalabrasMesh, &lista);
  n->lista.reset(lista);
  n->objetos = LeerObjetos(n->registro, n->lista.get());
  n->salas = LeerSalas(n->registro, n->objetos);
  return n;
}

std::vector<ArchivoExportado> Archivos(const Nivel& n, const std::vector<NodoExportado>& nodos,
                                       FormatoExportacion formato, const std::string& nombre,
                                       EscenaExportada* escena = nullptr) {
  EscenaExportada e;
  std::string motivo;
  EXPECT_TRUE(ConstruirEscena(n.registro, *n.lista, n.salas.salas, nodos, {}, &e, &motivo))
      << motivo;
  std::vector<ArchivoExportado> archivos;
  EXPECT_TRUE(ArchivosEscena(e, formato, nombre, &archivos, &motivo)) << motivo;
  if (escena) *escena = std::move(e);
  return archivos;
}

GlbLeido Glb(const Nivel& n, const std::vector<NodoExportado>& nodos) {
  GlbLeido g;
  const auto archivos = Archivos(n, nodos, FormatoExportacion::Glb, "x.glb");
  EXPECT_TRUE(!archivos.empty() && LeerGlb(archivos[0].bytes, &g));
  return g;
}

std::vector<NodoExportado> Sala(const Nivel& n, int i) {
  std::vector<NodoExportado> nodos;
  std::string motivo;
  EXPECT_TRUE(NodosDeSala(n.salas, i, &nodos, &motivo)) << motivo;
  return nodos;
}

std::vector<std::string> Nombres(const GlbLeido& g) {
  std::vector<std::string> r;
  for (const auto& x : g.doc["nodes"]) r.push_back(x["name"]);
  return r;
}

TEST(ExportarSala, EnSuSitioConSusCarasYColores) {
  const auto n = Abrir();
  const GlbLeido g = Glb(*n, Sala(*n, 0));
  ASSERT_EQ(g.doc["nodes"].size(), 1u);
  const auto& nodo = g.doc["nodes"][0];
  EXPECT_EQ(nodo["name"], "room-0");
  // The room's (x, 0, z) = (2048, 0, 3072) in the export's axes.
  EXPECT_EQ(nodo["translation"], Json::array({-2.0, 0.0, 3.0}));
  EXPECT_FALSE(nodo.contains("rotation"));
  EXPECT_EQ(g.doc["meshes"][0]["name"], "room-0");
  EXPECT_EQ(g.doc["asset"]["extras"]["light_scale"], 2);
  // The vertices as stored: the square's corner 1 at (1024, -256, 0) in
  // the room.
  const auto pos = Accesor(g, g.doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"]);
  bool esquina = false;
  for (std::size_t v = 0; v + 2 < pos.size(); v += 3)
    esquina = esquina || (pos[v] == -1.0 && pos[v + 1] == 0.25 && pos[v + 2] == 0.0);
  EXPECT_TRUE(esquina);

  const auto leidos = TriangulosNodo(g, 0);
  EXPECT_TRUE(MismosTriangulos(leidos, TriangulosSala(n->registro, 0, 1, 2)));
  ASSERT_EQ(leidos.size(), 3u);
  // Colours min(1, 2 c / 31): 31 and 16 give 1, 4 gives 8/31; red and blue
  // alone.
  const std::map<std::array<double, 3>, std::array<double, 3>> colores = {
      {{-2.0, 0.25, 3.0}, {1, 1, 1}},
      {{-3.0, 0.25, 3.0}, {8 / 31.0, 8 / 31.0, 8 / 31.0}},
      {{-3.0, 0.25, 4.0}, {1, 0, 0}},
      {{-2.0, 0.25, 4.0}, {0, 0, 1}},
      {{-2.0, 0.5, 3.0}, {1, 1, 1}}};
  int vistos = 0;
  for (const auto& t : leidos)
    for (int k = 0; k < 3; ++k) {
      const auto it = colores.find(t.p[k]);
      ASSERT_NE(it, colores.end()) << t.p[k][0] << " " << t.p[k][1] << " " << t.p[k][2];
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(t.color[k][c], it->second[c], 1e-6);
      ++vistos;
    }
  EXPECT_EQ(vistos, 9);
  // The square double-sided and opaque, the triangle a cut-out.
  const auto& materiales = g.doc["materials"];
  ASSERT_EQ(materiales.size(), 2u);
  EXPECT_EQ(materiales[0].value("doubleSided", false), true);
  EXPECT_FALSE(materiales[0].contains("alphaMode"));
  EXPECT_EQ(materiales[1]["alphaMode"], "MASK");
}

TEST(ExportarSala, PeticionesQueNoSePuedenCumplir) {
  const auto n = Abrir();
  std::vector<NodoExportado> nodos;
  std::string motivo;
  EXPECT_FALSE(NodosDeSala(n->salas, 3, &nodos, &motivo));
  EXPECT_NE(motivo.find("sala 3"), std::string::npos) << motivo;
  EXPECT_FALSE(NodosDeSala(n->salas, -1, &nodos, &motivo));
  // A node naming a room past the list, or a mesh and a room at once.
  EscenaExportada e;
  NodoExportado x;
  x.nombre = "x";
  x.sala = 3;
  EXPECT_FALSE(ConstruirEscena(n->registro, *n->lista, n->salas.salas, {x}, {}, &e, &motivo));
  x.sala = 0;
  x.mesh = 0;
  EXPECT_FALSE(ConstruirEscena(n->registro, *n->lista, n->salas.salas, {x}, {}, &e, &motivo));
  // Without the rooms, none can be named.
  x.mesh = -1;
  EXPECT_FALSE(ConstruirEscena(n->registro, *n->lista, {x}, {}, &e, &motivo));
}

TEST(ExportarNivel, SalasEstaticosEItemsEnOrdenConSusNombres) {
  const auto n = Abrir();
  ASSERT_EQ(n->objetos.estaticos.size(), 1u);
  ASSERT_EQ(n->objetos.movibles.size(), 1u);
  const std::string estatico = "static-3-" + n->objetos.estaticos[0].nombre;
  const std::string m = n->objetos.movibles[0].nombre;
  OmitidosNivel omitidos;
  const auto nodos = NodosDeNivel(n->registro, n->objetos, n->salas, false, &omitidos);
  EXPECT_TRUE(omitidos.motivos.empty());
  const GlbLeido g = Glb(*n, nodos);
  // Room 1 is room 0's alternate: not drawn in the normal state.
  EXPECT_EQ(Nombres(g),
            (std::vector<std::string>{"room-0", "room-2", estatico, estatico, "item-0-" + m,
                                      m + "-0", m + "-1", "item-1-" + m, m + "-0", m + "-1"}));
  // Roots: the rooms, the statics and the items; each item holds its tree.
  EXPECT_EQ(g.doc["scenes"][0]["nodes"], Json::array({0, 1, 2, 3, 4, 7}));
  EXPECT_EQ(g.doc["nodes"][4]["children"], Json::array({5}));
  EXPECT_EQ(g.doc["nodes"][5]["children"], Json::array({6}));
  EXPECT_EQ(g.doc["nodes"][7]["children"], Json::array({8}));
}

TEST(ExportarNivel, SalasEnElMundoComoExportadasUnaAUna) {
  const auto n = Abrir();
  const GlbLeido g = Glb(*n, NodosDeNivel(n->registro, n->objetos, n->salas, false, nullptr));
  for (int sala : {0, 2}) {
    const int i = NodoLlamado(g, "room-" + std::to_string(sala));
    ASSERT_GE(i, 0);
    const auto enNivel = TriangulosNodo(g, i);
    EXPECT_TRUE(MismosTriangulos(enNivel, TriangulosSala(n->registro, sala, 1, 2))) << sala;
    EXPECT_TRUE(MismosTriangulos(enNivel, TriangulosNodo(Glb(*n, Sala(*n, sala)), 0))) << sala;
  }
  // Room 2 read by hand: x - 1024 for each corner, (-x, -y, z) / 1024,
  // colour 0; the square's halves (0, 1, 3) and (1, 2, 3) reversed.
  const std::array<double, 3> v0{1, 0, 0}, v1{0, 0, 0}, v2{0, 0, 1}, v3{1, 0, 1}, negro{0, 0, 0};
  EXPECT_TRUE(MismosTriangulos(TriangulosNodo(g, 1), {{{v0, v3, v1}, {negro, negro, negro}, 0},
                                                      {{v1, v3, v2}, {negro, negro, negro}, 0}}));
}

TEST(ExportarNivel, EstaticosUnaMallaGiradosYTenidos) {
  const auto n = Abrir();
  const GlbLeido g = Glb(*n, NodosDeNivel(n->registro, n->objetos, n->salas, false, nullptr));
  const auto& nodos = g.doc["nodes"];
  // Two rooms, the static's mesh once, the moveable's two.
  EXPECT_EQ(g.doc["meshes"].size(), 5u);
  EXPECT_EQ(nodos[2]["mesh"], nodos[3]["mesh"]);
  EXPECT_EQ(g.doc["meshes"][nodos[2]["mesh"].get<int>()]["name"], "mesh-2");
  EXPECT_TRUE(ColocadoYGirado(g, 2, 0x4000, {3000, -100, 4000}));
  EXPECT_TRUE(ColocadoYGirado(g, 3, 0x8000, {5000, -100, 4000}));
  // A quarter turn about y takes the game's +x to its -z.
  EXPECT_NEAR(Aplicar(MundoNodo(g.doc, 2), {-1, 0, 0})[2], 4000 / 1024.0 - 1, 1e-6);
  // The tints: 16 of 31 is the texture as it is, 31 of red doubles red.
  EXPECT_EQ(nodos[2]["extras"]["tint_15bit"], 0x4210);
  EXPECT_EQ(nodos[2]["extras"]["tint"], Json::array({1.0, 1.0, 1.0}));
  EXPECT_EQ(nodos[3]["extras"]["tint_15bit"], 0x7C00);
  EXPECT_EQ(nodos[3]["extras"]["tint"], Json::array({1.0, 0.0, 0.0}));
  EXPECT_FALSE(nodos[0].contains("extras"));
  // The static's triangles: its mesh's two squares, at each place.
  for (int i : {2, 3}) EXPECT_EQ(TriangulosNodo(g, i).size(), 4u);
}

TEST(ExportarNivel, ItemsEnReposoGiradosPorSuAngulo) {
  const auto n = Abrir();
  const GlbLeido g = Glb(*n, NodosDeNivel(n->registro, n->objetos, n->salas, false, nullptr));
  EXPECT_TRUE(ColocadoYGirado(g, 4, 0x4000, {1500, -256, 2500}));
  EXPECT_TRUE(ColocadoYGirado(g, 5, 0x4000, {1500, -256, 2500}));
  // Piece 1 hangs 100 units above piece 0, which the turn about y keeps.
  EXPECT_TRUE(ColocadoYGirado(g, 6, 0x4000, {1500, -356, 2500}));
  // -32768 is half a turn.
  EXPECT_TRUE(ColocadoYGirado(g, 7, 0x8000, {-500, 0, 100}));
  EXPECT_TRUE(ColocadoYGirado(g, 9, 0x8000, {-500, -100, 100}));
  EXPECT_FALSE(g.doc["nodes"][4].contains("mesh"));
  EXPECT_EQ(g.doc["nodes"][5]["mesh"], g.doc["nodes"][8]["mesh"]);
}

TEST(ExportarNivel, VolteadoCambiaCadaSalaPorSuAlterna) {
  const auto n = Abrir();
  const GlbLeido g = Glb(*n, NodosDeNivel(n->registro, n->objetos, n->salas, true, nullptr));
  const auto nombres = Nombres(g);
  ASSERT_GE(nombres.size(), 3u);
  EXPECT_EQ(nombres[0], "room-1");
  EXPECT_EQ(nombres[1], "room-2");
  EXPECT_EQ(nombres[2], "static-3-" + n->objetos.estaticos[0].nombre);
  EXPECT_EQ(nombres[3], "item-0-" + n->objetos.movibles[0].nombre);
  EXPECT_TRUE(ColocadoYGirado(g, 2, 0x2000, {2500, -50, 3500}));
  EXPECT_TRUE(MismosTriangulos(TriangulosNodo(g, 0), TriangulosSala(n->registro, 1, 1, 2)));
  // Room 1's colour 0x0200 (green 16 alone).
  EXPECT_EQ(TriangulosNodo(g, 0)[0].color[0], (std::array<double, 3>{0, 1, 0}));
}

TEST(ExportarNivel, AtlasConLasRegionesDeSalasYObjetos) {
  const auto n = Abrir();
  EscenaExportada e;
  Archivos(*n, NodosDeNivel(n->registro, n->objetos, n->salas, false, nullptr),
           FormatoExportacion::Glb, "x.glb", &e);
  // Texture 1 is used by room 0's triangle alone, texture 0 by everything.
  EXPECT_EQ(e.atlas.regiones, (std::vector<RegionPagina>{{0, 0, 0, 31, 31}, {0, 32, 0, 63, 31}}));
  EXPECT_EQ(e.escalaLuz, 2);
  // Each mesh built once: the two rooms' and three cubes' (two squares each).
  EXPECT_EQ(e.triangulos, 3 + 2 + 3 * 4);
}

// The level as OBJ read back by tinyobjloader: every triangle of the glTF,
// placed the same, the rooms' vertices with their colours, the light scale
// stated.
TEST(ExportarNivel, ObjConLosColoresDeLasSalas) {
  const auto n = Abrir();
  const auto nodos = NodosDeNivel(n->registro, n->objetos, n->salas, false, nullptr);
  const auto archivos = Archivos(*n, nodos, FormatoExportacion::Obj, "nivel.obj");
  ASSERT_EQ(archivos.size(), 3u);
  const std::string obj(archivos[0].bytes.begin(), archivos[0].bytes.end());
  EXPECT_NE(obj.find("# light_scale 2"), std::string::npos);
  const std::string carpeta = testing::TempDir() + "/salas_obj_" + std::to_string(::getpid());
  std::filesystem::create_directories(carpeta);
  std::string motivo;
  ASSERT_TRUE(GuardarArchivos(carpeta, archivos, &motivo)) << motivo;
  tinyobj::ObjReader lector;
  ASSERT_TRUE(lector.ParseFromFile(carpeta + "/nivel.obj")) << lector.Error();
  std::filesystem::remove_all(carpeta);
  const auto& atributos = lector.GetAttrib();
  std::size_t caras = 0;
  for (const auto& forma : lector.GetShapes()) caras += forma.mesh.num_face_vertices.size();
  EXPECT_EQ(caras, TriangulosMundo(Glb(*n, nodos)).size());
  // Room 0's corner 1 at world (3072, -256, 3072): (-3, 0.25, 3), colour 8/31.
  bool visto = false;
  for (std::size_t v = 0; v + 2 < atributos.vertices.size(); v += 3)
    if (atributos.vertices[v] == -3.0f && atributos.vertices[v + 1] == 0.25f &&
        atributos.vertices[v + 2] == 3.0f) {
      visto = true;
      EXPECT_NEAR(atributos.colors[v], 8 / 31.0, 1e-6);
      EXPECT_NEAR(atributos.colors[v + 2], 8 / 31.0, 1e-6);
    }
  EXPECT_TRUE(visto);
}

// Triangles of zero area are left out of every export and counted: the
// level's and the room's files hold none, glTF or OBJ, and keep the rest;
// an object's files are byte for byte those of the level without them.
TEST(ExportarNivel, SinTriangulosDeAreaCero) {
  const auto n = Abrir(NivelConAreasCero(true));
  struct Caso {
    const char* nombre;
    std::vector<NodoExportado> nodos;
    int degenerados, triangulos;
  };
  std::vector<NodoExportado> estatico;
  std::string motivo;
  ASSERT_TRUE(NodosDeEstatico(n->objetos.estaticos[0], &estatico, &motivo)) << motivo;
  const Caso casos[] = {
      // Rooms 0 and 2 (3 + 2 + 1), the static's mesh (4) and the items' two
      // cubes (2 x 4).
      {"nivel", NodosDeNivel(n->registro, n->objetos, n->salas, false, nullptr), 5, 6 + 4 + 8},
      {"sala 2", Sala(*n, 2), 3, 3},
      {"estático 3", estatico, 2, 4},
  };
  for (const Caso& c : casos) {
    EscenaExportada e;
    const auto glb = Archivos(*n, c.nodos, FormatoExportacion::Glb, "x.glb", &e);
    EXPECT_EQ(e.triangulosDegenerados, c.degenerados) << c.nombre;
    EXPECT_EQ(e.triangulos, c.triangulos) << c.nombre;
    GlbLeido g;
    ASSERT_TRUE(LeerGlb(glb[0].bytes, &g)) << c.nombre;
    int enArchivo = 0;
    for (std::size_t m = 0; m < g.doc["meshes"].size(); ++m)
      for (const TrianguloLeido& t : TriangulosGlb(g, static_cast<int>(m))) {
        EXPECT_FALSE(AreaCero(t.p[0], t.p[1], t.p[2])) << c.nombre << " malla " << m;
        ++enArchivo;
      }
    EXPECT_EQ(enArchivo, c.triangulos) << c.nombre;
    const auto obj = Archivos(*n, c.nodos, FormatoExportacion::Obj, "x.obj");
    EXPECT_EQ(TriangulosObjAreaCero(obj[0].bytes), 0) << c.nombre;
  }
  // Room 2's triangles where its records put them, less the three of zero
  // area, as counted from the records on their own.
  int nulos = 0;
  const auto esperados = TriangulosSala(n->registro, 2, 1, 2, &nulos);
  EXPECT_EQ(nulos, 3);
  EXPECT_TRUE(MismosTriangulos(TriangulosNodo(Glb(*n, Sala(*n, 2)), 0), esperados));

  const auto sin = Abrir(NivelConAreasCero(false));
  std::vector<NodoExportado> estaticoSin;
  ASSERT_TRUE(NodosDeEstatico(sin->objetos.estaticos[0], &estaticoSin, &motivo)) << motivo;
  for (FormatoExportacion f : {FormatoExportacion::Glb, FormatoExportacion::Obj}) {
    const auto con = Archivos(*n, estatico, f, "e.x");
    const auto otro = Archivos(*sin, estaticoSin, f, "e.x");
    ASSERT_EQ(con.size(), otro.size());
    for (std::size_t i = 0; i < con.size(); ++i) EXPECT_EQ(con[i].bytes, otro[i].bytes) << i;
  }
}

}  // namespace
