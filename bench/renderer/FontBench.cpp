// The engine's host: characters drawn through xsw_draw_char on a dense page
// of 2,000 characters at 20 pixels, vertical and horizontal, and width
// lookups with a cold and a warm cache. The same text is written to
// $TMPDIR/zk-font-bench-text.txt for `hb-view --font-size=20` to compare.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <cstdlib>
#include <string>

#include "bench/renderer/BenchApplication.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"
#include "renderer/host/CharWidthCache.h"
#include "renderer/host/MyBase.h"
#include "renderer/host/RenderHost.h"

// The engine's completion entry: decoding is not measured here.
int eng_decode_complete_entry(void*, int32_t, uint32_t) {
  return 0;
}

namespace {

constexpr int kSize = 20, kColumns = 40, kPerColumn = 50;

using hostbench::application;

// 2,000 characters of running Japanese text: kanji, kana, punctuation and
// some vertical forms.
const std::u16string& pageText() {
  static const std::u16string text = [] {
    const std::u16string sample =
        u"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
        u"ニャーニャー泣いていた事だけは記憶している。「吾輩はここで始めて人間というものを見た。」";
    std::u16string t;
    while (t.size() < size_t(kColumns * kPerColumn)) t += sample;
    t.resize(size_t(kColumns * kPerColumn));
    std::u16string lines;
    for (int c = 0; c < kColumns; ++c) lines += t.substr(size_t(c * kPerColumn), kPerColumn) + u"\n";
    const char* tmp = std::getenv("TMPDIR");
    QFile file(QStringLiteral("%1/zk-font-bench-text.txt").arg(tmp && *tmp ? tmp : "/tmp"));
    if (file.open(QIODevice::WriteOnly)) file.write(QString::fromStdU16String(lines).toUtf8());
    return t;
  }();
  return text;
}

struct Host {
  Host() {
    application();
    xsw_host_context_start(&init);
    host.setHostObject(static_cast<MyBase*>(init.host_object));
    host.setPageSize(kColumns * kSize + 40, kPerColumn * kSize + 40);
    target = host.target();
    style.handle = target;
    style.face = reinterpret_cast<const uint16_t*>(face.c_str());
    style.text_position = -1;
  }
  ~Host() { xsw_host_context_stop(&init); }
  RenderHost host{nullptr};
  EngineContextInit init{};
  RenderTarget* target = nullptr;
  std::u16string face = u"serif";
  XswCharStyle style{};
};

// One page: columns from the right in vertical writing, lines from the top
// in horizontal writing.
void drawPage(Host& h, bool vertical) {
  const std::u16string& text = pageText();
  const XswRect clip = xsw_rect(-2000, -2000, 8000, 8000);
  const uint32_t cell = uint32_t(kSize) << 16 | kSize;
  for (size_t i = 0; i < text.size(); ++i) {
    const int line = int(i) / kPerColumn, step = int(i) % kPerColumn;
    const int x = vertical ? (kColumns - 1 - line) * kSize + 20 : step * kSize + 20;
    const int y = vertical ? step * kSize + 20 : line * kSize + 20;
    xsw_draw_char(xsw_point(int16_t(x), int16_t(y)), cell, clip, text[i], 0, 0xFFFF, 0, 0, vertical ? 0 : 1,
                  &h.style);
  }
}

void BM_DrawCharPage(benchmark::State& state) {
  Host h;
  const bool vertical = state.range(0) != 0;
  for (auto _ : state) drawPage(h, vertical);
  state.SetItemsProcessed(state.iterations() * int64_t(pageText().size()));
  state.SetLabel(vertical ? "vertical" : "horizontal");
}
BENCHMARK(BM_DrawCharPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Every character of the page measured; cold: the cache emptied before each
// page.
void BM_CharWidthPage(benchmark::State& state) {
  Host h;
  const bool cold = state.range(0) != 0;
  const std::u16string& text = pageText();
  XswWidthRequest request{h.style.face, h.target, 1};
  int32_t width = 0;
  zkhost::CharWidthCache::shared().clear();
  for (auto _ : state) {
    if (cold) zkhost::CharWidthCache::shared().clear();
    for (char16_t c : text) xsw_char_width(kSize, 0, c, &width, &request, h.target);
    benchmark::DoNotOptimize(width);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
  state.SetLabel(cold ? "cold cache" : "warm cache");
}
BENCHMARK(BM_CharWidthPage)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
