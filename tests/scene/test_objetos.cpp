// Whole objects drawn for real through EGL, on small levels written with the
// .tr4 writer: every piece where the tree and the first keyframe put it,
// LARA in LARA_SKIN's meshes, additive faces over every piece's opaque ones,
// a static as its mesh's picture, and a fit that never shows nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "level/EscritorTr4.h"
#include "level/Lista_Mesh.h"
#include "platform/gl/ImagenPNG.h"
#include "scene/DibujoObjeto.h"
#include "scene/Encuadre.h"
#include "scene/Reproduccion.h"
#include "scene/VisorSinPantalla.h"

namespace {

constexpr int kLado = 128;
constexpr std::uint32_t kMagenta = 0xFF00FF;

// Pages: 0 red, 1 green, 2 blue, 3 grey, 4 brown; object texture k is the
// whole of page k.
constexpr std::uint32_t kColores[] = {0xFF0000, 0x00FF00, 0x2828C8, 0x808080, 0x402010};
enum : std::uint16_t { kRojo, kVerde, kAzul, kGris, kMarron };

escritor::Nivel NivelConPaginas() {
  escritor::Nivel n;
  for (std::uint32_t c : kColores)
    escritor::AgregarPaginaSolida(n, static_cast<std::uint8_t>(c >> 16),
                                  static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c));
  for (std::uint16_t p = 0; p < 5; ++p)
    n.objetosTextura.push_back(escritor::TexturaObjeto::Rectangulo(p, 0, 0, 255, 255));
  return n;
}

// A square of half-side `lado` at depth `z` around the mesh's origin, one
// face of object texture `textura` facing the camera (listed as seen: file +x
// is the screen's left, file +y its bottom). `efectos` bit 0 makes it
// additive.
escritor::Mesh Cuadrado(std::int16_t lado, std::int16_t z, std::uint16_t textura,
                        std::uint16_t efectos = 0) {
  escritor::Mesh m;
  const auto s = lado, n = static_cast<std::int16_t>(-lado);
  m.vertices = {{s, n, z}, {n, n, z}, {n, s, z}, {s, s, z}};
  m.rectangulos = {{{0, 1, 2, 3}, textura, efectos}};
  return m;
}

// Keyframe words: a zero box, the root offset, then one angle set per piece.
std::vector<std::uint16_t> Clave(std::int16_t x, std::int16_t y, std::int16_t z,
                                 const std::vector<std::uint16_t>& angulos) {
  std::vector<std::uint16_t> w(6, 0);
  for (std::int16_t v : {x, y, z}) w.push_back(static_cast<std::uint16_t>(v));
  w.insert(w.end(), angulos.begin(), angulos.end());
  return w;
}

// One axis, in TR4's 4096 units per turn: 1 x, 2 y, 3 z.
std::uint16_t Giro(int eje, int unidades) {
  return static_cast<std::uint16_t>(eje << 14 | unidades);
}

// Where the object frame puts a game-space point at depth 0 with scale 1
// and no turn or pan: the eye 1000 units away, pi/4 vertically, aspect 1;
// game +x to the screen's left, game +y (down) to its bottom.
std::pair<int, int> Pantalla(double x, double y) {
  const double pixelesPorUnidad = kLado / 2.0 / (1000 * std::tan(std::numbers::pi / 8));
  return {static_cast<int>(kLado / 2.0 - x * pixelesPorUnidad),
          static_cast<int>(kLado / 2.0 + y * pixelesPorUnidad)};
}

struct Imagen {
  std::vector<std::uint8_t> rgba;
  std::uint32_t En(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * kLado + x) * 4;
    return (std::uint32_t{rgba[i]} << 16) | (std::uint32_t{rgba[i + 1]} << 8) | rgba[i + 2];
  }
  std::uint32_t En(std::pair<int, int> p) const { return En(p.first, p.second); }
  int Pintados() const {
    int n = 0;
    for (int y = 0; y < kLado; ++y)
      for (int x = 0; x < kLado; ++x) n += En(x, y) != kMagenta;
    return n;
  }
  bool operator==(const Imagen&) const = default;
};

std::string Hex(std::uint32_t rgb) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "%06X", rgb);
  return texto;
}

class Objetos : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string motivo;
    visor = VisorSinPantalla::Crear(kLado, kLado, &motivo);
    if (!visor) GTEST_SKIP() << motivo;
  }

  void TearDown() override {
    if (HasFailure() && !ultima.rgba.empty()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      const std::string ruta =
          ::testing::TempDir() + info->test_suite_name() + "." + info->name() + ".png";
      if (EscribirPNG(ruta, kLado, kLado, ultima.rgba.data()))
        std::printf("image drawn: %s\n", ruta.c_str());
    }
  }

  void Abrir(const escritor::Nivel& n, bool materiales = false) {
    const std::vector<std::uint8_t> bytes = escritor::EscribirNivel(n);
    trRechazo rechazo;
    ASSERT_TRUE(visor->nivel.AbrirMemoria(bytes.data(), bytes.size(), &rechazo))
        << TextoRechazo(rechazo);
    visor->nivel.ConstruirPaginasYMeshes(&visor->Dispositivo(), true, materiales);
  }

  Imagen Dibujar(const ObjetoPosado& objeto, const VistaMesh& vista) {
    SeleccionarObjeto(visor->Dispositivo());
    DibujarObjeto(visor->Dispositivo(), vista, objeto, *visor->nivel.lista);
    ultima.rgba = visor->Ventana().LeerPixeles();
    return ultima;
  }

  Imagen DibujarMovible(std::int32_t indice, VistaMesh vista = Escala1()) {
    ObjetoPosado objeto;
    std::string motivo;
    EXPECT_TRUE(
        PosarObjetoMovible(visor->nivel.nivel, visor->nivel.objetos, indice, &objeto, &motivo))
        << motivo;
    return Dibujar(objeto, vista);
  }

  static VistaMesh Escala1() {
    VistaMesh v;
    v.escala = 1;
    return v;
  }

  std::unique_ptr<VisorSinPantalla> visor;
  Imagen ultima;
};

// Three pieces: the root (red) at the keyframe's offset (-100, 0, 0) and
// turned a quarter about z (x onto y); piece 1 (green) 200 along x from the
// root, pushing the root; piece 2 (blue) popping it, so 200 along y from
// the root rather than from piece 1. The root's turn carries both offsets:
// piece 1 lands 200 along y, piece 2 200 along -x.
escritor::Nivel NivelTresPiezas(std::uint32_t id = 30) {
  escritor::Nivel n = NivelConPaginas();
  n.meshes = {Cuadrado(40, 0, kRojo), Cuadrado(40, 0, kVerde), Cuadrado(40, 0, kAzul)};
  n.arbolesMesh = escritor::SeccionArboles({{2, 200, 0, 0}, {1, 0, 200, 0}});
  // One animation of one key: the rest pose.
  const std::vector<std::uint16_t> clave =
      Clave(-100, 0, 0, {Giro(3, 1024), Giro(1, 0), Giro(1, 0)});
  n.cuadros = escritor::SeccionPalabras(clave);
  n.animaciones =
      escritor::SeccionAnimaciones({{.tamano = static_cast<std::uint8_t>(clave.size())}});
  n.movibles = escritor::SeccionMovibles({{.id = id, .meshes = 3}});
  return n;
}

TEST_F(Objetos, EachPieceWhereTheTreeAndTheKeyframePutIt) {
  Abrir(NivelTresPiezas());
  ASSERT_EQ(visor->nivel.objetos.movibles.size(), 1u);
  const Imagen im = DibujarMovible(0);
  EXPECT_EQ(Hex(im.En(Pantalla(-100, 0))), Hex(kColores[kRojo])) << "root at its offset";
  EXPECT_EQ(Hex(im.En(Pantalla(-100, 200))), Hex(kColores[kVerde])) << "turned by the root";
  EXPECT_EQ(Hex(im.En(Pantalla(-300, 0))), Hex(kColores[kAzul])) << "child of the popped root";
  // Where a tree without the pop, or without the root's turn, would put them.
  for (auto [x, y] : {std::pair{-300.0, 200.0}, std::pair{100.0, 0.0}, std::pair{-100.0, -200.0}})
    EXPECT_EQ(Hex(im.En(Pantalla(x, y))), Hex(kMagenta)) << x << ", " << y;
  EXPECT_EQ(Hex(im.En(2, 2)), Hex(kMagenta));
}

TEST_F(Objetos, TheFrameScalesTurnsAndPansLikeTheMeshFrame) {
  Abrir(NivelTresPiezas());
  VistaMesh v;
  v.escala = 0.5f;
  v.rotY = std::numbers::pi_v<float>;  // a half turn: +x to -x, faces away
  v.rotX = std::numbers::pi_v<float>;  // and upside down: faces the camera again
  v.panX = 40;
  v.panY = -20;
  const Imagen im = DibujarMovible(0, v);
  // (x, y) at scale 1/2, turned half about x then about y: (-x/2, -y/2) in
  // game terms, then panned (the pan moves drawn +x, the screen's left, and
  // drawn +y, the screen's top: game -y).
  const auto donde = [](double x, double y) { return Pantalla(-x / 2 + 40, -y / 2 + 20); };
  EXPECT_EQ(Hex(im.En(donde(-100, 0))), Hex(kColores[kRojo]));
  EXPECT_EQ(Hex(im.En(donde(-100, 200))), Hex(kColores[kVerde]));
  EXPECT_EQ(Hex(im.En(donde(-300, 0))), Hex(kColores[kAzul]));
}

TEST_F(Objetos, LaraWearsLaraSkinsMeshesOnHerOwnTree) {
  escritor::Nivel n = NivelConPaginas();
  // Mesh 0 grey, LARA's placeholder for both her pieces; meshes 1 and 2
  // LARA_SKIN's, red and green. LARA's tree puts piece 1 at +200 x, the
  // skin's at -200 x; only LARA's tree counts.
  n.meshes = {Cuadrado(40, 0, kGris), Cuadrado(40, 0, kRojo), Cuadrado(40, 0, kVerde)};
  std::vector<std::uint32_t> offsets;
  escritor::EscribirMeshes(n.meshes, &offsets);
  n.punterosMesh = escritor::SeccionPunteros({offsets[0], offsets[0], offsets[1], offsets[2]});
  n.arbolesMesh = escritor::SeccionArboles({{0, 200, 0, 0}, {0, -200, 0, 0}});
  n.movibles = escritor::SeccionMovibles(
      {{.id = 9, .meshes = 2, .primerPuntero = 2, .arbol = 4, .animacion = 0xFFFF},
       {.id = kIdLara, .meshes = 2, .primerPuntero = 0, .arbol = 0, .animacion = 0xFFFF},
       {.id = kIdPielLara, .meshes = 2, .primerPuntero = 2, .arbol = 4, .animacion = 0xFFFF}});
  Abrir(n);
  const trObjetoMovible& lara = visor->nivel.objetos.movibles[1];
  EXPECT_EQ(lara.meshes, (std::vector<std::int32_t>{0, 0})) << "her own meshes stay";
  EXPECT_EQ(lara.piel, 2);
  const Imagen im = DibujarMovible(1);
  EXPECT_EQ(Hex(im.En(Pantalla(0, 0))), Hex(kColores[kRojo]));
  EXPECT_EQ(Hex(im.En(Pantalla(200, 0))), Hex(kColores[kVerde]));
  EXPECT_EQ(Hex(im.En(Pantalla(-200, 0))), Hex(kMagenta));
  // LARA_SKIN_JOINTS (9) wears nobody's meshes but its own.
  EXPECT_EQ(visor->nivel.objetos.movibles[0].piel, -1);

  // Without a LARA_SKIN she is drawn as stored.
  n.movibles = escritor::SeccionMovibles(
      {{.id = kIdLara, .meshes = 2, .primerPuntero = 0, .arbol = 0, .animacion = 0xFFFF}});
  Abrir(n);
  const Imagen sola = DibujarMovible(0);
  EXPECT_EQ(Hex(sola.En(Pantalla(0, 0))), Hex(kColores[kGris]));
  EXPECT_EQ(Hex(sola.En(Pantalla(200, 0))), Hex(kColores[kGris]));
}

TEST_F(Objetos, AnAdditivePieceDrawnFirstAddsOverAnOpaquePieceBehindIt) {
  escritor::Nivel n = NivelConPaginas();
  // Piece 0, near the camera, additive brown; piece 1, farther, opaque blue
  // and larger, so that some of it shows alone.
  n.meshes = {Cuadrado(30, 20, kMarron, 1), Cuadrado(50, -20, kAzul)};
  n.arbolesMesh = escritor::SeccionArboles({{0, 0, 0, 0}});
  n.movibles = escritor::SeccionMovibles({{.id = 40, .meshes = 2, .animacion = 0xFFFF}});
  Abrir(n, /*materiales=*/true);
  const Imagen im = DibujarMovible(0);
  const std::uint32_t suma = kColores[kMarron] + kColores[kAzul];
  EXPECT_EQ(Hex(im.En(Pantalla(0, 0))), Hex(suma)) << "the opaque piece shows through";
  EXPECT_EQ(Hex(im.En(Pantalla(45, 0))), Hex(kColores[kAzul]));
}

TEST_F(Objetos, AStaticIsThePictureOfItsMeshAtTheOrigin) {
  escritor::Nivel n = NivelConPaginas();
  escritor::Mesh m = escritor::MeshCubo(60, 0);
  n.meshes = {Cuadrado(40, 0, kRojo), m};
  n.meshesEstaticos = escritor::SeccionEstaticos({{.id = 3, .puntero = 1}});
  Abrir(n);
  ObjetoPosado objeto;
  std::string motivo;
  ASSERT_TRUE(PosarObjetoEstatico(visor->nivel.objetos, 0, &objeto, &motivo)) << motivo;
  EXPECT_EQ(objeto.nombre, "PLANT3");
  VistaMesh v;
  v.rotX = 0.4f;
  v.rotY = 0.7f;
  v.panX = 10;
  for (bool encuadrar : {false, true}) {
    NivelAbierto& nivel = visor->nivel;
    nivel.vista = v;
    ASSERT_TRUE(nivel.ElegirMesh(1, &visor->Dispositivo()));
    if (encuadrar) nivel.Encuadrar(1.0f, kLado, kLado);
    nivel.Dibujar(visor->Dispositivo());
    const Imagen mesh{visor->Ventana().LeerPixeles()};
    VistaMesh vo = v;
    if (encuadrar) {
      EXPECT_TRUE(EncuadrarObjeto(objeto, *nivel.lista, 1.0f, &vo, kLado, kLado));
    }
    EXPECT_EQ(vo.escala, nivel.vista.escala);
    const Imagen obj = Dibujar(objeto, vo);
    EXPECT_GT(obj.Pintados(), 100);
    EXPECT_TRUE(obj == mesh) << (encuadrar ? "fitted" : "as given");
  }
}

TEST_F(Objetos, ClearsToTheViewsBackgroundAndCapturesTheFrame) {
  Abrir(NivelTresPiezas());
  ObjetoPosado objeto;
  std::string motivo;
  ASSERT_TRUE(PosarObjetoMovible(visor->nivel.nivel, visor->nivel.objetos, 0, &objeto, &motivo));
  VistaMesh v = Escala1();
  v.fondo = {0, 0, 0};
  std::int32_t ancho = 0, alto = 0;
  std::vector<std::uint8_t> rgba;
  SeleccionarObjeto(visor->Dispositivo());
  ASSERT_TRUE(
      CapturarObjeto(visor->Dispositivo(), v, objeto, *visor->nivel.lista, &ancho, &alto, &rgba));
  ASSERT_EQ(ancho, kLado);
  ASSERT_EQ(alto, kLado);
  const Imagen capturada{rgba};
  EXPECT_EQ(Hex(capturada.En(2, 2)), "000000");
  EXPECT_EQ(Hex(capturada.En(Pantalla(-300, 0))), Hex(kColores[kAzul]));
  ultima.rgba = visor->Ventana().LeerPixeles();
  EXPECT_TRUE(ultima == capturada) << "the capture is the frame presented";
}

// A square tube along z with open ends: seen along its axis every face is
// edge-on.
escritor::Mesh Tubo() {
  escritor::Mesh m;
  for (std::int16_t z : {-200, 200})
    for (auto [x, y] :
         {std::pair{20, 20}, std::pair{-20, 20}, std::pair{-20, -20}, std::pair{20, -20}})
      m.vertices.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), z});
  // The four sides facing outwards: from a point on the axis every one of
  // them faces away or is edge-on.
  for (std::uint16_t k = 0; k < 4; ++k) {
    const std::uint16_t a = k, b = (k + 1) % 4;
    m.rectangulos.push_back(
        {{a, static_cast<std::uint16_t>(a + 4), static_cast<std::uint16_t>(b + 4), b}, kVerde, 0});
  }
  return m;
}

TEST_F(Objetos, FitTurnsATubeSeenEndOnUntilAFaceShows) {
  escritor::Nivel n = NivelConPaginas();
  n.meshes = {Tubo()};
  n.movibles = escritor::SeccionMovibles({{.id = 50, .meshes = 1, .animacion = 0xFFFF}});
  Abrir(n);
  NivelAbierto& nivel = visor->nivel;

  // The mesh: without the check (a size of 0) the fit draws nothing.
  ASSERT_TRUE(nivel.ElegirMesh(0, &visor->Dispositivo()));
  ReiniciarVista(&nivel.vista);
  ASSERT_TRUE(nivel.Encuadrar(1.0f, 0, 0));
  nivel.Dibujar(visor->Dispositivo());
  EXPECT_EQ(Imagen{visor->Ventana().LeerPixeles()}.Pintados(), 0);
  ReiniciarVista(&nivel.vista);
  ASSERT_TRUE(nivel.Encuadrar(1.0f, kLado, kLado));
  // Of the turns tried, a quarter turn of pitch shows a side whole.
  EXPECT_FLOAT_EQ(nivel.vista.rotX, std::numbers::pi_v<float> / 2) << "the turn showing most";
  EXPECT_EQ(nivel.vista.rotY, 0.0f);
  nivel.Dibujar(visor->Dispositivo());
  ultima.rgba = visor->Ventana().LeerPixeles();
  EXPECT_GT(ultima.Pintados(), 100);

  // The same tube as an object.
  ObjetoPosado objeto;
  std::string motivo;
  ASSERT_TRUE(PosarObjetoMovible(nivel.nivel, nivel.objetos, 0, &objeto, &motivo)) << motivo;
  VistaMesh v;
  ASSERT_TRUE(EncuadrarObjeto(objeto, *nivel.lista, 1.0f, &v, kLado, kLado));
  EXPECT_FLOAT_EQ(v.rotX, std::numbers::pi_v<float> / 2);
  EXPECT_GT(Dibujar(objeto, v).Pintados(), 100);
}

// A square of half-side `lado` lying nearly flat in the object's x-z plane
// (its far edge `alzado` higher than its near one), faced on both sides as
// a plant's quad (or on one): seen from the front (no turn) a thin line, a
// face showing when it is not quite flat.
escritor::Mesh Suelo(std::int16_t lado, std::int16_t alzado, std::uint16_t textura,
                     bool dosCaras = true) {
  escritor::Mesh m;
  const auto s = lado, n = static_cast<std::int16_t>(-lado);
  const auto arriba = static_cast<std::int16_t>(-alzado / 2),
             abajo = static_cast<std::int16_t>(alzado / 2);
  m.vertices = {{s, arriba, n}, {n, arriba, n}, {n, abajo, s}, {s, abajo, s}};
  m.rectangulos = {{{0, 1, 2, 3}, textura, 0}};
  if (dosCaras) m.rectangulos.push_back({{3, 2, 1, 0}, textura, 0});
  return m;
}

// Fit from no turn, for objects that show little from the front and for
// objects that do not: turned only when another turn shows four times as
// much of the faces. A flat static seen nearly edge-on (a plant's quad, a
// thin line from the front that the check for nothing shown lets pass), or
// a single quad seen exactly edge-on, then covers at least a quarter of
// what the best of the turns Fit tries covers, each fitted; a long object
// (two cubes 600 apart) and a square facing the camera keep their turn.
TEST_F(Objetos, FitTurnsAnObjectSeenEdgeOnToTheTurnShowingMostAndKeepsTheOthers) {
  escritor::Nivel n = NivelConPaginas();
  n.meshes = {Suelo(100, 12, kVerde), Cuadrado(100, 0, kRojo), escritor::MeshCubo(20, kAzul),
              Suelo(100, 0, kGris, false)};
  n.meshesEstaticos = escritor::SeccionEstaticos(
      {{.id = 3, .puntero = 0}, {.id = 4, .puntero = 1}, {.id = 5, .puntero = 4}});
  n.arbolesMesh = escritor::SeccionArboles({{0, 600, 0, 0}});
  n.movibles =
      escritor::SeccionMovibles({{.id = 7, .meshes = 2, .primerPuntero = 2, .animacion = 0xFFFF}});
  std::vector<std::uint32_t> offsets;
  escritor::EscribirMeshes(n.meshes, &offsets);
  n.punterosMesh =
      escritor::SeccionPunteros({offsets[0], offsets[1], offsets[2], offsets[2], offsets[3]});
  Abrir(n);
  const Lista_Mesh& lista = *visor->nivel.lista;
  constexpr float kOctavo = std::numbers::pi_v<float> / 8;

  struct Caso {
    const char* nombre;
    trTipoObjeto tipo;
    std::int32_t indice;
    bool girado;
  };
  const Caso casos[] = {{"flat static nearly edge-on", trTipoObjeto::Estatico, 0, true},
                        {"one-faced flat static edge-on", trTipoObjeto::Estatico, 2, true},
                        {"square facing the camera", trTipoObjeto::Estatico, 1, false},
                        {"two cubes in a row", trTipoObjeto::Movible, 0, false}};
  for (const Caso& c : casos) {
    ObjetoPosado objeto;
    std::string motivo;
    ASSERT_TRUE(c.tipo == trTipoObjeto::Estatico
                    ? PosarObjetoEstatico(visor->nivel.objetos, c.indice, &objeto, &motivo)
                    : PosarObjetoMovible(visor->nivel.nivel, visor->nivel.objetos, c.indice,
                                         &objeto, &motivo))
        << motivo;
    VistaMesh v;
    ASSERT_TRUE(EncuadrarObjeto(objeto, lista, 1.0f, &v, kLado, kLado));
    EXPECT_EQ(v.rotX != 0 || v.rotY != 0, c.girado) << c.nombre;
    if (!c.girado) continue;
    const int pintados = Dibujar(objeto, v).Pintados();
    // Every turn Fit tries, and none, each fitted where it is.
    int mejor = 0;
    for (int eje = 0; eje < 2; ++eje)
      for (int paso = -4; paso <= 4; ++paso) {
        VistaMesh otra;
        (eje == 0 ? otra.rotX : otra.rotY) = paso * kOctavo;
        ASSERT_TRUE(EncuadrarObjeto(objeto, lista, 1.0f, &otra, 0, 0));
        mejor = std::max(mejor, Dibujar(objeto, otra).Pintados());
      }
    EXPECT_GE(pintados * 4, mejor) << c.nombre << ": " << pintados << " of " << mejor;
    // Unturned, a thin line or nothing.
    VistaMesh deCanto;
    ASSERT_TRUE(EncuadrarObjeto(objeto, lista, 1.0f, &deCanto, 0, 0));
    EXPECT_LT(Dibujar(objeto, deCanto).Pintados() * 4, mejor) << c.nombre;
  }
}

// Keyframes of one piece at the root offsets given, one key per game frame
// `ritmo` apart, as animation 0 of a moveable of that piece.
void AnimarRaiz(escritor::Nivel* n, std::uint8_t ritmo,
                const std::vector<std::array<std::int16_t, 3>>& raices) {
  std::vector<std::uint16_t> palabras;
  std::uint8_t tamano = 0;
  for (const auto& r : raices) {
    const std::vector<std::uint16_t> w = Clave(r[0], r[1], r[2], {Giro(1, 0)});
    palabras.insert(palabras.end(), w.begin(), w.end());
    tamano = static_cast<std::uint8_t>(w.size());
  }
  n->cuadros = escritor::SeccionPalabras(palabras);
  const auto ultimo = static_cast<std::uint16_t>((raices.size() - 1) * ritmo);
  n->animaciones = escritor::SeccionAnimaciones(
      {{.ritmo = ritmo, .tamano = tamano, .primerCuadro = 0, .ultimoCuadro = ultimo}});
}

// Whether anything is drawn on the image's outermost pixels.
bool TocaElBorde(const Imagen& im) {
  for (int k = 0; k < kLado; ++k)
    if (im.En(k, 0) != kMagenta || im.En(k, kLado - 1) != kMagenta || im.En(0, k) != kMagenta ||
        im.En(kLado - 1, k) != kMagenta)
      return true;
  return false;
}

// A square whose root goes 400 along x over five game frames, the pivot its
// rest pose's centre: fitted at rest the last frames leave the picture;
// fitted over the animation every frame is drawn whole, and large.
TEST_F(Objetos, FitOverAnAnimationKeepsEveryFrameOfItInside) {
  escritor::Nivel n = NivelConPaginas();
  n.meshes = {Cuadrado(40, 0, kRojo)};
  AnimarRaiz(&n, 4, {{0, 0, 0}, {400, 0, 0}});
  n.movibles = escritor::SeccionMovibles({{.id = 30, .meshes = 1}});
  Abrir(n);
  NivelAbierto& nivel = visor->nivel;
  ObjetoPosado reposo;
  std::string motivo;
  ASSERT_TRUE(PosarObjetoMovible(nivel.nivel, nivel.objetos, 0, &reposo, &motivo)) << motivo;
  std::array<double, 3> centro{};
  ASSERT_TRUE(CentroObjeto(reposo, *nivel.lista, &centro));
  const auto cuadro = [&](std::uint32_t f) {
    ObjetoPosado pose;
    EXPECT_TRUE(
        PosarCuadroCentrado(nivel.nivel, nivel.objetos, 0, {0, f, false}, centro, &pose, &motivo))
        << motivo;
    return pose;
  };
  ASSERT_EQ(nivel.objetos.movibles[0].animaciones.at(0).cuadros, 5u);

  VistaMesh enReposo;
  ASSERT_TRUE(EncuadrarObjeto(cuadro(0), *nivel.lista, 1.0f, &enReposo, kLado, kLado));
  const Imagen fuera = Dibujar(cuadro(4), enReposo);
  EXPECT_TRUE(TocaElBorde(fuera) || fuera.Pintados() == 0) << "the rest fit loses the last frame";

  VistaMesh v;
  ASSERT_TRUE(EncuadrarAnimacion(nivel.nivel, nivel.objetos, 0, 0, centro, *nivel.lista, 1.0f, &v,
                                 kLado, kLado));
  EXPECT_EQ(v.rotX, 0.0f);
  EXPECT_EQ(v.rotY, 0.0f);
  for (std::uint32_t f = 0; f < 5; ++f) {
    const Imagen im = Dibujar(cuadro(f), v);
    EXPECT_FALSE(TocaElBorde(im)) << "frame " << f;
    // 480 units across in all, 80 of them the square: about a sixth of the
    // picture's width, squared.
    EXPECT_GT(im.Pintados(), kLado * kLado / 60) << "frame " << f;
  }
  // An animation the moveable does not have changes nothing.
  const VistaMesh antes = v;
  EXPECT_FALSE(EncuadrarAnimacion(nivel.nivel, nivel.objetos, 0, 1, centro, *nivel.lista, 1.0f, &v,
                                  kLado, kLado));
  EXPECT_EQ(v.escala, antes.escala);
}

TEST_F(Objetos, PosingRefusesWhatItCannotPlace) {
  escritor::Nivel n = NivelTresPiezas();
  n.meshesEstaticos = escritor::SeccionEstaticos({{.id = 3, .puntero = 40}});
  Abrir(n);
  ObjetoPosado objeto;
  std::string motivo;
  EXPECT_FALSE(PosarObjetoMovible(visor->nivel.nivel, visor->nivel.objetos, 1, &objeto, &motivo));
  EXPECT_FALSE(PosarObjetoMovible(visor->nivel.nivel, visor->nivel.objetos, -1, &objeto, &motivo));
  EXPECT_FALSE(PosarObjetoEstatico(visor->nivel.objetos, 0, &objeto, &motivo))
      << "its mesh is not there";
  EXPECT_FALSE(PosarObjetoEstatico(visor->nivel.objetos, 1, &objeto, &motivo));
  EXPECT_TRUE(objeto.piezas.empty()) << "left alone";
}

}  // namespace
