// zk-qxwriter: writes a QX book container with generated or given pages.
//
//   zk-qxwriter -o book.zknx [-f 0|1] [-t title] [-w writer] [-n pages]
//               [-k jpeg|grey|rle|rle-zip|hvq] [--cab MSCF|HFID|HFCN|HFJP]
//               [-s WxH] [--stitch L|R] [--pattern-covers] [jpeg files...]
//
// JPEG files given on the command line become JPEG pages in that order;
// otherwise -n generated pages of the chosen kind are written ("rle" and
// "rle-zip" are run-length bitmaps in stored or MSZIP cabinets with the
// signature of --cab). One chapter starts at the first page; a link jump on
// page 0 leads to page 1. The extended form (-f 1) also gets an addendum image.
// Titles and writers are UTF-8. The thumbnail, spine and cover are made from
// the first page (thumbnail within 120 x 160, cover within 240 x 320, spine
// the binding-side eighth of the page within 20 x 160); --pattern-covers
// writes generated test patterns instead.

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/hvqenc/HvqEncoder.h"
#include "tools/qxwriter/QxWriter.h"

using namespace qxwriter;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: zk-qxwriter -o out [-f 0|1] [-t title] [-w writer] [-n pages] "
               "[-k jpeg|grey|rle|rle-zip|hvq] [--cab MSCF|HFID|HFCN|HFJP] [-s WxH] [--stitch L|R] "
               "[--pattern-covers] [jpeg...]\n");
  return 2;
}

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::u16string Widen(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = uint8_t(s[i]);
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1Fu) : extra == 2 ? (b & 0x0Fu) : (b & 0x07u);
    bool ok = extra >= 0 && i + size_t(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto t = uint8_t(s[i + size_t(k)]);
      ok = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3Fu);
    }
    static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    ok = ok && c >= kLeast[std::max(extra, 0)] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (!ok) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
    i += size_t(extra) + 1;
  }
  return out;
}

bool ReadJpegSize(const Bytes& jpeg, uint16_t& width, uint16_t& height) {
  for (size_t i = 2; i + 9 < jpeg.size();) {
    if (jpeg[i] != 0xFF) return false;
    uint8_t marker = jpeg[i + 1];
    size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      height = uint16_t((jpeg[i + 5] << 8) | jpeg[i + 6]);
      width = uint16_t((jpeg[i + 7] << 8) | jpeg[i + 8]);
      return true;
    }
    i += 2 + length;
  }
  return false;
}

// The pixels of the rle kinds' palette picture.
IndexedImage GeneratedIndexed(uint32_t w, uint32_t h, uint32_t seed) {
  IndexedImage image;
  image.width = w;
  image.height = int32_t(h);
  image.bits = 8;
  for (int i = 0; i < 16; ++i) image.palette.push_back({uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 8), 0});
  image.coloursUsed = 16;
  image.indices.resize(size_t(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) image.indices[size_t(y) * w + x] = uint8_t(((x / 16) + (y / 16) + seed) % 16);
  return image;
}

// What a generated page shows, top row first.
RgbImage GeneratedPixels(const std::string& kind, uint32_t w, uint32_t h, uint32_t seed) {
  if (kind == "jpeg" || kind == "grey" || kind == "hvq") return TestPattern(w, h, kind == "grey" ? 1 : 3, seed);
  const IndexedImage image = GeneratedIndexed(w, h, seed);
  RgbImage rgb{w, h, 3, Bytes(size_t(w) * h * 3)};
  // Indices run bottom row first (positive height).
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const auto& bgr = image.palette[image.indices[size_t(h - 1 - y) * w + x]];
      uint8_t* p = rgb.pixels.data() + (size_t(y) * w + x) * 3;
      p[0] = bgr[2];
      p[1] = bgr[1];
      p[2] = bgr[0];
    }
  return rgb;
}

Bytes GeneratedPage(const std::string& kind, const std::string& signature, uint32_t w, uint32_t h, uint32_t seed) {
  if (kind == "jpeg" || kind == "grey") return MakeJpegPage(TestPattern(w, h, kind == "grey" ? 1 : 3, seed));
  if (kind == "hvq") {
    RgbImage rgb = TestPattern(w, h, 3, seed);
    hvqenc::PageOptions options;
    options.threshold = 4;
    return hvqenc::encode(hvqenc::fromRgb(rgb.pixels.data(), int(w), int(h), 2), options).page;
  }
  const IndexedImage image = GeneratedIndexed(w, h, seed);
  Bytes cab = MakeCab({{"page.bmp", EncodeRunLength(image)}},
                      kind == "rle-zip" ? CabCompression::MsZip : CabCompression::None, signature);
  return cab;
}

}  // namespace

int main(int argc, char** argv) {
  Book book;
  std::string out, title = "Sample", writer = "Writer", kind = "jpeg", stitch = "R", signature = "MSCF";
  uint32_t pages = 4, width = 600, height = 800;
  std::vector<std::string> jpegs;
  bool patternCovers = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "-o" && (v = next())) out = v;
    else if (a == "-f" && (v = next())) book.format = std::atoi(v);
    else if (a == "-t" && (v = next())) title = v;
    else if (a == "-w" && (v = next())) writer = v;
    else if (a == "-n" && (v = next())) pages = uint32_t(std::atoi(v));
    else if (a == "-k" && (v = next())) kind = v;
    else if (a == "--stitch" && (v = next())) stitch = v;
    else if (a == "--cab" && (v = next())) signature = v;
    else if (a == "--pattern-covers") patternCovers = true;
    else if (a == "-s" && (v = next())) {
      if (std::sscanf(v, "%ux%u", &width, &height) != 2) return Usage();
    } else if (!a.empty() && a[0] != '-') jpegs.push_back(a);
    else return Usage();
  }
  if (out.empty() || (book.format != 0 && book.format != 1) || width == 0 || height == 0 || width > 8192 ||
      height > 8192 || (jpegs.empty() && (pages == 0 || pages > 2000)))
    return Usage();
  if (kind != "jpeg" && kind != "grey" && kind != "rle" && kind != "rle-zip" && kind != "hvq") return Usage();
  if (signature != "MSCF" && signature != "HFID" && signature != "HFCN" && signature != "HFJP") return Usage();

  book.bookId = "SAMPLE-0001";
  book.bodyVersion = "1.0";
  book.info[kBookName] = Widen(title);
  book.info[kWriterName] = Widen(writer);
  book.info[kStitch] = Widen(stitch);
  book.comment = u"Made by zk-qxwriter.";
  for (size_t i = 0; i < (jpegs.empty() ? pages : jpegs.size()); ++i) {
    Page page;
    page.displayNumber = uint16_t(i + 1);
    page.width = uint16_t(width);
    page.height = uint16_t(height);
    if (!jpegs.empty()) {
      std::ifstream in(jpegs[i], std::ios::binary);
      Bytes jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      uint16_t w = 0, h = 0;
      if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || !ReadJpegSize(jpeg, w, h)) {
        std::fprintf(stderr, "zk-qxwriter: %s is not a JPEG file\n", jpegs[i].c_str());
        return 1;
      }
      page.width = w;
      page.height = h;
      page.image = MakeJpegPage(jpeg, w, h);
    } else {
      page.image = GeneratedPage(kind, signature, width, height, uint32_t(i));
    }
    if (i == 0) page.jumps.push_back({10, 10, uint16_t(std::min<uint32_t>(page.height, 110)),
                                      uint16_t(std::min<uint32_t>(page.width, 110)), 2});
    book.pages.push_back(std::move(page));
  }
  book.info[kTotalPages] = Widen(std::to_string(book.pages.size()));
  book.chapters.push_back({"Start", 1, 0, 0});
  if (patternCovers) {
    book.typeImages.push_back({0, {}, MakeJpegPage(TestPattern(120, 160, 3, 7))});
    book.typeImages.push_back({2, {}, MakeJpegPage(TestPattern(240, 320, 3, 8))});
  } else {
    RgbImage first;
    if (jpegs.empty()) {
      first = GeneratedPixels(kind, width, height, 0);
    } else {
      std::ifstream in(jpegs[0], std::ios::binary);
      const Bytes jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!DecodeJpeg(jpeg, first)) {
        std::fprintf(stderr, "zk-qxwriter: cannot decode %s\n", jpegs[0].c_str());
        return 1;
      }
    }
    const auto fitted = [&](const RgbImage& image, uint32_t boxWidth, uint32_t boxHeight) {
      uint32_t w = 0, h = 0;
      FitSize(image.width, image.height, boxWidth, boxHeight, w, h);
      return MakeJpegPage(ScaleImage(image, w, h));
    };
    // The spine is the binding side: right for right-bound books.
    const uint32_t strip = std::max<uint32_t>(1, first.width / 8);
    const RgbImage spine = CropColumns(first, stitch == "R" ? first.width - strip : 0, strip);
    book.typeImages.push_back({0, {}, fitted(first, 120, 160)});
    book.typeImages.push_back({1, {}, fitted(spine, 20, 160)});
    book.typeImages.push_back({2, {}, fitted(first, 240, 320)});
  }
  if (book.format == 1) book.addenda.push_back({0, {}, MakeJpegPage(TestPattern(width, height, 3, 9))});
  if (!WriteFile(out, WriteBook(book))) {
    std::fprintf(stderr, "zk-qxwriter: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
