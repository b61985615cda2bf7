// Taking a replaced object out: what only it uses leaves, every index past
// it moves down.

#include "level/RetirarObjeto.h"

#include <memory>
#include <vector>

#include "level/Lista_Mesh.h"
#include "level/MarcasObjeto.h"
#include "level/trCampo.h"
#include "level/trMesh.h"

namespace {

// Per old index, its new one: the number of elements kept before it. One
// entry past the end, for fields that point there.
struct Mapa {
  std::vector<std::uint32_t> nuevo;

  // Entries 0 to n-1 give each old index its new one, and entry n holds the count kept. A removed
  // index gets the new index of the next element kept. With quitar {0,1,0}, nuevo becomes
  // {0,1,1,2}.
  explicit Mapa(const std::vector<std::uint8_t>& quitar) : nuevo(quitar.size() + 1) {
    std::uint32_t kept = 0;
    for (std::size_t i = 0; i < quitar.size(); ++i) {
      nuevo[i] = kept;
      kept += quitar[i] ? 0 : 1;
    }
    nuevo[quitar.size()] = kept;
  }

  // Fields past the end move down by everything that left.
  std::uint64_t operator()(std::uint64_t v) const {
    const std::size_t n = nuevo.size() - 1;
    // Up to n the table answers. Past it, v drops by the n - nuevo[n] elements that left, so with
    // quitar {0,1,0} the value 5 becomes 4.
    return v <= n ? nuevo[v] : v - (n - nuevo[n]);
  }
};

// Keeps the elements whose flag is 0, in their order. `quitar` must be at least as long as `v`.
template <class T>
void Compactar(std::vector<T>& v, const std::vector<std::uint8_t>& quitar) {
  std::size_t j = 0;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (!quitar[i]) v[j++] = v[i];
  v.resize(j);
}

// Reads the field of type C at the offset, passes it through `f` widened to 64 bits, and writes
// the result back cast to C.
template <class C, class F>
void Reescribir(std::uint8_t* bytes, std::size_t desplazamiento, F&& f) {
  FijarCampo<C>(bytes, desplazamiento, static_cast<C>(f(CampoCrudo<C>(bytes, desplazamiento))));
}

// A byte offset into 16-bit words, through the words' map.
std::uint64_t MapearBytes(const Mapa& palabras, std::uint64_t bytes) {
  // Byte 6 is word 3. If word 1 left, word 3 maps to 2 and the result is byte 4. An odd byte keeps
  // its odd half.
  return 2 * palabras(bytes / 2) + bytes % 2;
}

// What each section loses: what the object uses and nothing else does.
struct Quitar {
  std::vector<std::uint8_t> punteros, palabrasMesh, arbol, animaciones, cambios, despachos,
      comandos, cuadros;
};

// Flags an element only when the object marks it and no other object does. `resto` must be at
// least as long as `suyo`.
std::vector<std::uint8_t> Solo(const std::vector<std::uint8_t>& suyo,
                               const std::vector<std::uint8_t>& resto) {
  std::vector<std::uint8_t> r(suyo.size());
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = suyo[i] && !resto[i];
  return r;
}

// Whether any other moveable's animation or dispatch leads into `suyas`.
const trAnimacionMovible* EntraEn(const trObjetosNivel& objetos, std::size_t indice,
                                  const std::vector<std::uint8_t>& suyas) {
  // Indices beyond `suyas` count as not its own. The first matching animation of another moveable
  // is returned, and its index becomes the failure value.
  auto suya = [&](std::uint32_t a) { return a < suyas.size() && suyas[a]; };
  for (std::size_t i = 0; i < objetos.movibles.size(); ++i) {
    if (i == indice) continue;
    for (const trAnimacionMovible& a : objetos.movibles[i].animaciones) {
      if (suya(a.siguienteAnimacion)) return &a;
      for (const trCambioDeEstado& c : a.cambiosEstado)
        for (const trDespacho& d : c.despachos)
          if (suya(d.siguienteAnimacion)) return &a;
    }
  }
  return nullptr;
}

}  // namespace

bool RetirarObjeto(trNivel* nivel, trTipoObjeto tipo, std::size_t indice,
                   std::uint32_t* meshesRetirados, trFalloCopia* fallo) {
  trSeccionesNivel& s = *nivel;
  Lista_Mesh* crudo = nullptr;
  // `crudo` is owned by `lista` from here on. When no list is read, every mesh step below is
  // skipped.
  LeerMeshes(s.palabrasMesh.data(), static_cast<std::uint32_t>(2 * s.palabrasMesh.size()), &crudo);
  const std::unique_ptr<Lista_Mesh> lista(crudo);
  const trObjetosNivel objetos = LeerObjetos(s, lista.get());

  // Every object marks what it uses: the one leaving marks into `suyo`, all others into `resto`.
  trMarcas suyo(s), resto(s);
  const bool movible = tipo == trTipoObjeto::Movible;
  for (std::size_t i = 0; i < objetos.movibles.size(); ++i)
    MarcarMovible(lista.get(), objetos.movibles[i], movible && i == indice ? &suyo : &resto);
  for (std::size_t i = 0; i < objetos.estaticos.size(); ++i)
    MarcarEstatico(lista.get(), objetos.estaticos[i], !movible && i == indice ? &suyo : &resto);
  // The mesh at offset 0 stands for an empty piece wherever a pointer is 0.
  trMesh* cero = nullptr;
  // Marking it in `resto` keeps its words from leaving even when only the leaving object points at
  // it.
  if (lista && lista->ObtenerMesh(0, &cero) && cero->inicio == 0)
    Marcar(resto.palabrasMesh, 0, BytesMesh(*cero) / 2);

  Quitar q;
  q.punteros = Solo(suyo.punteros, resto.punteros);
  q.palabrasMesh = Solo(suyo.palabrasMesh, resto.palabrasMesh);
  q.arbol = Solo(suyo.arbol, resto.arbol);
  // All of its animations leave, even ones another moveable marks. The check below refuses the
  // removal when another moveable leads into them.
  q.animaciones = suyo.animaciones;
  q.cambios = Solo(suyo.cambios, resto.cambios);
  q.despachos = Solo(suyo.despachos, resto.despachos);
  q.comandos = Solo(suyo.comandos, resto.comandos);
  // Keyframes all start kept; only the leaving moveable's block can be flagged, below.
  q.cuadros.assign(s.cuadros.size(), 0);
  if (movible) {
    const trObjetoMovible& m = objetos.movibles[indice];
    // This runs before anything is written, so a refusal leaves `nivel` as it was.
    if (const trAnimacionMovible* a = EntraEn(objetos, indice, q.animaciones)) {
      if (fallo != nullptr) {
        fallo->motivo = trMotivoCopia::ReferenciaFuera;
        fallo->tipo = trTipoObjeto::Movible;
        fallo->id = m.id;
        fallo->enOrigen = false;
        fallo->valor = a->indice;
      }
      return false;
    }
    // Its keys leave whole or not at all.
    if (!m.animaciones.empty()) {
      const trBloque b = BloqueCuadros(s, m);
      // The block leaves only when no mark from another object falls between its start and end.
      if (!AlgunaMarca(resto.cuadros, b.inicio, b.fin)) Marcar(q.cuadros, b.inicio, b.fin);
    }
  }
  if (lista)
    for (std::int32_t i = 0; i < lista->Cantidad(); ++i) {
      trMesh* m = nullptr;
      lista->ObtenerMesh(i, &m);
      // A mesh counts as removed when the word at its start leaves.
      if (m->inicio / 2 < q.palabrasMesh.size() && q.palabrasMesh[m->inicio / 2])
        ++*meshesRetirados;
    }

  // The maps describe the old layout, so every field is rewritten before any section is compacted.
  // Compacting first would leave the fields pointing by old indices into the new sections.
  const Mapa punteros(q.punteros), mesh(q.palabrasMesh), arbol(q.arbol), animaciones(q.animaciones),
      cambios(q.cambios), despachos(q.despachos), comandos(q.comandos), cuadros(q.cuadros);
  auto animacion = [&](std::uint64_t a) { return animaciones(a); };
  for (trMovible& r : s.movibles) {
    Reescribir<std::uint16_t>(r.bytes, campo::kMoviblePuntero, punteros);
    Reescribir<std::uint32_t>(r.bytes, campo::kMovibleArbol, arbol);
    Reescribir<std::uint32_t>(r.bytes, campo::kMovibleCuadro,
                              [&](std::uint64_t b) { return MapearBytes(cuadros, b); });
    // The no-animation value stays as it is instead of being mapped like an index.
    if (CampoCrudo<std::uint16_t>(r.bytes, campo::kMovibleAnimacion) != kSinAnimaciones)
      Reescribir<std::uint16_t>(r.bytes, campo::kMovibleAnimacion, animacion);
  }
  for (trMeshEstatico& r : s.meshesEstaticos)
    Reescribir<std::uint16_t>(r.bytes, campo::kEstaticoPuntero, punteros);
  for (trAnimacion& r : s.animaciones) {
    Reescribir<std::uint32_t>(r.bytes, campo::kAnimacionCuadro,
                              [&](std::uint64_t b) { return MapearBytes(cuadros, b); });
    Reescribir<std::uint16_t>(r.bytes, campo::kAnimacionSiguiente, animacion);
    Reescribir<std::uint16_t>(r.bytes, campo::kAnimacionPrimerCambio, cambios);
    Reescribir<std::uint16_t>(r.bytes, campo::kAnimacionPrimerComando, comandos);
  }
  for (trCambioEstado& r : s.cambiosEstado)
    Reescribir<std::uint16_t>(r.bytes, campo::kCambioPrimerDespacho, despachos);
  for (trDespachoAnimacion& r : s.despachos)
    Reescribir<std::uint16_t>(r.bytes, campo::kDespachoSiguiente, animacion);
  // Mesh pointers are byte offsets into the mesh words, so they move with the words that leave.
  for (std::uint32_t& p : s.punterosMesh) p = static_cast<std::uint32_t>(MapearBytes(mesh, p));

  Compactar(s.punterosMesh, q.punteros);
  Compactar(s.palabrasMesh, q.palabrasMesh);
  Compactar(s.arbolesMesh, q.arbol);
  Compactar(s.animaciones, q.animaciones);
  Compactar(s.cambiosEstado, q.cambios);
  Compactar(s.despachos, q.despachos);
  Compactar(s.comandosAnimacion, q.comandos);
  Compactar(s.cuadros, q.cuadros);
  // The leaving record was rewritten along with the rest, but it is dropped here.
  if (movible)
    s.movibles.erase(s.movibles.begin() + static_cast<std::ptrdiff_t>(indice));
  else
    s.meshesEstaticos.erase(s.meshesEstaticos.begin() + static_cast<std::ptrdiff_t>(indice));
  return true;
}
