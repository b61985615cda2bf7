// TexturasCopiadas: the object textures a copied object's faces use, taken
// with their texels onto new pages of the target.
//
// A face is drawn with texture coordinates pixel / 256 at its corners,
// filtered linearly with wrap-around addressing, as the game does: a corner
// at pixel p blends texels p - 1 and p, and a region at a page's edge blends
// in texels of the opposite edge. So each texture's region is the box of
// the corners its faces use (three for triangles, four for rectangles)
// with a border of one texel on every side, the border texels taken from the
// source page with wrap-around. Regions of one source page that overlap
// (borders included) are merged into their bounding box first. A region
// wider or taller than a page with its border is taken as the whole page in
// that direction, at the same place: a page wraps onto itself, so every
// texel then keeps its neighbours.
//
// The merged regions are laid on new 256 x 256 pages in rows (tallest
// first), each copied from the source's 32-bit and 16-bit pages alike (the
// real levels' 16-bit pages are not exactly their 32-bit texels reduced);
// the rest of a new page is 0. Each texture is appended as the source
// stores it, its page number (bit 15 kept) and its corners' pixel bytes
// moved with its region; the fraction bytes and the other fields stay.
#pragma once

#include <cstdint>
#include <vector>

#include "level/CopiarObjeto.h"
#include "level/trNivel.h"

// A source object texture a copied face uses, and whether a rectangle uses
// it (four corners) or only triangles (the first three).
struct trTexturaUsada {
  std::uint16_t indice = 0;
  bool rectangulo = false;
};

struct trTexturasCopiadas {
  // The textures to append to the target's, in the order of `usadas`.
  std::vector<trObjetoTextura> texturas;
  // Per source object texture: its index in the target, or -1 when unused.
  std::vector<std::int32_t> nuevoIndice;
  // The new pages, 0x40000 and 0x20000 bytes each.
  trBytes paginas32;
  trBytes paginas16;
  std::uint32_t paginas = 0;
};

// Lays out the textures `usadas` of `origen` (each index below its object
// texture count) as textures numbered from `primerIndice` on pages numbered
// from `primeraPagina`. False with `*fallo` when a texture lies on a page
// the source's page chunks do not hold whole.
bool CopiarTexturas(const trNivel& origen, const std::vector<trTexturaUsada>& usadas,
                    std::uint32_t primerIndice, std::uint32_t primeraPagina,
                    trTexturasCopiadas* copiadas, trFalloCopia* fallo);

// The page where new object pages go: after the room and object pages the
// header counts, or after every page when the header counts more.
std::uint32_t PrimeraPaginaNueva(const trNivel& nivel);

// Puts `copiadas` into `destino`: its pages inserted into chunks 1 and 2 at
// PrimeraPaginaNueva (the header's object page count grows by them), every
// object texture and sprite texture on a page at or past that point moved
// up by the pages added, and its textures appended.
void InsertarTexturas(trNivel* destino, trTexturasCopiadas&& copiadas);
