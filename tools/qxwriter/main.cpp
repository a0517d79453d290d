// zk-qxwriter: writes a QX book container with generated or given pages.
//
//   zk-qxwriter -o book.zknx [-f 0|1] [-t title] [-w writer] [-n pages]
//               [-k jpeg|grey|rle|rle-zip|hvq] [--cab MSCF|HFID|HFCN|HFJP]
//               [-s WxH] [--stitch L|R] [jpeg files...]
//
// JPEG files given on the command line become JPEG pages in that order;
// otherwise -n generated pages of the chosen kind are written ("rle" and
// "rle-zip" are run-length bitmaps in stored or MSZIP cabinets with the
// signature of --cab). One chapter starts at the first page; a link jump on
// page 0 leads to page 1. The extended form (-f 1) also gets an addendum image.

#include <cstdio>
#include <cstdlib>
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
               "[-k jpeg|grey|rle|rle-zip|hvq] [--cab MSCF|HFID|HFCN|HFJP] [-s WxH] [--stitch L|R] [jpeg...]\n");
  return 2;
}

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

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

Bytes GeneratedPage(const std::string& kind, const std::string& signature, uint32_t w, uint32_t h, uint32_t seed) {
  if (kind == "jpeg" || kind == "grey") return MakeJpegPage(TestPattern(w, h, kind == "grey" ? 1 : 3, seed));
  if (kind == "hvq") {
    RgbImage rgb = TestPattern(w, h, 3, seed);
    hvqenc::PageOptions options;
    options.threshold = 4;
    return hvqenc::encode(hvqenc::fromRgb(rgb.pixels.data(), int(w), int(h), 2), options).page;
  }
  IndexedImage image;
  image.width = w;
  image.height = int32_t(h);
  image.bits = 8;
  for (int i = 0; i < 16; ++i) image.palette.push_back({uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 8), 0});
  image.coloursUsed = 16;
  image.indices.resize(size_t(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) image.indices[size_t(y) * w + x] = uint8_t(((x / 16) + (y / 16) + seed) % 16);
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
  book.typeImages.push_back({0, {}, MakeJpegPage(TestPattern(120, 160, 3, 7))});
  book.typeImages.push_back({2, {}, MakeJpegPage(TestPattern(240, 320, 3, 8))});
  if (book.format == 1) book.addenda.push_back({0, {}, MakeJpegPage(TestPattern(width, height, 3, 9))});
  if (!WriteFile(out, WriteBook(book))) {
    std::fprintf(stderr, "zk-qxwriter: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
