// PaqueteObjeto: a moveable or a static taken out of a level in relative
// form (every index counted from the start of its own records), and put
// into another level.
#pragma once

#include <cstdint>
#include <vector>

#include "level/CopiarObjeto.h"
#include "level/trNivel.h"
#include "level/trObjetos.h"

class Lista_Mesh;

// One mesh as it travels: its words as stored (alignment included), and
// per face the word holding its texture field and whether the face is a
// rectangle.
struct trMeshViajero {
  std::uint32_t inicioOrigen = 0;  // its byte offset in the source
  std::vector<std::uint16_t> palabras;
  std::vector<std::uint32_t> texturas;
  std::vector<std::uint8_t> rectangulos;
};

// The meshes of every object of one copy, each source mesh once.
struct trMeshesViajeros {
  std::vector<trMeshViajero> meshes;

  // The index of the source mesh `mesh` (of `lista`, over `palabrasMesh`),
  // adding it on first use.
  std::uint32_t Agregar(const Lista_Mesh& lista, const std::vector<std::uint16_t>& palabrasMesh,
                        std::int32_t mesh);
};

// A moveable in relative form: the animations' frame offsets count bytes
// from the start of `cuadros`, their next animations (and the dispatches')
// from its first animation, their state changes from `cambios`, their
// commands from `comandos`; the state changes' dispatches from
// `despachos`. Field values of records whose count is 0 are kept relative
// as far as they fall inside the block, else 0.
struct trPaqueteMovible {
  trMovible registro{};
  std::vector<std::uint32_t> piezas;  // per piece, its mesh in trMeshesViajeros
  std::vector<trArbolMesh> arbol;
  std::vector<trAnimacion> animaciones;
  std::vector<trCambioEstado> cambios;
  std::vector<trDespachoAnimacion> despachos;
  std::vector<std::uint16_t> comandos;
  std::vector<std::uint16_t> cuadros;
  std::uint32_t cuadroMovible = 0;     // the moveable's frame offset, in bytes from `cuadros`
  std::vector<std::uint16_t> sonidos;  // the IDs its play-sound commands name, ascending
};

struct trPaqueteEstatico {
  trMeshEstatico registro{};
  std::uint32_t mesh = 0;  // in trMeshesViajeros
};

// Takes moveable `m` (decoded from `origen` by LeerObjetos over `lista`)
// into `*paquete`, its meshes into `*meshes`. False with `*fallo` when it
// cannot be followed whole (`problemas` of the decode name it), a face
// names no object texture of the source, or an animation or dispatch leads
// outside its animations.
bool ExtraerMovible(const trNivel& origen, const Lista_Mesh& lista, const trObjetosNivel& objetos,
                    std::size_t indice, trMeshesViajeros* meshes, trPaqueteMovible* paquete,
                    trFalloCopia* fallo);

bool ExtraerEstatico(const trNivel& origen, const Lista_Mesh& lista, const trObjetosNivel& objetos,
                     std::size_t indice, trMeshesViajeros* meshes, trPaqueteEstatico* paquete,
                     trFalloCopia* fallo);

// Puts the meshes into `destino`'s mesh data: each one shared with a mesh
// `destino` already holds byte for byte (or one appended before it), or
// appended, the data padded to 4 bytes first. Returns each one's byte offset
// in `destino`; `*nuevo` receives, per mesh, 1 when it was appended.
std::vector<std::uint32_t> ColocarMeshes(trNivel* destino, const trMeshesViajeros& meshes,
                                         std::vector<std::uint8_t>* nuevo);

// Inserts moveable `paquete` as ID `id` into `destino`, which has no
// moveable of that ID: its record in ID order, its animations at the first
// animation of the next moveable that has any (every index of `destino` at
// or past it moved up), the rest appended. `offsets` gives each
// trMeshesViajeros mesh's byte offset in `destino`. False with `*fallo`
// (Desborde) when a 16-bit index would overflow; `destino` is then partly
// changed.
bool InsertarMovible(trNivel* destino, const trPaqueteMovible& paquete, std::uint32_t id,
                     const std::vector<std::uint32_t>& offsets, trFalloCopia* fallo);

bool InsertarEstatico(trNivel* destino, const trPaqueteEstatico& paquete, std::uint32_t id,
                      const std::vector<std::uint32_t>& offsets, trFalloCopia* fallo);
