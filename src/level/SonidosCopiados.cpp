// Bringing a copied moveable's sounds: map entries, details and samples.

#include "level/SonidosCopiados.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "level/trCampo.h"

namespace {

// Marks a sound map entry with no detail, so no new detail may take this index.
constexpr std::uint16_t kSinSonido = 0xFFFF;
// Byte offsets of the first-sample field and the characteristics field within a detail record.
constexpr std::size_t kDetalleMuestra = 0, kDetalleCaracteristicas = 6;

// The samples a detail draws from: bits 2-5 of its characteristics.
std::uint32_t MuestrasDe(const trDetalleSonido& d) {
  // Characteristics 0x0014 give (0x14 >> 2) & 0x0F = 5 samples, and the result is at most 15.
  return (CampoCrudo<std::uint16_t>(d.bytes, kDetalleCaracteristicas) >> 2) & 0x0F;
}

// Byte offsets in a sample block where each of its first `cantidad` whole
// samples starts, and one past the last.
std::vector<std::size_t> Inicios(const std::vector<std::uint8_t>& bloque, std::uint32_t cantidad) {
  // Each sample is an 8-byte header, with bytes 4-7 holding the length of the data that follows.
  // The walk stops after `cantidad` samples, when fewer than 8 bytes remain, or at a length
  // running past the block, so fewer starts may come back.
  std::vector<std::size_t> inicios{0};
  std::size_t p = 0;
  while (inicios.size() <= cantidad && bloque.size() - p >= 8) {
    std::uint32_t guardado;
    std::memcpy(&guardado, bloque.data() + p + 4, 4);
    if (guardado > bloque.size() - p - 8) break;
    // A 20-byte block whose first length is 4 and second is 0 gives {0, 12, 20}: two whole
    // samples.
    p += 8 + std::size_t{guardado};
    inicios.push_back(p);
  }
  return inicios;
}

// Always returns false, so callers can return it directly; `*fallo` is filled only when given.
bool Fallar(trFalloCopia* fallo, trMotivoCopia motivo, std::uint32_t id, std::uint64_t valor,
            std::uint64_t limite, bool enOrigen, std::string_view campoNombre = {}) {
  if (fallo != nullptr) {
    fallo->motivo = motivo;
    fallo->tipo = trTipoObjeto::Movible;
    fallo->id = id;
    fallo->enOrigen = enOrigen;
    fallo->campo = campoNombre;
    fallo->valor = valor;
    fallo->limite = limite;
  }
  return false;
}

}  // namespace

bool CopiarSonidos(const trNivel& origen, trNivel* destino,
                   const std::vector<trSonidosMovible>& movibles, trInformeCopia* informe,
                   trFalloCopia* fallo) {
  // Each sound once, with the first moveable that plays it.
  std::map<std::uint16_t, std::uint32_t> sonidos;
  // The ordered map visits sounds by ascending ID, and emplace keeps the first moveable's ID for
  // the failure report.
  for (const trSonidosMovible& m : movibles)
    for (std::uint16_t s : m.sonidos) sonidos.emplace(s, m.id);
  const std::size_t mapa = destino->mapaSonido.size();
  for (const auto& [s, id] : sonidos)
    if (s >= mapa) return Fallar(fallo, trMotivoCopia::SonidoFueraDelMapa, id, s, mapa, false);

  // What to bring, checked before anything changes.
  const std::vector<std::size_t> fuente = Inicios(origen.muestras, origen.muestrasEnteras);
  // Only whole samples found in the source block can be referenced.
  const std::uint32_t enteras = static_cast<std::uint32_t>(fuente.size() - 1);
  std::map<std::uint16_t, std::uint16_t> detalleDe;  // source detail -> new detail
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> muestrasDe;  // run -> first
  std::vector<trDetalleSonido> detalles;
  std::vector<std::uint32_t> muestras;  // source samples to append, in order
  std::vector<std::pair<std::uint16_t, std::uint16_t>> entradas;  // sound -> new detail
  const std::uint32_t primeraMuestra = destino->cantidadMuestras;
  // Nothing in `destino` changes inside this loop, so a failure leaves it as it was, though
  // `informe` may already hold entries.
  for (const auto& [s, id] : sonidos) {
    // A sound the target already maps keeps its own detail.
    if (destino->mapaSonido[s] != kSinSonido) {
      informe->sonidosConservados.push_back(s);
      continue;
    }
    const std::uint16_t d = s < origen.mapaSonido.size() ? origen.mapaSonido[s] : kSinSonido;
    if (d == kSinSonido || d >= origen.detallesSonido.size()) {
      informe->sonidosSinMapa.push_back(s);
      continue;
    }
    informe->sonidosAgregados.push_back(s);
    // Sounds sharing a source detail share one new detail.
    auto [it, nuevo] = detalleDe.emplace(d, 0);
    if (nuevo) {
      trDetalleSonido detalle = origen.detallesSonido[d];
      const std::uint32_t primera = CampoCrudo<std::uint16_t>(detalle.bytes, kDetalleMuestra);
      const std::uint32_t n = MuestrasDe(detalle);
      // Widened to 64 bits so the sum cannot wrap, the run must lie within the whole samples.
      if (std::uint64_t{primera} + n > enteras)
        return Fallar(fallo, trMotivoCopia::MuestraAusente, id, s, enteras, true);
      // Details with the same run (first sample, count) share one appended copy. With 10 samples
      // in the target, a first run of 3 becomes samples 10 to 12, and the next run starts at 13.
      auto [run, otra] = muestrasDe.emplace(std::make_pair(primera, n), 0);
      if (otra) {
        run->second = primeraMuestra + static_cast<std::uint32_t>(muestras.size());
        for (std::uint32_t k = 0; k < n; ++k) muestras.push_back(primera + k);
      }
      // The detail stores its first sample in 16 bits.
      if (run->second > 0xFFFF)
        return Fallar(fallo, trMotivoCopia::Desborde, id, run->second, 0xFFFF, false,
                      "sound_detail_sample");
      FijarCampo<std::uint16_t>(detalle.bytes, kDetalleMuestra,
                                static_cast<std::uint16_t>(run->second));
      const std::uint64_t indice = destino->detallesSonido.size() + detalles.size();
      // 0xFFFF marks an empty entry, so the highest new detail index is 0xFFFE.
      if (indice >= kSinSonido)
        return Fallar(fallo, trMotivoCopia::Desborde, id, indice, kSinSonido - 1, false,
                      "sound_details");
      it->second = static_cast<std::uint16_t>(indice);
      detalles.push_back(detalle);
    }
    entradas.emplace_back(s, it->second);
  }

  for (const auto& [s, d] : entradas) destino->mapaSonido[s] = d;
  destino->detallesSonido.insert(destino->detallesSonido.end(), detalles.begin(), detalles.end());
  // New samples go right after the target's last whole sample, ahead of any bytes past it.
  const std::vector<std::size_t> propias = Inicios(destino->muestras, destino->cantidadMuestras);
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t m : muestras) {
    bytes.insert(bytes.end(), origen.muestras.begin() + static_cast<std::ptrdiff_t>(fuente[m]),
                 origen.muestras.begin() + static_cast<std::ptrdiff_t>(fuente[m + 1]));
    // An index entry is copied only where the source has one for that sample.
    if (m < origen.indicesMuestra.size())
      destino->indicesMuestra.push_back(origen.indicesMuestra[m]);
  }
  destino->muestras.insert(destino->muestras.begin() + static_cast<std::ptrdiff_t>(propias.back()),
                           bytes.begin(), bytes.end());
  destino->cantidadMuestras += static_cast<std::uint32_t>(muestras.size());
  destino->muestrasEnteras += static_cast<std::uint32_t>(muestras.size());
  destino->cantidadDetallesSonido = static_cast<std::uint32_t>(destino->detallesSonido.size());
  destino->cantidadIndicesMuestra = static_cast<std::uint32_t>(destino->indicesMuestra.size());
  informe->detallesSonido += static_cast<std::uint32_t>(detalles.size());
  informe->muestras += static_cast<std::uint32_t>(muestras.size());
  return true;
}
