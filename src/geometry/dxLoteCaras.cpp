#include "geometry/dxLoteCaras.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace {

// 0 opaque, 1 cut-out, 2 additive: the order the material passes draw in.
int Pasada(DWORD flags) {
  if (flags & DIBUJO_ADITIVO) return 2;
  if (flags & DIBUJO_ALFA_PRUEBA) return 1;
  return 0;
}

bool MismoTramo(const TramoLote& a, const TramoLote& b) {
  return a.textura == b.textura && a.flags == b.flags && a.luz == b.luz;
}

}  // namespace

dxLoteCaras::~dxLoteCaras() { FijarVertexBuffer(nullptr); }

void dxLoteCaras::FijarVertexBuffer(IDirect3DVertexBuffer8* vb) {
  if (vertexBuffer_ != nullptr && vertexBuffer_ != vb) vertexBuffer_->Release();
  vertexBuffer_ = vb;
}

void dxLoteCaras::AgregarTriangulo(DWORD flags, IDirect3DTexture8* textura, bool luz,
                                   const dxVerticeTexColor (&vertices)[3]) {
  Pendiente p;
  p.clave.textura = textura;
  p.clave.flags = flags;
  p.clave.luz = luz;
  std::copy(std::begin(vertices), std::end(vertices), p.v);
  pendientes_.push_back(p);
}

void dxLoteCaras::Agrupar() {
  FijarVertexBuffer(nullptr);
  // The runs already grouped become pending triangles again, in their order.
  std::vector<Pendiente> todos;
  if (tramos_.empty()) todos.swap(pendientes_);  // the usual case: grouped once
  todos.reserve(vertices_.size() / 3 + pendientes_.size());
  for (const TramoLote& t : tramos_)
    for (std::uint32_t i = 0; i < t.triangulos; ++i) {
      Pendiente p;
      p.clave = t;
      std::copy_n(&vertices_[t.inicio + 3 * i], 3, p.v);
      todos.push_back(p);
    }
  todos.insert(todos.end(), pendientes_.begin(), pendientes_.end());
  pendientes_.clear();
  // Runs of a pass in the order their first triangle came, so the same
  // faces always group the same way.
  std::map<std::tuple<const void*, DWORD, bool>, std::size_t> primera;
  std::vector<std::pair<std::pair<int, std::size_t>, std::size_t>> orden;
  orden.reserve(todos.size());
  for (std::size_t i = 0; i < todos.size(); ++i) {
    const TramoLote& c = todos[i].clave;
    const auto [it, nuevo] =
        primera.try_emplace(std::make_tuple(c.textura, c.flags, c.luz), primera.size());
    orden.push_back({{Pasada(c.flags), it->second}, i});
  }
  std::stable_sort(orden.begin(), orden.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  vertices_.clear();
  tramos_.clear();
  vertices_.reserve(todos.size() * 3);
  for (const auto& [clave, i] : orden) {
    const Pendiente& p = todos[i];
    if (tramos_.empty() || !MismoTramo(tramos_.back(), p.clave)) {
      TramoLote t = p.clave;
      t.inicio = static_cast<std::uint32_t>(vertices_.size());
      t.triangulos = 0;
      tramos_.push_back(t);
    }
    ++tramos_.back().triangulos;
    vertices_.insert(vertices_.end(), std::begin(p.v), std::end(p.v));
  }
}
