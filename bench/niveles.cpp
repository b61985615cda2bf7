#include "niveles.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "level/EscritorTr4.h"

namespace fs = std::filesystem;

namespace {
struct ArchivoTemporal {
  std::string ruta;
  ~ArchivoTemporal() {
    if (!ruta.empty()) std::remove(ruta.c_str());
  }
};
}  // namespace

const std::vector<NivelBanco>& NivelesBanco() {
  static ArchivoTemporal generado;
  static const std::vector<NivelBanco> niveles = [] {
    std::vector<NivelBanco> n;
    // Named after the process, so runs side by side do not delete each other's.
    generado.ruta = (fs::temp_directory_path() /
                     ("varidazir_bench_realista_" + std::to_string(::getpid()) + ".tr4"))
                        .string();
    if (escritor::GuardarArchivo(generado.ruta, escritor::EscribirNivel(escritor::NivelRealista())))
      n.push_back({"generado", generado.ruta});
    std::error_code error;
    for (const auto& e : fs::directory_iterator(VARIDAZIR_LEVELS_DIR, error))
      if (e.path().extension() == ".tr4")
        n.push_back({e.path().filename().string(), e.path().string()});
    return n;
  }();
  return niveles;
}

namespace {
// The sum of the four chunks' stored inflated sizes; 0 when unreadable.
std::uint64_t BytesAInflar(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::uint64_t total = 0;
  f.seekg(10);
  for (int i = 0; i < 4 && f; ++i) {
    std::uint32_t tamanos[2] = {0, 0};
    if (!f.read(reinterpret_cast<char*>(tamanos), sizeof tamanos)) return 0;
    total += tamanos[0];
    f.seekg(tamanos[1], std::ios::cur);
  }
  return f ? total : 0;
}
}  // namespace

std::string NivelDeRatios() {
  std::uint64_t mayor = 0;
  std::string nombre;
  for (const NivelBanco& n : NivelesBanco()) {
    if (n.nombre == "generado") continue;
    const std::uint64_t bytes = BytesAInflar(n.ruta);
    if (bytes > mayor) {
      mayor = bytes;
      nombre = n.nombre;
    }
  }
  if (nombre.empty())
    for (const NivelBanco& n : NivelesBanco())
      if (n.nombre == "generado") nombre = n.nombre;
  return nombre;
}

const std::string& RutaNivelDe300Paginas() {
  static ArchivoTemporal archivo;
  static const std::string& ruta = []() -> const std::string& {
    escritor::Nivel n = escritor::NivelRealista(2);
    n.paginas32.clear();
    n.paginas16.clear();
    escritor::AgregarPaginasDeMosaicos(n, 300, 3);
    archivo.ruta =
        (fs::temp_directory_path() / ("varidazir_bench_300_" + std::to_string(::getpid()) + ".tr4"))
            .string();
    if (!escritor::GuardarArchivo(archivo.ruta, escritor::EscribirNivel(n))) archivo.ruta.clear();
    return archivo.ruta;
  }();
  return ruta;
}
