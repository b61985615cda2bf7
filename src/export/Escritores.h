// The writers behind ArchivosEscena, one per file family. Same contracts as
// ArchivosEscena; `stem` is the output's name without its extension.
#pragma once

#include <string>
#include <vector>

#include "export/ArchivosExportados.h"
#include "export/EscenaExportada.h"

// .glb (`binario`) or .gltf with STEM.bin and STEM.png.
bool ArchivosGltf(const EscenaExportada& escena, bool binario, const std::string& nombre,
                  const std::string& stem, std::vector<ArchivoExportado>* archivos,
                  std::string* motivo);

// .obj with STEM.mtl and STEM.png.
bool ArchivosObj(const EscenaExportada& escena, const std::string& nombre, const std::string& stem,
                 std::vector<ArchivoExportado>* archivos, std::string* motivo);

// The name a material goes by in every format: its blending and attribute,
// e.g. "recorte-a1-doble".
std::string NombreMaterial(const ClaveMaterial& clave);
