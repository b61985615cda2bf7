// EscrituraAtomica: a file written whole or not at all.
//
//   FalloArchivo fallo;
//   if (!EscribirArchivoAtomico("nivel.tr4", {{cabecera.data(), cabecera.size()},
//                                            {cuerpo.data(), cuerpo.size()}}, &fallo))
//     std::fprintf(stderr, "%s\n", TextoFalloArchivo(fallo).c_str());
//
// The bytes go to a new temporary file in the destination's folder, which
// is flushed to disk and then renamed over the destination; the folder is
// flushed last, so the new name survives a crash. Readers of the destination
// see the old file or the new one, never a mix. A symbolic link is followed
// to the file it names (the link stays a link), and an existing file's
// permission bits and, where the system allows it, its owner are kept; a new
// file gets 0666 less the umask, as open(2) would give it.
//
// A process that writes with a file-size limit (RLIMIT_FSIZE) must ignore
// SIGXFSZ for the failed write to be reported rather than kill it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// One run of bytes of the file; the runs are written one after another.
struct TrozoArchivo {
  const std::uint8_t* datos = nullptr;
  std::size_t tamano = 0;
};

// The step that failed, in the order they run.
enum class PasoArchivo : std::uint8_t {
  Destino,        // looking the destination up (a link that loops, a missing folder)
  NoEsArchivo,    // the destination exists and is not a regular file (a folder, a device)
  Crear,          // creating the temporary file
  Escribir,       // writing it (a full disk, a file-size limit)
  Volcar,         // flushing it to disk, or closing it
  Permisos,       // giving it the destination's permission bits
  Reemplazar,     // renaming it over the destination
  VolcarCarpeta,  // flushing the folder: the new file is already in place
};

// Why a write failed.
struct FalloArchivo {
  PasoArchivo paso = PasoArchivo::Destino;
  int error = 0;     // errno of the failing call; 0 for NoEsArchivo
  std::string ruta;  // the path the step was about (destination, temporary file or folder)
};

// Writes the runs `trozos` as the whole content of the file `ruta`.
//
// Returns true once the new content is in place and on disk. Returns false
// and fills `*fallo` (when not null) with the step, the errno and the path;
// for every step but VolcarCarpeta the destination is then exactly as it
// was (absent if it was absent) and the temporary file is gone. The runs
// are only read and may be released after the call.
bool EscribirArchivoAtomico(const std::string& ruta, std::span<const TrozoArchivo> trozos,
                            FalloArchivo* fallo = nullptr);
bool EscribirArchivoAtomico(const std::string& ruta, std::initializer_list<TrozoArchivo> trozos,
                            FalloArchivo* fallo = nullptr);
bool EscribirArchivoAtomico(const std::string& ruta, const std::vector<std::uint8_t>& bytes,
                            FalloArchivo* fallo = nullptr);

// The failure in Spanish: what was being done, the path and the system's
// reason ("no se puede escribir el archivo temporal /a/.b.tr4.1a2b.tmp: No
// space left on device").
std::string TextoFalloArchivo(const FalloArchivo& fallo);
