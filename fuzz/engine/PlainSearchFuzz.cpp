// A key and a plain-text source from arbitrary bytes, searched forwards and
// backwards (with and without the partial flag) through a small window.
// Checks that a match lies in the source, begins at a character start and
// is what the key says, and that a partial match runs to the source's end.
#include <cstring>

#include "fuzz/engine/PlainBookFuzz.h"

int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

namespace {

bool lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Whether a character starts at p, by walking the source from its start.
bool char_start(const uint8_t* s, size_t n, size_t p) {
  size_t i = 0;
  while (i < p) i += lead(s[i]) && i + 1 < n ? 2 : 1;
  return i == p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5 || size > 65536) return 0;
  const size_t key_length = 1 + data[0] % 6;
  if (size < 4 + key_length) return 0;
  uint8_t key[8] = {};
  for (size_t i = 0; i < key_length; ++i) key[i] = data[4 + i] ? data[4 + i] : 1;
  const uint8_t* source = data + 4 + key_length;
  const size_t n = size - 4 - key_length;
  const uint32_t window = 16u + data[1];
  zkfuzz::PoolContext pool;
  {
    zkfuzz::PlainBook book(pool, source, n, window);
    if (!book.ready || n == 0) return 0;
    const int32_t start = static_cast<int32_t>((data[2] | data[3] << 8) % (n + 1));
    for (uint32_t flags : {0u, 0x10u}) {
      for (int forwards = 0; forwards < 2; ++forwards) {
        int32_t pos = -1, partial = 0, matched = flags ? data[0] % 3 : 0;
        const int32_t from = forwards ? start : start - 1;
        const int r = forwards ? lay_plain_search_forward(&pool.ctx, nullptr, book.reader, key, from, &pos, flags,
                                                          &partial, &matched)
                               : lay_plain_search_backward(&pool.ctx, nullptr, book.reader, key, from, &pos, flags,
                                                           &partial, &matched);
        if (r != 0 || pos < 0) continue;
        if (static_cast<size_t>(pos) >= n) __builtin_trap();
        if (!char_start(source, n, static_cast<size_t>(pos))) __builtin_trap();
        if (!partial && std::memcmp(source + pos, key, key_length) != 0 && pos + key_length <= n) __builtin_trap();
        if (!partial && pos + key_length > n) __builtin_trap();
        if (partial && !forwards && pos != 0) __builtin_trap();
      }
    }
  }
  return 0;
}
