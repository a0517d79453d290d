// Arbitrary bytes composed as a piece of text, read once as Shift_JIS and
// once as UTF-8, onto lines whose measure, direction, spacing and hang room
// come from the first bytes; every line and run is freed again. The layers
// above are the engine tests' stand-ins (fixed-pitch widths among them).
#include "fuzz/engine/TextFlowFuzz.h"

int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int32_t direction = data[0] & 1;
  const int16_t measure = static_cast<int16_t>(data[1] * 4);
  const uint8_t* text = data + 4;
  const auto length = static_cast<int32_t>(size - 4);
  for (uint8_t encoding : {uint8_t(ENC_SHIFT_JIS), uint8_t(ENC_UTF8)}) {
    zkfuzz::PoolContext pool;
    zkfuzz::TextFlow t(pool, encoding, data[0] & 2, static_cast<int16_t>(data[2] & 7), data[0] & 4 ? 2 : 0);
    if (!t.ready) return 0;
    t.item.inset_box[2] = static_cast<int16_t>(data[3] & 31);  // the hang room beside the column
    StyleState style{};
    ZkPtrArray lines{};
    if (lay_style_init(&pool.ctx, &style, measure, 0, 0, 0, 0, 0, &t.font, 0, 0) == 0 &&
        lay_style_push(&pool.ctx, &t.state, &style, nullptr) == 0 && lay_lines_init(&pool.ctx, &lines) == 0) {
      doc_text_compose(&pool.ctx, &t.flow, &lines, text, length, direction, 0);
      // A second piece continues on the same lines.
      doc_text_compose(&pool.ctx, &t.flow, &lines, text, length / 2, direction, length);
      if (t.doc->scratch_in_use) __builtin_trap();
      for (uint32_t i = 0; i < lines.count; ++i) {
        auto* line = static_cast<LineRecord*>(lines.items[i]);
        if (line->runs.pen < 0) __builtin_trap();
      }
    }
    lay_lines_free_all(&pool.ctx, &lines);
    if (StyleState* top = lay_style_top(&t.state)) lay_style_release_refs(&pool.ctx, top);
    eng_elemstack_free(&pool.ctx, &t.state.styles);
    eng_list_free(&pool.ctx, &t.doc->fonts);
  }
  return 0;
}
