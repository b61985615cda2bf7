#include "scene/SalaDibujada.h"

#include <algorithm>
#include <vector>

#include "geometry/dxLoteCaras.h"
#include "level/trMesh.h"
#include "level/trNivel.h"
#include "level/trSalas.h"

D3DCOLOR ColorLuzSala(std::uint16_t color) {
  auto canal = [&](int desplazamiento) {
    const int c = (color >> desplazamiento) & 31;
    return static_cast<std::uint32_t>((c * 255 + 15) / 31);
  };
  return D3DCOLOR_XRGB(static_cast<int>(canal(10)), static_cast<int>(canal(5)), static_cast<int>(canal(0)));
}

namespace {

// One face of a room or a mesh: its `n` vertex indices and texture word.
struct CaraPlana {
  std::uint16_t indices[4] = {0, 0, 0, 0};
  int n = 3;
  std::uint16_t textura = 0;
  std::uint16_t efectos = 0;
};

// Adds a resolved face: a triangle as it is, a rectangle as the strip of
// its corners 1, 2, 4, 3 does, (1, 2, 4) then (2, 3, 4).
template <typename Posicion, typename Color>
void AgregarCara(const CaraPlana& c, std::size_t numVertices, Posicion posicion, Color color,
                 bool luz, const FuenteCaras& f, dxLoteCaras* lote) {
  trRevisionCaras cuenta;
  const bool rectangulo = c.n == 4;
  const CaraResuelta cara = ResolverCara(numVertices, c.indices, c.n, c.textura, rectangulo,
                                         *f.nivel, f.numPaginas, f.opciones.materiales, cuenta);
  if (f.revision != nullptr) {
    f.revision->verticeFueraDeRango += cuenta.verticeFueraDeRango;
    f.revision->texturaEnmascarada += cuenta.texturaEnmascarada;
    f.revision->texturaFueraDeRango += cuenta.texturaFueraDeRango;
    f.revision->paginaFueraDeRango += cuenta.paginaFueraDeRango;
  }
  if (!cara.valida) return;
  const DWORD flags = FlagsCara(cara, c.textura, c.efectos, f.opciones.materiales);
  IDirect3DTexture8* pagina = PaginaCara(f.texturas, cara.pagina);
  auto vertice = [&](int esquina) {
    dxVerticeTexColor v{};
    const std::array<float, 3> p = posicion(c.indices[esquina]);
    v.x = p[0];
    v.y = p[1];
    v.z = p[2];
    v.color = color(c.indices[esquina]);
    if (cara.textura != nullptr && pagina != nullptr) {
      v.u = CoordenadaTextura(cara.textura->esquinas[esquina].pixelX);
      v.v = CoordenadaTextura(cara.textura->esquinas[esquina].pixelY);
    }
    return v;
  };
  // A face whose page is missing draws untextured, as the mesh conversion's.
  IDirect3DTexture8* textura = cara.textura != nullptr ? pagina : nullptr;
  if (!rectangulo) {
    const dxVerticeTexColor t[3] = {vertice(0), vertice(1), vertice(2)};
    lote->AgregarTriangulo(flags, textura, luz, t);
    return;
  }
  const dxVerticeTexColor a[3] = {vertice(0), vertice(1), vertice(3)};
  const dxVerticeTexColor b[3] = {vertice(1), vertice(2), vertice(3)};
  lote->AgregarTriangulo(flags, textura, luz, a);
  lote->AgregarTriangulo(flags, textura, luz, b);
}

}  // namespace

void ConvertirSala(const trSalaNivel& sala, const std::array<double, 3>& desplazamiento,
                   const FuenteCaras& fuente, dxLoteCaras* lote) {
  const auto& vs = sala.vertices;
  auto posicion = [&](std::uint16_t i) {
    const trVerticeSalaLeido& v = vs[i];
    return std::array<float, 3>{static_cast<float>(v.x + desplazamiento[0]),
                                -static_cast<float>(v.y + desplazamiento[1]),
                                static_cast<float>(v.z + desplazamiento[2])};
  };
  auto color = [&](std::uint16_t i) { return ColorLuzSala(vs[i].color); };
  for (const trCaraSala& c : sala.caras) {
    CaraPlana p;
    std::copy(c.vertices.begin(), c.vertices.end(), p.indices);
    p.n = c.esquinas;
    p.textura = c.textura;
    AgregarCara(p, vs.size(), posicion, color, true, fuente, lote);
  }
}

void AgregarMeshLote(const trMesh& mesh, const D3DXMATRIX& colocacion, bool luz,
                     std::uint16_t color, const FuenteCaras& fuente, dxLoteCaras* lote) {
  const D3DXMATRIX& m = colocacion;
  auto posicion = [&](std::uint16_t i) {
    const trVertice& v = mesh.vertices[i];
    const float x = v.x, y = -static_cast<float>(v.y), z = v.z;
    return std::array<float, 3>{x * m(0, 0) + y * m(1, 0) + z * m(2, 0) + m(3, 0),
                                x * m(0, 1) + y * m(1, 1) + z * m(2, 1) + m(3, 1),
                                x * m(0, 2) + y * m(1, 2) + z * m(2, 2) + m(3, 2)};
  };
  const D3DCOLOR difuso = luz ? ColorLuzSala(color) : D3DCOLOR_XRGB(255, 255, 255);
  auto colorVertice = [&](std::uint16_t) { return difuso; };
  const auto cantidad = [](std::int16_t cuenta, std::size_t leidas) {
    return cuenta <= 0 ? std::size_t{0} : std::min<std::size_t>(cuenta, leidas);
  };
  for (std::size_t k = 0; k < cantidad(mesh.cantidadRectangulos, mesh.rectangulos.size()); ++k) {
    const trCuadrado& r = mesh.rectangulos[k];
    CaraPlana p;
    std::copy(std::begin(r.vertices), std::end(r.vertices), p.indices);
    p.n = 4;
    p.textura = r.textura;
    p.efectos = r.efectos;
    AgregarCara(p, mesh.vertices.size(), posicion, colorVertice, luz, fuente, lote);
  }
  for (std::size_t k = 0; k < cantidad(mesh.cantidadTriangulos, mesh.triangulos.size()); ++k) {
    const trTriangulo& t = mesh.triangulos[k];
    CaraPlana p;
    std::copy(std::begin(t.vertices), std::end(t.vertices), p.indices);
    p.indices[3] = 0;
    p.n = 3;
    p.textura = t.textura;
    p.efectos = t.efectos;
    AgregarCara(p, mesh.vertices.size(), posicion, colorVertice, luz, fuente, lote);
  }
}
