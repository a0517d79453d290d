/*
 * Takes one book through the whole trunk download, with the real trunk manager and session talking
 * to a loopback trunk server and the file coming from a loopback HTTP server. The trunk server's
 * reply names the address of the file, which links the two. The book must end up local, with the
 * served bytes on disk and its transaction committed.
 */
#include <gtest/gtest.h>

#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/UserDefaults.h"
#include "support/LoopbackHttpServer.h"
#include "tests/cloud/AccountFixture.h"
#include "tests/downloads/BookDownloadFixture.h"
#include "tools/trunkserver/TrunkReplies.h"

namespace {

using cloudtest::spinUntil;

// The real trunk manager and session against the loopback trunk server,
// with the book file on the loopback HTTP server.
class ManagerTrunkServerTest : public cloudtest::AccountTest {
 protected:
  void SetUp() override {
    ZKNZknxFile::libraryInitialize();
    library = ZKNBookManager::sharedManager();
    ASSERT_TRUE(library);
    // The library is shared, so books left queued by earlier tests would be picked up by start().
    library->removeBooks(library->downloadableBooks());
    library->removeBooks(library->downloadingBooks());
    // Commits still pending from an earlier run must not mix with this one.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZKNPendingCommitsDefaultsKey);
    account.addDevice("SELF-PC", "This computer", true);
    ASSERT_TRUE(connected());
    // Installed last, once the account is connected.
    ZKNTrunkManager::setSharedManager(manager);
  }
  void TearDown() override {
    // The download manager goes first, while the shared trunk manager is still installed.
    downloads.reset();
    ZKNTrunkManager::setSharedManager(nullptr);
  }

  std::shared_ptr<ZKNBookManager> library;
  std::shared_ptr<ZKNDownloadManager> downloads = std::make_shared<ZKNDownloadManager>();
  testsupport::LoopbackHttpServer files;
};

TEST_F(ManagerTrunkServerTest, ATrunkBookIsPreparedFetchedAndCommitted) {
  const std::string bytes = downloadtest::toString(downloadtest::qxBook(3, 0));
  const QString id = QStringLiteral("JPN-TST0000000201-00");
  // Clears what an earlier run left, so the file read at the end comes from this download.
  if (const QString old = library->bookDirectoryWithBookID(id); !old.isEmpty()) QDir(old).removeRecursively();
  files.serve("/files/book.zknx", testsupport::LoopbackResource::of(bytes));
  const std::string address = files.url(QStringLiteral("/files/book.zknx")).toString().toStdString();
  trusted.server.setPage("download_zknx.asp", [address](const trunkserver::LoggedRequest&) {
    return trunkserver::valuesReply(0, {"Served book", "0a0b", address});
  });
  auto book = ZKNBook::insertNewBook(library->objectContext());
  ASSERT_TRUE(book->setBookID(id));
  book->setDownloadType(QStringLiteral("trunk"));
  book->setFileName(QStringLiteral("book.zknx"));
  book->setTitleID(qint64(1));
  book->setState(qint64(ZKNBookStateWaiting));

  downloads->start(true);
  ASSERT_TRUE(spinUntil([&] { return book->stateValue() == ZKNBookStateLocal; }));
  // The book turns local before its downloader is released, so this needs a wait of its own.
  ASSERT_TRUE(spinUntil([&] { return !downloads->bookDownloader(); }));
  const auto transactions = account.transactions();
  // procID ties the book to its transaction on the server.
  const auto it = transactions.find(book->procID().toStdString());
  ASSERT_NE(it, transactions.end());
  EXPECT_EQ(it->second.bookID, id.toStdString());
  // The commit may reach the server after the book is local, hence another wait.
  EXPECT_TRUE(spinUntil([&] { return account.transactions().at(it->first).state == "commit"; }));
  const auto seen = pages();
  // Checks that each page was asked for, not in which order.
  for (const char* page : {"download_book.asp", "download_zknx.asp", "download_book_notify.asp"})
    EXPECT_NE(std::find(seen.begin(), seen.end(), page), seen.end()) << page;
  EXPECT_EQ(downloadtest::readAll(library->bookDirectoryWithBookID(id) + QStringLiteral("/book.zknx")),
            QByteArray::fromStdString(bytes));
  library->removeBooks({book});
}

}  // namespace
