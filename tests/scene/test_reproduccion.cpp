// Playing a moveable's animations against a clock: the list's texts, the
// frame after and before (looping, or following the next animation with
// absolute frame numbers), and a clock that keeps 30 game frames a second
// however irregularly it is asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/Reproduccion.h"

namespace {

trAnimacionMovible Animacion(std::uint32_t indice, std::uint16_t primero, std::uint32_t cuadros,
                             std::uint16_t siguiente, std::uint16_t siguienteCuadro,
                             std::uint16_t estado = 0) {
  trAnimacionMovible a;
  a.indice = indice;
  a.primerCuadro = primero;
  a.ultimoCuadro = static_cast<std::uint16_t>(primero + (cuadros > 0 ? cuadros - 1 : 0));
  a.cuadros = cuadros;
  a.siguienteAnimacion = siguiente;
  a.siguienteCuadro = siguienteCuadro;
  a.estado = estado;
  return a;
}

// Level animations 5 .. 9 are the moveable's 0 .. 4:
//   0: frames 0-3,   next 6 (its 1) at 12: frame 12 - 10 = 2 of it
//   1: frames 10-14, next 7 (its 2) at 99: outside it, so its first
//   2: frames 20-21, next 40: another moveable's, so a loop
//   3: no frames read, next 5
//   4: frames 30-30, next 8 (its 3, no frames): a loop
trObjetoMovible Cadena() {
  trObjetoMovible m;
  m.animaciones = {Animacion(5, 0, 4, 6, 12, 2), Animacion(6, 10, 5, 7, 99, 3),
                   Animacion(7, 20, 2, 40, 0), Animacion(8, 25, 0, 5, 0),
                   Animacion(9, 30, 1, 8, 30)};
  return m;
}

TEST(Reproduccion, TheListNamesStateFramesAndTheNextAnimation) {
  const trObjetoMovible m = Cadena();
  EXPECT_EQ(TextoAnimacion(m, 0), "0 · estado 2 · 4 cuadros → 1");
  EXPECT_EQ(TextoAnimacion(m, 1), "1 · estado 3 · 5 cuadros → 2");
  EXPECT_EQ(TextoAnimacion(m, 2), "2 · estado 0 · 2 cuadros → nivel 40");
  EXPECT_EQ(TextoAnimacion(m, 4), "4 · estado 0 · 1 cuadro → 3");
  EXPECT_EQ(TextoAnimacion(m, 5), "");
  EXPECT_EQ(AnimacionDelMovible(m, 7), 2);
  EXPECT_EQ(AnimacionDelMovible(m, 4), -1);
  EXPECT_EQ(AnimacionDelMovible(m, 10), -1);
}

TEST(Reproduccion, TheFrameAfterLoopsOrFollowsTheNextAnimation) {
  const trObjetoMovible m = Cadena();
  struct Caso {
    PosicionAnimacion desde;
    bool seguir;
    PosicionAnimacion esperado;
  };
  const Caso casos[] = {
      {{0, 1}, false, {0, 2}}, {{0, 1}, true, {0, 2}},
      {{0, 3}, false, {0, 0}}, {{0, 3}, true, {1, 2}},  // absolute next frame
      {{1, 4}, true, {2, 0}},                           // next frame outside: its first
      {{2, 1}, true, {2, 0}},                           // another moveable's: a loop
      {{4, 0}, true, {4, 0}},                           // next without frames: a loop
      {{3, 0}, true, {3, 0}},                           // no frames: stays
      {{9, 0}, true, {9, 0}},                           // no such animation: stays
  };
  for (const Caso& c : casos) {
    const PosicionAnimacion p = CuadroSiguiente(m, c.desde, c.seguir);
    EXPECT_EQ(p, c.esperado) << c.desde.animacion << ":" << c.desde.cuadro << " seguir " << c.seguir
                             << " gave " << p.animacion << ":" << p.cuadro;
  }
  EXPECT_EQ(CuadroAnterior(m, {0, 2}), (PosicionAnimacion{0, 1}));
  EXPECT_EQ(CuadroAnterior(m, {0, 0}), (PosicionAnimacion{0, 3}));
  EXPECT_EQ(CuadroAnterior(m, {1, 0}), (PosicionAnimacion{1, 4}));
  EXPECT_EQ(CuadroAnterior(m, {3, 0}), (PosicionAnimacion{3, 0}));
}

// The position after `cuadros` frames from `desde`, one at a time.
PosicionAnimacion Tras(const trObjetoMovible& m, PosicionAnimacion desde, int cuadros,
                       bool seguir) {
  for (int i = 0; i < cuadros; ++i) desde = CuadroSiguiente(m, desde, seguir);
  return desde;
}

TEST(Reproduccion, TheClockGivesThirtyGameFramesASecondHoweverOftenItIsAsked) {
  const trObjetoMovible m = Cadena();
  for (bool seguir : {false, true}) {
    // Asked at irregular times (a slow frame, bursts of fast ones): always
    // the frame of floor(30 t), never drifting.
    Reproduccion r;
    r.seguir = seguir;
    r.Ir({0, 0}, 100.0);
    r.Reproducir(100.0);
    const double pasos[] = {0.001, 0.02, 0.013, 0.25, 0.0001, 0.0329, 0.5, 0.004, 0.07, 1.3};
    double t = 0;
    for (int vuelta = 0; vuelta < 20; ++vuelta)
      for (double dt : pasos) {
        t += dt;
        r.Avanzar(m, 100.0 + t);
        ASSERT_EQ(r.Posicion(), Tras(m, {0, 0}, static_cast<int>(t * 30 + 1e-9), seguir))
            << "t " << t << " seguir " << seguir;
      }
  }
}

TEST(Reproduccion, PausedNothingMovesAndPlayingAgainCountsFromThen) {
  const trObjetoMovible m = Cadena();
  Reproduccion r;
  r.Ir({1, 0}, 0);
  EXPECT_FALSE(r.Avanzar(m, 5.0)) << "not playing yet";
  EXPECT_EQ(r.Posicion(), (PosicionAnimacion{1, 0}));
  r.Reproducir(10.0);
  EXPECT_FALSE(r.Avanzar(m, 10.02)) << "under a 30th of a second";
  EXPECT_TRUE(r.Avanzar(m, 10.0 + 2.0 / 30 + 1e-6));
  EXPECT_EQ(r.Posicion(), (PosicionAnimacion{1, 2}));
  r.Pausar();
  EXPECT_FALSE(r.Avanzar(m, 20.0));
  EXPECT_EQ(r.Posicion(), (PosicionAnimacion{1, 2}));
  r.Reproducir(30.0);
  EXPECT_TRUE(r.Avanzar(m, 30.0 + 1.0 / 30 + 1e-6));
  EXPECT_EQ(r.Posicion(), (PosicionAnimacion{1, 3})) << "the pause not counted";
  // Another position while playing: the clock counts from it.
  r.Ir({0, 1}, 40.0);
  r.Avanzar(m, 40.0 + 1.0 / 30 + 1e-6);
  EXPECT_EQ(r.Posicion(), (PosicionAnimacion{0, 2}));
  // A step pauses.
  r.Paso(m, 1);
  EXPECT_FALSE(r.Reproduciendo());
  EXPECT_EQ(r.Posicion(), (PosicionAnimacion{0, 3}));
  r.Paso(m, -1);
  EXPECT_EQ(r.Posicion(), (PosicionAnimacion{0, 2}));
  EXPECT_EQ(r.Cuadro().animacion, 0u);
  EXPECT_EQ(r.Cuadro().cuadro, 2u);
  EXPECT_FALSE(r.Cuadro().reposo);
  // A clock that jumps by years does not hang the loop.
  r.Reproducir(0);
  r.Avanzar(m, 1e9);
  EXPECT_LT(r.Posicion().cuadro, 4u);
}

}  // namespace
