// Word selection at a point: the word class of the pointed character, the
// directed scan that grows the word over the displayed page, and the two
// entry points that set the selection there.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/compose/selectaccess.h"
#include "engine/compose/wordclasses.h"

using namespace zksel;

namespace {

// The masks overlap in two bits, so one character can fit several of them: 0x0001 stands in
// 0x0007, 0x0201 and 0x0C01, and 0x0100 in 0x0160 and 0x0180. Table order matters as well, because
// the last standing mask is the one stored while several still stand.
constexpr uint16_t kWordMasks[6] = {0x0007, 0x0018, 0x0160, 0x0180, 0x0201, 0x0C01};
constexpr int32_t kLookAround = 20;

// The run type the class table reads for a unit: a group's child's own.
int32_t unit_type(const ContentNode* run, int32_t index) {
  if (is_group(run)) {
    const ContentNode* child = index >= 0 ? child_at(run, uint32_t(index)) : nullptr;
    return child ? child->kind : 0;
  }
  return run ? run->kind : 0;
}

uint16_t unit_bits(ZkEngineContext* ctx, const ContentNode* run, int32_t index, uint32_t* code) {
  *code = 0;
  // A failure here leaves the code at 0, so the unit is then classed by its run type and code 0
  // instead of ending the caller's work.
  lay_node_selectable_char(ctx, run, index, code);
  uint16_t bits = 0;
  lay_char_class(unit_type(run, index), *code, &bits);
  return bits;
}

// One unit of a line: a character of a text run, a child of a group or a
// whole run.
struct Unit {
  ContentNode* run;
  // The glyph of a text run or the child of a group; -1 for a run taken whole.
  int32_t index;
  ContentNode* piece;  // the record whose advance counts: the run or the child
};

// Walks the units of one line in a direction, passing runs the kind or
// text-like test rejects; returns false from the visitor to stop.
template <typename Visit>
bool for_units(ZkEngineContext* ctx, const LineRecord* l, bool forward, Visit&& visit) {
  const int64_t n = l->runs.items.count;
  // The counter is signed and wide so that the backward walk can step to -1 and end. An empty line
  // starts there and visits nothing.
  for (int64_t k = forward ? 0 : n - 1; k >= 0 && k < n; k += forward ? 1 : -1) {
    ContentNode* r = zkview::run_at(l, uint32_t(k));
    if (!r || !lay_node_kind_allowed(ctx, r) || !lay_node_is_text_like(ctx, r)) continue;
    int64_t units = 1;
    if (is_text(r)) units = glyph_count(r);
    else if (is_group(r)) units = child_count(r);
    for (int64_t u = forward ? 0 : units - 1; u >= 0 && u < units; u += forward ? 1 : -1) {
      Unit unit{r, -1, r};
      if (is_text(r)) {
        unit.index = int32_t(u);
      } else if (is_group(r)) {
        ContentNode* child = child_at(r, uint32_t(u));
        // A rejected child is passed over but still counted, so unit.index remains its position
        // for child_at.
        if (!child || !lay_node_kind_allowed(ctx, child)) continue;
        unit.index = int32_t(u);
        unit.piece = child;
      }
      if (!visit(unit)) return false;
    }
  }
  return true;
}

bool is_char_unit(const Unit& u) {
  return is_text(u.run) || u.piece->kind == 2;
}

struct ScanResult {
  ContentNode* run;
  int32_t index;
  uint32_t line;  // index of the line of the last unit reached
};

// The directed scan; *line_index receives the line of the unit reached.
int scan(ZkEngineContext* ctx, DocumentRecord* d, ContentNode* run, int32_t index, bool forward, int32_t* count,
         bool marking, int32_t* stopped, ScanResult* out) {
  // Three ends are told apart: an error code, *stopped = 1 at a boundary (paragraph, class,
  // unselectable character, displayed lines), and *stopped = 0 when *count is used up. *out holds
  // the last accepted unit that has an advance, or the start when there was none.
  SectionItem* item = item_of(d);
  const ZkPtrArray* lines = zkview::lines_of(item);
  uint32_t at = 0, first = 0, last = 0;
  if (!lines || !line_of_run(item, run, &at)) return ZK_ERR_GENERAL;
  *out = ScanResult{run, index, at};
  *stopped = 0;
  if (!shown_indices(item, &first, &last) || at < first || at > last) {
    *stopped = 1;
    return ZK_OK;
  }
  // Read once, so the class must be resolved before a marking scan. A class of 0 matches no bits
  // and stops such a scan at the first unit after the start.
  const uint16_t word_class = item->selection.word;
  bool on = false, done = false;
  Unit waiting{nullptr, -1, nullptr};
  int rc = ZK_OK;
  for (int64_t i = at; !done && i >= first && i <= last; i += forward ? 1 : -1) {
    const LineRecord* l = line_at(lines, uint32_t(i));
    if (skipped_line(l)) continue;
    // Backwards, the last line of the paragraph before ends the word.
    if (!forward && i != at && (l->runs.flags & 0x8000)) {
      *stopped = 1;
      return ZK_OK;
    }
    for_units(ctx, l, forward, [&](const Unit& u) {
      if (!on) {
        // The start unit switches the scan on but is neither counted nor marked; set_point has
        // marked it. An index below 0 accepts the first unit of the run met in this direction.
        on = u.run == run && (u.index == index || index < 0);
        return true;
      }
      uint32_t code = 0;
      const uint16_t bits = unit_bits(ctx, u.run, u.index, &code);
      // Units that are not characters keep this 1 and go straight on to the class test.
      int32_t ok = 1;
      if (is_char_unit(u)) {
        const uint32_t raw = is_text(u.run) ? uint16_t(text_of(u.run)->glyphs[u.index].code)
                                            : uint32_t(char_code(u.piece));
        if (lay_char_selectable_sjis(ctx, raw, 0x1FFF, &ok) != ZK_OK) return rc = ZK_ERR_GENERAL, false;
      }
      // Without marking the class is ignored, because lay_word_class_resolve uses such scans while
      // it is still finding the class.
      if (!ok || (marking && !(bits & word_class))) {
        *stopped = 1;
        return done = true, false;
      }
      // A unit without advance needs budget for itself and for the unit that carries it. With
      // *count at 2 it waits, and the next accepted unit with an advance marks both and ends at 0;
      // with *count at 1 the scan stops in front of it.
      if (u.piece->inline_extent <= 0) {
        if (*count < 2) {
          *stopped = 1;
          return done = true, false;
        }
        --*count;
        waiting = u;
        return true;
      }
      if (marking) {
        if (waiting.run && (rc = lay_node_set_highlight(waiting.run, waiting.index, 1)) != ZK_OK) return false;
        if ((rc = lay_node_set_highlight(u.run, u.index, 1)) != ZK_OK) return false;
      }
      waiting = Unit{nullptr, -1, nullptr};
      --*count;
      *out = ScanResult{u.run, u.index, uint32_t(i)};
      if (*count <= 0) return done = true, false;
      return true;
    });
    if (rc != ZK_OK) return rc;
    // Forwards the flagged line still belongs to the word's paragraph, so the test comes after its
    // units; backwards it comes before them.
    if (!done && forward && (l->runs.flags & 0x8000) && on) {
      *stopped = 1;
      return ZK_OK;
    }
  }
  if (!done) *stopped = 1;  // ran past the displayed lines
  return ZK_OK;
}

// The line is not tested for null: pass an index that line_of_run or scan has delivered.
int32_t line_number(SectionItem* item, uint32_t index) { return line_at(zkview::lines_of(item), index)->number; }

// Steps 1 and 2 of both entry points: the class, the start, the first mark.
int set_point(ZkEngineContext* ctx, DocumentRecord* d, ContentNode* run, int32_t index, uint32_t* at) {
  // The class comes first, since growing the word reads it from the selection.
  int rc = lay_word_class_resolve(ctx, d, run, index);
  if (rc != ZK_OK) return rc;
  SectionItem* item = item_of(d);
  if (!line_of_run(item, run, at)) return ZK_ERR_GENERAL;
  ZkTextRangeEx* r = &item->selection;
  r->start = ZkTextEnd{line_number(item, *at), run, index};
  // An end that already has a run is kept; growing may replace it later.
  if (!run_of(r->end)) r->end = r->start;
  return lay_node_set_highlight(run, index, 1);
}

int grow(ZkEngineContext* ctx, DocumentRecord* d, ContentNode* run, int32_t index, bool forward, int32_t* budget,
         ZkTextEnd* end, int32_t* stopped) {
  // The budget is spent in place, so the caller can hand the rest to another direction. The end is
  // written on success alone; a scan that does not move sets it to the given unit.
  ScanResult reached{};
  const int rc = scan(ctx, d, run, index, forward, budget, true, stopped, &reached);
  if (rc != ZK_OK) return rc;
  *end = ZkTextEnd{line_number(item_of(d), reached.line), reached.run, reached.index};
  return ZK_OK;
}

}  // namespace

int lay_char_class(int32_t run_type, uint32_t code, uint16_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  if (run_type == 5 || run_type == 9) *out = 0x001;
  else if (code >= 0x10000) *out = 0x200;
  else {
    // Two-level table: code 0x3042 reads entry 0x42 of page 0x30. A page that is absent gives no
    // bits, which fits no mask.
    const uint16_t* page = kWordClassPages[code >> 8];
    *out = page ? page[code & 0xFF] : 0;
  }
  return ZK_OK;
}

// Tests against the class last resolved for this selection; while that is 0, nothing matches.
int lay_char_class_matches(DocumentRecord* d, int32_t run_type, uint32_t code, int32_t* out) {
  ZkTextRangeEx* r = range_of(d);
  uint16_t bits = 0;
  if (!r || !out || lay_char_class(run_type, code, &bits) != ZK_OK) return ZK_ERR_GENERAL;
  *out = (bits & r->word) ? 1 : 0;
  return ZK_OK;
}

// An answer of 0 with ZK_OK means that there is no selectable character here, as for a group child
// that is not a character. Errors are kept for null arguments, a text index out of range and a
// failed test.
int lay_node_selectable_char(ZkEngineContext* ctx, const ContentNode* node, int32_t index, uint32_t* out) {
  if (!node || !out) return ZK_ERR_GENERAL;
  *out = 0;
  uint32_t code = 0;
  if (const TextRunNode* t = text_of(node)) {
    if (index < 0 || index >= glyph_count(node)) return ZK_ERR_GENERAL;
    code = uint16_t(t->glyphs[index].code);
  } else if (node->kind == 2) {
    code = uint32_t(char_code(node));
  } else if (is_group(node)) {
    const ContentNode* child = index >= 0 ? child_at(node, uint32_t(index)) : nullptr;
    if (!child || child->kind != 2) return ZK_OK;
    code = uint32_t(char_code(child));
  } else {
    return ZK_OK;
  }
  int32_t ok = 0;
  if (lay_char_selectable_sjis(ctx, code, 0x1FFF, &ok) != ZK_OK) return ZK_ERR_GENERAL;
  if (ok) *out = code;
  return ZK_OK;
}

// Mode 8 scans forwards and mode 4 backwards. *count is both budget and remainder, and
// highlighting needs mark to be exactly 1.
int lay_word_scan(ZkEngineContext* ctx, DocumentRecord* d, ContentNode* run, int32_t index, int32_t mode,
                  ContentNode** out_run, int32_t* out_index, int32_t* count, int32_t mark, int32_t* stopped) {
  if ((mode != 4 && mode != 8) || !ctx || !run || !out_run || !out_index || !count || !stopped ||
      !zkview::lines_of(item_of(d)))
    return ZK_ERR_GENERAL;
  *out_run = run;
  *out_index = index;
  ScanResult reached{};
  const int rc = scan(ctx, d, run, index, mode == 8, count, mark == 1, stopped, &reached);
  if (rc != ZK_OK) return rc;
  *out_run = reached.run;
  *out_index = reached.index;
  return ZK_OK;
}

int lay_word_class_resolve(ZkEngineContext* ctx, DocumentRecord* d, ContentNode* run, int32_t index) {
  SectionItem* item = item_of(d);
  if (!item || !run) return ZK_ERR_GENERAL;
  ZkTextRangeEx* r = &item->selection;
  uint32_t code0 = 0;
  const uint16_t k0 = unit_bits(ctx, run, index, &code0);
  r->word = 0;
  bool standing[6];
  int marked = 0;
  for (int m = 0; m < 6; ++m) {
    standing[m] = (kWordMasks[m] & k0) != 0;
    if (standing[m]) r->word = kWordMasks[m], ++marked;
  }
  // One mask is already the answer, and none leaves the class 0, so the word will be the pointed
  // unit alone.
  if (marked < 2) return ZK_OK;
  // Narrows the standing masks by a neighbour's bits; false once fewer than
  // two stand (the class is settled, or none fits).
  int kept = marked;
  auto narrow = [&](uint16_t bits) {
    kept = 0;
    for (int m = 0; m < 6; ++m) {
      // Standing masks can drop out but not return. With 0x0160 and 0x0180 standing, neighbour
      // bits 0x0040 leave 0x0160 as the class; bits 0x0010 leave none, and the class stays as it
      // was.
      standing[m] = standing[m] && (kWordMasks[m] & bits);
      if (standing[m]) r->word = kWordMasks[m], ++kept;
    }
    return kept >= 2;
  };
  auto look = [&](int mode, bool* edge) -> int {
    for (int32_t k = 1; k <= kLookAround; ++k) {
      ContentNode* at = nullptr;
      int32_t at_index = -1, budget = k, stopped = 0;
      // Starts from the pointed unit again with budget k, which brings the scan to the k-th
      // neighbour without marking anything.
      const int rc = lay_word_scan(ctx, d, run, index, mode, &at, &at_index, &budget, 0, &stopped);
      if (rc != ZK_OK) return rc;
      if (stopped) return *edge = true, ZK_OK;
      uint32_t code = 0;
      const uint16_t bits = unit_bits(ctx, at, at_index, &code);
      // A repeat of the pointed character cannot tell the masks apart, so the look goes one unit
      // further.
      if (code == code0 && code0 != 0) continue;
      if (!narrow(bits)) return ZK_OK;
    }
    return ZK_OK;
  };
  bool edge = false;
  const uint16_t before = r->word;
  int rc = look(4, &edge);
  if (rc != ZK_OK) return rc;
  if (!edge && kept == 1) return ZK_OK;
  if (kept == 0 && r->word == 0) r->word = before;
  // Forwards, from all the masks again.
  const uint16_t settled = r->word;
  kept = 0;
  for (int m = 0; m < 6; ++m) {
    standing[m] = (kWordMasks[m] & k0) != 0;
    kept += standing[m];
  }
  edge = false;
  rc = look(8, &edge);
  if (rc != ZK_OK) return rc;
  // An earlier neighbour may have changed the class before a later one ruled out the last masks,
  // hence the saved value.
  if (kept == 0) r->word = settled;  // no neighbour fits: keep what the look behind found
  return ZK_OK;
}

int lay_selection_set_start(ZkEngineContext* ctx, DocumentRecord* d, ContentNode* run, int32_t index,
                            int32_t flags) {
  if (!item_of(d) || !run) return ZK_ERR_GENERAL;
  uint32_t at = 0;
  int rc = set_point(ctx, d, run, index, &at);
  if (rc != ZK_OK) return rc;
  ZkTextRangeEx* r = &item_of(d)->selection;
  // Both directions share these 19, which with the pointed unit makes at most 20. If the first
  // direction takes 6, the second may take 13.
  int32_t budget = 19, stopped = 0;
  const bool forward_first = (flags & 0x05) != 0;
  ZkTextEnd* first_end = forward_first ? &r->end : &r->start;
  ZkTextEnd* second_end = forward_first ? &r->start : &r->end;
  if ((rc = grow(ctx, d, run, index, forward_first, &budget, first_end, &stopped)) != ZK_OK) return rc;
  if (budget > 0 && (rc = grow(ctx, d, run, index, !forward_first, &budget, second_end, &stopped)) != ZK_OK)
    return rc;
  return ZK_OK;
}

int lay_selection_set_start_word(ZkEngineContext* ctx, DocumentRecord* d, ContentNode* run, int32_t index) {
  if (!item_of(d) || !run) return ZK_ERR_GENERAL;
  uint32_t at = 0;
  int rc = set_point(ctx, d, run, index, &at);
  if (rc != ZK_OK) return rc;
  ZkTextRangeEx* r = &item_of(d)->selection;
  int32_t forward = 10, forward_stopped = 0, stopped = 0;
  if ((rc = grow(ctx, d, run, index, true, &forward, &r->end, &forward_stopped)) != ZK_OK) return rc;
  // What the forward scan left is added: after 4 units forwards 6 remain, and the backward scan
  // may take 15.
  int32_t backward = 9 + forward;
  if ((rc = grow(ctx, d, run, index, false, &backward, &r->start, &stopped)) != ZK_OK) return rc;
  // A third scan makes sense when the forward one ended on its budget and not at a boundary. With
  // 10 taken forwards and 3 backwards, 6 are left to go on from the end.
  if (!forward_stopped && backward > 0) {
    const ZkTextEnd from = r->end;
    rc = grow(ctx, d, run_of(from), from.offset, true, &backward, &r->end, &stopped);
  }
  return rc;
}
