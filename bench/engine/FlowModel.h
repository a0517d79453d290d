// One text flow of a one-item document over a fixed pool, with the
// settings a document has (horizontal, reflowing, size 20: what finishing a
// line reads), a base style of 800 units in a 20-unit font and small
// line-break rule sets, for the benchmarks that compose or parse text.
#pragma once

#include <memory>

#include "bench/engine/PoolContext.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace zkbench {

struct FlowModel {
  FlowModel() : pool(kZkPoolMaxRegion & ~7u), ctx(pool.ctx) {
    doc = std::make_unique<DocumentRecord>();
    doc->content_kind = 1;
    doc->items = doc->item_slot;
    doc->item_count = 1;
    doc_item_init(&ctx, &item);
    item.document = doc.get();
    doc->item_slot[0] = &item;
    viewer.document = doc.get();
    pool.globals->viewer = &viewer;
    settings.direction = 1;
    settings.layout_mode = 1;
    settings.size_code = 20;
    doc->style = &settings;
    doc->base_size = &base;
    flow.header.kind_flags = 1;
    flow.rules = RuleSetRecord{2, 1, {no_start, 3}, {no_end, 1}, {hang, 2}};
    lay_compstate_init(&ctx, &state);
    state.flow = &flow;
    flow.comp_state = &state;
    FontRecord font{};
    eng_font_desc_init(&ctx, &font);
    font.size_class = 20;
    font.name_kind = 2;
    font.name[0] = 'M';
    StyleState style{};
    lay_style_init(&ctx, &style, 800, 0, 0, 0, 0, 0, &font, 0, 0);
    lay_style_push(&ctx, &state, &style, &top);
  }
  ~FlowModel() {
    lay_style_release_refs(&ctx, top);
    eng_elemstack_free(&ctx, &state.styles);
  }
  FlowModel(const FlowModel&) = delete;
  FlowModel& operator=(const FlowModel&) = delete;

  uint16_t no_start[3] = {0x3001, 0x3002, 0x30FC};
  uint16_t no_end[1] = {0x300C};
  uint16_t hang[2] = {0x3001, 0x3002};
  PoolContext pool;
  ZkEngineContext& ctx;
  ViewerRecord viewer{};
  DocumentStyle settings{};
  ZkBaseSize base{20, 1};
  std::unique_ptr<DocumentRecord> doc;
  SectionItem item{};
  ZkFlowRecord flow{};
  CompositionState state{};
  StyleState* top = nullptr;
};

}  // namespace zkbench
