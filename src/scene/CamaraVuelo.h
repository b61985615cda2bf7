// CamaraVuelo: an eye that flies through a room or the whole level as
// NivelDibujado builds them, in that batch's space (game units, y up: the
// game's y negated; the origin where NivelDibujado::origen says).
//
//   CamaraVuelo camara;
//   camara.PonerCaja(menor, mayor);            // what was built
//   camara.Entero(aspecto);                    // F: the whole in view
//   camara.Mover(teclasPulsadas, segundos);    // W/A/S/D/Q/E held that long
//   camara.Mirar(dx, dy);                      // a drag of that many pixels
//   camara.Aplicar(disp, aspecto);             // the device's eye and projection
//
// The eye looks along its yaw (about y, 0 looking along +z, growing toward
// +x) and pitch (positive up, kept short of straight up or down); forward
// and back follow the look, pitch included; left and right stay level;
// down and up go along y. Speeds are game units a second (1024 a floor
// square).
#pragma once

#include <array>
#include <cstdint>

class NivelDibujado;
class dxDevice8;
struct trSalasNivel;

// The keys held down, as flags.
struct TeclasVuelo {
  bool adelante = false, atras = false;
  bool izquierda = false, derecha = false;
  bool abajo = false, arriba = false;
  bool rapido = false;  // Shift
  bool Alguna() const { return adelante || atras || izquierda || derecha || abajo || arriba; }
};

// What the speed starts at, how much each wheel notch multiplies it by,
// its bounds, and how much Shift multiplies it by.
constexpr float kVelocidadVuelo = 2048.0f;
constexpr float kPasoVelocidad = 1.25f;
constexpr float kVelocidadMinima = 128.0f, kVelocidadMaxima = 131072.0f;
constexpr float kFactorRapido = 4.0f;
// Radians of turn per pixel of drag, and the pitch's bound.
constexpr float kRadianesPorPixel = 0.005f;
constexpr float kCabeceoMaximo = 1.55f;
// Where the eye stands at Home: so high over LARA's item (her feet) and so
// far ahead of it along her angle, game units: about her eyes, clear of
// her own pieces.
constexpr float kAlturaOjoLara = 680.0f;
constexpr float kAvanceOjoLara = 192.0f;

using Punto3 = std::array<float, 3>;

class CamaraVuelo {
 public:
  // The box of what is drawn (its vertices' least and greatest x, y, z).
  void PonerCaja(const Punto3& menor, const Punto3& mayor);
  const Punto3& Menor() const { return menor; }
  const Punto3& Mayor() const { return mayor; }

  // Moves the eye as `teclas` held for `segundos` do; false when nothing
  // moved (no key, no time).
  bool Mover(const TeclasVuelo& teclas, double segundos);
  // Looks around as a drag of (dx, dy) pixels: right turns right, down
  // looks down.
  void Mirar(float dx, float dy);
  // The wheel, in eighths of a degree (120 a notch, forward faster);
  // smaller turns add up.
  void Rueda(std::int32_t octavosGrado);
  // F: the whole box in view with the projection's `aspecto`, from the
  // current yaw and looking down at kCabeceoEntero.
  void Entero(float aspecto);
  // Home: the eye kAlturaOjoLara over LARA's item (moveable id 0) and
  // kAvanceOjoLara ahead of it, looking along her angle, level; `origen` is where the batch's
  // origin is in the world. False, changing nothing, when the level places no LARA.
  bool Inicio(const trSalasNivel& salas, const std::array<double, 3>& origen);

  // The point one unit ahead of the eye along the look.
  Punto3 Frente() const;
  // The projection's near and far planes: the far one past the farthest
  // corner of the box from the eye.
  float Cercano() const;
  float Lejano() const;
  // The device's projection (kCampoVision, `aspecto`) and camera for a
  // frame through this eye; the frame's world matrix is the identity.
  void Aplicar(dxDevice8& dispositivo, float aspecto) const;

  Punto3 ojo{0, 0, 0};
  float guinada = 0.0f;  // yaw
  float cabeceo = 0.0f;  // pitch
  float velocidad = kVelocidadVuelo;

 private:
  Punto3 menor{0, 0, 0}, mayor{0, 0, 0};
  std::int32_t restoRueda = 0;
};

// The box of the vertices `dibujo` built, in its space; false for none.
bool CajaDibujo(const NivelDibujado& dibujo, Punto3* menor, Punto3* mayor);

// The pitch F looks down at.
constexpr float kCabeceoEntero = -0.5f;
