/*
 * Turns the stored angle sets of a moveable's animation keys into unit quaternions and poses the
 * moveable at any frame. RotacionDeAngulos decodes one axis or three and builds each turn with Eje
 * and Producto. PoseDeClave does that for every piece of one key. PosarMovible finds the key pair
 * from the frame and the animation's rate, then moves the root offset linearly and blends each
 * piece's rotation with Interpolar.
 */
#include "level/trPose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "level/trObjetos.h"

namespace {

trCuaternion Producto(const trCuaternion& a, const trCuaternion& b) {
  // Hamilton product with w last: the turn a·b applies b first, then a, so RotacionYXZ's Y·X·Z
  // turns about z first.
  return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
          a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
          a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
          a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

// Half-angle form: the sine of half the angle goes on axis `eje`, which must be 0, 1 or 2, and its
// cosine goes in w.
trCuaternion Eje(int eje, double angulo) {
  trCuaternion q{0, 0, 0, std::cos(angulo / 2)};
  q[eje] = std::sin(angulo / 2);
  return q;
}

constexpr double kVuelta = 2 * std::numbers::pi;

}  // namespace

trCuaternion RotacionYXZ(double x, double y, double z) {
  return Producto(Producto(Eje(1, y), Eje(0, x)), Eje(2, z));
}

trCuaternion RotacionDeAngulos(const trAngulos& angulos) {
  const unsigned w = angulos.palabras[0];
  // The top two bits pick the axis. E.g. 0x4400 gives eje 1 (x) with low 12 bits 0x400 = 1024, so
  // 1024 · 2π / 4096 = π/2. Bits 12 and 13 are not read.
  const unsigned eje = w >> 14;
  // One axis: 1 = x, 2 = y, 3 = z.
  if (eje != 0) return Eje(static_cast<int>(eje - 1), (w & 0x0FFF) * kVuelta / 4096);
  // Two words make 32 bits: x sits in bits 20–29, y in 10–19 and z in 0–9, each at 1024 per turn.
  // E.g. a z field of 256 gives π/2.
  const std::uint32_t v = (static_cast<std::uint32_t>(w) << 16) | angulos.palabras[1];
  return RotacionYXZ(((v >> 20) & 0x3FF) * kVuelta / 1024, ((v >> 10) & 0x3FF) * kVuelta / 1024,
                     (v & 0x3FF) * kVuelta / 1024);
}

trCuaternion Interpolar(const trCuaternion& a, const trCuaternion& b, double t) {
  double coseno = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  // When the dot product is negative, b is negated through `signo`, so the blend takes the shorter
  // arc.
  const double signo = coseno < 0 ? -1 : 1;
  coseno = std::min(1.0, coseno * signo);
  double pa = 1 - t;
  double pb = t;
  // Nearly the same turn: the arc is too short for its sine; linear is
  // exact to rounding there.
  if (coseno < 1 - 1e-12) {
    // Slerp weights sin((1−t)θ)/sinθ and sin(tθ)/sinθ. E.g. θ = π/2 and t = 0.5 give about 0.7071
    // each.
    const double angulo = std::acos(coseno);
    const double seno = std::sin(angulo);
    pa = std::sin((1 - t) * angulo) / seno;
    pb = std::sin(t * angulo) / seno;
  }
  trCuaternion r;
  for (int c = 0; c < 4; ++c) r[c] = pa * a[c] + pb * signo * b[c];
  // Renormalising removes rounding drift, and also the shrinkage of the linear blend used for
  // nearly equal turns.
  const double norma = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
  for (double& c : r) c /= norma;
  return r;
}

trPose PoseDeClave(const trAnimacionMovible& animacion, std::size_t clave, std::uint32_t piezas) {
  trPose pose;
  const trClave& k = animacion.claves[clave];
  for (int c = 0; c < 3; ++c) pose.desplazamiento[c] = k.desplazamiento[c];
  pose.rotaciones.reserve(piezas);
  for (std::uint32_t p = 0; p < piezas; ++p)
    pose.rotaciones.push_back(RotacionDeAngulos(animacion.angulos[clave * piezas + p]));
  return pose;
}

bool PosarMovible(const trObjetoMovible& movible, std::size_t animacion, std::uint32_t cuadro,
                  trPose* pose) {
  if (animacion >= movible.animaciones.size()) return false;
  const trAnimacionMovible& a = movible.animaciones[animacion];
  const std::uint32_t piezas = movible.cantidadMeshes;
  // Frames past the keys read, or keys without all their angle sets (a
  // record not made by LeerAnimaciones), have nothing to pose.
  if (cuadro >= a.cuadros || a.angulos.size() != a.claves.size() * piezas) return false;
  // E.g. Ritmo 3 and cuadro 7 give k 2, resto 1 and t = 1/3, which needs key 3 as well. At cuadro
  // 6, resto is 0 and key 2 alone is used.
  const std::size_t k = cuadro / a.Ritmo();
  const std::uint32_t resto = cuadro % a.Ritmo();
  // This also refuses frames that `cuadros` allows but the keys actually read do not cover.
  if (k >= a.claves.size() || (resto != 0 && k + 1 >= a.claves.size())) return false;
  trPose r = PoseDeClave(a, k, piezas);
  if (resto != 0) {
    const double t = static_cast<double>(resto) / a.Ritmo();
    const trPose siguiente = PoseDeClave(a, k + 1, piezas);
    for (int c = 0; c < 3; ++c)
      r.desplazamiento[c] += t * (siguiente.desplazamiento[c] - r.desplazamiento[c]);
    for (std::uint32_t p = 0; p < piezas; ++p)
      r.rotaciones[p] = Interpolar(r.rotaciones[p], siguiente.rotaciones[p], t);
  }
  *pose = std::move(r);
  return true;
}
