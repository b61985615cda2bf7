#include "viewer/DialogosQt.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define VARIDAZIR_XCB 1
#endif

namespace {
// Qt's X11 layer gives a window whose title is empty the application's name
// instead (QPlatformWindow::formatWindowTitle), so a box meant to have no
// caption would show the program's. Once the box is on screen its title
// properties are set to the empty string here; what the window manager then
// draws for an empty title is its own business.
void QuitarTituloX11(QWindow* ventana) {
#ifdef VARIDAZIR_XCB
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || ventana == nullptr || ventana->handle() == nullptr) return;
  xcb_connection_t* c = x11->connection();
  const auto atomo = [c](const char* nombre) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(nombre)), nombre), nullptr);
    const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
  };
  const auto id = static_cast<xcb_window_t>(ventana->winId());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
  const xcb_atom_t nombreNet = atomo("_NET_WM_NAME"), utf8 = atomo("UTF8_STRING");
  if (nombreNet != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, nombreNet, utf8, 8, 0, "");
  xcb_flush(c);
#else
  (void)ventana;
#endif
}
}  // namespace

namespace {
// Without a window manager nobody gives the keyboard back when a modal box
// closes: the keys would go nowhere until a click. Make the owner window
// active again, as a window manager would.
void DevolverFoco(QWidget* dueno) {
  if (dueno != nullptr && dueno->isVisible()) dueno->activateWindow();
}

// A file dialog with `titulo` and `filtros` (";;" between them), starting
// in `carpeta` (when given) at `archivo`, which receives the chosen name. As
// a Windows file dialog with no options: a typed name is accepted even when
// no such file exists (the reader then says what is wrong with it). Saving
// does not ask about replacing a file; the window asks for all it writes.
bool ElegirArchivo(QWidget* dueno, const QString& titulo, const QString& filtros,
                   QFileDialog::AcceptMode modo, const QString& carpeta, QString* archivo) {
  QFileDialog ventana(dueno, titulo);
  ventana.setNameFilters(filtros.split(QStringLiteral(";;")));
  ventana.setFileMode(QFileDialog::AnyFile);
  ventana.setAcceptMode(modo);
  if (modo == QFileDialog::AcceptSave) ventana.setOption(QFileDialog::DontConfirmOverwrite);
  if (!carpeta.isEmpty()) ventana.setDirectory(carpeta);
  if (!archivo->isEmpty()) ventana.selectFile(*archivo);
  const int respuesta = ventana.exec();
  DevolverFoco(dueno);
  if (respuesta != QDialog::Accepted) return false;
  const QStringList elegidos = ventana.selectedFiles();
  if (elegidos.isEmpty()) return false;
  *archivo = elegidos.front();
  return true;
}
}  // namespace

bool DialogosQt::Ejecutar(TOpenDialog& dialogo) {
  return ElegirArchivo(dueno, dialogo.Title, dialogo.Filter, QFileDialog::AcceptOpen, QString(),
                       &dialogo.FileName);
}

bool DialogosQt::Guardar(TSaveDialog& dialogo, QWidget* otroDueno) {
  return ElegirArchivo(otroDueno != nullptr ? otroDueno : dueno, dialogo.Title, dialogo.Filter,
                       QFileDialog::AcceptSave, dialogo.InitialDir, &dialogo.FileName);
}

bool DialogosQt::Preguntar(const QString& titulo, const QString& texto, QWidget* otroDueno) {
  QWidget* de = otroDueno != nullptr ? otroDueno : dueno;
  QMessageBox caja(QMessageBox::Question, titulo, texto, QMessageBox::Yes | QMessageBox::No, de);
  caja.setDefaultButton(QMessageBox::No);
  const bool si = caja.exec() == QMessageBox::Yes;
  DevolverFoco(de);
  return si;
}

void DialogosQt::MostrarMensaje(const QString& titulo, const QString& texto, TipoMensaje tipo,
                                QWidget* otroDueno) {
  QMessageBox caja(tipo == TipoMensaje::Error ? QMessageBox::Warning : QMessageBox::NoIcon, titulo,
                   texto, QMessageBox::Ok, otroDueno);
  if (titulo.isEmpty())
    QTimer::singleShot(0, &caja, [&caja] { QuitarTituloX11(caja.windowHandle()); });
  caja.exec();
  DevolverFoco(otroDueno != nullptr ? otroDueno : dueno);
}
