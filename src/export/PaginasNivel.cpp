#include "export/PaginasNivel.h"

#include "level/trNivel.h"

namespace {

constexpr int kLado = 256;
constexpr std::size_t kPagina32 = 0x40000;
constexpr std::size_t kPagina16 = 0x20000;

// A 5-bit channel widened to 8 bits so that 31 gives 255 and 0 gives 0.
std::uint8_t Canal5(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }

}  // namespace

int PaginasLegibles(const trNivel& nivel) {
  const std::size_t paginas32 = nivel.bloque1.size() / kPagina32;
  if (paginas32 > 0) return static_cast<int>(paginas32);
  return static_cast<int>(nivel.bloque2.size() / kPagina16);
}

bool TexelPagina(const trNivel& nivel, int pagina, int x, int y, std::uint8_t rgba[4]) {
  if (pagina < 0 || pagina >= PaginasLegibles(nivel) || x < 0 || y < 0 || x >= kLado || y >= kLado)
    return false;
  const std::size_t texel = static_cast<std::size_t>(y) * kLado + static_cast<std::size_t>(x);
  if (nivel.bloque1.size() >= kPagina32) {
    const std::uint8_t* p = nivel.bloque1.data() + pagina * kPagina32 + texel * 4;
    rgba[0] = p[2];
    rgba[1] = p[1];
    rgba[2] = p[0];
    rgba[3] = p[3];
    return true;
  }
  const std::uint8_t* p = nivel.bloque2.data() + pagina * kPagina16 + texel * 2;
  const unsigned v = p[0] | (p[1] << 8);
  rgba[0] = Canal5((v >> 10) & 31);
  rgba[1] = Canal5((v >> 5) & 31);
  rgba[2] = Canal5(v & 31);
  rgba[3] = (v & 0x8000) ? 255 : 0;
  return true;
}

bool FilaPagina(const trNivel& nivel, int pagina, int x, int y, int n, std::uint8_t* rgba) {
  if (pagina < 0 || pagina >= PaginasLegibles(nivel) || x < 0 || y < 0 || n < 0 ||
      x + n > kLado || y >= kLado)
    return false;
  const std::size_t texel = static_cast<std::size_t>(y) * kLado + static_cast<std::size_t>(x);
  if (nivel.bloque1.size() >= kPagina32) {
    const std::uint8_t* p = nivel.bloque1.data() + pagina * kPagina32 + texel * 4;
    for (int i = 0; i < n; ++i, p += 4, rgba += 4) {
      rgba[0] = p[2];
      rgba[1] = p[1];
      rgba[2] = p[0];
      rgba[3] = p[3];
    }
    return true;
  }
  for (int i = 0; i < n; ++i) TexelPagina(nivel, pagina, x + i, y, rgba + 4 * i);
  return true;
}
