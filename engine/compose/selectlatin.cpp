// Selection stepping by Latin words: the ASCII word classes, the scans for
// a word's start and far end over the lines, and the line-wise scroll that
// brings a word onto the displayed range.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/compose/selectaccess.h"

using namespace zksel;

namespace {

// Bit 0x01 may start a word, 0x02 may continue it, 0x04 may end it.
uint8_t ascii_word_class(uint32_t c) {
  if (c > 0x7F) return 0;
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 7;
  switch (c) {
    case '$': case '+': return 3;
    case '!': case '?': return 4;
    case '"': case '%': case '\'': return 6;
    case ';': case 0x7F: return 0;
    default: return c < 0x20 ? 0 : 2;
  }
}

// One character of the walk: its line, run and index.
struct Place {
  uint32_t line;  // index in the composed lines
  ContentNode* run;
  int32_t index;  // -1 for a character run
  uint32_t code;
  bool paragraph_end;  // the last character of a line closing a paragraph
};

// The characters of lines [first, last] in reading order (text runs and
// character runs with a width that count as text).
std::vector<Place> characters(ZkEngineContext* ctx, const ZkPtrArray* lines, uint32_t first, uint32_t last) {
  std::vector<Place> out;
  for (uint32_t i = first; i <= last && i < lines->count; ++i) {
    const LineRecord* l = line_at(lines, i);
    if (skipped_line(l)) continue;
    for (uint32_t k = 0; k < l->runs.items.count; ++k) {
      ContentNode* r = zkview::run_at(l, k);
      if (!r || r->inline_extent <= 0 || !lay_node_is_text_like(ctx, r)) continue;
      if (const TextRunNode* t = text_of(r)) {
        for (int32_t c = 0; c < glyph_count(r); ++c)
          out.push_back(Place{i, r, c, uint16_t(t->glyphs[c].code), false});
      } else if (r->kind == 2) {
        out.push_back(Place{i, r, -1, uint32_t(char_code(r)), false});
      }
    }
    if (!out.empty() && out.back().line == i && (l->runs.flags & 0x8000)) out.back().paragraph_end = true;
  }
  return out;
}

int64_t find(const std::vector<Place>& chars, const ContentNode* run, int32_t index) {
  for (size_t i = 0; i < chars.size(); ++i)
    if (chars[i].run == run && (chars[i].index == index || index < 0 || chars[i].index < 0)) return int64_t(i);
  return -1;
}

// The scan of the word units over a character list (forward or backward
// from index `from`, exclusive for 0x04, inclusive for 0x08): the index of
// the result, -1 when there is none; *last = the last character read.
int64_t scan_units(const std::vector<Place>& chars, int64_t from, uint32_t units, int32_t limit, int64_t* last,
                   bool* stopped) {
  const int64_t n = int64_t(chars.size());
  const bool forward = (units & 0x02) != 0;
  *stopped = false;
  *last = -1;
  if (units & 0x04) {
    // The next character that may start (forward) or end (backward) a word.
    for (int64_t i = forward ? from + 1 : from - 1; i >= 0 && i < n; i += forward ? 1 : -1) {
      *last = i;
      if (ascii_word_class(chars[i].code) & (forward ? 0x01 : 0x04)) return i;
    }
    return -1;
  }
  if (!(units & 0x08) || from < 0 || from >= n) return -1;
  // Across the word from its first character: the last one that may end
  // (forward) or start (backward) it is the result; '!' and '?' close the
  // word they end.
  const uint8_t take = forward ? 0x04 : 0x01;
  int64_t result = (ascii_word_class(chars[from].code) & take) ? from : -1;
  *last = from;
  int32_t count = 1;
  for (int64_t k = forward ? from + 1 : from - 1; k >= 0 && k < n && count < limit; k += forward ? 1 : -1, ++count) {
    // A line that closes a paragraph ends the word.
    if (forward ? chars[k - 1].paragraph_end : chars[k].paragraph_end) {
      *stopped = true;
      break;
    }
    const uint8_t c = ascii_word_class(chars[k].code);
    *last = k;
    if (!(c & 0x02)) {
      if (forward && (c & 0x04)) result = k;
      *stopped = true;
      break;
    }
    if (c & take) result = k;
  }
  return result;
}

// Scrolls until the line index is displayed; false when the range stops.
bool scroll_to(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, uint32_t line) {
  const ZkPtrArray* lines = zkview::lines_of(item);
  for (uint32_t guard = 0; guard < lines->count + 1; ++guard) {
    uint32_t first = 0, last = 0;
    if (!page_indices(item, &first, &last)) return false;
    if (line >= first && line <= last) return true;
    int32_t scrolled = 0;
    if (lay_range_scroll_line(ctx, d, line > last ? 1 : 0, &scrolled) != ZK_OK || !scrolled) return false;
  }
  return false;
}

}  // namespace

int lay_range_scroll_line(ZkEngineContext* ctx, DocumentRecord* d, int32_t direction, int32_t* scrolled) {
  if (!scrolled) return ZK_ERR_GENERAL;
  *scrolled = 0;
  SectionItem* item = item_of(d);
  ZkContentHeader* flow = zkview::flow_of(item);
  if (!flow || flow->op_kind != 1) return ZK_ERR_GENERAL;
  const int32_t first = item->first_line, last = item->last_line;
  const int32_t from = item->clip_start, to = item->clip_end;
  const int rc = direction == 1 ? obj_step_next_line(ctx, d, 0) : obj_step_prev_line(ctx, d, 0);
  if (rc != ZK_OK) return ZK_ERR_GENERAL;
  *scrolled = item->first_line != first || item->last_line != last || item->clip_start != from ||
              item->clip_end != to;
  return ZK_OK;
}


int lay_lines_fit_page(ZkEngineContext* ctx, DocumentRecord* d, int32_t direction, int32_t line_number,
                       int32_t* out_number) {
  if (!out_number) return ZK_ERR_GENERAL;
  *out_number = line_number;
  SectionItem* item = item_of(d);
  const ZkPtrArray* lines = zkview::lines_of(item);
  uint32_t at = 0;
  if (!lines || !line_index(lines, line_number, &at)) return ZK_ERR_GENERAL;
  const uint32_t mode = d->writing_mode < 10 ? d->writing_mode : 0;
  const int64_t height = int64_t{item->page_sizes[10 + mode]} - item->margins[2] - item->margins[3];
  const bool backward = direction == 1;
  int64_t sum = 0;
  for (int64_t i = at; i >= 0 && i < int64_t{lines->count}; i += backward ? -1 : 1) {
    const LineRecord* l = line_at(lines, uint32_t(i));
    if (!l) return ZK_ERR_GENERAL;
    const int32_t extent = lay_line_extent(ctx, l);
    if (extent < 0) return ZK_ERR_GENERAL;
    const int64_t tail = int64_t{l->spacing_after} + l->extra_after;
    // Forward every line is tried without its space after; backward only
    // the given line is.
    const int64_t counted = (!backward || i == at) ? extent - tail : extent;
    if (sum + counted > height) break;
    sum += extent;
    *out_number = l->number;
  }
  return ZK_OK;
}

int lay_word_boundary_scan(ZkEngineContext* ctx, DocumentRecord* d, LayWordPlace* io_place, LayWordPlace* out_far,
                           int32_t* out_found, int32_t lines_before, int32_t lines_after, int32_t* out_stop,
                           uint32_t units, int32_t limit) {
  if (!io_place || !out_found || !out_stop) return ZK_ERR_GENERAL;
  *out_found = 0;
  *out_stop = 0;
  SectionItem* item = item_of(d);
  const ZkPtrArray* lines = zkview::lines_of(item);
  uint32_t first = 0, last = 0;
  if (!lines || !page_indices(item, &first, &last)) return ZK_ERR_GENERAL;
  const uint32_t low = first > uint32_t(std::max(lines_before, 0)) ? first - uint32_t(std::max(lines_before, 0)) : 0;
  const uint32_t high = uint32_t(std::min<int64_t>(int64_t{last} + std::max(lines_after, 0), int64_t{lines->count} - 1));
  const std::vector<Place> chars = characters(ctx, lines, low, high);
  const bool forward = (units & 0x02) != 0;
  const bool from_range_start = (units & 0x10) && (units & 0x08);
  int64_t from = -1;
  uint32_t at = 0;
  if (!from_range_start && io_place->run && line_index(lines, io_place->line_number, &at) && at >= low && at <= high)
    from = find(chars, io_place->run, io_place->offset);
  if (from < 0) {
    // A word run across needs its first character.
    if ((units & 0x08) && !from_range_start) return ZK_ERR_GENERAL;
    from = from_range_start ? (forward ? 0 : int64_t(chars.size()) - 1) : (forward ? -1 : int64_t(chars.size()));
  }
  int64_t read = -1;
  bool stopped = false;
  const int64_t result = scan_units(chars, from, units, limit > 0 ? limit : 1, &read, &stopped);
  *out_stop = stopped ? 1 : 0;
  const int64_t place = result >= 0 ? result : ((units & 0x08) && stopped ? read : -1);
  if (place < 0) return ZK_OK;
  const LayWordPlace found{line_at(lines, chars[place].line)->number, chars[place].run, chars[place].index};
  *out_found = result >= 0 ? 1 : 0;
  *io_place = found;
  if (out_far) *out_far = found;
  return ZK_OK;
}

int lay_select_word_step(ZkEngineContext* ctx, DocumentRecord* d, int32_t direction, int32_t* found,
                         int32_t repeat) {
  SectionItem* item = item_of(d);
  ZkContentHeader* flow = zkview::flow_of(item);
  const ZkPtrArray* lines = zkview::lines_of(item);
  if (!found || !flow || flow->op_kind != 1 || !lines) return ZK_ERR_GENERAL;
  *found = 0;
  const bool forward = direction == 1;
  // The marks change below; the page is repainted once at the end.
  const uint8_t display = d->display_flags;
  d->display_flags = uint8_t(display & ~0x01);
  auto done = [&](int rc) -> int {
    d->display_flags = display;
    if (rc == ZK_OK && obj_item_redraw(ctx, item, 0, d->writing_mode) != ZK_OK) return ZK_ERR_GENERAL;
    return rc;
  };
  ZkTextRangeEx* r = &item->selection;
  const int32_t limit = r->step ? r->step : 1;
  const uint32_t dir = forward ? 0x02 : 0x01;

  // The place the step starts from.
  const ZkTextEnd origin = forward || !run_of(r->start) ? r->end : r->start;
  for (int attempt = 0; attempt < 2; ++attempt) {
    uint32_t first = 0, last = 0;
    if (!page_indices(item, &first, &last)) return done(ZK_ERR_GENERAL);
    // The next word start on the displayed range; once more after a scroll
    // when repeating.
    LayWordPlace place{origin.position, run_of(origin), origin.offset};
    int32_t at_start = 0, stop = 0;
    if (lay_word_boundary_scan(ctx, d, &place, nullptr, &at_start, 0, 0, &stop, 0x04 | dir, limit) != ZK_OK)
      return done(ZK_ERR_GENERAL);
    if (!at_start) {
      if (attempt == 0 && repeat) {
        int32_t scrolled = 0;
        if (lay_range_scroll_line(ctx, d, forward ? 1 : 0, &scrolled) != ZK_OK) return done(ZK_ERR_GENERAL);
        if (scrolled) continue;
      }
      return done(ZK_OK);
    }
    // Its far end, over the lines that fit the page from the word start.
    int32_t reach = place.line_number;
    if (lay_lines_fit_page(ctx, d, forward ? 0 : 1, place.line_number, &reach) != ZK_OK) return done(ZK_ERR_GENERAL);
    uint32_t start_index = 0, reach_index = 0;
    if (!line_index(lines, place.line_number, &start_index) || !line_index(lines, reach, &reach_index))
      return done(ZK_ERR_GENERAL);
    const int32_t after = forward && reach_index > last ? int32_t(reach_index - last) : 0;
    const int32_t before = !forward && reach_index < first ? int32_t(first - reach_index) : 0;
    LayWordPlace far = place;
    int32_t has_far = 0;
    if (lay_word_boundary_scan(ctx, d, &far, nullptr, &has_far, before, after, &stop, 0x08 | dir, limit) != ZK_OK)
      return done(ZK_ERR_GENERAL);
    if (!has_far && !stop) far = place;
    // The old marks go, the word's come.
    if (run_of(r->end)) {
      RunList5 old_range(ctx);
      if (old_range.rc != ZK_OK) return done(old_range.rc);
      if (run_of(r->start)) {
        if (lay_collect_range_nodes(ctx, d, r->start.position, run_of(r->start), r->end.position, run_of(r->end),
                                    &old_range.list, nullptr) != ZK_OK)
          return done(ZK_ERR_GENERAL);
      } else if (eng_array_append(ctx, &old_range.list, run_of(r->end)) != ZK_OK) {
        return done(ZK_ERR_NO_MEMORY);
      }
      for (uint32_t i = 0; i < old_range.list.count; ++i)
        if (lay_node_set_highlight(static_cast<ContentNode*>(old_range.list.items[i]), -1, 0) != ZK_OK)
          return done(ZK_ERR_GENERAL);
    }
    const ZkTextEnd word_start{place.line_number, place.run, place.offset};
    const ZkTextEnd word_end{far.line_number, far.run, far.offset};
    r->start = forward ? word_start : word_end;
    r->end = forward ? word_end : word_start;
    // The characters from the word's first to its last, in reading order.
    uint32_t far_index = 0;
    if (!line_index(lines, far.line_number, &far_index)) return done(ZK_ERR_GENERAL);
    const uint32_t low = std::min(start_index, far_index), high = std::max(start_index, far_index);
    const std::vector<Place> chars = characters(ctx, lines, low, high);
    const int64_t from = find(chars, forward ? place.run : far.run, forward ? place.offset : far.offset);
    const int64_t to = find(chars, forward ? far.run : place.run, forward ? far.offset : place.offset);
    if (from < 0 || to < from) return done(ZK_ERR_GENERAL);
    for (int64_t i = from; i <= to; ++i)
      if (lay_node_set_highlight(chars[i].run, chars[i].index < 0 ? -1 : chars[i].index, 1) != ZK_OK)
        return done(ZK_ERR_GENERAL);
    // Scroll line by line until the word is displayed.
    scroll_to(ctx, d, item, forward ? far_index : start_index);
    *found = 1;
    return done(ZK_OK);
  }
  return done(ZK_OK);
}
