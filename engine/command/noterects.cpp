// Where a range of the displayed page lies on the screen: the boxes of its
// characters merged into rows, the boxes of its first and last characters,
// the character under a point, and whether drawn runs lie in one note.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/notesaccess.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/viewaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

using namespace zknotes;

namespace {

ZkMemPool* pool(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// Packs two coordinates into one word, low half first. The casts to uint16_t keep a negative low
// value from spreading its sign into the high half: pack(-1, 2) gives 0x0002FFFF.
uint32_t pack(int64_t low, int64_t high) {
  return uint32_t(uint16_t(eng_saturate16(low))) | uint32_t(uint16_t(eng_saturate16(high))) << 16;
}

// One character's box in logical coordinates (inline, block, extents).
struct Box {
  int64_t in, bl, w, h;
  // The character's offset in its flow, the same scale as a range's start and end. For text it is
  // the run's start plus the glyph's offset: 120 and 3 give 123.
  int64_t position;
  const ContentNode* node;
  int32_t line;   // the line's number
  int32_t index;  // glyph or child index; -1: the run whole
};

// Walks the boxes of the displayed lines in reading order; visit(box) for
// each character, gap() before a box that must start a new row.
template <class Visit, class Gap>
int each_box(ZkEngineContext* ctx, SectionItem* item, Visit visit, Gap gap) {
  // Turns the item's first and last line numbers into indexes into the line array, and fails if
  // either isn't there. When visit returns false the walk ends early but still returns ZK_OK, so a
  // caller that stops because of an error must keep its own code.
  const ZkPtrArray* lines = zkview::lines_of(item);
  uint32_t first = 0, last = 0;
  if (!lines || lay_lines_find_number(lines, item->first_line, &first) != ZK_OK ||
      lay_lines_find_number(lines, item->last_line, &last) != ZK_OK || first >= lines->count ||
      last >= lines->count)
    return ZK_ERR_GENERAL;
  // The lines stand below the block-start margin, as they are drawn, unless
  // the flow is placed in boxes or fills the whole view.
  const auto* flow = reinterpret_cast<const ZkFlowRecord*>(zkview::flow_of(item));
  const bool margins = flow && !flow->object_place && !flow->no_margins;
  int64_t top = int64_t{item->area[1]} + (margins ? item->margins[2] : 0);
  for (uint32_t i = first; i <= last; ++i) {
    const LineRecord* l = static_cast<const LineRecord*>(lines->items[i]);
    if (!l) return ZK_ERR_GENERAL;
    // Taken before top moves on, since it belongs to this line. With top at 100, a spacing_before
    // of 4 and no other offsets, the content starts at 104; a line extent of 20 then puts the next
    // line's top at 120.
    const int64_t content = top + l->offset + l->spacing_before + l->extra_before;
    top += lay_line_extent(ctx, l);
    // Skipped only after top has grown, so a line that yields no boxes still pushes down the ones
    // after it.
    if (l->runs.flags & 0x02) continue;
    gap();
    for (uint32_t k = 0; k < l->runs.items.count; ++k) {
      const ContentNode* n = static_cast<const ContentNode*>(l->runs.items.items[k]);
      if (!n) continue;
      const int64_t in = int64_t{item->area[0]} + n->inline_offset + n->extra;
      const int64_t bl = content + n->cross_offset;
      if (in_kinds(n->kind, 0x450)) {
        // These nodes give no box but break the row, so text on either side of one isn't joined
        // into a single rectangle.
        gap();
      } else if (const TextRunNode* t = text_of(n)) {
        for (int32_t g = 0; t->glyphs && g < t->glyph_count; ++g) {
          const GlyphEntry& e = t->glyphs[g];
          // A glyph without a positive width is given its advance, as to_view drops boxes that
          // have no width.
          const int64_t w = e.width > 0 ? e.width : e.advance;
          if (!visit(Box{in + e.inline_pos, bl, w, n->cross_extent, int64_t{n->start} + e.text_offset, n, l->number, g}))
            return ZK_OK;
        }
      } else if (is_group(n) && child_count(n)) {
        // A group gives one box for each child, with the child's own offset, width and start but
        // the block position and height of the whole group. The box's index is then the child's
        // index.
        for (uint32_t c = 0; c < child_count(n); ++c) {
          const ContentNode* ch = child_at(n, c);
          if (ch && !visit(Box{in + ch->inline_offset, bl, ch->inline_extent, n->cross_extent, ch->start, ch, l->number,
                                int32_t(c)}))
            return ZK_OK;
        }
      } else if (n->start >= 0) {
        // Other nodes with a place in the text, including groups without children, count as a
        // single box, marked by index -1. A negative start means there is no such place, and the
        // node is passed over.
        if (!visit(Box{in, bl, n->inline_extent, n->cross_extent, n->start, n, l->number, -1})) return ZK_OK;
      }
    }
  }
  return ZK_OK;
}

bool to_view(ZkEngineContext* ctx, const Box& b, NoteRect* out) {
  ZkPoint16 tl{}, br{};
  // Empty boxes are turned away here, and callers treat them like boxes that can't be mapped to
  // the screen.
  if (b.w <= 0 || b.h <= 0) return false;
  // The two corners that come back are both inside the box, hence the + 1 in the sizes: a left
  // edge of 10 and a right edge of 19 make a width of 10.
  if (eng_rect_to_device(ctx, pack(b.in, b.bl), int32_t(b.w), int32_t(b.h), &tl, &br) != ZK_OK) return false;
  *out = NoteRect{eng_saturate16(tl.x), eng_saturate16(tl.y), eng_saturate16(int64_t{br.x} - tl.x + 1), eng_saturate16(int64_t{br.y} - tl.y + 1)};
  return true;
}

// Appends a rectangle, or grows the last one when it continues its row.
int append_merged(ZkEngineContext* ctx, ZkPtrArray* rects, const NoteRect& r, bool rows_along_x, bool new_row) {
  if (!new_row && rects->count) {
    auto* last = static_cast<NoteRect*>(rects->items[rects->count - 1]);
    // Boxes join only when they agree exactly in position and size across the row; one that is
    // taller or shifted starts a new rectangle.
    if (rows_along_x && last->y == r.y && last->height == r.height) {
      // The far edge is worked out before x changes, and min and max let the row grow either way.
      // A last box at x 40, width 10, joined by one at x 30, width 10, has its right edge at 50
      // and becomes x 30, width 20. A gap between the two would be covered as well.
      const int64_t right = std::max<int64_t>(int64_t{last->x} + last->width, int64_t{r.x} + r.width);
      last->x = std::min(last->x, r.x);
      last->width = eng_saturate16(right - last->x);
      return ZK_OK;
    }
    if (!rows_along_x && last->x == r.x && last->width == r.width) {
      const int64_t bottom = std::max<int64_t>(int64_t{last->y} + last->height, int64_t{r.y} + r.height);
      last->y = std::min(last->y, r.y);
      last->height = eng_saturate16(bottom - last->y);
      return ZK_OK;
    }
  }
  // Each rectangle is its own pool allocation, owned by the array's entry and given back through
  // free_rects.
  auto* copy = static_cast<NoteRect*>(eng_pool_alloc(pool(ctx), sizeof(NoteRect)));
  if (!copy) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  *copy = r;
  if (eng_array_append(ctx, rects, copy) != ZK_OK) {
    // The copy never got into the array, so free_rects would not find it and it must be released
    // here.
    eng_pool_free(pool(ctx), copy);
    return ZK_ERR_NO_MEMORY;
  }
  return ZK_OK;
}

void free_rects(ZkEngineContext* ctx, ZkPtrArray* rects, uint32_t from) {
  while (rects->count > from) eng_pool_free(pool(ctx), eng_array_remove_at(rects, rects->count - 1));
}

// Whether the flow a request names (its place, else its entry's in the
// flow table) is the flow the page shows; -3 when the entry names none.
int32_t names_shown_flow(ZkEngineContext* ctx, ViewerRecord* v, int32_t position, int32_t entry, bool* same) {
  // A plain-text book has one flow: every place lies in it.
  if (v->document && v->document->content_kind == 2) return *same = true, ZK_OK;
  // A position other than 0 is itself the flow's id and wins over the entry; the entry is looked
  // up only when the position is 0 and the entry isn't -1. On failure *same is left unwritten.
  int32_t flow = position;
  if (flow == 0 && entry != -1 && cmd_item_entry_value(ctx, v, entry, &flow) != ZK_OK) return ZK_ERR_STEP_FAILED;
  *same = flow == static_cast<int32_t>(cmd_item_shown_flow_id(zkview::item_of(v->document)));
  return ZK_OK;
}

}  // namespace

// Gives the first and last text offsets of the displayed lines, both inclusive. The commands below
// use them to cut a range to the page and to see whether it touches the page at all.
int cmd_page_text_range(DocumentRecord* document, int32_t* first, int32_t* last) {
  SectionItem* item = zkview::item_of(document);
  const ZkPtrArray* lines = zkview::lines_of(item);
  if (!first || !last || !lines) return ZK_ERR_GENERAL;
  uint32_t from = 0, to = 0;
  if (lay_lines_find_number(lines, item->first_line, &from) != ZK_OK ||
      lay_lines_find_number(lines, item->last_line, &to) != ZK_OK || from >= lines->count || to >= lines->count)
    return ZK_ERR_GENERAL;
  const auto* a = static_cast<const LineRecord*>(lines->items[from]);
  const auto* b = static_cast<const LineRecord*>(lines->items[to]);
  if (!a || !b) return ZK_ERR_GENERAL;
  *first = a->text_first < 0 ? 0 : a->text_first;
  *last = b->text_last;
  // Lines without text (an empty paragraph at the end of a flow) carry no
  // end of their own: the page's text ends with the last line that has some.
  for (uint32_t i = to + 1; i-- > from;) {
    // Goes backwards from the last line to the first one shown and stops at the first line with
    // text. If the final line has both offsets at -1 and the one before ends at 80, *last goes
    // from -1 to 80.
    const auto* l = static_cast<const LineRecord*>(lines->items[i]);
    if (l && l->text_first >= 0 && l->text_last >= l->text_first) {
      *last = std::max(*last, l->text_last);
      break;
    }
  }
  return ZK_OK;
}

// Appends the merged rectangles of the characters from start to end, both included, and sets
// *count to the number added. Entries already in rects stay as they are. A range whose end lies
// before its start adds nothing and succeeds.
int32_t cmd_view_range_rects(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t start, int32_t end,
                             ZkPtrArray* rects, uint32_t* count) {
  if (!ctx || !ctx->globals || !viewer || !rects || !count) return ZK_ERR_ARGUMENT;
  *count = 0;
  DocumentRecord* d = viewer->document;
  SectionItem* item = zkview::item_of(d);
  if (!item) return ZK_ERR_GENERAL;
  if (end < start) return ZK_OK;
  // Bit 0 of the writing mode tells whether rows run along x; it decides which edges append_merged
  // compares.
  const bool rows_along_x = d->writing_mode & 1;
  const uint32_t before = rects->count;
  bool new_row = true;
  int rc = ZK_OK;
  const int walked = each_box(
      ctx, item,
      [&](const Box& b) {
        // Boxes come in reading order, so the first one past the end finishes the walk.
        if (b.position > end) return false;
        NoteRect r{};
        if (b.position < start || !to_view(ctx, b, &r)) {
          // A character before the range leaves the flag alone, but one inside it that can't be
          // shown forces a new rectangle, so the row isn't drawn across it.
          new_row = b.position < start ? new_row : true;
          return true;
        }
        rc = append_merged(ctx, rects, r, rows_along_x, new_row);
        new_row = false;
        // Returning false stops the walk at the first failed append; the reason stays in rc, since
        // each_box itself reports ZK_OK.
        return rc == ZK_OK;
      },
      [&] { new_row = true; });
  if (walked != ZK_OK || rc != ZK_OK) {
    // Takes out only what this call added, down to the count noted on entry. The caller then gets
    // ZK_OK with *count at 0, never a partial list.
    free_rects(ctx, rects, before);
    return ZK_OK;
  }
  *count = rects->count - before;
  return ZK_OK;
}

int cmd_range_char_at_point(ZkEngineContext* ctx, DocumentRecord* document, int16_t x, int16_t y, ZkTextEnd* at,
                            int32_t* position, NoteRect* box) {
  // Both results are set to "nothing found" before the search. A point that hits no character
  // therefore returns ZK_OK with a null node and position -1, and box isn't written.
  if (!at || !position) return ZK_ERR_GENERAL;
  *at = ZkTextEnd{kPositionUnset, nullptr, -1};
  *position = -1;
  SectionItem* item = zkview::item_of(document);
  if (!item) return ZK_ERR_GENERAL;
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  // The point is converted only when the context has a viewer; otherwise it is taken as already
  // being in the item's coordinates.
  if (v && cmd_point_to_item(v, &x, &y) != ZK_OK) return ZK_ERR_GENERAL;
  return each_box(
      ctx, item,
      [&](const Box& b) {
        NoteRect r{};
        if (!to_view(ctx, b, &r)) return true;
        // The left and top edges belong to the box, the right and bottom ones don't: x 10 with
        // width 5 covers 10 to 14, so touching boxes don't both claim a point. The sums are done
        // in 32 bits so they can't overflow. The first hit in reading order wins.
        if (x >= r.x && x < int32_t{r.x} + r.width && y >= r.y && y < int32_t{r.y} + r.height) {
          *at = ZkTextEnd{b.line, const_cast<ContentNode*>(b.node), b.index};
          *position = int32_t(b.position);
          if (box) *box = r;
          return false;
        }
        return true;
      },
      [] {});
}

int cmd_range_node_at_point(ZkEngineContext* ctx, DocumentRecord* document, uint32_t point, ContentNode** node,
                            int32_t* position) {
  if (!node || !position) return ZK_ERR_GENERAL;
  ZkTextEnd at{};
  // Splits the packed point into x (low half) and y (high half). The casts to int16_t bring back
  // negative values: 0xFFFF is -1.
  const int rc = cmd_range_char_at_point(ctx, document, int16_t(point & 0xFFFF), int16_t(point >> 16), &at, position, nullptr);
  *node = static_cast<ContentNode*>(at.node);
  return rc;
}

int cmd_range_mark(ZkEngineContext* ctx, DocumentRecord* document, int32_t from, int32_t to, int highlight,
                   ZkTextEnd* first, ZkTextEnd* last) {
  if (!first || !last) return ZK_ERR_GENERAL;
  // Finds the first and last displayed characters between from and to, and highlights each one on
  // the way if asked. If none is on show, both ends keep a null node and the call still succeeds.
  SectionItem* item = zkview::item_of(document);
  if (!item) return ZK_ERR_GENERAL;
  *first = *last = ZkTextEnd{kPositionUnset, nullptr, -1};
  int rc = ZK_OK;
  const int walked = each_box(
      ctx, item,
      [&](const Box& b) {
        if (b.position > to) return false;
        if (b.position < from) return true;
        const ZkTextEnd here{b.line, const_cast<ContentNode*>(b.node), b.index};
        if (!first->node) *first = here;
        *last = here;
        // A failure stops the walk and is returned through rc; characters already highlighted stay
        // so.
        if (highlight) rc = lay_node_set_highlight(const_cast<ContentNode*>(b.node), b.index, 1);
        return rc == ZK_OK;
      },
      [] {});
  return walked != ZK_OK ? walked : rc;
}

// Finds the boxes at both ends of a range and describes them in *out_flags: 1 both found, 2 and 8
// the first or last end moved past a link, 4 and 0x10 the first or last end not itself on show. A
// value of 0 with ZK_OK means nothing could be placed.
int32_t cmd_view_range_end_points(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t start, int32_t end,
                                  uint32_t flags, NoteRect* first, NoteRect* last, uint32_t* out_flags) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  if (!first || !last || !out_flags) return ZK_ERR_ARGUMENT;
  *first = *last = NoteRect{};
  *out_flags = 0;
  SectionItem* item = zkview::item_of(viewer->document);
  if (!item) return ZK_ERR_GENERAL;
  struct Shown {
    int64_t position;
    const ContentNode* node;
    NoteRect rect;
  };
  // The boxes are collected first because links are trimmed from both ends, and the walk only runs
  // forwards.
  std::vector<Shown> shown;
  const int walked = each_box(
      ctx, item,
      [&](const Box& b) {
        if (b.position > end) return false;
        NoteRect r{};
        if (b.position < start || !to_view(ctx, b, &r)) return true;
        shown.push_back({b.position, b.node, r});
        return true;
      },
      [] {});
  if (walked != ZK_OK) return ZK_ERR_GENERAL;
  if (shown.empty()) return ZK_OK;
  size_t from = 0, to = shown.size() - 1;
  uint32_t moved = 0;
  // A link at either end of the range is not part of it: its handles sit
  // on the text inside.
  if (!(flags & 1)) {
    while (from < shown.size() && zknotes::node_class(shown[from].node) == 2) ++from;
    // A range made up only of links has no end points: *out_flags stays 0. Past this test
    // shown[from] is not a link, so the loop from the other end always stops there at the latest.
    if (from == shown.size()) return ZK_OK;
    while (to > from && zknotes::node_class(shown[to].node) == 2) --to;
    if (from > 0) moved |= 2;
    if (to + 1 < shown.size()) moved |= 8;
  }
  *first = shown[from].rect;
  *last = shown[to].rect;
  // An end that is not itself on show was moved to the nearest character
  // that is.
  if (!(moved & 2) && shown[from].position > start) moved |= 4;
  // An end moved past a link isn't also flagged as missing. For a range of 10 to 20 whose first
  // shown character is at 12, with both ends plain text, the flags come to 1 | 4 = 5.
  if (!(moved & 8) && shown[to].position < end) moved |= 0x10;
  *out_flags = 1 | moved;
  return ZK_OK;
}

// ------------------------------------------------ commands

int32_t cmd_range_rects_8192(EngObj* object, void* argument) {
  auto* request = static_cast<ReqRangeRects*>(argument);
  if (!request) return ZK_ERR_NULL_ARGUMENT;
  // The request must name a flow by position or entry and give both ends. It must also arrive
  // without rectangles, since the array stored at the end would otherwise replace one still owned
  // by the request.
  if ((request->position == 0 && request->entry_index == -1) || request->start == -1 || request->end == -1 ||
      request->rects)
    return ZK_ERR_NULL_ARGUMENT;
  request->count = 0;
  auto* record = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  ViewerRecord* v = record ? record->viewer : nullptr;
  ZkEngineContext* ctx = object ? object->context : nullptr;
  int32_t page_first = 0, page_last = 0;
  bool shown = false;
  if (!v || !ctx || names_shown_flow(ctx, v, request->position, request->entry_index, &shown) != ZK_OK ||
      cmd_page_text_range(v->document, &page_first, &page_last) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  // Offsets count within a flow: another flow's range is not on this page.
  if (!shown || request->end < page_first || page_last < request->start) return ZK_OK;
  // Cuts the range to the page: with a page of 100 to 250, a request for 80 to 120 becomes 100 to
  // 120.
  const int32_t start = std::max(request->start, page_first), end = std::min(request->end, page_last);
  ZkPtrArray found{};
  if (eng_ptrarray_init(ctx, &found, 0, 5) != ZK_OK) return ZK_ERR_STEP_FAILED;
  uint32_t count = 0;
  int32_t r = cmd_view_range_rects(ctx, v, start, end, &found, &count);
  ReqRect** out = nullptr;
  if (r == ZK_OK && count) {
    // Zeroed, so that if a record can't be created halfway, the clean-up loop below finds null in
    // the unfilled slots rather than stray pointers.
    out = static_cast<ReqRect**>(eng_pool_calloc(pool(ctx), count, sizeof(ReqRect*)));
    if (!out) r = ZK_ERR_GENERAL;
  }
  for (uint32_t i = 0; r == ZK_OK && i < count; ++i) {
    auto* rect = static_cast<ReqRect*>(cmd_record_new_by_type(object, REQ_RECT));
    if (!rect) {
      // Kept apart from the ZK_ERR_GENERAL above because only this code is reported as
      // ZK_ERR_POOL_FAILED.
      r = ZK_ERR_NO_MEMORY;
      break;
    }
    const auto* n = static_cast<const NoteRect*>(found.items[i]);
    rect->x = n->x;
    rect->y = n->y;
    rect->width = n->width;
    rect->height = n->height;
    out[i] = rect;
  }
  // The values have been copied into the output records, so the working rectangles and their array
  // go on success and failure alike.
  free_rects(ctx, &found, 0);
  eng_ptrarray_free(ctx, &found);
  if (r != ZK_OK) {
    for (uint32_t i = 0; out && i < count; ++i) cmd_record_free_by_type(object, out[i]);
    eng_pool_free(pool(ctx), out);
    return r == ZK_ERR_NO_MEMORY ? ZK_ERR_POOL_FAILED : ZK_ERR_STEP_FAILED;
  }
  // The request receives the array only when every record is filled, and owns it from then on;
  // after a failure it keeps a count of 0.
  request->rects = out;
  request->count = count;
  return ZK_OK;
}

// The old records are freed and both flags cleared before the range is examined, so every later
// early return, failed or not, leaves an empty result instead of the previous one.
int32_t cmd_range_end_points_4372(EngObj* object, void* argument, void* out) {
  auto* request = static_cast<ReqRangeRects*>(argument);
  auto* o = static_cast<ReqRangeEndPoints*>(out);
  if (!request || !o) return ZK_ERR_NULL_ARGUMENT;
  cmd_record_free_by_type(object, o->first);
  cmd_record_free_by_type(object, o->second);
  o->first = o->second = nullptr;
  o->first_flags = o->second_flags = 0;
  auto* record = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  ViewerRecord* v = record ? record->viewer : nullptr;
  int32_t page_first = 0, page_last = 0;
  // The range comes as a range-rectangles record or as the note range that
  // 4308 made (its flow, start and end sit elsewhere): read by the record's
  // type.
  int32_t start = request->start, end = request->end, position = request->position, entry = request->entry_index;
  if (request->type == REQ_NOTE_ENTRY) {
    const auto* note = static_cast<const ReqNoteEntry*>(argument);
    // Position is set to 0 so that names_shown_flow finds the flow from the note's entry index.
    start = note->start, end = note->end, position = 0, entry = note->entry_index;
  }
  bool shown = false;
  // The test of v comes first: it is null for a null object, which keeps object->context from
  // being reached.
  if (!v || names_shown_flow(object->context, v, position, entry, &shown) != ZK_OK ||
      cmd_page_text_range(v->document, &page_first, &page_last) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  // Checked before the range is cut to the page; a range that lies wholly elsewhere would come out
  // with its ends reversed.
  if (!shown || end < page_first || page_last < start) return ZK_OK;
  uint8_t first_flags = 0, second_flags = 0;
  // A range running on from the previous or onto the next page is cut to
  // this one, and its handle there marked clipped.
  if (start < page_first) start = page_first, first_flags |= 4;
  if (end > page_last) end = page_last, second_flags |= 4;
  NoteRect a{}, b{};
  uint32_t flags = 0;
  // Passing 0 for the flags asks for links at the ends to be trimmed.
  if (cmd_view_range_end_points(object->context, v, start, end, 0, &a, &b, &flags) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  if (!(flags & 1)) return ZK_OK;
  o->first = static_cast<ReqRect*>(cmd_record_new_by_type(object, REQ_RECT));
  o->second = static_cast<ReqRect*>(cmd_record_new_by_type(object, REQ_RECT));
  // Both handles or none: if one record can't be created, the other is freed and the fields return
  // to null.
  if (!o->first || !o->second) {
    cmd_record_free_by_type(object, o->first);
    cmd_record_free_by_type(object, o->second);
    o->first = o->second = nullptr;
    return ZK_ERR_POOL_FAILED;
  }
  *o->first = ReqRect{REQ_RECT, a.x, a.y, a.width, a.height};
  *o->second = ReqRect{REQ_RECT, b.x, b.y, b.width, b.height};
  // Spreads the combined flags over the two handles, where 1 means present, 2 moved past a link
  // and 4 clipped or not on show. Flags of 0x13 (1, 2 and 0x10) give the first handle 3 and the
  // second 5. Bits set earlier by the cut to the page are kept.
  if (flags & 2) first_flags |= 2;
  if (flags & 4) first_flags |= 4;
  if (flags & 8) second_flags |= 2;
  if (flags & 0x10) second_flags |= 4;
  o->first_flags = uint8_t(first_flags | 1);
  o->second_flags = uint8_t(second_flags | 1);
  return ZK_OK;
}
