/*
 * Checks the small views around the shelf grid by giving each one a fixed frame and comparing the
 * resulting rectangles with values worked out by hand. Where text is measured, a fixed measurer is
 * installed first, so label sizes do not depend on fonts. In these frames y grows upwards, so a
 * larger y is nearer the top. The section index tests share one object that is both data source
 * and delegate, and the top bar tests share a helper that hands buttons over to the bar.
 */
#include <gtest/gtest.h>

#include "foundation/ControlsTestSupport.h"
#include "platform/ui/Button.h"
#include "shelf/ZKCollectionSectionHeaderView.h"
#include "shelf/ZKCollectionSectionIndexView.h"
#include "shelf/ZKStackingNumberView.h"
#include "shelf/ZKThumbnailStackingView.h"
#include "shelf/ZKTopbar.h"

using platform::Event;
using platform::EventType;
using platform::Rect;

TEST(ThumbnailStackingView, SevenNestedBracketsOfTwoRectangles) {
  ZKThumbnailStackingView view(Rect(0, 0, 100, 150));
  const auto strokes = view.strokes();
  ASSERT_EQ(strokes.size(), 14u);
  // The vertical offset of 10 shared among seven layers gives about 1.43 points each; the
  // horizontal offset of 7 shared the same way gives the one-point width of the vertical strokes.
  const double t = 10.0 / 7.0;
  const Rect outerHorizontal = strokes[0].rect;
  EXPECT_DOUBLE_EQ(outerHorizontal.minX(), 10);
  EXPECT_DOUBLE_EQ(outerHorizontal.maxX(), 100);
  EXPECT_DOUBLE_EQ(outerHorizontal.maxY(), 150);
  EXPECT_DOUBLE_EQ(outerHorizontal.height(), t);
  EXPECT_EQ(strokes[1].rect, Rect(99, 10, 1, 140));
  const Rect innerVertical = strokes[13].rect;
  // Six layers further in, both edges have moved by six points: x is 99 - 6 = 93, and the top is 1
  // + 143 = 144 against 150 outside.
  EXPECT_EQ(innerVertical, Rect(93, 1, 1, 143));
  EXPECT_NEAR(strokes[0].color.alpha, 0.1, 1e-9);
  EXPECT_EQ(strokes[0].color.red, 0.0);   // odd layers black
  EXPECT_EQ(strokes[2].color.red, 0.85);  // even layers light
  EXPECT_EQ(view.offset(), (platform::Point{7, 10}));
}

TEST(StackingNumberView, KeepsItsRadiusAndCentresTheNumber) {
  // Declared before the guard that refers to it, so that it is destroyed after the guard.
  zktest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer scoped(measurer);
  ZKStackingNumberView badge(Rect(0, 0, 30, 20));
  EXPECT_EQ(badge.layer()->cornerRadius(), 10);
  EXPECT_EQ(badge.label()->stringValue(), QStringLiteral("0"));
  badge.setFrame(Rect(0, 0, 60, 40));
  // 10 is half of the first height, 20. Half of the new height would be 20, so this fails if a
  // resize recomputes the radius.
  EXPECT_EQ(badge.layer()->cornerRadius(), 10);
  badge.setNumber(12345);
  // 5 characters of 10 plus 4; 14 high; centred without rounding.
  EXPECT_EQ(badge.label()->frame(), Rect((60 - 54) * 0.5, (40 - 14) * 0.5, 54, 14));
  EXPECT_EQ(badge.frame(), Rect(0, 0, 60, 40));
  badge.setScale(0.5);
  EXPECT_EQ(badge.font().pointSize(), 6);
}

TEST(SectionHeaderView, LabelCentredAndLineAtTheBottom) {
  zktest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer scoped(measurer);
  ZKCollectionSectionHeaderView header;
  header.setFrame(Rect(0, 0, 300, 25));
  // The inset is 8 on both sides, 300 - 16 = 284, and (25 - 14) / 2 = 5.5 is rounded down to 5.
  EXPECT_EQ(header.textLabel()->frame(), Rect(8, 5, 284, 14));  // "x" keeps the height
  header.setText(QStringLiteral("Novels"));
  EXPECT_EQ(header.textLabel()->frame(), Rect(8, 5, 284, 14));
  EXPECT_EQ(header.lowerlineView()->frame(), Rect(8, 0, 284, 1));
  header.setSection(3);
  header.prepareForReuse();
  EXPECT_EQ(header.section(), 0);
  EXPECT_TRUE(header.text().isEmpty());
}

namespace {

struct Titles : ZKCollectionSectionIndexViewDataSource, ZKCollectionSectionIndexViewDelegate {
  QStringList titles;
  std::vector<qint64> chosen;
  qint64 numberOfItemsInCollectionSectionIndexView(ZKCollectionSectionIndexView*) override { return titles.size(); }
  QString titleAtIndex(ZKCollectionSectionIndexView*, qint64 i) override {
    // For an index out of range, value() returns an empty string instead of asserting.
    return titles.value(int(i));
  }
  void didSelectIndex(ZKCollectionSectionIndexView*, qint64 i) override {
    chosen.push_back(i);
  }
};

}  // namespace

TEST(SectionIndexView, SlotsFromTheTopAndTheBottomEdge) {
  zktest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer scoped(measurer);
  Titles titles;
  ZKCollectionSectionIndexView index(Rect(0, 0, 20, 400));
  index.setDataSource(&titles);
  index.setDelegate(&titles);
  // Neither an empty list nor a single title shows the index; four titles must bring it back
  // afterwards.
  for (const QStringList& few : {QStringList(), QStringList({"A"})}) {
    titles.titles = few;
    index.reloadItems(true);
    EXPECT_TRUE(index.isHidden());
  }
  titles.titles = {"A", "B", "C", "D"};
  index.reloadItems(true);
  EXPECT_FALSE(index.isHidden());
  ASSERT_EQ(index.labels().size(), 4u);
  const struct {
    double y;
    // Four titles over 400 points give slots of 100, counted from the top as floor((400 - y) /
    // 100). So 301 is still slot 0 and 300 is already slot 1. At y = 0 the quotient is 4, which is
    // held to the last slot, 3.
    qint64 slot;
  } cases[] = {{400, 0}, {399, 0}, {301, 0}, {300, 1}, {150, 2}, {50, 3}, {0, 3}};
  for (const auto& c : cases) EXPECT_EQ(index.indexOfPoint({5, c.y}), c.slot) << c.y;

  auto at = [](EventType type, double y) { return Event::mouseEvent(type, {30, y}); };
  // The pointer is at x = 30, beside the 20-point view, so y alone decides here. 350 reports slot
  // 0, 340 stays in it and reports nothing, 250 reports 1 and 350 reports 0 again. -5 ends the
  // highlight, and the new press at 351 reports 0 even though that was the last slot.
  index.mouseDown(at(EventType::LeftMouseDown, 350));
  EXPECT_TRUE(index.isHighlighted());
  index.mouseDragged(at(EventType::LeftMouseDragged, 340));
  index.mouseDragged(at(EventType::LeftMouseDragged, 250));
  index.mouseDragged(at(EventType::LeftMouseDragged, 350));
  index.mouseDragged(at(EventType::LeftMouseDragged, -5));
  EXPECT_FALSE(index.isHighlighted());
  index.mouseUp(at(EventType::LeftMouseUp, -5));
  index.mouseDown(at(EventType::LeftMouseDown, 351));
  index.mouseDown(at(EventType::LeftMouseDown, 401));  // outside: nothing
  EXPECT_EQ(titles.chosen, (std::vector<qint64>{0, 1, 0, 0}));
  EXPECT_EQ(index.selectedIndex(), 0);
}

TEST(SectionIndexView, LabelsSitInEqualSlots) {
  ZK_REQUIRE_LAYOUT();
  zktest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer scoped(measurer);
  Titles titles;
  titles.titles = {"A", "B", "C", "D"};
  ZKCollectionSectionIndexView index(Rect(0, 0, 20, 400));
  index.setDataSource(&titles);
  index.reloadItems(true);
  index.layoutSubtreeIfNeeded();
  // Slot k from the top: y (top-down) = 100 k + floor((100 - 14) / 2).
  EXPECT_EQ(index.labels()[1]->frame(), Rect(0, 400 - (100 + 43) - 14, 20, 14));
  // The 8-point bar is centred in 20, (20 - 8) / 2 = 6, and leaves 8 free at both ends, 400 - 16 =
  // 384.
  EXPECT_EQ(index.bar()->frame(), Rect(6, 8, 8, 384));
  EXPECT_EQ(index.bar()->layer()->cornerRadius(), 4);
}

namespace {

platform::Button* button(ZKTopbar& bar, double width, const char* action) {
  auto b = std::make_unique<platform::Button>(Rect(0, 0, width, 20));
  b->setAction(platform::Selector(action));
  // Taken before the move, which leaves `b` empty. The bar owns the button from then on, so the
  // pointer is good only while the bar keeps it.
  platform::Button* raw = b.get();
  bar.addButton(std::move(b));
  return raw;
}

}  // namespace

TEST(Topbar, ButtonsLineUpFromEitherEdge) {
  ZK_REQUIRE_LAYOUT();
  ZKTopbar right(Rect(0, 0, 300, 40));
  right.setAlignment(1);
  auto* a = button(right, 40, "remove:");
  auto* b = button(right, 30, "resume:");
  auto* c = button(right, 50, "remove:");
  right.layoutSubtreeIfNeeded();
  // The first button added sits at the edge and later ones follow inwards with a gap of 8: 300 -
  // 40 = 260, 260 - 8 - 30 = 222, 222 - 8 - 50 = 164.
  EXPECT_EQ(a->frame(), Rect(260, 10, 40, 20));
  EXPECT_EQ(b->frame(), Rect(222, 10, 30, 20));
  EXPECT_EQ(c->frame(), Rect(164, 10, 50, 20));
  // Two buttons have this action; the one added first is found.
  EXPECT_EQ(right.buttonWithAction("remove:"), a);
  EXPECT_EQ(right.buttonWithAction("open:"), nullptr);
  EXPECT_EQ(right.lowerlineView()->frame(), Rect(0, 0, 300, 1));

  ZKTopbar left(Rect(0, 0, 300, 40));
  auto* first = button(left, 40, "back:");
  auto* second = button(left, 30, "next:");
  left.layoutSubtreeIfNeeded();
  EXPECT_EQ(first->frame(), Rect(0, 10, 40, 20));
  EXPECT_EQ(second->frame().origin.x, 48);
}

TEST(Topbar, RepeatsAndTheLineCauseNoConstraintUpdate) {
  ZKTopbar bar(Rect(0, 0, 300, 40));
  platform::Button* a = button(bar, 40, "remove:");
  // Layout settles the update caused by adding the button, so a later request can only come from
  // the calls under test.
  bar.layoutSubtreeIfNeeded();
  EXPECT_FALSE(bar.needsUpdateConstraints());
  bar.addButton(a);
  bar.setAlignment(0);
  EXPECT_EQ(bar.buttons().size(), 1u);
  EXPECT_FALSE(bar.needsUpdateConstraints());
  EXPECT_TRUE(bar.lowerlineView()->isHidden());
  bar.setLowerlineVisible(true);
  EXPECT_FALSE(bar.lowerlineView()->isHidden());
  // The last subview is drawn on top, so the buttons do not cover the line.
  EXPECT_EQ(bar.subviews().back(), bar.lowerlineView());
  EXPECT_FALSE(bar.needsUpdateConstraints());

  ZKTopbar empty(Rect(0, 0, 300, 40));
  empty.layoutSubtreeIfNeeded();
  EXPECT_EQ(empty.installedConstraints().size(), 4u);
}
