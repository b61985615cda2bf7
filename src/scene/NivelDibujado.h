// NivelDibujado: one room, or the whole level, built into one batch of faces
// (dxLoteCaras) and drawn as the object frame draws an object.
//
//   NivelDibujado dibujo;
//   dibujo.ConstruirNivel(nivel, /*invertido=*/false, &disp, &motivo);
//   SeleccionarObjeto(disp);                        // the object frame's camera
//   dibujo.Encuadrar(aspecto, &vista);              // optional
//   dibujo.Dibujar(disp, vista);                    // one frame
//
// A room is its own faces in its own space: its stored vertices, x and z
// relative to the room, y absolute. The level is, in the world's space with
// its origin moved to the centre of the box of every room's vertices
// (alternates included, so both states share it): every room that is not
// another's alternate (with `invertido`, each room that has an alternate
// replaced by it), lit by its vertex colours; every static placed in those
// rooms at its position, turned by its rotation about y, lit by its tint;
// every item of the level (trSalasNivel::items) as its moveable at rest,
// turned by its angle about y, unlit; each where the level layer places it
// (trColocacion's Lugar, as the export places them). The faces are
// converted with the pages and materials the level was built with, so
// the frame draws a few triangle lists per page and pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "level/trColocacion.h"
#include "scene/ConvertirMeshes.h"
#include "scene/Cuadro.h"
#include "scene/ObjetoPosado.h"

class NivelAbierto;
class dxDevice8;
class dxLoteCaras;
struct trSalasNivel;

// The most triangles a level's batch takes (about 50 MB while it is
// grouped): real levels have tens of thousands; a hostile level may place a large moveable
// thousands of times. What would go past it is left out (NivelDibujado::incompleto).
constexpr std::size_t kMaximoTriangulosNivel = std::size_t{1} << 18;

// The centre of the box of every room's vertices in the world, alternates
// included; (0, 0, 0) for a level without room vertices.
std::array<double, 3> CentroSalas(const trSalasNivel& salas);

class NivelDibujado {
 public:
  NivelDibujado();
  ~NivelDibujado();
  NivelDibujado(const NivelDibujado&) = delete;
  NivelDibujado& operator=(const NivelDibujado&) = delete;

  // Builds room `sala` of `nivel`, uploaded through `dispositivo` when one
  // is given. False, with a Spanish reason and the batch emptied, for a
  // room that does not exist. Needs the level's pages built (faces draw
  // untextured without them).
  bool ConstruirSala(const NivelAbierto& nivel, std::int32_t sala, dxDevice8* dispositivo,
                     std::string* motivo);
  // Builds the whole level in its normal state, or flipped. False, with a
  // reason, for a level without rooms.
  bool ConstruirNivel(const NivelAbierto& nivel, bool invertido, dxDevice8* dispositivo,
                      std::string* motivo);

  // Fits what was built as EncuadrarObjeto fits an object.
  bool Encuadrar(float aspecto, VistaMesh* vista, int ancho = kAnchoPanel,
                 int alto = kAltoPanel) const;

  // One frame as DibujarObjeto's: one clear (to `vista.fondo`), then the
  // opaque runs, the cut-outs and the additive runs, one triangle list per
  // run with `vista`'s scale, pitch, yaw and pan; one present. Mode 2 draws
  // untextured wireframe.
  void Dibujar(dxDevice8& dispositivo, const VistaMesh& vista, std::int32_t modo = 0) const;
  // The same frame read back before it is presented (see CapturarObjeto).
  bool Capturar(dxDevice8& dispositivo, const VistaMesh& vista, std::int32_t* ancho,
                std::int32_t* alto, std::vector<std::uint8_t>* rgba, std::int32_t modo = 0) const;

  const dxLoteCaras& Lote() const { return *lote_; }
  // Where the built space's origin is in the world (the level's centre; a
  // room's (x, 0, z) for a room).
  std::array<double, 3> origen{0, 0, 0};
  std::int32_t salas = 0, estaticos = 0, items = 0;  // drawn
  bool incompleto = false;   // something was left out at kMaximoTriangulosNivel
  trRevisionCaras revision;  // faces treated for bad indices

 private:
  void Vaciar();
  void Dibujar(dxDevice8& dispositivo, const VistaMesh& vista, std::int32_t modo,
               bool presentar) const;

  std::unique_ptr<dxLoteCaras> lote_;
};
