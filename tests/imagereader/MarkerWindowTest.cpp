/*
 * Exercises the marker sheet, which makes new markers and edits existing ones, against a fake
 * delegate that keeps the markers. The chosen colour lives in the shared preferences, so the
 * fixture sets it before a test and resets it after. Selecting a row turns the sheet from making
 * to editing; moving to another row first hands the pending memo to the delegate, and deleting the
 * shown marker goes back to making. Memo length, double clicks and row pictures are checked
 * separately.
 */
#include <gtest/gtest.h>

#include "foundation/ZKPreferences.h"
#include "imagereader/ZKMarkerColorView.h"
#include "imagereader/ZKMarkerWindowController.h"
#include "imagereader/ZKTextListTable.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace {

// Holds the markers as a reader would and records the sheet's calls.
struct FakeMarkerDelegate : ZKMarkerWindowControllerDelegate {
  ZKBookMarkerList markers;
  std::vector<std::pair<quint64, QString>> comments;
  std::vector<quint64> jumps;
  // Hands out a copy of the list, but the entries are shared pointers, so both lists refer to the
  // same markers.
  std::optional<ZKBookMarkerList> markerListForMarkerWindowController(ZKMarkerWindowController*) override {
    return markers;
  }
  qint64 markerWindowControllerDisplayPageOfMarker(ZKMarkerWindowController*, const ZKBookMarker& m) override {
    // Pages are shown counting from one: the marker with index 5 appears as page 6.
    return qint64(m.index()) + 1;
  }
  void markerWindowControllerSetMarkerComment(ZKMarkerWindowController*, const std::shared_ptr<ZKBookMarker>& m,
                                              const QString& c) override {
    // Changes the shared marker itself, so the new memo is there when the sheet next shows it; the
    // list beside it records the call for the test.
    m->setComment(c);
    comments.emplace_back(m->index(), c);
  }
  void markerWindowControllerJumpToMarker(ZKMarkerWindowController*, const std::shared_ptr<ZKBookMarker>& m) override {
    jumps.push_back(m->index());
  }
  void markerWindowControllerRemoveMarkers(ZKMarkerWindowController*, const ZKBookMarkerList& gone) override {
    // Compares pointers, not contents: another marker with the same page and colour would stay.
    for (const auto& g : gone) std::erase(markers, g);
  }
};

std::shared_ptr<ZKBookMarker> marker(quint64 index, quint64 color, const QString& comment) {
  auto m = ZKBookMarker::markerWithIndex(index, color);
  m->setComment(comment);
  return m;
}

// The preference outlives a single test. Starting from 3, which is not the fallback 0, lets a test
// tell an untouched value from a reset one.
struct MarkerSheet : ::testing::Test {
  void SetUp() override { ZKPreferences::sharedPreferences().setInteger(3, ZKMarkerSelectedIndexPreference); }
  void TearDown() override { ZKPreferences::sharedPreferences().setInteger(0, ZKMarkerSelectedIndexPreference); }
};

}  // namespace

TEST_F(MarkerSheet, OpensOnTheStoredColourOrCellZero) {
  struct Case {
    qint64 stored;
    quint64 cell;
  };
  // Cells 0 to 7 are accepted as stored. 8 lies one past the end and -1 before the start, and both
  // open on cell 0.
  for (const Case& c : {Case{3, 3}, Case{8, 0}, Case{-1, 0}, Case{7, 7}}) {
    ZKPreferences::sharedPreferences().setInteger(c.stored, ZKMarkerSelectedIndexPreference);
    // Made anew for each case and after the preference is written, since the stored colour is
    // looked at when the sheet opens.
    ZKMarkerWindowController wc;
    EXPECT_EQ(wc.selectedColorIndex(), c.cell) << c.stored;
    EXPECT_TRUE(wc.okButton()->isEnabled()) << c.stored;
  }
}

TEST_F(MarkerSheet, MemoKeeps144UnitsWithoutSplittingAPair) {
  ZKMarkerWindowController wc;
  wc.setCreate(true);
  // 200 characters are put in at once, as a paste would do; the text must be cut to 144 and the
  // counter show 0 left.
  wc.textView()->setString(QString(200, QLatin1Char('m')));
  EXPECT_EQ(wc.textView()->string().size(), 144);
  EXPECT_TRUE(wc.remainingLabel()->stringValue().startsWith(QLatin1String("0 "))) << wc.remainingLabel()->stringValue().toStdString();
  // One character outside the basic plane takes two UTF-16 units, a surrogate pair, and QString
  // counts both.
  const QString pair = QString::fromUcs4(U"\U0001F600");
  // 143 + 2 = 145 units is one too many. A plain cut at 144 would keep half of the pair, so the
  // whole pair goes and 143 remain. With 142 in front, the pair ends exactly at 144 and stays.
  EXPECT_EQ(ZKMarkerWindowController::cutMemo(QString(143, QLatin1Char('a')) + pair).size(), 143);
  EXPECT_EQ(ZKMarkerWindowController::cutMemo(QString(142, QLatin1Char('a')) + pair).size(), 144);
}

TEST_F(MarkerSheet, DoubleClickOnACellActsAsAdd) {
  ZKMarkerWindowController wc;
  wc.setCreate(true);
  // Takes a point in the colour chooser's own coordinates and converts it to the window's, which
  // is what a mouse event carries. The final 2 is the click count.
  const auto doubleClick = [&](platform::Point inChooser) {
    const platform::Point p = wc.colorView()->convertPointToView(inChooser, nullptr);
    wc.colorView()->mouseDown(platform::Event::mouseEvent(platform::EventType::LeftMouseDown, p, 0, 2));
  };
  doubleClick({390, 20});  // right of the cells: nothing stored
  // Still the 3 from the fixture: a click outside the cells must neither store a colour nor pick
  // the nearest cell.
  EXPECT_EQ(ZKPreferences::sharedPreferences().integerForKey(ZKMarkerSelectedIndexPreference), 3);
  doubleClick({100, 20});
  EXPECT_EQ(ZKPreferences::sharedPreferences().integerForKey(ZKMarkerSelectedIndexPreference), 2);
}

TEST_F(MarkerSheet, BrowsingKeepsEditsAndDeletingTheShownMarkerReturnsToMaking) {
  FakeMarkerDelegate delegate;
  delegate.markers = {marker(2, 1, "first line\nsecond"), marker(5, 4, "five")};
  ZKMarkerWindowController wc;
  wc.setDelegate(&delegate);
  wc.setCreate(true);
  // The rows are loaded before the selection is updated, as the selection refers to them.
  wc.reloadMarkerList();
  wc.updateMarkerSelection();
  // A row has room for one line, so the memo is shown up to its first line break; the text view
  // below gets it in full.
  EXPECT_EQ(wc.textOfRow(0), "first line");
  EXPECT_TRUE(wc.pageOfRow(1).startsWith("6"));
  // The sheet is still making a new marker, so there is nothing to delete.
  EXPECT_FALSE(wc.deleteButton()->isEnabled());

  // One selection switches the sheet to editing: the reader jumps to the marker's page, memo and
  // colour are loaded, the colour is locked and the cancel button disappears.
  wc.tableView()->selectRowIndexes({0}, false);
  EXPECT_EQ(delegate.jumps, std::vector<quint64>{2});
  EXPECT_FALSE(wc.isCreate());
  EXPECT_EQ(wc.textView()->string(), "first line\nsecond");
  EXPECT_TRUE(wc.colorView()->isDisabled());
  EXPECT_EQ(wc.selectedColorIndex(), 1u);
  EXPECT_TRUE(wc.cancelButton()->isHidden());
  EXPECT_TRUE(wc.deleteButton()->isEnabled());

  // Changing the text alone saves nothing yet; leaving the row does.
  wc.textView()->setString("edited");
  wc.tableView()->selectRowIndexes({1}, false);
  ASSERT_EQ(delegate.comments.size(), 1u);
  // The edit goes to marker 2, which was being left, and not to marker 5, which is now selected.
  // Saving after the switch would mix them up.
  EXPECT_EQ(delegate.comments[0], (std::pair<quint64, QString>{2, "edited"}));
  EXPECT_EQ(wc.textView()->string(), "five");

  // Marker 5 is the one shown, so it is the one removed. The sheet must then drop its reference to
  // it and reopen the controls for a new marker with an empty memo.
  wc.deleteButtonSelected(nullptr);
  EXPECT_EQ(delegate.markers.size(), 1u);
  EXPECT_TRUE(wc.isCreate());
  EXPECT_FALSE(wc.editingMarker());
  EXPECT_FALSE(wc.colorView()->isDisabled());
  EXPECT_TRUE(wc.textView()->string().isEmpty());
  EXPECT_TRUE(wc.textView()->isEditable());
  EXPECT_FALSE(wc.cancelButton()->isHidden());
  EXPECT_EQ(wc.tableView()->numberOfRows(), 1);
}

TEST_F(MarkerSheet, RowsShowTheMarkersFillColourFramedInBlack) {
  FakeMarkerDelegate delegate;
  delegate.markers = {marker(2, 1, "blue"), marker(5, 4, "green")};
  ZKMarkerWindowController wc;
  wc.setDelegate(&delegate);
  wc.reloadMarkerList();
  // Expected fills as opaque ARGB for colours 1 and 4, so the icon shows a marker's own colour
  // without the page shining through.
  for (const auto& [row, fill] : {std::pair{0, 0xFFC0C0FEu}, std::pair{1, 0xFFC1FFC0u}}) {
    auto* cell = dynamic_cast<ZKTextListTable::ImageTextCell*>(wc.tableView()->viewAtColumn(0, row, true));
    ASSERT_NE(cell, nullptr);
    const QImage icon = cell->imageView()->image().qimage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(20, 20));
    EXPECT_EQ(icon.pixel(10, 10), fill) << row;
    // In a picture of 20 x 20 the last pixel is 19, so these points lie in a corner, on the right
    // edge and on the bottom edge.
    for (const QPoint edge : {QPoint(0, 0), QPoint(19, 10), QPoint(10, 19)})
      EXPECT_LT(qGray(icon.pixel(edge)), 0x40) << edge.x() << "," << edge.y();  // black, give or take smoothing
    EXPECT_FALSE(cell->imageView()->isHidden());
    // The text starts after the picture.
    EXPECT_GE(cell->label()->frame().origin.x, cell->imageView()->frame().origin.x + 20);
  }
}
