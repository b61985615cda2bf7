// varidazir-cli render, run as a program on generated levels; the frames are
// read back from the PNG files it writes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ejecutar.h"
#include "imagen.h"
#include "level/EscritorTr4.h"

namespace {
using testing::HasSubstr;

bool EsMagenta(const std::uint8_t* p) { return p[0] == 255 && p[1] == 0 && p[2] == 255; }

// Pixels close to the colour of one of the level's two solid pages.
int PixelesDePaginas(const Imagen& img) {
  auto cerca = [](const std::uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) < 8 && std::abs(p[1] - g) < 8 && std::abs(p[2] - b) < 8;
  };
  int n = 0;
  for (int y = 0; y < img.alto; ++y)
    for (int x = 0; x < img.ancho; ++x)
      n += cerca(img.Pixel(x, y), 200, 40, 40) || cerca(img.Pixel(x, y), 40, 40, 200);
  return n;
}

std::string NivelGuardado(const char* nombre) {
  const std::string ruta = testing::TempDir() + "/" + nombre;
  EXPECT_TRUE(escritor::GuardarArchivo(ruta, escritor::EscribirNivel(escritor::NivelPequeno())));
  return ruta;
}
}  // namespace

TEST(CliRender, DrawsTheTexturedMeshOnMagenta) {
  const std::string nivel = NivelGuardado("render_pequeno.tr4");
  const std::string salida = testing::TempDir() + "/render_0.png";
  const ResultadoCli r =
      EjecutarCli("render '" + nivel + "' --mesh 0 --scale 1 --out '" + salida + "'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  const Imagen img = LeerPNG(salida);
  ASSERT_EQ(img.ancho, 321);
  ASSERT_EQ(img.alto, 385);
  EXPECT_TRUE(EsMagenta(img.Pixel(0, 0)));
  EXPECT_TRUE(EsMagenta(img.Pixel(320, 384)));
  EXPECT_GT(PixelesDePaginas(img), 5000) << "the cube's faces are drawn with its pages";
}

TEST(CliRender, OptionsChangeTheFrame) {
  const std::string nivel = NivelGuardado("render_opciones.tr4");
  struct Caso {
    const char* opciones;
    bool igualQueBase;
  };
  const std::string base = testing::TempDir() + "/render_base.png";
  ASSERT_EQ(
      EjecutarCli("render '" + nivel + "' --mesh 0 --scale 1 --size 64x80 --out '" + base + "'")
          .codigo,
      0);
  const Imagen referencia = LeerPNG(base);
  for (const Caso& c :
       {Caso{"--yaw 0.5", false}, Caso{"--pitch 0.5", false}, Caso{"--scale 2", false},
        Caso{"--pan 100 0", false}, Caso{"--wireframe", false}, Caso{"--16bit", true},
        // The small level's faces have no game material.
        Caso{"--materials", true}}) {
    const std::string salida = testing::TempDir() + "/render_caso.png";
    const ResultadoCli r = EjecutarCli("render '" + nivel + "' --mesh 0 --scale 1 --size 64x80 " +
                                       c.opciones + " --out '" + salida + "'");
    ASSERT_EQ(r.codigo, 0) << c.opciones << ": " << r.errores;
    const Imagen img = LeerPNG(salida);
    ASSERT_EQ(img.rgba.size(), referencia.rgba.size()) << c.opciones;
    // A solid page looks the same at 16 bits whenever its colour survives
    // 5 bits per channel; the generated pages are chosen so.
    int distintos = 0;
    for (std::size_t i = 0; i < img.rgba.size(); ++i)
      distintos += std::abs(img.rgba[i] - referencia.rgba[i]) > 8;
    EXPECT_EQ(distintos == 0, c.igualQueBase) << c.opciones << " changed " << distintos;
  }
}

TEST(CliRender, BackgroundColourClearsBehindTheMesh) {
  const std::string nivel = NivelGuardado("render_fondo.tr4");
  const std::string salida = testing::TempDir() + "/render_fondo.png";
  struct Caso {
    const char* color;
    std::uint8_t r, g, b;
  };
  for (const Caso& c : {Caso{"000000", 0, 0, 0}, Caso{"808080", 128, 128, 128},
                        Caso{"ffFFff", 255, 255, 255}, Caso{"12ab3C", 0x12, 0xAB, 0x3C}}) {
    const ResultadoCli r = EjecutarCli("render '" + nivel + "' --mesh 0 --scale 1 --background " +
                                       c.color + " --out '" + salida + "'");
    ASSERT_EQ(r.codigo, 0) << c.color << ": " << r.errores;
    const Imagen img = LeerPNG(salida);
    for (const std::uint8_t* p : {img.Pixel(0, 0), img.Pixel(320, 384)}) {
      EXPECT_EQ(p[0], c.r) << c.color;
      EXPECT_EQ(p[1], c.g) << c.color;
      EXPECT_EQ(p[2], c.b) << c.color;
    }
    EXPECT_GT(PixelesDePaginas(img), 5000) << c.color;
  }
  for (const char* malo : {"FF00F", "FF00FF0", "GG0000", "-10000", "+F0000", "0xFF00"}) {
    const ResultadoCli r = EjecutarCli("render '" + nivel + "' --mesh 0 --background '" +
                                       std::string(malo) + "' --out '" + salida + "'");
    EXPECT_EQ(r.codigo, 2) << malo;
    EXPECT_THAT(r.errores, HasSubstr(malo)) << malo;
  }
}

TEST(CliRender, RefusesWhatItCannotDraw) {
  const std::string nivel = NivelGuardado("render_errores.tr4");
  const std::string salida = testing::TempDir() + "/render_no.png";
  struct Caso {
    std::string argumentos;
    const char* mensaje;
  };
  auto bytes = escritor::EscribirNivel(escritor::NivelPequeno());
  bytes.resize(bytes.size() / 2);
  const std::string cortado = testing::TempDir() + "/render_cortado.tr4";
  ASSERT_TRUE(escritor::GuardarArchivo(cortado, bytes));
  for (const Caso& c :
       {Caso{"'" + nivel + "' --mesh 3 --out '" + salida + "'", "no hay mesh 3"},
        Caso{"'" + nivel + "' --mesh -1 --out '" + salida + "'", "no hay mesh -1"},
        Caso{"'" + cortado + "' --mesh 0 --out '" + salida + "'", cortado.c_str()},
        Caso{"/no/existe.tr4 --mesh 0 --out '" + salida + "'", "/no/existe.tr4"},
        Caso{"'" + nivel + "' --out '" + salida + "'", "faltan"},
        Caso{"'" + nivel + "' --mesh 0 --size 0x5 --out '" + salida + "'", "tamaño"}}) {
    const ResultadoCli r = EjecutarCli("render " + c.argumentos);
    EXPECT_EQ(r.codigo, 2) << c.argumentos;
    EXPECT_THAT(r.errores, HasSubstr(c.mensaje)) << c.argumentos;
  }
}

TEST(CliRender, MaterialsDrawAdditiveFacesOnlyWhenAsked) {
  escritor::Nivel n = escritor::NivelPequeno();
  for (auto& t : n.objetosTextura) t.atributo = 2;  // every face additive
  const std::string nivel = testing::TempDir() + "/render_aditivo.tr4";
  ASSERT_TRUE(escritor::GuardarArchivo(nivel, escritor::EscribirNivel(n)));
  const std::string llano = NivelGuardado("render_llano.tr4");
  auto dibujar = [](const std::string& archivo, const char* opciones) {
    const std::string salida = testing::TempDir() + "/render_material.png";
    const ResultadoCli r = EjecutarCli("render '" + archivo + "' --mesh 0 --scale 1 --size 64x80 " +
                                       opciones + " --out '" + salida + "'");
    EXPECT_EQ(r.codigo, 0) << opciones << ": " << r.errores;
    return LeerPNG(salida);
  };
  const Imagen base = dibujar(llano, "");
  ASSERT_FALSE(base.rgba.empty());
  EXPECT_EQ(dibujar(nivel, "").rgba, base.rgba) << "without the option, attributes change nothing";
  // Added to the magenta behind them, the faces' red and blue channels
  // saturate where the opaque frame had the page colours.
  const Imagen brillo = dibujar(nivel, "--materials");
  ASSERT_EQ(brillo.rgba.size(), base.rgba.size());
  EXPECT_EQ(PixelesDePaginas(brillo), 0);
  EXPECT_GT(PixelesDePaginas(base), 100);
}

TEST(CliRender, DrawsWholeObjectsByID) {
  escritor::Nivel n = escritor::NivelPequeno();
  // LARA of the small level without her pattern keyframe: the tree alone.
  n.movibles = escritor::SeccionMovibles({{.id = 0, .meshes = 2, .animacion = 0xFFFF}});
  const std::string nivel = testing::TempDir() + "/render_objetos.tr4";
  ASSERT_TRUE(escritor::GuardarArchivo(nivel, escritor::EscribirNivel(n)));
  auto dibujar = [&](const std::string& opciones) {
    const std::string salida = testing::TempDir() + "/render_objeto.png";
    const ResultadoCli r =
        EjecutarCli("render '" + nivel + "' " + opciones + " --size 64x80 --out '" + salida + "'");
    EXPECT_EQ(r.codigo, 0) << opciones << ": " << r.errores;
    return LeerPNG(salida);
  };
  for (const char* objeto : {"--moveable 0", "--static 10"}) {
    const Imagen a = dibujar(std::string(objeto) + " --scale 0.5");
    EXPECT_GT(PixelesDePaginas(a), 50) << objeto;
    const Imagen fit = dibujar(std::string(objeto) + " --fit");
    EXPECT_GT(PixelesDePaginas(fit), PixelesDePaginas(a)) << objeto << ": fitted is larger";
    EXPECT_TRUE(EsMagenta(fit.Pixel(0, 0))) << objeto;
  }
}

TEST(CliRender, RefusesObjectsItCannotPlace) {
  // The small level's LARA with an animation whose first key lies past the
  // frame words.
  escritor::Nivel n = escritor::NivelPequeno();
  n.animaciones = escritor::SeccionAnimaciones({{.cuadro = 1000, .tamano = 11}});
  n.cuadros = escritor::SeccionPalabras({0, 0, 0});
  const std::string nivel = testing::TempDir() + "/render_objeto_errores.tr4";
  ASSERT_TRUE(escritor::GuardarArchivo(nivel, escritor::EscribirNivel(n)));
  const std::string salida = testing::TempDir() + "/render_objeto_no.png";
  const std::pair<std::string, const char*> casos[] = {
      {"--moveable 99", "no hay movible con ID 99"},
      {"--static 99", "no hay estático con ID 99"},
      {"--moveable 0", "LARA (0)"},
      {"--moveable 0 --static 10", "se excluyen"},
      {"--mesh 0 --moveable 0", "se excluyen"},
      {"--moveable x", "ID de objeto no válido"},
  };
  for (const auto& [opciones, mensaje] : casos) {
    const ResultadoCli r =
        EjecutarCli("render '" + nivel + "' " + opciones + " --out '" + salida + "'");
    EXPECT_EQ(r.codigo, 2) << opciones;
    EXPECT_THAT(r.errores, HasSubstr(mensaje)) << opciones;
  }
}

// The small level's LARA has two animations: 0 of game frames 0-1 (keys 0
// and 1), 1 of one frame whose key is key 1. Frame 0 of animation 0 is the
// rest pose; frame 1 of animation 0 and frame 0 of animation 1 are the same
// key, so the same picture; the two keys differ (piece 0 a quarter and a
// half turn about y).
TEST(CliRender, PosesAMoveableAtAFrameOfItsAnimations) {
  const std::string nivel = testing::TempDir() + "/render_animaciones.tr4";
  ASSERT_TRUE(escritor::GuardarArchivo(nivel, escritor::EscribirNivel(escritor::NivelPequeno())));
  auto dibujar = [&](const std::string& opciones) {
    const std::string salida = testing::TempDir() + "/render_animacion.png";
    std::remove(salida.c_str());
    const ResultadoCli r =
        EjecutarCli("render '" + nivel + "' --moveable 0 " + opciones +
                    " --scale 0.5 --pitch 0.4 --size 64x80 --out '" + salida + "'");
    EXPECT_EQ(r.codigo, 0) << opciones << ": " << r.errores;
    return LeerPNG(salida).rgba;
  };
  const auto reposo = dibujar("");
  ASSERT_FALSE(reposo.empty());
  EXPECT_EQ(dibujar("--anim 0"), reposo);
  EXPECT_EQ(dibujar("--anim 0 --frame 0"), reposo);
  const auto clave1 = dibujar("--anim 0 --frame 1");
  EXPECT_NE(clave1, reposo);
  EXPECT_EQ(dibujar("--anim 1 --frame 0"), clave1);
  EXPECT_EQ(dibujar("--frame 1"), clave1);  // animation 0 when only the frame is given

  // --fit with --anim: every frame of the animation fitted at once, so its
  // frames share one view, which differs from each frame's own fit.
  const auto encuadrada = [&](const std::string& opciones) {
    const std::string salida = testing::TempDir() + "/render_animacion_fit.png";
    const ResultadoCli r = EjecutarCli("render '" + nivel + "' --moveable 0 " + opciones +
                                       " --fit --size 64x80 --out '" + salida + "'");
    EXPECT_EQ(r.codigo, 0) << opciones << ": " << r.errores;
    return LeerPNG(salida);
  };
  const Imagen propia = encuadrada("");
  const Imagen cuadro0 = encuadrada("--anim 0 --frame 0");
  const Imagen cuadro1 = encuadrada("--anim 0 --frame 1");
  EXPECT_NE(cuadro0.rgba, propia.rgba) << "the motion's fit, not the rest pose's";
  EXPECT_NE(cuadro1.rgba, cuadro0.rgba);
  for (const Imagen* img : {&cuadro0, &cuadro1}) {
    int borde = 0;
    for (int x = 0; x < img->ancho; ++x)
      borde += !EsMagenta(img->Pixel(x, 0)) + !EsMagenta(img->Pixel(x, img->alto - 1));
    for (int y = 0; y < img->alto; ++y)
      borde += !EsMagenta(img->Pixel(0, y)) + !EsMagenta(img->Pixel(img->ancho - 1, y));
    EXPECT_EQ(borde, 0) << "whole inside";
  }

  // Out of range: exit 2, the range in the message, nothing written.
  const std::string salida = testing::TempDir() + "/render_animacion_no.png";
  const std::pair<std::string, const char*> casos[] = {
      {"--moveable 0 --anim 2", "(0 a 1)"},
      {"--moveable 0 --anim 0 --frame 2", "(0 a 1)"},
      {"--moveable 0 --anim 1 --frame 1", "(0 a 0)"},
      {"--static 10 --anim 0", "--moveable"},
      {"--mesh 0 --frame 0", "--moveable"},
      {"--moveable 0 --anim -1", "no válido"},
  };
  for (const auto& [opciones, mensaje] : casos) {
    std::remove(salida.c_str());
    const ResultadoCli r =
        EjecutarCli("render '" + nivel + "' " + opciones + " --out '" + salida + "'");
    EXPECT_EQ(r.codigo, 2) << opciones;
    EXPECT_THAT(r.errores, HasSubstr(mensaje)) << opciones;
    EXPECT_FALSE(std::filesystem::exists(salida)) << opciones;
  }
}

namespace {

// Pixels near `rgb` (each channel within 8).
int PixelesCerca(const Imagen& img, int r, int g, int b) {
  int n = 0;
  for (int y = 0; y < img.alto; ++y)
    for (int x = 0; x < img.ancho; ++x) {
      const std::uint8_t* p = img.Pixel(x, y);
      n += std::abs(p[0] - r) < 8 && std::abs(p[1] - g) < 8 && std::abs(p[2] - b) < 8;
    }
  return n;
}

// Two square rooms facing the camera, lit at 16 of 31 (a texel nearly as it
// is): room 0 on a red page, room 1, its alternate, on a blue one.
std::string NivelConSalas() {
  escritor::Nivel n;
  escritor::AgregarPaginaSolida(n, 200, 40, 40);
  escritor::AgregarPaginaSolida(n, 40, 40, 200);
  for (std::uint16_t p = 0; p < 2; ++p)
    n.objetosTextura.push_back(escritor::TexturaObjeto::Rectangulo(p, 0, 0, 255, 255));
  escritor::Sala salas[2];
  for (std::uint16_t i = 0; i < 2; ++i) {
    const std::uint16_t gris = 16 << 10 | 16 << 5 | 16;
    escritor::GeometriaSala(salas[i],
                            {{1024, -1024, 0, 0, 0, gris},
                             {0, -1024, 0, 0, 0, gris},
                             {0, 0, 0, 0, 0, gris},
                             {1024, 0, 0, 0, 0, gris}},
                            {{{0, 1, 2, 3}, i}});
  }
  salas[0].salaAlterna = 1;
  n.salas = {salas[0], salas[1]};
  const std::string ruta = testing::TempDir() + "/render_salas.tr4";
  EXPECT_TRUE(escritor::GuardarArchivo(ruta, escritor::EscribirNivel(n)));
  return ruta;
}

}  // namespace

TEST(CliRender, DrawsARoomOrTheLevelNormalOrFlipped) {
  const std::string nivel = NivelConSalas();
  const std::string salida = testing::TempDir() + "/render_sala.png";
  struct Caso {
    const char* opciones;
    bool rojo;  // room 0's page, else room 1's
  };
  for (const Caso& c : {Caso{"--room 0", true}, Caso{"--room 1", false}, Caso{"--level", true},
                        Caso{"--level --flipped", false}}) {
    const ResultadoCli r = EjecutarCli("render '" + nivel + "' " + c.opciones +
                                       " --fit --size 64x80 --out '" + salida + "'");
    ASSERT_EQ(r.codigo, 0) << c.opciones << ": " << r.errores;
    const Imagen img = LeerPNG(salida);
    // 200 x 132/255 x 2 = 207, 40 x 132/255 x 2 = 41.
    const int rojos = PixelesCerca(img, 207, 41, 41), azules = PixelesCerca(img, 41, 41, 207);
    EXPECT_GT(c.rojo ? rojos : azules, 64 * 80 / 2) << c.opciones << " fitted fills the frame";
    EXPECT_EQ(c.rojo ? azules : rojos, 0) << c.opciones;
  }
  const std::pair<std::string, const char*> errores[] = {
      {"'" + nivel + "' --room 2", "no hay sala 2 (el nivel tiene 2)"},
      {"'" + nivel + "' --room x", "índice de sala no válido"},
      {"'" + nivel + "' --room 0 --level", "se excluyen"},
      {"'" + nivel + "' --mesh 0 --level", "se excluyen"},
      {"'" + nivel + "' --room 0 --flipped", "--flipped solo vale con --level"},
  };
  for (const auto& [argumentos, mensaje] : errores) {
    const ResultadoCli r = EjecutarCli("render " + argumentos + " --out '" + salida + "'");
    EXPECT_EQ(r.codigo, 2) << argumentos;
    EXPECT_THAT(r.errores, HasSubstr(mensaje)) << argumentos;
  }
}
