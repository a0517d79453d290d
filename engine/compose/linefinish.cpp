// Finishing a line that received its last run: spacing before and after,
// the line-height rule, block metrics, inline alignment, floats that reach
// into the following lines, one pass of the line-break rules, then the text
// and ink ranges. A paragraph's lines are justified once its last line is
// finished, when no rule pass can move their runs any more.
#include <algorithm>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

#include "engine/compose/lineaccess.h"

namespace {

using zkline::aborted;
using zkline::index_of;
using zkline::inline_end;
using zkline::line_at;
using zkline::run_at;

// Held within 1 to 255, so a size code of 0 still gives a line some height.
int32_t font_size(const DocumentStyle* s) { return std::clamp<int32_t>(s->size_code, 1, 255); }

// The flow's page record (block) holding a text position, -1 when none.
int32_t record_of(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t pos) {
  if (!flow || !flow->blocks || flow->block_count == 0) return -1;
  return eng_flow_find_block(ctx, flow, pos, 1, static_cast<uint16_t>(flow->block_count + 1));
}

// The first text position of the page record being composed; -1 none.
int32_t current_record_start(ZkEngineContext* ctx, ZkFlowRecord* flow) {
  const CompositionState* st = flow ? flow->comp_state : nullptr;
  const BlockRecord* b = st && flow->blocks ? eng_flow_block_at(ctx, flow, st->current_block) : nullptr;
  return b ? b->start : -1;
}

// The line's float (index 0) ends in it, or continues into the next line
// with a run that shows the rest of it.
int finish_float(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* line, StyleState* style,
                 const DocumentRecord* doc, uint32_t writing) {
  RunList& list = line->runs;
  auto* f = reinterpret_cast<ObjectNode*>(run_at(&list.items, 0));
  if (!f || (f->base.kind != NODE_OBJECT && f->base.kind != NODE_MEDIA)) return ZK_ERR_GENERAL;
  // A line with nothing but the float has no text to give it a height, so the font size stands in
  // before the extent is measured.
  if (list.items.count == 1) list.height = list.depth = eng_saturate16(font_size(doc->style));
  const int32_t extent = lay_line_extent(ctx, line);
  if (extent < 0) return ZK_ERR_GENERAL;
  // The float's top relative to the line, pointing back over everything before it: offset 100 and
  // spacing 4 give -104.
  const int16_t top = eng_saturate16(-(int32_t{line->offset} + line->extra_before + line->spacing_before));
  const int64_t at = index_of(lines, line);
  const bool last_line = at + 1 >= lines->count;
  // In fixed pages a float that is not on the flow's last line ends in its
  // line and is clipped there.
  if (extent >= f->base.cross_extent || (doc->style->layout_mode == 2 && !last_line)) {
    f->base.baseline_shift = eng_saturate16(-extent);
    f->base.cross_offset = top;
    // A continuation left in the next line by an earlier finish goes.
    LineRecord* next = nullptr;
    // With create 0 the call only takes an old continuation out; next may come back null and is
    // not used.
    if (doc->style->layout_mode == 1 && !last_line &&
        lay_float_next_line(ctx, flow, lines, style, line, f->resource, &next, writing, 0) != ZK_OK)
      return ZK_ERR_GENERAL;
    return ZK_OK;
  }
  if (doc->style->layout_mode != 1 && doc->style->layout_mode != 2) return ZK_ERR_GENERAL;
  LineRecord* next = nullptr;
  // Fetching or inserting the next line can move style->line on. It is put back below, since this
  // line's finishing must not change which line is being filled.
  LineRecord* keep = style->line;
  if (last_line) {
    if (lay_line_new_insert(ctx, &next, lines, static_cast<uint32_t>(at + 1), line->number + 1, style) != ZK_OK)
      return ZK_ERR_GENERAL;
  } else if (lay_float_next_line(ctx, flow, lines, style, line, f->resource, &next, writing, 1) != ZK_OK || !next) {
    return ZK_ERR_GENERAL;
  }
  style->line = keep;
  // A float that began on an earlier page keeps the next line shared too.
  const int32_t record_start = current_record_start(ctx, flow);
  // A float starting before the current page record belongs to an earlier one, so the line that
  // carries its rest takes over the share count.
  if (record_start >= 0 && f->base.start >= 0 && f->base.start < record_start) next->share_count = line->share_count;
  f->base.baseline_shift = eng_saturate16(int32_t{line->spacing_after} + line->extra_after - extent);
  f->base.cross_offset = top;
  // The rest of a floated video is still a video.
  auto* cont = reinterpret_cast<ObjectNode*>(doc_node_new(ctx, f->base.kind));
  if (!cont) return ZK_ERR_GENERAL;
  cont->resource = f->resource;
  // The continuation points at the same resource as the float and counts as one more holder of it.
  if (cont->resource) ++cont->resource->refcount;
  cont->base.owner = f->base.owner;
  cont->base.start = f->base.start;
  cont->base.length = f->base.length;
  // The float's extra is folded into the offset here, as the continuation's own extra is not set.
  cont->base.inline_offset = eng_saturate16(int32_t{f->base.inline_offset} + f->base.extra);
  const bool at_start = (list.flags & 0x40) != 0;
  cont->placement = at_start ? 0x01 : 0x02;
  // The block part already shown; the rest is what the next line carries.
  cont->base.object_offset = eng_saturate16(int32_t{extent} + f->base.object_offset);
  const ResourceRef* res = f->resource;
  const bool horizontal = (writing & 0x01) != 0;
  // The inline size is the width in horizontal writing and the height in vertical writing; the
  // block size is the other one.
  const int32_t across = res ? (horizontal ? res->width : res->height) : f->base.inline_extent;
  const int32_t along = res ? (horizontal ? res->height : res->width) : f->base.cross_extent;
  cont->base.inline_extent = eng_saturate16(across);
  // The rest is taken from the resource's whole size, as object_offset counts from its top. An
  // object 100 high in lines of extent 30 leaves 70 after the first line and 40 after the second,
  // where the offset is 60.
  cont->base.cross_extent = eng_saturate16(std::max<int32_t>(along - cont->base.object_offset, 0));
  cont->base.cross_offset = top;
  RunList& n = next->runs;
  // Index 0 is where finish_float and lay_float_remove_continuation look for a float. When the
  // insert fails the line does not hold the node, so it is freed here.
  if (eng_array_insert_at(ctx, &n.items, 0, cont) != ZK_OK) {
    doc_node_free(ctx, &cont->base);
    return ZK_ERR_GENERAL;
  }
  // The flag records the side the float takes; removing the continuation later depends on it to
  // know which measure to give back.
  n.flags |= at_start ? 0x40 : 0x80;
  ++n.object_count;
  const int16_t gap = lay_run_gap(eng_current_item(ctx), &cont->base, writing);
  if (gap & 0x8000) return ZK_ERR_GENERAL;
  if (at_start) {
    // The text starts behind whichever reaches further, the shifted measure or the float's real
    // end. With start 0, extent 40, gap 5 and float offset 10 that is max(45, 55) = 55.
    n.measure_start = eng_saturate16(std::max<int64_t>(int64_t{n.measure_start} + cont->base.inline_extent + gap,
                                                       inline_end(&cont->base) + gap));
  } else {
    // The text ends 2 before the float, or 2 before the place it would have against the end
    // margin, whichever comes earlier.
    n.measure_end = eng_saturate16(std::min<int64_t>(
        int64_t{cont->base.inline_offset} - 2,
        int64_t{style->measure} - style->end_margin - cont->base.inline_extent - 2));
  }
  const ContentNode* tail = n.items.count > 1 ? run_at(&n.items, int64_t{n.items.count} - 1) : nullptr;
  // With text already in the line the pen goes behind the last run; otherwise it starts at the new
  // measure start.
  n.pen = tail ? eng_saturate16(inline_end(tail) + gap) : n.measure_start;
  return ZK_OK;
}

// The line-height rule of a style: its mode, per-mille value and fixed
// height. The markup layer keeps them in the style's attribute fields.
void style_line_rule(const StyleState* style, uint8_t* mode, int16_t* per_mille, int16_t* fixed) {
  *mode = style->mode_a;
  *per_mille = style->line_height_per_mille;
  *fixed = style->line_height_fixed;
}

}  // namespace

// Undoes what finish_float put into a following line. A line without a float, or with one that
// begins there, is left as it is with ZK_OK, and out_text_pos is then not written.
int lay_float_remove_continuation(ZkEngineContext* ctx, const DocumentRecord* doc, ZkFlowRecord* flow,
                                  LineRecord* line, int32_t* out_text_pos) {
  if (!ctx || !line) return ZK_ERR_GENERAL;
  RunList& list = line->runs;
  if (!(list.flags & (0x40 | 0x80))) return ZK_OK;
  ContentNode* cont = run_at(&list.items, 0);
  if (!cont || (cont->kind != NODE_OBJECT && cont->kind != NODE_MEDIA)) return ZK_ERR_GENERAL;
  if (cont->object_offset <= 0) return ZK_OK;  // the float itself, not a continuation
  // Asked for before the run is taken out, so that a failure leaves the line untouched.
  const int16_t gap = lay_run_gap(eng_current_item(ctx), cont, doc && doc->style ? doc->style->direction : 0);
  if (gap & 0x8000) return ZK_ERR_GENERAL;
  eng_array_remove_at(&list.items, 0);
  --list.object_count;
  if (list.flags & 0x40) {
    // The runs slide back over the freed room: extent 40 and gap 5 bring a run at 50 to 5. Spacer
    // runs keep their offset.
    const int32_t back = int32_t{cont->inline_extent} + gap;
    list.pen = eng_saturate16(int32_t{list.pen} - back);
    list.measure_start = eng_saturate16(int32_t{list.measure_start} - back);
    for (uint32_t i = 0; i < list.items.count; ++i)
      if (ContentNode* r = run_at(&list.items, i); r && r->kind != NODE_SPACER)
        r->inline_offset = eng_saturate16(int32_t{r->inline_offset} - back);
  } else {
    // A float at the line end only narrowed the measure, so no run has to move.
    list.measure_end = eng_saturate16(int32_t{list.measure_end} + cont->inline_extent + 1);
  }
  // Both calls have to come after the removal, so that they work on the runs that remain.
  lay_line_update_object_flags(line);
  lay_line_text_last(line);
  // The line stops being shared with an earlier page record once none of
  // its runs lies outside the continuation's record.
  if (flow && line->share_count > 0) {
    const int32_t record = record_of(ctx, flow, cont->start);
    bool other = false;
    for (uint32_t i = 0; i < list.items.count && !other; ++i)
      if (const ContentNode* r = run_at(&list.items, i); r && r->start >= 0)
        other = record_of(ctx, flow, r->start) != record;
    if (!other) --line->share_count;
  }
  // Read before the node is freed on the next line.
  if (out_text_pos) *out_text_pos = cont->start;
  return doc_node_free(ctx, cont) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// Finds the line behind a given one for a float's rest, first clearing out an old continuation of
// the same resource. With create 0 it can succeed and still leave out_next null, when the emptied
// line was removed or the next line carries another float.
int lay_float_next_line(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, StyleState* style,
                        LineRecord* line, const ResourceRef* resource, LineRecord** out_next, uint32_t writing,
                        int32_t create) {
  if (!out_next) return ZK_ERR_GENERAL;
  *out_next = nullptr;
  if (!ctx || !flow || !lines || !style || !line) return ZK_ERR_GENERAL;
  const int64_t at = index_of(lines, line);
  LineRecord* next = line_at(lines, at + 1);
  // The test of at is needed as well: a line that is not in the array gives -1, and line_at would
  // then return the first line.
  if (at < 0 || !next) return ZK_ERR_GENERAL;
  const int32_t object_bits = 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x800;
  // A next line with none of these object bits can take the float as it stands.
  if (!(next->runs.flags & object_bits)) {
    if (create) style->line = next;
    *out_next = next;
    return ZK_OK;
  }
  const auto* first = reinterpret_cast<const ObjectNode*>(run_at(&next->runs.items, 0));
  // The offset tells a continuation from a second float showing the same resource, which begins at
  // 0.
  const bool continuation = first && (first->base.kind == NODE_OBJECT || first->base.kind == NODE_MEDIA) &&
                            first->resource == resource &&
                            first->base.object_offset > 0;
  if (continuation) {
    const DocumentRecord* doc = eng_current_document(ctx);
    if (lay_float_remove_continuation(ctx, doc, flow, next, nullptr) != ZK_OK) return ZK_ERR_GENERAL;
    if (create) {
      style->line = next;
    } else if (next->runs.items.count == 0 && at + 2 < lines->count) {
      // An emptied line with lines behind it has nothing left to show.
      if (lay_line_remove_at(ctx, lines, static_cast<int32_t>(at + 1), style) != ZK_OK) return ZK_ERR_GENERAL;
      return ZK_OK;
    }
    *out_next = next;
    return ZK_OK;
  }
  // The next line is taken by some other float. Only a caller that wants to place something gets a
  // new line in between.
  if (!create) return ZK_OK;
  if (lay_line_new_insert(ctx, &next, lines, static_cast<uint32_t>(at + 1), line->number + 1, style) != ZK_OK)
    return ZK_ERR_GENERAL;
  (void)writing;
  *out_next = next;
  return ZK_OK;
}

int lay_line_set_spacing(ZkEngineContext* ctx, LineRecord* line, int32_t setting) {
  if (!ctx || !line) return ZK_ERR_GENERAL;
  const int32_t before = eng_line_spacing_before(ctx, setting);
  const int32_t after = eng_line_spacing_after(ctx, setting);
  // Both values are checked before either is stored, so a failure leaves the line's spacing
  // unchanged.
  if (before < 0 || after < 0) return ZK_ERR_GENERAL;
  line->spacing_before = eng_saturate16(before);
  line->spacing_after = eng_saturate16(after);
  RunList& list = line->runs;
  // An empty line does not count as holding only objects. The bit is set or cleared anew on each
  // call, so it follows the runs as they change.
  bool only_objects = list.items.count > 0;
  for (uint32_t i = 0; i < list.items.count && only_objects; ++i) {
    const ContentNode* r = run_at(&list.items, i);
    only_objects = r && (r->kind == 4 || r->kind == 10);
  }
  list.flags = only_objects ? (list.flags | 0x20) : (list.flags & ~0x20);
  return ZK_OK;
}

// Gives a line without runs a height from the current style's font; a line with runs is left
// alone.
int lay_line_empty_height(ZkEngineContext*, ZkFlowRecord* flow, LineRecord* line) {
  if (!flow || !line) return ZK_ERR_GENERAL;
  RunList& list = line->runs;
  if (list.items.count) return ZK_OK;
  const StyleState* style = flow->comp_state ? lay_style_top(flow->comp_state) : nullptr;
  if (!style || !style->font) return ZK_ERR_GENERAL;
  const int64_t value = style->font->metrics[0];
  // A scale of -1 takes the font's value unscaled. Otherwise it is per mille, rounded to nearest
  // and capped at 4096: 1250 of 18 is 23000 / 1000 = 23.
  if (list.empty_scale == -1) {
    list.height = eng_saturate16(value);
    return ZK_OK;
  }
  list.height = eng_saturate16(std::min<int64_t>((int64_t{list.empty_scale} * value + 500) / 1000, 4096));
  return ZK_OK;
}

int lay_line_text_range(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* line) {
  const DocumentRecord* doc = eng_current_document(ctx);
  if (!flow || !lines || !line || !doc || !doc->style) return ZK_ERR_GENERAL;
  RunList& list = line->runs;
  const bool empty = list.items.count == 0;
  // An empty line that already has a start keeps it, so repeated calls do not shift it.
  if (empty && line->text_first >= 0) return ZK_OK;
  // The run list's own range from its runs.
  int64_t low = -1, high = 0;
  for (uint32_t i = 0; i < list.items.count; ++i) {
    const ContentNode* r = run_at(&list.items, i);
    if (!r || r->start < 0) continue;
    if (low < 0 || r->start < low) low = r->start;
    high = std::max<int64_t>(high, int64_t{r->start} + r->length - 1);
  }
  list.text_min = static_cast<int32_t>(low);
  list.text_max = static_cast<int32_t>(high);
  // An unshared line is measured afresh. A shared one is only widened below, since its range also
  // covers text of another page record; with 0x8000 set text_last is kept too.
  if (line->share_count == 0) {
    line->text_first = -1;
    if (!(list.flags & 0x8000)) line->text_last = 0;
  }
  if (low >= 0 && (line->text_first < 0 || low < line->text_first)) line->text_first = static_cast<int32_t>(low);
  if (high > line->text_last) line->text_last = static_cast<int32_t>(high);
  // Nothing in the line has a position, so it starts right behind the line before: an end of 17
  // gives 18, and the first line gets 0.
  if (line->text_first < 0) {
    const LineRecord* prev = line_at(lines, index_of(lines, line) - 1);
    line->text_first = prev ? prev->text_last + 1 : 0;
  }
  const int32_t mode = doc->style->layout_mode;
  return mode == 1 || mode == 2 ? ZK_OK : ZK_ERR_GENERAL;
}

// Reports whether a run has flag bit 0x01. The answer is 0 for vertical writing, whatever the runs
// hold.
int lay_line_has_attribute(const LineRecord* line, uint32_t writing, int32_t* out) {
  if (!line || !out) return ZK_ERR_GENERAL;
  *out = 0;
  if (!(writing & 0x01)) return ZK_OK;
  for (uint32_t i = 0; i < line->runs.items.count; ++i)
    if (const ContentNode* r = run_at(&line->runs.items, i); r && (r->flags & 0x01)) *out = 1;
  return ZK_OK;
}

namespace {

// Settles one line without looking at the break rules. The order matters: spacing, line height and
// ruby room come first, because the block metrics, the alignment and the float's placing build on
// them.
int finish_line(ZkEngineContext* ctx, ZkFlowRecord* flow, LineRecord* line, ZkPtrArray* lines, uint32_t writing) {
  const DocumentRecord* doc = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  StyleState* style = flow->comp_state ? lay_style_top(flow->comp_state) : nullptr;
  if (!doc || !doc->style || !item || !style || !style->font) return ZK_ERR_GENERAL;
  if (item->char_spacing < 0) return ZK_ERR_GENERAL;
  RunList& list = line->runs;
  if (lay_line_set_spacing(ctx, line, doc->style->spacing[0]) != ZK_OK) return ZK_ERR_GENERAL;

  uint8_t mode = 0;
  int16_t per_mille = 0, fixed = 0;
  style_line_rule(style, &mode, &per_mille, &fixed);
  // Mode 0 means the style has no line-height rule, and the height the runs gave stays.
  if (mode != 0) {
    int32_t target = 0;
    if (lay_line_height_target(mode, per_mille, fixed, style->font->metrics[2], list.height, &target) != ZK_OK ||
        lay_line_fit_height(ctx, line, target) != ZK_OK)
      return ZK_ERR_GENERAL;
  }
  if (doc->class_table_mode == 1) {
    int32_t ruby = 0;
    if (lay_line_ruby_space_before(ctx, doc, line, &ruby) != ZK_OK) return ZK_ERR_GENERAL;
    // The room is raised only when spacing and extra together fall short. Ruby of 12 against 4 + 3
    // sets the spacing to 12, with the extra still added to it.
    if (int32_t{line->spacing_before} + line->extra_before < ruby) line->spacing_before = eng_saturate16(ruby);
  } else if (!(eng_layout_flags(ctx, doc->style) & zkline::kRubySides)) {
    // Nothing reserved: readings stand before their group, so the line
    // makes their room there rather than reach into its neighbour.
    const int32_t ruby = zkline::ruby_room_before(line, !(doc->style->direction & 0x01));
    if (int32_t{line->spacing_before} + line->extra_before < ruby) line->spacing_before = eng_saturate16(ruby);
  }
  if (flow->object_place && lay_line_after_object_line(ctx, flow, lines, line) != ZK_OK) return ZK_ERR_GENERAL;
  if (lay_line_block_metrics(ctx, &list, writing) != ZK_OK || lay_line_align(ctx, line) != ZK_OK)
    return ZK_ERR_GENERAL;
  // Comes after metrics and alignment because it measures the line's extent to decide whether the
  // float ends here.
  if ((list.flags & (0x40 | 0x80)) && finish_float(ctx, flow, lines, line, style, doc, writing) != ZK_OK)
    return ZK_ERR_GENERAL;
  // Done last, so the float's top above is still reckoned with the spacing in place.
  if (list.kind & 0x0F) line->spacing_before = 0;
  return ZK_OK;
}

}  // namespace

// The runs argument may be null but must otherwise be the line's own list. The steps are the line
// itself, the rule pass, the justification of a finished paragraph, then the ranges.
int lay_line_finish(ZkEngineContext* ctx, ZkFlowRecord* flow, LineRecord* line, RunList* runs, ZkPtrArray* lines,
                    uint32_t writing) {
  if (!ctx || !ctx->globals || !flow || !line || !lines || (runs && runs != &line->runs)) return ZK_ERR_GENERAL;
  if (finish_line(ctx, flow, line, lines, writing) != ZK_OK) return ZK_ERR_GENERAL;
  int removed = 0;
  if (lay_line_rule_pass(ctx, flow, lines, line, writing, &removed) != ZK_OK) return ZK_ERR_GENERAL;
  StyleState* style = lay_style_top(flow->comp_state);
  // Once something was removed the line pointer is not followed again, which is why removed is
  // tested first.
  if (!removed && (line->runs.flags & 0x8000)) {
    const int64_t at = index_of(lines, line);
    if (at < 0 || lay_lines_justify_paragraph(ctx, lines, static_cast<uint32_t>(at)) != ZK_OK) return ZK_ERR_GENERAL;
  }
  // The rule pass may have moved runs across lines, so the ranges are redone for the current line
  // and the one before it. The earlier line goes first, because an empty line takes its start from
  // its predecessor's end.
  if (LineRecord* current = style->line) {
    LineRecord* before = line_at(lines, index_of(lines, current) - 1);
    LineRecord* both[2] = {before, current};
    for (LineRecord* l : both)
      if (l && lay_line_text_range(ctx, flow, lines, l) != ZK_OK) return ZK_ERR_GENERAL;
    if (lay_line_empty_height(ctx, flow, current) != ZK_OK || lay_line_ink_range(ctx, flow, current) != ZK_OK)
      return ZK_ERR_GENERAL;
  }
  // An abort returns the general error although the line is finished; the viewer's abort_status
  // tells the two apart.
  return aborted(ctx) ? ZK_ERR_GENERAL : ZK_OK;
}
