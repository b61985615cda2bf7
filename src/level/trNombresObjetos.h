// trNombresObjetos: the well-known names of TR4 object IDs.
#pragma once

#include <cstdint>
#include <string>

// The name of moveable object ID `id` (e.g. 0 "LARA", 8 "LARA_SKIN"), or
// "ID_<id>" when the ID has no known name. Any value is accepted.
std::string NombreMovible(std::uint32_t id);

// The name of static object ID `id` (e.g. 0 "PLANT0", 10 "FURNITURE0"), or
// "ID_<id>" when the ID has no known name. Any value is accepted.
std::string NombreEstatico(std::uint32_t id);
