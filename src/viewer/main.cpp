// Program entry: the OpenGL implementation stands behind Direct3DCreate8, the
// application and the main window Form1 are created (its FormCreate sets up
// the device), and the event loop runs until the window is closed.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "platform/gl/D3D8GL.h"
#include "viewer/Argumentos.h"
#include "viewer/DialogosQt.h"
#include "viewer/TForm1.h"

namespace {
// Qt would end the program on an exception escaping an event handler; the
// design shows it and lets the loop go on, as VCL's default handler does.
class AplicacionVisor : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receptor, QEvent* evento) override {
    try {
      return QApplication::notify(receptor, evento);
    } catch (const std::exception& e) {
      QMessageBox::critical(nullptr, QStringLiteral("VARIDAZIR"), QString::fromLocal8Bit(e.what()));
    } catch (...) {
      QMessageBox::critical(nullptr, QStringLiteral("VARIDAZIR"), QString());
    }
    return false;
  }
};
}  // namespace

int main(int argc, char** argv) {
  // --help and --version need no display: read them before Qt starts.
  QStringList antes;
  for (int i = 1; i < argc; ++i) antes << QString::fromLocal8Bit(argv[i]);
  const ArgumentosVisor previos = LeerArgumentos(antes);
  if (previos.ayuda || previos.version) {
    std::fputs(previos.ayuda ? TextoAyuda().toLocal8Bit().constData()
                             : "varidazir " VARIDAZIR_VERSION "\n",
               stdout);
    return 0;
  }

  PonerFabricaD3D8(FabricaD3D8GL());
  AplicacionVisor aplicacion(argc, argv);
  // Without Qt's own options, which QApplication has taken out.
  const ArgumentosVisor argumentos = LeerArgumentos(aplicacion.arguments().mid(1));
  if (!argumentos.error.isEmpty()) {
    std::fprintf(stderr, "varidazir: %s\n%s", argumentos.error.toLocal8Bit().constData(),
                 TextoAyuda().toLocal8Bit().constData());
    return 2;
  }
  DialogosQt dialogos;
  {
    TForm1 ventana(&dialogos);
    dialogos.PonerDueno(&ventana);
    ventana.show();
    // Once the window is up, so that the depth notice comes over it.
    if (!argumentos.archivo.isEmpty())
      QTimer::singleShot(0, &ventana, [&] { ventana.AbrirArchivo(argumentos.archivo); });
    aplicacion.exec();
  }
  // Nothing may reach the OpenGL implementation once the window's context
  // is gone; the context object releases its IDirect3D8 at static
  // destruction, which needs no GL.
  PonerFabricaD3D8({});
  return 0;
}
