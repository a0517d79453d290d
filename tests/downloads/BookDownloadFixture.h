#pragma once

// A library book served by the loopback server, and QX books of known header
// shapes written by the container writer.

#include <gtest/gtest.h>

#include <QDir>
#include <memory>
#include <string>

#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "support/LoopbackHttpServer.h"
#include "tests/downloads/DownloadTestSupport.h"
#include "tools/qxwriter/QxPageImages.h"
#include "tools/qxwriter/QxWriter.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace downloadtest {

inline std::string toString(const qxwriter::Bytes& b) { return std::string(b.begin(), b.end()); }

// An extended QX book of `pages` small pages; a type image of `filler` bytes
// moves the body block (and so the header's end) by that much.
inline qxwriter::Bytes qxBook(int pages, size_t filler, qxwriter::Layout* layout = nullptr,
                              const std::string& bodyFormat = "zkn") {
  qxwriter::Book b;
  b.format = 1;
  b.bookId = "DLTEST";
  b.info[qxwriter::kBookName] = u"download";
  b.bodyFormat = bodyFormat;
  if (bodyFormat != "zkn") b.rawBody = qxwriter::Bytes(4000, 0x33);
  if (filler) {
    qxwriter::TableImage image;
    image.type = 1;
    image.image = qxwriter::Bytes(filler, 0x55);
    b.typeImages.push_back(image);
  }
  for (int i = 0; i < pages; ++i) {
    qxwriter::Page page;
    page.displayNumber = uint16_t(i + 1);
    page.width = 120;
    page.height = 160;
    page.image = qxwriter::MakeJpegPage(qxwriter::TestPattern(120, 160, 3, uint32_t(i + 1)));
    b.pages.push_back(std::move(page));
  }
  qxwriter::Layout written;
  qxwriter::Bytes bytes = qxwriter::WriteBook(b, &written);
  if (layout) *layout = written;
  // The writer leaves the page table's size (before its entries) 0.
  if (bodyFormat == "zkn") {
    const uint32_t p = 24 * uint32_t(pages);
    for (int i = 0; i < 4; ++i) bytes[written.body + 48 + size_t(i)] = uint8_t(p >> (8 * i));
  }
  return bytes;
}

// The book whose `which` (body offset + 32, or the header's end) lands on `target`.
enum class Landmark { BodyPlus32, HeaderEnd };
inline qxwriter::Bytes qxBookWith(Landmark which, qint64 target, int pages = 4) {
  auto at = [&](size_t filler) {
    qxwriter::Layout layout;
    qxBook(pages, filler, &layout);
    return which == Landmark::BodyPlus32 ? qint64(layout.body) + 32 : qint64(layout.itemBase);
  };
  const qint64 base = at(1000);
  const size_t filler = size_t(1000 + target - base);
  EXPECT_EQ(at(filler), target);
  return qxBook(pages, filler);
}

class BookDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setReachable(true);
    ZKNZknxFile::libraryInitialize();
    manager = ZKNBookManager::sharedManager();
    ASSERT_TRUE(manager);
  }

  // A new book of the library whose file the server holds.
  std::shared_ptr<ZKNBook> serveBook(const std::string& bytes, const QString& type = QStringLiteral("zkdl")) {
    static int counter = 0;
    const QString id = QStringLiteral("DLTEST-%1").arg(++counter, 13, 10, QChar(u'0'));
    const std::string path = "/books/" + id.toStdString() + ".zknx";
    server.serve(path, testsupport::LoopbackResource::of(bytes));
    // QDir("") would be the working directory: an invalid ID has none.
    if (const QString old = manager->bookDirectoryWithBookID(id); !old.isEmpty())
      QDir(old).removeRecursively();
    auto book = ZKNBook::insertNewBook(manager->objectContext());
    book->setBookID(id);
    book->setBookURL(server.url(QString::fromStdString(path)).toString());
    book->setDownloadType(type);
    book->setProcID(QStringLiteral("proc-") + id);
    return book;
  }
  QString directory(const std::shared_ptr<ZKNBook>& book) const {
    return manager->bookDirectoryWithBookID(book->bookID());
  }
  // The Range headers asked, in order ("" for a whole file).
  std::vector<std::string> ranges() {
    std::vector<std::string> out;
    for (const auto& r : server.log()) out.push_back(r.range);
    return out;
  }

  testsupport::LoopbackHttpServer server;
  std::shared_ptr<ZKNBookManager> manager;
};

}  // namespace downloadtest
