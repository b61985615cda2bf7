// The level record back to file bytes: the data block laid out from the
// sections, the four chunks deflated on threads of their own, the samples
// as read.

#include "level/EscribirNivel.h"

#include <libdeflate.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <system_error>
#include <thread>

namespace {

// Level 7: the smallest level at which every real level at hand comes out
// no larger than its original (level 6 leaves one 0.8 % larger).
constexpr int kNivelCompresion = 7;

// What the reader accepts (LeerNivel.cpp): a chunk of at most 1 GiB
// inflated, a file of at most 4 GiB.
constexpr std::uint64_t kTamanoMaximoBloque = std::uint64_t{1} << 30;
constexpr std::uint64_t kTamanoMaximoArchivo = UINT32_MAX;

constexpr std::size_t kEntradasMapaClasico = 370;
constexpr std::size_t kBytesLuz = 46;

// Share of the progress taken by compression; writing takes the rest.
constexpr double kParteCompresion = 0.9;

static_assert(sizeof(trVerticeSala) == 12 && sizeof(trPortal) == 32 && sizeof(trAnimacion) == 40 &&
                  sizeof(trZona) == 20 && sizeof(trPosicionSala) == 16,
              "raw records are copied to the file as they are");

bool Rehusar(trFalloEscritura* fallo, trMotivoEscritura motivo, std::string_view seccion,
             std::uint64_t valor = 0, std::uint64_t limite = 0, std::int32_t sala = -1) {
  if (fallo != nullptr) {
    *fallo = trFalloEscritura{};
    fallo->motivo = motivo;
    fallo->seccion = seccion;
    fallo->sala = sala;
    fallo->valor = valor;
    fallo->limite = limite;
  }
  return false;
}

// --- The data block ---------------------------------------------------------
//
// One walk lays the block out, over a Medida (which adds up its size) or a
// Copia (which writes it), so the size and the bytes cannot disagree.

struct Medida {
  std::uint64_t bytes = 0;
  void Bytes(const void*, std::size_t n) { bytes += n; }
};

struct Copia {
  std::uint8_t* p;
  void Bytes(const void* datos, std::size_t n) {
    if (n > 0) std::memcpy(p, datos, n);
    p += n;
  }
};

template <class S, class T>
void Valor(S& s, T v) {
  s.Bytes(&v, sizeof v);
}

template <class S, class T>
void Elementos(S& s, const std::vector<T>& v) {
  s.Bytes(v.data(), v.size() * sizeof(T));
}

// A uint32 count, then the elements.
template <class S, class T>
void Contados(S& s, const std::vector<T>& v) {
  Valor(s, static_cast<std::uint32_t>(v.size()));
  Elementos(s, v);
}

// The room's data words: its four counts and their elements, which all come
// in whole 16-bit words.
std::uint32_t PalabrasSala(const trSala& s) {
  const std::uint64_t bytes =
      8 + 12 * std::uint64_t{s.vertices.size()} + 10 * std::uint64_t{s.rectangulos.size()} +
      8 * std::uint64_t{s.triangulos.size()} + 4 * std::uint64_t{s.sprites.size()};
  return static_cast<std::uint32_t>(bytes / 2);
}

template <class S>
void Sala(S& s, const trSala& r) {
  Valor(s, r.posicion);
  Valor(s, PalabrasSala(r));
  Valor(s, static_cast<std::int16_t>(r.vertices.size()));
  Elementos(s, r.vertices);
  Valor(s, static_cast<std::int16_t>(r.rectangulos.size()));
  Elementos(s, r.rectangulos);
  Valor(s, static_cast<std::int16_t>(r.triangulos.size()));
  Elementos(s, r.triangulos);
  Valor(s, static_cast<std::int16_t>(r.sprites.size()));
  Elementos(s, r.sprites);
  Valor(s, static_cast<std::uint16_t>(r.portales.size()));
  Elementos(s, r.portales);
  Valor(s, r.sectoresZ);
  Valor(s, r.sectoresX);
  Elementos(s, r.sectores);
  s.Bytes(r.colorAmbiente, sizeof r.colorAmbiente);
  Valor(s, static_cast<std::uint16_t>(r.luces.size() / kBytesLuz));
  Elementos(s, r.luces);
  Valor(s, static_cast<std::uint16_t>(r.meshesEstaticos.size()));
  Elementos(s, r.meshesEstaticos);
  Valor(s, r.salaAlterna);
  Valor(s, r.banderas);
  Valor(s, r.esquemaAgua);
  Valor(s, r.reverberacion);
  Valor(s, r.grupoAlterno);
}

// 38 bytes each; the record is padded, hence field by field.
template <class S>
void ObjetosTextura(S& s, const std::vector<trObjetoTextura>& texturas) {
  Valor(s, static_cast<std::uint32_t>(texturas.size()));
  for (const trObjetoTextura& t : texturas) {
    Valor(s, t.atributo);
    Valor(s, t.baldosa);
    Valor(s, t.banderas);
    for (const trEsquinaTextura& e : t.esquinas) Valor(s, e);
    Valor(s, t.u);
    Valor(s, t.v);
    Valor(s, t.ancho);
    Valor(s, t.alto);
  }
}

// The whole block in file order (see LeerDatosNivel.cpp).
template <class S>
void Datos(S& s, const trSeccionesNivel& n) {
  Valor(s, n.valorInicial);
  Valor(s, static_cast<std::uint16_t>(n.salas.size()));
  for (const trSala& r : n.salas) Sala(s, r);
  Contados(s, n.datosSuelo);
  Contados(s, n.palabrasMesh);  // 16-bit words
  Contados(s, n.punterosMesh);
  Contados(s, n.animaciones);
  Contados(s, n.cambiosEstado);
  Contados(s, n.despachos);
  Contados(s, n.comandosAnimacion);
  Contados(s, n.arbolesMesh);  // int32s
  Contados(s, n.cuadros);      // 16-bit words
  Contados(s, n.movibles);
  Contados(s, n.meshesEstaticos);
  s.Bytes(n.marcaSprites, sizeof n.marcaSprites);
  Contados(s, n.texturasSprite);
  Contados(s, n.secuenciasSprite);
  Contados(s, n.camaras);
  Contados(s, n.camarasVuelo);
  Contados(s, n.fuentesSonido);
  Contados(s, n.cajas);
  Contados(s, n.solapes);
  Elementos(s, n.zonas);  // one per box, no count of their own
  Contados(s, n.texturasAnimadas);
  s.Bytes(n.marcaObjetosTextura, sizeof n.marcaObjetosTextura);
  ObjetosTextura(s, n.objetosTextura);
  Contados(s, n.entidades);
  Contados(s, n.objetosIA);
  if (n.mapaSonidoContado) {
    Valor(s, static_cast<std::uint16_t>(n.mapaSonido.size()));
  } else {
    Valor(s, static_cast<std::uint16_t>(n.datosDemo.size()));
    Elementos(s, n.datosDemo);
  }
  Elementos(s, n.mapaSonido);
  Contados(s, n.detallesSonido);
  Contados(s, n.indicesMuestra);
  s.Bytes(n.bytesFinales, sizeof n.bytesFinales);
  Elementos(s, n.restoDatos);
}

std::uint64_t TamanoDatos(const trSeccionesNivel& n) {
  Medida m;
  Datos(m, n);
  return m.bytes;
}

// Whether the counts the walk writes hold what the vectors hold, and the
// vectors agree with each other, so that the block reads back the same.
bool RevisarSala(const trSala& r, std::int32_t i, trFalloEscritura* fallo) {
  constexpr std::uint64_t kMaximoConSigno = INT16_MAX, kMaximo = UINT16_MAX;
  for (const std::size_t n :
       {r.vertices.size(), r.rectangulos.size(), r.triangulos.size(), r.sprites.size()})
    if (n > kMaximoConSigno)
      return Rehusar(fallo, trMotivoEscritura::CuentaGrande, "rooms", n, kMaximoConSigno, i);
  for (const std::size_t n :
       {r.portales.size(), r.luces.size() / kBytesLuz, r.meshesEstaticos.size()})
    if (n > kMaximo) return Rehusar(fallo, trMotivoEscritura::CuentaGrande, "rooms", n, kMaximo, i);
  if (r.luces.size() % kBytesLuz != 0)
    return Rehusar(fallo, trMotivoEscritura::Luces, "rooms", r.luces.size(), 0, i);
  const std::uint64_t sectores = std::uint64_t{r.sectoresZ} * r.sectoresX;
  if (r.sectores.size() != sectores)
    return Rehusar(fallo, trMotivoEscritura::Sectores, "rooms", r.sectores.size(), sectores, i);
  return true;
}

bool RevisarSecciones(const trSeccionesNivel& n, trFalloEscritura* fallo) {
  if (n.salas.size() > UINT16_MAX)
    return Rehusar(fallo, trMotivoEscritura::CuentaGrande, "rooms", n.salas.size(), UINT16_MAX);
  for (std::size_t i = 0; i < n.salas.size(); ++i)
    if (!RevisarSala(n.salas[i], static_cast<std::int32_t>(i), fallo)) return false;
  if (n.zonas.size() != n.cajas.size())
    return Rehusar(fallo, trMotivoEscritura::Zonas, "zones", n.zonas.size(), n.cajas.size());
  if (n.mapaSonidoContado) {
    if (!n.datosDemo.empty())
      return Rehusar(fallo, trMotivoEscritura::DemoConMapaContado, "demo_data", n.datosDemo.size());
    if (n.mapaSonido.empty())
      return Rehusar(fallo, trMotivoEscritura::MapaSonido, "sound_map", 0, 1);
    if (n.mapaSonido.size() > UINT16_MAX)
      return Rehusar(fallo, trMotivoEscritura::CuentaGrande, "sound_map", n.mapaSonido.size(),
                     UINT16_MAX);
  } else {
    if (n.datosDemo.size() > UINT16_MAX)
      return Rehusar(fallo, trMotivoEscritura::CuentaGrande, "demo_data", n.datosDemo.size(),
                     UINT16_MAX);
    if (n.mapaSonido.size() != kEntradasMapaClasico)
      return Rehusar(fallo, trMotivoEscritura::MapaSonido, "sound_map", n.mapaSonido.size(),
                     kEntradasMapaClasico);
  }
  // Every uint32 count fits: past 4 G elements the block would pass its
  // 1 GiB long before, which the caller checks.
  return true;
}

// --- Chunks and file ----------------------------------------------------------

// Where a chunk's stream comes from: its inflated bytes, compressed here
// into `comprimido`, or a stream kept from the file.
struct Bloque {
  const std::uint8_t* inflado = nullptr;
  std::size_t tamano = 0;  // inflated bytes, the U written
  const std::vector<std::uint8_t>* guardado = nullptr;
  trBytes comprimido;

  const std::uint8_t* Flujo() const {
    return guardado != nullptr ? guardado->data() : comprimido.data();
  }
  std::size_t Comprimido() const {
    return guardado != nullptr ? guardado->size() : comprimido.size();
  }
};

void Comprimir(const std::uint8_t* datos, std::size_t n, trBytes* salida) {
  if (n == 0) {
    // libdeflate gives an empty input a stored block (11 bytes in all); a
    // fixed-code block of only its end code, as zlib writes it, takes 8.
    static const std::uint8_t kVacio[8] = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    salida->assign(kVacio, kVacio + 8);
    return;
  }
  const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compresor(
      libdeflate_alloc_compressor(kNivelCompresion), libdeflate_free_compressor);
  if (!compresor) throw std::bad_alloc();
  salida->resize(libdeflate_zlib_compress_bound(compresor.get(), n));
  const std::size_t hecho =
      libdeflate_zlib_compress(compresor.get(), datos, n, salida->data(), salida->size());
  // The bound always holds the stream; 0 would mean it did not.
  if (hecho == 0) throw std::bad_alloc();
  salida->resize(hecho);
}

// Chunk `i` (0 to 2) of the record: its vector, or the stream kept when
// the vector was given back; false when it has neither.
bool ElegirFuente(const trNivel& n, int i, Bloque* b, trFalloEscritura* fallo) {
  static constexpr std::string_view kSecciones[3] = {"chunk_1", "chunk_2", "chunk_3"};
  const trBytes* inflados[3] = {&n.bloque1, &n.bloque2, &n.bloque3};
  const std::uint32_t tamanos[3] = {n.tamanoBloque1, n.tamanoBloque2, n.tamanoBloque3};
  const std::vector<std::uint8_t>* flujos[3] = {nullptr, &n.flujoBloque2, &n.flujoBloque3};
  const trBytes& v = *inflados[i];
  if (!v.empty() || tamanos[i] == 0) {
    if (v.size() > kTamanoMaximoBloque)
      return Rehusar(fallo, trMotivoEscritura::DemasiadoGrande, kSecciones[i], v.size(),
                     kTamanoMaximoBloque);
    b->inflado = v.data();
    b->tamano = v.size();
    return true;
  }
  if (flujos[i] == nullptr || flujos[i]->empty())
    return Rehusar(fallo, trMotivoEscritura::SinBytes, kSecciones[i], tamanos[i]);
  b->guardado = flujos[i];
  b->tamano = tamanos[i];
  return true;
}

// Runs every task on a thread of its own while the calling thread reports
// progress as they finish (each weighs its `peso`); rethrows the first
// exception a task threw once all are done.
struct Tarea {
  std::uint64_t peso;
  std::function<void()> hacer;
};

void EnHilos(const std::vector<Tarea>& tareas, const trProgresoEscritura& progreso) {
  std::mutex m;
  std::condition_variable cambio;
  std::uint64_t hecho = 0, total = 0;
  std::size_t terminadas = 0;
  std::exception_ptr error;
  for (const Tarea& t : tareas) total += t.peso;
  auto correr = [&](const Tarea& t) {
    std::exception_ptr e;
    try {
      t.hacer();
    } catch (...) {
      e = std::current_exception();
    }
    {
      const std::lock_guard<std::mutex> cerrojo(m);
      if (e && !error) error = e;
      hecho += t.peso;
      ++terminadas;
    }
    cambio.notify_one();
  };
  std::vector<std::thread> hilos;
  hilos.reserve(tareas.size());
  for (const Tarea& t : tareas) {
    try {
      hilos.emplace_back(correr, std::cref(t));
    } catch (const std::system_error&) {
      correr(t);  // no thread to be had: this one does it
    }
  }
  // The threads are joined whatever the caller's progress function does: an
  // exception from it is thrown once they are.
  std::exception_ptr errorProgreso;
  {
    std::unique_lock<std::mutex> cerrojo(m);
    std::size_t vistas = 0;
    while (vistas < tareas.size()) {
      cambio.wait(cerrojo, [&] { return terminadas > vistas; });
      vistas = terminadas;
      const double fraccion = total == 0 ? 1.0 : static_cast<double>(hecho) / total;
      if (progreso && !errorProgreso) {
        cerrojo.unlock();
        try {
          progreso(kParteCompresion * fraccion);
        } catch (...) {
          errorProgreso = std::current_exception();
        }
        cerrojo.lock();
      }
    }
  }
  for (std::thread& h : hilos) h.join();
  if (error) std::rethrow_exception(error);
  if (errorProgreso) std::rethrow_exception(errorProgreso);
}

// The file, as runs of bytes that point into the record and into the
// streams made here.
struct Archivo {
  std::uint8_t cabecera[10 + 8];  // the header and chunk 1's sizes
  std::uint8_t tamanos[3][8];     // chunks 2 to 4: U and C
  std::uint8_t cantidadMuestras[4];
  trBytes datos;  // the laid-out data block
  Bloque bloques[4];
  std::vector<TrozoArchivo> trozos;
  std::uint64_t total = 0;
};

void Poner32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
void Poner16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

// Whether the file ends with the footer of later level tools, as the
// reader decides it: "NGLE" and a size that fits in the file.
bool PieNgle(const std::vector<TrozoArchivo>& trozos, std::uint64_t total) {
  if (total < 8) return false;
  std::uint8_t ultimos[8];
  std::size_t falta = 8;
  for (auto t = trozos.rbegin(); t != trozos.rend() && falta > 0; ++t) {
    const std::size_t n = std::min(falta, t->tamano);
    if (n > 0) std::memcpy(ultimos + falta - n, t->datos + t->tamano - n, n);
    falta -= n;
  }
  std::uint32_t tamanoPie;
  std::memcpy(&tamanoPie, ultimos + 4, 4);
  return std::memcmp(ultimos, "NGLE", 4) == 0 && tamanoPie <= total;
}

// Checks the record, lays it out and compresses it into `*a`.
bool Componer(const trNivel& n, Archivo* a, trFalloEscritura* fallo,
              const trProgresoEscritura& progreso) {
  // What the read left out first: writing would lose it.
  if (!n.colaCortadaEn.empty())
    return Rehusar(fallo, trMotivoEscritura::ColaCortada, n.colaCortadaEn);
  const std::uint32_t enteras = MuestrasEnteras(n.muestras, n.cantidadMuestras);
  if (enteras < n.cantidadMuestras)
    return Rehusar(fallo, trMotivoEscritura::MuestrasCortadas, "samples", enteras,
                   n.cantidadMuestras);
  for (int i = 0; i < 3; ++i)
    if (!ElegirFuente(n, i, &a->bloques[i], fallo)) return false;
  if (!RevisarSecciones(n, fallo)) return false;
  const std::uint64_t tamanoDatos = TamanoDatos(n);
  if (tamanoDatos > kTamanoMaximoBloque)
    return Rehusar(fallo, trMotivoEscritura::DemasiadoGrande, "chunk_4", tamanoDatos,
                   kTamanoMaximoBloque);
  a->bloques[3].tamano = static_cast<std::size_t>(tamanoDatos);

  std::vector<Tarea> tareas;
  for (int i = 0; i < 3; ++i) {
    Bloque& b = a->bloques[i];
    if (b.guardado == nullptr)
      tareas.push_back({b.tamano, [&b] { Comprimir(b.inflado, b.tamano, &b.comprimido); }});
  }
  tareas.push_back({tamanoDatos, [&n, a] {
                      Bloque& b = a->bloques[3];
                      a->datos.resize(b.tamano);
                      Copia c{a->datos.data()};
                      Datos(c, n);
                      b.inflado = a->datos.data();
                      Comprimir(b.inflado, b.tamano, &b.comprimido);
                    }});
  // The largest first, so it is not the one left waiting for a core.
  std::sort(tareas.begin(), tareas.end(),
            [](const Tarea& x, const Tarea& y) { return x.peso > y.peso; });
  EnHilos(tareas, progreso);

  Poner32(a->cabecera, n.version);
  Poner16(a->cabecera + 4, n.cantidadPaginasSalas);
  Poner16(a->cabecera + 6, n.cantidadPaginasObjetos);
  Poner16(a->cabecera + 8, n.cantidadPaginasRelieve);
  std::uint8_t* tamanos[4] = {a->cabecera + 10, a->tamanos[0], a->tamanos[1], a->tamanos[2]};
  for (int i = 0; i < 4; ++i) {
    const Bloque& b = a->bloques[i];
    Poner32(tamanos[i], static_cast<std::uint32_t>(b.tamano));
    Poner32(tamanos[i] + 4, static_cast<std::uint32_t>(b.Comprimido()));
    // Chunk 1's sizes go out with the header.
    if (i == 0)
      a->trozos.push_back({a->cabecera, sizeof a->cabecera});
    else
      a->trozos.push_back({tamanos[i], 8});
    a->trozos.push_back({b.Flujo(), b.Comprimido()});
  }
  Poner32(a->cantidadMuestras, n.cantidadMuestras);
  a->trozos.push_back({a->cantidadMuestras, 4});
  a->trozos.push_back({n.muestras.data(), n.muestras.size()});
  for (const TrozoArchivo& t : a->trozos) a->total += t.tamano;
  if (a->total > kTamanoMaximoArchivo)
    return Rehusar(fallo, trMotivoEscritura::DemasiadoGrande, "", a->total, kTamanoMaximoArchivo);

  // The reader picks the tail's layout by the footer the file ends with.
  const bool pie = PieNgle(a->trozos, a->total);
  if (n.mapaSonidoContado && !pie) return Rehusar(fallo, trMotivoEscritura::Pie, "sound_map", 1);
  if (!n.mapaSonidoContado && pie && !n.datosDemo.empty())
    return Rehusar(fallo, trMotivoEscritura::Pie, "demo_data", 0);
  return true;
}

}  // namespace

bool EscribirNivelMemoria(const trNivel& nivel, std::vector<std::uint8_t>* bytes,
                          trFalloEscritura* fallo, const trProgresoEscritura& progreso) {
  Archivo a;
  if (!Componer(nivel, &a, fallo, progreso)) return false;
  std::vector<std::uint8_t> salida;
  salida.reserve(static_cast<std::size_t>(a.total));
  for (const TrozoArchivo& t : a.trozos) salida.insert(salida.end(), t.datos, t.datos + t.tamano);
  *bytes = std::move(salida);
  if (progreso) progreso(1.0);
  return true;
}

bool EscribirNivel(const trNivel& nivel, const char* archivo, trFalloEscritura* fallo,
                   const trProgresoEscritura& progreso) {
  Archivo a;
  if (!Componer(nivel, &a, fallo, progreso)) return false;
  FalloArchivo fa;
  if (!EscribirArchivoAtomico(archivo, a.trozos, &fa)) {
    Rehusar(fallo, trMotivoEscritura::Sistema, "");
    if (fallo != nullptr) fallo->archivo = std::move(fa);
    return false;
  }
  if (progreso) progreso(1.0);
  return true;
}

void AjustarCuentas(trNivel* n) {
  n->cantidadSalas = static_cast<std::uint16_t>(n->salas.size());
  for (trSala& r : n->salas) {
    r.cantidadPalabras = PalabrasSala(r);
    r.cantidadVertices = static_cast<std::int16_t>(r.vertices.size());
    r.cantidadRectangulos = static_cast<std::int16_t>(r.rectangulos.size());
    r.cantidadTriangulos = static_cast<std::int16_t>(r.triangulos.size());
    r.cantidadSprites = static_cast<std::int16_t>(r.sprites.size());
    r.cantidadPortales = static_cast<std::uint16_t>(r.portales.size());
    r.cantidadLuces = static_cast<std::uint16_t>(r.luces.size() / kBytesLuz);
    r.cantidadMeshesEstaticos = static_cast<std::uint16_t>(r.meshesEstaticos.size());
  }
  auto cuenta = [](const auto& v) { return static_cast<std::uint32_t>(v.size()); };
  n->cantidadDatosSuelo = cuenta(n->datosSuelo);
  n->cantidadPalabrasMesh = cuenta(n->palabrasMesh);
  n->cantidadPunterosMesh = cuenta(n->punterosMesh);
  n->cantidadAnimaciones = cuenta(n->animaciones);
  n->cantidadCambiosEstado = cuenta(n->cambiosEstado);
  n->cantidadDespachos = cuenta(n->despachos);
  n->cantidadComandosAnimacion = cuenta(n->comandosAnimacion);
  n->cantidadArbolesMesh = cuenta(n->arbolesMesh);
  n->cantidadCuadros = cuenta(n->cuadros);
  n->cantidadMovibles = cuenta(n->movibles);
  n->cantidadMeshesEstaticos = cuenta(n->meshesEstaticos);
  n->cantidadTexturasSprite = cuenta(n->texturasSprite);
  n->cantidadSecuenciasSprite = cuenta(n->secuenciasSprite);
  n->cantidadCamaras = cuenta(n->camaras);
  n->cantidadCamarasVuelo = cuenta(n->camarasVuelo);
  n->cantidadFuentesSonido = cuenta(n->fuentesSonido);
  n->cantidadCajas = cuenta(n->cajas);
  n->cantidadSolapes = cuenta(n->solapes);
  n->cantidadTexturasAnimadas = cuenta(n->texturasAnimadas);
  n->cantidadObjetosTextura = cuenta(n->objetosTextura);
  n->cantidadEntidades = cuenta(n->entidades);
  n->cantidadObjetosIA = cuenta(n->objetosIA);
  n->cantidadDetallesSonido = cuenta(n->detallesSonido);
  n->cantidadIndicesMuestra = cuenta(n->indicesMuestra);
  // In the later tools' layout the demo data count field held the map's
  // count, and the reader stores 0 for it.
  n->cantidadDemo = n->mapaSonidoContado ? 0 : static_cast<std::uint16_t>(n->datosDemo.size());
  n->tamanoBloque4 = static_cast<std::uint32_t>(TamanoDatos(*n));
  if (!n->bloque1.empty()) n->tamanoBloque1 = static_cast<std::uint32_t>(n->bloque1.size());
  if (!n->bloque2.empty()) n->tamanoBloque2 = static_cast<std::uint32_t>(n->bloque2.size());
  if (!n->bloque3.empty()) n->tamanoBloque3 = static_cast<std::uint32_t>(n->bloque3.size());
}

std::string TextoFalloEscritura(const trFalloEscritura& f) {
  const std::string etiqueta = EtiquetaSeccion(f.seccion, f.sala);
  const std::string valor = std::to_string(f.valor), limite = std::to_string(f.limite);
  switch (f.motivo) {
    case trMotivoEscritura::ColaCortada:
      return "la cola de los datos del nivel se dejó fuera al leerlo, desde " + etiqueta +
             ", porque no encaja en ningún formato conocido: se perdería al escribirlo";
    case trMotivoEscritura::MuestrasCortadas:
      return "el archivo leído termina dentro del bloque de muestras (" + valor + " de " + limite +
             " muestras enteras): las que faltan se perderían";
    case trMotivoEscritura::SinBytes:
      return etiqueta + ": sus " + valor +
             " bytes inflados se soltaron y no se guardó su flujo comprimido: se perderían";
    case trMotivoEscritura::CuentaGrande:
      return etiqueta + ": " + valor + " elementos, más de los " + limite + " que admite su cuenta";
    case trMotivoEscritura::Sectores:
      return etiqueta + ": " + valor + " sectores, y su tamaño (z × x) pide " + limite;
    case trMotivoEscritura::Luces:
      return etiqueta + ": " + valor + " bytes de luces, que no son registros enteros de 46 bytes";
    case trMotivoEscritura::Zonas:
      return "zonas: " + valor + " zonas para " + limite + " cajas (va una por caja)";
    case trMotivoEscritura::MapaSonido:
      return f.valor == 0 && f.limite == 1
                 ? "mapa de sonido: sin entradas, y el formato de herramientas posteriores guarda "
                   "al menos una"
                 : "mapa de sonido: " + valor + " entradas, y el formato clásico guarda " + limite;
    case trMotivoEscritura::DemoConMapaContado:
      return "datos de demo: " + valor +
             " palabras, y el formato de herramientas posteriores no guarda datos de demo";
    case trMotivoEscritura::Pie:
      return f.valor == 1 ? "mapa de sonido: el formato de herramientas posteriores necesita su "
                            "pie (\"NGLE\") al final del archivo, y el bloque de muestras no lo "
                            "tiene"
                          : "datos de demo: el archivo acaba con el pie de herramientas "
                            "posteriores (\"NGLE\"), con el que su cuenta se leería como la del "
                            "mapa de sonido";
    case trMotivoEscritura::DemasiadoGrande:
      return f.seccion.empty() ? "el archivo tendría " + valor + " bytes, más de los " + limite +
                                     " que admite un nivel"
                               : etiqueta + ": " + valor + " bytes inflados, más de los " + limite +
                                     " que admite un bloque";
    case trMotivoEscritura::Sistema:
      return TextoFalloArchivo(f.archivo);
  }
  return "";
}
