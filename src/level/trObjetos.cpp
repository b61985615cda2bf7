// Decoding the object sections and resolving their mesh pointers.

#include "level/trObjetos.h"

#include <algorithm>
#include <cstring>

#include "level/Lista_Mesh.h"
#include "level/trCampo.h"
#include "level/trNombresObjetos.h"

namespace {

// Offsets 0, 4, 6, 8, 12 and 16 follow the 18-byte record. Nothing is resolved here, so meshes and
// nodos stay empty until ResolverMovible runs.
trObjetoMovible DecodificarMovible(const trMovible& r) {
  trObjetoMovible m;
  m.id = CampoCrudo<std::uint32_t>(r.bytes, 0);
  m.nombre = NombreMovible(m.id);
  m.cantidadMeshes = CampoCrudo<std::uint16_t>(r.bytes, 4);
  m.primerPuntero = CampoCrudo<std::uint16_t>(r.bytes, 6);
  m.indiceArbol = CampoCrudo<std::uint32_t>(r.bytes, 8);
  m.desplazamientoCuadro = CampoCrudo<std::uint32_t>(r.bytes, 12);
  m.animacion = CampoCrudo<std::uint16_t>(r.bytes, 16);
  return m;
}

// The visibility box is bytes 6–17 and the collision box bytes 18–29, each copied whole as six
// int16. `mesh` stays -1 until LeerObjetos resolves `puntero`.
trObjetoEstatico DecodificarEstatico(const trMeshEstatico& r) {
  trObjetoEstatico e;
  e.id = CampoCrudo<std::uint32_t>(r.bytes, 0);
  e.nombre = NombreEstatico(e.id);
  e.puntero = CampoCrudo<std::uint16_t>(r.bytes, 4);
  std::memcpy(e.cajaVisibilidad, r.bytes + 6, sizeof e.cajaVisibilidad);
  std::memcpy(e.cajaColision, r.bytes + 18, sizeof e.cajaColision);
  e.banderas = CampoCrudo<std::uint16_t>(r.bytes, 30);
  return e;
}

// Resolves pointer indices to list indices by a binary search over the
// meshes' start offsets. LeerMeshes gives them in increasing order; they are
// sorted anyway (stably, so a repeated start names its first mesh) to keep
// the search right for a list built any other way.
class Resolutor {
 public:
  // Pairs each mesh's `inicio` with its list index. An index whose ObtenerMesh fails is skipped.
  // `punteros` is kept by reference, so the pointer vector must outlive the Resolutor.
  Resolutor(const std::vector<std::uint32_t>& punterosMesh, const Lista_Mesh* lista)
      : punteros(punterosMesh) {
    for (int i = 0; lista != nullptr && i < lista->Cantidad(); ++i) {
      trMesh* m = nullptr;
      if (lista->ObtenerMesh(i, &m)) inicios.push_back({m->inicio, i});
    }
    std::stable_sort(inicios.begin(), inicios.end(), [](const Inicio& a, const Inicio& b) {
      return a.desplazamiento < b.desplazamiento;
    });
  }

  // The list index named by pointer `indice`, or -1 with `*problema` set.
  std::int32_t Mesh(std::uint64_t indice, trProblemaObjeto* problema) const {
    // The 64-bit index is clamped to UINT32_MAX for the 32-bit `valor`. E.g. primerPuntero 65535
    // plus piece 3 is 65538 and is stored as is.
    if (indice >= punteros.size()) {
      problema->tipo = trProblemaObjeto::Tipo::PunteroFueraDeRango;
      problema->valor = static_cast<std::uint32_t>(std::min<std::uint64_t>(indice, UINT32_MAX));
      return -1;
    }
    const std::uint32_t desplazamiento = punteros[indice];
    // lower_bound gives the first start not below the offset, so equal starts yield the lowest
    // list index. E.g. with starts {0, 40, 40, 96}, offset 40 finds the first 40, while offset 50
    // lands on 96 and is a PunteroSinMesh.
    const auto it =
        std::lower_bound(inicios.begin(), inicios.end(), desplazamiento,
                         [](const Inicio& a, std::uint32_t d) { return a.desplazamiento < d; });
    if (it == inicios.end() || it->desplazamiento != desplazamiento) {
      problema->tipo = trProblemaObjeto::Tipo::PunteroSinMesh;
      problema->valor = desplazamiento;
      return -1;
    }
    return it->mesh;
  }

  std::size_t CantidadMeshes() const { return inicios.size(); }

 private:
  struct Inicio {
    std::uint32_t desplazamiento;
    std::int32_t mesh;
  };
  const std::vector<std::uint32_t>& punteros;
  std::vector<Inicio> inicios;
};

// Node k of a moveable is words indiceArbol + 4k .. + 3; all of them must
// lie inside the array (worked out in 64 bits, so a hostile index cannot
// wrap).
bool LeerArbol(const std::vector<trArbolMesh>& arboles, trObjetoMovible& m) {
  // Zero or one mesh needs no node: nodos stays empty and the tree counts as whole.
  if (m.cantidadMeshes <= 1) return true;
  const std::uint64_t nodos = m.cantidadMeshes - 1u;
  // E.g. 3 meshes means 2 nodes. With indiceArbol 10 they need words 10–17, so the array must hold
  // at least 18 words. On failure nodos is left untouched.
  if (std::uint64_t{m.indiceArbol} + 4 * nodos > arboles.size()) return false;
  m.nodos.resize(static_cast<std::size_t>(nodos));
  for (std::size_t k = 0; k < m.nodos.size(); ++k) {
    // Each node starts 4 words after the previous one, and each word is read as the int32 at its
    // byte 0.
    const trArbolMesh* w = &arboles[m.indiceArbol + 4 * k];
    m.nodos[k] = {CampoCrudo<std::int32_t>(w[0].bytes, 0), CampoCrudo<std::int32_t>(w[1].bytes, 0),
                  CampoCrudo<std::int32_t>(w[2].bytes, 0), CampoCrudo<std::int32_t>(w[3].bytes, 0)};
  }
  return true;
}

const char* NombreTipo(trTipoObjeto t) {
  return t == trTipoObjeto::Movible ? "movible" : "estático";
}

}  // namespace

// The location comes first: the kind, the name and ID, the piece (only for a moveable's pointer
// problems) and the animation when set. Then comes the sentence for `tipo`. The name is looked up
// from `id`, which LeerObjetos fills in last.
std::string trProblemaObjeto::Texto() const {
  const std::string nombre =
      deTipo == trTipoObjeto::Movible ? NombreMovible(id) : NombreEstatico(id);
  const std::string donde =
      std::string(NombreTipo(deTipo)) + " " + nombre + " (" + std::to_string(id) + ")" +
      (deTipo == trTipoObjeto::Movible &&
               (tipo == Tipo::PunteroFueraDeRango || tipo == Tipo::PunteroSinMesh)
           ? ", pieza " + std::to_string(pieza)
           : "") +
      (animacion >= 0 ? ", animación " + std::to_string(animacion) : "");
  const std::string v = std::to_string(valor);
  switch (tipo) {
    case Tipo::PunteroFueraDeRango:
      return donde + ": el puntero de mesh " + std::to_string(valor) +
             " pasa del final de los punteros";
    case Tipo::PunteroSinMesh:
      return donde + ": el puntero de mesh (offset " + std::to_string(valor) +
             ") no nombra el inicio de ningún mesh";
    case Tipo::ArbolFueraDeRango:
      return donde + ": el árbol de mesh (palabra " + std::to_string(valor) +
             ") pasa del final de los árboles";
    case Tipo::PiezasDeMas:
      return donde + ": sus " + std::to_string(valor) +
             " meshes pasan del máximo de piezas que se siguen por nivel";
    case Tipo::AnimacionFueraDeRango:
      return donde + ": su animación " + v + " pasa del final de las animaciones";
    case Tipo::AnimacionesDesordenadas:
      return donde + ": el movible siguiente empieza en la animación " + v +
             ", que no va después de la suya; se toma solo la suya";
    case Tipo::CambiosFueraDeRango:
      return donde + ": los cambios de estado desde el " + v + " pasan del final de su sección";
    case Tipo::DespachosFueraDeRango:
      return donde + ": los despachos desde el " + v + " pasan del final de su sección";
    case Tipo::ComandosFueraDeRango:
      return donde + ": el comando en la palabra " + v + " pasa del final de los comandos";
    case Tipo::ComandoDesconocido:
      return donde + ": comando de tipo desconocido " + v + "; no se leen los siguientes";
    case Tipo::CuadroImpar:
      return donde + ": sus cuadros empiezan en un byte impar (" + v + ")";
    case Tipo::ClavesFueraDeRango:
      return donde + ": el cuadro clave " + v +
             " pasa del final de los cuadros; la animación termina antes";
    case Tipo::AnimacionesDeMas:
      return donde + ": pasa del máximo de datos de animación que se leen por nivel";
  }
  // This line is reached only for a `tipo` outside the enumerators, and gives the location alone.
  return donde;
}

namespace {

// Resolves the pieces and the tree of moveable `objeto`.
void ResolverMovible(const Resolutor& resolutor, const std::vector<trArbolMesh>& arboles,
                     std::int32_t objeto, trObjetoMovible& m, trObjetosNivel& r) {
  // Every piece starts at -1, so the break below leaves all later pieces unresolved.
  m.meshes.assign(m.cantidadMeshes, -1);
  for (std::int32_t k = 0; k < m.cantidadMeshes; ++k) {
    trProblemaObjeto p{.deTipo = trTipoObjeto::Movible, .objeto = objeto, .pieza = k};
    // The sum is taken in 64 bits. `tipo` is written only when Mesh fails.
    const std::int32_t mesh = resolutor.Mesh(std::uint64_t{m.primerPuntero} + k, &p);
    if (mesh < 0) {
      r.problemas.push_back(p);
      // Every later pointer index is past the array too: this one stands
      // for them.
      if (p.tipo == trProblemaObjeto::Tipo::PunteroFueraDeRango) break;
      continue;
    }
    m.meshes[k] = mesh;
    // The use is filed under the list index just resolved, with the piece and the total count that
    // TextoUsos prints.
    r.usos[mesh].push_back({trTipoObjeto::Movible, m.id, m.nombre, objeto, k, m.cantidadMeshes});
  }
  // The tree is read even when some pointers failed. On failure the problem carries indiceArbol as
  // `valor` and piece 0.
  m.arbolEntero = LeerArbol(arboles, m);
  if (!m.arbolEntero)
    r.problemas.push_back({trProblemaObjeto::Tipo::ArbolFueraDeRango, trTipoObjeto::Movible, objeto,
                           0, m.indiceArbol});
}

}  // namespace

// The Resolutor is built once, then `usos` is sized. Moveables are resolved under the piece
// budget, then each LARA gets the skin meshes, then statics are resolved, then animations are
// read. IDs are added to problems only at the end, once both vectors are complete.
trObjetosNivel LeerObjetos(const trSeccionesNivel& s, const Lista_Mesh* lista) {
  trObjetosNivel r;
  const Resolutor resolutor(s.punterosMesh, lista);
  r.usos.resize(resolutor.CantidadMeshes());

  std::uint64_t piezas = 0;
  r.movibles.reserve(s.movibles.size());
  for (const trMovible& crudo : s.movibles) {
    trObjetoMovible m = DecodificarMovible(crudo);
    const auto objeto = static_cast<std::int32_t>(r.movibles.size());
    // Each mesh is one entry, and each mesh after the first one tree node.
    piezas += 2 * std::uint64_t{m.cantidadMeshes};
    if (piezas <= kMaximoPiezas) {
      ResolverMovible(resolutor, s.arbolesMesh, objeto, m, r);
    } else {
      // `meshes` is never assigned here and stays empty; the problem's `valor` is the mesh count.
      m.arbolEntero = false;
      r.problemas.push_back({trProblemaObjeto::Tipo::PiezasDeMas, trTipoObjeto::Movible, objeto, 0,
                             m.cantidadMeshes});
    }
    r.movibles.push_back(std::move(m));
  }
  // Only the first LARA_SKIN in level order is used.
  const auto piel = std::find_if(r.movibles.begin(), r.movibles.end(),
                                 [](const trObjetoMovible& m) { return m.id == kIdPielLara; });
  if (piel != r.movibles.end())
    for (trObjetoMovible& m : r.movibles)
      if (m.id == kIdLara) {
        // No more than her own pieces, which kMaximoPiezas already counted:
        // a hostile level may hold many LARAs and one LARA_SKIN of 65535.
        m.piel = static_cast<std::int32_t>(piel - r.movibles.begin());
        // When LARA_SKIN has fewer pieces, meshesPiel is shorter and MeshDibujada falls back to
        // LARA's own mesh for the rest. A rejected LARA has no pieces and gets an empty
        // meshesPiel.
        const std::size_t n = std::min(piel->meshes.size(), m.meshes.size());
        m.meshesPiel.assign(piel->meshes.begin(),
                            piel->meshes.begin() + static_cast<std::ptrdiff_t>(n));
      }

  r.estaticos.reserve(s.meshesEstaticos.size());
  for (const trMeshEstatico& crudo : s.meshesEstaticos) {
    trObjetoEstatico e = DecodificarEstatico(crudo);
    const auto objeto = static_cast<std::int32_t>(r.estaticos.size());
    trProblemaObjeto p{.deTipo = trTipoObjeto::Estatico, .objeto = objeto};
    // `puntero` is uint16, so the index is at most 65535. Mesh reports an index past the array or
    // an offset that names no start.
    e.mesh = resolutor.Mesh(e.puntero, &p);
    if (e.mesh < 0)
      r.problemas.push_back(p);
    else
      r.usos[e.mesh].push_back({trTipoObjeto::Estatico, e.id, e.nombre, objeto, 0, 1});
    r.estaticos.push_back(std::move(e));
  }
  LeerAnimaciones(s, &r);
  // The ID is looked up through `objeto`, which is an index into vectors only complete now,
  // including for the problems LeerAnimaciones added.
  for (trProblemaObjeto& p : r.problemas)
    p.id = p.deTipo == trTipoObjeto::Movible ? r.movibles[static_cast<std::size_t>(p.objeto)].id
                                             : r.estaticos[static_cast<std::size_t>(p.objeto)].id;
  return r;
}

// Only the first user is named, with its piece counted from 1. E.g. three users add "; y 2 usos
// más".
std::string TextoUsos(const std::vector<trUsoMesh>& usos) {
  if (usos.empty()) return "sin uso";
  const trUsoMesh& u = usos.front();
  std::string texto = u.nombre + " (" + std::to_string(u.id) + "), ";
  if (u.tipo == trTipoObjeto::Estatico)
    texto += "estático";
  else
    texto += "pieza " + std::to_string(u.pieza + 1) + " de " + std::to_string(u.piezas);
  const std::size_t mas = usos.size() - 1;
  if (mas == 1) texto += "; y 1 uso más";
  if (mas > 1) texto += "; y " + std::to_string(mas) + " usos más";
  return texto;
}
