/*
 * Runs ZKNZknxFileDownloader on trunk books against a fake trunk room and the fixture's server.
 * The fake manager becomes the shared one before each test and is removed after it. A download
 * first has the room prepare the book, which yields its address, then fetches the file and finally
 * commits it. The tests read that order from the room's call list, and the outcome from the
 * recorder, the book and the user defaults.
 */
#include <gtest/gtest.h>

#include "downloads/ZKNZknxFileDownloader.h"
#include "platform/core/UserDefaults.h"
#include "tests/downloads/BookDownloadFixture.h"
#include "tests/downloads/FakeTrunkroom.h"

using namespace downloadtest;

namespace {

struct CommitCounter : ZKNZknxFileDownloaderDelegate {
  int commits = 0;
  void zknxFileDownloaderDidCommit(ZKNZknxFileDownloader*) override { ++commits; }
};

class TrunkDownloadTest : public BookDownloadTest {
 protected:
  void SetUp() override {
    BookDownloadTest::SetUp();
    ZKNTrunkManager::setSharedManager(trunk);
    // User defaults can outlast a test, and a leftover entry would upset the check for exactly one
    // pending commit.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZKNPendingCommitsDefaultsKey);
  }
  void TearDown() override { ZKNTrunkManager::setSharedManager(nullptr); }

  // A trunk book whose preparation answers the served address.
  std::shared_ptr<ZKNBook> trunkBook(const std::string& bytes) {
    // The served address moves from the book to the room, so the downloader can learn it only from
    // the preparation's answer.
    auto book = serveBook(bytes, QStringLiteral("trunk"));
    trunk->room->bookURL = book->bookURL();
    book->setBookURL(QString());
    return book;
  }

  std::shared_ptr<FakeTrunkManager> trunk = std::make_shared<FakeTrunkManager>();
};

TEST_F(TrunkDownloadTest, PreparedThenCommittedOnce) {
  const std::string source = toString(qxBook(3, 0));
  for (bool partial : {false, true}) {
    SCOPED_TRACE(partial);
    // Both passes share one room, whose list would otherwise still hold the first pass's calls.
    trunk->room->calls.clear();
    auto book = trunkBook(source);
    ZKNZknxFileDownloader d(book, partial);
    CommitCounter counter;
    d.setZknxDelegate(&counter);
    platform::NotificationObserver reader;
    // In partial mode the test plays the reader and asks for page 0 as soon as the header is
    // validated.
    if (partial) {
      reader = platform::NotificationCenter::defaultCenter().addObserverForName(
          ZKNZknxFileDownloaderHeaderValidatedNotification, &d,
          [&](const platform::Notification&) { d.requestPage(0); });
    }
    Recorder r;
    ASSERT_TRUE(runToEnd(d, r));
    EXPECT_EQ(r.events, (QStringList{"finish"}));
    EXPECT_EQ(trunk->room->calls, (QStringList{"prepare zknx " + book->procID(),
                                               QStringLiteral("commit %1 %2").arg(book->procID(), book->bookID())}));
    EXPECT_EQ(book->bookName(), "Prepared");
    EXPECT_EQ(book->bookURL(), trunk->room->bookURL);
    EXPECT_TRUE(d.committed());
    EXPECT_EQ(counter.commits, 1);
    // Whole or in parts, the file on disk must equal the served bytes.
    EXPECT_EQ(readAll(directory(book) + QStringLiteral("/") + book->fileName()), QByteArray::fromStdString(source));
  }
}

TEST_F(TrunkDownloadTest, PhotoBooksArePreparedByTheirID) {
  auto book = trunkBook(toString(qxBook(2, 0)));
  // Photo-book IDs have their own prefix; the record keeps the served address.
  const QString photoID = QStringLiteral("JPN-PHB-000000000071");
  ASSERT_TRUE(book->setBookID(photoID));
  ZKNZknxFileDownloader d(book, false);
  Recorder r;
  ASSERT_TRUE(runToEnd(d, r));
  EXPECT_EQ(r.events, (QStringList{"finish"}));
  ASSERT_FALSE(trunk->room->calls.isEmpty());
  // Compare the zknx case above, where the preparation names the procID; a photo book is asked for
  // by its bookID.
  EXPECT_EQ(trunk->room->calls.first(), "prepare photo book " + photoID);
}

TEST_F(TrunkDownloadTest, AFailedCommitIsNotCountedButKeptForLater) {
  trunk->room->commitError = platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorServerStatus);
  auto book = trunkBook(toString(qxBook(2, 0)));
  ZKNZknxFileDownloader d(book, false);
  CommitCounter counter;
  d.setZknxDelegate(&counter);
  Recorder r;
  ASSERT_TRUE(runToEnd(d, r));
  // The file itself arrived, so a failed commit still ends in "finish"; only the committed flag
  // and the delegate's count show the difference.
  EXPECT_EQ(r.events, (QStringList{"finish"}));
  EXPECT_FALSE(d.committed());
  EXPECT_EQ(counter.commits, 0);
  const QVariantList pending = platform::UserDefaults::standardUserDefaults().arrayForKey(ZKNPendingCommitsDefaultsKey);
  ASSERT_EQ(pending.size(), 1);
  EXPECT_EQ(pending[0].toMap().value("bookID").toString(), book->bookID());
  EXPECT_EQ(pending[0].toMap().value("procID").toString(), book->procID());
}

TEST_F(TrunkDownloadTest, ALateAnswerAfterCancelStartsNothing) {
  trunk->room->holdPreparation = true;
  auto book = trunkBook(toString(qxBook(2, 0)));
  ZKNZknxFileDownloader d(book, true);
  Recorder r;
  d.setDelegate(&r);
  d.start();
  // The fake keeps its answer as a callable, so the test can cancel first and deliver the answer
  // afterwards.
  ASSERT_TRUE(spinUntil([&] { return bool(trunk->room->held); }));
  d.cancel();
  trunk->room->held();
  // Work queued by the late answer gets its chance to run before the checks that nothing happened.
  drainEvents();
  EXPECT_TRUE(r.events.isEmpty());
  EXPECT_TRUE(server.log().empty());
  EXPECT_TRUE(book->bookURL().isEmpty());
  EXPECT_EQ(book->state().toInt(), int(ZKNBookStateWaiting));
}

TEST_F(TrunkDownloadTest, NoConnectedTrunkRoomFails) {
  trunk->room.reset();
  // trunkBook would dereference the room just dropped, so the book is served directly. It keeps
  // its address, and the empty server log shows that this address is not used without a room.
  auto book = serveBook(toString(qxBook(2, 0)), QStringLiteral("trunk"));
  ZKNZknxFileDownloader d(book, false);
  Recorder r;
  ASSERT_TRUE(runToEnd(d, r));
  EXPECT_EQ(r.events, (QStringList{"fail"}));
  EXPECT_EQ(r.error.domain(), ZKNTrunkErrorDomain);
  EXPECT_EQ(r.error.code(), ZKNTrunkErrorNotReachable);
  EXPECT_TRUE(server.log().empty());

  // Another download type is refused.
  Recorder other;
  auto unknown = serveBook(toString(qxBook(2, 0)), QStringLiteral("shop"));
  ZKNZknxFileDownloader refused(unknown, false);
  ASSERT_TRUE(runToEnd(refused, other));
  // The room is still gone here, yet the error names the book type and not the missing connection.
  EXPECT_EQ(other.error.code(), ZKNDownloadErrorBookType);
}

}  // namespace
