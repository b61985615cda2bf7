// SalaDibujada: the room conversion, beside the mesh conversion and with its
// rules (face order, corners, page choice: ConvertirMeshes.h), into a batch
// of faces whose vertices also carry a diffuse colour (dxLoteCaras), drawn
// texel x colour x kEscalaLuzSala. Placed meshes (the statics and items of
// a level) join the same batch.
#pragma once

#include <array>
#include <cstdint>

#include "platform/d3d8/d3dx8.h"
#include "scene/ConvertirMeshes.h"

class dxLoteCaras;
class trTextura;
struct trMesh;
struct trNivel;
struct trSalaNivel;

// A room vertex's colour (or a placed static's tint), 15 bits with red in
// bits 10-14, as the diffuse colour the lit draw modulates by: each 0-31
// channel c becomes the byte nearest c x 255 / 31, alpha opaque.
D3DCOLOR ColorLuzSala(std::uint16_t color);

// What the room conversion needs from the level besides the room.
struct FuenteCaras {
  const trNivel* nivel = nullptr;        // its object textures
  const trTextura* texturas = nullptr;   // its pages; null draws untextured
  std::int32_t numPaginas = 0;           // pages a face may name
  OpcionesConversion opciones;           // the game's materials, or not
  trRevisionCaras* revision = nullptr;   // faces treated for bad indices, added to
};

// Adds every face of `sala` to `lote`, lit by its vertices' colours: the
// rectangles, then the triangles, in file order; a rectangle as the
// triangles (1, 2, 4) and (2, 3, 4) of its vertices, with texture corners
// 1, 2, 4 and 2, 3, 4, as the mesh conversion's strip draws it. A vertex
// goes in at its stored (x, y, z) plus `desplazamiento` (game units), y
// then negated as the mesh conversion does. Faces whose indices fail are
// treated as trRevisionCaras says.
void ConvertirSala(const trSalaNivel& sala, const std::array<double, 3>& desplazamiento,
                   const FuenteCaras& fuente, dxLoteCaras* lote);

// Adds every face of `mesh`, converted as ConvertirMeshes converts it, with
// each vertex (y negated) then placed by `colocacion` (row vectors, as
// ColocacionDibujo gives it). With `luz` the faces are lit by `color` (a
// 15-bit colour as above: a placed static's tint); without, drawn as the
// texel alone (an item).
void AgregarMeshLote(const trMesh& mesh, const D3DXMATRIX& colocacion, bool luz,
                     std::uint16_t color, const FuenteCaras& fuente, dxLoteCaras* lote);
