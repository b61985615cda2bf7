/*
 * Builds the Objects window's list entries and its text filter, and runs that window's own view of
 * the open level. Choosing an entry poses the object through the scene functions, moves its rest
 * box centre to the origin and fits it; keys, the wheel and drags then move a view of its own
 * through its own MouseD3D accumulator, with the zoom counted in steps from a base scale. Each
 * frame borrows the main viewport's device, pages and mesh list. Preparar makes (or remakes) an
 * additional swap chain for the window and sets this window's projection, the object or the
 * VistaVuelo scene is drawn or read back, and Terminar clears the device's target. Liberar drops
 * the chain, and the destructor calls it.
 */
#include "viewer/VistaObjetos.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "level/Lista_Mesh.h"
#include "render/dxDevice8.h"
#include "scene/DibujoObjeto.h"
#include "scene/Encuadre.h"
#include "scene/Reproduccion.h"
#include "viewer/MouseD3D.h"
#include "viewer/Visor.h"
#include "viewer/VistaVuelo.h"

namespace {
// Only exactly one gives the singular: 0 gives "0 piezas".
std::string Piezas(std::size_t n) { return std::to_string(n) + (n == 1 ? " pieza" : " piezas"); }

std::string Minusculas(std::string texto) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes of multi-byte characters give when char is signed.
  for (char& c : texto) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return texto;
}
}  // namespace

std::vector<EntradaObjeto> EntradasObjetos(const trObjetosNivel& objetos) {
  std::vector<EntradaObjeto> entradas;
  for (std::size_t i = 0; i < objetos.movibles.size(); ++i) {
    const trObjetoMovible& m = objetos.movibles[i];
    std::string texto = m.nombre + " (" + std::to_string(m.id) + ")";
    // The wearer's skin is named only when piel points into movibles; a negative or out-of-range
    // index adds nothing, giving "NAME (ID) · N piezas".
    if (m.piel >= 0 && static_cast<std::size_t>(m.piel) < objetos.movibles.size())
      texto += " · " + objetos.movibles[static_cast<std::size_t>(m.piel)].nombre;
    texto += " · " + Piezas(m.cantidadMeshes);
    // indice is the position in movibles, not the ID, and that is what Elegir poses by.
    entradas.push_back({trTipoObjeto::Movible, static_cast<std::int32_t>(i), m.id, texto});
  }
  for (std::size_t i = 0; i < objetos.estaticos.size(); ++i) {
    const trObjetoEstatico& e = objetos.estaticos[i];
    // A static always counts as one piece.
    entradas.push_back({trTipoObjeto::Estatico, static_cast<std::int32_t>(i), e.id,
                        e.nombre + " (" + std::to_string(e.id) + ") · " + Piezas(1)});
  }
  return entradas;
}

std::vector<EntradaObjeto> EntradasSalas(const trSalasNivel& salas) {
  std::vector<EntradaObjeto> entradas;
  // A level without rooms gets neither the heading nor the "Level" entry.
  if (salas.salas.empty()) return entradas;
  EntradaObjeto cabecera;
  cabecera.clase = ClaseEntrada::Salas;
  // The heading keeps the default tipo and indice; only its clase sets it apart from a selectable
  // line.
  cabecera.texto = "Rooms (" + std::to_string(salas.salas.size()) + ")";
  entradas.push_back(cabecera);
  for (std::size_t i = 0; i < salas.salas.size(); ++i) {
    const trSalaNivel& s = salas.salas[i];
    EntradaObjeto e;
    e.clase = ClaseEntrada::Sala;
    e.indice = static_cast<std::int32_t>(i);
    e.texto = "Room " + std::to_string(i) + " · " + std::to_string(s.vertices.size()) +
              " vértices · " + std::to_string(s.caras.size()) + " caras";
    if (s.esAlterna) e.texto += " · flipped";
    entradas.push_back(e);
  }
  EntradaObjeto nivel;
  nivel.clase = ClaseEntrada::Nivel;
  nivel.texto = "Level";
  entradas.push_back(nivel);
  return entradas;
}

bool CoincideFiltro(const EntradaObjeto& entrada, const std::string& filtro) {
  // Only spaces and tabs are trimmed; a filter made of nothing else matches every entry.
  const auto inicio = filtro.find_first_not_of(" \t");
  if (inicio == std::string::npos) return true;
  const auto fin = filtro.find_last_not_of(" \t");
  // For example, "  Lara\t" becomes "lara", which is found anywhere in "LARA (0) · LARA_SKIN · 15
  // piezas" (a substring match, not a whole-word one).
  const std::string buscado = Minusculas(filtro.substr(inicio, fin - inicio + 1));
  return Minusculas(entrada.texto).find(buscado) != std::string::npos;
}

VistaObjetos::VistaObjetos()
    : raton(std::make_unique<MouseD3D>(0.1f, 6.0f)), vuelo(std::make_unique<VistaVuelo>()) {
  // This is only the starting value: Preparar copies the main viewport's background again before
  // every frame.
  vista.fondo = VistaActual.fondo;
}

VistaObjetos::~VistaObjetos() { Liberar(); }

void VistaObjetos::CopiarVistaAlRaton() {
  // The pan goes into the accumulator divided by 20, and Arrastrar multiplies it back by 20, so
  // both sides stay on one scale.
  raton->PonerValores(vista.rotY, vista.rotX, vista.escala, vista.panX / 20.0f, vista.panY / 20.0f);
  BaseZoom();
}

void VistaObjetos::BaseZoom() {
  escalaBase = vista.escala;
  zoomAcumulado = 0;
}

void VistaObjetos::Zoom(std::int64_t pixeles) {
  // The scale is worked out from the step count, never multiplied step by
  // step, so that going back is exact and rounding cannot pile up.
  constexpr std::int64_t kMaximo = kPasosZoomMaximo * 10;
  // The clamp is ±600 pixels, that is ±60 steps. With escalaBase 6 and 20 pixels accumulated, the
  // scale is 6·1.25⁻² = 3.84; then −20 pixels gives exactly 6 again.
  zoomAcumulado = std::clamp(zoomAcumulado + pixeles, -kMaximo, kMaximo);
  vista.escala = static_cast<float>(
      escalaBase * std::pow(kPasoZoom, -static_cast<double>(zoomAcumulado) / 10.0));
}

namespace {
float Aspecto(std::int32_t ancho, std::int32_t alto) {
  // A zero or negative size falls back to an aspect of 1 instead of dividing by zero.
  return ancho > 0 && alto > 0 ? static_cast<float>(ancho) / static_cast<float>(alto) : 1.0f;
}
}  // namespace

bool VistaObjetos::Elegir(const EntradaObjeto& nueva, std::int32_t ancho, std::int32_t alto,
                          std::string* motivo) {
  // Any selection leaves the room or level view, so the object is what gets drawn.
  vuelo->Olvidar();
  if (listaMeshes == nullptr) {
    Olvidar();
    *motivo = "no hay ningún nivel abierto";
    return false;
  }
  ObjetoPosado posado;
  const bool bien =
      nueva.tipo == trTipoObjeto::Movible
          ? PosarObjetoMovible(nivelActual, nivelAbierto.objetos, nueva.indice, &posado, motivo)
          : PosarObjetoEstatico(nivelAbierto.objetos, nueva.indice, &posado, motivo);
  if (!bien) {
    Olvidar();
    return false;
  }
  // When CentroObjeto fails, the object stays where it was posed and the pivot is the origin,
  // which Posar then reuses.
  centro = {};
  if (CentroObjeto(posado, *listaMeshes, &centro)) CentrarEn(&posado, centro);
  objeto = std::move(posado);
  entrada = nueva;
  elegido = true;
  // A failed fit is ignored here: the selection stands, and the previous view and accumulator stay
  // as they were.
  Encuadrar(ancho, alto);
  return true;
}

bool VistaObjetos::Posar(const CuadroMovible& pose, std::string* motivo) {
  // Statics have no frames to pose, so only a selected moveable is accepted.
  if (!elegido || entrada.tipo != trTipoObjeto::Movible) {
    if (motivo) *motivo = "no hay ningún movible elegido";
    return false;
  }
  // The pivot is the rest pose's centre found in Elegir, so the object does not shift between
  // animation frames.
  return PosarCuadroCentrado(nivelActual, nivelAbierto.objetos, entrada.indice, pose, centro,
                             &objeto, motivo);
}

void VistaObjetos::Olvidar() {
  elegido = false;
  objeto = {};
  entrada = {};
}

bool VistaObjetos::Encuadrar(std::int32_t ancho, std::int32_t alto,
                             std::optional<std::size_t> animacion) {
  if (!elegido || listaMeshes == nullptr) return false;
  const float aspecto = Aspecto(ancho, alto);
  // The animation fit applies only to a moveable; for a static, animacion is ignored and the plain
  // fit is used.
  const bool hecho =
      animacion && entrada.tipo == trTipoObjeto::Movible
          ? EncuadrarAnimacion(nivelActual, nivelAbierto.objetos, entrada.indice, *animacion,
                               centro, *listaMeshes, aspecto, &vista, ancho, alto)
          : EncuadrarObjeto(objeto, *listaMeshes, aspecto, &vista, ancho, alto);
  if (!hecho) return false;
  // This copy lets the next drag go on from the fitted view and restarts the zoom steps from its
  // scale.
  CopiarVistaAlRaton();
  return true;
}

void VistaObjetos::Reiniciar() {
  ReiniciarVista(&vista);
  CopiarVistaAlRaton();
}

void VistaObjetos::Teclas(std::int32_t pixelesRotY, std::int32_t pixelesRotX,
                          std::int32_t pixelesZoom) {
  // The zoom argument is 0 because the zoom is kept here in steps, not in the accumulator.
  raton->Empujar(pixelesRotY, pixelesRotX, 0);
  vista.rotY = raton->RotY();
  vista.rotX = raton->RotX();
  if (pixelesZoom != 0) Zoom(pixelesZoom);
}

void VistaObjetos::Rueda(std::int32_t octavosGrado) {
  // A zoom of 10 pixels of Ctrl-drag per notch, forward closer.
  constexpr std::int64_t kMuesca = 120, kPaso = 10, kMaximo = 100;
  restoRueda += octavosGrado;
  // For example, 180 eighths give one notch and leave 60; another 60 make a second notch. Integer
  // division keeps the sign, so backward turns add up toward −120 in the same way.
  const std::int64_t muescas = std::clamp(restoRueda / kMuesca, -kMaximo, kMaximo);
  restoRueda %= kMuesca;
  // Each forward notch is Zoom(−10), one step, which multiplies the scale by 1.25.
  if (muescas != 0) Zoom(-muescas * kPaso);
}

void VistaObjetos::Arrastrar(bool zoom, bool pan, std::int32_t x, std::int32_t y) {
  if (zoom) {
    // The first step of a zoom drag only records y; after that, moving down by dy pixels zooms by
    // dy. Soltar ends the tracking.
    if (siguiendoZoom) Zoom(static_cast<std::int64_t>(y) - ultimoYZoom);
    ultimoYZoom = y;
    siguiendoZoom = true;
  } else if (pan) {
    vista.panX = 20.0f * raton->AcumularPanX(x);
    vista.panY = 20.0f * raton->AcumularPanY(y);
  } else {
    vista.rotY = raton->AcumularRotY(x);
    vista.rotX = raton->AcumularRotX(y);
  }
}

void VistaObjetos::Soltar() {
  raton->Soltar();
  siguiendoZoom = false;
}

void VistaObjetos::PonerFactor(float factor) { raton->PonerFactor(factor); }

bool VistaObjetos::Preparar(IVentanaD3D* ventana, std::int32_t ancho, std::int32_t alto) {
  // Before any level, or without a device, nothing is made and false is returned.
  if (dispositivoD3D == nullptr || listaMeshes == nullptr || texturasNivel == nullptr ||
      ventana == nullptr || ancho <= 0 || alto <= 0)
    return false;
  // A back buffer of the viewport's size: made again when the window is.
  if (adicional != nullptr &&
      (ventanaAdicional != ventana || adicional->Ancho() != ancho || adicional->Alto() != alto))
    Liberar();
  if (adicional == nullptr) {
    adicional = dispositivoD3D->CrearVentanaAdicional(ventana, ancho, alto);
    ventanaAdicional = ventana;
    // On failure adicional stays null, so the next frame tries again.
    if (adicional == nullptr) return false;
  }
  if (FAILED(dispositivoD3D->PonerDestino(adicional))) return false;
  // This window's aspect replaces the projection the main viewport set on the shared device.
  dispositivoD3D->PonerProyeccion(kCercano, kLejano, Aspecto(ancho, alto), kCampoVision);
  SeleccionarObjeto(*dispositivoD3D);
  vista.fondo = VistaActual.fondo;
  return true;
}

// Call only after Preparar returned true, since it assumes the device exists.
void VistaObjetos::Terminar() { dispositivoD3D->PonerDestino(nullptr); }

bool VistaObjetos::Dibujar(IVentanaD3D* ventana, std::int32_t ancho, std::int32_t alto) {
  if (!Preparar(ventana, ancho, alto)) return false;
  if (vuelo->Activa())
    vuelo->Dibujar(*dispositivoD3D, Aspecto(ancho, alto), vista.fondo);
  else
    DibujarObjeto(*dispositivoD3D, vista, elegido ? objeto : ObjetoPosado{}, *listaMeshes);
  Terminar();
  ++cuadros;
  return true;
}

bool VistaObjetos::Capturar(IVentanaD3D* ventana, std::int32_t ancho, std::int32_t alto,
                            std::int32_t* anchoLeido, std::int32_t* altoLeido,
                            std::vector<std::uint8_t>* rgba) {
  if (!Preparar(ventana, ancho, alto)) return false;
  const bool leido = vuelo->Activa()
                         ? vuelo->Capturar(*dispositivoD3D, Aspecto(ancho, alto), vista.fondo,
                                           anchoLeido, altoLeido, rgba)
                         : CapturarObjeto(*dispositivoD3D, vista, elegido ? objeto : ObjetoPosado{},
                                          *listaMeshes, anchoLeido, altoLeido, rgba);
  Terminar();
  ++cuadros;
  // The frame is counted even when the read-back failed.
  return leido;
}

void VistaObjetos::Liberar() {
  if (adicional == nullptr) return;
  // The target is cleared only when it is this chain, so the device never keeps a deleted target;
  // the null check covers a device already released by LiberarRecursos.
  if (dispositivoD3D != nullptr && dispositivoD3D->Destino() == adicional)
    dispositivoD3D->PonerDestino(nullptr);
  delete adicional;
  adicional = nullptr;
  ventanaAdicional = nullptr;
}
