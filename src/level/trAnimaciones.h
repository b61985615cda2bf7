// trAnimaciones: the animations of a moveable, as LeerObjetos reads them,
// and their keyframes.
//
// Layout of the raw sections (all little-endian; every index below counts
// records of its own section unless it says words):
//   animation      40 bytes: frame offset uint32 (bytes into the frame
//                  words), frame rate uint8 (game frames per keyframe),
//                  frame size uint8 (words per keyframe), state uint16,
//                  speed int32, accel int32, lateral speed int32, lateral
//                  accel int32 (16.16 fixed point), first frame uint16, last
//                  frame uint16, next animation uint16, next frame uint16,
//                  state-change count uint16, first state change uint16,
//                  command count uint16, first command word uint16
//   state change   6 bytes: state, dispatch count, first dispatch (uint16)
//   dispatch       8 bytes: low frame, high frame, next animation, next
//                  frame (uint16)
//   commands       int16 words; a command is its type and its arguments:
//                  1 set position (x, y, z), 2 jump (v, h), 3 empty hands,
//                  4 kill, 5 play sound (frame, id), 6 flip effect (frame,
//                  id)
//   frames         uint16 words; a keyframe is a box (min x, max x, min y,
//                  max y, min z, max z, int16), the root offset (x, y, z,
//                  int16), then one angle set per piece of the moveable:
//                    first word bits 14-15 = 0: three axes in two words,
//                      taken as one 32-bit value (first word high): x = bits
//                      20-29, y = bits 10-19, z = bits 0-9, 1024 per turn;
//                    bits 14-15 = 1, 2, 3: one word, a turn about x, y or z
//                      alone in bits 0-11, 4096 per turn (TR4).
//
// Which animations are a moveable's: from its animation index up to the
// next moveable's (in level order, skipping 0xFFFF), the last one's up to
// the animation count. Frame numbers (first, last, next frame, dispatch
// low/high, the frames of commands 5 and 6) are absolute, in the level's
// one numbering; next animations are level indices. So on the real levels
// at hand; a few of their next frames lie outside the animation they name,
// and they are kept as stored.
//
// An animation covers n = last - first + 1 game frames (1 when last is below
// first or 0xFFFF), numbered 0 .. n - 1 at 30 per second. Key k starts at
// word offset / 2 + k * frame size and holds the pose of game frame
// k * rate (a rate of 0 counts as 1); ceil((n - 1) / rate) + 1 keys are
// read. A frame size of 0 reads every key at the offset itself, as the game
// does. The real levels store exactly that many keys before the next
// animation's offset, except a few animations of levels saved by later
// tools, which store one more (never read).
#pragma once

#include <cstdint>
#include <vector>

// One dispatch of a state change: between game frames `bajo` and `alto`
// (absolute), go to `siguienteAnimacion` at `siguienteCuadro`.
struct trDespacho {
  std::uint16_t bajo = 0;
  std::uint16_t alto = 0;
  std::uint16_t siguienteAnimacion = 0;
  std::uint16_t siguienteCuadro = 0;
};

// One state change: the state it leads to and its dispatches (empty when
// the stored dispatch range runs past the dispatch section).
struct trCambioDeEstado {
  std::uint16_t estado = 0;
  std::uint16_t cantidadDespachos = 0;  // as stored
  std::uint16_t primerDespacho = 0;     // as stored
  std::vector<trDespacho> despachos;
};

// One animation command: its type and its int16 arguments (three for type
// 1, two for 2, 5 and 6, none for 3 and 4).
struct trComandoAnimacion {
  std::int16_t tipo = 0;
  std::vector<std::int16_t> argumentos;
};

// One angle set as stored: `palabras[0]` alone for a one-axis set (bits
// 14-15 non-zero; `palabras[1]` is then 0), both words for three axes.
struct trAngulos {
  std::uint16_t palabras[2] = {0, 0};
};

// One keyframe's box and root offset, as stored.
struct trClave {
  std::int16_t caja[6] = {0, 0, 0, 0, 0, 0};  // min x, max x, min y, max y, min z, max z
  std::int16_t desplazamiento[3] = {0, 0, 0};
};

// One animation of a moveable: the record's fields as stored, what its
// indices name, and its keyframes.
struct trAnimacionMovible {
  std::uint32_t indice = 0;  // in the level's animation section
  std::uint32_t desplazamientoCuadro = 0;
  std::uint8_t ritmo = 0;         // game frames per keyframe; 0 counts as 1
  std::uint8_t tamanoCuadro = 0;  // words per keyframe
  std::uint16_t estado = 0;
  std::int32_t velocidad = 0;  // 16.16 fixed point, as stored
  std::int32_t aceleracion = 0;
  std::int32_t velocidadLateral = 0;
  std::int32_t aceleracionLateral = 0;
  std::uint16_t primerCuadro = 0;  // absolute game frame numbers
  std::uint16_t ultimoCuadro = 0;
  std::uint16_t siguienteAnimacion = 0;  // a level animation index
  std::uint16_t siguienteCuadro = 0;
  std::uint16_t cantidadCambiosEstado = 0;
  std::uint16_t primerCambioEstado = 0;
  std::uint16_t cantidadComandos = 0;
  std::uint16_t primeraPalabraComando = 0;

  // The state changes the record names (empty when they run past the state
  // change section) and its commands (those read before the stream ran
  // past its words or met an unknown type).
  std::vector<trCambioDeEstado> cambiosEstado;
  std::vector<trComandoAnimacion> comandos;

  // Game frames 0 .. cuadros - 1: n as above, or (keys read - 1) * rate + 1
  // when the keys ran past the frame words; 0 when not even the first key
  // could be read.
  std::uint32_t cuadros = 0;
  // The keys read, and their angle sets: key k's set for piece p is
  // angulos[k * piezas + p], `piezas` being the moveable's mesh count.
  std::vector<trClave> claves;
  std::vector<trAngulos> angulos;

  // The rate the keys are spaced by: `ritmo`, or 1 when it is 0.
  std::uint32_t Ritmo() const { return ritmo == 0 ? 1u : ritmo; }
};

struct trSeccionesNivel;
struct trObjetosNivel;

// How many records LeerObjetos decodes for the animations of a whole level,
// counting each state change, dispatch, command word (four per command, its
// most), key and angle set. Real levels have a few hundred thousand; a
// hostile one could make every animation claim 65535 keys of 65535 pieces
// at one offset (frame size 0) or the same 65535 state changes.
constexpr std::uint64_t kMaximoDatosAnimacion = 1u << 22;

// Fills the `animaciones` of every moveable of `objetos` (already decoded
// from the same `secciones`) and appends what could not be followed to
// `objetos->problemas`: an animation index past the section, runs out of
// order (the moveable then keeps the one animation it names), state
// changes, dispatches or commands past their sections, an unknown command
// type (the commands stop there), an odd frame offset or a key past the
// frame words (the animation ends before it), an animation past
// kMaximoDatosAnimacion (kept with its stored fields, nothing decoded; so
// are all the animations after it, each reported).
// Reads only inside the vectors of `secciones`. LeerObjetos calls it.
void LeerAnimaciones(const trSeccionesNivel& secciones, trObjetosNivel* objetos);
