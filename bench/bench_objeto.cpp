// Drawing a whole object with the OpenGL implementation, against a floor
// measured in the same run:
//
// - cuadro_objeto/<level>: one object frame (DibujarObjeto: clear, each
//   material pass over the pieces, present) of the level's moveable with the
//   most pieces, at rest and fitted, into the 321 x 385 offscreen window.
//   Floor dibujo_unico_objeto/<level>: clear, the same triangles placed by
//   their pieces beforehand and held in one vertex buffer, drawn as one
//   triangle list with one texture and the draw loop's states, present.
//   Both wait for the GPU to finish, so the rasterising is measured too.
// - cuadro_animado/<level>: the same moveable playing as the Objects window
//   plays it: each frame one game frame on along its animations from the
//   first (following the next animation), posed at that frame about the
//   rest pose's box centre, then drawn. Floor cuadro_reposo/<level>: the
//   same object at rest, centred and fitted the same way, drawn.
// - encuadre_objeto/<level>: F on that moveable at rest, from no turn, in
//   an 800 x 600 viewport: the fit with its check of the turn (the turns
//   Fit tries, measured for how much of the faces they show). Floor
//   encuadre_sin_giro/<level>: the same fit with no check (a size of 0).
// - encuadre_animacion/<level>: F with its first animation chosen, every
//   game frame posed and fitted as one. Floor encuadre_objeto/<level>.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "geometry/dxBufferTextura.h"
#include "level/Lista_Mesh.h"
#include "niveles.h"
#include "preparacion.h"
#include "ratios.h"
#include "scene/DibujoObjeto.h"
#include "scene/Reproduccion.h"
#include "scene/VisorSinPantalla.h"

namespace {

// A level opened as the viewer opens it, with its moveable of the most
// pieces (among those that can be posed) posed and fitted.
struct EscenaObjeto {
  std::unique_ptr<VisorSinPantalla> visor;
  ObjetoPosado objeto;
  std::int32_t indice = -1;  // the moveable's
  VistaMesh vista;

  bool Abrir(benchmark::State& estado, const std::string& ruta) {
    visor = AbrirEnVentana(estado, ruta);
    if (!visor) return false;
    NivelAbierto& nivel = visor->nivel;
    for (std::size_t i = 0; i < nivel.objetos.movibles.size(); ++i) {
      ObjetoPosado posado;
      if (nivel.objetos.movibles[i].cantidadMeshes > objeto.piezas.size() &&
          PosarObjetoMovible(nivel.nivel, nivel.objetos, static_cast<std::int32_t>(i), &posado,
                             nullptr)) {
        objeto = std::move(posado);
        indice = static_cast<std::int32_t>(i);
      }
    }
    if (objeto.piezas.empty()) {
      estado.SkipWithError("ningún movible que posar");
      return false;
    }
    SeleccionarObjeto(visor->Dispositivo());
    EncuadrarObjeto(objeto, *nivel.lista, AspectoVentana(kAnchoFormulario, kAltoFormulario),
                    &vista);
    return true;
  }
  dxDevice8& Dispositivo() { return visor->Dispositivo(); }
  const Lista_Mesh& Lista() { return *visor->nivel.lista; }
};

void CuadroObjeto(benchmark::State& estado, const std::string& ruta) {
  EscenaObjeto escena;
  if (!escena.Abrir(estado, ruta)) return;
  for (auto _ : estado) {
    DibujarObjeto(escena.Dispositivo(), escena.vista, escena.objeto, escena.Lista());
    escena.visor->Ventana().Esperar();
  }
  estado.counters["piezas"] = static_cast<double>(escena.objeto.piezas.size());
  ContarDibujosGL(estado, escena.Dispositivo());
}

// Every piece's triangles as one list, each vertex placed by its piece as
// the frame places it: a packed quad (a strip of 4) becomes its two
// triangles.
std::vector<dxVerticeTex> TodasLasCaras(const ObjetoPosado& objeto, const Lista_Mesh& lista,
                                        IDirect3DTexture8** textura) {
  std::vector<dxVerticeTex> todas;
  *textura = nullptr;
  for (const PiezaPosada& p : objeto.piezas) {
    const dxBufferTextura* b = p.mesh >= 0 ? lista.ObtenerBuffer(p.mesh) : nullptr;
    if (b == nullptr || b->DatosVertices() == nullptr) continue;
    const D3DXMATRIX m = ColocacionDibujo(p);
    const auto* v = static_cast<const dxVerticeTex*>(b->DatosVertices());
    const auto poner = [&](const dxVerticeTex& o) {
      dxVerticeTex t = o;
      t.x = o.x * m(0, 0) + o.y * m(1, 0) + o.z * m(2, 0) + m(3, 0);
      t.y = o.x * m(0, 1) + o.y * m(1, 1) + o.z * m(2, 1) + m(3, 1);
      t.z = o.x * m(0, 2) + o.y * m(1, 2) + o.z * m(2, 2) + m(3, 2);
      todas.push_back(t);
    };
    std::int32_t a = 0;
    for (std::int32_t i = 0; i < b->NumTriangulos() + b->NumCuadrados(); ++i) {
      if (*textura == nullptr) *textura = b->TexturaPoligono(i);
      if (b->FlagsPoligono(i) & DIBUJO_CUADRADO) {
        for (int k : {0, 1, 2, 2, 1, 3}) poner(v[a + k]);
        a += 4;
      } else {
        for (int k : {0, 1, 2}) poner(v[a + k]);
        a += 3;
      }
    }
  }
  return todas;
}

void DibujoUnicoObjeto(benchmark::State& estado, const std::string& ruta) {
  EscenaObjeto escena;
  if (!escena.Abrir(estado, ruta)) return;
  IDirect3DTexture8* textura = nullptr;
  const std::vector<dxVerticeTex> lista = TodasLasCaras(escena.objeto, escena.Lista(), &textura);
  // The frame's view (scale, pitch, yaw, pan) on top of the placed vertices,
  // so both draw the same pixels.
  MedirDibujoUnico(estado, *escena.visor,
                   {lista.data(), lista.size(), sizeof(dxVerticeTex), FVF_VERTICE_TEX},
                   MundoDeVista(escena.vista), textura, false);
}

// The object of `escena` moved so that its box centre is the origin, fitted
// again, as the Objects window shows it; `*centro` gets that centre.
void CentrarEscena(EscenaObjeto* escena, std::array<double, 3>* centro) {
  *centro = {};
  if (CentroObjeto(escena->objeto, escena->Lista(), centro)) CentrarEn(&escena->objeto, *centro);
  EncuadrarObjeto(escena->objeto, escena->Lista(),
                  AspectoVentana(kAnchoFormulario, kAltoFormulario), &escena->vista);
}

void CuadroReposo(benchmark::State& estado, const std::string& ruta) {
  EscenaObjeto escena;
  if (!escena.Abrir(estado, ruta)) return;
  std::array<double, 3> centro{};
  CentrarEscena(&escena, &centro);
  for (auto _ : estado) {
    DibujarObjeto(escena.Dispositivo(), escena.vista, escena.objeto, escena.Lista());
    escena.visor->Ventana().Esperar();
  }
}

// The scene's moveable centred on its rest pose's box (`centro`), when its
// first animation has frames; otherwise the benchmark is skipped with the
// reason and null is returned.
const trObjetoMovible* CentrarAnimado(benchmark::State& estado, EscenaObjeto* escena,
                                      std::array<double, 3>* centro) {
  CentrarEscena(escena, centro);
  const NivelAbierto& nivel = escena->visor->nivel;
  const trObjetoMovible& movible = nivel.objetos.movibles[static_cast<std::size_t>(escena->indice)];
  if (movible.animaciones.empty() || movible.animaciones[0].cuadros == 0) {
    estado.SkipWithError("el movible no tiene animación");
    return nullptr;
  }
  return &movible;
}

void CuadroAnimado(benchmark::State& estado, const std::string& ruta) {
  EscenaObjeto escena;
  if (!escena.Abrir(estado, ruta)) return;
  std::array<double, 3> centro{};
  const trObjetoMovible* animado = CentrarAnimado(estado, &escena, &centro);
  if (animado == nullptr) return;
  const trObjetoMovible& movible = *animado;
  const NivelAbierto& nivel = escena.visor->nivel;
  PosicionAnimacion posicion;
  std::int64_t posados = 0;
  for (auto _ : estado) {
    posicion = CuadroSiguiente(movible, posicion, true);
    posados += PosarCuadroCentrado(nivel.nivel, nivel.objetos, escena.indice,
                                   {posicion.animacion, posicion.cuadro, false}, centro,
                                   &escena.objeto, nullptr);
    DibujarObjeto(escena.Dispositivo(), escena.vista, escena.objeto, escena.Lista());
    escena.visor->Ventana().Esperar();
  }
  estado.counters["posados"] = static_cast<double>(posados);
}

void EncuadreObjeto(benchmark::State& estado, const std::string& ruta, bool comprobarGiro) {
  EscenaObjeto escena;
  if (!escena.Abrir(estado, ruta)) return;
  const int ancho = comprobarGiro ? 800 : 0, alto = comprobarGiro ? 600 : 0;
  for (auto _ : estado) {
    VistaMesh vista;
    benchmark::DoNotOptimize(
        EncuadrarObjeto(escena.objeto, escena.Lista(), 800.0f / 600.0f, &vista, ancho, alto));
  }
}

void EncuadreAnimacion(benchmark::State& estado, const std::string& ruta) {
  EscenaObjeto escena;
  if (!escena.Abrir(estado, ruta)) return;
  std::array<double, 3> centro{};
  const trObjetoMovible* animado = CentrarAnimado(estado, &escena, &centro);
  if (animado == nullptr) return;
  const trObjetoMovible& movible = *animado;
  const NivelAbierto& nivel = escena.visor->nivel;
  for (auto _ : estado) {
    VistaMesh vista;
    benchmark::DoNotOptimize(EncuadrarAnimacion(nivel.nivel, nivel.objetos, escena.indice, 0,
                                                centro, escena.Lista(), 800.0f / 600.0f, &vista,
                                                800, 600));
  }
  estado.counters["cuadros"] = movible.animaciones[0].cuadros;
}

bool Registrar() {
  for (const NivelBanco& n : NivelesBanco()) {
    benchmark::RegisterBenchmark(("cuadro_objeto/" + n.nombre).c_str(), CuadroObjeto, n.ruta)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("dibujo_unico_objeto/" + n.nombre).c_str(), DibujoUnicoObjeto,
                                 n.ruta)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("cuadro_animado/" + n.nombre).c_str(), CuadroAnimado, n.ruta)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("cuadro_reposo/" + n.nombre).c_str(), CuadroReposo, n.ruta)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("encuadre_objeto/" + n.nombre).c_str(), EncuadreObjeto, n.ruta,
                                 true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("encuadre_sin_giro/" + n.nombre).c_str(), EncuadreObjeto, n.ruta,
                                 false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("encuadre_animacion/" + n.nombre).c_str(), EncuadreAnimacion,
                                 n.ruta)
        ->Unit(benchmark::kMicrosecond);
  }
  const std::string mayor = NivelDeRatios();
  if (!mayor.empty())
    RegistrarRatio("object_frame_vs_single_draw", "cuadro_objeto/" + mayor,
                   "dibujo_unico_objeto/" + mayor);
  if (!mayor.empty())
    RegistrarRatio("anim_frame_vs_rest_frame", "cuadro_animado/" + mayor, "cuadro_reposo/" + mayor);
  if (!mayor.empty()) {
    RegistrarRatio("fit_turn_check_vs_plain_fit", "encuadre_objeto/" + mayor,
                   "encuadre_sin_giro/" + mayor);
    RegistrarRatio("anim_fit_vs_rest_fit", "encuadre_animacion/" + mayor,
                   "encuadre_objeto/" + mayor);
  }
  return true;
}

const bool registrado = Registrar();

}  // namespace
