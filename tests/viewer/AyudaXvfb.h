// Shared helpers of the window tests on a real X server (Xvfb) with the
// OpenGL implementation: what the server shows of a window and counts over
// its pixels, the frames and the CPU spent, openbox for a scope, and waiting
// for a window to be framed. principal_xvfb.cpp is their main.
#pragma once

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "AyudaVisor.h"
#include "platform/gl/D3D8GL.h"
#include "render/dxDevice8.h"

// The viewports' clear colour, allowing for the server's rounding.
inline bool EsMagenta(QRgb p) { return qRed(p) > 240 && qGreen(p) < 16 && qBlue(p) > 240; }

// What the X server shows inside `ventana`.
inline QImage Captura(QWindow* ventana) {
  return ventana->screen()
      ->grabWindow(ventana->winId())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

inline int PixelesNoMagenta(const QImage& imagen) {
  int cuenta = 0;
  for (int y = 0; y < imagen.height(); ++y)
    for (int x = 0; x < imagen.width(); ++x) cuenta += EsMagenta(imagen.pixel(x, y)) ? 0 : 1;
  return cuenta;
}

// The pixels that differ; more than either has when the sizes differ.
inline int PixelesDistintos(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  int cuenta = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) cuenta += a.pixel(x, y) != b.pixel(x, y);
  return cuenta;
}

// The bounding box of what is not magenta; empty when none.
inline QRect Ocupado(const QImage& imagen) {
  QRect caja;
  for (int y = 0; y < imagen.height(); ++y)
    for (int x = 0; x < imagen.width(); ++x)
      if (!EsMagenta(imagen.pixel(x, y))) caja |= QRect(x, y, 1, 1);
  return caja;
}

// User plus system CPU of this process, in seconds.
inline double SegundosCPU() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return uso.ru_utime.tv_sec + uso.ru_stime.tv_sec +
         (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// The same in clock ticks, from /proc: the kernel's own count, which
// getrusage may round.
inline long long TicksCPU() {
  std::ifstream f("/proc/self/stat");
  std::string linea;
  std::getline(f, linea);
  const auto cierre = linea.rfind(')');
  if (cierre == std::string::npos) return -1;
  // Fields after the command's closing parenthesis: state is field 3,
  // utime 14 and stime 15.
  std::istringstream resto(linea.substr(cierre + 2));
  std::string campo;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && resto >> campo; ++i) {
    if (i == 14) utime = std::stoll(campo);
    if (i == 15) stime = std::stoll(campo);
  }
  return utime + stime;
}

// The frames the viewer's device has presented so far.
inline std::uint64_t Presentaciones() {
  EstadisticasD3D8GL e;
  if (dispositivoD3D == nullptr || !LeerEstadisticasD3D8GL(dispositivoD3D->Dispositivo(), &e))
    return 0;
  return e.presentaciones;
}

// Runs openbox for the scope.
class Openbox {
 public:
  Openbox() {
    proceso.start(QStringLiteral("openbox"), {});
    iniciado = proceso.waitForStarted(5000);
    if (iniciado) CorrerBucle(1000);  // the manager takes the screen
  }
  ~Openbox() {
    proceso.terminate();
    proceso.waitForFinished(5000);
  }
  Openbox(const Openbox&) = delete;
  Openbox& operator=(const Openbox&) = delete;
  bool iniciado = false;

 private:
  QProcess proceso;
};

// Waits until the window manager has framed and shown `ventana`.
inline void EsperarVentana(QWidget* ventana) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana));
  QElapsedTimer reloj;
  reloj.start();
  while (ventana->windowHandle()->frameMargins().isNull() && reloj.elapsed() < 5000)
    CorrerBucle(50);
  CorrerBucle(300);
}
