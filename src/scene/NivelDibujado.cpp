/*
 * Builds one batch of faces from an opened level, either a single room in its own space or the
 * whole level moved to the centre of its rooms' box, and draws or reads back frames of it. Every
 * build starts with Vaciar, converts faces into `lote_` through a FuenteCaras taken from the
 * level's pages and materials, groups the batch once and uploads it when a device is given. The
 * public counters, `incompleto` and `revision` describe the last build only. Encuadrar, Dibujar
 * and Capturar only read the batch, so a build must come before them.
 */
#include "scene/NivelDibujado.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/dxLoteCaras.h"
#include "level/Lista_Mesh.h"
#include "level/trColocacion.h"
#include "level/trSalas.h"
#include "render/dxDevice8.h"
#include "render/trTextura.h"
#include "scene/DibujoObjeto.h"
#include "scene/Encuadre.h"
#include "scene/NivelAbierto.h"
#include "scene/SalaDibujada.h"

namespace {

// At most two triangles a face.
std::size_t TriangulosDe(const trMesh& m) {
  // Counts every face as two triangles, so the cap check can overestimate: a mesh with 3
  // rectangles and 4 triangles counts 14, whatever it really adds.
  return 2 * (m.rectangulos.size() + m.triangulos.size());
}

FuenteCaras Fuente(const NivelAbierto& nivel, trRevisionCaras* revision) {
  FuenteCaras f;
  f.nivel = &nivel.nivel;
  f.texturas = nivel.paginas;
  // Without built pages the count falls back to the record's, so the conversion still knows the
  // level's page range.
  f.numPaginas = nivel.paginas != nullptr
                     ? nivel.paginas->NumPaginas()
                     : static_cast<std::int32_t>(nivel.nivel.CantidadPaginas());
  // Faces take the material setting the pages were built with, so faces and pages agree.
  f.opciones.materiales = nivel.Materiales();
  f.revision = revision;
  return f;
}

}  // namespace

// Room x and z are offsets added to each vertex; y is stored absolute. A room at x 1024 whose
// vertices run 0..512 spans 1024..1536 and contributes a centre of 1280 on x.
std::array<double, 3> CentroSalas(const trSalasNivel& salas) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  std::array<double, 3> menor{kInf, kInf, kInf}, mayor{-kInf, -kInf, -kInf};
  bool alguno = false;
  for (const trSalaNivel& s : salas.salas)
    for (const trVerticeSalaLeido& v : s.vertices) {
      const std::array<double, 3> p{static_cast<double>(s.x) + v.x, static_cast<double>(v.y),
                                    static_cast<double>(s.z) + v.z};
      for (int k = 0; k < 3; ++k) {
        menor[k] = std::min(menor[k], p[k]);
        mayor[k] = std::max(mayor[k], p[k]);
      }
      alguno = true;
    }
  // With no vertices the box would still hold infinities, and their midpoint would not be a usable
  // origin.
  if (!alguno) return {0, 0, 0};
  return {(menor[0] + mayor[0]) / 2, (menor[1] + mayor[1]) / 2, (menor[2] + mayor[2]) / 2};
}

NivelDibujado::NivelDibujado() : lote_(std::make_unique<dxLoteCaras>()) {}
NivelDibujado::~NivelDibujado() = default;

void NivelDibujado::Vaciar() {
  // A new batch rather than a cleared one, so nothing from the previous build carries over.
  lote_ = std::make_unique<dxLoteCaras>();
  origen = {0, 0, 0};
  salas = estaticos = items = 0;
  incompleto = false;
  revision = {};
}

bool NivelDibujado::ConstruirSala(const NivelAbierto& nivel, std::int32_t sala,
                                  dxDevice8* dispositivo, std::string* motivo) {
  // Emptying first means a refused index still leaves an empty batch and zeroed counters.
  Vaciar();
  const auto& todas = nivel.salas.salas;
  if (sala < 0 || sala >= static_cast<std::int32_t>(todas.size())) {
    if (motivo)
      *motivo = "no hay sala " + std::to_string(sala) + " (el nivel tiene " +
                std::to_string(todas.size()) + ")";
    return false;
  }
  const trSalaNivel& s = todas[sala];
  // The room is converted at offset zero, in its own space; `origen` then records where that space
  // sits in the world, with y 0 because room y is already absolute.
  ConvertirSala(s, {0, 0, 0}, Fuente(nivel, &revision), lote_.get());
  lote_->Agrupar();
  origen = {static_cast<double>(s.x), 0, static_cast<double>(s.z)};
  salas = 1;
  if (dispositivo != nullptr && !lote_->Vacio()) dispositivo->SubirLote(lote_.get());
  return true;
}

bool NivelDibujado::ConstruirNivel(const NivelAbierto& nivel, bool invertido,
                                   dxDevice8* dispositivo, std::string* motivo) {
  Vaciar();
  const trSalasNivel& todas = nivel.salas;
  if (todas.salas.empty()) {
    if (motivo) *motivo = "el nivel no tiene salas";
    return false;
  }
  // The origin covers alternates too, so the normal and flipped builds of one level share the same
  // origin.
  origen = CentroSalas(todas);
  const FuenteCaras fuente = Fuente(nivel, &revision);
  // Whether `n` more triangles fit; once one thing did not, nothing more goes in.
  auto cabe = [&](std::size_t n) {
    // Sticky: once one addition would pass the cap, every later call refuses. With 262100
    // triangles in the batch, a mesh counting 100 gives 262200 > 262144, so it and everything
    // after it are left out.
    incompleto = incompleto || lote_->NumTriangulos() + n > kMaximoTriangulosNivel;
    return !incompleto;
  };
  for (std::int32_t i : SalasDelEstado(todas, invertido)) {
    const trSalaNivel& s = todas.salas[i];
    if (!cabe(2 * s.caras.size())) break;
    // Room vertices are relative in x and z, so the offset adds the room's position; y only needs
    // the origin taken away.
    ConvertirSala(
        s, {static_cast<double>(s.x) - origen[0], -origen[1], static_cast<double>(s.z) - origen[2]},
        fuente, lote_.get());
    ++salas;
    // Without a mesh list there is nothing to draw statics or items with; the room still counts.
    if (nivel.lista == nullptr) continue;
    for (const trEstaticoColocado& e : s.estaticos) {
      ObjetoPosado objeto;
      trMesh* mesh = nullptr;
      // A static whose pose is refused or whose mesh does not resolve is skipped and not counted.
      if (!PosarObjetoEstatico(nivel.objetos, e.estatico, &objeto, nullptr) ||
          !nivel.lista->ObtenerMesh(objeto.piezas[0].mesh, &mesh) || mesh == nullptr)
        continue;
      // Breaking here leaves this room's remaining statics; the outer loop then stops at its next
      // check because `incompleto` stays set.
      if (!cabe(TriangulosDe(*mesh))) break;
      const trLugar lugar = Lugar(e);
      const PiezaPosada puesta{objeto.piezas[0].mesh, MatrizDeLugar(lugar, origen)};
      // Statics pass true and their tint (0 when none); items below pass false and 0, drawing
      // unlit.
      AgregarMeshLote(*mesh, ColocacionDibujo(puesta), true, lugar.tinte.value_or(0), fuente,
                      lote_.get());
      ++estaticos;
    }
  }
  // Items are also bounded by their total piece count, since posing costs per piece: 2000 items of
  // a 200-piece moveable reach 400000 > 262144 and stop the loop.
  std::size_t piezas = 0;
  if (nivel.lista != nullptr)
    for (const trItemNivel& it : todas.items) {
      ObjetoPosado objeto;
      // Posing costs per piece, whether or not the pieces have faces.
      if (it.movible >= 0 && it.movible < static_cast<std::int32_t>(nivel.objetos.movibles.size()))
        piezas += nivel.objetos.movibles[it.movible].cantidadMeshes;
      incompleto = incompleto || piezas > kMaximoTriangulosNivel;
      if (incompleto) break;
      // An index with no moveable adds no pieces to the count and is skipped without being counted
      // as an item.
      if (!PosarObjetoMovible(nivel.nivel, nivel.objetos, it.movible, &objeto, nullptr)) continue;
      const trMatriz lugar = MatrizDeLugar(Lugar(it), origen);
      for (const PiezaPosada& p : objeto.piezas) {
        trMesh* mesh = nullptr;
        if (p.mesh < 0 || !nivel.lista->ObtenerMesh(p.mesh, &mesh) || mesh == nullptr) continue;
        if (!cabe(TriangulosDe(*mesh))) break;
        // Pieces are posed in the object's space, then placed in the level by the item's
        // placement.
        const PiezaPosada puesta{p.mesh, MultiplicarMatrices(lugar, p.mundo)};
        AgregarMeshLote(*mesh, ColocacionDibujo(puesta), false, 0, fuente, lote_.get());
      }
      // An item counts even when the inner break left some of its pieces out.
      ++items;
    }
  // Grouping once, after every face is in, gives the few runs per page and pass the frame draws.
  lote_->Agrupar();
  if (dispositivo != nullptr && !lote_->Vacio()) dispositivo->SubirLote(lote_.get());
  return true;
}

bool NivelDibujado::Encuadrar(float aspecto, VistaMesh* vista, int ancho, int alto) const {
  const std::vector<dxVerticeTexColor>& v = lote_->Vertices();
  std::vector<PuntoEncuadre> puntos;
  std::vector<TrianguloEncuadre> triangulos;
  puntos.reserve(v.size());
  for (const dxVerticeTexColor& p : v) puntos.push_back({p.x, p.y, p.z});
  // Vertices are read as consecutive triples, one triangle each; a trailing incomplete triple is
  // ignored.
  for (std::uint32_t i = 0; i + 2 < v.size(); i += 3) triangulos.push_back({i, i + 1, i + 2});
  return EncuadrarPuntos(puntos, triangulos, aspecto, vista, ancho, alto);
}

void NivelDibujado::Dibujar(dxDevice8& dispositivo, const VistaMesh& vista, std::int32_t modo,
                            bool presentar) const {
  dispositivo.PonerColorFondo(vista.fondo.r, vista.fondo.g, vista.fondo.b);
  dispositivo.Limpiar(true);
  // Scaled, pitched, yawed and panned, as the object frame turns a piece.
  const D3DXMATRIX mundo = MundoDeVista(vista);
  // With no vertex buffer the frame is only the clear and, when asked, the present.
  if (lote_->ObtenerVertexBuffer() != nullptr)
    for (PasadaMaterial pasada :
         {PasadaMaterial::Opacas, PasadaMaterial::Recortes, PasadaMaterial::Aditivas})
      dispositivo.DibujarLote(*lote_, mundo, pasada, modo);
  if (presentar) dispositivo.Presentar();
}

void NivelDibujado::Dibujar(dxDevice8& dispositivo, const VistaMesh& vista,
                            std::int32_t modo) const {
  Dibujar(dispositivo, vista, modo, true);
}

bool NivelDibujado::Capturar(dxDevice8& dispositivo, const VistaMesh& vista, std::int32_t* ancho,
                             std::int32_t* alto, std::vector<std::uint8_t>* rgba,
                             std::int32_t modo) const {
  // Drawn without presenting so the back buffer can be read first; it is presented afterwards even
  // when the read fails.
  Dibujar(dispositivo, vista, modo, false);
  const bool leido = dispositivo.LeerImagen(ancho, alto, rgba);
  dispositivo.Presentar();
  return leido;
}
