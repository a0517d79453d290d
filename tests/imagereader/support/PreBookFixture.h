#pragma once

// A text-layout (zknpre) book of the test library rendered at several font
// sizes, each with its own page count. Size k's page i starts at node
// i * step, so a place in the text lands on different pages per size.

#include <QDir>
#include <string>
#include <tuple>
#include <vector>

#include "imagereader/support/ReaderFixtures.h"
#include "tools/zknprewriter/ZknPreWriter.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"

namespace readertest {

struct PreSize {
  const char* id;  // one character
  int pages;
  int step;
  bool onDisk = true;
};

struct PreBook {
  std::shared_ptr<ZKNBook> book;
  QString directory;
  std::vector<PreSize> sizes;
  uint16_t width = 300, height = 400;  // of every page

  static qxwriter::Bytes pageFile(const std::string& bookId, int pages, int step, uint16_t width = 300,
                                  uint16_t height = 400) {
    qxwriter::Book b;
    b.format = 1;
    b.bookId = bookId;
    b.info[qxwriter::kBookName] = u"Pre";
    b.info[qxwriter::kStitch] = u"L";
    for (int i = 0; i < pages; ++i) {
      qxwriter::Page page;
      page.displayNumber = uint16_t(i + 1);
      page.width = width;
      page.height = height;
      page.node = uint16_t(i * step);
      page.image = flatPage(width, height, pageColor(i));
      b.pages.push_back(std::move(page));
    }
    return qxwriter::WriteBook(b);
  }

  PreBook(const QString& bookID, const char* fontSize, std::vector<PreSize> list, uint16_t pageWidth = 300,
          uint16_t pageHeight = 400)
      : sizes(std::move(list)), width(pageWidth), height(pageHeight) {
    ZKNZknpreFile::libraryInitialize();
    ZKNZknxFile::libraryInitialize();
    auto manager = ZKNBookManager::sharedManager();
    // QDir("") would be the working directory: an invalid ID has none.
    if (const QString old = manager->bookDirectoryWithBookID(bookID); !old.isEmpty())
      QDir(old).removeRecursively();
    directory = manager->bookDirectoryWithBookID(bookID);
    const std::string id = bookID.toStdString();
    zknprewriter::Book pre;
    pre.bif = zknprewriter::FullBookInfo();
    pre.bif["bid"] = id;
    pre.hdr = zknprewriter::FullHeader("M", "https://books.example.invalid/zknpre/");
    for (const PreSize& size : sizes) {
      zknprewriter::Size s;
      s.fontSizeId = size.id;
      s.bookId = id;
      s.fileName = std::string("pre_") + size.id + ".zknx";
      s.fontSize = "12";
      // A bookmark-table entry marks where its page ends: the first place of
      // the next page.
      for (int i = 0; i < size.pages; ++i) s.bookmarks.push_back({true, {0, (i + 1) * size.step, 0, i}});
      s.pages.push_back({0, size.pages, 0, "body.xhtml"});
      pre.sizes.push_back(s);
    }
    writeBytes(directory + "/book.zknpre", zknprewriter::WriteBook(pre));
    for (const PreSize& size : sizes)
      if (size.onDisk) writeSize(size.id);
    book = ZKNBook::insertNewBook(manager->objectContext());
    book->setBookID(bookID);
    book->setFileName("book.zknpre");
    book->setState(qint64(ZKNBookStateLocal));
    book->setFontSize(QString::fromLatin1(fontSize));
  }

  void writeSize(const char* id) const {
    for (const PreSize& size : sizes)
      if (std::string(size.id) == id)
        writeBytes(directory + "/pre_" + id + ".zknx",
                   pageFile(book ? book->bookID().toStdString() : "", size.pages, size.step, width, height));
  }

  // The page file of a size arriving as the manager's download.
  std::shared_ptr<FakeZknxFileDownloader> sizeDownload(ReaderEnvironment& env, const char* id) const {
    writeSize(id);
    auto downloader = std::make_shared<FakeZknxFileDownloader>();
    downloader->book_ = book;
    downloader->fontSize_ = ZKNZknpreFontSizeID::initWithString(QString::fromLatin1(id));
    downloader->file_ = std::make_shared<ZKNZknxFile>();
    EXPECT_TRUE(downloader->file_->openInstanceWithPath(directory + "/pre_" + id + ".zknx"));
    env.downloads->bookDownloader_ = downloader;
    return downloader;
  }
};

}  // namespace readertest
