/*
 * Drives the text marker list window through a fake delegate that owns the rows, and checks
 * deletion, jumping, icon choice and closing. The window takes its rows from the delegate on
 * reload and reports deletions and jumps back to it by row number. Because the fake really removes
 * a deleted row, later row numbers shift, and a wrong deletion order would leave the wrong
 * passages. The closing tests cover both ways the window is run, as a modal window and as a sheet,
 * and expect code 1 from each.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "foundation/ZKWindow.h"
#include "imagereader/ZKMarkerListWindowController.h"
#include "imagereader/ZKTextListTable.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "tests/support/EventLoopWaits.h"

namespace {

// A text reader's list that really loses the rows it is told to delete.
struct FakeListDelegate : ZKMarkerListWindowControllerDelegate {
  // The rows as the window will read them at its next reload; the tests fill this before
  // reloading.
  QVariantList list;
  std::vector<quint32> deleted, jumps;
  std::optional<QVariantList> textMarkerListForMarkerListWindowController(ZKMarkerListWindowController*) override {
    return list;
  }
  void markerListWindowControllerJumpToIndex(ZKMarkerListWindowController*, quint32 row) override {
    jumps.push_back(row);
  }
  void markerListWindowControllerDeleteMarkerAtIndex(ZKMarkerListWindowController*, quint32 row) override {
    deleted.push_back(row);
    // Rows behind the removed one move up by one at once, so a row number passed later refers to
    // the shortened list.
    list.removeAt(row);
  }
};

// Texts and pages differ by row, so what is left after a deletion can be recognised: row 2 is
// "passage 2" on page 4.
QVariantList sixMarkers() {
  QVariantList out;
  for (int i = 0; i < 6; ++i)
    out.push_back(QVariantMap{{"string", QStringLiteral("passage %1").arg(i)}, {"color", 0xFF000000u}, {"page", i * 2}});
  return out;
}

}  // namespace

TEST(MarkerListWindow, DeletesTheSelectedRowsHighestFirst) {
  ZKMarkerListWindowController wc;
  FakeListDelegate delegate;
  delegate.list = sixMarkers();
  // The delegate has to be set before the reload, which asks it for the list.
  wc.setDelegate(&delegate);
  wc.reloadTextMarkerList();
  ASSERT_EQ(wc.tableView()->numberOfRows(), 6);
  EXPECT_EQ(wc.textOfRow(2), "passage 2");
  EXPECT_TRUE(wc.pageOfRow(2).startsWith("4"));

  platform::MenuItem* item = wc.deleteMenu()->itemAtIndex(0).get();
  // Nothing is selected yet, so the delete command must be off.
  EXPECT_EQ(wc.validateMenuItem(item), std::optional<bool>(false));
  wc.tableView()->selectRowIndexes({1, 3, 4}, false);
  EXPECT_EQ(wc.validateMenuItem(item), std::optional<bool>(true));
  // The delete key reaches the controller through the table.
  wc.tableView()->keyDown(platform::Event::keyEvent(platform::EventType::KeyDown, platform::KeyCode::Delete));
  // Rows 1, 3 and 4 go as 4, 3, 1. Were row 1 removed first, the old row 3 would sit at 2 and the
  // call for 3 would hit "passage 4".
  EXPECT_EQ(delegate.deleted, (std::vector<quint32>{4, 3, 1}));
  ASSERT_EQ(wc.tableView()->numberOfRows(), 3);
  EXPECT_EQ(wc.textOfRow(0), "passage 0");
  EXPECT_EQ(wc.textOfRow(1), "passage 2");
  EXPECT_EQ(wc.textOfRow(2), "passage 5");
  EXPECT_TRUE(wc.tableView()->selectedRowIndexes().empty());

  wc.tableView()->selectRowIndexes({2}, false);
  // Selecting a row is itself the jump. The last entry is read because earlier selections may have
  // added jumps of their own.
  EXPECT_EQ(delegate.jumps.back(), 2u);
}

TEST(MarkerListWindow, ColoursPickTheirIcon) {
  EXPECT_EQ(ZKMarkerListWindowController::iconNameForColor(0x7F5AC3FFu), "textmarker_2");
  EXPECT_EQ(ZKMarkerListWindowController::iconNameForColor(0x7FDDFF00u), "textmarker_3");
  // A colour matches as a whole word: 0x7F5AC3FE is one below the second colour and already falls
  // back to the first icon.
  for (quint32 other : {0u, 0xFFFFFFFFu, 0x7F5AC3FEu})
    EXPECT_EQ(ZKMarkerListWindowController::iconNameForColor(other), "textmarker_1") << other;

  // The rows carry the three pictures, and each is a different one.
  ZKMarkerListWindowController wc;
  FakeListDelegate delegate;
  // The third value has 0x7F5AC3FF in its low 32 bits and a higher bit set. Cutting it to 32 bits
  // would wrongly give it the second icon; it must look like the fourth, which matches neither
  // special colour.
  for (qint64 colour : {qint64(0x7F5AC3FF), qint64(0x7FDDFF00), qint64(0x1007F5AC3FF), qint64(0xFF000000)})
    delegate.list.push_back(QVariantMap{{"string", "x"}, {"color", colour}, {"page", 1}});
  wc.setDelegate(&delegate);
  wc.reloadTextMarkerList();
  std::vector<QImage> icons;
  for (int row = 0; row < 4; ++row) {
    auto* cell = dynamic_cast<ZKTextListTable::ImageTextCell*>(wc.tableView()->viewAtColumn(0, row, true));
    ASSERT_NE(cell, nullptr);
    icons.push_back(cell->imageView()->image().qimage());
    EXPECT_EQ(icons.back().size(), QSize(20, 20)) << row;
  }
  EXPECT_NE(icons[0], icons[1]);
  EXPECT_NE(icons[0], icons[3]);
  EXPECT_NE(icons[1], icons[3]);
  EXPECT_EQ(icons[2], icons[3]);  // a word past 32 bits is not the second colour
}

TEST(MarkerListWindow, ClosingEndsAModalRunWithOne) {
  ZKMarkerListWindowController wc;
  // Queued before the modal run starts, because that call blocks; the timer then fires inside the
  // modal loop.
  QTimer::singleShot(0, [&] { wc.window()->close(); });
  QTimer guard;
  guard.setSingleShot(true);
  // Code 99 differs from the expected 1, so a window that fails to end its run makes the test fail
  // instead of hang.
  QObject::connect(&guard, &QTimer::timeout, [] { platform::Application::shared().stopModalWithCode(99); });
  guard.start(zktest::kLoopWaitMs);  // only a hang reaches it
  EXPECT_EQ(platform::Application::shared().runModalForWindow(wc.window()), 1);
}

TEST(MarkerListWindow, OkEndsItsSheetWithOne) {
  ZKWindow parent(platform::Rect{0, 0, 800, 600});
  ZKMarkerListWindowController wc;
  // Starts empty, so a completion handler that is never called can't pass for a code.
  std::optional<qint64> code;
  ASSERT_TRUE(parent.beginSheet(wc.window(), [&](qint64 c) { code = c; }));
  wc.okButtonSelected(nullptr);
  // No event loop runs in between: the handler must have been called by the time the button's
  // action returns.
  EXPECT_EQ(code, std::optional<qint64>(1));
}
