// Drawing a whole object: the one frame the CLI, the windows, Save Picture
// and the benchmarks draw a posed object with.
//
//   ObjetoPosado objeto;
//   PosarObjetoMovible(nivel.nivel, nivel.objetos, 3, &objeto, &motivo);
//   SeleccionarObjeto(disp);                                  // the camera
//   EncuadrarObjeto(objeto, *nivel.lista, aspecto, &vista);   // optional
//   DibujarObjeto(disp, vista, objeto, *nivel.lista);         // one frame
//
// The object frame is the mesh frame (Cuadro.h) for a mesh whose centre is
// (0, 0, 0) and whose vertices are the object's posed vertices: y negated,
// then scale, pitch, yaw and pan, the eye kDistanciaOjo in front of the
// origin looking at it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/Cuadro.h"
#include "scene/ObjetoPosado.h"

class dxDevice8;
class Lista_Mesh;

// Points the camera at the object frame's origin: eye kDistanciaOjo along
// +Z, up +Y.
void SeleccionarObjeto(dxDevice8& dispositivo);

// The view's part of a frame's world matrix, applied after the placement of
// what is drawn: `vista`'s scale, then pitch, yaw and pan (row vectors).
D3DXMATRIX MundoDeVista(const VistaMesh& vista);

// The most posed vertices a fit takes: real objects have a few thousand; a
// hostile level may repeat a large mesh over 65535 pieces.
constexpr std::size_t kMaximoPuntosObjeto = std::size_t{1} << 22;

// Fits the posed vertices that the pieces' faces use (EncuadrarPuntos, with
// its turns when nothing would show in `ancho` x `alto` pixels), keeping
// `vista`'s buffer; over the first pieces only, when the next would take the
// vertices past kMaximoPuntosObjeto. False, changing nothing, for an object
// of no extent.
bool EncuadrarObjeto(const ObjetoPosado& objeto, const Lista_Mesh& lista, float aspecto,
                     VistaMesh* vista, int ancho = kAnchoPanel, int alto = kAltoPanel);

// The centre of the box around the posed vertices of the object's pieces
// (those whose mesh is in `lista`), in the object's game space; false for
// an object with no vertex.
bool CentroObjeto(const ObjetoPosado& objeto, const Lista_Mesh& lista,
                  std::array<double, 3>* centro);
// Moves every piece of `objeto` by `-centro` in game space: that point
// becomes the origin, about which the frame's pitch and yaw turn it.
void CentrarEn(ObjetoPosado* objeto, const std::array<double, 3>& centro);

// One frame: one clear of colour (`vista.fondo`, the device's clear colour
// from then on) and depth; then for each material pass, opaque faces,
// cut-outs, additive faces, one draw of each piece's buffer that has faces
// of that pass (dxDevice8::DibujarPasada) with the piece's
// world matrix (its placement, then `vista`'s scale, pitch, yaw and pan);
// one present. So an additive face adds over every opaque and cut-out face
// of the object, whichever piece they belong to. In `modo` 2 (wireframe)
// one untextured draw per piece instead of the passes. Pieces without a
// mesh or a buffer in `lista` are skipped; `vista.buffer` is not used.
void DibujarObjeto(dxDevice8& dispositivo, const VistaMesh& vista, const ObjetoPosado& objeto,
                   const Lista_Mesh& lista, std::int32_t modo = 0);

// The same frame, read back before it is presented, for Save Picture:
// `*rgba` gets its ancho x alto RGBA pixels, top row first
// (dxDevice8::LeerImagen). The frame is presented either way; false when it
// could not be read.
bool CapturarObjeto(dxDevice8& dispositivo, const VistaMesh& vista, const ObjetoPosado& objeto,
                    const Lista_Mesh& lista, std::int32_t* ancho, std::int32_t* alto,
                    std::vector<std::uint8_t>* rgba, std::int32_t modo = 0);
