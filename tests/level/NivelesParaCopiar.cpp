// Levels for the object copy's tests (see NivelesParaCopiar.h).

#include "NivelesParaCopiar.h"

#include <cstring>

namespace {

using namespace escritor;

void Paginas(Nivel& n, int cantidad, std::uint8_t semilla) {
  for (int p = 0; p < cantidad; ++p)
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const auto r = static_cast<std::uint8_t>(p * 37 + semilla * 11);
        n.paginas32.insert(n.paginas32.end(),
                           {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), r, 0xFF});
        const auto t16 =
            static_cast<std::uint16_t>(0x8000 | ((x * 7 + y * 3 + p * 5 + semilla) & 0x7FFF));
        n.paginas16.push_back(static_cast<std::uint8_t>(t16));
        n.paginas16.push_back(static_cast<std::uint8_t>(t16 >> 8));
      }
}

std::vector<std::uint8_t> Bytes16(std::initializer_list<std::uint16_t> v) {
  std::vector<std::uint8_t> b;
  for (std::uint16_t x : v)
    b.insert(b.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8)});
  return b;
}

}  // namespace

std::vector<std::uint8_t> PieNgle() {
  std::vector<std::uint8_t> pie = {'V', 'A', 'R', 'I', 'D', 'A', 'Z', 'R',
                                   'N', 'G', 'L', 'E', 16,  0,   0,   0};
  return pie;
}

escritor::Nivel NivelParaCopiar(const OpcionesNivelCopia& o) {
  Nivel n;
  const int paginas = o.paginasSalas + o.paginasObjetos + o.paginasRelieve;
  Paginas(n, paginas, o.semilla);
  n.paginasSalas = static_cast<std::uint16_t>(o.paginasSalas);
  n.paginasObjetos = static_cast<std::uint16_t>(o.paginasObjetos);
  n.paginasRelieve = static_cast<std::uint16_t>(o.paginasRelieve);
  n.salas.push_back(Sala{});
  const auto objetos = static_cast<std::uint16_t>(o.paginasSalas);  // the first object page

  // Mesh 0, then a cube per moveable.
  Mesh cero;
  cero.vertices = {{0, 0, 0}, {64, 0, 0}, {0, 64, 0}};
  cero.normales = {{0, 0, 16384}, {0, 0, 16384}, {0, 0, 16384}};
  if (!o.meshCeroVacio) {
    cero.vertices[1].x = static_cast<std::int16_t>(64 + o.semilla);
    cero.triangulos.push_back({{0, 1, 2}, 0, 0});
  }
  n.meshes.push_back(cero);
  n.objetosTextura.push_back(TexturaObjeto::Rectangulo(objetos, 100, 100, 110, 110));
  std::vector<Movible> movibles;
  std::vector<NodoArbol> nodos;
  std::vector<Animacion> animaciones;
  std::vector<CambioEstado> cambios;
  std::vector<Despacho> despachos;
  std::vector<std::uint16_t> comandos, cuadros;
  for (std::size_t k = 0; k < o.movibles.size(); ++k) {
    const auto kk = static_cast<std::uint16_t>(k);
    const auto primera = static_cast<std::uint16_t>(n.objetosTextura.size());
    n.meshes.push_back(MeshCubo(static_cast<std::int16_t>(32 + 4 * o.semilla + 8 * k), primera));
    const auto y = static_cast<std::uint8_t>(20 * k + o.semilla);
    // Left edge, right edge, two overlapping, and two that together with
    // their borders run from above the page's top to below its bottom.
    const auto x = static_cast<std::uint8_t>(180 + 12 * k);
    n.objetosTextura.push_back(TexturaObjeto::Rectangulo(objetos, 0, y, 15, y + 15));
    n.objetosTextura.push_back(TexturaObjeto::Rectangulo(objetos, 240, y, 255, y + 15));
    n.objetosTextura.push_back(TexturaObjeto::Rectangulo(objetos, 40, y, 60, y + 12));
    n.objetosTextura.push_back(TexturaObjeto::Rectangulo(objetos, 50, y + 4, 70, y + 16));
    n.objetosTextura.push_back(TexturaObjeto::Rectangulo(objetos, x, 0, x + 8, 130));
    n.objetosTextura.push_back(TexturaObjeto::Rectangulo(objetos, x, 125, x + 8, 255));
    movibles.push_back({.id = o.movibles[k],
                        .meshes = 2,
                        .primerPuntero = static_cast<std::uint16_t>(1 + 2 * k),
                        .arbol = static_cast<std::uint32_t>(4 * k),
                        .cuadro = static_cast<std::uint32_t>(2 * cuadros.size()),
                        .animacion = static_cast<std::uint16_t>(2 * k)});
    nodos.push_back({0, 0, 128, 0});
    const auto a = static_cast<std::uint32_t>(2 * cuadros.size());
    for (int clave = 0; clave < 4; ++clave) {
      const auto giro = static_cast<std::uint16_t>(100 * clave + 10 * k + o.semilla);
      const std::vector<std::uint16_t> w =
          Clave({-64, 64, -64, 64, -64, 64}, {static_cast<std::int16_t>(clave), -10, 0},
                {AngulosTresEjes(giro, 0, 0), AngulosTresEjes(0, giro, 3)});
      cuadros.insert(cuadros.end(), w.begin(), w.end());
    }
    animaciones.push_back({.cuadro = a,
                           .ritmo = 1,
                           .tamano = 13,
                           .estado = 1,
                           .primerCuadro = 0,
                           .ultimoCuadro = 2,
                           .siguienteAnimacion = static_cast<std::uint16_t>(2 * k + 1),
                           .siguienteCuadro = 3,
                           .cambios = 1,
                           .primerCambio = kk,
                           .comandos = 2,
                           .primerComando = static_cast<std::uint16_t>(6 * k)});
    animaciones.push_back({.cuadro = a + 78,
                           .ritmo = 1,
                           .tamano = 13,
                           .estado = 2,
                           .primerCuadro = 3,
                           .ultimoCuadro = 3,
                           .siguienteAnimacion = static_cast<std::uint16_t>(2 * k),
                           .siguienteCuadro = 0});
    cambios.push_back({.estado = 2, .despachos = 1, .primerDespacho = kk});
    despachos.push_back({0, 2, static_cast<std::uint16_t>(2 * k + 1), 3});
    comandos.insert(comandos.end(), {2, 10, 20, 5, 1, o.sonido});
  }
  std::vector<std::uint32_t> offsets;
  EscribirMeshes(n.meshes, &offsets);
  std::vector<std::uint32_t> punteros = {offsets[0]};
  for (std::size_t k = 0; k < o.movibles.size(); ++k)
    punteros.insert(punteros.end(), {offsets[1 + k], offsets[0]});
  n.punterosMesh = SeccionPunteros(punteros);
  n.arbolesMesh = SeccionArboles(nodos);
  n.movibles = SeccionMovibles(movibles);
  n.animaciones = SeccionAnimaciones(animaciones);
  n.cambiosEstado = SeccionCambiosEstado(cambios);
  n.despachos = SeccionDespachos(despachos);
  n.comandosAnimacion = SeccionPalabras(comandos);
  n.cuadros = SeccionPalabras(cuadros);
  std::vector<Estatico> estaticos;
  for (std::uint32_t id : o.estaticos)
    estaticos.push_back(
        {.id = id, .puntero = 0, .visibilidad = {-1, 2, -3, 4, -5, 6}, .banderas = 3});
  n.meshesEstaticos = SeccionEstaticos(estaticos);

  if (o.paginasRelieve > 0) {
    // A texture and a sprite on the first bump page.
    const auto relieve = static_cast<std::uint16_t>(o.paginasSalas + o.paginasObjetos);
    n.objetosTextura.push_back(TexturaObjeto::Rectangulo(relieve, 8, 8, 40, 40));
    n.texturasSprite = {1, Bytes16({relieve, 0x0808, 32, 32, 0, 0, 32, 32})};
  }

  n.mapaSonido.fill(0xFFFF);
  if (o.mapearSonido) n.mapaSonido[o.sonido] = 0;
  std::vector<std::uint8_t> detalle = Bytes16({0});
  detalle.insert(detalle.end(), {static_cast<std::uint8_t>(100 + o.semilla), 10, 0, 0});
  const std::vector<std::uint8_t> caracteristicas = Bytes16({2 << 2});
  detalle.insert(detalle.end(), caracteristicas.begin(), caracteristicas.end());
  n.detallesSonido = {1, detalle};
  std::vector<std::uint8_t> indices(8);
  const std::uint32_t valores[2] = {100u + o.semilla, 101u + o.semilla};
  std::memcpy(indices.data(), valores, 8);
  n.indicesMuestra = {2, indices};
  n.cantidadMuestras = 2;
  n.muestras =
      BloqueMuestras({ArchivoWav(20 + o.semilla, o.semilla),
                      ArchivoWav(30 + o.semilla, static_cast<std::uint8_t>(o.semilla + 1))});
  if (o.pie) {
    const std::vector<std::uint8_t> pie = PieNgle();
    n.muestras.insert(n.muestras.end(), pie.begin(), pie.end());
  }
  return n;
}
