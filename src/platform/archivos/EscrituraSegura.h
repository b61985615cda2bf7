// Files a user keeps, written whole or not at all.
//
//   std::string motivo;
//   std::size_t fallido;
//   if (!EscribirArchivos({{"m.gltf", gltf}, {"m.bin", bin}}, &motivo, &fallido))
//     std::fprintf(stderr, "no se puede escribir %s: %s\n", ruta[fallido], motivo);
//
// Each file goes to a temporary file beside its destination (beside the file
// a symbolic link names, for a link), is flushed to disk, and only when every
// one of them is whole are they renamed over their destinations, and the
// folders flushed. A destination that exists keeps its permissions; a new
// one gets the usual ones (0666 less the umask).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct ArchivoPorEscribir {
  std::string ruta;
  std::span<const std::uint8_t> bytes;  // must stay valid during the call
};

// Writes every file of `archivos` as above. True when all were written. On
// a failure before the renames (a folder that cannot take a file, a full
// disk, a size limit) every destination is as it was and no temporary file
// stays; false with the system's reason (strerror) in `motivo` and the
// index of the file it concerns in `fallido`. A rename that fails (rare once
// the temporary files are whole) stops there: the files renamed before it
// are the new ones, the rest as they were.
bool EscribirArchivos(const std::vector<ArchivoPorEscribir>& archivos,
                      std::string* motivo = nullptr, std::size_t* fallido = nullptr);

// The same for one file.
bool EscribirArchivo(const std::string& ruta, std::span<const std::uint8_t> bytes,
                     std::string* motivo = nullptr);
