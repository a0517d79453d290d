#include <gtest/gtest.h>

#include <random>

#include "LibraryFixtures.h"
#include "library/ZKNBookSection.h"
#include "library/ZKNBookStack.h"

using namespace libtest;

namespace {

std::shared_ptr<ZKNBookStack> stackOf(qint64 sortOrder, std::initializer_list<ZKNShelfTilePtr> items) {
  auto s = std::make_shared<ZKNBookStack>();
  s->setSortOrder(sortOrder);
  for (const auto& i : items) s->addBook(i);
  return s;
}

QStringList idsOf(const std::vector<ZKNShelfTilePtr>& list) {
  QStringList ids;
  for (const auto& t : list) ids << t->bookID();
  return ids;
}

}  // namespace

TEST(BookStack, FirstBookIsCopiedAndReplacementPosted) {
  BookFactory f;
  Recorder replaced(ZKNBookStackFirstBookReplacedNotification);
  auto a = f.book(1, QStringLiteral("ア"), 7);
  a->setWriterName(QStringLiteral("W"));
  a->setWriterNameKana(QStringLiteral("ダブリュ"));
  a->setOpenedTime(12.5);
  a->setBuyDate(QStringLiteral("2026/01/01"));
  a->setBuyDateTime(100.0);
  ZKNBookStack s;
  s.addBook(a);
  EXPECT_EQ(replaced.count(), 0u);
  EXPECT_EQ(s.bookID(), a->bookID());
  EXPECT_EQ(s.bookName(), QStringLiteral("volume 1"));
  EXPECT_EQ(s.bookNameKana(), QStringLiteral("ア"));
  EXPECT_EQ(s.writerName(), QStringLiteral("W"));
  EXPECT_EQ(s.writerNameKana(), QStringLiteral("ダブリュ"));
  EXPECT_EQ(s.titleID(), 7);
  EXPECT_EQ(s.openedTime().toDouble(), 12.5);
  EXPECT_EQ(s.buyDate(), QStringLiteral("2026/01/01"));
  EXPECT_EQ(s.buyDateTimeValue(), 100.0);

  // Posted even though the new book sorts behind the first.
  s.addBook(f.book(2, QStringLiteral("イ"), 7));
  EXPECT_EQ(replaced.count(), 1u);
  EXPECT_EQ(s.bookID(), a->bookID());
}

TEST(BookStack, TrialVolumesGoLastInEveryOrder) {
  BookFactory f;
  auto trial = f.book(1, QStringLiteral("ア"), 7, ZKNBookStateLocal, true);
  auto b = f.book(2, QStringLiteral("イ"), 7);
  auto c = f.book(3, QStringLiteral("ウ"), 7);
  auto s = stackOf(0, {c, trial, b});
  EXPECT_EQ(idsOf(s->books()), (QStringList{b->bookID(), c->bookID(), trial->bookID()}));
  EXPECT_EQ(s->bookName(), QStringLiteral("volume 2"));

  // Opening-time order: insertion order apart from the trial pass.
  auto s7 = stackOf(7, {c, trial, b});
  EXPECT_EQ(idsOf(s7->books()), (QStringList{c->bookID(), b->bookID(), trial->bookID()}));
}

TEST(BookStack, RemovingPostsAndKeepsNames) {
  BookFactory f;
  auto a = f.book(1, QStringLiteral("ア"), 7), b = f.book(2, QStringLiteral("イ"), 7);
  auto s = stackOf(0, {a, b});
  Recorder changed(ZKNBookStackNumberOfBooksChangedNotification);
  s->removeBook(f.book(9, QStringLiteral("x"), 7).get());  // not held
  EXPECT_EQ(changed.count(), 0u);
  s->removeBook(a.get());
  EXPECT_EQ(s->bookName(), QStringLiteral("volume 2"));
  s->removeBook(b.get());
  EXPECT_EQ(changed.count(), 2u);
  EXPECT_EQ(s->numberOfBooks(), 0u);
  EXPECT_EQ(s->bookName(), QStringLiteral("volume 2"));
  EXPECT_EQ(s->bookNameKana(), QStringLiteral("ア"));
}

TEST(BookStack, CloudBadgeDownloadsAndSelection) {
  BookFactory f;
  auto local = [&](int n, quint16 state) { return f.book(n, QStringLiteral("ア"), 7, state); };
  struct Case {
    std::vector<ZKNShelfTilePtr> items;
    quint16 icon;
  } cases[] = {
      {{local(1, 3), local(2, 3), trunkBook(3, QStringLiteral("ア"), 7)}, 2},
      {{local(4, 4), trunkBook(5, QStringLiteral("ア"), 7)}, 1},
      {{local(6, 3), local(7, 3)}, 0},
      {{}, 0},
  };
  for (const auto& c : cases) {
    ZKNBookStack s;
    s.setSortOrder(99);
    for (const auto& i : c.items) s.addBook(i);
    EXPECT_EQ(s.cloudIconType(), c.icon);
  }

  auto up = local(8, 4);
  auto trunk = trunkBook(9, QStringLiteral("イ"), 7);
  auto s = stackOf(99, {up, trunk});
  EXPECT_FALSE(s->selectAllLocal());
  EXPECT_TRUE(s->isSelected());
  EXPECT_FALSE(up->isSelected());
  EXPECT_FALSE(trunk->isSelected());
  EXPECT_TRUE(s->localBookIDArray() == QStringList{up->bookID()});
  EXPECT_TRUE(stackOf(0, {trunk})->localBookIDArray().isEmpty());
  EXPECT_TRUE(s->containsCloudBook());
  EXPECT_FALSE(s->containsDownloadingBooks());

  // The first trunk-room book stops the walk.
  auto w = local(10, 2);
  EXPECT_FALSE(stackOf(99, {trunkBook(11, QStringLiteral("ア"), 7), w})->areDownloadingAllBooks());
  EXPECT_TRUE(stackOf(99, {local(12, 3), w})->areDownloadingAllBooks());

  // First images only from a local first item; the URL from either kind.
  auto t = trunkBook(13, QStringLiteral("ア"), 7);
  t->url = QStringLiteral("http://x/c.jpg");
  auto ts = stackOf(99, {t});
  EXPECT_TRUE(ts->firstThumbnailImage().isNull());
  EXPECT_EQ(ts->firstThumbnailURL(), QStringLiteral("http://x/c.jpg"));

  // A book joining a selected stack takes its flag.
  auto sel = stackOf(99, {local(14, 3)});
  sel->setSelected(true);
  auto joined = local(15, 3);
  sel->addBook(joined);
  EXPECT_TRUE(joined->isSelected());
  EXPECT_TRUE(sel->deselectAll());
  EXPECT_FALSE(sel->deselectAll());
  sel->setSelected(true, 1);
  sel->updateSelection();
  EXPECT_TRUE(sel->isSelected());
}

TEST(BookStack, PurchaseTimeComparisonsWithoutTimes) {
  ZKNBookStack a, b;
  EXPECT_EQ(a.buyDateTimeCompare(b), platform::ComparisonResult::Ascending);
  EXPECT_EQ(b.buyDateTimeCompare(a), platform::ComparisonResult::Ascending);
  EXPECT_EQ(a.reverseBuyDateTimeCompare(b), platform::ComparisonResult::Descending);
  b.setBuyDateTime(5.0);
  EXPECT_EQ(b.buyDateTimeCompare(a), platform::ComparisonResult::Descending);
  EXPECT_EQ(b.reverseBuyDateTimeCompare(a), platform::ComparisonResult::Ascending);
  EXPECT_EQ(a.titleIDCompare(b), platform::ComparisonResult::Same);
}

TEST(BookSection, StackingFormsGrowsAndDissolvesStacks) {
  BookFactory f;
  Recorder grown(ZKNBookStackNumberOfBooksChangedNotification);
  Recorder removed(ZKNBookSectionStackRemovedNotification);
  ZKNBookSection s;
  s.setStacking(true);
  auto a = f.book(1, QStringLiteral("ア"), 7), b = f.book(2, QStringLiteral("イ"), 7), c = f.book(3, QStringLiteral("ウ"), 7);
  s.addBook(a);
  s.addBook(b);
  ASSERT_NE(s.stackWithTitleID(7), nullptr);
  EXPECT_EQ(s.stackWithTitleID(7)->numberOfBooks(), 2u);
  EXPECT_EQ(grown.count(), 0u);  // formed, not grown
  s.addBook(c);
  EXPECT_EQ(grown.count(), 1u);
  EXPECT_EQ(s.numberOfObjects(), 1u);
  EXPECT_EQ(s.numberOfBooks(), 3u);
  EXPECT_TRUE(s.containsBook(c.get()));
  EXPECT_EQ(s.bookWithBookID(c->bookID()), c);

  grown.clear();
  s.removeBook(c.get());
  s.removeBook(a.get());  // one left: the book takes the stack's place
  EXPECT_EQ(removed.count(), 1u);
  ASSERT_EQ(s.numberOfObjects(), 1u);
  EXPECT_EQ(s.objectAtIndex(0), b);
  EXPECT_EQ(s.stackWithTitleID(7), nullptr);
  EXPECT_EQ(s.bookWithTitleID(7), b);
  s.addBook(a);  // and stacks again with a later book of the title
  ASSERT_NE(s.stackWithTitleID(7), nullptr);

  s.removeBook(a.get());
  s.removeBook(b.get());
  EXPECT_EQ(s.numberOfObjects(), 0u);
  EXPECT_EQ(s.bookWithTitleID(7), nullptr);
  EXPECT_TRUE(s.removeBook(a.get()));  // not held: still YES

  // The last book of a stack of one (only through its own remove).
  ZKNBookSection t;
  t.setStacking(true);
  t.addBook(a);
  t.addBook(b);
  auto stack = t.stackWithTitleID(7);
  stack->removeBook(a.get());
  removed.clear();
  t.removeBook(b.get());
  EXPECT_EQ(removed.count(), 1u);
  EXPECT_EQ(t.numberOfObjects(), 0u);
  EXPECT_EQ(t.stackWithTitleID(7), nullptr);
}

TEST(BookSection, WithoutStackingOrTitleBooksStayApart) {
  BookFactory f;
  ZKNBookSection plain;
  for (int n = 1; n <= 3; ++n) plain.addBook(f.book(n, QStringLiteral("ア"), 7));
  EXPECT_EQ(plain.numberOfObjects(), 3u);
  EXPECT_EQ(plain.stackWithTitleID(7), nullptr);
  EXPECT_EQ(plain.bookWithTitleID(7), nullptr);

  ZKNBookSection stacking;
  stacking.setStacking(true);
  stacking.addBook(f.book(4, QStringLiteral("ア")));
  stacking.addBook(f.book(5, QStringLiteral("イ")));
  EXPECT_EQ(stacking.numberOfObjects(), 2u);
  EXPECT_EQ(stacking.findRemoveBookWithBook(f.book(6, QStringLiteral("ウ"))), nullptr);

  // Title ID 0 means no title: local and trunk-room books of 0 stay apart
  // and offer no partner.
  ZKNBookSection zeros;
  zeros.setStacking(true);
  auto zeroA = f.book(20, QStringLiteral("ア"), 0), zeroB = f.book(21, QStringLiteral("ア"), 0);
  zeros.addBook(zeroA);
  zeros.addBook(zeroB);
  zeros.addBook(trunkBook(22, QStringLiteral("ア"), 0));
  EXPECT_EQ(zeros.numberOfObjects(), 3u);
  EXPECT_EQ(zeros.numberOfBooks(), 3u);
  EXPECT_EQ(zeros.stackWithTitleID(0), nullptr);
  EXPECT_EQ(zeros.bookWithTitleID(0), nullptr);
  EXPECT_EQ(zeros.findRemoveBookWithBook(f.book(23, QStringLiteral("ア"), 0)), nullptr);
  EXPECT_TRUE(zeros.removeBook(zeroA.get()));
  EXPECT_EQ(zeros.numberOfObjects(), 2u);

  // A partner found by the folder: the new book first, the lone one second.
  auto lone = f.book(7, QStringLiteral("カ"), 3);
  stacking.addBook(lone);
  Recorder grown(ZKNBookStackNumberOfBooksChangedNotification);
  auto stack = stacking.findRemoveBookWithBook(f.book(8, QStringLiteral("キ"), 3));
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(grown.count(), 1u);
  EXPECT_FALSE(stacking.containsObject(lone.get()));
  EXPECT_EQ(stacking.indexOfObject(lone.get()), platform::NotFound);
  EXPECT_EQ(stack->indexOfBook(lone.get()), 0);  // the stack keeps its own order
  EXPECT_EQ(stack->indexOfBook(stack.get()), platform::NotFound);
  EXPECT_TRUE(stacking.containsObject(stack.get()));
}

TEST(BookSection, SortingKeepsOpeningOrderAndSortsStacks) {
  BookFactory f;
  ZKNBookSection s;
  s.setStacking(true);
  s.setSortOrder(6);
  auto x = f.book(1, QStringLiteral("ウ")), y = f.book(2, QStringLiteral("ア"));
  auto v2 = f.book(3, QStringLiteral("イ2"), 9), v1 = f.book(4, QStringLiteral("イ1"), 9);
  for (const auto& b : {x, y, v2, v1}) s.addBook(b);
  auto stack = s.stackWithTitleID(9);
  stack->setBooks({v2, v1});
  s.sortBooks();
  EXPECT_EQ(s.objectAtIndex(0), x);
  EXPECT_EQ(s.objectAtIndex(1), y);
  EXPECT_EQ(s.objectAtIndex(2), stack);
  // Inside the stack the kana order of 6 is no order: only the trial pass.
  s.setSortOrder(0);
  s.sortBooks();
  EXPECT_EQ(s.objectAtIndex(0), y);
  EXPECT_EQ(s.objectAtIndex(1), stack);
  EXPECT_EQ(stack->bookAtIndex(0), v1);
}

TEST(BookSection, OrderingAndSelection) {
  std::vector<std::shared_ptr<ZKNBookSection>> sections;
  for (qint64 order : {4, 0, 2}) {
    sections.push_back(std::make_shared<ZKNBookSection>());
    sections.back()->setOrder(order);
  }
  auto orders = [&] {
    std::vector<qint64> o;
    for (const auto& s : sections) o.push_back(s->order());
    return o;
  };
  ZKNSortSections(sections, true);
  EXPECT_EQ(orders(), (std::vector<qint64>{0, 2, 4}));
  ZKNSortSections(sections, false);
  EXPECT_EQ(orders(), (std::vector<qint64>{4, 2, 0}));
  EXPECT_EQ(sections[0]->orderCompare(*sections[1]), platform::ComparisonResult::Descending);
  EXPECT_EQ(sections[0]->reverseOrderCompare(*sections[1]), platform::ComparisonResult::Ascending);
  ZKNBookSection neg1, neg2;
  neg1.setOrder(-1);
  neg2.setOrder(-2);
  EXPECT_EQ(neg1.reverseOrderCompare(neg2), platform::ComparisonResult::Descending);
  EXPECT_EQ(neg2.reverseOrderCompare(neg1), platform::ComparisonResult::Descending);

  BookFactory f;
  ZKNBookSection s;
  EXPECT_TRUE(s.books().empty());
  EXPECT_TRUE(s.selectedBooks().empty());
  EXPECT_TRUE(s.localBookIDArray().isEmpty());
  auto held = f.book(1, QStringLiteral("ア"), -1, 3), uploaded = f.book(2, QStringLiteral("イ"), -1, 4);
  auto trunk = trunkBook(3, QStringLiteral("ウ"));
  for (const ZKNShelfTilePtr& t : tiles({held, uploaded, trunk})) s.addBook(t);
  EXPECT_TRUE(s.selectAllLocal());
  EXPECT_TRUE(held->isSelected());
  EXPECT_FALSE(uploaded->isSelected());
  EXPECT_FALSE(trunk->isSelected());
  EXPECT_FALSE(s.selectAllLocal());
  EXPECT_TRUE(s.localBookIDArray() == (QStringList{held->bookID(), uploaded->bookID()}));
  EXPECT_TRUE(s.selectAll());
  EXPECT_EQ(s.selectedBooks().size(), 3u);
  EXPECT_TRUE(s.deselectAll());
}

TEST(BookSection, ReplacingKindsInPlace) {
  BookFactory f;
  ZKNBookSection s;
  s.setStacking(true);
  auto t = trunkBook(1, QStringLiteral("ア"), 5);
  auto other = f.book(2, QStringLiteral("イ"));
  s.addBook(t);
  s.addBook(other);
  auto local = f.book(1, QStringLiteral("ア"), 5);
  EXPECT_TRUE(s.replaceTrunkBookWithBook(local));
  EXPECT_EQ(s.objectAtIndex(0), local);
  EXPECT_EQ(s.bookWithTitleID(5), local);
  EXPECT_FALSE(s.replaceTrunkBookWithBook(local));
  EXPECT_TRUE(s.replaceBookWithTrunkBook(t));
  EXPECT_EQ(s.objectAtIndex(0), t);
  EXPECT_EQ(s.trunkBookWithBookID(t->bookID()), t);
}

// Purchase-time orders answer "ascending" for two tiles without a time from
// either side; sorting must still be a consistent, repeatable order.
TEST(ShelfSort, InconsistentComparisonsNeverReachTheSort) {
  BookFactory f;
  std::mt19937 rng(42);
  std::vector<ZKNShelfTilePtr> items;
  const QStringList kana = {QStringLiteral("ア"), QStringLiteral("カ"), QStringLiteral("サ"), QString()};
  for (int n = 0; n < 1000; ++n) {
    auto b = f.book(n, kana[rng() % 4]);
    if (rng() % 3) b->setBuyDateTime(double(rng() % 5));  // many zeros and ties
    items.push_back(b);
  }
  for (qint64 order = 0; order <= 5; ++order) {
    auto first = items, second = items;
    std::shuffle(second.begin(), second.end(), rng);
    ZKNSortTiles(first, order);
    ZKNSortTiles(second, order);
    ASSERT_EQ(idsOf(first), idsOf(second)) << "order " << order;
    // Wherever the three-way function is consistent, the sort agrees with it.
    for (size_t i = 1; i < first.size(); ++i) {
      const auto& a = *first[i - 1];
      const auto& b = *first[i];
      if (order == 4 && a.buyDateTimeValue() != 0 && b.buyDateTimeValue() != 0) {
        ASSERT_NE(a.buyDateTimeCompare(b), platform::ComparisonResult::Descending);
      }
      if (order == 0) {
        ASSERT_NE(a.bookNameKanaCompare(b), platform::ComparisonResult::Descending);
      }
      if (order == 1) {
        ASSERT_NE(a.reverseBookNameKanaCompare(b), platform::ComparisonResult::Descending);
      }
    }
  }
  // A sorted run followed by new tiles sorts as the whole list would.
  for (qint64 order : {0, 4, 5}) {
    auto whole = items;
    ZKNSortTiles(whole, order);
    auto run = std::vector<ZKNShelfTilePtr>(items.begin(), items.begin() + 600);
    ZKNSortTiles(run, order);
    run.insert(run.end(), items.begin() + 600, items.end());
    ZKNSortTiles(run, order);
    ASSERT_EQ(idsOf(run), idsOf(whole)) << "order " << order;
  }
  auto byID = items;
  std::shuffle(byID.begin(), byID.end(), rng);
  ZKNSortTilesByBookID(byID);
  for (size_t i = 1; i < byID.size(); ++i) ASSERT_LT(byID[i - 1]->bookID(), byID[i]->bookID());
  // No purchase time: first ascending, last descending.
  ZKNSortTiles(items, 4);
  EXPECT_EQ(items.front()->buyDateTimeValue(), 0);
  ZKNSortTiles(items, 5);
  EXPECT_EQ(items.back()->buyDateTimeValue(), 0);
}
