// The keys and the mouse of the Objects window's room and level views:
// W/A/S/D and the arrows move the eye, Q/E down and up, Shift faster; a
// left- or right-drag looks around; the wheel sets the speed. While a
// move key is held a timer steps the eye by the time gone and draws a
// frame; with none held it stops, so the window draws only while a key is
// held or the mouse drags.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <functional>

#include "scene/CamaraVuelo.h"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

class ControlVuelo : public QObject {
  Q_OBJECT
 public:
  // `camara` gives the eye to move, null when no room or level is shown;
  // `dibujar` draws a frame; `velocidadCambiada` hears the wheel.
  ControlVuelo(QObject* padre, std::function<CamaraVuelo*()> camara, std::function<void()> dibujar,
               std::function<void()> velocidadCambiada);

  // A key pressed or released in the viewport: true when it is a fly key
  // (taken, repeats included).
  bool Tecla(QKeyEvent* evento, bool pulsada);
  void Pulsar(QMouseEvent* evento);
  // A drag step: looks by the pixels since the last; true when it did.
  bool Mover(QMouseEvent* evento);
  void Rueda(int octavosGrado);
  // Every key let go (the viewport lost the keys, another selection).
  void Parar();
  const TeclasVuelo& Teclas() const { return teclas; }
  bool Activo() const { return reloj.isActive(); }

 private:
  void Paso();

  std::function<CamaraVuelo*()> camara;
  std::function<void()> dibujar, velocidadCambiada;
  TeclasVuelo teclas;
  QTimer reloj;
  QElapsedTimer desde;
  QPoint ultimo;
};
