#include "viewer/ControlVuelo.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace {
// A frame about every 16 ms while a key is held.
constexpr int kIntervaloMs = 16;
}  // namespace

ControlVuelo::ControlVuelo(QObject* padre, std::function<CamaraVuelo*()> deQuien,
                           std::function<void()> cuadro, std::function<void()> velocidad)
    : QObject(padre),
      camara(std::move(deQuien)),
      dibujar(std::move(cuadro)),
      velocidadCambiada(std::move(velocidad)) {
  reloj.setInterval(kIntervaloMs);
  reloj.setTimerType(Qt::PreciseTimer);
  connect(&reloj, &QTimer::timeout, this, [this] { Paso(); });
}

bool ControlVuelo::Tecla(QKeyEvent* evento, bool pulsada) {
  if (camara() == nullptr) return false;
  bool* bandera = nullptr;
  switch (evento->key()) {
    case Qt::Key_W:
    case Qt::Key_Up:
      bandera = &teclas.adelante;
      break;
    case Qt::Key_S:
    case Qt::Key_Down:
      bandera = &teclas.atras;
      break;
    case Qt::Key_A:
    case Qt::Key_Left:
      bandera = &teclas.izquierda;
      break;
    case Qt::Key_D:
    case Qt::Key_Right:
      bandera = &teclas.derecha;
      break;
    case Qt::Key_Q:
      bandera = &teclas.abajo;
      break;
    case Qt::Key_E:
      bandera = &teclas.arriba;
      break;
    case Qt::Key_Shift:
      teclas.rapido = pulsada;
      return true;
    default:
      return false;
  }
  // Ctrl+E and the like stay the menus'.
  if (pulsada && (evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  teclas.rapido = (evento->modifiers() & Qt::ShiftModifier) != 0;
  if (evento->isAutoRepeat()) return true;
  *bandera = pulsada;
  if (pulsada && !reloj.isActive()) {
    desde.start();
    reloj.start();
    Paso();
  }
  return true;
}

void ControlVuelo::Paso() {
  CamaraVuelo* c = camara();
  if (c == nullptr || !teclas.Alguna()) {
    reloj.stop();
    return;
  }
  // The time since the last step, at most a tenth of a second (a stall does
  // not throw the eye far).
  const double segundos = std::min(static_cast<double>(desde.nsecsElapsed()) * 1e-9, 0.1);
  desde.start();
  if (c->Mover(teclas, segundos > 0 ? segundos : kIntervaloMs / 1000.0)) dibujar();
}

void ControlVuelo::Pulsar(QMouseEvent* evento) { ultimo = evento->position().toPoint(); }

bool ControlVuelo::Mover(QMouseEvent* evento) {
  CamaraVuelo* c = camara();
  if (c == nullptr || !(evento->buttons() & (Qt::LeftButton | Qt::RightButton))) return false;
  const QPoint p = evento->position().toPoint();
  const QPoint d = p - ultimo;
  ultimo = p;
  if (d.isNull()) return true;
  c->Mirar(static_cast<float>(d.x()), static_cast<float>(d.y()));
  dibujar();
  return true;
}

void ControlVuelo::Rueda(int octavosGrado) {
  CamaraVuelo* c = camara();
  if (c == nullptr) return;
  c->Rueda(octavosGrado);
  if (velocidadCambiada) velocidadCambiada();
}

void ControlVuelo::Parar() {
  teclas = {};
  reloj.stop();
}
