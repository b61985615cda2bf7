// The levels every benchmark measures: a generated level of realistic size
// (a few MB, hundreds of meshes), written to a temporary file for the run, and
// each level in the shared levels folder when it exists.
#pragma once

#include <string>
#include <vector>

struct NivelBanco {
  std::string nombre;  // "generado", or the file name
  std::string ruta;
};

const std::vector<NivelBanco>& NivelesBanco();

// The level the ratio lines compare on: the real level with the most bytes
// to inflate (the sum of its chunks' stored sizes) when the shared levels
// folder has one, else the generated level; empty when there is none.
std::string NivelDeRatios();

// A generated level of 300 texture pages whose content deflates like real
// pages, measured apart from the others. Written to a temporary file the
// first time it is asked for (it takes a few seconds), so that runs that
// filter it out do not pay for it.
const std::string& RutaNivelDe300Paginas();
