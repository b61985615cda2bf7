/*
 * The Objects window: a top-level window that lists the open level's objects, then its rooms and
 * the whole level, beside a viewport that shows the chosen entry. Choosing a row takes one of two
 * paths: an object goes to the orbit view in `vista` (drag, wheel, arrow keys), while a room or
 * the level goes to `vista.Vuelo()`, which ControlVuelo drives with the mouse, wheel and W/A/S/D
 * keys. A viewer observer ties the window to the global level and device: a new level reloads the
 * list, changed pages or materials rebuild and redraw, and a release of the device drops what this
 * window drew. Export and Save Picture both run through GuardarCon, whose callback fills
 * `escritos` for the status text. The main window's shared actions, viewport and spin factor reach
 * it through CompartidoObjetos.
 */
#include "viewer/VentanaObjetos.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <filesystem>

#include "platform/gl/ImagenPNG.h"
#include "scene/NivelDibujado.h"
#include "viewer/ControlVuelo.h"
#include "viewer/Dialogos.h"
#include "viewer/PanelAnimaciones.h"
#include "viewer/VentanaPanel.h"
#include "viewer/VistaVuelo.h"

namespace {
// Initial window size and the fixed width of the left column, in pixels.
constexpr int kAnchoInicial = 1100, kAltoInicial = 720, kAnchoColumna = 320;
}  // namespace

VentanaObjetos::VentanaObjetos(QWidget* padre, const CompartidoObjetos& deLaPrincipal,
                               IDialogos* cajas)
    : QWidget(padre, Qt::Window), compartido(deLaPrincipal), dialogos(cajas) {
  setObjectName(QStringLiteral("VentanaObjetos"));
  // Closing deletes the window, so the destructor removes the observer, and the main window's
  // QPointer to it becomes null.
  setAttribute(Qt::WA_DeleteOnClose);
  // Closing the main window ends the program, this one open or not.
  setAttribute(Qt::WA_QuitOnClose, false);
  // The camera getter gives ControlVuelo the fly camera only while a room or the level is active,
  // and null otherwise.
  control = new ControlVuelo(
      this,
      [this]() -> CamaraVuelo* {
        return vista.Vuelo().Activa() ? &vista.Vuelo().Camara() : nullptr;
      },
      [this] { Dibujar(); }, [this] { MostrarEstado(); });
  // Order matters: the menu must exist before the layout takes it as its menu bar, ConectarVisor
  // needs the panel, container and Fit, and Recargar below uses the controller, list, checkbox and
  // animation panel.
  CrearMenu();
  CrearComponentes();
  ConectarVisor();
  resize(kAnchoInicial, kAltoInicial);
  // Ctrl+Q here as in the main window: its Exit, whatever it does first.
  if (compartido.salir != nullptr) addAction(compartido.salir);
  // Another level: its list; pages built, materials or background changed:
  // the frame again; the device about to go: the swap chain first.
  observador.nivelReemplazado = [this] { Recargar(); };
  observador.cuadroCambiado = [this] {
    // A room or the level is built again with the new pages and materials.
    if (vista.Vuelo().Activa()) {
      std::string motivo;
      // Rebuilding with the current flip state keeps the view as it was apart from the new pages
      // and materials.
      if (!vista.Vuelo().Reconstruir(vista.Vuelo().Invertido(), &motivo))
        MostrarEstado(QString::fromStdString(motivo));
    }
    ActualizarExportar();
    Dibujar();
  };
  // Before the device goes, flight stops and both views drop what they built on it.
  observador.antesDeLiberar = [this] {
    control->Parar();
    vista.Vuelo().Olvidar();
    vista.Liberar();
    ActualizarExportar();
  };
  AgregarObservadorVisor(&observador);
  // Fills the list from the level that is already open.
  Recargar();
  // Focus starts in the filter, so typing narrows the list at once.
  Filtro->setFocus(Qt::OtherFocusReason);
}

VentanaObjetos::~VentanaObjetos() {
  // The observer is removed first, so no viewer callback reaches a window that is being torn down.
  QuitarObservadorVisor(&observador);
  // A close has already released once; this covers destruction without a close.
  vista.Liberar();
}

void VentanaObjetos::CrearMenu() {
  // Object names end in "Objetos" to set them apart from the main window's components.
  Menu = new QMenuBar(this);
  Menu->setObjectName(QStringLiteral("MenuObjetos"));
  View = Menu->addMenu(QStringLiteral("View"));
  View->setObjectName(QStringLiteral("ViewObjetos"));
  Fit = View->addAction(QStringLiteral("Fit"));
  Fit->setObjectName(QStringLiteral("FitObjetos"));
  // F in the list and the viewport; the filter keeps its letters.
  Fit->setShortcut(QKeySequence(Qt::Key_F));
  ResetView = View->addAction(QStringLiteral("Reset View"));
  ResetView->setObjectName(QStringLiteral("ResetViewObjetos"));
  View->addSeparator();
  // The main window's own items: one setting for both windows.
  if (compartido.materialesJuego != nullptr) View->addAction(compartido.materialesJuego);
  if (compartido.fondo != nullptr) View->addMenu(compartido.fondo);
  // In flight, Fit frames the whole room or level for the viewport's aspect; otherwise it redraws
  // only when Encuadrar returns true.
  connect(Fit, &QAction::triggered, this, [this] {
    if (EnVuelo()) {
      vista.Vuelo().Entero(AspectoVisor());
      Dibujar();
      return;
    }
    // With an animation chosen, its whole motion.
    const QSize t = TamanoVisor();
    if (vista.Encuadrar(t.width(), t.height(), Animaciones->AnimacionElegida())) Dibujar();
  });
  connect(ResetView, &QAction::triggered, this, [this] {
    // A room or the level: at LARA's item, or the whole.
    if (EnVuelo())
      vista.Vuelo().Inicio(AspectoVisor());
    else
      vista.Reiniciar();
    Dibujar();
  });

  ExportMenu = Menu->addMenu(QStringLiteral("Export"));
  ExportMenu->setObjectName(QStringLiteral("ExportObjetos"));
  ExportObject = ExportMenu->addAction(QStringLiteral("Export…"));
  ExportObject->setObjectName(QStringLiteral("ExportObjectObjetos"));
  // Ctrl+E exports the selection.
  ExportObject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  SavePicture = ExportMenu->addAction(QStringLiteral("Save Picture…"));
  SavePicture->setObjectName(QStringLiteral("SavePictureObjetos"));
  ExportMenu->addSeparator();
  if (compartido.materialesIluminados != nullptr)
    ExportMenu->addAction(compartido.materialesIluminados);
  connect(ExportObject, &QAction::triggered, this, [this] { ExportarClick(); });
  connect(SavePicture, &QAction::triggered, this, [this] { GuardarImagenClick(); });
  // Enabled states are recomputed each time the menu opens, as well as after every reload and
  // selection.
  connect(ExportMenu, &QMenu::aboutToShow, this, [this] { ActualizarExportar(); });
}

void VentanaObjetos::CrearComponentes() {
  // The menu bar sits on top; under it, a row holds the fixed-width column on the left and the
  // viewport, which takes the remaining width.
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  raiz->setMenuBar(Menu);
  auto* fila = new QHBoxLayout();
  fila->setContentsMargins(6, 6, 6, 6);
  fila->setSpacing(6);
  raiz->addLayout(fila, 1);

  auto* izquierda = new QWidget(this);
  izquierda->setObjectName(QStringLiteral("ColumnaObjetos"));
  izquierda->setFixedWidth(kAnchoColumna);
  columna = new QVBoxLayout(izquierda);
  columna->setContentsMargins(0, 0, 0, 0);
  Filtro = new QLineEdit(izquierda);
  Filtro->setObjectName(QStringLiteral("FiltroObjetos"));
  Filtro->setPlaceholderText(QStringLiteral("Filtrar por nombre o ID"));
  Filtro->setClearButtonEnabled(true);
  Lista = new QListWidget(izquierda);
  Lista->setObjectName(QStringLiteral("ListaObjetos"));
  Lista->setUniformItemSizes(true);
  Invertido = new QCheckBox(QStringLiteral("Flipped"), izquierda);
  Invertido->setObjectName(QStringLiteral("InvertidoObjetos"));
  Estado = new QLabel(izquierda);
  Estado->setObjectName(QStringLiteral("EstadoObjetos"));
  Estado->setWordWrap(true);
  Estado->setTextFormat(Qt::PlainText);
  // The animation panel works on `vista` and redraws through the callback it is given.
  Animaciones = new PanelAnimaciones(izquierda, &vista, [this] { Dibujar(); });
  columna->addWidget(Filtro);
  columna->addWidget(Lista, 1);
  columna->addWidget(Invertido);
  // The list and the animation panel split the column's spare height equally.
  columna->addWidget(Animaciones, 1);
  columna->addWidget(Estado);
  fila->addWidget(izquierda);

  // The panel is built from the main viewer and embedded through a window container, which is the
  // widget that enters the layout.
  panel = new VentanaPanel(compartido.visorPrincipal);
  contenedor = QWidget::createWindowContainer(panel, this);
  contenedor->setObjectName(QStringLiteral("VisorObjetos"));
  // Only a click gives the viewport focus; Tab leaves it through TeclaVisor.
  contenedor->setFocusPolicy(Qt::ClickFocus);
  contenedor->setMinimumSize(64, 64);
  fila->addWidget(contenedor, 1);

  // eventFilter takes Enter and Down in the filter, and the fly keys in the list.
  Filtro->installEventFilter(this);
  Lista->installEventFilter(this);
  connect(Filtro, &QLineEdit::textChanged, this, [this] { AplicarFiltro(); });
  // Each change of current row runs ElegirFila; Recargar blocks this signal while it refills the
  // list.
  connect(Lista, &QListWidget::currentRowChanged, this, [this](int f) { ElegirFila(f); });
  connect(Invertido, &QCheckBox::toggled, this, [this] { CambiarInvertido(); });
}

void VentanaObjetos::ConectarVisor() {
  panel->AlPulsarRaton = [this](QMouseEvent* e) {
    // The press focuses the container so that the viewport's key callbacks receive the keys.
    contenedor->setFocus(Qt::MouseFocusReason);
    control->Pulsar(e);
  };
  // A double click works as View > Fit.
  panel->AlDobleClic = [this](QMouseEvent*) { Fit->trigger(); };
  panel->AlMoverRaton = [this](QMouseEvent* e) {
    if (EnVuelo()) {
      control->Mover(e);
      return;
    }
    // The orbit drag runs only with the left or right button held. Right with Ctrl sets the first
    // mode flag, right with Shift the second; the left button alone, or right with no modifier,
    // passes both as false.
    const bool derecho = e->buttons() & Qt::RightButton;
    if (!derecho && !(e->buttons() & Qt::LeftButton)) return;
    // The main window's spin factor is read before each step of the drag.
    LeerFactor();
    const QPoint p = e->position().toPoint();
    vista.Arrastrar(derecho && (e->modifiers() & Qt::ControlModifier),
                    derecho && (e->modifiers() & Qt::ShiftModifier), p.x(), p.y());
    Dibujar();
  };
  panel->AlSoltarRaton = [this](QMouseEvent*) { vista.Soltar(); };
  panel->AlGirarRueda = [this](QWheelEvent* e) {
    // In a room or the level the wheel sets the speed: nothing to draw.
    if (EnVuelo()) {
      // `angleDelta().y()` is in eighths of a degree, so one usual wheel notch gives 120.
      control->Rueda(e->angleDelta().y());
      return;
    }
    vista.Rueda(e->angleDelta().y());
    Dibujar();
  };
  panel->AlPulsarTecla = [this](QKeyEvent* e) {
    // In flight the controller sees the key first, and only keys it declines go to the orbit keys.
    if (EnVuelo() && control->Tecla(e, true)) return true;
    return TeclaVisor(e->key(), e->modifiers());
  };
  panel->AlSoltarTecla = [this](QKeyEvent* e) { return control->Tecla(e, false); };
  // Losing focus stops the controller, so a key still held does not keep flying.
  panel->AlPerderFoco = [this] { control->Parar(); };
  panel->AlExponer = [this] { Dibujar(); };
  panel->AlRedimensionar = [this] { Dibujar(); };
}

bool VentanaObjetos::EnVuelo() const { return vista.Vuelo().Activa(); }

// The aspect falls back to 1 when either side is zero; for example an 800x600 viewport gives
// 1.333.
float VentanaObjetos::AspectoVisor() const {
  const QSize t = TamanoVisor();
  return t.width() > 0 && t.height() > 0
             ? static_cast<float>(t.width()) / static_cast<float>(t.height())
             : 1.0f;
}

QSize VentanaObjetos::TamanoVisor() const {
  int ancho = 0, alto = 0;
  panel->TamanoCliente(&ancho, &alto);
  return {ancho, alto};
}

void VentanaObjetos::PonerTitulo() {
  // The title shows only the file name of the open level, as in "Objects — level.ext", and plain
  // "Objects" when no level is open.
  const QString nombre =
      listaMeshes != nullptr && !nivelAbierto.archivo.empty()
          ? QFile::decodeName(
                std::filesystem::path(nivelAbierto.archivo).filename().string().c_str())
          : QString();
  setWindowTitle(nombre.isEmpty() ? QStringLiteral("Objects")
                                  : QStringLiteral("Objects — %1").arg(nombre));
}

void VentanaObjetos::Recargar() {
  // Both views and the written-file list are cleared before the list is rebuilt, so nothing from
  // the previous level survives.
  control->Parar();
  vista.Olvidar();
  vista.Vuelo().Olvidar();
  escritos.clear();
  // Objects come first, then the room entries with their heading, so row i of the list always
  // matches `entradas[i]`.
  entradas = listaMeshes != nullptr ? EntradasObjetos(nivelAbierto.objetos)
                                    : std::vector<EntradaObjeto>{};
  if (listaMeshes != nullptr)
    for (EntradaObjeto& e : EntradasSalas(nivelAbierto.salas)) entradas.push_back(std::move(e));
  {
    // Without the blocker, clear() and addItem() would emit currentRowChanged, and ElegirFila
    // would build views halfway through the reload.
    const QSignalBlocker callado(Lista);
    Lista->clear();
    for (const EntradaObjeto& e : entradas) {
      Lista->addItem(QString::fromStdString(e.texto));
      // The heading is not chosen: the keys pass over it.
      if (e.clase == ClaseEntrada::Salas)
        Lista->item(Lista->count() - 1)->setFlags(Qt::NoItemFlags);
    }
    // No row starts chosen, so the viewport stays empty until the user picks one.
    Lista->setCurrentRow(-1);
  }
  Animaciones->Actualizar();
  ActualizarInvertido();
  // The current filter text is applied again to the new rows.
  AplicarFiltro();
  Lista->scrollToTop();
  PonerTitulo();
  MostrarEstado();
  ActualizarExportar();
}

void VentanaObjetos::ActualizarInvertido() {
  const auto& salas = nivelAbierto.salas.salas;
  // The flip is offered only when some room names an alternate room inside the range; -1 and
  // out-of-range values do not count. For three rooms with alternates -1, 5 and 1, only the 1
  // qualifies, so the box is enabled.
  const bool alternas =
      listaMeshes != nullptr && std::any_of(salas.begin(), salas.end(), [&](const trSalaNivel& s) {
        return s.alterna >= 0 && static_cast<std::size_t>(s.alterna) < salas.size();
      });
  if (!alternas) {
    // Unchecking under a blocker keeps CambiarInvertido from running.
    const QSignalBlocker callado(Invertido);
    Invertido->setChecked(false);
  }
  Invertido->setEnabled(alternas);
  Invertido->setToolTip(alternas ? QStringLiteral("El nivel con sus salas alternas")
                                 : QStringLiteral("Este nivel no tiene salas alternas"));
}

void VentanaObjetos::AplicarFiltro() {
  const std::string filtro = Filtro->text().toStdString();
  int cabecera = -1;
  bool algunaSala = false;
  // The bound covers both the rows and the entries, in case their counts ever differ.
  for (int i = 0; i < Lista->count() && static_cast<std::size_t>(i) < entradas.size(); ++i) {
    const EntradaObjeto& e = entradas[static_cast<std::size_t>(i)];
    const bool coincide = CoincideFiltro(e, filtro);
    Lista->item(i)->setHidden(!coincide);
    // `cabecera` ends at the rooms heading's row; `algunaSala` records whether any room still
    // matches. For example, a filter that matches objects only leaves `algunaSala` false and hides
    // the heading.
    if (e.clase == ClaseEntrada::Salas) cabecera = i;
    if (e.clase == ClaseEntrada::Sala && coincide) algunaSala = true;
  }
  // "Rooms (N)" heads the rooms shown, and only them.
  if (cabecera >= 0) Lista->item(cabecera)->setHidden(!algunaSala);
}

void VentanaObjetos::ElegirFila(int fila) {
  escritos.clear();
  control->Parar();
  // A row of -1 or one past the end is handled like the heading: everything is cleared.
  const ClaseEntrada clase = fila < 0 || static_cast<std::size_t>(fila) >= entradas.size()
                                 ? ClaseEntrada::Salas
                                 : entradas[static_cast<std::size_t>(fila)].clase;
  if (clase == ClaseEntrada::Salas) {
    // Forgetting the orbit choice first leaves a room or the level as the only thing chosen.
    vista.Olvidar();
    vista.Vuelo().Olvidar();
    MostrarEstado();
  } else if (clase == ClaseEntrada::Sala || clase == ClaseEntrada::Nivel) {
    vista.Olvidar();
    std::string motivo;
    // The room or the level is built flipped when the box is checked, with the viewport's aspect
    // for its camera.
    if (vista.Vuelo().Elegir(entradas[static_cast<std::size_t>(fila)], Invertido->isChecked(),
                             AspectoVisor(), &motivo))
      MostrarEstado();
    else
      MostrarEstado(QString::fromStdString(motivo));
  } else {
    std::string motivo;
    const QSize t = TamanoVisor();
    // Any other entry is an object, shown in the orbit view at the viewport's size.
    if (vista.Elegir(entradas[static_cast<std::size_t>(fila)], t.width(), t.height(), &motivo))
      MostrarEstado();
    else
      MostrarEstado(QString::fromStdString(motivo));
  }
  Animaciones->Actualizar();
  ActualizarExportar();
  Dibujar();
}

void VentanaObjetos::MostrarEstado(const QString& aviso) {
  QStringList lineas;
  if (listaMeshes == nullptr) lineas << QStringLiteral("No hay ningún nivel abierto.");
  else
    lineas << QStringLiteral("%1 objetos")
                  .arg(std::count_if(entradas.begin(), entradas.end(), [](const EntradaObjeto& e) {
                    return e.clase == ClaseEntrada::Objeto;
                  }));
  if (vista.HayObjeto()) lineas << QString::fromStdString(vista.Elegida().texto);
  if (EnVuelo()) {
    const VistaVuelo& v = vista.Vuelo();
    QString linea = QString::fromStdString(v.Elegida().texto);
    // For the level the line adds the flip state and the counts from what was drawn, and
    // "incompleto" when the drawing reports itself incomplete.
    if (v.Elegida().clase == ClaseEntrada::Nivel) {
      const NivelDibujado& d = *v.Dibujo();
      if (v.Invertido()) linea += QStringLiteral(" (flipped)");
      linea += QStringLiteral(" · %1 salas · %2 estáticos · %3 items")
                   .arg(d.salas)
                   .arg(d.estaticos)
                   .arg(d.items);
      if (d.incompleto) linea += QStringLiteral(" · incompleto");
    }
    lineas << linea;
    lineas << QStringLiteral("Velocidad %1 (rueda); W/A/S/D, Q/E, arrastrar")
                  .arg(static_cast<int>(v.Camara().velocidad));
  }
  if (!aviso.isEmpty()) lineas << aviso;
  if (!escritos.empty()) {
    QStringList nombres;
    for (const std::string& e : escritos)
      nombres << QFile::decodeName(std::filesystem::path(e).filename().string().c_str());
    // The text from TextoDegenerados follows "Escrito" directly, then the written files' names
    // only; for example, writing /a/b.gltf and /a/b.bin lists "b.gltf, b.bin".
    lineas << QStringLiteral("Escrito%1: %2")
                  .arg(QString::fromStdString(TextoDegenerados(degenerados)),
                       nombres.join(QStringLiteral(", ")));
  }
  Estado->setText(lineas.join(QLatin1Char('\n')));
}

void VentanaObjetos::ActualizarExportar() {
  // Export needs an open level and either an object or a room or level in flight; Save Picture
  // needs the device and the level's textures.
  ExportObject->setEnabled((vista.HayObjeto() || EnVuelo()) && listaMeshes != nullptr);
  SavePicture->setEnabled(dispositivoD3D != nullptr && texturasNivel != nullptr);
}

void VentanaObjetos::Dibujar() {
  // Nothing is drawn while the window is hidden; the expose callback draws once it appears.
  if (!isVisible()) return;
  const QSize t = TamanoVisor();
  vista.Dibujar(panel, t.width(), t.height());
}

void VentanaObjetos::LeerFactor() {
  float factor = 0.0f;
  // The factor changes only when the main window supplies a reader and that reader succeeds.
  if (compartido.leerFactor && compartido.leerFactor(&factor)) vista.PonerFactor(factor);
}

bool VentanaObjetos::TeclaVisor(int tecla, Qt::KeyboardModifiers modificadores) {
  // As the main viewport: each arrow turns as a 10-pixel drag, + and - zoom.
  constexpr int kPaso = 10;
  LeerFactor();
  switch (tecla) {
    case Qt::Key_Left:
      vista.Teclas(-kPaso, 0, 0);
      break;
    case Qt::Key_Right:
      vista.Teclas(kPaso, 0, 0);
      break;
    case Qt::Key_Up:
      vista.Teclas(0, -kPaso, 0);
      break;
    case Qt::Key_Down:
      vista.Teclas(0, kPaso, 0);
      break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      vista.Teclas(0, 0, -kPaso);
      break;
    case Qt::Key_Minus:
      vista.Teclas(0, 0, kPaso);
      break;
    case Qt::Key_F:
      Fit->trigger();
      return true;
    case Qt::Key_Home:
      ResetView->trigger();
      return true;
    case Qt::Key_Tab:
    // The window is activated first, then focus goes to the list on Shift+Tab or Backtab and to
    // the filter on Tab.
    case Qt::Key_Backtab:
      activateWindow();
      ((tecla == Qt::Key_Backtab || (modificadores & Qt::ShiftModifier))
           ? static_cast<QWidget*>(Lista)
           : static_cast<QWidget*>(Filtro))
          ->setFocus(Qt::TabFocusReason);
      return true;
    default:
      // Space, comma and period: the animation player's.
      return Animaciones->Tecla(tecla);
  }
  // Only the arrow and zoom keys reach this redraw.
  Dibujar();
  return true;
}

bool VentanaObjetos::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == Filtro && evento->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    // Return, Enter and Down are consumed even when no row is visible.
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Down) {
      // The first match, and the keyboard to the list.
      for (int i = 0; i < Lista->count(); ++i)
        if (!Lista->item(i)->isHidden() && (Lista->item(i)->flags() & Qt::ItemIsSelectable)) {
          // When the row is already current, setCurrentRow would emit nothing, so ElegirFila is
          // called directly to choose it again.
          if (Lista->currentRow() == i)
            ElegirFila(i);
          else
            Lista->setCurrentRow(i);
          Lista->scrollToItem(Lista->item(i));
          Lista->setFocus(Qt::OtherFocusReason);
          break;
        }
      return true;
    }
  }
  // In flight, the movement letters and Shift held in the list go to the controller; keys the
  // controller declines fall through to the list.
  if (objeto == Lista && EnVuelo() &&
      (evento->type() == QEvent::KeyPress || evento->type() == QEvent::KeyRelease)) {
    // With a room or the level picked from the list, its letters fly at once
    // (the arrows still walk the list, whose entries the filter finds).
    auto* tecla = static_cast<QKeyEvent*>(evento);
    switch (tecla->key()) {
      case Qt::Key_W:
      case Qt::Key_A:
      case Qt::Key_S:
      case Qt::Key_D:
      case Qt::Key_Q:
      case Qt::Key_E:
      case Qt::Key_Shift:
        if (control->Tecla(tecla, evento->type() == QEvent::KeyPress)) return true;
        break;
      default:
        break;
    }
  }
  // Leaving the list stops the controller, just as leaving the viewport does.
  if (objeto == Lista && evento->type() == QEvent::FocusOut) control->Parar();
  return QWidget::eventFilter(objeto, evento);
}

// Shrinks the window to the screen's free area less the frame, never below its minimum size hint,
// then moves it so that the frame fits on screen.
void VentanaObjetos::CaberEnPantalla() {
  const QScreen* pantalla = screen();
  if (pantalla == nullptr) return;
  const QRect zona = pantalla->availableGeometry();
  QMargins marco = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  // Before the window manager has framed this window, the parent's frame margins serve as the
  // estimate.
  if (marco.isNull() && parentWidget() != nullptr && parentWidget()->windowHandle() != nullptr)
    marco = parentWidget()->windowHandle()->frameMargins();
  const QSize mayor(zona.width() - marco.left() - marco.right(),
                    zona.height() - marco.top() - marco.bottom());
  const QSize tamano = size().boundedTo(mayor).expandedTo(minimumSizeHint());
  if (tamano != size()) resize(tamano);
  // move() places the frame's corner.
  const QSize exterior = tamano.grownBy(marco);
  const QPoint esquina = isVisible() ? frameGeometry().topLeft() : pos();
  // QRect's right edge is inclusive, hence the +1. With a free area 1920 wide starting at 0, an
  // outer width of 1110 and a corner at x=1000, the corner moves to 810. When the window is wider
  // than the area, std::max pins it to the left edge.
  const QPoint dentro(std::clamp(esquina.x(), zona.left(),
                                 std::max(zona.left(), zona.right() + 1 - exterior.width())),
                      std::clamp(esquina.y(), zona.top(),
                                 std::max(zona.top(), zona.bottom() + 1 - exterior.height())));
  if (dentro != esquina) move(dentro);
}

void VentanaObjetos::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  // The first fitting happens at show time, with the margins known so far.
  CaberEnPantalla();
}

// A window manager adds its frame after the window is shown and then moves
// the window into it: the margins are known from that move on.
void VentanaObjetos::moveEvent(QMoveEvent* evento) {
  // `acomodada` limits this second fitting to the first move that carries real frame margins.
  QWidget::moveEvent(evento);
  if (acomodada || windowHandle() == nullptr || windowHandle()->frameMargins().isNull()) return;
  acomodada = true;
  CaberEnPantalla();
}

void VentanaObjetos::closeEvent(QCloseEvent* evento) {
  // What only this window made goes now (the window itself, on its close).
  vista.Liberar();
  // The close is accepted; WA_DeleteOnClose then deletes the window.
  evento->accept();
}

void VentanaObjetos::GuardarCon(
    const QString& titulo, const QString& filtro, const std::string& nombre,
    const std::function<bool(const std::string&, const ConfirmarReemplazo&, std::string*)>&
        guardar) {
  TSaveDialog dialogo;
  dialogo.Title = titulo;
  dialogo.Filter = filtro;
  dialogo.InitialDir = QFile::decodeName(CarpetaGuardado().c_str());
  dialogo.FileName = QString::fromStdString(nombre);
  // This window's boxes: over it, and it has the keys again after them.
  if (!dialogos->Guardar(dialogo, this)) return;
  const std::string ruta = QFile::encodeName(dialogo.FileName).toStdString();
  // The chosen folder is remembered as the place later saves start in.
  AnotarCarpetaGuardado(ruta);
  // Lists the existing files, one per line, and asks once whether to replace them; `guardar`
  // decides when to call this.
  const auto confirmar = [this](const std::vector<std::string>& existentes) {
    QString lista;
    for (const std::string& e : existentes) lista += QFile::decodeName(e.c_str()) + '\n';
    return dialogos->Preguntar(
        QStringLiteral("VARIDAZIR"),
        QStringLiteral("Estos archivos ya existen y se reemplazarán:\n\n%1\n¿Reemplazarlos?")
            .arg(lista),
        this);
  };
  std::string motivo;
  // Clearing before the save means a failed save lists no files from an earlier one.
  escritos.clear();
  if (!guardar(ruta, confirmar, &motivo)) {
    dialogos->MostrarMensaje(QStringLiteral("VARIDAZIR"),
                             QStringLiteral("No se pudo guardar %1: %2")
                                 .arg(dialogo.FileName, QString::fromStdString(motivo)),
                             TipoMensaje::Error, this);
    MostrarEstado();
    return;
  }
  // On success the status lists the files that `guardar` wrote into `escritos`.
  MostrarEstado();
}

void VentanaObjetos::CambiarInvertido() {
  // The level shown is built again in the other state, the eye kept.
  if (!EnVuelo() || vista.Vuelo().Elegida().clase != ClaseEntrada::Nivel) return;
  std::string motivo;
  escritos.clear();
  if (vista.Vuelo().Reconstruir(Invertido->isChecked(), &motivo))
    MostrarEstado();
  else
    MostrarEstado(QString::fromStdString(motivo));
  ActualizarExportar();
  Dibujar();
}

void VentanaObjetos::ExportarClick() {
  if (EnVuelo()) {
    const EntradaObjeto e = vista.Vuelo().Elegida();
    // A room exports by its index; -1 means the whole level. The flip applies only to the level,
    // so a room exports unflipped even with the box checked.
    const std::int32_t sala = e.clase == ClaseEntrada::Sala ? e.indice : -1;
    const bool invertido = sala < 0 && vista.Vuelo().Invertido();
    GuardarCon(QStringLiteral("Exportar"), QStringLiteral("glTF (*.glb *.gltf);;OBJ (*.obj)"),
               NombreSalaNivel(sala, invertido),
               [this, sala, invertido](const std::string& ruta, const ConfirmarReemplazo& confirmar,
                                       std::string* motivo) {
                 const bool bien =
                     ExportarSalaNivel(sala, invertido, ruta, confirmar, motivo, &escritos);
                 // The degenerate-triangle count is taken after writing, for the status line.
                 degenerados = TriangulosDegeneradosEscritos();
                 return bien;
               });
    return;
  }
  if (!vista.HayObjeto()) return;
  const EntradaObjeto e = vista.Elegida();
  GuardarCon(
      QStringLiteral("Exportar objeto"), QStringLiteral("glTF (*.glb *.gltf);;OBJ (*.obj)"),
      NombreObjetoNivel(e.tipo, e.indice),
      [this, e](const std::string& ruta, const ConfirmarReemplazo& confirmar, std::string* motivo) {
        const bool bien = ExportarObjetoNivel(e.tipo, e.indice, ruta, confirmar, motivo, &escritos);
        degenerados = TriangulosDegeneradosEscritos();
        return bien;
      });
}

void VentanaObjetos::GuardarImagenClick() {
  // The suggested name is the export name with .png in place of its extension, and stays empty
  // when nothing is chosen.
  std::string nombre;
  if (EnVuelo()) {
    const EntradaObjeto& e = vista.Vuelo().Elegida();
    nombre = std::filesystem::path(NombreSalaNivel(e.clase == ClaseEntrada::Sala ? e.indice : -1,
                                                   vista.Vuelo().Invertido()))
                 .replace_extension(".png")
                 .string();
  } else if (vista.HayObjeto())
    nombre = std::filesystem::path(
                 NombreObjetoNivel(vista.Elegida().tipo, vista.Elegida().indice))
                 .replace_extension(".png")
                 .string();
  GuardarCon(QStringLiteral("Guardar imagen"), QStringLiteral("PNG (*.png)"), nombre,
             [this](const std::string& ruta, const ConfirmarReemplazo& confirmar,
                    std::string* motivo) {
               const QSize t = TamanoVisor();
               std::int32_t ancho = 0, alto = 0;
               std::vector<std::uint8_t> rgba;
               // The picture is read from the viewport at its current size.
               if (!vista.Capturar(panel, t.width(), t.height(), &ancho, &alto, &rgba)) {
                 *motivo = "no se pudo leer la imagen del visor";
                 return false;
               }
               std::error_code error;
               // symlink_status also counts a dangling link as existing. A declined replacement
               // returns true, so no error box appears and `escritos` stays empty.
               if (std::filesystem::exists(std::filesystem::symlink_status(ruta, error)) &&
                   confirmar && !confirmar({ruta}))
                 return true;
               if (!EscribirPNG(ruta, ancho, alto, rgba.data(), motivo)) return false;
               escritos = {ruta};
               // A picture has no triangles, so the count is reset to zero.
               degenerados = 0;
               return true;
             });
}
