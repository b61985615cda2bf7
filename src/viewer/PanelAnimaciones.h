// The Objects window's animation player, under its list of objects: the
// selected moveable's animations (TextoAnimacion), Play/Pause, a game frame
// back and forward, a frame slider and Follow Next Animation.
//
// Keys, with the focus anywhere in the window but the filter box (which
// keeps its characters): Space plays or pauses (the animation chosen in the
// list, else the first), comma and period step one game frame back and
// forward, pausing. Playing poses the clock's game frame (Reproduccion, 30
// per second) and draws a frame at each refresh of the screen (as fast as
// the display shows them, whatever the game frame rate); paused, or with a
// static or nothing selected, the panel draws nothing. The view (turn, zoom,
// pan) is the window's and stays; the pivot stays the rest pose's box centre
// (VistaObjetos::Posar).
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "scene/Reproduccion.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QToolButton;
class VistaObjetos;

class PanelAnimaciones : public QWidget {
  Q_OBJECT
 public:
  // Poses through `vista` (the window's, which outlives the panel) and
  // asks `dibujar` for a frame. Its keys are active in `padre`'s window.
  PanelAnimaciones(QWidget* padre, VistaObjetos* vista, std::function<void()> dibujar);

  QListWidget* Lista;
  QPushButton* Reproducir;
  QToolButton* Atras;
  QToolButton* Adelante;
  QSlider* Deslizador;
  QCheckBox* Seguir;
  QLabel* Estado;

  // The selection changed (or the level): paused, the list of the selected
  // moveable's animations, none chosen (the rest pose as it is drawn).
  void Actualizar();
  // Space, comma and period from the viewport; false for other keys.
  bool Tecla(int tecla);

  void AlternarReproduccion();
  void Pausar();
  void Paso(int sentido);
  bool Reproduciendo() const { return reproduccion.Reproduciendo(); }
  const PosicionAnimacion& Posicion() const { return reproduccion.Posicion(); }
  // The animation chosen (listed, stepped or played), or none for the rest
  // pose.
  std::optional<std::size_t> AnimacionElegida() const;
  // The moveable whose animations are listed, or null.
  const trObjetoMovible* Movible() const;

 private:
  double Ahora() const;
  void ElegirAnimacion(int fila);
  void Tic();
  // The position's pose into the view, and the controls to show it.
  void Mostrar();

  VistaObjetos* vista;
  std::function<void()> dibujar;
  Reproduccion reproduccion;
  bool elegida = false;  // an animation chosen (else the rest pose)
  QTimer bucle;
  QElapsedTimer reloj;
};
