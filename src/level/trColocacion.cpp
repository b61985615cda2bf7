#include "level/trColocacion.h"

#include <numbers>

#include "level/trObjetos.h"
#include "level/trSalas.h"

namespace {

constexpr std::uint16_t kSinAnimacion = 0xFFFF;

// The pose `elegido` names, refused with a reason as PosarPiezas says.
bool PoseElegida(const trObjetoMovible& movible, const std::string& nombre,
                 const CuadroMovible& elegido, trPose* pose, std::string* motivo) {
  if (elegido.reposo) {
    if (movible.animacion == kSinAnimacion || PosarMovible(movible, 0, 0, pose)) return true;
    if (motivo)
      *motivo = "movible " + nombre + ": el primer cuadro de su primera animación no se puede leer";
    return false;
  }
  const std::size_t animaciones = movible.animaciones.size();
  if (elegido.animacion >= animaciones) {
    if (motivo)
      *motivo = animaciones == 0
                    ? "el movible " + nombre + " no tiene animaciones"
                    : "el movible " + nombre + " tiene " + std::to_string(animaciones) +
                          " animaciones (0 a " + std::to_string(animaciones - 1) + ")";
    return false;
  }
  if (PosarMovible(movible, elegido.animacion, elegido.cuadro, pose)) return true;
  const std::uint32_t cuadros = movible.animaciones[elegido.animacion].cuadros;
  if (motivo)
    *motivo = "la animación " + std::to_string(elegido.animacion) + " del movible " + nombre +
              (cuadros == 0 ? std::string(" no tiene cuadros que se puedan leer")
                            : " tiene " + std::to_string(cuadros) + " cuadros (0 a " +
                                  std::to_string(cuadros - 1) + ")");
  return false;
}

// What each piece is drawn with: its own mesh, or LARA_SKIN's for LARA.
// LARA's joints (LARA_SKIN_JOINTS' meshes, welded between her pieces) are to
// be put on here, piece by piece, once they are read.
void Vestir(const trObjetoMovible& movible, std::vector<trPieza>* piezas) {
  for (std::size_t k = 0; k < piezas->size(); ++k) (*piezas)[k].mesh = movible.MeshDibujada(k);
}

}  // namespace

trMatriz MultiplicarMatrices(const trMatriz& a, const trMatriz& b) {
  trMatriz r{};
  for (int c = 0; c < 4; ++c)
    for (int f = 0; f < 4; ++f)
      for (int k = 0; k < 4; ++k) r[c * 4 + f] += a[k * 4 + f] * b[c * 4 + k];
  return r;
}

trMatriz MatrizDe(const std::array<double, 3>& traslacion, const trCuaternion& rotacion) {
  const double x = rotacion[0], y = rotacion[1], z = rotacion[2], w = rotacion[3];
  return {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),     0,
          2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),     0,
          2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y), 0,
          traslacion[0],           traslacion[1],           traslacion[2],           1};
}

std::array<double, 3> AplicarMatriz(const trMatriz& m, double x, double y, double z) {
  return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
          m[2] * x + m[6] * y + m[10] * z + m[14]};
}

bool PosarPiezas(const trObjetoMovible& movible, const CuadroMovible& elegido,
                 std::vector<trPieza>* piezas, std::string* motivo) {
  const int cantidad = movible.cantidadMeshes;
  const std::string nombre = movible.nombre + " (" + std::to_string(movible.id) + ")";
  if (cantidad == 0 || static_cast<int>(movible.meshes.size()) != cantidad) {
    if (motivo) *motivo = "el movible " + nombre + " no tiene piezas que exportar";
    return false;
  }
  if (!movible.arbolEntero || static_cast<int>(movible.nodos.size()) != cantidad - 1) {
    if (motivo) *motivo = "el árbol de meshes del movible " + nombre + " sale de su sección";
    return false;
  }
  trPose pose;
  if (!PoseElegida(movible, nombre, elegido, &pose, motivo)) return false;
  std::vector<trPieza> nuevas(static_cast<std::size_t>(cantidad));
  std::vector<int> pila;
  int padre = 0;
  for (int k = 0; k < cantidad; ++k) {
    trPieza& p = nuevas[static_cast<std::size_t>(k)];
    if (!pose.rotaciones.empty()) p.rotacion = pose.rotaciones[static_cast<std::size_t>(k)];
    if (k == 0) {
      p.traslacion = pose.desplazamiento;
    } else {
      const trNodoArbol& a = movible.nodos[static_cast<std::size_t>(k - 1)];
      if (a.Saca() && !pila.empty()) {
        padre = pila.back();
        pila.pop_back();
      }
      if (a.Empuja()) pila.push_back(padre);
      p.padre = padre;
      p.traslacion = {static_cast<double>(a.dx), static_cast<double>(a.dy),
                      static_cast<double>(a.dz)};
      padre = k;
    }
    // Parents come before their children, so each parent's placement is
    // ready when a child needs it.
    const trMatriz local = MatrizDe(p.traslacion, p.rotacion);
    p.mundo = p.padre >= 0
                  ? MultiplicarMatrices(nuevas[static_cast<std::size_t>(p.padre)].mundo, local)
                  : local;
  }
  Vestir(movible, &nuevas);
  *piezas = std::move(nuevas);
  return true;
}

bool PosarEstatico(const trObjetoEstatico& estatico, std::vector<trPieza>* piezas,
                   std::string* motivo) {
  if (estatico.mesh < 0) {
    if (motivo)
      *motivo = "el mesh del estático " + estatico.nombre + " (" + std::to_string(estatico.id) +
                ") no está en el nivel";
    return false;
  }
  trPieza p;
  p.mesh = estatico.mesh;
  *piezas = {p};
  return true;
}

trCuaternion GiroY(int angulo) {
  return RotacionYXZ(0, angulo * 2 * std::numbers::pi / 65536.0, 0);
}

trLugar Lugar(const trEstaticoColocado& estatico) {
  return {{static_cast<double>(estatico.x), static_cast<double>(estatico.y),
           static_cast<double>(estatico.z)},
          GiroY(estatico.rotacion),
          estatico.color};
}

trLugar Lugar(const trItemNivel& item) {
  return {{static_cast<double>(item.x), static_cast<double>(item.y), static_cast<double>(item.z)},
          GiroY(static_cast<std::uint16_t>(item.angulo)),
          std::nullopt};
}

std::vector<std::int32_t> SalasDelEstado(const trSalasNivel& salas, bool invertido) {
  std::vector<std::int32_t> r;
  const auto n = static_cast<std::int32_t>(salas.salas.size());
  for (std::int32_t i = 0; i < n; ++i) {
    const trSalaNivel& s = salas.salas[static_cast<std::size_t>(i)];
    if (s.esAlterna) continue;
    r.push_back(invertido && s.alterna >= 0 && s.alterna < n ? s.alterna : i);
  }
  return r;
}

trMatriz MatrizDeLugar(const trLugar& lugar, const std::array<double, 3>& origen) {
  return MatrizDe(
      {lugar.posicion[0] - origen[0], lugar.posicion[1] - origen[1], lugar.posicion[2] - origen[2]},
      lugar.giro);
}
