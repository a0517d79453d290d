// The search page drawn as a column of rows inside the item's text area,
// always in horizontal writing: the title, the entry rows and the result
// lines, or while a key is typed the candidate rows with the current and
// the marked candidate in their own colours; and its preload.
#include <algorithm>
#include <climits>

#include "engine/objects/drawing.h"
#include "engine/objects/flowaccess.h"

using namespace zkflow;

namespace {

// Lays out the rows of a search page from the top margin down, carrying one running block position
// from row to row, and paints them when painting is on. The draw entry point switches the document
// to an odd writing mode, and draw_rows then picks one of two layouts: title, entries and results,
// or the candidate list alone. The first layout is walked even without painting, because the entry
// hit boxes, last_drawn and complete come out of the same pass. The preload goes through the same
// row lists beforehand and loads what their runs need.
constexpr uint16_t kMarkedBand = 0x97EA;
// These are bits of redraw_mark. The value 255 includes all three and is also the one value that
// lets draw_rows clear the whole page.
constexpr uint8_t kMarkEntries = 0x01;
constexpr uint8_t kMarkIndicator = 0x02;
constexpr uint8_t kMarkWholeArea = 0x04;
constexpr int16_t kInUse = 3;


// A plain row advances the position by all three: with 4 before, 2 after and a height of 16, the
// next row begins 22 further on.
struct RowMetrics {
  int32_t before;
  int32_t after;
  int32_t height;
};

// The gaps of a template line spaced for the settings, and the height of
// the document's font size.
int row_metrics(ZkEngineContext* ctx, DocumentRecord* d, RowMetrics* out) {
  LineRecord* line = lay_line_alloc(ctx);
  if (!line) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  int rc = lay_line_init(ctx, line);
  if (rc == ZK_OK) rc = lay_line_set_spacing(ctx, line, d->style->spacing[0]);
  // The gaps are copied before the template line is freed, and even when the spacing failed;
  // callers may use them only on ZK_OK.
  out->before = int32_t{line->spacing_before} + line->extra_before;
  out->after = int32_t{line->spacing_after} + line->extra_after;
  lay_line_free(ctx, line);
  if (rc != ZK_OK) return ZK_ERR_GENERAL;
  int32_t size = 0, unused = 0;
  if (!d->base_size || eng_size_clamp(ctx, d->base_size->size, 0, &size, &unused) != ZK_OK || size <= 0)
    return ZK_ERR_GENERAL;
  out->height = size;
  return ZK_OK;
}

bool has_runs(const RunList* runs) { return runs && eng_ptrarray_count(&runs->items) != 0; }

// The index is 64 bits wide so that a negative or too large one can be refused before it is used.
// Null means no such row or a row without runs.
RunList* line_runs(const ZkPtrArray& lines, int64_t index) {
  if (index < 0 || index >= int64_t{lines.count}) return nullptr;
  const auto* line = static_cast<const SearchLine*>(lines.items[index]);
  return line ? line->runs : nullptr;
}

// One row's runs at block position pos (the top of its body).
int draw_row(ZkEngineContext* ctx, RunList* runs, int32_t pos, int32_t height) {
  // Positions are summed in 32 bits while the draw call takes 16-bit tops, so a far position is
  // saturated rather than wrapped round.
  int16_t top = eng_saturate16(pos);
  return obj_draw_line_runs(ctx, runs, 0, eng_saturate16(height), &top, 1) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int fill_row(ZkEngineContext* ctx, const ZkRect16& area, int32_t pos, int32_t height, uint16_t colour) {
  ZkRect16 row{area.x, pos, area.width, height};
  return eng_fill_device_rect(ctx, &row, colour) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

void set_highlight(RunList* runs, bool on) {
  if (!runs) return;
  for (uint32_t i = 0; i < runs->items.count; ++i) {
    auto* run = static_cast<ContentNode*>(runs->items.items[i]);
    if (!run) continue;
    run->flags = on ? (run->flags | 0x0001) : (run->flags & ~0x0001);
  }
}

// The current candidate's colours: the page's background and foreground.
int plain_colours(ZkEngineContext* ctx, RunList* runs, uint16_t background, uint16_t foreground) {
  // A row without runs counts as done, so an empty candidate does not fail the draw.
  if (!runs) return ZK_OK;
  // Table B holds the background setters, table A the text colour ones.
  if (lay_runs_apply_table_b(ctx, &runs->items, background) != ZK_OK ||
      lay_runs_apply_table_a(ctx, &runs->items, foreground) != ZK_OK)
    return ZK_ERR_GENERAL;
  // The bit may remain from a draw in which this row was the marked candidate.
  set_highlight(runs, false);
  return ZK_OK;
}

int draw_candidates(ZkEngineContext* ctx, DocumentRecord* d, SearchPage* p, const RowMetrics& m, int32_t* pos,
                    uint16_t background, uint16_t foreground) {
  ObjTextArea area{};
  if (obj_text_area_box(ctx, &area) != ZK_OK) return ZK_ERR_GENERAL;
  // The area's ends are inclusive, hence the + 1: from 20 to 579 is 560 wide.
  ZkRect16 box{area.inline_start, area.block_start, area.inline_end - area.inline_start + 1,
               area.block_end - area.block_start + 1};
  // The key input width can only narrow the box, never widen it past the text area.
  if (d->key_input_width > 0 && d->key_input_width < box.width) box.width = d->key_input_width;
  if ((p->redraw_mark & kMarkWholeArea) && eng_fill_device_rect(ctx, &box, background) != ZK_OK)
    return ZK_ERR_GENERAL;
  if (p->first_visible == kSearchNone) return ZK_OK;
  // Without a last visible row the list runs to its end: five candidates give index 4. The loop
  // checks the count again, so a last_visible left over from a longer list does no harm.
  const int64_t last = p->last_visible == kSearchNone ? int64_t{p->candidates.count} - 1 : p->last_visible;
  for (int64_t i = std::max<int64_t>(p->first_visible, 0); i <= last && i < int64_t{p->candidates.count}; ++i) {
    *pos += m.before;
    RunList* runs = line_runs(p->candidates, i);
    const bool current = i == p->cursor;
    const bool marked = i == p->marked && d->key_input_on;
    // A row that is both current and marked takes the current colours, since this branch is tested
    // first.
    if (current) {
      if (plain_colours(ctx, runs, background, foreground) != ZK_OK) return ZK_ERR_GENERAL;
      if (fill_row(ctx, box, *pos, m.height, background) != ZK_OK) return ZK_ERR_GENERAL;
    } else if (marked && runs) {
      // Shown reversed: the band colour under highlighted runs.
      if (lay_runs_apply_table_b(ctx, &runs->items, foreground) != ZK_OK ||
          lay_runs_apply_table_a(ctx, &runs->items, kMarkedBand) != ZK_OK)
        return ZK_ERR_GENERAL;
      if (fill_row(ctx, box, *pos, m.height, kMarkedBand) != ZK_OK) return ZK_ERR_GENERAL;
      set_highlight(runs, true);
    }
    // Other rows are painted only when the whole area is redrawn, but they still advance the
    // position so that the rows after them land in the right place.
    if ((current || marked || (p->redraw_mark & kMarkWholeArea)) && draw_row(ctx, runs, *pos, m.height) != ZK_OK)
      return ZK_ERR_GENERAL;
    *pos += m.height + m.after;
  }
  return ZK_OK;
}

}  // namespace

int obj_text_area_box(ZkEngineContext* ctx, ObjTextArea* out) {
  SectionItem* item = eng_current_item(ctx);
  DocumentRecord* d = eng_current_document(ctx);
  if (!item || !d || !out) return ZK_ERR_GENERAL;
  // Entries 0 to 9 of page_sizes are inline sizes and those from 10 on are block sizes, so a mode
  // of 10 or more would read the wrong half; it falls back to 0.
  const uint32_t mode = d->writing_mode < 10 ? d->writing_mode : 0;
  out->inline_start = item->margins[0];
  out->block_start = item->margins[2];
  // The end is the last position inside the margin: a page size of 600 with a margin of 20 gives
  // 579.
  out->inline_end = int32_t{item->page_sizes[mode]} - item->margins[1] - 1;
  out->block_end = int32_t{item->page_sizes[10 + mode]} - item->margins[3] - 1;
  return ZK_OK;
}

int obj_search_entry_box(ZkEngineContext* ctx, int32_t inline_pos, int32_t block_pos, int32_t height,
                         const uint16_t* label, KeyInputRegion* entry) {
  SectionItem* item = eng_current_item(ctx);
  DocumentRecord* d = eng_current_document(ctx);
  if (!item || !d || !entry) return ZK_ERR_GENERAL;
  // Only an entry with a label asks whether the viewer is busy. A busy viewer is told of the abort
  // through abort_status, while the caller just sees a general error.
  if (label && obj_viewer_busy_check(ctx)) {
    if (ViewerRecord* v = ctx->globals->viewer) v->abort_status = ZK_ERR_ABORTED;
    return ZK_ERR_GENERAL;
  }
  const uint32_t mode = d->writing_mode < 10 ? d->writing_mode : 0;
  // The box reaches from the given position to the far margin: page size 600, position 23 and
  // margin 20 leave 557. A position beyond the margin gives a negative width, which the clamp
  // below turns into 0.
  const int64_t width = int64_t{item->page_sizes[mode]} - inline_pos - item->margins[1];
  ZkPoint16 top_left{}, bottom_right{};
  if (eng_rect_to_device(ctx, objdraw::pack(inline_pos, block_pos), int32_t(std::clamp<int64_t>(width, 0, INT16_MAX)),
                         height + 2, &top_left, &bottom_right) != ZK_OK)
    return ZK_ERR_GENERAL;
  // The item's origin is added after the conversion to device coordinates, in 64 bits, and the sum
  // is then saturated to the 16-bit box.
  entry->hit_box[0] = eng_saturate16(int64_t{top_left.x} + item->origin[0]);
  entry->hit_box[1] = eng_saturate16(int64_t{top_left.y} + item->origin[1]);
  entry->hit_box[2] = eng_saturate16(int64_t{bottom_right.x} + item->origin[0]);
  entry->hit_box[3] = eng_saturate16(int64_t{bottom_right.y} + item->origin[1]);
  return ZK_OK;
}

namespace {

// The rows of the page, drawn in horizontal writing.
int draw_rows(ZkEngineContext* ctx, SectionItem* item, SearchPage* p, DocumentRecord* d, int16_t clip_start,
              int16_t clip_end, int32_t paint) {
  const uint16_t background = objdraw::page_background(d);
  const uint16_t foreground = objdraw::colour565(d->style->colour_1);
  RowMetrics m{};
  if (int rc = row_metrics(ctx, d, &m); rc != ZK_OK) return rc;
  const bool painting = paint && (d->display_flags & 1) && d->painting_suspended != 1;
  const bool typing = !doc_search_is_active(p);
  const bool listed = typing && p->candidates.count != 0;
  // Typing with no candidates shows the ordinary page again, so everything is marked for redraw
  // and the background is allowed, which lets the clear below wipe an old candidate list.
  if (typing && !listed) {
    d->redraw_flags &= uint16_t(~OBJ_REDRAW_NO_BACKGROUND);
    p->redraw_mark = 255;
  }
  if (!(d->redraw_flags & OBJ_REDRAW_NO_BACKGROUND) && p->redraw_mark == 255 && painting &&
      eng_view_clear(ctx, background) != ZK_OK)
    return ZK_ERR_GENERAL;

  ObjTextArea area{};
  if (obj_text_area_box(ctx, &area) != ZK_OK) return ZK_ERR_GENERAL;
  const int64_t bottom = area.block_end;
  // Read after the caller has updated the margins for the horizontal mode; an earlier value would
  // belong to the document's own mode.
  int32_t pos = int32_t{item->margins[2]} + clip_start;
  if (!listed && has_runs(p->title)) {
    pos += m.before;
    if (painting && draw_row(ctx, p->title, pos, m.height) != ZK_OK) return ZK_ERR_GENERAL;
    pos += m.height + 1 + m.after;
  }
  if (!listed) {
    // At most two entry rows.
    for (uint32_t i = 0; i < std::min<uint32_t>(p->regions.count, 2); ++i) {
      auto* entry = static_cast<KeyInputRegion*>(p->regions.items[i]);
      if (!entry) continue;
      // The entry's row is its prompt, as the page's markup gave it.
      RunList* prompt = static_cast<RunList*>(entry->prompt);
      if (has_runs(prompt)) {
        pos += m.height + 1;
        if (p->redraw_mark & kMarkEntries) {
          pos += m.before;
          if (painting && draw_row(ctx, prompt, pos, m.height) != ZK_OK) return ZK_ERR_GENERAL;
          pos += m.after;
        }
      }
      pos += m.before + 1;
      // The selected entry gets a fresh hit box while key input is on, even when the entry rows
      // are not marked for redraw; an entry that is neither selected nor marked keeps its old box.
      const bool selected = int64_t{p->selected_entry} == int64_t{i} && d->key_input_on;
      if ((selected || (p->redraw_mark & kMarkEntries)) &&
          obj_search_entry_box(ctx, item->margins[0] + 3, pos, m.height, entry->label, entry) != ZK_OK)
        return ZK_ERR_GENERAL;
      // With gaps of 4 and 2 and a height of 16, an entry without a prompt at 100 has its box at
      // 105, and the next row begins at 126.
      pos += m.after + 3 + m.height;
    }
    // A negative first_result draws no results at all.
    for (int64_t i = p->first_result; i >= 0 && i < int64_t{p->results.count}; ++i) {
      if (p->stop) {
        p->entry_mark_a = -1;
        break;
      }
      pos += m.before;
      // A result is drawn whole or not at all. With the bottom at 570, a row of height 16 at 560
      // would end at 576, so it is left out and the page counts as incomplete.
      if (int64_t{pos} + m.height > bottom) {
        p->complete = 0;
        break;
      }
      if (painting && draw_row(ctx, line_runs(p->results, i), pos, m.height) != ZK_OK) return ZK_ERR_GENERAL;
      // Set without painting too, so a pass that only measures still tells how far the results
      // reach.
      p->last_drawn = int32_t(i);
      pos += m.after + m.height;
    }
    // Catches a title and entries that overrun the area by themselves, when no result row was
    // there to notice it.
    if (pos > bottom) p->complete = 0;
    if (!p->indicator_image) p->stop = 0;
  } else if (painting) {
    if (draw_candidates(ctx, d, p, m, &pos, background, foreground) != ZK_OK) return ZK_ERR_GENERAL;
  }
  // The indicator follows the last row, so it is drawn only when every row before it fitted.
  if (painting && p->complete && (p->redraw_mark & kMarkIndicator) && p->indicator_image && p->indicator_run) {
    const int32_t width = p->indicator_run->inline_extent;
    const int32_t top = pos - p->indicator_offset;
    // Counts the lines from top to bottom inclusive: 560 to 570 shows 11. A top below the area
    // gives 0 instead of a negative height.
    const int32_t visible = int32_t(std::clamp<int64_t>(bottom - top + 1, 0, INT16_MAX));
    const ZkRect16 clip{area.inline_start, top, area.inline_end - area.inline_start + 1, visible};
    const uint32_t host_value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d->user_value));
    // The run is set against the far edge: with the end at 579 and a width of 40 it starts at 540
    // and its last position is 579.
    if (obj_draw_object_run(ctx, 0, p->indicator_run, objdraw::pack(int64_t{area.inline_end} - width + 1, top), &clip, 1,
                            host_value, nullptr, 0) != ZK_OK)
      return ZK_ERR_GENERAL;
    p->indicator_height = eng_saturate16(visible);
  }
  // Without painting a current candidate still gets its colours back.
  if (!painting && listed && p->cursor != kSearchNone &&
      plain_colours(ctx, line_runs(p->candidates, p->cursor), background, foreground) != ZK_OK)
    return ZK_ERR_GENERAL;
  item->first_line = p->first_visible;
  item->last_line = p->last_visible;
  item->clip_start = clip_start;
  item->clip_end = clip_end;
  return ZK_OK;
}

}  // namespace

int obj_search_page_draw(ZkEngineContext* ctx, SectionItem* item, ZkContentHeader* flow, int32_t, int16_t clip_start,
                         int32_t, int16_t clip_end, int16_t, int32_t, int32_t paint) {
  SearchPage* p = as_search(flow);
  DocumentRecord* d = item ? item->document : nullptr;
  if (!ctx || !ctx->globals || !p || !d || !d->style) return ZK_ERR_GENERAL;
  // The page is always drawn horizontally; the document's own mode and
  // margins come back on every path, a failed draw included.
  const uint32_t saved_mode = d->writing_mode;
  // Odd modes are already horizontal and need no switch; an even one such as 4 becomes 5.
  const bool turned = !(saved_mode & 1);
  int rc = ZK_OK;
  if (turned) {
    // The mode has to change before the margins are updated, as the drawing below uses both and
    // they must agree.
    d->writing_mode = saved_mode | 1;
    if (doc_item_margins_update(ctx, item) != ZK_OK) rc = ZK_ERR_GENERAL;
  }
  if (rc == ZK_OK) rc = draw_rows(ctx, item, p, d, clip_start, clip_end, paint);
  if (turned) {
    d->writing_mode = saved_mode;
    // A failure to restore is reported only if the draw itself succeeded, so the first error is
    // the one returned.
    if (doc_item_margins_update(ctx, item) != ZK_OK && rc == ZK_OK) rc = ZK_ERR_GENERAL;
  }
  return rc;
}

int obj_search_preload(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest*) {
  SearchPage* p = as_search(flow);
  if (!ctx || !p || !item || !item->document) return ZK_ERR_GENERAL;
  const auto load_runs = [ctx](RunList* runs) {
    if (!runs) return ZK_OK;
    for (uint32_t i = 0; i < runs->items.count; ++i)
      if (obj_node_load_resources(ctx, kInUse, static_cast<ContentNode*>(runs->items.items[i])) != ZK_OK)
        return ZK_ERR_GENERAL;
    return ZK_OK;
  };
  if (p->indicator_image && !lay_resource_load(ctx, p->indicator_image, nullptr)) return ZK_ERR_GENERAL;
  if (load_runs(p->title) != ZK_OK) return ZK_ERR_GENERAL;
  // Prompts of all regions are loaded, though the draw shows at most two entries.
  for (uint32_t i = 0; i < p->regions.count; ++i) {
    auto* entry = static_cast<KeyInputRegion*>(p->regions.items[i]);
    if (entry && load_runs(static_cast<RunList*>(entry->prompt)) != ZK_OK) return ZK_ERR_GENERAL;
  }
  // The same choice as in the draw: results while the search is active, candidates while a key is
  // typed. The whole list is loaded, not only the visible rows.
  const ZkPtrArray& rows = doc_search_is_active(p) ? p->results : p->candidates;
  for (uint32_t i = 0; i < rows.count; ++i)
    if (load_runs(line_runs(rows, i)) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}
