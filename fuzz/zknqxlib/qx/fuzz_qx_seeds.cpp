// Writes the seeds of fuzz_qx_open and fuzz_qx_page into <dir>/<target>/:
// small books of both header forms with every block and page kind, and the
// page images alone.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/hvqenc/HvqEncoder.h"
#include "tools/qxwriter/QxWriter.h"

using namespace qxwriter;

namespace {

IndexedImage Palette(uint32_t width, int32_t height, int bits) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  image.bits = bits;
  const int colours = bits == 4 ? 16 : 24;
  for (int i = 0; i < colours; ++i) image.palette.push_back({uint8_t(i * 9), uint8_t(255 - i * 5), uint8_t(i * 3), 0});
  image.coloursUsed = uint32_t(colours);
  const uint32_t rows = uint32_t(height < 0 ? -height : height);
  image.indices.resize(size_t(width) * rows);
  for (size_t i = 0; i < image.indices.size(); ++i) image.indices[i] = uint8_t((i / 7 % 3 ? i / 7 : i) % colours);
  return image;
}

Bytes Hvq(uint32_t w, uint32_t h) {
  RgbImage rgb = TestPattern(w, h, 3, 2);
  hvqenc::PageOptions options;
  return hvqenc::encode(hvqenc::fromRgb(rgb.pixels.data(), int(w), int(h), 2), options).page;
}

Book SampleBook(int format, const std::string& magic) {
  Book b;
  b.format = format;
  b.magic = magic;
  b.bookId = "SEED-0001";
  b.bodyVersion = "1.0";
  b.info[kBookName] = u"Seed";
  b.info[kStitch] = u"R";
  b.comment = u"c";
  if (format == 1) b.secondText = u"second";
  const Bytes images[] = {
      MakeJpegPage(TestPattern(16, 8, 3)),
      MakeJpegPage(TestPattern(5, 3, 1), {.magic = "EIDG"}),
      MakeCab({{"p", EncodeRunLength(Palette(9, 4, 8))}}, CabCompression::None, "MSCF"),
      MakeCab({{"p", EncodeRunLength(Palette(7, -3, 4))}}, CabCompression::MsZip, "HFJP"),
      Hvq(16, 8),
  };
  uint16_t number = 1;
  for (const Bytes& image : images) {
    Page p;
    p.displayNumber = number++;
    p.width = 16;
    p.height = 8;
    p.image = image;
    if (number == 2) p.jumps = {{0, 0, 4, 8, 2}};
    b.pages.push_back(p);
  }
  b.chapters = {{"one", 1, 0, 0}, {"two", 3, 2, 0}};
  b.typeImages = {{0, {{0, 0, 2, 2, 1}}, images[0]}, {0x82, {}, images[2]}};
  if (format == 1) {
    b.addenda = {{0, {{0, 0, 3, 3, 1}}, images[1]}};
    b.jumpData = {{0, 1, {'a', 'b'}}};
    b.addendumJumpData = {{1, 2, {'c'}}};
  }
  return b;
}

bool Write(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes) {
  std::filesystem::create_directories(dir);
  return WriteFile((dir / name).string(), bytes);
}

Bytes Selected(uint8_t selector, const Bytes& page) {
  Bytes b{selector};
  b.insert(b.end(), page.begin(), page.end());
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_qx_seeds <dir>\n");
    return 2;
  }
  const std::filesystem::path open = std::filesystem::path(argv[1]) / "fuzz_qx_open";
  const std::filesystem::path page = std::filesystem::path(argv[1]) / "fuzz_qx_page";
  bool ok = Write(open, "plain.zknx", WriteBook(SampleBook(0, "")));
  ok &= Write(open, "ext400.zknx", WriteBook(SampleBook(1, "HVQBOOK4.00")));
  ok &= Write(open, "ext420.zknx", WriteBook(SampleBook(1, "HVQBOOK4.20")));
  Book raw = SampleBook(1, "");
  raw.bodyFormat = "dot";
  raw.bodyVersion = "DOT 1";
  raw.rawBody = {'D', 'O', 'T', ' ', '1', ' ', 'b', 'o', 'd', 'y'};
  ok &= Write(open, "raw.zknx", WriteBook(raw));

  ok &= Write(page, "rle8.bin", Selected(0, EncodeRunLength(Palette(13, 5, 8))));
  ok &= Write(page, "rle4.bin", Selected(1, EncodeRunLength(Palette(7, -4, 4), {.writeKAsZero = true})));
  ok &= Write(page, "rle-all.bin", Selected(0, EncodeRunLength(Palette(6, 2, 8), {.allSymbols = true})));
  ok &= Write(page, "bm8.bin", Selected(0, MakeIndexedBmp(Palette(5, 3, 8))));
  ok &= Write(page, "jpeg.bin", Selected(2, MakeJpegPage(TestPattern(16, 16, 3))));
  ok &= Write(page, "grey.bin", Selected(2, MakeJpegPage(TestPattern(9, 5, 1))));
  ok &= Write(page, "cab.bin", Selected(3, MakeCab({{"p", EncodeRunLength(Palette(8, 4, 8))}}, CabCompression::None, "HFID")));
  ok &= Write(page, "cab-zip.bin",
              Selected(3, MakeCab({{"p", EncodeRunLength(Palette(11, 6, 8))}, {"q", {1, 2}}}, CabCompression::MsZip,
                                  "HFCN")));
  return ok ? 0 : 1;
}
