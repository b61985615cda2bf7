// Texels of a level's texture pages as 8-bit RGBA, read straight from the
// level record's page bytes, without a device.
#pragma once

#include <cstdint>
#include <vector>

struct trNivel;

// An RGBA image, 8 bits per channel, rows top first, `ancho` * 4 bytes apart.
struct ImagenRGBA {
  int ancho = 0;
  int alto = 0;
  std::vector<std::uint8_t> rgba;
};

// Number of whole 256 x 256 pages the level can give texels for: those of
// chunk 1 (32 bits) when it holds any, else those of chunk 2 (16 bits).
int PaginasLegibles(const trNivel& nivel);

// Texel (x, y) of page `pagina` as RGBA into `rgba[0..3]`. From the 32-bit
// pages when chunk 1 holds any (bytes blue, green, red, alpha; alpha 0 marks a
// cut-out texel and is kept), else from the 16-bit pages (5 bits per colour,
// widened by repeating the top bits; bit 15 clear marks a cut-out texel and
// gives alpha 0, set gives 255). Needs 0 <= pagina < PaginasLegibles(nivel)
// and 0 <= x, y < 256; returns false, writing nothing, otherwise.
bool TexelPagina(const trNivel& nivel, int pagina, int x, int y, std::uint8_t rgba[4]);
// The `n` texels from (x, y) rightwards, as TexelPagina gives each, into
// `rgba` (4 bytes a texel); false, writing nothing, unless all of them lie
// on row y of a readable page.
bool FilaPagina(const trNivel& nivel, int pagina, int x, int y, int n, std::uint8_t* rgba);
