// Exports of every mesh of the real levels, when the levels folder exists:
// triangles, positions, winding against the stored normals, atlas texels,
// and the Khronos glTF validator over the files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "DibujoGlb.h"
#include "ayuda_export.h"
#include "export/ArchivosExportados.h"
#include "export/EscenaExportada.h"
#include "export/Exportar.h"
#include "export/ObjetosExportados.h"
#include "level/trObjetos.h"

namespace {

struct NivelReal {
  trNivel registro;
  std::unique_ptr<Lista_Mesh> lista;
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
  return n;
}

// Every moveable and static that can be placed, with the file name --all
// gives it; each one left out is a test failure.
std::vector<std::pair<std::vector<NodoExportado>, std::string>> NodosDeObjetos(const NivelReal& n) {
  const trObjetosNivel o = LeerObjetos(n.registro, n.lista.get());
  std::vector<std::pair<std::vector<NodoExportado>, std::string>> r;
  std::string motivo;
  for (const trObjetoMovible& m : o.movibles) {
    std::vector<NodoExportado> nodos;
    EXPECT_TRUE(NodosDeMovible(n.registro, m, &nodos, &motivo)) << motivo;
    r.push_back({nodos, NombreArchivoObjeto(trTipoObjeto::Movible, m.id, m.nombre)});
  }
  for (const trObjetoEstatico& e : o.estaticos) {
    std::vector<NodoExportado> nodos;
    EXPECT_TRUE(NodosDeEstatico(e, &nodos, &motivo)) << motivo;
    r.push_back({nodos, NombreArchivoObjeto(trTipoObjeto::Estatico, e.id, e.nombre)});
  }
  return r;
}

std::vector<std::uint8_t> Glb(const NivelReal& n, const std::vector<NodoExportado>& nodos) {
  EscenaExportada e;
  std::string motivo;
  EXPECT_TRUE(ConstruirEscena(n.registro, *n.lista, nodos, {}, &e, &motivo)) << motivo;
  std::vector<ArchivoExportado> a;
  EXPECT_TRUE(ArchivosEscena(e, FormatoExportacion::Glb, "m.glb", &a, &motivo)) << motivo;
  return a.empty() ? std::vector<std::uint8_t>{} : a[0].bytes;
}

TEST(ExportarNivelesReales, CadaMeshDaSusTriangulosPosicionesYTexeles) {
  for (const char* nombre : kNiveles) {
    auto n = AbrirReal(nombre);
    if (!n) GTEST_SKIP() << "sin niveles reales en " << VARIDAZIR_LEVELS_DIR;
    ASSERT_GT(n->lista->Cantidad(), 0);
    for (int i = 0; i < n->lista->Cantidad(); ++i) {
      GlbLeido g;
      ASSERT_TRUE(LeerGlb(Glb(*n, NodosDeMesh(i)), &g)) << nombre << " mesh " << i;
      trMesh* m = nullptr;
      n->lista->ObtenerMesh(i, &m);
      EXPECT_TRUE(ComprobarMeshGlb(n->registro, *m, g, 0, kEscalaExportacion))
          << nombre << " mesh " << i;
    }
  }
}

// In the exported space the counter-clockwise normal of a triangle should
// point along the mesh's stored normals, carried over by the same half turn
// (x, y, z) -> (-x, -y, z). The game's data is not perfect, so most faces,
// not all, must agree.
TEST(ExportarNivelesReales, LosFrentesMiranComoLasNormalesGuardadas) {
  for (const char* nombre : kNiveles) {
    auto n = AbrirReal(nombre);
    if (!n) GTEST_SKIP() << "sin niveles reales en " << VARIDAZIR_LEVELS_DIR;
    long long conNormales = 0, deAcuerdo = 0;
    for (int i = 0; i < n->lista->Cantidad(); ++i) {
      trMesh* m = nullptr;
      n->lista->ObtenerMesh(i, &m);
      if (m->normales.size() != m->vertices.size() || m->normales.empty()) continue;
      GlbLeido g;
      ASSERT_TRUE(LeerGlb(Glb(*n, NodosDeMesh(i)), &g));
      const auto leidos =
          g.doc.contains("meshes") ? TriangulosGlb(g, 0) : std::vector<TrianguloLeido>{};
      const auto nivel =
          TriangulosNivel(n->registro, *m, static_cast<int>(n->registro.bloque1.size() >> 18));
      ASSERT_EQ(leidos.size(), nivel.size());
      for (std::size_t t = 0; t < leidos.size(); ++t) {
        const auto& p = leidos[t].p;
        const double a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double b[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                             a[0] * b[1] - a[1] * b[0]};
        double normal[3] = {0, 0, 0};
        for (int v : nivel[t].vertices) {
          normal[0] -= m->normales[v].x;
          normal[1] -= m->normales[v].y;
          normal[2] += m->normales[v].z;
        }
        const double d = c[0] * normal[0] + c[1] * normal[1] + c[2] * normal[2];
        if (d == 0) continue;  // degenerate face or normals that cancel
        ++conNormales;
        deAcuerdo += d > 0;
      }
    }
    ASSERT_GT(conNormales, 1000) << nombre;
    EXPECT_GT(static_cast<double>(deAcuerdo) / conNormales, 0.9)
        << nombre << ": " << deAcuerdo << " de " << conNormales;
  }
}

// The Khronos validator (tools/gltf, installed by scripts/install-deps.sh)
// over .glb files of every mesh and a few .gltf, and of every object, the
// moveables with their animations: 0 errors.
TEST(ExportarNivelesReales, ValidadorDeKhronosSinErrores) {
  const std::string herramienta = VARIDAZIR_GLTF_TOOLS;
  if (std::system("node --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "sin node: no se valida con glTF-Validator";
  if (!std::filesystem::exists(herramienta + "/node_modules/gltf-validator"))
    GTEST_SKIP() << "falta gltf-validator: ejecute scripts/install-deps.sh";
  const std::string carpeta = testing::TempDir() + "/export_validar_" + std::to_string(::getpid());
  std::filesystem::create_directories(carpeta);
  int archivos = 0;
  for (const char* nombre : kNiveles) {
    auto n = AbrirReal(nombre);
    if (!n) GTEST_SKIP() << "sin niveles reales en " << VARIDAZIR_LEVELS_DIR;
    const std::string base = carpeta + "/" + std::filesystem::path(nombre).stem().string();
    for (int i = 0; i < n->lista->Cantidad(); ++i) {
      std::string motivo;
      for (const char* extension : {".glb", ".gltf"}) {
        if (std::string(extension) == ".gltf" && i % 50 != 0) continue;
        ASSERT_TRUE(ExportarArchivo(n->registro, *n->lista, NodosDeMesh(i), {},
                                    base + "-" + std::to_string(i) + extension, nullptr, &motivo))
            << motivo;
        ++archivos;
      }
    }
    // Every moveable with all its animations, hidden ones included, and
    // every static, as --all writes them; LARA also as .gltf.
    const trObjetosNivel o = LeerObjetos(n->registro, n->lista.get());
    for (const trObjetoMovible& m : o.movibles) {
      const std::string archivo = NombreArchivoObjeto(trTipoObjeto::Movible, m.id, m.nombre);
      for (const std::string& ruta : {base + "-" + archivo, base + "-" + m.nombre + ".gltf"}) {
        if (ruta.ends_with(".gltf") && m.id != kIdLara) continue;
        std::string motivo;
        ExportacionPreparada p;
        ASSERT_TRUE(PrepararMovible(n->registro, *n->lista, m, {}, {}, ruta, &p, &motivo) &&
                    EscribirExportacion(p, nullptr, &motivo))
            << motivo;
        ++archivos;
      }
    }
    for (const trObjetoEstatico& e : o.estaticos) {
      std::vector<NodoExportado> nodos;
      std::string motivo;
      ASSERT_TRUE(
          NodosDeEstatico(e, &nodos, &motivo) &&
          ExportarArchivo(n->registro, *n->lista, nodos, {},
                          base + "-" + NombreArchivoObjeto(trTipoObjeto::Estatico, e.id, e.nombre),
                          nullptr, &motivo))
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

namespace {

// Each object's triangles are those of its pieces' meshes, every piece
// placed: as many as the level's faces give, piece by piece.
TEST(ExportarNivelesReales, CadaObjetoConLosTriangulosDeSusPiezas) {
  for (const char* nombre : kNiveles) {
    auto n = AbrirReal(nombre);
    if (!n) GTEST_SKIP() << "sin niveles reales en " << VARIDAZIR_LEVELS_DIR;
    const int paginas = static_cast<int>(n->registro.bloque1.size() >> 18);
    for (const auto& [nodos, archivo] : NodosDeObjetos(*n)) {
      std::size_t esperados = 0;
      for (const NodoExportado& x : nodos) {
        trMesh* m = nullptr;
        if (x.mesh >= 0 && n->lista->ObtenerMesh(x.mesh, &m))
          esperados += TriangulosNivel(n->registro, *m, paginas).size();
      }
      GlbLeido g;
      ASSERT_TRUE(LeerGlb(Glb(*n, nodos), &g)) << archivo;
      EXPECT_EQ(TriangulosMundo(g).size(), esperados) << nombre << " " << archivo;
      EXPECT_EQ(g.doc["nodes"].size(), nodos.size()) << archivo;
    }
  }
}

// The rest frame stores the bounding box of the moveable in that pose; a
// moveable drawn at its rest pose from the file fills that box. Objects
// that borrow other objects' meshes (Lara's weapon sets, placeholders) have
// boxes of their own making, so most must agree, and Lara's skin must.
TEST(ExportarNivelesReales, PoseDeReposoLlenaLaCajaDeSuCuadro) {
  auto n = AbrirReal("test1.tr4");
  if (!n) GTEST_SKIP() << "sin niveles reales en " << VARIDAZIR_LEVELS_DIR;
  const trObjetosNivel o = LeerObjetos(n->registro, n->lista.get());
  int conCaja = 0, deAcuerdo = 0;
  bool laraDeAcuerdo = false;
  for (const trObjetoMovible& m : o.movibles) {
    if (m.animacion == 0xFFFF) continue;
    std::vector<NodoExportado> nodos;
    std::string motivo;
    ASSERT_TRUE(NodosDeMovible(n->registro, m, &nodos, &motivo)) << motivo;
    GlbLeido g;
    ASSERT_TRUE(LeerGlb(Glb(*n, nodos), &g));
    const auto tris = TriangulosMundo(g);
    if (tris.empty()) continue;
    // The box in exported space: (x, y, z) -> (-x, -y, z), 1/1024.
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (const auto& t : tris)
      for (const auto& p : t.p)
        for (int c = 0; c < 3; ++c) {
          lo[c] = std::min(lo[c], p[c] * 1024);
          hi[c] = std::max(hi[c], p[c] * 1024);
        }
    const std::uint16_t* w = &n->registro.cuadros[m.desplazamientoCuadro / 2];
    auto s = [&](int i) { return static_cast<double>(static_cast<std::int16_t>(w[i])); };
    const double caja[6] = {-s(1), -s(0), -s(3), -s(2), s(4), s(5)};
    const double nuestra[6] = {lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]};
    bool igual = true;
    for (int i = 0; i < 6; ++i) igual = igual && std::abs(caja[i] - nuestra[i]) <= 3;
    ++conCaja;
    deAcuerdo += igual;
    if (m.nombre == "LARA_SKIN") laraDeAcuerdo = igual;
  }
  EXPECT_TRUE(laraDeAcuerdo);
  EXPECT_GT(conCaja, 40);
  EXPECT_GT(deAcuerdo * 5, conCaja * 3) << deAcuerdo << " de " << conCaja;
}

// Lara's skin at rest pose, drawn from the file from behind (she faces the
// game's +z): standing, far taller than wide. The picture is left in the
// test's temporary folder for a person to look at.
TEST(ExportarNivelesReales, LaraDeReposoDibujadaDesdeElArchivo) {
  auto n = AbrirReal("test1.tr4");
  if (!n) GTEST_SKIP() << "sin niveles reales en " << VARIDAZIR_LEVELS_DIR;
  for (const auto& [nodos, archivo] : NodosDeObjetos(*n)) {
    if (archivo != "moveable-8-LARA_SKIN.glb") continue;
    GlbLeido g;
    ASSERT_TRUE(LeerGlb(Glb(*n, nodos), &g));
    const Lienzo l = DibujarGlb(g, 256);
    GuardarLienzo(l, testing::TempDir() + "/lara_reposo.png");
    int x0 = 256, x1 = -1, y0 = 256, y1 = -1;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const std::uint8_t* p = &l.rgba[(y * 256 + x) * 4];
        if (p[0] == 255 && p[1] == 0 && p[2] == 255) continue;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    EXPECT_GT(y1 - y0, 3 * (x1 - x0)) << "de pie: " << x1 - x0 << " x " << y1 - y0;
    return;
  }
  FAIL() << "test1.tr4 sin LARA_SKIN";
}

}  // namespace
