#include "scene/ObjetoPosado.h"

#include "export/ObjetosExportados.h"

namespace {

using Matriz = std::array<double, 16>;

Matriz Multiplicar(const Matriz& a, const Matriz& b) {
  Matriz r{};
  for (int c = 0; c < 4; ++c)
    for (int f = 0; f < 4; ++f)
      for (int k = 0; k < 4; ++k) r[c * 4 + f] += a[k * 4 + f] * b[c * 4 + k];
  return r;
}

// Translation times rotation (unit quaternion x, y, z, w), column-major.
Matriz Local(const NodoExportado& n) {
  const double x = n.rotacion[0], y = n.rotacion[1], z = n.rotacion[2], w = n.rotacion[3];
  return {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),     0,
          2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),     0,
          2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y), 0,
          n.traslacion[0],         n.traslacion[1],         n.traslacion[2],         1};
}

}  // namespace

bool PosarObjetoMovible(const trNivel& nivel, const trObjetosNivel& objetos, std::int32_t indice,
                        ObjetoPosado* posado, std::string* motivo, const CuadroMovible& pose) {
  if (indice < 0 || indice >= static_cast<std::int32_t>(objetos.movibles.size())) {
    if (motivo) *motivo = "no hay movible " + std::to_string(indice);
    return false;
  }
  const trObjetoMovible& m = objetos.movibles[indice];
  std::vector<NodoExportado> nodos;
  if (!NodosDeMovible(nivel, m, &nodos, motivo, pose)) return false;
  ObjetoPosado nuevo{trTipoObjeto::Movible, indice, m.id, m.nombre, {}};
  // Parents come before their children, so each parent's placement is
  // ready when a child needs it.
  for (const NodoExportado& n : nodos) {
    PiezaPosada p;
    p.mesh = n.mesh;
    p.mundo = n.padre >= 0 ? Multiplicar(nuevo.piezas[n.padre].mundo, Local(n)) : Local(n);
    nuevo.piezas.push_back(p);
  }
  *posado = std::move(nuevo);
  return true;
}

bool PosarObjetoEstatico(const trObjetosNivel& objetos, std::int32_t indice, ObjetoPosado* posado,
                         std::string* motivo) {
  if (indice < 0 || indice >= static_cast<std::int32_t>(objetos.estaticos.size())) {
    if (motivo) *motivo = "no hay estático " + std::to_string(indice);
    return false;
  }
  const trObjetoEstatico& e = objetos.estaticos[indice];
  std::vector<NodoExportado> nodos;
  if (!NodosDeEstatico(e, &nodos, motivo)) return false;
  ObjetoPosado nuevo{trTipoObjeto::Estatico, indice, e.id, e.nombre, {}};
  nuevo.piezas.push_back({.mesh = nodos[0].mesh});
  *posado = std::move(nuevo);
  return true;
}

std::array<double, 3> Posar(const PiezaPosada& pieza, double x, double y, double z) {
  const Matriz& m = pieza.mundo;
  return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
          m[2] * x + m[6] * y + m[10] * z + m[14]};
}

D3DXMATRIX ColocacionDibujo(const PiezaPosada& pieza) {
  // N M N with N = diag(1, -1, 1, 1) flips the sign of every entry with
  // exactly one index on the y row or column; transposed for row vectors.
  D3DXMATRIX d;
  for (int f = 0; f < 4; ++f)
    for (int c = 0; c < 4; ++c) {
      const double signo = ((f == 1) != (c == 1)) ? -1.0 : 1.0;
      d(c, f) = static_cast<float>(signo * pieza.mundo[c * 4 + f]);
    }
  return d;
}
