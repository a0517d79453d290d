// zk-zknprewriter: writes a sample zknpre book and its per-size image books.
//
//   zk-zknprewriter DIRECTORY [-n sizes] [-p pages] [-d divisor]
//
// DIRECTORY receives "book.zknpre" and one "size-<id>.zknx" per font size
// (ids "9", "A", "0", ...), each a QX book of generated pages with a chapter
// list whose second chapter is hidden. -d divides every image size (small
// fuzz seeds).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/qxwriter/QxWriter.h"
#include "tools/zknprewriter/ZknPreWriter.h"

using namespace zknprewriter;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zk-zknprewriter DIRECTORY [-n sizes] [-p pages] [-d divisor]\n");
    return 2;
  }
  const std::string dir = argv[1];
  int sizes = 3, pages = 4, d = 1;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "-n")) sizes = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-p")) pages = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-d")) d = std::atoi(argv[i + 1]);
  }
  if (sizes < 1 || sizes > 16 || pages < 1 || pages > 500 || d < 1 || d > 8) return 2;

  static const char kIds[] = "9A0123456BCDEF78";
  Book book;
  book.bif = FullBookInfo();
  book.hdr = FullHeader("M", "https://books.example.invalid/zknpre/");
  book.images = {{0, false, {}, MakePageImage(ImageKind::Jpeg, 48 / d, 64 / d, 1)},
                 {1, true, {}, MakePageImage(ImageKind::GreyJpeg, 16 / d, 64 / d, 2)},
                 {2, false, {}, MakePageImage(ImageKind::Hvq, 96 / d, 128 / d, 3)},
                 {3, false, {{10, 10, 40, 60, 4001}}, MakePageImage(ImageKind::RunLengthCab, 64 / d, 48 / d, 4)},
                 {4, false, {}, MakePageImage(ImageKind::Hvq, 64 / d, 80 / d, 5)}};
  for (int s = 0; s < sizes; ++s) {
    Size size;
    size.fontSizeId = std::string(1, kIds[s]);
    size.bookId = "BOOK-0001-" + size.fontSizeId;
    size.fileName = "size-" + size.fontSizeId + ".zknx";
    size.fontSize = std::to_string(10 + 2 * s);
    for (int p = 0; p < pages; ++p) size.bookmarks.push_back({true, {0, 10 * (p + 1), 0, p}});
    size.pages.push_back({0, pages, 0, "body.xhtml"});
    size.linkJumps.push_back({{1, 0, 2, 3, 20, 40, 5, 6}});
    book.sizes.push_back(size);

    qxwriter::Book qx;
    qx.format = 1;
    qx.bookId = size.bookId;
    qx.info[qxwriter::kBookName] = u"Sample";
    qx.info[qxwriter::kTotalPages] = std::u16string(u"") + char16_t(u'0' + pages % 10);
    qx.typeImages.push_back({0, {}, MakePageImage(ImageKind::Jpeg, 48 / d, 64 / d, 7)});
    for (int p = 0; p < pages; ++p) {
      qxwriter::Page page;
      page.displayNumber = uint16_t(p + 1);
      page.chapterIndex = uint16_t(p == 1 ? 1 : 0);
      page.width = 96;
      page.height = 128;
      page.node = uint16_t(10 * (p + 1));
      page.image = MakePageImage(p % 2 ? ImageKind::Jpeg : ImageKind::RunLengthCab, 96 / d, 128 / d, uint32_t(p));
      qx.pages.push_back(page);
    }
    qx.chapters.push_back({"\x91\xe6\x88\xea\x8f\xcd", 1, 0, 0});   // 第一章
    qx.chapters.push_back({"\x94\xf1\x95\x5c\x8e\xa6", 2, 1, 0});   // 非表示
    if (!qxwriter::WriteFile(dir + "/" + size.fileName, qxwriter::WriteBook(qx))) return 1;
  }
  if (qxwriter::WriteFile(dir + "/book.zknpre", WriteBook(book))) return 0;
  std::fprintf(stderr, "zk-zknprewriter: cannot write into %s\n", dir.c_str());
  return 1;
}
