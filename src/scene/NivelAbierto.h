// NivelAbierto: one opened level and everything built from it, in the one
// place where the open sequence lives.
//
//   NivelAbierto nivel;                       // long-lived; reopened in place
//   nivel.Abrir("x.tr4", &rechazo);           // record + mesh list, or nothing
//   nivel.ConstruirPaginasYMeshes(&disp, contexto.SoportaTextura(D3DFMT_X8R8G8B8));
//   nivel.ElegirMesh(3, &disp);               // camera + selected buffer
//   nivel.Dibujar(disp);                      // one frame with `vista`
//   nivel.ReconstruirConMateriales(&disp, true);  // same mesh and view, game materials
//   nivel.Cerrar();                           // selection, list, pages
//
// It owns the level record, its mesh list (with the per-mesh polygon buffers)
// and its page set, and holds the view state the frames draw with. It does
// not own the device: the caller destroys the device only after Cerrar (or
// the destructor) has released the buffers and pages created on it.
//
// What nothing reads after it is used goes at once: chunks 3 and 4 of the
// record when the level is read (the sections hold what chunk 4 held), and
// chunk 2 when 32-bit pages are built from chunk 1. Their size fields keep
// the inflated sizes, and the record keeps chunks 2 and 3 compressed as
// read, so `nivel` can still be written back (EscribirNivel).
//
// Release order: the selection points into the list, and the list's buffers
// refer to the page textures, so Cerrar clears the selection, destroys the
// list and then the page set. The record goes with the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "level/trNivel.h"
#include "level/trObjetos.h"
#include "level/trSalas.h"
#include "scene/Cuadro.h"

class dxDevice8;
class Lista_Mesh;
class trTextura;
struct trMesh;

class NivelAbierto {
 public:
  NivelAbierto() = default;
  ~NivelAbierto();
  NivelAbierto(const NivelAbierto&) = delete;
  NivelAbierto& operator=(const NivelAbierto&) = delete;

  // Reads the file at `ruta` and builds its mesh list aside; the open level is
  // replaced only when the file was read (a level without mesh data gets an
  // empty list, never none). On success the old level is released as Cerrar
  // does and `nivel` and `lista` hold the new one, with no pages yet and
  // nothing selected; the view's turn, scale and pan stay as they were. On
  // failure nothing changes and `*rechazo` (when given) says why (see
  // trRechazo.h). Safe on untrusted files.
  bool Abrir(const char* ruta, trRechazo* rechazo);

  // The same for a whole level file held in memory (`datos` stays the
  // caller's and is not kept); `archivo` is then empty.
  bool AbrirMemoria(const std::uint8_t* datos, std::size_t longitud, trRechazo* rechazo);

  // Builds the open level's texture pages on `dispositivo` (32-bit or
  // 16-bit) and converts every mesh into a polygon buffer uploaded through
  // it. Once per open: later calls, and calls without a level or a device,
  // do nothing. With `materiales` the pages keep their cut-outs and the
  // faces their game materials (trTextura, OpcionesConversion); the caller
  // has checked that the device supports the alpha page format
  // (D3DFMT_A8R8G8B8 for 32 bits, D3DFMT_A1R5G5B5 for 16).
  void ConstruirPaginasYMeshes(dxDevice8* dispositivo, bool paginas32, bool materiales = false);

  // Builds the pages and buffers of the open level again on `dispositivo`,
  // with or without the game's materials, at the depth they were built
  // with; the same mesh stays selected (its new buffer in `vista.buffer`)
  // and the view keeps its turn, scale and pan. The old buffers go before
  // the old pages they refer to. The caller draws the next frame. False,
  // changing nothing, before the pages were built or without a device.
  bool ReconstruirConMateriales(dxDevice8* dispositivo, bool materiales);
  // Whether the pages and buffers built carry the game's materials.
  bool Materiales() const { return materiales_; }

  // The two halves of ConstruirPaginasYMeshes, for a caller that times them
  // apart: the pages (once per open, as above), then the conversion, which
  // does nothing without pages or once it has run.
  void ConstruirPaginas(dxDevice8* dispositivo, bool paginas32, bool materiales = false);
  void ConstruirMeshes(dxDevice8* dispositivo);

  // Number of meshes of the open level; 0 before any.
  std::int32_t CantidadMeshes() const;

  // Selects mesh `elegida`: its record becomes `mesh`, its buffer
  // `vista.buffer`, and the camera looks at it when a device is given. An
  // index with no mesh changes nothing and returns false.
  bool ElegirMesh(std::int32_t elegida, dxDevice8* dispositivo);

  // Fits the selected mesh in the view (EncuadrarMesh with the projection's
  // `aspecto` and the viewport's `ancho` x `alto` pixels); false with nothing
  // selected or a mesh of no extent.
  bool Encuadrar(float aspecto, int ancho = kAnchoPanel, int alto = kAltoPanel);

  // One frame of the selected mesh with `vista` (see DibujarCuadro).
  void Dibujar(dxDevice8& dispositivo, std::int32_t modo = 0) const;
  // The same frame, read back as RGBA pixels (see CapturarCuadro).
  bool Capturar(dxDevice8& dispositivo, std::int32_t* ancho, std::int32_t* alto,
                std::vector<std::uint8_t>* rgba) const;

  // Clears the selection, then destroys the list and the page set. Running
  // it again finds nothing to release.
  void Cerrar();

  // The parts, as the viewer's globals name them.
  trNivel nivel;                 // the record every open reads into
  Lista_Mesh* lista = nullptr;   // owned; null before the first open
  trTextura* paginas = nullptr;  // owned; null until pages are built
  trMesh* mesh = nullptr;        // the selected record, in `lista`; not owned
  std::int32_t indice = -1;      // its index; -1 with nothing selected
  std::string archivo;           // the path the open level was read from
  trObjetosNivel objetos;        // its moveables and statics, and each mesh's users
  trSalasNivel salas;            // its rooms, the statics placed in them, its items
  VistaMesh vista;               // what every frame draws with

 private:
  void Reemplazar(trNivel&& leido);

  // How the pages and buffers there are were built.
  bool paginas32_ = true;
  bool materiales_ = false;
  bool convertidos = false;  // the meshes of the current pages are converted
};
