// Memory of an opened level, measured in the process's resident set (pages
// the kernel counts for it; llvmpipe keeps textures in the process too):
//
// - memoria/<level>: the resident memory gained by opening the level as the
//   viewer does (read, 32-bit pages, conversion and upload, a first frame),
//   as a ratio to the level's inflated bytes (its four chunks); and the
//   memory gained after 20 reopens of the same level in place (each replaces
//   the one before, as File > Open Source does) against the first open.
//   Printed as `ratio memory_open_vs_inflated` and
//   `ratio memory_20_reopens_vs_first` for the level of the ratio lines.
//   One measurement per level, not a timing loop.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "level/trRechazo.h"
#include "niveles.h"
#include "preparacion.h"
#include "ratios.h"
#include "scene/Cuadro.h"
#include "scene/VisorSinPantalla.h"

namespace {

// Resident bytes of this process, from /proc/self/statm, once the heap has
// handed back what it holds free: what earlier benchmarks freed would
// otherwise be counted, or hide what this one takes.
double Residente() {
  malloc_trim(0);
  long paginas = 0, residentes = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &paginas, &residentes) != 2) residentes = 0;
    std::fclose(f);
  }
  return static_cast<double>(residentes) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

bool AbrirComoElVisor(VisorSinPantalla& visor, const std::string& ruta, trRechazo* rechazo) {
  if (!visor.Abrir(ruta.c_str(), false, rechazo)) return false;
  if (visor.nivel.ElegirMesh(0, &visor.Dispositivo())) visor.nivel.Dibujar(visor.Dispositivo());
  visor.Ventana().Esperar();
  return true;
}

void Memoria(benchmark::State& estado, const std::string& nombre, const std::string& ruta) {
  std::unique_ptr<VisorSinPantalla> visor = CrearVentana(estado);
  if (!visor) return;
  double ganado = 0, tras20 = 0, inflado = 0;
  for (auto _ : estado) {
    trRechazo rechazo;
    const double antes = Residente();
    if (!AbrirComoElVisor(*visor, ruta, &rechazo)) {
      estado.SkipWithError(TextoRechazo(rechazo).c_str());
      return;
    }
    ganado = Residente() - antes;
    const trNivel& n = visor->nivel.nivel;
    inflado =
        static_cast<double>(n.tamanoBloque1) + n.tamanoBloque2 + n.tamanoBloque3 + n.tamanoBloque4;
    for (int i = 0; i < 20; ++i) {
      AbrirComoElVisor(*visor, ruta, &rechazo);
      if (i == 0) estado.counters["MB_tras_1"] = (Residente() - antes) / 1e6;
    }
    tras20 = Residente() - antes;
    visor->nivel.Cerrar();
  }
  estado.counters["MB_abierto"] = ganado / 1e6;
  estado.counters["MB_tras_20"] = tras20 / 1e6;
  estado.counters["MB_inflados"] = inflado / 1e6;
  if (nombre == NivelDeRatios() && inflado > 0 && ganado > 0) {
    RegistrarValor("memory_open_vs_inflated", ganado / inflado);
    RegistrarValor("memory_20_reopens_vs_first", tras20 / ganado);
  }
}

bool Registrar() {
  for (const NivelBanco& n : NivelesBanco())
    benchmark::RegisterBenchmark(("memoria/" + n.nombre).c_str(), Memoria, n.nombre, n.ruta)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  return true;
}

const bool registrado = Registrar();

}  // namespace
