// The reader's page keys through the control entry on the real layers: a
// generated plain-text book of about 1 MB opened with 17 on a 400 x 300
// view, then 96 with key 5 for 1,000 pages forwards and key 4 for as many
// back, each page drawn on the tests' recording host (or no host). Mean and
// worst turn are counters (ms); pages counts the turns that moved. The
// commands not built yet are the engine tests' stand-ins.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/CommandFakes.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/Sjis.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

const std::string& book_file() {
  static const std::string path = [] {
    std::string sjis;
    for (uint32_t seed = 1; sjis.size() < 1000000; ++seed) sjis += zktest::to_sjis(zktools::generate_plain_book(seed, 200, 60).utf8) + "\n";
    const char* tmp = std::getenv("TMPDIR");
    const std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/zk-page-keys-bench.txt";
    zktest::write_file(p, sjis);
    return p;
  }();
  return path;
}

struct Road {
  EngineContentObject* object = nullptr;
  std::vector<uint16_t> path;
  ReqRect rect{15, 0, 0, 400, 300};
  int host = 0;

  bool open() {
    zktest::reset_switch_fakes();
    zktest::reset_open_fakes();
    zktest::reset_flow_fakes();
    zktest::real_first_layout = true;
    zktest::real_kind_switch = zktest::real_follow_up = true;
    object = zktest::start_engine_with_object();
    if (!object || cmd_control(object, 4339, reinterpret_cast<void*>(uintptr_t{1}), nullptr, nullptr) != 0) return false;
    path = zktest::u16(book_file());
    if (path.empty() || path.back() != 0) path.push_back(0);
    EngineOpenParams params{};
    params.path = path.data();
    params.rectangle = &rect;
    params.host_data = &host;
    return cmd_control(object, 17, &params, nullptr, nullptr) == 0;
  }
  void close() {
    ReqPositionEntry where{};
    where.type = 1;
    cmd_control(object, 18, &where, nullptr, nullptr);
    cmd_control(object, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
    cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
  }
  // One key press; true when the page moved.
  bool press(uint32_t key) {
    SectionItem* item = eng_current_item(object->context);
    const int32_t before = item ? item->first_line : -1;
    ReqStep step{3, 16, 1, 0};
    if (cmd_control(object, 96, reinterpret_cast<void*>(uintptr_t{key}), &step, nullptr) != 0) return false;
    item = eng_current_item(object->context);
    return item && item->first_line != before;
  }
};

void BM_PageKeys(benchmark::State& state) {
  const bool record = state.range(0) != 0;
  double total = 0, worst = 0;
  int64_t moved = 0, turns = 0;
  for (auto _ : state) {
    Road road;
    if (!road.open()) {
      state.SkipWithError("the book did not open");
      return;
    }
    for (uint32_t key : {5u, 4u}) {
      for (int i = 0; i < 1000; ++i) {
        if (record) zktest::draw_host_record();
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = road.press(key);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        total += ms;
        worst = std::max(worst, ms);
        ++turns;
        if (!ok) break;
        ++moved;
      }
    }
    zktest::draw_host_inert();
    road.close();
  }
  state.counters["mean_ms"] = turns ? total / double(turns) : 0;
  state.counters["worst_ms"] = worst;
  state.counters["pages"] = double(moved) / double(std::max<int64_t>(state.iterations(), 1));
}

}  // namespace

BENCHMARK(BM_PageKeys)->Arg(0)->Arg(1)->ArgNames({"recording_host"})->Unit(benchmark::kMillisecond)->Iterations(1);
