#include "platform/gl/ImagenPNG.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool CodificarPNG(int ancho, int alto, const std::uint8_t* rgba, std::vector<std::uint8_t>* png,
                  std::string* motivo) {
  if (ancho <= 0 || alto <= 0 || rgba == nullptr) {
    if (motivo != nullptr) *motivo = "empty image";
    return false;
  }
  png_image imagen;
  std::memset(&imagen, 0, sizeof imagen);
  imagen.version = PNG_IMAGE_VERSION;
  imagen.width = static_cast<png_uint_32>(ancho);
  imagen.height = static_cast<png_uint_32>(alto);
  imagen.format = PNG_FORMAT_RGBA;
  // One encoding into room for the largest PNG the image can give, then cut
  // to what it took (asking for the size first would encode it twice).
  png_alloc_size_t tamano = PNG_IMAGE_PNG_SIZE_MAX(imagen);
  png->resize(tamano);
  const bool bien =
      png_image_write_to_memory(&imagen, png->data(), &tamano, 0, rgba, ancho * 4, nullptr) != 0;
  png->resize(bien ? tamano : 0);
  png->shrink_to_fit();
  if (!bien && motivo != nullptr) *motivo = imagen.message;
  png_image_free(&imagen);
  return bien;
}

bool EscribirPNG(const std::string& ruta, int ancho, int alto, const std::uint8_t* rgba,
                 std::string* motivo) {
  // The same bytes as CodificarPNG gives, on disk.
  std::vector<std::uint8_t> png;
  if (!CodificarPNG(ancho, alto, rgba, &png, motivo)) return false;
  std::FILE* f = std::fopen(ruta.c_str(), "wb");
  const bool bien = f != nullptr && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  if (f != nullptr && std::fclose(f) != 0 && bien) {
    if (motivo != nullptr) *motivo = std::strerror(errno);
    return false;
  }
  if (!bien && motivo != nullptr) *motivo = std::strerror(errno);
  return bien;
}
