#include "platform/gl/EstadoGL.h"

#include <algorithm>
#include <cstdint>

#include "platform/gl/ContextoGL.h"
#include "platform/gl/FormatosGL.h"

namespace gl8 {
namespace {
// D3DBLEND_ZERO..D3DBLEND_INVDESTCOLOR (1..10) as GL factors. Destination
// alpha reads 1, as from Direct3D's X8R8G8B8 back buffer: draws never write
// the back buffer's alpha (see Aplicar) and clears make it opaque.
// The key holds known factors only (DispositivoGL::LoteActual).
GLenum FactorMezcla(DWORD factor) {
  static constexpr GLenum kFactores[] = {GL_ZERO,      GL_ONE,
                                         GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                         GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                         GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                         GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
  return kFactores[factor - D3DBLEND_ZERO];
}

GLenum FuncionProfundidad(DWORD funcion) {
  // D3DCMP_NEVER..D3DCMP_ALWAYS (1..8) follow GL's GL_NEVER..GL_ALWAYS order.
  if (funcion < D3DCMP_NEVER || funcion > D3DCMP_ALWAYS) funcion = D3DCMP_LESSEQUAL;
  return GL_NEVER + (funcion - D3DCMP_NEVER);
}
}  // namespace

void EstadoGL::Destino(GLuint fbo, GLuint vao, UINT ancho, UINT alto) {
  fbo_ = fbo;
  vao_ = vao;
  ancho_ = ancho;
  alto_ = alto;
  valida_ = false;
}

void EstadoGL::Borrar() {
  programas_.Borrar();
  for (auto& [clave, sampler] : samplers_) glDeleteSamplers(1, &sampler);
  samplers_.clear();
  programaActual_ = nullptr;
  valida_ = false;
}

void EstadoGL::Olvidar() {
  programas_.Olvidar();
  samplers_.clear();
  programaActual_ = nullptr;
  valida_ = false;
}

GLuint EstadoGL::Sampler(DWORD mag, DWORD min, DWORD mip) {
  // Filters other than point (none, anisotropic, ...) are drawn linear;
  // "none" stands for point as Direct3D treats it for min and mag.
  auto lineal = [](DWORD f) { return f >= D3DTEXF_LINEAR; };
  const std::uint32_t clave = (lineal(mag) ? 1u : 0u) | (lineal(min) ? 2u : 0u) |
                              (std::min<DWORD>(mip, D3DTEXF_LINEAR) << 2);
  auto it = samplers_.find(clave);
  if (it != samplers_.end()) return it->second;
  GLuint s = 0;
  glGenSamplers(1, &s);
  glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, lineal(mag) ? GL_LINEAR : GL_NEAREST);
  // With no mip filter only level 0 is sampled, whatever the chain holds.
  static constexpr GLint kMin[2][3] = {
      {GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR},
      {GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR}};
  glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, kMin[lineal(min) ? 1 : 0][std::min<DWORD>(mip, 2)]);
  // Direct3D's default addressing is wrap.
  glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_REPEAT);
  samplers_.emplace(clave, s);
  return s;
}

void EstadoGL::EnlazarVertices(const LoteGL& l) {
  const FormatoVertice f = AnalizarFVF(l.fvf);
  glBindBuffer(GL_ARRAY_BUFFER, l.vbo);
  glEnableVertexAttribArray(kAtributoPosicion);
  glVertexAttribPointer(kAtributoPosicion, 3, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(l.stride),
                        nullptr);
  if (f.color >= 0) {
    // D3DCOLOR lies in memory as B, G, R, A bytes, which GL_BGRA reorders.
    glEnableVertexAttribArray(kAtributoColor);
    glVertexAttribPointer(kAtributoColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE,
                          static_cast<GLsizei>(l.stride),
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(f.color)));
  } else {
    // A format without colour is drawn as if every vertex were opaque white.
    glDisableVertexAttribArray(kAtributoColor);
    glVertexAttrib4f(kAtributoColor, 1, 1, 1, 1);
  }
  if (f.uv >= 0) {
    glEnableVertexAttribArray(kAtributoUV);
    glVertexAttribPointer(kAtributoUV, 2, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(l.stride),
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(f.uv)));
  } else {
    glDisableVertexAttribArray(kAtributoUV);
    glVertexAttrib2f(kAtributoUV, 0, 0);
  }
  if (l.capas != 0) {
    glBindBuffer(GL_ARRAY_BUFFER, l.capas);
    glEnableVertexAttribArray(kAtributoCapa);
    glVertexAttribPointer(kAtributoCapa, 1, GL_UNSIGNED_SHORT, GL_FALSE, 0, nullptr);
  } else {
    // Untextured programs do not read it.
    glDisableVertexAttribArray(kAtributoCapa);
    glVertexAttrib1f(kAtributoCapa, 0);
  }
}

bool EstadoGL::Aplicar(const LoteGL& e, const float* wvp, std::uint64_t generacion) {
  const bool todo = !valida_ || marcaAplicada_ != MarcaEstadoGL();
  const LoteGL& a = aplicado_;
  if (todo) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, static_cast<GLsizei>(ancho_), static_cast<GLsizei>(alto_));
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    // The back buffer's alpha stays as cleared, opaque: Direct3D's back
    // buffer is X8R8G8B8 and keeps no alpha to blend with or to show.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // Direct3D shades a flat triangle with its first vertex.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    programaActual_ = nullptr;
  }
  if (todo || e.vbo != a.vbo || e.stride != a.stride || e.fvf != a.fvf || e.capas != a.capas)
    EnlazarVertices(e);
  if (todo || e.textura != a.textura) glBindTexture(GL_TEXTURE_2D_ARRAY, e.textura);
  if (todo || e.filtroMag != a.filtroMag || e.filtroMin != a.filtroMin ||
      e.filtroMip != a.filtroMip)
    glBindSampler(0, Sampler(e.filtroMag, e.filtroMin, e.filtroMip));
  if (todo || e.relleno != a.relleno) {
    const GLenum modo = e.relleno == D3DFILL_POINT       ? GL_POINT
                        : e.relleno == D3DFILL_WIREFRAME ? GL_LINE
                                                         : GL_FILL;
    glPolygonMode(GL_FRONT_AND_BACK, modo);
  }
  if (todo || e.cull != a.cull) {
    // Nothing is flipped between GL's window and the image shown (see
    // DispositivoGL.h), so a face GL finds counter-clockwise (its front,
    // with glFrontFace(GL_CCW)) is one Direct3D sees counter-clockwise too.
    if (e.cull == D3DCULL_CCW || e.cull == D3DCULL_CW) {
      glEnable(GL_CULL_FACE);
      glCullFace(e.cull == D3DCULL_CCW ? GL_FRONT : GL_BACK);
    } else {
      glDisable(GL_CULL_FACE);
    }
  }
  if (todo || e.zEnable != a.zEnable) {
    if (e.zEnable)
      glEnable(GL_DEPTH_TEST);
    else
      glDisable(GL_DEPTH_TEST);
  }
  if (todo || e.zWrite != a.zWrite) glDepthMask(e.zWrite ? GL_TRUE : GL_FALSE);
  if (todo || e.zFunc != a.zFunc) glDepthFunc(FuncionProfundidad(e.zFunc));
  if (todo || e.mezclaOrigen != a.mezclaOrigen || e.mezclaDestino != a.mezclaDestino) {
    if (e.mezclaOrigen != 0) {
      glEnable(GL_BLEND);
      glBlendFunc(FactorMezcla(e.mezclaOrigen), FactorMezcla(e.mezclaDestino));
    } else {
      glDisable(GL_BLEND);
    }
  }

  ClavePrograma clave;
  clave.operacion = e.operacion;
  clave.argumento1 = e.argumento1;
  clave.argumento2 = e.argumento2;
  clave.textura = e.textura != 0;
  clave.plano = e.sombreado == D3DSHADE_FLAT;
  clave.iluminacion = e.iluminacion != 0;
  clave.operacionAlfa = e.operacionAlfa;
  clave.argumentoAlfa1 = e.argumentoAlfa1;
  clave.argumentoAlfa2 = e.argumentoAlfa2;
  clave.alfaFuncion = e.alfaFuncion;
  clave.alfaReferencia = e.alfaReferencia;
  ProgramaGL* programa = programas_.Obtener(clave);
  if (programa != programaActual_ || todo) {
    if (programa != nullptr) glUseProgram(programa->nombre);
    programaActual_ = programa;
  }
  if (programa != nullptr && programa->generacion != generacion) {
    glUniformMatrix4fv(programa->transformacion, 1, GL_FALSE, wvp);
    programa->generacion = generacion;
  }
  aplicado_ = e;
  valida_ = true;
  marcaAplicada_ = ++MarcaEstadoGL();
  return programa != nullptr;
}

}  // namespace gl8
