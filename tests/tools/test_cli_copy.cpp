// varidazir-cli copy, run as a program: OUT read back by the tests' own
// reading of the format (FormaRelativa), never the product's reader; the
// copy drawn by `render` as the source draws the original.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "FormaRelativa.h"
#include "NivelesParaCopiar.h"
#include "ejecutar.h"
#include "imagen.h"

namespace {
using testing::HasSubstr;

std::vector<std::uint8_t> Archivo(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

std::string Guardar(const char* nombre, const escritor::Nivel& n) {
  const std::string ruta = testing::TempDir() + "/" + nombre;
  EXPECT_TRUE(escritor::GuardarArchivo(ruta, escritor::EscribirNivel(n)));
  return ruta;
}

NivelCrudo Crudo(const std::string& ruta) {
  NivelCrudo n;
  EXPECT_TRUE(LeerCrudo(Archivo(ruta), &n)) << ruta;
  return n;
}

std::string Real(const char* nombre) { return std::string(VARIDAZIR_LEVELS_DIR) + "/" + nombre; }

// `a` and `b` agree within `nivel` per channel on all but `fraccion` of
// their pixels; the count of pixels that do not, or -1 for different sizes.
int PixelesDistintos(const Imagen& a, const Imagen& b, int nivel) {
  if (a.ancho != b.ancho || a.alto != b.alto || a.rgba.empty()) return -1;
  int distintos = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4)
    for (int c = 0; c < 4; ++c)
      if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > nivel) {
        ++distintos;
        break;
      }
  return distintos;
}

Imagen Dibujar(const std::string& nivel, const std::string& opciones) {
  const std::string salida =
      testing::TempDir() + "/copy_render_" + std::to_string(::getpid()) + ".png";
  const ResultadoCli r =
      EjecutarCli("render '" + nivel + "' " + opciones + " --size 200x240 --out '" + salida + "'");
  EXPECT_EQ(r.codigo, 0) << opciones << ": " << r.errores;
  Imagen img = LeerPNG(salida);
  std::remove(salida.c_str());
  return img;
}

// Sections the copy never touches, and the ones it only appends to.
void RestoIgual(const NivelCrudo& d, const NivelCrudo& s) {
  EXPECT_EQ(s.antesDeMeshes, d.antesDeMeshes) << "rooms and floor data";
  EXPECT_EQ(s.entreSpritesYTexturas, d.entreSpritesYTexturas);
  EXPECT_EQ(s.entidadesEIA, d.entidadesEIA) << "items and AI objects";
  EXPECT_EQ(s.datosDemo, d.datosDemo);
  EXPECT_EQ(s.mapaContado, d.mapaContado);
  EXPECT_EQ(s.mapaSonido.size(), d.mapaSonido.size());
  EXPECT_EQ(s.finales, d.finales);
  EXPECT_EQ(s.bloque3, d.bloque3);
  EXPECT_EQ(s.marcaSprites, d.marcaSprites);
  ASSERT_GE(s.objetosTextura.size(), d.objetosTextura.size());
  ASSERT_GE(s.detallesSonido.size(), d.detallesSonido.size());
  EXPECT_TRUE(
      std::equal(d.detallesSonido.begin(), d.detallesSonido.end(), s.detallesSonido.begin()));
  for (std::size_t i = 0; i < d.mapaSonido.size() && i < s.mapaSonido.size(); ++i) {
    if (d.mapaSonido[i] == 0xFFFF) continue;
    EXPECT_EQ(s.mapaSonido[i], d.mapaSonido[i]) << "sonido " << i;
  }
}

}  // namespace

TEST(CliCopy, WritesTheCopyIntoALevelThatReadsWhole) {
  const std::string origen =
      Guardar("copy_origen.tr4", NivelParaCopiar({.movibles = {5}, .semilla = 1, .sonido = 7}));
  const std::string destino = Guardar(
      "copy_destino.tr4",
      NivelParaCopiar(
          {.movibles = {3, 9}, .paginasRelieve = 1, .semilla = 2, .sonido = 8, .pie = true}));
  const std::string salida = testing::TempDir() + "/copy_salida.tr4";
  const ResultadoCli r =
      EjecutarCli("copy '" + origen + "' '" + destino + "' --moveable 5 --out '" + salida + "'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  const NivelCrudo o = Crudo(origen), d = Crudo(destino), s = Crudo(salida);
  EXPECT_EQ(Diferencia(FormaMovible(s, 5), FormaMovible(o, 5)), "");
  for (std::uint32_t id : {3u, 9u})
    EXPECT_EQ(Diferencia(FormaMovible(s, id), FormaMovible(d, id)), "");
  RestoIgual(d, s);
  // The new page went below the bump page, which moved up with its
  // texture and sprite.
  EXPECT_EQ(s.paginasObjetos, d.paginasObjetos + 1);
  EXPECT_EQ(s.paginasRelieve, d.paginasRelieve);
  ASSERT_EQ(s.Paginas(), d.Paginas() + 1);
  const std::size_t relieve = d.paginasSalas + d.paginasObjetos;
  EXPECT_TRUE(std::equal(d.paginas32.begin() + 0x40000 * relieve, d.paginas32.end(),
                         s.paginas32.begin() + 0x40000 * (relieve + 1)));
  EXPECT_TRUE(std::equal(d.paginas16.begin() + 0x20000 * relieve, d.paginas16.end(),
                         s.paginas16.begin() + 0x20000 * (relieve + 1)));
  EXPECT_EQ(s.texturasSprite[0], relieve + 1);
  // Sound 7 came with its two samples, before the footer.
  EXPECT_EQ(Sonido(s, 7), Sonido(o, 7));
  EXPECT_EQ(Sonido(s, 7).muestras.size(), 2u);
  EXPECT_EQ(s.cantidadMuestras, d.cantidadMuestras + 2);
  const std::vector<std::uint8_t> pie = PieNgle();
  EXPECT_TRUE(std::equal(pie.rbegin(), pie.rend(), s.muestras.rbegin()));
  EXPECT_THAT(r.salida, HasSubstr("sonidos traídos: 7"));
}

TEST(CliCopy, RefusesWithTheReasonAndWritesNothing) {
  const std::string origen = Guardar("copy_r_origen.tr4", NivelParaCopiar({.movibles = {5}}));
  const std::string destino =
      Guardar("copy_r_destino.tr4", NivelParaCopiar({.movibles = {3}, .semilla = 2}));
  const std::string salida = testing::TempDir() + "/copy_r_salida.tr4";
  struct Caso {
    std::string argumentos;
    const char* mensaje;
  };
  const std::string niveles = "'" + origen + "' '" + destino + "' ";
  for (const Caso& c :
       {Caso{niveles + "--moveable 77", "ID_77 (77)"},
        Caso{niveles + "--moveable 5 --as 470", "posteriores"},
        Caso{niveles + "--moveable 5 --static 0 --as 8", "un solo objeto"},
        Caso{niveles, "--moveable"}, Caso{"'" + origen + "' --moveable 5", "ORIGEN y DESTINO"},
        Caso{"/no/existe.tr4 '" + destino + "' --moveable 5", "/no/existe.tr4"}}) {
    std::filesystem::remove(salida);
    const ResultadoCli r = EjecutarCli("copy " + c.argumentos + " --out '" + salida + "'");
    EXPECT_EQ(r.codigo, 2) << c.argumentos;
    EXPECT_THAT(r.errores, HasSubstr(c.mensaje)) << c.argumentos;
    EXPECT_FALSE(std::filesystem::exists(salida)) << c.argumentos;
  }
}

TEST(CliCopy, WarnsThatLaraComesWithoutHerSkinAndWeapons) {
  const std::string origen = Guardar("copy_l_origen.tr4", NivelParaCopiar({.movibles = {0, 8}}));
  const std::string destino =
      Guardar("copy_l_destino.tr4", NivelParaCopiar({.movibles = {3}, .semilla = 2}));
  const std::string salida = testing::TempDir() + "/copy_l_salida.tr4";
  const ResultadoCli r =
      EjecutarCli("copy '" + origen + "' '" + destino + "' --moveable 0 --out '" + salida + "'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  EXPECT_THAT(r.errores, HasSubstr("LARA_SKIN (8), LARA_SKIN_JOINTS (9), PISTOLS_ANIM (1)"));
  EXPECT_EQ(IdsMovibles(Crudo(salida)), (std::vector<std::uint32_t>{0, 3}));
}

namespace {

// On the shared levels: the copy drawn at rest and at the middle frame of
// its longest animation as the source draws the original (within one level
// per channel on at most 1 % of the pixels); the target's other objects,
// and the whole level when the slot was free, drawn exactly as before.
struct CasoDibujo {
  const char* origen;
  const char* destino;
  std::vector<std::uint32_t> movibles;  // the first is the one drawn
  std::optional<std::uint32_t> estatico;
  std::optional<std::uint32_t> como;
  bool libre;
};

std::ostream& operator<<(std::ostream& os, const CasoDibujo& c) {
  os << c.origen << " -> " << c.destino << ":";
  for (std::uint32_t id : c.movibles) os << " movible " << id;
  if (c.estatico) os << " estático " << *c.estatico;
  if (c.como) os << " como " << *c.como;
  return os;
}

class CopiaDibujada : public testing::TestWithParam<CasoDibujo> {};

// The longest animation of `forma` (frames from its stored first and last)
// and its middle frame.
std::pair<std::size_t, std::uint32_t> Mitad(const ObjetoRelativo& forma) {
  std::size_t mejor = 0;
  std::uint32_t cuadros = 0;
  for (std::size_t k = 0; k < forma.animaciones.size(); ++k) {
    const std::uint8_t* c = forma.animaciones[k].campos.data();
    const std::uint32_t primero = c[20] | c[21] << 8, ultimo = c[22] | c[23] << 8;
    const std::uint32_t n = ultimo == 0xFFFF || ultimo < primero ? 1 : ultimo - primero + 1;
    if (n > cuadros) mejor = k, cuadros = n;
  }
  return {mejor, cuadros / 2};
}

TEST_P(CopiaDibujada, DrawsAsTheSourceAndLeavesTheRestAsItWas) {
  const CasoDibujo& c = GetParam();
  if (!std::filesystem::exists(Real(c.origen))) GTEST_SKIP() << "sin niveles reales";
  const std::string origen = Real(c.origen), destino = Real(c.destino);
  const std::string salida =
      testing::TempDir() + "/copy_real_" + std::to_string(::getpid()) + ".tr4";
  std::string objetos;
  for (std::uint32_t id : c.movibles) objetos += " --moveable " + std::to_string(id);
  if (c.estatico) objetos += " --static " + std::to_string(*c.estatico);
  if (c.como) objetos += " --as " + std::to_string(*c.como);
  const ResultadoCli r =
      EjecutarCli("copy '" + origen + "' '" + destino + "'" + objetos + " --out '" + salida + "'");
  ASSERT_EQ(r.codigo, 0) << r.errores;
  const NivelCrudo o = Crudo(origen), d = Crudo(destino), s = Crudo(salida);
  RestoIgual(d, s);

  const bool movible = !c.movibles.empty();
  const std::uint32_t id = movible ? c.movibles[0] : *c.estatico;
  const std::uint32_t ranura = c.como.value_or(id);
  const std::string tipo = movible ? "--moveable " : "--static ";
  const ObjetoRelativo forma = movible ? FormaMovible(o, id) : FormaEstatico(o, id);
  EXPECT_EQ(Diferencia(movible ? FormaMovible(s, ranura) : FormaEstatico(s, ranura), forma), "");
  std::vector<std::string> poses = {""};
  if (!forma.animaciones.empty()) {
    const auto [k, f] = Mitad(forma);
    poses.push_back(" --anim " + std::to_string(k) + " --frame " + std::to_string(f));
  }
  for (const std::string& pose : poses) {
    const Imagen antes = Dibujar(origen, tipo + std::to_string(id) + pose + " --fit");
    const Imagen despues = Dibujar(salida, tipo + std::to_string(ranura) + pose + " --fit");
    const int distintos = PixelesDistintos(antes, despues, 1);
    EXPECT_GE(distintos, 0) << pose;
    EXPECT_LE(distintos, static_cast<int>(antes.rgba.size() / 4 / 100)) << pose;
  }
  // Two of the target's other moveables, every static, and the level.
  std::vector<std::string> otros;
  for (std::uint32_t otro : IdsMovibles(d))
    if (std::find(c.movibles.begin(), c.movibles.end(), otro) == c.movibles.end() &&
        otro != ranura && otro > 30 && otros.size() < 2)
      otros.push_back("--moveable " + std::to_string(otro) + " --fit");
  for (std::uint32_t otro : IdsEstaticos(d))
    if (movible || otro != ranura) otros.push_back("--static " + std::to_string(otro) + " --fit");
  if (c.libre) otros.push_back("--level --scale 0.05");
  for (const std::string& opciones : otros)
    EXPECT_EQ(PixelesDistintos(Dibujar(destino, opciones), Dibujar(salida, opciones), 0), 0)
        << opciones;
  std::remove(salida.c_str());
}

// LARA is drawn with LARA_SKIN's meshes, so she travels with it to draw the
// same. Moveable 200 is free in both levels; 322 (DOOR_TYPE1) is only in
// title-ng, 91 (DOG) only in test1; PISTOLS_ANIM (1) is mostly the mesh at
// offset 0.
INSTANTIATE_TEST_SUITE_P(
    NivelesReales, CopiaDibujada,
    testing::Values(CasoDibujo{"test1.tr4", "title-ng.tr4", {91}, {}, {}, true},
                    CasoDibujo{"test1.tr4", "title-ng.tr4", {91}, {}, 322, false},
                    CasoDibujo{"test1.tr4", "title-ng.tr4", {0, 8}, {}, {}, false},
                    CasoDibujo{"test1.tr4", "title-ng.tr4", {1}, {}, 200, true},
                    CasoDibujo{"title-ng.tr4", "test1.tr4", {322}, {}, {}, true},
                    CasoDibujo{"title-ng.tr4", "test1.tr4", {0, 8}, {}, {}, false},
                    CasoDibujo{"title-ng.tr4", "test1.tr4", {1}, {}, {}, false},
                    CasoDibujo{"title-ng.tr4", "test1.tr4", {}, 0, {}, true}));

}  // namespace
