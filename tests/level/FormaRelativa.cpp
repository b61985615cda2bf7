// The tests' reading of a level's sections and objects, from the bytes.

#include "FormaRelativa.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// Reads little-endian values off a byte run; any read past the end sets
// `roto` and yields zeros.
struct Cursor {
  const std::uint8_t* p;
  std::size_t n, i = 0;
  bool roto = false;

  template <class T>
  T Leer() {
    T v{};
    if (n - i < sizeof v) {
      roto = true;
      i = n;
      return v;
    }
    std::memcpy(&v, p + i, sizeof v);
    i += sizeof v;
    return v;
  }
  std::vector<std::uint8_t> Bytes(std::uint64_t k) {
    if (n - i < k) {
      roto = true;
      i = n;
      return {};
    }
    std::vector<std::uint8_t> v(p + i, p + i + k);
    i += k;
    return v;
  }
  template <class T>
  std::vector<T> Arreglo(std::uint64_t k) {
    const std::vector<std::uint8_t> b = Bytes(k * sizeof(T));
    std::vector<T> v(b.size() / sizeof(T));
    if (!v.empty()) std::memcpy(v.data(), b.data(), b.size());
    return v;
  }
  void Saltar(std::uint64_t k) {
    if (n - i < k) roto = true;
    i = std::min<std::uint64_t>(n, i + k);
  }
};

template <class T>
T Campo(const std::uint8_t* b, std::size_t o) {
  T v;
  std::memcpy(&v, b + o, sizeof v);
  return v;
}

bool Inflar(Cursor& c, std::vector<std::uint8_t>* destino) {
  const auto u = c.Leer<std::uint32_t>(), k = c.Leer<std::uint32_t>();
  const std::vector<std::uint8_t> flujo = c.Bytes(k);
  if (c.roto) return false;
  destino->resize(u);
  uLongf tamano = u;
  if (uncompress(destino->data(), &tamano, flujo.data(), flujo.size()) != Z_OK) return false;
  destino->resize(tamano);
  return true;
}

// The room records, walked to find where the floor data starts.
void SaltarSalas(Cursor& c) {
  const auto salas = c.Leer<std::uint16_t>();
  for (int s = 0; s < salas && !c.roto; ++s) {
    c.Saltar(16 + 4);
    const int tamanos[4] = {12, 10, 8, 4};  // vertices, rectangles, triangles, sprites
    for (int t : tamanos) c.Saltar(std::max<std::int16_t>(0, c.Leer<std::int16_t>()) * t);
    c.Saltar(32 * std::uint64_t{c.Leer<std::uint16_t>()});
    const auto z = c.Leer<std::uint16_t>(), x = c.Leer<std::uint16_t>();
    c.Saltar(8ull * z * x + 4);
    c.Saltar(46 * std::uint64_t{c.Leer<std::uint16_t>()});
    c.Saltar(20 * std::uint64_t{c.Leer<std::uint16_t>()});
    c.Saltar(2 + 2 + 3);
  }
}

std::vector<std::uint8_t> Hasta(const Cursor& c, std::size_t desde) {
  return std::vector<std::uint8_t>(c.p + desde, c.p + c.i);
}

bool LeerDatos(const std::vector<std::uint8_t>& d, bool ngle, NivelCrudo* n) {
  Cursor c{d.data(), d.size()};
  c.Saltar(4);
  SaltarSalas(c);
  c.Saltar(2 * std::uint64_t{c.Leer<std::uint32_t>()});  // floor data
  n->antesDeMeshes = Hasta(c, 0);
  n->palabrasMesh = c.Arreglo<std::uint16_t>(c.Leer<std::uint32_t>());
  n->punteros = c.Arreglo<std::uint32_t>(c.Leer<std::uint32_t>());
  n->animaciones = c.Bytes(40 * std::uint64_t{c.Leer<std::uint32_t>()});
  n->cambios = c.Bytes(6 * std::uint64_t{c.Leer<std::uint32_t>()});
  n->despachos = c.Bytes(8 * std::uint64_t{c.Leer<std::uint32_t>()});
  n->comandos = c.Arreglo<std::uint16_t>(c.Leer<std::uint32_t>());
  n->arbol = c.Arreglo<std::int32_t>(c.Leer<std::uint32_t>());
  n->cuadros = c.Arreglo<std::uint16_t>(c.Leer<std::uint32_t>());
  n->movibles = c.Bytes(18 * std::uint64_t{c.Leer<std::uint32_t>()});
  n->estaticos = c.Bytes(32 * std::uint64_t{c.Leer<std::uint32_t>()});
  n->marcaSprites = c.Bytes(3);
  n->texturasSprite = c.Bytes(16 * std::uint64_t{c.Leer<std::uint32_t>()});
  const std::size_t desde = c.i;
  c.Saltar(8 * std::uint64_t{c.Leer<std::uint32_t>()});   // sprite sequences
  c.Saltar(16 * std::uint64_t{c.Leer<std::uint32_t>()});  // cameras
  c.Saltar(40 * std::uint64_t{c.Leer<std::uint32_t>()});  // flyby cameras
  c.Saltar(16 * std::uint64_t{c.Leer<std::uint32_t>()});  // sound sources
  const auto cajas = c.Leer<std::uint32_t>();
  c.Saltar(8 * std::uint64_t{cajas});
  c.Saltar(2 * std::uint64_t{c.Leer<std::uint32_t>()});  // overlaps
  c.Saltar(20 * std::uint64_t{cajas});                   // zones
  c.Saltar(2 * std::uint64_t{c.Leer<std::uint32_t>()});  // animated textures
  c.Saltar(4);                                           // "\0TEX"
  n->entreSpritesYTexturas = Hasta(c, desde);
  n->objetosTextura = c.Bytes(38 * std::uint64_t{c.Leer<std::uint32_t>()});
  const std::size_t entidades = c.i;
  c.Saltar(24 * std::uint64_t{c.Leer<std::uint32_t>()});
  c.Saltar(24 * std::uint64_t{c.Leer<std::uint32_t>()});
  n->entidadesEIA = Hasta(c, entidades);
  const auto demo = c.Leer<std::uint16_t>();
  n->mapaContado = ngle && demo != 0;
  if (n->mapaContado) {
    n->mapaSonido = c.Arreglo<std::uint16_t>(demo);
  } else {
    n->datosDemo = c.Arreglo<std::uint16_t>(demo);
    n->mapaSonido = c.Arreglo<std::uint16_t>(370);
  }
  n->detallesSonido = c.Bytes(8 * std::uint64_t{c.Leer<std::uint32_t>()});
  n->indicesMuestra = c.Arreglo<std::uint32_t>(c.Leer<std::uint32_t>());
  n->finales = c.Bytes(d.size() - c.i);
  return !c.roto && n->finales.size() >= 6;
}

}  // namespace

bool LeerCrudo(const std::vector<std::uint8_t>& archivo, NivelCrudo* n) {
  Cursor c{archivo.data(), archivo.size()};
  c.Saltar(4);
  n->paginasSalas = c.Leer<std::uint16_t>();
  n->paginasObjetos = c.Leer<std::uint16_t>();
  n->paginasRelieve = c.Leer<std::uint16_t>();
  std::vector<std::uint8_t> datos;
  if (!Inflar(c, &n->paginas32) || !Inflar(c, &n->paginas16) || !Inflar(c, &n->bloque3) ||
      !Inflar(c, &datos))
    return false;
  n->cantidadMuestras = c.Leer<std::uint32_t>();
  n->muestras.assign(archivo.begin() + static_cast<std::ptrdiff_t>(c.i), archivo.end());
  const bool ngle =
      archivo.size() >= 8 && std::memcmp(archivo.data() + archivo.size() - 8, "NGLE", 4) == 0;
  return !c.roto && LeerDatos(datos, ngle, n);
}

NivelCrudo CrudoDeRegistro(const trNivel& r) {
  NivelCrudo n;
  n.paginasSalas = r.cantidadPaginasSalas;
  n.paginasObjetos = r.cantidadPaginasObjetos;
  n.paginasRelieve = r.cantidadPaginasRelieve;
  n.paginas32.assign(r.bloque1.begin(), r.bloque1.end());
  n.paginas16.assign(r.bloque2.begin(), r.bloque2.end());
  n.bloque3.assign(r.bloque3.begin(), r.bloque3.end());
  n.palabrasMesh = r.palabrasMesh;
  n.punteros = r.punterosMesh;
  auto crudos = [](const auto& v) {
    std::vector<std::uint8_t> b;
    for (const auto& e : v) b.insert(b.end(), e.bytes, e.bytes + sizeof e.bytes);
    return b;
  };
  n.animaciones = crudos(r.animaciones);
  n.cambios = crudos(r.cambiosEstado);
  n.despachos = crudos(r.despachos);
  n.comandos = r.comandosAnimacion;
  for (const trArbolMesh& w : r.arbolesMesh) n.arbol.push_back(Campo<std::int32_t>(w.bytes, 0));
  n.cuadros = r.cuadros;
  n.movibles = crudos(r.movibles);
  n.estaticos = crudos(r.meshesEstaticos);
  n.marcaSprites.assign(r.marcaSprites, r.marcaSprites + 3);
  n.texturasSprite = crudos(r.texturasSprite);
  for (const trObjetoTextura& t : r.objetosTextura) {
    std::uint8_t b[38];
    std::memcpy(b, &t.atributo, 2);
    std::memcpy(b + 2, &t.baldosa, 2);
    std::memcpy(b + 4, &t.banderas, 2);
    std::memcpy(b + 6, t.esquinas, 16);
    std::memcpy(b + 22, &t.u, 4);
    std::memcpy(b + 26, &t.v, 4);
    std::memcpy(b + 30, &t.ancho, 4);
    std::memcpy(b + 34, &t.alto, 4);
    n.objetosTextura.insert(n.objetosTextura.end(), b, b + 38);
  }
  n.datosDemo = r.datosDemo;
  n.mapaSonido = r.mapaSonido;
  n.detallesSonido = crudos(r.detallesSonido);
  n.indicesMuestra = r.indicesMuestra;
  n.finales.assign(r.bytesFinales, r.bytesFinales + 6);
  n.cantidadMuestras = r.cantidadMuestras;
  n.muestras = r.muestras;
  return n;
}

namespace {

// The texels of the box [x0 - 1, x1 + 1] x [y0 - 1, y1 + 1] of page `p`,
// wrapped, `bytes` per texel.
std::vector<std::uint8_t> Texeles(const std::vector<std::uint8_t>& paginas, std::size_t p, int x0,
                                  int x1, int y0, int y1, int bytes) {
  std::vector<std::uint8_t> t;
  const std::size_t pagina = 256 * 256 * static_cast<std::size_t>(bytes);
  if ((p + 1) * pagina > paginas.size()) return t;
  for (int y = y0 - 1; y <= y1 + 1; ++y)
    for (int x = x0 - 1; x <= x1 + 1; ++x) {
      const std::size_t i = p * pagina + (((y + 256) % 256) * 256 + (x + 256) % 256) * bytes;
      t.insert(t.end(), paginas.begin() + static_cast<std::ptrdiff_t>(i),
               paginas.begin() + static_cast<std::ptrdiff_t>(i) + bytes);
    }
  return t;
}

std::optional<TexturaRelativa> Textura(const NivelCrudo& n, std::uint16_t campo, int esquinas) {
  const std::size_t i = campo & 0x7FFF;
  if (38 * (i + 1) > n.objetosTextura.size()) return std::nullopt;
  const std::uint8_t* b = n.objetosTextura.data() + 38 * i;
  TexturaRelativa t;
  t.atributo = Campo<std::uint16_t>(b, 0);
  const auto pagina = Campo<std::uint16_t>(b, 2);
  t.triangulo = (pagina & 0x8000) != 0;
  t.banderas = Campo<std::uint16_t>(b, 4);
  int x0 = 255, x1 = 0, y0 = 255, y1 = 0;
  for (int k = 0; k < esquinas; ++k) {
    x0 = std::min<int>(x0, b[6 + 4 * k + 1]);
    x1 = std::max<int>(x1, b[6 + 4 * k + 1]);
    y0 = std::min<int>(y0, b[6 + 4 * k + 3]);
    y1 = std::max<int>(y1, b[6 + 4 * k + 3]);
  }
  for (int k = 0; k < 4; ++k) {
    t.esquinas[4 * k] = b[6 + 4 * k];
    t.esquinas[4 * k + 1] = static_cast<std::uint8_t>(b[6 + 4 * k + 1] - x0);
    t.esquinas[4 * k + 2] = b[6 + 4 * k + 2];
    t.esquinas[4 * k + 3] = static_cast<std::uint8_t>(b[6 + 4 * k + 3] - y0);
  }
  for (int k = 0; k < 4; ++k) t.campos[k] = Campo<std::uint32_t>(b, 22 + 4 * k);
  const std::size_t p = pagina & 0x7FFF;
  t.texeles32 = Texeles(n.paginas32, p, x0, x1, y0, y1, 4);
  t.texeles16 = Texeles(n.paginas16, p, x0, x1, y0, y1, 2);
  return t;
}

// The mesh starting at byte `inicio` of the mesh data.
MeshRelativo Mesh(const NivelCrudo& n, std::uint32_t inicio) {
  MeshRelativo m;
  const std::vector<std::uint16_t>& w = n.palabrasMesh;
  std::size_t i = inicio / 2;
  auto tomar = [&](std::size_t k, std::vector<std::uint16_t>& a) {
    const std::size_t f = std::min(w.size(), i + k);
    a.insert(a.end(), w.begin() + static_cast<std::ptrdiff_t>(std::min(i, f)),
             w.begin() + static_cast<std::ptrdiff_t>(f));
    i = f;
  };
  auto contar = [&] { return i < w.size() ? static_cast<std::int16_t>(w[i]) : std::int16_t{0}; };
  tomar(5, m.cabecera);
  const int vertices = std::max<int>(0, contar());
  tomar(1 + 3 * std::size_t(vertices), m.cabecera);
  const int normales = contar();
  tomar(1 + (normales >= 0 ? 3 * std::size_t(normales) : std::size_t(-normales)), m.cabecera);
  for (int tipo = 0; tipo < 2; ++tipo) {
    const int caras = std::max<int>(0, contar()), esquinas = tipo == 0 ? 4 : 3;
    ++i;
    for (int k = 0; k < caras && i + esquinas + 2 <= w.size(); ++k) {
      CaraRelativa c;
      c.vertices.assign(w.begin() + static_cast<std::ptrdiff_t>(i),
                        w.begin() + static_cast<std::ptrdiff_t>(i + esquinas));
      const std::uint16_t t = w[i + esquinas];
      c.marca = t & 0x8000;
      c.efectos = w[i + esquinas + 1];
      c.textura = Textura(n, t, esquinas);
      m.caras.push_back(std::move(c));
      i += esquinas + 2;
    }
  }
  if ((i - inicio / 2) % 2 != 0 && i < w.size()) m.relleno.push_back(w[i]);
  return m;
}

std::vector<std::uint16_t> Sonidos(const std::vector<std::uint16_t>& comandos) {
  std::set<std::uint16_t> s;
  for (std::size_t i = 0; i < comandos.size();) {
    const auto tipo = comandos[i];
    const std::size_t argumentos = tipo == 1 ? 3 : (tipo == 2 || tipo == 5 || tipo == 6) ? 2 : 0;
    if (tipo == 5 && i + 2 < comandos.size()) s.insert(comandos[i + 2] & 0x3FFF);
    i += 1 + argumentos;
  }
  return {s.begin(), s.end()};
}

AnimacionRelativa Animacion(const NivelCrudo& n, std::size_t k, std::uint32_t primera,
                            std::uint32_t cuadroMovible, std::uint32_t piezas) {
  const std::uint8_t* b = n.animaciones.data() + 40 * k;
  AnimacionRelativa a;
  std::memcpy(a.campos.data(), b + 4, 24);
  const auto cuadro = Campo<std::uint32_t>(b, 0);
  a.cuadro = std::int64_t{cuadro} - cuadroMovible;
  a.siguiente = std::int64_t{Campo<std::uint16_t>(b, 28)} - primera;
  a.siguienteCuadro = Campo<std::uint16_t>(b, 30);
  const auto cambios = Campo<std::uint16_t>(b, 32), primerCambio = Campo<std::uint16_t>(b, 34);
  for (std::size_t c = primerCambio; c < primerCambio + cambios && 6 * (c + 1) <= n.cambios.size();
       ++c) {
    const std::uint8_t* e = n.cambios.data() + 6 * c;
    CambioRelativo cr;
    cr.estado = Campo<std::uint16_t>(e, 0);
    const auto despachos = Campo<std::uint16_t>(e, 2), primero = Campo<std::uint16_t>(e, 4);
    for (std::size_t d = primero; d < primero + despachos && 8 * (d + 1) <= n.despachos.size();
         ++d) {
      const std::uint8_t* f = n.despachos.data() + 8 * d;
      cr.despachos.push_back({Campo<std::uint16_t>(f, 0), Campo<std::uint16_t>(f, 2),
                              Campo<std::uint16_t>(f, 4) - static_cast<std::int32_t>(primera),
                              Campo<std::uint16_t>(f, 6)});
    }
    a.cambios.push_back(std::move(cr));
  }
  const auto comandos = Campo<std::uint16_t>(b, 36);
  std::size_t p = Campo<std::uint16_t>(b, 38);
  for (int c = 0; c < comandos && p < n.comandos.size(); ++c) {
    const auto tipo = n.comandos[p];
    const std::size_t largo = 1 + (tipo == 1 ? 3 : (tipo == 2 || tipo == 5 || tipo == 6) ? 2 : 0);
    for (std::size_t j = 0; j < largo && p < n.comandos.size(); ++j)
      a.comandos.push_back(n.comandos[p++]);
  }
  // ceil((frames - 1) / rate) + 1 keys of `size` words; 9 + 2 per piece at
  // most when the size is 0.
  const std::uint8_t ritmo = std::max<std::uint8_t>(1, b[4]), tamano = b[5];
  const auto primerCuadro = Campo<std::uint16_t>(b, 24), ultimo = Campo<std::uint16_t>(b, 26);
  const std::uint32_t cuadros =
      ultimo == 0xFFFF || ultimo < primerCuadro ? 1 : ultimo - primerCuadro + 1u;
  const std::size_t claves = (cuadros - 1 + ritmo - 1) / ritmo + 1;
  const std::size_t palabras = tamano != 0 ? claves * tamano : 9 + 2 * piezas;
  const std::size_t inicio = std::min<std::size_t>(cuadro / 2, n.cuadros.size());
  const std::size_t fin = std::min(n.cuadros.size(), inicio + palabras);
  a.claves.assign(n.cuadros.begin() + static_cast<std::ptrdiff_t>(inicio),
                  n.cuadros.begin() + static_cast<std::ptrdiff_t>(fin));
  return a;
}

}  // namespace

ObjetoRelativo FormaMovible(const NivelCrudo& n, std::uint32_t id) {
  ObjetoRelativo o;
  const std::size_t movibles = n.movibles.size() / 18;
  for (std::size_t j = 0; j < movibles; ++j) {
    const std::uint8_t* r = n.movibles.data() + 18 * j;
    if (Campo<std::uint32_t>(r, 0) != id) continue;
    o.encontrado = true;
    const auto piezas = Campo<std::uint16_t>(r, 4), puntero = Campo<std::uint16_t>(r, 6);
    const auto arbol = Campo<std::uint32_t>(r, 8), cuadro = Campo<std::uint32_t>(r, 12);
    const auto primera = Campo<std::uint16_t>(r, 16);
    for (std::size_t k = 0; k < piezas && puntero + k < n.punteros.size(); ++k)
      o.piezas.push_back(Mesh(n, n.punteros[puntero + k]));
    for (std::size_t k = 0; piezas > 1 && k < 4u * (piezas - 1u) && arbol + k < n.arbol.size(); ++k)
      o.arbol.push_back(n.arbol[arbol + k]);
    if (primera == 0xFFFF) break;
    // Its animations run up to the next moveable's first.
    std::size_t fin = n.animaciones.size() / 40;
    for (std::size_t s = j + 1; s < movibles; ++s) {
      const auto a = Campo<std::uint16_t>(n.movibles.data() + 18 * s, 16);
      if (a != 0xFFFF) {
        fin = std::min<std::size_t>(fin, a);
        break;
      }
    }
    std::vector<std::uint16_t> comandos;
    for (std::size_t k = primera; k < fin; ++k) {
      o.animaciones.push_back(Animacion(n, k, primera, cuadro, piezas));
      const std::vector<std::uint16_t>& c = o.animaciones.back().comandos;
      comandos.insert(comandos.end(), c.begin(), c.end());
    }
    o.sonidos = Sonidos(comandos);
    break;
  }
  return o;
}

ObjetoRelativo FormaEstatico(const NivelCrudo& n, std::uint32_t id) {
  ObjetoRelativo o;
  for (std::size_t j = 0; j < n.estaticos.size() / 32; ++j) {
    const std::uint8_t* r = n.estaticos.data() + 32 * j;
    if (Campo<std::uint32_t>(r, 0) != id) continue;
    o.encontrado = true;
    const auto puntero = Campo<std::uint16_t>(r, 4);
    if (puntero < n.punteros.size()) o.piezas.push_back(Mesh(n, n.punteros[puntero]));
    o.resto.assign(r + 6, r + 32);
    break;
  }
  return o;
}

SonidoRelativo Sonido(const NivelCrudo& n, std::uint16_t id) {
  SonidoRelativo s;
  if (id >= n.mapaSonido.size() || n.mapaSonido[id] == 0xFFFF) return s;
  const std::size_t d = n.mapaSonido[id];
  if (8 * (d + 1) > n.detallesSonido.size()) return s;
  const std::uint8_t* b = n.detallesSonido.data() + 8 * d;
  s.detalle.assign(b + 2, b + 8);
  const std::size_t primera = Campo<std::uint16_t>(b, 0);
  const std::size_t cuantas = (Campo<std::uint16_t>(b, 6) >> 2) & 0x0F;
  // Walk the sample block: size, stored size, stored bytes.
  Cursor c{n.muestras.data(), n.muestras.size()};
  for (std::size_t k = 0; k < primera + cuantas && !c.roto; ++k) {
    c.Saltar(4);
    const auto guardado = c.Leer<std::uint32_t>();
    std::vector<std::uint8_t> bytes = c.Bytes(guardado);
    if (k >= primera) s.muestras.push_back(std::move(bytes));
  }
  return s;
}

std::string Diferencia(const ObjetoRelativo& a, const ObjetoRelativo& b) {
  if (a == b) return "";
  if (a.encontrado != b.encontrado) return "solo uno existe";
  if (a.piezas.size() != b.piezas.size()) return "cantidad de piezas";
  for (std::size_t k = 0; k < a.piezas.size(); ++k) {
    const MeshRelativo &x = a.piezas[k], &y = b.piezas[k];
    if (x.cabecera != y.cabecera) return "pieza " + std::to_string(k) + ": cabecera";
    if (x.relleno != y.relleno) return "pieza " + std::to_string(k) + ": relleno";
    if (x.caras.size() != y.caras.size()) return "pieza " + std::to_string(k) + ": caras";
    for (std::size_t c = 0; c < x.caras.size(); ++c)
      if (!(x.caras[c] == y.caras[c])) {
        std::string d = "pieza " + std::to_string(k) + ", cara " + std::to_string(c);
        const auto &tx = x.caras[c].textura, &ty = y.caras[c].textura;
        if (tx && ty) {
          if (tx->texeles32 != ty->texeles32) return d + ": texeles de 32 bits";
          if (tx->texeles16 != ty->texeles16) return d + ": texeles de 16 bits";
          return d + ": campos de la textura";
        }
        return d;
      }
  }
  if (a.arbol != b.arbol) return "árbol";
  if (a.animaciones.size() != b.animaciones.size()) return "cantidad de animaciones";
  for (std::size_t k = 0; k < a.animaciones.size(); ++k) {
    const AnimacionRelativa &x = a.animaciones[k], &y = b.animaciones[k];
    const std::string d = "animación " + std::to_string(k);
    if (x.campos != y.campos) return d + ": campos";
    if (x.cuadro != y.cuadro) return d + ": desplazamiento de cuadros";
    if (x.siguiente != y.siguiente) return d + ": siguiente";
    if (!(x.cambios == y.cambios)) return d + ": cambios de estado";
    if (x.comandos != y.comandos) return d + ": comandos";
    if (x.claves != y.claves) return d + ": claves";
    if (!(x == y)) return d;
  }
  if (a.resto != b.resto) return "cajas y banderas";
  if (a.sonidos != b.sonidos) return "sonidos";
  return "otra";
}

std::vector<std::uint32_t> IdsMovibles(const NivelCrudo& n) {
  std::vector<std::uint32_t> ids;
  for (std::size_t j = 0; j < n.movibles.size() / 18; ++j)
    ids.push_back(Campo<std::uint32_t>(n.movibles.data() + 18 * j, 0));
  return ids;
}

std::vector<std::uint32_t> IdsEstaticos(const NivelCrudo& n) {
  std::vector<std::uint32_t> ids;
  for (std::size_t j = 0; j < n.estaticos.size() / 32; ++j)
    ids.push_back(Campo<std::uint32_t>(n.estaticos.data() + 32 * j, 0));
  return ids;
}
