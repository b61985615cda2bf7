// varidazir-cli export: a mesh, an object, a room or the whole level to
// glTF 2.0 or OBJ, with a texture atlas of only the regions its faces use;
// a moveable with its animations as clips; or every object of a level, one
// .glb each.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comandos.h"
#include "export/Exportar.h"
#include "export/ObjetosExportados.h"
#include "export/SalasExportadas.h"
#include "level/trObjetos.h"
#include "level/trRechazo.h"
#include "scene/NivelAbierto.h"

namespace {

struct Opciones {
  std::string nivel, salida;
  std::optional<int> mesh, sala;
  std::optional<std::uint32_t> movible, estatico;
  bool todos = false;
  bool nivelEntero = false, alternas = false;
  OpcionesExportacion exportacion;
  OpcionesMovible eleccion;  // --anim K, --frame F, --rest
  bool pose = false, reposo = false;
};

// Returns an error text, empty when every argument was understood.
std::string Leer(const std::vector<std::string>& a, Opciones* o) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string& x = a[i];
    const bool conValor = i + 1 < a.size();
    if (x == "--mesh" && conValor) {
      int m;
      if (!Numero(a[++i], &m)) return "índice de mesh no válido: " + a[i];
      o->mesh = m;
    } else if ((x == "--moveable" || x == "--static") && conValor) {
      std::uint32_t id;
      if (!Numero(a[++i], &id)) return "identificador no válido: " + a[i];
      (x == "--moveable" ? o->movible : o->estatico) = id;
    } else if ((x == "--anim" || x == "--frame") && conValor) {
      std::uint32_t n;
      if (!Numero(a[++i], &n)) return "número de " + x.substr(2) + " no válido: " + a[i];
      if (x == "--anim") {
        o->eleccion.pose.animacion = n;
        o->eleccion.clips = ClipsMovible::Una;
      } else {
        o->eleccion.pose.cuadro = n;
      }
      o->eleccion.pose.reposo = false;
      o->pose = true;
    } else if (x == "--rest") {
      o->eleccion.clips = ClipsMovible::Ninguna;
      o->reposo = true;
    } else if (x == "--room" && conValor) {
      int n;
      if (!Numero(a[++i], &n)) return "índice de sala no válido: " + a[i];
      o->sala = n;
    } else if (x == "--level") {
      o->nivelEntero = true;
    } else if (x == "--flipped") {
      o->alternas = true;
    } else if (x == "--all") {
      o->todos = true;
    } else if (x == "--lit") {
      o->exportacion.materialesIluminados = true;
    } else if (x == "--out" && conValor) {
      o->salida = a[++i];
    } else if (x == "--pages" && conValor) {
      if (a[++i] != "whole") return "--pages solo admite whole: " + a[i];
      o->exportacion.paginasEnteras = true;
    } else if (x == "--scale" && conValor) {
      double s;
      if (!Numero(a[++i], &s) || !(s > 0)) return "escala no válida: " + a[i];
      o->exportacion.escala = s;
    } else if (!x.empty() && x[0] != '-' && o->nivel.empty()) {
      o->nivel = x;
    } else {
      return "argumento no reconocido: " + x;
    }
  }
  const int elegidos = o->mesh.has_value() + o->movible.has_value() + o->estatico.has_value() +
                       o->sala.has_value() + o->nivelEntero + o->todos;
  if (o->nivel.empty() || elegidos != 1 || o->salida.empty())
    return "faltan NIVEL, una de --mesh, --moveable, --static, --room, --level o --all, y --out";
  if (o->alternas && !o->nivelEntero) return "--flipped solo vale con --level";
  if (o->pose && o->reposo) return "--rest no se combina con --anim ni --frame";
  if (o->pose && !o->movible) return "--anim y --frame solo valen con --moveable";
  if (o->reposo && !o->movible && !o->todos) return "--rest solo vale con --moveable o --all";
  return {};
}

int Fallo(const std::string& texto) {
  std::fprintf(stderr, "varidazir-cli export: %s\n", texto.c_str());
  return kSalidaFallo;
}

void AvisarOmitidas(const ResumenExportacion& r) {
  if (r.carasOmitidas > 0)
    std::fprintf(stderr,
                 "varidazir-cli export: aviso: %lld caras omitidas por índices fuera de rango\n",
                 static_cast<long long>(r.carasOmitidas));
}

// After the paths written: how many triangles of zero area were left out,
// when any were.
void ContarDegenerados(std::int64_t degenerados) {
  if (degenerados > 0)
    std::printf("omitidos: %lld %s de área cero\n", static_cast<long long>(degenerados),
                degenerados == 1 ? "triángulo" : "triángulos");
}

// The node list of a request other than --moveable; false with the reason
// for an unknown id or a static that cannot be placed.
bool Nodos(const Opciones& o, const NivelAbierto& abierto, const trObjetosNivel& objetos,
           std::vector<NodoExportado>* nodos, std::string* motivo) {
  // An unknown mesh is refused when the scene is built.
  if (o.mesh) {
    *nodos = NodosDeMesh(*o.mesh);
    return true;
  }
  if (o.sala) return NodosDeSala(abierto.salas, *o.sala, nodos, motivo);
  if (o.nivelEntero) {
    OmitidosNivel omitidos;
    *nodos = NodosDeNivel(abierto.nivel, objetos, abierto.salas, o.alternas, &omitidos);
    for (const std::string& m : omitidos.motivos)
      std::fprintf(stderr, "varidazir-cli export: aviso: omitido: %s\n", m.c_str());
    return true;
  }
  for (const trObjetoEstatico& e : objetos.estaticos)
    if (e.id == *o.estatico) return NodosDeEstatico(e, nodos, motivo);
  *motivo = "no hay estático con id " + std::to_string(*o.estatico);
  return false;
}

// The folder `carpeta`, made when missing; false with the reason when it
// is not a folder or cannot be made.
bool PrepararCarpeta(const std::string& carpeta, std::string* motivo) {
  std::error_code error;
  const auto estado = std::filesystem::status(carpeta, error);
  if (std::filesystem::is_directory(estado)) return true;
  if (std::filesystem::exists(estado)) {
    *motivo = carpeta + ": no es una carpeta";
    return false;
  }
  if (std::filesystem::create_directories(carpeta, error) || std::filesystem::is_directory(carpeta))
    return true;
  *motivo = carpeta + ": no existe y no se pudo crear: " + error.message();
  return false;
}

// --all: one .glb per moveable and static into the folder `o.salida`. An
// object that cannot be placed is reported and skipped, and the exit code
// says whether any was; a file that cannot be written stops it all with
// its reason (the next would fail the same way).
int Todos(const Opciones& o, const NivelAbierto& abierto, const trObjetosNivel& objetos) {
  std::string motivo;
  if (!PrepararCarpeta(o.salida, &motivo)) return Fallo(motivo);
  int fallidos = 0;
  std::int64_t degenerados = 0;
  // `preparar` builds the object's files for a path, or says why not.
  // False once a file could not be written.
  auto exportar = [&](trTipoObjeto tipo, std::uint32_t id, const std::string& nombre,
                      const auto& preparar) {
    ExportacionPreparada p;
    ResumenExportacion r;
    const std::string ruta = o.salida + "/" + NombreArchivoObjeto(tipo, id, nombre);
    if (!preparar(ruta, &p, &motivo)) {
      std::fprintf(stderr, "varidazir-cli export: %s\n", motivo.c_str());
      ++fallidos;
      return true;
    }
    if (!EscribirExportacion(p, &r, &motivo)) return false;
    AvisarOmitidas(r);
    degenerados += r.triangulosDegenerados;
    std::printf("%s\n", ruta.c_str());
    return true;
  };
  for (const trObjetoMovible& m : objetos.movibles)
    if (!exportar(trTipoObjeto::Movible, m.id, m.nombre,
                  [&](const std::string& ruta, ExportacionPreparada* p, std::string* razon) {
                    return PrepararMovible(abierto.nivel, *abierto.lista, m, o.eleccion,
                                           o.exportacion, ruta, p, razon);
                  }))
      return Fallo(motivo);
  for (const trObjetoEstatico& e : objetos.estaticos)
    if (!exportar(trTipoObjeto::Estatico, e.id, e.nombre,
                  [&](const std::string& ruta, ExportacionPreparada* p, std::string* razon) {
                    std::vector<NodoExportado> nodos;
                    return NodosDeEstatico(e, &nodos, razon) &&
                           PrepararExportacion(abierto.nivel, *abierto.lista, nodos, o.exportacion,
                                               ruta, p, razon);
                  }))
      return Fallo(motivo);
  ContarDegenerados(degenerados);
  return fallidos == 0 ? kSalidaBien : kSalidaFallo;
}

}  // namespace

int ComandoExport(const std::vector<std::string>& argumentos) {
  Opciones o;
  if (std::string error = Leer(argumentos, &o); !error.empty()) return Fallo(error);

  // The viewer's open, without pages or buffers: the export reads the
  // records and the page bytes.
  auto abierto = std::make_unique<NivelAbierto>();
  std::string motivo;
  trRechazo rechazo;
  if (!abierto->Abrir(o.nivel.c_str(), &rechazo))
    return Fallo(o.nivel + ": " + TextoRechazo(rechazo));
  const trObjetosNivel& objetos = abierto->objetos;
  if (o.todos) return Todos(o, *abierto, objetos);

  ExportacionPreparada preparada;
  if (o.movible) {
    const trObjetoMovible* m = nullptr;
    for (const trObjetoMovible& x : objetos.movibles)
      if (x.id == *o.movible) {
        m = &x;
        break;
      }
    if (m == nullptr)
      return Fallo(o.nivel + ": no hay movible con id " + std::to_string(*o.movible));
    if (!PrepararMovible(abierto->nivel, *abierto->lista, *m, o.eleccion, o.exportacion, o.salida,
                         &preparada, &motivo))
      return Fallo(o.nivel + ": " + motivo);
  } else {
    std::vector<NodoExportado> nodos;
    if (!Nodos(o, *abierto, objetos, &nodos, &motivo) ||
        !PrepararExportacion(abierto->nivel, *abierto->lista, abierto->salas.salas, nodos,
                             o.exportacion, o.salida, &preparada, &motivo))
      return Fallo(o.nivel + ": " + motivo);
  }
  ResumenExportacion resumen;
  if (!EscribirExportacion(preparada, &resumen, &motivo)) return Fallo(motivo);
  AvisarOmitidas(resumen);
  for (const std::string& a : resumen.archivos) std::printf("%s\n", a.c_str());
  ContarDegenerados(resumen.triangulosDegenerados);
  return kSalidaBien;
}
