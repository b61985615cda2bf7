#include "scene/VisorSinPantalla.h"

#include "platform/gl/D3D8GL.h"

std::unique_ptr<VisorSinPantalla> VisorSinPantalla::Crear(int ancho, int alto,
                                                          std::string* motivo) {
  std::unique_ptr<VisorSinPantalla> visor(new VisorSinPantalla());
  std::string porque;
  visor->ventana_ = VentanaEGL::Crear(ancho, alto, &porque);
  if (!visor->ventana_) {
    if (motivo != nullptr) *motivo = "no se puede dibujar sin OpenGL 3.3: " + porque;
    return nullptr;
  }
  visor->fabrica_ = std::make_unique<FabricaD3D8Temporal>(FabricaD3D8GL(visor->ventana_.get()));
  dxDevice8* creado = nullptr;
  visor->contexto_.CrearContexto();
  visor->contexto_.CrearDispositivo(visor->ventana_.get(), true, &creado);
  visor->dispositivo_.reset(creado);
  if (!visor->dispositivo_ || visor->dispositivo_->Dispositivo() == nullptr) {
    if (motivo != nullptr) *motivo = "no se pudo crear el dispositivo de dibujo";
    return nullptr;
  }
  PrepararDispositivo(*visor->dispositivo_, AspectoVentana(kAnchoFormulario, kAltoFormulario));
  return visor;
}

VisorSinPantalla::~VisorSinPantalla() { nivel.Cerrar(); }

bool VisorSinPantalla::Abrir(const char* archivo, bool paginas16, trRechazo* rechazo,
                             bool materiales) {
  if (!nivel.Abrir(archivo, rechazo)) return false;
  const D3DFORMAT formato32 = materiales ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  nivel.ConstruirPaginasYMeshes(dispositivo_.get(),
                                !paginas16 && contexto_.SoportaTextura(formato32), materiales);
  return true;
}
