// The key of a merged draw: everything a queued draw depends on. The device
// builds one for every DrawPrimitive (DispositivoGL::LoteActual), the draw
// queue merges draws whose keys are equal (ColaDibujoGL), and the state
// cache binds what a key asks for (EstadoGL).
#pragma once

#include <epoxy/gl.h>

#include "platform/d3d8/d3d8.h"

namespace gl8 {

struct LoteGL {
  GLuint vbo = 0;
  UINT stride = 0;
  DWORD fvf = 0;
  GLuint textura = 0;  // stage 0's array texture
  GLuint capas = 0;    // the vertex buffer's layer stream when textured
  DWORD operacion = 0, argumento1 = 0, argumento2 = 0;
  // Stage 0's alpha operation and arguments; all 0 when no alpha test and
  // no blending reads the alpha, so that such draws never split on them.
  DWORD operacionAlfa = 0, argumentoAlfa1 = 0, argumentoAlfa2 = 0;
  // The alpha test's function and reference; 0 with the test off.
  DWORD alfaFuncion = 0, alfaReferencia = 0;
  // Blend factors (D3DBLEND); 0 with blending off.
  DWORD mezclaOrigen = 0, mezclaDestino = 0;
  DWORD filtroMag = 0, filtroMin = 0, filtroMip = 0;
  DWORD relleno = 0, cull = 0, sombreado = 0, iluminacion = 0;
  DWORD zEnable = 0, zWrite = 0, zFunc = 0;
  GLenum primitiva = GL_TRIANGLES;
  bool operator==(const LoteGL&) const = default;
};

}  // namespace gl8
