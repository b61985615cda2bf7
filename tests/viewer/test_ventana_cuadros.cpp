// Creation of the device and the frames the window draws.
#include "PruebaVentana.h"

namespace {

// ---------------------------------------------------- creation and frames

TEST_F(Ventana, CreationSetsUpTheDeviceOnThePanel) {
  Crear();
  ASSERT_NE(dispositivoD3D, nullptr);
  ASSERT_NE(ratonD3D, nullptr);
  EXPECT_FLOAT_EQ(ratonD3D->Factor(), 0.1f);
  EXPECT_FLOAT_EQ(ratonD3D->Zoom(), 6.0f);
  EXPECT_EQ(dispositivoD3D->ColorFondo(), 0xFFFF00FFu);
  const auto creaciones = grabacion.Filtrar("CreateDevice");
  ASSERT_EQ(creaciones.size(), 1u);
  // The device's window is the surface inside Panel1.
  ASSERT_FALSE(creaciones[0]->punteros.empty());
  EXPECT_EQ(creaciones[0]->punteros[0],
            static_cast<const void*>(static_cast<IVentanaD3D*>(form->VentanaVisor())));
  // Aspect 956 div 640 = 1, field of view pi/4, near 0.1, far 3000.
  D3DXMATRIX esperada;
  D3DXMatrixPerspectiveFovLH(&esperada, 0.7853982f, 1.0f, 0.1f, 3000.0f);
  const auto proyecciones = grabacion.Filtrar("SetTransform");
  ASSERT_FALSE(proyecciones.empty());
  ASSERT_TRUE(proyecciones.back()->matriz.has_value());
  for (int f = 0; f < 4; ++f)
    for (int c = 0; c < 4; ++c)
      EXPECT_FLOAT_EQ(proyecciones.back()->matriz->m[f][c], esperada.m[f][c]);
  EXPECT_TRUE(dialogos.mensajes.empty());
}

TEST_F(Ventana, AFrameWithoutSelectionClearsToMagentaAndPresents) {
  Crear();
  grabacion.Olvidar();
  form->FormPaint(form.get());
  EXPECT_EQ(
      grabacion.Textos({"Clear", "Present", "DrawPrimitive"}),
      (std::vector<std::string>{"Clear(0,null,3,0xFFFF00FF,1,0)", "Present(null,null,null,null)"}));
}

TEST_F(Ventana, NoFramesAreDrawnWhileNoEventsArrive) {
  Crear();
  AbrirCentros({{0, 0, 0}});
  form->ListBox1->PonerItemIndex(0);
  form->ListBox1Click(form->ListBox1);
  form->show();
  CorrerBucle(300);  // let showing and exposing settle
  grabacion.Olvidar();
  CorrerBucle(1000);
  // A quiet second draws at most the frame after the loop's own wake-up.
  EXPECT_LE(grabacion.Contar("Present"), 2u);

  // Input brings frames back: one after each batch.
  grabacion.Olvidar();
  QWindow* visor = form->VentanaVisor();
  for (int i = 0; i < 5; ++i) {
    QTest::mouseMove(visor, QPoint(50 + i, 50));
    CorrerBucle(20);
  }
  EXPECT_GE(grabacion.Contar("Present"), 5u);
  EXPECT_GE(grabacion.Contar("DrawPrimitive"), 5u);
}

TEST_F(Ventana, ShowingTheViewportDrawsAFrameWithoutAnIdlePass) {
  Crear();
  grabacion.Olvidar();
  form->show();
  // processEvents never waits, so no idle pass runs: the frame comes from
  // the viewport's expose, as a repaint under a modal box would.
  QCoreApplication::processEvents();
  EXPECT_EQ(form->Ocio()->Pasadas(), 0);
  EXPECT_GE(grabacion.Contar("Present"), 1u);
}

TEST_F(Ventana, AFrameDrawsTheSelectedMeshWithTheViewMatrix) {
  Crear();
  AbrirCentros({{100, -50, 7}});
  form->ListBox1->PonerItemIndex(0);
  form->ListBox1Click(form->ListBox1);
  VistaActual.rotY = 0.3f;
  VistaActual.rotX = -0.2f;
  VistaActual.escala = 2.0f;
  VistaActual.panX = 11.0f;
  VistaActual.panY = -4.0f;
  grabacion.Olvidar();
  form->FormPaint(form.get());

  // Scale, pitch, yaw, to the centre (y negated), then the pan.
  D3DXMATRIX m, t;
  D3DXMatrixScaling(&m, 2, 2, 2);
  D3DXMatrixRotationX(&t, -0.2f);
  D3DXMatrixMultiply(&m, &m, &t);
  D3DXMatrixRotationY(&t, 0.3f);
  D3DXMatrixMultiply(&m, &m, &t);
  D3DXMatrixTranslation(&t, 100, 50, 7);
  D3DXMatrixMultiply(&m, &m, &t);
  D3DXMatrixTranslation(&t, 11, -4, 0);
  D3DXMatrixMultiply(&m, &m, &t);

  std::optional<D3DMATRIX> mundo;
  for (const LlamadaD3D8* l : grabacion.Filtrar("SetTransform"))
    if (!l->numeros.empty() && l->numeros[0] == static_cast<double>(D3DTS_WORLD)) mundo = l->matriz;
  ASSERT_TRUE(mundo.has_value());
  for (int f = 0; f < 4; ++f)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(mundo->m[f][c], m.m[f][c], 1e-4f) << f << "," << c;
  EXPECT_GT(grabacion.Contar("DrawPrimitive"), 0u);
  EXPECT_EQ(grabacion.Textos().back(), "Present(null,null,null,null)");
}

}  // namespace
