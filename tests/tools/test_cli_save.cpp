// varidazir-cli save, run as a program: the level written back reads the
// same; a refusal or a failed write exits 2 and leaves the destination alone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ejecutar.h"
#include "level/EscritorTr4.h"
#include "level/trNivel.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

std::vector<std::uint8_t> Leer(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

class CliSave : public testing::Test {
 protected:
  void SetUp() override {
    carpeta = testing::TempDir() + "/cli_save_" +
              testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
              std::to_string(::getpid());
    fs::remove_all(carpeta);
    fs::create_directories(carpeta);
    // Two pages that deflate as real ones do: about 130 KB.
    escritor::Nivel d = escritor::NivelPequeno();
    escritor::AgregarPaginasDeMosaicos(d, 2, 3);
    nivel = carpeta + "/nivel.tr4";
    ASSERT_TRUE(escritor::GuardarArchivo(nivel, escritor::EscribirNivel(d)));
    salida = carpeta + "/salida.tr4";
  }
  void TearDown() override { fs::remove_all(carpeta); }

  // The folder's files, to see that no temporary file is left.
  std::vector<std::string> Archivos() const {
    std::vector<std::string> nombres;
    for (const auto& e : fs::directory_iterator(carpeta)) nombres.push_back(e.path().filename());
    std::sort(nombres.begin(), nombres.end());
    return nombres;
  }

  std::string carpeta, nivel, salida;
};

TEST_F(CliSave, ElNivelEscritoSeLeeIgual) {
  const ResultadoCli r = EjecutarCli("save '" + nivel + "' --out '" + salida + "'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  EXPECT_THAT(r.salida, HasSubstr(salida));
  trNivel a, b;
  ASSERT_EQ(LeerNivel(nivel.c_str(), &a), 1);
  ASSERT_EQ(LeerNivel(salida.c_str(), &b), 1);
  EXPECT_TRUE(b.advertencia.empty()) << b.advertencia;
  EXPECT_TRUE(static_cast<const trSeccionesNivel&>(a) == b);
  EXPECT_TRUE(a.bloque1 == b.bloque1 && a.bloque2 == b.bloque2 && a.bloque3 == b.bloque3 &&
              a.bloque4 == b.bloque4);
  EXPECT_EQ(a.muestras, b.muestras);

  // Over itself: the level is read whole before anything is written.
  const ResultadoCli otra = EjecutarCli("save '" + salida + "' --out '" + salida + "'");
  ASSERT_EQ(otra.codigo, 0) << otra.errores;
  trNivel c;
  ASSERT_EQ(LeerNivel(salida.c_str(), &c), 1);
  EXPECT_TRUE(static_cast<const trSeccionesNivel&>(a) == c);
  EXPECT_EQ(Archivos(), (std::vector<std::string>{"nivel.tr4", "salida.tr4"}));
}

// Refused input and failed writes: exit 2, a reason, the destination as it
// was and nothing else written.
TEST_F(CliSave, FallosSalenConDosSinTocarElDestino) {
  const std::vector<std::uint8_t> viejo = escritor::BytesPatron(50, 1);
  ASSERT_TRUE(escritor::GuardarArchivo(salida, viejo));
  auto cortado = escritor::EscribirNivel(escritor::NivelPequeno());
  cortado.resize(cortado.size() - 3);  // inside the sample block: read with a warning
  const std::string conAdvertencia = carpeta + "/cortado.tr4";
  ASSERT_TRUE(escritor::GuardarArchivo(conAdvertencia, cortado));

  struct Caso {
    const char* nombre;
    std::string argumentos, antes;
  };
  const Caso casos[] = {
      {"nivel_con_advertencia", "save '" + conAdvertencia + "' --out '" + salida + "'", ""},
      {"nivel_que_no_existe", "save '" + carpeta + "/no.tr4' --out '" + salida + "'", ""},
      {"sin_out", "save '" + nivel + "'", ""},
      // dash counts -f in 512-byte blocks, bash in 1024: 32 or 64 KB, under
      // the 130 KB level either way. SIGXFSZ must not end the program.
      {"limite_de_tamano", "save '" + nivel + "' --out '" + salida + "'", "ulimit -f 64; "},
  };
  for (const Caso& c : casos) {
    const ResultadoCli r = EjecutarCli(c.argumentos, c.antes);
    EXPECT_EQ(r.codigo, 2) << c.nombre;
    EXPECT_THAT(r.errores, HasSubstr("varidazir-cli save: ")) << c.nombre;
    EXPECT_TRUE(r.salida.empty()) << c.nombre;
    EXPECT_EQ(Leer(salida), viejo) << c.nombre;
    EXPECT_EQ(Archivos(), (std::vector<std::string>{"cortado.tr4", "nivel.tr4", "salida.tr4"}))
        << c.nombre;
  }
}

}  // namespace
