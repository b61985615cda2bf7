// Writing RGBA images as PNG, to files (rendered frames) or to memory
// (images embedded in exported files). Needs neither OpenGL nor a device.
#pragma once

#include <cstdint>
#include <future>
#include <string>
#include <vector>

// Writes `ancho` x `alto` RGBA pixels, 8 bits each, rows top first and
// `ancho` * 4 bytes apart, whole or not at all (EscribirArchivo). False on
// failure, with the reason in `motivo` (the system's, for the file).
bool EscribirPNG(const std::string& ruta, int ancho, int alto, const std::uint8_t* rgba,
                 std::string* motivo = nullptr);

// The PNG file bytes of the same pixels, into `*png`. The bytes depend on the
// pixels alone, so the same image always encodes the same way. False on
// failure, with the reason in `motivo`.
bool CodificarPNG(int ancho, int alto, const std::uint8_t* rgba, std::vector<std::uint8_t>* png,
                  std::string* motivo = nullptr);

// CodificarPNG on a thread the writer keeps for it, so that the caller goes
// on with other work meanwhile: construction queues the image, Tomar waits
// for its bytes. The pixels must stay unchanged until Tomar returns or the
// object is gone (its destructor waits too). Images queued from several
// threads are encoded one at a time, in order; where no thread can be made
// the encoding runs in the constructor.
class PNGEnCurso {
 public:
  PNGEnCurso(int ancho, int alto, const std::uint8_t* rgba);
  ~PNGEnCurso();
  PNGEnCurso(const PNGEnCurso&) = delete;
  PNGEnCurso& operator=(const PNGEnCurso&) = delete;

  // CodificarPNG's result and bytes; once only.
  bool Tomar(std::vector<std::uint8_t>* png, std::string* motivo = nullptr);

  struct Resultado {
    bool bien = false;
    std::vector<std::uint8_t> png;
    std::string motivo;
  };

 private:
  std::future<Resultado> futuro_;
};
