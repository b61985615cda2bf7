// The names of TR4 object IDs, looked up in the generated slot-name tables.

#include "level/trNombresObjetos.h"

#include "level/trNombresObjetosTabla.h"

namespace {

template <std::size_t N>
std::string Nombre(const std::array<NombreTabla, N>& tabla, std::uint32_t id) {
  if (id < tabla.size()) return std::string(tabla[id].nombre);
  return "ID_" + std::to_string(id);
}

}  // namespace

std::string NombreMovible(std::uint32_t id) { return Nombre(kNombresMovibles, id); }

std::string NombreEstatico(std::uint32_t id) { return Nombre(kNombresEstaticos, id); }
