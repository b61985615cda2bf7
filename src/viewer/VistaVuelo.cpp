#include "viewer/VistaVuelo.h"

#include "render/dxDevice8.h"
#include "scene/NivelDibujado.h"
#include "viewer/Visor.h"

VistaVuelo::VistaVuelo() = default;
VistaVuelo::~VistaVuelo() = default;

bool VistaVuelo::Construir(const EntradaObjeto& e, bool alInvertido, std::string* motivo) {
  if (listaMeshes == nullptr) {
    *motivo = "no hay ningún nivel abierto";
    return false;
  }
  auto nuevo = std::make_unique<NivelDibujado>();
  const bool bien =
      e.clase == ClaseEntrada::Sala
          ? nuevo->ConstruirSala(nivelAbierto, e.indice, dispositivoD3D, motivo)
          : e.clase == ClaseEntrada::Nivel &&
                nuevo->ConstruirNivel(nivelAbierto, alInvertido, dispositivoD3D, motivo);
  if (!bien) {
    if (motivo->empty()) *motivo = "no es una sala ni el nivel";
    return false;
  }
  Punto3 menor{}, mayor{};
  if (!CajaDibujo(*nuevo, &menor, &mayor)) menor = mayor = {0, 0, 0};
  camara.PonerCaja(menor, mayor);
  dibujo = std::move(nuevo);
  entrada = e;
  invertido = alInvertido;
  return true;
}

bool VistaVuelo::Elegir(const EntradaObjeto& e, bool alInvertido, float aspecto,
                        std::string* motivo) {
  Olvidar();
  if (!Construir(e, alInvertido, motivo)) return false;
  const float velocidad = camara.velocidad;
  camara = CamaraVuelo{};
  camara.velocidad = velocidad;
  Punto3 menor{}, mayor{};
  if (CajaDibujo(*dibujo, &menor, &mayor)) camara.PonerCaja(menor, mayor);
  Entero(aspecto);
  return true;
}

bool VistaVuelo::Reconstruir(bool alInvertido, std::string* motivo) {
  if (!Activa()) return false;
  const EntradaObjeto e = entrada;
  const CamaraVuelo ojo = camara;
  dibujo.reset();
  if (!Construir(e, alInvertido, motivo)) {
    Olvidar();
    return false;
  }
  const Punto3 menor = camara.Menor(), mayor = camara.Mayor();
  camara = ojo;
  camara.PonerCaja(menor, mayor);
  return true;
}

void VistaVuelo::Olvidar() {
  dibujo.reset();
  entrada = {};
}

void VistaVuelo::Entero(float aspecto) { camara.Entero(aspecto); }

void VistaVuelo::Inicio(float aspecto) {
  if (!Activa() || !camara.Inicio(nivelAbierto.salas, dibujo->origen)) camara.Entero(aspecto);
}

namespace {
VistaMesh VistaFija(const ColorFondo& fondo) {
  VistaMesh v;
  v.escala = 1.0f;
  v.fondo = fondo;
  return v;
}
}  // namespace

void VistaVuelo::Dibujar(dxDevice8& dispositivo, float aspecto, const ColorFondo& fondo) const {
  if (!Activa()) return;
  camara.Aplicar(dispositivo, aspecto);
  dibujo->Dibujar(dispositivo, VistaFija(fondo));
}

bool VistaVuelo::Capturar(dxDevice8& dispositivo, float aspecto, const ColorFondo& fondo,
                          std::int32_t* ancho, std::int32_t* alto,
                          std::vector<std::uint8_t>* rgba) const {
  if (!Activa()) return false;
  camara.Aplicar(dispositivo, aspecto);
  return dibujo->Capturar(dispositivo, VistaFija(fondo), ancho, alto, rgba);
}
