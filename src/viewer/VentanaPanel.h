// The native surface inside Panel1 that the Direct3D device draws into: a
// QWindow with an OpenGL 3.3 core context, embedded in the panel through a
// window container. It is the viewer's only contact with OpenGL, and only to
// make its context current, present, and name its framebuffer; everything
// drawn goes through dxDevice8.
//
// Mouse events land on this window, not on the panel around it, so it hands
// them on to whoever is listening, in its own client coordinates, which are
// the panel's (it covers the panel exactly).
#pragma once

#include <QPointer>
#include <QWindow>
#include <functional>
#include <memory>

#include "platform/d3d8/d3d8.h"

class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QOpenGLContext;
class QWheelEvent;

class VentanaPanel : public QWindow, public IVentanaD3D {
  Q_OBJECT
 public:
  // With `contextoDe`, a further viewport of the same device: it has no
  // context of its own but makes that viewport's current on itself, so the
  // device's swap chain for it (and every GL object of the device) is
  // reachable while it presents. It draws nothing once that viewport is gone.
  explicit VentanaPanel(VentanaPanel* contextoDe = nullptr);
  ~VentanaPanel() override;

  // Creates the native window and the context on first use. False when the
  // platform gives no OpenGL 3.3 core context; that stays so afterwards.
  bool HacerActual() override;
  // Swaps the surface, only while it is on screen: a present for a hidden
  // window would have nothing to show.
  void Presentar() override;
  void TamanoCliente(int* ancho, int* alto) override;
  unsigned FramebufferDestino() override;

  std::function<void(QMouseEvent*)> AlMoverRaton;
  std::function<void(QMouseEvent*)> AlSoltarRaton;
  std::function<void(QMouseEvent*)> AlPulsarRaton;
  std::function<void(QMouseEvent*)> AlDobleClic;
  std::function<void(QWheelEvent*)> AlGirarRueda;
  // Keys typed while the viewport has the focus; true when handled.
  std::function<bool(QKeyEvent*)> AlPulsarTecla;
  // Files dropped onto the viewport (the window's other parts take their
  // own drops): true when the drop is taken.
  std::function<bool(const QMimeData*)> AlAceptarArrastre;
  std::function<void(const QMimeData*)> AlSoltarArrastre;
  // The window came (back) on screen and needs its picture again: the
  // platform keeps nothing of a native window another one covered.
  std::function<void()> AlExponer;
  // The window took another size.
  std::function<void()> AlRedimensionar;

 protected:
  void exposeEvent(QExposeEvent* evento) override;
  void resizeEvent(QResizeEvent* evento) override;
  void mouseMoveEvent(QMouseEvent* evento) override;
  void mouseReleaseEvent(QMouseEvent* evento) override;
  void mousePressEvent(QMouseEvent* evento) override;
  void mouseDoubleClickEvent(QMouseEvent* evento) override;
  void wheelEvent(QWheelEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;
  bool event(QEvent* evento) override;

 private:
  bool CrearContextoGL();
  // The context this window draws with: its own, or the other viewport's.
  QOpenGLContext* Contexto() const;

  std::unique_ptr<QOpenGLContext> contexto;
  QPointer<VentanaPanel> contextoDe;
  const bool prestado;
  bool contextoFallido = false;
};
