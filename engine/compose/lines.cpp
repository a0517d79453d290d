// Line records and the line arrays of flows, keyed by line number.
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Both ctx and its globals must be non-null by the time this is called.
ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

LineRecord* line_at(const ZkPtrArray* a, uint32_t i) {
  return a && a->items && i < a->count ? static_cast<LineRecord*>(a->items[i]) : nullptr;
}

// True when the abort check says stop; the viewer hears -253.
bool stopped(ZkEngineContext* ctx) {
  if (!obj_viewer_busy_check(ctx)) return false;
  if (ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
  return true;
}

const ZkPtrArray* flow_lines(const ZkFlowRecord* f) {
  // A flow without composition state yields null, which lay_lines_find_number rejects, so
  // flow_line returns null for it without a check of its own.
  return f && f->comp_state ? f->comp_state->lines : nullptr;
}

LineRecord* flow_line(const ZkFlowRecord* f, int32_t number) {
  uint32_t i = 0;
  const ZkPtrArray* lines = flow_lines(f);
  return lay_lines_find_number(lines, number, &i) == ZK_OK ? line_at(lines, i) : nullptr;
}

bool fixed_layout(const ZkFlowRecord* f) { return f->header.kind_flags & 0x02; }

// A line freed on a failed creation, its style no longer pointing at it.
int abandon(ZkEngineContext* ctx, LineRecord* line, LineRecord** out, StyleState* style) {
  lay_line_free(ctx, line);
  if (style && style->line == line) style->line = nullptr;
  if (out) *out = nullptr;
  return ZK_ERR_GENERAL;
}

}  // namespace

ZkPtrArray* lay_lines_alloc(ZkEngineContext* ctx) {
  return static_cast<ZkPtrArray*>(eng_record_alloc(ctx, sizeof(ZkPtrArray)));
}

int lay_lines_init(ZkEngineContext* ctx, ZkPtrArray* array) {
  if (!array) return ZK_ERR_GENERAL;
  return eng_ptrarray_init(ctx, array, 20, 10);
}

// Frees the lines, the slots and the array record itself, so the caller's pointer is dead after
// success. A stop or a failure returns early with the array still valid, and the call can be
// repeated.
int lay_lines_free(ZkEngineContext* ctx, ZkPtrArray* array) {
  if (!array) return ZK_OK;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  // Freed from the back, so that a failure leaves the array holding
  // exactly the lines still allocated.
  while (array->count) {
    if (stopped(ctx)) return ZK_ERR_GENERAL;
    LineRecord* line = line_at(array, array->count - 1);
    if (!line || lay_line_free(ctx, line) != ZK_OK) return ZK_ERR_GENERAL;
    eng_array_pop(array);
  }
  eng_ptrarray_free(ctx, array);
  eng_pool_free(pool_of(ctx), array);
  return ZK_OK;
}

// Empties the array but leaves its record to the caller, unlike lay_lines_free.
int lay_lines_free_all(ZkEngineContext* ctx, ZkPtrArray* array) {
  if (!ctx || !ctx->globals || !array) return ZK_ERR_GENERAL;
  while (array->count) {
    // A stop keeps the remaining lines and the slots that hold them.
    if (stopped(ctx)) return ZK_ERR_ABORTED;
    LineRecord* line = static_cast<LineRecord*>(eng_array_pop(array));
    if (!line) continue;
    // A stop inside the run list's clear keeps the line and its runs.
    if (doc_runlist_clear(ctx, &line->runs) != ZK_OK) {
      // Undoes the pop by count alone, which relies on the popped pointer still being in its slot.
      ++array->count;
      return ZK_ERR_ABORTED;
    }
    eng_pool_free(pool_of(ctx), line);
  }
  eng_ptrarray_free(ctx, array);
  return ZK_OK;
}

// The range is half open: first 2 and end 5 sum slots 2, 3 and 4, and first at or past end gives
// 0. A missing line in the range fails the call and leaves *out as it was.
int lay_lines_sum_extent(ZkEngineContext* ctx, const ZkPtrArray* array, int32_t first, int32_t end, int32_t* out) {
  if (!array || !out || first < 0 || end < 0) return ZK_ERR_GENERAL;
  int64_t sum = 0;
  for (int32_t i = first; i < end; ++i) {
    const LineRecord* l = line_at(array, static_cast<uint32_t>(i));
    if (!l) return ZK_ERR_GENERAL;
    int32_t e = lay_line_extent(ctx, l);
    if (e < 0) return ZK_ERR_GENERAL;
    sum += e;
  }
  *out = static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum);
  return ZK_OK;
}

LineRecord* lay_line_alloc(ZkEngineContext* ctx) {
  return static_cast<LineRecord*>(eng_record_alloc(ctx, sizeof(LineRecord)));
}

int lay_line_init(ZkEngineContext* ctx, LineRecord* line) {
  if (!line) return ZK_ERR_GENERAL;
  // Must precede the run list's init, whose fields it would otherwise wipe. Only the defaults that
  // are not zero are set afterwards.
  eng_memset(line, 0, sizeof *line);
  if (doc_runlist_init(ctx, &line->runs) != ZK_OK) return ZK_ERR_GENERAL;
  line->runs.owner = line;
  line->number = kLineUnnumbered;
  line->text_first = -1;
  // With ink_high at 0 this is the same empty range that lay_line_ink_range writes.
  line->ink_low = 0x7FFF;
  line->spare_number = kLineUnnumbered;
  return ZK_OK;
}

int lay_line_free(ZkEngineContext* ctx, LineRecord* line) {
  if (!line) return ZK_OK;
  // The runs go first because this step can fail; nothing else has been touched by then, so the
  // line stays whole and the caller still owns it.
  if (!ctx || !ctx->globals || doc_runlist_clear(ctx, &line->runs) != ZK_OK) return ZK_ERR_GENERAL;
  // Walks the whole chain from the line's element, so that none of its nodes is left pointing at
  // the freed record.
  for (RefNode200* n = line->element; n; n = n->next) {
    if (n->start_line == line) n->start_line = nullptr;
    if (n->end_line == line) n->end_line = nullptr;
  }
  // Gives back the count that lay_line_new took on the style's attributes.
  if (line->element) bvf_attr_node_release(ctx, line->element, nullptr);
  eng_pool_free(pool_of(ctx), line);
  return ZK_OK;
}

int lay_line_release(ZkEngineContext* ctx, ZkPtrArray* array, LineRecord** holder, uint32_t index) {
  if (!holder || !*holder) return ZK_ERR_GENERAL;
  LineRecord* line = *holder;
  // A line without an extra holder has nothing to release.
  if (line->share_count <= 0) return ZK_ERR_GENERAL;
  // While other shares remain the line stays in the array and *holder keeps pointing at it; both
  // go only with the last share.
  if (--line->share_count != 0) return ZK_OK;
  // The index must still name this line, or a different one would be removed from the array.
  if (line_at(array, index) != line) return ZK_ERR_GENERAL;
  eng_array_remove_at(array, index);
  *holder = nullptr;
  return lay_line_free(ctx, line) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int lay_line_new(ZkEngineContext* ctx, LineRecord** out, int32_t number, StyleState* style) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  if (!style) return ZK_ERR_GENERAL;
  LineRecord* line = lay_line_alloc(ctx);
  if (!line) return ZK_ERR_GENERAL;
  if (lay_line_init(ctx, line) != ZK_OK) {
    eng_pool_free(pool_of(ctx), line);
    return ZK_ERR_GENERAL;
  }
  if (style->attributes) {
    // The line shares the style's attribute node instead of copying it, and this count is its hold
    // on it until lay_line_free.
    ++style->attributes->count;
    line->element = style->attributes;
  }
  line->group = style->group;
  line->number = number;
  line->runs.measure_start = style->start_margin;
  // The last usable position, inclusive: measure 100 with end margin 10 gives 89.
  line->runs.measure_end = eng_saturate16(int64_t(style->measure) - style->end_margin - 1);
  line->runs.pen = style->start_margin;
  // A paragraph's wrapped lines keep its alignment.
  line->runs.align = static_cast<uint8_t>(style->para_align);
  style->line = line;
  ++style->line_counter;
  *out = line;
  return ZK_OK;
}

int lay_line_new_append(ZkEngineContext* ctx, LineRecord** out, ZkPtrArray* array, int32_t number,
                        StyleState* style) {
  if (out) *out = nullptr;
  if (!array || lay_line_new(ctx, out, number, style) != ZK_OK) return ZK_ERR_GENERAL;
  // A null out cannot get this far, since lay_line_new refuses it. If the append fails no array
  // owns the line, so it is freed here.
  if (eng_array_append(ctx, array, *out) != ZK_OK) return abandon(ctx, *out, out, style);
  return ZK_OK;
}

int lay_line_new_insert(ZkEngineContext* ctx, LineRecord** out, ZkPtrArray* array, uint32_t index, int32_t number,
                        StyleState* style) {
  if (out) *out = nullptr;
  // An index equal to count is allowed and inserts at the end.
  if (!array || index > array->count || lay_line_new(ctx, out, number, style) != ZK_OK) return ZK_ERR_GENERAL;
  if (eng_array_insert_at(ctx, array, index, *out) != ZK_OK) return abandon(ctx, *out, out, style);
  // The new line keeps the number passed in and those after it move up: inserting number 3 at
  // index 2 of 1, 2, 3, 4 turns the old 3 and 4 into 4 and 5.
  return lay_lines_renumber(array, index + 1, 1);
}

int lay_line_remove_at(ZkEngineContext* ctx, ZkPtrArray* array, int32_t index, StyleState* style) {
  if (!array || index < 0) return ZK_ERR_GENERAL;
  LineRecord* line = line_at(array, static_cast<uint32_t>(index));
  if (!line) return ZK_ERR_GENERAL;
  // Taken out of the array before it is freed, so no slot refers to a freed line.
  eng_array_remove_at(array, static_cast<uint32_t>(index));
  if (style && style->line == line) style->line = nullptr;
  if (lay_line_free(ctx, line) != ZK_OK) return ZK_ERR_GENERAL;
  // The followers have already moved down one slot, so renumbering starts at the same index:
  // removing index 1 from 1, 2, 3, 4 leaves 1, 2, 3.
  lay_lines_renumber(array, static_cast<uint32_t>(index), -1);
  if (style) --style->line_counter;
  return ZK_OK;
}

// Height of the line with the spacing on both sides, and with its offset when layout flag 0x10 is
// set. Failures share the return value with the extent, so callers test for a negative result.
int32_t lay_line_extent(ZkEngineContext* ctx, const LineRecord* line) {
  if (!line) return -1;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  // 32-bit sums: 16-bit ones wrap for tall content.
  int32_t sum = ((eng_layout_flags(ctx, d->style) & 0x10) ? line->offset : 0) + line->runs.height +
                line->spacing_before + line->extra_before + line->spacing_after + line->extra_after;
  return eng_saturate16(sum);
}

int lay_line_offset_at_start(const ZkFlowRecord* flow, int32_t number, int32_t offset, uint32_t* out) {
  if (!flow || !out) return ZK_ERR_GENERAL;
  const LineRecord* l = flow_line(flow, number);
  if (!l) return ZK_ERR_GENERAL;
  // The order decides: a fixed layout counts every offset as the start, and an object_place flow
  // wants 0 before the line's own flags are looked at. A line flagged 0x20 starts after its
  // leading space, so spacing 4 and extra 2 make offset 6 the start.
  if (fixed_layout(flow)) *out = 1;
  else if (flow->object_place) *out = offset == 0;
  else if (l->runs.flags & 0x20) *out = offset == int32_t(l->spacing_before) + l->extra_before;
  else *out = offset == 0;
  return ZK_OK;
}

int lay_line_offset_at_end(ZkEngineContext* ctx, const ZkFlowRecord* flow, int32_t number, int32_t offset,
                           uint32_t* out) {
  if (!flow || !out) return ZK_ERR_GENERAL;
  const LineRecord* l = flow_line(flow, number);
  if (!l) return ZK_ERR_GENERAL;
  // An offset of -1 stands for the end of the line, whatever its extent.
  if (fixed_layout(flow) || offset == -1) return *out = 1, ZK_OK;
  int32_t extent = lay_line_extent(ctx, l);
  if (extent < 0) return ZK_ERR_GENERAL;
  // Space after the line does not count as content, so the end comes before it: extent 30 with 5
  // after leaves 25, and offsets from 24 on are at the end. Lines with a float bit keep that
  // space, which lay_line_after_object_line may have added to hold the float.
  if (!(l->runs.flags & 0xC0)) extent -= int32_t(l->spacing_after) + l->extra_after;
  *out = offset >= extent - 1;
  return ZK_OK;
}
