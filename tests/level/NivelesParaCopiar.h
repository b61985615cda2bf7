// Small levels built for the object copy's tests.
//
// Each level has patterned pages (every texel differs from its neighbours,
// and the 16-bit pages are not the 32-bit texels reduced), a mesh 0 used by
// every moveable as its second piece, and per moveable:
//   a cube mesh of its own (size from the seed) as its first piece, six
//     textured faces, plus a triangle on mesh 0; textures on the first object
//     page, one at its left edge and one at its right edge (their borders
//     wrap), two overlapping (they share a region), two that overlap from
//     the page's top edge to its bottom edge (their region is the page's
//     whole height);
//   one tree node (piece 1 placed 128 units below piece 0);
//   two animations: A (game frames 0-2, rate 1, three keys) leading to B
//     (frame 3, one key), B back to A; A has one state change with one
//     dispatch to B and two commands, a jump and a play-sound of `sonido`.
// The sound map maps `sonido` (when `mapearSonido`) to detail 0, which
// draws from samples 0 and 1 of the two stored samples; the sample indices
// hold 100 + seed and 101 + seed.
#pragma once

#include <cstdint>
#include <vector>

#include "level/EscritorTr4.h"

struct OpcionesNivelCopia {
  std::vector<std::uint32_t> movibles = {5};
  std::vector<std::uint32_t> estaticos = {};  // each a static over mesh 0
  int paginasSalas = 1, paginasObjetos = 1, paginasRelieve = 0;
  std::uint8_t semilla = 1;
  std::uint16_t sonido = 7;
  bool mapearSonido = true;
  bool pie = false;  // the later tools' footer after the samples
  // Mesh 0 without faces (the same bytes whatever the seed), so that two
  // levels hold it byte for byte.
  bool meshCeroVacio = false;
};

escritor::Nivel NivelParaCopiar(const OpcionesNivelCopia& opciones);

// The later tools' footer the levels end with when `pie` is set.
std::vector<std::uint8_t> PieNgle();
