#include "export/Exportar.h"

#include <utility>

#include "level/trSalas.h"

std::vector<NodoExportado> NodosDeMesh(int indice) {
  NodoExportado n;
  n.nombre = "mesh-" + std::to_string(indice);
  n.mesh = indice;
  return {n};
}

namespace {

// Every PrepararExportacion: rooms of `salas`, nodes and clips.
bool Preparar(const trNivel& nivel, const Lista_Mesh& lista, const std::vector<trSalaNivel>& salas,
              const std::vector<NodoExportado>& nodos,
              const std::vector<AnimacionExportada>& animaciones,
              const OpcionesExportacion& opciones, const std::string& ruta,
              ExportacionPreparada* preparada, std::string* motivo) {
  FormatoExportacion formato;
  if (!FormatoDeRuta(ruta, &formato)) {
    if (motivo) *motivo = ruta + ": la extensión debe ser .glb, .gltf u .obj";
    return false;
  }
  EscenaExportada escena;
  if (!ConstruirEscena(nivel, lista, salas, nodos, opciones, &escena, motivo)) return false;
  if (formato != FormatoExportacion::Obj &&
      !AgregarAnimaciones(animaciones, opciones.escala, &escena, motivo))
    return false;
  // The folder part, "/" included, or nothing for a bare name.
  ExportacionPreparada p;
  p.carpeta = ruta.substr(0, ruta.find_last_of('/') + 1);
  const std::string nombre = ruta.substr(p.carpeta.size());
  if (!ArchivosEscena(escena, formato, nombre, &p.archivos, motivo)) return false;
  p.triangulos = escena.triangulos;
  p.carasOmitidas = escena.carasOmitidas;
  p.triangulosDegenerados = escena.triangulosDegenerados;
  *preparada = std::move(p);
  return true;
}

}  // namespace

bool PrepararExportacion(const trNivel& nivel, const Lista_Mesh& lista,
                         const std::vector<NodoExportado>& nodos,
                         const OpcionesExportacion& opciones, const std::string& ruta,
                         ExportacionPreparada* preparada, std::string* motivo) {
  return Preparar(nivel, lista, {}, nodos, {}, opciones, ruta, preparada, motivo);
}

bool PrepararExportacion(const trNivel& nivel, const Lista_Mesh& lista,
                         const std::vector<trSalaNivel>& salas,
                         const std::vector<NodoExportado>& nodos,
                         const OpcionesExportacion& opciones, const std::string& ruta,
                         ExportacionPreparada* preparada, std::string* motivo) {
  return Preparar(nivel, lista, salas, nodos, {}, opciones, ruta, preparada, motivo);
}

bool PrepararExportacion(const trNivel& nivel, const Lista_Mesh& lista,
                         const std::vector<NodoExportado>& nodos,
                         const std::vector<AnimacionExportada>& animaciones,
                         const OpcionesExportacion& opciones, const std::string& ruta,
                         ExportacionPreparada* preparada, std::string* motivo) {
  return Preparar(nivel, lista, {}, nodos, animaciones, opciones, ruta, preparada, motivo);
}

std::vector<std::string> ExportacionPreparada::Rutas() const {
  std::vector<std::string> rutas;
  for (const ArchivoExportado& a : archivos) rutas.push_back(carpeta + a.nombre);
  return rutas;
}

bool EscribirExportacion(const ExportacionPreparada& preparada, ResumenExportacion* resumen,
                         std::string* motivo) {
  if (!GuardarArchivos(preparada.carpeta, preparada.archivos, motivo)) return false;
  if (resumen) {
    resumen->triangulos = preparada.triangulos;
    resumen->carasOmitidas = preparada.carasOmitidas;
    resumen->triangulosDegenerados = preparada.triangulosDegenerados;
    resumen->archivos = preparada.Rutas();
  }
  return true;
}

bool ExportarArchivo(const trNivel& nivel, const Lista_Mesh& lista,
                     const std::vector<NodoExportado>& nodos, const OpcionesExportacion& opciones,
                     const std::string& ruta, ResumenExportacion* resumen, std::string* motivo) {
  return ExportarArchivo(nivel, lista, {}, nodos, opciones, ruta, resumen, motivo);
}

bool ExportarArchivo(const trNivel& nivel, const Lista_Mesh& lista,
                     const std::vector<trSalaNivel>& salas, const std::vector<NodoExportado>& nodos,
                     const OpcionesExportacion& opciones, const std::string& ruta,
                     ResumenExportacion* resumen, std::string* motivo) {
  ExportacionPreparada preparada;
  return PrepararExportacion(nivel, lista, salas, nodos, opciones, ruta, &preparada, motivo) &&
         EscribirExportacion(preparada, resumen, motivo);
}

bool ExportarArchivo(const trNivel& nivel, const Lista_Mesh& lista,
                     const std::vector<NodoExportado>& nodos,
                     const std::vector<AnimacionExportada>& animaciones,
                     const OpcionesExportacion& opciones, const std::string& ruta,
                     ResumenExportacion* resumen, std::string* motivo) {
  ExportacionPreparada preparada;
  return PrepararExportacion(nivel, lista, nodos, animaciones, opciones, ruta, &preparada,
                             motivo) &&
         EscribirExportacion(preparada, resumen, motivo);
}

bool PrepararMovible(const trNivel& nivel, const Lista_Mesh& lista, const trObjetoMovible& movible,
                     const OpcionesMovible& eleccion, const OpcionesExportacion& opciones,
                     const std::string& ruta, ExportacionPreparada* preparada,
                     std::string* motivo) {
  std::vector<NodoExportado> nodos;
  std::vector<AnimacionExportada> animaciones;
  FormatoExportacion formato;
  // An OBJ has no clips: they are not even built.
  const bool clips = !FormatoDeRuta(ruta, &formato) || formato != FormatoExportacion::Obj;
  return NodosDeMovible(nivel, movible, &nodos, motivo, eleccion.pose) &&
         (!clips || AnimacionesDeMovible(movible, eleccion, &animaciones, motivo)) &&
         PrepararExportacion(nivel, lista, nodos, animaciones, opciones, ruta, preparada, motivo);
}
