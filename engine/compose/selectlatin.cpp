// Selection stepping by Latin words: the ASCII word classes, the scans for
// a word's start and far end over the lines, and the line-wise scroll that
// brings a word onto the displayed range.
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

// The word that starts after (forward) or ends before (backward) position
// `from`; false when there is none. The far end runs
// over characters that continue the word, at most `limit` of them.
bool word_from(const std::vector<Place>& chars, int64_t from, bool forward, int32_t limit,
               int64_t* begin, int64_t* end) {
  const int64_t n = int64_t(chars.size());
  if (forward) {
    int64_t i = from + 1;
    while (i < n && !(ascii_word_class(chars[i].code) & 0x01)) ++i;
    if (i >= n) return false;
    *begin = i;
    int64_t last_end = (ascii_word_class(chars[i].code) & 0x04) ? i : -1;
    int32_t count = 1;
    for (int64_t k = i + 1; k < n && count < limit && !chars[k - 1].paragraph_end; ++k, ++count) {
      const uint8_t c = ascii_word_class(chars[k].code);
      if (!(c & 0x02)) {
        if (c & 0x04) last_end = k;  // '!' and '?' close the word they end
        break;
      }
      if (c & 0x04) last_end = k;
    }
    *end = last_end >= 0 ? last_end : i;
    return true;
  }
  int64_t i = from - 1;
  while (i >= 0 && !(ascii_word_class(chars[i].code) & 0x04)) --i;
  if (i < 0) return false;
  *end = i;
  int64_t last_start = (ascii_word_class(chars[i].code) & 0x01) ? i : -1;
  int32_t count = 1;
  for (int64_t k = i - 1; k >= 0 && count < limit && !chars[k].paragraph_end; --k, ++count) {
    const uint8_t c = ascii_word_class(chars[k].code);
    if (!(c & 0x02)) break;
    if (c & 0x01) last_start = k;
  }
  *begin = last_start >= 0 ? last_start : i;
  return true;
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

ZkTextEnd end_at(const ZkPtrArray* lines, const Place& p) {
  return ZkTextEnd{line_at(lines, p.line)->number, p.run, p.index};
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

  // The place the step starts from, kept as a run and index across scrolls.
  const ZkTextEnd place = forward || !run_of(r->start) ? r->end : r->start;
  for (int attempt = 0; attempt < 2; ++attempt) {
    uint32_t first = 0, last = 0;
    if (!page_indices(item, &first, &last)) return done(ZK_ERR_GENERAL);
    // The word may run past the displayed lines: scan the composed lines.
    const std::vector<Place> chars = characters(ctx, lines, 0, lines->count - 1);
    int64_t from = run_of(place) ? find(chars, run_of(place), place.offset) : -1;
    if (from < 0) {
      // Nothing selected: from the displayed range's edge.
      if (forward) {
        from = -1;
        for (int64_t i = 0; i < int64_t(chars.size()) && from < 0; ++i)
          if (chars[i].line >= first) from = i;
        from = from < 0 ? int64_t(chars.size()) : from - 1;
      } else {
        from = int64_t(chars.size());
        for (int64_t i = int64_t(chars.size()) - 1; i >= 0; --i)
          if (chars[i].line <= last) {
            from = i + 1;
            break;
          }
      }
    }
    int64_t begin = 0, end = 0;
    const bool any = word_from(chars, from, forward, limit, &begin, &end);
    // A word found off the range counts only once scrolled to.
    const bool on_range = any && (forward ? chars[begin].line <= last : chars[end].line >= first);
    if (!any || (!on_range && !repeat)) {
      if (attempt == 0 && repeat) {
        int32_t scrolled = 0;
        if (lay_range_scroll_line(ctx, d, forward ? 1 : 0, &scrolled) != ZK_OK) return done(ZK_ERR_GENERAL);
        if (scrolled) continue;
      }
      return done(ZK_OK);
    }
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
    const ZkTextEnd word_start = end_at(lines, chars[begin]);
    const ZkTextEnd word_end = end_at(lines, chars[end]);
    r->start = forward ? word_start : word_end;
    r->end = forward ? word_end : word_start;
    for (int64_t i = begin; i <= end; ++i)
      if (lay_node_set_highlight(chars[i].run, chars[i].index < 0 ? -1 : chars[i].index, 1) != ZK_OK)
        return done(ZK_ERR_GENERAL);
    // Scroll line by line until the word is displayed.
    scroll_to(ctx, d, item, forward ? chars[end].line : chars[begin].line);
    *found = 1;
    return done(ZK_OK);
  }
  return done(ZK_OK);
}
