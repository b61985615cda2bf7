// trPose: a moveable posed at a game frame of one of its animations, and the
// angle-set maths behind it.
//
// A piece turns about z, then x, then y (right-handed about the game's axes,
// y down); as a matrix product, Y · X · Z. Between keys, at game frame f of
// an animation of rate r: k = f div r, t = (f mod r) / r; each piece's
// rotation is the spherical interpolation, the short way, of its key k and
// key k + 1 rotations, and the root offset goes linearly between the two.
// At t = 0 the pose is key k's exactly.
//
//   trPose pose;
//   if (PosarMovible(movible, 0, 0, &pose)) ...  // the rest pose
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "level/trAnimaciones.h"

struct trObjetoMovible;

// A unit quaternion (x, y, z, w) in the game's axes.
using trCuaternion = std::array<double, 4>;

struct trPose {
  std::array<double, 3> desplazamiento{0, 0, 0};  // of the root piece, game units
  std::vector<trCuaternion> rotaciones;           // one per piece
};

// The turn by `z`, then `x`, then `y` (radians).
trCuaternion RotacionYXZ(double x, double y, double z);

// The turn an angle set stores (see trAnimaciones.h): three axes at 1024
// per turn, or one axis at 4096 per turn.
trCuaternion RotacionDeAngulos(const trAngulos& angulos);

// The spherical interpolation from `a` (t = 0) to `b` (t = 1) along the
// shorter arc (b is negated when a · b < 0); unit inputs give a unit result.
trCuaternion Interpolar(const trCuaternion& a, const trCuaternion& b, double t);

// Key `clave` of `animacion` for a moveable of `piezas` pieces: its root
// offset and each piece's rotation. `clave` must be below claves.size().
trPose PoseDeClave(const trAnimacionMovible& animacion, std::size_t clave, std::uint32_t piezas);

// Poses `movible` at game frame `cuadro` (0 .. cuadros - 1, counted from
// the animation's first frame) of its animation `animacion` (0-based
// within the moveable). Returns false, leaving `*pose` alone, when either
// is out of range (an animation whose keys could not be read has no
// frames). Safe on whatever LeerObjetos read.
bool PosarMovible(const trObjetoMovible& movible, std::size_t animacion, std::uint32_t cuadro,
                  trPose* pose);
