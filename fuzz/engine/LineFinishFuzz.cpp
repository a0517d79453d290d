// Arbitrary bytes entered as book text (Shift_JIS or UTF-8 by the first
// byte) onto lines whose measure, direction, spacing, alignment and hang
// room come from the first bytes; every line is then finished in order,
// the last as its paragraph's end, and all is freed again. Checks that no
// line is left with a negative pen and that the lines stay numbered in
// order. The layers above are the engine tests' stand-ins.
#include <memory>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "fuzz/engine/FuzzContext.h"
#include "tests/engine/support/TextModelFakes.h"

namespace {

const uint16_t kNoStart[] = {0x3001, 0x3002, 0x300D, 0x3063, 0x30FC, 0xFF09};
const uint16_t kNoEnd[] = {0x300C, 0xFF08};
const uint16_t kHang[] = {0x3001, 0x3002};

}  // namespace

int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int32_t direction = data[0] & 1;
  const uint8_t encoding = data[0] & 8 ? ENC_SHIFT_JIS : ENC_UTF8;
  const int16_t measure = static_cast<int16_t>(20 + data[1] * 2);
  zktest::text_model_fakes.hang_room = data[3] & 31;
  const uint8_t align = data[4] & 7;
  const uint8_t* text = data + 5;
  const auto length = static_cast<int32_t>(size - 5);

  zkfuzz::PoolContext pool;
  ViewerRecord viewer{};
  auto doc = std::make_unique<DocumentRecord>();
  doc->content_kind = 1;
  doc->items = doc->item_slot;
  doc->item_count = 1;
  DocumentStyle settings{};
  settings.direction = static_cast<int16_t>(direction);
  settings.layout_mode = 1;
  settings.size_code = 20;
  ZkBaseSize base{20, 1};
  doc->style = &settings;
  doc->base_size = &base;
  SectionItem item{};
  doc_item_init(&pool.ctx, &item);
  item.char_spacing = static_cast<int16_t>(data[2] & 3);
  item.document = doc.get();
  doc->item_slot[0] = &item;
  viewer.document = doc.get();
  pool.g->viewer = &viewer;

  ZkFlowRecord flow{};
  flow.header.kind_flags = 1;
  flow.header.seven = encoding;
  flow.rules = RuleSetRecord{2,
                             data[0] & 2 ? 1 : 0,
                             {const_cast<uint16_t*>(kNoStart), 6},
                             {const_cast<uint16_t*>(kNoEnd), 2},
                             {const_cast<uint16_t*>(kHang), 2}};
  CompositionState state{};
  if (lay_compstate_init(&pool.ctx, &state) != 0) return 0;
  flow.comp_state = &state;
  state.flow = &flow;
  FontRecord font{};
  eng_font_desc_init(&pool.ctx, &font);
  font.size_class = 20;
  font.name_kind = 2;
  font.name[0] = 'M';
  StyleState style{};
  StyleState* top = nullptr;
  ZkPtrArray lines{};
  if (lay_style_init(&pool.ctx, &style, measure, 0, 0, 0, 0, 0, &font, 0, 0) == 0 &&
      lay_style_push(&pool.ctx, &state, &style, &top) == 0 && lay_lines_init(&pool.ctx, &lines) == 0 &&
      lay_text_append(&pool.ctx, &flow, &lines, text, length, direction, 0) == 0) {
    for (uint32_t i = 0; i < lines.count; ++i) static_cast<LineRecord*>(lines.items[i])->runs.align = align;
    if (lines.count) static_cast<LineRecord*>(lines.items[lines.count - 1])->runs.flags |= 0x8000;
    // The rule passes may insert and remove lines behind the one finished.
    for (uint32_t i = 0; i < lines.count && i < 4096; ++i) {
      if (lay_line_finish(&pool.ctx, &flow, static_cast<LineRecord*>(lines.items[i]), nullptr, &lines,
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
  eng_elemstack_free(&pool.ctx, &state.styles);
  eng_list_free(&pool.ctx, &doc->fonts);
  return 0;
}
