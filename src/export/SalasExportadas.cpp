#include "export/SalasExportadas.h"

#include "export/ObjetosExportados.h"

bool NodosDeSala(const trSalasNivel& salas, int indice, std::vector<NodoExportado>* nodos,
                 std::string* motivo) {
  if (indice < 0 || indice >= static_cast<int>(salas.salas.size())) {
    if (motivo)
      *motivo = "no hay sala " + std::to_string(indice) + " (el nivel tiene " +
                std::to_string(salas.salas.size()) + ")";
    return false;
  }
  const trSalaNivel& s = salas.salas[static_cast<std::size_t>(indice)];
  NodoExportado n;
  n.nombre = "room-" + std::to_string(indice);
  n.sala = indice;
  n.traslacion = {static_cast<double>(s.x), 0.0, static_cast<double>(s.z)};
  *nodos = {n};
  return true;
}

namespace {

// A root node named `nombre` where `lugar` puts it.
NodoExportado EnLugar(std::string nombre, const trLugar& lugar) {
  NodoExportado n;
  n.nombre = std::move(nombre);
  n.traslacion = lugar.posicion;
  n.rotacion = lugar.giro;
  n.tinte = lugar.tinte;
  return n;
}

}  // namespace

std::vector<NodoExportado> NodosDeNivel(const trNivel& nivel, const trObjetosNivel& objetos,
                                        const trSalasNivel& salas, bool alternas,
                                        OmitidosNivel* omitidos) {
  std::vector<NodoExportado> nodos;
  const auto omitir = [&](std::string motivo) {
    if (omitidos) omitidos->motivos.push_back(std::move(motivo));
  };
  const std::vector<std::int32_t> dibujadas = SalasDelEstado(salas, alternas);
  for (int i : dibujadas) {
    std::vector<NodoExportado> sala;
    NodosDeSala(salas, i, &sala, nullptr);
    nodos.push_back(sala[0]);
  }
  for (int i : dibujadas) {
    for (const trEstaticoColocado& e : salas.salas[static_cast<std::size_t>(i)].estaticos) {
      if (e.estatico < 0 || e.estatico >= static_cast<int>(objetos.estaticos.size())) continue;
      const trObjetoEstatico& o = objetos.estaticos[static_cast<std::size_t>(e.estatico)];
      std::vector<trPieza> pieza;
      std::string motivo;
      if (!PosarEstatico(o, &pieza, &motivo)) {
        omitir("sala " + std::to_string(i) + ": " + motivo);
        continue;
      }
      NodoExportado n = EnLugar("static-" + std::to_string(o.id) + "-" + o.nombre, Lugar(e));
      n.mesh = pieza[0].mesh;
      nodos.push_back(n);
    }
  }
  for (const trItemNivel& item : salas.items) {
    if (item.movible < 0 || item.movible >= static_cast<int>(objetos.movibles.size())) continue;
    const trObjetoMovible& m = objetos.movibles[static_cast<std::size_t>(item.movible)];
    std::vector<NodoExportado> arbol;
    std::string motivo;
    if (!NodosDeMovible(nivel, m, &arbol, &motivo)) {
      omitir("item " + std::to_string(item.indice) + ": " + motivo);
      continue;
    }
    const NodoExportado raiz =
        EnLugar("item-" + std::to_string(item.indice) + "-" + m.nombre, Lugar(item));
    const int base = static_cast<int>(nodos.size());
    nodos.push_back(raiz);
    for (NodoExportado& pieza : arbol) {
      pieza.padre = pieza.padre < 0 ? base : pieza.padre + base + 1;
      nodos.push_back(std::move(pieza));
    }
  }
  return nodos;
}
