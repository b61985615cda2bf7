#include "export/Atlas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <stb/stb_rect_pack.h>

#include "level/trNivel.h"

namespace {

// stb_rect_pack sorts with qsort, which may order equal keys differently from
// one C library to another; a stable sort keeps the packing a function of the
// input alone.
void OrdenarEstable(void* base, std::size_t n, std::size_t,
                    int (*comparar)(const void*, const void*)) {
  auto* r = static_cast<stbrp_rect*>(base);
  std::stable_sort(r, r + n,
                   [&](const stbrp_rect& a, const stbrp_rect& b) { return comparar(&a, &b) < 0; });
}

}  // namespace

#define STBRP_SORT OrdenarEstable
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

namespace {

// Real levels need at most 2048 x 2048 even with whole pages; the bound keeps
// a hostile level from asking for more than 256 MB of atlas.
constexpr int kLadoMaximo = 8192;

// Packs `rects` into ancho x alto; true when every one found a place.
bool Empaquetar(std::vector<stbrp_rect>& rects, int ancho, int alto) {
  std::vector<stbrp_node> nodos(static_cast<std::size_t>(ancho));
  stbrp_context contexto;
  stbrp_init_target(&contexto, ancho, alto, nodos.data(), ancho);
  return stbrp_pack_rects(&contexto, rects.data(), static_cast<int>(rects.size())) == 1;
}

bool NoCaben(std::string* motivo) {
  if (motivo)
    *motivo = "las regiones de textura no caben en un atlas de " + std::to_string(kLadoMaximo) +
              " x " + std::to_string(kLadoMaximo);
  return false;
}

// Copies region `r` to (x, y) of `imagen` and repeats its edge texels
// kBordeAtlas times outwards, corners included.
void Copiar(const trNivel& nivel, const RegionPagina& r, int x, int y, ImagenRGBA* imagen) {
  const int ancho = r.Ancho();
  for (int j = -kBordeAtlas; j < r.Alto() + kBordeAtlas; ++j) {
    const int fy = r.y0 + std::clamp(j, 0, r.Alto() - 1);
    std::uint8_t* fila =
        imagen->rgba.data() + (static_cast<std::size_t>(y + j) * imagen->ancho + x) * 4;
    FilaPagina(nivel, r.pagina, r.x0, fy, ancho, fila);
    for (int i = 1; i <= kBordeAtlas; ++i) {
      std::memcpy(fila - 4 * i, fila, 4);
      std::memcpy(fila + 4 * (ancho - 1 + i), fila + 4 * (ancho - 1), 4);
    }
  }
}

}  // namespace

bool ConstruirAtlas(const trNivel& nivel, std::vector<RegionPagina> regiones, Atlas* atlas,
                    std::string* motivo) {
  const int paginas = PaginasLegibles(nivel);
  long long area = 0;
  std::vector<stbrp_rect> rects(regiones.size());
  for (std::size_t i = 0; i < regiones.size(); ++i) {
    const RegionPagina& r = regiones[i];
    if (r.pagina < 0 || r.pagina >= paginas || r.x0 < 0 || r.y0 < 0 || r.x1 > 255 || r.y1 > 255 ||
        r.x1 < r.x0 || r.y1 < r.y0) {
      if (motivo)
        *motivo = "región de textura fuera de las páginas: página " + std::to_string(r.pagina);
      return false;
    }
    rects[i].id = static_cast<int>(i);
    rects[i].w = r.Ancho() + 2 * kBordeAtlas;
    rects[i].h = r.Alto() + 2 * kBordeAtlas;
    area += static_cast<long long>(rects[i].w) * rects[i].h;
  }
  if (area > static_cast<long long>(kLadoMaximo) * kLadoMaximo) return NoCaben(motivo);
  Atlas nuevo;
  nuevo.regiones = std::move(regiones);
  if (nuevo.regiones.empty()) {
    *atlas = std::move(nuevo);
    return true;
  }
  // Sizes grow by doubling the shorter side, starting from the smallest
  // square of power-of-two side that the regions' area allows.
  int ancho = 1, alto = 1;
  while (static_cast<long long>(ancho) * alto < area) (ancho <= alto ? ancho : alto) *= 2;
  while (!Empaquetar(rects, ancho, alto)) {
    if (ancho >= kLadoMaximo && alto >= kLadoMaximo) return NoCaben(motivo);
    (ancho <= alto ? ancho : alto) *= 2;
  }
  nuevo.imagen.ancho = ancho;
  nuevo.imagen.alto = alto;
  nuevo.imagen.rgba.assign(static_cast<std::size_t>(ancho) * alto * 4, 0);
  nuevo.x.resize(rects.size());
  nuevo.y.resize(rects.size());
  for (const stbrp_rect& r : rects) {
    nuevo.x[r.id] = r.x + kBordeAtlas;
    nuevo.y[r.id] = r.y + kBordeAtlas;
    Copiar(nivel, nuevo.regiones[r.id], nuevo.x[r.id], nuevo.y[r.id], &nuevo.imagen);
  }
  *atlas = std::move(nuevo);
  return true;
}
