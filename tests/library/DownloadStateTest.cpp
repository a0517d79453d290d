#include "ManagerFixture.h"
#include "library/ZKNBookStack.h"
#include "library/ZKNCondition.h"
#include "platform/core/PropertyList.h"

using namespace libtest;

namespace {

class DownloadState : public ManagerTest {
protected:
  void browse(const std::shared_ptr<ZKNBookFolder>& folder, bool stacking = false) {
    folder->prepareBrowsingBooks(0);
    folder->setStacking(stacking);
    m->setBrowsingFolder(folder);
    const auto books = m->booksInFolder(*folder, 0);
    folder->addBooks(std::vector<ZKNShelfTilePtr>(books.begin(), books.end()));
  }
};

}  // namespace

TEST_F(DownloadState, FinishedDownloadRefillsOnlyTheDownloadFolders) {
  makeFixtureLibrary();
  auto downloading = m->folderWithFilterFolderType(ZKNFilterFolderTypeDownloading);
  browse(downloading);
  ASSERT_TRUE(downloading->containsBook(book(kDownloading).get()));
  book(kDownloading)->setState(qint64(ZKNBookStateLocal));
  Recorder changed(ZKNBookFolderNumberOfBooksChangedNotification);
  m->bookDownloadStateChanged({book(kDownloading), book(kWaiting)});
  EXPECT_FALSE(downloading->containsBook(book(kDownloading).get()));
  EXPECT_TRUE(downloading->containsBook(book(kWaiting).get()));

  // A book the folder does not show changes nothing.
  book(kHeldRead)->setState(qint64(ZKNBookStateDownloading));
  m->bookDownloadStateChanged({book(kBoundaryIn)});
  EXPECT_FALSE(downloading->containsBook(book(kHeldRead).get()));

  // A user folder is not refilled.
  auto library = m->libraryFolder();
  browse(library);
  book(kWaiting)->setFolder(m->trashFolder()->userFolder());
  m->bookDownloadStateChanged({book(kWaiting)});
  EXPECT_TRUE(library->containsBook(book(kWaiting).get()));
  m->setBrowsingFolder(nullptr);
  m->bookDownloadStateChanged({book(kWaiting)});  // nothing browsed: nothing happens
}

TEST_F(DownloadState, StackTakesNamesOnlyWhenItHasNone) {
  auto libraryRecord = record(ZKNUserFolderTypeLibrary);
  auto v1 = addBook(1, libraryRecord, ZKNBookStateLocal), v2 = addBook(2, libraryRecord, ZKNBookStateLocal);
  for (const auto& b : {v1, v2}) b->setTitleID(qint64(5));
  auto library = m->libraryFolder();
  browse(library, true);
  auto stack = library->bookStackWithTitleID(5);
  ASSERT_NE(stack, nullptr);
  stack->setBookName(QString());
  stack->setWriterName(QStringLiteral("kept"));
  v2->setVolumeTitle(QStringLiteral("series"));
  v2->setWriterName(QStringLiteral("other"));
  m->bookDownloadStateChanged({v2});
  EXPECT_EQ(stack->bookName(), QStringLiteral("series"));
  EXPECT_EQ(stack->writerName(), QStringLiteral("kept"));
  v1->setVolumeTitle(QStringLiteral("another"));
  m->bookDownloadStateChanged({v1});
  EXPECT_EQ(stack->bookName(), QStringLiteral("series"));
}

TEST_F(DownloadState, OpeningABookInTheUnreadFolderTakesItOff) {
  makeFixtureLibrary();
  auto unread = m->folderWithFilterFolderType(ZKNFilterFolderTypeUnread);
  browse(unread);
  ASSERT_TRUE(unread->containsBook(book(kBoundaryIn).get()));
  m->setBookOpened(book(kBoundaryIn));
  EXPECT_EQ(book(kBoundaryIn)->openedTime().toDouble(), kNow);
  EXPECT_FALSE(unread->containsBook(book(kBoundaryIn).get()));
  EXPECT_FALSE(m->objectContext()->hasChanges());

  auto library = m->libraryFolder();
  browse(library);
  m->setBookOpened(book(kBoundaryOut));
  EXPECT_TRUE(library->containsBook(book(kBoundaryOut).get()));
}

TEST_F(DownloadState, PerBookSettingsFile) {
  const QString id = bookID(1);
  EXPECT_EQ(m->readBookPreferencesWithBookID(id), std::nullopt);
  const QString path = m->bookDirectoryWithBookID(id) + "/Preferences.plist";
  EXPECT_TRUE(QFileInfo(path).dir().exists());  // reading made the directory
  EXPECT_TRUE(m->writeBookPreferences(std::nullopt, id));  // nothing to remove
  EXPECT_FALSE(QFileInfo::exists(path));

  const QVariantMap settings{{"pageLayout", qint64(2)}, {"scale", 1.5}, {"pageFit", qint64(1)},
                             {"pageOffset", QStringLiteral("{12, 34}")}};
  ASSERT_TRUE(m->writeBookPreferences(settings, id));
  EXPECT_TRUE(QFile(path).open(QIODevice::ReadOnly));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("bplist00"));
  EXPECT_EQ(m->readBookPreferencesWithBookID(id), settings);

  // An XML property list reads too; a file that is none, or not a dictionary, reads as none.
  platform::PropertyList::writeFile(QVariant(QVariantMap{{"scale", 2.0}}), path, platform::PropertyList::Format::XML);
  EXPECT_EQ(m->readBookPreferencesWithBookID(id), (QVariantMap{{"scale", 2.0}}));
  touch(path, "not a property list");
  EXPECT_EQ(m->readBookPreferencesWithBookID(id), std::nullopt);
  platform::PropertyList::writeFile(QVariant(QVariantList{1, 2}), path, platform::PropertyList::Format::Binary);
  EXPECT_EQ(m->readBookPreferencesWithBookID(id), std::nullopt);

  EXPECT_TRUE(m->writeBookPreferences(std::nullopt, id));
  EXPECT_FALSE(QFileInfo::exists(path));
  for (const QString& bad : {QString(), QStringLiteral("../escape"), QStringLiteral("short")}) {
    EXPECT_EQ(m->readBookPreferencesWithBookID(bad), std::nullopt);
    EXPECT_FALSE(m->writeBookPreferences(settings, bad));
  }
}

TEST_F(DownloadState, MarkersOfEveryBookAreChecked) {
  auto library = record(ZKNUserFolderTypeLibrary);
  addBook(1, library, ZKNBookStateLocal);
  auto crowded = addBook(2, library, ZKNBookStateLocal);
  for (int i = 0; i < 10; ++i)
    crowded->addMarker(ZKNConditionMarkerDictionaryMake(i, 1, QString(), QString(), 0, i, QString()));
  m->save();
  EXPECT_TRUE(m->verifyMarkers());
  EXPECT_EQ(crowded->markers().size(), 8);
  EXPECT_TRUE(m->objectContext()->hasChanges());  // left for the next save
  EXPECT_FALSE(m->verifyMarkers());
}
