// Every moveable and static of the shared levels copied into the other one
// (into its own slot: replacing where the target has it), written, read
// back by the product's reader and by the tests' own reading: a table of
// what passes and what each copy added. Slow (a minute or two); run by
// hand:
//   test_level --gtest_also_run_disabled_tests --gtest_filter='*CensoCopia*'

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FormaRelativa.h"
#include "ayuda.h"
#include "level/CopiarObjeto.h"
#include "level/EscribirNivel.h"

namespace {

std::vector<std::uint8_t> Archivo(const std::string& ruta) {
  std::vector<std::uint8_t> b(std::filesystem::file_size(ruta));
  std::FILE* f = std::fopen(ruta.c_str(), "rb");
  if (f == nullptr || std::fread(b.data(), 1, b.size(), f) != b.size()) b.clear();
  if (f != nullptr) std::fclose(f);
  return b;
}

struct Fila {
  std::string objeto;
  bool reemplazo = false;
  bool pasa = false;
  std::string motivo;
  trInformeCopia informe;
  long long bytesArchivo = 0;
};

// The copy of `tipo` `id` passes when OUT reads whole (both readers, no
// warning), the copy equals the source's object, and every other object of
// the target is as it was.
Fila Copiar(const trNivel& origen, const trNivel& destino, const NivelCrudo& o, const NivelCrudo& d,
            std::size_t bytesDestino, trTipoObjeto tipo, std::uint32_t id) {
  Fila f;
  f.objeto = TextoObjeto(tipo, id);
  trPedidoCopia pedido;
  pedido.objetos = {{tipo, id}};
  trNivel salida;
  trFalloCopia fallo;
  if (!CopiarObjetos(origen, destino, pedido, &salida, &f.informe, &fallo)) {
    f.motivo = TextoFalloCopia(fallo);
    return f;
  }
  f.reemplazo = f.informe.objetos[0].reemplazado;
  std::vector<std::uint8_t> bytes;
  trFalloEscritura escritura;
  if (!EscribirNivelMemoria(salida, &bytes, &escritura)) {
    f.motivo = TextoFalloEscritura(escritura);
    return f;
  }
  f.bytesArchivo = static_cast<long long>(bytes.size()) - static_cast<long long>(bytesDestino);
  trNivel leido;
  NivelCrudo s;
  if (LeerBytes(bytes, &leido) != 1 || !leido.advertencia.empty() || !LeerCrudo(bytes, &s)) {
    f.motivo = "no se lee entero";
    return f;
  }
  const bool movible = tipo == trTipoObjeto::Movible;
  f.motivo = Diferencia(movible ? FormaMovible(s, id) : FormaEstatico(s, id),
                        movible ? FormaMovible(o, id) : FormaEstatico(o, id));
  for (std::uint32_t otro : IdsMovibles(d))
    if (f.motivo.empty() && !(movible && otro == id))
      if (const std::string x = Diferencia(FormaMovible(s, otro), FormaMovible(d, otro));
          !x.empty())
        f.motivo = "movible " + std::to_string(otro) + ": " + x;
  for (std::uint32_t otro : IdsEstaticos(d))
    if (f.motivo.empty() && !(!movible && otro == id))
      if (const std::string x = Diferencia(FormaEstatico(s, otro), FormaEstatico(d, otro));
          !x.empty())
        f.motivo = "estático " + std::to_string(otro) + ": " + x;
  f.pasa = f.motivo.empty();
  return f;
}

TEST(CensoCopia, DISABLED_EveryObjectBothWays) {
  const char* niveles[2] = {"test1.tr4", "title-ng.tr4"};
  if (!std::filesystem::exists(RutaNivelReal(niveles[0]))) GTEST_SKIP() << "sin niveles reales";
  for (int sentido = 0; sentido < 2; ++sentido) {
    const std::string ro = RutaNivelReal(niveles[sentido]),
                      rd = RutaNivelReal(niveles[1 - sentido]);
    trNivel origen, destino;
    ASSERT_EQ(LeerNivel(ro.c_str(), &origen), 1);
    ASSERT_EQ(LeerNivel(rd.c_str(), &destino), 1);
    NivelCrudo o, d;
    const std::vector<std::uint8_t> bytesD = Archivo(rd);
    ASSERT_TRUE(LeerCrudo(Archivo(ro), &o));
    ASSERT_TRUE(LeerCrudo(bytesD, &d));
    std::vector<Fila> filas;
    for (std::uint32_t id : IdsMovibles(o))
      filas.push_back(Copiar(origen, destino, o, d, bytesD.size(), trTipoObjeto::Movible, id));
    for (std::uint32_t id : IdsEstaticos(o))
      filas.push_back(Copiar(origen, destino, o, d, bytesD.size(), trTipoObjeto::Estatico, id));
    int pasan = 0;
    std::printf("\n%s -> %s\n", niveles[sentido], niveles[1 - sentido]);
    std::printf(
        "| objeto | ranura | pasa | páginas | texturas | meshes | sonidos | muestras | "
        "bytes del archivo |\n|---|---|---|---|---|---|---|---|---|\n");
    for (const Fila& f : filas) {
      pasan += f.pasa;
      std::printf("| %s | %s | %s | %u | %u | %u | %zu | %u | %+lld |\n", f.objeto.c_str(),
                  f.reemplazo ? "reemplaza" : "libre", f.pasa ? "sí" : f.motivo.c_str(),
                  f.informe.paginas, f.informe.objetosTextura, f.informe.meshes,
                  f.informe.sonidosAgregados.size(), f.informe.muestras, f.bytesArchivo);
    }
    std::printf("pasan %d de %zu\n", pasan, filas.size());
    EXPECT_EQ(pasan, static_cast<int>(filas.size()));
  }
}

}  // namespace
