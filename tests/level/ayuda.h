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

// The tail as later level tools write it: no entities or AI objects,
// `entradas` in the demo data count and as many sound map entries
// (0xB000 + i), then `detalles` sound details, no sample indices, the six
// trailing bytes.
inline std::vector<std::uint8_t> ColaNgle(std::uint16_t entradas, std::uint32_t detalles) {
  std::vector<std::uint8_t> c(8, 0);
  auto poner16 = [&](std::uint16_t v) {
    c.push_back(static_cast<std::uint8_t>(v));
    c.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  poner16(entradas);
  for (std::uint16_t i = 0; i < entradas; ++i) poner16(static_cast<std::uint16_t>(0xB000 + i));
  for (int i = 0; i < 4; ++i) c.push_back(static_cast<std::uint8_t>(detalles >> (8 * i)));
  const auto bytesDetalles = escritor::BytesPatron(8 * detalles, 30);
  c.insert(c.end(), bytesDetalles.begin(), bytesDetalles.end());
  c.insert(c.end(), 4 + 6, 0);
  return c;
}

// The small level's samples, then data of later tools ending with their
// footer, whose size is `pie`.
inline std::vector<std::uint8_t> MuestrasConPie(std::uint32_t pie) {
  std::vector<std::uint8_t> m = escritor::NivelPequeno().muestras;
  const std::vector<std::uint8_t> datos = escritor::BytesPatron(40, 99);
  m.insert(m.end(), datos.begin(), datos.end());
  m.insert(m.end(), {'N', 'G', 'L', 'E'});
  for (int i = 0; i < 4; ++i) m.push_back(static_cast<std::uint8_t>(pie >> (8 * i)));
  return m;
}

inline std::string RutaNivelReal(const char* nombre) {
  return std::string(VARIDAZIR_LEVELS_DIR) + "/" + nombre;
}
