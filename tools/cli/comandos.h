// The commands of varidazir-cli. Each lives in its own file and is listed in
// the dispatch table of main.cpp.
#pragma once

#include <charconv>
#include <string>
#include <system_error>
#include <vector>

// Exit codes shared by every command.
constexpr int kSalidaBien = 0;
constexpr int kSalidaFallo = 2;  // usage error, unreadable or refused input

// Reads the whole of `texto` as a number, the same way in every locale.
template <typename T>
bool Numero(const std::string& texto, T* valor) {
  const char* fin = texto.data() + texto.size();
  auto [p, error] = std::from_chars(texto.data(), fin, *valor);
  return error == std::errc() && p == fin;
}

struct Comando {
  const char* nombre;
  const char* uso;    // the arguments after the command's name, for the usage line
  const char* ayuda;  // what it does and each option, for --help; ends with a newline
  // Runs with the arguments that follow the command's name; returns the exit
  // code. Output on stdout, one-line errors on stderr.
  int (*ejecutar)(const std::vector<std::string>& argumentos);
};

// info [--json] NIVEL.tr4: container fields, section counts, pages, the
// meshes of a level and the moveables and statics that use them.
int ComandoInfo(const std::vector<std::string>& argumentos);

// render NIVEL.tr4 (--mesh N | --moveable ID | --static ID) --out FILE.png
// [...]: one frame of mesh N drawn as the viewer draws it, or of the first
// object of that ID drawn whole by the object frame, written as PNG; its
// path on stdout.
int ComandoRender(const std::vector<std::string>& argumentos);

// export NIVEL.tr4 (--mesh N | --moveable ID | --static ID) --out
// FILE.glb|.gltf|.obj [...]: a mesh or an object as glTF 2.0 or OBJ with a
// texture atlas of the regions it uses; unlit materials unless --lit. --all --out DIR: one .glb per
// moveable and static; exit 2 when any of them could not be placed (the
// others are written), or at once, with one message, when a file cannot be
// written. The paths written go to stdout, then "omitidos: N triángulos de
// área cero" when triangles of zero area were left out.
int ComandoExport(const std::vector<std::string>& argumentos);

// sheet NIVEL.tr4 --out SHEET.png [--columns N] [--tile PX]: every mesh
// fitted in its tile on magenta, its index under it; the sheet's path on
// stdout.
int ComandoSheet(const std::vector<std::string>& argumentos);

// save NIVEL.tr4 --out OTRO.tr4: the level read and written back whole
// (EscribirNivel); exit 2 with the reason, nothing written, when it cannot
// be read or written faithfully.
int ComandoSave(const std::vector<std::string>& argumentos);
