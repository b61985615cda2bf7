// Fit and reset of the view: they only set the view state the frame draws
// with (scale, pan, turn), never the camera or the frame's order.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/d3d8/d3dx8.h"
#include "scene/Cuadro.h"

struct trMesh;

// Fraction of the viewport's half-width and half-height a fitted mesh may
// reach from the centre: the rest is the margin around it.
constexpr float kMargenEncuadre = 0.9f;

// A point of a frame's space before its turn: game units with y negated,
// as the conversion places a vertex, and placed as the frame's pieces are.
struct PuntoEncuadre {
  float x, y, z;
};
// Three indices into the points, a face the frame draws (front as the
// conversion's culling keeps it).
using TrianguloEncuadre = std::array<std::uint32_t, 3>;

// Appends the vertices of `mesh` (y negated, then placed by `colocacion`
// under the row-vector convention when given) to `puntos`, and its faces as
// the conversion draws them (a rectangle as (1, 2, 4) and (2, 3, 4), faces
// with an index out of range left out) to `triangulos`.
void AgregarMeshEncuadre(const trMesh& mesh, const D3DXMATRIX* colocacion,
                         std::vector<PuntoEncuadre>* puntos,
                         std::vector<TrianguloEncuadre>* triangulos);

// What a fit may do with the turn (see EncuadrarPuntos).
enum class GiroEncuadre {
  // Turn it when the turn shows little of the faces: meshes and objects.
  SiSeVePoco,
  // Turn it only when nothing would show: rooms and the level, whose faces
  // look inwards and which a turn of their own would show from above.
  SiNadaSeVe,
};

// Sets `vista->escala` and `vista->panX/panY`, keeping the turn, so that
// every point that `triangulos` use (all of them when there are no
// triangles) is in front of a camera kDistanciaOjo along +Z from the origin
// of the points' space and projects inside kMargenEncuadre of the viewport
// with the projection's `aspecto`: the largest scale for which a pan exists
// that does so, with the points centred between their extremes. Works as
// well for points the initial frame puts behind the camera. Points of zero
// extent (none, or all in one point) leave `vista` as it was and return
// false.
//
// With triangles, the turn may change too; the turns tried are the pitch
// changed by +-pi/8, +-pi/4, +-3pi/8, +-pi/2, then the yaw by the same,
// each with its own fit, and the first tried whose fit has a triangle
// facing the camera cover the centre of one of the `ancho` x `alto` pixels
// is kept (with none, the first fit stays). They are tried
// - when the turn's fit covers no pixel centre (a tube seen end-on), in
//   that order;
// - with SiSeVePoco, also when the turn shows little: when another of them
//   shows more than four times as much of the faces. How much a turn shows
//   is the area its triangles facing the camera cover seen from afar, in
//   the points' own units (each place once, on a grid of 256 x 256 over
//   the points' reach): whatever the fit's scale, so a long object is not
//   turned to be seen end-on. They are then tried from the one showing
//   most, the first of equals first, down to those showing four times as
//   much.
// A size of 0 skips both.
bool EncuadrarPuntos(const std::vector<PuntoEncuadre>& puntos,
                     const std::vector<TrianguloEncuadre>& triangulos, float aspecto,
                     VistaMesh* vista, int ancho = kAnchoPanel, int alto = kAltoPanel,
                     GiroEncuadre giro = GiroEncuadre::SiSeVePoco);

// EncuadrarPuntos over the vertices and faces of `mesh`: fits it in the view
// the selection sets up (its centre cancels out: the frame moves the mesh
// there and the camera looks at it).
bool EncuadrarMesh(const trMesh& mesh, float aspecto, VistaMesh* vista, int ancho = kAnchoPanel,
                   int alto = kAltoPanel);

// The initial view: scale 6, no turn, no pan. The selected buffer stays.
void ReiniciarVista(VistaMesh* vista);
