// EscribirNivel: the level record, as LeerNivel fills it, written back as a
// .tr4 file that reads the same.
//
//   trNivel nivel;
//   LeerNivel("a.tr4", &nivel, &rechazo);
//   nivel.objetosTextura.push_back(t);        // sections changed in memory
//   trFalloEscritura fallo;
//   if (!EscribirNivel(nivel, "b.tr4", &fallo))
//     std::fprintf(stderr, "%s\n", TextoFalloEscritura(fallo).c_str());
//
// What is written, in file order (see trNivel.h for the layout):
//   header     the version and the three page counts as the record holds them
//              (how the pages split into room, object and bump pages is not
//              in the chunks)
//   chunks 1-3 each vector compressed; a page chunk whose inflated bytes were
//              given back (its vector empty, its size field not 0) is written
//              as the stream kept from the file (flujoBloque2, flujoBloque3)
//   chunk 4    the data block laid out from the section vectors in file
//              order, every count and size worked out from the vectors, never
//              copied from a count field: each room's element counts and its
//              data word count (its four counts and their elements, in 16-bit
//              words), its light count (46-byte records); each section's count
//              (mesh data in 16-bit words, mesh trees in int32s, frames in
//              words), the zones after the overlaps, one per box; the demo
//              data count, or in the later tools' layout the sound map's own
//              count (mapaSonidoContado); the markers, the trailing bytes and
//              the bytes after them (restoDatos) as read
//   samples    the sample count and the sample block as read, with any
//              footer of later level tools, byte for byte
// The four chunks are deflated with libdeflate at level 7, each on a thread
// of its own: on the real levels at hand the file comes out a little smaller
// than the original (level 6 makes it up to 0.8 % larger).
//
// The record is only read. A record that LeerNivel filled without a warning
// is written so that reading the file gives it back equal but for the
// compressed sizes and streams; one changed in memory reads back as
// AjustarCuentas leaves it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "level/trNivel.h"
#include "platform/archivos/EscrituraAtomica.h"

// Why a record was not written.
enum class trMotivoEscritura : std::uint8_t {
  // What reading left out would be lost:
  ColaCortada,       // the data block's tail was left out from `seccion` on
  MuestrasCortadas,  // the sample block holds `valor` whole samples of the `limite` counted
  SinBytes,          // chunk `seccion` was given back and no stream of it is kept
  // The record cannot be laid out as a file that reads back the same:
  CuentaGrande,  // `seccion` (room `sala`) has `valor` elements, past the `limite` its count holds
  Sectores,      // room `sala` has `valor` sectors, not its `limite` = z x x
  Luces,         // room `sala`'s lights are `valor` bytes, not whole 46-byte records
  Zonas,         // `valor` zones for `limite` boxes
  MapaSonido,    // `valor` sound map entries where the layout needs `limite` (370; 1 at least)
  DemoConMapaContado,  // `valor` demo data words in the layout that has none
  Pie,  // the layout and the file's footer disagree: `valor` 1, the later tools' layout in
        // a file without their footer; 0, demo data in a file with it
  DemasiadoGrande,  // `seccion` ("chunk_N", or empty for the file) would take `valor`
                    // bytes, past the `limite` a reader accepts
  // The file could not be written:
  Sistema,  // `archivo` says which step failed and the system's reason
};

struct trFalloEscritura {
  trMotivoEscritura motivo = trMotivoEscritura::Sistema;
  std::string_view seccion;  // a key name as trRechazo gives it; always a static string
  std::int32_t sala = -1;
  std::uint64_t valor = 0;
  std::uint64_t limite = 0;
  FalloArchivo archivo;  // for Sistema
};

// Told how far a write has gone, from 0 to 1, on the thread that called the
// writer, the values never going down; compressing the chunks is the first
// nine tenths, 1 comes once the bytes are in place. An exception it throws
// reaches the caller once the chunks' threads are done, with nothing written.
using trProgresoEscritura = std::function<void(double fraccion)>;

// Lays `nivel` out as a .tr4 file into `*bytes` (replaced whole). Returns
// true on success. Returns false, leaving `*bytes` as it was and filling
// `*fallo` when given, when the record cannot be written faithfully (a
// warning of its read, a count past its field, vectors that disagree; see
// trMotivoEscritura). Allocation failure propagates as std::bad_alloc.
bool EscribirNivelMemoria(const trNivel& nivel, std::vector<std::uint8_t>* bytes,
                          trFalloEscritura* fallo = nullptr,
                          const trProgresoEscritura& progreso = {});

// The same bytes into the file `archivo`, through EscribirArchivoAtomico:
// a temporary file beside it, flushed, renamed over it (a link is followed,
// the permissions kept). On any refusal or failure the file is as it was,
// no temporary file is left, and `*fallo` says why (for Sistema, the step
// and the system's reason).
bool EscribirNivel(const trNivel& nivel, const char* archivo, trFalloEscritura* fallo = nullptr,
                   const trProgresoEscritura& progreso = {});

// Sets every count and size field the writer works out (the rooms' counts
// and data word counts, the sections' counts, the demo data count, chunk
// 4's size) to what it would write, so that `*nivel` equals what reading
// the written file gives, stored compressed sizes and streams aside. Does
// nothing else; a record the writer refuses is left with counts that
// describe its vectors as far as they can.
void AjustarCuentas(trNivel* nivel);

// The refusal in Spanish, saying what would be lost or what does not fit
// ("la cola de los datos del nivel se dejó fuera al leerlo, desde mapa de
// sonido: se perdería"), or the file's failure as TextoFalloArchivo gives it.
std::string TextoFalloEscritura(const trFalloEscritura& fallo);
