#pragma once

// Image books of the test library for the reader window tests: every page
// one flat colour (so a render tells which page lies in which slot), some
// pages in a hidden chapter, either binding side. Also the stand-ins the
// reader talks to: the shared document controller, a download manager, a
// sync manager answering late, and a user who dismisses alerts.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "cloud/ZKNSyncManager.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKDocumentController.h"
#include "imagereader/support/FakeDownloads.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "tools/qxwriter/QxPageImages.h"
#include "tools/qxwriter/QxWriter.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace readertest {

struct Rgb {
  int r, g, b;
};

// The flat colour of page i; far apart from its neighbours.
inline Rgb pageColor(int i) {
  return {40 + (i * 67) % 180, 40 + (i * 113) % 180, 40 + (i * 151) % 180};
}

inline bool near(const QColor& c, Rgb want, int tolerance = 14) {
  return std::abs(c.red() - want.r) <= tolerance && std::abs(c.green() - want.g) <= tolerance &&
         std::abs(c.blue() - want.b) <= tolerance;
}

// The page whose colour the pixel shows, -1 for none of `count`.
inline int pageShown(const QColor& c, int count) {
  for (int i = 0; i < count; ++i)
    if (near(c, pageColor(i))) return i;
  return -1;
}

struct ReaderBookSpec {
  int pages = 6;
  std::set<int> hidden;
  const char16_t* stitch = u"R";  // nullptr: no stitch text
  uint16_t width = 300, height = 400;
  std::u16string writer;
  int navigations = 0;  // addendum pages of a navigation document
};

inline ReaderBookSpec bookSpec(int pages, const char16_t* stitch = u"R", std::set<int> hidden = {},
                               std::u16string writer = {}) {
  ReaderBookSpec s;
  s.pages = pages;
  s.stitch = stitch;
  s.hidden = std::move(hidden);
  s.writer = std::move(writer);
  return s;
}

inline qxwriter::Bytes flatPage(uint16_t w, uint16_t h, Rgb c) {
  qxwriter::RgbImage img;
  img.width = w;
  img.height = h;
  img.components = 3;
  img.pixels.resize(size_t(w) * h * 3);
  for (size_t p = 0; p < size_t(w) * h; ++p) {
    img.pixels[p * 3] = uint8_t(c.r);
    img.pixels[p * 3 + 1] = uint8_t(c.g);
    img.pixels[p * 3 + 2] = uint8_t(c.b);
  }
  return qxwriter::MakeJpegPage(img);
}

inline qxwriter::Bytes readerBookBytes(const std::string& bookId, const ReaderBookSpec& spec) {
  qxwriter::Book b;
  b.format = 1;
  b.bookId = bookId;
  b.info[qxwriter::kBookName] = u"Reader";
  b.info[qxwriter::kWriterName] = spec.writer;
  if (spec.stitch) b.info[qxwriter::kStitch] = spec.stitch;
  b.chapters.push_back({"Body", 1, 0, 0});
  // The hidden chapter's title, in the container's encoding.
  b.chapters.push_back({"\x94\xF1\x95\x5C\x8E\xA6", 1, 0, 0});
  for (int i = 0; i < spec.pages; ++i) {
    qxwriter::Page page;
    page.displayNumber = uint16_t(i + 1);
    page.chapterIndex = spec.hidden.count(i) ? 1 : 0;
    page.width = spec.width;
    page.height = spec.height;
    page.image = flatPage(spec.width, spec.height, pageColor(i));
    b.pages.push_back(std::move(page));
  }
  b.addendumKind = 2;  // the addenda form a navigation document
  for (int i = 0; i < spec.navigations; ++i)
    b.addenda.push_back({0, {}, flatPage(spec.width, spec.height, pageColor(spec.pages + i))});
  return qxwriter::WriteBook(b);
}

inline bool writeBytes(const QString& path, const qxwriter::Bytes& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  return f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

// A held image book of the library, "book.zknx" in its directory.
inline std::shared_ptr<ZKNBook> makeReaderBook(const QString& bookID, const ReaderBookSpec& spec = {}) {
  ZKNZknxFile::libraryInitialize();
  auto manager = ZKNBookManager::sharedManager();
  if (!manager) return nullptr;
  // QDir("") would be the working directory: an invalid ID has none.
  if (const QString old = manager->bookDirectoryWithBookID(bookID); !old.isEmpty())
    QDir(old).removeRecursively();
  const QString dir = manager->bookDirectoryWithBookID(bookID);
  if (!writeBytes(dir + QStringLiteral("/book.zknx"), readerBookBytes(bookID.toStdString(), spec))) return nullptr;
  auto book = ZKNBook::insertNewBook(manager->objectContext());
  book->setBookID(bookID);
  book->setFileName(QStringLiteral("book.zknx"));
  book->setBookName(QStringLiteral("Reader"));
  book->setWriterName(QString::fromStdU16String(spec.writer));
  book->setState(qint64(ZKNBookStateLocal));
  return book;
}

inline std::shared_ptr<ZKNZknxFile> openFile(const std::shared_ptr<ZKNBook>& book) {
  auto file = std::make_shared<ZKNZknxFile>();
  if (!file->openInstanceWithPath(ZKNBookManager::sharedManager()->bookPathWithBook(*book))) return nullptr;
  file->setImageDataAsJpeg(true);
  return file;
}

// A sync manager whose answers wait until the test releases them.
class LateSyncManager : public ZKNSyncManager {
 public:
  struct Get {
    std::shared_ptr<ZKNBook> book;
    GetConditionCompletion completion;
  };
  void getBookCondition(const std::shared_ptr<ZKNBook>& book, bool async, GetConditionCompletion c) override {
    asyncFlags.push_back(async);
    gets.push_back({book, std::move(c)});
  }
  void updateBookCondition(const std::shared_ptr<ZKNBook>& book, bool async, UpdateConditionCompletion c) override {
    asyncFlags.push_back(async);
    updates.push_back({book, std::move(c)});
  }
  // Answers the oldest request.
  void answer(const QString& date, const ConditionNodeList& nodes) {
    Get g = std::move(gets.front());
    gets.erase(gets.begin());
    g.completion(date, nodes, QString(), platform::Error());
  }
  std::vector<Get> gets;
  std::vector<std::pair<std::shared_ptr<ZKNBook>, UpdateConditionCompletion>> updates;
  std::vector<bool> asyncFlags;
};

// Installs the reader's neighbours for one test and takes them away again.
struct ReaderEnvironment {
  ZKDocumentController controller;
  std::shared_ptr<FakeDownloadManager> downloads = std::make_shared<FakeDownloadManager>();
  std::vector<QString> alerts;
  bool pressOnShow = true;

  ReaderEnvironment() {
    platform::DocumentController::setSharedDocumentController(&controller);
    ZKNDownloadManager::setSharedManager(downloads);
    platform::Screen::setFrameOverride(platform::Rect{0, 0, 1200, 900}, platform::Rect{0, 0, 1200, 900});
    platform::Alert::setPresenter([this](platform::Alert& alert, bool show) {
      if (!show) return;
      alerts.push_back(alert.messageText());
      if (!pressOnShow) return;
      platform::Alert* a = &alert;
      QTimer::singleShot(0, [a] { a->buttons()[0]->performClick(); });
    });
  }
  ~ReaderEnvironment() {
    controller.closeAllBookDocuments();
    platform::RunLoop::mainQueueAsync([] {});
    QCoreApplication::processEvents();
    platform::Alert::setPresenter(nullptr);
    platform::Screen::resetOverrides();
    ZKNDownloadManager::setSharedManager(nullptr);
    ZKNSyncManager::setSharedManager(nullptr);
    platform::DocumentController::setSharedDocumentController(nullptr);
  }
};

// Opens the book through the environment's controller: its reader window.
inline ZKBookWindowController* openReader(ReaderEnvironment& env, const std::shared_ptr<ZKNBook>& book) {
  env.controller.openBooks({book});
  auto doc = env.controller.documentForBook(book.get());
  if (!doc || doc->windowControllers().empty()) return nullptr;
  return dynamic_cast<ZKBookWindowController*>(doc->windowControllers().front().get());
}

}  // namespace readertest
