// The recording COM classes: IDirect3D8, its device, textures, vertex
// buffers, surfaces (back buffers, depth buffers) and swap chains. Each method records itself through `Llamada`, asks whether
// it must fail, and otherwise does what Direct3D would do with memory alone.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/grabacion/EstadoGrabacion.h"

namespace grabacion {
namespace {

// Fresh resource memory: a value no caller writes by accident, so that a
// short copy shows up in a test.
constexpr BYTE kRelleno = 0xCD;

// Joins a Direct3D interface to the recording's shared bookkeeping. Interfaz returns the object's
// address as seen through the COM interface, which differs from its ObjetoGrabado address under
// multiple inheritance; that interface address is what code under test holds and passes back.
template <class ComD3D8>
class Grabado : public ComD3D8, public ObjetoGrabado {
 public:
  Grabado(const std::shared_ptr<Estado>& compartido, ObjetoD3D8 tipo)
      : ObjetoGrabado(compartido, tipo) {}
  const void* Interfaz() const override { return static_cast<const ComD3D8*>(this); }
  // AddRef and Release both go to the shared counting in ObjetoGrabado, so every kind of object
  // counts and records references the same way.
  ULONG AddRef() override { return HacerAddRef(); }
  ULONG Release() override { return HacerRelease(); }
};

// --------------------------------------------------------------- textures
class TexturaGrabada final : public Grabado<IDirect3DTexture8> {
 public:
  // Builds every mip level at once. Each level halves the previous one and never goes below 1. For
  // example, 10 x 4 A8R8G8B8 with 3 levels gives 10 x 4 (pitch 40, 160 bytes), 5 x 2 (pitch 20, 40
  // bytes) and 2 x 1 (pitch 8, 8 bytes). All of them are filled with kRelleno.
  TexturaGrabada(const std::shared_ptr<Estado>& compartido, UINT ancho, UINT alto, UINT niveles,
                 DWORD usage, D3DFORMAT formato, D3DPOOL pool)
      : Grabado(compartido, ObjetoD3D8::Textura) {
    datos.ancho = ancho;
    datos.alto = alto;
    datos.formato = formato;
    datos.usage = usage;
    datos.pool = pool;
    const UINT bytes = BytesPorTexel(formato);
    for (UINT i = 0; i < niveles; ++i) {
      const UINT w = std::max(1u, ancho >> i), h = std::max(1u, alto >> i);
      datos.pitch.push_back(static_cast<INT>(w * bytes));
      datos.niveles.emplace_back(static_cast<std::size_t>(w) * h * bytes, kRelleno);
      datos.bloqueado.push_back(false);
    }
  }

  DWORD GetLevelCount() override {
    Llamada ll(*this, "GetLevelCount");
    // The level count is returned as the call's result, so the record shows it in `resultado`. An
    // injected failure reports 0 levels, because this method has no HRESULT to return.
    if (ll.Rechazo()) return static_cast<DWORD>(ll.Terminar(0));
    return static_cast<DWORD>(ll.Terminar(static_cast<HRESULT>(datos.niveles.size())));
  }

  // The arguments are recorded before any check, so rejected calls still appear with their
  // numbers. An injected failure clears the out structure. Real validation only runs when no rule
  // matched.
  HRESULT LockRect(UINT nivel, D3DLOCKED_RECT* bloqueado, const RECT* rect, DWORD flags) override {
    Llamada ll(*this, "LockRect");
    ll.N(nivel).P(rect).N(flags);
    if (auto r = ll.Rechazo()) {
      if (bloqueado != nullptr) *bloqueado = {0, nullptr};
      return ll.Terminar(*r);
    }
    if (bloqueado == nullptr || nivel >= datos.niveles.size())
      return ll.Terminar(D3DERR_INVALIDCALL);
    // A second lock of the same level, before its UnlockRect, becomes an entry in Errores() rather
    // than a crash.
    if (datos.bloqueado[nivel]) {
      ll.Error("level " + std::to_string(nivel) + " is already locked");
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    const INT pitch = datos.pitch[nivel];
    const UINT w = std::max(1u, datos.ancho >> nivel), h = std::max(1u, datos.alto >> nivel);
    BYTE* base = datos.niveles[nivel].data();
    // The rectangle must lie inside the level, with right and bottom exclusive. The pointer then
    // moves to its top-left texel, while the pitch stays that of the whole level. For example, on
    // a 10 x 4 A8R8G8B8 level (pitch 40), the rect (2,1)-(5,3) starts 1*40 + 2*4 = 48 bytes in.
    if (rect != nullptr) {
      if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right ||
          rect->top >= rect->bottom || static_cast<UINT>(rect->right) > w ||
          static_cast<UINT>(rect->bottom) > h)
        return ll.Terminar(D3DERR_INVALIDCALL);
      base += static_cast<std::size_t>(rect->top) * pitch +
              static_cast<std::size_t>(rect->left) * BytesPorTexel(datos.formato);
    }
    // The level is marked locked only after every check has passed, so a rejected LockRect never
    // leaves it locked.
    datos.bloqueado[nivel] = true;
    *bloqueado = {pitch, base};
    // The handed-out address goes into the record as `creado`, so a test can match it with the
    // bytes in Textura().
    return ll.Terminar(D3D_OK, base);
  }

  HRESULT UnlockRect(UINT nivel) override {
    Llamada ll(*this, "UnlockRect");
    ll.N(nivel);
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    if (nivel >= datos.niveles.size()) return ll.Terminar(D3DERR_INVALIDCALL);
    // Unlocking a level that is not locked is recorded as misuse and returns D3DERR_INVALIDCALL
    // without changing anything.
    if (!datos.bloqueado[nivel]) {
      ll.Error("level " + std::to_string(nivel) + " is not locked");
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    datos.bloqueado[nivel] = false;
    return ll.Terminar(D3D_OK);
  }

  DatosTextura datos;
};

// ---------------------------------------------------------- vertex buffers
class VertexBufferGrabado final : public Grabado<IDirect3DVertexBuffer8> {
 public:
  VertexBufferGrabado(const std::shared_ptr<Estado>& compartido, UINT longitud, DWORD usage,
                      DWORD fvf, D3DPOOL pool)
      : Grabado(compartido, ObjetoD3D8::VertexBuffer) {
    datos.longitud = longitud;
    datos.usage = usage;
    datos.fvf = fvf;
    datos.pool = pool;
    // The buffer is exactly `longitud` bytes, all set to kRelleno. Bytes the code under test never
    // writes therefore stay recognisable.
    datos.bytes.assign(longitud, kRelleno);
  }

  HRESULT Lock(UINT desplazamiento, UINT tamano, BYTE** memoria, DWORD flags) override {
    Llamada ll(*this, "Lock");
    ll.N(desplazamiento).N(tamano).N(flags);
    if (auto r = ll.Rechazo()) {
      if (memoria != nullptr) *memoria = nullptr;
      return ll.Terminar(*r);
    }
    if (memoria == nullptr) return ll.Terminar(D3DERR_INVALIDCALL);
    // A size of 0 locks the whole buffer.
    const std::uint64_t fin = tamano == 0 ? datos.longitud : std::uint64_t{desplazamiento} + tamano;
    if (tamano == 0) desplazamiento = 0;
    if (fin > datos.longitud) {
      *memoria = nullptr;
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    // Locks nest: each successful Lock adds one to `bloqueos`, and each needs its own Unlock. A
    // second Lock is therefore not an error, unlike a texture level's.
    ++datos.bloqueos;
    *memoria = datos.bytes.data() + desplazamiento;
    return ll.Terminar(D3D_OK, *memoria);
  }

  HRESULT Unlock() override {
    Llamada ll(*this, "Unlock");
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    // An Unlock with no Lock outstanding is misuse. The counter never goes below zero.
    if (datos.bloqueos == 0) {
      ll.Error("not locked");
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    --datos.bloqueos;
    return ll.Terminar(D3D_OK);
  }

  DatosVertexBuffer datos;
};

// ----------------------------------------------------------- back buffer
// Nothing is drawn here, so a back buffer holds what a frame of clears
// alone would: the colour of the last whole-target Clear (black before
// any), read at each lock. Writes into a lock are not kept.
//
// A depth buffer (`fondo` null) has a description and no lock.
class SuperficieGrabada final : public Grabado<IDirect3DSurface8> {
 public:
  // `fondo` points at the colour of the device or swap chain that owns this surface. Passing null
  // makes the surface a depth buffer, which changes its GetDesc usage and forbids LockRect.
  SuperficieGrabada(const std::shared_ptr<Estado>& compartido, UINT ancho, UINT alto,
                    D3DCOLOR* fondo, D3DFORMAT formato = D3DFMT_X8R8G8B8)
      : Grabado(compartido, ObjetoD3D8::Superficie),
        ancho_(ancho),
        alto_(alto),
        fondo_(fondo),
        formato_(formato) {}

  // The description is built from the stored size and format. Its size field always counts 4 bytes
  // per pixel, whatever the format. The usage is render target or depth stencil, according to
  // whether a colour is attached.
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override {
    Llamada ll(*this, "GetDesc");
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    if (desc == nullptr) return ll.Terminar(D3DERR_INVALIDCALL);
    *desc = {formato_,
             D3DRTYPE_SURFACE,
             fondo_ != nullptr ? D3DUSAGE_RENDERTARGET : D3DUSAGE_DEPTHSTENCIL,
             D3DPOOL_DEFAULT,
             ancho_ * alto_ * 4,
             D3DMULTISAMPLE_NONE,
             ancho_,
             alto_};
    return ll.Terminar(D3D_OK);
  }

  UINT Ancho() const { return ancho_; }
  UINT Alto() const { return alto_; }
  // The colour a whole-target Clear leaves in it; null for a depth buffer.
  D3DCOLOR* Fondo() const { return fondo_; }

  HRESULT LockRect(D3DLOCKED_RECT* bloqueado, const RECT* rect, DWORD flags) override {
    Llamada ll(*this, "LockRect");
    ll.P(rect).N(flags);
    if (auto r = ll.Rechazo()) {
      if (bloqueado != nullptr) *bloqueado = {0, nullptr};
      return ll.Terminar(*r);
    }
    // Without a rectangle, the lock covers the whole surface. Any rectangle must lie inside it,
    // with right and bottom exclusive. Depth buffers are rejected here too.
    const auto w = static_cast<std::int32_t>(ancho_), h = static_cast<std::int32_t>(alto_);
    const RECT zona = rect != nullptr ? *rect : RECT{0, 0, w, h};
    if (bloqueado == nullptr || fondo_ == nullptr || zona.left < 0 || zona.top < 0 || zona.left >= zona.right ||
        zona.top >= zona.bottom || zona.right > w || zona.bottom > h) {
      if (bloqueado != nullptr) *bloqueado = {0, nullptr};
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    if (bloqueado_) {
      ll.Error("surface is already locked");
      *bloqueado = {0, nullptr};
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    // The lock memory covers only the requested area, so the pitch is the rectangle's width times
    // 4, not the surface's. The memory is refilled on every lock, which is why writes from an
    // earlier lock are lost.
    const INT pitch = (zona.right - zona.left) * 4;
    memoria_.resize(static_cast<std::size_t>(pitch) *
                    static_cast<std::size_t>(zona.bottom - zona.top));
    // D3DCOLOR is 0xAARRGGBB, and its bytes are laid out in memory order: blue, green, red, then
    // alpha forced to 0xFF. For example, a colour of 0xFF336699 gives the bytes 99 66 33 FF.
    const BYTE texel[4] = {static_cast<BYTE>(*fondo_), static_cast<BYTE>(*fondo_ >> 8),
                           static_cast<BYTE>(*fondo_ >> 16), 0xFF};
    for (std::size_t i = 0; i < memoria_.size(); i += 4) std::memcpy(&memoria_[i], texel, 4);
    bloqueado_ = true;
    *bloqueado = {pitch, memoria_.data()};
    return ll.Terminar(D3D_OK, memoria_.data());
  }

  HRESULT UnlockRect() override {
    Llamada ll(*this, "UnlockRect");
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    if (!bloqueado_) {
      ll.Error("surface is not locked");
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    bloqueado_ = false;
    return ll.Terminar(D3D_OK);
  }

 private:
  const UINT ancho_, alto_;
  // The device's or the swap chain's, which the recording keeps while this
  // lives; null for a depth buffer.
  D3DCOLOR* fondo_;
  const D3DFORMAT formato_;
  std::vector<BYTE> memoria_;
  bool bloqueado_ = false;
};

// ------------------------------------------------------------ swap chains
// A back buffer of its own size that reads, as the device's does, the
// colour of the last whole-target Clear made while it was the target.
class CadenaGrabada final : public Grabado<IDirect3DSwapChain8> {
 public:
  // Keeps its own size and window. It also keeps its own Clear colour, which its back buffers
  // point at.
  CadenaGrabada(const std::shared_ptr<Estado>& compartido, UINT ancho, UINT alto, HWND ventana)
      : Grabado(compartido, ObjetoD3D8::CadenaIntercambio),
        ancho_(ancho),
        alto_(alto),
        ventana_(ventana) {}

  HRESULT Present(const RECT* origen, const RECT* destino, HWND ventana,
                  const RGNDATA* region) override {
    Llamada ll(*this, "Present");
    ll.P(origen).P(destino).P(ventana, "ventana").P(region);
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    // A null window means the chain's own. Any other window is rejected.
    if (ventana != nullptr && ventana != ventana_) return ll.Terminar(D3DERR_INVALIDCALL);
    return ll.Terminar(D3D_OK);
  }

  // Only back buffer 0 of type mono exists. Each successful call registers a new surface object,
  // so two calls give two names. Both surfaces read this chain's `fondo_`.
  HRESULT GetBackBuffer(UINT numero, D3DBACKBUFFER_TYPE tipo,
                        IDirect3DSurface8** superficie) override {
    Llamada ll(*this, "GetBackBuffer");
    ll.N(numero).N(tipo);
    if (auto r = ll.Rechazo()) {
      if (superficie != nullptr) *superficie = nullptr;
      return ll.Terminar(*r);
    }
    if (superficie == nullptr || numero != 0 || tipo != D3DBACKBUFFER_TYPE_MONO) {
      if (superficie != nullptr) *superficie = nullptr;
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    *superficie = comun.Registrar(
        std::make_unique<SuperficieGrabada>(comun.shared_from_this(), ancho_, alto_, &fondo_));
    return ll.Terminar(D3D_OK, *superficie);
  }

 private:
  const UINT ancho_, alto_;
  HWND ventana_;
  // Opaque black, which is what a lock shows before any whole-target Clear reaches this chain.
  D3DCOLOR fondo_ = 0xFF000000u;
};

// ------------------------------------------------------------------ device
class DispositivoGrabado final : public Grabado<IDirect3DDevice8> {
 public:
  // `ancho` and `alto` are the back buffer's size. It comes from CreateDevice and may be 0 when
  // there was no window to measure.
  DispositivoGrabado(const std::shared_ptr<Estado>& compartido, UINT ancho, UINT alto)
      : Grabado(compartido, ObjetoD3D8::Dispositivo), ancho_(ancho), alto_(alto) {}

  HRESULT CreateTexture(UINT ancho, UINT alto, UINT niveles, DWORD usage, D3DFORMAT formato,
                        D3DPOOL pool, IDirect3DTexture8** textura) override {
    Llamada ll(*this, "CreateTexture");
    ll.N(ancho).N(alto).N(niveles).N(usage).N(formato).N(pool);
    if (auto r = ll.Rechazo()) {
      if (textura != nullptr) *textura = nullptr;
      return ll.Terminar(*r);
    }
    // A format is accepted only if it has a known texel size and is in the list set by
    // PonerFormatosTextura. A zero width or height is also rejected.
    const auto& formatos = comun.formatosTextura;
    if (textura == nullptr || ancho == 0 || alto == 0 || BytesPorTexel(formato) == 0 ||
        std::find(formatos.begin(), formatos.end(), formato) == formatos.end()) {
      if (textura != nullptr) *textura = nullptr;
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    // A request for 0 levels counts halvings of the longer side down to 1. For example, 10 x 4:
    // the loop runs for 10, 5 and 2, so niveles ends at 4 (10x4, 5x2, 2x1, 1x1). A 256-wide
    // texture gets 9.
    if (niveles == 0) {
      // 0 asks for the whole chain, down to 1 x 1.
      niveles = 1;
      for (UINT lado = std::max(ancho, alto); lado > 1; lado >>= 1) ++niveles;
    }
    auto* nueva = comun.Registrar(std::make_unique<TexturaGrabada>(
        comun.shared_from_this(), ancho, alto, niveles, usage, formato, pool));
    *textura = nueva;
    return ll.Terminar(D3D_OK, *textura);
  }

  HRESULT CreateVertexBuffer(UINT longitud, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** vb) override {
    Llamada ll(*this, "CreateVertexBuffer");
    ll.N(longitud).N(usage).N(fvf).N(pool);
    if (auto r = ll.Rechazo()) {
      if (vb != nullptr) *vb = nullptr;
      return ll.Terminar(*r);
    }
    // Any usage, FVF and pool is accepted. Only a missing out pointer or a zero length fails.
    if (vb == nullptr || longitud == 0) {
      if (vb != nullptr) *vb = nullptr;
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    auto* nuevo = comun.Registrar(std::make_unique<VertexBufferGrabado>(
        comun.shared_from_this(), longitud, usage, fvf, pool));
    *vb = nuevo;
    return ll.Terminar(D3D_OK, *vb);
  }

  HRESULT BeginScene() override {
    Llamada ll(*this, "BeginScene");
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    // A BeginScene inside a scene is misuse and leaves the scene open. Likewise, an EndScene with
    // no scene is misuse.
    if (enEscena_) {
      ll.Error("scene already begun");
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    enEscena_ = true;
    return ll.Terminar(D3D_OK);
  }

  HRESULT EndScene() override {
    Llamada ll(*this, "EndScene");
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    if (!enEscena_) {
      ll.Error("no scene begun");
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    enEscena_ = false;
    return ll.Terminar(D3D_OK);
  }

  HRESULT Clear(DWORD cuenta, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override {
    Llamada ll(*this, "Clear");
    ll.N(cuenta).P(rects).N(flags).Color(color).N(z).N(stencil);
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    // Clearing depth requires a depth buffer on the current target. `conProfundidad_` starts true
    // and is updated by SetRenderTarget.
    if ((flags & D3DCLEAR_ZBUFFER) && !conProfundidad_) return ll.Terminar(D3DERR_INVALIDCALL);
    // Only a Clear of the whole target, with no rectangles, changes what the target's back buffers
    // read. Alpha is forced opaque: for example, color 0x00FF00FF is stored as 0xFFFF00FF. A Clear
    // with rectangles is recorded but has no other effect.
    if (cuenta == 0 && (flags & D3DCLEAR_TARGET)) *fondoActual_ = color | 0xFF000000u;
    return ll.Terminar(D3D_OK);
  }

  HRESULT Present(const RECT* origen, const RECT* destino, HWND ventana,
                  const RGNDATA* region) override {
    Llamada ll(*this, "Present");
    ll.P(origen).P(destino).P(ventana, "ventana").P(region);
    // Presenting always succeeds unless a rule injects a failure. Unlike the swap chain's Present,
    // the window is not checked.
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    return ll.Terminar(D3D_OK);
  }

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE estadoTransformacion,
                       const D3DMATRIX* matriz) override {
    Llamada ll(*this, "SetTransform");
    // The matrix is copied into the record before validation, so a null one is still recorded and
    // then rejected.
    ll.N(estadoTransformacion).Matriz(matriz);
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    return ll.Terminar(matriz == nullptr ? D3DERR_INVALIDCALL : D3D_OK);
  }

  HRESULT SetRenderState(D3DRENDERSTATETYPE tipo, DWORD valor) override {
    Llamada ll(*this, "SetRenderState");
    ll.N(tipo).N(valor);
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    return ll.Terminar(D3D_OK);
  }

  HRESULT SetTexture(DWORD etapa, IDirect3DTexture8* textura) override {
    Llamada ll(*this, "SetTexture");
    ll.N(etapa).P(textura);
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    // A texture argument that is foreign or already released becomes an Errores() entry, and only
    // stages 0 to 7 are accepted. No reference is taken on the bound texture.
    if (!ObjetoUsable(ll, textura, ObjetoD3D8::Textura) || etapa >= 8)
      return ll.Terminar(D3DERR_INVALIDCALL);
    return ll.Terminar(D3D_OK);
  }

  HRESULT SetTextureStageState(DWORD etapa, D3DTEXTURESTAGESTATETYPE tipo, DWORD valor) override {
    Llamada ll(*this, "SetTextureStageState");
    ll.N(etapa).N(tipo).N(valor);
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    // Only the stage number is checked. Any state type or value is accepted.
    return ll.Terminar(etapa >= 8 ? D3DERR_INVALIDCALL : D3D_OK);
  }

  HRESULT SetStreamSource(UINT flujo, IDirect3DVertexBuffer8* vb, UINT stride) override {
    Llamada ll(*this, "SetStreamSource");
    ll.N(flujo).P(vb).N(stride);
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    // The stream number and stride are not checked. Like SetTexture, binding takes no reference on
    // the vertex buffer.
    if (!ObjetoUsable(ll, vb, ObjetoD3D8::VertexBuffer)) return ll.Terminar(D3DERR_INVALIDCALL);
    return ll.Terminar(D3D_OK);
  }

  HRESULT SetVertexShader(DWORD fvf) override {
    Llamada ll(*this, "SetVertexShader");
    ll.N(fvf);
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    return ll.Terminar(D3D_OK);
  }

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE tipo, UINT inicio, UINT cuenta) override {
    Llamada ll(*this, "DrawPrimitive");
    ll.N(tipo).N(inicio).N(cuenta);
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    // Drawing is accepted only between BeginScene and EndScene. Outside a scene, the call is
    // recorded both as an error and as a failed call.
    if (!enEscena_) {
      ll.Error("drawing outside BeginScene/EndScene");
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    return ll.Terminar(D3D_OK);
  }

  HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parametros,
                                    IDirect3DSwapChain8** cadena) override {
    Llamada ll(*this, "CreateAdditionalSwapChain");
    // The present parameters are copied into the record before any check, even when the call then
    // fails.
    ll.Parametros(parametros);
    if (auto r = ll.Rechazo()) {
      if (cadena != nullptr) *cadena = nullptr;
      return ll.Terminar(*r);
    }
    if (cadena == nullptr || parametros == nullptr || parametros->hDeviceWindow == nullptr) {
      if (cadena != nullptr) *cadena = nullptr;
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    int ancho = static_cast<int>(parametros->BackBufferWidth),
        alto = static_cast<int>(parametros->BackBufferHeight);
    // A zero width or height is taken from the window's client size. A size that is still zero or
    // negative after that is rejected.
    if (ancho == 0 || alto == 0) {
      int w = 0, h = 0;
      parametros->hDeviceWindow->TamanoCliente(&w, &h);
      if (ancho == 0) ancho = w;
      if (alto == 0) alto = h;
    }
    if (ancho <= 0 || alto <= 0) {
      *cadena = nullptr;
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    *cadena = comun.Registrar(std::make_unique<CadenaGrabada>(
        comun.shared_from_this(), static_cast<UINT>(ancho), static_cast<UINT>(alto),
        parametros->hDeviceWindow));
    return ll.Terminar(D3D_OK, *cadena);
  }

  HRESULT CreateDepthStencilSurface(UINT ancho, UINT alto, D3DFORMAT formato,
                                    D3DMULTISAMPLE_TYPE muestras,
                                    IDirect3DSurface8** superficie) override {
    Llamada ll(*this, "CreateDepthStencilSurface");
    ll.N(ancho).N(alto).N(formato).N(muestras);
    if (auto r = ll.Rechazo()) {
      if (superficie != nullptr) *superficie = nullptr;
      return ll.Terminar(*r);
    }
    // A depth surface is accepted only in D16, D24X8 or D24S8, without multisampling. A null
    // colour pointer makes it a depth buffer.
    if (superficie == nullptr || ancho == 0 || alto == 0 || muestras != D3DMULTISAMPLE_NONE ||
        (formato != D3DFMT_D16 && formato != D3DFMT_D24X8 && formato != D3DFMT_D24S8)) {
      if (superficie != nullptr) *superficie = nullptr;
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    *superficie = comun.Registrar(std::make_unique<SuperficieGrabada>(
        comun.shared_from_this(), ancho, alto, nullptr, formato));
    return ll.Terminar(D3D_OK, *superficie);
  }

  HRESULT SetRenderTarget(IDirect3DSurface8* destino, IDirect3DSurface8* profundidad) override {
    Llamada ll(*this, "SetRenderTarget");
    ll.P(destino).P(profundidad);
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    // A null colour target is refused, while a null depth buffer is allowed. Both surfaces must be
    // live surfaces from this recording.
    if (destino == nullptr || !ObjetoUsable(ll, destino, ObjetoD3D8::Superficie) ||
        !ObjetoUsable(ll, profundidad, ObjetoD3D8::Superficie))
      return ll.Terminar(D3DERR_INVALIDCALL);
    auto* color = dynamic_cast<SuperficieGrabada*>(comun.Buscar(destino));
    auto* z = profundidad != nullptr ? dynamic_cast<SuperficieGrabada*>(comun.Buscar(profundidad))
                                     : nullptr;
    // The colour target must carry a colour, and any depth buffer must carry none and be at least
    // as wide and tall. For example, a 640 x 480 target with a 512 x 512 depth buffer fails on the
    // width.
    if (color == nullptr || color->Fondo() == nullptr ||
        (profundidad != nullptr && (z == nullptr || z->Fondo() != nullptr ||
                                    z->Ancho() < color->Ancho() || z->Alto() < color->Alto()))) {
      ll.Error("not a colour target with a depth buffer at least as large");
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    // Like Direct3D, the device holds what it draws into, but for its own
    // back buffer, which it has anyway.
    const bool propio = color->Fondo() == &fondo_;
    // The new surfaces are AddRef'd before the old ones are Released. Setting the same surface
    // again therefore never drops it to zero in between.
    if (!propio) {
      destino->AddRef();
      if (profundidad != nullptr) profundidad->AddRef();
    }
    if (destino_ != nullptr) std::exchange(destino_, nullptr)->Release();
    if (profundidadDestino_ != nullptr) std::exchange(profundidadDestino_, nullptr)->Release();
    if (!propio) {
      destino_ = destino;
      profundidadDestino_ = profundidad;
    }
    // From now on, whole-target Clears write to this target's colour. `conProfundidad_` then
    // decides whether Clear may touch depth.
    fondoActual_ = color->Fondo();
    conProfundidad_ = profundidad != nullptr;
    return ll.Terminar(D3D_OK);
  }

  HRESULT GetDepthStencilSurface(IDirect3DSurface8** superficie) override {
    Llamada ll(*this, "GetDepthStencilSurface");
    if (auto r = ll.Rechazo()) {
      if (superficie != nullptr) *superficie = nullptr;
      return ll.Terminar(*r);
    }
    if (superficie == nullptr) return ll.Terminar(D3DERR_INVALIDCALL);
    *superficie = comun.Registrar(std::make_unique<SuperficieGrabada>(
        comun.shared_from_this(), ancho_, alto_, nullptr, D3DFMT_D16));
    return ll.Terminar(D3D_OK, *superficie);
  }

  HRESULT GetBackBuffer(UINT numero, D3DBACKBUFFER_TYPE tipo,
                        IDirect3DSurface8** superficie) override {
    Llamada ll(*this, "GetBackBuffer");
    ll.N(numero).N(tipo);
    if (auto r = ll.Rechazo()) {
      if (superficie != nullptr) *superficie = nullptr;
      return ll.Terminar(*r);
    }
    if (superficie == nullptr || numero != 0 || tipo != D3DBACKBUFFER_TYPE_MONO) {
      if (superficie != nullptr) *superficie = nullptr;
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    *superficie = comun.Registrar(
        std::make_unique<SuperficieGrabada>(comun.shared_from_this(), ancho_, alto_, &fondo_));
    return ll.Terminar(D3D_OK, *superficie);
  }

 private:
  // A null object is fine (it unbinds); anything else must be a live object
  // of the right kind from this recording.
  bool ObjetoUsable(Llamada& ll, const void* interfaz, ObjetoD3D8 esperado) {
    if (interfaz == nullptr) return true;
    ObjetoGrabado* objeto = comun.Buscar(interfaz);
    // A foreign pointer or one of the wrong kind is reported before the liveness check, so a dead
    // texture passed as a vertex buffer reads as foreign.
    if (objeto == nullptr || objeto->clase != esperado) {
      ll.Error("argument is not an object of this recording");
      return false;
    }
    // A dead object is one whose count has reached zero. Using it is recorded by its name.
    if (!objeto->Vivo()) {
      ll.Error(objeto->nombre + " is already released");
      return false;
    }
    return true;
  }

  bool enEscena_ = false;
  const UINT ancho_, alto_;  // the back buffer's
  // Opaque black, which is the colour the device's back buffers read before any whole-target
  // Clear.
  D3DCOLOR fondo_ = 0xFF000000u;
  // The render target set, held (null: the device's own back buffer and
  // depth buffer), and where its Clear colour goes.
  IDirect3DSurface8* destino_ = nullptr;
  IDirect3DSurface8* profundidadDestino_ = nullptr;
  // Points at `fondo_` until SetRenderTarget selects a swap chain's back buffer. Clear writes
  // through this pointer.
  D3DCOLOR* fondoActual_ = &fondo_;
  // Starts true, so a Clear with D3DCLEAR_ZBUFFER succeeds before any SetRenderTarget.
  bool conProfundidad_ = true;
};

// ----------------------------------------------------------------- IDirect3D8
class Direct3DGrabado final : public Grabado<IDirect3D8> {
 public:
  explicit Direct3DGrabado(const std::shared_ptr<Estado>& compartido)
      : Grabado(compartido, ObjetoD3D8::Direct3D) {}

  HRESULT GetAdapterDisplayMode(UINT adaptador, D3DDISPLAYMODE* modo) override {
    Llamada ll(*this, "GetAdapterDisplayMode");
    ll.N(adaptador);
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    // Only the default adapter answers. It reports the mode set by PonerModoPantalla.
    if (modo == nullptr || adaptador != D3DADAPTER_DEFAULT) return ll.Terminar(D3DERR_INVALIDCALL);
    *modo = comun.modo;
    return ll.Terminar(D3D_OK);
  }

  HRESULT CheckDeviceFormat(UINT adaptador, D3DDEVTYPE tipoDispositivo, D3DFORMAT formatoPantalla,
                            DWORD usage, D3DRESOURCETYPE recurso, D3DFORMAT formato) override {
    Llamada ll(*this, "CheckDeviceFormat");
    ll.N(adaptador).N(tipoDispositivo).N(formatoPantalla).N(usage).N(recurso).N(formato);
    if (auto r = ll.Rechazo()) return ll.Terminar(*r);
    // Only texture resources in a format from the accepted list pass. The device type, display
    // format and usage are recorded but never checked. In the record, formato is number 5, which
    // is what a Fallar rule with argumento 5 tests.
    if (adaptador != D3DADAPTER_DEFAULT) return ll.Terminar(D3DERR_INVALIDCALL);
    const auto& formatos = comun.formatosTextura;
    const bool puede = recurso == D3DRTYPE_TEXTURE &&
                       std::find(formatos.begin(), formatos.end(), formato) != formatos.end();
    return ll.Terminar(puede ? D3D_OK : D3DERR_NOTAVAILABLE);
  }

  HRESULT CreateDevice(UINT adaptador, D3DDEVTYPE tipoDispositivo, HWND ventana,
                       DWORD comportamiento, D3DPRESENT_PARAMETERS* parametros,
                       IDirect3DDevice8** dispositivo) override {
    Llamada ll(*this, "CreateDevice");
    ll.N(adaptador)
        .N(tipoDispositivo)
        .P(ventana, "ventana")
        .N(comportamiento)
        .Parametros(parametros);
    if (auto r = ll.Rechazo()) {
      if (dispositivo != nullptr) *dispositivo = nullptr;
      return ll.Terminar(*r);
    }
    if (dispositivo == nullptr || parametros == nullptr || adaptador != D3DADAPTER_DEFAULT) {
      if (dispositivo != nullptr) *dispositivo = nullptr;
      return ll.Terminar(D3DERR_INVALIDCALL);
    }
    // A windowed back buffer of size 0 takes the window's client area.
    int ancho = static_cast<int>(parametros->BackBufferWidth),
        alto = static_cast<int>(parametros->BackBufferHeight);
    // The device window is taken from the parameters, falling back to the focus window. With
    // neither, a zero size stays zero.
    HWND destino = parametros->hDeviceWindow != nullptr ? parametros->hDeviceWindow : ventana;
    if ((ancho == 0 || alto == 0) && destino != nullptr) {
      int w = 0, h = 0;
      destino->TamanoCliente(&w, &h);
      if (ancho == 0) ancho = w;
      if (alto == 0) alto = h;
    }
    *dispositivo = comun.Registrar(std::make_unique<DispositivoGrabado>(
        comun.shared_from_this(), static_cast<UINT>(std::max(ancho, 0)),
        static_cast<UINT>(std::max(alto, 0))));
    return ll.Terminar(D3D_OK, *dispositivo);
  }
};

}  // namespace

// Bytes per texel for the texture formats known here. A result of 0 marks an unknown format, which
// CreateTexture refuses.
UINT BytesPorTexel(D3DFORMAT formato) {
  switch (formato) {
    case D3DFMT_R8G8B8:
      return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      return 2;
    default:
      return 0;
  }
}

IDirect3D8* CrearDirect3D(const std::shared_ptr<Estado>& estado) {
  // This call is recorded on the shared state itself, not on any object. Its only number is
  // D3D_SDK_VERSION, which a rule can match at argument 0.
  Llamada ll(*estado, "Direct3DCreate8");
  ll.N(D3D_SDK_VERSION);
  // An injected failure leaves nothing registered and makes the factory return null.
  if (auto r = ll.Rechazo()) {
    ll.Terminar(*r);
    return nullptr;
  }
  IDirect3D8* d3d = estado->Registrar(std::make_unique<Direct3DGrabado>(estado));
  ll.Terminar(D3D_OK, d3d);
  return d3d;
}

// The unnamed second parameter only picks the overload by resource type. The dynamic_cast gives
// null for an object of another kind.
const DatosTextura* DatosDe(const ObjetoGrabado* objeto, const IDirect3DTexture8*) {
  auto* t = dynamic_cast<const TexturaGrabada*>(objeto);
  return t != nullptr ? &t->datos : nullptr;
}

const DatosVertexBuffer* DatosDe(const ObjetoGrabado* objeto, const IDirect3DVertexBuffer8*) {
  auto* vb = dynamic_cast<const VertexBufferGrabado*>(objeto);
  return vb != nullptr ? &vb->datos : nullptr;
}

}  // namespace grabacion
