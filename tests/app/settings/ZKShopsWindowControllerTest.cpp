/*
 * Exercises the shop list as shown in the shops sheet and on the first page of the settings
 * window, and the passcode sheet that can add one more shop. Each test sets up shops, builds the
 * windows, selects rows or presses buttons, then reads the outcome from shops(), the user defaults
 * and the view frames. Both windows work on that one shared state, so a change made through one
 * must appear in the other without a call between them. The Passcode tests also need an access
 * code in the bundle's table, which has to be in place before a sheet is ended with OK.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/ZKSettingsControls.h"
#include "app/ZKSettingsShopSectionTableCellView.h"
#include "app/ZKSettingsShopTableCellView.h"
#include "app/ZKSettingsWindowController.h"
#include "app/ZKShopsPasscodeWindowController.h"
#include "app/ZKShopsWindowController.h"
#include "app/settings/SettingsFixture.h"
#include "foundation/ZKWindow.h"
#include "platform/core/Bundle.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "support/EventLoopWaits.h"

using platform::Rect;

namespace {

class Shops : public settingstest::SettingsTest {
 protected:
  // What each row shows: a shop's dealer ID, or 0 for the section row.
  static std::vector<qint64> rows(platform::TableView* table) {
    // Reloading first makes the rows reflect the shops and the expand flag as they are now.
    table->reloadData();
    std::vector<qint64> out;
    for (qint64 r = 0; r < table->numberOfRows(); ++r) {
      platform::View* v = table->viewAtColumn(0, r, true);
      // A view of neither kind, or no view at all, becomes -1, so it fails the comparison instead
      // of being skipped.
      if (auto* shop = dynamic_cast<ZKSettingsShopTableCellView*>(v)) out.push_back(shop->dealerID());
      else if (dynamic_cast<ZKSettingsShopSectionTableCellView*>(v)) out.push_back(0);
      else out.push_back(-1);
    }
    return out;
  }
  // Stands for a click. The controllers drop the selection again after acting on it, so the same
  // row can be clicked twice in a row.
  static void clickRow(platform::TableView* table, qint64 row) {
    table->selectRowIndexes({row}, false);
  }
};

TEST_F(Shops, RowTablesForTwoAndThreeShops) {
  // Two shops get no section row, whatever the flag says. From three on, a 0 follows the first two
  // and the rest appear below it when expanded: four shops expanded give 1, 2, 0, 3, 4.
  struct Case {
    int shops;
    bool expanded;
    std::vector<qint64> rows;
  } cases[] = {{2, false, {1, 2}}, {2, true, {1, 2}}, {3, false, {1, 2, 0}}, {3, true, {1, 2, 0, 3}},
               {4, true, {1, 2, 0, 3, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shops << (c.expanded ? " expanded" : " collapsed"));
    giveShops(c.shops);
    shops().setShouldExpandOtherShops(c.expanded);
    ZKShopsWindowController sheet;
    EXPECT_EQ(rows(sheet.shopsTableView()), c.rows);
    ZKSettingsWindowController settings;
    EXPECT_EQ(rows(settings.shopsTableView()), c.rows);
    // Row 2 is the section row, lower than a shop row, and it exists only with more than two
    // shops.
    if (c.shops > 2) {
      EXPECT_EQ(sheet.heightOfRow(sheet.shopsTableView(), 2), 20.0);
    }
    EXPECT_EQ(sheet.heightOfRow(sheet.shopsTableView(), 1), 32.0);
  }
}

TEST_F(Shops, SectionRowTogglesAndShopRowSelects) {
  giveShops(3);
  ZKShopsWindowController sheet;
  platform::TableView* table = sheet.shopsTableView();
  // Called for its reload; the returned rows are not needed here.
  rows(table);
  // Measured on the content rectangle, so the title bar's height does not enter the numbers.
  EXPECT_EQ(sheet.sheetWindow()->contentRectForFrameRect(sheet.sheetWindow()->frame()).height(), 200);
  clickRow(table, 2);
  EXPECT_TRUE(shops().shouldExpandOtherShops());
  EXPECT_TRUE(table->selectedRowIndexes().empty());
  // One expansion adds 60 to the content, 200 to 260, and the list takes up the same 60, going
  // from 90 to 150.
  EXPECT_EQ(sheet.sheetWindow()->contentRectForFrameRect(sheet.sheetWindow()->frame()).height(), 260);
  EXPECT_EQ(sheet.shopsScrollView()->frame().height(), 150);
  EXPECT_EQ(sheet.shopTextLabel()->frame().minY(), 228);
  EXPECT_EQ(rows(table), (std::vector<qint64>{1, 2, 0, 3}));
  // Row 3 exists only since the expansion. It holds dealer ID 3, as row 2 is the section row.
  clickRow(table, 3);
  EXPECT_EQ(shops().selectedShopIdentifier(), 3);
  EXPECT_TRUE(table->selectedRowIndexes().empty());
  clickRow(table, 2);
  EXPECT_FALSE(shops().shouldExpandOtherShops());
  EXPECT_EQ(sheet.shopsScrollView()->frame().height(), 90);
  // The radio button of a row does the same as the row.
  auto* cell = dynamic_cast<ZKSettingsShopTableCellView*>(table->viewAtColumn(0, 1, true));
  ASSERT_NE(cell, nullptr);
  cell->selectButton()->performClick();
  EXPECT_EQ(shops().selectedShopIdentifier(), 2);
}

TEST_F(Shops, CancelRestoresSelectionAndFlagAndTheGeneralPageFollows) {
  giveShops(3);
  ZKSettingsWindowController settings;
  ZKShopsWindowController sheet;
  // Read before the first click, because the sheet writes a new choice to the shared state at once
  // and not when it ends.
  const qint64 before = shops().selectedShopIdentifier();
  clickRow(sheet.shopsTableView(), 1);
  sheet.alwaysUseSelectedShopButton()->performClick();
  EXPECT_TRUE(defaults().boolForKey(ZKAlwaysUseSelectedShopKey));
  // The settings window was built earlier and is not told anything here; its button has to follow
  // the shared flag.
  EXPECT_EQ(settings.alwaysUseSelectedShopButton()->state(), 1);
  // Cancelling has to undo two writes already made, the selected shop and the default, and the
  // settings window's button must go back with them.
  sheet.cancelButtonSelected(nullptr);
  EXPECT_EQ(shops().selectedShopIdentifier(), before);
  EXPECT_FALSE(defaults().boolForKey(ZKAlwaysUseSelectedShopKey));
  EXPECT_EQ(settings.alwaysUseSelectedShopButton()->state(), 0);
}

// Three outcomes of the fitting: a short name keeps size 12, a longer one lands from 8 up to below
// 12, and one that cannot fit stays at 8.
TEST_F(Shops, NamesShrinkToFitAndStopAtTheSmallestSize) {
  const auto [shortSize, shortHeight] = ZKShopsTableHost::fittedFont(QStringLiteral("Short"), 400, 32);
  EXPECT_EQ(shortSize, 12);
  EXPECT_LE(shortHeight, 32);
  const QString longer = QStringLiteral("A rather long shop name that wraps ").repeated(3);
  const auto [size, height] = ZKShopsTableHost::fittedFont(longer, 200, 32);
  EXPECT_LT(size, 12);
  EXPECT_GE(size, 8);
  EXPECT_LE(height, 32);
  const auto [tiny, tinyHeight] = ZKShopsTableHost::fittedFont(longer.repeated(10), 200, 32);
  EXPECT_EQ(tiny, 8);
  // At the smallest size the height is reported as it is, not cut to the limit of 32, so a caller
  // can see that the text overflows.
  EXPECT_GT(tinyHeight, 32);

  ZKSettingsShopTableCellView cell(Rect{0, 0, 432, 32});
  cell.setName(QStringLiteral("Short"));
  cell.layout();
  const Rect name = cell.nameField()->frame();
  EXPECT_EQ(name.minX(), 32);
  // Centred and rounded down to a whole coordinate: a field 15 high would sit at 8, from (32 - 15)
  // * 0.5 = 8.5.
  EXPECT_EQ(name.minY(), std::floor((32 - name.height()) * 0.5));
}

TEST_F(Shops, ExpandingTheGeneralPageMovesTheControlsOnce) {
  giveShops(3);
  ZKSettingsWindowController s;
  platform::View* page = s.tabView()->viewOfItem(0);
  // Distances from the page's top edge, which stays put.
  auto top = [&](platform::View* v) { return page->frame().height() - v->frame().maxY(); };
  // The page itself grows, so plain y values would shift. With a page 400 high and a maxY of 300,
  // top gives 100, and still does once both have grown by 60.
  const double listTop = top(s.shopsScrollView()), listHeight = s.shopsScrollView()->frame().height();
  const double ijgTop = top(s.ijgButton());
  const double height = s.settingsWindow()->frame().height();
  for (int twice = 0; twice < 2; ++twice) {  // the second time it is already expanded
    s.showOtherShops(nullptr);
    EXPECT_EQ(top(s.shopsScrollView()), listTop);
    // The list keeps its top edge and grows downwards, so what lies below it moves down by the
    // same 60.
    EXPECT_EQ(s.shopsScrollView()->frame().height(), listHeight + 60);
    EXPECT_EQ(top(s.ijgButton()), ijgTop + 60);
    EXPECT_EQ(s.settingsWindow()->frame().height(), height + 60);
  }
  // Collapsing must return to the exact starting values, so the earlier repeated expansion may not
  // have added a second 60.
  s.hideOtherShops(nullptr);
  EXPECT_EQ(top(s.ijgButton()), ijgTop);
  EXPECT_EQ(s.shopsScrollView()->frame().height(), listHeight);
  EXPECT_EQ(s.settingsWindow()->frame().height(), height);
}

class Passcode : public Shops {
 protected:
  // The code comes from the deployment's table, not from the user's settings.
  static void setAccessCode(const QString& code) {
    platform::Bundle::mainBundle().setTableOverrides(QStringLiteral("Trunkroom"), {{ZKShopSitesAccessCodeKey, code}});
  }
  void TearDown() override {
    // The main bundle outlives the test. A code left in it would reach later tests, among them the
    // one that expects none.
    platform::Bundle::mainBundle().setTableOverrides(QStringLiteral("Trunkroom"), {});
    Shops::TearDown();
  }
  // Presses "Show other shops", types `code` and ends the sheet with OK.
  void unlockWith(ZKSettingsWindowController& s, const QString& code) {
    s.showShopSitesButtonSelected(nullptr);
    auto sheet = s.shopsPasscodeWindowController();
    // A failed ASSERT leaves just this helper; the calling test carries on with its own checks.
    ASSERT_NE(sheet, nullptr);
    sheet->secureField()->setStringValue(code);
    // Setting the text from code does not stand for typing, so the change is reported by hand.
    sheet->controlTextDidChange(sheet->secureField());
    sheet->okButtonSelected(nullptr);
    // The passcode sheet goes away whether the code was right or wrong.
    EXPECT_EQ(s.shopsPasscodeWindowController(), nullptr);
    // A refusal's alert is a sheet too; it ends on the loop.
    zktest::spinUntil([&] { return s.settingsWindow()->attachedSheet() == nullptr; });
  }
};

TEST_F(Passcode, WrongCodeAlertsAndTheRightOneUnlocksAndExpands) {
  setAccessCode(QStringLiteral("4711"));
  giveShops(3);
  ZKSettingsWindowController s;
  s.settingsWindow()->orderFront();
  unlockWith(s, QStringLiteral("1234"));
  // Comparing the whole list also proves that a single alert was shown.
  EXPECT_EQ(alerts, QStringList{ZKSettingsControls::text("Error message for authorization error")});
  EXPECT_FALSE(shops().allowsContainTessarinShop());
  unlockWith(s, QStringLiteral("4711"));
  EXPECT_TRUE(shops().allowsContainTessarinShop());
  EXPECT_TRUE(shops().shouldExpandOtherShops());
  // Index 2 puts the unlocked shop right behind the first two and ahead of dealer ID 3.
  EXPECT_EQ(shops().indexOfShopInfoWithDealerID(ZKTessarinDealerID), 2);
  EXPECT_FALSE(s.showShopSitesButton()->isEnabled());
  // Collapsed again, the button expands without asking.
  s.hideOtherShops(nullptr);
  EXPECT_TRUE(s.showShopSitesButton()->isEnabled());
  s.showShopSitesButtonSelected(nullptr);
  // The permission outlasts the collapse, so no second passcode sheet may open.
  EXPECT_EQ(s.shopsPasscodeWindowController(), nullptr);
  EXPECT_TRUE(shops().shouldExpandOtherShops());
  s.settingsWindow()->orderOut();
}

TEST_F(Passcode, WithoutAConfiguredCodeNothingUnlocks) {
  giveShops(2);
  ZKSettingsWindowController s;
  s.settingsWindow()->orderFront();
  // OK is called directly, so an empty entry reaches the check although the button would be
  // disabled for it.
  unlockWith(s, QString());
  unlockWith(s, QStringLiteral("0000"));
  EXPECT_FALSE(shops().allowsContainTessarinShop());
  s.settingsWindow()->orderOut();
}

TEST_F(Passcode, OneTwoAndThreeShops) {
  setAccessCode(QStringLiteral("4711"));
  // The unlocked shop goes in at index 2, or at the end if there are fewer shops: index 1 after
  // one shop, 2 after two or three.
  struct Case {
    int shops;
    qint64 tessarinIndex;
    bool buttonAfter;
  } cases[] = {{1, 1, false}, {2, 2, false}, {3, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shops);
    // The pass before ended unlocked, so the state is cleared first, then the code and the shops
    // are set up again.
    clear();
    setAccessCode(QStringLiteral("4711"));
    giveShops(c.shops);
    ZKSettingsWindowController s;
    s.settingsWindow()->orderFront();
    unlockWith(s, QStringLiteral("4711"));
    EXPECT_EQ(shops().indexOfShopInfoWithDealerID(ZKTessarinDealerID), c.tessarinIndex);
    EXPECT_TRUE(shops().tessarinVisibility());
    EXPECT_EQ(s.showShopSitesButton()->isEnabled(), c.buttonAfter);
    s.settingsWindow()->orderOut();
  }
}

TEST_F(Passcode, FieldsStayEqualAndOkNeedsACode) {
  ZKShopsPasscodeWindowController p;
  EXPECT_FALSE(p.okButton()->isEnabled());
  p.secureField()->setStringValue(QStringLiteral("12"));
  p.controlTextDidChange(p.secureField());
  EXPECT_TRUE(p.okButton()->isEnabled());
  // Switches from the hidden entry to the readable one, which must take over the text typed so
  // far.
  p.showPasscodeButton()->performClick();
  EXPECT_TRUE(p.secureField()->isHidden());
  EXPECT_EQ(p.field()->stringValue(), QStringLiteral("12"));
  p.field()->setStringValue(QStringLiteral("123"));
  p.controlTextDidChange(p.field());
  p.showPasscodeButton()->performClick();
  // The edit was made in the readable field, so this shows that changes travel in both directions.
  EXPECT_EQ(p.passcode(), QStringLiteral("123"));
  p.secureField()->setStringValue(QString());
  p.controlTextDidChange(p.secureField());
  EXPECT_FALSE(p.okButton()->isEnabled());
}

}  // namespace
