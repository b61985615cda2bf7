// varidazir-cli info, run as a program on generated levels.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "ejecutar.h"
#include "level/EscritorTr4.h"
#include "level/trNivel.h"
#include "level/trNombresObjetos.h"

namespace {

using testing::HasSubstr;
using testing::Not;

using Resultado = ResultadoCli;

// Every caller wraps the level path in single quotes inside the argument string. The result's
// codigo, salida and errores hold the exit code, stdout and stderr that the tests check.
Resultado Ejecutar(const std::string& argumentos) { return EjecutarCli(argumentos); }

// Writes the level under the gtest temp dir and returns its path. A nonzero corte cuts the bytes
// to that length to make a file that ends early, so a cut to zero bytes can't be asked for here;
// GuardarBytes makes the empty file instead. A failed save is only a non-fatal EXPECT, so the path
// comes back anyway and the later run reports the failure.
std::string Guardar(const escritor::Nivel& d, const char* nombre, std::size_t corte = 0) {
  auto bytes = escritor::EscribirNivel(d);
  // std::vector::resize also grows: a corte past the level's length would pad with zero bytes
  // instead of cutting.
  if (corte != 0) bytes.resize(corte);
  const std::string ruta = testing::TempDir() + "/" + nombre;
  EXPECT_TRUE(escritor::GuardarArchivo(ruta, bytes));
  return ruta;
}

// Text mode on the small level prints its counts under Spanish labels and a mesh centre as a
// tuple. A clean level gives no warning line and nothing on stderr.
TEST(CliInfo, TextoDeUnNivel) {
  const std::string ruta = Guardar(escritor::NivelPequeno(), "cli_pequeno.tr4");
  const Resultado r = Ejecutar("info '" + ruta + "'");
  EXPECT_EQ(r.codigo, 0) << r.errores;
  EXPECT_THAT(r.salida, HasSubstr("páginas de textura: 2"));
  EXPECT_THAT(r.salida, HasSubstr("texturas de objeto: 8"));
  EXPECT_THAT(r.salida, HasSubstr("meshes: 3"));
  EXPECT_THAT(r.salida, HasSubstr("(10, -20, 30)"));
  EXPECT_THAT(r.salida, Not(HasSubstr("advertencia")));
  EXPECT_TRUE(r.errores.empty());
}

// The first and last characters, and the pinned substrings that follow, fix key order and the ", "
// and ": " spacing of the JSON text. A check after parsing could not see those.
TEST(CliInfo, Json) {
  const std::string ruta = Guardar(escritor::NivelPequeno(), "cli_json.tr4");
  const Resultado r = Ejecutar("info --json '" + ruta + "'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  EXPECT_EQ(r.salida.front(), '{');
  EXPECT_EQ(r.salida.back(), '\n');
  // The version is printed as the plain decimal of the stored 32-bit word.
  EXPECT_THAT(r.salida, HasSubstr("\"version\": 3428948"));  // "TR4\0"
  EXPECT_THAT(r.salida, HasSubstr("\"pages\": 2,"));
  EXPECT_THAT(r.salida, HasSubstr("\"object_textures\": 8,"));
  EXPECT_THAT(r.salida, HasSubstr("\"demo_data\": 3, \"sound_map_entries\": 370,"));
  // Mesh 1's entry links it to LARA piece 1 through the users list. Normals appear as the signed
  // value stored, -8 here, not as a count of normals.
  EXPECT_THAT(r.salida, HasSubstr("{\"index\": 1, \"centre\": [10, -20, 30], \"vertices\": 8, "
                                  "\"normals\": -8, \"rectangles\": 6, \"triangles\": 0, "
                                  "\"users\": [{\"kind\": \"moveable\", \"id\": 0, "
                                  "\"name\": \"LARA\", \"piece\": 1}]}"));
  // The last mesh, used by static 10, closes the meshes array with "}]".
  EXPECT_THAT(r.salida, HasSubstr("\"vertices\": 5, \"normals\": 0, \"rectangles\": 1, "
                                  "\"triangles\": 4, \"users\": [{\"kind\": \"static\", "
                                  "\"id\": 10, \"name\": \"FURNITURE0\", \"piece\": 0}]}]"));
  EXPECT_THAT(r.salida, HasSubstr("\"objects\": {\"moveables\": [{\"id\": 0, \"name\": \"LARA\", "
                                  "\"meshes\": [0, 1], \"animations\": ["));
  EXPECT_THAT(r.salida, HasSubstr("]}], \"statics\": [{\"id\": 10, \"name\": "
                                  "\"FURNITURE0\", \"mesh\": 2}], \"problems\": []}"));
  // LARA's two animations, every field as stored (frame numbers absolute,
  // the second with a rate of 2 and one game frame).
  const auto j = nlohmann::json::parse(r.salida);
  // Here the whole animations array is compared after parsing, so key order does not matter,
  // unlike the substring checks above.
  EXPECT_EQ(j["objects"]["moveables"][0]["animations"], nlohmann::json::parse(R"([
      {"index": 0, "state": 2, "first_frame": 0, "frames": 2, "keyframes": 2, "frame_rate": 1,
       "next_animation": 1, "next_frame": 2, "speed": 0, "accel": 0,
       "state_changes": [{"state": 3, "dispatches": [{"low": 0, "high": 1,
                                                      "next_animation": 1, "next_frame": 2}]}],
       "commands": [{"type": 5, "args": [1, 42]}]},
      {"index": 1, "state": 3, "first_frame": 2, "frames": 1, "keyframes": 1, "frame_rate": 2,
       "next_animation": 0, "next_frame": 0, "speed": 0, "accel": 0, "state_changes": [],
       "commands": []}])"));
  // A level with nothing wrong has no "warning" key at all.
  EXPECT_THAT(r.salida, Not(HasSubstr("\"warning\"")));
}

// Adds a fourth mesh with three faces broken in three different ways. Each lands in its own JSON
// bucket, page_missing stays 0, and text mode prints only their sum: 1 + 1 + 1 = 3.
TEST(CliInfo, CuentaLasCarasQueElNivelNoRespalda) {
  escritor::Nivel d = escritor::NivelPequeno();
  escritor::Mesh m = escritor::MeshCubo(64, 0);
  // Index 8 lies outside the cube's vertices, so the face lands in vertex_skipped.
  m.rectangulos[0].vertices[3] = 8;   // the cube has vertices 0 to 7
  m.rectangulos[1].textura = 0x8001;  // bit 15 set: object texture 1
  m.rectangulos[2].textura = 0x7000;  // no such object texture
  d.meshes.push_back(m);
  const ResultadoCli r = EjecutarCli("info --json '" + Guardar(d, "cli_caras.tr4") + "'");
  EXPECT_EQ(r.codigo, 0) << r.errores;
  EXPECT_THAT(r.salida, HasSubstr("\"faces_out_of_range\": {\"vertex_skipped\": 1, "
                                  "\"texture_masked\": 1, \"texture_missing\": 1, "
                                  "\"page_missing\": 0}"));
  // The same level is saved under the same name again, so this run reads the same bytes as the
  // JSON run.
  const ResultadoCli texto = EjecutarCli("info '" + Guardar(d, "cli_caras.tr4") + "'");
  EXPECT_THAT(texto.salida, HasSubstr("caras con índices fuera de rango: 3"));
}

// The raw tail declares one entity and holds no record for it. The run still exits 0 and warns.
// JSON reports entities 0, so a partial record is not counted.
TEST(CliInfo, AdvertenciaDeColaSaleYTerminaBien) {
  escritor::Nivel d = escritor::NivelPequeno();
  d.colaCruda = std::vector<std::uint8_t>{1, 0, 0, 0};  // one entity, then nothing
  const std::string ruta = Guardar(d, "cli_cola.tr4");
  const Resultado texto = Ejecutar("info '" + ruta + "'");
  EXPECT_EQ(texto.codigo, 0);
  EXPECT_THAT(texto.salida, HasSubstr("advertencia: "));
  const Resultado json = Ejecutar("info --json '" + ruta + "'");
  EXPECT_EQ(json.codigo, 0);
  const auto j = nlohmann::json::parse(json.salida);
  EXPECT_TRUE(j.at("warning").is_string());
  EXPECT_EQ(j.at("entities"), 0);
}

// A file that ends inside its sample block is read and warns, in the text
// and in the JSON, with the number of whole samples; after the tail's
// warning when there is one.
TEST(CliInfo, MuestrasCortadasAvisanYTerminaBien) {
  // Writing once with a Mapa records where each section lands, so the cut can be placed inside the
  // sample block.
  escritor::Nivel d = escritor::NivelPequeno();
  escritor::Mapa mapa;
  escritor::EscribirNivel(d, &mapa);
  // Past the first sample's 76 bytes, inside the second.
  const std::string ruta = Guardar(d, "cli_muestras.tr4", mapa.muestras + 100);
  const Resultado texto = Ejecutar("info '" + ruta + "'");
  EXPECT_EQ(texto.codigo, 0) << texto.errores;
  EXPECT_THAT(texto.salida, HasSubstr("advertencia: "));
  const Resultado json = Ejecutar("info --json '" + ruta + "'");
  ASSERT_EQ(json.codigo, 0) << json.errores;
  const auto j = nlohmann::json::parse(json.salida);
  // Two samples are declared. The first 100 bytes of the block hold one 76-byte sample and 24
  // bytes of the next, so whole_samples is 1. sample_bytes is the 100 bytes actually present.
  EXPECT_EQ(j.at("samples"), 2);
  EXPECT_EQ(j.at("whole_samples"), 1);
  EXPECT_EQ(j.at("sample_bytes"), 100);
  ASSERT_TRUE(j.at("warning").is_string());
  const std::string aviso = j.at("warning");

  // Adding the tail moves every later section, so the level is written again to refresh
  // mapa.muestras before the second cut.
  d.colaCruda = std::vector<std::uint8_t>{1, 0, 0, 0};  // one entity, then nothing
  escritor::EscribirNivel(d, &mapa);
  const auto cola = nlohmann::json::parse(
      Ejecutar("info --json '" + Guardar(d, "cli_cola_entera.tr4") + "'").salida);
  const auto ambas = nlohmann::json::parse(
      Ejecutar("info --json '" + Guardar(d, "cli_cola_muestras.tr4", mapa.muestras + 100) + "'")
          .salida);
  // With both faults the warnings join in a fixed order: the tail's text, then "; ", then the
  // sample warning.
  EXPECT_EQ(ambas.at("warning"), cola.at("warning").get<std::string>() + "; " + aviso);
}

// Half of a real level that ends inside its samples warns; the whole one does not.
TEST(CliInfo, MitadDeUnNivelRealAvisa) {
  // These checks need the shared level in VARIDAZIR_LEVELS_DIR and are skipped when it is absent.
  const std::string entero = std::string(VARIDAZIR_LEVELS_DIR) + "/test1.tr4";
  if (!std::filesystem::exists(entero)) GTEST_SKIP() << "no está " << entero;
  const auto todo = nlohmann::json::parse(Ejecutar("info --json '" + entero + "'").salida);
  EXPECT_FALSE(todo.contains("warning"));
  EXPECT_EQ(todo.at("whole_samples"), todo.at("samples"));
  const std::string mitad = testing::TempDir() + "/cli_mitad_test1.tr4";
  const std::uintmax_t tamano = std::filesystem::file_size(entero);
  // std::filesystem::copy_file with default options fails if the target exists, so a copy left by
  // an earlier run is removed first.
  std::filesystem::remove(mitad);
  std::filesystem::copy_file(entero, mitad);
  // The copy keeps the source's permissions, which may lack write access. resize_file needs owner
  // write.
  std::filesystem::permissions(mitad, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  std::filesystem::resize_file(mitad, tamano / 2);
  const Resultado r = Ejecutar("info --json '" + mitad + "'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  const auto j = nlohmann::json::parse(r.salida);
  EXPECT_TRUE(j.at("warning").is_string());
  // Half the file must stop inside the samples, so fewer whole samples than declared are read.
  EXPECT_LT(j.at("whole_samples"), j.at("samples"));
  std::filesystem::remove(mitad);
}

// A refused file: one line on stderr, exit code 2, and with --json the
// refusal's fields on stdout.
struct CasoRechazoCli {
  const char* nombre;
  // Builds the case's file, or names a path, and returns the path passed to info.
  std::string (*archivo)();
  // The expected value of the JSON error's "kind" key.
  const char* tipo;
  const char* seccion;  // null: JSON null
  const char* origen;   // null: JSON null (and the offset too)
};

// Like Guardar but takes raw bytes, so files that are not levels at all can be written.
std::string GuardarBytes(const char* nombre, const std::vector<std::uint8_t>& bytes) {
  const std::string ruta = testing::TempDir() + "/" + nombre;
  EXPECT_TRUE(escritor::GuardarArchivo(ruta, bytes));
  return ruta;
}

const CasoRechazoCli kRechazosCli[] = {
    {"texto",
     [] {
       // Plain text fails at the header, with an offset counted in the file.
       const char texto[] = "Un archivo de texto cualquiera.\n";
       return GuardarBytes("cli_texto.tr4", {texto, texto + std::strlen(texto)});
     },
     "not_tr4", "header", "file"},
    {"vacio", [] { return GuardarBytes("cli_vacio.tr4", {}); }, "not_tr4", nullptr, nullptr},
    {"juego_posterior",
     [] {
       // Chunk 4 uncompressed, with equal sizes, as a later game stores it.
       escritor::Nivel d = escritor::NivelPequeno();
       // bloques[3] is reported as chunk_4, so chunk names count from 1. Its stored and compressed
       // sizes are set equal, and its stream is the level data as is.
       const auto datos = escritor::EscribirDatosNivel(d);
       d.bloques[3].tamano = d.bloques[3].comprimido = static_cast<std::uint32_t>(datos.size());
       d.bloques[3].flujo = datos;
       return GuardarBytes("cli_posterior.tr4", escritor::EscribirNivel(d));
     },
     "not_tr4", "chunk_4", "file"},
    {"version_cifrada",
     [] {
       escritor::Nivel d = escritor::NivelPequeno();
       // The version alone decides unsupported at the header. Chunk 0's four-byte stream is never
       // the reason given.
       d.version = 0x63345254;  // "TR4c"
       d.bloques[0].flujo = std::vector<std::uint8_t>{1, 2, 3, 4};
       return GuardarBytes("cli_cifrado.tr4", escritor::EscribirNivel(d));
     },
     "unsupported", "header", "file"},
    {"cortado_en_un_bloque",
     [] {
       return GuardarBytes("cli_cortado.tr4", [] {
         auto b = escritor::EscribirNivel(escritor::NivelPequeno());
         // Cutting the written level at 300 bytes ends it inside the first chunk, reported as
         // chunk_1.
         b.resize(300);
         return b;
       }());
     },
     "damaged", "chunk_1", "file"},
    {"cortado_en_los_datos",
     [] {
       escritor::Nivel d = escritor::NivelPequeno();
       escritor::Mapa m;
       // The Mapa gives offsets inside the level data. Cutting 10 bytes past the start of the mesh
       // words and storing the result raw leaves the chunks intact but the data short. The offset
       // is therefore counted in level_data, not in the file.
       auto datos = escritor::EscribirDatosNivel(d, &m);
       datos.resize(m.datos.at("palabrasMesh") + 10);
       d.datosNivelCrudos = datos;
       return GuardarBytes("cli_datos_cortados.tr4", escritor::EscribirNivel(d));
     },
     "damaged", "mesh_data_words", "level_data"},
    {"no_existe", [] { return std::string("/no/existe.tr4"); }, "unreadable", nullptr, nullptr},
    {"carpeta", [] { return testing::TempDir(); }, "unreadable", nullptr, nullptr},
};

class CliInfoRechazo : public testing::TestWithParam<CasoRechazoCli> {};

TEST_P(CliInfoRechazo, TipoYCamposEnJson) {
  const CasoRechazoCli& c = GetParam();
  const std::string ruta = c.archivo();
  const Resultado r = Ejecutar("info --json '" + ruta + "'");
  EXPECT_EQ(r.codigo, 2);
  // The first newline must be the last character, so stderr holds exactly one line.
  EXPECT_EQ(r.errores.find('\n'), r.errores.size() - 1) << r.errores;
  EXPECT_THAT(r.errores, HasSubstr(ruta + ": "));
  // at throws if the JSON has no "error" object, which fails the test.
  const auto j = nlohmann::json::parse(r.salida).at("error");
  EXPECT_EQ(j.at("kind"), c.tipo) << r.salida;
  if (c.seccion != nullptr)
    EXPECT_EQ(j.at("section"), c.seccion) << r.salida;
  else
    EXPECT_TRUE(j.at("section").is_null()) << r.salida;
  if (c.origen != nullptr) {
    EXPECT_EQ(j.at("offset_in"), c.origen) << r.salida;
    // The offset must be a non-negative integer whenever its origin is named.
    EXPECT_TRUE(j.at("offset").is_number_unsigned()) << r.salida;
  } else {
    EXPECT_TRUE(j.at("offset_in").is_null()) << r.salida;
    EXPECT_TRUE(j.at("offset").is_null()) << r.salida;
  }
  // The same words on stderr and in the JSON.
  EXPECT_THAT(r.errores, HasSubstr(j.at("message").get<std::string>()));
  // Without --json, nothing on stdout.
  const Resultado texto = Ejecutar("info '" + ruta + "'");
  EXPECT_EQ(texto.codigo, 2);
  EXPECT_TRUE(texto.salida.empty());
  // stderr must be the same whether or not --json is given.
  EXPECT_EQ(texto.errores, r.errores);
}

// Each case's nombre becomes the test's suffix, so names must be unique and valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(Casos, CliInfoRechazo, testing::ValuesIn(kRechazosCli),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

TEST(CliInfo, ErroresDeUso) {
  // No command, no file, two files, an unknown flag and an unknown command each exit 2, print the
  // usage line to stderr and nothing to stdout.
  for (const char* argumentos : {"", "info", "info a.tr4 b.tr4", "info --xml a.tr4", "ayuda"}) {
    const Resultado r = Ejecutar(argumentos);
    EXPECT_EQ(r.codigo, 2) << argumentos;
    EXPECT_THAT(r.errores, HasSubstr("uso: varidazir-cli info")) << argumentos;
    EXPECT_TRUE(r.salida.empty()) << argumentos;
  }
}

// Four meshes: the second shared by two moveables, the third by a moveable
// and a static, the fourth unused; one pointer 2 bytes into the first mesh.
escritor::Nivel NivelConObjetos() {
  escritor::Nivel d = escritor::NivelPequeno();
  // Adds a fourth mesh, which nothing will point to.
  d.meshes.push_back(escritor::MeshCubo(16, 0));
  std::vector<std::uint32_t> o;
  // Fills o with the byte offset of each mesh as written, so pointers can name them.
  escritor::EscribirMeshes(d.meshes, &o);
  // Pointers 0 to 2 name meshes 0, 1 and 2, and pointer 3 names mesh 1 again. Pointer 4 lands 2
  // bytes inside mesh 0, which matches no mesh start.
  d.punterosMesh = escritor::SeccionPunteros({o[0], o[1], o[2], o[1], o[0] + 2});
  d.arbolesMesh = escritor::SeccionArboles({{0, 0, 100, 0}, {2, 50, 0, 0}, {1, 0, 0, 9}});
  // The second moveable has two pieces, as the animations of NivelPequeno.
  d.movibles = escritor::SeccionMovibles(
      {{.id = 8, .meshes = 3, .primerPuntero = 0, .animacion = 0xFFFF},
       {.id = 9, .meshes = 2, .primerPuntero = 3, .arbol = 8, .animacion = 0}});
  // The static's pointer 2 makes mesh 2 shared by a moveable and a static.
  d.meshesEstaticos = escritor::SeccionEstaticos({{.id = 20, .puntero = 2}});
  return d;
}

TEST(CliInfo, ObjetosYUsosEnJson) {
  const Resultado r =
      Ejecutar("info --json '" + Guardar(NivelConObjetos(), "cli_objetos.tr4") + "'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  const auto j = nlohmann::json::parse(r.salida);
  using nlohmann::json;
  // The count keys stay as they were.
  EXPECT_EQ(j["moveables"], 2);
  EXPECT_EQ(j["static_meshes"], 1);
  const json& o = j["objects"];
  json movibles = o["moveables"];
  ASSERT_EQ(movibles.size(), 2u);
  EXPECT_EQ(movibles[0]["animations"].size(), 0u);
  EXPECT_EQ(movibles[1]["animations"].size(), 2u);
  // The animations are removed so each remaining moveable can be compared whole.
  for (json& m : movibles) m.erase("animations");
  // The piece whose pointer lands inside mesh 0 is null, not a mesh index.
  EXPECT_EQ(movibles, json::parse(R"([{"id": 8, "name": "LARA_SKIN", "meshes": [0, 1, 2]},
                            {"id": 9, "name": "LARA_SKIN_JOINTS", "meshes": [1, null]}])"));
  EXPECT_EQ(o["statics"], json::parse(R"([{"id": 20, "name": "ROCK0", "mesh": 2}])"));
  // That misaligned pointer is the one problem.
  EXPECT_EQ(o["problems"].size(), 1u);
  const json& m = j["meshes"];
  ASSERT_EQ(m.size(), 4u);
  // JSON pieces count from 0. Mesh 0 is piece 0 of moveable 8.
  EXPECT_EQ(m[0]["users"],
            json::parse(R"([{"kind": "moveable", "id": 8, "name": "LARA_SKIN", "piece": 0}])"));
  EXPECT_EQ(m[1]["users"],
            json::parse(R"([{"kind": "moveable", "id": 8, "name": "LARA_SKIN", "piece": 1},
                            {"kind": "moveable", "id": 9, "name": "LARA_SKIN_JOINTS",
                             "piece": 0}])"));
  EXPECT_EQ(m[2]["users"],
            json::parse(R"([{"kind": "moveable", "id": 8, "name": "LARA_SKIN", "piece": 2},
                            {"kind": "static", "id": 20, "name": "ROCK0", "piece": 0}])"));
  EXPECT_EQ(m[3]["users"], json::array());
}

// Problem lines name their object by name and ID, as everything else
// does, never by its place in the level's arrays: a moveable whose second
// piece names no mesh (the second moveable, ID 9) and a static whose
// pointer is past the pointers (the second static, ID 33).
TEST(CliInfo, ProblemasNombranElObjetoPorNombreEId) {
  escritor::Nivel d = NivelConObjetos();
  // Pointer 40 is past the five pointers in the table.
  d.meshesEstaticos =
      escritor::SeccionEstaticos({{.id = 20, .puntero = 2}, {.id = 33, .puntero = 40}});
  const std::string ruta = Guardar(d, "cli_problemas.tr4");
  const Resultado texto = Ejecutar("info '" + ruta + "'");
  const Resultado json = Ejecutar("info --json '" + ruta + "'");
  ASSERT_EQ(texto.codigo, 0) << texto.errores;
  ASSERT_EQ(json.codigo, 0) << json.errores;
  const auto problemas = nlohmann::json::parse(json.salida)["objects"]["problems"];
  ASSERT_EQ(problemas.size(), 2u);
  struct Caso {
    std::string nombrado, indice;  // how the line starts, and how it must not
  };
  const Caso casos[] = {
      {"movible LARA_SKIN_JOINTS (9), pieza 1: ", "movible 1"},
      {"estático " + NombreEstatico(33) + " (33): ", "estático 1"},
  };
  // Each JSON problem string must start with the name and ID form. The text output carries the
  // same string as a line indented two spaces, and the array-index form never appears.
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    const std::string p = problemas[i];
    EXPECT_EQ(p.rfind(casos[i].nombrado, 0), 0u) << p;
    EXPECT_THAT(texto.salida, HasSubstr("  " + p + "\n"));
    EXPECT_THAT(texto.salida, Not(HasSubstr(casos[i].indice)));
  }
  // The text's problem count must match the two JSON entries.
  EXPECT_THAT(texto.salida, HasSubstr("problemas de objetos: 2\n"));
}

TEST(CliInfo, ObjetosEnTexto) {
  const Resultado r = Ejecutar("info '" + Guardar(NivelConObjetos(), "cli_objetos.tr4") + "'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  EXPECT_THAT(r.salida, HasSubstr("objetos: 2 movibles, 1 estáticos\n"));
  EXPECT_THAT(r.salida, HasSubstr("movible LARA_SKIN (8): 3 meshes: 0 1 2; 0 animaciones\n"));
  EXPECT_THAT(r.salida, HasSubstr("movible LARA_SKIN_JOINTS (9): 2 meshes: 1 -; 2 animaciones\n"));
  EXPECT_THAT(r.salida, HasSubstr("estático ROCK0 (20): mesh 2\n"));
  // Text pieces count from 1: mesh 1, JSON piece 1 of moveable 8, reads "pieza 2 de 3". Only the
  // first user is named; the second appears only in "y 1 uso más".
  EXPECT_THAT(r.salida, HasSubstr("    1  LARA_SKIN (8), pieza 2 de 3; y 1 uso más\n"));
  // Mesh 3 has no pointer to it and prints "sin uso".
  EXPECT_THAT(r.salida, HasSubstr("    3  sin uso\n"));
  EXPECT_THAT(r.salida, HasSubstr("problemas de objetos: 1\n"));
}

// A mesh with very many users shows the first and the count, not the list.
TEST(CliInfo, MeshMuyUsadoDaLaCuenta) {
  escritor::Nivel d = escritor::NivelPequeno();
  // All 300 pointers name offset 0, so mesh 0 is every piece of one 300-piece moveable. A moveable
  // with 300 pieces takes 299 tree nodes.
  d.punterosMesh = escritor::SeccionPunteros(std::vector<std::uint32_t>(300, 0));
  d.movibles = escritor::SeccionMovibles({{.id = 0, .meshes = 300}});
  d.arbolesMesh = escritor::SeccionArboles(std::vector<escritor::NodoArbol>(299));
  // Statics are cleared so mesh 0's users are exactly the moveable's 300 pieces: the first plus
  // 299 more.
  d.meshesEstaticos = {};
  const Resultado r = Ejecutar("info '" + Guardar(d, "cli_muy_usado.tr4") + "'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  // Only piece 1 is named; the other 299 users are given as a count.
  EXPECT_THAT(r.salida, HasSubstr("    0  LARA (0), pieza 1 de 300; y 299 usos más\n"));
  EXPECT_THAT(r.salida, Not(HasSubstr("pieza 2 de 300")));
  // NivelPequeno's mesh 1 is named by no pointer once the table holds only offset 0.
  EXPECT_THAT(r.salida, HasSubstr("    1  sin uso\n"));
}

// The shared real levels: every mesh has users and LARA_SKIN's pieces are
// its own meshes, as the JSON says.
TEST(CliInfo, ObjetosDeLosNivelesReales) {
  struct Caso {
    const char* archivo;
    std::size_t meshes, movibles, usosMesh0;
    int primeraPiel;  // LARA_SKIN's first mesh
  };
  for (const Caso& c :
       {Caso{"test1.tr4", 185, 60, 211, 12}, Caso{"title-ng.tr4", 94, 70, 279, 13}}) {
    const std::string ruta = std::string(VARIDAZIR_LEVELS_DIR) + "/" + c.archivo;
    if (!std::filesystem::exists(ruta)) GTEST_SKIP() << "no está " << ruta;
    const Resultado r = Ejecutar("info --json '" + ruta + "'");
    ASSERT_EQ(r.codigo, 0) << r.errores;
    const auto j = nlohmann::json::parse(r.salida);
    ASSERT_EQ(j["meshes"].size(), c.meshes) << c.archivo;
    for (const auto& m : j["meshes"]) EXPECT_FALSE(m["users"].empty()) << c.archivo;
    EXPECT_EQ(j["meshes"][0]["users"].size(), c.usosMesh0) << c.archivo;
    EXPECT_EQ(j["objects"]["moveables"].size(), c.movibles) << c.archivo;
    EXPECT_TRUE(j["objects"]["problems"].empty()) << c.archivo;
    // The moveables' animations are the level's, each once, in order.
    std::size_t animaciones = 0;
    // Animation indices must run on from 0 across the moveables in order, with no gap or repeat.
    // The total must equal the level's animation count.
    for (const auto& m : j["objects"]["moveables"])
      for (const auto& a : m["animations"]) EXPECT_EQ(a["index"], animaciones++) << c.archivo;
    EXPECT_EQ(animaciones, j["animations"]) << c.archivo;
    for (const auto& m : j["objects"]["moveables"]) {
      if (m["id"] != 8) continue;
      EXPECT_EQ(m["name"], "LARA_SKIN");
      // LARA_SKIN's first 15 pieces must be consecutive meshes starting at primeraPiel.
      for (int k = 0; k < 15; ++k) EXPECT_EQ(m["meshes"][k], c.primeraPiel + k) << c.archivo;
    }
  }
}

}  // namespace

namespace {

// The objects of NivelConObjetos, two rooms (the second the first's
// alternate) with a static placed twice, and items: LARA_SKIN, an invisible
// one and one whose type has no moveable.
escritor::Nivel NivelConSalasEItems() {
  // Adds rooms and items to NivelConObjetos. Room a sits at x 1024, z -2048 with 4 vertices, one
  // rectangle, one triangle and two placements of static 20 at rotations 0x4000 and 0xC000 (16384
  // and 49152 in the JSON).
  escritor::Nivel d = NivelConObjetos();
  escritor::Sala a, b;
  a.x = 1024;
  a.z = -2048;
  escritor::GeometriaSala(a, {{0, 0, 0}, {1024, 0, 0}, {0, 0, 1024}, {1024, 0, 1024}},
                          {{{0, 1, 3, 2}, 0}, {{0, 1, 2}, 0}},
                          {{100, -200, 300, 0x4000, 0x4210, 20}, {-5, 0, 7, 0xC000, 0x4210, 20}});
  // Room 0 names room 1 as its alternate. Room 1 names none and reports -1.
  a.salaAlterna = 1;
  escritor::GeometriaSala(b, {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}}, {{{0, 1, 2}, 0}});
  d.salas = {a, b};
  // Item 0 is visible LARA_SKIN in room 1 and is listed. Item 1 has flag 0x0100 and is skipped as
  // invisible. Item 2's type 77 has no moveable and is skipped under no_moveable.
  d.entidades =
      escritor::SeccionItems({{.tipo = 8, .sala = 1, .x = 1, .y = -2, .z = 3, .angulo = 16384},
                              {.tipo = 8, .sala = 0, .banderas = 0x0100},
                              {.tipo = 77, .sala = 0}});
  return d;
}

}  // namespace

TEST(CliInfo, SalasEItemsEnJson) {
  const Resultado r =
      Ejecutar("info --json '" + Guardar(NivelConSalasEItems(), "cli_salas.tr4") + "'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  using nlohmann::json;
  const auto j = json::parse(r.salida);
  EXPECT_EQ(j["rooms"], 2);
  EXPECT_EQ(j["room_list"], json::parse(R"([
      {"index": 0, "x": 1024, "z": -2048, "vertices": 4, "rectangles": 1, "triangles": 1,
       "statics": [{"id": 20, "name": "ROCK0", "x": 100, "y": -200, "z": 300, "rotation": 16384},
                   {"id": 20, "name": "ROCK0", "x": -5, "y": 0, "z": 7, "rotation": 49152}],
       "alternate": 1},
      {"index": 1, "x": 0, "z": 0, "vertices": 3, "rectangles": 0, "triangles": 1,
       "statics": [], "alternate": -1}])"));
  // Only item 0 is listed, and it keeps its index in the level's entity array.
  EXPECT_EQ(j["items"], json::parse(R"([{"index": 0, "id": 8, "name": "LARA_SKIN", "room": 1,
                                         "x": 1, "y": -2, "z": 3, "angle": 16384}])"));
  EXPECT_EQ(j["items_skipped"], json::parse(R"({"no_moveable": 1, "invisible": 1})"));
  // A level with no room faults gives an empty array, not a missing key.
  EXPECT_EQ(j["room_problems"], json::array());
}

// The shared real levels: info's rooms and items as the raw records say,
// read here byte by byte from the level the reader's first stage keeps.
TEST(CliInfo, SalasEItemsDeLosNivelesRealesComoLosRegistrosCrudos) {
  // Little-endian readers for the raw records.
  auto i16 = [](const std::uint8_t* b) { return static_cast<std::int16_t>(b[0] | b[1] << 8); };
  auto u16 = [](const std::uint8_t* b) { return static_cast<std::uint16_t>(b[0] | b[1] << 8); };
  // b[3] is widened to unsigned before the 24-bit shift so a high byte of 128 or more does not
  // shift into int's sign bit.
  auto i32 = [](const std::uint8_t* b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | b[1] << 8 | b[2] << 16 |
                                     static_cast<std::uint32_t>(b[3]) << 24);
  };
  for (const char* archivo : {"test1.tr4", "title-ng.tr4"}) {
    const std::string ruta = std::string(VARIDAZIR_LEVELS_DIR) + "/" + archivo;
    if (!std::filesystem::exists(ruta)) GTEST_SKIP() << "no está " << ruta;
    const Resultado r = Ejecutar("info --json '" + ruta + "'");
    ASSERT_EQ(r.codigo, 0) << r.errores;
    const auto j = nlohmann::json::parse(r.salida);
    trNivel nivel;
    // LeerNivel returns 1 when it reads the level.
    ASSERT_EQ(LeerNivel(ruta.c_str(), &nivel), 1);
    nlohmann::json salas = nlohmann::json::array();
    for (std::size_t i = 0; i < nivel.salas.size(); ++i) {
      const trSala& s = nivel.salas[i];
      nlohmann::json estaticos = nlohmann::json::array();
      // Each raw static placement gives x, y and z as i32 at offsets 0, 4 and 8, rotation as u16
      // at 12 and ID as u16 at 18.
      for (const trMeshEstaticoSala& e : s.meshesEstaticos)
        estaticos.push_back({{"id", u16(e.bytes + 18)},
                             {"name", NombreEstatico(u16(e.bytes + 18))},
                             {"x", i32(e.bytes)},
                             {"y", i32(e.bytes + 4)},
                             {"z", i32(e.bytes + 8)},
                             {"rotation", u16(e.bytes + 12)}});
      // The alternate room is read as signed 16 bits, and any negative value is expected as -1.
      const std::int16_t alterna = static_cast<std::int16_t>(s.salaAlterna);
      salas.push_back({{"index", i},
                       {"x", s.posicion.x},
                       {"z", s.posicion.z},
                       {"vertices", s.vertices.size()},
                       {"rectangles", s.rectangulos.size()},
                       {"triangles", s.triangulos.size()},
                       {"statics", estaticos},
                       {"alternate", alterna < 0 ? -1 : alterna}});
    }
    EXPECT_EQ(j["room_list"], salas) << archivo;
    EXPECT_EQ(j["rooms"], nivel.salas.size()) << archivo;
    // Each item listed is its raw record; the others are counted as skipped.
    std::size_t listados = 0;
    for (const auto& it : j["items"]) {
      const std::size_t k = it["index"];
      ASSERT_LT(k, nivel.entidades.size()) << archivo;
      // Each entity gives type at 0, room at 2, x, y and z at 4, 8 and 12, and angle at 16. The
      // flag word at 22 carries the invisible bit 0x0100.
      const std::uint8_t* b = nivel.entidades[k].bytes;
      EXPECT_EQ(it["id"], i16(b)) << archivo << " item " << k;
      EXPECT_EQ(it["room"], i16(b + 2)) << archivo << " item " << k;
      EXPECT_EQ(it["x"], i32(b + 4)) << archivo << " item " << k;
      EXPECT_EQ(it["y"], i32(b + 8)) << archivo << " item " << k;
      EXPECT_EQ(it["z"], i32(b + 12)) << archivo << " item " << k;
      EXPECT_EQ(it["angle"], i16(b + 16)) << archivo << " item " << k;
      // A listed item must not have the invisible bit set.
      EXPECT_EQ(u16(b + 22) & 0x0100, 0) << archivo << " item " << k << " starts invisible";
      ++listados;
    }
    // Listed plus skipped must equal the entity count, so each entity is listed or counted as
    // skipped exactly once.
    EXPECT_EQ(listados + j["items_skipped"]["no_moveable"].get<std::size_t>() +
                  j["items_skipped"]["invisible"].get<std::size_t>(),
              nivel.entidades.size())
        << archivo;
  }
}
