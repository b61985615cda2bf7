// The surfaces of the GL implementation (back buffers and depth buffers, as
// renderbuffers of the device's context) and its additional swap chains.
//
// A swap chain is a colour renderbuffer of its own size with a framebuffer
// object to read it through, in the device's one GL context: so it draws
// with every texture and vertex buffer of the device, and its Present blits
// it into its window's framebuffer. That window must make the device's GL
// context current on itself (the viewer's second viewport does so with the
// first viewport's context); a context of its own would not see the
// framebuffer objects.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "platform/gl/ObjetoCOM.h"

namespace gl8 {

class DispositivoGL;

class SuperficieGL final : public ObjetoCOM<IDirect3DSurface8> {
 public:
  // A colour surface read through `fboLectura`, or a depth buffer
  // (`formatoProfundidad` not 0). `duena`, the device or the swap chain the
  // renderbuffer belongs to, is held while the surface lives; with `propio`
  // the surface owns the renderbuffer and deletes it.
  SuperficieGL(DispositivoGL* dispositivo, IUnknown* duena, UINT ancho, UINT alto,
               GLuint renderbuffer, GLuint fboLectura, GLenum formatoProfundidad, bool stencil,
               bool propio);

  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  // Colour surfaces only: each lock reads what the device has drawn into it
  // so far; writes into that memory are not drawn.
  HRESULT LockRect(D3DLOCKED_RECT* bloqueado, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  DispositivoGL* Dispositivo() const { return dispositivo_; }
  GLuint Renderbuffer() const { return renderbuffer_; }
  bool EsProfundidad() const { return formatoProfundidad_ != 0; }
  GLenum FormatoProfundidad() const { return formatoProfundidad_; }
  bool Stencil() const { return stencil_; }
  UINT Ancho() const { return ancho_; }
  UINT Alto() const { return alto_; }

 private:
  ~SuperficieGL() override;

  DispositivoGL* dispositivo_;
  IUnknown* duena_;
  const UINT ancho_, alto_;
  const GLuint renderbuffer_, fboLectura_;
  const GLenum formatoProfundidad_;
  const bool stencil_, propio_;
  std::vector<BYTE> memoria_;
  bool bloqueado_ = false;
};

class CadenaGL final : public ObjetoCOM<IDirect3DSwapChain8> {
 public:
  // The context must be current. Null when GL cannot give the renderbuffer.
  static CadenaGL* Crear(DispositivoGL* dispositivo, IVentanaD3D* ventana, UINT ancho, UINT alto);

  // Into the chain's window only (`otraVentana` null or that window).
  HRESULT Present(const RECT* origen, const RECT* destino, HWND otraVentana,
                  const RGNDATA* region) override;
  HRESULT GetBackBuffer(UINT numero, D3DBACKBUFFER_TYPE tipo,
                        IDirect3DSurface8** superficie) override;

 private:
  CadenaGL(DispositivoGL* dispositivo, IVentanaD3D* ventana, UINT ancho, UINT alto);
  ~CadenaGL() override;

  DispositivoGL* dispositivo_;
  IVentanaD3D* ventana_;
  std::weak_ptr<const void> vidaVentana_;
  const UINT ancho_, alto_;
  GLuint color_ = 0, fbo_ = 0;
};

}  // namespace gl8
