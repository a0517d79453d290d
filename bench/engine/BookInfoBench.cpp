// Command 51's reader: the book information of 100 container book files
// read without opening them, one file per iteration, into the caller's
// type-11 record; items per second are calls per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/engine/PoolContext.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ContainerFile.h"
#include "tools/bvfwriter/BvfWriter.h"

int obj_viewer_busy_check(ZkEngineContext* ctx) { return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1; }

namespace {

constexpr int kBooks = 100;

std::vector<std::vector<uint16_t>> write_books() {
  std::vector<std::vector<uint16_t>> paths;
  for (int i = 0; i < kBooks; ++i) {
    bvfwriter::Container c = bvfwriter::SampleBook(220);
    bvfwriter::Header h;
    h.text1 = "Title " + std::to_string(i);
    h.text2 = "Author";
    h.text3 = "Publisher";
    h.ext[0] = "JIS X 0201,JIS X 0208:1997";
    h.ext[3] = std::string(300, 's');
    h.ext[8] = "90";
    h.picture = true;
    h.picture_type = "jpg";
    h.picture_bytes.assign(4096, 0x5A);
    c.info = h;
    paths.push_back(zktest::write_container_file("bench-info-" + std::to_string(i) + ".zbf", c));
  }
  return paths;
}

void BM_BookInformationOfAFile_standin(benchmark::State& state) {
  static const std::vector<std::vector<uint16_t>> paths = write_books();
  zkbench::PoolContext pool(4u << 20);
  if (bvf_state_create(&pool.ctx) != ZK_OK) {
    state.SkipWithError("no BVF state");
    return;
  }
  EngineContentObject object{nullptr, &pool.ctx, nullptr, 0};
  auto* request = static_cast<ReqBookInfo*>(cmd_record_new_by_type(&object, REQ_BOOK_INFO));
  size_t i = 0;
  for (auto _ : state) {
    if (cmd_name_lookup_51(&object, const_cast<uint16_t*>(paths[i % kBooks].data()), request) != ZK_OK) {
      state.SkipWithError("51 failed");
      break;
    }
    ++i;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  cmd_record_free_by_type(&object, request);
  bvf_state_free(&pool.ctx);
}
BENCHMARK(BM_BookInformationOfAFile_standin);

}  // namespace
