// Queries over the entries of a flow cursor and the object nodes of a page.
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

ObjCursorEntry* entry(const ZkFlowCursor* c, uint32_t i) {
  if (!c || !c->entries.items || i >= c->entries.count) return nullptr;
  return static_cast<ObjCursorEntry*>(c->entries.items[i]);
}

ObjCursorEntry* first_hit(ZkEngineContext* ctx, const ZkFlowCursor* c, int32_t a, int32_t b) {
  if (!c) return nullptr;
  for (uint32_t i = 0; i < c->entries.count; ++i) {
    ObjCursorEntry* e = entry(c, i);
    if (!e) continue;
    // An entry without extent stands for the whole page.
    if (e->part.width == 0 || e->part.height == 0) return e;
    if (obj_hit_part_contains(ctx, &e->part, a, b) == 1) return e;
  }
  return nullptr;
}

}  // namespace

int32_t eng_cursor_find_entry(const ZkFlowCursor* c, const void* part) {
  if (!c || !part) return -1;
  for (uint32_t i = 0; i < c->entries.count; ++i) {
    ObjCursorEntry* e = entry(c, i);
    if (e && &e->part == part) return static_cast<int32_t>(i);
  }
  return -1;
}

void* eng_cursor_entry_at(const ZkFlowCursor* c, uint32_t index) {
  ObjCursorEntry* e = entry(c, index);
  return e ? &e->part : nullptr;
}

void* eng_cursor_first_hit(ZkEngineContext* ctx, const ZkFlowCursor* c, int32_t a, int32_t b) {
  ObjCursorEntry* e = first_hit(ctx, c, a, b);
  return e ? &e->part : nullptr;
}

void* eng_cursor_first_hit_data(ZkEngineContext* ctx, const ZkFlowCursor* c, int32_t a, int32_t b) {
  ObjCursorEntry* e = first_hit(ctx, c, a, b);
  return e ? e->data : nullptr;
}

int eng_node_has_child_objects(const ContentNode* node) {
  if (!node || (node->kind != 4 && node->kind != 10)) return 0;
  const ObjectChild* child = reinterpret_cast<const ObjectNode*>(node)->child;
  if (!child || !child->entries.items) return 0;
  for (uint32_t i = 0; i < child->entries.count; ++i) {
    auto* e = static_cast<const ObjectChildEntry*>(child->entries.items[i]);
    if (e && e->linked_object) return 1;
  }
  return 0;
}
