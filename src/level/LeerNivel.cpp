// The container: header, four zlib chunks (inflated with libdeflate, in
// parallel), sample count and sample block.

#include <errno.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "level/trLector.h"
#include "level/trNivel.h"

namespace {

// Deflate cannot expand its input by more than about 1032:1 (a 258-byte match
// costs at least two bits), so a stored inflated size above 1032 x C cannot
// come from a real stream. The absolute cap keeps a hostile header from
// asking for more memory than any level needs.
constexpr std::uint64_t kExpansionMaximaDeflate = 1032;
constexpr std::uint64_t kTamanoMaximoBloque = std::uint64_t{1} << 30;

constexpr std::uint32_t kVersionTr4 = 0x00345254;         // "TR4\0"
constexpr std::uint32_t kVersionTr4Cifrada = 0x63345254;  // "TR4c"
constexpr std::uint32_t kCabecera = 10;

constexpr std::string_view kSeccionBloque[4] = {"chunk_1", "chunk_2", "chunk_3", "chunk_4"};

void Rechazar(trRechazo* rechazo, trFalloRechazo fallo, std::string_view seccion,
              std::uint64_t offset, std::uint64_t valor = 0) {
  if (rechazo == nullptr) return;
  *rechazo = trRechazo{};
  rechazo->fallo = fallo;
  rechazo->seccion = seccion;
  rechazo->origen = trOrigenOffset::Archivo;
  rechazo->offset = offset;
  rechazo->valor = valor;
}

// Whether `p` (at least 2 bytes) starts a zlib stream: deflate with a window
// of at most 32 KiB, no preset dictionary, and the check bits of RFC 1950.
bool CabeceraZlib(const std::uint8_t* p) {
  return (p[0] & 0x0F) == 8 && (p[0] >> 4) <= 7 && (p[1] & 0x20) == 0 &&
         ((p[0] << 8) | p[1]) % 31 == 0;
}

// A later game stores its level data uncompressed where chunk 4 stands: with
// two equal sizes and no zlib header, either right there or after 32 bytes of
// its own (two 16-bit settings and padding).
bool FormatoPosterior(const std::uint8_t* datos, std::size_t tamano, std::size_t bloque4) {
  for (std::size_t salto : {std::size_t{0}, std::size_t{32}}) {
    const std::size_t p = bloque4 + salto;
    if (p + 10 > tamano) continue;
    std::uint32_t u, c;
    std::memcpy(&u, datos + p, 4);
    std::memcpy(&c, datos + p + 4, 4);
    if (u == c && u >= 2 && u <= tamano - p - 8 && !CabeceraZlib(datos + p + 8)) return true;
  }
  return false;
}

// Gives a refusal of the reader its kind. The version word is not checked
// for a file that reads whole, so it only sorts out files that failed.
void Clasificar(const std::uint8_t* datos, std::size_t tamano, std::size_t bloque4,
                trRechazo* rechazo) {
  if (rechazo == nullptr) return;
  if (tamano == 0 || tamano < kCabecera || tamano > UINT32_MAX) {
    rechazo->tipo = trTipoRechazo::NoEsTr4;
    return;
  }
  std::uint32_t version;
  std::memcpy(&version, datos, 4);
  if (version == kVersionTr4Cifrada) {
    Rechazar(rechazo, trFalloRechazo::Cifrado, "header", 0, version);
    rechazo->tipo = trTipoRechazo::NoSoportado;
  } else if (version != kVersionTr4) {
    Rechazar(rechazo, trFalloRechazo::Version, "header", 0, version);
    rechazo->tipo = trTipoRechazo::NoEsTr4;
  } else if (rechazo->seccion == "chunk_4" && FormatoPosterior(datos, tamano, bloque4)) {
    Rechazar(rechazo, trFalloRechazo::FormatoPosterior, "chunk_4", bloque4);
    rechazo->tipo = trTipoRechazo::NoEsTr4;
  } else {
    rechazo->tipo = trTipoRechazo::Danado;
  }
}

// Whether the file ends with the footer of later level tools: "NGLE" and a
// uint32 size that fits in the file.
bool PieNgle(const std::uint8_t* datos, std::size_t tamano) {
  if (tamano < 8 || std::memcmp(datos + tamano - 8, "NGLE", 4) != 0) return false;
  std::uint32_t tamanoPie;
  std::memcpy(&tamanoPie, datos + tamano - 4, 4);
  return tamanoPie <= tamano;
}

// One chunk as its header describes it. The checks on the header (whole,
// stream inside the file, possible inflated size) pass before anything is
// allocated for it.
struct Trozo {
  std::uint32_t inicio = 0;  // file offset of the chunk's header
  std::uint32_t tamano = 0;  // U
  std::uint32_t comprimido = 0;
  const std::uint8_t* flujo = nullptr;
};

// Reads and checks the header of chunk `numero` (0 to 3) at the reader's
// position and moves past its stream; false with the refusal when it does not
// hold.
bool LeerTrozo(trLector& lector, int numero, Trozo& t, trRechazo& rechazo) {
  const std::string_view seccion = kSeccionBloque[numero];
  t.inicio = lector.posicion;
  if (!lector.Leer(&t.tamano, 4) || !lector.Leer(&t.comprimido, 4)) {
    Rechazar(&rechazo, trFalloRechazo::Corte, seccion, t.inicio, lector.tamano);
    return false;
  }
  if (t.comprimido > lector.Restante()) {
    Rechazar(&rechazo, trFalloRechazo::ComprimidoLargo, seccion, lector.posicion, t.comprimido);
    return false;
  }
  if (t.tamano > kTamanoMaximoBloque || t.tamano > kExpansionMaximaDeflate * t.comprimido) {
    Rechazar(&rechazo, trFalloRechazo::TamanoImposible, seccion, t.inicio, t.tamano);
    return false;
  }
  t.flujo = lector.base + lector.posicion;
  lector.posicion += t.comprimido;
  return true;
}

// Inflates chunk `numero` into `destino`, sized to its U. A stream that ends
// early is accepted: `tamano` then says what it produced (shrinking a vector
// keeps its storage, so this costs nothing).
bool Inflar(libdeflate_decompressor* inflador, const Trozo& t, int numero, trBytes& destino,
            std::uint32_t& tamano, trRechazo& rechazo) {
  destino.resize(t.tamano);
  std::size_t producido = 0;
  const libdeflate_result resultado = libdeflate_zlib_decompress(
      inflador, t.flujo, t.comprimido, destino.data(), t.tamano, &producido);
  if (resultado != LIBDEFLATE_SUCCESS) {
    // INSUFFICIENT_SPACE: the stream goes on past U bytes; anything else is
    // damage (a bad header, bad codes, a wrong checksum, input run out).
    Rechazar(&rechazo,
             resultado == LIBDEFLATE_INSUFFICIENT_SPACE ? trFalloRechazo::InfladoLargo
                                                        : trFalloRechazo::ZlibCorrupto,
             kSeccionBloque[numero], t.inicio + 8);
    return false;
  }
  destino.resize(producido);
  tamano = static_cast<std::uint32_t>(producido);
  return true;
}

// What one task of the pool left: whether it went well, its refusal, and
// an exception it could not handle (out of memory) for the caller's thread.
struct Resultado {
  bool bien = true;
  trRechazo rechazo;
  std::exception_ptr excepcion;
};

// Runs tareas[0], tareas[1], ... on the calling thread and on up to
// `hilos` - 1 more, each thread taking the next task not yet taken, so the
// order of the list is the order they start in.
void EnParalelo(const std::vector<std::function<void()>>& tareas, unsigned hilos) {
  std::atomic<std::size_t> siguiente{0};
  auto trabajar = [&] {
    for (std::size_t i = siguiente++; i < tareas.size(); i = siguiente++) tareas[i]();
  };
  std::vector<std::thread> ayudantes;
  const std::size_t extra = std::min<std::size_t>(hilos, tareas.size());
  for (std::size_t i = 1; i < extra; ++i) ayudantes.emplace_back(trabajar);
  trabajar();
  for (std::thread& h : ayudantes) h.join();
}

unsigned HilosDisponibles() {
  static const unsigned hilos = std::max(1u, std::thread::hardware_concurrency());
  return hilos;
}

// The container and the data block, into `nuevo`; the refusal without its
// kind. `bloque4` receives the file offset of chunk 4's header once known.
//
// The chunk headers are checked first, in file order; then the chunks that
// passed inflate in parallel, chunk 4 parsed as soon as it is inflated while
// the page chunks may still be inflating. The refusal is the first failure
// in file order: a chunk that does not inflate, then a header that did not
// pass, then the sample count, then the data block.
bool LeerContenedor(const std::uint8_t* datos, std::size_t tamano, trNivel& nuevo,
                    std::size_t& bloque4, trRechazo* rechazo) {
  // About the whole file: no section, no offset.
  if (tamano == 0 || tamano > UINT32_MAX) {
    Rechazar(rechazo, tamano == 0 ? trFalloRechazo::Vacio : trFalloRechazo::DemasiadoGrande, "", 0,
             tamano);
    if (rechazo != nullptr) rechazo->origen = trOrigenOffset::Ninguno;
    return false;
  }
  trLector lector;
  lector.Iniciar(static_cast<std::uint32_t>(tamano), datos);
  if (!lector.Leer(&nuevo.version, 4) || !lector.Leer(&nuevo.cantidadPaginasSalas, 2) ||
      !lector.Leer(&nuevo.cantidadPaginasObjetos, 2) ||
      !lector.Leer(&nuevo.cantidadPaginasRelieve, 2)) {
    Rechazar(rechazo, trFalloRechazo::CabeceraCorta, "header", 0, tamano);
    return false;
  }

  Trozo trozos[4];
  int enteros = 0;  // chunks whose header passed
  trRechazo fallaCabecera;
  bool completo = true;
  while (enteros < 4 && completo) {
    if (enteros == 3) bloque4 = lector.posicion;
    completo = LeerTrozo(lector, enteros, trozos[enteros], fallaCabecera);
    if (completo) ++enteros;
  }
  if (completo && !lector.Leer(&nuevo.cantidadMuestras, 4)) {
    Rechazar(&fallaCabecera, trFalloRechazo::Corte, "samples", lector.posicion, tamano);
    completo = false;
  }
  if (completo) nuevo.pieNgle = PieNgle(datos, tamano);

  std::uint32_t* tamanos[4] = {&nuevo.tamanoBloque1, &nuevo.tamanoBloque2, &nuevo.tamanoBloque3,
                               &nuevo.tamanoBloque4};
  std::uint32_t* comprimidos[4] = {&nuevo.comprimidoBloque1, &nuevo.comprimidoBloque2,
                                   &nuevo.comprimidoBloque3, &nuevo.comprimidoBloque4};
  trBytes* destinos[4] = {&nuevo.bloque1, &nuevo.bloque2, &nuevo.bloque3, &nuevo.bloque4};
  Resultado inflado[4];
  Resultado analisis;
  analisis.bien = false;
  std::vector<std::function<void()>> tareas;
  std::vector<std::pair<std::uint64_t, int>> orden;  // (estimated cost, chunk)
  for (int i = 0; i < enteros; ++i) {
    *tamanos[i] = trozos[i].tamano;
    *comprimidos[i] = trozos[i].comprimido;
    // Inflating costs about the bytes it writes; chunk 4 is parsed after.
    const std::uint64_t coste =
        std::uint64_t{trozos[i].tamano} * (i == 3 && completo ? 2 : 1) + trozos[i].comprimido;
    orden.emplace_back(coste, i);
  }
  // The longest first, so the last to finish is a short one.
  std::sort(orden.begin(), orden.end(), std::greater<>());
  for (const auto& [coste, i] : orden) {
    tareas.emplace_back([&, i = i] {
      Resultado& r = inflado[i];
      try {
        const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflador(
            libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
        if (!inflador) throw std::bad_alloc();
        r.bien = Inflar(inflador.get(), trozos[i], i, *destinos[i], *tamanos[i], r.rechazo);
        // The page chunks' streams stay for a writer (see trContenedorNivel).
        if (r.bien && (i == 1 || i == 2))
          (i == 1 ? nuevo.flujoBloque2 : nuevo.flujoBloque3)
              .assign(trozos[i].flujo, trozos[i].flujo + trozos[i].comprimido);
        if (i == 3 && r.bien && completo)
          analisis.bien = LeerDatosNivel(&nuevo, &analisis.rechazo) == 1;
      } catch (...) {
        r.bien = false;
        r.excepcion = std::current_exception();
      }
    });
  }
  // The sample block is kept as it comes, whatever follows the count, even
  // nothing; copied while the chunks inflate, walked once the level is read.
  if (completo)
    tareas.emplace_back([&] {
      try {
        nuevo.muestras.assign(lector.base + lector.posicion, lector.base + lector.tamano);
      } catch (...) {
        analisis.excepcion = std::current_exception();
      }
    });
  EnParalelo(tareas, HilosDisponibles());

  for (int i = 0; i < enteros; ++i) {
    if (inflado[i].excepcion) std::rethrow_exception(inflado[i].excepcion);
    if (!inflado[i].bien) {
      if (rechazo != nullptr) *rechazo = inflado[i].rechazo;
      return false;
    }
  }
  if (!completo) {
    if (rechazo != nullptr) *rechazo = fallaCabecera;
    return false;
  }
  if (analisis.excepcion) std::rethrow_exception(analisis.excepcion);
  if (!analisis.bien && rechazo != nullptr) *rechazo = analisis.rechazo;
  return analisis.bien;
}

// Walks the sample block: per sample a u32 size, a u32 stored size and the
// stored bytes. Counts the samples it holds whole and, when it ends before
// the last one, adds to the warning how many are. What follows the last
// sample is not looked at.
void RevisarMuestras(trNivel& n) {
  const std::uint32_t enteras = MuestrasEnteras(n.muestras, n.cantidadMuestras);
  n.muestrasEnteras = enteras;
  if (enteras == n.cantidadMuestras) return;
  if (!n.advertencia.empty()) n.advertencia += "; ";
  n.advertencia += "el archivo termina dentro del bloque de muestras: " + std::to_string(enteras) +
                   " de " + std::to_string(n.cantidadMuestras) + " muestras enteras";
}

}  // namespace

std::uint32_t MuestrasEnteras(const std::vector<std::uint8_t>& bloque, std::uint32_t cantidad) {
  std::size_t p = 0;
  std::uint32_t enteras = 0;
  // Each sample takes at least its 8-byte header, so the walk ends with the
  // block whatever the count says.
  while (enteras < cantidad && bloque.size() - p >= 8) {
    std::uint32_t guardado;
    std::memcpy(&guardado, bloque.data() + p + 4, 4);
    if (guardado > bloque.size() - p - 8) break;
    p += 8 + std::size_t{guardado};
    ++enteras;
  }
  return enteras;
}

int LeerNivelMemoria(const std::uint8_t* datos, std::size_t tamano, trNivel* nivel,
                     trRechazo* rechazo) {
  static const std::uint8_t kVacio = 0;
  if (datos == nullptr) datos = &kVacio;
  // Read into a fresh record so a refused level leaves the caller's as it was.
  trNivel nuevo;
  std::size_t bloque4 = 0;
  if (!LeerContenedor(datos, tamano, nuevo, bloque4, rechazo)) {
    Clasificar(datos, tamano, bloque4, rechazo);
    return 0;
  }
  RevisarMuestras(nuevo);
  *nivel = std::move(nuevo);
  return 1;
}

namespace {

// The system refused the file: no section, no offset, the OS reason.
int RechazoDelSistema(trRechazo* rechazo, trFalloRechazo fallo, int error) {
  if (rechazo != nullptr) {
    *rechazo = trRechazo{};
    rechazo->tipo = trTipoRechazo::Ilegible;
    rechazo->fallo = fallo;
    rechazo->errorSistema = error;
  }
  return 0;
}

// Reads `fd` (a regular file of `longitud` bytes, as fstat said) with
// read(2) into a buffer of our own and parses that copy. Reading rather than
// mapping: a mapped file that another process truncates meanwhile stops the
// process with SIGBUS, while read(2) just ends early. A file that shrank is
// parsed as the shorter file it became; one that grew, as far as `longitud`.
int LeerCopiando(int fd, std::size_t longitud, trNivel* nivel, trRechazo* rechazo) {
  // Not value-initialised: only the bytes read are used.
  std::unique_ptr<std::uint8_t[]> datos(new std::uint8_t[longitud == 0 ? 1 : longitud]);
  std::size_t leidos = 0;
  while (leidos < longitud) {
    const ssize_t n = ::read(fd, datos.get() + leidos, longitud - leidos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return RechazoDelSistema(rechazo, trFalloRechazo::Sistema, errno);
    if (n == 0) break;
    leidos += static_cast<std::size_t>(n);
  }
  return LeerNivelMemoria(datos.get(), leidos, nivel, rechazo);
}

}  // namespace

int LeerNivel(const char* archivo, trNivel* nivel, trRechazo* rechazo) {
  if (archivo == nullptr) return RechazoDelSistema(rechazo, trFalloRechazo::Sistema, ENOENT);
  // Non-blocking so that opening a pipe does not wait for a writer; it
  // changes nothing for a regular file.
  const int fd = ::open(archivo, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return RechazoDelSistema(rechazo, trFalloRechazo::Sistema, errno);
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return RechazoDelSistema(rechazo, trFalloRechazo::Sistema, error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return S_ISDIR(info.st_mode) ? RechazoDelSistema(rechazo, trFalloRechazo::Sistema, EISDIR)
                                 : RechazoDelSistema(rechazo, trFalloRechazo::NoEsArchivo, 0);
  }
  const auto longitud = static_cast<std::uint64_t>(info.st_size);
  if (longitud > UINT32_MAX) {
    // No level is that big: refused before anything is allocated for it.
    ::close(fd);
    Rechazar(rechazo, trFalloRechazo::DemasiadoGrande, "", 0, longitud);
    if (rechazo != nullptr) {
      rechazo->tipo = trTipoRechazo::NoEsTr4;
      rechazo->origen = trOrigenOffset::Ninguno;
    }
    return 0;
  }
  const int resultado = LeerCopiando(fd, static_cast<std::size_t>(longitud), nivel, rechazo);
  ::close(fd);
  return resultado;
}
