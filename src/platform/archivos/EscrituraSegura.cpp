#include "platform/archivos/EscrituraSegura.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

namespace {

// Where the bytes end up: the file a symbolic link names (through every
// link in the chain), else the path itself.
std::string Destino(const std::string& ruta) {
  std::error_code error;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(ruta, error))) return ruta;
  const std::filesystem::path final = std::filesystem::weakly_canonical(ruta, error);
  return error ? ruta : final.string();
}

// The folder part of `ruta`, "/" included, or nothing for a bare name.
std::string Carpeta(const std::string& ruta) { return ruta.substr(0, ruta.find_last_of('/') + 1); }

// Creates a temporary file beside `destino`, never one that exists:
// ".NAME.PID-N.tmp", the name cut so that it stays within the usual 255
// bytes. Its descriptor, or -1 with errno set.
int CrearTemporal(const std::string& destino, std::string* temporal) {
  static std::atomic<unsigned> contador{0};
  const std::string carpeta = Carpeta(destino);
  const std::string nombre = destino.substr(carpeta.size(), 200);
  for (int intento = 0; intento < 100; ++intento) {
    *temporal = carpeta + "." + nombre + "." + std::to_string(::getpid()) + "-" +
                std::to_string(contador++) + ".tmp";
    const int fd = ::open(temporal->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes every byte; false with errno set.
bool EscribirTodo(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t hecho = 0;
  while (hecho < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + hecho, bytes.size() - hecho);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    hecho += static_cast<std::size_t>(n);
  }
  return true;
}

// The temporary file of `destino`, whole and on disk, with the permissions
// of the file it replaces; false with errno set and nothing left behind.
bool Preparar(const std::string& destino, std::span<const std::uint8_t> bytes,
              std::string* temporal) {
  const int fd = CrearTemporal(destino, temporal);
  if (fd < 0) return false;
  struct stat anterior;
  bool bien = true;
  if (::stat(destino.c_str(), &anterior) == 0 && S_ISREG(anterior.st_mode))
    bien = ::fchmod(fd, anterior.st_mode & 07777) == 0;
  bien = bien && EscribirTodo(fd, bytes) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && bien) {
    bien = false;
    error = errno;
  }
  if (!bien) {
    ::unlink(temporal->c_str());
    errno = error;
  }
  return bien;
}

// Flushes the folder's entries (the renames) to disk; a file system that
// cannot is no failure: the files are in place.
void SincronizarCarpeta(const std::string& carpeta) {
  const int fd =
      ::open(carpeta.empty() ? "." : carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void Fallo(int error, std::size_t i, std::string* motivo, std::size_t* fallido) {
  if (motivo != nullptr) *motivo = std::strerror(error);
  if (fallido != nullptr) *fallido = i;
}

}  // namespace

bool EscribirArchivos(const std::vector<ArchivoPorEscribir>& archivos, std::string* motivo,
                      std::size_t* fallido) {
  std::vector<std::string> destinos, temporales;
  for (std::size_t i = 0; i < archivos.size(); ++i) {
    destinos.push_back(Destino(archivos[i].ruta));
    std::string temporal;
    if (!Preparar(destinos.back(), archivos[i].bytes, &temporal)) {
      const int error = errno;
      for (const std::string& t : temporales) ::unlink(t.c_str());
      Fallo(error, i, motivo, fallido);
      return false;
    }
    temporales.push_back(temporal);
  }
  std::set<std::string> carpetas;
  for (std::size_t i = 0; i < archivos.size(); ++i) {
    if (::rename(temporales[i].c_str(), destinos[i].c_str()) != 0) {
      const int error = errno;
      for (std::size_t k = i; k < temporales.size(); ++k) ::unlink(temporales[k].c_str());
      Fallo(error, i, motivo, fallido);
      return false;
    }
    carpetas.insert(Carpeta(destinos[i]));
  }
  for (const std::string& c : carpetas) SincronizarCarpeta(c);
  return true;
}

bool EscribirArchivo(const std::string& ruta, std::span<const std::uint8_t> bytes,
                     std::string* motivo) {
  return EscribirArchivos({{ruta, bytes}}, motivo);
}
