// The TR4 object ID name tables.

#include "level/trNombresObjetos.h"

#include <array>
#include <string_view>

namespace {

struct Nombre {
  std::uint32_t id;
  std::string_view nombre;
};

// Moveable IDs, from public format documentation: TRosettaStone 3
// (opentomb/TRosettaStone3): "Catalogues" (Lara is ID 0 in every game),
// "Meshes and Models" (TR4's skeleton is 35, its MIP model 36) and
// "Non-Player Character Behaviour" (the TR4 AI object IDs); LARA_SKIN and
// LARA_SKIN_JOINTS as this project's format notes give them (both carry
// Lara's 15 pieces on the real levels). Sorted by ID; one line per entry.
constexpr std::array kMovibles = {
    Nombre{0, "LARA"},        Nombre{8, "LARA_SKIN"},        Nombre{9, "LARA_SKIN_JOINTS"},
    Nombre{35, "SKELETON"},   Nombre{36, "SKELETON_MIP"},    Nombre{398, "AI_GUARD"},
    Nombre{399, "AI_AMBUSH"}, Nombre{400, "AI_PATROL1"},     Nombre{401, "AI_MODIFY"},
    Nombre{402, "AI_FOLLOW"}, Nombre{403, "AI_PATROL2"},     Nombre{404, "AI_X1"},
    Nombre{405, "AI_X2"},     Nombre{406, "LARA_START_POS"},
};

// Static IDs come in groups of ten, one kind of scenery each, in the order
// the level editor lists its static slots: PLANT0-9, FURNITURE0-9, ROCK0-9,
// ARCHITECTURE0-9, DEBRIS0-9, SHATTER0-9 (TRosettaStone 3, "Static Meshes":
// the engine tells shatter statics by their slot).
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
