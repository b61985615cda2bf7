// The release sequence, and the window without OpenGL.
#include "PruebaVentana.h"

namespace {

// ------------------------------------------------------------ release

TEST_F(Ventana, ExitReleasesInOrderAndTheLaterCloseReleasesNothing) {
  Crear();
  AbrirCentros({{0, 0, 0}, {1, 1, 1}});
  form->ListBox1->PonerItemIndex(0);
  form->ListBox1Click(form->ListBox1);
  form->show();
  grabacion.Olvidar();

  form->Exit1->trigger();
  EXPECT_EQ(VistaActual.buffer, nullptr);
  EXPECT_EQ(listaMeshes, nullptr);
  EXPECT_EQ(texturasNivel, nullptr);
  EXPECT_EQ(dispositivoD3D, nullptr);
  EXPECT_EQ(ratonD3D, nullptr);
  EXPECT_FALSE(form->isVisible());  // Exit closes the window

  // Vertex buffers (with the list) and pages go before the device.
  std::vector<ObjetoD3D8> orden;
  for (const LlamadaD3D8& l : grabacion.Llamadas())
    if (l.metodo == "Release" && l.resultado == 0) orden.push_back(l.objeto);
  ASSERT_FALSE(orden.empty());
  EXPECT_EQ(orden.back(), ObjetoD3D8::Dispositivo);
  EXPECT_EQ(std::count(orden.begin(), orden.end(), ObjetoD3D8::VertexBuffer), 2);
  EXPECT_EQ(std::count(orden.begin(), orden.end(), ObjetoD3D8::Dispositivo), 1);
  EXPECT_TRUE(grabacion.Errores().empty());

  const std::size_t llamadas = grabacion.Llamadas().size();
  form->close();
  form->FormClose(form.get());
  form->FormPaint(form.get());
  form->Panel1MouseMove(form->Panel1, ssRight, 1, 1);
  form->ListBox1Click(form->ListBox1);
  form.reset();
  EXPECT_EQ(grabacion.Llamadas().size(), llamadas);
}

TEST_F(Ventana, ClosingTheWindowRunsTheReleaseSequence) {
  Crear();
  AbrirCentros({{0, 0, 0}});
  form->show();
  form->close();
  EXPECT_EQ(listaMeshes, nullptr);
  EXPECT_EQ(dispositivoD3D, nullptr);
  EXPECT_EQ(ratonD3D, nullptr);
  EXPECT_EQ(grabacion.Contar("Release") > 0, true);
  EXPECT_TRUE(grabacion.Errores().empty());
}

// ------------------------------------------------------ no OpenGL

struct SinDispositivo {
  const char* nombre;
  const char* metodo;  // the call that fails
};

TEST_F(Ventana, WithoutADeviceTheWindowSaysSoAndTheListsStillWork) {
  for (SinDispositivo caso : {SinDispositivo{"no context", "Direct3DCreate8"},
                              SinDispositivo{"no device", "CreateDevice"}}) {
    ReiniciarContexto();
    ReiniciarVista();
    dialogos.mensajes.clear();
    grabacion.QuitarFallos();
    grabacion.Fallar({.metodo = caso.metodo});
    Crear();
    EXPECT_EQ(dispositivoD3D, nullptr) << caso.nombre;
    ASSERT_NE(ratonD3D, nullptr) << caso.nombre;
    ASSERT_EQ(dialogos.mensajes.size(), 1u) << caso.nombre;
    EXPECT_TRUE(dialogos.mensajes[0].texto.startsWith("No se puede dibujar en el visor"));
    EXPECT_EQ(dialogos.mensajes[0].tipo, TipoMensaje::Error);

    grabacion.Olvidar();
    AbrirCentros({{0, 0, 0}, {1, 2, 3}});
    EXPECT_EQ(form->GroupBox1->title(), "Meshes: 2") << caso.nombre;
    EXPECT_EQ(form->ListBox1->count(), 2) << caso.nombre;
    EXPECT_EQ(dialogos.mensajes.size(), 1u) << "no depth notice without a device";
    form->ListBox1->PonerItemIndex(1);
    form->ListBox1Click(form->ListBox1);
    EXPECT_NE(meshActual, nullptr);
    EXPECT_EQ(VistaActual.buffer, nullptr);
    form->Panel1MouseMove(form->Panel1, ssRight, 0, 0);
    form->Panel1MouseMove(form->Panel1, ssRight, 10, 0);
    EXPECT_NEAR(VistaActual.rotY, -1.0f, 1e-5f);
    form->show();
    CorrerBucle(100);
    form->FormPaint(form.get());
    form->close();
    form.reset();
    // Nothing at all reached a Direct3D object.
    for (const LlamadaD3D8& l : grabacion.Llamadas())
      EXPECT_NE(l.objeto, ObjetoD3D8::Dispositivo) << caso.nombre << ": " << l.TextoCompleto();
  }
}

TEST_F(Ventana, TheOpenGLImplementationWithoutOpenGLLeavesTheViewportEmpty) {
  // The offscreen platform has no OpenGL: the real implementation cannot
  // make a device on the panel's surface, and the window says so once.
  instalada.reset();
  FabricaD3D8Temporal gl(FabricaD3D8GL());
  Crear();
  EXPECT_EQ(dispositivoD3D, nullptr);
  ASSERT_EQ(dialogos.mensajes.size(), 1u);
  EXPECT_TRUE(dialogos.mensajes[0].texto.startsWith("No se puede dibujar en el visor"));
  AbrirCentros({{0, 0, 0}});
  EXPECT_EQ(form->ListBox1->count(), 1);
  form->ListBox1->PonerItemIndex(0);
  form->ListBox1Click(form->ListBox1);
  form->show();
  CorrerBucle(50);
  form->close();
  form.reset();
  ReiniciarContexto();  // its IDirect3D8 goes while the factory is installed
}

}  // namespace
