#include "preparacion.h"

#include <cstring>

#include "level/trRechazo.h"
#include "platform/gl/D3D8GL.h"
#include "scene/Cuadro.h"

std::unique_ptr<VisorSinPantalla> CrearVentana(benchmark::State& estado) {
  std::string motivo;
  std::unique_ptr<VisorSinPantalla> visor =
      VisorSinPantalla::Crear(kAnchoPanel, kAltoPanel, &motivo);
  if (!visor) estado.SkipWithError(motivo.c_str());
  return visor;
}

std::unique_ptr<VisorSinPantalla> AbrirEnVentana(benchmark::State& estado,
                                                 const std::string& ruta) {
  std::unique_ptr<VisorSinPantalla> visor = CrearVentana(estado);
  trRechazo rechazo;
  if (visor && !visor->Abrir(ruta.c_str(), false, &rechazo)) {
    estado.SkipWithError(TextoRechazo(rechazo).c_str());
    return nullptr;
  }
  return visor;
}

std::unique_ptr<NivelAbierto> AbrirSinDispositivo(benchmark::State& estado,
                                                  const std::string& ruta) {
  auto nivel = std::make_unique<NivelAbierto>();
  trRechazo rechazo;
  if (!nivel->Abrir(ruta.c_str(), &rechazo)) {
    estado.SkipWithError(TextoRechazo(rechazo).c_str());
    return nullptr;
  }
  return nivel;
}

void ContarDibujosGL(benchmark::State& estado, dxDevice8& dispositivo) {
  EstadisticasD3D8GL e;
  if (LeerEstadisticasD3D8GL(dispositivo.Dispositivo(), &e) && e.presentaciones > 0)
    estado.counters["dibujos_gl"] = static_cast<double>(e.dibujosGL) / e.presentaciones;
}

namespace {

// The states the draw loop sets before every polygon, set once. Left at the
// device's defaults the floor sampled the nearest texel and lit every pixel
// black, which on llvmpipe costs about half as much per pixel as the
// frame's bilinear filtering: so the floor does the frame's work per pixel
// and differs only in being one draw with one page.
void PonerEstados(IDirect3DDevice8* d, bool iluminado) {
  d->SetRenderState(D3DRS_LIGHTING, 0);
  d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  if (iluminado) {
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  } else {
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  }
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  d->SetRenderState(D3DRS_SHADEMODE, iluminado ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
}

}  // namespace

void MedirDibujoUnico(benchmark::State& estado, VisorSinPantalla& visor,
                      const VerticesUnicos& vertices, const D3DXMATRIX& mundo,
                      IDirect3DTexture8* textura, bool iluminado) {
  IDirect3DDevice8* d = visor.Dispositivo().Dispositivo();
  const UINT bytes = static_cast<UINT>(vertices.cantidad * vertices.tamano);
  IDirect3DVertexBuffer8* vb = nullptr;
  BYTE* memoria = nullptr;
  if (vertices.cantidad == 0 ||
      FAILED(d->CreateVertexBuffer(bytes, 0, vertices.fvf, D3DPOOL_DEFAULT, &vb)) ||
      FAILED(vb->Lock(0, bytes, &memoria, 0))) {
    if (vb != nullptr) vb->Release();
    estado.SkipWithError("no vertex buffer");
    return;
  }
  std::memcpy(memoria, vertices.datos, bytes);
  vb->Unlock();
  PonerEstados(d, iluminado);
  for (auto _ : estado) {
    visor.Dispositivo().Limpiar(true);
    d->SetStreamSource(0, vb, vertices.tamano);
    d->SetVertexShader(vertices.fvf);
    d->SetTransform(D3DTS_WORLD, &mundo);
    d->SetTexture(0, textura);
    d->BeginScene();
    d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.cantidad / 3));
    d->EndScene();
    visor.Dispositivo().Presentar();
    visor.Ventana().Esperar();
  }
  estado.counters["triangulos"] = static_cast<double>(vertices.cantidad / 3);
  vb->Release();
  // Back to the draw loop's own colour operation for whatever runs next.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
}
