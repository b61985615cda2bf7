/*
 * Wraps one IDirect3DDevice8 for the viewer. It clears, presents and reads back the current
 * target, keeps the camera, fills texture pages, uploads vertex data and draws polygon buffers and
 * face batches. Every draw sets the stream and fixed states, then applies per-pass states from the
 * helpers in the anonymous namespaces around a per-polygon or per-run loop, between BeginScene and
 * EndScene. The device, the current destination and the camera are shared by all methods.
 * PonerDestino saves the device's own projection and view when leaving it for an additional window
 * and puts them back on return. DibujarLote refuses a batch that SubirLote has not given a vertex
 * buffer.
 */
#include "render/dxDevice8.h"

#include <cstring>

#include "geometry/dxBufferTextura.h"
#include "geometry/dxLoteCaras.h"
#include "level/trSalas.h"

// Eye and target both start at the origin and both matrices start as identity, until
// PonerProyeccion, PonerOjo or PonerObjetivo replace them.
dxDevice8::dxDevice8()
    : dispositivo(nullptr), rojo(0), verde(0), azul(0), objetivo(0, 0, 0), ojo(0, 0, 0) {
  D3DXMatrixIdentity(&proyeccion);
  D3DXMatrixIdentity(&vista);
}

// The device's own target is restored first, because PonerDestino needs the device to do it; only
// then is the device reference dropped.
dxDevice8::~dxDevice8() {
  PonerDestino(nullptr);
  PonerDispositivo(nullptr);
}

// Passing the pointer already held releases nothing, so its single reference survives; passing
// null releases the device and leaves none.
void dxDevice8::PonerDispositivo(IDirect3DDevice8* d) {
  if (dispositivo != nullptr && dispositivo != d) dispositivo->Release();
  dispositivo = d;
}

HRESULT dxDevice8::Limpiar(std::uint8_t profundidad) {
  if (dispositivo == nullptr) return 0;
  DWORD banderas = D3DCLEAR_TARGET;
  if (profundidad) {
    if (FAILED(dispositivo->SetRenderState(D3DRS_ZENABLE, 1))) return 0;
    banderas |= D3DCLEAR_ZBUFFER;
  }
  // A rect count of 0 with no rects clears the whole viewport of whatever target is current, so
  // after PonerDestino this clears the additional window's surfaces.
  dispositivo->Clear(0, nullptr, banderas, ColorFondo(), 1.0f, 0);
  return 0;
}

HRESULT dxDevice8::PonerColorFondo(std::int32_t r, std::int32_t g, std::int32_t b) {
  rojo = r;
  verde = g;
  azul = b;
  return 0;
}

HRESULT dxDevice8::Presentar() {
  if (dispositivo == nullptr) return E_FAIL;
  // The device's own Present shows only its implicit swap chain, so a window destination must
  // present through its own chain.
  const HRESULT hr = destinoActual != nullptr
                         ? destinoActual->cadena->Present(nullptr, nullptr, nullptr, nullptr)
                         : dispositivo->Present(nullptr, nullptr, nullptr, nullptr);
  // Every failure code collapses to E_FAIL, while success codes pass through unchanged.
  return FAILED(hr) ? E_FAIL : hr;
}

bool dxDevice8::LeerImagen(std::int32_t* ancho, std::int32_t* alto,
                           std::vector<std::uint8_t>* rgba) {
  // Emptied first, so every early false return leaves `*rgba` empty as the header promises.
  rgba->clear();
  IDirect3DSurface8* trasero = nullptr;
  if (dispositivo == nullptr) return false;
  if (destinoActual != nullptr) {
    trasero = destinoActual->trasero;
    // GetBackBuffer hands out an added reference, so the destination's surface gets one too; the
    // single Release at the end then balances both branches.
    trasero->AddRef();
  } else if (FAILED(dispositivo->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &trasero)) ||
             trasero == nullptr) {
    return false;
  }
  D3DSURFACE_DESC desc{};
  D3DLOCKED_RECT bloqueado{};
  // Short-circuiting means LockRect runs only when the format and size checks pass, so UnlockRect
  // below is reached only for a locked surface.
  const bool legible = SUCCEEDED(trasero->GetDesc(&desc)) &&
                       (desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8) &&
                       desc.Width > 0 && desc.Height > 0 &&
                       SUCCEEDED(trasero->LockRect(&bloqueado, nullptr, D3DLOCK_READONLY));
  if (legible) {
    rgba->resize(static_cast<std::size_t>(desc.Width) * desc.Height * 4);
    for (UINT y = 0; y < desc.Height; ++y) {
      // Pitch can exceed Width times 4. With width 100 and pitch 512, row 2 starts at byte 1024,
      // not 800.
      const BYTE* fila = static_cast<const BYTE*>(bloqueado.pBits) +
                         static_cast<std::size_t>(y) * static_cast<std::size_t>(bloqueado.Pitch);
      std::uint8_t* destino = &(*rgba)[static_cast<std::size_t>(y) * desc.Width * 4];
      // X8R8G8B8 lies in memory as B, G, R, X.
      for (UINT x = 0; x < desc.Width; ++x) {
        // Swaps red and blue and forces alpha opaque. A pixel stored 10, 20, 30, X becomes 30, 20,
        // 10, 255.
        destino[4 * x] = fila[4 * x + 2];
        destino[4 * x + 1] = fila[4 * x + 1];
        destino[4 * x + 2] = fila[4 * x];
        destino[4 * x + 3] = 255;
      }
    }
    trasero->UnlockRect();
    *ancho = static_cast<std::int32_t>(desc.Width);
    *alto = static_cast<std::int32_t>(desc.Height);
  }
  trasero->Release();
  return legible;
}

HRESULT dxDevice8::PonerProyeccion(float cerca, float lejos, float aspecto, float campoVision) {
  D3DXMatrixIdentity(&proyeccion);
  // The matrix is kept even without a device, so Proyeccion() and the save in PonerDestino still
  // see it.
  D3DXMatrixPerspectiveFovLH(&proyeccion, campoVision, aspecto, cerca, lejos);
  if (dispositivo != nullptr) dispositivo->SetTransform(D3DTS_PROJECTION, &proyeccion);
  return 0;
}

HRESULT dxDevice8::ActualizarVista() {
  const D3DXVECTOR3 arriba(0, 1, 0);
  // The view is rebuilt and stored before the device check, so the camera stays current even when
  // E_FAIL is returned.
  D3DXMatrixLookAtLH(&vista, &ojo, &objetivo, &arriba);
  if (dispositivo == nullptr) return E_FAIL;
  return dispositivo->SetTransform(D3DTS_VIEW, &vista);
}

HRESULT dxDevice8::PonerOjo(float x, float y, float z) {
  ojo = D3DXVECTOR3(x, y, z);
  return ActualizarVista();
}

HRESULT dxDevice8::PonerObjetivo(float x, float y, float z) {
  objetivo = D3DXVECTOR3(x, y, z);
  return ActualizarVista();
}

IDirect3DTexture8* dxDevice8::CrearTextura(std::int32_t ancho, std::int32_t alto,
                                           std::int32_t formato, const void* bytes) {
  std::int32_t bytesTexel;
  // An unsupported format is rejected before any other argument is looked at.
  if (formato == D3DFMT_X8R8G8B8 || formato == D3DFMT_A8R8G8B8)
    bytesTexel = 4;
  else if (formato == D3DFMT_X1R5G5B5 || formato == D3DFMT_A1R5G5B5)
    bytesTexel = 2;
  else
    return nullptr;
  if (dispositivo == nullptr || bytes == nullptr || ancho <= 0 || alto <= 0) return nullptr;

  IDirect3DTexture8* textura = nullptr;
  // Mip levels 0 asks D3DX for a full chain, but only level 0 is locked and filled below.
  if (FAILED(D3DXCreateTexture(dispositivo, ancho, alto, 0, 0, static_cast<D3DFORMAT>(formato),
                               D3DPOOL_MANAGED, &textura)) ||
      textura == nullptr)
    return nullptr;
  D3DLOCKED_RECT bloqueo{};
  if (FAILED(textura->LockRect(0, &bloqueo, nullptr, 0)) || bloqueo.pBits == nullptr) {
    // An empty page would draw as garbage; no page draws untextured instead.
    textura->Release();
    return nullptr;
  }
  const std::size_t fila = static_cast<std::size_t>(ancho) * bytesTexel;
  const auto* origen = static_cast<const unsigned char*>(bytes);
  auto* destino = static_cast<unsigned char*>(bloqueo.pBits);
  // With tight rows a single copy suffices. For 256 texels of 4 bytes, fila is 1024, and a pitch
  // of 1024 copies 1024 times alto bytes at once.
  if (bloqueo.Pitch == static_cast<INT>(fila)) {
    std::memcpy(destino, origen, fila * alto);
  } else {
    // Otherwise each source row of fila bytes goes to y times Pitch in the locked page.
    for (std::int32_t y = 0; y < alto; ++y)
      std::memcpy(destino + static_cast<std::size_t>(y) * bloqueo.Pitch, origen + y * fila, fila);
  }
  textura->UnlockRect(0);
  return textura;
}

HRESULT dxDevice8::SubirBuffer(dxBufferColor8* buffer) {
  if (dispositivo == nullptr || buffer == nullptr) return E_FAIL;
  if (buffer->Empaquetar() == -1) return E_FAIL;
  // Vertex count times stride. For example, 300 vertices of stride 24 give 7200 bytes.
  const UINT longitud = static_cast<UINT>(buffer->NumVertices() * buffer->ObtenerStride());
  IDirect3DVertexBuffer8* vb = nullptr;
  if (FAILED(dispositivo->CreateVertexBuffer(longitud, 0, buffer->ObtenerFVF(), D3DPOOL_DEFAULT,
                                             &vb)) ||
      vb == nullptr)
    return E_FAIL;
  BYTE* memoria = nullptr;
  if (FAILED(vb->Lock(0, longitud, &memoria, 0)) || memoria == nullptr) {
    vb->Release();
    return E_FAIL;
  }
  std::memcpy(memoria, buffer->DatosVertices(), longitud);
  vb->Unlock();
  // The vertex buffer is handed over and the changes cleared only after a successful copy, so
  // every earlier failure leaves the changes pending.
  buffer->FijarVertexBuffer(vb);
  buffer->LimpiarCambios();
  return 0;
}

namespace {
// Both game-material bits, used to tell opaque faces from material faces.
constexpr DWORD kMaterial = DIBUJO_ALFA_PRUEBA | DIBUJO_ADITIVO;

// Which faces a pass of the draw loop draws.
enum class Pasada { Todas, Opacas, AlfaPrueba, Aditivas };

// Sorts each face into exactly one material pass. No material bit means Opacas, the alpha-test bit
// alone means AlfaPrueba, and any face with the additive bit, even with the alpha-test bit too,
// means Aditivas. Todas accepts all faces.
bool EnPasada(DWORD f, Pasada pasada) {
  switch (pasada) {
    case Pasada::Todas:
      return true;
    case Pasada::Opacas:
      return (f & kMaterial) == 0;
    case Pasada::AlfaPrueba:
      return (f & kMaterial) == DIBUJO_ALFA_PRUEBA;
    case Pasada::Aditivas:
      return (f & DIBUJO_ADITIVO) != 0;
  }
  // Reached only for a value outside the enumerators.
  return false;
}

Pasada DePasadaMaterial(PasadaMaterial p) {
  switch (p) {
    case PasadaMaterial::Opacas:
      return Pasada::Opacas;
    case PasadaMaterial::Recortes:
      return Pasada::AlfaPrueba;
    case PasadaMaterial::Aditivas:
      return Pasada::Aditivas;
  }
  // Reached only for a value outside the enumerators.
  return Pasada::Opacas;
}

// The states of a game material that stay for a whole pass.
void EstadosPasada(IDirect3DDevice8* d, Pasada pasada) {
  // Texels of alpha 0 are cut-outs; pages hold alpha 0 or 255 only, so
  // half way keeps a filtered edge where the nearer texel puts it.
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  d->SetRenderState(D3DRS_ALPHAREF, 0x80);
  // Additive faces keep the alpha test set above, so their cut-out texels add nothing. ONE/ONE
  // gives source plus destination, so 100 over 200 saturates at 255.
  if (pasada == Pasada::Aditivas) {
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // What is behind stays visible through it, and so does what is drawn
    // after it behind it.
    d->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  }
}

// Direct3D's defaults again, for whatever is drawn next.
void QuitarEstadosMaterial(IDirect3DDevice8* d) {
  // ALPHAFUNC, ALPHAREF and the blend factors keep their values but have no effect while the test
  // and blending are off.
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
}

// Draws packed polygon `i`, whose vertices start at `inicio`, with the
// states its flags ask for.
void DibujarPoligono(IDirect3DDevice8* d, const dxBufferTextura& buffer, std::int32_t i,
                     UINT inicio, std::int32_t modo) {
  // Cull is reset to none for each polygon; when both cull bits are set, CCW wins because it is
  // applied last.
  const DWORD f = buffer.FlagsPoligono(i);
  d->SetRenderState(D3DRS_FILLMODE, (f & DIBUJO_ALAMBRE) ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  if (!(f & DIBUJO_DOBLE_CARA)) {
    if (f & DIBUJO_CULL_CW) d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    if (f & DIBUJO_CULL_CCW) d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  }
  // Stage 0 outputs the texel colour alone, with alpha off, linear filtering and flat shading, for
  // every polygon.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  d->SetTexture(0, (f & DIBUJO_TEXTURA) ? buffer.TexturaPoligono(i) : nullptr);
  // Texel alpha is passed on only for material faces outside wireframe.
  if ((f & kMaterial) && modo != 2) {
    // The alpha test and the blend read the texel's alpha.
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  }
  // Wireframe mode overrides the texture and fill chosen from the flags.
  if (modo == 2) {
    d->SetTexture(0, nullptr);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  }
  // A quad is a 4-vertex strip of 2 triangles; anything else is 3 vertices forming 1 triangle,
  // which matches the advance in DibujarPasada.
  if (f & DIBUJO_CUADRADO)
    d->DrawPrimitive(D3DPT_TRIANGLESTRIP, inicio, 2);
  else
    d->DrawPrimitive(D3DPT_TRIANGLELIST, inicio, 1);
}

// Draws the polygons of one pass in packing order; true when a polygon of
// a later pass was seen.
bool DibujarPasada(IDirect3DDevice8* d, const dxBufferTextura& buffer, Pasada pasada,
                   std::int32_t modo) {
  // Triangles and quads are counted together and indexed in packing order.
  const std::int32_t n = buffer.NumTriangulos() + buffer.NumCuadrados();
  bool otras = false;
  UINT inicio = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const DWORD f = buffer.FlagsPoligono(i);
    if (EnPasada(f, pasada))
      DibujarPoligono(d, buffer, i, inicio, modo);
    else
      otras = true;
    // The start advances for skipped polygons too. For triangle, quad, triangle, the starts are 0,
    // 3 and 7.
    inicio += (f & DIBUJO_CUADRADO) ? 4 : 3;
  }
  // Always false for Todas, since it accepts every polygon.
  return otras;
}
}  // namespace

bool dxDevice8::EnPasada(DWORD flags, PasadaMaterial pasada) {
  return ::EnPasada(flags, DePasadaMaterial(pasada));
}

// Dereferences the device unchecked; both callers test it for null beforehand.
bool dxDevice8::PrepararBuffer(dxBufferTextura& buffer) {
  IDirect3DDevice8* d = dispositivo;
  if (FAILED(d->SetStreamSource(0, buffer.ObtenerVertexBuffer(), buffer.ObtenerStride())))
    return false;
  if (FAILED(d->SetVertexShader(buffer.ObtenerFVF()))) return false;
  d->SetRenderState(D3DRS_LIGHTING, 0);
  d->SetRenderState(D3DRS_ZENABLE, 1);
  const D3DXMATRIX mundo = buffer.ObtenerMundo();
  d->SetTransform(D3DTS_WORLD, &mundo);
  // After the world matrix is set, the buffer's own matrix goes back to identity, so a later draw
  // uses identity unless the caller sets it again.
  buffer.ReiniciarMundo();
  return true;
}

HRESULT dxDevice8::DibujarBuffer(dxBufferTextura* buffer, std::int32_t modo) {
  if (buffer == nullptr || dispositivo == nullptr) return E_FAIL;
  IDirect3DDevice8* d = dispositivo;
  if (!PrepararBuffer(*buffer)) return E_FAIL;

  // A failed BeginScene returns without EndScene; the stream and states set by PrepararBuffer stay
  // set.
  if (FAILED(d->BeginScene())) return E_FAIL;
  // Wireframe shows every edge alike: no materials, one pass.
  if (modo == 2) {
    ::DibujarPasada(d, *buffer, Pasada::Todas, modo);
  } else if (::DibujarPasada(d, *buffer, Pasada::Opacas, modo)) {
    // Faces with a game material go over the opaque ones: a cut-out shows
    // what is behind only once that is drawn, and an additive face adds to
    // it. Without such faces nothing below is called, so a buffer converted
    // without materials draws exactly as the opaque loop alone.
    for (Pasada pasada : {Pasada::AlfaPrueba, Pasada::Aditivas}) {
      // The additive pass adds blending and turns off depth writes on top of the alpha test the
      // cut-out pass already enabled.
      EstadosPasada(d, pasada);
      ::DibujarPasada(d, *buffer, pasada, modo);
    }
    QuitarEstadosMaterial(d);
  }
  return FAILED(d->EndScene()) ? E_FAIL : 0;
}

HRESULT dxDevice8::DibujarPasada(dxBufferTextura* buffer, PasadaMaterial pasadaMaterial,
                                 std::int32_t modo) {
  if (buffer == nullptr || dispositivo == nullptr) return E_FAIL;
  const Pasada pasada = DePasadaMaterial(pasadaMaterial);
  const std::int32_t n = buffer->NumTriangulos() + buffer->NumCuadrados();
  bool alguno = false;
  // The scan stops at the first polygon of the pass.
  for (std::int32_t i = 0; i < n && !alguno; ++i)
    alguno = ::EnPasada(buffer->FlagsPoligono(i), pasada);
  if (!alguno) {
    buffer->ReiniciarMundo();
    return 0;
  }
  IDirect3DDevice8* d = dispositivo;
  if (!PrepararBuffer(*buffer)) return E_FAIL;
  if (FAILED(d->BeginScene())) return E_FAIL;
  // The opaque pass sets no material states; it relies on those QuitarEstadosMaterial leaves
  // behind.
  const bool material = pasada != Pasada::Opacas;
  if (material) EstadosPasada(d, pasada);
  ::DibujarPasada(d, *buffer, pasada, modo);
  if (material) QuitarEstadosMaterial(d);
  return FAILED(d->EndScene()) ? E_FAIL : 0;
}

namespace {

// Stage 0's operation for texel x diffuse x kEscalaLuzSala.
constexpr DWORD OperacionLuz() {
  // Only these three scales map onto a MODULATE operation. With scale 2, texel 100 times diffuse
  // 128/255 times 2 gives about 100, clamped at 255.
  static_assert(kEscalaLuzSala == 1 || kEscalaLuzSala == 2 || kEscalaLuzSala == 4,
                "stage 0 modulates by 1, 2 or 4 only");
  return kEscalaLuzSala == 1   ? DWORD{D3DTOP_MODULATE}
         : kEscalaLuzSala == 2 ? DWORD{D3DTOP_MODULATE2X}
                               : DWORD{D3DTOP_MODULATE4X};
}

}  // namespace

HRESULT dxDevice8::SubirLote(dxLoteCaras* lote) {
  // An empty batch is refused before any vertex buffer is created.
  if (dispositivo == nullptr || lote == nullptr || lote->Vertices().empty()) return E_FAIL;
  const std::vector<dxVerticeTexColor>& v = lote->Vertices();
  const UINT longitud = static_cast<UINT>(v.size() * sizeof(dxVerticeTexColor));
  IDirect3DVertexBuffer8* vb = nullptr;
  if (FAILED(dispositivo->CreateVertexBuffer(longitud, 0, FVF_VERTICE_TEX_COLOR, D3DPOOL_DEFAULT,
                                             &vb)) ||
      vb == nullptr)
    return E_FAIL;
  BYTE* memoria = nullptr;
  if (FAILED(vb->Lock(0, longitud, &memoria, 0)) || memoria == nullptr) {
    vb->Release();
    return E_FAIL;
  }
  // The vertices are copied as they sit in the vector. For example, 600 vertices give 600 times
  // sizeof(dxVerticeTexColor) bytes.
  std::memcpy(memoria, v.data(), longitud);
  vb->Unlock();
  lote->FijarVertexBuffer(vb);
  return 0;
}

HRESULT dxDevice8::DibujarLote(const dxLoteCaras& lote, const D3DXMATRIX& mundo,
                               PasadaMaterial pasadaMaterial, std::int32_t modo) {
  if (dispositivo == nullptr || lote.ObtenerVertexBuffer() == nullptr) return E_FAIL;
  const Pasada pasada = DePasadaMaterial(pasadaMaterial);
  bool alguno = false;
  // Once a run matches, short-circuiting skips the test for the rest.
  for (const TramoLote& t : lote.Tramos()) alguno = alguno || ::EnPasada(t.flags, pasada);
  // Returns before touching the device, so nothing at all is set for a pass with no runs.
  if (!alguno) return 0;
  IDirect3DDevice8* d = dispositivo;
  if (FAILED(d->SetStreamSource(0, lote.ObtenerVertexBuffer(), sizeof(dxVerticeTexColor))) ||
      FAILED(d->SetVertexShader(FVF_VERTICE_TEX_COLOR)))
    return E_FAIL;
  d->SetRenderState(D3DRS_LIGHTING, 0);
  d->SetRenderState(D3DRS_ZENABLE, 1);
  d->SetTransform(D3DTS_WORLD, &mundo);
  if (FAILED(d->BeginScene())) return E_FAIL;
  // Unlike DibujarPasada, wireframe mode here gets neither the alpha test nor blending.
  const bool material = pasada != Pasada::Opacas && modo != 2;
  if (material) EstadosPasada(d, pasada);
  // These stage states hold for every run; the diffuse argument is read only when the operation
  // modulates.
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  for (const TramoLote& t : lote.Tramos()) {
    // Runs of other passes and runs with no triangles are skipped.
    if (!::EnPasada(t.flags, pasada) || t.triangulos == 0) continue;
    d->SetRenderState(D3DRS_FILLMODE, modo == 2 || (t.flags & DIBUJO_ALAMBRE)
                                          ? D3DFILL_WIREFRAME
                                          : D3DFILL_SOLID);
    // The cull mode is worked out locally and set once; when both cull bits are set, CCW wins.
    DWORD cull = D3DCULL_NONE;
    if (!(t.flags & DIBUJO_DOBLE_CARA)) {
      if (t.flags & DIBUJO_CULL_CW) cull = D3DCULL_CW;
      if (t.flags & DIBUJO_CULL_CCW) cull = D3DCULL_CCW;
    }
    d->SetRenderState(D3DRS_CULLMODE, cull);
    // Lighting is dropped in wireframe mode, which draws flat and untextured.
    const bool luz = t.luz && modo != 2;
    d->SetTextureStageState(0, D3DTSS_COLOROP, luz ? OperacionLuz() : DWORD{D3DTOP_SELECTARG1});
    d->SetRenderState(D3DRS_SHADEMODE, luz ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
    if (material) {
      // The alpha test and the blend read the texel's alpha.
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    } else {
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    d->SetTexture(0, modo == 2 ? nullptr : t.textura);
    d->DrawPrimitive(D3DPT_TRIANGLELIST, t.inicio, t.triangulos);
  }
  // Stage 0 back to what the polygon buffers' loop expects.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  if (material) QuitarEstadosMaterial(d);
  return FAILED(d->EndScene()) ? E_FAIL : 0;
}

// Each pointer can be null when CrearVentanaAdicional failed partway, which lets it delete a
// half-built window. Release runs in reverse order of creation.
dxVentanaAdicional::~dxVentanaAdicional() {
  if (profundidad != nullptr) profundidad->Release();
  if (trasero != nullptr) trasero->Release();
  if (cadena != nullptr) cadena->Release();
}

dxVentanaAdicional* dxDevice8::CrearVentanaAdicional(HWND ventana, std::int32_t ancho,
                                                     std::int32_t alto) {
  if (dispositivo == nullptr || ventana == nullptr || ancho <= 0 || alto <= 0) return nullptr;
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = static_cast<UINT>(ancho);
  pp.BackBufferHeight = static_cast<UINT>(alto);
  // The back buffer is windowed, 32-bit and single, discarded on present, the same format
  // LeerImagen can read.
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = ventana;
  pp.Windowed = 1;
  auto* nueva = new dxVentanaAdicional();
  nueva->ancho = ancho;
  nueva->alto = alto;
  // Each step runs only after the previous one succeeded; on any failure, delete releases whatever
  // was already made.
  if (FAILED(dispositivo->CreateAdditionalSwapChain(&pp, &nueva->cadena)) ||
      nueva->cadena == nullptr ||
      FAILED(nueva->cadena->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &nueva->trasero)) ||
      nueva->trasero == nullptr ||
      FAILED(dispositivo->CreateDepthStencilSurface(pp.BackBufferWidth, pp.BackBufferHeight,
                                                    D3DFMT_D24X8, D3DMULTISAMPLE_NONE,
                                                    &nueva->profundidad)) ||
      nueva->profundidad == nullptr) {
    delete nueva;
    return nullptr;
  }
  return nueva;
}

HRESULT dxDevice8::PonerDestino(dxVentanaAdicional* ventana) {
  // Asking for the current destination succeeds even without a device.
  if (ventana == destinoActual) return 0;
  if (dispositivo == nullptr) return E_FAIL;
  if (ventana != nullptr) {
    if (FAILED(dispositivo->SetRenderTarget(ventana->trasero, ventana->profundidad)))
      return E_FAIL;
    // The device's own camera is saved only when leaving it, so moving from one window to another
    // keeps the saved copy intact.
    if (destinoActual == nullptr) {
      proyeccionPropia = proyeccion;
      vistaPropia = vista;
      ojoPropio = ojo;
      objetivoPropio = objetivo;
    }
    // The transforms are left alone here; the caller sets the window's camera afterwards.
    destinoActual = ventana;
    return 0;
  }
  IDirect3DSurface8* trasero = nullptr;
  IDirect3DSurface8* profundidad = nullptr;
  HRESULT hr = dispositivo->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &trasero);
  if (SUCCEEDED(hr)) hr = dispositivo->GetDepthStencilSurface(&profundidad);
  if (SUCCEEDED(hr)) hr = dispositivo->SetRenderTarget(trasero, profundidad);
  // The references from the Get calls are released whether or not the switch succeeded.
  if (profundidad != nullptr) profundidad->Release();
  if (trasero != nullptr) trasero->Release();
  // On failure, destinoActual and the camera stay as they were.
  if (FAILED(hr)) return E_FAIL;
  destinoActual = nullptr;
  proyeccion = proyeccionPropia;
  vista = vistaPropia;
  ojo = ojoPropio;
  objetivo = objetivoPropio;
  // Re-applied to the device so the next draws use its own camera again.
  dispositivo->SetTransform(D3DTS_PROJECTION, &proyeccion);
  dispositivo->SetTransform(D3DTS_VIEW, &vista);
  return 0;
}
