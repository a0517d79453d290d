#pragma once

// Books for the facade tests, made with the container writers.

#include <QString>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TestEnvironment.h"
#include "tools/qxwriter/QxWriter.h"
#include "tools/zknprewriter/ZknPreWriter.h"

namespace facadetest {

inline QString Save(const std::vector<uint8_t>& bytes, const std::string& name) {
  static int counter = 0;
  std::filesystem::path path = zktest::makeTempDir("facade" + std::to_string(++counter)) / name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return QString::fromStdString(path.string());
}

// Shift_JIS texts.
inline const std::string kChapterOne = "\x91\xe6\x88\xea\x8f\xcd";  // 第一章
inline const std::string kHidden = "\x94\xf1\x95\x5c\x8e\xa6";      // 非表示

// An extended QX book with a page-image body: a JPEG page, a run-length page
// and a grey JPEG page; chapters "第一章", "非表示" (page 1), one unmatched
// and one whose title is cut inside a character.
inline qxwriter::Book ImageBook() {
  using namespace qxwriter;
  Book b;
  b.format = 1;
  b.bookId = "ZKNX-BOOK-1";
  b.info[kBookName] = u"猫の本";
  b.info[kWriterName] = u" ";      // a single space: nil
  b.info[kSeriesName] = u"";       // empty: ""
  b.info[kTotalPages] = u"123";
  b.info[kBookId] = u"XINF-ID-1";
  b.info[kVolumeTitle] = std::u16string(u"Vol") + char16_t(0xD800) + u"x";  // an unpaired surrogate
  b.info[kVolume] = u"2";
  b.titleId = 77;
  b.resolution = 300;
  b.volumeIndex = 3;
  b.comment = u"あらすじ";
  b.typeImages.push_back({0, {}, MakeJpegPage(TestPattern(16, 24, 3, 1))});
  b.typeImages.push_back({uint16_t(0x80 | 3), {{1, 2, 11, 22, 4001}}, MakeJpegPage(TestPattern(32, 32, 3, 2))});
  Page p0;
  p0.displayNumber = 1;
  p0.width = 24;
  p0.height = 16;
  p0.xhtml = 1, p0.node = 2, p0.character = 3;
  p0.jumps = {{10, 20, 30, 60, 2}, {0, 0, 5, 5, 53001}};
  p0.image = MakeJpegPage(TestPattern(24, 16, 3, 3));
  Page p1;
  p1.displayNumber = 2;
  p1.chapterIndex = 1;
  p1.width = 13;
  p1.height = 7;
  IndexedImage indexed;
  indexed.width = 13;
  indexed.height = 7;
  indexed.palette = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}};
  indexed.coloursUsed = 3;
  indexed.indices.resize(13 * 7);
  for (size_t i = 0; i < indexed.indices.size(); ++i) indexed.indices[i] = uint8_t(i % 3);
  p1.image = MakeCab({{"p.bmp", EncodeRunLength(indexed)}}, CabCompression::MsZip, "HFJP");
  Page p2;
  p2.displayNumber = 9;
  p2.chapterIndex = 7;  // names no chapter
  p2.width = 8;
  p2.height = 8;
  p2.image = MakeJpegPage(TestPattern(8, 8, 1, 4));
  b.pages = {p0, p1, p2};
  b.chapters = {{kChapterOne, 1, 0, 0}, {kHidden, 2, 1, 0}, {"none", 3, -1, 0xFFFFFF}, {"\x91\xe6\x88", 4, 2, 0}};
  return b;
}

// An extended QX book whose body is a text book.
inline qxwriter::Book TextBook(const std::string& body) {
  qxwriter::Book b;
  b.format = 1;
  b.bookId = "TEXT-1";
  b.bodyFormat = "xmdf";
  b.bodyVersion = "TXT1.0";
  b.rawBody.assign(body.begin(), body.end());
  b.info[qxwriter::kBookId] = u"TEXT-BOOK-ID";
  b.typeImages.push_back({2, {}, qxwriter::MakeJpegPage(qxwriter::TestPattern(8, 8, 3, 5))});
  return b;
}

}  // namespace facadetest
