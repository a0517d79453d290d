// HVQ page decode per megapixel, beside libjpeg decoding a page of the same size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <map>
#include <utility>
#include <vector>

#include "tools/hvqenc/HvqEncoder.h"
#include "zknqxlib/ebook/EbookPageCodecs.h"
#include "zknqxlib/ebook/hvq/HvqDecoder.h"

namespace {

struct Size {
  int w, h;
};
// About 1, 2 and 4 megapixels, page-shaped.
Size sizeFor(int megapixels) {
  switch (megapixels) {
    case 1: return {1152, 864};
    case 2: return {1632, 1224};
    default: return {2304, 1728};
  }
}

// A page: white paper, dark text strokes, a shaded picture and a textured patch.
std::vector<uint8_t> pageRgb(int w, int h) {
  std::vector<uint8_t> rgb(size_t(w) * h * 3, 250);
  uint32_t state = 99;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      state = state * 1664525u + 1013904223u;
      if (x > w / 10 && x < w / 2 && y > h / 10 && y < h / 2) {
        p[0] = uint8_t(80 + x * 120 / w), p[1] = uint8_t(60 + y * 150 / h), p[2] = uint8_t(140);
      } else if (x > w / 2 + 20 && y > h / 10 && y < h / 3) {
        p[0] = p[1] = p[2] = uint8_t(100 + (state >> 26));
      } else if (y > h / 2 + 10 && (y / 6) % 4 == 0 && ((x * 7 + y) / 5) % 3 != 0) {
        p[0] = p[1] = p[2] = 20;
      }
    }
  return rgb;
}

const std::vector<uint8_t>& hvqPage(int megapixels, bool codebook) {
  static std::map<std::pair<int, bool>, std::vector<uint8_t>> cache;
  auto& page = cache[{megapixels, codebook}];
  if (page.empty()) {
    const Size s = sizeFor(megapixels);
    hvqenc::PageOptions o;
    if (codebook) {
      page = hvqenc::encodeBlocks(s.w, s.h, hvqenc::randomBlocks(s.w, s.h, 2, 5), o);
    } else {
      o.threshold = 6;
      page = hvqenc::encode(hvqenc::fromRgb(pageRgb(s.w, s.h).data(), s.w, s.h, 2), o).page;
    }
  }
  return page;
}

const std::vector<uint8_t>& jpegPage(int megapixels) {
  static std::map<int, std::vector<uint8_t>> cache;
  auto& out = cache[megapixels];
  if (out.empty()) {
    const Size s = sizeFor(megapixels);
    const std::vector<uint8_t> rgb = pageRgb(s.w, s.h);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    jpeg_mem_dest(&c, &mem, &memSize);
    c.image_width = JDIMENSION(s.w);
    c.image_height = JDIMENSION(s.h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(c.next_scanline) * s.w * 3]);
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    out.assign(mem, mem + memSize);
    jpeg_destroy_compress(&c);
    std::free(mem);
  }
  return out;
}

void setCounters(benchmark::State& state, int megapixels, size_t bytes) {
  const Size s = sizeFor(megapixels);
  const double mp = double(s.w) * s.h / 1e6;
  state.counters["MP"] = mp;
  state.counters["MPix/s"] = benchmark::Counter(mp, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = double(bytes);
}

void BM_HvqDecode(benchmark::State& state) {
  const int mp = int(state.range(0));
  const std::vector<uint8_t>& page = hvqPage(mp, state.range(1) != 0);
  std::vector<uint8_t> bmp;
  for (auto _ : state) {
    if (DecodeHvqPage(page.data(), page.size(), bmp) != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(bmp.data());
  }
  setCounters(state, mp, page.size());
}
// Second argument: 0 table-free blocks from the encoder, 1 codebook blocks.
BENCHMARK(BM_HvqDecode)->ArgsProduct({{1, 2, 4}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_JpegDecode(benchmark::State& state) {
  const int mp = int(state.range(0));
  const std::vector<uint8_t>& jpg = jpegPage(mp);
  const Size s = sizeFor(mp);
  std::vector<uint8_t> rgb(size_t(s.w) * s.h * 3);
  for (auto _ : state) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpg.data(), (unsigned long)jpg.size());
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = &rgb[size_t(d.output_scanline) * s.w * 3];
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(rgb.data());
  }
  setCounters(state, mp, jpg.size());
}
BENCHMARK(BM_JpegDecode)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);


// Both page kinds as the container readers decode them: stored page image in,
// "BM" bitmap out (the JPEG page behind its 104-byte page-image header).
const std::vector<uint8_t>& jpegPageImage(int megapixels) {
  static std::map<int, std::vector<uint8_t>> cache;
  auto& out = cache[megapixels];
  if (out.empty()) {
    const Size s = sizeFor(megapixels);
    out.assign(104, 0);
    std::copy_n("EJPG1.0", 7, out.begin());
    out[19] = 1;
    out[24] = uint8_t(s.w >> 8), out[25] = uint8_t(s.w);
    out[26] = uint8_t(s.h >> 8), out[27] = uint8_t(s.h);
    out[28] = 2, out[29] = 2;
    const std::vector<uint8_t>& jpg = jpegPage(megapixels);
    out.insert(out.end(), jpg.begin(), jpg.end());
  }
  return out;
}

void BM_JpegPageToBitmap(benchmark::State& state) {
  const int mp = int(state.range(0));
  const std::vector<uint8_t>& page = jpegPageImage(mp);
  CEbookBuffer out;
  for (auto _ : state) {
    if (DecodeJpegPage(page.data(), uint32_t(page.size()), out) != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.GetData());
  }
  setCounters(state, mp, page.size());
}
BENCHMARK(BM_JpegPageToBitmap)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_HvqPageToBitmap(benchmark::State& state) {
  const int mp = int(state.range(0));
  const std::vector<uint8_t>& page = hvqPage(mp, false);
  CEbookBuffer out;
  for (auto _ : state) {
    if (DecodeHvqPage(page.data(), uint32_t(page.size()), out) != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.GetData());
  }
  setCounters(state, mp, page.size());
}
BENCHMARK(BM_HvqPageToBitmap)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
