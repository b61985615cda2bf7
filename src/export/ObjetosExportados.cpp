#include "export/ObjetosExportados.h"

#include <cctype>

#include "level/trPose.h"

bool NodosDeMovible(const trNivel& /*nivel*/, const trObjetoMovible& movible,
                    std::vector<NodoExportado>* nodos, std::string* motivo,
                    const CuadroMovible& pose) {
  std::vector<trPieza> piezas;
  if (!PosarPiezas(movible, pose, &piezas, motivo)) return false;
  std::vector<NodoExportado> nuevos(piezas.size());
  for (std::size_t k = 0; k < piezas.size(); ++k) {
    NodoExportado& n = nuevos[k];
    n.nombre = movible.nombre + "-" + std::to_string(k);
    n.padre = piezas[k].padre;
    n.traslacion = piezas[k].traslacion;
    n.rotacion = piezas[k].rotacion;
    n.mesh = piezas[k].mesh;
  }
  *nodos = std::move(nuevos);
  return true;
}

namespace {

// The fields of `a` a clip carries.
DatosAnimacion Datos(const trAnimacionMovible& a) {
  DatosAnimacion d;
  d.indice = a.indice;
  d.estado = a.estado;
  d.primerCuadro = a.primerCuadro;
  d.siguienteAnimacion = a.siguienteAnimacion;
  d.siguienteCuadro = a.siguienteCuadro;
  d.ritmo = a.ritmo;
  d.velocidad = a.velocidad;
  d.aceleracion = a.aceleracion;
  d.cambiosEstado = a.cambiosEstado;
  d.comandos = a.comandos;
  return d;
}

// Animation `k` of `movible` as a clip; false when it has no frame to pose.
bool Clip(const trObjetoMovible& movible, std::size_t k, AnimacionExportada* clip) {
  const trAnimacionMovible& a = movible.animaciones[k];
  const std::uint32_t n = a.cuadros, ritmo = a.Ritmo(), piezas = movible.cantidadMeshes;
  if (n == 0) return false;
  std::vector<std::uint32_t> cuadros;
  for (std::uint32_t f = 0; f <= n - 1; f += ritmo) cuadros.push_back(f);
  if ((n - 1) % ritmo != 0) cuadros.push_back(n - 1);
  AnimacionExportada c;
  c.nombre = std::to_string(k) + " \u00b7 estado " + std::to_string(a.estado);
  c.datos = Datos(a);
  c.canales.resize(piezas);
  for (std::uint32_t p = 0; p < piezas; ++p) {
    c.canales[p].nodo = static_cast<int>(p);
    c.canales[p].rotaciones.reserve(cuadros.size());
  }
  c.canales[0].traslaciones.reserve(cuadros.size());
  trPose pose;
  for (std::uint32_t f : cuadros) {
    if (!PosarMovible(movible, k, f, &pose)) return false;
    c.tiempos.push_back(f / 30.0);
    c.canales[0].traslaciones.push_back(pose.desplazamiento);
    for (std::uint32_t p = 0; p < piezas; ++p)
      c.canales[p].rotaciones.push_back(pose.rotaciones[p]);
  }
  *clip = std::move(c);
  return true;
}

}  // namespace

bool AnimacionesDeMovible(const trObjetoMovible& movible, const OpcionesMovible& opciones,
                          std::vector<AnimacionExportada>* animaciones, std::string* motivo) {
  std::vector<AnimacionExportada> clips;
  const std::size_t cuantas = movible.animaciones.size();
  if (opciones.clips == ClipsMovible::Una) {
    const std::size_t k = opciones.pose.animacion;
    const std::string nombre = movible.nombre + " (" + std::to_string(movible.id) + ")";
    if (k >= cuantas) {
      if (motivo)
        *motivo = cuantas == 0 ? "el movible " + nombre + " no tiene animaciones"
                               : "el movible " + nombre + " tiene " + std::to_string(cuantas) +
                                     " animaciones (0 a " + std::to_string(cuantas - 1) + ")";
      return false;
    }
    clips.emplace_back();
    if (movible.cantidadMeshes == 0 || !Clip(movible, k, &clips.back())) {
      if (motivo)
        *motivo = "la animación " + std::to_string(k) + " del movible " + nombre +
                  " no tiene cuadros que se puedan leer";
      return false;
    }
  } else if (opciones.clips == ClipsMovible::Todas && movible.cantidadMeshes > 0) {
    for (std::size_t k = 0; k < cuantas; ++k) {
      AnimacionExportada c;
      if (Clip(movible, k, &c)) clips.push_back(std::move(c));
    }
  }
  *animaciones = std::move(clips);
  return true;
}

bool NodosDeEstatico(const trObjetoEstatico& estatico, std::vector<NodoExportado>* nodos,
                     std::string* motivo) {
  std::vector<trPieza> piezas;
  if (!PosarEstatico(estatico, &piezas, motivo)) return false;
  NodoExportado n;
  n.nombre = estatico.nombre;
  n.mesh = piezas[0].mesh;
  *nodos = {n};
  return true;
}

std::string NombreArchivoObjeto(trTipoObjeto tipo, std::uint32_t id, const std::string& nombre) {
  std::string limpio = nombre;
  for (char& c : limpio)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  return std::string(tipo == trTipoObjeto::Movible ? "moveable-" : "static-") + std::to_string(id) +
         "-" + limpio + ".glb";
}
