#include "platform/gl/ColaDibujoGL.h"

#include <algorithm>

#include "platform/gl/RecursosGL.h"

namespace gl8 {

std::uint64_t VerticesDe(D3DPRIMITIVETYPE tipo, UINT cuenta) {
  const std::uint64_t c = cuenta;
  switch (tipo) {
    case D3DPT_POINTLIST:
      return c;
    case D3DPT_LINELIST:
      return 2 * c;
    case D3DPT_LINESTRIP:
      return c + 1;
    case D3DPT_TRIANGLELIST:
      return 3 * c;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return c + 2;
    default:
      return 0;
  }
}

GLenum PrimitivaGL(D3DPRIMITIVETYPE tipo) {
  switch (tipo) {
    case D3DPT_POINTLIST:
      return GL_POINTS;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP:
      return GL_LINES;
    default:
      return GL_TRIANGLES;
  }
}

namespace {
// Appends the primitives as independent ones. The first index of every
// triangle is the vertex Direct3D takes the flat colour from, and each
// triangle keeps the turning sense it has in Direct3D.
void AgregarIndices(std::vector<GLuint>& indices, D3DPRIMITIVETYPE tipo, GLuint s, UINT cuenta) {
  switch (tipo) {
    case D3DPT_POINTLIST:
    case D3DPT_LINELIST:
    case D3DPT_TRIANGLELIST: {
      const GLuint n = static_cast<GLuint>(VerticesDe(tipo, cuenta));
      for (GLuint i = 0; i < n; ++i) indices.push_back(s + i);
      break;
    }
    case D3DPT_LINESTRIP:
      for (GLuint i = 0; i < cuenta; ++i) indices.insert(indices.end(), {s + i, s + i + 1});
      break;
    case D3DPT_TRIANGLESTRIP:
      // Triangle i is (i, i+1, i+2) with every odd one reversed, so that all
      // of a strip's triangles turn the same way; (i, i+2, i+1) reverses it
      // while keeping vertex i, the flat-shading vertex, first.
      for (GLuint i = 0; i < cuenta; ++i) {
        if (i % 2 == 0)
          indices.insert(indices.end(), {s + i, s + i + 1, s + i + 2});
        else
          indices.insert(indices.end(), {s + i, s + i + 2, s + i + 1});
      }
      break;
    case D3DPT_TRIANGLEFAN:
      // Triangle i is (0, i+1, i+2); Direct3D shades a fan's triangle flat
      // with vertex i+1, so the same turn starts there.
      for (GLuint i = 0; i < cuenta; ++i) indices.insert(indices.end(), {s + i + 1, s + i + 2, s});
      break;
  }
}
}  // namespace

void ColaDibujoGL::Agregar(const LoteGL& lote, VertexBufferGL* vb, D3DPRIMITIVETYPE tipo,
                           UINT inicio, UINT cuenta) {
  const GLuint fin = inicio + static_cast<GLuint>(VerticesDe(tipo, cuenta));
  if (indices_.empty()) {
    lote_ = lote;
    vb_ = vb;
    indiceMenor_ = inicio;
    indiceMayor_ = fin - 1;
  } else {
    indiceMenor_ = std::min<GLuint>(indiceMenor_, inicio);
    indiceMayor_ = std::max<GLuint>(indiceMayor_, fin - 1);
  }
  AgregarIndices(indices_, tipo, inicio, cuenta);
}

void ColaDibujoGL::Dibujar() {
  if (indices_.empty()) return;
  if (lote_.capas != 0) vb_->Capas().Subir();
  const GLintptr desplazamiento = SubirIndices();
  // The range spares GL a pass over the indices to find it.
  glDrawRangeElements(lote_.primitiva, indiceMenor_, indiceMayor_,
                      static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT,
                      reinterpret_cast<const void*>(desplazamiento));
}

void ColaDibujoGL::Descartar() {
  indices_.clear();
  ++numero_;
}

GLintptr ColaDibujoGL::SubirIndices() {
  // A frame that never presents would grow the buffer without end; past
  // this many indices it starts again from the front.
  constexpr std::size_t kMaxIndicesCuadro = std::size_t{1} << 22;
  const std::size_t n = indices_.size();
  if (indicesCuadro_ + n > kMaxIndicesCuadro) indicesCuadro_ = 0;
  const std::size_t inicio = indicesCuadro_, fin = inicio + n;
  indicesCuadro_ = fin;
  const auto destino = indicesGL_.begin() + static_cast<std::ptrdiff_t>(inicio);
  if (fin <= indicesGL_.size() && std::equal(indices_.begin(), indices_.end(), destino))
    return static_cast<GLintptr>(inicio * sizeof(GLuint));
  if (fin > indicesGL_.size()) indicesGL_.resize(fin);
  std::copy(indices_.begin(), indices_.end(),
            indicesGL_.begin() + static_cast<std::ptrdiff_t>(inicio));
  if (fin > capacidadIndicesGL_) {
    // Doubling: a frame's first pass grows the buffer a few times at most.
    capacidadIndicesGL_ = std::max(fin, 2 * capacidadIndicesGL_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(capacidadIndicesGL_ * sizeof(GLuint)), nullptr,
                 GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(indicesGL_.size() * sizeof(GLuint)), indicesGL_.data());
  } else {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(inicio * sizeof(GLuint)),
                    static_cast<GLsizeiptr>(n * sizeof(GLuint)), indices_.data());
  }
  return static_cast<GLintptr>(inicio * sizeof(GLuint));
}

}  // namespace gl8
