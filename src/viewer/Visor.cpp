#include "viewer/Visor.h"

#include "render/dxDevice8.h"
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
