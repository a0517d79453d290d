// Lookups shared by the note, range-geometry and selection code of the
// command layer (not part of its interface).
#pragma once

#include <cstdint>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

struct UdtPage;

namespace zknotes {

inline bool in_kinds(int32_t kind, uint32_t mask) { return kind >= 0 && kind <= 10 && (mask >> kind & 1); }
inline bool is_text(const ContentNode* n) { return n && n->kind == 3; }
inline bool is_group(const ContentNode* n) { return n && (n->kind == 7 || n->kind == 8); }
inline TextRunNode* text_of(ContentNode* n) { return is_text(n) ? reinterpret_cast<TextRunNode*>(n) : nullptr; }
inline const TextRunNode* text_of(const ContentNode* n) {
  return is_text(n) ? reinterpret_cast<const TextRunNode*>(n) : nullptr;
}
inline uint32_t child_count(const ContentNode* n) {
  const auto* g = is_group(n) ? reinterpret_cast<const GroupNode*>(n) : nullptr;
  return g && g->children.items ? g->children.count : 0;
}
inline ContentNode* child_at(const ContentNode* n, uint32_t i) {
  return i < child_count(n) ? static_cast<ContentNode*>(reinterpret_cast<const GroupNode*>(n)->children.items[i])
                            : nullptr;
}
// The class of a node: the kind byte of its owning element (2 a link).
inline int node_class(const ContentNode* n) {
  return n && n->owner ? *static_cast<const uint8_t*>(n->owner) : 0;
}
inline int viewer_type(ZkEngineContext* ctx) {
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  return v ? v->viewer_mode : -1;
}

}  // namespace zknotes
