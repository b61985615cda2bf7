// varidazir-cli sheet: every mesh of a level fitted in its own tile, drawn
// as the viewer draws it, with its index written under it; one PNG.

#include <stb/stb_easy_font.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "comandos.h"
#include "platform/gl/ImagenPNG.h"
#include "scene/Encuadre.h"
#include "scene/VisorSinPantalla.h"

namespace {

struct Opciones {
  std::string nivel, salida;
  int columnas = 16;
  int tile = 128;
};

// Size of the font's pixels: stb_easy_font's digits are 7 pixels tall,
// drawn twice as large from tiles of 96 pixels on so that they stay legible.
int Aumento(int tile) { return tile >= 96 ? 2 : 1; }

// Height of the strip under each tile that holds its index.
int AltoRotulo(int tile) { return 7 * Aumento(tile) + 6; }

std::string Leer(const std::vector<std::string>& a, Opciones* o) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string& x = a[i];
    const bool conValor = i + 1 < a.size();
    if (x == "--out" && conValor) {
      o->salida = a[++i];
    } else if (x == "--columns" && conValor) {
      if (!Numero(a[++i], &o->columnas) || o->columnas < 1 || o->columnas > 256)
        return "número de columnas no válido: " + a[i];
    } else if (x == "--tile" && conValor) {
      if (!Numero(a[++i], &o->tile) || o->tile < 16 || o->tile > 1024)
        return "tamaño de casilla no válido (16 a 1024): " + a[i];
    } else if (!x.empty() && x[0] != '-' && o->nivel.empty()) {
      o->nivel = x;
    } else {
      return "argumento no reconocido: " + x;
    }
  }
  if (o->nivel.empty() || o->salida.empty()) return "faltan NIVEL o --out";
  return {};
}

int Fallo(const std::string& texto) {
  std::fprintf(stderr, "varidazir-cli sheet: %s\n", texto.c_str());
  return kSalidaFallo;
}

// Writes `texto` in black with stb_easy_font, `aumento` image pixels per
// font pixel, its top left at (x, y) of the RGBA image, clipped to the image.
void Escribir(std::vector<std::uint8_t>& rgba, int ancho, int alto, int x, int y, int aumento,
              const std::string& texto) {
  // Room for 16 quads of 64 bytes a character, more than any glyph has.
  std::vector<char> vertices(texto.size() * 1024 + 64);
  std::string copia = texto;
  const int quads = stb_easy_font_print(0, 0, copia.data(), nullptr, vertices.data(),
                                        static_cast<int>(vertices.size()));
  // Each quad is four vertices of 16 bytes (x, y, z as floats, a colour);
  // the font's quads are axis-aligned, so two opposite corners give them.
  for (int q = 0; q < quads; ++q) {
    const float* a = reinterpret_cast<const float*>(vertices.data() + q * 64);
    const float* c = reinterpret_cast<const float*>(vertices.data() + q * 64 + 32);
    const int ax = x + static_cast<int>(a[0]) * aumento, ay = y + static_cast<int>(a[1]) * aumento;
    const int cx = x + static_cast<int>(c[0]) * aumento, cy = y + static_cast<int>(c[1]) * aumento;
    for (int py = std::max(0, ay); py < std::min(alto, cy); ++py)
      for (int px = std::max(0, ax); px < std::min(ancho, cx); ++px) {
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(py) * ancho + px) * 4];
        p[0] = p[1] = p[2] = 0;
        p[3] = 255;
      }
  }
}

}  // namespace

int ComandoSheet(const std::vector<std::string>& argumentos) {
  Opciones o;
  if (std::string error = Leer(argumentos, &o); !error.empty()) return Fallo(error);

  std::string motivo;
  std::unique_ptr<VisorSinPantalla> visor = VisorSinPantalla::Crear(o.tile, o.tile, &motivo);
  if (!visor) return Fallo(motivo);
  trRechazo rechazo;
  if (!visor->Abrir(o.nivel.c_str(), false, &rechazo))
    return Fallo(o.nivel + ": " + TextoRechazo(rechazo));
  NivelAbierto& nivel = visor->nivel;
  const int meshes = nivel.CantidadMeshes();
  if (meshes == 0) return Fallo(o.nivel + ": el nivel no tiene meshes");

  const int columnas = std::min(o.columnas, meshes);
  const int filas = (meshes + columnas - 1) / columnas;
  const int altoCasilla = o.tile + AltoRotulo(o.tile);
  const int ancho = columnas * o.tile, alto = filas * altoCasilla;
  // Magenta, the viewer's clear colour, behind everything.
  std::vector<std::uint8_t> hoja(static_cast<std::size_t>(ancho) * alto * 4);
  for (std::size_t i = 0; i < hoja.size(); i += 4) {
    hoja[i] = 255;
    hoja[i + 1] = 0;
    hoja[i + 2] = 255;
    hoja[i + 3] = 255;
  }
  for (int m = 0; m < meshes; ++m) {
    const int x0 = (m % columnas) * o.tile, y0 = (m / columnas) * altoCasilla;
    // Each mesh fitted as the F key fits it, from the initial view.
    ReiniciarVista(&nivel.vista);
    nivel.ElegirMesh(m, &visor->Dispositivo());
    nivel.Encuadrar(AspectoVentana(kAnchoFormulario, kAltoFormulario), o.tile, o.tile);
    nivel.Dibujar(visor->Dispositivo());
    const std::vector<std::uint8_t> cuadro = visor->Ventana().LeerPixeles();
    if (cuadro.size() != static_cast<std::size_t>(o.tile) * o.tile * 4)
      return Fallo("no se pudo leer el cuadro del mesh " + std::to_string(m));
    for (int y = 0; y < o.tile; ++y)
      std::copy_n(&cuadro[static_cast<std::size_t>(y) * o.tile * 4], o.tile * 4,
                  &hoja[(static_cast<std::size_t>(y0 + y) * ancho + x0) * 4]);
    const std::string indice = std::to_string(m);
    std::string copia = indice;
    const int anchoTexto = stb_easy_font_width(copia.data()) * Aumento(o.tile);
    Escribir(hoja, ancho, alto, x0 + (o.tile - anchoTexto) / 2, y0 + o.tile + 3, Aumento(o.tile),
             indice);
  }
  if (!EscribirPNG(o.salida, ancho, alto, hoja.data(), &motivo))
    return Fallo("no se puede escribir " + o.salida + ": " + motivo);
  std::printf("%s\n", o.salida.c_str());
  return kSalidaBien;
}
