// The container: header, chunks, sample block, refusals.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ayuda.h"

namespace {

TEST(LeerNivel, LeeCabeceraBloquesYMuestras) {
  escritor::Nivel d = escritor::NivelPequeno();
  d.version = 0xDEADBEEF;
  d.paginasSalas = 3;
  d.paginasObjetos = 4;
  d.paginasRelieve = 5;
  escritor::Mapa mapa;
  const auto bytes = escritor::EscribirNivel(d, &mapa);
  trNivel n;
  trRechazo rechazo;
  ASSERT_EQ(LeerBytes(bytes, &n, &rechazo), 1) << rechazo;

  EXPECT_EQ(n.version, 0xDEADBEEFu);
  EXPECT_EQ(n.cantidadPaginasSalas, 3);
  EXPECT_EQ(n.cantidadPaginasObjetos, 4);
  EXPECT_EQ(n.cantidadPaginasRelieve, 5);
  EXPECT_EQ(Bytes(n.bloque1), d.paginas32);
  EXPECT_EQ(Bytes(n.bloque2), d.paginas16);
  EXPECT_EQ(Bytes(n.bloque3), d.bloque3);
  EXPECT_EQ(Bytes(n.bloque4), escritor::EscribirDatosNivel(d));
  EXPECT_EQ(n.tamanoBloque1, d.paginas32.size());
  EXPECT_EQ(n.tamanoBloque4, n.bloque4.size());
  // C is what lies between one chunk's header and the next.
  EXPECT_EQ(n.comprimidoBloque1, mapa.bloques[1] - mapa.bloques[0] - 8);
  EXPECT_EQ(n.comprimidoBloque3, mapa.bloques[3] - mapa.bloques[2] - 8);
  EXPECT_EQ(n.comprimidoBloque4, mapa.cantidadMuestras - mapa.bloques[3] - 8);
  // The page chunks' streams are kept as the file stores them.
  EXPECT_EQ(n.flujoBloque2, std::vector<std::uint8_t>(bytes.begin() + mapa.bloques[1] + 8,
                                                      bytes.begin() + mapa.bloques[2]));
  EXPECT_EQ(n.flujoBloque3, std::vector<std::uint8_t>(bytes.begin() + mapa.bloques[2] + 8,
                                                      bytes.begin() + mapa.bloques[3]));
  EXPECT_EQ(n.cantidadMuestras, 2u);
  EXPECT_EQ(n.muestras, d.muestras);
  EXPECT_EQ(n.muestrasEnteras, 2u);
  EXPECT_EQ(n.CantidadPaginas(), 2u);
  EXPECT_TRUE(n.advertencia.empty());
}

TEST(LeerNivel, DesdeArchivo) {
  const auto bytes = escritor::EscribirNivel(escritor::NivelPequeno());
  const std::string ruta = testing::TempDir() + "/leer_nivel_desde_archivo.tr4";
  ASSERT_TRUE(escritor::GuardarArchivo(ruta, bytes));
  trNivel n;
  trRechazo rechazo;
  EXPECT_EQ(LeerNivel(ruta.c_str(), &n, &rechazo), 1) << rechazo;
  EXPECT_EQ(n.cantidadObjetosTextura, 8u);
  std::remove(ruta.c_str());
}

// What the system refuses, by path: the kind, the OS reason, no section.
struct CasoSistema {
  const char* nombre;
  std::string (*ruta)();
  trTipoRechazo tipo;
  trFalloRechazo fallo;
  int error;
};

const CasoSistema kSistema[] = {
    {"no_existe", [] { return std::string("/no/existe/nivel.tr4"); }, trTipoRechazo::Ilegible,
     trFalloRechazo::Sistema, ENOENT},
    {"carpeta", [] { return testing::TempDir(); }, trTipoRechazo::Ilegible, trFalloRechazo::Sistema,
     EISDIR},
    {"dispositivo", [] { return std::string("/dev/null"); }, trTipoRechazo::Ilegible,
     trFalloRechazo::NoEsArchivo, 0},
    {"vacio",
     [] {
       const std::string ruta = testing::TempDir() + "/leer_nivel_vacio.tr4";
       escritor::GuardarArchivo(ruta, {});
       return ruta;
     },
     trTipoRechazo::NoEsTr4, trFalloRechazo::Vacio, 0},
};

class LeerNivelSistema : public testing::TestWithParam<CasoSistema> {};

TEST_P(LeerNivelSistema, DaElTipoYNoTocaElRegistro) {
  const CasoSistema& c = GetParam();
  trNivel n;
  n.version = 77;
  n.muestras = {1, 2, 3};
  trRechazo rechazo;
  EXPECT_EQ(LeerNivel(c.ruta().c_str(), &n, &rechazo), 0);
  EXPECT_EQ(rechazo.tipo, c.tipo) << rechazo;
  EXPECT_EQ(rechazo.fallo, c.fallo) << rechazo;
  EXPECT_EQ(rechazo.errorSistema, c.error) << rechazo;
  if (c.tipo == trTipoRechazo::Ilegible) {
    EXPECT_TRUE(rechazo.seccion.empty());
    EXPECT_EQ(rechazo.origen, trOrigenOffset::Ninguno);
  }
  EXPECT_EQ(n.version, 77u);
  EXPECT_EQ(n.muestras.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Casos, LeerNivelSistema, testing::ValuesIn(kSistema),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

// A file the user may not read. Root reads everything, so a root run checks
// it in a child that becomes "nobody" first.
TEST(LeerNivel, SinPermisoDeLecturaEsIlegible) {
  const std::string ruta = testing::TempDir() + "/leer_nivel_sin_permiso.tr4";
  ASSERT_TRUE(escritor::GuardarArchivo(ruta, escritor::EscribirNivel(escritor::NivelPequeno())));
  ASSERT_EQ(::chmod(ruta.c_str(), 0), 0);
  const passwd* nadie = ::getpwnam("nobody");
  if (::geteuid() == 0 && nadie == nullptr) {
    std::remove(ruta.c_str());
    GTEST_SKIP() << "corre como root y no hay usuario nobody al que pasar";
  }
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    // Only async-signal-safe work would be strictly allowed here; the test
    // process is single-threaded at this point, so the reader may run.
    if (::geteuid() == 0 && (::setgid(nadie->pw_gid) != 0 || ::setuid(nadie->pw_uid) != 0))
      ::_exit(3);
    trNivel n;
    trRechazo r;
    if (LeerNivel(ruta.c_str(), &n, &r) != 0) ::_exit(1);
    ::_exit(r.tipo == trTipoRechazo::Ilegible && r.fallo == trFalloRechazo::Sistema &&
                    r.errorSistema == EACCES
                ? 0
                : 2);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  std::remove(ruta.c_str());
  ASSERT_TRUE(WIFEXITED(estado));
  if (WEXITSTATUS(estado) == 3) GTEST_SKIP() << "no se puede dejar de ser root aquí";
  EXPECT_EQ(WEXITSTATUS(estado), 0) << "1: se leyó; 2: otro rechazo que ilegible con EACCES";
}

TEST(LeerNivel, ArchivoQueTerminaTrasLaCantidadDeMuestras) {
  escritor::Nivel d = escritor::NivelPequeno();
  d.muestras.clear();
  trNivel n;
  ASSERT_EQ(LeerBytes(escritor::EscribirNivel(d), &n), 1);
  EXPECT_EQ(n.cantidadMuestras, 2u);
  EXPECT_TRUE(n.muestras.empty());
}

TEST(LeerNivel, CorteDentroDeLasMuestrasSeAcepta) {
  const escritor::Nivel d = escritor::NivelPequeno();
  escritor::Mapa mapa;
  auto bytes = escritor::EscribirNivel(d, &mapa);
  bytes.resize(mapa.muestras + 10);
  trNivel n;
  ASSERT_EQ(LeerBytes(bytes, &n), 1);
  EXPECT_EQ(n.muestras, std::vector<std::uint8_t>(d.muestras.begin(), d.muestras.begin() + 10));
}

// The sample block is walked: a file that ends before its last sample warns
// with the number of whole samples; whatever follows the last sample (later
// tools keep their own data there) is no matter. The level is read either way.
struct CasoMuestras {
  const char* nombre;
  std::uint32_t cantidad;
  // Bytes of the block kept (of a first sample of 8 + 68 bytes and a second
  // of 8 + 60), or extra bytes appended when negative.
  std::ptrdiff_t corte;
  std::uint32_t enteras;
};

const CasoMuestras kMuestras[] = {
    {"enteras", 2, 144, 2},
    {"con_datos_detras", 2, -38400, 2},
    {"sin_bloque", 2, 0, 0},
    {"cabecera_cortada", 2, 6, 0},
    {"primera_cortada", 2, 8 + 67, 0},
    {"primera_entera", 2, 76, 1},
    {"segunda_sin_bytes", 2, 76 + 8, 1},
    {"segunda_cortada", 2, 143, 1},
    {"cantidad_enorme", 0xFFFFFFFF, 144, 2},
    {"ninguna", 0, 0, 0},
};

class LeerNivelMuestras : public testing::TestWithParam<CasoMuestras> {};

TEST_P(LeerNivelMuestras, CuentaLasEnterasYAvisaDelCorte) {
  const CasoMuestras& c = GetParam();
  escritor::Nivel d = escritor::NivelPequeno();
  ASSERT_EQ(d.muestras.size(), 144u);
  d.cantidadMuestras = c.cantidad;
  if (c.corte < 0)
    d.muestras.resize(d.muestras.size() + static_cast<std::size_t>(-c.corte), 0xA5);
  else
    d.muestras.resize(static_cast<std::size_t>(c.corte));
  trNivel n;
  trRechazo rechazo;
  ASSERT_EQ(LeerBytes(escritor::EscribirNivel(d), &n, &rechazo), 1) << rechazo;
  EXPECT_EQ(n.muestrasEnteras, c.enteras);
  EXPECT_EQ(n.advertencia.empty(), c.enteras == c.cantidad) << n.advertencia;
  // Everything before the block is whole.
  EXPECT_EQ(n.cantidadObjetosTextura, 8u);
  EXPECT_EQ(n.mapaSonido.size(), 370u);
}

INSTANTIATE_TEST_SUITE_P(Casos, LeerNivelMuestras, testing::ValuesIn(kMuestras),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

// A tail that does not fit and a cut sample block: both warnings, the
// tail's first.
TEST(LeerNivel, AvisoDeMuestrasTrasElDeLaCola) {
  escritor::Nivel d = escritor::NivelPequeno();
  d.colaCruda = std::vector<std::uint8_t>{1, 0, 0, 0};  // one entity, then nothing
  trNivel soloCola;
  ASSERT_EQ(LeerBytes(escritor::EscribirNivel(d), &soloCola), 1);
  ASSERT_FALSE(soloCola.advertencia.empty());
  d.muestras.resize(100);
  trNivel n;
  ASSERT_EQ(LeerBytes(escritor::EscribirNivel(d), &n), 1);
  EXPECT_EQ(n.muestrasEnteras, 1u);
  ASSERT_GT(n.advertencia.size(), soloCola.advertencia.size() + 2);
  EXPECT_EQ(n.advertencia.substr(0, soloCola.advertencia.size() + 2), soloCola.advertencia + "; ");
}

// A stream that ends before the stored U is accepted; the size field then
// holds what was produced, and chunk 4 is parsed over exactly that.
TEST(LeerNivel, BloqueQueInflaMenosQueSuTamanoDeclarado) {
  escritor::Nivel d = escritor::NivelPequeno();
  d.bloques[2].tamano = static_cast<std::uint32_t>(d.bloque3.size() + 100);
  const auto datos = escritor::EscribirDatosNivel(d);
  d.bloques[3].tamano = static_cast<std::uint32_t>(datos.size() + 64);
  trNivel n;
  trRechazo rechazo;
  ASSERT_EQ(LeerBytes(escritor::EscribirNivel(d), &n, &rechazo), 1) << rechazo;
  EXPECT_EQ(n.tamanoBloque3, d.bloque3.size());
  EXPECT_EQ(n.bloque3.size(), d.bloque3.size());
  EXPECT_EQ(n.tamanoBloque4, datos.size());
  EXPECT_TRUE(n.advertencia.empty());
}

TEST(LeerNivel, PaginasCompletasSolamente) {
  escritor::Nivel d = escritor::NivelPequeno();
  d.paginas32.resize(2 * 0x40000 + 0x3FFFF);
  trNivel n;
  ASSERT_EQ(LeerBytes(escritor::EscribirNivel(d), &n), 1);
  EXPECT_EQ(n.CantidadPaginas(), 2u);
}

TEST(LeerNivel, SegundoNivelReemplazaTodo) {
  trNivel n;
  ASSERT_EQ(LeerBytes(escritor::EscribirNivel(escritor::NivelPequeno()), &n), 1);
  escritor::Nivel otro;
  otro.version = 5;
  otro.meshes.push_back(escritor::MeshCubo(10, 0));
  ASSERT_EQ(LeerBytes(escritor::EscribirNivel(otro), &n), 1);
  EXPECT_EQ(n.version, 5u);
  EXPECT_TRUE(n.bloque1.empty());
  EXPECT_TRUE(n.bloque3.empty());
  EXPECT_TRUE(n.muestras.empty());
  EXPECT_EQ(n.cantidadSalas, 0);
  EXPECT_TRUE(n.salas.empty());
  EXPECT_TRUE(n.objetosTextura.empty());
  EXPECT_EQ(n.cantidadMuestras, 0u);
  EXPECT_EQ(n.cantidadPunterosMesh, 1u);
}

// Where a file may break, and what the refusal must say.
struct CasoRechazo {
  const char* nombre;
  // Changes the description or the finished bytes.
  void (*preparar)(escritor::Nivel& d);
  void (*danar)(std::vector<std::uint8_t>& bytes, const escritor::Mapa& m);
  trTipoRechazo tipo;
  trFalloRechazo fallo;
  const char* seccion;
  // The file offset reported (for a refusal in the level data block, its
  // offset there).
  std::size_t (*offset)(const escritor::Mapa& m);
};

void Nada(escritor::Nivel&) {}
void NoDanar(std::vector<std::uint8_t>&, const escritor::Mapa&) {}
std::size_t Cero(const escritor::Mapa&) { return 0; }
template <int N>
std::size_t Bloque(const escritor::Mapa& m) {
  return m.bloques[N];
}
template <int N>
std::size_t Flujo(const escritor::Mapa& m) {
  return m.bloques[N] + 8;
}

constexpr auto kNoEsTr4 = trTipoRechazo::NoEsTr4;
constexpr auto kDanado = trTipoRechazo::Danado;
using F = trFalloRechazo;

// Chunk 4 stored as a later game stores its level data: uncompressed, with
// equal sizes, `relleno` bytes of its own before them.
void FormatoPosterior(escritor::Nivel& d, bool relleno) {
  const auto datos = escritor::EscribirDatosNivel(d);
  const auto n = static_cast<std::uint32_t>(datos.size());
  std::vector<std::uint8_t> crudo;
  auto poner = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) crudo.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  if (relleno) {
    // Two 16-bit settings, then padding: read as U and C they are nonsense.
    d.bloques[3].tamano = 0x00020001;
    d.bloques[3].comprimido = 0;
    crudo.assign(24, 0);
    poner(n);
    poner(n);
  } else {
    d.bloques[3].tamano = n;
    d.bloques[3].comprimido = n;
  }
  crudo.insert(crudo.end(), datos.begin(), datos.end());
  d.bloques[3].flujo = crudo;
}

void Version(escritor::Nivel& d, std::uint32_t version) {
  d.version = version;
  d.bloques[0].flujo = std::vector<std::uint8_t>{0x12, 0x34, 0, 0};  // and it fails
}

const CasoRechazo kRechazos[] = {
    {"archivo_vacio", Nada, [](auto& b, auto&) { b.clear(); }, kNoEsTr4, F::Vacio, "", Cero},
    {"cabecera_cortada", Nada, [](auto& b, auto&) { b.resize(9); }, kNoEsTr4, F::CabeceraCorta,
     "header", Cero},
    {"texto", Nada,
     [](auto& b, auto&) {
       const char texto[] = "Esto es un archivo de texto, no un nivel.\n";
       b.assign(texto, texto + sizeof texto - 1);
     },
     kNoEsTr4, F::Version, "header", Cero},
    {"otra_version_que_falla", [](escritor::Nivel& d) { Version(d, 0x00355254); }, NoDanar,
     kNoEsTr4, F::Version, "header", Cero},
    {"version_cifrada", [](escritor::Nivel& d) { Version(d, 0x63345254); }, NoDanar,
     trTipoRechazo::NoSoportado, F::Cifrado, "header", Cero},
    {"juego_posterior", [](escritor::Nivel& d) { FormatoPosterior(d, false); }, NoDanar, kNoEsTr4,
     F::FormatoPosterior, "chunk_4", Bloque<3>},
    {"juego_posterior_con_relleno", [](escritor::Nivel& d) { FormatoPosterior(d, true); }, NoDanar,
     kNoEsTr4, F::FormatoPosterior, "chunk_4", Bloque<3>},
    {"sin_bloque_1", Nada, [](auto& b, auto&) { b.resize(10); }, kDanado, F::Corte, "chunk_1",
     Bloque<0>},
    {"cabecera_bloque_2_cortada", Nada, [](auto& b, auto& m) { b.resize(m.bloques[1] + 6); },
     kDanado, F::Corte, "chunk_2", Bloque<1>},
    {"flujo_1_cortado", Nada, [](auto& b, auto& m) { b.resize(m.bloques[0] + 20); }, kDanado,
     F::ComprimidoLargo, "chunk_1", Flujo<0>},
    {"flujo_4_cortado", Nada, [](auto& b, auto& m) { b.resize(m.cantidadMuestras - 1); }, kDanado,
     F::ComprimidoLargo, "chunk_4", Flujo<3>},
    {"sin_cantidad_de_muestras", Nada, [](auto& b, auto& m) { b.resize(m.cantidadMuestras); },
     kDanado, F::Corte, "samples", [](const escritor::Mapa& m) { return m.cantidadMuestras; }},
    {"cantidad_de_muestras_cortada", Nada,
     [](auto& b, auto& m) { b.resize(m.cantidadMuestras + 3); }, kDanado, F::Corte, "samples",
     [](const escritor::Mapa& m) { return m.cantidadMuestras; }},
    {"zlib_corrupto", Nada,
     [](auto& b, auto& m) {
       for (std::size_t i = m.bloques[1] + 10; i < m.bloques[1] + 40; ++i) b[i] ^= 0x5A;
     },
     kDanado, F::ZlibCorrupto, "chunk_2", Flujo<1>},
    {"cabecera_zlib_invalida",
     [](escritor::Nivel& d) {
       d.bloques[2].flujo = std::vector<std::uint8_t>{0x12, 0x34, 0, 0};
     },
     NoDanar, kDanado, F::ZlibCorrupto, "chunk_3", Flujo<2>},
    {"flujo_mas_largo_que_u", [](escritor::Nivel& d) { d.bloques[0].tamano = 1000; }, NoDanar,
     kDanado, F::InfladoLargo, "chunk_1", Flujo<0>},
    {"c_menor_que_el_flujo",
     [](escritor::Nivel& d) {
       // The stream of the data block is cut short inside the file: the
       // inflation runs out of input.
       d.bloques[3].comprimido = 40;
       d.muestras.assign(4000, 0);
     },
     NoDanar, kDanado, F::ZlibCorrupto, "chunk_4", Flujo<3>},
    {"c_pasa_del_archivo", [](escritor::Nivel& d) { d.bloques[1].comprimido = 0x7FFFFFFF; },
     NoDanar, kDanado, F::ComprimidoLargo, "chunk_2", Flujo<1>},
    {"u_enorme", [](escritor::Nivel& d) { d.bloques[0].tamano = 0xFFFFFFFF; }, NoDanar, kDanado,
     F::TamanoImposible, "chunk_1", Bloque<0>},
    {"u_mas_alla_de_la_expansion_de_zlib",
     [](escritor::Nivel& d) {
       // 100 zeros deflate to far fewer than 200 bytes, and no stream of
       // that size can inflate to 1032 x 200.
       d.bloque3.assign(100, 0);
       d.bloques[2].tamano = 1032 * 200;
     },
     NoDanar, kDanado, F::TamanoImposible, "chunk_3", Bloque<2>},
    {"datos_del_nivel_cortados",
     [](escritor::Nivel& d) {
       auto datos = escritor::EscribirDatosNivel(d);
       datos.resize(100);
       d.datosNivelCrudos = datos;
     },
     NoDanar, kDanado, F::Corte, "rooms",
     // Room 0's two triangles: after the leading value and room count (6),
     // the position and word count (20), 4 vertices (2 + 48) and one
     // rectangle (2 + 10), and the triangle count (2).
     [](const escritor::Mapa&) { return std::size_t{6 + 20 + 50 + 12 + 2}; }},
};

class LeerNivelRechazo : public testing::TestWithParam<CasoRechazo> {};

TEST_P(LeerNivelRechazo, DaTipoSeccionYOffsetYNoTocaElRegistro) {
  const CasoRechazo& c = GetParam();
  escritor::Nivel d = escritor::NivelPequeno();
  c.preparar(d);
  escritor::Mapa mapa;
  auto bytes = escritor::EscribirNivel(d, &mapa);
  c.danar(bytes, mapa);

  // The record holds an earlier level; a refusal must leave all of it.
  escritor::Nivel previo;
  previo.version = 42;
  previo.muestras = {9, 8, 7};
  previo.objetosTextura.resize(3);
  previo.meshes.push_back(escritor::MeshCubo(5, 0));
  AgregarPaginaSolida(previo, 1, 2, 3);
  trNivel n;
  ASSERT_EQ(LeerBytes(escritor::EscribirNivel(previo), &n), 1);
  const std::vector<std::uint8_t> bloque1 = Bytes(n.bloque1), bloque4 = Bytes(n.bloque4);
  const std::uint8_t* datosBloque1 = n.bloque1.data();

  trRechazo r;
  EXPECT_EQ(LeerBytes(bytes, &n, &r), 0);
  EXPECT_EQ(r.tipo, c.tipo) << r;
  EXPECT_EQ(r.fallo, c.fallo) << r;
  EXPECT_EQ(r.seccion, c.seccion) << r;
  EXPECT_EQ(r.offset, c.offset(mapa)) << r;
  EXPECT_EQ(r.origen, r.seccion.empty()      ? trOrigenOffset::Ninguno
                      : r.seccion == "rooms" ? trOrigenOffset::DatosNivel
                                             : trOrigenOffset::Archivo)
      << r;
  EXPECT_EQ(r.errorSistema, 0);
  EXPECT_EQ(n.version, 42u);
  EXPECT_EQ(n.bloque1.data(), datosBloque1);
  EXPECT_EQ(Bytes(n.bloque1), bloque1);
  EXPECT_EQ(Bytes(n.bloque4), bloque4);
  EXPECT_EQ(n.muestras, (std::vector<std::uint8_t>{9, 8, 7}));
  EXPECT_EQ(n.objetosTextura.size(), 3u);
  EXPECT_EQ(n.cantidadPalabrasMesh * 2, escritor::EscribirMeshes(previo.meshes).size());
}

INSTANTIATE_TEST_SUITE_P(Casos, LeerNivelRechazo, testing::ValuesIn(kRechazos),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

// Every cut before the sample block is refused, as damaged once the header is
// whole; none crashes or reads out of the data (the ASan build checks the
// latter).
TEST(LeerNivel, CadaCorteAntesDeLasMuestrasSeRechaza) {
  escritor::Mapa mapa;
  const auto bytes = escritor::EscribirNivel(escritor::NivelPequeno(), &mapa);
  for (std::size_t corte = 0; corte < mapa.muestras; ++corte) {
    const std::vector<std::uint8_t> cortado(bytes.begin(), bytes.begin() + corte);
    trNivel n;
    trRechazo r;
    EXPECT_EQ(LeerBytes(cortado, &n, &r), 0) << "corte en " << corte;
    EXPECT_EQ(r.tipo, corte < 10 ? trTipoRechazo::NoEsTr4 : trTipoRechazo::Danado)
        << "corte en " << corte << ": " << r;
    EXPECT_EQ(r.seccion.empty(), corte == 0) << "corte en " << corte;
  }
}

// With chunks inflating side by side, the refusal is still the first
// failure in file order.
struct CasoVariasFallas {
  const char* nombre;
  std::vector<int> corruptos;  // chunks (0 to 3) given a stream that is not zlib
  bool cortarEnBloque3;        // cut the file inside chunk 3's header
  bool datosCortados;          // the level data block runs short
  const char* seccion;
};

const CasoVariasFallas kVariasFallas[] = {
    {"bloque_1_y_cabecera_del_3", {0}, true, false, "chunk_1"},
    {"bloques_2_y_4", {1, 3}, false, false, "chunk_2"},
    {"bloque_4_y_cabecera_del_3", {3}, true, false, "chunk_3"},
    {"bloque_3_y_datos", {2}, false, true, "chunk_3"},
    {"bloques_1_2_3_4", {3, 2, 1, 0}, false, true, "chunk_1"},
    {"solo_datos", {}, false, true, "rooms"},
};

class LeerNivelVariasFallas : public testing::TestWithParam<CasoVariasFallas> {};

TEST_P(LeerNivelVariasFallas, GanaLaPrimeraDelArchivo) {
  const CasoVariasFallas& c = GetParam();
  escritor::Nivel d = escritor::NivelPequeno();
  for (int i : c.corruptos)
    d.bloques[i].flujo = std::vector<std::uint8_t>(40 + 10 * i, static_cast<std::uint8_t>(0x12));
  if (c.datosCortados) {
    auto datos = escritor::EscribirDatosNivel(d);
    datos.resize(100);
    d.datosNivelCrudos = datos;
  }
  escritor::Mapa mapa;
  auto bytes = escritor::EscribirNivel(d, &mapa);
  if (c.cortarEnBloque3) bytes.resize(mapa.bloques[2] + 5);
  // Many times: the order in which the threads finish must not matter.
  for (int vez = 0; vez < 20; ++vez) {
    trNivel n;
    trRechazo r;
    ASSERT_EQ(LeerBytes(bytes, &n, &r), 0);
    ASSERT_EQ(r.seccion, c.seccion) << r;
    ASSERT_EQ(r.tipo, trTipoRechazo::Danado) << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, LeerNivelVariasFallas, testing::ValuesIn(kVariasFallas),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

// Another process cutting the file while it is being read must never stop
// this one. A second thread cuts the level at one place after another and
// writes the cut part back, again and again, while this one opens it many
// times; every open sees a prefix of the level, cut at any moment of the
// read, and ends with a whole level or a refusal.
TEST(LeerNivel, ArchivoTruncadoMientrasSeLeeNoMataElProceso) {
  escritor::Nivel d = escritor::NivelPequeno();
  // A large sample block makes each read long enough to be cut in the middle.
  d.muestras = escritor::BytesPatron(std::size_t{4} << 20, 7);
  escritor::Mapa mapa;
  const auto bytes = escritor::EscribirNivel(d, &mapa);
  const std::string ruta = testing::TempDir() + "/leer_nivel_truncado.tr4";
  ASSERT_TRUE(escritor::GuardarArchivo(ruta, bytes));
  const int fd = ::open(ruta.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::size_t cortes[] = {0, 5, mapa.bloques[2], mapa.muestras + 1000, bytes.size() / 2};

  std::atomic<bool> fin{false};
  std::atomic<int> cortesHechos{0};
  std::thread cortador([&] {
    while (!fin) {
      for (std::size_t corte : cortes) {
        if (::ftruncate(fd, static_cast<off_t>(corte)) != 0) return;
        ++cortesHechos;
        // Writing the cut part back grows the file again with the same bytes.
        for (std::size_t p = corte; p < bytes.size();) {
          const ssize_t n =
              ::pwrite(fd, bytes.data() + p, std::min<std::size_t>(bytes.size() - p, 1 << 16),
                       static_cast<off_t>(p));
          if (n <= 0) return;
          p += static_cast<std::size_t>(n);
        }
      }
    }
  });
  int leidos = 0, rechazados = 0;
  // At least 150 opens, and on until the file has been cut many times.
  for (int vez = 0; vez < 150 || cortesHechos < 50; ++vez) {
    trNivel n;
    trRechazo r;
    if (LeerNivel(ruta.c_str(), &n, &r) == 1) {
      ++leidos;
      EXPECT_EQ(n.cantidadObjetosTextura, 8u);
    } else {
      ++rechazados;
      EXPECT_TRUE(r.tipo == trTipoRechazo::Danado || r.tipo == trTipoRechazo::NoEsTr4) << r;
    }
  }
  fin = true;
  cortador.join();
  ::close(fd);
  std::remove(ruta.c_str());
  // Which outcome an open gets depends on the timing; both are fine.
  RecordProperty("leidos", leidos);
  RecordProperty("rechazados", rechazados);
}

}  // namespace
