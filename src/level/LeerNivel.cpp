// The container: header, four zlib chunks, sample count and sample block.

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string_view>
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

// Reads chunk `numero` (0 to 3) at the reader's position: its two size
// fields, then its zlib stream inflated straight into `destino`. On success
// `tamano` holds the number of bytes produced and the reader stands after the
// stream.
bool LeerBloque(trLector& lector, int numero, std::uint32_t& tamano, std::uint32_t& comprimido,
                std::vector<std::uint8_t>& destino, trRechazo* rechazo) {
  const std::string_view seccion = kSeccionBloque[numero];
  const std::uint32_t inicio = lector.posicion;
  if (!lector.Leer(&tamano, 4) || !lector.Leer(&comprimido, 4)) {
    Rechazar(rechazo, trFalloRechazo::Corte, seccion, inicio, lector.tamano);
    return false;
  }
  if (comprimido > lector.Restante()) {
    Rechazar(rechazo, trFalloRechazo::ComprimidoLargo, seccion, lector.posicion, comprimido);
    return false;
  }
  if (tamano > kTamanoMaximoBloque || tamano > kExpansionMaximaDeflate * comprimido) {
    Rechazar(rechazo, trFalloRechazo::TamanoImposible, seccion, inicio, tamano);
    return false;
  }
  destino.resize(tamano);
  uLongf producido = tamano;
  const int resultado =
      uncompress(destino.data(), &producido, lector.base + lector.posicion, comprimido);
  if (resultado != Z_OK) {
    // Z_BUF_ERROR: the stream goes on past U bytes; anything else is damage.
    Rechazar(rechazo,
             resultado == Z_BUF_ERROR ? trFalloRechazo::InfladoLargo : trFalloRechazo::ZlibCorrupto,
             seccion, lector.posicion);
    return false;
  }
  // A stream that ends early is accepted: the size field then says what it
  // produced. Shrinking a vector keeps its storage, so this costs nothing.
  destino.resize(producido);
  tamano = static_cast<std::uint32_t>(producido);
  lector.posicion += comprimido;
  return true;
}

// The container and the data block, into `nuevo`; the refusal without its
// kind. `bloque4` receives the file offset of chunk 4's header once known.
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
  std::uint32_t* tamanos[4][2] = {{&nuevo.tamanoBloque1, &nuevo.comprimidoBloque1},
                                  {&nuevo.tamanoBloque2, &nuevo.comprimidoBloque2},
                                  {&nuevo.tamanoBloque3, &nuevo.comprimidoBloque3},
                                  {&nuevo.tamanoBloque4, &nuevo.comprimidoBloque4}};
  std::vector<std::uint8_t>* destinos[4] = {&nuevo.bloque1, &nuevo.bloque2, &nuevo.bloque3,
                                            &nuevo.bloque4};
  for (int i = 0; i < 4; ++i) {
    if (i == 3) bloque4 = lector.posicion;
    if (!LeerBloque(lector, i, *tamanos[i][0], *tamanos[i][1], *destinos[i], rechazo)) return false;
  }
  if (!lector.Leer(&nuevo.cantidadMuestras, 4)) {
    Rechazar(rechazo, trFalloRechazo::Corte, "samples", lector.posicion, tamano);
    return false;
  }
  // The sample block is opaque: whatever follows the count, even nothing.
  nuevo.muestras.assign(lector.base + lector.posicion, lector.base + lector.tamano);
  nuevo.pieNgle = PieNgle(datos, tamano);
  return LeerDatosNivel(&nuevo, rechazo) == 1;
}

}  // namespace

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

// Reads the whole of `fd` (`longitud` bytes) with read(2) into a buffer of
// our own: the way in when the file cannot be mapped.
int LeerCopiando(int fd, std::size_t longitud, trNivel* nivel, trRechazo* rechazo) {
  // Not value-initialised: every byte is overwritten by the reads.
  std::unique_ptr<std::uint8_t[]> datos(new std::uint8_t[longitud]);
  std::size_t leidos = 0;
  while (leidos < longitud) {
    const ssize_t n = ::read(fd, datos.get() + leidos, longitud - leidos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return RechazoDelSistema(rechazo, trFalloRechazo::Sistema, errno);
    if (n == 0) break;  // shorter than it was: read what is there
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
  const auto longitud = static_cast<std::size_t>(info.st_size);
  int resultado = 0;
  // Mapped rather than copied into a buffer of our own: the pages come
  // straight from the page cache, with no copy and no fresh memory to fault
  // in, which on a few-MB level is a sizeable share of the open time. The
  // parse copies what the record keeps, so the mapping ends with this call.
  void* mapa = longitud == 0
                   ? MAP_FAILED
                   : ::mmap(nullptr, longitud, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (mapa != MAP_FAILED) {
    resultado = LeerNivelMemoria(static_cast<const std::uint8_t*>(mapa), longitud, nivel, rechazo);
    ::munmap(mapa, longitud);
  } else {
    resultado = LeerCopiando(fd, longitud, nivel, rechazo);
  }
  ::close(fd);
  return resultado;
}
