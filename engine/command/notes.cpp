// The reader's notes: coloured ranges over a flow's text, kept per flow in
// start order, painted into the composed nodes, and read from and written
// back to the user-data file with the flow's page.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/notesaccess.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/viewaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

using namespace zknotes;

namespace {

constexpr uint32_t kNoteFlag = 0x04;       // a node or glyph carries a note's colour
constexpr int32_t kNoColour = 1;           // colour word without a note
constexpr uint16_t kWhiteSquare = 0x25A1;

// Note texts, text buffers and the storage behind them come from this one pool, so whatever is
// allocated through it must also be released through it.
ZkMemPool* pool(ZkEngineContext* ctx) { return &ctx->globals->pool; }

int no_memory(ZkEngineContext* ctx) {
  ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return ZK_ERR_NO_MEMORY;
}

int32_t node_colour_rgb(const uint8_t rgb[3]) { return cmd_marker_colour_565(rgb[0], rgb[1], rgb[2]); }

// Paints one node (not a group, not a text run's glyphs) with a colour, or
// clears it back to no colour when colour is kNoColour.
void paint_node(ContentNode* n, int32_t colour) {
  // Colour word and flag change together, so the flag tells whether the colour belongs to a note.
  // The other flag bits are left as they are.
  n->background_colour = colour;
  if (colour == kNoColour) n->flags &= ~int32_t(kNoteFlag);
  else n->flags |= int32_t(kNoteFlag);
}

void paint_glyph(GlyphEntry& g, int32_t colour) {
  g.one_b = colour;
  if (colour == kNoColour) g.flags = int16_t(g.flags & ~int16_t(kNoteFlag));
  else g.flags = int16_t(g.flags | int16_t(kNoteFlag));
}

// Both ends count as inside. The arguments are 64-bit because callers add a glyph offset to a
// 32-bit node start.
bool in_range(int64_t p, int64_t start, int64_t end) { return p >= start && p <= end; }

// Glyphs of a text run whose positions lie in [start, end]; false when the
// run has no glyphs.
bool paint_glyphs(ContentNode* n, int64_t start, int64_t end, int32_t colour) {
  TextRunNode* t = text_of(n);
  if (!t || !t->glyphs || t->glyph_count <= 0) return false;
  for (int32_t i = 0; i < t->glyph_count; ++i) {
    const int64_t p = int64_t{n->start} + t->glyphs[i].text_offset;
    // Stopping here relies on the glyphs being stored in rising text_offset order. A run whose
    // glyphs all lie outside the range still returns true; false is kept for a run without glyphs.
    if (p > end) break;
    if (p >= start) paint_glyph(t->glyphs[i], colour);
  }
  return true;
}

// The text of a range with a character count and a limit; positions of the
// characters taken, so the end can be pulled back to the last one.
struct TextSink {
  // With a null buffer the sink counts characters and ignores capacity, which is how a length is
  // measured before any memory is allocated.
  uint16_t* out;     // null: count only
  uint32_t capacity;  // units, terminator included
  uint32_t length = 0;
  int64_t count = 0;
  int64_t limit;
  int64_t last = -1;  // position of the last character taken

  bool full() const { return count >= limit; }
  // One character at a position; surrogate pairs are one character.
  bool take(uint32_t code, int64_t position) {
    if (full()) return false;
    if (out) {
      const uint32_t units = code > 0xFFFF ? 2 : 1;
      // The extra unit keeps room for the terminator. With capacity 4 and length 2, a single unit
      // needs 2+1+1 = 4 and fits, while a surrogate pair needs 5 and is refused. A refused
      // character changes neither count nor last.
      if (uint64_t{length} + units + 1 > capacity) return false;
      if (units == 2) {
        // For 0x1F600 the upper half is 0xF600 >> 10 = 0x3D, giving 0xD83D, and the lower half is
        // 0x200, giving 0xDE00. The lower half can skip the subtraction because 0x10000 has no
        // bits among the low ten.
        out[length++] = uint16_t(0xD800 | (((code - 0x10000) >> 10) & 0x3FF));
        out[length++] = uint16_t(0xDC00 | (code & 0x3FF));
      } else {
        out[length++] = uint16_t(code);
      }
      // The terminator is rewritten after each character, so the buffer is a valid string whenever
      // the walk stops.
      out[length] = 0;
    }
    ++count;
    last = position;
    return true;
  }
};

void text_of_node(const ContentNode* n, int64_t start, int64_t end, TextSink& s) {
  if (!n || s.full()) return;
  if (n->kind == 2) {
    if (in_range(n->start, start, end)) s.take(uint32_t(reinterpret_cast<const CharNode*>(n)->code), n->start);
  } else if (n->kind == 5 || n->kind == 9) {
    // Nodes of kinds 5 and 9 have no character of their own here, so each puts one white square in
    // the text and uses up one character of the limit.
    if (in_range(n->start, start, end)) s.take(kWhiteSquare, n->start);
  } else if (const TextRunNode* t = text_of(n)) {
    for (int32_t i = 0; t->glyphs && i < t->glyph_count && !s.full(); ++i) {
      const int64_t p = int64_t{n->start} + t->glyphs[i].text_offset;
      if (p > end) break;
      if (p >= start) s.take(uint16_t(t->glyphs[i].code), p);
    }
  } else if (is_group(n)) {
    for (uint32_t i = 0; i < child_count(n) && !s.full(); ++i) {
      const ContentNode* c = child_at(n, i);
      // Groups are read one level deep: a text run or a nested group inside a group adds nothing
      // to the text.
      if (c && (c->kind == 2 || c->kind == 5 || c->kind == 9)) text_of_node(c, start, end, s);
    }
  }
}

// Places along a node list in reading order: glyphs of text runs, children
// of groups, other nodes by their position.
template <class F>
void each_place(const ZkPtrArray& nodes, F visit) {
  for (uint32_t i = 0; i < nodes.count; ++i) {
    const ContentNode* n = static_cast<const ContentNode*>(nodes.items[i]);
    if (!n) continue;
    if (const TextRunNode* t = text_of(n)) {
      // A text run is visited glyph by glyph and one without glyphs yields no place. A group
      // without children falls through to the last branch and yields its own start.
      for (int32_t g = 0; t->glyphs && g < t->glyph_count; ++g) visit(int64_t{n->start} + t->glyphs[g].text_offset);
    } else if (child_count(n)) {
      for (uint32_t c = 0; c < child_count(n); ++c)
        if (const ContentNode* k = child_at(n, c)) visit(int64_t{k->start});
    } else {
      visit(int64_t{n->start});
    }
  }
}

// The last place before `cut` and the first place at or after `from`.
bool snap_end(const ZkPtrArray& nodes, int64_t cut, int64_t* out) {
  // A place equal to cut is accepted. With places 10, 12 and 15, a cut of 14 or of 12 gives 12,
  // and a cut of 9 gives false with *out untouched.
  int64_t h = -1;
  bool placed = false;
  each_place(nodes, [&](int64_t p) {
    if (placed) return;
    if (p > cut) {
      if (h >= 0) *out = h, placed = true;
      return;
    }
    h = p;
  });
  // Reached when no place lies beyond cut, so the last place seen is the answer.
  if (!placed && h >= 0 && h <= cut) *out = h, placed = true;
  return placed;
}
bool snap_start(const ZkPtrArray& nodes, int64_t from, int64_t* out) {
  bool placed = false;
  each_place(nodes, [&](int64_t p) {
    if (!placed && p >= from) *out = p, placed = true;
  });
  return placed;
}

// The page of a flow of the current item when its notes are loaded, else
// null; nothing is read from the file.
UdtPage* loaded_page(ZkEngineContext* ctx, ZkFlowRecord* flow) {
  // The flow is looked up among the entries of the current item, so a flow of any other item gives
  // null, just as one whose notes are not loaded does.
  SectionItem* item = ctx && ctx->globals ? eng_current_item(ctx) : nullptr;
  NoteFlow f{};
  if (!item || !flow || cmd_note_flow_of(ctx, item, flow, &f) != ZK_OK) return nullptr;
  UdtPage* page = item->udt_pages && f.index < item->udt_page_count ? item->udt_pages + f.index : nullptr;
  return page && page->notes_loaded ? page : nullptr;
}

}  // namespace

// ------------------------------------------------ colour

int32_t cmd_marker_colour_565(uint8_t red, uint8_t green, uint8_t blue) {
  // Keeps the top 5 bits of red, 6 of green and 5 of blue. For 255, 128, 64 that is 0xF800 |
  // 0x0400 | 0x0008 = 0xFC08.
  return ((red << 8) & 0xF800) | ((green << 3) & 0x07E0) | (blue >> 3);
}

// The colour is stored on the document, not on the viewer. The separate set mark is needed because
// black (0, 0, 0) is a valid choice. Notes already made keep the colour copied into them by
// cmd_marker_add.
int32_t cmd_view_marker_colour_set(ViewerRecord* viewer, uint8_t red, uint8_t green, uint8_t blue) {
  DocumentRecord* d = viewer ? viewer->document : nullptr;
  if (!d) return ZK_ERR_GENERAL;
  d->marker_rgb[0] = red;
  d->marker_rgb[1] = green;
  d->marker_rgb[2] = blue;
  d->marker_rgb_set = 1;
  return ZK_OK;
}

int32_t cmd_view_marker_colour_get(ViewerRecord* viewer, uint8_t* red, uint8_t* green, uint8_t* blue) {
  DocumentRecord* d = viewer ? viewer->document : nullptr;
  if (!d || !red || !green || !blue) return ZK_ERR_GENERAL;
  // Blue until the reader picks a colour.
  *red = d->marker_rgb_set ? d->marker_rgb[0] : 0;
  *green = d->marker_rgb_set ? d->marker_rgb[1] : 0;
  *blue = d->marker_rgb_set ? d->marker_rgb[2] : 255;
  return ZK_OK;
}

// ------------------------------------------------ flows and their lists

int cmd_note_flow_by_id(ZkEngineContext* ctx, DocumentRecord* document, int32_t flow_id, NoteFlow* out) {
  if (!ctx || !ctx->globals || !out) return ZK_ERR_GENERAL;
  *out = NoteFlow{};
  SectionItem* item = zkview::item_of(document);
  // Flow ids start at 1 and indexes at 0, so id 1 is index 0; the same index selects the flow's
  // user-data page.
  if (!item || flow_id <= 0) return ZK_ERR_GENERAL;
  const uint32_t index = uint32_t(flow_id - 1);
  ZkContentHeader* header = nullptr;
  // A negative entry_count marks an item that has no entry table and holds a single flow in
  // content; index 0 is then the one valid choice.
  if (item->entry_count < 0) {
    if (index == 0) header = item->content ? &item->content->header : nullptr;
  } else if (item->entries && index < uint32_t(item->entry_count)) {
    header = static_cast<ZkContentHeader*>(item->entries[index].record);
  }
  // The record is reinterpreted as a flow below, so its op_kind must be checked first. Entries of
  // another kind are refused.
  if (!header || header->op_kind != 1) return ZK_ERR_GENERAL;
  out->item = item;
  out->flow = reinterpret_cast<ZkFlowRecord*>(header);
  out->index = index;
  return ZK_OK;
}

// The reverse of cmd_note_flow_by_id: finds the index by comparing record pointers along the
// entries. It does not check op_kind, since the caller already holds a flow.
int cmd_note_flow_of(ZkEngineContext* ctx, SectionItem* item, ZkFlowRecord* flow, NoteFlow* out) {
  if (!item || !flow || !out) return ZK_ERR_GENERAL;
  *out = NoteFlow{};
  if (item->entry_count < 0) {
    if (item->content != flow) return ZK_ERR_GENERAL;
    *out = NoteFlow{item, flow, 0};
    return ZK_OK;
  }
  for (int32_t j = 0; item->entries && j < item->entry_count; ++j)
    if (item->entries[j].record == flow) {
      *out = NoteFlow{item, flow, uint32_t(j)};
      return ZK_OK;
    }
  (void)ctx;
  return ZK_ERR_GENERAL;
}

UdtPage* cmd_note_page(ZkEngineContext* ctx, const NoteFlow& f) {
  UdtPage* pages = f.item ? doc_udt_pages(ctx, f.item) : nullptr;
  // udt_page_count is read after doc_udt_pages has returned, and a flow index past the pages gives
  // null rather than a pointer beyond the array.
  return pages && f.index < f.item->udt_page_count ? pages + f.index : nullptr;
}

// Hands out the page's own list, not a copy, so inserting into it or removing from it changes the
// flow's notes directly. The first call for a page loads the notes; later calls reuse them.
int cmd_note_list(ZkEngineContext* ctx, const NoteFlow& f, ZkPtrArray** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  UdtPage* page = cmd_note_page(ctx, f);
  if (!page) return ctx && ctx->globals && ctx->globals->last_error == ZK_ERR_NO_MEMORY ? ZK_ERR_NO_MEMORY
                                                                                         : ZK_ERR_GENERAL;
  if (!page->notes_loaded) {
    if (eng_ptrarray_init(ctx, &page->notes, 0, 1) != ZK_OK) return ZK_ERR_GENERAL;
    if (int r = doc_udt_load_page_notes(ctx, page, 0); r != ZK_OK) return r;
    // Set after the load has succeeded, so a failed load is not mistaken for a page without notes
    // and the next call tries again.
    page->notes_loaded = 1;
  }
  *out = &page->notes;
  return ZK_OK;
}

// ------------------------------------------------ nodes and text of a range

int cmd_range_collect_nodes(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t end, ZkPtrArray* out) {
  if (!ctx || !flow || !out) return ZK_ERR_GENERAL;
  const ZkPtrArray* lines = flow->comp_state ? flow->comp_state->lines : nullptr;
  // A flow with nothing composed is no error: the caller gets ZK_OK and an empty list, so it has
  // to look at the count.
  if (!lines) return ZK_OK;
  for (uint32_t i = 0; i < lines->count; ++i) {
    const LineRecord* l = static_cast<const LineRecord*>(lines->items[i]);
    if (!l || (l->runs.flags & 0x02)) continue;
    for (uint32_t k = 0; k < l->runs.items.count; ++k) {
      ContentNode* n = static_cast<ContentNode*>(l->runs.items.items[k]);
      if (!n || n->start < 0) continue;
      // The first node past the end finishes the whole walk, which relies on lines and their nodes
      // being in rising position order. A childless node of kind 8 found at that point is still
      // appended, so the result can hold one node that starts after end.
      if (n->start > end) {
        if (n->kind == 8 && !child_count(n) && eng_array_append(ctx, out, n) != ZK_OK) return no_memory(ctx);
        return ZK_OK;
      }
      // The mask 0x450 has bits 4, 6 and 10 set, so nodes of those three kinds are never
      // collected.
      if (in_kinds(n->kind, 0x450)) continue;
      // The position just after the node; a length of zero or less counts as one. For a range
      // starting at 100, a run at 90 with length 10 ends at 100 and is dropped, while one with
      // length 20 is kept.
      const int64_t after = int64_t{n->start} + (n->length > 0 ? n->length : 1);
      if (after <= start) continue;
      // A node that begins before the range but reaches into it is taken for kinds 3, 5, 7, 8 and
      // 9 (mask 0x3A8); other kinds must start inside the range.
      if (n->start >= start || in_kinds(n->kind, 0x3A8)) {
        if (eng_array_append(ctx, out, n) != ZK_OK) return no_memory(ctx);
      }
    }
  }
  return ZK_OK;
}

// Gives where the node's last piece starts, not the position after it: the last glyph of a run,
// the last child of a group, or the node's own start. A run without glyphs is an error.
int cmd_node_last_position(ZkEngineContext*, const ContentNode* node, int32_t* out) {
  if (!node || !out) return ZK_ERR_GENERAL;
  if (const TextRunNode* t = text_of(node)) {
    if (!t->glyphs || t->glyph_count <= 0) return ZK_ERR_GENERAL;
    *out = int32_t(int64_t{node->start} + t->glyphs[t->glyph_count - 1].text_offset);
    return ZK_OK;
  }
  if (child_count(node)) {
    const ContentNode* c = child_at(node, child_count(node) - 1);
    if (!c) return ZK_ERR_GENERAL;
    *out = c->start;
    return ZK_OK;
  }
  *out = node->start;
  return ZK_OK;
}

namespace {

// The paragraphs a range reaches into are composed for the walk (paragraph
// by paragraph at either end of the composed span).
int compose_range(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t end) {
  CompositionState* st = flow->comp_state;
  // Copies are passed because the lookup can change the position it is given; cmd_marker_progress
  // relies on that to detect an inexact position.
  int32_t a = start, b = end, first = 0, last = 0;
  if (eng_flow_block_of_position(ctx, flow, &a, &first) != ZK_OK ||
      eng_flow_block_of_position(ctx, flow, &b, &last) != ZK_OK)
    return ZK_OK;  // a range past the paragraphs reads what is composed
  // Composes backwards until the first wanted paragraph is in. A result of 0 must end the loop,
  // because first_para may then never reach the target.
  while (st->first_para > first) {
    const int r = lay_flow_compose_more(ctx, flow, 0);
    if (r < 0) return r;
    if (r == 0) break;
  }
  while (st->last_para < last) {
    const int r = lay_flow_compose_more(ctx, flow, 1);
    if (r < 0) return r;
    if (r == 0) break;
  }
  return ZK_OK;
}

// Paragraphs composed for the walk start at use 1, the others gain one;
// then the paragraphs at the edges that are little used are given up.
int age_paragraphs(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t f0, int32_t l0) {
  const CompositionState* st = flow->comp_state;
  // Paragraph numbers start at 1 while blocks is indexed from 0, hence k - 1. A first_para below 1
  // skips the loop.
  for (int32_t k = st->first_para; k >= 1 && k <= st->last_para && k <= flow->block_count; ++k) {
    BlockRecord* b = flow->blocks[k - 1];
    if (!b) continue;
    // f0 and l0 are the span before the walk. If 3 to 5 were composed and the span is now 2 to 5,
    // paragraph 2 gets level 1 and paragraph 3 goes from 2 to 3. A level below 1 is first raised
    // to 1, so it becomes 2.
    b->level = k < f0 || k > l0 ? 1 : (b->level < 1 ? 1 : b->level) + 1;
  }
  return lay_flow_scan_blocks(ctx, flow);
}

}  // namespace

// Common base of the text reader and the length counter. *end is both input and output: it moves
// back when the character limit is reached and otherwise stays. A null buffer counts without
// writing, and count may be null.
int cmd_range_text_walk(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t* end, uint16_t* buffer,
                        uint32_t capacity, uint32_t limit, uint32_t* count) {
  if (!ctx || !ctx->globals || !flow || !end) return ZK_ERR_GENERAL;
  if (!flow->comp_state || !flow->comp_state->lines) return ZK_ERR_GENERAL;
  // Markup flows compose what the range reaches; plain text reads its
  // source as composed.
  DocumentRecord* d = eng_current_document(ctx);
  const bool paragraphs = d && d->content_kind == 1 && flow->blocks && flow->comp_state->first_para >= 1;
  // Taken before compose_range widens the span, since age_paragraphs needs the old edges to tell
  // new paragraphs from those already there.
  const int32_t f0 = flow->comp_state->first_para, l0 = flow->comp_state->last_para;
  if (paragraphs) {
    if (int r = compose_range(ctx, flow, start, *end); r != ZK_OK) return r;
  }
  ZkPtrArray nodes{};
  if (eng_ptrarray_init(ctx, &nodes, 5, 5) != ZK_OK) return ZK_ERR_NO_MEMORY;
  int r = cmd_range_collect_nodes(ctx, flow, start, *end, &nodes);
  TextSink s{buffer, capacity, 0, 0, limit, -1};
  if (buffer && capacity) buffer[0] = 0;
  for (uint32_t i = 0; r == ZK_OK && i < nodes.count && !s.full(); ++i)
    text_of_node(static_cast<const ContentNode*>(nodes.items[i]), start, *end, s);
  // The array holds borrowed node pointers, so freeing it leaves the nodes alone. It is finished
  // with before age_paragraphs runs, which can give up paragraphs.
  eng_ptrarray_free(ctx, &nodes);
  if (r != ZK_OK) return r;
  // With a limit of 3 and characters at 10, 11, 12 and 13, the walk stops after the third and *end
  // becomes 12. This also happens when the last character of the range exactly fills the limit.
  if (s.full() && s.last >= 0) *end = int32_t(s.last);
  if (count) *count = uint32_t(s.count);
  return paragraphs ? age_paragraphs(ctx, flow, f0, l0) : ZK_OK;
}

// capacity counts 16-bit units with the terminator, while limit counts characters. Every failure
// of the walk, out of memory included, is reported as ZK_ERR_GENERAL.
int cmd_range_text_get(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t* end, uint16_t* buffer,
                       uint32_t capacity, uint32_t limit) {
  if (!buffer || !capacity) return ZK_ERR_GENERAL;
  buffer[0] = 0;
  return cmd_range_text_walk(ctx, flow, start, end, buffer, capacity, limit, nullptr) == ZK_OK ? ZK_OK
                                                                                               : ZK_ERR_GENERAL;
}

// The count is capped at kNoteTextLimit, and reaching that cap pulls *end back as in a real read,
// so callers that need their end unchanged pass a copy.
int cmd_range_text_length(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t* end, uint32_t* count) {
  if (!count) return ZK_ERR_GENERAL;
  return cmd_range_text_walk(ctx, flow, start, end, nullptr, 0, kNoteTextLimit, count);
}

// ------------------------------------------------ find, trim, paint

int cmd_marker_find(const ZkPtrArray* markers, int32_t position, EngineRangeEntry** out) {
  // Finds the marker covering a position, both ends included. No match is still ZK_OK with *out
  // null, so the caller must test *out. The early break depends on the list being in start order.
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  for (uint32_t i = 0; markers && i < markers->count; ++i) {
    auto* m = static_cast<EngineRangeEntry*>(markers->items[i]);
    if (!m) continue;
    if (int64_t{m->start} > position) break;
    if (int64_t{m->end} >= position) {
      *out = m;
      break;
    }
  }
  return ZK_OK;
}

// Shrinks a wanted range so that it overlaps no existing marker and both ends fall on real places.
// *start and *end are written only together with *ok = 1; ZK_OK with *ok = 0 means nothing of the
// range is left.
int cmd_marker_trim(ZkEngineContext* ctx, const ZkPtrArray* markers, const ZkPtrArray* nodes, int32_t* start,
                    int32_t* end, int32_t* ok, uint32_t flags) {
  if (!ctx || !nodes || !start || !end || !ok) return ZK_ERR_GENERAL;
  *ok = 0;
  int64_t b = *start, c = *end;
  // Unless flag bit 0 is set, the range ends before the first link after its first node. The
  // search starts at index 1, so a range may begin on a link.
  if (!(flags & 1)) {
    for (uint32_t i = 1; i < nodes->count; ++i) {
      auto* n = static_cast<ContentNode*>(nodes->items[i]);
      if (n && node_class(n) == 2) {
        int32_t last = 0;
        if (cmd_node_last_position(ctx, static_cast<ContentNode*>(nodes->items[i - 1]), &last) != ZK_OK)
          return ZK_ERR_GENERAL;
        c = last;
        break;
      }
    }
  }
  for (uint32_t i = 0; markers && i < markers->count; ++i) {
    auto* m = static_cast<const EngineRangeEntry*>(markers->items[i]);
    if (!m) continue;
    const int64_t s = m->start, e = m->end;
    // Markers are in start order, so once one starts past the end, no later one can touch the
    // range.
    if (c < s) break;
    bool cut_end = false, cut_start = false;
    // The end is cut when a marker lies inside the range or covers its end. For 10 to 50 against a
    // marker at 20 to 30, the end becomes 19 and everything after the marker is dropped, not split
    // into a second note.
    if ((b < s && e < c) || (s <= c && c <= e)) {
      if (s == 0 && s <= c && c <= e) return ZK_OK;
      c = s - 1;
      cut_end = true;
    }
    // For 25 to 50 against a marker at 20 to 30, the start becomes 31. For 22 to 28 both cuts
    // apply, giving 31 to 19, and the check below ends with nothing left.
    if (s <= b && b <= e) {
      b = e + 1;
      cut_start = true;
    }
    if (c < b) return ZK_OK;
    // One before or after a marker need not be a place where a glyph or node sits, so each cut end
    // is moved to a real one. That can make the ends cross, hence the second comparison.
    if (cut_end && !snap_end(*nodes, c, &c)) return ZK_OK;
    if (cut_start && !snap_start(*nodes, b, &b)) return ZK_OK;
    if (c < b) return ZK_OK;
  }
  *start = int32_t(b);
  *end = int32_t(c);
  *ok = 1;
  return ZK_OK;
}

// Colours the composed nodes under a marker and does not redraw; cmd_marker_add does that
// afterwards. Parts of the range that are not composed have no nodes here and are coloured later
// through cmd_markers_repaint_paragraph.
int cmd_marker_paint(ZkEngineContext* ctx, ZkFlowRecord* flow, const EngineRangeEntry* marker) {
  if (!ctx || !flow || !marker) return ZK_ERR_GENERAL;
  ZkPtrArray nodes{};
  if (eng_ptrarray_init(ctx, &nodes, 5, 5) != ZK_OK) return ZK_ERR_NO_MEMORY;
  int r = cmd_range_collect_nodes(ctx, flow, int32_t(marker->start), int32_t(marker->end), &nodes);
  const uint8_t rgb[3] = {marker->red, marker->green, marker->blue};
  const int32_t colour = node_colour_rgb(rgb);
  const int64_t s = marker->start, e = marker->end;
  for (uint32_t i = 0; r == ZK_OK && i < nodes.count; ++i) {
    auto* n = static_cast<ContentNode*>(nodes.items[i]);
    const bool edge = i == 0 || i + 1 == nodes.count;
    if (is_text(n)) {
      // The first and last collected runs are painted glyph by glyph so that text outside the
      // range keeps its look. Runs between them are coloured as whole nodes, leaving their glyphs
      // alone.
      if (edge) {
        if (!paint_glyphs(n, s, e, colour)) r = ZK_ERR_GENERAL;
      } else {
        paint_node(n, colour);
      }
    } else if (is_group(n) && child_count(n)) {
      for (uint32_t k = 0; k < child_count(n); ++k) {
        ContentNode* c = child_at(n, k);
        if (!c) {
          r = ZK_ERR_GENERAL;
          break;
        }
        if (in_range(c->start, s, e)) paint_node(c, colour);
        if (c->start >= e) break;
      }
    } else if (is_group(n)) {
      // The range test matters because cmd_range_collect_nodes can append a childless group that
      // starts after the end.
      if (in_range(n->start, s, e)) paint_node(n, colour);
    } else if (!in_kinds(n->kind, 0x450)) {
      paint_node(n, colour);
    }
  }
  eng_ptrarray_free(ctx, &nodes);
  return r;
}

// Callers take the marker out of its list before calling, because on success it is freed here and
// a list entry would dangle.
int cmd_marker_unpaint_free(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                            EngineRangeEntry* marker) {
  if (!ctx || !ctx->globals || !document || !flow || !marker) return ZK_ERR_GENERAL;
  ZkPtrArray nodes{};
  if (eng_ptrarray_init(ctx, &nodes, 0, 5) != ZK_OK) return ZK_ERR_GENERAL;
  int r = cmd_range_collect_nodes(ctx, flow, int32_t(marker->start), int32_t(marker->end), &nodes);
  const int64_t s = marker->start, e = marker->end;
  for (uint32_t i = 0; r == ZK_OK && i < nodes.count; ++i) {
    auto* n = static_cast<ContentNode*>(nodes.items[i]);
    // Text runs have their glyphs cleared here and their node colour cleared in the else branch
    // below, since cmd_marker_paint may have used either way.
    if (is_text(n) && !paint_glyphs(n, s, e, kNoColour)) {
      r = ZK_ERR_GENERAL;
      break;
    }
    if (is_group(n) && child_count(n)) {
      for (uint32_t k = 0; k < child_count(n); ++k) {
        ContentNode* c = child_at(n, k);
        if (!c) continue;
        if (in_range(c->start, s, e)) paint_node(c, kNoColour);
        if (c->start >= e) break;
      }
    } else {
      paint_node(n, kNoColour);
    }
  }
  if (r == ZK_OK && nodes.count) r = obj_redraw_runs(ctx, document, 0, document->writing_mode, &nodes);
  eng_ptrarray_free(ctx, &nodes);
  if (r != ZK_OK) return r;
  return cmd_range_entry_free(ctx, marker);
}

int cmd_marker_progress(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                        const EngineRangeEntry* marker, int32_t* out) {
  if (!ctx || !document || !flow || !marker || !out) return ZK_ERR_GENERAL;
  *out = 0;
  // A plain book counts in source bytes: the note's share of them.
  if (document->content_kind == 2 && document->text_reader) {
    const int64_t total = lay_plain_size(document->text_reader);
    if (total <= 0) return ZK_ERR_GENERAL;
    // A note at byte 250 of 1000 gives 25. The product is formed in 64 bits so a large start
    // cannot overflow, and the result is capped at 100.
    int64_t percent = int64_t{marker->start} * 100 / total;
    *out = int32_t(percent > 100 ? 100 : percent);
    return ZK_OK;
  }
  int32_t a = int32_t(marker->start), b = int32_t(marker->end), first = 0, last = 0;
  const int32_t wanted_a = a, wanted_b = b;
  // The lookup must leave the start unchanged; a moved position means the marker does not begin at
  // a valid place. For the end, a failed lookup is tolerated and the last paragraph is used.
  if (eng_flow_block_of_position(ctx, flow, &a, &first) != ZK_OK || a != wanted_a) return ZK_ERR_GENERAL;
  if (eng_flow_block_of_position(ctx, flow, &b, &last) != ZK_OK) last = flow->block_count;
  else if (b != wanted_b) return ZK_ERR_GENERAL;
  SectionItem* item = zkview::item_of(document);
  NoteFlow f{};
  if (!item || cmd_note_flow_of(ctx, item, flow, &f) != ZK_OK) return ZK_ERR_GENERAL;
  const uint32_t id = item->entries && item->entry_count > 0 ? item->entries[f.index].id : 0;
  PlaceRecord place{int32_t(id), first, last, wanted_a, wanted_b};
  ProgressRecord p{};
  if (int rc = obj_progress_get(ctx, document, &p, &place); rc != ZK_OK) return rc;
  *out = p.percent;
  return ZK_OK;
}

// ------------------------------------------------ adding and removing

int cmd_marker_add(ZkEngineContext* ctx, DocumentRecord* document, int32_t flow_id, int32_t* start, int32_t* end,
                   uint16_t** text, int32_t* progress, uint32_t flags) {
  // ZK_OK does not prove a note was made: an empty range, or one fully covered by other notes,
  // also returns ZK_OK and leaves the outputs untouched.
  if (!ctx || !ctx->globals || !document || !start || !end) return ZK_ERR_GENERAL;
  NoteFlow f{};
  if (cmd_note_flow_by_id(ctx, document, flow_id, &f) != ZK_OK) return ZK_ERR_GENERAL;
  ZkPtrArray* list = nullptr;
  if (int r = cmd_note_list(ctx, f, &list); r != ZK_OK) return r;
  ZkPtrArray nodes{};
  if (eng_ptrarray_init(ctx, &nodes, 0, 5) != ZK_OK) return ZK_ERR_GENERAL;
  uint16_t* buffer = nullptr;
  EngineRangeEntry* marker = nullptr;
  int32_t b = *start, c = *end;
  bool listed = false;
  int r = c < b ? ZK_OK : cmd_range_collect_nodes(ctx, f.flow, b, c, &nodes);
  bool go = r == ZK_OK && nodes.count > 0;
  // For viewer types 5, 6, 7 and 9, a run with glyph_mode 1 at either edge is taken whole, so the
  // start moves to its first glyph and the end to its last. Without a viewer the type is -1 and
  // this is skipped.
  if (go && in_kinds(zknotes::viewer_type(ctx), 0x2E0)) {
    auto* first = static_cast<ContentNode*>(nodes.items[0]);
    auto* last = static_cast<ContentNode*>(nodes.items[nodes.count - 1]);
    if (TextRunNode* t = text_of(first); t && first->glyph_mode == 1) {
      if (!t->glyphs || t->glyph_count <= 0) r = ZK_ERR_GENERAL;
      else b = int32_t(int64_t{first->start} + t->glyphs[0].text_offset);
    }
    if (TextRunNode* t = text_of(last); r == ZK_OK && t && last->glyph_mode == 1 &&
                                        cmd_node_last_position(ctx, last, &c) != ZK_OK)
      r = ZK_ERR_GENERAL;
    go = r == ZK_OK;
  }
  int32_t ok = 0;
  if (go && (r = cmd_marker_trim(ctx, list, &nodes, &b, &c, &ok, flags)) != ZK_OK) go = false;
  go = go && ok;
  uint8_t rgb[3] = {0, 0, 255};
  if (go) {
    ViewerRecord view{};
    view.document = document;
    cmd_view_marker_colour_get(&view, &rgb[0], &rgb[1], &rgb[2]);
  }
  // The text: an exact buffer with flags bit 1, else room for the limit.
  uint32_t limit = kNoteTextLimit;
  const int32_t exact_end = c;
  if (go && (flags & 2)) {
    uint32_t n = 0;
    // A copy, because measuring can pull the end back and c is still needed as trimmed.
    int32_t e = c;
    if ((r = cmd_range_text_length(ctx, f.flow, b, &e, &n)) != ZK_OK) go = false;
    limit = n;
  }
  // Each character may need two units as a surrogate pair: a limit of 10 gives 22 units, enough
  // for 20 units of text and the terminator.
  const uint32_t units = 2 * limit + 2;
  if (go && !(buffer = static_cast<uint16_t*>(eng_pool_calloc(pool(ctx), units, sizeof(uint16_t))))) {
    r = no_memory(ctx);
    go = false;
  }
  if (go && (r = cmd_range_text_get(ctx, f.flow, b, &c, buffer, units, limit)) != ZK_OK) go = false;
  // Reading exactly n characters fills the limit and pulls c back to the last character, so the
  // trimmed end is put back. Without flag bit 1 the shortened end stays, keeping the note's range
  // in step with its stored text.
  if (go && (flags & 2)) c = exact_end;
  if (go && !(marker = cmd_range_entry_alloc(ctx))) r = ZK_ERR_NO_MEMORY, go = false;
  if (go) {
    marker->start = uint32_t(b);
    marker->end = uint32_t(c);
    marker->red = rgb[0];
    marker->green = rgb[1];
    marker->blue = rgb[2];
    if (!(marker->text = cmd_note_text_copy(ctx, buffer))) r = ZK_ERR_NO_MEMORY, go = false;
  }
  if (go) r = cmd_marker_paint(ctx, f.flow, marker), go = r == ZK_OK;
  if (go) {
    // Inserting before the first marker with a greater start keeps the list in start order, which
    // the early stops in find, trim, remove and repaint depend on.
    uint32_t at = list->count;
    for (uint32_t i = 0; i < list->count; ++i)
      if (static_cast<EngineRangeEntry*>(list->items[i])->start > marker->start) {
        at = i;
        break;
      }
    if ((r = eng_array_insert_at(ctx, list, at, marker)) != ZK_OK) r = ZK_ERR_NO_MEMORY, go = false;
    listed = go;
  }
  if (go) r = obj_redraw_runs(ctx, document, 0, document->writing_mode, &nodes), go = r == ZK_OK;
  int32_t percent = 0;
  if (go) r = cmd_marker_progress(ctx, document, f.flow, marker, &percent), go = r == ZK_OK;
  // The caller gets its own copy of the text, so it stays valid after the marker is removed and
  // freed.
  uint16_t* copy = nullptr;
  if (go && text && !(copy = cmd_note_text_copy(ctx, marker->text))) r = ZK_ERR_NO_MEMORY, go = false;
  if (go) {
    *start = b;
    *end = c;
    if (text) *text = copy;
    if (progress) *progress = percent;
  } else if (marker) {
    // A marker already listed is taken out and its colours cleared before it is freed. One that
    // never reached the list is just freed.
    if (listed) {
      for (uint32_t i = 0; i < list->count; ++i)
        if (list->items[i] == marker) eng_array_remove_at(list, i);
      cmd_marker_unpaint_free(ctx, document, f.flow, marker);
    } else {
      cmd_range_entry_free(ctx, marker);
    }
  }
  eng_pool_free(pool(ctx), buffer);
  eng_ptrarray_free(ctx, &nodes);
  if (r == ZK_OK && !go && marker) r = ZK_ERR_GENERAL;
  return r;
}

// The position must equal a note's start; one further inside the note removes nothing. Finding no
// such note is still ZK_OK.
int cmd_marker_remove_at(ZkEngineContext* ctx, DocumentRecord* document, int32_t flow_id, int32_t position) {
  NoteFlow f{};
  if (cmd_note_flow_by_id(ctx, document, flow_id, &f) != ZK_OK) return ZK_ERR_GENERAL;
  ZkPtrArray* list = nullptr;
  if (int r = cmd_note_list(ctx, f, &list); r != ZK_OK) return r;
  for (uint32_t i = 0; i < list->count; ++i) {
    auto* m = static_cast<EngineRangeEntry*>(list->items[i]);
    if (int64_t{m->start} > position) break;
    if (int64_t{m->start} == position) {
      eng_array_remove_at(list, i);
      return cmd_marker_unpaint_free(ctx, document, f.flow, m);
    }
  }
  return ZK_OK;
}

int cmd_markers_clear_item(ZkEngineContext* ctx, DocumentRecord* document) {
  SectionItem* item = zkview::item_of(document);
  if (!ctx || !ctx->globals || !item) return ZK_ERR_GENERAL;
  const uint32_t n = item->entry_count < 0 ? (item->content ? 1u : 0u) : uint32_t(item->entry_count);
  UdtPage* pages = n ? doc_udt_pages(ctx, item) : nullptr;
  for (uint32_t j = 0; pages && j < n && j < item->udt_page_count; ++j) {
    UdtPage& page = pages[j];
    // Pages whose notes were never loaded are passed over, so this call does not touch notes still
    // in the file.
    if (!page.notes_loaded) continue;
    NoteFlow f{};
    const bool composed = cmd_note_flow_by_id(ctx, document, int32_t(j + 1), &f) == ZK_OK;
    while (page.notes.count) {
      // Taking markers from the back avoids shifting the rest of the list.
      auto* m = static_cast<EngineRangeEntry*>(eng_array_remove_at(&page.notes, page.notes.count - 1));
      const int r = composed ? cmd_marker_unpaint_free(ctx, document, f.flow, m) : cmd_range_entry_free(ctx, m);
      if (r != ZK_OK) return ZK_ERR_GENERAL;
    }
    eng_ptrarray_free(ctx, &page.notes);
    // The list is made anew but notes_loaded stays set, so cmd_note_list then hands out the empty
    // list instead of loading the old notes from the file again.
    if (eng_ptrarray_init(ctx, &page.notes, 0, 1) != ZK_OK) return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

// Drops the notes from memory without saving them or clearing their colours. With notes_loaded
// back at 0, the next cmd_note_list loads them again, so unsaved changes are lost unless
// cmd_udt_writeback is used.
int cmd_range_list_clear(ZkEngineContext* ctx, ZkFlowRecord* flow) {
  if (!ctx || !ctx->globals || !flow) return ZK_ERR_GENERAL;
  UdtPage* page = loaded_page(ctx, flow);
  if (!page) return ZK_OK;
  for (uint32_t i = 0; i < page->notes.count; ++i)
    cmd_range_entry_free(ctx, static_cast<EngineRangeEntry*>(page->notes.items[i]));
  eng_ptrarray_free(ctx, &page->notes);
  page->notes = ZkPtrArray{};
  page->notes_loaded = 0;
  return ZK_OK;
}

int cmd_udt_writeback(ZkEngineContext* ctx, ZkFlowRecord* flow) {
  if (!ctx || !ctx->globals || !flow) return ZK_ERR_GENERAL;
  UdtPage* page = loaded_page(ctx, flow);
  if (!page) return ZK_OK;
  // Saving comes before clearing, and a failed save returns with the list still in memory.
  if (doc_udt_save_notes(ctx, page, 1) != ZK_OK) return ZK_ERR_GENERAL;
  return cmd_range_list_clear(ctx, flow);
}

// Answers from loaded notes alone: 0 can also mean that the flow's page has not been loaded yet.
int cmd_markers_present(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = 0;
  UdtPage* page = loaded_page(ctx, flow);
  *out = page && page->notes.count > 0 ? 1 : 0;
  return ZK_OK;
}

// Null text gives an empty string, so a null result always means failure. The caller owns the
// copy, which belongs to the engine's pool.
uint16_t* cmd_note_text_copy(ZkEngineContext* ctx, const uint16_t* text) {
  if (!ctx || !ctx->globals) return nullptr;
  const uint32_t n = text ? eng_wcslen(text) : 0;
  auto* copy = static_cast<uint16_t*>(eng_pool_alloc(pool(ctx), (n + 1) * sizeof(uint16_t)));
  if (!copy) {
    no_memory(ctx);
    return nullptr;
  }
  for (uint32_t i = 0; i < n; ++i) copy[i] = text[i];
  copy[n] = 0;
  return copy;
}

int cmd_markers_repaint_paragraph(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t first_position, int32_t length) {
  if (!ctx || !ctx->globals || !flow) return ZK_ERR_GENERAL;
  UdtPage* page = loaded_page(ctx, flow);
  if (!page) return ZK_OK;
  const int64_t p = first_position, last = int64_t{first_position} + length - 1;
  for (uint32_t i = 0; i < page->notes.count; ++i) {
    auto* m = static_cast<const EngineRangeEntry*>(page->notes.items[i]);
    if (int64_t{m->start} > last) break;
    // For a paragraph at 100 with length 50, last is 149: a note at 90 to 100 is painted, one at
    // 90 to 99 is not, and one starting at 150 ends the loop. A matching note is painted over its
    // whole range, not just this paragraph.
    if ((int64_t{m->start} >= p || int64_t{m->end} >= p) && cmd_marker_paint(ctx, flow, m) != ZK_OK)
      return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}
