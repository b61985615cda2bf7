// A small player of the animations of a .glb read with LeerGlb, written here
// from glTF 2.0's definition of LINEAR sampling: before the first time the
// first value, after the last the last, in between translations linearly and
// rotations by the spherical interpolation glTF gives (the short way, linear
// when nearly equal). Independent of the exporter's code.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "DibujoGlb.h"
#include "ayuda_export.h"

// Each node's own translation and rotation.
struct TransformeNodo {
  std::array<double, 3> t{0, 0, 0};
  std::array<double, 4> q{0, 0, 0, 1};
};

// One channel of an animation with its sampler's data.
struct CanalGltf {
  int nodo = 0;
  bool rotacion = false;      // else translation
  std::string interpolacion;  // as written
  std::vector<double> tiempos;
  std::vector<double> valores;  // 3 or 4 per time
};

inline std::vector<TransformeNodo> TransformesGltf(const GlbLeido& g) {
  std::vector<TransformeNodo> r;
  for (const auto& n : g.doc["nodes"]) {
    TransformeNodo x;
    if (n.contains("translation"))
      for (int i = 0; i < 3; ++i) x.t[i] = n["translation"][i];
    if (n.contains("rotation"))
      for (int i = 0; i < 4; ++i) x.q[i] = n["rotation"][i];
    r.push_back(x);
  }
  return r;
}

inline std::vector<CanalGltf> CanalesGltf(const GlbLeido& g, int animacion) {
  std::vector<CanalGltf> r;
  const auto& a = g.doc["animations"][animacion];
  for (const auto& c : a["channels"]) {
    const auto& s = a["samplers"][c["sampler"].get<int>()];
    CanalGltf x;
    x.nodo = c["target"]["node"];
    x.rotacion = c["target"]["path"] == "rotation";
    x.interpolacion = s.value("interpolation", "LINEAR");
    x.tiempos = Accesor(g, s["input"]);
    x.valores = Accesor(g, s["output"]);
    r.push_back(std::move(x));
  }
  return r;
}

inline std::array<double, 4> SlerpGltf(std::array<double, 4> a, std::array<double, 4> b, double t) {
  double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  if (d < 0) {
    for (double& x : b) x = -x;
    d = -d;
  }
  std::array<double, 4> r;
  if (d > 0.9995) {
    for (int i = 0; i < 4; ++i) r[i] = (1 - t) * a[i] + t * b[i];
    const double n = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    for (double& x : r) x /= n;
    return r;
  }
  const double theta0 = std::acos(d), theta = t * theta0;
  const double pa = std::cos(theta) - d * std::sin(theta) / std::sin(theta0);
  const double pb = std::sin(theta) / std::sin(theta0);
  for (int i = 0; i < 4; ++i) r[i] = pa * a[i] + pb * b[i];
  return r;
}

// Sets the animated nodes of `nodos` to the channels' values at time `t`.
inline void EvaluarCanales(const std::vector<CanalGltf>& canales, double t,
                           std::vector<TransformeNodo>* nodos) {
  for (const CanalGltf& c : canales) {
    const int m = c.rotacion ? 4 : 3;
    const std::size_t n = c.tiempos.size();
    std::size_t k = 0;
    double s = 0;
    if (t >= c.tiempos[n - 1]) {
      k = n - 1;
    } else if (t > c.tiempos[0]) {
      k = static_cast<std::size_t>(std::upper_bound(c.tiempos.begin(), c.tiempos.end(), t) -
                                   c.tiempos.begin()) -
          1;
      s = (t - c.tiempos[k]) / (c.tiempos[k + 1] - c.tiempos[k]);
    }
    const double* a = &c.valores[k * m];
    const double* b = s > 0 ? &c.valores[(k + 1) * m] : a;
    TransformeNodo& x = (*nodos)[c.nodo];
    if (c.rotacion)
      x.q = SlerpGltf({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, s);
    else
      for (int i = 0; i < 3; ++i) x.t[i] = a[i] + s * (b[i] - a[i]);
  }
}

// Translation times rotation, column-major (the quaternion need not be
// unit: it is normalised first, as a player would).
inline Matriz4 MatrizTransforme(const TransformeNodo& n) {
  const double l = std::sqrt(n.q[0] * n.q[0] + n.q[1] * n.q[1] + n.q[2] * n.q[2] + n.q[3] * n.q[3]);
  const double x = n.q[0] / l, y = n.q[1] / l, z = n.q[2] / l, w = n.q[3] / l;
  return {1 - 2 * (y * y + z * z),
          2 * (x * y + z * w),
          2 * (x * z - y * w),
          0,
          2 * (x * y - z * w),
          1 - 2 * (x * x + z * z),
          2 * (y * z + x * w),
          0,
          2 * (x * z + y * w),
          2 * (y * z - x * w),
          1 - 2 * (x * x + y * y),
          0,
          n.t[0],
          n.t[1],
          n.t[2],
          1};
}

// Every node's world matrix by the file's children lists.
inline std::vector<Matriz4> MundosGltf(const GlbLeido& g, const std::vector<TransformeNodo>& n) {
  std::vector<Matriz4> mundo(n.size());
  std::vector<std::pair<int, Matriz4>> pendientes;
  for (int r : g.doc["scenes"][0]["nodes"])
    pendientes.push_back({r, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}});
  while (!pendientes.empty()) {
    auto [i, padre] = pendientes.back();
    pendientes.pop_back();
    mundo[i] = Por(padre, MatrizTransforme(n[i]));
    if (g.doc["nodes"][i].contains("children"))
      for (int h : g.doc["nodes"][i]["children"]) pendientes.push_back({h, mundo[i]});
  }
  return mundo;
}
