// Files written whole or not at all: what a success leaves (bytes,
// permissions, links), and that every failure leaves the old files and no
// temporary file, with the system's reason.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/archivos/EscrituraSegura.h"

namespace {

namespace fs = std::filesystem;

std::string Carpeta(const char* nombre) {
  const std::string c =
      testing::TempDir() + "/escritura_" + nombre + "_" + std::to_string(::getpid());
  fs::remove_all(c);
  fs::create_directories(c);
  return c;
}

std::vector<std::uint8_t> Bytes(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

std::vector<std::uint8_t> Texto(const std::string& s) { return {s.begin(), s.end()}; }

void Guardar(const std::string& ruta, const std::string& s) {
  std::ofstream(ruta, std::ios::binary) << s;
}

// The names in `carpeta`, sorted: a temporary file left behind shows here.
std::vector<std::string> Nombres(const std::string& carpeta) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(carpeta)) r.push_back(e.path().filename().string());
  std::sort(r.begin(), r.end());
  return r;
}

mode_t Modo(const std::string& ruta) {
  struct stat s;
  return ::stat(ruta.c_str(), &s) == 0 ? s.st_mode & 07777 : 0;
}

TEST(EscrituraSegura, EscribeYReemplazaConservandoPermisosYEnlaces) {
  const std::string c = Carpeta("bien");
  const std::vector<std::uint8_t> a = Texto("primero"), b = Texto("segundo, más largo");
  // A new file: the bytes, and the permissions of a new file under the umask.
  const mode_t mascara = ::umask(022);
  ::umask(mascara);
  ASSERT_TRUE(EscribirArchivo(c + "/nuevo.bin", a));
  EXPECT_EQ(Bytes(c + "/nuevo.bin"), a);
  EXPECT_EQ(Modo(c + "/nuevo.bin"), 0666 & ~mascara);
  // An existing file keeps its permissions.
  ::chmod((c + "/nuevo.bin").c_str(), 0640);
  ASSERT_TRUE(EscribirArchivo(c + "/nuevo.bin", b));
  EXPECT_EQ(Bytes(c + "/nuevo.bin"), b);
  EXPECT_EQ(Modo(c + "/nuevo.bin"), 0640u);
  // A link is followed: its file gets the bytes, the link stays a link.
  fs::create_directories(c + "/otra");
  Guardar(c + "/otra/destino.bin", "viejo");
  fs::create_symlink("otra/destino.bin", c + "/enlace.bin");
  ASSERT_TRUE(EscribirArchivo(c + "/enlace.bin", a));
  EXPECT_TRUE(fs::is_symlink(c + "/enlace.bin"));
  EXPECT_EQ(Bytes(c + "/otra/destino.bin"), a);
  EXPECT_EQ(Nombres(c), (std::vector<std::string>{"enlace.bin", "nuevo.bin", "otra"}));
  EXPECT_EQ(Nombres(c + "/otra"), std::vector<std::string>{"destino.bin"});
  fs::remove_all(c);
}

// Several files: when one cannot be written, none is replaced.
TEST(EscrituraSegura, UnoQueFallaNoReemplazaNinguno) {
  const std::string c = Carpeta("varios");
  Guardar(c + "/a.gltf", "viejo a");
  Guardar(c + "/a.bin", "viejo bin");
  const std::vector<std::uint8_t> nuevo = Texto("nuevo");
  std::string motivo;
  std::size_t fallido = 99;
  EXPECT_FALSE(EscribirArchivos(
      {{c + "/a.gltf", nuevo}, {c + "/a.bin", nuevo}, {c + "/no-existe/a.png", nuevo}}, &motivo,
      &fallido));
  EXPECT_EQ(fallido, 2u);
  EXPECT_EQ(motivo, std::strerror(ENOENT));
  EXPECT_EQ(Bytes(c + "/a.gltf"), Texto("viejo a"));
  EXPECT_EQ(Bytes(c + "/a.bin"), Texto("viejo bin"));
  EXPECT_EQ(Nombres(c), (std::vector<std::string>{"a.bin", "a.gltf"}));
  fs::remove_all(c);
}

// A file-size limit hit in the middle of the bytes: the old file stays, the
// temporary file goes, and the reason is the system's (in a child process,
// with SIGXFSZ ignored so that the write fails instead of killing it).
TEST(EscrituraSegura, LimiteDeTamanoDejaElArchivoComoEstaba) {
  const std::string c = Carpeta("limite");
  Guardar(c + "/f.bin", "viejo");
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limite{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limite);
    std::string motivo;
    const bool bien = EscribirArchivo(c + "/f.bin", std::vector<std::uint8_t>(100000, 7), &motivo);
    ::_exit(!bien && motivo == std::strerror(EFBIG) ? 0 : 1);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
  EXPECT_EQ(Bytes(c + "/f.bin"), Texto("viejo"));
  EXPECT_EQ(Nombres(c), std::vector<std::string>{"f.bin"});
  fs::remove_all(c);
}

}  // namespace
