// Writing RGBA images as PNG, to files (rendered frames) or to memory
// (images embedded in exported files). Needs neither OpenGL nor a device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes `ancho` x `alto` RGBA pixels, 8 bits each, rows top first and
// `ancho` * 4 bytes apart. False on failure, with the reason in `motivo`.
bool EscribirPNG(const std::string& ruta, int ancho, int alto, const std::uint8_t* rgba,
                 std::string* motivo = nullptr);

// The PNG file bytes of the same pixels, into `*png`. The bytes depend on the
// pixels alone, so the same image always encodes the same way. False on
// failure, with the reason in `motivo`.
bool CodificarPNG(int ancho, int alto, const std::uint8_t* rgba, std::vector<std::uint8_t>* png,
                  std::string* motivo = nullptr);
