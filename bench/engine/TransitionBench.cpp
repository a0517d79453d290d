// Page transition frames at 1536 x 2048 on the tests' 5-6-5 bitmap host, in
// ms per frame: fade-in and dissolve (each frame builds one more blend
// pattern), wipe, pushout (one host copy and a strip) and random blocks,
// at the middle step of 60. Set ZK_TRANSITION_STILLS to a directory to get
// the two stills (a.ppm, b.ppm) for the command-line peer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/PoolContext.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/LayerFakes.h"

// Times frames of five page transitions between two generated bitmaps, after optionally writing
// those bitmaps out as images. Scene links a viewer, document, section item and two Pages by raw
// pointers and hands the pages to the global test fakes, so one Scene must end before the next
// begins. For each frame, at() sets the step and lets TransitionFrameTable fill a DrawRequest,
// which EffectFrameTable then takes under the same code. The busy check answers 0 once a viewer is
// set, as Scene does.
int obj_viewer_busy_check(ZkEngineContext* ctx) { return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1; }

namespace {

constexpr int16_t kW = 1536, kH = 2048;

// The parts point at each other inside the object: page to handle, handle to resource, resource to
// bitmap, bitmap to the pixels. A copied Page would still point into the old one, so make() must
// run on a Page that stays where it is.
struct Page {
  std::vector<uint16_t> pixels;
  BlendBuffer bitmap{};
  ResourceRef resource{};
  ZkImageHandle handle{};
  LayerSet set{};
  LayerSet* sets[1] = {&set};
  AnimatedImage page{};
  void make(uint16_t seed) {
    pixels.resize(size_t(kW) * kH);
    // Bits 16 to 31 of the product, XORed with the seed, give repeatable noise. The seeds 0x1234
    // and 0x0F0F differ, so the two pages differ at every pixel.
    for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint16_t>(k * 2654435761u >> 16 ^ seed);
    bitmap = BlendBuffer{kW, kH, 16, 0, 0, 0, 100, reinterpret_cast<uint8_t*>(pixels.data())};
    resource.width = kW;
    resource.height = kH;
    resource.data = &bitmap;
    handle = ZkImageHandle{0, &resource};
    lay_layerset_init(&set);
    set.position[0] = (kW - 1) / 2;
    set.position[1] = (kH - 1) / 2;
    page.base = &handle;
    page.layer_count = 1;
    page.layers = sets;
  }
};

struct Scene {
  zkbench::PoolContext pool{kZkPoolChunkSize};
  ViewerRecord viewer{};
  std::unique_ptr<DocumentRecord> doc = std::make_unique<DocumentRecord>();
  SectionItem item{};
  ZkFlowRecord flow{};
  DocumentStyle style{};  // the background behind the layers
  Page from, to;
  int handle = 1;
  Scene() {
    style.colour_2[0] = 255;
    doc->style = &style;
    doc->item_slot[0] = &item;
    doc->items = doc->item_slot;
    doc->item_count = 1;
    doc->current_index = 0;
    doc->writing_mode = 1;
    doc->user_value = &handle;
    doc->tick_period = 50;
    item.document = doc.get();
    item.page_sizes[1] = kW;
    item.page_sizes[11] = kH;
    item.area[2] = kW;
    item.area[3] = kH;
    item.anim_timer = 0xFFFF;
    flow.header.op_kind = 8;
    flow.img_page_count = 2;
    item.flow = &flow;
    item.img_prev_flow = &flow;
    item.img_page = 1;
    viewer.document = doc.get();
    pool.globals->viewer = &viewer;
    from.make(0x1234);
    to.make(0x0F0F);
    zktest::layer_pages = {&from.page, &to.page};
    zktest::draw_host_bitmap(kW, kH, 0);
  }
  // The buffer was made with this pool's context, so it is freed while the pool still lives. The
  // fakes are reset because they hold addresses of this Scene's pages.
  ~Scene() {
    if (item.blend) obj_pixbuf_free(&pool.ctx, item.blend);
    zktest::reset_layer_fakes();
    zktest::draw_host_inert();
  }
  // The code must be a valid index of both frame tables. Code and step are stored first because
  // the table function gets only the context, the document and an empty request.
  DrawRequest at(uint16_t code, int32_t s, int32_t n) {
    to.page.transition = code;
    item.anim_kind = OBJ_ANIM_TRANSITION;
    item.anim_step = s;
    item.anim_count = n;
    DrawRequest r{};
    TransitionFrameTable[code](&pool.ctx, doc.get(), &r);
    return r;
  }
  // Does nothing while a buffer exists. If creation fails, blend stays null and the next call
  // tries again.
  void blend_buffer() {
    if (item.blend) return;
    const PixbufDescriptor d{kW, kH, 16, 3, 0};
    item.blend = obj_pixbuf_create(&pool.ctx, &d);
    if (item.blend) item.blend->key = 0;
    item.blend_size[0] = kW;
    item.blend_size[1] = kH;
  }
};

// The steps of one blend level each (k = 3 ticks of 50 ms): every frame
// builds a new pattern.
void run_blend(benchmark::State& state, uint16_t code) {
  Scene scene;
  int32_t s = 1;
  for (auto _ : state) {
    scene.blend_buffer();
    DrawRequest r = scene.at(code, s, 30);
    const int rc = EffectFrameTable[code](&scene.pool.ctx, scene.doc.get(), &r);
    if (rc != 0) {
      state.SkipWithError(("frame failed: " + std::to_string(rc) + (scene.item.blend ? "" : " (no buffer)")).c_str());
      break;
    }
    // The step runs 1, 4, 7 up to 25, then returns to 1 because 25 + 3 = 28 is past 27.
    s = s + 3 > 27 ? 1 : s + 3;
  }
}

void run_plain(benchmark::State& state, uint16_t code) {
  Scene scene;
  int32_t s = 1;
  for (auto _ : state) {
    DrawRequest r = scene.at(code, s, 60);
    if (EffectFrameTable[code](&scene.pool.ctx, scene.doc.get(), &r) != 0) state.SkipWithError("frame failed");
    // Cycles through 1 to 59: 59 % 59 + 1 gives 1 again, so neither step 0 nor step 60 is drawn.
    s = s % 59 + 1;
  }
}

void BM_Fade_standin(benchmark::State& state) { run_blend(state, 1); }
void BM_Dissolve_standin(benchmark::State& state) { run_blend(state, 2); }
void BM_Wipe_standin(benchmark::State& state) { run_plain(state, 21); }
void BM_Pushout_standin(benchmark::State& state) { run_plain(state, 17); }
void BM_RandomBlock_standin(benchmark::State& state) { run_plain(state, 31); }

BENCHMARK(BM_Fade_standin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dissolve_standin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wipe_standin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pushout_standin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomBlock_standin)->Unit(benchmark::kMillisecond);

void write_stills() {
  const char* dir = std::getenv("ZK_TRANSITION_STILLS");
  if (!dir) return;
  Page pages[2];
  pages[0].make(0x1234);
  pages[1].make(0x0F0F);
  for (int k = 0; k < 2; ++k) {
    const std::string path = std::string(dir) + (k == 0 ? "/a.ppm" : "/b.ppm");
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) continue;
    std::fprintf(out, "P6\n%d %d\n255\n", kW, kH);
    for (uint16_t p : pages[k].pixels) {
      // Moves each 5-6-5 field to the top of its byte and leaves the low bits zero. The first
      // pixel of a.ppm, 0x1234, becomes 16, 68, 160; full white would become 248, 252, 248.
      const unsigned char rgb[3] = {static_cast<unsigned char>((p >> 8) & 0xF8),
                                    static_cast<unsigned char>((p >> 3) & 0xFC),
                                    static_cast<unsigned char>((p << 3) & 0xF8)};
      std::fwrite(rgb, 1, 3, out);
    }
    std::fclose(out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  write_stills();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
