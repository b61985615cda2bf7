// varidazir-cli info: what a level holds, as text or as one JSON object.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "comandos.h"
#include "level/Lista_Mesh.h"
#include "level/trNivel.h"
#include "level/trObjetos.h"
#include "scene/ConvertirMeshes.h"
#include "scene/NivelAbierto.h"

namespace {

// One section count, with its label for each output format, so the text and JSON outputs share a
// single list.
struct Cuenta {
  const char* texto;  // label in the text output
  const char* json;   // key in the JSON output
  std::uint64_t valor;
};

// The order here is the order in which both outputs print the counts; the sound map entry count
// comes from the size of the loaded map, not from a stored count.
std::vector<Cuenta> CuentasDeSecciones(const trNivel& n) {
  return {{"salas", "rooms", n.cantidadSalas},
          {"datos de suelo", "floor_data", n.cantidadDatosSuelo},
          {"palabras de mesh", "mesh_data_words", n.cantidadPalabrasMesh},
          {"punteros de mesh", "mesh_pointers", n.cantidadPunterosMesh},
          {"animaciones", "animations", n.cantidadAnimaciones},
          {"cambios de estado", "state_changes", n.cantidadCambiosEstado},
          {"despachos de animación", "anim_dispatches", n.cantidadDespachos},
          {"comandos de animación", "anim_commands", n.cantidadComandosAnimacion},
          {"árboles de mesh", "mesh_trees", n.cantidadArbolesMesh},
          {"cuadros", "frames", n.cantidadCuadros},
          {"movibles", "moveables", n.cantidadMovibles},
          {"meshes estáticos", "static_meshes", n.cantidadMeshesEstaticos},
          {"texturas de sprite", "sprite_textures", n.cantidadTexturasSprite},
          {"secuencias de sprite", "sprite_sequences", n.cantidadSecuenciasSprite},
          {"cámaras", "cameras", n.cantidadCamaras},
          {"cámaras de vuelo", "flyby_cameras", n.cantidadCamarasVuelo},
          {"fuentes de sonido", "sound_sources", n.cantidadFuentesSonido},
          {"cajas", "boxes", n.cantidadCajas},
          {"solapes", "overlaps", n.cantidadSolapes},
          {"texturas animadas", "animated_textures", n.cantidadTexturasAnimadas},
          {"texturas de objeto", "object_textures", n.cantidadObjetosTextura},
          {"entidades", "entities", n.cantidadEntidades},
          {"objetos de IA", "ai_objects", n.cantidadObjetosIA},
          {"datos de demo", "demo_data", n.cantidadDemo},
          {"entradas del mapa de sonido", "sound_map_entries", n.mapaSonido.size()},
          {"detalles de sonido", "sound_details", n.cantidadDetallesSonido},
          {"índices de muestra", "sample_indices", n.cantidadIndicesMuestra}};
}

// A JSON string literal; control characters as \u escapes, the rest (UTF-8
// included) as is.
std::string Json(const std::string& s) {
  std::string r = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      r += '\\';
      r += static_cast<char>(c);
    } else if (c < 0x20) {
      char e[8];
      std::snprintf(e, sizeof e, "\\u%04x", c);
      r += e;
    } else {
      r += static_cast<char>(c);
    }
  }
  return r + "\"";
}

// Gathers the mesh records for list indices 0 to Cantidad()-1 and skips any index where
// ObtenerMesh fails; the printed mesh index is the position in this vector. A null list gives an
// empty vector.
std::vector<const trMesh*> Registros(const Lista_Mesh* lista) {
  std::vector<const trMesh*> r;
  for (int i = 0; lista != nullptr && i < lista->Cantidad(); ++i) {
    trMesh* m = nullptr;
    if (lista->ObtenerMesh(i, &m)) r.push_back(m);
  }
  return r;
}

// A list index, or "-" for a piece that names no mesh.
std::string IndiceTexto(std::int32_t i) { return i < 0 ? "-" : std::to_string(i); }

// Problems beyond this many are counted, not listed, in the text output.
constexpr std::size_t kProblemasListados = 20;

// In the text output, singular or plural words follow the counts; the usage list has one line per
// mesh index in objetos.usos.
void ImprimirObjetosTexto(const trObjetosNivel& o) {
  std::printf("objetos: %zu movibles, %zu estáticos\n", o.movibles.size(), o.estaticos.size());
  for (const trObjetoMovible& m : o.movibles) {
    std::printf("  movible %s (%u): %u %s:", m.nombre.c_str(), m.id, m.cantidadMeshes,
                m.cantidadMeshes == 1 ? "mesh" : "meshes");
    for (std::int32_t i : m.meshes) std::printf(" %s", IndiceTexto(i).c_str());
    std::printf("; %zu %s\n", m.animaciones.size(),
                m.animaciones.size() == 1 ? "animación" : "animaciones");
  }
  for (const trObjetoEstatico& e : o.estaticos)
    std::printf("  estático %s (%u): mesh %s\n", e.nombre.c_str(), e.id,
                IndiceTexto(e.mesh).c_str());
  std::printf("usos de cada mesh:\n");
  for (std::size_t i = 0; i < o.usos.size(); ++i)
    std::printf("  %5zu  %s\n", i, TextoUsos(o.usos[i]).c_str());
  std::printf("problemas de objetos: %zu\n", o.problemas.size());
  // Lists only the first kProblemasListados problems; with 23 problems it prints 20 lines and then
  // "y 3 más".
  for (std::size_t i = 0; i < o.problemas.size() && i < kProblemasListados; ++i)
    std::printf("  %s\n", o.problemas[i].Texto().c_str());
  if (o.problemas.size() > kProblemasListados)
    std::printf("  y %zu más\n", o.problemas.size() - kProblemasListados);
}

// The rooms' totals and the items drawn with the level.
void ImprimirSalasTexto(const trSalasNivel& s) {
  // Totals over all rooms; adding `esAlterna` counts 1 for each alternate room.
  std::size_t vertices = 0, caras = 0, estaticos = 0, alternas = 0;
  for (const trSalaNivel& r : s.salas) {
    vertices += r.vertices.size();
    caras += r.caras.size();
    estaticos += r.estaticos.size();
    alternas += r.esAlterna;
  }
  std::printf(
      "salas: %zu (%zu alternas), %zu vértices, %zu caras, %zu estáticos colocados\n"
      "ítems: %zu que se dibujan; omitidos: %d sin movible con meshes, %d invisibles\n",
      s.salas.size(), alternas, vertices, caras, estaticos, s.items.size(), s.itemsSinMovible,
      s.itemsInvisibles);
  for (const trProblemaSala& p : s.problemas) std::printf("  problema: %s\n", p.Texto().c_str());
}

// Prints the text report: header, four chunk sizes, section counts, a mesh table, then objects,
// rooms, face problems and any loader warning.
void ImprimirTexto(const std::string& archivo, const trNivel& n,
                   const std::vector<const trMesh*>& meshes, const trRevisionCaras& caras,
                   const trObjetosNivel& objetos, const trSalasNivel& salas) {
  std::printf("archivo: %s\n", archivo.c_str());
  std::printf("versión: 0x%08X\n", n.version);
  std::printf("páginas de salas / objetos / relieve: %u / %u / %u\n", n.cantidadPaginasSalas,
              n.cantidadPaginasObjetos, n.cantidadPaginasRelieve);
  // A (size, compressed) pair for each of the four blocks, so one loop can print them numbered 1
  // to 4.
  const std::uint32_t tamanos[4][2] = {{n.tamanoBloque1, n.comprimidoBloque1},
                                       {n.tamanoBloque2, n.comprimidoBloque2},
                                       {n.tamanoBloque3, n.comprimidoBloque3},
                                       {n.tamanoBloque4, n.comprimidoBloque4}};
  for (int i = 0; i < 4; ++i)
    std::printf("bloque %d: %u bytes (%u comprimidos)\n", i + 1, tamanos[i][0], tamanos[i][1]);
  std::printf("muestras: %u (%zu bytes)\n", n.cantidadMuestras, n.muestras.size());
  std::printf("páginas de textura: %u\n", n.CantidadPaginas());
  std::printf("secciones:\n");
  for (const Cuenta& c : CuentasDeSecciones(n))
    std::printf("  %s: %llu\n", c.texto, static_cast<unsigned long long>(c.valor));
  std::printf("meshes: %zu\n", meshes.size());
  std::printf("  %5s  %-22s %8s %8s %11s %10s\n", "mesh", "centro", "vértices", "normales",
              "rectángulos", "triángulos");
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const trMesh& m = *meshes[i];
    // The centre triple is formatted first so that it fills the 22-character column as one value.
    char centro[48];
    std::snprintf(centro, sizeof centro, "(%d, %d, %d)", m.centroX, m.centroY, m.centroZ);
    std::printf("  %5zu  %-22s %8d %8d %11d %10d\n", i, centro, m.cantidadVertices,
                m.cantidadNormales, m.cantidadRectangulos, m.cantidadTriangulos);
  }
  ImprimirObjetosTexto(objetos);
  ImprimirSalasTexto(salas);
  std::printf("caras con índices fuera de rango: %lld\n", static_cast<long long>(caras.Total()));
  // The per-cause breakdown is printed only when some face was counted.
  if (caras.Total() > 0) {
    std::printf("  vértice fuera de rango (se omiten): %lld\n",
                static_cast<long long>(caras.verticeFueraDeRango));
    std::printf("  textura de objeto tomada de sus 15 bits bajos: %lld\n",
                static_cast<long long>(caras.texturaEnmascarada));
    std::printf("  textura de objeto inexistente (sin textura): %lld\n",
                static_cast<long long>(caras.texturaFueraDeRango));
    std::printf("  página inexistente (sin textura): %lld\n",
                static_cast<long long>(caras.paginaFueraDeRango));
  }
  if (!n.advertencia.empty()) std::printf("advertencia: %s\n", n.advertencia.c_str());
}

// A list index, or null for a piece that names no mesh.
std::string IndiceJson(std::int32_t i) { return i < 0 ? "null" : std::to_string(i); }

// A JSON array with one object per user of a mesh, holding kind, id, name and piece; an empty list
// gives "[]".
std::string UsosJson(const std::vector<trUsoMesh>& usos) {
  std::string r = "[";
  for (std::size_t i = 0; i < usos.size(); ++i) {
    const trUsoMesh& u = usos[i];
    r += (i == 0 ? "" : ", ");
    r += std::string("{\"kind\": \"") + (u.tipo == trTipoObjeto::Movible ? "moveable" : "static") +
         "\", \"id\": " + std::to_string(u.id) + ", \"name\": " + Json(u.nombre) +
         ", \"piece\": " + std::to_string(u.pieza) + "}";
  }
  return r + "]";
}

// A moveable's animations, every value as stored: absolute frame numbers,
// level animation indices, speed and accel in 16.16 fixed point.
std::string AnimacionesJson(const std::vector<trAnimacionMovible>& animaciones) {
  std::string r = "[";
  for (std::size_t i = 0; i < animaciones.size(); ++i) {
    const trAnimacionMovible& a = animaciones[i];
    // The first animation opens with "{" and each later one with ", {", which keeps the array
    // valid without a trailing comma.
    r += (i == 0 ? "{" : ", {");
    r += "\"index\": " + std::to_string(a.indice) + ", \"state\": " + std::to_string(a.estado) +
         ", \"first_frame\": " + std::to_string(a.primerCuadro) +
         ", \"frames\": " + std::to_string(a.cuadros) +
         ", \"keyframes\": " + std::to_string(a.claves.size()) +
         ", \"frame_rate\": " + std::to_string(a.ritmo) +
         ", \"next_animation\": " + std::to_string(a.siguienteAnimacion) +
         ", \"next_frame\": " + std::to_string(a.siguienteCuadro) +
         ", \"speed\": " + std::to_string(a.velocidad) +
         ", \"accel\": " + std::to_string(a.aceleracion) + ", \"state_changes\": [";
    // The state changes, and the dispatches nested in each, are written as arrays built with the
    // same separator rule.
    for (std::size_t c = 0; c < a.cambiosEstado.size(); ++c) {
      const trCambioDeEstado& cambio = a.cambiosEstado[c];
      r += (c == 0 ? "" : ", ");
      r += "{\"state\": " + std::to_string(cambio.estado) + ", \"dispatches\": [";
      for (std::size_t d = 0; d < cambio.despachos.size(); ++d) {
        const trDespacho& e = cambio.despachos[d];
        r += (d == 0 ? "" : ", ");
        r += "{\"low\": " + std::to_string(e.bajo) + ", \"high\": " + std::to_string(e.alto) +
             ", \"next_animation\": " + std::to_string(e.siguienteAnimacion) +
             ", \"next_frame\": " + std::to_string(e.siguienteCuadro) + "}";
      }
      r += "]}";
    }
    r += "], \"commands\": [";
    for (std::size_t c = 0; c < a.comandos.size(); ++c) {
      r += (c == 0 ? "" : ", ");
      r += "{\"type\": " + std::to_string(a.comandos[c].tipo) + ", \"args\": [";
      for (std::size_t k = 0; k < a.comandos[c].argumentos.size(); ++k)
        r += (k == 0 ? "" : ", ") + std::to_string(a.comandos[c].argumentos[k]);
      r += "]}";
    }
    r += "]}";
  }
  return r + "]";
}

// Writes the "objects" key as a continuation of the top-level object, so it starts with ", " and
// must follow other keys. Unlike the text output, it lists every problem.
void ImprimirObjetosJson(const trObjetosNivel& o) {
  std::printf(", \"objects\": {\"moveables\": [");
  for (std::size_t i = 0; i < o.movibles.size(); ++i) {
    const trObjetoMovible& m = o.movibles[i];
    std::printf("%s{\"id\": %u, \"name\": %s, \"meshes\": [", i == 0 ? "" : ", ", m.id,
                Json(m.nombre).c_str());
    for (std::size_t k = 0; k < m.meshes.size(); ++k)
      std::printf("%s%s", k == 0 ? "" : ", ", IndiceJson(m.meshes[k]).c_str());
    std::printf("], \"animations\": %s}", AnimacionesJson(m.animaciones).c_str());
  }
  std::printf("], \"statics\": [");
  for (std::size_t i = 0; i < o.estaticos.size(); ++i) {
    const trObjetoEstatico& e = o.estaticos[i];
    std::printf("%s{\"id\": %u, \"name\": %s, \"mesh\": %s}", i == 0 ? "" : ", ", e.id,
                Json(e.nombre).c_str(), IndiceJson(e.mesh).c_str());
  }
  std::printf("], \"problems\": [");
  for (std::size_t i = 0; i < o.problemas.size(); ++i)
    std::printf("%s%s", i == 0 ? "" : ", ", Json(o.problemas[i].Texto()).c_str());
  std::printf("]}");
}

// "room_list" (faces as stored, statics placed), "items" (those drawn with
// the level), "items_skipped" and "room_problems".
void ImprimirSalasJson(const trSalasNivel& s, const trObjetosNivel& o) {
  // Static names are looked up as o.estaticos[e.estatico] and item names as
  // o.movibles[it.movible], so the rooms must have been built from this same object set.
  std::printf(", \"room_list\": [");
  for (std::size_t i = 0; i < s.salas.size(); ++i) {
    const trSalaNivel& r = s.salas[i];
    std::printf(
        "%s{\"index\": %zu, \"x\": %d, \"z\": %d, \"vertices\": %zu, \"rectangles\": %d, "
        "\"triangles\": %d, \"statics\": [",
        i == 0 ? "" : ", ", i, r.x, r.z, r.vertices.size(), r.rectangulos, r.triangulos);
    for (std::size_t k = 0; k < r.estaticos.size(); ++k) {
      const trEstaticoColocado& e = r.estaticos[k];
      std::printf("%s{\"id\": %u, \"name\": %s, \"x\": %d, \"y\": %d, \"z\": %d, \"rotation\": %u}",
                  k == 0 ? "" : ", ", e.id,
                  Json(o.estaticos[static_cast<std::size_t>(e.estatico)].nombre).c_str(), e.x, e.y,
                  e.z, e.rotacion);
    }
    // The alternate field is printed as an integer, not as a JSON boolean.
    std::printf("], \"alternate\": %d}", r.alterna);
  }
  std::printf("], \"items\": [");
  for (std::size_t i = 0; i < s.items.size(); ++i) {
    const trItemNivel& it = s.items[i];
    std::printf(
        "%s{\"index\": %d, \"id\": %d, \"name\": %s, \"room\": %d, \"x\": %d, \"y\": %d, "
        "\"z\": %d, \"angle\": %d}",
        i == 0 ? "" : ", ", it.indice, it.tipo,
        Json(o.movibles[static_cast<std::size_t>(it.movible)].nombre).c_str(), it.sala, it.x, it.y,
        it.z, it.angulo);
  }
  std::printf("], \"items_skipped\": {\"no_moveable\": %d, \"invisible\": %d}", s.itemsSinMovible,
              s.itemsInvisibles);
  std::printf(", \"room_problems\": [");
  for (std::size_t i = 0; i < s.problemas.size(); ++i)
    std::printf("%s%s", i == 0 ? "" : ", ", Json(s.problemas[i].Texto()).c_str());
  std::printf("]");
}

// Writes the whole report as one JSON object on a single line; each helper called here continues
// that object with a leading ", ".
void ImprimirJson(const std::string& archivo, const trNivel& n,
                  const std::vector<const trMesh*>& meshes, const trRevisionCaras& caras,
                  const trObjetosNivel& objetos, const trSalasNivel& salas) {
  std::printf("{\"file\": %s, \"version\": %u, \"pages\": %u", Json(archivo).c_str(), n.version,
              n.CantidadPaginas());
  std::printf(
      ", \"room_texture_pages\": %u, \"object_texture_pages\": %u, \"bump_texture_pages\": %u",
      n.cantidadPaginasSalas, n.cantidadPaginasObjetos, n.cantidadPaginasRelieve);
  std::printf(", \"chunks\": [[%u, %u], [%u, %u], [%u, %u], [%u, %u]]", n.tamanoBloque1,
              n.comprimidoBloque1, n.tamanoBloque2, n.comprimidoBloque2, n.tamanoBloque3,
              n.comprimidoBloque3, n.tamanoBloque4, n.comprimidoBloque4);
  std::printf(", \"samples\": %u, \"sample_bytes\": %zu, \"whole_samples\": %u", n.cantidadMuestras,
              n.muestras.size(), n.muestrasEnteras);
  for (const Cuenta& c : CuentasDeSecciones(n))
    std::printf(", \"%s\": %llu", c.json, static_cast<unsigned long long>(c.valor));
  std::printf(", \"meshes\": [");
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const trMesh& m = *meshes[i];
    // objetos.usos may hold fewer entries than there are meshes; a mesh without an entry prints an
    // empty "users" array.
    const std::vector<trUsoMesh> ninguno;
    const std::vector<trUsoMesh>& usos = i < objetos.usos.size() ? objetos.usos[i] : ninguno;
    std::printf(
        "%s{\"index\": %zu, \"centre\": [%d, %d, %d], \"vertices\": %d, \"normals\": %d, "
        "\"rectangles\": %d, \"triangles\": %d, \"users\": %s}",
        i == 0 ? "" : ", ", i, m.centroX, m.centroY, m.centroZ, m.cantidadVertices,
        m.cantidadNormales, m.cantidadRectangulos, m.cantidadTriangulos, UsosJson(usos).c_str());
  }
  std::printf("]");
  ImprimirObjetosJson(objetos);
  ImprimirSalasJson(salas, objetos);
  // All four face counts are always written, even when all of them are zero, unlike the text
  // output.
  std::printf(
      ", \"faces_out_of_range\": {\"vertex_skipped\": %lld, \"texture_masked\": %lld, "
      "\"texture_missing\": %lld, \"page_missing\": %lld}",
      static_cast<long long>(caras.verticeFueraDeRango),
      static_cast<long long>(caras.texturaEnmascarada),
      static_cast<long long>(caras.texturaFueraDeRango),
      static_cast<long long>(caras.paginaFueraDeRango));
  // The "warning" key appears only when the loader left a warning.
  if (!n.advertencia.empty()) std::printf(", \"warning\": %s", Json(n.advertencia).c_str());
  std::printf("}\n");
}

// {"error": {...}}: the refusal's fields, null where they do not apply.
void ImprimirRechazoJson(const trRechazo& r, const std::string& texto) {
  // The offset is printed as null whenever the refusal names no origin for it, even though
  // r.offset still holds a number; the section is null when it is empty.
  const char* origen = NombreOrigenOffset(r.origen);
  const std::string seccion = r.seccion.empty() ? "null" : Json(std::string(r.seccion));
  const std::string offset = origen != nullptr ? std::to_string(r.offset) : "null";
  std::printf(
      "{\"error\": {\"kind\": \"%s\", \"section\": %s, \"offset\": %s, \"offset_in\": %s, "
      "\"message\": %s}}\n",
      NombreTipoRechazo(r.tipo), seccion.c_str(), offset.c_str(),
      origen != nullptr ? Json(origen).c_str() : "null", Json(texto).c_str());
}

}  // namespace

// Handles `info`: parses the arguments, opens the level, then prints either text or JSON and
// returns the matching exit code.
int ComandoInfo(const std::vector<std::string>& argumentos) {
  bool json = false;
  bool opcionDesconocida = false;
  std::vector<std::string> archivos;
  for (const std::string& a : argumentos) {
    // "--json" can appear anywhere; any other argument longer than one character that starts with
    // '-' is an unknown option, while a lone "-" counts as a file name.
    if (a == "--json")
      json = true;
    else if (a.size() > 1 && a[0] == '-')
      opcionDesconocida = true;
    else
      archivos.push_back(a);
  }
  // Exactly one non-empty file name is required, and an unknown option always leads to the usage
  // text.
  if (opcionDesconocida || archivos.size() != 1 || archivos[0].empty()) {
    std::fprintf(stderr, "uso: varidazir-cli info [--json] NIVEL.tr4\n");
    return kSalidaFallo;
  }
  const std::string& archivo = archivos[0];
  auto abierto = std::make_unique<NivelAbierto>();
  trRechazo rechazo;
  // When opening fails, the reason always goes to stderr; with --json, stdout also gets an error
  // object, so a JSON reader always finds one object there.
  if (!abierto->Abrir(archivo.c_str(), &rechazo)) {
    const std::string texto = TextoRechazo(rechazo);
    std::fprintf(stderr, "varidazir-cli: %s: %s\n", archivo.c_str(), texto.c_str());
    if (json) ImprimirRechazoJson(rechazo, texto);
    return kSalidaFallo;
  }
  const trNivel& nivel = abierto->nivel;
  const std::vector<const trMesh*> meshes = Registros(abierto->lista);
  // The faces the viewer's conversion would skip or draw untextured.
  const trRevisionCaras caras =
      RevisarCaras(*abierto->lista, nivel, static_cast<std::int32_t>(nivel.CantidadPaginas()));
  const trObjetosNivel& objetos = abierto->objetos;
  // Both outputs receive the same data; only the format differs.
  if (json)
    ImprimirJson(archivo, nivel, meshes, caras, objetos, abierto->salas);
  else
    ImprimirTexto(archivo, nivel, meshes, caras, objetos, abierto->salas);
  return kSalidaBien;
}
