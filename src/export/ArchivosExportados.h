// The files an export writes: glTF 2.0 (.glb with everything inside, or
// .gltf with its .bin and .png beside it) and Wavefront OBJ (.obj, .mtl,
// .png), built in memory first so that the same scene always gives the same
// bytes, whoever writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EscenaExportada;

struct ArchivoExportado {
  std::string nombre;  // a file name without folders, for the output's folder
  std::vector<std::uint8_t> bytes;
};

enum class FormatoExportacion { Glb, Gltf, Obj };

// The format an output path's extension names (.glb, .gltf, .obj, any
// case); false when it names none of them.
bool FormatoDeRuta(const std::string& ruta, FormatoExportacion* formato);

// The files of `escena` in `formato`, the first named `nombre` (the output's
// file name, extension included); the others take its stem: STEM.bin and
// STEM.png beside a .gltf, STEM.mtl and STEM.png beside an .obj (no image
// when the scene has no faces). Every node carries its name; materials are
// unlit (KHR_materials_unlit) unless the scene asks for lit ones (metallic 0,
// roughness 1, the same texture), cut-outs alpha-tested at 0.5, blended
// materials marked "extras": {"tr_blend": "additive"}. OBJ has no node tree:
// each node's triangles are written placed where the tree puts them. False
// with a reason when the atlas cannot be encoded.
bool ArchivosEscena(const EscenaExportada& escena, FormatoExportacion formato,
                    const std::string& nombre, std::vector<ArchivoExportado>* archivos,
                    std::string* motivo);

// Writes `archivos` into the folder `carpeta` (empty: the current one), all
// of them whole or none (EscribirArchivos: temporary files beside them,
// renamed over them once every one is written). False with a Spanish
// reason naming the file and giving the system's reason, e.g. "no se puede
// escribir out/m.glb: Permission denied"; the files are then as they were.
bool GuardarArchivos(const std::string& carpeta, const std::vector<ArchivoExportado>& archivos,
                     std::string* motivo);
