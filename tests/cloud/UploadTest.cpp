// Uploads of local books into the loopback account's trunk room.
#include "CloudCacheFixture.h"

#include <QDir>
#include <QFile>

#include "cloud/sync/ZKNUploadManagerImpl.h"

using namespace cloudtest;
using platform::Error;

namespace {

// Each test gets a fresh uploader and drives it through one path: make local books with files on
// disk, run the upload to completion, then compare three views of the result. Those are the book's
// state in the library, its file in the books directory, and the requests and transactions
// recorded by the loopback account. Tests that use makeManager() start without a session, so the
// run itself has to connect.
class Upload : public CloudCacheTest {
 protected:
  void SetUp() override {
    CloudCacheTest::SetUp();
    uploader = std::make_shared<ZKNUploadManagerImpl>();
  }
  // A book held here, with a file in its directory.
  std::shared_ptr<ZKNBook> localBook(const QString& id) {
    auto book = ZKNBook::insertNewBook(library->objectContext());
    EXPECT_TRUE(book->setBookID(id));
    book->setState(qint64(ZKNBookStateLocal));
    book->setBookName(QStringLiteral("Title ") + id);
    EXPECT_TRUE(book->setFileName(id + QStringLiteral(".zknx")));
    book->setFolder(library->libraryFolder()->userFolder());
    const QString directory = library->bookDirectoryWithBookID(id);
    QDir().mkpath(directory);
    QFile file(directory + QStringLiteral("/") + id + QStringLiteral(".zknx"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Nothing closes the file by hand: QFile's destructor flushes and closes it on return, so the
    // bytes are on disk before an upload starts.
    file.write("book");
    return book;
  }
  // Not through bookDirectoryWithBookID, which makes the directory.
  bool hasFiles(const QString& id) const {
    return QFile::exists(library->booksDirectory() + QStringLiteral("/") + id + QStringLiteral("/") + id +
                         QStringLiteral(".zknx"));
  }

  struct Outcome {
    bool done = false;
    Error error;
    std::vector<double> progress;
  };
  // Turns the callback-driven run into a plain call: the completion handler stores the error and
  // sets done, and spinUntil waits for that flag. The optional onProgress runs inside the progress
  // callback, letting a test sample state in mid-run.
  Outcome upload(const std::vector<std::shared_ptr<ZKNBook>>& books, std::function<void()> onProgress = {}) {
    Outcome out;
    uploader->uploadBooks({books.begin(), books.end()}, nullptr,
                          [&out, onProgress](double f) {
                            out.progress.push_back(f);
                            if (onProgress) onProgress();
                          },
                          [&out](const Error& e) {
                            out.error = e;
                            out.done = true;
                          });
    EXPECT_TRUE(spinUntil([&] { return out.done; }));
    return out;
  }
  int committed() const {
    int n = 0;
    // The comparison adds 1 or 0, so an upload begun but left in a state other than "commit" is
    // not counted.
    for (const auto& [id, t] : account.transactions()) n += t.kind == "upload" && t.state == "commit";
    return n;
  }
  std::shared_ptr<ZKNUploadManagerImpl> uploader;
};

TEST_F(Upload, ThreeBooksGoOneAfterTheOtherWithProgress) {
  install();
  const QStringList ids{QStringLiteral("JPNU0000000000000001"), QStringLiteral("JPNU0000000000000002"),
                        QStringLiteral("JPNU0000000000000003")};
  std::vector<std::shared_ptr<ZKNBook>> books;
  for (const QString& id : ids) books.push_back(localBook(id));
  const Outcome out = upload(books);
  EXPECT_FALSE(out.error);
  // The comparison is exact. The fractions are divided as float and then widened, since 1.0f /
  // 3.0f as a double (about 0.33333334) differs from 1.0 / 3.0. Three books give four reports: 1.0
  // arrives twice.
  EXPECT_EQ(out.progress, (std::vector<double>{double(1.0f / 3.0f), double(2.0f / 3.0f), 1.0, 1.0}));
  EXPECT_EQ(committed(), 3);
  for (const QString& id : ids) {
    auto book = library->bookWithBookID(id);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->stateValue(), ZKNBookStateUploaded);
    // After success the entry stays in the library as uploaded, but its local file is gone.
    EXPECT_FALSE(hasFiles(id));
  }
  // No folder given: the trunk room's default.
  for (const auto& r : trusted.server.requests())
    if (r.page == "upload_book.asp") {
      EXPECT_EQ(fieldValue(r, "folderid"), "-1");
    }
  EXPECT_EQ(pages().back(), "get_folderlist.asp");
}

TEST_F(Upload, AFailedCommitLeavesThatBookAndTheRestLocal) {
  install();
  auto first = localBook(QStringLiteral("JPNU0000000000000001"));
  auto second = localBook(QStringLiteral("JPNU0000000000000002"));
  auto third = localBook(QStringLiteral("JPNU0000000000000003"));
  // The first book commits and the second one's commit fails. The third is never started, hence
  // two upload_book.asp calls below, not three.
  account.failCall("upload_book_notify.asp", 1, 1500);
  const Outcome out = upload({first, second, third});
  EXPECT_TRUE(out.error);
  EXPECT_EQ(first->stateValue(), ZKNBookStateUploaded);
  for (const auto& book : {second, third}) {
    EXPECT_EQ(book->stateValue(), ZKNBookStateLocal);
    EXPECT_TRUE(hasFiles(book->bookID()));
  }
  EXPECT_EQ(pageCalls("upload_book.asp"), 2);
}

TEST_F(Upload, TheCompactCacheDropsTheEntry) {
  install();
  ZKNBookManager::setCloudCacheComact(true);
  auto book = localBook(QStringLiteral("JPNU0000000000000001"));
  const Outcome out = upload({book});
  EXPECT_FALSE(out.error);
  // The test still holds the book object, so only a lookup by ID shows that the library entry is
  // gone.
  EXPECT_FALSE(library->bookWithBookID(QStringLiteral("JPNU0000000000000001")));
  EXPECT_EQ(committed(), 1);
}

TEST_F(Upload, APhotoBookBecomesACloudEntryWithoutARequestAndTheRunGoesOn) {
  install();
  // The two books differ only in their IDs and what is derived from them. The photo book goes
  // first, so the second is reached only if the run continues past it.
  auto photo = localBook(QStringLiteral("JPN-PHB0000000000001"));
  auto next = localBook(QStringLiteral("JPNU0000000000000002"));
  const Outcome out = upload({photo, next});
  EXPECT_FALSE(out.error);
  EXPECT_EQ(photo->stateValue(), ZKNBookStateUploaded);
  EXPECT_EQ(next->stateValue(), ZKNBookStateUploaded);
  EXPECT_EQ(pageCalls("upload_book.asp"), 1);
  EXPECT_EQ(committed(), 1);
}

TEST_F(Upload, ARunThatConnectedHoldsTheSessionUntilItEnds) {
  makeManager();
  ZKNTrunkManager::setSharedManager(manager);
  // Without this precondition the run could borrow an existing session, and the release checked at
  // the end would prove nothing.
  ASSERT_FALSE(manager->connectedTrunkroom());
  bool connectedDuringRun = false;
  auto book = localBook(QStringLiteral("JPNU0000000000000001"));
  const Outcome out = upload({book}, [&] { connectedDuringRun = manager->connectedTrunkroom() != nullptr; });
  EXPECT_FALSE(out.error);
  EXPECT_TRUE(connectedDuringRun);
  EXPECT_EQ(committed(), 1);
  // It was the session's only user.
  EXPECT_TRUE(spinUntil([&] { return !manager->connectedTrunkroom(); }));
}

TEST_F(Upload, AFailedConnectUploadsNothing) {
  makeManager();
  ZKNTrunkManager::setSharedManager(manager);
  // Set before the upload, because the login happens within the run. The failure reaches the
  // completion handler with no progress reported and the book still local.
  account.failNextLogin(1003);
  auto book = localBook(QStringLiteral("JPNU0000000000000001"));
  const Outcome out = upload({book});
  EXPECT_TRUE(out.error);
  EXPECT_TRUE(out.progress.empty());
  EXPECT_EQ(book->stateValue(), ZKNBookStateLocal);
}

}  // namespace
