// Small checked accessors over run and line arrays shared by the line
// building code of this layer (not part of its interface).
#pragma once

#include <cstdint>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace zkline {

inline ContentNode* run_at(const ZkPtrArray* a, int64_t i) {
  return a && a->items && i >= 0 && i < a->count ? static_cast<ContentNode*>(a->items[i]) : nullptr;
}

inline LineRecord* line_at(ZkPtrArray* lines, int64_t i) {
  return lines && lines->items && i >= 0 && i < lines->count ? static_cast<LineRecord*>(lines->items[i]) : nullptr;
}

// Index of a line in its array, -1 when it is not there.
inline int64_t index_of(const ZkPtrArray* lines, const LineRecord* line) {
  if (!lines || !line) return -1;
  for (uint32_t i = 0; i < lines->count; ++i)
    if (lines->items[i] == line) return i;
  return -1;
}

// An object floated to the line start or end.
inline bool floated(const ContentNode* r) {
  return r && (r->kind == NODE_OBJECT || r->kind == NODE_MEDIA) && (reinterpret_cast<const ObjectNode*>(r)->placement & 0x03) != 0;
}

inline int64_t inline_start(const ContentNode* r) { return int64_t{r->inline_offset} + r->extra; }
inline int64_t inline_end(const ContentNode* r) { return inline_start(r) + r->inline_extent; }

// The abort poll: true (and -253 in the viewer) when the work must stop.
inline bool aborted(ZkEngineContext* ctx) {
  if (!obj_viewer_busy_check(ctx)) return false;
  if (ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
  return true;
}

// A run's block offset from the line's depth. The base runs of a ruby group
// stand on the line like any run and take theirs the same way; its
// readings keep offsets relative to the group.
inline void set_block_offset(ContentNode* r, int32_t depth) {
  r->cross_offset = eng_saturate16(int32_t{r->baseline_shift} + depth);
  if (r->kind != NODE_RUBY) return;
  const ZkPtrArray& bases = reinterpret_cast<GroupNode*>(r)->children;
  for (uint32_t i = 0; i < bases.count; ++i)
    if (ContentNode* b = run_at(&bases, i)) b->cross_offset = eng_saturate16(int32_t{b->baseline_shift} + depth);
}

// Layout flag bits that reserve ruby room on either side of a line.
inline constexpr uint32_t kRubySides = 0x02 | 0x04 | 0x10 | 0x20;

// The block room the line's ruby readings take before the line: the tallest
// reading and the gap that parts it from its group (zero without ruby).
int32_t ruby_room_before(const LineRecord* line, bool vertical);

}  // namespace zkline
