// Small operations on the runs of one line: the gap after a run, spans for
// highlight drawing, the neighbour tests of the run drawing, block and
// inline alignment of run arrays and the single-object line.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

// A null array, a null item list, an index past the end and an empty slot all give nullptr, so
// callers need to test only the result.
ContentNode* run_at(const ZkPtrArray* a, uint32_t i) {
  return a && a->items && i < a->count ? static_cast<ContentNode*>(a->items[i]) : nullptr;
}

// Guards every cast to ObjectNode in this file; the placement and resource fields may be read only
// after it has passed.
bool is_object(const ContentNode* r) { return r && (r->kind == 4 || r->kind == 10); }

// Null and non-object runs read as placement 0, which makes both float tests below false for them.
uint8_t placement_of(const ContentNode* r) {
  return is_object(r) ? reinterpret_cast<const ObjectNode*>(r)->placement : 0;
}

// A picture or a media object floated to the line's start or end.
bool floated(const ContentNode* r) { return is_object(r) && (placement_of(r) & 0x03) != 0; }

// Looks at bit 0x02 alone: placement 1 counts as floated but not as floated to the end, while
// placement 2 counts as both.
bool floated_to_end(const ContentNode* r) { return is_object(r) && (placement_of(r) & 0x02) != 0; }

const ZkPtrArray* children_of(const ContentNode* r) {
  return r && (r->kind == 7 || r->kind == 8) ? &reinterpret_cast<const GroupNode*>(r)->children : nullptr;
}

// Highlight of a run's first (first_side) or last unit.
bool highlighted(const ContentNode* r, bool first_side) {
  if (!r) return false;
  if (const ZkPtrArray* c = children_of(r)) {
    // An empty group has no edge child to ask, so its own flag decides. Otherwise the search
    // descends through nested groups to the outermost child on the wanted side.
    if (c->count == 0) return (r->flags & 0x01) != 0;
    return highlighted(run_at(c, first_side ? 0 : c->count - 1), first_side);
  }
  if (r->kind == 3) {
    const auto* t = reinterpret_cast<const TextRunNode*>(r);
    // Also keeps the index glyph_count - 1 below from going negative.
    if (!t->glyphs || t->glyph_count <= 0) return false;
    return (t->glyphs[first_side ? 0 : t->glyph_count - 1].flags & 0x01) != 0;
  }
  return (r->flags & 0x01) != 0;
}

// The largest of one extent over a run array, 0 when empty.
int largest(const ZkPtrArray* runs, int16_t ContentNode::*extent, int16_t* out) {
  if (!runs || !out) return ZK_ERR_GENERAL;
  // Starting at 0 means negative extents never win: extents of -3 and 0 give 0.
  int16_t best = 0;
  for (uint32_t i = 0; i < runs->count; ++i)
    if (const ContentNode* r = run_at(runs, i); r && r->*extent > best) best = r->*extent;
  *out = best;
  return ZK_OK;
}

// The end is exclusive: offset 10, extra 2 and extent 20 give 32, while the last covered position
// is 31. The run must not be null.
int64_t inline_end(const ContentNode* r) {
  return static_cast<int64_t>(r->inline_offset) + r->extra + r->inline_extent;
}

}  // namespace

int16_t lay_run_gap(SectionItem* item, ContentNode* run, uint32_t) {
  // Tested before the item, so a run with placement exactly 1 gets its gap of 1 even when there is
  // no item.
  if (placement_of(run) == 1) return 1;
  // The error code comes back through the same 16-bit value as a gap, so callers have to tell the
  // two apart.
  if (!item || item->char_spacing < 0) return static_cast<int16_t>(ZK_ERR_GENERAL);
  return item->char_spacing;
}

int lay_runs_any_float(const ContentNode* run, const ContentNode* neighbour) {
  return floated(run) || floated(neighbour) ? 1 : 0;
}

int lay_runs_same_owner(const ContentNode* run, const ContentNode* neighbour) {
  // Owners are compared by pointer, and two runs without an owner do not count as sharing one.
  return run && neighbour && run->owner && run->owner == neighbour->owner ? 1 : 0;
}

int lay_runs_joinable(const ContentNode* run, const ContentNode* neighbour) {
  auto drawable = [](const ContentNode* r) { return r && r->kind >= 2 && r->kind <= 9 && r->kind != 6; };
  if (!drawable(run) || !drawable(neighbour)) return 0;
  // The neighbour lies before the run, so the units that touch are the run's first and the
  // neighbour's last.
  return highlighted(run, true) && highlighted(neighbour, false) ? 1 : 0;
}

int lay_runs_joinable_text(const ContentNode* run, const ContentNode* neighbour) {
  // Only a kind 7 neighbour is refused; a kind 7 run still goes through the full test.
  if (neighbour && neighbour->kind == 7) return 0;
  return lay_runs_joinable(run, neighbour);
}

int lay_run_kind_joins(const ContentNode*, const ContentNode* neighbour) {
  if (!neighbour) return 0;
  switch (neighbour->kind) {
    case 2: case 3: case 4: case 5: case 7: case 8: case 9:
      return 1;
    default:
      return 0;
  }
}

int lay_runs_max_height(const ZkPtrArray* runs, int16_t* out) { return largest(runs, &ContentNode::cross_extent, out); }

int lay_runs_max_advance(const ZkPtrArray* runs, int16_t* out) { return largest(runs, &ContentNode::inline_extent, out); }

int lay_runs_set_baseline(ZkPtrArray* runs, uint32_t writing_flags) {
  int16_t h = 0;
  // A null array is caught here, which lets the loop below read runs->count unchecked.
  if (lay_runs_max_height(runs, &h) != ZK_OK) return ZK_ERR_GENERAL;
  // The base is the full height of the tallest run when bit 0x01 is set, else half of it. With a
  // tallest run of 24 and a baseline_shift of -3, the offset is 21 or 9.
  const int32_t base = (writing_flags & 0x01) ? h : h / 2;
  for (uint32_t i = 0; i < runs->count; ++i)
    if (ContentNode* r = run_at(runs, i)) r->cross_offset = eng_saturate16(base + r->baseline_shift);
  return ZK_OK;
}

// Every run starts from the widest run's extent and is then moved by its own baseline_shift: a
// widest run of 30 and a shift of -30 give offset 0.
int lay_runs_set_inline(ZkPtrArray* runs) {
  int16_t a = 0;
  if (lay_runs_max_advance(runs, &a) != ZK_OK) return ZK_ERR_GENERAL;
  for (uint32_t i = 0; i < runs->count; ++i)
    if (ContentNode* r = run_at(runs, i)) r->inline_offset = eng_saturate16(int32_t{a} + r->baseline_shift);
  return ZK_OK;
}

int lay_line_ruby_end(const RunList* list, int32_t* out) {
  if (!list || !out) return ZK_ERR_GENERAL;
  *out = 0;
  // The test comes before the decrement, so the body sees count - 1 down to 0 and an empty list is
  // never entered. Without a match the result stays 0.
  for (uint32_t i = list->items.count; i-- > 0;) {
    const ContentNode* r = run_at(&list->items, i);
    if (!r || r->kind != 8) continue;
    const ZkPtrArray& ruby = reinterpret_cast<const GroupNode*>(r)->ruby;
    // An empty ruby array asks for index 0, gets nullptr, and the search moves on to an earlier
    // group.
    const ContentNode* last = run_at(&ruby, ruby.count ? ruby.count - 1 : 0);
    if (!last) continue;
    // The last ruby run's position is relative to its group, so the group's start is added. Group
    // offset 100, measure_start 20 and a ruby run at 5 with extent 10, no extras, give 100 - 20 +
    // 15 - 1 = 94.
    const int64_t end = static_cast<int64_t>(r->inline_offset) + r->extra - list->measure_start + inline_end(last) - 1;
    *out = eng_saturate16(static_cast<int32_t>(end));
    return ZK_OK;
  }
  return ZK_OK;
}

int lay_run_span(ZkEngineContext*, const ContentNode* run, const ContentNode* neighbour, int32_t block_origin,
                 LayRunPairTest test, int32_t* out_inline_start, int32_t* out_inline_end, int32_t* out_block_start,
                 int32_t* out_block_end) {
  // Both ends are inclusive, so an extent of 0 would put the end before the start.
  if (!run || run->inline_extent <= 0 || run->cross_extent <= 0) return ZK_ERR_GENERAL;
  if (!out_inline_start || !out_inline_end || !out_block_start || !out_block_end) return ZK_ERR_GENERAL;
  // Start 50 and extent 10 cover 50 to 59. If a joined neighbour ends at 44, the span becomes 44
  // to 59.
  const int64_t start = static_cast<int64_t>(run->inline_offset) + run->extra;
  *out_inline_end = static_cast<int32_t>(start + run->inline_extent - 1);
  *out_inline_start = static_cast<int32_t>(start);
  // A joined neighbour's gap is covered, unless the neighbour floats away.
  if (test && neighbour && test(run, neighbour) == 1 && !floated_to_end(neighbour))
    *out_inline_start = static_cast<int32_t>(inline_end(neighbour));
  const int64_t block = static_cast<int64_t>(block_origin) + run->cross_offset;
  *out_block_start = static_cast<int32_t>(block);
  *out_block_end = static_cast<int32_t>(block + run->cross_extent - 1);
  return ZK_OK;
}

int lay_run_span_neighbour(const ContentNode* run, uint32_t packed_position, const ContentNode* neighbour,
                           int32_t neighbour_start, LayRunPairTest test, int32_t* out_inline_start,
                           int32_t* out_inline_end, int32_t* out_block_start, int32_t* out_block_end) {
  if (!run || run->inline_extent <= 0 || run->cross_extent <= 0 || !neighbour || !test) return ZK_ERR_GENERAL;
  if (!out_inline_start || !out_inline_end || !out_block_start || !out_block_end) return ZK_ERR_GENERAL;
  // Here a failed pair test is an error and leaves the outputs untouched, whereas lay_run_span
  // falls back to the run's own span.
  if (test(run, neighbour) != 1) return ZK_ERR_GENERAL;
  // Each half is a signed 16-bit value: 0x0014FFF6 unpacks to x = -10 and y = 20.
  const int64_t x = static_cast<int16_t>(packed_position & 0xFFFF);
  const int64_t y = static_cast<int16_t>(packed_position >> 16);
  *out_inline_start = static_cast<int32_t>(floated_to_end(neighbour) ? x : int64_t{neighbour_start} + neighbour->inline_extent);
  *out_inline_end = static_cast<int32_t>(x + run->inline_extent - 1);
  *out_block_start = static_cast<int32_t>(y);
  *out_block_end = static_cast<int32_t>(y + run->cross_extent - 1);
  return ZK_OK;
}

int lay_line_single_object(ZkEngineContext*, LineRecord* line, ResourceRef* resource, int16_t box_width,
                           int16_t box_height, uint32_t writing_flags) {
  if (!line || !resource) return ZK_ERR_ARGUMENT;
  RunList& runs = line->runs;
  ContentNode* r = run_at(&runs.items, 0);
  // All checks come before the first write, so a rejected line is left as it was.
  if (runs.items.count != 1 || !is_object(r)) return ZK_ERR_GENERAL;
  // The node keeps the pointer, not a copy, so the resource has to outlive its use through this
  // node.
  reinterpret_cast<ObjectNode*>(r)->resource = resource;
  const bool horizontal = (writing_flags & 0x01) != 0;
  // Without bit 0x01 the axes swap: a resource 200 wide and 100 high gets inline extent 100 and
  // cross extent 200.
  r->cross_extent = horizontal ? resource->height : resource->width;
  r->inline_extent = horizontal ? resource->width : resource->height;
  r->inline_offset = 0;
  r->cross_offset = 0;
  // A smaller object is centred: box 300 and extent 200 give offset 50 plus extra. One that fills
  // or exceeds the box stays at 0.
  if (r->inline_extent < box_width)
    r->inline_offset = eng_saturate16(r->extra + (int32_t{box_width} - r->inline_extent) / 2);
  if (r->cross_extent < box_height) r->cross_offset = eng_saturate16((int32_t{box_height} - r->cross_extent) / 2);
  // The line takes the box's height, whatever the object's size, while the pen follows the
  // object's own inline extent.
  runs.height = box_height;
  runs.depth = box_height;
  runs.pen = r->inline_extent;
  runs.measure_start = 0;
  // The end is inclusive, so a box width of 300 gives 299.
  runs.measure_end = eng_saturate16(int32_t{box_width} - 1);
  line->offset = 0;
  line->spacing_before = 0;
  line->spacing_after = 0;
  return ZK_OK;
}
