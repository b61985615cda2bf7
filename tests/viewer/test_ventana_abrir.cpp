// File > "Open Source": listing, the depth notice, refusals, reopening.
#include "PruebaVentana.h"

namespace {

// ------------------------------------------------------------- open command

TEST_F(Ventana, OpenListsTheMeshesAfterAskingForATr4File) {
  Crear();
  AbrirCentros({{0, 0, 0}, {1, 2, 3}, {4, 5, 6}});
  ASSERT_EQ(dialogos.dialogos.size(), 1u);
  EXPECT_EQ(dialogos.dialogos[0].titulo, "Abrir Archivo de Tomb Raider 4");
  EXPECT_EQ(dialogos.dialogos[0].filtro, "Tomb Raider 4 (*.tr4)");
  EXPECT_EQ(form->GroupBox1->title(), "Meshes: 3");
  EXPECT_EQ(Items(form->ListBox1), QStringList({"Objeto:0", "Objeto:1", "Objeto:2"}));
  EXPECT_EQ(form->ListBox1->ItemIndex(), -1);
  EXPECT_TRUE(form->ListBox1->selectedItems().isEmpty());
  EXPECT_EQ(VistaActual.buffer, nullptr);
}

TEST_F(Ventana, TheDemoLevelOpensWithItsThreeMeshesAndTwoPages) {
  Crear();
  Abrir(niveles.Guardar("demo.tr4", NivelDemo()));
  EXPECT_EQ(form->GroupBox1->title(), "Meshes: 3");
  EXPECT_EQ(grabacion.Contar("CreateTexture"), 2u);
  EXPECT_EQ(grabacion.Contar("CreateVertexBuffer"), 3u);
  for (int i = 0; i < 3; ++i) {
    form->ListBox1->PonerItemIndex(i);
    form->ListBox1Click(form->ListBox1);
    grabacion.Olvidar();
    form->FormPaint(form.get());
    EXPECT_GT(grabacion.Contar("DrawPrimitive"), 0u) << i;
    // Every polygon of the demo is textured.
    for (const LlamadaD3D8* t : grabacion.Filtrar("SetTexture"))
      EXPECT_NE(t->punteros.empty() ? nullptr : t->punteros[0], nullptr) << i;
  }
}

TEST_F(Ventana, TheDepthNoticeComesBeforeThePagesAreBuilt) {
  Crear();
  std::size_t itemsAlAvisar = 0;
  dialogos.alMostrar = [&] {
    itemsAlAvisar = static_cast<std::size_t>(form->ListBox1->count());
    return grabacion.Llamadas().size();
  };
  grabacion.Olvidar();
  AbrirCentros({{0, 0, 0}, {5, 5, 5}});
  ASSERT_EQ(dialogos.mensajes.size(), 1u);
  const MensajeVisto& aviso = dialogos.mensajes[0];
  EXPECT_EQ(aviso.texto, "Se renderiza con 32 bits");
  EXPECT_EQ(aviso.titulo, "");
  EXPECT_EQ(aviso.tipo, TipoMensaje::Aviso);
  EXPECT_EQ(itemsAlAvisar, 2u);  // the list is filled while the box is up

  const auto& llamadas = grabacion.Llamadas();
  std::size_t antesTexturas = 0, despuesTexturas = 0, consulta = 0;
  for (std::size_t i = 0; i < llamadas.size(); ++i) {
    if (llamadas[i].metodo == "CheckDeviceFormat") consulta = i + 1;
    if (llamadas[i].metodo != "CreateTexture") continue;
    (i < aviso.momento ? antesTexturas : despuesTexturas)++;
  }
  EXPECT_GT(consulta, 0u);
  EXPECT_LE(consulta, aviso.momento);  // asked before the box
  EXPECT_EQ(antesTexturas, 0u);
  EXPECT_EQ(despuesTexturas, 2u);  // two pages, after the box
  for (const LlamadaD3D8* t : grabacion.Filtrar("CreateTexture"))
    EXPECT_EQ(t->numeros[4], static_cast<double>(D3DFMT_X8R8G8B8));
  // Every mesh converted and uploaded.
  EXPECT_EQ(grabacion.Contar("CreateVertexBuffer"), 2u);
  ASSERT_NE(listaMeshes, nullptr);
  EXPECT_NE(listaMeshes->ObtenerBuffer(0), nullptr);
  EXPECT_NE(listaMeshes->ObtenerBuffer(1), nullptr);
}

TEST_F(Ventana, WithoutThirtyTwoBitTexturesTheSixteenBitPagesAreBuilt) {
  grabacion.PonerFormatosTextura({D3DFMT_X1R5G5B5});
  Crear();
  AbrirCentros({{0, 0, 0}});
  ASSERT_EQ(dialogos.mensajes.size(), 1u);
  EXPECT_EQ(dialogos.mensajes[0].texto, "Se renderiza con 16 bits");
  const auto texturas = grabacion.Filtrar("CreateTexture");
  ASSERT_EQ(texturas.size(), 2u);
  for (const LlamadaD3D8* t : texturas)
    EXPECT_EQ(t->numeros[4], static_cast<double>(D3DFMT_X1R5G5B5));
}

TEST_F(Ventana, CancellingTheDialogChangesNothing) {
  Crear();
  AbrirCentros({{0, 0, 0}, {1, 1, 1}});
  form->ListBox1->PonerItemIndex(1);
  form->ListBox1Click(form->ListBox1);
  VistaActual.rotY = 0.5f;
  Lista_Mesh* lista = listaMeshes;
  const VistaMesh vista = VistaActual;
  grabacion.Olvidar();
  dialogos.mensajes.clear();

  dialogos.cancelar = true;
  form->Open1->trigger();
  EXPECT_EQ(dialogos.dialogos.size(), 2u);
  EXPECT_EQ(listaMeshes, lista);
  EXPECT_EQ(form->GroupBox1->title(), "Meshes: 2");
  EXPECT_EQ(Items(form->ListBox1), QStringList({"Objeto:0", "Objeto:1"}));
  EXPECT_EQ(form->ListBox1->ItemIndex(), 1);
  EXPECT_EQ(VistaActual.buffer, vista.buffer);
  EXPECT_EQ(VistaActual.rotY, vista.rotY);
  EXPECT_TRUE(dialogos.mensajes.empty());
  EXPECT_TRUE(grabacion.Llamadas().empty());
}

TEST_F(Ventana, CancellingBeforeAnyLevelLeavesTheSourceCaption) {
  Crear();
  dialogos.cancelar = true;
  form->Open1->trigger();
  EXPECT_EQ(form->GroupBox1->title(), "Source:");
  EXPECT_EQ(listaMeshes, nullptr);
}

TEST_F(Ventana, ALevelThatCannotBeReadIsReportedAndTheOpenOneStays) {
  Crear();
  AbrirCentros({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
  form->ListBox1->PonerItemIndex(2);
  form->ListBox1Click(form->ListBox1);
  Lista_Mesh* lista = listaMeshes;
  dxBufferTextura* buffer = VistaActual.buffer;
  trMesh* mesh = meshActual;
  const std::size_t texturas = grabacion.Contar("CreateTexture");

  std::vector<std::uint8_t> bytes = escritor::EscribirNivel(NivelConCentros({{0, 0, 0}}));
  bytes.resize(bytes.size() / 2);
  const std::string cortado = niveles.Guardar("cortado.tr4", bytes);
  const std::string ausente = niveles.Guardar("x.tr4", bytes) + ".no";
  for (const std::string& ruta : {cortado, ausente}) {
    dialogos.mensajes.clear();
    Abrir(ruta);
    ASSERT_EQ(dialogos.mensajes.size(), 1u) << ruta;
    const MensajeVisto& m = dialogos.mensajes[0];
    EXPECT_TRUE(m.texto.startsWith(QString::fromStdString("No se pudo abrir el nivel " + ruta)))
        << m.texto.toStdString();
    EXPECT_GT(m.texto.size(), static_cast<qsizetype>(26 + ruta.size() + 2)) << "a reason is given";
    EXPECT_EQ(m.tipo, TipoMensaje::Error);
    EXPECT_EQ(listaMeshes, lista);
    EXPECT_EQ(form->GroupBox1->title(), "Meshes: 3");
    EXPECT_EQ(form->ListBox1->count(), 3);
    EXPECT_EQ(form->ListBox1->ItemIndex(), 2);
    EXPECT_EQ(VistaActual.buffer, buffer);
    EXPECT_EQ(meshActual, mesh);
    EXPECT_EQ(grabacion.Contar("CreateTexture"), texturas);
  }
}

TEST_F(Ventana, ALevelWithoutMeshDataHasNoMeshes) {
  Crear();
  AbrirCentros({});
  EXPECT_EQ(form->GroupBox1->title(), "Meshes: 0");
  EXPECT_EQ(form->ListBox1->count(), 0);
  ASSERT_NE(listaMeshes, nullptr);
  EXPECT_EQ(listaMeshes->Cantidad(), 0);
  form->ListBox1Click(form->ListBox1);
  form->FormPaint(form.get());
  EXPECT_EQ(VistaActual.buffer, nullptr);
}

TEST_F(Ventana, ReopeningReplacesTheLevelAndKeepsTheNavigation) {
  Crear();
  AbrirCentros({{0, 0, 0}, {1, 1, 1}});
  form->ListBox1->PonerItemIndex(0);
  form->ListBox1Click(form->ListBox1);
  VistaActual.rotX = 0.7f;
  VistaActual.escala = 3.0f;
  const auto primeros = grabacion.Filtrar("CreateVertexBuffer");
  ASSERT_EQ(primeros.size(), 2u);
  const void* vb1 = primeros[0]->creado;
  const void* vb2 = primeros[1]->creado;

  AbrirCentros({{9, 9, 9}});
  EXPECT_EQ(form->GroupBox1->title(), "Meshes: 1");
  EXPECT_EQ(Items(form->ListBox1), QStringList({"Objeto:0"}));
  EXPECT_EQ(VistaActual.buffer, nullptr);
  EXPECT_EQ(VistaActual.rotX, 0.7f);
  EXPECT_EQ(VistaActual.escala, 3.0f);
  // The old level's vertex buffers went with its list.
  int liberados = 0;
  for (const LlamadaD3D8* r : grabacion.Filtrar("Release"))
    if ((r->instancia == vb1 || r->instancia == vb2) && r->resultado == 0) ++liberados;
  EXPECT_EQ(liberados, 2);
  EXPECT_TRUE(grabacion.Errores().empty());
}

}  // namespace
