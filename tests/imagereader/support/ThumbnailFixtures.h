#pragma once

// Image books in the test library for the thumbnail tests: a QX book made by
// the container writer, filed in its book directory, its record and the
// reader's own open file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>
#include <vector>

#include "imagereader/ZKNPageThumbnailGenerator.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "tools/qxwriter/QxWriter.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace readertest {

struct PageSpec {
  uint16_t width = 600, height = 800;
  bool decodable = true;
  int displayNumber = -1;  // -1: index + 1
};

inline std::vector<uint8_t> imageBook(const std::string& bookId, const std::vector<PageSpec>& pages) {
  qxwriter::Book b;
  b.format = 1;
  b.bookId = bookId;
  b.info[qxwriter::kBookName] = u"thumbnails";
  uint32_t seed = 1;
  uint16_t number = 1;
  for (const PageSpec& spec : pages) {
    qxwriter::Page page;
    page.displayNumber = spec.displayNumber >= 0 ? uint16_t(spec.displayNumber) : number;
    ++number;
    page.width = spec.width;
    page.height = spec.height;
    if (spec.decodable) {
      const uint32_t w = spec.width ? spec.width : 600, h = spec.height ? spec.height : 800;
      page.image = qxwriter::MakeJpegPage(qxwriter::TestPattern(w, h, 3, seed++));
    } else {
      // A JPEG page header over bytes no decoder takes.
      page.image =
          qxwriter::MakeJpegPage(qxwriter::Bytes{0xFF, 0xD8, 0xFF, 0x00, 0x13, 0x37, 0x00, 0x00}, 600, 800);
    }
    b.pages.push_back(std::move(page));
  }
  return qxwriter::WriteBook(b);
}

// A book of the library held in its directory as "book.zknx".
struct LibraryBook {
  std::shared_ptr<ZKNBook> book;
  std::shared_ptr<ZKNZknxFile> file;
  QString directory;

  static LibraryBook make(const QString& bookID, const std::vector<PageSpec>& pages) {
    ZKNZknxFile::libraryInitialize();
    LibraryBook lb;
    auto manager = ZKNBookManager::sharedManager();
    if (!manager) return lb;
    // A fresh directory each time, so that repeated runs find no cache.
    // QDir("") would be the working directory: an invalid ID has none.
    if (const QString old = manager->bookDirectoryWithBookID(bookID); !old.isEmpty())
      QDir(old).removeRecursively();
    lb.directory = manager->bookDirectoryWithBookID(bookID);
    const auto bytes = imageBook(bookID.toStdString(), pages);
    QFile f(lb.directory + QStringLiteral("/book.zknx"));
    if (!f.open(QIODevice::WriteOnly)) return lb;
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    f.close();
    lb.book = ZKNBook::insertNewBook(manager->objectContext());
    lb.book->setBookID(bookID);
    lb.book->setFileName(QStringLiteral("book.zknx"));
    lb.book->setState(qint64(ZKNBookStateLocal));
    lb.file = std::make_shared<ZKNZknxFile>();
    if (!lb.file->openInstanceWithPath(lb.directory + QStringLiteral("/book.zknx"))) lb.file.reset();
    return lb;
  }

  std::shared_ptr<ZKNPageThumbnailGenerator> generator() const {
    return ZKNPageThumbnailGenerator::create(
        book, ZKNPageThumbnailGenerator::preferedThumbnailSizeWithFile(file.get()), file, nullptr, nullptr,
        nullptr);
  }
};

}  // namespace readertest
