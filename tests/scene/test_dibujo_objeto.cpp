// The object frame's sequence on the recording implementation: one clear,
// then each material pass over the pieces that have faces of it, one
// present.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/dxBufferTextura.h"
#include "level/EscritorTr4.h"
#include "level/Lista_Mesh.h"
#include "platform/grabacion/GrabacionD3D8.h"
#include "render/dxDevice8.h"
#include "render/dxMain.h"
#include "scene/DibujoObjeto.h"
#include "scene/NivelAbierto.h"

namespace {

// A mesh of one square face with object texture `textura` and `efectos`.
escritor::Mesh Cara(std::uint16_t textura, std::uint16_t efectos) {
  escritor::Mesh m;
  m.vertices = {{10, -10, 0}, {-10, -10, 0}, {-10, 10, 0}, {10, 10, 0}};
  m.rectangulos = {{{0, 1, 2, 3}, textura, efectos}};
  return m;
}

class DibujoObjeto : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(contexto.CrearContexto(), S_OK);
    ASSERT_EQ(contexto.CrearDispositivo(nullptr, true, &dispositivo), S_OK);
  }
  void TearDown() override {
    nivel.Cerrar();
    delete dispositivo;
  }

  GrabacionD3D8 grabacion;
  FabricaD3D8Temporal instalada{grabacion.Fabrica()};
  dxMain contexto;
  dxDevice8* dispositivo = nullptr;
  NivelAbierto nivel;
};

}  // namespace

TEST_F(DibujoObjeto, OneClearThenEachPassOverThePiecesThenOnePresent) {
  escritor::Nivel n;
  escritor::AgregarPaginaSolida(n, 200, 0, 0);
  escritor::TexturaObjeto opaca = escritor::TexturaObjeto::Rectangulo(0, 0, 0, 255, 255);
  escritor::TexturaObjeto recorte = opaca;
  recorte.atributo = 1;
  n.objetosTextura = {opaca, recorte};
  // Piece 0 additive, piece 1 opaque, piece 2 a cut-out and an opaque face.
  escritor::Mesh dos = Cara(1, 0);
  dos.rectangulos.push_back({{0, 1, 2, 3}, 0, 0});
  n.meshes = {Cara(0, 1), Cara(0, 0), dos};
  n.arbolesMesh = escritor::SeccionArboles({{0, 50, 0, 0}, {0, 50, 0, 0}});
  n.movibles = escritor::SeccionMovibles({{.id = 7, .meshes = 3, .animacion = 0xFFFF}});
  const std::vector<std::uint8_t> bytes = escritor::EscribirNivel(n);
  trRechazo rechazo;
  ASSERT_TRUE(nivel.AbrirMemoria(bytes.data(), bytes.size(), &rechazo));
  nivel.ConstruirPaginasYMeshes(dispositivo, true, /*materiales=*/true);
  ObjetoPosado objeto;
  std::string motivo;
  ASSERT_TRUE(PosarObjetoMovible(nivel.nivel, nivel.objetos, 0, &objeto, &motivo)) << motivo;
  // The vertex buffer of each piece, as the recording names it.
  std::vector<const void*> vb;
  for (int k = 0; k < 3; ++k) vb.push_back(nivel.lista->ObtenerBuffer(k)->ObtenerVertexBuffer());

  grabacion.Olvidar();
  VistaMesh vista;
  DibujarObjeto(*dispositivo, vista, objeto, *nivel.lista);
  std::vector<std::string> secuencia;
  for (const LlamadaD3D8& l : grabacion.Llamadas()) {
    if (l.metodo == "Clear" || l.metodo == "Present") secuencia.push_back(l.metodo);
    if (l.metodo == "SetStreamSource")
      for (int k = 0; k < 3; ++k)
        if (l.punteros.size() > 0 && l.punteros[0] == vb[k]) secuencia.push_back(std::to_string(k));
    if (l.metodo == "SetRenderState" && l.numeros.size() == 2 &&
        l.numeros[0] == static_cast<double>(D3DRS_ALPHABLENDENABLE) && l.numeros[1] == 1)
      secuencia.push_back("mezcla");
  }
  // Opaque faces of pieces 1 and 2, the cut-out of piece 2, then the
  // additive piece 0 blended over all of them.
  EXPECT_EQ(secuencia,
            (std::vector<std::string>{"Clear", "1", "2", "2", "0", "mezcla", "Present"}));
  EXPECT_EQ(grabacion.Contar("DrawPrimitive"), 4u);

  // In wireframe: one draw of each piece, in piece order.
  grabacion.Olvidar();
  DibujarObjeto(*dispositivo, vista, objeto, *nivel.lista, 2);
  EXPECT_EQ(grabacion.Contar("SetStreamSource"), 3u);
  EXPECT_EQ(grabacion.Contar("Clear"), 1u);
  EXPECT_EQ(grabacion.Contar("Present"), 1u);
}

// The pivot: the centre of the box around the posed pieces becomes the
// origin, so that a turn keeps the object where it is.
TEST_F(DibujoObjeto, CentringPutsTheBoxCentreOfThePosedPiecesAtTheOrigin) {
  escritor::Nivel n;
  escritor::AgregarPaginaSolida(n, 200, 0, 0);
  n.objetosTextura = {escritor::TexturaObjeto::Rectangulo(0, 0, 0, 255, 255)};
  // Piece 1 sits 300 units along x and 100 down from piece 0.
  n.meshes = {Cara(0, 0), Cara(0, 0)};
  n.arbolesMesh = escritor::SeccionArboles({{0, 300, 100, 0}});
  n.movibles = escritor::SeccionMovibles({{.id = 7, .meshes = 2, .animacion = 0xFFFF}});
  const std::vector<std::uint8_t> bytes = escritor::EscribirNivel(n);
  trRechazo rechazo;
  ASSERT_TRUE(nivel.AbrirMemoria(bytes.data(), bytes.size(), &rechazo));
  ObjetoPosado objeto;
  std::string motivo;
  ASSERT_TRUE(PosarObjetoMovible(nivel.nivel, nivel.objetos, 0, &objeto, &motivo)) << motivo;
  std::array<double, 3> centro{};
  ASSERT_TRUE(CentroObjeto(objeto, *nivel.lista, &centro));
  // x from -10 to 310, y from -10 to 110, z 0.
  EXPECT_DOUBLE_EQ(centro[0], 150.0);
  EXPECT_DOUBLE_EQ(centro[1], 50.0);
  EXPECT_DOUBLE_EQ(centro[2], 0.0);
  CentrarEn(&objeto, centro);
  std::array<double, 3> despues{};
  ASSERT_TRUE(CentroObjeto(objeto, *nivel.lista, &despues));
  EXPECT_EQ(despues, (std::array<double, 3>{0, 0, 0}));
  const std::array<double, 3> esquina = Posar(objeto.piezas[1], 10, 10, 0);
  EXPECT_EQ(esquina, (std::array<double, 3>{160, 60, 0}));

  ObjetoPosado vacio;
  EXPECT_FALSE(CentroObjeto(vacio, *nivel.lista, &despues));
}
