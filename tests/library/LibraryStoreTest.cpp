/*
 * Checks how the manager keeps its store and directories on disk: opening, saving, resetting,
 * building paths from book IDs and file names, and removing items. sharedManager() opens the store
 * under the directories named by XDG_DATA_HOME and XDG_CACHE_HOME and then keeps returning the
 * same manager. A test that changes those variables therefore has to forget the manager first. To
 * see what really reached the file, the tests save, wait for the completion, reopen the manager
 * and fetch again. Files are also put on disk by hand, both where the manager should replace them
 * and where it must leave them alone.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "LibraryFixtures.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookSection.h"
#include "library/ZKNBookStack.h"
#include "library/ZKNBookUserFolder.h"
#include "platform/core/FileManager.h"

using namespace libtest;

namespace {

// Each test gets its own data and cache directories and a manager opened there.
class LibraryStore : public ::testing::Test {
protected:
  // Sets the directories but opens no manager, so a test can still prepare the disk before its
  // first sharedManager() call.
  void SetUp() override {
    base_ = QString::fromStdString(zktest::makeTempDir("xdg").string());
    point(base_);
  }
  // The manager is shared by the whole process, so without this the next test would start with
  // this one's.
  void TearDown() override { ZKNBookManager::forgetSharedManager(); }

  // The old manager is forgotten first, because it would otherwise be handed out again with its
  // old paths, whatever the variables say.
  void point(const QString& base) {
    ZKNBookManager::forgetSharedManager();
    qputenv("XDG_DATA_HOME", (base + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (base + "/cache").toUtf8());
  }
  QString data() const { return base_ + "/data"; }
  QString root() const { return data() + "/zknReader"; }
  // Makes the parent directories too, so a test can name a deep path directly. A failed ASSERT
  // here ends this function and marks the test as failed, but the test itself runs on.
  static void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  static bool isDir(const QString& p) { return QFileInfo(p).isDir(); }
  static bool isFile(const QString& p) { return QFileInfo(p).isFile(); }

  // The manager forgotten and opened again on the same file.
  std::shared_ptr<ZKNBookManager> reopen() {
    // In m = reopen() the assignment comes last, so the caller's pointer keeps the old manager
    // object alive while the new one opens.
    ZKNBookManager::forgetSharedManager();
    return ZKNBookManager::sharedManager();
  }

  // Fetches without a predicate, so books that lie in no folder are counted too.
  std::vector<std::shared_ptr<ZKNBook>> allBooks(const std::shared_ptr<ZKNBookManager>& m) {
    std::vector<std::shared_ptr<ZKNBook>> out;
    for (const auto& o : m->objectContext()->executeFetchRequest(platform::FetchRequest(ZKNBook::EntityName)))
      out.push_back(ZKNBook::bookWithObject(o));
    return out;
  }

  QString base_;
};

// Works whether the completion runs inside save() or later from the main loop, as spinUntil()
// tests the flag in both cases. With a null error pointer the result of the save is dropped, so a
// test that cares has to pass one.
void saveAndWait(ZKNBookManager& m, platform::Error* error = nullptr) {
  bool done = false;
  m.save([&](const platform::Error& e) {
    if (error) *error = e;
    done = true;
  });
  ASSERT_TRUE(spinUntil([&] { return done; }));
}

}  // namespace

TEST_F(LibraryStore, OpensWithItsDirectoryTree) {
  auto m = ZKNBookManager::sharedManager();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(ZKNBookManager::sharedManager(), m);
  EXPECT_EQ(m->rootDirectory(), root());
  EXPECT_EQ(m->dataBasePath(), root() + "/Database.sqlite");
  EXPECT_TRUE(isFile(root() + "/Database.sqlite"));
  EXPECT_EQ(m->booksDirectory(), root() + "/Books");
  EXPECT_EQ(m->bookmarkDirectory(), root() + "/Bookmarks");
  EXPECT_TRUE(isDir(root() + "/Books"));
  EXPECT_TRUE(isDir(root() + "/Bookmarks"));
  EXPECT_TRUE(m->preinstallDirectory().isNull());
  ASSERT_NE(m->objectContext(), nullptr);
  // Saving takes two steps: the main context hands its changes to the storage context, and that
  // one, which has the persistent store, writes the file. A write can therefore fail after the
  // main context has already passed its changes on.
  EXPECT_EQ(m->objectContext()->parentContext(), m->storageContext());
  EXPECT_NE(m->storageContext()->persistentStore(), nullptr);
  EXPECT_NE(m->allBooksFolder(), nullptr);

  std::vector<qint64> types;
  for (const auto& f : m->userFolders()) types.push_back(f->userFolder()->typeValue());
  // The order matters, as other tests take userFolders()[0] for the library. The trash comes last,
  // with display order 9999.
  EXPECT_EQ(types, (std::vector<qint64>{ZKNUserFolderTypeLibrary, ZKNUserFolderTypeTrash}));
  EXPECT_EQ(m->userFolders()[1]->userFolder()->displayOrder().toLongLong(), 9999);
}

TEST_F(LibraryStore, PlainFilesGiveWayToDirectoriesAndBlobsAreSwept) {
  // This has to happen before the first sharedManager() call, which would make the directory
  // itself.
  touch(root());  // a plain file named zknReader
  auto m = ZKNBookManager::sharedManager();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(isDir(root()));
  // Put in place after opening, so it is the calls below that have to turn the plain files into
  // directories.
  touch(root() + "/Books");
  touch(root() + "/Bookmarks");
  EXPECT_EQ(m->booksDirectory(), root() + "/Books");
  EXPECT_TRUE(isDir(root() + "/Books"));
  EXPECT_EQ(m->bookmarkDirectory(), root() + "/Bookmarks");
  EXPECT_TRUE(isDir(root() + "/Bookmarks"));

  // An existing root is used as it is; leftovers of document saves go on opening.
  touch(root() + "/keep.txt");
  // This directory has to go together with its contents, while the plain file with a similar name
  // beside it stays.
  QDir().mkpath(root() + "/(A Document Being Saved By zk)/inner");
  touch(root() + "/(A Document Being Saved 2)");
  // The sweep is part of opening, so the manager has to be opened again for it to run.
  m = reopen();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(isFile(root() + "/keep.txt"));
  EXPECT_FALSE(QFileInfo::exists(root() + "/(A Document Being Saved By zk)"));
  EXPECT_TRUE(isFile(root() + "/(A Document Being Saved 2)"));
}

TEST_F(LibraryStore, NoManagerWhileTheStoreCannotBeOpened) {
  // No directory can be made below a plain file, which makes opening fail whatever rights the test
  // runs with.
  touch(base_ + "/blocked");
  point(base_ + "/blocked");  // the data directory would have to live under a plain file
  EXPECT_EQ(ZKNBookManager::sharedManager(), nullptr);
  // Asked a second time because a failed opening must not leave a half-made manager for later
  // calls to return.
  EXPECT_EQ(ZKNBookManager::sharedManager(), nullptr);
  point(base_);
  EXPECT_NE(ZKNBookManager::sharedManager(), nullptr);
}

TEST_F(LibraryStore, SaveCompletesAtOnceOnlyWithoutChanges) {
  auto m = ZKNBookManager::sharedManager();
  ASSERT_NE(m, nullptr);
  // Opening a new library leaves the set-up folders unsaved. They are written first so that the
  // next save has nothing to do.
  saveAndWait(*m);  // the set-up folders
  bool called = false;
  m->save([&](const platform::Error& e) {
    EXPECT_TRUE(e.isNull());
    called = true;
  });
  // Nothing has run the main loop since save() was called, so the completion was called from
  // inside it.
  EXPECT_TRUE(called);

  auto b = ZKNBook::insertNewBook(m->objectContext());
  b->setBookID(bookID(1));
  called = false;
  platform::Error error;
  m->save([&](const platform::Error& e) {
    error = e;
    called = true;
  });
  // With changes to write, the completion must wait until save() has returned. A caller cannot
  // count on either order without knowing whether there are changes.
  EXPECT_FALSE(called);
  ASSERT_TRUE(spinUntil([&] { return called; }));
  EXPECT_TRUE(error.isNull());

  // Opening the file again shows that the book was written, not merely kept in memory.
  m = reopen();
  ASSERT_EQ(allBooks(m).size(), 1u);
  EXPECT_EQ(allBooks(m)[0]->bookID(), bookID(1));
}

TEST_F(LibraryStore, FailedWriteIsReportedToTheCaller) {
  auto m = ZKNBookManager::sharedManager();
  ASSERT_NE(m, nullptr);
  // Writes the set-up folders while the file is still free, so the failure below concerns just the
  // new book.
  saveAndWait(*m);
  // Another process holds the file: the write cannot get its lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(m->dataBasePath().toUtf8().constData(), &other), SQLITE_OK);
  // An exclusive transaction keeps other connections from writing until it ends, so the manager's
  // save runs into a lock.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  ZKNBook::insertNewBook(m->objectContext())->setBookID(bookID(2));
  platform::Error error;
  saveAndWait(*m, &error);
  EXPECT_FALSE(error.isNull());
  // Ending the transaction frees the file for the second save.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Nothing was lost: the next save writes it, though the main context has
  // nothing new.
  EXPECT_FALSE(m->objectContext()->hasChanges());
  // error still holds the failure from the first save, so a null error afterwards must come from
  // this one.
  saveAndWait(*m, &error);
  EXPECT_TRUE(error.isNull());
  // One book, not two: the repeated save wrote the pending record once.
  m = reopen();
  EXPECT_EQ(allBooks(m).size(), 1u);
}

TEST_F(LibraryStore, ResetKeepsEverythingButTheStore) {
  auto m = ZKNBookManager::sharedManager();
  ASSERT_NE(m, nullptr);
  ZKNBook::insertNewBook(m->objectContext())->setBookID(bookID(1));
  saveAndWait(*m);
  touch(root() + "/BookActions.plist");
  // Reading data kept beside a book's files has to outlive the reset, as it is not part of the
  // store.
  touch(root() + "/Books/" + bookID(1) + "/Preferences.plist");
  touch(root() + "/Database.sqlite-journal");
  touch(root() + "/DatabaseOld");
  // Begins with Database like the files that go, but a copy of a damaged store is kept. The reset
  // therefore cannot simply delete whatever starts with that word.
  touch(root() + "/Database-damaged-20270101-000000.sqlite");

  m->resetManagedObjects();
  EXPECT_TRUE(isFile(root() + "/Database-damaged-20270101-000000.sqlite"));
  ASSERT_NE(m->objectContext(), nullptr);
  EXPECT_FALSE(QFileInfo::exists(root() + "/Database.sqlite-journal"));
  EXPECT_FALSE(QFileInfo::exists(root() + "/DatabaseOld"));
  // The file exists again because the reset opens a new store in the same place.
  EXPECT_TRUE(isFile(root() + "/Database.sqlite"));
  EXPECT_TRUE(isFile(root() + "/BookActions.plist"));
  EXPECT_TRUE(isFile(root() + "/Books/" + bookID(1) + "/Preferences.plist"));
  EXPECT_TRUE(isDir(root() + "/Books"));
  EXPECT_TRUE(allBooks(m).empty());
  // Asks the context itself and not userFolders(), so a set-up folder stored twice would show as
  // an extra entry.
  auto folders = m->objectContext()->executeFetchRequest(platform::FetchRequest(ZKNBookUserFolder::EntityName));
  std::vector<qint64> types;
  for (const auto& o : folders) types.push_back(ZKNBookUserFolder::folderWithObject(o)->typeValue());
  // The fetch has no sort descriptor and promises no order.
  std::sort(types.begin(), types.end());
  EXPECT_EQ(types, (std::vector<qint64>{ZKNUserFolderTypeLibrary, ZKNUserFolderTypeTrash}));
}

TEST_F(LibraryStore, BookDirectoriesAreStrictChildrenOfTheBooksDirectory) {
  auto m = ZKNBookManager::sharedManager();
  ASSERT_NE(m, nullptr);
  const QString books = m->booksDirectory();
  // Asking for the path also makes the directory, as the next line checks.
  EXPECT_EQ(m->bookDirectoryWithBookID(bookID(1)), books + "/" + bookID(1));
  EXPECT_TRUE(isDir(books + "/" + bookID(1)));
  touch(books + "/" + bookID(2));  // a plain file in the way is replaced
  EXPECT_TRUE(isDir(m->bookDirectoryWithBookID(bookID(2))));
  // Several of these have the right length of 20, such as the one with the slash: 7 for JPN-TST, 9
  // zeros, 2 for /1 and 2 for -0. So the characters have to be checked as well as the length, and
  // a full-width digit does not count as a digit.
  for (const QString& bad : {QString(), QString(""), QString(".."), QString("../../../../../../tmp/x"),
                             QString("JPN-TST000000000/1-0"), QString("JPN-TST000000000..-0"),
                             QString("JPN-TST0000000001-"), QString("JPN-TST0000000001-0ab"), QString("JPN-TST0000000001-0"),
                             QString("JPN-TST0000000001 -0"), QString::fromUtf8("JPN-TST000000000１-0")}) {
    // A refused ID gives a null path, which a caller has to check before adding a file name to it.
    EXPECT_TRUE(m->bookDirectoryWithBookID(bad).isNull()) << bad.toStdString();
  }
}

TEST_F(LibraryStore, BookPathCutsTheQueryAndRefusesBadNames) {
  auto m = ZKNBookManager::sharedManager();
  ASSERT_NE(m, nullptr);
  auto b = ZKNBook::insertNewBook(m->objectContext());
  b->setBookID(bookID(3));
  EXPECT_TRUE(b->setFileName(QStringLiteral("book.zknx?token=1")));
  // Starts as true, so the false expected below must have been written by the call.
  bool exists = true;
  const QString path = m->bookPathWithBook(*b, &exists);
  EXPECT_EQ(path, m->booksDirectory() + "/" + bookID(3) + "/book.zknx");
  EXPECT_FALSE(exists);
  // The query is gone from the record as well as from the path, so both name the same file.
  EXPECT_EQ(b->fileName(), QStringLiteral("book.zknx"));
  touch(path);
  m->bookPathWithBook(*b, &exists);
  EXPECT_TRUE(exists);

  for (const QString& bad : {QString(""), QString("."), QString(".."), QString("a/b"), QString("../x")}) {
    // A refused name returns false and leaves the old one in place, so the record keeps pointing
    // at its file.
    EXPECT_FALSE(b->setFileName(bad)) << bad.toStdString();
    EXPECT_EQ(b->fileName(), QStringLiteral("book.zknx"));
  }
  EXPECT_FALSE(b->setBookID(QStringLiteral("../escape")));
  EXPECT_EQ(b->bookID(), bookID(3));
  auto noID = ZKNBook::insertNewBook(m->objectContext());
  noID->setFileName(QStringLiteral("x.zknx"));
  // Without an ID there is no book directory, so a valid file name alone does not make a path.
  EXPECT_TRUE(m->bookPathWithBook(*noID).isNull());
}

TEST_F(LibraryStore, BookRecordsRoundTrip) {
  auto m = ZKNBookManager::sharedManager();
  ASSERT_NE(m, nullptr);
  auto library = m->userFolders()[0]->userFolder();
  auto b = ZKNBook::insertNewBook(m->objectContext());
  b->setBookID(bookID(5, true));
  b->setFolder(library);
  b->setState(qint64(ZKNBookStateLocal));
  const QStringList strings = {"returnFolderID", "bookName", "bookNameKana", "writerName", "writerNameKana",
                               "publisherName", "publisherNameKana", "seriesName", "seriesNameKana", "comment",
                               "volumeTitle", "bookClassID", "redistID", "bookDate", "isbn", "thumbnailURL",
                               "spineURL", "bodyFormat", "bookURL", "procID", "downloadType", "buyDate",
                               "conditionUpdatedDate"};
  // Each attribute gets a value made from its own key, so two columns that were swapped would
  // show. The kana character tests that text outside ASCII survives the store.
  for (const QString& key : strings) b->setValue(key + QStringLiteral(" ア"), key);
  b->setFileName(QStringLiteral("b.zknx"));
  // 2 to the power of 40 is 1099511627776, too large for 32 bits, so a narrower column or
  // conversion would change it.
  b->setTitleID(qint64(1) << 40);
  b->setVolumeIndex(3);
  b->setBookFormat(1);
  // The length of 6 is given because the data has a zero byte in it. Without it QByteArray would
  // stop there and keep 4 bytes, and the test would no longer cover binary data.
  b->setThumbnailImage(QByteArray("\x89PNG\0\1", 6));
  b->setSpineImage(QByteArray("spine"));
  b->setOpenAfterDownload(true);
  b->setDownloadable(false);
  // This time and the two below are exact in binary, so they can be compared for equality after
  // the round trip.
  b->setOpenedTime(1.5);
  b->setDownloadedTime(2.25);
  b->setBuyDateTime(-3.5);
  b->setPage(QStringLiteral("12"));
  // The number is a bit position: 3 sets 1 << 3, which is 8, and that is the value read back
  // below.
  b->setModifiedFlagWithNumber(3);
  // Has to come before the save so that the flags are stored with the record. flagTrial is read
  // back as true although nothing here sets it by name; the book has a trial ID.
  b->updateFlags();
  saveAndWait(*m);

  m = reopen();
  auto books = allBooks(m);
  ASSERT_EQ(books.size(), 1u);
  auto r = books[0];
  for (const QString& key : strings) EXPECT_EQ(r->valueForKey(key).toString(), key + QStringLiteral(" ア"));
  EXPECT_EQ(r->bookID(), bookID(5, true));
  EXPECT_EQ(r->fileName(), QStringLiteral("b.zknx"));
  EXPECT_EQ(r->stateValue(), ZKNBookStateLocal);
  EXPECT_EQ(r->titleID().toLongLong(), qint64(1) << 40);
  EXPECT_EQ(r->volumeIndex().toLongLong(), 3);
  EXPECT_EQ(r->bookFormat().toLongLong(), 1);
  EXPECT_EQ(r->thumbnailImage(), QByteArray("\x89PNG\0\1", 6));
  EXPECT_EQ(r->spineImage(), QByteArray("spine"));
  EXPECT_TRUE(r->openAfterDownload().toBool());
  EXPECT_FALSE(r->isCloudDownloadable());
  EXPECT_EQ(r->openedTime().toDouble(), 1.5);
  EXPECT_EQ(r->downloadedTime().toDouble(), 2.25);
  EXPECT_EQ(r->buyDateTimeValue(), -3.5);
  EXPECT_EQ(r->page(), QStringLiteral("12"));
  EXPECT_EQ(r->modifiedFlags().toLongLong(), 1 << 3);
  EXPECT_TRUE(r->flagTrial().toBool());
  EXPECT_FALSE(r->flagBookmark().toBool());
  ASSERT_NE(r->folder(), nullptr);
  EXPECT_EQ(r->folder()->typeValue(), ZKNUserFolderTypeLibrary);
  // Just the book's side of the relation was set, so the folder's list shows that the other side
  // is kept up with it.
  EXPECT_EQ(r->folder()->books().size(), 1u);
  EXPECT_TRUE(r->returnFolderID().startsWith(QStringLiteral("returnFolderID")));
  // Absent stays absent.
  auto fresh = ZKNBook::insertNewBook(m->objectContext());
  // An attribute that was not set reads as null, not as 0, so the two can be told apart.
  EXPECT_TRUE(fresh->titleID().isNull());
  EXPECT_TRUE(fresh->condition().isNull());
}

TEST_F(LibraryStore, RemovalsStayInsideTheBooksAndCachesDirectories) {
  auto m = ZKNBookManager::sharedManager();
  ASSERT_NE(m, nullptr);
  const QString books = m->booksDirectory(), caches = m->cachesDirectory();
  EXPECT_EQ(caches, base_ + "/cache/zknReader");
  EXPECT_EQ(m->bookCacheDirectoryWithBookID(bookID(1)), caches + "/" + bookID(1) + ".cache");
  EXPECT_TRUE(QFileInfo(caches + "/" + bookID(1) + ".cache").isDir());  // made when asked for
  EXPECT_TRUE(m->bookCacheDirectoryWithBookID(QStringLiteral("../x")).isNull());
  // A plain file in the way becomes the directory.
  touch(caches + "/" + bookID(2) + ".cache");
  EXPECT_TRUE(QFileInfo(m->bookCacheDirectoryWithBookID(bookID(2))).isDir());

  touch(books + "/" + bookID(1) + "/a.zknx");
  touch(caches + "/" + bookID(1) + ".cache/page0");
  // Lies beside the Books directory, where a path that climbs out with .. would reach it.
  touch(root() + "/sentinel");
  touch(base_ + "/outside");
  // Includes the two directories themselves, paths that lead out again through .., and a sibling
  // whose name starts with Books. Comparing the start of the text is not enough: Booksx/ shares it
  // with Books but lies outside, and Books/<ID>/../.. ends at the root.
  for (const QString& refused : {QString(), books, books + "/", caches, root(), root() + "/sentinel",
                                 books + "/../sentinel", books + "/" + bookID(1) + "/../..", base_ + "/outside",
                                 books + "x/" + bookID(1)}) {
    // A new error for each path, so one left from an earlier refusal cannot pass for this one's.
    platform::Error error;
    EXPECT_FALSE(m->removeLibraryItemAtPath(refused, &error)) << refused.toStdString();
    EXPECT_FALSE(error.isNull());
  }
  EXPECT_TRUE(isFile(root() + "/sentinel"));
  EXPECT_TRUE(isFile(base_ + "/outside"));
  EXPECT_TRUE(isDir(books));

  // The directory still holds a.zknx, so the removal has to take the contents with it.
  EXPECT_TRUE(m->removeLibraryItemAtPath(books + "/" + bookID(1)));
  EXPECT_FALSE(QFileInfo::exists(books + "/" + bookID(1)));
  EXPECT_TRUE(m->removeLibraryItemAtPath(caches + "/" + bookID(1) + ".cache"));
  EXPECT_FALSE(m->removeLibraryItemAtPath(books + "/" + bookID(1)));  // gone: a failure, reported
}

TEST_F(LibraryStore, ARemovedStackIsNoLongerTheBrowsedOne) {
  auto m = ZKNBookManager::sharedManager();
  ASSERT_NE(m, nullptr);
  auto shown = std::make_shared<ZKNBookStack>(), other = std::make_shared<ZKNBookStack>();
  m->setBrowsingStack(shown);
  // The notification identifies the stack by its address, so the removal of another stack must
  // leave the browsed one in place.
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKNBookSectionStackRemovedNotification, other.get());
  EXPECT_EQ(m->browsingStack(), shown);
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKNBookSectionStackRemovedNotification, shown.get());
  // The test still holds shown, so the null comes from the notification and not from the stack
  // having been destroyed.
  EXPECT_EQ(m->browsingStack(), nullptr);
}
