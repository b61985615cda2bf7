// The level writer: what it writes reads back the same (fixture levels,
// records changed in memory, chunks given back, the real levels), what it
// refuses, and that a failed write leaves the destination as it was.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ayuda.h"
#include "level/EscribirNivel.h"
#include "level/Lista_Mesh.h"
#include "level/trObjetos.h"

namespace {

namespace fs = std::filesystem;

// Every field of two records but the compressed sizes and streams; on a
// difference, the name of each field that differs.
void EsperarMismoNivel(const trNivel& a, const trNivel& b) {
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.cantidadPaginasSalas, b.cantidadPaginasSalas);
  EXPECT_EQ(a.cantidadPaginasObjetos, b.cantidadPaginasObjetos);
  EXPECT_EQ(a.cantidadPaginasRelieve, b.cantidadPaginasRelieve);
  EXPECT_EQ(a.tamanoBloque1, b.tamanoBloque1);
  EXPECT_EQ(a.tamanoBloque2, b.tamanoBloque2);
  EXPECT_EQ(a.tamanoBloque3, b.tamanoBloque3);
  EXPECT_EQ(a.tamanoBloque4, b.tamanoBloque4);
  EXPECT_TRUE(a.bloque1 == b.bloque1);
  EXPECT_TRUE(a.bloque2 == b.bloque2);
  EXPECT_TRUE(a.bloque3 == b.bloque3);
  EXPECT_EQ(a.cantidadMuestras, b.cantidadMuestras);
  EXPECT_TRUE(a.muestras == b.muestras);
  EXPECT_EQ(a.muestrasEnteras, b.muestrasEnteras);
  EXPECT_EQ(a.pieNgle, b.pieNgle);
  EXPECT_EQ(a.advertencia, b.advertencia);
  const trSeccionesNivel& x = a;
  const trSeccionesNivel& y = b;
  if (x == y) return;
#define VARIDAZIR_CAMPO(c) EXPECT_TRUE(x.c == y.c) << #c
  VARIDAZIR_CAMPO(valorInicial);
  VARIDAZIR_CAMPO(cantidadSalas);
  VARIDAZIR_CAMPO(salas);
  VARIDAZIR_CAMPO(datosSuelo);
  VARIDAZIR_CAMPO(cantidadPalabrasMesh);
  VARIDAZIR_CAMPO(palabrasMesh);
  VARIDAZIR_CAMPO(punterosMesh);
  VARIDAZIR_CAMPO(animaciones);
  VARIDAZIR_CAMPO(cuadros);
  VARIDAZIR_CAMPO(arbolesMesh);
  VARIDAZIR_CAMPO(movibles);
  VARIDAZIR_CAMPO(cajas);
  VARIDAZIR_CAMPO(zonas);
  VARIDAZIR_CAMPO(objetosTextura);
  VARIDAZIR_CAMPO(entidades);
  VARIDAZIR_CAMPO(cantidadDemo);
  VARIDAZIR_CAMPO(datosDemo);
  VARIDAZIR_CAMPO(mapaSonido);
  VARIDAZIR_CAMPO(mapaSonidoContado);
  VARIDAZIR_CAMPO(detallesSonido);
  VARIDAZIR_CAMPO(indicesMuestra);
  VARIDAZIR_CAMPO(restoDatos);
  VARIDAZIR_CAMPO(colaCortadaEn);
#undef VARIDAZIR_CAMPO
  ADD_FAILURE() << "las secciones difieren";
}

// The four zlib streams of a level file, as its chunk headers place them.
std::vector<std::vector<std::uint8_t>> Flujos(const std::vector<std::uint8_t>& archivo) {
  std::vector<std::vector<std::uint8_t>> flujos;
  std::size_t p = 10;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t c;
    std::memcpy(&c, archivo.data() + p + 4, 4);
    flujos.emplace_back(archivo.begin() + static_cast<std::ptrdiff_t>(p + 8),
                        archivo.begin() + static_cast<std::ptrdiff_t>(p + 8 + c));
    p += 8 + std::size_t{c};
  }
  return flujos;
}

std::vector<std::uint8_t> LeerArchivo(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Writes `leido` in memory and reads it back: equal records, the same data
// block byte for byte, the same header and sample block, no larger than
// 1.01 x the file it was read from, and the record untouched.
void EsperarIdaYVuelta(const trNivel& leido, const std::vector<std::uint8_t>& original) {
  const trNivel antes = leido;
  std::vector<std::uint8_t> escrito;
  trFalloEscritura fallo;
  ASSERT_TRUE(EscribirNivelMemoria(leido, &escrito, &fallo)) << TextoFalloEscritura(fallo);
  const trSeccionesNivel& s = leido;
  EXPECT_TRUE(s == antes) << "escribir cambió las secciones";
  EXPECT_TRUE(leido.bloque1 == antes.bloque1 && leido.muestras == antes.muestras);

  trNivel releido;
  trRechazo rechazo;
  ASSERT_EQ(LeerBytes(escrito, &releido, &rechazo), 1) << rechazo;
  EsperarMismoNivel(leido, releido);
  EXPECT_TRUE(releido.bloque4 == leido.bloque4) << "el bloque 4 no infla a los mismos bytes";
  EXPECT_TRUE(std::equal(escrito.begin(), escrito.begin() + 10, original.begin()));
  ASSERT_GE(escrito.size(), leido.muestras.size());
  EXPECT_TRUE(std::equal(leido.muestras.begin(), leido.muestras.end(),
                         escrito.end() - static_cast<std::ptrdiff_t>(leido.muestras.size())));
  EXPECT_LE(static_cast<double>(escrito.size()), 1.01 * static_cast<double>(original.size()));
}

trNivel Leido(const std::vector<std::uint8_t>& bytes) {
  trNivel n;
  trRechazo rechazo;
  EXPECT_EQ(LeerBytes(bytes, &n, &rechazo), 1) << rechazo;
  return n;
}

// --- Levels read whole write back the same ------------------------------------

struct CasoIdaYVuelta {
  const char* nombre;
  escritor::Nivel (*nivel)();
};

// The later tools' footer after the samples; the classic tail then holds no
// demo data, as under that footer its count would be the sound map's.
escritor::Nivel ConMuestrasConPie(escritor::Nivel d) {
  d.muestras = MuestrasConPie(48);
  d.datosDemo.cantidad = 0;
  return d;
}

const CasoIdaYVuelta kIdaYVuelta[] = {
    {"pequeno", escritor::NivelPequeno},
    {"vacio", [] { return escritor::Nivel{}; }},
    {"sin_paginas_ni_muestras",
     [] {
       escritor::Nivel d = escritor::NivelPequeno();
       d.paginas32.clear();
       d.paginas16.clear();
       d.bloque3.clear();
       d.cantidadMuestras = 0;
       d.muestras.clear();
       return d;
     }},
    {"salas_con_geometria",
     [] {
       escritor::Nivel d = escritor::NivelPequeno();
       escritor::GeometriaSala(d.salas[1], {{0, 0, 0}, {512, 0, 0}, {0, -512, 0}}, {{{0, 1, 2}, 1}},
                               {{100, 0, 100, 0, 0x1084, 10}});
       d.entidades = escritor::SeccionItems({{.tipo = 0, .sala = 1, .angulo = 0x2000}});
       return d;
     }},
    {"demo_clasica",
     [] {
       escritor::Nivel d = escritor::NivelPequeno();
       d.datosDemo.cantidad = 5;
       return d;
     }},
    {"marcas_y_bytes_finales_raros",
     [] {
       escritor::Nivel d = escritor::NivelPequeno();
       const std::uint8_t sprites[3] = {1, 2, 3}, texturas[4] = {9, 8, 7, 6},
                          finales[6] = {1, 0, 0xFF, 3, 4, 5};
       std::copy(sprites, sprites + 3, d.marcaSprites);
       std::copy(texturas, texturas + 4, d.marcaObjetosTextura);
       std::copy(finales, finales + 6, d.bytesFinales);
       return d;
     }},
    // The later tools' layout, and the classic one under their footer; 370
    // entries in the later layout must not come back classic.
    {"cola_posterior_de_5",
     [] {
       escritor::Nivel d = ConMuestrasConPie(escritor::NivelPequeno());
       d.colaCruda = ColaNgle(5, 2);
       return d;
     }},
    {"cola_posterior_de_370",
     [] {
       escritor::Nivel d = ConMuestrasConPie(escritor::NivelPequeno());
       d.colaCruda = ColaNgle(370, 2);
       return d;
     }},
    {"cola_clasica_bajo_el_pie", [] { return ConMuestrasConPie(escritor::NivelPequeno()); }},
    {"bytes_tras_la_ultima_seccion",
     [] {
       escritor::Nivel d = escritor::NivelPequeno();
       auto bloque = escritor::EscribirDatosNivel(d);
       const auto resto = escritor::BytesPatron(13, 77);
       bloque.insert(bloque.end(), resto.begin(), resto.end());
       d.datosNivelCrudos = bloque;
       return d;
     }},
    // Its stored U says more than the stream gives: the writer writes what
    // was inflated.
    {"bloque_que_infla_menos_que_su_tamano",
     [] {
       escritor::Nivel d = escritor::NivelPequeno();
       d.bloques[0].tamano = static_cast<std::uint32_t>(d.paginas32.size() + 1000);
       return d;
     }},
};

class EscribirNivelIdaYVuelta : public testing::TestWithParam<CasoIdaYVuelta> {};

TEST_P(EscribirNivelIdaYVuelta, SeLeeIgual) {
  const std::vector<std::uint8_t> original = escritor::EscribirNivel(GetParam().nivel());
  const trNivel leido = Leido(original);
  ASSERT_TRUE(leido.advertencia.empty()) << leido.advertencia;
  EsperarIdaYVuelta(leido, original);
}

INSTANTIATE_TEST_SUITE_P(Casos, EscribirNivelIdaYVuelta, testing::ValuesIn(kIdaYVuelta),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

// The layout is kept even where the entries alone cannot tell it.
TEST(EscribirNivel, ElFormatoDelMapaDeSonidoSeConserva) {
  for (bool contado : {false, true}) {
    escritor::Nivel d = ConMuestrasConPie(escritor::NivelPequeno());
    if (contado) d.colaCruda = ColaNgle(370, 0);
    const trNivel leido = Leido(escritor::EscribirNivel(d));
    ASSERT_EQ(leido.mapaSonido.size(), 370u);
    ASSERT_EQ(leido.mapaSonidoContado, contado);
    std::vector<std::uint8_t> escrito;
    ASSERT_TRUE(EscribirNivelMemoria(leido, &escrito));
    const trNivel releido = Leido(escrito);
    EXPECT_EQ(releido.mapaSonidoContado, contado);
    EXPECT_EQ(Bytes(releido.bloque4), Bytes(leido.bloque4));
  }
}

// Counts that do not describe their vectors are written as the vectors
// are: the record read back is the one AjustarCuentas gives.
TEST(EscribirNivel, LasCuentasSalenDeLosVectores) {
  escritor::Nivel d = escritor::NivelPequeno();
  d.salas[0].palabras = 77;     // stored, not checked by the reader
  d.salas[1].vertices = -7;     // no array and no bytes for a negative count
  d.salas[1].rectangulos = -1;  // likewise
  const trNivel leido = Leido(escritor::EscribirNivel(d));
  ASSERT_EQ(leido.salas[0].cantidadPalabras, 77u);
  ASSERT_EQ(leido.salas[1].cantidadVertices, -7);

  std::vector<std::uint8_t> escrito;
  ASSERT_TRUE(EscribirNivelMemoria(leido, &escrito));
  const trNivel releido = Leido(escrito);
  EXPECT_EQ(releido.salas[0].cantidadPalabras, (8u + 4 * 12 + 10 + 2 * 8 + 4) / 2);
  EXPECT_EQ(releido.salas[1].cantidadPalabras, 4u);
  EXPECT_EQ(releido.salas[1].cantidadVertices, 0);
  EXPECT_EQ(releido.salas[1].cantidadRectangulos, 0);
  trNivel ajustado = leido;
  AjustarCuentas(&ajustado);
  EsperarMismoNivel(ajustado, releido);
}

// What later work does: objects copied in by appending to the sections. The
// file carries counts that cover them, and the reader finds them.
TEST(EscribirNivel, RegistroCambiadoEnMemoria) {
  trNivel n = Leido(escritor::EscribirNivel(escritor::NivelPequeno()));
  Lista_Mesh* antes = nullptr;
  ASSERT_TRUE(LeerMeshes(n.palabrasMesh.data(),
                         2 * static_cast<std::uint32_t>(n.palabrasMesh.size()), &antes));
  const int meshesAntes = antes->Cantidad();
  delete antes;

  // An object texture, an animation looping on itself, a cube mesh with its
  // pointer, and a moveable of that one mesh playing that animation.
  trObjetoTextura t;
  t.baldosa = 1;
  t.esquinas[2] = {0, 200, 0, 100};
  n.objetosTextura.push_back(t);
  const auto indiceAnimacion = static_cast<std::uint16_t>(n.animaciones.size());
  escritor::Animacion a;
  a.siguienteAnimacion = indiceAnimacion;
  a.estado = 2;
  const auto bytesAnimacion = escritor::SeccionAnimaciones({a}).bytes;
  trAnimacion registro;
  std::memcpy(registro.bytes, bytesAnimacion.data(), sizeof registro.bytes);
  n.animaciones.push_back(registro);
  const auto punteroNuevo = static_cast<std::uint16_t>(n.punterosMesh.size());
  n.punterosMesh.push_back(static_cast<std::uint32_t>(2 * n.palabrasMesh.size()));
  const auto malla = escritor::EscribirMeshes({escritor::MeshCubo(64, 0)});
  for (std::size_t i = 0; i + 1 < malla.size(); i += 2)
    n.palabrasMesh.push_back(static_cast<std::uint16_t>(malla[i] | (malla[i + 1] << 8)));
  escritor::Movible m;
  m.id = 999;
  m.meshes = 1;
  m.primerPuntero = punteroNuevo;
  m.animacion = indiceAnimacion;
  const auto bytesMovible = escritor::SeccionMovibles({m}).bytes;
  trMovible movible;
  std::memcpy(movible.bytes, bytesMovible.data(), sizeof movible.bytes);
  n.movibles.push_back(movible);

  std::vector<std::uint8_t> escrito;
  trFalloEscritura fallo;
  ASSERT_TRUE(EscribirNivelMemoria(n, &escrito, &fallo)) << TextoFalloEscritura(fallo);
  const trNivel releido = Leido(escrito);
  ASSERT_TRUE(releido.advertencia.empty()) << releido.advertencia;
  EXPECT_EQ(releido.cantidadObjetosTextura, n.objetosTextura.size());
  EXPECT_EQ(releido.cantidadAnimaciones, n.animaciones.size());
  EXPECT_EQ(releido.cantidadPunterosMesh, n.punterosMesh.size());
  EXPECT_EQ(releido.cantidadPalabrasMesh, n.palabrasMesh.size());
  EXPECT_EQ(releido.cantidadMovibles, n.movibles.size());
  trNivel ajustado = n;
  AjustarCuentas(&ajustado);
  EsperarMismoNivel(ajustado, releido);

  Lista_Mesh* lista = nullptr;
  ASSERT_TRUE(LeerMeshes(releido.palabrasMesh.data(),
                         2 * static_cast<std::uint32_t>(releido.palabrasMesh.size()), &lista));
  EXPECT_EQ(lista->Cantidad(), meshesAntes + 1);
  const trObjetosNivel objetos = LeerObjetos(releido, lista);
  const auto nuevo = std::find_if(objetos.movibles.begin(), objetos.movibles.end(),
                                  [](const trObjetoMovible& o) { return o.id == 999; });
  ASSERT_NE(nuevo, objetos.movibles.end());
  EXPECT_EQ(nuevo->meshes, std::vector<std::int32_t>{meshesAntes});
  ASSERT_EQ(nuevo->animaciones.size(), 1u);
  EXPECT_EQ(nuevo->animaciones[0].estado, 2);
  delete lista;
}

// A holder that gave chunks 2 and 3 back (as an opened level does) still
// writes them: as the streams kept from the file, byte for byte.
TEST(EscribirNivel, BloquesSoltadosSeEscribenDelFlujoGuardado) {
  const std::vector<std::uint8_t> original = escritor::EscribirNivel(escritor::NivelPequeno());
  const trNivel leido = Leido(original);
  trNivel soltado = leido;
  trBytes().swap(soltado.bloque2);
  trBytes().swap(soltado.bloque3);
  trBytes().swap(soltado.bloque4);

  std::vector<std::uint8_t> escrito;
  trFalloEscritura fallo;
  ASSERT_TRUE(EscribirNivelMemoria(soltado, &escrito, &fallo)) << TextoFalloEscritura(fallo);
  EXPECT_EQ(Flujos(escrito)[1], Flujos(original)[1]);
  EXPECT_EQ(Flujos(escrito)[2], Flujos(original)[2]);
  EsperarMismoNivel(leido, Leido(escrito));
}

// --- Refusals -------------------------------------------------------------------

struct CasoRehusado {
  const char* nombre;
  std::vector<std::uint8_t> (*archivo)();
  void (*cambiar)(trNivel&);
  trMotivoEscritura motivo;
  const char* seccion;
  std::int32_t sala;
};

std::vector<std::uint8_t> Pequeno() { return escritor::EscribirNivel(escritor::NivelPequeno()); }
std::vector<std::uint8_t> ConPie() {
  return escritor::EscribirNivel(ConMuestrasConPie(escritor::NivelPequeno()));
}
std::vector<std::uint8_t> Contado() {
  escritor::Nivel d = ConMuestrasConPie(escritor::NivelPequeno());
  d.colaCruda = ColaNgle(5, 0);
  return escritor::EscribirNivel(d);
}
void Nada(trNivel&) {}

const CasoRehusado kRehusados[] = {
    // What the read left out would be lost.
    {"cola_cortada",
     [] {
       escritor::Nivel d = escritor::NivelPequeno();
       d.colaCruda = ColaNgle(5, 0);  // the later layout without the footer does not fit
       return escritor::EscribirNivel(d);
     },
     Nada, trMotivoEscritura::ColaCortada, "sound_map", -1},
    {"muestras_cortadas",
     [] {
       auto bytes = Pequeno();
       bytes.resize(bytes.size() - 3);
       return bytes;
     },
     Nada, trMotivoEscritura::MuestrasCortadas, "samples", -1},
    {"bloque_2_soltado_sin_flujo", Pequeno,
     [](trNivel& n) {
       n.bloque2 = {};
       n.flujoBloque2.clear();
     },
     trMotivoEscritura::SinBytes, "chunk_2", -1},
    {"bloque_1_soltado", Pequeno, [](trNivel& n) { n.bloque1 = {}; }, trMotivoEscritura::SinBytes,
     "chunk_1", -1},
    // Vectors a file cannot hold so that they read back the same.
    {"vertices_de_mas", Pequeno, [](trNivel& n) { n.salas[1].vertices.resize(32768); },
     trMotivoEscritura::CuentaGrande, "rooms", 1},
    {"salas_de_mas", Pequeno, [](trNivel& n) { n.salas.resize(65536); },
     trMotivoEscritura::CuentaGrande, "rooms", -1},
    {"demo_de_mas", Pequeno, [](trNivel& n) { n.datosDemo.resize(65536); },
     trMotivoEscritura::CuentaGrande, "demo_data", -1},
    {"sectores_que_no_son_z_por_x", Pequeno, [](trNivel& n) { n.salas[0].sectores.pop_back(); },
     trMotivoEscritura::Sectores, "rooms", 0},
    {"luces_partidas", Pequeno, [](trNivel& n) { n.salas[0].luces.pop_back(); },
     trMotivoEscritura::Luces, "rooms", 0},
    {"zonas_sin_sus_cajas", Pequeno, [](trNivel& n) { n.zonas.pop_back(); },
     trMotivoEscritura::Zonas, "zones", -1},
    {"mapa_clasico_corto", Pequeno, [](trNivel& n) { n.mapaSonido.pop_back(); },
     trMotivoEscritura::MapaSonido, "sound_map", -1},
    {"mapa_contado_vacio", Contado, [](trNivel& n) { n.mapaSonido.clear(); },
     trMotivoEscritura::MapaSonido, "sound_map", -1},
    {"demo_con_mapa_contado", Contado, [](trNivel& n) { n.datosDemo.push_back(1); },
     trMotivoEscritura::DemoConMapaContado, "demo_data", -1},
    {"mapa_contado_sin_pie", Contado,
     [](trNivel& n) { n.muestras = escritor::NivelPequeno().muestras; }, trMotivoEscritura::Pie,
     "sound_map", -1},
    {"demo_bajo_el_pie", ConPie, [](trNivel& n) { n.datosDemo.push_back(1); },
     trMotivoEscritura::Pie, "demo_data", -1},
};

class EscribirNivelRehusa : public testing::TestWithParam<CasoRehusado> {};

TEST_P(EscribirNivelRehusa, DiceQueYNoTocaNada) {
  const CasoRehusado& c = GetParam();
  trNivel n = Leido(c.archivo());
  c.cambiar(n);
  const trNivel antes = n;
  std::vector<std::uint8_t> bytes = {1, 2, 3};
  trFalloEscritura fallo;
  ASSERT_FALSE(EscribirNivelMemoria(n, &bytes, &fallo));
  EXPECT_EQ(fallo.motivo, c.motivo) << TextoFalloEscritura(fallo);
  EXPECT_EQ(fallo.seccion, c.seccion);
  EXPECT_EQ(fallo.sala, c.sala);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));
  const trSeccionesNivel& s = n;
  EXPECT_TRUE(s == antes);
}

INSTANTIATE_TEST_SUITE_P(Casos, EscribirNivelRehusa, testing::ValuesIn(kRehusados),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

// The figures of a refusal are those of the record.
TEST(EscribirNivel, ElRehusoDaLasCifras) {
  trNivel n = Leido(Pequeno());
  n.zonas.pop_back();
  trFalloEscritura fallo;
  std::vector<std::uint8_t> bytes;
  ASSERT_FALSE(EscribirNivelMemoria(n, &bytes, &fallo));
  EXPECT_EQ(fallo.valor, n.cajas.size() - 1);
  EXPECT_EQ(fallo.limite, n.cajas.size());

  auto cortado = Pequeno();
  cortado.resize(cortado.size() - 3);  // the second of two samples is cut
  ASSERT_FALSE(EscribirNivelMemoria(Leido(cortado), &bytes, &fallo));
  EXPECT_EQ(fallo.valor, 1u);
  EXPECT_EQ(fallo.limite, 2u);
}

// --- Progress ---------------------------------------------------------------------

TEST(EscribirNivel, ProgresoEnElHiloQueLlamaHastaUno) {
  const trNivel n = Leido(Pequeno());
  std::vector<double> avances;
  bool otroHilo = false;
  const std::thread::id hilo = std::this_thread::get_id();
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(EscribirNivelMemoria(n, &bytes, nullptr, [&](double f) {
    avances.push_back(f);
    otroHilo = otroHilo || std::this_thread::get_id() != hilo;
  }));
  EXPECT_FALSE(otroHilo);
  ASSERT_GE(avances.size(), 2u);
  EXPECT_TRUE(std::is_sorted(avances.begin(), avances.end()));
  EXPECT_GE(avances.front(), 0.0);
  EXPECT_EQ(avances.back(), 1.0);
  EXPECT_LT(avances[avances.size() - 2], 1.0);
}

// --- Writing the file -------------------------------------------------------------

// A level over an existing destination in a folder of its own; each
// failure must leave the destination as it was and nothing else there.
class EscribirNivelArchivo : public testing::Test {
 protected:
  void SetUp() override {
    carpeta = fs::path(testing::TempDir()) /
              ("escribir_nivel_" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
    fs::remove_all(carpeta);
    fs::create_directories(carpeta);
    destino = (carpeta / "destino.tr4").string();
    viejo = escritor::BytesPatron(100, 5);
    ASSERT_TRUE(escritor::GuardarArchivo(destino, viejo));
    // Two pages that deflate as real ones do: a file of about 130 KB, past
    // the limits these tests set.
    escritor::Nivel d = escritor::NivelPequeno();
    escritor::AgregarPaginasDeMosaicos(d, 2, 7);
    nivel = Leido(escritor::EscribirNivel(d));
  }

  void TearDown() override {
    if (montada) ::umount2(carpeta.c_str(), MNT_DETACH);
    if (inmutable) PonerInmutable(false);
    fs::remove_all(carpeta);
  }

  // Sets or clears the folder's immutable flag; false when the file system
  // or the process's privileges do not allow it.
  bool PonerInmutable(bool si) {
    const int fd = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int banderas = 0;
    bool bien = ::ioctl(fd, FS_IOC_GETFLAGS, &banderas) == 0;
    banderas = si ? banderas | FS_IMMUTABLE_FL : banderas & ~FS_IMMUTABLE_FL;
    bien = bien && ::ioctl(fd, FS_IOC_SETFLAGS, &banderas) == 0;
    ::close(fd);
    inmutable = si && bien;
    return bien;
  }

  // Mounts a tmpfs of `kb` KB over the folder, holding the old destination.
  bool Montar(std::size_t kb) {
    const std::string opciones = "size=" + std::to_string(kb) + "k";
    if (::mount("tmpfs", carpeta.c_str(), "tmpfs", 0, opciones.c_str()) != 0) return false;
    montada = true;
    return escritor::GuardarArchivo(destino, viejo);
  }

  void EsperarIntacto() {
    EXPECT_EQ(LeerArchivo(destino), viejo);
    std::vector<std::string> hay;
    for (const auto& e : fs::directory_iterator(carpeta)) hay.push_back(e.path().filename());
    EXPECT_EQ(hay, std::vector<std::string>{"destino.tr4"}) << "quedó un temporal";
  }

  void EsperarFallo(PasoArchivo paso, int error) {
    trFalloEscritura fallo;
    EXPECT_FALSE(EscribirNivel(nivel, destino.c_str(), &fallo));
    EXPECT_EQ(fallo.motivo, trMotivoEscritura::Sistema);
    EXPECT_EQ(fallo.archivo.paso, paso) << TextoFalloEscritura(fallo);
    EXPECT_EQ(fallo.archivo.error, error) << TextoFalloEscritura(fallo);
    EsperarIntacto();
  }

  fs::path carpeta;
  std::string destino;
  std::vector<std::uint8_t> viejo;
  trNivel nivel;
  bool inmutable = false, montada = false;
};

TEST_F(EscribirNivelArchivo, EscribeLoQueEscribeEnMemoria) {
  std::vector<std::uint8_t> enMemoria;
  ASSERT_TRUE(EscribirNivelMemoria(nivel, &enMemoria));
  trFalloEscritura fallo;
  ASSERT_TRUE(EscribirNivel(nivel, destino.c_str(), &fallo)) << TextoFalloEscritura(fallo);
  EXPECT_EQ(LeerArchivo(destino), enMemoria);
}

// A caller may stop a write from its progress function (a window closing):
// the exception reaches it once the threads are done, nothing written.
TEST_F(EscribirNivelArchivo, UnaExcepcionDelProgresoNoEscribeNada) {
  struct Parar {};
  EXPECT_THROW(EscribirNivel(nivel, destino.c_str(), nullptr, [](double) { throw Parar{}; }),
               Parar);
  EsperarIntacto();
}

TEST_F(EscribirNivelArchivo, UnNivelConAdvertenciaNoSeEscribe) {
  auto cortado = escritor::EscribirNivel(escritor::NivelPequeno());
  cortado.resize(cortado.size() - 3);
  nivel = Leido(cortado);
  ASSERT_FALSE(nivel.advertencia.empty());
  trFalloEscritura fallo;
  EXPECT_FALSE(EscribirNivel(nivel, destino.c_str(), &fallo));
  EXPECT_EQ(fallo.motivo, trMotivoEscritura::MuestrasCortadas);
  EsperarIntacto();
}

TEST_F(EscribirNivelArchivo, CarpetaInmutable) {
  if (!PonerInmutable(true))
    GTEST_SKIP() << "no se puede marcar la carpeta inmutable aquí (hace falta ser root en un "
                    "sistema de archivos que lo admita): "
                 << std::strerror(errno);
  EsperarFallo(PasoArchivo::Crear, EPERM);
}

// A file-size limit hit mid-write, in a child process that ignores SIGXFSZ
// as the CLI does: the write fails with EFBIG and is reported.
TEST_F(EscribirNivelArchivo, LimiteDeTamanoAMitad) {
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(EscribirNivelMemoria(nivel, &bytes));
  constexpr rlim_t kLimite = 16 * 1024;
  ASSERT_GT(bytes.size(), 2 * kLimite);
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limite = {kLimite, kLimite};
    if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) ::_exit(10);
    trFalloEscritura fallo;
    if (EscribirNivel(nivel, destino.c_str(), &fallo)) ::_exit(11);
    if (fallo.motivo != trMotivoEscritura::Sistema) ::_exit(12);
    if (fallo.archivo.paso != PasoArchivo::Escribir) ::_exit(13);
    ::_exit(fallo.archivo.error == EFBIG ? 0 : 14);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  ASSERT_TRUE(WIFEXITED(estado)) << "el hijo terminó por una señal";
  EXPECT_EQ(WEXITSTATUS(estado), 0);
  EsperarIntacto();
}

TEST_F(EscribirNivelArchivo, MontajeDeSoloLectura) {
  if (!Montar(1024))
    GTEST_SKIP() << "no se puede montar un tmpfs aquí (hace falta el privilegio): "
                 << std::strerror(errno);
  ASSERT_EQ(::mount(nullptr, carpeta.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  EsperarFallo(PasoArchivo::Crear, EROFS);
}

TEST_F(EscribirNivelArchivo, DiscoLleno) {
  if (!Montar(64))
    GTEST_SKIP() << "no se puede montar un tmpfs aquí (hace falta el privilegio): "
                 << std::strerror(errno);
  EsperarFallo(PasoArchivo::Escribir, ENOSPC);
}

// --- The real levels ------------------------------------------------------------

class EscribirNivelReal : public testing::TestWithParam<const char*> {};

TEST_P(EscribirNivelReal, SeLeeIgualYNoCrece) {
  const std::string ruta = RutaNivelReal(GetParam());
  if (!fs::exists(ruta)) GTEST_SKIP() << "no está " << ruta;
  const std::vector<std::uint8_t> original = LeerArchivo(ruta);
  const trNivel leido = Leido(original);
  ASSERT_TRUE(leido.advertencia.empty()) << leido.advertencia;
  EsperarIdaYVuelta(leido, original);

  // As an opened level holds it: chunks 2 to 4 given back.
  trNivel soltado = leido;
  trBytes().swap(soltado.bloque2);
  trBytes().swap(soltado.bloque3);
  trBytes().swap(soltado.bloque4);
  std::vector<std::uint8_t> escrito;
  ASSERT_TRUE(EscribirNivelMemoria(soltado, &escrito));
  EXPECT_EQ(Flujos(escrito)[1], Flujos(original)[1]);
  EsperarMismoNivel(leido, Leido(escrito));
}

INSTANTIATE_TEST_SUITE_P(Niveles, EscribirNivelReal, testing::Values("test1.tr4", "title-ng.tr4"),
                         [](const auto& caso) {
                           std::string n = caso.param;
                           return n.substr(0, n.find_first_of(".-"));
                         });

}  // namespace
