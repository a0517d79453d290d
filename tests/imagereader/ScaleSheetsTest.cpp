/*
 * Runs the two scale sheets, one with a typed percentage and one with a list of choices, on a
 * parent window and checks the code each ends with. The tests call the button and selection
 * handlers directly; SheetRun begins the sheet and keeps the code. The list has no enabled or
 * ticked state of its own: it asks a responder through probe menu items, a part played here by
 * Reader.
 */
#include <gtest/gtest.h>

#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookPlayerButton.h"
#include "imagereader/ZKScaleWindowController.h"
#include "imagereader/ZKSelectScaleWindowController.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextField.h"

namespace {

// Counts the beeps in place of sounding them, so a refused value can be checked.
struct BeepingScaleSheet : ZKScaleWindowController {
  int beeps = 0;
  void beep() override { ++beeps; }
};

// A sheet begun on a parent window, with the code it ended with.
struct SheetRun {
  ZKWindow parent{platform::Rect{0, 0, 800, 600}, platform::WindowStyleMask::Titled};
  // Empty while the sheet is open. That keeps "still open" apart from the code 0 that cancelling
  // gives.
  std::optional<qint64> code;
  explicit SheetRun(platform::Window* sheet) {
    // The handler captures this, so a SheetRun must stay where it is until its sheet has ended.
    EXPECT_TRUE(parent.beginSheet(sheet, [this](qint64 c) { code = c; }));
  }
};

// Answers the probe items as a reader would: the vertical fit is off,
// the whole-page fit and 150 % are the active ones.
struct Reader : platform::Responder {
  int larger = 0;
  Reader() {
    // The only action registered, so any other selector, such as "setSmallerScale:", is one this
    // responder does not take.
    registerAction("setLargerScale:", [this](QObject*) { ++larger; });
  }
  // Gives two answers at once: the return value says whether the row is enabled, and the state set
  // on the item says whether it is ticked.
  std::optional<bool> validateMenuItem(platform::MenuItem* item) override {
    const QByteArray action = item->action().value_or(QByteArray());
    EXPECT_EQ(item->title(), "dummy");
    if (action == "setPageFitAll:") item->setState(platform::MenuItem::On);
    if (action == "selectScale:" && item->tag() == 150) item->setState(platform::MenuItem::On);
    return action != "setPageFitVertical:";
  }
};

}  // namespace

// Both bounds are accepted. A value outside them, or text that is no number, is replaced by a
// bound with one beep and the sheet stays open: "5" is below 10, so the field turns to "10" and no
// code is set. A fraction inside the range, such as 87.5, is kept.
TEST(ScaleSheet, KeepsTypedValuesBetweenTheMinimumAndTwoHundred) {
  struct Case {
    const char* typed;
    std::optional<qint64> code;  // none: the sheet stays open
    const char* fieldAfter;
    int beeps;
  } cases[] = {{"5", std::nullopt, "10", 1}, {"250", std::nullopt, "200", 1}, {"200", 1, "200", 0},
               {"10", 1, "10", 0},           {"abc", std::nullopt, "10", 1},  {"87.5", 1, "87.5", 0}};
  for (const Case& c : cases) {
    // A new sheet for each case, so beeps and code start afresh.
    BeepingScaleSheet sheet;
    SheetRun run(sheet.window());
    sheet.field()->setStringValue(QString::fromLatin1(c.typed));
    sheet.okButtonSelected();
    EXPECT_EQ(run.code, c.code) << c.typed;
    EXPECT_EQ(sheet.field()->stringValue(), c.fieldAfter) << c.typed;
    EXPECT_EQ(sheet.beeps, c.beeps) << c.typed;
  }
}

TEST(ScaleSheet, ABoundPutIntoTheFieldIsAcceptedNext) {
  BeepingScaleSheet sheet;
  SheetRun run(sheet.window());
  sheet.field()->setStringValue("5");
  sheet.okButtonSelected();
  EXPECT_EQ(sheet.scale(), 5);  // the refused number until OK again
  // Now the field's own "10" is read, which equals the lower bound and passes.
  sheet.okButtonSelected();
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(sheet.scale(), 10);
}

TEST(ScaleSheet, ShowsWholePercentsAndItsRange) {
  ZKScaleWindowController sheet;
  EXPECT_EQ(sheet.numberOfPagesLabel()->stringValue(), "% (10~200%)");
  // The fraction is cut off, not rounded: 87.9 shows as 87.
  sheet.setScale(87.9);
  EXPECT_EQ(sheet.field()->stringValue(), "87");
  // The label is rebuilt from the new minimum; the upper bound stays at 200.
  sheet.setMinScale(100);
  EXPECT_EQ(sheet.numberOfPagesLabel()->stringValue(), "% (100~200%)");
  SheetRun run(sheet.window());
  sheet.cancelButtonSelected();
  EXPECT_EQ(run.code, 0);
}

TEST(SelectScaleSheet, EnablesAndMarksRowsThroughTheReadersValidation) {
  ZKSelectScaleWindowController sheet;
  Reader reader;
  ZKMenuTableView* list = sheet.menuTableView();
  EXPECT_EQ(list->frame(), (platform::Rect{0, 54, 320, 264}));
  // Without a responder only the typed-scale entry is offered.
  EXPECT_FALSE(list->isItemEnabled(0, 0));
  EXPECT_TRUE(list->isItemEnabled(0, 1));
  sheet.setResponder(&reader);
  // The code is (section + 1) * 100 + row, so row 5 of section 2 gives 305. It depends on the
  // position alone: row 1 of section 0 is disabled here and still has 101. Places that offer no
  // choice, such as row 3 of section 0, give 0.
  struct Row {
    qint64 row, section;
    bool enabled, on;
    qint64 code;
  } rows[] = {{0, 0, true, true, 100},  {1, 0, false, false, 101}, {2, 0, true, false, 102},
              {3, 0, false, false, 0},  {0, 1, true, false, 200},  {1, 1, false, false, 0},
              {0, 2, true, false, 300}, {1, 2, true, true, 301},   {5, 2, true, false, 305},
              {6, 2, false, false, 0},  {0, 3, false, false, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(list->isItemEnabled(r.row, r.section), r.enabled) << r.row << "," << r.section;
    EXPECT_EQ(list->isItemOn(r.row, r.section), r.on) << r.row << "," << r.section;
    EXPECT_EQ(ZKSelectScaleWindowController::responseAtRow(r.row, r.section), r.code)
        << r.row << "," << r.section;
  }
  EXPECT_TRUE(list->itemText(3, 0).isNull());  // separators
  EXPECT_EQ(ZKSelectScaleWindowController::probeItemAtRow(2, 2)->tag(), 100);

  SheetRun run(sheet.window());
  // The arguments are row 1, section 2, and the sheet ends with that row's code.
  sheet.menuTableViewItemDidSelect(list, 1, 2);
  EXPECT_EQ(run.code, 301);
}

// Each zoom button sends its selector to the target and leaves the sheet open, so the scale can be
// changed repeatedly. A selector the target has not registered is dropped without effect.
TEST(SelectScaleSheet, ZoomButtonsReachOnlyATargetThatTakesTheirSelector) {
  ZKSelectScaleWindowController sheet;
  Reader reader;
  sheet.setTarget(&reader);
  sheet.setZoomInSelector("setLargerScale:");
  sheet.setZoomOutSelector("setSmallerScale:");  // not taken by this reader
  EXPECT_EQ(sheet.zoomInButton()->frame(), (platform::Rect{14, 14, 32, 32}));
  SheetRun run(sheet.window());
  sheet.zoomInButtonSelected();
  sheet.zoomOutButtonSelected();
  EXPECT_EQ(reader.larger, 1);
  EXPECT_FALSE(run.code);  // the sheet stays open
  sheet.cancelButtonSelected();
  EXPECT_EQ(run.code, 0);
}
