/*
 * Checks how a folder arranges shelf tiles into titled sections, working on folders built directly
 * instead of through a browsing manager. The usual path is prepareBrowsingBooks, which picks a
 * filter for the sort order, then addBooks, which lets that filter place the tiles, gathers books
 * of one title into stacks when stacking is on, recounts and posts a notification. Without the
 * first step nothing is placed. The library environment and the switch for invisible cloud books
 * are shared by the whole process, so tests that change them set them back at their end.
 */
#include <gtest/gtest.h>

#include "LibraryFixtures.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookSection.h"
#include "library/ZKNBookStack.h"
#include "library/ZKNBookUserFolder.h"
#include "library/ZKNLibraryEnvironment.h"
#include "library/ZKNSectionFilter.h"
#include "platform/core/UserDefaults.h"

using namespace libtest;

namespace {

// Replaces only the time and inherits the rest from KeyTextEnvironment, so section titles still
// compare as keys such as "section today".
class FixedClock : public libtest::KeyTextEnvironment {
public:
  explicit FixedClock(platform::TimeInterval now) : now_(now) {}
  platform::TimeInterval now() const override { return now_; }

private:
  platform::TimeInterval now_;
};

// Built in UTC, so the instants do not depend on the time zone of the machine running the tests.
platform::TimeInterval utcDate(int y, int mo, int d) {
  platform::DateComponents c;
  c.year = y;
  c.month = mo;
  c.day = d;
  return platform::dateFromComponents(c, platform::utcTimeZone());
}

// Titles in section order, so one comparison checks which sections exist, their order and that no
// further one was made.
QStringList titles(const ZKNBookFolder& f) {
  QStringList t;
  for (quint64 i = 0; i < f.numberOfSections(); ++i) t << f.sectionTitleAtSection(i);
  return t;
}

QStringList ids(const std::vector<ZKNShelfTilePtr>& list) {
  QStringList out;
  for (const auto& b : list) out << b->bookID();
  return out;
}

}  // namespace

TEST(BookFolder, KindsAndEquality) {
  BookFactory f;
  auto record = [&](qint64 type) {
    auto r = ZKNBookUserFolder::insertNewFolder(f.context());
    r->setType(type);
    return r;
  };
  // One row per type of a folder with a record. The `rename` column serves canRemove as well, as
  // both hold for type 0 alone.
  struct Case {
    qint64 type;
    bool filter, rename, stack;
  } cases[] = {{0, false, true, true}, {1, false, false, true}, {2, false, false, false},
               {3, false, false, false}, {4, true, false, true}};
  for (const auto& c : cases) {
    ZKNBookFolder folder(record(c.type));
    EXPECT_EQ(folder.isFilterFolder(), c.filter) << c.type;
    EXPECT_EQ(folder.canRename(), c.rename) << c.type;
    EXPECT_EQ(folder.canRemove(), c.rename) << c.type;
    EXPECT_EQ(folder.canStack(), c.stack) << c.type;
    // Having a record decides this: even type 4, which counts as a filter folder, reports -1 here.
    EXPECT_EQ(folder.filterFolderType(), -1);
  }
  // Folders made from a name and a type have no record. All nine types are filter folders that
  // cannot be renamed, and only 0 and 5 may stack.
  for (qint64 type = 0; type <= 8; ++type) {
    ZKNBookFolder folder(QStringLiteral("f"), type);
    EXPECT_TRUE(folder.isFilterFolder());
    EXPECT_FALSE(folder.canRename());
    EXPECT_EQ(folder.canStack(), type == 0 || type == 5) << type;
  }

  auto shared = record(0);
  shared->setName(QStringLiteral("Comics"));
  // `b` is reached through the managed object of the same record: two folder objects over one
  // record are equal.
  ZKNBookFolder a(shared), b(ZKNBookUserFolder::folderWithObject(shared->managedObject()));
  EXPECT_EQ(a.name(), QStringLiteral("Comics"));
  EXPECT_TRUE(a.isEqual(b));
  // Without a record the type decides: the names "r" and "r2" differ, yet the folders are equal. A
  // folder with a record does not equal one without, whichever side asks.
  ZKNBookFolder recent(QStringLiteral("r"), 2), recent2(QStringLiteral("r2"), 2);
  EXPECT_TRUE(recent.isEqual(recent2));
  EXPECT_FALSE(recent.isEqual(a));
  EXPECT_FALSE(a.isEqual(recent));
  ZKNBookFolder search(QStringLiteral("s"), 100), search2(QStringLiteral("s"), 100), all(QStringLiteral("a"), 0);
  EXPECT_TRUE(search.isEqual(search2));
  EXPECT_FALSE(search.isEqual(all));
}

TEST(BookFolder, SortOrderChoosesFilterKeysAndDirection) {
  ZKNBookFolder folder(QStringLiteral("all"), 0);
  EXPECT_EQ(folder.filter(), nullptr);
  // Orders come in pairs, the even one ascending and the odd one descending. The value key is what
  // sections are made from, the sort key what orders tiles; for the date orders 4 to 7 the two
  // differ, e.g. 4 gives buyDateTime and bookNameKana.
  struct Case {
    qint64 order;
    bool kana;
    const char* valueKey;
    const char* sortKey;
    bool ascending;
  } cases[] = {{0, true, "bookNameKana", "bookNameKana", true},  {1, true, "bookNameKana", "bookNameKana", false},
               {2, true, "writerNameKana", "writerNameKana", true}, {3, true, "writerNameKana", "writerNameKana", false},
               {4, false, "buyDateTime", "bookNameKana", true},  {5, false, "buyDateTime", "bookNameKana", false},
               {6, false, "openedTime", "bookNameKana", true},   {7, false, "openedTime", "bookNameKana", false}};
  for (const auto& c : cases) {
    // Holding the previous filter keeps its address in use, so a new one cannot compare equal by
    // chance.
    auto before = folder.filter();
    folder.setBrowsingSortOrder(c.order);
    EXPECT_NE(folder.filter(), before) << "a fresh filter every time";
    EXPECT_EQ(dynamic_cast<ZKNKanaSectionFilter*>(folder.filter().get()) != nullptr, c.kana);
    EXPECT_EQ(dynamic_cast<ZKNDateSectionFilter*>(folder.filter().get()) != nullptr, !c.kana);
    EXPECT_EQ(folder.valueKey(), QString::fromLatin1(c.valueKey));
    EXPECT_EQ(folder.sortKey(), QString::fromLatin1(c.sortKey));
    EXPECT_EQ(folder.ascending(), c.ascending);
  }
  auto kept = folder.filter();
  // A number past the known orders is stored as it is, but filter, keys and direction stay those
  // of order 7, the last one set in the loop.
  folder.setBrowsingSortOrder(8);
  EXPECT_EQ(folder.sortOrder(), 8);
  EXPECT_EQ(folder.filter(), kept);
  EXPECT_EQ(folder.valueKey(), QStringLiteral("openedTime"));
  EXPECT_FALSE(folder.ascending());
}

TEST(BookFolder, AddingWithoutAFilterPlacesNothingButPosts) {
  BookFactory f;
  Recorder posted(ZKNBookFolderNumberOfBooksChangedNotification);
  ZKNBookFolder folder(QStringLiteral("all"), 0);
  // A false count on purpose: the add below must recount from the sections, of which there are
  // none, and bring 5 down to 0.
  folder.setNumberOfBooks(5);
  folder.addBooks(tiles({f.book(1, QStringLiteral("ア"))}));
  EXPECT_EQ(folder.numberOfSections(), 0u);
  EXPECT_EQ(folder.numberOfBooks(), 0u);
  EXPECT_EQ(posted.count(), 1u);
  // An empty list ends early and posts nothing, unlike the add above, which posted although it
  // placed no tile.
  folder.addBooks({});
  EXPECT_EQ(posted.count(), 1u);
}

TEST(BookFolder, KanaSectionsInOrderWithSortedTiles) {
  BookFactory f;
  ZKNBookFolder folder(QStringLiteral("all"), 0);
  folder.prepareBrowsingBooks(0);
  // Added out of order: イ and ア share the row of ア and must be sorted within it, カ has its own
  // row, and the Latin reading of `other` falls into the last section.
  auto a2 = f.book(1, QStringLiteral("イ")), k = f.book(2, QStringLiteral("カ")), a1 = f.book(3, QStringLiteral("ア"));
  auto other = f.book(4, QStringLiteral("abc"));
  folder.addBooks(tiles({a2, k, other, a1}));
  EXPECT_EQ(titles(folder), (QStringList{"section a", "section ka", "section other"}));
  EXPECT_EQ(folder.numberOfBooks(), 4u);
  EXPECT_EQ(folder.objectAtIndexPath({0, 0}), a1);
  EXPECT_EQ(folder.objectAtIndexPath({0, 1}), a2);
  EXPECT_EQ(folder.indexPathForObject(k.get()), (platform::IndexPath{1, 0}));
  // Paths outside the arrangement give null, both for a tile past the end of a section and for a
  // section that does not exist.
  EXPECT_EQ(folder.objectAtIndexPath({0, 2}), nullptr);
  EXPECT_EQ(folder.objectAtIndexPath({9, 0}), nullptr);
  EXPECT_EQ(folder.sectionIndexTitleAtSection(1), QStringLiteral("section index ka"));
  EXPECT_TRUE(folder.sectionTitleAtSection(3).isNull());
  EXPECT_EQ(folder.numberOfObjectsAtSection(3), 0u);

  // Preparing again also discards the old arrangement; otherwise the same four books would now lie
  // there twice.
  folder.prepareBrowsingBooks(1);  // reversed: sections and tiles descend
  folder.addBooks(tiles({a2, k, other, a1}));
  EXPECT_EQ(titles(folder), (QStringList{"section other", "section ka", "section a"}));
  // Section a is now last, at index 2, and its tiles are turned round too: イ comes before ア.
  EXPECT_EQ(folder.objectAtIndexPath({2, 0}), a2);
}

TEST(BookFolder, PurchaseTimeSectionsRunOldestToNewest) {
  // The clock stands at 01:00 on 10 March 2026, so the purchase times below have ages that never
  // change.
  ZKNLibraryEnvironment::setCurrent(std::make_shared<FixedClock>(utcDate(2026, 3, 10) + 3600));
  BookFactory f;
  // Newest first, one for each section: an hour ago, 5 days, 18 days, 68 days and over a year, the
  // last falling into the other section.
  const double times[] = {utcDate(2026, 3, 10) + 60, utcDate(2026, 3, 5), utcDate(2026, 2, 20),
                          utcDate(2026, 1, 1), utcDate(2025, 1, 1)};
  std::vector<ZKNShelfTilePtr> books;
  for (int n = 0; n < 5; ++n) {
    auto b = f.book(n, QStringLiteral("ア"));
    b->setBuyDateTime(times[n]);
    books.push_back(b);
  }
  ZKNBookFolder folder(QStringLiteral("all"), 0);
  folder.prepareBrowsingBooks(4);
  folder.addBooks(books);
  const QStringList oldestFirst = {"section other", "section three month", "section one month", "section one week",
                                   "section today"};
  // Order 4 ascends by time, so the other section, holding the oldest book, leads here, while in
  // ascending kana order it comes last.
  EXPECT_EQ(titles(folder), oldestFirst);
  folder.prepareBrowsingBooks(5);
  folder.addBooks(books);
  QStringList newestFirst = oldestFirst;
  std::reverse(newestFirst.begin(), newestFirst.end());
  EXPECT_EQ(titles(folder), newestFirst);

  // Trunk-room books have no opening time: the date filter's other section.
  folder.prepareBrowsingBooks(6);
  folder.addBooks(tiles({trunkBook(9, QStringLiteral("ア"))}));
  EXPECT_EQ(titles(folder), QStringList{"section other"});
  // Puts the usual test environment back, as the fixed clock would otherwise stay current for the
  // tests that follow.
  libtest::useKeyTexts();
}

TEST(BookFolder, StackingAcrossRowsAndWithoutTitles) {
  BookFactory f;
  Recorder grown(ZKNBookStackNumberOfBooksChangedNotification);
  ZKNBookFolder folder(QStringLiteral("all"), 0);
  folder.setStacking(true);
  folder.prepareBrowsingBooks(0);
  // One title, readings in different rows: one stack, in the first one's row.
  auto first = f.book(1, QStringLiteral("カ"), 7), second = f.book(2, QStringLiteral("サ"), 7);
  auto third = f.book(3, QStringLiteral("タ"), 7);
  auto loneA = f.book(4, QStringLiteral("ア")), loneB = f.book(5, QStringLiteral("ア"));
  folder.addBooks(tiles({first, second, loneA, loneB}));
  EXPECT_EQ(titles(folder), (QStringList{"section a", "section ka"}));
  auto stack = folder.bookStackWithTitleID(7);
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(folder.sectionWithStack(stack.get()), folder.sectionAtSection(1));
  EXPECT_EQ(folder.numberOfObjectsAtSection(0), 2u);  // books without a title never stack
  // Books are counted, not tiles: two in the stack and the two single ones make 4, though the
  // sections show only three tiles.
  EXPECT_EQ(folder.numberOfBooks(), 4u);
  EXPECT_EQ(grown.count(), 1u);  // posted by the section that formed it

  grown.clear();
  // A book arriving later joins the existing stack in row ka although タ belongs to another row.
  // This time the stack itself is the sender.
  folder.addBooks(tiles({third}));
  EXPECT_EQ(grown.senders, std::vector<const void*>{stack.get()});
  EXPECT_EQ(stack->numberOfBooks(), 3u);
  EXPECT_EQ(folder.bookStackWithTitleID(0), nullptr);

  // Lookups by book and by ID reach into stacks, and books() lists the members instead of the
  // stack tile.
  EXPECT_TRUE(folder.containsBook(third.get()));
  EXPECT_EQ(folder.bookWithBookID(third->bookID()), third);
  EXPECT_EQ(folder.books().size(), 5u);

  // Title ID 0 is no title either: books of 0 in one row and across rows
  // stand alone, in the rows their readings name.
  grown.clear();
  auto zeroA = f.book(6, QStringLiteral("ハ"), 0), zeroB = f.book(7, QStringLiteral("ハ"), 0);
  auto zeroC = f.book(8, QStringLiteral("マ"), 0);
  folder.addBooks(tiles({zeroA, zeroB, zeroC}));
  // Section ka is still there for the stack alone. ハ twice and マ once add two sections with three
  // single tiles, which takes the count from 5 to 8.
  EXPECT_EQ(titles(folder), (QStringList{"section a", "section ka", "section ha", "section ma"}));
  EXPECT_EQ(folder.numberOfObjectsAtSection(2), 2u);
  EXPECT_EQ(folder.numberOfObjectsAtSection(3), 1u);
  EXPECT_EQ(folder.numberOfBooks(), 8u);
  EXPECT_EQ(grown.count(), 0u);
}

TEST(BookFolder, StackingSwitchIsGuardedAndRebuilds) {
  BookFactory f;
  auto a = f.book(1, QStringLiteral("ア"), 3), b = f.book(2, QStringLiteral("イ"), 3);
  for (qint64 type : {6}) {
    ZKNBookFolder downloading(QStringLiteral("d"), type);
    downloading.prepareBrowsingBooks(0);
    downloading.addBooks(tiles({a, b}));
    // The folder refuses the switch silently: the flag stays false and the two books of title 3
    // remain separate tiles.
    downloading.setStacking(true);
    EXPECT_FALSE(downloading.isStacking());
    EXPECT_EQ(downloading.numberOfObjectsAtSection(0), 2u);
  }
  auto trashRecord = ZKNBookUserFolder::insertNewFolder(f.context());
  trashRecord->setType(3);
  ZKNBookFolder trash(trashRecord);
  trash.setStacking(true);
  EXPECT_FALSE(trash.isStacking());

  ZKNBookFolder all(QStringLiteral("all"), 0);
  all.prepareBrowsingBooks(0);
  all.addBooks(tiles({a, b}));
  Recorder posted(ZKNBookFolderNumberOfBooksChangedNotification);
  // Switching takes effect on the tiles already placed, without another add: two tiles become one
  // stack, and the count of books stays 2.
  all.setStacking(true);
  EXPECT_EQ(all.numberOfObjectsAtSection(0), 1u);
  EXPECT_EQ(all.numberOfBooks(), 2u);
  // The rebuild may post more than once, so its number is only bounded from below and then serves
  // as the base for the next check.
  const size_t afterFirst = posted.count();
  EXPECT_GE(afterFirst, 1u);
  // Setting the value it already has must not rebuild, so no further notification comes.
  all.setStacking(true);
  EXPECT_EQ(posted.count(), afterFirst);
  all.setStacking(false);
  EXPECT_EQ(all.numberOfObjectsAtSection(0), 2u);

  ZKNBookFolder empty(QStringLiteral("all"), 0);
  // The recorder is not tied to one folder and still holds the posts of `all`; they are cleared so
  // that the zero below speaks for `empty`.
  posted.clear();
  empty.reloadBooks();
  EXPECT_EQ(posted.count(), 0u);
}

TEST(BookFolder, SearchFolderKeepsOneSection) {
  BookFactory f;
  // Type 100 puts all hits into a single untitled section, whatever row they belong to, and still
  // sorts them: ア was added second and comes first.
  ZKNBookFolder search(QStringLiteral("s"), 100);
  search.prepareBrowsingBooks(0);
  search.addBooks(tiles({f.book(1, QStringLiteral("カ")), f.book(2, QStringLiteral("ア")), f.book(3, QStringLiteral("サ"))}));
  ASSERT_EQ(search.numberOfSections(), 1u);
  EXPECT_TRUE(search.sectionTitleAtSection(0).isNull());
  EXPECT_EQ(search.numberOfObjectsAtSection(0), 3u);
  EXPECT_EQ(search.objectAtIndexPath({0, 0})->bookNameKana(), QStringLiteral("ア"));

  // Type 101 does not share that rule: カ and ア get a section each.
  ZKNBookFolder publishSearch(QStringLiteral("s"), 101);
  publishSearch.prepareBrowsingBooks(0);
  publishSearch.addBooks(tiles({f.book(4, QStringLiteral("カ")), f.book(5, QStringLiteral("ア"))}));
  EXPECT_EQ(publishSearch.numberOfSections(), 2u);
}

TEST(BookFolder, HiddenCloudBooksAreSkipped) {
  BookFactory f;
  ZKNBookManager::setCloudBooksInvisible(true);
  // The setting is also stored in the user defaults, under exactly this spelling of the key; with
  // any other, a stored value would not be found.
  EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("zkn cloud boos invisible")));
  Recorder posted(ZKNBookFolderNumberOfBooksChangedNotification);
  ZKNBookFolder folder(QStringLiteral("all"), 0);
  folder.prepareBrowsingBooks(0);
  folder.addBooks(tiles({trunkBook(1, QStringLiteral("ア")), trunkBook(2, QStringLiteral("イ"))}));
  EXPECT_EQ(folder.numberOfSections(), 0u);
  // The notification comes although both tiles were skipped: it follows the add, not a change in
  // the count.
  EXPECT_EQ(posted.count(), 1u);
  // These two differ in number and in the last argument, and one of them is skipped as well, so
  // the rule is not limited to trunk-room tiles.
  folder.addBooks(tiles({f.book(3, QStringLiteral("ア"), -1, 4), f.book(4, QStringLiteral("ア"), -1, 3)}));
  EXPECT_EQ(folder.numberOfBooks(), 1u);
  // Turned off for the rest of this test and for later ones, since the switch belongs to the
  // manager class and not to the folder.
  ZKNBookManager::setCloudBooksInvisible(false);
  folder.addBooks(tiles({trunkBook(5, QStringLiteral("ア"))}));
  // One book from before and the new tile: those skipped earlier were never kept and do not come
  // back when the switch is turned off.
  EXPECT_EQ(folder.numberOfBooks(), 2u);
}

TEST(BookFolder, RemovingRecountsPostsAndDropsEmptySections) {
  BookFactory f;
  Recorder posted(ZKNBookFolderNumberOfBooksChangedNotification);
  ZKNBookFolder folder(QStringLiteral("all"), 0);
  folder.removeBooks(tiles({f.book(9, QStringLiteral("ア"))}));  // no sections
  EXPECT_EQ(posted.count(), 0u);
  folder.removeAllBooks();
  EXPECT_EQ(posted.count(), 0u);

  folder.prepareBrowsingBooks(0);
  auto a = f.book(1, QStringLiteral("ア")), k = f.book(2, QStringLiteral("カ")), s = f.book(3, QStringLiteral("サ"));
  folder.addBooks(tiles({a, k, s}));
  posted.clear();
  folder.removeBooks({});
  EXPECT_EQ(posted.count(), 0u);
  folder.removeBooks(tiles({f.book(4, QStringLiteral("ア"))}));  // not held: still recounts and posts
  EXPECT_EQ(posted.count(), 1u);
  // The only book of section ka goes, and the section with it. What follows moves up, so `s` is
  // now found at section 1; index paths taken before a removal no longer hold.
  folder.removeBooks(tiles({k}));
  EXPECT_EQ(titles(folder), (QStringList{"section a", "section sa"}));
  EXPECT_EQ(folder.objectAtIndexPath({1, 0}), s);
  EXPECT_EQ(folder.numberOfBooks(), 2u);

  posted.clear();
  folder.removeAllBooks();
  // Clearing everything posts once, not once for each section.
  EXPECT_EQ(posted.count(), 1u);
  EXPECT_EQ(folder.numberOfSections(), 0u);
  EXPECT_EQ(folder.numberOfBooks(), 2u);  // counted again by the next change
  EXPECT_TRUE(folder.books().empty());
  EXPECT_TRUE(folder.selectedBooks().empty());
  EXPECT_TRUE(folder.selectedIndexPaths().empty());

  // Trunk-room books alone.
  folder.addBooks(tiles({a, trunkBook(5, QStringLiteral("ア"))}));
  // `a` shares its section with the trunk-room tile and has to survive, so the section is thinned
  // out here, not dropped.
  folder.removeTrunkBooks();
  EXPECT_EQ(ids(folder.books()), QStringList{a->bookID()});
}

TEST(BookFolder, PagesGiveTheSameArrangementExceptArrivalOrders) {
  BookFactory f;
  std::vector<ZKNShelfTilePtr> books;
  const QStringList kana = {"ア", "カ", "イ", "キ", "ウ", "サ", "ク", "エ"};
  // Books 0, 3 and 6 get title 5, the others none. The first page below ends after book 2, so with
  // stacking on, the stack can form only when the second page arrives, and must still land where a
  // single add puts it.
  for (int n = 0; n < kana.size(); ++n) books.push_back(f.book(n, kana[n], n % 3 == 0 ? 5 : -1));
  for (bool stacking : {false, true}) {
    ZKNBookFolder once(QStringLiteral("all"), 0), paged(QStringLiteral("all"), 0);
    once.setStacking(stacking);
    paged.setStacking(stacking);
    once.prepareBrowsingBooks(0);
    paged.prepareBrowsingBooks(0);
    once.addBooks(books);
    paged.addBooks({books.begin(), books.begin() + 3});
    paged.addBooks({books.begin() + 3, books.end()});
    EXPECT_EQ(titles(once), titles(paged));
    EXPECT_EQ(ids(once.books()), ids(paged.books())) << stacking;
  }
  // Opening-time order keeps arrival order within a section.
  ZKNBookFolder opened(QStringLiteral("all"), 0);
  opened.prepareBrowsingBooks(7);
  opened.addBooks({books.begin() + 4, books.end()});
  opened.addBooks({books.begin(), books.begin() + 4});
  QStringList expected;
  for (int n : {4, 5, 6, 7, 0, 1, 2, 3}) expected << books[n]->bookID();
  EXPECT_EQ(ids(opened.books()), expected);
}

TEST(BookFolder, SelectionByIndexPath) {
  BookFactory f;
  ZKNBookFolder folder(QStringLiteral("all"), 0);
  folder.setStacking(true);
  folder.prepareBrowsingBooks(0);
  // The common title makes `a` and `b` one stack tile at {0, 0}; section 1 holds `k` at 0 and `t`
  // at 1.
  auto a = f.book(1, QStringLiteral("ア"), 2), b = f.book(2, QStringLiteral("ア"), 2);
  auto k = f.book(3, QStringLiteral("カ"));
  auto t = trunkBook(4, QStringLiteral("カイ"));
  folder.addBooks(tiles({a, b, k, t}));
  // Selected from back to front, to show that selectedIndexPaths returns the paths in shelf order
  // and not in the order of the calls.
  folder.setSelected(true, {1, 1});
  folder.setSelected(true, {0, 0});
  folder.setSelected(true, {5, 0});  // nothing there
  EXPECT_TRUE(folder.isSelectedAtIndexPath({0, 0}));
  EXPECT_FALSE(folder.isSelectedAtIndexPath({1, 0}));
  EXPECT_FALSE(folder.isSelectedAtIndexPath({7, 7}));
  EXPECT_EQ(folder.selectedIndexPaths(), (std::vector<platform::IndexPath>{{0, 0}, {1, 1}}));
  EXPECT_EQ(folder.selectedBooks().size(), 3u);  // the stack's two books and the trunk-room book
  // The result tells whether anything was deselected, so the second call in a row returns false.
  EXPECT_TRUE(folder.deselectAll());
  EXPECT_FALSE(folder.deselectAll());
  EXPECT_TRUE(folder.selectAllLocal());
  EXPECT_FALSE(t->isSelected());
  // The local tiles are selected already, so it is the trunk-room tile that makes this call report
  // a change.
  EXPECT_TRUE(folder.selectAll());
  EXPECT_TRUE(t->isSelected());

  // Made with the same number as `t`, so that both carry one book ID, by which the replacement
  // finds the tile. The local book takes over its exact place, {1, 1}.
  auto local = f.book(4, QStringLiteral("カイ"));
  EXPECT_TRUE(folder.replaceTrunkBookWithBook(local));
  EXPECT_EQ(folder.objectAtIndexPath({1, 1}), local);
  EXPECT_EQ(folder.trunkBookWithBookID(t->bookID()), nullptr);
  EXPECT_TRUE(folder.localBookIDArray().contains(local->bookID()));
}

TEST(BookFolder, BrowsingConnectionIdentifiers) {
  ZKNBookFolder folder(QStringLiteral("all"), 0);
  folder.addBrowsingConnedtionIdentifier(QStringLiteral("x"));
  // Adding an identifier again leaves one entry, so a single removal is enough to get rid of it.
  folder.addBrowsingConnedtionIdentifier(QStringLiteral("x"));
  folder.addBrowsingConnedtionIdentifier(QStringLiteral("y"));
  EXPECT_EQ(folder.browsingConnectionIdentifierArray(), (QStringList{"x", "y"}));
  // The result does not say whether the identifier was found, but whether the list is now empty:
  // removing "x" leaves "y" and gives false, removing "y" gives true.
  EXPECT_FALSE(folder.removeBrowsingConnectionIdentifier(QStringLiteral("x")));
  EXPECT_TRUE(folder.removeBrowsingConnectionIdentifier(QStringLiteral("y")));
  folder.addBrowsingConnedtionIdentifier(QStringLiteral("z"));
  folder.clearBrowsingConnectionIdentifiers();
  EXPECT_TRUE(folder.browsingConnectionIdentifierArray().isEmpty());
}
