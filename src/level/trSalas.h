// trSalas: the rooms of a level with their geometry and vertex light, the
// statics placed in them, and the items placed in the level.
//
// Layout of the raw records this reads (all little-endian):
//   room vertex      12 bytes: x, y, z int16 (x and z relative to the room's
//                    x and z, y absolute), light int16, attributes uint16
//                    (bits 13-15: water effects), colour uint16 (15 bits:
//                    red in bits 10-14, green 5-9, blue 0-4)
//   room rectangle   10 bytes: 4 vertex indices uint16, texture uint16
//   room triangle    8 bytes: 3 vertex indices uint16, texture uint16; a
//                    texture's bit 15 makes the face double-sided, the rest
//                    is the object-texture index
//   placed static    20 bytes: x, y, z int32 (world), rotation uint16 about
//                    y (65536 a turn), colour uint16 (tint), unused uint16,
//                    static id uint16
//   alternate room   int16 after the statics, -1 for none
//   item             24 bytes: type int16 (a moveable id), room int16, x, y,
//                    z int32 (world), angle int16 about y (65536 a turn),
//                    intensity int16, OCB int16, flags uint16 (bit 8: the
//                    item starts invisible)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "level/trNivel.h"
#include "level/trObjetos.h"

// The brightness a room vertex's colour (or a placed static's tint) gives a
// texel: texel x colour/31 x kEscalaLuzSala per channel, clamped to 1. The
// game treats 16 of 31 (0x4210, the tint every unlit static carries) as the
// texture's own brightness, so a colour of 16 leaves a texel nearly as it
// is and 31 almost doubles it. The window, the CLI and the export all use it.
constexpr int kEscalaLuzSala = 2;

struct trVerticeSalaLeido {
  std::int16_t x = 0, y = 0, z = 0;
  std::int16_t luz = 0;
  std::uint16_t atributos = 0;
  std::uint16_t color = 0;  // 15 bits, red 10-14, green 5-9, blue 0-4

  // The colour's channels, 0-31 each.
  std::array<int, 3> Canales() const { return {(color >> 10) & 31, (color >> 5) & 31, color & 31}; }
};

// A rectangle (4 corners) or a triangle (3) of a room, every vertex index
// inside the room's vertices.
struct trCaraSala {
  std::array<std::uint16_t, 4> vertices{0, 0, 0, 0};
  int esquinas = 3;
  std::uint16_t textura = 0;  // as stored: bit 15 double-sided, the rest the object texture
};

struct trEstaticoColocado {
  std::int32_t x = 0, y = 0, z = 0;  // world
  std::uint16_t rotacion = 0;        // about y, 65536 a turn
  std::uint16_t color = 0;           // tint, 15 bits as a vertex's
  std::uint16_t id = 0;              // static id
  std::int32_t estatico = 0;         // its index in trObjetosNivel::estaticos
};

struct trSalaNivel {
  std::int32_t x = 0, z = 0;                  // the room's place in the world
  std::int32_t yInferior = 0, ySuperior = 0;  // as stored
  std::vector<trVerticeSalaLeido> vertices;
  // Rectangles first, then triangles, in file order; faces with a vertex
  // index past the vertices are left out (and reported).
  std::vector<trCaraSala> caras;
  std::int32_t rectangulos = 0, triangulos = 0;  // the stored counts (0 for a negative one)
  std::vector<trEstaticoColocado> estaticos;     // those whose id names a static of the level
  std::int32_t alterna = -1;                     // the room that replaces it when flipped, or -1
  bool esAlterna = false;                        // another room names it as its alternate
  std::uint16_t banderas = 0;
};

struct trItemNivel {
  std::int32_t indice = 0;   // in the level's item array
  std::int16_t tipo = 0;     // the moveable id
  std::int32_t movible = 0;  // its index in trObjetosNivel::movibles
  std::int16_t sala = 0;
  std::int32_t x = 0, y = 0, z = 0;  // world
  std::int16_t angulo = 0;           // about y, 65536 a turn
  std::int16_t intensidad = 0;
  std::int16_t ocb = 0;
  std::uint16_t banderas = 0;

  bool Invisible() const { return (banderas & 0x0100) != 0; }
};

// Something in the room and item records that could not be followed.
// `sala` is the room (or -1 for an item), `indice` the face, placed static
// or item, `valor` the offending number.
struct trProblemaSala {
  enum class Tipo {
    VerticeFueraDeRango,   // a face names a vertex past the room's vertices
    EstaticoSinObjeto,     // a placed static's id names no static of the level
    AlternaFueraDeRango,   // the alternate room is past the rooms
    ItemSalaFueraDeRango,  // an item's room is past the rooms
  };
  Tipo tipo = Tipo::VerticeFueraDeRango;
  std::int32_t sala = -1;
  std::int32_t indice = 0;
  std::int32_t valor = 0;

  // A Spanish sentence naming the room or item and the value.
  std::string Texto() const;
};

struct trSalasNivel {
  std::vector<trSalaNivel> salas;  // in level order
  // The items drawn with the level: those whose type is a moveable with
  // meshes in the level and that do not start invisible.
  std::vector<trItemNivel> items;
  std::int32_t itemsSinMovible = 0;  // skipped: no moveable with meshes of their type
  std::int32_t itemsInvisibles = 0;  // skipped: flagged invisible
  std::vector<trProblemaSala> problemas;
};

// Decodes the rooms, their placed statics and the items held raw in
// `secciones`, against the moveables and statics `objetos` decoded from the
// same level. Reads only inside the vectors of `secciones`, whatever their
// counts say; every index is checked before it is followed (faces, statics,
// alternates and items that fail are reported or counted, and left out), so
// it is safe on untrusted levels.
trSalasNivel LeerSalas(const trSeccionesNivel& secciones, const trObjetosNivel& objetos);
