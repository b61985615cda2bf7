// Every moveable of the real levels, when the levels folder exists, exported
// with all its animations and played back: at every game frame f of every
// animation (t = f / 30), every vertex of the file must sit where a posing
// written here from the level's raw records puts it (within 2 mm), and each
// clip must end at (n - 1) / 30 s.
//
// The posing here reads the animation records, the keys' words, the angle
// sets and the mesh tree straight from the level's sections, turns each
// piece by matrices about y, x and z (y . x . z), and goes between keys by
// its own quaternion interpolation; it shares nothing with the exporter but
// the list of which animations are whose and which mesh each piece wears.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>

#include "ReproducirGltf.h"
#include "ayuda_export.h"
#include "export/Exportar.h"
#include "level/trObjetos.h"

namespace {

struct NivelReal {
  trNivel registro;
  std::unique_ptr<Lista_Mesh> lista;
  trObjetosNivel objetos;
};

std::unique_ptr<NivelReal> Abrir(const char* nombre) {
  const std::string ruta = std::string(VARIDAZIR_LEVELS_DIR) + "/" + nombre;
  if (!std::filesystem::exists(ruta)) return nullptr;
  auto n = std::make_unique<NivelReal>();
  EXPECT_EQ(LeerNivel(ruta.c_str(), &n->registro), 1) << ruta;
  Lista_Mesh* lista = nullptr;
  LeerMeshes(n->registro.palabrasMesh.data(), 2 * n->registro.cantidadPalabrasMesh, &lista);
  n->lista.reset(lista);
  n->objetos = LeerObjetos(n->registro, n->lista.get());
  return n;
}

using Cuat = std::array<double, 4>;
using Mat3 = std::array<double, 9>;  // row-major

Mat3 Mul(const Mat3& a, const Mat3& b) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
  return r;
}

// A right-handed turn by `a` radians about axis 0 (x), 1 (y) or 2 (z).
Mat3 Giro(int eje, double a) {
  const double c = std::cos(a), s = std::sin(a);
  switch (eje) {
    case 0:
      return {1, 0, 0, 0, c, -s, 0, s, c};
    case 1:
      return {c, 0, s, 0, 1, 0, -s, 0, c};
    default:
      return {c, -s, 0, s, c, 0, 0, 0, 1};
  }
}

// The unit quaternion of a rotation matrix.
Cuat DeMatriz(const Mat3& m) {
  const double traza = m[0] + m[4] + m[8];
  Cuat q;
  if (traza > 0) {
    const double s = 2 * std::sqrt(1 + traza);
    q = {(m[7] - m[5]) / s, (m[2] - m[6]) / s, (m[3] - m[1]) / s, s / 4};
  } else if (m[0] > m[4] && m[0] > m[8]) {
    const double s = 2 * std::sqrt(1 + m[0] - m[4] - m[8]);
    q = {s / 4, (m[1] + m[3]) / s, (m[2] + m[6]) / s, (m[7] - m[5]) / s};
  } else if (m[4] > m[8]) {
    const double s = 2 * std::sqrt(1 + m[4] - m[0] - m[8]);
    q = {(m[1] + m[3]) / s, s / 4, (m[5] + m[7]) / s, (m[2] - m[6]) / s};
  } else {
    const double s = 2 * std::sqrt(1 + m[8] - m[0] - m[4]);
    q = {(m[2] + m[6]) / s, (m[5] + m[7]) / s, s / 4, (m[3] - m[1]) / s};
  }
  return q;
}

Mat3 DeCuaternion(const Cuat& q) {
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  return {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
          2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
          2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
}

// From a to b at t, along the shorter arc.
Cuat Arco(const Cuat& a, Cuat b, double t) {
  double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  if (d < 0) {
    for (double& x : b) x = -x;
    d = -d;
  }
  const double angulo = std::acos(std::min(1.0, d));
  double pa = 1 - t, pb = t;
  if (angulo > 1e-9) {
    pa = std::sin((1 - t) * angulo) / std::sin(angulo);
    pb = std::sin(t * angulo) / std::sin(angulo);
  }
  Cuat r;
  for (int i = 0; i < 4; ++i) r[i] = pa * a[i] + pb * b[i];
  const double l = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
  for (double& x : r) x /= l;
  return r;
}

std::uint32_t Leer32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Leer16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// One animation of one moveable read from the raw sections.
struct AnimacionCruda {
  std::uint32_t cuadros = 0, ritmo = 1;
  // Per key: the root offset and each piece's rotation.
  std::vector<std::array<double, 3>> desplazamientos;
  std::vector<std::vector<Cuat>> giros;
};

AnimacionCruda LeerCruda(const trNivel& nivel, std::uint32_t indice, int piezas) {
  const std::uint8_t* r = nivel.animaciones.at(indice).bytes;
  AnimacionCruda a;
  const std::uint32_t palabra = Leer32(r) / 2;
  a.ritmo = r[4] == 0 ? 1 : r[4];
  const std::uint32_t tamano = r[5];
  const std::uint16_t primero = Leer16(r + 24), ultimo = Leer16(r + 26);
  a.cuadros = ultimo >= primero && ultimo != 0xFFFF ? ultimo - primero + 1u : 1u;
  const std::uint32_t claves = (a.cuadros - 1 + a.ritmo - 1) / a.ritmo + 1;
  const double vuelta = 2 * std::numbers::pi;
  for (std::uint32_t k = 0; k < claves; ++k) {
    const std::uint16_t* w = &nivel.cuadros.at(palabra + k * tamano);
    a.desplazamientos.push_back({static_cast<double>(static_cast<std::int16_t>(w[6])),
                                 static_cast<double>(static_cast<std::int16_t>(w[7])),
                                 static_cast<double>(static_cast<std::int16_t>(w[8]))});
    std::vector<Cuat> giros;
    std::size_t i = 9;
    for (int p = 0; p < piezas; ++p) {
      const std::uint16_t w0 = nivel.cuadros.at(palabra + k * tamano + i);
      Mat3 m;
      if ((w0 >> 14) != 0) {
        m = Giro((w0 >> 14) - 1, (w0 & 0xFFF) * vuelta / 4096);
        i += 1;
      } else {
        const std::uint32_t v =
            static_cast<std::uint32_t>(w0) << 16 | nivel.cuadros.at(palabra + k * tamano + i + 1);
        m = Mul(Mul(Giro(1, ((v >> 10) & 0x3FF) * vuelta / 1024),
                    Giro(0, ((v >> 20) & 0x3FF) * vuelta / 1024)),
                Giro(2, (v & 0x3FF) * vuelta / 1024));
        i += 2;
      }
      giros.push_back(DeMatriz(m));
    }
    a.giros.push_back(giros);
  }
  return a;
}

// Each piece's parent and offset from the raw mesh-tree words.
struct Arbol {
  std::vector<int> padres;
  std::vector<std::array<double, 3>> desplazamientos;
};

Arbol LeerArbol(const trNivel& nivel, const trObjetoMovible& m) {
  Arbol a;
  a.padres.push_back(-1);
  a.desplazamientos.push_back({0, 0, 0});
  std::vector<int> pila;
  int padre = 0;
  for (int k = 1; k < m.cantidadMeshes; ++k) {
    std::int32_t w[4];
    for (int c = 0; c < 4; ++c)
      w[c] = static_cast<std::int32_t>(
          Leer32(nivel.arbolesMesh.at(m.indiceArbol + 4 * (k - 1) + c).bytes));
    if ((w[0] & 1) && !pila.empty()) {
      padre = pila.back();
      pila.pop_back();
    }
    if (w[0] & 2) pila.push_back(padre);
    a.padres.push_back(padre);
    a.desplazamientos.push_back({double(w[1]), double(w[2]), double(w[3])});
    padre = k;
  }
  return a;
}

// World placement of every piece at game frame f, in the exported space:
// rotation (row-major) and translation, in metres.
struct Colocacion {
  Mat3 r;
  std::array<double, 3> t;
};

std::vector<Colocacion> PosarCrudo(const AnimacionCruda& a, const Arbol& arbol, std::uint32_t f) {
  const std::uint32_t k = f / a.ritmo;
  const double t = static_cast<double>(f % a.ritmo) / a.ritmo;
  const std::size_t siguiente = t > 0 ? k + 1 : k;
  std::vector<Colocacion> mundo(arbol.padres.size());
  for (std::size_t p = 0; p < arbol.padres.size(); ++p) {
    const Mat3 r = DeCuaternion(Arco(a.giros[k][p], a.giros[siguiente][p], t));
    std::array<double, 3> d = arbol.desplazamientos[p];
    if (p == 0)
      for (int c = 0; c < 3; ++c)
        d[c] = a.desplazamientos[k][c] +
               t * (a.desplazamientos[siguiente][c] - a.desplazamientos[k][c]);
    if (arbol.padres[p] < 0) {
      mundo[p] = {r, d};
    } else {
      const Colocacion& q = mundo[arbol.padres[p]];
      std::array<double, 3> x{};
      for (int i = 0; i < 3; ++i)
        x[i] = q.r[i * 3] * d[0] + q.r[i * 3 + 1] * d[1] + q.r[i * 3 + 2] * d[2] + q.t[i];
      mundo[p] = {Mul(q.r, r), x};
    }
  }
  // The game's (x, y, z) is the file's (-x, -y, z), at 1/1024.
  const double signo[3] = {-1, -1, 1};
  for (Colocacion& c : mundo) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) c.r[i * 3 + j] *= signo[i] * signo[j];
      c.t[i] *= signo[i] / 1024;
    }
  }
  return mundo;
}

class AnimacionesReales : public testing::TestWithParam<const char*> {};

TEST_P(AnimacionesReales, CadaVerticeEnCadaCuadroDondeLoPoneElNivel) {
  auto n = Abrir(GetParam());
  if (!n) GTEST_SKIP() << "sin niveles reales en " << VARIDAZIR_LEVELS_DIR;
  long long cuadros = 0, clips = 0, vertices = 0;
  double peor = 0;
  for (const trObjetoMovible& m : n->objetos.movibles) {
    if (m.cantidadMeshes == 0) continue;
    ExportacionPreparada p;
    std::string motivo;
    ASSERT_TRUE(PrepararMovible(n->registro, *n->lista, m, {}, {}, "m.glb", &p, &motivo)) << motivo;
    GlbLeido g;
    ASSERT_TRUE(LeerGlb(p.archivos[0].bytes, &g)) << m.nombre;
    const std::size_t animaciones = g.doc.contains("animations") ? g.doc["animations"].size() : 0;
    ASSERT_EQ(animaciones, m.animaciones.size()) << m.nombre;
    const Arbol arbol = LeerArbol(n->registro, m);
    const std::vector<TransformeNodo> reposo = TransformesGltf(g);
    // Each node's file vertices and how far the farthest lies from its origin.
    std::vector<std::vector<std::array<double, 3>>> puntos(reposo.size());
    std::vector<double> radio(reposo.size(), 0);
    for (std::size_t i = 0; i < reposo.size(); ++i) {
      if (!g.doc["nodes"][i].contains("mesh")) continue;
      for (const auto& prim : g.doc["meshes"][g.doc["nodes"][i]["mesh"].get<int>()]["primitives"]) {
        const std::vector<double> x = Accesor(g, prim["attributes"]["POSITION"]);
        for (std::size_t v = 0; v + 2 < x.size(); v += 3) {
          puntos[i].push_back({x[v], x[v + 1], x[v + 2]});
          radio[i] = std::max(radio[i], std::hypot(x[v], x[v + 1], x[v + 2]));
        }
      }
    }
    for (std::size_t k = 0; k < animaciones; ++k) {
      const AnimacionCruda cruda =
          LeerCruda(n->registro, m.animaciones[k].indice, m.cantidadMeshes);
      ASSERT_EQ(cruda.cuadros, m.animaciones[k].cuadros) << m.nombre << " " << k;
      const std::vector<CanalGltf> canales = CanalesGltf(g, static_cast<int>(k));
      for (const CanalGltf& c : canales) {
        EXPECT_EQ(c.tiempos.front(), 0);
        ASSERT_EQ(c.tiempos.back(), static_cast<float>((cruda.cuadros - 1) / 30.0))
            << m.nombre << " " << k;
        for (std::size_t i = 1; c.rotacion && i < c.tiempos.size(); ++i) {
          const double* q = &c.valores[4 * i - 4];
          ASSERT_GE(q[0] * q[4] + q[1] * q[5] + q[2] * q[6] + q[3] * q[7], 0)
              << m.nombre << " " << k << " nodo " << c.nodo;
        }
      }
      ++clips;
      for (std::uint32_t f = 0; f < cruda.cuadros; ++f) {
        std::vector<TransformeNodo> nodos = reposo;
        EvaluarCanales(canales, f / 30.0, &nodos);
        const std::vector<Matriz4> archivo = MundosGltf(g, nodos);
        const std::vector<Colocacion> nivel = PosarCrudo(cruda, arbol, f);
        ++cuadros;
        for (std::size_t i = 0; i < nivel.size(); ++i) {
          if (puntos[i].empty()) continue;
          // |A p - B p| <= |A - B| |p| + |a - b|: when the bound holds, so
          // does every vertex; otherwise each vertex is measured.
          const Matriz4& a = archivo[i];
          const Colocacion& b = nivel[i];
          double rotacion = 0, traslacion = 0;
          for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) rotacion += std::pow(a[c * 4 + r] - b.r[r * 3 + c], 2);
            traslacion += std::pow(a[12 + r] - b.t[r], 2);
          }
          const double cota = std::sqrt(rotacion) * radio[i] + std::sqrt(traslacion);
          vertices += static_cast<long long>(puntos[i].size());
          if (cota <= 0.002) {
            peor = std::max(peor, cota);
            continue;
          }
          for (const auto& x : puntos[i]) {
            double d = 0;
            for (int r = 0; r < 3; ++r) {
              const double pa = a[r] * x[0] + a[4 + r] * x[1] + a[8 + r] * x[2] + a[12 + r];
              const double pb =
                  b.r[r * 3] * x[0] + b.r[r * 3 + 1] * x[1] + b.r[r * 3 + 2] * x[2] + b.t[r];
              d += (pa - pb) * (pa - pb);
            }
            peor = std::max(peor, std::sqrt(d));
            ASSERT_LE(std::sqrt(d), 0.002)
                << m.nombre << " animación " << k << " cuadro " << f << " nodo " << i;
          }
        }
      }
    }
  }
  std::printf("%s: %lld clips, %lld game frames, %lld vertices placed; farthest %.2g m\n",
              GetParam(), clips, cuadros, vertices, peor);
  EXPECT_GT(clips, 0);
}

INSTANTIATE_TEST_SUITE_P(Niveles, AnimacionesReales, testing::Values("test1.tr4", "title-ng.tr4"));

}  // namespace
