// libFuzzer target for the whole open path, as the viewer takes a file: the
// reader, the mesh list and the objects (NivelAbierto), the 32-bit and the
// 16-bit pages, the conversion and upload, and for a few meshes the
// selection, the fit and one frame, and for a few objects the pose, the
// fit and the object frame, then a few rooms and the whole level in both
// states (rooms, placed statics, items) built, fitted and drawn, all on the
// recording Direct3D
// implementation (no OpenGL). ASan and UBSan are the judges.

#include <cstddef>
#include <cstdint>

#include "platform/grabacion/GrabacionD3D8.h"
#include "render/dxDevice8.h"
#include "render/dxMain.h"
#include "scene/Cuadro.h"
#include "scene/DibujoObjeto.h"
#include "scene/NivelAbierto.h"
#include "scene/NivelDibujado.h"

namespace {
// A frame per mesh costs little, but a level may hold thousands.
constexpr std::int32_t kMeshesDibujados = 8;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
  GrabacionD3D8 grabacion;
  FabricaD3D8Temporal instalada(grabacion.Fabrica());
  dxMain contexto;
  dxDevice8* dispositivo = nullptr;
  contexto.CrearContexto();
  contexto.CrearDispositivo(nullptr, true, &dispositivo);
  {
    NivelAbierto nivel;
    // The input's first byte picks the page depth; the rest is the file.
    const bool paginas32 = tamano > 0 && (datos[0] & 1) != 0;
    if (tamano > 0 && nivel.AbrirMemoria(datos + 1, tamano - 1, nullptr)) {
      PrepararDispositivo(*dispositivo, AspectoVentana(kAnchoFormulario, kAltoFormulario));
      nivel.ConstruirPaginasYMeshes(dispositivo, paginas32);
      for (std::int32_t i = 0; i < nivel.CantidadMeshes() && i < kMeshesDibujados; ++i) {
        nivel.ElegirMesh(i, dispositivo);
        nivel.Dibujar(*dispositivo);
        nivel.Encuadrar(1.0f);
        nivel.Dibujar(*dispositivo, 2);
      }
      // A few whole objects: posed, fitted and drawn by the object frame.
      const auto objetos =
          static_cast<std::int32_t>(nivel.objetos.movibles.size() + nivel.objetos.estaticos.size());
      for (std::int32_t i = 0; i < objetos && i < kMeshesDibujados; ++i) {
        ObjetoPosado objeto;
        const auto movibles = static_cast<std::int32_t>(nivel.objetos.movibles.size());
        const bool posado =
            i < movibles ? PosarObjetoMovible(nivel.nivel, nivel.objetos, i, &objeto, nullptr)
                         : PosarObjetoEstatico(nivel.objetos, i - movibles, &objeto, nullptr);
        if (!posado) continue;
        VistaMesh vista;
        SeleccionarObjeto(*dispositivo);
        EncuadrarObjeto(objeto, *nivel.lista, 1.0f, &vista);
        DibujarObjeto(*dispositivo, vista, objeto, *nivel.lista);
      }
      // A few rooms alone, then the level normal and flipped.
      const auto salas = static_cast<std::int32_t>(nivel.salas.salas.size());
      for (std::int32_t i = 0; i <= salas && i < kMeshesDibujados; ++i) {
        NivelDibujado dibujo;
        VistaMesh vista;
        SeleccionarObjeto(*dispositivo);
        if (!dibujo.ConstruirSala(nivel, i, dispositivo, nullptr)) continue;
        dibujo.Encuadrar(1.0f, &vista);
        dibujo.Dibujar(*dispositivo, vista);
      }
      for (bool invertido : {false, true}) {
        NivelDibujado dibujo;
        VistaMesh vista;
        if (!dibujo.ConstruirNivel(nivel, invertido, dispositivo, nullptr)) continue;
        dibujo.Encuadrar(1.0f, &vista);
        dibujo.Dibujar(*dispositivo, vista);
        dibujo.Dibujar(*dispositivo, vista, 2);
      }
    }
  }  // the level goes before the device, as in the viewer
  delete dispositivo;
  grabacion.LiberarRestantes();
  return 0;
}
