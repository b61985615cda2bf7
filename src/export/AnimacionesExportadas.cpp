#include "export/AnimacionesExportadas.h"

#include <utility>

#include "export/EscenaExportada.h"

bool AgregarAnimaciones(const std::vector<AnimacionExportada>& animaciones, double escala,
                        EscenaExportada* escena, std::string* motivo) {
  std::vector<AnimacionEscena> nuevas;
  nuevas.reserve(animaciones.size());
  const auto fallo = [&](const AnimacionExportada& a, const std::string& que) {
    if (motivo) *motivo = "la animación " + a.nombre + " " + que;
    return false;
  };
  for (const AnimacionExportada& a : animaciones) {
    if (a.tiempos.empty()) return fallo(a, "no tiene muestras");
    for (std::size_t i = 1; i < a.tiempos.size(); ++i)
      if (!(static_cast<float>(a.tiempos[i - 1]) < static_cast<float>(a.tiempos[i])))
        return fallo(a, "tiene tiempos que no crecen");
    bool anima = false;
    for (const CanalExportado& c : a.canales)
      anima = anima || !c.traslaciones.empty() || !c.rotaciones.empty();
    if (!anima) return fallo(a, "no anima ningún nodo");
    AnimacionEscena e;
    e.nombre = a.nombre;
    e.datos = a.datos;
    e.tiempos.assign(a.tiempos.begin(), a.tiempos.end());
    const std::size_t n = a.tiempos.size();
    for (const CanalExportado& c : a.canales) {
      if (c.nodo < 0 || c.nodo >= static_cast<int>(escena->nodos.size()))
        return fallo(a, "anima el nodo " + std::to_string(c.nodo) + ", que no existe");
      for (const std::size_t muestras : {c.traslaciones.size(), c.rotaciones.size()})
        if (muestras != 0 && muestras != n)
          return fallo(a, "tiene un canal con " + std::to_string(muestras) +
                              " muestras en vez de " + std::to_string(n));
      CanalEscena s;
      s.nodo = c.nodo;
      s.traslaciones.reserve(3 * c.traslaciones.size());
      for (const auto& t : c.traslaciones)
        for (double x : PuntoExportado(t)) s.traslaciones.push_back(static_cast<float>(x * escala));
      // The sign of each rotation against the previous one: the turn is the
      // same, and the dot product is that of the game's quaternions, since
      // the change of axes only negates x and y.
      s.rotaciones.reserve(4 * c.rotaciones.size());
      std::array<double, 4> anterior{0, 0, 0, 1};
      for (std::size_t i = 0; i < c.rotaciones.size(); ++i) {
        std::array<double, 4> q = RotacionExportada(c.rotaciones[i]);
        const double punto =
            q[0] * anterior[0] + q[1] * anterior[1] + q[2] * anterior[2] + q[3] * anterior[3];
        if (i > 0 && punto < 0)
          for (double& x : q) x = -x;
        for (double x : q) s.rotaciones.push_back(static_cast<float>(x));
        anterior = q;
      }
      e.canales.push_back(std::move(s));
    }
    nuevas.push_back(std::move(e));
  }
  for (AnimacionEscena& e : nuevas) escena->animaciones.push_back(std::move(e));
  return true;
}
