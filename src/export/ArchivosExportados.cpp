#include "export/ArchivosExportados.h"

#include <cctype>

#include "export/Escritores.h"
#include "platform/archivos/EscrituraSegura.h"

namespace {

std::string Minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Extension(const std::string& ruta) {
  const auto barra = ruta.find_last_of('/');
  const auto punto = ruta.find_last_of('.');
  if (punto == std::string::npos || (barra != std::string::npos && punto < barra)) return {};
  return Minusculas(ruta.substr(punto));
}

}  // namespace

std::string NombreMaterial(const ClaveMaterial& clave) {
  static const char* const kModos[] = {"opaco", "recorte", "aditivo"};
  std::string nombre = kModos[static_cast<int>(ModoDeMaterial(clave))];
  nombre += "-a" + std::to_string(clave.atributo);
  if (clave.aditivo) nombre += "-efecto";
  if (clave.dobleCara) nombre += "-doble";
  return nombre;
}

bool FormatoDeRuta(const std::string& ruta, FormatoExportacion* formato) {
  const std::string e = Extension(ruta);
  if (e == ".glb")
    *formato = FormatoExportacion::Glb;
  else if (e == ".gltf")
    *formato = FormatoExportacion::Gltf;
  else if (e == ".obj")
    *formato = FormatoExportacion::Obj;
  else
    return false;
  return true;
}

bool ArchivosEscena(const EscenaExportada& escena, FormatoExportacion formato,
                    const std::string& nombre, std::vector<ArchivoExportado>* archivos,
                    std::string* motivo) {
  const auto punto = nombre.find_last_of('.');
  const std::string stem = punto == std::string::npos ? nombre : nombre.substr(0, punto);
  archivos->clear();
  if (formato == FormatoExportacion::Obj)
    return ArchivosObj(escena, nombre, stem, archivos, motivo);
  return ArchivosGltf(escena, formato == FormatoExportacion::Glb, nombre, stem, archivos, motivo);
}

bool GuardarArchivos(const std::string& carpeta, const std::vector<ArchivoExportado>& archivos,
                     std::string* motivo) {
  const bool separada = carpeta.empty() || carpeta.back() == '/';
  std::vector<ArchivoPorEscribir> porEscribir;
  for (const ArchivoExportado& a : archivos)
    porEscribir.push_back({separada ? carpeta + a.nombre : carpeta + "/" + a.nombre, a.bytes});
  std::string razon;
  std::size_t fallido = 0;
  if (EscribirArchivos(porEscribir, &razon, &fallido)) return true;
  if (motivo) *motivo = "no se puede escribir " + porEscribir[fallido].ruta + ": " + razon;
  return false;
}
