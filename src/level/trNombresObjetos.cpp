// The TR4 object ID name tables.

#include "level/trNombresObjetos.h"

#include <array>
#include <string_view>

namespace {

struct Nombre {
  std::uint32_t id;
  std::string_view nombre;
};

// Moveable IDs, only where a public document gives both the number and the
// name; every other ID stays "ID_<n>". Sorted by ID.
// - 0 LARA: TRosettaStone 3, "Catalogues" (Lara is ID 0 in every game),
//   https://github.com/opentomb/TRosettaStone3 catalogues.asc, and the
//   TRWiki item page https://trwiki.earvillage.net/doku.php?id=items:details:lara
//   ("TR4 ID: 0").
// - 8 LARA_SKIN, 9 LARA_SKIN_JOINTS: this project's format notes; the "TR4 file
//   format notes" (http://www.geocities.ws/cyber_delphi/articles/tr4notes.html,
//   note 1) say Lara is two object IDs, her body and her joints, and both carry
//   Lara's 15 pieces on the real levels.
// - 35 SKELETON, 36 SKELETON_MIP: TRosettaStone 3, "Meshes and Models"
//   (meshes_models.asc: a MIP model is one ID past its model).
// - 174 ELEMENT_PUZZLE: TRLE Wiki, http://www.trsearch.org/wiki/Element_Puzzle
//   ("Slot 174, Type Puzzle").
// - 398-406, the AI objects: TRosettaStone 3, "Non-Player Character
//   Behaviour" (npc_behaviour.asc, table "AI Object IDs", TR4 column); the TR4
//   file format notes above (note 3) agree on AI_FOLLOW 402.
// No public page was found that numbers the other TR4 slots (weapon
// animations 1-7, enemies, pickups, doors, switches, traps...).
constexpr std::array kMovibles = {
    Nombre{0, "LARA"},        Nombre{8, "LARA_SKIN"},     Nombre{9, "LARA_SKIN_JOINTS"},
    Nombre{35, "SKELETON"},   Nombre{36, "SKELETON_MIP"}, Nombre{174, "ELEMENT_PUZZLE"},
    Nombre{398, "AI_GUARD"},  Nombre{399, "AI_AMBUSH"},   Nombre{400, "AI_PATROL1"},
    Nombre{401, "AI_MODIFY"}, Nombre{402, "AI_FOLLOW"},   Nombre{403, "AI_PATROL2"},
    Nombre{404, "AI_X1"},     Nombre{405, "AI_X2"},       Nombre{406, "LARA_START_POS"},
};

// Static IDs come in groups of ten, one kind of scenery each, in the order
// the level editor lists its static slots: PLANT0-9, FURNITURE0-9, ROCK0-9,
// ARCHITECTURE0-9, DEBRIS0-9, SHATTER0-9. TRosettaStone 3, "Static Meshes"
// (meshes_models.asc), confirms only that the engine tells shatter statics by
// their slot; no public page giving the groups' numbers was found.
constexpr std::array<std::string_view, 6> kGruposEstaticos = {
    "PLANT", "FURNITURE", "ROCK", "ARCHITECTURE", "DEBRIS", "SHATTER"};

std::string Desconocido(std::uint32_t id) { return "ID_" + std::to_string(id); }

}  // namespace

std::string NombreMovible(std::uint32_t id) {
  for (const Nombre& n : kMovibles)
    if (n.id == id) return std::string(n.nombre);
  return Desconocido(id);
}

std::string NombreEstatico(std::uint32_t id) {
  const std::uint32_t grupo = id / 10;
  if (grupo >= kGruposEstaticos.size()) return Desconocido(id);
  return std::string(kGruposEstaticos[grupo]) + std::to_string(id % 10);
}
