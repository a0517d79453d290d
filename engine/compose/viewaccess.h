// Small lookups shared by the view page, history and displayed-range code:
// the current item, its flow and composed lines, and the run type groups.
#pragma once

#include <cstdint>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace zkview {

// Null for a missing document, a missing item array or an index outside 0..item_count-1, so
// callers need only this one check.
inline SectionItem* item_of(DocumentRecord* d) {
  if (!d || !d->items || d->current_index < 0 || d->current_index >= d->item_count) return nullptr;
  return d->items[d->current_index];
}
// Passes null through, so flow_of(item_of(d)) and lines_of(item_of(d)) can be written without
// checks in between.
inline ZkContentHeader* flow_of(SectionItem* item) {
  return item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
}
// The composed lines of a text flow item, or null.
inline ZkPtrArray* lines_of(SectionItem* item) {
  ZkContentHeader* f = flow_of(item);
  // Only op_kind 1 may be read as a ZkFlowRecord; the cast below depends on this test.
  if (!f || f->op_kind != 1) return nullptr;
  auto* flow = reinterpret_cast<ZkFlowRecord*>(f);
  return flow->comp_state ? flow->comp_state->lines : nullptr;
}
inline LineRecord* line_numbered(const ZkPtrArray* lines, int64_t number) {
  uint32_t index = 0;
  // The range check must come before the narrowing cast, which would otherwise turn an outside
  // number into that of another line.
  if (!lines || number < INT32_MIN || number > INT32_MAX) return nullptr;
  if (lay_lines_find_number(lines, int32_t(number), &index) != ZK_OK || index >= lines->count) return nullptr;
  return static_cast<LineRecord*>(lines->items[index]);
}
// Null past the end of the list; the line itself must not be null.
inline ContentNode* run_at(const LineRecord* l, uint32_t i) {
  return i < l->runs.items.count ? static_cast<ContentNode*>(l->runs.items.items[i]) : nullptr;
}
inline ContentNode* list_at(const ZkPtrArray& a, uint32_t i) {
  return i < a.count ? static_cast<ContentNode*>(a.items[i]) : nullptr;
}

// Each kind is a bit number in the mask. The 0..10 check comes first because shifting by a
// negative or oversized count is undefined.
inline bool in_mask(int32_t kind, uint32_t mask) { return kind >= 0 && kind <= 10 && (mask >> kind & 1); }
// 0x410 has bits 4 and 10 set, so these two kinds may be cast to ObjectNode.
inline bool is_object(const ContentNode* r) { return in_mask(r->kind, 0x410); }
// Kinds 2, 3, 5, 7, 8 and 9.
inline bool is_text_like(const ContentNode* r) { return in_mask(r->kind, 0x3AC); }
// The text-like kinds without 7; lay_run_visible wants these wholly inside the page along one
// axis.
inline bool is_strict_text(const ContentNode* r) { return in_mask(r->kind, 0x32C); }
inline const ObjectNode* object_of(const ContentNode* r) {
  return r && is_object(r) ? reinterpret_cast<const ObjectNode*>(r) : nullptr;
}
inline bool loaded(const ObjectNode* o) { return o->resource && o->resource->data; }
// A picture of its own: type 4, standing for no other run, with its data.
inline bool is_standalone_picture(const ContentNode* r) {
  const ObjectNode* o = r && r->kind == 4 ? object_of(r) : nullptr;
  return o && !o->link && loaded(o);
}
inline bool has_areas(const RunFrame* f) { return f && f->areas.count > 0; }
// Stricter than has_areas: at least one entry must carry points.
inline bool has_outline(const RunFrame* f) {
  for (uint32_t i = 0; f && i < f->areas.count; ++i) {
    auto* a = static_cast<const FrameArea*>(f->areas.items[i]);
    if (a && a->shape.points && a->shape.point_count > 0) return true;
  }
  return false;
}
inline bool is_float_line(const LineRecord* l) { return (l->runs.flags & 0xC0) != 0; }
inline bool line_holds(const LineRecord* l, const ContentNode* run) {
  for (uint32_t i = 0; i < l->runs.items.count; ++i)
    if (l->runs.items.items[i] == run) return true;
  return false;
}
// Null entries are passed over, and a line without runs answers true.
inline bool only_objects(const LineRecord* l) {
  for (uint32_t i = 0; i < l->runs.items.count; ++i) {
    auto* r = static_cast<const ContentNode*>(l->runs.items.items[i]);
    if (r && !is_object(r)) return false;
  }
  return true;
}
// A line's block extent for rectangle walks: its six block fields.
inline int64_t line_extent(const LineRecord* l) {
  // Widening the first term makes the whole sum 64-bit, so large fields cannot overflow an int.
  return int64_t(l->spacing_before) + l->offset + l->extra_before + l->spacing_after + l->extra_after +
         l->runs.height;
}

}  // namespace zkview
