// varidazir-cli copy: moveables and statics of one level copied into another
// (CopiarObjetos), the result written with the level writer.

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "comandos.h"
#include "level/CopiarObjeto.h"
#include "level/EscribirNivel.h"
#include "level/trNivel.h"
#include "level/trNombresObjetos.h"
#include "level/trRechazo.h"

namespace {

// Prints the message on stderr with the command's prefix and returns the failure exit code, so
// each caller can stop with a single `return Fallo(...)`.
int Fallo(const std::string& texto) {
  std::fprintf(stderr, "varidazir-cli copy: %s\n", texto.c_str());
  return kSalidaFallo;
}

// Returns the file's size in bytes from stat, or -1 when stat fails; Informar uses it to compare
// the written level with the destination level.
long long Tamano(const std::string& ruta) {
  struct stat info {};
  return ::stat(ruta.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// Joins the sound ids with single spaces, so {3, 17} becomes "3 17"; an empty list prints as
// "ninguno".
std::string Lista(const std::vector<std::uint16_t>& sonidos) {
  if (sonidos.empty()) return "ninguno";
  std::string texto;
  for (std::uint16_t s : sonidos) texto += (texto.empty() ? "" : " ") + std::to_string(s);
  return texto;
}

// Adds a plus sign to zero and to positive numbers, so 0 gives "+0", 12 gives "+12" and -5 gives
// "-5".
std::string ConSigno(long long n) { return (n >= 0 ? "+" : "") + std::to_string(n); }

// The three level paths, plus the copy request that CopiarObjetos receives unchanged.
struct Opciones {
  std::string origen, destino, salida;
  trPedidoCopia pedido;
};

// Returns an error text, empty when every argument was understood.
std::string Leer(const std::vector<std::string>& a, Opciones* o) {
  // Collects the positional arguments; after the loop there must be exactly two, and the first is
  // the source level and the second the destination.
  std::vector<std::string> niveles;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string& x = a[i];
    // When an option is the last argument it has no value, so it matches no branch that takes a
    // value and is rejected below as unrecognized.
    const bool valor = i + 1 < a.size();
    if (x == "--out" && valor) {
      o->salida = a[++i];
    } else if ((x == "--moveable" || x == "--static" || x == "--as") && valor) {
      std::uint32_t id;
      // The value has already been consumed by `++i`, so the error names the text that could not
      // be read as a number.
      if (!Numero(a[++i], &id)) return "ID de objeto no válido: " + a[i];
      if (x == "--as") {
        // A second --as is refused rather than overwriting the first.
        if (o->pedido.como) return "--as va una sola vez";
        o->pedido.como = id;
      } else {
        // Each --moveable or --static adds one request, in command-line order; a repeated id is
        // not filtered out here.
        o->pedido.objetos.push_back(
            {x == "--moveable" ? trTipoObjeto::Movible : trTipoObjeto::Estatico, id});
      }
    } else if (!x.empty() && x[0] != '-') {
      niveles.push_back(x);
    } else {
      return "argumento no reconocido: " + x;
    }
  }
  if (niveles.size() != 2) return "hacen falta ORIGEN y DESTINO";
  if (o->salida.empty()) return "falta --out";
  if (o->pedido.objetos.empty()) return "falta al menos un --moveable ID o --static ID";
  // --as gives a new id to one object, so it is refused when more than one object is requested.
  if (o->pedido.como && o->pedido.objetos.size() != 1) return "--as va con un solo objeto";
  o->origen = niveles[0];
  o->destino = niveles[1];
  return {};
}

// Prints one line per copied object, then totals, sounds and byte changes; it must run after the
// level is written, because the file size difference reads the output from disk.
void Informar(const Opciones& o, const trInformeCopia& r) {
  for (const trObjetoCopiado& c : r.objetos) {
    const std::string a = TextoObjeto(c.tipo, c.idDestino);
    // The " como ..." part appears only when the destination id differs from the source id; it
    // reuses the destination's TextoObjeto text without its first three characters.
    std::printf("%s%s: %s; meshes %u nuevos, %u compartidos; %u animaciones\n",
                TextoObjeto(c.tipo, c.idOrigen).c_str(),
                c.idDestino != c.idOrigen ? (" como " + a.substr(3)).c_str() : "",
                c.reemplazado ? "reemplaza al del destino" : "en una ranura libre", c.meshesNuevos,
                c.meshesCompartidos, c.animaciones);
  }
  std::printf(
      "agregado: %u páginas, %u texturas de objeto, %u meshes (%u retirados), "
      "%u detalles de sonido, %u muestras\n",
      r.paginas, r.objetosTextura, r.meshes, r.meshesRetirados, r.detallesSonido, r.muestras);
  std::printf("sonidos traídos: %s; conservados del destino: %s; sin sonido en ninguno: %s\n",
              Lista(r.sonidosAgregados).c_str(), Lista(r.sonidosConservados).c_str(),
              Lista(r.sonidosSinMapa).c_str());
  // Size of the written level minus the size of the destination level read; when either stat
  // fails, its -1 goes into the difference unchanged.
  const long long archivo = Tamano(o.salida) - Tamano(o.destino);
  std::printf("bytes: páginas %s, datos del nivel %s, muestras %s (sin comprimir); archivo %s\n",
              ConSigno(r.bytesPaginas).c_str(), ConSigno(r.bytesDatos).c_str(),
              ConSigno(r.bytesMuestras).c_str(), ConSigno(archivo).c_str());
}

// Prints nothing unless the copy reported related moveables that stayed behind; otherwise lists
// each one as "name (id)", separated by commas.
void AvisarLara(const trInformeCopia& r) {
  if (r.relacionadosFuera.empty()) return;
  std::string lista;
  for (std::uint32_t id : r.relacionadosFuera)
    lista += (lista.empty() ? "" : ", ") + NombreMovible(id) + " (" + std::to_string(id) + ")";
  std::fprintf(stderr,
               "varidazir-cli copy: aviso: LARA (0) se dibuja con LARA_SKIN (8) y "
               "LARA_SKIN_JOINTS (9) y se anima con los objetos de armas 1-7; no se copian: "
               "%s\n",
               lista.c_str());
}

}  // namespace

// The steps run in order: parse, read the source, read the destination, copy into a separate
// output level, write it, then warn and report. The first failure prints its reason and ends the
// command.
int ComandoCopy(const std::vector<std::string>& argumentos) {
  Opciones o;
  const std::string error = Leer(argumentos, &o);
  if (!error.empty()) return Fallo(error);

  trNivel origen, destino;
  trRechazo rechazo;
  if (!LeerNivel(o.origen.c_str(), &origen, &rechazo))
    return Fallo(o.origen + ": " + TextoRechazo(rechazo));
  if (!LeerNivel(o.destino.c_str(), &destino, &rechazo))
    return Fallo(o.destino + ": " + TextoRechazo(rechazo));
  trNivel salida;
  trInformeCopia informe;
  trFalloCopia fallo;
  if (!CopiarObjetos(origen, destino, o.pedido, &salida, &informe, &fallo))
    return Fallo(TextoFalloCopia(fallo));
  trFalloEscritura escritura;
  if (!EscribirNivel(salida, o.salida.c_str(), &escritura))
    return Fallo(TextoFalloEscritura(escritura));
  // The warning goes to stderr before the report goes to stdout.
  AvisarLara(informe);
  Informar(o, informe);
  return kSalidaBien;
}
