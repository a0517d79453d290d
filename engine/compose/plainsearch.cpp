// Searching a plain-text book on its Shift_JIS source, window by window,
// so that a hit far ahead of what is composed is found without composing.
// With ruby notation on, a source line is matched as the page shows it: a
// base mark and a bracketed reading that make a ruby stand between the
// characters of the line, so they are passed over, and a reading is
// matched on its own.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"

namespace {

constexpr int64_t kSearchWindow = 8192;

bool is_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Reads the source by offset; a window is loaded so that it overlaps the
// one before by the key length, which keeps a match across their boundary
// in one window.
struct Reader {
  ZkEngineContext* ctx;
  PlainTextSource* src;
  int64_t size;
  int64_t overlap;
  bool failed = false;

  bool held(int64_t o) const {
    return src->window_pos >= 0 && o >= src->window_pos && o < int64_t{src->window_pos} + src->fill;
  }
  int get(int64_t o, bool backwards) {
    if (o < 0 || o >= size) return -1;
    if (!held(o)) {
      const int64_t span = std::min<int64_t>(src->buffer_size, kSearchWindow);
      const int64_t at = backwards ? o + overlap + 1 - span : o - overlap;
      if (lay_plain_load_window(ctx, src, static_cast<int32_t>(std::clamp<int64_t>(at, 0, INT32_MAX))) != ZK_OK ||
          !held(o)) {
        failed = true;
        return -1;
      }
    }
    return src->buffer[o - src->window_pos];
  }
  // What the byte at o is: 1 a two-byte character starts there, 0 a
  // single-byte one, 2 the second byte of a two-byte character.
  int kind(int64_t o) {
    int64_t n = 0;
    for (int64_t i = o - 1; i >= 0; --i) {
      const int b = get(i, true);
      if (b < 0 || !is_lead(static_cast<uint8_t>(b))) break;
      ++n;
    }
    if (n % 2) return 2;
    const int b = get(o, false);
    return b >= 0 && is_lead(static_cast<uint8_t>(b)) ? 1 : 0;
  }
  int char_len(int64_t o, bool backwards) {
    const int b = get(o, backwards);
    return b >= 0 && is_lead(static_cast<uint8_t>(b)) && o + 1 < size ? 2 : 1;
  }
};

int key_char_len(const uint8_t* key, int64_t i, int64_t n) { return is_lead(key[i]) && i + 1 < n ? 2 : 1; }

// Compares the key from key byte k0 with the source at p: 1 a whole match,
// 0 none, 2 the source ended first (matched bytes in *out_matched), -1 a
// failure.
int match_at(Reader& r, const PlainSearchState* search, const uint8_t* key, int64_t n, int64_t k0, int64_t p,
             bool backwards, int64_t* out_matched) {
  int64_t k = k0, s = p;
  while (k < n) {
    if (s >= r.size) return *out_matched = k - k0, 2;
    const int kl = key_char_len(key, k, n);
    const int sl = r.char_len(s, backwards);
    uint8_t source[2] = {static_cast<uint8_t>(r.get(s, backwards)), 0};
    if (sl == 2) source[1] = static_cast<uint8_t>(r.get(s + 1, backwards));
    if (r.failed) return -1;
    bool equal = false;
    if (search && search->compare) {
      int32_t eq = 0;
      if (search->compare(1, key + k, kl, source, sl, &eq, 0) != 0) return -1;
      equal = eq != 0;
    } else {
      equal = kl == sl && std::memcmp(key + k, source, static_cast<size_t>(kl)) == 0;
    }
    if (!equal) return 0;
    k += kl;
    s += sl;
  }
  return 1;
}

// What both directions do first: outputs cleared, the partial count taken
// over, the key's length and the source's size; done = 1 when there is
// nothing to search.
struct Start {
  int64_t taken = 0;
  int64_t size = 0;
  int64_t n = 0;
};
int begin(ZkEngineContext* ctx, PlainTextSource* source, const uint8_t* key, int32_t* out_pos, int32_t* out_partial,
          int32_t* io_matched, uint32_t flags, Start* out) {
  if (!ctx || !ctx->globals || !source || !source->buffer || !key || !out_pos || !out_partial) return ZK_ERR_GENERAL;
  *out_pos = -1;
  *out_partial = 0;
  if ((flags & 0x10) && io_matched) {
    out->taken = std::max(*io_matched, 0);
    *io_matched = 0;
  }
  out->size = lay_plain_size(source);
  out->n = static_cast<int64_t>(std::strlen(reinterpret_cast<const char*>(key)));
  return ZK_OK;
}

bool empty_replacement(const PlainTextSource* s) { return s->size == 0; }

// ------------------------------------------------ lines as shown

// One character of a source line: line text (0), a ruby mark the page does
// not show (1), or a character of a reading (2).
struct Shown {
  int64_t at;
  uint8_t len;
  uint8_t role;
  uint8_t bytes[2];
};

// The source line holding byte o: [start, end), end at its CR or LF (or the
// source's end), with each character's role, as the composer reads the
// ruby notation: a base mark or a kanji run, an opening mark, a reading
// and its closing mark, every ruby ending the piece that held it.
struct Line {
  int64_t start = 0, end = 0;
  std::vector<Shown> chars;
};

bool is_break(int b) { return b == '\r' || b == '\n'; }

int64_t line_start(Reader& r, int64_t o) {
  for (int64_t i = o - 1; i >= 0; --i) {
    const int b = r.get(i, true);
    if (b < 0) return -1;
    if (is_break(b)) return i + 1;
  }
  return 0;
}

bool read_line(ZkEngineContext* ctx, Reader& r, int64_t start, Line* out) {
  out->start = start;
  out->chars.clear();
  // Character indices: the piece's first character, the base mark, the
  // kanji run taken as base, the opening mark.
  int64_t seg = 0, base_mark = -1, implicit = -1, run = -1, open = -1;
  int64_t at = start;
  for (;;) {
    const int b = at < r.size ? r.get(at, false) : -1;
    if (r.failed) return false;
    if (b < 0 || is_break(b)) break;
    const auto i = static_cast<int64_t>(out->chars.size());
    if (!is_lead(static_cast<uint8_t>(b))) {
      out->chars.push_back({at, 1, 0, {static_cast<uint8_t>(b), 0}});
      run = -1;
      ++at;
      continue;
    }
    if (at + 1 >= r.size) break;  // a lead byte that ends the file reads as a line end
    const int t = r.get(at + 1, false);
    if (r.failed) return false;
    if (is_break(t)) {  // a broken character of one byte
      out->chars.push_back({at, 1, 0, {static_cast<uint8_t>(b), 0}});
      run = -1;
      ++at;
      continue;
    }
    out->chars.push_back({at, 2, 0, {static_cast<uint8_t>(b), static_cast<uint8_t>(t)}});
    at += 2;
    const auto c = static_cast<uint16_t>(b << 8 | t);
    const int mark = lay_plain_ruby_mark(ctx, c);
    if (mark == 0 && lay_plain_is_kanji(c)) {
      if (run < 0) run = i;
    } else if (mark != 2) {
      run = -1;
    }
    if (mark == 1) {
      base_mark = i;
      open = -1;
    } else if (mark == 2) {
      implicit = run;
      run = -1;
      open = i;
    } else if (mark == 3) {
      const int64_t base = base_mark >= 0 ? base_mark + 1 : implicit;
      // Brackets without a base or a reading are line text.
      if (open >= 0 && base >= seg && base < open && open + 1 < i) {
        if (base_mark >= 0) out->chars[static_cast<size_t>(base_mark)].role = 1;
        out->chars[static_cast<size_t>(open)].role = 1;
        for (int64_t k = open + 1; k < i; ++k) out->chars[static_cast<size_t>(k)].role = 2;
        out->chars[static_cast<size_t>(i)].role = 1;
        seg = i + 1;
      }
      base_mark = implicit = run = open = -1;
    }
  }
  out->end = at;
  return true;
}

// Whether the key character at k equals the source character c: 1, 0, -1 a
// failure.
int same_char(const PlainSearchState* search, const uint8_t* key, int64_t k, int kl, const Shown& c) {
  if (search && search->compare) {
    int32_t eq = 0;
    if (search->compare(1, key + k, kl, c.bytes, c.len, &eq, 0) != 0) return -1;
    return eq != 0;
  }
  return kl == c.len && std::memcmp(key + k, c.bytes, static_cast<size_t>(kl)) == 0;
}

// Compares the key from key byte k0 with the line from character i, along
// the line text (the ruby marks and readings passed over) or, from a
// reading's character, along that reading: 1 a whole match (its last
// character in *out_last), 0 none, 2 the line text ended first (key bytes
// matched in *out_matched), -1 a failure.
int match_shown(const PlainSearchState* search, const uint8_t* key, int64_t n, int64_t k0,
                const Line& line, size_t i, size_t* out_last, int64_t* out_matched) {
  const uint8_t role = line.chars[i].role;
  int64_t k = k0;
  size_t j = i;
  while (k < n) {
    if (role == 0)
      while (j < line.chars.size() && line.chars[j].role != 0) ++j;
    if (j >= line.chars.size()) return *out_matched = k - k0, role == 0 ? 2 : 0;
    if (line.chars[j].role != role) return 0;
    const int kl = key_char_len(key, k, n);
    const int eq = same_char(search, key, k, kl, line.chars[j]);
    if (eq <= 0) return eq;
    k += kl;
    *out_last = j++;
  }
  return 1;
}

int64_t next_line(const Line& line) { return line.end + 1; }

int forward_shown(ZkEngineContext* ctx, Reader& r, const PlainSearchState* search, const uint8_t* key, int64_t n,
                  int64_t p, uint32_t flags, int32_t* out_pos, int32_t* out_partial, int32_t* io_matched) {
  Line line;
  for (int64_t at = line_start(r, p); at >= 0 && at < r.size; at = next_line(line)) {
    if (!read_line(ctx, r, at, &line)) return ZK_ERR_GENERAL;
    for (size_t i = 0; i < line.chars.size(); ++i) {
      const Shown& c = line.chars[i];
      if (c.at < p || c.role == 1) continue;
      size_t last = 0;
      int64_t matched = 0;
      const int m = match_shown(search, key, n, 0, line, i, &last, &matched);
      if (m < 0) return ZK_ERR_GENERAL;
      if (m == 1) return *out_pos = static_cast<int32_t>(c.at), ZK_OK;
      if (m == 2 && (flags & 0x10) && matched > 0 && line.end >= r.size) {
        *out_pos = static_cast<int32_t>(c.at);
        *out_partial = 1;
        if (io_matched) *io_matched = static_cast<int32_t>(matched);
        return ZK_OK;
      }
    }
  }
  return r.failed ? ZK_ERR_GENERAL : ZK_OK;
}

int backward_shown(ZkEngineContext* ctx, Reader& r, const PlainSearchState* search, const uint8_t* key, int64_t n,
                   int64_t from, uint32_t flags, int32_t* out_pos, int32_t* out_partial, int32_t* io_matched) {
  Line line;
  for (int64_t at = line_start(r, from);; at = line_start(r, at - 1)) {
    if (at < 0 || !read_line(ctx, r, at, &line)) return ZK_ERR_GENERAL;
    int64_t best = -1;
    for (size_t i = 0; i < line.chars.size() && line.chars[i].at <= from; ++i) {
      if (line.chars[i].role == 1) continue;
      size_t last = 0;
      int64_t matched = 0;
      const int m = match_shown(search, key, n, 0, line, i, &last, &matched);
      if (m < 0) return ZK_ERR_GENERAL;
      if (m == 1) best = line.chars[i].at;
    }
    if (best >= 0) return *out_pos = static_cast<int32_t>(best), ZK_OK;
    if (at == 0) break;
  }
  // The key's tail at the very start of the source is a partial match; the
  // first line is the one read last.
  if (!(flags & 0x10) || line.start != 0) return ZK_OK;
  size_t first = 0;
  while (first < line.chars.size() && line.chars[first].role != 0) ++first;
  if (first >= line.chars.size()) return ZK_OK;
  for (int64_t k = 1; k < n; ++k) {
    if (lay_sjis_byte_kind(key, static_cast<int32_t>(k)) == 2) continue;
    size_t last = 0;
    int64_t matched = 0;
    const int m = match_shown(search, key, n, k, line, first, &last, &matched);
    if (m < 0) return ZK_ERR_GENERAL;
    if (m == 1) {
      *out_pos = 0;
      *out_partial = 1;
      if (io_matched) *io_matched = static_cast<int32_t>(n - k);
      return ZK_OK;
    }
  }
  return ZK_OK;
}

}  // namespace

int lay_sjis_byte_kind(const uint8_t* data, int32_t index) {
  if (!data || index < 0) return 0;
  int32_t n = 0;
  for (int32_t i = index - 1; i >= 0 && is_lead(data[i]); --i) ++n;
  if (n % 2) return 2;
  return is_lead(data[index]) ? 1 : 0;
}

int lay_plain_search_forward(ZkEngineContext* ctx, const PlainSearchState* search, PlainTextSource* source,
                             const uint8_t* key, int32_t start, int32_t* out_pos, uint32_t flags,
                             int32_t* out_partial, int32_t* io_matched) {
  Start at{};
  if (int r = begin(ctx, source, key, out_pos, out_partial, io_matched, flags, &at); r != ZK_OK) return r;
  const int64_t size = at.size, n = at.n, taken = at.taken;
  if (empty_replacement(source) || start == size || n == 0) return ZK_OK;
  if (start < 0 || start > size) return ZK_ERR_GENERAL;
  Reader r{ctx, source, size, n};
  int64_t p = std::max<int64_t>(int64_t{start} - taken, 0);
  if (lay_plain_notation_on(ctx))
    return forward_shown(ctx, r, search, key, n, p, flags, out_pos, out_partial, io_matched);
  if (r.kind(p) == 2) ++p;
  if (r.failed) return ZK_ERR_GENERAL;
  while (p < size) {
    int64_t matched = 0;
    const int m = match_at(r, search, key, n, 0, p, false, &matched);
    if (m < 0) return ZK_ERR_GENERAL;
    if (m == 1) return *out_pos = static_cast<int32_t>(p), ZK_OK;
    if (m == 2 && (flags & 0x10) && matched > 0) {
      *out_pos = static_cast<int32_t>(p);
      *out_partial = 1;
      if (io_matched) *io_matched = static_cast<int32_t>(matched);
      return ZK_OK;
    }
    p += r.char_len(p, false);
    if (r.failed) return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

int lay_plain_search_backward(ZkEngineContext* ctx, const PlainSearchState* search, PlainTextSource* source,
                              const uint8_t* key, int32_t start, int32_t* out_pos, uint32_t flags,
                              int32_t* out_partial, int32_t* io_matched) {
  Start at{};
  if (int r = begin(ctx, source, key, out_pos, out_partial, io_matched, flags, &at); r != ZK_OK) return r;
  const int64_t size = at.size, n = at.n, taken = at.taken;
  if (empty_replacement(source) || start == -1 || n == 0) return ZK_OK;
  if (start < 0 || start >= size) return ZK_ERR_GENERAL;
  Reader r{ctx, source, size, n};
  if (lay_plain_notation_on(ctx))
    return backward_shown(ctx, r, search, key, n, std::min<int64_t>(int64_t{start} + taken, size - 1), flags, out_pos,
                          out_partial, io_matched);
  // Matches begin at or before the last byte; windows go backwards.
  int64_t chunk_end = std::min<int64_t>(int64_t{start} + taken, size - 1) + 1;
  while (chunk_end > 0) {
    const int64_t chunk_start = std::max<int64_t>(chunk_end - kSearchWindow, 0);
    int64_t p = chunk_start;
    if (r.kind(p) == 2) ++p;
    if (r.failed) return ZK_ERR_GENERAL;
    int64_t last = -1;
    // Each chunk is read front to back, so its windows are placed forwards.
    while (p < chunk_end) {
      int64_t matched = 0;
      const int m = match_at(r, search, key, n, 0, p, false, &matched);
      if (m < 0) return ZK_ERR_GENERAL;
      if (m == 1) last = p;
      p += r.char_len(p, false);
      if (r.failed) return ZK_ERR_GENERAL;
    }
    if (last >= 0) return *out_pos = static_cast<int32_t>(last), ZK_OK;
    chunk_end = chunk_start;
  }
  // The key's tail at the very start of the source is a partial match.
  if (flags & 0x10) {
    for (int64_t k = 1; k < n; ++k) {
      if (lay_sjis_byte_kind(key, static_cast<int32_t>(k)) == 2) continue;
      int64_t matched = 0;
      const int m = match_at(r, search, key, n, k, 0, true, &matched);
      if (m < 0) return ZK_ERR_GENERAL;
      if (m == 1) {
        *out_pos = 0;
        *out_partial = 1;
        if (io_matched) *io_matched = static_cast<int32_t>(n - k);
        return ZK_OK;
      }
    }
  }
  return ZK_OK;
}

int lay_plain_match_at(ZkEngineContext* ctx, const PlainSearchState* search, PlainTextSource* source,
                       const uint8_t* key, int32_t pos, int32_t* out_last, uint8_t* shown, int32_t room,
                       int32_t* out_shown) {
  if (out_last) *out_last = -1;
  if (out_shown) *out_shown = 0;
  if (shown && room > 0) shown[0] = 0;
  if (!ctx || !ctx->globals || !source || !source->buffer || !key || !out_last) return ZK_ERR_GENERAL;
  const int64_t size = lay_plain_size(source);
  const auto n = static_cast<int64_t>(std::strlen(reinterpret_cast<const char*>(key)));
  if (pos < 0 || pos >= size || n == 0) return ZK_ERR_GENERAL;
  Reader r{ctx, source, size, n};
  Line line;
  const int64_t at = line_start(r, pos);
  if (at < 0 || !read_line(ctx, r, at, &line)) return ZK_ERR_GENERAL;
  if (!lay_plain_notation_on(ctx))
    for (Shown& c : line.chars) c.role = 0;
  size_t i = 0;
  while (i < line.chars.size() && line.chars[i].at < pos) ++i;
  if (i >= line.chars.size() || line.chars[i].at != pos || line.chars[i].role == 1) return ZK_ERR_GENERAL;
  size_t last = i;
  int64_t matched = 0;
  if (match_shown(search, key, n, 0, line, i, &last, &matched) != 1) return ZK_ERR_GENERAL;
  *out_last = static_cast<int32_t>(line.chars[last].at + line.chars[last].len - 1);
  if (!shown || room <= 0) return ZK_OK;
  // The characters the match covers, as the page shows them.
  const uint8_t role = line.chars[i].role;
  int64_t w = 0;
  for (size_t j = i; j <= last; ++j) {
    const Shown& c = line.chars[j];
    if (c.role != role) continue;
    if (w + c.len >= room) break;
    for (int64_t b = 0; b < c.len; ++b) shown[w++] = c.bytes[b];
  }
  shown[w] = 0;
  if (out_shown) *out_shown = static_cast<int32_t>(w);
  return ZK_OK;
}

int lay_plain_shown_between(ZkEngineContext* ctx, PlainTextSource* source, int32_t from, int32_t to, int32_t most,
                            int32_t tail, uint8_t* shown, int32_t room, int32_t* out_shown) {
  if (out_shown) *out_shown = 0;
  if (shown && room > 0) shown[0] = 0;
  if (!ctx || !ctx->globals || !source || !source->buffer || !shown || room <= 0 || !out_shown || most < 0)
    return ZK_ERR_GENERAL;
  const int64_t size = lay_plain_size(source);
  const int64_t end = std::min<int64_t>(to, size);
  if (from < 0 || from >= end) return ZK_OK;
  Reader r{ctx, source, size, 0};
  const bool notation = lay_plain_notation_on(ctx);
  std::vector<Shown> picked;
  Line line;
  for (int64_t at = line_start(r, from); at >= 0 && at < end; at = next_line(line)) {
    if (!read_line(ctx, r, at, &line)) return ZK_ERR_GENERAL;
    for (const Shown& c : line.chars)
      if (c.at >= from && c.at + c.len <= end && (!notation || c.role == 0)) picked.push_back(c);
    // A line end shows as one break, however the source ends its lines.
    if (line.end >= from && line.end < end && (picked.empty() || picked.back().bytes[0] != '\n'))
      picked.push_back(Shown{line.end, 1, 0, {'\n', 0}});
    if (!tail && picked.size() >= size_t(most)) break;
  }
  const size_t count = std::min(picked.size(), size_t(most));
  const size_t first = tail ? picked.size() - count : 0;
  int64_t w = 0;
  for (size_t j = first; j < first + count; ++j) {
    const Shown& c = picked[j];
    if (w + c.len >= room) break;
    for (int64_t b = 0; b < c.len; ++b) shown[w++] = c.bytes[b];
  }
  shown[w] = 0;
  *out_shown = static_cast<int32_t>(w);
  return ZK_OK;
}
