// The Objects window's animation player on a real X server (Xvfb) under
// openbox, with the OpenGL implementation: a level written here whose
// animation chain is known, stepped with comma and period, moved with the
// slider, followed into the next animation, played with Space (frames drawn
// while playing) and paused (none drawn, next to no CPU); and, when the
// folder of levels is there, LARA of title-ng.tr4 played and paused.
// Screenshots go into the test's folder (animaciones_xvfb_*.png).
//
// Run by CTest under xvfb-run on the xcb platform, with Mesa's llvmpipe
// doing the OpenGL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QtTest/QTest>
#include <filesystem>

#include "AyudaXvfb.h"
#include "DialogosPrueba.h"
#include "level/EscritorTr4.h"
#include "platform/gl/D3D8GL.h"
#include "render/dxDevice8.h"
#include "viewer/PanelAnimaciones.h"
#include "viewer/TForm1.h"
#include "viewer/TListBox.h"
#include "viewer/VentanaObjetos.h"
#include "viewer/VentanaPanel.h"

namespace {

// Moveable 7: two cubes, the child 300 along x from the root; moveable 12
// (no animations) and static 3, as the Objects window's own test. Level
// animations 0 and 1 are moveable 7's:
//   0: game frames 0-9, rate 3, keys at 0, 3, 6, 9 with the root at
//      y = 30 k: frame f at y = 10 f. Next: 1 at frame 23, its frame 3.
//   1: game frames 20-25, rate 5, keys at 0 and 5 with the root at
//      x = -100 - 50 k: frame f at x = -100 - 10 f. Next: 0 at frame 0.
// The rest pose is animation 0's first key.
escritor::Nivel NivelAnimado() {
  escritor::Nivel n = NivelConCentros({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  n.arbolesMesh = escritor::SeccionArboles({{0, 300, 0, 0}});
  n.movibles = escritor::SeccionMovibles(
      {{.id = 7, .meshes = 2, .animacion = 0},
       {.id = 12, .meshes = 1, .primerPuntero = 2, .arbol = 4, .animacion = 0xFFFF}});
  n.meshesEstaticos = escritor::SeccionEstaticos({{.id = 3, .puntero = 2}});
  constexpr std::array<std::int16_t, 6> kCaja = {-10, 310, -10, 10, -10, 10};
  std::vector<std::uint16_t> palabras;
  const auto clave = [&](std::int16_t x, std::int16_t y) {
    const std::vector<std::uint16_t> w = escritor::Clave(
        kCaja, {x, y, 0}, {escritor::AnguloUnEje(1, 0), escritor::AnguloUnEje(1, 0)});
    palabras.insert(palabras.end(), w.begin(), w.end());
    return static_cast<std::uint8_t>(w.size());
  };
  std::uint8_t tamano = 0;
  for (std::int16_t k = 0; k < 4; ++k) tamano = clave(0, static_cast<std::int16_t>(30 * k));
  const auto segunda = static_cast<std::uint32_t>(palabras.size() * 2);
  for (std::int16_t k = 0; k < 2; ++k) clave(static_cast<std::int16_t>(-100 - 50 * k), 0);
  n.cuadros = escritor::SeccionPalabras(palabras);
  n.animaciones = escritor::SeccionAnimaciones({{.cuadro = 0,
                                                 .ritmo = 3,
                                                 .tamano = tamano,
                                                 .primerCuadro = 0,
                                                 .ultimoCuadro = 9,
                                                 .siguienteAnimacion = 1,
                                                 .siguienteCuadro = 23},
                                                {.cuadro = segunda,
                                                 .ritmo = 5,
                                                 .tamano = tamano,
                                                 .estado = 4,
                                                 .primerCuadro = 20,
                                                 .ultimoCuadro = 25,
                                                 .siguienteAnimacion = 0,
                                                 .siguienteCuadro = 0}});
  return n;
}

// The Objects window of `form` opened with Ctrl+B.
VentanaObjetos* AbrirObjetos(TForm1& form) {
  form.activateWindow();
  QTest::keyClick(form.ListBox1, Qt::Key_B, Qt::ControlModifier);
  VentanaObjetos* objetos = form.Objetos();
  if (objetos != nullptr) EsperarVentana(objetos);
  return objetos;
}

using P = PosicionAnimacion;

TEST(AnimacionesXvfb, StepSliderFollowNextPlayAndPauseOnAKnownChain) {
  Openbox gestor;
  if (!gestor.iniciado) GTEST_SKIP() << "openbox is not installed";
  DialogosPrueba dialogos;
  CarpetaNiveles niveles;
  const QString nivel = QString::fromStdString(niveles.Guardar("animado.tr4", NivelAnimado()));
  TForm1 form(&dialogos);
  ASSERT_NE(dispositivoD3D, nullptr) << "no OpenGL 3.3 core context on this display";
  form.show();
  EsperarVentana(&form);
  dialogos.archivo = nivel;
  form.Open1->trigger();
  VentanaObjetos* objetos = AbrirObjetos(form);
  ASSERT_NE(objetos, nullptr);
  PanelAnimaciones* panel = objetos->Animaciones;
  QWindow* visor = objetos->Visor();
  EXPECT_FALSE(panel->isEnabled()) << "nothing selected";

  // Moveable 7 from the list: its animations, none chosen, the rest pose.
  objetos->Lista->setFocus();
  objetos->Lista->setCurrentRow(0);
  CorrerBucle(300);
  ASSERT_EQ(panel->Lista->count(), 2);
  EXPECT_EQ(panel->Lista->item(0)->text(), QStringLiteral("0 · estado 0 · 10 cuadros → 1"));
  EXPECT_EQ(panel->Lista->item(1)->text(), QStringLiteral("1 · estado 4 · 6 cuadros → 0"));
  EXPECT_TRUE(panel->isEnabled());
  EXPECT_EQ(panel->Lista->currentRow(), -1);
  const QImage reposo = Captura(visor);
  reposo.save("animaciones_xvfb_reposo.png");
  const QRect cajaReposo = Ocupado(reposo);
  ASSERT_GT(cajaReposo.width(), reposo.width() / 2);

  // Period in the objects list: animation 0, frame 1; comma: frame 0, the
  // rest pose's picture exactly (its box centre stays the pivot).
  QTest::keyClick(objetos->Lista, Qt::Key_Period);
  CorrerBucle(200);
  EXPECT_EQ(objetos->Lista->currentRow(), 0) << "the key did not move the list";
  EXPECT_EQ(panel->Posicion(), (P{0, 1}));
  EXPECT_EQ(panel->Lista->currentRow(), 0);
  const QRect cajaUno = Ocupado(Captura(visor));
  EXPECT_EQ(cajaUno.width(), cajaReposo.width());
  EXPECT_EQ(cajaUno.center().x(), cajaReposo.center().x());
  const int dy = cajaUno.center().y() - cajaReposo.center().y();
  EXPECT_GT(std::abs(dy), 5) << "10 units along y";
  QTest::keyClick(objetos->Lista, Qt::Key_Comma);
  CorrerBucle(200);
  EXPECT_EQ(panel->Posicion(), (P{0, 0}));
  EXPECT_EQ(PixelesDistintos(Captura(visor), reposo), 0);
  // Comma again, in the viewport: back past the first frame to the last.
  const QPoint centro(visor->width() / 2, visor->height() / 2);
  QTest::mouseClick(visor, Qt::LeftButton, {}, centro);
  QTest::keyClick(visor, Qt::Key_Comma);
  CorrerBucle(200);
  EXPECT_EQ(panel->Posicion(), (P{0, 9}));

  // The slider: frame 6 (a key) and 4 (between keys 3 and 6) at 6 and 4
  // times the first frame's shift, interpolated.
  for (int cuadro : {6, 4}) {
    panel->Deslizador->setValue(cuadro);
    CorrerBucle(200);
    EXPECT_EQ(panel->Posicion(), (P{0, static_cast<std::uint32_t>(cuadro)}));
    const QRect caja = Ocupado(Captura(visor));
    EXPECT_NEAR(caja.center().y() - cajaReposo.center().y(), cuadro * dy, 2) << cuadro;
    EXPECT_EQ(caja.center().x(), cajaReposo.center().x());
  }

  // At the last frame: off, period loops to frame 0; Follow Next Animation
  // on, it goes to animation 1 at frame 23 - 20 = 3: the root 130 along -x.
  panel->Deslizador->setValue(9);
  QTest::keyClick(visor, Qt::Key_Period);
  EXPECT_EQ(panel->Posicion(), (P{0, 0}));
  panel->Seguir->setChecked(true);
  panel->Deslizador->setValue(9);
  QTest::keyClick(visor, Qt::Key_Period);
  CorrerBucle(200);
  EXPECT_EQ(panel->Posicion(), (P{1, 3}));
  EXPECT_EQ(panel->Lista->currentRow(), 1);
  EXPECT_EQ(panel->Deslizador->maximum(), 5);
  EXPECT_EQ(panel->Deslizador->value(), 3);
  const QImage siguiente = Captura(visor);
  siguiente.save("animaciones_xvfb_siguiente.png");
  // Game +x is the picture's left, so the root's cube moves right and the
  // child's leaves the picture: the left end measures (the rest picture is
  // 320 units across).
  const QRect cajaSiguiente = Ocupado(siguiente);
  EXPECT_EQ(cajaSiguiente.center().y(), cajaReposo.center().y());
  EXPECT_NEAR(cajaSiguiente.left() - cajaReposo.left(), 130.0 * cajaReposo.width() / 320, 3);
  EXPECT_LT(cajaSiguiente.width(), cajaReposo.width() / 4);
  // Its last frame, then on to animation 0 at its first.
  QTest::keyClick(visor, Qt::Key_Period);
  QTest::keyClick(visor, Qt::Key_Period);
  EXPECT_EQ(panel->Posicion(), (P{1, 5}));
  QTest::keyClick(visor, Qt::Key_Period);
  EXPECT_EQ(panel->Posicion(), (P{0, 0}));

  // The view turned, then Space plays: frames drawn while it plays, the
  // picture moving, the turn kept.
  QTest::mousePress(visor, Qt::LeftButton, {}, centro);
  for (int x = centro.x(); x <= centro.x() + 60; x += 10) QTest::mouseMove(visor, {x, centro.y()});
  QTest::mouseRelease(visor, Qt::LeftButton, {}, {centro.x() + 60, centro.y()});
  CorrerBucle(100);
  const float giro = objetos->Vista().Vista().rotY;
  const std::uint64_t antes = Presentaciones();
  QTest::keyClick(visor, Qt::Key_Space);
  EXPECT_TRUE(panel->Reproduciendo());
  EXPECT_EQ(panel->Reproducir->text(), QStringLiteral("Pause"));
  QElapsedTimer reloj;
  reloj.start();
  QImage anterior = Captura(visor);
  int distintas = 0;
  for (int i = 0; i < 4; ++i) {
    CorrerBucle(130);
    const QImage ahora = Captura(visor);
    distintas += PixelesDistintos(ahora, anterior) > 100;
    anterior = ahora;
  }
  EXPECT_GE(distintas, 3) << "the pose moves";
  EXPECT_GT(Presentaciones() - antes, static_cast<std::uint64_t>(reloj.elapsed()) * 30 / 1000 / 2)
      << "drawn at least as often as half the game frames";
  EXPECT_EQ(objetos->Vista().Vista().rotY, giro);
  // Another animation while playing: still playing, from its first frame,
  // the turn kept.
  panel->Lista->setCurrentRow(1);
  EXPECT_TRUE(panel->Reproduciendo());
  EXPECT_EQ(panel->Posicion().animacion, 1u);
  EXPECT_EQ(objetos->Vista().Vista().rotY, giro);

  // Space in the objects list pauses: nothing drawn, next to no CPU.
  objetos->Lista->setFocus();
  QTest::keyClick(objetos->Lista, Qt::Key_Space);
  EXPECT_FALSE(panel->Reproduciendo());
  EXPECT_EQ(panel->Reproducir->text(), QStringLiteral("Play"));
  CorrerBucle(300);
  const QImage pausada = Captura(visor);
  const std::uint64_t pausa = Presentaciones();
  const long long dibujados = objetos->Vista().Cuadros();
  const long long ticks = TicksCPU();
  CorrerBucle(1500);
  EXPECT_EQ(objetos->Vista().Cuadros(), dibujados);
  EXPECT_LE(Presentaciones() - pausa, 2u) << "the main window's, if any";
  EXPECT_LE(TicksCPU() - ticks, 2);
  EXPECT_EQ(PixelesDistintos(Captura(visor), pausada), 0);

  // In the filter, Space is a character.
  objetos->Filtro->setFocus();
  QTest::keyClick(objetos->Filtro, Qt::Key_Space);
  EXPECT_EQ(objetos->Filtro->text(), QStringLiteral(" "));
  EXPECT_FALSE(panel->Reproduciendo());
  objetos->Filtro->clear();

  // The static: no animations, Space draws nothing.
  objetos->Lista->setFocus();
  objetos->Lista->setCurrentRow(2);
  CorrerBucle(200);
  EXPECT_FALSE(panel->isEnabled());
  EXPECT_EQ(panel->Lista->count(), 0);
  const std::uint64_t estatico = Presentaciones();
  const long long dibujadosEstatico = objetos->Vista().Cuadros();
  QTest::keyClick(objetos->Lista, Qt::Key_Space);
  CorrerBucle(300);
  EXPECT_FALSE(panel->Reproduciendo());
  EXPECT_EQ(objetos->Vista().Cuadros(), dibujadosEstatico);
  EXPECT_LE(Presentaciones() - estatico, 2u) << "the main window's, if any";
  form.close();
}

// The closing check on a real level, when the folder of levels is there:
// LARA by the filter, Space plays (pictures 0.4 s apart differ), Space
// pauses (pictures 1 s apart equal, at most 2 CPU ticks in 3 s). A strip of
// LARA playing goes into the test's folder (animaciones_xvfb_lara_*.png).
TEST(AnimacionesXvfb, OnTitleNgLaraPlaysAndPauses) {
  const std::string ruta = std::string(VARIDAZIR_NIVELES) + "/title-ng.tr4";
  if (!std::filesystem::exists(ruta)) GTEST_SKIP() << "no " << ruta;
  Openbox gestor;
  if (!gestor.iniciado) GTEST_SKIP() << "openbox is not installed";
  DialogosPrueba dialogos;
  TForm1 form(&dialogos);
  ASSERT_NE(dispositivoD3D, nullptr);
  form.show();
  EsperarVentana(&form);
  form.AbrirArchivo(QString::fromStdString(ruta));
  VentanaObjetos* objetos = AbrirObjetos(form);
  ASSERT_NE(objetos, nullptr);
  QTest::keyClicks(objetos->Filtro, QStringLiteral("LARA_SKIN"));
  QTest::keyClick(objetos->Filtro, Qt::Key_Return);
  CorrerBucle(500);
  ASSERT_TRUE(objetos->Vista().HayObjeto());
  ASSERT_EQ(objetos->Vista().Elegida().id, 0u);
  PanelAnimaciones* panel = objetos->Animaciones;
  EXPECT_GT(panel->Lista->count(), 100);
  QWindow* visor = objetos->Visor();

  QTest::keyClick(objetos->Lista, Qt::Key_Space);
  ASSERT_TRUE(panel->Reproduciendo());
  QImage anterior = Captura(visor);
  for (int i = 0; i < 6; ++i) {
    CorrerBucle(400);
    const QImage ahora = Captura(visor);
    ahora.save(QStringLiteral("animaciones_xvfb_lara_%1.png").arg(i));
    EXPECT_GT(PixelesDistintos(ahora, anterior), 0) << "0.4 s apart, " << i;
    anterior = ahora;
  }
  Captura(objetos->windowHandle()).save("animaciones_xvfb_lara_ventana.png");

  QTest::keyClick(objetos->Lista, Qt::Key_Space);
  ASSERT_FALSE(panel->Reproduciendo());
  CorrerBucle(500);
  const QImage pausada = Captura(visor);
  CorrerBucle(1000);
  EXPECT_EQ(PixelesDistintos(Captura(visor), pausada), 0) << "1 s apart";
  // Nothing of the test's own in the window measured.
  const long long ticks = TicksCPU();
  CorrerBucle(3000);
  EXPECT_LE(TicksCPU() - ticks, 2) << "in 3 s, clock ticks of " << sysconf(_SC_CLK_TCK);
  form.close();
}

}  // namespace
