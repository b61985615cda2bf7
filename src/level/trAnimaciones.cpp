// Reading each moveable's animations: its run of animation records, their
// state changes, dispatches, commands and keyframes.

#include "level/trAnimaciones.h"

#include <algorithm>

#include "level/trCampo.h"
#include "level/trNivel.h"
#include "level/trObjetos.h"

namespace {

constexpr std::uint16_t kSinAnimacion = 0xFFFF;

trAnimacionMovible DecodificarAnimacion(const trAnimacion& r, std::uint32_t indice) {
  trAnimacionMovible a;
  a.indice = indice;
  a.desplazamientoCuadro = CampoCrudo<std::uint32_t>(r.bytes, 0);
  a.ritmo = r.bytes[4];
  a.tamanoCuadro = r.bytes[5];
  a.estado = CampoCrudo<std::uint16_t>(r.bytes, 6);
  a.velocidad = CampoCrudo<std::int32_t>(r.bytes, 8);
  a.aceleracion = CampoCrudo<std::int32_t>(r.bytes, 12);
  a.velocidadLateral = CampoCrudo<std::int32_t>(r.bytes, 16);
  a.aceleracionLateral = CampoCrudo<std::int32_t>(r.bytes, 20);
  a.primerCuadro = CampoCrudo<std::uint16_t>(r.bytes, 24);
  a.ultimoCuadro = CampoCrudo<std::uint16_t>(r.bytes, 26);
  a.siguienteAnimacion = CampoCrudo<std::uint16_t>(r.bytes, 28);
  a.siguienteCuadro = CampoCrudo<std::uint16_t>(r.bytes, 30);
  a.cantidadCambiosEstado = CampoCrudo<std::uint16_t>(r.bytes, 32);
  a.primerCambioEstado = CampoCrudo<std::uint16_t>(r.bytes, 34);
  a.cantidadComandos = CampoCrudo<std::uint16_t>(r.bytes, 36);
  a.primeraPalabraComando = CampoCrudo<std::uint16_t>(r.bytes, 38);
  return a;
}

// n as stored: last - first + 1, or 1 for a last frame below the first or
// 0xFFFF.
std::uint32_t CuadrosGuardados(const trAnimacionMovible& a) {
  if (a.ultimoCuadro == 0xFFFF || a.ultimoCuadro < a.primerCuadro) return 1;
  return std::uint32_t{a.ultimoCuadro} - a.primerCuadro + 1;
}

// ceil((n - 1) / rate) + 1.
std::uint32_t ClavesEsperadas(const trAnimacionMovible& a) {
  return (CuadrosGuardados(a) - 1 + a.Ritmo() - 1) / a.Ritmo() + 1;
}

// Words of each command type's arguments; -1 for a type not known.
int Argumentos(std::int16_t tipo) {
  switch (tipo) {
    case 1:
      return 3;
    case 2:
    case 5:
    case 6:
      return 2;
    case 3:
    case 4:
      return 0;
    default:
      return -1;
  }
}

// Reads one animation's state changes, dispatches, commands and keys;
// `problema` carries the moveable and the animation, for each report.
class LectorAnimacion {
 public:
  LectorAnimacion(const trSeccionesNivel& secciones, const trProblemaObjeto& donde,
                  std::vector<trProblemaObjeto>& lista)
      : s(secciones), base(donde), problemas(lista) {}

  // The records `a` would decode, for the budget: its state changes and
  // their dispatches when in range, four words per command, its keys and
  // their angle sets.
  std::uint64_t Coste(const trAnimacionMovible& a, std::uint32_t piezas) const {
    std::uint64_t coste = 4 * std::uint64_t{a.cantidadComandos} +
                          std::uint64_t{ClavesEsperadas(a)} * (1 + std::uint64_t{piezas});
    if (std::uint64_t{a.primerCambioEstado} + a.cantidadCambiosEstado <= s.cambiosEstado.size()) {
      for (std::uint32_t c = 0; c < a.cantidadCambiosEstado; ++c)
        coste += 1 + CampoCrudo<std::uint16_t>(s.cambiosEstado[a.primerCambioEstado + c].bytes, 2);
    }
    return coste;
  }

  void CambiosEstado(trAnimacionMovible& a) {
    if (std::uint64_t{a.primerCambioEstado} + a.cantidadCambiosEstado > s.cambiosEstado.size()) {
      Reportar(trProblemaObjeto::Tipo::CambiosFueraDeRango, a.primerCambioEstado);
      return;
    }
    a.cambiosEstado.resize(a.cantidadCambiosEstado);
    for (std::uint32_t c = 0; c < a.cantidadCambiosEstado; ++c) {
      const std::uint8_t* b = s.cambiosEstado[a.primerCambioEstado + c].bytes;
      trCambioDeEstado& cambio = a.cambiosEstado[c];
      cambio.estado = CampoCrudo<std::uint16_t>(b, 0);
      cambio.cantidadDespachos = CampoCrudo<std::uint16_t>(b, 2);
      cambio.primerDespacho = CampoCrudo<std::uint16_t>(b, 4);
      if (std::uint64_t{cambio.primerDespacho} + cambio.cantidadDespachos > s.despachos.size()) {
        Reportar(trProblemaObjeto::Tipo::DespachosFueraDeRango, cambio.primerDespacho);
        continue;
      }
      cambio.despachos.resize(cambio.cantidadDespachos);
      for (std::uint32_t d = 0; d < cambio.cantidadDespachos; ++d) {
        const std::uint8_t* e = s.despachos[cambio.primerDespacho + d].bytes;
        cambio.despachos[d] = {CampoCrudo<std::uint16_t>(e, 0), CampoCrudo<std::uint16_t>(e, 2),
                               CampoCrudo<std::uint16_t>(e, 4), CampoCrudo<std::uint16_t>(e, 6)};
      }
    }
  }

  void Comandos(trAnimacionMovible& a) {
    const std::vector<std::uint16_t>& w = s.comandosAnimacion;
    std::size_t p = a.primeraPalabraComando;
    for (std::uint32_t c = 0; c < a.cantidadComandos; ++c) {
      if (p >= w.size()) {
        Reportar(trProblemaObjeto::Tipo::ComandosFueraDeRango, static_cast<std::uint32_t>(p));
        return;
      }
      trComandoAnimacion comando;
      comando.tipo = static_cast<std::int16_t>(w[p]);
      const int argumentos = Argumentos(comando.tipo);
      if (argumentos < 0) {
        Reportar(trProblemaObjeto::Tipo::ComandoDesconocido, w[p]);
        return;
      }
      if (p + 1 + argumentos > w.size()) {
        Reportar(trProblemaObjeto::Tipo::ComandosFueraDeRango, static_cast<std::uint32_t>(p));
        return;
      }
      for (int i = 0; i < argumentos; ++i)
        comando.argumentos.push_back(static_cast<std::int16_t>(w[p + 1 + i]));
      p += 1 + argumentos;
      a.comandos.push_back(std::move(comando));
    }
  }

  // Reads ClavesEsperadas(a) keys, or up to the first that runs past the
  // frame words; sets a.cuadros from what was read.
  void Claves(trAnimacionMovible& a, std::uint32_t piezas) {
    if (a.desplazamientoCuadro % 2 != 0) {
      Reportar(trProblemaObjeto::Tipo::CuadroImpar, a.desplazamientoCuadro);
      return;
    }
    const std::uint32_t esperadas = ClavesEsperadas(a);
    // Room for the keys the frame words can hold from the offset on (all of
    // them at frame size 0), not for what a hostile count claims.
    const std::uint64_t inicio = a.desplazamientoCuadro / 2;
    const std::uint64_t caben = inicio >= s.cuadros.size() ? 0
                                : a.tamanoCuadro == 0
                                    ? esperadas
                                    : (s.cuadros.size() - inicio) / a.tamanoCuadro + 1;
    const auto reservadas = static_cast<std::size_t>(std::min<std::uint64_t>(esperadas, caben));
    a.claves.reserve(reservadas);
    a.angulos.reserve(reservadas * piezas);
    for (std::uint32_t k = 0; k < esperadas; ++k) {
      if (!Clave(inicio + std::uint64_t{k} * a.tamanoCuadro, piezas, a)) {
        Reportar(trProblemaObjeto::Tipo::ClavesFueraDeRango, k);
        break;
      }
    }
    const auto leidas = static_cast<std::uint32_t>(a.claves.size());
    a.cuadros = leidas == esperadas ? CuadrosGuardados(a)
                : leidas == 0       ? 0
                                    : (leidas - 1) * a.Ritmo() + 1;
  }

 private:
  // Appends the key at word `inicio` when every word of it lies inside the
  // frame words; otherwise leaves `a` as it was and returns false.
  bool Clave(std::uint64_t inicio, std::uint32_t piezas, trAnimacionMovible& a) {
    const std::vector<std::uint16_t>& w = s.cuadros;
    if (inicio > w.size() || w.size() - inicio < 9) return false;
    std::size_t i = static_cast<std::size_t>(inicio);
    trClave clave;
    for (int c = 0; c < 6; ++c) clave.caja[c] = static_cast<std::int16_t>(w[i + c]);
    for (int c = 0; c < 3; ++c) clave.desplazamiento[c] = static_cast<std::int16_t>(w[i + 6 + c]);
    i += 9;
    const std::size_t antes = a.angulos.size();
    for (std::uint32_t p = 0; p < piezas; ++p) {
      trAngulos angulos;
      if (i >= w.size()) break;
      angulos.palabras[0] = w[i++];
      if ((angulos.palabras[0] >> 14) == 0) {
        if (i >= w.size()) break;
        angulos.palabras[1] = w[i++];
      }
      a.angulos.push_back(angulos);
    }
    if (a.angulos.size() - antes != piezas) {
      a.angulos.resize(antes);
      return false;
    }
    a.claves.push_back(clave);
    return true;
  }

  void Reportar(trProblemaObjeto::Tipo tipo, std::uint32_t valor) {
    trProblemaObjeto p = base;
    p.tipo = tipo;
    p.valor = valor;
    problemas.push_back(p);
  }

  const trSeccionesNivel& s;
  trProblemaObjeto base;
  std::vector<trProblemaObjeto>& problemas;
};

}  // namespace

void LeerAnimaciones(const trSeccionesNivel& s, trObjetosNivel* objetos) {
  // The moveables that name an animation, in level order: each one's run
  // ends where the next one's starts.
  std::vector<std::size_t> conAnimacion;
  for (std::size_t i = 0; i < objetos->movibles.size(); ++i)
    if (objetos->movibles[i].animacion != kSinAnimacion) conAnimacion.push_back(i);

  const std::size_t total = s.animaciones.size();
  std::uint64_t usados = 0;
  bool agotado = false;
  for (std::size_t j = 0; j < conAnimacion.size(); ++j) {
    const auto objeto = static_cast<std::int32_t>(conAnimacion[j]);
    trObjetoMovible& m = objetos->movibles[conAnimacion[j]];
    trProblemaObjeto base{.deTipo = trTipoObjeto::Movible, .objeto = objeto};
    const std::size_t primera = m.animacion;
    if (primera >= total) {
      base.tipo = trProblemaObjeto::Tipo::AnimacionFueraDeRango;
      base.valor = m.animacion;
      objetos->problemas.push_back(base);
      continue;
    }
    std::size_t fin = total;
    if (j + 1 < conAnimacion.size()) {
      const std::uint16_t siguiente = objetos->movibles[conAnimacion[j + 1]].animacion;
      fin = std::min<std::size_t>(siguiente, total);
      if (siguiente <= primera) {
        base.tipo = trProblemaObjeto::Tipo::AnimacionesDesordenadas;
        base.valor = siguiente;
        objetos->problemas.push_back(base);
        fin = primera + 1;
      }
    }
    m.animaciones.reserve(fin - primera);
    for (std::size_t indice = primera; indice < fin; ++indice) {
      trAnimacionMovible a =
          DecodificarAnimacion(s.animaciones[indice], static_cast<std::uint32_t>(indice));
      base.animacion = static_cast<std::int64_t>(indice);
      LectorAnimacion lector(s, base, objetos->problemas);
      // Once one animation passes the bound, the later ones are not
      // weighed either: weighing walks state changes, and a hostile level
      // could make every animation name the same 65535.
      std::uint64_t coste = 0;
      if (!agotado) {
        coste = lector.Coste(a, m.cantidadMeshes);
        agotado = usados + coste > kMaximoDatosAnimacion;
      }
      if (agotado) {
        trProblemaObjeto p = base;
        p.tipo = trProblemaObjeto::Tipo::AnimacionesDeMas;
        p.valor = static_cast<std::uint32_t>(indice);
        objetos->problemas.push_back(p);
      } else {
        usados += coste;
        lector.CambiosEstado(a);
        lector.Comandos(a);
        lector.Claves(a, m.cantidadMeshes);
      }
      m.animaciones.push_back(std::move(a));
    }
  }
}
