// What every implementation of our Direct3D 8 layer must do alike: object
// creation, locks, reference counts and the calls that must fail. Each test
// runs against the OpenGL implementation (in a surfaceless EGL window) and
// against the recording one; what only one of them does is tested beside
// it (test_d3d8gl_*, test_grabacion).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3d8/d3dx8.h"
#include "platform/gl/D3D8GL.h"
#include "platform/gl/VentanaEGL.h"
#include "platform/grabacion/GrabacionD3D8.h"

namespace {

// The OpenGL implementation drawing into a 64 x 64 window.
struct OpenGL {
  bool Instalar(std::string* motivo) {
    ventana = VentanaEGL::Crear(64, 64, motivo);
    if (!ventana) return false;
    instalada.emplace(FabricaD3D8GL(ventana.get()));
    return true;
  }
  HWND Ventana() { return ventana.get(); }
  // Once every object is released: no GL call failed on the way.
  void Comprobar() { EXPECT_EQ(ventana->ErroresGL(), 0u) << "a GL call failed"; }

  std::unique_ptr<VentanaEGL> ventana;
  std::optional<FabricaD3D8Temporal> instalada;
};

// The recording implementation, which needs no window.
struct Grabacion {
  bool Instalar(std::string*) {
    instalada.emplace(grabacion.Fabrica());
    return true;
  }
  HWND Ventana() { return nullptr; }
  // Once every object is released: every reference was given back.
  void Comprobar() { EXPECT_EQ(grabacion.Vivos(), 0) << "an object was left alive"; }

  GrabacionD3D8 grabacion;
  std::optional<FabricaD3D8Temporal> instalada;
};

template <class Implementacion>
class ContratoD3D8 : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string motivo;
    if (!impl.Instalar(&motivo))
      GTEST_SKIP() << "no OpenGL 3.3 through surfaceless EGL: " << motivo;
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    ASSERT_EQ(CrearDispositivo(&dispositivo), D3D_OK);
    ASSERT_NE(dispositivo, nullptr);
  }

  void TearDown() override {
    if (IsSkipped()) return;
    if (dispositivo != nullptr) {
      EXPECT_EQ(dispositivo->Release(), 0u);
    }
    if (d3d != nullptr) {
      EXPECT_EQ(d3d->Release(), 0u);
    }
    impl.Comprobar();
  }

  // Present parameters as the device class fills them: windowed, discard,
  // X8R8G8B8, a 16-bit depth buffer, the window's size.
  D3DPRESENT_PARAMETERS Parametros() {
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferCount = 1;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.hDeviceWindow = impl.Ventana();
    return pp;
  }

  HRESULT CrearDispositivo(IDirect3DDevice8** salida) {
    D3DPRESENT_PARAMETERS pp = Parametros();
    return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, impl.Ventana(),
                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, salida);
  }

  Implementacion impl;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* dispositivo = nullptr;
};

class NombreImplementacion {
 public:
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, OpenGL> ? "OpenGL" : "Grabacion";
  }
};

using Implementaciones = ::testing::Types<OpenGL, Grabacion>;
TYPED_TEST_SUITE(ContratoD3D8, Implementaciones, NombreImplementacion);

// ------------------------------------------------------------- creation
TYPED_TEST(ContratoD3D8, EveryObjectStartsWithOneReferenceAndDiesAtZero) {
  IDirect3DTexture8* t = nullptr;
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(this->dispositivo->CreateTexture(8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t),
            D3D_OK);
  ASSERT_EQ(
      this->dispositivo->CreateVertexBuffer(60, 0, D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_DEFAULT, &vb),
      D3D_OK);
  for (IUnknown* objeto : std::vector<IUnknown*>{this->d3d, this->dispositivo, t, vb}) {
    EXPECT_EQ(objeto->AddRef(), 2u);
    EXPECT_EQ(objeto->AddRef(), 3u);
    EXPECT_EQ(objeto->Release(), 2u);
    EXPECT_EQ(objeto->Release(), 1u);
  }
  EXPECT_EQ(t->Release(), 0u);
  EXPECT_EQ(vb->Release(), 0u);
}

TYPED_TEST(ContratoD3D8, DisplayModeIsX8R8G8B8OnTheDefaultAdapterOnly) {
  D3DDISPLAYMODE modo{};
  ASSERT_EQ(this->d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &modo), D3D_OK);
  EXPECT_EQ(modo.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(this->d3d->GetAdapterDisplayMode(1, &modo), D3DERR_INVALIDCALL);
  EXPECT_EQ(this->d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, nullptr), D3DERR_INVALIDCALL);
}

TYPED_TEST(ContratoD3D8, CheckDeviceFormatAnswersWhatCreateTextureCanMake) {
  struct Caso {
    D3DFORMAT formato;
    D3DRESOURCETYPE recurso;
    HRESULT esperado;
  };
  for (Caso c : {Caso{D3DFMT_X8R8G8B8, D3DRTYPE_TEXTURE, D3D_OK},
                 Caso{D3DFMT_X1R5G5B5, D3DRTYPE_TEXTURE, D3D_OK},
                 Caso{D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, D3D_OK},
                 Caso{D3DFMT_A1R5G5B5, D3DRTYPE_TEXTURE, D3D_OK},
                 Caso{D3DFMT_R5G6B5, D3DRTYPE_TEXTURE, D3D_OK},
                 Caso{D3DFMT_D16, D3DRTYPE_TEXTURE, D3DERR_NOTAVAILABLE},
                 Caso{D3DFMT_X8R8G8B8, D3DRTYPE_VOLUMETEXTURE, D3DERR_NOTAVAILABLE}}) {
    EXPECT_EQ(this->d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0,
                                           c.recurso, c.formato),
              c.esperado)
        << "format " << c.formato << " resource " << c.recurso;
    if (c.recurso != D3DRTYPE_TEXTURE) continue;
    IDirect3DTexture8* t = nullptr;
    const HRESULT creada =
        this->dispositivo->CreateTexture(16, 16, 1, 0, c.formato, D3DPOOL_MANAGED, &t);
    EXPECT_EQ(SUCCEEDED(creada), c.esperado == D3D_OK) << "format " << c.formato;
    EXPECT_EQ(t != nullptr, SUCCEEDED(creada)) << "format " << c.formato;
    if (t != nullptr) {
      EXPECT_EQ(t->Release(), 0u);
    }
  }
}

// ---------------------------------------------------------------- locks
TYPED_TEST(ContratoD3D8, PagesLockWithTheirPitchAndAFullChain) {
  struct Caso {
    D3DFORMAT formato;
    INT pitch;
  };
  for (Caso c : {Caso{D3DFMT_X8R8G8B8, 1024}, Caso{D3DFMT_X1R5G5B5, 512},
                 Caso{D3DFMT_A8R8G8B8, 1024}, Caso{D3DFMT_A1R5G5B5, 512}}) {
    SCOPED_TRACE(::testing::Message() << "format " << c.formato);
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(D3DXCreateTexture(this->dispositivo, 256, 256, 0, 0, c.formato, D3DPOOL_MANAGED, &t),
              D3D_OK);
    EXPECT_EQ(t->GetLevelCount(), 9u);
    D3DLOCKED_RECT r{};
    ASSERT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
    EXPECT_EQ(r.Pitch, c.pitch);
    ASSERT_NE(r.pBits, nullptr);
    // The whole level is writable, up to the last texel's last byte.
    std::memset(r.pBits, 0x5A, static_cast<std::size_t>(c.pitch) * 256);
    EXPECT_EQ(t->LockRect(0, &r, nullptr, 0), D3DERR_INVALIDCALL) << "already locked";
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL) << "not locked";
    EXPECT_EQ(t->LockRect(9, &r, nullptr, 0), D3DERR_INVALIDCALL) << "no such level";
    ASSERT_EQ(t->LockRect(8, &r, nullptr, 0), D3D_OK);
    EXPECT_EQ(r.Pitch, c.pitch / 256);
    EXPECT_EQ(t->UnlockRect(8), D3D_OK);
    EXPECT_EQ(t->Release(), 0u);
  }
}

TYPED_TEST(ContratoD3D8, ARectangleLockPointsAtItsFirstTexel) {
  // Every byte written through the whole level, then a 2 x 2 rectangle
  // from texel (1, 2): the next lock of the level shows both.
  for (D3DFORMAT formato : {D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5}) {
    SCOPED_TRACE(::testing::Message() << "format " << formato);
    const std::size_t bytes = formato == D3DFMT_A8R8G8B8 ? 4 : 2;
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(this->dispositivo->CreateTexture(4, 4, 1, 0, formato, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT r{};
    ASSERT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
    std::memset(r.pBits, 0x11, 4 * bytes * 4);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    const RECT zona{1, 2, 3, 4};
    ASSERT_EQ(t->LockRect(0, &r, &zona, 0), D3D_OK);
    for (int y = 0; y < 2; ++y)
      std::memset(static_cast<BYTE*>(r.pBits) + y * r.Pitch, 0x77, 2 * bytes);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    ASSERT_EQ(t->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool dentro = x >= 1 && x < 3 && y >= 2;
        const BYTE* texel = static_cast<const BYTE*>(r.pBits) + y * r.Pitch + x * bytes;
        for (std::size_t b = 0; b < bytes; ++b)
          ASSERT_EQ(texel[b], dentro ? 0x77 : 0x11) << "texel " << x << "," << y;
      }
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    EXPECT_EQ(t->Release(), 0u);
  }
}

TYPED_TEST(ContratoD3D8, VertexBufferLocksCoverTheAskedRangeAndNest) {
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(
      this->dispositivo->CreateVertexBuffer(60, 0, D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_DEFAULT, &vb),
      D3D_OK);
  BYTE* datos = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &datos, 0), D3D_OK) << "size 0 locks the whole buffer";
  std::memset(datos, 0, 60);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  ASSERT_EQ(vb->Lock(20, 40, &datos, 0), D3D_OK);
  std::memset(datos, 7, 40);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  ASSERT_EQ(vb->Lock(0, 60, &datos, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(datos[19], 0);
  EXPECT_EQ(datos[20], 7);
  EXPECT_EQ(datos[59], 7);
  // Locks nest: each one needs its unlock.
  BYTE* otra = nullptr;
  ASSERT_EQ(vb->Lock(0, 20, &otra, 0), D3D_OK);
  EXPECT_EQ(otra, datos);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL) << "not locked";
  EXPECT_EQ(vb->Lock(20, 41, &datos, 0), D3DERR_INVALIDCALL) << "past the end";
  EXPECT_EQ(datos, nullptr);
  EXPECT_EQ(vb->Lock(0, 0, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->Release(), 0u);
}

// -------------------------------------------------------- failure paths
TYPED_TEST(ContratoD3D8, InvalidCreationsFailAndHandOutNothing) {
  IDirect3DDevice8* d = this->dispositivo;
  IDirect3DTexture8* t = nullptr;
  IDirect3DVertexBuffer8* vb = nullptr;
  auto basura = [](auto** p) { *p = reinterpret_cast<std::remove_pointer_t<decltype(p)>>(8); };
  basura(&t);
  EXPECT_EQ(d->CreateTexture(0, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
  EXPECT_EQ(t, nullptr) << "no width";
  basura(&t);
  EXPECT_EQ(d->CreateTexture(8, 8, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
  EXPECT_EQ(t, nullptr) << "not a texture format";
  EXPECT_EQ(d->CreateTexture(8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, nullptr),
            D3DERR_INVALIDCALL);
  basura(&vb);
  EXPECT_EQ(d->CreateVertexBuffer(0, 0, D3DFVF_XYZ, D3DPOOL_DEFAULT, &vb), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb, nullptr) << "no length";
  EXPECT_EQ(d->CreateVertexBuffer(20, 0, D3DFVF_XYZ, D3DPOOL_DEFAULT, nullptr), D3DERR_INVALIDCALL);

  IDirect3DDevice8* otro = nullptr;
  D3DPRESENT_PARAMETERS pp = this->Parametros();
  basura(&otro);
  EXPECT_EQ(this->d3d->CreateDevice(1, D3DDEVTYPE_HAL, this->impl.Ventana(), 0, &pp, &otro),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(otro, nullptr) << "no such adapter";
  basura(&otro);
  EXPECT_EQ(this->d3d->CreateDevice(0, D3DDEVTYPE_HAL, this->impl.Ventana(), 0, nullptr, &otro),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(otro, nullptr) << "no present parameters";
  EXPECT_EQ(this->d3d->CreateDevice(0, D3DDEVTYPE_HAL, this->impl.Ventana(), 0, &pp, nullptr),
            D3DERR_INVALIDCALL);
}

TYPED_TEST(ContratoD3D8, InvalidLocksAndStatesFail) {
  IDirect3DDevice8* d = this->dispositivo;
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(d->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DLOCKED_RECT r{};
  EXPECT_EQ(t->LockRect(0, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(t->LockRect(1, &r, nullptr, 0), D3DERR_INVALIDCALL) << "one level only";
  for (RECT fuera : {RECT{0, 0, 5, 4}, RECT{-1, 0, 2, 2}, RECT{2, 2, 2, 3}}) {
    EXPECT_EQ(t->LockRect(0, &r, &fuera, 0), D3DERR_INVALIDCALL)
        << fuera.left << "," << fuera.top << " to " << fuera.right << "," << fuera.bottom;
  }
  EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL) << "the failed locks locked nothing";
  EXPECT_EQ(d->SetTexture(8, t), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_MODULATE), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->SetTransform(D3DTS_WORLD, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(t->Release(), 0u);
}

// A back buffer of its own size, cleared in two colours: every lock reads
// what the clears left, X8R8G8B8 with X opaque, top row first.
TYPED_TEST(ContratoD3D8, TheBackBufferReadsWhatWasClearedUntilThePresent) {
  D3DPRESENT_PARAMETERS pp = this->Parametros();
  pp.BackBufferWidth = 8;
  pp.BackBufferHeight = 6;
  IDirect3DDevice8* d = nullptr;
  ASSERT_EQ(this->d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, this->impl.Ventana(),
                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &d),
            D3D_OK);
  IDirect3DSurface8* s = nullptr;
  EXPECT_EQ(d->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &s), D3DERR_INVALIDCALL);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(10, 20, 30), 1.0f, 0), D3D_OK);
  ASSERT_EQ(d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &s), D3D_OK);
  ASSERT_NE(s, nullptr);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(s->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(desc.Width, 8u);
  EXPECT_EQ(desc.Height, 6u);

  const auto texeles = [&](const RECT* zona, int w, int h) {
    std::vector<std::uint32_t> leidos;
    D3DLOCKED_RECT r{};
    EXPECT_EQ(s->LockRect(&r, zona, D3DLOCK_READONLY), D3D_OK);
    if (r.pBits == nullptr) return leidos;
    EXPECT_GE(r.Pitch, w * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint32_t t;
        std::memcpy(&t, static_cast<const BYTE*>(r.pBits) + y * r.Pitch + x * 4, 4);
        leidos.push_back(t);
      }
    EXPECT_EQ(s->UnlockRect(), D3D_OK);
    return leidos;
  };
  EXPECT_EQ(texeles(nullptr, 8, 6), std::vector<std::uint32_t>(48, 0xFF0A141Eu));
  // A later clear shows in the next lock of the same surface.
  ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 255), 1.0f, 0), D3D_OK);
  const RECT esquina{5, 3, 8, 6};
  EXPECT_EQ(texeles(&esquina, 3, 3), std::vector<std::uint32_t>(9, 0xFFFF00FFu));

  D3DLOCKED_RECT r{};
  for (RECT fuera : {RECT{0, 0, 9, 6}, RECT{-1, 0, 2, 2}, RECT{2, 2, 2, 3}})
    EXPECT_EQ(s->LockRect(&r, &fuera, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
  EXPECT_EQ(s->UnlockRect(), D3DERR_INVALIDCALL) << "the failed locks locked nothing";
  ASSERT_EQ(s->LockRect(&r, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(s->LockRect(&r, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL) << "locked already";
  EXPECT_EQ(s->UnlockRect(), D3D_OK);
  EXPECT_EQ(s->Release(), 0u);
  EXPECT_EQ(d->Release(), 0u);
}

// An additional swap chain: a back buffer of its own size that clears and
// reads apart from the device's, drawn into once it is the render target
// with a depth buffer at least as large, and presented into its window.
TYPED_TEST(ContratoD3D8, ASwapChainIsATargetOfItsOwnBesideTheBackBuffer) {
  D3DPRESENT_PARAMETERS pp = this->Parametros();
  pp.BackBufferWidth = 8;
  pp.BackBufferHeight = 6;
  IDirect3DDevice8* d = nullptr;
  ASSERT_EQ(this->d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, this->impl.Ventana(),
                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &d),
            D3D_OK);
  IDirect3DSwapChain8* cadena = nullptr;
  pp.BackBufferWidth = 12;
  pp.BackBufferHeight = 10;
  pp.EnableAutoDepthStencil = 0;
  pp.hDeviceWindow = nullptr;
  EXPECT_EQ(d->CreateAdditionalSwapChain(&pp, &cadena), D3DERR_INVALIDCALL) << "no window";
  EXPECT_EQ(cadena, nullptr);
  // The recording needs a window only to name it.
  struct Nombrada final : IVentanaD3D {
    bool HacerActual() override { return false; }
    void Presentar() override {}
    void TamanoCliente(int* w, int* h) override { *w = *h = 4; }
  } nombrada;
  pp.hDeviceWindow = this->impl.Ventana() != nullptr ? this->impl.Ventana() : &nombrada;
  ASSERT_EQ(d->CreateAdditionalSwapChain(&pp, &cadena), D3D_OK);
  ASSERT_NE(cadena, nullptr);
  IDirect3DSurface8 *trasero = nullptr, *propio = nullptr, *z = nullptr, *zPropia = nullptr,
                    *zCorta = nullptr;
  ASSERT_EQ(cadena->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &trasero), D3D_OK);
  ASSERT_EQ(d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &propio), D3D_OK);
  ASSERT_EQ(d->GetDepthStencilSurface(&zPropia), D3D_OK);
  ASSERT_EQ(d->CreateDepthStencilSurface(12, 10, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, &z), D3D_OK);
  ASSERT_EQ(d->CreateDepthStencilSurface(12, 9, D3DFMT_D16, D3DMULTISAMPLE_NONE, &zCorta), D3D_OK);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(trasero->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 12u);
  EXPECT_EQ(desc.Height, 10u);
  EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
  ASSERT_EQ(z->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Usage, D3DUSAGE_DEPTHSTENCIL);

  const auto texel = [](IDirect3DSurface8* s) {
    D3DLOCKED_RECT r{};
    std::uint32_t t = 0;
    const RECT esquina{0, 0, 1, 1};
    EXPECT_EQ(s->LockRect(&r, &esquina, D3DLOCK_READONLY), D3D_OK);
    if (r.pBits != nullptr) std::memcpy(&t, r.pBits, 4);
    s->UnlockRect();
    return t;
  };
  D3DLOCKED_RECT r{};
  EXPECT_EQ(z->LockRect(&r, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL) << "depth";
  EXPECT_EQ(d->SetRenderTarget(trasero, zCorta), D3DERR_INVALIDCALL) << "depth too small";
  EXPECT_EQ(d->SetRenderTarget(z, nullptr), D3DERR_INVALIDCALL) << "depth as colour";
  EXPECT_EQ(d->SetRenderTarget(nullptr, z), D3DERR_INVALIDCALL);

  ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(1, 2, 3), 1.0f, 0), D3D_OK);
  ASSERT_EQ(d->SetRenderTarget(trasero, nullptr), D3D_OK);
  EXPECT_EQ(d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL)
      << "a target without depth";
  ASSERT_EQ(d->SetRenderTarget(trasero, z), D3D_OK);
  ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 200, 0),
                     1.0f, 0),
            D3D_OK);
  EXPECT_EQ(texel(trasero), 0xFF00C800u);
  EXPECT_EQ(texel(propio), 0xFF010203u) << "the device's back buffer is apart";
  EXPECT_EQ(cadena->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Back to the device's own pair: its clears go there again.
  ASSERT_EQ(d->SetRenderTarget(propio, zPropia), D3D_OK);
  ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(9, 9, 9), 1.0f,
                     0),
            D3D_OK);
  EXPECT_EQ(texel(propio), 0xFF090909u);
  EXPECT_EQ(texel(trasero), 0xFF00C800u);

  // Nothing is held any more: each reference released is the last.
  EXPECT_EQ(zCorta->Release(), 0u);
  EXPECT_EQ(z->Release(), 0u);
  EXPECT_EQ(zPropia->Release(), 0u);
  EXPECT_EQ(propio->Release(), 0u);
  EXPECT_EQ(trasero->Release(), 0u);
  EXPECT_EQ(cadena->Release(), 0u);
  EXPECT_EQ(d->Release(), 0u);
}

TYPED_TEST(ContratoD3D8, ScenesDoNotNestAndDrawsNeedOne) {
  IDirect3DDevice8* d = this->dispositivo;
  IDirect3DVertexBuffer8* vb = nullptr;
  const DWORD fvf = D3DFVF_XYZ | D3DFVF_TEX1;
  ASSERT_EQ(d->CreateVertexBuffer(80, 0, fvf, D3DPOOL_DEFAULT, &vb), D3D_OK);
  ASSERT_EQ(d->SetStreamSource(0, vb, 20), D3D_OK);
  ASSERT_EQ(d->SetVertexShader(fvf), D3D_OK);
  EXPECT_EQ(d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "outside a scene";
  EXPECT_EQ(d->EndScene(), D3DERR_INVALIDCALL) << "no scene begun";
  ASSERT_EQ(d->BeginScene(), D3D_OK);
  EXPECT_EQ(d->BeginScene(), D3DERR_INVALIDCALL) << "scenes do not nest";
  EXPECT_EQ(d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_EQ(d->EndScene(), D3D_OK);
  EXPECT_EQ(d->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_EQ(d->SetStreamSource(0, nullptr, 0), D3D_OK);
  EXPECT_EQ(vb->Release(), 0u);
}

TYPED_TEST(ContratoD3D8, TheStatesOfGameMaterialsAreTakenAndDrawnWith) {
  IDirect3DDevice8* d = this->dispositivo;
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DTexture8* t = nullptr;
  const DWORD fvf = D3DFVF_XYZ | D3DFVF_TEX1;
  ASSERT_EQ(d->CreateVertexBuffer(80, 0, fvf, D3DPOOL_DEFAULT, &vb), D3D_OK);
  ASSERT_EQ(d->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  ASSERT_EQ(d->SetStreamSource(0, vb, 20), D3D_OK);
  ASSERT_EQ(d->SetVertexShader(fvf), D3D_OK);
  ASSERT_EQ(d->SetTexture(0, t), D3D_OK);
  const std::pair<D3DRENDERSTATETYPE, DWORD> estados[] = {
      {D3DRS_ALPHATESTENABLE, 1},     {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
      {D3DRS_ALPHAREF, 0x80},         {D3DRS_ALPHABLENDENABLE, 1},
      {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ONE},
      {D3DRS_ZWRITEENABLE, 0},        {D3DRS_CULLMODE, D3DCULL_NONE}};
  for (auto [estado, valor] : estados)
    EXPECT_EQ(d->SetRenderState(estado, valor), D3D_OK) << "state " << estado;
  EXPECT_EQ(d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
  EXPECT_EQ(d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE), D3D_OK);
  ASSERT_EQ(d->BeginScene(), D3D_OK);
  EXPECT_EQ(d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_EQ(d->EndScene(), D3D_OK);
  ASSERT_EQ(d->SetTexture(0, nullptr), D3D_OK);
  ASSERT_EQ(d->SetStreamSource(0, nullptr, 0), D3D_OK);
  EXPECT_EQ(t->Release(), 0u);
  EXPECT_EQ(vb->Release(), 0u);
}

}  // namespace
