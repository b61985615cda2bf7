// The main window, "VARIDAZIR": a fixed layout of a source/target pair, the
// File menu and the viewport panel. It declares its components and its event
// handlers and keeps no other state; the handlers work on the viewer's
// global objects through the operations in Visor.h.
//
// Every component has the designed object name, parent, position and size
// (relative to the client area below the menu bar) and nothing is anchored:
// resizing the window moves nothing. Only the "Source:" list, the spin
// factor and the viewport do anything.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "viewer/EventosRaton.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QWidget;
class IDialogos;
class OcioAplicacion;
class TListBox;
class TOpenDialog;
class TSaveDialog;
class VentanaObjetos;
class VentanaPanel;

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  // Builds the window from its layout and runs FormCreate, as VCL's
  // CreateForm does; Form1 already refers to it while FormCreate runs.
  // `dialogos` runs the open dialog and the message boxes; it must outlive
  // the window.
  explicit TForm1(IDialogos* dialogos, QWidget* padre = nullptr);
  ~TForm1() override;

  // Components, in the designed order.
  QMenuBar* MainMenu1;
  QMenu* File1;
  QAction* Open1;
  QAction* N1;
  QAction* Exit1;
  QMenu* View1;
  QAction* Fit1;
  QAction* ResetView1;
  QAction* GameMaterials1;
  QMenu* Background1;
  QAction* BackgroundMagenta1;
  QAction* BackgroundBlack1;
  QAction* BackgroundGrey1;
  QAction* BackgroundWhite1;
  // View > "Objects…": the Objects window (VentanaObjetos.h).
  QAction* Objects1;
  QMenu* Export1;
  QAction* ExportMesh1;
  QAction* ExportObject1;
  QAction* LitMaterials1;
  QAction* SavePicture1;
  QLabel* Panel1;
  QProgressBar* ProgressBar1;
  QProgressBar* ProgressBar2;
  QGroupBox* GroupBox1;
  QGroupBox* GroupBox2;
  TListBox* ListBox1;
  TListBox* ListBox2;
  TListBox* ListBox3;
  TListBox* ListBox4;
  TOpenDialog* OpenDialog1;
  TSaveDialog* SaveDialog1;
  QLineEdit* Edit1;
  QLabel* Label1;
  // The information line under the viewport: the open file, the selected
  // mesh, the reader's warning.
  QLabel* Label2;

  // Handlers. `Sender` is never used, as in the design.
  void FormCreate(QObject* Sender);
  void FormPaint(QObject* Sender);
  void Open1Click(QObject* Sender);
  void MyIdleHandler(QObject* Sender, bool& Done);
  void ListBox1Click(QObject* Sender);
  void Exit1Click(QObject* Sender);
  void FormClose(QObject* Sender);
  void Panel1MouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
  void Panel1MouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // The wheel in the viewport zooms (NavegarConRueda); `WheelDelta` in
  // eighths of a degree, forward positive.
  void Panel1MouseWheel(QObject* Sender, TShiftState Shift, int WheelDelta);
  void Fit1Click(QObject* Sender);
  void ResetView1Click(QObject* Sender);
  void GameMaterials1Click(QObject* Sender);
  // View > Background: the item clicked gives every viewport its colour.
  void Background1Click(QObject* Sender);
  // Opens the Objects window, or raises it when it is open.
  void Objects1Click(QObject* Sender);
  // The Objects window while it is open; null otherwise.
  VentanaObjetos* Objetos() const;
  void ExportMesh1Click(QObject* Sender);
  void ExportObject1Click(QObject* Sender);
  void SavePicture1Click(QObject* Sender);
  // Keys in the viewport: arrows turn, + and - zoom, F fits, Home resets,
  // Tab and Shift+Tab leave it. True when the key was one of them.
  bool Panel1KeyDown(QObject* Sender, int Key, TShiftState Shift);

  // Opens a level by name as "Open Source" does once its dialog has
  // answered: the list, the depth notice and the pages, or a message saying
  // why it could not. For a file named on the command line or dropped.
  void AbrirArchivo(const QString& archivo);

  // The surface inside Panel1 that the device draws into.
  VentanaPanel* VentanaVisor() const { return ventanaPanel; }
  // The idle hook that runs MyIdleHandler.
  OcioAplicacion* Ocio() const { return ocio; }

 protected:
  void paintEvent(QPaintEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;
  void showEvent(QShowEvent* evento) override;
  void moveEvent(QMoveEvent* evento) override;
  void dragEnterEvent(QDragEnterEvent* evento) override;
  void dragMoveEvent(QDragMoveEvent* evento) override;
  void dropEvent(QDropEvent* evento) override;

 private:
  void CrearComponentes();
  void CrearMenu();
  void CrearVisor();
  void OrdenarTabulacion();
  void AjustarTamanoExterior();
  void MostrarInformacion();
  // Runs the save dialog with `titulo`, `filtro` and the suggested `nombre`
  // in the folder saves start in; then `guardar` with the chosen path,
  // asking once before it replaces files and saying in a box why it failed.
  void GuardarCon(const QString& titulo, const QString& filtro, const std::string& nombre,
                  bool (*guardar)(const std::string&,
                                  const std::function<bool(const std::vector<std::string>&)>&,
                                  std::string*));
  // The Export menu's items are enabled when they have something to work on.
  void ActualizarExportar();

  IDialogos* dialogos;
  VentanaPanel* ventanaPanel = nullptr;
  QWidget* contenedorPanel = nullptr;
  OcioAplicacion* ocio = nullptr;
  QPointer<VentanaObjetos> ventanaObjetos;
  bool tamanoExteriorAjustado = false;
};
