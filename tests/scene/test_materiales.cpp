// The game's materials drawn for real through EGL, on small levels written
// with the .tr4 writer: a cut-out shows the face behind it, an additive face
// brightens what is behind it without hiding it, a double-sided face shows
// from behind, and without the option every picture is the opaque one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "level/EscritorTr4.h"
#include "level/Lista_Mesh.h"
#include "platform/gl/ImagenPNG.h"
#include "scene/VisorSinPantalla.h"

namespace {

constexpr int kLado = 64;
constexpr std::uint32_t kMagenta = 0xFF00FF;

// Pages: 0 has a cut-out left half (alpha 0, bit 15 clear) keyed green and
// an opaque red right half; 1 is solid blue, 2 solid grey, 3 solid brown.
void AgregarPaginas(escritor::Nivel& n) {
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const bool recorte = x < 128;
      if (recorte)
        n.paginas32.insert(n.paginas32.end(), {0, 255, 0, 0});
      else
        n.paginas32.insert(n.paginas32.end(), {0, 0, 255, 0xFF});
      const std::uint16_t t = recorte ? 0x03E0 : 0xFC00;
      n.paginas16.insert(n.paginas16.end(),
                         {static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(t >> 8)});
    }
  escritor::AgregarPaginaSolida(n, 40, 40, 200);
  escritor::AgregarPaginaSolida(n, 64, 64, 64);
  escritor::AgregarPaginaSolida(n, 64, 32, 16);
}

// Object textures: 0 alpha-tested on page 0, 1 opaque on page 1, 2
// additive on page 3, 3 opaque on page 3 (for faces whose effects make them
// additive).
enum : std::uint16_t { kRecortada, kAzul, kAditiva, kMarron };

escritor::TexturaObjeto Textura(std::uint16_t pagina, std::uint16_t atributo) {
  escritor::TexturaObjeto t = escritor::TexturaObjeto::Rectangulo(pagina, 0, 0, 255, 255);
  t.atributo = atributo;
  return t;
}

// Seen from the selection's camera, file +x is the screen's left and file +y
// its bottom. Vertices 0-3: a 40-unit square at z +10 (near), 4-7: a 60-unit
// one at z -10 (far), each listed top-left, top-right, bottom-right,
// bottom-left as seen, which turns clockwise on screen: the side the
// conversion's culling keeps.
escritor::Mesh Cuadrados() {
  escritor::Mesh m;
  for (auto [lado, z] : {std::pair{40, 10}, std::pair{60, -10}}) {
    const auto s = static_cast<std::int16_t>(lado);
    const auto zz = static_cast<std::int16_t>(z);
    m.vertices.push_back({s, static_cast<std::int16_t>(-s), zz});
    m.vertices.push_back({static_cast<std::int16_t>(-s), static_cast<std::int16_t>(-s), zz});
    m.vertices.push_back({static_cast<std::int16_t>(-s), s, zz});
    m.vertices.push_back({s, s, zz});
  }
  return m;
}

struct Imagen {
  std::vector<std::uint8_t> rgba;
  std::uint32_t En(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * kLado + x) * 4;
    return (std::uint32_t{rgba[i]} << 16) | (std::uint32_t{rgba[i + 1]} << 8) | rgba[i + 2];
  }
  bool operator==(const Imagen&) const = default;
};

bool Parecido(std::uint32_t a, std::uint32_t b, int tolerancia) {
  for (int d : {16, 8, 0})
    if (std::abs(static_cast<int>((a >> d) & 255) - static_cast<int>((b >> d) & 255)) > tolerancia)
      return false;
  return true;
}

std::string Hex(std::uint32_t rgb) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "%06X", rgb);
  return texto;
}

// Where to look: the near square's left and right halves, the far square
// around it, and a corner outside both.
constexpr int kIzquierda = 22, kDerecha = 42, kSoloLejos = 8, kFila = 32;

struct Caso {
  const char* nombre;
  std::vector<escritor::Rectangulo> caras;  // in file order; packing reverses it
  // Expected colours at kIzquierda, kDerecha, kSoloLejos (row kFila) with
  // the option off and on.
  std::uint32_t sin[3], con[3];
};

struct Prueba {
  Caso caso;
  bool bits16;
};

void PrintTo(const Prueba& p, std::ostream* os) {
  *os << p.caso.nombre << (p.bits16 ? "/16" : "/32");
}

class EscenaMateriales : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string motivo;
    visor = VisorSinPantalla::Crear(kLado, kLado, &motivo);
    if (!visor) GTEST_SKIP() << motivo;
  }

  // Opens `descripcion` with or without materials, selects mesh 0 and draws
  // one frame.
  Imagen Dibujar(const escritor::Nivel& descripcion, bool materiales, bool bits16) {
    const std::vector<std::uint8_t> bytes = escritor::EscribirNivel(descripcion);
    trRechazo rechazo;
    EXPECT_TRUE(visor->nivel.AbrirMemoria(bytes.data(), bytes.size(), &rechazo))
        << TextoRechazo(rechazo);
    visor->nivel.ConstruirPaginasYMeshes(&visor->Dispositivo(), !bits16, materiales);
    EXPECT_TRUE(visor->nivel.ElegirMesh(0, &visor->Dispositivo()));
    return Cuadro();
  }

  Imagen Cuadro() {
    visor->nivel.Dibujar(visor->Dispositivo());
    ultima.rgba = visor->Ventana().LeerPixeles();
    return ultima;
  }

  void TearDown() override {
    if (HasFailure() && !ultima.rgba.empty()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string nombre = std::string(info->test_suite_name()) + "." + info->name();
      for (char& c : nombre)
        if (c == '/') c = '_';
      const std::string ruta = ::testing::TempDir() + nombre + ".png";
      if (EscribirPNG(ruta, kLado, kLado, ultima.rgba.data()))
        std::printf("image drawn: %s\n", ruta.c_str());
    }
  }

  static escritor::Nivel Nivel(const std::vector<escritor::Rectangulo>& caras) {
    escritor::Nivel n;
    AgregarPaginas(n);
    n.objetosTextura = {Textura(0, 1), Textura(1, 0), Textura(3, 2), Textura(3, 0)};
    escritor::Mesh m = Cuadrados();
    m.rectangulos = caras;
    n.meshes = {m};
    return n;
  }

  std::unique_ptr<VisorSinPantalla> visor;
  Imagen ultima;
};

class Materiales : public EscenaMateriales, public ::testing::WithParamInterface<Prueba> {};

TEST_P(Materiales, DrawTheFacesAsTheGameDoesOnlyWhenAsked) {
  const Prueba& p = GetParam();
  const Caso& c = p.caso;
  // 16-bit pages hold 5 bits a channel.
  const int tolerancia = p.bits16 ? 8 : 1;
  const int columnas[3] = {kIzquierda, kDerecha, kSoloLejos};

  const Imagen sin = Dibujar(Nivel(c.caras), false, p.bits16);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(Parecido(sin.En(columnas[i], kFila), c.sin[i], tolerancia))
        << "without materials, column " << columnas[i] << ": " << Hex(sin.En(columnas[i], kFila));
  EXPECT_EQ(sin.En(1, 1), kMagenta);

  // Without the option the materials in the file change nothing: the same
  // faces with every attribute, effect and bit 15 cleared draw the same.
  std::vector<escritor::Rectangulo> llanas = c.caras;
  for (auto& r : llanas) {
    r.textura &= 0x7FFF;
    r.efectos = 0;
  }
  escritor::Nivel llano = Nivel(llanas);
  for (auto& t : llano.objetosTextura) t.atributo = 0;
  EXPECT_TRUE(Dibujar(llano, false, p.bits16) == sin) << "the option off draws as before";

  const Imagen con = Dibujar(Nivel(c.caras), true, p.bits16);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(Parecido(con.En(columnas[i], kFila), c.con[i], tolerancia))
        << "with materials, column " << columnas[i] << ": " << Hex(con.En(columnas[i], kFila));
  EXPECT_EQ(con.En(1, 1), kMagenta);
}

constexpr std::uint32_t kVerde = 0x00FF00, kRojo = 0xFF0000, kAzulPagina = 0x2828C8,
                        kGris = 0x404040, kMarronPagina = 0x402010;

const Caso kCasos[] = {
    // The near square's left half is cut out: the far one shows through.
    {"CutOut",
     {{{4, 5, 6, 7}, kAzul, 0}, {{0, 1, 2, 3}, kRecortada, 0}},
     {kVerde, kRojo, kAzulPagina},
     {kAzulPagina, kRojo, kAzulPagina}},
    // Additive near square, packed before the far one: it is drawn after
    // it all the same and adds to it.
    {"Additive",
     {{{4, 5, 6, 7}, kAzul, 0}, {{0, 1, 2, 3}, kAditiva, 0}},
     {kMarronPagina, kMarronPagina, kAzulPagina},
     {kMarronPagina + kAzulPagina, kMarronPagina + kAzulPagina, kAzulPagina}},
    // Effects bit 0 makes an opaque object texture additive.
    {"AdditiveByEffects",
     {{{4, 5, 6, 7}, kAzul, 0}, {{0, 1, 2, 3}, kMarron, 1}},
     {kMarronPagina, kMarronPagina, kAzulPagina},
     {kMarronPagina + kAzulPagina, kMarronPagina + kAzulPagina, kAzulPagina}},
    // The near square listed the other way round, so its front faces away:
    // culled, unless bit 15 makes it double-sided.
    {"DoubleSided",
     {{{4, 5, 6, 7}, kAzul, 0}, {{0, 3, 2, 1}, 0x8000 | kMarron, 0}},
     {kAzulPagina, kAzulPagina, kAzulPagina},
     {kMarronPagina, kMarronPagina, kAzulPagina}},
    // A face without materials draws the same either way.
    {"Opaque",
     {{{4, 5, 6, 7}, kAzul, 0}, {{0, 1, 2, 3}, kMarron, 0}},
     {kMarronPagina, kMarronPagina, kAzulPagina},
     {kMarronPagina, kMarronPagina, kAzulPagina}},
};

std::vector<Prueba> Pruebas() {
  std::vector<Prueba> todas;
  for (bool bits16 : {false, true})
    for (const Caso& c : kCasos) todas.push_back({c, bits16});
  return todas;
}

INSTANTIATE_TEST_SUITE_P(Todos, Materiales, ::testing::ValuesIn(Pruebas()), [](const auto& p) {
  return std::string(p.param.caso.nombre) + (p.param.bits16 ? "16" : "32");
});

TEST_F(EscenaMateriales, TurningTheOptionOnAndOffKeepsTheMeshAndTheView) {
  escritor::Nivel n = Nivel({{{4, 5, 6, 7}, kAzul, 0}, {{0, 1, 2, 3}, kRecortada, 0}});
  // A second mesh first, so that the selection is not simply the first one.
  n.meshes.insert(n.meshes.begin(), escritor::MeshCubo(50, kAzul));
  const std::vector<std::uint8_t> bytes = escritor::EscribirNivel(n);
  NivelAbierto& nivel = visor->nivel;
  trRechazo rechazo;
  ASSERT_TRUE(nivel.AbrirMemoria(bytes.data(), bytes.size(), &rechazo)) << TextoRechazo(rechazo);
  EXPECT_FALSE(nivel.ReconstruirConMateriales(&visor->Dispositivo(), true)) << "nothing built yet";
  nivel.ConstruirPaginasYMeshes(&visor->Dispositivo(), true);
  ASSERT_TRUE(nivel.ElegirMesh(1, &visor->Dispositivo()));
  nivel.vista.rotY = 0.1f;
  const Imagen antes = Cuadro();
  EXPECT_EQ(Hex(antes.En(kIzquierda, kFila)), Hex(kVerde));

  ASSERT_TRUE(nivel.ReconstruirConMateriales(&visor->Dispositivo(), true));
  EXPECT_TRUE(nivel.Materiales());
  EXPECT_EQ(nivel.vista.buffer, nivel.lista->ObtenerBuffer(1));
  EXPECT_EQ(nivel.vista.rotY, 0.1f);
  const Imagen con = Cuadro();
  EXPECT_EQ(Hex(con.En(kIzquierda, kFila)), Hex(kAzulPagina)) << "the cut-out shows through";

  ASSERT_TRUE(nivel.ReconstruirConMateriales(&visor->Dispositivo(), false));
  EXPECT_FALSE(nivel.Materiales());
  EXPECT_TRUE(Cuadro() == antes) << "off again: the picture of before, bit for bit";
}

}  // namespace
