// The reader's page keys through the control entry: a generated plain-text
// book of about 1 MB opened with 17 on a 400 x 300 view, then 96 with key 5
// for 1,000 pages forwards and key 4 for as many back, each page drawn on the
// tests' recording host (or no host). On the real layers, and with the page
// turn's composition faked (the turn is reported and the page stays as
// composed; drawing, the notifier and the command road run as ever). Mean and
// worst turn are counters (ms), files_per_turn the host file-layer calls of a
// turn (counted by link wraps); pages counts the turns that moved. The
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

// The host file layer and the page turn's composition behind link wraps.
namespace {
int64_t g_file_calls = 0;
bool g_fake_compose = false;
}  // namespace

#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)
#define ZK_COUNTED(name, ret, params, args)                  \
  extern "C" ret ZK_CAT(__real_, name) params;               \
  extern "C" ret ZK_CAT(__wrap_, name) params {              \
    ++g_file_calls;                                          \
    return ZK_CAT(__real_, name) args;                       \
  }
ZK_COUNTED(_Z13xsw_file_openPKtS0_, XswFile, (const uint16_t* p, const uint16_t* m), (p, m))
ZK_COUNTED(_Z13xsw_file_readPviii, int32_t, (void* b, int32_t s, int32_t c, XswFile f), (b, s, c, f))
ZK_COUNTED(_Z13xsw_file_getci, int32_t, (XswFile f), (f))
ZK_COUNTED(_Z13xsw_file_seekiii, int32_t, (XswFile f, int32_t o, int32_t w), (f, o, w))
ZK_COUNTED(_Z13xsw_file_telli, int32_t, (XswFile f), (f))
ZK_COUNTED(_Z14xsw_file_closei, int32_t, (XswFile f), (f))
ZK_COUNTED(_Z14xsw_file_writePKviii, int32_t, (const void* b, int32_t s, int32_t c, XswFile f), (b, s, c, f))
#undef ZK_COUNTED

#define ZK_TURN(name)                                                                              \
  extern "C" int ZK_CAT(__real_, name)(ZkEngineContext*, DocumentRecord*, int, int32_t*);          \
  extern "C" int ZK_CAT(__wrap_, name)(ZkEngineContext* c, DocumentRecord* d, int r, int32_t* k) { \
    if (!g_fake_compose) return ZK_CAT(__real_, name)(c, d, r, k);                                 \
    if (k) *k = 1;                                                                                 \
    return ZK_OK;                                                                                  \
  }
ZK_TURN(_Z13lay_page_nextP15ZkEngineContextP14DocumentRecordiPi)
ZK_TURN(_Z13lay_page_prevP15ZkEngineContextP14DocumentRecordiPi)
#undef ZK_TURN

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
  // One key press; true when the page moved (a faked turn always does).
  bool press(uint32_t key) {
    SectionItem* item = eng_current_item(object->context);
    const int32_t before = item ? item->first_line : -1;
    ReqStep step{3, 16, 1, 0};
    if (cmd_control(object, 96, reinterpret_cast<void*>(uintptr_t{key}), &step, nullptr) != 0) return false;
    item = eng_current_item(object->context);
    return item && (g_fake_compose || item->first_line != before);
  }
};

void BM_PageKeys_standin(benchmark::State& state) {
  const bool record = state.range(0) != 0;
  const bool fake = state.range(1) != 0;
  double total = 0, worst = 0;
  int64_t moved = 0, turns = 0, files = 0;
  for (auto _ : state) {
    Road road;
    g_fake_compose = false;
    if (!road.open()) {
      state.SkipWithError("the book did not open");
      return;
    }
    g_fake_compose = fake;
    const int64_t files_before = g_file_calls;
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
    files += g_file_calls - files_before;
    g_fake_compose = false;
    zktest::draw_host_inert();
    road.close();
  }
  state.counters["mean_ms"] = turns ? total / double(turns) : 0;
  state.counters["worst_ms"] = worst;
  state.counters["files_per_turn"] = turns ? double(files) / double(turns) : 0;
  state.counters["pages"] = double(moved) / double(std::max<int64_t>(state.iterations(), 1));
}

}  // namespace

BENCHMARK(BM_PageKeys_standin)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"recording_host", "fake_compose"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
