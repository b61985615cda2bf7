// trColocacion: posing and placing, in the game's space and units (y down).
// Where each piece of an object goes in the object's own space, and where
// the level puts a placed static or an item in the world. The one home of
// both for everything above the level layer: the scene draws with it (an
// object's frame, the level drawn whole, the eye at LARA's item), the export
// writes its nodes from it (adding only glTF's and OBJ's axes, names and
// clips), and so do the CLI, the windows, the benchmarks and the fuzz
// targets through them.
//
//   std::vector<trPieza> piezas;
//   if (PosarPiezas(movible, {}, &piezas, &motivo)) ...   // at rest
//   const trLugar lugar = Lugar(item);                      // where it stands
//   const trMatriz m = MultiplicarMatrices(MatrizDeLugar(lugar, origen), piezas[k].mundo);
//
// Matrices are column-major 4 x 4, as glTF's: a point p goes to m · (p, 1),
// m[12..14] the translation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/trPose.h"

struct trObjetoMovible;
struct trObjetoEstatico;
struct trEstaticoColocado;
struct trItemNivel;
struct trSalasNivel;

using trMatriz = std::array<double, 16>;
constexpr trMatriz kMatrizIdentidad{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// a · b: b's placement first, then a's.
trMatriz MultiplicarMatrices(const trMatriz& a, const trMatriz& b);
// The placement that turns by `rotacion` (a unit quaternion x, y, z, w),
// then moves by `traslacion`.
trMatriz MatrizDe(const std::array<double, 3>& traslacion, const trCuaternion& rotacion);
// The point (x, y, z) placed by `m`.
std::array<double, 3> AplicarMatriz(const trMatriz& m, double x, double y, double z);

// Which pose a moveable's pieces take: the rest pose, or game frame
// `cuadro` of its animation `animacion`.
struct CuadroMovible {
  std::size_t animacion = 0;  // 0-based within the moveable
  std::uint32_t cuadro = 0;   // game frame from the animation's first
  bool reposo = true;         // the rest pose; animacion and cuadro unread
};

// One piece of an object, placed.
struct trPieza {
  // The mesh it is drawn with (trObjetoMovible::MeshDibujada: LARA_SKIN's
  // for LARA), an index in the level's mesh list; -1 when it did not
  // resolve (the piece keeps its place, without a mesh).
  std::int32_t mesh = -1;
  std::int32_t padre = -1;  // an earlier piece, or -1 for the root
  // Relative to the parent (the root: to the object's origin).
  std::array<double, 3> traslacion{0, 0, 0};
  trCuaternion rotacion{0, 0, 0, 1};
  // In the object's space: the parent's `mundo` · MatrizDe(traslacion, rotacion).
  trMatriz mundo = kMatrizIdentidad;
};

// The pieces of `movible` in the pose `pose`, in piece order: piece 0 the
// root, every other piece a child of the one its tree node says: the parent
// is the previous piece, or the one taken off the stack when the node's pop
// bit is set; the push bit puts the parent on the stack (pop first when both
// are set; a pop from an empty stack keeps the previous piece). Each piece
// sits at its node's (dx, dy, dz) from its parent, the root at the pose's
// offset, and turns by its rotation of the pose (PosarMovible). The rest
// pose is game frame 0 of the moveable's first animation, its first
// keyframe; a moveable with no animation (0xFFFF) has neither offset nor
// turns at rest.
//
// Returns false with a Spanish reason, leaving `*piezas` alone, when the
// moveable has no pieces, its tree did not resolve whole, it names an
// animation whose first keyframe could not be read (at rest), or (another
// pose) it has no such animation or the animation no such frame, the reason
// naming the valid range. Safe on whatever LeerObjetos read.
bool PosarPiezas(const trObjetoMovible& movible, const CuadroMovible& pose,
                 std::vector<trPieza>* piezas, std::string* motivo);

// A static's one piece: its mesh at the origin, unturned. False with a
// reason when its mesh did not resolve.
bool PosarEstatico(const trObjetoEstatico& estatico, std::vector<trPieza>* piezas,
                   std::string* motivo);

// The turn about the game's y of `angulo` (65536 a turn), in the sense of a
// keyframe's y turn.
trCuaternion GiroY(int angulo);

// Where the level puts something in the world.
struct trLugar {
  std::array<double, 3> posicion{0, 0, 0};  // world, game units
  trCuaternion giro{0, 0, 0, 1};            // about y (GiroY)
  std::optional<std::uint16_t> tinte;       // a placed static's, 15 bits as a room vertex's colour
};

// A placed static: at its position, turned by its rotation, tinted by its
// colour. An item: at its position, turned by its angle (the 16 bits as a
// turn: 0x8000 is half a turn either way), untinted.
trLugar Lugar(const trEstaticoColocado& estatico);
trLugar Lugar(const trItemNivel& item);

// The rooms the level shows in its normal state, or flipped (`invertido`),
// in level order: those that are no room's alternate, each replaced by its
// alternate when `invertido` and it has one.
std::vector<std::int32_t> SalasDelEstado(const trSalasNivel& salas, bool invertido);

// The placement of what stands at `lugar`, with `origen` moved to the
// origin: turned, then moved to posicion - origen.
trMatriz MatrizDeLugar(const trLugar& lugar, const std::array<double, 3>& origen = {0, 0, 0});
