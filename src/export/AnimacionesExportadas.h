// Clips of an export: samples over time of the rotation and translation of
// animated nodes, first in the game's space and units (what a moveable's
// animations give, AnimacionesDeMovible) and then in the exported space
// (what the glTF writer writes), with what the game's animation record says
// of each clip.
//
// A clip's samples are played LINEAR: translations between two samples
// linearly, rotations by spherical interpolation. In the exported space every
// rotation sample's sign is chosen so that consecutive samples have a
// non-negative dot product, so every player, whether it interpolates along
// the arc or component by component, turns the short way.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "level/trAnimaciones.h"

struct EscenaExportada;

// The fields of the game's animation a clip comes from, as the level stores
// them (frame numbers absolute, next animation a level index, speed and
// accel in 16.16 fixed point).
struct DatosAnimacion {
  std::uint32_t indice = 0;
  std::uint16_t estado = 0;
  std::uint16_t primerCuadro = 0;
  std::uint16_t siguienteAnimacion = 0;
  std::uint16_t siguienteCuadro = 0;
  std::uint8_t ritmo = 0;
  std::int32_t velocidad = 0;
  std::int32_t aceleracion = 0;
  std::vector<trCambioDeEstado> cambiosEstado;
  std::vector<trComandoAnimacion> comandos;
};

// One node's samples in the game's space: translations in game units (as
// NodoExportado::traslacion), rotations as unit quaternions (x, y, z, w).
// Each is empty or holds one value per time of its clip.
struct CanalExportado {
  int nodo = 0;  // index in the export's node list
  std::vector<std::array<double, 3>> traslaciones;
  std::vector<std::array<double, 4>> rotaciones;
};

struct AnimacionExportada {
  std::string nombre;
  std::vector<double> tiempos;  // seconds, strictly increasing, at least one
  std::vector<CanalExportado> canales;
  DatosAnimacion datos;
};

// The same in the exported space, as floats ready for the file: three
// floats per translation sample, four per rotation sample.
struct CanalEscena {
  int nodo = 0;
  std::vector<float> traslaciones;
  std::vector<float> rotaciones;
};

struct AnimacionEscena {
  std::string nombre;
  std::vector<float> tiempos;
  std::vector<CanalEscena> canales;
  DatosAnimacion datos;
};

// Appends `animaciones` to `escena` (built by ConstruirEscena from the same
// node list) in the exported space: points by PuntoExportado at `escala`,
// rotations by RotacionExportada with their signs made continuous. False
// with a Spanish reason, leaving the scene's clips as they were, when a clip
// has no times, times that do not increase, no channel with samples, a node the scene does not
// have, or a channel whose sample count is not its clip's.
bool AgregarAnimaciones(const std::vector<AnimacionExportada>& animaciones, double escala,
                        EscenaExportada* escena, std::string* motivo);
