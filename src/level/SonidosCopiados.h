// SonidosCopiados: the sounds a copied moveable's animations play, brought
// from the source where the target does not map them.
//
// A play-sound command (type 5) names a sound ID in the low 14 bits of its
// second argument (the top two bits are land / water conditions). The
// sound map gives, per sound ID, its sound detail (0xFFFF: none). A detail
// is 8 bytes: sample uint16 (an index into the stored samples of the sample
// block, directly), volume, range, chance, pitch (uint8 each),
// characteristics uint16, whose bits 2-5 count the samples it draws from,
// from that one on (so on the real levels at hand: their details cover every
// stored sample in order). The sample indices section holds one uint32 per
// stored sample on the same levels.
//
// A sound the target maps keeps the target's. One it does not is brought:
// its detail appended (its sample field renumbered), its samples appended
// to the sample block as stored (size, stored size, RIFF bytes) after the
// target's last whole sample and before whatever follows it (a later
// tool's footer stays byte for byte after them), each with the source's
// sample index when it has one, and the map entry pointing at the new
// detail. Details and samples shared in the source are brought once. The
// map keeps its length and layout.
#pragma once

#include <cstdint>
#include <vector>

#include "level/CopiarObjeto.h"
#include "level/trNivel.h"

// The sounds of one copied moveable.
struct trSonidosMovible {
  std::uint32_t id = 0;  // its slot in the target, for a refusal
  std::vector<std::uint16_t> sonidos;
};

// Brings the sounds of `movibles` from `origen` into `destino` and lists
// them in `informe` (added, kept, mapped by neither). False with `*fallo`,
// before anything changes, when a sound ID is past the target's map, a
// sample is past the source's whole samples, or a detail or sample index
// would pass its 16-bit field.
bool CopiarSonidos(const trNivel& origen, trNivel* destino,
                   const std::vector<trSonidosMovible>& movibles, trInformeCopia* informe,
                   trFalloCopia* fallo);
