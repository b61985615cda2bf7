#include "export/EscenaExportada.h"

#include <algorithm>
#include <map>

#include "level/Lista_Mesh.h"
#include "level/trColocacion.h"
#include "level/trNivel.h"
#include "level/trSalas.h"

namespace {

// A face the level can back: its vertex indices (3 or 4), its object texture
// and what its words say about blending.
struct Cara {
  int esquinas = 3;
  std::uint16_t vertices[4] = {0, 0, 0, 0};
  int textura = 0;
  ClaveMaterial clave;
};

template <typename Poligono>
bool Valida(const trNivel& nivel, const trMesh& mesh, const Poligono& p, int esquinas, int paginas,
            Cara* cara) {
  for (int k = 0; k < esquinas; ++k)
    if (p.vertices[k] >= mesh.vertices.size()) return false;
  const int textura = p.textura & 0x7FFF;
  if (textura >= static_cast<int>(nivel.objetosTextura.size())) return false;
  const trObjetoTextura& o = nivel.objetosTextura[textura];
  if (o.Pagina() >= paginas) return false;
  cara->esquinas = esquinas;
  std::copy(p.vertices, p.vertices + esquinas, cara->vertices);
  cara->textura = textura;
  cara->clave = {o.atributo, (p.efectos & 1) != 0, (p.textura & 0x8000) != 0};
  return true;
}

// The faces of `mesh` that the level can back, rectangles first, each in
// file order; the others are counted into `*omitidas`.
std::vector<Cara> Caras(const trNivel& nivel, const trMesh& mesh, std::int64_t* omitidas) {
  const int paginas = PaginasLegibles(nivel);
  std::vector<Cara> caras;
  for (const trCuadrado& r : mesh.rectangulos) {
    Cara c;
    if (Valida(nivel, mesh, r, 4, paginas, &c))
      caras.push_back(c);
    else
      ++*omitidas;
  }
  for (const trTriangulo& t : mesh.triangulos) {
    Cara c;
    if (Valida(nivel, mesh, t, 3, paginas, &c))
      caras.push_back(c);
    else
      ++*omitidas;
  }
  return caras;
}

// The faces of `sala` that the level can back, in stored order (rectangles
// first); the others are counted into `*omitidas`. A room's face has no
// effects word: it blends by its object texture and bit 15 alone.
std::vector<Cara> CarasSala(const trNivel& nivel, const trSalaNivel& sala, std::int64_t* omitidas) {
  const int paginas = PaginasLegibles(nivel);
  std::vector<Cara> caras;
  for (const trCaraSala& f : sala.caras) {
    Cara c;
    bool valida = f.esquinas == 3 || f.esquinas == 4;
    for (int k = 0; valida && k < f.esquinas; ++k)
      valida = f.vertices[static_cast<std::size_t>(k)] < sala.vertices.size();
    const int textura = f.textura & 0x7FFF;
    valida = valida && textura < static_cast<int>(nivel.objetosTextura.size()) &&
             nivel.objetosTextura[textura].Pagina() < paginas;
    if (!valida) {
      ++*omitidas;
      continue;
    }
    c.esquinas = f.esquinas;
    std::copy(f.vertices.begin(), f.vertices.begin() + f.esquinas, c.vertices);
    c.textura = textura;
    c.clave = {nivel.objetosTextura[textura].atributo, false, (f.textura & 0x8000) != 0};
    caras.push_back(c);
  }
  return caras;
}

// The page texels a face's texture covers: the bounding box of the corners
// it uses (three for a triangle), or the whole page.
RegionPagina Region(const trNivel& nivel, const Cara& c, bool paginaEntera) {
  const trObjetoTextura& o = nivel.objetosTextura[c.textura];
  if (paginaEntera) return {o.Pagina(), 0, 0, 255, 255};
  RegionPagina r{o.Pagina(), 255, 255, 0, 0};
  for (int k = 0; k < c.esquinas; ++k) {
    r.x0 = std::min<int>(r.x0, o.esquinas[k].pixelX);
    r.x1 = std::max<int>(r.x1, o.esquinas[k].pixelX);
    r.y0 = std::min<int>(r.y0, o.esquinas[k].pixelY);
    r.y1 = std::max<int>(r.y1, o.esquinas[k].pixelY);
  }
  return r;
}

// Index of `clave` in `lista`, appending it on first use.
template <typename T>
int Numerar(std::map<T, int>& indices, std::vector<T>& lista, const T& clave) {
  auto [it, nuevo] = indices.try_emplace(clave, static_cast<int>(lista.size()));
  if (nuevo) lista.push_back(clave);
  return it->second;
}

// The two triangles the game draws for a rectangle (split along its 2-4
// diagonal), or the triangle itself, as corner numbers in game winding.
constexpr int kTriangulosCuadrado[2][3] = {{0, 1, 3}, {1, 2, 3}};
constexpr int kTrianguloSolo[1][3] = {{0, 1, 2}};

// The triangles of an object mesh (`mesh`) or of a room (`sala`), the other
// null.
class ConstructorMalla {
 public:
  ConstructorMalla(const trNivel& nivel, const trMesh* mesh, const trSalaNivel* sala,
                   const Atlas& atlas, double escala)
      : nivel_(nivel), mesh_(mesh), sala_(sala), atlas_(atlas), escala_(escala) {}

  void Agregar(const Cara& c, int material, int region) {
    auto [it, nueva] =
        primitivaDe_.try_emplace(material, static_cast<int>(malla_.primitivas.size()));
    if (nueva) {
      malla_.primitivas.emplace_back();
      malla_.primitivas.back().material = material;
      vertices_.emplace_back();
    }
    const int p = it->second;
    const auto& triangulos = c.esquinas == 4 ? kTriangulosCuadrado : kTrianguloSolo;
    const int cuantos = c.esquinas == 4 ? 2 : 1;
    for (int t = 0; t < cuantos; ++t) {
      // Game order a, b, c goes out as a, c, b: the turn about z keeps the
      // handedness, so only the reversal flips the fronts to counter-clockwise.
      for (int k : {triangulos[t][0], triangulos[t][2], triangulos[t][1]})
        malla_.primitivas[p].indices.push_back(Vertice(p, c, k, region));
    }
  }

  MallaExportada Tomar(int mesh, int sala) {
    malla_.mesh = mesh;
    malla_.sala = sala;
    return std::move(malla_);
  }

 private:
  std::uint32_t Vertice(int p, const Cara& c, int k, int region) {
    const trEsquinaTextura& e = nivel_.objetosTextura[c.textura].esquinas[k];
    const std::array<int, 4> clave{c.vertices[k], e.pixelX, e.pixelY, region};
    PrimitivaExportada& prim = malla_.primitivas[p];
    auto [it, nuevo] =
        vertices_[p].try_emplace(clave, static_cast<std::uint32_t>(prim.posiciones.size() / 3));
    if (nuevo) {
      std::array<double, 3> punto;
      if (sala_ != nullptr) {
        const trVerticeSalaLeido& v = sala_->vertices[c.vertices[k]];
        punto = {double(v.x), double(v.y), double(v.z)};
        for (float f : FactorColorSala(v.color)) prim.colores.push_back(f);
      } else {
        const trVertice& v = mesh_->vertices[c.vertices[k]];
        punto = {double(v.x), double(v.y), double(v.z)};
      }
      for (double x : PuntoExportado(punto))
        prim.posiciones.push_back(static_cast<float>(x * escala_));
      prim.uv.push_back(atlas_.U(region, e.pixelX));
      prim.uv.push_back(atlas_.V(region, e.pixelY));
    }
    return it->second;
  }

  const trNivel& nivel_;
  const trMesh* mesh_;
  const trSalaNivel* sala_;
  const Atlas& atlas_;
  double escala_;
  MallaExportada malla_;
  std::map<int, int> primitivaDe_;
  std::vector<std::map<std::array<int, 4>, std::uint32_t>> vertices_;
};

}  // namespace

ModoAlfa ModoDeMaterial(const ClaveMaterial& clave) {
  if (clave.aditivo || clave.atributo == 2) return ModoAlfa::Mezcla;
  return clave.atributo == 1 ? ModoAlfa::Recorte : ModoAlfa::Opaco;
}

std::array<float, 3> FactorColorSala(std::uint16_t color) {
  std::array<float, 3> f;
  for (int c = 0; c < 3; ++c) {
    const int canal = (color >> (10 - 5 * c)) & 31;
    f[c] = std::min(1.0f, static_cast<float>(kEscalaLuzSala * canal) / 31.0f);
  }
  return f;
}

bool ConstruirEscena(const trNivel& nivel, const Lista_Mesh& lista,
                     const std::vector<NodoExportado>& nodos, const OpcionesExportacion& opciones,
                     EscenaExportada* escena, std::string* motivo) {
  return ConstruirEscena(nivel, lista, {}, nodos, opciones, escena, motivo);
}

bool ConstruirEscena(const trNivel& nivel, const Lista_Mesh& lista,
                     const std::vector<trSalaNivel>& salas, const std::vector<NodoExportado>& nodos,
                     const OpcionesExportacion& opciones, EscenaExportada* escena,
                     std::string* motivo) {
  EscenaExportada nueva;
  // Meshes in order of first use, each an object mesh {0, index} or a room
  // {1, index}, each with its faces.
  using Fuente = std::pair<int, int>;
  std::map<Fuente, int> mallaDe;
  std::vector<Fuente> fuentes;
  for (std::size_t i = 0; i < nodos.size(); ++i) {
    const NodoExportado& n = nodos[i];
    trMesh* registro = nullptr;
    if (n.mesh >= 0 && !lista.ObtenerMesh(n.mesh, &registro)) {
      if (motivo)
        *motivo = "no hay mesh " + std::to_string(n.mesh) + " (el nivel tiene " +
                  std::to_string(lista.Cantidad()) + ")";
      return false;
    }
    if (n.sala >= static_cast<int>(salas.size()) || (n.sala >= 0 && n.mesh >= 0)) {
      if (motivo)
        *motivo = n.mesh >= 0 ? "el nodo " + n.nombre + " tiene un mesh y una sala"
                              : "no hay sala " + std::to_string(n.sala) + " (el nivel tiene " +
                                    std::to_string(salas.size()) + ")";
      return false;
    }
    if (n.padre < -1 || n.padre >= static_cast<int>(i)) {
      if (motivo) *motivo = "el nodo " + n.nombre + " tiene un padre que no lo precede";
      return false;
    }
    const double s = opciones.escala;
    NodoEscena e;
    e.nombre = n.nombre;
    e.padre = n.padre;
    e.tinte = n.tinte;
    const std::array<double, 3> t = PuntoExportado(n.traslacion);
    const std::array<double, 4> q = RotacionExportada(n.rotacion);
    e.traslacion = {static_cast<float>(t[0] * s), static_cast<float>(t[1] * s),
                    static_cast<float>(t[2] * s)};
    e.rotacion = {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
                  static_cast<float>(q[3])};
    if (n.mesh >= 0) e.malla = Numerar(mallaDe, fuentes, Fuente{0, n.mesh});
    if (n.sala >= 0) {
      e.malla = Numerar(mallaDe, fuentes, Fuente{1, n.sala});
      nueva.escalaLuz = kEscalaLuzSala;
    }
    nueva.nodos.push_back(e);
  }

  std::vector<std::vector<Cara>> caras;
  std::map<RegionPagina, int> regionDe;
  std::vector<RegionPagina> regiones;
  for (const auto& [tipo, indice] : fuentes) {
    if (tipo == 1) {
      caras.push_back(CarasSala(nivel, salas[indice], &nueva.carasOmitidas));
    } else {
      trMesh* registro = nullptr;
      lista.ObtenerMesh(indice, &registro);
      caras.push_back(Caras(nivel, *registro, &nueva.carasOmitidas));
    }
    for (const Cara& c : caras.back())
      Numerar(regionDe, regiones, Region(nivel, c, opciones.paginasEnteras));
  }
  if (!ConstruirAtlas(nivel, regiones, &nueva.atlas, motivo)) return false;

  std::map<ClaveMaterial, int> materialDe;
  for (std::size_t i = 0; i < fuentes.size(); ++i) {
    const auto [tipo, indice] = fuentes[i];
    trMesh* registro = nullptr;
    if (tipo == 0) lista.ObtenerMesh(indice, &registro);
    ConstructorMalla constructor(nivel, registro, tipo == 1 ? &salas[indice] : nullptr, nueva.atlas,
                                 opciones.escala);
    for (const Cara& c : caras[i]) {
      constructor.Agregar(c, Numerar(materialDe, nueva.materiales, c.clave),
                          regionDe.at(Region(nivel, c, opciones.paginasEnteras)));
      nueva.triangulos += c.esquinas == 4 ? 2 : 1;
    }
    nueva.mallas.push_back(tipo == 1 ? constructor.Tomar(0, indice)
                                     : constructor.Tomar(indice, -1));
  }
  nueva.materialesIluminados = opciones.materialesIluminados;
  *escena = std::move(nueva);
  return true;
}

// 0 - v rather than -v, so that no coordinate comes out as -0.
std::array<double, 3> PuntoExportado(const std::array<double, 3>& p) {
  return {0.0 - p[0], 0.0 - p[1], p[2]};
}

// The half turn about z conjugates a rotation by itself: the axis (x, y, z)
// becomes (-x, -y, z) and the angle stays.
std::array<double, 4> RotacionExportada(const std::array<double, 4>& q) {
  return {-q[0], -q[1], q[2], q[3]};
}

namespace {

// The node's own placement: its translation and rotation, widened exactly.
trMatriz Local(const NodoEscena& n) {
  return MatrizDe({n.traslacion[0], n.traslacion[1], n.traslacion[2]},
                  {n.rotacion[0], n.rotacion[1], n.rotacion[2], n.rotacion[3]});
}

}  // namespace

std::array<double, 16> MatrizMundo(const EscenaExportada& escena, int i) {
  trMatriz m = Local(escena.nodos[i]);
  for (int p = escena.nodos[i].padre; p >= 0; p = escena.nodos[p].padre)
    m = MultiplicarMatrices(Local(escena.nodos[p]), m);
  return m;
}
