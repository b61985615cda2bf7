// Opening a level (NivelAbierto::Abrir: the file read, then the mesh list)
// against two floors of inflating its four chunks:
//
// - inflar/<level>, the reference: per iteration, allocate an uninitialised
//   buffer of each chunk's inflated size, run zlib's uncompress into each
//   from the file bytes already in memory, one chunk after another, then
//   free the four buffers (held together, as any reader that keeps a level's
//   chunks must hold them);
// - inflar_paralelo/<level>: the same with libdeflate on two threads, the
//   chunk with the most bytes to inflate on a second thread started for the
//   iteration, the other three on the first.
//
// Both leave out everything else opening does (reading the file, the header,
// parsing the sections, walking the meshes, building and releasing the
// record), which is what the ratios measure. leer/<level> is the read alone
// (LeerNivel), so the mesh list costs abrir - leer.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "niveles.h"
#include "ratios.h"
#include "scene/NivelAbierto.h"

namespace {

struct Trozo {
  const std::uint8_t* flujo;
  std::uint32_t comprimido;
  std::uint32_t inflado;
};

std::vector<std::uint8_t> Cargar(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// The four chunks of a level file, or fewer when the file is cut short.
std::vector<Trozo> Trozos(const std::vector<std::uint8_t>& archivo) {
  std::vector<Trozo> trozos;
  std::size_t p = 10;
  for (int i = 0; i < 4 && p + 8 <= archivo.size(); ++i) {
    Trozo t;
    std::memcpy(&t.inflado, archivo.data() + p, 4);
    std::memcpy(&t.comprimido, archivo.data() + p + 4, 4);
    t.flujo = archivo.data() + p + 8;
    p += 8 + std::size_t{t.comprimido};
    if (p > archivo.size()) break;
    trozos.push_back(t);
  }
  return trozos;
}

void Abrir(benchmark::State& estado, const std::string& ruta) {
  for (auto _ : estado) {
    NivelAbierto nivel;
    trRechazo rechazo;
    if (!nivel.Abrir(ruta.c_str(), &rechazo)) {
      estado.SkipWithError(TextoRechazo(rechazo).c_str());
      break;
    }
    benchmark::DoNotOptimize(nivel.lista);
  }
}

void Leer(benchmark::State& estado, const std::string& ruta) {
  for (auto _ : estado) {
    trNivel nivel;
    trRechazo rechazo;
    if (!LeerNivel(ruta.c_str(), &nivel, &rechazo)) {
      estado.SkipWithError(TextoRechazo(rechazo).c_str());
      break;
    }
    benchmark::DoNotOptimize(nivel.bloque1.data());
  }
}

void Inflar(benchmark::State& estado, const std::string& ruta) {
  const std::vector<std::uint8_t> archivo = Cargar(ruta);
  // The chunks' places, found once, outside the timing.
  const std::vector<Trozo> trozos = Trozos(archivo);
  if (trozos.size() != 4) {
    estado.SkipWithError("no es un nivel");
    return;
  }
  for (auto _ : estado) {
    std::unique_ptr<std::uint8_t[]> destinos[4];
    for (int i = 0; i < 4; ++i) {
      const Trozo& t = trozos[static_cast<std::size_t>(i)];
      destinos[i].reset(new std::uint8_t[t.inflado + std::size_t{1}]);
      uLongf producido = t.inflado;
      uncompress(destinos[i].get(), &producido, t.flujo, t.comprimido);
      benchmark::DoNotOptimize(destinos[i].get());
    }
    benchmark::ClobberMemory();
  }
}

void InflarParalelo(benchmark::State& estado, const std::string& ruta) {
  const std::vector<std::uint8_t> archivo = Cargar(ruta);
  const std::vector<Trozo> trozos = Trozos(archivo);
  if (trozos.size() != 4) {
    estado.SkipWithError("no es un nivel");
    return;
  }
  const std::size_t mayor = static_cast<std::size_t>(
      std::max_element(trozos.begin(), trozos.end(),
                       [](const Trozo& a, const Trozo& b) { return a.inflado < b.inflado; }) -
      trozos.begin());
  auto inflar = [&](std::size_t i, std::uint8_t* destino) {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::size_t producido = 0;
    libdeflate_zlib_decompress(d, trozos[i].flujo, trozos[i].comprimido, destino, trozos[i].inflado,
                               &producido);
    libdeflate_free_decompressor(d);
  };
  for (auto _ : estado) {
    std::unique_ptr<std::uint8_t[]> destinos[4];
    for (std::size_t i = 0; i < 4; ++i)
      destinos[i].reset(new std::uint8_t[trozos[i].inflado + std::size_t{1}]);
    std::thread segundo(inflar, mayor, destinos[mayor].get());
    for (std::size_t i = 0; i < 4; ++i)
      if (i != mayor) inflar(i, destinos[i].get());
    segundo.join();
    for (auto& d : destinos) benchmark::DoNotOptimize(d.get());
    benchmark::ClobberMemory();
  }
}

void Registrar(const std::string& nombre, const std::string& ruta) {
  benchmark::RegisterBenchmark(("leer/" + nombre).c_str(), Leer, ruta)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("abrir/" + nombre).c_str(), Abrir, ruta)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("inflar/" + nombre).c_str(), Inflar, ruta)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("inflar_paralelo/" + nombre).c_str(), InflarParalelo, ruta)
      ->Unit(benchmark::kMillisecond);
}

bool Registrar() {
  for (const NivelBanco& n : NivelesBanco()) Registrar(n.nombre, n.ruta);
  const std::string nivel = NivelDeRatios();
  if (!nivel.empty()) {
    RegistrarRatio("open_vs_inflate", "abrir/" + nivel, "inflar/" + nivel);
    RegistrarRatio("open_vs_parallel_floor", "abrir/" + nivel, "inflar_paralelo/" + nivel);
  }
  // The 300-page level: its file is written only when one of its
  // benchmarks runs.
  const std::string grande = "generado_300_paginas";
  auto perezoso = [](void (*medir)(benchmark::State&, const std::string&)) {
    return [medir](benchmark::State& estado) { medir(estado, RutaNivelDe300Paginas()); };
  };
  benchmark::RegisterBenchmark(("abrir/" + grande).c_str(), perezoso(Abrir))
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("inflar/" + grande).c_str(), perezoso(Inflar))
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("inflar_paralelo/" + grande).c_str(), perezoso(InflarParalelo))
      ->Unit(benchmark::kMillisecond);
  RegistrarRatio("open_vs_inflate_300_pages", "abrir/" + grande, "inflar/" + grande);
  RegistrarRatio("open_vs_parallel_floor_300_pages", "abrir/" + grande,
                 "inflar_paralelo/" + grande);
  return true;
}

const bool registrado = Registrar();

}  // namespace
