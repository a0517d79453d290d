/*
 * Checks the book record itself: the rules for IDs and file names, what may be done with a book in
 * a given state, the reading state kept as XML text, the comparisons used for sorting, and covers
 * taken from container files. Setters of the reading state work on a parsed tree and condition()
 * gives the resulting text, while the flags are stored copies that updateFlags brings back in
 * line, posting a notification only on a change. Pieces of one book's state are cut out by
 * modifiedConditionNodes, passed on as text and merged into another book by
 * overwriteCoditionNodes. The tests take their records from a BookFactory, except the cover test,
 * which sets up a shared manager so that the record has a directory for its file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "LibraryFixtures.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookStack.h"
#include "library/ZKNBookUserFolder.h"
#include "library/ZKNCondition.h"
#include "library/neighbours/ZKNContainerFiles.h"

using namespace libtest;
using platform::ComparisonResult;

namespace {
// The declaration the record puts at the head of a state it writes. Exact comparisons need it as
// well as the inputs.
const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

TEST(BookRecord, BookIDRules) {
  // The columns are independent of each other. The 18-character ID counts as a trial because of
  // its index 17 and is still not valid, and the lower-case phb is a valid ID but not a PHB one.
  struct Case {
    const char* id;
    bool trial, phb, valid;
  } cases[] = {
      {"JPN-ABC0000000001", false, false, false},       // 17 characters
      {"JPN-ABC00000000019", true, false, false},       // 18, index 17 is '9'
      {"JPN-ABC0000000001900", true, false, true},      // longer: only index 17 counts
      {"JPN-ABC0000000001099", false, false, true},
      {"JPN-PHB0000000001000", false, true, true},
      {"JPN-PH", false, false, false},
      {"jpn-phb0000000001000", false, false, true},
      {"JPN-ABC000000000_0-0", false, false, true},
      {"JPN-ABC000000000.0-0", false, false, false},
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    const QString id = QString::fromLatin1(c.id);
    EXPECT_EQ(ZKNBookIDIsTrial(id), c.trial) << c.id;
    EXPECT_EQ(ZKNBookIDIsPHB(id), c.phb) << c.id;
    EXPECT_EQ(ZKNBookIDIsValid(id), c.valid) << c.id;
  }
  // Dots are refused only when they make up the whole name "." or "..", so a leading, trailing or
  // doubled dot inside a longer name is fine.
  for (const char* name : {"a.zknx", "..x", "x..", ".hidden"}) EXPECT_TRUE(ZKNFileNameIsValid(QString::fromLatin1(name)));
  // A name must be a single path component: null, the two dot names, a slash anywhere and an
  // embedded NUL character are refused.
  for (const QString& name : {QString(), QString("."), QString(".."), QString("a/b"), QString("/abs"),
                              QString("a") + QChar(0)})
    EXPECT_FALSE(ZKNFileNameIsValid(name)) << name.toStdString();
}

TEST(BookRecord, FormatAndMoveTests) {
  BookFactory f;
  auto b = f.book(1, QStringLiteral("ア"));
  // A null or zero bookFormat means zkn whatever the body says. With 1 the body text decides,
  // regardless of case, and an empty body matches nothing. The first row shows that the tests do
  // not exclude each other: with no bookFormat, a body of lvf passes both the zkn and the lvf
  // test.
  struct Format {
    QVariant bookFormat;
    QString body;
    bool zkn, lvf, dotBook;
  } formats[] = {
      {QVariant(), QStringLiteral("lvf"), true, true, false},
      {QVariant(qint64(0)), QString(), true, false, false},
      {QVariant(qint64(1)), QStringLiteral("ZKN"), true, false, false},
      {QVariant(qint64(1)), QStringLiteral("Lvf"), false, true, false},
      {QVariant(qint64(1)), QStringLiteral("BOOK"), false, false, true},
      {QVariant(qint64(1)), QString(), false, false, false},
  };
  for (const auto& c : formats) {
    b->setBookFormat(c.bookFormat);
    b->setBodyFormat(c.body);
    EXPECT_EQ(b->isBodyFormatZkn(), c.zkn) << c.body.toStdString();
    EXPECT_EQ(b->isBodyFormatLvf(), c.lvf) << c.body.toStdString();
    EXPECT_EQ(b->isBodyFormatDotBook(), c.dotBook) << c.body.toStdString();
  }

  auto preinstall = ZKNBookUserFolder::insertNewFolder(f.context());
  preinstall->setType(qint64(ZKNUserFolderTypePreinstall));
  auto user = ZKNBookUserFolder::insertNewFolder(f.context());
  user->setType(qint64(ZKNUserFolderTypeUser));
  // A new folder gets its own ID on insertion, without the caller setting one.
  EXPECT_FALSE(user->folderID().isEmpty());
  EXPECT_NE(user->folderID(), preinstall->folderID());
  // In an ordinary folder, state 3 allows local and cloud changes, state 4 cloud changes only, and
  // 1 and 2 neither. A preinstalled folder overrides the state: the last two rows repeat 3 and 4
  // and allow nothing.
  struct Move {
    quint16 state;
    bool preinstalled;
    bool local, cloud;
  } moves[] = {{1, false, false, false}, {2, false, false, false}, {3, false, true, true},
               {4, false, false, true},  {3, true, false, false},  {4, true, false, false}};
  for (const auto& c : moves) {
    b->setState(qint64(c.state));
    b->setFolder(c.preinstalled ? preinstall : user);
    EXPECT_EQ(b->localMovable(), c.local) << c.state;
    EXPECT_EQ(b->localDeletable(), c.local) << c.state;
    EXPECT_EQ(b->cloudMovable(), c.cloud) << c.state;
    EXPECT_EQ(b->cloudDeletable(), c.cloud) << c.state;
    EXPECT_EQ(b->isCloud(), c.state == 4);
  }

  EXPECT_TRUE(b->downloadable().isNull());
  // Asking also stores: a value that was never set is answered as true and written to the record,
  // so the next read is no longer null. A stored false is respected.
  EXPECT_TRUE(b->isCloudDownloadable());
  EXPECT_EQ(b->downloadable(), QVariant(true));
  b->setDownloadable(false);
  EXPECT_FALSE(b->isCloudDownloadable());
}

TEST(BookRecord, ReadingStateAccessorsAndFlags) {
  BookFactory f;
  auto b = f.book(1, QStringLiteral("ア"));
  // A null index is stored as "-1", which stands for no bookmark, and the setter updates the flag
  // at once. "0" is a real position and raises it.
  b->setBookmarkIndex(QString());
  EXPECT_EQ(b->bookmarkIndex(), QStringLiteral("-1"));
  EXPECT_EQ(b->flagBookmark(), QVariant(false));
  b->setBookmarkIndex(QStringLiteral("0"));
  EXPECT_EQ(b->flagBookmark(), QVariant(true));
  b->setBookmarkIndex(QStringLiteral("-1"));
  EXPECT_EQ(b->flagBookmark(), QVariant(false));
  // The index is still "-1" here, yet the flag goes up: either the index or the page position is
  // enough to count as a bookmark.
  b->setBookmarkPageToBookmark(QStringLiteral("1,2,3"));
  EXPECT_EQ(b->flagBookmark(), QVariant(true));
  // Puts the stored flag at odds with the state, so that updateFlags has something to correct.
  b->setFlagBookmark(false);
  b->updateFlags();  // the bookmark's own position still counts
  EXPECT_EQ(b->flagBookmark(), QVariant(true));

  b->setReadFinish(true);
  EXPECT_TRUE(b->isReadFinish());
  EXPECT_EQ(b->flagReadEnd(), QVariant(true));
  b->setReadingDirectionHorizontal(true);
  EXPECT_TRUE(b->isReadingDirectionHorizontal());
  b->setReadingDirectionHorizontal(false);
  EXPECT_FALSE(b->isReadingDirectionHorizontal());
  // False is written out as a value of its own; the element is not simply removed.
  EXPECT_TRUE(b->condition().contains(QStringLiteral("<readingdirection>vltr</readingdirection>")));
  b->setPage(QStringLiteral("4"));
  b->setPageToBookmark(QStringLiteral("p"));
  b->setFontSize(QStringLiteral("2"));
  b->setFinishDate(QStringLiteral("2026/12/31"));
  b->setLastAccess(QStringLiteral("2026/12/31 10:00:00"));
  EXPECT_EQ(b->page(), QStringLiteral("4"));
  EXPECT_EQ(b->pageToBookmark(), QStringLiteral("p"));
  EXPECT_EQ(b->fontSize(), QStringLiteral("2"));
  EXPECT_EQ(b->finishDate(), QStringLiteral("2026/12/31"));
  EXPECT_EQ(b->lastAccess(), QStringLiteral("2026/12/31 10:00:00"));

  // addMarker sets no limit, so ten go in. verifyMarkers cuts the list to 8 and returns true
  // because it changed something; the second call finds nothing to do and returns false.
  for (int i = 0; i < 10; ++i)
    b->addMarker(ZKNConditionMarkerDictionaryMake(i, 1, QString(), QString(), 0, i, QString()));
  EXPECT_EQ(b->numberOfMarkers(), 10u);
  EXPECT_TRUE(b->verifyMarkers());
  EXPECT_FALSE(b->verifyMarkers());
  EXPECT_EQ(b->markers().size(), 8);
  // The new value comes first and the position second: this sets the page of marker 0 to 77,
  // stored under the key "index".
  b->setMarkerPage(77, 0);
  b->setMarkerComment(QStringLiteral("c"), 0);
  EXPECT_EQ(b->markerAtIndex(0).value("index").toLongLong(), 77);
  b->removeMarkerAtIndex(0);
  // 8 markers were left after the cut, so removing one gives 7.
  EXPECT_EQ(b->numberOfMarkers(), 7u);
  b->setTextMarkers({ZKNConditionTextMarkerDictionaryMake(1, QStringLiteral("t"), 0, 5, QString(), 2)});
  EXPECT_EQ(b->textMarkers().size(), 1);

  // Posted only when a flag changes.
  Recorder changed(ZKNBookStateChangedNotification);
  b->updateFlags();
  EXPECT_EQ(changed.count(), 0u);
  // The state now says unfinished while the flag is forced to finished. updateFlags follows the
  // state, and one notification results in total.
  b->setReadFinish(false);
  b->setFlagReadEnd(true);
  b->updateFlags();
  EXPECT_EQ(changed.senders, (std::vector<const void*>{b.get()}));
  auto fresh = f.book(2, QStringLiteral("イ"));
  // Going from never stored to false counts as a change, so even a book with nothing to report
  // posts once, which brings the count to 2.
  fresh->updateFlags();  // flags never stored before
  EXPECT_EQ(changed.count(), 2u);
  EXPECT_EQ(fresh->flagTrial(), QVariant(false));
  EXPECT_EQ(b->flagReadEnd(), QVariant(false));
}

TEST(BookRecord, AStateWithAnotherRootIsReplacedOnTheFirstChange) {
  BookFactory f;
  auto b = f.book(1, QStringLiteral("ア"));
  const QString foreign = QStringLiteral("<state><page>9</page></state>");
  b->setCondition(foreign);
  // The text does contain a page, but under a root other than viewer, so it is not read.
  EXPECT_TRUE(b->page().isNull());
  EXPECT_EQ(b->condition(), foreign);  // reading changes nothing
  // The first write starts a new viewer tree. The old page 9 and its root are dropped, not merged.
  b->setPage(QStringLiteral("3"));
  EXPECT_EQ(b->condition(), kDecl + QStringLiteral("<viewer><page>3</page></viewer>"));
  EXPECT_EQ(b->page(), QStringLiteral("3"));
}

TEST(BookRecord, VerifyConditionGivesTheMinimalState) {
  BookFactory f;
  auto b = f.book(1, QStringLiteral("ア"));
  // On a record without a state this creates the five basic elements in a fixed order, with the
  // page at 0 and the others empty. The comparison is on exact text, so a changed order would fail
  // too.
  b->verifyCondition();
  EXPECT_EQ(b->condition(), kDecl + QStringLiteral("<viewer><bookmarks></bookmarks><page>0</page><lastaccess></lastaccess>"
                                                   "<pagetobookmark></pagetobookmark><fontsize></fontsize></viewer>"));
  // Verifying adds what is missing and does not reset what is there: the page stays 5 and does not
  // go back to 0.
  b->setPage(QStringLiteral("5"));
  b->verifyCondition();
  EXPECT_EQ(b->page(), QStringLiteral("5"));
}

// The five pieces of one book's state, sent as text and applied to another
// book, rebuild the state.
TEST(BookRecord, ReadingStateCutIntoPiecesAndRebuilt) {
  BookFactory f;
  auto a = f.book(1, QStringLiteral("ア")), b = f.book(2, QStringLiteral("イ"));
  a->setPage(QStringLiteral("KIND:120"));
  a->setPageToBookmark(QStringLiteral("1,2,3"));
  a->setFontSize(QStringLiteral("3"));
  a->setBookmarkIndex(QStringLiteral("40"));
  a->setBookmarkPageToBookmark(QStringLiteral("4,5,6"));
  // The comment holds an ampersand and angle brackets, so it survives only if it is escaped when
  // cut out and unescaped when read back.
  a->addMarker(ZKNConditionMarkerDictionaryMake(7, 2, QStringLiteral("a & <b>"), QStringLiteral("d"), 3, 7,
                                                QStringLiteral("p7")));
  a->setTextMarkers({ZKNConditionTextMarkerDictionaryMake(11, QStringLiteral("x"), 100, 200, QStringLiteral("d"), 1),
                     ZKNConditionTextMarkerDictionaryMake(12, QStringLiteral("y"), 300, 400, QStringLiteral("d"), 2)});
  a->setReadFinish(true);
  a->setFinishDate(QStringLiteral("2026/12/30"));
  a->setLastAccess(QStringLiteral("2026/12/30 09:00:00"));

  // Numbers 0 and 6 are flagged too but have no piece, so seven flags still give five nodes.
  for (quint64 n = 0; n <= 6; ++n) a->setModifiedFlagWithNumber(n);
  const auto nodes = a->modifiedConditionNodes();
  ASSERT_EQ(nodes.size(), 5u);
  const QStringList roots = {"readinfo", "bookmarks", "markers", "textmarkers", "readendinfo"};
  std::vector<std::shared_ptr<ZKNConditionNode>> received;
  for (size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i]->number(), i + 1);
    EXPECT_TRUE(nodes[i]->nodeDocument().startsWith("<" + roots[int(i)] + ">"));
    // Rebuilt from number and text alone, which is what a receiver has, so nothing can leak over
    // through shared objects.
    received.push_back(ZKNConditionNode::createWithNumber(nodes[i]->number(), nodes[i]->nodeDocument()));
  }
  EXPECT_EQ(nodes[0]->nodeDocument(),
            QStringLiteral("<readinfo><page>KIND:120</page><pagetobookmark>1,2,3</pagetobookmark>"
                           "<fontsize>3</fontsize></readinfo>"));

  // Stores the finished flag as false first, so that the received state is sure to change it and a
  // notification must follow.
  b->setReadFinish(false);
  Recorder changed(ZKNBookStateChangedNotification);
  b->overwriteCoditionNodes(received);
  // At least one and not an exact count, because more than one flag follows the received state.
  EXPECT_GE(changed.count(), 1u);  // the flags follow the received state
  EXPECT_EQ(b->flagReadEnd(), QVariant(true));
  EXPECT_EQ(b->flagBookmark(), QVariant(true));
  EXPECT_EQ(b->page(), a->page());
  EXPECT_EQ(b->pageToBookmark(), a->pageToBookmark());
  EXPECT_EQ(b->fontSize(), a->fontSize());
  EXPECT_EQ(b->bookmarkIndex(), QStringLiteral("40"));
  EXPECT_EQ(b->bookmarkPageToBookmark(), QStringLiteral("4,5,6"));
  EXPECT_EQ(b->markers(), a->markers());
  EXPECT_EQ(b->textMarkers(), a->textMarkers());
  EXPECT_TRUE(b->isReadFinish());
  EXPECT_EQ(b->finishDate(), QStringLiteral("2026/12/30"));
  EXPECT_TRUE(b->lastAccess().isNull());  // travels apart from the pieces
  auto state = ZKNCondition::create(b->condition());
  // There are two text markers but a single number element in their container, and rebuilding must
  // not leave a second one.
  EXPECT_EQ(state->textMarkersNode()->numberOfChildNodesWithName(QStringLiteral("number")), 1u);

  // Bits 1, 2 and 5 give those pieces in order; bit 0 alone gives none.
  a->clearModifedFlags();
  EXPECT_TRUE(a->modifiedConditionNodes().empty());
  a->setModifiedFlagWithNumber(0);
  EXPECT_TRUE(a->modifiedConditionNodes().empty());
  // Flagged out of order on purpose: the pieces come back sorted by number, not in the order of
  // marking.
  for (quint64 n : {5, 1, 2}) a->setModifiedFlagWithNumber(n);
  std::vector<quint64> numbers;
  for (const auto& n : a->modifiedConditionNodes()) numbers.push_back(n->number());
  EXPECT_EQ(numbers, (std::vector<quint64>{1, 2, 5}));

  // Nothing received: nothing changes, nothing is posted.
  const QString before = b->condition();
  changed.clear();
  b->overwriteCoditionNodes({});
  EXPECT_EQ(b->condition(), before);
  EXPECT_EQ(changed.count(), 0u);
}

TEST(BookRecord, Comparisons) {
  BookFactory f;
  auto a = f.book(1, QStringLiteral("ア")), b = f.book(2, QStringLiteral("イ"));
  EXPECT_EQ(a->buyDateTimeCompare(*b), ComparisonResult::Ascending);  // no times: each claims first
  EXPECT_EQ(b->buyDateTimeCompare(*a), ComparisonResult::Ascending);
  EXPECT_EQ(a->reverseBuyDateTimeCompare(*b), ComparisonResult::Descending);
  b->setBuyDateTime(10.0);
  // A book without a time sorts before one that has a time.
  EXPECT_EQ(b->buyDateTimeCompare(*a), ComparisonResult::Descending);
  a->setBuyDateTime(10.0);
  // With equal times the kana of the book name breaks the tie, ア before イ. The reverse comparison
  // turns the tie round as well, not just the time.
  EXPECT_EQ(a->buyDateTimeCompare(*b), ComparisonResult::Ascending);  // equal: kana decides
  EXPECT_EQ(a->reverseBuyDateTimeCompare(*b), ComparisonResult::Descending);
  a->setBuyDateTime(20.0);
  EXPECT_EQ(a->buyDateTimeCompare(*b), ComparisonResult::Descending);
  EXPECT_EQ(a->reverseBuyDateTimeCompare(*b), ComparisonResult::Ascending);

  a->setWriterNameKana(QStringLiteral("サ"));
  b->setWriterNameKana(QStringLiteral("サ"));
  // The writers are equal, so again the book name's kana decides. Once b's writer is カ, which
  // sorts before サ, the writer key takes over and the result flips.
  EXPECT_EQ(a->writerNameKanaCompare(*b), ComparisonResult::Ascending);
  EXPECT_EQ(a->reverseWriterNameKanaCompare(*b), ComparisonResult::Descending);
  b->setWriterNameKana(QStringLiteral("カ"));
  EXPECT_EQ(a->writerNameKanaCompare(*b), ComparisonResult::Descending);
  EXPECT_EQ(a->bookNameKanaCompare(*b), ComparisonResult::Ascending);
  EXPECT_EQ(a->reverseBookNameKanaCompare(*b), ComparisonResult::Descending);
  // The names run against the kana, where a comes first, so the result shows that this comparison
  // uses the name itself.
  a->setBookName(QStringLiteral("B"));
  b->setBookName(QStringLiteral("A"));
  EXPECT_EQ(a->bookNameCompare(*b), ComparisonResult::Descending);
  EXPECT_EQ(a->reverseBookNameCompare(*b), ComparisonResult::Ascending);

  // Mixed tiles compare by the same keys.
  auto t = trunkBook(3, QStringLiteral("ウ"), 5);
  ZKNBookStack s;
  s.setBookNameKana(QStringLiteral("エ"));
  EXPECT_EQ(a->bookNameKanaCompare(*t), ComparisonResult::Ascending);
  EXPECT_EQ(a->bookNameKanaCompare(s), ComparisonResult::Ascending);
  EXPECT_EQ(s.bookNameKanaCompare(*a), ComparisonResult::Descending);

  // A full book sorts before a trial and two trials are equal. Where the other tile has no
  // matching key the answer is Same, as for a stack here and for the ID of a trunk book below;
  // title IDs, however, do compare with a trunk book.
  auto trial = f.book(4, QStringLiteral("ア"), -1, 3, true), trial2 = f.book(5, QStringLiteral("ア"), -1, 3, true);
  EXPECT_EQ(a->trialCompare(*trial), ComparisonResult::Ascending);
  EXPECT_EQ(trial->trialCompare(*a), ComparisonResult::Descending);
  EXPECT_EQ(trial->trialCompare(*trial2), ComparisonResult::Same);
  EXPECT_EQ(a->trialCompare(s), ComparisonResult::Same);
  EXPECT_EQ(a->bookIDCompare(*b), ComparisonResult::Ascending);
  EXPECT_EQ(a->bookIDCompare(*t), ComparisonResult::Same);
  a->setTitleID(4);
  EXPECT_EQ(a->titleIDCompare(*t), ComparisonResult::Ascending);
  b->setTitleID(4);
  EXPECT_EQ(a->titleIDCompare(*b), ComparisonResult::Same);
  EXPECT_EQ(a->titleIDCompare(s), ComparisonResult::Same);
  // Volumes compare as numbers: 2 comes before 10, although as text "10" would come first.
  a->setVolumeIndex(2);
  b->setVolumeIndex(10);
  EXPECT_EQ(a->volumeIndexCompare(*b), ComparisonResult::Ascending);
  EXPECT_EQ(a->tileValueForKey(QStringLiteral("buyDateTime")).toDouble(), 20.0);
  // An unknown key gives a null value and does not fail.
  EXPECT_TRUE(a->tileValueForKey(QStringLiteral("noSuchKey")).isNull());
}

TEST(BookRecord, LinkJumpsOrderByIndex) {
  BookFactory f;
  auto b = f.book(1, QStringLiteral("ア"));
  // Builds a jump without the manager, so the index can be chosen freely. Adding it to the
  // linkJumps relationship is what ties it to the book.
  auto make = [&](qint64 index) {
    auto j = ZKNBookLinkJump::jumpWithObject(f.context()->insertNewObject(ZKNBookLinkJump::EntityName));
    j->setIndex(index);
    j->setPage(QStringLiteral("p%1").arg(index));
    b->managedObject()->addObject(j->managedObject(), QStringLiteral("linkJumps"));
    return j;
  };
  auto j0 = make(0), j1 = make(1);
  EXPECT_EQ(j0->indexCompare(*j1), ComparisonResult::Ascending);
  EXPECT_EQ(j1->indexCompare(*j0), ComparisonResult::Descending);
  EXPECT_EQ(j1->indexCompare(*j1), ComparisonResult::Same);
  EXPECT_EQ(b->linkJumps().size(), 2u);
}

namespace {

// Counts attempts to open a container, including failed ones, because the fakes add to it before
// they look for the file.
struct FakeImages {
  int opens = 0;
  QString lastPath;
};
// Global because the makers build a new fake for every request, so a count inside the fake would
// be lost with it.
FakeImages g_images;

// Opens whenever a plain file exists at the path, so an empty file is enough for the tests. It has
// a thumbnail and no spine image; FakeZknpre is the other way round, so a cover shows which
// container it came from.
class FakeZknx : public ZKNZknxFile {
public:
  bool openInstanceWithPath(const QString& path) override {
    ++g_images.opens;
    g_images.lastPath = path;
    return QFileInfo(path).isFile();
  }
  void closeInstance() override {}
  QByteArray thumbnailImageData() const override { return png(); }
  QByteArray spineImageData() const override { return QByteArray(); }
  static QByteArray png() {
    // A 1x1 PNG.
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
  }
};

class FakeZknpre : public ZKNZknpreFile {
public:
  bool openInstanceWithPath(const QString& path) override {
    ++g_images.opens;
    g_images.lastPath = path;
    return QFileInfo(path).isFile();
  }
  void closeInstance() override {}
  QByteArray getThumbnailImageData() const override { return QByteArray(); }
  QByteArray getSpineImageData() const override { return FakeZknx::png(); }
};

}  // namespace

TEST(BookRecord, CoverFromTheFileIsKeptInTheRecord) {
  const auto xdg = QString::fromStdString(zktest::makeTempDir("covers").string());
  // Set before the shared manager is dropped and asked for again, so that the new one is created
  // with the temporary directory already in place.
  qputenv("XDG_DATA_HOME", xdg.toUtf8());
  ZKNBookManager::forgetSharedManager();
  auto m = ZKNBookManager::sharedManager();
  ASSERT_NE(m, nullptr);
  // The makers are replaceable functions shared by the whole process. They are put back at the end
  // of the test, otherwise later tests would get the fakes.
  ZKNContainerFiles::zknxMaker() = [] { return std::make_unique<FakeZknx>(); };
  ZKNContainerFiles::zknpreMaker() = [] { return std::make_unique<FakeZknpre>(); };

  auto b = ZKNBook::insertNewBook(m->objectContext());
  b->setBookID(bookID(1));
  b->setFileName(QStringLiteral("a.zknx"));
  b->setState(qint64(ZKNBookStateDownloading));
  g_images = {};
  EXPECT_TRUE(b->thumbnailImageFromFile().isNull());
  EXPECT_EQ(g_images.opens, 0);  // not held locally: the file is not touched

  b->setState(qint64(ZKNBookStateLocal));
  EXPECT_TRUE(b->thumbnailImageFromFile().isNull());  // no file yet
  const QString path = m->bookPathWithBook(*b);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The failed look for the missing file may already have counted as an opening, so the counter
  // starts again before the part that expects exactly one.
  g_images = {};
  EXPECT_FALSE(b->thumbnailImageFromFile().isNull());
  // Reading the cover from the file also stores it in the record, which is why the second call
  // needs no opening.
  EXPECT_EQ(b->thumbnailImage(), FakeZknx::png());
  EXPECT_FALSE(b->thumbnailImageFromFile().isNull());
  EXPECT_EQ(g_images.opens, 1);  // answered from the record the second time
  EXPECT_TRUE(b->spineImageFromFile().isNull());  // the container has none

  auto pre = ZKNBook::insertNewBook(m->objectContext());
  pre->setBookID(bookID(2));
  // The suffix picks the container without regard to case: only the zknpre fake has a spine image,
  // so getting one proves the choice.
  pre->setFileName(QStringLiteral("b.ZKNPRE"));
  pre->setState(qint64(ZKNBookStateLocal));
  QFile preFile(m->bookPathWithBook(*pre));
  ASSERT_TRUE(preFile.open(QIODevice::WriteOnly));
  preFile.close();
  EXPECT_FALSE(pre->spineImageFromFile().isNull());
  EXPECT_EQ(pre->spineImage(), FakeZknx::png());

  ZKNContainerFiles::zknxMaker() = [] { return std::make_unique<ZKNZknxFile>(); };
  ZKNContainerFiles::zknpreMaker() = [] { return std::make_unique<ZKNZknpreFile>(); };
  // Drops the manager that was created for the temporary directory, so the next user of the shared
  // manager starts with a new one.
  ZKNBookManager::forgetSharedManager();
}

TEST(BookRecord, ReadingStateBehindADocumentTypeSurvivesAWriteBack) {
  BookFactory f;
  auto b = f.book(1, QStringLiteral("ア"));
  b->setCondition(kDecl + "<!DOCTYPE viewer SYSTEM \"viewer.dtd\"><viewer><page>12</page><readfinish>true</readfinish>"
                          "<markers><marker><index>3</index><color>2</color></marker></markers></viewer>");
  ASSERT_TRUE(b->isReadFinish());
  // An unrelated setter rewrites the whole text. The document type is lost in doing so, but the
  // page, the finished mark and the marker, none of them touched here, must come through.
  b->setFontSize(QStringLiteral("4"));
  EXPECT_FALSE(b->condition().contains(QStringLiteral("DOCTYPE")));
  EXPECT_TRUE(b->isReadFinish());
  EXPECT_EQ(b->page(), QStringLiteral("12"));
  EXPECT_EQ(b->numberOfMarkers(), 1u);
  EXPECT_EQ(b->fontSize(), QStringLiteral("4"));
}

TEST(BookRecord, ReadingStateIsParsedOncePerChange) {
  BookFactory f;
  auto b = f.book(1, QStringLiteral("ア"));
  b->setCondition(kDecl + "<viewer><page>3</page><readfinish>true</readfinish></viewer>");
  // The counter is shared by the whole process, so only differences from this point mean anything.
  const quint64 before = ZKNXMLDocument::parseCount();
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(b->isReadFinish());
  EXPECT_EQ(b->page(), QStringLiteral("3"));
  // 51 reads, one parse: setting the text only stores it, and the first read parses it and keeps
  // the tree.
  EXPECT_EQ(ZKNXMLDocument::parseCount() - before, 1u);

  // A change is made on the parsed tree and read back with one more parse.
  b->setReadFinish(false);
  for (int i = 0; i < 50; ++i) ASSERT_FALSE(b->isReadFinish());
  EXPECT_EQ(ZKNXMLDocument::parseCount() - before, 2u);

  // So is a new text set from outside, such as a synchronised state.
  b->setCondition(kDecl + "<viewer><readfinish>true</readfinish></viewer>");
  EXPECT_TRUE(b->isReadFinish());
  EXPECT_TRUE(b->page().isNull());
  EXPECT_EQ(ZKNXMLDocument::parseCount() - before, 3u);

  // Reads that make containers in memory leave nothing for the next write.
  EXPECT_EQ(b->bookmarkIndex(), QString());
  b->setPage(QStringLiteral("1"));
  EXPECT_FALSE(b->condition().contains(QStringLiteral("bookmarks")));
}

// States from the service or an old file that do not parse cleanly: read as
// far as they go, and a change writes a well-formed state.
TEST(BookRecord, DamagedStatesAreReadAsFarAsTheyGo) {
  BookFactory f;
  // A null page means that none can be read from the text.
  struct Case {
    QString text;
    const char* page;
  } cases[] = {
      {kDecl + "<viewer><page>5</page><fontsize>2", "5"},
      {"<viewer><page>5</pa", "5"},
      // A document type declaration is passed over; internal entities are expanded.
      {"<!DOCTYPE viewer><viewer><page>7</page></viewer>", "7"},
      {"<!DOCTYPE viewer [<!ENTITY x \"y\">]><viewer><page>&x;</page></viewer>", "y"},
      {"<viewer><page>" + QString(ZKNXMLDocument::kMaxDocumentBytes, QLatin1Char('1')) + "</page></viewer>", nullptr},
      {"not xml at all", nullptr},
      {"<viewer><page>a &amp; b</page></viewer>", "a & b"},
  };
  for (const auto& c : cases) {
    auto b = f.book(1, QStringLiteral("ア"));
    b->setCondition(c.text);
    // A null and an empty QString compare equal, so this does not tell the two apart. The text is
    // shortened in the message because one case is larger than the parser's limit, a size at which
    // nothing is read.
    EXPECT_EQ(b->page(), c.page ? QString::fromUtf8(c.page) : QString()) << c.text.left(60).toStdString();
    // The write is what repairs the state: the tree, as far as it was read, is written out again
    // as complete XML.
    b->setLastAccess(QStringLiteral("2026/12/31 00:00:00"));
    // Parsed anew from the text, so the checks look at what was written and not at the tree the
    // record keeps in memory.
    auto reread = ZKNCondition::create(b->condition());
    EXPECT_EQ(reread->lastAccess(), QStringLiteral("2026/12/31 00:00:00"));
    // For the entity case this means that the expanded "y" was written, since the declaration that
    // defined it is gone. For "a & b" the ampersand has to be escaped again.
    EXPECT_EQ(reread->page(), b->page());
    // viewer follows the declaration directly, so no document type is left, and even text that was
    // not XML ends up as a proper state.
    EXPECT_TRUE(b->condition().startsWith(kDecl + "<viewer>"));
    EXPECT_TRUE(b->condition().endsWith("</viewer>"));
  }
}
