// What the benchmarks set up again and again: a level opened as the viewer
// or the CLI opens it, the draw calls counter, and the floor every frame
// benchmark measures against: the same triangles drawn as one list from one
// vertex buffer.
//
//   auto visor = AbrirEnVentana(estado, ruta);   // null: skipped, with the reason
//   if (!visor) return;
//   ... one frame per iteration ...
//   ContarDibujosGL(estado, visor->Dispositivo());
//   MedirDibujoUnico(estado, *visor, {vertices, n, sizeof(dxVerticeTex), FVF_VERTICE_TEX},
//                    MundoDeVista(vista), textura, /*iluminado=*/false);
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/d3d8/d3dx8.h"
#include "scene/NivelAbierto.h"
#include "scene/VisorSinPantalla.h"

// An offscreen window of the viewport's size with the viewer's device set
// up on it. Null, the benchmark skipped with the reason, without OpenGL.
std::unique_ptr<VisorSinPantalla> CrearVentana(benchmark::State& estado);

// `ruta` opened as the viewer opens it (32-bit pages, conversion and upload)
// on CrearVentana's window. Null, the benchmark skipped with the reason,
// when there is no OpenGL or the level is refused.
std::unique_ptr<VisorSinPantalla> AbrirEnVentana(benchmark::State& estado, const std::string& ruta);

// `ruta` opened without a device, as the CLI's export opens it. Null, the
// benchmark skipped with the reason, when the level is refused.
std::unique_ptr<NivelAbierto> AbrirSinDispositivo(benchmark::State& estado,
                                                  const std::string& ruta);

// Counter "dibujos_gl": the GL draw calls per present of `dispositivo` so far.
void ContarDibujosGL(benchmark::State& estado, dxDevice8& dispositivo);

// Triangles as a list, three vertices each, in a vertex format of the device.
struct VerticesUnicos {
  const void* datos = nullptr;
  std::size_t cantidad = 0;  // vertices
  UINT tamano = 0;           // bytes per vertex
  DWORD fvf = 0;
};

// The floor of a frame: per iteration, clear, the vertices drawn as one
// triangle list with `mundo` and one `textura` under the states the draw
// loop sets before every polygon (set once; with `iluminado`, a lit run's:
// the texel times twice the vertex colour, Gouraud), present, and wait for
// the GPU. Skips with a reason when the vertices cannot be uploaded.
void MedirDibujoUnico(benchmark::State& estado, VisorSinPantalla& visor,
                      const VerticesUnicos& vertices, const D3DXMATRIX& mundo,
                      IDirect3DTexture8* textura, bool iluminado);
