// JPEG page decode into a bitmap, beside djpeg (libjpeg-turbo-progs) writing a
// BMP of the same JPEG stream. djpeg runs as a process per iteration; the
// 8 x 8 case measures that start-up cost, to be subtracted when comparing.
// Also: opening a 500-page book with a large cover in its header region.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "tools/qxwriter/QxWriter.h"
#include "zknqxlib/ebook/CEbookBookQX.h"
#include "zknqxlib/ebook/EbookPageCodecs.h"

extern char** environ;

namespace {

using qxwriter::Bytes;

// A printed page: paper, lines of dark strokes, a shaded picture.
qxwriter::RgbImage PageImage(uint32_t width, uint32_t height, int components) {
  qxwriter::RgbImage image{width, height, components, Bytes(size_t(width) * height * components, 245)};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = image.pixels.data() + (size_t(y) * width + x) * components;
      const bool picture = x > width / 8 && x < width * 7 / 8 && y > height / 10 && y < height * 4 / 10;
      const bool stroke = y > height / 2 && (y / 7) % 4 == 0 && ((x * 5 + y * 3) / 4) % 5 != 0 &&
                          x > width / 10 && x < width * 9 / 10;
      for (int c = 0; c < components; ++c) {
        if (picture)
          p[c] = uint8_t(40 + (x * (c + 2) * 150 / width + y * 90 / height) % 200);
        else if (stroke)
          p[c] = 25;
      }
    }
  return image;
}

struct Sample {
  Bytes page;  // page-image header and JPEG stream
  std::string path;  // the JPEG stream alone, for djpeg
};

// Sizes by argument: 0 is 8 x 8, 1 about 1 MP, 2 about 2 MP, 4 about 4 MP.
std::pair<uint32_t, uint32_t> SizeOf(int64_t which) {
  switch (which) {
    case 0: return {8, 8};
    case 1: return {864, 1152};
    case 2: return {1224, 1632};
    default: return {1728, 2304};
  }
}

const Sample& SampleOf(int64_t which, int components) {
  static std::map<std::pair<int64_t, int>, Sample> samples;
  Sample& s = samples[{which, components}];
  if (s.page.empty()) {
    auto [w, h] = SizeOf(which);
    const Bytes jpeg = qxwriter::EncodeJpeg(PageImage(w, h, components), 90);
    s.page = qxwriter::MakeJpegPage(jpeg, uint16_t(w), uint16_t(h));
    s.path = (std::filesystem::temp_directory_path() /
              ("zk-bench-jpeg-" + std::to_string(getpid()) + "-" + std::to_string(which) + "-" +
               std::to_string(components) + ".jpg"))
                 .string();
    qxwriter::WriteFile(s.path, jpeg);
  }
  return s;
}

void SetCounters(benchmark::State& state, int64_t which) {
  auto [w, h] = SizeOf(which);
  state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
  state.counters["pixels"] = double(w) * h;
}

void DecodeJpegPageBench(benchmark::State& state, int components) {
  const Sample& s = SampleOf(state.range(0), components);
  CEbookBuffer out;
  for (auto _ : state) {
    if (DecodeJpegPage(s.page.data(), uint32_t(s.page.size()), out) != JPEG_PAGE_OK) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(out.GetData());
  }
  SetCounters(state, state.range(0));
}

void DjpegBench(benchmark::State& state, int components) {
  const Sample& s = SampleOf(state.range(0), components);
  std::string djpeg = "djpeg", bmp = "-bmp", outfile = "-outfile", null = "/dev/null";
  std::string input = s.path;
  char* argv[] = {djpeg.data(), bmp.data(), outfile.data(), null.data(), input.data(), nullptr};
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("djpeg not found (libjpeg-turbo-progs)");
      break;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("djpeg failed");
      break;
    }
  }
  SetCounters(state, state.range(0));
}

void BM_DecodeJpegPageColour(benchmark::State& state) { DecodeJpegPageBench(state, 3); }
void BM_DecodeJpegPageGrey(benchmark::State& state) { DecodeJpegPageBench(state, 1); }
void BM_DjpegColour(benchmark::State& state) { DjpegBench(state, 3); }
void BM_DjpegGrey(benchmark::State& state) { DjpegBench(state, 1); }

BENCHMARK(BM_DecodeJpegPageColour)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DjpegColour)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeJpegPageGrey)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DjpegGrey)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// 500 pages of 1 KiB, two chapters per ten pages, a 2-megapixel cover.
std::string BookOf(int format) {
  static std::map<int, std::string> paths;
  std::string& path = paths[format];
  if (path.empty()) {
    qxwriter::Book book;
    book.format = format;
    book.bodyVersion = "1.0";
    const Bytes image = qxwriter::MakeJpegPage(qxwriter::EncodeJpeg(PageImage(16, 16, 3), 90), 16, 16);
    for (uint16_t j = 0; j < 500; ++j) {
      qxwriter::Page page;
      page.displayNumber = uint16_t(j + 1);
      page.image = image;
      page.image.resize(1024, 0);
      if (j % 3 == 0) page.jumps = {{0, 0, 10, 10, uint16_t(j + 1)}};
      book.pages.push_back(page);
      if (j % 5 == 0) book.chapters.push_back({"Chapter", uint32_t(j + 1), j, 0});
    }
    book.typeImages = {{2, {}, SampleOf(2, 3).page}, {0, {}, image}};
    path = (std::filesystem::temp_directory_path() /
            ("zk-bench-jpeg-" + std::to_string(getpid()) + "-book" + std::to_string(format) + ".zknx"))
               .string();
    qxwriter::WriteFile(path, qxwriter::WriteBook(book));
  }
  return path;
}

void BM_OpenBook500Pages(benchmark::State& state) {
  const std::string path = BookOf(int(state.range(0)));
  for (auto _ : state) {
    CEbookBookQX qx;
    if (qx.Open(path.c_str()) != 0) {
      state.SkipWithError("open failed");
      break;
    }
    benchmark::DoNotOptimize(qx.GetPageCount());
  }
}
BENCHMARK(BM_OpenBook500Pages)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Temporary JPEG files go when the process ends.
struct Cleanup {
  ~Cleanup() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ignored))
      if (entry.path().filename().string().rfind("zk-bench-jpeg-" + std::to_string(getpid()) + "-", 0) == 0)
        std::filesystem::remove(entry.path(), ignored);
  }
} cleanup;

}  // namespace
