// A piece of book text composed into measured glyph runs on the lines of a
// flow, broken under the Japanese line-breaking rules: characters that may
// not begin or end a line, punctuation that hangs past the line end, dash
// pairs and words that stay whole.
#include <cstring>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// The glyph array and its buffers may not reach this many bytes.
constexpr int64_t kGlyphBytes = 307200;
// Codes and lengths of pieces up to this size go into the scratch area.
constexpr int64_t kScratchCodeBytes = 7680;
constexpr uint32_t kAbortPollEvery = 128;
constexpr int32_t kGroupLineLimit = 10000;
constexpr int32_t kBackOffRounds = 20;
constexpr int32_t kBackOffChars = 2;

bool half_width(uint32_t c) {
  return c <= 126 || c == 165 || c == 8254 || (c >= 0xFF61 && c <= 0xFF9F);
}

bool dash(uint16_t c) {
  return c == 0x2014 || c == 0x2015 || c == 0x2026 || c == 0x2500 || c == 0x2501;
}

bool word_code(ZkEngineContext* ctx, int32_t code) {
  return code >= 0 && obj_break_class(ctx, static_cast<uint16_t>(code), 0) != 0;
}

bool sorted_has(const uint16_t* set, uint32_t count, uint16_t c) {
  uint32_t lo = 0, hi = count;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (set[mid] == c) return true;
    if (set[mid] < c)
      lo = mid + 1;
    else
      hi = mid;
  }
  return false;
}

// The built-in set and the book's own additions of one rule.
struct Rule {
  const RuleSet16* builtin;
  const uint16_t* book;
  uint32_t book_count;
  bool has(uint16_t c) const {
    return (builtin->chars && sorted_has(builtin->chars, builtin->count, c)) ||
           (book && sorted_has(book, book_count, c));
  }
};

uint8_t seq_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool sjis_lead(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

struct Piece {
  ZkEngineContext* ctx;
  ZkFlowRecord* flow;
  ZkPtrArray* lines;
  StyleState* style;
  SectionItem* item;
  GlyphRecord* glyphs;
  int32_t count;
  int32_t spacing;
  bool truncated;
  Rule no_start, no_end, hang;
  bool rules_on;
  bool hang_allowed;
  int32_t direction = 0;

  RunList& runs() { return style->line->runs; }
  int32_t used() { return runs().pen; }
  int32_t limit() { return runs().measure_end; }
  bool line_has_nodes() { return runs().items.count > 0; }
};

// Builds one run from the glyphs first..last and adds it to the current line.
int run_emit(Piece& p, int32_t first, int32_t last, int32_t extent, int32_t height, int32_t flag) {
  if (first > last) return ZK_OK;
  ZkEngineContext* ctx = p.ctx;
  int32_t pen = 0;
  for (int32_t i = first; i <= last; ++i) {
    p.glyphs[i].inline_pos = eng_saturate16(pen);
    pen += p.glyphs[i].advance + p.spacing;
  }
  auto* run = reinterpret_cast<TextRunNode*>(doc_node_new(ctx, NODE_TEXT_RUN));
  if (!run) return ZK_ERR_GENERAL;
  if (doc_run_create(ctx, run, &p.glyphs[first], &p.glyphs[last]) != ZK_OK ||
      doc_run_set_font(ctx, &run->base, p.style->font) != ZK_OK) {
    doc_node_free(ctx, &run->base);
    return ZK_ERR_GENERAL;
  }
  run->base.inline_extent = eng_saturate16(extent);
  if (height > run->base.cross_extent) run->base.cross_extent = eng_saturate16(height);
  // The descent character entries carry (ruby bases among them): text and
  // bases on one line then share a baseline.
  run->base.baseline_shift = eng_saturate16(-int32_t{run->base.cross_extent});
  if (RefNode168* chain = p.style->boxes) {
    ++chain->count;
    run->base.chain = chain;
    // Every open element, not only the innermost, knows where it starts.
    for (RefNode168* c = chain; c; c = c->next) {
      if (!c->start_run) c->start_run = run;
      c->end_run = run;
    }
  }
  run->base.owner = p.style->owner;
  run->base.flags |= flag;
  RunList& runs = p.runs();
  if (doc_runlist_add_node(ctx, &runs, &run->base) != ZK_OK) {
    doc_node_free(ctx, &run->base);
    return ZK_ERR_GENERAL;
  }
  LineRecord* line = p.style->line;
  if (line->text_first < 0) line->text_first = run->base.start;
  line->text_last = run->base.start + run->base.length;
  return ZK_OK;
}

// Where a line's first run begins in the text; -1 for a line without runs.
int32_t first_start(const void* item) {
  const auto* line = static_cast<const LineRecord*>(item);
  if (!line || line->runs.items.count == 0) return -1;
  return static_cast<const ContentNode*>(line->runs.items.items[0])->start;
}

// Finishes the current line (block metrics, break rules; an unfinished
// line keeps its runs unplaced) and moves to the next one, made when the
// array has none.
int line_advance(Piece& p) {
  LineRecord* line = p.style->line;
  if (line && lay_line_finish(p.ctx, p.flow, line, &line->runs, p.lines, static_cast<uint32_t>(p.direction)) != ZK_OK)
    return ZK_ERR_GENERAL;
  line = p.style->line;
  // The rules may have pushed the line's last characters on to a new line:
  // the text goes on behind them. The current line is nearly always the
  // last, so the search runs from the end.
  // A long row of marks that may not begin a line can have been pushed on
  // over several lines: the text goes on behind the last of them, not in
  // front of the text moved to the lines after the first.
  const uint32_t n = p.lines->count;
  if (line && n > 1 && p.lines->items[n - 1] != line)
    for (uint32_t i = n - 1; i-- > 0;)
      if (p.lines->items[i] == line) {
        uint32_t at = i + 1;
        while (at + 1 < n && !(static_cast<const LineRecord*>(p.lines->items[at])->runs.flags & 0x8000) &&
               first_start(p.lines->items[at + 1]) > first_start(p.lines->items[at]) &&
               first_start(p.lines->items[at]) >= 0)
          ++at;
        p.style->line = static_cast<LineRecord*>(p.lines->items[at]);
        return ZK_OK;
      }
  int32_t number =
      line && line->number != kLineUnnumbered ? line->number + 1 : static_cast<int32_t>(p.lines->count);
  LineRecord* next = nullptr;
  return lay_line_new_append(p.ctx, &next, p.lines, number, p.style) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// The pending run [first, end) with its extent and height.
struct Pending {
  int32_t first = 0;
  int32_t extent = 0;
  int32_t height = 0;
  void take(const Piece& p, int32_t i) {
    extent += p.glyphs[i].width + p.spacing;
    if (p.glyphs[i].height > height) height = p.glyphs[i].height;
  }
  void restart(const Piece& p, int32_t from, int32_t end) {
    first = from;
    extent = 0;
    height = 0;
    for (int32_t i = from; i < end; ++i) take(p, i);
  }
};

int flush(Piece& p, Pending& pend, int32_t end, int32_t flag = 0) {
  Pending run;
  run.restart(p, pend.first, end);
  int r = run_emit(p, pend.first, end - 1, run.extent, run.height, flag);
  pend.restart(p, end, end);
  return r;
}

// Glyphs b - 1 and b belong to one Latin word or number.
bool in_word(const Piece& p, int32_t b) {
  return p.glyphs[b - 1].word_group && p.glyphs[b - 1].word_group == p.glyphs[b].word_group;
}

bool breakable(const Piece& p, int32_t b) {
  const uint16_t before = p.glyphs[b - 1].code, after = p.glyphs[b].code;
  if (dash(before) && before == after) return false;
  if (in_word(p, b)) return false;
  if (!p.rules_on) return true;
  return !p.no_start.has(after) && !p.no_end.has(before);
}

// Glyphs b - 1 and b are both marks that may not begin a line ("。」"):
// they go down together.
bool in_marks(const Piece& p, int32_t b) {
  return p.rules_on && p.no_start.has(p.glyphs[b - 1].code) && p.no_start.has(p.glyphs[b].code);
}

// Where the line breaks when glyph b does not fit: moved back while the
// rules forbid the break there, at most two characters and 20 rounds (a
// word or a row of closing marks backed over whole counts as one
// character); when no break is allowed, at b.
int32_t break_point(Piece& p, const Pending& pend, int32_t b) {
  const int32_t lowest = p.line_has_nodes() ? pend.first : pend.first + 1;
  int32_t at = b;
  for (int32_t round = 0, moved = 0; round < kBackOffRounds; ++round) {
    if (at < 1 || breakable(p, at)) return at < 1 ? b : at;
    if (moved == kBackOffChars || at - 1 < lowest) break;
    --at;
    ++moved;
    while (at >= 1 && at - 1 >= lowest && (in_word(p, at) || in_marks(p, at))) --at;
    if (at >= 1 && in_word(p, at)) break;  // the word began on the line before the pending text
  }
  return b;
}

// A character that may not begin a line arrives at the start of a new line:
// the last character of the previous line (a dash pair whole) comes along.
int pull_back(Piece& p, uint16_t code) {
  if (!p.rules_on || !p.no_start.has(code) || p.line_has_nodes() || p.lines->count < 2) return ZK_OK;
  auto* prev = static_cast<LineRecord*>(p.lines->items[p.lines->count - 2]);
  if (!prev || prev->runs.items.count == 0) return ZK_OK;
  auto* last = static_cast<ContentNode*>(prev->runs.items.items[prev->runs.items.count - 1]);
  if (last->kind != NODE_TEXT_RUN) return ZK_OK;
  auto* run = reinterpret_cast<TextRunNode*>(last);
  int32_t take = 1;
  if (run->glyph_count >= 3) {
    uint16_t a = static_cast<uint16_t>(run->glyphs[run->glyph_count - 2].code);
    uint16_t b = static_cast<uint16_t>(run->glyphs[run->glyph_count - 1].code);
    if (dash(a) && a == b) take = 2;
  }
  // A Latin word or number comes along whole.
  while (take < run->glyph_count && word_code(p.ctx, run->glyphs[run->glyph_count - take].code) &&
         word_code(p.ctx, run->glyphs[run->glyph_count - take - 1].code))
    ++take;
  if (run->glyph_count <= take) return ZK_OK;
  TextRunNode* piece = doc_run_split(p.ctx, run, run->glyph_count - take);
  if (!piece) return ZK_ERR_GENERAL;
  prev->runs.pen = static_cast<int16_t>(prev->runs.pen - piece->base.inline_extent);
  prev->text_last = run->base.start + run->base.length;
  if (doc_runlist_add_node(p.ctx, &p.runs(), &piece->base) != ZK_OK) {
    doc_node_free(p.ctx, &piece->base);
    return ZK_ERR_GENERAL;
  }
  p.style->line->text_first = piece->base.start;
  return ZK_OK;
}

// The start edges of the inline elements that open in front of the
// pending run: none once a run of the same elements stands on the line.
int32_t lead_extra(Piece& p) {
  const ZkPtrArray& nodes = p.runs().items;
  const auto* prev = nodes.items && nodes.count ? static_cast<const ContentNode*>(nodes.items[nodes.count - 1]) : nullptr;
  return doc_chain_lead_extra(p.style->boxes, prev ? prev->chain : nullptr, nullptr);
}

bool fits(Piece& p, const Pending& pend, int32_t extent) {
  return int64_t(p.used()) + lead_extra(p) + pend.extent + extent - 1 <= p.limit();
}

// The host draws a narrow character in a cell of at least the font's half
// width: a letter narrower than that reaches past its advance by the rest,
// and at a line's end that rest must fit too, or the cell is cut.
int32_t cell_overhang(const Piece& p, int32_t i) {
  return lay_cell_overhang_of(p.glyphs[i].code, p.glyphs[i].width, p.style->font);
}

// The end edges of the inline elements the piece stands in: the piece's
// last glyph must leave room for them, or a closing border passes the
// line's end.
int32_t trail_extra(const Piece& p, int32_t i) {
  return i == p.count - 1 ? doc_chain_end_extra(p.style->boxes) : 0;
}

// Glyph i fits behind the pending run, its whole cell inside the line.
bool glyph_fits(Piece& p, const Pending& pend, int32_t i) {
  return fits(p, pend, p.glyphs[i].width + cell_overhang(p, i) + trail_extra(p, i));
}

// Places the word group [i, j] whole: on this line when it fits, else it
// starts the next; a group longer than a line is cut by characters.
int place_group(Piece& p, Pending& pend, int32_t i, int32_t j) {
  int64_t extent = 0;
  for (int32_t k = i; k <= j; ++k) extent += p.glyphs[k].width + p.spacing;
  extent += cell_overhang(p, j) + trail_extra(p, j);
  if (extent > 0x7FFF) extent = 0x7FFF;
  if (fits(p, pend, static_cast<int32_t>(extent) - p.spacing)) {
    for (int32_t k = i; k <= j; ++k) pend.take(p, k);
    return ZK_OK;
  }
  if (p.line_has_nodes() || pend.extent > 0) {
    int32_t b = break_point(p, pend, i);
    if (flush(p, pend, b) != ZK_OK || line_advance(p) != ZK_OK) return ZK_ERR_GENERAL;
    pend.restart(p, b, i);
    if (fits(p, pend, static_cast<int32_t>(extent) - p.spacing)) {
      for (int32_t k = i; k <= j; ++k) pend.take(p, k);
      return ZK_OK;
    }
  }
  int32_t lines = 0;
  for (int32_t k = i; k <= j; ++k) {
    if (!glyph_fits(p, pend, k) && (pend.extent > 0 || p.line_has_nodes())) {
      if (++lines > kGroupLineLimit) return ZK_ERR_GENERAL;
      if (flush(p, pend, k) != ZK_OK || line_advance(p) != ZK_OK) return ZK_ERR_GENERAL;
    }
    pend.take(p, k);
  }
  return ZK_OK;
}

// Glyph i does not fit on a line that holds something: it hangs, or the
// line breaks at the allowed point before it.
int overflow(Piece& p, Pending& pend, int32_t i, bool* hung) {
  *hung = false;
  const GlyphRecord& g = p.glyphs[i];
  if (p.rules_on && p.hang_allowed && !(p.runs().flags & 0x80) && p.hang.has(g.code) &&
      int64_t(p.used()) + pend.extent <= p.limit()) {
    int32_t room = 0;
    if (lay_objplace_hang_room(p.ctx, p.item, p.flow->object_place, &room) != ZK_OK) room = 0;
    if (int64_t(room) * 2 >= g.width) {
      pend.take(p, i);
      p.runs().hang_room = eng_saturate16(int64_t(p.used()) + pend.extent - p.spacing - 1 - p.limit());
      *hung = true;
      return flush(p, pend, i + 1) == ZK_OK && line_advance(p) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
    }
  }
  int32_t b = break_point(p, pend, i);
  if (flush(p, pend, b) != ZK_OK || line_advance(p) != ZK_OK) return ZK_ERR_GENERAL;
  pend.restart(p, b, i);
  return ZK_OK;
}

int break_lines(Piece& p) {
  Pending pend;
  const bool no_wrap = p.runs().flags & 0x02;
  int32_t i = 0;
  while (i < p.count) {
    const GlyphRecord& g = p.glyphs[i];
    if (no_wrap) {
      // The limit does not count; the text past the 16-bit extent is dropped.
      if (0x8000 - int64_t(pend.extent) - g.width - p.used() - p.item->reserved_extent < 0) break;
      pend.take(p, i++);
      continue;
    }
    if (pend.extent == 0 && pend.first == i && pull_back(p, g.code) != ZK_OK) return ZK_ERR_GENERAL;
    if (g.word_group && !p.truncated) {
      int32_t j = i;
      while (j + 1 < p.count && p.glyphs[j + 1].word_group == g.word_group) ++j;
      if (j > i) {
        if (place_group(p, pend, i, j) != ZK_OK) return ZK_ERR_GENERAL;
        i = j + 1;
        continue;
      }
    }
    if (glyph_fits(p, pend, i) || (!p.line_has_nodes() && pend.extent == 0)) {
      pend.take(p, i++);
      continue;
    }
    bool hung = false;
    if (overflow(p, pend, i, &hung) != ZK_OK) return ZK_ERR_GENERAL;
    if (hung) ++i;
  }
  return flush(p, pend, i);
}

bool measure(ZkEngineContext* ctx, const FontRecord* font, int32_t direction, uint16_t code, int16_t* w,
             int16_t* h) {
  return doc_char_measure(ctx, font, direction, code, w, h) == ZK_OK;
}

struct Buffers {
  ZkEngineContext* ctx;
  DocumentRecord* doc;
  bool scratch = false;
  void* codes_block = nullptr;
  void* glyph_block = nullptr;
  ~Buffers() {
    if (codes_block) eng_pool_free(&ctx->globals->pool, codes_block);
    if (glyph_block) eng_pool_free(&ctx->globals->pool, glyph_block);
    if (scratch) doc->scratch_in_use = 0;
  }
};

int fail_no_memory(ZkEngineContext* ctx) {
  ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return ZK_ERR_GENERAL;
}

}  // namespace

uint32_t doc_text_decode_sjis(uint16_t* codes, uint8_t* lengths, const uint8_t* bytes, uint32_t length) {
  if (!codes || !lengths || !bytes) return 0;
  uint32_t n = 0;
  for (uint32_t at = 0; at < length;) {
    uint8_t cell[3] = {bytes[at], 0, 0};
    if (sjis_lead(bytes[at])) {
      if (length - at < 2) break;  // a lead byte without its trail byte
      cell[1] = bytes[at + 1];
    }
    uint16_t code = 0;
    uint32_t used = eng_sjis_get_char(cell, &code);
    if (used == 0) used = 1;
    codes[n] = code;
    lengths[n] = static_cast<uint8_t>(used);
    ++n;
    at += used;
  }
  codes[n] = 0;
  lengths[n] = 0;
  return n;
}

uint32_t doc_text_decode_utf8(uint16_t* codes, uint8_t* lengths, const uint8_t* bytes, uint32_t length) {
  if (!codes || !lengths || !bytes) return 0;
  uint32_t n = 0;
  for (uint32_t at = 0; at < length;) {
    uint8_t want = seq_length(bytes[at]);
    bool valid = want > 0 && length - at >= want;
    for (uint32_t k = 1; valid && k < want; ++k) valid = (bytes[at + k] & 0xC0) == 0x80;
    uint16_t code = 0xFFFD;
    uint8_t used = valid ? want : 1;
    if (valid && want <= 3) {
      uint8_t cell[4] = {0, 0, 0, 0};
      std::memcpy(cell, bytes + at, want);
      eng_utf8_get_char(cell, &code);
    } else if (valid) {
      code = 0;  // four-byte characters have no 16-bit code: skipped
    }
    codes[n] = code;
    lengths[n] = used;
    ++n;
    at += used;
  }
  codes[n] = 0;
  lengths[n] = 0;
  return n;
}

int doc_text_compose(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, const uint8_t* bytes,
                     int32_t length, int32_t direction, int32_t base_position) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (length == 0) return ZK_OK;
  if (length < 0 || !flow || !lines || !bytes || !ctx->globals->viewer) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  StyleState* style = flow->comp_state ? lay_style_top(flow->comp_state) : nullptr;
  if (!d || !item || !style || !style->font) return ZK_ERR_GENERAL;
  bool sjis;
  if (doc_piece_encoding(d, flow, &sjis) != ZK_OK) return ZK_ERR_GENERAL;

  // Codes and byte lengths: the scratch area for ordinary pieces.
  Buffers buf{ctx, d};
  const int64_t len = length;
  const int64_t code_bytes = 3 * len + 3;
  const int64_t code_room = (code_bytes + 7) & ~int64_t(7);
  uint8_t* codes_at;
  // The scratch area sits inside the document record: start it on 8 bytes.
  const auto skew = static_cast<uint32_t>((8 - reinterpret_cast<uintptr_t>(d->scratch) % 8) % 8);
  uint8_t* const scratch = d->scratch + skew;
  const int64_t scratch_size = int64_t(kDocScratchSize) - skew;
  if (code_bytes <= kScratchCodeBytes && !d->scratch_in_use) {
    d->scratch_in_use = 1;
    buf.scratch = true;
    codes_at = scratch;
  } else {
    if (code_room > 0xFFFFFFFFLL) return fail_no_memory(ctx);
    buf.codes_block = eng_pool_alloc(&ctx->globals->pool, static_cast<uint32_t>(code_room));
    if (!buf.codes_block) return fail_no_memory(ctx);
    codes_at = static_cast<uint8_t*>(buf.codes_block);
  }
  auto* codes = reinterpret_cast<uint16_t*>(codes_at);
  uint8_t* lengths = codes_at + 2 * (len + 1);
  const uint32_t n = sjis ? doc_text_decode_sjis(codes, lengths, bytes, static_cast<uint32_t>(length))
                          : doc_text_decode_utf8(codes, lengths, bytes, static_cast<uint32_t>(length));
  if (n == 0) return ZK_OK;

  // The glyph array: cut where it would reach the limit.
  auto cost = [&](int64_t k) { return k * 24 + ((2 * len + k + 10) & ~int64_t(7)); };
  int64_t keep = n;
  bool truncated = false;
  if (cost(keep) >= kGlyphBytes) {
    truncated = true;
    keep = (kGlyphBytes - 2 * len - 10) / 25;
    if (keep < 0) keep = 0;
    while (keep > 0 && cost(keep) >= kGlyphBytes) --keep;
    while (keep + 1 < n && cost(keep + 1) < kGlyphBytes) ++keep;
    if (keep == 0) return fail_no_memory(ctx);
  }
  GlyphRecord* glyphs;
  if (buf.scratch && code_room + keep * int64_t(sizeof(GlyphRecord)) <= scratch_size) {
    glyphs = reinterpret_cast<GlyphRecord*>(scratch + code_room);
  } else {
    buf.glyph_block = eng_pool_alloc(&ctx->globals->pool, static_cast<uint32_t>(keep * sizeof(GlyphRecord)));
    if (!buf.glyph_block) return fail_no_memory(ctx);
    glyphs = static_cast<GlyphRecord*>(buf.glyph_block);
  }

  // Measuring.
  const uint8_t encoding = sjis ? ENC_SHIFT_JIS : ENC_UTF8;
  int32_t count = 0;
  int64_t offset = 0;
  for (int64_t i = 0; i < keep; offset += lengths[i], ++i) {
    if (i % kAbortPollEvery == 0 && obj_viewer_busy_check(ctx)) {
      if (ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
      return ZK_ERR_GENERAL;
    }
    uint16_t code = codes[i];
    const uint8_t blen = lengths[i];
    if (blen > 3 || (blen == 1 && (code == 0x0A || code == 0x0D))) continue;
    if (blen == 1 && (code == 0x09 || code == 0x00)) code = 0x20;
    GlyphRecord& g = glyphs[count];
    g = GlyphRecord{};
    if (!measure(ctx, style->font, direction, code, &g.width, &g.height)) return ZK_ERR_GENERAL;
    g.advance = g.width;
    g.cross_advance = g.height;
    g.sideways = (direction & 1) && half_width(code) ? 1 : 0;
    g.code = code;
    g.position = static_cast<int32_t>(base_position + offset);
    g.byte_length = blen;
    g.word_group = obj_break_class(ctx, code, encoding);
    ++count;
  }
  if (count == 0) return ZK_OK;
  if (truncated) {
    GlyphRecord& last = glyphs[count - 1];
    last.code = half_width(last.code) ? 0x2D : 0x2026;
    last.word_group = 0;
  }

  Piece p{ctx, flow, lines, style, item, glyphs, count, 0, truncated, {}, {}, {}, false, false};
  p.direction = direction;
  const int16_t gap = lay_run_gap(item, nullptr, static_cast<uint32_t>(direction));
  if (gap & 0x8000) return ZK_ERR_GENERAL;
  p.spacing = gap;
  const RuleSetRecord& rules = flow->rules;
  const ZkStringTriple16& book = flow->strings16;
  p.no_start = Rule{&rules.start_forbidden, book.parts[0].units, book.parts[0].length};
  p.no_end = Rule{&rules.end_forbidden, book.parts[1].units, book.parts[1].length};
  p.hang = Rule{&rules.hanging, book.parts[2].units, book.parts[2].length};
  p.rules_on = rules.rule_state == 2;
  p.hang_allowed = rules.rules_enabled != 0;
  if (!style->line && line_advance(p) != ZK_OK) return ZK_ERR_GENERAL;
  return break_lines(p);
}

int doc_char_measure(ZkEngineContext* ctx, const FontRecord* font, int32_t direction, uint32_t code, int16_t* w,
                     int16_t* h) {
  if (!font || !w || !h) return ZK_ERR_GENERAL;
  const bool half = code <= 0xFFFF && half_width(static_cast<uint16_t>(code));
  if (font->name_kind == 2) {
    uint32_t box = obj_char_box(ctx, font, (direction & 1) ? 0u : 1u, code);
    if (!box) return ZK_ERR_GENERAL;
    *w = static_cast<int16_t>(box & 0xFFFF);
    *h = static_cast<int16_t>(box >> 16);
    return ZK_OK;
  }
  // Narrow characters are measured by the host as the entries measure them.
  if (half) {
    if (const uint32_t box = obj_char_box(ctx, font, (direction & 1) ? 0u : 1u, code)) {
      *w = static_cast<int16_t>(box & 0xFFFF);
      *h = static_cast<int16_t>(box >> 16);
      return ZK_OK;
    }
  }
  *w = half ? font->metrics[1] : font->metrics[0];
  *h = font->metrics[0];
  return ZK_OK;
}
