// Which reader commands the menus offer, checked with probe items against
// the reader window in a few situations.

#include <gtest/gtest.h>

#include "foundation/ZKPreferences.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "imagereader/support/PreBookFixture.h"
#include "platform/ui/Menu.h"

using readertest::ReaderEnvironment;

namespace {

// Each value stands for a complete reader set-up, built anew for a row, so rows don't depend on
// one another or on their order.
enum class Situation {
  Page2,         // 8 pages, single layout, page 2, scale 1.5 without fit, loupe off
  SpreadPage2,   // double layout, bookmark on page 1, page 2
  SpreadPage3,   // the same on page 3
  Cover,         // single layout, page 0
  Navigating,    // a navigation document being shown
  LargestSize,   // zknpre with four sizes, the largest in use
  SmallestSize,  // the same, the smallest in use
};

// One expectation: in this situation, an item with this action and tag is on or off. State and
// title are optional extras, checked where a row gives them.
struct Row {
  // Becomes the test's name, so it must be unique in the table and made of letters and digits.
  const char* name;
  Situation situation;
  const char* action;
  // Tells apart items that share an action: for the scale it is a percentage, so 150 matches the
  // stored scale of 1.5, and for the loupe it is the size number.
  qint64 tag;
  bool enabled;
  // No value means the state is not looked at, which differs from 0, where the item must be
  // explicitly unmarked.
  std::optional<int> state;
  const char* title = nullptr;  // a key of the reader's strings
};

// Enabled and marked are independent: while navigating, the index command is off and yet carries a
// mark. For the two-state commands the table holds a marked and an unmarked row, so a constant
// answer can't pass both.
const Row kRows[] = {
    {"ScaleOfTag150IsMarked", Situation::Page2, "selectScale:", 150, true, 1},
    {"ScaleOfTag100IsNot", Situation::Page2, "selectScale:", 100, true, 0},
    {"FitIsOffAndAvailable", Situation::Page2, "setPageFitAll:", 0, true, 0},
    {"SingleLayoutIsMarked", Situation::Page2, "setPageLayoutSingle:", 0, true, 1},
    {"DoubleLayoutIsNot", Situation::Page2, "setPageLayoutDouble:", 0, true, 0},
    {"ZknxHasNoDefaultSize", Situation::Page2, "defaultFontSize:", 0, false, std::nullopt},
    {"ZknxHasNoLargerSize", Situation::Page2, "upFontSize:", 0, false, std::nullopt},
    {"ZknxHasNoSmallerSize", Situation::Page2, "downFontSize:", 0, false, std::nullopt},
    {"MarkerListIsNeverOffered", Situation::Page2, "showMarkerList:", 0, false, std::nullopt},
    {"NoBookmarkToGoTo", Situation::Page2, "goBookmarkPage:", 0, false, std::nullopt},
    {"NoLinkToReturnTo", Situation::Page2, "returnLinkJump:", 0, false, std::nullopt},
    {"NoNavigationDocument", Situation::Page2, "fullIndex:", 0, false, std::nullopt},
    {"LoupeOffOffersShow", Situation::Page2, "toggleLoupe:", 0, true, std::nullopt, "Show %@"},
    {"StoredLoupeSizeIsMarked", Situation::Page2, "selectLoupeSize:", 2, true, 1},
    {"OtherLoupeSizeIsNot", Situation::Page2, "selectLoupeSize:", 0, true, 0},
    {"BookmarkOnThisSpread", Situation::SpreadPage2, "toggleBookmark:", 0, true, std::nullopt,
     "Remove Bookmark"},
    {"BookmarkOnAnotherSpread", Situation::SpreadPage3, "toggleBookmark:", 0, true, std::nullopt,
     "Set Bookmark"},
    {"BookmarkPageReachable", Situation::SpreadPage3, "goBookmarkPage:", 0, true, std::nullopt},
    {"NoBookmarkOnTheCover", Situation::Cover, "toggleBookmark:", 0, false, std::nullopt, "Set Bookmark"},
    {"NothingBeforeTheCover", Situation::Cover, "goPreviousPage:", 0, false, std::nullopt},
    {"NavigatingNoMarker", Situation::Navigating, "toggleMarker:", 0, false, std::nullopt},
    {"NavigatingNoBookmark", Situation::Navigating, "toggleBookmark:", 0, false, std::nullopt},
    {"NavigatingNoReadEnd", Situation::Navigating, "toggleReadEnd:", 0, false, std::nullopt},
    {"NavigatingNoAutoTurn", Situation::Navigating, "toggleAuto:", 0, false, std::nullopt},
    {"NavigatingCanEnd", Situation::Navigating, "endNavigation:", 0, true, std::nullopt},
    {"NavigatingIndexMarked", Situation::Navigating, "fullIndex:", 0, false, 1},
    {"LargestSizeNoLarger", Situation::LargestSize, "upFontSize:", 0, false, std::nullopt},
    {"LargestSizeCanShrink", Situation::LargestSize, "downFontSize:", 0, true, std::nullopt},
    {"LargestSizeHasDefault", Situation::LargestSize, "defaultFontSize:", 0, true, std::nullopt},
    {"SmallestSizeNoSmaller", Situation::SmallestSize, "downFontSize:", 0, false, std::nullopt},
    {"SmallestSizeCanGrow", Situation::SmallestSize, "upFontSize:", 0, true, std::nullopt},
    {"OtherCommandsAreOffered", Situation::Page2, "showJump:", 0, true, std::nullopt},
};

class ReaderMenus : public ::testing::TestWithParam<Row> {
 protected:
  // Prepares a book for the situation and opens a reader on it. Everything stored with the book is
  // written before opening, so the reader starts from it; navigation alone is begun afterwards,
  // since it needs the open window. The result is null if the book or the reader can't be made,
  // and the caller has to check.
  ZKBookWindowController* open(Situation s) {
    auto manager = ZKNBookManager::sharedManager();
    // Each row its own book: records of one ID would pile up in the store.
    static int serial = 0;
    // The counter is padded with zeros to 16 digits, giving MENU0000000000000001 for the first
    // book.
    const QString id = QStringLiteral("MENU%1").arg(++serial, 16, 10, QLatin1Char('0'));
    if (s == Situation::LargestSize || s == Situation::SmallestSize) {
      // Held in a member because the book has to outlive this function while the reader is using
      // it. The size in use is "3" or "0", the last and the first of the four.
      pre_ = std::make_unique<readertest::PreBook>(
          id, s == Situation::LargestSize ? "3" : "0",
          std::vector<readertest::PreSize>{{"0", 4, 10}, {"1", 5, 8}, {"2", 6, 7}, {"3", 8, 5}});
      // Returns before the layout, bookmark and page settings below, which are for the other kind
      // of book.
      return readertest::openReader(env_, pre_->book);
    }
    auto spec = readertest::bookSpec(8);
    // Books for the other situations get no navigation documents, which is why the index command
    // is off on Page2.
    spec.navigations = s == Situation::Navigating ? 3 : 0;
    auto book = readertest::makeReaderBook(id, spec);
    if (!book) return nullptr;
    const bool spread = s == Situation::SpreadPage2 || s == Situation::SpreadPage3;
    // Layout 4 is the double one and 0 the single. Fit is off so that the scale of 1.5 counts,
    // which the rows for 150 and 100 rely on.
    manager->writeBookPreferences(
        QVariantMap{{"pageLayout", qint64(spread ? 4 : 0)}, {"pageFit", qint64(0)}, {"scale", 1.5}},
        book->bookID());
    // With the bookmark on page 1, page 2 belongs to the same spread and offers to remove it,
    // while page 3 is on the next spread and offers to set one.
    if (spread) book->setBookmarkIndex("1");
    // The cover opens at page 0, the second spread at 3 and the remaining situations at 2.
    book->setPage(s == Situation::Cover ? "0" : s == Situation::SpreadPage3 ? "3" : "2");
    ZKBookWindowController* wc = readertest::openReader(env_, book);
    if (wc && s == Situation::Navigating) wc->startNavigations();
    return wc;
  }

  // Declared before the book, so it is destroyed after it.
  ReaderEnvironment env_;
  std::unique_ptr<readertest::PreBook> pre_;
};

}  // namespace

TEST_P(ReaderMenus, Validates) {
  const Row& row = GetParam();
  // The loupe size is a preference shared by the whole program, so the old value is kept and put
  // back at the end.
  const qint64 savedLoupe = ZKPreferences::sharedPreferences().loupeSize();
  // Set before the reader opens. The row with tag 2 then expects a mark and the one with tag 0
  // none.
  ZKPreferences::sharedPreferences().setLoupeSize(2);
  ZKBookWindowController* wc = open(row.situation);
  ASSERT_TRUE(wc);
  platform::MenuItem item(QStringLiteral("title"), platform::Selector(row.action));
  item.setTag(row.tag);
  item.setState(-1);  // so that an untouched state shows
  // Validation also writes state and title into the item, so it has to run before those are
  // checked.
  EXPECT_EQ(wc->validateMenuItem(&item), std::optional<bool>(row.enabled));
  if (row.state) {
    EXPECT_EQ(item.state(), *row.state);
  }
  if (row.title) {
    // The expected title goes through the same string lookup as the reader's, so the test holds in
    // any language. A title without the placeholder passes through the replacement unchanged.
    const QString want =
        ZKImageReaderLocalizedString(QString::fromLatin1(row.title))
            .replace(QStringLiteral("%@"), ZKImageReaderLocalizedString(QStringLiteral("Loupe")));
    EXPECT_EQ(item.title(), want);
  }
  // The menus reach the reader through the item itself too.
  item.setTarget(wc);
  // With the reader as its target, the item must reach the same answer as the direct call above.
  EXPECT_EQ(item.validate(), row.enabled);
  ZKPreferences::sharedPreferences().setLoupeSize(savedLoupe);
}

INSTANTIATE_TEST_SUITE_P(Table, ReaderMenus, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           // Names each case after its row, so a failure reads as the rule that
                           // broke and not as a number in the table.
                           return std::string(info.param.name);
                         });
