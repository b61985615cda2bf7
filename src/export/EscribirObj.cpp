// Wavefront OBJ and MTL as text. Numbers go through std::to_chars, so the
// bytes are the same in every locale and the shortest that read back exact.

#include <charconv>
#include <optional>

#include "export/Escritores.h"
#include "platform/gl/ImagenPNG.h"

namespace {

void Numero(std::string& s, double x) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(x));
  s.append(buffer, r.ptr);
}

// The node's triangles, placed by its world matrix; v/vt pairs share their
// numbers, which continue from `*base` across nodes. A room's vertices carry
// their colour.
void Nodo(const EscenaExportada& escena, int i, std::string& obj, std::uint32_t* base) {
  const NodoEscena& n = escena.nodos[i];
  if (n.malla < 0 || escena.mallas[n.malla].primitivas.empty()) return;
  const std::array<double, 16> m = MatrizMundo(escena, i);
  obj += "o " + n.nombre + "\n";
  for (const PrimitivaExportada& p : escena.mallas[n.malla].primitivas) {
    const std::size_t vertices = p.posiciones.size() / 3;
    for (std::size_t v = 0; v < vertices; ++v) {
      const float* x = &p.posiciones[v * 3];
      obj += "v";
      for (int f = 0; f < 3; ++f) {
        obj += ' ';
        Numero(obj, m[f] * x[0] + m[4 + f] * x[1] + m[8 + f] * x[2] + m[12 + f]);
      }
      // A room's vertex light as the colour after the position, which
      // Blender, MeshLab and tinyobjloader read.
      if (!p.colores.empty())
        for (int c = 0; c < 3; ++c) {
          obj += ' ';
          Numero(obj, p.colores[v * 3 + c]);
        }
      obj += "\n";
    }
    // OBJ counts v upwards from the bottom of the image, glTF downwards from
    // the top.
    for (std::size_t v = 0; v < vertices; ++v) {
      obj += "vt ";
      Numero(obj, p.uv[v * 2]);
      obj += ' ';
      Numero(obj, 1.0 - p.uv[v * 2 + 1]);
      obj += "\n";
    }
    obj += "usemtl " + NombreMaterial(escena.materiales[p.material]) + "\n";
    for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3) {
      obj += "f";
      for (int k = 0; k < 3; ++k) {
        const std::string numero = std::to_string(*base + p.indices[t + k] + 1);
        obj += " " + numero + "/" + numero;
      }
      obj += "\n";
    }
    *base += static_cast<std::uint32_t>(vertices);
  }
}

std::string Mtl(const EscenaExportada& escena, const std::string& imagen) {
  std::string mtl = "# VARIDAZIR\n";
  for (const ClaveMaterial& c : escena.materiales) {
    // Unlit: illumination model 0 shows the texture's colour as it is.
    mtl +=
        "\nnewmtl " + NombreMaterial(c) + "\nKa 1 1 1\nKd 1 1 1\nillum 0\nmap_Kd " + imagen + "\n";
    if (ModoDeMaterial(c) == ModoAlfa::Recorte) mtl += "map_d " + imagen + "\n";
  }
  return mtl;
}

}  // namespace

bool ArchivosObj(const EscenaExportada& escena, const std::string& nombre, const std::string& stem,
                 std::vector<ArchivoExportado>* archivos, std::string* motivo) {
  // The atlas is encoded on the PNG writer's thread while the text is written.
  const ImagenRGBA& atlas = escena.atlas.imagen;
  std::optional<PNGEnCurso> pngEnCurso;
  if (!escena.materiales.empty()) pngEnCurso.emplace(atlas.ancho, atlas.alto, atlas.rgba.data());
  std::string obj = "# VARIDAZIR\n";
  if (escena.escalaLuz != 0)
    obj += "# light_scale " + std::to_string(escena.escalaLuz) +
           ": vertex colour = min(1, light_scale * c / 31)\n";
  if (!escena.materiales.empty()) obj += "mtllib " + stem + ".mtl\n";
  std::uint32_t base = 0;
  for (std::size_t i = 0; i < escena.nodos.size(); ++i)
    Nodo(escena, static_cast<int>(i), obj, &base);

  std::vector<ArchivoExportado> salida;
  salida.push_back({nombre, {obj.begin(), obj.end()}});
  if (!escena.materiales.empty()) {
    const std::string mtl = Mtl(escena, stem + ".png");
    salida.push_back({stem + ".mtl", {mtl.begin(), mtl.end()}});
    std::vector<std::uint8_t> png;
    if (!pngEnCurso->Tomar(&png, motivo)) return false;
    salida.push_back({stem + ".png", std::move(png)});
  }
  *archivos = std::move(salida);
  return true;
}
