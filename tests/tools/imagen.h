// Reading back the PNG files the CLI writes, for pixel checks.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct Imagen {
  int ancho = 0, alto = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* Pixel(int x, int y) const { return &rgba[(y * ancho + x) * 4]; }
};

// The file's pixels as RGBA; an empty image when it cannot be read.
inline Imagen LeerPNG(const std::string& ruta) {
  Imagen img;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, ruta.c_str())) return img;
  png.format = PNG_FORMAT_RGBA;
  img.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, img.rgba.data(), 0, nullptr)) return {};
  img.ancho = static_cast<int>(png.width);
  img.alto = static_cast<int>(png.height);
  return img;
}
