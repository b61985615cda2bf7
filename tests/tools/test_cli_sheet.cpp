// varidazir-cli sheet, run as a program on a generated level: the layout of
// tiles and labels, read back from the PNG it writes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ejecutar.h"
#include "imagen.h"
#include "level/EscritorTr4.h"

namespace {
using testing::HasSubstr;

// Pixels of the rectangle that are magenta, black, or neither.
struct Cuenta {
  int magenta = 0, negro = 0, otros = 0;
};

Cuenta Contar(const Imagen& img, int x0, int y0, int ancho, int alto) {
  Cuenta c;
  for (int y = y0; y < y0 + alto; ++y)
    for (int x = x0; x < x0 + ancho; ++x) {
      const std::uint8_t* p = img.Pixel(x, y);
      if (p[0] == 255 && p[1] == 0 && p[2] == 255)
        ++c.magenta;
      else if (p[0] == 0 && p[1] == 0 && p[2] == 0)
        ++c.negro;
      else
        ++c.otros;
    }
  return c;
}

std::string NivelGuardado(const char* nombre) {
  const std::string ruta = testing::TempDir() + "/" + nombre;
  EXPECT_TRUE(escritor::GuardarArchivo(ruta, escritor::EscribirNivel(escritor::NivelPequeno())));
  return ruta;
}
}  // namespace

// Three meshes in two columns of 64-pixel tiles, each with a 13-pixel strip
// for its index under it: 128 x 154, the fourth place left magenta.
TEST(CliSheet, CadaMeshEnSuCasillaConSuIndice) {
  const std::string nivel = NivelGuardado("sheet_pequeno.tr4");
  const std::string salida = testing::TempDir() + "/sheet.png";
  const ResultadoCli r =
      EjecutarCli("sheet '" + nivel + "' --columns 2 --tile 64 --out '" + salida + "'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  const Imagen img = LeerPNG(salida);
  ASSERT_EQ(img.ancho, 128);
  ASSERT_EQ(img.alto, 2 * (64 + 13));
  for (int m = 0; m < 4; ++m) {
    const int x = (m % 2) * 64, y = (m / 2) * 77;
    const Cuenta casilla = Contar(img, x, y, 64, 64);
    const Cuenta rotulo = Contar(img, x, y + 64, 64, 13);
    if (m < 3) {
      EXPECT_GT(casilla.otros, 64 * 64 / 8) << "mesh " << m << " dibujado y encuadrado";
      EXPECT_GT(casilla.magenta, 0) << "mesh " << m << " con margen";
      EXPECT_GT(rotulo.negro, 5) << "índice " << m;
      EXPECT_EQ(rotulo.otros, 0) << "índice " << m;
    } else {
      EXPECT_EQ(casilla.magenta, 64 * 64);
      EXPECT_EQ(rotulo.magenta, 64 * 13);
    }
  }
  // "2" and "0" are drawn differently.
  EXPECT_NE(Contar(img, 0, 64, 64, 13).negro, Contar(img, 0, 77 + 64, 64, 13).negro);
}

TEST(CliSheet, RechazaOpcionesNoValidas) {
  const std::string nivel = NivelGuardado("sheet_opciones.tr4");
  const std::string salida = testing::TempDir() + "/sheet_x.png";
  for (const char* opciones : {"--tile 8", "--columns 0", "--rows 2", ""}) {
    const std::string orden = std::string(opciones).empty()
                                  ? "sheet '" + nivel + "'"
                                  : "sheet '" + nivel + "' " + opciones + " --out '" + salida + "'";
    const ResultadoCli r = EjecutarCli(orden);
    EXPECT_EQ(r.codigo, 2) << opciones;
    EXPECT_THAT(r.errores, HasSubstr("varidazir-cli sheet: ")) << opciones;
  }
}
