// The rest pose of a moveable: the first frame of its animation data,
// decoded into an offset and one rotation per mesh.
//
// A frame is a run of 16-bit words in the level's frame section (layout as
// the TRosettaStone describes under "Frames"; TR4 keeps no count of angle
// sets, there is one per mesh of the moveable):
//   6 words   bounding box, low x, y, z then high x, y, z (int16)
//   3 words   offset of the root mesh, x, y, z (int16)
//   per mesh  one angle set, one or two words:
//     first word bits 14-15 = 0: three axes in two words; taken as one 32-bit
//       value (first word high), x = bits 20-29, y = bits 10-19, z = bits
//       0-9, 1024 units per full turn;
//     bits 14-15 = 1, 2, 3: one word, a turn about x, y or z alone in bits
//       0-11, 4096 units per full turn in TR4 (earlier games used 10 bits,
//       1024 per turn).
// The turns apply to a mesh's vertices z first, then x, then y (the
// documentation's "Y, X, Z order" for the matrix product).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CuadroReposo {
  std::array<std::int16_t, 3> desplazamiento{0, 0, 0};
  // Per mesh, a unit quaternion (x, y, z, w) in the game's axes.
  std::vector<std::array<double, 4>> rotaciones;
};

// Decodes the frame that starts at byte `desplazamientoBytes` of `palabras`
// (the level's frame words) for a moveable of `meshes` meshes. Returns
// false with a Spanish reason, leaving `*cuadro` alone, when the offset is
// odd or the frame runs past the words. Safe on untrusted data.
bool LeerCuadroReposo(const std::vector<std::uint16_t>& palabras, std::uint32_t desplazamientoBytes,
                      int meshes, CuadroReposo* cuadro, std::string* motivo);

// The quaternion of turning by `z`, then `x`, then `y` (radians, right-handed
// about the game's axes).
std::array<double, 4> RotacionYXZ(double x, double y, double z);
