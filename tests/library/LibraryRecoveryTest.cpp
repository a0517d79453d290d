/*
 * Runs the repairs the manager makes to its library: reading books found on disk into records,
 * dropping duplicate records, putting interrupted downloads back to waiting and clearing out
 * preinstalled books. Each test first lays out files or records, then runs a repair, then checks
 * the records and, where files matter, the disk too. The directory pass and the duplicate pass do
 * their work once, so their cases have to be in place before the first call. A reset of the store
 * is the exception, as it brings the books on disk back even after the directory pass has run.
 */
#include "ManagerFixture.h"

using namespace libtest;

namespace {

class LibraryRecovery : public ManagerTest {
protected:
  // A book's files live in a directory named by its ID. Taking a free name as well lets a test
  // make directories whose names are not valid IDs.
  QString dir(const QString& name) { return m->booksDirectory() + "/" + name; }
  QString dir(int n, bool trial = false) { return dir(bookID(n, trial)); }
  // The path and the ID are separate so that a file can name a different book from the directory
  // it lies in.
  void zknx(const QString& path, const QString& id) { writeBytes(path, zknxBook(id.toStdString())); }
};

}  // namespace

// One books directory with every case the start-up repair meets.
TEST_F(LibraryRecovery, BooksDirectoryIsReadOnceIntoTheLibrary) {
  // The content host is a deployment setting.
  platform::Bundle::mainBundle().setTableOverrides(
      QStringLiteral("Trunkroom"), {{QStringLiteral("zkn content host"), QStringLiteral("cdn.example.test")}});
  // The plain case: one image book, whose own ID agrees with the name of its directory.
  zknx(dir(1) + "/a.zknx", bookID(1));                     // one image book
  // The extension is in capitals, so it has to be matched without regard to case.
  zknx(dir(2, true) + "/b.ZKNQX", bookID(2, true));        // a trial copy
  zknx(dir(3) + "/c1.zknx", bookID(3));                    // two image books: left alone
  zknx(dir(3) + "/c2.zkn", bookID(3));
  // A book ID has 20 characters. In this case and the next the file agrees with its directory's
  // name, which leaves the length as the reason for passing them over.
  zknx(dir(bookID(4).left(19)) + "/d.zknx", bookID(4).left(19));  // 19 characters
  zknx(dir(bookID(4) + "X") + "/d.zknx", bookID(4) + "X");        // 21 characters
  touch(dir(5));                                           // a plain file of 20 characters
  // Neither ID may get a record: not 6, the directory, nor 60, the ID inside the file.
  zknx(dir(6) + "/f.zknx", bookID(60));                    // names another book
  touch(dir(7) + "/g.zknx", "not a book");                 // does not open
  QDir().mkpath(dir(8));                                   // empty
  // Text-layout books: the downloaded size's file decides the font size.
  writeBytes(dir(9) + "/ABC12-xyz.zknpre", zknpreBook(bookID(9).toStdString(), "ABC12-xyz"));
  // The part after the underscore is the font size, so this file makes it 3.
  zknx(dir(9) + "/ABC12-xyz_3.zknx", bookID(9));
  writeBytes(dir(10) + "/ABCDEF.zknpre", zknpreBook(bookID(10).toStdString(), "ABCDEF"));
  // Its name does not continue ABCDEF with an underscore and a size, so the book is still
  // recovered but with font size 0.
  zknx(dir(10) + "/other.zknx", bookID(10));
  writeBytes(dir(11) + "/lonely.zknpre", zknpreBook(bookID(11).toStdString(), "lonely"));  // no image file
  // A linked directory whose files lie outside the books directory.
  zknx(base_ + "/outside/" + bookID(12) + "/l.zknx", bookID(12));
  // The link must not be followed into a record, and the file behind it has to survive the pass.
  QFile::link(base_ + "/outside/" + bookID(12), dir(12));
  // Records waiting with files that carry a temporary name; one downloading.
  auto waiting = m->insertBook(bookID(13), record(ZKNUserFolderTypeLibrary));
  // The record knows the final name while the disk holds partial.zknx, so the pass has to rename
  // the file before the book can count as held.
  waiting->setFileName(QStringLiteral("real.zknx"));
  zknx(dir(13) + "/partial.zknx", bookID(13));
  auto downloading = m->insertBook(bookID(14), record(ZKNUserFolderTypeLibrary));
  downloading->setFileName(QStringLiteral("real.zknx"));
  // Apart from this state the case is the same as book 13, which shows that the state is what
  // keeps the file from being renamed.
  downloading->setState(qint64(ZKNBookStateDownloading));
  zknx(dir(14) + "/partial.zknx", bookID(14));
  auto waitingPre = m->insertBook(bookID(15), record(ZKNUserFolderTypeLibrary));
  waitingPre->setFileName(QStringLiteral("S-1.zknpre"));
  writeBytes(dir(15) + "/tmp.zknpre", zknpreBook(bookID(15).toStdString(), "S"));
  // Named after the S written inside the text file, not after tmp or S-1. The size here is a
  // letter, A, so font sizes are not limited to digits.
  zknx(dir(15) + "/S_A.zknx", bookID(15));

  // True means that the pass recovered something; an empty directory gives false.
  ASSERT_TRUE(m->verifyBooksDirectory());

  auto one = m->bookWithBookID(bookID(1));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->stateValue(), ZKNBookStateLocal);
  EXPECT_EQ(one->downloadType(), QStringLiteral("trunk"));
  EXPECT_EQ(one->fileName(), QStringLiteral("a.zknx"));
  EXPECT_EQ(one->bookName(), QStringLiteral("猫の本"));
  EXPECT_EQ(one->folder(), record(ZKNUserFolderTypeLibrary));
  auto trial = m->bookWithBookID(bookID(2, true));
  ASSERT_NE(trial, nullptr);
  EXPECT_EQ(trial->downloadType(), QStringLiteral("zkdl"));
  EXPECT_TRUE(trial->flagTrial().toBool());
  for (const QString& id : {bookID(3), bookID(4).left(19), bookID(4) + "X", bookID(5), bookID(6), bookID(60), bookID(7),
                            bookID(8), bookID(11), bookID(12)})
    EXPECT_EQ(m->bookWithBookID(id), nullptr) << id.toStdString();

  auto pre = m->bookWithBookID(bookID(9));
  ASSERT_NE(pre, nullptr);
  EXPECT_EQ(pre->fileName(), QStringLiteral("ABC12-xyz.zknpre"));
  EXPECT_EQ(pre->fontSize(), QStringLiteral("3"));
  // The path is built from the file name: its first two characters, AB, then the part before the
  // hyphen, ABC12, then the full name. ABCDEF below has no hyphen, so the whole name takes the
  // middle place.
  EXPECT_EQ(pre->bookURL(), QStringLiteral("https://cdn.example.test/contents/zknpre/AB/ABC12/ABC12-xyz.zknpre"));
  EXPECT_EQ(pre->bookName(), QStringLiteral("吾輩は猫である"));
  EXPECT_EQ(pre->bookFormat().toLongLong(), 1);
  auto plain = m->bookWithBookID(bookID(10));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->fontSize(), QStringLiteral("0"));
  EXPECT_TRUE(plain->bookURL().endsWith(QStringLiteral("/AB/ABCDEF/ABCDEF.zknpre")));

  // Completed under the names their records expect; the downloading one is left for the downloads.
  EXPECT_EQ(waiting->stateValue(), ZKNBookStateLocal);
  // Both names are checked, because a copy would leave partial.zknx behind.
  EXPECT_TRUE(QFileInfo::exists(dir(13) + "/real.zknx"));
  EXPECT_FALSE(QFileInfo::exists(dir(13) + "/partial.zknx"));
  EXPECT_EQ(downloading->stateValue(), ZKNBookStateDownloading);
  EXPECT_TRUE(QFileInfo::exists(dir(14) + "/partial.zknx"));
  EXPECT_EQ(waitingPre->stateValue(), ZKNBookStateLocal);
  EXPECT_TRUE(QFileInfo::exists(dir(15) + "/S-1.zknpre"));
  EXPECT_EQ(waitingPre->fontSize(), QStringLiteral("A"));
  EXPECT_TRUE(QFileInfo::exists(base_ + "/outside/" + bookID(12) + "/l.zknx"));

  // Once per user: a later run looks at nothing.
  zknx(dir(16) + "/p.zknx", bookID(16));
  // Book 16 is a case the first run would have recovered, so false here means the directory was
  // not read again.
  EXPECT_FALSE(m->verifyBooksDirectory());
  EXPECT_EQ(m->bookWithBookID(bookID(16)), nullptr);
}

TEST_F(LibraryRecovery, EmptyBooksDirectoryRecoversNothing) {
  EXPECT_FALSE(m->verifyBooksDirectory());
  // The pass is marked as done even though it found nothing, so books put there later are not
  // picked up by it.
  EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("zkn verify book directory")));
}

// No host is set in this test. The book is recovered all the same, with its font size, and just
// the URL stays null.
TEST_F(LibraryRecovery, WithoutAHostTextBooksGetNoURL) {
  writeBytes(dir(9) + "/ABC12-xyz.zknpre", zknpreBook(bookID(9).toStdString(), "ABC12-xyz"));
  zknx(dir(9) + "/ABC12-xyz_9.zknx", bookID(9));
  ASSERT_TRUE(m->verifyBooksDirectory());
  auto pre = m->bookWithBookID(bookID(9));
  ASSERT_NE(pre, nullptr);
  EXPECT_TRUE(pre->bookURL().isNull());
  EXPECT_EQ(pre->fontSize(), QStringLiteral("9"));
}

TEST_F(LibraryRecovery, DuplicatesLeaveTheHeldRecordWithTheNewestReadingState) {
  auto library = record(ZKNUserFolderTypeLibrary);
  auto older = addBook(1, library, ZKNBookStateLocal);
  older->setLastAccess(QStringLiteral("2026/01/02 10:00:00"));
  auto waiting = addBook(1, library, ZKNBookStateWaiting);
  // The latest access of the three, but this copy is still waiting. A held copy goes before a
  // later access, so the November record wins over this December one.
  waiting->setLastAccess(QStringLiteral("2026/12/01 10:00:00"));
  auto newest = addBook(1, library, ZKNBookStateLocal);
  newest->setLastAccess(QStringLiteral("2026/11/30 23:59:59"));
  newest->setBookName(QStringLiteral("kept"));
  // Hangs a link jump on a record that is about to go, to show that the jump is deleted along with
  // it.
  m->addLinkJumpWithBook(older, QStringLiteral("1"));
  auto single = addBook(2, library, ZKNBookStateWaiting);

  m->verifyDuplicatedBooks();
  EXPECT_FALSE(m->objectContext()->hasChanges());  // saved
  EXPECT_TRUE(older->managedObject()->isDeleted());
  EXPECT_TRUE(waiting->managedObject()->isDeleted());
  EXPECT_FALSE(newest->managedObject()->isDeleted());
  EXPECT_EQ(newest->folder(), library);
  EXPECT_EQ(newest->bookName(), QStringLiteral("kept"));
  EXPECT_EQ(newest->lastAccess(), QStringLiteral("2026/11/30 23:59:59"));
  // A waiting record without a twin is no duplicate and stays.
  EXPECT_FALSE(single->managedObject()->isDeleted());
  EXPECT_EQ(m->objectContext()->countForFetchRequest(platform::FetchRequest(ZKNBookLinkJump::EntityName)), 0);
  EXPECT_EQ(m->booksWithBookIDArray({bookID(1)}).size(), 1u);

  // Once only.
  addBook(2, library, ZKNBookStateLocal);
  // Book 2 now has two records, a real duplicate, and both are still there after the second call.
  m->verifyDuplicatedBooks();
  EXPECT_EQ(m->booksWithBookIDArray({bookID(2)}).size(), 2u);
}

TEST_F(LibraryRecovery, InterruptedDownloadsWaitAgain) {
  // Starts as true so that the false expected below must have been written by the call.
  bool found = true;
  m->restoreDownloadingBooks(&found);
  EXPECT_FALSE(found);
  makeFixtureLibrary();
  // Both flags are set beforehand because the repair has to clear them: a book that waits again
  // must not open by itself later.
  book(kDownloading)->setOpenAfterDownload(true);
  book(kWaiting)->setOpenAfterDownload(true);
  m->restoreDownloadingBooks(&found);
  EXPECT_TRUE(found);
  // kNoFolder is among them, so belonging to no folder does not keep a book from being reset.
  for (int n : {kDownloading, kWaiting, kNoFolder}) {
    EXPECT_EQ(book(n)->stateValue(), ZKNBookStateWaiting) << n;
    EXPECT_FALSE(book(n)->openAfterDownload().toBool()) << n;
  }
  EXPECT_EQ(book(kHeldRead)->stateValue(), ZKNBookStateLocal);
}

TEST_F(LibraryRecovery, PreinstalledBooksAndTheirFolderGo) {
  makeFolders();
  auto pre = m->bookFolderWithUserFolderType(ZKNUserFolderTypePreinstall);
  ASSERT_NE(pre, nullptr);
  m->removePreinstallBooks();  // empty: the folder stays
  EXPECT_EQ(m->bookFolderWithUserFolderType(ZKNUserFolderTypePreinstall), pre);

  auto b = addBook(1, pre->userFolder(), ZKNBookStateLocal);
  // Lies in the library's own directory for book 1, where a removal that also deleted files would
  // find it.
  touch(dir(1) + "/file.zknx");
  addBook(2, record(ZKNUserFolderTypeLibrary), ZKNBookStateLocal);
  m->removePreinstallBooks();
  EXPECT_TRUE(b->managedObject()->isDeleted());
  EXPECT_TRUE(QFileInfo::exists(dir(1) + "/file.zknx"));  // preinstalled files are not the library's
  EXPECT_EQ(m->bookFolderWithUserFolderType(ZKNUserFolderTypePreinstall), nullptr);
  // The test still holds pre, so the folder's record can be asked about after the manager has let
  // go of it.
  EXPECT_TRUE(pre->userFolder()->managedObject()->isDeleted());
  EXPECT_NE(m->bookWithBookID(bookID(2)), nullptr);
}

// Dropping the cloud caches resets the store; the books whose files are on
// disk are on the shelf again at once, also after the start-up pass ran.
TEST_F(LibraryRecovery, ABookOnDiskOutlivesTheResetOfTheStore) {
  zknx(dir(1) + "/a.zknx", bookID(1));
  // Uses up the once-per-user pass, so the recovery after the reset cannot depend on that pass
  // still being due.
  m->verifyBooksDirectory();
  ASSERT_NE(m->bookWithBookID(bookID(1)), nullptr);
  auto cloudOnly = m->insertBook(bookID(2), record(ZKNUserFolderTypeLibrary));
  cloudOnly->setState(qint64(ZKNBookStateWaiting));
  m->save();
  m->cloudRemoveAllCache();
  // Looked up afresh, since a record from before the reset belongs to the store that was dropped.
  const auto again = m->bookWithBookID(bookID(1));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->stateValue(), ZKNBookStateLocal);
  EXPECT_EQ(m->bookWithBookID(bookID(2)), nullptr) << "a record without a file is the cloud's";
}
