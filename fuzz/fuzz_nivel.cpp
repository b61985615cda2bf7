// libFuzzer target for the level reader. Each input is tried three ways, so
// the parsers behind the zlib chunks are reached even though random bytes
// seldom make a valid stream:
//   - as a whole .tr4 file (LeerNivelMemoria, then LeerMeshes, LeerObjetos
//     and LeerSalas on the result, every moveable posed at the first and
//     last game frame of each of its animations, and the export of every
//     mesh and object (moveables with their clips), and of the whole level
//     in both states, into .glb and .obj bytes);
//   - as an inflated level data block (LeerDatosNivel, then the same);
//   - as mesh data (LeerMeshes).

#include <cstddef>
#include <cstdint>

#include "export/ArchivosExportados.h"
#include "export/EscenaExportada.h"
#include "export/ObjetosExportados.h"
#include "export/SalasExportadas.h"
#include "level/Lista_Mesh.h"
#include "level/trNivel.h"
#include "level/trObjetos.h"
#include "level/trPose.h"
#include "level/trSalas.h"

namespace {

// Walks the mesh data; when `nivel` is given, also resolves its objects
// against the list. Returns nothing: ASan and UBSan are the judges.
void RecorrerMeshes(const void* datos, std::size_t longitud, const trNivel* nivel = nullptr) {
  Lista_Mesh* lista = nullptr;
  LeerMeshes(datos, static_cast<std::uint32_t>(longitud), &lista);
  // Touch every record so a bad one shows under ASan. The sum wraps: hostile
  // counts and offsets may add up past any signed type.
  volatile std::uint32_t suma = 0;
  for (int i = 0; lista != nullptr && i < lista->Cantidad(); ++i) {
    trMesh* m = nullptr;
    lista->ObtenerMesh(i, &m);
    suma = suma + static_cast<std::uint32_t>(m->cantidadVertices) +
           static_cast<std::uint32_t>(m->vertices.size());
  }
  if (nivel != nullptr) {
    const trObjetosNivel objetos = LeerObjetos(*nivel, lista);
    for (const auto& usos : objetos.usos)
      suma = suma + static_cast<std::uint32_t>(TextoUsos(usos).size());
    for (const trObjetoMovible& m : objetos.movibles) {
      for (const trNodoArbol& n : m.nodos) suma = suma + static_cast<std::uint32_t>(n.dx);
      for (std::size_t k = 0; k < m.animaciones.size(); ++k) {
        const std::uint32_t cuadros = m.animaciones[k].cuadros;
        trPose pose;
        for (std::uint32_t f : {0u, cuadros == 0 ? 0u : cuadros - 1})
          if (PosarMovible(m, k, f, &pose))
            suma = suma + static_cast<std::uint32_t>(pose.rotaciones.size()) +
                   (pose.rotaciones.empty() || pose.rotaciones[0][3] > 0 ? 1u : 0u);
      }
    }
    for (const trProblemaObjeto& p : objetos.problemas)
      suma = suma + static_cast<std::uint32_t>(p.Texto().size());
    const trSalasNivel salas = LeerSalas(*nivel, objetos);
    for (const trSalaNivel& s : salas.salas)
      for (const trCaraSala& c : s.caras)
        for (int k = 0; k < c.esquinas; ++k)
          suma = suma + s.vertices[c.vertices[static_cast<std::size_t>(k)]].color;
    for (const trItemNivel& i : salas.items)
      suma = suma + objetos.movibles[static_cast<std::size_t>(i.movible)].cantidadMeshes;
    for (const trProblemaSala& p : salas.problemas)
      suma = suma + static_cast<std::uint32_t>(p.Texto().size());
  }
  delete lista;
}

// Builds the export of `nodos` (with `clips`) and its .glb and .obj bytes; a
// refusal is a fine outcome, a crash or a read out of bounds is not.
void Exportar(const trNivel& nivel, const Lista_Mesh& lista,
              const std::vector<NodoExportado>& nodos, const std::vector<trSalaNivel>& salas = {},
              const std::vector<AnimacionExportada>& clips = {}) {
  EscenaExportada escena;
  std::vector<ArchivoExportado> archivos;
  if (!ConstruirEscena(nivel, lista, salas, nodos, {}, &escena, nullptr)) return;
  AgregarAnimaciones(clips, kEscalaExportacion, &escena, nullptr);
  ArchivosEscena(escena, FormatoExportacion::Glb, "f.glb", &archivos, nullptr);
  ArchivosEscena(escena, FormatoExportacion::Obj, "f.obj", &archivos, nullptr);
}

// Every mesh as one root each in one scene, then every object, then the
// level normal and flipped.
void ExportarTodo(const trNivel& nivel, const Lista_Mesh* lista) {
  if (lista == nullptr) return;
  std::vector<NodoExportado> meshes;
  for (int i = 0; i < lista->Cantidad(); ++i) {
    NodoExportado n;
    n.mesh = i;
    meshes.push_back(n);
  }
  Exportar(nivel, *lista, meshes);
  const trObjetosNivel objetos = LeerObjetos(nivel, lista);
  std::vector<NodoExportado> nodos;
  std::vector<AnimacionExportada> clips;
  for (const trObjetoMovible& m : objetos.movibles)
    if (NodosDeMovible(nivel, m, &nodos, nullptr) && AnimacionesDeMovible(m, {}, &clips, nullptr))
      Exportar(nivel, *lista, nodos, {}, clips);
  for (const trObjetoEstatico& e : objetos.estaticos)
    if (NodosDeEstatico(e, &nodos, nullptr)) Exportar(nivel, *lista, nodos);
  const trSalasNivel salas = LeerSalas(nivel, objetos);
  for (bool volteado : {false, true})
    Exportar(nivel, *lista, NodosDeNivel(nivel, objetos, salas, volteado, nullptr), salas.salas);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  {
    trNivel nivel;
    if (LeerNivelMemoria(datos, tamano, &nivel)) {
      RecorrerMeshes(nivel.palabrasMesh.data(), 2 * nivel.palabrasMesh.size(), &nivel);
      Lista_Mesh* lista = nullptr;
      LeerMeshes(nivel.palabrasMesh.data(), 2 * nivel.cantidadPalabrasMesh, &lista);
      ExportarTodo(nivel, lista);
      delete lista;
    }
  }
  if (tamano <= UINT32_MAX) {
    trNivel nivel;
    nivel.bloque4.assign(datos, datos + tamano);
    nivel.tamanoBloque4 = static_cast<std::uint32_t>(tamano);
    if (LeerDatosNivel(&nivel))
      RecorrerMeshes(nivel.palabrasMesh.data(), 2 * nivel.palabrasMesh.size(), &nivel);
    RecorrerMeshes(datos, tamano);
  }
  return 0;
}
