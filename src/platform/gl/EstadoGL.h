// The GL state cache of a device: binds what a merged draw's key asks for,
// only where it differs from what the device last bound, and keeps the GL
// objects that only state needs (samplers, the fixed-function programs).
//
// What is bound stays believed only while nobody else touches GL: a device
// whose last application is no longer the newest mark (MarcaEstadoGL), or
// that was told so (Invalidar), binds everything again.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>

#include "platform/gl/LoteGL.h"
#include "platform/gl/ProgramasGL.h"

namespace gl8 {

class EstadoGL {
 public:
  // The framebuffer every draw goes into, its size, and the vertex array
  // that holds the device's element buffer.
  void Destino(GLuint fbo, GLuint vao, UINT ancho, UINT alto);

  // Binds the state `lote` draws with and the program it needs, whose
  // transformation becomes `wvp` (16 floats, World * View * Projection)
  // unless it already holds generation `generacion` of it. False when that
  // program cannot be compiled: nothing can be drawn. The context must be
  // current.
  bool Aplicar(const LoteGL& lote, const float* wvp, std::uint64_t generacion);
  // Someone else may have changed GL state: bind everything next time.
  void Invalidar() { valida_ = false; }

  // Deletes the samplers and programs; the context must be current.
  void Borrar();
  // Forgets them without GL calls, for a context that is gone.
  void Olvidar();

 private:
  void EnlazarVertices(const LoteGL& lote);
  GLuint Sampler(DWORD mag, DWORD min, DWORD mip);

  GLuint fbo_ = 0, vao_ = 0;
  UINT ancho_ = 0, alto_ = 0;
  std::map<std::uint32_t, GLuint> samplers_;
  ProgramasGL programas_;

  bool valida_ = false;
  std::uint64_t marcaAplicada_ = 0;
  LoteGL aplicado_;
  ProgramaGL* programaActual_ = nullptr;
};

}  // namespace gl8
