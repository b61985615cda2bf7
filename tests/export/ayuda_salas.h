// Helpers for the room and level export tests: a node's triangles placed in
// the world by the node chain of the file, with their vertex colours, and
// the triangles a room should export to, read from its records on their own.
#pragma once

#include <cmath>
#include <numbers>

#include "DibujoGlb.h"
#include "level/trNivel.h"

// A triangle in world space with each vertex's COLOR_0 (1, 1, 1 without).
struct TrianguloColor {
  std::array<std::array<double, 3>, 3> p;
  std::array<std::array<double, 3>, 3> color;
  int material = 0;
};

// The matrix that places node `i` in the world: its ancestors' (found by
// the "children" lists) then its own.
inline Matriz4 MundoNodo(const nlohmann::json& doc, int i) {
  const auto& nodos = doc["nodes"];
  std::vector<int> padre(nodos.size(), -1);
  for (std::size_t k = 0; k < nodos.size(); ++k)
    if (nodos[k].contains("children"))
      for (int h : nodos[k]["children"]) padre[h] = static_cast<int>(k);
  Matriz4 m = LocalNodo(nodos[i]);
  for (int p = padre[i]; p >= 0; p = padre[p]) m = Por(LocalNodo(nodos[p]), m);
  return m;
}

inline std::array<double, 3> Aplicar(const Matriz4& m, const std::array<double, 3>& v) {
  std::array<double, 3> r;
  for (int f = 0; f < 3; ++f) r[f] = m[f] * v[0] + m[4 + f] * v[1] + m[8 + f] * v[2] + m[12 + f];
  return r;
}

// The triangles of node `i`'s mesh in world space, primitive after primitive.
inline std::vector<TrianguloColor> TriangulosNodo(const GlbLeido& g, int i) {
  std::vector<TrianguloColor> r;
  const auto& nodo = g.doc["nodes"][i];
  if (!nodo.contains("mesh")) return r;
  const Matriz4 m = MundoNodo(g.doc, i);
  for (const auto& prim : g.doc["meshes"][nodo["mesh"].get<int>()]["primitives"]) {
    const auto pos = Accesor(g, prim["attributes"]["POSITION"]);
    const bool conColor = prim["attributes"].contains("COLOR_0");
    const auto col = conColor ? Accesor(g, prim["attributes"]["COLOR_0"]) : std::vector<double>{};
    const auto ind = Accesor(g, prim["indices"]);
    for (std::size_t t = 0; t + 2 < ind.size(); t += 3) {
      TrianguloColor x;
      x.material = prim["material"];
      for (int k = 0; k < 3; ++k) {
        const auto v = static_cast<std::size_t>(ind[t + k]);
        x.p[k] = Aplicar(m, {pos[3 * v], pos[3 * v + 1], pos[3 * v + 2]});
        x.color[k] = conColor ? std::array<double, 3>{col[3 * v], col[3 * v + 1], col[3 * v + 2]}
                              : std::array<double, 3>{1, 1, 1};
      }
      r.push_back(x);
    }
  }
  return r;
}

// The index of the node named `nombre`, or -1.
inline int NodoLlamado(const GlbLeido& g, const std::string& nombre) {
  for (std::size_t i = 0; i < g.doc["nodes"].size(); ++i)
    if (g.doc["nodes"][i].value("name", "") == nombre) return static_cast<int>(i);
  return -1;
}

// The faces of room `sala` the level can back, read from its raw records
// (not through the room reader): rectangles then triangles as stored, in
// groups by (attribute, double-sided) in order of first use by a face with
// a triangle left, each rectangle split (0, 1, 3), (1, 2, 3), less the
// triangles of zero area (counted into `*nulos`), every triangle's vertex
// order reversed (a, c, b); each vertex (x, y, z int16 at bytes 0, 2, 4;
// colour at byte 10) at its world place (x + room x, y, z + room z) carried
// to (-x, -y, z) / 1024, with its colour min(1, escala x c / 31) per
// channel.
inline std::vector<TrianguloColor> TriangulosSala(const trNivel& nivel, int sala, int paginas,
                                                  int escala, int* nulos = nullptr) {
  const trSala& s = nivel.salas[static_cast<std::size_t>(sala)];
  const auto i16 = [](const std::uint8_t* p) {
    return static_cast<std::int16_t>(p[0] | p[1] << 8);
  };
  const auto u16 = [](const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
  };
  std::vector<std::vector<TrianguloColor>> grupos;
  std::map<std::array<int, 2>, std::size_t> grupoDe;
  const auto agregar = [&](const std::uint8_t* bytes, int esquinas) {
    std::array<std::uint16_t, 4> v{};
    for (int k = 0; k < esquinas; ++k) {
      v[k] = u16(bytes + 2 * k);
      if (v[k] >= s.vertices.size()) return;
    }
    const std::uint16_t textura = u16(bytes + 2 * esquinas);
    const int t = textura & 0x7FFF;
    if (t >= static_cast<int>(nivel.objetosTextura.size()) ||
        nivel.objetosTextura[t].Pagina() >= paginas)
      return;
    const std::array<int, 2> clave{nivel.objetosTextura[t].atributo, textura >> 15};
    const int partes[2][3] = {{0, 1, 3}, {1, 2, 3}};
    const int solo[3] = {0, 1, 2};
    std::vector<TrianguloColor> quedan;
    for (int i = 0; i < (esquinas == 4 ? 2 : 1); ++i) {
      const int* e = esquinas == 4 ? partes[i] : solo;
      const auto punto = [&](int k) {
        const std::uint8_t* r = s.vertices[v[e[k]]].bytes;
        return std::array<int, 3>{i16(r), i16(r + 2), i16(r + 4)};
      };
      if (AreaCero(punto(0), punto(1), punto(2))) {
        if (nulos) ++*nulos;
        continue;
      }
      const int orden[3] = {e[0], e[2], e[1]};
      TrianguloColor x;
      for (int k = 0; k < 3; ++k) {
        const std::uint8_t* r = s.vertices[v[orden[k]]].bytes;
        x.p[k] = {-(i16(r) + double(s.posicion.x)) / 1024.0, -i16(r + 2) / 1024.0,
                  (i16(r + 4) + double(s.posicion.z)) / 1024.0};
        const int color = u16(r + 10);
        const int canales[3] = {(color >> 10) & 31, (color >> 5) & 31, color & 31};
        for (int q = 0; q < 3; ++q) x.color[k][q] = std::min(1.0, escala * canales[q] / 31.0);
      }
      quedan.push_back(x);
    }
    if (quedan.empty()) return;
    auto [it, nuevo] = grupoDe.try_emplace(clave, grupos.size());
    if (nuevo) grupos.emplace_back();
    grupos[it->second].insert(grupos[it->second].end(), quedan.begin(), quedan.end());
  };
  for (const trRectanguloSala& r : s.rectangulos) agregar(r.bytes, 4);
  for (const trTrianguloSala& t : s.triangulos) agregar(t.bytes, 3);
  std::vector<TrianguloColor> todos;
  for (const auto& g : grupos) todos.insert(todos.end(), g.begin(), g.end());
  return todos;
}

// The same triangles, position and colour of every vertex, within 1e-5.
inline testing::AssertionResult MismosTriangulos(const std::vector<TrianguloColor>& leidos,
                                                 const std::vector<TrianguloColor>& esperados) {
  if (leidos.size() != esperados.size())
    return testing::AssertionFailure()
           << leidos.size() << " triángulos en el archivo, " << esperados.size() << " esperados";
  for (std::size_t t = 0; t < leidos.size(); ++t)
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) {
        if (std::abs(leidos[t].p[k][c] - esperados[t].p[k][c]) > 1e-5)
          return testing::AssertionFailure()
                 << "triángulo " << t << " vértice " << k << " eje " << c << ": "
                 << leidos[t].p[k][c] << " en vez de " << esperados[t].p[k][c];
        if (std::abs(leidos[t].color[k][c] - esperados[t].color[k][c]) > 1e-5)
          return testing::AssertionFailure()
                 << "triángulo " << t << " vértice " << k << " canal " << c << ": "
                 << leidos[t].color[k][c] << " en vez de " << esperados[t].color[k][c];
      }
  return testing::AssertionSuccess();
}

// The game's point `p` turned about its y by `angulo` (65536 a turn) as a
// keyframe turns it, moved by `t`, then carried to the export's axes at
// 1/1024.
inline std::array<double, 3> GiradoEnElJuego(const std::array<double, 3>& p, int angulo,
                                             const std::array<double, 3>& t) {
  const double a = angulo * 2 * std::numbers::pi / 65536.0;
  const double x = p[0] * std::cos(a) + p[2] * std::sin(a) + t[0];
  const double z = -p[0] * std::sin(a) + p[2] * std::cos(a) + t[2];
  return {-x / 1024.0, -(p[1] + t[1]) / 1024.0, z / 1024.0};
}

// Node `i` places the game's points (1024, 0, 0), (0, 1024, 0) and
// (0, 0, 1024), given in the export's axes, where a turn by `angulo` and a
// move by `t` in the game put them.
inline testing::AssertionResult ColocadoYGirado(const GlbLeido& g, int i, int angulo,
                                                const std::array<double, 3>& t) {
  const Matriz4 m = MundoNodo(g.doc, i);
  for (const std::array<double, 3>& p :
       {std::array<double, 3>{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}) {
    const auto leido = Aplicar(m, {-p[0] / 1024, -p[1] / 1024, p[2] / 1024});
    const auto esperado = GiradoEnElJuego(p, angulo, t);
    for (int c = 0; c < 3; ++c)
      if (std::abs(leido[c] - esperado[c]) > 1e-4)
        return testing::AssertionFailure() << g.doc["nodes"][i].value("name", "") << " eje " << c
                                           << ": " << leido[c] << " en vez de " << esperado[c];
  }
  return testing::AssertionSuccess();
}

// How many faces of an OBJ's text have zero area once placed: exactly, or
// within a rounding of the turn that placed them (the cross product below
// 1e-9 of the product of the two edges' lengths).
inline int TriangulosObjAreaCero(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::array<double, 3>> v;
  int nulos = 0;
  std::size_t inicio = 0;
  const std::string texto(bytes.begin(), bytes.end());
  while (inicio < texto.size()) {
    std::size_t fin = texto.find('\n', inicio);
    if (fin == std::string::npos) fin = texto.size();
    const std::string linea = texto.substr(inicio, fin - inicio);
    inicio = fin + 1;
    if (linea.rfind("v ", 0) == 0) {
      std::array<double, 3> p{};
      std::sscanf(linea.c_str() + 2, "%lf %lf %lf", &p[0], &p[1], &p[2]);
      v.push_back(p);
    } else if (linea.rfind("f ", 0) == 0) {
      int i[3] = {0, 0, 0};
      std::sscanf(linea.c_str() + 2, "%d/%*d %d/%*d %d/%*d", &i[0], &i[1], &i[2]);
      const auto& a = v.at(i[0] - 1);
      const auto& b = v.at(i[1] - 1);
      const auto& c = v.at(i[2] - 1);
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double x[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                           u[0] * w[1] - u[1] * w[0]};
      const double cruz = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
      const double lados = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) *
                           std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
      nulos += cruz <= 1e-9 * lados;
    }
  }
  return nulos;
}
