/*
 * Checks how lines of the trunk listing become books and how the books are then grouped, sorted
 * and counted. A tab-separated line is parsed into a book; a section files it and, with stacking
 * on, gathers books of one title ID in a stack; a folder spreads books over sections by a filter
 * and posts a notification when its books change. The folder tests that depend on a sort order set
 * it and call prepareUpdateBooks before adding books, because that step picks the value key and
 * the filter.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <random>
#include <set>

#include "cloud/trunkroom/ZKNTrunkBookImpl.h"
#include "cloud/trunkroom/ZKNTrunkFolderImpl.h"
#include "cloud/trunkroom/ZKNTrunkSection.h"
#include "cloud/trunkroom/ZKNTrunkStack.h"
#include "platform/core/NotificationCenter.h"
#include "tools/trunkserver/TrunkReplies.h"

using platform::ComparisonResult;
using trunkserver::BookLine;

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// Makes a book through the real parser. Equal title IDs are what makes books stack, while the
// volume title also carries the book's own number, so a stack's name tells which book gave it. An
// empty kana keeps the sample's reading.
std::shared_ptr<ZKNTrunkBook> book(long long i, long long titleID, const std::string& kana = {},
                                   const std::string& date = "2024/01/02") {
  BookLine line = trunkserver::sampleBook(i, 0);
  line.titleID = titleID;
  line.volumeTitle = "Series " + std::to_string(titleID) + "/" + std::to_string(i);
  if (!kana.empty()) line.bookNameKana = kana;
  line.buyDate = date;
  auto b = ZKNTrunkBookImpl::fromPagingString(q(trunkserver::pagingLine(line)));
  EXPECT_TRUE(b);
  return b;
}

// Cuts a 19-field paging line to `n` fields, replacing field `at` by `value` first.
QString pagingFields(qsizetype n, int at = -1, const QString& value = {}) {
  // The replacement comes before the cut, so changing a field at or past n has no effect on the
  // line. Field 17 feeds hasBookmark and field 18 the folder: 18 fields give a bookmark in folder
  // 0, and 19 add folder 42.
  QStringList f = q(trunkserver::pagingLine(trunkserver::sampleBook(7))).split(u'\t');
  f[16] = "x";
  f[17] = "1";
  f[18] = "42";
  if (at >= 0) f[at] = value;
  return f.mid(0, n).join(u'\t');
}

TEST(TrunkBookRecord, LinesParseByTheirForms) {
  struct Row {
    const char* what;
    QString line;
    int form;  // 0 paging, 1 photo book, 2 list
    bool made;
    bool bookmark = false;
    qint64 folderID = 0;
    bool downloadable = true;
  };
  // The shortest accepted lines have 16 fields for paging, 13 for photo books and 11 for lists,
  // each tested with one field less as well. Download needs exactly "OK": "ok" and "OK " still
  // make a book, but one that is not downloadable.
  const Row rows[] = {
      {"16 fields", pagingFields(16), 0, true, false, 0},
      {"18 fields", pagingFields(18), 0, true, true, 0},
      {"19 fields", pagingFields(19), 0, true, true, 42},
      {"15 fields", pagingFields(15), 0, false},
      {"empty book ID", pagingFields(19, 0, ""), 0, false},
      {"empty name", pagingFields(19, 1, ""), 0, false},
      {"book ID of a path", pagingFields(19, 0, "JPNB0000000000/../x"), 0, false},
      {"file name of a path", pagingFields(19, 7, "../book.zkb"), 0, false},
      {"no file name", pagingFields(19, 7, ""), 0, true, true, 42},
      {"lower-case ok", pagingFields(19, 10, "ok"), 0, true, true, 42, false},
      {"OK with a blank", pagingFields(19, 10, "OK "), 0, true, true, 42, false},
      {"photo book", pagingFields(13), 1, true, false, -3},
      {"photo book of 12", pagingFields(12), 1, false},
      {"list of 11", pagingFields(11), 2, true, false, 0},
      {"list of 10", pagingFields(10), 2, false},
      {"list of 19", pagingFields(19), 2, true, true, 42},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::shared_ptr<ZKNTrunkBookImpl> b = row.form == 0 ? ZKNTrunkBookImpl::fromPagingString(row.line)
                                          : row.form == 1
                                              ? ZKNTrunkBookImpl::fromPublishPagingString(row.line)
                                              : ZKNTrunkBookImpl::fromListString(row.line);
    ASSERT_EQ(b != nullptr, row.made);
    if (!b) continue;
    EXPECT_EQ(b->hasBookmark(), row.bookmark);
    EXPECT_EQ(b->folderID(), row.folderID);
    EXPECT_EQ(b->isDownloadable(), row.downloadable);
    EXPECT_EQ(b->bookID(), "JPNB0000000000070000");
  }
  // Photo-book lines: field 8 is not a date, and 9 to 11 are the title.
  auto photo = ZKNTrunkBookImpl::fromPublishPagingString(pagingFields(13, 9, "77"));
  EXPECT_TRUE(photo->buyDate().isNull());
  EXPECT_TRUE(photo->buyDateTime().isNull());
  EXPECT_EQ(photo->titleID(), 77);
  // A list line of 11 fields has not been read to the end; of 12 it may have.
  EXPECT_TRUE(ZKNTrunkBookImpl::fromListString(pagingFields(12, 11, "1"))->isReadFinish());
  EXPECT_FALSE(ZKNTrunkBookImpl::fromListString(pagingFields(11, 11, "1"))->isReadFinish());
  auto paging = ZKNTrunkBookImpl::fromPagingString(pagingFields(19));
  EXPECT_GT(paging->buyDateTimeValue(), 0);
  EXPECT_EQ(ZKNTrunkBookImpl::fromPagingString(pagingFields(19, 8, "2024-01-02"))->buyDateTimeValue(), 0);
  EXPECT_FALSE(paging->isPrivate());
  EXPECT_TRUE(ZKNTrunkBookImpl::fromPagingString(pagingFields(19, 0, "JPN-PHB0000000000001"))->isPrivate());
}

TEST(TrunkBookRecord, Comparators) {
  auto a = book(1, 1, "アア"), b = book(2, 2, "イイ");
  // Same purchase day: by the kana reading, reversed under the reverse order.
  EXPECT_EQ(a->buyDateTimeCompare(*b), ComparisonResult::Ascending);
  EXPECT_EQ(a->reverseBuyDateTimeCompare(*b), ComparisonResult::Descending);
  // Has the same reading as the first book, so the order can come from the date alone: a book
  // without a readable date sorts first, and last under the reverse order.
  auto undated = book(3, 3, "アア", "none");
  EXPECT_EQ(undated->buyDateTimeCompare(*a), ComparisonResult::Ascending);
  EXPECT_EQ(undated->reverseBuyDateTimeCompare(*a), ComparisonResult::Descending);
  ZKNTrunkStack stack;
  stack.addBook(book(4, 4));
  EXPECT_EQ(a->buyDateTimeCompare(stack), ComparisonResult::Descending);
  EXPECT_EQ(a->reverseBuyDateTimeCompare(stack), ComparisonResult::Ascending);
  auto trialLine = trunkserver::sampleBook(5, 0);
  // The 18th character "9" marks a trial book. Two trials compare as the same although their IDs
  // differ, and a trial sorts after an ordinary book.
  trialLine.bookID = "JPNB0000000000000900";
  auto trial = ZKNTrunkBookImpl::fromPagingString(q(trunkserver::pagingLine(trialLine)));
  trialLine.bookID = "JPNB0000000000010900";
  auto trial2 = ZKNTrunkBookImpl::fromPagingString(q(trunkserver::pagingLine(trialLine)));
  EXPECT_EQ(trial->trialCompare(*trial2), ComparisonResult::Same);
  EXPECT_EQ(trial->trialCompare(*a), ComparisonResult::Descending);
  EXPECT_EQ(a->trialCompare(*trial), ComparisonResult::Ascending);
  auto impl = std::static_pointer_cast<ZKNTrunkBookImpl>(a);
  EXPECT_EQ(impl->bookIDCompare(*b), ComparisonResult::Ascending);
  EXPECT_EQ(impl->bookIDCompare(stack), ComparisonResult::Same);
  EXPECT_EQ(impl->titleIDCompare(*b), ComparisonResult::Ascending);
  EXPECT_EQ(impl->titleIDCompare(stack), ComparisonResult::Same);
}

TEST(TrunkSectionAndStack, StackingAndRemoval) {
  ZKNTrunkSection section;
  section.setStacking(true);
  // x, y and z share title 10. Adding y takes x out of its single place and puts both in a new
  // stack at the end, so other moves up from index 1 to 0. z then joins that stack without adding
  // an object.
  auto x = book(1, 10), other = book(2, 20), y = book(3, 10), z = book(4, 10);
  section.addBook(x);
  section.addBook(other);
  section.addBook(y);
  // The second book of a title makes a stack of two at the end.
  ASSERT_EQ(section.numberOfObjects(), 2u);
  EXPECT_EQ(section.objectAtIndex(0), other);
  auto stack = ZKNAsTrunkStack(section.objectAtIndex(1));
  ASSERT_TRUE(stack);
  EXPECT_EQ(stack->books(), (ZKNTrunkStack::Books{x, y}));
  EXPECT_EQ(stack->bookName(), x->volumeTitle());
  section.addBook(z);
  EXPECT_EQ(stack->numberOfBooks(), 3u);
  EXPECT_EQ(section.numberOfBooks(), 4u);
  EXPECT_EQ(section.numberOfObjects(), 2u);
  EXPECT_EQ(section.bookWithBookID(z->bookID()), z);
  // The name stays when a book goes, and follows the first book on sorting.
  EXPECT_TRUE(section.removeBook(x.get()));
  EXPECT_EQ(stack->bookName(), x->volumeTitle());
  stack->sortBooks();
  EXPECT_EQ(stack->bookName(), y->volumeTitle());
  // Two to one: the last book takes the stack's place; a stranger changes nothing.
  section.removeBook(y.get());
  EXPECT_EQ(section.objectAtIndex(1), z);
  // x left the section earlier, yet the answer is still true. The result therefore does not tell
  // whether a book was removed; the unchanged object count does.
  EXPECT_TRUE(section.removeBook(x.get()));
  EXPECT_EQ(section.numberOfObjects(), 2u);
  EXPECT_EQ(section.objectAtIndex(2), nullptr);
  EXPECT_EQ(stack->bookAtIndex(5), nullptr);
  EXPECT_FALSE(stack->isSelectedAtIndex(5));
  // The last book of a stack takes the stack with it.
  ZKNTrunkSection two;
  two.setStacking(true);
  two.addBook(x);
  two.addBook(y);
  auto pair = ZKNAsTrunkStack(two.objectAtIndex(0));
  // Taking x out through the stack itself bypasses the section, which goes on holding a stack of
  // one. Removing y through the section then empties that stack, and it must go too. Removal
  // through the section alone would have put y in the stack's place first.
  pair->removeBook(x.get());
  two.removeBook(y.get());
  EXPECT_EQ(two.numberOfObjects(), 0u);
  EXPECT_TRUE(two.books().empty());
}

TEST(TrunkSectionAndStack, SortingSelectionAndOrder) {
  ZKNTrunkSection section;
  section.setStacking(true);
  section.setSortOrder(7);
  // b1 and b0 share title 3 and arrive in the wrong order. Sorting has to order the stack's books
  // before the section's objects: with "イ1" in front, the stack lands between "ア" and "ウ".
  auto c = book(1, 1, "ウ"), a = book(2, 2, "ア"), b1 = book(3, 3, "イ2"), b0 = book(4, 3, "イ1");
  for (const auto& b : {c, a, b1, b0}) section.addBook(b);
  section.sortBooks();  // no such order: insertion order, but the stack learns it
  EXPECT_EQ(section.objectAtIndex(0), c);
  auto stack = ZKNAsTrunkStack(section.objectAtIndex(2));
  ASSERT_TRUE(stack);
  EXPECT_EQ(stack->sortOrder(), 7);
  section.setSortOrder(0);
  section.sortBooks();
  EXPECT_EQ(section.objectAtIndex(0), a);
  EXPECT_EQ(section.objectAtIndex(1), stack);  // "イ1" of its first book after sorting
  EXPECT_EQ(stack->books().front(), b0);
  EXPECT_EQ(section.objectAtIndex(2), c);

  EXPECT_TRUE(section.selectedBooks().empty());
  // Selecting a stack selects its books, returned in their sorted order. selectAll and deselectAll
  // answer whether something changed, so a repeated call gives false.
  stack->setSelected(true);
  EXPECT_EQ(section.selectedBooks(), (ZKNTrunkSection::Books{b0, b1}));
  EXPECT_TRUE(section.selectAll());
  EXPECT_FALSE(section.selectAll());
  EXPECT_TRUE(section.deselectAll());
  EXPECT_FALSE(section.deselectAll());

  // Order -1 goes last in both directions, so the reverse comparison is not a plain inversion.
  // Orders 0 and 5 do swap.
  ZKNTrunkSection neg, zero, five;
  neg.setOrder(-1);
  five.setOrder(5);
  EXPECT_EQ(neg.orderCompare(zero), ComparisonResult::Descending);
  EXPECT_EQ(neg.reverseOrderCompare(zero), ComparisonResult::Descending);
  EXPECT_EQ(zero.orderCompare(neg), ComparisonResult::Ascending);
  EXPECT_EQ(zero.reverseOrderCompare(neg), ComparisonResult::Ascending);
  EXPECT_EQ(zero.orderCompare(five), ComparisonResult::Ascending);
  EXPECT_EQ(zero.reverseOrderCompare(five), ComparisonResult::Descending);
}

// Counts the folder's change notifications.
struct Changes {
  // The observer is tied to one folder, so notifications of other folders do not count. Its block
  // holds this, so a Changes object must not be moved.
  int count = 0;
  platform::NotificationObserver token;
  explicit Changes(const ZKNTrunkFolderImpl& folder)
      : token(platform::NotificationCenter::defaultCenter().addObserverForName(
            ZKNTrunkFolderNumberOfBooksChangedNotification, &folder, [this](const auto&) { ++count; })) {}
};

// Puts every book whose kana reading starts with "-" nowhere.
struct PickyFilter : ZKNSectionFilter {
  // A null section leaves the book unfiled. The empty reading is tested before at(0), which needs
  // at least one character, and gets order -1.
  std::shared_ptr<ZKNSectionInfo> sectionInfoForValue(const QVariant& value) const override {
    const QString s = value.toString();
    if (s.startsWith(u'-')) return nullptr;
    return std::make_shared<ZKNSectionInfo>(s.left(1), s.left(1), s.isEmpty() ? -1 : s.at(0).unicode());
  }
};

TEST(TrunkFolder, LinesIdentityAndSettings) {
  EXPECT_FALSE(ZKNTrunkFolderImpl::fromString("1\tname\t3"));
  auto f = ZKNTrunkFolderImpl::fromString("12\tComics\t30\t2\textra");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->identifier(), 12);
  EXPECT_EQ(f->name(), "Comics");
  EXPECT_EQ(f->bookCount(), 30u);
  EXPECT_EQ(f->numberOfBooks(), 30u);
  EXPECT_EQ(f->displayOrder(), 2);
  EXPECT_TRUE(f->isEqual(*ZKNTrunkFolderImpl::fromString("12\tOther\t0\t9")));
  EXPECT_EQ(ZKNTrunkFolderImpl::fromString("12\tx\t-5\t0")->bookCount(), 0u);

  // These folder IDs do not stack: the request is accepted without effect. Folder -1 below does
  // stack, so a negative ID is not the rule.
  for (qint32 id : {9999, -2, -3, -9999}) {
    ZKNTrunkFolderImpl folder(id);
    folder.setStacking(true);
    EXPECT_FALSE(folder.isStacking()) << id;
  }
  ZKNTrunkFolderImpl all(-1);
  Changes changes(all);
  all.setStacking(false);
  EXPECT_EQ(changes.count, 0);  // same value: no re-filing
  all.setStacking(true);
  EXPECT_EQ(changes.count, 1);  // re-filing empties (and adds nothing)

  all.setSortOrder(3);
  all.prepareUpdateBooks();
  EXPECT_EQ(all.valueKey(), "writerNameKana");
  EXPECT_FALSE(all.ascending());
  auto filter = all.filter();
  // Orders 3 and 6 use the same value key, so the filter object is kept, as the pointer comparison
  // shows. Order 4 changes the key and needs another filter.
  all.setSortOrder(6);
  all.prepareUpdateBooks();
  EXPECT_EQ(all.filter(), filter);
  EXPECT_EQ(all.valueKey(), "writerNameKana");
  all.setSortOrder(4);
  all.prepareUpdateBooks();
  EXPECT_EQ(all.valueKey(), "buyDateTime");
  EXPECT_TRUE(all.ascending());
  EXPECT_NE(all.filter(), filter);
}

TEST(TrunkFolder, FillingAndEmptying) {
  ZKNTrunkFolderImpl folder(0);
  folder.setSortOrder(0);
  folder.prepareUpdateBooks();
  // Set after prepareUpdateBooks, which chooses a filter for the sort order itself.
  folder.setFilter(std::make_shared<PickyFilter>());
  folder.setStacking(true);
  Changes changes(folder);
  // By their readings these go to section A, section B, nowhere, and Z. The last one shares title
  // 10 with the first, though, and the title wins: it joins that book's stack in section A and no
  // section Z appears.
  auto a = book(1, 10, "A1"), b = book(2, 20, "B1"), lost = book(3, 30, "-x"), a2 = book(4, 10, "Z9");
  folder.addBooks({a, b, lost});
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(folder.numberOfSections(), 2u);
  EXPECT_EQ(folder.numberOfBooks(), 2u);  // the book without a section is left out
  EXPECT_EQ(folder.bookWithBookID(lost->bookID()), nullptr);
  // The same title in another section's place joins the book's stack.
  folder.addBooks({a2});
  EXPECT_EQ(folder.numberOfSections(), 2u);
  auto stack = folder.trunkStackWithTitleID(10);
  ASSERT_TRUE(stack);
  EXPECT_EQ(stack->numberOfBooks(), 2u);
  EXPECT_EQ(folder.numberOfBooks(), 3u);
  EXPECT_EQ(folder.indexPathForObject(stack.get()), (platform::IndexPath{0, 0}));
  EXPECT_EQ(folder.objectAtIndexPath({1, 0}), b);
  EXPECT_EQ(folder.sectionTitleAtSection(1), "B");
  EXPECT_EQ(folder.sectionAtSection(-1), nullptr);
  EXPECT_EQ(folder.sectionAtSection(2), nullptr);
  EXPECT_TRUE(folder.sectionTitleAtSection(2).isNull());
  EXPECT_EQ(folder.numberOfObjectsAtSection(9), 0u);
  EXPECT_EQ(folder.sectionWithTitle(QString()), nullptr);
  EXPECT_EQ(folder.indexPathForObject(lost.get()).length(), 0u);

  EXPECT_TRUE(folder.selectedBooks().empty());
  folder.setSelectedAtIndexPath(true, {0, 0});
  EXPECT_TRUE(folder.isSelectedAtIndexPath({0, 0}));
  EXPECT_FALSE(folder.isSelectedAtIndexPath({5, 0}));
  EXPECT_EQ(folder.selectedBooks().size(), 2u);
  EXPECT_TRUE(folder.deselectAll());

  folder.addBooks({});
  EXPECT_EQ(changes.count, 2);  // nothing for an empty page
  folder.setBookCount(99);
  // Removal sets the count anew from the books held: of a, b and a2 two are left, and the 99 is
  // overwritten. removeAllBooks below empties the listing but keeps this count, so numberOfBooks
  // still answers 2 while books() is empty.
  folder.removeBooks({b});
  EXPECT_EQ(folder.numberOfSections(), 1u);  // its section went with it
  EXPECT_EQ(folder.bookCount(), 2u);
  EXPECT_EQ(changes.count, 3);
  folder.removeAllBooks();
  EXPECT_EQ(changes.count, 4);
  EXPECT_EQ(folder.bookCount(), 2u);
  EXPECT_EQ(folder.numberOfBooks(), 2u);
  EXPECT_TRUE(folder.books().empty());

  // The search folder keeps one section and no filter.
  ZKNTrunkFolderImpl search(ZKNTrunkFolderImpl::SearchFolderID);
  search.addBooks({a, b, lost});
  EXPECT_EQ(search.numberOfSections(), 1u);
  EXPECT_EQ(search.numberOfBooks(), 3u);
}

// Random pages of books with equal and missing times, stacking on and off,
// every order: the listing keeps every filed book once, in sorted sections.
TEST(TrunkFolder, RandomMixesSortWithoutFault) {
  // The fixed seed makes each run draw the same books, so a failing round can be repeated.
  std::mt19937 random(67);
  const char* kana[] = {"ア", "イ", "カ", "サ", "タ", "ナ", "ハ", "マ", "abc", ""};
  const char* dates[] = {"2024/01/02", "2024/01/02", "2023/12/31", "none", "", "2025/06/07"};
  for (int round = 0; round < 24; ++round) {
    ZKNTrunkFolderImpl folder(round % 3 == 0 ? -1 : 5);
    folder.setSortOrder(round % 6);
    folder.setStacking(round % 2 == 0);
    folder.prepareUpdateBooks();
    std::set<QString> ids;
    for (int page = 0; page < 4; ++page) {
      ZKNTrunkFolderImpl::Books books;
      for (int i = 0; i < 60; ++i) {
        // Numbers stay unique because i is below 60 and pages are 100 apart: round 2, page 3, book
        // 5 gives 2305. With eight titles for 240 books, many books share one.
        const long long n = round * 1000 + page * 100 + i;
        books.push_back(book(n, random() % 8, std::string(kana[random() % 10]) + std::to_string(random() % 3),
                             dates[random() % 6]));
        ids.insert(books.back()->bookID());
      }
      folder.addBooks(books);
    }
    // Rounds 1, 5, 9 and so on start without stacking, so this switches it on and re-files a
    // folder that is already full.
    if (round % 4 == 1) folder.setStacking(!folder.isStacking());
    SCOPED_TRACE(round);
    std::set<QString> listed;
    for (const auto& b : folder.books()) EXPECT_TRUE(listed.insert(b->bookID()).second);
    EXPECT_EQ(listed, ids);
    EXPECT_EQ(folder.numberOfBooks(), ids.size());
    for (const auto& section : folder.sections()) {
      // Sorts a copy once more by the section's own order. An unchanged result shows that the
      // objects were already sorted and that ties are not reshuffled.
      auto objects = section->objects();
      ZKNSortTiles(objects, section->sortOrder());
      EXPECT_EQ(objects, section->objects());
    }
  }
}

}  // namespace
