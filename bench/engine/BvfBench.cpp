// Container open and member lookup in directories of 10,000 entries, flat
// (before 2.20) against grouped, with the one-entry cache hit or missed;
// SHA-1 throughput (compare with sha1sum on the same bytes, see the note).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/bvf/zkbvf.h"
#include "fuzz/engine/BvfMemoryFiles.h"
#include "fuzz/engine/FuzzContext.h"
#include "tools/bvfwriter/BvfWriter.h"

namespace {

constexpr int kEntries = 10000;

// The fuzz targets' pool context (a 2 MB region) with a BVF state block.
struct Context {
  Context() { bvf_state_create(&ctx); }
  ~Context() { bvf_state_free(&ctx); }
  zkfuzz::PoolContext pool;
  ZkEngineContext& ctx = pool.ctx;
};

std::string Name(int i) {
  static const char* exts[] = {".png", ".jpg", ".bvf", ".xml", ".txt"};
  return "OEBPS/item" + std::to_string(i) + exts[i % 5];
}

const bvfwriter::Bytes& Book(bool grouped) {
  static bvfwriter::Bytes books[2];
  bvfwriter::Bytes& b = books[grouped];
  if (b.empty()) {
    bvfwriter::Container c = bvfwriter::SampleBook(grouped ? 220 : 210);
    for (int i = 0; i < kEntries; ++i) c.members.push_back({Name(i), bvfwriter::Bytes(4, uint8_t(i)), "", 0, {}});
    c.group_size = 64;
    b = bvfwriter::WriteContainer(c);
  }
  zkfuzz::serve("book.zbf", b.data(), b.size());
  return b;
}

void BM_Open_standin(benchmark::State& state) {
  bool grouped = state.range(0);
  Book(grouped);
  Context c;
  for (auto _ : state) {
    BvfContainer* container = nullptr;
    if (bvf_container_open(&container, zkfuzz::path16("book.zbf"), 0, &c.ctx) != 0) state.SkipWithError("open");
    bvf_container_free(container);
  }
  state.SetLabel(grouped ? "grouped" : "flat");
}
BENCHMARK(BM_Open_standin)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// range(1) 1: the same name each time (cache hits); 0: a different name each time.
void BM_Lookup_standin(benchmark::State& state) {
  bool grouped = state.range(0), cached = state.range(1);
  Book(grouped);
  Context c;
  BvfContainer* container = nullptr;
  bvf_container_open(&container, zkfuzz::path16("book.zbf"), 0, &c.ctx);
  std::vector<std::string> names;
  for (int i = 0; i < kEntries; i += 7) names.push_back(Name(i));
  for (const std::string& n : names) bvf_dir_find(&container->directory, n.c_str());  // groups loaded
  size_t next = 0;
  for (auto _ : state) {
    const std::string& n = cached ? names[0] : names[next++ % names.size()];
    benchmark::DoNotOptimize(bvf_dir_find(&container->directory, n.c_str()));
  }
  state.SetLabel(std::string(grouped ? "grouped" : "flat") + (cached ? ", cache hit" : ", cache missed"));
  bvf_container_free(container);
}
BENCHMARK(BM_Lookup_standin)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

// A lookup in a directory just opened: grouped ones load the group it needs.
void BM_OpenAndFind_standin(benchmark::State& state) {
  bool grouped = state.range(0);
  Book(grouped);
  Context c;
  std::string name = Name(kEntries - 3);
  for (auto _ : state) {
    BvfContainer* container = nullptr;
    bvf_container_open(&container, zkfuzz::path16("book.zbf"), 0, &c.ctx);
    benchmark::DoNotOptimize(bvf_dir_find(&container->directory, name.c_str()));
    bvf_container_free(container);
  }
  state.SetLabel(grouped ? "grouped" : "flat");
}
BENCHMARK(BM_OpenAndFind_standin)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Sha1(benchmark::State& state) {
  std::vector<uint8_t> bytes(size_t(state.range(0)));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 131 + 7);
  uint8_t out[20];
  for (auto _ : state) {
    BvfSha1State s;
    bvf_sha1_state_init(&s);
    bvf_sha1_state_update(&s, bytes.data(), bytes.size());
    bvf_sha1_state_final(&s, out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
  // The bytes go to a file, so that sha1sum can be timed on the same ones;
  // the label is the digest both must give.
  if (bytes.size() > 4096) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/zk-bvf-sha1.bin";
    bvfwriter::WriteFile(path, bytes);
    char hex[41];
    for (int i = 0; i < 20; ++i) std::snprintf(hex + 2 * i, 3, "%02x", out[i]);
    state.SetLabel(path + " " + hex);
  }
}
BENCHMARK(BM_Sha1)->Arg(4096)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
