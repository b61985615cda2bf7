// Helpers for the export tests: an independent reading of .glb files (JSON
// and binary chunks, accessors, the embedded PNG through libpng) and the
// triangles a level's mesh should export to, built from the records.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/Lista_Mesh.h"
#include "level/trNivel.h"

struct GlbLeido {
  nlohmann::json doc;
  std::vector<std::uint8_t> bin;
  int ancho = 0, alto = 0;
  std::vector<std::uint8_t> rgba;  // the first image, decoded
};

inline std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Reads the container by the GLB layout; false on any inconsistency.
inline bool LeerGlb(const std::vector<std::uint8_t>& b, GlbLeido* g) {
  if (b.size() < 20 || U32(&b[0]) != 0x46546C67 || U32(&b[4]) != 2 || U32(&b[8]) != b.size())
    return false;
  const std::uint32_t largoJson = U32(&b[12]);
  if (U32(&b[16]) != 0x4E4F534A || 20 + largoJson > b.size()) return false;
  g->doc = nlohmann::json::parse(b.begin() + 20, b.begin() + 20 + largoJson);
  std::size_t p = 20 + largoJson;
  if (p + 8 <= b.size()) {
    const std::uint32_t largo = U32(&b[p]);
    if (U32(&b[p + 4]) != 0x004E4942 || p + 8 + largo > b.size()) return false;
    g->bin.assign(b.begin() + p + 8, b.begin() + p + 8 + largo);
  }
  if (g->doc.contains("images")) {
    const auto& vista = g->doc["bufferViews"][g->doc["images"][0]["bufferView"].get<int>()];
    const std::size_t inicio = vista.value("byteOffset", 0), largo = vista["byteLength"];
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, g->bin.data() + inicio, largo)) return false;
    png.format = PNG_FORMAT_RGBA;
    g->ancho = static_cast<int>(png.width);
    g->alto = static_cast<int>(png.height);
    g->rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, g->rgba.data(), 0, nullptr)) return false;
  }
  return true;
}

// Accessor `i` as floats (any component type the export writes).
inline std::vector<double> Accesor(const GlbLeido& g, int i) {
  const auto& a = g.doc["accessors"][i];
  const auto& v = g.doc["bufferViews"][a["bufferView"].get<int>()];
  static const std::map<std::string, int> kComponentes = {
      {"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}};
  const std::size_t n = a["count"].get<std::size_t>() * kComponentes.at(a["type"]);
  const std::uint8_t* p = g.bin.data() + v.value("byteOffset", 0) + a.value("byteOffset", 0);
  std::vector<double> r(n);
  for (std::size_t k = 0; k < n; ++k) {
    switch (a["componentType"].get<int>()) {
      case 5126: {
        float f;
        std::memcpy(&f, p + 4 * k, 4);
        r[k] = f;
        break;
      }
      case 5123:
        r[k] = p[2 * k] | p[2 * k + 1] << 8;
        break;
      case 5125:
        r[k] = U32(p + 4 * k);
        break;
      default:
        ADD_FAILURE() << "tipo de componente inesperado";
    }
  }
  return r;
}

// One triangle as read from the file.
struct TrianguloLeido {
  std::array<std::array<double, 3>, 3> p;
  std::array<std::array<double, 2>, 3> uv;
  int material;
};

// The triangles of glTF mesh `m`, primitive after primitive.
inline std::vector<TrianguloLeido> TriangulosGlb(const GlbLeido& g, int m) {
  std::vector<TrianguloLeido> r;
  for (const auto& prim : g.doc["meshes"][m]["primitives"]) {
    const auto pos = Accesor(g, prim["attributes"]["POSITION"]);
    const auto uv = Accesor(g, prim["attributes"]["TEXCOORD_0"]);
    const auto ind = Accesor(g, prim["indices"]);
    for (std::size_t t = 0; t + 2 < ind.size(); t += 3) {
      TrianguloLeido x{};
      x.material = prim["material"];
      for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(ind[t + k]);
        x.p[k] = {pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]};
        x.uv[k] = {uv[2 * i], uv[2 * i + 1]};
      }
      r.push_back(x);
    }
  }
  return r;
}

// Whether the triangle a, b, c has zero area: the cross product of two
// edges is exactly zero. Exact for the game's integer coordinates, and for
// them carried to the exported space at 1/1024 (the differences and
// products of such floats are exact in doubles).
template <typename P>
bool AreaCero(const P& a, const P& b, const P& c) {
  const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
  const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
  return u[1] * v[2] - u[2] * v[1] == 0 && u[2] * v[0] - u[0] * v[2] == 0 &&
         u[0] * v[1] - u[1] * v[0] == 0;
}

// A triangle the level says the mesh has: game vertex indices in game
// winding, the object texture and the corners used.
struct TrianguloNivel {
  std::array<int, 3> vertices;
  std::array<int, 3> esquinas;
  int textura;
  std::array<int, 3> clave;  // attribute, additive, double-sided
};

// The mesh's faces the level can back, rectangles as (1, 2, 4) and
// (2, 3, 4), less the triangles of zero area (counted into `*nulos`),
// grouped by material in order of first use within the mesh by a face with
// a triangle left, which is how the export lays them out for a mesh
// exported alone.
inline std::vector<TrianguloNivel> TriangulosNivel(const trNivel& nivel, const trMesh& m,
                                                   int paginas, int* nulos = nullptr) {
  std::vector<std::vector<TrianguloNivel>> grupos;
  std::map<std::array<int, 3>, std::size_t> grupoDe;
  auto agregar = [&](const std::uint16_t* v, int n, std::uint16_t textura, std::uint16_t efectos) {
    for (int k = 0; k < n; ++k)
      if (v[k] >= m.vertices.size()) return;
    const int t = textura & 0x7FFF;
    if (t >= static_cast<int>(nivel.objetosTextura.size())) return;
    if (nivel.objetosTextura[t].Pagina() >= paginas) return;
    const std::array<int, 3> clave{nivel.objetosTextura[t].atributo, efectos & 1, textura >> 15};
    const int partes[2][3] = {{0, 1, 3}, {1, 2, 3}};
    const int solo[1][3] = {{0, 1, 2}};
    std::vector<TrianguloNivel> quedan;
    for (int i = 0; i < (n == 4 ? 2 : 1); ++i) {
      const int* e = n == 4 ? partes[i] : solo[i];
      const auto punto = [&](int k) {
        const trVertice& x = m.vertices[v[e[k]]];
        return std::array<int, 3>{x.x, x.y, x.z};
      };
      if (AreaCero(punto(0), punto(1), punto(2))) {
        if (nulos) ++*nulos;
        continue;
      }
      quedan.push_back({{v[e[0]], v[e[1]], v[e[2]]}, {e[0], e[1], e[2]}, t, clave});
    }
    if (quedan.empty()) return;
    auto [it, nuevo] = grupoDe.try_emplace(clave, grupos.size());
    if (nuevo) grupos.emplace_back();
    grupos[it->second].insert(grupos[it->second].end(), quedan.begin(), quedan.end());
  };
  for (const trCuadrado& r : m.rectangulos) agregar(r.vertices, 4, r.textura, r.efectos);
  for (const trTriangulo& t : m.triangulos) agregar(t.vertices, 3, t.textura, t.efectos);
  std::vector<TrianguloNivel> todos;
  for (const auto& g : grupos) todos.insert(todos.end(), g.begin(), g.end());
  return todos;
}

// Texel (x, y) of a 32-bit page as RGBA, straight from chunk 1.
inline std::array<std::uint8_t, 4> TexelNivel32(const trNivel& n, int pagina, int x, int y) {
  const std::uint8_t* p = n.bloque1.data() + pagina * 0x40000 + (y * 256 + x) * 4;
  return {p[2], p[1], p[0], p[3]};
}

inline std::array<std::uint8_t, 4> TexelImagen(const GlbLeido& g, int x, int y) {
  const std::uint8_t* p = g.rgba.data() + (static_cast<std::size_t>(y) * g.ancho + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Compares glTF mesh `mGltf` of `g` with level mesh `m`: the same triangles
// in export order, each vertex at (-x, -y, z) * escala, each triangle's
// vertex order reversed (a, c, b), and the atlas texel under the centroid of
// each triangle's texture coordinates equal to the page texel under the
// centroid of its corners (32-bit pages).
inline testing::AssertionResult ComprobarMeshGlb(const trNivel& nivel, const trMesh& m,
                                                 const GlbLeido& g, int mGltf, double escala) {
  const auto esperados = TriangulosNivel(nivel, m, static_cast<int>(nivel.bloque1.size() >> 18));
  const auto leidos = esperados.empty() ? std::vector<TrianguloLeido>{} : TriangulosGlb(g, mGltf);
  if (leidos.size() != esperados.size())
    return testing::AssertionFailure()
           << leidos.size() << " triángulos en el archivo, " << esperados.size() << " en el nivel";
  for (std::size_t t = 0; t < leidos.size(); ++t) {
    const TrianguloNivel& e = esperados[t];
    const int orden[3] = {0, 2, 1};
    int sx = 0, sy = 0;  // three times the centroid, kept exact
    double u = 0, v = 0;
    for (int k = 0; k < 3; ++k) {
      const trVertice& x = m.vertices[e.vertices[orden[k]]];
      const std::array<double, 3> p{-x.x * escala, -x.y * escala, x.z * escala};
      for (int c = 0; c < 3; ++c)
        if (static_cast<float>(p[c]) != static_cast<float>(leidos[t].p[k][c]))
          return testing::AssertionFailure()
                 << "triángulo " << t << " vértice " << k << " eje " << c << ": "
                 << leidos[t].p[k][c] << " en vez de " << p[c];
      const trEsquinaTextura& q = nivel.objetosTextura[e.textura].esquinas[e.esquinas[k]];
      sx += q.pixelX;
      sy += q.pixelY;
      u += leidos[t].uv[k][0] / 3.0;
      v += leidos[t].uv[k][1] / 3.0;
    }
    const auto pagina =
        TexelNivel32(nivel, nivel.objetosTextura[e.textura].Pagina(), sx / 3, sy / 3);
    const auto atlas = TexelImagen(g, static_cast<int>(std::floor(u * g.ancho + 1e-4)),
                                   static_cast<int>(std::floor(v * g.alto + 1e-4)));
    if (pagina != atlas)
      return testing::AssertionFailure()
             << "triángulo " << t << ": el atlas no da el texel de la página en el centro de "
             << "sus esquinas (" << sx / 3.0 << ", " << sy / 3.0 << ") " << u * g.ancho << " "
             << v * g.alto << " página " << int(pagina[0]) << " " << int(pagina[1]) << " "
             << int(pagina[2]) << " " << int(pagina[3]) << " atlas " << int(atlas[0]) << " "
             << int(atlas[1]) << " " << int(atlas[2]) << " " << int(atlas[3]);
  }
  return testing::AssertionSuccess();
}
