// Writing a level (EscribirNivelMemoria: the data block laid out from the
// sections, the four chunks deflated on threads of their own, the file's
// bytes in memory, nothing flushed to disk) against a floor of compressing
// the same four inflated chunks with zlib at level 6 on one thread:
//
// - escribir/<level>: the record read once, outside the timing, then
//   written per iteration;
// - zlib6/<level>: per iteration, a buffer of compressBound bytes for each
//   chunk and zlib's compress2 at level 6 into it, one chunk after another.
//
// Both run on real time (the writer's own thread mostly waits for the
// others), hence the "/real_time" in their names. Printed as `ratio
// save_vs_zlib_floor` for the level of the ratio lines. The counter
// `cpu_ms` is the processor time of the whole process per iteration, every
// thread counted: on a machine busy with other work the real times say
// more about the load than about the code, and this does not.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "level/EscribirNivel.h"
#include "level/trNivel.h"
#include "niveles.h"
#include "ratios.h"

namespace {

// Processor time of every thread of the process so far, in ms.
double MsDeProceso() {
  struct rusage uso {};
  ::getrusage(RUSAGE_SELF, &uso);
  return (uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1e3 +
         (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e3;
}

// The level read once per benchmark; null, with the reason given to the
// state, when it cannot be read or written.
std::unique_ptr<trNivel> Leer(benchmark::State& estado, const std::string& ruta) {
  auto nivel = std::make_unique<trNivel>();
  trRechazo rechazo;
  if (!LeerNivel(ruta.c_str(), nivel.get(), &rechazo)) {
    estado.SkipWithError(TextoRechazo(rechazo).c_str());
    return nullptr;
  }
  return nivel;
}

void Escribir(benchmark::State& estado, const std::string& ruta) {
  const std::unique_ptr<trNivel> nivel = Leer(estado, ruta);
  if (!nivel) return;
  std::size_t bytes = 0;
  const double antes = MsDeProceso();
  for (auto _ : estado) {
    std::vector<std::uint8_t> archivo;
    trFalloEscritura fallo;
    if (!EscribirNivelMemoria(*nivel, &archivo, &fallo)) {
      estado.SkipWithError(TextoFalloEscritura(fallo).c_str());
      break;
    }
    bytes = archivo.size();
    benchmark::DoNotOptimize(archivo.data());
  }
  estado.counters["cpu_ms"] = (MsDeProceso() - antes) / static_cast<double>(estado.iterations());
  estado.counters["bytes"] = static_cast<double>(bytes);
}

void Zlib6(benchmark::State& estado, const std::string& ruta) {
  const std::unique_ptr<trNivel> nivel = Leer(estado, ruta);
  if (!nivel) return;
  const trBytes* bloques[4] = {&nivel->bloque1, &nivel->bloque2, &nivel->bloque3, &nivel->bloque4};
  std::size_t bytes = 0;
  const double antes = MsDeProceso();
  for (auto _ : estado) {
    bytes = 0;
    for (const trBytes* b : bloques) {
      uLongf comprimido = compressBound(static_cast<uLong>(b->size()));
      std::unique_ptr<Bytef[]> destino(new Bytef[comprimido]);
      compress2(destino.get(), &comprimido, b->data(), static_cast<uLong>(b->size()), 6);
      bytes += comprimido;
      benchmark::DoNotOptimize(destino.get());
    }
    benchmark::ClobberMemory();
  }
  estado.counters["cpu_ms"] = (MsDeProceso() - antes) / static_cast<double>(estado.iterations());
  estado.counters["bytes"] = static_cast<double>(bytes);
}

bool Registrar() {
  for (const NivelBanco& n : NivelesBanco()) {
    benchmark::RegisterBenchmark(("escribir/" + n.nombre).c_str(), Escribir, n.ruta)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("zlib6/" + n.nombre).c_str(), Zlib6, n.ruta)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  const std::string nivel = NivelDeRatios();
  if (!nivel.empty())
    RegistrarRatio("save_vs_zlib_floor", "escribir/" + nivel + "/real_time",
                   "zlib6/" + nivel + "/real_time");
  return true;
}

const bool registrado = Registrar();

}  // namespace
