#include "scene/CamaraVuelo.h"

#include <algorithm>
#include <cmath>

#include "geometry/dxLoteCaras.h"
#include "level/trColocacion.h"
#include "level/trSalas.h"
#include "render/dxDevice8.h"
#include "scene/Cuadro.h"
#include "scene/NivelDibujado.h"

namespace {
Punto3 Centro(const Punto3& a, const Punto3& b) {
  return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

float Radio(const Punto3& a, const Punto3& b) {
  const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
}
}  // namespace

void CamaraVuelo::PonerCaja(const Punto3& menorNuevo, const Punto3& mayorNuevo) {
  menor = menorNuevo;
  mayor = mayorNuevo;
}

Punto3 CamaraVuelo::Frente() const {
  const float c = std::cos(cabeceo);
  return {std::sin(guinada) * c, std::sin(cabeceo), std::cos(guinada) * c};
}

bool CamaraVuelo::Mover(const TeclasVuelo& teclas, double segundos) {
  if (!teclas.Alguna() || !(segundos > 0)) return false;
  const Punto3 frente = Frente();
  // Level, a quarter turn clockwise from the look seen from above.
  const Punto3 derecha{std::cos(guinada), 0, -std::sin(guinada)};
  const float adelante = static_cast<float>(teclas.adelante) - static_cast<float>(teclas.atras);
  const float lado = static_cast<float>(teclas.derecha) - static_cast<float>(teclas.izquierda);
  const float alto = static_cast<float>(teclas.arriba) - static_cast<float>(teclas.abajo);
  const float paso =
      velocidad * (teclas.rapido ? kFactorRapido : 1.0f) * static_cast<float>(segundos);
  for (int k = 0; k < 3; ++k)
    ojo[k] += paso * (adelante * frente[k] + lado * derecha[k] + (k == 1 ? alto : 0.0f));
  return adelante != 0 || lado != 0 || alto != 0;
}

void CamaraVuelo::Mirar(float dx, float dy) {
  constexpr float kVuelta = 6.283185307179586f;
  guinada = std::remainder(guinada + dx * kRadianesPorPixel, kVuelta);
  cabeceo = std::clamp(cabeceo - dy * kRadianesPorPixel, -kCabeceoMaximo, kCabeceoMaximo);
}

void CamaraVuelo::Rueda(std::int32_t octavosGrado) {
  constexpr std::int32_t kMuesca = 120;
  restoRueda = std::clamp(restoRueda + octavosGrado, -100 * kMuesca, 100 * kMuesca);
  const std::int32_t muescas = restoRueda / kMuesca;
  restoRueda %= kMuesca;
  velocidad = std::clamp(velocidad * std::pow(kPasoVelocidad, static_cast<float>(muescas)),
                         kVelocidadMinima, kVelocidadMaxima);
}

void CamaraVuelo::Entero(float aspecto) {
  const Punto3 centro = Centro(menor, mayor);
  const float radio = std::max(Radio(menor, mayor), 1.0f);
  const float mitadVertical = kCampoVision / 2;
  const float mitadHorizontal = std::atan(std::tan(mitadVertical) * std::max(aspecto, 0.01f));
  const float distancia = radio / std::sin(std::min(mitadVertical, mitadHorizontal));
  cabeceo = kCabeceoEntero;
  const Punto3 frente = Frente();
  for (int k = 0; k < 3; ++k) ojo[k] = centro[k] - distancia * frente[k];
}

bool CamaraVuelo::Inicio(const trSalasNivel& salas, const std::array<double, 3>& origen) {
  for (const trItemNivel& it : salas.items) {
    if (it.tipo != 0) continue;
    // Placed as the level draws her: her front (+z) turned by her angle.
    const trMatriz lugar = MatrizDeLugar(Lugar(it), origen);
    guinada = static_cast<float>(std::atan2(lugar[8], lugar[10]));
    cabeceo = 0.0f;
    ojo = {static_cast<float>(lugar[12]) + kAvanceOjoLara * std::sin(guinada),
           -static_cast<float>(lugar[13]) + kAlturaOjoLara,
           static_cast<float>(lugar[14]) + kAvanceOjoLara * std::cos(guinada)};
    return true;
  }
  return false;
}

float CamaraVuelo::Lejano() const {
  float mayorDistancia = 0;
  for (int esquina = 0; esquina < 8; ++esquina) {
    float d2 = 0;
    for (int k = 0; k < 3; ++k) {
      const float c = (esquina >> k) & 1 ? mayor[k] : menor[k];
      d2 += (c - ojo[k]) * (c - ojo[k]);
    }
    mayorDistancia = std::max(mayorDistancia, std::sqrt(d2));
  }
  return std::max(mayorDistancia * 1.01f + 16.0f, 1024.0f);
}

float CamaraVuelo::Cercano() const { return std::max(8.0f, Lejano() / 8192.0f); }

void CamaraVuelo::Aplicar(dxDevice8& dispositivo, float aspecto) const {
  dispositivo.PonerProyeccion(Cercano(), Lejano(), aspecto, kCampoVision);
  // A target far along the look, so that the eye's rounding far from the
  // origin does not turn it.
  constexpr float kAlcance = 4096.0f;
  const Punto3 f = Frente();
  dispositivo.PonerOjo(ojo[0], ojo[1], ojo[2]);
  dispositivo.PonerObjetivo(ojo[0] + kAlcance * f[0], ojo[1] + kAlcance * f[1],
                            ojo[2] + kAlcance * f[2]);
}

bool CajaDibujo(const NivelDibujado& dibujo, Punto3* menor, Punto3* mayor) {
  const auto& v = dibujo.Lote().Vertices();
  if (v.empty()) return false;
  *menor = {v[0].x, v[0].y, v[0].z};
  *mayor = *menor;
  for (const dxVerticeTexColor& p : v) {
    const Punto3 q{p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      (*menor)[k] = std::min((*menor)[k], q[k]);
      (*mayor)[k] = std::max((*mayor)[k], q[k]);
    }
  }
  return true;
}
