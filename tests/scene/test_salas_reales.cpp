// Every room of the real levels, when the levels folder exists, drawn alone
// by the room frame (what `render --room N` draws) and by a small rasteriser
// written here from the frame's definition: the room's stored vertices
// (x and z relative to the room, y absolute), y negated, scaled, pitched,
// yawed, panned, seen from 1000 units along +z with a pi/4 perspective;
// front faces only (a rectangle as its corners (1, 2, 4) and (2, 3, 4)).
// The two must cover the same pixels. The whole level, in both states, must
// draw something and share one origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/dxLoteCaras.h"
#include "scene/DibujoObjeto.h"
#include "scene/NivelDibujado.h"
#include "scene/VisorSinPantalla.h"

namespace {

constexpr int kAncho = 160, kAlto = 192;

struct Pixel {
  double x, y, profundidad;
};

// A room-space point through the frame: y negated, scale, pitch and yaw in
// Direct3D's left-handed sense, pan; the camera 1000 along +z looking back,
// so view x runs against drawn x; then the viewport (y down).
Pixel Proyectar(double gx, double gy, double gz, const VistaMesh& v) {
  const double x = gx * v.escala, y = -gy * v.escala, z = gz * v.escala;
  const double cx = std::cos(v.rotX), sx = std::sin(v.rotX);
  const double y1 = y * cx - z * sx, z1 = y * sx + z * cx;
  const double cy = std::cos(v.rotY), sy = std::sin(v.rotY);
  const double x2 = x * cy + z1 * sy, z2 = -x * sy + z1 * cy;
  const double vx = -(x2 + v.panX), vy = y1 + v.panY, d = 1000 - z2;
  const double t = std::tan(std::acos(-1.0) / 8);
  const double aspecto = 1.0;
  const double nx = vx / (d * t * aspecto), ny = vy / (d * t);
  return {(nx + 1) / 2 * kAncho, (1 - ny) / 2 * kAlto, d};
}

std::vector<bool> Rasterizar(const trSalaNivel& sala, const VistaMesh& v) {
  std::vector<bool> cubierto(static_cast<std::size_t>(kAncho) * kAlto, false);
  std::vector<Pixel> p;
  for (const trVerticeSalaLeido& t : sala.vertices) p.push_back(Proyectar(t.x, t.y, t.z, v));
  const auto triangulo = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    if (a >= p.size() || b >= p.size() || c >= p.size()) return;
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
  for (const trCaraSala& c : sala.caras) {
    const auto& i = c.vertices;
    if (c.esquinas == 4) {
      triangulo(i[0], i[1], i[3]);
      triangulo(i[1], i[2], i[3]);
    } else {
      triangulo(i[0], i[1], i[2]);
    }
  }
  return cubierto;
}

// Pixels where the two disagree away from any edge: the 3 x 3 around the
// pixel is all of one kind in both pictures.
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

std::vector<bool> Pintado(const std::vector<std::uint8_t>& px) {
  std::vector<bool> r(static_cast<std::size_t>(kAncho) * kAlto);
  for (std::size_t k = 0; k < r.size(); ++k)
    r[k] = !(px[4 * k] == 255 && px[4 * k + 1] == 0 && px[4 * k + 2] == 255);
  return r;
}

class SalasReales : public ::testing::TestWithParam<const char*> {};

TEST_P(SalasReales, EveryRoomIsDrawnWhereTheFramePutsItAndTheLevelInBothStates) {
  const std::string ruta = std::string(VARIDAZIR_LEVELS_DIR) + "/" + GetParam();
  if (!std::filesystem::exists(ruta)) GTEST_SKIP() << ruta << " is not here";
  std::string motivo;
  auto visor = VisorSinPantalla::Crear(kAncho, kAlto, &motivo);
  if (!visor) GTEST_SKIP() << motivo;
  trRechazo rechazo;
  ASSERT_TRUE(visor->Abrir(ruta.c_str(), false, &rechazo)) << TextoRechazo(rechazo);
  NivelAbierto& nivel = visor->nivel;
  ASSERT_FALSE(nivel.salas.salas.empty());
  for (std::size_t i = 0; i < nivel.salas.salas.size(); ++i) {
    const trSalaNivel& sala = nivel.salas.salas[i];
    NivelDibujado dibujo;
    ASSERT_TRUE(dibujo.ConstruirSala(nivel, static_cast<std::int32_t>(i), &visor->Dispositivo(),
                                     &motivo))
        << motivo;
    EXPECT_EQ(dibujo.revision.Total(), 0) << "room " << i;
    // Turned, then fitted: scale and pan as the fit sets them.
    VistaMesh v;
    v.rotX = 0.5f;
    v.rotY = 0.8f;
    SeleccionarObjeto(visor->Dispositivo());
    dibujo.Encuadrar(1.0f, &v, kAncho, kAlto);
    dibujo.Dibujar(visor->Dispositivo(), v);
    const std::vector<bool> dibujado = Pintado(visor->Ventana().LeerPixeles());
    const std::vector<bool> esperado = Rasterizar(sala, v);
    EXPECT_GT(std::count(esperado.begin(), esperado.end(), true), 0) << "room " << i;
    EXPECT_LE(Desacuerdos(dibujado, esperado), 2) << "room " << i;
  }
  NivelDibujado normal, invertido;
  ASSERT_TRUE(normal.ConstruirNivel(nivel, false, &visor->Dispositivo(), &motivo)) << motivo;
  ASSERT_TRUE(invertido.ConstruirNivel(nivel, true, &visor->Dispositivo(), &motivo)) << motivo;
  EXPECT_EQ(normal.origen, invertido.origen);
  EXPECT_EQ(normal.origen, CentroSalas(nivel.salas));
  EXPECT_EQ(normal.items, static_cast<std::int32_t>(nivel.salas.items.size()));
  for (const NivelDibujado* d : {&normal, &invertido}) {
    VistaMesh v;
    SeleccionarObjeto(visor->Dispositivo());
    ASSERT_TRUE(d->Encuadrar(1.0f, &v, kAncho, kAlto));
    d->Dibujar(visor->Dispositivo(), v);
    const std::vector<bool> dibujado = Pintado(visor->Ventana().LeerPixeles());
    EXPECT_GT(std::count(dibujado.begin(), dibujado.end(), true), 100);
  }
  std::printf("%s: %zu rooms checked; level %d rooms, %d statics, %d items, %zu triangles in %zu "
              "runs\n",
              GetParam(), nivel.salas.salas.size(), normal.salas, normal.estaticos, normal.items,
              normal.Lote().NumTriangulos(), normal.Lote().Tramos().size());
}

INSTANTIATE_TEST_SUITE_P(Niveles, SalasReales, ::testing::Values("test1.tr4", "title-ng.tr4"));

}  // namespace
