// A batch of faces: triangles with a position, a diffuse colour and texture
// coordinates each, grouped into runs that share everything a draw call sets
// (material pass, page texture, draw flags, light), so that a whole room, or
// a whole level, draws as a few triangle lists per page instead of one draw
// per face.
//
//   dxLoteCaras lote;
//   lote.AgregarTriangulo(DIBUJO_CULL_CCW, pagina, true, vertices);  // any number
//   lote.Agrupar();                  // runs built, vertices in run order
//   dispositivo.SubirLote(&lote);    // one vertex buffer, owned by the batch
//   dispositivo.DibujarLote(lote, mundo, PasadaMaterial::Opacas, 0);
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/dxPoligono.h"

// D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24 bytes.
struct dxVerticeTexColor {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(dxVerticeTexColor) == 24);

constexpr DWORD FVF_VERTICE_TEX_COLOR = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 322

// One run of the batch: `triangulos` triangles from vertex `inicio`, drawn
// as one triangle list with one set of states.
struct TramoLote {
  IDirect3DTexture8* textura = nullptr;  // null: untextured
  DWORD flags = 0;                       // DIBUJO_* bits of its faces
  // Lit: texel x diffuse colour x the light scale; unlit: the texel alone.
  bool luz = false;
  std::uint32_t inicio = 0;
  std::uint32_t triangulos = 0;
};

class dxLoteCaras {
 public:
  dxLoteCaras() = default;
  // Releases the vertex buffer it holds.
  ~dxLoteCaras();
  dxLoteCaras(const dxLoteCaras&) = delete;
  dxLoteCaras& operator=(const dxLoteCaras&) = delete;

  // Adds one triangle (three vertices, front counter-clockwise as the
  // polygon buffers draw theirs). The texture is only referred to.
  void AgregarTriangulo(DWORD flags, IDirect3DTexture8* textura, bool luz,
                        const dxVerticeTexColor (&vertices)[3]);

  // Puts the triangles added since the last call, with those grouped
  // before, into runs: ordered by material pass (opaque, cut-out,
  // additive), then texture, flags and light, each run's triangles in the
  // order they were added. Drops the vertex buffer, whose contents no
  // longer match.
  void Agrupar();

  // The grouped vertices, three per triangle in run order.
  const std::vector<dxVerticeTexColor>& Vertices() const { return vertices_; }
  const std::vector<TramoLote>& Tramos() const { return tramos_; }
  std::size_t NumTriangulos() const { return vertices_.size() / 3 + pendientes_.size(); }
  bool Vacio() const { return NumTriangulos() == 0; }

  IDirect3DVertexBuffer8* ObtenerVertexBuffer() const { return vertexBuffer_; }
  // Takes over the reference; one already held is released first.
  void FijarVertexBuffer(IDirect3DVertexBuffer8* vb);

 private:
  struct Pendiente {
    TramoLote clave;
    dxVerticeTexColor v[3];
  };
  std::vector<dxVerticeTexColor> vertices_;
  std::vector<TramoLote> tramos_;
  std::vector<Pendiente> pendientes_;
  IDirect3DVertexBuffer8* vertexBuffer_ = nullptr;
};
