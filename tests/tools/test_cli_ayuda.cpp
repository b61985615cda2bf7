// varidazir-cli --help, COMMAND --help and --version, run as a program.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ejecutar.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr const char* kComandos[] = {"info", "render", "export", "sheet", "save"};

std::string LineaDeUso(const std::string& comando) { return "uso: varidazir-cli " + comando + " "; }

TEST(CliAyuda, AyudaGeneralConCadaComando) {
  for (const char* argumentos : {"--help", "-h", "help"}) {
    const ResultadoCli r = EjecutarCli(argumentos);
    EXPECT_EQ(r.codigo, 0) << argumentos;
    EXPECT_TRUE(r.errores.empty()) << argumentos << ": " << r.errores;
    for (const char* c : kComandos) EXPECT_THAT(r.salida, HasSubstr(LineaDeUso(c))) << argumentos;
    // The same text whichever way it was asked for.
    EXPECT_EQ(r.salida, EjecutarCli("--help").salida) << argumentos;
  }
}

TEST(CliAyuda, AyudaDeUnComandoSoloDeEse) {
  for (const char* comando : kComandos) {
    // Wherever --help stands, and with arguments that would otherwise fail
    // or write a file: nothing is read or written.
    const std::string salida = testing::TempDir() + "/cli_ayuda_" + comando + ".png";
    std::filesystem::remove(salida);
    for (const std::string& argumentos :
         {std::string(comando) + " --help", std::string(comando) + " -h",
          std::string(comando) + " no-existe.tr4 --mesh 0 --out '" + salida + "' --help",
          std::string("help ") + comando}) {
      const ResultadoCli r = EjecutarCli(argumentos);
      EXPECT_EQ(r.codigo, 0) << argumentos;
      EXPECT_TRUE(r.errores.empty()) << argumentos << ": " << r.errores;
      EXPECT_THAT(r.salida, StartsWith(LineaDeUso(comando))) << argumentos;
      for (const char* otro : kComandos) {
        if (std::string(otro) == comando) continue;
        EXPECT_THAT(r.salida, Not(HasSubstr(LineaDeUso(otro)))) << argumentos;
      }
    }
    EXPECT_FALSE(std::filesystem::exists(salida)) << comando;
  }
}

// The line of `texto` that starts with `inicio` once indented; empty when none.
std::string LineaQueEmpieza(const std::string& texto, const std::string& inicio) {
  std::istringstream lineas(texto);
  std::string linea;
  while (std::getline(lineas, linea)) {
    const std::size_t p = linea.find_first_not_of(' ');
    if (p != std::string::npos && linea.compare(p, inicio.size(), inicio) == 0) return linea;
  }
  return {};
}

// The help of export names the files each format writes beside the one asked for.
TEST(CliAyuda, ExportDiceQueArchivosEscribeCadaFormato) {
  const ResultadoCli r = EjecutarCli("export --help");
  ASSERT_EQ(r.codigo, 0);
  struct Caso {
    const char* formato;
    std::vector<std::string> deAlLado, ninguno;
  };
  const Caso casos[] = {{".gltf", {".bin", ".png"}, {".mtl"}},
                        {".obj", {".mtl", ".png"}, {".bin"}},
                        {".glb", {}, {".bin", ".png", ".mtl"}}};
  for (const Caso& c : casos) {
    const std::string suya = LineaQueEmpieza(r.salida, std::string(c.formato) + " ");
    ASSERT_FALSE(suya.empty()) << c.formato << "\n" << r.salida;
    for (const std::string& e : c.deAlLado) EXPECT_THAT(suya, HasSubstr(e)) << c.formato;
    for (const std::string& e : c.ninguno) EXPECT_THAT(suya, Not(HasSubstr(e))) << c.formato;
  }
}

TEST(CliAyuda, Version) {
  const ResultadoCli r = EjecutarCli("--version");
  EXPECT_EQ(r.codigo, 0);
  EXPECT_EQ(r.salida, std::string("varidazir-cli ") + VARIDAZIR_VERSION + "\n");
  EXPECT_TRUE(r.errores.empty());
}

// What is not understood still fails with the usage lines on stderr.
TEST(CliAyuda, LoDesconocidoSigueFallando) {
  for (const char* argumentos : {"", "--ayuda", "ayuda", "help nada", "--help nada"}) {
    const ResultadoCli r = EjecutarCli(argumentos);
    EXPECT_EQ(r.codigo, 2) << argumentos;
    EXPECT_TRUE(r.salida.empty()) << argumentos;
    for (const char* c : kComandos) EXPECT_THAT(r.errores, HasSubstr(LineaDeUso(c))) << argumentos;
  }
}

}  // namespace
