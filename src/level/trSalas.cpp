// Decoding the rooms, the statics placed in them and the items.

#include "level/trSalas.h"

#include <algorithm>
#include <map>

#include "level/trCampo.h"

namespace {

// Turns the raw room, placed-static and item records of `secciones` into decoded values checked
// against the statics and moveables of `objetos`. Statics and moveables are first mapped from id
// to index, keeping the first of a repeated id. Each room then gets its vertices, its faces
// (rectangles before triangles), the placed statics whose id is known and its alternate. A second
// pass marks the rooms named as alternates, and the items are last sorted into drawn, skipped and
// counted, or reported. Nothing stops the decoding: each unresolved index becomes a trProblemaSala
// or a counter, and its record is left out.
trVerticeSalaLeido DecodificarVertice(const trVerticeSala& r) {
  trVerticeSalaLeido v;
  v.x = CampoCrudo<std::int16_t>(r.bytes, 0);
  v.y = CampoCrudo<std::int16_t>(r.bytes, 2);
  v.z = CampoCrudo<std::int16_t>(r.bytes, 4);
  v.luz = CampoCrudo<std::int16_t>(r.bytes, 6);
  v.atributos = CampoCrudo<std::uint16_t>(r.bytes, 8);
  v.color = CampoCrudo<std::uint16_t>(r.bytes, 10);
  return v;
}

// The face of `esquinas` vertex indices then a texture word at `bytes`;
// false when an index is past `vertices` (reported as `cara` of `sala`).
bool DecodificarCara(const std::uint8_t* bytes, int esquinas, std::size_t vertices,
                     std::int32_t sala, std::int32_t cara, trCaraSala* salida,
                     std::vector<trProblemaSala>* problemas) {
  trCaraSala c;
  c.esquinas = esquinas;
  for (int k = 0; k < esquinas; ++k) {
    // A face is dropped at its first out-of-range index, and only that index is reported.
    c.vertices[static_cast<std::size_t>(k)] = CampoCrudo<std::uint16_t>(bytes, 2 * k);
    if (c.vertices[static_cast<std::size_t>(k)] >= vertices) {
      problemas->push_back({trProblemaSala::Tipo::VerticeFueraDeRango, sala, cara,
                            c.vertices[static_cast<std::size_t>(k)]});
      return false;
    }
  }
  // The texture word follows the indices: at byte 8 for a rectangle, at byte 6 for a triangle.
  c.textura = CampoCrudo<std::uint16_t>(bytes, 2 * esquinas);
  *salida = c;
  return true;
}

bool TieneMeshes(const trObjetoMovible& m) {
  // A moveable whose mesh indices are all negative has nothing to draw; {-1, -1} gives false.
  return std::any_of(m.meshes.begin(), m.meshes.end(), [](std::int32_t i) { return i >= 0; });
}

}  // namespace

std::string trProblemaSala::Texto() const {
  const std::string v = std::to_string(valor);
  const std::string s = "sala " + std::to_string(sala);
  switch (tipo) {
    case Tipo::VerticeFueraDeRango:
      return s + ", cara " + std::to_string(indice) + ": el vértice " + v + " no existe";
    case Tipo::EstaticoSinObjeto:
      return s + ", estático colocado " + std::to_string(indice) + ": no hay estático " + v;
    case Tipo::AlternaFueraDeRango:
      return s + ": la sala alterna " + v + " no existe";
    case Tipo::ItemSalaFueraDeRango:
      return "ítem " + std::to_string(indice) + ": la sala " + v + " no existe";
  }
  // Reached only when `tipo` holds a value outside the enumerators.
  return s;
}

trSalasNivel LeerSalas(const trSeccionesNivel& secciones, const trObjetosNivel& objetos) {
  trSalasNivel r;
  // Statics by id (the first of a repeated id, as the game's slots hold one).
  std::map<std::uint32_t, std::int32_t> estaticoDe;
  for (std::size_t i = 0; i < objetos.estaticos.size(); ++i)
    estaticoDe.try_emplace(objetos.estaticos[i].id, static_cast<std::int32_t>(i));

  const std::int32_t cantidad = static_cast<std::int32_t>(secciones.salas.size());
  r.salas.reserve(secciones.salas.size());
  for (std::int32_t i = 0; i < cantidad; ++i) {
    const trSala& s = secciones.salas[static_cast<std::size_t>(i)];
    trSalaNivel n;
    n.x = s.posicion.x;
    n.z = s.posicion.z;
    n.yInferior = s.posicion.yInferior;
    n.ySuperior = s.posicion.ySuperior;
    n.banderas = s.banderas;
    n.vertices.reserve(s.vertices.size());
    for (const trVerticeSala& v : s.vertices) n.vertices.push_back(DecodificarVertice(v));
    n.rectangulos = static_cast<std::int32_t>(s.rectangulos.size());
    n.triangulos = static_cast<std::int32_t>(s.triangulos.size());
    n.caras.reserve(s.rectangulos.size() + s.triangulos.size());
    // One counter runs across rectangles and triangles and also counts dropped faces, so a report
    // names the face's place in the file: with 2 rectangles, the first triangle is face 2.
    std::int32_t cara = 0;
    // `c` is only overwritten when a face decodes, so a failed face never pushes stale data.
    trCaraSala c;
    for (const trRectanguloSala& f : s.rectangulos)
      if (DecodificarCara(f.bytes, 4, n.vertices.size(), i, cara++, &c, &r.problemas))
        n.caras.push_back(c);
    for (const trTrianguloSala& f : s.triangulos)
      if (DecodificarCara(f.bytes, 3, n.vertices.size(), i, cara++, &c, &r.problemas))
        n.caras.push_back(c);
    std::int32_t k = 0;
    for (const trMeshEstaticoSala& e : s.meshesEstaticos) {
      trEstaticoColocado p;
      p.x = CampoCrudo<std::int32_t>(e.bytes, 0);
      p.y = CampoCrudo<std::int32_t>(e.bytes, 4);
      p.z = CampoCrudo<std::int32_t>(e.bytes, 8);
      p.rotacion = CampoCrudo<std::uint16_t>(e.bytes, 12);
      p.color = CampoCrudo<std::uint16_t>(e.bytes, 14);
      // Bytes 16-17 are skipped; the id is the last field of the 20-byte record.
      p.id = CampoCrudo<std::uint16_t>(e.bytes, 18);
      const auto it = estaticoDe.find(p.id);
      if (it == estaticoDe.end()) {
        r.problemas.push_back({trProblemaSala::Tipo::EstaticoSinObjeto, i, k, p.id});
      } else {
        p.estatico = it->second;
        n.estaticos.push_back(p);
      }
      // `k` counts every placed static, dropped or not, so reports name the record's position.
      ++k;
    }
    // The stored value is read as int16, so 0xFFFF becomes -1; with 5 rooms, 7 is reported, and
    // any negative value leaves `alterna` at -1 without a report.
    const std::int16_t alterna = static_cast<std::int16_t>(s.salaAlterna);
    if (alterna >= cantidad) {
      r.problemas.push_back({trProblemaSala::Tipo::AlternaFueraDeRango, i, 0, alterna});
    } else if (alterna >= 0) {
      n.alterna = alterna;
    }
    r.salas.push_back(std::move(n));
  }
  // A room that names itself is never hidden behind itself.
  for (std::size_t i = 0; i < r.salas.size(); ++i) {
    // This runs after every room is pushed, since an alternate may name a later room; `a` is below
    // the room count because larger values were refused above.
    const std::int32_t a = r.salas[i].alterna;
    if (a >= 0 && static_cast<std::size_t>(a) != i)
      r.salas[static_cast<std::size_t>(a)].esAlterna = true;
  }

  // Moveables by id, the first of a repeated id, as for statics.
  std::map<std::uint32_t, std::int32_t> movibleDe;
  for (std::size_t i = 0; i < objetos.movibles.size(); ++i)
    movibleDe.try_emplace(objetos.movibles[i].id, static_cast<std::int32_t>(i));
  for (std::size_t i = 0; i < secciones.entidades.size(); ++i) {
    const trEntidad& e = secciones.entidades[i];
    trItemNivel it;
    it.indice = static_cast<std::int32_t>(i);
    it.tipo = CampoCrudo<std::int16_t>(e.bytes, 0);
    it.sala = CampoCrudo<std::int16_t>(e.bytes, 2);
    it.x = CampoCrudo<std::int32_t>(e.bytes, 4);
    it.y = CampoCrudo<std::int32_t>(e.bytes, 8);
    it.z = CampoCrudo<std::int32_t>(e.bytes, 12);
    it.angulo = CampoCrudo<std::int16_t>(e.bytes, 16);
    it.intensidad = CampoCrudo<std::int16_t>(e.bytes, 18);
    it.ocb = CampoCrudo<std::int16_t>(e.bytes, 20);
    it.banderas = CampoCrudo<std::uint16_t>(e.bytes, 22);
    // A negative type is never looked up, so it lands in `itemsSinMovible`.
    const auto m =
        it.tipo < 0 ? movibleDe.end() : movibleDe.find(static_cast<std::uint32_t>(it.tipo));
    // The checks run in order (room range, then moveable with meshes, then invisible), so an item
    // failing several is counted once, under the first.
    if (it.sala < 0 || it.sala >= cantidad) {
      r.problemas.push_back({trProblemaSala::Tipo::ItemSalaFueraDeRango, -1, it.indice, it.sala});
    } else if (m == movibleDe.end() ||
               !TieneMeshes(objetos.movibles[static_cast<std::size_t>(m->second)])) {
      ++r.itemsSinMovible;
    } else if (it.Invisible()) {
      ++r.itemsInvisibles;
    } else {
      // `movible` is only filled for kept items; skipped ones keep 0.
      it.movible = m->second;
      r.items.push_back(it);
    }
  }
  return r;
}
