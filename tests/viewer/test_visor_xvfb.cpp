// The real window on a real X server (Xvfb) with the OpenGL implementation:
// the demo level is opened through the dialog seam, a mesh is picked with a
// mouse click, the viewport is dragged with the right button through Qt's
// own event path, and what the X server shows in the viewport is read back.
//
// Run by CTest under xvfb-run on the xcb platform, with Mesa's llvmpipe
// doing the OpenGL.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "AyudaXvfb.h"
#include "DialogosPrueba.h"
#include "level/Lista_Mesh.h"
#include "platform/gl/D3D8GL.h"
#include "render/dxDevice8.h"
#include "viewer/DialogosQt.h"
#include "viewer/MouseD3D.h"
#include "viewer/TForm1.h"
#include "viewer/TListBox.h"
#include "viewer/VentanaPanel.h"
#include "viewer/demo/NivelDemo.h"

namespace {

// What the X server shows inside Panel1.
QImage Visor(TForm1& form) { return Captura(form.VentanaVisor()); }

TEST(VisorXvfb, TheSelectedMeshIsDrawnAndTurnsWithARightDrag) {
  DialogosPrueba dialogos;
  CarpetaNiveles niveles;
  dialogos.archivo = QString::fromStdString(niveles.Guardar("demo.tr4", NivelDemo()));

  TForm1 form(&dialogos);
  ASSERT_NE(dispositivoD3D, nullptr) << "no OpenGL 3.3 core context on this display";
  ASSERT_TRUE(dialogos.mensajes.empty());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.VentanaVisor()));
  CorrerBucle(200);

  // Nothing selected: the whole viewport is the clear colour.
  const QImage vacio = Visor(form);
  ASSERT_EQ(vacio.size(), QSize(321, 385));
  EXPECT_EQ(PixelesNoMagenta(vacio), 0);

  form.Open1->trigger();
  ASSERT_EQ(dialogos.mensajes.size(), 1u);
  EXPECT_EQ(dialogos.mensajes[0].texto, "Se renderiza con 32 bits");
  ASSERT_EQ(form.ListBox1->count(), 3);

  // Pick the cube with the mouse.
  const QRect item = form.ListBox1->visualItemRect(form.ListBox1->item(0));
  QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, item.center());
  ASSERT_NE(VistaActual.buffer, nullptr);
  CorrerBucle(200);
  const QImage cubo = Visor(form);
  cubo.save("visor_xvfb_cubo.png");
  const int area = cubo.width() * cubo.height();
  EXPECT_GT(PixelesNoMagenta(cubo), area / 10) << "the cube covers a good part of the view";
  EXPECT_LT(PixelesNoMagenta(cubo), area) << "and magenta shows around it";

  // No input: no frames, and next to no CPU. The list's own timers from the
  // click (a repaint of the selection) have run by now.
  CorrerBucle(1000);
  const std::uint64_t antes = Presentaciones();
  const double cpuAntes = SegundosCPU();
  CorrerBucle(2000);
  EXPECT_LE(Presentaciones() - antes, 2u);
  EXPECT_LT(SegundosCPU() - cpuAntes, 0.2) << "the idle window must not spin";

  // A right-button drag through Qt's event path turns the cube.
  QWindow* visor = form.VentanaVisor();
  QTest::mousePress(visor, Qt::RightButton, {}, QPoint(150, 190));
  for (int x = 152; x <= 200; x += 4) {
    QTest::mouseMove(visor, QPoint(x, 190 + (x - 150) / 4));
    CorrerBucle(10);
  }
  QTest::mouseRelease(visor, Qt::RightButton, {}, QPoint(200, 202));
  CorrerBucle(200);
  EXPECT_LT(VistaActual.rotY, -4.0f);
  const QImage girado = Visor(form);
  girado.save("visor_xvfb_girado.png");
  EXPECT_GT(PixelesNoMagenta(girado), area / 10);
  EXPECT_GT(PixelesDistintos(cubo, girado), area / 20) << "the drag changed the picture";

  form.close();
  EXPECT_EQ(dispositivoD3D, nullptr);
}

TEST(VisorXvfb, AClickGivesTheViewportTheKeysFFitsAndTabLeavesIt) {
  DialogosPrueba dialogos;
  CarpetaNiveles niveles;
  dialogos.archivo = QString::fromStdString(niveles.Guardar("demo.tr4", NivelDemo()));
  TForm1 form(&dialogos);
  ASSERT_NE(dispositivoD3D, nullptr);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.activateWindow();
  CorrerBucle(200);
  EXPECT_EQ(QApplication::focusWidget(), form.ListBox1) << "the list starts with the keyboard";
  form.Open1->trigger();
  const QRect item = form.ListBox1->visualItemRect(form.ListBox1->item(0));
  QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, item.center());
  form.Panel1MouseMove(form.Panel1, ssRight | ssCtrl, 10, 10);
  form.Panel1MouseMove(form.Panel1, ssRight | ssCtrl, 10, 60);  // zoomed far out: tiny
  form.Panel1MouseUp(form.Panel1, mbRight, 0, 10, 60);
  CorrerBucle(100);

  QWindow* visor = form.VentanaVisor();
  QTest::mouseClick(visor, Qt::LeftButton, {}, QPoint(160, 190));
  CorrerBucle(100);
  QTest::keyClick(visor, Qt::Key_F);
  CorrerBucle(200);
  const QRect ajustado = Ocupado(Visor(form));
  EXPECT_TRUE(QRect(1, 1, 319, 383).contains(ajustado)) << "whole, off the border";
  EXPECT_TRUE(ajustado.width() >= 160 || ajustado.height() >= 192) << "and large";

  QTest::keyClick(visor, Qt::Key_Home);
  EXPECT_EQ(VistaActual.escala, 6.0f);
  QTest::keyClick(visor, Qt::Key_Tab);
  CorrerBucle(100);
  EXPECT_EQ(QApplication::focusWidget(), form.ListBox1);
  form.close();
}

// Keys through the X server, as a person types them: to whichever window
// has the X input focus. False when xdotool is not there.
bool TeclaX(const char* tecla) {
  return QProcess::execute(QStringLiteral("xdotool"), {"key", QString::fromLatin1(tecla)}) == 0;
}

// With no window manager (plain xvfb-run) nobody gives the keyboard back
// when the depth notice closes: the window takes it back itself, so End in
// the list and F in the viewport work without a click.
TEST(VisorXvfb, WithoutAWindowManagerTheKeysComeBackWhenTheNoticeCloses) {
  CarpetaNiveles niveles;
  const QString nivel = QString::fromStdString(niveles.Guardar("demo.tr4", NivelDemo()));
  DialogosQt dialogos;
  TForm1 form(&dialogos);
  dialogos.PonerDueno(&form);
  ASSERT_NE(dispositivoD3D, nullptr);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.activateWindow();
  CorrerBucle(300);
  if (!TeclaX("Shift")) GTEST_SKIP() << "xdotool is not installed";
  // The notice is answered with Return once it has the keyboard.
  bool avisado = false;
  QTimer reloj;
  QObject::connect(&reloj, &QTimer::timeout, [&] {
    QWidget* caja = QApplication::activeModalWidget();
    if (avisado || caja == nullptr || QGuiApplication::focusWindow() != caja->windowHandle())
      return;
    avisado = true;
    TeclaX("Return");
  });
  reloj.start(50);
  form.AbrirArchivo(nivel);
  reloj.stop();
  ASSERT_TRUE(avisado) << "the notice came up and was answered";
  CorrerBucle(300);
  EXPECT_EQ(QGuiApplication::focusWindow(), form.windowHandle());
  ASSERT_EQ(QApplication::focusWidget(), form.ListBox1);
  ASSERT_TRUE(TeclaX("End"));
  CorrerBucle(300);
  EXPECT_EQ(form.ListBox1->currentRow(), 2) << "End reached the list";
  form.close();
}

// Under a real window manager the designed 956 x 640 is the outer size,
// frame and title bar included, at 192, 110.
TEST(VisorXvfb, UnderAWindowManagerTheOuterSizeIsTheDesignedOne) {
  Openbox gestor;
  if (!gestor.iniciado) GTEST_SKIP() << "openbox is not installed";
  {
    DialogosPrueba dialogos;
    TForm1 form(&dialogos);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QElapsedTimer reloj;
    reloj.start();
    while (form.windowHandle()->frameMargins().isNull() && reloj.elapsed() < 5000) CorrerBucle(50);
    CorrerBucle(500);
    EXPECT_FALSE(form.windowHandle()->frameMargins().isNull()) << "the manager drew no frame";
    EXPECT_EQ(form.frameGeometry(), QRect(192, 110, 956, 640));
    form.close();
  }
}

// Export > Save Picture in the running viewer under a window manager: the
// viewport's own frame as PNG, pixel for pixel what `varidazir-cli render`
// draws for the same mesh and view, and what the screen shows.
TEST(VisorXvfb, UnderOpenboxSavePictureWritesWhatRenderDraws) {
  Openbox gestor;
  if (!gestor.iniciado) GTEST_SKIP() << "openbox is not installed";
  {
    DialogosPrueba dialogos;
    CarpetaNiveles niveles;
    const QString nivel = QString::fromStdString(niveles.Guardar("demo.tr4", NivelDemo()));
    dialogos.archivo = nivel;
    TForm1 form(&dialogos);
    ASSERT_NE(dispositivoD3D, nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.VentanaVisor()));
    form.Open1->trigger();
    form.ListBox1->setCurrentRow(1);
    form.ListBox1Click(form.ListBox1);
    // A view of its own: turned both ways and zoomed out.
    for (int tecla : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Up, Qt::Key_Minus, Qt::Key_Minus})
      form.Panel1KeyDown(form.Panel1, tecla, 0);
    CorrerBucle(300);

    QTemporaryDir carpeta;
    dialogos.archivoGuardar = carpeta.filePath(QStringLiteral("visor.png"));
    form.SavePicture1->trigger();
    ASSERT_EQ(dialogos.mensajes.size(), 1u) << "the depth notice only, no refusal";
    const QImage guardada = QImage(dialogos.archivoGuardar).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(guardada.size(), QSize(321, 385));
    EXPECT_GT(PixelesNoMagenta(guardada), guardada.width() * guardada.height() / 20);
    CorrerBucle(200);
    EXPECT_EQ(PixelesDistintos(guardada, Visor(form)), 0) << "the frame on screen";

    const auto numero = [](float v) { return QString::number(v, 'g', 9); };
    const QString cli = carpeta.filePath(QStringLiteral("cli.png"));
    QProcess render;
    render.start(QStringLiteral(VARIDAZIR_CLI),
                 {"render", nivel, "--mesh", "1", "--yaw", numero(VistaActual.rotY), "--pitch",
                  numero(VistaActual.rotX), "--scale", numero(VistaActual.escala), "--out", cli});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage dibujada = QImage(cli).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(dibujada.size(), guardada.size());
    EXPECT_EQ(PixelesDistintos(guardada, dibujada), 0);
    guardada.save("visor_xvfb_imagen.png");
    form.close();
  }
}

}  // namespace
