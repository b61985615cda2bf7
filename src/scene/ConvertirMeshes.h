// Mesh conversion: turns every mesh record of a level's list into a polygon
// buffer of textured quads and triangles, with pages and texture coordinates
// from the level's object textures, and uploads each buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d8/d3d8.h"

class Lista_Mesh;
class dxDevice8;
class trTextura;
struct trNivel;
struct trMesh;
struct trObjetoTextura;

// Faces whose indices the level's data could not back, by what was done with
// them. A face may count under more than one heading.
struct trRevisionCaras {
  // A vertex index not below the mesh's vertex count: the face is skipped.
  std::int64_t verticeFueraDeRango = 0;
  // An object-texture index not below the number of object textures, whose
  // low 15 bits (bit 15 is a flag of the face) name one that exists: that one
  // is used.
  std::int64_t texturaEnmascarada = 0;
  // An object-texture index out of range even without bit 15: drawn without
  // texture.
  std::int64_t texturaFueraDeRango = 0;
  // An object texture whose page is not one of the level's pages (for a
  // rectangle the whole 16-bit tile field is the page): drawn without texture.
  std::int64_t paginaFueraDeRango = 0;

  std::int64_t Total() const {
    return verticeFueraDeRango + texturaEnmascarada + texturaFueraDeRango + paginaFueraDeRango;
  }
};

// What the conversion draws beyond the opaque faces of the design.
struct OpcionesConversion {
  // The game's materials. Bit 15 of a face's texture word makes the face
  // double-sided (DIBUJO_DOBLE_CARA instead of DIBUJO_CULL_CCW) and bits
  // 0-14 are its object texture; an object texture's attribute 1 makes its
  // faces alpha-tested (DIBUJO_ALFA_PRUEBA), attribute 2 additive
  // (DIBUJO_ADITIVO), and bit 0 of a face's effects word makes it additive
  // whatever the attribute. Cut-outs show only on pages built with
  // materials (trTextura). Off, every face is converted as below.
  bool materiales = false;
};

// Builds buffer j of `lista` from mesh j, for every mesh, and uploads each one
// through `dispositivo`; the list owns the buffers afterwards (ObtenerBuffer).
// Every polygon is created with the draw flags DIBUJO_CULL_CCW. Positions go
// in as (x, -y, z); texture coordinates are a corner's pixel byte / 256; a
// quad's vertices 0..3 are the face's vertices 1, 2, 4, 3 with corners 1, 2,
// 4, 3 of its object texture, so that a strip covers the face. Pages come
// from `texturas` (32- or 16-bit, as built); a face without a page is drawn
// untextured. Faces with indices out of range are treated as trRevisionCaras
// says, never read out of bounds, and counted into `*revision` when given.
//
// Returns E_FAIL, allocating nothing, when the list holds no mesh; else S_OK,
// whatever became of single faces or uploads. A null device or page set
// leaves buffers not uploaded or untextured, respectively.
HRESULT ConvertirMeshes(Lista_Mesh& lista, dxDevice8* dispositivo, const trTextura* texturas,
                        const trNivel& nivel, trRevisionCaras* revision = nullptr,
                        const OpcionesConversion& opciones = {});

// Counts, without building anything, the faces of every mesh in `lista` that
// ConvertirMeshes without materials would treat for out-of-range indices,
// given a level with `numPaginas` pages.
trRevisionCaras RevisarCaras(const Lista_Mesh& lista, const trNivel& nivel,
                             std::int32_t numPaginas);

// ------------------------------------------------------------------------
// The face rules the mesh conversion follows, for the conversions that
// share them (rooms, and the statics and items of a level, SalaDibujada.h).

// What a face's indices resolve to once checked against the level.
struct CaraResuelta {
  bool valida = false;                       // every vertex index in range
  const trObjetoTextura* textura = nullptr;  // null: drawn untextured
  std::int32_t pagina = -1;                  // -1: no page
};

// Page and object texture of a face of `n` vertex indices, checked against
// `numVertices` vertices and the level's object textures as
// trRevisionCaras says (counted there). Rectangles take the whole tile
// field as the page number, triangles only its low 15 bits. With
// materials, bit 15 of the texture word is the face's own flag and never
// part of the index.
CaraResuelta ResolverCara(std::size_t numVertices, const std::uint16_t* vertices, int n,
                          std::uint16_t indiceTextura, bool rectangulo, const trNivel& nivel,
                          std::int32_t numPaginas, bool materiales, trRevisionCaras& revision);

// The draw flags of a face: culled counter-clockwise and opaque, unless
// the game's materials are asked for (OpcionesConversion).
DWORD FlagsCara(const CaraResuelta& cara, std::uint16_t indiceTextura, std::uint16_t efectos,
                bool materiales);

// Page `pagina` of `texturas` at the depth it was built; null without one.
IDirect3DTexture8* PaginaCara(const trTextura* texturas, std::int32_t pagina);

// A texture corner's pixel byte as a coordinate.
inline float CoordenadaTextura(std::uint8_t pixel) { return pixel / 256.0f; }
