// Marking what an object uses in each object section.

#include "level/MarcasObjeto.h"

#include <algorithm>

#include "level/Lista_Mesh.h"
#include "level/trCampo.h"
#include "level/trMesh.h"

std::uint32_t BytesMesh(const trMesh& m) {
  const std::uint32_t luces =
      m.cantidadNormales >= 0 ? 6 * m.normales.size() : 2 * m.valoresLuz.size();
  return static_cast<std::uint32_t>(10 + 2 + 6 * m.vertices.size() + 2 + luces + 2 +
                                    12 * m.rectangulos.size() + 2 + 10 * m.triangulos.size() +
                                    (m.alineacion ? 2 : 0));
}

trMarcas::trMarcas(const trSeccionesNivel& s)
    : punteros(s.punterosMesh.size()),
      palabrasMesh(s.palabrasMesh.size()),
      arbol(s.arbolesMesh.size()),
      animaciones(s.animaciones.size()),
      cambios(s.cambiosEstado.size()),
      despachos(s.despachos.size()),
      comandos(s.comandosAnimacion.size()),
      cuadros(s.cuadros.size()) {}

void Marcar(std::vector<std::uint8_t>& marcas, std::uint64_t inicio, std::uint64_t fin) {
  fin = std::min<std::uint64_t>(fin, marcas.size());
  for (std::uint64_t i = inicio; i < fin; ++i) marcas[i] = 1;
}

bool AlgunaMarca(const std::vector<std::uint8_t>& marcas, std::uint64_t inicio, std::uint64_t fin) {
  fin = std::min<std::uint64_t>(fin, marcas.size());
  for (std::uint64_t i = inicio; i < fin; ++i)
    if (marcas[i]) return true;
  return false;
}

namespace {

void MarcarMesh(const Lista_Mesh* lista, std::int32_t indice, trMarcas* marcas) {
  trMesh* m = nullptr;
  if (lista == nullptr || !lista->ObtenerMesh(indice, &m)) return;
  Marcar(marcas->palabrasMesh, m->inicio / 2, (std::uint64_t{m->inicio} + BytesMesh(*m)) / 2);
}

// Words of key `k` of `a`: from its start to the end of its last angle set
// (9 words of box and offset, then one or two per set).
std::uint64_t FinClave(const trAnimacionMovible& a, std::size_t k, std::uint32_t piezas) {
  std::uint64_t fin = a.desplazamientoCuadro / 2 + std::uint64_t{k} * a.tamanoCuadro + 9;
  for (std::uint32_t p = 0; p < piezas; ++p) {
    const trAngulos& angulos = a.angulos[k * piezas + p];
    fin += (angulos.palabras[0] >> 14) == 0 ? 2 : 1;
  }
  return fin;
}

// The words the keys `a` reads take, from its offset.
std::uint64_t FinClaves(const trAnimacionMovible& a, std::uint32_t piezas) {
  const std::uint64_t inicio = a.desplazamientoCuadro / 2;
  if (a.claves.empty()) return inicio;
  return std::max(inicio + std::uint64_t{a.claves.size()} * a.tamanoCuadro,
                  FinClave(a, a.claves.size() - 1, piezas));
}

}  // namespace

void MarcarMovible(const Lista_Mesh* lista, const trObjetoMovible& m, trMarcas* marcas) {
  Marcar(marcas->punteros, m.primerPuntero, std::uint64_t{m.primerPuntero} + m.cantidadMeshes);
  for (std::int32_t mesh : m.meshes)
    if (mesh >= 0) MarcarMesh(lista, mesh, marcas);
  if (m.cantidadMeshes > 1)
    Marcar(marcas->arbol, m.indiceArbol, m.indiceArbol + 4 * std::uint64_t{m.cantidadMeshes - 1u});
  Marcar(marcas->cuadros, m.desplazamientoCuadro / 2, m.desplazamientoCuadro / 2 + 1);
  for (const trAnimacionMovible& a : m.animaciones) {
    Marcar(marcas->animaciones, a.indice, a.indice + 1);
    Marcar(marcas->cambios, a.primerCambioEstado,
           std::uint64_t{a.primerCambioEstado} + a.cantidadCambiosEstado);
    for (const trCambioDeEstado& c : a.cambiosEstado)
      Marcar(marcas->despachos, c.primerDespacho,
             std::uint64_t{c.primerDespacho} + c.cantidadDespachos);
    std::uint64_t palabras = 0;
    for (const trComandoAnimacion& c : a.comandos) palabras += 1 + c.argumentos.size();
    Marcar(marcas->comandos, a.primeraPalabraComando, a.primeraPalabraComando + palabras);
    Marcar(marcas->cuadros, a.desplazamientoCuadro / 2, FinClaves(a, m.cantidadMeshes));
  }
}

void MarcarEstatico(const Lista_Mesh* lista, const trObjetoEstatico& e, trMarcas* marcas) {
  Marcar(marcas->punteros, e.puntero, std::uint64_t{e.puntero} + 1);
  if (e.mesh >= 0) MarcarMesh(lista, e.mesh, marcas);
}

trBloque Envolvente(const std::vector<std::uint8_t>& marcas) {
  const auto primera = std::find(marcas.begin(), marcas.end(), 1);
  if (primera == marcas.end()) return {};
  const auto ultima = std::find(marcas.rbegin(), marcas.rend(), 1);
  return {static_cast<std::size_t>(primera - marcas.begin()),
          static_cast<std::size_t>(marcas.rend() - ultima)};
}

trBloque BloqueCuadros(const trSeccionesNivel& s, const trObjetoMovible& m) {
  const std::size_t palabras = s.cuadros.size();
  std::uint64_t inicio = m.desplazamientoCuadro / 2;
  std::uint64_t ultimo = 0;  // the offset of its last stored animation, in words
  for (const trAnimacionMovible& a : m.animaciones) {
    inicio = std::min<std::uint64_t>(inicio, a.desplazamientoCuadro / 2);
    ultimo = std::max<std::uint64_t>(ultimo, a.desplazamientoCuadro / 2);
  }
  // Where the next stored animation starts: the least offset of any
  // animation of the level past this moveable's last one.
  std::uint64_t fin = palabras;
  for (const trAnimacion& r : s.animaciones) {
    const std::uint64_t o = CampoCrudo<std::uint32_t>(r.bytes, campo::kAnimacionCuadro) / 2;
    if (o > ultimo && o < fin) fin = o;
  }
  for (const trAnimacionMovible& a : m.animaciones)
    fin = std::max(fin, FinClaves(a, m.cantidadMeshes));
  fin = std::min<std::uint64_t>(fin, palabras);
  inicio = std::min(inicio, fin);
  return {static_cast<std::size_t>(inicio), static_cast<std::size_t>(fin)};
}
