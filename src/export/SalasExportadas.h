// The node lists of a level's rooms for ExportarArchivo: one room on its
// own, or the whole level with its placed statics and its items.
#pragma once

#include <string>
#include <vector>

#include "export/EscenaExportada.h"
#include "level/trColocacion.h"
#include "level/trObjetos.h"
#include "level/trSalas.h"

// Room `indice` as one root node "room-N" holding its faces, at the room's
// (x, 0, z): its vertices as stored, so that rooms exported one by one line
// up when imported together. False with a reason for a room past the list.
bool NodosDeSala(const trSalasNivel& salas, int indice, std::vector<NodoExportado>* nodos,
                 std::string* motivo);

// What NodosDeNivel left out, each with a Spanish reason.
struct OmitidosNivel {
  std::vector<std::string> motivos;
};

// The level in its normal state (with `alternas`, flipped: every room whose
// alternate is a room replaced by it) in world space, as root nodes in this
// order:
// - "room-N" for every room that is not another's alternate (SalasDelEstado,
//   NodosDeSala);
// - "static-ID-NAME" for every static placed in those rooms, where the
//   level places it (Lugar: at its world position, turned about y by its
//   rotation, with its tint), holding the static's mesh (one mesh however
//   many times it is placed);
// - "item-K-NAME" (K the item's index in the level) for every item the
//   level draws, where the level places it (Lugar: at its world position
//   turned by its angle), parent of its moveable's tree at rest pose
//   (NodosDeMovible: LARA in LARA_SKIN's meshes).
// A static whose mesh did not resolve, or an item whose tree cannot be
// placed, is left out and its reason added to `omitidos`.
std::vector<NodoExportado> NodosDeNivel(const trNivel& nivel, const trObjetosNivel& objetos,
                                        const trSalasNivel& salas, bool alternas,
                                        OmitidosNivel* omitidos);
