// What the viewer does with the device on a selection and on every frame,
// kept here so that the viewer and the headless renderer run the same code.
#pragma once

#include <cstdint>
#include <numbers>
#include <vector>

class dxDevice8;
class dxBufferTextura;
struct trMesh;

// A frame's clear colour, 8 bits a component; magenta as designed.
struct ColorFondo {
  std::uint8_t r = 255, g = 0, b = 255;
  bool operator==(const ColorFondo&) const = default;
};

// The view state every frame draws with.
struct VistaMesh {
  dxBufferTextura* buffer = nullptr;  // the selected mesh's buffer; null draws nothing
  float rotY = 0.0f;                  // yaw, radians
  float rotX = 0.0f;                  // pitch, radians
  float escala = 6.0f;                // uniform scale
  float panX = 0.0f;                  // world units
  float panY = 0.0f;
  ColorFondo fondo;  // what the frame clears to
};

// The camera every selection sets up: the eye kDistanciaOjo units along +Z
// from the mesh's centre; a perspective of kCampoVision radians (vertical)
// from kCercano to kLejano.
constexpr float kDistanciaOjo = 1000.0f;
constexpr float kCampoVision = std::numbers::pi_v<float> / 4;
constexpr float kCercano = 0.1f;
constexpr float kLejano = 3000.0f;

// Outer size of the viewer's main window as designed, and of its viewport
// panel: the projection's aspect comes from the first, images from the second.
constexpr std::int32_t kAnchoFormulario = 956;
constexpr std::int32_t kAltoFormulario = 640;
constexpr std::int32_t kAnchoPanel = 321;
constexpr std::int32_t kAltoPanel = 385;

// The projection's aspect: the main window's outer width divided by its outer
// height in integer arithmetic (956 x 640 gives 1.0). A window taller than
// wide would give 0 and a degenerate projection; it counts as 1 instead.
float AspectoVentana(std::int32_t anchoExterior, std::int32_t altoExterior);

// Start-up settings of the viewport: magenta clear colour and a pi/4
// perspective from 0.1 to 3000 with the given aspect.
void PrepararDispositivo(dxDevice8& dispositivo, float aspecto);

// Points the camera at `mesh`: eye 1000 units along +Z from its centre
// (y negated, as every vertex's), looking at the centre, up +Y.
void SeleccionarMesh(dxDevice8& dispositivo, const trMesh& mesh);

// One frame: clear to `vista.fondo` (the device's clear colour from then
// on) and depth; when `vista.buffer` is set, build its
// world matrix (scale, pitch, yaw, move to the centre of `mesh`, pan) and
// draw it in `modo` (2: untextured wireframe); then present. `mesh` must be
// the record whose buffer is `vista.buffer`.
void DibujarCuadro(dxDevice8& dispositivo, const VistaMesh& vista, const trMesh* mesh,
                   std::int32_t modo = 0);

// The same frame, read back before it is presented: `*rgba` gets its
// ancho x alto RGBA pixels, top row first (dxDevice8::LeerImagen). The frame
// is presented either way; false when it could not be read.
bool CapturarCuadro(dxDevice8& dispositivo, const VistaMesh& vista, const trMesh* mesh,
                    std::int32_t* ancho, std::int32_t* alto, std::vector<std::uint8_t>* rgba,
                    std::int32_t modo = 0);
