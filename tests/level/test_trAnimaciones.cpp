// Animations: which are each moveable's, their records and keys as read,
// poses at and between keys, and what a hostile level cannot make the
// reader follow.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "ayuda.h"
#include "level/Lista_Mesh.h"
#include "level/trObjetos.h"
#include "level/trPose.h"

namespace {

using Tipo = trProblemaObjeto::Tipo;
constexpr double kPi = std::numbers::pi;
constexpr double kGrado = kPi / 180;

// Angles in 1024ths and 4096ths of a turn, in radians.
double De1024(double a) { return a * 2 * kPi / 1024; }
double De4096(double a) { return a * 2 * kPi / 4096; }

// The level: two cube meshes and three moveables.
//   0  ID 20, two pieces (meshes 0, 1), animations 0 and 1
//   1  ID 21, one piece, no animation (0xFFFF)
//   2  ID 22, one piece, animation 2 to the end
// Animation 0: game frames 10-12, rate 1, three keys of 13 words (12 used,
//   one spare): piece 0 about y alone, piece 1 on three axes; one state
//   change with two dispatches, three commands.
// Animation 1: game frames 13-20 (n = 8, n - 1 = 7 not a multiple of the
//   rate 3): four keys at frames 0, 3, 6, 9 of 12 words; piece 0 about z
//   alone from -22.5 to +22.5 degrees and on; piece 1 turning x with y and
//   z fixed.
// Animation 2: frames 0-3 at rate 2, frame size 0: three keys, all the one
//   at its offset.
struct Descripcion {
  escritor::Nivel nivel;
  std::vector<escritor::Animacion> animaciones;
  std::vector<escritor::CambioEstado> cambios;
  std::vector<escritor::Despacho> despachos;
  std::vector<std::uint16_t> comandos;
  std::vector<std::uint16_t> cuadros;
  std::vector<escritor::Movible> movibles;

  // The level bytes with the sections as they are now.
  std::vector<std::uint8_t> Bytes() {
    nivel.animaciones = escritor::SeccionAnimaciones(animaciones);
    nivel.cambiosEstado = escritor::SeccionCambiosEstado(cambios);
    nivel.despachos = escritor::SeccionDespachos(despachos);
    nivel.comandosAnimacion = escritor::SeccionPalabras(comandos);
    nivel.cuadros = escritor::SeccionPalabras(cuadros);
    nivel.movibles = escritor::SeccionMovibles(movibles);
    return escritor::EscribirNivel(nivel);
  }
};

constexpr std::array<std::int16_t, 6> kCaja = {-64, 64, -200, 64, -64, 64};

// Animation 1's piece 0 turns in 4096ths about z and piece 1's x in 1024ths
// (y 128, z 64 fixed); its root offsets go (0, -100, 0) + k (30, -12, 3).
const int kZ1[] = {4096 - 256, 256, 512, 512};
const int kX1[] = {0, 128, 256, 300};

Descripcion Construir() {
  Descripcion d;
  d.nivel.meshes = {escritor::MeshCubo(64, 0), escritor::MeshCubo(32, 0)};
  d.nivel.arbolesMesh = escritor::SeccionArboles({{0, 0, -128, 0}});
  d.movibles = {{.id = 20, .meshes = 2, .primerPuntero = 0, .arbol = 0, .animacion = 0},
                {.id = 21, .meshes = 1, .primerPuntero = 1, .animacion = 0xFFFF},
                {.id = 22, .meshes = 1, .primerPuntero = 1, .animacion = 2}};
  using escritor::AngulosTresEjes;
  using escritor::AnguloUnEje;
  using escritor::Clave;
  auto agregar = [&](std::vector<std::uint16_t> w, std::size_t tamano) {
    w.resize(tamano, 0xEEEE);
    d.cuadros.insert(d.cuadros.end(), w.begin(), w.end());
  };
  // Animation 0 at word 0.
  agregar(Clave(kCaja, {0, -100, 0}, {AnguloUnEje(1, 0), AngulosTresEjes(0, 0, 0)}), 13);
  agregar(Clave(kCaja, {30, -130, 60}, {AnguloUnEje(1, 1024), AngulosTresEjes(256, 0, 0)}), 13);
  agregar(Clave(kCaja, {60, -160, 120}, {AnguloUnEje(1, 2048), AngulosTresEjes(512, 0, 0)}), 13);
  // Animation 1 at word 39.
  for (int k = 0; k < 4; ++k)
    agregar(Clave(kCaja,
                  {static_cast<std::int16_t>(30 * k), static_cast<std::int16_t>(-100 - 12 * k),
                   static_cast<std::int16_t>(3 * k)},
                  {AnguloUnEje(2, static_cast<std::uint16_t>(kZ1[k])),
                   AngulosTresEjes(static_cast<std::uint16_t>(kX1[k]), 128, 64)}),
            12);
  // Animation 2 at word 87: one key of one piece.
  agregar(Clave(kCaja, {5, 6, 7}, {AnguloUnEje(0, 512)}), 10);
  d.animaciones = {{.cuadro = 0,
                    .ritmo = 1,
                    .tamano = 13,
                    .estado = 2,
                    .velocidad = 0x18000,
                    .aceleracion = -0x8000,
                    .primerCuadro = 10,
                    .ultimoCuadro = 12,
                    .siguienteAnimacion = 1,
                    .siguienteCuadro = 13,
                    .cambios = 1,
                    .primerCambio = 0,
                    .comandos = 3,
                    .primerComando = 0},
                   {.cuadro = 2 * 39,
                    .ritmo = 3,
                    .tamano = 12,
                    .estado = 3,
                    .primerCuadro = 13,
                    .ultimoCuadro = 20,
                    .siguienteAnimacion = 0,
                    .siguienteCuadro = 10,
                    .cambios = 0,
                    .primerCambio = 1,
                    .comandos = 1,
                    .primerComando = 8},
                   {.cuadro = 2 * 87,
                    .ritmo = 2,
                    .tamano = 0,
                    .estado = 7,
                    .primerCuadro = 0,
                    .ultimoCuadro = 3,
                    .siguienteAnimacion = 2,
                    .siguienteCuadro = 0}};
  d.cambios = {{.estado = 3, .despachos = 2, .primerDespacho = 0}};
  d.despachos = {{10, 11, 1, 14}, {12, 13, 2, 1}};
  // Animation 0: set position (-1, 2, -3), play sound at frame 11 id 70,
  // empty hands (words 0-7); animation 1: flip effect at frame 15, id 4.
  // Word 11 is spare.
  d.comandos = {
      1, static_cast<std::uint16_t>(-1), 2, static_cast<std::uint16_t>(-3), 5, 11, 70, 3, 6, 15, 4,
      3};
  return d;
}

struct Leido {
  trNivel nivel;
  std::unique_ptr<Lista_Mesh> lista;
  trObjetosNivel objetos;
};

std::unique_ptr<Leido> Leer(Descripcion d) {
  auto r = std::make_unique<Leido>();
  trRechazo rechazo;
  EXPECT_EQ(LeerBytes(d.Bytes(), &r->nivel, &rechazo), 1) << rechazo;
  Lista_Mesh* l = nullptr;
  LeerMeshes(r->nivel.palabrasMesh.data(), 2 * r->nivel.cantidadPalabrasMesh, &l);
  r->lista.reset(l);
  r->objetos = LeerObjetos(r->nivel, r->lista.get());
  return r;
}

void ExpectCuaternion(const trCuaternion& q, const trCuaternion& e, const std::string& caso) {
  const double signo = q[3] * e[3] + q[0] * e[0] + q[1] * e[1] + q[2] * e[2] < 0 ? -1 : 1;
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(signo * q[c], e[c], 1e-9) << caso << " componente " << c;
}

TEST(Animaciones, ReparteLasAnimacionesYGuardaLosCampos) {
  const auto l = Leer(Construir());
  const trObjetosNivel& o = l->objetos;
  ASSERT_TRUE(o.problemas.empty()) << o.problemas.front().Texto();
  ASSERT_EQ(o.movibles.size(), 3u);
  ASSERT_EQ(o.movibles[0].animaciones.size(), 2u);
  EXPECT_TRUE(o.movibles[1].animaciones.empty());
  ASSERT_EQ(o.movibles[2].animaciones.size(), 1u);
  EXPECT_EQ(o.movibles[0].animaciones[1].indice, 1u);
  EXPECT_EQ(o.movibles[2].animaciones[0].indice, 2u);

  const trAnimacionMovible& a = o.movibles[0].animaciones[0];
  EXPECT_EQ(a.estado, 2);
  EXPECT_EQ(a.velocidad, 0x18000);
  EXPECT_EQ(a.aceleracion, -0x8000);
  EXPECT_EQ(a.primerCuadro, 10);
  EXPECT_EQ(a.siguienteAnimacion, 1);
  EXPECT_EQ(a.siguienteCuadro, 13);
  EXPECT_EQ(a.cuadros, 3u);
  EXPECT_EQ(a.claves.size(), 3u);
  EXPECT_EQ(a.claves[2].desplazamiento[0], 60);
  EXPECT_EQ(a.claves[1].caja[2], -200);
  ASSERT_EQ(a.cambiosEstado.size(), 1u);
  EXPECT_EQ(a.cambiosEstado[0].estado, 3);
  ASSERT_EQ(a.cambiosEstado[0].despachos.size(), 2u);
  EXPECT_EQ(a.cambiosEstado[0].despachos[1].bajo, 12);
  EXPECT_EQ(a.cambiosEstado[0].despachos[1].siguienteAnimacion, 2);
  ASSERT_EQ(a.comandos.size(), 3u);
  EXPECT_EQ(a.comandos[0].tipo, 1);
  EXPECT_EQ(a.comandos[0].argumentos, (std::vector<std::int16_t>{-1, 2, -3}));
  EXPECT_EQ(a.comandos[1].argumentos, (std::vector<std::int16_t>{11, 70}));
  EXPECT_EQ(a.comandos[2].tipo, 3);
  EXPECT_TRUE(a.comandos[2].argumentos.empty());

  const trAnimacionMovible& b = o.movibles[0].animaciones[1];
  EXPECT_EQ(b.cuadros, 8u);
  EXPECT_EQ(b.claves.size(), 4u);  // ceil(7 / 3) + 1
  EXPECT_TRUE(b.cambiosEstado.empty());
  ASSERT_EQ(b.comandos.size(), 1u);
  EXPECT_EQ(b.comandos[0].tipo, 6);
  EXPECT_EQ(b.comandos[0].argumentos, (std::vector<std::int16_t>{15, 4}));

  const trAnimacionMovible& c = o.movibles[2].animaciones[0];
  EXPECT_EQ(c.cuadros, 4u);
  EXPECT_EQ(c.claves.size(), 3u);  // all three read at the offset
  EXPECT_EQ(c.claves[2].desplazamiento[2], 7);
}

// The pose at every game frame of the three animations, against the
// expected turn worked out from the angles directly: interpolating turns
// about one axis (or about one axis between fixed others) is turning by the
// linearly interpolated angle.
TEST(Animaciones, PosesEnLasClavesYEntreEllas) {
  const auto l = Leer(Construir());
  const trObjetoMovible& m = l->objetos.movibles[0];
  trPose p;
  // Animation 0, rate 1: every frame is a key.
  for (std::uint32_t f = 0; f < 3; ++f) {
    ASSERT_TRUE(PosarMovible(m, 0, f, &p)) << f;
    EXPECT_EQ(p.desplazamiento, (std::array<double, 3>{30.0 * f, -100.0 - 30 * f, 60.0 * f}));
    ASSERT_EQ(p.rotaciones.size(), 2u);
    ExpectCuaternion(p.rotaciones[0], RotacionYXZ(0, De4096(1024 * f), 0), "a0 pieza 0");
    ExpectCuaternion(p.rotaciones[1], RotacionYXZ(De1024(256 * f), 0, 0), "a0 pieza 1");
  }
  EXPECT_FALSE(PosarMovible(m, 0, 3, &p));
  // Animation 1, rate 3, frames 0..7.
  for (std::uint32_t f = 0; f < 8; ++f) {
    const std::string caso = "a1 cuadro " + std::to_string(f);
    ASSERT_TRUE(PosarMovible(m, 1, f, &p)) << caso;
    const double k = f / 3.0;  // keys are 3 frames apart, offsets linear in k
    EXPECT_NEAR(p.desplazamiento[0], 30 * k, 1e-9) << caso;
    EXPECT_NEAR(p.desplazamiento[1], -100 - 12 * k, 1e-9) << caso;
    EXPECT_NEAR(p.desplazamiento[2], 3 * k, 1e-9) << caso;
    const int i = static_cast<int>(f / 3);
    const double t = (f % 3) / 3.0;
    // -256 to 256 in 4096ths the short way, through 0.
    const auto z = [](int a) { return a > 2048 ? a - 4096 : a; };
    const double anguloZ = De4096(z(kZ1[i]) + t * (z(kZ1[i + 1]) - z(kZ1[i])));
    ExpectCuaternion(p.rotaciones[0], RotacionYXZ(0, 0, anguloZ), caso + " pieza 0");
    const double x = De1024(kX1[i]) + t * (De1024(kX1[i + 1]) - De1024(kX1[i]));
    ExpectCuaternion(p.rotaciones[1], RotacionYXZ(x, De1024(128), De1024(64)), caso + " pieza 1");
  }
  // The first frame between the first two keys: a third of the way from
  // -22.5 to 22.5 degrees.
  ASSERT_TRUE(PosarMovible(m, 1, 1, &p));
  ExpectCuaternion(p.rotaciones[0], RotacionYXZ(0, 0, -7.5 * kGrado), "a1 cuadro 1");
  EXPECT_FALSE(PosarMovible(m, 1, 8, &p));
  EXPECT_FALSE(PosarMovible(m, 2, 0, &p));
  // Animation 2, frame size 0: every frame is the one key.
  const trObjetoMovible& m2 = l->objetos.movibles[2];
  for (std::uint32_t f = 0; f < 4; ++f) {
    ASSERT_TRUE(PosarMovible(m2, 0, f, &p)) << f;
    EXPECT_EQ(p.desplazamiento, (std::array<double, 3>{5, 6, 7}));
    ExpectCuaternion(p.rotaciones[0], RotacionYXZ(De4096(512), 0, 0), "a2");
  }
  EXPECT_FALSE(PosarMovible(l->objetos.movibles[1], 0, 0, &p));
}

// Stored counts that need no report: n from odd last frames, rate 0.
TEST(Animaciones, CuadrosYRitmosRaros) {
  const struct {
    const char* caso;
    std::uint16_t primero, ultimo;
    std::uint8_t ritmo;
    std::uint32_t cuadros, claves;
  } casos[] = {
      {"ultimo bajo el primero", 9, 3, 2, 1, 1},
      {"ultimo 0xFFFF", 0, 0xFFFF, 2, 1, 1},
      {"ritmo 0 cuenta como 1", 0, 3, 0, 4, 4},
      {"ritmo mayor que n", 0, 3, 10, 4, 2},
  };
  for (const auto& c : casos) {
    Descripcion d = Construir();
    d.animaciones[2].primerCuadro = c.primero;
    d.animaciones[2].ultimoCuadro = c.ultimo;
    d.animaciones[2].ritmo = c.ritmo;
    const auto l = Leer(d);
    EXPECT_TRUE(l->objetos.problemas.empty()) << c.caso;
    const trAnimacionMovible& a = l->objetos.movibles[2].animaciones.at(0);
    EXPECT_EQ(a.cuadros, c.cuadros) << c.caso;
    EXPECT_EQ(a.claves.size(), c.claves) << c.caso;
    EXPECT_EQ(a.ritmo, c.ritmo) << c.caso;
    trPose p;
    EXPECT_TRUE(PosarMovible(l->objetos.movibles[2], 0, c.cuadros - 1, &p)) << c.caso;
    EXPECT_FALSE(PosarMovible(l->objetos.movibles[2], 0, c.cuadros, &p)) << c.caso;
  }
}

// Hostile counts and indices: each is reported with the value it named and
// never followed; what the record stores is kept.
struct CasoHostil {
  const char* nombre;
  std::function<void(Descripcion&)> preparar;
  Tipo tipo;
  std::int32_t objeto;
  std::int64_t animacion;
  std::uint32_t valor;
  std::function<void(const trObjetosNivel&)> comprobar;
};

const std::vector<CasoHostil>& CasosHostiles() {
  static const std::vector<CasoHostil> casos = {
      {"animacion_fuera_de_rango", [](Descripcion& d) { d.movibles[2].animacion = 7; },
       Tipo::AnimacionFueraDeRango, 2, -1, 7,
       [](const trObjetosNivel& o) {
         EXPECT_TRUE(o.movibles[2].animaciones.empty());
         EXPECT_EQ(o.movibles[0].animaciones.size(), 3u);  // its run ends at the count
       }},
      {"desordenadas",
       [](Descripcion& d) {
         d.movibles[0].animacion = 2;
         d.movibles[2].animacion = 0;
       },
       Tipo::AnimacionesDesordenadas, 0, -1, 0,
       [](const trObjetosNivel& o) {
         ASSERT_EQ(o.movibles[0].animaciones.size(), 1u);
         EXPECT_EQ(o.movibles[0].animaciones[0].indice, 2u);
         EXPECT_EQ(o.movibles[2].animaciones.size(), 3u);
       }},
      {"cambios_fuera_de_rango", [](Descripcion& d) { d.animaciones[0].primerCambio = 1; },
       Tipo::CambiosFueraDeRango, 0, 0, 1,
       [](const trObjetosNivel& o) {
         const trAnimacionMovible& a = o.movibles[0].animaciones[0];
         EXPECT_TRUE(a.cambiosEstado.empty());
         EXPECT_EQ(a.primerCambioEstado, 1);
         EXPECT_EQ(a.comandos.size(), 3u);
       }},
      {"despachos_fuera_de_rango", [](Descripcion& d) { d.cambios[0].despachos = 3; },
       Tipo::DespachosFueraDeRango, 0, 0, 0,
       [](const trObjetosNivel& o) {
         const trAnimacionMovible& a = o.movibles[0].animaciones[0];
         ASSERT_EQ(a.cambiosEstado.size(), 1u);
         EXPECT_EQ(a.cambiosEstado[0].estado, 3);
         EXPECT_EQ(a.cambiosEstado[0].cantidadDespachos, 3);
         EXPECT_TRUE(a.cambiosEstado[0].despachos.empty());
       }},
      {"comandos_fuera_de_rango", [](Descripcion& d) { d.animaciones[1].comandos = 3; },
       Tipo::ComandosFueraDeRango, 0, 1, 12,
       [](const trObjetosNivel& o) {
         EXPECT_EQ(o.movibles[0].animaciones[1].comandos.size(), 2u);
       }},
      {"argumentos_fuera_de_rango",
       [](Descripcion& d) {
         d.animaciones[1].comandos = 2;
         d.comandos.back() = 1;
       },
       Tipo::ComandosFueraDeRango, 0, 1, 11, nullptr},
      {"primer_comando_lejos", [](Descripcion& d) { d.animaciones[1].primerComando = 0xFFFF; },
       Tipo::ComandosFueraDeRango, 0, 1, 0xFFFF, nullptr},
      {"comando_desconocido", [](Descripcion& d) { d.comandos[4] = 9; }, Tipo::ComandoDesconocido,
       0, 0, 9,
       [](const trObjetosNivel& o) {
         EXPECT_EQ(o.movibles[0].animaciones[0].comandos.size(), 1u);
       }},
      {"cuadro_impar", [](Descripcion& d) { d.animaciones[1].cuadro += 1; }, Tipo::CuadroImpar, 0,
       1, 2 * 39 + 1,
       [](const trObjetosNivel& o) {
         EXPECT_EQ(o.movibles[0].animaciones[1].cuadros, 0u);
         trPose p;
         EXPECT_FALSE(PosarMovible(o.movibles[0], 1, 0, &p));
       }},
      {"claves_fuera_de_los_cuadros",
       // Animation 1's last key loses its last word, animation 2 its key.
       [](Descripcion& d) {
         d.cuadros.resize(39 + 3 * 12 + 11);
         d.animaciones[2].cuadro = 0;
       },
       Tipo::ClavesFueraDeRango, 0, 1, 3,
       [](const trObjetosNivel& o) {
         const trAnimacionMovible& a = o.movibles[0].animaciones[1];
         EXPECT_EQ(a.claves.size(), 3u);
         EXPECT_EQ(a.cuadros, 7u);  // (3 - 1) * 3 + 1
         trPose p;
         EXPECT_TRUE(PosarMovible(o.movibles[0], 1, 6, &p));
         EXPECT_FALSE(PosarMovible(o.movibles[0], 1, 7, &p));
       }},
      {"clave_lejos", [](Descripcion& d) { d.animaciones[2].cuadro = 0xFFFFFFFE; },
       Tipo::ClavesFueraDeRango, 2, 2, 0,
       [](const trObjetosNivel& o) {
         EXPECT_EQ(o.movibles[2].animaciones[0].cuadros, 0u);
         EXPECT_TRUE(o.movibles[2].animaciones[0].claves.empty());
       }},
      {"tamano_lejos",
       [](Descripcion& d) {
         d.animaciones[1].tamano = 255;
         d.animaciones[1].cuadro = 0;
       },
       Tipo::ClavesFueraDeRango, 0, 1, 1, nullptr},
      {"datos_de_mas",
       // 65535 keys of 65535 pieces at one offset.
       [](Descripcion& d) {
         d.movibles[2].meshes = 0xFFFF;
         d.movibles[2].animacion = 2;
         d.animaciones[2].ultimoCuadro = 0xFFFE;
         d.animaciones[2].ritmo = 1;
       },
       Tipo::AnimacionesDeMas, 2, 2, 2,
       [](const trObjetosNivel& o) {
         const trAnimacionMovible& a = o.movibles[2].animaciones.at(0);
         EXPECT_EQ(a.ultimoCuadro, 0xFFFE);
         EXPECT_EQ(a.cuadros, 0u);
         EXPECT_TRUE(a.claves.empty());
       }},
  };
  return casos;
}

class AnimacionesHostiles : public testing::TestWithParam<std::size_t> {};

TEST_P(AnimacionesHostiles, SeReportanYNoSeSiguen) {
  const CasoHostil& c = CasosHostiles()[GetParam()];
  Descripcion d = Construir();
  c.preparar(d);
  const auto l = Leer(d);
  const trProblemaObjeto* p = nullptr;
  for (const trProblemaObjeto& q : l->objetos.problemas)
    if (q.tipo == c.tipo && p == nullptr) p = &q;
  ASSERT_NE(p, nullptr) << c.nombre;
  EXPECT_EQ(p->objeto, c.objeto) << c.nombre;
  EXPECT_EQ(p->animacion, c.animacion) << c.nombre;
  EXPECT_EQ(p->valor, c.valor) << c.nombre;
  EXPECT_FALSE(p->Texto().empty());
  if (c.comprobar) c.comprobar(l->objetos);
  // Whatever was read poses at its first and last frame.
  for (const trObjetoMovible& m : l->objetos.movibles)
    for (std::size_t k = 0; k < m.animaciones.size(); ++k) {
      trPose pose;
      if (m.animaciones[k].cuadros == 0) continue;
      EXPECT_TRUE(PosarMovible(m, k, 0, &pose)) << c.nombre;
      EXPECT_TRUE(PosarMovible(m, k, m.animaciones[k].cuadros - 1, &pose)) << c.nombre;
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, AnimacionesHostiles,
                         testing::Range<std::size_t>(0, CasosHostiles().size()), [](const auto& i) {
                           return std::string(CasosHostiles()[i.param].nombre);
                         });

// The shared real levels, against a reading done here from the raw records
// byte by byte, and the keys' stored boxes against the vertices posed by
// an assembly of the tree written here.
class AnimacionesReales : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const std::string ruta = RutaNivelReal(GetParam());
    if (!std::filesystem::exists(ruta)) GTEST_SKIP() << "no está " << ruta;
    ASSERT_EQ(LeerNivel(ruta.c_str(), &nivel), 1);
    Lista_Mesh* l = nullptr;
    ASSERT_EQ(LeerMeshes(nivel.palabrasMesh.data(), 2 * nivel.cantidadPalabrasMesh, &l), 1);
    lista.reset(l);
    objetos = LeerObjetos(nivel, lista.get());
  }

  static std::uint32_t U16(const std::uint8_t* b) { return b[0] | b[1] << 8; }
  static std::int32_t I16(const std::uint8_t* b) { return static_cast<std::int16_t>(U16(b)); }
  static std::uint32_t U32(const std::uint8_t* b) { return U16(b) | U16(b + 2) << 16; }

  trNivel nivel;
  std::unique_ptr<Lista_Mesh> lista;
  trObjetosNivel objetos;
};

TEST_P(AnimacionesReales, CamposComoLosLeeOtraCuenta) {
  EXPECT_TRUE(objetos.problemas.empty())
      << (objetos.problemas.empty() ? "" : objetos.problemas.front().Texto());
  // Runs from each moveable's index to the next one's (skipping 0xFFFF).
  std::vector<std::pair<std::size_t, std::uint32_t>> inicios;
  for (std::size_t i = 0; i < nivel.movibles.size(); ++i)
    if (U16(nivel.movibles[i].bytes + 16) != 0xFFFF)
      inicios.push_back({i, U16(nivel.movibles[i].bytes + 16)});
  std::size_t leidas = 0;
  std::size_t claveDeMas = 0;
  for (std::size_t j = 0; j < inicios.size(); ++j) {
    const auto& [i, primera] = inicios[j];
    const std::uint32_t fin =
        j + 1 < inicios.size() ? inicios[j + 1].second : nivel.cantidadAnimaciones;
    const trObjetoMovible& m = objetos.movibles[i];
    ASSERT_EQ(m.animaciones.size(), fin - primera) << i;
    for (std::uint32_t k = primera; k < fin; ++k) {
      const std::uint8_t* b = nivel.animaciones[k].bytes;
      const trAnimacionMovible& a = m.animaciones[k - primera];
      const std::string caso = std::string(GetParam()) + " animación " + std::to_string(k);
      EXPECT_EQ(a.indice, k) << caso;
      EXPECT_EQ(a.desplazamientoCuadro, U32(b)) << caso;
      EXPECT_EQ(a.ritmo, b[4]) << caso;
      EXPECT_EQ(a.tamanoCuadro, b[5]) << caso;
      EXPECT_EQ(a.estado, U16(b + 6)) << caso;
      EXPECT_EQ(a.velocidad, static_cast<std::int32_t>(U32(b + 8))) << caso;
      EXPECT_EQ(a.aceleracion, static_cast<std::int32_t>(U32(b + 12))) << caso;
      EXPECT_EQ(a.primerCuadro, U16(b + 24)) << caso;
      EXPECT_EQ(a.ultimoCuadro, U16(b + 26)) << caso;
      EXPECT_EQ(a.siguienteAnimacion, U16(b + 28)) << caso;
      EXPECT_EQ(a.siguienteCuadro, U16(b + 30)) << caso;
      const std::uint32_t ultimo = U16(b + 26), primero = U16(b + 24);
      const std::uint32_t n = ultimo == 0xFFFF || ultimo < primero ? 1 : ultimo - primero + 1;
      const std::uint32_t ritmo = std::max<std::uint32_t>(b[4], 1);
      const std::uint32_t claves = (n - 1 + ritmo - 1) / ritmo + 1;
      EXPECT_EQ(a.cuadros, n) << caso;
      EXPECT_EQ(a.claves.size(), claves) << caso;
      // The words stored before the next animation's hold the keys read,
      // or (a few animations of a later tool's level) one more.
      if (k + 1 < nivel.cantidadAnimaciones && b[5] != 0) {
        const std::uint32_t guardadas = (U32(nivel.animaciones[k + 1].bytes) - U32(b)) / 2 / b[5];
        EXPECT_TRUE(guardadas == claves || guardadas == claves + 1) << caso;
        claveDeMas += guardadas == claves + 1;
      }
      // State changes and their dispatches.
      ASSERT_EQ(a.cambiosEstado.size(), U16(b + 32)) << caso;
      for (std::uint32_t c = 0; c < U16(b + 32); ++c) {
        const std::uint8_t* e = nivel.cambiosEstado[U16(b + 34) + c].bytes;
        const trCambioDeEstado& cambio = a.cambiosEstado[c];
        EXPECT_EQ(cambio.estado, U16(e)) << caso;
        ASSERT_EQ(cambio.despachos.size(), U16(e + 2)) << caso;
        for (std::uint32_t d = 0; d < U16(e + 2); ++d) {
          const std::uint8_t* f = nivel.despachos[U16(e + 4) + d].bytes;
          const trDespacho& x = cambio.despachos[d];
          EXPECT_EQ(x.bajo, U16(f)) << caso;
          EXPECT_EQ(x.alto, U16(f + 2)) << caso;
          EXPECT_EQ(x.siguienteAnimacion, U16(f + 4)) << caso;
          EXPECT_EQ(x.siguienteCuadro, U16(f + 6)) << caso;
        }
      }
      // Commands: type, then 3, 2, 0, 0, 2, 2 arguments for types 1 to 6.
      ASSERT_EQ(a.comandos.size(), U16(b + 36)) << caso;
      std::size_t p = U16(b + 38);
      for (const trComandoAnimacion& c : a.comandos) {
        const std::int16_t tipo = static_cast<std::int16_t>(nivel.comandosAnimacion.at(p++));
        EXPECT_EQ(c.tipo, tipo) << caso;
        ASSERT_TRUE(tipo >= 1 && tipo <= 6) << caso;
        const int argumentos[] = {3, 2, 0, 0, 2, 2};
        ASSERT_EQ(c.argumentos.size(), static_cast<std::size_t>(argumentos[tipo - 1])) << caso;
        for (std::int16_t v : c.argumentos)
          EXPECT_EQ(v, static_cast<std::int16_t>(nivel.comandosAnimacion.at(p++))) << caso;
      }
    }
    leidas += fin - primera;
  }
  EXPECT_EQ(leidas, nivel.cantidadAnimaciones);
  std::printf("%s: %zu animaciones, %zu con una clave de más guardada\n", GetParam(), leidas,
              claveDeMas);
}

// A point turned by a unit quaternion.
std::array<double, 3> Girar(const trCuaternion& q, const std::array<double, 3>& v) {
  // v + 2w (u x v) + 2 u x (u x v), u the vector part.
  const std::array<double, 3> u = {q[0], q[1], q[2]};
  auto cruz = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                 a[0] * b[1] - a[1] * b[0]};
  };
  const auto t = cruz(u, v);
  const auto t2 = cruz(u, t);
  return {v[0] + 2 * q[3] * t[0] + 2 * t2[0], v[1] + 2 * q[3] * t[1] + 2 * t2[1],
          v[2] + 2 * q[3] * t[2] + 2 * t2[2]};
}

trCuaternion Componer(const trCuaternion& a, const trCuaternion& b) {
  return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
          a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
          a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
          a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

// LARA and the slots that animate on her skeleton (weapon animations 1-7,
// LARA_SKIN and its joints, the scream, the lasers, the holsters up to 16):
// their keys' boxes are her whole body's, not those of their own pieces
// (most are placeholder meshes). With them test1.tr4 has 29 % of its keys
// within 8 units; without them, 90 %.
constexpr std::uint32_t kUltimaDeLara = 16;

// Every key of every moveable but LARA's family above: the box of the posed
// vertices within 8 units of the stored one, for 90 % of test1.tr4's keys.
// title-ng.tr4 has about two thirds (printed): its ANIMATING2's boxes sit
// 10 units off its vertices along z, its doors' boxes are not their mesh's.
TEST_P(AnimacionesReales, CajasDeLasClavesConLosVerticesPosados) {
  std::size_t claves = 0, dentro = 0;
  for (const trObjetoMovible& m : objetos.movibles) {
    if (m.id <= kUltimaDeLara || m.cantidadMeshes == 0 || !m.arbolEntero) continue;
    for (const trAnimacionMovible& a : m.animaciones)
      for (std::size_t k = 0; k < a.claves.size(); ++k) {
        const trPose pose = PoseDeClave(a, k, m.cantidadMeshes);
        // World turn and position per piece: the parent is the previous
        // piece or the one popped; push keeps the parent.
        std::vector<trCuaternion> giro(m.cantidadMeshes);
        std::vector<std::array<double, 3>> lugar(m.cantidadMeshes);
        std::vector<std::size_t> pila;
        std::size_t padre = 0;
        double caja[6] = {1e9, -1e9, 1e9, -1e9, 1e9, -1e9};
        for (std::size_t p = 0; p < m.cantidadMeshes; ++p) {
          if (p == 0) {
            giro[0] = pose.rotaciones[0];
            lugar[0] = pose.desplazamiento;
          } else {
            const trNodoArbol& n = m.nodos[p - 1];
            if ((n.banderas & 1) && !pila.empty()) {
              padre = pila.back();
              pila.pop_back();
            }
            if (n.banderas & 2) pila.push_back(padre);
            const auto d = Girar(giro[padre], {double(n.dx), double(n.dy), double(n.dz)});
            for (int c = 0; c < 3; ++c) lugar[p][c] = lugar[padre][c] + d[c];
            giro[p] = Componer(giro[padre], pose.rotaciones[p]);
            padre = p;
          }
          trMesh* mesh = nullptr;
          if (m.meshes[p] < 0 || !lista->ObtenerMesh(m.meshes[p], &mesh)) continue;
          for (const trVertice& v : mesh->vertices) {
            const auto w = Girar(giro[p], {double(v.x), double(v.y), double(v.z)});
            for (int c = 0; c < 3; ++c) {
              caja[2 * c] = std::min(caja[2 * c], lugar[p][c] + w[c]);
              caja[2 * c + 1] = std::max(caja[2 * c + 1], lugar[p][c] + w[c]);
            }
          }
        }
        ++claves;
        bool bien = true;
        for (int c = 0; c < 6; ++c) bien = bien && std::abs(caja[c] - a.claves[k].caja[c]) <= 8;
        dentro += bien;
      }
  }
  ASSERT_GT(claves, 0u);
  const double parte = static_cast<double>(dentro) / claves;
  std::printf("%s: %zu de %zu claves (%.1f %%) con la caja a 8 unidades o menos\n", GetParam(),
              dentro, claves, 100 * parte);
  if (std::string(GetParam()) == "test1.tr4") {
    EXPECT_GE(parte, 0.9);
  }
}

INSTANTIATE_TEST_SUITE_P(Niveles, AnimacionesReales, testing::Values("test1.tr4", "title-ng.tr4"),
                         [](const auto& i) {
                           std::string nombre = i.param;
                           nombre = nombre.substr(0, nombre.find('.'));
                           std::replace(nombre.begin(), nombre.end(), '-', '_');
                           return nombre;
                         });

}  // namespace
