// A small software rasterizer for .glb files read with LeerGlb, so a test can
// look at what another program would draw: every node's triangles placed by
// its node chain, seen from the front (glTF's +z towards the viewer, +y up),
// orthographic, z-buffered, back faces culled unless the material is
// double-sided, textures sampled at the nearest texel, cut-out texels
// dropped. Independent of the exporter's own transform code.
#pragma once

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ayuda_export.h"

using Matriz4 = std::array<double, 16>;  // column-major

inline Matriz4 LocalNodo(const nlohmann::json& n) {
  std::array<double, 3> t{0, 0, 0};
  std::array<double, 4> q{0, 0, 0, 1};
  if (n.contains("translation"))
    for (int i = 0; i < 3; ++i) t[i] = n["translation"][i];
  if (n.contains("rotation"))
    for (int i = 0; i < 4; ++i) q[i] = n["rotation"][i];
  const double x = q[0], y = q[1], z = q[2], w = q[3];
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
          t[0],
          t[1],
          t[2],
          1};
}

inline Matriz4 Por(const Matriz4& a, const Matriz4& b) {
  Matriz4 r{};
  for (int c = 0; c < 4; ++c)
    for (int f = 0; f < 4; ++f)
      for (int k = 0; k < 4; ++k) r[c * 4 + f] += a[k * 4 + f] * b[c * 4 + k];
  return r;
}

// Every node's triangles in world space, with their material.
inline std::vector<TrianguloLeido> TriangulosMundo(const GlbLeido& g) {
  std::vector<TrianguloLeido> todos;
  const auto& nodos = g.doc["nodes"];
  std::vector<Matriz4> mundo(nodos.size());
  std::vector<bool> hecho(nodos.size(), false);
  // Roots first, then children, walking the "children" lists.
  std::vector<std::pair<int, Matriz4>> pendientes;
  for (int r : g.doc["scenes"][0]["nodes"])
    pendientes.push_back({r, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}});
  while (!pendientes.empty()) {
    auto [i, padre] = pendientes.back();
    pendientes.pop_back();
    mundo[i] = Por(padre, LocalNodo(nodos[i]));
    hecho[i] = true;
    if (nodos[i].contains("children"))
      for (int h : nodos[i]["children"]) pendientes.push_back({h, mundo[i]});
    if (!nodos[i].contains("mesh")) continue;
    for (TrianguloLeido t : TriangulosGlb(g, nodos[i]["mesh"])) {
      for (auto& p : t.p) {
        const auto& m = mundo[i];
        const std::array<double, 3> v = p;
        for (int f = 0; f < 3; ++f)
          p[f] = m[f] * v[0] + m[4 + f] * v[1] + m[8 + f] * v[2] + m[12 + f];
      }
      todos.push_back(t);
    }
  }
  return todos;
}

struct Lienzo {
  int ancho = 0, alto = 0;
  std::vector<std::uint8_t> rgba;
  int pintados = 0;
};

// Draws `g` fitted into `lado` x `lado` pixels on magenta.
inline Lienzo DibujarGlb(const GlbLeido& g, int lado) {
  Lienzo l{lado, lado, std::vector<std::uint8_t>(static_cast<std::size_t>(lado) * lado * 4), 0};
  for (std::size_t i = 0; i < l.rgba.size(); i += 4) {
    l.rgba[i] = 255;
    l.rgba[i + 1] = 0;
    l.rgba[i + 2] = 255;
    l.rgba[i + 3] = 255;
  }
  const auto tris = TriangulosMundo(g);
  if (tris.empty()) return l;
  double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
  for (const auto& t : tris)
    for (const auto& p : t.p)
      for (int c = 0; c < 2; ++c) {
        lo[c] = std::min(lo[c], p[c]);
        hi[c] = std::max(hi[c], p[c]);
      }
  const double escala = 0.9 * lado / std::max({hi[0] - lo[0], hi[1] - lo[1], 1e-9});
  const double cx = (lo[0] + hi[0]) / 2, cy = (lo[1] + hi[1]) / 2;
  std::vector<double> z(static_cast<std::size_t>(lado) * lado,
                        -std::numeric_limits<double>::infinity());
  for (const auto& t : tris) {
    const auto& mat = g.doc["materials"][t.material];
    double sx[3], sy[3];
    for (int k = 0; k < 3; ++k) {
      sx[k] = lado / 2.0 + (t.p[k][0] - cx) * escala;
      sy[k] = lado / 2.0 - (t.p[k][1] - cy) * escala;
    }
    // Counter-clockwise seen from +z is clockwise on the screen (y down).
    const double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (area == 0 || (area > 0 && !mat.value("doubleSided", false))) continue;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]}))));
    const int x1 = std::min(lado - 1, static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]}))));
    const int y1 = std::min(lado - 1, static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        double b[3];
        for (int k = 0; k < 3; ++k) {
          const int i = (k + 1) % 3, j = (k + 2) % 3;
          b[k] = ((sx[j] - sx[i]) * (py - sy[i]) - (px - sx[i]) * (sy[j] - sy[i])) / area;
        }
        if (b[0] < 0 || b[1] < 0 || b[2] < 0) continue;
        const double pz = b[0] * t.p[0][2] + b[1] * t.p[1][2] + b[2] * t.p[2][2];
        double& zb = z[static_cast<std::size_t>(y) * lado + x];
        if (pz <= zb) continue;
        const double u = b[0] * t.uv[0][0] + b[1] * t.uv[1][0] + b[2] * t.uv[2][0];
        const double v = b[0] * t.uv[0][1] + b[1] * t.uv[1][1] + b[2] * t.uv[2][1];
        const int tx = std::clamp(static_cast<int>(u * g.ancho), 0, g.ancho - 1);
        const int ty = std::clamp(static_cast<int>(v * g.alto), 0, g.alto - 1);
        const auto texel = TexelImagen(g, tx, ty);
        if (mat.value("alphaMode", "") == "MASK" && texel[3] < 128) continue;
        zb = pz;
        std::uint8_t* p = &l.rgba[(static_cast<std::size_t>(y) * lado + x) * 4];
        p[0] = texel[0];
        p[1] = texel[1];
        p[2] = texel[2];
        p[3] = 255;
      }
  }
  for (double d : z) l.pintados += d > -std::numeric_limits<double>::infinity();
  return l;
}

inline bool GuardarLienzo(const Lienzo& l, const std::string& ruta) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(l.ancho);
  png.height = static_cast<png_uint_32>(l.alto);
  png.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&png, ruta.c_str(), 0, l.rgba.data(), l.ancho * 4, nullptr) != 0;
}
