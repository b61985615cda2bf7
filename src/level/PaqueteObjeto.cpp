// Taking an object out of a level in relative form, and putting it into
// another.

#include "level/PaqueteObjeto.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "level/Lista_Mesh.h"
#include "level/MarcasObjeto.h"
#include "level/trCampo.h"
#include "level/trMesh.h"

namespace {

constexpr std::uint64_t kMaximo16 = 0xFFFF;
// A moveable's first animation: 0xFFFF says it has none.
constexpr std::uint64_t kMaximaAnimacion = 0xFFFE;
constexpr std::int16_t kTocarSonido = 5;

// `v` counted from the start of `b`, when it falls inside it or at its end;
// 0 otherwise (a field whose count is 0 and points anywhere).
std::uint64_t Relativo(std::uint64_t v, const trBloque& b) {
  return v >= b.inicio && v - b.inicio <= b.Tamano() ? v - b.inicio : 0;
}

// Hull of [inicio, inicio + n) runs, over those with n > 0.
struct Envoltura {
  std::uint64_t inicio = UINT64_MAX, fin = 0;
  void Agregar(std::uint64_t i, std::uint64_t n) {
    if (n == 0) return;
    inicio = std::min(inicio, i);
    fin = std::max(fin, i + n);
  }
  // Clamped to `tamano` elements.
  trBloque Bloque(std::size_t tamano) const {
    if (fin == 0) return {};
    const auto f = static_cast<std::size_t>(std::min<std::uint64_t>(fin, tamano));
    return {static_cast<std::size_t>(std::min<std::uint64_t>(inicio, f)), f};
  }
};

template <class T>
std::vector<T> Copia(const std::vector<T>& v, const trBloque& b) {
  return std::vector<T>(v.begin() + static_cast<std::ptrdiff_t>(b.inicio),
                        v.begin() + static_cast<std::ptrdiff_t>(b.fin));
}

bool RefusarProblema(const trObjetosNivel& objetos, trTipoObjeto tipo, std::size_t indice,
                     std::uint32_t id, trFalloCopia* fallo) {
  for (const trProblemaObjeto& p : objetos.problemas) {
    if (p.deTipo != tipo || p.objeto != static_cast<std::int32_t>(indice)) continue;
    if (fallo != nullptr) {
      fallo->motivo = trMotivoCopia::ObjetoRoto;
      fallo->tipo = tipo;
      fallo->id = id;
      fallo->enOrigen = true;
      fallo->detalle = p.Texto();
    }
    return true;
  }
  return false;
}

// Every face of mesh `m` names an object texture of the source.
bool TexturasDentro(const trMeshViajero& m, std::size_t texturas, trTipoObjeto tipo,
                    std::uint32_t id, trFalloCopia* fallo) {
  for (std::uint32_t w : m.texturas) {
    const std::uint32_t t = m.palabras[w] & 0x7FFF;
    if (t < texturas) continue;
    if (fallo != nullptr) {
      fallo->motivo = trMotivoCopia::TexturaAusente;
      fallo->tipo = tipo;
      fallo->id = id;
      fallo->enOrigen = true;
      fallo->valor = t;
      fallo->limite = texturas;
    }
    return false;
  }
  return true;
}

bool ReferenciaFuera(std::uint32_t id, std::uint32_t animacion, trFalloCopia* fallo) {
  if (fallo != nullptr) {
    fallo->motivo = trMotivoCopia::ReferenciaFuera;
    fallo->tipo = trTipoObjeto::Movible;
    fallo->id = id;
    fallo->enOrigen = true;
    fallo->valor = animacion;
  }
  return false;
}

// The animations of `m` in relative form, with their state changes,
// dispatches, commands and keys.
bool ExtraerAnimaciones(const trNivel& origen, const trObjetoMovible& m, trPaqueteMovible* p,
                        trFalloCopia* fallo) {
  const std::uint32_t a0 = m.animaciones.front().indice;
  const std::uint32_t a1 = m.animaciones.back().indice + 1;
  Envoltura cambios, despachos, comandos;
  for (const trAnimacionMovible& a : m.animaciones) {
    cambios.Agregar(a.primerCambioEstado, a.cantidadCambiosEstado);
    for (const trCambioDeEstado& c : a.cambiosEstado)
      despachos.Agregar(c.primerDespacho, c.cantidadDespachos);
    std::uint64_t palabras = 0;
    for (const trComandoAnimacion& c : a.comandos) palabras += 1 + c.argumentos.size();
    comandos.Agregar(a.primeraPalabraComando, palabras);
  }
  const trBloque bc = cambios.Bloque(origen.cambiosEstado.size());
  const trBloque bd = despachos.Bloque(origen.despachos.size());
  const trBloque bk = comandos.Bloque(origen.comandosAnimacion.size());
  const trBloque bf = BloqueCuadros(origen, m);
  p->cambios = Copia(origen.cambiosEstado, bc);
  p->despachos = Copia(origen.despachos, bd);
  p->comandos = Copia(origen.comandosAnimacion, bk);
  p->cuadros = Copia(origen.cuadros, bf);
  p->cuadroMovible = static_cast<std::uint32_t>(m.desplazamientoCuadro - 2 * bf.inicio);

  auto dentro = [&](std::uint32_t v) { return v >= a0 && v < a1; };
  for (trCambioEstado& c : p->cambios) {
    const auto d = CampoCrudo<std::uint16_t>(c.bytes, campo::kCambioPrimerDespacho);
    FijarCampo<std::uint16_t>(c.bytes, campo::kCambioPrimerDespacho,
                              static_cast<std::uint16_t>(Relativo(d, bd)));
  }
  // Only the dispatches the moveable's state changes name must stay among
  // its animations; the block may hold others between them.
  std::vector<std::uint8_t> propio(bd.Tamano());
  for (const trAnimacionMovible& a : m.animaciones)
    for (const trCambioDeEstado& c : a.cambiosEstado)
      for (std::size_t d = 0; d < c.despachos.size(); ++d) {
        if (!dentro(c.despachos[d].siguienteAnimacion))
          return ReferenciaFuera(m.id, a.indice, fallo);
        propio[c.primerDespacho + d - bd.inicio] = 1;
      }
  for (std::size_t d = 0; d < p->despachos.size(); ++d) {
    const auto s = CampoCrudo<std::uint16_t>(p->despachos[d].bytes, campo::kDespachoSiguiente);
    FijarCampo<std::uint16_t>(p->despachos[d].bytes, campo::kDespachoSiguiente,
                              static_cast<std::uint16_t>(propio[d] || dentro(s) ? s - a0 : 0));
  }
  for (const trAnimacionMovible& a : m.animaciones) {
    if (!dentro(a.siguienteAnimacion)) return ReferenciaFuera(m.id, a.indice, fallo);
    trAnimacion r = origen.animaciones[a.indice];
    FijarCampo<std::uint32_t>(r.bytes, campo::kAnimacionCuadro,
                              static_cast<std::uint32_t>(a.desplazamientoCuadro - 2 * bf.inicio));
    FijarCampo<std::uint16_t>(r.bytes, campo::kAnimacionSiguiente,
                              static_cast<std::uint16_t>(a.siguienteAnimacion - a0));
    FijarCampo<std::uint16_t>(r.bytes, campo::kAnimacionPrimerCambio,
                              static_cast<std::uint16_t>(Relativo(a.primerCambioEstado, bc)));
    FijarCampo<std::uint16_t>(r.bytes, campo::kAnimacionPrimerComando,
                              static_cast<std::uint16_t>(Relativo(a.primeraPalabraComando, bk)));
    p->animaciones.push_back(r);
    for (const trComandoAnimacion& c : a.comandos)
      if (c.tipo == kTocarSonido && c.argumentos.size() == 2)
        p->sonidos.push_back(static_cast<std::uint16_t>(c.argumentos[1] & 0x3FFF));
  }
  std::sort(p->sonidos.begin(), p->sonidos.end());
  p->sonidos.erase(std::unique(p->sonidos.begin(), p->sonidos.end()), p->sonidos.end());
  return true;
}

// Whether `v` fits under `limite`; otherwise fills the overflow refusal.
bool Cabe(std::uint64_t v, std::uint64_t limite, std::string_view campoNombre, trTipoObjeto tipo,
          std::uint32_t id, trFalloCopia* fallo) {
  if (v <= limite) return true;
  if (fallo != nullptr) {
    fallo->motivo = trMotivoCopia::Desborde;
    fallo->tipo = tipo;
    fallo->id = id;
    fallo->enOrigen = false;
    fallo->campo = campoNombre;
    fallo->valor = v;
    fallo->limite = limite;
  }
  return false;
}

// Adds `n` to every animation index of `s` at or past `desde`.
bool MoverAnimaciones(trSeccionesNivel& s, std::uint64_t desde, std::uint64_t n, std::uint32_t id,
                      trFalloCopia* fallo) {
  auto mover = [&](std::uint8_t* bytes, std::size_t campoIndice, std::uint64_t limite,
                   std::string_view nombre) {
    const std::uint64_t v = CampoCrudo<std::uint16_t>(bytes, campoIndice);
    if (v < desde) return true;
    if (!Cabe(v + n, limite, nombre, trTipoObjeto::Movible, id, fallo)) return false;
    FijarCampo<std::uint16_t>(bytes, campoIndice, static_cast<std::uint16_t>(v + n));
    return true;
  };
  for (trMovible& r : s.movibles)
    if (CampoCrudo<std::uint16_t>(r.bytes, campo::kMovibleAnimacion) != kSinAnimaciones &&
        !mover(r.bytes, campo::kMovibleAnimacion, kMaximaAnimacion, "first_animation"))
      return false;
  for (trAnimacion& r : s.animaciones)
    if (!mover(r.bytes, campo::kAnimacionSiguiente, kMaximo16, "next_animation")) return false;
  for (trDespachoAnimacion& r : s.despachos)
    if (!mover(r.bytes, campo::kDespachoSiguiente, kMaximo16, "next_animation")) return false;
  return true;
}

template <class T>
void Anexar(std::vector<T>& a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
}

}  // namespace

std::uint32_t trMeshesViajeros::Agregar(const Lista_Mesh& lista,
                                        const std::vector<std::uint16_t>& palabrasMesh,
                                        std::int32_t mesh) {
  trMesh* m = nullptr;
  lista.ObtenerMesh(mesh, &m);
  for (std::size_t i = 0; i < meshes.size(); ++i)
    if (meshes[i].inicioOrigen == m->inicio) return static_cast<std::uint32_t>(i);
  trMeshViajero v;
  v.inicioOrigen = m->inicio;
  const std::size_t inicio = m->inicio / 2;
  const std::size_t fin = std::min<std::size_t>(inicio + BytesMesh(*m) / 2, palabrasMesh.size());
  v.palabras.assign(palabrasMesh.begin() + static_cast<std::ptrdiff_t>(inicio),
                    palabrasMesh.begin() + static_cast<std::ptrdiff_t>(fin));
  // Words: centre and radius 5, vertex count 1, vertices 3 each, normal count
  // 1, normals 3 or light values 1 each, rectangle count 1, rectangles 6
  // (texture at 4), triangle count 1, triangles 5 (texture at 3).
  const std::size_t luces =
      m->cantidadNormales >= 0 ? 3 * m->normales.size() : m->valoresLuz.size();
  const std::size_t r0 = 6 + 3 * m->vertices.size() + 1 + luces + 1;
  const std::size_t t0 = r0 + 6 * m->rectangulos.size() + 1;
  for (std::size_t k = 0; k < m->rectangulos.size(); ++k) {
    v.texturas.push_back(static_cast<std::uint32_t>(r0 + 6 * k + 4));
    v.rectangulos.push_back(1);
  }
  for (std::size_t k = 0; k < m->triangulos.size(); ++k) {
    v.texturas.push_back(static_cast<std::uint32_t>(t0 + 5 * k + 3));
    v.rectangulos.push_back(0);
  }
  meshes.push_back(std::move(v));
  return static_cast<std::uint32_t>(meshes.size() - 1);
}

bool ExtraerMovible(const trNivel& origen, const Lista_Mesh& lista, const trObjetosNivel& objetos,
                    std::size_t indice, trMeshesViajeros* meshes, trPaqueteMovible* paquete,
                    trFalloCopia* fallo) {
  const trObjetoMovible& m = objetos.movibles[indice];
  if (RefusarProblema(objetos, trTipoObjeto::Movible, indice, m.id, fallo)) return false;
  trPaqueteMovible p;
  p.registro = origen.movibles[indice];
  for (std::int32_t mesh : m.meshes) {
    p.piezas.push_back(meshes->Agregar(lista, origen.palabrasMesh, mesh));
    if (!TexturasDentro(meshes->meshes[p.piezas.back()], origen.objetosTextura.size(),
                        trTipoObjeto::Movible, m.id, fallo))
      return false;
  }
  if (m.cantidadMeshes > 1) {
    const trBloque arbol{m.indiceArbol, m.indiceArbol + 4 * (m.cantidadMeshes - 1u)};
    p.arbol = Copia(origen.arbolesMesh, arbol);
  }
  if (!m.animaciones.empty() && !ExtraerAnimaciones(origen, m, &p, fallo)) return false;
  *paquete = std::move(p);
  return true;
}

bool ExtraerEstatico(const trNivel& origen, const Lista_Mesh& lista, const trObjetosNivel& objetos,
                     std::size_t indice, trMeshesViajeros* meshes, trPaqueteEstatico* paquete,
                     trFalloCopia* fallo) {
  const trObjetoEstatico& e = objetos.estaticos[indice];
  if (RefusarProblema(objetos, trTipoObjeto::Estatico, indice, e.id, fallo)) return false;
  paquete->registro = origen.meshesEstaticos[indice];
  paquete->mesh = meshes->Agregar(lista, origen.palabrasMesh, e.mesh);
  return TexturasDentro(meshes->meshes[paquete->mesh], origen.objetosTextura.size(),
                        trTipoObjeto::Estatico, e.id, fallo);
}

std::vector<std::uint32_t> ColocarMeshes(trNivel* destino, const trMeshesViajeros& meshes,
                                         std::vector<std::uint8_t>* nuevo) {
  auto clave = [](const std::uint16_t* p, std::size_t palabras) {
    return std::string(reinterpret_cast<const char*>(p), 2 * palabras);
  };
  std::vector<std::uint16_t>& datos = destino->palabrasMesh;
  std::unordered_map<std::string, std::uint32_t> existentes;
  Lista_Mesh* lista = nullptr;
  if (LeerMeshes(datos.data(), static_cast<std::uint32_t>(2 * datos.size()), &lista) == 1) {
    const std::unique_ptr<Lista_Mesh> duena(lista);
    for (std::int32_t i = 0; i < lista->Cantidad(); ++i) {
      trMesh* m = nullptr;
      lista->ObtenerMesh(i, &m);
      const std::size_t palabras =
          std::min<std::size_t>(BytesMesh(*m) / 2, datos.size() - m->inicio / 2);
      existentes.emplace(clave(datos.data() + m->inicio / 2, palabras), m->inicio);
    }
  }
  std::vector<std::uint32_t> offsets;
  nuevo->clear();
  for (const trMeshViajero& v : meshes.meshes) {
    const auto [it, agregado] = existentes.emplace(clave(v.palabras.data(), v.palabras.size()), 0);
    if (agregado) {
      // Mesh pointers name meshes on 4-byte boundaries.
      if (datos.size() % 2 != 0) datos.push_back(0);
      it->second = static_cast<std::uint32_t>(2 * datos.size());
      Anexar(datos, v.palabras);
    }
    offsets.push_back(it->second);
    nuevo->push_back(agregado ? 1 : 0);
  }
  destino->cantidadPalabrasMesh = static_cast<std::uint32_t>(datos.size());
  return offsets;
}

bool InsertarMovible(trNivel* destino, const trPaqueteMovible& p, std::uint32_t id,
                     const std::vector<std::uint32_t>& offsets, trFalloCopia* fallo) {
  trSeccionesNivel& s = *destino;
  auto cabe = [&](std::uint64_t v, std::uint64_t limite, std::string_view nombre) {
    return Cabe(v, limite, nombre, trTipoObjeto::Movible, id, fallo);
  };
  // Its place in ID order, and the first animation of the moveables after it.
  std::size_t pos = 0;
  while (pos < s.movibles.size() &&
         CampoCrudo<std::uint32_t>(s.movibles[pos].bytes, campo::kMovibleId) < id)
    ++pos;
  std::uint64_t primera = s.animaciones.size();
  for (std::size_t j = pos; j < s.movibles.size(); ++j) {
    const auto a = CampoCrudo<std::uint16_t>(s.movibles[j].bytes, campo::kMovibleAnimacion);
    if (a != kSinAnimaciones) {
      primera = a;
      break;
    }
  }
  const std::uint64_t n = p.animaciones.size();
  if (n > 0 && !MoverAnimaciones(s, primera, n, id, fallo)) return false;

  const std::uint64_t p0 = s.punterosMesh.size(), t0 = s.arbolesMesh.size(),
                      c0 = s.cambiosEstado.size(), d0 = s.despachos.size(),
                      k0 = s.comandosAnimacion.size(), f0 = 2 * std::uint64_t{s.cuadros.size()};
  for (std::uint32_t pieza : p.piezas) s.punterosMesh.push_back(offsets[pieza]);
  Anexar(s.arbolesMesh, p.arbol);
  for (trCambioEstado c : p.cambios) {
    const std::uint64_t d = d0 + CampoCrudo<std::uint16_t>(c.bytes, campo::kCambioPrimerDespacho);
    if (!cabe(d, kMaximo16, "first_dispatch")) return false;
    FijarCampo<std::uint16_t>(c.bytes, campo::kCambioPrimerDespacho, static_cast<std::uint16_t>(d));
    s.cambiosEstado.push_back(c);
  }
  for (trDespachoAnimacion d : p.despachos) {
    const std::uint64_t a = primera + CampoCrudo<std::uint16_t>(d.bytes, campo::kDespachoSiguiente);
    if (!cabe(a, kMaximo16, "next_animation")) return false;
    FijarCampo<std::uint16_t>(d.bytes, campo::kDespachoSiguiente, static_cast<std::uint16_t>(a));
    s.despachos.push_back(d);
  }
  Anexar(s.comandosAnimacion, p.comandos);
  Anexar(s.cuadros, p.cuadros);
  std::vector<trAnimacion> animaciones;
  for (trAnimacion a : p.animaciones) {
    const std::uint64_t cuadro = f0 + CampoCrudo<std::uint32_t>(a.bytes, campo::kAnimacionCuadro);
    const std::uint64_t siguiente =
        primera + CampoCrudo<std::uint16_t>(a.bytes, campo::kAnimacionSiguiente);
    const std::uint64_t cambio =
        c0 + CampoCrudo<std::uint16_t>(a.bytes, campo::kAnimacionPrimerCambio);
    const std::uint64_t comando =
        k0 + CampoCrudo<std::uint16_t>(a.bytes, campo::kAnimacionPrimerComando);
    if (!cabe(cuadro, UINT32_MAX, "frame_offset") ||
        !cabe(siguiente, kMaximo16, "next_animation") ||
        !cabe(cambio, kMaximo16, "first_state_change") ||
        !cabe(comando, kMaximo16, "first_command"))
      return false;
    FijarCampo<std::uint32_t>(a.bytes, campo::kAnimacionCuadro, static_cast<std::uint32_t>(cuadro));
    FijarCampo<std::uint16_t>(a.bytes, campo::kAnimacionSiguiente,
                              static_cast<std::uint16_t>(siguiente));
    FijarCampo<std::uint16_t>(a.bytes, campo::kAnimacionPrimerCambio,
                              static_cast<std::uint16_t>(cambio));
    FijarCampo<std::uint16_t>(a.bytes, campo::kAnimacionPrimerComando,
                              static_cast<std::uint16_t>(comando));
    animaciones.push_back(a);
  }
  s.animaciones.insert(s.animaciones.begin() + static_cast<std::ptrdiff_t>(primera),
                       animaciones.begin(), animaciones.end());

  trMovible r = p.registro;
  std::uint64_t cuadro = 0;
  if (n > 0) {
    cuadro = f0 + p.cuadroMovible;
  } else {
    for (const trMovible& otro : s.movibles)
      if (CampoCrudo<std::uint32_t>(otro.bytes, campo::kMovibleId) == kIdLara) {
        cuadro = CampoCrudo<std::uint32_t>(otro.bytes, campo::kMovibleCuadro);
        break;
      }
  }
  if (!cabe(p0, kMaximo16, "first_mesh_pointer") || !cabe(t0, UINT32_MAX, "mesh_tree_index") ||
      !cabe(cuadro, UINT32_MAX, "frame_offset") ||
      (n > 0 && !cabe(primera, kMaximaAnimacion, "first_animation")))
    return false;
  FijarCampo<std::uint32_t>(r.bytes, campo::kMovibleId, id);
  FijarCampo<std::uint16_t>(r.bytes, campo::kMoviblePuntero, static_cast<std::uint16_t>(p0));
  FijarCampo<std::uint32_t>(r.bytes, campo::kMovibleArbol, static_cast<std::uint32_t>(t0));
  FijarCampo<std::uint32_t>(r.bytes, campo::kMovibleCuadro, static_cast<std::uint32_t>(cuadro));
  FijarCampo<std::uint16_t>(r.bytes, campo::kMovibleAnimacion,
                            n > 0 ? static_cast<std::uint16_t>(primera) : kSinAnimaciones);
  s.movibles.insert(s.movibles.begin() + static_cast<std::ptrdiff_t>(pos), r);
  return true;
}

bool InsertarEstatico(trNivel* destino, const trPaqueteEstatico& p, std::uint32_t id,
                      const std::vector<std::uint32_t>& offsets, trFalloCopia* fallo) {
  trSeccionesNivel& s = *destino;
  std::size_t pos = 0;
  while (pos < s.meshesEstaticos.size() &&
         CampoCrudo<std::uint32_t>(s.meshesEstaticos[pos].bytes, campo::kEstaticoId) < id)
    ++pos;
  const std::uint64_t puntero = s.punterosMesh.size();
  if (!Cabe(puntero, kMaximo16, "mesh_pointer", trTipoObjeto::Estatico, id, fallo)) return false;
  s.punterosMesh.push_back(offsets[p.mesh]);
  trMeshEstatico r = p.registro;
  FijarCampo<std::uint32_t>(r.bytes, campo::kEstaticoId, id);
  FijarCampo<std::uint16_t>(r.bytes, campo::kEstaticoPuntero, static_cast<std::uint16_t>(puntero));
  s.meshesEstaticos.insert(s.meshesEstaticos.begin() + static_cast<std::ptrdiff_t>(pos), r);
  return true;
}
