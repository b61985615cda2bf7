#include "export/Exportar.h"

#include "export/ArchivosExportados.h"

std::vector<NodoExportado> NodosDeMesh(int indice) {
  NodoExportado n;
  n.nombre = "mesh-" + std::to_string(indice);
  n.mesh = indice;
  return {n};
}

bool ExportarArchivo(const trNivel& nivel, const Lista_Mesh& lista,
                     const std::vector<NodoExportado>& nodos, const OpcionesExportacion& opciones,
                     const std::string& ruta, ResumenExportacion* resumen, std::string* motivo) {
  FormatoExportacion formato;
  if (!FormatoDeRuta(ruta, &formato)) {
    if (motivo) *motivo = ruta + ": la extensión debe ser .glb, .gltf u .obj";
    return false;
  }
  EscenaExportada escena;
  if (!ConstruirEscena(nivel, lista, nodos, opciones, &escena, motivo)) return false;
  // The folder part, "/" included, or nothing for a bare name.
  const std::string carpeta = ruta.substr(0, ruta.find_last_of('/') + 1);
  const std::string nombre = ruta.substr(carpeta.size());
  std::vector<ArchivoExportado> archivos;
  if (!ArchivosEscena(escena, formato, nombre, &archivos, motivo)) return false;
  if (!GuardarArchivos(carpeta, archivos, motivo)) return false;
  if (resumen) {
    resumen->triangulos = escena.triangulos;
    resumen->carasOmitidas = escena.carasOmitidas;
    resumen->archivos.clear();
    for (const ArchivoExportado& a : archivos) resumen->archivos.push_back(carpeta + a.nombre);
  }
  return true;
}
