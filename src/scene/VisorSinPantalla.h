// VisorSinPantalla: the viewer without a screen, for the tools and the
// benchmarks. An offscreen EGL window, the OpenGL implementation of the
// Direct3D layer installed for it, the context and the device set up as the
// viewer's start-up sets them (magenta clear, pi/4 projection with the
// designed window's aspect), and one opened level drawn with the viewer's
// own selection and frame.
//
//   auto visor = VisorSinPantalla::Crear(321, 385, &motivo);   // null: no GL
//   visor->Abrir("x.tr4", /*paginas16=*/false, &rechazo);
//   visor->nivel.ElegirMesh(4, &visor->Dispositivo());
//   visor->nivel.Dibujar(visor->Dispositivo());
//   visor->Ventana().GuardarPNG("m.png");
//
// The level is released before the device (its buffers and pages were
// created on it), the device before the window.
#pragma once

#include <memory>
#include <string>

#include "platform/d3d8/d3d8.h"
#include "platform/gl/VentanaEGL.h"
#include "render/dxDevice8.h"
#include "render/dxMain.h"
#include "scene/NivelAbierto.h"

class VisorSinPantalla {
 public:
  // Null when EGL, OpenGL 3.3 or the device cannot be had; `motivo` then
  // says why, in Spanish. One at a time: it installs the process's
  // Direct3D factory for its lifetime.
  static std::unique_ptr<VisorSinPantalla> Crear(int ancho, int alto, std::string* motivo);
  ~VisorSinPantalla();
  VisorSinPantalla(const VisorSinPantalla&) = delete;
  VisorSinPantalla& operator=(const VisorSinPantalla&) = delete;

  // Opens `archivo` into `nivel` and builds its pages (32 bits when the
  // device supports them and `paginas16` is false, else 16) and buffers,
  // with the game's materials when `materiales` (alpha pages then). False
  // when the file is refused, with `*rechazo` saying why.
  bool Abrir(const char* archivo, bool paginas16, trRechazo* rechazo, bool materiales = false);

  VentanaEGL& Ventana() { return *ventana_; }
  dxDevice8& Dispositivo() { return *dispositivo_; }
  dxMain& Contexto() { return contexto_; }

 private:
  VisorSinPantalla() = default;

  // Declared in creation order; the destructor closes the level first.
  std::unique_ptr<VentanaEGL> ventana_;
  std::unique_ptr<FabricaD3D8Temporal> fabrica_;
  dxMain contexto_;
  std::unique_ptr<dxDevice8> dispositivo_;

 public:
  NivelAbierto nivel;
};
