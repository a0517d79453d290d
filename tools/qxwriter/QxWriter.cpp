#include "tools/qxwriter/QxWriter.h"
#include "tools/qxwriter/LittleEndian.h"

#include <cstdio>
#include <cstring>

namespace qxwriter {

namespace {

using le::AppendU16;
using le::AppendU32;
using le::PutU16;
using le::PutU32;
void PutText(Bytes& b, size_t at, const std::string& text, size_t width) {
  std::memcpy(b.data() + at, text.data(), std::min(width, text.size()));
}
void PutUtf16(Bytes& b, size_t at, const std::u16string& text, size_t bytes) {
  for (size_t i = 0; i < text.size() && 2 * i + 1 < bytes; ++i) PutU16(b, at + 2 * i, text[i]);
}
void AppendJumps(Bytes& b, const std::vector<JumpRecord>& jumps) {
  for (const auto& j : jumps) {
    AppendU16(b, j.top);
    AppendU16(b, j.left);
    AppendU16(b, j.bottom);
    AppendU16(b, j.right);
    AppendU16(b, j.target);
  }
}
void AppendUtf16(Bytes& b, const std::u16string& text) {
  for (char16_t c : text) AppendU16(b, c);
}

struct InfoField {
  uint32_t offset, bytes;
};
constexpr InfoField kInfoFields[kInfoTextCount] = {
    {8, 512},    {520, 512},  {1032, 512}, {1544, 512}, {2056, 512}, {2568, 512},
    {3080, 512}, {3592, 512}, {4104, 512}, {4616, 32},  {4648, 8},   {4656, 48},
    {4704, 16},  {4720, 48},  {4768, 12},  {4780, 4},   {4784, 512}, {5296, 64}};

// IMGE/XADD: 14-byte head, 8-byte entries, items.
Bytes ImageTable(const char* magic, const std::vector<TableImage>& images, bool ext,
                 std::vector<uint32_t>& itemOffsets) {
  Bytes t(14 + 8 * images.size(), 0);
  std::memcpy(t.data(), magic, 4);
  PutU16(t, 12, uint32_t(images.size()));
  const size_t dataArea = t.size();
  itemOffsets.clear();
  for (size_t i = 0; i < images.size(); ++i) {
    const TableImage& image = images[i];
    PutU16(t, 14 + 8 * i, image.type);
    PutU16(t, 14 + 8 * i + 2, uint32_t(image.jumps.size()));
    PutU32(t, 14 + 8 * i + 4, uint32_t(t.size() - dataArea));
    itemOffsets.push_back(uint32_t(t.size()));
    if (ext) AppendJumps(t, image.jumps);
    t.insert(t.end(), image.image.begin(), image.image.end());
  }
  PutU32(t, 8, uint32_t(t.size()));
  return t;
}

// XJMP/XAJP entries; with inlineData the data follow inside the block.
Bytes JumpTable(const char* magic, const std::vector<KeyedData>& entries, Bytes& data) {
  Bytes t(14, 0);
  std::memcpy(t.data(), magic, 4);
  PutU16(t, 12, uint32_t(entries.size()));
  data.clear();
  for (const auto& e : entries) {
    AppendU16(t, e.key1);
    AppendU16(t, e.key2);
    AppendU32(t, uint32_t(data.size()));
    AppendU16(t, uint32_t(e.data.size()));
    data.insert(data.end(), e.data.begin(), e.data.end());
  }
  PutU32(t, 8, uint32_t(t.size() + data.size()));
  return t;
}

// CHPT, chapter list and PAGE; data offsets relative to the first item.
Bytes Index(const Book& book, const std::vector<uint32_t>& pageOffsets, uint32_t& listAt, uint32_t& pageAt) {
  Bytes x(32, 0);
  std::memcpy(x.data(), "CHPT", 4);
  PutU32(x, 8, book.chapterField8);
  PutU32(x, 12, book.chapterField12);
  PutU16(x, 16, book.pageCountField ? *book.pageCountField : uint32_t(book.pages.size()));
  PutU16(x, 18, book.chapterField18);
  listAt = uint32_t(x.size());
  const uint32_t listLength = book.chapterListLength ? *book.chapterListLength
                                                     : 12 + 16 * uint32_t(book.chapters.size());
  Bytes list(std::max<uint32_t>(listLength, 4), 0);
  PutU32(list, 0, listLength);
  for (size_t i = 0; i < book.chapters.size() && 4 + 16 * (i + 1) <= list.size(); ++i) {
    const Chapter& c = book.chapters[i];
    PutText(list, 4 + 16 * i, c.title, 8);
    PutU32(list, 4 + 16 * i + 8, c.pageNumber);
    uint32_t offset = c.page >= 0 && size_t(c.page) < pageOffsets.size() ? pageOffsets[size_t(c.page)] : c.dataOffset;
    PutU32(list, 4 + 16 * i + 12, offset);
  }
  list.resize(listLength);
  x.insert(x.end(), list.begin(), list.end());
  pageAt = uint32_t(x.size());
  x.insert(x.end(), {'P', 'A', 'G', 'E', 0, 0, 0, 0});
  for (size_t j = 0; j < book.pages.size(); ++j) {
    const Page& p = book.pages[j];
    size_t at = x.size();
    x.resize(at + 24, 0);
    PutU16(x, at, p.displayNumber);
    PutU16(x, at + 2, p.chapterIndex);
    PutU16(x, at + 4, p.flags);
    PutU16(x, at + 6, uint32_t(p.jumps.size()));
    PutU16(x, at + 8, p.width);
    PutU16(x, at + 10, p.height);
    PutU16(x, at + 12, p.xhtml);
    PutU16(x, at + 14, p.node);
    PutU16(x, at + 16, p.character);
    PutU16(x, at + 18, p.unused);
    PutU32(x, at + 20, pageOffsets[j]);
  }
  return x;
}

Bytes PageItems(const Book& book, std::vector<uint32_t>& offsets) {
  Bytes items;
  offsets.clear();
  for (const Page& p : book.pages) {
    offsets.push_back(uint32_t(items.size()));
    AppendJumps(items, p.jumps);
    items.insert(items.end(), p.image.begin(), p.image.end());
  }
  return items;
}

}  // namespace

Bytes WriteBook(const Book& book, Layout* layoutOut) {
  Layout layout;
  const bool ext = book.format == 1;
  const uint32_t headerSize = ext ? 128 : 256;
  const uint32_t infoOffset = ext ? std::max<uint32_t>(book.infoOffset, 128) : 256;
  const uint32_t infoSize = ext ? 5436 : 4784;

  Bytes out(infoOffset + infoSize, 0);
  PutText(out, 0, book.magic.empty() ? (ext ? "HVQBOOK4.20" : "ZKNQX2.00") : book.magic, 16);
  PutU32(out, 16, headerSize);
  PutText(out, 20, book.bookId, ext ? 48 : 72);
  if (ext) {
    std::memcpy(out.data() + 68, book.reserved68.data(), 8);
    PutText(out, 76, book.bodyFormat, 8);
    PutText(out, 84, book.bodyVersion, 16);
    PutU32(out, 108, infoOffset);
    for (const auto& t : book.typeImages)
      if ((t.type & 0x7F) <= 4) out[116 + (t.type & 0x7F)] = 1;
    out[121] = book.addenda.empty() ? 0 : book.addendumKind;
    out[123] = book.jumpData.empty() ? 0 : 1;
    out[124] = book.addendumJumpData.empty() ? 0 : 1;
    out[125] = book.secondText ? 1 : 0;
  }

  layout.info = infoOffset;
  PutText(out, infoOffset, book.infoMagic, 4);
  PutU32(out, infoOffset + 4, infoSize);
  for (int i = 0; i < kInfoTextCount; ++i) {
    if (!ext && i >= kVolumeTitle) break;
    PutUtf16(out, infoOffset + kInfoFields[i].offset, book.info[size_t(i)], kInfoFields[i].bytes);
  }
  if (ext) {
    PutU32(out, infoOffset + 5360, uint32_t(book.titleId));
    PutU32(out, infoOffset + 5364, uint32_t(book.resolution));
    PutU32(out, infoOffset + 5368, uint32_t(book.volumeIndex));
  }

  layout.comment = uint32_t(out.size());
  Bytes comment(8, 0);
  AppendUtf16(comment, book.comment);
  PutU32(comment, 4, uint32_t(comment.size() - 8));
  if (ext && book.secondText) AppendUtf16(comment, *book.secondText);
  PutU32(comment, 0, uint32_t(comment.size()));
  out.insert(out.end(), comment.begin(), comment.end());

  auto place = [&](const Bytes& block, std::vector<uint32_t>* items) {
    uint32_t at = uint32_t(out.size());
    if (items)
      for (auto& i : *items) i += at;
    out.insert(out.end(), block.begin(), block.end());
    return at;
  };
  layout.image = place(ImageTable("IMGE", book.typeImages, ext, layout.typeItems), &layout.typeItems);

  std::vector<uint32_t> pageOffsets;
  Bytes items = PageItems(book, pageOffsets);
  uint32_t listAt = 0, pageAt = 0;
  Bytes index = Index(book, pageOffsets, listAt, pageAt);

  if (!ext) {
    layout.chapter = place(index, nullptr);
    layout.chapterList = layout.chapter + listAt;
    layout.page = layout.chapter + pageAt;
    layout.headerLength = uint32_t(out.size());
    layout.itemBase = layout.headerLength;
  } else {
    if (!book.addenda.empty())
      layout.addendum = place(ImageTable("XADD", book.addenda, true, layout.addendumItems), &layout.addendumItems);
    Bytes data;
    if (!book.jumpData.empty()) {
      Bytes table = JumpTable("XJMP", book.jumpData, data);
      table.insert(table.end(), data.begin(), data.end());
      layout.jump = place(table, nullptr);
    }
    Bytes addendumData;
    if (!book.addendumJumpData.empty()) layout.addendumJump = place(JumpTable("XAJP", book.addendumJumpData, addendumData), nullptr);
    layout.headerLength = uint32_t(out.size());
    // XAJP data lie after the header region.
    out.insert(out.end(), addendumData.begin(), addendumData.end());
    layout.body = uint32_t(out.size());
    if (book.bodyFormat == "zkn") {
      layout.chapter = place(index, nullptr);
      layout.chapterList = layout.chapter + listAt;
      layout.page = layout.chapter + pageAt;
      layout.indexLength = uint32_t(index.size());
      layout.itemBase = uint32_t(out.size());
    } else {
      place(book.rawBody, nullptr);
    }
  }
  if (!ext || book.bodyFormat == "zkn") {
    for (uint32_t offset : pageOffsets) layout.pageItems.push_back(uint32_t(out.size()) + offset);
    out.insert(out.end(), items.begin(), items.end());
  }
  if (ext) {
    layout.bodySize = uint32_t(out.size()) - layout.body;
    PutU32(out, 100, layout.body);
    PutU32(out, 104, layout.bodySize);
  }
  if (layoutOut) *layoutOut = layout;
  return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace qxwriter
