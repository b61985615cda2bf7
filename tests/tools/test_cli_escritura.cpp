// varidazir-cli writing files: the paths it wrote on stdout, and for a
// folder that refuses files (read-only, immutable) one message with the
// system's reason, nothing left behind and exit code 2.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ejecutar.h"
#include "level/EscritorTr4.h"

namespace {

using testing::HasSubstr;
namespace fs = std::filesystem;

std::string CarpetaNueva(const std::string& nombre) {
  const std::string c =
      testing::TempDir() + "/cli_escritura_" + nombre + "_" + std::to_string(::getpid());
  fs::remove_all(c);
  fs::create_directories(c);
  return c;
}

std::string Nivel(const std::string& carpeta) {
  const std::string ruta = carpeta + "/pequeno.tr4";
  EXPECT_TRUE(escritor::GuardarArchivo(ruta, escritor::EscribirNivel(escritor::NivelPequeno())));
  return ruta;
}

int Lineas(const std::string& texto) {
  return static_cast<int>(std::count(texto.begin(), texto.end(), '\n'));
}

enum class Proteccion { SoloLectura, Inmutable };

// A folder that refuses new entries while it lives, and how: `envoltura`
// goes before the CLI's command line, `error` is what the system says.
// Read-only is the permissions for a user; root passes them, so for root it
// is a read-only bind mount in a mount namespace of the command's own
// (nothing outside sees it). Immutable is chattr +i, which stops root too
// and needs root. `omitida` says why the machine cannot make it.
class CarpetaProtegida {
 public:
  CarpetaProtegida(Proteccion p, const std::string& ruta) : ruta_(ruta) {
    fs::create_directories(ruta);
    const std::string q = "'" + ruta + "'";
    if (p == Proteccion::Inmutable) {
      error = EPERM;
      inmutable_ = std::system(("chattr +i " + q + " 2>/dev/null").c_str()) == 0;
      if (!inmutable_) omitida = "chattr +i no se puede aquí (hace falta root y ext2/3/4)";
    } else if (::geteuid() != 0) {
      error = EACCES;
      ::chmod(ruta.c_str(), 0555);
    } else {
      error = EROFS;
      const std::string dq = "\"" + ruta + "\"";
      envoltura = "unshare -m sh -c 'mount --bind " + dq + " " + dq +
                  " && mount -o remount,bind,ro " + dq + " && exec \"$0\" \"$@\"' ";
      if (std::system((envoltura + "true 2>/dev/null").c_str()) != 0)
        omitida = "como root no se puede montar solo lectura (unshare -m, mount)";
    }
    // It must refuse a file, else the case shows nothing.
    if (omitida.empty() &&
        std::system((envoltura + "touch " + q + "/prueba 2>/dev/null").c_str()) == 0)
      omitida = "la carpeta acepta archivos: " + ruta;
  }
  ~CarpetaProtegida() {
    if (inmutable_ && std::system(("chattr -i '" + ruta_ + "'").c_str()) != 0)
      ADD_FAILURE() << "chattr -i " << ruta_;
    ::chmod(ruta_.c_str(), 0755);
    fs::remove_all(ruta_);
  }
  CarpetaProtegida(const CarpetaProtegida&) = delete;
  CarpetaProtegida& operator=(const CarpetaProtegida&) = delete;

  std::vector<std::string> Contenido() const {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(ruta_)) r.push_back(e.path().filename().string());
    return r;
  }

  std::string envoltura, omitida;
  int error = 0;

 private:
  std::string ruta_;
  bool inmutable_ = false;
};

// Each command that writes, into a folder that refuses files: exit 2, one
// line on stderr naming the path and giving the system's reason, nothing on
// stdout, nothing left in the folder. `export --all` into it stops at its
// first file; into a missing folder under it, says it could not make it.
TEST(CliEscritura, CarpetaQueNoAdmiteArchivosDaUnMotivo) {
  const std::string c = CarpetaNueva("protegida");
  const std::string nivel = Nivel(c);
  const std::string d = c + "/d";
  struct Caso {
    std::string argumentos, ruta;  // `ruta`: what the message names
  };
  const Caso casos[] = {
      {"export '" + nivel + "' --mesh 2 --out '" + d + "/m.glb'", d + "/m.glb"},
      {"export '" + nivel + "' --mesh 2 --out '" + d + "/m.obj'", d + "/m.obj"},
      {"export '" + nivel + "' --all --out '" + d + "'", d + "/moveable-0-LARA.glb"},
      {"export '" + nivel + "' --all --out '" + d + "/sub'", d + "/sub"},
      {"render '" + nivel + "' --mesh 0 --out '" + d + "/r.png'", d + "/r.png"},
      {"sheet '" + nivel + "' --out '" + d + "/h.png'", d + "/h.png"},
  };
  for (Proteccion p : {Proteccion::SoloLectura, Proteccion::Inmutable}) {
    const char* nombre = p == Proteccion::SoloLectura ? "solo lectura" : "inmutable";
    CarpetaProtegida carpeta(p, d);
    if (!carpeta.omitida.empty()) {
      std::printf("[ OMITIDO  ] %s: %s\n", nombre, carpeta.omitida.c_str());
      continue;
    }
    for (const Caso& caso : casos) {
      const ResultadoCli r = EjecutarCliCon(carpeta.envoltura, caso.argumentos);
      EXPECT_EQ(r.codigo, 2) << nombre << ": " << caso.argumentos;
      EXPECT_EQ(Lineas(r.errores), 1) << nombre << ": " << r.errores;
      EXPECT_THAT(r.errores, HasSubstr(caso.ruta + ": ")) << nombre;
      EXPECT_THAT(r.errores, HasSubstr(std::strerror(carpeta.error))) << nombre;
      EXPECT_EQ(r.salida, "") << nombre << ": " << caso.argumentos;
      EXPECT_TRUE(carpeta.Contenido().empty()) << nombre << ": " << caso.argumentos;
    }
  }
  fs::remove_all(c);
}

// What each command wrote, on stdout, one path a line.
TEST(CliEscritura, CadaComandoDiceLoQueEscribio) {
  const std::string c = CarpetaNueva("escritos");
  const std::string nivel = Nivel(c);
  struct Caso {
    std::string argumentos;
    std::vector<std::string> archivos;
  };
  const Caso casos[] = {
      {"render '" + nivel + "' --mesh 0 --out '" + c + "/r.png'", {c + "/r.png"}},
      {"sheet '" + nivel + "' --out '" + c + "/h.png'", {c + "/h.png"}},
      {"export '" + nivel + "' --mesh 1 --out '" + c + "/m.gltf'",
       {c + "/m.gltf", c + "/m.bin", c + "/m.png"}},
      {"export '" + nivel + "' --all --out '" + c + "/nueva/todos'",
       {c + "/nueva/todos/moveable-0-LARA.glb", c + "/nueva/todos/static-10-FURNITURE0.glb"}},
  };
  for (const Caso& caso : casos) {
    const ResultadoCli r = EjecutarCli(caso.argumentos);
    EXPECT_EQ(r.codigo, 0) << caso.argumentos << r.errores;
    std::string lista;
    for (const std::string& a : caso.archivos) {
      lista += a + "\n";
      EXPECT_TRUE(fs::is_regular_file(a)) << a;
    }
    EXPECT_EQ(r.salida, lista);
  }
  // A file where the folder should be is not a folder.
  const ResultadoCli r = EjecutarCli("export '" + nivel + "' --all --out '" + c + "/r.png'");
  EXPECT_EQ(r.codigo, 2);
  EXPECT_THAT(r.errores, HasSubstr(c + "/r.png: no es una carpeta"));
  fs::remove_all(c);
}

}  // namespace
