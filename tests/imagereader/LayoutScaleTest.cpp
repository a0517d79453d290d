// Layouts and their toggle, the fits, zoom steps and the two scale sheets
// on a reader window.

#include <gtest/gtest.h>

#include "foundation/ZKButton.h"
#include "foundation/ZKPreferences.h"
#include "imagereader/ZKBookPageLayer.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKScaleWindowController.h"
#include "imagereader/ZKSelectScaleWindowController.h"
#include "imagereader/support/ReaderFixtures.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextField.h"

using readertest::ReaderEnvironment;

namespace {

// Opens an 8-page book in a given layout. Layout and page are stored before the reader opens,
// because the window takes its starting state from them. Returns null when the book cannot be
// made.
ZKBookWindowController* open(ReaderEnvironment& env, const QString& id, qint64 layout, const char* page) {
  auto book = readertest::makeReaderBook(id, readertest::bookSpec(8));
  if (!book) return nullptr;
  ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", layout}}, id);
  book->setPage(QString::fromLatin1(page));
  return readertest::openReader(env, book);
}

// The page index in each slot, -1 for an empty one.
std::pair<qint64, qint64> slotPages(ZKBookWindowController* wc) {
  // An empty slot has no layer, so it is turned into -1, which cannot be mistaken for page 0.
  auto at = [&](quint64 s) {
    const ZKBookPageLayer* l = wc->bookView()->pageLayerAtIndex(s);
    return l ? qint64(l->index()) : qint64(-1);
  };
  return {at(0), at(1)};
}

QImage picture(const char* name) {
  return platform::Image::fromFile(
             platform::Bundle::mainBundle().pathForResource(QString::fromLatin1(name), QStringLiteral("png")))
      .qimage();
}

}  // namespace

TEST(ReaderLayouts, TheToggleGoesRoundAndReusesTheShownPage) {
  ReaderEnvironment env;
  ZKBookWindowController* wc = open(env, "LAYOUTTOGGLE00000001", ZKBookPageLayoutDouble, "2");
  ASSERT_TRUE(wc);
  // A spread shows an odd page and the even one after it, so opening at page 2 gives 1 and 2, with
  // 2 in the second slot.
  EXPECT_EQ(slotPages(wc), (std::pair<qint64, qint64>{1, 2}));
  // The address of the layer is kept so that the test can tell a reused layer from a new one for
  // the same page.
  const ZKBookPageLayer* shown = wc->bookView()->pageLayerAtIndex(1);

  struct Step {
    ZKBookPageLayout layout;
    const char* image;
    const char* tooltip;
  } steps[] = {{ZKBookPageLayoutSingle, "Layout_Page_Portrait", "Tooltip Page Layout 2Step"},
               {ZKBookPageLayoutTwoStep, "Layout_Page_Portrait_Large", "Tooltip Page Layout Single CW"},
               {ZKBookPageLayoutClockwise, "Layout_Page_Landscape_Right", "Tooltip Page Layout Single CCW"},
               {ZKBookPageLayoutCounterClockwise, "Layout_Page_Landscape_Left", "Tooltip Page Layout Double"},
               {ZKBookPageLayoutDouble, "Layout_Pages", "Tooltip Page Layout Single"}};
  for (const Step& s : steps) {
    wc->togglePageLayout();
    EXPECT_EQ(wc->bookView()->pageLayout(), s.layout);
    // The slider has a layout of its own, which must follow the view's.
    EXPECT_EQ(wc->pageSlider()->pageLayout(), s.layout);
    ASSERT_TRUE(wc->layoutButton());
    EXPECT_EQ(wc->layoutButton()->image().qimage(), picture(s.image)) << s.layout;
    EXPECT_EQ(wc->layoutButton()->toolTip(),
              platform::Bundle::mainBundle().localizedStringForKey(s.tooltip, ""))
        << s.layout;
    if (s.layout == ZKBookPageLayoutSingle) {
      // The page that showed stays, now in slot 0.
      EXPECT_EQ(wc->bookView()->pageLayerAtIndex(0), shown);
      EXPECT_EQ(slotPages(wc), (std::pair<qint64, qint64>{2, -1}));
    } else if (s.layout == ZKBookPageLayoutDouble) {
      // Back in the spread, page 1 returns to the first slot beside page 2.
      EXPECT_EQ(slotPages(wc), (std::pair<qint64, qint64>{1, 2}));
    } else {
      EXPECT_EQ(slotPages(wc), (std::pair<qint64, qint64>{2, -1})) << s.layout;
    }
    // The index stays at 2 in all five layouts, even where the spread starts with page 1.
    EXPECT_EQ(wc->index(), 2u);
  }
}

TEST(ReaderLayouts, TheCoverMovesToTheSecondSlotOfASpread) {
  ReaderEnvironment env;
  ZKBookWindowController* wc = open(env, "LAYOUTCOVER000000001", ZKBookPageLayoutSingle, "0");
  ASSERT_TRUE(wc);
  EXPECT_EQ(slotPages(wc), (std::pair<qint64, qint64>{0, -1}));
  const ZKBookPageLayer* cover = wc->bookView()->pageLayerAtIndex(0);
  wc->setPageLayoutDouble();
  // The cover has no page before it, so in a spread the first slot stays empty and page 0 takes
  // the second.
  EXPECT_EQ(slotPages(wc), (std::pair<qint64, qint64>{-1, 0}));
  // The same layer has to change slots, here and on the way back to a single page; page numbers
  // alone would not show that.
  EXPECT_EQ(wc->bookView()->pageLayerAtIndex(1), cover);
  wc->setPageLayoutSingleCW();
  EXPECT_EQ(slotPages(wc), (std::pair<qint64, qint64>{0, -1}));
  EXPECT_EQ(wc->bookView()->pageLayerAtIndex(0), cover);
}

TEST(ReaderScale, StepsMenuScalesAndFits) {
  ReaderEnvironment env;
  // The amount is in percent, so one step changes the scale by 0.05.
  ZKPreferences::sharedPreferences().setScaleAmount(5);
  ZKBookWindowController* wc = open(env, "SCALESTEPS0000000001", ZKBookPageLayoutSingle, "1");
  ASSERT_TRUE(wc);
  ZKBookView* view = wc->bookView();
  struct Case {
    float from;
    bool larger;
    // Steps stop at the limits 2.0 and 0.1: 1.98 + 0.05 would be 2.03, and 0.12 - 0.05 would be
    // 0.07. At a limit a further step changes nothing.
    float to;
  } cases[] = {{1.98f, true, 2.0f},
               {2.0f, true, 2.0f},
               {0.12f, false, 0.1f},
               {0.1f, false, 0.1f},
               {1.0f, true, 1.05f}};
  for (const Case& c : cases) {
    // The cases run on one view, so the fit and the scale are set anew for each and no case
    // depends on the one before.
    view->setPageFit(ZKBookPageFitNone);
    view->setScale(c.from);
    if (c.larger)
      wc->setLargerScale();
    else
      wc->setSmallerScale();
    EXPECT_FLOAT_EQ(view->scale(), c.to) << c.from;
  }
  view->setPageFit(ZKBookPageFitAll);
  wc->setLargerScale();
  EXPECT_EQ(view->pageFit(), ZKBookPageFitNone);  // a scale command ends the fit
  // The step follows the preference.
  ZKPreferences::sharedPreferences().setScaleAmount(20);
  view->setScale(1.0f);
  wc->setSmallerScale();
  // 20 percent of the original size is taken off: 1.0 - 0.2 = 0.8.
  EXPECT_FLOAT_EQ(view->scale(), 0.8f);
  // The preferences are shared by the whole program, so the step is put back to 5; the pop-up test
  // below counts on it.
  ZKPreferences::sharedPreferences().setScaleAmount(5);

  view->setPageFit(ZKBookPageFitNone);
  platform::MenuItem item("150 %", platform::Selector("selectScale:"));
  // The tag is the scale in percent: 150 gives 1.5.
  item.setTag(150);
  wc->selectScale(&item);
  EXPECT_FLOAT_EQ(view->scale(), 1.5f);
  item.setTag(0);
  view->setPageFit(ZKBookPageFitVertical);
  wc->selectScale(&item);
  EXPECT_EQ(view->pageFit(), ZKBookPageFitVertical);  // tag 0 changes nothing

  wc->setPageFitHorizontal();
  EXPECT_EQ(view->pageFit(), ZKBookPageFitHorizontal);
  wc->setPageFitAll();
  EXPECT_EQ(view->pageFit(), ZKBookPageFitAll);
}

TEST(ReaderScale, ThePopUpsCodesAndTheTypedScaleAfterIt) {
  ReaderEnvironment env;
  ZKBookWindowController* wc = open(env, "SCALEPOPUP0000000001", ZKBookPageLayoutSingle, "1");
  ASSERT_TRUE(wc);
  ZKBookView* view = wc->bookView();
  struct Case {
    // Section 0 holds the fits and section 2 the fixed scales; section 1, the typed scale, is
    // tried further down.
    qint64 row, section;
    ZKBookPageFit fit;
    float scale;  // 0: the fit's
  } cases[] = {
      {0, 0, ZKBookPageFitAll, 0},      {1, 0, ZKBookPageFitVertical, 0}, {2, 0, ZKBookPageFitHorizontal, 0},
      {0, 2, ZKBookPageFitNone, 2.0f},  {1, 2, ZKBookPageFitNone, 1.5f},  {2, 2, ZKBookPageFitNone, 1.0f},
      {3, 2, ZKBookPageFitNone, 0.75f}, {4, 2, ZKBookPageFitNone, 0.5f},  {5, 2, ZKBookPageFitNone, 0.25f}};
  for (const Case& c : cases) {
    // No row sets 0.3, so a row that did nothing would be noticed by its scale.
    view->setScale(0.3f);
    view->setPageFit(ZKBookPageFitNone);
    wc->showScale();
    ZKSelectScaleWindowController* sheet = wc->selectScaleSheet();
    ASSERT_TRUE(sheet);
    sheet->menuTableViewItemDidSelect(sheet->menuTableView(), c.row, c.section);
    // Unlike the jump sheet, this one is gone as soon as the row has been picked.
    EXPECT_FALSE(wc->selectScaleSheet());
    EXPECT_EQ(view->pageFit(), c.fit) << c.row << "," << c.section;
    // A fit's scale depends on the sizes of page and window, so only the fixed scales are
    // compared.
    if (c.scale != 0) {
      EXPECT_FLOAT_EQ(view->scale(), c.scale) << c.row << "," << c.section;
    }
  }

  // The pop-up marks what the reader's menus would.
  view->setPageFit(ZKBookPageFitNone);
  view->setScale(1.5f);
  wc->showScale();
  ZKSelectScaleWindowController* sheet = wc->selectScaleSheet();
  // Row 1 of section 2 is 150 %, which matches the scale just set; row 2 is 100 % and must stay
  // unmarked.
  EXPECT_TRUE(sheet->menuTableView()->isItemOn(1, 2));
  EXPECT_FALSE(sheet->menuTableView()->isItemOn(2, 2));
  sheet->zoomInButtonSelected();  // the sheet's zoom reaches the reader
  // One step of 5 percent: 1.5 + 0.05 = 1.55. The sheet stays open after zooming and is used again
  // below.
  EXPECT_FLOAT_EQ(view->scale(), 1.55f);

  // 200: the typed scale opens once the pop-up has gone, not inside its end.
  sheet->menuTableViewItemDidSelect(sheet->menuTableView(), 0, 1);
  EXPECT_FALSE(wc->selectScaleSheet());
  // Right after the pick neither sheet is there, so the wait is needed before the field can be
  // reached.
  EXPECT_FALSE(wc->scaleSheet());
  ASSERT_TRUE(readertest::runUntil([&] { return wc->scaleSheet() != nullptr; }));
  ZKScaleWindowController* typed = wc->scaleSheet();
  // The field starts with the current scale in percent, 1.55 as 155, and typed text is read the
  // same way: 40 gives 0.4.
  EXPECT_EQ(typed->field()->stringValue(), "155");
  typed->field()->setStringValue("40");
  typed->okButtonSelected();
  EXPECT_FALSE(wc->scaleSheet());
  EXPECT_FLOAT_EQ(view->scale(), 0.4f);
  EXPECT_EQ(view->pageFit(), ZKBookPageFitNone);

  // Called directly, the typed-scale sheet is there at once, with no pop-up to wait for.
  wc->typeScale();
  wc->scaleSheet()->field()->setStringValue("90");
  wc->scaleSheet()->cancelButtonSelected();
  // The typed 90 is dropped on cancel, so the scale is still 0.4.
  EXPECT_FLOAT_EQ(view->scale(), 0.4f);
}
