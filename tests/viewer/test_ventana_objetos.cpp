// The Objects window's list on the offscreen platform: its entries (LARA
// named with the meshes she wears), what the filter matches, and the
// window following the main window's opens through the recording device.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "PruebaVentana.h"
#include "viewer/VentanaObjetos.h"
#include "viewer/VistaObjetos.h"

namespace {

// LARA (two pieces), LARA_SKIN (two), a moveable of no mesh and a static.
escritor::Nivel NivelLara() {
  escritor::Nivel n = NivelConCentros({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  n.arbolesMesh = escritor::SeccionArboles({{0, 0, 100, 0}, {0, 0, 100, 0}});
  n.movibles = escritor::SeccionMovibles(
      {{.id = 0, .meshes = 2, .animacion = 0xFFFF},
       {.id = 8, .meshes = 2, .primerPuntero = 2, .arbol = 4, .animacion = 0xFFFF},
       {.id = 531, .meshes = 0, .animacion = 0xFFFF}});
  n.meshesEstaticos = escritor::SeccionEstaticos({{.id = 3, .puntero = 1}});
  return n;
}

class VentanaObjetosPrueba : public Ventana {};

TEST_F(VentanaObjetosPrueba, TheListNamesEachObjectWithItsPiecesAndTheFilterFindsNameOrId) {
  Crear();
  Abrir(niveles.Guardar("lara.tr4", NivelLara()));
  const std::vector<EntradaObjeto> entradas = EntradasObjetos(nivelAbierto.objetos);
  std::vector<std::string> textos;
  for (const EntradaObjeto& e : entradas) textos.push_back(e.texto);
  EXPECT_EQ(textos,
            (std::vector<std::string>{"LARA (0) · LARA_SKIN · 2 piezas", "LARA_SKIN (8) · 2 piezas",
                                      "ID_531 (531) · 0 piezas", "PLANT3 (3) · 1 pieza"}));
  ASSERT_EQ(entradas.size(), 4u);
  EXPECT_EQ(entradas[3].tipo, trTipoObjeto::Estatico);
  EXPECT_EQ(entradas[3].indice, 0);

  struct Caso {
    const char* filtro;
    std::vector<bool> coincide;
  };
  const Caso casos[] = {{"", {true, true, true, true}},
                        {"  ", {true, true, true, true}},
                        {"lara_skin", {true, true, false, false}},
                        {" (8) ", {false, true, false, false}},
                        {"3", {false, false, true, true}},
                        {"plant", {false, false, false, true}},
                        {"ZZZ", {false, false, false, false}}};
  for (const Caso& c : casos)
    for (std::size_t i = 0; i < entradas.size(); ++i)
      EXPECT_EQ(CoincideFiltro(entradas[i], c.filtro), c.coincide[i])
          << "'" << c.filtro << "' on " << entradas[i].texto;
}

TEST_F(VentanaObjetosPrueba, TheWindowFollowsOpensAndLetsGoOfTheDeviceBeforeTheRelease) {
  Crear();
  form->Objects1->trigger();
  VentanaObjetos* objetos = form->Objetos();
  ASSERT_NE(objetos, nullptr);
  EXPECT_EQ(objetos->windowTitle(), QStringLiteral("Objects"));
  EXPECT_EQ(objetos->Lista->count(), 0);
  Abrir(niveles.Guardar("lara.tr4", NivelLara()));
  EXPECT_EQ(objetos->windowTitle(), QStringLiteral("Objects — lara.tr4"));
  ASSERT_EQ(objetos->Lista->count(), 4);
  objetos->Filtro->setText(QStringLiteral("skin"));
  EXPECT_FALSE(objetos->Lista->item(0)->isHidden());
  EXPECT_TRUE(objetos->Lista->item(2)->isHidden());
  objetos->Lista->setCurrentRow(0);
  ASSERT_TRUE(objetos->Vista().HayObjeto());
  EXPECT_EQ(objetos->Vista().Objeto().piezas.size(), 2u);
  // LARA in LARA_SKIN's meshes (2 and 3).
  EXPECT_EQ(objetos->Vista().Objeto().piezas[0].mesh, 2);
  // The moveable of no mesh cannot be posed: a reason, nothing selected.
  objetos->Lista->setCurrentRow(2);
  EXPECT_FALSE(objetos->Vista().HayObjeto());
  EXPECT_FALSE(objetos->Estado->text().isEmpty());
  // Opening again: nothing selected, the filter kept.
  objetos->Lista->setCurrentRow(1);
  Abrir(niveles.Guardar("otra.tr4", NivelLara()));
  EXPECT_EQ(objetos->windowTitle(), QStringLiteral("Objects — otra.tr4"));
  EXPECT_EQ(objetos->Lista->currentRow(), -1);
  EXPECT_FALSE(objetos->Vista().HayObjeto());
  EXPECT_EQ(objetos->Filtro->text(), QStringLiteral("skin"));
  // The release sequence finds the window's swap chain gone already.
  form->Exit1->trigger();
  EXPECT_EQ(grabacion.Vivos(ObjetoD3D8::CadenaIntercambio), 0);
  EXPECT_TRUE(grabacion.Errores().empty());
}

// NivelLara's objects, and rooms: one floor each, room 0 with room 1 as its
// alternate when `alterna`.
escritor::Nivel NivelConSalas(bool alterna) {
  escritor::Nivel n = NivelLara();
  const auto sala = [] {
    escritor::Sala s;
    escritor::GeometriaSala(
        s, {{0, 0, 0, 0, 0, 0x4210}, {1024, 0, 0, 0, 0, 0x4210}, {1024, 0, 1024, 0, 0, 0x4210}},
        {{{0, 1, 2}, 0}});
    return s;
  };
  n.salas = {sala(), sala()};
  if (alterna) n.salas[0].salaAlterna = 1;
  return n;
}

// Flipped is there to flip alternate rooms: on a level with none it is
// disabled and unchecked, says why, and Save Picture's name for the level
// does not say "flipped".
TEST_F(VentanaObjetosPrueba, FlippedIsEnabledOnlyOnALevelWithAlternateRooms) {
  Crear();
  form->Objects1->trigger();
  VentanaObjetos* objetos = form->Objetos();
  ASSERT_NE(objetos, nullptr);
  Abrir(niveles.Guardar("alternas.tr4", NivelConSalas(true)));
  EXPECT_TRUE(objetos->Invertido->isEnabled());
  const QString conAlternas = objetos->Invertido->toolTip();
  objetos->Invertido->setChecked(true);

  Abrir(niveles.Guardar("llano.tr4", NivelConSalas(false)));
  EXPECT_FALSE(objetos->Invertido->isEnabled());
  EXPECT_FALSE(objetos->Invertido->isChecked());
  EXPECT_FALSE(objetos->Invertido->toolTip().isEmpty());
  EXPECT_NE(objetos->Invertido->toolTip(), conAlternas);
  // The level, then Save Picture… (cancelled): its suggested name.
  const int nivel = objetos->Lista->count() - 1;
  ASSERT_EQ(objetos->Lista->item(nivel)->text(), QStringLiteral("Level"));
  objetos->Lista->setCurrentRow(nivel);
  dialogos.cancelar = true;
  objetos->SavePicture->trigger();
  ASSERT_FALSE(dialogos.sugeridos.empty());
  EXPECT_EQ(dialogos.sugeridos.back(), QStringLiteral("llano-level.png"));

  dialogos.cancelar = false;
  Abrir(niveles.Guardar("alternas.tr4", NivelConSalas(true)));
  EXPECT_TRUE(objetos->Invertido->isEnabled());
  EXPECT_EQ(objetos->Invertido->toolTip(), conAlternas);
}

// The boxes the Objects window asks for are its own (their owner is the
// window); the main window's stay the main window's.
TEST_F(VentanaObjetosPrueba, TheObjectsWindowsBoxesAreAskedForWithItAsTheirOwner) {
  Crear();
  Abrir(niveles.Guardar("lara.tr4", NivelLara()));
  form->Objects1->trigger();
  VentanaObjetos* objetos = form->Objetos();
  ASSERT_NE(objetos, nullptr);
  objetos->Lista->setCurrentRow(0);
  ASSERT_TRUE(objetos->Vista().HayObjeto());
  QTemporaryDir carpeta;
  dialogos.archivoGuardar = carpeta.filePath(QStringLiteral("lara.glb"));
  objetos->ExportObject->trigger();
  ASSERT_TRUE(QFile::exists(dialogos.archivoGuardar));
  ASSERT_EQ(dialogos.guardados.size(), 1u);
  EXPECT_EQ(dialogos.guardados[0].dueno, objetos);
  // Again: the question about replacing it.
  dialogos.responderSi = false;
  objetos->ExportObject->trigger();
  ASSERT_EQ(dialogos.preguntas.size(), 1u);
  EXPECT_EQ(dialogos.preguntas[0].dueno, objetos);
  // A name that cannot be written: the box saying why.
  dialogos.archivoGuardar = carpeta.filePath(QStringLiteral("no/hay/carpeta.glb"));
  objetos->ExportObject->trigger();
  ASSERT_FALSE(dialogos.mensajes.empty());
  EXPECT_EQ(dialogos.mensajes.back().tipo, TipoMensaje::Error);
  EXPECT_EQ(dialogos.mensajes.back().dueno, objetos);
  // The main window's Save Picture…: its own.
  dialogos.cancelar = true;
  form->SavePicture1->trigger();
  EXPECT_EQ(dialogos.guardados.back().dueno, nullptr);
}

// The Objects window's zoom: each wheel notch, key or 10 pixels of Ctrl-drag
// multiplies or divides the scale by one step, from the scale the last fit
// or reset set: steps undo each other exactly, and no number of steps back
// reaches 0 (with the main window's rule one step took a fitted LARA's 1.0
// to nothing).
TEST(ZoomObjetos, EachStepMultipliesTheScaleAndStepsBackGiveItBackExactly) {
  const double paso = VistaObjetos::kPasoZoom;
  ASSERT_GT(paso, 1.0);
  struct Caso {
    const char* nombre;
    std::function<void(VistaObjetos&, int)> alejar;  // n steps back (< 0: forward)
  };
  const Caso casos[] = {{"wheel", [](VistaObjetos& v, int n) { v.Rueda(-120 * n); }},
                        {"keys", [](VistaObjetos& v, int n) { v.Teclas(0, 0, 10 * n); }},
                        {"Ctrl-drag", [](VistaObjetos& v, int n) {
                           v.Arrastrar(true, false, 0, 500);  // where the drag starts: no step
                           v.Arrastrar(true, false, 0, 500 + 10 * n);
                           v.Soltar();
                         }}};
  for (const Caso& c : casos) {
    VistaObjetos vista;
    vista.Reiniciar();
    const float inicial = vista.Vista().escala;
    // One step at a time, as a user would: ten back, then ten forward.
    float anterior = inicial;
    for (int i = 1; i <= 10; ++i) {
      c.alejar(vista, 1);
      const float escala = vista.Vista().escala;
      EXPECT_LT(escala, anterior) << c.nombre << " " << i;
      EXPECT_NEAR(escala, inicial / std::pow(paso, i), inicial * 1e-5) << c.nombre << " " << i;
      anterior = escala;
    }
    for (int i = 0; i < 10; ++i) c.alejar(vista, -1);
    EXPECT_EQ(vista.Vista().escala, inicial) << c.nombre;
    // Far back stops at the bound, above 0; forward goes on from there.
    const auto maximo = static_cast<int>(VistaObjetos::kPasosZoomMaximo);
    for (int i = 0; i < 1000; ++i) c.alejar(vista, 1);
    EXPECT_GT(vista.Vista().escala, 0.0f) << c.nombre;
    EXPECT_NEAR(vista.Vista().escala, inicial / std::pow(paso, maximo), inicial * 1e-9) << c.nombre;
    for (int i = 0; i < maximo; ++i) c.alejar(vista, -1);
    EXPECT_EQ(vista.Vista().escala, inicial) << c.nombre;
  }
}

TEST(ZoomObjetos, ADragZoomsByThePixelsMovedWhateverTheSpinFactorAndANewDragDoesNotJump) {
  VistaObjetos vista;
  vista.Reiniciar();
  vista.PonerFactor(0.5f);
  const float inicial = vista.Vista().escala;
  vista.Arrastrar(true, false, 40, 100);
  EXPECT_EQ(vista.Vista().escala, inicial) << "the first step only records";
  vista.Arrastrar(true, false, 40, 130);  // 30 pixels down: three steps back
  const float tres = inicial / static_cast<float>(std::pow(VistaObjetos::kPasoZoom, 3));
  EXPECT_NEAR(vista.Vista().escala, tres, inicial * 1e-5);
  vista.Soltar();
  vista.Arrastrar(true, false, 40, 400);
  EXPECT_NEAR(vista.Vista().escala, tres, inicial * 1e-5);
  vista.Arrastrar(true, false, 40, 395);  // half a step forward
  EXPECT_NEAR(vista.Vista().escala, tres * std::sqrt(VistaObjetos::kPasoZoom), inicial * 1e-5);
  // A turn mid-drag leaves the zoom where it is.
  vista.Arrastrar(false, false, 80, 300);
  vista.Arrastrar(false, false, 90, 310);
  EXPECT_NEAR(vista.Vista().escala, tres * std::sqrt(VistaObjetos::kPasoZoom), inicial * 1e-5);
  // Home: the initial scale, and steps count from there.
  vista.Reiniciar();
  vista.Teclas(0, 0, -10);
  EXPECT_NEAR(vista.Vista().escala, inicial * VistaObjetos::kPasoZoom, inicial * 1e-5);
}

}  // namespace
