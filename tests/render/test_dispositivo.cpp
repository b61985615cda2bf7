// The Direct3D context and device against the recording implementation: the
// exact calls they make, and what they do when a call fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/d3d8/d3dx8.h"
#include "platform/grabacion/GrabacionD3D8.h"
#include "render/dxDevice8.h"
#include "render/dxMain.h"

namespace {
using Textos = std::vector<std::string>;

bool MismaMatriz(const D3DMATRIX& a, const D3DMATRIX& b) {
  // Compares raw bytes, so the matrices must match exactly, with no float tolerance.
  return std::memcmp(&a, &b, sizeof(D3DMATRIX)) == 0;
}

class VentanaNula : public IVentanaD3D {
 public:
  bool HacerActual() override { return true; }
  void Presentar() override {}
  // The fixed client size is what LeerImagen reports for the device's own back buffer.
  void TamanoCliente(int* ancho, int* alto) override { *ancho = 321, *alto = 385; }
};

class Contexto : public ::testing::Test {
 protected:
  // The viewer's start-up: context, device on the window, clear colour.
  void Crear() {
    // Tests that check the creation calls themselves skip Crear. Forgetting at the end leaves only
    // the test's own calls in the recording.
    ASSERT_EQ(contexto.CrearContexto(), S_OK);
    ASSERT_EQ(contexto.CrearDispositivo(&ventana, true, &dispositivo), S_OK);
    dispositivo->PonerColorFondo(255, 0, 255);
    grabacion.Olvidar();
  }
  // dispositivo is null when Crear never ran.
  void TearDown() override { delete dispositivo; }

  GrabacionD3D8 grabacion;
  FabricaD3D8Temporal instalada{grabacion.Fabrica()};
  VentanaNula ventana;
  dxMain contexto;
  dxDevice8* dispositivo = nullptr;
};
}  // namespace

TEST_F(Contexto, CreatesAWindowedDeviceWithA16BitDepthBuffer) {
  grabacion.PonerModoPantalla(D3DFMT_R5G6B5);
  ASSERT_EQ(contexto.CrearContexto(), S_OK);
  ASSERT_EQ(contexto.CrearDispositivo(&ventana, true, &dispositivo), S_OK);
  ASSERT_NE(dispositivo, nullptr);
  EXPECT_NE(dispositivo->Dispositivo(), nullptr);

  const auto creaciones = grabacion.Filtrar("CreateDevice");
  ASSERT_EQ(creaciones.size(), 1u);
  EXPECT_EQ(creaciones[0]->numeros[0], 0);  // adapter
  EXPECT_EQ(creaciones[0]->numeros[1], D3DDEVTYPE_HAL);
  EXPECT_EQ(creaciones[0]->punteros[0], static_cast<IVentanaD3D*>(&ventana));  // focus window
  EXPECT_EQ(creaciones[0]->numeros[2], D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  const D3DPRESENT_PARAMETERS& p = *creaciones[0]->parametros;
  EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(p.hDeviceWindow, nullptr);
  EXPECT_EQ(p.BackBufferCount, 1u);
  EXPECT_EQ(p.Windowed, 1);
  // Windowed, with a zero back-buffer size, so the back buffer follows the window, and its format
  // copies the current display mode set above.
  EXPECT_EQ(p.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(p.EnableAutoDepthStencil, 1);
  EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(p.BackBufferWidth, 0u);
  EXPECT_EQ(p.BackBufferHeight, 0u);
  EXPECT_EQ(p.MultiSampleType, 0u);
  EXPECT_EQ(p.Flags, 0u);
}

TEST_F(Contexto, WithoutAContextNoDeviceObjectIsMade) {
  grabacion.Fallar({.metodo = "Direct3DCreate8"});
  EXPECT_EQ(contexto.CrearContexto(), E_FAIL);
  dxDevice8* marcador = reinterpret_cast<dxDevice8*>(0x1234);
  dxDevice8* salida = marcador;
  // The marker is never dereferenced; it only shows that a failed creation leaves the output
  // pointer as it was.
  EXPECT_EQ(contexto.CrearDispositivo(&ventana, true, &salida), E_FAIL);
  EXPECT_EQ(salida, marcador);
  EXPECT_FALSE(contexto.SoportaTextura(D3DFMT_X8R8G8B8));
  D3DPRESENT_PARAMETERS ceros{};
  D3DPRESENT_PARAMETERS p = contexto.LlenarParametros(true);
  // With no context, the present parameters come back all zero.
  EXPECT_EQ(std::memcmp(&p, &ceros, sizeof p), 0);
}

TEST_F(Contexto, ARefusedDeviceLeavesAnObjectThatCallsNothing) {
  grabacion.Fallar({.metodo = "CreateDevice", .resultado = D3DERR_NOTAVAILABLE});
  ASSERT_EQ(contexto.CrearContexto(), S_OK);
  ASSERT_EQ(contexto.CrearDispositivo(&ventana, true, &dispositivo), E_FAIL);
  // A refused device still hands out a wrapper, whose interface is null.
  ASSERT_NE(dispositivo, nullptr);
  EXPECT_EQ(dispositivo->Dispositivo(), nullptr);
  grabacion.Olvidar();

  EXPECT_EQ(dispositivo->PonerColorFondo(255, 0, 255), 0);
  EXPECT_EQ(dispositivo->PonerProyeccion(0.1f, 3000.0f, 1.0f, std::numbers::pi_v<float> / 4), 0);
  EXPECT_EQ(dispositivo->Limpiar(true), 0);
  EXPECT_EQ(dispositivo->Presentar(), E_FAIL);
  EXPECT_EQ(dispositivo->PonerOjo(0, 0, 1000), E_FAIL);
  EXPECT_EQ(dispositivo->PonerObjetivo(0, 0, 0), E_FAIL);
  EXPECT_EQ(dispositivo->CrearTextura(256, 256, D3DFMT_X8R8G8B8, "x"), nullptr);
  // Calls on a wrapper with no interface reach nothing. The colour, projection and clear calls
  // report 0, while Present, eye, target and texture creation report failure.
  EXPECT_TRUE(grabacion.Llamadas().empty()) << grabacion.Textos()[0];
}

TEST_F(Contexto, TextureSupportIsAskedOnTheDisplayFormatOfTheLastDevice) {
  ASSERT_EQ(contexto.CrearContexto(), S_OK);
  // Before any device the display format is still 0.
  EXPECT_TRUE(contexto.SoportaTextura(D3DFMT_X8R8G8B8));
  // The arguments are adapter 0, HAL (1), display format 0 (no device yet), usage 0, resource type
  // 3 (texture) and format 22 (X8R8G8B8).
  ASSERT_EQ(grabacion.Textos({"CheckDeviceFormat"}), (Textos{"CheckDeviceFormat(0,1,0,0,3,22)"}));
  ASSERT_EQ(contexto.CrearDispositivo(&ventana, true, &dispositivo), S_OK);
  grabacion.Olvidar();
  // Only calls whose sixth argument is X8R8G8B8 fail, so the query for X1R5G5B5 (24) still passes.
  // Both queries now use display format 22, taken from the device made just before.
  grabacion.Fallar({.metodo = "CheckDeviceFormat",
                    .resultado = D3DERR_NOTAVAILABLE,
                    .argumento = 5,
                    .valor = D3DFMT_X8R8G8B8});
  EXPECT_FALSE(contexto.SoportaTextura(D3DFMT_X8R8G8B8));
  EXPECT_TRUE(contexto.SoportaTextura(D3DFMT_X1R5G5B5));
  EXPECT_EQ(grabacion.Textos({"CheckDeviceFormat"}),
            (Textos{"CheckDeviceFormat(0,1,22,0,3,22)", "CheckDeviceFormat(0,1,22,0,3,24)"}));
}

TEST_F(Contexto, ClearColourKeepsTheLowEightBitsOfEachComponent) {
  struct Caso {
    int r, g, b;
    D3DCOLOR esperado;
  };
  dxDevice8 d;
  // Each component keeps its low 8 bits and alpha is always 0xFF: 256 gives 0x00 and -1 gives
  // 0xFF, so the second case is 0xFF00FF00.
  for (const Caso& c : {Caso{255, 0, 255, 0xFFFF00FFu}, Caso{256, -1, 0, 0xFF00FF00u},
                        Caso{0x1234, 0x80, 0x7F, 0xFF34807Fu}}) {
    d.PonerColorFondo(c.r, c.g, c.b);
    EXPECT_EQ(d.ColorFondo(), c.esperado);
  }
}

TEST_F(Contexto, ClearWithAndWithoutDepth) {
  Crear();
  EXPECT_EQ(dispositivo->Limpiar(true), 0);
  EXPECT_EQ(dispositivo->Limpiar(false), 0);
  // Depth test (7) is enabled only by the first clear. With depth, the clear flags are 3 (target
  // and depth buffer), without it 1. The depth value is 1 and the stencil value 0.
  EXPECT_EQ(grabacion.Textos(), (Textos{"SetRenderState(7,1)", "Clear(0,null,3,0xFFFF00FF,1,0)",
                                        "Clear(0,null,1,0xFFFF00FF,1,0)"}));
  // A failed depth enable skips this frame's clear; the result is still 0.
  grabacion.Olvidar();
  grabacion.Fallar({.metodo = "SetRenderState"});
  EXPECT_EQ(dispositivo->Limpiar(true), 0);
  EXPECT_EQ(grabacion.Contar("Clear"), 0u);
}

TEST_F(Contexto, PresentFailuresBecomeEFail) {
  Crear();
  EXPECT_EQ(dispositivo->Presentar(), S_OK);
  EXPECT_EQ(grabacion.Textos(), (Textos{"Present(null,null,null,null)"}));
  grabacion.Fallar({.metodo = "Present", .resultado = D3DERR_DEVICELOST});
  // Present errors come back as E_FAIL, whereas PonerOjo passes the device's own error through, as
  // at the end of the eye test.
  EXPECT_EQ(dispositivo->Presentar(), E_FAIL);
}

TEST_F(Contexto, ProjectionIsTheLeftHandedPerspectiveOfTheArguments) {
  Crear();
  EXPECT_EQ(dispositivo->PonerProyeccion(0.1f, 3000.0f, 1.0f, std::numbers::pi_v<float> / 4), 0);
  D3DXMATRIX esperada;
  // PonerProyeccion takes near, far, aspect and field of view, while the D3DX call takes field of
  // view, aspect, near and far.
  D3DXMatrixPerspectiveFovLH(&esperada, std::numbers::pi_v<float> / 4, 1.0f, 0.1f, 3000.0f);
  const auto llamadas = grabacion.Filtrar("SetTransform");
  ASSERT_EQ(llamadas.size(), 1u);
  EXPECT_EQ(llamadas[0]->numeros[0], D3DTS_PROJECTION);
  EXPECT_TRUE(MismaMatriz(*llamadas[0]->matriz, esperada));
  EXPECT_TRUE(MismaMatriz(dispositivo->Proyeccion(), esperada));
  // A failed SetTransform is not reported.
  grabacion.Fallar({.metodo = "SetTransform"});
  // The projection setter reports 0 even when SetTransform fails.
  EXPECT_EQ(dispositivo->PonerProyeccion(0.1f, 3000.0f, 1.0f, 1.0f), 0);
}

TEST_F(Contexto, EyeAndTargetCombineInEitherOrder) {
  Crear();
  D3DXVECTOR3 ojo(10, -20, 1030), objetivo(10, -20, 30), arriba(0, 1, 0);
  D3DXMATRIX esperada;
  D3DXMatrixLookAtLH(&esperada, &ojo, &objetivo, &arriba);

  EXPECT_EQ(dispositivo->PonerOjo(10, -20, 1030), S_OK);
  EXPECT_EQ(dispositivo->PonerObjetivo(10, -20, 30), S_OK);
  const D3DXMATRIX primera = dispositivo->Vista();
  EXPECT_EQ(dispositivo->PonerObjetivo(10, -20, 30), S_OK);
  EXPECT_EQ(dispositivo->PonerOjo(10, -20, 1030), S_OK);
  EXPECT_TRUE(MismaMatriz(primera, esperada));
  EXPECT_TRUE(MismaMatriz(dispositivo->Vista(), esperada));
  const auto llamadas = grabacion.Filtrar("SetTransform");
  // Each eye or target change recomputes the view and sets it, so there are four SetTransform
  // calls. The view with up (0, 1, 0) comes out the same whichever of the two is set first.
  ASSERT_EQ(llamadas.size(), 4u);
  EXPECT_EQ(llamadas[3]->numeros[0], D3DTS_VIEW);
  EXPECT_TRUE(MismaMatriz(*llamadas[3]->matriz, esperada));

  grabacion.Fallar({.metodo = "SetTransform", .resultado = D3DERR_INVALIDCALL});
  EXPECT_EQ(dispositivo->PonerOjo(0, 0, 1000), D3DERR_INVALIDCALL);
}

TEST_F(Contexto, DestroyingTheDeviceObjectReleasesTheDeviceOnce) {
  Crear();
  IDirect3DDevice8* interfaz = dispositivo->Dispositivo();
  // The wrapper holds exactly one reference, and deleting it drops that reference to zero.
  EXPECT_EQ(grabacion.Referencias(interfaz), 1u);
  delete dispositivo;
  dispositivo = nullptr;
  EXPECT_EQ(grabacion.Referencias(interfaz), 0u);
  EXPECT_TRUE(grabacion.Errores().empty());
}

TEST_F(Contexto, PageTexturesAreCopiedWholeIntoLevelZero) {
  Crear();
  struct Caso {
    D3DFORMAT formato;
    size_t bytes;
  };
  for (const Caso& c : {Caso{D3DFMT_X8R8G8B8, 262144}, Caso{D3DFMT_X1R5G5B5, 131072},
                        Caso{D3DFMT_A8R8G8B8, 262144}, Caso{D3DFMT_A1R5G5B5, 131072}}) {
    std::vector<std::uint8_t> pagina(c.bytes);
    for (size_t i = 0; i < pagina.size(); ++i)
      pagina[i] = static_cast<std::uint8_t>(i * 7 + i / 1024);
    grabacion.Olvidar();
    IDirect3DTexture8* t = dispositivo->CrearTextura(256, 256, c.formato, pagina.data());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(grabacion.Textos({"CreateTexture"}),
              (Textos{"CreateTexture(256,256,9,0," + std::to_string(c.formato) + ",1)"}));
    const DatosTextura* datos = grabacion.Textura(t);
    ASSERT_NE(datos, nullptr);
    ASSERT_EQ(datos->niveles[0].size(), c.bytes);
    // Only level 0 is filled, and a single UnlockRect shows that it is the only level locked. The
    // pattern i * 7 + i / 1024 would expose a copy taken from the wrong offset.
    EXPECT_EQ(std::memcmp(datos->niveles[0].data(), pagina.data(), c.bytes), 0);
    EXPECT_EQ(grabacion.Contar("UnlockRect"), 1u);
    t->Release();
  }
}

TEST_F(Contexto, APageThatCannotBeLockedIsReleasedAndNotHandedOut) {
  Crear();
  std::vector<std::uint8_t> pagina(262144, 0x55);
  grabacion.Fallar({.metodo = "LockRect"});
  EXPECT_EQ(dispositivo->CrearTextura(256, 256, D3DFMT_X8R8G8B8, pagina.data()), nullptr);
  // A texture whose LockRect fails is released rather than leaked.
  EXPECT_EQ(grabacion.Vivos(ObjetoD3D8::Textura), 0);
  grabacion.QuitarFallos();
  grabacion.Fallar({.metodo = "CreateTexture", .resultado = E_OUTOFMEMORY});
  EXPECT_EQ(dispositivo->CrearTextura(256, 256, D3DFMT_X8R8G8B8, pagina.data()), nullptr);
  // Formats without a defined page size are refused before any call.
  grabacion.Olvidar();
  // Only the four page formats have a known page size, so R5G6B5 is refused before any call.
  EXPECT_EQ(dispositivo->CrearTextura(256, 256, D3DFMT_R5G6B5, pagina.data()), nullptr);
  EXPECT_TRUE(grabacion.Llamadas().empty());
}

TEST_F(Contexto, TheImageIsTheBackBufferAsRgbaAndTheSurfaceIsGivenBack) {
  Crear();
  dispositivo->PonerColorFondo(1, 2, 3);
  dispositivo->Limpiar(true);
  std::int32_t ancho = 0, alto = 0;
  std::vector<std::uint8_t> rgba;
  ASSERT_TRUE(dispositivo->LeerImagen(&ancho, &alto, &rgba));
  EXPECT_EQ(ancho, 321);
  EXPECT_EQ(alto, 385);
  ASSERT_EQ(rgba.size(), 321u * 385u * 4u);
  const std::vector<std::uint8_t> pixel = {1, 2, 3, 255};
  // Clear colour (1, 2, 3) is read back as R, G, B, A with alpha 255, at both the first and the
  // last pixel.
  EXPECT_TRUE(std::equal(rgba.begin(), rgba.begin() + 4, pixel.begin()));
  EXPECT_TRUE(std::equal(rgba.end() - 4, rgba.end(), pixel.begin()));
  EXPECT_EQ(grabacion.Textos({"GetBackBuffer", "LockRect", "UnlockRect", "Release"}),
            (Textos{"GetBackBuffer(0,0)", "LockRect(null,16)", "UnlockRect()", "Release()"}));
  EXPECT_EQ(grabacion.Vivos(ObjetoD3D8::Superficie), 0);

  // Whichever step fails, nothing is read and the surface goes back.
  for (const char* metodo : {"GetBackBuffer", "GetDesc", "LockRect"}) {
    // Whichever step fails, rgba is left empty and no surface stays alive.
    grabacion.Fallar({.metodo = metodo, .resultado = D3DERR_NOTAVAILABLE, .vez = 1});
    EXPECT_FALSE(dispositivo->LeerImagen(&ancho, &alto, &rgba)) << metodo;
    EXPECT_TRUE(rgba.empty()) << metodo;
    EXPECT_EQ(grabacion.Vivos(ObjetoD3D8::Superficie), 0) << metodo;
  }
  EXPECT_TRUE(grabacion.Errores().empty());
}

// A further window on the same device: its frames go into its swap chain's
// back buffer with its own depth buffer and present there; going back puts
// the device's own target, projection and view back, and the chain and its
// surfaces go with the window object.
TEST_F(Contexto, AFurtherWindowDrawsIntoItsSwapChainAndGivesTheDeviceBack) {
  Crear();
  dispositivo->PonerProyeccion(0.1f, 3000.0f, 1.0f, std::numbers::pi_v<float> / 4);
  dispositivo->PonerOjo(0, 0, 1000);
  const D3DXMATRIX proyeccion = dispositivo->Proyeccion(), vista = dispositivo->Vista();
  VentanaNula otra;
  // A window with zero width is refused.
  EXPECT_EQ(dispositivo->CrearVentanaAdicional(&otra, 0, 10), nullptr);
  dxVentanaAdicional* adicional = dispositivo->CrearVentanaAdicional(&otra, 40, 30);
  ASSERT_NE(adicional, nullptr);
  EXPECT_EQ(adicional->Ancho(), 40);
  EXPECT_EQ(adicional->Alto(), 30);
  EXPECT_EQ(grabacion.Vivos(ObjetoD3D8::CadenaIntercambio), 1);

  grabacion.Olvidar();
  ASSERT_EQ(dispositivo->PonerDestino(adicional), S_OK);
  EXPECT_EQ(dispositivo->Destino(), adicional);
  dispositivo->PonerProyeccion(0.1f, 3000.0f, 4.0f / 3.0f, std::numbers::pi_v<float> / 4);
  dispositivo->PonerColorFondo(0, 255, 0);
  dispositivo->Limpiar(1);
  std::int32_t ancho = 0, alto = 0;
  std::vector<std::uint8_t> rgba;
  ASSERT_TRUE(dispositivo->LeerImagen(&ancho, &alto, &rgba));
  EXPECT_EQ(ancho, 40);
  // The clear and the read use the further window's 40 by 30 back buffer, not the device's own.
  EXPECT_EQ(alto, 30);
  EXPECT_EQ((std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 4)),
            (std::vector<std::uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(dispositivo->Presentar(), S_OK);
  const Textos presentes = grabacion.Textos({"Present"});
  ASSERT_EQ(presentes.size(), 1u);
  // Present goes to the swap chain (named SC1 in the recording), not to the device.
  EXPECT_EQ(grabacion.Filtrar("Present")[0]->nombreObjeto, "SC1");

  ASSERT_EQ(dispositivo->PonerDestino(nullptr), S_OK);
  EXPECT_EQ(dispositivo->Destino(), nullptr);
  EXPECT_TRUE(MismaMatriz(dispositivo->Proyeccion(), proyeccion));
  EXPECT_TRUE(MismaMatriz(dispositivo->Vista(), vista));
  const auto transformaciones = grabacion.Filtrar("SetTransform");
  ASSERT_GE(transformaciones.size(), 2u);
  EXPECT_TRUE(MismaMatriz(*transformaciones[transformaciones.size() - 2]->matriz, proyeccion));
  // Switching back sets the saved projection and then the view, as the last two transforms. The
  // projection set while the other window was the target is therefore discarded.
  EXPECT_TRUE(MismaMatriz(*transformaciones.back()->matriz, vista));
  // The device's own back buffer again: its reads are its own size.
  ASSERT_TRUE(dispositivo->LeerImagen(&ancho, &alto, &rgba));
  EXPECT_EQ(ancho, 321);
  EXPECT_EQ(alto, 385);

  delete adicional;
  // Deleting the window object frees its swap chain and its surfaces.
  EXPECT_EQ(grabacion.Vivos(ObjetoD3D8::CadenaIntercambio), 0);
  EXPECT_EQ(grabacion.Vivos(ObjetoD3D8::Superficie), 0);
  EXPECT_TRUE(grabacion.Errores().empty());
}
