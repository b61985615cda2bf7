// Exporting moveables with their animations, against opening the level:
//
// - exportar_animaciones/<level>: every moveable of the level, each built
//   in memory as `export --all` builds its .glb (nodes at rest, one clip per
//   animation, atlas, PNG, GLB bytes), without writing; the level already
//   open. Floor abrir/<level> (bench_abrir.cpp): opening the level as the
//   CLI and the viewer do.
//
// export_anims_vs_open compares them on the real level with the most
// animations (else the generated level).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "export/Exportar.h"
#include "niveles.h"
#include "preparacion.h"
#include "ratios.h"
#include "scene/NivelAbierto.h"

namespace {

void ExportarAnimaciones(benchmark::State& estado, const std::string& ruta) {
  const std::unique_ptr<NivelAbierto> nivel = AbrirSinDispositivo(estado, ruta);
  if (!nivel) return;
  std::size_t bytes = 0, clips = 0, objetos = 0;
  for (auto _ : estado) {
    bytes = clips = objetos = 0;
    for (const trObjetoMovible& m : nivel->objetos.movibles) {
      ExportacionPreparada p;
      if (!PrepararMovible(nivel->nivel, *nivel->lista, m, {}, {}, "m.glb", &p, nullptr)) continue;
      bytes += p.archivos[0].bytes.size();
      clips += m.animaciones.size();
      ++objetos;
    }
    benchmark::DoNotOptimize(bytes);
  }
  estado.counters["movibles"] = static_cast<double>(objetos);
  estado.counters["animaciones"] = static_cast<double>(clips);
  estado.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// The real level with the most animations, by their count in the section;
// the generated level when there is no real one.
std::string NivelConMasAnimaciones() {
  std::string mejor;
  std::uint32_t mas = 0;
  for (const NivelBanco& n : NivelesBanco()) {
    if (n.nombre == "generado" && NivelesBanco().size() > 1) continue;
    trNivel registro;
    if (LeerNivel(n.ruta.c_str(), &registro) != 1) continue;
    if (mejor.empty() || registro.cantidadAnimaciones > mas) {
      mejor = n.nombre;
      mas = registro.cantidadAnimaciones;
    }
  }
  return mejor;
}

bool Registrar() {
  for (const NivelBanco& n : NivelesBanco())
    benchmark::RegisterBenchmark(("exportar_animaciones/" + n.nombre).c_str(), ExportarAnimaciones,
                                 n.ruta)
        ->Unit(benchmark::kMillisecond);
  const std::string nivel = NivelConMasAnimaciones();
  if (!nivel.empty())
    RegistrarRatio("export_anims_vs_open", "exportar_animaciones/" + nivel, "abrir/" + nivel);
  return true;
}

const bool registrado = Registrar();

}  // namespace
