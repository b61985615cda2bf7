// What an export holds, ready for a file writer: nodes, triangle meshes
// split by material, the materials and the atlas, already in the exported
// space (right-handed, y up, counter-clockwise front faces, scaled).
//
// The game's space is right-handed with y down; its front faces wind so that
// cross(b - a, c - a) points against the mesh's stored normals. The exported
// space is the game's turned half a turn about z, (x, y, z) -> (-x, -y, z): a
// rotation, so nothing is mirrored, and reversing each triangle's vertex
// order makes the fronts counter-clockwise as glTF and OBJ expect. The game's
// forward (+z, where Lara looks at rest, the side the viewer shows first)
// stays +z, the front of a glTF asset, so a glTF viewer's default view shows
// an object's face.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/AnimacionesExportadas.h"
#include "export/Atlas.h"

class Lista_Mesh;
struct trNivel;
struct trSalaNivel;

// One game unit in exported units (metres in glTF). 1/1024 makes a 1024-unit
// floor square exactly one unit, so exports line up on a unit grid and the
// level editor's 256-unit steps are quarters; being a power of two, every
// 16-bit coordinate scales without rounding.
constexpr double kEscalaExportacion = 1.0 / 1024.0;

struct OpcionesExportacion {
  double escala = kEscalaExportacion;
  // The whole 256 x 256 page for every page a face uses, instead of the
  // corners' bounding box.
  bool paginasEnteras = false;
  // Lit materials (metallic 0, roughness 1) instead of unlit ones, for
  // viewers that draw an unlit material without its texture.
  bool materialesIluminados = false;
};

// A point and a rotation of the game's space in the exported space (before
// scaling): the half turn about z, (x, y, z) -> (-x, -y, z); a unit
// quaternion (x, y, z, w) is conjugated by it into (-x, -y, z, w).
std::array<double, 3> PuntoExportado(const std::array<double, 3>& p);
std::array<double, 4> RotacionExportada(const std::array<double, 4>& q);

// A node to export, in the game's space and units: its mesh (an object
// mesh or a room's faces) placed by a translation and a rotation relative to
// its parent.
struct NodoExportado {
  std::string nombre;
  int padre = -1;  // an earlier node of the same list, or -1 for a root
  std::array<double, 3> traslacion{0, 0, 0};
  std::array<double, 4> rotacion{0, 0, 0, 1};  // unit quaternion x, y, z, w
  int mesh = -1;                               // index in the mesh list, or -1 for none
  // Index in the rooms given to ConstruirEscena: the room's faces with their
  // vertex colours, vertices as stored (x and z relative to the room, y
  // absolute). -1 for none; a node holds a mesh or a room, not both.
  int sala = -1;
  // A placed static's tint (15 bits, as a room vertex's colour), written in
  // the node's extras.
  std::optional<std::uint16_t> tinte = std::nullopt;
};

// How a face's texture blends: from the object texture's attribute (0
// opaque, 1 alpha-tested, 2 additive) and bit 0 of the face's effects
// (additive); with bit 15 of the face's texture word (double-sided).
struct ClaveMaterial {
  std::uint16_t atributo = 0;
  bool aditivo = false;
  bool dobleCara = false;
  auto operator<=>(const ClaveMaterial&) const = default;
};

enum class ModoAlfa { Opaco, Recorte, Mezcla };

// Opaque for attribute 0 and any unknown one, cut-out for 1, blended
// (additively) for 2 or for additive faces.
ModoAlfa ModoDeMaterial(const ClaveMaterial& clave);

// Triangles of one material: positions (x, y, z) and atlas coordinates (u, v)
// per vertex, three indices per triangle, counter-clockwise fronts; a room's
// also carry a colour (r, g, b in 0..1) per vertex.
struct PrimitivaExportada {
  int material = 0;
  std::vector<float> posiciones;
  std::vector<float> uv;
  std::vector<float> colores;  // empty for an object mesh
  std::vector<std::uint32_t> indices;
};

struct MallaExportada {
  int mesh = 0;   // index in the level's mesh list, when `sala` is -1
  int sala = -1;  // index in the rooms, or -1 for an object mesh
  std::vector<PrimitivaExportada> primitivas;
};

struct NodoEscena {
  std::string nombre;
  int padre = -1;
  std::array<float, 3> traslacion{0, 0, 0};
  std::array<float, 4> rotacion{0, 0, 0, 1};
  int malla = -1;  // index in EscenaExportada::mallas, -1 for none
  std::optional<std::uint16_t> tinte = std::nullopt;  // NodoExportado::tinte
};

// The brightness factor (0..1) a 15-bit room colour or tint gives each
// channel: min(1, kEscalaLuzSala x c / 31).
std::array<float, 3> FactorColorSala(std::uint16_t color);

struct EscenaExportada {
  std::vector<NodoEscena> nodos;  // parents before children
  std::vector<MallaExportada> mallas;
  std::vector<ClaveMaterial> materiales;
  Atlas atlas;
  std::int64_t triangulos = 0;
  // Faces left out: a vertex index not below the mesh's vertex count, an
  // object-texture index (low 15 bits) not below the number of object
  // textures, or a page the level cannot give texels for.
  std::int64_t carasOmitidas = 0;
  // Triangles left out for having zero area (coinciding or collinear
  // corners), counted once per mesh built as `triangulos` is. No triangle
  // of the scene has zero area, placed or not.
  std::int64_t triangulosDegenerados = 0;
  bool materialesIluminados = false;  // OpcionesExportacion::materialesIluminados
  // The light scale of the vertex colours (kEscalaLuzSala) when a room is
  // exported, 0 otherwise; the files state it.
  int escalaLuz = 0;
  // Clips over the nodes, in order (AgregarAnimaciones); glTF writes them,
  // OBJ has none.
  std::vector<AnimacionEscena> animaciones;
};

// Builds the export of `nodos` (parents before children) from the meshes of
// `lista` and the object textures and pages of `nivel`. A mesh used by
// several nodes is built once. Materials, regions and vertices are numbered
// in the order of first use, so the same input always gives the same scene.
// Returns false with a Spanish reason when a node names a mesh the list does
// not have, a parent that is not an earlier node, or the atlas cannot be
// built; faces the level cannot back are left out and counted, never read
// out of bounds, and so are triangles of zero area (a face whose triangles
// all have zero area gives no region and no material either). Safe on any
// level LeerNivel accepted.
bool ConstruirEscena(const trNivel& nivel, const Lista_Mesh& lista,
                     const std::vector<NodoExportado>& nodos, const OpcionesExportacion& opciones,
                     EscenaExportada* escena, std::string* motivo);
// The same with the level's rooms, for nodes that hold one: its faces that
// the level can back (rectangles first, then triangles, as stored), split
// and textured as a mesh's, each vertex with its colour (FactorColorSala).
// False with a reason also for a node naming a room past `salas` or both a
// mesh and a room.
bool ConstruirEscena(const trNivel& nivel, const Lista_Mesh& lista,
                     const std::vector<trSalaNivel>& salas, const std::vector<NodoExportado>& nodos,
                     const OpcionesExportacion& opciones, EscenaExportada* escena,
                     std::string* motivo);

// The matrix (column-major 4 x 4, as glTF) that places node `i` of `escena`
// in the exported space: its parents' placements, then its own.
std::array<double, 16> MatrizMundo(const EscenaExportada& escena, int i);
