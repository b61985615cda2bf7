#include "viewer/Visor.h"

#include <algorithm>
#include <filesystem>

#include "level/trMesh.h"
#include "render/dxDevice8.h"
#include "scene/Encuadre.h"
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

bool AbrirNivel(const char* archivo, trRechazo* rechazo) {
  return nivelAbierto.Abrir(archivo, rechazo);
}

std::int32_t CantidadMeshes() { return nivelAbierto.CantidadMeshes(); }

void ConstruirPaginasYMeshes(bool paginas32) {
  nivelAbierto.ConstruirPaginasYMeshes(dispositivoD3D, paginas32);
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
