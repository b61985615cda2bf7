#include "platform/gl/ContextoGL.h"

#include "platform/gl/DispositivoGL.h"

namespace gl8 {

std::uint64_t& MarcaEstadoGL() {
  static std::uint64_t marca = 0;
  return marca;
}

void ContextoGL::PrepararCambio() {
  if (dispositivo != nullptr) dispositivo->PrepararCambio();
  ++MarcaEstadoGL();
}

}  // namespace gl8
