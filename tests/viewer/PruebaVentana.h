// The main window on the offscreen platform, drawing through the recording
// Direct3D implementation: the fixture shared by the window tests.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QtTest/QTest>
#include <cmath>
#include <memory>
#include <optional>

#include "AyudaVisor.h"
#include "DialogosPrueba.h"
#include "level/Lista_Mesh.h"
#include "platform/gl/D3D8GL.h"
#include "platform/grabacion/GrabacionD3D8.h"
#include "render/dxDevice8.h"
#include "viewer/MouseD3D.h"
#include "viewer/OcioAplicacion.h"
#include "viewer/TForm1.h"
#include "viewer/TListBox.h"
#include "viewer/VentanaPanel.h"
#include "viewer/demo/NivelDemo.h"

// Starts each test from the program's start-up state, with the recording
// implementation behind Direct3DCreate8 and the test seam for dialogs.
class Ventana : public ::testing::Test {
 public:
  void SetUp() override {
    ReiniciarContexto();
    ReiniciarVista();
    instalada.emplace(grabacion.Fabrica());
    dialogos.alMostrar = [this] { return grabacion.Llamadas().size(); };
  }

  void TearDown() override {
    form.reset();
    ReiniciarContexto();
    instalada.reset();
    grabacion.LiberarRestantes();
  }

  void Crear() { form = std::make_unique<TForm1>(&dialogos); }

  // Opens `ruta` through File > "Open Source", the seam choosing the file.
  void Abrir(const std::string& ruta) {
    dialogos.archivo = QString::fromStdString(ruta);
    form->Open1->trigger();
  }

  void AbrirCentros(const std::vector<std::array<std::int16_t, 3>>& centros) {
    Abrir(niveles.Guardar("centros.tr4", NivelConCentros(centros)));
  }

  QStringList Items(TListBox* lista) {
    QStringList textos;
    for (int i = 0; i < lista->count(); ++i) textos << lista->item(i)->text();
    return textos;
  }

  // The view's five navigation fields, to compare in one go.
  static std::array<float, 5> Navegacion() {
    return {VistaActual.rotY, VistaActual.rotX, VistaActual.escala, VistaActual.panX,
            VistaActual.panY};
  }

  GrabacionD3D8 grabacion;
  std::optional<FabricaD3D8Temporal> instalada;
  DialogosPrueba dialogos;
  CarpetaNiveles niveles;
  std::unique_ptr<TForm1> form;
};
