/*
 * Runs a whole download against a local HTTP server, with the book opened in the reader partway
 * through. A book record is put in the waiting state, the shared download manager picks it up, and
 * the header notice opens the reader on the running downloader. When the finished notice has come,
 * the test checks the record, the stored bytes, and that the same document now reads the joined
 * file.
 */
#include <gtest/gtest.h>

#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/support/ReaderFixtures.h"
#include "library/ZKNBookManager.h"
#include "tests/downloads/BookDownloadFixture.h"

namespace {

// The real manager fetches a book queued to open while it downloads; the
// reader opens it on the running download (as the shelf does when the header
// is there) and reads the joined file at the end.
TEST(ManagerDownloadReading, AQueuedBookOpensWhileItDownloadsAndEndsOnTheJoinedFile) {
  readertest::ReaderEnvironment env;
  auto downloads = std::make_shared<ZKNDownloadManager>();
  ZKNDownloadManager::setSharedManager(downloads);
  downloadtest::setReachable(true);
  ZKNZknxFile::libraryInitialize();
  auto library = ZKNBookManager::sharedManager();
  ASSERT_TRUE(library);
  // Books left over in these two lists could be fetched in place of the one this test adds.
  library->removeBooks(library->downloadableBooks());
  library->removeBooks(library->downloadingBooks());

  testsupport::LoopbackHttpServer server;
  const std::string bytes = downloadtest::toString(downloadtest::qxBook(4, 0));
  server.serve("/books/reading.zknx", testsupport::LoopbackResource::of(bytes));
  // Slows the replies so that the download is still partial when the reader opens it.
  server.setDelayMs(100);
  const QString id = QStringLiteral("JPN-TST0000000401-00");
  // A directory from an earlier run would let the file checks at the end pass on old data.
  if (const QString old = library->bookDirectoryWithBookID(id); !old.isEmpty()) QDir(old).removeRecursively();
  auto book = ZKNBook::insertNewBook(library->objectContext());
  ASSERT_TRUE(book->setBookID(id));
  book->setBookURL(server.url(QStringLiteral("/books/reading.zknx")).toString());
  book->setDownloadType(QStringLiteral("zkdl"));
  book->setFileName(QStringLiteral("reading.zknx"));
  book->setTitleID(qint64(1));
  book->setState(qint64(ZKNBookStateWaiting));
  book->setOpenAfterDownload(true);

  std::shared_ptr<ZKNZknxFileDownloader> opened;
  auto& centre = platform::NotificationCenter::defaultCenter();
  auto header = centre.addObserverForName(
      ZKNZknxFileDownloaderHeaderValidatedNotification, nullptr, [&](const platform::Notification& n) {
        auto running = std::dynamic_pointer_cast<ZKNZknxFileDownloader>(downloads->bookDownloader());
        // Only the manager's current downloader counts, and only its first notice, so the reader
        // is opened once.
        if (!running || running.get() != n.object || opened) return;
        // This shared pointer keeps the downloader alive after the manager has dropped it, as the
        // last comparison still needs its book file.
        opened = running;
        env.controller.openDownloadingBook(running, nullptr);
      });
  bool finished = false;
  auto done = centre.addObserverForName(ZKNZknxFileDownloaderFinishedNotification, nullptr,
                                        [&](const platform::Notification&) { finished = true; });
  // Started only after both observers are in place, so neither notice can be missed.
  downloads->start(false);
  ASSERT_TRUE(downloadtest::spinUntil([&] { return opened != nullptr; }));
  EXPECT_TRUE(opened->isPartial());
  auto document = env.controller.documentForBook(book.get());
  ASSERT_TRUE(document);
  EXPECT_EQ(document->zknxDownloader(), opened);

  ASSERT_TRUE(downloadtest::spinUntil([&] { return finished; }));
  EXPECT_EQ(book->stateValue(), ZKNBookStateLocal);
  EXPECT_FALSE(downloads->bookDownloader());
  bool exists = false;
  const QString path = library->bookPathWithBook(*book, &exists);
  EXPECT_TRUE(exists);
  EXPECT_EQ(downloadtest::readAll(path), QByteArray::fromStdString(bytes));
  // Still open, now on the joined file instead of the download.
  document = env.controller.documentForBook(book.get());
  ASSERT_TRUE(document);
  EXPECT_FALSE(document->zknxDownloader());
  auto* window = dynamic_cast<ZKBookWindowController*>(document->windowControllers().front().get());
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->bookView()->bookDownloader());
  ASSERT_TRUE(window->bookView()->bookFile());
  // The view goes on with the very file object the downloader had.
  EXPECT_EQ(window->bookView()->bookFile(), opened->bookFile());
  library->removeBooks({book});
}

}  // namespace
