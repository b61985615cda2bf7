#include "platform/archivos/EscrituraAtomica.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// Links followed before giving up, as the kernel's own limit for a path.
constexpr int kSaltosMaximos = 40;

bool Fallar(FalloArchivo* fallo, PasoArchivo paso, int error, const std::string& ruta) {
  if (fallo != nullptr) *fallo = FalloArchivo{paso, error, ruta};
  return false;
}

// The folder of `ruta` ("." when it names none) and its last component.
std::string Carpeta(const std::string& ruta) {
  const auto barra = ruta.find_last_of('/');
  if (barra == std::string::npos) return ".";
  return barra == 0 ? "/" : ruta.substr(0, barra);
}

std::string Nombre(const std::string& ruta) {
  const auto barra = ruta.find_last_of('/');
  return barra == std::string::npos ? ruta : ruta.substr(barra + 1);
}

// What `ruta` names once its links are followed: `*final` the path of the
// file itself, `*existe` whether it exists and, when it does, `*info` its
// status. A dangling link names the file it would point to.
bool SeguirEnlaces(std::string ruta, std::string* final, bool* existe, struct stat* info,
                   FalloArchivo* fallo) {
  for (int salto = 0; salto < kSaltosMaximos; ++salto) {
    if (::lstat(ruta.c_str(), info) != 0) {
      if (errno != ENOENT) return Fallar(fallo, PasoArchivo::Destino, errno, ruta);
      *existe = false;
      *final = ruta;
      return true;
    }
    if (!S_ISLNK(info->st_mode)) {
      *existe = true;
      *final = ruta;
      return true;
    }
    std::string objetivo(static_cast<std::size_t>(info->st_size > 0 ? info->st_size : 256), '\0');
    for (;;) {
      const ssize_t n = ::readlink(ruta.c_str(), objetivo.data(), objetivo.size());
      if (n < 0) return Fallar(fallo, PasoArchivo::Destino, errno, ruta);
      if (static_cast<std::size_t>(n) < objetivo.size()) {
        objetivo.resize(static_cast<std::size_t>(n));
        break;
      }
      objetivo.resize(objetivo.size() * 2);  // the link grew meanwhile
    }
    // A relative target counts from the link's own folder.
    ruta = !objetivo.empty() && objetivo[0] == '/' ? objetivo : Carpeta(ruta) + "/" + objetivo;
  }
  return Fallar(fallo, PasoArchivo::Destino, ELOOP, ruta);
}

// A name no other writer picks: the process, a counter and the clock.
std::string NombreTemporal(const std::string& carpeta, const std::string& nombre) {
  static std::atomic<std::uint64_t> contador{0};
  struct timespec ahora {};
  ::clock_gettime(CLOCK_MONOTONIC, &ahora);
  const std::uint64_t mezcla = (static_cast<std::uint64_t>(::getpid()) << 40) ^
                               (contador.fetch_add(1) << 24) ^
                               static_cast<std::uint64_t>(ahora.tv_nsec);
  char sufijo[24];
  std::snprintf(sufijo, sizeof sufijo, ".%012llx.tmp", static_cast<unsigned long long>(mezcla));
  // Kept well under NAME_MAX whatever the destination's name.
  return carpeta + "/." + nombre.substr(0, 200) + sufijo;
}

bool EscribirTodo(int fd, std::span<const TrozoArchivo> trozos) {
  for (const TrozoArchivo& t : trozos) {
    std::size_t hecho = 0;
    while (hecho < t.tamano) {
      const ssize_t n = ::write(fd, t.datos + hecho, t.tamano - hecho);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      hecho += static_cast<std::size_t>(n);
    }
  }
  return true;
}

// The temporary file is written, given its permissions and flushed; on any
// failure it is closed and removed and `*fallo` says why.
bool LlenarTemporal(int fd, const std::string& temporal, std::span<const TrozoArchivo> trozos,
                    bool existe, const struct stat& info, FalloArchivo* fallo) {
  PasoArchivo paso = PasoArchivo::Escribir;
  bool bien = EscribirTodo(fd, trozos);
  if (bien && existe) {
    // The owner first: changing it clears the set-id bits fchmod then sets.
    // A user who does not own the destination cannot give the file away;
    // the file is then theirs, as any rewrite by them would leave it.
    if (::fchown(fd, info.st_uid, info.st_gid) != 0) {
      // kept as is
    }
    paso = PasoArchivo::Permisos;
    bien = ::fchmod(fd, info.st_mode & 07777) == 0;
  }
  if (bien) {
    paso = PasoArchivo::Volcar;
    bien = ::fsync(fd) == 0;
  }
  const int error = errno;
  const bool cerrado = ::close(fd) == 0;
  if (bien && !cerrado) {
    // Some file systems only report a failed write when the file is closed.
    Fallar(fallo, PasoArchivo::Volcar, errno, temporal);
    ::unlink(temporal.c_str());
    return false;
  }
  if (!bien) {
    Fallar(fallo, paso, error, temporal);
    ::unlink(temporal.c_str());
  }
  return bien;
}

}  // namespace

bool EscribirArchivoAtomico(const std::string& ruta, std::span<const TrozoArchivo> trozos,
                            FalloArchivo* fallo) {
  std::string destino;
  bool existe = false;
  struct stat info {};
  if (!SeguirEnlaces(ruta, &destino, &existe, &info, fallo)) return false;
  if (existe && !S_ISREG(info.st_mode))
    return Fallar(fallo, PasoArchivo::NoEsArchivo, S_ISDIR(info.st_mode) ? EISDIR : 0, destino);

  const std::string carpeta = Carpeta(destino);
  std::string temporal;
  int fd = -1;
  // An existing file's bits are set once it is written; until then only its
  // owner can open it. A new file takes the umask as open(2) applies it.
  const mode_t modo = existe ? 0600 : 0666;
  for (int intento = 0; fd < 0 && intento < 100; ++intento) {
    temporal = NombreTemporal(carpeta, Nombre(destino));
    fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modo);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Fallar(fallo, PasoArchivo::Crear, errno, temporal);
  if (!LlenarTemporal(fd, temporal, trozos, existe, info, fallo)) return false;

  if (::rename(temporal.c_str(), destino.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporal.c_str());
    return Fallar(fallo, PasoArchivo::Reemplazar, error, destino);
  }
  // The rename lives in the folder: flushing it makes the new name durable.
  // A folder that cannot be opened for reading, or a file system that
  // cannot flush folders, leaves that to the system.
  const int dir = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return errno == EACCES || Fallar(fallo, PasoArchivo::VolcarCarpeta, errno, carpeta);
  const bool volcada = ::fsync(dir) == 0 || errno == EINVAL;
  const int error = errno;
  ::close(dir);
  return volcada || Fallar(fallo, PasoArchivo::VolcarCarpeta, error, carpeta);
}

bool EscribirArchivoAtomico(const std::string& ruta, std::initializer_list<TrozoArchivo> trozos,
                            FalloArchivo* fallo) {
  return EscribirArchivoAtomico(ruta, std::span<const TrozoArchivo>(trozos.begin(), trozos.size()),
                                fallo);
}

bool EscribirArchivoAtomico(const std::string& ruta, const std::vector<std::uint8_t>& bytes,
                            FalloArchivo* fallo) {
  const TrozoArchivo trozo{bytes.data(), bytes.size()};
  return EscribirArchivoAtomico(ruta, std::span<const TrozoArchivo>(&trozo, 1), fallo);
}

std::string TextoFalloArchivo(const FalloArchivo& f) {
  const char* que = "";
  switch (f.paso) {
    case PasoArchivo::Destino:
      que = "no se puede consultar ";
      break;
    case PasoArchivo::NoEsArchivo:
      return "no se puede reemplazar " + f.ruta + ": no es un archivo regular";
    case PasoArchivo::Crear:
      que = "no se puede crear el archivo temporal ";
      break;
    case PasoArchivo::Escribir:
      que = "no se puede escribir el archivo temporal ";
      break;
    case PasoArchivo::Volcar:
      que = "no se puede volcar al disco el archivo temporal ";
      break;
    case PasoArchivo::Permisos:
      que = "no se pueden dar los permisos del destino al archivo temporal ";
      break;
    case PasoArchivo::Reemplazar:
      que = "no se puede reemplazar ";
      break;
    case PasoArchivo::VolcarCarpeta:
      que = "el archivo ya está escrito, pero no se puede volcar al disco la carpeta ";
      break;
  }
  return que + f.ruta + ": " + std::strerror(f.error);
}
