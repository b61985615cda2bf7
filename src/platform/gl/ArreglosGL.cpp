#include "platform/gl/ArreglosGL.h"

#include <algorithm>
#include <utility>

#include "platform/gl/RecursosGL.h"

namespace gl8 {
namespace {
// Vertices carry their layer as an unsigned 16-bit attribute.
constexpr GLint kMaxCapas = 65536;
}  // namespace

ArregloTexturasGL::ArregloTexturasGL(std::shared_ptr<ContextoGL> contexto,
                                     const ClaveArreglo& clave, GLint limite)
    : contexto_(std::move(contexto)), clave_(clave), limite_(limite) {}

ArregloTexturasGL::~ArregloTexturasGL() {
  // Always, even without GL: the device's queue may name this array, and
  // draws it cannot make are dropped rather than kept.
  contexto_->PrepararCambio();
  if (nombre_ != 0 && contexto_->Activar()) glDeleteTextures(1, &nombre_);
}

GLint ArregloTexturasGL::Reservar(TexturaGL* dueno) {
  auto libre = std::find(duenos_.begin(), duenos_.end(), nullptr);
  if (libre == duenos_.end()) {
    if (static_cast<GLint>(duenos_.size()) >= limite_) return -1;
    libre = duenos_.insert(duenos_.end(), nullptr);
  }
  *libre = dueno;
  return static_cast<GLint>(libre - duenos_.begin());
}

void ArregloTexturasGL::Liberar(GLint capa) {
  if (capa >= 0 && capa < static_cast<GLint>(duenos_.size()))
    duenos_[static_cast<std::size_t>(capa)] = nullptr;
}

bool ArregloTexturasGL::TieneLibre() const {
  return static_cast<GLint>(duenos_.size()) < limite_ ||
         std::find(duenos_.begin(), duenos_.end(), nullptr) != duenos_.end();
}

void ArregloTexturasGL::PedirNivel(UINT nivel) {
  nivelesPedidos_ = std::max(nivelesPedidos_, std::min(nivel + 1, clave_.niveles));
}

namespace {

// Bytes of level `nivel` of one layer.
std::size_t BytesNivel(const ClaveArreglo& clave, UINT nivel) {
  const UINT w = std::max(1u, clave.ancho >> nivel), h = std::max(1u, clave.alto >> nivel);
  return std::size_t{w} * h * clave.formato->bytesPorTexel;
}

// Level `nivel` of every layer of the array texture bound, into `destino`.
void LeerNivelGL(const FormatoGL& f, UINT nivel, BYTE* destino) {
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(nivel), f.formato, f.tipo, destino);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

}  // namespace

bool ArregloTexturasGL::Crecer() {
  const auto dados = static_cast<GLint>(duenos_.size());
  if (dados <= capacidadGL_ && nivelesPedidos_ <= nivelesGL_) return true;
  // The first size is what is asked for; after it, at least double, so a
  // program that makes textures between frames sends each page again only
  // a few times.
  const GLint capacidad = capacidadGL_ == 0 ? dados
                          : dados <= capacidadGL_
                              ? capacidadGL_
                              : std::min(limite_, std::max(dados, 2 * capacidadGL_));
  const UINT niveles = std::max(nivelesPedidos_, nivelesGL_);
  contexto_->PrepararCambio();
  while (glGetError() != GL_NO_ERROR) {
  }
  const FormatoGL& f = *clave_.formato;
  GLuint nuevo = 0;
  glGenTextures(1, &nuevo);
  glBindTexture(GL_TEXTURE_2D_ARRAY, nuevo);
  for (UINT i = 0; i < niveles; ++i) {
    const UINT w = std::max(1u, clave_.ancho >> i), h = std::max(1u, clave_.alto >> i);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(i), static_cast<GLint>(f.interno),
                 static_cast<GLsizei>(w), static_cast<GLsizei>(h), capacidad, 0, f.formato, f.tipo,
                 nullptr);
  }
  // The levels stored are a chain from level 0, so the array is complete
  // whatever mip filter a draw picks.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(niveles - 1));
  if (f.alfaOpaco) glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  if (glGetError() != GL_NO_ERROR) {
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    glDeleteTextures(1, &nuevo);
    return false;
  }
  if (nombre_ != 0) {
    // What the old texture holds, level by level, into the new one's first
    // layers; the textures keep no copy of what they sent.
    for (UINT i = 0; i < nivelesGL_; ++i) {
      const UINT w = std::max(1u, clave_.ancho >> i), h = std::max(1u, clave_.alto >> i);
      std::vector<BYTE> viejo(BytesNivel(clave_, i) * static_cast<std::size_t>(capacidadGL_));
      glBindTexture(GL_TEXTURE_2D_ARRAY, nombre_);
      LeerNivelGL(f, i, viejo.data());
      glBindTexture(GL_TEXTURE_2D_ARRAY, nuevo);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexSubImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(i), 0, 0, 0, static_cast<GLsizei>(w),
                      static_cast<GLsizei>(h), capacidadGL_, f.formato, f.tipo, viejo.data());
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    glDeleteTextures(1, &nombre_);
  }
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  nombre_ = nuevo;
  capacidadGL_ = capacidad;
  nivelesGL_ = niveles;
  for (TexturaGL* t : duenos_)
    if (t != nullptr) t->Resubir();
  return true;
}

void ArregloTexturasGL::Subir(GLint capa, UINT nivel, const RECT& zona, const BYTE* datos,
                              UINT anchoFila) {
  const FormatoGL& f = *clave_.formato;
  glBindTexture(GL_TEXTURE_2D_ARRAY, nombre_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(anchoFila));
  glTexSubImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(nivel), zona.left, zona.top, capa,
                  zona.right - zona.left, zona.bottom - zona.top, 1, f.formato, f.tipo, datos);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

bool ArregloTexturasGL::Bajar(GLint capa, UINT nivel, BYTE* destino) {
  // GL 3.3 reads a level of every layer at once.
  const std::size_t bytes = BytesNivel(clave_, nivel);
  std::vector<BYTE> todas(bytes * static_cast<std::size_t>(capacidadGL_));
  while (glGetError() != GL_NO_ERROR) {
  }
  glBindTexture(GL_TEXTURE_2D_ARRAY, nombre_);
  LeerNivelGL(*clave_.formato, nivel, todas.data());
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  if (glGetError() != GL_NO_ERROR) return false;
  std::copy_n(todas.data() + bytes * static_cast<std::size_t>(capa), bytes, destino);
  return true;
}

CapaGL ReservarCapa(const std::shared_ptr<ContextoGL>& contexto, const ClaveArreglo& clave,
                    TexturaGL* dueno) {
  auto& arreglos = contexto->arreglos;
  std::erase_if(arreglos, [](const auto& a) { return a.expired(); });
  for (const auto& a : arreglos) {
    auto vivo = a.lock();
    if (vivo->Clave() == clave && vivo->TieneLibre()) return {vivo, vivo->Reservar(dueno)};
  }
  GLint limite = 0;
  glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &limite);
  auto nuevo = std::make_shared<ArregloTexturasGL>(contexto, clave, std::min(limite, kMaxCapas));
  const GLint capa = nuevo->Reservar(dueno);
  if (capa < 0 || !nuevo->Crecer()) {
    nuevo->Liberar(capa);
    return {};
  }
  arreglos.push_back(nuevo);
  return {std::move(nuevo), capa};
}

}  // namespace gl8
