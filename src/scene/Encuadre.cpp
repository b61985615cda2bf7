#include "scene/Encuadre.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "level/trMesh.h"
#include "platform/d3d8/d3dx8.h"

namespace {

struct Punto {
  float x, y, z;
};

using Triangulo = std::array<std::uint16_t, 3>;

// Every vertex of `mesh` as the frame places it before scaling: y negated
// as the conversion does, then pitched and yawed as the frame turns it.
std::vector<Punto> Girados(const trMesh& mesh, float rotX, float rotY) {
  D3DXMATRIX x, y, giro;
  D3DXMatrixRotationX(&x, rotX);
  D3DXMatrixRotationY(&y, rotY);
  D3DXMatrixMultiply(&giro, &x, &y);
  std::vector<Punto> girados;
  girados.reserve(mesh.vertices.size());
  for (const trVertice& v : mesh.vertices) {
    const Punto p{static_cast<float>(v.x), -static_cast<float>(v.y), static_cast<float>(v.z)};
    girados.push_back({p.x * giro(0, 0) + p.y * giro(1, 0) + p.z * giro(2, 0),
                       p.x * giro(0, 1) + p.y * giro(1, 1) + p.z * giro(2, 1),
                       p.x * giro(0, 2) + p.y * giro(1, 2) + p.z * giro(2, 2)});
  }
  return girados;
}

// The triangles the conversion draws: a rectangle as (1, 2, 4) and
// (2, 3, 4), a triangle as it is; faces with an index out of range, which
// the conversion skips, are left out.
std::vector<Triangulo> Triangulos(const trMesh& mesh) {
  const std::size_t n = mesh.vertices.size();
  std::vector<Triangulo> t;
  const auto dentro = [n](const std::uint16_t* v, int k) {
    return std::all_of(v, v + k, [n](std::uint16_t i) { return i < n; });
  };
  const std::size_t rectangulos =
      std::min<std::size_t>(std::max<int>(mesh.cantidadRectangulos, 0), mesh.rectangulos.size());
  for (std::size_t i = 0; i < rectangulos; ++i) {
    const std::uint16_t* v = mesh.rectangulos[i].vertices;
    if (!dentro(v, 4)) continue;
    t.push_back({v[0], v[1], v[3]});
    t.push_back({v[1], v[2], v[3]});
  }
  const std::size_t triangulos =
      std::min<std::size_t>(std::max<int>(mesh.cantidadTriangulos, 0), mesh.triangulos.size());
  for (std::size_t i = 0; i < triangulos; ++i) {
    const std::uint16_t* v = mesh.triangulos[i].vertices;
    if (dentro(v, 3)) t.push_back({v[0], v[1], v[2]});
  }
  return t;
}

// Where the camera of a selection sees a turned vertex r with scale s and
// pan: it looks from kDistanciaOjo along +Z at the mesh's centre, so r
// lands in view space at (-(s r.x + panX), s r.y + panY, kDistanciaOjo -
// s r.z), and in normalised device coordinates at view x / (depth tx) and
// view y / (depth ty).
struct Encuadre {
  float s = 0, panX = 0, panY = 0, tx = 1, ty = 1;
  float Profundidad(const Punto& r) const { return kDistanciaOjo - s * r.z; }
  float X(const Punto& r) const { return -(s * r.x + panX) / (Profundidad(r) * tx); }
  float Y(const Punto& r) const { return (s * r.y + panY) / (Profundidad(r) * ty); }
};

// Closest and farthest depth a fitted vertex may have: well inside the
// projection's near and far planes.
constexpr float kProfundidadMinima = 1.0f;
constexpr float kProfundidadMaxima = kLejano - 10.0f;

// For the scale e.s, each vertex bounds the pan on each axis to an interval
// (|s r.x + panX| <= margin depth tx, the same for y); a pan exists when
// the intervals meet. Sets e's pan to the middle of the common interval.
bool PanPosible(const std::vector<Punto>& r, Encuadre* e) {
  float xMin = -INFINITY, xMax = INFINITY, yMin = -INFINITY, yMax = INFINITY;
  for (const Punto& p : r) {
    const float profundidad = e->Profundidad(p);
    if (profundidad < kProfundidadMinima || profundidad > kProfundidadMaxima) return false;
    const float ax = kMargenEncuadre * profundidad * e->tx;
    const float ay = kMargenEncuadre * profundidad * e->ty;
    xMin = std::max(xMin, -ax - e->s * p.x);
    xMax = std::min(xMax, ax - e->s * p.x);
    yMin = std::max(yMin, -ay - e->s * p.y);
    yMax = std::min(yMax, ay - e->s * p.y);
  }
  if (xMin > xMax || yMin > yMax) return false;
  e->panX = (xMin + xMax) / 2;
  e->panY = (yMin + yMax) / 2;
  return true;
}

// The largest scale for which a pan keeps every point of `r` inside: a
// scale that puts every vertex near the centre always does; double it while
// it does, then bisect.
bool MayorEscala(const std::vector<Punto>& r, Encuadre* e) {
  float radio = 0;
  for (const Punto& p : r) radio = std::max(radio, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
  if (radio == 0) return false;
  e->s = 0.01f * kDistanciaOjo / radio;
  if (!PanPosible(r, e)) return false;
  float bien = e->s;
  while (bien < 1e6f && (e->s = bien * 2, PanPosible(r, e))) bien *= 2;
  float mal = bien * 2;
  for (int i = 0; i < 40; ++i) {
    e->s = (bien + mal) / 2;
    (PanPosible(r, e) ? bien : mal) = e->s;
  }
  e->s = bien;
  return PanPosible(r, e);
}

// Twice the signed area of a triangle on screen (x right, y up): negative
// when it winds clockwise, the side the conversion's counter-clockwise
// culling draws.
float AreaPantalla(float ax, float ay, float bx, float by, float cx, float cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

}  // namespace

bool EncuadrarMesh(const trMesh& mesh, float aspecto, VistaMesh* vista) {
  const std::vector<Punto> g = Girados(mesh, vista->rotX, vista->rotY);
  const std::vector<Triangulo> triangulos = Triangulos(mesh);

  // The vertices to keep inside: first those of the triangles that face the
  // camera seen from afar (along the view axis, screen x runs against r.x);
  // with none, those of every triangle; with none, all.
  std::vector<bool> dentro(g.size(), false);
  for (const Triangulo& t : triangulos)
    if (AreaPantalla(-g[t[0]].x, g[t[0]].y, -g[t[1]].x, g[t[1]].y, -g[t[2]].x, g[t[2]].y) < -1e-3f)
      for (std::uint16_t i : t) dentro[i] = true;
  if (std::find(dentro.begin(), dentro.end(), true) == dentro.end())
    for (const Triangulo& t : triangulos)
      for (std::uint16_t i : t) dentro[i] = true;
  if (std::find(dentro.begin(), dentro.end(), true) == dentro.end()) dentro.assign(g.size(), true);

  Encuadre e;
  e.ty = std::tan(kCampoVision / 2);
  e.tx = e.ty * aspecto;
  // Up close, perspective shows faces that face away when seen from afar:
  // refit with every triangle that faces the camera in the fitted view
  // until the set no longer grows, so whatever the frame draws is inside.
  for (int vuelta = 0; vuelta < 8; ++vuelta) {
    std::vector<Punto> r;
    for (std::size_t i = 0; i < g.size(); ++i)
      if (dentro[i]) r.push_back(g[i]);
    const auto igual = [&](float Punto::*eje) {
      return std::all_of(r.begin(), r.end(), [&](const Punto& p) { return p.*eje == r[0].*eje; });
    };
    if (vuelta == 0 && (r.empty() || (igual(&Punto::x) && igual(&Punto::y) && igual(&Punto::z))))
      return false;
    if (!MayorEscala(r, &e)) return false;
    bool crecio = false;
    for (const Triangulo& t : triangulos) {
      if (dentro[t[0]] && dentro[t[1]] && dentro[t[2]]) continue;
      const Punto &a = g[t[0]], &b = g[t[1]], &c = g[t[2]];
      if (AreaPantalla(e.X(a), e.Y(a), e.X(b), e.Y(b), e.X(c), e.Y(c)) < 0) {
        for (std::uint16_t i : t) dentro[i] = true;
        crecio = true;
      }
    }
    if (!crecio) break;
  }
  vista->escala = e.s;
  vista->panX = e.panX;
  vista->panY = e.panY;
  return true;
}

void ReiniciarVista(VistaMesh* vista) {
  vista->rotY = vista->rotX = 0.0f;
  vista->escala = 6.0f;
  vista->panX = vista->panY = 0.0f;
}
