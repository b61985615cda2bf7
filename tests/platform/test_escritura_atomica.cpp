// EscribirArchivoAtomico: what it leaves on success (content, links,
// permissions) and that a refusal leaves the destination alone. Failures of
// the system itself (full disk, file-size limit, read-only mounts) are
// tested through the level writer, in tests/level.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/archivos/EscrituraAtomica.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Leer(const fs::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

std::vector<std::uint8_t> Bytes(const std::string& texto) { return {texto.begin(), texto.end()}; }

// A folder of its own per test, removed at the end.
class EscrituraAtomica : public testing::Test {
 protected:
  void SetUp() override {
    carpeta = fs::path(testing::TempDir()) /
              ("escritura_atomica_" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
    fs::remove_all(carpeta);
    fs::create_directories(carpeta);
  }
  void TearDown() override { fs::remove_all(carpeta); }

  // What the folder holds besides `esperados`: a temporary file left behind.
  std::vector<std::string> Sobrantes(const std::vector<std::string>& esperados) const {
    std::vector<std::string> sobrantes;
    for (const auto& e : fs::directory_iterator(carpeta)) {
      const std::string nombre = e.path().filename().string();
      if (std::find(esperados.begin(), esperados.end(), nombre) == esperados.end())
        sobrantes.push_back(nombre);
    }
    return sobrantes;
  }

  fs::path carpeta;
};

TEST_F(EscrituraAtomica, TrozosSeguidosEnUnArchivoNuevoConLaMascara) {
  const fs::path ruta = carpeta / "nuevo.bin";
  const auto a = Bytes("cabecera-"), b = Bytes(""), c = Bytes("cuerpo");
  const mode_t mascara = ::umask(022);
  FalloArchivo fallo;
  const bool bien = EscribirArchivoAtomico(
      ruta, {{a.data(), a.size()}, {b.data(), b.size()}, {c.data(), c.size()}}, &fallo);
  ::umask(mascara);
  ASSERT_TRUE(bien) << TextoFalloArchivo(fallo);
  EXPECT_EQ(Leer(ruta), Bytes("cabecera-cuerpo"));
  struct stat info {};
  ASSERT_EQ(::stat(ruta.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_TRUE(Sobrantes({"nuevo.bin"}).empty());
}

TEST_F(EscrituraAtomica, ReemplazaYConservaLosPermisos) {
  const fs::path ruta = carpeta / "viejo.bin";
  ASSERT_TRUE(EscribirArchivoAtomico(ruta, Bytes("contenido viejo y largo")));
  ASSERT_EQ(::chmod(ruta.c_str(), 0604), 0);
  struct stat antes {};
  ASSERT_EQ(::stat(ruta.c_str(), &antes), 0);
  FalloArchivo fallo;
  ASSERT_TRUE(EscribirArchivoAtomico(ruta, Bytes("nuevo"), &fallo)) << TextoFalloArchivo(fallo);
  EXPECT_EQ(Leer(ruta), Bytes("nuevo"));
  struct stat despues {};
  ASSERT_EQ(::stat(ruta.c_str(), &despues), 0);
  EXPECT_EQ(despues.st_mode & 07777, 0604u);
  EXPECT_EQ(despues.st_uid, antes.st_uid);
  // A new file took the old one's place.
  EXPECT_NE(despues.st_ino, antes.st_ino);
  EXPECT_TRUE(Sobrantes({"viejo.bin"}).empty());
}

// A link stays a link and its file gets the bytes, wherever the link points
// from (relative targets count from the link's folder, links of links are
// followed, a dangling link creates its file).
TEST_F(EscrituraAtomica, SigueLosEnlaces) {
  fs::create_directories(carpeta / "real");
  const fs::path archivo = carpeta / "real" / "nivel.bin";
  ASSERT_TRUE(EscribirArchivoAtomico(archivo, Bytes("viejo")));
  fs::create_symlink("real/nivel.bin", carpeta / "enlace");
  fs::create_symlink(carpeta / "enlace", carpeta / "enlace_de_enlace");
  fs::create_symlink("real/colgante.bin", carpeta / "colgante");

  for (const char* enlace : {"enlace", "enlace_de_enlace"}) {
    const std::string contenido = std::string("por ") + enlace;
    FalloArchivo fallo;
    ASSERT_TRUE(EscribirArchivoAtomico(carpeta / enlace, Bytes(contenido), &fallo))
        << TextoFalloArchivo(fallo);
    EXPECT_TRUE(fs::is_symlink(carpeta / enlace));
    EXPECT_EQ(Leer(archivo), Bytes(contenido));
  }
  ASSERT_TRUE(EscribirArchivoAtomico(carpeta / "colgante", Bytes("creado")));
  EXPECT_TRUE(fs::is_symlink(carpeta / "colgante"));
  EXPECT_EQ(Leer(carpeta / "real" / "colgante.bin"), Bytes("creado"));
  EXPECT_TRUE(Sobrantes({"real", "enlace", "enlace_de_enlace", "colgante"}).empty());
  std::vector<std::string> enReal;
  for (const auto& e : fs::directory_iterator(carpeta / "real"))
    enReal.push_back(e.path().filename().string());
  std::sort(enReal.begin(), enReal.end());
  EXPECT_EQ(enReal, (std::vector<std::string>{"colgante.bin", "nivel.bin"}));
}

// What cannot be replaced is refused before anything is written.
TEST_F(EscrituraAtomica, RehusaSinTocarNada) {
  fs::create_directories(carpeta / "carpeta");
  fs::create_symlink("bucle_b", carpeta / "bucle_a");
  fs::create_symlink("bucle_a", carpeta / "bucle_b");
  struct Caso {
    const char* nombre;
    PasoArchivo paso;
    int error;
  };
  const Caso casos[] = {
      {"carpeta", PasoArchivo::NoEsArchivo, EISDIR},
      {"bucle_a", PasoArchivo::Destino, ELOOP},
      {"no_existe/archivo.bin", PasoArchivo::Crear, ENOENT},
  };
  for (const Caso& c : casos) {
    FalloArchivo fallo;
    EXPECT_FALSE(EscribirArchivoAtomico(carpeta / c.nombre, Bytes("x"), &fallo)) << c.nombre;
    EXPECT_EQ(fallo.paso, c.paso) << c.nombre;
    EXPECT_EQ(fallo.error, c.error) << c.nombre;
  }
  EXPECT_TRUE(fs::is_directory(carpeta / "carpeta"));
  EXPECT_TRUE(fs::is_empty(carpeta / "carpeta"));
  EXPECT_TRUE(Sobrantes({"carpeta", "bucle_a", "bucle_b"}).empty());
}

}  // namespace
