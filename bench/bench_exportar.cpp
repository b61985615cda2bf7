// Exporting the whole level, against opening it:
//
// - exportar_nivel/<level>: what `export --level` does once the level is
//   open: the node list of the level in its normal state (rooms, placed
//   statics, items at rest), the scene with its atlas, the PNG and the .glb
//   bytes, in memory (nothing written to disk).
//   Floor abrir/<level> (bench_abrir.cpp): the open `export` does first.
//   Ratio export_level_vs_open on the level the ratios use.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "export/Exportar.h"
#include "export/SalasExportadas.h"
#include "niveles.h"
#include "preparacion.h"
#include "ratios.h"
#include "scene/NivelAbierto.h"

namespace {

void ExportarNivel(benchmark::State& estado, const std::string& ruta) {
  const std::unique_ptr<NivelAbierto> nivel = AbrirSinDispositivo(estado, ruta);
  if (!nivel) return;
  std::int64_t bytes = 0, triangulos = 0;
  for (auto _ : estado) {
    const auto nodos = NodosDeNivel(nivel->nivel, nivel->objetos, nivel->salas, false, nullptr);
    ExportacionPreparada preparada;
    std::string motivo;
    if (!PrepararExportacion(nivel->nivel, *nivel->lista, nivel->salas.salas, nodos, {},
                             "nivel.glb", &preparada, &motivo)) {
      estado.SkipWithError(motivo.c_str());
      break;
    }
    bytes = static_cast<std::int64_t>(preparada.archivos[0].bytes.size());
    triangulos = preparada.triangulos;
    benchmark::DoNotOptimize(preparada.archivos.data());
  }
  estado.counters["bytes_glb"] = static_cast<double>(bytes);
  estado.counters["triangulos"] = static_cast<double>(triangulos);
  estado.counters["salas"] = static_cast<double>(nivel->salas.salas.size());
}

bool Registrar() {
  for (const NivelBanco& n : NivelesBanco())
    benchmark::RegisterBenchmark(("exportar_nivel/" + n.nombre).c_str(), ExportarNivel, n.ruta)
        ->Unit(benchmark::kMillisecond);
  const std::string nivel = NivelDeRatios();
  if (!nivel.empty())
    RegistrarRatio("export_level_vs_open", "exportar_nivel/" + nivel, "abrir/" + nivel);
  return true;
}

const bool registrado = Registrar();

}  // namespace
