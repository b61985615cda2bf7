// trObjetos: the moveables and statics of a level, the meshes each one is
// made of, and, per mesh, who uses it.
//
// Layout of the raw sections this reads (all little-endian):
//   mesh pointer   uint32 byte offset into the mesh data words; it names the
//                  mesh of the list that starts at that offset
//   mesh tree      int32 words; a moveable's tree index counts words, and
//                  node k (placing its mesh k + 1 relative to the previous
//                  one) is words index + 4k .. index + 4k + 3: flags (bit 0
//                  pop, bit 1 push), dx, dy, dz
//   moveable       18 bytes: id uint32, mesh count uint16, first mesh-pointer
//                  index uint16, mesh-tree index uint32, frame byte offset
//                  uint32, animation uint16
//   static         32 bytes: id uint32, mesh-pointer index uint16,
//                  visibility box int16 x 6, collision box int16 x 6,
//                  flags uint16
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "level/trAnimaciones.h"
#include "level/trNivel.h"

class Lista_Mesh;

enum class trTipoObjeto { Movible, Estatico };

// One node of a moveable's mesh tree, as stored.
struct trNodoArbol {
  std::int32_t banderas = 0;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::int32_t dz = 0;

  // Bit 0: this mesh's parent is taken off the mesh stack; otherwise the
  // parent is the previous mesh.
  bool Saca() const { return (banderas & 1) != 0; }
  // Bit 1: the parent is put on the mesh stack. With both bits set the pop
  // comes first, so the stack is read and left as it was.
  bool Empuja() const { return (banderas & 2) != 0; }
};

// A moveable: the record's fields as stored, its name, and what they point
// at once resolved.
struct trObjetoMovible {
  std::uint32_t id = 0;
  std::string nombre;  // NombreMovible(id)
  std::uint16_t cantidadMeshes = 0;
  std::uint16_t primerPuntero = 0;
  std::uint32_t indiceArbol = 0;           // in int32 words of the mesh-tree array
  std::uint32_t desplazamientoCuadro = 0;  // byte offset into the frame words
  std::uint16_t animacion = 0;
  // One entry per piece k (0 .. cantidadMeshes - 1): the list index of its
  // mesh, or -1 when the pointer is past the pointer array or names no mesh
  // start. Empty when the level's pieces ran past kMaximoPiezas before this
  // moveable (see LeerObjetos).
  std::vector<std::int32_t> meshes;
  // cantidadMeshes - 1 nodes (node k places piece k + 1) when every word
  // lies inside the mesh-tree array; empty otherwise, and then `arbolEntero`
  // is false. A moveable of one mesh or none has no nodes and a whole tree.
  std::vector<trNodoArbol> nodos;
  bool arbolEntero = true;
  // Its animations in level order (see trAnimaciones.h); empty for
  // animacion 0xFFFF or an index past the animation section.
  std::vector<trAnimacionMovible> animaciones;
  // LARA (ID 0) holds placeholder meshes in TR4 (on the real levels every
  // piece is the same mesh); the game draws her with LARA_SKIN's (ID 8) on
  // her own tree. For LARA, when the level has a LARA_SKIN (the first one
  // in level order), its index in `movibles` and its `meshes` (as many as
  // LARA's own resolved pieces at most); -1 and empty otherwise. `meshes`
  // stays LARA's own.
  std::int32_t piel = -1;
  std::vector<std::int32_t> meshesPiel;

  // The mesh piece k is drawn and exported with: LARA_SKIN's piece k where
  // there is one and it resolved, else the moveable's own (-1 when neither
  // resolved or k is not a piece).
  std::int32_t MeshDibujada(std::size_t k) const {
    if (k < meshesPiel.size() && meshesPiel[k] >= 0) return meshesPiel[k];
    return k < meshes.size() ? meshes[k] : -1;
  }
};

// IDs of the objects the game draws together as Lara.
constexpr std::uint32_t kIdLara = 0;
constexpr std::uint32_t kIdPielLara = 8;

// A static mesh object.
struct trObjetoEstatico {
  std::uint32_t id = 0;
  std::string nombre;                                    // NombreEstatico(id)
  std::uint16_t puntero = 0;                             // mesh-pointer index
  std::int16_t cajaVisibilidad[6] = {0, 0, 0, 0, 0, 0};  // min x, max x, min y, max y, min z, max z
  std::int16_t cajaColision[6] = {0, 0, 0, 0, 0, 0};
  std::uint16_t banderas = 0;
  std::int32_t mesh = -1;  // list index, or -1 as in trObjetoMovible::meshes
};

// One use of a mesh: piece `pieza` (0-based) of `piezas` of the object
// `objeto` (its index in movibles or estaticos).
struct trUsoMesh {
  trTipoObjeto tipo = trTipoObjeto::Movible;
  std::uint32_t id = 0;
  std::string nombre;
  std::int32_t objeto = 0;
  std::int32_t pieza = 0;
  std::int32_t piezas = 1;
};

// Something in the object sections that could not be followed. `objeto`
// (its index in movibles or estaticos, whose ID is `id`) and `pieza` say
// where (pieza is 0 for a static, a tree and an animation), `animacion`
// which level animation (-1 when none); `valor` is
// the offending number: the pointer index, the pointer's byte offset, the
// tree's word index, the moveable's mesh count, or the one each animation
// kind below names.
struct trProblemaObjeto {
  enum class Tipo {
    // The pointer index is past the pointer array; for a moveable, said once,
    // for its first such piece (the rest of its pieces are past it too).
    PunteroFueraDeRango,
    PunteroSinMesh,     // the pointer names no mesh start
    ArbolFueraDeRango,  // the moveable's tree runs past the mesh-tree array
    PiezasDeMas,        // the moveable would take the level past kMaximoPiezas
    // The moveable's animation index is past the animation section (valor).
    AnimacionFueraDeRango,
    // The next moveable's animation index (valor) is not past this one's;
    // this moveable keeps the animation it names.
    AnimacionesDesordenadas,
    CambiosFueraDeRango,    // the state changes from valor run past their section
    DespachosFueraDeRango,  // a state change's dispatches from valor run past theirs
    ComandosFueraDeRango,   // a command at word valor runs past the command words
    ComandoDesconocido,     // a command of type valor; the ones after it are not read
    CuadroImpar,            // the frame offset (valor) is odd: no key is read
    ClavesFueraDeRango,     // key valor runs past the frame words; the animation ends before it
    AnimacionesDeMas,       // the animation would take the level past kMaximoDatosAnimacion
  };
  Tipo tipo = Tipo::PunteroSinMesh;
  trTipoObjeto deTipo = trTipoObjeto::Movible;
  std::int32_t objeto = 0;
  std::int32_t pieza = 0;
  std::uint32_t valor = 0;
  std::int64_t animacion = -1;
  std::uint32_t id = 0;  // set by LeerObjetos once the object is read

  // A Spanish sentence naming the object by its name and ID ("movible
  // LARA_SKIN (8), pieza 2: ..."), the piece and the value.
  std::string Texto() const;
};

struct trObjetosNivel {
  std::vector<trObjetoMovible> movibles;    // in level order
  std::vector<trObjetoEstatico> estaticos;  // in level order
  // One entry per mesh of the list: its users, moveables first (in level
  // order, pieces in order), then statics.
  std::vector<std::vector<trUsoMesh>> usos;
  std::vector<trProblemaObjeto> problemas;  // in the order they were met
};

// How many pieces LeerObjetos resolves for a whole level, counting two per
// moveable mesh (its entry and its tree node). Real levels have a few
// hundred; the bound keeps a hostile level, whose moveables may all claim
// 65535 meshes over the same pointers, from growing the result far beyond
// the file.
constexpr std::uint32_t kMaximoPiezas = 1u << 20;

// Decodes the moveables, statics and mesh trees held raw in `secciones`
// (movibles, meshesEstaticos, arbolesMesh, punterosMesh) and resolves each
// mesh pointer against `lista`, the meshes LeerMeshes walked out of the same
// level's mesh data (its records' `inicio`; when two records claim the same
// start, the first one is named). `lista` may be null: every pointer then
// names no mesh and `usos` is empty.
//
// Never follows a pointer that names no mesh start, a pointer index past the
// pointer array or a tree past the mesh-tree array: each is recorded in
// `problemas` and left unresolved (-1, no nodes). A moveable whose pieces
// would take the total past kMaximoPiezas is kept with its stored fields but
// no meshes and no nodes (arbolEntero false), and reported. Then every
// moveable's animations are read from the animation, state change,
// dispatch, command and frame sections (LeerAnimaciones; their problems
// come last). Every LARA gets the first LARA_SKIN's meshes as `meshesPiel`
// (see trObjetoMovible::piel). Reads only inside the vectors of
// `secciones`, whatever their counts say, so it is safe on untrusted levels.
trObjetosNivel LeerObjetos(const trSeccionesNivel& secciones, const Lista_Mesh* lista);

// The viewer's line for a mesh's users, in Spanish: the first user and how
// many more, e.g. "LARA_SKIN (8), pieza 4 de 15; y 2 usos más" (pieces
// counted from 1), "PLANT0 (0), estático" for a static, "sin uso" when
// `usos` is empty.
std::string TextoUsos(const std::vector<trUsoMesh>& usos);
