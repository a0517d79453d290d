// The run of placement entries that make one page, shared by the page draw
// and the preload so that both walk the same lines.
#include "engine/objects/drawing.h"

using objdraw::entry_at;
using objdraw::unset;

// Finds the first set entry whose line range holds the given line, then counts entries onward
// until the page closes. Unset entries are passed over in the search but end the count. The
// outputs are written only on success, and the count is 0 if the box count is not positive.
int obj_placement_page(ZkPtrArray* lines, const ObjectPlacement* p, int32_t first, uint32_t* out_start,
                       uint32_t* out_count) {
  if (!lines || !p || !out_start || !out_count) return ZK_ERR_GENERAL;
  const uint32_t total = eng_ptrarray_count(&p->entries);
  uint32_t start = total;
  for (uint32_t k = 0; k < total && start == total; ++k) {
    const PlacementEntry* e = entry_at(p, k);
    if (!e || unset(e)) continue;
    const bool from = e->first_line <= first || (e->first_line == INT32_MIN && e->room == 0);
    if (from && first <= e->last_line) start = k;
  }
  if (start == total) return ZK_ERR_GENERAL;
  uint32_t count = 0;
  for (uint32_t k = start; k < total && static_cast<int32_t>(count) < p->box_count; ++k) {
    const PlacementEntry* e = entry_at(p, k);
    if (!e || unset(e)) break;
    ++count;
    uint32_t index = 0;
    const LineRecord* last = lay_lines_index_of_number(lines, e->last_line, &index) == ZK_OK
                                 ? static_cast<LineRecord*>(eng_ptrarray_get(lines, index))
                                 : nullptr;
    // Tested after counting, so the closing entry belongs to the page: with three boxes, entries
    // in boxes 1 and 2 give a count of 2.
    if (e->box + 1 >= p->box_count || (last && (last->page_flags & 0x80))) break;
  }
  *out_start = start;
  *out_count = count;
  return ZK_OK;
}
