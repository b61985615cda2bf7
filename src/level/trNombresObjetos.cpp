// The TR4 object ID name tables.

#include "level/trNombresObjetos.h"

#include <array>
#include <string_view>

namespace {

struct Nombre {
  std::uint32_t id;
  std::string_view nombre;
};

// Moveable IDs. Source: the TR4 object list of the public format
// documentation (TRosettaStone 3, "Catalogues: Entity Types", which gives
// Lara as ID 0 in every game; the TR4 slot names as the level editor's
// object panel and its .WAS lists spell them). Sorted by ID.
constexpr std::array kMovibles = {
    Nombre{0, "LARA"},
    Nombre{8, "LARA_SKIN"},
    Nombre{9, "LARA_SKIN_JOINTS"},
};

// Static IDs come in groups of ten, each group one kind of scenery, as the
// level editor's object panel names the static slots (TRLE manual, "Adding
// Objects to Your Model"; the .WAS slot lists).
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
