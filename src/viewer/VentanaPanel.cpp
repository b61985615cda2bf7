#include "viewer/VentanaPanel.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWheelEvent>

namespace {
QSurfaceFormat FormatoPanel() {
  QSurfaceFormat formato;
  formato.setRenderableType(QSurfaceFormat::OpenGL);
  formato.setVersion(3, 3);
  formato.setProfile(QSurfaceFormat::CoreProfile);
  formato.setDepthBufferSize(24);
  formato.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  // Present when asked, not at the next vertical blank: the render loop
  // draws only after input, and a blocked swap would hold up the events.
  formato.setSwapInterval(0);
  return formato;
}
}  // namespace

VentanaPanel::VentanaPanel(VentanaPanel* otro) : contextoDe(otro), prestado(otro != nullptr) {
  setSurfaceType(QSurface::OpenGLSurface);
  setFormat(FormatoPanel());
}

VentanaPanel::~VentanaPanel() {
  // The device must already be gone (the release sequence runs first); only
  // the context itself is left. A borrowed context current on this window
  // lets go of it: the surface goes.
  QOpenGLContext* actual = QOpenGLContext::currentContext();
  if (actual != nullptr && (actual == contexto.get() || actual->surface() == this))
    actual->doneCurrent();
}

QOpenGLContext* VentanaPanel::Contexto() const {
  if (prestado) return contextoDe != nullptr ? contextoDe->contexto.get() : nullptr;
  return contexto.get();
}

bool VentanaPanel::CrearContextoGL() {
  if (prestado) {
    if (Contexto() == nullptr) return false;
    if (handle() == nullptr) create();
    return handle() != nullptr;
  }
  if (contexto != nullptr) return true;
  if (contextoFallido) return false;
  if (handle() == nullptr) create();
  auto nuevo = std::make_unique<QOpenGLContext>();
  nuevo->setFormat(requestedFormat());
  const QSurfaceFormat dado = nuevo->create() ? nuevo->format() : QSurfaceFormat();
  // A compatibility or older context would accept the device's core-profile
  // calls only partly; refuse it here so the viewer can say it cannot draw.
  if (handle() == nullptr || !nuevo->isValid() || dado.version() < qMakePair(3, 3)) {
    contextoFallido = true;
    return false;
  }
  contexto = std::move(nuevo);
  return true;
}

bool VentanaPanel::HacerActual() {
  if (!CrearContextoGL()) return false;
  QOpenGLContext* c = Contexto();
  // The device makes the window current before every GL call it makes.
  if (QOpenGLContext::currentContext() == c && c->surface() == this) return true;
  return c->makeCurrent(this);
}

void VentanaPanel::Presentar() {
  QOpenGLContext* c = Contexto();
  if (c != nullptr && isExposed()) c->swapBuffers(this);
}

void VentanaPanel::TamanoCliente(int* ancho, int* alto) {
  const QSize pixeles = size() * devicePixelRatio();
  if (ancho != nullptr) *ancho = pixeles.width();
  if (alto != nullptr) *alto = pixeles.height();
}

unsigned VentanaPanel::FramebufferDestino() {
  QOpenGLContext* c = Contexto();
  return c != nullptr ? c->defaultFramebufferObject() : 0;
}

void VentanaPanel::exposeEvent(QExposeEvent*) {
  if (isExposed() && AlExponer) AlExponer();
}

void VentanaPanel::resizeEvent(QResizeEvent* evento) {
  QWindow::resizeEvent(evento);
  if (AlRedimensionar) AlRedimensionar();
}

void VentanaPanel::mouseMoveEvent(QMouseEvent* evento) {
  if (AlMoverRaton) AlMoverRaton(evento);
}

void VentanaPanel::mouseReleaseEvent(QMouseEvent* evento) {
  if (AlSoltarRaton) AlSoltarRaton(evento);
}

void VentanaPanel::mousePressEvent(QMouseEvent* evento) {
  if (AlPulsarRaton) AlPulsarRaton(evento);
}

void VentanaPanel::mouseDoubleClickEvent(QMouseEvent* evento) {
  if (AlDobleClic) AlDobleClic(evento);
}

void VentanaPanel::wheelEvent(QWheelEvent* evento) {
  if (AlGirarRueda) AlGirarRueda(evento);
}

void VentanaPanel::keyPressEvent(QKeyEvent* evento) {
  if (!AlPulsarTecla || !AlPulsarTecla(evento)) QWindow::keyPressEvent(evento);
}

bool VentanaPanel::event(QEvent* evento) {
  // A native window of its own takes the drops that land on it.
  switch (evento->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* arrastre = static_cast<QDropEvent*>(evento);
      if (AlAceptarArrastre && AlAceptarArrastre(arrastre->mimeData()))
        arrastre->acceptProposedAction();
      else
        arrastre->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* arrastre = static_cast<QDropEvent*>(evento);
      if (AlAceptarArrastre && AlAceptarArrastre(arrastre->mimeData()) && AlSoltarArrastre) {
        arrastre->acceptProposedAction();
        AlSoltarArrastre(arrastre->mimeData());
      }
      return true;
    }
    default:
      return QWindow::event(evento);
  }
}
