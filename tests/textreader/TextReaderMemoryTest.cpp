// The text reader's memory stays flat over books opened and closed in their
// window and pages turned, many times over.

#include <gtest/gtest.h>

#include "BookWindowFixture.h"
#include "support/LiveHeapBytes.h"

using namespace texttest;

namespace {

constexpr qint64 kFlat = 4 * 1024 * 1024;
const FixedPages kAllPages{true, 2, true, true};

}  // namespace

TEST(TextReaderMemory, OpeningAndClosingBooksKeepsNothing) {
  TextWindowEnvironment env;
  // A renderer of its own for each opening, as the real maker gives: the
  // scripted one records every call it gets.
  XmdfRenderer::setRendererMaker(
      [](const std::shared_ptr<Reader>&, platform::Error*) -> std::shared_ptr<XmdfRenderer> {
        return std::make_shared<FakeXmdfRenderer>();
      });
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "plain text" : "QX text book");
    auto book = makeTextBook(textBookID(plain ? "MEMTXT" : "MEMQX", 1), kAllPages, plain);
    ASSERT_TRUE(book);
    const auto growth = zktest::heapGrowth(
        [&] {
          ASSERT_TRUE(env.open(book));
          env.close(book);
        },
        [] { return true; });
    ASSERT_TRUE(growth);
    EXPECT_LT(*growth, kFlat);
  }
}

TEST(TextReaderMemory, PageTurnsKeepNothing) {
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("MEMTURN", 1), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  goToBodyPage(wc, 0);
  int turns = 0;
  const auto growth = zktest::heapGrowth(
      [&] {
        // The scripted renderer's records of the calls grow with each one.
        env.fake->calls.clear();
        env.fake->moveFlags.clear();
        // Back to the start every fifth turn, so that the warm-up goes round
        // once, and before the scripted book's ten pages run out.
        if (++turns % 5 == 0)
          goToBodyPage(wc, 0);
        else
          wc->goNextPage();
        EXPECT_FALSE(wc->bookView()->imageForBounds().isNull());
      },
      [] { return true; });
  ASSERT_TRUE(growth);
  EXPECT_LT(*growth, kFlat);
  env.close(book);
}
