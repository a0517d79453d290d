#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

EngineGlobalState* g_state = nullptr;

// One context with a 12 MB pool, as a content object gets.
struct Context {
  Context() {
    if (!eng_root_pool_get()) eng_root_pool_create(nullptr, 1);
    globals = static_cast<ZkEngineGlobals*>(std::calloc(1, sizeof(ZkEngineGlobals)));
    ctx.globals = globals;
    size = eng_root_pool_default_size(eng_root_pool_get());
    region = static_cast<uint8_t*>(std::aligned_alloc(8, size));
    eng_pool_setup(&globals->pool, eng_root_pool_get(), nullptr, nullptr, 0, nullptr, nullptr, 1);
    eng_pool_chunk_init(&globals->pool, region, size);
    eng_pool_attach(&globals->pool);
    globals->viewer = &viewer;
    viewer.char_pages[0] = page0;
    viewer.char_pages[0x30] = page30;
  }
  ~Context() {
    eng_pool_release_chunks(&globals->pool);
    eng_pool_detach(&globals->pool);
    std::free(region);
    std::free(globals);
  }
  ZkEngineGlobals* globals;
  ZkEngineContext ctx{};
  ViewerRecord viewer{};
  uint8_t page0[256] = {};
  uint8_t page30[256] = {};
  uint8_t* region;
  uint32_t size;
};

void BM_PoolSmallBlocks(benchmark::State& state) {
  Context c;
  std::vector<void*> held(256);
  uint32_t n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    for (auto& p : held) p = eng_pool_alloc(&c.globals->pool, n);
    for (auto* p : held) eng_pool_free(&c.globals->pool, p);
  }
  state.SetItemsProcessed(state.iterations() * held.size());
}
BENCHMARK(BM_PoolSmallBlocks)->Arg(16)->Arg(64)->Arg(256)->Arg(4096);

struct Feed {
  const std::string* text;
  size_t pos;
};

int reader(ZkEngineContext*, void* user, uint8_t* buffer, uint32_t maximum) {
  auto* f = static_cast<Feed*>(user);
  size_t n = std::min<size_t>(maximum, f->text->size() - f->pos);
  std::copy_n(f->text->data() + f->pos, n, buffer);
  f->pos += n;
  return static_cast<int>(n);
}

void BM_MarkupSection(benchmark::State& state) {
  Context c;
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_body>";
  while (text.size() < 200000)
    text += "<p a=\"1\">\xE3\x81\x93\xE3\x82\x8C\xE3\x81\xAF text &amp; more <r><z>\xE6\xBC\xA2</z><a>\xE3\x81\x8B"
            "</a></r> &#x3042;</p>\n";
  text += "</text_body>";
  for (auto _ : state) {
    MarkupParser* p = eng_markup_parser_create(&c.ctx);
    Feed feed{&text, 0};
    eng_markup_set_reader(&c.ctx, p, reader);
    eng_markup_set_user_data(p, &feed);
    benchmark::DoNotOptimize(eng_markup_parse(&c.ctx, p));
    eng_markup_parser_free(&c.ctx, p);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_MarkupSection);

}  // namespace

EngineGlobalState* cmd_global_state() { return g_state; }
void cmd_set_global_state(EngineGlobalState* state) { g_state = state; }
int obj_viewer_busy_check(ZkEngineContext*) { return 0; }
