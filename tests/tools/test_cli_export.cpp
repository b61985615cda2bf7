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

}  // namespace
