// A moveable's animations as glTF clips, on a level built here: the clip
// played at every game frame gives the pose of that frame, the samples'
// times and signs, the record's fields as extras, one clip or none on
// request, the OBJ at a chosen frame, and what a clip list cannot carry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "ReproducirGltf.h"
#include "ayuda_export.h"
#include "export/Exportar.h"
#include "level/EscritorTr4.h"
#include "level/trObjetos.h"
#include "level/trPose.h"

namespace {

using escritor::AngulosTresEjes;
using escritor::AnguloUnEje;
using std::uint16_t;

// Three cubes chained (1 below 0, 2 below 1), with four animations of 13
// words per key (piece 0 one axis, piece 1 three axes, piece 2 one axis):
//   0  frames 10-12, rate 1: three keys, a state change and three commands;
//   1  frames 13-20, rate 3: keys at 0, 3, 6 and 9, so game frame 7 lies
//      between the last two; piece 0 turns about z from -22.5 to +22.5
//      degrees, where the stored quaternions change sign;
//   2  frames 21-21: one game frame, one key;
//   3  frames 30-35, rate 5: keys at 0 and 5, the last frame on a key.
struct Fijo {
  // Level record parsed back from the bytes that Construir writes. Every later read of animations,
  // keys and meshes comes from it.
  trNivel registro;
  // Owns the list that LeerMeshes allocates. It is declared before objetos, so it is destroyed
  // after objetos.
  std::unique_ptr<Lista_Mesh> lista;
  trObjetosNivel objetos;
  // Uses at(0), so it throws rather than reading past the end when parsing produced no moveable.
  const trObjetoMovible& Movible() const { return objetos.movibles.at(0); }
};

// Six values that every key begins with, ahead of its three offset words.
constexpr std::array<std::int16_t, 6> kCaja = {-64, 64, -200, 64, -64, 64};
// 6 box words + 3 offset words + 1 (piece 0, one axis) + 2 (piece 1, three axes) + 1 (piece 2, one
// axis) = 13 words per key.
constexpr int kPalabrasClave = 13;

// Builds one key from an offset and the three pieces' angle words.
std::vector<uint16_t> Clave(std::array<std::int16_t, 3> d, std::vector<uint16_t> p0,
                            std::vector<uint16_t> p1, std::vector<uint16_t> p2) {
  auto w = escritor::Clave(kCaja, d, {p0, p1, p2});
  // Pads or cuts the key to exactly kPalabrasClave words, so keys sit back to back and the byte
  // offsets that `en` computes land on key boundaries.
  w.resize(kPalabrasClave, 0);
  return w;
}

// Writes a whole level into memory and reads it back through the same parsers the exporter's
// callers use, so each test sees records exactly as a real level would give them.
std::unique_ptr<Fijo> Construir() {
  escritor::Nivel n;
  escritor::AgregarPaginaSolida(n, 200, 100, 50);
  n.objetosTextura = {escritor::TexturaObjeto::Rectangulo(0, 0, 0, 15, 15)};
  n.meshes = {escritor::MeshCubo(64, 0), escritor::MeshCubo(32, 0), escritor::MeshCubo(16, 0)};
  // Tree entries for pieces 1 and 2, each holding flags then offset. With flags 0 there is no pop
  // or push, so piece 1 hangs from piece 0 at (0, -128, 0) and piece 2 from piece 1 at (10, -64,
  // 5).
  n.arbolesMesh = escritor::SeccionArboles({{0, 0, -128, 0}, {0, 10, -64, 5}});
  // One moveable with three meshes starting at mesh pointer 0, tree entry 0 and animation 0.
  n.movibles = escritor::SeccionMovibles(
      {{.id = 20, .meshes = 3, .primerPuntero = 0, .arbol = 0, .animacion = 0}});
  // All keys of all animations, concatenated. Key n starts at word 13 n.
  std::vector<uint16_t> cuadros;
  const auto agregar = [&](const std::vector<uint16_t>& w) {
    cuadros.insert(cuadros.end(), w.begin(), w.end());
  };
  // Keys 0 to 2, for animation 0.
  for (int k = 0; k < 3; ++k)
    agregar(Clave({static_cast<std::int16_t>(10 * k), static_cast<std::int16_t>(-100 - 30 * k),
                   static_cast<std::int16_t>(60 * k)},
                  AnguloUnEje(1, static_cast<uint16_t>(1024 * k)),
                  AngulosTresEjes(static_cast<uint16_t>(256 * k), 0, 0),
                  AnguloUnEje(0, static_cast<uint16_t>(300 * k))));
  // Piece 0's z angle, out of 4096 per turn. 4096 - 256 and 256 are -22.5 and +22.5 degrees, so
  // keys 3 and 4 straddle zero.
  const int z1[] = {4096 - 256, 256, 512, 512};
  // Piece 1's x angle in the three-axis set, out of 1024 per turn.
  const int x1[] = {0, 128, 256, 300};
  // Keys 3 to 6, for animation 1. Eight frames at rate 3 need (7 + 2) / 3 + 1 = 4 keys.
  for (int k = 0; k < 4; ++k)
    agregar(Clave({static_cast<std::int16_t>(30 * k), static_cast<std::int16_t>(-100 - 12 * k),
                   static_cast<std::int16_t>(3 * k)},
                  AnguloUnEje(2, static_cast<uint16_t>(z1[k])),
                  AngulosTresEjes(static_cast<uint16_t>(x1[k]), 128, 64),
                  AnguloUnEje(1, static_cast<uint16_t>(700 * k))));
  // Key 7, the single key of animation 2.
  agregar(Clave({5, 6, 7}, AnguloUnEje(0, 512), AngulosTresEjes(1, 2, 3), AnguloUnEje(2, 100)));
  // Keys 8 and 9, for animation 3. Six frames at rate 5 need (5 + 4) / 5 + 1 = 2 keys, and frame 5
  // falls exactly on key 9.
  agregar(Clave({0, 0, 0}, AnguloUnEje(1, 3000), AngulosTresEjes(0, 0, 0), AnguloUnEje(2, 0)));
  agregar(
      Clave({100, 0, -50}, AnguloUnEje(1, 3500), AngulosTresEjes(0, 512, 0), AnguloUnEje(2, 900)));
  // Byte offset of a key: 2 bytes per word times 13 words. For example, en(3) = 78 and en(7) =
  // 182.
  const auto en = [](int clave) { return static_cast<std::uint32_t>(2 * kPalabrasClave * clave); };
  // Animation 0's speed, acceleration, state-change and command fields come back unchanged in the
  // clip's extras.
  n.animaciones = escritor::SeccionAnimaciones({{.cuadro = en(0),
                                                 .ritmo = 1,
                                                 .tamano = kPalabrasClave,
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
                                                {.cuadro = en(3),
                                                 .ritmo = 3,
                                                 .tamano = kPalabrasClave,
                                                 .estado = 3,
                                                 .primerCuadro = 13,
                                                 .ultimoCuadro = 20,
                                                 .siguienteAnimacion = 0,
                                                 .siguienteCuadro = 10},
                                                {.cuadro = en(7),
                                                 .ritmo = 4,
                                                 .tamano = kPalabrasClave,
                                                 .estado = 9,
                                                 .primerCuadro = 21,
                                                 .ultimoCuadro = 21,
                                                 .siguienteAnimacion = 2,
                                                 .siguienteCuadro = 21},
                                                {.cuadro = en(8),
                                                 .ritmo = 5,
                                                 .tamano = kPalabrasClave,
                                                 .estado = 11,
                                                 .primerCuadro = 30,
                                                 .ultimoCuadro = 35,
                                                 .siguienteAnimacion = 3,
                                                 .siguienteCuadro = 30}});
  // One state change, to state 3, owning both dispatches below.
  n.cambiosEstado = escritor::SeccionCambiosEstado({{.estado = 3, .despachos = 2}});
  // Each dispatch is low frame, high frame, next animation, next frame, in the order the extras
  // report them.
  n.despachos = escritor::SeccionDespachos({{10, 11, 1, 14}, {12, 12, 2, 21}});
  // Set position (-1, 2, -3), play sound at frame 11 id 70, empty hands.
  n.comandosAnimacion = escritor::SeccionPalabras(
      {1, static_cast<uint16_t>(-1), 2, static_cast<uint16_t>(-3), 5, 11, 70, 3});
  n.cuadros = escritor::SeccionPalabras(cuadros);

  auto f = std::make_unique<Fijo>();
  // Writes the level, then parses it from memory. A return of 1 is success.
  const auto bytes = escritor::EscribirNivel(n);
  EXPECT_EQ(LeerNivelMemoria(bytes.data(), bytes.size(), &f->registro), 1);
  Lista_Mesh* lista = nullptr;
  // LeerMeshes takes a byte count, hence twice the word count.
  LeerMeshes(f->registro.palabrasMesh.data(), 2 * f->registro.cantidadPalabrasMesh, &lista);
  f->lista.reset(lista);
  f->objetos = LeerObjetos(f->registro, f->lista.get());
  // These are EXPECTs, so a failure still returns the fixture, and a later Movible() then throws
  // from at(0).
  EXPECT_EQ(f->objetos.movibles.size(), 1u);
  EXPECT_EQ(f->Movible().animaciones.size(), 4u);
  return f;
}

// Prepares an export of the single moveable. With motivo given, failure is allowed and its reason
// handed back. Without it, any failure fails the test. Returns no files on failure.
std::vector<ArchivoExportado> Preparar(const Fijo& f, const OpcionesMovible& eleccion,
                                       const std::string& ruta, std::string* motivo = nullptr) {
  ExportacionPreparada p;
  std::string m;
  const bool bien = PrepararMovible(f.registro, *f.lista, f.Movible(), eleccion, {}, ruta, &p, &m);
  if (motivo)
    *motivo = m;
  else
    EXPECT_TRUE(bien) << m;
  return bien ? p.archivos : std::vector<ArchivoExportado>{};
}

// Exports to GLB and parses the first file. When preparing or parsing fails, it returns an empty
// GlbLeido after the failed expectation.
GlbLeido Glb(const Fijo& f, const OpcionesMovible& eleccion = {}) {
  GlbLeido g;
  const auto a = Preparar(f, eleccion, "m.glb");
  EXPECT_TRUE(!a.empty() && LeerGlb(a[0].bytes, &g));
  return g;
}

// 4D dot product. For two unit quaternions, a negative value means they lie in opposite
// hemispheres.
double Punto(const std::array<double, 4>& a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

TEST(ClipsDeMovible, CadaCuadroDelClipEsLaPoseDeEseCuadro) {
  const auto f = Construir();
  const trObjetoMovible& m = f->Movible();
  const GlbLeido g = Glb(*f);
  ASSERT_EQ(g.doc["animations"].size(), 4u);
  // Key frames, plus the last game frame when it falls between keys. Animation 1's key at 9 lies
  // past frame 7, so its clip ends on an interpolated sample at 7.
  const std::vector<std::vector<double>> tiempos = {
      {0, 1, 2}, {0, 3, 6, 7}, {0}, {0, 5}};  // in game frames
  // Node transforms before any clip acts. Each frame is evaluated starting from a fresh copy.
  const std::vector<TransformeNodo> reposo = TransformesGltf(g);
  for (int k = 0; k < 4; ++k) {
    const auto& a = g.doc["animations"][k];
    const trAnimacionMovible& registro = m.animaciones[k];
    EXPECT_EQ(a["name"], std::to_string(k) + " \u00b7 estado " + std::to_string(registro.estado));
    const std::vector<CanalGltf> canales = CanalesGltf(g, k);
    // A rotation channel per piece's node, a translation channel for the
    // root's, every one LINEAR over the same times.
    ASSERT_EQ(canales.size(), 4u) << k;
    std::vector<int> rotados, trasladados;
    for (const CanalGltf& c : canales) {
      (c.rotacion ? rotados : trasladados).push_back(c.nodo);
      EXPECT_EQ(c.interpolacion, "LINEAR");
      ASSERT_EQ(c.tiempos.size(), tiempos[k].size()) << k;
      for (std::size_t i = 0; i < c.tiempos.size(); ++i)
        EXPECT_EQ(c.tiempos[i], static_cast<float>(tiempos[k][i] / 30)) << k << " muestra " << i;
      ASSERT_EQ(c.valores.size(), c.tiempos.size() * (c.rotacion ? 4 : 3));
      // Consecutive rotations never point away from each other.
      for (std::size_t i = 1; c.rotacion && i < c.tiempos.size(); ++i) {
        // Compares sample i - 1 with sample i. A negative dot would make LINEAR interpolation take
        // the long way round.
        const double* q = &c.valores[4 * i - 4];
        EXPECT_GE(Punto({q[0], q[1], q[2], q[3]}, q + 4), 0) << k << " nodo " << c.nodo << " " << i;
      }
    }
    std::sort(rotados.begin(), rotados.end());
    EXPECT_EQ(rotados, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(trasladados, std::vector<int>{0});

    // Every game frame of the animation, including those between keys, must match PosarMovible.
    for (std::uint32_t cuadro = 0; cuadro < registro.cuadros; ++cuadro) {
      std::vector<TransformeNodo> nodos = reposo;
      EvaluarCanales(canales, cuadro / 30.0, &nodos);
      trPose pose;
      ASSERT_TRUE(PosarMovible(m, k, cuadro, &pose));
      const auto& d = pose.desplazamiento;
      // The game's (x, y, z) becomes the file's (-x, -y, z), at 1/1024.
      const std::array<double, 3> t{-d[0] / 1024, -d[1] / 1024, d[2] / 1024};
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(nodos[0].t[c], t[c], 1e-6) << k << " cuadro " << cuadro;
      for (int p = 0; p < 3; ++p) {
        const trCuaternion& q = pose.rotaciones[p];
        // The same axis change applied to a quaternion flips its x and y parts.
        const std::array<double, 4> e{-q[0], -q[1], q[2], q[3]};
        const double* x = nodos[p].q.data();
        // q and -q are the same rotation, so the file's sign is matched before comparing
        // components.
        const double signo = Punto(e, x) < 0 ? -1 : 1;
        for (int c = 0; c < 4; ++c)
          EXPECT_NEAR(signo * x[c], e[c], 1e-6) << k << " cuadro " << cuadro << " pieza " << p;
        if (p > 0) {
          // Only the root has a translation channel, so the child nodes keep their rest offsets.
          EXPECT_EQ(nodos[p].t, reposo[p].t);  // only the root moves
        }
      }
    }
  }
  // The fixture does make the stored quaternions change sign.
  trPose a, b;
  ASSERT_TRUE(PosarMovible(m, 1, 0, &a) && PosarMovible(m, 1, 3, &b));
  EXPECT_LT(Punto(a.rotaciones[0], b.rotaciones[0].data()), 0);
}

TEST(ClipsDeMovible, ExtrasComoLosGuardaLaAnimacion) {
  const auto f = Construir();
  const GlbLeido g = Glb(*f);
  const auto& e0 = g.doc["animations"][0]["extras"];
  const nlohmann::json esperado = {
      {"index", 0},
      {"state", 2},
      {"first_frame", 10},
      {"next_animation", 1},
      {"next_frame", 13},
      {"frame_rate", 1},
      {"speed", 0x18000},
      {"accel", -0x8000},
      {"state_changes",
       {{{"state", 3},
         {"dispatches",
          {{{"low", 10}, {"high", 11}, {"next_animation", 1}, {"next_frame", 14}},
           {{"low", 12}, {"high", 12}, {"next_animation", 2}, {"next_frame", 21}}}}}}},
      {"commands",
       {{{"type", 1}, {"args", {-1, 2, -3}}},
        {{"type", 5}, {"args", {11, 70}}},
        {{"type", 3}, {"args", nlohmann::json::array()}}}}};
  // Whole-object equality, so any extra or missing field also fails.
  EXPECT_EQ(e0, esperado) << e0.dump();
  const auto& e3 = g.doc["animations"][3]["extras"];
  EXPECT_EQ(e3["index"], 3);
  EXPECT_EQ(e3["frame_rate"], 5);
  EXPECT_EQ(e3["first_frame"], 30);
  // An animation with no state changes still gets an empty array rather than no field.
  EXPECT_EQ(e3["state_changes"], nlohmann::json::array());
}

TEST(ClipsDeMovible, UnaONingunaYLaPoseDeLosNodos) {
  const auto f = Construir();
  // --anim 1 --frame 7: that clip alone, the nodes at that frame.
  const GlbLeido una = Glb(*f, {{1, 7, false}, ClipsMovible::Una});
  ASSERT_EQ(una.doc["animations"].size(), 1u);
  EXPECT_EQ(una.doc["animations"][0]["name"], "1 \u00b7 estado 3");
  EXPECT_EQ(una.doc["animations"][0]["extras"]["index"], 1);
  trPose pose;
  ASSERT_TRUE(PosarMovible(f->Movible(), 1, 7, &pose));
  const auto nodo0 = TransformesGltf(una)[0];
  // Without playing the clip, the node's own transform is already the pose at that frame.
  EXPECT_FLOAT_EQ(nodo0.t[0], -pose.desplazamiento[0] / 1024);
  EXPECT_FLOAT_EQ(nodo0.t[1], -pose.desplazamiento[1] / 1024);
  // --rest: no clips; the rest pose.
  const GlbLeido ninguna = Glb(*f, {{}, ClipsMovible::Ninguna});
  EXPECT_FALSE(ninguna.doc.contains("animations"));
  // This matches animation 0's first key, whose offset y of -100 becomes 100 / 1024 in the file.
  EXPECT_FLOAT_EQ(TransformesGltf(ninguna)[0].t[1], 100.0f / 1024);
  // Out of range: the reason gives the range.
  std::string motivo;
  // There are four animations, so index 4 is rejected.
  EXPECT_TRUE(Preparar(*f, {{4, 0, false}, ClipsMovible::Una}, "m.glb", &motivo).empty());
  EXPECT_NE(motivo.find("0 a 3"), std::string::npos) << motivo;
  // Animation 1 has eight frames, so frame 8 is rejected. motivo is overwritten by each call.
  EXPECT_TRUE(Preparar(*f, {{1, 8, false}, ClipsMovible::Una}, "m.glb", &motivo).empty());
  EXPECT_NE(motivo.find("0 a 7"), std::string::npos) << motivo;
}

// The OBJ places every vertex at the chosen frame's pose: piece 0's cube
// turned and moved by that pose, in the exported axes.
TEST(ClipsDeMovible, ObjEnElCuadroElegido) {
  const auto f = Construir();
  const auto archivos = Preparar(*f, {{1, 7, false}, ClipsMovible::Una}, "m.obj");
  ASSERT_FALSE(archivos.empty());
  std::istringstream obj(std::string(archivos[0].bytes.begin(), archivos[0].bytes.end()));
  std::vector<std::array<double, 3>> leidos;
  std::string linea, objeto;
  while (std::getline(obj, linea)) {
    // Tracks the current object. Only vertices under piece 0's object, named "-0" after the
    // moveable, are kept.
    if (linea.rfind("o ", 0) == 0) objeto = linea.substr(2);
    std::istringstream l(linea);
    std::string tipo;
    std::array<double, 3> v;
    if (objeto == f->Movible().nombre + "-0" && l >> tipo && tipo == "v" &&
        l >> v[0] >> v[1] >> v[2])
      leidos.push_back(v);
  }
  trPose pose;
  ASSERT_TRUE(PosarMovible(f->Movible(), 1, 7, &pose));
  const trCuaternion& q = pose.rotaciones[0];
  trMesh* cubo = nullptr;
  // Mesh 0 is the one piece 0 wears, since the moveable's meshes start at pointer 0.
  ASSERT_TRUE(f->lista->ObtenerMesh(0, &cubo));
  ASSERT_FALSE(leidos.empty());
  for (const auto& v : leidos) {
    // Some vertex of the cube, turned by q (v' = q v q*) and moved, lands here.
    double mejor = 1e9;
    for (const trVertice& x : cubo->vertices) {
      const double px = x.x, py = x.y, pz = x.z;
      // t = 2 (q × v), then v' = v + w t + q × t, which is the quaternion rotation without
      // building a matrix.
      const double tx = 2 * (q[1] * pz - q[2] * py), ty = 2 * (q[2] * px - q[0] * pz),
                   tz = 2 * (q[0] * py - q[1] * px);
      const std::array<double, 3> r{px + q[3] * tx + (q[1] * tz - q[2] * ty),
                                    py + q[3] * ty + (q[2] * tx - q[0] * tz),
                                    pz + q[3] * tz + (q[0] * ty - q[1] * tx)};
      // Piece 0 is the root, so its world placement is the pose's offset, then the same axis
      // change and scale as above.
      const std::array<double, 3> e{-(r[0] + pose.desplazamiento[0]) / 1024,
                                    -(r[1] + pose.desplazamiento[1]) / 1024,
                                    (r[2] + pose.desplazamiento[2]) / 1024};
      mejor = std::min(mejor, std::hypot(e[0] - v[0], e[1] - v[1], e[2] - v[2]));
    }
    EXPECT_LT(mejor, 1e-5) << v[0] << " " << v[1] << " " << v[2];
  }
}

// What AgregarAnimaciones refuses, each with a reason and the scene's clips
// left as they were.
TEST(ClipsDeMovible, ClipsQueNoSePuedenEscribir) {
  // Two nodes, so only indices 0 and 1 are valid.
  EscenaExportada escena;
  escena.nodos.resize(2);
  // A one-channel clip on `nodo`, with `rotaciones` identity quaternions and `traslaciones` zero
  // vectors.
  const auto clip = [](std::vector<double> tiempos, int nodo, std::size_t rotaciones,
                       std::size_t traslaciones = 0) {
    AnimacionExportada a;
    a.nombre = "x";
    a.tiempos = std::move(tiempos);
    CanalExportado c;
    c.nodo = nodo;
    c.rotaciones.assign(rotaciones, {0, 0, 0, 1});
    c.traslaciones.assign(traslaciones, {0, 0, 0});
    a.canales = {c};
    return a;
  };
  const struct {
    const char* caso;
    AnimacionExportada clip;
  } casos[] = {
      {"sin tiempos", clip({}, 0, 0)},
      {"tiempos que no crecen", clip({0, 0.1, 0.1}, 0, 3)},
      {"nodo que no existe", clip({0}, 2, 1)},
      {"nodo negativo", clip({0}, -1, 1)},
      {"muestras de menos", clip({0, 0.1}, 1, 1)},
      {"sin muestras", clip({0, 0.1}, 1, 0)},
      {"traslaciones de más", clip({0, 0.1}, 1, 2, 3)},
  };
  for (const auto& c : casos) {
    std::string motivo;
    // A valid clip goes first. The call must still fail and leave the scene without clips, so no
    // clip of a refused list is added.
    EXPECT_FALSE(AgregarAnimaciones({clip({0}, 1, 1), c.clip}, 1, &escena, &motivo)) << c.caso;
    EXPECT_FALSE(motivo.empty()) << c.caso;
    EXPECT_TRUE(escena.animaciones.empty()) << c.caso;
  }
  std::string motivo;
  // Two times with two rotations on an existing node are accepted.
  ASSERT_TRUE(AgregarAnimaciones({clip({0, 0.5}, 1, 2)}, 1, &escena, &motivo)) << motivo;
  ASSERT_EQ(escena.animaciones.size(), 1u);
  // The stored channel holds eight rotations, not the two given.
  EXPECT_EQ(escena.animaciones[0].canales[0].rotaciones.size(), 8u);
}

}  // namespace
