/*
 * Draws an object made of several posed pieces, each a mesh with its own placement matrix.
 * SeleccionarObjeto fixes the camera on the origin. CentroObjeto and CentrarEn can move the
 * object's box centre to that origin, and EncuadrarObjeto gathers the placed vertices of the
 * pieces to fit scale and pan. Each frame then combines every piece's placement with the view
 * transform and draws the pieces in material passes, or once each in wireframe. Capture adds a
 * read-back before the present.
 */
#include "scene/DibujoObjeto.h"

#include <algorithm>

#include "geometry/dxBufferTextura.h"
#include "level/Lista_Mesh.h"
#include "render/dxDevice8.h"
#include "scene/Encuadre.h"

void SeleccionarObjeto(dxDevice8& dispositivo) {
  dispositivo.PonerOjo(0, 0, kDistanciaOjo);
  dispositivo.PonerObjetivo(0, 0, 0);
}

// Row vectors multiply left to right, so scale applies first and pan last. PonerMundo builds the
// same order on a buffer, after the placement.
D3DXMATRIX MundoDeVista(const VistaMesh& vista) {
  D3DXMATRIX escala, cabeceo, giro, pan, mundo;
  D3DXMatrixScaling(&escala, vista.escala, vista.escala, vista.escala);
  D3DXMatrixRotationX(&cabeceo, vista.rotX);
  D3DXMatrixRotationY(&giro, vista.rotY);
  D3DXMatrixTranslation(&pan, vista.panX, vista.panY, 0);
  D3DXMatrixMultiply(&mundo, &escala, &cabeceo);
  D3DXMatrixMultiply(&mundo, &mundo, &giro);
  D3DXMatrixMultiply(&mundo, &mundo, &pan);
  return mundo;
}

bool EncuadrarObjeto(const ObjetoPosado& objeto, const Lista_Mesh& lista, float aspecto,
                     VistaMesh* vista, int ancho, int alto) {
  std::vector<PuntoEncuadre> puntos;
  std::vector<TrianguloEncuadre> triangulos;
  for (const PiezaPosada& p : objeto.piezas) {
    trMesh* mesh = nullptr;
    if (p.mesh < 0 || !lista.ObtenerMesh(p.mesh, &mesh) || mesh == nullptr) continue;
    // This is a break, not a continue: once a piece would pass the limit, every later piece is
    // left out too, even a small one.
    if (puntos.size() + mesh->vertices.size() > kMaximoPuntosObjeto) break;
    const D3DXMATRIX colocacion = ColocacionDibujo(p);
    AgregarMeshEncuadre(*mesh, &colocacion, &puntos, &triangulos);
  }
  return EncuadrarPuntos(puntos, triangulos, aspecto, vista, ancho, alto);
}

bool CentroObjeto(const ObjetoPosado& objeto, const Lista_Mesh& lista,
                  std::array<double, 3>* centro) {
  std::array<double, 3> menor{}, mayor{};
  bool alguno = false;
  for (const PiezaPosada& p : objeto.piezas) {
    trMesh* mesh = nullptr;
    if (p.mesh < 0 || !lista.ObtenerMesh(p.mesh, &mesh) || mesh == nullptr) continue;
    for (const trVertice& v : mesh->vertices) {
      const std::array<double, 3> q = Posar(p, v.x, v.y, v.z);
      for (std::size_t i = 0; i < 3; ++i) {
        // The first vertex seeds both corners, so no sentinel value is needed.
        menor[i] = alguno ? std::min(menor[i], q[i]) : q[i];
        mayor[i] = alguno ? std::max(mayor[i], q[i]) : q[i];
      }
      alguno = true;
    }
  }
  if (!alguno) return false;
  // This is the box's midpoint, not the vertices' mean: x from -10 to 30 gives 10, however many
  // vertices cluster near one end.
  for (std::size_t i = 0; i < 3; ++i) (*centro)[i] = (menor[i] + mayor[i]) / 2;
  return true;
}

void CentrarEn(ObjetoPosado* objeto, const std::array<double, 3>& centro) {
  // A translation in front of an affine placement only moves its last column.
  for (PiezaPosada& p : objeto->piezas)
    for (std::size_t i = 0; i < 3; ++i) p.mundo[12 + i] -= centro[i];
}

namespace {

// Puts the piece's world matrix on its buffer: placed first, then scaled,
// pitched, yawed and panned as the mesh frame does (each call multiplies in
// front).
void PonerMundo(dxBufferTextura& b, const VistaMesh& vista, const D3DXMATRIX& colocacion) {
  // Clears what the previous draw left on the buffer. Without it, these calls would multiply onto
  // that matrix.
  b.ReiniciarMundo();
  b.Trasladar(vista.panX, vista.panY, 0);
  b.RotarY(vista.rotY);
  b.RotarX(vista.rotX);
  b.Escalar(vista.escala);
  // Multiplied in front last, so the placement acts first on each vertex.
  b.MultiplicarMundo(colocacion);
}

}  // namespace

namespace {

// A frame up to its present.
void Dibujar(dxDevice8& dispositivo, const VistaMesh& vista, const ObjetoPosado& objeto,
             const Lista_Mesh& lista, std::int32_t modo) {
  dispositivo.PonerColorFondo(vista.fondo.r, vista.fondo.g, vista.fondo.b);
  dispositivo.Limpiar(true);
  // Buffers and placements are collected once, so the three passes reuse them.
  std::vector<std::pair<dxBufferTextura*, D3DXMATRIX>> piezas;
  for (const PiezaPosada& p : objeto.piezas)
    if (dxBufferTextura* b = p.mesh >= 0 ? lista.ObtenerBuffer(p.mesh) : nullptr)
      piezas.push_back({b, ColocacionDibujo(p)});
  // Wireframe returns here, so the material passes below never run.
  if (modo == 2) {
    for (auto& [b, colocacion] : piezas) {
      PonerMundo(*b, vista, colocacion);
      dispositivo.DibujarBuffer(b, modo);
    }
    return;
  }
  for (PasadaMaterial pasada :
       {PasadaMaterial::Opacas, PasadaMaterial::Recortes, PasadaMaterial::Aditivas})
    for (auto& [b, colocacion] : piezas) {
      PonerMundo(*b, vista, colocacion);
      dispositivo.DibujarPasada(b, pasada, modo);
    }
}

}  // namespace

void DibujarObjeto(dxDevice8& dispositivo, const VistaMesh& vista, const ObjetoPosado& objeto,
                   const Lista_Mesh& lista, std::int32_t modo) {
  Dibujar(dispositivo, vista, objeto, lista, modo);
  dispositivo.Presentar();
}

bool CapturarObjeto(dxDevice8& dispositivo, const VistaMesh& vista, const ObjetoPosado& objeto,
                    const Lista_Mesh& lista, std::int32_t* ancho, std::int32_t* alto,
                    std::vector<std::uint8_t>* rgba, std::int32_t modo) {
  Dibujar(dispositivo, vista, objeto, lista, modo);
  const bool leido = dispositivo.LeerImagen(ancho, alto, rgba);
  dispositivo.Presentar();
  return leido;
}
