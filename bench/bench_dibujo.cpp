// Drawing and opening with the OpenGL implementation, each against a floor
// measured in the same run:
//
// - cuadro/<level>: one viewer frame of the level's largest mesh (clear, the
//   five transforms, the per-polygon draw, present) into the 321 x 385
//   offscreen window. Floor dibujo_unico/<level>: clear, the same triangles
//   (quads split in two) drawn from one vertex buffer as one triangle list
//   with one texture and the draw loop's states, present.
//   Both wait for the GPU to finish, so the rasterising is measured too.
// - abrir_completo/<level>: opening up to the first frame: read, mesh list,
//   32-bit pages, conversion and upload, one frame of mesh 0 (and releasing
//   them all). Its counters give each step's time per open (read and list
//   together; leer/<level> in bench_abrir.cpp is the read alone).
//   Floor: inflar/<level>, zlib alone, from bench_abrir.cpp.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "geometry/dxBufferTextura.h"
#include "level/Lista_Mesh.h"
#include "level/trNivel.h"
#include "niveles.h"
#include "preparacion.h"
#include "ratios.h"
#include "scene/Cuadro.h"
#include "scene/VisorSinPantalla.h"

namespace {

// A level opened as the viewer opens it, on its own offscreen window, with
// its largest uploaded mesh selected.
struct Escena {
  std::unique_ptr<VisorSinPantalla> visor;
  dxBufferTextura* buffer = nullptr;

  bool Abrir(benchmark::State& estado, const std::string& ruta) {
    visor = AbrirEnVentana(estado, ruta);
    if (!visor) return false;
    NivelAbierto& nivel = visor->nivel;
    std::int32_t mayor = -1, elegido = -1;
    for (std::int32_t i = 0; i < nivel.CantidadMeshes(); ++i) {
      dxBufferTextura* b = nivel.lista->ObtenerBuffer(i);
      const std::int32_t poligonos = b->NumTriangulos() + b->NumCuadrados();
      if (poligonos > mayor && b->ObtenerVertexBuffer() != nullptr) {
        mayor = poligonos;
        elegido = i;
      }
    }
    if (elegido < 0 || !nivel.ElegirMesh(elegido, &visor->Dispositivo())) {
      estado.SkipWithError("ningún mesh con caras");
      return false;
    }
    buffer = nivel.vista.buffer;
    return true;
  }
  dxDevice8& Dispositivo() { return visor->Dispositivo(); }
  const trMesh& Mesh() { return *visor->nivel.mesh; }
};

void Cuadro(benchmark::State& estado, const std::string& ruta) {
  Escena escena;
  if (!escena.Abrir(estado, ruta)) return;
  for (auto _ : estado) {
    escena.visor->nivel.Dibujar(escena.Dispositivo());
    escena.visor->Ventana().Esperar();
  }
  estado.counters["poligonos"] = escena.buffer->NumTriangulos() + escena.buffer->NumCuadrados();
  ContarDibujosGL(estado, escena.Dispositivo());
}

// The frame's triangles as one list: each packed quad (a strip of 4) becomes
// its two triangles, each triangle stays as it is.
std::vector<dxVerticeTex> ComoLista(const dxBufferTextura& b) {
  const auto* v = static_cast<const dxVerticeTex*>(b.DatosVertices());
  std::vector<dxVerticeTex> lista;
  std::int32_t a = 0;
  for (std::int32_t i = 0; i < b.NumTriangulos() + b.NumCuadrados(); ++i) {
    if (b.FlagsPoligono(i) & DIBUJO_CUADRADO) {
      for (int k : {0, 1, 2, 2, 1, 3}) lista.push_back(v[a + k]);
      a += 4;
    } else {
      for (int k : {0, 1, 2}) lista.push_back(v[a + k]);
      a += 3;
    }
  }
  return lista;
}

void DibujoUnico(benchmark::State& estado, const std::string& ruta) {
  Escena escena;
  if (!escena.Abrir(estado, ruta)) return;
  dxBufferTextura& b = *escena.buffer;
  const std::vector<dxVerticeTex> lista = ComoLista(b);
  // The world matrix of the frame with the initial view: scale 6, then the
  // move to the mesh's centre, so both draw the same pixels.
  D3DXMATRIX escala, centro, mundo;
  D3DXMatrixScaling(&escala, 6, 6, 6);
  D3DXMatrixTranslation(&centro, escena.Mesh().centroX, -escena.Mesh().centroY,
                        escena.Mesh().centroZ);
  D3DXMatrixMultiply(&mundo, &escala, &centro);
  MedirDibujoUnico(estado, *escena.visor,
                   {lista.data(), lista.size(), sizeof(dxVerticeTex), b.ObtenerFVF()}, mundo,
                   b.TexturaPoligono(0), false);
}

void AbrirCompleto(benchmark::State& estado, const std::string& ruta) {
  std::unique_ptr<VisorSinPantalla> visor = CrearVentana(estado);
  if (!visor) return;
  const bool paginas32 = visor->Contexto().SoportaTextura(D3DFMT_X8R8G8B8);
  // Each step's time, summed over the iterations; shown per iteration.
  using Reloj = std::chrono::steady_clock;
  Reloj::duration pasos[5] = {};
  for (auto _ : estado) {
    NivelAbierto& nivel = visor->nivel;
    dxDevice8& dispositivo = visor->Dispositivo();
    Reloj::time_point t[6];
    t[0] = Reloj::now();
    trRechazo rechazo;
    if (!nivel.Abrir(ruta.c_str(), &rechazo)) {
      estado.SkipWithError(TextoRechazo(rechazo).c_str());
      break;
    }
    t[1] = Reloj::now();
    nivel.ConstruirPaginas(&dispositivo, paginas32);
    t[2] = Reloj::now();
    nivel.ConstruirMeshes(&dispositivo);
    t[3] = Reloj::now();
    // The OpenGL layer finishes placing new pages on the GPU when a draw
    // first needs them, so opening counts until mesh 0's first frame is done.
    if (nivel.ElegirMesh(0, &dispositivo)) nivel.Dibujar(dispositivo);
    visor->Ventana().Esperar();
    t[4] = Reloj::now();
    nivel.Cerrar();
    t[5] = Reloj::now();
    for (int i = 0; i < 5; ++i) pasos[i] += t[i + 1] - t[i];
  }
  const char* nombres[5] = {"leer_y_lista_ms", "paginas_ms", "conversion_ms", "primer_cuadro_ms",
                            "liberar_ms"};
  for (int i = 0; i < 5; ++i)
    estado.counters[nombres[i]] =
        benchmark::Counter(std::chrono::duration<double, std::milli>(pasos[i]).count(),
                           benchmark::Counter::kAvgIterations);
}

bool Registrar() {
  for (const NivelBanco& n : NivelesBanco()) {
    benchmark::RegisterBenchmark(("cuadro/" + n.nombre).c_str(), Cuadro, n.ruta)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("dibujo_unico/" + n.nombre).c_str(), DibujoUnico, n.ruta)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("abrir_completo/" + n.nombre).c_str(), AbrirCompleto, n.ruta)
        ->Unit(benchmark::kMillisecond);
  }
  const std::string mayor = NivelDeRatios();
  if (!mayor.empty()) {
    RegistrarRatio("frame_vs_single_draw", "cuadro/" + mayor, "dibujo_unico/" + mayor);
    RegistrarRatio("full_open_vs_inflate", "abrir_completo/" + mayor, "inflar/" + mayor);
  }
  return true;
}

const bool registrado = Registrar();

}  // namespace
