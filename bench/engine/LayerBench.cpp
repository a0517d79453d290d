// Bibliographic files parsed into the metadata record, in MB/s: a 512 kB
// file of seller entries around one title, author and abstract. The file
// is written to $TMPDIR for the command-line peers. Also the per-tick work
// on a layer of 20 decoded frames over a 2048 x 1536 item: the readiness
// test with the base image and the loading pass.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "fuzz/engine/FuzzContext.h"
#include "tests/engine/support/DrawHost.h"

int obj_viewer_busy_check(ZkEngineContext* ctx) { return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1; }

namespace {

std::string g_file;

int32_t size_of(ZkEngineContext*, void*, uint32_t, const char*) { return static_cast<int32_t>(g_file.size()); }
int32_t read_of(ZkEngineContext*, void*, uint32_t, const char*, uint32_t offset, uint8_t* buffer, uint32_t count) {
  if (offset >= g_file.size()) return 0;
  uint32_t n = count < g_file.size() - offset ? count : static_cast<uint32_t>(g_file.size() - offset);
  std::memcpy(buffer, g_file.data() + offset, n);
  return static_cast<int32_t>(n);
}
const ZkBookResourceOps kBook = {size_of, read_of};

std::string make_file(size_t size) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<book><title>Title</title>\n"
                  "<author_info><personal_name><last_name>Sato</last_name><first_name>Ken</first_name>"
                  "</personal_name></author_info>\n<book_abstract>An abstract.</book_abstract>\n";
  const std::string entry = "<seller_info><name kind=\"shop\">A seller of books &amp; maps</name></seller_info>\n";
  while (s.size() + entry.size() + 8 < size) s += entry;
  return s + "</book>\n";
}

void BM_MetadataParse_standin(benchmark::State& state) {
  g_file = make_file(512 * 1024);
  if (const char* dir = std::getenv("TMPDIR")) {
    if (FILE* f = std::fopen((std::string(dir) + "/zk_metadata_bench.xml").c_str(), "wb")) {
      std::fwrite(g_file.data(), 1, g_file.size(), f);
      std::fclose(f);
    }
  }
  for (auto _ : state) {
    zkfuzz::PoolContext pool(1 << 21);
    pool.g->book_resources = &kBook;
    auto doc = std::make_unique<DocumentRecord>();
    ViewerRecord viewer{};
    viewer.document = doc.get();
    pool.g->viewer = &viewer;
    int r = obj_read_metadata(&pool.ctx, 5, "meta.xml", doc.get());
    eng_meta_free(&pool.ctx, doc->metadata);
    if (r != 0) {
      static std::string message;
      message = "parse failed: " + std::to_string(r);
      state.SkipWithError(message.c_str());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g_file.size()));
}
BENCHMARK(BM_MetadataParse_standin)->Unit(benchmark::kMillisecond);

// Decoded pictures: the base and 20 frames of 512 x 512 spread over it.
struct LayerScene {
  static constexpr int kFrames = 20;
  zkfuzz::PoolContext pool{1 << 21};
  ViewerRecord viewer{};
  std::unique_ptr<DocumentRecord> doc = std::make_unique<DocumentRecord>();
  SectionItem item{};
  std::vector<uint16_t> pixels = std::vector<uint16_t>(4);
  BlendBuffer bitmap{};
  ResourceRef refs[kFrames + 1]{};
  ZkImageHandle handles[kFrames + 1]{};
  ZkImageHandle* frames[kFrames]{};
  int16_t offsets[2 * kFrames]{};
  AnimatedImage image{};
  LayerSet set{};
  LayerScene() {
    doc->item_slot[0] = &item;
    doc->items = doc->item_slot;
    doc->item_count = 1;
    doc->current_index = 0;
    doc->writing_mode = 0;
    item.document = doc.get();
    item.page_sizes[0] = 2048;
    item.page_sizes[10] = 1536;
    viewer.document = doc.get();
    pool.g->viewer = &viewer;
    bitmap.key = 0;
    bitmap.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    for (int k = 0; k <= kFrames; ++k) {
      refs[k].width = refs[k].height = static_cast<int16_t>(k == 0 ? 4096 : 512);
      refs[k].data = &bitmap;
      handles[k] = ZkImageHandle{0, &refs[k]};
    }
    lay_layerset_init(&set);
    set.owner = &image;
    image.base = &handles[0];
    for (int k = 0; k < kFrames; ++k) {
      frames[k] = &handles[k + 1];
      offsets[2 * k] = static_cast<int16_t>((k % 5) * 400);
      offsets[2 * k + 1] = static_cast<int16_t>((k / 5) * 400);
    }
    set.frame_count = kFrames;
    set.frames = frames;
    set.offsets = offsets;
  }
};

void BM_LayerTick_standin(benchmark::State& state) {
  LayerScene scene;
  const int16_t point[2] = {0, 0}, region[4] = {1000, 700, 2048, 1536};
  for (auto _ : state) {
    uint32_t ready = 0;
    if (lay_layerset_load_frames(&scene.pool.ctx, &scene.set, scene.doc.get(), point, 3) != 0 ||
        lay_layerset_ready_with_base(&scene.pool.ctx, &scene.set, scene.doc.get(), point, region, &ready) != 0 ||
        !ready) {
      state.SkipWithError("layer not ready");
      break;
    }
  }
}
BENCHMARK(BM_LayerTick_standin)->Unit(benchmark::kMicrosecond);

// The colour fill of a tick: the set takes its colour, then every frame's
// shown part is filled in it on a 2048 x 1536 RGB 5-6-5 page before the
// frame is drawn.
void BM_LayerColourFill_standin(benchmark::State& state) {
  LayerScene scene;
  int target = 1;
  scene.doc->user_value = &target;
  zktest::draw_host_bitmap(2048, 1536, 0xFFFF);
  for (auto _ : state) {
    bool ok = lay_layerset_apply_color(&scene.pool.ctx, &scene.set, 0x07E0) == 0;
    for (uint32_t k = 0; ok && k < LayerScene::kFrames; ++k) {
      const int16_t at[2] = {scene.offsets[2 * k], scene.offsets[2 * k + 1]}, cut[4] = {0, 0, 512, 512};
      ok = obj_layer_frame_draw(&scene.pool.ctx, &scene.set, k, scene.doc.get(), at, cut) == 0;
    }
    if (!ok) {
      state.SkipWithError("fill failed");
      break;
    }
  }
  size_t filled = 0;
  for (uint16_t p : zktest::draw_host.pixels) filled += p == 0x07E0;
  state.counters["filled_pixels"] = static_cast<double>(filled);
  zktest::draw_host_inert();
}
BENCHMARK(BM_LayerColourFill_standin)->Unit(benchmark::kMillisecond);

}  // namespace
