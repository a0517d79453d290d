// The engine's host: decoding and fitting 2 and 8 megapixel JPEGs into a
// page box (compare with `djpeg -scale 1/4` on the files written to
// $TMPDIR/zk-host-bench-*.jpg), and character-bitmap and image drawing.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <map>

#include "engine/base/zkbase.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"
#include "bench/renderer/BenchApplication.h"
#include "platform/graphics/Image.h"
#include "renderer/host/MyBase.h"
#include "renderer/host/RenderHost.h"

// The engine's completion entry: only counted here.
static int64_t g_completions = 0;
int eng_decode_complete_entry(void*, int32_t result, uint32_t) {
  g_completions += result == 0;
  return 0;
}

namespace {

using hostbench::application;

// A photo-like JPEG (smooth gradients with some texture), also written to a
// file for djpeg.
const QByteArray& jpeg(int width, int height) {
  static std::map<std::pair<int, int>, QByteArray> made;
  QByteArray& bytes = made[{width, height}];
  if (!bytes.isEmpty()) return bytes;
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x)
      row[x] = qRgb((x * 255 / width) ^ ((y >> 3) & 15), (y * 255 / height), ((x + y) >> 2) & 255);
  }
  bytes = platform::Image(image).jpegData(0.85);
  const char* tmp = std::getenv("TMPDIR");
  QFile file(
      QStringLiteral("%1/zk-host-bench-%2x%3.jpg").arg(tmp && *tmp ? tmp : "/tmp").arg(width).arg(height));
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  return bytes;
}

struct Host {
  Host(int width, int height) {
    xsw_host_context_start(&init);
    host.setHostObject(static_cast<MyBase*>(init.host_object));
    host.setPageSize(width, height);
    target = host.target();
  }
  ~Host() { xsw_host_context_stop(&init); }
  RenderHost host{nullptr};
  EngineContextInit init{};
  RenderTarget* target = nullptr;
};

// One job into a 1200 x 1600 page box at 16 bits, as the engine asks, then
// the fetch of its pixels.
void DecodeFit(benchmark::State& state) {
  application();
  const QByteArray& bytes = jpeg(int(state.range(0)), int(state.range(1)));
  Host host(16, 16);
  const int16_t boxWidth = 1200, boxHeight = 1600;
  std::vector<uint8_t> pixels(size_t(boxWidth) * boxHeight * 2);
  auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
  for (auto _ : state) {
    BlendBuffer destination{boxWidth, boxHeight, 16, 0, -1, 0, 100, pixels.data()};
    XswDecodeInfo* info = nullptr;
    xsw_image_decode_info_new(0, data, uint32_t(bytes.size()), &info);
    xsw_image_decode_submit(0, data, uint32_t(bytes.size()), boxWidth, boxHeight, &destination, nullptr, 1,
                            info, host.target);
    host.host.runJobs();
    xsw_image_decode_job_free(host.target, info);
    benchmark::DoNotOptimize(destination.width);
  }
  state.counters["source_MP"] = double(state.range(0) * state.range(1)) / 1e6;
}
BENCHMARK(DecodeFit)->Args({1632, 1224})->Args({3264, 2448})->Unit(benchmark::kMillisecond);

// The peer: a djpeg process decoding the same file at the DCT scale that
// covers the same box (the smallest M/8 at or above the fitted size).
void DjpegPeer(benchmark::State& state) {
  if (std::system("command -v djpeg >/dev/null 2>&1") != 0) return state.SkipWithError("djpeg not installed");
  const int width = int(state.range(0)), height = int(state.range(1));
  jpeg(width, height);
  const double fit = std::min(1200.0 / width, 1600.0 / height);
  int eighths = 1;
  while (eighths < 8 && eighths * width < int(fit * width) * 8) ++eighths;
  const char* tmp = std::getenv("TMPDIR");
  const std::string command = "djpeg -scale " + std::to_string(eighths) + "/8 " +
                              (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/zk-host-bench-" +
                              std::to_string(width) + "x" + std::to_string(height) + ".jpg > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("djpeg failed");
  state.counters["scale_eighths"] = eighths;
}
BENCHMARK(DjpegPeer)->Args({1632, 1224})->Args({3264, 2448})->Unit(benchmark::kMillisecond);

// A 24 x 24 grey-mask character bitmap.
void DrawCharBitmap(benchmark::State& state) {
  application();
  Host host(1200, 1600);
  std::vector<uint8_t> pixels(24 * 24 * 2);
  for (size_t i = 0; i < pixels.size(); i += 2) pixels[i] = pixels[i + 1] = (i / 2) % 3 ? 0xFF : 0;
  BlendBuffer bitmap{24, 24, 16, 1, 0, 0, 100, pixels.data()};
  const void* holder = &host.target;
  int16_t x = 0;
  for (auto _ : state) {
    xsw_draw_char_bitmap(xsw_point(x, 100), xsw_rect(0, 0, 24, 24), &bitmap, 0x0000, 0xFFFF, 0, 0, holder);
    x = int16_t((x + 24) % 1176);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DrawCharBitmap);

// A 256 x 256 picture at scale 1 into the page.
void DrawImage(benchmark::State& state) {
  application();
  Host host(1200, 1600);
  std::vector<uint8_t> pixels(256 * 256 * 2);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
  BlendBuffer image{256, 256, 16, 0, 0, uint8_t(state.range(0)), 100, pixels.data()};
  XswImageHost params{host.target, 0, 0, {0, 0}, 0, 0};
  for (auto _ : state) xsw_draw_image(xsw_point(100, 100), xsw_rect(0, 0, 1200, 1600), &image, &params);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DrawImage)->Arg(0)->Arg(1);

}  // namespace
