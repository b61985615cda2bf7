// Reproduccion: a moveable's animations played against a clock, without a
// window: which game frame of which animation is shown at a given time.
//
// Game frames run at 30 per second. The clock is the caller's (seconds from
// any origin, never going back); the position moves by as many game frames
// as whole 30ths of a second have passed since the last frame shown, so it
// keeps time however seldom it is asked. At an animation's last frame the
// next one is either the same animation's first (a loop) or, following the
// next animation as the game does, the animation the record names at the
// frame it names: frame numbers are absolute, so it starts at next frame -
// that animation's first frame, or at its first frame when the next frame
// lies outside it. A next animation that is not this moveable's (or has no
// frames) loops instead.
//
//   Reproduccion r;
//   r.Reproducir(reloj());
//   if (r.Avanzar(movible, reloj())) PosarCuadroCentrado(..., r.Cuadro(), ...);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "level/trColocacion.h"
#include "level/trNivel.h"
#include "level/trObjetos.h"
#include "scene/ObjetoPosado.h"

constexpr double kCuadrosPorSegundo = 30.0;

// A game frame of one of a moveable's animations: `animacion` 0-based within
// the moveable, `cuadro` counted from the animation's first frame.
struct PosicionAnimacion {
  std::size_t animacion = 0;
  std::uint32_t cuadro = 0;
  bool operator==(const PosicionAnimacion&) const = default;
};

// The index within `movible` of level animation `indiceNivel`; -1 when it is
// not one of the moveable's.
std::int64_t AnimacionDelMovible(const trObjetoMovible& movible, std::uint32_t indiceNivel);

// "K · estado S · n cuadros → K′" for animation `k` of `movible`: K′ the
// next animation within the moveable, or "nivel N" (its level index) when it
// lies elsewhere.
std::string TextoAnimacion(const trObjetoMovible& movible, std::size_t k);

// The game frame after `p`: the next of the same animation, or at its end
// the first (`seguir` false) or the next animation's (see above). The frame
// before `p` goes back within the animation, from its first to its last.
// An animation with no frames, or outside the moveable, stays where it is.
PosicionAnimacion CuadroSiguiente(const trObjetoMovible& movible, PosicionAnimacion p, bool seguir);
PosicionAnimacion CuadroAnterior(const trObjetoMovible& movible, PosicionAnimacion p);

class Reproduccion {
 public:
  bool Reproduciendo() const { return reproduciendo; }
  const PosicionAnimacion& Posicion() const { return posicion; }
  // The pose PosarObjetoMovible takes for the position.
  CuadroMovible Cuadro() const { return {posicion.animacion, posicion.cuadro, false}; }

  // Play from the current position, counting from `ahora`; pause where it is.
  void Reproducir(double ahora);
  void Pausar();
  // Another position (animation chosen, slider, step), playing or not; a
  // playing clock counts from `ahora` again.
  void Ir(PosicionAnimacion p, double ahora);
  // One game frame forward (sentido > 0) or back, paused.
  void Paso(const trObjetoMovible& movible, int sentido);
  // Moves the position by the game frames whole since the last; true when
  // it changed. Nothing while paused.
  bool Avanzar(const trObjetoMovible& movible, double ahora);

  // Follow Next Animation.
  bool seguir = false;

 private:
  bool reproduciendo = false;
  PosicionAnimacion posicion;
  double base = 0;  // the clock at the position's game frame
};

// Moveable `indice` posed at `pose` (PosarObjetoMovible), then moved by
// `-centro` (CentrarEn): the rest pose's box centre stays the pivot while
// it plays. False with a reason, leaving `*posado` alone.
bool PosarCuadroCentrado(const trNivel& nivel, const trObjetosNivel& objetos, std::int32_t indice,
                         const CuadroMovible& pose, const std::array<double, 3>& centro,
                         ObjetoPosado* posado, std::string* motivo);
