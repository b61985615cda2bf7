#include "platform/gl/ImagenPNG.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void AgregarBytes(png_structp png, png_bytep datos, png_size_t n) {
  auto* salida = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  salida->insert(salida->end(), datos, datos + n);
}

void SinVaciar(png_structp) {}

}  // namespace

// One pass of libpng's writer into memory. Rows are filtered by their
// difference with the row above and deflated at zlib's level 2: atlases and
// frames of flat texels and repeated rows compress nearly as well as with
// the adaptive filters at the default level, several times faster.
bool CodificarPNG(int ancho, int alto, const std::uint8_t* rgba, std::vector<std::uint8_t>* png,
                  std::string* motivo) {
  if (ancho <= 0 || alto <= 0 || rgba == nullptr) {
    if (motivo != nullptr) *motivo = "empty image";
    return false;
  }
  std::vector<std::uint8_t> salida;
  png_structp escritor = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = escritor != nullptr ? png_create_info_struct(escritor) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&escritor, nullptr);
    if (motivo != nullptr) *motivo = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(escritor))) {
    png_destroy_write_struct(&escritor, &info);
    if (motivo != nullptr) *motivo = "libpng could not encode the image";
    return false;
  }
  png_set_write_fn(escritor, &salida, AgregarBytes, SinVaciar);
  png_set_IHDR(escritor, info, static_cast<png_uint_32>(ancho), static_cast<png_uint_32>(alto), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(escritor, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(escritor, 2);
  png_write_info(escritor, info);
  for (int y = 0; y < alto; ++y)
    png_write_row(escritor,
                  rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(ancho) * 4);
  png_write_end(escritor, nullptr);
  png_destroy_write_struct(&escritor, &info);
  *png = std::move(salida);
  return true;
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
