#include "platform/gl/CadenasGL.h"

#include "platform/gl/DispositivoGL.h"

namespace gl8 {

// ---------------------------------------------------------------- surfaces
SuperficieGL::SuperficieGL(DispositivoGL* dispositivo, IUnknown* duena, UINT ancho, UINT alto,
                           GLuint renderbuffer, GLuint fboLectura, GLenum formatoProfundidad,
                           bool stencil, bool propio)
    : dispositivo_(dispositivo),
      duena_(duena),
      ancho_(ancho),
      alto_(alto),
      renderbuffer_(renderbuffer),
      fboLectura_(fboLectura),
      formatoProfundidad_(formatoProfundidad),
      stencil_(stencil),
      propio_(propio) {
  duena_->AddRef();
}

SuperficieGL::~SuperficieGL() {
  if (propio_) dispositivo_->BorrarObjetosDestino(0, renderbuffer_);
  duena_->Release();
}

HRESULT SuperficieGL::GetDesc(D3DSURFACE_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  const D3DFORMAT formato = formatoProfundidad_ == 0 ? D3DFMT_X8R8G8B8
                            : stencil_              ? D3DFMT_D24S8
                                                    : D3DFMT_D24X8;
  *desc = {formato,
           D3DRTYPE_SURFACE,
           formatoProfundidad_ == 0 ? D3DUSAGE_RENDERTARGET : D3DUSAGE_DEPTHSTENCIL,
           D3DPOOL_DEFAULT,
           ancho_ * alto_ * 4,
           D3DMULTISAMPLE_NONE,
           ancho_,
           alto_};
  return D3D_OK;
}

HRESULT SuperficieGL::LockRect(D3DLOCKED_RECT* bloqueado, const RECT* rect, DWORD) {
  if (bloqueado == nullptr) return D3DERR_INVALIDCALL;
  *bloqueado = {0, nullptr};
  const auto w = static_cast<std::int32_t>(ancho_), h = static_cast<std::int32_t>(alto_);
  const RECT zona = rect != nullptr ? *rect : RECT{0, 0, w, h};
  if (EsProfundidad() || bloqueado_ || zona.left < 0 || zona.top < 0 ||
      zona.left >= zona.right || zona.top >= zona.bottom || zona.right > w || zona.bottom > h)
    return D3DERR_INVALIDCALL;
  const INT pitch = (zona.right - zona.left) * 4;
  memoria_.assign(
      static_cast<std::size_t>(pitch) * static_cast<std::size_t>(zona.bottom - zona.top), 0);
  const HRESULT hr = dispositivo_->LeerColor(fboLectura_, alto_, zona, memoria_.data(), pitch);
  if (FAILED(hr)) return hr;
  bloqueado_ = true;
  *bloqueado = {pitch, memoria_.data()};
  return D3D_OK;
}

HRESULT SuperficieGL::UnlockRect() {
  if (!bloqueado_) return D3DERR_INVALIDCALL;
  bloqueado_ = false;
  memoria_ = {};
  return D3D_OK;
}

// -------------------------------------------------------------- swap chains
CadenaGL::CadenaGL(DispositivoGL* dispositivo, IVentanaD3D* ventana, UINT ancho, UINT alto)
    : dispositivo_(dispositivo),
      ventana_(ventana),
      vidaVentana_(ventana->Vida()),
      ancho_(ancho),
      alto_(alto) {
  dispositivo_->AddRef();
}

CadenaGL* CadenaGL::Crear(DispositivoGL* dispositivo, IVentanaD3D* ventana, UINT ancho,
                          UINT alto) {
  auto* cadena = new CadenaGL(dispositivo, ventana, ancho, alto);
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenRenderbuffers(1, &cadena->color_);
  glBindRenderbuffer(GL_RENDERBUFFER, cadena->color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(ancho),
                        static_cast<GLsizei>(alto));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &cadena->fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, cadena->fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            cadena->color_);
  const bool completo = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (completo) {
    // A new back buffer starts black, as the device's does.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (!completo || glGetError() != GL_NO_ERROR) {
    cadena->Release();
    return nullptr;
  }
  return cadena;
}

CadenaGL::~CadenaGL() {
  dispositivo_->BorrarObjetosDestino(fbo_, color_);
  dispositivo_->Release();
}

HRESULT CadenaGL::Present(const RECT* origen, const RECT* destino, HWND otraVentana,
                          const RGNDATA*) {
  if (otraVentana != nullptr && otraVentana != ventana_) return D3DERR_INVALIDCALL;
  if (vidaVentana_.expired()) return D3DERR_DEVICELOST;
  return dispositivo_->PresentarDesde(fbo_, ancho_, alto_, ventana_, origen, destino);
}

HRESULT CadenaGL::GetBackBuffer(UINT numero, D3DBACKBUFFER_TYPE tipo,
                                IDirect3DSurface8** superficie) {
  if (superficie == nullptr) return D3DERR_INVALIDCALL;
  *superficie = nullptr;
  if (numero != 0 || tipo != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  *superficie = new SuperficieGL(dispositivo_, this, ancho_, alto_, color_, fbo_, 0, false, false);
  return D3D_OK;
}

}  // namespace gl8
