// The device the viewer draws with: owns the IDirect3DDevice8 that renders
// into the viewport, the clear colour and the camera (a left-handed
// perspective projection and a look-at view with up = +Y). It also creates
// texture pages and uploads and draws polygon buffers.
//
// Every operation that needs the Direct3D device checks that there is one:
// on a device object without it, they return E_FAIL (Limpiar returns 0, as
// always) and call nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/d3dx8.h"

class dxBufferColor8;
class dxBufferTextura;
class dxLoteCaras;
class dxVentanaAdicional;

// One material pass of a buffer's faces: those without a game material,
// the alpha-tested cut-outs, or the additive ones (DIBUJO_ALFA_PRUEBA,
// DIBUJO_ADITIVO).
enum class PasadaMaterial { Opacas, Recortes, Aditivas };

class dxDevice8 {
 public:
  dxDevice8();
  // Releases the Direct3D device if one is held.
  ~dxDevice8();
  dxDevice8(const dxDevice8&) = delete;
  dxDevice8& operator=(const dxDevice8&) = delete;

  IDirect3DDevice8* Dispositivo() const { return dispositivo; }
  // Takes over the reference; a device already held is released first.
  void PonerDispositivo(IDirect3DDevice8* d);

  // Clears the colour target to the clear colour; with `profundidad` also
  // enables depth testing and clears depth to 1.0 (no clear at all in this
  // frame if enabling depth testing fails). Always 0.
  HRESULT Limpiar(std::uint8_t profundidad);
  // Only the low 8 bits of each component count. Returns 0.
  HRESULT PonerColorFondo(std::int32_t r, std::int32_t g, std::int32_t b);
  D3DCOLOR ColorFondo() const { return D3DCOLOR_XRGB(rojo, verde, azul); }
  // E_FAIL for any failure of Present, else its result.
  HRESULT Presentar();
  // What has been drawn since the last present, read from the back buffer:
  // `*rgba` gets ancho x alto RGBA pixels, 8 bits each, top row first,
  // opaque. False, with `*rgba` empty, when it cannot be read.
  bool LeerImagen(std::int32_t* ancho, std::int32_t* alto, std::vector<std::uint8_t>* rgba);
  // Note the argument order: near, far, aspect, vertical field of view.
  HRESULT PonerProyeccion(float cerca, float lejos, float aspecto, float campoVision);
  // Set the eye or the look-at point, keeping the other, and rebuild the view.
  HRESULT PonerOjo(float x, float y, float z);
  HRESULT PonerObjetivo(float x, float y, float z);

  const D3DXMATRIX& Proyeccion() const { return proyeccion; }
  const D3DXMATRIX& Vista() const { return vista; }
  const D3DXVECTOR3& Ojo() const { return ojo; }
  const D3DXVECTOR3& Objetivo() const { return objetivo; }

  // A new 256-wide page texture filled from `bytes` (rows top first, no gaps),
  // owned by the caller; null on any failure. Formats D3DFMT_X8R8G8B8 and
  // D3DFMT_A8R8G8B8 (4 bytes a texel), D3DFMT_X1R5G5B5 and D3DFMT_A1R5G5B5
  // (2 bytes); `bytes` must hold ancho x alto texels of that size.
  IDirect3DTexture8* CrearTextura(std::int32_t ancho, std::int32_t alto, std::int32_t formato,
                                  const void* bytes);

  // Packs the buffer and copies the packed vertices into a new vertex buffer
  // that the buffer then owns. E_FAIL when there is nothing new to pack or the
  // vertex buffer cannot be created or locked; the buffer then holds no new
  // vertex buffer and keeps its changes to upload.
  HRESULT SubirBuffer(dxBufferColor8* buffer);

  // Draws an uploaded buffer polygon by polygon with the states its flags ask
  // for, using (and then resetting to identity) the buffer's world matrix.
  // Polygons with a game material (DIBUJO_ALFA_PRUEBA, DIBUJO_ADITIVO) come
  // after the opaque ones: the alpha-tested, then the additive, each pass in
  // packing order; render states those passes change are back to Direct3D's
  // defaults at the end. Mode 2 draws every polygon, in packing order, as
  // untextured wireframe.
  HRESULT DibujarBuffer(dxBufferTextura* buffer, std::int32_t modo);

  // Draws only the polygons of one material pass of an uploaded buffer, in
  // packing order, with the buffer's world matrix (then reset to identity)
  // and the states DibujarBuffer gives that pass, back to Direct3D's
  // defaults at the end; several buffers drawn pass by pass thus blend over
  // everything opaque of all of them. A buffer with no polygon of the pass
  // only has its world matrix reset: nothing is called. Mode 2 is not a
  // pass (DibujarBuffer draws every polygon then).
  HRESULT DibujarPasada(dxBufferTextura* buffer, PasadaMaterial pasada, std::int32_t modo);

  // Copies a grouped batch's vertices into a new vertex buffer
  // (FVF_VERTICE_TEX_COLOR) that the batch then owns. E_FAIL for an empty
  // batch or when the vertex buffer cannot be created or locked.
  HRESULT SubirLote(dxLoteCaras* lote);

  // Draws the runs of one material pass of an uploaded batch with world
  // matrix `mundo`: one triangle list per run, with the states DibujarPasada
  // gives that pass and the run's cull mode and page. A lit run is drawn
  // texel x diffuse colour x kEscalaLuzSala (stage 0 modulating the texture
  // by the diffuse colour, doubled for a scale of 2), Gouraud-shaded; an
  // unlit run as the polygon buffers draw, the texel alone. Mode 2 draws
  // every run of the pass as untextured wireframe. Render states the pass
  // changes are back to Direct3D's defaults at the end; nothing is called
  // for a pass with no run.
  HRESULT DibujarLote(const dxLoteCaras& lote, const D3DXMATRIX& mundo, PasadaMaterial pasada,
                      std::int32_t modo);

  // Whether packed polygon flags `flags` belong to `pasada`.
  static bool EnPasada(DWORD flags, PasadaMaterial pasada);

  // A further viewport on this device, drawing with its pages and buffers:
  // an additional swap chain of ancho x alto presenting into `ventana`, with
  // a depth buffer of its size. Null when the device cannot make one. It
  // must go before the device, and while it is not the destination.
  dxVentanaAdicional* CrearVentanaAdicional(HWND ventana, std::int32_t ancho, std::int32_t alto);
  // Where frames go from now on: `ventana`'s back buffer (clears, draws,
  // Presentar presents into its window, LeerImagen reads it), or with null
  // the device's own again. The projection and the camera belong to the
  // destination: the caller sets `ventana`'s after choosing it, and going
  // back to the device's own puts back those it had. E_FAIL, changing
  // nothing, when the device refuses.
  HRESULT PonerDestino(dxVentanaAdicional* ventana);
  dxVentanaAdicional* Destino() const { return destinoActual; }

 private:
  HRESULT ActualizarVista();
  // The stream, the vertex shader, the fixed states and the buffer's world
  // matrix of a draw; false when the stream or the shader is refused.
  bool PrepararBuffer(dxBufferTextura& buffer);

  IDirect3DDevice8* dispositivo;
  dxVentanaAdicional* destinoActual = nullptr;
  // The device's own projection and view while another destination is set.
  D3DXMATRIX proyeccionPropia, vistaPropia;
  D3DXVECTOR3 ojoPropio, objetivoPropio;
  std::int32_t rojo, verde, azul;
  D3DXMATRIX proyeccion;
  D3DXMATRIX vista;
  D3DXVECTOR3 objetivo;
  D3DXVECTOR3 ojo;
};

// What CrearVentanaAdicional makes; its size is its back buffer's.
class dxVentanaAdicional {
 public:
  ~dxVentanaAdicional();
  dxVentanaAdicional(const dxVentanaAdicional&) = delete;
  dxVentanaAdicional& operator=(const dxVentanaAdicional&) = delete;
  std::int32_t Ancho() const { return ancho; }
  std::int32_t Alto() const { return alto; }

 private:
  friend class dxDevice8;
  dxVentanaAdicional() = default;

  IDirect3DSwapChain8* cadena = nullptr;
  IDirect3DSurface8* trasero = nullptr;
  IDirect3DSurface8* profundidad = nullptr;
  std::int32_t ancho = 0, alto = 0;
};
