// Alpha in the OpenGL implementation, checked pixel by pixel: pages with an
// alpha channel (A8R8G8B8, A1R5G5B5) keep it, the alpha test drops the
// texels Direct3D drops, blending adds or mixes with what is behind, depth
// writes can be turned off, and draws that differ only in these states are
// never merged into one.
#include <cmath>
#include <cstdlib>

#include "PruebaGL.h"

namespace prueba_gl {
namespace {

constexpr std::uint32_t kAzul = 0x0000FF, kRojo = 0xFF0000, kVerde = 0x00FF00, kFondo = 0xFF00FF;

bool Parecido(std::uint32_t a, std::uint32_t b, int tolerancia) {
  for (int desplazamiento : {16, 8, 0}) {
    const int ca = static_cast<int>((a >> desplazamiento) & 255);
    const int cb = static_cast<int>((b >> desplazamiento) & 255);
    if (std::abs(ca - cb) > tolerancia) return false;
  }
  return true;
}

// Two clip-space squares: the far one (z 0.8) over the whole window, the
// near one (z 0.2) over pixels 16..47, each a strip with the page mapped
// the right way up.
std::vector<VerticeTex> Escena() {
  return {{-1, 1, 0.8f, 0, 0},        {1, 1, 0.8f, 1, 0},        {-1, -1, 0.8f, 0, 1},
          {1, -1, 0.8f, 1, 1},        {-0.5f, 0.5f, 0.2f, 0, 0}, {0.5f, 0.5f, 0.2f, 1, 0},
          {-0.5f, -0.5f, 0.2f, 0, 1}, {0.5f, -0.5f, 0.2f, 1, 1}};
}
constexpr UINT kLejos = 0, kCerca = 4;

// The states a polygon is drawn with.
struct Material {
  DWORD alfaTest = 0, alfaFuncion = D3DCMP_ALWAYS, alfaReferencia = 0;
  DWORD mezcla = 0, origen = D3DBLEND_ONE, destino = D3DBLEND_ZERO;
  DWORD zWrite = 1;
};

class Alfa : public PruebaGL {
 protected:
  void SetUp() override {
    PruebaGL::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    PonerIdentidades();
    Usar(Vertices(Escena(), kFvfTex), kFvfTex, sizeof(VerticeTex));
  }

  void Empezar() {
    ASSERT_EQ(dispositivo->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kMagenta, 1, 0),
              D3D_OK);
    ASSERT_EQ(dispositivo->BeginScene(), D3D_OK);
    dispositivo->SetRenderState(D3DRS_ZENABLE, 1);
  }
  std::vector<std::uint8_t> Terminar() {
    EXPECT_EQ(dispositivo->EndScene(), D3D_OK);
    return Presentar();
  }

  // One strip quad with the page's colour and alpha, as the draw loop draws
  // a face with a game material.
  void Dibujar(UINT inicio, IDirect3DTexture8* pagina, const Material& m) {
    dispositivo->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dispositivo->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dispositivo->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dispositivo->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dispositivo->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dispositivo->SetRenderState(D3DRS_ALPHATESTENABLE, m.alfaTest);
    dispositivo->SetRenderState(D3DRS_ALPHAFUNC, m.alfaFuncion);
    dispositivo->SetRenderState(D3DRS_ALPHAREF, m.alfaReferencia);
    dispositivo->SetRenderState(D3DRS_ALPHABLENDENABLE, m.mezcla);
    dispositivo->SetRenderState(D3DRS_SRCBLEND, m.origen);
    dispositivo->SetRenderState(D3DRS_DESTBLEND, m.destino);
    dispositivo->SetRenderState(D3DRS_ZWRITEENABLE, m.zWrite);
    dispositivo->SetTexture(0, pagina);
    EXPECT_EQ(dispositivo->DrawPrimitive(D3DPT_TRIANGLESTRIP, inicio, 2), D3D_OK);
  }

  // 8 x 8, left half one texel, right half another (format's own bits).
  IDirect3DTexture8* Mitades(D3DFORMAT formato, std::uint32_t izquierda, std::uint32_t derecha) {
    return Pagina(formato, 8, [=](UINT x, UINT) { return x < 4 ? izquierda : derecha; });
  }
};

// --------------------------------------------------------- the alpha test
struct CasoPrueba {
  const char* nombre;
  D3DFORMAT formato;
  std::uint32_t izquierda, derecha;  // texels of the near quad's page
  DWORD alfaTest, funcion, referencia;
  bool izquierdaVisible, derechaVisible;  // the near quad's halves
};

void PrintTo(const CasoPrueba& c, std::ostream* os) { *os << c.nombre; }

class PruebaAlfa : public Alfa, public ::testing::WithParamInterface<CasoPrueba> {};

TEST_P(PruebaAlfa, DropsTheTexelsDirect3DDropsAndShowsWhatIsBehind) {
  const CasoPrueba& c = GetParam();
  IDirect3DTexture8* azul = PaginaLisa(kAzul);
  IDirect3DTexture8* cerca = Mitades(c.formato, c.izquierda, c.derecha);
  Empezar();
  // The near quad first: a dropped texel must not write depth either, or
  // the far quad drawn after it would not show through.
  Dibujar(kCerca, cerca,
          {.alfaTest = c.alfaTest, .alfaFuncion = c.funcion, .alfaReferencia = c.referencia});
  Dibujar(kLejos, azul, {});
  const auto p = Terminar();
  const bool rojoIzquierda = c.izquierdaVisible, verdeDerecha = c.derechaVisible;
  EXPECT_EQ(Hex(En(p, 20, 32)), Hex(rojoIzquierda ? kRojo : kAzul)) << "left half";
  EXPECT_EQ(Hex(En(p, 44, 32)), Hex(verdeDerecha ? kVerde : kAzul)) << "right half";
  EXPECT_EQ(Hex(En(p, 4, 4)), Hex(kAzul)) << "the far quad around";
}

// Left texels red, right texels green; the alpha differs per case.
INSTANTIATE_TEST_SUITE_P(
    Todos, PruebaAlfa,
    ::testing::Values(
        // A8R8G8B8: alpha 0 on the left, 0xFF on the right.
        CasoPrueba{"A8GreaterThanZero", D3DFMT_A8R8G8B8, 0x00FF0000, 0xFF00FF00, 1, D3DCMP_GREATER,
                   0, false, true},
        CasoPrueba{"A8GreaterEqualHalf", D3DFMT_A8R8G8B8, 0x00FF0000, 0xFF00FF00, 1,
                   D3DCMP_GREATEREQUAL, 0x80, false, true},
        CasoPrueba{"A8LessThanHalf", D3DFMT_A8R8G8B8, 0x00FF0000, 0xFF00FF00, 1, D3DCMP_LESS, 0x80,
                   true, false},
        CasoPrueba{"A8EqualToTheReference", D3DFMT_A8R8G8B8, 0x7FFF0000, 0x8000FF00, 1,
                   D3DCMP_EQUAL, 0x7F, true, false},
        CasoPrueba{"A8Always", D3DFMT_A8R8G8B8, 0x00FF0000, 0xFF00FF00, 1, D3DCMP_ALWAYS, 0, true,
                   true},
        CasoPrueba{"A8Never", D3DFMT_A8R8G8B8, 0x00FF0000, 0xFF00FF00, 1, D3DCMP_NEVER, 0, false,
                   false},
        CasoPrueba{"A8TestOff", D3DFMT_A8R8G8B8, 0x00FF0000, 0xFF00FF00, 0, D3DCMP_GREATER, 0, true,
                   true},
        // A1R5G5B5: bit 15 clear on the left.
        CasoPrueba{"A1GreaterThanZero", D3DFMT_A1R5G5B5, 0x7C00, 0x83E0, 1, D3DCMP_GREATER, 0,
                   false, true},
        // X formats have no alpha: every texel is opaque, whatever its top bits.
        CasoPrueba{"X8IsOpaque", D3DFMT_X8R8G8B8, 0x00FF0000, 0xFF00FF00, 1, D3DCMP_GREATER, 0,
                   true, true},
        CasoPrueba{"X1IsOpaque", D3DFMT_X1R5G5B5, 0x7C00, 0x83E0, 1, D3DCMP_GREATER, 0, true,
                   true}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// -------------------------------------------------------------- blending
TEST_F(Alfa, OneOneAddsToWhatIsBehind) {
  IDirect3DTexture8* lejos = PaginaLisa(0x404040);
  IDirect3DTexture8* cerca = PaginaLisa(0x402010);
  Empezar();
  Dibujar(kLejos, lejos, {});
  Dibujar(kCerca, cerca, {.mezcla = 1, .origen = D3DBLEND_ONE, .destino = D3DBLEND_ONE});
  const auto p = Terminar();
  EXPECT_EQ(Hex(En(p, 32, 32)), Hex(0x806050));
  EXPECT_EQ(Hex(En(p, 4, 4)), Hex(0x404040));
}

TEST_F(Alfa, SourceAlphaMixesByTheTexelsAlpha) {
  IDirect3DTexture8* azul = PaginaLisa(kAzul);
  // Alpha 0x80 on the left, 0xFF on the right.
  IDirect3DTexture8* cerca = Mitades(D3DFMT_A8R8G8B8, 0x80FF0000, 0xFFFF0000);
  Empezar();
  Dibujar(kLejos, azul, {});
  Dibujar(kCerca, cerca,
          {.mezcla = 1, .origen = D3DBLEND_SRCALPHA, .destino = D3DBLEND_INVSRCALPHA});
  const auto p = Terminar();
  EXPECT_TRUE(Parecido(En(p, 20, 32), 0x80007F, 2)) << Hex(En(p, 20, 32));
  EXPECT_EQ(Hex(En(p, 44, 32)), Hex(kRojo));
  EXPECT_EQ(p[(32 * kLado + 20) * 4 + 3], 255) << "the back buffer stays opaque";
}

TEST_F(Alfa, DestinationAlphaIsOpaqueAsInAnX8R8G8B8BackBuffer) {
  IDirect3DTexture8* azul = PaginaLisa(kAzul);
  IDirect3DTexture8* cerca = Mitades(D3DFMT_A8R8G8B8, 0x00FF0000, 0x00FF0000);
  Empezar();
  Dibujar(kLejos, azul, {});
  // source * (1 - dest alpha) + dest * dest alpha: the destination alone.
  Dibujar(kCerca, cerca,
          {.mezcla = 1, .origen = D3DBLEND_INVDESTALPHA, .destino = D3DBLEND_DESTALPHA});
  const auto p = Terminar();
  EXPECT_EQ(Hex(En(p, 32, 32)), Hex(kAzul));
}

// ----------------------------------------------------------- depth writes
struct CasoZWrite {
  const char* nombre;
  DWORD zWrite;
  std::uint32_t esperado;  // at the centre, after near then far
};

void PrintTo(const CasoZWrite& c, std::ostream* os) { *os << c.nombre; }

class EscrituraZ : public Alfa, public ::testing::WithParamInterface<CasoZWrite> {};

TEST_P(EscrituraZ, ANearFaceWithoutDepthWritesDoesNotHideWhatComesAfter) {
  const CasoZWrite& c = GetParam();
  IDirect3DTexture8* rojo = PaginaLisa(kRojo);
  IDirect3DTexture8* azul = PaginaLisa(kAzul);
  Empezar();
  Dibujar(kCerca, rojo, {.zWrite = c.zWrite});
  Dibujar(kLejos, azul, {});
  const auto p = Terminar();
  EXPECT_EQ(Hex(En(p, 32, 32)), Hex(c.esperado));
}

INSTANTIATE_TEST_SUITE_P(Todos, EscrituraZ,
                         ::testing::Values(CasoZWrite{"On", 1, kRojo}, CasoZWrite{"Off", 0, kAzul}),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

// ---------------------------------------------------------------- merging
TEST_F(Alfa, DrawsThatDifferOnlyInAlphaStatesAreNotMerged) {
  // Eight quads side by side in one vertex buffer, one page, each drawn with
  // one of the materials below; merged they must draw what they draw one by
  // one.
  std::vector<VerticeTex> v;
  for (int i = 0; i < 8; ++i) {
    const float x0 = -1 + i * 0.25f, x1 = x0 + 0.25f;
    v.insert(
        v.end(),
        {{x0, 1, 0.5f, 0, 0}, {x1, 1, 0.5f, 1, 0}, {x0, -1, 0.5f, 0, 1}, {x1, -1, 0.5f, 1, 1}});
  }
  Usar(Vertices(v, kFvfTex), kFvfTex, sizeof(VerticeTex));
  // Alpha 0 texels, dark green: dropped by the test, added by ONE/ONE.
  IDirect3DTexture8* pagina = Mitades(D3DFMT_A8R8G8B8, 0x00004000, 0x00004000);
  const Material materiales[8] = {
      {},
      {.alfaTest = 1, .alfaFuncion = D3DCMP_GREATER},
      {.mezcla = 1, .origen = D3DBLEND_ONE, .destino = D3DBLEND_ONE},
      {.alfaTest = 1, .alfaFuncion = D3DCMP_LESS, .alfaReferencia = 1},
      {.mezcla = 1, .origen = D3DBLEND_SRCALPHA, .destino = D3DBLEND_INVSRCALPHA},
      {.zWrite = 0},
      {.alfaTest = 1, .alfaFuncion = D3DCMP_GREATEREQUAL},
      {.alfaTest = 1, .alfaFuncion = D3DCMP_GREATER, .alfaReferencia = 0}};
  auto dibujar = [&](bool unoPorUno) {
    Empezar();
    for (UINT i = 0; i < 8; ++i) {
      Dibujar(4 * i, pagina, materiales[i]);
      if (unoPorUno) {
        dispositivo->EndScene();
        dispositivo->BeginScene();
      }
    }
    return Terminar();
  };
  const auto juntos = dibujar(false);
  const auto separados = dibujar(true);
  EXPECT_TRUE(juntos == separados) << "merging changed what was drawn";
  const std::uint32_t esperado[8] = {0x004000, kFondo,   0xFF40FF, 0x004000,
                                     kFondo,   0x004000, 0x004000, kFondo};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(Hex(En(juntos, 4 + 8 * i, 32)), Hex(esperado[i])) << "quad " << i;
}

}  // namespace
}  // namespace prueba_gl
