// Export of meshes built in code: geometry, atlas, materials, skipped faces,
// node trees, determinism and the OBJ files read back by tinyobjloader.

#include <gtest/gtest.h>
#include <tiny_obj_loader.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "DibujoGlb.h"
#include "ayuda_export.h"
#include "export/ArchivosExportados.h"
#include "export/EscenaExportada.h"
#include "export/Exportar.h"
#include "level/EscritorTr4.h"

namespace {

using Json = nlohmann::json;

// Page `p` texel (x, y): blue x, green y, red 17 + 80 p, alpha 0 (cut-out)
// on a sparse pattern, so that every texel of a page differs from its
// neighbours and a misplaced copy shows.
std::array<std::uint8_t, 4> TexelPatron(int p, int x, int y) {
  return {static_cast<std::uint8_t>(17 + 80 * p), static_cast<std::uint8_t>(y),
          static_cast<std::uint8_t>(x),
          static_cast<std::uint8_t>((x * 7 + y * 3) % 11 == 0 ? 0 : 255)};
}

void AgregarPaginaPatron(escritor::Nivel& n) {
  const int p = static_cast<int>(n.paginas32.size() >> 18);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const auto t = TexelPatron(p, x, y);
      n.paginas32.insert(n.paginas32.end(), {t[2], t[1], t[0], t[3]});
      const std::uint16_t t16 = static_cast<std::uint16_t>((t[3] ? 0x8000 : 0) | (t[0] >> 3) << 10 |
                                                           (t[1] >> 3) << 5 | (t[2] >> 3));
      n.paginas16.push_back(static_cast<std::uint8_t>(t16));
      n.paginas16.push_back(static_cast<std::uint8_t>(t16 >> 8));
    }
  n.paginasSalas = static_cast<std::uint16_t>(p + 1);
}

escritor::TexturaObjeto Textura(std::uint16_t pagina, std::uint8_t x0, std::uint8_t y0,
                                std::uint8_t x1, std::uint8_t y1, std::uint16_t atributo = 0) {
  auto t = escritor::TexturaObjeto::Rectangulo(pagina, x0, y0, x1, y1);
  t.atributo = atributo;
  return t;
}

// Two patterned pages; object textures 0..4 on them (4 names page 5, which
// does not exist); mesh 0 a box of every kind of face, mesh 1 faces the level
// cannot back and one good one, mesh 2 no faces at all.
escritor::Nivel NivelExportable() {
  escritor::Nivel n;
  AgregarPaginaPatron(n);
  AgregarPaginaPatron(n);
  n.objetosTextura = {Textura(0, 10, 20, 40, 60), Textura(1, 100, 100, 131, 115, 1),
                      Textura(0, 0, 0, 7, 7, 2), Textura(1, 200, 10, 250, 90),
                      Textura(5, 0, 0, 15, 15)};
  // Texture 3 as a triangle: its fourth corner lies far off and must not
  // widen the region a triangle uses.
  n.objetosTextura[3].esquinas[3][1] = 0;
  n.objetosTextura[3].esquinas[3][3] = 255;
  escritor::Mesh caja = escritor::MeshCubo(512, 0);
  caja.rectangulos[1].textura = 1;
  caja.rectangulos[2].textura = 0x8000 | 2;  // double-sided, additive attribute
  caja.rectangulos[3].textura = 0;
  caja.rectangulos[3].efectos = 1;  // additive by the face's effects
  caja.rectangulos[4].textura = 0x8001;
  caja.rectangulos[5].textura = 0;
  caja.triangulos.push_back({{0, 1, 2}, 3, 0});
  caja.triangulos.push_back({{5, 6, 7}, 0x8003, 0});
  escritor::Mesh malos;
  malos.vertices = {{0, 0, 0}, {100, 0, 0}, {0, -100, 0}};
  malos.triangulos = {{{0, 1, 3}, 0, 0},   // vertex 3 of 3
                      {{0, 1, 2}, 5, 0},   // texture 5 of 5
                      {{0, 1, 2}, 4, 0},   // page 5 of 2
                      {{0, 2, 1}, 0, 0}};  // the good one
  n.meshes = {caja, malos, escritor::Mesh{}};
  return n;
}

struct Nivel {
  trNivel registro;
  std::unique_ptr<Lista_Mesh> lista;
};

std::unique_ptr<Nivel> Abrir(const escritor::Nivel& descripcion) {
  auto n = std::make_unique<Nivel>();
  const auto bytes = escritor::EscribirNivel(descripcion);
  EXPECT_EQ(LeerNivelMemoria(bytes.data(), bytes.size(), &n->registro), 1);
  Lista_Mesh* lista = nullptr;
  LeerMeshes(n->registro.palabrasMesh.data(), 2 * n->registro.cantidadPalabrasMesh, &lista);
  n->lista.reset(lista);
  return n;
}

const trMesh& Mesh(const Nivel& n, int i) {
  trMesh* m = nullptr;
  n.lista->ObtenerMesh(i, &m);
  return *m;
}

std::vector<ArchivoExportado> Archivos(const Nivel& n, const std::vector<NodoExportado>& nodos,
                                       FormatoExportacion formato, const std::string& nombre,
                                       OpcionesExportacion opciones = {}) {
  EscenaExportada escena;
  std::string motivo;
  EXPECT_TRUE(ConstruirEscena(n.registro, *n.lista, nodos, opciones, &escena, &motivo)) << motivo;
  std::vector<ArchivoExportado> archivos;
  EXPECT_TRUE(ArchivosEscena(escena, formato, nombre, &archivos, &motivo)) << motivo;
  return archivos;
}

GlbLeido Glb(const Nivel& n, const std::vector<NodoExportado>& nodos,
             OpcionesExportacion opciones = {}) {
  GlbLeido g;
  const auto archivos = Archivos(n, nodos, FormatoExportacion::Glb, "x.glb", opciones);
  EXPECT_TRUE(!archivos.empty() && LeerGlb(archivos[0].bytes, &g));
  return g;
}

class Exportar : public testing::Test {
 protected:
  void SetUp() override { nivel = Abrir(NivelExportable()); }
  std::unique_ptr<Nivel> nivel;
};

TEST_F(Exportar, TriangulosPosicionesGiroYTexelesDelAtlas) {
  for (bool enteras : {false, true}) {
    for (int m : {0, 1}) {
      OpcionesExportacion o;
      o.paginasEnteras = enteras;
      const GlbLeido g = Glb(*nivel, NodosDeMesh(m), o);
      EXPECT_TRUE(ComprobarMeshGlb(nivel->registro, Mesh(*nivel, m), g, 0, 1.0 / 1024))
          << "mesh " << m << (enteras ? " con páginas enteras" : "");
    }
  }
}

// Drawn from the file by another rasterizer, seen from glTF's front (+z),
// the box shows the outside of its game +z face (rectangle 1, page 1): the
// game's front is the asset's front. Not the inside of the far one
// (rectangle 0, page 0): positions and winding agree.
TEST_F(Exportar, DibujadaDesdeElArchivoMuestraLaCaraExterior) {
  const Lienzo l = DibujarGlb(Glb(*nivel, NodosDeMesh(0)), 64);
  const std::uint8_t* centro = &l.rgba[(32 * 64 + 32) * 4];
  EXPECT_EQ(centro[0], 97) << "rojo de la página 1";
  EXPECT_GT(l.pintados, 64 * 64 / 2);
}

TEST_F(Exportar, EscalaElegida) {
  OpcionesExportacion o;
  o.escala = 1;
  const GlbLeido g = Glb(*nivel, NodosDeMesh(0), o);
  EXPECT_TRUE(ComprobarMeshGlb(nivel->registro, Mesh(*nivel, 0), g, 0, 1.0));
  EXPECT_EQ(g.doc["accessors"][0]["max"], Json::parse("[512.0, 512.0, 512.0]"));
}

TEST_F(Exportar, AtlasSoloConLasRegionesUsadasYSusBordes) {
  EscenaExportada e;
  std::string motivo;
  ASSERT_TRUE(ConstruirEscena(nivel->registro, *nivel->lista, NodosDeMesh(0), {}, &e, &motivo));
  // Textures 0, 1 and 2 on rectangles, 3 on two triangles, 0 and 1 on
  // several faces: four regions, the triangles' without the far fourth
  // corner.
  const std::set<RegionPagina> distintas = {
      {0, 10, 20, 40, 60}, {1, 100, 100, 131, 115}, {0, 0, 0, 7, 7}, {1, 200, 10, 250, 90}};
  ASSERT_EQ(e.atlas.regiones.size(), distintas.size());
  for (std::size_t r = 0; r < e.atlas.regiones.size(); ++r) {
    const RegionPagina& g = e.atlas.regiones[r];
    EXPECT_TRUE(distintas.count(g)) << "región " << r;
    const ImagenRGBA& a = e.atlas.imagen;
    auto texel = [&](int x, int y) {
      const std::uint8_t* p = &a.rgba[(static_cast<std::size_t>(y) * a.ancho + x) * 4];
      return std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    const int x = e.atlas.x[r], y = e.atlas.y[r];
    // Every texel of the region, and each edge repeated twice outwards.
    for (int j = -kBordeAtlas; j < g.Alto() + kBordeAtlas; ++j)
      for (int i = -kBordeAtlas; i < g.Ancho() + kBordeAtlas; ++i) {
        const int fx = g.x0 + std::clamp(i, 0, g.Ancho() - 1);
        const int fy = g.y0 + std::clamp(j, 0, g.Alto() - 1);
        ASSERT_EQ(texel(x + i, y + j), TexelPatron(g.pagina, fx, fy))
            << "región " << r << " texel " << i << ", " << j;
      }
  }
  // Power-of-two sides, and far smaller than the two pages.
  EXPECT_EQ(e.atlas.imagen.ancho & (e.atlas.imagen.ancho - 1), 0);
  EXPECT_EQ(e.atlas.imagen.alto & (e.atlas.imagen.alto - 1), 0);
  EXPECT_LT(e.atlas.imagen.ancho * e.atlas.imagen.alto, 256 * 256);
}

// Regions that no atlas of the largest size holds are refused before any
// image is made; regions off the pages too.
TEST(Atlas, RegionesQueNoCabenOQueNoEstan) {
  trNivel nivel;
  nivel.bloque1.assign(0x40000, 0);
  std::vector<RegionPagina> muchas;
  for (int i = 0; i < 56 * 56; ++i) muchas.push_back({0, 0, 0, 200 + i % 56, 200 + i / 56});
  Atlas a;
  std::string motivo;
  EXPECT_FALSE(ConstruirAtlas(nivel, muchas, &a, &motivo));
  EXPECT_NE(motivo.find("no caben"), std::string::npos) << motivo;
  EXPECT_FALSE(ConstruirAtlas(nivel, {{1, 0, 0, 3, 3}}, &a, &motivo));
  EXPECT_FALSE(ConstruirAtlas(nivel, {{0, 5, 0, 4, 3}}, &a, &motivo));
  ASSERT_TRUE(ConstruirAtlas(nivel, {{0, 0, 0, 0, 0}}, &a, &motivo));
  // One texel and its borders, 5 x 5: 8 x 4 has the area but not the height.
  EXPECT_EQ(a.imagen.ancho * a.imagen.alto, 8 * 8);
}

TEST_F(Exportar, PaginasEnterasGuardanLaPaginaEntera) {
  OpcionesExportacion o;
  o.paginasEnteras = true;
  EscenaExportada e;
  std::string motivo;
  ASSERT_TRUE(ConstruirEscena(nivel->registro, *nivel->lista, NodosDeMesh(0), o, &e, &motivo));
  const std::vector<RegionPagina> esperadas = {{0, 0, 0, 255, 255}, {1, 0, 0, 255, 255}};
  EXPECT_EQ(e.atlas.regiones, esperadas);
}

// Unlit by default; lit on request (for viewers that draw an unlit
// material without its texture): the same texture and alpha, no extension.
TEST_F(Exportar, MaterialesPorAtributoEfectoYDobleCara) {
  for (bool iluminados : {false, true}) {
    SCOPED_TRACE(iluminados ? "iluminados" : "sin iluminación");
    OpcionesExportacion o;
    o.materialesIluminados = iluminados;
    const GlbLeido g = Glb(*nivel, NodosDeMesh(0), o);
    struct Caso {
      const char* nombre;
      const char* modo;  // alphaMode, "" for the default OPAQUE
      bool doble, aditivo;
    };
    // In order of first use: rectangles 0..5, then the triangles.
    const Caso casos[] = {{"opaco-a0", "", false, false},
                          {"recorte-a1", "MASK", false, false},
                          {"aditivo-a2-doble", "BLEND", true, true},
                          {"aditivo-a0-efecto", "BLEND", false, true},
                          {"recorte-a1-doble", "MASK", true, false},
                          {"opaco-a0-doble", "", true, false}};
    const Json& materiales = g.doc["materials"];
    ASSERT_EQ(materiales.size(), std::size(casos));
    for (std::size_t i = 0; i < std::size(casos); ++i) {
      const Json& m = materiales[i];
      const Caso& c = casos[i];
      EXPECT_EQ(m["name"], c.nombre);
      EXPECT_EQ(m.value("alphaMode", ""), c.modo) << c.nombre;
      EXPECT_EQ(m.contains("alphaCutoff"), std::string(c.modo) == "MASK") << c.nombre;
      if (m.contains("alphaCutoff")) {
        EXPECT_EQ(m["alphaCutoff"], 0.5);
      }
      EXPECT_EQ(m.value("doubleSided", false), c.doble) << c.nombre;
      EXPECT_EQ(m.contains("extras") && m["extras"]["tr_blend"] == "additive", c.aditivo)
          << c.nombre;
      EXPECT_EQ(m.contains("extensions") && m["extensions"].contains("KHR_materials_unlit"),
                !iluminados);
      EXPECT_EQ(m["pbrMetallicRoughness"]["baseColorTexture"]["index"], 0);
      EXPECT_EQ(m["pbrMetallicRoughness"]["metallicFactor"], 0.0);
      EXPECT_EQ(m["pbrMetallicRoughness"]["roughnessFactor"], 1.0);
    }
    if (iluminados)
      EXPECT_FALSE(g.doc.contains("extensionsUsed"));
    else
      EXPECT_EQ(g.doc["extensionsUsed"], Json::parse(R"(["KHR_materials_unlit"])"));
  }
}

TEST_F(Exportar, CarasQueElNivelNoRespaldaSeOmitenYSeCuentan) {
  EscenaExportada e;
  std::string motivo;
  ASSERT_TRUE(ConstruirEscena(nivel->registro, *nivel->lista, NodosDeMesh(1), {}, &e, &motivo));
  EXPECT_EQ(e.carasOmitidas, 3);
  EXPECT_EQ(e.triangulos, 1);
  ResumenExportacion r;
  ASSERT_TRUE(ConstruirEscena(nivel->registro, *nivel->lista, NodosDeMesh(0), {}, &e, &motivo));
  EXPECT_EQ(e.carasOmitidas, 0);
  EXPECT_EQ(e.triangulos, 6 * 2 + 2);
}

TEST_F(Exportar, MeshSinCarasDaUnNodoSinMalla) {
  const GlbLeido g = Glb(*nivel, NodosDeMesh(2));
  EXPECT_EQ(g.doc["nodes"], Json::parse(R"([{"name": "mesh-2"}])"));
  EXPECT_FALSE(g.doc.contains("meshes"));
  EXPECT_FALSE(g.doc.contains("images"));
  EXPECT_FALSE(g.doc.contains("buffers"));
}

TEST_F(Exportar, PeticionesQueNoSePuedenCumplir) {
  EscenaExportada e;
  std::string motivo;
  EXPECT_FALSE(ConstruirEscena(nivel->registro, *nivel->lista, NodosDeMesh(3), {}, &e, &motivo));
  EXPECT_NE(motivo.find("no hay mesh 3"), std::string::npos) << motivo;
  std::vector<NodoExportado> nodos = NodosDeMesh(0);
  nodos[0].padre = 0;  // its own parent
  EXPECT_FALSE(ConstruirEscena(nivel->registro, *nivel->lista, nodos, {}, &e, &motivo));
  EXPECT_FALSE(ExportarArchivo(nivel->registro, *nivel->lista, NodosDeMesh(0), {},
                               testing::TempDir() + "/x.fbx", nullptr, &motivo));
}

TEST_F(Exportar, MismosBytesParaLaMismaEntrada) {
  for (auto [formato, nombre] :
       {std::pair{FormatoExportacion::Glb, "a.glb"}, std::pair{FormatoExportacion::Gltf, "a.gltf"},
        std::pair{FormatoExportacion::Obj, "a.obj"}}) {
    const auto primero = Archivos(*nivel, NodosDeMesh(0), formato, nombre);
    // Another level read in between leaves nothing behind.
    Glb(*nivel, NodosDeMesh(1));
    const auto segundo = Archivos(*Abrir(NivelExportable()), NodosDeMesh(0), formato, nombre);
    ASSERT_EQ(primero.size(), segundo.size());
    for (std::size_t i = 0; i < primero.size(); ++i) {
      EXPECT_EQ(primero[i].nombre, segundo[i].nombre);
      EXPECT_TRUE(primero[i].bytes == segundo[i].bytes) << primero[i].nombre;
    }
  }
}

TEST_F(Exportar, GltfConSusArchivosAlLado) {
  const auto a = Archivos(*nivel, NodosDeMesh(0), FormatoExportacion::Gltf, "caja 1.gltf");
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[1].nombre, "caja 1.bin");
  EXPECT_EQ(a[2].nombre, "caja 1.png");
  const Json doc = Json::parse(a[0].bytes.begin(), a[0].bytes.end());
  EXPECT_EQ(doc["buffers"][0]["uri"], "caja%201.bin");
  EXPECT_EQ(doc["buffers"][0]["byteLength"], a[1].bytes.size());
  EXPECT_EQ(doc["images"][0]["uri"], "caja%201.png");
  // The same content as the .glb: its JSON is this one plus the image view.
  const auto glb = Archivos(*nivel, NodosDeMesh(0), FormatoExportacion::Glb, "caja 1.glb");
  GlbLeido g;
  ASSERT_TRUE(LeerGlb(glb[0].bytes, &g));
  EXPECT_EQ(g.doc["accessors"], doc["accessors"]);
  EXPECT_EQ(g.doc["materials"], doc["materials"]);
  EXPECT_TRUE(std::equal(a[1].bytes.begin(), a[1].bytes.end(), g.bin.begin()));
}

// A parent turned a quarter about the game's y axis and moved, and a child
// moved from it: the nodes carry the placements mapped into the exported
// space, and OBJ (which has no tree) places the child's vertices there.
TEST_F(Exportar, ArbolDeNodos) {
  const double s = std::sqrt(0.5);
  std::vector<NodoExportado> nodos(2);
  nodos[0] = {"padre", -1, {1024, -2048, 512}, {0, s, 0, s}, 0};
  nodos[1] = {"hijo", 0, {0, 0, 1024}, {0, 0, 0, 1}, 1};
  const GlbLeido g = Glb(*nivel, nodos);
  const Json& n = g.doc["nodes"];
  EXPECT_EQ(n[0]["translation"], Json::parse("[-1.0, 2.0, 0.5]"));
  EXPECT_NEAR(n[0]["rotation"][1].get<double>(), -s, 1e-7);
  EXPECT_NEAR(n[0]["rotation"][3].get<double>(), s, 1e-7);
  EXPECT_EQ(n[0]["children"], Json::parse("[1]"));
  EXPECT_EQ(n[1]["translation"], Json::parse("[0.0, 0.0, 1.0]"));
  EXPECT_EQ(g.doc["scenes"][0]["nodes"], Json::parse("[0]"));

  // Game vertex (100, 0, 0) of mesh 1 in the child: the child's offset puts
  // it at (100, 0, 1024); the parent's quarter turn about y (z towards x)
  // takes it to (1024, 0, -100) and its offset to (2048, -2048, 412). In
  // exported units: (-2, 2, 0.40234375).
  EscenaExportada e;
  std::string motivo;
  ASSERT_TRUE(ConstruirEscena(nivel->registro, *nivel->lista, nodos, {}, &e, &motivo));
  const auto m = MatrizMundo(e, 1);
  const double p[3] = {-100.0 / 1024, 0, 0};  // the vertex in the exported space
  const double esperado[3] = {-2, 2, 412.0 / 1024};
  for (int f = 0; f < 3; ++f)
    EXPECT_NEAR(m[f] * p[0] + m[4 + f] * p[1] + m[8 + f] * p[2] + m[12 + f], esperado[f], 1e-6);
}

// The OBJ files read back by tinyobjloader: the same triangles, positions
// and texture coordinates (v counted from the bottom) as the glTF.
TEST_F(Exportar, ObjLeidoPorTinyobjloader) {
  const std::string carpeta =
      testing::TempDir() + "/export_obj_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(carpeta);
  ResumenExportacion r;
  std::string motivo;
  ASSERT_TRUE(ExportarArchivo(nivel->registro, *nivel->lista, NodosDeMesh(0), {},
                              carpeta + "caja.obj", &r, &motivo))
      << motivo;
  EXPECT_EQ(r.archivos, (std::vector<std::string>{carpeta + "caja.obj", carpeta + "caja.mtl",
                                                  carpeta + "caja.png"}));
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> formas;
  std::vector<tinyobj::material_t> materiales;
  std::string aviso, error;
  ASSERT_TRUE(tinyobj::LoadObj(&attrib, &formas, &materiales, &aviso, &error,
                               (carpeta + "caja.obj").c_str(), carpeta.c_str()))
      << error;
  EXPECT_EQ(error, "");
  ASSERT_EQ(formas.size(), 1u);
  EXPECT_EQ(formas[0].name, "mesh-0");
  ASSERT_EQ(materiales.size(), 6u);
  EXPECT_EQ(materiales[1].name, "recorte-a1");
  EXPECT_EQ(materiales[1].diffuse_texname, "caja.png");
  EXPECT_EQ(materiales[1].alpha_texname, "caja.png");

  const GlbLeido g = Glb(*nivel, NodosDeMesh(0));
  const auto triangulos = TriangulosGlb(g, 0);
  const tinyobj::mesh_t& m = formas[0].mesh;
  ASSERT_EQ(m.num_face_vertices.size(), triangulos.size());
  for (std::size_t t = 0; t < triangulos.size(); ++t) {
    EXPECT_EQ(m.num_face_vertices[t], 3);
    EXPECT_EQ(materiales[m.material_ids[t]].name,
              g.doc["materials"][triangulos[t].material]["name"]);
    for (int k = 0; k < 3; ++k) {
      const tinyobj::index_t i = m.indices[t * 3 + k];
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(attrib.vertices[3 * i.vertex_index + c], triangulos[t].p[k][c]);
      EXPECT_FLOAT_EQ(attrib.texcoords[2 * i.texcoord_index], triangulos[t].uv[k][0]);
      EXPECT_FLOAT_EQ(1 - attrib.texcoords[2 * i.texcoord_index + 1], triangulos[t].uv[k][1]);
    }
  }
  std::filesystem::remove_all(carpeta);
}

// OBJ has no tree: each node's triangles are written where the tree puts
// them, the same places the glTF nodes give when another reader walks them.
TEST_F(Exportar, ObjColocaLosNodosComoElArbolGltf) {
  const double s = std::sqrt(0.5);
  std::vector<NodoExportado> nodos(2);
  nodos[0] = {"padre", -1, {1024, -2048, 512}, {0, s, 0, s}, 0};
  nodos[1] = {"hijo", 0, {0, 0, 1024}, {s, 0, 0, s}, 0};
  const auto obj = Archivos(*nivel, nodos, FormatoExportacion::Obj, "arbol.obj");
  const std::string texto(obj[0].bytes.begin(), obj[0].bytes.end());
  std::istringstream lineas(texto);
  std::vector<std::array<double, 3>> v;
  std::vector<std::array<int, 3>> caras;
  for (std::string l; std::getline(lineas, l);) {
    std::istringstream campos(l);
    std::string tipo;
    campos >> tipo;
    if (tipo == "v") {
      std::array<double, 3> p;
      campos >> p[0] >> p[1] >> p[2];
      v.push_back(p);
    } else if (tipo == "f") {
      std::array<int, 3> c;
      for (int& i : c) {
        std::string par;
        campos >> par;
        i = std::stoi(par.substr(0, par.find('/'))) - 1;
      }
      caras.push_back(c);
    }
  }
  const auto mundo = TriangulosMundo(Glb(*nivel, nodos));
  ASSERT_EQ(caras.size(), mundo.size());
  // The glTF reader walks the children from the last root backwards; both
  // hold the same set of triangles.
  auto clave = [](std::array<std::array<double, 3>, 3> t) {
    for (auto& p : t)
      for (double& x : p) x = std::round(x * 1e5) / 1e5;
    return t;
  };
  std::multiset<std::array<std::array<double, 3>, 3>> deGltf, deObj;
  for (const auto& t : mundo) deGltf.insert(clave(t.p));
  for (const auto& c : caras) deObj.insert(clave({v[c[0]], v[c[1]], v[c[2]]}));
  EXPECT_TRUE(deGltf == deObj);
}

// Without chunk 1 the texels come from the 16-bit pages: 5 bits per colour
// widened to 8, bit 15 as the alpha.
TEST(PaginasNivel, PaginasDe16Bits) {
  escritor::Nivel d = NivelExportable();
  d.paginas32.clear();
  auto n = Abrir(d);
  ASSERT_EQ(PaginasLegibles(n->registro), 2);
  for (auto [p, x, y] : {std::array{0, 0, 0}, {1, 255, 255}, {0, 31, 200}, {1, 11, 0}}) {
    std::uint8_t rgba[4];
    ASSERT_TRUE(TexelPagina(n->registro, p, x, y, rgba));
    const auto t = TexelPatron(p, x, y);
    for (int c = 0; c < 3; ++c) {
      const int cinco = t[c] >> 3;
      EXPECT_EQ(rgba[c], (cinco << 3) | (cinco >> 2)) << p << " " << x << " " << y;
    }
    EXPECT_EQ(rgba[3], t[3]) << p << " " << x << " " << y;
  }
  std::uint8_t rgba[4];
  EXPECT_FALSE(TexelPagina(n->registro, 2, 0, 0, rgba));
  EXPECT_FALSE(TexelPagina(n->registro, 0, 256, 0, rgba));
}

TEST(FormatoDeRuta, PorExtension) {
  FormatoExportacion f;
  EXPECT_TRUE(FormatoDeRuta("a/b.GLB", &f));
  EXPECT_EQ(f, FormatoExportacion::Glb);
  EXPECT_TRUE(FormatoDeRuta("b.gltf", &f));
  EXPECT_EQ(f, FormatoExportacion::Gltf);
  EXPECT_TRUE(FormatoDeRuta("b.obj", &f));
  EXPECT_EQ(f, FormatoExportacion::Obj);
  EXPECT_FALSE(FormatoDeRuta("b.obj/c", &f));
  EXPECT_FALSE(FormatoDeRuta("glb", &f));
}

}  // namespace
