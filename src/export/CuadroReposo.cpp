#include "export/CuadroReposo.h"

#include <cmath>
#include <numbers>

namespace {

using Cuaternion = std::array<double, 4>;

Cuaternion Producto(const Cuaternion& a, const Cuaternion& b) {
  return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
          a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
          a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
          a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

Cuaternion Eje(int eje, double angulo) {
  Cuaternion q{0, 0, 0, std::cos(angulo / 2)};
  q[eje] = std::sin(angulo / 2);
  return q;
}

constexpr double kVuelta = 2 * std::numbers::pi;

}  // namespace

std::array<double, 4> RotacionYXZ(double x, double y, double z) {
  return Producto(Producto(Eje(1, y), Eje(0, x)), Eje(2, z));
}

bool LeerCuadroReposo(const std::vector<std::uint16_t>& palabras, std::uint32_t desplazamientoBytes,
                      int meshes, CuadroReposo* cuadro, std::string* motivo) {
  auto fallo = [&](const std::string& texto) {
    if (motivo) *motivo = texto;
    return false;
  };
  if (desplazamientoBytes % 2 != 0)
    return fallo("el cuadro empieza en un byte impar: " + std::to_string(desplazamientoBytes));
  std::size_t i = desplazamientoBytes / 2;
  if (i > palabras.size() || palabras.size() - i < 9)
    return fallo("el cuadro en el byte " + std::to_string(desplazamientoBytes) +
                 " pasa del final de los cuadros");
  CuadroReposo nuevo;
  for (int c = 0; c < 3; ++c)
    nuevo.desplazamiento[c] = static_cast<std::int16_t>(palabras[i + 6 + c]);
  i += 9;
  for (int m = 0; m < meshes; ++m) {
    if (i >= palabras.size()) return fallo("el cuadro pasa del final de los cuadros");
    const unsigned w = palabras[i++];
    const unsigned eje = w >> 14;
    if (eje != 0) {
      // One axis: 1 = x, 2 = y, 3 = z.
      nuevo.rotaciones.push_back(Eje(static_cast<int>(eje - 1), (w & 0x0FFF) * kVuelta / 4096));
      continue;
    }
    if (i >= palabras.size()) return fallo("el cuadro pasa del final de los cuadros");
    const std::uint32_t v = (static_cast<std::uint32_t>(w) << 16) | palabras[i++];
    nuevo.rotaciones.push_back(RotacionYXZ(((v >> 20) & 0x3FF) * kVuelta / 1024,
                                           ((v >> 10) & 0x3FF) * kVuelta / 1024,
                                           (v & 0x3FF) * kVuelta / 1024));
  }
  *cuadro = std::move(nuevo);
  return true;
}
