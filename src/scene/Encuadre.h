// Fit and reset of the view: they only set the view state the frame draws
// with (scale, pan, turn), never the camera or the frame's order.
#pragma once

#include "scene/Cuadro.h"

struct trMesh;

// Fraction of the viewport's half-width and half-height a fitted mesh may
// reach from the centre: the rest is the margin around it.
constexpr float kMargenEncuadre = 0.9f;

// Sets `vista->escala` and `vista->panX/panY`, keeping the turn, so that
// every vertex of `mesh` that its faces use (all its vertices when no face
// uses any) is in front of the camera the selection sets up and projects
// inside kMargenEncuadre of the viewport with the projection's `aspecto`:
// the largest scale for which a pan exists that does so, with the mesh
// centred between its extremes. Works as well for meshes the initial frame
// puts behind the camera. A mesh of zero extent (no vertices, or all in one
// point) leaves `vista` as it was and returns false.
bool EncuadrarMesh(const trMesh& mesh, float aspecto, VistaMesh* vista);

// The initial view: scale 6, no turn, no pan. The selected buffer stays.
void ReiniciarVista(VistaMesh* vista);
