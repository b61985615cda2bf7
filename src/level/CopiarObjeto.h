// CopiarObjeto: moveables and statics of one level record copied into
// another, whole, so that the target still reads whole and draws the copy
// exactly as the source does.
//
//   trNivel origen, destino, salida;                 // both read whole
//   trPedidoCopia pedido{.objetos = {{trTipoObjeto::Movible, 91}}};
//   trInformeCopia informe;
//   trFalloCopia fallo;
//   if (!CopiarObjetos(origen, destino, pedido, &salida, &informe, &fallo))
//     std::fprintf(stderr, "%s\n", TextoFalloCopia(fallo).c_str());
//
// What travels with a moveable (every index rebased into the target):
//   meshes       each piece's mesh, its face textures renumbered; a mesh is
//                appended to the mesh data (4-byte aligned) unless the
//                target already holds one byte for byte, which is then
//                shared; its pointers are appended to the pointer array
//   tree         its nodes, appended to the mesh-tree words
//   animations   inserted where its ID's place in the moveables puts them
//                (a moveable's animations run up to the next moveable's
//                first), so every animation index of the target at or past
//                that point moves up with them: moveables' first animation,
//                animations' next animation, dispatches' next animation
//   the rest     its state changes, dispatches, command words and keyframe
//                words (from its frame offset up to where the next stored
//                animation starts, so a key stored past the last one read
//                comes along), appended; frame numbers stay as stored
//   sounds       see SonidosCopiados.h
// A static brings its record, its mesh and its textures the same way.
// Textures: see TexturasCopiadas.h (appended object textures on new object
// pages, bump pages moved up).
//
// A slot the target already has is replaced: the old moveable's
// animations, state changes, dispatches and command words leave, and so
// do its keyframes unless another moveable's frame offset or another
// animation's keys lie in them; its pointers, tree words and meshes leave
// where no other object uses them (the mesh at offset 0, which many
// objects use as an empty piece, always stays). Its object textures stay
// (rooms, animated textures and later tools refer to them by index). Every
// index past what left moves down with it. A free slot is added in ID order.
//
// A moveable without animations takes the target LARA's frame offset (0
// without a LARA), as the real levels' moveables without animations do; its
// keys are never read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/trNivel.h"
#include "level/trObjetos.h"

struct trObjetoPedido {
  trTipoObjeto tipo = trTipoObjeto::Movible;
  std::uint32_t id = 0;  // in the source
};

struct trPedidoCopia {
  // Copied in this order, each into the slot of its own ID.
  std::vector<trObjetoPedido> objetos;
  // With exactly one object: the slot it goes into instead of its own ID.
  std::optional<std::uint32_t> como;
};

// One object as it was copied.
struct trObjetoCopiado {
  trTipoObjeto tipo = trTipoObjeto::Movible;
  std::uint32_t idOrigen = 0;
  std::uint32_t idDestino = 0;
  bool reemplazado = false;             // the target had the slot
  std::uint32_t meshesNuevos = 0;       // meshes appended for its pieces
  std::uint32_t meshesCompartidos = 0;  // pieces given a mesh already there byte for byte
  std::uint32_t animaciones = 0;
};

// What a copy added to the target.
struct trInformeCopia {
  std::vector<trObjetoCopiado> objetos;
  std::uint32_t paginas = 0;          // object pages appended (32 and 16 bits)
  std::uint32_t objetosTextura = 0;   // object textures appended
  std::uint32_t meshes = 0;           // meshes appended to the mesh data
  std::uint32_t meshesRetirados = 0;  // meshes of replaced objects that left
  // Sound IDs the copied moveables play: brought from the source (its map
  // entry, details and samples), kept as the target maps them, or mapped by
  // neither level.
  std::vector<std::uint16_t> sonidosAgregados;
  std::vector<std::uint16_t> sonidosConservados;
  std::vector<std::uint16_t> sonidosSinMapa;
  std::uint32_t detallesSonido = 0;  // sound details appended
  std::uint32_t muestras = 0;        // samples appended
  // Bytes the target grew by (negative when replacing took more away): the
  // inflated page chunks (1 and 2), the level data block, the sample block.
  std::int64_t bytesPaginas = 0;
  std::int64_t bytesDatos = 0;
  std::int64_t bytesMuestras = 0;
  // When LARA (0) is copied: the moveable IDs she is drawn and animated with
  // (LARA_SKIN 8, LARA_SKIN_JOINTS 9, the weapon animations 1-7) that the
  // copy leaves out, for a warning; the copy takes exactly what it is given.
  std::vector<std::uint32_t> relacionadosFuera;
};

// Why a copy was refused.
enum class trMotivoCopia : std::uint8_t {
  SinObjetos,           // nothing asked for
  ComoConVarios,        // `como` with `valor` objects
  MismaRanura,          // two objects go into slot `id`
  NivelConAdvertencia,  // the source (`enOrigen`) or the target was read with a warning
  IdAusente,            // the source has no `tipo` `id`
  RanuraPosterior,      // slot `id` is a later tools' one and the target lacks their footer
  RanuraFuera,          // slot `id` is past the slot table (`limite` slots)
  Desborde,             // `campo` would hold `valor`, past its `limite`
  SonidoFueraDelMapa,   // sound `valor` of moveable `id`: the target's map has `limite` entries
  MuestraAusente,       // sound `valor`'s samples run past the source's `limite`
  ReferenciaFuera,      // animation `valor` of `id` (source, or target for a replaced one)
                        // leads to an animation outside its moveable's
  ObjetoRoto,           // `id` cannot be followed whole in the source: `detalle` says where
  TexturaAusente,       // a face of `id` names object texture `valor`, past the source's `limite`
  PaginaAusente,        // source object texture `valor` lies past the `limite` pages it holds
  PaginasIncompletas,   // a page chunk (`campo`) of the source or target holds `valor`
                        // bytes, fewer than its `limite` pages need
};

struct trFalloCopia {
  trMotivoCopia motivo = trMotivoCopia::SinObjetos;
  trTipoObjeto tipo = trTipoObjeto::Movible;
  std::uint32_t id = 0;
  bool enOrigen = true;
  std::string_view campo;  // always a static string
  std::uint64_t valor = 0;
  std::uint64_t limite = 0;
  // NivelConAdvertencia: the level's warning; ObjetoRoto: what could not be
  // followed (trProblemaObjeto::Texto).
  std::string detalle;
};

// Copies the objects of `pedido` from `origen` into a copy of `destino` and
// stores it in `*resultado` (which may be `destino` itself). Both levels must
// have been read whole (LeerNivel, chunks 1 and 2 still inflated). Returns
// true and fills `*informe` (when given) on success; returns false, leaving
// `*resultado` as it was and filling `*fallo` (when given), on any refusal
// (see trMotivoCopia). Neither level is changed otherwise. Counts of the
// sections it changes are set from their vectors. Allocation failure
// propagates as std::bad_alloc.
bool CopiarObjetos(const trNivel& origen, const trNivel& destino, const trPedidoCopia& pedido,
                   trNivel* resultado, trInformeCopia* informe = nullptr,
                   trFalloCopia* fallo = nullptr);

// The refusal in Spanish, naming the object and the limit ("el movible DOG
// (91): el índice de su primera animación sería 65540, más de 65535").
std::string TextoFalloCopia(const trFalloCopia& fallo);

// "movible" / "estático", the name and the ID: "movible DOG (91)".
std::string TextoObjeto(trTipoObjeto tipo, std::uint32_t id);
