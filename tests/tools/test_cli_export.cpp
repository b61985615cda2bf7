// varidazir-cli export, run as a program on a generated level: what it
// writes, what it refuses, and that it writes what the library builds.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ejecutar.h"
#include "level/EscritorTr4.h"

namespace {
using testing::HasSubstr;

std::string Carpeta() {
  const std::string c = testing::TempDir() + "/cli_export_" + std::to_string(::getpid());
  std::filesystem::create_directories(c);
  return c;
}

std::string NivelGuardado(const std::string& carpeta) {
  const std::string ruta = carpeta + "/pequeno.tr4";
  EXPECT_TRUE(escritor::GuardarArchivo(ruta, escritor::EscribirNivel(escritor::NivelPequeno())));
  return ruta;
}

// NivelPequeno with LARA_SKIN (id 8), pieces mesh 1 and mesh 2 (pointers 1
// and 2), piece 1 at (0, -300, 0) from piece 0; its rest frame puts piece 0
// at (0, -100, 0) turned a quarter about y. And static PLANT3 (id 3) of
// mesh 0.
std::string NivelConObjetos(const std::string& carpeta) {
  escritor::Nivel n = escritor::NivelPequeno();
  std::vector<std::uint32_t> inicios;
  escritor::EscribirMeshes(n.meshes, &inicios);
  n.punterosMesh = escritor::SeccionPunteros(inicios);
  n.movibles = escritor::SeccionMovibles({{8, 2, 1, 0, 0, 0}});
  n.arbolesMesh = escritor::SeccionArboles({{0, 0, -300, 0}});
  const std::vector<std::uint16_t> cuadro = {
      0, 0, 0, 0, 0, 0, 0, static_cast<std::uint16_t>(-100), 0, 0x8000 | 1024, 0, 0};
  n.cuadros.cantidad = static_cast<std::uint32_t>(cuadro.size());
  n.cuadros.bytes.clear();
  for (std::uint16_t w : cuadro)
    n.cuadros.bytes.insert(n.cuadros.bytes.end(),
                           {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)});
  n.meshesEstaticos = escritor::SeccionEstaticos({{3, 0, {}, {}, 0}});
  const std::string ruta = carpeta + "/objetos.tr4";
  EXPECT_TRUE(escritor::GuardarArchivo(ruta, escritor::EscribirNivel(n)));
  return ruta;
}

// The JSON chunk of a .glb file.
nlohmann::json JsonGlb(const std::vector<char>& b) {
  if (b.size() < 20) return {};
  std::uint32_t largo;
  std::memcpy(&largo, b.data() + 12, 4);
  return nlohmann::json::parse(b.begin() + 20, b.begin() + 20 + largo);
}

std::vector<char> Bytes(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(CliExport, EscribeCadaFormatoConSusArchivos) {
  const std::string c = Carpeta();
  const std::string nivel = NivelGuardado(c);
  struct Caso {
    const char* salida;
    std::vector<const char*> archivos;
  };
  const Caso casos[] = {{"m.glb", {"m.glb"}},
                        {"m.gltf", {"m.gltf", "m.bin", "m.png"}},
                        {"m.obj", {"m.obj", "m.mtl", "m.png"}}};
  for (const Caso& caso : casos) {
    const ResultadoCli r =
        EjecutarCli("export '" + nivel + "' --mesh 2 --out '" + c + "/" + caso.salida + "'");
    EXPECT_EQ(r.codigo, 0) << r.errores;
    std::string lista;
    for (const char* a : caso.archivos) lista += c + "/" + a + "\n";
    EXPECT_EQ(r.salida, lista);
    for (const char* a : caso.archivos) EXPECT_GT(Bytes(c + "/" + a).size(), 0u) << a;
  }
  // Twice the same request, the same bytes; whole pages make another file.
  EjecutarCli("export '" + nivel + "' --mesh 2 --out '" + c + "/otra.glb'");
  EXPECT_EQ(Bytes(c + "/m.glb"), Bytes(c + "/otra.glb"));
  EXPECT_EQ(EjecutarCli("export '" + nivel + "' --mesh 2 --pages whole --scale 1 --out '" + c +
                        "/entera.glb'")
                .codigo,
            0);
  EXPECT_NE(Bytes(c + "/m.glb"), Bytes(c + "/entera.glb"));
  std::filesystem::remove_all(c);
}

TEST(CliExport, MovibleEnReposoYEstatico) {
  const std::string c = Carpeta();
  const std::string nivel = NivelConObjetos(c);
  ResultadoCli r = EjecutarCli("export '" + nivel + "' --moveable 8 --out '" + c + "/lara.glb'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  const nlohmann::json doc = JsonGlb(Bytes(c + "/lara.glb"));
  ASSERT_EQ(doc["nodes"].size(), 2u);
  EXPECT_EQ(doc["nodes"][0]["name"], "LARA_SKIN-0");
  EXPECT_EQ(doc["nodes"][0]["children"], nlohmann::json::parse("[1]"));
  // Game (0, -100, 0) and (0, -300, 0) at 1/1024, y turned up.
  EXPECT_EQ(doc["nodes"][0]["translation"], nlohmann::json::parse("[0.0, 0.09765625, 0.0]"));
  EXPECT_EQ(doc["nodes"][1]["translation"], nlohmann::json::parse("[0.0, 0.29296875, 0.0]"));
  // A quarter turn about the game's y is one about glTF's -y.
  EXPECT_NEAR(doc["nodes"][0]["rotation"][1].get<double>(), -std::sqrt(0.5), 1e-6);
  EXPECT_FALSE(doc["nodes"][1].contains("rotation"));
  EXPECT_EQ(doc["meshes"].size(), 2u);

  r = EjecutarCli("export '" + nivel + "' --static 3 --out '" + c + "/planta.obj'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  EXPECT_EQ(r.salida, c + "/planta.obj\n" + c + "/planta.mtl\n" + c + "/planta.png\n");

  r = EjecutarCli("export '" + nivel + "' --all --out '" + c + "/todos'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  EXPECT_EQ(r.salida, c + "/todos/moveable-8-LARA_SKIN.glb\n" + c + "/todos/static-3-PLANT3.glb\n");
  EXPECT_EQ(Bytes(c + "/todos/moveable-8-LARA_SKIN.glb"), Bytes(c + "/lara.glb"));

  for (const char* pedido : {"--moveable 9", "--static 4"}) {
    r = EjecutarCli("export '" + nivel + "' " + pedido + " --out '" + c + "/x.glb'");
    EXPECT_EQ(r.codigo, 2) << pedido;
    EXPECT_THAT(r.errores, HasSubstr(std::string("con id ") + (pedido + std::strlen(pedido) - 1)));
  }
  std::filesystem::remove_all(c);
}

TEST(CliExport, RechazaLoQueNoPuedeHacer) {
  const std::string c = Carpeta();
  const std::string nivel = NivelGuardado(c);
  struct Caso {
    std::string argumentos, motivo;
  };
  const Caso casos[] = {
      {"'" + nivel + "' --mesh 3 --out '" + c + "/x.glb'", "no hay mesh 3 (el nivel tiene 3)"},
      {"'" + nivel + "' --mesh 0 --out '" + c + "/x.fbx'", ".glb, .gltf u .obj"},
      {"'" + nivel + "' --mesh 0 --pages some --out '" + c + "/x.glb'", "--pages"},
      {"'" + nivel + "' --mesh 0 --scale 0 --out '" + c + "/x.glb'", "escala"},
      {"'" + nivel + "' --out '" + c + "/x.glb'", "faltan"},
      {"'" + nivel + "' --mesh 0 --moveable 0 --out '" + c + "/x.glb'", "faltan"},
      {"'" + c + "/no-existe.tr4' --mesh 0 --out '" + c + "/x.glb'", "no-existe.tr4"},
  };
  for (const Caso& caso : casos) {
    const ResultadoCli r = EjecutarCli("export " + caso.argumentos);
    EXPECT_EQ(r.codigo, 2) << caso.argumentos;
    EXPECT_THAT(r.errores, HasSubstr(caso.motivo)) << caso.argumentos;
    EXPECT_EQ(r.salida, "");
  }
  EXPECT_FALSE(std::filesystem::exists(c + "/x.glb"));
  std::filesystem::remove_all(c);
}

// NivelPequeno with LARA_SKIN (id 8, no animation) and PLANT3 (id 3) as in
// NivelConObjetos, and one room at (2048, 3072): a square of four colours,
// static 3 placed twice in it, LARA_SKIN placed once. With `areasCero`, the
// room has two triangles of zero area more: one on a line, one with a
// corner twice.
std::string NivelConSala(const std::string& carpeta, bool areasCero = false) {
  escritor::Nivel n = escritor::NivelPequeno();
  std::vector<std::uint32_t> inicios;
  escritor::EscribirMeshes(n.meshes, &inicios);
  n.punterosMesh = escritor::SeccionPunteros(inicios);
  n.movibles = escritor::SeccionMovibles({{8, 2, 1, 0, 0, 0xFFFF}});
  n.arbolesMesh = escritor::SeccionArboles({{0, 0, -300, 0}});
  n.meshesEstaticos = escritor::SeccionEstaticos({{3, 0, {}, {}, 0}});
  escritor::Sala sala;
  sala.x = 2048;
  sala.z = 3072;
  std::vector<escritor::CaraSala> caras = {{{0, 1, 2, 3}, 0}};
  if (areasCero) caras.insert(caras.end(), {{{0, 1, 4}, 0}, {{2, 0, 2}, 0}});
  escritor::GeometriaSala(sala,
                          {{0, -256, 0, 0, 0, 0x7FFF},
                           {1024, -256, 0, 0, 0, 0x1084},
                           {1024, -256, 1024, 0, 0, 0x7C00},
                           {0, -256, 1024, 0, 0, 0x4210},
                           {2048, -256, 0, 0, 0, 0x4210}},
                          caras,
                          {{3000, -100, 4000, 0x4000, 0x4210, 3}, {5000, 0, 4000, 0, 0x7C00, 3}});
  n.salas = {sala};
  n.entidades = escritor::SeccionItems({{.tipo = 8, .x = 2500, .y = -256, .z = 3500}});
  const std::string ruta = carpeta + (areasCero ? "/sala-areas-cero.tr4" : "/sala.tr4");
  EXPECT_TRUE(escritor::GuardarArchivo(ruta, escritor::EscribirNivel(n)));
  return ruta;
}

// After the paths written, how many triangles of zero area were left out,
// in every format; nothing when there were none.
TEST(CliExport, DiceCuantosTriangulosDeAreaCeroDejaFuera) {
  const std::string c = Carpeta();
  const std::string con = NivelConSala(c, true), sin = NivelConSala(c);
  struct Caso {
    std::string nivel, pedido, salida;
    std::vector<std::string> archivos;
    int degenerados;
  };
  const Caso casos[] = {
      {con, "--level", "n.glb", {"n.glb"}, 2},
      {con, "--level --flipped", "n.obj", {"n.obj", "n.mtl", "n.png"}, 2},
      {con, "--room 0", "s.gltf", {"s.gltf", "s.bin", "s.png"}, 2},
      {con, "--static 3", "e.glb", {"e.glb"}, 0},
      {sin, "--level", "n.glb", {"n.glb"}, 0},
  };
  for (const Caso& caso : casos) {
    const ResultadoCli r = EjecutarCli("export '" + caso.nivel + "' " + caso.pedido + " --out '" +
                                       c + "/" + caso.salida + "'");
    ASSERT_EQ(r.codigo, 0) << r.errores;
    std::string esperada;
    for (const std::string& a : caso.archivos) esperada += c + "/" + a + "\n";
    if (caso.degenerados > 0)
      esperada += "omitidos: " + std::to_string(caso.degenerados) + " triángulos de área cero\n";
    EXPECT_EQ(r.salida, esperada) << caso.pedido;
  }
  std::filesystem::remove_all(c);
}

TEST(CliExport, SalaYNivelEntero) {
  const std::string c = Carpeta();
  const std::string nivel = NivelConSala(c);
  ResultadoCli r = EjecutarCli("export '" + nivel + "' --room 0 --out '" + c + "/sala.glb'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  EXPECT_EQ(r.salida, c + "/sala.glb\n");
  nlohmann::json doc = JsonGlb(Bytes(c + "/sala.glb"));
  ASSERT_EQ(doc["nodes"].size(), 1u);
  EXPECT_EQ(doc["nodes"][0]["name"], "room-0");
  EXPECT_EQ(doc["nodes"][0]["translation"], nlohmann::json::parse("[-2.0, 0.0, 3.0]"));
  EXPECT_EQ(doc["asset"]["extras"]["light_scale"], 2);
  EXPECT_TRUE(doc["meshes"][0]["primitives"][0]["attributes"].contains("COLOR_0"));

  for (const char* opciones : {"--level", "--level --flipped --lit"}) {
    r = EjecutarCli("export '" + nivel + "' " + opciones + " --out '" + c + "/nivel.glb'");
    ASSERT_EQ(r.codigo, 0) << r.errores;
    doc = JsonGlb(Bytes(c + "/nivel.glb"));
    std::vector<std::string> nombres;
    for (const auto& x : doc["nodes"]) nombres.push_back(x["name"]);
    EXPECT_EQ(nombres, (std::vector<std::string>{"room-0", "static-3-PLANT3", "static-3-PLANT3",
                                                 "item-0-LARA_SKIN", "LARA_SKIN-0", "LARA_SKIN-1"}))
        << opciones;
    EXPECT_EQ(doc["nodes"][1]["mesh"], doc["nodes"][2]["mesh"]);
    EXPECT_EQ(doc["nodes"][2]["extras"]["tint_15bit"], 0x7C00);
  }
  r = EjecutarCli("export '" + nivel + "' --level --out '" + c + "/nivel.obj'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  EXPECT_EQ(r.salida, c + "/nivel.obj\n" + c + "/nivel.mtl\n" + c + "/nivel.png\n");

  struct Caso {
    std::string argumentos, motivo;
  };
  const Caso casos[] = {
      {"--room 1", "no hay sala 1 (el nivel tiene 1)"},
      {"--room x", "índice de sala"},
      {"--flipped --room 0", "--flipped solo vale con --level"},
      {"--level --room 0", "faltan"},
  };
  for (const Caso& caso : casos) {
    r = EjecutarCli("export '" + nivel + "' " + caso.argumentos + " --out '" + c + "/x.glb'");
    EXPECT_EQ(r.codigo, 2) << caso.argumentos;
    EXPECT_THAT(r.errores, HasSubstr(caso.motivo)) << caso.argumentos;
  }
  EXPECT_FALSE(std::filesystem::exists(c + "/x.glb"));
  std::filesystem::remove_all(c);
}

// NivelPequeno with moveable 20 of one piece (mesh 1) and two animations
// of one-axis keys: 0 over game frames 0-4 at rate 2 (keys at 0, 2, 4),
// with a state change and a command; 1 over frames 5-10 at rate 4 (keys at
// 0, 4 and 8, the last past its frames).
std::string NivelAnimado(const std::string& carpeta) {
  escritor::Nivel n = escritor::NivelPequeno();
  std::vector<std::uint32_t> inicios;
  escritor::EscribirMeshes(n.meshes, &inicios);
  n.punterosMesh = escritor::SeccionPunteros(inicios);
  n.movibles = escritor::SeccionMovibles({{.id = 20, .meshes = 1, .primerPuntero = 1}});
  std::vector<std::uint16_t> cuadros;
  for (int k = 0; k < 6; ++k) {
    const auto w =
        escritor::Clave({-8, 8, -8, 8, -8, 8}, {static_cast<std::int16_t>(100 * k), -50, 0},
                        {escritor::AnguloUnEje(k % 3, static_cast<std::uint16_t>(600 * k + 100))});
    cuadros.insert(cuadros.end(), w.begin(), w.end());
  }
  n.cuadros = escritor::SeccionPalabras(cuadros);
  n.animaciones = escritor::SeccionAnimaciones({{.cuadro = 0,
                                                 .ritmo = 2,
                                                 .tamano = 10,
                                                 .estado = 4,
                                                 .velocidad = 3 << 16,
                                                 .primerCuadro = 0,
                                                 .ultimoCuadro = 4,
                                                 .siguienteAnimacion = 1,
                                                 .siguienteCuadro = 5,
                                                 .cambios = 1,
                                                 .comandos = 1},
                                                {.cuadro = 60,
                                                 .ritmo = 4,
                                                 .tamano = 10,
                                                 .estado = 6,
                                                 .aceleracion = -7,
                                                 .primerCuadro = 5,
                                                 .ultimoCuadro = 10,
                                                 .siguienteAnimacion = 0}});
  n.cambiosEstado = escritor::SeccionCambiosEstado({{.estado = 6, .despachos = 1}});
  n.despachos = escritor::SeccionDespachos({{1, 3, 1, 6}});
  n.comandosAnimacion = escritor::SeccionPalabras({5, 2, 77});
  const std::string ruta = carpeta + "/animado.tr4";
  EXPECT_TRUE(escritor::GuardarArchivo(ruta, escritor::EscribirNivel(n)));
  return ruta;
}

// One clip per animation, named and described as `info --json` gives it;
// --anim K one, --rest none; the OBJ follows --anim K --frame F.
TEST(CliExport, AnimacionesComoLasDaInfo) {
  const std::string c = Carpeta();
  const std::string nivel = NivelAnimado(c);
  ResultadoCli r = EjecutarCli("info --json '" + nivel + "'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  const nlohmann::json info = nlohmann::json::parse(r.salida)["objects"]["moveables"][0];
  ASSERT_EQ(info["animations"].size(), 2u);
  r = EjecutarCli("export '" + nivel + "' --moveable 20 --out '" + c + "/m.glb'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  const nlohmann::json doc = JsonGlb(Bytes(c + "/m.glb"));
  ASSERT_EQ(doc["animations"].size(), 2u);
  for (int k = 0; k < 2; ++k) {
    nlohmann::json esperado = info["animations"][k];
    const int frames = esperado["frames"];
    esperado.erase("frames");
    esperado.erase("keyframes");
    const nlohmann::json& a = doc["animations"][k];
    EXPECT_EQ(a["extras"], esperado) << k;
    EXPECT_EQ(a["name"],
              std::to_string(k) + " \u00b7 estado " + std::to_string(esperado["state"].get<int>()));
    // Samples at the keys within the frames, then the last frame's.
    const auto& tiempos = doc["accessors"][a["samplers"][0]["input"].get<int>()];
    EXPECT_EQ(tiempos["count"], 3) << k;
    EXPECT_FLOAT_EQ(tiempos["max"][0].get<float>(), (frames - 1) / 30.0f) << k;
  }
  r = EjecutarCli("export '" + nivel + "' --moveable 20 --anim 1 --out '" + c + "/uno.glb'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  const nlohmann::json uno = JsonGlb(Bytes(c + "/uno.glb"));
  ASSERT_EQ(uno["animations"].size(), 1u);
  EXPECT_EQ(uno["animations"][0]["extras"]["state"], 6);
  r = EjecutarCli("export '" + nivel + "' --moveable 20 --rest --out '" + c + "/reposo.glb'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  EXPECT_FALSE(JsonGlb(Bytes(c + "/reposo.glb")).contains("animations"));
  r = EjecutarCli("export '" + nivel + "' --all --rest --out '" + c + "/todos'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  EXPECT_EQ(Bytes(c + "/todos/moveable-20-" + info["name"].get<std::string>() + ".glb"),
            Bytes(c + "/reposo.glb"));
  // The OBJ at a frame between keys is not the OBJ at rest.
  r = EjecutarCli("export '" + nivel + "' --moveable 20 --anim 1 --frame 5 --out '" + c +
                  "/f.obj'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  r = EjecutarCli("export '" + nivel + "' --moveable 20 --out '" + c + "/r.obj'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  EXPECT_NE(Bytes(c + "/f.obj"), Bytes(c + "/r.obj"));

  struct Caso {
    std::string argumentos, motivo;
  };
  const Caso casos[] = {
      {"--moveable 20 --anim 2", "0 a 1"},
      {"--moveable 20 --anim 1 --frame 6", "0 a 5"},
      {"--moveable 20 --anim 0 --rest", "--rest"},
      {"--mesh 0 --anim 0", "--anim"},
      {"--all --frame 1", "--anim"},
      {"--static 3 --rest", "--rest"},
      {"--moveable 20 --anim x", "anim"},
  };
  for (const Caso& caso : casos) {
    r = EjecutarCli("export '" + nivel + "' " + caso.argumentos + " --out '" + c + "/x.glb'");
    EXPECT_EQ(r.codigo, 2) << caso.argumentos;
    EXPECT_THAT(r.errores, HasSubstr(caso.motivo)) << caso.argumentos;
  }
  EXPECT_FALSE(std::filesystem::exists(c + "/x.glb"));
  std::filesystem::remove_all(c);
}

}  // namespace

// The Khronos validator over what the CLI writes for a level built here (every
// mesh in each format, and every object), so the check runs wherever the
// suite does, real levels or not.
TEST(CliExport, ElValidadorDeKhronosNoEncuentraErrores) {
  const std::string herramienta = VARIDAZIR_GLTF_TOOLS;
  if (std::system("node --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "sin node: no se valida con glTF-Validator";
  if (!std::filesystem::exists(herramienta + "/node_modules/gltf-validator"))
    GTEST_SKIP() << "falta gltf-validator: ejecute scripts/install-deps.sh";
  const std::string c = Carpeta();
  const std::string nivel = NivelConObjetos(c);
  int archivos = 0;
  for (int mesh = 0; mesh < static_cast<int>(escritor::NivelPequeno().meshes.size()); ++mesh)
    for (const char* formato : {".glb", ".gltf"}) {
      const std::string salida = c + "/mesh-" + std::to_string(mesh) + formato;
      ResultadoCli r = EjecutarCli("export '" + nivel + "' --mesh " + std::to_string(mesh) +
                                   " --out '" + salida + "'" + (mesh == 0 ? " --pages whole" : ""));
      ASSERT_EQ(r.codigo, 0) << r.errores;
      ++archivos;
    }
  ResultadoCli r = EjecutarCli("export '" + nivel + "' --all --out '" + c + "'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  archivos += 2;
  r = EjecutarCli("export '" + nivel + "' --mesh 0 --lit --out '" + c + "/lit-0.glb'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  ++archivos;
  // A moveable with its clips, in both glTF forms.
  const std::string animado = NivelAnimado(c);
  for (const char* salida : {"/animado.glb", "/animado.gltf"}) {
    r = EjecutarCli("export '" + animado + "' --moveable 20 --out '" + c + salida + "'");
    ASSERT_EQ(r.codigo, 0) << r.errores;
    ++archivos;
  }

  const std::string orden = "node '" + herramienta + "/validar_gltf.mjs' '" + c + "' 2>&1";
  std::FILE* p = popen(orden.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string salida;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, p)) salida += buffer;
  EXPECT_EQ(pclose(p), 0) << salida;
  EXPECT_NE(salida.find("total: " + std::to_string(archivos) + " archivos, 0 errores"),
            std::string::npos)
      << salida;
  std::filesystem::remove_all(c);
}
