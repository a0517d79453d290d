// The line-break rules between finished lines: punctuation hung at the end
// of the previous line, characters that may not begin a line pushing the
// previous line's tail down, characters that may not end a line moving to
// the next, and ties that keep runs together. Runs move between lines one
// at a time; cascades over following lines run as loops.
#include <algorithm>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

#include "engine/compose/lineaccess.h"

namespace {

using zkline::aborted;
using zkline::floated;
using zkline::index_of;
using zkline::inline_end;
using zkline::inline_start;
using zkline::line_at;
using zkline::run_at;

constexpr int16_t kMaxRulePasses = 20;

bool is_object(const ContentNode* r) { return r && (r->kind == 4 || r->kind == 10); }

// Text runs begin behind a float that opens the line.
uint32_t first_text(const RunList& list) { return (list.flags & 0xC0) && list.items.count ? 1 : 0; }

bool para_last(const RunList& list) { return (list.flags & 0x8000) != 0; }

bool dash_or_leader(uint32_t c) {
  return c == 0x2014 || c == 0x2015 || c == 0x2026 || c == 0x2500 || c == 0x2501;
}

bool sorted_has(const uint16_t* set, uint32_t count, uint16_t c) {
  if (!set || count == 0 || c < set[0] || c > set[count - 1]) return false;
  return std::binary_search(set, set + count, c);
}

enum RuleKind { kStartRule = 0, kEndRule = 1, kHangRule = 2 };

bool in_rule(const ZkFlowRecord* flow, RuleKind kind, uint16_t c, bool builtin, bool book) {
  const RuleSet16* sets[3] = {&flow->rules.start_forbidden, &flow->rules.end_forbidden, &flow->rules.hanging};
  if (builtin && sorted_has(sets[kind]->chars, sets[kind]->count, c)) return true;
  const auto& extra = flow->strings16.parts[kind];
  return book && sorted_has(extra.units, extra.length, c);
}

bool has_rule(const ZkFlowRecord* flow, RuleKind kind) {
  const RuleSet16* sets[3] = {&flow->rules.start_forbidden, &flow->rules.end_forbidden, &flow->rules.hanging};
  return (sets[kind]->chars && sets[kind]->count) || (flow->strings16.parts[kind].units && flow->strings16.parts[kind].length);
}

ContentNode* first_base(const ContentNode* r) {
  return r && r->kind == 8 ? run_at(&reinterpret_cast<const GroupNode*>(r)->children, 0) : nullptr;
}

uint16_t char_code(const ContentNode* r) { return static_cast<uint16_t>(reinterpret_cast<const CharNode*>(r)->code); }

// The character a run is tested with at a line start or end, and whether
// it is tested at all for that rule.
bool run_in_rule(const ZkFlowRecord* flow, const ContentNode* r, RuleKind kind, bool line_start) {
  if (!r) return false;
  switch (r->kind) {
    case 2:
      return in_rule(flow, kind, char_code(r), true, r->doc_rules == 1);
    case 3: {
      if (!line_start || kind != kStartRule || r->tie != 1) return false;
      const auto* t = reinterpret_cast<const TextRunNode*>(r);
      return t->glyphs && t->glyph_count > 0 && in_rule(flow, kind, static_cast<uint16_t>(t->glyphs[0].code), true, false);
    }
    case 8: {
      const ContentNode* b = first_base(r);
      return line_start && b && b->kind == 2 && run_in_rule(flow, b, kind, true);
    }
    default:
      return false;
  }
}

// The last character of a run, or -1 when it has none to compare.
int32_t last_char(const ContentNode* r) {
  if (!r) return -1;
  if (r->kind == 2) return char_code(r);
  if (r->kind == 3) {
    const auto* t = reinterpret_cast<const TextRunNode*>(r);
    return t->glyphs && t->glyph_count > 0 ? static_cast<uint16_t>(t->glyphs[t->glyph_count - 1].code) : -1;
  }
  return -1;
}

int32_t first_char(const ContentNode* r) {
  if (!r) return -1;
  if (r->kind == 2) return char_code(r);
  if (r->kind == 3) {
    const auto* t = reinterpret_cast<const TextRunNode*>(r);
    return t->glyphs && t->glyph_count > 0 ? static_cast<uint16_t>(t->glyphs[0].code) : -1;
  }
  if (r->kind == 8) return first_char(first_base(r));
  return -1;
}

bool tied(const ContentNode* a, const ContentNode* b) { return lay_runs_tied(nullptr, a, b) == 1; }

// Letters, digits and the marks inside a Latin word or number: the word
// groups the composer keeps whole.
bool word_code(int32_t c) { return c >= 0 && obj_break_class(nullptr, static_cast<uint32_t>(c), 0) != 0; }

// The boundary between two neighbouring runs falls inside a Latin word.
bool in_word(const ContentNode* a, const ContentNode* b) {
  return a && b && word_code(last_char(a)) && word_code(first_char(b));
}

// The line's text from its first text run to its end is one Latin word:
// a word longer than the line, which may be cut anywhere.
bool all_one_word(const RunList& list) {
  const int64_t lowest = first_text(list);
  if (int64_t{list.items.count} <= lowest) return false;
  for (int64_t i = lowest; i < list.items.count; ++i) {
    const ContentNode* r = run_at(&list.items, i);
    if (!r) return false;
    if (r->kind == 2) {
      if (!word_code(char_code(r))) return false;
    } else if (r->kind == 3) {
      const auto* t = reinterpret_cast<const TextRunNode*>(r);
      for (int32_t g = 0; g < t->glyph_count; ++g)
        if (!word_code(static_cast<uint16_t>(t->glyphs[g].code))) return false;
    } else {
      return false;
    }
  }
  return true;
}

// The gap after a run, -1 when it is refused.
int32_t gap_after(ZkEngineContext* ctx, ContentNode* r, uint32_t writing) {
  const int16_t g = lay_run_gap(eng_current_item(ctx), r, writing);
  return g & 0x8000 ? -1 : g;
}

StyleState* top_style(ZkFlowRecord* flow) { return flow->comp_state ? lay_style_top(flow->comp_state) : nullptr; }

// The text line behind (step 1) or in front of (step -1) index, skipping
// lines that are not text lines of the paragraph.
int64_t text_line(ZkPtrArray* lines, int64_t index, int step) {
  for (int64_t i = index + step; i >= 0 && i < lines->count; i += step) {
    LineRecord* l = line_at(lines, i);
    if (l && (l->runs.kind & 0x0F) == 0) return i;
  }
  return -1;
}

void refresh_after_change(ZkEngineContext* ctx, LineRecord* line) {
  lay_line_update_object_flags(line);
  lay_line_text_last(line);
  line->runs.text_max = line->text_last;
  RunList& list = line->runs;
  lay_line_vertical_metrics(ctx, &list);
  // The recount takes the tallest run only; as when the line was finished,
  // the height still reaches the end of every run (a ruby group's runs
  // stand before the text, which keeps that room).
  int32_t height = list.height;
  for (uint32_t i = 0; i < list.items.count; ++i)
    if (const ContentNode* r = run_at(&list.items, i); r && !floated(r))
      height = std::max(height, int32_t{r->cross_offset} + r->cross_extent);
  list.height = eng_saturate16(height);
}

// Moves a line's runs from index on by delta, the pen with them.
void shift_runs(RunList& list, uint32_t from, int64_t delta) {
  if (delta == 0) return;
  for (uint32_t i = from; i < list.items.count; ++i) {
    ContentNode* r = run_at(&list.items, i);
    if (!r || r->kind == 6 || (i == 0 && floated(r))) continue;
    r->inline_offset = eng_saturate16(r->inline_offset + delta);
  }
}

void pen_behind_last(RunList& list, int32_t gap) {
  const ContentNode* last = run_at(&list.items, int64_t{list.items.count} - 1);
  list.pen = last && !floated(last) ? eng_saturate16(inline_end(last) + gap) : list.measure_start;
}

// Makes a new line behind index in the array, numbered after its
// predecessor; the style's current line stays what it was.
LineRecord* insert_line_after(ZkEngineContext* ctx, ZkPtrArray* lines, int64_t index, StyleState* style) {
  LineRecord* keep = style->line;
  LineRecord* before = line_at(lines, index);
  LineRecord* made = nullptr;
  const int32_t number = before ? before->number + 1 : style->line_counter + 1;
  if (lay_line_new_insert(ctx, &made, lines, static_cast<uint32_t>(index + 1), number, style) != ZK_OK) return nullptr;
  style->line = keep ? keep : made;
  return made;
}


// Measures one character: advance low, cross extent high.
bool measure_char(ZkEngineContext* ctx, const FontRecord* font, uint32_t writing, uint16_t code, int32_t* advance,
                  int32_t* cross) {
  if (!font) return false;
  const bool narrow = code <= 126 || code == 165 || code == 8254 || (code >= 0xFF61 && code <= 0xFF9F);
  if (font->name_kind == 2) {
    const uint32_t box = obj_char_box(ctx, font, (writing & 0x01) ? 0u : 1u, code);
    if (!box) return false;
    *advance = static_cast<int16_t>(box & 0xFFFF);
    *cross = static_cast<int16_t>(box >> 16);
    return true;
  }
  // Narrow characters are measured by the host as the entries measure them.
  if (narrow) {
    if (const uint32_t box = obj_char_box(ctx, font, (writing & 0x01) ? 0u : 1u, code)) {
      *advance = static_cast<int16_t>(box & 0xFFFF);
      *cross = static_cast<int16_t>(box >> 16);
      return true;
    }
  }
  *advance = narrow ? font->metrics[1] : font->metrics[0];
  *cross = font->metrics[0];
  return true;
}

bool narrow_code(uint32_t c) { return c <= 126 || c == 165 || c == 8254 || (c >= 0xFF61 && c <= 0xFF9F); }

// The width class of a character: the book's table when the document
// classifies by it, else the built-in narrow set.
bool narrow_class(const DocumentRecord* doc, uint16_t c) {
  if (doc && doc->class_table_mode == 1 && doc->class_table) return (doc->class_table[c] & 0x01) != 0;
  return narrow_code(c);
}

}  // namespace

// The host draws a narrow character in a cell of at least the font's half
// width: a letter narrower than that reaches past the end of its run by the
// rest, which a line's end must hold too, or the cell is cut.
int32_t lay_cell_overhang(const ContentNode* r) {
  if (!r) return 0;
  int32_t code = -1, advance = 0;
  const FontRecord* font = nullptr;
  if (r->kind == 2) {
    const auto* c = reinterpret_cast<const CharNode*>(r);
    code = c->code, advance = r->inline_extent, font = c->style;
  } else if (r->kind == 3) {
    const auto* t = reinterpret_cast<const TextRunNode*>(r);
    if (t->glyph_count < 1 || !t->glyphs) return 0;
    const GlyphEntry& g = t->glyphs[t->glyph_count - 1];
    code = static_cast<uint16_t>(g.code), advance = g.advance, font = t->style;
  }
  return code < 0 ? 0 : lay_cell_overhang_of(static_cast<uint32_t>(code), advance, font);
}

int32_t lay_cell_overhang_of(uint32_t code, int32_t advance, const FontRecord* font) {
  if (!font || code == 0x20 || !narrow_code(code)) return 0;
  return font->metrics[1] > advance ? font->metrics[1] - advance : 0;
}

namespace {

// Glyph i of a text run: its text position and length.
void glyph_span(const TextRunNode* t, int32_t i, int32_t* pos, int32_t* len) {
  const int32_t off = t->glyphs[i].text_offset;
  const int32_t next = i + 1 < t->glyph_count ? t->glyphs[i + 1].text_offset : t->base.length;
  *pos = t->base.start + off;
  *len = next - off > 0 ? next - off : 1;
}

// Turns glyphs from..end of the text run at index into character runs at
// their places; from 0 replaces the whole run.
int chars_from(ZkEngineContext* ctx, ZkFlowRecord* flow, RunList& list, uint32_t index, int32_t from,
               uint32_t writing, uint32_t* made) {
  auto* run = reinterpret_cast<TextRunNode*>(run_at(&list.items, index));
  if (!run || run->base.kind != 3 || !run->glyphs || from < 0 || from >= run->glyph_count) return ZK_ERR_GENERAL;
  TextRunNode* tail = run;
  uint32_t at = index;
  if (from > 0) {
    tail = doc_run_split(ctx, run, from);
    if (!tail) return ZK_ERR_GENERAL;
    at = index + 1;
  } else {
    eng_array_remove_at(&list.items, index);
  }
  int rc = ZK_OK;
  uint32_t count = 0;
  for (int32_t g = 0; g < tail->glyph_count; ++g) {
    if (aborted(ctx)) {
      rc = ZK_ERR_GENERAL;
      break;
    }
    int32_t pos = 0, len = 0;
    glyph_span(tail, g, &pos, &len);
    ContentNode* c = nullptr;
    rc = lay_char_run_new(ctx, flow, pos, len, static_cast<int16_t>(inline_start(&tail->base) + tail->glyphs[g].inline_pos),
                          tail->base.cross_offset, tail->base.owner, static_cast<uint16_t>(tail->glyphs[g].code),
                          tail->style, &c, writing, 0, 0);
    if (rc != ZK_OK) break;
    c->baseline_shift = tail->base.baseline_shift;
    c->char_flags = tail->base.char_flags;
    c->doc_rules = tail->base.doc_rules;
    c->colour = tail->base.colour;
    c->background_colour = tail->base.background_colour;
    c->flags = tail->glyphs[g].flags & 0x01;
    // The characters stay inside the inline elements the run was in.
    if (RefNode168* chain = tail->base.chain) {
      ++chain->count;
      c->chain = chain;
      // Ends of the elements that the run held go to its characters.
      if (chain->start_run == tail && g == 0) chain->start_run = c;
      if (chain->end_run == run && g + 1 == tail->glyph_count) chain->end_run = c;
    }
    if (eng_array_insert_at(ctx, &list.items, at + count, c) != ZK_OK) {
      doc_node_free(ctx, c);
      rc = ZK_ERR_GENERAL;
      break;
    }
    ++count;
  }
  doc_node_free(ctx, &tail->base);
  if (made) *made = count;
  return rc == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// The first units of a list as character runs (text runs among them split).
int split_head(ZkEngineContext* ctx, ZkFlowRecord* flow, RunList& list, int32_t units, uint32_t writing) {
  uint32_t i = first_text(list);
  while (units > 0 && i < list.items.count) {
    ContentNode* r = run_at(&list.items, i);
    if (!r) return ZK_ERR_GENERAL;
    if (r->kind != 3 || r->tie == 1) {
      --units;
      ++i;
      continue;
    }
    auto* t = reinterpret_cast<TextRunNode*>(r);
    if (t->glyph_count > units) {
      // Keep the glyphs behind the head as a text run of their own.
      TextRunNode* rest = doc_run_split(ctx, t, units);
      if (!rest) return ZK_ERR_GENERAL;
      if (eng_array_insert_at(ctx, &list.items, i + 1, rest) != ZK_OK) {
        doc_node_free(ctx, &rest->base);
        return ZK_ERR_GENERAL;
      }
    }
    uint32_t made = 0;
    if (chars_from(ctx, flow, list, i, 0, writing, &made) != ZK_OK) return ZK_ERR_GENERAL;
    units -= static_cast<int32_t>(made);
    i += made;
  }
  return ZK_OK;
}

// Makes the Latin word at the end of a line single character runs, and
// the character in front of it too, so that the rules moving the line's
// tail see where the word begins and whether the line may end before it
// (an opening bracket there goes down with the word).
int split_trailing_word(ZkEngineContext* ctx, ZkFlowRecord* flow, RunList& list, uint32_t writing) {
  const int64_t lowest = first_text(list);
  bool word = false;
  int64_t i = int64_t{list.items.count} - 1;
  // Marks already standing alone behind the word ("6」" of "98.6」") are
  // stepped over: the word is theirs to take down.
  for (int skipped = 0; skipped < 3 && i > lowest; ++skipped, --i) {
    const ContentNode* r = run_at(&list.items, i);
    if (!r || r->kind != 2 || word_code(char_code(r))) break;
  }
  for (; i >= lowest;) {
    ContentNode* r = run_at(&list.items, i);
    if (!r) return ZK_ERR_GENERAL;
    if (r->kind == 2) {
      if (!word_code(char_code(r))) return ZK_OK;
      word = true;
      if (i == lowest || !in_word(run_at(&list.items, i - 1), r)) {
        // The run before the word: its last character alone.
        ContentNode* before = i > lowest ? run_at(&list.items, i - 1) : nullptr;
        const auto* t = before && before->kind == 3 && before->tie != 1 ? reinterpret_cast<const TextRunNode*>(before)
                                                                         : nullptr;
        if (t && t->glyph_count > 1 &&
            chars_from(ctx, flow, list, static_cast<uint32_t>(i - 1), t->glyph_count - 1, writing, nullptr) != ZK_OK)
          return ZK_ERR_GENERAL;
        return ZK_OK;
      }
      --i;
      continue;
    }
    if (r->kind != 3 || r->tie == 1) return ZK_OK;
    const auto* t = reinterpret_cast<const TextRunNode*>(r);
    int32_t from = t->glyph_count;
    while (from > 0 && word_code(static_cast<uint16_t>(t->glyphs[from - 1].code))) --from;
    if (from == t->glyph_count) {
      // The word began with the run after this one.
      if (word && t->glyph_count > 1 &&
          chars_from(ctx, flow, list, static_cast<uint32_t>(i), t->glyph_count - 1, writing, nullptr) != ZK_OK)
        return ZK_ERR_GENERAL;
      return ZK_OK;
    }
    if (chars_from(ctx, flow, list, static_cast<uint32_t>(i), from > 0 ? from - 1 : 0, writing, nullptr) != ZK_OK)
      return ZK_ERR_GENERAL;
    if (from > 0) return ZK_OK;
    word = true;
    --i;  // the whole run was the word's tail: it may begin in the run before
  }
  return ZK_OK;
}

// Removes a run from a line and hands it back.
ContentNode* take_run(RunList& list, uint32_t index) {
  ContentNode* r = run_at(&list.items, index);
  if (r) eng_array_remove_at(&list.items, index);
  return r;
}

uint8_t line_align(const RunList& list) { return list.align; }

}  // namespace

int lay_char_run_new(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t text_pos, int32_t length, int16_t inline_pos,
                     int16_t block_offset, void* owner, uint16_t code, FontRecord* font, ContentNode** out,
                     uint32_t writing, int32_t rotate, int32_t narrow_override) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  if (!ctx || !ctx->globals || !font) return ZK_ERR_GENERAL;
  ContentNode* run = doc_node_new(ctx, NODE_CHAR);
  if (!run) return ZK_ERR_NO_MEMORY;
  reinterpret_cast<CharNode*>(run)->code = code;
  run->start = text_pos;
  run->length = length;
  int32_t a = 0, c = 0;
  if (doc_run_set_font(ctx, run, font) != ZK_OK || !measure_char(ctx, font, writing, code, &a, &c)) {
    doc_node_free(ctx, run);
    return ZK_ERR_GENERAL;
  }
  const bool horizontal = (writing & 0x01) != 0;
  int32_t advance = a, height = (horizontal || narrow_code(code)) ? c : std::max(a, c), nominal = c;
  if (!horizontal) {
    const DocumentRecord* doc = eng_current_document(ctx);
    const bool n = narrow_override ? narrow_override > 0 : narrow_class(doc, code);
    if (font->flags & 0x100) {
      advance = n ? a : c;
      height = nominal = n ? c : a;
    } else if (font->flags & 0x200) {
      const bool r = rotate ? !n : n;
      advance = r ? c : a;
      height = c;
      nominal = r ? a : c;
    }
  }
  run->inline_extent = eng_saturate16(advance);
  run->cross_extent = eng_saturate16(height);
  run->extent_c = eng_saturate16(nominal);
  run->inline_offset = inline_pos;
  run->cross_offset = block_offset;
  run->baseline_shift = eng_saturate16(-int64_t{height});
  run->owner = owner;
  (void)flow;
  *out = run;
  return ZK_OK;
}

int lay_runs_split_tail(ZkEngineContext* ctx, ZkFlowRecord* flow, RunList* list, int32_t keep, uint32_t writing) {
  if (!ctx || !list || keep < 0 || keep > 1) return ZK_ERR_GENERAL;
  int32_t need = 2 - keep;
  int64_t i = int64_t{list->items.count} - 1;
  const int64_t lowest = first_text(*list);
  while (need > 0 && i >= lowest) {
    ContentNode* r = run_at(&list->items, i);
    if (!r) return ZK_ERR_GENERAL;
    if (r->kind != 3) {
      --need;
      --i;
      continue;
    }
    auto* t = reinterpret_cast<TextRunNode*>(r);
    if (t->base.tie == 1) break;  // a tied text run keeps its characters together
    if (t->glyph_count <= 0) {
      --i;
      continue;
    }
    const int32_t from = t->glyph_count > need ? t->glyph_count - need : 0;
    const int32_t turned = t->glyph_count - from;
    if (chars_from(ctx, flow, *list, static_cast<uint32_t>(i), from, writing, nullptr) != ZK_OK)
      return ZK_ERR_GENERAL;
    need -= turned;
    --i;
  }
  return ZK_OK;
}

namespace {

// Inserts a run in front of a line's text; in a centred or end-aligned line
// the text moves back to make room when it can (true then).
int insert_front(ZkEngineContext* ctx, RunList& list, ContentNode* run, uint32_t writing, bool* settled) {
  *settled = false;
  const uint32_t at = first_text(list);
  const ContentNode* first = run_at(&list.items, at);
  const int32_t gap = gap_after(ctx, run, writing);
  if (gap < 0) return ZK_ERR_GENERAL;
  run->extra = 0;
  zkline::set_block_offset(run, list.depth);
  const int64_t start = first ? inline_start(first) : list.measure_start;
  if (doc_runlist_insert_node(ctx, &list, run, at) != ZK_OK) return ZK_ERR_GENERAL;
  run->inline_offset = eng_saturate16(start);
  // A line made for the pushed run has no band yet: without one the run
  // would stand before the line, off its baseline.
  if (-int32_t{run->baseline_shift} > list.depth) lay_line_vertical_metrics(ctx, &list);
  const uint8_t mode = line_align(list);
  const bool last = para_last(list);
  if (mode == 2 || mode == 3 || (last && (mode == 6 || mode == 7))) {
    int64_t back = int64_t{run->inline_extent} + gap;
    if (mode == 2 || mode == 6) back /= 2;
    if (start - back >= list.measure_start) {
      shift_runs(list, at, -back);
      pen_behind_last(list, 0);
      if (list.pen < 0) return ZK_ERR_GENERAL;
      *settled = true;
    }
  }
  return ZK_OK;
}

int text_run_count(const RunList& list) {
  return static_cast<int>(list.items.count) - static_cast<int>(first_text(list));
}

bool movable(const ContentNode* r) {
  return r && (r->kind == 2 || r->kind == 3 || r->kind == 5 || r->kind == 7 || r->kind == 8 || r->kind == 9);
}

}  // namespace

int lay_line_prepend_run(ZkEngineContext* ctx, ZkPtrArray* lines, LineRecord* line, ContentNode* run,
                         StyleState* style) {
  if (!ctx || !lines || !line || !run || !style) return ZK_ERR_GENERAL;
  const DocumentRecord* doc = eng_current_document(ctx);
  const uint32_t writing = doc && doc->style ? static_cast<uint32_t>(doc->style->direction) : 0;
  bool settled = false;
  if (insert_front(ctx, line->runs, run, writing, &settled) != ZK_OK) return ZK_ERR_GENERAL;
  if (settled) return ZK_OK;
  // Overflow moves on line by line; a line keeps at least one text run so
  // that a run wider than the measure cannot make lines without end.
  for (LineRecord* cur = line; cur;) {
    RunList& list = cur->runs;
    LineRecord* next = nullptr;
    for (;;) {
      ContentNode* last = run_at(&list.items, int64_t{list.items.count} - 1);
      if (!last || text_run_count(list) <= 1) break;
      // Once its tail moves on, a Latin word shorter than the line moves
      // with it whole.
      const bool over = inline_end(last) + lay_cell_overhang(last) - 1 > list.measure_end;
      if (!over && !(next && in_word(last, run_at(&next->runs.items, first_text(next->runs))) && !all_one_word(list)))
        break;
      if (!next) {
        const int64_t at = index_of(lines, cur);
        if (at < 0) return ZK_ERR_GENERAL;
        // A paragraph's last line gets a line of its own rather than the
        // next paragraph's first.
        const int64_t after = para_last(list) ? -1 : text_line(lines, at, 1);
        next = after >= 0 ? line_at(lines, after) : insert_line_after(ctx, lines, at, style);
        if (!next) return ZK_ERR_GENERAL;
        if (para_last(list)) {
          list.flags &= ~0x8000;
          next->runs.flags |= 0x8000;
        }
      }
      // Characters move one at a time, not whole text runs: a line keeps
      // what still fits of its last run.
      if (last->kind == NODE_TEXT_RUN && last->tie != 1 &&
          reinterpret_cast<TextRunNode*>(last)->glyph_count > 1) {
        if (lay_runs_split_tail(ctx, nullptr, &list, 1, writing) != ZK_OK) return ZK_ERR_GENERAL;
        continue;
      }
      ContentNode* moved = take_run(list, list.items.count - 1);
      if (insert_front(ctx, next->runs, moved, writing, &settled) != ZK_OK) {
        doc_node_free(ctx, moved);
        return ZK_ERR_GENERAL;
      }
      lay_line_update_object_flags(next);
      lay_line_text_last(next);
      next->runs.object_count += lay_node_count_objects(moved);
      list.object_count -= lay_node_count_objects(moved);
      refresh_after_change(ctx, cur);
      pen_behind_last(list, gap_after(ctx, run_at(&list.items, int64_t{list.items.count} - 1), writing));
    }
    cur = next;
  }
  return ZK_OK;
}

int lay_line_pull_in(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* from, LineRecord* to,
                     ContentNode* run, int32_t index, int32_t rules) {
  if (!ctx || !flow || !lines || !from || !to || !run) return ZK_ERR_GENERAL;
  const DocumentRecord* doc = eng_current_document(ctx);
  if (!doc || !doc->style) return ZK_ERR_GENERAL;
  const uint32_t writing = static_cast<uint32_t>(doc->style->direction);
  for (;;) {
    RunList& f = from->runs;
    RunList& t = to->runs;
    if (run_at(&f.items, index) != run) return ZK_ERR_GENERAL;
    if (aborted(ctx)) return ZK_ERR_GENERAL;
    ContentNode* tail = run_at(&t.items, int64_t{t.items.count} - 1);
    const int32_t tail_gap = tail ? gap_after(ctx, tail, writing) : 0;
    const int32_t gap = gap_after(ctx, run, writing);
    if (tail_gap < 0 || gap < 0) return ZK_ERR_GENERAL;
    const int64_t old_start = inline_start(run);
    eng_array_remove_at(&f.items, static_cast<uint32_t>(index));
    t.pen = eng_saturate16(tail ? inline_end(tail) + tail_gap : t.measure_start);
    run->extra = 0;
    if (doc_runlist_add_node(ctx, &t, run) != ZK_OK) {
      doc_node_free(ctx, run);
      return ZK_ERR_GENERAL;
    }
    zkline::set_block_offset(run, t.depth);
    const int32_t objects = lay_node_count_objects(run);
    f.object_count -= objects;
    t.object_count += objects;
    lay_line_update_object_flags(to);
    lay_line_text_last(to);
    if (text_run_count(f) <= 0) {
      if (para_last(f)) {
        f.flags &= ~0x8000;
        t.flags |= 0x8000;
      }
      if (f.items.count == 0) f.height = f.depth = 0;
      f.pen = eng_saturate16(old_start);
      refresh_after_change(ctx, from);
      return ZK_OK;
    }
    int64_t back = int64_t{run->inline_extent} + gap;
    const uint8_t mode = line_align(f);
    if (para_last(f) && (mode == 2 || mode == 6)) back /= 2;
    if (para_last(f) && (mode == 3 || mode == 7)) back = 0;
    shift_runs(f, static_cast<uint32_t>(index), -back);
    pen_behind_last(f, gap_after(ctx, run_at(&f.items, int64_t{f.items.count} - 1), writing));
    refresh_after_change(ctx, from);
    if (para_last(f)) return ZK_OK;
    // The following line's first run moves up into the room when it may end
    // a line, is not tied to what follows it and fits.
    const int64_t after = text_line(lines, index_of(lines, from), 1);
    LineRecord* next = line_at(lines, after);
    if (!next) return ZK_OK;
    const int32_t at = static_cast<int32_t>(first_text(next->runs));
    ContentNode* candidate = run_at(&next->runs.items, at);
    if (!movable(candidate) || text_run_count(next->runs) <= 1) return ZK_OK;
    if (tied(candidate, run_at(&next->runs.items, at + 1))) return ZK_OK;
    if (in_word(candidate, run_at(&next->runs.items, at + 1))) return ZK_OK;
    const ContentNode* test = candidate->kind == 8 ? first_base(candidate) : candidate;
    if (rules && run_in_rule(flow, test, kEndRule, false)) return ZK_OK;
    const ContentNode* end = run_at(&f.items, int64_t{f.items.count} - 1);
    const int32_t end_gap = end ? gap_after(ctx, const_cast<ContentNode*>(end), writing) : 0;
    const int64_t reach =
        (end ? inline_end(end) + end_gap : f.measure_start) + candidate->inline_extent + lay_cell_overhang(candidate) - 1;
    if (!(f.flags & 0x02) && reach > f.measure_end) return ZK_OK;
    to = from;
    from = next;
    run = candidate;
    index = at;
  }
}

int lay_line_push_out(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* to, LineRecord* from,
                      int32_t rules, int32_t is_tied) {
  if (!ctx || !flow || !lines || !to || !from) return ZK_ERR_GENERAL;
  StyleState* style = top_style(flow);
  const DocumentRecord* doc = eng_current_document(ctx);
  if (!style || !doc || !doc->style) return ZK_ERR_GENERAL;
  const uint32_t writing = static_cast<uint32_t>(doc->style->direction);
  RunList& f = from->runs;
  if (split_trailing_word(ctx, flow, f, writing) != ZK_OK) return ZK_ERR_GENERAL;
  const int64_t lowest = first_text(f);
  const int64_t last = int64_t{f.items.count} - 1;
  if (last <= lowest) return ZK_OK;
  // The first run from the end that may begin a line after a run that may
  // end one. A Latin word is stepped over whole, as one run.
  int64_t limit = is_tied == 1 ? 8 : 2;
  bool extended = false;
  int64_t b = last;
  for (int64_t steps = 0;; ++steps) {
    // A word that reaches back to the line's start is longer than the line
    // and may be cut like any text.
    int64_t word = b;
    while (word > lowest && in_word(run_at(&f.items, word - 1), run_at(&f.items, word))) --word;
    if (word > lowest) b = word;
    // So is a row of marks that may not begin a line ("：』" before "。").
    while (rules && b > lowest && run_in_rule(flow, run_at(&f.items, b), kStartRule, true) &&
           run_in_rule(flow, run_at(&f.items, b - 1), kStartRule, true))
      --b;
    if (b <= lowest) return ZK_OK;
    const ContentNode* r = run_at(&f.items, b);
    const ContentNode* before = run_at(&f.items, b - 1);
    if (!r || !before) return ZK_ERR_GENERAL;
    const bool pair = tied(before, r);
    if (pair && !extended) {
      limit += 6;
      extended = true;
    }
    const bool start_ok = !(rules && run_in_rule(flow, r, kStartRule, true));
    const bool end_ok = !(rules && run_in_rule(flow, before, kEndRule, false));
    if (!pair && start_ok && end_ok) break;
    // The place reached by the last step is tried before giving up: a word
    // between brackets ("（X0208）" before "。") takes all the steps.
    if (steps >= limit) return ZK_OK;
    --b;
  }
  if (is_tied != 1) {
    if (tied(run_at(&f.items, last - 1), run_at(&f.items, last))) {
      // The tied group at the end moves whole or not at all.
      int64_t g = last;
      while (g > b && tied(run_at(&f.items, g - 1), run_at(&f.items, g))) --g;
      const ContentNode* head = run_at(&to->runs.items, first_text(to->runs));
      int64_t need = int64_t{to->runs.measure_start} + (head ? head->inline_extent : 0);
      for (int64_t k = g; k <= last; ++k) {
        ContentNode* r = run_at(&f.items, k);
        need += r->inline_extent + std::max<int32_t>(gap_after(ctx, r, writing), 0);
      }
      if (need >= to->runs.measure_end) return ZK_OK;
    } else {
      for (int64_t k = last; k > b; --k)
        if (tied(run_at(&f.items, k - 1), run_at(&f.items, k))) {
          b = k + 1;
          break;
        }
      if (b > last) return ZK_OK;
    }
  }
  if (para_last(f)) {
    f.flags &= ~0x8000;
    to->runs.flags |= 0x8000;
  }
  int64_t moved = 0;
  for (int64_t i = last; i >= b; --i) {
    if (aborted(ctx)) return ZK_ERR_GENERAL;
    ContentNode* r = run_at(&f.items, i);
    if (!movable(r)) break;
    const int32_t gap = gap_after(ctx, r, writing);
    if (gap < 0) return ZK_ERR_GENERAL;
    const ContentNode* head = run_at(&to->runs.items, first_text(to->runs));
    const int64_t reach =
        int64_t{to->runs.measure_start} + (head ? head->inline_extent : 0) + moved + gap + r->inline_extent;
    if (reach >= to->runs.measure_end && head) break;
    take_run(f, static_cast<uint32_t>(i));
    moved += gap + r->inline_extent;
    const int32_t objects = lay_node_count_objects(r);
    f.object_count -= objects;
    to->runs.object_count += objects;
    if (lay_line_prepend_run(ctx, lines, to, r, style) != ZK_OK) return ZK_ERR_GENERAL;
    lay_line_update_object_flags(to);
    lay_line_text_last(to);
    f.pen = eng_saturate16(inline_start(r));
    refresh_after_change(ctx, from);
  }
  pen_behind_last(f, gap_after(ctx, run_at(&f.items, int64_t{f.items.count} - 1), writing));
  const uint8_t mode = line_align(f);
  int64_t shift = 0;
  if (mode == 3 || (mode == 7 && para_last(f))) shift = moved;
  else if (mode == 2 || (mode == 6 && para_last(f))) shift = moved / 2;
  shift_runs(f, 0, shift);
  f.pen = eng_saturate16(f.pen + shift);
  return f.pen < 0 ? ZK_ERR_GENERAL : ZK_OK;
}

namespace {

struct Pass {
  ZkEngineContext* ctx;
  ZkFlowRecord* flow;
  ZkPtrArray* lines;
  StyleState* style;
  uint32_t writing;
  bool loaded;
};

bool hangs(const ZkFlowRecord* flow, const ContentNode* r) {
  return r && r->kind == 2 && in_rule(flow, kHangRule, char_code(r), true, r->doc_rules == 1);
}

// Pulls a hanging punctuation mark that opens the line back to the end of
// the previous line when the room behind its measure takes it.
int hang_step(Pass& p, LineRecord* line, int64_t at) {
  if (!p.loaded || !p.flow->rules.rules_enabled || !has_rule(p.flow, kHangRule)) return ZK_OK;
  RunList& list = line->runs;
  const uint32_t first = first_text(list);
  ContentNode* r = run_at(&list.items, first);
  if (!hangs(p.flow, r)) return ZK_OK;
  const int64_t pi = text_line(p.lines, at, -1);
  LineRecord* prev = line_at(p.lines, pi);
  if (!prev || para_last(prev->runs)) return ZK_OK;  // never across paragraphs
  if (run_in_rule(p.flow, run_at(&list.items, first + 1), kStartRule, true)) return ZK_OK;
  const ContentNode* end = run_at(&prev->runs.items, int64_t{prev->runs.items.count} - 1);
  if (!end || floated(end) || inline_end(end) - 1 > prev->runs.measure_end) return ZK_OK;
  int32_t room = 0;
  if (lay_objplace_hang_room(p.ctx, eng_current_item(p.ctx), p.flow->object_place, &room) != ZK_OK) room = 0;
  if (prev->runs.flags & 0x80) room = 0;
  const int32_t gap = gap_after(p.ctx, const_cast<ContentNode*>(end), p.writing);
  if (gap < 0) return ZK_ERR_GENERAL;
  const int32_t advance = (prev->runs.flags & 0x80) ? r->inline_extent : r->inline_extent / 2;
  // The mark must reach past the measure by no more than the room.
  const int64_t reach = inline_end(end) + gap + advance - 1 - prev->runs.measure_end;
  if (room < gap + advance || reach > room) return ZK_OK;
  if (LineRecord* after = line_at(p.lines, text_line(p.lines, at, 1)))
    if (split_head(p.ctx, p.flow, after->runs, 2, p.writing) != ZK_OK) return ZK_ERR_GENERAL;
  prev->runs.hang_room = eng_saturate16(room);
  return lay_line_pull_in(p.ctx, p.flow, p.lines, line, prev, r, static_cast<int32_t>(first), 1);
}

// A character that may not begin the line brings the previous line's tail
// down with it. Answers 1 when a dash or leader pair ends the pass.
int start_step(Pass& p, LineRecord* line, int64_t at, int* done) {
  *done = 0;
  RunList& list = line->runs;
  if (list.no_start_rule || !p.loaded || !has_rule(p.flow, kStartRule)) return ZK_OK;
  ContentNode* r = run_at(&list.items, first_text(list));
  if (!r) return ZK_OK;
  LineRecord* prev = line_at(p.lines, text_line(p.lines, at, -1));
  if (!prev || para_last(prev->runs)) return ZK_OK;
  // The piece builder never ties its text runs and backs off only two
  // characters: a run it left opening with a forbidden character is taken
  // apart so that the rule can move characters.
  if (r->kind == 3 && r->tie != 1) {
    const int32_t c = first_char(r);
    if (c >= 0 && in_rule(p.flow, kStartRule, static_cast<uint16_t>(c), true, r->doc_rules == 1)) {
      if (split_head(p.ctx, p.flow, list, 2, p.writing) != ZK_OK) return ZK_ERR_GENERAL;
      r = run_at(&list.items, first_text(list));
    }
  }
  const ContentNode* end = run_at(&prev->runs.items, int64_t{prev->runs.items.count} - 1);
  const bool pair = end && tied(end, r);
  if (!pair && !run_in_rule(p.flow, r, kStartRule, true)) return ZK_OK;
  if (is_object(r)) return ZK_OK;
  if (lay_runs_split_tail(p.ctx, p.flow, &prev->runs, 0, p.writing) != ZK_OK) return ZK_ERR_GENERAL;
  if (text_run_count(prev->runs) <= 1) return ZK_OK;
  const int32_t a = first_char(r);
  const int32_t b = last_char(run_at(&prev->runs.items, int64_t{prev->runs.items.count} - 1));
  if (a >= 0 && a == b && dash_or_leader(static_cast<uint32_t>(a))) {
    *done = 1;
    return ZK_OK;
  }
  if (lay_runs_split_tail(p.ctx, p.flow, &list, 0, p.writing) != ZK_OK) return ZK_ERR_GENERAL;
  return lay_line_push_out(p.ctx, p.flow, p.lines, line, prev, 1, pair ? 1 : 0);
}

// A character that may not end the line moves down to the next. Answers
// removed = 1 when the emptied line was taken out of the array.
int end_rule(Pass& p, LineRecord* line, int64_t at) {
  RunList& list = line->runs;
  if (!p.loaded || !has_rule(p.flow, kEndRule) || para_last(list)) return ZK_OK;
  ContentNode* last = run_at(&list.items, int64_t{list.items.count} - 1);
  if (!last || last->kind == 8 || (last->kind == 3 && last->tie == 1)) return ZK_OK;
  if (last->kind == 3) {
    if (lay_runs_split_tail(p.ctx, p.flow, &list, 0, p.writing) != ZK_OK) return ZK_ERR_GENERAL;
    last = run_at(&list.items, int64_t{list.items.count} - 1);
  }
  if (!run_in_rule(p.flow, last, kEndRule, false)) return ZK_OK;
  if (lay_runs_split_tail(p.ctx, p.flow, &list, 1, p.writing) != ZK_OK) return ZK_ERR_GENERAL;
  if (text_run_count(list) > 1) {
    const int64_t ni = text_line(p.lines, at, 1);
    LineRecord* next = ni >= 0 ? line_at(p.lines, ni) : insert_line_after(p.ctx, p.lines, at, p.style);
    if (!next) return ZK_ERR_GENERAL;
    if (lay_line_push_out(p.ctx, p.flow, p.lines, next, line, 1, 0) != ZK_OK) return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

// The end rule, then a line the pass emptied is taken out. With a line
// behind it, that line takes over its passes; as the flow's last line its
// paragraph mark went with its runs, and it would stand as a blank line
// between paragraphs: composition opens a new line instead. Answers
// removed = 1 when the line was taken out.
int end_step(Pass& p, LineRecord* line, int64_t at, bool had_runs, int* removed) {
  *removed = 0;
  if (end_rule(p, line, at) != ZK_OK) return ZK_ERR_GENERAL;
  if (line->runs.items.count != 0 || !had_runs) return ZK_OK;
  LineRecord* next = line_at(p.lines, text_line(p.lines, at, 1));
  const bool last = at + 1 == p.lines->count;
  if (!next && (!last || para_last(line->runs))) return ZK_OK;
  if (next) next->rule_passes = eng_saturate16(int32_t{next->rule_passes} + line->rule_passes);
  const bool current = p.style->line == line;
  if (lay_line_remove_at(p.ctx, p.lines, static_cast<int32_t>(at), p.style) != ZK_OK) return ZK_ERR_GENERAL;
  if (current) p.style->line = next ? line_at(p.lines, at - 1) : nullptr;
  *removed = 1;
  return ZK_OK;
}

}  // namespace

int lay_line_apply_break_rules(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* line,
                               uint32_t writing) {
  int removed = 0;
  return lay_line_rule_pass(ctx, flow, lines, line, writing, &removed);
}

int lay_line_rule_pass(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* line,
                       uint32_t writing, int* removed) {
  if (!removed) return ZK_ERR_GENERAL;
  *removed = 0;
  if (!ctx || !ctx->globals || !flow || !lines || !line) return ZK_ERR_GENERAL;
  Pass p{ctx, flow, lines, top_style(flow), writing, flow->rules.rule_state == 2};
  if (!p.style) return ZK_ERR_GENERAL;
  if (line->rule_passes < kMaxRulePasses) {
    if (aborted(ctx)) return ZK_ERR_GENERAL;
    const bool had_runs = line->runs.items.count > 0;
    int64_t at = index_of(lines, line);
    if (at < 0) return ZK_ERR_GENERAL;
    if (hang_step(p, line, at) != ZK_OK) return ZK_ERR_GENERAL;
    int done = 0;
    if (start_step(p, line, at, &done) != ZK_OK) return ZK_ERR_GENERAL;
    if (!done) {
      if (end_step(p, line, at, had_runs, removed) != ZK_OK) return ZK_ERR_GENERAL;
      if (*removed) return ZK_OK;
    }
    ++line->rule_passes;
  }
  int32_t over = 0;
  if (lay_line_overflows(&line->runs, &over) != ZK_OK) return ZK_ERR_GENERAL;
  if (over && lay_runs_split_tail(ctx, flow, &line->runs, 0, writing) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}
