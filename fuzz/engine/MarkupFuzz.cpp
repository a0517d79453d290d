// The first byte picks the encoding, the chunk size of the reader and which
// characters are marked; the rest is the markup stream. Every converter then
// runs over the same bytes with their exact length.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "fuzz/engine/FuzzContext.h"

namespace {

EngineGlobalState* g_state = nullptr;

// The reader's place in the input. pos only grows and never passes size, because reader() cuts
// each piece to what is left.
struct Feed {
  const uint8_t* data;
  size_t size;
  size_t pos;
  size_t chunk;
};

// Measuring every string reads it up to its terminator, so a name or value the parser left
// unterminated shows up as a read out of bounds. attrs itself ends at a null pointer.
void on_start(ZkEngineContext* ctx, void*, const char* name, const char** attrs) {
  (void)eng_strlen(name);
  for (int i = 0; attrs[i]; ++i) (void)eng_strlen(attrs[i]);
  (void)eng_markup_event_offset(ctx, ctx->globals->markup_parser);
}
void on_end(ZkEngineContext*, void*, const char* name) {
  (void)eng_strlen(name);
}
void on_text(ZkEngineContext*, void*, const char* bytes, uint32_t count) {
  // The volatile sink keeps the compiler from dropping the loop, so all count bytes are really
  // read. The text is taken by count and needs no terminator.
  volatile uint8_t sink = 0;
  for (uint32_t i = 0; i < count; ++i) sink = sink ^ static_cast<uint8_t>(bytes[i]);
}
// Hands out the smallest of the bytes left, the chunk size and the parser's room. With 10 bytes
// left, a chunk of 4 and room for 8 it copies 4; once the input is used up it returns 0.
int reader(ZkEngineContext*, void* user, uint8_t* buffer, uint32_t maximum) {
  auto* f = static_cast<Feed*>(user);
  size_t n = f->size - f->pos;
  if (n > f->chunk) n = f->chunk;
  if (n > maximum) n = maximum;
  std::memcpy(buffer, f->data + f->pos, n);
  f->pos += n;
  return static_cast<int>(n);
}

}  // namespace

EngineGlobalState* cmd_global_state() {
  return g_state;
}
void cmd_set_global_state(EngineGlobalState* state) {
  g_state = state;
}
int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t mode = data[0];
  ++data;
  --size;

  // The pages are static and so outlive a run; without the clearing, marks set by one input would
  // still be there for the next.
  static uint8_t pages[2][256];
  std::memset(pages, 0, sizeof pages);
  if (mode & 0x10) pages[0][0x61] = 1;
  if (mode & 0x20) pages[1][0x42] = 1;  // U+3042 marked

  zkfuzz::PoolContext pool(1 << 20);
  ZkEngineContext& ctx = pool.ctx;
  ZkEngineGlobals* g = pool.g;
  ViewerRecord viewer{};
  viewer.char_pages[0] = pages[0];
  // Pages are indexed by a character's high byte and entries by its low byte, so U+3042 is entry
  // 0x42 of page 0x30. The other page pointers stay null.
  viewer.char_pages[0x30] = pages[1];
  g->viewer = &viewer;

  // The chunk is never 0, so a short read can't be mistaken for the end. Mode 0x03 gives pieces of
  // 4 bytes and 0x43 pieces of 2048; small ones split characters and tags between reads.
  Feed feed{data, size, 0, static_cast<size_t>((mode & 0x0F) + 1) * ((mode & 0x40) ? 512 : 1)};
  if (MarkupParser* p = eng_markup_parser_create(&ctx)) {
    eng_markup_set_element_handlers(&ctx, p, on_start, on_end);
    eng_markup_set_text_handler(&ctx, p, on_text);
    eng_markup_set_reader(&ctx, p, reader);
    eng_markup_set_user_data(p, &feed);
    eng_markup_set_encoding(&ctx, p, (mode & 0x80) ? ENC_SHIFT_JIS : ENC_UTF8);
    eng_markup_parse(&ctx, p);
    eng_markup_parser_free(&ctx, p);
  }

  // Converters over exactly size bytes (a heap copy, so reads past it show).
  if (size > 0 && size < (1u << 16)) {
    uint32_t n = static_cast<uint32_t>(size);
    std::vector<uint8_t> in(data, data + size);
    std::vector<uint16_t> units(size + 1);
    // A character beyond ASCII takes up to three UTF-8 bytes per UTF-16 unit, hence three per
    // input byte and one to spare: 10 bytes of input get 31. The same buffer is reused by every
    // byte-producing call below, so nothing may rely on an earlier result.
    std::vector<uint8_t> bytes(3 * size + 1);
    eng_sjis_to_utf16(in.data(), n, units.data(), n + 1);
    eng_utf8_to_utf16(in.data(), n, units.data(), n + 1);
    eng_sjis_to_utf8(in.data(), n, bytes.data(), 3 * n + 1);
    eng_utf8_to_sjis(in.data(), n, bytes.data(), 3 * n + 1);
    uint32_t consumed = 0;
    eng_sjis_to_utf8_unbounded(in.data(), &consumed, n, bytes.data());
    eng_sjis_char_count(in.data(), n);
    eng_utf8_char_count(in.data(), n);
    uint32_t count = 0;
    eng_utf8_to_sjis_unbounded(&ctx, in.data(), &count, n, bytes.data(), &count);
    uint32_t nu = 0;
    // The copy belongs to the pool and is used for both ways back before it is freed; nu is its
    // length in units.
    if (uint16_t* w =
            eng_bytes_dup_utf16(&ctx, in.data(), n, (mode & 0x80) ? ENC_SHIFT_JIS : ENC_UTF8, &nu)) {
      uint8_t* back = eng_utf16_dup_utf8(&ctx, w, &count);
      eng_pool_free(&g->pool, back);
      eng_utf16_to_sjis(w, nu, bytes.data(), 3 * n + 1);
      eng_pool_free(&g->pool, w);
    }
    // Units straight from the bytes, odd values and surrogates included.
    std::vector<uint16_t> raw(size / 2 + 1, 0);
    // An odd last byte is left out: 5 bytes give 2 units. The extra element in raw keeps the
    // vector from being empty when size is 1.
    std::memcpy(raw.data(), in.data(), (size / 2) * 2);
    eng_utf16_to_utf8(raw.data(), static_cast<uint32_t>(size / 2), bytes.data(), 3 * n + 1);
    eng_utf16_to_sjis(raw.data(), static_cast<uint32_t>(size / 2), bytes.data(), 3 * n + 1);
    std::vector<uint8_t> term(data, data + size);
    term.push_back(0);
    // The count leaves out the added terminator, and the bytes may hold zeros of their own before
    // it.
    CountedString cs{n, term.data()};
    if (uint16_t* w = eng_cstr_dup_utf16(&ctx, &cs)) eng_pool_free(&g->pool, w);
    uint8_t* avail = nullptr;
    uint16_t* unavail = nullptr;
    uint32_t na = 0;
    // Both halves come from the pool, and they are given back here only when the split succeeded.
    if (eng_cstr_split_available(&ctx, &cs, &avail, &na, &unavail, &nu) == 0) {
      eng_pool_free(&g->pool, avail);
      eng_pool_free(&g->pool, unavail);
    }
  }
  return 0;
}
