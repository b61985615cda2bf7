// One call from a level to files on disk: what the CLI and the viewer use,
// so that both write the same bytes for the same request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/ArchivosExportados.h"
#include "export/EscenaExportada.h"
#include "export/ObjetosExportados.h"

class Lista_Mesh;
struct trNivel;
struct trSalaNivel;

// What an export did, for the caller to report.
struct ResumenExportacion {
  std::int64_t triangulos = 0;
  std::int64_t carasOmitidas = 0;
  std::int64_t triangulosDegenerados = 0;  // EscenaExportada::triangulosDegenerados
  std::vector<std::string> archivos;       // paths written, the requested one first
};

// The node list of one mesh on its own: a root named "mesh-N", unmoved.
std::vector<NodoExportado> NodosDeMesh(int indice);

// Builds the export of `nodos` (ConstruirEscena) and writes it to `ruta`, in
// the format its extension names (FormatoDeRuta), with its companion files
// beside it. Returns false with a Spanish reason, writing nothing, for an
// unknown extension or a scene that cannot be built; false with a reason
// when a file cannot be written (GuardarArchivos: then none is).
bool ExportarArchivo(const trNivel& nivel, const Lista_Mesh& lista,
                     const std::vector<NodoExportado>& nodos, const OpcionesExportacion& opciones,
                     const std::string& ruta, ResumenExportacion* resumen, std::string* motivo);
// The same for nodes that may hold rooms of `salas` (see ConstruirEscena).
bool ExportarArchivo(const trNivel& nivel, const Lista_Mesh& lista,
                     const std::vector<trSalaNivel>& salas, const std::vector<NodoExportado>& nodos,
                     const OpcionesExportacion& opciones, const std::string& ruta,
                     ResumenExportacion* resumen, std::string* motivo);

// The same in two steps, for a caller that looks at what would be written
// before writing it (the viewer asks before replacing files).
struct ExportacionPreparada {
  std::string carpeta;                     // "/" included, or empty
  std::vector<ArchivoExportado> archivos;  // the requested one first
  std::int64_t triangulos = 0;
  std::int64_t carasOmitidas = 0;
  std::int64_t triangulosDegenerados = 0;
  // Folder and name of each file, in order.
  std::vector<std::string> Rutas() const;
};
// Builds everything in memory and writes nothing; false with a Spanish
// reason as ExportarArchivo.
bool PrepararExportacion(const trNivel& nivel, const Lista_Mesh& lista,
                         const std::vector<NodoExportado>& nodos,
                         const OpcionesExportacion& opciones, const std::string& ruta,
                         ExportacionPreparada* preparada, std::string* motivo);
bool PrepararExportacion(const trNivel& nivel, const Lista_Mesh& lista,
                         const std::vector<trSalaNivel>& salas,
                         const std::vector<NodoExportado>& nodos,
                         const OpcionesExportacion& opciones, const std::string& ruta,
                         ExportacionPreparada* preparada, std::string* motivo);
// The same with clips over `nodos` (AgregarAnimaciones at the options'
// scale); a .glb or .gltf carries them, an .obj leaves them out.
bool PrepararExportacion(const trNivel& nivel, const Lista_Mesh& lista,
                         const std::vector<NodoExportado>& nodos,
                         const std::vector<AnimacionExportada>& animaciones,
                         const OpcionesExportacion& opciones, const std::string& ruta,
                         ExportacionPreparada* preparada, std::string* motivo);
bool ExportarArchivo(const trNivel& nivel, const Lista_Mesh& lista,
                     const std::vector<NodoExportado>& nodos,
                     const std::vector<AnimacionExportada>& animaciones,
                     const OpcionesExportacion& opciones, const std::string& ruta,
                     ResumenExportacion* resumen, std::string* motivo);

// A moveable as `export --moveable` writes it: its nodes at the pose
// `eleccion` names (NodosDeMovible) and the clips it names
// (AnimacionesDeMovible); false with their reason when either refuses.
bool PrepararMovible(const trNivel& nivel, const Lista_Mesh& lista, const trObjetoMovible& movible,
                     const OpcionesMovible& eleccion, const OpcionesExportacion& opciones,
                     const std::string& ruta, ExportacionPreparada* preparada, std::string* motivo);

// Writes what PrepararExportacion built.
bool EscribirExportacion(const ExportacionPreparada& preparada, ResumenExportacion* resumen,
                         std::string* motivo);
