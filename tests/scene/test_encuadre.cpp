// Fit and reset of the view: on constructed meshes against the camera's
// geometry, and on every mesh of the real levels drawn for real.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "level/trMesh.h"
#include "scene/Encuadre.h"
#include "scene/VisorSinPantalla.h"

namespace {

// A box of the given corners, with one rectangle using each of its 8
// vertices so that all of them count.
trMesh Caja(std::int16_t x0, std::int16_t y0, std::int16_t z0, std::int16_t x1, std::int16_t y1,
            std::int16_t z1) {
  trMesh m;
  for (std::int16_t x : {x0, x1})
    for (std::int16_t y : {y0, y1})
      for (std::int16_t z : {z0, z1}) m.vertices.push_back({x, y, z});
  m.cantidadVertices = 8;
  m.rectangulos = {trCuadrado{{0, 1, 3, 2}, 0, 0}, trCuadrado{{4, 5, 7, 6}, 0, 0}};
  m.cantidadRectangulos = 2;
  return m;
}

// Where a vertex of `m` lands in normalised device coordinates with `v`:
// the frame's world matrix and the selection's camera, as in Encuadre.cpp's
// comment, worked here from the D3DX definitions by hand.
struct Proyectado {
  float x, y, profundidad;
};
Proyectado Proyectar(const trVertice& p, const VistaMesh& v, float aspecto) {
  const float x = p.x * v.escala, y = -p.y * v.escala, z = p.z * v.escala;
  // Pitch (about X), then yaw (about Y), D3DX's left-handed sense.
  const float cx = std::cos(v.rotX), sx = std::sin(v.rotX);
  const float y1 = y * cx - z * sx, z1 = y * sx + z * cx;
  const float cy = std::cos(v.rotY), sy = std::sin(v.rotY);
  const float x2 = x * cy + z1 * sy, z2 = -x * sy + z1 * cy;
  const float vx = -(x2 + v.panX), vy = y1 + v.panY, d = kDistanciaOjo - z2;
  const float t = std::tan(kCampoVision / 2);
  return {vx / (d * t * aspecto), vy / (d * t), d};
}

}  // namespace

TEST(Encuadre, AMeshBehindTheCameraIsBroughtInFrontAndInside) {
  // z from 1200 to 1600: scaled by the initial 6 it is far behind the eye.
  const trMesh caja = Caja(-100, -50, 1200, 300, 80, 1600);
  for (float giro : {0.0f, 0.7f}) {
    VistaMesh v;
    v.rotY = giro;
    v.rotX = giro / 2;
    // Without the pixel check (a size of 0): at the larger turn both faces
    // face away, and the check would turn the box further.
    ASSERT_TRUE(EncuadrarMesh(caja, 1.0f, &v, 0, 0));
    EXPECT_EQ(v.rotY, giro);
    float mayorX = 0, mayorY = 0;
    for (const trVertice& p : caja.vertices) {
      const Proyectado q = Proyectar(p, v, 1.0f);
      EXPECT_GT(q.profundidad, kCercano);
      EXPECT_LE(std::fabs(q.x), kMargenEncuadre + 1e-3f);
      EXPECT_LE(std::fabs(q.y), kMargenEncuadre + 1e-3f);
      mayorX = std::max(mayorX, std::fabs(q.x));
      mayorY = std::max(mayorY, std::fabs(q.y));
    }
    // As large as the margin allows on at least one axis.
    EXPECT_GT(std::max(mayorX, mayorY), kMargenEncuadre - 0.01f) << giro;
  }
}

TEST(Encuadre, AMeshOfNoExtentKeepsTheView) {
  trMesh punto = Caja(5, 5, 5, 5, 5, 5);
  trMesh vacio;
  for (const trMesh* m : {&punto, &vacio}) {
    VistaMesh v;
    v.escala = 3;
    v.panX = 7;
    EXPECT_FALSE(EncuadrarMesh(*m, 1.0f, &v));
    EXPECT_EQ(v.escala, 3);
    EXPECT_EQ(v.panX, 7);
  }
}

TEST(Encuadre, ResetIsTheInitialView) {
  VistaMesh v;
  v.rotY = 1;
  v.rotX = 2;
  v.escala = 0.5f;
  v.panX = v.panY = 40;
  ReiniciarVista(&v);
  const VistaMesh inicial;
  EXPECT_EQ(v.rotY, inicial.rotY);
  EXPECT_EQ(v.rotX, inicial.rotX);
  EXPECT_EQ(v.escala, inicial.escala);
  EXPECT_EQ(v.panX, inicial.panX);
  EXPECT_EQ(v.panY, inicial.panY);
}

// Twice the signed area, in pixels of the viewport, of the drawn triangle
// a, b, c of `m` with the view `v`: negative when it winds clockwise on
// screen, the side the frame draws. Rectangles are drawn as (1, 2, 4) and
// (2, 3, 4).
float AreaPixeles(const trMesh& m, const VistaMesh& v, float aspecto, std::uint16_t a,
                  std::uint16_t b, std::uint16_t c) {
  const Proyectado p = Proyectar(m.vertices[a], v, aspecto),
                   q = Proyectar(m.vertices[b], v, aspecto),
                   r = Proyectar(m.vertices[c], v, aspecto);
  const float sx = kAnchoPanel / 2.0f, sy = kAltoPanel / 2.0f;
  return ((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) * sx * sy;
}

// The largest of the clockwise (drawn) triangles' areas, in pixels.
float MayorCaraVisible(const trMesh& m, const VistaMesh& v, float aspecto) {
  float mayor = 0;
  const auto ver = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    const auto n = m.vertices.size();
    if (a < n && b < n && c < n) mayor = std::max(mayor, -AreaPixeles(m, v, aspecto, a, b, c));
  };
  for (int i = 0; i < m.cantidadRectangulos; ++i) {
    const std::uint16_t* x = m.rectangulos[static_cast<std::size_t>(i)].vertices;
    ver(x[0], x[1], x[3]);
    ver(x[1], x[2], x[3]);
  }
  for (int i = 0; i < m.cantidadTriangulos; ++i) {
    const std::uint16_t* x = m.triangulos[static_cast<std::size_t>(i)].vertices;
    ver(x[0], x[1], x[2]);
  }
  return mayor;
}

// Every mesh of a real level, fitted with no turn and drawn in the
// viewport's size. A mesh with a face toward the camera is drawn whole
// (nothing at the image's border) and large (at least half the width or the
// height), unless the far plane caps its scale: the frame scales about the
// mesh's own origin, so a small part far from that origin moves away from
// the camera as it grows, and only the scale and the pan may change.
class EncuadreReal : public ::testing::TestWithParam<const char*> {};

TEST_P(EncuadreReal, EveryMeshWithAFaceTowardTheCameraIsWholeAndLarge) {
  const std::string ruta = std::string(VARIDAZIR_LEVELS_DIR) + "/" + GetParam();
  if (!std::filesystem::exists(ruta)) GTEST_SKIP() << ruta << " is not here";
  std::string motivo;
  auto visor = VisorSinPantalla::Crear(kAnchoPanel, kAltoPanel, &motivo);
  if (!visor) GTEST_SKIP() << motivo;
  trRechazo rechazo;
  ASSERT_TRUE(visor->Abrir(ruta.c_str(), false, &rechazo)) << TextoRechazo(rechazo);
  NivelAbierto& nivel = visor->nivel;
  const float aspecto = AspectoVentana(kAnchoFormulario, kAltoFormulario);
  int deCara = 0, lejanos = 0, conCaras = 0, enUnPunto = 0;
  for (std::int32_t i = 0; i < nivel.CantidadMeshes(); ++i) {
    ASSERT_TRUE(nivel.ElegirMesh(i, &visor->Dispositivo()));
    ReiniciarVista(&nivel.vista);
    const bool encuadrado = nivel.Encuadrar(aspecto);
    nivel.Dibujar(visor->Dispositivo());
    const std::vector<std::uint8_t> px = visor->Ventana().LeerPixeles();
    int x0 = kAnchoPanel, y0 = kAltoPanel, x1 = -1, y1 = -1;
    for (int y = 0; y < kAltoPanel; ++y)
      for (int x = 0; x < kAnchoPanel; ++x) {
        const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kAnchoPanel + x) * 4];
        if (p[0] == 255 && p[1] == 0 && p[2] == 255) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    const trMesh& m = *nivel.mesh;
    // Fit never shows nothing: a mesh with faces has a pixel drawn, turned
    // further when none faced the camera. Faces of no extent (test1.tr4 has
    // single triangles with their three corners in one point) cannot.
    if (m.cantidadRectangulos > 0 || m.cantidadTriangulos > 0) {
      ++conCaras;
      if (encuadrado)
        EXPECT_GE(x1, 0) << "mesh " << i << " has faces and draws nothing";
      else
        ++enUnPunto;
    }
    if (MayorCaraVisible(m, nivel.vista, aspecto) < 1.0f) continue;  // edge-on or turned away
    ++deCara;
    ASSERT_GE(x1, 0) << "mesh " << i << " draws nothing";
    EXPECT_TRUE(x0 > 0 && y0 > 0 && x1 < kAnchoPanel - 1 && y1 < kAltoPanel - 1)
        << "mesh " << i << " touches the border: " << x0 << "," << y0 << " - " << x1 << "," << y1;
    float masLejos = 0;
    for (const trVertice& v : m.vertices)
      masLejos = std::max(masLejos, Proyectar(v, nivel.vista, aspecto).profundidad);
    if (masLejos > 0.99f * kLejano) {
      ++lejanos;
      continue;
    }
    EXPECT_TRUE(x1 - x0 + 1 >= kAnchoPanel / 2 || y1 - y0 + 1 >= kAltoPanel / 2)
        << "mesh " << i << " is small: " << x1 - x0 + 1 << " x " << y1 - y0 + 1;
  }
  std::printf(
      "%s: %d meshes, %d with faces (%d all in one point), %d with a face toward the camera, %d of "
      "them held by the far plane\n",
      GetParam(), nivel.CantidadMeshes(), conCaras, enUnPunto, deCara, lejanos);
}

INSTANTIATE_TEST_SUITE_P(Niveles, EncuadreReal, ::testing::Values("test1.tr4", "title-ng.tr4"));
