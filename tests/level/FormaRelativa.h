// Tests' own account of a level's objects, to check a copy without the
// product's reader or decoders.
//
// NivelCrudo holds a level's sections as the file stores them: LeerCrudo
// parses a .tr4 file from its bytes (zlib for the chunks, the layout written
// out here), CrudoDeRegistro takes the same sections from a record in memory.
// FormaMovible / FormaEstatico decode one object from those bytes into a
// relative form, where every index counts from the object's own records and
// every face's texture is its content (fields, corner offsets, the texels of
// its region with one texel of border, wrapped, at 32 and 16 bits), so that
// the same object in two levels compares equal whatever its indices.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/trNivel.h"

struct NivelCrudo {
  std::uint16_t paginasSalas = 0, paginasObjetos = 0, paginasRelieve = 0;
  std::vector<std::uint8_t> paginas32, paginas16, bloque3;
  // Chunk 4 cut at the object sections; every part as stored.
  std::vector<std::uint8_t> antesDeMeshes;  // leading value, rooms, floor data
  std::vector<std::uint16_t> palabrasMesh;
  std::vector<std::uint32_t> punteros;
  std::vector<std::uint8_t> animaciones, cambios, despachos;  // 40, 6, 8 bytes each
  std::vector<std::uint16_t> comandos;
  std::vector<std::int32_t> arbol;
  std::vector<std::uint16_t> cuadros;
  std::vector<std::uint8_t> movibles, estaticos;  // 18, 32 bytes each
  std::vector<std::uint8_t> marcaSprites;
  std::vector<std::uint8_t> texturasSprite;  // 16 bytes each
  // Sprite sequences, cameras, flyby cameras, sound sources, boxes,
  // overlaps, zones, animated textures, the object texture marker.
  std::vector<std::uint8_t> entreSpritesYTexturas;
  std::vector<std::uint8_t> objetosTextura;  // 38 bytes each
  std::vector<std::uint8_t> entidadesEIA;    // entities and AI objects with their counts
  std::vector<std::uint16_t> datosDemo;
  std::vector<std::uint16_t> mapaSonido;
  bool mapaContado = false;  // the later tools' layout: the map's own count, no demo data
  std::vector<std::uint8_t> detallesSonido;  // 8 bytes each
  std::vector<std::uint32_t> indicesMuestra;
  std::vector<std::uint8_t> finales;  // the trailing bytes and anything after them
  std::uint32_t cantidadMuestras = 0;
  std::vector<std::uint8_t> muestras;  // the sample block, footer included

  std::size_t Paginas() const { return paginas32.size() / 0x40000; }
};

// Parses `archivo`; false when it does not read whole (zlib, sizes, a
// section past its chunk).
bool LeerCrudo(const std::vector<std::uint8_t>& archivo, NivelCrudo* nivel);

// The object sections, pages, sound sections and samples of a record (the
// parts before the mesh data, between the sprites and the object textures,
// and the entities are left empty).
NivelCrudo CrudoDeRegistro(const trNivel& nivel);

struct TexturaRelativa {
  std::uint16_t atributo = 0, banderas = 0;
  bool triangulo = false;                   // bit 15 of its page field
  std::array<std::uint8_t, 16> esquinas{};  // fractions as stored, pixels less the box's corner
  std::array<std::uint32_t, 4> campos{};    // the four uint32 after the corners
  std::vector<std::uint8_t> texeles32, texeles16;
  bool operator==(const TexturaRelativa&) const = default;
};

struct CaraRelativa {
  std::vector<std::uint16_t> vertices;
  std::uint16_t marca = 0;  // bit 15 of its texture field
  std::uint16_t efectos = 0;
  std::optional<TexturaRelativa> textura;  // none when it names no texture of the level
  bool operator==(const CaraRelativa&) const = default;
};

struct MeshRelativo {
  std::vector<std::uint16_t> cabecera;  // centre, radius, vertices, normals or lights
  std::vector<CaraRelativa> caras;      // rectangles, then triangles
  std::vector<std::uint16_t> relleno;   // the alignment word, when stored
  bool operator==(const MeshRelativo&) const = default;
};

struct CambioRelativo {
  std::uint16_t estado = 0;
  std::vector<std::array<std::int32_t, 4>> despachos;  // low, high, next (relative), next frame
  bool operator==(const CambioRelativo&) const = default;
};

struct AnimacionRelativa {
  std::array<std::uint8_t, 24> campos{};  // bytes 4-27: rate, size, state, speeds, frames
  std::int64_t cuadro = 0;                // frame offset less the moveable's
  std::int64_t siguiente = 0;             // next animation less the moveable's first
  std::uint16_t siguienteCuadro = 0;
  std::vector<CambioRelativo> cambios;
  std::vector<std::uint16_t> comandos;  // its command words
  std::vector<std::uint16_t> claves;    // the words of the keys it reads
  bool operator==(const AnimacionRelativa&) const = default;
};

struct ObjetoRelativo {
  bool encontrado = false;
  std::vector<MeshRelativo> piezas;
  std::vector<std::int32_t> arbol;
  std::vector<AnimacionRelativa> animaciones;
  std::vector<std::uint8_t> resto;     // a static's boxes and flags
  std::vector<std::uint16_t> sonidos;  // play-sound IDs, ascending
  bool operator==(const ObjetoRelativo&) const = default;
};

// The first moveable / static of ID `id` in relative form (encontrado false
// when there is none).
ObjetoRelativo FormaMovible(const NivelCrudo& nivel, std::uint32_t id);
ObjetoRelativo FormaEstatico(const NivelCrudo& nivel, std::uint32_t id);

// A sound as the level maps it: its detail's bytes but the sample field, and
// the stored bytes of each of its samples; empty when unmapped.
struct SonidoRelativo {
  std::vector<std::uint8_t> detalle;
  std::vector<std::vector<std::uint8_t>> muestras;
  bool operator==(const SonidoRelativo&) const = default;
};
SonidoRelativo Sonido(const NivelCrudo& nivel, std::uint16_t id);

// Where two forms first differ, in words for a failure message; empty when
// they are equal.
std::string Diferencia(const ObjetoRelativo& a, const ObjetoRelativo& b);

// IDs of the moveables and statics, in level order.
std::vector<std::uint32_t> IdsMovibles(const NivelCrudo& nivel);
std::vector<std::uint32_t> IdsEstaticos(const NivelCrudo& nivel);
