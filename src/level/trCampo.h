// Reading one little-endian field of a raw record, for the decoders of the
// sections LeerDatosNivel keeps raw (trObjetos, trAnimaciones, trSalas).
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
