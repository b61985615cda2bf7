// glTF 2.0 through nlohmann::json: the document, one binary buffer holding
// every accessor's data (and, in a .glb, the atlas), and the GLB container.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "export/Escritores.h"
#include "platform/gl/ImagenPNG.h"

namespace {

using Json = nlohmann::ordered_json;

// glTF enumerations used here.
constexpr int kFloat = 5126, kUnsignedShort = 5123, kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;
constexpr int kLinear = 9729, kLinearMipmapLinear = 9987, kClampToEdge = 33071;
constexpr int kTriangulos = 4;

// The binary buffer and the views and accessors into it.
class Buffer {
 public:
  explicit Buffer(Json* documento) : doc_(*documento) {}

  // A view over `n` bytes appended at a 4-byte boundary; its index.
  int Vista(const void* datos, std::size_t n, int destino) {
    bytes_.resize((bytes_.size() + 3) & ~std::size_t{3}, 0);
    Json v = {{"buffer", 0}, {"byteOffset", bytes_.size()}, {"byteLength", n}};
    if (destino != 0) v["target"] = destino;
    const auto* p = static_cast<const std::uint8_t*>(datos);
    bytes_.insert(bytes_.end(), p, p + n);
    doc_["bufferViews"].push_back(v);
    return static_cast<int>(doc_["bufferViews"].size()) - 1;
  }

  // A float accessor of `componentes` per element ("VEC2", "VEC3"), with
  // min and max when `limites` (glTF requires them on positions).
  int Flotantes(const std::vector<float>& datos, int componentes, bool limites) {
    const int vista = Vista(datos.data(), datos.size() * sizeof(float), kArrayBuffer);
    const std::size_t n = datos.size() / componentes;
    Json a = {{"bufferView", vista},
              {"componentType", kFloat},
              {"count", n},
              {"type", componentes == 3 ? "VEC3" : "VEC2"}};
    if (limites) {
      Json min = Json::array(), max = Json::array();
      for (int c = 0; c < componentes; ++c) {
        float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
        for (std::size_t i = 0; i < n; ++i) {
          lo = std::min(lo, datos[i * componentes + c]);
          hi = std::max(hi, datos[i * componentes + c]);
        }
        min.push_back(lo);
        max.push_back(hi);
      }
      a["min"] = min;
      a["max"] = max;
    }
    return Accesor(a);
  }

  // Triangle indices, 16 bits when every vertex fits in them.
  int Indices(const std::vector<std::uint32_t>& indices, std::size_t vertices) {
    int vista, tipo;
    if (vertices <= 0xFFFF) {
      std::vector<std::uint16_t> cortos(indices.begin(), indices.end());
      vista = Vista(cortos.data(), cortos.size() * 2, kElementArrayBuffer);
      tipo = kUnsignedShort;
    } else {
      vista = Vista(indices.data(), indices.size() * 4, kElementArrayBuffer);
      tipo = kUnsignedInt;
    }
    return Accesor({{"bufferView", vista},
                    {"componentType", tipo},
                    {"count", indices.size()},
                    {"type", "SCALAR"}});
  }

  std::vector<std::uint8_t>& Bytes() { return bytes_; }

  int Accesor(const Json& a) {
    doc_["accessors"].push_back(a);
    return static_cast<int>(doc_["accessors"].size()) - 1;
  }

 private:
  Json& doc_;
  std::vector<std::uint8_t> bytes_;
};

Json Material(const ClaveMaterial& clave, bool iluminado) {
  Json m = {
      {"name", NombreMaterial(clave)},
      {"pbrMetallicRoughness",
       {{"baseColorTexture", {{"index", 0}}}, {"metallicFactor", 0.0}, {"roughnessFactor", 1.0}}}};
  switch (ModoDeMaterial(clave)) {
    case ModoAlfa::Opaco:
      break;
    case ModoAlfa::Recorte:
      m["alphaMode"] = "MASK";
      m["alphaCutoff"] = 0.5;
      break;
    case ModoAlfa::Mezcla:
      m["alphaMode"] = "BLEND";
      m["extras"] = {{"tr_blend", "additive"}};
      break;
  }
  if (clave.dobleCara) m["doubleSided"] = true;
  if (!iluminado) m["extensions"] = {{"KHR_materials_unlit", Json::object()}};
  return m;
}

Json Nodo(const NodoEscena& n, int malla) {
  Json j = {{"name", n.nombre}};
  if (malla >= 0) j["mesh"] = malla;
  if (n.rotacion != std::array<float, 4>{0, 0, 0, 1})
    j["rotation"] = {n.rotacion[0], n.rotacion[1], n.rotacion[2], n.rotacion[3]};
  if (n.traslacion != std::array<float, 3>{0, 0, 0})
    j["translation"] = {n.traslacion[0], n.traslacion[1], n.traslacion[2]};
  // A placed static's tint: the factor each channel would multiply its
  // texels by (as a room's COLOR_0) and the stored 15-bit word.
  if (n.tinte) {
    const std::array<float, 3> f = FactorColorSala(*n.tinte);
    j["extras"] = {{"tint", {f[0], f[1], f[2]}}, {"tint_15bit", *n.tinte}};
  }
  return j;
}

// What the game's animation record says of a clip, with the names and
// values `info --json` gives them.
Json ExtrasAnimacion(const DatosAnimacion& d) {
  Json cambios = Json::array();
  for (const trCambioDeEstado& c : d.cambiosEstado) {
    Json despachos = Json::array();
    for (const trDespacho& x : c.despachos)
      despachos.push_back({{"low", x.bajo},
                           {"high", x.alto},
                           {"next_animation", x.siguienteAnimacion},
                           {"next_frame", x.siguienteCuadro}});
    cambios.push_back({{"state", c.estado}, {"dispatches", despachos}});
  }
  Json comandos = Json::array();
  for (const trComandoAnimacion& c : d.comandos)
    comandos.push_back({{"type", c.tipo}, {"args", c.argumentos}});
  return {{"index", d.indice},
          {"state", d.estado},
          {"first_frame", d.primerCuadro},
          {"next_animation", d.siguienteAnimacion},
          {"next_frame", d.siguienteCuadro},
          {"frame_rate", d.ritmo},
          {"speed", d.velocidad},
          {"accel", d.aceleracion},
          {"state_changes", cambios},
          {"commands", comandos}};
}

// The clips: every time and value in one buffer view, an accessor over each
// clip's times (shared by its samplers) and over each channel's values, one
// LINEAR sampler per channel.
Json Animaciones(const std::vector<AnimacionEscena>& animaciones, Buffer& buffer) {
  std::vector<float> datos;
  for (const AnimacionEscena& a : animaciones) {
    datos.insert(datos.end(), a.tiempos.begin(), a.tiempos.end());
    for (const CanalEscena& c : a.canales) {
      datos.insert(datos.end(), c.traslaciones.begin(), c.traslaciones.end());
      datos.insert(datos.end(), c.rotaciones.begin(), c.rotaciones.end());
    }
  }
  const int vista = buffer.Vista(datos.data(), datos.size() * sizeof(float), 0);
  std::size_t inicio = 0;  // in floats, the next accessor's first
  const auto accesor = [&](std::size_t elementos, int componentes, bool limites) {
    static const char* const kTipos[] = {"", "SCALAR", "", "VEC3", "VEC4"};
    Json a = {{"bufferView", vista},
              {"byteOffset", inicio * sizeof(float)},
              {"componentType", kFloat},
              {"count", elementos},
              {"type", kTipos[componentes]}};
    // Times are increasing: the first is the least, the last the most.
    if (limites) {
      a["min"] = {datos[inicio]};
      a["max"] = {datos[inicio + elementos - 1]};
    }
    inicio += elementos * componentes;
    return buffer.Accesor(a);
  };
  Json r = Json::array();
  for (const AnimacionEscena& a : animaciones) {
    const int tiempos = accesor(a.tiempos.size(), 1, true);
    Json canales = Json::array(), muestreos = Json::array();
    const auto canal = [&](int nodo, const char* ruta, std::size_t valores, int componentes) {
      if (valores == 0) return;
      const int salida = accesor(valores / componentes, componentes, false);
      canales.push_back(
          {{"sampler", muestreos.size()}, {"target", {{"node", nodo}, {"path", ruta}}}});
      muestreos.push_back({{"input", tiempos}, {"interpolation", "LINEAR"}, {"output", salida}});
    };
    for (const CanalEscena& c : a.canales) {
      canal(c.nodo, "translation", c.traslaciones.size(), 3);
      canal(c.nodo, "rotation", c.rotaciones.size(), 4);
    }
    Json animacion = Json::object();
    animacion["name"] = a.nombre;
    animacion["channels"] = std::move(canales);
    animacion["samplers"] = std::move(muestreos);
    animacion["extras"] = ExtrasAnimacion(a.datos);
    r.push_back(std::move(animacion));
  }
  return r;
}

// A URI for a file name beside the document: every byte outside the
// unreserved set percent-encoded.
std::string Uri(const std::string& nombre) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri;
  for (unsigned char c : nombre) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

void AgregarU32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

// The GLB container: header, JSON chunk padded with spaces, binary chunk
// padded with zeros.
std::vector<std::uint8_t> Glb(std::string json, std::vector<std::uint8_t> bin) {
  json.resize((json.size() + 3) & ~std::size_t{3}, ' ');
  bin.resize((bin.size() + 3) & ~std::size_t{3}, 0);
  const std::size_t total = 12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size());
  std::vector<std::uint8_t> glb;
  glb.reserve(total);
  AgregarU32(glb, 0x46546C67);  // "glTF"
  AgregarU32(glb, 2);
  AgregarU32(glb, static_cast<std::uint32_t>(total));
  AgregarU32(glb, static_cast<std::uint32_t>(json.size()));
  AgregarU32(glb, 0x4E4F534A);  // "JSON"
  glb.insert(glb.end(), json.begin(), json.end());
  if (!bin.empty()) {
    AgregarU32(glb, static_cast<std::uint32_t>(bin.size()));
    AgregarU32(glb, 0x004E4942);  // "BIN"
    glb.insert(glb.end(), bin.begin(), bin.end());
  }
  return glb;
}

}  // namespace

bool ArchivosGltf(const EscenaExportada& escena, bool binario, const std::string& nombre,
                  const std::string& stem, std::vector<ArchivoExportado>* archivos,
                  std::string* motivo) {
  // The atlas is encoded on the PNG writer's thread while the meshes and
  // clips are laid out here; its bytes are taken where the image's view goes.
  const ImagenRGBA& atlas = escena.atlas.imagen;
  std::optional<PNGEnCurso> pngEnCurso;
  if (!escena.materiales.empty()) pngEnCurso.emplace(atlas.ancho, atlas.alto, atlas.rgba.data());
  Json doc = {{"asset", {{"version", "2.0"}, {"generator", "VARIDAZIR"}}}};
  // The scale the vertex colours were multiplied by: COLOR_0 = min(1, s c / 31).
  if (escena.escalaLuz != 0) doc["asset"]["extras"] = {{"light_scale", escena.escalaLuz}};
  Buffer buffer(&doc);

  // glTF wants at least one primitive per mesh: a mesh without faces leaves
  // its nodes without a mesh.
  std::vector<int> mallaGltf(escena.mallas.size(), -1);
  Json mallas = Json::array();
  for (std::size_t i = 0; i < escena.mallas.size(); ++i) {
    const MallaExportada& m = escena.mallas[i];
    if (m.primitivas.empty()) continue;
    Json primitivas = Json::array();
    for (const PrimitivaExportada& p : m.primitivas) {
      const int posiciones = buffer.Flotantes(p.posiciones, 3, true);
      const int uv = buffer.Flotantes(p.uv, 2, false);
      Json atributos = {{"POSITION", posiciones}, {"TEXCOORD_0", uv}};
      // The vertex light, which multiplies the texture as glTF defines.
      if (!p.colores.empty()) atributos["COLOR_0"] = buffer.Flotantes(p.colores, 3, false);
      const int indices = buffer.Indices(p.indices, p.posiciones.size() / 3);
      primitivas.push_back({{"attributes", atributos},
                            {"indices", indices},
                            {"material", p.material},
                            {"mode", kTriangulos}});
    }
    mallaGltf[i] = static_cast<int>(mallas.size());
    const std::string nombreMalla =
        m.sala >= 0 ? "room-" + std::to_string(m.sala) : "mesh-" + std::to_string(m.mesh);
    mallas.push_back({{"name", nombreMalla}, {"primitives", primitivas}});
  }

  Json nodos = Json::array(), raices = Json::array();
  for (std::size_t i = 0; i < escena.nodos.size(); ++i) {
    const NodoEscena& n = escena.nodos[i];
    nodos.push_back(Nodo(n, n.malla >= 0 ? mallaGltf[n.malla] : -1));
    if (n.padre < 0)
      raices.push_back(i);
    else
      nodos[n.padre]["children"].push_back(i);
  }
  doc["scene"] = 0;
  doc["scenes"] = {{{"nodes", raices}}};
  doc["nodes"] = nodos;
  if (!mallas.empty()) doc["meshes"] = mallas;
  if (!escena.animaciones.empty()) doc["animations"] = Animaciones(escena.animaciones, buffer);

  std::vector<ArchivoExportado> salida(1);
  salida[0].nombre = nombre;
  if (!escena.materiales.empty()) {
    if (!escena.materialesIluminados) doc["extensionsUsed"] = {"KHR_materials_unlit"};
    Json materiales = Json::array();
    for (const ClaveMaterial& c : escena.materiales)
      materiales.push_back(Material(c, escena.materialesIluminados));
    doc["materials"] = materiales;
    doc["samplers"] = {{{"magFilter", kLinear},
                        {"minFilter", kLinearMipmapLinear},
                        {"wrapS", kClampToEdge},
                        {"wrapT", kClampToEdge}}};
    doc["textures"] = {{{"sampler", 0}, {"source", 0}}};
    std::vector<std::uint8_t> png;
    if (!pngEnCurso->Tomar(&png, motivo)) return false;
    if (binario) {
      const int vista = buffer.Vista(png.data(), png.size(), 0);
      doc["images"] = {{{"bufferView", vista}, {"mimeType", "image/png"}}};
    } else {
      doc["images"] = {{{"uri", Uri(stem + ".png")}}};
      salida.push_back({stem + ".png", std::move(png)});
    }
  }

  std::vector<std::uint8_t>& bin = buffer.Bytes();
  if (!bin.empty()) {
    Json b = {{"byteLength", bin.size()}};
    if (!binario) {
      b["uri"] = Uri(stem + ".bin");
      salida.insert(salida.begin() + 1, {stem + ".bin", bin});
    }
    doc["buffers"] = {b};
  }
  if (binario) {
    salida[0].bytes = Glb(doc.dump(), std::move(bin));
  } else {
    const std::string texto = doc.dump(1) + "\n";
    salida[0].bytes.assign(texto.begin(), texto.end());
  }
  *archivos = std::move(salida);
  return true;
}
