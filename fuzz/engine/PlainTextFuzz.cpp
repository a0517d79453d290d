// Arbitrary bytes read as a plain-text book: source lines cut at CR, LF
// and CRLF, bracket ruby in the mode the first byte picks, the window held
// whole or grown from a small size. The book is composed forwards to its
// end, then afresh around a position and backwards to its start; checks
// that the lines stay numbered in order and inside the source.
#include "fuzz/engine/PlainBookFuzz.h"

int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

namespace {

// A line with text (text_last 0 means none) lies inside the source, ends
// at or after its start, and starts after the previous line's text ended.
void check_lines(const ZkFlowRecord& flow, int32_t size) {
  const ZkPtrArray* lines = flow.comp_state ? flow.comp_state->lines : nullptr;
  int32_t previous_last = -1;
  for (uint32_t i = 0; lines && i < lines->count; ++i) {
    auto* line = static_cast<const LineRecord*>(lines->items[i]);
    if (i > 0 && line->number != static_cast<const LineRecord*>(lines->items[i - 1])->number + 1) __builtin_trap();
    if (line->text_first >= size || line->text_last >= size) __builtin_trap();
    if (line->text_last == 0) continue;
    if (line->text_first < 0 || line->text_last < line->text_first) __builtin_trap();
    if (line->text_first <= previous_last) __builtin_trap();
    previous_last = line->text_last;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 65536) return 0;
  const uint8_t flags = data[0];
  const uint32_t window = flags & 0x08 ? 16u + data[1] : 0u;
  const uint8_t* text = data + 3;
  const size_t length = size - 3;
  zkfuzz::PoolContext pool;
  {
    zkfuzz::PlainBook book(pool, text, length, window ? window : 8192);
    if (!book.ready) return 0;
    book.settings.direction = flags & 1;
    book.settings.ruby_notation = static_cast<uint8_t>((flags >> 1) & 3);
    const int32_t source_size = lay_plain_size(book.reader);
    int32_t extent = 1 << 30;
    for (int guard = 0; guard < 100000; ++guard) {
      const int r = lay_plain_compose_forward(&pool.ctx, &book.flow, &extent);
      if (r != 0) break;
    }
    check_lines(book.flow, source_size);
    // Afresh around a position, then backwards to the start.
    LineRecord* line = nullptr;
    const int32_t at = source_size > 0 ? static_cast<int32_t>(data[2] * 257u % static_cast<uint32_t>(source_size)) : 0;
    if (lay_flow_compose_to(&pool.ctx, 0, &book.flow, at, 0, nullptr, &line) == 0) {
      for (int guard = 0; guard < 100000; ++guard)
        if (lay_flow_compose_more(&pool.ctx, &book.flow, 0) != 1) break;
      check_lines(book.flow, source_size);
    }
  }
  return 0;
}
