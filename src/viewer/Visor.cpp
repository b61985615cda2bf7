/*
 * Keeps the viewer's single open level and its device, and answers the windows' calls on them:
 * opening a level, building its pages and meshes, choosing a mesh, navigating, drawing, exporting
 * and saving pictures, and the information lines. The references below are bound once to the
 * fields of `nivelAbierto`, so they always show what it holds now. Navigation goes through the
 * mouse accumulator `ratonD3D`, from which the view's rotations and zoom are read back. Registered
 * observers are told when a level replaces the last, when the frame changes, and before everything
 * is released. Each successful export records its paths in `escritos`, which the information lines
 * report.
 */
#include "viewer/Visor.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "export/Exportar.h"
#include "export/ObjetosExportados.h"
#include "export/SalasExportadas.h"
#include "level/trMesh.h"
#include "level/trRechazo.h"
#include "platform/gl/ImagenPNG.h"
#include "render/dxDevice8.h"
#include "render/trTextura.h"
#include "scene/Encuadre.h"
#include "viewer/MouseD3D.h"

dxMain contextoD3D;
TForm1* Form1 = nullptr;
dxDevice8* dispositivoD3D = nullptr;
MouseD3D* ratonD3D = nullptr;
NivelAbierto nivelAbierto;
// References to the fields themselves, pointers included, so a pointer that `nivelAbierto`
// replaces is seen through them without rebinding.
trNivel& nivelActual = nivelAbierto.nivel;
Lista_Mesh*& listaMeshes = nivelAbierto.lista;
trTextura*& texturasNivel = nivelAbierto.paginas;
VistaMesh& VistaActual = nivelAbierto.vista;
trMesh*& meshActual = nivelAbierto.mesh;
// Read by `OpcionesVentana` for every export below.
bool exportarIluminado = false;

namespace {
// The files the last export wrote, for the information line, and the
// triangles of zero area it left out.
std::vector<std::string> escritos;
// Set only when an export writes; a saved picture puts it back to zero.
std::int64_t degeneradosEscritos = 0;
// The folder the last save dialog answered with; empty before one did.
std::string carpetaElegida;
// Not owned: an observer must be removed with `QuitarObservadorVisor` before it is destroyed.
std::vector<ObservadorVisor*> observadores;

// Takes a pointer to one of the observer's callbacks; observers that left that callback empty are
// skipped.
void Avisar(std::function<void()> ObservadorVisor::*aviso) {
  // A copy: an observer may leave while it is told.
  const std::vector<ObservadorVisor*> todos = observadores;
  // Iterates the copy, so an observer that removes itself while it is being told does not
  // invalidate the loop.
  for (ObservadorVisor* o : todos)
    if (o->*aviso) (o->*aviso)();
}
}  // namespace

void AgregarObservadorVisor(ObservadorVisor* observador) {
  // A pointer already registered is not added again, so each observer is told once per event.
  if (std::find(observadores.begin(), observadores.end(), observador) == observadores.end())
    observadores.push_back(observador);
}

// Removes every occurrence; removing an observer that was never added does nothing.
void QuitarObservadorVisor(ObservadorVisor* observador) { std::erase(observadores, observador); }

bool AbrirNivel(const char* archivo, trRechazo* rechazo) {
  // A failed open returns before clearing anything, so the written files and observers stay as
  // they were.
  if (!nivelAbierto.Abrir(archivo, rechazo)) return false;
  escritos.clear();
  Avisar(&ObservadorVisor::nivelReemplazado);
  return true;
}

std::int32_t CantidadMeshes() { return nivelAbierto.CantidadMeshes(); }

namespace {
bool materialesJuego = false;

// Game materials need pages with alpha at the depth the pages have; a
// device without that format draws as designed.
bool MaterialesPosibles(bool paginas32) {
  // Both conditions are needed: the menu flag, and the device's support for the alpha format at
  // the pages' depth (A8R8G8B8 for 32-bit pages, A1R5G5B5 otherwise).
  return materialesJuego &&
         contextoD3D.SoportaTextura(paginas32 ? D3DFMT_A8R8G8B8 : D3DFMT_A1R5G5B5);
}
}  // namespace

void ConstruirPaginasYMeshes(bool paginas32) {
  nivelAbierto.ConstruirPaginasYMeshes(dispositivoD3D, paginas32, MaterialesPosibles(paginas32));
  Avisar(&ObservadorVisor::cuadroCambiado);
}

void PonerMaterialesJuego(bool activos) {
  materialesJuego = activos;
  // The flag is stored even with no level, so the next `ConstruirPaginasYMeshes` applies it; with
  // pages, they are rebuilt at their own depth.
  if (nivelAbierto.paginas == nullptr) return;
  nivelAbierto.ReconstruirConMateriales(dispositivoD3D,
                                        MaterialesPosibles(nivelAbierto.paginas->Es32Bits()));
  Avisar(&ObservadorVisor::cuadroCambiado);
}

bool ElegirMesh(int indice) {
  // The list of written files is cleared only when the selection succeeds.
  if (!nivelAbierto.ElegirMesh(indice, dispositivoD3D)) return false;
  escritos.clear();
  return true;
}

namespace {
float aspectoVisor = 1.0f;

// The view's five navigation fields into the mouse accumulator, whose drags
// copy them back on every move (the pan there is a twentieth of the view's).
void CopiarVistaAlRaton() {
  // Example: a view with panX 40 puts 2 into the accumulator.
  if (ratonD3D != nullptr)
    ratonD3D->PonerValores(VistaActual.rotY, VistaActual.rotX, VistaActual.escala,
                           VistaActual.panX / 20.0f, VistaActual.panY / 20.0f);
}
}  // namespace

void PrepararVisor(float aspecto) {
  // The aspect is kept even before the device exists, so `EncuadrarSeleccion` always fits with the
  // latest one.
  aspectoVisor = aspecto;
  if (dispositivoD3D != nullptr) PrepararDispositivo(*dispositivoD3D, aspecto);
}

bool EncuadrarSeleccion() {
  // False when nothing is drawn or fitting fails; the accumulator then keeps its old values.
  if (VistaActual.buffer == nullptr || !nivelAbierto.Encuadrar(aspectoVisor)) return false;
  CopiarVistaAlRaton();
  return true;
}

void ReiniciarNavegacion() {
  ReiniciarVista(&VistaActual);
  // The accumulator is reset too, so the next drag starts from the reset view, not the old one.
  CopiarVistaAlRaton();
}

void NavegarConTeclas(std::int32_t pixelesRotY, std::int32_t pixelesRotX,
                      std::int32_t pixelesZoom) {
  if (ratonD3D == nullptr) return;
  // Only rotations and zoom come back into the view; the pan is left as it was.
  ratonD3D->Empujar(pixelesRotY, pixelesRotX, pixelesZoom);
  VistaActual.rotY = ratonD3D->RotY();
  VistaActual.rotX = ratonD3D->RotX();
  VistaActual.escala = ratonD3D->Zoom();
}

namespace {
// The part of a wheel notch turned so far, signed.
std::int64_t restoRueda = 0;
}  // namespace

// The remainder is kept across calls, so small trackpad steps add up: 60 then 90 eighths leave
// 150, one notch zooms in (a push of -10) and 30 remain.
void NavegarConRueda(std::int32_t octavosGrado) {
  // As the keys: a zoom of 10 pixels of Ctrl-drag per notch.
  constexpr std::int64_t kMuesca = 120, kPaso = 10, kMaximo = 100;
  restoRueda += octavosGrado;
  // Division truncates toward zero, so -130 gives one notch out and leaves -10; at most 100
  // notches are applied per call, and any notches beyond that are dropped.
  const std::int64_t muescas = std::clamp(restoRueda / kMuesca, -kMaximo, kMaximo);
  restoRueda %= kMuesca;
  for (std::int64_t i = 0; i < muescas; ++i) NavegarConTeclas(0, 0, -kPaso);
  for (std::int64_t i = muescas; i < 0; ++i) NavegarConTeclas(0, 0, kPaso);
}

void PonerFondo(ColorFondo fondo) {
  VistaActual.fondo = fondo;
  Avisar(&ObservadorVisor::cuadroCambiado);
}

std::string TextoUsosMesh(std::int32_t indice) {
  const auto& usos = nivelAbierto.objetos.usos;
  // An index outside the users list gets the text for an empty list.
  if (indice < 0 || static_cast<std::size_t>(indice) >= usos.size()) return TextoUsos({});
  return TextoUsos(usos[static_cast<std::size_t>(indice)]);
}

std::int64_t TriangulosDegeneradosEscritos() { return degeneradosEscritos; }

std::string TextoDegenerados(std::int64_t degenerados) {
  // Zero or less gives an empty string, so callers can append it unconditionally; 1 gives " sin 1
  // triángulo de área cero".
  if (degenerados <= 0) return {};
  return " sin " + std::to_string(degenerados) +
         (degenerados == 1 ? " triángulo de área cero" : " triángulos de área cero");
}

std::vector<std::string> LineasInformacion() {
  std::vector<std::string> lineas;
  // No level open: no lines at all.
  if (listaMeshes == nullptr) return lineas;
  const std::string nombre = std::filesystem::path(nivelAbierto.archivo).filename().string();
  lineas.push_back(nombre + ": " + std::to_string(CantidadMeshes()) + " meshes, " +
                   std::to_string(nivelActual.CantidadPaginas()) + " páginas");
  if (meshActual != nullptr) {
    const trMesh& m = *meshActual;
    // Negative counts are treated as zero.
    const int caras =
        std::max<int>(m.cantidadRectangulos, 0) + std::max<int>(m.cantidadTriangulos, 0);
    lineas.push_back("Mesh " + std::to_string(nivelAbierto.indice) + ": " +
                     std::to_string(std::max<int>(m.cantidadVertices, 0)) + " vértices, " +
                     std::to_string(caras) + " caras");
    lineas.push_back(TextoUsosMesh(nivelAbierto.indice));
  }
  if (!nivelActual.advertencia.empty()) lineas.push_back(nivelActual.advertencia);
  if (!escritos.empty()) {
    std::string nombres;
    for (const std::string& e : escritos)
      nombres += (nombres.empty() ? "" : ", ") + std::filesystem::path(e).filename().string();
    // The folder is taken from the first path only.
    const std::string carpeta = std::filesystem::path(escritos.front()).parent_path().string();
    // Four lines arise only with a mesh selected and a level warning; the mesh's users line (index
    // 2) is dropped before the written line is added.
    if (lineas.size() == 4) lineas.erase(lineas.begin() + 2);
    // The count first: the end of a long line is cut.
    lineas.push_back("Escrito" + TextoDegenerados(degeneradosEscritos) + ": " + nombres +
                     (carpeta.empty() ? "" : " en " + carpeta));
  }
  return lineas;
}

namespace {
// The first user of the selected mesh, or null.
const trUsoMesh* PrimerUso() {
  const auto& usos = nivelAbierto.objetos.usos;
  const std::int32_t i = nivelAbierto.indice;
  // Null when no mesh is selected, its index is outside the users table, or no object uses it.
  if (meshActual == nullptr || i < 0 || static_cast<std::size_t>(i) >= usos.size() ||
      usos[static_cast<std::size_t>(i)].empty())
    return nullptr;
  return &usos[static_cast<std::size_t>(i)].front();
}

// The paths of `rutas` that exist already (a file, a folder, a link).
std::vector<std::string> Existentes(const std::vector<std::string>& rutas) {
  std::vector<std::string> existentes;
  std::error_code error;
  for (const std::string& r : rutas)
    if (std::filesystem::exists(std::filesystem::symlink_status(r, error))) existentes.push_back(r);
  return existentes;
}

// Asks before replacing; false when the answer is no.
bool PuedeEscribir(const std::vector<std::string>& rutas, const ConfirmarReemplazo& confirmar) {
  const std::vector<std::string> existentes = Existentes(rutas);
  // With nothing existing, or no confirmation callback, writing goes ahead without asking.
  return existentes.empty() || !confirmar || confirmar(existentes);
}

OpcionesExportacion OpcionesVentana() {
  OpcionesExportacion opciones;
  opciones.materialesIluminados = exportarIluminado;
  return opciones;
}

// Writes what was prepared, asking before replacing.
bool Escribir(const ExportacionPreparada& preparada, const ConfirmarReemplazo& confirmar,
              std::string* motivo) {
  const std::vector<std::string> rutas = preparada.Rutas();
  // A declined replacement returns true with nothing written and `escritos` unchanged; it is not a
  // failure, so no reason is set.
  if (!PuedeEscribir(rutas, confirmar)) return true;
  if (!EscribirExportacion(preparada, nullptr, motivo)) return false;
  // The recorded paths and count change only after a successful write.
  escritos = rutas;
  degeneradosEscritos = preparada.triangulosDegenerados;
  return true;
}

bool Exportar(const std::vector<NodoExportado>& nodos, const std::string& ruta,
              const ConfirmarReemplazo& confirmar, std::string* motivo) {
  ExportacionPreparada preparada;
  // `listaMeshes` is dereferenced here; every caller checks it first.
  return PrepararExportacion(nivelActual, *listaMeshes, nodos, OpcionesVentana(), ruta, &preparada,
                             motivo) &&
         Escribir(preparada, confirmar, motivo);
}

const char* const kNadaElegido = "no hay ningún mesh elegido";
}  // namespace

bool ExportarMeshElegido(const std::string& ruta, const ConfirmarReemplazo& confirmar,
                         std::string* motivo) {
  if (meshActual == nullptr || listaMeshes == nullptr) {
    *motivo = kNadaElegido;
    return false;
  }
  // The selected mesh alone, as the nodes `NodosDeMesh` builds for its index.
  return Exportar(NodosDeMesh(nivelAbierto.indice), ruta, confirmar, motivo);
}

bool ExportarObjetoElegido(const std::string& ruta, const ConfirmarReemplazo& confirmar,
                           std::string* motivo) {
  const trUsoMesh* uso = PrimerUso();
  if (uso == nullptr) {
    *motivo = meshActual == nullptr ? kNadaElegido : "ningún objeto usa este mesh";
    return false;
  }
  const trObjetosNivel& o = nivelAbierto.objetos;
  // Only the first user of the mesh is exported; a moveable is written with default options, at
  // rest.
  if (uso->tipo == trTipoObjeto::Movible) {
    // At rest, with every animation, as `export --moveable` writes it.
    ExportacionPreparada preparada;
    return PrepararMovible(nivelActual, *listaMeshes,
                           o.movibles[static_cast<std::size_t>(uso->objeto)], {}, OpcionesVentana(),
                           ruta, &preparada, motivo) &&
           Escribir(preparada, confirmar, motivo);
  }
  std::vector<NodoExportado> nodos;
  return NodosDeEstatico(o.estaticos[static_cast<std::size_t>(uso->objeto)], &nodos, motivo) &&
         Exportar(nodos, ruta, confirmar, motivo);
}

bool GuardarImagenVista(const std::string& ruta, const ConfirmarReemplazo& confirmar,
                        std::string* motivo) {
  if (dispositivoD3D == nullptr || texturasNivel == nullptr) {
    *motivo = "no hay ningún nivel dibujado";
    return false;
  }
  // The viewport's own frame, drawn by its device and read back from its
  // back buffer: the frame `varidazir-cli render` draws for the same level,
  // mesh and view, with no second context.
  std::int32_t ancho = 0, alto = 0;
  std::vector<std::uint8_t> rgba;
  // The picture is read back from the device's own back buffer, so it matches the viewport.
  if (!nivelAbierto.Capturar(*dispositivoD3D, &ancho, &alto, &rgba)) {
    *motivo = "no se pudo leer la imagen del visor";
    return false;
  }
  // Declined: true, nothing written, the last export's record kept.
  if (!PuedeEscribir({ruta}, confirmar)) return true;
  if (!EscribirPNG(ruta, ancho, alto, rgba.data(), motivo)) return false;
  escritos = {ruta};
  // A picture has no triangles to leave out.
  degeneradosEscritos = 0;
  return true;
}

bool ExportarObjetoNivel(trTipoObjeto tipo, std::int32_t indice, const std::string& ruta,
                         const ConfirmarReemplazo& confirmar, std::string* motivo,
                         std::vector<std::string>* escritosAqui, const OpcionesMovible& eleccion) {
  // Cleared first, so any failure or declined replacement leaves it empty.
  escritosAqui->clear();
  const trObjetosNivel& o = nivelAbierto.objetos;
  const bool movible = tipo == trTipoObjeto::Movible;
  if (listaMeshes == nullptr || indice < 0 ||
      static_cast<std::size_t>(indice) >= (movible ? o.movibles.size() : o.estaticos.size())) {
    *motivo = "no hay ningún objeto elegido";
    return false;
  }
  // What `export --moveable` / `--static` builds for it.
  const auto i = static_cast<std::size_t>(indice);
  // Cleared before writing, unlike the selected-mesh export, so after a failure or a declined
  // replacement the information lines show no written files.
  escritos.clear();
  if (movible) {
    ExportacionPreparada preparada;
    if (!PrepararMovible(nivelActual, *listaMeshes, o.movibles[i], eleccion, OpcionesVentana(),
                         ruta, &preparada, motivo) ||
        !Escribir(preparada, confirmar, motivo))
      return false;
  } else {
    std::vector<NodoExportado> nodos;
    if (!NodosDeEstatico(o.estaticos[i], &nodos, motivo) ||
        !Exportar(nodos, ruta, confirmar, motivo))
      return false;
  }
  *escritosAqui = escritos;
  return true;
}

bool ExportarSalaNivel(std::int32_t sala, bool invertido, const std::string& ruta,
                       const ConfirmarReemplazo& confirmar, std::string* motivo,
                       std::vector<std::string>* escritosAqui) {
  escritosAqui->clear();
  if (listaMeshes == nullptr) {
    *motivo = "no hay ningún nivel abierto";
    return false;
  }
  // The node list `export --room N` / `--level [--flipped]` builds.
  std::vector<NodoExportado> nodos;
  // A negative room means the whole level, in its flipped or normal form; what it leaves out is
  // not reported.
  if (sala >= 0) {
    if (!NodosDeSala(nivelAbierto.salas, sala, &nodos, motivo)) return false;
  } else {
    OmitidosNivel omitidos;
    nodos =
        NodosDeNivel(nivelActual, nivelAbierto.objetos, nivelAbierto.salas, invertido, &omitidos);
  }
  escritos.clear();
  ExportacionPreparada preparada;
  if (!PrepararExportacion(nivelActual, *listaMeshes, nivelAbierto.salas.salas, nodos,
                           OpcionesVentana(), ruta, &preparada, motivo) ||
      !Escribir(preparada, confirmar, motivo))
    return false;
  *escritosAqui = escritos;
  return true;
}

ExportacionPosible QueSePuedeExportar() {
  // Each flag mirrors the precondition of the matching export, so menu items are enabled exactly
  // when the call could proceed.
  return {.mesh = meshActual != nullptr && listaMeshes != nullptr,
          .objeto = PrimerUso() != nullptr,
          .imagen = dispositivoD3D != nullptr && texturasNivel != nullptr};
}

namespace {
// "title-ng-" for title-ng.tr4; nothing for a level read from memory.
std::string PrefijoNivel() {
  const std::string nombre = std::filesystem::path(nivelAbierto.archivo).stem().string();
  // With the stem empty, no hyphen is added either.
  return nombre.empty() ? std::string() : nombre + "-";
}
}  // namespace

std::string NombreMeshElegido(const char* extension) {
  if (meshActual == nullptr) return {};
  // Example: level title-ng.tr4, mesh 5, extension ".obj" gives "title-ng-mesh-5.obj"; the
  // extension is appended as given, dot included.
  return PrefijoNivel() + "mesh-" + std::to_string(nivelAbierto.indice) + extension;
}

std::string NombreObjetoElegido() {
  const trUsoMesh* uso = PrimerUso();
  return uso != nullptr ? PrefijoNivel() + NombreArchivoObjeto(uso->tipo, uso->id, uso->nombre)
                        : std::string();
}

std::string NombreObjetoNivel(trTipoObjeto tipo, std::int32_t indice) {
  const trObjetosNivel& o = nivelAbierto.objetos;
  // A negative index, an index past its table, or any other type gives an empty name.
  if (indice < 0) return {};
  const auto i = static_cast<std::size_t>(indice);
  if (tipo == trTipoObjeto::Movible && i < o.movibles.size())
    return PrefijoNivel() + NombreArchivoObjeto(tipo, o.movibles[i].id, o.movibles[i].nombre);
  if (tipo == trTipoObjeto::Estatico && i < o.estaticos.size())
    return PrefijoNivel() + NombreArchivoObjeto(tipo, o.estaticos[i].id, o.estaticos[i].nombre);
  return {};
}

std::string NombreSalaNivel(std::int32_t sala, bool invertido) {
  if (listaMeshes == nullptr) return {};
  // Room 3 of title-ng.tr4 gives "title-ng-room-3.glb".
  if (sala >= 0) return PrefijoNivel() + "room-" + std::to_string(sala) + ".glb";
  return PrefijoNivel() + (invertido ? "level-flipped.glb" : "level.glb");
}

std::string CarpetaGuardado() {
  // The folder last chosen in a save dialog wins; otherwise the level's own folder, made absolute,
  // or empty when that fails.
  if (!carpetaElegida.empty()) return carpetaElegida;
  if (listaMeshes == nullptr || nivelAbierto.archivo.empty()) return {};
  std::error_code error;
  const std::filesystem::path ruta = std::filesystem::absolute(nivelAbierto.archivo, error);
  return error ? std::string() : ruta.parent_path().string();
}

void AnotarCarpetaGuardado(const std::string& rutaElegida) {
  const std::string carpeta = std::filesystem::path(rutaElegida).parent_path().string();
  // A bare file name has no parent and leaves the remembered folder as it was.
  if (!carpeta.empty()) carpetaElegida = carpeta;
}

void DibujarVista() {
  if (dispositivoD3D != nullptr) nivelAbierto.Dibujar(*dispositivoD3D);
}

void LiberarRecursos() {
  // Observers are told first, while the level and device still exist.
  Avisar(&ObservadorVisor::antesDeLiberar);
  // Navigation, export and folder state return to what a fresh start has.
  restoRueda = 0;
  escritos.clear();
  carpetaElegida.clear();
  nivelAbierto.Cerrar();
  delete dispositivoD3D;
  // Nulled so that drawing, `PrepararVisor`, navigation and picture saving do nothing until a new
  // device is set.
  dispositivoD3D = nullptr;
  delete ratonD3D;
  ratonD3D = nullptr;
}
