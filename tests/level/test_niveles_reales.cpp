// The real levels in VARIDAZIR_LEVELS_DIR, when that folder exists.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "ayuda.h"
#include "level/Lista_Mesh.h"

namespace {

// Checks the reader against two real levels, each test skipped when its file is missing. Each case
// carries counts known for one level; CuentasConocidas reads it whole and compares them. The other
// tests load the raw bytes, read them once to find where the sample block starts (file size minus
// the samples' length), then cut or corrupt the bytes and check whether the reader refuses or
// accepts them and what rejection it reports.
std::vector<std::uint8_t> Cargar(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

struct CasoReal {
  const char* archivo;
  int meshes;
  std::uint32_t paginas;
  std::uint32_t objetosTextura;  // 0: not checked
  std::size_t entradasMapaSonido;
};

class NivelReal : public testing::TestWithParam<CasoReal> {
 protected:
  void SetUp() override {
    ruta = RutaNivelReal(GetParam().archivo);
    // GTEST_SKIP in SetUp stops the test body, so a missing level skips rather than fails.
    if (!std::filesystem::exists(ruta)) GTEST_SKIP() << "no está " << ruta;
  }
  std::string ruta;
};

TEST_P(NivelReal, CuentasConocidas) {
  const CasoReal& c = GetParam();
  trNivel n;
  trRechazo rechazo;
  ASSERT_EQ(LeerNivel(ruta.c_str(), &n, &rechazo), 1) << rechazo;
  EXPECT_EQ(n.CantidadPaginas(), c.paginas);
  if (c.objetosTextura != 0) {
    EXPECT_EQ(n.cantidadObjetosTextura, c.objetosTextura);
  }
  EXPECT_EQ(n.objetosTextura.size(), n.cantidadObjetosTextura);
  // Every real level is read whole, tail and samples included.
  EXPECT_TRUE(n.advertencia.empty()) << n.advertencia;
  EXPECT_EQ(n.muestrasEnteras, n.cantidadMuestras);
  EXPECT_EQ(n.mapaSonido.size(), c.entradasMapaSonido);
  Lista_Mesh* l = nullptr;
  // The length passed is twice the mesh word count; the list LeerMeshes allocates is owned by the
  // unique_ptr below.
  ASSERT_EQ(LeerMeshes(n.palabrasMesh.data(), 2 * n.cantidadPalabrasMesh, &l), 1);
  std::unique_ptr<Lista_Mesh> lista(l);
  EXPECT_EQ(lista->Cantidad(), c.meshes);
}

// Cuts spread over everything before the sample block are refused.
TEST_P(NivelReal, CortesAntesDeLasMuestrasSeRechazan) {
  const auto bytes = Cargar(ruta);
  trNivel entero;
  ASSERT_EQ(LeerBytes(bytes, &entero), 1);
  // The samples are the file's last bytes, so they start at its size minus their length.
  const std::size_t inicioMuestras = bytes.size() - entero.muestras.size();
  const std::size_t pasos = 97;
  for (std::size_t k = 0; k < pasos; ++k) {
    // Cuts run from 0 up to just under the sample start; k = 0 cuts at 0, k = 96 at 96/97 of the
    // way.
    const std::size_t corte = inicioMuestras * k / pasos;
    trNivel n;
    trRechazo r;
    EXPECT_EQ(LeerNivelMemoria(bytes.data(), corte, &n, &r), 0) << "corte en " << corte;
    // Cuts under 10 bytes fall inside the header and are refused as not TR4; longer ones as
    // damaged.
    EXPECT_EQ(r.tipo, corte < 10 ? trTipoRechazo::NoEsTr4 : trTipoRechazo::Danado)
        << "corte en " << corte << ": " << r;
  }
  // Right before the sample count, and inside it.
  for (std::size_t corte : {inicioMuestras - 4, inicioMuestras - 1}) {
    trNivel n;
    EXPECT_EQ(LeerNivelMemoria(bytes.data(), corte, &n), 0) << "corte en " << corte;
  }
}

TEST_P(NivelReal, CorteDentroDeLasMuestrasSeAcepta) {
  const auto bytes = Cargar(ruta);
  trNivel entero;
  ASSERT_EQ(LeerBytes(bytes, &entero), 1);
  const std::size_t inicioMuestras = bytes.size() - entero.muestras.size();
  // A cut at the sample start keeps no samples; the second keeps half of them.
  for (std::size_t corte : {inicioMuestras, inicioMuestras + entero.muestras.size() / 2}) {
    trNivel n;
    ASSERT_EQ(LeerNivelMemoria(bytes.data(), corte, &n), 1) << "corte en " << corte;
    EXPECT_EQ(n.muestras.size(), corte - inicioMuestras);
    EXPECT_EQ(n.cantidadObjetosTextura, entero.cantidadObjetosTextura);
    // Cut short, and said so.
    EXPECT_LT(n.muestrasEnteras, entero.cantidadMuestras) << "corte en " << corte;
    EXPECT_FALSE(n.advertencia.empty()) << "corte en " << corte;
  }
}

TEST_P(NivelReal, BloqueZlibCorruptoSeRechaza) {
  auto bytes = Cargar(ruta);
  // Chunk 2's stream starts after the header and chunk 1.
  std::uint32_t c1 = 0;
  // Takes the four bytes at offset 14 as chunk 1's stored size.
  std::memcpy(&c1, bytes.data() + 14, 4);
  // Header 10 bytes, chunk 1's two sizes 8, its stream c1, chunk 2's sizes 8: c1 = 1000 puts the
  // stream at 1026.
  const std::size_t flujo2 = 10 + 8 + c1 + 8;
  // The stream's first two bytes are left alone; the 198 after them are flipped.
  for (std::size_t i = flujo2 + 2; i < flujo2 + 200; ++i) bytes[i] ^= 0xA5;
  trNivel n;
  trRechazo r;
  EXPECT_EQ(LeerBytes(bytes, &n, &r), 0);
  EXPECT_EQ(r.tipo, trTipoRechazo::Danado) << r;
  EXPECT_EQ(r.fallo, trFalloRechazo::ZlibCorrupto) << r;
  EXPECT_EQ(r.seccion, "chunk_2") << r;
  EXPECT_EQ(r.offset, flujo2) << r;
}

INSTANTIATE_TEST_SUITE_P(Niveles, NivelReal,
                         testing::Values(CasoReal{"test1.tr4", 185, 7, 1447, 370},
                                         CasoReal{"title-ng.tr4", 94, 35, 2839, 2048}),
                         [](const auto& caso) {
                           std::string n = caso.param.archivo;
                           // Keeps the file name up to its first '.' or '-', giving "test1" and
                           // "title".
                           return n.substr(0, n.find_first_of(".-"));
                         });

}  // namespace
