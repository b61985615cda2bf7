// varidazir-cli save: a level read and written back, as the window's Target
// half saves one; the round trip and a normaliser (every count worked out
// again, the chunks deflated again).

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "comandos.h"
#include "level/EscribirNivel.h"
#include "level/trNivel.h"
#include "level/trRechazo.h"

namespace {

int Fallo(const std::string& texto) {
  std::fprintf(stderr, "varidazir-cli save: %s\n", texto.c_str());
  return kSalidaFallo;
}

long long Tamano(const std::string& ruta) {
  struct stat info {};
  return ::stat(ruta.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

}  // namespace

int ComandoSave(const std::vector<std::string>& a) {
  std::string nivel, salida;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == "--out" && i + 1 < a.size())
      salida = a[++i];
    else if (!a[i].empty() && a[i][0] != '-' && nivel.empty())
      nivel = a[i];
    else
      return Fallo("argumento no reconocido: " + a[i]);
  }
  if (nivel.empty() || salida.empty()) return Fallo("faltan NIVEL y --out");

  trNivel leido;
  trRechazo rechazo;
  if (!LeerNivel(nivel.c_str(), &leido, &rechazo))
    return Fallo(nivel + ": " + TextoRechazo(rechazo));
  trFalloEscritura fallo;
  if (!EscribirNivel(leido, salida.c_str(), &fallo)) {
    if (fallo.motivo == trMotivoEscritura::Sistema) return Fallo(TextoFalloEscritura(fallo));
    return Fallo(nivel + ": no se puede escribir tal cual: " + TextoFalloEscritura(fallo));
  }
  std::printf("%s: %lld bytes (el original, %lld)\n", salida.c_str(), Tamano(salida),
              Tamano(nivel));
  return kSalidaBien;
}
