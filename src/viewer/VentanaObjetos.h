// The Objects window (View > "Objects…", Ctrl+B): the open level's whole
// objects by name, each drawn assembled in a viewport that grows with the
// window, fitted on every selection.
//
// On the left a filter box over the list of objects (VistaObjetos.h); on
// the right the viewport, a VentanaPanel that borrows the main viewport's GL
// context so that the viewer's one device presents into it through an
// additional swap chain: the window draws the pages and buffers the main
// viewport built, with its own view and projection. It draws only when
// something happens to it (input, exposure, a change of level, materials
// or background): idle, it costs nothing. Game Materials, Background and
// Lit Materials are the main window's own items, shared.
//
// Further panels (an animation player, rooms and the whole level) go into
// the left column under the list (`Columna()`), and further kinds of
// entries after the objects.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "viewer/Visor.h"
#include "viewer/VistaObjetos.h"

class ControlVuelo;
class IDialogos;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QVBoxLayout;
class PanelAnimaciones;
class VentanaPanel;

// What the window takes from the main window, which outlives it.
struct CompartidoObjetos {
  VentanaPanel* visorPrincipal = nullptr;  // whose GL context the viewport borrows
  // The main window's items, put in this window's menus as they are.
  QAction* materialesJuego = nullptr;
  QMenu* fondo = nullptr;
  QAction* materialesIluminados = nullptr;
  // The spin factor as the main window reads it; false keeps the last.
  std::function<bool(float*)> leerFactor;
  // File > Exit: its key quits from this window too, through the main
  // window's own steps.
  QAction* salir = nullptr;
};

class VentanaObjetos : public QWidget {
  Q_OBJECT
 public:
  // A window of `padre` (destroyed with it), asking through `dialogos` for
  // files and questions.
  VentanaObjetos(QWidget* padre, const CompartidoObjetos& compartido, IDialogos* dialogos);
  ~VentanaObjetos() override;

  QMenuBar* Menu;
  QMenu* View;
  QAction* Fit;
  QAction* ResetView;
  QMenu* ExportMenu;
  QAction* ExportObject;
  QAction* SavePicture;
  QLineEdit* Filtro;
  QListWidget* Lista;
  // Under the list: the level drawn flipped (its alternate rooms); disabled,
  // unchecked, on a level with none.
  QCheckBox* Invertido;
  // Under the list: the selected moveable's animations and their player.
  PanelAnimaciones* Animaciones;
  // Under the list: the selection, a reason, what an export wrote.
  QLabel* Estado;

  VentanaPanel* Visor() const { return panel; }
  QWidget* ContenedorVisor() const { return contenedor; }
  QVBoxLayout* Columna() const { return columna; }
  const VistaObjetos& Vista() const { return vista; }
  // Whether a room or the level is shown (the fly keys and mouse apply).
  bool EnVuelo() const;
  const ControlVuelo* Vuelo() const { return control; }
  // The viewport's size in device pixels.
  QSize TamanoVisor() const;

  // The open level's objects again, the filter kept, nothing selected.
  void Recargar();
  // Selects the entry of the list's row `fila` (the level's objects'
  // order), draws it fitted; -1 selects nothing.
  void ElegirFila(int fila);
  // One frame now.
  void Dibujar();

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;
  void showEvent(QShowEvent* evento) override;
  void moveEvent(QMoveEvent* evento) override;

 private:
  void CrearMenu();
  // Smaller and moved when need be, so that the window and its frame lie
  // in the available area of its screen: with the frame the main window
  // has until the window manager has framed this one, then with its own.
  void CaberEnPantalla();
  void CrearComponentes();
  void ConectarVisor();
  void PonerTitulo();
  void AplicarFiltro();
  // Flipped: enabled when the level has alternate rooms.
  void ActualizarInvertido();
  void MostrarEstado(const QString& aviso = {});
  void ActualizarExportar();
  bool TeclaVisor(int tecla, Qt::KeyboardModifiers modificadores);
  void LeerFactor();
  float AspectoVisor() const;
  void CambiarInvertido();
  void ExportarClick();
  void GuardarImagenClick();
  // Runs the save dialog, asks before replacing, and says why it failed.
  void GuardarCon(const QString& titulo, const QString& filtro, const std::string& nombre,
                  const std::function<bool(const std::string&, const ConfirmarReemplazo&,
                                           std::string*)>& guardar);

  CompartidoObjetos compartido;
  IDialogos* dialogos;
  VentanaPanel* panel = nullptr;
  QWidget* contenedor = nullptr;
  QVBoxLayout* columna = nullptr;
  std::vector<EntradaObjeto> entradas;
  VistaObjetos vista;
  ControlVuelo* control = nullptr;
  std::vector<std::string> escritos;
  bool acomodada = false;  // fitted on its screen with its own frame
  std::int64_t degenerados = 0;  // the triangles of zero area the export of `escritos` left out
  // What the viewer tells this window (Visor.h).
  ObservadorVisor observador;
};
