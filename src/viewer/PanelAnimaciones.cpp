#include "viewer/PanelAnimaciones.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "viewer/Visor.h"
#include "viewer/VistaObjetos.h"

PanelAnimaciones::PanelAnimaciones(QWidget* padre, VistaObjetos* vistaObjetos,
                                   std::function<void()> dibujarCuadro)
    : QWidget(padre), vista(vistaObjetos), dibujar(std::move(dibujarCuadro)) {
  setObjectName(QStringLiteral("PanelAnimaciones"));
  auto* caja = new QVBoxLayout(this);
  caja->setContentsMargins(0, 0, 0, 0);
  auto* titulo = new QLabel(QStringLiteral("Animaciones"), this);
  Lista = new QListWidget(this);
  Lista->setObjectName(QStringLiteral("ListaAnimaciones"));
  Lista->setUniformItemSizes(true);
  auto* botones = new QHBoxLayout();
  Atras = new QToolButton(this);
  Atras->setObjectName(QStringLiteral("AtrasAnimacion"));
  Atras->setText(QStringLiteral("◀|"));
  Atras->setToolTip(QStringLiteral("Un cuadro atrás (,)"));
  Reproducir = new QPushButton(QStringLiteral("Play"), this);
  Reproducir->setObjectName(QStringLiteral("ReproducirAnimacion"));
  Reproducir->setToolTip(QStringLiteral("Reproducir o pausar (Espacio)"));
  Adelante = new QToolButton(this);
  Adelante->setObjectName(QStringLiteral("AdelanteAnimacion"));
  Adelante->setText(QStringLiteral("|▶"));
  Adelante->setToolTip(QStringLiteral("Un cuadro adelante (.)"));
  // Space belongs to the window's shortcut, not to a focused button.
  for (QWidget* b : {static_cast<QWidget*>(Atras), static_cast<QWidget*>(Reproducir),
                     static_cast<QWidget*>(Adelante)})
    b->setFocusPolicy(Qt::NoFocus);
  botones->addWidget(Atras);
  botones->addWidget(Reproducir, 1);
  botones->addWidget(Adelante);
  Deslizador = new QSlider(Qt::Horizontal, this);
  Deslizador->setObjectName(QStringLiteral("CuadroAnimacion"));
  Deslizador->setRange(0, 0);
  Seguir = new QCheckBox(QStringLiteral("Follow Next Animation"), this);
  Seguir->setObjectName(QStringLiteral("SeguirAnimacion"));
  Seguir->setFocusPolicy(Qt::NoFocus);
  Estado = new QLabel(this);
  Estado->setObjectName(QStringLiteral("EstadoAnimacion"));
  Estado->setTextFormat(Qt::PlainText);
  caja->addWidget(titulo);
  caja->addWidget(Lista, 1);
  caja->addLayout(botones);
  caja->addWidget(Deslizador);
  caja->addWidget(Seguir);
  caja->addWidget(Estado);

  // While playing, a frame at each refresh of the screen (set on Play).
  bucle.setTimerType(Qt::PreciseTimer);
  connect(&bucle, &QTimer::timeout, this, [this] { Tic(); });
  reloj.start();

  connect(Lista, &QListWidget::currentRowChanged, this, [this](int f) { ElegirAnimacion(f); });
  connect(Reproducir, &QPushButton::clicked, this, [this] { AlternarReproduccion(); });
  connect(Atras, &QToolButton::clicked, this, [this] { Paso(-1); });
  connect(Adelante, &QToolButton::clicked, this, [this] { Paso(1); });
  connect(Deslizador, &QSlider::valueChanged, this, [this](int v) {
    if (Movible() == nullptr || !elegida) return;
    reproduccion.Ir({reproduccion.Posicion().animacion, static_cast<std::uint32_t>(v)}, Ahora());
    Mostrar();
    if (!Reproduciendo()) dibujar();
  });
  connect(Seguir, &QCheckBox::toggled, this, [this](bool s) { reproduccion.seguir = s; });

  // Active anywhere in the window; a line edit takes its characters first.
  const auto atajo = [this](const QKeySequence& tecla, std::function<void()> hacer) {
    auto* s = new QShortcut(tecla, parentWidget() != nullptr ? parentWidget() : this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, std::move(hacer));
  };
  atajo(QKeySequence(Qt::Key_Space), [this] { AlternarReproduccion(); });
  atajo(QKeySequence(Qt::Key_Comma), [this] { Paso(-1); });
  atajo(QKeySequence(Qt::Key_Period), [this] { Paso(1); });
  Actualizar();
}

double PanelAnimaciones::Ahora() const { return static_cast<double>(reloj.nsecsElapsed()) / 1e9; }

const trObjetoMovible* PanelAnimaciones::Movible() const {
  if (listaMeshes == nullptr || !vista->HayObjeto() ||
      vista->Elegida().tipo != trTipoObjeto::Movible)
    return nullptr;
  const auto i = static_cast<std::size_t>(vista->Elegida().indice);
  return i < nivelAbierto.objetos.movibles.size() ? &nivelAbierto.objetos.movibles[i] : nullptr;
}

std::optional<std::size_t> PanelAnimaciones::AnimacionElegida() const {
  if (!elegida || Movible() == nullptr) return std::nullopt;
  return reproduccion.Posicion().animacion;
}

void PanelAnimaciones::Actualizar() {
  Pausar();
  elegida = false;
  reproduccion.Ir({}, Ahora());
  const trObjetoMovible* m = Movible();
  {
    const QSignalBlocker callado(Lista);
    Lista->clear();
    if (m != nullptr)
      for (std::size_t k = 0; k < m->animaciones.size(); ++k)
        Lista->addItem(QString::fromStdString(TextoAnimacion(*m, k)));
    Lista->setCurrentRow(-1);
  }
  {
    const QSignalBlocker callado(Deslizador);
    Deslizador->setRange(0, 0);
    Deslizador->setValue(0);
  }
  const bool hay = m != nullptr && !m->animaciones.empty();
  setEnabled(hay);
  Estado->setText(m == nullptr ? QString()
                  : hay        ? QStringLiteral("Pose de reposo")
                               : QStringLiteral("Sin animaciones"));
}

void PanelAnimaciones::ElegirAnimacion(int fila) {
  const trObjetoMovible* m = Movible();
  if (m == nullptr || fila < 0 || static_cast<std::size_t>(fila) >= m->animaciones.size()) return;
  elegida = true;
  reproduccion.Ir({static_cast<std::size_t>(fila), 0}, Ahora());
  Mostrar();
  if (!Reproduciendo()) dibujar();
}

void PanelAnimaciones::AlternarReproduccion() {
  const trObjetoMovible* m = Movible();
  if (m == nullptr || m->animaciones.empty()) return;
  if (Reproduciendo()) {
    Pausar();
    return;
  }
  if (!elegida) {
    // The animation chosen in the list, else the first.
    const QSignalBlocker callado(Lista);
    if (Lista->currentRow() < 0) Lista->setCurrentRow(0);
    elegida = true;
    reproduccion.Ir({static_cast<std::size_t>(Lista->currentRow()), 0}, Ahora());
    Mostrar();
  }
  reproduccion.Reproducir(Ahora());
  Reproducir->setText(QStringLiteral("Pause"));
  // As often as the screen shows a picture: more would never be seen.
  const QScreen* pantalla = window()->screen();
  const double hz =
      pantalla != nullptr && pantalla->refreshRate() >= 1 ? pantalla->refreshRate() : 60.0;
  bucle.start(std::max(1, static_cast<int>(1000.0 / hz)));
}

void PanelAnimaciones::Pausar() {
  reproduccion.Pausar();
  bucle.stop();
  Reproducir->setText(QStringLiteral("Play"));
}

void PanelAnimaciones::Paso(int sentido) {
  const trObjetoMovible* m = Movible();
  if (m == nullptr || m->animaciones.empty()) return;
  Pausar();
  if (!elegida) {
    // From the first frame of the animation chosen in the list, else the first.
    const QSignalBlocker callado(Lista);
    if (Lista->currentRow() < 0) Lista->setCurrentRow(0);
    elegida = true;
    reproduccion.Ir({static_cast<std::size_t>(Lista->currentRow()), 0}, Ahora());
  }
  reproduccion.Paso(*m, sentido);
  Mostrar();
  dibujar();
}

bool PanelAnimaciones::Tecla(int tecla) {
  switch (tecla) {
    case Qt::Key_Space:
      AlternarReproduccion();
      return true;
    case Qt::Key_Comma:
      Paso(-1);
      return true;
    case Qt::Key_Period:
      Paso(1);
      return true;
    default:
      return false;
  }
}

void PanelAnimaciones::Tic() {
  const trObjetoMovible* m = Movible();
  // Nothing to draw with, or nowhere to draw: paused rather than spinning.
  if (m == nullptr || dispositivoD3D == nullptr || !window()->isVisible()) {
    Pausar();
    return;
  }
  if (reproduccion.Avanzar(*m, Ahora())) Mostrar();
  dibujar();
}

void PanelAnimaciones::Mostrar() {
  const trObjetoMovible* m = Movible();
  if (m == nullptr) return;
  const PosicionAnimacion& p = reproduccion.Posicion();
  if (p.animacion >= m->animaciones.size()) return;
  const trAnimacionMovible& a = m->animaciones[p.animacion];
  std::string motivo;
  const bool posado = vista->Posar(reproduccion.Cuadro(), &motivo);
  {
    const QSignalBlocker callado(Lista);
    if (Lista->currentRow() != static_cast<int>(p.animacion))
      Lista->setCurrentRow(static_cast<int>(p.animacion));
  }
  {
    const QSignalBlocker callado(Deslizador);
    Deslizador->setRange(0, a.cuadros > 0 ? static_cast<int>(a.cuadros) - 1 : 0);
    Deslizador->setValue(static_cast<int>(p.cuadro));
  }
  Estado->setText(posado ? QStringLiteral("Animación %1 · cuadro %2 de %3 (%4)")
                               .arg(p.animacion)
                               .arg(p.cuadro)
                               .arg(a.cuadros)
                               .arg(a.primerCuadro + p.cuadro)
                         : QString::fromStdString(motivo));
}
