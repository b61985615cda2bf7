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
#include <string>
#include <vector>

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

// Who uses mesh `indice` of the open level, in Spanish: its first user and
// how many more ("LARA_SKIN (8), pieza 4 de 15; y 2 usos más"), or "sin uso".
std::string TextoUsosMesh(std::int32_t indice);

// The information line, up to four lines, in Spanish: the open file's name
// with its mesh and page counts; the selected mesh's index with its vertex
// and face counts, and its users; the reader's warning when there is one.
// Empty before any level.
std::vector<std::string> LineasInformacion();

// Export > Lit Materials: every export from the window writes lit materials,
// as `varidazir-cli export --lit` does. Off at start.
extern bool exportarIluminado;

// The Export menu. Each writes what `varidazir-cli export` (with its
// default options, plus --lit when exportarIluminado is on) or
// `varidazir-cli render` writes for the same request, byte for byte, and
// returns false with a Spanish reason otherwise.
//   ExportarMeshElegido: the selected mesh, glTF (.glb, .gltf) or OBJ by the
//     name's extension.
//   ExportarObjetoElegido: the first object that uses the selected mesh (the
//     one the information line names), as a node tree at rest.
//   GuardarImagenVista: the frame the viewport shows (the same level, mesh,
//     view, page depth and materials), drawn offscreen, as PNG.
bool ExportarMeshElegido(const std::string& ruta, std::string* motivo);
bool ExportarObjetoElegido(const std::string& ruta, std::string* motivo);
bool GuardarImagenVista(const std::string& ruta, std::string* motivo);
// File names to suggest: "mesh-N.glb", the object's as `export --all` names
// it, "mesh-N.png"; empty with nothing selected (or no user, for the object).
std::string NombreMeshElegido(const char* extension);
std::string NombreObjetoElegido();

// One frame: clear, the selected mesh with the current view, present.
// Nothing at all without a device.
void DibujarVista();

// The release sequence: selection, mesh list, page set, device, mouse
// accumulator, in that order, each pointer left null. Running it again
// finds nothing to release.
void LiberarRecursos();
