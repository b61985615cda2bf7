// The opened level against the recording Direct3D implementation: what an
// open replaces, what a refusal keeps, and the order of the release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/EscribirNivel.h"
#include "level/EscritorTr4.h"
#include "level/Lista_Mesh.h"
#include "platform/grabacion/GrabacionD3D8.h"
#include "render/dxDevice8.h"
#include "render/dxMain.h"
#include "render/trTextura.h"
#include "scene/NivelAbierto.h"

namespace {

class Abierto : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(contexto.CrearContexto(), S_OK);
    ASSERT_EQ(contexto.CrearDispositivo(nullptr, true, &dispositivo), S_OK);
  }
  void TearDown() override {
    nivel.Cerrar();
    delete dispositivo;
  }
  bool Abrir(const escritor::Nivel& descripcion) {
    bytes = escritor::EscribirNivel(descripcion);
    return nivel.AbrirMemoria(bytes.data(), bytes.size(), &rechazo);
  }

  // Among the calls recorded: some vertex buffers and some pages released,
  // every vertex buffer before the first page.
  void EsperarBuffersAntesQuePaginas() {
    bool paginaLiberada = false;
    int vertexBuffers = 0;
    for (const LlamadaD3D8& l : grabacion.Llamadas()) {
      if (l.metodo != "Release") continue;
      if (l.objeto == ObjetoD3D8::Textura) paginaLiberada = true;
      if (l.objeto == ObjetoD3D8::VertexBuffer) {
        EXPECT_FALSE(paginaLiberada) << l.TextoCompleto();
        ++vertexBuffers;
      }
    }
    EXPECT_GT(vertexBuffers, 0);
    EXPECT_TRUE(paginaLiberada);
  }

  GrabacionD3D8 grabacion;
  FabricaD3D8Temporal instalada{grabacion.Fabrica()};
  dxMain contexto;
  dxDevice8* dispositivo = nullptr;
  NivelAbierto nivel;
  std::vector<std::uint8_t> bytes;
  trRechazo rechazo;
};

}  // namespace

TEST_F(Abierto, AnOpenBuildsTheListAndTheViewKeepsItsTurnScaleAndPan) {
  nivel.vista.rotY = 1.5f;
  nivel.vista.escala = 2.0f;
  ASSERT_TRUE(Abrir(escritor::NivelPequeno()));
  ASSERT_NE(nivel.lista, nullptr);
  EXPECT_GT(nivel.CantidadMeshes(), 0);
  EXPECT_EQ(nivel.paginas, nullptr);
  nivel.ConstruirPaginasYMeshes(dispositivo, true);
  ASSERT_NE(nivel.paginas, nullptr);
  ASSERT_TRUE(nivel.ElegirMesh(0, dispositivo));
  EXPECT_EQ(nivel.vista.buffer, nivel.lista->ObtenerBuffer(0));

  // Reopening replaces list, pages and selection; the view's turn and scale stay.
  ASSERT_TRUE(Abrir(escritor::NivelPequeno()));
  EXPECT_EQ(nivel.vista.buffer, nullptr);
  EXPECT_EQ(nivel.mesh, nullptr);
  EXPECT_EQ(nivel.paginas, nullptr);
  EXPECT_EQ(nivel.vista.rotY, 1.5f);
  EXPECT_EQ(nivel.vista.escala, 2.0f);
  EXPECT_TRUE(grabacion.Errores().empty());
}

TEST_F(Abierto, ARefusedFileLeavesTheOpenLevelAsItWas) {
  ASSERT_TRUE(Abrir(escritor::NivelPequeno()));
  nivel.ConstruirPaginasYMeshes(dispositivo, true);
  ASSERT_TRUE(nivel.ElegirMesh(0, dispositivo));
  Lista_Mesh* lista = nivel.lista;
  trTextura* paginas = nivel.paginas;
  dxBufferTextura* buffer = nivel.vista.buffer;

  const std::vector<std::uint8_t> basura = {'T', 'R', '4', 0, 1, 2};
  EXPECT_FALSE(nivel.AbrirMemoria(basura.data(), basura.size(), &rechazo));
  EXPECT_EQ(rechazo.tipo, trTipoRechazo::NoEsTr4);
  EXPECT_FALSE(nivel.Abrir("/no/existe.tr4", &rechazo));
  EXPECT_EQ(rechazo.tipo, trTipoRechazo::Ilegible);
  EXPECT_EQ(nivel.lista, lista);
  EXPECT_EQ(nivel.paginas, paginas);
  EXPECT_EQ(nivel.vista.buffer, buffer);
}

TEST_F(Abierto, CloseReleasesEveryVertexBufferBeforeAnyPageAndSelectsNothing) {
  ASSERT_TRUE(Abrir(escritor::NivelPequeno()));
  nivel.ConstruirPaginasYMeshes(dispositivo, true);
  ASSERT_TRUE(nivel.ElegirMesh(0, dispositivo));
  grabacion.Olvidar();
  nivel.Cerrar();

  EXPECT_EQ(nivel.vista.buffer, nullptr);
  EXPECT_EQ(nivel.lista, nullptr);
  EXPECT_EQ(nivel.paginas, nullptr);
  EsperarBuffersAntesQuePaginas();
  EXPECT_EQ(grabacion.Vivos(ObjetoD3D8::VertexBuffer), 0);
  EXPECT_EQ(grabacion.Vivos(ObjetoD3D8::Textura), 0);
  nivel.Cerrar();  // a second time finds nothing
  EXPECT_TRUE(grabacion.Errores().empty());
}

TEST_F(Abierto, PagesAreBuiltOncePerOpen) {
  ASSERT_TRUE(Abrir(escritor::NivelPequeno()));
  nivel.ConstruirPaginasYMeshes(dispositivo, true);
  trTextura* paginas = nivel.paginas;
  const std::size_t texturas = grabacion.Texturas().size();
  nivel.ConstruirPaginasYMeshes(dispositivo, false);
  EXPECT_EQ(nivel.paginas, paginas);
  EXPECT_EQ(grabacion.Texturas().size(), texturas);
}

TEST_F(Abierto, RebuildingWithMaterialsReleasesBuffersBeforePagesAndKeepsTheSelection) {
  ASSERT_TRUE(Abrir(escritor::NivelPequeno()));
  nivel.ConstruirPaginasYMeshes(dispositivo, false);
  ASSERT_TRUE(nivel.ElegirMesh(1, dispositivo));
  trMesh* elegido = nivel.mesh;
  const int paginas = nivel.paginas->NumPaginas();
  grabacion.Olvidar();

  ASSERT_TRUE(nivel.ReconstruirConMateriales(dispositivo, true));
  EsperarBuffersAntesQuePaginas();
  // The depth the pages had (16 bits), now with alpha; nothing of the old
  // build is left alive.
  EXPECT_EQ(grabacion.Textos({"CreateTexture"}).size(), static_cast<std::size_t>(paginas));
  for (const std::string& t : grabacion.Textos({"CreateTexture"}))
    EXPECT_EQ(t, "CreateTexture(256,256,9,0,25,1)");
  EXPECT_EQ(grabacion.Vivos(ObjetoD3D8::Textura), paginas);
  EXPECT_EQ(nivel.mesh, elegido);
  EXPECT_EQ(nivel.vista.buffer, nivel.lista->ObtenerBuffer(1));
  EXPECT_TRUE(nivel.Materiales());
  EXPECT_TRUE(grabacion.Errores().empty());
}

// The record gives back the chunks nothing reads again: 3 and 4 once read
// (the sections hold chunk 4), 2 once 32-bit pages are built from chunk 1.
// The sizes stay, and the pages can still be rebuilt at their depth.
TEST_F(Abierto, ChunksNothingReadsAgainAreReleasedAndTheirSizesKept) {
  struct Caso {
    const char* nombre;
    bool paginas32;
    bool sinPaginas32;  // chunk 1 holds no whole page
    bool guardaBloque2;
  };
  for (const Caso& c : {Caso{"32 bits", true, false, false}, Caso{"16 bits", false, false, true},
                        Caso{"32 bits sin páginas en el bloque 1", true, true, true}}) {
    SCOPED_TRACE(c.nombre);
    escritor::Nivel d = escritor::NivelPequeno();
    if (c.sinPaginas32) d.paginas32.assign(16, 0);
    ASSERT_TRUE(Abrir(d));
    const trNivel& n = nivel.nivel;
    EXPECT_TRUE(n.bloque3.empty());
    EXPECT_TRUE(n.bloque4.empty());
    EXPECT_EQ(n.tamanoBloque3, d.bloque3.size());
    EXPECT_EQ(n.tamanoBloque4, escritor::EscribirDatosNivel(d).size());
    EXPECT_EQ(n.cantidadObjetosTextura, 8u);
    nivel.ConstruirPaginasYMeshes(dispositivo, c.paginas32);
    EXPECT_EQ(n.bloque1.size(), d.paginas32.size());
    EXPECT_EQ(n.bloque2.size(), c.guardaBloque2 ? d.paginas16.size() : 0u);
    EXPECT_EQ(n.tamanoBloque2, d.paginas16.size());
    // The game materials rebuild every page from the chunk kept.
    ASSERT_TRUE(nivel.ReconstruirConMateriales(dispositivo, true));
    for (int i = 0; i < nivel.paginas->NumPaginas(); ++i)
      EXPECT_NE(c.paginas32 ? nivel.paginas->Pagina32(i) : nivel.paginas->Pagina16(i), nullptr)
          << i;
    nivel.Cerrar();
  }
}

// The open level holds chunks 2 to 4 given back once its pages are built; it
// still writes back whole, chunks 2 and 3 from the streams it kept.
TEST_F(Abierto, AnOpenLevelWithItsPagesBuiltStillWritesBackWhole) {
  ASSERT_TRUE(Abrir(escritor::NivelPequeno()));
  nivel.ConstruirPaginasYMeshes(dispositivo, true);
  ASSERT_TRUE(nivel.nivel.bloque2.empty() && nivel.nivel.bloque3.empty());
  std::vector<std::uint8_t> escrito;
  trFalloEscritura fallo;
  ASSERT_TRUE(EscribirNivelMemoria(nivel.nivel, &escrito, &fallo)) << TextoFalloEscritura(fallo);
  trNivel original, releido;
  ASSERT_EQ(LeerNivelMemoria(bytes.data(), bytes.size(), &original), 1);
  ASSERT_EQ(LeerNivelMemoria(escrito.data(), escrito.size(), &releido), 1);
  EXPECT_TRUE(static_cast<const trSeccionesNivel&>(releido) == original);
  EXPECT_TRUE(releido.bloque1 == original.bloque1 && releido.bloque2 == original.bloque2 &&
              releido.bloque3 == original.bloque3 && releido.bloque4 == original.bloque4);
  EXPECT_EQ(releido.muestras, original.muestras);
}
