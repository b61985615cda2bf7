// MarcasObjeto: which records of each object section a moveable or a static
// uses, for copying it out of a level (CopiarObjeto) and taking a replaced
// one out.
//
// Field offsets of the raw records the copy rewrites (layouts in
// trObjetos.h and trAnimaciones.h):
//   moveable       id 0, mesh count 4, first pointer 6, tree index 8, frame
//                  offset 12, first animation 16
//   static         id 0, pointer 4
//   animation      frame offset 0, frame size 5, next animation 28,
//                  state-change count 32, first state change 34, command
//                  count 36, first command word 38
//   state change   dispatch count 2, first dispatch 4
//   dispatch       next animation 4
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "level/trNivel.h"
#include "level/trObjetos.h"

class Lista_Mesh;
struct trMesh;

namespace campo {
constexpr std::size_t kMovibleId = 0, kMovibleMeshes = 4, kMoviblePuntero = 6, kMovibleArbol = 8,
                      kMovibleCuadro = 12, kMovibleAnimacion = 16;
constexpr std::size_t kEstaticoId = 0, kEstaticoPuntero = 4;
constexpr std::size_t kAnimacionCuadro = 0, kAnimacionTamano = 5, kAnimacionSiguiente = 28,
                      kAnimacionCambios = 32, kAnimacionPrimerCambio = 34, kAnimacionComandos = 36,
                      kAnimacionPrimerComando = 38;
constexpr std::size_t kCambioDespachos = 2, kCambioPrimerDespacho = 4;
constexpr std::size_t kDespachoSiguiente = 4;
}  // namespace campo

// The first animation field of a moveable that has none.
constexpr std::uint16_t kSinAnimaciones = 0xFFFF;

// The bytes mesh `m` takes in the mesh data, its alignment bytes included
// when it had them.
std::uint32_t BytesMesh(const trMesh& m);

// One mark per element of each object section (mesh data and frames per
// 16-bit word, mesh trees per int32, commands per word).
struct trMarcas {
  std::vector<std::uint8_t> punteros, palabrasMesh, arbol, animaciones, cambios, despachos,
      comandos, cuadros;

  explicit trMarcas(const trSeccionesNivel& s);
};

// Marks [inicio, fin) of `marcas`, clamped to its size.
void Marcar(std::vector<std::uint8_t>& marcas, std::uint64_t inicio, std::uint64_t fin);

// Whether any element of [inicio, fin) is marked (clamped to the size).
bool AlgunaMarca(const std::vector<std::uint8_t>& marcas, std::uint64_t inicio, std::uint64_t fin);

// Marks what moveable `m` (decoded by LeerObjetos, resolved against
// `lista`) uses: its pointers, its pieces' meshes, its tree words,
// its animations, their state changes, dispatches and command words, and in
// `cuadros` its frame offset's word and the words of every key it reads.
void MarcarMovible(const Lista_Mesh* lista, const trObjetoMovible& m, trMarcas* marcas);

// Marks static `e`'s pointer and its mesh.
void MarcarEstatico(const Lista_Mesh* lista, const trObjetoEstatico& e, trMarcas* marcas);

// A run [inicio, fin) of a section's elements.
struct trBloque {
  std::size_t inicio = 0;
  std::size_t fin = 0;
  std::size_t Tamano() const { return fin - inicio; }
};

// From the first marked element to the last (an empty block at 0 when none
// is).
trBloque Envolvente(const std::vector<std::uint8_t>& marcas);

// The frame words of moveable `m` (with animations) as stored: from the
// lower of its frame offset and its first key up to where the next stored
// animation's keys start after its last one's (or the last word any of its
// keys reads, when further), within the frame words. Any key a later tool
// stored past those read comes along.
trBloque BloqueCuadros(const trSeccionesNivel& s, const trObjetoMovible& m);
