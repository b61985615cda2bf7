// Texture regions of copied faces: merged per source page, laid out on new
// pages, copied with a border of wrapped texels.

#include "level/TexturasCopiadas.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "level/trCampo.h"

namespace {

constexpr std::int32_t kLado = 256;
constexpr std::size_t kPagina32 = 0x40000;
constexpr std::size_t kPagina16 = 0x20000;

// A box of texels on a source page, [x0, x1] x [y0, y1], in coordinates that
// may run one texel past the page on either side (read with wrap-around).
struct Caja {
  std::int32_t x0, x1, y0, y1;
};

// A box wider or taller than a page becomes the whole page that way.
void AjustarAPagina(Caja& c) {
  if (c.x1 - c.x0 + 1 > kLado) c.x0 = 0, c.x1 = kLado - 1;
  if (c.y1 - c.y0 + 1 > kLado) c.y0 = 0, c.y1 = kLado - 1;
}

bool Solapan(const Caja& a, const Caja& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Whether every texel `b` needs is in `a`: inside it, or anywhere along a
// direction where `a` is the whole page (which wraps onto itself).
bool Contiene(const Caja& a, const Caja& b) {
  const bool x = (a.x0 == 0 && a.x1 == kLado - 1) || (a.x0 <= b.x0 && b.x1 <= a.x1);
  const bool y = (a.y0 == 0 && a.y1 == kLado - 1) || (a.y0 <= b.y0 && b.y1 <= a.y1);
  return x && y;
}

// The box texture `t` needs: its used corners, one texel of border.
Caja CajaTextura(const trObjetoTextura& t, bool rectangulo) {
  const int esquinas = rectangulo ? 4 : 3;
  Caja c{kLado, -1, kLado, -1};
  for (int i = 0; i < esquinas; ++i) {
    c.x0 = std::min<std::int32_t>(c.x0, t.esquinas[i].pixelX);
    c.x1 = std::max<std::int32_t>(c.x1, t.esquinas[i].pixelX);
    c.y0 = std::min<std::int32_t>(c.y0, t.esquinas[i].pixelY);
    c.y1 = std::max<std::int32_t>(c.y1, t.esquinas[i].pixelY);
  }
  c = {c.x0 - 1, c.x1 + 1, c.y0 - 1, c.y1 + 1};
  AjustarAPagina(c);
  return c;
}

// Merges overlapping boxes until none overlap.
std::vector<Caja> Fusionar(std::vector<Caja> cajas) {
  std::vector<Caja> fusionadas;
  for (Caja c : cajas) {
    // Absorb every merged box `c` overlaps; the grown box may overlap more.
    for (bool crecio = true; crecio;) {
      crecio = false;
      for (std::size_t i = 0; i < fusionadas.size(); ++i) {
        if (!Solapan(c, fusionadas[i])) continue;
        const Caja& f = fusionadas[i];
        c = {std::min(c.x0, f.x0), std::max(c.x1, f.x1), std::min(c.y0, f.y0),
             std::max(c.y1, f.y1)};
        AjustarAPagina(c);
        fusionadas.erase(fusionadas.begin() + static_cast<std::ptrdiff_t>(i));
        crecio = true;
        break;
      }
    }
    fusionadas.push_back(c);
  }
  return fusionadas;
}

// A merged region and where it goes.
struct Region {
  std::int32_t paginaOrigen;
  Caja caja;
  std::uint32_t pagina = 0;  // among the new pages
  std::int32_t x = 0, y = 0;
};

// Rows on pages: the tallest regions first, left to right, a new row when
// one does not fit across, a new page when the row does not fit below.
std::uint32_t Colocar(std::vector<Region>& regiones) {
  std::vector<std::size_t> orden(regiones.size());
  std::iota(orden.begin(), orden.end(), 0);
  auto alto = [&](std::size_t i) { return regiones[i].caja.y1 - regiones[i].caja.y0 + 1; };
  auto ancho = [&](std::size_t i) { return regiones[i].caja.x1 - regiones[i].caja.x0 + 1; };
  std::stable_sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) {
    return alto(a) != alto(b) ? alto(a) > alto(b) : ancho(a) > ancho(b);
  });
  std::uint32_t pagina = 0;
  std::int32_t x = 0, y = 0, altoFila = 0;
  bool usada = false;
  for (std::size_t i : orden) {
    if (x + ancho(i) > kLado) x = 0, y += altoFila, altoFila = 0;
    if (y + alto(i) > kLado) ++pagina, x = 0, y = 0, altoFila = 0;
    regiones[i].pagina = pagina;
    regiones[i].x = x;
    regiones[i].y = y;
    x += ancho(i);
    altoFila = std::max(altoFila, alto(i));
    usada = true;
  }
  return usada ? pagina + 1 : 0;
}

// Copies region `r` from source page chunk `origen` into new page chunk
// `destino`, texels of `bytes` each.
void CopiarTexeles(const trBytes& origen, trBytes& destino, const Region& r, std::size_t bytes) {
  const std::size_t pagina = bytes * kLado * kLado;
  const std::uint8_t* fuente = origen.data() + pagina * static_cast<std::size_t>(r.paginaOrigen);
  std::uint8_t* sumidero = destino.data() + pagina * r.pagina;
  for (std::int32_t j = 0; j <= r.caja.y1 - r.caja.y0; ++j) {
    const std::int32_t yo = (r.caja.y0 + j + kLado) % kLado;
    for (std::int32_t i = 0; i <= r.caja.x1 - r.caja.x0; ++i) {
      const std::int32_t xo = (r.caja.x0 + i + kLado) % kLado;
      std::memcpy(sumidero + (static_cast<std::size_t>(r.y + j) * kLado + r.x + i) * bytes,
                  fuente + (static_cast<std::size_t>(yo) * kLado + xo) * bytes, bytes);
    }
  }
}

}  // namespace

std::uint32_t PrimeraPaginaNueva(const trNivel& nivel) {
  return std::min<std::uint32_t>(nivel.cantidadPaginasSalas + nivel.cantidadPaginasObjetos,
                                 nivel.CantidadPaginas());
}

bool CopiarTexturas(const trNivel& origen, const std::vector<trTexturaUsada>& usadas,
                    std::uint32_t primerIndice, std::uint32_t primeraPagina,
                    trTexturasCopiadas* copiadas, trFalloCopia* fallo) {
  const std::uint32_t paginasOrigen = origen.CantidadPaginas();
  const std::uint64_t paginas16 = origen.bloque2.size() / kPagina16;
  std::vector<Caja> cajas(usadas.size());
  for (std::size_t i = 0; i < usadas.size(); ++i) {
    const trObjetoTextura& t = origen.objetosTextura[usadas[i].indice];
    if (static_cast<std::uint32_t>(t.Pagina()) >=
        std::min<std::uint64_t>(paginasOrigen, paginas16)) {
      if (fallo != nullptr) {
        fallo->motivo = trMotivoCopia::PaginaAusente;
        fallo->enOrigen = true;
        fallo->valor = usadas[i].indice;
        fallo->limite = std::min<std::uint64_t>(paginasOrigen, paginas16);
      }
      return false;
    }
    cajas[i] = CajaTextura(t, usadas[i].rectangulo);
  }

  // Merged per source page, in the order pages are first met.
  std::vector<Region> regiones;
  std::vector<std::int32_t> paginas;
  for (const trTexturaUsada& u : usadas) {
    const std::int32_t p = origen.objetosTextura[u.indice].Pagina();
    if (std::find(paginas.begin(), paginas.end(), p) == paginas.end()) paginas.push_back(p);
  }
  for (std::int32_t p : paginas) {
    std::vector<Caja> dePagina;
    for (std::size_t i = 0; i < usadas.size(); ++i)
      if (origen.objetosTextura[usadas[i].indice].Pagina() == p) dePagina.push_back(cajas[i]);
    for (const Caja& c : Fusionar(std::move(dePagina))) regiones.push_back({p, c});
  }
  const std::uint32_t nuevas = Colocar(regiones);

  trTexturasCopiadas r;
  r.paginas = nuevas;
  r.paginas32.assign(kPagina32 * nuevas, 0);
  r.paginas16.assign(kPagina16 * nuevas, 0);
  for (const Region& region : regiones) {
    CopiarTexeles(origen.bloque1, r.paginas32, region, 4);
    CopiarTexeles(origen.bloque2, r.paginas16, region, 2);
  }
  r.nuevoIndice.assign(origen.objetosTextura.size(), -1);
  for (std::size_t i = 0; i < usadas.size(); ++i) {
    trObjetoTextura t = origen.objetosTextura[usadas[i].indice];
    const std::int32_t p = t.Pagina();
    const auto region = std::find_if(regiones.begin(), regiones.end(), [&](const Region& g) {
      return g.paginaOrigen == p && Contiene(g.caja, cajas[i]);
    });
    const std::int32_t dx = region->x - region->caja.x0;
    const std::int32_t dy = region->y - region->caja.y0;
    // Every used corner lands inside the page; an unused one (the fourth
    // of a triangle's texture) moves the same way, wrapped.
    for (trEsquinaTextura& e : t.esquinas) {
      e.pixelX = static_cast<std::uint8_t>((e.pixelX + dx + kLado) % kLado);
      e.pixelY = static_cast<std::uint8_t>((e.pixelY + dy + kLado) % kLado);
    }
    t.baldosa = static_cast<std::uint16_t>((t.baldosa & 0x8000) | (primeraPagina + region->pagina));
    r.nuevoIndice[usadas[i].indice] = static_cast<std::int32_t>(primerIndice + i);
    r.texturas.push_back(t);
  }
  *copiadas = std::move(r);
  return true;
}

void InsertarTexturas(trNivel* destino, trTexturasCopiadas&& copiadas) {
  const std::uint32_t primera = PrimeraPaginaNueva(*destino);
  const std::uint32_t n = copiadas.paginas;
  if (n > 0) {
    destino->bloque1.insert(destino->bloque1.begin() + kPagina32 * primera,
                            copiadas.paginas32.begin(), copiadas.paginas32.end());
    destino->bloque2.insert(destino->bloque2.begin() + kPagina16 * primera,
                            copiadas.paginas16.begin(), copiadas.paginas16.end());
    destino->tamanoBloque1 = static_cast<std::uint32_t>(destino->bloque1.size());
    destino->tamanoBloque2 = static_cast<std::uint32_t>(destino->bloque2.size());
    destino->cantidadPaginasObjetos =
        static_cast<std::uint16_t>(destino->cantidadPaginasObjetos + n);
    // The pages above the new ones (the bump pages) move up.
    for (trObjetoTextura& t : destino->objetosTextura)
      if (static_cast<std::uint32_t>(t.Pagina()) >= primera)
        t.baldosa = static_cast<std::uint16_t>((t.baldosa & 0x8000) | (t.Pagina() + n));
    for (trTexturaSprite& s : destino->texturasSprite) {
      const auto pagina = CampoCrudo<std::uint16_t>(s.bytes, 0);
      if (pagina >= primera)
        FijarCampo<std::uint16_t>(s.bytes, 0, static_cast<std::uint16_t>(pagina + n));
    }
  }
  destino->objetosTextura.insert(destino->objetosTextura.end(), copiadas.texturas.begin(),
                                 copiadas.texturas.end());
  destino->cantidadObjetosTextura = static_cast<std::uint32_t>(destino->objetosTextura.size());
}
