/*
 * Each fake implements one neighbour interface: some calls are appended to public vectors, the
 * others do nothing or give a fixed answer. Replies are in the test's hands: it fills `cached` or
 * `queued` before the call, or runs a completion kept in `asked` after it. The free functions
 * below build input: zknxBytes makes the bytes that libraryBook writes into the book's directory
 * before it inserts the record naming that file. Directory and object context both come from the
 * shared book manager, so that must exist first.
 */
#pragma once

// Stand-ins for what the information pane talks to: a download manager that
// records cover requests, a trunk room whose description replies wait for
// the test, trunk-room books, a library book with a synthetic zknx file and
// a text measurer that does not depend on the installed fonts.

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "downloads/ZKNDownloadManager.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNSeriesBook.h"
#include "tests/support/FieldTrunkBook.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Text.h"
#include "tools/qxwriter/QxPageImages.h"
#include "tools/qxwriter/QxWriter.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace sidebartest {

// Every character 6 wide, lines 12 high.
class FixedMeasurer final : public platform::TextMeasurer {
 public:
  // size() counts UTF-16 units: "Title" measures 30, and a character stored as a surrogate pair
  // measures 12. The font is ignored, so a different size or weight does not change a measured
  // width.
  double width(const QString& text, const platform::Font&) const override { return 6.0 * double(text.size()); }
  double ascent(const platform::Font&) const override { return 9; }
  double descent(const platform::Font&) const override { return 3; }
  double leading(const platform::Font&) const override { return 0; }
};

class FakeDownloadManager : public ZKNDownloadManager {
 public:
  std::shared_ptr<ZKNDownloader> bookDownloader() const override { return nullptr; }
  void setBookDownloader(std::shared_ptr<ZKNDownloader>) override {}
  void startFontSizeDownloader(const std::shared_ptr<ZKNBook>&, const std::shared_ptr<ZKNZknpreFile>&) override {}
  void silentZknxFileDownloader(const std::shared_ptr<ZKNZknxFileDownloader>&) override {}
  void addThumbnailDownload(const QString& bookID, const QUrl& url) override { added.push_back({bookID, url}); }
  void cancelThumbnailDownload(const QString& bookID) override { cancelled.push_back(bookID); }
  // The question is logged before the lookup, so `cachedAsked` holds misses too. A miss answers an
  // empty array, and find() keeps it from adding an entry to `cached`.
  QByteArray cachedThumbnailData(const QString& bookID) const override {
    cachedAsked.push_back(bookID);
    auto it = cached.find(bookID);
    return it == cached.end() ? QByteArray() : it->second;
  }

  // Announces a fetched cover as the manager does.
  static void announce(const QString& bookID, const QString& path) {
    // Posted without a sender, so an observer has only the "bookID" entry to tell whose cover
    // arrived. Being static, it needs no fake instance.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKNDownloadManagerThumbnailDidFinishNotification, nullptr,
        {{QStringLiteral("bookID"), bookID}, {QStringLiteral("path"), path}});
  }

  // Series downloads: what was queued (with the open flag), the starts and
  // the links; `queued` is the answer of every insertion.
  Books insertDownloadSeriesBooks(const std::vector<std::shared_ptr<ZKNSeriesBook>>& books,
                                  const std::shared_ptr<ZKNBookUserFolder>&, bool open) override {
    // The target folder is not recorded. `queued` goes back unchanged whatever was passed in, so
    // the answer is empty until the test fills it.
    seriesInserted.push_back({books, open});
    return queued;
  }
  void start(bool resume) override { starts.push_back(resume); }
  void downloadZkdlLink(const QString& link) override { links.push_back(link); }

  std::vector<std::pair<QString, QUrl>> added;
  std::vector<QString> cancelled;
  std::map<QString, QByteArray> cached;
  // Mutable because the const cachedThumbnailData() appends to it.
  mutable std::vector<QString> cachedAsked;
  std::vector<std::pair<std::vector<std::shared_ptr<ZKNSeriesBook>>, bool>> seriesInserted;
  Books queued;
  std::vector<bool> starts;
  std::vector<QString> links;
};

class FakeTrunkroom : public ZKNTrunkroom {
 public:
  std::shared_ptr<ZKNTrunkFolder> folderWithIdentifier(qint32) const override { return nullptr; }
  void createFolderWithName(const QString&,
                            std::function<void(qint32, qint64, const QString&, const platform::Error&)>) override {}
  void renameFolder(qint32, const QString&, MessageCompletion) override {}
  void removeFolder(qint32, MessageCompletion) override {}
  void moveFolder(qint32, qint64, MessageCompletion) override {}
  void moveBooks(const QStringList&, qint32, FoldersCompletion) override {}
  void removeBooks(const QStringList&, FoldersCompletion) override {}
  void getBookInfo(const QString& bookID, BookInfoCompletion completion) override {
    // The completion is kept, not called. A test replies by calling `asked[i].second`, in any
    // order it likes; cancelGetBookInfo() only counts and leaves the entries here, so a reply can
    // also be sent after a cancel.
    asked.push_back({bookID, std::move(completion)});
  }
  void cancelGetBookInfo() override { ++cancels; }

  std::vector<std::pair<QString, BookInfoCompletion>> asked;
  int cancels = 0;
};

class FakeTrunkManager : public ZKNTrunkManager {
 public:
  // Null until the test sets `room`. Since hasLoginParameters() is true regardless, a fresh
  // manager stands for a user with login data but no connected trunk room.
  std::shared_ptr<ZKNTrunkroom> connectedTrunkroom() const override { return room; }
  bool hasLoginParameters() const override { return true; }
  std::shared_ptr<FakeTrunkroom> room;
};

class FakeTrunkBook : public zktest::FieldTrunkBook {
 public:
  bool isSelected() const override { return false; }
  void setSelected(bool) override {}
  // Derived from `id`, so the inherited `thumbnail` field has no effect here and books with
  // different ids get different cover URLs.
  QString thumbnailURL() const override { return QStringLiteral("https://covers.example/") + id; }
};

inline std::shared_ptr<FakeTrunkBook> trunkBook(const QString& id, const QString& name = QStringLiteral("Trunk")) {
  auto b = std::make_shared<FakeTrunkBook>();
  b->id = id;
  b->name = name;
  b->writer = QStringLiteral("W. Riter");
  return b;
}

// A small PNG of one colour.
inline QByteArray pngData(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // A new QImage has uninitialised pixels; the fill makes the picture the same on every run.
  image.fill(Qt::darkCyan);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  // A buffer has no file name from which Qt could take the format, so it is named explicitly.
  image.save(&buffer, "PNG");
  return data;
}

// The bytes of a zknx book whose page i prints as `firstNumber + i`.
inline qxwriter::Bytes zknxBytes(const std::string& bookId, int pages, int firstNumber) {
  qxwriter::Book b;
  b.format = 1;
  b.bookId = bookId;
  b.info[qxwriter::kBookName] = u"Pane";
  b.chapters.push_back({"Body", 1, 0, 0});
  qxwriter::RgbImage img;
  img.width = 8;
  img.height = 8;
  img.components = 3;
  // One byte per component: 8 * 8 * 3 = 192 values, in step with the width, height and components
  // set above.
  img.pixels.assign(8 * 8 * 3, 128);
  // Encoded once and copied into each page, so the pages differ only in their display number.
  const qxwriter::Bytes jpeg = qxwriter::MakeJpegPage(img);
  for (int i = 0; i < pages; ++i) {
    qxwriter::Page page;
    // Three pages from firstNumber 5 print as 5, 6 and 7. The number is kept in 16 bits, so
    // firstNumber + i has to stay within 0 to 65535.
    page.displayNumber = uint16_t(firstNumber + i);
    page.chapterIndex = 0;
    page.width = 8;
    page.height = 8;
    page.image = jpeg;
    b.pages.push_back(std::move(page));
  }
  return qxwriter::WriteBook(b);
}

// A library book with the file "book.<extension>" in its directory (none
// when `bytes` is empty).
inline std::shared_ptr<ZKNBook> libraryBook(const QString& bookID, const qxwriter::Bytes& bytes,
                                            const QString& extension = QStringLiteral("zknx")) {
  ZKNZknxFile::libraryInitialize();
  auto manager = ZKNBookManager::sharedManager();
  if (!manager) return nullptr;
  const QString dir = manager->bookDirectoryWithBookID(bookID);
  if (dir.isEmpty()) return nullptr;  // QDir("") would be the working directory
  // Clears what an earlier book with the same ID left behind, so the directory holds at most the
  // file written below.
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  const QString fileName = QStringLiteral("book.") + extension;
  // With empty `bytes` the record below still names the file and is still marked local, which
  // gives a book whose file is missing from disk.
  if (!bytes.empty()) {
    QFile f(dir + QLatin1Char('/') + fileName);
    if (!f.open(QIODevice::WriteOnly)) return nullptr;
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  }
  // Inserted last: the file was closed at the end of the block above, and the early null returns
  // leave no record behind.
  auto book = ZKNBook::insertNewBook(manager->objectContext());
  book->setBookID(bookID);
  book->setFileName(fileName);
  book->setState(qint64(ZKNBookStateLocal));
  return book;
}

}  // namespace sidebartest
