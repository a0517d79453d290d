// Searching a plain-text book on its Shift_JIS source, window by window,
// so that a hit far ahead of what is composed is found without composing.
#include <algorithm>
#include <cstring>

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
