#include <benchmark/benchmark.h>

#include "bench/engine/PoolContext.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"
#include "renderer/host/RenderHost.h"

namespace {

// One engine context with a viewer, its document and current section item;
// the document's user value is the render target of a host's page.
struct Context : zkbench::PoolContext {
  Context() {
    host.setPageSize(600, 800);
    items[0] = &item;
    document.items = items;
    document.item_count = 1;
    document.user_value = host.target();
    document.writing_mode = 1;
    viewer.type = 2;
    viewer.document = &document;
    globals->viewer = &viewer;
  }
  ViewerRecord viewer{};
  DocumentRecord document{};
  SectionItem item{};
  SectionItem* items[1] = {};
  RenderHost host{nullptr};
};

void BM_ItalicQuad(benchmark::State& state) {
  Context c;
  for (auto _ : state) bvf_canvas_draw_quad(&c.ctx, bvf_pack16(100, 200), bvf_pack16(16, 20), 0x001F, 0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ItalicQuad);

void BM_RoundedBorderedBox(benchmark::State& state) {
  Context c;
  BoxStyle box;
  bvf_boxstyle_init(&box);
  box.inline_start = 0, box.block_start = 0, box.inline_end = 299, box.block_end = 99;
  box.background_kind = STYLE_COLOUR_HEX;
  box.background[2] = 255;
  for (int16_t& r : box.radii) r = 12;
  for (BoxEdge& e : box.edges) {
    e.border_style = STYLE_BORDER_SOLID;
    e.border_width = 3;
    e.colour_kind = STYLE_COLOUR_HEX;
  }
  for (auto _ : state) bvf_canvas_draw_path(&c.ctx, nullptr, &box, bvf_pack16(50, 50), -1000, 1000);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundedBorderedBox);

}  // namespace

int obj_viewer_busy_check(ZkEngineContext*) { return 0; }

// The engine's current view and the layers the benchmark leaves out.
DocumentRecord* eng_current_document(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? ctx->globals->viewer->document : nullptr;
}
SectionItem* eng_current_item(ZkEngineContext* ctx) {
  DocumentRecord* d = eng_current_document(ctx);
  return d && d->items && d->current_index >= 0 && d->current_index < d->item_count ? d->items[d->current_index]
                                                                                    : nullptr;
}
void lay_chain_append(ZkEngineContext*, ZkFlowRecord*, void*) {}
int eng_decode_complete_entry(void*, int32_t, uint32_t) { return 0; }
