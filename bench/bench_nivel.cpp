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

#include <memory>
#include <string>
#include <vector>

#include "geometry/dxLoteCaras.h"
#include "niveles.h"
#include "preparacion.h"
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

  bool Abrir(benchmark::State& estado, const std::string& ruta) {
    visor = AbrirEnVentana(estado, ruta);
    if (!visor) return false;
    std::string motivo;
    if (!dibujo.ConstruirNivel(visor->nivel, false, &visor->Dispositivo(), &motivo) ||
        dibujo.Lote().Vacio()) {
      estado.SkipWithError(motivo.empty() ? "un nivel sin caras" : motivo.c_str());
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
  if (!escena.Abrir(estado, ruta)) return;
  for (auto _ : estado) {
    escena.dibujo.Dibujar(escena.Dispositivo(), escena.vista);
    escena.visor->Ventana().Esperar();
  }
  estado.counters["triangulos"] = static_cast<double>(escena.dibujo.Lote().NumTriangulos());
  estado.counters["tramos"] = static_cast<double>(escena.dibujo.Lote().Tramos().size());
  ContarDibujosGL(estado, escena.Dispositivo());
}

void DibujoUnicoNivel(benchmark::State& estado, const std::string& ruta) {
  EscenaNivel escena;
  if (!escena.Abrir(estado, ruta)) return;
  const dxLoteCaras& lote = escena.dibujo.Lote();
  IDirect3DTexture8* textura = nullptr;
  for (const TramoLote& t : lote.Tramos())
    if (textura == nullptr) textura = t.textura;
  const std::vector<dxVerticeTexColor>& lista = lote.Vertices();
  MedirDibujoUnico(estado, *escena.visor,
                   {lista.data(), lista.size(), sizeof(dxVerticeTexColor), FVF_VERTICE_TEX_COLOR},
                   MundoDeVista(escena.vista), textura, true);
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
