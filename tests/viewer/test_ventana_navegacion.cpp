// Selecting a mesh and navigating it with the mouse.
#include "PruebaVentana.h"

namespace {

// ---------------------------------------------------------------- selection

struct Centro {
  std::int16_t x, y, z;
};

TEST_F(Ventana, SelectingAMeshPointsTheCameraAtItAndSelectsItsBuffer) {
  Crear();
  const Centro centros[] = {{0, 0, 0}, {100, -50, 7}, {-300, 200, 1000}, {32767, -32768, -32768}};
  std::vector<std::array<std::int16_t, 3>> lista;
  for (const Centro& c : centros) lista.push_back({c.x, c.y, c.z});
  AbrirCentros(lista);
  for (int i = 0; i < 4; ++i) {
    form->ListBox1->PonerItemIndex(i);
    form->ListBox1Click(form->ListBox1);
    const Centro& c = centros[i];
    const float cx = c.x, cy = static_cast<float>(-static_cast<int>(c.y)), cz = c.z;
    EXPECT_EQ(dispositivoD3D->Ojo().x, cx) << i;
    EXPECT_EQ(dispositivoD3D->Ojo().y, cy) << i;
    EXPECT_EQ(dispositivoD3D->Ojo().z, cz + 1000) << i;
    EXPECT_EQ(dispositivoD3D->Objetivo().x, cx) << i;
    EXPECT_EQ(dispositivoD3D->Objetivo().y, cy) << i;
    EXPECT_EQ(dispositivoD3D->Objetivo().z, cz) << i;
    trMesh* esperado = nullptr;
    listaMeshes->ObtenerMesh(i, &esperado);
    EXPECT_EQ(meshActual, esperado);
    EXPECT_EQ(VistaActual.buffer, listaMeshes->ObtenerBuffer(i));
    EXPECT_NE(VistaActual.buffer, nullptr);
  }
}

TEST_F(Ventana, ClickingAnItemWithTheMouseSelectsIt) {
  Crear();
  AbrirCentros({{0, 0, 0}, {10, 20, 30}});
  form->show();
  QCoreApplication::processEvents();
  const QRect rect = form->ListBox1->visualItemRect(form->ListBox1->item(1));
  QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(form->ListBox1->ItemIndex(), 1);
  EXPECT_EQ(VistaActual.buffer, listaMeshes->ObtenerBuffer(1));
  EXPECT_EQ(dispositivoD3D->Objetivo().y, -20.0f);
  // The keyboard moves the selection too.
  QTest::keyClick(form->ListBox1, Qt::Key_Up);
  EXPECT_EQ(VistaActual.buffer, listaMeshes->ObtenerBuffer(0));
}

TEST_F(Ventana, AClickWithoutAValidIndexDoesNothing) {
  Crear();
  form->ListBox1Click(form->ListBox1);  // no level at all
  EXPECT_EQ(meshActual, nullptr);
  AbrirCentros({{0, 0, 0}, {5, 6, 7}});
  form->ListBox1->PonerItemIndex(1);
  form->ListBox1Click(form->ListBox1);
  const D3DXVECTOR3 ojo = dispositivoD3D->Ojo();
  dxBufferTextura* buffer = VistaActual.buffer;
  trMesh* mesh = meshActual;
  grabacion.Olvidar();
  form->ListBox1->PonerItemIndex(-1);
  form->ListBox1Click(form->ListBox1);
  EXPECT_EQ(VistaActual.buffer, buffer);
  EXPECT_EQ(meshActual, mesh);
  EXPECT_EQ(dispositivoD3D->Ojo().z, ojo.z);
  EXPECT_TRUE(grabacion.Llamadas().empty());
}

TEST_F(Ventana, SelectionKeepsTheNavigationReached) {
  Crear();
  AbrirCentros({{0, 0, 0}, {1, 1, 1}});
  form->ListBox1->PonerItemIndex(0);
  form->ListBox1Click(form->ListBox1);
  VistaActual.rotY = 1.5f;
  VistaActual.panX = -40.0f;
  const auto antes = Navegacion();
  form->ListBox1->PonerItemIndex(1);
  form->ListBox1Click(form->ListBox1);
  EXPECT_EQ(Navegacion(), antes);
}

// ---------------------------------------------------------- mouse navigation

struct Arrastre {
  const char* nombre;
  TShiftState teclas;
  int dx, dy;
  float VistaMesh::*campo;
  float cambio;  // with the default factor 0.1
};

const Arrastre kArrastres[] = {
    {"right turns yaw", ssRight, 10, 0, &VistaMesh::rotY, -1.0f},
    {"left turns yaw back", ssRight, -10, 0, &VistaMesh::rotY, 1.0f},
    {"down turns pitch", ssRight, 0, 10, &VistaMesh::rotX, -1.0f},
    {"up turns pitch back", ssRight, 0, -10, &VistaMesh::rotX, 1.0f},
    {"Ctrl down zooms out", ssRight | ssCtrl, 0, 10, &VistaMesh::escala, -1.0f},
    {"Ctrl up zooms in", ssRight | ssCtrl, 0, -10, &VistaMesh::escala, 1.0f},
    {"Ctrl wins over Shift", ssRight | ssCtrl | ssShift, 0, 10, &VistaMesh::escala, -1.0f},
    {"Ctrl ignores X", ssRight | ssCtrl, 10, 0, &VistaMesh::escala, 0.0f},
    {"Shift right pans", ssRight | ssShift, 10, 0, &VistaMesh::panX, -20.0f},
    {"Shift down pans", ssRight | ssShift, 0, 10, &VistaMesh::panY, -20.0f},
    {"Alt changes nothing", ssRight | ssAlt, 10, 0, &VistaMesh::rotY, -1.0f},
    {"other buttons too", ssRight | ssLeft | ssMiddle, 0, 10, &VistaMesh::rotX, -1.0f},
};

TEST_F(Ventana, DragsChangeTheirOwnFieldByFactorPerPixel) {
  for (const Arrastre& a : kArrastres) {
    Crear();
    ReiniciarVista();
    const auto inicio = Navegacion();
    // The first move of a drag, far from anything, only records.
    form->Panel1MouseMove(form->Panel1, a.teclas, 150, 150);
    EXPECT_EQ(Navegacion(), inicio) << a.nombre;
    form->Panel1MouseMove(form->Panel1, a.teclas, 150 + a.dx, 150 + a.dy);
    VistaMesh esperada;
    esperada.*a.campo += a.cambio;
    EXPECT_NEAR(VistaActual.rotY, esperada.rotY, 1e-5f) << a.nombre;
    EXPECT_NEAR(VistaActual.rotX, esperada.rotX, 1e-5f) << a.nombre;
    EXPECT_NEAR(VistaActual.escala, esperada.escala, 1e-5f) << a.nombre;
    EXPECT_NEAR(VistaActual.panX, esperada.panX, 1e-4f) << a.nombre;
    EXPECT_NEAR(VistaActual.panY, esperada.panY, 1e-4f) << a.nombre;
    form.reset();
  }
}

TEST_F(Ventana, MovesWithoutTheRightButtonChangeNothing) {
  Crear();
  for (TShiftState s : {TShiftState{0}, ssLeft, ssMiddle, ssLeft | ssCtrl, ssShift | ssMiddle}) {
    form->Panel1MouseMove(form->Panel1, s, 10, 10);
    form->Panel1MouseMove(form->Panel1, s, 90, 90);
  }
  EXPECT_EQ(Navegacion(), (std::array<float, 5>{0, 0, 6, 0, 0}));
  EXPECT_FALSE(ratonD3D->Siguiendo());
}

TEST_F(Ventana, AnyButtonReleaseEndsTheDrag) {
  for (TMouseButton b : {mbLeft, mbMiddle, mbRight}) {
    Crear();
    ReiniciarVista();
    form->Panel1MouseMove(form->Panel1, ssRight, 0, 0);
    form->Panel1MouseMove(form->Panel1, ssRight, 10, 0);
    form->Panel1MouseUp(form->Panel1, b, 0, 10, 0);
    EXPECT_FALSE(ratonD3D->Siguiendo());
    // The next drag starts elsewhere and begins by recording.
    form->Panel1MouseMove(form->Panel1, ssRight, 200, 0);
    EXPECT_NEAR(VistaActual.rotY, -1.0f, 1e-5f);
    form.reset();
  }
}

TEST_F(Ventana, ZoomStopsAtItsBound) {
  Crear();
  form->Panel1MouseMove(form->Panel1, ssRight | ssCtrl, 0, 0);
  form->Panel1MouseMove(form->Panel1, ssRight | ssCtrl, 0, 100);
  EXPECT_FLOAT_EQ(VistaActual.escala, 0.001f);
  form->Panel1MouseMove(form->Panel1, ssRight | ssCtrl, 0, 90);
  EXPECT_NEAR(VistaActual.escala, 1.001f, 1e-5f);
}

TEST_F(Ventana, SwitchingFromTurnToZoomAndBackResumesFromTheLastPositionSeen) {
  Crear();
  form->Panel1MouseMove(form->Panel1, ssRight, 0, 0);
  form->Panel1MouseMove(form->Panel1, ssRight | ssCtrl, 0, 0);  // zoom records
  form->Panel1MouseMove(form->Panel1, ssRight | ssCtrl, 30, 10);
  form->Panel1MouseMove(form->Panel1, ssRight, 30, 10);
  // The turn accumulators saw (0, 0) last: the whole distance applies now.
  EXPECT_NEAR(VistaActual.rotY, -3.0f, 1e-5f);
  EXPECT_NEAR(VistaActual.rotX, -1.0f, 1e-5f);
  EXPECT_NEAR(VistaActual.escala, 5.0f, 1e-5f);
}

struct TextoFactor {
  const char* texto;
  float factorEsperado;  // after an earlier "0.5"
};

TEST_F(Ventana, TheSpinFactorIsReadFromTheEditBoxEveryFrame) {
  const TextoFactor casos[] = {{"0,1", 0.1f}, {"0.1", 0.1f},   {"0,25", 0.25f}, {"2", 2.0f},
                               {"", 0.5f},    {"abc", 0.5f},   {"0,", 0.0f},    {"1,2,3", 0.5f},
                               {"-1", -1.0f}, {"  0.3 ", 0.3f}};
  Crear();
  for (const TextoFactor& c : casos) {
    form->Edit1->setText("0.5");
    form->FormPaint(form.get());
    form->Edit1->setText(QString::fromLatin1(c.texto));
    form->FormPaint(form.get());
    EXPECT_FLOAT_EQ(ratonD3D->Factor(), c.factorEsperado) << "'" << c.texto << "'";
  }
  // A factor typed mid-drag applies to later movement only.
  form->Edit1->setText("0,1");
  form->FormPaint(form.get());
  form->Panel1MouseMove(form->Panel1, ssRight, 0, 0);
  form->Panel1MouseMove(form->Panel1, ssRight, 10, 0);
  form->Edit1->setText("1");
  form->FormPaint(form.get());
  form->Panel1MouseMove(form->Panel1, ssRight, 12, 0);
  EXPECT_NEAR(VistaActual.rotY, -3.0f, 1e-5f);
}

TEST_F(Ventana, TheDesignedTextGivesOneTenthInEveryLocale) {
  for (const char* locale : {"en_US", "de_DE", "C"}) {
    const QLocale anterior;
    QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    Crear();
    EXPECT_FLOAT_EQ(ratonD3D->Factor(), 0.1f) << locale;
    form.reset();
    QLocale::setDefault(anterior);
  }
}

TEST_F(Ventana, MouseEventsOnTheViewportReachThePanelHandlers) {
  Crear();
  form->show();
  QCoreApplication::processEvents();
  QWindow* visor = form->VentanaVisor();
  // Qt drops a move to where the pointer already is, so each step below
  // goes somewhere new.
  QTest::mousePress(visor, Qt::RightButton, {}, QPoint(90, 90));
  QTest::mouseMove(visor, QPoint(100, 100));  // first move records
  QTest::mouseMove(visor, QPoint(110, 120));
  EXPECT_NEAR(VistaActual.rotY, -1.0f, 1e-5f);
  EXPECT_NEAR(VistaActual.rotX, -2.0f, 1e-5f);
  QTest::mouseEvent(QTest::MouseMove, visor, Qt::NoButton, Qt::ShiftModifier, QPoint(111, 120));
  QTest::mouseEvent(QTest::MouseMove, visor, Qt::NoButton, Qt::ShiftModifier, QPoint(101, 120));
  EXPECT_NEAR(VistaActual.panX, 20.0f, 1e-4f);
  QTest::mouseEvent(QTest::MouseMove, visor, Qt::NoButton, Qt::ControlModifier, QPoint(101, 121));
  QTest::mouseEvent(QTest::MouseMove, visor, Qt::NoButton, Qt::ControlModifier, QPoint(101, 111));
  EXPECT_NEAR(VistaActual.escala, 7.0f, 1e-5f);
  QTest::mouseRelease(visor, Qt::RightButton, {}, QPoint(101, 111));
  EXPECT_FALSE(ratonD3D->Siguiendo());
  // With no button held nothing moves.
  QTest::mouseMove(visor, QPoint(10, 10));
  QTest::mouseMove(visor, QPoint(200, 200));
  EXPECT_NEAR(VistaActual.rotY, -1.0f, 1e-5f);
}

}  // namespace
