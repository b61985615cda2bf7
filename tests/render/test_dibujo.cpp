// Texture pages, buffer upload and drawing against the recording
// implementation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "geometry/dxBufferTextura.h"
#include "geometry/dxLoteCaras.h"
#include "level/trNivel.h"
#include "platform/d3d8/d3dx8.h"
#include "platform/grabacion/GrabacionD3D8.h"
#include "render/dxDevice8.h"
#include "render/dxMain.h"
#include "render/trTextura.h"

namespace {
using Textos = std::vector<std::string>;

// Each test gets a fresh recording, which a FabricaD3D8Temporal installs for the fixture's
// lifetime. The members are built in declaration order, so the recording exists before it is
// installed, and both exist before the context is made.
class Dibujo : public ::testing::Test {
 protected:
  // Makes a device with no window, then forgets the set-up calls, so each test's recording holds
  // only its own calls.
  void SetUp() override {
    ASSERT_EQ(contexto.CrearContexto(), S_OK);
    ASSERT_EQ(contexto.CrearDispositivo(nullptr, true, &dispositivo), S_OK);
    grabacion.Olvidar();
  }
  void TearDown() override {
    delete dispositivo;
    // The streamed message is evaluated only when the check fails, so Errores()[0] is read only
    // when the list is non-empty.
    EXPECT_TRUE(grabacion.Errores().empty()) << grabacion.Errores()[0];
  }

  // Textured quad or triangle whose vertex i sits at (base + i, 0, 0).
  dxPoligono* Poligono(bool quad, float base, DWORD flags, IDirect3DTexture8* t) {
    // The quad gets eight texture numbers for its four vertices and the triangle six for its
    // three. Vertex x coordinates run base, base+1 and so on, so individual vertices can be
    // recognised in the packed buffer.
    if (quad) {
      auto* q = new dxCuadradoTex(flags);
      q->FijarTextura(t, 0, 0, 1, 0, 0, 1, 1, 1);
      for (int i = 0; i < 4; ++i) q->AgregarVertice(base + i, 0, 0);
      return q;
    }
    auto* tri = new dxTrianguloTex(flags);
    tri->FijarTextura(t, 0, 0, 1, 0, 0, 1);
    for (int i = 0; i < 3; ++i) tri->AgregarVertice(base + i, 0, 0);
    return tri;
  }

  IDirect3DTexture8* Textura() {
    // 262144 bytes = 256 * 256 texels * 4 bytes for X8R8G8B8. The page is all zero, and every
    // texture is kept so the destructor can release it.
    std::vector<std::uint8_t> pagina(262144, 0);
    IDirect3DTexture8* t = dispositivo->CrearTextura(256, 256, D3DFMT_X8R8G8B8, pagina.data());
    texturas.push_back(t);
    return t;
  }

  GrabacionD3D8 grabacion;
  FabricaD3D8Temporal instalada{grabacion.Fabrica()};
  dxMain contexto;
  dxDevice8* dispositivo = nullptr;
  std::vector<IDirect3DTexture8*> texturas;

 public:
  // Runs after TearDown, so the textures are released after the device has been deleted. The
  // recording and the installed factory are still alive while this runs.
  ~Dibujo() override {
    for (auto* t : texturas) t->Release();
  }
};

// A level record with `bytes1` bytes of 32-bit pages and `bytes2` of 16-bit
// ones, each byte marking its page.
trNivel NivelConPaginas(std::size_t bytes1, std::size_t bytes2) {
  trNivel n;
  n.tamanoBloque1 = static_cast<std::uint32_t>(bytes1);
  n.tamanoBloque2 = static_cast<std::uint32_t>(bytes2);
  n.bloque1.resize(bytes1);
  n.bloque2.resize(bytes2);
  // Byte i of chunk 1 holds i / 262144 + 1, so byte 300000 falls in page 1 and holds 2. Chunk 2
  // uses 131072-byte pages marked from 101.
  for (std::size_t i = 0; i < bytes1; ++i) n.bloque1[i] = static_cast<std::uint8_t>(i / 262144 + 1);
  for (std::size_t i = 0; i < bytes2; ++i)
    n.bloque2[i] = static_cast<std::uint8_t>(i / 131072 + 101);
  return n;
}
}  // namespace

TEST_F(Dibujo, PageCountIsWholePagesOfChunkOne) {
  struct Caso {
    std::size_t bytes;
    int paginas;
  };
  // The page count is the number of whole 262144-byte pages in chunk 1: 262143 bytes give 0, and
  // 786437 give 3, with the 5 spare bytes ignored.
  for (const Caso& c : {Caso{0, 0}, Caso{262143, 0}, Caso{262144, 1}, Caso{786432 + 5, 3}}) {
    trNivel n = NivelConPaginas(c.bytes, 0);
    EXPECT_EQ(trTextura(&n).NumPaginas(), c.paginas) << c.bytes;
  }
}

TEST_F(Dibujo, BuildsOnePagePerTextureFromTheRightOffsets) {
  trNivel n = NivelConPaginas(3 * 262144 + 5, 3 * 131072);
  {
    trTextura paginas(&n);
    ASSERT_EQ(paginas.CargarPaginas32(dispositivo), 0);
    EXPECT_TRUE(paginas.Es32Bits());
    EXPECT_EQ(grabacion.Contar("CreateTexture"), 3u);
    for (int i = 0; i < 3; ++i) {
      const DatosTextura* d = grabacion.Textura(paginas.Pagina32(i));
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->formato, D3DFMT_X8R8G8B8);
      // The first and last bytes of level 0 both hold page i's marker, which shows that page i was
      // copied whole from offset i * 262144.
      EXPECT_EQ(d->niveles[0].front(), i + 1);
      EXPECT_EQ(d->niveles[0].back(), i + 1);
      EXPECT_EQ(paginas.Pagina16(i), nullptr);
    }
    // Indices outside 0 to 2 give null rather than reading past the pages.
    EXPECT_EQ(paginas.Pagina32(3), nullptr);
    EXPECT_EQ(paginas.Pagina32(-1), nullptr);
  }
  EXPECT_EQ(grabacion.Vivos(ObjetoD3D8::Textura), 0) << "the set releases its pages";

  trTextura paginas16(&n);
  ASSERT_EQ(paginas16.CargarPaginas16(dispositivo), 0);
  EXPECT_FALSE(paginas16.Es32Bits());
  for (int i = 0; i < 3; ++i) {
    const DatosTextura* d = grabacion.Textura(paginas16.Pagina16(i));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->formato, D3DFMT_X1R5G5B5);
    // A 16-bit page is 256 * 256 * 2 = 131072 bytes.
    EXPECT_EQ(d->niveles[0].size(), 131072u);
    EXPECT_EQ(d->niveles[0].front(), i + 101);
    EXPECT_EQ(d->niveles[0].back(), i + 101);
    EXPECT_EQ(paginas16.Pagina32(i), nullptr);
  }
}

TEST_F(Dibujo, MaterialPagesKeepTheCutOutsAndTheColours) {
  trNivel n = NivelConPaginas(262144, 131072);
  // 32-bit texels B, G, R, A: alpha 0 (a cut-out), 1, 0x80 and 0xFF.
  const std::uint8_t alfas[4] = {0, 1, 0x80, 0xFF};
  for (int i = 0; i < 4; ++i) {
    // Byte 4i is texel i's blue and byte 4i+3 is its alpha. The changed bytes stay in the level,
    // so the opaque build at the end also sees them.
    n.bloque1[4 * i] = static_cast<std::uint8_t>(10 + i);
    n.bloque1[4 * i + 3] = alfas[i];
  }
  // 16-bit texels: bit 15 clear (a cut-out) and set.
  n.bloque2[0] = 0x34, n.bloque2[1] = 0x12, n.bloque2[2] = 0x34, n.bloque2[3] = 0x92;

  trTextura p32(&n);
  // With materials requested, alpha 0 stays 0 and any non-zero alpha becomes 0xFF, as the expected
  // values 0, 0xFF, 0xFF, 0xFF for inputs 0, 1, 0x80, 0xFF show. Colour bytes are copied as they
  // are.
  ASSERT_EQ(p32.CargarPaginas32(dispositivo, true), 0);
  EXPECT_TRUE(p32.ConAlfa());
  const DatosTextura* d = grabacion.Textura(p32.Pagina32(0));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->formato, D3DFMT_A8R8G8B8);
  const std::uint8_t esperados[4] = {0, 0xFF, 0xFF, 0xFF};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d->niveles[0][4 * i], 10 + i) << "texel " << i;
    EXPECT_EQ(d->niveles[0][4 * i + 3], esperados[i]) << "texel " << i;
  }
  // The rest of the page as the level has it, alpha made 0 or 0xFF.
  for (std::size_t i = 16; i < 262144; ++i) {
    const std::uint8_t nivel = n.bloque1[i];
    // In the rest of the page every byte is the marker 1, so each alpha byte becomes 0xFF and each
    // colour byte stays 1.
    const std::uint8_t esperado = i % 4 == 3 ? (nivel == 0 ? 0 : 0xFF) : nivel;
    ASSERT_EQ(d->niveles[0][i], esperado) << "byte " << i;
  }

  trTextura p16(&n);
  ASSERT_EQ(p16.CargarPaginas16(dispositivo, true), 0);
  EXPECT_TRUE(p16.ConAlfa());
  d = grabacion.Textura(p16.Pagina16(0));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->formato, D3DFMT_A1R5G5B5);
  // 16-bit material pages keep every byte. Only the format changes, to A1R5G5B5, so bit 15 acts as
  // the cut-out flag.
  EXPECT_TRUE(std::equal(d->niveles[0].begin(), d->niveles[0].end(), n.bloque2.begin()));

  // Without materials the same level builds the pages it always built.
  trTextura opacas(&n);
  ASSERT_EQ(opacas.CargarPaginas32(dispositivo), 0);
  EXPECT_FALSE(opacas.ConAlfa());
  d = grabacion.Textura(opacas.Pagina32(0));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->formato, D3DFMT_X8R8G8B8);
  // Without materials, the page is an exact copy that includes the level's own alpha bytes, in a
  // format with no alpha.
  EXPECT_TRUE(std::equal(d->niveles[0].begin(), d->niveles[0].end(), n.bloque1.begin()));
}

TEST_F(Dibujo, MissingPagesStayNullAndTheBuildGoesOn) {
  // Chunk 2 one page short, and the second texture creation refused.
  trNivel n = NivelConPaginas(3 * 262144, 2 * 131072);
  trTextura p16(&n);
  grabacion.Fallar({.metodo = "CreateTexture", .vez = 1});
  // The load still returns 0. Page 0 comes out null under the injected failure, and page 2 is null
  // because chunk 2 holds only two pages, while chunk 1 sets the count at three.
  EXPECT_EQ(p16.CargarPaginas16(dispositivo), 0);
  EXPECT_EQ(p16.Pagina16(0), nullptr);
  EXPECT_NE(p16.Pagina16(1), nullptr);
  EXPECT_EQ(p16.Pagina16(2), nullptr);

  trTextura sinDispositivo(&n);
  grabacion.Olvidar();
  // A null device fails at once, before any Direct3D call.
  EXPECT_EQ(sinDispositivo.CargarPaginas32(nullptr), E_FAIL);
  EXPECT_TRUE(grabacion.Llamadas().empty());
}

TEST_F(Dibujo, UploadCopiesThePackedVerticesIntoANewVertexBuffer) {
  IDirect3DTexture8* t = Textura();
  dxBufferTextura b;
  b.AgregarPoligono(Poligono(true, 100, 8, t));
  b.AgregarPoligono(Poligono(false, 200, 8, t));
  b.AgregarPoligono(Poligono(true, 300, 8, t));
  grabacion.Olvidar();
  // 3 polygons make 4 + 3 + 4 = 11 vertices, and 220 bytes / 11 = 20 bytes each. That matches FVF
  // 258 = D3DFVF_XYZ | D3DFVF_TEX1 (12 + 8 bytes), the same stride SetStreamSource gets later.
  ASSERT_EQ(dispositivo->SubirBuffer(&b), 0);
  EXPECT_EQ(grabacion.Textos(),
            (Textos{"CreateVertexBuffer(220,0,258,0)", "Lock(0,220,0)", "Unlock()"}));
  const DatosVertexBuffer* datos = grabacion.VertexBuffer(b.ObtenerVertexBuffer());
  ASSERT_NE(datos, nullptr);
  ASSERT_EQ(datos->bytes.size(), 220u);
  EXPECT_EQ(std::memcmp(datos->bytes.data(), b.DatosVertices(), 220), 0);
  // A successful upload clears the changed flag, which is what makes the next upload with nothing
  // new a no-op.
  EXPECT_FALSE(b.Cambiado());

  // Nothing new: no device call, the first vertex buffer stays.
  grabacion.Olvidar();
  IDirect3DVertexBuffer8* primero = b.ObtenerVertexBuffer();
  EXPECT_EQ(dispositivo->SubirBuffer(&b), E_FAIL);
  EXPECT_TRUE(grabacion.Llamadas().empty());
  EXPECT_EQ(b.ObtenerVertexBuffer(), primero);
}

TEST_F(Dibujo, AFailedUploadStoresNoVertexBufferAndKeepsTheChanges) {
  for (const char* metodo : {"CreateVertexBuffer", "Lock"}) {
    dxBufferTextura b;
    b.AgregarPoligono(Poligono(false, 0, 8, nullptr));
    // Clearing the faults first stops the previous iteration's injected failure from carrying
    // over.
    grabacion.QuitarFallos();
    grabacion.Fallar({.metodo = metodo});
    EXPECT_EQ(dispositivo->SubirBuffer(&b), E_FAIL) << metodo;
    EXPECT_EQ(b.ObtenerVertexBuffer(), nullptr) << metodo;
    // The changed flag survives a failed upload, so a later upload tries again. No vertex buffer
    // stays alive, which includes the one whose Lock failed.
    EXPECT_TRUE(b.Cambiado()) << metodo;
    EXPECT_EQ(grabacion.Vivos(ObjetoD3D8::VertexBuffer), 0) << metodo;
  }
  dxBufferTextura vacio;
  // An empty buffer and a null buffer are both refused.
  EXPECT_EQ(dispositivo->SubirBuffer(&vacio), E_FAIL);
  EXPECT_EQ(dispositivo->SubirBuffer(nullptr), E_FAIL);
}

TEST_F(Dibujo, DrawsEachPolygonWithTheStatesItsFlagsAskFor) {
  IDirect3DTexture8* t = Textura();
  dxBufferTextura b;
  // Packed order: quad (CW|CCW), triangle (wireframe, no cull), quad (CCW).
  b.AgregarPoligono(Poligono(true, 0, 8, t));
  b.AgregarPoligono(Poligono(false, 0, 2, t));
  b.AgregarPoligono(Poligono(true, 0, 4 | 8, t));
  ASSERT_EQ(dispositivo->SubirBuffer(&b), 0);
  b.Trasladar(5, 6, 7);
  const D3DXMATRIX mundo = b.ObtenerMundo();
  grabacion.Olvidar();

  // Mode 0 is the normal solid drawing. The set-up states are set once, then each polygon sets
  // fill mode (8), cull mode (22), the stage 0 texture states and shading (9), then its texture,
  // then draws. The world (transform 256) is set once, before BeginScene.
  ASSERT_EQ(dispositivo->DibujarBuffer(&b, 0), 0);
  const Textos inicio = {"SetStreamSource(0,VB1,20)", "SetVertexShader(258)",
                         "SetRenderState(137,0)",     "SetRenderState(7,1)",
                         "SetTransform(256,M)",       "BeginScene()"};
  auto estados = [](const std::string& fill, Textos cull, const std::string& textura,
                    const std::string& dibujo) {
    Textos l = {"SetRenderState(8," + fill + ")"};
    // Cull mode is reset to 1 (none) and then set once per cull flag, so with both flags the last
    // value, 3, is the one in force.
    for (auto& c : cull) l.push_back("SetRenderState(22," + c + ")");
    for (auto s : {"SetTextureStageState(0,1,2)", "SetTextureStageState(0,2,2)",
                   "SetTextureStageState(0,4,1)", "SetTextureStageState(0,16,2)",
                   "SetTextureStageState(0,17,2)", "SetRenderState(9,1)"})
      l.push_back(s);
    l.push_back("SetTexture(0," + textura + ")");
    l.push_back(dibujo);
    return l;
  };
  Textos esperado = inicio;
  // Quads are drawn as strips (5) of two triangles and triangles as lists (4) of one. The start
  // vertices 0, 4 and 7 follow from 4 + 3 vertices packed before the last quad.
  for (const Textos& p : {estados("3", {"1", "2", "3"}, "T1", "DrawPrimitive(5,0,2)"),
                          estados("2", {"1"}, "T1", "DrawPrimitive(4,4,1)"),
                          estados("3", {"1", "3"}, "T1", "DrawPrimitive(5,7,2)")})
    esperado.insert(esperado.end(), p.begin(), p.end());
  esperado.push_back("EndScene()");
  EXPECT_EQ(grabacion.Textos(), esperado);

  const auto transformaciones = grabacion.Filtrar("SetTransform");
  ASSERT_EQ(transformaciones.size(), 1u);
  EXPECT_EQ(std::memcmp(&*transformaciones[0]->matriz, &mundo, sizeof(D3DMATRIX)), 0);
  D3DXMATRIX identidad;
  D3DXMatrixIdentity(&identidad);
  const D3DXMATRIX despues = b.ObtenerMundo();
  // Drawing consumes the world matrix: the device got the translation, and afterwards the buffer
  // holds the identity again.
  EXPECT_EQ(std::memcmp(&despues, &identidad, sizeof(D3DMATRIX)), 0);
}

TEST_F(Dibujo, WireframeModeDropsTexturesButKeepsCullAndPrimitive) {
  IDirect3DTexture8* t = Textura();
  dxBufferTextura b;
  b.AgregarPoligono(Poligono(false, 0, 8, t));
  b.AgregarPoligono(Poligono(true, 0, 8, t));
  dispositivo->SubirBuffer(&b);
  grabacion.Olvidar();
  // Mode 2 still binds each polygon's texture, then unbinds it before the draw, and it forces
  // wireframe fill (2) on both polygons. Cull mode and primitive stay as the flags give them.
  ASSERT_EQ(dispositivo->DibujarBuffer(&b, 2), 0);
  const Textos esperado = {"SetTexture(0,T1)", "SetTexture(0,null)", "DrawPrimitive(5,0,2)",
                           "SetTexture(0,T1)", "SetTexture(0,null)", "DrawPrimitive(4,4,1)"};
  EXPECT_EQ(grabacion.Textos({"SetTexture", "DrawPrimitive"}), esperado);
  const Textos fills = grabacion.Textos({"SetRenderState"});
  EXPECT_EQ(std::count(fills.begin(), fills.end(), "SetRenderState(8,2)"), 2);
  EXPECT_EQ(std::count(fills.begin(), fills.end(), "SetRenderState(22,3)"), 2);
}

TEST_F(Dibujo, DrawFailuresAndTheWorldMatrix) {
  struct Caso {
    const char* metodo;
    bool mundoConsumido;
  };
  // A failure at SetStreamSource or SetVertexShader leaves the scale of 6 in place. Once the scene
  // stage is reached, the world is reset to the identity even when BeginScene or EndScene fails.
  for (const Caso& c : {Caso{"SetStreamSource", false}, Caso{"SetVertexShader", false},
                        Caso{"BeginScene", true}, Caso{"EndScene", true}}) {
    dxBufferTextura b;
    b.AgregarPoligono(Poligono(false, 0, 8, nullptr));
    grabacion.QuitarFallos();
    ASSERT_EQ(dispositivo->SubirBuffer(&b), 0);
    b.Escalar(6);
    grabacion.Fallar({.metodo = c.metodo});
    EXPECT_EQ(dispositivo->DibujarBuffer(&b, 0), E_FAIL) << c.metodo;
    EXPECT_EQ(b.ObtenerMundo()(0, 0), c.mundoConsumido ? 1.0f : 6.0f) << c.metodo;
  }
  EXPECT_EQ(dispositivo->DibujarBuffer(nullptr, 0), E_FAIL);
}

TEST_F(Dibujo, AnEmptyBufferOpensAndClosesASceneAndDrawsNothing) {
  dxBufferTextura b;
  b.Escalar(3);
  grabacion.Olvidar();
  // An empty buffer still succeeds, and it still consumes the world, setting the scale of 3 back
  // to 1.
  EXPECT_EQ(dispositivo->DibujarBuffer(&b, 0), 0);
  EXPECT_EQ(grabacion.Contar("BeginScene"), 1u);
  EXPECT_EQ(grabacion.Contar("EndScene"), 1u);
  EXPECT_EQ(grabacion.Contar("DrawPrimitive"), 0u);
  EXPECT_EQ(b.ObtenerMundo()(0, 0), 1.0f);
}

TEST_F(Dibujo, UntexturedFlagsDrawWithoutTexture) {
  // A null page keeps the texture bit but draws with a null texture.
  dxBufferTextura b;
  b.AgregarPoligono(Poligono(false, 0, 8, nullptr));
  dispositivo->SubirBuffer(&b);
  grabacion.Olvidar();
  dispositivo->DibujarBuffer(&b, 0);
  EXPECT_EQ(grabacion.Textos({"SetTexture"}), (Textos{"SetTexture(0,null)"}));
}

namespace {
// The states in force at one DrawPrimitive, replayed from the recording.
struct DibujoConEstados {
  // One snapshot per draw. Values are doubles because the recording stores call arguments as
  // doubles, and -1 means the state was never set before that draw.
  double inicio = 0;
  std::map<double, double> render;  // render state -> value, as last set
  double operacionAlfa = -1;        // stage 0's D3DTSS_ALPHAOP, -1 unset
  double argumentoAlfa = -1;
  double Estado(D3DRENDERSTATETYPE e) const {
    auto it = render.find(e);
    return it == render.end() ? -1 : it->second;
  }
};

// States carry forward from call to call, so each snapshot shows everything set since the
// recording was last forgotten. An earlier draw's state shows in later snapshots unless it is set
// again.
std::vector<DibujoConEstados> Reproducir(const GrabacionD3D8& grabacion) {
  std::vector<DibujoConEstados> dibujos;
  DibujoConEstados actual;
  for (const LlamadaD3D8& ll : grabacion.Llamadas()) {
    // numeros[0] is the render state and numeros[1] its value. For stage states, numeros[1] is the
    // state type and numeros[2] the value.
    if (ll.metodo == "SetRenderState") actual.render[ll.numeros[0]] = ll.numeros[1];
    if (ll.metodo == "SetTextureStageState" && ll.numeros[1] == double{D3DTSS_ALPHAOP})
      actual.operacionAlfa = ll.numeros[2];
    if (ll.metodo == "SetTextureStageState" && ll.numeros[1] == double{D3DTSS_ALPHAARG1})
      actual.argumentoAlfa = ll.numeros[2];
    if (ll.metodo == "DrawPrimitive") {
      // For DrawPrimitive, numeros[1] is the start vertex, which identifies the polygon drawn.
      actual.inicio = ll.numeros[1];
      dibujos.push_back(actual);
    }
  }
  return dibujos;
}
}  // namespace

TEST_F(Dibujo, GameMaterialsDrawOpaqueThenAlphaTestedThenAdditive) {
  IDirect3DTexture8* t = Textura();
  dxBufferTextura b;
  // Packing order (the reverse of adding): opaque quad at vertex 0,
  // additive triangle at 4, alpha-tested quad at 7, double-sided opaque
  // triangle at 11, alpha-tested and additive quad at 14.
  b.AgregarPoligono(Poligono(true, 0, DIBUJO_CULL_CCW | DIBUJO_ALFA_PRUEBA | DIBUJO_ADITIVO, t));
  b.AgregarPoligono(Poligono(false, 0, DIBUJO_DOBLE_CARA | DIBUJO_CULL_CCW, t));
  b.AgregarPoligono(Poligono(true, 0, DIBUJO_CULL_CCW | DIBUJO_ALFA_PRUEBA, t));
  b.AgregarPoligono(Poligono(false, 0, DIBUJO_CULL_CCW | DIBUJO_ADITIVO, t));
  b.AgregarPoligono(Poligono(true, 0, DIBUJO_CULL_CCW, t));
  ASSERT_EQ(dispositivo->SubirBuffer(&b), 0);
  grabacion.Olvidar();
  // The opaque draws (0, then the double-sided 11) come first, in packing order. Then comes the
  // alpha-tested quad at 7, and last the additive triangle at 4 and quad at 14. Draws in the
  // additive pass have depth writes off (0).
  ASSERT_EQ(dispositivo->DibujarBuffer(&b, 0), 0);

  const auto dibujos = Reproducir(grabacion);
  ASSERT_EQ(dibujos.size(), 5u);
  struct Esperado {
    double inicio, cull, alfaTest, mezcla, zWrite;
  };
  // -1: never set, which leaves Direct3D's default (test and blend off,
  // depth writes on).
  const Esperado esperados[] = {{0, D3DCULL_CCW, -1, -1, -1},
                                {11, D3DCULL_NONE, -1, -1, -1},
                                {7, D3DCULL_CCW, 1, -1, -1},
                                {4, D3DCULL_CCW, 1, 1, 0},
                                {14, D3DCULL_CCW, 1, 1, 0}};
  for (std::size_t i = 0; i < 5; ++i) {
    const DibujoConEstados& d = dibujos[i];
    const Esperado& e = esperados[i];
    EXPECT_EQ(d.inicio, e.inicio) << "draw " << i;
    EXPECT_EQ(d.Estado(D3DRS_CULLMODE), e.cull) << "draw " << i;
    EXPECT_EQ(d.Estado(D3DRS_ALPHATESTENABLE), e.alfaTest) << "draw " << i;
    EXPECT_EQ(d.Estado(D3DRS_ALPHABLENDENABLE), e.mezcla) << "draw " << i;
    EXPECT_EQ(d.Estado(D3DRS_ZWRITEENABLE), e.zWrite) << "draw " << i;
    // Draws 7, 4 and 14 expect alpha testing on. For them, stage 0's alpha must come from the
    // texture and pass when it is 0x80 or more, which splits the 0 and 0xFF alphas of material
    // pages. Opaque draws keep the alpha operation disabled.
    const bool material = e.alfaTest == 1;
    EXPECT_EQ(d.operacionAlfa, material ? double{D3DTOP_SELECTARG1} : double{D3DTOP_DISABLE})
        << "draw " << i;
    if (material) {
      EXPECT_EQ(d.argumentoAlfa, double{D3DTA_TEXTURE}) << "draw " << i;
      EXPECT_EQ(d.Estado(D3DRS_ALPHAFUNC), double{D3DCMP_GREATEREQUAL}) << "draw " << i;
      EXPECT_EQ(d.Estado(D3DRS_ALPHAREF), 0x80) << "draw " << i;
    }
    if (e.mezcla == 1) {
      EXPECT_EQ(d.Estado(D3DRS_SRCBLEND), double{D3DBLEND_ONE}) << "draw " << i;
      EXPECT_EQ(d.Estado(D3DRS_DESTBLEND), double{D3DBLEND_ONE}) << "draw " << i;
    }
  }
  // The next buffer drawn starts from Direct3D's defaults again.
  const Textos ultimos = grabacion.Textos();
  ASSERT_GE(ultimos.size(), 4u);
  // After the last draw, alpha test (15) and blending (27) are turned off and depth writes (14)
  // back on, all before EndScene.
  EXPECT_EQ(Textos(ultimos.end() - 4, ultimos.end()),
            (Textos{"SetRenderState(15,0)", "SetRenderState(27,0)", "SetRenderState(14,1)",
                    "EndScene()"}));
}

TEST_F(Dibujo, WireframeModeDrawsGameMaterialsInPackingOrderWithoutThem) {
  IDirect3DTexture8* t = Textura();
  dxBufferTextura b;
  b.AgregarPoligono(Poligono(false, 0, DIBUJO_CULL_CCW, t));
  b.AgregarPoligono(Poligono(true, 0, DIBUJO_CULL_CCW | DIBUJO_ADITIVO, t));
  dispositivo->SubirBuffer(&b);
  grabacion.Olvidar();
  // In wireframe mode, materials change neither the draw order nor the states: no test or blend is
  // ever set.
  ASSERT_EQ(dispositivo->DibujarBuffer(&b, 2), 0);
  EXPECT_EQ(grabacion.Textos({"DrawPrimitive"}),
            (Textos{"DrawPrimitive(5,0,2)", "DrawPrimitive(4,4,1)"}));
  for (const DibujoConEstados& d : Reproducir(grabacion)) {
    EXPECT_EQ(d.Estado(D3DRS_ALPHABLENDENABLE), -1);
    EXPECT_EQ(d.Estado(D3DRS_ALPHATESTENABLE), -1);
    EXPECT_EQ(d.operacionAlfa, double{D3DTOP_DISABLE});
  }
}

// A batch groups its triangles into runs by pass, page, flags and light,
// each run's in the order added; a pass draws one triangle list per run,
// lit runs modulating the texel by the diffuse colour doubled.
TEST_F(Dibujo, ABatchDrawsOneTriangleListPerRunOfThePass) {
  IDirect3DTexture8* t1 = Textura();
  IDirect3DTexture8* t2 = Textura();
  dxLoteCaras lote;
  auto tri = [&](DWORD flags, IDirect3DTexture8* t, bool luz, float x) {
    const dxVerticeTexColor v[3] = {{x, 0, 0, 0xFF101010, 0, 0},
                                    {x + 1, 0, 0, 0xFF101010, 1, 0},
                                    {x, 1, 0, 0xFF101010, 0, 1}};
    lote.AgregarTriangulo(flags, t, luz, v);
  };
  tri(DIBUJO_CULL_CCW, t1, true, 0);                   // A
  tri(DIBUJO_ADITIVO | DIBUJO_CULL_CCW, t2, false, 1);  // B
  tri(DIBUJO_CULL_CCW, t1, true, 2);                   // C, A's run
  tri(DIBUJO_DOBLE_CARA, t2, true, 3);                 // D
  lote.Agrupar();
  // The runs are A with C (2 triangles from vertex 0), D at vertex 6, and the additive B at vertex
  // 9. The triangles of a run are packed one after another, with opaque runs before additive ones.
  ASSERT_EQ(lote.Tramos().size(), 3u);
  const std::pair<std::uint32_t, std::uint32_t> tramos[] = {{0, 2}, {6, 1}, {9, 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lote.Tramos()[i].inicio, tramos[i].first) << i;
    EXPECT_EQ(lote.Tramos()[i].triangulos, tramos[i].second) << i;
  }
  std::vector<float> orden;
  for (std::size_t i = 0; i < lote.Vertices().size(); i += 3) orden.push_back(lote.Vertices()[i].x);
  EXPECT_EQ(orden, (std::vector<float>{0, 2, 3, 1}));

  grabacion.Olvidar();
  ASSERT_EQ(dispositivo->SubirLote(&lote), 0);
  // 12 vertices * 24 bytes = 288. FVF 322 = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, which is 12
  // + 4 + 8 bytes per vertex.
  ASSERT_EQ(grabacion.Textos({"CreateVertexBuffer"}), Textos{"CreateVertexBuffer(288,0,322,0)"});
  const DatosVertexBuffer* datos = grabacion.VertexBuffer(lote.ObtenerVertexBuffer());
  ASSERT_NE(datos, nullptr);
  EXPECT_EQ(std::memcmp(datos->bytes.data(), lote.Vertices().data(), 288), 0);

  D3DXMATRIX mundo;
  D3DXMatrixTranslation(&mundo, 5, 6, 7);
  grabacion.Olvidar();
  ASSERT_EQ(dispositivo->DibujarLote(lote, mundo, PasadaMaterial::Opacas, 0), 0);
  EXPECT_EQ(grabacion.Textos({"SetStreamSource", "SetVertexShader", "SetTexture", "DrawPrimitive"}),
            (Textos{"SetStreamSource(0,VB1,24)", "SetVertexShader(322)", "SetTexture(0,T1)",
                    "DrawPrimitive(4,0,2)", "SetTexture(0,T2)", "DrawPrimitive(4,6,1)"}));
  // Stage 0: texel x diffuse x 2 for both lit runs, then back to the texel.
  Textos etapa;
  for (const LlamadaD3D8* l : grabacion.Filtrar("SetTextureStageState"))
    if (l->numeros[1] == double{D3DTSS_COLOROP} || l->numeros[1] == double{D3DTSS_COLORARG2})
      etapa.push_back(l->texto);
  // Colour argument 2 is set to the diffuse colour (0) once. Each lit run sets colour operation 5
  // (modulate doubled), and the pass ends by putting back 2 (the texel alone).
  EXPECT_EQ(etapa, (Textos{"SetTextureStageState(0,3,0)", "SetTextureStageState(0,1,5)",
                           "SetTextureStageState(0,1,5)", "SetTextureStageState(0,1,2)"}));
  Textos cull;
  for (const LlamadaD3D8* l : grabacion.Filtrar("SetRenderState"))
    if (l->numeros[0] == double{D3DRS_CULLMODE}) cull.push_back(l->texto);
  // A's run culls counter-clockwise (3), and D, being double-sided, culls nothing (1).
  EXPECT_EQ(cull, (Textos{"SetRenderState(22,3)", "SetRenderState(22,1)"}));
  ASSERT_EQ(grabacion.Filtrar("SetTransform").size(), 1u);
  EXPECT_EQ(std::memcmp(&*grabacion.Filtrar("SetTransform")[0]->matriz, &mundo, sizeof(D3DMATRIX)),
            0);

  // No cut-out: nothing at all; the additive run unlit, blended, then the
  // defaults again.
  grabacion.Olvidar();
  ASSERT_EQ(dispositivo->DibujarLote(lote, mundo, PasadaMaterial::Recortes, 0), 0);
  // A pass with no runs makes no device call at all, not even the stream or transform set-up.
  EXPECT_TRUE(grabacion.Llamadas().empty());
  ASSERT_EQ(dispositivo->DibujarLote(lote, mundo, PasadaMaterial::Aditivas, 0), 0);
  EXPECT_EQ(grabacion.Textos({"SetTexture", "DrawPrimitive"}),
            (Textos{"SetTexture(0,T2)", "DrawPrimitive(4,9,1)"}));
  const Textos mezcla = grabacion.Textos({"SetRenderState"});
  EXPECT_NE(std::find(mezcla.begin(), mezcla.end(), "SetRenderState(27,1)"), mezcla.end());
  // Blending is turned on (27) for the additive run, and depth writes come back on after it.
  EXPECT_EQ(mezcla.back(), "SetRenderState(14,1)") << "depth writes back on";

  // An empty batch uploads nothing.
  dxLoteCaras vacio;
  // A batch with no triangles is refused.
  EXPECT_EQ(dispositivo->SubirLote(&vacio), E_FAIL);
}
