/*
 * Turns the level layer's posed pieces into the ObjetoPosado records drawing uses, and converts a
 * piece's placement into the form Direct3D draws with. PosarObjetoMovible and PosarObjetoEstatico
 * check the index, let the level layer pose, and only on success overwrite `*posado` through
 * Posado, so a refusal leaves it unchanged.
 */
#include "scene/ObjetoPosado.h"

namespace {

// What drawing keeps of the pieces the level layer posed.
ObjetoPosado Posado(trTipoObjeto tipo, std::int32_t indice, std::uint32_t id,
                    const std::string& nombre, const std::vector<trPieza>& piezas) {
  ObjetoPosado posado{tipo, indice, id, nombre, {}};
  posado.piezas.reserve(piezas.size());
  // Only each piece's mesh index and placement are kept.
  for (const trPieza& p : piezas) posado.piezas.push_back({p.mesh, p.mundo});
  return posado;
}

}  // namespace

bool PosarObjetoMovible(const trNivel& /*nivel*/, const trObjetosNivel& objetos,
                        std::int32_t indice, ObjetoPosado* posado, std::string* motivo,
                        const CuadroMovible& pose) {
  if (indice < 0 || indice >= static_cast<std::int32_t>(objetos.movibles.size())) {
    if (motivo) *motivo = "no hay movible " + std::to_string(indice);
    return false;
  }
  const trObjetoMovible& m = objetos.movibles[indice];
  std::vector<trPieza> piezas;
  if (!PosarPiezas(m, pose, &piezas, motivo)) return false;
  *posado = Posado(trTipoObjeto::Movible, indice, m.id, m.nombre, piezas);
  return true;
}

bool PosarObjetoEstatico(const trObjetosNivel& objetos, std::int32_t indice, ObjetoPosado* posado,
                         std::string* motivo) {
  if (indice < 0 || indice >= static_cast<std::int32_t>(objetos.estaticos.size())) {
    if (motivo) *motivo = "no hay estático " + std::to_string(indice);
    return false;
  }
  const trObjetoEstatico& e = objetos.estaticos[indice];
  std::vector<trPieza> piezas;
  if (!PosarEstatico(e, &piezas, motivo)) return false;
  *posado = Posado(trTipoObjeto::Estatico, indice, e.id, e.nombre, piezas);
  return true;
}

std::array<double, 3> Posar(const PiezaPosada& pieza, double x, double y, double z) {
  return AplicarMatriz(pieza.mundo, x, y, z);
}

D3DXMATRIX ColocacionDibujo(const PiezaPosada& pieza) {
  // N M N with N = diag(1, -1, 1, 1) flips the sign of every entry with
  // exactly one index on the y row or column; transposed for row vectors.
  D3DXMATRIX d;
  for (int f = 0; f < 4; ++f)
    for (int c = 0; c < 4; ++c) {
      const double signo = ((f == 1) != (c == 1)) ? -1.0 : 1.0;
      // `mundo` is column-major, so `mundo[c * 4 + f]` is row f, column c, and writing it to d(c,
      // f) transposes. A y translation of 100 at row 1, column 3 has exactly one index on y, so it
      // becomes -100 at d(3, 1), the row-vector translation slot.
      d(c, f) = static_cast<float>(signo * pieza.mundo[c * 4 + f]);
    }
  return d;
}
