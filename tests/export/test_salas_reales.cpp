// Rooms and the whole level of the real levels, when the levels folder
// exists: every room triangle where its raw records put it with its colour,
// every placed static and item at its place and turn, and the Khronos
// validator over every room and the level.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "ayuda_salas.h"
#include "export/ArchivosExportados.h"
#include "export/EscenaExportada.h"
#include "export/Exportar.h"
#include "export/SalasExportadas.h"
#include "level/trObjetos.h"
#include "level/trSalas.h"

namespace {

struct NivelReal {
  trNivel registro;
  std::unique_ptr<Lista_Mesh> lista;
  trObjetosNivel objetos;
  trSalasNivel salas;
  int paginas = 0;
};

const char* const kNiveles[] = {"test1.tr4", "title-ng.tr4"};

std::unique_ptr<NivelReal> AbrirReal(const char* nombre) {
  const std::string ruta = std::string(VARIDAZIR_LEVELS_DIR) + "/" + nombre;
  if (!std::filesystem::exists(ruta)) return nullptr;
  auto n = std::make_unique<NivelReal>();
  EXPECT_EQ(LeerNivel(ruta.c_str(), &n->registro), 1) << ruta;
  Lista_Mesh* lista = nullptr;
  LeerMeshes(n->registro.palabrasMesh.data(), 2 * n->registro.cantidadPalabrasMesh, &lista);
  n->lista.reset(lista);
  n->objetos = LeerObjetos(n->registro, n->lista.get());
  n->salas = LeerSalas(n->registro, n->objetos);
  n->paginas = static_cast<int>(n->registro.bloque1.size() >> 18);
  return n;
}

GlbLeido Glb(const NivelReal& n, const std::vector<NodoExportado>& nodos) {
  EscenaExportada e;
  std::string motivo;
  EXPECT_TRUE(ConstruirEscena(n.registro, *n.lista, n.salas.salas, nodos, {}, &e, &motivo))
      << motivo;
  std::vector<ArchivoExportado> a;
  EXPECT_TRUE(ArchivosEscena(e, FormatoExportacion::Glb, "x.glb", &a, &motivo)) << motivo;
  GlbLeido g;
  EXPECT_TRUE(!a.empty() && LeerGlb(a[0].bytes, &g));
  return g;
}

// Each room on its own and within the level: its triangles where its raw
// records put them, each vertex with its colour under the one scale the
// file states, and as many as its faces give (a rectangle two).
TEST(ExportarSalasReales, CadaTrianguloDondeLoPonenSusRegistros) {
  for (const char* nombre : kNiveles) {
    auto n = AbrirReal(nombre);
    if (!n) GTEST_SKIP() << "sin niveles reales en " << VARIDAZIR_LEVELS_DIR;
    ASSERT_GT(n->salas.salas.size(), 0u);
    const GlbLeido nivel = Glb(*n, NodosDeNivel(n->registro, n->objetos, n->salas, false, nullptr));
    const int escala = nivel.doc["asset"]["extras"]["light_scale"];
    EXPECT_EQ(escala, kEscalaLuzSala);
    for (int i = 0; i < static_cast<int>(n->salas.salas.size()); ++i) {
      std::vector<NodoExportado> nodos;
      std::string motivo;
      ASSERT_TRUE(NodosDeSala(n->salas, i, &nodos, &motivo)) << motivo;
      const GlbLeido g = Glb(*n, nodos);
      EXPECT_EQ(g.doc["asset"]["extras"]["light_scale"], escala);
      int nulos = 0;
      const auto esperados = TriangulosSala(n->registro, i, n->paginas, escala, &nulos);
      const auto leidos = TriangulosNodo(g, 0);
      EXPECT_TRUE(MismosTriangulos(leidos, esperados)) << nombre << " sala " << i;
      const trSala& s = n->registro.salas[i];
      EXPECT_EQ(
          static_cast<int>(leidos.size()) + nulos,
          2 * std::max<int>(0, s.cantidadRectangulos) + std::max<int>(0, s.cantidadTriangulos))
          << nombre << " sala " << i;
      const int enNivel = NodoLlamado(nivel, "room-" + std::to_string(i));
      if (n->salas.salas[i].esAlterna) {
        EXPECT_EQ(enNivel, -1) << nombre << " sala " << i;
      } else {
        ASSERT_GE(enNivel, 0) << nombre << " sala " << i;
        EXPECT_TRUE(MismosTriangulos(TriangulosNodo(nivel, enNivel), esperados))
            << nombre << " sala " << i;
      }
    }
  }
}

// Every static placed in a drawn room, in room order, and every item the
// level draws, at its world place and turn; a static's nodes share one mesh
// per static.
TEST(ExportarSalasReales, EstaticosEItemsEnSuSitioYGiro) {
  for (const char* nombre : kNiveles) {
    auto n = AbrirReal(nombre);
    if (!n) GTEST_SKIP() << "sin niveles reales en " << VARIDAZIR_LEVELS_DIR;
    for (bool volteado : {false, true}) {
      OmitidosNivel omitidos;
      const GlbLeido g =
          Glb(*n, NodosDeNivel(n->registro, n->objetos, n->salas, volteado, &omitidos));
      EXPECT_TRUE(omitidos.motivos.empty()) << omitidos.motivos.front();
      std::vector<int> estaticos, items;
      for (std::size_t i = 0; i < g.doc["nodes"].size(); ++i) {
        const std::string x = g.doc["nodes"][i]["name"];
        if (x.rfind("static-", 0) == 0) estaticos.push_back(static_cast<int>(i));
        if (x.rfind("item-", 0) == 0) items.push_back(static_cast<int>(i));
      }
      std::size_t k = 0;
      std::map<int, int> mallaDe;  // static id -> glTF mesh
      for (const trSalaNivel& s : n->salas.salas) {
        if (s.esAlterna) continue;
        const trSalaNivel& dibujada =
            volteado && s.alterna >= 0 ? n->salas.salas[static_cast<std::size_t>(s.alterna)] : s;
        for (const trEstaticoColocado& e : dibujada.estaticos) {
          ASSERT_LT(k, estaticos.size()) << nombre;
          const auto& nodo = g.doc["nodes"][estaticos[k]];
          EXPECT_EQ(
              nodo["name"].get<std::string>().rfind("static-" + std::to_string(e.id) + "-", 0), 0u);
          EXPECT_TRUE(
              ColocadoYGirado(g, estaticos[k], e.rotacion, {double(e.x), double(e.y), double(e.z)}))
              << nombre;
          EXPECT_EQ(nodo["extras"]["tint_15bit"], e.color);
          const auto [it, nuevo] = mallaDe.try_emplace(e.id, nodo["mesh"].get<int>());
          EXPECT_EQ(it->second, nodo["mesh"].get<int>()) << nombre << " estático " << e.id;
          ++k;
        }
      }
      EXPECT_EQ(k, estaticos.size()) << nombre;
      ASSERT_EQ(items.size(), n->salas.items.size()) << nombre;
      for (std::size_t i = 0; i < items.size(); ++i) {
        const trItemNivel& it = n->salas.items[i];
        EXPECT_EQ(g.doc["nodes"][items[i]]["name"].get<std::string>().rfind(
                      "item-" + std::to_string(it.indice) + "-", 0),
                  0u);
        EXPECT_TRUE(ColocadoYGirado(g, items[i], static_cast<std::uint16_t>(it.angulo),
                                    {double(it.x), double(it.y), double(it.z)}))
            << nombre;
      }
    }
  }
}

// The level, normal and flipped, holds no triangle of zero area, in the
// glTF (each mesh's own positions, exact at 1/1024) and in the OBJ (placed,
// where a turn leaves a zero area a rounding away from zero, so within
// 1e-9 of the product of the edges); the count left out is the one its
// rooms' and meshes' records give, each mesh counted once.
TEST(ExportarSalasReales, ElNivelNoTieneTriangulosDeAreaCero) {
  for (const char* nombre : kNiveles) {
    auto n = AbrirReal(nombre);
    if (!n) GTEST_SKIP() << "sin niveles reales en " << VARIDAZIR_LEVELS_DIR;
    for (bool volteado : {false, true}) {
      const std::vector<NodoExportado> nodos =
          NodosDeNivel(n->registro, n->objetos, n->salas, volteado, nullptr);
      EscenaExportada e;
      std::string motivo;
      ASSERT_TRUE(ConstruirEscena(n->registro, *n->lista, n->salas.salas, nodos, {}, &e, &motivo))
          << motivo;
      int esperados = 0;
      std::set<int> meshes;
      for (const NodoExportado& x : nodos) {
        if (x.sala >= 0) TriangulosSala(n->registro, x.sala, n->paginas, 2, &esperados);
        trMesh* m = nullptr;
        if (x.mesh >= 0 && meshes.insert(x.mesh).second && n->lista->ObtenerMesh(x.mesh, &m))
          TriangulosNivel(n->registro, *m, n->paginas, &esperados);
      }
      EXPECT_EQ(e.triangulosDegenerados, esperados) << nombre << (volteado ? " volteado" : "");
      std::printf("%s%s: %lld triángulos de área cero omitidos de %lld\n", nombre,
                  volteado ? " (volteado)" : "", static_cast<long long>(e.triangulosDegenerados),
                  static_cast<long long>(e.triangulos + e.triangulosDegenerados));

      std::vector<ArchivoExportado> glb, obj;
      ASSERT_TRUE(ArchivosEscena(e, FormatoExportacion::Glb, "x.glb", &glb, &motivo)) << motivo;
      ASSERT_TRUE(ArchivosEscena(e, FormatoExportacion::Obj, "x.obj", &obj, &motivo)) << motivo;
      GlbLeido g;
      ASSERT_TRUE(LeerGlb(glb[0].bytes, &g));
      std::int64_t enArchivo = 0;
      for (std::size_t m = 0; m < g.doc["meshes"].size(); ++m)
        for (const TrianguloLeido& t : TriangulosGlb(g, static_cast<int>(m))) {
          EXPECT_FALSE(AreaCero(t.p[0], t.p[1], t.p[2])) << nombre << " malla " << m;
          ++enArchivo;
        }
      EXPECT_EQ(enArchivo, e.triangulos) << nombre;
      EXPECT_EQ(TriangulosObjAreaCero(obj[0].bytes), 0) << nombre;
    }
  }
}

// The Khronos validator (see test_niveles_reales.cpp) over every room and
// the level, normal and flipped, as .glb, and the level as .gltf: 0 errors.
TEST(ExportarSalasReales, ValidadorDeKhronosSinErrores) {
  const std::string herramienta = VARIDAZIR_GLTF_TOOLS;
  if (std::system("node --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "sin node: no se valida con glTF-Validator";
  if (!std::filesystem::exists(herramienta + "/node_modules/gltf-validator"))
    GTEST_SKIP() << "falta gltf-validator: ejecute scripts/install-deps.sh";
  const std::string carpeta = testing::TempDir() + "/salas_validar_" + std::to_string(::getpid());
  std::filesystem::create_directories(carpeta);
  int archivos = 0;
  for (const char* nombre : kNiveles) {
    auto n = AbrirReal(nombre);
    if (!n) GTEST_SKIP() << "sin niveles reales en " << VARIDAZIR_LEVELS_DIR;
    const std::string base = carpeta + "/" + std::filesystem::path(nombre).stem().string();
    std::string motivo;
    for (int i = 0; i < static_cast<int>(n->salas.salas.size()); ++i) {
      std::vector<NodoExportado> nodos;
      ASSERT_TRUE(NodosDeSala(n->salas, i, &nodos, &motivo)) << motivo;
      ASSERT_TRUE(ExportarArchivo(n->registro, *n->lista, n->salas.salas, nodos, {},
                                  base + "-room-" + std::to_string(i) + ".glb", nullptr, &motivo))
          << motivo;
      ++archivos;
    }
    for (const char* archivo : {"-level.glb", "-level-flipped.glb", "-level.gltf"}) {
      const bool volteado = std::string(archivo).find("flipped") != std::string::npos;
      ASSERT_TRUE(
          ExportarArchivo(n->registro, *n->lista, n->salas.salas,
                          NodosDeNivel(n->registro, n->objetos, n->salas, volteado, nullptr), {},
                          base + archivo, nullptr, &motivo))
          << motivo;
      ++archivos;
    }
  }
  const std::string orden = "node '" + herramienta + "/validar_gltf.mjs' '" + carpeta + "'";
  std::FILE* p = popen(orden.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string salida;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, p)) salida += buffer;
  const int estado = pclose(p);
  std::filesystem::remove_all(carpeta);
  const std::string total = "total: " + std::to_string(archivos) + " archivos, 0 errores";
  EXPECT_NE(salida.find(total), std::string::npos) << salida.substr(0, 4000);
  EXPECT_EQ(estado, 0);
}

}  // namespace
