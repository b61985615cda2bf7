#include "viewer/Visor.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "export/Exportar.h"
#include "export/ObjetosExportados.h"
#include "level/trMesh.h"
#include "level/trRechazo.h"
#include "render/dxDevice8.h"
#include "render/trTextura.h"
#include "scene/Encuadre.h"
#include "scene/VisorSinPantalla.h"
#include "viewer/MouseD3D.h"

dxMain contextoD3D;
TForm1* Form1 = nullptr;
dxDevice8* dispositivoD3D = nullptr;
MouseD3D* ratonD3D = nullptr;
NivelAbierto nivelAbierto;
trNivel& nivelActual = nivelAbierto.nivel;
Lista_Mesh*& listaMeshes = nivelAbierto.lista;
trTextura*& texturasNivel = nivelAbierto.paginas;
VistaMesh& VistaActual = nivelAbierto.vista;
trMesh*& meshActual = nivelAbierto.mesh;
bool exportarIluminado = false;

bool AbrirNivel(const char* archivo, trRechazo* rechazo) {
  return nivelAbierto.Abrir(archivo, rechazo);
}

std::int32_t CantidadMeshes() { return nivelAbierto.CantidadMeshes(); }

namespace {
bool materialesJuego = false;

// Game materials need pages with alpha at the depth the pages have; a
// device without that format draws as designed.
bool MaterialesPosibles(bool paginas32) {
  return materialesJuego &&
         contextoD3D.SoportaTextura(paginas32 ? D3DFMT_A8R8G8B8 : D3DFMT_A1R5G5B5);
}
}  // namespace

void ConstruirPaginasYMeshes(bool paginas32) {
  nivelAbierto.ConstruirPaginasYMeshes(dispositivoD3D, paginas32, MaterialesPosibles(paginas32));
}

void PonerMaterialesJuego(bool activos) {
  materialesJuego = activos;
  if (nivelAbierto.paginas == nullptr) return;
  nivelAbierto.ReconstruirConMateriales(dispositivoD3D,
                                        MaterialesPosibles(nivelAbierto.paginas->Es32Bits()));
}

bool ElegirMesh(int indice) { return nivelAbierto.ElegirMesh(indice, dispositivoD3D); }

namespace {
float aspectoVisor = 1.0f;

// The view's five navigation fields into the mouse accumulator, whose drags
// copy them back on every move (the pan there is a twentieth of the view's).
void CopiarVistaAlRaton() {
  if (ratonD3D != nullptr)
    ratonD3D->PonerValores(VistaActual.rotY, VistaActual.rotX, VistaActual.escala,
                           VistaActual.panX / 20.0f, VistaActual.panY / 20.0f);
}
}  // namespace

void PrepararVisor(float aspecto) {
  aspectoVisor = aspecto;
  if (dispositivoD3D != nullptr) PrepararDispositivo(*dispositivoD3D, aspecto);
}

bool EncuadrarSeleccion() {
  if (VistaActual.buffer == nullptr || !nivelAbierto.Encuadrar(aspectoVisor)) return false;
  CopiarVistaAlRaton();
  return true;
}

void ReiniciarNavegacion() {
  ReiniciarVista(&VistaActual);
  CopiarVistaAlRaton();
}

void NavegarConTeclas(std::int32_t pixelesRotY, std::int32_t pixelesRotX,
                      std::int32_t pixelesZoom) {
  if (ratonD3D == nullptr) return;
  ratonD3D->Empujar(pixelesRotY, pixelesRotX, pixelesZoom);
  VistaActual.rotY = ratonD3D->RotY();
  VistaActual.rotX = ratonD3D->RotX();
  VistaActual.escala = ratonD3D->Zoom();
}

std::string TextoUsosMesh(std::int32_t indice) {
  const auto& usos = nivelAbierto.objetos.usos;
  if (indice < 0 || static_cast<std::size_t>(indice) >= usos.size()) return TextoUsos({});
  return TextoUsos(usos[static_cast<std::size_t>(indice)]);
}

std::vector<std::string> LineasInformacion() {
  std::vector<std::string> lineas;
  if (listaMeshes == nullptr) return lineas;
  const std::string nombre = std::filesystem::path(nivelAbierto.archivo).filename().string();
  lineas.push_back(nombre + ": " + std::to_string(CantidadMeshes()) + " meshes, " +
                   std::to_string(nivelActual.CantidadPaginas()) + " páginas");
  if (meshActual != nullptr) {
    const trMesh& m = *meshActual;
    const int caras =
        std::max<int>(m.cantidadRectangulos, 0) + std::max<int>(m.cantidadTriangulos, 0);
    lineas.push_back("Mesh " + std::to_string(nivelAbierto.indice) + ": " +
                     std::to_string(std::max<int>(m.cantidadVertices, 0)) + " vértices, " +
                     std::to_string(caras) + " caras");
    lineas.push_back(TextoUsosMesh(nivelAbierto.indice));
  }
  if (!nivelActual.advertencia.empty()) lineas.push_back(nivelActual.advertencia);
  return lineas;
}

namespace {
// The first user of the selected mesh, or null.
const trUsoMesh* PrimerUso() {
  const auto& usos = nivelAbierto.objetos.usos;
  const std::int32_t i = nivelAbierto.indice;
  if (meshActual == nullptr || i < 0 || static_cast<std::size_t>(i) >= usos.size() ||
      usos[static_cast<std::size_t>(i)].empty())
    return nullptr;
  return &usos[static_cast<std::size_t>(i)].front();
}

bool Exportar(const std::vector<NodoExportado>& nodos, const std::string& ruta,
              std::string* motivo) {
  ResumenExportacion resumen;
  OpcionesExportacion opciones;
  opciones.materialesIluminados = exportarIluminado;
  return ExportarArchivo(nivelActual, *listaMeshes, nodos, opciones, ruta, &resumen, motivo);
}

const char* const kNadaElegido = "no hay ningún mesh elegido";
}  // namespace

bool ExportarMeshElegido(const std::string& ruta, std::string* motivo) {
  if (meshActual == nullptr || listaMeshes == nullptr) {
    *motivo = kNadaElegido;
    return false;
  }
  return Exportar(NodosDeMesh(nivelAbierto.indice), ruta, motivo);
}

bool ExportarObjetoElegido(const std::string& ruta, std::string* motivo) {
  const trUsoMesh* uso = PrimerUso();
  if (uso == nullptr) {
    *motivo = meshActual == nullptr ? kNadaElegido : "ningún objeto usa este mesh";
    return false;
  }
  const trObjetosNivel& o = nivelAbierto.objetos;
  std::vector<NodoExportado> nodos;
  const bool colocado =
      uso->tipo == trTipoObjeto::Movible
          ? NodosDeMovible(nivelActual, o.movibles[static_cast<std::size_t>(uso->objeto)], &nodos,
                           motivo)
          : NodosDeEstatico(o.estaticos[static_cast<std::size_t>(uso->objeto)], &nodos, motivo);
  return colocado && Exportar(nodos, ruta, motivo);
}

bool GuardarImagenVista(const std::string& ruta, std::string* motivo) {
  if (texturasNivel == nullptr || nivelAbierto.archivo.empty()) {
    *motivo = "no hay ningún nivel dibujado";
    return false;
  }
  // The viewer's own frame code on an offscreen window: what
  // `varidazir-cli render` draws for the same level, mesh and view.
  std::unique_ptr<VisorSinPantalla> visor =
      VisorSinPantalla::Crear(kAnchoPanel, kAltoPanel, motivo);
  if (!visor) return false;
  trRechazo rechazo;
  if (!visor->Abrir(nivelAbierto.archivo.c_str(), !texturasNivel->Es32Bits(), &rechazo,
                    nivelAbierto.Materiales())) {
    *motivo = TextoRechazo(rechazo);
    return false;
  }
  NivelAbierto& copia = visor->nivel;
  if (meshActual != nullptr) copia.ElegirMesh(nivelAbierto.indice, &visor->Dispositivo());
  dxBufferTextura* buffer = copia.vista.buffer;
  copia.vista = VistaActual;
  copia.vista.buffer = buffer;
  copia.Dibujar(visor->Dispositivo());
  return visor->Ventana().GuardarPNG(ruta, motivo);
}

std::string NombreMeshElegido(const char* extension) {
  if (meshActual == nullptr) return {};
  return "mesh-" + std::to_string(nivelAbierto.indice) + extension;
}

std::string NombreObjetoElegido() {
  const trUsoMesh* uso = PrimerUso();
  return uso != nullptr ? NombreArchivoObjeto(uso->tipo, uso->id, uso->nombre) : std::string();
}

void DibujarVista() {
  if (dispositivoD3D != nullptr) nivelAbierto.Dibujar(*dispositivoD3D);
}

void LiberarRecursos() {
  nivelAbierto.Cerrar();
  delete dispositivoD3D;
  dispositivoD3D = nullptr;
  delete ratonD3D;
  ratonD3D = nullptr;
}
