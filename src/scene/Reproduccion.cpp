/*
 * Steps through a moveable's animations frame by frame and times playback. The free functions map
 * a level animation index to its place in the moveable, describe an animation, and move a position
 * one frame forward or back, optionally following the next-animation link. Reproduccion holds a
 * position, a playing flag and a time base; Avanzar turns elapsed time into CuadroSiguiente steps.
 * PosarCuadroCentrado and EncuadrarAnimacion pose frames for drawing and for fitting the view
 * around a whole animation.
 */
#include "scene/Reproduccion.h"

#include <algorithm>
#include <cmath>

#include "scene/DibujoObjeto.h"

std::int64_t AnimacionDelMovible(const trObjetoMovible& movible, std::uint32_t indiceNivel) {
  const auto& a = movible.animaciones;
  // A moveable's animations are a run of consecutive level indices.
  if (a.empty() || indiceNivel < a.front().indice) return -1;
  // Fast path for a consecutive run: with the first index 40, level index 43 is tried at position
  // 3 and confirmed there; otherwise a linear search decides.
  const std::size_t k = indiceNivel - a.front().indice;
  if (k < a.size() && a[k].indice == indiceNivel) return static_cast<std::int64_t>(k);
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].indice == indiceNivel) return static_cast<std::int64_t>(i);
  return -1;
}

std::string TextoAnimacion(const trObjetoMovible& movible, std::size_t k) {
  if (k >= movible.animaciones.size()) return {};
  const trAnimacionMovible& a = movible.animaciones[k];
  // The next animation is shown by its place in this moveable when it has one, otherwise by its
  // level index.
  const std::int64_t siguiente = AnimacionDelMovible(movible, a.siguienteAnimacion);
  return std::to_string(k) + " · estado " + std::to_string(a.estado) + " · " +
         std::to_string(a.cuadros) + (a.cuadros == 1 ? " cuadro" : " cuadros") + " → " +
         (siguiente >= 0 ? std::to_string(siguiente)
                         : "nivel " + std::to_string(a.siguienteAnimacion));
}

PosicionAnimacion CuadroSiguiente(const trObjetoMovible& movible, PosicionAnimacion p,
                                  bool seguir) {
  if (p.animacion >= movible.animaciones.size()) return p;
  const trAnimacionMovible& a = movible.animaciones[p.animacion];
  if (a.cuadros == 0) return p;
  if (p.cuadro + 1 < a.cuadros) return {p.animacion, p.cuadro + 1};
  if (seguir) {
    const std::int64_t k = AnimacionDelMovible(movible, a.siguienteAnimacion);
    if (k >= 0) {
      const trAnimacionMovible& b = movible.animaciones[static_cast<std::size_t>(k)];
      if (b.cuadros > 0) {
        // `siguienteCuadro` counts in the level's frame numbering; subtracting the target's first
        // frame gives a frame within it. With 120 and 110 the result is frame 10 if the target has
        // more than 10 frames, otherwise 0.
        const std::int64_t cuadro = static_cast<std::int64_t>(a.siguienteCuadro) -
                                    static_cast<std::int64_t>(b.primerCuadro);
        return {static_cast<std::size_t>(k),
                cuadro >= 0 && cuadro < b.cuadros ? static_cast<std::uint32_t>(cuadro) : 0u};
      }
    }
  }
  // Without following, or when the link leaves this moveable, the same animation loops to frame 0.
  return {p.animacion, 0};
}

PosicionAnimacion CuadroAnterior(const trObjetoMovible& movible, PosicionAnimacion p) {
  if (p.animacion >= movible.animaciones.size()) return p;
  const trAnimacionMovible& a = movible.animaciones[p.animacion];
  if (a.cuadros == 0) return p;
  // Stepping back from frame 0 wraps to the last frame; an out-of-range frame also goes there.
  if (p.cuadro == 0 || p.cuadro >= a.cuadros) return {p.animacion, a.cuadros - 1};
  return {p.animacion, p.cuadro - 1};
}

void Reproduccion::Reproducir(double ahora) {
  reproduciendo = true;
  base = ahora;
}

void Reproduccion::Pausar() { reproduciendo = false; }

void Reproduccion::Ir(PosicionAnimacion p, double ahora) {
  posicion = p;
  base = ahora;
}

void Reproduccion::Paso(const trObjetoMovible& movible, int sentido) {
  reproduciendo = false;
  if (sentido > 0)
    posicion = CuadroSiguiente(movible, posicion, seguir);
  else if (sentido < 0)
    posicion = CuadroAnterior(movible, posicion);
}

bool Reproduccion::Avanzar(const trObjetoMovible& movible, double ahora) {
  if (!reproduciendo) return false;
  // Only whole frame periods are consumed: with 2.5 periods elapsed, 2 steps are taken and `base`
  // moves by 2 periods, keeping the half for the next call.
  const double pasos = std::floor((ahora - base) * kCuadrosPorSegundo);
  // Written as a negation so a NaN elapsed time also takes no step.
  if (!(pasos >= 1)) return false;
  base += pasos / kCuadrosPorSegundo;
  // After a long stall (a suspended machine, say) the clock jumps; a few
  // minutes of frames are stepped through, the rest let go.
  constexpr double kMaximo = kCuadrosPorSegundo * 600;
  const auto n = static_cast<std::int64_t>(std::min(pasos, kMaximo));
  const PosicionAnimacion antes = posicion;
  for (std::int64_t i = 0; i < n; ++i) posicion = CuadroSiguiente(movible, posicion, seguir);
  // False when no step moved the position, as in a zero-frame animation.
  return !(posicion == antes);
}

bool PosarCuadroCentrado(const trNivel& nivel, const trObjetosNivel& objetos, std::int32_t indice,
                         const CuadroMovible& pose, const std::array<double, 3>& centro,
                         ObjetoPosado* posado, std::string* motivo) {
  ObjetoPosado nuevo;
  if (!PosarObjetoMovible(nivel, objetos, indice, &nuevo, motivo, pose)) return false;
  // Centring every frame on the same `centro` keeps the object from drifting between frames.
  CentrarEn(&nuevo, centro);
  *posado = std::move(nuevo);
  return true;
}

bool EncuadrarAnimacion(const trNivel& nivel, const trObjetosNivel& objetos, std::int32_t indice,
                        std::size_t animacion, const std::array<double, 3>& centro,
                        const Lista_Mesh& lista, float aspecto, VistaMesh* vista, int ancho,
                        int alto) {
  if (indice < 0 || static_cast<std::size_t>(indice) >= objetos.movibles.size()) return false;
  const trObjetoMovible& m = objetos.movibles[static_cast<std::size_t>(indice)];
  if (animacion >= m.animaciones.size()) return false;
  std::vector<PuntoEncuadre> puntos;
  std::vector<TrianguloEncuadre> triangulos;
  // Every frame of the animation is posed; refused frames are skipped, and a failed collection
  // stops early and fits what was gathered.
  for (std::uint32_t cuadro = 0; cuadro < m.animaciones[animacion].cuadros; ++cuadro) {
    ObjetoPosado pose;
    if (!PosarCuadroCentrado(nivel, objetos, indice, {animacion, cuadro, false}, centro, &pose,
                             nullptr))
      continue;
    if (!AgregarObjetoEncuadre(pose, lista, &puntos, &triangulos)) break;
  }
  return EncuadrarPuntos(puntos, triangulos, aspecto, vista, ancho, alto);
}
