// Queries over a flow's blocks and composed lines: the block of a position,
// marks over block and line ranges, line tests and page alignment.
#include <utility>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

bool is_text(const ZkFlowRecord* f) { return f && (f->header.kind_flags & 1); }

const ZkPtrArray* lines_of(const ZkFlowRecord* f) {
  return f && f->comp_state && f->comp_state->lines ? f->comp_state->lines : nullptr;
}

LineRecord* line_at(const ZkPtrArray* lines, uint32_t i) {
  return static_cast<LineRecord*>(eng_ptrarray_get(lines, i));
}

// Index of the line that starts at the position, or -2.
int32_t line_index(const ZkPtrArray* lines, int32_t position) {
  for (uint32_t i = 0; lines && i < lines->count; ++i) {
    LineRecord* l = line_at(lines, i);
    if (l && l->text_first == position) return static_cast<int32_t>(i);
  }
  return -2;
}

// The block's range [start, end) from the ends table when the flow has
// one, else from the entry.
int block_range(ZkEngineContext* ctx, ZkFlowRecord* f, uint16_t k, int64_t* start, int64_t* end) {
  BlockRecord* b = eng_flow_block_at(ctx, f, k);
  if (!b) return ZK_ERR_GENERAL;
  if (f->block_ends) {
    auto known = [&](uint16_t d) {
      if (f->block_ends[d - 1] == 0 &&
          (f->flow_kind == 785 || f->flow_kind == 786 || f->flow_kind == 792))
        obj_flow_position_load(ctx, f, d);
      return f->block_ends[d - 1];
    };
    *start = k > 1 ? known(static_cast<uint16_t>(k - 1)) : b->start;
    *end = known(k);
    if (*end == 0 || (k > 1 && *start == 0)) return ZK_ERR_GENERAL;
  } else {
    *start = b->start;
    *end = int64_t(b->start) + b->length;
  }
  return ZK_OK;
}

}  // namespace

BlockRecord* eng_flow_block_at(ZkEngineContext* ctx, ZkFlowRecord* f, uint16_t k) {
  if (!is_text(f) || !f->blocks || k < 1 || k > f->block_count) return nullptr;
  if (!f->blocks[k - 1]) {
    if (f->flow_kind != 786 && f->flow_kind != 792) return nullptr;
    if (obj_flow_block_load(ctx, f, k) != ZK_OK) return nullptr;
  }
  return f->blocks[k - 1];
}

int eng_flow_compare_position(ZkEngineContext* ctx, ZkFlowRecord* f, int32_t p, uint16_t k, int32_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  int64_t start = 0, end = 0;
  if (block_range(ctx, f, k, &start, &end) != ZK_OK) return ZK_ERR_GENERAL;
  if (start < 0) *out = 1;  // an empty block holds nothing
  else if (p == start || (p > start && p < end)) *out = 0;
  else *out = p < start ? -1 : 1;
  return ZK_OK;
}

int32_t eng_flow_find_block(ZkEngineContext* ctx, ZkFlowRecord* f, int32_t p, uint16_t first, uint16_t end) {
  if (!f || first < 1 || end <= first) return -1;
  int32_t c = 0;
  if (eng_flow_compare_position(ctx, f, p, first, &c) != ZK_OK || c < 0) return -1;
  if (c == 0) return first;
  uint16_t last = static_cast<uint16_t>(end - 1);
  if (last == first) return -1;
  if (eng_flow_compare_position(ctx, f, p, last, &c) != ZK_OK || c > 0) return -1;
  if (c == 0) return last;
  int32_t lo = first + 1, hi = last - 1;
  while (lo <= hi) {
    int32_t mid = static_cast<int32_t>((static_cast<uint32_t>(lo) + static_cast<uint32_t>(hi)) / 2);
    if (eng_flow_compare_position(ctx, f, p, static_cast<uint16_t>(mid), &c) != ZK_OK) return -1;
    if (c == 0) return mid;
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return -1;
}

int eng_flow_block_of_position(ZkEngineContext* ctx, ZkFlowRecord* f, int32_t* position, int32_t* out) {
  if (!f || !position || !out) return ZK_ERR_GENERAL;
  *out = -1;
  if (!f->header.body) return ZK_ERR_GENERAL;  // the body is loaded by the page-object layer
  int32_t k = eng_flow_find_block(ctx, f, *position, 1, static_cast<uint16_t>(f->block_count + 1));
  if (k > 0) {
    *out = k;
    return ZK_OK;
  }
  DocumentRecord* d = eng_current_document(ctx);
  BlockRecord* first = d && d->block_fallback ? eng_flow_block_at(ctx, f, 1) : nullptr;
  if (!first) return ZK_ERR_GENERAL;
  *position = first->start;
  *out = 1;
  return ZK_OK;
}

int eng_flow_mark_blocks(ZkEngineContext* ctx, ZkFlowRecord* f, int32_t a, int32_t b) {
  if (!is_text(f) || !f->comp_state) return ZK_ERR_GENERAL;
  int32_t lo = f->comp_state->first_para, hi = f->comp_state->last_para;
  if (lo < 1 || hi < lo || hi > f->block_count) return ZK_ERR_GENERAL;
  auto meets = [&](BlockRecord* blk) { return blk && blk->last_line_pos >= a && blk->first_line_pos <= b; };
  int32_t first = -1, last = -1;
  for (int32_t k = lo; k <= hi; ++k) {
    BlockRecord* blk = eng_flow_block_at(ctx, f, static_cast<uint16_t>(k));
    if (meets(blk)) {
      if (first < 0) first = k;
      last = k;
      blk->mark = kBlockTouched;
    } else if (first >= 0) {
      break;
    }
  }
  if (first < 0) return ZK_ERR_GENERAL;
  // Joined blocks are recomposed together.
  if (!(eng_flow_block_at(ctx, f, static_cast<uint16_t>(first))->flags & 4)) {
    for (int32_t k = first - 1; k >= lo; --k) {
      BlockRecord* blk = eng_flow_block_at(ctx, f, static_cast<uint16_t>(k));
      if (!blk) break;
      blk->mark = kBlockTouched;
      first = k;
      if (!blk->joined) break;
    }
  }
  if (!(eng_flow_block_at(ctx, f, static_cast<uint16_t>(last))->flags & 2)) {
    for (int32_t k = last + 1; k <= hi; ++k) {
      BlockRecord* blk = eng_flow_block_at(ctx, f, static_cast<uint16_t>(k));
      if (!blk) break;
      blk->mark = kBlockTouched;
      last = k;
      if (!blk->joined) break;
    }
  }
  if (f->header.source) {
    f->header.source->dirty_first = first;
    f->header.source->dirty_last = last;
  }
  return ZK_OK;
}

int eng_layout_mark_regions(ZkLayoutTable* layout, int32_t a, int32_t b) {
  if (!layout) return ZK_ERR_GENERAL;
  const ZkPtrArray* r = &layout->regions;
  auto holding = [&](int32_t p) -> uint32_t {
    for (uint32_t i = 0; i < r->count; ++i) {
      auto* g = static_cast<ZkLayoutRegion*>(eng_ptrarray_get(r, i));
      if (g && p >= g->first_pos && p <= g->last_pos) return i;
    }
    return 0;
  };
  uint32_t from = holding(a), to = holding(b);
  if (from > to) std::swap(from, to);
  for (uint32_t i = from; i <= to && i < r->count; ++i)
    if (auto* g = static_cast<ZkLayoutRegion*>(eng_ptrarray_get(r, i))) g->state = 3;
  return ZK_OK;
}

int eng_layout_drop_regions(ZkEngineContext* ctx, ZkLayoutTable* layout) {
  if (!layout) return ZK_ERR_GENERAL;
  while (layout->regions.count) {
    auto* g = static_cast<ZkLayoutRegion*>(eng_array_pop(&layout->regions));
    if (g && obj_region_release(ctx, g) != ZK_OK) return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

int eng_flow_blocks_reinit(ZkEngineContext* ctx, ZkFlowRecord* f) {
  if (!f) return ZK_ERR_GENERAL;
  for (uint32_t k = 0; f->blocks && k < f->block_count; ++k)
    if (f->blocks[k] && obj_block_reinit(ctx, f->blocks[k]) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}

int eng_flow_last_line_pos(const ZkFlowRecord* f, int32_t* out) {
  const ZkPtrArray* lines = lines_of(f);
  if (!out || !lines || !lines->count) return ZK_ERR_GENERAL;
  *out = line_at(lines, lines->count - 1)->text_first;
  return ZK_OK;
}

int eng_flow_first_line_pos(const ZkFlowRecord* f, int32_t* out) {
  const ZkPtrArray* lines = lines_of(f);
  if (!out || !lines || !lines->count) return ZK_ERR_GENERAL;
  *out = line_at(lines, 0)->text_first;
  return ZK_OK;
}

int eng_flow_position_composed(const ZkFlowRecord* f, int32_t p, uint32_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = 0;
  int32_t first = 0, last = 0;
  if (eng_flow_first_line_pos(f, &first) != ZK_OK || eng_flow_last_line_pos(f, &last) != ZK_OK)
    return ZK_ERR_GENERAL;
  *out = p >= first && p <= last ? 1 : 0;
  return ZK_OK;
}

LineRecord* eng_flow_line_at_position(const ZkFlowRecord* f, int32_t p) {
  const ZkPtrArray* lines = lines_of(f);
  int32_t i = line_index(lines, p);
  return i < 0 ? nullptr : line_at(lines, static_cast<uint32_t>(i));
}

int eng_flow_lines_have_flag(const ZkFlowRecord* f, int32_t a, int32_t b, uint8_t mask, uint32_t* out) {
  if (!f || !out) return ZK_ERR_GENERAL;
  *out = 0;
  if (!is_text(f)) {
    *out = 1;
    return ZK_OK;
  }
  const ZkPtrArray* lines = lines_of(f);
  int32_t i = line_index(lines, a), j = line_index(lines, b);
  if (i < 0 || j < 0) return ZK_ERR_GENERAL;
  if (i > j) std::swap(i, j);
  for (int32_t k = i; k <= j; ++k)
    if (line_at(lines, static_cast<uint32_t>(k))->page_flags & mask) *out = 1;
  return ZK_OK;
}

int eng_flow_line_ends_at(ZkEngineContext* ctx, const ZkFlowRecord* f, int32_t a, int32_t b, int32_t offset) {
  if (!f) return ZK_ERR_GENERAL;
  uint32_t flagged = 0;
  if (eng_flow_lines_have_flag(f, a, b, 1, &flagged) != ZK_OK || !flagged) return 0;
  LineRecord* l = eng_flow_line_at_position(f, a);
  uint32_t at = 0;
  (void)ctx;
  return l && lay_line_offset_at_start(f, l->number, offset, &at) == ZK_OK && at == 1 ? 1 : 0;
}

int eng_flow_line_full_at(ZkEngineContext* ctx, const ZkFlowRecord* f, int32_t a, int32_t b, int32_t offset) {
  uint32_t flagged = 0;
  if (eng_flow_lines_have_flag(f, a, b, 2, &flagged) != ZK_OK || !flagged) return 0;
  LineRecord* l = eng_flow_line_at_position(f, b);
  uint32_t at = 0;
  return l && lay_line_offset_at_end(ctx, f, l->number, offset, &at) == ZK_OK && at == 1 ? 1 : 0;
}

int eng_lines_drop_trailing_empty(ZkEngineContext* ctx, ZkPtrArray* lines, ZkLinePage* page) {
  if (!lines || !page) return ZK_ERR_GENERAL;
  if (lines->count < 2) return ZK_OK;
  uint32_t n = lines->count;
  LineRecord* last = line_at(lines, n - 1);
  if (!last || last->runs.items.count || (last->page_flags & 0x80)) return ZK_OK;
  uint32_t keep = n - 2;
  if (page->current == n - 1 && n >= 3) keep = n - 3;
  LineRecord* before = line_at(lines, keep);
  if (!before) return ZK_ERR_GENERAL;
  int32_t removed_extent = lay_line_extent(ctx, last);
  int32_t kept_extent = lay_line_extent(ctx, before);
  // The kept line takes the larger extent, through its spacing after.
  if (removed_extent > kept_extent)
    before->spacing_after = static_cast<int16_t>(before->spacing_after + (removed_extent - kept_extent));
  page->current = keep;
  page->last_pos = last->text_first - 1;
  eng_array_remove_at(lines, n - 1);
  return lay_line_free(ctx, last);
}

int eng_flow_align_page(ZkEngineContext* ctx, ZkFlowRecord* f, int32_t* out) {
  if (!f || !out) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  const ZkPtrArray* lines = lines_of(f);
  auto aligned = [&] {
    f->flag_word |= 0x02;  // the page is aligned
    return ZK_OK;
  };
  for (uint16_t k = 2; k <= f->block_count; ++k) {
    BlockRecord* b = f->blocks ? f->blocks[k - 1] : nullptr;
    if (!b || !b->loaded) return aligned();
  }
  if (!lines || !lines->count) return aligned();
  int64_t available = 0;
  if (f->object_place) {
    // A placed flow's page is its boxes' block extent.
    int32_t inline_size = 0, block = 0;
    if (lay_objplace_measure(ctx, f, static_cast<const ObjectPlacement*>(f->object_place),
                             line_at(lines, 0)->number, &inline_size, &block, 1) != ZK_OK)
      return ZK_ERR_GENERAL;
    available = block;
  } else if (d) available = int64_t(d->block_extent) - d->block_margins[0] - d->block_margins[1];
  else return ZK_ERR_GENERAL;
  int64_t sum = 0;
  for (uint32_t i = 0; i < lines->count && sum <= available; ++i) sum += lay_line_extent(ctx, line_at(lines, i));
  *out = 0;
  if (sum < available) {
    int64_t offset = f->align_mode == 2 ? available - sum : (available - sum) / 2;
    LineRecord* first = line_at(lines, 0);
    if (f->object_place) first->extra_before = static_cast<int16_t>(first->extra_before + offset);
    else first->spacing_before = static_cast<int16_t>(first->spacing_before + offset);
    first->page_flags &= static_cast<uint8_t>(~0x20);
    *out = static_cast<int32_t>(offset);
  }
  return aligned();
}

int eng_record_set_body_name(ZkEngineContext* ctx, ZkContentHeader* record, const char* name, uint32_t limit) {
  if (!ctx || !ctx->globals || !record || !name) return ZK_ERR_GENERAL;
  uint32_t n = eng_strlen(name);
  if (limit == 0 || n > limit - 1) return ZK_ERR_GENERAL;
  auto* copy = static_cast<char*>(eng_pool_alloc(&ctx->globals->pool, n + 1));
  if (!copy) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  eng_memcpy(copy, name, n + 1);
  record->body = copy;
  return ZK_OK;
}

int eng_cursor_locate(ZkEngineContext* ctx, ZkFlowCursor* c, ZkFlowRecord* f) {
  if (!c || !f) return ZK_ERR_GENERAL;
  if (f->header.source && (f->header.source->flags & 2)) {
    c->block_index = (1 << 16) | 1;
    return ZK_OK;
  }
  int32_t first = eng_flow_find_block(ctx, f, c->position, 1, static_cast<uint16_t>(f->block_count + 1));
  if (first < 1) return ZK_ERR_GENERAL;
  for (int32_t k = first; k <= f->block_count; ++k) {
    BlockRecord* b = eng_flow_block_at(ctx, f, static_cast<uint16_t>(k));
    if (!b) return ZK_ERR_GENERAL;
    if (b->start >= 0 && c->target >= b->start && int64_t(c->target) < int64_t(b->start) + b->length) {
      c->block_index = static_cast<int32_t>((static_cast<uint32_t>(k) << 16) | static_cast<uint32_t>(first));
      return ZK_OK;
    }
  }
  return ZK_ERR_GENERAL;
}
