/*
 * Sets the projection once, aims the camera at a selected mesh's centre, then draws each frame of
 * that mesh's buffer with the view's scale, turn and pan. The frame moves the mesh to the same
 * centre the camera looks at, and capture differs from drawing only by a read-back before the
 * present.
 */
#include "scene/Cuadro.h"

#include "geometry/dxBufferTextura.h"
#include "level/trMesh.h"
#include "render/dxDevice8.h"

// Integer division truncates, so 2000 x 640 gives 3, not 3.125. A zero or negative height returns
// 1 before anything is divided.
float AspectoVentana(std::int32_t anchoExterior, std::int32_t altoExterior) {
  if (altoExterior <= 0) return 1.0f;
  const std::int32_t cociente = anchoExterior / altoExterior;
  return cociente > 0 ? static_cast<float>(cociente) : 1.0f;
}

void PrepararDispositivo(dxDevice8& dispositivo, float aspecto) {
  dispositivo.PonerColorFondo(255, 0, 255);
  dispositivo.PonerProyeccion(kCercano, kLejano, aspecto, kCampoVision);
}

void SeleccionarMesh(dxDevice8& dispositivo, const trMesh& mesh) {
  // Formed as integers: an int16 negated or plus 1000 cannot overflow.
  const std::int32_t cx = mesh.centroX, cy = -static_cast<std::int32_t>(mesh.centroY),
                     cz = mesh.centroZ;
  // The y here is negated as in the frame's move to the centre, so the target is the point where
  // the mesh is drawn.
  dispositivo.PonerOjo(static_cast<float>(cx), static_cast<float>(cy),
                       static_cast<float>(cz) + kDistanciaOjo);
  dispositivo.PonerObjetivo(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz));
}

namespace {
// A frame up to its present.
void Dibujar(dxDevice8& dispositivo, const VistaMesh& vista, const trMesh* mesh,
             std::int32_t modo) {
  // The clear colour is set on every frame, so a change to vista.fondo shows on the next one.
  dispositivo.PonerColorFondo(vista.fondo.r, vista.fondo.g, vista.fondo.b);
  dispositivo.Limpiar(true);
  if (vista.buffer != nullptr && mesh != nullptr) {
    dxBufferTextura& b = *vista.buffer;
    // Each call multiplies in front, so the mesh is scaled first, then
    // pitched, yawed, moved to its centre and panned last.
    b.Trasladar(vista.panX, vista.panY, 0);
    b.Trasladar(static_cast<float>(mesh->centroX),
                static_cast<float>(-static_cast<std::int32_t>(mesh->centroY)),
                static_cast<float>(mesh->centroZ));
    b.RotarY(vista.rotY);
    b.RotarX(vista.rotX);
    b.Escalar(vista.escala);
    dispositivo.DibujarBuffer(&b, modo);
  }
}
}  // namespace

void DibujarCuadro(dxDevice8& dispositivo, const VistaMesh& vista, const trMesh* mesh,
                   std::int32_t modo) {
  Dibujar(dispositivo, vista, mesh, modo);
  dispositivo.Presentar();
}

bool CapturarCuadro(dxDevice8& dispositivo, const VistaMesh& vista, const trMesh* mesh,
                    std::int32_t* ancho, std::int32_t* alto, std::vector<std::uint8_t>* rgba,
                    std::int32_t modo) {
  Dibujar(dispositivo, vista, mesh, modo);
  const bool leido = dispositivo.LeerImagen(ancho, alto, rgba);
  dispositivo.Presentar();
  return leido;
}
