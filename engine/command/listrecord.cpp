// The list record's composition: its entries from the document's jump
// targets, one line of text per entry laid out and drawn in the list's
// area, the current entry highlighted; the point queries over the drawn
// entries; and the jump list's open (32).
#include <algorithm>
#include <cstring>

#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

// Already packed in 16 bits and handed to the fill as it is, while the two list colours are byte
// triples that eng_rgb565 packs on use.
constexpr uint16_t kHighlight = 0x97EA;
constexpr int32_t kInUse = 3;  // resource level of what is shown
constexpr uint32_t kHorizontal = 1;
// The built-in list colours (the settings carry none of the list) and the
// text of an entry without a name.
constexpr uint8_t kListText[3] = {0x00, 0x00, 0x00};
constexpr uint8_t kListBack[3] = {0xFF, 0xFF, 0xFF};
constexpr char kNoName[] = "-";

ContentObjectRecord* record_of(EngObj* object) {
  return object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
}

// The list the object's kind shows: the text list in kind 2, else the
// jump list.
ListViewRecord* list_of(EngObj* object) {
  ContentObjectRecord* r = record_of(object);
  if (!r) return nullptr;
  ListViewRecord* l = r->kind == 2 ? r->text_list : r->jump_list;
  // A record that is not of type 14 is treated as no list at all, so callers need only test for
  // null.
  return l && cmd_typed_is(l, 14) ? l : nullptr;
}

// Steps by the descriptor's element size and not by a C++ type, so it is only right for an array
// of type 134. An index outside 0 to entry_count - 1 gives null.
EngineValueNodeRecord* entry_at(const ListViewRecord* list, int64_t i) {
  if (!list->entries || i < 0 || i >= list->entry_count) return nullptr;
  return reinterpret_cast<EngineValueNodeRecord*>(static_cast<uint8_t*>(list->entries) +
                                                  static_cast<uint64_t>(i) * kTypeDesc134->element_size);
}

// Tells a list with one laid-out line per entry from a text-based one; a list without entries is
// neither and gives false.
bool is_line_list(const ListViewRecord* list) {
  return list->entries && cmd_typed_is(list->entries, 134);
}

// One entry line's pitch: the spacing a line of the settings takes before
// and after, and the document font's size.
struct Pitch {
  int32_t before = 0;
  int32_t after = 0;
  int32_t height = 0;
  // Summed in 64 bits so that large spacings cannot overflow.
  int64_t total() const { return int64_t{before} + height + after; }
};

// Makes a throw-away line only to read the spacing that the document's style gives it. Composing,
// drawing and hit testing all take their pitch from here, which keeps the rows they compute in
// step.
int32_t pitch_of(ZkEngineContext* ctx, DocumentRecord* d, Pitch* out) {
  LineRecord* line = lay_line_alloc(ctx);
  if (!line) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  int rc = lay_line_init(ctx, line);
  if (rc == ZK_OK) rc = lay_line_set_spacing(ctx, line, d->style->spacing[0]);
  // The values are copied out before the line is freed, and the line is freed before rc is tested,
  // so both outcomes release it. On failure the contents of out are not to be used.
  out->before = int32_t{line->spacing_before} + line->extra_before;
  out->after = int32_t{line->spacing_after} + line->extra_after;
  lay_line_free(ctx, line);
  if (rc != ZK_OK) return ZK_ERR_GENERAL;
  // The entries are set in the document's font: its size is the line's.
  FontRecord font;
  eng_font_desc_init(ctx, &font);
  out->height = std::max<int32_t>(font.metrics[0], 1);
  // Callers divide by the total, so a pitch of zero or less is refused here.
  return out->total() > 0 ? ZK_OK : ZK_ERR_GENERAL;
}

// Lines of the pitch that fit the area's height less the item's top and
// bottom margins; a last line whose spacing after does not fit still
// counts.
int32_t lines_that_fit(const SectionItem* item, const ViewGeometry& area, const Pitch& p) {
  // The room is what both margins leave: a height of 92 with margins of 5 and 5 gives 82.
  const int64_t room = int64_t{area.values[11]} - item->margins[2] - item->margins[3];
  const int64_t pitch = p.total();
  if (room <= 0 || pitch <= 0) return 0;
  int64_t n = room / pitch;
  // With 2 before, a height of 20 and 8 after, the pitch is 30. A room of 82 holds two whole lines
  // and leaves 22, which is 30 - 8, so a third line counts; with 21 left it would not.
  if (room % pitch >= pitch - p.after) ++n;
  return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

// The item drawn in the list's area, across, and put back.
struct AreaScope {
  SectionItem* item;
  DocumentRecord* d;
  int16_t rect[4];
  int16_t full[2];
  int16_t area[4];
  uint16_t writing;
  uint8_t text[3];
  uint8_t back[3];
  // Saves everything it is about to change on the item and the document, then sets the list's
  // geometry and colours. The colours go through the style because draw_entry reads them from
  // there, so drawing needs a live scope.
  AreaScope(SectionItem* it, DocumentRecord* doc, const ViewGeometry& g) : item(it), d(doc) {
    rect[0] = it->x, rect[1] = it->y, rect[2] = it->width, rect[3] = it->height;
    std::copy(it->full_size, it->full_size + 2, full);
    std::copy(it->area, it->area + 4, area);
    writing = d->writing_mode;
    std::memcpy(text, d->style->colour_1, 3);
    std::memcpy(back, d->style->colour_2, 3);
    std::memcpy(d->style->colour_1, kListText, 3);
    std::memcpy(d->style->colour_2, kListBack, 3);
    obj_item_set_geometry(nullptr, it, g.values);
    // The area starts at 0, 0, so rows are placed relative to the list; cmd_list_entry_at_point
    // subtracts the list's position to match.
    it->area[0] = it->area[1] = 0;
    it->area[2] = g.values[10];
    it->area[3] = g.values[11];
    d->writing_mode = 1;
  }
  // Runs on every way out of the caller's block, early returns included. The two saved arrays are
  // copied back after the geometry call, so the saved values stand whatever that call writes to
  // them.
  ~AreaScope() {
    doc_item_set_geometry(item, rect[0], rect[1], rect[2], rect[3]);
    std::copy(full, full + 2, item->full_size);
    std::copy(area, area + 4, item->area);
    d->writing_mode = writing;
    std::memcpy(d->style->colour_1, text, 3);
    std::memcpy(d->style->colour_2, back, 3);
  }
  // A copy would run the restore a second time, possibly over later changes.
  AreaScope(const AreaScope&) = delete;
  AreaScope& operator=(const AreaScope&) = delete;
};

// The entry's name: its jump target's, or the default text.
const char* entry_name(const DocumentRecord* d, int64_t i) {
  // The index is checked against the targets and not the list, so a missing target, a null name
  // and an empty name all end in the default text.
  if (d->jump_targets.items && i >= 0 && i < int64_t{d->jump_targets.count}) {
    const auto* t = static_cast<const DocJumpTarget*>(d->jump_targets.items[i]);
    if (t && t->name && t->name[0]) return t->name;
  }
  return kNoName;
}

// Lays out the entry's name as a single line between the item's side margins and hands that line
// to the entry. On failure the line is freed here and e->node is left untouched.
int32_t entry_build(ZkEngineContext* ctx, DocumentRecord* d, const ListViewRecord* list,
                    EngineValueNodeRecord* e, int64_t i, FontRecord* font, const Pitch& p,
                    const SectionItem* item) {
  LineRecord* line = lay_line_alloc(ctx);
  if (!line) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  if (lay_line_init(ctx, line) != ZK_OK) {
    eng_pool_free(&ctx->globals->pool, line);
    return ZK_ERR_GENERAL;
  }
  const char* name = entry_name(d, i);
  const size_t n = std::strlen(name);
  // The last usable column, counted from 0: a width of 240 with a right margin of 10 gives 229.
  // Margins wider than the area would make it negative, hence the floor of 0 where it is passed
  // on.
  const int64_t end = int64_t{list->area.values[10]} - item->margins[1] - 1;
  int rc = n > INT32_MAX
               ? ZK_ERR_GENERAL
               : lay_text_single_line(ctx, reinterpret_cast<const uint8_t*>(name), static_cast<int32_t>(n),
                                      font, eng_saturate16(p.height), item->margins[0],
                                      eng_saturate16(std::max<int64_t>(end, 0)), &line->runs, kHorizontal);
  // An external character's glyph is a resource of its own: had before
  // the entry is drawn.
  for (uint32_t k = 0; rc == ZK_OK && k < line->runs.items.count; ++k)
    if (obj_node_load_resources(ctx, kInUse, static_cast<ContentNode*>(line->runs.items.items[k])) != ZK_OK)
      rc = ZK_ERR_GENERAL;
  if (rc != ZK_OK) {
    lay_line_free(ctx, line);
    return rc == ZK_ERR_NO_MEMORY ? rc : ZK_ERR_GENERAL;
  }
  // Set only when the layout and its resources have all succeeded, so a failed entry keeps a null
  // node and is tried again by the next compose.
  e->node = line;
  return ZK_OK;
}

// Draws one row: the band first, then the text over it. The entry's line must have been built by
// compose_page, and an AreaScope must be in force for the colours.
int32_t draw_entry(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, ListViewRecord* list,
                   int64_t i, bool highlight, const Pitch& p) {
  // An entry off the shown page is no error: there is nothing to draw, so callers may pass an
  // index without checking the range.
  if (i < list->first_shown || i > list->last_shown) return ZK_OK;
  EngineValueNodeRecord* e = entry_at(list, i);
  auto* line = e ? static_cast<LineRecord*>(e->node) : nullptr;
  if (!line) return ZK_ERR_GENERAL;
  // Rows count from the first shown entry. With a top margin of 5, a pitch of 30 and first_shown
  // 10, entry 12 starts at 5 + 2 * 30 = 65.
  const int64_t top = int64_t{item->margins[2]} + (i - list->first_shown) * p.total();
  const uint16_t text = eng_rgb565(d->style->colour_1[0], d->style->colour_1[1], d->style->colour_1[2]);
  const uint16_t back = eng_rgb565(d->style->colour_2[0], d->style->colour_2[1], d->style->colour_2[2]);
  // The band covers the full width and the whole pitch, spacing included, so neighbouring rows
  // leave no gap between them.
  const ZkRect16 row{0, eng_saturate16(top), list->area.values[10], eng_saturate16(p.total())};
  // A plain row is filled too, which wipes a highlight drawn there before.
  if (eng_fill_device_rect(ctx, &row, highlight ? kHighlight : back) != ZK_OK) return ZK_ERR_GENERAL;
  RunList* runs = &line->runs;
  // The highlighted entry's runs take the band's colours while drawn.
  if (highlight && (lay_runs_apply_table_b(ctx, &runs->items, text) != ZK_OK ||
                    lay_runs_apply_table_a(ctx, &runs->items, kHighlight) != ZK_OK))
    return ZK_ERR_GENERAL;
  // The text starts below the spacing before the line, while the band starts at the top of the
  // row.
  int16_t pos = eng_saturate16(top + p.before);
  int rc = obj_draw_line_runs(ctx, runs, 0, eng_saturate16(p.height - 1), &pos, kHorizontal);
  if (highlight &&
      (lay_runs_apply_table_b(ctx, &runs->items, back) != ZK_OK ||
       lay_runs_apply_table_a(ctx, &runs->items, text) != ZK_OK) &&
      rc == ZK_OK)
    rc = ZK_ERR_GENERAL;
  return rc == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// Builds the lines still missing for the page that begins at start, records the shown range and
// draws. With draw false only the current entry is redrawn, highlighted; the rest of the screen is
// left alone.
int32_t compose_page(ZkEngineContext* ctx, ViewerRecord* v, ListViewRecord* list, int32_t start, bool draw) {
  DocumentRecord* d = v->document;
  SectionItem* item = zkcmd::current_item(v);
  if (!list || !d || !item || !d->style) return ZK_ERR_GENERAL;
  if (!cmd_typed_is(list, 14)) return ZK_ERR_WRONG_TYPE;
  // A text-based list composes nothing here.
  if (list->entries && !is_line_list(list)) return ZK_OK;
  Pitch p;
  if (int32_t rc = pitch_of(ctx, d, &p); rc != ZK_OK) return rc;
  AreaScope scope(item, d, list->area);
  const int32_t fit = lines_that_fit(item, list->area, p);
  // Success with nothing done: the shown range keeps its old values, and start is not even
  // checked, so an empty list may be composed from 0.
  if (fit == 0 || list->entry_count <= 0) return ZK_OK;
  if (start < 0 || start >= list->entry_count) return ZK_ERR_GENERAL;
  // One past the last entry of the page. With start 8, a fit of 5 and 10 entries it is 10, so
  // entries 8 and 9 are shown.
  const int64_t end = std::min<int64_t>(int64_t{start} + fit, list->entry_count);
  FontRecord font_template;
  eng_font_desc_init(ctx, &font_template);
  // One font serves all entries built in this call. It is released after the loop, before rc is
  // tested, so a failed build gives it back too.
  FontRecord* font = lay_font_acquire(ctx, &d->fonts, &font_template);
  if (!font) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  int32_t rc = ZK_OK;
  int64_t built = start - 1;
  // An entry keeps its line once built, so going back to a page lays nothing out again. A failure
  // stops the loop; lines finished before it stay with their entries.
  for (int64_t i = start; i < end && rc == ZK_OK; ++i) {
    EngineValueNodeRecord* e = entry_at(list, i);
    if (!e)
      rc = ZK_ERR_GENERAL;
    else if (!e->node)
      rc = entry_build(ctx, d, list, e, i, font, p, item);
    if (rc == ZK_OK) built = i;
  }
  lay_font_release(ctx, &d->fonts, font);
  if (rc != ZK_OK) return rc;
  // Changed only once the whole page is built, so a failed build leaves the old range. It must be
  // set before drawing, since draw_entry takes row positions and its range check from it.
  list->first_shown = start;
  list->last_shown = static_cast<int32_t>(built);
  auto* po = static_cast<PageObject*>(d->page_object);
  // A running page object is stopped while the list is drawn and started again afterwards; one
  // that was not running is left as it is.
  const bool restart = po && po->state == kPageObjectRunning;
  if (restart && cmd_object_stop(ctx, po) != ZK_OK) return ZK_ERR_GENERAL;
  if (draw) {
    const uint16_t back = eng_rgb565(kListBack[0], kListBack[1], kListBack[2]);
    // Clears the whole area, including the space below the last row, where a longer page before
    // this one may have left entries.
    if (eng_fill_rect565(ctx, 0, 0, list->area.values[10], list->area.values[11], back) != ZK_OK)
      rc = ZK_ERR_GENERAL;
    // Keeps the highlight on the page: a current entry of 2 becomes 8 when 8 to 9 are shown. The
    // range is never empty here, because start lies below entry_count and at least one line fits.
    list->current = std::clamp(list->current, list->first_shown, list->last_shown);
    for (int64_t i = list->first_shown; i <= list->last_shown && rc == ZK_OK; ++i)
      rc = draw_entry(ctx, d, item, list, i, i == list->current, p);
  } else {
    // If the current entry lies outside the new range, draw_entry does nothing and reports
    // success.
    rc = draw_entry(ctx, d, item, list, list->current, true, p);
  }
  // The restart is tried even when drawing failed, and its own failure is reported only if there
  // was no earlier one.
  if (restart && cmd_object_start(ctx, po) != ZK_OK && rc == ZK_OK) rc = ZK_ERR_GENERAL;
  return rc;
}

}  // namespace

// Makes an empty list for the given area, which is copied into the record. The caller owns the
// result and gives it back through cmd_list_free. After the argument checks *out is null until the
// list is complete.
int32_t cmd_list_new(ZkEngineContext* ctx, ViewerRecord* viewer, const ViewGeometry* area,
                     ListViewRecord** out) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  zkcmd::view_begin(viewer);
  int32_t rc = ZK_OK;
  DocumentRecord* d = viewer->document;
  SectionItem* item = zkcmd::current_item(viewer);
  if (!area || !out || !d || !item || !d->style) {
    rc = ZK_ERR_GENERAL;
  } else {
    *out = nullptr;
    Pitch p;
    rc = pitch_of(ctx, d, &p);
    ListViewRecord* list = nullptr;
    if (rc == ZK_OK) {
      list = static_cast<ListViewRecord*>(cmd_typed_array_new(ctx, kTypeDesc14, 1));
      if (!list) rc = ZK_ERR_NO_MEMORY;
    }
    if (rc == ZK_OK) {
      list->area = *area;
      list->area.type = 6;
      // For now this is the number of lines that fit the area; cmd_list_entries_alloc replaces it
      // with the number of entries.
      list->entry_count = lines_that_fit(item, *area, p);
      list->viewer = viewer;
      list->entry_list_object = nullptr;
      *out = list;
    }
  }
  return zkcmd::view_result(viewer, rc);
}

// Gives the list one entry per jump target, without any line yet; compose_page builds those page
// by page. The list should come straight from cmd_list_new, because its entries pointer is
// overwritten and not released.
int32_t cmd_list_entries_alloc(ZkEngineContext* ctx, ViewerRecord* viewer, ListViewRecord* list) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  zkcmd::view_begin(viewer);
  int32_t rc = ZK_OK;
  DocumentRecord* d = viewer->document;
  if (!list || !d) {
    rc = ZK_ERR_GENERAL;
  } else if (!cmd_typed_is(list, 14)) {
    rc = ZK_ERR_WRONG_TYPE;
  } else {
    // Only entries the book both counts and lists.
    const int64_t listed = d->jump_targets.items ? int64_t{d->jump_targets.count} : 0;
    // The smaller of the two counts wins: a jump_count of 12 with 10 listed targets gives 10
    // entries. A negative count becomes 0.
    const int64_t count = std::clamp<int64_t>(std::min<int64_t>(d->jump_count, listed), 0, INT32_MAX);
    // Emptied first, so that a failed allocation leaves a list with no entries and a matching
    // count of 0.
    list->entry_count = 0;
    list->entries = nullptr;
    if (count > 0) {
      list->entries = cmd_typed_array_new(ctx, kTypeDesc134, static_cast<uint32_t>(count));
      if (!list->entries) {
        rc = ZK_ERR_NO_MEMORY;
      } else {
        list->entry_count = static_cast<int32_t>(count);
        for (int64_t i = 0; i < count; ++i) {
          // A null target still takes its slot, with zero values, so entry i stays target i;
          // entry_name looks names up by that same index.
          const auto* t = static_cast<const DocJumpTarget*>(d->jump_targets.items[i]);
          EngineValueNodeRecord* e = entry_at(list, i);
          e->first = t ? t->first : 0;
          e->second = t ? t->second : 0;
        }
      }
    }
  }
  return zkcmd::view_result(viewer, rc);
}

// start is the index of the entry at the top of the page. A non-zero draw repaints the whole area,
// zero only the current entry.
int32_t cmd_list_compose_page(ZkEngineContext* ctx, ViewerRecord* viewer, ListViewRecord* list, int32_t start,
                              int32_t draw) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  zkcmd::view_begin(viewer);
  return zkcmd::view_result(viewer, compose_page(ctx, viewer, list, start, draw != 0));
}

// Redraws a single row of the page last composed. It changes neither the shown range nor the
// current entry, so the caller must redraw the old highlighted row itself.
int32_t cmd_list_draw_entry(ZkEngineContext* ctx, ViewerRecord* viewer, ListViewRecord* list, int32_t index,
                            int32_t highlight) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  zkcmd::view_begin(viewer);
  int32_t rc = ZK_OK;
  DocumentRecord* d = viewer->document;
  SectionItem* item = zkcmd::current_item(viewer);
  Pitch p;
  if (!list || !d || !item || !d->style)
    rc = ZK_ERR_GENERAL;
  else if (!cmd_typed_is(list, 14))
    rc = ZK_ERR_WRONG_TYPE;
  else
    rc = pitch_of(ctx, d, &p);
  if (rc == ZK_OK) {
    // The inner block ends the scope, and so restores the item and colours, before the result goes
    // to the view.
    AreaScope scope(item, d, list->area);
    rc = draw_entry(ctx, d, item, list, index, highlight != 0, p);
  }
  return zkcmd::view_result(viewer, rc);
}

int32_t cmd_list_compose(EngObj* object, int32_t first) {
  ContentObjectRecord* r = record_of(object);
  ListViewRecord* list = list_of(object);
  if (!r || !list || !r->viewer) return ZK_ERR_GENERAL;
  return cmd_list_compose_page(object->context, r->viewer, list, first, 1);
}

// Works out the row under a point from the same margins and pitch that draw_entry uses. A miss is
// ZK_OK with hit 0 and index -1; errors are kept for a missing list, view, document or item.
int32_t cmd_list_entry_at_point(EngObj* object, int16_t x, int16_t y, int32_t* hit, int32_t* index) {
  ContentObjectRecord* r = record_of(object);
  ListViewRecord* list = list_of(object);
  if (!r || !list || !hit || !index || !r->viewer) return ZK_ERR_GENERAL;
  *hit = 0;
  *index = -1;
  DocumentRecord* d = r->viewer->document;
  SectionItem* item = zkcmd::current_item(r->viewer);
  if (!d || !item || !d->style) return ZK_ERR_GENERAL;
  if (list->first_shown < 0 || list->last_shown < list->first_shown) return ZK_OK;
  const ViewGeometry& a = list->area;
  // View coordinates into the area's, then inside the item's text area.
  const int64_t lx = int64_t{x} - a.values[7];
  const int64_t ly = int64_t{y} - a.values[8];
  // The right edge is exclusive: with a width of 240 and margins of 10, columns 10 to 229 count
  // and 230 is a miss. The bottom edge is treated the same way.
  if (lx < item->margins[0] || lx >= int64_t{a.values[10]} - item->margins[1]) return ZK_OK;
  if (ly < item->margins[2] || ly >= int64_t{a.values[11]} - item->margins[3]) return ZK_OK;
  Pitch p;
  if (int32_t rc = pitch_of(object->context, d, &p); rc != ZK_OK) return rc;
  // The inverse of the row position in draw_entry. With a top margin of 5, a pitch of 30 and
  // first_shown 10, a y of 70 gives 10 + 65 / 30 = 12.
  const int64_t i = list->first_shown + (ly - item->margins[2]) / p.total();
  // The point lies in the blank space below the last row of a short page.
  if (i > list->last_shown) return ZK_OK;
  *hit = 1;
  *index = static_cast<int32_t>(i);
  return ZK_OK;
}

// Makes the entry under the point the current one and redraws if that changed it. A miss leaves
// the list alone and returns ZK_OK with a value of -1.
int32_t cmd_list_select_at_point(EngObj* object, int16_t x, int16_t y, int32_t* value) {
  if (!value) return ZK_ERR_GENERAL;
  *value = -1;
  int32_t hit = 0, index = -1;
  if (int32_t rc = cmd_list_entry_at_point(object, x, y, &hit, &index); rc != ZK_OK) return rc;
  if (!hit) return ZK_OK;
  *value = index;
  ListViewRecord* list = list_of(object);
  if (index == list->current) return ZK_OK;
  list->current = index;
  // For a list that is not made of lines only the current entry moves; composing would draw
  // nothing for it.
  if (!is_line_list(list)) return ZK_OK;
  // The same page is composed again as a whole, which removes the old highlight and draws the new
  // one.
  return cmd_list_compose(object, list->first_shown);
}

namespace {

// The jump list made for the object's frame and drawn from first with
// current as the current entry; on failure, or when the view offers no
// jump list (result 0), the list goes and the object is back on the page.
int32_t show_jump_list(EngObj* object, ContentObjectRecord* r, int32_t first, int32_t current) {
  ZkEngineContext* ctx = object->context;
  // Set before any work, and put back to 1 below unless the list opens.
  r->kind = 3;
  uint32_t flags = 0;
  int32_t result = ZK_OK;
  bool opened = false;
  if (cmd_view_flags_read(object, &flags) != ZK_OK || !r->viewer) {
    result = ZK_ERR_STEP_FAILED;
  } else if (flags & 0x01) {
    ListViewRecord* list = nullptr;
    // The new list is made before the old one is freed. If this fails, the old list is still in
    // r->jump_list and is freed by the cleanup below.
    if (!r->frame || cmd_list_new(ctx, r->viewer, r->frame, &list) != ZK_OK) {
      result = ZK_ERR_STEP_FAILED;
    } else {
      if (r->jump_list) cmd_list_free(ctx, r->viewer, r->jump_list);
      r->jump_list = list;
      // The order matters: the entries first, then a start of the view if the object is inactive,
      // then the draw mask. The first failure skips the rest and goes to the cleanup.
      if (cmd_list_entries_alloc(ctx, r->viewer, list) != ZK_OK ||
          (!r->active && cmd_view_start(ctx, r->viewer) != ZK_OK) ||
          cmd_doc_set_draw_mask(ctx, r->viewer, 255) != ZK_OK) {
        result = ZK_ERR_STEP_FAILED;
      } else if (list->entry_count > 0) {
        // Set before composing, which moves it onto the page if it lies outside.
        list->current = current;
        if (cmd_list_compose_page(ctx, r->viewer, list, first, 1) == ZK_OK)
          opened = true;
        else
          result = ZK_ERR_STEP_FAILED;
      } else {
        // A book without jump targets still opens its list; it has no entries and nothing is
        // drawn.
        opened = true;
      }
    }
  }
  if (opened) {
    r->jump_page_size = 0;
    return ZK_OK;
  }
  r->kind = 1;
  if (r->jump_list && r->viewer) cmd_list_free(ctx, r->viewer, r->jump_list);
  // Cleared whatever the free returned, so no later call finds the old pointer.
  r->jump_list = nullptr;
  if (r->viewer) {
    // Only the view of an inactive object is stopped, since that one ran just for the list; an
    // active object's view goes on.
    if (!r->active) cmd_view_stop(ctx, r->viewer);
    cmd_view_update(ctx, r->viewer);
  }
  return result;
}

}  // namespace

// A null rectangle keeps the present frame. A given one is checked before anything changes.
int32_t cmd_jump_list_open(EngObj* object, void* rectangle, int32_t, int32_t) {
  ContentObjectRecord* r = record_of(object);
  if (!r) return ZK_ERR_NULL_ARGUMENT;
  const auto* rect = static_cast<const ReqRect*>(rectangle);
  if (rect && cmd_rect_check(rect) != ZK_OK) return ZK_ERR_NULL_ARGUMENT;
  // The frame has to be in place before show_jump_list, which takes the list's area from it.
  if (rect && cmd_view_set_frame(object, r->frame, rect->x, rect->y, rect->width, rect->height) != ZK_OK) {
    r->kind = 1;
    return ZK_ERR_STEP_FAILED;
  }
  // The first page opens on its first entry, as a reopen at (0, 0) does.
  return show_jump_list(object, r, 0, 0);
}

// Opens the list again in the frame the object already has. For a list with entries, first must be
// a valid index or the compose fails and the object returns to the page; current is only clamped.
int32_t cmd_jump_list_reopen(EngObj* object, int32_t first, int32_t current) {
  ContentObjectRecord* r = record_of(object);
  if (!r) return ZK_ERR_NULL_ARGUMENT;
  return show_jump_list(object, r, first, current);
}

int32_t cmd_list_area_set(EngObj* object, void* argument) {
  ContentObjectRecord* r = record_of(object);
  if (!r || !argument) return ZK_ERR_NULL_ARGUMENT;
  // The argument's first member is the rectangle.
  const ReqRect* rect = *static_cast<ReqRect* const*>(argument);
  if (!rect || cmd_rect_check(rect) != ZK_OK || !r->viewer) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  auto* block = static_cast<int16_t*>(eng_record_alloc(ctx, 4 * sizeof(int16_t)));
  if (!block) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_STEP_FAILED;
  }
  // Stored in the order x, y, width, height.
  block[0] = rect->x, block[1] = rect->y, block[2] = rect->width, block[3] = rect->height;
  if (cmd_doc_set_table_ptr(ctx, r->viewer, block) != ZK_OK) return ZK_ERR_STEP_FAILED;
  // Tested after the table has been set, so this error leaves the new table in place.
  if (!r->frame || !r->style) return ZK_ERR_VIEW_FRAME;
  // The calls run in this order and stop at the first failure; steps already done are not undone.
  if (cmd_view_geometry_read(ctx, r->viewer, r->frame) != ZK_OK ||
      obj_doc_apply_style(ctx, r->viewer->document, r->style) != ZK_OK ||
      cmd_view_set_geometry(ctx, r->viewer, r->frame, r->style) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  return ZK_OK;
}
