// Copying objects between level records: the checks, then textures, the
// replaced objects out, meshes, the objects in, their sounds.

#include "level/CopiarObjeto.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "level/Lista_Mesh.h"
#include "level/PaqueteObjeto.h"
#include "level/RetirarObjeto.h"
#include "level/SonidosCopiados.h"
#include "level/TexturasCopiadas.h"
#include "level/trCampo.h"
#include "level/trNombresObjetos.h"
#include "level/trNombresObjetosTabla.h"

namespace {

// Object textures and pages are numbered in 15 bits (a face's texture
// field and a texture's page field keep bit 15 for a flag).
constexpr std::uint64_t kMaximo15 = 0x7FFF;

// The moveables LARA is drawn and animated with.
constexpr std::uint32_t kRelacionadosLara[] = {8, 9, 1, 2, 3, 4, 5, 6, 7};

struct Destino {
  trObjetoPedido pedido;
  std::uint32_t id = 0;  // its slot in the target
  std::size_t indiceOrigen = 0;
};

// A refusal built field by field.
struct Motivo {
  trFalloCopia f;
  explicit Motivo(trMotivoCopia m) { f.motivo = m; }
  Motivo& Objeto(trTipoObjeto tipo, std::uint32_t id) {
    f.tipo = tipo;
    f.id = id;
    return *this;
  }
  Motivo& EnDestino() {
    f.enOrigen = false;
    return *this;
  }
  Motivo& Campo(std::string_view c) {
    f.campo = c;
    return *this;
  }
  Motivo& Valor(std::uint64_t v) {
    f.valor = v;
    return *this;
  }
  Motivo& Limite(std::uint64_t l) {
    f.limite = l;
    return *this;
  }
};

bool Fallar(trFalloCopia* fallo, Motivo& m) {
  if (fallo != nullptr) *fallo = std::move(m.f);
  return false;
}
bool Fallar(trFalloCopia* fallo, Motivo&& m) { return Fallar(fallo, m); }

std::uint32_t IdMovible(const trMovible& r) { return CampoCrudo<std::uint32_t>(r.bytes, 0); }
std::uint32_t IdEstatico(const trMeshEstatico& r) { return CampoCrudo<std::uint32_t>(r.bytes, 0); }

// The first object of `tipo` and ID `id` in `s`, or -1.
std::int64_t Buscar(const trSeccionesNivel& s, trTipoObjeto tipo, std::uint32_t id) {
  if (tipo == trTipoObjeto::Movible) {
    for (std::size_t i = 0; i < s.movibles.size(); ++i)
      if (IdMovible(s.movibles[i]) == id) return static_cast<std::int64_t>(i);
  } else {
    for (std::size_t i = 0; i < s.meshesEstaticos.size(); ++i)
      if (IdEstatico(s.meshesEstaticos[i]) == id) return static_cast<std::int64_t>(i);
  }
  return -1;
}

// Slots: within the table, and a later tools' one only into a level with
// their footer.
bool RevisarRanura(const trNivel& destino, trTipoObjeto tipo, std::uint32_t id,
                   trFalloCopia* fallo) {
  const bool movible = tipo == trTipoObjeto::Movible;
  const std::size_t ranuras = movible ? kNombresMovibles.size() : kNombresEstaticos.size();
  if (id >= ranuras)
    return Fallar(fallo,
                  Motivo(trMotivoCopia::RanuraFuera).Objeto(tipo, id).EnDestino().Limite(ranuras));
  const OrigenNombre origen = movible ? kNombresMovibles[id].origen : kNombresEstaticos[id].origen;
  if (origen == OrigenNombre::Posterior && !destino.pieNgle)
    return Fallar(fallo, Motivo(trMotivoCopia::RanuraPosterior).Objeto(tipo, id).EnDestino());
  return true;
}

bool RevisarPedido(const trNivel& origen, const trNivel& destino, const trPedidoCopia& pedido,
                   std::vector<Destino>* destinos, trFalloCopia* fallo) {
  if (pedido.objetos.empty()) return Fallar(fallo, Motivo(trMotivoCopia::SinObjetos));
  if (pedido.como && pedido.objetos.size() != 1)
    return Fallar(fallo, Motivo(trMotivoCopia::ComoConVarios).Valor(pedido.objetos.size()));
  for (const trNivel* n : {&origen, &destino})
    if (!n->advertencia.empty()) {
      Motivo m(trMotivoCopia::NivelConAdvertencia);
      m.f.enOrigen = n == &origen;
      m.f.detalle = n->advertencia;
      return Fallar(fallo, m);
    }
  for (const trObjetoPedido& o : pedido.objetos) {
    Destino d{o, pedido.como.value_or(o.id)};
    const std::int64_t i = Buscar(origen, o.tipo, o.id);
    if (i < 0) return Fallar(fallo, Motivo(trMotivoCopia::IdAusente).Objeto(o.tipo, o.id));
    d.indiceOrigen = static_cast<std::size_t>(i);
    if (!RevisarRanura(destino, o.tipo, d.id, fallo)) return false;
    for (const Destino& otro : *destinos)
      if (otro.pedido.tipo == o.tipo && otro.id == d.id)
        return Fallar(fallo, Motivo(trMotivoCopia::MismaRanura).Objeto(o.tipo, d.id).EnDestino());
    destinos->push_back(d);
  }
  const std::uint64_t bytes16 = std::uint64_t{destino.CantidadPaginas()} * 0x20000;
  if (destino.bloque2.size() < bytes16)
    return Fallar(fallo, Motivo(trMotivoCopia::PaginasIncompletas)
                             .EnDestino()
                             .Campo("chunk_2")
                             .Valor(destino.bloque2.size())
                             .Limite(destino.CantidadPaginas()));
  return true;
}

// The object textures the meshes' faces use, each once, in face order.
std::vector<trTexturaUsada> TexturasUsadas(const trMeshesViajeros& meshes) {
  std::vector<trTexturaUsada> usadas;
  std::vector<std::int32_t> posicion;  // per source texture, its place in `usadas`
  for (const trMeshViajero& m : meshes.meshes)
    for (std::size_t f = 0; f < m.texturas.size(); ++f) {
      const std::uint16_t t = m.palabras[m.texturas[f]] & 0x7FFF;
      if (t >= posicion.size()) posicion.resize(t + 1u, -1);
      if (posicion[t] < 0) {
        posicion[t] = static_cast<std::int32_t>(usadas.size());
        usadas.push_back({t, false});
      }
      usadas[static_cast<std::size_t>(posicion[t])].rectangulo |= m.rectangulos[f] != 0;
    }
  return usadas;
}

// Bytes of the sections a copy changes, as the data block stores them.
std::int64_t BytesSecciones(const trSeccionesNivel& s) {
  return static_cast<std::int64_t>(
      2 * s.palabrasMesh.size() + 4 * s.punterosMesh.size() + 40 * s.animaciones.size() +
      6 * s.cambiosEstado.size() + 8 * s.despachos.size() + 2 * s.comandosAnimacion.size() +
      4 * s.arbolesMesh.size() + 2 * s.cuadros.size() + 18 * s.movibles.size() +
      32 * s.meshesEstaticos.size() + 38 * s.objetosTextura.size() + 8 * s.detallesSonido.size() +
      4 * s.indicesMuestra.size());
}

void AjustarCuentasCopia(trNivel* n) {
  n->cantidadPalabrasMesh = static_cast<std::uint32_t>(n->palabrasMesh.size());
  n->cantidadPunterosMesh = static_cast<std::uint32_t>(n->punterosMesh.size());
  n->cantidadAnimaciones = static_cast<std::uint32_t>(n->animaciones.size());
  n->cantidadCambiosEstado = static_cast<std::uint32_t>(n->cambiosEstado.size());
  n->cantidadDespachos = static_cast<std::uint32_t>(n->despachos.size());
  n->cantidadComandosAnimacion = static_cast<std::uint32_t>(n->comandosAnimacion.size());
  n->cantidadArbolesMesh = static_cast<std::uint32_t>(n->arbolesMesh.size());
  n->cantidadCuadros = static_cast<std::uint32_t>(n->cuadros.size());
  n->cantidadMovibles = static_cast<std::uint32_t>(n->movibles.size());
  n->cantidadMeshesEstaticos = static_cast<std::uint32_t>(n->meshesEstaticos.size());
  n->cantidadObjetosTextura = static_cast<std::uint32_t>(n->objetosTextura.size());
}

}  // namespace

namespace {

// The requested objects in relative form, their meshes pooled.
struct Paquetes {
  trMeshesViajeros meshes;
  std::vector<trPaqueteMovible> movibles;
  std::vector<trPaqueteEstatico> estaticos;
};

bool Extraer(const trNivel& origen, const std::vector<Destino>& destinos, Paquetes* p,
             trFalloCopia* fallo) {
  Lista_Mesh* crudo = nullptr;
  LeerMeshes(origen.palabrasMesh.data(), static_cast<std::uint32_t>(2 * origen.palabrasMesh.size()),
             &crudo);
  const std::unique_ptr<Lista_Mesh> lista(crudo ? crudo : new Lista_Mesh());
  const trObjetosNivel objetos = LeerObjetos(origen, lista.get());
  p->movibles.resize(destinos.size());
  p->estaticos.resize(destinos.size());
  for (std::size_t k = 0; k < destinos.size(); ++k) {
    const Destino& d = destinos[k];
    const bool bien = d.pedido.tipo == trTipoObjeto::Movible
                          ? ExtraerMovible(origen, *lista, objetos, d.indiceOrigen, &p->meshes,
                                           &p->movibles[k], fallo)
                          : ExtraerEstatico(origen, *lista, objetos, d.indiceOrigen, &p->meshes,
                                            &p->estaticos[k], fallo);
    if (!bien) return false;
  }
  return true;
}

// The textures the meshes use, laid out for `destino`, and the meshes' face
// textures renumbered to them.
bool Texturas(const trNivel& origen, const trNivel& destino, Paquetes* p,
              trTexturasCopiadas* copiadas, trFalloCopia* fallo) {
  const std::vector<trTexturaUsada> usadas = TexturasUsadas(p->meshes);
  const std::uint64_t texturas = destino.objetosTextura.size() + usadas.size();
  if (texturas > kMaximo15)
    return Fallar(fallo, Motivo(trMotivoCopia::Desborde)
                             .EnDestino()
                             .Campo("object_textures")
                             .Valor(texturas)
                             .Limite(kMaximo15));
  if (!CopiarTexturas(origen, usadas, static_cast<std::uint32_t>(destino.objetosTextura.size()),
                      PrimeraPaginaNueva(destino), copiadas, fallo))
    return false;
  const std::uint64_t paginas = std::uint64_t{destino.CantidadPaginas()} + copiadas->paginas;
  if (paginas > kMaximo15)
    return Fallar(fallo, Motivo(trMotivoCopia::Desborde)
                             .EnDestino()
                             .Campo("texture_pages")
                             .Valor(paginas)
                             .Limite(kMaximo15));
  for (trMeshViajero& m : p->meshes.meshes)
    for (std::uint32_t w : m.texturas)
      m.palabras[w] = static_cast<std::uint16_t>((m.palabras[w] & 0x8000) |
                                                 copiadas->nuevoIndice[m.palabras[w] & 0x7FFF]);
  return true;
}

// Into `n`: the slots emptied first, then the meshes, the objects and
// their sounds.
bool Colocar(const trNivel& origen, const std::vector<Destino>& destinos, const Paquetes& p,
             trNivel* n, trInformeCopia* inf, trFalloCopia* fallo) {
  for (const Destino& d : destinos) {
    trObjetoCopiado o;
    o.tipo = d.pedido.tipo;
    o.idOrigen = d.pedido.id;
    o.idDestino = d.id;
    const std::int64_t i = Buscar(*n, d.pedido.tipo, d.id);
    o.reemplazado = i >= 0;
    inf->objetos.push_back(o);
    if (i >= 0 &&
        !RetirarObjeto(n, d.pedido.tipo, static_cast<std::size_t>(i), &inf->meshesRetirados, fallo))
      return false;
  }
  std::vector<std::uint8_t> nuevo;
  const std::vector<std::uint32_t> offsets = ColocarMeshes(n, p.meshes, &nuevo);
  inf->meshes = static_cast<std::uint32_t>(std::count(nuevo.begin(), nuevo.end(), 1));
  std::vector<trSonidosMovible> sonidos;
  for (std::size_t k = 0; k < destinos.size(); ++k) {
    const Destino& d = destinos[k];
    trObjetoCopiado& o = inf->objetos[k];
    std::vector<std::uint32_t> suyos;
    if (d.pedido.tipo == trTipoObjeto::Movible) {
      if (!InsertarMovible(n, p.movibles[k], d.id, offsets, fallo)) return false;
      suyos = p.movibles[k].piezas;
      o.animaciones = static_cast<std::uint32_t>(p.movibles[k].animaciones.size());
      sonidos.push_back({d.id, p.movibles[k].sonidos});
    } else {
      if (!InsertarEstatico(n, p.estaticos[k], d.id, offsets, fallo)) return false;
      suyos = {p.estaticos[k].mesh};
    }
    std::sort(suyos.begin(), suyos.end());
    suyos.erase(std::unique(suyos.begin(), suyos.end()), suyos.end());
    for (std::uint32_t m : suyos) (nuevo[m] ? o.meshesNuevos : o.meshesCompartidos)++;
  }
  return CopiarSonidos(origen, n, sonidos, inf, fallo);
}

// The bytes each part grew by, and LARA's companions left out.
void Completar(const trNivel& antes, const trNivel& despues, const std::vector<Destino>& destinos,
               trInformeCopia* inf) {
  inf->bytesPaginas = static_cast<std::int64_t>(despues.bloque1.size() + despues.bloque2.size()) -
                      static_cast<std::int64_t>(antes.bloque1.size() + antes.bloque2.size());
  inf->bytesDatos = BytesSecciones(despues) - BytesSecciones(antes);
  inf->bytesMuestras = static_cast<std::int64_t>(despues.muestras.size()) -
                       static_cast<std::int64_t>(antes.muestras.size());
  auto pedido = [&](std::uint32_t id) {
    return std::any_of(destinos.begin(), destinos.end(), [&](const Destino& d) {
      return d.pedido.tipo == trTipoObjeto::Movible && d.pedido.id == id;
    });
  };
  if (pedido(kIdLara))
    for (std::uint32_t id : kRelacionadosLara)
      if (!pedido(id)) inf->relacionadosFuera.push_back(id);
}

}  // namespace

bool CopiarObjetos(const trNivel& origen, const trNivel& destino, const trPedidoCopia& pedido,
                   trNivel* resultado, trInformeCopia* informe, trFalloCopia* fallo) {
  std::vector<Destino> destinos;
  Paquetes paquetes;
  trTexturasCopiadas copiadas;
  if (!RevisarPedido(origen, destino, pedido, &destinos, fallo) ||
      !Extraer(origen, destinos, &paquetes, fallo) ||
      !Texturas(origen, destino, &paquetes, &copiadas, fallo))
    return false;
  trInformeCopia inf;
  inf.paginas = copiadas.paginas;
  inf.objetosTextura = static_cast<std::uint32_t>(copiadas.texturas.size());
  // The target is changed on a copy of its own, kept only when all went well.
  trNivel n = destino;
  InsertarTexturas(&n, std::move(copiadas));
  if (!Colocar(origen, destinos, paquetes, &n, &inf, fallo)) return false;
  AjustarCuentasCopia(&n);
  Completar(destino, n, destinos, &inf);
  *resultado = std::move(n);
  if (informe != nullptr) *informe = std::move(inf);
  return true;
}

std::string TextoObjeto(trTipoObjeto tipo, std::uint32_t id) {
  return tipo == trTipoObjeto::Movible
             ? "el movible " + NombreMovible(id) + " (" + std::to_string(id) + ")"
             : "el estático " + NombreEstatico(id) + " (" + std::to_string(id) + ")";
}

namespace {

// The words of a field name the refusal gives.
std::string NombreCampo(std::string_view campo) {
  static const std::pair<std::string_view, const char*> kNombres[] = {
      {"first_animation", "el índice de su primera animación"},
      {"next_animation", "un índice de animación siguiente"},
      {"first_state_change", "el índice de un primer cambio de estado"},
      {"first_dispatch", "el índice de un primer despacho"},
      {"first_command", "el índice de un primer comando"},
      {"first_mesh_pointer", "el índice de su primer puntero de mesh"},
      {"mesh_pointer", "el índice de su puntero de mesh"},
      {"mesh_tree_index", "el índice de su árbol de mesh"},
      {"frame_offset", "un desplazamiento de cuadros"},
      {"object_textures", "la cantidad de texturas de objeto"},
      {"texture_pages", "la cantidad de páginas de textura"},
      {"sound_details", "el índice de un detalle de sonido"},
      {"sound_detail_sample", "el índice de muestra de un detalle de sonido"},
      {"chunk_2", "el bloque 2 (páginas de 16 bits)"},
  };
  for (const auto& [clave, texto] : kNombres)
    if (clave == campo) return texto;
  return std::string(campo);
}

const char* Nivel(bool enOrigen) { return enOrigen ? "el origen" : "el destino"; }

}  // namespace

std::string TextoFalloCopia(const trFalloCopia& f) {
  const std::string objeto = TextoObjeto(f.tipo, f.id);
  const std::string valor = std::to_string(f.valor), limite = std::to_string(f.limite);
  switch (f.motivo) {
    case trMotivoCopia::SinObjetos:
      return "no se pidió ningún objeto (--moveable ID o --static ID)";
    case trMotivoCopia::ComoConVarios:
      return "--as va con un solo objeto, no con " + valor;
    case trMotivoCopia::MismaRanura:
      return "dos objetos irían a la misma ranura: " + objeto;
    case trMotivoCopia::NivelConAdvertencia:
      return std::string(Nivel(f.enOrigen)) + " se leyó con una advertencia (" + f.detalle +
             "); copiar en él o desde él perdería datos";
    case trMotivoCopia::IdAusente:
      return "el origen no tiene " + objeto;
    case trMotivoCopia::RanuraPosterior:
      return objeto + " es una ranura de herramientas posteriores y el destino no lleva su pie";
    case trMotivoCopia::RanuraFuera:
      return objeto + " está fuera de las " + limite + " ranuras de su tipo";
    case trMotivoCopia::Desborde:
      return objeto + ": " + NombreCampo(f.campo) + " sería " + valor + ", más de " + limite;
    case trMotivoCopia::SonidoFueraDelMapa:
      return objeto + ": su sonido " + valor + " pasa del mapa de sonido del destino (" + limite +
             " entradas)";
    case trMotivoCopia::MuestraAusente:
      return objeto + ": las muestras de su sonido " + valor + " pasan de las " + limite +
             " muestras enteras del origen";
    case trMotivoCopia::ReferenciaFuera:
      return objeto + " en " + Nivel(f.enOrigen) + ": la animación " + valor +
             (f.enOrigen ? " lleva a una animación que no es suya"
                         : " de otro movible lleva a una de las suyas, que se reemplazan");
    case trMotivoCopia::ObjetoRoto:
      return objeto + " no se puede seguir entero en el origen: " + f.detalle;
    case trMotivoCopia::TexturaAusente:
      return objeto + ": una cara usa la textura de objeto " + valor + ", y el origen tiene " +
             limite;
    case trMotivoCopia::PaginaAusente:
      return "la textura de objeto " + valor + " del origen está en una página que no tiene (" +
             limite + " páginas)";
    case trMotivoCopia::PaginasIncompletas:
      return std::string(Nivel(f.enOrigen)) + ": " + NombreCampo(f.campo) + " tiene " + valor +
             " bytes, pocos para sus " + limite + " páginas";
  }
  return objeto;
}
