// Writes the seed corpus for fuzz_nivel and fuzz_escribir_nivel (which uses
// the whole level files) into the folder given as argument:
// whole level files, level data blocks and mesh data, all from the writer's
// fixtures. Chunks are kept small so every run inflates little. With
// --completo, the seeds of fuzz_nivel_completo instead: the whole level
// files, each behind the byte that picks the page depth (both depths).

#include <cstdio>
#include <string>
#include <vector>

#include "level/EscritorTr4.h"

namespace {

escritor::Nivel SinPaginas(escritor::Nivel n) {
  n.paginas32.clear();
  n.paginas16.clear();
  n.bloque3.resize(16);
  n.muestras.resize(8);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const bool completo = argc == 3 && std::string(argv[2]) == "--completo";
  if (argc != 2 && !completo) {
    std::fprintf(stderr, "uso: varidazir-semillas CARPETA [--completo]\n");
    return 2;
  }
  const std::string carpeta = argv[1];
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> semillas;

  const escritor::Nivel pequeno = escritor::NivelPequeno();
  const escritor::Nivel liviano = SinPaginas(pequeno);
  semillas.emplace_back("nivel_pequeno.tr4", escritor::EscribirNivel(pequeno));
  semillas.emplace_back("nivel_sin_paginas.tr4", escritor::EscribirNivel(liviano));
  semillas.emplace_back("nivel_vacio.tr4", escritor::EscribirNivel(escritor::Nivel{}));

  escritor::Nivel cola = liviano;
  cola.colaCruda = std::vector<std::uint8_t>{2, 0, 0, 0, 1, 2, 3};
  semillas.emplace_back("nivel_cola_rota.tr4", escritor::EscribirNivel(cola));

  // The tail in the later tools' layout under their footer, 370 sound map
  // entries counted (as many as the classic map holds), then bytes after
  // the last section: both must be written back as they were read.
  std::vector<std::uint8_t> colaPosterior(8, 0);  // no entities, no AI objects
  // 370 entries, in the demo data count.
  colaPosterior.insert(colaPosterior.end(), {0x72, 0x01});
  colaPosterior.insert(colaPosterior.end(), 2 * 370, 0x11);
  // No sound details, no sample indices; the trailing bytes and 5 more.
  colaPosterior.insert(colaPosterior.end(), 4 + 4, 0);
  colaPosterior.insert(colaPosterior.end(), 6 + 5, 0x22);
  escritor::Nivel posterior = liviano;
  posterior.colaCruda = colaPosterior;
  posterior.muestras.insert(posterior.muestras.end(), {'N', 'G', 'L', 'E', 16, 0, 0, 0});
  semillas.emplace_back("nivel_cola_posterior.tr4", escritor::EscribirNivel(posterior));

  escritor::Nivel raros = liviano;
  raros.meshes[0].cantidadRectangulos = -3;
  raros.meshes[1].sinAlineacion = true;
  raros.salas[0].vertices = -7;
  semillas.emplace_back("nivel_cuentas_raras.tr4", escritor::EscribirNivel(raros));

  // Rooms the level draws: room 0 with faces, two placed statics and room 1
  // as its alternate; items of LARA, one turned.
  escritor::Nivel conSalas = pequeno;
  escritor::GeometriaSala(conSalas.salas[0],
                          {{0, 0, 0, 0, 0, 0x4210},
                           {1024, 0, 0, 0, 0, 0x7FFF},
                           {1024, -1024, 0, 0, 0, 0x1084},
                           {0, -1024, 0, 0, 0, 0}},
                          {{{0, 1, 2, 3}, 0}, {{0, 1, 2}, 0x8006}},
                          {{512, 0, 512, 0x4000, 0x4210, 10}, {100, 0, 100, 0, 0x1084, 10}});
  conSalas.salas[0].salaAlterna = 1;
  escritor::GeometriaSala(conSalas.salas[1], {{0, 0, 0}, {512, 0, 0}, {0, -512, 0}},
                          {{{0, 1, 2}, 1}});
  conSalas.entidades = escritor::SeccionItems(
      {{.tipo = 0, .sala = 0, .x = 512, .z = 512}, {.tipo = 0, .sala = 1, .angulo = 0x2000}});
  semillas.emplace_back("nivel_salas.tr4", escritor::EscribirNivel(conSalas));

  semillas.emplace_back("datos_pequeno.bin", escritor::EscribirDatosNivel(pequeno));
  semillas.emplace_back("datos_cuentas_raras.bin", escritor::EscribirDatosNivel(raros));
  semillas.emplace_back("meshes_pequeno.bin", escritor::EscribirMeshes(pequeno.meshes));

  if (completo) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> niveles;
    for (const auto& [nombre, bytes] : semillas) {
      if (nombre.size() < 4 || nombre.substr(nombre.size() - 4) != ".tr4") continue;
      for (std::uint8_t profundidad : {0, 1}) {
        std::vector<std::uint8_t> entrada{profundidad};
        entrada.insert(entrada.end(), bytes.begin(), bytes.end());
        niveles.emplace_back(std::to_string(profundidad) + "_" + nombre, std::move(entrada));
      }
    }
    semillas = std::move(niveles);
  }
  for (const auto& [nombre, bytes] : semillas) {
    if (!escritor::GuardarArchivo(carpeta + "/" + nombre, bytes)) {
      std::fprintf(stderr, "varidazir-semillas: no se puede escribir %s/%s\n", carpeta.c_str(),
                   nombre.c_str());
      return 2;
    }
  }
  return 0;
}
