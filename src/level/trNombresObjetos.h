// trNombresObjetos: the names of TR4 object IDs, the slot names level
// builders use (the table in trNombresObjetosTabla.cpp).
#pragma once

#include <cstdint>
#include <string>

// The name of moveable object ID `id` (e.g. 0 "LARA", 8 "LARA_SKIN", 176
// "PUZZLE_ITEM2"), or "ID_<id>" past the table (IDs 0-519). Any value is
// accepted.
std::string NombreMovible(std::uint32_t id);

// The name of static object ID `id` (e.g. 0 "PLANT0", 10 "FURNITURE0", 60
// "EXTRA00"), or "ID_<id>" past the table (IDs 0-159). Any value is accepted.
std::string NombreEstatico(std::uint32_t id);
