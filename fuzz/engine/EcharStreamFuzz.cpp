// Arbitrary bytes composed as an external-character definition stream into
// a single line of a room and writing direction taken from the first two
// bytes; the line is freed again. The layers above are the engine tests'
// stand-ins (fixed-pitch widths among them).
#include <memory>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "fuzz/engine/FuzzContext.h"

int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  zkfuzz::PoolContext pool;
  ViewerRecord viewer{};
  static uint8_t shown[256] = {};
  viewer.char_pages[0] = shown;
  viewer.char_pages[0x30] = shown;
  auto doc = std::make_unique<DocumentRecord>();
  doc->content_kind = data[0] & 2 ? 2 : 1;
  doc->items = doc->item_slot;
  doc->item_count = 1;
  SectionItem item{};
  doc_item_init(&pool.ctx, &item);
  item.document = doc.get();
  doc->item_slot[0] = &item;
  viewer.document = doc.get();
  pool.g->viewer = &viewer;
  FontRecord* font = eng_font_alloc(&pool.ctx);
  if (!font || eng_font_desc_init(&pool.ctx, font) != 0) return 0;
  font->size_class = 20;
  font->name_kind = 2;
  font->name[0] = 'M';
  font->refcount = 1;
  EcharResult result{};
  if (lay_echar_result_init(&pool.ctx, &result) == 0) {
    const int32_t kind = data[0] & 4 ? 353 : 0;
    lay_echar_stream_compose(&pool.ctx, data[0] & 1, data + 2, static_cast<int64_t>(size - 2), font,
                             static_cast<int16_t>(data[1] * 2), 20, 0, &result, kind);
    if (result.runs.pen < 0) __builtin_trap();
    lay_echar_result_free(&pool.ctx, &result);
  }
  uint32_t freed = 0;
  eng_font_unref(&pool.ctx, font, &freed);
  // A glyph named by its set makes the glyph-set table, which lives as long
  // as the engine's globals.
  if (pool.g->glyph_sets) {
    doc_glyph_sets_reset(&pool.ctx);
    eng_pool_free(&pool.g->pool, pool.g->glyph_sets);
    pool.g->glyph_sets = nullptr;
  }
  return 0;
}
