// What the Objects window shows for a room or the whole level, without Qt:
// the room or the level built on the viewer's device (NivelDibujado) and
// the eye that flies through it (CamaraVuelo). VistaObjetos draws it, in
// place of an object, into the window's own swap chain.
#pragma once

#include <memory>
#include <string>

#include "scene/CamaraVuelo.h"
#include "scene/Cuadro.h"
#include "viewer/VistaObjetos.h"

class NivelDibujado;
class dxDevice8;

class VistaVuelo {
 public:
  VistaVuelo();
  ~VistaVuelo();
  VistaVuelo(const VistaVuelo&) = delete;
  VistaVuelo& operator=(const VistaVuelo&) = delete;

  // Builds room `entrada.indice` (ClaseEntrada::Sala) or the level
  // (ClaseEntrada::Nivel, flipped with `invertido`) of the open level on
  // the viewer's device and shows it whole with the projection's
  // `aspecto`. False with a Spanish reason, choosing nothing, otherwise.
  bool Elegir(const EntradaObjeto& entrada, bool invertido, float aspecto, std::string* motivo);
  // Builds what is chosen again (the level in the state `invertido` says;
  // pages or materials changed), the eye kept. False when nothing is chosen
  // or it cannot be built (nothing chosen then).
  bool Reconstruir(bool invertido, std::string* motivo);
  // Nothing chosen; what was built on the device goes.
  void Olvidar();
  bool Activa() const { return dibujo != nullptr; }
  const EntradaObjeto& Elegida() const { return entrada; }
  bool Invertido() const { return invertido; }
  const NivelDibujado* Dibujo() const { return dibujo.get(); }
  CamaraVuelo& Camara() { return camara; }
  const CamaraVuelo& Camara() const { return camara; }

  // F: the whole; Home: at LARA's item when the level places her, else the
  // whole.
  void Entero(float aspecto);
  void Inicio(float aspecto);

  // One frame of what is chosen through the eye into the device's current
  // destination (cleared to `fondo`), presented; Capturar reads it back
  // first. Nothing when nothing is chosen.
  void Dibujar(dxDevice8& dispositivo, float aspecto, const ColorFondo& fondo) const;
  bool Capturar(dxDevice8& dispositivo, float aspecto, const ColorFondo& fondo, std::int32_t* ancho,
                std::int32_t* alto, std::vector<std::uint8_t>* rgba) const;

 private:
  bool Construir(const EntradaObjeto& e, bool alInvertido, std::string* motivo);

  EntradaObjeto entrada;
  bool invertido = false;
  std::unique_ptr<NivelDibujado> dibujo;
  CamaraVuelo camara;
};
