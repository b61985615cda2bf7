// ObjetoPosado: a whole object of a level, every piece placed where the
// object's tree puts it, in the object frame's space.
//
// That space is the game's, in game units (y down), with the object at its
// own origin: the space `export --moveable` builds before its change of
// axes. The pieces are where the level layer poses them (PosarPiezas: the
// tree at its first keyframe, or at a game frame; LARA in LARA_SKIN's
// meshes; PosarEstatico: a static's one mesh at the origin, unturned); this
// keeps what drawing needs of them, each piece's mesh and placement.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "level/trColocacion.h"
#include "level/trNivel.h"
#include "level/trObjetos.h"
#include "platform/d3d8/d3dx8.h"

class Lista_Mesh;
struct trMesh;

struct PiezaPosada {
  std::int32_t mesh = -1;  // index in the level's mesh list; -1 draws nothing
  // Column-major 4 x 4 placing the piece's vertices in the game's space:
  // posed = mundo * (x, y, z, 1) (trPieza::mundo).
  trMatriz mundo = kMatrizIdentidad;
};

struct ObjetoPosado {
  trTipoObjeto tipo = trTipoObjeto::Movible;
  std::int32_t objeto = -1;  // index in trObjetosNivel::movibles or estaticos
  std::uint32_t id = 0;
  std::string nombre;
  std::vector<PiezaPosada> piezas;  // in the object's piece order
};

// Moveable `indice` of `objetos` (read from `nivel`) at its rest pose. False
// with a Spanish reason, leaving `*posado` alone, for an index with no
// moveable and wherever PosarPiezas refuses (no pieces, a tree outside its
// section, a first keyframe past the frame words). Safe on any level
// LeerNivel accepted.
// With `pose`, the pieces are placed as in that game frame of one of its
// animations (PosarPiezas), refused with the valid range when there is no
// such animation or frame.
bool PosarObjetoMovible(const trNivel& nivel, const trObjetosNivel& objetos, std::int32_t indice,
                        ObjetoPosado* posado, std::string* motivo, const CuadroMovible& pose = {});

// Static `indice`: its mesh at the origin (PosarEstatico). False with a
// reason for an index with no static or a mesh that did not resolve.
bool PosarObjetoEstatico(const trObjetosNivel& objetos, std::int32_t indice, ObjetoPosado* posado,
                         std::string* motivo);

// A game-space vertex placed by a piece, in game units.
std::array<double, 3> Posar(const PiezaPosada& pieza, double x, double y, double z);

// The piece's placement as the frame draws it: with y negated on both
// sides (the conversion negates every vertex's y), under Direct3D's
// row-vector convention (v' = v x M).
D3DXMATRIX ColocacionDibujo(const PiezaPosada& pieza);
