// The highlighted characters of the displayed page as a 16-bit string for
// the host (copy, look-up).
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/compose/selectaccess.h"
#include "engine/compose/viewaccess.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

// Walks the lines of the displayed page and copies the characters whose flag bit 0x01 is set into
// the caller's buffer as UTF-16. Writes go through Sink, which keeps the buffer terminated and
// refuses a character that does not fit whole. obj_selected_text empties the buffer and uses one
// Sink for the whole walk. The other entry points append after the string already there, so the
// buffer must hold a terminated string before the call.
constexpr uint16_t kWhiteSquare = 0x25A1;  // stands for characters the fonts lack

// The output with its length kept, so a long selection is not rescanned on
// every append.
struct Sink {
  uint16_t* out;
  uint32_t capacity;  // units, terminator included
  uint32_t length;

  bool put(const uint16_t* units, uint32_t n) {
    // The sum is taken in 64 bits so it cannot wrap, and a refusal leaves the buffer untouched.
    // With capacity 4 and length 2, one unit fits (2 + 1 + 1 = 4) but a surrogate pair does not
    // (5).
    if (uint64_t{length} + n + 1 > capacity) return false;
    for (uint32_t i = 0; i < n; ++i) out[length + i] = units[i];
    length += n;
    out[length] = 0;
    return true;
  }
  bool put_code(uint32_t c) {
    if (c < 0x10000) {
      const uint16_t u = uint16_t(c);
      return put(&u, 1);
    }
    // 0x1F600 becomes 0xD83D 0xDE00. Both halves go in one put, so a full buffer never ends in
    // half a pair.
    const uint16_t pair[2] = {uint16_t(0xD800 | (((c - 0x10000) >> 10) & 0x3FF)), uint16_t(0xDC00 | (c & 0x3FF))};
    return put(pair, 2);
  }
};

Sink sink_of(uint16_t* out, uint32_t capacity) { return Sink{out, capacity, capacity ? eng_wcslen(out) : 0}; }

bool lit(const ContentNode* r) { return r && (r->flags & 0x01); }
bool is_image_char(const ContentNode* r) { return r && (r->kind == 5 || r->kind == 9); }

uint32_t code_of(const ContentNode* r) { return uint32_t(reinterpret_cast<const CharNode*>(r)->code); }

// Children of a group, the base only (a ruby's reading is not text).
// full is set when a character did not fit: later ones must not follow it.
int64_t group_text(Sink& s, int64_t remaining, const ContentNode* group, bool* full) {
  int64_t count = 0;
  // A lit group takes in all its children; otherwise each child needs its own bit.
  const bool whole = lit(group);
  for (uint32_t i = 0; count < remaining && i < zksel::child_count(group); ++i) {
    const ContentNode* c = zksel::child_at(group, i);
    if (!c || !(whole || lit(c))) continue;
    if (c->kind != 2 && !is_image_char(c)) continue;
    if (!s.put_code(c->kind == 2 ? code_of(c) : kWhiteSquare)) {
      *full = true;
      break;
    }
    ++count;
  }
  return count;
}

}  // namespace

int obj_append_code_unit(ZkEngineContext*, uint16_t* out, uint32_t capacity, uint16_t unit, int32_t* out_size) {
  if (!out || !out_size) return ZK_ERR_GENERAL;
  // A unit that does not fit is still ZK_OK; only the size of 0 tells the caller.
  Sink s = sink_of(out, capacity);
  *out_size = s.put(&unit, 1) ? 2 : 0;
  return ZK_OK;
}

int obj_append_run_char(uint16_t* out, uint32_t capacity, const ContentNode* run) {
  if (!out || !run || run->kind != 2) return 0;
  Sink s = sink_of(out, capacity);
  const uint32_t before = s.length;
  if (!s.put_code(code_of(run))) return 0;
  // Bytes, not units: 2 for one unit, 4 for a pair.
  return int((s.length - before) * 2);
}

int obj_append_entry_char(ZkEngineContext*, uint16_t* out, uint32_t capacity, const GlyphEntry* entry) {
  if (!out) return ZK_ERR_GENERAL;
  if (!entry) return 0;
  Sink s = sink_of(out, capacity);
  const uint16_t unit = uint16_t(entry->code);
  return s.put(&unit, 1) ? 2 : 0;
}

int obj_group_selected_text(ZkEngineContext*, uint16_t* out, uint32_t capacity, int32_t remaining,
                            ContentNode* group) {
  if (!out || !group || remaining <= 0) return 0;
  Sink s = sink_of(out, capacity);
  bool full = false;
  return int(group_text(s, remaining, group, &full));
}

int obj_selected_text(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out, uint32_t capacity,
                      int32_t limit) {
  if (!out || capacity == 0) return 0;
  // Terminated before the checks below, so an early return still leaves an empty string.
  out[0] = 0;
  SectionItem* item = zkview::item_of(document);
  const ZkPtrArray* lines = zkview::lines_of(item);
  uint32_t first = 0, last = 0;
  if (!lines || !zksel::page_indices(item, &first, &last) || last < first) return 0;
  const bool links_too = zksel::viewer_type(ctx) == 2;
  Sink s{out, capacity, 0};
  int64_t count = 0;
  for (uint32_t i = first; i <= last && count < limit; ++i) {
    const LineRecord* l = zksel::line_at(lines, i);
    for (uint32_t k = 0; l && k < l->runs.items.count && count < limit; ++k) {
      const ContentNode* r = zkview::run_at(l, k);
      // Runs whose owner is of kind 2 count only for viewer type 2.
      if (!r || (!links_too && zksel::owner_kind(r) == 2)) continue;
      bool full = false;
      if (r->kind == 2 || is_image_char(r)) {
        if (!lit(r)) continue;
        if (!s.put_code(r->kind == 2 ? code_of(r) : kWhiteSquare)) return int(count);
        ++count;
      } else if (const TextRunNode* t = zksel::text_of(r)) {
        for (int32_t g = 0; g < zksel::glyph_count(r) && count < limit; ++g) {
          if (!(t->glyphs[g].flags & 0x01)) continue;
          const uint16_t unit = uint16_t(t->glyphs[g].code);
          if (!s.put(&unit, 1)) return int(count);
          ++count;
        }
      } else if (zksel::is_group(r)) {
        // The group gets only what is left of the limit, so the total cannot pass it.
        count += group_text(s, limit - count, r, &full);
      }
      // Going on could put a one-unit character after a pair that was refused, leaving a gap in
      // the text.
      if (full) return int(count);
    }
  }
  return int(count);
}
