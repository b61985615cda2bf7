// trRechazo: why a level file was refused, as a value.
//
// The reader fills one in where it stops and keeps no prose: the viewer's
// message box and the CLI (stderr, JSON) are the only places that turn it
// into words, with TextoRechazo.
//
// Usage:
//   trRechazo rechazo;
//   if (!LeerNivel(ruta, &nivel, &rechazo)) {
//     if (rechazo.tipo == trTipoRechazo::NoEsTr4) ...
//     std::fprintf(stderr, "%s\n", TextoRechazo(rechazo).c_str());
//   }
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What kind of file was refused; the order is the order of the checks.
enum class trTipoRechazo : std::uint8_t {
  Ilegible,     // the system refused it: missing, a directory, no permission
  NoEsTr4,      // empty, shorter than the header, another version word, a later game's layout
  NoSoportado,  // the encrypted variant, version word "TR4c"
  Danado,       // a "TR4\0" file that is cut short, corrupt or whose counts run past its end
};

// What broke, for the words of the message.
enum class trFalloRechazo : std::uint8_t {
  Sistema,           // the OS call failed: errorSistema holds errno
  NoEsArchivo,       // not a regular file (a device, a pipe)
  Vacio,             // the file has no byte
  CabeceraCorta,     // fewer than the 10 bytes of the header; valor = file size
  Version,           // valor = the version word read
  Cifrado,           // the "TR4c" version word
  DemasiadoGrande,   // more than 4 GiB: valor = file size
  FormatoPosterior,  // chunk 4 stored uncompressed, as later games do
  Corte,             // the data ends inside the section; valor = bytes there are
  ComprimidoLargo,   // a chunk's compressed size passes the file's end; valor = that size
  TamanoImposible,   // a chunk's declared inflated size cannot come from its stream; valor = it
  InfladoLargo,      // the stream inflates to more than the declared size
  ZlibCorrupto,      // the stream is not valid zlib/deflate
};

// Where `offset` counts from.
enum class trOrigenOffset : std::uint8_t {
  Ninguno,     // there is no offset
  Archivo,     // a byte offset in the file
  DatosNivel,  // a byte offset in the inflated level data block (chunk 4)
};

struct trRechazo {
  trTipoRechazo tipo = trTipoRechazo::Danado;
  trFalloRechazo fallo = trFalloRechazo::Corte;
  // The part of the file, by the key names `varidazir-cli info --json` uses:
  // "header", "chunk_1" .. "chunk_4", "samples" (the sample count), and the
  // data block's sections ("rooms", "mesh_data_words", "object_textures",
  // ..., plus "leading_value", "sprite_marker", "zones",
  // "object_texture_marker", "sound_map", "trailing_bytes"). Empty when the
  // refusal is about the whole file. Always a static string.
  std::string_view seccion;
  trOrigenOffset origen = trOrigenOffset::Ninguno;
  std::uint64_t offset = 0;  // where the section starts or breaks; meaningless without origen
  std::int32_t sala = -1;    // for "rooms": the room that broke
  std::uint64_t valor = 0;   // the figure the fallo names (see trFalloRechazo)
  int errorSistema = 0;      // errno when the system refused, else 0
};

// The Spanish name of section `clave` (a key of trRechazo::seccion), "sala
// N" for "rooms" with a room; the key itself when it is not one.
std::string EtiquetaSeccion(std::string_view clave, std::int32_t sala = -1);

// "not_tr4", "unsupported", "damaged" or "unreadable".
const char* NombreTipoRechazo(trTipoRechazo tipo);

// "file", "level_data", or null for Ninguno.
const char* NombreOrigenOffset(trOrigenOffset origen);

// What broke and where, in Spanish, without the kind ("bloque 2: datos zlib
// corruptos, en el offset 1234 del archivo").
std::string DescribirRechazo(const trRechazo& rechazo);

// The whole message in Spanish, kind first: "no es un nivel de Tomb Raider
// 4: …", "nivel no soportado: …", "nivel dañado: …", "no se puede leer el
// archivo: Permission denied".
std::string TextoRechazo(const trRechazo& rechazo);
