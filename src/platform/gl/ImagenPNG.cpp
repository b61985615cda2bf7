#include "platform/gl/ImagenPNG.h"

#include <libdeflate.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/archivos/EscrituraSegura.h"

namespace {

// libdeflate's fastest level. On atlases and frames (flat texels, rows
// repeated, wide empty areas) it gives smaller files than zlib's level 2
// did through libpng, in about half the time.
constexpr int kNivelCompresion = 1;

// PNG caps a chunk's length at 2^31 - 1; longer data goes into several IDAT
// chunks, which readers join.
constexpr std::size_t kMaximoChunk = std::size_t{1} << 30;

void AgregarEntero(std::vector<std::uint8_t>* salida, std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                             static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  salida->insert(salida->end(), b, b + 4);
}

// One chunk: length, type, data and the CRC of type and data.
void AgregarChunk(std::vector<std::uint8_t>* salida, const char tipo[4], const std::uint8_t* datos,
                  std::size_t n) {
  AgregarEntero(salida, static_cast<std::uint32_t>(n));
  const std::size_t inicio = salida->size();
  salida->insert(salida->end(), tipo, tipo + 4);
  if (n > 0) salida->insert(salida->end(), datos, datos + n);
  AgregarEntero(salida, libdeflate_crc32(0, salida->data() + inicio, n + 4));
}

// d = a - b, byte by byte, in blocks of 16 the compiler turns into vector
// instructions.
void RestarFila(std::uint8_t* __restrict d, const std::uint8_t* __restrict a,
                const std::uint8_t* __restrict b, std::size_t n) {
  std::size_t x = 0;
  for (; x + 16 <= n; x += 16)
    for (std::size_t k = 0; k < 16; ++k)
      d[x + k] = static_cast<std::uint8_t>(a[x + k] - b[x + k]);
  for (; x < n; ++x) d[x] = static_cast<std::uint8_t>(a[x] - b[x]);
}

struct LiberarCompresor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor per thread, made on first use: its tables are reused for
// every image the thread encodes.
libdeflate_compressor* Compresor() {
  thread_local std::unique_ptr<libdeflate_compressor, LiberarCompresor> compresor(
      libdeflate_alloc_compressor(kNivelCompresion));
  return compresor.get();
}

// The thread PNGEnCurso hands images to, made on first use and kept for the
// life of the process (its compressor and buffers with it); never destroyed,
// so that no exit waits on it or pulls its queue from under it.
class Codificador {
 public:
  static Codificador& Unico() {
    static Codificador* unico = new Codificador;
    return *unico;
  }

  std::future<PNGEnCurso::Resultado> Encolar(std::packaged_task<PNGEnCurso::Resultado()> tarea) {
    std::future<PNGEnCurso::Resultado> futuro = tarea.get_future();
    if (!conHilo_) {
      tarea();
      return futuro;
    }
    {
      std::lock_guard<std::mutex> cerrojo(mutex_);
      cola_.push_back(std::move(tarea));
    }
    hay_.notify_one();
    return futuro;
  }

 private:
  Codificador() {
    try {
      std::thread([this] { Bucle(); }).detach();
      conHilo_ = true;
    } catch (const std::system_error&) {
      conHilo_ = false;
    }
  }

  void Bucle() {
    for (;;) {
      std::packaged_task<PNGEnCurso::Resultado()> tarea;
      {
        std::unique_lock<std::mutex> cerrojo(mutex_);
        hay_.wait(cerrojo, [this] { return !cola_.empty(); });
        tarea = std::move(cola_.front());
        cola_.pop_front();
      }
      tarea();
    }
  }

  bool conHilo_ = false;
  std::mutex mutex_;
  std::condition_variable hay_;
  std::deque<std::packaged_task<PNGEnCurso::Resultado()>> cola_;
};

}  // namespace

// Each row is filtered by its difference with the row above (PNG filter
// "Up"; the first row's "above" is zero), then the whole image is deflated
// in one zlib stream with libdeflate, and the chunks are laid out by hand.
bool CodificarPNG(int ancho, int alto, const std::uint8_t* rgba, std::vector<std::uint8_t>* png,
                  std::string* motivo) {
  if (ancho <= 0 || alto <= 0 || rgba == nullptr) {
    if (motivo != nullptr) *motivo = "empty image";
    return false;
  }
  libdeflate_compressor* compresor = Compresor();
  if (compresor == nullptr) {
    if (motivo != nullptr) *motivo = "out of memory";
    return false;
  }
  const std::size_t fila = static_cast<std::size_t>(ancho) * 4;
  const std::size_t filas = static_cast<std::size_t>(alto);
  const std::size_t bytesFiltrados = (fila + 1) * filas;
  // The filtered rows and the compressed stream go into buffers the thread
  // keeps from one image to the next: fresh pages for every image, each
  // faulted in on first write, cost more than filtering them.
  // The second is never cleared: only the part the compressor writes is
  // ever touched.
  thread_local std::vector<std::uint8_t> filtrada;
  thread_local std::unique_ptr<std::uint8_t[]> zlib;
  thread_local std::size_t capacidadZlib = 0;
  if (filtrada.size() < bytesFiltrados) filtrada.resize(bytesFiltrados);
  // Filter byte 2 ("Up") before each row.
  for (std::size_t y = 0; y < filas; ++y) {
    std::uint8_t* destino = filtrada.data() + y * (fila + 1);
    const std::uint8_t* origen = rgba + y * fila;
    destino[0] = 2;
    if (y == 0) {
      std::memcpy(destino + 1, origen, fila);
    } else {
      RestarFila(destino + 1, origen, origen - fila, fila);
    }
  }
  const std::size_t cota = libdeflate_zlib_compress_bound(compresor, bytesFiltrados);
  if (capacidadZlib < cota) {
    zlib.reset(new std::uint8_t[cota]);
    capacidadZlib = cota;
  }
  const std::size_t comprimidos =
      libdeflate_zlib_compress(compresor, filtrada.data(), bytesFiltrados, zlib.get(), cota);
  if (comprimidos == 0) {
    if (motivo != nullptr) *motivo = "libdeflate could not compress the image";
    return false;
  }

  std::vector<std::uint8_t> salida;
  salida.reserve(8 + 25 + comprimidos + 12 * (comprimidos / kMaximoChunk + 1) + 12);
  static const std::uint8_t kFirma[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  salida.insert(salida.end(), kFirma, kFirma + 8);
  std::vector<std::uint8_t> cabecera;
  AgregarEntero(&cabecera, static_cast<std::uint32_t>(ancho));
  AgregarEntero(&cabecera, static_cast<std::uint32_t>(alto));
  // 8 bits per sample, colour type 6 (RGBA), deflate, adaptive filtering
  // method, no interlace.
  cabecera.insert(cabecera.end(), {8, 6, 0, 0, 0});
  AgregarChunk(&salida, "IHDR", cabecera.data(), cabecera.size());
  for (std::size_t desde = 0; desde < comprimidos; desde += kMaximoChunk)
    AgregarChunk(&salida, "IDAT", zlib.get() + desde, std::min(kMaximoChunk, comprimidos - desde));
  AgregarChunk(&salida, "IEND", nullptr, 0);
  *png = std::move(salida);
  return true;
}

bool EscribirPNG(const std::string& ruta, int ancho, int alto, const std::uint8_t* rgba,
                 std::string* motivo) {
  // The same bytes as CodificarPNG gives, on disk.
  std::vector<std::uint8_t> png;
  return CodificarPNG(ancho, alto, rgba, &png, motivo) && EscribirArchivo(ruta, png, motivo);
}

PNGEnCurso::PNGEnCurso(int ancho, int alto, const std::uint8_t* rgba) {
  futuro_ = Codificador::Unico().Encolar(
      std::packaged_task<Resultado()>([ancho, alto, rgba] {
        Resultado r;
        r.bien = CodificarPNG(ancho, alto, rgba, &r.png, &r.motivo);
        return r;
      }));
}

PNGEnCurso::~PNGEnCurso() {
  if (futuro_.valid()) futuro_.wait();
}

bool PNGEnCurso::Tomar(std::vector<std::uint8_t>* png, std::string* motivo) {
  if (!futuro_.valid()) {
    if (motivo != nullptr) *motivo = "image already taken";
    return false;
  }
  Resultado r = futuro_.get();
  if (!r.bien) {
    if (motivo != nullptr) *motivo = r.motivo;
    return false;
  }
  *png = std::move(r.png);
  return true;
}
