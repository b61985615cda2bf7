// The fly camera of the room and level views: moves by the keys held and
// the time, looks by drag, speeds by the wheel, shows the whole box, starts
// at LARA's item; and the device's camera it sets.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "level/trSalas.h"
#include "render/dxDevice8.h"
#include "scene/CamaraVuelo.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// (x, y, z) through the device's view and projection, divided by w.
std::array<float, 4> Proyectar(const dxDevice8& d, const Punto3& p) {
  const D3DXMATRIX& v = d.Vista();
  const D3DXMATRIX& pr = d.Proyeccion();
  float e[4], r[4];
  for (int c = 0; c < 4; ++c)
    e[c] = p[0] * v.m[0][c] + p[1] * v.m[1][c] + p[2] * v.m[2][c] + v.m[3][c];
  for (int c = 0; c < 4; ++c)
    r[c] = e[0] * pr.m[0][c] + e[1] * pr.m[1][c] + e[2] * pr.m[2][c] + e[3] * pr.m[3][c];
  return {r[0] / r[3], r[1] / r[3], r[2] / r[3], r[3]};
}

struct CasoMover {
  const char* nombre;
  float guinada, cabeceo;
  TeclasVuelo teclas;
  double segundos;
  Punto3 esperado;  // where the eye ends from (0, 0, 0)
};
}  // namespace

TEST(CamaraVuelo, MovesByTheKeysHeldForTheTimeAlongTheLook) {
  TeclasVuelo w, s, a, d, q, e, wRapido, wd, ninguna;
  w.adelante = s.atras = a.izquierda = d.derecha = q.abajo = e.arriba = true;
  wRapido.adelante = wRapido.rapido = true;
  wd.adelante = wd.derecha = true;
  constexpr float V = kVelocidadVuelo;
  const CasoMover casos[] = {
      {"W ahead +z", 0, 0, w, 0.5, {0, 0, V / 2}},
      {"S back", 0, 0, s, 0.5, {0, 0, -V / 2}},
      {"A left", 0, 0, a, 0.25, {-V / 4, 0, 0}},
      {"D right", 0, 0, d, 0.25, {V / 4, 0, 0}},
      {"Q down", 0, 0, q, 1.0, {0, -V, 0}},
      {"E up", 0, 0, e, 1.0, {0, V, 0}},
      {"Shift four times", 0, 0, wRapido, 0.5, {0, 0, 2 * V}},
      {"W at a quarter turn goes +x", kPi / 2, 0, w, 1.0, {V, 0, 0}},
      {"D at a quarter turn goes -z", kPi / 2, 0, d, 1.0, {0, 0, -V}},
      {"W looking up climbs", 0, kPi / 6, w, 1.0, {0, V / 2, V * std::cos(kPi / 6)}},
      {"D looking up stays level", 0, kPi / 6, d, 1.0, {V, 0, 0}},
      {"W and D together", 0, 0, wd, 1.0, {V, 0, V}},
  };
  for (const CasoMover& c : casos) {
    SCOPED_TRACE(c.nombre);
    CamaraVuelo camara;
    camara.guinada = c.guinada;
    camara.cabeceo = c.cabeceo;
    EXPECT_TRUE(camara.Mover(c.teclas, c.segundos));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(camara.ojo[k], c.esperado[k], 0.05f) << k;
  }
  CamaraVuelo quieta;
  EXPECT_FALSE(quieta.Mover(ninguna, 1.0));
  EXPECT_FALSE(quieta.Mover(w, 0.0));
  TeclasVuelo opuestas;
  opuestas.adelante = opuestas.atras = true;
  EXPECT_FALSE(quieta.Mover(opuestas, 1.0)) << "keys that cancel move nothing";
  EXPECT_EQ(quieta.ojo, (Punto3{0, 0, 0}));
}

TEST(CamaraVuelo, LooksByDragAndSpeedsByTheWheel) {
  CamaraVuelo camara;
  camara.Mirar(100, 0);
  EXPECT_NEAR(camara.guinada, 100 * kRadianesPorPixel, 1e-6) << "a drag right turns right";
  camara.Mirar(0, 100);
  EXPECT_NEAR(camara.cabeceo, -100 * kRadianesPorPixel, 1e-6) << "a drag down looks down";
  camara.Mirar(0, -100000);
  EXPECT_FLOAT_EQ(camara.cabeceo, kCabeceoMaximo) << "never straight up";
  camara.Mirar(0, 100000);
  EXPECT_FLOAT_EQ(camara.cabeceo, -kCabeceoMaximo);
  camara.Mirar(10000, 0);
  EXPECT_LE(std::abs(camara.guinada), kPi + 1e-5) << "the yaw stays within a turn";

  camara.Rueda(120);
  EXPECT_FLOAT_EQ(camara.velocidad, kVelocidadVuelo * kPasoVelocidad);
  camara.Rueda(-60);
  camara.Rueda(-60);
  EXPECT_FLOAT_EQ(camara.velocidad, kVelocidadVuelo) << "two half notches make one";
  camara.Rueda(120 * 100);
  EXPECT_FLOAT_EQ(camara.velocidad, kVelocidadMaxima);
  camara.Rueda(-120 * 100);
  EXPECT_FLOAT_EQ(camara.velocidad, kVelocidadMinima);
}

TEST(CamaraVuelo, WholeShowsEveryCornerOfTheBoxThroughTheDevicesCamera) {
  struct Caso {
    Punto3 menor, mayor;
    float guinada, aspecto;
  };
  const Caso casos[] = {
      {{-1000, -200, -3000}, {1000, 200, 3000}, 0, 1.0f},
      {{5000, -8000, 100}, {45000, 2000, 30000}, 1.2f, 1.6f},
      {{0, 0, 0}, {20000, 500, 2000}, -2.5f, 0.5f},
  };
  for (const Caso& c : casos) {
    CamaraVuelo camara;
    camara.guinada = c.guinada;
    camara.PonerCaja(c.menor, c.mayor);
    camara.Entero(c.aspecto);
    EXPECT_FLOAT_EQ(camara.guinada, c.guinada) << "F keeps the heading";
    EXPECT_FLOAT_EQ(camara.cabeceo, kCabeceoEntero);
    dxDevice8 dispositivo;
    camara.Aplicar(dispositivo, c.aspecto);
    float mayorX = 0;
    for (int esquina = 0; esquina < 8; ++esquina) {
      const Punto3 p{(esquina & 1) ? c.mayor[0] : c.menor[0],
                     (esquina & 2) ? c.mayor[1] : c.menor[1],
                     (esquina & 4) ? c.mayor[2] : c.menor[2]};
      const auto q = Proyectar(dispositivo, p);
      EXPECT_GT(q[3], 0) << "in front of the eye, corner " << esquina;
      EXPECT_LE(std::abs(q[0]), 1.0f) << esquina;
      EXPECT_LE(std::abs(q[1]), 1.0f) << esquina;
      EXPECT_GE(q[2], 0.0f) << esquina;
      EXPECT_LE(q[2], 1.0f) << "nearer than the far plane, corner " << esquina;
      mayorX = std::max({mayorX, std::abs(q[0]), std::abs(q[1])});
    }
    EXPECT_GT(mayorX, 0.3f) << "and not lost in the distance";
    // The centre of the box is where the eye looks.
    const Punto3 centro{(c.menor[0] + c.mayor[0]) / 2, (c.menor[1] + c.mayor[1]) / 2,
                        (c.menor[2] + c.mayor[2]) / 2};
    const auto q = Proyectar(dispositivo, centro);
    EXPECT_NEAR(q[0], 0, 1e-3);
    EXPECT_NEAR(q[1], 0, 1e-3);
  }
}

TEST(CamaraVuelo, HomeStandsAtLarasItemLookingAlongHerAngle) {
  trSalasNivel salas;
  trItemNivel otro;
  otro.tipo = 5;
  otro.x = 99999;
  salas.items.push_back(otro);
  trItemNivel lara;
  lara.tipo = 0;
  lara.x = 3072;
  lara.y = -512;  // the game's y grows downward
  lara.z = 1024;
  struct Caso {
    std::int16_t angulo;
    float guinada;
  };
  const Caso casos[] = {{0, 0}, {16384, kPi / 2}, {-16384, -kPi / 2}, {8192, kPi / 4}};
  for (const Caso& c : casos) {
    salas.items.resize(1);
    lara.angulo = c.angulo;
    salas.items.push_back(lara);
    CamaraVuelo camara;
    camara.cabeceo = 0.7f;
    ASSERT_TRUE(camara.Inicio(salas, {1024, 256, 0}));
    // Over her feet (y up) and just ahead of her, clear of her own pieces.
    EXPECT_NEAR(camara.ojo[0], 2048 + kAvanceOjoLara * std::sin(c.guinada), 1e-2);
    EXPECT_NEAR(camara.ojo[1], 768 + kAlturaOjoLara, 1e-3);
    EXPECT_NEAR(camara.ojo[2], 1024 + kAvanceOjoLara * std::cos(c.guinada), 1e-2);
    EXPECT_NEAR(camara.guinada, c.guinada, 1e-5) << c.angulo;
    EXPECT_EQ(camara.cabeceo, 0.0f);
  }
  trSalasNivel sinLara;
  sinLara.items.push_back(otro);
  CamaraVuelo camara;
  camara.ojo = {1, 2, 3};
  EXPECT_FALSE(camara.Inicio(sinLara, {0, 0, 0}));
  EXPECT_EQ(camara.ojo, (Punto3{1, 2, 3}));
}

TEST(CamaraVuelo, TheFarPlanePassesTheFarthestCornerFromTheEye) {
  CamaraVuelo camara;
  camara.PonerCaja({-50000, -1000, -50000}, {50000, 1000, 50000});
  camara.ojo = {-50000, 0, -50000};
  const float diagonal = std::sqrt(100000.0f * 100000 * 2 + 1000.0f * 1000);
  EXPECT_GE(camara.Lejano(), diagonal);
  EXPECT_LT(camara.Cercano(), 64.0f) << "near enough to fly between walls";
  EXPECT_GE(camara.Cercano(), 8.0f);
}
