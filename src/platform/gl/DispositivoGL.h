// IDirect3DDevice8 on OpenGL 3.3 core.
//
// The device renders into its own back buffer (a framebuffer object of the
// back-buffer size with a depth buffer) and Present copies that into the
// window's framebuffer. Nothing is flipped: GL's window y grows upward and
// Direct3D's viewport y grows downward, but both put clip y = +1 at the top
// of the image a person sees, so the back buffer is already the right way
// up and a face looks clockwise on screen in GL exactly when it does in
// Direct3D.
//
// Draw merging. The render classes issue one DrawPrimitive per polygon and
// set every state again before each one. State setters therefore only store
// values; DrawPrimitive turns its primitives into indices and appends them
// to a queue together with a key of every state the draw depends on. A draw
// whose key differs from the queue's first draws the queue (one indexed GL
// draw) and starts a new one; EndScene, Clear, Present, a transform change
// and any change to a texture or vertex buffer also draw it. Comparing keys
// at draw time, not at every setter, is what lets "cull none, then cull
// counter-clockwise" before each polygon cost nothing. GL state is applied
// only at those flushes and only where it differs from what is bound.
//
// A texture is a layer of an array texture shared by the textures of its
// size and format (see ArreglosGL.h), so the key holds the array, not the
// texture: a mesh whose polygons switch between pages of one array stays
// one GL draw. What tells each polygon its page is a per-vertex layer that
// DrawPrimitive writes for the draw's vertices into a stream kept beside
// the vertex buffer (CapasVertices); the shaders sample the array at that
// layer. Two queued draws that share a vertex but not a layer cannot be one
// GL draw, and the queue is drawn between them.
//
// Three jobs, three classes: this one is the IDirect3DDevice8 front (the
// Direct3D state as last set, resources, scenes, the back buffer); the queue
// and its element buffer are ColaDibujoGL; binding a key's state in GL only
// where it changed is EstadoGL.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <memory>

#include "platform/gl/ColaDibujoGL.h"
#include "platform/gl/ContextoGL.h"
#include "platform/gl/D3D8GL.h"
#include "platform/gl/EstadoGL.h"
#include "platform/gl/FormatosGL.h"
#include "platform/gl/ObjetoCOM.h"

namespace gl8 {

class TexturaGL;
class VertexBufferGL;

class DispositivoGL final : public ObjetoCOM<IDirect3DDevice8> {
 public:
  // The window's context must be current. Fails with D3DERR_NOTAVAILABLE
  // when GL 3.3 or the back buffer cannot be had.
  static HRESULT Crear(std::shared_ptr<ContextoGL> contexto, const D3DPRESENT_PARAMETERS& pp,
                       IDirect3DDevice8** dispositivo);

  HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pp,
                                    IDirect3DSwapChain8** cadena) override;
  HRESULT CreateDepthStencilSurface(UINT ancho, UINT alto, D3DFORMAT formato,
                                    D3DMULTISAMPLE_TYPE muestras,
                                    IDirect3DSurface8** superficie) override;
  HRESULT SetRenderTarget(IDirect3DSurface8* destino, IDirect3DSurface8* profundidad) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** superficie) override;
  HRESULT CreateTexture(UINT ancho, UINT alto, UINT niveles, DWORD usage, D3DFORMAT formato,
                        D3DPOOL pool, IDirect3DTexture8** textura) override;
  HRESULT CreateVertexBuffer(UINT longitud, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** vb) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD cuenta, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;
  HRESULT Present(const RECT* origen, const RECT* destino, HWND otraVentana,
                  const RGNDATA* region) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE tipo, const D3DMATRIX* matriz) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE tipo, DWORD valor) override;
  HRESULT SetTexture(DWORD etapa, IDirect3DTexture8* textura) override;
  HRESULT SetTextureStageState(DWORD etapa, D3DTEXTURESTAGESTATETYPE tipo, DWORD valor) override;
  HRESULT SetStreamSource(UINT flujo, IDirect3DVertexBuffer8* vb, UINT stride) override;
  HRESULT SetVertexShader(DWORD fvf) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE tipo, UINT inicio, UINT cuenta) override;
  // The back buffer as an X8R8G8B8 surface; each lock reads what has been
  // drawn into it so far (see LeerColor).
  HRESULT GetBackBuffer(UINT numero, D3DBACKBUFFER_TYPE tipo,
                        IDirect3DSurface8** superficie) override;

  // Copies `zona` of the colour buffer read through framebuffer `fbo`, of
  // `alto` rows (counted from the top), into `destino` as X8R8G8B8, top row
  // first, rows `pitch` bytes apart, once the queued draws are drawn.
  HRESULT LeerColor(GLuint fbo, UINT alto, const RECT& zona, BYTE* destino, INT pitch);
  // Present's copy of the colour buffer read through `fbo` (ancho x alto)
  // into `ventana`'s framebuffer, then the window's own present.
  HRESULT PresentarDesde(GLuint fbo, UINT ancho, UINT alto, IVentanaD3D* ventana,
                         const RECT* origen, const RECT* destino);
  // Deletes a swap chain's or a surface's GL objects (0 for none) once the
  // queue that may draw into them is drawn.
  void BorrarObjetosDestino(GLuint fbo, GLuint renderbuffer);

  // Draws the queue and marks GL state as changed (see MarcaEstadoGL);
  // ContextoGL::PrepararCambio comes here.
  void PrepararCambio();
  const EstadisticasD3D8GL& Estadisticas() const { return estadisticas_; }

 private:
  DispositivoGL(std::shared_ptr<ContextoGL> contexto, UINT ancho, UINT alto, GLenum profundidad,
                bool stencil);
  ~DispositivoGL() override;
  bool CrearObjetosGL();
  void BorrarObjetosGL();

  LoteGL LoteActual(GLenum primitiva) const;
  HRESULT HacerSitioATextura();
  void DarCapa(UINT inicio, std::uint32_t fin);
  void Vaciar();
  // World * View * Projection as GL loads it, made again after a change.
  const float* Transformacion();

  std::shared_ptr<ContextoGL> contexto_;
  const UINT ancho_, alto_;
  const GLenum formatoProfundidad_;  // 0: no depth buffer
  const bool stencil_;
  GLuint fbo_ = 0, colorRb_ = 0, profundidadRb_ = 0, vao_ = 0, ebo_ = 0;
  // The render target when it is not the device's own pair: a framebuffer
  // object with the surfaces set (held), and what it has.
  GLuint fboDestino_ = 0;
  IDirect3DSurface8* destino_ = nullptr;
  IDirect3DSurface8* profundidadDestino_ = nullptr;
  GLuint fboActual_ = 0;
  UINT anchoActual_ = 0, altoActual_ = 0;
  GLenum profundidadActual_ = 0;
  bool stencilActual_ = false;

  // Direct3D state as last set.
  std::array<TexturaGL*, 8> texturas_{};
  VertexBufferGL* vb_ = nullptr;
  UINT stride_ = 0;
  DWORD fvf_ = 0;
  FormatoVertice formatoVertice_;
  DWORD zEnable_, relleno_ = D3DFILL_SOLID, sombreado_ = D3DSHADE_GOURAUD, zWrite_ = 1,
                  cull_ = D3DCULL_CCW, zFunc_ = D3DCMP_LESSEQUAL, iluminacion_ = 1;
  DWORD operacion_ = D3DTOP_MODULATE, argumento1_ = D3DTA_TEXTURE, argumento2_ = D3DTA_CURRENT,
        filtroMag_ = D3DTEXF_POINT, filtroMin_ = D3DTEXF_POINT, filtroMip_ = D3DTEXF_NONE;
  DWORD operacionAlfa_ = D3DTOP_SELECTARG1, argumentoAlfa1_ = D3DTA_TEXTURE,
        argumentoAlfa2_ = D3DTA_CURRENT;
  DWORD alfaTest_ = 0, alfaFuncion_ = D3DCMP_ALWAYS, alfaReferencia_ = 0;
  DWORD mezcla_ = 0, mezclaOrigen_ = D3DBLEND_ONE, mezclaDestino_ = D3DBLEND_ZERO;
  D3DMATRIX mundo_, vista_, proyeccion_;
  std::uint64_t generacion_ = 0;  // bumped by every transform change
  std::uint64_t generacionWvp_ = ~std::uint64_t{0};
  float wvp_[16];
  bool enEscena_ = false;

  ColaDibujoGL cola_;
  EstadoGL estado_;

  EstadisticasD3D8GL estadisticas_;
};

}  // namespace gl8
