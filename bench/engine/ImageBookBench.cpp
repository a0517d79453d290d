// A 300-page database-backed image book in the memory book: opening it,
// page steps, zoom relayouts and the page database load on its own. The
// host's decoding is the engine tests' stand-in, run after every step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench/engine/PoolContext.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/DecodeHost.h"
#include "tests/engine/support/ImageHeaders.h"
#include "tests/engine/support/MemoryBook.h"
#include "tests/engine/support/SqliteBytes.h"
#include "tools/qxwriter/QxPageImages.h"

int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

namespace {

constexpr int kPages = 300;

// Three levels a page, spreads after the first page.
void put_book() {
  std::string rows =
      "create table tbl_bigimage(id, b, page_key, d, width, height, colour, spread, kind, file, k, dsp_order, level);"
      "begin;";
  for (int p = 0; p < kPages; ++p) {
    int spread = p == 0 ? 0 : 2 - (p % 2);
    int sizes[3][2] = {{300, 400}, {600, 800}, {1200, 1600}};
    for (int k = 0; k < 3; ++k) {
      std::string file = "p" + std::to_string(p) + "_" + std::to_string(k) + ".jpg";
      rows += "insert into tbl_bigimage values(0, 0, " + std::to_string(p) + ", 0, " + std::to_string(sizes[k][0]) +
              ", " + std::to_string(sizes[k][1]) + ", null, " + std::to_string(spread) + ", 0, '" + file +
              "', null, " + std::to_string(p) + ", " + std::to_string(k) + ");";
      zktest::book["img/" + file] = zktest::jpeg_header(uint32_t(sizes[k][0]), uint32_t(sizes[k][1]));
    }
  }
  rows += "commit;";
  zktest::book["img/BigImage.db"] = zktest::sqlite_bytes(rows);
  zktest::book["kjroot.db"] =
      zktest::sqlite_bytes("create table tbl_viewID(view_id, type, dir, a, b, c, direction, label, weight, version);"
               "create table tbl_contentlist(content_list_id, b, title, page, e);"
               "insert into tbl_viewID values(1, 2, 'img', 0, 0, 0, 0, 'L', 0, null);"
               "insert into tbl_contentlist values(1, 0, 'Start', '1', 0);");
  // For the side-by-side run of the sqlite3 shell on the same file.
  const std::string& bytes = zktest::book["img/BigImage.db"];
  std::ofstream("BigImage.db", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

struct Book {
  Book() : pool(kZkPoolMaxRegion & ~7u) {
    if (zktest::book.empty()) put_book();
    zktest::reset_fakes();
    items[0] = &item;
    doc.items = items;
    doc.item_count = 1;
    doc.content_kind = 1;
    doc.writing_mode = 1;
    doc.decode_session = 7;
    doc.redraw_state = &redraw;
    doc.user_value = &handle;
    item.document = &doc;
    item.image_header = &header;
    eng_decode_queue_init(&item.decode_queue);
    path[0] = 'b';
    doc.path = path;
    viewer.document = &doc;
    pool.globals->viewer = &viewer;
    pool.globals->book_resources = &zktest::kMemoryBook;
    eng_ptrarray_init(&pool.ctx, &doc.entries, 4, 4);
  }
  int open(int w, int h) {
    ReqRect rect{1, 0, 0, int16_t(w), int16_t(h)};
    if (int r = bvf_dbpart_open(&pool.ctx, &doc, 1); r != 0) return r;
    return bvf_ib_open(&pool.ctx, &viewer, &rect, nullptr, nullptr);
  }
  void close() {
    eng_decode_queue_release(&pool.ctx, &item.decode_queue);
    bvf_ib_close(&pool.ctx, &item);
    lay_resources_free_all(&pool.ctx, &doc.resources, 0);
    bvf_db_state_free(&pool.ctx, &doc);
    for (uint32_t i = 0; i < doc.entries.count; ++i) lay_entry16_free(&pool.ctx, static_cast<Entry16*>(doc.entries.items[i]));
    doc.entries.count = 0;
    if (item.flow) eng_flow_free(&pool.ctx, static_cast<ZkFlowRecord*>(item.flow));
    item.flow = nullptr;
  }
  ImageBook* ib() { return static_cast<ImageBook*>(item.bvf_record); }

  zkbench::PoolContext pool;
  DocumentRecord doc{};
  SectionItem item{};
  SectionItem* items[1]{};
  RedrawState redraw{};
  SectionImageHeader header{};
  ViewerRecord viewer{};
  uint16_t path[2]{};
  int handle = 0;
};

void BM_OpenBook_standin(benchmark::State& state) {
  Book b;
  for (auto _ : state) {
    if (b.open(1200, 800) != 0) state.SkipWithError("open failed");
    b.close();
  }
}
BENCHMARK(BM_OpenBook_standin)->Unit(benchmark::kMillisecond);

void BM_PageDatabaseLoad_standin(benchmark::State& state) {
  Book b;
  std::vector<uint16_t> dir = {'i', 'm', 'g', 0};
  ViewRecord view{};
  view.directory = dir.data();
  for (auto _ : state) {
    ImageBook* ib = nullptr;
    if (bvf_pageset_load(&b.pool.ctx, &b.doc, &view, &ib) != 0) state.SkipWithError("load failed");
    bvf_pageset_free(&b.pool.ctx, ib);
  }
}
BENCHMARK(BM_PageDatabaseLoad_standin)->Unit(benchmark::kMillisecond);

// Steps through the spreads of a landscape view and back to the start.
void BM_PageSteps_standin(benchmark::State& state) {
  Book b;
  if (b.open(1200, 800) != 0) state.SkipWithError("open failed");
  int64_t steps = 0;
  for (auto _ : state) {
    int r = b.ib()->current + 2 >= kPages ? bvf_ib_first(&b.pool.ctx, &b.viewer) : bvf_ib_next(&b.pool.ctx, &b.viewer);
    if (r != 0) state.SkipWithError("step failed");
    zktest::run_jobs();
    if (zktest::jobs.size() > 4096) zktest::reset_fakes();
    ++steps;
  }
  state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
  b.close();
}
BENCHMARK(BM_PageSteps_standin);

void BM_ZoomRelayout_standin(benchmark::State& state) {
  Book b;
  if (b.open(1200, 800) != 0) state.SkipWithError("open failed");
  int64_t n = 0;
  for (auto _ : state) {
    int percent = (n & 1) ? 100 : 250;
    if (bvf_ib_zoom(&b.pool.ctx, b.ib(), percent, 100, 600, 400) != 0) state.SkipWithError("zoom failed");
    zktest::run_jobs();
    if (zktest::jobs.size() > 4096) zktest::reset_fakes();
    ++n;
  }
  state.counters["relayouts/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
  b.close();
}
BENCHMARK(BM_ZoomRelayout_standin);

// A page JPEG of 1200 x 1600 decoded and fitted into a 600 x 800 box by
// the tests' decoding host (libjpeg at scale 1/2), beside djpeg -scale 1/2
// on the same file (page.jpg, written by the run; the process start counts).
const qxwriter::Bytes& page_jpeg() {
  static const qxwriter::Bytes jpeg = [] {
    qxwriter::Bytes b = qxwriter::EncodeJpeg(qxwriter::TestPattern(1200, 1600, 3, 1));
    std::ofstream("page.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return b;
  }();
  return jpeg;
}

void BM_DecodeAndFitPageJpeg_standin(benchmark::State& state) {
  const qxwriter::Bytes& jpeg = page_jpeg();
  for (auto _ : state) {
    zktest::DecodedImage image;
    if (!zktest::decode_fitted(jpeg.data(), jpeg.size(), 600, 800, &image))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.rgba.data());
  }
}
BENCHMARK(BM_DecodeAndFitPageJpeg_standin)->Unit(benchmark::kMillisecond);

void BM_PeerDjpegScalePageJpeg(benchmark::State& state) {
  page_jpeg();
  for (auto _ : state)
    if (std::system("djpeg -scale 1/2 -outfile /dev/null page.jpg") != 0) state.SkipWithError("djpeg failed");
}
BENCHMARK(BM_PeerDjpegScalePageJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
