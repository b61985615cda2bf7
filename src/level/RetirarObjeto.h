// RetirarObjeto: a moveable or static taken out of a level, with the records
// only it uses, before another takes its slot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "level/CopiarObjeto.h"
#include "level/trNivel.h"
#include "level/trObjetos.h"

// Takes object `indice` (its place in the moveables or statics of `nivel`)
// out of `nivel`: its record, its animations, and the state changes,
// dispatches, command words, pointers, tree words and meshes no other object
// uses (the mesh at offset 0 always stays); its keyframes when no other
// moveable's frame offset and no other animation's keys lie in them. Every
// index past what left moves down. Adds the meshes that left to
// `*meshesRetirados`. False with `*fallo` (ReferenciaFuera, in the target),
// leaving `nivel` as it was, when an animation or dispatch of another
// moveable leads into its animations.
bool RetirarObjeto(trNivel* nivel, trTipoObjeto tipo, std::size_t indice,
                   std::uint32_t* meshesRetirados, trFalloCopia* fallo);
