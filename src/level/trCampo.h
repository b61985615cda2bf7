// Reading and writing one little-endian field of a raw record, for the code
// that handles the sections LeerDatosNivel keeps raw (trObjetos,
// trAnimaciones, trSalas, the object copy).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The `T` stored at byte `desplazamiento` of `bytes`, which must hold it.
template <class T>
T CampoCrudo(const std::uint8_t* bytes, std::size_t desplazamiento) {
  T v;
  std::memcpy(&v, bytes + desplazamiento, sizeof v);
  return v;
}

// Stores `valor` at byte `desplazamiento` of `bytes`, which must hold it.
template <class T>
void FijarCampo(std::uint8_t* bytes, std::size_t desplazamiento, T valor) {
  std::memcpy(bytes + desplazamiento, &valor, sizeof valor);
}
