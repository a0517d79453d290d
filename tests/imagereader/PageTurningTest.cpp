#include <gtest/gtest.h>

#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/support/ReaderFixtures.h"

using readertest::bookSpec;
using readertest::makeReaderBook;

namespace {

constexpr quint64 none = ZKBookWindowController::NotFound;

QString bookID(int n) {
  return QStringLiteral("TURN%1").arg(n, 16, 10, QLatin1Char('0'));
}

// A window on a book, without a document, at a page and layout.
struct Turner {
  std::unique_ptr<ZKBookWindowController> wc;
  Turner(int id, int pages, std::set<int> hidden, quint64 layout, int navigations = 0) {
    readertest::ReaderBookSpec spec = bookSpec(pages, u"R", std::move(hidden));
    spec.navigations = navigations;
    auto book = makeReaderBook(bookID(id), spec);
    EXPECT_TRUE(book);
    ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", qint64(layout)}},
                                                         book->bookID());
    wc = std::make_unique<ZKBookWindowController>(book);
    wc->loadContents();
  }
  ZKBookWindowController* operator->() const { return wc.get(); }
};

}  // namespace

TEST(PageTurning, CommandsFollowTheLayoutsTable) {
  enum Op { Next, Previous };
  struct Case {
    quint64 layout;
    int pages;
    std::set<int> hidden;
    quint64 from, step;
    Op op;
    quint64 to, toStep;
  };
  const Case cases[] = {
      // Single page: hidden pages 3 and 4 are skipped both ways.
      {0, 8, {3, 4}, 2, 0, Next, 5, 0},
      {0, 8, {3, 4}, 5, 0, Previous, 2, 0},
      {0, 8, {}, 7, 0, Next, 7, 0},
      {0, 8, {}, 0, 0, Previous, 0, 0},
      {2, 8, {1}, 0, 0, Next, 2, 0},
      {3, 8, {1}, 2, 0, Previous, 0, 0},
      // The last pages hidden: no further visible page, nothing moves.
      {0, 8, {6, 7}, 5, 0, Next, 5, 0},
      // Double: spreads (1, 2), (3, 4), ...; hidden pages are not skipped.
      {4, 8, {}, 0, 0, Next, 1, 0},
      {4, 8, {}, 1, 0, Next, 3, 0},
      {4, 8, {}, 2, 0, Next, 3, 0},
      {4, 8, {3}, 2, 0, Next, 3, 0},
      {4, 8, {}, 3, 0, Previous, 1, 0},
      {4, 8, {}, 4, 0, Previous, 1, 0},
      {4, 8, {}, 2, 0, Previous, 0, 0},
      {4, 8, {}, 1, 0, Previous, 0, 0},
      {4, 8, {}, 6, 0, Previous, 3, 0},
      {4, 2, {}, 0, 0, Next, 1, 0},
      {4, 2, {}, 1, 0, Next, 1, 0},
      // Two-step: the second half first, then the next page's first half.
      {1, 6, {}, 2, 0, Next, 2, 1},
      {1, 6, {}, 2, 1, Next, 3, 0},
      {1, 6, {}, 5, 1, Next, 5, 1},
      {1, 6, {}, 5, 1, Previous, 5, 0},
      {1, 6, {}, 5, 0, Previous, 4, 1},
      {1, 6, {}, 0, 0, Previous, 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    Turner t(n++, c.pages, c.hidden, c.layout);
    t->setIndex(c.from);
    t->bookView()->setStep(c.step);
    if (c.op == Next) t->goNextPage();
    else t->goPreviousPage();
    EXPECT_EQ(t->index(), c.to) << "case " << n - 1;
    EXPECT_EQ(t->bookView()->step(), c.toStep) << "case " << n - 1;
  }
}

TEST(PageTurning, CanGoAnswersWhetherTheCommandMoves) {
  struct Case {
    quint64 layout;
    int pages;
    std::set<int> hidden;
    quint64 from, step;
  };
  // Every layout, both ends, hidden runs at either end, a 2- and a 4-page book.
  const Case cases[] = {
      {0, 8, {}, 0, 0},     {0, 8, {}, 7, 0},     {0, 8, {6, 7}, 5, 0}, {0, 8, {0, 1}, 2, 0}, {0, 8, {3, 4}, 2, 0},
      {2, 1, {}, 0, 0},     {3, 3, {1}, 0, 0},    {4, 2, {}, 0, 0},     {4, 2, {}, 1, 0},     {4, 4, {}, 2, 0},
      {4, 4, {}, 3, 0},     {4, 4, {0}, 1, 0},    {4, 8, {}, 0, 0},     {4, 8, {}, 7, 0},     {1, 3, {}, 2, 0},
      {1, 3, {}, 2, 1},     {1, 3, {}, 0, 0},     {1, 3, {2}, 1, 1},
  };
  int n = 100;
  for (const Case& c : cases) {
    for (bool forward : {true, false}) {
      Turner t(n++, c.pages, c.hidden, c.layout);
      t->setIndex(c.from);
      t->bookView()->setStep(c.step);
      const bool said = forward ? t->canGoNextPage() : t->canGoPreviousPage();
      const quint64 index = t->index(), step = t->bookView()->step();
      if (forward) t->goNextPage();
      else t->goPreviousPage();
      const bool moved = t->index() != index || t->bookView()->step() != step;
      EXPECT_EQ(said, moved) << "layout " << c.layout << " pages " << c.pages << " from " << c.from << " step "
                             << c.step << (forward ? " next" : " previous");
    }
  }
}

TEST(PageTurning, AdjustedIndexAndReadEnd) {
  Turner t(200, 8, {0, 3, 4, 7}, 0);
  EXPECT_EQ(t->adjustedIndex(0, true), 1u);
  EXPECT_EQ(t->adjustedIndex(0, false), 1u);
  EXPECT_EQ(t->adjustedIndex(3, true), 5u);
  EXPECT_EQ(t->adjustedIndex(4, false), 2u);
  EXPECT_EQ(t->adjustedIndex(7, true), 6u);  // nothing later: the last visible before
  EXPECT_EQ(t->readEndIndex(), 6u);
  EXPECT_EQ(t->nextVisibleIndex(6), none);
  EXPECT_EQ(t->previousVisibleIndex(1), none);
  EXPECT_EQ(t->previousVisibleIndex(0), none);
  EXPECT_EQ(t->previousVisibleIndex(none), 6u);  // an index past the book looks from its end

  Turner spreads(201, 8, {0, 3}, 4);
  EXPECT_EQ(spreads->adjustedIndex(0, false), 1u);  // page 0 hidden counts in the double layout too
  EXPECT_EQ(spreads->adjustedIndex(3, true), 3u);   // other hidden pages do not

  Turner all(202, 3, {0, 1, 2}, 0);
  EXPECT_EQ(all->adjustedIndex(0, true), none);
  EXPECT_EQ(all->readEndIndex(), none);
  // With nowhere visible to go a hidden page itself is taken.
  all->setIndex(1);
  EXPECT_TRUE(all->canGoNextPage());
  all->goNextPage();
  EXPECT_EQ(all->index(), 2u);
}

TEST(PageTurning, NoPagesAndUnknownLayoutsMoveNothing) {
  ZKBookWindowController empty(nullptr);
  empty.loadContents();
  EXPECT_EQ(empty.index(), 0u);
  empty.goNextPage();
  empty.goPreviousPage();
  EXPECT_EQ(empty.index(), 0u);
  EXPECT_FALSE(empty.canGoNextPage());
  EXPECT_FALSE(empty.canGoPreviousPage());
  EXPECT_EQ(empty.readEndIndex(), none);

  Turner t(300, 6, {}, 0);
  t->setIndex(2);
  t->bookView()->setPageLayout(7);
  t->goNextPage();
  EXPECT_EQ(t->index(), 2u);
  EXPECT_FALSE(t->canGoNextPage());
  EXPECT_FALSE(t->canGoPreviousPage());
}

TEST(PageTurning, NavigationModeUsesTheNavigationCountAndSkipsNothing) {
  Turner t(400, 8, {1, 2}, 0, 3);
  ASSERT_EQ(t->bookView()->numberOfNavigations(), 3u);
  t->bookView()->setNavigating(true);
  t->setIndex(0);
  t->goNextPage();
  EXPECT_EQ(t->index(), 1u);
  EXPECT_EQ(t.wc->book()->page(), "0");  // navigation pages are not stored as the reading page
  t->goNextPage();
  t->goNextPage();
  EXPECT_EQ(t->index(), 2u);
  EXPECT_FALSE(t->canGoNextPage());
  // A navigation page shows the addendum's picture.
  const QImage image = t->bookView()->imageForBounds();
  EXPECT_EQ(readertest::pageShown(image.pixelColor(image.width() / 2, image.height() / 2), 11), 8 + 2);

  Turner d(401, 8, {}, 4, 4);
  d->bookView()->setNavigating(true);
  d->setIndex(0);
  EXPECT_FALSE(d->canGoPreviousPage());
  d->setIndex(1);
  EXPECT_TRUE(d->canGoPreviousPage());  // the command goes to 0, so the answer says so
  d->setIndex(2);
  d->goNextPage();
  EXPECT_EQ(d->index(), 3u);
  EXPECT_FALSE(d->canGoNextPage());
}
