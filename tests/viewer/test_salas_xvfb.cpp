// Rooms and the whole level in the Objects window, on a real X server
// (Xvfb) under openbox with the OpenGL implementation: the list's room and
// level entries, the level chosen by the filter, flown through with the
// keys held (frames drawn while held, none once released), looked around
// by drag, sped by the wheel, Home at LARA's item, F the whole, Flipped,
// Export and Save Picture; and on the largest real level, when the folder
// of levels is there, the fly-through that the screenshots show
// (salas_xvfb_*.png in the test's folder).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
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
#include "viewer/ControlVuelo.h"
#include "viewer/TForm1.h"
#include "viewer/TListBox.h"
#include "viewer/VentanaObjetos.h"
#include "viewer/VentanaPanel.h"
#include "viewer/VistaVuelo.h"

namespace {

constexpr std::uint16_t Color15(int r, int g, int b) {
  return static_cast<std::uint16_t>(r << 10 | g << 5 | b);
}

// A floor of 4096 x 4096 (y 0) and a wall across its far side (z 4096,
// 2048 high), each face written in both windings so that it shows from
// either side; the floor lit grey, the wall by `pared`.
escritor::Sala SalaConPared(std::int32_t x, std::uint16_t pared) {
  escritor::Sala s;
  s.x = x;
  s.yInferior = 0;
  s.ySuperior = -2048;
  const std::uint16_t gris = Color15(12, 12, 12);
  escritor::GeometriaSala(
      s,
      {{0, 0, 0, 0, 0, gris},
       {4096, 0, 0, 0, 0, gris},
       {4096, 0, 4096, 0, 0, gris},
       {0, 0, 4096, 0, 0, gris},
       {0, 0, 4096, 0, 0, pared},
       {4096, 0, 4096, 0, 0, pared},
       {4096, -2048, 4096, 0, 0, pared},
       {0, -2048, 4096, 0, 0, pared}},
      {{{0, 1, 2, 3}, 0}, {{3, 2, 1, 0}, 0}, {{4, 5, 6, 7}, 0}, {{7, 6, 5, 4}, 0}});
  return s;
}

// Room 0 (wall lit red) with room 1 as its alternate (wall lit blue);
// room 2 beside them (wall lit green). LARA (moveable 0, a cube) stands in
// room 0 at (2048, 0, 1024) facing +z, toward the wall; page 0 is white.
escritor::Nivel NivelDeSalas() {
  escritor::Nivel n;
  escritor::AgregarPaginaSolida(n, 0xFF, 0xFF, 0xFF);
  n.objetosTextura.push_back(escritor::TexturaObjeto::Rectangulo(0, 0, 0, 255, 255));
  escritor::Mesh cubo = escritor::MeshCubo(60, 0);
  n.meshes = {cubo};
  n.movibles = escritor::SeccionMovibles({{.id = 0, .meshes = 1, .animacion = 0xFFFF}});
  escritor::Sala a = SalaConPared(0, Color15(31, 2, 2));
  a.salaAlterna = 1;
  n.salas = {a, SalaConPared(0, Color15(2, 2, 31)), SalaConPared(8192, Color15(2, 31, 2))};
  n.entidades =
      escritor::SeccionItems({{.tipo = 0, .sala = 0, .x = 2048, .y = 0, .z = 1024, .angulo = 0}});
  return n;
}

QRgb Centro(const QImage& imagen) { return imagen.pixel(imagen.width() / 2, imagen.height() / 2); }

bool Domina(int a, int b, int c) { return a > b + 60 && a > c + 60; }

// What the CLI writes for `argumentos` equals the file `ruta`.
void IgualQueCli(const QString& ruta, const QStringList& argumentos, const QString& salida) {
  QProcess cli;
  cli.start(QStringLiteral(VARIDAZIR_CLI),
            QStringList{"export"} + argumentos + QStringList{"--out", salida});
  ASSERT_TRUE(cli.waitForFinished(60000));
  ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  QFile a(ruta), b(salida);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll()) << argumentos.join(' ').toStdString();
}

struct Ventanas {
  DialogosPrueba dialogos;
  std::unique_ptr<TForm1> form;
  VentanaObjetos* objetos = nullptr;
};

// The main window with `ruta` open and the Objects window at 1200 x 800.
void Abrir(Ventanas* v, const QString& ruta) {
  v->form = std::make_unique<TForm1>(&v->dialogos);
  ASSERT_NE(dispositivoD3D, nullptr) << "no OpenGL 3.3 core context on this display";
  v->form->show();
  EsperarVentana(v->form.get());
  v->form->AbrirArchivo(ruta);
  v->form->activateWindow();
  QTest::keyClick(v->form->ListBox1, Qt::Key_B, Qt::ControlModifier);
  v->objetos = v->form->Objetos();
  ASSERT_NE(v->objetos, nullptr);
  EsperarVentana(v->objetos);
  v->objetos->resize(1200, 800);
  CorrerBucle(500);
}

// Holds `tecla` down in the viewport for `ms`, then lets it go.
void Sostener(QWindow* visor, Qt::Key tecla, int ms, Qt::KeyboardModifiers mod = {}) {
  QTest::keyPress(visor, tecla, mod);
  CorrerBucle(ms);
  QTest::keyRelease(visor, tecla, mod);
}

TEST(SalasXvfb, TheLevelIsChosenFlownThroughLookedAroundFlippedAndExported) {
  Openbox gestor;
  if (!gestor.iniciado) GTEST_SKIP() << "openbox is not installed";
  CarpetaNiveles niveles;
  const QString nivel = QString::fromStdString(niveles.Guardar("salas.tr4", NivelDeSalas()));
  Ventanas v;
  ASSERT_NO_FATAL_FAILURE(Abrir(&v, nivel));
  VentanaObjetos* objetos = v.objetos;
  QWindow* visor = objetos->Visor();

  // After the objects: the rooms' heading, the rooms, the level.
  QStringList textos;
  for (int i = 0; i < objetos->Lista->count(); ++i) textos << objetos->Lista->item(i)->text();
  EXPECT_EQ(textos, (QStringList{"LARA (0) · 1 pieza", "Rooms (3)", "Room 0 · 8 vértices · 4 caras",
                                 "Room 1 · 8 vértices · 4 caras · flipped",
                                 "Room 2 · 8 vértices · 4 caras", "Level"}))
      << textos.join('|').toStdString();
  EXPECT_FALSE(objetos->Lista->item(1)->flags() & Qt::ItemIsSelectable);

  // "Level" and Return: the level whole.
  QTest::keyClicks(objetos->Filtro, QStringLiteral("Level"));
  EXPECT_TRUE(objetos->Lista->item(1)->isHidden()) << "no room matches: no heading";
  QTest::keyClick(objetos->Filtro, Qt::Key_Return);
  EXPECT_EQ(objetos->Lista->currentRow(), 5);
  ASSERT_TRUE(objetos->EnVuelo());
  CorrerBucle(300);
  const QImage entero = Captura(visor);
  entero.save("salas_xvfb_entero.png");
  EXPECT_GT(PixelesNoMagenta(entero), entero.width() * entero.height() / 10);

  // Straight from the list, which still has the keys: its letters fly and
  // its row stays.
  {
    const float z0 = objetos->Vista().Vuelo().Camara().ojo[2];
    QTest::keyPress(objetos->Lista, Qt::Key_W);
    CorrerBucle(200);
    QTest::keyRelease(objetos->Lista, Qt::Key_W);
    CorrerBucle(50);
    EXPECT_GT(objetos->Vista().Vuelo().Camara().ojo[2], z0 + 100) << "W from the list flies";
    EXPECT_EQ(objetos->Lista->currentRow(), 5);
    EXPECT_FALSE(objetos->Vuelo()->Activo());
  }

  // W held half a second: frames while held, the eye ahead, the picture
  // changed; released, no frame at all.
  QTest::mouseClick(visor, Qt::LeftButton, {}, QPoint(visor->width() / 2, visor->height() / 2));
  const Punto3 ojoAntes = objetos->Vista().Vuelo().Camara().ojo;
  const std::uint64_t antes = Presentaciones();
  Sostener(visor, Qt::Key_W, 500);
  CorrerBucle(100);
  EXPECT_GT(Presentaciones() - antes, 5u) << "frames while the key is held";
  EXPECT_FALSE(objetos->Vuelo()->Activo());
  const Punto3 ojoDespues = objetos->Vista().Vuelo().Camara().ojo;
  EXPECT_GT(ojoDespues[2], ojoAntes[2] + 500) << "ahead, along +z at yaw 0";
  const QImage adelante = Captura(visor);
  adelante.save("salas_xvfb_adelante.png");
  EXPECT_GT(PixelesDistintos(adelante, entero), 1000);
  const long long quieto = objetos->Vista().Cuadros();
  CorrerBucle(2000);
  EXPECT_EQ(objetos->Vista().Cuadros(), quieto) << "released: nothing drawn";
  EXPECT_EQ(objetos->Vista().Vuelo().Camara().ojo, ojoDespues);

  // Shift: four times as far in the same time (within the timer's slack).
  const float zAntes = objetos->Vista().Vuelo().Camara().ojo[2];
  Sostener(visor, Qt::Key_Down, 300);
  const float atras = zAntes - objetos->Vista().Vuelo().Camara().ojo[2];
  EXPECT_GT(atras, 300.0f) << "Down goes back";
  const float z2 = objetos->Vista().Vuelo().Camara().ojo[2];
  QTest::keyPress(visor, Qt::Key_Shift);
  Sostener(visor, Qt::Key_S, 300, Qt::ShiftModifier);
  QTest::keyRelease(visor, Qt::Key_Shift);
  EXPECT_GT(z2 - objetos->Vista().Vuelo().Camara().ojo[2], 2.5f * atras);

  // The wheel: the speed, no frame.
  const float velocidad = objetos->Vista().Vuelo().Camara().velocidad;
  const QPoint centro(visor->width() / 2, visor->height() / 2);
  const long long antesRueda = objetos->Vista().Cuadros();
  QWheelEvent rueda(centro, visor->mapToGlobal(centro), {}, QPoint(0, 240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(visor, &rueda);
  CorrerBucle(200);
  EXPECT_FLOAT_EQ(objetos->Vista().Vuelo().Camara().velocidad,
                  velocidad * kPasoVelocidad * kPasoVelocidad);
  EXPECT_EQ(objetos->Vista().Cuadros(), antesRueda);

  // Home: at LARA's item looking along her angle (+z): the red wall ahead.
  QTest::keyClick(visor, Qt::Key_Home);
  CorrerBucle(200);
  const Punto3 ojoLara = objetos->Vista().Vuelo().Camara().ojo;
  EXPECT_EQ(objetos->Vista().Vuelo().Camara().guinada, 0.0f);
  const QImage lara = Captura(visor);
  lara.save("salas_xvfb_lara.png");
  const QRgb rojo = Centro(lara);
  EXPECT_TRUE(Domina(qRed(rojo), qGreen(rojo), qBlue(rojo)))
      << qRed(rojo) << "," << qGreen(rojo) << "," << qBlue(rojo);

  // A drag looks around: right turns right.
  QTest::mousePress(visor, Qt::RightButton, {}, centro);
  for (int x = centro.x(); x <= centro.x() + 100; x += 10)
    QTest::mouseMove(visor, QPoint(x, centro.y()));
  QTest::mouseRelease(visor, Qt::RightButton, {}, QPoint(centro.x() + 100, centro.y()));
  CorrerBucle(200);
  EXPECT_NEAR(objetos->Vista().Vuelo().Camara().guinada, 100 * kRadianesPorPixel, 1e-4);
  EXPECT_EQ(objetos->Vista().Vuelo().Camara().ojo, ojoLara) << "looking does not move";
  EXPECT_GT(PixelesDistintos(Captura(visor), lara), 1000);
  QTest::keyClick(visor, Qt::Key_Home);
  CorrerBucle(200);
  EXPECT_EQ(PixelesDistintos(Captura(visor), lara), 0) << "Home: the same pose again";

  // Game Materials and Background (the main window's items): built and
  // drawn again from the same eye.
  v.form->GameMaterials1->trigger();
  CorrerBucle(300);
  EXPECT_TRUE(objetos->EnVuelo());
  EXPECT_EQ(objetos->Vista().Vuelo().Camara().ojo, ojoLara);
  EXPECT_EQ(Centro(Captura(visor)), rojo);
  v.form->GameMaterials1->trigger();
  CorrerBucle(300);
  EXPECT_EQ(PixelesDistintos(Captura(visor), lara), 0);

  // Flipped: room 0's alternate, blue, from the same eye.
  objetos->Invertido->setChecked(true);
  CorrerBucle(200);
  EXPECT_EQ(objetos->Vista().Vuelo().Camara().ojo, ojoLara);
  const QImage invertida = Captura(visor);
  invertida.save("salas_xvfb_flipped.png");
  const QRgb azul = Centro(invertida);
  EXPECT_TRUE(Domina(qBlue(azul), qRed(azul), qGreen(azul)))
      << qRed(azul) << "," << qGreen(azul) << "," << qBlue(azul);

  // Export…: `export --level --flipped`, then unflipped `--level`.
  QTemporaryDir carpeta;
  v.dialogos.archivoGuardar = carpeta.filePath(QStringLiteral("nivel-invertido.glb"));
  objetos->ExportObject->trigger();
  EXPECT_EQ(v.dialogos.sugeridos.back(), QStringLiteral("salas-level-flipped.glb"));
  IgualQueCli(v.dialogos.archivoGuardar, {nivel, "--level", "--flipped"},
              carpeta.filePath(QStringLiteral("cli-invertido.glb")));
  objetos->Invertido->setChecked(false);
  CorrerBucle(200);
  EXPECT_EQ(PixelesDistintos(Captura(visor), lara), 0) << "back to the normal state";
  v.dialogos.archivoGuardar = carpeta.filePath(QStringLiteral("nivel.glb"));
  objetos->ExportObject->trigger();
  IgualQueCli(v.dialogos.archivoGuardar, {nivel, "--level"},
              carpeta.filePath(QStringLiteral("cli.glb")));

  // Save Picture…: the viewport's frame.
  v.dialogos.archivoGuardar = carpeta.filePath(QStringLiteral("nivel.png"));
  objetos->SavePicture->trigger();
  EXPECT_EQ(PixelesDistintos(
                QImage(v.dialogos.archivoGuardar).convertToFormat(QImage::Format_RGB32), lara),
            0);

  // F: the whole again, from the same heading as the first.
  QTest::keyClick(visor, Qt::Key_F);
  CorrerBucle(200);
  EXPECT_EQ(PixelesDistintos(Captura(visor), entero), 0);
  v.form->BackgroundWhite1->trigger();
  CorrerBucle(300);
  EXPECT_EQ(Captura(visor).pixel(2, 2), qRgb(255, 255, 255)) << "Background applies";
  v.form->BackgroundMagenta1->trigger();
  CorrerBucle(300);

  // Room 2 alone: its green wall, and its export as `export --room 2`.
  objetos->Filtro->clear();
  objetos->Lista->setCurrentRow(4);
  CorrerBucle(300);
  ASSERT_TRUE(objetos->EnVuelo());
  const QImage sala = Captura(visor);
  sala.save("salas_xvfb_sala2.png");
  int verdes = 0;
  for (int y = 0; y < sala.height(); y += 4)
    for (int x = 0; x < sala.width(); x += 4) {
      const QRgb p = sala.pixel(x, y);
      verdes += Domina(qGreen(p), qRed(p), qBlue(p));
    }
  EXPECT_GT(verdes, 100);
  v.dialogos.archivoGuardar = carpeta.filePath(QStringLiteral("sala.glb"));
  objetos->ExportObject->trigger();
  EXPECT_EQ(v.dialogos.sugeridos.back(), QStringLiteral("salas-room-2.glb"));
  IgualQueCli(v.dialogos.archivoGuardar, {nivel, "--room", "2"},
              carpeta.filePath(QStringLiteral("cli-sala.glb")));

  // An object again: the arrows turn it, as before.
  objetos->Lista->setCurrentRow(0);
  CorrerBucle(200);
  EXPECT_FALSE(objetos->EnVuelo());
  EXPECT_TRUE(objetos->Vista().HayObjeto());
  v.form->close();
}

// The closing check on the largest real level, when the folder of levels
// is there: "Level" shows the rooms; W held half a second changes the
// picture; released, nothing is drawn for 3 s and the process takes at
// most 2 CPU ticks. The fly-through's pictures stay in the test's folder.
TEST(SalasXvfb, OnTheLargestRealLevelTheLevelFliesAndRestsIdle) {
  std::string ruta;
  std::size_t mayor = 0;
  for (const char* nombre : {"test1.tr4", "title-ng.tr4"}) {
    const std::string r = std::string(VARIDAZIR_NIVELES) + "/" + nombre;
    std::error_code error;
    if (!std::filesystem::exists(r, error)) continue;
    if (ruta.empty() || std::filesystem::file_size(r, error) > mayor) {
      ruta = r;
      mayor = std::filesystem::file_size(r, error);
    }
  }
  if (ruta.empty()) GTEST_SKIP() << "no real levels in " << VARIDAZIR_NIVELES;
  Openbox gestor;
  if (!gestor.iniciado) GTEST_SKIP() << "openbox is not installed";
  Ventanas v;
  ASSERT_NO_FATAL_FAILURE(Abrir(&v, QString::fromStdString(ruta)));
  VentanaObjetos* objetos = v.objetos;
  QWindow* visor = objetos->Visor();
  QTest::keyClicks(objetos->Filtro, QStringLiteral("Level"));
  QTest::keyClick(objetos->Filtro, Qt::Key_Return);
  CorrerBucle(500);
  ASSERT_TRUE(objetos->EnVuelo());
  const QImage entero = Captura(visor);
  entero.save("salas_xvfb_real_0_entero.png");
  Captura(objetos->windowHandle()).save("salas_xvfb_real_ventana.png");
  EXPECT_GT(PixelesNoMagenta(entero), entero.width() * entero.height() / 20) << "the rooms";

  QTest::mouseClick(visor, Qt::LeftButton, {}, QPoint(visor->width() / 2, visor->height() / 2));
  Sostener(visor, Qt::Key_W, 500);
  CorrerBucle(100);
  const QImage adelante = Captura(visor);
  adelante.save("salas_xvfb_real_1_w.png");
  EXPECT_GT(PixelesDistintos(adelante, entero), 1000) << "W held: another picture";

  // Released: nothing drawn for 3 s, at most 2 CPU ticks.
  CorrerBucle(300);
  const long long cuadros = objetos->Vista().Cuadros();
  const std::uint64_t presentaciones = Presentaciones();
  const long ticks = TicksCPU();
  CorrerBucle(3000);
  const long gastados = TicksCPU() - ticks;
  EXPECT_EQ(objetos->Vista().Cuadros(), cuadros) << "the window drew nothing";
  EXPECT_LE(gastados, 2) << "CPU ticks while resting";
  std::printf(
      "idle 3 s after W: %lld frames of the window, %llu presents of the device, %ld CPU ticks\n",
      objetos->Vista().Cuadros() - cuadros,
      static_cast<unsigned long long>(Presentaciones() - presentaciones), gastados);

  // The rest of the flight, for the pictures: Home, a turn, ahead, up.
  QTest::keyClick(visor, Qt::Key_Home);
  CorrerBucle(300);
  Captura(visor).save("salas_xvfb_real_2_home.png");
  const QPoint centro(visor->width() / 2, visor->height() / 2);
  QTest::mousePress(visor, Qt::RightButton, {}, centro);
  for (int x = centro.x(); x >= centro.x() - 200; x -= 20)
    QTest::mouseMove(visor, QPoint(x, centro.y() + (centro.x() - x) / 5));
  QTest::mouseRelease(visor, Qt::RightButton, {}, QPoint(centro.x() - 200, centro.y() + 40));
  CorrerBucle(200);
  Captura(visor).save("salas_xvfb_real_3_mirar.png");
  Sostener(visor, Qt::Key_W, 400);
  CorrerBucle(200);
  Captura(visor).save("salas_xvfb_real_4_adelante.png");
  Sostener(visor, Qt::Key_E, 300);
  Sostener(visor, Qt::Key_A, 300);
  CorrerBucle(200);
  Captura(visor).save("salas_xvfb_real_5_arriba.png");
  QTest::keyClick(visor, Qt::Key_F);
  CorrerBucle(300);
  const QImage otraVez = Captura(visor);
  otraVez.save("salas_xvfb_real_6_f.png");
  EXPECT_GT(PixelesNoMagenta(otraVez), otraVez.width() * otraVez.height() / 20) << "F: the whole";
  v.form->close();
}

}  // namespace
