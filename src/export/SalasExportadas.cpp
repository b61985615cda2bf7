#include "export/SalasExportadas.h"

#include <numbers>

#include "export/ObjetosExportados.h"
#include "level/trPose.h"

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

std::array<double, 4> GiroY(int angulo) {
  return RotacionYXZ(0, angulo * 2 * std::numbers::pi / 65536.0, 0);
}

std::vector<NodoExportado> NodosDeNivel(const trNivel& nivel, const trObjetosNivel& objetos,
                                        const trSalasNivel& salas, bool alternas,
                                        OmitidosNivel* omitidos) {
  std::vector<NodoExportado> nodos;
  const auto omitir = [&](std::string motivo) {
    if (omitidos) omitidos->motivos.push_back(std::move(motivo));
  };
  // The rooms drawn, each replaced by its alternate when flipped.
  std::vector<int> dibujadas;
  const int cantidad = static_cast<int>(salas.salas.size());
  for (int i = 0; i < cantidad; ++i) {
    const trSalaNivel& s = salas.salas[static_cast<std::size_t>(i)];
    if (s.esAlterna) continue;
    dibujadas.push_back(alternas && s.alterna >= 0 && s.alterna < cantidad ? s.alterna : i);
  }
  for (int i : dibujadas) {
    std::vector<NodoExportado> sala;
    NodosDeSala(salas, i, &sala, nullptr);
    nodos.push_back(sala[0]);
  }
  for (int i : dibujadas) {
    for (const trEstaticoColocado& e : salas.salas[static_cast<std::size_t>(i)].estaticos) {
      if (e.estatico < 0 || e.estatico >= static_cast<int>(objetos.estaticos.size())) continue;
      const trObjetoEstatico& o = objetos.estaticos[static_cast<std::size_t>(e.estatico)];
      if (o.mesh < 0) {
        omitir("sala " + std::to_string(i) + ": el mesh del estático " + o.nombre + " (" +
               std::to_string(o.id) + ") no está en el nivel");
        continue;
      }
      NodoExportado n;
      n.nombre = "static-" + std::to_string(o.id) + "-" + o.nombre;
      n.mesh = o.mesh;
      n.traslacion = {double(e.x), double(e.y), double(e.z)};
      n.rotacion = GiroY(e.rotacion);
      n.tinte = e.color;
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
    NodoExportado raiz;
    raiz.nombre = "item-" + std::to_string(item.indice) + "-" + m.nombre;
    raiz.traslacion = {double(item.x), double(item.y), double(item.z)};
    // The angle's 16 bits as a turn (0x8000 is half a turn either way).
    raiz.rotacion = GiroY(static_cast<std::uint16_t>(item.angulo));
    const int base = static_cast<int>(nodos.size());
    nodos.push_back(raiz);
    for (NodoExportado& pieza : arbol) {
      pieza.padre = pieza.padre < 0 ? base : pieza.padre + base + 1;
      nodos.push_back(std::move(pieza));
    }
  }
  return nodos;
}
