// The texture formats the GL implementation can create, and how each one's
// bytes go to GL unchanged; the flexible vertex formats it can draw, and
// where each one puts what the shaders read.
#pragma once

#include <epoxy/gl.h>

#include "platform/d3d8/d3d8.h"

namespace gl8 {

struct FormatoGL {
  D3DFORMAT d3d;
  UINT bytesPorTexel;
  GLenum interno, formato, tipo;
  // X formats have no alpha: the unused bits must read as opaque.
  bool alfaOpaco;
};

// The entry for a texture format, or null when it cannot be created. This is
// the one list both CreateTexture and CheckDeviceFormat answer from.
const FormatoGL* BuscarFormato(D3DFORMAT formato);

// Where a flexible vertex format puts what the shaders read; offsets in
// bytes, -1 when absent.
struct FormatoVertice {
  bool valido = false;
  UINT tamano = 0;
  int color = -1;
  int uv = -1;
};
// Not valid for formats this implementation cannot draw: pre-transformed
// positions, blend weights, unknown bits, more than 8 coordinate sets.
FormatoVertice AnalizarFVF(DWORD fvf);

}  // namespace gl8
