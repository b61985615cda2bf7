// Copying objects between level records in memory: the copy equals the
// source's object in relative form (the tests' own decoding, FormaRelativa),
// the target's other objects stay as they were, and what travels with it
// (pages, textures, meshes, sounds) lands where it should.

#include "level/CopiarObjeto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FormaRelativa.h"
#include "NivelesParaCopiar.h"
#include "ayuda.h"
#include "level/trCampo.h"

namespace {

trNivel Leer(const escritor::Nivel& descripcion) {
  trNivel n;
  EXPECT_EQ(LeerBytes(escritor::EscribirNivel(descripcion), &n), 1);
  EXPECT_EQ(n.advertencia, "");
  return n;
}

trNivel LeerOpciones(const OpcionesNivelCopia& o) { return Leer(NivelParaCopiar(o)); }

trPedidoCopia Pedido(std::vector<trObjetoPedido> objetos, std::optional<std::uint32_t> como = {}) {
  trPedidoCopia p;
  p.objetos = std::move(objetos);
  p.como = como;
  return p;
}

constexpr auto kMovible = trTipoObjeto::Movible;
constexpr auto kEstatico = trTipoObjeto::Estatico;

ObjetoRelativo Forma(const NivelCrudo& n, trTipoObjeto tipo, std::uint32_t id) {
  return tipo == kMovible ? FormaMovible(n, id) : FormaEstatico(n, id);
}

// Every object of `antes` but the slots in `fuera` has the same form in
// `despues`.
void OtrosIguales(const NivelCrudo& antes, const NivelCrudo& despues,
                  const std::vector<trObjetoPedido>& fuera) {
  auto excluido = [&](trTipoObjeto t, std::uint32_t id) {
    return std::any_of(fuera.begin(), fuera.end(),
                       [&](const trObjetoPedido& o) { return o.tipo == t && o.id == id; });
  };
  for (std::uint32_t id : IdsMovibles(antes)) {
    if (excluido(kMovible, id)) continue;
    EXPECT_EQ(Diferencia(FormaMovible(antes, id), FormaMovible(despues, id)), "")
        << "movible " << id;
  }
  for (std::uint32_t id : IdsEstaticos(antes)) {
    if (excluido(kEstatico, id)) continue;
    EXPECT_EQ(Diferencia(FormaEstatico(antes, id), FormaEstatico(despues, id)), "")
        << "estático " << id;
  }
}

// Each sound the copy plays sounds in `salida` as the target had it when
// it mapped it, else as the source has it.
void SonidosComoDebe(const NivelCrudo& origen, const NivelCrudo& destino, const NivelCrudo& salida,
                     const ObjetoRelativo& copia) {
  for (std::uint16_t s : copia.sonidos) {
    const bool delDestino = s < destino.mapaSonido.size() && destino.mapaSonido[s] != 0xFFFF;
    EXPECT_EQ(Sonido(salida, s), delDestino ? Sonido(destino, s) : Sonido(origen, s))
        << "sonido " << s;
  }
}

TEST(CopiarObjeto, AMovibleTravelsWholeIntoAFreeSlot) {
  const trNivel origen = LeerOpciones({.movibles = {5}, .semilla = 1, .sonido = 7});
  const trNivel destino = LeerOpciones({.movibles = {3, 9}, .semilla = 2, .sonido = 8});
  trNivel salida;
  trInformeCopia informe;
  trFalloCopia fallo;
  ASSERT_TRUE(CopiarObjetos(origen, destino, Pedido({{kMovible, 5}}), &salida, &informe, &fallo))
      << TextoFalloCopia(fallo);
  const NivelCrudo o = CrudoDeRegistro(origen), d = CrudoDeRegistro(destino),
                   s = CrudoDeRegistro(salida);
  EXPECT_EQ(Diferencia(FormaMovible(s, 5), FormaMovible(o, 5)), "");
  OtrosIguales(d, s, {});
  SonidosComoDebe(o, d, s, FormaMovible(o, 5));
  EXPECT_EQ(IdsMovibles(s), (std::vector<std::uint32_t>{3, 5, 9}));
  // Its animations sit between 3's and 9's; 9's indices moved up by two.
  EXPECT_EQ(CampoCrudo<std::uint16_t>(salida.movibles[1].bytes, 16), 2);
  EXPECT_EQ(CampoCrudo<std::uint16_t>(salida.movibles[2].bytes, 16), 4);
  EXPECT_EQ(salida.animaciones.size(), 6u);
  // Its cube and the source's mesh 0 (which differs from the target's).
  EXPECT_EQ(informe.meshes, 2u);
  EXPECT_EQ(informe.objetos.size(), 1u);
  EXPECT_FALSE(informe.objetos[0].reemplazado);
  EXPECT_EQ(informe.objetos[0].meshesNuevos, 2u);
  // Six cube faces and mesh 0's triangle, appended after the target's; one page.
  EXPECT_EQ(informe.objetosTextura, 7u);
  EXPECT_EQ(salida.objetosTextura.size(), destino.objetosTextura.size() + 7);
  EXPECT_TRUE(std::equal(destino.objetosTextura.begin(), destino.objetosTextura.end(),
                         salida.objetosTextura.begin(),
                         [](const trObjetoTextura& a, const trObjetoTextura& b) {
                           return std::memcmp(&a, &b, sizeof a) == 0;
                         }));
  EXPECT_EQ(informe.paginas, 1u);
  EXPECT_EQ(salida.cantidadPaginasObjetos, destino.cantidadPaginasObjetos + 1);
  EXPECT_EQ(salida.CantidadPaginas(), destino.CantidadPaginas() + 1);
  EXPECT_EQ(informe.bytesPaginas, 0x40000 + 0x20000);
  EXPECT_EQ(informe.sonidosAgregados, std::vector<std::uint16_t>{7});
  EXPECT_EQ(informe.muestras, 2u);
  // The source is untouched and the target too.
  EXPECT_EQ(CrudoDeRegistro(destino).movibles, d.movibles);
}

// The two overlapping textures share a region: their corners keep their
// distance on the new page, and the edge textures' borders are the texels
// of the opposite edge (FormaRelativa compares them with wrap-around).
TEST(CopiarObjeto, OverlappingRegionsAreMergedAndEdgesWrap) {
  const trNivel origen = LeerOpciones({.movibles = {5}, .semilla = 3});
  const trNivel destino = LeerOpciones({.movibles = {3}, .semilla = 4});
  trNivel salida;
  ASSERT_TRUE(CopiarObjetos(origen, destino, Pedido({{kMovible, 5}}), &salida));
  const std::size_t base = destino.objetosTextura.size();
  // Face order: the cube's six (source textures 1-6), then mesh 0's (0).
  const trObjetoTextura &a = salida.objetosTextura[base + 2], &b = salida.objetosTextura[base + 3];
  EXPECT_EQ(b.esquinas[0].pixelX - a.esquinas[0].pixelX, 10);
  EXPECT_EQ(b.esquinas[0].pixelY - a.esquinas[0].pixelY, 4);
  EXPECT_EQ(a.Pagina(), b.Pagina());
  EXPECT_EQ(a.Pagina(), destino.cantidadPaginasSalas + destino.cantidadPaginasObjetos);
  const NivelCrudo o = CrudoDeRegistro(origen), s = CrudoDeRegistro(salida);
  EXPECT_EQ(Diferencia(FormaMovible(s, 5), FormaMovible(o, 5)), "");
}

// A slot the target has: the old moveable's animations, state changes,
// dispatches, commands, keys, pointers, tree node and cube leave; mesh 0,
// shared, stays. With another moveable's frame offset in its keys, the keys
// stay.
TEST(CopiarObjeto, AReplacedMoveableLeavesWithWhatOnlyItUses) {
  const trNivel origen = LeerOpciones({.movibles = {5}, .semilla = 1});
  for (bool claveCompartida : {false, true}) {
    SCOPED_TRACE(claveCompartida);
    escritor::Nivel d = NivelParaCopiar({.movibles = {3, 5, 9}, .semilla = 2});
    if (claveCompartida) {
      // A fourth moveable without animations whose frame offset is 5's.
      std::vector<std::uint8_t> extra(18, 0);
      const std::uint32_t id = 20, cuadro = 2 * 52;
      const std::uint16_t sin = 0xFFFF;
      std::memcpy(extra.data(), &id, 4);
      std::memcpy(extra.data() + 12, &cuadro, 4);
      std::memcpy(extra.data() + 16, &sin, 2);
      d.movibles.bytes.insert(d.movibles.bytes.end(), extra.begin(), extra.end());
      ++d.movibles.cantidad;
    }
    const trNivel destino = Leer(d);
    trNivel salida;
    trInformeCopia informe;
    trFalloCopia fallo;
    ASSERT_TRUE(CopiarObjetos(origen, destino, Pedido({{kMovible, 5}}), &salida, &informe, &fallo))
        << TextoFalloCopia(fallo);
    const NivelCrudo o = CrudoDeRegistro(origen), t = CrudoDeRegistro(destino),
                     s = CrudoDeRegistro(salida);
    EXPECT_EQ(Diferencia(FormaMovible(s, 5), FormaMovible(o, 5)), "");
    OtrosIguales(t, s, {{kMovible, 5}});
    EXPECT_TRUE(informe.objetos[0].reemplazado);
    EXPECT_EQ(salida.movibles.size(), destino.movibles.size());
    EXPECT_EQ(salida.animaciones.size(), destino.animaciones.size());
    EXPECT_EQ(salida.cambiosEstado.size(), destino.cambiosEstado.size());
    EXPECT_EQ(salida.despachos.size(), destino.despachos.size());
    EXPECT_EQ(salida.comandosAnimacion.size(), destino.comandosAnimacion.size());
    EXPECT_EQ(salida.arbolesMesh.size(), destino.arbolesMesh.size());
    EXPECT_EQ(salida.punterosMesh.size(), destino.punterosMesh.size());
    EXPECT_EQ(salida.cuadros.size(), destino.cuadros.size() + (claveCompartida ? 52 : 0));
    EXPECT_EQ(informe.meshesRetirados, 1u);
  }
}

// Bump pages sit above the object pages: the new pages go below them, and
// every texture and sprite on them moves up with their texels.
TEST(CopiarObjeto, BumpPagesMoveUpAboveTheNewObjectPages) {
  const trNivel origen = LeerOpciones({.movibles = {5}, .semilla = 1});
  const trNivel destino = LeerOpciones(
      {.movibles = {3}, .paginasSalas = 1, .paginasObjetos = 1, .paginasRelieve = 2, .semilla = 2});
  trNivel salida;
  trInformeCopia informe;
  ASSERT_TRUE(CopiarObjetos(origen, destino, Pedido({{kMovible, 5}}), &salida, &informe));
  ASSERT_EQ(informe.paginas, 1u);
  EXPECT_EQ(salida.cantidadPaginasSalas, 1);
  EXPECT_EQ(salida.cantidadPaginasObjetos, 2);
  EXPECT_EQ(salida.cantidadPaginasRelieve, 2);
  ASSERT_EQ(salida.CantidadPaginas(), 5u);
  // Pages 0-1 as they were, the new page 2, the bump pages 2-3 now 3-4.
  auto pagina = [](const trBytes& b, std::size_t tamano, std::size_t p) {
    return std::vector<std::uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(p * tamano),
                                     b.begin() + static_cast<std::ptrdiff_t>((p + 1) * tamano));
  };
  for (std::size_t p : {0u, 1u})
    EXPECT_EQ(pagina(salida.bloque1, 0x40000, p), pagina(destino.bloque1, 0x40000, p));
  for (std::size_t p : {2u, 3u}) {
    EXPECT_EQ(pagina(salida.bloque1, 0x40000, p + 1), pagina(destino.bloque1, 0x40000, p));
    EXPECT_EQ(pagina(salida.bloque2, 0x20000, p + 1), pagina(destino.bloque2, 0x20000, p));
  }
  const trObjetoTextura& relieve = salida.objetosTextura[destino.objetosTextura.size() - 1];
  EXPECT_EQ(relieve.Pagina(), 3);
  EXPECT_EQ(CampoCrudo<std::uint16_t>(salida.texturasSprite[0].bytes, 0), 3);
  // Textures below the bump pages keep their page.
  EXPECT_EQ(salida.objetosTextura[1].Pagina(), destino.objetosTextura[1].Pagina());
  // And every object still draws with the same texels.
  OtrosIguales(CrudoDeRegistro(destino), CrudoDeRegistro(salida), {});
}

// A sound the target does not map comes with its detail and samples,
// before the later tools' footer; one it maps keeps the target's.
TEST(CopiarObjeto, ASoundComesWithItsSamplesUnlessTheTargetMapsIt) {
  struct Caso {
    bool destinoLoMapea;
    std::size_t muestrasNuevas;
  };
  for (const Caso& c : {Caso{false, 2}, Caso{true, 0}}) {
    SCOPED_TRACE(c.destinoLoMapea);
    const trNivel origen = LeerOpciones({.movibles = {5}, .semilla = 1, .sonido = 7});
    const trNivel destino =
        LeerOpciones({.movibles = {3},
                      .semilla = 2,
                      .sonido = c.destinoLoMapea ? std::uint16_t{7} : std::uint16_t{8},
                      .pie = true});
    trNivel salida;
    trInformeCopia informe;
    ASSERT_TRUE(CopiarObjetos(origen, destino, Pedido({{kMovible, 5}}), &salida, &informe));
    const NivelCrudo o = CrudoDeRegistro(origen), d = CrudoDeRegistro(destino),
                     s = CrudoDeRegistro(salida);
    SonidosComoDebe(o, d, s, FormaMovible(o, 5));
    EXPECT_EQ(salida.cantidadMuestras, 2 + c.muestrasNuevas);
    EXPECT_EQ(salida.muestrasEnteras, 2 + c.muestrasNuevas);
    EXPECT_EQ(salida.indicesMuestra.size(), 2 + c.muestrasNuevas);
    const std::vector<std::uint8_t> pie = PieNgle();
    ASSERT_GE(salida.muestras.size(), pie.size());
    EXPECT_TRUE(std::equal(pie.begin(), pie.end(),
                           salida.muestras.end() - static_cast<std::ptrdiff_t>(pie.size())));
    if (c.destinoLoMapea) {
      EXPECT_EQ(informe.sonidosConservados, std::vector<std::uint16_t>{7});
      EXPECT_EQ(salida.muestras, destino.muestras);
      EXPECT_EQ(salida.mapaSonido, destino.mapaSonido);
    } else {
      EXPECT_EQ(informe.sonidosAgregados, std::vector<std::uint16_t>{7});
      EXPECT_EQ(salida.mapaSonido[7], 1);
      ASSERT_EQ(salida.detallesSonido.size(), 2u);
      EXPECT_EQ(CampoCrudo<std::uint16_t>(salida.detallesSonido[1].bytes, 0), 2);
      EXPECT_EQ(salida.indicesMuestra[2], 101u);
      EXPECT_EQ(salida.indicesMuestra[3], 102u);
      // The target's samples first, byte for byte, then the source's.
      const std::size_t propias = destino.muestras.size() - pie.size();
      EXPECT_TRUE(std::equal(destino.muestras.begin(),
                             destino.muestras.begin() + static_cast<std::ptrdiff_t>(propias),
                             salida.muestras.begin()));
      EXPECT_EQ(informe.bytesMuestras, static_cast<std::int64_t>(origen.muestras.size()));
    }
  }
}

// A mesh the target holds byte for byte is shared, not appended.
TEST(CopiarObjeto, AMeshTheTargetHoldsByteForByteIsShared) {
  const trNivel origen = LeerOpciones({.movibles = {5}, .semilla = 1, .meshCeroVacio = true});
  const trNivel destino = LeerOpciones({.movibles = {3}, .semilla = 2, .meshCeroVacio = true});
  trNivel salida;
  trInformeCopia informe;
  ASSERT_TRUE(CopiarObjetos(origen, destino, Pedido({{kMovible, 5}}), &salida, &informe));
  EXPECT_EQ(informe.meshes, 1u);
  EXPECT_EQ(informe.objetos[0].meshesCompartidos, 1u);
  EXPECT_EQ(salida.punterosMesh.back(), 0u) << "its second piece is the target's mesh 0";
  EXPECT_EQ(Diferencia(FormaMovible(CrudoDeRegistro(salida), 5),
                       FormaMovible(CrudoDeRegistro(origen), 5)),
            "");
}

TEST(CopiarObjeto, StaticsTravelIntoFreeAndTakenSlots) {
  const trNivel origen = LeerOpciones({.movibles = {5}, .estaticos = {10, 11}, .semilla = 1});
  const trNivel destino = LeerOpciones({.movibles = {3}, .estaticos = {12}, .semilla = 2});
  for (std::uint32_t como : {11u, 12u}) {
    SCOPED_TRACE(como);
    trNivel salida;
    trInformeCopia informe;
    ASSERT_TRUE(CopiarObjetos(origen, destino, Pedido({{kEstatico, 10}}, como), &salida, &informe));
    const NivelCrudo d = CrudoDeRegistro(destino), s = CrudoDeRegistro(salida);
    EXPECT_EQ(Diferencia(FormaEstatico(s, como), FormaEstatico(CrudoDeRegistro(origen), 10)), "");
    OtrosIguales(d, s, {{kEstatico, como}});
    EXPECT_EQ(informe.objetos[0].reemplazado, como == 12);
    EXPECT_EQ(IdsEstaticos(s),
              (como == 12 ? std::vector<std::uint32_t>{12} : std::vector<std::uint32_t>{11, 12}));
  }
}

TEST(CopiarObjeto, LaraNamesTheObjectsSheIsDrawnAndAnimatedWith) {
  const trNivel origen = LeerOpciones({.movibles = {0, 1, 8, 9}, .semilla = 1});
  const trNivel destino = LeerOpciones({.movibles = {3}, .semilla = 2});
  struct Caso {
    std::vector<std::uint32_t> ids;
    std::vector<std::uint32_t> fuera;
  };
  for (const Caso& c : {Caso{{0}, {8, 9, 1, 2, 3, 4, 5, 6, 7}},
                        Caso{{0, 8, 9}, {1, 2, 3, 4, 5, 6, 7}}, Caso{{8}, {}}}) {
    std::vector<trObjetoPedido> objetos;
    for (std::uint32_t id : c.ids) objetos.push_back({kMovible, id});
    trNivel salida;
    trInformeCopia informe;
    ASSERT_TRUE(CopiarObjetos(origen, destino, Pedido(objetos), &salida, &informe));
    EXPECT_EQ(informe.relacionadosFuera, c.fuera);
    EXPECT_EQ(IdsMovibles(CrudoDeRegistro(salida)).size(), 1 + c.ids.size())
        << "exactly what it is given";
  }
}

TEST(CopiarObjeto, RefusalsChangeNothing) {
  const trNivel origen = LeerOpciones({.movibles = {5, 6}, .semilla = 1});
  const trNivel conPie = LeerOpciones({.movibles = {3}, .semilla = 2, .pie = true});
  trNivel destino = LeerOpciones({.movibles = {3}, .semilla = 2});
  trNivel conAdvertencia = destino;
  conAdvertencia.advertencia = "sin cola";
  trNivel punteros = destino;
  punteros.punterosMesh.resize(65536, 0);
  trNivel texturas = destino;
  texturas.objetosTextura.resize(32767 - 3, texturas.objetosTextura[0]);
  trNivel cambios = destino;
  cambios.cambiosEstado.resize(65536 + 5, cambios.cambiosEstado[0]);
  escritor::Nivel ruidoso = NivelParaCopiar({.movibles = {5}, .semilla = 1});
  ruidoso.comandosAnimacion = escritor::SeccionPalabras({2, 10, 20, 5, 1, 400});
  const trNivel origenRuidoso = Leer(ruidoso);
  struct Caso {
    const char* nombre;
    const trNivel* origen;
    const trNivel* destino;
    trPedidoCopia pedido;
    trMotivoCopia motivo;
    std::string_view campo = {};
  };
  const Caso casos[] = {
      {"nada", &origen, &destino, Pedido({}), trMotivoCopia::SinObjetos},
      {"--as con dos", &origen, &destino, Pedido({{kMovible, 5}, {kMovible, 6}}, 7),
       trMotivoCopia::ComoConVarios},
      {"dos a una ranura", &origen, &destino, Pedido({{kMovible, 5}, {kMovible, 5}}),
       trMotivoCopia::MismaRanura},
      {"ID ausente", &origen, &destino, Pedido({{kMovible, 77}}), trMotivoCopia::IdAusente},
      {"estático ausente", &origen, &destino, Pedido({{kEstatico, 5}}), trMotivoCopia::IdAusente},
      {"ranura posterior", &origen, &destino, Pedido({{kMovible, 5}}, 470),
       trMotivoCopia::RanuraPosterior},
      {"ranura fuera de la tabla", &origen, &destino, Pedido({{kMovible, 5}}, 600),
       trMotivoCopia::RanuraFuera},
      {"advertencia del destino", &origen, &conAdvertencia, Pedido({{kMovible, 5}}),
       trMotivoCopia::NivelConAdvertencia},
      {"advertencia del origen", &conAdvertencia, &destino, Pedido({{kMovible, 3}}),
       trMotivoCopia::NivelConAdvertencia},
      {"punteros", &origen, &punteros, Pedido({{kMovible, 5}}), trMotivoCopia::Desborde,
       "first_mesh_pointer"},
      {"texturas", &origen, &texturas, Pedido({{kMovible, 5}}), trMotivoCopia::Desborde,
       "object_textures"},
      {"cambios de estado", &origen, &cambios, Pedido({{kMovible, 5}}), trMotivoCopia::Desborde,
       "first_state_change"},
      {"sonido fuera del mapa", &origenRuidoso, &destino, Pedido({{kMovible, 5}}),
       trMotivoCopia::SonidoFueraDelMapa},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    trNivel salida = conPie;
    trFalloCopia fallo;
    EXPECT_FALSE(CopiarObjetos(*c.origen, *c.destino, c.pedido, &salida, nullptr, &fallo));
    EXPECT_EQ(fallo.motivo, c.motivo) << TextoFalloCopia(fallo);
    EXPECT_EQ(fallo.campo, c.campo);
    EXPECT_EQ(CrudoDeRegistro(salida).movibles, CrudoDeRegistro(conPie).movibles);
    EXPECT_EQ(salida.bloque1.size(), conPie.bloque1.size());
  }
  // A later tools' slot is fine in a level with their footer.
  trNivel salida;
  EXPECT_TRUE(CopiarObjetos(origen, conPie, Pedido({{kMovible, 5}}, 470), &salida));
}

// The tests' own reading of a file agrees with the record the product's
// reader fills, section by section, on the shared levels and a built one.
TEST(CopiarObjeto, TheTestsReadingAgreesWithTheReader) {
  std::vector<std::vector<std::uint8_t>> archivos = {escritor::EscribirNivel(
      NivelParaCopiar({.movibles = {3, 9}, .paginasRelieve = 1, .pie = true}))};
  for (const char* nombre : {"test1.tr4", "title-ng.tr4"}) {
    if (!std::filesystem::exists(RutaNivelReal(nombre))) continue;
    std::ifstream f(RutaNivelReal(nombre), std::ios::binary);
    archivos.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  for (const std::vector<std::uint8_t>& bytes : archivos) {
    trNivel registro;
    ASSERT_EQ(LeerBytes(bytes, &registro), 1);
    NivelCrudo propio;
    ASSERT_TRUE(LeerCrudo(bytes, &propio));
    const NivelCrudo r = CrudoDeRegistro(registro);
    EXPECT_EQ(propio.paginas32, r.paginas32);
    EXPECT_EQ(propio.paginas16, r.paginas16);
    EXPECT_EQ(propio.palabrasMesh, r.palabrasMesh);
    EXPECT_EQ(propio.punteros, r.punteros);
    EXPECT_EQ(propio.animaciones, r.animaciones);
    EXPECT_EQ(propio.cambios, r.cambios);
    EXPECT_EQ(propio.despachos, r.despachos);
    EXPECT_EQ(propio.comandos, r.comandos);
    EXPECT_EQ(propio.arbol, r.arbol);
    EXPECT_EQ(propio.cuadros, r.cuadros);
    EXPECT_EQ(propio.movibles, r.movibles);
    EXPECT_EQ(propio.estaticos, r.estaticos);
    EXPECT_EQ(propio.texturasSprite, r.texturasSprite);
    EXPECT_EQ(propio.objetosTextura, r.objetosTextura);
    EXPECT_EQ(propio.mapaSonido, r.mapaSonido);
    EXPECT_EQ(propio.detallesSonido, r.detallesSonido);
    EXPECT_EQ(propio.indicesMuestra, r.indicesMuestra);
    EXPECT_EQ(propio.muestras, r.muestras);
    EXPECT_EQ(propio.cantidadMuestras, r.cantidadMuestras);
  }
}

// The shared real levels, both ways, into the object's own slot and into
// another (free or taken): a sample of moveables (the one with most
// animations, one with sound commands, one using the mesh at offset 0).
struct CasoReal {
  const char* origen;
  const char* destino;
  trTipoObjeto tipo;
  std::uint32_t id;
  std::optional<std::uint32_t> como;
};

std::ostream& operator<<(std::ostream& os, const CasoReal& c) {
  return os << c.origen << " -> " << c.destino << ": " << TextoObjeto(c.tipo, c.id)
            << (c.como ? " como " + std::to_string(*c.como) : "");
}

class CopiaReal : public testing::TestWithParam<CasoReal> {};

TEST_P(CopiaReal, TheCopyEqualsTheSourceAndTheRestStays) {
  const CasoReal& c = GetParam();
  if (!std::filesystem::exists(RutaNivelReal(c.origen))) GTEST_SKIP() << "sin niveles reales";
  trNivel origen, destino;
  ASSERT_EQ(LeerNivel(RutaNivelReal(c.origen).c_str(), &origen), 1);
  ASSERT_EQ(LeerNivel(RutaNivelReal(c.destino).c_str(), &destino), 1);
  trNivel salida;
  trInformeCopia informe;
  trFalloCopia fallo;
  ASSERT_TRUE(
      CopiarObjetos(origen, destino, Pedido({{c.tipo, c.id}}, c.como), &salida, &informe, &fallo))
      << TextoFalloCopia(fallo);
  const std::uint32_t ranura = c.como.value_or(c.id);
  const NivelCrudo o = CrudoDeRegistro(origen), d = CrudoDeRegistro(destino),
                   s = CrudoDeRegistro(salida);
  const ObjetoRelativo copia = Forma(o, c.tipo, c.id);
  ASSERT_TRUE(copia.encontrado);
  EXPECT_EQ(Diferencia(Forma(s, c.tipo, ranura), copia), "");
  OtrosIguales(d, s, {{c.tipo, ranura}});
  SonidosComoDebe(o, d, s, copia);
  EXPECT_EQ(s.texturasSprite, d.texturasSprite);
  EXPECT_TRUE(
      std::equal(d.objetosTextura.begin(), d.objetosTextura.end(), s.objetosTextura.begin()));
}

// Moveables 200 is free in both levels; 322 (DOOR_TYPE1) is only in
// title-ng, 91 (DOG) only in test1.
INSTANTIATE_TEST_SUITE_P(NivelesReales, CopiaReal,
                         testing::Values(CasoReal{"test1.tr4", "title-ng.tr4", kMovible, 0, {}},
                                         CasoReal{"test1.tr4", "title-ng.tr4", kMovible, 0, 200},
                                         CasoReal{"test1.tr4", "title-ng.tr4", kMovible, 91, {}},
                                         CasoReal{"test1.tr4", "title-ng.tr4", kMovible, 91, 322},
                                         CasoReal{"test1.tr4", "title-ng.tr4", kMovible, 1, {}},
                                         CasoReal{"test1.tr4", "title-ng.tr4", kMovible, 1, 200},
                                         CasoReal{"title-ng.tr4", "test1.tr4", kMovible, 0, {}},
                                         CasoReal{"title-ng.tr4", "test1.tr4", kMovible, 0, 200},
                                         CasoReal{"title-ng.tr4", "test1.tr4", kMovible, 322, {}},
                                         CasoReal{"title-ng.tr4", "test1.tr4", kMovible, 322, 91},
                                         CasoReal{"title-ng.tr4", "test1.tr4", kMovible, 1, {}},
                                         CasoReal{"title-ng.tr4", "test1.tr4", kMovible, 1, 200},
                                         CasoReal{"title-ng.tr4", "test1.tr4", kEstatico, 0, {}},
                                         CasoReal{"title-ng.tr4", "test1.tr4", kEstatico, 1, {}},
                                         CasoReal{"title-ng.tr4", "title-ng.tr4", kEstatico, 0, 1},
                                         CasoReal{"title-ng.tr4", "title-ng.tr4", kEstatico, 1,
                                                  0}));

}  // namespace
