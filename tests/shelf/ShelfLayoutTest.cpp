/*
 * Feeds synthetic mouse events to the resizer strip, alone and inside the three-pane shelf view,
 * and compares the reported offsets, pane frames and stored widths with worked numbers. A knob
 * turns a press and release into an offset, the shelf view turns that into a width or a hidden
 * pane, and the result lands in user defaults. Those defaults are shared by the whole process, so
 * the fixture clears the pane keys before building the view and again after each test.
 */
#include <gtest/gtest.h>

#include "platform/core/UserDefaults.h"
#include "platform/ui/Event.h"
#include "shelf/ZKResizer.h"
#include "shelf/ZKShelfView.h"

using platform::Event;
using platform::EventType;
using platform::Rect;

namespace {

// A view with no superview: window coordinates are its own.
Event mouse(EventType type, double x, int clicks = 1) { return Event::mouseEvent(type, {x, 10}, 0, clicks); }

// Removes the keys instead of writing values, so that the next read falls back to the built-in
// defaults: folders shown at 180, utilities hidden at 240.
void clearPaneDefaults() {
  auto& d = platform::UserDefaults::standardUserDefaults();
  for (const char* key : {"foldersVisible", "utilitiesVisible", "foldersWidth", "utilitiesWidth"})
    d.removeObjectForKey(QString::fromLatin1(key));
}

}  // namespace

TEST(Resizer, ReportsOffsetsFromThePressAndDoubleClicksAlone) {
  ZKResizer resizer(Rect{0, 0, 5, 100});
  std::vector<double> offsets;
  int doubles = 0;
  resizer.setCompletion([&](double d) { offsets.push_back(d); });
  resizer.setDoubleCompletion([&] { ++doubles; });

  // Each offset is measured from the press at 2, not from the previous event: -8 gives -10, 12
  // gives 10, and the release at 7 reports a last 5.
  resizer.mouseDown(mouse(EventType::LeftMouseDown, 2));
  resizer.mouseDragged(mouse(EventType::LeftMouseDragged, -8));
  resizer.mouseDragged(mouse(EventType::LeftMouseDragged, 12));
  resizer.mouseUp(mouse(EventType::LeftMouseUp, 7));
  EXPECT_EQ(offsets, (std::vector<double>{-10, 10, 5}));
  EXPECT_FALSE(resizer.isDragging());

  // A double click reports no offset.
  offsets.clear();
  resizer.mouseDown(mouse(EventType::LeftMouseDown, 2, 2));
  resizer.mouseUp(mouse(EventType::LeftMouseUp, 2, 2));
  EXPECT_TRUE(offsets.empty());
  EXPECT_EQ(doubles, 1);

  // Leaving while dragging ends the drag with its last offset.
  resizer.mouseDown(mouse(EventType::LeftMouseDown, 1));
  // The press was at 1, so leaving at 30 reports 29 without any release.
  resizer.mouseExited(mouse(EventType::MouseExited, 30));
  EXPECT_EQ(offsets, (std::vector<double>{29}));
  EXPECT_FALSE(resizer.isDragging());

  // A press outside the strip starts no drag.
  resizer.mouseDown(mouse(EventType::LeftMouseDown, 40));
  // The size stays at 1 because the vector still holds the 29 from the drag before.
  resizer.mouseDragged(mouse(EventType::LeftMouseDragged, 60));
  EXPECT_EQ(offsets.size(), 1u);
}

TEST(Resizer, WithoutCallbacksRecordsPressesAndAZeroWidthStripHasNoConstraints) {
  ZKResizer resizer(Rect{0, 0, 5, 100});
  resizer.mouseDown(mouse(EventType::LeftMouseDown, 3));
  EXPECT_TRUE(resizer.isDragging());
  EXPECT_EQ(resizer.downPoint().x, 3);
  // No callback is set here, and calling an empty std::function throws, so the drag and the
  // release have to pass without one.
  resizer.mouseDragged(mouse(EventType::LeftMouseDragged, 9));
  resizer.mouseUp(mouse(EventType::LeftMouseUp, 9));

  resizer.updateConstraints();
  EXPECT_EQ(resizer.constraints().size(), 4u);
  ASSERT_EQ(resizer.cursorRects().size(), 1u);
  EXPECT_EQ(resizer.cursorRects()[0].rect, (Rect{0, 0, 5, 100}));
  // The four constraints from the earlier update must be taken away again, not just left out of a
  // new set.
  resizer.setFrame(Rect{0, 0, 0, 100});
  resizer.updateConstraints();
  EXPECT_TRUE(resizer.constraints().empty());
}

class ShelfViewLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    clearPaneDefaults();
    view = std::make_unique<ZKShelfView>(Rect{0, 0, 1000, 600});
    for (auto** pane : {&folders, &browse, &utilities}) {
      auto v = std::make_unique<platform::View>();
      // With the flag on, the pane's own frame would be turned into constraints that compete with
      // the ones the shelf view sets.
      v->setTranslatesAutoresizingMaskIntoConstraints(false);
      *pane = v.release();
    }
    view->setFoldersView(folders);
    view->setBrowseView(browse);
    view->setUtilitiesView(utilities);
    view->updateLayout();
  }
  void TearDown() override { clearPaneDefaults(); }

  // Drags a knob by `d` points from its middle.
  void drag(ZKResizer* knob, double d) {
    // Two points in lies well inside the strip, which is 5 wide; a press outside it would start no
    // drag.
    const double x = knob->frame().origin.x + 2;
    knob->mouseDown(Event::mouseEvent(EventType::LeftMouseDown, {x, 300}));
    // No dragged event is sent: the release alone reports `d`, and that is enough to resize.
    knob->mouseUp(Event::mouseEvent(EventType::LeftMouseUp, {x + d, 300}));
  }
  void doubleClick(ZKResizer* knob) {
    const double x = knob->frame().origin.x + 2;
    // The click count of 2 on the release triggers the reset, so no press is needed first.
    knob->mouseUp(Event::mouseEvent(EventType::LeftMouseUp, {x, 300}, 0, 2));
  }

  std::unique_ptr<ZKShelfView> view;
  // Plain pointers the fixture never deletes. Tests still read them after a pane is hidden, so a
  // pane has to outlive its removal from the view tree.
  platform::View* folders = nullptr;
  platform::View* browse = nullptr;
  platform::View* utilities = nullptr;
};

TEST_F(ShelfViewLayout, StoredWidthsReadWithTheirDefaultsAndMinimums) {
  auto& d = platform::UserDefaults::standardUserDefaults();
  // A stored 0 counts as unset and reads as the default (180 or 240), while other small values
  // rise to the minimum: 60 becomes 100 for folders, 150 becomes 200 for utilities.
  struct Case {
    const char* key;
    double stored;
    double folders, utilities;
  } cases[] = {{"foldersWidth", 0, 180, 240}, {"foldersWidth", 60, 100, 240}, {"foldersWidth", 250, 250, 240},
               {"utilitiesWidth", 150, 180, 200}, {"utilitiesWidth", 320, 180, 320}};
  for (const Case& c : cases) {
    clearPaneDefaults();
    d.setFloat(float(c.stored), QString::fromLatin1(c.key));
    EXPECT_EQ(ZKShelfView::foldersWidth(), c.folders) << c.key << " " << c.stored;
    EXPECT_EQ(ZKShelfView::utilitiesWidth(), c.utilities) << c.key << " " << c.stored;
  }
  // A width below the minimum is stored as the minimum.
  ZKShelfView::setUtilitiesWidth(0);
  // The setter has no such special case for 0: it writes the minimum 200, not the default 240.
  EXPECT_EQ(d.doubleForKey(QStringLiteral("utilitiesWidth")), 200);
}

TEST_F(ShelfViewLayout, PanesSitEdgeToEdgeAndHiddenPanesLeave) {
  // Defaults: folders shown (180), utilities hidden.
  EXPECT_EQ(folders->frame(), (Rect{0, 0, 180, 600}));
  // One point separates the panes: 180 + 1 = 181, which leaves 1000 - 181 = 819.
  EXPECT_EQ(browse->frame(), (Rect{181, 0, 819, 600}));
  EXPECT_EQ(utilities->superview(), nullptr);
  // The knob is centred on the browse pane's left edge: 181 - 2.5 = 178.5.
  EXPECT_EQ(view->leftResizer()->frame(), (Rect{178.5, 0, 5, 600}));

  view->showUtilities();
  EXPECT_EQ(utilities->frame(), (Rect{760, 0, 240, 600}));
  // The utilities start at 1000 - 240 = 760, so browse ends at 759 and is 759 - 181 = 578 wide;
  // the right knob sits at 759 - 2.5.
  EXPECT_EQ(browse->frame(), (Rect{181, 0, 578, 600}));
  EXPECT_EQ(view->rightResizer()->frame(), (Rect{756.5, 0, 5, 600}));

  view->hideFolders();
  view->hideUtilities();
  EXPECT_EQ(folders->superview(), nullptr);
  EXPECT_EQ(browse->frame(), (Rect{0, 0, 1000, 600}));
  // The knobs stay on the browse pane's edges.
  EXPECT_EQ(view->leftResizer()->frame().origin.x, -2.5);
  view->showFolders();
  EXPECT_EQ(folders->superview(), view.get());
  // Hiding leaves the stored width alone, so the pane returns at 180.
  EXPECT_EQ(folders->frame().size.width, 180);
}

TEST_F(ShelfViewLayout, DraggingTheKnobsClampsCollapsesAndSnaps) {
  view->showUtilities();
  // Folders start at 180 and utilities at 240, and both are held to at most 400. Moving the right
  // knob left widens its pane, so -100 gives 340 and -300 gives 540, cut to 400. On the left, -100
  // gives 80, raised to 100.
  struct Case {
    bool left;
    double offset;
    bool foldersShown;
    double width;  // of the dragged pane afterwards
  } cases[] = {
      {true, 40, true, 220},   {true, -100, true, 100}, {true, 300, true, 400},
      {false, -100, true, 340}, {false, 100, true, 200}, {false, -300, true, 400},
  };
  for (const Case& c : cases) {
    // Clearing also drops the utilities' visible flag, so the pane has to be shown again before
    // its knob is dragged.
    clearPaneDefaults();
    view->showUtilities();
    drag(c.left ? view->leftResizer() : view->rightResizer(), c.offset);
    EXPECT_EQ(ZKShelfView::foldersVisible(), c.foldersShown) << c.offset;
    EXPECT_EQ(c.left ? ZKShelfView::foldersWidth() : ZKShelfView::utilitiesWidth(), c.width) << c.offset;
    EXPECT_EQ((c.left ? folders : utilities)->frame().size.width, c.width) << c.offset;
  }

  // Narrower than 50 hides the folders; narrower than 100 keeps the
  // utilities pane at its minimum.
  clearPaneDefaults();
  view->showUtilities();
  // 180 - 140 = 40 is under 50 and collapses the pane, whereas the 80 in the table above was only
  // raised to the minimum.
  drag(view->leftResizer(), -140);
  EXPECT_FALSE(ZKShelfView::foldersVisible());
  EXPECT_EQ(folders->superview(), nullptr);
  // 240 - 150 = 90, yet this pane stays and takes 200; only the folders collapse.
  drag(view->rightResizer(), 150);
  EXPECT_TRUE(ZKShelfView::utilitiesVisible());
  EXPECT_EQ(utilities->frame().size.width, 200);

  // A double click restores the default width.
  view->showFolders();
  // Moves the width off its default first, so that the double click has something to undo.
  drag(view->leftResizer(), 100);
  doubleClick(view->leftResizer());
  EXPECT_EQ(folders->frame().size.width, 180);
  doubleClick(view->rightResizer());
  EXPECT_EQ(utilities->frame().size.width, 240);
}
