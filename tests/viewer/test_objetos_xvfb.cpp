// The Objects window on a real X server (Xvfb) under openbox, with the
// OpenGL implementation: opened with Ctrl+B, resized, filtered, selected
// with the keyboard, turned, zoomed and fitted, refreshed by another level,
// left alone by a refused file, closed and opened again, exported; and the
// main window drawing beside it. Screenshots go into the test's folder
// (objetos_xvfb_*.png).
//
// Run by CTest under xvfb-run on the xcb platform, with Mesa's llvmpipe
// doing the OpenGL.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <filesystem>

#include "AyudaXvfb.h"
#include "DialogosPrueba.h"
#include "level/EscritorTr4.h"
#include "platform/gl/D3D8GL.h"
#include "render/dxDevice8.h"
#include "viewer/TForm1.h"
#include "viewer/TListBox.h"
#include "viewer/VentanaObjetos.h"
#include "viewer/VentanaPanel.h"

namespace {

// Two moveables (7: two cubes 300 units apart; 12: one cube) and a static
// (3), each cube 20 units a side; `otro` gives a level with moveable 30 only.
escritor::Nivel NivelObjetos(bool otro) {
  escritor::Nivel n = NivelConCentros({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  if (otro) {
    n.movibles = escritor::SeccionMovibles({{.id = 30, .meshes = 1, .animacion = 0xFFFF}});
    return n;
  }
  n.arbolesMesh = escritor::SeccionArboles({{0, 300, 0, 0}});
  n.movibles = escritor::SeccionMovibles(
      {{.id = 7, .meshes = 2, .animacion = 0xFFFF},
       {.id = 12, .meshes = 1, .primerPuntero = 2, .arbol = 4, .animacion = 0xFFFF}});
  n.meshesEstaticos = escritor::SeccionEstaticos({{.id = 3, .puntero = 2}});
  return n;
}

TEST(ObjetosXvfb, UnderOpenboxTheObjectsWindowListsFitsNavigatesAndFollowsTheLevel) {
  Openbox gestor;
  if (!gestor.iniciado) GTEST_SKIP() << "openbox is not installed";
  DialogosPrueba dialogos;
  CarpetaNiveles niveles;
  const QString nivel =
      QString::fromStdString(niveles.Guardar("objetos.tr4", NivelObjetos(false)));
  const QString otro = QString::fromStdString(niveles.Guardar("otro.tr4", NivelObjetos(true)));
  const QString roto = QString::fromStdString(
      niveles.Guardar("roto.tr4", std::vector<std::uint8_t>{'T', 'R', '4', 0, 1, 2}));
  TForm1 form(&dialogos);
  ASSERT_NE(dispositivoD3D, nullptr) << "no OpenGL 3.3 core context on this display";
  form.show();
  EsperarVentana(&form);
  dialogos.archivo = nivel;
  form.Open1->trigger();
  ASSERT_EQ(dialogos.mensajes.size(), 1u) << "the depth notice";

  // Ctrl+B in the main window: the Objects window, captioned after the
  // level, 1100 x 720, its filter with the keyboard.
  form.activateWindow();
  QTest::keyClick(form.ListBox1, Qt::Key_B, Qt::ControlModifier);
  VentanaObjetos* objetos = form.Objetos();
  ASSERT_NE(objetos, nullptr);
  EsperarVentana(objetos);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(objetos->Visor()));
  EXPECT_EQ(objetos->windowTitle(), QStringLiteral("Objects — objetos.tr4"));
  EXPECT_EQ(objetos->size(), QSize(1100, 720));
  EXPECT_EQ(QApplication::focusWidget(), objetos->Filtro);
  QStringList textos;
  for (int i = 0; i < objetos->Lista->count(); ++i) textos << objetos->Lista->item(i)->text();
  EXPECT_EQ(textos, (QStringList{"FLARE_ANIM (7) · 2 piezas", "LARA_REVOLVER_LASER (12) · 1 pieza",
                                 "PLANT3 (3) · 1 pieza"}))
      << textos.join('|').toStdString();
  const QImage vacio = Captura(objetos->Visor());
  EXPECT_EQ(PixelesNoMagenta(vacio), 0) << "nothing selected";
  const QSize visorInicial = vacio.size();
  EXPECT_GT(visorInicial.width(), 700);
  EXPECT_GT(visorInicial.height(), 600);

  // The filter: "12" and Return select moveable 12 and give the list the keys.
  QTest::keyClicks(objetos->Filtro, QStringLiteral("12"));
  EXPECT_TRUE(objetos->Lista->item(0)->isHidden());
  EXPECT_FALSE(objetos->Lista->item(1)->isHidden());
  QTest::keyClick(objetos->Filtro, Qt::Key_Return);
  EXPECT_EQ(objetos->Lista->currentRow(), 1);
  EXPECT_EQ(QApplication::focusWidget(), objetos->Lista);
  CorrerBucle(200);
  const QImage doce = Captura(objetos->Visor());
  doce.save("objetos_xvfb_filtro.png");
  const QRect caja = Ocupado(doce);
  EXPECT_GT(caja.height(), doce.height() * 8 / 10) << "fitted: large";
  EXPECT_NEAR(caja.center().x(), doce.width() / 2, 4) << "and centred";

  // The filter emptied; Up in the list goes to moveable 7 and draws it at once.
  objetos->Filtro->clear();
  objetos->Lista->setFocus();
  QTest::keyClick(objetos->Lista, Qt::Key_Up);
  EXPECT_EQ(objetos->Lista->currentRow(), 0);
  CorrerBucle(200);
  const QImage siete = Captura(objetos->Visor());
  siete.save("objetos_xvfb_siete.png");
  const QRect cajaSiete = Ocupado(siete);
  EXPECT_GT(cajaSiete.width(), siete.width() * 7 / 10) << "both cubes, fitted across";
  EXPECT_NEAR(cajaSiete.center().x(), siete.width() / 2, 4);

  // Resized: the viewport grows, and the frame is drawn at its new size.
  objetos->resize(1400, 900);
  CorrerBucle(600);
  const QImage grande = Captura(objetos->Visor());
  EXPECT_GT(grande.width(), visorInicial.width() + 250);
  EXPECT_GT(grande.height(), visorInicial.height() + 150);
  EXPECT_GT(PixelesNoMagenta(grande), 0);
  objetos->Fit->trigger();
  CorrerBucle(200);
  const QImage ajustada = Captura(objetos->Visor());
  ajustada.save("objetos_xvfb_grande.png");
  EXPECT_GT(Ocupado(ajustada).width(), ajustada.width() * 7 / 10);

  // The wheel zooms; F fits again to the same picture.
  QWindow* visor = objetos->Visor();
  const QPoint centro(visor->width() / 2, visor->height() / 2);
  QWheelEvent rueda(centro, visor->mapToGlobal(centro), {}, QPoint(0, -240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(visor, &rueda);
  CorrerBucle(200);
  const QImage alejada = Captura(visor);
  EXPECT_LT(Ocupado(alejada).width(), Ocupado(ajustada).width() * 9 / 10) << "zoomed out";
  QTest::mouseClick(visor, Qt::LeftButton, {}, centro);
  QTest::keyClick(visor, Qt::Key_F);
  CorrerBucle(200);
  EXPECT_EQ(PixelesDistintos(Captura(visor), ajustada), 0) << "F: the fit again";

  // A left-drag turns about the box's centre: the picture changes and the
  // object stays centred.
  QTest::mousePress(visor, Qt::LeftButton, {}, centro);
  for (int x = centro.x(); x <= centro.x() + 120; x += 10)
    QTest::mouseMove(visor, QPoint(x, centro.y() + (x - centro.x()) / 4));
  QTest::mouseRelease(visor, Qt::LeftButton, {}, QPoint(centro.x() + 120, centro.y() + 30));
  CorrerBucle(200);
  const QImage girada = Captura(visor);
  girada.save("objetos_xvfb_girada.png");
  EXPECT_GT(PixelesDistintos(girada, ajustada), 1000);
  EXPECT_NEAR(Ocupado(girada).center().x(), girada.width() / 2, girada.width() / 10);

  // View > Background (the main window's item) and M apply here too.
  form.BackgroundWhite1->trigger();
  CorrerBucle(200);
  EXPECT_EQ(Captura(visor).pixel(2, 2), qRgb(255, 255, 255));
  form.BackgroundMagenta1->trigger();
  CorrerBucle(200);
  EXPECT_EQ(PixelesDistintos(Captura(visor), girada), 0);
  objetos->activateWindow();
  objetos->Lista->setFocus();
  CorrerBucle(200);
  QTest::keyClick(objetos->Lista, Qt::Key_M);
  EXPECT_TRUE(form.GameMaterials1->isChecked());
  CorrerBucle(200);
  EXPECT_GT(PixelesNoMagenta(Captura(visor)), 1000) << "drawn again with the new buffers";
  QTest::keyClick(objetos->Lista, Qt::Key_M);
  EXPECT_FALSE(form.GameMaterials1->isChecked());
  CorrerBucle(200);

  // Idle with the window open: no frames and next to no CPU.
  CorrerBucle(1000);
  const std::uint64_t antes = Presentaciones();
  const double cpuAntes = SegundosCPU();
  CorrerBucle(2000);
  EXPECT_LE(Presentaciones() - antes, 2u);
  EXPECT_LT(SegundosCPU() - cpuAntes, 0.2);

  // The main window draws as before, the Objects window open.
  form.ListBox1->setCurrentRow(0);
  form.ListBox1Click(form.ListBox1);
  CorrerBucle(300);
  const QImage principal = Captura(form.VentanaVisor());
  EXPECT_EQ(principal.size(), QSize(321, 385));
  EXPECT_GT(PixelesNoMagenta(principal), principal.width() * principal.height() / 10);
  EXPECT_EQ(PixelesDistintos(Captura(visor), girada), 0) << "the Objects window untouched";

  // Export…: what `varidazir-cli export --moveable 7` writes.
  QTemporaryDir carpeta;
  dialogos.archivoGuardar = carpeta.filePath(QStringLiteral("siete.glb"));
  objetos->activateWindow();
  objetos->ExportObject->trigger();
  ASSERT_TRUE(QFile::exists(dialogos.archivoGuardar));
  EXPECT_EQ(dialogos.sugeridos.back(), QStringLiteral("objetos-moveable-7-FLARE_ANIM.glb"));
  const QString cli = carpeta.filePath(QStringLiteral("cli.glb"));
  QProcess exportar;
  exportar.start(QStringLiteral(VARIDAZIR_CLI), {"export", nivel, "--moveable", "7", "--out", cli});
  ASSERT_TRUE(exportar.waitForFinished(60000));
  ASSERT_EQ(exportar.exitCode(), 0) << exportar.readAllStandardError().toStdString();
  QFile a(dialogos.archivoGuardar), b(cli);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll());
  // Again: the same question as the main window's, and "No" writes nothing.
  dialogos.responderSi = false;
  const auto escrito = std::filesystem::last_write_time(dialogos.archivoGuardar.toStdString());
  objetos->ExportObject->trigger();
  ASSERT_EQ(dialogos.preguntas.size(), 1u);
  EXPECT_TRUE(dialogos.preguntas[0].texto.contains(dialogos.archivoGuardar));
  EXPECT_EQ(std::filesystem::last_write_time(dialogos.archivoGuardar.toStdString()), escrito);
  dialogos.responderSi = true;
  // Save Picture…: the viewport's frame.
  dialogos.archivoGuardar = carpeta.filePath(QStringLiteral("objetos.png"));
  objetos->SavePicture->trigger();
  const QImage guardada = QImage(dialogos.archivoGuardar).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(PixelesDistintos(guardada, girada), 0);

  // A refused file changes nothing here.
  objetos->Filtro->setText(QStringLiteral("A"));
  const std::size_t mensajes = dialogos.mensajes.size();
  dialogos.archivo = roto;
  form.Open1->trigger();
  ASSERT_EQ(dialogos.mensajes.size(), mensajes + 1);
  EXPECT_EQ(dialogos.mensajes.back().tipo, TipoMensaje::Error);
  EXPECT_EQ(objetos->windowTitle(), QStringLiteral("Objects — objetos.tr4"));
  EXPECT_EQ(objetos->Lista->count(), 3);
  EXPECT_EQ(objetos->Lista->currentRow(), 0);
  EXPECT_TRUE(objetos->Vista().HayObjeto());

  // Another level: its list, nothing selected, the filter kept, its caption.
  dialogos.archivo = otro;
  form.Open1->trigger();
  CorrerBucle(300);
  EXPECT_EQ(objetos->windowTitle(), QStringLiteral("Objects — otro.tr4"));
  ASSERT_EQ(objetos->Lista->count(), 1);
  EXPECT_EQ(objetos->Lista->item(0)->text(), QStringLiteral("HAIR (30) · 1 pieza"));
  EXPECT_EQ(objetos->Lista->currentRow(), -1);
  EXPECT_FALSE(objetos->Vista().HayObjeto());
  EXPECT_EQ(objetos->Filtro->text(), QStringLiteral("A"));
  EXPECT_EQ(PixelesNoMagenta(Captura(visor)), 0);
  Captura(objetos->windowHandle()).save("objetos_xvfb_otro.png");

  // Closed, the window goes with its swap chain; Ctrl+B makes a new one.
  objetos->close();
  // The close asks for the window's deletion; the program's own loop would
  // run it, the test's top level runs it here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  CorrerBucle(300);
  ASSERT_EQ(form.Objetos(), nullptr);
  form.activateWindow();
  CorrerBucle(200);
  QTest::keyClick(form.ListBox1, Qt::Key_B, Qt::ControlModifier);
  objetos = form.Objetos();
  ASSERT_NE(objetos, nullptr);
  EsperarVentana(objetos);
  EXPECT_EQ(objetos->windowTitle(), QStringLiteral("Objects — otro.tr4"));
  QTest::keyClick(objetos->Filtro, Qt::Key_Down);
  CorrerBucle(300);
  EXPECT_EQ(objetos->Lista->currentRow(), 0);
  EXPECT_GT(PixelesNoMagenta(Captura(objetos->Visor())), 1000);
  form.close();
}

// The closing check on a real level, when the folder of levels is there:
// "LARA_SKIN" and Return draw LARA whole and large.
TEST(ObjetosXvfb, OnTitleNgLaraSkinAndReturnDrawLaraWholeAndLarge) {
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
  form.activateWindow();
  QTest::keyClick(form.ListBox1, Qt::Key_B, Qt::ControlModifier);
  VentanaObjetos* objetos = form.Objetos();
  ASSERT_NE(objetos, nullptr);
  EsperarVentana(objetos);
  EXPECT_EQ(objetos->windowTitle(), QStringLiteral("Objects — title-ng.tr4"));
  objetos->resize(1400, 900);
  CorrerBucle(500);
  QTest::keyClicks(objetos->Filtro, QStringLiteral("LARA_SKIN"));
  QTest::keyClick(objetos->Filtro, Qt::Key_Return);
  CorrerBucle(500);
  ASSERT_TRUE(objetos->Vista().HayObjeto());
  EXPECT_EQ(objetos->Vista().Elegida().id, 0u) << "LARA, in LARA_SKIN's meshes";
  const QImage lara = Captura(objetos->Visor());
  lara.save("objetos_xvfb_lara.png");
  Captura(objetos->windowHandle()).save("objetos_xvfb_lara_ventana.png");
  EXPECT_GT(Ocupado(lara).height(), lara.height() * 8 / 10);
  EXPECT_GT(PixelesNoMagenta(lara), lara.width() * lara.height() / 20);
  form.close();
}

}  // namespace
