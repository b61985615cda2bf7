// The device's queue of merged draws.
//
// DrawPrimitive turns its primitives into independent ones, as indices, and
// appends them here with the key of the states it depends on (LoteGL). The
// device draws the queue as one indexed GL draw when a draw with another key
// comes, and at every point where a later change must not reach the draws
// already queued (see DispositivoGL.h).
//
// The frame's indices go one batch after another into a single element
// buffer, so a frame redrawn unchanged finds every batch where the last
// frame put it and sends no index at all.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "platform/gl/LoteGL.h"

namespace gl8 {

class VertexBufferGL;

// How many vertices a run of `cuenta` primitives reads; 0 for an unknown type.
std::uint64_t VerticesDe(D3DPRIMITIVETYPE tipo, UINT cuenta);
// The GL primitive a Direct3D one is drawn as once made independent.
GLenum PrimitivaGL(D3DPRIMITIVETYPE tipo);

class ColaDibujoGL {
 public:
  bool Vacia() const { return indices_.empty(); }
  // Whether a draw with `lote` joins the queue rather than waiting for it
  // to be drawn.
  bool Admite(const LoteGL& lote) const { return Vacia() || lote == lote_; }
  const LoteGL& Lote() const { return lote_; }
  // The vertex buffer the queued draws read; one that goes away must have
  // the queue drawn first.
  VertexBufferGL* VertexBuffer() const { return vb_; }
  // Counts the merged draws, the one being queued included; the vertex
  // layers (CapasVertices) tell merged draws apart by it.
  std::uint64_t Numero() const { return numero_; }

  // Appends `cuenta` primitives from vertex `inicio` of `vb`, already
  // checked to lie inside it. The queue must admit `lote`.
  void Agregar(const LoteGL& lote, VertexBufferGL* vb, D3DPRIMITIVETYPE tipo, UINT inicio,
               UINT cuenta);
  // One GL draw of everything queued: the vertex layers and the indices go
  // up first. The key's state must be applied, with the vertex array that
  // holds the element buffer bound. The queue stays as it was.
  void Dibujar();
  // Empties the queue, drawn or not; the next draw starts a new number.
  void Descartar();
  // A frame was presented: the next frame's batches go where this frame's
  // went.
  void NuevoCuadro() { indicesCuadro_ = 0; }

 private:
  GLintptr SubirIndices();

  LoteGL lote_;
  VertexBufferGL* vb_ = nullptr;
  std::vector<GLuint> indices_;
  GLuint indiceMenor_ = 0, indiceMayor_ = 0;  // the vertices the queue reads
  std::uint64_t numero_ = 1;

  // The element buffer: what it holds, how many indices it has room for,
  // and how many this frame has used.
  std::vector<GLuint> indicesGL_;
  std::size_t capacidadIndicesGL_ = 0;
  std::size_t indicesCuadro_ = 0;
};

}  // namespace gl8
