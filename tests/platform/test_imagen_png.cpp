// The PNG writer, read back by libpng: every pixel survives, for images of
// flat areas, repeated rows, noise, odd widths and a single pixel.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl/ImagenPNG.h"

namespace {

// Decodes with libpng's simplified API and asks for 8-bit RGBA output, so the result can be
// compared byte for byte with the buffer given to the encoder. Any libpng failure returns an empty
// vector and leaves the two size outputs untouched.
std::vector<std::uint8_t> Leer(const std::vector<std::uint8_t>& bytes, int* ancho, int* alto) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return {};
  png.format = PNG_FORMAT_RGBA;
  // The format has to be set before sizing, because PNG_IMAGE_SIZE reads it: a 37 by 23 image gets
  // 37 * 23 * 4 = 3404 bytes.
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return {};
  *ancho = static_cast<int>(png.width);
  *alto = static_cast<int>(png.height);
  return rgba;
}

struct Caso {
  const char* nombre;
  int ancho, alto;
  // Returns channel c (0 to 3) of pixel (x, y); the loop below stores the channels in that order.
  std::uint8_t (*pixel)(int x, int y, int canal);
};

TEST(ImagenPNG, LibpngLeeLosMismosPixeles) {
  const Caso casos[] = {
      {"un pixel", 1, 1, [](int, int, int c) { return static_cast<std::uint8_t>(40 * c + 7); }},
      {"ancho impar, ruido", 37, 23,
       [](int x, int y, int c) {
         // The unsigned products wrap and the cast keeps only the low 8 bits, which gives values
         // with no runs for the encoder to exploit.
         return static_cast<std::uint8_t>((x * 2654435761u) ^ (y * 40503u) ^ (c * 977u));
       }},
      {"filas repetidas y zona vacia", 256, 128,
       [](int x, int y, int c) {
         // Rows 64 and below and columns 200 and to the right are all zero. Above that, every row
         // is the same, because the value depends only on x and c.
         if (y >= 64 || x >= 200) return std::uint8_t{0};
         return static_cast<std::uint8_t>(c == 3 ? 255 : (x / 8) * 16 + c);
       }},
      {"alfa variable", 64, 64,
       [](int x, int y, int c) { return static_cast<std::uint8_t>(c == 3 ? x * 4 : y * 4 + c); }},
  };
  for (const Caso& caso : casos) {
    std::vector<std::uint8_t> rgba;
    // Row-major, four bytes per pixel.
    for (int y = 0; y < caso.alto; ++y)
      for (int x = 0; x < caso.ancho; ++x)
        for (int c = 0; c < 4; ++c) rgba.push_back(caso.pixel(x, y, c));
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(CodificarPNG(caso.ancho, caso.alto, rgba.data(), &png)) << caso.nombre;
    int ancho = 0, alto = 0;
    EXPECT_EQ(Leer(png, &ancho, &alto), rgba) << caso.nombre;
    EXPECT_EQ(ancho, caso.ancho) << caso.nombre;
    EXPECT_EQ(alto, caso.alto) << caso.nombre;
    // The same pixels encode to the same bytes.
    std::vector<std::uint8_t> otra;
    // A second encoding of the same buffer must give the same bytes, so the output is
    // deterministic.
    ASSERT_TRUE(CodificarPNG(caso.ancho, caso.alto, rgba.data(), &otra));
    EXPECT_EQ(otra, png) << caso.nombre;
  }
}

TEST(ImagenPNG, ImagenVaciaSeRechazaConMotivo) {
  const std::uint8_t pixel[4] = {1, 2, 3, 4};
  std::vector<std::uint8_t> png;
  std::string motivo;
  EXPECT_FALSE(CodificarPNG(0, 1, pixel, &png, &motivo));
  EXPECT_FALSE(motivo.empty());
  // png started empty and both calls are refused, so neither of them wrote into it.
  EXPECT_FALSE(CodificarPNG(1, 1, nullptr, &png, &motivo));
  EXPECT_TRUE(png.empty());
}

}  // namespace
