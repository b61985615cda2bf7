#include "scene/NivelAbierto.h"

#include <memory>
#include <utility>
#include <vector>

#include "level/Lista_Mesh.h"
#include "render/dxDevice8.h"
#include "render/trTextura.h"
#include "scene/ConvertirMeshes.h"
#include "scene/Encuadre.h"

NivelAbierto::~NivelAbierto() { Cerrar(); }

bool NivelAbierto::Abrir(const char* ruta, trRechazo* rechazo) {
  // Read into a record of its own: a refused file must leave the open level
  // exactly as it was.
  auto leido = std::make_unique<trNivel>();
  if (!LeerNivel(ruta, leido.get(), rechazo)) return false;
  Reemplazar(std::move(*leido));
  archivo = ruta;
  return true;
}

bool NivelAbierto::AbrirMemoria(const std::uint8_t* datos, std::size_t longitud,
                                trRechazo* rechazo) {
  auto leido = std::make_unique<trNivel>();
  if (!LeerNivelMemoria(datos, longitud, leido.get(), rechazo)) return false;
  Reemplazar(std::move(*leido));
  archivo.clear();
  return true;
}

namespace {

// Gives a chunk's storage back; its size field keeps the inflated size.
void Soltar(trBytes& bloque) { trBytes().swap(bloque); }

}  // namespace

void NivelAbierto::Reemplazar(trNivel&& leido) {
  // The mesh data is counted in 16-bit words; LeerMeshes takes bytes.
  const auto longitud = static_cast<std::uint32_t>(2u * leido.palabrasMesh.size());
  Lista_Mesh* nueva = nullptr;
  if (!LeerMeshes(leido.palabrasMesh.data(), longitud, &nueva) || nueva == nullptr)
    nueva = new Lista_Mesh();  // no mesh data: a level with no meshes
  Cerrar();
  nivel = std::move(leido);
  lista = nueva;
  objetos = LeerObjetos(nivel, lista);
  salas = LeerSalas(nivel, objetos);
  // Chunk 4 lives on in the sections parsed from it, and chunk 3 is never used.
  Soltar(nivel.bloque3);
  Soltar(nivel.bloque4);
}

void NivelAbierto::ConstruirPaginasYMeshes(dxDevice8* dispositivo, bool paginas32,
                                           bool materiales) {
  ConstruirPaginas(dispositivo, paginas32, materiales);
  ConstruirMeshes(dispositivo);
}

void NivelAbierto::ConstruirPaginas(dxDevice8* dispositivo, bool paginas32, bool materiales) {
  // Buffers already converted refer to the pages there are: never replace
  // them under the buffers.
  if (dispositivo == nullptr || lista == nullptr || paginas != nullptr) return;
  paginas = new trTextura(&nivel);
  if (paginas32)
    paginas->CargarPaginas32(dispositivo, materiales);
  else
    paginas->CargarPaginas16(dispositivo, materiales);
  // Pages are rebuilt at the depth they were built with, and the export
  // reads chunk 1 whenever it holds a page: chunk 2 is read no more.
  if (paginas32 && nivel.CantidadPaginas() > 0) Soltar(nivel.bloque2);
  paginas32_ = paginas32;
  materiales_ = materiales;
  convertidos = false;
}

void NivelAbierto::ConstruirMeshes(dxDevice8* dispositivo) {
  if (dispositivo == nullptr || lista == nullptr || paginas == nullptr || convertidos) return;
  ConvertirMeshes(*lista, dispositivo, paginas, nivel, nullptr, {.materiales = materiales_});
  convertidos = true;
}

bool NivelAbierto::ReconstruirConMateriales(dxDevice8* dispositivo, bool materiales) {
  if (dispositivo == nullptr || lista == nullptr || paginas == nullptr) return false;
  // The buffers refer to the pages: they go first.
  vista.buffer = nullptr;
  lista->InstalarBuffers(std::vector<dxBufferTextura*>(lista->Cantidad(), nullptr));
  delete paginas;
  paginas = nullptr;
  ConstruirPaginasYMeshes(dispositivo, paginas32_, materiales);
  // The records stay, so `mesh` and `indice` still name the selection.
  if (mesh != nullptr) vista.buffer = lista->ObtenerBuffer(indice);
  return true;
}

std::int32_t NivelAbierto::CantidadMeshes() const {
  return lista != nullptr ? lista->Cantidad() : 0;
}

bool NivelAbierto::ElegirMesh(std::int32_t elegida, dxDevice8* dispositivo) {
  trMesh* elegido = nullptr;
  if (lista == nullptr || !lista->ObtenerMesh(elegida, &elegido) || elegido == nullptr)
    return false;
  mesh = elegido;
  indice = elegida;
  if (dispositivo != nullptr) SeleccionarMesh(*dispositivo, *elegido);
  vista.buffer = lista->ObtenerBuffer(elegida);
  return true;
}

bool NivelAbierto::Encuadrar(float aspecto, int ancho, int alto) {
  return mesh != nullptr && EncuadrarMesh(*mesh, aspecto, &vista, ancho, alto);
}

void NivelAbierto::Dibujar(dxDevice8& dispositivo, std::int32_t modo) const {
  DibujarCuadro(dispositivo, vista, mesh, modo);
}

bool NivelAbierto::Capturar(dxDevice8& dispositivo, std::int32_t* ancho, std::int32_t* alto,
                            std::vector<std::uint8_t>* rgba) const {
  return CapturarCuadro(dispositivo, vista, mesh, ancho, alto, rgba);
}

void NivelAbierto::Cerrar() {
  vista.buffer = nullptr;
  mesh = nullptr;
  indice = -1;
  delete lista;
  lista = nullptr;
  delete paginas;
  paginas = nullptr;
  objetos = {};
  salas = {};
}
