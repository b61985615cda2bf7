// The texture atlas of an export: the page regions the exported faces use,
// packed side by side into one image, each with its edge texels repeated
// around it so that filtering never reaches a neighbour.
#pragma once

#include <compare>
#include <string>
#include <vector>

#include "export/PaginasNivel.h"

struct trNivel;

// Texels x0..x1 by y0..y1 (both ends included) of one page.
struct RegionPagina {
  int pagina = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  int Ancho() const { return x1 - x0 + 1; }
  int Alto() const { return y1 - y0 + 1; }
  auto operator<=>(const RegionPagina&) const = default;
};

// Texels repeated around every region. Two cover bilinear filtering and the
// first mipmap level, which read at most one texel beyond an edge each.
constexpr int kBordeAtlas = 2;

struct Atlas {
  ImagenRGBA imagen;
  std::vector<RegionPagina> regiones;  // as given to ConstruirAtlas
  // Atlas position of each region's texel (x0, y0), border excluded.
  std::vector<int> x, y;

  // Atlas texture coordinate of the page texel-space point (px, py) of region
  // `r`: the same texels lie under it as under (px, py) / 256 on the page.
  float U(int r, float px) const { return (x[r] + px - regiones[r].x0) / imagen.ancho; }
  float V(int r, float py) const { return (y[r] + py - regiones[r].y0) / imagen.alto; }
};

// Packs `regiones` (distinct, each inside one of the pages PaginasLegibles
// counts, none empty) with stb_rect_pack into the smallest power-of-two
// image, trying sizes in a fixed order, that holds them all with their
// borders, and copies their texels in, alpha included. The result depends on
// the input alone, so the same regions always give the same bytes. Returns
// false with a Spanish reason when a region is not on a readable page or the
// regions do not fit in 8192 x 8192; an empty list gives an empty image.
bool ConstruirAtlas(const trNivel& nivel, std::vector<RegionPagina> regiones, Atlas* atlas,
                    std::string* motivo);
