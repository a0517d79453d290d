/*
 * Feeds books and shelf tiles to one information pane and checks the sections, rows and notice it
 * builds from them. Most expectations flatten the pane's contents into lines of text, so a wrong
 * row, value or order shows up as a list difference. Shared fake managers stand behind the pane:
 * they record what it asks for, and the tests answer later through announced files or stored
 * callbacks, including answers that come too late. Managers must be installed before the object is
 * set, because the pane makes its requests at that moment. The last two tests use real book files
 * and reader documents to check where the page count comes from.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "platform/core/RunLoop.h"
#include "platform/ui/ScrollView.h"
#include "foundation/ZKTextLabel.h"
#include "sidebar/ZKUtilitiesKeys.h"
#include "sidebar/ZKUtilitiesViewController.h"
#include "sidebar/support/FakeSidebarNeighbours.h"

using namespace sidebartest;

namespace {

// "section" lines, then "  type title=content" lines.
QStringList describe(const std::vector<ZKUtilitiesItemPtr>& contents) {
  QStringList out;
  for (const auto& section : contents) {
    out << section->title();
    for (const auto& row : *section->items) {
      QString line = QStringLiteral("  ") + row->type();
      // Three shapes result: "  KeyValue ISBN=978-0" with a title, "  comment What happens." with
      // text alone, and "  spaceItem" with neither.
      if (!row->title().isEmpty()) line += QLatin1Char(' ') + row->title() + QLatin1Char('=');
      else if (!row->text().isEmpty()) line += QLatin1Char(' ');
      line += row->text();
      // The suffix tells a cover row that is still waiting for its picture from one that has it; a
      // book with no cover at all has no such row.
      if (row->type() == zkutilities::kTypeThumbnail) line += row->image.isNull() ? QStringLiteral(" empty") : QStringLiteral(" image");
      out << line;
    }
  }
  return out;
}

// Expected texts go through the same lookup as the pane's own, so the comparisons do not depend on
// the language in force.
QString L(const QString& key) { return zkutilities::localized(key); }

class PaneContents : public ::testing::Test {
 protected:
  void SetUp() override {
    ZKNDownloadManager::setSharedManager(downloads);
    pane.setType(0);
  }
  // Runs before the members are destroyed, so both shared managers are already cleared when the
  // pane goes, and the next test starts without them.
  void TearDown() override {
    ZKNDownloadManager::setSharedManager(nullptr);
    ZKNTrunkManager::setSharedManager(nullptr);
  }
  // Gives a value to every detail row except the position and the bookmark; those and the summary
  // are left to the test that needs them. The file has 12 pages, the first of them printed as 3.
  std::shared_ptr<ZKNBook> fullBook(const QString& id) {
    auto book = libraryBook(id, zknxBytes(id.toStdString(), 12, 3));
    book->setBookName(QStringLiteral("The Book"));
    book->setWriterName(QStringLiteral("A. Writer"));
    book->setPublisherName(QStringLiteral("Pub"));
    book->setSeriesName(QStringLiteral("Saga"));
    book->setBookClassID(QStringLiteral("0042"));
    book->setIsbn(QStringLiteral("978-0"));
    book->setBookDate(QStringLiteral("2020-01-02"));
    book->setThumbnailImage(pngData(30, 40));
    return book;
  }

  std::shared_ptr<FakeDownloadManager> downloads = std::make_shared<FakeDownloadManager>();
  ZKUtilitiesViewController pane;
};

TEST_F(PaneContents, ALocalBookShowsEveryRowWithAValueInOrder) {
  auto book = fullBook(QStringLiteral("PANEBOOK000000000001"));
  // Stored positions count from 0 and are shown as printed numbers, so 4 becomes 4 + 3 = 7 and the
  // bookmark's 7 becomes 10.
  book->setPage(QStringLiteral("4"));
  book->setBookmarkIndex(QStringLiteral("7"));
  book->setComment(QStringLiteral("What happens."));
  pane.setObject(book);
  const QString p = L(zkutilities::kPage);
  // 12 pages printed 3 to 14: the count is the last printed number.
  EXPECT_EQ(describe(pane.contents()),
            (QStringList{L("Detail Information"), "  thumbnail image", "  bookName The Book",
                         "  KeyValue " + L("Writer Name") + "=A. Writer", "  KeyValue " + L("Publisher Name") + "=Pub",
                         "  KeyValue " + L("Series Name") + "=Saga", "  KeyValue " + L("Genre") + "=0042",
                         "  bookID " + L("Book ID") + "=PANEBOOK000000000001", "  KeyValue " + L("ISBN") + "=978-0",
                         "  KeyValue " + L("Publish Date") + "=2020-01-02",
                         "  KeyValue " + L("Number of Pages") + "=14" + p, "  KeyValue " + L("Last Page") + "=7" + p,
                         "  KeyValue " + L("Bookmark Page") + "=10" + p, "  spaceItem", L("Summery"),
                         "  comment What happens."}));
  EXPECT_FALSE(pane.scrollView()->isHidden());
  EXPECT_TRUE(pane.messageLabel()->isHidden());
}

TEST_F(PaneContents, PageRowsAppearOnlyWhenTheyApply) {
  struct Case {
    const char* name;
    qint64 state;
    const char* page;
    const char* bookmark;
    const char* extension;
    QStringList pageRows;
  };
  const QString p = L(zkutilities::kPage);
  const QString n = L("Number of Pages"), last = L("Last Page"), mark = L("Bookmark Page");
  // A position gives a row only if it is a whole number inside the book: 99 lies beyond the 12
  // pages, and "x2" and "2.5" do not parse. Position 0 gives no Last Page row and -1 no Bookmark
  // Page row, while the count stays. In the waiting, downloading and zknpre cases even the count
  // is dropped, although the positions are good.
  const std::vector<Case> cases = {
      {"local", 3, "2", "5", "zknx", {n + "=14" + p, last + "=5" + p, mark + "=8" + p}},
      {"waiting", 1, "2", "5", "zknx", {}},
      {"downloading", 2, "2", "5", "zknx", {}},
      {"first page, no bookmark", 3, "0", "-1", "zknx", {n + "=14" + p}},
      {"position past the end", 3, "99", "", "zknx", {n + "=14" + p}},
      {"position not a number", 3, "x2", "2.5", "zknx", {n + "=14" + p}},
      {"zknpre", 3, "2", "5", "zknpre", {}},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter is padded to three digits, giving each case its own ID of 20 characters, so
    // every setObject below brings a different book.
    const QString id = QStringLiteral("PANEPAGES00000000%1").arg(i++, 3, 10, QLatin1Char('0'));
    auto book = libraryBook(id, zknxBytes(id.toStdString(), 12, 3), QString::fromLatin1(c.extension));
    book->setState(c.state);
    book->setPage(QString::fromLatin1(c.page));
    book->setBookmarkIndex(QString::fromLatin1(c.bookmark));
    pane.setObject(book);
    QStringList pageRows;
    // Picks the three page rows by title and keeps the pane's order, so the other detail rows
    // cannot disturb the comparison.
    for (const auto& row : *pane.contents().front()->items)
      if (row->title() == n || row->title() == last || row->title() == mark)
        pageRows << row->title() + "=" + row->text();
    EXPECT_EQ(pageRows, c.pageRows);
    // No summary: no section for it.
    EXPECT_EQ(pane.contents().size(), 1u);
  }
}

TEST_F(PaneContents, ABookWithoutItsFileLacksThePageRowsOnly) {
  auto book = libraryBook(QStringLiteral("PANENOFILE0000000001"), {});
  book->setBookName(QStringLiteral("Gone"));
  // With a usable position set, the missing Last Page row can only come from the missing file.
  book->setPage(QStringLiteral("3"));
  pane.setObject(book);
  EXPECT_EQ(describe(pane.contents()),
            (QStringList{L("Detail Information"), "  bookName Gone",
                         "  bookID " + L("Book ID") + "=PANENOFILE0000000001", "  spaceItem"}));
}

TEST_F(PaneContents, TheCachedCoverIsReadOnlyForAValidBookIDAndBadDataLeavesTheRowOut) {
  auto book = libraryBook(QStringLiteral("PANECACHED0000000001"), {});
  // The book has no picture of its own here, so the cover has to come from the download manager's
  // cache, looked up by book ID.
  downloads->cached[book->bookID()] = pngData(20, 30);
  pane.setObject(book);
  EXPECT_EQ(describe(pane.contents()).value(1), "  thumbnail image");

  auto garbage = libraryBook(QStringLiteral("PANECACHED0000000002"), {});
  downloads->cached[garbage->bookID()] = QByteArray("not an image");
  pane.setObject(garbage);
  EXPECT_NE(describe(pane.contents()).value(1), "  thumbnail image");

  // A stored ID that is no path component never reaches the cache.
  auto odd = libraryBook(QStringLiteral("PANECACHED0000000003"), {});
  odd->setValue(QStringLiteral("../../etc"), QStringLiteral("bookID"));
  // Forgets what the two earlier books asked for, so an empty record speaks for this book alone.
  downloads->cachedAsked.clear();
  pane.setObject(odd);
  EXPECT_TRUE(downloads->cachedAsked.empty());
}

TEST_F(PaneContents, KindsObjectsAndTheNotice) {
  auto book = fullBook(QStringLiteral("PANEKINDS00000000001"));
  pane.setObject(book);
  ASSERT_FALSE(pane.contents().empty());
  const auto before = pane.contents().front();
  pane.setObject(book);  // the same object again
  // The very same section object is still there: setting the object already shown does not rebuild
  // the list.
  EXPECT_EQ(pane.contents().front(), before);

  // The book stays set through the change of type, which is why its ID is still known and type 2
  // can list the details again without another setObject.
  pane.setType(1);  // a reader's pane: only the series
  EXPECT_TRUE(pane.contents().empty());
  EXPECT_EQ(pane.currentBookID(), book->bookID());
  pane.setType(2);
  EXPECT_EQ(describe(pane.contents()).value(0), L("Detail Information"));

  pane.setType(0);
  // An empty pointer means nothing is selected: the list is hidden and the label with the notice
  // takes its place.
  pane.setObject(std::shared_ptr<ZKNShelfTile>());
  EXPECT_TRUE(pane.contents().empty());
  EXPECT_TRUE(pane.scrollView()->isHidden());
  EXPECT_FALSE(pane.messageLabel()->isHidden());
  EXPECT_EQ(pane.messageLabel()->stringValue(), L("No Book Selection"));
}

// A shelf tile that is no book (a stack, say).
class OtherTile : public ZKNShelfTile {
 public:
  ZKNShelfTileKind tileKind() const override { return ZKNShelfTileKind::Stack; }
  bool isSelected() const override { return false; }
  void setSelected(bool) override {}
  // A well-formed ID, so the null currentBookID in the test below shows that the pane does not
  // take an ID from a tile that is no book.
  QString bookID() const override { return QStringLiteral("PANESTACK00000000001"); }
  QString bookName() const override { return QStringLiteral("Stack"); }
  QString bookNameKana() const override { return {}; }
  QString writerNameKana() const override { return {}; }
  double buyDateTimeValue() const override { return 0; }
  QVariant tileValueForKey(const QString&) const override { return {}; }
};

TEST_F(PaneContents, AnotherTileOfTheShelfShowsAnEmptyList) {
  pane.setObject(std::static_pointer_cast<ZKNShelfTile>(std::make_shared<OtherTile>()));
  EXPECT_TRUE(pane.contents().empty());
  EXPECT_TRUE(pane.currentBookID().isNull());  // so no series request either
  // Unlike an empty pointer, a tile that is no book keeps the list visible, with nothing in it and
  // no notice.
  EXPECT_FALSE(pane.scrollView()->isHidden());
  EXPECT_TRUE(pane.messageLabel()->isHidden());
  EXPECT_TRUE(downloads->added.empty());
}

TEST_F(PaneContents, ATrunkBookFetchesItsCoverAndIgnoresOneForAnotherBook) {
  auto trunk = trunkBook(QStringLiteral("PANETRUNK00000000001"));
  pane.setObject(std::static_pointer_cast<ZKNShelfTile>(trunk));
  // The cover row is there from the start, though empty, so the picture can be filled in later
  // without moving the other rows.
  EXPECT_EQ(describe(pane.contents()),
            (QStringList{L("Detail Information"), "  thumbnail empty", "  bookName Trunk",
                         "  KeyValue " + L("Writer Name") + "=W. Riter",
                         "  bookID " + L("Book ID") + "=PANETRUNK00000000001", "  spaceItem"}));
  ASSERT_EQ(downloads->added.size(), 1u);
  EXPECT_EQ(downloads->added[0].first, trunk->bookID());
  EXPECT_EQ(downloads->added[0].second, QUrl(trunk->thumbnailURL()));

  const QString path = QDir::temp().filePath(QStringLiteral("pane-cover.png"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(pngData(9, 12));
  // Closing writes out the buffered bytes, so the file is complete before its path is announced.
  f.close();
  // The path leads to a good picture, so only the foreign book ID can be the reason the row stays
  // empty.
  FakeDownloadManager::announce(QStringLiteral("SOMEOTHERBOOK0000001"), path);
  EXPECT_EQ(describe(pane.contents()).value(1), "  thumbnail empty");
  FakeDownloadManager::announce(trunk->bookID(), path);
  EXPECT_EQ(describe(pane.contents()).value(1), "  thumbnail image");

  // The next trunk book cancels the earlier download; the first book's cover,
  // arriving late, changes nothing.
  auto second = trunkBook(QStringLiteral("PANETRUNK00000000002"), QStringLiteral("Second"));
  pane.setObject(std::static_pointer_cast<ZKNShelfTile>(second));
  // Comparing the whole list also shows that nothing was cancelled when the first book was set.
  EXPECT_EQ(downloads->cancelled, std::vector<QString>{trunk->bookID()});
  FakeDownloadManager::announce(trunk->bookID(), path);
  EXPECT_EQ(describe(pane.contents()).value(1), "  thumbnail empty");
  QFile::remove(path);
}

TEST_F(PaneContents, ATrunkBookSummaryIsInsertedOnlyForTheBookStillShown) {
  auto manager = std::make_shared<FakeTrunkManager>();
  manager->room = std::make_shared<FakeTrunkroom>();
  // Has to come before setObject, which asks the trunkroom for the summary straight away.
  ZKNTrunkManager::setSharedManager(manager);
  auto first = trunkBook(QStringLiteral("PANESUMMARY000000001"));
  first->cover = pngData(10, 10);  // no cover fetch
  pane.setObject(std::static_pointer_cast<ZKNShelfTile>(first));
  EXPECT_TRUE(downloads->added.empty());
  ASSERT_EQ(manager->room->asked.size(), 1u);
  // One cancel already for the first book: the pane drops any pending request whenever it makes a
  // new one, without checking that there was one.
  EXPECT_EQ(manager->room->cancels, 1);
  EXPECT_EQ(manager->room->asked[0].first, first->bookID());

  // Errors and empty texts change nothing.
  manager->room->asked[0].second(QStringLiteral("Ignored"), {}, platform::Error(QStringLiteral("d"), 1, {}));
  manager->room->asked[0].second(QString(), {}, {});
  EXPECT_EQ(pane.contents().size(), 1u);
  manager->room->asked[0].second(QStringLiteral("About it."), {}, {});
  EXPECT_EQ(describe(pane.contents()).mid(6), (QStringList{L("Summery"), "  comment About it."}));

  auto second = trunkBook(QStringLiteral("PANESUMMARY000000002"));
  pane.setObject(std::static_pointer_cast<ZKNShelfTile>(second));
  EXPECT_EQ(manager->room->cancels, 2);
  // Cancelling does not stop a callback that is already on its way, so the pane itself must notice
  // that the answer belongs to a book no longer shown.
  manager->room->asked[0].second(QStringLiteral("Late"), {}, {});  // for the first book
  EXPECT_EQ(pane.contents().size(), 1u);
}

TEST_F(PaneContents, ASummaryGoesSecondWhenTwoSectionsAreShown) {
  auto manager = std::make_shared<FakeTrunkManager>();
  manager->room = std::make_shared<FakeTrunkroom>();
  ZKNTrunkManager::setSharedManager(manager);
  auto trunk = trunkBook(QStringLiteral("PANESUMMARY000000003"));
  pane.setObject(std::static_pointer_cast<ZKNShelfTile>(trunk));
  // Stands for a series section that arrived first.
  auto contents = pane.contents();
  contents.push_back(ZKUtilitiesItem::section(zkutilities::kSeries, {ZKUtilitiesItem::row(zkutilities::kTypeSpaceItem)}));
  pane.setContents(contents);
  // The summary goes in at index 1, right after the details, and is not appended; the series
  // section moves from index 1 to 2.
  manager->room->asked[0].second(QStringLiteral("Second"), {}, {});
  ASSERT_EQ(pane.contents().size(), 3u);
  EXPECT_EQ(pane.contents()[1]->title(), L("Summery"));
  EXPECT_EQ(pane.contents()[2]->title(), L("Series"));
}

TEST_F(PaneContents, OfflineATrunkBookAsksNoSummary) {
  // Without a trunk manager there is no trunkroom to ask, and the pane must manage with the detail
  // section alone.
  ZKNTrunkManager::setSharedManager(nullptr);
  pane.setObject(std::static_pointer_cast<ZKNShelfTile>(trunkBook(QStringLiteral("PANEOFFLINE000000001"))));
  EXPECT_EQ(pane.contents().size(), 1u);
}

}  // namespace

#include "imagereader/support/ReaderFixtures.h"
#include "textreader/ZKLiteralBookView.h"
#include "textreader/ZKLiteralBookWindowController.h"

namespace {

TEST(PaneOpenReader, WithoutItsFileABookOpenInAReaderTakesTheReadersCount) {
  readertest::ReaderEnvironment env;
  static int run = 0;  // a fresh book each time the test runs
  const QString id = QStringLiteral("PANEREADER%1").arg(++run, 10, 10, QLatin1Char('0'));
  auto book = readertest::makeReaderBook(id, readertest::bookSpec(6));
  ASSERT_NE(book, nullptr);
  ZKUtilitiesViewController pane;
  // Nothing is open yet, so this count is read from the book's file.
  EXPECT_EQ(pane.numberOfPagesStringForLocalBook(*book), "6" + L(zkutilities::kPage));
  env.controller.openBooks({book});
  auto document = env.controller.documentForBook(book.get());
  // The window controllers matter as much as the document, since the count asked for below comes
  // from the reader.
  ASSERT_TRUE(document && !document->windowControllers().empty());
  const QString path = ZKNBookManager::sharedManager()->bookPathWithBook(*book);
  // With the file gone, the open reader is the only source left for the count.
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_EQ(pane.numberOfPagesStringForLocalBook(*book), "6" + L(zkutilities::kPage));
  env.controller.closeAllBookDocuments();
  // Neither file nor reader is left, and the answer is a null string, not "0" with the page
  // suffix.
  EXPECT_TRUE(pane.numberOfPagesStringForLocalBook(*book).isNull());
}

TEST(PaneOpenReader, ABookOpenInTheTextReaderTakesThatReadersCount) {
  readertest::ReaderEnvironment env;
  static int run = 0;
  const QString id = QStringLiteral("PANETEXT%1").arg(++run, 12, 10, QLatin1Char('0'));
  auto book = readertest::makeReaderBook(id, readertest::bookSpec(7));
  ASSERT_NE(book, nullptr);
  const QString path = ZKNBookManager::sharedManager()->bookPathWithBook(*book);
  // The text reader's window over the book's file, as its document holds it.
  auto document = std::make_shared<ZKDocument>();
  document->setBook(book);
  document->setFileURL(path);
  auto window = std::make_unique<ZKLiteralBookWindowController>(book);
  // Taken before the move below, because the document then owns the window controller; the pointer
  // stays good as long as the document lives.
  ZKLiteralBookWindowController* reader = window.get();
  document->addWindowController(std::move(window));
  env.controller.addDocument(document);
  // The book must be opened while its file still exists; it is removed only after the reader is
  // known to hold it.
  reader->openBook();
  ASSERT_TRUE(reader->bookView()->bookFile());
  ZKUtilitiesViewController pane;
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_EQ(pane.numberOfPagesStringForLocalBook(*book), "7" + L(zkutilities::kPage));
  env.controller.removeDocument(document.get());
  // The document and its reader are still alive through the local pointer, so what counts is that
  // the controller no longer lists them.
  EXPECT_TRUE(pane.numberOfPagesStringForLocalBook(*book).isNull());
}

}  // namespace
