// The slot-name tables of TR4 object IDs, generated from the slot-name list
// (scripts/nombres-objetos.sh); trNombresObjetos.h reads them.
#pragma once

#include <array>
#include <string_view>

// Where a slot comes from: the retail game and its level editor, or a later
// level-building tool (levels built with it may use the slot).
enum class OrigenNombre { Juego, Posterior };

struct NombreTabla {
  std::string_view nombre;
  OrigenNombre origen;
};

// Entry k names moveable ID k (0-519) and static ID k (0-159).
extern const std::array<NombreTabla, 520> kNombresMovibles;
extern const std::array<NombreTabla, 160> kNombresEstaticos;
