// Drawing a whole level with the OpenGL implementation, against a floor
// measured in the same run:
//
// - cuadro_nivel/<level>: one level frame (NivelDibujado::Dibujar: clear,
//   the opaque, cut-out and additive runs of its rooms, placed statics and
//   items, present), fitted, into the 321 x 385 offscreen window.
//   Floor dibujo_unico_nivel/<level>: clear, the same triangles held in one
//   vertex buffer, drawn as one lit triangle list with one texture, present.
//   Both wait for the GPU to finish, so the rasterising is measured too.
//
// The ratio level_frame_vs_single_draw compares them on the real level
// whose rooms have the most faces.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "geometry/dxLoteCaras.h"
#include "niveles.h"
#include "platform/gl/D3D8GL.h"
#include "ratios.h"
#include "scene/DibujoObjeto.h"
#include "scene/NivelDibujado.h"
#include "scene/VisorSinPantalla.h"

namespace {

// A level opened as the viewer opens it, built whole and fitted.
struct EscenaNivel {
  std::unique_ptr<VisorSinPantalla> visor;
  NivelDibujado dibujo;
  VistaMesh vista;

  bool Abrir(const std::string& ruta, std::string* motivo) {
    visor = VisorSinPantalla::Crear(kAnchoPanel, kAltoPanel, motivo);
    if (!visor) return false;
    trRechazo rechazo;
    if (!visor->Abrir(ruta.c_str(), false, &rechazo)) {
      *motivo = TextoRechazo(rechazo);
      return false;
    }
    if (!dibujo.ConstruirNivel(visor->nivel, false, &visor->Dispositivo(), motivo)) return false;
    if (dibujo.Lote().Vacio()) {
      *motivo = "un nivel sin caras";
      return false;
    }
    SeleccionarObjeto(visor->Dispositivo());
    dibujo.Encuadrar(AspectoVentana(kAnchoFormulario, kAltoFormulario), &vista);
    return true;
  }
  dxDevice8& Dispositivo() { return visor->Dispositivo(); }
};

void CuadroNivel(benchmark::State& estado, const std::string& ruta) {
  EscenaNivel escena;
  std::string motivo;
  if (!escena.Abrir(ruta, &motivo)) {
    estado.SkipWithError(motivo.c_str());
    return;
  }
  for (auto _ : estado) {
    escena.dibujo.Dibujar(escena.Dispositivo(), escena.vista);
    escena.visor->Ventana().Esperar();
  }
  estado.counters["triangulos"] = static_cast<double>(escena.dibujo.Lote().NumTriangulos());
  estado.counters["tramos"] = static_cast<double>(escena.dibujo.Lote().Tramos().size());
  EstadisticasD3D8GL e;
  if (LeerEstadisticasD3D8GL(escena.Dispositivo().Dispositivo(), &e) && e.presentaciones > 0)
    estado.counters["dibujos_gl"] = static_cast<double>(e.dibujosGL) / e.presentaciones;
}

void DibujoUnicoNivel(benchmark::State& estado, const std::string& ruta) {
  EscenaNivel escena;
  std::string motivo;
  if (!escena.Abrir(ruta, &motivo)) {
    estado.SkipWithError(motivo.c_str());
    return;
  }
  IDirect3DDevice8* d = escena.Dispositivo().Dispositivo();
  const dxLoteCaras& lote = escena.dibujo.Lote();
  IDirect3DTexture8* textura = nullptr;
  for (const TramoLote& t : lote.Tramos())
    if (textura == nullptr) textura = t.textura;
  const std::vector<dxVerticeTexColor>& lista = lote.Vertices();
  const UINT bytes = static_cast<UINT>(lista.size() * sizeof(dxVerticeTexColor));
  IDirect3DVertexBuffer8* vb = nullptr;
  BYTE* memoria = nullptr;
  if (lista.empty() ||
      FAILED(d->CreateVertexBuffer(bytes, 0, FVF_VERTICE_TEX_COLOR, D3DPOOL_DEFAULT, &vb)) ||
      FAILED(vb->Lock(0, bytes, &memoria, 0))) {
    estado.SkipWithError("no vertex buffer");
    return;
  }
  std::memcpy(memoria, lista.data(), bytes);
  vb->Unlock();
  const VistaMesh& v = escena.vista;
  D3DXMATRIX escala, cabeceo, giro, pan, mundo;
  D3DXMatrixScaling(&escala, v.escala, v.escala, v.escala);
  D3DXMatrixRotationX(&cabeceo, v.rotX);
  D3DXMatrixRotationY(&giro, v.rotY);
  D3DXMatrixTranslation(&pan, v.panX, v.panY, 0);
  D3DXMatrixMultiply(&mundo, &escala, &cabeceo);
  D3DXMatrixMultiply(&mundo, &mundo, &giro);
  D3DXMatrixMultiply(&mundo, &mundo, &pan);
  // The states of a lit run, set once.
  d->SetRenderState(D3DRS_LIGHTING, 0);
  d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  for (auto _ : estado) {
    escena.Dispositivo().Limpiar(true);
    d->SetStreamSource(0, vb, sizeof(dxVerticeTexColor));
    d->SetVertexShader(FVF_VERTICE_TEX_COLOR);
    d->SetTransform(D3DTS_WORLD, &mundo);
    d->SetTexture(0, textura);
    d->BeginScene();
    d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(lista.size() / 3));
    d->EndScene();
    escena.Dispositivo().Presentar();
    escena.visor->Ventana().Esperar();
  }
  estado.counters["triangulos"] = static_cast<double>(lista.size() / 3);
  vb->Release();
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
}

// The real level whose rooms have the most faces, read without a device;
// empty without one.
std::string NivelConMasCaras() {
  std::string mejor;
  std::size_t caras = 0;
  for (const NivelBanco& n : NivelesBanco()) {
    if (n.nombre == "generado") continue;
    NivelAbierto nivel;
    if (!nivel.Abrir(n.ruta.c_str(), nullptr)) continue;
    std::size_t suma = 0;
    for (const trSalaNivel& s : nivel.salas.salas) suma += s.caras.size();
    if (suma > caras) {
      caras = suma;
      mejor = n.nombre;
    }
  }
  return mejor;
}

bool Registrar() {
  for (const NivelBanco& n : NivelesBanco()) {
    benchmark::RegisterBenchmark(("cuadro_nivel/" + n.nombre).c_str(), CuadroNivel, n.ruta)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("dibujo_unico_nivel/" + n.nombre).c_str(), DibujoUnicoNivel,
                                 n.ruta)
        ->Unit(benchmark::kMicrosecond);
  }
  const std::string mayor = NivelConMasCaras();
  if (!mayor.empty())
    RegistrarRatio("level_frame_vs_single_draw", "cuadro_nivel/" + mayor,
                   "dibujo_unico_nivel/" + mayor);
  return true;
}

const bool registrado = Registrar();

}  // namespace
