// Removing placed lines again, and what the rest of the engine asks an
// object placement: the entry or box of a line, page sequences, measures,
// the object limit and the hang room.
#include <algorithm>

#include "engine/compose/objplace_internal.h"

using namespace zkplace;

namespace {

// An entry with both bounds at INT32_MIN has no line range. Range tests have to ask this first,
// because INT32_MIN as a first line compares at or below every line number and such an entry would
// seem to start before any line.
bool unset(const PlacementEntry* e) { return e->first_line == INT32_MIN && e->last_line == INT32_MIN; }

// A negative extent counts as zero, so one line that can't be measured doesn't shrink the sum. The
// sum runs in 64 bits and is clipped to INT32_MAX.
int32_t lines_extent(ZkEngineContext* ctx, const PlacementEntry* e) {
  int64_t sum = 0;
  for (uint32_t i = 0; i < e->lines.count; ++i) sum += std::max(lay_line_extent(ctx, entry_line(e, i)), 0);
  return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

int32_t phase_of(const ObjectPlacement* p, const PlacementEntry* e) {
  const RegionBox* b = box_at(p, e->box);
  return b ? b->phase : 0;
}

// Entries behind index i move down by one, so a caller that removes several has to go from the
// highest index to the lowest.
void remove_entry(ZkEngineContext* ctx, ObjectPlacement* p, int32_t i) {
  auto* e = static_cast<PlacementEntry*>(eng_array_remove_at(&p->entries, static_cast<uint32_t>(i)));
  if (e) lay_placement_entry_free(ctx, e);
}

int32_t line_index_in(const PlacementEntry* e, int32_t number) {
  for (uint32_t i = 0; i < e->lines.count; ++i)
    if (entry_line(e, i)->number == number) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

// Finds the entry whose range holds line a and takes the line out of it. ZK_OK with *out_removed
// at 0 means that no entry holds the line. from_end tells which edge of the placement is being
// shortened: 1 refreshes last_entry_box, any other value first_entry_box.
int lay_objplace_unplace_line(ZkEngineContext* ctx, ZkFlowRecord* f, int32_t a, int32_t from_end,
                              int32_t* out_removed) {
  auto* p = f ? static_cast<ObjectPlacement*>(f->object_place) : nullptr;
  if (!ctx || !p || !f->comp_state || !f->comp_state->lines || !out_removed) return ZK_ERR_GENERAL;
  *out_removed = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(p->entries.count); ++i) {
    PlacementEntry* e = entry_at(p, i);
    if (!e) return ZK_ERR_GENERAL;
    if (unset(e) || a < e->first_line || a > e->last_line) continue;
    // The range says that the line is here, so a missing number means that range and lines
    // disagree, which is an error and not a reason to look further.
    const int32_t k = line_index_in(e, a);
    if (k < 0) return ZK_ERR_GENERAL;
    *out_removed = 1;
    // The entry's only line takes the entry with it. Unset neighbours go too: those behind with
    // fill_flag 0 and those ahead with fill_flag 1. With the entry at index 4 and such neighbours
    // at 3 and 5, first is 3 and last is 5.
    if (e->lines.count == 1) {
      // The fill entries of a forced page start ahead of it and of a forced
      // page end behind it go with it.
      int32_t last = i;
      while (entry_at(p, last + 1) && unset(entry_at(p, last + 1)) && entry_at(p, last + 1)->fill_flag == 0) ++last;
      int32_t first = i;
      while (entry_at(p, first - 1) && unset(entry_at(p, first - 1)) && entry_at(p, first - 1)->fill_flag == 1)
        --first;
      // Removal runs downwards so that the indices still to be removed stay valid.
      for (int32_t j = last; j >= first; --j) remove_entry(ctx, p, j);
      renumber(p);
      // With no entries left both edge boxes become -1. Otherwise only the edge named by from_end
      // is read again and the other keeps its value.
      if (!p->entries.count) {
        p->first_entry_box = p->last_entry_box = -1;
      } else if (from_end == 1) {
        p->last_entry_box = entry_at(p, static_cast<int32_t>(p->entries.count) - 1)->box;
      } else {
        p->first_entry_box = entry_at(p, 0)->box;
      }
      return ZK_OK;
    }
    eng_array_remove_at(&e->lines, static_cast<uint32_t>(k));
    refresh_range(e);
    // Worked out after the line has left the entry, so only the remaining lines count. A block
    // size of 800 with a phase of 10 and lines of 200 and 300 leaves a room of 290.
    e->room = eng_saturate16(int64_t{e->block_size} - phase_of(p, e) - lines_extent(ctx, e));
    e->closed = e->no_more_objects = 0;
    return ZK_OK;
  }
  return ZK_OK;
}

// Takes the block's lines out one at a time, then reads the placement's paragraph bounds again
// from the entries that are left. Lines that no entry holds are passed over without an error.
int lay_objplace_unplace_block(ZkEngineContext* ctx, ZkFlowRecord* f, BlockRecord* block) {
  auto* p = f ? static_cast<ObjectPlacement*>(f->object_place) : nullptr;
  if (!ctx || !p || !block) return ZK_ERR_GENERAL;
  // Line by line as a single line is taken out: an entry left with lines
  // gets the room they leave (and takes lines again), one left empty goes
  // with the fill entries of its forced page start or end, so that the
  // next line placed at that edge lands in the box the removed one held.
  const ZkPtrArray* composed = f->comp_state ? f->comp_state->lines : nullptr;
  int32_t last_composed = 0;
  // The block counts as lying at the end when its last line is not below the last composed number.
  // That picks the edge box to refresh; without composed lines the front edge is taken.
  const bool at_end = composed && lay_lines_last_number(composed, &last_composed) == ZK_OK &&
                      block->last_line >= last_composed;
  // A block without lines has INT32_MIN as its first line and the loop doesn't run. The 64-bit
  // counter can step below any first line without overflowing.
  for (int64_t n = block->last_line; block->first_line != INT32_MIN && n >= block->first_line; --n) {
    int32_t removed = 0;
    if (int r = lay_objplace_unplace_line(ctx, f, static_cast<int32_t>(n), at_end ? 1 : 0, &removed); r != ZK_OK)
      return r;
  }
  // Looks for the outermost entries that have a range. Unset ones can't name a paragraph, and if
  // there are no others the entries are cleared altogether.
  int32_t first = -1, last = -1;
  for (int32_t i = 0; i < static_cast<int32_t>(p->entries.count); ++i) {
    if (unset(entry_at(p, i))) continue;
    if (first < 0) first = i;
    last = i;
  }
  if (first < 0) return lay_objplace_entries_clear(ctx, p);
  // The lookups' return codes are not examined. A result that isn't above zero, the preset -2
  // included, is stored as kPlaceNone.
  int32_t pf = -2, pl = -2;
  lay_para_of_line(ctx, f, entry_at(p, first)->first_line, 1, &pf);
  lay_para_of_line(ctx, f, entry_at(p, last)->last_line, 0, &pl);
  p->first_paragraph = pf > 0 ? pf : kPlaceNone;
  p->last_paragraph = pl > 0 ? pl : kPlaceNone;
  return ZK_OK;
}

// A line that no entry holds is not an error here: the result is ZK_OK with found 0 and index -1,
// so callers have to test both the code and found.
int lay_objplace_find_range(ZkEngineContext*, const ObjectPlacement* p, int32_t line, int32_t* out_found,
                            int32_t* out_index) {
  if (!p || !out_found || !out_index) return ZK_ERR_GENERAL;
  *out_found = 0;
  *out_index = -1;
  for (int32_t i = 0; i < static_cast<int32_t>(p->entries.count); ++i) {
    const PlacementEntry* e = entry_at(p, i);
    if (!e) return ZK_ERR_GENERAL;
    if (!unset(e) && e->first_line <= line && line <= e->last_line) {
      *out_found = 1;
      *out_index = i;
      return ZK_OK;
    }
  }
  return ZK_OK;
}

// Copies the box out, and unlike lay_objplace_find_range reports an unplaced line as an error. An
// entry whose box number is at or past box_count is refused as well.
int lay_objplace_line_at(ZkEngineContext* ctx, const ObjectPlacement* p, int32_t line, RegionBox* out) {
  int32_t found = 0, index = -1;
  if (!out || lay_objplace_find_range(ctx, p, line, &found, &index) != ZK_OK || !found) return ZK_ERR_GENERAL;
  const PlacementEntry* e = entry_at(p, index);
  if (e->box >= p->box_count) return ZK_ERR_GENERAL;
  const RegionBox* b = box_at(p, e->box);
  if (!b) return ZK_ERR_GENERAL;
  *out = *b;
  return ZK_OK;
}

// Turns a sequence number into an index into the entries, the first match winning. The two are
// different numbers, and loops over entries need the index.
int lay_region_index_by_id(ZkEngineContext*, const ObjectPlacement* p, int32_t sequence, int32_t* out) {
  if (!p || !out) return ZK_ERR_GENERAL;
  for (int32_t i = 0; i < static_cast<int32_t>(p->entries.count); ++i) {
    if (entry_at(p, i)->sequence == sequence) return *out = i, ZK_OK;
  }
  return ZK_ERR_GENERAL;
}

// Uses the item's stored first sequence unless it is -32768, which marks it as not set; then the
// entry holding the item's first line supplies it. An unplaced first line gives ZK_ERR_NOT_FOUND,
// apart from the general error.
int lay_item_cached_anchor(ZkEngineContext* ctx, const SectionItem* item, const ObjectPlacement* p,
                           int32_t* out) {
  if (!item || !p || !out) return ZK_ERR_GENERAL;
  if (item->first_sequence != -32768) return *out = item->first_sequence, ZK_OK;
  int32_t found = 0, index = -1;
  if (lay_objplace_find_range(ctx, p, item->first_line, &found, &index) != ZK_OK) return ZK_ERR_GENERAL;
  if (!found) return ZK_ERR_NOT_FOUND;
  *out = entry_at(p, index)->sequence;
  return ZK_OK;
}

int lay_item_last_sequence(ZkEngineContext* ctx, const SectionItem* item, const ObjectPlacement* p, int32_t* out) {
  if (!item || !p || !out) return ZK_ERR_GENERAL;
  if (item->last_sequence != -32768) return *out = item->last_sequence, ZK_OK;
  int32_t found = 0, index = -1;
  if (lay_objplace_find_range(ctx, p, item->first_line, &found, &index) != ZK_OK || !found) return ZK_ERR_GENERAL;
  // Walks on from the entry of the item's first line while the next entry's box is below
  // box_count. With boxes 0, 1, 2 and a box_count of 2, a walk from the first entry ends on the
  // second.
  int32_t i = index;
  while (entry_at(p, i + 1) && entry_at(p, i + 1)->box < p->box_count) ++i;
  *out = entry_at(p, i)->sequence;
  return ZK_OK;
}

// A flow that isn't placed gives ZK_OK with found 0, while a point outside all boxes of a placed
// flow gives an error. On a hit *out_origin is packed like the point.
int lay_objplace_box_at_point(ZkEngineContext* ctx, DocumentRecord*, uint32_t point, int32_t* out_box,
                              uint32_t* out_origin, int32_t* out_found) {
  if (!out_box || !out_origin || !out_found) return ZK_ERR_GENERAL;
  *out_found = 0;
  const SectionItem* item = eng_current_item(ctx);
  auto* f = item ? static_cast<const ZkFlowRecord*>(item->flow) : nullptr;
  if (!f || !(f->header.kind_flags & 1) || !f->object_place) return ZK_OK;
  auto* p = static_cast<const ObjectPlacement*>(f->object_place);
  if (!p->boxes.count) return ZK_ERR_GENERAL;
  // The inline coordinate is in the low 16 bits and the block coordinate in the high 16, both
  // signed: 0xFFFF in the low half is -1.
  const int32_t in = static_cast<int16_t>(point & 0xFFFF), bl = static_cast<int16_t>(point >> 16);
  for (int32_t i = 0; i < static_cast<int32_t>(p->boxes.count); ++i) {
    const RegionBox* b = box_at(p, i);
    // The far edges are exclusive, so a box at 10 with size 100 holds 10 to 109 and adjoining
    // boxes don't both claim a point.
    if (in >= b->inline_origin && in < b->inline_origin + b->inline_size && bl >= b->block_origin &&
        bl < b->block_origin + b->block_size) {
      *out_box = i;
      *out_origin = static_cast<uint16_t>(b->inline_origin) | uint32_t{static_cast<uint16_t>(b->block_origin)} << 16;
      *out_found = 1;
      return ZK_OK;
    }
  }
  return ZK_ERR_GENERAL;
}

// Adds up the block sizes from the box of line n to the last box when forwards is 1, else back to
// the first box, and gives the inline size of the box where the sum ends. Without entries it gives
// the sum of all boxes and the column size.
int lay_objplace_measure(ZkEngineContext*, ZkFlowRecord* f, const ObjectPlacement* p, int32_t n, int32_t* out_inline,
                         int32_t* out_block, int32_t forwards) {
  if (!f || !p || !out_inline || !out_block || p->boxes.count == 0) return ZK_ERR_GENERAL;
  const int32_t boxes = static_cast<int32_t>(p->boxes.count);
  int64_t sum = 0;
  if (!p->entries.count) {
    for (int32_t i = 0; i < boxes; ++i) sum += box_at(p, i)->block_size;
    *out_block = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
    *out_inline = p->column_size;
    return ZK_OK;
  }
  const ZkPtrArray* lines = f->comp_state ? f->comp_state->lines : nullptr;
  int32_t first = 0, last = 0;
  if (lines && lay_lines_first_number(lines, &first) == ZK_OK && lay_lines_last_number(lines, &last) == ZK_OK &&
      (n < first || n > last))
    n = forwards == 1 ? last + 1 : first - 1;
  int32_t k = -1;
  const int32_t count = static_cast<int32_t>(p->entries.count);
  const PlacementEntry* tail = entry_at(p, count - 1);
  if (forwards == 1) {
    for (int32_t i = 0; i < count && k < 0; ++i)
      if (!unset(entry_at(p, i)) && entry_at(p, i)->last_line >= n) k = entry_at(p, i)->box;
    // No entry reaches n, so the line would go into the box after the last entry's, starting over
    // at box 0. With three boxes, a tail in box 1 leaves box 2 to sum, and a tail in box 2 leaves
    // all three.
    if (k < 0) k = tail->box + 1 >= boxes ? 0 : tail->box + 1;
    for (int32_t i = k; i < boxes; ++i) sum += box_at(p, i)->block_size;
    *out_inline = box_at(p, boxes - 1)->inline_size;
  } else {
    for (int32_t i = count - 1; i >= 0 && k < 0; --i)
      if (!unset(entry_at(p, i)) && entry_at(p, i)->first_line <= n) k = entry_at(p, i)->box;
    if (k < 0) k = tail->box <= 0 ? boxes - 1 : tail->box - 1;
    for (int32_t i = std::min(k, boxes - 1); i >= 0; --i) sum += box_at(p, i)->block_size;
    *out_inline = box_at(p, 0)->inline_size;
  }
  *out_block = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  return ZK_OK;
}

// Lowers the size to what fits in the tightest box and never raises it. Boxes of 800 and 600, each
// with a phase of 20, allow 580. Unless kind is 4 or 5 the base spacing comes off too: with 10
// before and 10 after, 700 becomes 560 and 500 stays.
int lay_objplace_object_limit(ZkEngineContext*, ZkFlowRecord* f, int32_t kind, int32_t* io_size) {
  auto* p = f ? static_cast<const ObjectPlacement*>(f->object_place) : nullptr;
  if (!p || !io_size || !p->boxes.count) return ZK_ERR_GENERAL;
  int64_t limit = INT32_MAX;
  for (int32_t i = 0; i < static_cast<int32_t>(p->boxes.count); ++i) {
    const RegionBox* b = box_at(p, i);
    limit = std::min<int64_t>(limit, int64_t{b->block_size} - b->phase);
  }
  if (kind != 4 && kind != 5) limit -= int64_t{p->base_spacing_before} + p->base_spacing_after;
  if (*io_size > limit) *io_size = static_cast<int32_t>(std::max<int64_t>(limit, INT32_MIN));
  return ZK_OK;
}

int lay_objplace_hang_room_of(ZkEngineContext*, const SectionItem* item, const ObjectPlacement* p,
                              int32_t* out_room) {
  if (!item || !out_room) return ZK_ERR_GENERAL;
  int32_t room = item->inset_box[2];
  // The gap only matters with several boxes, and a two-box placement with half_extent set is left
  // out. Half of what the rule leaves of the gap caps the inset: a gap of 40 with a rule of 4
  // gives at most 18.
  if (p && p->box_count > 1 && !(p->half_extent && p->box_count == 2) && p->gap) {
    int32_t across = p->rule ? p->rule->thickness : 0;
    if (p->rule && p->rule->image) {
      const DocumentRecord* d = item->document;
      const bool horizontal = d && (d->writing_mode & 1);
      across = horizontal ? p->rule->image->width : p->rule->image->height;
    }
    room = std::min(room, (int32_t{p->gap} - across) / 2);
  }
  *out_room = room;
  return ZK_OK;
}

// Finds the entry holding the line, goes back to the nearest one in box 0 and reports that entry's
// first line. When fixed_view isn't 1 the answer is ZK_OK with -1.
int lay_objplace_line_of(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* f, ObjectPlacement* p,
                         int32_t* out_first, int32_t line) {
  if (!d || !f || !p || !out_first) return ZK_ERR_GENERAL;
  *out_first = -1;
  if (d->fixed_view != 1) return ZK_OK;
  int32_t holding = -1;
  for (int32_t i = static_cast<int32_t>(p->entries.count) - 1; i >= 0 && holding < 0; --i) {
    const PlacementEntry* e = entry_at(p, i);
    if (!unset(e) && e->first_line <= line && line <= e->last_line) holding = i;
  }
  if (holding < 0) return ZK_ERR_GENERAL;
  int32_t start = holding;
  // Unset entries are stepped over, so start names an entry with a range. If no entry in box 0
  // comes before, the earliest one with a range is used.
  for (int32_t i = holding; i >= 0; --i) {
    const PlacementEntry* e = entry_at(p, i);
    if (unset(e)) continue;
    start = i;
    if (e->box == 0) break;
  }
  const PlacementEntry* page = entry_at(p, start);
  const PlacementEntry* held = entry_at(p, holding);
  const LineRecord* first = entry_line(page, 0);
  const LineRecord* last = held->lines.count ? entry_line(held, held->lines.count - 1) : nullptr;
  if (!first) return ZK_ERR_GENERAL;
  *out_first = first->number;
  const bool forced_end = last && (last->page_flags & 0x82) && d->grid_snap == 1;
  // The bit test lets grid_snap 3 and 4 through (2 and 3 after the subtraction) but not 1 or 2. A
  // value of 1 gets here only by way of forced_end.
  if ((first->page_flags & 0x41) && (forced_end || ((d->grid_snap - 1) & 0x02))) {
    int32_t consumed = 0;
    if (int r = lay_objplace_replace_from(ctx, d, f, first->number, 1, &consumed); r != ZK_OK) return r;
    if (SectionItem* item = eng_current_item(ctx)) item->saved_paging_mode = 9;
  }
  return ZK_OK;
}

// Looks for the run by its address, not its content, in the entries between the item's first and
// last sequence. If no entry holds it the result is still ZK_OK and *out_entry keeps the caller's
// value, so the caller has to preset it.
int lay_objplace_region_lookup(ZkEngineContext* ctx, const SectionItem* item, ZkFlowRecord*, const ObjectPlacement* p,
                               const void* run, int32_t* out_entry) {
  if (!item || !p || !run || !out_entry) return ZK_ERR_GENERAL;
  int32_t from = 0, to = 0;
  if (lay_item_cached_anchor(ctx, item, p, &from) != ZK_OK || lay_item_last_sequence(ctx, item, p, &to) != ZK_OK)
    return ZK_ERR_GENERAL;
  int32_t first = 0, last = 0;
  if (lay_region_index_by_id(ctx, p, from, &first) != ZK_OK || lay_region_index_by_id(ctx, p, to, &last) != ZK_OK)
    return ZK_ERR_GENERAL;
  for (int32_t i = first; i <= last; ++i) {
    const PlacementEntry* e = entry_at(p, i);
    for (uint32_t k = 0; k < e->lines.count; ++k) {
      const RunList& runs = entry_line(e, k)->runs;
      for (uint32_t r = 0; r < runs.items.count; ++r) {
        if (runs.items.items[r] == run) return *out_entry = i, ZK_OK;
      }
    }
  }
  return ZK_OK;
}

// Works only for a position whose line is already composed, as the line's number is what
// lay_objplace_measure needs. The output pointers are checked there.
int lay_objplace_measure_position(ZkEngineContext* ctx, const ObjectPlacement* p, const TextPosition* position,
                                  int32_t* out_inline, int32_t* out_block, ZkFlowRecord* f) {
  if (!p || !position || !f) return ZK_ERR_GENERAL;
  LineRecord* line = nullptr;
  if (lay_flow_line_of_position(ctx, f, position->position, &line) != ZK_OK || !line) return ZK_ERR_GENERAL;
  return lay_objplace_measure(ctx, f, p, line->number, out_inline, out_block, 1);
}
