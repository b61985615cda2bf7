// What the window adds to the design: fit and reset of the view, the
// viewport's keys, the list after an open, the information line, and
// opening a file by name or by dropping it.
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>

#include "PruebaVentana.h"
#include "level/trMesh.h"
#include "render/trTextura.h"

namespace {

// A level whose one cube lies 300 units along +Z from its own origin: the
// initial frame (scale 6 about that origin) puts it behind the camera.
escritor::Nivel NivelDetras() {
  // The shift is added after the cube is built around the origin, so the mesh's own origin stays
  // at 0 while every vertex sits about 300 units down +Z.
  escritor::Nivel n = NivelConCentros({{0, 0, 0}});
  // Adding 300 promotes to int, so the cast narrows it back to the vertex field; the cube's Z
  // values plus 300 must stay inside the int16_t range.
  for (auto& v : n.meshes[0].vertices) v.z = static_cast<std::int16_t>(v.z + 300);
  return n;
}

// Sets the row and then calls the click handler itself, so a mesh is chosen without any mouse
// event; several tests below rely on this to have a current mesh.
void AbrirYElegir(Ventana& t, const std::string& ruta, int mesh) {
  t.Abrir(ruta);
  t.form->ListBox1->setCurrentRow(mesh);
  t.form->ListBox1Click(t.form->ListBox1);
}

// One key of the viewport and the single view field it should move, by how much, from a default
// VistaMesh.
struct Tecla {
  const char* nombre;
  int tecla;
  // A pointer to member, so one loop can add the change to whichever of rotY, rotX or escala the
  // key drives and then compare all three.
  float VistaMesh::*campo;
  float cambio;  // with the default factor 0.1: a drag of 10 pixels
};

// Each change matches a 10-pixel drag at factor 0.1. For example, Key_Plus should take the default
// scale of 6 to 7, and Key_Right should take rotY from 0 to -1.
const Tecla kTeclas[] = {
    {"Left turns as a drag to the left", Qt::Key_Left, &VistaMesh::rotY, 1.0f},
    {"Right", Qt::Key_Right, &VistaMesh::rotY, -1.0f},
    {"Up turns as a drag upward", Qt::Key_Up, &VistaMesh::rotX, 1.0f},
    {"Down", Qt::Key_Down, &VistaMesh::rotX, -1.0f},
    {"+ zooms as a Ctrl-drag up", Qt::Key_Plus, &VistaMesh::escala, 1.0f},
    {"- zooms as a Ctrl-drag down", Qt::Key_Minus, &VistaMesh::escala, -1.0f},
};

}  // namespace

// Fit has to recompute the scale from the mesh's extent, not from its origin, or the shifted cube
// stays behind the eye.
TEST_F(Ventana, FitBringsAMeshFromBehindTheCameraAndTheNextDragGoesOnFromIt) {
  Crear();
  AbrirYElegir(*this, niveles.Guardar("detras.tr4", NivelDetras()), 0);
  form->Fit1->trigger();
  const float escala = VistaActual.escala;
  // 310 stands for the farthest Z the test allows for the shifted cube; scaled by the fitted
  // value, it must stay short of the eye distance.
  EXPECT_LT(escala * 310, kDistanciaOjo);  // every vertex in front of the eye
  // The accumulator holds the fitted view: a Ctrl-drag of 10 pixels down
  // lowers the fitted scale by one, the pan stays where the fit put it.
  EXPECT_EQ(ratonD3D->Zoom(), escala);
  const float panY = VistaActual.panY;
  // The first move only records the start point. The second, 10 pixels lower, lowers the scale by
  // 1, so a fitted 2.5 would become 1.5.
  form->Panel1MouseMove(form->Panel1, ssRight | ssCtrl, 100, 100);
  form->Panel1MouseMove(form->Panel1, ssRight | ssCtrl, 100, 110);
  EXPECT_NEAR(VistaActual.escala, escala - 1.0f, 1e-4f);
  // Releasing ends the zoom drag, so the Shift-drag below starts from its own first point.
  form->Panel1MouseUp(form->Panel1, mbRight, 0, 100, 110);
  // A Shift-drag of one pixel down moves panY by -2 from where Fit left it. This shows that Fit
  // did not reset the pan.
  form->Panel1MouseMove(form->Panel1, ssRight | ssShift, 100, 100);
  form->Panel1MouseMove(form->Panel1, ssRight | ssShift, 100, 101);
  EXPECT_NEAR(VistaActual.panY, panY - 2.0f, 1e-3f);
}

// With nothing selected there is no extent to fit, so the scale stays at the initial 6. Once a
// mesh is chosen, Fit changes only the scale and keeps the 0.5 turn.
TEST_F(Ventana, FitKeepsTheTurnAndWithoutASelectionChangesNothing) {
  Crear();
  VistaActual.rotY = 0.5f;
  form->Fit1->trigger();
  EXPECT_EQ(VistaActual.escala, 6.0f);
  AbrirYElegir(*this, niveles.Guardar("detras.tr4", NivelDetras()), 0);
  form->Fit1->trigger();
  EXPECT_EQ(VistaActual.rotY, 0.5f);
  EXPECT_NE(VistaActual.escala, 6.0f);
}

// The drag of 30 pixels across and 20 down, followed by Fit, leaves turn and scale changed, so
// Reset has something to undo.
TEST_F(Ventana, ResetReturnsTheInitialViewAndTheAccumulatorWithIt) {
  Crear();
  AbrirYElegir(*this, niveles.Guardar("detras.tr4", NivelDetras()), 0);
  form->Panel1MouseMove(form->Panel1, ssRight, 100, 100);
  form->Panel1MouseMove(form->Panel1, ssRight, 130, 120);
  form->Fit1->trigger();
  form->ResetView1->trigger();
  // All five navigation values go back to zero except the scale, which returns to 6. The
  // accumulator's Zoom and RotY match, so view and mouse agree.
  EXPECT_EQ(Navegacion(), (std::array<float, 5>{0, 0, 6, 0, 0}));
  EXPECT_EQ(ratonD3D->Zoom(), 6.0f);
  EXPECT_EQ(ratonD3D->RotY(), 0.0f);
  // A drag already under way goes on from the reset view.
  form->Panel1MouseMove(form->Panel1, ssRight, 140, 120);
  EXPECT_NEAR(VistaActual.rotY, -1.0f, 1e-5f);
}

TEST_F(Ventana, ViewportKeysTurnZoomFitAndResetAsTheirDragsWould) {
  Crear();
  AbrirYElegir(*this, niveles.Guardar("detras.tr4", NivelDetras()), 0);
  // The view is reset before each key, so every expectation is measured from a fresh default
  // VistaMesh.
  for (const Tecla& t : kTeclas) {
    form->ResetView1->trigger();
    // The handler returns true for keys it uses; Key_A below shows it returns false for others.
    ASSERT_TRUE(form->Panel1KeyDown(form->Panel1, t.tecla, 0)) << t.nombre;
    VistaMesh esperada;
    esperada.*t.campo += t.cambio;
    EXPECT_NEAR(VistaActual.rotY, esperada.rotY, 1e-5f) << t.nombre;
    EXPECT_NEAR(VistaActual.rotX, esperada.rotX, 1e-5f) << t.nombre;
    EXPECT_NEAR(VistaActual.escala, esperada.escala, 1e-5f) << t.nombre;
  }
  // The keys arrive through the viewport's own window.
  form->show();
  // Waits until the window is exposed, so key clicks sent to the viewport's own window reach a
  // shown window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->ResetView1->trigger();
  // F fits and Home resets even when they arrive through Qt's event path rather than through a
  // direct handler call.
  QTest::keyClick(form->VentanaVisor(), Qt::Key_F);
  EXPECT_NE(VistaActual.escala, 6.0f);
  QTest::keyClick(form->VentanaVisor(), Qt::Key_Home);
  EXPECT_EQ(VistaActual.escala, 6.0f);
  EXPECT_FALSE(form->Panel1KeyDown(form->Panel1, Qt::Key_A, 0));
}

TEST_F(Ventana, ZoomKeysKeepTheZoomBound) {
  Crear();
  // Eight minus steps from 6 would give -2. The zoom is held at its lower bound of 0.001, reached
  // once the sixth step would hit 0.
  for (int i = 0; i < 8; ++i) form->Panel1KeyDown(form->Panel1, Qt::Key_Minus, 0);
  EXPECT_FLOAT_EQ(VistaActual.escala, 0.001f);
}

TEST_F(Ventana, ANewListStartsAtItsTopWithTheKeyboardInIt) {
  Crear();
  form->show();
  EXPECT_EQ(form->focusWidget(), form->ListBox1);
  // Sixty entries make the list long enough to scroll, so scrollToBottom leaves a nonzero value to
  // be reset.
  std::vector<std::array<std::int16_t, 3>> centros(60, {0, 0, 0});
  Abrir(niveles.Guardar("largo.tr4", NivelConCentros(centros)));
  form->ListBox1->scrollToBottom();
  ASSERT_GT(form->ListBox1->verticalScrollBar()->value(), 0);
  // Focus is moved away first, so the next open has to give the keyboard back to the list.
  form->Edit1->setFocus();
  Abrir(niveles.Guardar("otro.tr4", NivelConCentros(centros)));
  EXPECT_EQ(form->ListBox1->verticalScrollBar()->value(), 0);
  EXPECT_EQ(form->focusWidget(), form->ListBox1);
}

TEST_F(Ventana, TheInformationLineNamesTheFileTheMeshItsUsersAndTheWarning) {
  Crear();
  EXPECT_EQ(form->Label2->text(), "");
  // Two meshes; LARA_SKIN (8) and a second moveable both use mesh 1.
  escritor::Nivel n = NivelConCentros({{0, 0, 0}, {5, 5, 5}});
  std::vector<std::uint32_t> inicios;
  // The meshes are written only to learn their start offsets, and the pointer table then names
  // those two starts.
  escritor::EscribirMeshes(n.meshes, &inicios);
  n.punterosMesh = escritor::SeccionPunteros({inicios[0], inicios[1]});
  // Id 8 takes two meshes from pointer 0, and id 30 takes one from pointer 1. Mesh 1 therefore has
  // two users: LARA_SKIN's piece 2 and the extra use the third line counts.
  n.movibles = escritor::SeccionMovibles({{8, 2, 0, 0, 0, 0xFFFF}, {30, 1, 1, 0, 0, 0xFFFF}});
  n.arbolesMesh = escritor::SeccionArboles({{}});
  const std::string ruta = niveles.Guardar("info.tr4", n);
  AbrirYElegir(*this, ruta, 1);
  const QStringList lineas = form->Label2->text().split('\n');
  // The three lines are the file summary, the selected mesh's counts, and its users.
  ASSERT_EQ(lineas.size(), 3);
  EXPECT_EQ(lineas[0], "info.tr4: 2 meshes, 2 páginas");
  EXPECT_EQ(lineas[1], "Mesh 1: 8 vértices, 6 caras");
  EXPECT_EQ(lineas[2], "LARA_SKIN (8), pieza 2 de 2; y 1 uso más");
  // Each list item's tooltip repeats the users line for that mesh, so mesh 0 shows only
  // LARA_SKIN's first piece.
  EXPECT_EQ(form->ListBox1->item(1)->toolTip(), lineas[2]);
  EXPECT_EQ(form->ListBox1->item(0)->toolTip(), "LARA_SKIN (8), pieza 1 de 2");
  // A tail that fits no layout the reader knows is read as far as it goes
  // and said last.
  escritor::Nivel cola = NivelConCentros({{0, 0, 0}});
  // Three bytes that fit no known layout after the level's sections must give a nonempty warning.
  cola.colaCruda = std::vector<std::uint8_t>{1, 2, 3};
  AbrirYElegir(*this, niveles.Guardar("cola.tr4", cola), 0);
  ASSERT_FALSE(nivelActual.advertencia.empty());
  // Only the first ten characters are compared between the label's last line and the warning.
  EXPECT_EQ(form->Label2->text().split('\n').back().toStdString().substr(0, 10),
            nivelActual.advertencia.substr(0, 10));
  // The info level is reopened so the label holds known lines before the refused open.
  AbrirYElegir(*this, ruta, 1);
  // A refused file leaves the line as it was.
  Abrir("/no/existe.tr4");
  EXPECT_EQ(form->Label2->text().split('\n'), lineas);
}

TEST_F(Ventana, ADroppedLevelOpensAsOpenSourceWouldAndOtherDropsAreRefused) {
  Crear();
  const std::string ruta = niveles.Guardar("soltado.tr4", NivelConCentros({{0, 0, 0}}));
  // Sends an enter and then a drop, as a drag would. It returns whether the enter was accepted,
  // which is where an unsupported file is refused.
  const auto soltar = [&](const QString& archivo) {
    QMimeData datos;
    datos.setUrls({QUrl::fromLocalFile(archivo)});
    QDragEnterEvent entrada(QPoint(10, 10), Qt::CopyAction, &datos, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &entrada);
    QDropEvent suelta(QPointF(10, 10), Qt::CopyAction, &datos, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &suelta);
    return entrada.isAccepted();
  };
  EXPECT_FALSE(soltar(QString::fromStdString(ruta) + ".txt"));
  // After the refused .txt drop the group box still reads "Source:", so no open was attempted.
  EXPECT_EQ(form->GroupBox1->title(), "Source:");
  EXPECT_TRUE(soltar(QString::fromStdString(ruta)));
  EXPECT_EQ(form->GroupBox1->title(), "Meshes: 1");
  // The same path as the menu: the depth notice came up.
  ASSERT_EQ(dialogos.mensajes.size(), 1u);
  EXPECT_EQ(dialogos.mensajes[0].texto, "Se renderiza con 32 bits");
}

TEST_F(Ventana, GameMaterialsRebuildTheOpenLevelKeepingSelectionAndView) {
  Crear();
  EXPECT_TRUE(form->GameMaterials1->isCheckable());
  EXPECT_FALSE(form->GameMaterials1->isChecked());
  EXPECT_EQ(form->GameMaterials1->shortcut(), QKeySequence(Qt::Key_M));
  const std::string ruta = niveles.Guardar("m.tr4", NivelConCentros({{0, 0, 0}, {5, 5, 5}}));
  AbrirYElegir(*this, ruta, 1);
  VistaActual.rotY = 0.25f;
  VistaActual.escala = 3.0f;
  const auto formatoPaginas = [this] {
    // Reads the format the recording kept for page 0's 32-bit texture: X8R8G8B8 without game
    // materials, A8R8G8B8 with them.
    return grabacion.Textura(texturasNivel->Pagina32(0))->formato;
  };
  EXPECT_EQ(formatoPaginas(), D3DFMT_X8R8G8B8);
  // The mesh pointer is kept so the test can show the rebuild reuses the selected mesh rather than
  // selecting anew.
  trMesh* mesh = meshActual;

  form->GameMaterials1->trigger();
  EXPECT_TRUE(form->GameMaterials1->isChecked());
  EXPECT_EQ(formatoPaginas(), D3DFMT_A8R8G8B8);
  EXPECT_EQ(meshActual, mesh);
  // The view's buffer must be the rebuilt list's buffer for mesh 1. A buffer from before the
  // rebuild would be stale.
  EXPECT_EQ(VistaActual.buffer, listaMeshes->ObtenerBuffer(1));
  EXPECT_NE(VistaActual.buffer, nullptr);
  EXPECT_EQ(VistaActual.rotY, 0.25f);
  EXPECT_EQ(VistaActual.escala, 3.0f);

  // The choice holds for the next open, and off builds the designed pages.
  AbrirYElegir(*this, ruta, 0);
  EXPECT_EQ(formatoPaginas(), D3DFMT_A8R8G8B8);
  form->GameMaterials1->trigger();
  EXPECT_EQ(formatoPaginas(), D3DFMT_X8R8G8B8);
  EXPECT_EQ(VistaActual.buffer, listaMeshes->ObtenerBuffer(0));
  EXPECT_TRUE(grabacion.Errores().empty());
}

namespace {
QByteArray Bytes(const QString& ruta) {
  QFile f(ruta);
  // An unreadable file yields an empty array; the isEmpty check at the comparison keeps two
  // missing files from counting as equal.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs varidazir-cli with `argumentos`; true when it exits 0.
bool Cli(const QStringList& argumentos) {
  QProcess cli;
  // Waits up to 60 seconds. A timeout, a crash or any nonzero exit code makes the result false.
  cli.start(QStringLiteral(VARIDAZIR_CLI), argumentos);
  return cli.waitForFinished(60000) && cli.exitStatus() == QProcess::NormalExit &&
         cli.exitCode() == 0;
}
}  // namespace

TEST_F(Ventana, ExportMenuWritesWhatTheCliWritesForTheSameRequest) {
  Crear();
  const QList<QAction*> menus = form->MainMenu1->actions();
  ASSERT_GE(menus.size(), 3);
  // Export must be the third top-level menu, so at least three menus are asserted first.
  EXPECT_EQ(menus[2], form->Export1->menuAction());
  EXPECT_EQ(form->Export1->title(), "Export");

  // Mesh 1 shared by LARA_SKIN (8) as its second piece.
  escritor::Nivel n = NivelConCentros({{0, 0, 0}, {5, 5, 5}});
  std::vector<std::uint32_t> inicios;
  escritor::EscribirMeshes(n.meshes, &inicios);
  n.punterosMesh = escritor::SeccionPunteros({inicios[0], inicios[1]});
  // Only id 8 uses the two meshes here, so the object export names LARA_SKIN with its id in the
  // suggested file name.
  n.movibles = escritor::SeccionMovibles({{8, 2, 0, 0, 0, 0xFFFF}});
  n.arbolesMesh = escritor::SeccionArboles({{0, 100, 0, 0}});
  const std::string ruta = niveles.Guardar("exportar.tr4", n);
  AbrirYElegir(*this, ruta, 1);
  const QString nivel = QString::fromStdString(ruta);
  const QString carpeta = QFileInfo(nivel).absolutePath();

  // The same name in two folders: OBJ and .gltf files name their
  // companions, which go beside them.
  QDir(carpeta).mkpath(QStringLiteral("visor"));
  QDir(carpeta).mkpath(QStringLiteral("cli"));
  // Export > Lit Materials, off at start, stands for --lit.
  EXPECT_TRUE(form->LitMaterials1->isCheckable());
  EXPECT_FALSE(form->LitMaterials1->isChecked());
  struct Caso {
    QAction* accion;
    QString sugerido;
    QStringList archivos;  // the one asked for first, then its companions
    QStringList argumentos;
    bool iluminado = false;
  };
  // The same Export Mesh action writes GLB or OBJ with MTL and PNG, so the format follows the
  // chosen name's extension.
  const Caso casos[] = {
      {form->ExportMesh1, "exportar-mesh-1.glb", {"m.glb"}, {"export", nivel, "--mesh", "1"}},
      {form->ExportMesh1,
       "exportar-mesh-1.glb",
       {"m.obj", "m.mtl", "m.png"},
       {"export", nivel, "--mesh", "1"}},
      {form->ExportObject1,
       "exportar-moveable-8-LARA_SKIN.glb",
       {"o.gltf", "o.bin", "o.png"},
       {"export", nivel, "--moveable", "8"}},
      {form->ExportObject1,
       "exportar-moveable-8-LARA_SKIN.glb",
       {"lit.glb"},
       {"export", nivel, "--moveable", "8", "--lit"},
       true},
  };
  for (const Caso& c : casos) {
    const QString nombre = c.archivos.front();
    dialogos.archivoGuardar = carpeta + "/visor/" + nombre;
    // Lit Materials is set before each export, and only the last case turns it on to match --lit.
    form->LitMaterials1->setChecked(c.iluminado);
    c.accion->trigger();
    ASSERT_FALSE(dialogos.sugeridos.empty());
    EXPECT_EQ(dialogos.sugeridos.back(), c.sugerido);
    // The CLI gets the same request plus --out into its own folder; its files are then compared
    // byte for byte with the viewer's.
    ASSERT_TRUE(Cli(c.argumentos + QStringList{"--out", carpeta + "/cli/" + nombre}))
        << nombre.toStdString();
    for (const QString& archivo : c.archivos) {
      const QByteArray nuestros = Bytes(carpeta + "/visor/" + archivo);
      EXPECT_FALSE(nuestros.isEmpty()) << archivo.toStdString();
      EXPECT_EQ(nuestros, Bytes(carpeta + "/cli/" + archivo)) << archivo.toStdString();
    }
  }
  // No export raised a message beyond the notice from opening.
  EXPECT_EQ(dialogos.mensajes.size(), 1u);  // the depth notice only
}

TEST_F(Ventana, WithNothingSelectedTheExportItemsAreOffAndWriteNothing) {
  Crear();
  // With no mesh chosen, all three items are disabled. Triggering a disabled QAction does nothing,
  // so no dialog is shown and no file appears.
  for (QAction* a : {form->ExportMesh1, form->ExportObject1, form->SavePicture1})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  dialogos.archivoGuardar = "/tmp/nada.glb";
  form->ExportMesh1->trigger();
  EXPECT_TRUE(dialogos.guardados.empty());
  EXPECT_TRUE(dialogos.mensajes.empty());
  EXPECT_FALSE(QFile::exists("/tmp/nada.glb"));
}

namespace {
void Rueda(TForm1& form, int octavos) {
  // The wheel delta is in eighths of a degree, so 120 is one notch. The event goes to the
  // viewport's window.
  QWheelEvent e(QPointF(160, 190), QPointF(160, 190), QPoint(), QPoint(0, octavos), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(form.VentanaVisor(), &e);
}
}  // namespace

TEST_F(Ventana, EachWheelNotchZoomsAsPlusOrMinusAndPartialTurnsAddUp) {
  Crear();
  struct Caso {
    const char* nombre;
    std::vector<int> giros;
    int muescas;  // net notches forward
  };
  const Caso casos[] = {
      {"a notch forward", {120}, 1},
      {"a notch backward", {-120}, -1},
      {"two halves", {60, 60}, 1},
      {"half a notch", {60}, 0},
      {"thirds and a notch back", {40, 40, 40, -120}, 0},
      {"two notches at once", {240}, 2},
      {"fine steps past a notch", {119, 1, -1}, 1},
      {"a notch and a half back", {-180}, -1},
  };
  for (const Caso& c : casos) {
    // Leaving the form drops any partial notch from the previous case, so each case starts with
    // nothing carried over.
    form->Exit1->trigger();  // forgets what was left of a notch
    form.reset();
    ReiniciarVista();
    Crear();
    // Worked cases: 119 gives no step, then +1 reaches 120 for one notch, and -1 leaves a
    // remainder. A delta of -180 steps back once and keeps -60.
    for (int g : c.giros) Rueda(*form, g);
    const float conRueda = VistaActual.escala;
    ReiniciarVista();
    form->ResetView1->trigger();
    for (int i = 0; i < std::abs(c.muescas); ++i)
      form->Panel1KeyDown(form->Panel1, c.muescas > 0 ? Qt::Key_Plus : Qt::Key_Minus, 0);
    EXPECT_EQ(conRueda, VistaActual.escala) << c.nombre;
    // Each net notch changes the scale by exactly 1 from 6, as one plus or minus key does.
    EXPECT_EQ(conRueda, 6.0f + 1.0f * static_cast<float>(c.muescas)) << c.nombre;
  }
}

TEST_F(Ventana, BackgroundColoursEveryFrameAndThePictureAndStaysThroughOpensAndResets) {
  Crear();
  const QList<QAction*> fondos = form->Background1->actions();
  ASSERT_EQ(fondos, (QList<QAction*>{form->BackgroundMagenta1, form->BackgroundBlack1,
                                     form->BackgroundGrey1, form->BackgroundWhite1}));
  EXPECT_TRUE(form->View1->actions().contains(form->Background1->menuAction()));
  EXPECT_TRUE(form->BackgroundMagenta1->isChecked()) << "magenta, as designed, at start";
  const auto ultimoClear = [this] {
    // The recording is cleared and one frame is painted, so the last Clear seen belongs to that
    // frame.
    grabacion.Olvidar();
    form->FormPaint(form.get());
    const auto clears = grabacion.Filtrar("Clear");
    return clears.empty() ? std::string() : clears.back()->texto;
  };
  EXPECT_EQ(ultimoClear(), "Clear(0,null,3,0xFFFF00FF,1,0)");

  const std::string ruta = niveles.Guardar("m.tr4", NivelConCentros({{0, 0, 0}, {5, 5, 5}}));
  AbrirYElegir(*this, ruta, 1);
  struct Caso {
    QAction* accion;
    const char* clear;
    QRgb pixel;
  };
  const Caso casos[] = {
      {form->BackgroundBlack1, "Clear(0,null,3,0xFF000000,1,0)", qRgb(0, 0, 0)},
      {form->BackgroundGrey1, "Clear(0,null,3,0xFF808080,1,0)", qRgb(128, 128, 128)},
      {form->BackgroundWhite1, "Clear(0,null,3,0xFFFFFFFF,1,0)", qRgb(255, 255, 255)},
      {form->BackgroundMagenta1, "Clear(0,null,3,0xFFFF00FF,1,0)", qRgb(255, 0, 255)},
  };
  const QString carpeta = QFileInfo(QString::fromStdString(ruta)).absolutePath();
  for (const Caso& c : casos) {
    const std::string nombre = c.accion->objectName().toStdString();
    c.accion->trigger();
    EXPECT_TRUE(c.accion->isChecked()) << nombre;
    // The four backgrounds act as exclusive choices: only the triggered one stays checked.
    for (QAction* otra : fondos) EXPECT_EQ(otra->isChecked(), otra == c.accion) << nombre;
    EXPECT_EQ(ultimoClear(), c.clear) << nombre;
    // The picture is the frame read back: here the recording's back buffer,
    // which holds the clear colour.
    dialogos.archivoGuardar = carpeta + "/" + c.accion->objectName() + ".png";
    form->SavePicture1->trigger();
    const QImage imagen(dialogos.archivoGuardar);
    ASSERT_FALSE(imagen.isNull()) << nombre;
    EXPECT_EQ(imagen.size(), QSize(321, 385)) << nombre;
    // Only the RGB bits are compared, so alpha in the saved PNG does not matter.
    EXPECT_EQ(imagen.pixel(0, 0) & 0xFFFFFF, c.pixel & 0xFFFFFF) << nombre;
  }
  // Black is chosen and then reset, open and the materials rebuild are run in turn; the next frame
  // must still clear to black.
  form->BackgroundBlack1->trigger();
  form->ResetView1->trigger();
  AbrirYElegir(*this, ruta, 0);
  form->GameMaterials1->trigger();
  EXPECT_EQ(ultimoClear(), "Clear(0,null,3,0xFF000000,1,0)") << "after reset, open, materials";
}
