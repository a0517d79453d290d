// Plain-text flows: a Shift_JIS file read through a window, cut into source
// lines, with bracket ruby turned into the elements a marked-up book has.
#include <algorithm>
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// A CR, an LF or the pair CR LF ends a source line; measure and lay_plain_line_start both take the
// pair as one break.
constexpr uint8_t kCR = 0x0D;
constexpr uint8_t kLF = 0x0A;

// The two ranges leave out 0xA0 to 0xDF, which this code takes as one-byte characters.
bool is_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A busy check that is not zero counts as an abort. Callers answer it with the general error, so
// the viewer's abort_status is what tells an abort from other failures.
bool aborted(ZkEngineContext* ctx) {
  if (obj_viewer_busy_check(ctx) == 0) return false;
  if (ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
  return true;
}

// The end is exclusive and computed in 64 bits, so adding fill cannot overflow. An empty window
// gives -1, which stops a forward scan at once.
int64_t window_end(const PlainTextSource* s) { return s->window_pos < 0 ? -1 : int64_t{s->window_pos} + s->fill; }

// The range is half open: with window_pos 100 and fill 50, offsets 100 to 149 are held and 150 is
// not.
bool holds(const PlainTextSource* s, int64_t offset) {
  return s->window_pos >= 0 && offset >= s->window_pos && offset < window_end(s);
}

// There is no range check here, so holds must be true for the offset first. The index counts from
// window_pos, which changes with a reload.
uint8_t byte_at(const PlainTextSource* s, int64_t offset) { return s->buffer[offset - s->window_pos]; }

// Loads the window so that it holds offset, starting there when it can.
int hold(ZkEngineContext* ctx, PlainTextSource* s, int64_t offset) {
  // Near the end of a file the loaded window begins before offset, so later code must subtract
  // window_pos and not take offset as index 0.
  if (holds(s, offset)) return ZK_OK;
  if (offset < 0 || offset >= lay_plain_size(s)) return ZK_ERR_GENERAL;
  return lay_plain_load_window(ctx, s, static_cast<int32_t>(offset));
}

// These fields are file offsets, and -1 means unset because 0 is a valid position.
void clear_ruby(PlainTextSource* s) {
  s->ruby_text = s->ruby_end = s->base_explicit = s->base_implicit = s->kanji_run = -1;
}

// Built-in sets, as Shift_JIS text (ASCII as single bytes).
constexpr char kStartForbidden[] =
    "\x2C\x2E\x3A\x3B\x3F\x21\x2D\x29\x7D\x5D\x3E\x2B\x2D\x20\x82\x9F\x82\xA1\x82\xA3\x82\xA5\x82\xA7\x82\xC1"
    "\x82\xE1\x82\xE3\x82\xE5\x82\xEC\x83\x40\x83\x42\x83\x44\x83\x46\x83\x48\x83\x62\x83\x83\x83\x85\x83\x87"
    "\x83\x8E\x83\x95\x83\x96\x81\x40\x81\x41\x81\x42\x81\x43\x81\x44\x81\x45\x81\x46\x81\x47\x81\x48\x81\x49"
    "\x81\x5B\x81\x66\x81\x68\x81\x6A\x81\x6C\x81\x6E\x81\x70\x81\x72\x81\x74\x81\x76\x81\x78\x81\x7A\x81\x52"
    "\x81\x53\x81\x54\x81\x55\x81\x58\x81\x5E\x81\x7B\x81\x7C\x81\x7D\x81\x7E\x81\x80\x81\x81\x81\x82\x81\x83"
    "\x81\x84\x81\x85\x81\x86\x81\x87\x81\x88\x81\x8B\x81\x8C\x81\x8E\x81\x93\x81\x95";
constexpr char kEndForbidden[] =
    "\x28\x7B\x5B\x3C\x5C\x5C\x24\x40\x81\x65\x81\x67\x81\x69\x81\x6B\x81\x6D\x81\x6F\x81\x71\x81\x73\x81\x75"
    "\x81\x77\x81\x79\x81\x8F\x81\x90\x81\x91\x81\x92\x81\x97\x81\x5F";
constexpr char kHanging[] = "\x2C\x2E\x20\x81\x41\x81\x42\x81\x43\x81\x44\x81\x40";

int append_set(ZkEngineContext* ctx, const char* text, uint32_t length, RuleSet16* set) {
  return lay_wstr_append_sjis(ctx, reinterpret_cast<const uint8_t*>(text), length, &set->chars, &set->count);
}

// Where a line break lies from pos on in the window, or -1.
int64_t break_in_window(const PlainTextSource* s, int64_t from) {
  // Bytes are scanned singly without pairing lead and trail: a Shift_JIS trail byte is 0x40 or
  // above, so it can't pass for CR or LF.
  for (int64_t i = from; i < window_end(s); ++i) {
    const uint8_t b = byte_at(s, i);
    if (b == kCR || b == kLF) return i;
  }
  return -1;
}

// Makes the window hold the source line from pos whole (up to the piece
// limit); answers where the line's text ends.
int hold_line(ZkEngineContext* ctx, PlainTextSource* s, int64_t* out_end) {
  const int64_t size = lay_plain_size(s);
  const int64_t pos = s->pos;
  if (int r = hold(ctx, s, pos); r != ZK_OK) return r;
  // Each turn answers or improves the window: it first moves the window to begin at pos, and only
  // when that is not enough makes the buffer larger.
  for (;;) {
    const int64_t found = break_in_window(s, pos);
    if (found >= 0) return *out_end = found, ZK_OK;
    // The last line of a text may have no break; it then ends at the size.
    if (window_end(s) >= size) return *out_end = size, ZK_OK;
    if (pos != s->window_pos) {
      if (int r = lay_plain_load_window(ctx, s, static_cast<int32_t>(pos)); r != ZK_OK) return r;
      continue;
    }
    if (s->fill >= kPlainPieceMax || s->buffer_size >= size) {
      // A very long line: this piece ends at the last character start.
      int64_t end = window_end(s);
      int64_t at = pos;
      while (at < end) {
        // Stepping by whole characters from pos keeps a pair together. With pos 0, end 5 and lead
        // bytes at 0, 2 and 4, the last step would reach 6, so the piece ends at 4.
        const int64_t next = at + (is_lead(byte_at(s, at)) ? 2 : 1);
        if (next > end) break;
        at = next;
      }
      // If not even one character fits, the raw window end is given, so that the piece is not
      // empty.
      return *out_end = at > pos ? at : end, ZK_OK;
    }
    // Grow the window by its initial size, never past the file or the piece limit.
    const uint64_t step = s->grow_step ? s->grow_step : 8192;
    // With a buffer and step of 8192 the next size is 16384, but a file of 10000 bytes stops it at
    // 10000, and kPlainPieceMax caps both.
    const uint64_t want = std::min<uint64_t>({uint64_t{s->buffer_size} + step, uint64_t(size), kPlainPieceMax});
    // The result goes to a local first, so on failure s->buffer and buffer_size still describe the
    // old block.
    auto* grown = static_cast<uint8_t*>(eng_pool_realloc(&ctx->globals->pool, s->buffer, static_cast<uint32_t>(want)));
    if (!grown) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_NO_MEMORY;
    }
    s->buffer = grown;
    s->buffer_size = static_cast<uint32_t>(want);
    // Marks the window as empty until the larger buffer has been filled from pos.
    s->window_pos = -1;
    if (int r = lay_plain_load_window(ctx, s, static_cast<int32_t>(pos)); r != ZK_OK) return r;
  }
}

// The synthetic elements handed to the ruby and line-break handlers.
struct Synthetic {
  // Stands in for the parser: it carries the state the markup handlers expect, with an attribute
  // list that holds just the closing null. The handlers' outcome is read from MarkupErrorWord
  // through failed(), so users zero that word before the calls and again after reading it.
  ZkEngineContext* ctx;
  MarkupParseState state{};
  const char* no_attributes[1] = {nullptr};
  Synthetic(ZkEngineContext* c, ZkFlowRecord* flow, ZkPtrArray* lines) : ctx(c) {
    state.builder = flow;
    state.encoding = ENC_SHIFT_JIS;
    state.lines = lines;
  }
  bool failed() const { return ctx->globals->MarkupErrorWord != 0; }
};

// Replays one bracket ruby as handler calls: group start, base, reading, group end. For a bar at
// 0, base at 2 to 6, opening bracket at 6, reading at 8 to 12 and closing bracket at 12, base is
// 2, base_end 6, ruby_text 8 and ruby_end 12. All of it must still lie in the window, since the
// text pointers are formed without a check.
int compose_ruby(ZkEngineContext* ctx, PlainTextSource* s, ZkFlowRecord* flow, ZkPtrArray* lines, int64_t base,
                 int64_t base_end) {
  Synthetic syn(ctx, flow, lines);
  ctx->globals->MarkupErrorWord = 0;
  // The elements keep the address of these contexts as user data, so both must outlive the
  // elements made from them.
  PlainElementContext first{}, second{};
  void* element = nullptr;
  if (lay_plain_element_begin(ctx, &element, &first, flow, lines, static_cast<int32_t>(base)) != ZK_OK)
    return ZK_ERR_GENERAL;
  int r = ZK_OK;
  syn.state.base_position = static_cast<int32_t>(base);
  doc_elem_ruby_start(ctx, &syn.state, "r", syn.no_attributes);
  // Bracket ruby always stands as a group beside its base, in either
  // writing direction.
  if (StyleState* top = lay_style_top(flow->comp_state); top && !syn.failed()) top->ruby_mode &= ~0x01;
  doc_elem_rbase_start(ctx, &syn.state, "z", syn.no_attributes);
  // The text goes the way the entry's text mode says: a ruby group's base
  // and reading, or base and reading inline where ruby shows inline.
  doc_markup_text(ctx, &syn.state, reinterpret_cast<const char*>(s->buffer + (base - s->window_pos)),
                  static_cast<uint32_t>(base_end - base));
  syn.state.base_position = static_cast<int32_t>(base_end);
  doc_elem_rbase_end(ctx, &syn.state, "z");
  // The base's element is released here because the same pointer then takes the reading's element.
  eng_element_free(ctx, static_cast<ZkElement*>(element));
  if (r == ZK_OK && lay_plain_element_begin(ctx, &element, &second, flow, lines, s->ruby_text) != ZK_OK)
    return ZK_ERR_GENERAL;
  doc_elem_rtop_start(ctx, &syn.state, "a", syn.no_attributes);
  syn.state.base_position = s->ruby_text;
  doc_markup_text(ctx, &syn.state, reinterpret_cast<const char*>(s->buffer + (s->ruby_text - s->window_pos)),
                  static_cast<uint32_t>(s->ruby_end - s->ruby_text));
  syn.state.base_position = s->ruby_end;
  doc_elem_rtop_end(ctx, &syn.state, "a");
  // The closing bracket is a two-byte character, so the group ends two bytes after the reading.
  syn.state.base_position = s->ruby_end + 2;
  doc_elem_ruby_end(ctx, &syn.state, "r");
  if (r == ZK_OK) eng_element_free(ctx, static_cast<ZkElement*>(element));
  if (syn.failed()) r = ZK_ERR_GENERAL;
  // The error has been moved into r; clearing the word keeps it from being seen by later handler
  // calls.
  ctx->globals->MarkupErrorWord = 0;
  return r;
}

// Closes a source line through the same handlers a marked-up break uses. They may put another line
// on top of the style stack, so the caller must fetch the top again afterwards.
int compose_break(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, int64_t at) {
  Synthetic syn(ctx, flow, lines);
  ctx->globals->MarkupErrorWord = 0;
  PlainElementContext context{};
  void* element = nullptr;
  if (lay_plain_element_begin(ctx, &element, &context, flow, lines, static_cast<int32_t>(at)) != ZK_OK)
    return ZK_ERR_GENERAL;
  syn.state.base_position = static_cast<int32_t>(at);
  doc_elem_br_start(ctx, &syn.state, "b", syn.no_attributes);
  doc_elem_br_end(ctx, &syn.state, "b");
  eng_element_free(ctx, static_cast<ZkElement*>(element));
  const int r = syn.failed() ? ZK_ERR_GENERAL : ZK_OK;
  ctx->globals->MarkupErrorWord = 0;
  return r;
}

// Measures a segment from pos that ends no later than limit.
int measure(ZkEngineContext* ctx, PlainTextSource* s, int64_t limit) {
  const int64_t size = lay_plain_size(s);
  const int64_t pos = s->pos;
  s->seg_len = 0;
  s->seg_ended = 0;
  if (pos >= size) return s->seg_ended = 1, ZK_OK;
  if (int r = hold(ctx, s, pos); r != ZK_OK) return r;
  const uint8_t first = byte_at(s, pos);
  if (first == kLF) return s->seg_len = 1, s->seg_ended = 1, ZK_OK;
  if (first == kCR) {
    s->seg_len = 1;
    s->seg_ended = 1;
    if (pos + 1 < size) {
      // A CR may be the last byte of the window. Loading again from pos brings in the byte after
      // it, so a CR LF pair gives one break of length 2 and not two breaks.
      if (!holds(s, pos + 1) && lay_plain_load_window(ctx, s, static_cast<int32_t>(pos)) != ZK_OK)
        return ZK_ERR_GENERAL;
      if (byte_at(s, pos + 1) == kLF) s->seg_len = 2;
    }
    return ZK_OK;
  }
  const bool notation = lay_plain_notation_on(ctx);
  const int64_t end = std::min<int64_t>(limit, window_end(s));
  int64_t at = pos;
  while (at < end) {
    const uint8_t b = byte_at(s, at);
    if (b == kCR || b == kLF) return s->seg_len = static_cast<int32_t>(at - pos), s->seg_ended = 1, ZK_OK;
    if (is_lead(b)) {
      if (at + 1 >= size) {
        // A lead byte that ends the file stands for a line end.
        s->buffer[at - s->window_pos] = kLF;
        return s->seg_len = static_cast<int32_t>(at - pos), s->seg_ended = 1, ZK_OK;
      }
      // A lead byte before a line end is a broken character of one byte.
      if (at + 1 >= end && holds(s, at + 1) && (byte_at(s, at + 1) == kCR || byte_at(s, at + 1) == kLF)) {
        s->kanji_run = -1;
        ++at;
        continue;
      }
      // The limit cuts this character in two, so it is left for the next piece.
      if (at + 1 >= end) break;
      const uint8_t trail = byte_at(s, at + 1);
      if (trail == kCR || trail == kLF) {
        s->kanji_run = -1;
        ++at;
        continue;
      }
      const uint16_t c = static_cast<uint16_t>(b << 8 | trail);
      if (notation) {
        const int mark = lay_plain_ruby_mark(ctx, c);
        if (mark == 0 && lay_plain_is_kanji(c)) {
          // Only the first kanji of a run sets the start. An opening bracket does not reset it,
          // because the run is read just below as the implicit base.
          if (s->kanji_run < 0) s->kanji_run = static_cast<int32_t>(at);
        } else if (mark != 2) {
          s->kanji_run = -1;
        }
        if (mark == 1) {
          // The base starts after the two-byte bar. A reading opened earlier is dropped, since a
          // bar begins a new notation.
          s->base_explicit = static_cast<int32_t>(at + 2);
          s->ruby_text = -1;
        } else if (mark == 2) {
          s->base_implicit = s->kanji_run;
          s->kanji_run = -1;
          s->ruby_text = static_cast<int32_t>(at + 2);
        } else if (mark == 3 && s->ruby_text >= 0) {
          // A base marked by a bar wins over the run of kanji before the bracket.
          const int64_t base = s->base_explicit >= 0 ? s->base_explicit : s->base_implicit;
          // The text before the ruby stops ahead of the bar, so the bar itself is never composed.
          const int64_t before = s->base_explicit >= 0 ? s->base_explicit - 2 : s->base_implicit;
          // Brackets without a base or a reading are ordinary text.
          if (base >= pos && base < s->ruby_text - 2 && s->ruby_text < at) {
            s->ruby_end = static_cast<int32_t>(at);
            s->seg_len = static_cast<int32_t>(before - pos);
            return ZK_OK;
          }
          clear_ruby(s);
        } else if (mark == 3) {
          // A closing bracket with no open reading also cancels a bar that was waiting for one.
          clear_ruby(s);
        }
      }
      at += 2;
      continue;
    }
    // A one-byte character ends a kanji run, so it can't be inside an implicit base.
    s->kanji_run = -1;
    ++at;
  }
  if (at >= size) return s->seg_len = static_cast<int32_t>(at - pos), s->seg_ended = 1, ZK_OK;
  // The piece ends here: an open base waits for the next piece.
  if (s->base_explicit >= 0 && s->base_explicit - 2 > pos)
    return s->seg_len = s->base_explicit - 2 - static_cast<int32_t>(pos), ZK_OK;
  // This is 0 when the limit cuts the very first character; the caller has to move on by itself
  // then.
  s->seg_len = static_cast<int32_t>(at - pos);
  return ZK_OK;
}

}  // namespace

// A size of 0 means the buffer holds the whole text, so fill is the size. The cap exists because
// positions are int32_t.
int32_t lay_plain_size(const PlainTextSource* s) {
  if (!s) return 0;
  return static_cast<int32_t>(s->size ? std::min<uint32_t>(s->size, INT32_MAX) : s->fill);
}

int lay_plain_load_window(ZkEngineContext* ctx, PlainTextSource* s, int32_t offset) {
  if (!ctx || !ctx->globals || !s || !s->buffer) return ZK_ERR_GENERAL;
  const int64_t size = lay_plain_size(s);
  if (!s->file) return s->window_pos == 0 ? ZK_OK : ZK_ERR_GENERAL;  // held whole
  int64_t at = std::max<int32_t>(offset, 0);
  // Pulls the start back so that the window is full: size 10000, buffer 8192 and offset 9000 give
  // a start of 1808, and 9000 is still inside.
  if (at + s->buffer_size > size) at = std::max<int64_t>(size - s->buffer_size, 0);
  const int32_t n = eng_filereader_load(ctx, s, static_cast<uint32_t>(at));
  // A short read counts as failure, and the window is emptied so that stale bytes are not used. On
  // success nothing here sets window_pos or fill, so the reader must.
  if (n < 0 || static_cast<uint32_t>(n) != std::min<uint64_t>(s->buffer_size, size - at)) {
    s->window_pos = -1;
    s->fill = 0;
    return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

// Walks back from offset to the byte after the previous break and makes that pos. The offset may
// equal the size. On failure pos stays as it was.
int lay_plain_line_start(ZkEngineContext* ctx, PlainTextSource* s, int32_t offset, int32_t* out_start) {
  if (out_start) *out_start = 0;
  if (!ctx || !ctx->globals || !s || !s->buffer) return ZK_ERR_GENERAL;
  const int64_t size = lay_plain_size(s);
  if (offset < 0 || offset > size) return ZK_ERR_GENERAL;
  int64_t at = offset;
  int reloads = 0;
  int64_t start = 0;
  // The byte after the one looked at, read before the window moves back:
  // looking ahead again could move the window off the scan and count as
  // a reload, which would cut a CR LF pair at a window's edge.
  int next = -1;
  if (offset < size) {
    if (hold(ctx, s, offset) != ZK_OK) return ZK_ERR_GENERAL;
    next = byte_at(s, offset);
  }
  // In the bytes a, b, CR, LF, c, d, offset 5 stops at the LF and gives 4. Offset 3, on the LF
  // itself, starts with next as LF, so the CR before it is no break and the answer is 0.
  while (at > 0) {
    if (aborted(ctx)) return ZK_ERR_GENERAL;
    const int64_t i = at - 1;
    if (!holds(s, i)) {
      // Only one reload is allowed, which bounds the work on a text without breaks. Past that, the
      // start is a place within the line, not its true beginning.
      if (++reloads > 1) {
        // Too far back: begin at the first single-byte character behind here.
        int64_t k = i + 1;
        if (hold(ctx, s, k) != ZK_OK) return ZK_ERR_GENERAL;
        // The search stops at offset, so the start never lies after the position asked for.
        while (k < offset && holds(s, k) && byte_at(s, k) >= 0x80 && !(byte_at(s, k) >= 0xA0 && byte_at(s, k) <= 0xDF))
          ++k;
        start = k;
        break;
      }
      // Places the window so that it ends just after i: with i 19999 and a buffer of 8192 it
      // starts at 11808, which leaves the most room for going back.
      if (lay_plain_load_window(ctx, s, static_cast<int32_t>(std::max<int64_t>(i + 1 - s->buffer_size, 0))) !=
          ZK_OK)
        return ZK_ERR_GENERAL;
      if (!holds(s, i)) return ZK_ERR_GENERAL;
    }
    const uint8_t b = byte_at(s, i);
    const bool end = b == kLF || (b == kCR && next != kLF);
    if (end) {
      start = at;
      break;
    }
    next = b;
    --at;
  }
  s->pos = static_cast<int32_t>(start);
  // The old segment was measured from another pos and no longer applies.
  s->seg_len = 0;
  s->seg_ended = 0;
  if (out_start) *out_start = s->pos;
  return ZK_OK;
}

// Measures at pos without moving it; the caller adds seg_len. The ruby fields are not cleared
// here, so they carry over from one call to the next.
int lay_plain_measure_segment(ZkEngineContext* ctx, PlainTextSource* s) {
  if (!ctx || !ctx->globals || !s || !s->buffer) return ZK_ERR_GENERAL;
  int64_t end = 0;
  if (s->pos < lay_plain_size(s)) {
    const int32_t saved = s->pos;
    if (int r = hold_line(ctx, s, &end); r != ZK_OK) return r;
    s->pos = saved;
  }
  // At the end of the text, or when pos is on a break, end is not beyond pos, and the window's end
  // serves as the limit.
  return measure(ctx, s, end > s->pos ? end : window_end(s));
}

bool lay_plain_notation_on(ZkEngineContext* ctx) {
  const DocumentRecord* d = eng_current_document(ctx);
  return d && d->style && d->style->ruby_notation != 0 && !d->style->ruby_notation_off;
}

// Expects the lead byte in the high half and the trail byte in the low half, as measure builds it.
// A code between 0x9872 and 0x989F is not counted and so breaks a run.
bool lay_plain_is_kanji(uint16_t c) {
  return (c >= 0x8157 && c <= 0x8159) || (c >= 0x889F && c <= 0x9872) || (c >= 0x989F && c <= 0xEFFC) ||
         (c >= 0xF040 && c <= 0xFCF4);
}

// Answers 1 for the bar before a base, 2 for an opening and 3 for a closing bracket, 0 for other
// characters and -1 without a document style. The mode picks the bracket pair; the bar is the same
// in both.
int lay_plain_ruby_mark(ZkEngineContext* ctx, uint16_t code) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !d->style) return -1;
  const uint8_t mode = d->style->ruby_notation;
  if (mode != 1 && mode != 2) return 0;
  if (code == 0x8162) return 1;
  if (code == (mode == 1 ? 0x8169 : 0x8173)) return 2;
  if (code == (mode == 1 ? 0x816A : 0x8174)) return 3;
  return 0;
}

int lay_plain_source_free(ZkEngineContext* ctx, PlainTextSource* s) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (!s) return ZK_OK;
  // Items go last first, then the reader with its window and path.
  for (uint32_t i = s->items.count; i > 0; --i) eng_pool_free(&ctx->globals->pool, s->items.items[i - 1]);
  s->items.count = 0;
  eng_filereader_free(ctx, s);
  return ZK_OK;
}

// The new element points to the caller's context, which must stay alive until the caller frees the
// element. On failure out_element holds null.
int lay_plain_element_begin(ZkEngineContext* ctx, void** out_element, PlainElementContext* context,
                            ZkFlowRecord* flow, ZkPtrArray* lines, int32_t base_pos) {
  if (out_element) *out_element = nullptr;
  if (!ctx || !ctx->globals || !out_element || !context) return ZK_ERR_GENERAL;
  ZkElement* e = eng_element_new(ctx, nullptr);
  if (!e) return ZK_ERR_GENERAL;
  *context = PlainElementContext{flow, lines, base_pos, e, {0, 0, 0}};
  eng_element_set_user_data(e, context);
  *out_element = e;
  return ZK_OK;
}

// The zeroed record is not yet in its starting state: lay_plain_mark_init also sets the second
// field to the largest int32_t.
PlainTextMark* lay_plain_mark_alloc(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* m = static_cast<PlainTextMark*>(eng_pool_calloc(&ctx->globals->pool, 1, sizeof(PlainTextMark)));
  if (!m) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return m;
}

int lay_plain_mark_init(PlainTextMark* mark) {
  if (!mark) return ZK_ERR_ARGUMENT;
  *mark = PlainTextMark{0, 2147483647, 0};
  return ZK_OK;
}

const char* lay_rules_builtin_sjis(int which, uint32_t* length) {
  const char* text = which == 0 ? kStartForbidden : which == 1 ? kEndForbidden : which == 2 ? kHanging : nullptr;
  // The literal's closing zero is not part of the set, hence the minus one. An unknown index gives
  // null and length 0.
  const uint32_t n = which == 0   ? sizeof kStartForbidden - 1
                     : which == 1 ? sizeof kEndForbidden - 1
                     : which == 2 ? sizeof kHanging - 1
                                  : 0;
  if (length) *length = n;
  return text;
}

int lay_rules_build_builtin(ZkEngineContext* ctx, ZkFlowRecord* flow) {
  if (!ctx || !ctx->globals || !flow) return ZK_ERR_GENERAL;
  // A state other than 0 means the flow has its sets, so the call can be repeated for each line
  // without adding them twice.
  if (flow->rules.rule_state != 0) return ZK_OK;
  RuleSetRecord& r = flow->rules;
  if (append_set(ctx, kStartForbidden, sizeof kStartForbidden - 1, &r.start_forbidden) != ZK_OK ||
      append_set(ctx, kEndForbidden, sizeof kEndForbidden - 1, &r.end_forbidden) != ZK_OK ||
      append_set(ctx, kHanging, sizeof kHanging - 1, &r.hanging) != ZK_OK)
    return ZK_ERR_GENERAL;
  r.rule_state = 2;
  return ZK_OK;
}

// Composes one source line, or one piece of a very long one, and leaves pos after it. The line is
// brought into the window, measure cuts it up, text goes to lay_text_append and rubies to
// compose_ruby, and a break closes it. The caller repeats this while pos is below the size; a call
// at the end is an error.
int lay_plain_compose_line(ZkEngineContext* ctx, PlainTextSource* s, ZkFlowRecord* flow, ZkPtrArray* lines,
                           uint32_t mode) {
  if (!ctx || !ctx->globals || !s || !s->buffer || !flow || !lines || !flow->comp_state) return ZK_ERR_GENERAL;
  StyleState* top = lay_style_top(flow->comp_state);
  if (!top) return ZK_ERR_GENERAL;
  const int64_t size = lay_plain_size(s);
  if (s->pos < 0 || s->pos >= size) return ZK_ERR_GENERAL;
  // A piece of a long line goes on where the last piece ended.
  if (s->spare != s->pos) {
    if (lay_plain_line_start(ctx, s, s->pos, nullptr) != ZK_OK) return ZK_ERR_GENERAL;
  }
  s->spare = 0;
  int64_t end = 0;
  if (int r = hold_line(ctx, s, &end); r != ZK_OK) return r;
  const int64_t begin = s->pos;
  // An empty source line skips the text part but still gets a line record and a break below.
  if (byte_at(s, s->pos) != kCR && byte_at(s, s->pos) != kLF) {
    if (lay_rules_build_builtin(ctx, flow) != ZK_OK) return ZK_ERR_GENERAL;
    clear_ruby(s);
    while (s->pos < end && holds(s, s->pos) && byte_at(s, s->pos) != kCR && byte_at(s, s->pos) != kLF) {
      // With kana at 0, kanji at 2 and 4, an opening bracket at 6, a reading from 8 and its
      // closing bracket at 12, the segment is 2 bytes long, the base runs from 2 to 6, and pos
      // goes on at 14.
      if (measure(ctx, s, end) != ZK_OK) return ZK_ERR_GENERAL;
      if (s->seg_len > 0 && lay_text_append(ctx, flow, lines, s->buffer + (s->pos - s->window_pos), s->seg_len,
                                            static_cast<int32_t>(mode), s->pos) != ZK_OK)
        return ZK_ERR_GENERAL;
      s->pos += s->seg_len;
      const bool ruby = s->ruby_end >= 0;
      if (ruby) {
        const int64_t base = s->base_explicit >= 0 ? s->base_explicit : s->base_implicit;
        if (compose_ruby(ctx, s, flow, lines, base, s->ruby_text - 2) != ZK_OK) return ZK_ERR_GENERAL;
        s->pos = s->ruby_end + 2;
      }
      clear_ruby(s);
      if (aborted(ctx)) return ZK_ERR_GENERAL;
      // No progress was made, so going round again would never end. A ruby right at pos also has
      // length 0, but pos has moved past it.
      if (s->seg_len == 0 && !ruby) break;
    }
  }
  if (s->pos == begin && s->pos < size && holds(s, s->pos) && byte_at(s, s->pos) != kCR &&
      byte_at(s, s->pos) != kLF) {
    // Nothing could be measured (a character cut by the piece limit): the
    // byte goes as text, so that composition always moves on.
    if (lay_text_append(ctx, flow, lines, s->buffer + (s->pos - s->window_pos), 1, static_cast<int32_t>(mode),
                        s->pos) != ZK_OK)
      return ZK_ERR_GENERAL;
    ++s->pos;
  }
  bool piece = false;
  if (s->pos < size && holds(s, s->pos) && (byte_at(s, s->pos) == kCR || byte_at(s, s->pos) == kLF)) {
    if (measure(ctx, s, end) != ZK_OK) return ZK_ERR_GENERAL;
    s->pos += s->seg_len;
  } else if (s->pos < size) {
    piece = true;  // the line goes on in the next piece
    // Lets the next call go on from here; walking back to the line's start would compose the
    // earlier text again.
    s->spare = s->pos;
  }
  // Text and ruby handlers have run since the first fetch, so the top is read anew.
  top = lay_style_top(flow->comp_state);
  LineRecord* open = top->line;
  if (!open) {
    if (lay_line_new_append(ctx, &open, lines, static_cast<int32_t>(lines->count), top) != ZK_OK)
      return ZK_ERR_GENERAL;
    top->line = open;
  }
  if (!piece) {
    // Marks the line that ends a source line; the last line of an unfinished piece does not get
    // the flag.
    open->runs.flags |= 0x8000;
    if (compose_break(ctx, flow, lines, s->pos) != ZK_OK) return ZK_ERR_GENERAL;
    top = lay_style_top(flow->comp_state);
  }
  if (top->line != open) {
    // The break finished the line and opened the next source line's first
    // line, which waits for that line's own composition.
    LineRecord* next = top->line;
    if (next && lines->count && lines->items[lines->count - 1] == next) {
      // The line leaves the list before it is freed, so the list never holds a dead pointer.
      lines->count--;
      lay_line_free(ctx, next);
    }
  } else if (lay_line_finish(ctx, flow, open, &open->runs, lines, mode) != ZK_OK) {
    return ZK_ERR_GENERAL;
  }
  // The line is finished or already freed, so the style state must not keep it; the next call
  // opens its own.
  top->line = nullptr;
  if (lines->count) {
    auto* last = static_cast<LineRecord*>(lines->items[lines->count - 1]);
    // After the last source line the break sits at the size itself, so the offsets are pulled back
    // to the last byte.
    last->text_last = static_cast<int32_t>(std::min<int64_t>(last->text_last, size - 1));
    last->text_first = static_cast<int32_t>(std::min<int64_t>(last->text_first, size - 1));
  }
  return ZK_OK;
}
