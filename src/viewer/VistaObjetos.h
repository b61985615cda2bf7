// What the Objects window shows, without Qt: the open level's objects as
// list entries, the one selected posed whole, its own view and mouse
// accumulator, and its own place on the viewport's device.
//
// The window draws with the device and the pages and buffers the main
// viewport built (dispositivoD3D, nivelAbierto): no second copy of the
// level. Its frames go into an additional swap chain of that device
// (dxDevice8::CrearVentanaAdicional) presenting into the window's own
// viewport, at the viewport's size and with a projection of its aspect;
// each frame puts the device back to its own back buffer and camera.
//
// The object is posed as `export --moveable` places it, then moved so that
// the centre of its box is the origin: the frame's pitch and yaw turn it
// about that centre, and a fitted object stays in view while it turns.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level/trObjetos.h"
#include "level/trSalas.h"
#include "platform/d3d8/d3d8.h"
#include "scene/Cuadro.h"
#include "scene/ObjetoPosado.h"

class dxVentanaAdicional;
class MouseD3D;
class VistaVuelo;

// What a line of the list stands for: an object, the "Rooms (N)" heading
// (not selectable), a room, the whole level.
enum class ClaseEntrada { Objeto, Salas, Sala, Nivel };

// One line of the list: a moveable (in level order) or a static, or a room
// or the level.
struct EntradaObjeto {
  trTipoObjeto tipo = trTipoObjeto::Movible;
  std::int32_t indice = 0;  // in trObjetosNivel::movibles or estaticos; a room's index
  std::uint32_t id = 0;
  // "LARA (0) · LARA_SKIN · 15 piezas", "ROCK_1 (3) · 1 pieza": the name and
  // ID, whose meshes LARA wears when they are another's, the piece count.
  std::string texto;
  ClaseEntrada clase = ClaseEntrada::Objeto;
};

// The moveables in level order, then the statics.
std::vector<EntradaObjeto> EntradasObjetos(const trObjetosNivel& objetos);
// After them: "Rooms (N)", one entry per room ("Room 3 · 412 vértices ·
// 300 caras", an alternate marked "· flipped"), then "Level"; nothing for a
// level without rooms.
std::vector<EntradaObjeto> EntradasSalas(const trSalasNivel& salas);

// Whether `filtro` (blanks around it ignored) is found in the entry's text,
// letters of any case; an empty filter matches everything.
bool CoincideFiltro(const EntradaObjeto& entrada, const std::string& filtro);

class VistaObjetos {
 public:
  VistaObjetos();
  ~VistaObjetos();
  VistaObjetos(const VistaObjetos&) = delete;
  VistaObjetos& operator=(const VistaObjetos&) = delete;

  // Poses object `entrada` of the open level and fits it in a viewport of
  // ancho x alto pixels. False with a Spanish reason, selecting nothing,
  // when it cannot be posed.
  bool Elegir(const EntradaObjeto& entrada, std::int32_t ancho, std::int32_t alto,
              std::string* motivo);
  // Nothing selected (the view stays).
  void Olvidar();
  // The selected moveable again at `pose` (an animation's game frame), its
  // rest pose's box centre kept as the pivot and the view kept. False with
  // a reason, the pose as it was, when it cannot be posed.
  bool Posar(const CuadroMovible& pose, std::string* motivo);
  bool HayObjeto() const { return elegido; }
  const EntradaObjeto& Elegida() const { return entrada; }
  const ObjetoPosado& Objeto() const { return objeto; }
  const VistaMesh& Vista() const { return vista; }

  // F: the object whole and large in ancho x alto from the current turn
  // (turned further when it shows little: EncuadrarPuntos); with
  // `animacion` (one of the selected moveable's), every game frame of it
  // whole (EncuadrarAnimacion). Home: the initial view. The mouse and the
  // zoom's steps go on from the view.
  bool Encuadrar(std::int32_t ancho, std::int32_t alto,
                 std::optional<std::size_t> animacion = std::nullopt);
  void Reiniciar();
  // The keys and the wheel. The turn goes as the main viewport's
  // (NavegarConTeclas), with this window's accumulator; the zoom is this
  // window's own: each 10 pixels (a key, a wheel notch) multiply the scale
  // by kPasoZoom toward smaller coordinates (+, the wheel forward) or
  // divide it by kPasoZoom the other way (-, the wheel back). Steps count
  // from the scale the last fit, reset or selection set, so steps one way
  // and as many the other give that scale back exactly, and no number of
  // steps takes it to 0 (nor past kPasosZoomMaximo either way).
  void Teclas(std::int32_t pixelesRotY, std::int32_t pixelesRotX, std::int32_t pixelesZoom);
  void Rueda(std::int32_t octavosGrado);
  // A drag step to (x, y): `zoom` or `pan` as Ctrl or Shift with the right
  // button, else a turn. The zoom follows the rule of the keys, by the
  // pixels the pointer moved since the last step (whatever the spin factor).
  void Arrastrar(bool zoom, bool pan, std::int32_t x, std::int32_t y);
  void Soltar();
  void PonerFactor(float factor);

  static constexpr double kPasoZoom = 1.25;
  static constexpr std::int64_t kPasosZoomMaximo = 60;

  // One frame into `ventana` (ancho x alto pixels), on the viewer's device
  // with the open level's buffers: the selected object, or only the clear.
  // Nothing without a device or pages. False when nothing was drawn.
  bool Dibujar(IVentanaD3D* ventana, std::int32_t ancho, std::int32_t alto);
  // The same frame, read back as RGBA (Save Picture).
  bool Capturar(IVentanaD3D* ventana, std::int32_t ancho, std::int32_t alto,
                std::int32_t* anchoLeido, std::int32_t* altoLeido, std::vector<std::uint8_t>* rgba);
  // A room or the level (VistaVuelo.h), drawn in place of the object while
  // one is chosen there.
  VistaVuelo& Vuelo() { return *vuelo; }
  const VistaVuelo& Vuelo() const { return *vuelo; }

  // Releases the swap chain; the next frame makes another.
  void Liberar();
  // Frames drawn so far, for tests and measurements.
  long long Cuadros() const { return cuadros; }

 private:
  bool Preparar(IVentanaD3D* ventana, std::int32_t ancho, std::int32_t alto);
  void Terminar();
  void CopiarVistaAlRaton();
  // The scale the view now has becomes the one the zoom's steps count from.
  void BaseZoom();
  // The zoom `pixeles` further (positive: smaller).
  void Zoom(std::int64_t pixeles);

  bool elegido = false;
  EntradaObjeto entrada;
  ObjetoPosado objeto;
  std::array<double, 3> centro{};  // of the rest pose's box
  VistaMesh vista;
  std::unique_ptr<MouseD3D> raton;
  std::int64_t restoRueda = 0;
  float escalaBase = 6.0f;
  std::int64_t zoomAcumulado = 0;  // pixels since escalaBase, positive toward smaller
  bool siguiendoZoom = false;
  std::int32_t ultimoYZoom = 0;
  dxVentanaAdicional* adicional = nullptr;
  IVentanaD3D* ventanaAdicional = nullptr;
  long long cuadros = 0;
  std::unique_ptr<VistaVuelo> vuelo;
};
