// The modal boxes the main window needs: the open and save dialogs, message
// boxes and a yes/no question.
//
// The window asks through this interface instead of opening Qt dialogs
// itself, so that tests can choose the file, answer the box and see what was
// shown (and when) without a person at the screen. DialogosQt is the
// implementation the program uses.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

// What VCL's TOpenDialog holds: the command sets the title and the filter on
// every use, runs it, and reads the chosen name. The dialog itself exists
// only while it runs.
class TOpenDialog : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  QString Title;
  // A Qt name filter: "Name (*.ext)".
  QString Filter;
  QString FileName;
};

// What VCL's TSaveDialog holds, for the Export menu: title, filter and
// folder set on every use; FileName suggests a name and returns the chosen
// one.
class TSaveDialog : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  QString Title;
  // The folder the dialog starts in; empty leaves it to the dialog.
  QString InitialDir;
  // Qt name filters, ";;" between them: "glTF (*.glb *.gltf);;OBJ (*.obj)".
  QString Filter;
  QString FileName;
};

enum class TipoMensaje {
  Aviso,  // a plain notice, no icon
  Error,  // something the user asked for did not happen
};

// Each box but the open dialog may be asked for from a window other than
// the main one (`dueno`): it is then that window's child, centred on it, and
// that window has the keyboard again once the box closes. Null is the main
// window the implementation was given (the open dialog's, always).
class IDialogos {
 public:
  virtual ~IDialogos() = default;
  // Runs the dialog modally. True with `dialogo.FileName` set when the user
  // chose a file (which need not exist); false, with nothing changed, when
  // the dialog was cancelled.
  virtual bool Ejecutar(TOpenDialog& dialogo) = 0;
  // Runs a save dialog modally; true with `dialogo.FileName` set when the
  // user chose a name. It does not ask about replacing a file: the window
  // asks once for every file the export would replace (Preguntar).
  virtual bool Guardar(TSaveDialog& dialogo, QWidget* dueno = nullptr) = 0;
  // A modal question with Yes and No, No the default; true for Yes.
  virtual bool Preguntar(const QString& titulo, const QString& texto, QWidget* dueno = nullptr) = 0;
  // A modal box with one OK button; returns once closed. Without `dueno` it
  // has no owner window (the main window has the keyboard again after it).
  virtual void MostrarMensaje(const QString& titulo, const QString& texto, TipoMensaje tipo,
                              QWidget* dueno = nullptr) = 0;
};
