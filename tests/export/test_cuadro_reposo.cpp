// Decoding the rest frame's words: offset and the two forms of angle sets.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "export/CuadroReposo.h"

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectCuaternion(const std::array<double, 4>& q, const std::array<double, 4>& e,
                      const char* caso) {
  // q and -q are the same turn.
  const double signo = q[3] * e[3] + q[0] * e[0] + q[1] * e[1] + q[2] * e[2] < 0 ? -1 : 1;
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(signo * q[c], e[c], 1e-9) << caso << " componente " << c;
}

TEST(CuadroReposo, DesplazamientoYUnaRotacionPorMesh) {
  // Two frames' worth of padding words first, so the frame starts at byte 6.
  std::vector<std::uint16_t> w = {7, 7, 7};
  w.insert(w.end(), {1, 2, 3, 4, 5, 6});                              // bounding box
  w.insert(w.end(), {static_cast<std::uint16_t>(-100), 50, 0});       // offset
  const std::uint32_t tresEjes = (256u << 20) | (512u << 10) | 768u;  // x 1/4, y 1/2, z 3/4
  w.insert(w.end(), {static_cast<std::uint16_t>(tresEjes >> 16),
                     static_cast<std::uint16_t>(tresEjes & 0xFFFF)});
  w.push_back(0x4000 | 1024);  // x alone, a quarter turn in 4096 steps
  w.push_back(0x8000 | 2048);  // y alone, half a turn
  w.push_back(0xC000 | 3072);  // z alone, three quarters
  w.push_back(0);              // three axes, none: two words
  w.push_back(0);
  CuadroReposo c;
  std::string motivo;
  ASSERT_TRUE(LeerCuadroReposo(w, 6, 5, &c, &motivo)) << motivo;
  EXPECT_EQ(c.desplazamiento, (std::array<std::int16_t, 3>{-100, 50, 0}));
  ASSERT_EQ(c.rotaciones.size(), 5u);
  ExpectCuaternion(c.rotaciones[0], RotacionYXZ(kPi / 2, kPi, 3 * kPi / 2), "tres ejes");
  const double s = std::sqrt(0.5);
  ExpectCuaternion(c.rotaciones[1], {s, 0, 0, s}, "x");
  ExpectCuaternion(c.rotaciones[2], {0, 1, 0, 0}, "y");
  ExpectCuaternion(c.rotaciones[3], {0, 0, s, -s}, "z");
  ExpectCuaternion(c.rotaciones[4], {0, 0, 0, 1}, "nada");
}

// Turning z first, then x, then y: the point (1, 0, 0) turned a quarter
// about z goes to (0, 1, 0), then a quarter about x to (0, 0, 1), then a
// quarter about y to (1, 0, 0).
TEST(CuadroReposo, OrdenDeLosGiros) {
  const auto q = RotacionYXZ(kPi / 2, kPi / 2, kPi / 2);
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  // First column of the quaternion's matrix: where (1, 0, 0) goes.
  EXPECT_NEAR(1 - 2 * (y * y + z * z), 1, 1e-9);
  EXPECT_NEAR(2 * (x * y + z * w), 0, 1e-9);
  EXPECT_NEAR(2 * (x * z - y * w), 0, 1e-9);
}

TEST(CuadroReposo, CuadrosQueNoCaben) {
  const std::vector<std::uint16_t> w(12, 0);
  CuadroReposo c;
  c.desplazamiento = {9, 9, 9};
  std::string motivo;
  EXPECT_FALSE(LeerCuadroReposo(w, 1, 1, &c, &motivo));  // odd byte
  EXPECT_FALSE(LeerCuadroReposo(w, 8, 0, &c, &motivo));  // 8 words left, 9 needed
  EXPECT_FALSE(LeerCuadroReposo(w, 4, 1, &c, &motivo));  // the second word of the set is missing
  EXPECT_FALSE(LeerCuadroReposo(w, 1u << 31, 1, &c, &motivo));
  EXPECT_EQ(c.desplazamiento, (std::array<std::int16_t, 3>{9, 9, 9}));
  EXPECT_TRUE(LeerCuadroReposo(w, 0, 1, &c, &motivo));  // 9 words and one two-word set
}

}  // namespace
