// Every moveable and static of the real levels, when the levels folder
// exists, drawn by the object frame and by a small rasteriser written here
// from the frame's definition: the pieces placed by the export's nodes (the
// tree and the first keyframe), y negated, scaled, pitched, yawed, panned,
// seen from 1000 units along +z with a pi/4 perspective; the two must cover
// the same pixels; and every moveable again at three game frames of each of
// its animations. Also: every object is named from the slot-name table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "export/ObjetosExportados.h"
#include "level/Lista_Mesh.h"
#include "level/trMesh.h"
#include "scene/DibujoObjeto.h"
#include "scene/VisorSinPantalla.h"

namespace {

constexpr int kAncho = 160, kAlto = 192;

using Mat = std::array<double, 16>;  // column-major

Mat Por(const Mat& a, const Mat& b) {
  Mat r{};
  for (int c = 0; c < 4; ++c)
    for (int f = 0; f < 4; ++f)
      for (int k = 0; k < 4; ++k) r[c * 4 + f] += a[k * 4 + f] * b[c * 4 + k];
  return r;
}

// Translation, then the rotation of a unit quaternion, column-major.
Mat Nodo(const NodoExportado& n) {
  const double x = n.rotacion[0], y = n.rotacion[1], z = n.rotacion[2], w = n.rotacion[3];
  Mat m{};
  m[0] = 1 - 2 * (y * y + z * z), m[4] = 2 * (x * y - z * w), m[8] = 2 * (x * z + y * w);
  m[1] = 2 * (x * y + z * w), m[5] = 1 - 2 * (x * x + z * z), m[9] = 2 * (y * z - x * w);
  m[2] = 2 * (x * z - y * w), m[6] = 2 * (y * z + x * w), m[10] = 1 - 2 * (x * x + y * y);
  m[12] = n.traslacion[0], m[13] = n.traslacion[1], m[14] = n.traslacion[2], m[15] = 1;
  return m;
}

struct Pixel {
  double x, y, profundidad;
};

// A game-space point through the frame: y negated, scale, pitch and yaw in
// Direct3D's left-handed sense, pan; the camera 1000 along +z looking back,
// so view x runs against drawn x; then the viewport (y down).
Pixel Proyectar(const std::array<double, 3>& g, const VistaMesh& v, double aspecto) {
  const double x = g[0] * v.escala, y = -g[1] * v.escala, z = g[2] * v.escala;
  const double cx = std::cos(v.rotX), sx = std::sin(v.rotX);
  const double y1 = y * cx - z * sx, z1 = y * sx + z * cx;
  const double cy = std::cos(v.rotY), sy = std::sin(v.rotY);
  const double x2 = x * cy + z1 * sy, z2 = -x * sy + z1 * cy;
  const double vx = -(x2 + v.panX), vy = y1 + v.panY, d = 1000 - z2;
  const double t = std::tan(std::acos(-1.0) / 8);
  const double nx = vx / (d * t * aspecto), ny = vy / (d * t);
  return {(nx + 1) / 2 * kAncho, (1 - ny) / 2 * kAlto, d};
}

// The pixels whose centres the front faces of the posed object cover
// (clockwise on screen, y down: counter-clockwise in these coordinates).
std::vector<bool> Rasterizar(const trNivel& nivel, const Lista_Mesh& lista,
                             const std::vector<NodoExportado>& nodos, const VistaMesh& v) {
  std::vector<bool> cubierto(static_cast<std::size_t>(kAncho) * kAlto, false);
  std::vector<Mat> mundo;
  for (const NodoExportado& n : nodos)
    mundo.push_back(n.padre >= 0 ? Por(mundo[n.padre], Nodo(n)) : Nodo(n));
  for (std::size_t i = 0; i < nodos.size(); ++i) {
    trMesh* m = nullptr;
    if (nodos[i].mesh < 0 || !lista.ObtenerMesh(nodos[i].mesh, &m)) continue;
    std::vector<Pixel> p;
    for (const trVertice& t : m->vertices) {
      const Mat& w = mundo[i];
      const std::array<double, 3> g{w[0] * t.x + w[4] * t.y + w[8] * t.z + w[12],
                                    w[1] * t.x + w[5] * t.y + w[9] * t.z + w[13],
                                    w[2] * t.x + w[6] * t.y + w[10] * t.z + w[14]};
      p.push_back(Proyectar(g, v, 1.0));
    }
    const auto triangulo = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c,
                               std::uint16_t textura) {
      if (a >= p.size() || b >= p.size() || c >= p.size()) return;
      if ((textura & 0x7FFF) >= nivel.objetosTextura.size()) return;
      const Pixel &A = p[a], &B = p[b], &C = p[c];
      if (A.profundidad < 1 || B.profundidad < 1 || C.profundidad < 1) return;
      const double area = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
      if (area <= 0) return;
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min({A.x, B.x, C.x}))));
      const int x1 = std::min(kAncho - 1, static_cast<int>(std::ceil(std::max({A.x, B.x, C.x}))));
      const int y0 = std::max(0, static_cast<int>(std::floor(std::min({A.y, B.y, C.y}))));
      const int y1 = std::min(kAlto - 1, static_cast<int>(std::ceil(std::max({A.y, B.y, C.y}))));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const double px = x + 0.5, py = y + 0.5;
          const double e0 = (B.x - A.x) * (py - A.y) - (B.y - A.y) * (px - A.x);
          const double e1 = (C.x - B.x) * (py - B.y) - (C.y - B.y) * (px - B.x);
          const double e2 = (A.x - C.x) * (py - C.y) - (A.y - C.y) * (px - C.x);
          if (e0 >= 0 && e1 >= 0 && e2 >= 0)
            cubierto[static_cast<std::size_t>(y) * kAncho + x] = true;
        }
    };
    for (int r = 0; r < std::min<int>(m->cantidadRectangulos, m->rectangulos.size()); ++r) {
      const trCuadrado& q = m->rectangulos[r];
      triangulo(q.vertices[0], q.vertices[1], q.vertices[3], q.textura);
      triangulo(q.vertices[1], q.vertices[2], q.vertices[3], q.textura);
    }
    for (int r = 0; r < std::min<int>(m->cantidadTriangulos, m->triangulos.size()); ++r) {
      const trTriangulo& q = m->triangulos[r];
      triangulo(q.vertices[0], q.vertices[1], q.vertices[2], q.textura);
    }
  }
  return cubierto;
}

// Pixels where the two disagree away from any edge: the 3 x 3 around the
// pixel is all of one kind in the other picture. Edges may differ by the
// rasterisers' rules and the float arithmetic.
int Desacuerdos(const std::vector<bool>& a, const std::vector<bool>& b) {
  int n = 0;
  for (int y = 0; y < kAlto; ++y)
    for (int x = 0; x < kAncho; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kAncho + x;
      if (a[i] == b[i]) continue;
      bool uniforme = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int xx = std::clamp(x + dx, 0, kAncho - 1), yy = std::clamp(y + dy, 0, kAlto - 1);
          uniforme = uniforme && b[static_cast<std::size_t>(yy) * kAncho + xx] == b[i] &&
                     a[static_cast<std::size_t>(yy) * kAncho + xx] == a[i];
        }
      n += uniforme;
    }
  return n;
}

class ObjetosReales : public ::testing::TestWithParam<const char*> {};

TEST_P(ObjetosReales, EveryObjectIsNamedAndDrawnWhereTheFramePutsIt) {
  const std::string ruta = std::string(VARIDAZIR_LEVELS_DIR) + "/" + GetParam();
  if (!std::filesystem::exists(ruta)) GTEST_SKIP() << ruta << " is not here";
  std::string motivo;
  auto visor = VisorSinPantalla::Crear(kAncho, kAlto, &motivo);
  if (!visor) GTEST_SKIP() << motivo;
  trRechazo rechazo;
  ASSERT_TRUE(visor->Abrir(ruta.c_str(), false, &rechazo)) << TextoRechazo(rechazo);
  NivelAbierto& nivel = visor->nivel;

  int dibujados = 0, sinPiezas = 0;
  const auto comprobar = [&](trTipoObjeto tipo, std::int32_t i, const std::string& nombre,
                             const CuadroMovible& pose = {}) {
    EXPECT_EQ(nombre.rfind("ID_", 0), std::string::npos) << nombre << " has no name";
    ObjetoPosado objeto;
    std::vector<NodoExportado> nodos;
    const bool posado =
        tipo == trTipoObjeto::Movible
            ? PosarObjetoMovible(nivel.nivel, nivel.objetos, i, &objeto, &motivo, pose) &&
                  NodosDeMovible(nivel.nivel, nivel.objetos.movibles[i], &nodos, &motivo, pose)
            : PosarObjetoEstatico(nivel.objetos, i, &objeto, &motivo) &&
                  NodosDeEstatico(nivel.objetos.estaticos[i], &nodos, &motivo);
    if (!posado) {
      // Only a moveable with no pieces (a slot the game draws nothing for).
      EXPECT_TRUE(tipo == trTipoObjeto::Movible && nivel.objetos.movibles[i].cantidadMeshes == 0)
          << nombre << ": " << motivo;
      ++sinPiezas;
      return;
    }
    // Turned, then fitted: scale and pan as the fit sets them.
    VistaMesh v;
    v.rotX = 0.3f;
    v.rotY = 0.6f;
    SeleccionarObjeto(visor->Dispositivo());
    EncuadrarObjeto(objeto, *nivel.lista, 1.0f, &v, kAncho, kAlto);
    DibujarObjeto(visor->Dispositivo(), v, objeto, *nivel.lista);
    const std::vector<std::uint8_t> px = visor->Ventana().LeerPixeles();
    std::vector<bool> dibujado(static_cast<std::size_t>(kAncho) * kAlto);
    for (std::size_t k = 0; k < dibujado.size(); ++k)
      dibujado[k] = !(px[4 * k] == 255 && px[4 * k + 1] == 0 && px[4 * k + 2] == 255);
    const std::vector<bool> esperado = Rasterizar(nivel.nivel, *nivel.lista, nodos, v);
    EXPECT_GT(std::count(esperado.begin(), esperado.end(), true), 0) << nombre << " shows nothing";
    EXPECT_LE(Desacuerdos(dibujado, esperado), 2)
        << nombre << " (" << (tipo == trTipoObjeto::Movible ? "moveable " : "static ") << i
        << (pose.reposo ? std::string()
                        : ", animation " + std::to_string(pose.animacion) + " frame " +
                              std::to_string(pose.cuadro))
        << ")";
    ++dibujados;
  };
  for (std::size_t i = 0; i < nivel.objetos.movibles.size(); ++i)
    comprobar(trTipoObjeto::Movible, static_cast<std::int32_t>(i),
              nivel.objetos.movibles[i].nombre);
  for (std::size_t i = 0; i < nivel.objetos.estaticos.size(); ++i)
    comprobar(trTipoObjeto::Estatico, static_cast<std::int32_t>(i),
              nivel.objetos.estaticos[i].nombre);
  std::printf("%s: %zu moveables, %zu statics; %d drawn and checked, %d without pieces\n",
              GetParam(), nivel.objetos.movibles.size(), nivel.objetos.estaticos.size(), dibujados,
              sinPiezas);

  // Every animation of every moveable with pieces, at its first, middle and
  // last game frame (between keys wherever the rate allows); a refused frame
  // fails as a moveable without pieces would.
  int poses = 0;
  for (std::size_t i = 0; i < nivel.objetos.movibles.size(); ++i) {
    const trObjetoMovible& m = nivel.objetos.movibles[i];
    if (m.cantidadMeshes == 0) continue;
    for (std::size_t k = 0; k < m.animaciones.size(); ++k) {
      const std::uint32_t n = m.animaciones[k].cuadros;
      if (n == 0) continue;
      for (std::uint32_t f : {0u, n / 2, n - 1}) {
        comprobar(trTipoObjeto::Movible, static_cast<std::int32_t>(i), m.nombre, {k, f, false});
        ++poses;
      }
    }
  }
  std::printf("%s: %d animation frames drawn and checked\n", GetParam(), poses);
}

INSTANTIATE_TEST_SUITE_P(Niveles, ObjetosReales, ::testing::Values("test1.tr4", "title-ng.tr4"));

}  // namespace
