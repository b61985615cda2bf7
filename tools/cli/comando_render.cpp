// varidazir-cli render: one frame of one mesh, drawn as the viewer draws it,
// or of one whole object (a moveable at rest, a static), drawn by the scene's
// object frame, or of one room or the whole level (NivelDibujado), into a
// PNG file.

#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "comandos.h"
#include "scene/Cuadro.h"
#include "scene/DibujoObjeto.h"
#include "scene/NivelDibujado.h"
#include "scene/Reproduccion.h"
#include "scene/VisorSinPantalla.h"

namespace {

struct Opciones {
  std::string nivel, salida;
  std::optional<int> mesh;
  std::optional<std::uint32_t> movible, estatico;  // object IDs
  std::optional<int> sala;                         // --room N
  bool todoNivel = false, invertido = false;       // --level [--flipped]
  // Leer clears reposo as soon as --anim or --frame is seen, and the later checks and the fitting
  // branch test that flag.
  CuadroMovible pose;                              // --anim K --frame F
  // Defaults to the panel size; a valid --size replaces both values.
  int ancho = kAnchoPanel, alto = kAltoPanel;
  VistaMesh vista;
  bool bits16 = false, alambre = false, encuadrar = false, materiales = false;
};

// Six hex digits RRGGBB.
bool Color(const std::string& texto, ColorFondo* color) {
  // Only exactly six characters are taken, so a leading '#' or a short form like "F0F" is refused.
  if (texto.size() != 6) return false;
  std::uint8_t* rgb[3] = {&color->r, &color->g, &color->b};
  for (int i = 0; i < 3; ++i) {
    const char* inicio = texto.data() + 2 * i;
    // Each pair of characters is parsed as one base-16 byte straight into r, g or b; "FF8000"
    // gives r=255, g=128, b=0.
    auto [p, error] = std::from_chars(inicio, inicio + 2, *rgb[i], 16);
    // A pair is refused unless both of its characters were consumed, so "F" followed by a non-hex
    // character fails.
    if (error != std::errc() || p != inicio + 2) return false;
  }
  return true;
}

// Splits "AxB" at the first 'x'; each side must parse whole and lie in 1..8192, so "640x480" gives
// 640 by 480.
bool Tamano(const std::string& texto, int* ancho, int* alto) {
  const auto x = texto.find('x');
  return x != std::string::npos && Numero(texto.substr(0, x), ancho) &&
         Numero(texto.substr(x + 1), alto) && *ancho > 0 && *alto > 0 && *ancho <= 8192 &&
         *alto <= 8192;
}

// Returns an error text, empty when every argument was understood.
std::string Leer(const std::vector<std::string>& a, Opciones* o) {
  // Arguments are scanned left to right; an option that takes values advances i past them, so they
  // are never seen as bare arguments.
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string& x = a[i];
    // siguiente(n) is true when n more arguments follow; an option with its value missing falls
    // through to the unrecognised-argument branch.
    auto siguiente = [&](std::size_t n) { return i + n < a.size(); };
    if (x == "--mesh" && siguiente(1)) {
      int m;
      if (!Numero(a[++i], &m)) return "índice de mesh no válido: " + a[i];
      o->mesh = m;
    } else if ((x == "--moveable" || x == "--static") && siguiente(1)) {
      std::uint32_t id;
      if (!Numero(a[++i], &id)) return "ID de objeto no válido: " + a[i];
      (x == "--moveable" ? o->movible : o->estatico) = id;
    } else if (x == "--room" && siguiente(1)) {
      int n;
      if (!Numero(a[++i], &n)) return "índice de sala no válido: " + a[i];
      o->sala = n;
    } else if (x == "--level") {
      o->todoNivel = true;
    } else if (x == "--flipped") {
      o->invertido = true;
    } else if ((x == "--anim" || x == "--frame") && siguiente(1)) {
      std::uint32_t n;
      // The message names the option without its dashes, "anim" or "frame".
      if (!Numero(a[++i], &n)) return "número de " + x.substr(2) + " no válido: " + a[i];
      if (x == "--anim")
        o->pose.animacion = n;
      else
        o->pose.cuadro = n;
      // Either option takes the moveable out of its rest pose; the one not given keeps its
      // default.
      o->pose.reposo = false;
    } else if (x == "--out" && siguiente(1)) {
      o->salida = a[++i];
    } else if (x == "--size" && siguiente(1)) {
      if (!Tamano(a[++i], &o->ancho, &o->alto)) return "tamaño no válido: " + a[i];
    } else if (x == "--yaw" && siguiente(1)) {
      if (!Numero(a[++i], &o->vista.rotY)) return "giro no válido: " + a[i];
    } else if (x == "--pitch" && siguiente(1)) {
      if (!Numero(a[++i], &o->vista.rotX)) return "inclinación no válida: " + a[i];
    } else if (x == "--scale" && siguiente(1)) {
      if (!Numero(a[++i], &o->vista.escala)) return "escala no válida: " + a[i];
    } else if (x == "--pan" && siguiente(2)) {
      // Both values of --pan are read in place before i skips them, so a bad second value is
      // reported together with the first.
      if (!Numero(a[i + 1], &o->vista.panX) || !Numero(a[i + 2], &o->vista.panY))
        return "desplazamiento no válido: " + a[i + 1] + " " + a[i + 2];
      i += 2;
    } else if (x == "--16bit") {
      o->bits16 = true;
    } else if (x == "--fit") {
      o->encuadrar = true;
    } else if (x == "--wireframe") {
      o->alambre = true;
    } else if (x == "--materials") {
      o->materiales = true;
    } else if (x == "--background" && siguiente(1)) {
      if (!Color(a[++i], &o->vista.fondo)) return "color de fondo no válido (RRGGBB): " + a[i];
    } else if (!x.empty() && x[0] != '-' && o->nivel.empty()) {
      o->nivel = x;
    } else {
      return "argumento no reconocido: " + x;
    }
  }
  // Each flag counts as 0 or 1, so elegidos is the number of targets asked for.
  const int elegidos = o->mesh.has_value() + o->movible.has_value() + o->estatico.has_value() +
                       o->sala.has_value() + o->todoNivel;
  // These checks run in this order, so "--anim 1 --mesh 2 --static 3" reports the exclusivity
  // error first.
  if (elegidos > 1) return "--mesh, --moveable, --static, --room y --level se excluyen";
  if (!o->pose.reposo && !o->movible) return "--anim y --frame solo valen con --moveable";
  if (o->invertido && !o->todoNivel) return "--flipped solo vale con --level";
  if (o->nivel.empty() || elegidos == 0 || o->salida.empty())
    return "faltan NIVEL, --mesh (o --moveable, --static, --room, --level) o --out";
  return {};
}

// Poses the first moveable or static of the ID asked for.
bool Posar(const NivelAbierto& nivel, const Opciones& o, ObjetoPosado* objeto,
           std::string* motivo) {
  // Only reached when neither a mesh, a room nor the level was chosen, so with elegidos equal to 1
  // either movible or estatico is set.
  if (o.movible) {
    const auto& m = nivel.objetos.movibles;
    // A linear search in list order; the first entry with the ID wins, and its index is what gets
    // posed.
    for (std::size_t i = 0; i < m.size(); ++i)
      if (m[i].id == *o.movible)
        return PosarObjetoMovible(nivel.nivel, nivel.objetos, static_cast<std::int32_t>(i), objeto,
                                  motivo, o.pose);
    *motivo = "no hay movible con ID " + std::to_string(*o.movible);
    return false;
  }
  const auto& e = nivel.objetos.estaticos;
  for (std::size_t i = 0; i < e.size(); ++i)
    if (e[i].id == *o.estatico)
      return PosarObjetoEstatico(nivel.objetos, static_cast<std::int32_t>(i), objeto, motivo);
  *motivo = "no hay estático con ID " + std::to_string(*o.estatico);
  return false;
}

// Writes one prefixed line to stderr and returns the failure code, so callers can return its
// result directly.
int Fallo(const std::string& texto) {
  std::fprintf(stderr, "varidazir-cli render: %s\n", texto.c_str());
  return kSalidaFallo;
}

}  // namespace

int ComandoRender(const std::vector<std::string>& argumentos) {
  Opciones o;
  // Argument errors end the command before any viewer is created.
  if (std::string error = Leer(argumentos, &o); !error.empty()) return Fallo(error);

  std::string motivo;
  // An offscreen viewer of the requested image size; on failure motivo holds the reason.
  std::unique_ptr<VisorSinPantalla> visor = VisorSinPantalla::Crear(o.ancho, o.alto, &motivo);
  if (!visor) return Fallo(motivo);
  // The viewer's open and selection, then one of its frames.
  trRechazo rechazo;
  if (!visor->Abrir(o.nivel.c_str(), o.bits16, &rechazo, o.materiales))
    return Fallo(o.nivel + ": " + TextoRechazo(rechazo));
  NivelAbierto& nivel = visor->nivel;
  // The aspect comes from the viewer's form size rather than from the image size, which is passed
  // separately to each fitting call.
  const float aspecto = AspectoVentana(kAnchoFormulario, kAltoFormulario);
  if (o.sala || o.todoNivel) {
    // One batch of faces, drawn and framed as an object is.
    NivelDibujado dibujo;
    // The chosen room or the whole level is built into one batch on the viewer's device; a failure
    // leaves its reason in motivo.
    const bool hecho =
        o.sala ? dibujo.ConstruirSala(nivel, *o.sala, &visor->Dispositivo(), &motivo)
               : dibujo.ConstruirNivel(nivel, o.invertido, &visor->Dispositivo(), &motivo);
    if (!hecho) return Fallo(o.nivel + ": " + motivo);
    // A copy, so fitting changes only this frame's view and not o.vista.
    VistaMesh vista = o.vista;
    SeleccionarObjeto(visor->Dispositivo());
    if (o.encuadrar) dibujo.Encuadrar(aspecto, &vista, o.ancho, o.alto);
    // Wireframe is passed as mode 2, otherwise mode 0; the object branch uses the same values.
    dibujo.Dibujar(visor->Dispositivo(), vista, o.alambre ? 2 : 0);
  } else if (!o.mesh) {
    // The first object of that ID in level order, posed whole.
    ObjetoPosado objeto;
    // Posar fails with a reason when no moveable or static has the requested ID.
    if (!Posar(nivel, o, &objeto, &motivo)) return Fallo(o.nivel + ": " + motivo);
    VistaMesh vista = o.vista;
    SeleccionarObjeto(visor->Dispositivo());
    // With an animation, its whole motion, as the Objects window's F: a
    // strip of its frames keeps one view.
    if (o.encuadrar && !o.pose.reposo)
      EncuadrarAnimacion(nivel.nivel, nivel.objetos, objeto.objeto, o.pose.animacion, {},
                         *nivel.lista, aspecto, &vista, o.ancho, o.alto);
    else if (o.encuadrar)
      EncuadrarObjeto(objeto, *nivel.lista, aspecto, &vista, o.ancho, o.alto);
    // Drawn with the level's list, in the pose set by Posar and the view set or fitted above.
    DibujarObjeto(visor->Dispositivo(), vista, objeto, *nivel.lista, o.alambre ? 2 : 0);
  } else {
    // The mesh path keeps its view in the level itself, set before the mesh is chosen, so fitting
    // starts from the turn given.
    nivel.vista = o.vista;
    // ElegirMesh fails for an index the level lacks; the message gives the level's mesh count.
    if (!nivel.ElegirMesh(*o.mesh, &visor->Dispositivo()))
      return Fallo(o.nivel + ": no hay mesh " + std::to_string(*o.mesh) + " (el nivel tiene " +
                   std::to_string(nivel.CantidadMeshes()) + ")");
    // Fitted as the viewer's F key fits it: from the turn given, scale and
    // pan replaced.
    if (o.encuadrar) nivel.Encuadrar(aspecto, o.ancho, o.alto);
    nivel.Dibujar(visor->Dispositivo(), o.alambre ? 2 : 0);
  }
  // Saves whatever the branch above left in the window.
  if (!visor->Ventana().GuardarPNG(o.salida, &motivo))
    return Fallo("no se puede escribir " + o.salida + ": " + motivo);
  // The path reaches stdout only after the PNG was written.
  std::printf("%s\n", o.salida.c_str());
  return kSalidaBien;
}
