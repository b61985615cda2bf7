// The dialogs and message boxes on screen, with Qt's own dialogs. When one
// closes, the owner window is made active again (no window manager may be
// there to do it).
#pragma once

#include "viewer/Dialogos.h"

class QWidget;

class DialogosQt : public IDialogos {
 public:
  // `dueno`, the main window, centres the boxes asked for without another
  // owner; a message box asked for so has no owner window.
  explicit DialogosQt(QWidget* ventanaDuena = nullptr) : dueno(ventanaDuena) {}
  // The window exists only after the boxes it may show while it is built.
  void PonerDueno(QWidget* ventanaDuena) { dueno = ventanaDuena; }
  bool Ejecutar(TOpenDialog& dialogo) override;
  bool Guardar(TSaveDialog& dialogo, QWidget* otroDueno = nullptr) override;
  bool Preguntar(const QString& titulo, const QString& texto,
                 QWidget* otroDueno = nullptr) override;
  void MostrarMensaje(const QString& titulo, const QString& texto, TipoMensaje tipo,
                      QWidget* otroDueno = nullptr) override;

 private:
  QWidget* dueno;
};
