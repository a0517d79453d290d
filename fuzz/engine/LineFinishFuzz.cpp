// Arbitrary bytes entered as book text (Shift_JIS or UTF-8 by the first
// byte) onto lines whose measure, direction, spacing, alignment and hang
// room come from the first bytes; every line is then finished in order,
// the last as its paragraph's end, and all is freed again. Checks that no
// line is left with a negative pen and that the lines stay numbered in
// order. The layers above are the engine tests' stand-ins.
#include "fuzz/engine/TextFlowFuzz.h"

int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int32_t direction = data[0] & 1;
  const uint8_t encoding = data[0] & 8 ? ENC_SHIFT_JIS : ENC_UTF8;
  const int16_t measure = static_cast<int16_t>(20 + data[1] * 2);
  const uint8_t align = data[4] & 7;
  const uint8_t* text = data + 5;
  const auto length = static_cast<int32_t>(size - 5);

  zkfuzz::PoolContext pool;
  zkfuzz::TextFlow t(pool, encoding, data[0] & 2, static_cast<int16_t>(data[2] & 3), 2);
  if (!t.ready) return 0;
  t.item.inset_box[2] = static_cast<int16_t>(data[3] & 31);  // the hang room beside the column
  DocumentStyle settings{};
  settings.direction = static_cast<int16_t>(direction);
  settings.layout_mode = 1;
  settings.size_code = 20;
  ZkBaseSize base{20, 1};
  t.doc->style = &settings;
  t.doc->base_size = &base;
  t.flow.header.kind_flags = 1;
  StyleState style{};
  StyleState* top = nullptr;
  ZkPtrArray lines{};
  if (lay_style_init(&pool.ctx, &style, measure, 0, 0, 0, 0, 0, &t.font, 0, 0) == 0 &&
      lay_style_push(&pool.ctx, &t.state, &style, &top) == 0 && lay_lines_init(&pool.ctx, &lines) == 0 &&
      lay_text_append(&pool.ctx, &t.flow, &lines, text, length, direction, 0) == 0) {
    for (uint32_t i = 0; i < lines.count; ++i) static_cast<LineRecord*>(lines.items[i])->runs.align = align;
    if (lines.count) static_cast<LineRecord*>(lines.items[lines.count - 1])->runs.flags |= 0x8000;
    // The rule passes may insert and remove lines behind the one finished.
    for (uint32_t i = 0; i < lines.count && i < 4096; ++i) {
      if (lay_line_finish(&pool.ctx, &t.flow, static_cast<LineRecord*>(lines.items[i]), nullptr, &lines,
                          static_cast<uint32_t>(direction)) != 0)
        break;
    }
    for (uint32_t i = 0; i < lines.count; ++i) {
      auto* line = static_cast<LineRecord*>(lines.items[i]);
      if (line->runs.pen < 0) __builtin_trap();
      if (i > 0 && line->number != static_cast<LineRecord*>(lines.items[i - 1])->number + 1) __builtin_trap();
    }
  }
  lay_lines_free_all(&pool.ctx, &lines);
  if (top) lay_style_release_refs(&pool.ctx, top);
  eng_elemstack_free(&pool.ctx, &t.state.styles);
  eng_list_free(&pool.ctx, &t.doc->fonts);
  return 0;
}
