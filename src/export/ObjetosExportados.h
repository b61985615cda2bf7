// The node lists of a level's objects, for ExportarArchivo: a moveable as
// its mesh tree at rest pose, a static as its one mesh.
#pragma once

#include <string>
#include <vector>

#include "export/EscenaExportada.h"
#include "level/trColocacion.h"
#include "level/trObjetos.h"

// One node per piece of `movible`, named "NAME-k" for piece k, each with its
// parent, place, turn and mesh as PosarPiezas poses them (the tree at rest,
// or in `pose`; LARA in LARA_SKIN's meshes). False, with PosarPiezas's
// reason, where it refuses. `nivel` is not read.
bool NodosDeMovible(const trNivel& nivel, const trObjetoMovible& movible,
                    std::vector<NodoExportado>* nodos, std::string* motivo,
                    const CuadroMovible& pose = {});

// Which clips an export of a moveable carries and which pose its nodes take
// as their own transforms (and an OBJ its vertices): what `export
// --moveable ID [--anim K] [--frame F] [--rest]` and the windows ask for.
enum class ClipsMovible {
  Todas,    // one clip per animation of the moveable, in order
  Una,      // only pose.animacion's
  Ninguna,  // none
};
struct OpcionesMovible {
  CuadroMovible pose;  // the rest pose unless told
  ClipsMovible clips = ClipsMovible::Todas;
};

// The clips of `movible` that `opciones` names, one per animation K (0-based
// within the moveable), named "K · estado S" (S its state), over the node
// list NodosDeMovible gives: a rotation channel for every piece's node and a
// translation channel for the root's. An animation of n game frames and rate
// r is sampled at k * r / 30 s for every k with k * r <= n - 1 (key k's
// pose), plus, when n - 1 is not a multiple of r, at (n - 1) / 30 s (the
// pose PosarMovible interpolates there), so that the clip lasts its game
// frames; one of a single game frame has one sample. Played LINEAR, the clip
// gives at every game frame f, t = f / 30, the pose of that frame. An
// animation whose keys could not be read has no frames and no clip. False
// with a Spanish reason naming the range when ClipsMovible::Una names no
// animation of the moveable or one without frames.
bool AnimacionesDeMovible(const trObjetoMovible& movible, const OpcionesMovible& opciones,
                          std::vector<AnimacionExportada>* animaciones, std::string* motivo);

// The static's mesh as one root node named after it (PosarEstatico). False
// with a reason when its mesh did not resolve.
bool NodosDeEstatico(const trObjetoEstatico& estatico, std::vector<NodoExportado>* nodos,
                     std::string* motivo);

// The file name `--all` gives an object: "moveable-ID-NAME.glb" or
// "static-ID-NAME.glb", with any character of the name outside letters,
// digits, '-' and '_' replaced by '_'.
std::string NombreArchivoObjeto(trTipoObjeto tipo, std::uint32_t id, const std::string& nombre);
