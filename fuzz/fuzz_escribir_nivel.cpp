// libFuzzer target for the level writer: every input the reader accepts
// without a warning is written and read back, and the record read back must
// be the one read first as AjustarCuentas leaves it (the writer's own
// counts), compressed sizes and streams aside. The same again with chunks
// 2 to 4 given back, as an opened level holds them. A refusal is only
// allowed where the footer of later tools stops fitting the rewritten file
// (its size field counts the whole file); anything else aborts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "level/EscribirNivel.h"
#include "level/trNivel.h"

namespace {

// The fields reading the written file must give back. `pieNgle` is left
// out: it only picks the tail's layout, which the sections show.
bool Iguales(const trNivel& a, const trNivel& b) {
  const trSeccionesNivel& x = a;
  const trSeccionesNivel& y = b;
  return a.version == b.version && a.cantidadPaginasSalas == b.cantidadPaginasSalas &&
         a.cantidadPaginasObjetos == b.cantidadPaginasObjetos &&
         a.cantidadPaginasRelieve == b.cantidadPaginasRelieve &&
         a.tamanoBloque1 == b.tamanoBloque1 && a.tamanoBloque2 == b.tamanoBloque2 &&
         a.tamanoBloque3 == b.tamanoBloque3 && a.tamanoBloque4 == b.tamanoBloque4 &&
         a.bloque1 == b.bloque1 && a.bloque2 == b.bloque2 && a.bloque3 == b.bloque3 &&
         a.cantidadMuestras == b.cantidadMuestras && a.muestras == b.muestras &&
         a.muestrasEnteras == b.muestrasEnteras && a.advertencia == b.advertencia && x == y;
}

void Comprobar(const trNivel& nivel, const trNivel& esperado) {
  std::vector<std::uint8_t> escrito;
  trFalloEscritura fallo;
  if (!EscribirNivelMemoria(nivel, &escrito, &fallo)) {
    if (fallo.motivo != trMotivoEscritura::Pie) std::abort();
    return;
  }
  trNivel releido;
  if (!LeerNivelMemoria(escrito.data(), escrito.size(), &releido)) std::abort();
  if (!Iguales(esperado, releido)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  trNivel leido;
  if (!LeerNivelMemoria(datos, tamano, &leido) || !leido.advertencia.empty()) return 0;
  trNivel esperado = leido;
  AjustarCuentas(&esperado);
  Comprobar(leido, esperado);
  trBytes().swap(leido.bloque2);
  trBytes().swap(leido.bloque3);
  trBytes().swap(leido.bloque4);
  Comprobar(leido, esperado);
  return 0;
}
