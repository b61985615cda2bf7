#include "platform/gl/DispositivoGL.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gl/CadenasGL.h"
#include "platform/gl/RecursosGL.h"

namespace gl8 {

namespace {
D3DMATRIX Identidad() {
  D3DMATRIX m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

// Row-vector product a * b.
D3DMATRIX Producto(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}
}  // namespace

// -------------------------------------------------------------- lifetime
DispositivoGL::DispositivoGL(std::shared_ptr<ContextoGL> contexto, UINT ancho, UINT alto,
                             GLenum profundidad, bool stencil)
    : contexto_(std::move(contexto)),
      ancho_(ancho),
      alto_(alto),
      formatoProfundidad_(profundidad),
      stencil_(stencil),
      zEnable_(profundidad != 0 ? 1 : 0),
      mundo_(Identidad()),
      vista_(Identidad()),
      proyeccion_(Identidad()) {}

HRESULT DispositivoGL::Crear(std::shared_ptr<ContextoGL> contexto, const D3DPRESENT_PARAMETERS& pp,
                             IDirect3DDevice8** dispositivo) {
  if (!contexto->Activar() || !epoxy_is_desktop_gl() || epoxy_gl_version() < 33)
    return D3DERR_NOTAVAILABLE;
  int ancho = static_cast<int>(pp.BackBufferWidth), alto = static_cast<int>(pp.BackBufferHeight);
  if (ancho == 0 || alto == 0) {
    // A windowed back buffer of size 0 takes the window's client area.
    int w = 0, h = 0;
    contexto->ventana->TamanoCliente(&w, &h);
    if (ancho == 0) ancho = w;
    if (alto == 0) alto = h;
  }
  if (ancho <= 0 || alto <= 0) return D3DERR_INVALIDCALL;
  GLenum profundidad = 0;
  bool stencil = false;
  if (pp.EnableAutoDepthStencil) {
    // 24 bits stand in for D16 and D24X8: never less precise than asked.
    switch (pp.AutoDepthStencilFormat) {
      case D3DFMT_D16:
      case D3DFMT_D24X8:
        profundidad = GL_DEPTH_COMPONENT24;
        break;
      case D3DFMT_D24S8:
        profundidad = GL_DEPTH24_STENCIL8;
        stencil = true;
        break;
      default:
        return D3DERR_INVALIDCALL;
    }
  }
  auto* d = new DispositivoGL(contexto, static_cast<UINT>(ancho), static_cast<UINT>(alto),
                              profundidad, stencil);
  if (!d->CrearObjetosGL()) {
    d->Release();
    return D3DERR_NOTAVAILABLE;
  }
  contexto->dispositivo = d;
  *dispositivo = d;
  return D3D_OK;
}

bool DispositivoGL::CrearObjetosGL() {
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenRenderbuffers(1, &colorRb_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(ancho_),
                        static_cast<GLsizei>(alto_));
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
  if (formatoProfundidad_ != 0) {
    glGenRenderbuffers(1, &profundidadRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, profundidadRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, formatoProfundidad_, static_cast<GLsizei>(ancho_),
                          static_cast<GLsizei>(alto_));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                              stencil_ ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, profundidadRb_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  const bool completo = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (completo) {
    // A new back buffer starts black rather than with whatever GL left.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | (formatoProfundidad_ != 0 ? GL_DEPTH_BUFFER_BIT : 0));
  }
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &ebo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);  // stays in the vertex array
  glBindVertexArray(0);
  estado_.Destino(fbo_, vao_, ancho_, alto_);
  fboActual_ = fbo_;
  anchoActual_ = ancho_;
  altoActual_ = alto_;
  profundidadActual_ = formatoProfundidad_;
  stencilActual_ = stencil_;
  return completo && glGetError() == GL_NO_ERROR;
}

void DispositivoGL::BorrarObjetosGL() {
  estado_.Borrar();
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &ebo_);
  glDeleteFramebuffers(1, &fbo_);
  if (fboDestino_ != 0) glDeleteFramebuffers(1, &fboDestino_);
  glDeleteRenderbuffers(1, &colorRb_);
  if (profundidadRb_ != 0) glDeleteRenderbuffers(1, &profundidadRb_);
}

DispositivoGL::~DispositivoGL() {
  // Draws never presented are dropped, as a released Direct3D device drops
  // its unfinished frame.
  cola_.Descartar();
  if (contexto_->dispositivo == this) contexto_->dispositivo = nullptr;
  // The device's own references on what is bound; these may be the last.
  for (TexturaGL*& t : texturas_)
    if (t != nullptr) std::exchange(t, nullptr)->Release();
  if (vb_ != nullptr) std::exchange(vb_, nullptr)->Release();
  if (destino_ != nullptr) std::exchange(destino_, nullptr)->Release();
  if (profundidadDestino_ != nullptr) std::exchange(profundidadDestino_, nullptr)->Release();
  if (contexto_->Activar())
    BorrarObjetosGL();
  else
    estado_.Olvidar();
}

void DispositivoGL::PrepararCambio() {
  Vaciar();
  ++MarcaEstadoGL();
}

// --------------------------------------------------------------- resources
HRESULT DispositivoGL::CreateTexture(UINT ancho, UINT alto, UINT niveles, DWORD usage,
                                     D3DFORMAT formato, D3DPOOL pool, IDirect3DTexture8** textura) {
  if (textura == nullptr) return D3DERR_INVALIDCALL;
  *textura = nullptr;
  const FormatoGL* f = BuscarFormato(formato);
  // Render-target and depth textures are not offered (CheckDeviceFormat
  // says so too), nor sizes beyond what 16-bit GL sizes hold.
  if (f == nullptr || usage != 0 || ancho == 0 || alto == 0 || ancho > 32768 || alto > 32768 ||
      pool > D3DPOOL_SYSTEMMEM)
    return D3DERR_INVALIDCALL;
  UINT completa = 1;
  for (UINT lado = std::max(ancho, alto); lado > 1; lado >>= 1) ++completa;
  if (niveles == 0 || niveles > completa) niveles = completa;
  if (!contexto_->Activar()) return D3DERR_DEVICELOST;
  PrepararCambio();
  TexturaGL* t = TexturaGL::Crear(contexto_, ancho, alto, niveles, *f);
  if (t == nullptr) return E_OUTOFMEMORY;
  *textura = t;
  return D3D_OK;
}

HRESULT DispositivoGL::CreateVertexBuffer(UINT longitud, DWORD usage, DWORD fvf, D3DPOOL pool,
                                          IDirect3DVertexBuffer8** vb) {
  if (vb == nullptr) return D3DERR_INVALIDCALL;
  *vb = nullptr;
  if (longitud == 0 || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
  if (!contexto_->Activar()) return D3DERR_DEVICELOST;
  PrepararCambio();
  VertexBufferGL* nuevo = VertexBufferGL::Crear(contexto_, longitud);
  if (nuevo == nullptr) return E_OUTOFMEMORY;
  *vb = nuevo;
  return D3D_OK;
}

// ------------------------------------------------------------------ scenes
HRESULT DispositivoGL::BeginScene() {
  if (enEscena_) return D3DERR_INVALIDCALL;
  enEscena_ = true;
  // Whoever shares the context may have changed GL state between frames.
  estado_.Invalidar();
  return D3D_OK;
}

HRESULT DispositivoGL::EndScene() {
  if (!enEscena_) return D3DERR_INVALIDCALL;
  enEscena_ = false;
  Vaciar();
  return contexto_->Vivo() ? D3D_OK : D3DERR_DEVICELOST;
}

HRESULT DispositivoGL::Clear(DWORD cuenta, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                             float z, DWORD stencil) {
  if (cuenta > 0 && rects == nullptr) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_ZBUFFER) && profundidadActual_ == 0) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_STENCIL) && !stencilActual_) return D3DERR_INVALIDCALL;
  if (!contexto_->Activar()) return D3DERR_DEVICELOST;
  PrepararCambio();
  GLbitfield bits = 0;
  if (flags & D3DCLEAR_TARGET) bits |= GL_COLOR_BUFFER_BIT;
  if (flags & D3DCLEAR_ZBUFFER) bits |= GL_DEPTH_BUFFER_BIT;
  if (flags & D3DCLEAR_STENCIL) bits |= GL_STENCIL_BUFFER_BIT;
  if (bits == 0) return D3D_OK;
  glBindFramebuffer(GL_FRAMEBUFFER, fboActual_);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  // D3DCOLOR is ARGB; the back buffer has no alpha, so it clears opaque.
  glClearColor(static_cast<float>((color >> 16) & 255) / 255.0f,
               static_cast<float>((color >> 8) & 255) / 255.0f,
               static_cast<float>(color & 255) / 255.0f, 1.0f);
  glClearDepth(std::clamp(z, 0.0f, 1.0f));
  glClearStencil(static_cast<GLint>(stencil));
  if (cuenta == 0) {
    glDisable(GL_SCISSOR_TEST);
    glClear(bits);
    return D3D_OK;
  }
  glEnable(GL_SCISSOR_TEST);
  const auto w = static_cast<std::int32_t>(anchoActual_),
             h = static_cast<std::int32_t>(altoActual_);
  for (DWORD i = 0; i < cuenta; ++i) {
    const D3DRECT& r = rects[i];
    const std::int32_t x1 = std::clamp(r.x1, 0, w), x2 = std::clamp(r.x2, 0, w);
    const std::int32_t y1 = std::clamp(r.y1, 0, h), y2 = std::clamp(r.y2, 0, h);
    if (x1 >= x2 || y1 >= y2) continue;
    // Rectangles count rows from the top, GL's scissor from the bottom.
    glScissor(x1, h - y2, x2 - x1, y2 - y1);
    glClear(bits);
  }
  glDisable(GL_SCISSOR_TEST);
  return D3D_OK;
}

HRESULT DispositivoGL::Present(const RECT* origen, const RECT* destino, HWND otraVentana,
                               const RGNDATA*) {
  if (otraVentana != nullptr && otraVentana != contexto_->ventana) return D3DERR_INVALIDCALL;
  return PresentarDesde(fbo_, ancho_, alto_, contexto_->ventana, origen, destino);
}

HRESULT DispositivoGL::PresentarDesde(GLuint fbo, UINT ancho, UINT alto, IVentanaD3D* ventana,
                                      const RECT* origen, const RECT* destino) {
  if (!contexto_->Activar()) return D3DERR_DEVICELOST;
  PrepararCambio();
  // Another window takes the device's context onto its own surface.
  if (ventana != contexto_->ventana && !ventana->HacerActual()) return D3DERR_DEVICELOST;
  int cw = 0, ch = 0;
  ventana->TamanoCliente(&cw, &ch);
  const GLuint destinoFbo = ventana->FramebufferDestino();
  if (cw > 0 && ch > 0) {
    const RECT o = origen != nullptr ? *origen
                                     : RECT{0, 0, static_cast<std::int32_t>(ancho),
                                            static_cast<std::int32_t>(alto)};
    const RECT d = destino != nullptr ? *destino : RECT{0, 0, cw, ch};
    const auto h = static_cast<std::int32_t>(alto);
    // Both rectangles count rows from the top; the copy keeps the image's
    // orientation, it only moves from Direct3D's row order to GL's.
    const bool mismoTamano =
        o.right - o.left == d.right - d.left && o.bottom - o.top == d.bottom - d.top;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destinoFbo);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(o.left, h - o.bottom, o.right, h - o.top, d.left, ch - d.bottom, d.right,
                      ch - d.top, GL_COLOR_BUFFER_BIT, mismoTamano ? GL_NEAREST : GL_LINEAR);
  }
  // Leave the window's framebuffer bound, as its owner expects after a swap.
  glBindFramebuffer(GL_FRAMEBUFFER, destinoFbo);
  ventana->Presentar();
  ++estadisticas_.presentaciones;
  cola_.NuevoCuadro();
  return D3D_OK;
}

// ------------------------------------------------------------ back buffer
HRESULT DispositivoGL::GetBackBuffer(UINT numero, D3DBACKBUFFER_TYPE tipo,
                                     IDirect3DSurface8** superficie) {
  if (superficie == nullptr) return D3DERR_INVALIDCALL;
  *superficie = nullptr;
  if (numero != 0 || tipo != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  *superficie = new SuperficieGL(this, this, ancho_, alto_, colorRb_, fbo_, 0, false, false);
  return D3D_OK;
}

HRESULT DispositivoGL::GetDepthStencilSurface(IDirect3DSurface8** superficie) {
  if (superficie == nullptr) return D3DERR_INVALIDCALL;
  *superficie = nullptr;
  if (formatoProfundidad_ == 0) return D3DERR_INVALIDCALL;
  *superficie = new SuperficieGL(this, this, ancho_, alto_, profundidadRb_, 0, formatoProfundidad_,
                                 stencil_, false);
  return D3D_OK;
}

// ------------------------------------------------- swap chains and targets
HRESULT DispositivoGL::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pp,
                                                 IDirect3DSwapChain8** cadena) {
  if (cadena == nullptr) return D3DERR_INVALIDCALL;
  *cadena = nullptr;
  if (pp == nullptr || pp->hDeviceWindow == nullptr ||
      pp->MultiSampleType != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  int ancho = static_cast<int>(pp->BackBufferWidth), alto = static_cast<int>(pp->BackBufferHeight);
  if (ancho == 0 || alto == 0) {
    int w = 0, h = 0;
    pp->hDeviceWindow->TamanoCliente(&w, &h);
    if (ancho == 0) ancho = w;
    if (alto == 0) alto = h;
  }
  if (ancho <= 0 || alto <= 0 || ancho > 16384 || alto > 16384) return D3DERR_INVALIDCALL;
  if (!contexto_->Activar()) return D3DERR_DEVICELOST;
  PrepararCambio();
  CadenaGL* nueva =
      CadenaGL::Crear(this, pp->hDeviceWindow, static_cast<UINT>(ancho), static_cast<UINT>(alto));
  if (nueva == nullptr) return E_OUTOFMEMORY;
  *cadena = nueva;
  return D3D_OK;
}

HRESULT DispositivoGL::CreateDepthStencilSurface(UINT ancho, UINT alto, D3DFORMAT formato,
                                                 D3DMULTISAMPLE_TYPE muestras,
                                                 IDirect3DSurface8** superficie) {
  if (superficie == nullptr) return D3DERR_INVALIDCALL;
  *superficie = nullptr;
  if (muestras != D3DMULTISAMPLE_NONE || ancho == 0 || alto == 0 || ancho > 16384 || alto > 16384)
    return D3DERR_INVALIDCALL;
  GLenum interno = 0;
  switch (formato) {
    case D3DFMT_D16:
    case D3DFMT_D24X8:
      interno = GL_DEPTH_COMPONENT24;
      break;
    case D3DFMT_D24S8:
      interno = GL_DEPTH24_STENCIL8;
      break;
    default:
      return D3DERR_INVALIDCALL;
  }
  if (!contexto_->Activar()) return D3DERR_DEVICELOST;
  PrepararCambio();
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint rb = 0;
  glGenRenderbuffers(1, &rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb);
  glRenderbufferStorage(GL_RENDERBUFFER, interno, static_cast<GLsizei>(ancho),
                        static_cast<GLsizei>(alto));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteRenderbuffers(1, &rb);
    return E_OUTOFMEMORY;
  }
  *superficie = new SuperficieGL(this, this, ancho, alto, rb, 0, interno,
                                 interno == GL_DEPTH24_STENCIL8, true);
  return D3D_OK;
}

HRESULT DispositivoGL::SetRenderTarget(IDirect3DSurface8* destino,
                                       IDirect3DSurface8* profundidad) {
  auto* color = dynamic_cast<SuperficieGL*>(destino);
  auto* z = dynamic_cast<SuperficieGL*>(profundidad);
  if (color == nullptr || color->Dispositivo() != this || color->EsProfundidad())
    return D3DERR_INVALIDCALL;
  if (profundidad != nullptr &&
      (z == nullptr || z->Dispositivo() != this || !z->EsProfundidad() ||
       z->Ancho() < color->Ancho() || z->Alto() < color->Alto()))
    return D3DERR_INVALIDCALL;
  if (!contexto_->Activar()) return D3DERR_DEVICELOST;
  PrepararCambio();
  const bool propio = color->Renderbuffer() == colorRb_ &&
                      (z != nullptr ? z->Renderbuffer() == profundidadRb_ : profundidadRb_ == 0);
  GLuint fbo = fbo_;
  if (propio && fboDestino_ != 0) {
    // What the other target had attached must not be kept alive by it.
    glBindFramebuffer(GL_FRAMEBUFFER, fboDestino_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  }
  if (!propio) {
    if (fboDestino_ == 0) glGenFramebuffers(1, &fboDestino_);
    glBindFramebuffer(GL_FRAMEBUFFER, fboDestino_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              color->Renderbuffer());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (z != nullptr)
      glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                z->Stencil() ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                GL_RENDERBUFFER, z->Renderbuffer());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      return D3DERR_INVALIDCALL;
    fbo = fboDestino_;
    // Like Direct3D, the device holds what it draws into.
    color->AddRef();
    if (z != nullptr) z->AddRef();
  }
  if (destino_ != nullptr) std::exchange(destino_, nullptr)->Release();
  if (profundidadDestino_ != nullptr) std::exchange(profundidadDestino_, nullptr)->Release();
  if (!propio) {
    destino_ = color;
    profundidadDestino_ = z;
  }
  fboActual_ = fbo;
  anchoActual_ = color->Ancho();
  altoActual_ = color->Alto();
  profundidadActual_ = z != nullptr ? z->FormatoProfundidad() : 0;
  stencilActual_ = z != nullptr && z->Stencil();
  estado_.Destino(fboActual_, vao_, anchoActual_, altoActual_);
  return D3D_OK;
}

void DispositivoGL::BorrarObjetosDestino(GLuint fbo, GLuint renderbuffer) {
  if (!contexto_->Activar()) return;
  PrepararCambio();
  if (fbo != 0) glDeleteFramebuffers(1, &fbo);
  if (renderbuffer != 0) glDeleteRenderbuffers(1, &renderbuffer);
}

HRESULT DispositivoGL::LeerColor(GLuint fbo, UINT alto, const RECT& zona, BYTE* destino,
                                 INT pitch) {
  if (!contexto_->Activar()) return D3DERR_DEVICELOST;
  PrepararCambio();
  const std::int32_t w = zona.right - zona.left, h = zona.bottom - zona.top;
  std::vector<BYTE> abajoArriba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Rectangles count rows from the top, GL from the bottom. BGRA bytes are
  // X8R8G8B8 as it lies in memory.
  glReadPixels(zona.left, static_cast<GLint>(alto) - zona.bottom, w, h, GL_BGRA, GL_UNSIGNED_BYTE,
               abajoArriba.data());
  if (glGetError() != GL_NO_ERROR) return D3DERR_INVALIDCALL;
  const std::size_t fila = static_cast<std::size_t>(w) * 4;
  for (std::int32_t y = 0; y < h; ++y) {
    BYTE* d = destino + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
    std::memcpy(d, &abajoArriba[static_cast<std::size_t>(h - 1 - y) * fila], fila);
    // The back buffer has no alpha of its own: X is opaque.
    for (std::int32_t x = 0; x < w; ++x) d[4 * x + 3] = 0xFF;
  }
  return D3D_OK;
}

// ------------------------------------------------------------------ states
HRESULT DispositivoGL::SetTransform(D3DTRANSFORMSTATETYPE tipo, const D3DMATRIX* matriz) {
  if (matriz == nullptr) return D3DERR_INVALIDCALL;
  D3DMATRIX* destino = nullptr;
  switch (tipo) {
    case D3DTS_WORLD:
      destino = &mundo_;
      break;
    case D3DTS_VIEW:
      destino = &vista_;
      break;
    case D3DTS_PROJECTION:
      destino = &proyeccion_;
      break;
    default:
      return D3D_OK;  // texture transforms and the like: not used, kept silent
  }
  if (std::memcmp(destino, matriz, sizeof(D3DMATRIX)) == 0) return D3D_OK;
  // Queued draws were issued with the old matrix; they go first.
  Vaciar();
  *destino = *matriz;
  ++generacion_;
  return D3D_OK;
}

HRESULT DispositivoGL::SetRenderState(D3DRENDERSTATETYPE tipo, DWORD valor) {
  switch (tipo) {
    case D3DRS_ZENABLE:
      zEnable_ = valor;
      break;
    case D3DRS_FILLMODE:
      relleno_ = valor;
      break;
    case D3DRS_SHADEMODE:
      sombreado_ = valor;
      break;
    case D3DRS_ZWRITEENABLE:
      zWrite_ = valor;
      break;
    case D3DRS_CULLMODE:
      cull_ = valor;
      break;
    case D3DRS_ZFUNC:
      zFunc_ = valor;
      break;
    case D3DRS_LIGHTING:
      iluminacion_ = valor;
      break;
    case D3DRS_ALPHATESTENABLE:
      alfaTest_ = valor;
      break;
    case D3DRS_ALPHAFUNC:
      alfaFuncion_ = valor;
      break;
    case D3DRS_ALPHAREF:
      alfaReferencia_ = valor;
      break;
    case D3DRS_ALPHABLENDENABLE:
      mezcla_ = valor;
      break;
    case D3DRS_SRCBLEND:
      mezclaOrigen_ = valor;
      break;
    case D3DRS_DESTBLEND:
      mezclaDestino_ = valor;
      break;
    default:
      break;  // states this implementation does not draw with
  }
  return D3D_OK;
}

HRESULT DispositivoGL::SetTexture(DWORD etapa, IDirect3DTexture8* textura) {
  if (etapa >= texturas_.size()) return D3DERR_INVALIDCALL;
  auto* nueva = dynamic_cast<TexturaGL*>(textura);
  if (textura != nullptr && (nueva == nullptr || nueva->Contexto() != contexto_.get()))
    return D3DERR_INVALIDCALL;
  if (nueva == texturas_[etapa]) return D3D_OK;
  // Like Direct3D, the device holds a reference on what is bound.
  if (nueva != nullptr) nueva->AddRef();
  if (TexturaGL* vieja = std::exchange(texturas_[etapa], nueva)) vieja->Release();
  return D3D_OK;
}

HRESULT DispositivoGL::SetTextureStageState(DWORD etapa, D3DTEXTURESTAGESTATETYPE tipo,
                                            DWORD valor) {
  if (etapa >= texturas_.size()) return D3DERR_INVALIDCALL;
  if (etapa != 0) return D3D_OK;  // only stage 0 is drawn with
  switch (tipo) {
    case D3DTSS_COLOROP:
      operacion_ = valor;
      break;
    case D3DTSS_COLORARG1:
      argumento1_ = valor;
      break;
    case D3DTSS_COLORARG2:
      argumento2_ = valor;
      break;
    case D3DTSS_MAGFILTER:
      filtroMag_ = valor;
      break;
    case D3DTSS_MINFILTER:
      filtroMin_ = valor;
      break;
    case D3DTSS_MIPFILTER:
      filtroMip_ = valor;
      break;
    case D3DTSS_ALPHAOP:
      operacionAlfa_ = valor;
      break;
    case D3DTSS_ALPHAARG1:
      argumentoAlfa1_ = valor;
      break;
    case D3DTSS_ALPHAARG2:
      argumentoAlfa2_ = valor;
      break;
    default:
      break;  // states this implementation does not draw with
  }
  return D3D_OK;
}

HRESULT DispositivoGL::SetStreamSource(UINT flujo, IDirect3DVertexBuffer8* vb, UINT stride) {
  if (flujo >= 16) return D3DERR_INVALIDCALL;
  auto* nuevo = dynamic_cast<VertexBufferGL*>(vb);
  if (vb != nullptr && (nuevo == nullptr || nuevo->Contexto() != contexto_.get()))
    return D3DERR_INVALIDCALL;
  if (flujo != 0) return D3D_OK;  // flexible vertex formats read stream 0 only
  stride_ = stride;
  if (nuevo == vb_) return D3D_OK;
  if (nuevo != nullptr) nuevo->AddRef();
  if (VertexBufferGL* viejo = std::exchange(vb_, nuevo)) viejo->Release();
  return D3D_OK;
}

HRESULT DispositivoGL::SetVertexShader(DWORD fvf) {
  const FormatoVertice f = AnalizarFVF(fvf);
  if (!f.valido) return D3DERR_INVALIDCALL;
  fvf_ = fvf;
  formatoVertice_ = f;
  return D3D_OK;
}

// ----------------------------------------------------------------- drawing
LoteGL DispositivoGL::LoteActual(GLenum primitiva) const {
  LoteGL l;
  l.vbo = vb_->Nombre();
  l.stride = stride_;
  l.fvf = fvf_;
  if (texturas_[0] != nullptr) {
    l.textura = texturas_[0]->Arreglo();
    l.capas = vb_->Capas().Nombre();
  }
  l.operacion = operacion_;
  l.argumento1 = argumento1_;
  l.argumento2 = argumento2_;
  l.filtroMag = filtroMag_;
  l.filtroMin = filtroMin_;
  l.filtroMip = filtroMip_;
  l.relleno = relleno_;
  l.cull = cull_;
  l.sombreado = sombreado_;
  l.iluminacion = iluminacion_ != 0;
  // Without a depth buffer, depth testing has nothing to test against.
  l.zEnable = profundidadActual_ != 0 && zEnable_ != 0;
  l.zWrite = zWrite_ != 0;
  l.zFunc = zFunc_;
  // The alpha only matters to the alpha test and to blending; the back
  // buffer keeps none (X8R8G8B8).
  if (alfaTest_ != 0) {
    // Out-of-range functions pass everything, as ALWAYS does.
    const bool conocida = alfaFuncion_ >= D3DCMP_NEVER && alfaFuncion_ < D3DCMP_ALWAYS;
    l.alfaFuncion = conocida ? alfaFuncion_ : 0;
    l.alfaReferencia = conocida ? (alfaReferencia_ & 0xFF) : 0;
  }
  if (mezcla_ != 0) {
    // Unknown factors draw as Direct3D's defaults.
    auto conocido = [](DWORD f) { return f >= D3DBLEND_ZERO && f <= D3DBLEND_INVDESTCOLOR; };
    l.mezclaOrigen = conocido(mezclaOrigen_) ? mezclaOrigen_ : DWORD{D3DBLEND_ONE};
    l.mezclaDestino = conocido(mezclaDestino_) ? mezclaDestino_ : DWORD{D3DBLEND_ZERO};
  }
  if (l.alfaFuncion != 0 || mezcla_ != 0) {
    // 0 in the key means "alpha unread"; an unknown operation modulates.
    l.operacionAlfa = operacionAlfa_ != 0 ? operacionAlfa_ : DWORD{D3DTOP_MODULATE};
    l.argumentoAlfa1 = argumentoAlfa1_;
    l.argumentoAlfa2 = argumentoAlfa2_;
  }
  l.primitiva = primitiva;
  return l;
}

HRESULT DispositivoGL::DrawPrimitive(D3DPRIMITIVETYPE tipo, UINT inicio, UINT cuenta) {
  if (!enEscena_ || vb_ == nullptr || fvf_ == 0 || stride_ == 0) return D3DERR_INVALIDCALL;
  const std::uint64_t vertices = VerticesDe(tipo, cuenta);
  if (vertices == 0 && cuenta != 0) return D3DERR_INVALIDCALL;
  if (cuenta == 0) return D3D_OK;
  // Every vertex read must lie inside the buffer: GL would read past it.
  const std::uint64_t finBytes =
      (std::uint64_t{inicio} + vertices - 1) * stride_ + formatoVertice_.tamano;
  if (finBytes > vb_->Longitud() || std::uint64_t{inicio} + vertices > 0xFFFFFFFFull)
    return D3DERR_INVALIDCALL;
  const GLuint fin = inicio + static_cast<GLuint>(vertices);
  if (const HRESULT hr = HacerSitioATextura(); FAILED(hr)) return hr;
  const LoteGL lote = LoteActual(PrimitivaGL(tipo));
  if (!cola_.Admite(lote)) Vaciar();
  if (texturas_[0] != nullptr) DarCapa(inicio, fin);
  cola_.Agregar(lote, vb_, tipo, inicio, cuenta);
  ++estadisticas_.dibujosD3D;
  return D3D_OK;
}

HRESULT DispositivoGL::HacerSitioATextura() {
  TexturaGL* t = texturas_[0];
  if (t == nullptr || t->EnGL()) return D3D_OK;
  if (!contexto_->Activar()) return D3DERR_DEVICELOST;
  // Growing replaces the array's GL texture; the array draws the queue
  // first, which may use the old one, and the key then names the new one.
  return t->HacerSitio() ? D3D_OK : E_OUTOFMEMORY;
}

void DispositivoGL::DarCapa(UINT inicio, std::uint32_t fin) {
  CapasVertices& capas = vb_->Capas();
  const GLushort capa = texturas_[0]->Capa();
  if (capas.Asignar(inicio, fin, capa, cola_.Numero())) return;
  // A vertex the queue already samples another layer with: both draws
  // share it but not a page, and one GL draw cannot give it two layers.
  Vaciar();
  capas.Asignar(inicio, fin, capa, cola_.Numero());
}

void DispositivoGL::Vaciar() {
  if (cola_.Vacia()) return;
  if (contexto_->Activar() && estado_.Aplicar(cola_.Lote(), Transformacion(), generacion_)) {
    cola_.Dibujar();
    ++estadisticas_.dibujosGL;
  }
  cola_.Descartar();
}

const float* DispositivoGL::Transformacion() {
  if (generacionWvp_ != generacion_) {
    const D3DMATRIX wvp = Producto(Producto(mundo_, vista_), proyeccion_);
    std::memcpy(wvp_, wvp.m, sizeof wvp_);
    generacionWvp_ = generacion_;
  }
  return wvp_;
}

// ------------------------------------------------------------ statistics
}  // namespace gl8

bool LeerEstadisticasD3D8GL(IDirect3DDevice8* dispositivo, EstadisticasD3D8GL* estadisticas) {
  auto* d = dynamic_cast<gl8::DispositivoGL*>(dispositivo);
  if (d == nullptr || estadisticas == nullptr) return false;
  *estadisticas = d->Estadisticas();
  return true;
}
