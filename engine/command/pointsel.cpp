// The selection services of the pointer walk: the point tests (same
// character, off the selection start), the selection's elements, and the
// selection over a note (picking it, its nodes, highlighting and clearing).
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "engine/base/zkbase.h"
#include "engine/command/notesaccess.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/selectaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

// The result points into the item itself, so writing through it changes the live selection. Null
// means there is no item to hold one.
ZkTextRangeEx* range_of(DocumentRecord* d) {
  SectionItem* item = zksel::item_of(d);
  return item ? &item->selection : nullptr;
}

// Accepts null, so callers can pass range_of's result straight in and test for a missing item and
// an incomplete selection at once.
bool both_ends(const ZkTextRangeEx* r) { return r && r->start.node && r->end.node; }

// The nodes from the selection start to its anchor, in reading order.
int collect(ZkEngineContext* ctx, DocumentRecord* d, const ZkTextRangeEx& r, ZkPtrArray* list) {
  return lay_collect_range_nodes(ctx, d, r.start.position, zksel::run_of(r.start), r.end.position,
                                 zksel::run_of(r.end), list, nullptr);
}

// The note of the current flow holding a text position, or null.
int note_at(ZkEngineContext* ctx, DocumentRecord* d, int32_t position, EngineRangeEntry** out) {
  *out = nullptr;
  SectionItem* item = zksel::item_of(d);
  auto* flow = item ? reinterpret_cast<ZkFlowRecord*>(zkview::flow_of(item)) : nullptr;
  // A negative position stands for no text place and fails before any list is looked up. Callers
  // keep two outcomes apart: an error code, and ZK_OK with a null *out, which they read as a place
  // outside the notes.
  if (!flow || position < 0) return ZK_ERR_GENERAL;
  NoteFlow f{};
  ZkPtrArray* list = nullptr;
  if (cmd_note_flow_of(ctx, item, flow, &f) != ZK_OK || cmd_note_list(ctx, f, &list) != ZK_OK || !list)
    return ZK_ERR_GENERAL;
  return cmd_marker_find(list, position, out);
}

// The first and last displayed units of the note holding the anchor.
int anchor_note_ends(ZkEngineContext* ctx, DocumentRecord* d, ZkTextEnd* first, ZkTextEnd* last) {
  ZkTextRangeEx* r = range_of(d);
  if (!r || !r->end.node) return ZK_ERR_GENERAL;
  EngineRangeEntry* note = nullptr;
  // An anchor outside the notes is a failure here, whereas the delete command calls note_at itself
  // so that it can treat the same case as nothing to do.
  if (note_at(ctx, d, cmd_selection_end_position(r->end), &note) != ZK_OK || !note) return ZK_ERR_GENERAL;
  // The mark call can succeed without finding a unit. That is turned into a failure so that
  // callers may use both ends without testing them again.
  if (cmd_range_mark(ctx, d, int32_t(note->start), int32_t(note->end), 0, first, last) != ZK_OK || !first->node)
    return ZK_ERR_GENERAL;
  return ZK_OK;
}

// The unit a hit stands for: a text character, a group's child or a run.
bool same_unit(const ZkTextEnd& a, const ZkTextEnd& b) { return a.node == b.node && a.offset == b.offset; }

}  // namespace

int32_t cmd_points_on_same_char(ZkEngineContext* ctx, ViewerRecord* viewer, const int16_t a[2], int16_t x, int16_t y,
                                int32_t* same) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    // Tested inside the lambda so that a bad argument comes back through run_on_view like the
    // other outcomes of the operation.
    if (!a || !same) return ZK_ERR_ARGUMENT;
    *same = 0;
    DocumentRecord* d = viewer->document;
    if (!d || !zkcmd::current_item(viewer)) return ZK_ERR_GENERAL;
    ZkTextEnd first{}, second{};
    int32_t p1 = -1, p2 = -1;
    NoteRect box{};
    if (cmd_range_char_at_point(ctx, d, a[0], a[1], &first, &p1, &box) != ZK_OK ||
        cmd_range_char_at_point(ctx, d, x, y, &second, &p2, nullptr) != ZK_OK)
      return ZK_ERR_GENERAL;
    // Two points on different units, or a first point on none, are a normal answer: ZK_OK with
    // *same left at 0. The positions p1 and p2 play no part in the comparison.
    if (!first.node || !same_unit(first, second)) return ZK_OK;
    // Within half a character box of the press.
    const int32_t dx = std::abs(int32_t{x} - a[0]), dy = std::abs(int32_t{y} - a[1]);
    *same = dx <= box.width / 2 && dy <= box.height / 2 ? 1 : 0;
    return ZK_OK;
  });
}

int32_t cmd_point_off_selection_start(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t x, int16_t y,
                                      int32_t* flag) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!flag) return ZK_ERR_ARGUMENT;
    *flag = 0;
    DocumentRecord* d = viewer->document;
    ZkTextRangeEx* r = range_of(d);
    if (!r) return ZK_ERR_GENERAL;
    // Without a selection start there is nothing to be off from, so the flag stays 0 and the call
    // succeeds.
    if (!r->start.node) return ZK_OK;
    ZkTextEnd at{};
    int32_t position = -1;
    // A lookup that succeeds without finding a character leaves at.node null, and the flag then
    // becomes 1 just as for a different character.
    if (cmd_range_char_at_point(ctx, d, x, y, &at, &position, nullptr) != ZK_OK) return ZK_ERR_GENERAL;
    *flag = !at.node || !same_unit(at, r->start) ? 1 : 0;
    return ZK_OK;
  });
}

// Appends one HitResult per selected unit to the caller's array. When a later unit fails, those
// already appended stay there, so the caller has entries to release even after an error.
int32_t cmd_collect_selection_elements(ZkEngineContext* ctx, ViewerRecord* viewer, ZkPtrArray* elements) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!elements) return ZK_ERR_ARGUMENT;
    DocumentRecord* d = viewer->document;
    ZkTextRangeEx* r = range_of(d);
    if (!r) return ZK_ERR_GENERAL;
    if (!both_ends(r)) return ZK_OK;
    int32_t a = cmd_selection_end_position(r->start), b = cmd_selection_end_position(r->end);
    // The anchor may lie before the start. The range test on characters below needs a <= b, or a
    // backward selection would yield no text at all.
    if (a > b) std::swap(a, b);
    // Each unit from start to anchor, as the classifier sees it.
    ZkTextEnd first{}, last{};
    if (cmd_range_mark(ctx, d, a, b, 0, &first, &last) != ZK_OK) return ZK_ERR_GENERAL;
    if (!first.node) return ZK_OK;
    ZkPtrArray runs{};
    // From here on errors travel in rc instead of returning at once, so that the one
    // eng_ptrarray_free at the end is always reached.
    if (eng_ptrarray_init(ctx, &runs, 5, 5) != ZK_OK) return ZK_ERR_NO_MEMORY;
    int32_t rc = lay_collect_range_nodes(ctx, d, first.position, zksel::run_of(first), last.position,
                                         zksel::run_of(last), &runs, nullptr) == ZK_OK
                     ? ZK_OK
                     : ZK_ERR_GENERAL;
    // The units come from the selection and not from a pointer position, so the classifier gets a
    // fixed point.
    const int16_t point[2] = {0, 0};
    const auto add = [&](ContentNode* node, int32_t index) -> int32_t {
      HitResult* hit = cmd_hit_result_new(ctx);
      if (!hit) return ZK_ERR_NO_MEMORY;
      // The append runs only after a successful classification and hands the hit to the array. If
      // either step fails nothing else holds the hit, so it is freed here.
      if (cmd_view_classify_hit(ctx, viewer, node, index, nullptr, hit, point) != ZK_OK ||
          eng_array_append(ctx, elements, hit) != ZK_OK) {
        cmd_hit_result_free(ctx, hit);
        return ZK_ERR_GENERAL;
      }
      return ZK_OK;
    };
    for (uint32_t i = 0; rc == ZK_OK && i < runs.count; ++i) {
      auto* node = static_cast<ContentNode*>(runs.items[i]);
      // Line ends and spacers are no elements of the selection.
      if (!node || node->kind < 2 || node->kind > 10) continue;
      const TextRunNode* t = zksel::text_of(node);
      if (!t) {
        // A unit that is not text is added once as a whole, with -1 in place of a character index.
        rc = add(node, -1);
        continue;
      }
      // Text character by character, those between the ends only.
      for (int32_t g = 0; rc == ZK_OK && t->glyphs && g < t->glyph_count; ++g) {
        // The sum is made in 64 bits so that it cannot wrap. With a = 100, b = 104 and a node
        // starting at 98 whose offsets run 0, 1, 2 and on, the glyphs 2 to 6 are added.
        const int64_t p = int64_t{node->start} + t->glyphs[g].text_offset;
        if (p >= a && p <= b) rc = add(node, g);
      }
    }
    eng_ptrarray_free(ctx, &runs);
    return rc;
  });
}

int32_t cmd_selection_clear_redraw(ZkEngineContext* ctx, DocumentRecord* document) {
  // An incomplete selection is an error here, not a silent success, and lay_selection_clear is
  // then not called.
  if (!both_ends(range_of(document))) return ZK_ERR_GENERAL;
  return lay_selection_clear(ctx, document) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int32_t cmd_selection_highlight(ZkEngineContext* ctx, DocumentRecord* document) {
  ZkTextRangeEx* r = range_of(document);
  if (!both_ends(r)) return ZK_ERR_GENERAL;
  ZkPtrArray runs{};
  if (eng_ptrarray_init(ctx, &runs, 5, 5) != ZK_OK) return ZK_ERR_NO_MEMORY;
  // The highlight needs the collected list, so a failed collection skips it. Either way the list
  // is freed below; it serves this call only.
  int32_t rc = collect(ctx, document, *r, &runs) == ZK_OK && obj_highlight_list(ctx, document, &runs) == ZK_OK
                   ? ZK_OK
                   : ZK_ERR_GENERAL;
  eng_ptrarray_free(ctx, &runs);
  return rc;
}

int32_t cmd_selection_unhighlight_reset(ZkEngineContext* ctx, DocumentRecord* document) {
  // Unmarking what lies between the ends and forgetting them is the clear.
  return cmd_selection_clear_redraw(ctx, document);
}

int32_t cmd_anchor_marker_nodes(ZkEngineContext* ctx, DocumentRecord* document, ZkPtrArray* nodes) {
  if (!nodes) return ZK_ERR_GENERAL;
  ZkTextEnd first{}, last{};
  // Only the anchor decides which note is meant. The selection start is not consulted, and neither
  // end of the selection is changed.
  if (anchor_note_ends(ctx, document, &first, &last) != ZK_OK) return ZK_ERR_GENERAL;
  return lay_collect_range_nodes(ctx, document, first.position, zksel::run_of(first), last.position,
                                 zksel::run_of(last), nodes, nullptr) == ZK_OK
             ? ZK_OK
             : ZK_ERR_GENERAL;
}

int32_t cmd_selection_from_marker(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int32_t index) {
  ZkTextRangeEx* r = range_of(document);
  if (!r || !node) return ZK_ERR_GENERAL;
  int32_t line = 0x7FFFFFFF;
  if (obj_node_line_number(ctx, document, node, &line) != ZK_OK) return ZK_ERR_GENERAL;
  ContentNode* unit = node;
  // The node itself with index -1 is the starting value, which stands if obj_node_unit finds no
  // finer unit.
  int32_t unit_index = -1;
  obj_node_unit(node, index, &unit, &unit_index);
  // Must be stored before the call below, because anchor_note_ends takes its place from the
  // selection's end. It is a stepping stone: on success the note's last unit replaces it, and on
  // failure it remains while the start is unchanged.
  r->end = ZkTextEnd{line, unit, unit_index};
  ZkTextEnd first{}, last{};
  if (anchor_note_ends(ctx, document, &first, &last) != ZK_OK) return ZK_ERR_GENERAL;
  r->start = first;
  r->end = last;
  return ZK_OK;
}

// result->code is written only when a note was really removed. ZK_OK alone also covers an empty
// anchor or one outside the notes, so the caller must set code beforehand to tell these apart.
int32_t cmd_obj_marker_delete_at_anchor(EngObj* object, ReqActionResult* result) {
  auto* rec = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  if (!result) return ZK_ERR_NULL_ARGUMENT;
  if (!rec || !rec->viewer) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* v = rec->viewer;
  DocumentRecord* d = v->document;
  SectionItem* item = zksel::item_of(d);
  ZkTextRangeEx* r = range_of(d);
  if (!item || !r) return ZK_ERR_STEP_FAILED;
  // Nothing to delete unless the anchor lies on a note.
  if (!r->end.node) return ZK_OK;
  EngineRangeEntry* note = nullptr;
  if (note_at(ctx, d, cmd_selection_end_position(r->end), &note) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (!note) return ZK_OK;
  int32_t entry = 0;
  // A book of one flow has no entry table: its flow is entry 0.
  if (cmd_item_entry_index(v, static_cast<int32_t>(item->flow_id), &entry) != ZK_OK) {
    // With an entry table present the failed lookup is a real error; falling back to entry 0 would
    // then remove a note from the wrong flow.
    if (item->entries) return ZK_ERR_STEP_FAILED;
    entry = 0;
  }
  // Copied while the note is still in the list, since the removal below goes by position and the
  // entry is not used after it.
  const int32_t start = int32_t(note->start);
  // The selection goes first; if clearing it fails the note is kept. The removal counts entries
  // from 1, so entry 0 is passed as 1.
  if (lay_selection_clear(ctx, d) != ZK_OK || cmd_view_marker_remove_at(ctx, v, entry + 1, start) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  result->code = 1;
  return ZK_OK;
}

// ------------------------------------------------------------ note membership

int32_t cmd_pos_in_item_ranges(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* run, ContentNode* node,
                               int32_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = 0;
  // A null node and the kinds 4 and 10 are answered with 0 before run is even checked.
  if (!node || node->kind == 4 || node->kind == 10) return ZK_OK;
  if (!run) return ZK_ERR_GENERAL;
  EngineRangeEntry* note = nullptr;
  if (note_at(ctx, document, run->start, &note) != ZK_OK) return ZK_ERR_GENERAL;
  if (!note) return ZK_OK;
  // The node's last position: its last character, its last child, or itself.
  int64_t last = node->start;
  if (const TextRunNode* t = zksel::text_of(node)) {
    if (!t->glyphs || t->glyph_count <= 0) return ZK_OK;
    // For a node at 200 whose last glyph has offset 7, last is 207: a note from 190 to 207 holds
    // it, one ending at 206 does not.
    last += t->glyphs[t->glyph_count - 1].text_offset;
  } else if (zksel::is_group(node) && zksel::child_count(node)) {
    const ContentNode* child = zksel::child_at(node, zksel::child_count(node) - 1);
    if (!child) return ZK_ERR_GENERAL;
    last = child->start;
  }
  *out = last >= note->start && last <= note->end ? 1 : 0;
  return ZK_OK;
}

// The note is looked up from the first glyph alone, and the second only has to fall inside its
// range. A bad first index is therefore an error, while a bad second one merely answers 0.
int32_t cmd_glyphs_same_marker(ZkEngineContext* ctx, DocumentRecord* document, TextRunNode* run, int32_t first,
                               int32_t second, int32_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = 0;
  if (!run || !run->glyphs || first < 0 || first >= run->glyph_count) return ZK_ERR_GENERAL;
  if (second < 0 || second >= run->glyph_count) return ZK_OK;  // no second glyph
  const int64_t start = run->base.start;
  const int64_t a = start + run->glyphs[first].text_offset, b = start + run->glyphs[second].text_offset;
  // note_at takes a 32-bit position, so the wide sum is checked before the cast. The second
  // position needs no such check, as it is only compared in 64 bits.
  if (a > INT32_MAX) return ZK_ERR_GENERAL;
  EngineRangeEntry* note = nullptr;
  if (note_at(ctx, document, int32_t(a), &note) != ZK_OK) return ZK_ERR_GENERAL;
  *out = note && b >= note->start && b <= note->end ? 1 : 0;
  return ZK_OK;
}
