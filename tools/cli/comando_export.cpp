// varidazir-cli export: a mesh or an object of a level to glTF 2.0 or OBJ,
// with a texture atlas of only the regions its faces use.

#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comandos.h"
#include "export/Exportar.h"
#include "scene/NivelAbierto.h"

namespace {

struct Opciones {
  std::string nivel, salida;
  std::optional<int> mesh;
  OpcionesExportacion exportacion;
};

// Numbers are read the same way in every locale.
template <typename T>
bool Numero(const std::string& texto, T* valor) {
  const char* fin = texto.data() + texto.size();
  auto [p, error] = std::from_chars(texto.data(), fin, *valor);
  return error == std::errc() && p == fin;
}

// Returns an error text, empty when every argument was understood.
std::string Leer(const std::vector<std::string>& a, Opciones* o) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string& x = a[i];
    const bool conValor = i + 1 < a.size();
    if (x == "--mesh" && conValor) {
      int m;
      if (!Numero(a[++i], &m)) return "índice de mesh no válido: " + a[i];
      o->mesh = m;
    } else if (x == "--out" && conValor) {
      o->salida = a[++i];
    } else if (x == "--pages" && conValor) {
      if (a[++i] != "whole") return "--pages solo admite whole: " + a[i];
      o->exportacion.paginasEnteras = true;
    } else if (x == "--scale" && conValor) {
      double s;
      if (!Numero(a[++i], &s) || !(s > 0)) return "escala no válida: " + a[i];
      o->exportacion.escala = s;
    } else if (!x.empty() && x[0] != '-' && o->nivel.empty()) {
      o->nivel = x;
    } else {
      return "argumento no reconocido: " + x;
    }
  }
  if (o->nivel.empty() || !o->mesh || o->salida.empty()) return "faltan NIVEL, --mesh o --out";
  return {};
}

int Fallo(const std::string& texto) {
  std::fprintf(stderr, "varidazir-cli export: %s\n", texto.c_str());
  return kSalidaFallo;
}

}  // namespace

int ComandoExport(const std::vector<std::string>& argumentos) {
  Opciones o;
  if (std::string error = Leer(argumentos, &o); !error.empty()) return Fallo(error);

  // The viewer's open, without pages or buffers: the export reads the
  // records and the page bytes.
  auto abierto = std::make_unique<NivelAbierto>();
  std::string motivo;
  if (!abierto->Abrir(o.nivel.c_str(), &motivo)) return Fallo(o.nivel + ": " + motivo);

  ResumenExportacion resumen;
  if (!ExportarArchivo(abierto->nivel, *abierto->lista, NodosDeMesh(*o.mesh), o.exportacion,
                       o.salida, &resumen, &motivo))
    return Fallo(o.nivel + ": " + motivo);
  if (resumen.carasOmitidas > 0)
    std::fprintf(stderr,
                 "varidazir-cli export: aviso: %lld caras omitidas por índices fuera de rango\n",
                 static_cast<long long>(resumen.carasOmitidas));
  for (const std::string& a : resumen.archivos) std::printf("%s\n", a.c_str());
  return kSalidaBien;
}
