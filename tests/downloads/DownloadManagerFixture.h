#pragma once

// A real download manager over the library of the test store, a fake trunk
// room and the loopback HTTP server.

#include <QVariantMap>
#include <memory>

#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknpreFileDownloader.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "tests/downloads/BookDownloadFixture.h"
#include "tests/downloads/FakeTrunkroom.h"

namespace downloadtest {

// Names of the notifications seen, in order, with the book ID or state they carried.
struct NotificationLog {
  NotificationLog() {
    auto& centre = platform::NotificationCenter::defaultCenter();
    for (const QString& name :
         {ZKNDownloadManagerNumberOfDownloadBooksChangedNotification, ZKNBookDownloadDidFailNotification,
          ZKNZknxFileDownloaderFinishedNotification, ZKNZknxFileDownloaderFailedNotification,
          ZKNZknpreFileDownloaderFinishedNotification, ZKNZknpreFileDownloaderFailedNotification,
          ZKNBookStateChangedNotification}) {
      tokens.push_back(centre.addObserverForName(name, nullptr, [this, name](const platform::Notification& n) {
        names << name;
        infos.push_back(n.userInfo);
        if (onPost) onPost(name, n);
      }));
    }
  }
  int count(const QString& name) const { return int(names.count(name)); }

  QStringList names;
  std::vector<QVariantMap> infos;
  std::function<void(const QString&, const platform::Notification&)> onPost;
  std::vector<platform::NotificationObserver> tokens;
};

class DownloadManagerTest : public BookDownloadTest {
 protected:
  void SetUp() override {
    BookDownloadTest::SetUp();
    // Books other tests left waiting would join the queue.
    manager->removeBooks(manager->downloadableBooks());
    manager->removeBooks(manager->downloadingBooks());
    manager->save();
    ZKNTrunkManager::setSharedManager(trunk);
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZKNPendingCommitsDefaultsKey);
    downloads = std::make_shared<ZKNDownloadManager>();
  }
  void TearDown() override {
    downloads->cancel();
    downloads.reset();
    ZKNTrunkManager::setSharedManager(nullptr);
  }

  // A waiting book with a served file; the name reading orders the queue.
  std::shared_ptr<ZKNBook> waiting(const QString& kana, const std::string& bytes,
                                   const QString& type = QStringLiteral("zkdl")) {
    auto book = serveBook(bytes, type);
    book->setBookNameKana(kana);
    book->setState(qint64(ZKNBookStateWaiting));
    book->setTitleID(qint64(1));
    book->setFileName(QStringLiteral("book.zknx"));
    if (type == QLatin1String("trunk")) {
      // The trunk room's description gives the address.
      trunk->room->urls[QStringLiteral("proc-") + book->bookID()] = book->bookURL();
      book->setBookURL(QString());
      book->setProcID(QString());
    }
    return book;
  }
  // A book whose file is not there (404).
  std::shared_ptr<ZKNBook> missing(const QString& kana) {
    auto book = waiting(kana, "x");
    server.serve(QUrl(book->bookURL()).path().toStdString(), testsupport::LoopbackResource::of("").withStatus(404));
    return book;
  }
  static quint16 state(const std::shared_ptr<ZKNBook>& book) { return book->stateValue(); }
  bool idle() const { return !downloads->bookDownloader(); }
  bool waitIdle() { return spinUntil([&] { return idle(); }); }

  std::shared_ptr<FakeTrunkManager> trunk = std::make_shared<FakeTrunkManager>();
  std::shared_ptr<ZKNDownloadManager> downloads;
  const std::string small = toString(qxBook(2, 0));
};

}  // namespace downloadtest
