#include "scene/Encuadre.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "level/trMesh.h"
#include "platform/d3d8/d3dx8.h"

namespace {

using Punto = PuntoEncuadre;
using Triangulo = TrianguloEncuadre;

// Every point as the frame places it before scaling: pitched and yawed as
// the frame turns it.
std::vector<Punto> Girados(const std::vector<Punto>& puntos, float rotX, float rotY) {
  D3DXMATRIX x, y, giro;
  D3DXMatrixRotationX(&x, rotX);
  D3DXMatrixRotationY(&y, rotY);
  D3DXMatrixMultiply(&giro, &x, &y);
  std::vector<Punto> girados;
  girados.reserve(puntos.size());
  for (const Punto& p : puntos)
    girados.push_back({p.x * giro(0, 0) + p.y * giro(1, 0) + p.z * giro(2, 0),
                       p.x * giro(0, 1) + p.y * giro(1, 1) + p.z * giro(2, 1),
                       p.x * giro(0, 2) + p.y * giro(1, 2) + p.z * giro(2, 2)});
  return girados;
}

// The triangles the conversion draws: a rectangle as (1, 2, 4) and
// (2, 3, 4), a triangle as it is; faces with an index out of range, which
// the conversion skips, are left out.
void AgregarTriangulos(const trMesh& mesh, std::uint32_t primero, std::vector<Triangulo>& t) {
  const std::size_t n = mesh.vertices.size();
  const auto dentro = [n](const std::uint16_t* v, int k) {
    return std::all_of(v, v + k, [n](std::uint16_t i) { return i < n; });
  };
  const auto triangulo = [primero](std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    return Triangulo{primero + a, primero + b, primero + c};
  };
  const std::size_t rectangulos =
      std::min<std::size_t>(std::max<int>(mesh.cantidadRectangulos, 0), mesh.rectangulos.size());
  for (std::size_t i = 0; i < rectangulos; ++i) {
    const std::uint16_t* v = mesh.rectangulos[i].vertices;
    if (!dentro(v, 4)) continue;
    t.push_back(triangulo(v[0], v[1], v[3]));
    t.push_back(triangulo(v[1], v[2], v[3]));
  }
  const std::size_t triangulos =
      std::min<std::size_t>(std::max<int>(mesh.cantidadTriangulos, 0), mesh.triangulos.size());
  for (std::size_t i = 0; i < triangulos; ++i) {
    const std::uint16_t* v = mesh.triangulos[i].vertices;
    if (dentro(v, 3)) t.push_back(triangulo(v[0], v[1], v[2]));
  }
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

// Calls `tramo(fila, columnaMin, columnaMax)` for each row of the `ancho` x
// `alto` pixels whose centres the triangle drawn at screen points a, b, c
// (pixels, y up) covers, with the columns it covers there: row by row, the
// span the triangle cuts from the line through the row's centres. Extremes
// are clamped to just outside the viewport before they become pixel
// numbers: a point near the camera may project far beyond any int. Stops
// when `tramo` returns true, and returns whether it did.
template <typename Tramo>
bool RecorrerFilas(const std::array<float, 2> (&p)[3], int ancho, int alto, Tramo&& tramo) {
  for (const auto& q : p)
    if (!std::isfinite(q[0]) || !std::isfinite(q[1])) return false;
  const auto entre = [](float v, int n) { return std::clamp(v, -1.0f, n + 1.0f); };
  const float yMin = entre(std::min({p[0][1], p[1][1], p[2][1]}), alto);
  const float yMax = entre(std::max({p[0][1], p[1][1], p[2][1]}), alto);
  const int filaMin = std::max(0, static_cast<int>(std::ceil(yMin - 0.5f)));
  const int filaMax = std::min(alto - 1, static_cast<int>(std::floor(yMax - 0.5f)));
  for (int fila = filaMin; fila <= filaMax; ++fila) {
    const float y = fila + 0.5f;
    float xMin = INFINITY, xMax = -INFINITY;
    for (int k = 0; k < 3; ++k) {
      const auto& a = p[k];
      const auto& b = p[(k + 1) % 3];
      if (a[1] == b[1] || y < std::min(a[1], b[1]) || y > std::max(a[1], b[1])) continue;
      const float x = a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
      xMin = std::min(xMin, x);
      xMax = std::max(xMax, x);
    }
    if (xMin > xMax) continue;
    xMin = entre(xMin, ancho);
    xMax = entre(xMax, ancho);
    const int columnaMin = std::max(0, static_cast<int>(std::ceil(xMin - 0.5f)));
    const int columnaMax = std::min(ancho - 1, static_cast<int>(std::floor(xMax - 0.5f)));
    if (columnaMin <= columnaMax && tramo(fila, columnaMin, columnaMax)) return true;
  }
  return false;
}

// Whether some triangle the frame draws (facing the camera, wholly in front
// of it) covers a pixel of the viewport once fitted with `e`.
bool MuestraAlgo(const std::vector<Punto>& g, const std::vector<Triangulo>& triangulos,
                 const Encuadre& e, int ancho, int alto) {
  for (const Triangulo& t : triangulos) {
    std::array<float, 2> p[3];
    bool delante = true;
    for (int k = 0; k < 3; ++k) {
      const Punto& r = g[t[k]];
      delante = delante && e.Profundidad(r) >= kCercano;
      p[k] = {(e.X(r) + 1) / 2 * ancho, (e.Y(r) + 1) / 2 * alto};
    }
    if (!delante) continue;
    if (AreaPantalla(p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1]) >= 0) continue;
    if (RecorrerFilas(p, ancho, alto, [](int, int, int) { return true; })) return true;
  }
  return false;
}

// How much of the faces a turn shows, in the points' own units: the area
// that the triangles facing the camera seen from afar (along the view
// axis, screen x running against r.x) cover, each place counted once. It is
// counted on a grid of kLadoArea cells a side over the square of side
// 2 `radio` about the origin (`radio` at least the farthest point's
// distance), the same grid for every turn, so turns compare. A fitted
// scale plays no part: it would favour the turn that shows an object
// smallest across (a rod end-on fills the view).
constexpr int kLadoArea = 256;
std::int64_t AreaVista(const std::vector<Punto>& g, const std::vector<Triangulo>& triangulos,
                       float radio) {
  const float k = kLadoArea / (2 * radio);
  std::vector<std::uint8_t> cubierto(static_cast<std::size_t>(kLadoArea) * kLadoArea, 0);
  std::int64_t area = 0;
  for (const Triangulo& t : triangulos) {
    std::array<float, 2> p[3];
    for (int i = 0; i < 3; ++i) p[i] = {(radio - g[t[i]].x) * k, (radio + g[t[i]].y) * k};
    if (AreaPantalla(p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1]) >= 0) continue;
    RecorrerFilas(p, kLadoArea, kLadoArea, [&](int fila, int desde, int hasta) {
      std::uint8_t* c = &cubierto[static_cast<std::size_t>(fila) * kLadoArea];
      for (int x = desde; x <= hasta; ++x) {
        area += 1 - c[x];
        c[x] = 1;
      }
      return false;
    });
  }
  return area;
}

// The fit of the points turned as `g` (see EncuadrarPuntos), into `*e`;
// false for no extent or no scale that keeps them inside.
bool Ajustar(const std::vector<Punto>& g, const std::vector<Triangulo>& triangulos, float aspecto,
             Encuadre* salida) {
  // The vertices to keep inside: first those of the triangles that face the
  // camera seen from afar (along the view axis, screen x runs against r.x);
  // with none, those of every triangle; with none, all.
  std::vector<bool> dentro(g.size(), false);
  for (const Triangulo& t : triangulos)
    if (AreaPantalla(-g[t[0]].x, g[t[0]].y, -g[t[1]].x, g[t[1]].y, -g[t[2]].x, g[t[2]].y) < -1e-3f)
      for (std::uint32_t i : t) dentro[i] = true;
  if (std::find(dentro.begin(), dentro.end(), true) == dentro.end())
    for (const Triangulo& t : triangulos)
      for (std::uint32_t i : t) dentro[i] = true;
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
        for (std::uint32_t i : t) dentro[i] = true;
        crecio = true;
      }
    }
    if (!crecio) break;
  }
  *salida = e;
  return true;
}

}  // namespace

void AgregarMeshEncuadre(const trMesh& mesh, const D3DXMATRIX* colocacion,
                         std::vector<PuntoEncuadre>* puntos,
                         std::vector<TrianguloEncuadre>* triangulos) {
  const auto primero = static_cast<std::uint32_t>(puntos->size());
  for (const trVertice& v : mesh.vertices) {
    const Punto p{static_cast<float>(v.x), -static_cast<float>(v.y), static_cast<float>(v.z)};
    if (colocacion == nullptr) {
      puntos->push_back(p);
      continue;
    }
    const D3DXMATRIX& m = *colocacion;
    puntos->push_back({p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0),
                       p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1),
                       p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2)});
  }
  AgregarTriangulos(mesh, primero, *triangulos);
}

bool EncuadrarPuntos(const std::vector<PuntoEncuadre>& puntos,
                     const std::vector<TrianguloEncuadre>& triangulos, float aspecto,
                     VistaMesh* vista, int ancho, int alto, GiroEncuadre giro) {
  const std::vector<Punto> g = Girados(puntos, vista->rotX, vista->rotY);
  Encuadre e;
  if (!Ajustar(g, triangulos, aspecto, &e)) return false;
  const auto aplicar = [vista](const Encuadre& f) {
    vista->escala = f.s;
    vista->panX = f.panX;
    vista->panY = f.panY;
  };
  aplicar(e);
  if (triangulos.empty() || ancho <= 0 || alto <= 0) return true;
  const bool muestra = MuestraAlgo(g, triangulos, e, ancho, alto);
  if (muestra && giro == GiroEncuadre::SiNadaSeVe) return true;
  // The turns tried: the pitch a little more each time, then the yaw.
  constexpr float kOctavo = std::numbers::pi_v<float> / 8;
  struct Otro {
    float rotX, rotY;
    std::int64_t area = 0;
  };
  std::vector<Otro> otros;
  for (int eje = 0; eje < 2; ++eje)
    for (int paso = 1; paso <= 4; ++paso)
      for (float signo : {1.0f, -1.0f}) {
        Otro o{vista->rotX, vista->rotY};
        (eje == 0 ? o.rotX : o.rotY) += signo * paso * kOctavo;
        otros.push_back(o);
      }
  // Showing little (a plane edge-on): another turn shows four times as much
  // of the faces or more (AreaVista). The turns are then tried from the one
  // showing most (the first of equals).
  std::int64_t actual = 0;
  if (giro == GiroEncuadre::SiSeVePoco) {
    float radio = 0;
    for (const Triangulo& t : triangulos)
      for (std::uint32_t i : t)
        radio = std::max(radio, std::sqrt(g[i].x * g[i].x + g[i].y * g[i].y + g[i].z * g[i].z));
    if (!(radio > 0) || !std::isfinite(radio)) return true;
    actual = AreaVista(g, triangulos, radio);
    for (Otro& o : otros) o.area = AreaVista(Girados(puntos, o.rotX, o.rotY), triangulos, radio);
    std::stable_sort(otros.begin(), otros.end(),
                     [](const Otro& a, const Otro& b) { return a.area > b.area; });
  }
  // The first turn tried whose fit covers a pixel is kept; with none, the
  // first fit stays.
  for (const Otro& o : otros) {
    if (muestra && o.area <= 4 * actual) break;
    const std::vector<Punto> h = Girados(puntos, o.rotX, o.rotY);
    Encuadre f;
    if (Ajustar(h, triangulos, aspecto, &f) && MuestraAlgo(h, triangulos, f, ancho, alto)) {
      vista->rotX = o.rotX;
      vista->rotY = o.rotY;
      aplicar(f);
      return true;
    }
  }
  return true;
}

bool EncuadrarMesh(const trMesh& mesh, float aspecto, VistaMesh* vista, int ancho, int alto) {
  std::vector<PuntoEncuadre> puntos;
  std::vector<TrianguloEncuadre> triangulos;
  AgregarMeshEncuadre(mesh, nullptr, &puntos, &triangulos);
  return EncuadrarPuntos(puntos, triangulos, aspecto, vista, ancho, alto);
}

void ReiniciarVista(VistaMesh* vista) {
  vista->rotY = vista->rotX = 0.0f;
  vista->escala = 6.0f;
  vista->panX = vista->panY = 0.0f;
}
