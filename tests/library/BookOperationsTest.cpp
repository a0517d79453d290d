/*
 * Exercises the manager's changes to books through to their effects: inserting, reading metadata
 * from container files, removing, deleting, moving, uploading and the stack of link jumps. A
 * typical test fills the store with makeFixtureLibrary, puts a folder on the shelf with browse,
 * calls a manager operation and then compares the record, the browsed folder's tiles and the files
 * on disk. Operations that take a completion act locally until connectTrunkroom supplies a fake
 * service; from then on the test has to spin until the completion has counted. The compact cache
 * and cloud visibility switches are static on the manager, so they are set before the upload that
 * depends on them.
 */
#include "ManagerFixture.h"
#include "library/ZKNBookStack.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using namespace libtest;

namespace {

// Holds the path rules the tests rely on: a book's files lie in the books directory under its ID,
// and its cache in the caches directory under the ID plus ".cache".
class BookOperations : public ManagerTest {
protected:
  // Shows the folder on the shelf as a browse would.
  void browse(const std::shared_ptr<ZKNBookFolder>& folder) {
    folder->prepareBrowsingBooks(0);
    m->setBrowsingFolder(folder);
    const auto books = m->booksInFolder(*folder, 0);
    // The folder takes shelf tiles, not books, so the list is copied pointer by pointer into a
    // vector of the tile type. Later containsBook checks start from this content.
    folder->addBooks(std::vector<ZKNShelfTilePtr>(books.begin(), books.end()));
  }
  QString booksDir() { return m->booksDirectory(); }
  // The trial flag goes into the ID and so into the path: a trial copy and the full book with the
  // same n do not share a directory.
  QString cacheDir(int n, bool trial = false) { return m->bookCacheDirectoryWithBookID(bookID(n, trial)); }
  // A book file and a cache file for the fixture book.
  void giveFiles(int n, bool trial = false) {
    touch(booksDir() + "/" + bookID(n, trial) + "/book.zknx");
    touch(cacheDir(n, trial) + "/page.bin");
  }
  // Looks without making anything (asking for the cache directory makes it).
  bool hasFiles(int n, bool trial = false) {
    // True if either directory is left. A false result therefore proves that both the book and its
    // cache are gone, while a true one proves only that one of them stayed.
    return QFileInfo::exists(booksDir() + "/" + bookID(n, trial)) ||
           QFileInfo::exists(m->cachesDirectory() + "/" + bookID(n, trial) + ".cache");
  }
};

// What "book will remove notification" carried.
class RemovalRecorder {
public:
  RemovalRecorder()
      : observer_(platform::NotificationCenter::defaultCenter().addObserverForName(
            ZKNBookWillRemoveNotification, nullptr, [this](const platform::Notification& n) {
              // If the key is absent or holds another type, value() gives a null pointer, so a
              // wrong payload shows up as a null entry instead of a missing one.
              books.push_back(n.userInfo.value(ZKNBookWillRemoveBookKey).value<std::shared_ptr<ZKNBook>>());
            })) {}
  // Declared before observer_, so the vector exists before the callback is registered and is
  // destroyed after the observer. The callback captures this, so a recorder must stay where it was
  // built.
  std::vector<std::shared_ptr<ZKNBook>> books;

private:
  platform::NotificationObserver observer_;
};

}  // namespace

TEST_F(BookOperations, InsertKeepsIdsInsideTheRulesAndShowsTheBook) {
  auto library = record(ZKNUserFolderTypeLibrary);
  // No folder and no flag are passed: the trial mark is derived from the ID alone, and the new
  // record starts in the waiting state.
  auto trial = m->insertBook(bookID(1, true));
  ASSERT_NE(trial, nullptr);
  EXPECT_EQ(trial->stateValue(), ZKNBookStateWaiting);
  EXPECT_TRUE(trial->flagTrial().toBool());
  auto plain = m->insertBook(bookID(2));
  EXPECT_FALSE(plain->flagTrial().toBool());
  // The third ID is too short with 17 characters. The last two have 20, the length of a good ID,
  // and fail for their characters: the ID becomes a directory name, so "/" or "." must not get
  // into it.
  for (const QString& bad : {QString(), QString(""), QStringLiteral("JPN-TST0000000001"), QStringLiteral("../../../../../etc/x"),
                             QStringLiteral("JPN-TST000000001/0-0")})
    EXPECT_EQ(m->insertBook(bad), nullptr) << bad.toStdString();
  // The ID is good here. A null folder is refused and does not fall back to a default one.
  EXPECT_EQ(m->insertBook(bookID(3), nullptr), nullptr);

  // Shown where the browsed folder would show it.
  auto unread = m->folderWithFilterFolderType(ZKNFilterFolderTypeUnread);
  // The record is filed in the library, but the unread filter is on the shelf, and a book that has
  // just been inserted does not belong there.
  browse(unread);
  auto b4 = m->insertBook(bookID(4), library);
  EXPECT_FALSE(unread->containsBook(b4.get()));
  browse(m->libraryFolder());
  auto b5 = m->insertBook(bookID(5), library);
  EXPECT_TRUE(m->libraryFolder()->containsBook(b5.get()));
  auto trash = m->trashFolder();
  // The library is still browsed, so a book filed in the trash must not appear on it.
  auto b6 = m->insertBook(bookID(6), trash->userFolder());
  EXPECT_FALSE(m->libraryFolder()->containsBook(b6.get()));
  // The trash keeps a book off the library but not off the downloading filter: the same kind of
  // insertion as above shows up here.
  browse(m->folderWithFilterFolderType(ZKNFilterFolderTypeDownloading));
  auto b7 = m->insertBook(bookID(7), trash->userFolder());
  EXPECT_TRUE(m->browsingFolder()->containsBook(b7.get()));
  // The other way in: the record is made straight in the context, and addBook then both files it
  // in the folder and puts it on the shelf.
  auto b8 = ZKNBook::insertNewBook(m->objectContext());
  b8->setBookID(bookID(8));
  browse(m->allBooksFolder());
  m->addBook(b8, library);
  EXPECT_EQ(b8->folder(), library);
  EXPECT_TRUE(m->allBooksFolder()->containsBook(b8.get()));
}

TEST_F(BookOperations, MetadataFromBookFiles) {
  const QString zknxPath = base_ + "/files/a.zknx";
  writeBytes(zknxPath, zknxBook("ZKNX-1"));
  ::ZKNZknxFile zknx;
  ASSERT_TRUE(zknx.openInstanceWithPath(zknxPath));
  auto b = m->insertBook(bookID(1));
  // An earlier comment is stored so that the check further down proves that reading the file
  // replaces it.
  b->setComment(QStringLiteral("old"));
  // Created after the insertion and the setter, so the one sender expected below can only come
  // from readBookProperties.
  Recorder state(ZKNBookStateChangedNotification);
  m->readBookProperties(b, zknx);
  EXPECT_EQ(b->stateValue(), ZKNBookStateLocal);
  EXPECT_EQ(state.senders, (std::vector<const void*>{b.get()}));
  EXPECT_EQ(b->bookName(), QStringLiteral("猫の本"));
  EXPECT_EQ(b->bookNameKana(), QStringLiteral("ねこのほん"));
  EXPECT_EQ(b->writerName(), QStringLiteral("作者"));
  // isEmpty holds for null and for empty text alike, so this does not tell a missing series name
  // from a blank one. The spine image below is checked with isNull, which does.
  EXPECT_TRUE(b->seriesName().isEmpty());
  EXPECT_EQ(b->volumeTitle(), QStringLiteral("第三巻"));
  EXPECT_EQ(b->titleID().toLongLong(), 77);
  EXPECT_EQ(b->volumeIndex().toLongLong(), 3);
  EXPECT_EQ(b->comment(), QStringLiteral("あらすじ"));
  EXPECT_EQ(b->bookFormat().toLongLong(), 1);
  EXPECT_EQ(b->bodyFormat(), QStringLiteral("zkn"));
  EXPECT_FALSE(b->thumbnailImage().isEmpty());
  EXPECT_TRUE(b->spineImage().isNull());  // the book has none: nothing stored

  const QString prePath = base_ + "/files/b.zknpre";
  writeBytes(prePath, zknpreBook(bookID(2).toStdString(), "stem"));
  ::ZKNZknpreFile zknpre;
  ASSERT_TRUE(zknpre.openInstanceWithPath(prePath));
  auto p = m->insertBook(bookID(2));
  // Without an image file the book still becomes local and takes its names and thumbnail from the
  // zknpre; only the format is left null.
  m->readBookProperties(p, zknpre, nullptr);
  EXPECT_EQ(p->stateValue(), ZKNBookStateLocal);
  EXPECT_EQ(p->bookName(), QStringLiteral("吾輩は猫である"));
  EXPECT_EQ(p->writerNameKana(), QStringLiteral("なつめそうせき"));
  EXPECT_TRUE(p->bookFormat().isNull());  // only from an image file
  EXPECT_FALSE(p->thumbnailImage().isEmpty());
  // Reading again with an image file fills in the format, so properties can be read before a
  // layout exists and completed later.
  m->readBookProperties(p, zknpre, &zknx);
  EXPECT_EQ(p->bookFormat().toLongLong(), 1);
}

TEST_F(BookOperations, TextLayoutPathsAndFontSizes) {
  auto b = m->insertBook(bookID(1));
  const QString dir = m->bookDirectoryWithBookID(bookID(1));
  writeBytes(dir + "/b.zknpre", zknpreBook(bookID(1).toStdString(), "stem"));
  ::ZKNZknpreFile zknpre;
  ASSERT_TRUE(zknpre.openInstanceWithPath(dir + "/b.zknpre"));
  auto size3 = ZKNZknpreFontSizeID::initWithString(QStringLiteral("3"));
  // Starts as true so that the false below proves the call wrote it.
  bool exists = true;
  // The path is stem, underscore, size and ".zknx", so size 3 gives stem_3.zknx. It is returned
  // even when no such file exists; only the flag tells the difference.
  EXPECT_EQ(m->bookPathWithBook(*b, zknpre, size3.get(), &exists), dir + "/stem_3.zknx");
  EXPECT_FALSE(exists);
  EXPECT_EQ(m->exsitFontWithBook(*b, zknpre), nullptr);
  touch(dir + "/stem_3.zknx");
  touch(dir + "/stem_A.zknx");
  m->bookPathWithBook(*b, zknpre, size3.get(), &exists);
  EXPECT_TRUE(exists);
  // Files exist for sizes 3 and A. The search runs through the sizes in a fixed order, finds
  // nothing for 9, then A, and so never gets to 3.
  auto font = m->exsitFontWithBook(*b, zknpre);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->stringValue(), QStringLiteral("A"));  // in the facade's order: 9, A-F, 0-8
  auto size7 = ZKNZknpreFontSizeID::initWithString(QStringLiteral("7"));
  // A null path says that the book does not offer the size, which differs from size 3 above, where
  // the path was valid and the file merely absent.
  EXPECT_TRUE(m->bookPathWithBook(*b, zknpre, size7.get()).isNull());  // no such size

  // The book was never given a file name, so it is found through the directory in the path, which
  // carries its ID. A bare name has no directory and gives null.
  EXPECT_EQ(m->bookWithPath(dir + "/stem_3.zknx"), b);
  EXPECT_EQ(m->bookWithPath(QStringLiteral("stem_3.zknx")), nullptr);

  // Candidates that test the filter: the suffix counts in upper case too, both zknx and zknqx are
  // accepted, and the text file, the directory, the link and the zknpre are left out. The result
  // holds full paths sorted by name.
  touch(dir + "/c.ZKNQX");
  touch(dir + "/d.txt");
  QDir().mkpath(dir + "/e.zknx");  // a directory
  QFile::link(dir + "/stem_3.zknx", dir + "/link.zknx");
  EXPECT_EQ(m->zknxFilesInDirectory(dir), (QStringList{dir + "/c.ZKNQX", dir + "/stem_3.zknx", dir + "/stem_A.zknx"}));
  EXPECT_TRUE(m->zknxFilesInDirectory(base_ + "/none").isEmpty());
}

TEST_F(BookOperations, RemovingBooksTakesTheirFilesAndJumps) {
  makeFixtureLibrary();
  for (int n : {kHeldRead, kUploadedReadEnd}) giveFiles(n);
  giveFiles(kPreinstallTrial, true);
  m->addLinkJumpWithBook(book(kHeldRead), QStringLiteral("3"));
  // Taken before the removal, because afterwards the jump is to be checked through this pointer:
  // it must be deleted along with its book.
  auto jump = book(kHeldRead)->linkJumps().at(0);
  browse(m->libraryFolder());
  // This folder is built by hand and handed to the manager as the search result, so that a removal
  // has two lists to clean up, the browsed one and this one.
  auto search = std::make_shared<ZKNBookFolder>(QStringLiteral("s"), ZKNFilterFolderTypeSearch);
  search->prepareBrowsingBooks(0);
  search->addBooks({book(kHeldRead)});
  m->setSearchingFolder(search);

  RemovalRecorder removals;
  m->removeBooks({book(kHeldRead), book(kUploadedReadEnd), book(kPreinstallTrial)});
  // No announcement for the preinstalled book, whose files stay with those of the uploaded one.
  EXPECT_EQ(removals.books, (std::vector<std::shared_ptr<ZKNBook>>{book(kHeldRead), book(kUploadedReadEnd)}));
  EXPECT_FALSE(hasFiles(kHeldRead));
  EXPECT_TRUE(hasFiles(kUploadedReadEnd));
  EXPECT_TRUE(hasFiles(kPreinstallTrial, true));
  EXPECT_TRUE(jump->managedObject()->isDeleted());
  EXPECT_TRUE(book(kHeldRead)->managedObject()->isDeleted());
  EXPECT_FALSE(m->libraryFolder()->containsBook(book(kHeldRead).get()));
  EXPECT_FALSE(search->containsBook(book(kHeldRead).get()));
  EXPECT_FALSE(m->objectContext()->hasChanges());  // saved
  // The store no longer finds the ID, although book() still hands out the old wrapper, which is
  // what the checks above use.
  EXPECT_EQ(m->bookWithBookID(bookID(kHeldRead)), nullptr);

  // A record whose ID is not a book ID reaches no files.
  touch(booksDir() + "/sentinel");
  // Lies in the books directory itself. The ID ".." set below would turn the path of the book's
  // directory into the parent of that directory, and the sentinel would go with it. The values are
  // set by key, past setBookID.
  auto bad = ZKNBook::insertNewBook(m->objectContext());
  bad->setValue(QString(), QStringLiteral("bookID"));
  bad->setState(qint64(ZKNBookStateLocal));
  m->removeBook(bad);
  auto dots = ZKNBook::insertNewBook(m->objectContext());
  dots->setValue(QStringLiteral(".."), QStringLiteral("bookID"));
  m->removeBook(dots);
  EXPECT_TRUE(QFileInfo::exists(booksDir() + "/sentinel"));
  EXPECT_TRUE(bad->managedObject()->isDeleted());
}

TEST_F(BookOperations, DeletingGoesThroughTheTrunkRoomWhenConnected) {
  makeFixtureLibrary();
  int calls = 0;
  platform::Error error;
  // Captures locals by reference, so a delete that is answered later must be waited for before the
  // test function returns.
  auto completion = [&](const QString&, const platform::Error& e) {
    ++calls;
    error = e;
  };
  m->deleteBooks({}, completion);
  EXPECT_EQ(calls, 0);  // nothing to do, nothing called

  m->deleteBooks({book(kHeldRead)}, completion);  // no trunk room: locally, at once
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(m->bookWithBookID(bookID(kHeldRead)), nullptr);

  // The count so far is 1, from the local deletion. The service answers later, so from here on the
  // test spins until the running total moves.
  auto room = connectTrunkroom();
  room->failWith = FakeTrunkroom::error();
  m->deleteBooks({book(kWaiting), book(kDownloading)}, completion);
  ASSERT_TRUE(spinUntil([&] { return calls == 2; }));
  EXPECT_EQ(error.code(), 2);
  EXPECT_NE(m->bookWithBookID(bookID(kWaiting)), nullptr);  // kept on an error
  ASSERT_EQ(room->calls.size(), 1u);
  // Both books travel in one request, in the order given, and the completion runs once for the
  // pair. An error therefore answers for the whole batch.
  EXPECT_EQ(room->calls[0].ids, (QStringList{bookID(kWaiting), bookID(kDownloading)}));

  // A null error makes the fake succeed, and only then does the local record go.
  room->failWith = platform::Error();
  m->deleteBooks({book(kWaiting)}, completion);
  ASSERT_TRUE(spinUntil([&] { return calls == 3; }));
  EXPECT_TRUE(error.isNull());
  EXPECT_EQ(m->bookWithBookID(bookID(kWaiting)), nullptr);
}

TEST_F(BookOperations, MovingKeepsTheBrowsedFolderInStep) {
  makeFixtureLibrary();
  auto a = m->folderWithName(QStringLiteral("A"));
  // All books browsed: into the trash takes them off the shelf, into a folder leaves them.
  browse(m->allBooksFolder());
  m->moveLocalBooks({book(kHeldRead), book(kWaiting)}, m->trashFolder());
  EXPECT_FALSE(m->allBooksFolder()->containsBook(book(kHeldRead).get()));
  // The manager deals in shelf folders, while the record points to the user folder behind one,
  // hence userFolder() in the comparison.
  EXPECT_EQ(book(kHeldRead)->folder(), m->trashFolder()->userFolder());
  m->moveLocalBooks({book(kDownloading)}, a);
  EXPECT_TRUE(m->allBooksFolder()->containsBook(book(kDownloading).get()));
  EXPECT_FALSE(m->objectContext()->hasChanges());

  // With one user folder on the shelf both directions count: a book moved out disappears, and one
  // moved in appears without browsing again.
  browse(a);
  m->moveLocalBooks({book(kUserUploaded)}, m->libraryFolder());
  EXPECT_FALSE(a->containsBook(book(kUserUploaded).get()));
  m->moveLocalBooks({book(kHeldTrial)}, a);
  EXPECT_TRUE(a->containsBook(book(kHeldTrial).get()));

  // The operation always completes; preinstalled books stay where they are.
  int calls = 0;
  auto completion = [&](const QString&, const platform::Error&) { ++calls; };
  // Three calls with nothing to move: an empty list, a preinstalled book only, and a target that
  // is a filter, not a user folder. Each still completes at once, unlike deleteBooks, which stays
  // silent on an empty list.
  m->moveBooks({}, a, completion);
  m->moveBooks({book(kPreinstallTrial)}, a, completion);
  m->moveBooks({book(kBoundaryIn)}, m->folderWithFilterFolderType(3), completion);
  EXPECT_EQ(calls, 3);
  EXPECT_NE(book(kPreinstallTrial)->folder(), a->userFolder());
  // In a mixed list the preinstalled book is skipped and the other one moves, with a single
  // completion for both.
  m->moveBooks({book(kBoundaryIn), book(kPreinstallTrial)}, a, completion);  // no trunk room: locally
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(book(kBoundaryIn)->folder(), a->userFolder());
  EXPECT_NE(book(kPreinstallTrial)->folder(), a->userFolder());

  auto room = connectTrunkroom();
  room->failWith = FakeTrunkroom::error();
  m->moveBooks({book(kBoundaryOut)}, a, completion);
  ASSERT_TRUE(spinUntil([&] { return calls == 5; }));
  // After an error the record keeps its old folder: the local move waits for the service's
  // consent.
  EXPECT_EQ(book(kBoundaryOut)->folder(), m->libraryFolder()->userFolder());
  // The request names the target by number. Folder A's is 17, the same value the trunk book shows
  // as its folder ID in the compact upload test.
  EXPECT_EQ(room->calls.back().number, 17);
  room->failWith = platform::Error();
  m->moveBooks({book(kBoundaryOut)}, a, completion);
  ASSERT_TRUE(spinUntil([&] { return calls == 6; }));
  EXPECT_EQ(book(kBoundaryOut)->folder(), a->userFolder());

  // One of the two is left. Preinstalled books do not move, so it is the one without a folder that
  // counts as movable.
  EXPECT_EQ(ZKNBookManager::movableBooksInBooks({book(kPreinstallTrial), book(kNoFolder)}).size(), 1u);
  // The uploaded record and the trunk tile are dropped, while a book that is still waiting counts
  // as local.
  EXPECT_EQ(ZKNBookManager::localBooksWithBooks({book(kUploadedReadEnd), book(kWaiting), trunkBook(90, "x")}),
            (ZKNBookManager::Books{book(kWaiting)}));
}

TEST_F(BookOperations, UploadWithoutCompactCacheKeepsTheRecord) {
  makeFixtureLibrary();
  ZKNBookManager::setCloudCacheComact(false);
  giveFiles(kHeldRead);
  giveFiles(kPreinstallTrial, true);
  Recorder will(ZKNBookManagerWillUploadBooksNotification), did(ZKNBookManagerDidUploadBooksNotification),
      state(ZKNBookStateChangedNotification);
  RemovalRecorder removals;
  m->uploadBooks({book(kHeldRead), book(kPreinstallTrial), trunkBook(91, "x")});
  // One pair of notifications for the batch, not one per book.
  EXPECT_EQ(will.count(), 1u);
  EXPECT_EQ(did.count(), 1u);
  EXPECT_EQ(removals.books.size(), 2u);  // announced whatever the folder
  EXPECT_EQ(book(kHeldRead)->stateValue(), ZKNBookStateUploaded);
  EXPECT_FALSE(book(kHeldRead)->managedObject()->isDeleted());
  EXPECT_FALSE(hasFiles(kHeldRead));
  EXPECT_TRUE(hasFiles(kPreinstallTrial, true));  // preinstalled files stay
  // Three tiles went in and two states changed: the trunk book has no local record to update.
  EXPECT_EQ(state.count(), 2u);
  EXPECT_FALSE(m->objectContext()->hasChanges());
  // An empty upload announces nothing, so the earlier count stands.
  m->uploadBooks({});
  EXPECT_EQ(will.count(), 1u);
}

TEST_F(BookOperations, UploadWithCompactCacheLeavesATrunkBook) {
  makeFixtureLibrary();
  ZKNBookManager::setCloudCacheComact(true);
  auto a = m->folderWithName(QStringLiteral("A"));
  browse(a);
  // Selection and name are set beforehand so that the checks below can show them carried over from
  // the record to the trunk book that replaces it.
  book(kUserHeldReadEnd)->setSelected(true);
  book(kUserHeldReadEnd)->setBookName(QStringLiteral("name"));
  giveFiles(kUserHeldReadEnd);
  Recorder state(ZKNBookStateChangedNotification);
  m->uploadBook(book(kUserHeldReadEnd));
  EXPECT_TRUE(book(kUserHeldReadEnd)->managedObject()->isDeleted());
  EXPECT_FALSE(hasFiles(kUserHeldReadEnd));
  auto trunk = a->trunkBookWithBookID(bookID(kUserHeldReadEnd));
  ASSERT_NE(trunk, nullptr);
  EXPECT_FALSE(a->containsBook(book(kUserHeldReadEnd).get()));
  EXPECT_EQ(trunk->bookName(), QStringLiteral("name"));
  EXPECT_EQ(trunk->folderID(), 17);
  EXPECT_EQ(trunk->language(), QStringLiteral("XX"));
  EXPECT_TRUE(trunk->isReadFinish());
  EXPECT_TRUE(trunk->isSelected());
  // Stops the test here, since back() on an empty vector is undefined. The last sender must be the
  // trunk book, the tile that is on the shelf once the record has gone.
  ASSERT_FALSE(state.senders.empty());
  EXPECT_EQ(state.senders.back(), trunk.get());

  // A trial copy leaves the shelf altogether.
  browse(m->libraryFolder());
  m->uploadBook(book(kHeldTrial));
  EXPECT_TRUE(book(kHeldTrial)->managedObject()->isDeleted());
  EXPECT_EQ(m->libraryFolder()->bookWithBookID(bookID(kHeldTrial, true)), nullptr);

  // A book of the publish folder takes the trunk-book path also without the compact cache.
  ZKNBookManager::setCloudCacheComact(false);
  m->uploadBook(book(kPublish));
  EXPECT_TRUE(book(kPublish)->managedObject()->isDeleted());
}

TEST_F(BookOperations, LinkJumpStack) {
  auto b = m->insertBook(bookID(1));
  EXPECT_TRUE(m->lastLinkJumpWithBook(*b).isNull());
  EXPECT_TRUE(m->removeLastLinkJumpWithBook(b).isNull());  // empty: nothing changes
  m->addLinkJumpWithBook(b, QString());                   // no page: no jump
  EXPECT_TRUE(b->linkJumps().empty());
  for (const char* page : {"10", "20", "30"}) m->addLinkJumpWithBook(b, QString::fromLatin1(page));
  EXPECT_EQ(m->lastLinkJumpWithBook(*b), QStringLiteral("30"));
  auto jumps = b->linkJumps();
  std::vector<qint64> indexes;
  for (const auto& j : jumps) indexes.push_back(j->index().toLongLong());
  // Sorted first, so the check does not depend on the order in which linkJumps returns them. Three
  // pushes onto an empty stack number themselves 0, 1 and 2.
  std::sort(indexes.begin(), indexes.end());
  EXPECT_EQ(indexes, (std::vector<qint64>{0, 1, 2}));
  EXPECT_EQ(m->removeLastLinkJumpWithBook(b), QStringLiteral("30"));
  EXPECT_EQ(m->removeLastLinkJumpWithBook(b), QStringLiteral("20"));
  // The stack is down to page 10 after two pops. The new jump goes on top of it, giving 10 and 40.
  m->addLinkJumpWithBook(b, QStringLiteral("40"));
  EXPECT_EQ(m->lastLinkJumpWithBook(*b), QStringLiteral("40"));
  EXPECT_EQ(b->linkJumps().size(), 2u);
  // Popped jumps are deleted, not left without a book.
  platform::FetchRequest all(ZKNBookLinkJump::EntityName);
  // Four jumps were pushed and two popped, so a count over the whole store must give 2.
  EXPECT_EQ(m->objectContext()->countForFetchRequest(all), 2);
  // An index given by the caller may leave a gap in the numbering; the jump with 7 still comes out
  // as the last one.
  auto explicitJump = m->insertLinkJumpWithBook(b, 7, QStringLiteral("p"));
  EXPECT_EQ(explicitJump->index().toLongLong(), 7);
  EXPECT_EQ(m->lastLinkJumpWithBook(*b), QStringLiteral("p"));
}

// Where trunk books are not shown, an uploaded book only leaves the shelf.
TEST_F(BookOperations, UploadedBookLeavesFoldersThatShowNoTrunkBooks) {
  makeFixtureLibrary();
  ZKNBookManager::setCloudCacheComact(true);
  auto recent = m->folderWithFilterFolderType(ZKNFilterFolderTypeRecentlyRead);
  browse(recent);
  ASSERT_TRUE(recent->containsBook(book(kHeldRead).get()));
  Recorder changed(ZKNBookFolderNumberOfBooksChangedNotification);
  m->uploadBook(book(kHeldRead));
  EXPECT_FALSE(recent->containsBook(book(kHeldRead).get()));
  EXPECT_EQ(recent->trunkBookWithBookID(bookID(kHeldRead)), nullptr);
  // The sender of this notification is the book that left, not the folder. The search through the
  // list allows for other senders besides it.
  EXPECT_NE(std::find(changed.senders.begin(), changed.senders.end(), book(kHeldRead).get()), changed.senders.end());

  // With cloud books hidden, even the library, which can otherwise show trunk books, gets no tile
  // in place of the deleted record.
  ZKNBookManager::setCloudBooksInvisible(true);
  auto library = m->libraryFolder();
  browse(library);
  m->uploadBook(book(kBoundaryIn));
  EXPECT_FALSE(library->containsBook(book(kBoundaryIn).get()));
  EXPECT_EQ(library->trunkBookWithBookID(bookID(kBoundaryIn)), nullptr);
  EXPECT_TRUE(book(kBoundaryIn)->managedObject()->isDeleted());
}
