// Saved text positions of page views and the lookups over composed lines
// they are resolved with.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

// Converts between the place a page view shows and a saved TextPosition, working on a flow's
// composed lines. Saving reads the view's start run and area; resolving finds the line that holds
// the position, then the run in it, and puts that run and its area back into the view. The lines
// come from the flow's comp_state, so a flow without one gives an error. A lookup can also return
// ZK_OK with a null result, so callers must test both.
ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// A null array, missing items, an index out of range and an empty slot all give null, so one test
// covers them.
LineRecord* line_at(const ZkPtrArray* a, uint32_t i) {
  return a && a->items && i < a->count ? static_cast<LineRecord*>(a->items[i]) : nullptr;
}

ZkPtrArray* lines_of(ZkFlowRecord* f) { return f && f->comp_state ? f->comp_state->lines : nullptr; }

bool is_object(const ContentNode* r) { return r->kind == 4 || r->kind == 10; }

// Whether a run holding the position shows the wanted slice: a floated
// object covers [its offset, its offset + the line's extent).
bool slice_matches(ZkEngineContext* ctx, const ContentNode* r, const LineRecord* line, int32_t object_offset) {
  // Only objects with one of the two low placement bits set are matched by slice; every other run
  // matches at offset 0 alone.
  if (is_object(r) && (r->placement_mode & 0x03)) {
    int64_t start = r->object_offset;
    // With object_offset 100 and a line extent of 40, offsets 100 to 139 match and 140 belongs to
    // a later slice.
    return object_offset >= start && object_offset < start + lay_line_extent(ctx, line);
  }
  return object_offset == 0;
}

// The run of a line whose text range holds the position; -255 for an
// empty slot.
int run_in_line(const LineRecord* line, int32_t position, const ContentNode** out) {
  *out = nullptr;
  for (uint32_t i = 0; i < line->runs.items.count; ++i) {
    auto* r = static_cast<const ContentNode*>(line->runs.items.items[i]);
    if (!r) return ZK_ERR_GENERAL;
    // The end is exclusive and summed in 64 bits: start 10 with length 5 holds 10 to 14, and a run
    // of length 0 holds nothing. No match leaves *out null with ZK_OK.
    if (position >= r->start && int64_t(position) < int64_t(r->start) + r->length) return *out = r, ZK_OK;
  }
  return ZK_OK;
}

}  // namespace

TextPosition* lay_textpos_alloc(ZkEngineContext* ctx) {
  return static_cast<TextPosition*>(eng_record_alloc(ctx, sizeof(TextPosition)));
}

int lay_textpos_init(ZkEngineContext*, TextPosition* p) {
  if (!p) return ZK_ERR_GENERAL;
  *p = TextPosition{-1, 0, 0, 0, 0, -1};
  return ZK_OK;
}

int lay_textpos_free(ZkEngineContext* ctx, TextPosition* p) {
  if (p && ctx && ctx->globals) eng_pool_free(pool_of(ctx), p);
  return ZK_OK;
}

int lay_flow_line_of_position(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t position, LineRecord** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  DocumentRecord* d = eng_current_document(ctx);
  ZkPtrArray* lines = lines_of(flow);
  if (!flow || !lines || !d || (d->content_kind != 1 && d->content_kind != 2)) return ZK_ERR_GENERAL;
  // A position in the gap before a line belongs to that line.
  int32_t low = 0;
  for (uint32_t i = 0; i < lines->count; ++i) {
    LineRecord* l = line_at(lines, i);
    if (!l) return ZK_ERR_GENERAL;
    if (position >= low && position <= l->text_first) return *out = l, ZK_OK;
    if (position >= l->text_first) {
      low = l->text_last;
      if (l->text_last >= position) return *out = l, ZK_OK;
    }
  }
  LineRecord* last = lines->count ? line_at(lines, lines->count - 1) : nullptr;
  // For this content kind, positions after the last line still belong to it up to the composed
  // text_high; beyond that the result is null with ZK_OK.
  if (d->content_kind == 2) {
    if (last && position >= last->text_first && position <= flow->comp_state->text_high) *out = last;
    return ZK_OK;
  }
  BlockRecord* first_block = eng_flow_block_at(ctx, flow, 1);
  LineRecord* first = line_at(lines, 0);
  if (first && first_block && position >= first_block->start && position < first->text_first) *out = first;
  // With lines present, a position no line covers is not an error and leaves *out null; a flow
  // with no lines is an error.
  return last ? ZK_OK : ZK_ERR_GENERAL;
}

int lay_flow_run_at_position(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t position, int32_t object_offset,
                             ContentNode** out) {
  if (!flow || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  ZkPtrArray* lines = lines_of(flow);
  if (!lines) return ZK_ERR_GENERAL;
  LineRecord* line = nullptr;
  int r = lay_flow_line_of_position(ctx, flow, position, &line);
  if (r != ZK_OK || !line) return r;
  const ContentNode* run = nullptr;
  if (run_in_line(line, position, &run) != ZK_OK) return ZK_ERR_GENERAL;
  if (run && slice_matches(ctx, run, line, object_offset)) return *out = const_cast<ContentNode*>(run), ZK_OK;
  // A floated object stands in every line it spans: the later lines that
  // cover the position hold the other slices.
  uint32_t index = 0;
  // The search resumes from the line's place in the array, which is looked up by number because
  // the earlier call returned only the pointer.
  if (lay_lines_find_number(lines, line->number, &index) != ZK_OK) return ZK_OK;
  for (uint32_t i = index + 1; i < lines->count; ++i) {
    LineRecord* l = line_at(lines, i);
    if (!l) return ZK_ERR_GENERAL;
    if (!(l->text_first <= position && position <= l->text_last)) continue;
    if (run_in_line(l, position, &run) != ZK_OK) return ZK_ERR_GENERAL;
    if (run && slice_matches(ctx, run, l, object_offset)) return *out = const_cast<ContentNode*>(run), ZK_OK;
  }
  return ZK_OK;
}

int lay_run_at_position(ZkEngineContext*, ZkFlowRecord* flow, ContentNode* run, int32_t line_number,
                        ContentNode** out) {
  if (!flow || !run || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  ZkPtrArray* lines = lines_of(flow);
  uint32_t index = 0;
  if (!lines) return ZK_ERR_GENERAL;
  int r = lay_lines_find_number(lines, line_number, &index);
  if (r != ZK_OK) return r;
  const LineRecord* line = line_at(lines, index);
  for (uint32_t i = 0; i < line->runs.items.count; ++i) {
    auto* top = static_cast<ContentNode*>(line->runs.items.items[i]);
    if (!top) return ZK_ERR_GENERAL;
    if (top == run) return *out = top, ZK_OK;
    // A run inside a group or ruby is reported as its top-level container, not as itself. Only the
    // children list is searched, one level deep.
    if (top->kind == NODE_GROUP || top->kind == NODE_RUBY) {
      const ZkPtrArray& children = reinterpret_cast<const GroupNode*>(top)->children;
      for (uint32_t c = 0; c < children.count; ++c)
        if (children.items[c] == run) return *out = top, ZK_OK;
    }
  }
  return ZK_OK;
}

// Subtracts from total the extent between two line and offset pairs, both ends included. With
// total 100, offset 10 in a first line of 30, a middle line of 20 and last offset 4, the sum is 20
// + 20 + 5 = 45 and the result 55.
int lay_lines_extent_remaining(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t first_line, int32_t first_offset,
                               int32_t last_line, int32_t last_offset, int32_t total, int32_t* out) {
  ZkPtrArray* lines = lines_of(flow);
  if (!flow || !out || !lines) return ZK_ERR_GENERAL;
  // 32-bit sums, kept in 16 at the end: 16-bit ones wrap for tall content.
  int64_t sum = 0;
  if (first_line == last_line) {
    // Both offsets count, so 10 to 14 is 5. No line is looked up here, so an unknown line number
    // goes unnoticed.
    sum = int64_t(last_offset) - first_offset + 1;
  } else {
    // The 64-bit counter lets the loop end even when last_line is INT32_MAX. If first_line is
    // greater than last_line, nothing is summed and the result is total, saturated to 16 bits.
    for (int64_t n = first_line; n <= last_line; ++n) {
      uint32_t index = 0;
      int r = lay_lines_find_number(lines, static_cast<int32_t>(n), &index);
      if (r != ZK_OK) return r;
      int32_t e = lay_line_extent(ctx, line_at(lines, index));
      if (e < 0) return ZK_ERR_GENERAL;
      if (n == first_line) sum += int64_t(e) - first_offset;
      else if (n == last_line) sum += int64_t(last_offset) + 1;
      else sum += e;
    }
  }
  *out = eng_saturate16(int64_t(total) - eng_saturate16(sum));
  return ZK_OK;
}

int lay_textpos_from_flow(ZkEngineContext*, const PageView* v, ZkFlowRecord* flow, TextPosition* p) {
  if (!v || !flow || !p) return ZK_ERR_GENERAL;
  p->flow_flags = flow->flag_word;
  // Without bit 0 only the flags are saved and the other fields keep their former values;
  // resolving tests the same bit on the flow and then ignores them.
  if (!(flow->flag_word & 1)) return ZK_OK;
  const ContentNode* r = v->start;
  p->position = r ? r->start : -1;
  p->object_offset = r && is_object(r) ? r->object_offset : 0;
  p->region_index = -1;
  if (!v->area) return ZK_OK;
  auto* frame = static_cast<const RunFrame*>(v->frame);
  if (!frame) return ZK_ERR_GENERAL;
  for (uint32_t i = 0; i < frame->areas.count; ++i) {
    auto* a = static_cast<FrameArea*>(frame->areas.items[i]);
    // The area is recognised by address, since v->area points at the shape inside a FrameArea. Its
    // index is saved because, unlike the pointer, it can be applied again to the frame of a run
    // looked up later.
    if (a && &a->shape == v->area) return p->region_index = static_cast<int32_t>(i), ZK_OK;
  }
  return ZK_ERR_GENERAL;
}

int lay_textpos_resolve(ZkEngineContext* ctx, PageView* v, ZkFlowRecord* flow, const TextPosition* p) {
  if (!v || !flow || !p) return ZK_ERR_GENERAL;
  // Set before the early returns, so it also holds when there is nothing to resolve or the lookup
  // fails.
  v->pending = 7;
  if (!(flow->flag_word & 1) || p->position == -1) return ZK_OK;
  ContentNode* r = nullptr;
  if (int rc = lay_flow_run_at_position(ctx, flow, p->position, p->object_offset, &r); rc != ZK_OK) return rc;
  if (!r) return ZK_OK;
  // The run joins the view before the region is checked, so an error below leaves it in v->runs.
  if (eng_array_append(ctx, &v->runs, r) != ZK_OK) return ZK_ERR_GENERAL;
  if (p->region_index < 0 || !is_object(r) || !r->frame) return ZK_OK;
  if (uint32_t(p->region_index) >= r->frame->areas.count) return ZK_ERR_GENERAL;
  auto* a = static_cast<FrameArea*>(r->frame->areas.items[p->region_index]);
  if (!a) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  // The selection moves from the old area to the new one, which must happen before v->area is
  // overwritten.
  if (d && (d->display_flags & 1)) {
    if (v->area) v->area->selected = 0;
    a->shape.selected = 1;
  }
  v->area = &a->shape;
  v->frame = r->frame;
  return ZK_OK;
}

// Finds the line that owns runs and returns its spacing with the extras added. The match is by
// address, so the caller must pass the RunList inside a LineRecord of the current range; an equal
// copy ends in an error.
int lay_line_spacing_of_runs(ZkEngineContext* ctx, const RunList* runs, int32_t* before, int32_t* after) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!runs || !before || !after || !d || !d->items || d->current_index < 0 || d->current_index >= d->item_count)
    return ZK_ERR_GENERAL;
  SectionItem* item = d->items[d->current_index];
  auto* flow = item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
  if (!flow) return ZK_ERR_GENERAL;
  if (flow->op_kind == 1 && reinterpret_cast<ZkFlowRecord*>(flow)->flag_word == 2) {
    *before = 0;
    *after = 2;
    return ZK_OK;
  }
  ZkPtrArray* lines = nullptr;
  uint32_t first = 0, last = 0;
  if (lay_range_line_indices(d, &lines, &first, &last) != ZK_OK) return ZK_ERR_GENERAL;
  for (uint32_t i = first; i <= last; ++i) {
    const LineRecord* l = line_at(lines, i);
    if (!l) return ZK_ERR_GENERAL;
    if (&l->runs != runs) continue;
    *before = int32_t(l->spacing_before) + l->extra_before;
    *after = int32_t(l->spacing_after) + l->extra_after;
    return ZK_OK;
  }
  return ZK_ERR_GENERAL;
}
