// Arbitrary bytes composed as a piece of text, read once as Shift_JIS and
// once as UTF-8, onto lines whose measure, direction, spacing and hang room
// come from the first bytes; every line and run is freed again. The layers
// above are the engine tests' stand-ins (fixed-pitch widths among them).
#include <cstring>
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
  if (size < 4) return 0;
  const int32_t direction = data[0] & 1;
  const int16_t measure = static_cast<int16_t>(data[1] * 4);
  zktest::text_model_fakes.hang_room = data[3] & 31;
  const uint8_t* text = data + 4;
  const auto length = static_cast<int32_t>(size - 4);
  for (uint8_t encoding : {uint8_t(ENC_SHIFT_JIS), uint8_t(ENC_UTF8)}) {
    zkfuzz::PoolContext pool;
    ViewerRecord viewer{};
    auto doc = std::make_unique<DocumentRecord>();
    doc->content_kind = 1;
    doc->items = doc->item_slot;
    doc->item_count = 1;
    SectionItem item{};
    doc_item_init(&pool.ctx, &item);
    item.char_spacing = static_cast<int16_t>(data[2] & 7);
    item.document = doc.get();
    doc->item_slot[0] = &item;
    viewer.document = doc.get();
    pool.g->viewer = &viewer;

    ZkFlowRecord flow{};
    flow.header.seven = encoding;
    flow.rules = RuleSetRecord{2,
                               data[0] & 2 ? 1 : 0,
                               {const_cast<uint16_t*>(kNoStart), 6},
                               {const_cast<uint16_t*>(kNoEnd), 2},
                               {const_cast<uint16_t*>(kHang), 2}};
    CompositionState state{};
    if (lay_compstate_init(&pool.ctx, &state) != 0) return 0;
    flow.comp_state = &state;
    FontRecord font{};
    eng_font_desc_init(&pool.ctx, &font);
    font.size_class = 20;
    font.name_kind = data[0] & 4 ? 2 : 0;
    font.name[0] = 'M';
    StyleState style{};
    ZkPtrArray lines{};
    if (lay_style_init(&pool.ctx, &style, measure, 0, 0, 0, 0, 0, &font, 0, 0) == 0 &&
        lay_style_push(&pool.ctx, &state, &style, nullptr) == 0 && lay_lines_init(&pool.ctx, &lines) == 0) {
      doc_text_compose(&pool.ctx, &flow, &lines, text, length, direction, 0);
      // A second piece continues on the same lines.
      doc_text_compose(&pool.ctx, &flow, &lines, text, length / 2, direction, length);
      if (doc->scratch_in_use) __builtin_trap();
      for (uint32_t i = 0; i < lines.count; ++i) {
        auto* line = static_cast<LineRecord*>(lines.items[i]);
        if (line->runs.pen < 0) __builtin_trap();
      }
    }
    lay_lines_free_all(&pool.ctx, &lines);
    if (StyleState* top = lay_style_top(&state)) lay_style_release_refs(&pool.ctx, top);
    eng_elemstack_free(&pool.ctx, &state.styles);
    eng_list_free(&pool.ctx, &doc->fonts);
  }
  return 0;
}
