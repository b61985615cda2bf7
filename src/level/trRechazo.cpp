/*
 * Turns a level rejection record into Spanish text, and names its kind and offset origin with
 * short English codes. TextoRechazo puts a phrase chosen by kind before DescribirRechazo. That
 * text holds the section label (from kSecciones, or a room number), then the failure phrase from
 * Que, then the offset and what it counts from.
 */
#include "level/trRechazo.h"

#include <cstdio>
#include <cstring>

namespace {

struct NombreSeccion {
  std::string_view clave;
  const char* texto;
};

// The Spanish label of each section key, as `varidazir-cli info` prints it.
constexpr NombreSeccion kSecciones[] = {
    {"header", "cabecera"},
    {"chunk_1", "bloque 1"},
    {"chunk_2", "bloque 2"},
    {"chunk_3", "bloque 3"},
    {"chunk_4", "bloque 4"},
    {"samples", "cantidad de muestras"},
    {"leading_value", "valor inicial"},
    {"rooms", "salas"},
    {"floor_data", "datos de suelo"},
    {"mesh_data_words", "palabras de mesh"},
    {"mesh_pointers", "punteros de mesh"},
    {"animations", "animaciones"},
    {"state_changes", "cambios de estado"},
    {"anim_dispatches", "despachos de animación"},
    {"anim_commands", "comandos de animación"},
    {"mesh_trees", "árboles de mesh"},
    {"frames", "cuadros"},
    {"moveables", "movibles"},
    {"static_meshes", "meshes estáticos"},
    {"sprite_marker", "marca de sprites"},
    {"sprite_textures", "texturas de sprite"},
    {"sprite_sequences", "secuencias de sprite"},
    {"cameras", "cámaras"},
    {"flyby_cameras", "cámaras de vuelo"},
    {"sound_sources", "fuentes de sonido"},
    {"boxes", "cajas"},
    {"overlaps", "solapes"},
    {"zones", "zonas"},
    {"animated_textures", "texturas animadas"},
    {"object_texture_marker", "marca de texturas de objeto"},
    {"object_textures", "texturas de objeto"},
    {"entities", "entidades"},
    {"ai_objects", "objetos de IA"},
    {"demo_data", "datos de demo"},
    {"sound_map", "mapa de sonido"},
    {"sound_details", "detalles de sonido"},
    {"sample_indices", "índices de muestra"},
    {"trailing_bytes", "bytes finales"},
};

std::string Etiqueta(const trRechazo& r) { return EtiquetaSeccion(r.seccion, r.sala); }

std::string Que(const trRechazo& r) {
  const std::string valor = std::to_string(r.valor);
  switch (r.fallo) {
    case trFalloRechazo::Sistema:
      // The C library's message for errorSistema.
      return std::strerror(r.errorSistema);
    case trFalloRechazo::NoEsArchivo:
      return "no es un archivo regular";
    case trFalloRechazo::Vacio:
      return "el archivo está vacío";
    case trFalloRechazo::CabeceraCorta:
      return "el archivo tiene " + valor + " bytes, menos que los 10 de la cabecera";
    case trFalloRechazo::Version: {
      char texto[64];
      // `valor` is printed as at least eight uppercase hex digits into a 64-byte buffer.
      std::snprintf(texto, sizeof texto, "la palabra de versión es 0x%08llX, no \"TR4\"",
                    static_cast<unsigned long long>(r.valor));
      return texto;
    }
    case trFalloRechazo::Cifrado:
      return "la versión cifrada (\"TR4c\")";
    case trFalloRechazo::DemasiadoGrande:
      return "el archivo tiene " + valor + " bytes, demasiados para un nivel";
    case trFalloRechazo::FormatoPosterior:
      return "los datos del nivel están sin comprimir, como los guarda un juego posterior";
    case trFalloRechazo::Corte:
      // The phrase depends on whether the length counts the level data or the file.
      return r.origen == trOrigenOffset::DatosNivel
                 ? "pasa del final de los datos del nivel, que tienen " + valor + " bytes"
                 : "el archivo termina antes, con " + valor + " bytes";
    case trFalloRechazo::ComprimidoLargo:
      return "los " + valor + " bytes comprimidos pasan del final del archivo";
    case trFalloRechazo::TamanoImposible:
      return "el tamaño inflado declarado (" + valor +
             " bytes) es imposible para sus bytes comprimidos";
    case trFalloRechazo::InfladoLargo:
      return "los datos inflados pasan del tamaño declarado";
    case trFalloRechazo::ZlibCorrupto:
      return "datos zlib corruptos";
  }
  // This line is reached only for a `fallo` outside the enumerators.
  return "";
}

}  // namespace

std::string EtiquetaSeccion(std::string_view clave, std::int32_t sala) {
  // "rooms" with a room index names that room: sala 3 gives "sala 3", while sala -1 falls through
  // to the table's "salas". A key not in the table is returned unchanged.
  if (clave == "rooms" && sala >= 0) return "sala " + std::to_string(sala);
  for (const NombreSeccion& s : kSecciones)
    if (s.clave == clave) return s.texto;
  return std::string(clave);
}

const char* NombreTipoRechazo(trTipoRechazo tipo) {
  switch (tipo) {
    case trTipoRechazo::Ilegible:
      return "unreadable";
    case trTipoRechazo::NoEsTr4:
      return "not_tr4";
    case trTipoRechazo::NoSoportado:
      return "unsupported";
    case trTipoRechazo::Danado:
      return "damaged";
  }
  // A value outside the enumerators falls back to "damaged".
  return "damaged";
}

const char* NombreOrigenOffset(trOrigenOffset origen) {
  switch (origen) {
    case trOrigenOffset::Archivo:
      return "file";
    case trOrigenOffset::DatosNivel:
      return "level_data";
    case trOrigenOffset::Ninguno:
      break;
  }
  // Ninguno has no code, so the result is nullptr and callers must check for it.
  return nullptr;
}

std::string DescribirRechazo(const trRechazo& r) {
  // Without a section only the phrase is shown. Origin Ninguno adds no offset.
  std::string texto = r.seccion.empty() ? Que(r) : Etiqueta(r) + ": " + Que(r);
  if (r.origen == trOrigenOffset::Archivo)
    texto += ", en el offset " + std::to_string(r.offset) + " del archivo";
  else if (r.origen == trOrigenOffset::DatosNivel)
    texto += ", en el offset " + std::to_string(r.offset) + " de los datos del nivel";
  return texto;
}

std::string TextoRechazo(const trRechazo& r) {
  // This is the prefix for Danado and for any value the switch does not match.
  const char* tipo = "nivel dañado: ";
  switch (r.tipo) {
    case trTipoRechazo::Ilegible:
      tipo = "no se puede leer el archivo: ";
      break;
    case trTipoRechazo::NoEsTr4:
      tipo = "no es un nivel de Tomb Raider 4: ";
      break;
    case trTipoRechazo::NoSoportado:
      tipo = "nivel no soportado: ";
      break;
    case trTipoRechazo::Danado:
      break;
  }
  return tipo + DescribirRechazo(r);
}
