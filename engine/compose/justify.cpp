// Justification: a finished line's free room is shared out over the places
// where space may go in, so that its last unit ends at the measure end.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

// Gives null for a missing array or an index past the end, so callers can probe neighbours such as
// first + 1 without checking the count.
ContentNode* run_at(const ZkPtrArray* a, uint32_t i) {
  return a && a->items && i < a->count ? static_cast<ContentNode*>(a->items[i]) : nullptr;
}

bool floated(const ContentNode* r) {
  return r && (r->kind == 4 || r->kind == 10) && (reinterpret_cast<const ObjectNode*>(r)->placement & 0x03) != 0;
}

// Dashes and leaders: a doubled one is a single mark, never spaced apart.
bool dash(int32_t c) { return c == 0x2014 || c == 0x2015 || c == 0x2026 || c == 0x2500 || c == 0x2501; }
bool comma_or_stop(int32_t c) { return c == 44 || c == 46; }

const TextRunNode* text_of(const ContentNode* r) {
  return r && r->kind == 3 ? reinterpret_cast<const TextRunNode*>(r) : nullptr;
}

// First (or last) character of a run; 0 when it has none.
int32_t char_of(const ContentNode* r, bool first) {
  if (!r) return 0;
  if (r->kind == 2) return reinterpret_cast<const CharNode*>(r)->code;
  if (const TextRunNode* t = text_of(r)) {
    if (!t->glyphs || t->glyph_count <= 0) return 0;
    return static_cast<uint16_t>(t->glyphs[first ? 0 : t->glyph_count - 1].code);
  }
  // A group answers through its first or last child, recursively, so its edge characters compare
  // like those of plain runs.
  if (r->kind == 8) {
    const ZkPtrArray& c = reinterpret_cast<const GroupNode*>(r)->children;
    return c.count ? char_of(run_at(&c, first ? 0 : c.count - 1), first) : 0;
  }
  return 0;
}

bool is_space(const ContentNode* r) {
  if (!r) return false;
  if (r->kind == 2) return char_of(r, true) == 32;
  const TextRunNode* t = text_of(r);
  // A text run counts as a space only when the space is its sole glyph; a longer run that merely
  // starts with one does not.
  return t && t->glyph_count == 1 && char_of(r, true) == 32;
}

bool both_tied(const ContentNode* a, const ContentNode* b) { return a && b && a->tie == 1 && b->tie == 1; }

// A comma or full stop right after a letter of a Latin word stays with it.
bool after_latin(ZkEngineContext* ctx, const ContentNode* prev, int32_t code) {
  // A space in between breaks the bond, so the mark then counts as a unit of its own.
  if (!comma_or_stop(code) || !prev || is_space(prev)) return false;
  uint32_t cls = 0;
  return doc_node_char_class(ctx, prev, &cls) == ZK_OK && (cls & 0x02) != 0;
}

// Counts one run's opportunities and marks it joined where it gets none.
int32_t opportunities(ZkEngineContext* ctx, ContentNode* r, const ContentNode* prev, int32_t prev_char, bool first) {
  const int32_t c = char_of(r, true);
  // prev_char is the last character of the run before, so a doubled dash split over two runs is
  // still recognised as one mark.
  const bool repeat = dash(c) && c == prev_char;
  switch (r->kind) {
    case 2:
      if ((first && r->inline_extent == 0) || both_tied(prev, r) || after_latin(ctx, prev, c) || repeat) {
        r->no_gap = 1;
        return 0;
      }
      return 1;
    case 3: {
      const TextRunNode* t = text_of(r);
      // A tied text run is a single unit however many glyphs it has; an untied one is counted
      // glyph by glyph below.
      if (r->tie == 1) {
        if ((prev && lay_runs_tied(nullptr, prev, r) == 1) || after_latin(ctx, prev, c) || repeat) {
          r->no_gap = 1;
          return 0;
        }
        return 1;
      }
      if (after_latin(ctx, prev, c)) {
        r->no_gap = 1;
        return 0;
      }
      // Each glyph is a unit except a dash that repeats the one before: the codes 65, 0x2014,
      // 0x2014, 66 give 3.
      int32_t n = 0;
      int32_t before = prev_char;
      for (int32_t g = 0; g < t->glyph_count && t->glyphs; ++g) {
        const int32_t code = static_cast<uint16_t>(t->glyphs[g].code);
        if (!(dash(code) && code == before)) ++n;
        before = code;
      }
      return n;
    }
    case 8: {
      if (prev && lay_runs_tied(nullptr, prev, r) == 1) {
        r->no_gap = 1;
        return 0;
      }
      const ZkPtrArray& bases = reinterpret_cast<const GroupNode*>(r)->children;
      // An empty group still counts as one unit. Otherwise a child counts when its first character
      // differs from that of the child before, so children starting with A, A, B give 2.
      if (bases.count == 0) return 1;
      int32_t n = 0;
      for (uint32_t k = 0; k < bases.count; ++k)
        if (k == 0 || char_of(run_at(&bases, k), true) != char_of(run_at(&bases, k - 1), true)) ++n;
      return n;
    }
    case 6:
      return 0;
    default:
      return 1;
  }
}

// The order of tests matters. A line without a successor is stretched only in mode 4 or on
// overflow, whatever its other settings. With a successor, modes 1 to 3 are left alone even on
// overflow, and modes 5 to 7 spare the paragraph's last line unless it overflows. Remaining modes
// follow the book's default.
bool justified(const RunList& list, bool overflow, bool has_next, bool justify_default) {
  const uint8_t mode = list.align;
  const bool para_last = (list.flags & 0x8000) != 0;
  if (!has_next) return mode == 4 || overflow;
  if (mode >= 1 && mode <= 3) return false;
  if (mode >= 5 && mode <= 7) return !para_last || overflow;
  if (mode == 4) return true;
  return justify_default;
}

// The line settings the open book fixes (none without a book).
const BookProfile* profile_of(ZkEngineContext* ctx) {
  const DocumentRecord* d = ctx && ctx->globals ? eng_current_document(ctx) : nullptr;
  return d ? d->header_profile : nullptr;
}

}  // namespace

// Works in two passes over the same range of runs: the first counts the units that can take space,
// the second moves the runs by shares of the free room. The shares depend on the total count, so
// the passes cannot be merged.
int lay_line_justify(ZkEngineContext* ctx, RunList* list, const RunList* previous, const RunList* next) {
  if (!list) return ZK_ERR_GENERAL;
  if (list->flags & 0x02) return ZK_OK;
  const BookProfile* profile = profile_of(ctx);
  // Trimming changes offsets and extents, so it has to come before the overflow test and all
  // measuring below.
  if (profile && profile->trim_spaces == 1 && lay_line_trim_spaces(list, previous, next) != ZK_OK)
    return ZK_ERR_GENERAL;
  int32_t overflow = 0;
  if (lay_line_overflows(list, &overflow) != ZK_OK) return ZK_ERR_GENERAL;
  if (!justified(*list, overflow == 1, next != nullptr, profile && profile->justify_default != 0)) return ZK_OK;

  const ZkPtrArray& runs = list->items;
  if (runs.count == 0) return ZK_OK;
  // A floated run at the start takes no part in the distribution, and neither does a run after it
  // that begins with a space.
  int64_t first = floated(run_at(&runs, 0)) ? 1 : 0;
  int64_t last = int64_t{runs.count} - 1;
  if (first > last) return ZK_OK;
  if (char_of(run_at(&runs, static_cast<uint32_t>(first)), true) == 32) ++first;
  const bool ends_in_space = is_space(run_at(&runs, static_cast<uint32_t>(last)));
  // On overflow, or when the line ends in a space, the final run gets no share of its own; it is
  // only carried along after the loop.
  const bool leave_last = overflow == 1 || ends_in_space;
  if (leave_last) --last;
  if (first > last || (first == last && overflow == 1)) return ZK_OK;

  int64_t count = 0;
  const ContentNode* prev = nullptr;
  int32_t prev_char = 0;
  for (int64_t i = first; i <= last; ++i) {
    ContentNode* r = run_at(&runs, static_cast<uint32_t>(i));
    if (!r) return ZK_ERR_GENERAL;
    // Clears the mark an earlier pass may have left, because opportunities() only ever sets it.
    r->no_gap = 0;
    count += opportunities(ctx, r, prev, prev_char, i == first);
    prev = r;
    prev_char = char_of(r, false);
  }
  // Space goes between units, so fewer than two leave no gap; this also keeps the division by
  // count - 1 below from dividing by zero.
  if (count < 2) return ZK_OK;

  // On overflow the room is measured from the run before the final one, so that run is the one
  // brought to the measure end.
  const ContentNode* tail = run_at(&runs, static_cast<uint32_t>(overflow == 1 ? last : int64_t{runs.count} - 1));
  const int64_t end = int64_t{tail->inline_offset} + tail->extra + tail->inline_extent;
  // The last run's trailing adjustment (never positive) keeps room back.
  const int64_t room = tail->inline_extent > 0
                           ? int64_t{list->measure_end} + 1 - end + doc_run_trailing(tail, list->align)
                           : int64_t{list->measure_end} - end;
  if (room <= 0) return ZK_OK;
  // Seven units with room 20 have 6 gaps, giving quotient 3 and remainder 2, since 6 * 3 + 2 = 20.
  const int64_t gaps = count - 1;
  const auto quotient = static_cast<int32_t>(room / gaps);
  const auto remainder = static_cast<int32_t>(room % gaps);
  const auto n = static_cast<int32_t>(count > INT32_MAX ? INT32_MAX : count);

  const ContentNode* start_run = run_at(&runs, static_cast<uint32_t>(first));
  const int64_t range_start = int64_t{start_run->inline_offset} + start_run->extra;
  // Both values are passed by address to each call, so what one run adds carries over to the next;
  // the runs must be visited in line order.
  int32_t offset = 0;
  int32_t handed = 0;
  for (int64_t i = first; i <= last; ++i) {
    ContentNode* r = run_at(&runs, static_cast<uint32_t>(i));
    if (r->kind < 2 || r->kind > 10) return ZK_ERR_GENERAL;
    if (r->kind == 6) continue;
    // Tells a run that starts beyond the range's start, and so has a gap before it, from one at
    // the start itself.
    const int32_t after = int64_t{r->inline_offset} + r->extra > range_start ? 1 : 0;
    if (doc_node_justify(ctx, n, after, r, &offset, quotient, remainder, &handed) != ZK_OK) return ZK_ERR_GENERAL;
  }
  // Moves the left-out final run by the offset built up so far, so it keeps its place behind the
  // stretched runs. Its extra is folded into the offset and then cleared, or it would count twice.
  if (leave_last && last == int64_t{runs.count} - 2) {
    ContentNode* r = run_at(&runs, runs.count - 1);
    r->inline_offset = eng_saturate16(int64_t{r->inline_offset} + r->extra + offset);
    r->extra = 0;
  }
  return ZK_OK;
}

namespace {

bool tied_text(const ContentNode* r) { return r && r->kind == 3 && r->tie == 1; }

int64_t start_of(const ContentNode* r) { return int64_t{r->inline_offset} + r->extra; }
int64_t end_of(const ContentNode* r) { return start_of(r) + r->inline_extent; }

// How far the other runs follow a collapsed space: 2 all of it, 1 half.
int follow(const RunList& list, bool leading) {
  // The edge the line is aligned to stays put. Start-aligned lines close up fully over a leading
  // space and ignore a trailing one, end-aligned lines do the reverse, and centred lines move by
  // half in both cases. Modes 6 and 7 count as centred and end-aligned only on the paragraph's
  // last line.
  const bool para_last = (list.flags & 0x8000) != 0;
  const uint8_t m = list.align;
  const bool centred = m == 2 || (m == 6 && para_last);
  const bool end_aligned = m == 3 || (m == 7 && para_last);
  if (centred) return 1;
  if (leading) return end_aligned ? 0 : 2;
  return end_aligned ? 2 : 0;
}

int64_t part_of(int64_t distance, int share) { return share == 2 ? distance : share == 1 ? distance / 2 : 0; }

}  // namespace

// Collapses a space at a line edge to zero extent when the text on both sides of the line break is
// tied. The two edges are handled independently, and the trailing part measures runs the leading
// part may already have moved.
int lay_line_trim_spaces(RunList* list, const RunList* previous, const RunList* next) {
  if (!list) return ZK_ERR_GENERAL;
  const ZkPtrArray& runs = list->items;
  const uint32_t first = floated(run_at(&runs, 0)) ? 1 : 0;
  ContentNode* space = run_at(&runs, first);
  ContentNode* after = run_at(&runs, first + 1);
  const ContentNode* prev_last =
      previous && previous->items.count ? run_at(&previous->items, previous->items.count - 1) : nullptr;
  // A previous line that ends a paragraph or carries flag 0x02 does not count as running on into
  // this one, so the leading space is kept.
  if (is_space(space) && tied_text(after) && previous && !(previous->flags & (0x02 | 0x8000)) &&
      tied_text(prev_last)) {
    // Has to be taken before the space is changed, since it is the distance the space occupied.
    // With 10 units, a centred line moves its runs back by 5 and a start-aligned one by 10.
    const int64_t e = start_of(after) - start_of(space);
    space->inline_extent = 0;
    space->inline_offset = eng_saturate16(start_of(after));
    space->extra = 0;
    const int64_t back = part_of(e, follow(*list, true));
    for (uint32_t i = first + 1; i < runs.count; ++i)
      if (ContentNode* r = run_at(&runs, i)) {
        r->inline_offset = eng_saturate16(start_of(r) - back);
        r->extra = 0;
      }
  }
  if (runs.count < 2) return ZK_OK;
  ContentNode* tail = run_at(&runs, runs.count - 1);
  const ContentNode* before = run_at(&runs, runs.count - 2);
  // The trailing space may also go when no line follows or the next one has flag 0x02; otherwise
  // the next line's first run, past a floated one, must be tied text.
  const bool next_ok =
      !next || (next->flags & 0x02) || tied_text(run_at(&next->items, floated(run_at(&next->items, 0)) ? 1 : 0));
  if (is_space(tail) && tied_text(before) && next_ok) {
    const int64_t f = end_of(tail) - end_of(before);
    tail->inline_extent = 0;
    // Places the empty space on the last unit of the text before it, the position the zero-extent
    // case in lay_line_justify measures from.
    tail->inline_offset = eng_saturate16(end_of(before) - 1);
    tail->extra = 0;
    const int64_t on = part_of(f, follow(*list, false));
    if (on != 0)
      for (uint32_t i = 0; i + 1 < runs.count; ++i)
        if (ContentNode* r = run_at(&runs, i); r && !(i == 0 && floated(r)))
          r->inline_offset = eng_saturate16(int64_t{r->inline_offset} + on);
  }
  return ZK_OK;
}

int lay_lines_justify_paragraph(ZkEngineContext* ctx, ZkPtrArray* lines, uint32_t last_index) {
  if (!lines || last_index >= lines->count) return ZK_ERR_GENERAL;
  auto line_at = [lines](int64_t i) {
    return i >= 0 && i < lines->count ? static_cast<LineRecord*>(lines->items[i]) : nullptr;
  };
  // Walks back to the line after the previous paragraph end, or to the first line when there is
  // none.
  int64_t first = last_index;
  while (first > 0) {
    const LineRecord* before = line_at(first - 1);
    if (!before || (before->runs.flags & 0x8000)) break;
    --first;
  }
  // No rule pass moves runs across a paragraph end, so these lines are
  // final; the paragraph's last line has no next line yet.
  for (int64_t i = first; i <= last_index; ++i) {
    LineRecord* line = line_at(i);
    if (!line) return ZK_ERR_GENERAL;
    const LineRecord* prev = line_at(i - 1);
    // The null successor for the last line makes justified() treat it as a closing line, so it is
    // stretched only in mode 4 or on overflow.
    const LineRecord* next = i < last_index ? line_at(i + 1) : nullptr;
    if (lay_line_justify(ctx, &line->runs, prev ? &prev->runs : nullptr, next ? &next->runs : nullptr) != ZK_OK)
      return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}
