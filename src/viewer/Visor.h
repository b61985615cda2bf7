// The viewer's global objects and what the window's handlers do with them.
//
// TForm1 keeps only its components; the state of the open level, the device
// and the view lives here, as the design has it, and the handlers call the
// operations below. None of this includes Qt.
//
// Ownership: the viewer owns one long-lived opened level, nivelAbierto, which
// is reopened in place; nivelActual, listaMeshes, texturasNivel, meshActual
// and VistaActual are its parts under their usual names. The viewer also
// owns dispositivoD3D and ratonD3D. The list goes before the page set its
// buffers refer to, and both before the device that created their vertex
// buffers and textures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "export/ObjetosExportados.h"
#include "level/trNivel.h"
#include "render/dxMain.h"
#include "scene/Cuadro.h"
#include "scene/NivelAbierto.h"

class dxDevice8;
class Lista_Mesh;
class MouseD3D;
class trTextura;
struct trMesh;
class TForm1;

extern dxMain contextoD3D;
extern TForm1* Form1;
extern dxDevice8* dispositivoD3D;
extern MouseD3D* ratonD3D;
extern NivelAbierto nivelAbierto;
extern trNivel& nivelActual;
extern Lista_Mesh*& listaMeshes;
extern trTextura*& texturasNivel;
extern VistaMesh& VistaActual;
extern trMesh*& meshActual;

// Opens `archivo` into nivelAbierto (see NivelAbierto::Abrir): on failure
// nothing changes and `*rechazo` says why.
bool AbrirNivel(const char* archivo, trRechazo* rechazo);

// Number of meshes of the open level; 0 before any.
std::int32_t CantidadMeshes();

// Builds the open level's texture pages on the device (32-bit or 16-bit) and
// converts every mesh into an uploaded polygon buffer. Needs the device.
void ConstruirPaginasYMeshes(bool paginas32);

// Game materials (alpha-tested, additive, double-sided faces), off at
// start: later opens build with the choice, and the open level's pages and
// buffers are built again at once, keeping the selection and the view.
void PonerMaterialesJuego(bool activos);

// Selects mesh `indice` of the open level: the camera looks at it (when
// there is a device) and its buffer is drawn from now on. An index with no
// mesh changes nothing and returns false.
bool ElegirMesh(int indice);

// The device's start-up settings (clear colour, projection with `aspecto`);
// the fit uses the same aspect from then on.
void PrepararVisor(float aspecto);

// Fit (F): the selected mesh whole and large in the viewport, from the
// current turn (see EncuadrarMesh). Reset (Home): the initial view. Both set
// the mouse accumulator with the view, so the next drag goes on from there.
// False when nothing changed (no selection, a mesh of no extent).
bool EncuadrarSeleccion();
void ReiniciarNavegacion();

// The viewport's keys: turn and zoom as a right-drag of that many pixels
// would (positive toward larger coordinates; zoom as a Ctrl-drag).
void NavegarConTeclas(std::int32_t pixelesRotY, std::int32_t pixelesRotX, std::int32_t pixelesZoom);
// The mouse wheel, in eighths of a degree (120 a notch, forward positive):
// each whole notch forward zooms as `+` does, backward as `-`; smaller turns
// add up until they make a notch.
void NavegarConRueda(std::int32_t octavosGrado);

// The background every viewport clears to (VistaActual.fondo): magenta as
// designed, or what View > Background chose; it stays through opens,
// selections and resets of the view.
void PonerFondo(ColorFondo fondo);

// Who uses mesh `indice` of the open level, in Spanish: its first user and
// how many more ("LARA_SKIN (8), pieza 4 de 15; y 2 usos más"), or "sin uso".
std::string TextoUsosMesh(std::int32_t indice);

// The information line, up to four lines, in Spanish: the open file's name
// with its mesh and page counts; the selected mesh's index with its vertex
// and face counts, and its users; the reader's warning when there is one;
// the files the last export wrote, with the triangles of zero area it left
// out when it left any (TextoDegenerados), until another level or mesh is
// chosen (in place of the users, which the list's tooltip also gives, when
// all four are taken). Empty before any level.
std::vector<std::string> LineasInformacion();

// The triangles of zero area the last export written by the functions below
// left out (ExportacionPreparada::triangulosDegenerados); 0 after a picture.
std::int64_t TriangulosDegeneradosEscritos();
// What the information lines add after "Escrito" for `degenerados`
// triangles of zero area left out, "Escrito sin N triángulos de área cero:
// FILES": " sin N triángulos de área cero" (" sin 1 triángulo de área
// cero"), or nothing for none.
std::string TextoDegenerados(std::int64_t degenerados);

// Export > Lit Materials: every export from the window writes lit materials,
// as `varidazir-cli export --lit` does. Off at start.
extern bool exportarIluminado;

// The Export menu. Each writes what `varidazir-cli export` (with its
// default options, plus --lit when exportarIluminado is on) or
// `varidazir-cli render` writes for the same request, byte for byte.
// Everything is built in memory first; when some of the files it would
// write already exist, `confirmar` is asked once with their paths, and
// false writes nothing. True when written or declined; false with a
// Spanish reason otherwise. What was written goes into the information
// line.
//   ExportarMeshElegido: the selected mesh, glTF (.glb, .gltf) or OBJ by the
//     name's extension.
//   ExportarObjetoElegido: the first object that uses the selected mesh (the
//     one the information line names), as a node tree at rest.
//   GuardarImagenVista: the frame the viewport shows (the same level, mesh,
//     view, page depth, materials and background), drawn again by the
//     viewport's device and read back, as PNG.
using ConfirmarReemplazo = std::function<bool(const std::vector<std::string>& existentes)>;
bool ExportarMeshElegido(const std::string& ruta, const ConfirmarReemplazo& confirmar,
                         std::string* motivo);
bool ExportarObjetoElegido(const std::string& ruta, const ConfirmarReemplazo& confirmar,
                           std::string* motivo);
bool GuardarImagenVista(const std::string& ruta, const ConfirmarReemplazo& confirmar,
                        std::string* motivo);
// What each of them has to work with now: a selected mesh, an object using
// it, a level drawn on the device.
struct ExportacionPosible {
  bool mesh = false;
  bool objeto = false;
  bool imagen = false;
};
ExportacionPosible QueSePuedeExportar();
// File names to suggest, after the open level's name: "title-ng-mesh-43.glb",
// "title-ng-" and the object's name as `export --all` names it,
// "title-ng-mesh-43.png"; empty with nothing selected (or no user, for the
// object).
std::string NombreMeshElegido(const char* extension);
std::string NombreObjetoElegido();
// The folder a save dialog starts in: the last one a save dialog answered
// with in this run, else the open level's; empty before either.
std::string CarpetaGuardado();
void AnotarCarpetaGuardado(const std::string& rutaElegida);

// One frame: clear, the selected mesh with the current view, present.
// Nothing at all without a device.
void DibujarVista();

// Other windows that draw the open level with the device (the Objects
// window) hear of what changes under them; each function may be empty.
// None is told anything about a refused file: nothing changed.
struct ObservadorVisor {
  // Another level was opened in place of the last: what they held of it is
  // gone (its pages and buffers are not built yet).
  std::function<void()> nivelReemplazado;
  // What a frame draws changed: pages and buffers built or rebuilt, another
  // background.
  std::function<void()> cuadroCambiado;
  // The level and the device are about to go: release what was made on
  // the device now.
  std::function<void()> antesDeLiberar;
};
void AgregarObservadorVisor(ObservadorVisor* observador);
void QuitarObservadorVisor(ObservadorVisor* observador);

// What `varidazir-cli export --moveable ID` (tipo Movible) or `--static ID`
// writes for the object `indice` of the open level's objects (its index in
// movibles or estaticos), with the window's export options (Lit
// Materials), asking as the Export menu does before replacing files.
// `*escritos` gets the paths written (none when the answer was no). A
// moveable is written at rest with every animation as a clip unless
// `eleccion` asks otherwise (as --anim K, --frame F and --rest do).
bool ExportarObjetoNivel(trTipoObjeto tipo, std::int32_t indice, const std::string& ruta,
                         const ConfirmarReemplazo& confirmar, std::string* motivo,
                         std::vector<std::string>* escritos, const OpcionesMovible& eleccion = {});
// The name a save dialog suggests for it, after the open level:
// "title-ng-moveable-0-LARA.glb"; empty for no such object.
std::string NombreObjetoNivel(trTipoObjeto tipo, std::int32_t indice);

// What `varidazir-cli export --room N` (`sala` N) or `--level` (`sala` -1,
// with `--flipped` when `invertido`) writes for the open level, as
// ExportarObjetoNivel does for an object.
bool ExportarSalaNivel(std::int32_t sala, bool invertido, const std::string& ruta,
                       const ConfirmarReemplazo& confirmar, std::string* motivo,
                       std::vector<std::string>* escritos);
// "title-ng-room-3.glb", "title-ng-level.glb", "title-ng-level-flipped.glb".
std::string NombreSalaNivel(std::int32_t sala, bool invertido);

// The release sequence: selection, mesh list, page set, device, mouse
// accumulator, in that order, each pointer left null (and what the Export
// menu and the wheel remember forgotten). Running it again finds nothing to release.
void LiberarRecursos();
