#include "tools/zknprewriter/ZknPreWriter.h"

#include <jansson.h>

#include <cstring>
#include <stdexcept>

#include "tools/hvqenc/HvqEncoder.h"
#include "tools/qxwriter/LittleEndian.h"
#include "tools/qxwriter/QxPageImages.h"
#include "tools/qxwriter/QxWriter.h"

namespace zknprewriter {

namespace {

using qxwriter::le::AppendU16;
using qxwriter::le::PutU16;
using qxwriter::le::PutU32;

std::string Dump(json_t* root) {
  char* text = json_dumps(root, JSON_COMPACT | JSON_SORT_KEYS);
  json_decref(root);
  if (!text) throw std::runtime_error("json_dumps failed");
  std::string out(text);
  free(text);
  return out;
}

json_t* StringObject(const std::map<std::string, std::string>& members) {
  json_t* o = json_object();
  for (const auto& [key, value] : members) json_object_set_new(o, key.c_str(), json_stringn(value.data(), value.size()));
  return o;
}

json_t* Number(int v, bool asText) {
  return asText ? json_string(std::to_string(v).c_str()) : json_integer(v);
}

std::string IndexText(const std::vector<Size>& sizes) {
  json_t* list = json_array();
  for (const Size& s : sizes) {
    json_t* element = json_object();
    json_t* sub = json_object();
    json_object_set_new(sub, "BoId", json_string(s.bookId.c_str()));
    json_object_set_new(sub, "FiNa", json_string(s.fileName.c_str()));
    json_object_set_new(sub, "FoId", json_string(s.fontSizeId.c_str()));
    json_object_set_new(sub, "FoSz", json_string(s.fontSize.c_str()));
    json_object_set_new(element, "SUBHDR", sub);

    json_t* marks = json_array();
    for (const Bookmark& b : s.bookmarks) {
      json_t* m = json_object();
      if (b.hasIdx) {
        json_t* idx = json_array();
        for (int v : b.idx) json_array_append_new(idx, json_integer(v));
        json_object_set_new(m, "Idx", idx);
      }
      json_array_append_new(marks, m);
    }
    json_object_set_new(element, "BMTPE", marks);

    json_t* pages = json_array();
    for (const PageEntry& p : s.pages) {
      json_t* o = json_object();
      json_object_set_new(o, "Xix", Number(p.xhtmlIndex, s.numbersAsText));
      json_object_set_new(o, "Ipc", Number(p.pageCount, s.numbersAsText));
      json_object_set_new(o, "Spg", Number(p.startPage, s.numbersAsText));
      json_object_set_new(o, "Xnm", json_string(p.xhtmlName.c_str()));
      json_array_append_new(pages, o);
    }
    json_object_set_new(element, "PAGE", pages);

    static const char* const kKeys[8] = {"Bpg", "Xix", "Pno", "Dpg", "H", "W", "X", "Y"};
    json_t* links = json_array();
    for (const LinkJump& l : s.linkJumps) {
      json_t* o = json_object();
      for (int k = 0; k < 8; ++k)
        if (!(s.omitZeros && l.values[k] == 0)) json_object_set_new(o, kKeys[k], Number(l.values[k], s.numbersAsText));
      json_array_append_new(links, o);
    }
    json_object_set_new(element, "LNKJP", links);
    json_array_append_new(list, element);
  }
  json_t* root = json_object();
  json_object_set_new(root, "ZKNX", list);
  return Dump(root);
}

Bytes ImageChunk(const Book& book, uint32_t padTo, std::vector<uint32_t>& slots) {
  std::vector<Image> images = book.images;
  if (padTo) images.push_back(Image{0x7E, false, {}, {}});
  Bytes chunk(14 + 8 * images.size(), 0);
  std::memcpy(chunk.data(), book.chunkTag.data(), std::min<size_t>(4, book.chunkTag.size()));
  PutU16(chunk, 12, uint32_t(images.size()));
  const size_t dataArea = chunk.size();
  slots.clear();
  for (size_t i = 0; i < images.size(); ++i) {
    const Image& image = images[i];
    chunk[14 + 8 * i] = uint8_t(image.kind | (image.topBit ? 0x80 : 0));
    PutU16(chunk, 14 + 8 * i + 2, uint32_t(image.jumps.size()));
    PutU32(chunk, 14 + 8 * i + 4, uint32_t(chunk.size() - dataArea));
    slots.push_back(uint32_t(chunk.size()));
    for (const JumpRecord& j : image.jumps) {
      AppendU16(chunk, j.top);
      AppendU16(chunk, j.left);
      AppendU16(chunk, j.bottom);
      AppendU16(chunk, j.right);
      AppendU16(chunk, j.target);
    }
    chunk.insert(chunk.end(), image.data.begin(), image.data.end());
  }
  if (padTo) {
    if (padTo < chunk.size()) throw std::runtime_error("memory size too small for the chunk");
    chunk.resize(padTo, 0xA5);
  }
  PutU32(chunk, 8, uint32_t(chunk.size()));
  return chunk;
}

}  // namespace

Bytes WriteBook(const Book& book, Layout* layout) {
  Bytes file(104, 0);
  std::memcpy(file.data(), book.magic.data(), std::min<size_t>(16, book.magic.size()));
  PutU32(file, 16, book.headerLength);
  std::memcpy(file.data() + 20, "zknpre-fixture", 14);
  file[90] = book.thumbnailFlag ? 1 : 0;
  file[91] = book.spineFlag ? 1 : 0;

  // Book information at X = 104.
  const uint32_t x = uint32_t(file.size());
  std::string info;
  if (book.bookInfoText) {
    info = *book.bookInfoText;
  } else {
    json_t* root = json_object();
    json_object_set_new(root, "bif", StringObject(book.bif));
    info = Dump(root);
  }
  const uint32_t y = uint32_t(8 + info.size());
  file.resize(file.size() + 8);
  PutU32(file, x, book.firstWord);
  PutU32(file, x + 4, book.yField.value_or(y));
  file.insert(file.end(), info.begin(), info.end());

  // Image chunk at X + Y; padded so that the memory image has the asked size.
  const uint32_t chunkAt = x + y;
  uint32_t padTo = 0;
  if (book.memorySize) {
    if (book.memorySize <= chunkAt) throw std::runtime_error("memory size too small");
    padTo = book.memorySize - chunkAt;
  }
  std::vector<uint32_t> slots;
  Bytes chunk = ImageChunk(book, padTo, slots);
  if (book.zField) PutU32(chunk, 8, *book.zField);
  const uint32_t z = uint32_t(chunk.size());
  file.insert(file.end(), chunk.begin(), chunk.end());

  // PRBI: 20-byte head, the header text, the index text.
  const uint32_t w = uint32_t(file.size());
  std::string header;
  if (book.headerText) {
    header = *book.headerText;
  } else {
    json_t* root = json_object();
    json_object_set_new(root, "HDR", StringObject(book.hdr));
    header = Dump(root);
  }
  const std::string index = book.indexText ? *book.indexText : IndexText(book.sizes);
  Bytes head(20, 0);
  std::memcpy(head.data(), book.prbiTag.data(), std::min<size_t>(4, book.prbiTag.size()));
  PutU32(head, 8, book.prbiHeaderLength.value_or(uint32_t(header.size())));
  PutU32(head, 12, book.prbiIndexOffset.value_or(uint32_t(20 + header.size())));
  PutU32(head, 16, book.prbiIndexLength.value_or(uint32_t(index.size())));
  file.insert(file.end(), head.begin(), head.end());
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), index.begin(), index.end());

  PutU32(file, 82, book.xField.value_or(x));
  PutU32(file, 86, book.wField.value_or(w));
  if (layout) {
    layout->x = x;
    layout->y = y;
    layout->chunk = chunkAt;
    layout->z = z;
    layout->w = w;
    layout->headerText = w + 20;
    layout->index = uint32_t(w + 20 + header.size());
    layout->slotOffsets.clear();
    for (uint32_t s : slots) layout->slotOffsets.push_back(chunkAt + s);
  }
  return file;
}

std::map<std::string, std::string> FullBookInfo() {
  return {
      {"ttl", "吾輩は猫である"}, {"ttk", "わがはいはねこである"}, {"snm", "名作"}, {"snk", "めいさく"},
      {"wnm", "夏目漱石"},       {"wnk", "なつめそうせき"},       {"pmn", "見本社"}, {"pnk", "みほんしゃ"},
      {"gnr", "literature"},     {"pdt", "2024-05-01"},           {"lng", "ja"},     {"isb", "978-4-00-000000-0"},
      {"ccd", "RD-01"},          {"bid", "BOOK-0001"},            {"tpg", "248"},    {"stc", "R"},
      {"twv", "上巻"},           {"vol", "1"},                    {"tid", "4711"},   {"res", "300"},
      {"vid", "2"},              {"rdr", "render-2"},             {"syb", "18"},     {"syn", "あらすじです"},
  };
}

std::map<std::string, std::string> FullHeader(const std::string& fontId, const std::string& urlBase) {
  return {{"BIBa", "info/"},  {"CrDa", "2024-05-01T10:00:00"}, {"FnBa", "files/"}, {"FoKi", fontId},
          {"FoNa", "Mincho"}, {"ToVr", "5.0.1"},               {"UrlBa", urlBase}, {"Ppdi", "96"}};
}

namespace {

hvqenc::Encoded EncodeHvq(int width, int height, uint32_t seed) {
  qxwriter::RgbImage rgb = qxwriter::TestPattern(uint32_t(width), uint32_t(height), 3, seed);
  hvqenc::Image planes = hvqenc::fromRgb(rgb.pixels.data(), width, height, 2);
  hvqenc::PageOptions options;
  options.threshold = 2;
  return hvqenc::encode(planes, options);
}

qxwriter::IndexedImage Indexed(int width, int height, uint32_t seed) {
  qxwriter::IndexedImage image;
  image.width = uint32_t(width);
  image.height = height;
  image.bits = 8;
  for (int i = 0; i < 4; ++i) image.palette.push_back({uint8_t(40 * i), uint8_t(200 - 30 * i), uint8_t(seed + i), 0});
  image.coloursUsed = 4;
  image.indices.resize(size_t(width) * height);
  for (size_t i = 0; i < image.indices.size(); ++i) image.indices[i] = uint8_t(((i / 7) + seed) % 4);
  return image;
}

}  // namespace

Bytes MakePageImage(ImageKind kind, int width, int height, uint32_t seed) {
  switch (kind) {
    case ImageKind::Hvq:
      return EncodeHvq(width, height, seed).page;
    case ImageKind::Jpeg:
      return qxwriter::MakeJpegPage(qxwriter::TestPattern(uint32_t(width), uint32_t(height), 3, seed));
    case ImageKind::GreyJpeg:
      return qxwriter::MakeJpegPage(qxwriter::TestPattern(uint32_t(width), uint32_t(height), 1, seed));
    case ImageKind::RunLengthCab:
      return qxwriter::MakeCab({{"page.bmp", qxwriter::EncodeRunLength(Indexed(width, height, seed))}},
                               qxwriter::CabCompression::MsZip, "HFJP");
  }
  return {};
}

Bytes ExpectedHvqBitmap(int width, int height, uint32_t seed) {
  hvqenc::Encoded encoded = EncodeHvq(width, height, seed);
  return qxwriter::BottomUp(hvqenc::expectedBitmap(encoded.recon, hvqenc::PageOptions()));
}

Bytes ExpectedRunLengthBitmap(int width, int height, uint32_t seed) {
  return qxwriter::ExpectedBmp24(Indexed(width, height, seed));
}


bool WriteSampleSet(const std::string& dir, const SampleOptions& options) {
  const int d = options.divisor;
  if (options.sizes < 1 || options.sizes > 16 || options.pages < 1 || options.pages > 500 || d < 1 || d > 8)
    return false;
  static const char kIds[] = "9A0123456BCDEF78";
  Book book;
  book.bif = FullBookInfo();
  book.hdr = FullHeader("M", "https://books.example.invalid/zknpre/");
  book.images = {{0, false, {}, MakePageImage(ImageKind::Jpeg, 48 / d, 64 / d, 1)},
                 {1, true, {}, MakePageImage(ImageKind::GreyJpeg, 16 / d, 64 / d, 2)},
                 {2, false, {}, MakePageImage(ImageKind::Hvq, 96 / d, 128 / d, 3)},
                 {3, false, {{10, 10, 40, 60, 4001}}, MakePageImage(ImageKind::RunLengthCab, 64 / d, 48 / d, 4)},
                 {4, false, {}, MakePageImage(ImageKind::Hvq, 64 / d, 80 / d, 5)}};
  for (int s = 0; s < options.sizes; ++s) {
    Size size;
    size.fontSizeId = std::string(1, kIds[s]);
    size.bookId = "BOOK-0001-" + size.fontSizeId;
    size.fileName = "size-" + size.fontSizeId + ".zknx";
    size.fontSize = std::to_string(10 + 2 * s);
    for (int p = 0; p < options.pages; ++p) size.bookmarks.push_back({true, {0, 10 * (p + 1), 0, p}});
    size.pages.push_back({0, options.pages, 0, "body.xhtml"});
    size.linkJumps.push_back({{1, 0, 2, 3, 20, 40, 5, 6}});
    book.sizes.push_back(size);

    qxwriter::Book qx;
    qx.format = 1;
    qx.bookId = size.bookId;
    qx.info[qxwriter::kBookName] = u"Sample";
    qx.info[qxwriter::kTotalPages] = std::u16string(u"") + char16_t(u'0' + options.pages % 10);
    qx.typeImages.push_back({0, {}, MakePageImage(ImageKind::Jpeg, 48 / d, 64 / d, 7)});
    for (int p = 0; p < options.pages; ++p) {
      qxwriter::Page page;
      page.displayNumber = uint16_t(p + 1);
      page.chapterIndex = uint16_t(p == 1 ? 1 : 0);
      page.width = uint16_t(96 / d);
      page.height = uint16_t(128 / d);
      page.node = uint16_t(10 * p + 5);
      page.image = MakePageImage(p % 2 ? ImageKind::Jpeg : ImageKind::RunLengthCab, 96 / d, 128 / d, uint32_t(p));
      qx.pages.push_back(page);
    }
    qx.chapters.push_back({"\x91\xe6\x88\xea\x8f\xcd", 1, 0, 0});   // 第一章
    qx.chapters.push_back({"\x94\xf1\x95\x5c\x8e\xa6", 2, 1, 0});   // 非表示
    if (!qxwriter::WriteFile(dir + "/" + size.fileName, qxwriter::WriteBook(qx))) return false;
  }
  return qxwriter::WriteFile(dir + "/book.zknpre", WriteBook(book));
}

}  // namespace zknprewriter
