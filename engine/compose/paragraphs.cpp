// Paragraph blocks of a composed flow and the upkeep of its line array:
// moving and renumbering lines, refitting object lines, giving up the
// paragraphs at the edges of the composed range.
#include <algorithm>

#include "engine/compose/objplace_internal.h"
#include "engine/objects/zkobjects.h"

namespace {

LineRecord* line_at(const ZkPtrArray* a, uint32_t i) {
  return a && a->items && i < a->count ? static_cast<LineRecord*>(a->items[i]) : nullptr;
}

const BlockRecord* block_of(const ZkFlowRecord* f, int32_t index) {
  return f && f->blocks && index >= 1 && index <= f->block_count ? f->blocks[index - 1] : nullptr;
}

int32_t level_of(const BlockRecord* b) { return b->level == 0 ? 1 : b->level; }

// Gives a composed paragraph up: its placement, its lines' composition.
int give_up(ZkEngineContext* ctx, ZkFlowRecord* f, int32_t index) {
  BlockRecord* b = f->blocks[index - 1];
  if (!b || !b->loaded) return ZK_OK;
  if (f->object_place) {
    if (int r = lay_objplace_unplace_block(ctx, f, b); r != ZK_OK) return r;
  }
  if (int r = obj_block_release(ctx, b); r != ZK_OK) return r;
  b->loaded = 0;
  return ZK_OK;
}

}  // namespace

int lay_para_of_line(const void*, const ZkFlowRecord* f, int32_t number, int32_t forward, int32_t* out) {
  if (!f || !out) return ZK_ERR_GENERAL;
  *out = -2;
  const int32_t count = f->block_count;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = forward ? k + 1 : count - k;
    const BlockRecord* b = block_of(f, i);
    if (b && b->loaded && b->first_line <= number && number <= b->last_line) return *out = i, ZK_OK;
  }
  return ZK_ERR_GENERAL;
}

int lay_lines_move(ZkEngineContext* ctx, ZkFlowRecord* f, ZkPtrArray* lines, uint32_t from, uint32_t to) {
  if (!ctx || !lines || from >= lines->count || to >= lines->count) return ZK_ERR_GENERAL;
  if (from == to) return ZK_OK;
  LineRecord* moved = line_at(lines, from);
  LineRecord* other = line_at(lines, to);
  const int32_t start = moved->number, other_number = other->number;
  eng_array_remove_at(lines, from);
  if (int r = eng_array_insert_at(ctx, lines, to, moved); r != ZK_OK) return r;
  // Numbers stay consecutive from the moved line's old number.
  if (to < from) {
    for (uint32_t i = from + 1; i-- > to;) line_at(lines, i)->number = start - static_cast<int32_t>(from - i);
  } else {
    for (uint32_t i = from; i <= to; ++i) line_at(lines, i)->number = start + static_cast<int32_t>(i - from);
  }
  int32_t pa = -2, pb = -2;
  if (f && lay_para_of_line(ctx, f, start, 1, &pa) == ZK_OK && lay_para_of_line(ctx, f, other_number, 1, &pb) == ZK_OK &&
      pa != pb) {
    f->blocks[pa - 1]->joined = 1;
    f->blocks[pb - 1]->joined = 1;
  }
  return ZK_OK;
}

int lay_lines_three_check(ZkEngineContext*, ZkPtrArray* lines) {
  if (!lines) return ZK_ERR_GENERAL;
  if (lines->count != 3) return ZK_OK;
  LineRecord* a = line_at(lines, 0);
  LineRecord* b = line_at(lines, 1);
  LineRecord* c = line_at(lines, 2);
  if (!a || !b || !c) return ZK_ERR_GENERAL;
  const bool a_ok = a->runs.items.count == 0 && (a->spacing_before || a->spacing_after);
  const bool c_ok = c->runs.items.count == 0 && !c->spacing_before && !c->spacing_after;
  if (a_ok && c_ok && (b->runs.flags & 0x20)) b->spacing_before = 0;
  return ZK_OK;
}

int lay_lines_refit_objects(ZkEngineContext* ctx, ZkFlowRecord* f, ZkPtrArray* lines) {
  if (!ctx || !f) return ZK_ERR_GENERAL;
  if (!f->object_place || !lines || !lines->count) return ZK_OK;
  for (uint32_t i = 0; i < lines->count; ++i) {
    LineRecord* l = line_at(lines, i);
    if (!l) return ZK_ERR_GENERAL;
    l->extra_before = 0;
    l->runs.kind &= static_cast<uint8_t>(~0x10);
  }
  // Paragraphs get their saved line numbers back.
  for (int32_t i = 1; i <= f->block_count; ++i) {
    BlockRecord* b = f->blocks ? f->blocks[i - 1] : nullptr;
    if (!b) continue;
    if (b->saved_first_line != INT32_MIN) b->first_line = b->saved_first_line;
    if (b->saved_last_line != INT32_MIN) b->last_line = b->saved_last_line;
  }
  return ZK_OK;
}

int lay_flow_scan_blocks(ZkEngineContext* ctx, ZkFlowRecord* f) {
  if (!ctx || !f || !f->comp_state || !f->blocks) return ZK_ERR_GENERAL;
  CompositionState* st = f->comp_state;
  int32_t first = st->first_para, last = st->last_para;
  if (first < 1 || last < first || last > f->block_count) return ZK_OK;
  for (int32_t i = first; i <= last; ++i) {
    const BlockRecord* b = block_of(f, i);
    if (b && b->level < 0) return ZK_ERR_GENERAL;
  }
  // From the start: lone paragraphs go (a joined run goes together, kept
  // paragraphs stay); a group stops the walk and stays whole.
  int32_t i = first;
  while (i <= last) {
    const BlockRecord* b = block_of(f, i);
    if (!b || level_of(b) >= 2) break;
    int32_t end = i;
    while (end < last && block_of(f, end)->joined && block_of(f, end + 1) && level_of(block_of(f, end + 1)) < 2) ++end;
    bool kept = false;
    for (int32_t k = i; k <= end; ++k) kept = kept || block_of(f, k)->keep;
    if (kept || end == last) break;
    for (int32_t k = end; k >= i; --k) {
      if (int r = give_up(ctx, f, k); r != ZK_OK) return r;
    }
    i = end + 1;
  }
  // From the end likewise; a joined predecessor keeps the run whole.
  int32_t j = last;
  while (j >= i) {
    BlockRecord* b = f->blocks[j - 1];
    if (!b) break;
    if (level_of(b) >= 2) break;
    int32_t start = j;
    while (start > i && block_of(f, start - 1)->joined && level_of(block_of(f, start - 1)) < 2) --start;
    bool kept = false;
    for (int32_t k = start; k <= j; ++k) kept = kept || block_of(f, k)->keep;
    if (kept || start == i) break;
    for (int32_t k = j; k >= start; --k) {
      if (int r = give_up(ctx, f, k); r != ZK_OK) return r;
    }
    j = start - 1;
  }
  while (i <= j && !(block_of(f, i) && block_of(f, i)->loaded)) ++i;
  while (j >= i && !(block_of(f, j) && block_of(f, j)->loaded)) --j;
  if (i <= j) {
    st->first_para = i;
    st->last_para = j;
  }
  return ZK_OK;
}
