// Shared helpers for the level tests.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "level/EscritorTr4.h"
#include "level/trNivel.h"

// Reads `bytes` as a level file; returns the result and fills `rechazo`.
inline int LeerBytes(const std::vector<std::uint8_t>& bytes, trNivel* nivel,
                     trRechazo* rechazo = nullptr) {
  return LeerNivelMemoria(bytes.data(), bytes.size(), nivel, rechazo);
}

// Runs LeerDatosNivel over `bloque` as if it were an inflated chunk 4.
inline int LeerBloqueDatos(const std::vector<std::uint8_t>& bloque, trNivel* nivel,
                           trRechazo* rechazo = nullptr) {
  nivel->bloque4.assign(bloque.begin(), bloque.end());
  nivel->tamanoBloque4 = static_cast<std::uint32_t>(bloque.size());
  return LeerDatosNivel(nivel, rechazo);
}

// How a failed expectation shows a refusal: its words, which carry every field.
inline std::ostream& operator<<(std::ostream& os, const trRechazo& r) {
  return os << NombreTipoRechazo(r.tipo) << ": " << TextoRechazo(r);
}

// A chunk's bytes as a plain vector, to compare with the writer's.
inline std::vector<std::uint8_t> Bytes(const trBytes& b) { return {b.begin(), b.end()}; }

inline std::string RutaNivelReal(const char* nombre) {
  return std::string(VARIDAZIR_LEVELS_DIR) + "/" + nombre;
}
