// From the open command (17) to the first page drawn, through the control
// entry: a plain-text book (Shift_JIS) of about 1 MB and a markup book of
// two flows in a BVF container, 400 x 300, into no host. The engine start,
// the object and the close (18) are outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/Sjis.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

std::string dir() {
  static const std::string d = zktest::temp_dir();
  return d;
}

// The generated text of about n bytes, one source line per generated line.
std::string text_of(size_t bytes) {
  std::string out;
  for (uint32_t seed = 1; out.size() < bytes; ++seed) out += zktools::generate_plain_book(seed, 200, 60).visible + "\n";
  return out;
}

const std::string& plain_file() {
  static const std::string path = [] {
    const std::string p = dir() + "/first-page.txt";
    zktest::write_file(p, zktest::to_sjis(text_of(1000000)));
    return p;
  }();
  return path;
}

// Two flows of paragraphs of about 120 bytes (cut at character starts).
const std::string& markup_file() {
  static const std::string path = [] {
    const std::string text = text_of(200000);
    std::string flows[2];
    for (size_t at = 0, k = 0; at < text.size(); ++k) {
      size_t n = std::min<size_t>(120, text.size() - at);
      while (at + n < text.size() && (uint8_t(text[at + n]) & 0xC0) == 0x80) ++n;
      std::string para = text.substr(at, n);
      for (char& c : para)
        if (c == '\n') c = ' ';
      flows[at < text.size() / 2 ? 0 : 1] += "<p>" + para + "</p>\n";
      at += n;
    }
    bvfwriter::Container c = bvfwriter::SampleBook(230);
    c.members.resize(1);  // the profile
    for (int k = 0; k < 2; ++k) {
      const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>" + flows[k] + "</body>\n";
      c.members.push_back({"flow000" + std::to_string(k + 1) + ".bvf", bvfwriter::Bytes(body.begin(), body.end()), "", 0, {}});
    }
    const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(c);
    const std::string p = dir() + "/first-page.zbf";
    zktest::write_file(p, std::string(bytes.begin(), bytes.end()));
    return p;
  }();
  return path;
}

void first_page(benchmark::State& state, const std::string& file) {
  zktest::reset_switch_fakes();
  zktest::reset_open_fakes();
  zktest::reset_flow_fakes();
  zktest::real_kind_switch = zktest::real_follow_up = true;
  std::vector<uint16_t> path = zktest::u16(file);
  if (path.empty() || path.back() != 0) path.push_back(0);
  ReqRect rect{15, 0, 0, 400, 300};
  int host = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EngineContentObject* object = zktest::start_engine_with_object();
    if (!object || cmd_control(object, 4339, reinterpret_cast<void*>(uintptr_t{1}), nullptr, nullptr) != 0) {
      state.SkipWithError("no engine");
      break;
    }
    EngineOpenParams params{};
    params.path = path.data();
    params.rectangle = &rect;
    params.host_data = &host;
    state.ResumeTiming();
    const int32_t r = cmd_control(object, 17, &params, nullptr, nullptr);
    state.PauseTiming();
    ReqPositionEntry where{};
    where.type = 1;
    cmd_control(object, 18, &where, nullptr, nullptr);
    cmd_control(object, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
    cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    state.ResumeTiming();
    if (r != 0) {
      state.SkipWithError(("17 failed: " + std::to_string(r)).c_str());
      break;
    }
  }
}

void BM_FirstPagePlain_standin(benchmark::State& state) { first_page(state, plain_file()); }
void BM_FirstPageMarkup_standin(benchmark::State& state) { first_page(state, markup_file()); }
BENCHMARK(BM_FirstPagePlain_standin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPageMarkup_standin)->Unit(benchmark::kMillisecond);

}  // namespace
