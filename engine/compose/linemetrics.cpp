// Line metrics shared by the finisher and the line-break rules: ties,
// overflow, object counts, text range end, block metrics, the line-height
// rule and inline alignment.
#include <algorithm>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

#include "engine/compose/lineaccess.h"

namespace {

// Hands out a mutable node even from a const array, because the metrics below write offsets and
// shifts back into the runs.
ContentNode* run_at(const ZkPtrArray* a, uint32_t i) {
  return a && a->items && i < a->count ? static_cast<ContentNode*>(a->items[i]) : nullptr;
}

bool floated(const ContentNode* r) {
  // The kind test must come first: placement exists in ObjectNode, and kinds 4 and 10 are the ones
  // treated as that type here. Either of the two low placement bits makes the object a float.
  return r && (r->kind == 4 || r->kind == 10) && (reinterpret_cast<const ObjectNode*>(r)->placement & 0x03) != 0;
}

int64_t inline_end(const ContentNode* r) {
  // One past the last position the run covers, summed in 64 bits so that large offsets cannot
  // wrap. Callers that compare it with the inclusive measure_end have to allow for that one.
  return static_cast<int64_t>(r->inline_offset) + r->extra + r->inline_extent;
}

}  // namespace

int lay_runs_tied(const RunList*, const ContentNode* a, const ContentNode* b) {
  if (!a || !b) return ZK_ERR_GENERAL;
  auto ties = [](const ContentNode* r) { return (r->kind == 2 || r->kind == 3 || r->kind == 8) && r->tie == 1; };
  // Two neighbours of kind 3 are not tied, even when both carry the tie mark; this has to be
  // decided before the general test, which would accept them.
  if (a->kind == 3 && b->kind == 3) return 0;
  return ties(a) && ties(b) ? 1 : 0;
}

int lay_line_overflows(const RunList* list, int32_t* out_flag) {
  if (!list || !out_flag) return ZK_ERR_ARGUMENT;
  *out_flag = 0;
  // Either of these flags exempts the line from the check, and the answer stays 0.
  if (list->flags & (0x02 | 0x80)) return ZK_OK;
  const ContentNode* last = run_at(&list->items, list->items.count ? list->items.count - 1 : 0);
  // The end is exclusive and measure_end inclusive, hence the -1: a run at 90 with extent 10 and
  // no extra ends at 100 and fits a measure_end of 99, while extent 11 overflows. Only the last
  // run is looked at, so runs must be in inline order.
  if (last && inline_end(last) - 1 > list->measure_end) *out_flag = 1;
  return ZK_OK;
}

// Counts recursively through groups. A null node gives -1, and so does an empty slot at any depth,
// because a negative count from a child ends the whole count; callers must test for it before
// adding.
int32_t lay_node_count_objects(const ContentNode* run) {
  if (!run) return -1;
  switch (run->kind) {
    case 4: case 5: case 9: case 10:
      return 1;
    case 7: case 8: {
      const auto* g = reinterpret_cast<const GroupNode*>(run);
      int64_t sum = 0;
      // Kind 8 carries a second list, its ruby, which is counted along with the children; for kind
      // 7 the entry is null and skipped.
      const ZkPtrArray* lists[2] = {&g->children, run->kind == 8 ? &g->ruby : nullptr};
      for (const ZkPtrArray* l : lists) {
        if (!l) continue;
        for (uint32_t i = 0; i < l->count; ++i) {
          const int32_t n = lay_node_count_objects(run_at(l, i));
          if (n < 0) return -1;
          sum += n;
        }
      }
      return sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
    }
    default:
      return 0;
  }
}

int lay_line_text_last(LineRecord* line) {
  if (!line) return ZK_ERR_GENERAL;
  // Starting from 0 means a line without runs reports 0, not a negative position.
  int64_t last = 0;
  for (uint32_t i = 0; i < line->runs.items.count; ++i)
    if (const ContentNode* r = run_at(&line->runs.items, i)) {
      // Inclusive end: start 10 with length 5 gives 14. The largest end wins, so the runs need not
      // be in text order.
      const int64_t e = static_cast<int64_t>(r->start) + r->length - 1;
      if (e > last) last = e;
    }
  line->text_last = last > INT32_MAX ? INT32_MAX : static_cast<int32_t>(last);
  return ZK_OK;
}

int lay_line_vertical_metrics(ZkEngineContext*, RunList* list) {
  if (!list) return ZK_ERR_GENERAL;
  const ZkPtrArray& runs = list->items;
  // With no runs, or a single float, the height and depth already in the list are left as they
  // are.
  if (runs.count == 0 || (runs.count == 1 && floated(run_at(&runs, 0)))) return ZK_OK;
  int32_t height = 0;
  int32_t depth = 0;
  for (uint32_t i = 0; i < runs.count; ++i) {
    const ContentNode* r = run_at(&runs, i);
    if (!r || floated(r)) continue;
    if (r->cross_extent > height) height = r->cross_extent;
    // Depth grows from negative shifts alone: a shift of -3 gives depth 3, a shift of 3 adds
    // nothing.
    if (-int32_t{r->baseline_shift} > depth) depth = -int32_t{r->baseline_shift};
  }
  list->height = eng_saturate16(height);
  list->depth = eng_saturate16(depth);
  // This needs a second pass, as the depth handed to each run is the largest over the whole line
  // and is not known until the first pass ends.
  for (uint32_t i = 0; i < runs.count; ++i)
    if (ContentNode* r = run_at(&runs, i); r && !floated(r)) zkline::set_block_offset(r, depth);
  return ZK_OK;
}

int lay_line_height_target(uint8_t mode, int16_t per_mille, int16_t fixed_height, int16_t natural_height,
                           int16_t content_height, int32_t* out_target) {
  if (!out_target) return ZK_ERR_GENERAL;
  switch (mode) {
    // No target: -1 makes lay_line_fit_height return at once, since an accepted extent is not
    // negative.
    case 0:
      *out_target = -1;
      return ZK_OK;
    // A share of the natural height in thousandths, rounded toward zero: 20 at 1500 gives 30. The
    // default case does the same with the content height.
    case 1: case 3:
      *out_target = static_cast<int32_t>(int64_t{natural_height} * per_mille / 1000);
      return ZK_OK;
    case 4: case 6: case 7: case 8: case 9: case 10:
      *out_target = fixed_height;
      return ZK_OK;
    default:
      *out_target = static_cast<int32_t>(int64_t{content_height} * per_mille / 1000);
      return ZK_OK;
  }
}

int lay_line_fit_height(ZkEngineContext* ctx, LineRecord* line, int32_t target) {
  if (!line) return ZK_ERR_GENERAL;
  const int32_t extent = lay_line_extent(ctx, line);
  if (extent < 0) return ZK_ERR_GENERAL;
  // Lines are only ever opened up here; one that already meets the target is not squeezed.
  if (target <= extent) return ZK_OK;
  const int32_t d = target - extent;
  const int32_t before = int32_t{line->spacing_before} + line->extra_before;
  const int32_t after = int32_t{line->spacing_after} + line->extra_after;
  // The added room goes to the smaller side when that keeps it smaller;
  // otherwise the line is centred in the target.
  if (after + d <= before) {
    line->spacing_after = eng_saturate16(after + d);
  } else if (before + d <= after) {
    line->spacing_before = eng_saturate16(before + d);
  } else {
    const int32_t h = target - line->runs.height;
    // When h is odd the spare unit goes before the line: 21 splits into 11 and 10.
    line->spacing_before = eng_saturate16(h - h / 2);
    line->spacing_after = eng_saturate16(h / 2);
  }
  return ZK_OK;
}

int lay_line_align(ZkEngineContext*, LineRecord* line) {
  if (!line) return ZK_ERR_GENERAL;
  RunList& list = line->runs;
  // This flag keeps the runs where they are, whatever the alignment.
  if (list.flags & 0x02) return ZK_OK;
  const ZkPtrArray& runs = list.items;
  const ContentNode* last = run_at(&runs, runs.count ? runs.count - 1 : 0);
  const int64_t used = last ? inline_end(last) : list.measure_start;
  // Since used is exclusive and measure_end inclusive, the free positions number room + 1. With
  // measure_end 99 and used 80, room is 19 and 20 positions are free: align 3 shifts by 20, align
  // 2 by 10. A room of -1 is a line that is exactly full, and a negative room gives no shift.
  const int64_t room = list.measure_end - used;
  const bool para_last = (list.flags & 0x8000) != 0;
  int64_t shift = 0;
  switch (list.align) {
    case 2: shift = room >= 0 ? (room + 1) / 2 : 0; break;
    case 3: shift = room >= 0 ? room + 1 : 0; break;
    // Cases 6 and 7 act like 2 and 3, but only on a line flagged 0x8000; other lines with these
    // alignments stay at the start.
    case 6: shift = room >= 0 && para_last ? (room + 1) / 2 : 0; break;
    case 7: shift = room >= 0 && para_last ? room + 1 : 0; break;
    default: break;
  }
  // A line that is one object whose style centres it is centred again by
  // the room measured before the first shift (a centred line already is).
  if (list.align != 2 && runs.count == 1 && room >= 0) {
    const ContentNode* only = run_at(&runs, 0);
    if (only && only->kind == NODE_OBJECT && reinterpret_cast<const ObjectNode*>(only)->centred)
      shift += (room + 1) / 2;
  }
  if (shift == 0) return ZK_OK;
  for (uint32_t i = 0; i < runs.count; ++i) {
    ContentNode* r = run_at(&runs, i);
    // Runs of kind 6 and a float in the first slot keep their inline position while the others
    // move.
    if (!r || r->kind == 6 || (i == 0 && floated(r))) continue;
    r->inline_offset = eng_saturate16(r->inline_offset + shift);
  }
  // The pen moves with the runs, so that anything placed from it later still follows on from them.
  list.pen = eng_saturate16(list.pen + shift);
  return ZK_OK;
}

namespace {

// Tallest ruby reading over the line's ruby groups.
int32_t ruby_height(const LineRecord* line) {
  int32_t best = 0;
  const ZkPtrArray& runs = line->runs.items;
  for (uint32_t i = 0; i < runs.count; ++i) {
    const ContentNode* r = run_at(&runs, i);
    if (!r || r->kind != 8) continue;
    const ZkPtrArray& ruby = reinterpret_cast<const GroupNode*>(r)->ruby;
    for (uint32_t k = 0; k < ruby.count; ++k)
      if (const ContentNode* t = run_at(&ruby, k); t && t->cross_extent > best) best = t->cross_extent;
  }
  return best;
}

int ruby_space(ZkEngineContext* ctx, const DocumentRecord* doc, const LineRecord* line, uint32_t bits, bool above,
               int32_t* out) {
  if (!doc || !doc->style || !line || !out) return ZK_ERR_GENERAL;
  *out = 0;
  // Without one of the requested style bits the answer is 0, even when the line has ruby groups.
  if (!(eng_layout_flags(ctx, doc->style) & bits)) return ZK_OK;
  // A clear low bit in direction means vertical. For a reading 8 high, the space before is 9 in
  // vertical and 8 in horizontal text; the space after is 9 in both.
  const bool vertical = !(doc->style->direction & 0x01);
  *out = ruby_height(line) + (above ? (vertical ? 1 : 0) : 1);
  return ZK_OK;
}

}  // namespace

// Unlike ruby_space this does not consult the style's layout flags, and a line without readings
// gets 0 with no added unit.
int32_t zkline::ruby_room_before(const LineRecord* line, bool vertical) {
  const int32_t height = ruby_height(line);
  return height > 0 ? height + (vertical ? 1 : 0) : 0;
}

int lay_line_ruby_space_before(ZkEngineContext* ctx, const DocumentRecord* doc, const LineRecord* line,
                               int32_t* out) {
  return ruby_space(ctx, doc, line, 0x02 | 0x10, true, out);
}

int lay_line_ruby_space_after(ZkEngineContext* ctx, const DocumentRecord* doc, const LineRecord* line,
                              int32_t* out) {
  return ruby_space(ctx, doc, line, 0x04 | 0x20, false, out);
}

// Works on the line before the given one, so the line must already be in the array; the first
// line, or one not found, is left alone with success. The float bits come from
// lay_line_update_object_flags, which has to have run on both lines.
int lay_line_after_object_line(ZkEngineContext* ctx, ZkFlowRecord*, ZkPtrArray* lines, LineRecord* line) {
  if (!lines || !line) return ZK_ERR_GENERAL;
  uint32_t at = 0;
  while (at < lines->count && lines->items[at] != line) ++at;
  if (at == 0 || at >= lines->count) return ZK_OK;
  auto* prev = static_cast<LineRecord*>(lines->items[at - 1]);
  const int32_t float_bits = 0x40 | 0x80;
  if (!prev || !(prev->runs.flags & float_bits) || (line->runs.flags & float_bits)) return ZK_OK;
  const ContentNode* f = run_at(&prev->runs.items, 0);
  if (!f) return ZK_OK;
  // The extent already counts spacing_after, so a second call finds the float covered and adds
  // nothing, short of saturation. With extent 20, a float 35 high and spacing_after 2, the spacing
  // becomes 17.
  const int32_t extent = lay_line_extent(ctx, prev);
  if (extent < 0) return ZK_ERR_GENERAL;
  // The float reaches below its line: the line makes room rather than
  // letting this one cut it off.
  if (extent < f->cross_extent)
    prev->spacing_after = eng_saturate16(int32_t{prev->spacing_after} + f->cross_extent - extent);
  return ZK_OK;
}

int lay_line_update_object_flags(LineRecord* line) {
  if (!line) return ZK_ERR_GENERAL;
  RunList& list = line->runs;
  const int32_t object_bits = 0x08 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x800;
  // The object bits are rebuilt from nothing on each call, so bits of removed objects do not
  // linger; all other flags pass through.
  int32_t flags = list.flags & ~object_bits;
  // Stays true for a line with no runs, which therefore gets 0x20 as well.
  bool only_objects = true;
  bool inline_object = false;
  for (uint32_t i = 0; i < list.items.count; ++i) {
    const ContentNode* r = run_at(&list.items, i);
    if (!r) continue;
    if (r->kind != 4 && r->kind != 10) {
      only_objects = false;
      continue;
    }
    if (r->kind == 10) flags |= 0x08;
    const uint8_t placement = reinterpret_cast<const ObjectNode*>(r)->placement;
    // Float bits are taken from the first slot alone, and 0x01 wins when both placement bits are
    // set. A float in a later slot sets neither and does not count as inline.
    if (i == 0 && (placement & 0x01)) {
      flags |= 0x40;
    } else if (i == 0 && (placement & 0x02)) {
      flags |= 0x80;
    } else if (!(placement & 0x03)) {
      inline_object = true;
      flags |= 0x100;
      if (placement & 0x04) flags |= 0x200;
      if (placement & 0x08) flags |= 0x400;
      if (placement & 0x10) flags |= 0x800;
    }
  }
  if (only_objects) flags |= 0x20;
  list.flags = flags;
  // Bit 0x04 is cleared as well as set, so the page flag follows the runs when an inline object
  // goes away.
  line->page_flags = static_cast<uint8_t>(inline_object ? line->page_flags | 0x04 : line->page_flags & ~0x04);
  return ZK_OK;
}

int lay_line_ink_range(ZkEngineContext* ctx, ZkFlowRecord*, LineRecord* line) {
  const DocumentRecord* doc = eng_current_document(ctx);
  if (!line || !doc || !doc->style) return ZK_ERR_GENERAL;
  const bool vertical = !(doc->style->direction & 0x01);
  // Size is held between 1 and 255, which keeps the tall-group limit below positive: at size 12, a
  // kind 7 group more than 36 high is left out.
  const int64_t size = doc->style->size_code < 1 ? 1 : (doc->style->size_code > 255 ? 255 : doc->style->size_code);
  const ZkPtrArray& runs = line->runs.items;
  if (runs.count == 0) {
    const int32_t extent = lay_line_extent(ctx, line);
    if (extent < 0) return ZK_ERR_GENERAL;
    const bool para_last = (line->runs.flags & 0x8000) != 0;
    // A low of 0x7FFF above a high of 0 is the empty range. A line without runs that is flagged
    // 0x8000 covers its whole extent instead, 0 to extent - 1.
    line->ink_low = para_last ? 0 : 0x7FFF;
    line->ink_high = para_last ? eng_saturate16(extent - 1) : 0;
    return ZK_OK;
  }
  int64_t low = INT64_MAX;
  int64_t high = INT64_MIN;
  const int64_t above = int64_t{line->spacing_before} + line->extra_before + line->offset;
  for (uint32_t i = 0; i < runs.count; ++i) {
    const ContentNode* r = run_at(&runs, i);
    if (!r || r->kind == 4 || r->kind == 6 || r->kind == 10) continue;
    // A tall vertical group (a rotated block) leaves its ink to the page.
    if (vertical && r->kind == 7 && r->cross_extent > 3 * size) continue;
    low = std::min<int64_t>(low, r->cross_offset);
    high = std::max<int64_t>(high, int64_t{r->cross_offset} + r->cross_extent + above - 1);
  }
  // Still at its starting value, low shows that every run was skipped, and the line gets the empty
  // range.
  if (low == INT64_MAX) {
    line->ink_low = 0x7FFF;
    line->ink_high = 0;
    return ZK_OK;
  }
  line->ink_low = eng_saturate16(low);
  line->ink_high = eng_saturate16(high);
  return ZK_OK;
}

// Three passes whose order matters: measure the text, raise the objects aligned to its top, then
// place everything with the final depth. The raise is added to the stored shift, so calling this
// again on the same runs raises those objects again.
int lay_line_block_metrics(ZkEngineContext*, RunList* list, uint32_t writing_flags) {
  if (!list) return ZK_ERR_GENERAL;
  const ZkPtrArray& runs = list->items;
  const bool horizontal = (writing_flags & 0x01) != 0;
  const bool aligned = (list->flags & (0x400 | 0x800)) != 0;
  auto placement = [](const ContentNode* r) {
    return r->kind == 4 || r->kind == 10 ? reinterpret_cast<const ObjectNode*>(r)->placement : uint8_t{0};
  };
  auto object = [](const ContentNode* r) { return r->kind == 4 || r->kind == 10; };
  int32_t depth = 0;
  int32_t ascent = 0;
  int32_t text_depth = 0;
  for (uint32_t i = 0; i < runs.count; ++i) {
    const ContentNode* r = run_at(&runs, i);
    if (!r || floated(r)) continue;
    // Objects placed against the text take their shift from it below.
    const bool placed = (placement(r) & 0x04) || (aligned && (placement(r) & 0x10));
    if (!placed) depth = std::max(depth, -int32_t{r->baseline_shift});
    if (!object(r)) {
      // Reach above the baseline: extent 20 with shift -4 gives ascent 16 and text depth 4.
      // Objects are kept out so that they align to the text and not to each other.
      ascent = std::max(ascent, int32_t{r->cross_extent} + r->baseline_shift);
      text_depth = std::max(text_depth, -int32_t{r->baseline_shift});
    }
  }
  // Objects aligned to the text top are raised by the text's ascent.
  if (aligned)
    for (uint32_t i = 0; i < runs.count; ++i)
      if (ContentNode* r = run_at(&runs, i); r && !floated(r) && (placement(r) & 0x10)) {
        r->baseline_shift = eng_saturate16(int32_t{r->baseline_shift} + ascent);
        // A raised object may still hang below the baseline, so its new shift is checked before
        // depth is used for placing.
        depth = std::max(depth, -int32_t{r->baseline_shift});
      }
  // Starts from the height already in the list, so the result can grow but not shrink.
  int32_t height = list->height;
  for (uint32_t i = 0; i < runs.count; ++i) {
    ContentNode* r = run_at(&runs, i);
    if (!r || floated(r)) continue;
    if (placement(r) & 0x04)
      r->baseline_shift = eng_saturate16(aligned ? -(horizontal ? text_depth : ascent) : -depth);
    zkline::set_block_offset(r, depth);
    // Read after the block offset is set for this run, since the height is measured from the run's
    // placed position.
    height = std::max(height, int32_t{r->cross_offset} + r->cross_extent);
  }
  list->depth = eng_saturate16(depth);
  list->height = eng_saturate16(height);
  return ZK_OK;
}
