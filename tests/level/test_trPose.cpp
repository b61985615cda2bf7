// The angle-set maths of posing: the two forms of angle sets, the order of
// the turns, and the interpolation between keys.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "level/EscritorTr4.h"
#include "level/trPose.h"

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectCuaternion(const trCuaternion& q, const trCuaternion& e, const std::string& caso) {
  // q and -q are the same turn.
  const double signo = q[3] * e[3] + q[0] * e[0] + q[1] * e[1] + q[2] * e[2] < 0 ? -1 : 1;
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(signo * q[c], e[c], 1e-9) << caso << " componente " << c;
}

trAngulos Angulos(const std::vector<std::uint16_t>& palabras) {
  trAngulos a;
  for (std::size_t i = 0; i < palabras.size(); ++i) a.palabras[i] = palabras[i];
  return a;
}

TEST(RotacionDeAngulos, LasDosFormas) {
  const double s = std::sqrt(0.5);
  const struct {
    const char* caso;
    std::vector<std::uint16_t> palabras;
    trCuaternion esperado;
  } casos[] = {
      {"tres ejes", escritor::AngulosTresEjes(256, 512, 768),  // x 1/4, y 1/2, z 3/4
       RotacionYXZ(kPi / 2, kPi, 3 * kPi / 2)},
      {"x", escritor::AnguloUnEje(0, 1024), {s, 0, 0, s}},  // a quarter in 4096 steps
      {"y", escritor::AnguloUnEje(1, 2048), {0, 1, 0, 0}},
      {"z", escritor::AnguloUnEje(2, 3072), {0, 0, s, -s}},
      {"nada", escritor::AngulosTresEjes(0, 0, 0), {0, 0, 0, 1}},
      // Bits 12-13 of a one-axis word are not part of the angle.
      {"bits altos", {0x8000 | 0x3000 | 2048}, {0, 1, 0, 0}},
  };
  for (const auto& c : casos)
    ExpectCuaternion(RotacionDeAngulos(Angulos(c.palabras)), c.esperado, c.caso);
}

// Turning z first, then x, then y: the point (1, 0, 0) turned a quarter
// about z goes to (0, 1, 0), then a quarter about x to (0, 0, 1), then a
// quarter about y to (1, 0, 0).
TEST(RotacionDeAngulos, OrdenDeLosGiros) {
  const auto q = RotacionYXZ(kPi / 2, kPi / 2, kPi / 2);
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  // First column of the quaternion's matrix: where (1, 0, 0) goes.
  EXPECT_NEAR(1 - 2 * (y * y + z * z), 1, 1e-9);
  EXPECT_NEAR(2 * (x * y + z * w), 0, 1e-9);
  EXPECT_NEAR(2 * (x * z - y * w), 0, 1e-9);
}

TEST(Interpolar, ArcoCortoYExtremos) {
  const trCuaternion a = RotacionYXZ(0, 0, 0);
  const trCuaternion b = RotacionYXZ(0, kPi / 2, 0);
  ExpectCuaternion(Interpolar(a, b, 0.5), RotacionYXZ(0, kPi / 4, 0), "mitad");
  ExpectCuaternion(Interpolar(a, b, 1.0 / 3), RotacionYXZ(0, kPi / 6, 0), "tercio");
  // -b is the same turn as b: the short way is still an eighth of a turn,
  // not the long way round.
  const trCuaternion menosB = {-b[0], -b[1], -b[2], -b[3]};
  ExpectCuaternion(Interpolar(a, menosB, 0.5), RotacionYXZ(0, kPi / 4, 0), "signo opuesto");
  // From 350 to 10 degrees about x the short way passes 0, not 180.
  ExpectCuaternion(Interpolar(RotacionYXZ(-kPi / 18, 0, 0), RotacionYXZ(kPi / 18, 0, 0), 0.5), a,
                   "por cero");
  ExpectCuaternion(Interpolar(b, b, 0.25), b, "la misma");
  const trCuaternion q = Interpolar(a, b, 0);
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(q[c], a[c], 1e-15);
}

}  // namespace
