/*
 * Keeps the visibility and width of the side panes in the user defaults and derives the layout
 * from them. Toggles, double clicks and resizer drags write the defaults first and then call
 * updateLayout, which rebuilds the constraints and lays out at once. updateConstraints moves the
 * side panes in or out through showPane and then replaces the three constraint lists. Ownership of
 * a side pane passes between the view tree and a holder, never both.
 */
#include "shelf/ZKShelfView.h"

#include "platform/core/UserDefaults.h"
#include "shelf/ZKResizer.h"

using platform::LayoutConstraint;
using platform::UserDefaults;
using platform::View;

namespace {

const QString kFoldersVisible = QStringLiteral("foldersVisible");
const QString kUtilitiesVisible = QStringLiteral("utilitiesVisible");
const QString kFoldersWidth = QStringLiteral("foldersWidth");
const QString kUtilitiesWidth = QStringLiteral("utilitiesWidth");

// The fallback counts only while the key is absent, so a stored false differs from a value never
// stored.
bool storedBool(const QString& key, bool fallback) {
  auto& defaults = UserDefaults::standardUserDefaults();
  return defaults.containsObjectForKey(key) ? defaults.boolForKey(key) : fallback;
}

// Compares with the effective value: asking for the fallback while the key is absent writes
// nothing.
void storeBoolIfChanged(const QString& key, bool value, bool fallback) {
  if (storedBool(key, fallback) != value) UserDefaults::standardUserDefaults().setBool(value, key);
}

// Zero, which is also what an absent key reads as, means the fallback. With fallback 180 and
// minimum 100, 0 gives 180, 60 gives 100 and 250 stays 250. No upper limit is applied here.
double storedWidth(const QString& key, double fallback, double minimum) {
  const double stored = double(float(UserDefaults::standardUserDefaults().doubleForKey(key)));
  return stored == 0 ? fallback : std::max(minimum, stored);
}

// Raises small widths only; the drag handlers apply the upper limit before they call this.
void storeWidth(const QString& key, double width, double minimum) {
  UserDefaults::standardUserDefaults().setFloat(width < minimum ? float(minimum) : float(width), key);
}

void append(platform::LayoutConstraintList& list, const platform::LayoutConstraintList& more) {
  list.insert(list.end(), more.begin(), more.end());
}

}  // namespace

ZKShelfView::ZKShelfView(const platform::Rect& frame) : View(frame) {
  setWantsLayer(true);
  layer()->setBackgroundColor(platform::Color::clear());
  for (ZKResizer** slot : {&leftResizer_, &rightResizer_}) {
    auto resizer = std::make_unique<ZKResizer>();
    resizer->setTranslatesAutoresizingMaskIntoConstraints(false);
    *slot = addSubview(std::move(resizer));
  }
  // The callbacks hold a QPointer, which turns null when the view is destroyed, so a late call
  // does nothing.
  QPointer<ZKShelfView> self(this);
  leftResizer_->setCompletion([self](double d) { if (self) self->leftResizerDragged(d); });
  rightResizer_->setCompletion([self](double d) { if (self) self->rightResizerDragged(d); });
  leftResizer_->setDoubleCompletion([self] {
    if (!self) return;
    setFoldersWidth(kDefaultFoldersWidth);
    self->updateLayout();
  });
  rightResizer_->setDoubleCompletion([self] {
    if (!self) return;
    setUtilitiesWidth(kDefaultUtilitiesWidth);
    self->updateLayout();
  });
}

bool ZKShelfView::foldersVisible() { return storedBool(kFoldersVisible, true); }
void ZKShelfView::setFoldersVisible(bool visible) { storeBoolIfChanged(kFoldersVisible, visible, true); }
bool ZKShelfView::utilitiesVisible() { return storedBool(kUtilitiesVisible, false); }
void ZKShelfView::setUtilitiesVisible(bool visible) { storeBoolIfChanged(kUtilitiesVisible, visible, false); }
double ZKShelfView::foldersWidth() { return storedWidth(kFoldersWidth, kDefaultFoldersWidth, kMinimumFoldersWidth); }
void ZKShelfView::setFoldersWidth(double width) { storeWidth(kFoldersWidth, width, kMinimumFoldersWidth); }
double ZKShelfView::utilitiesWidth() {
  return storedWidth(kUtilitiesWidth, kDefaultUtilitiesWidth, kMinimumUtilitiesWidth);
}
void ZKShelfView::setUtilitiesWidth(double width) { storeWidth(kUtilitiesWidth, width, kMinimumUtilitiesWidth); }

// Takes ownership of the new view and destroys the old one. The old pane is either in a view tree,
// where removal returns its owner, or hidden in one of the two holders; resetting that owner
// deletes it.
void ZKShelfView::setPane(QPointer<View>& pane, View* view) {
  if (pane == view) return;
  if (pane) {
    if (pane->superview()) pane->removeFromSuperview().reset();
    else if (hiddenFolders_.get() == pane.data()) hiddenFolders_.reset();
    else if (hiddenUtilities_.get() == pane.data()) hiddenUtilities_.reset();
  }
  pane = view;
  // Added even when the defaults say the pane is hidden; the next updateConstraints moves it to
  // its holder.
  if (view) addSubview(view);
}

void ZKShelfView::setFoldersView(View* view) { setPane(foldersView_, view); }
void ZKShelfView::setBrowseView(View* view) { setPane(browseView_, view); }
void ZKShelfView::setUtilitiesView(View* view) { setPane(utilitiesView_, view); }

void ZKShelfView::toggleFolders() { setFoldersVisible(!foldersVisible()), updateLayout(); }
void ZKShelfView::showFolders() { setFoldersVisible(true), updateLayout(); }
void ZKShelfView::hideFolders() { setFoldersVisible(false), updateLayout(); }
void ZKShelfView::toggleUtilities() { setUtilitiesVisible(!utilitiesVisible()), updateLayout(); }
void ZKShelfView::showUtilities() { setUtilitiesVisible(true), updateLayout(); }
void ZKShelfView::hideUtilities() { setUtilitiesVisible(false), updateLayout(); }

void ZKShelfView::updateLayout() {
  // Called directly, so that the defaults just written take effect before the layout pass.
  updateConstraints();
  layoutSubtreeIfNeeded();
}

// The offset is added to the stored width. From 180, an offset of 20 stores 200, -100 gives 80 and
// stores 100, and 250 gives 430 and stores 400. An offset of -140 gives 40, which hides the pane
// but leaves 180 stored, so it comes back at its old width.
void ZKShelfView::leftResizerDragged(double d) {
  const double w = foldersWidth();
  if (w + d < 50) {
    setFoldersVisible(false);
    updateLayout();
  } else if (w + d < kMinimumFoldersWidth) {
    setFoldersWidth(kMinimumFoldersWidth);
  } else if (w + d > kMaximumPaneWidth) {
    setFoldersWidth(kMaximumPaneWidth);
  } else {
    setFoldersWidth(w + d);
  }
  updateLayout();
}

// This pane lies right of its knob, so moving right narrows it and the offset is subtracted: from
// 240, 30 stores 210 and -200 gives 440, stored as 400. No drag hides this pane.
void ZKShelfView::rightResizerDragged(double d) {
  const double w = utilitiesWidth();
  if (w - d < 100) {
    // Stored as the minimum: the pane stays and snaps to it.
    setUtilitiesWidth(0);
    updateLayout();
  } else if (w - d < kMinimumUtilitiesWidth) {
    setUtilitiesWidth(kMinimumUtilitiesWidth);
  } else if (w - d > kMaximumPaneWidth) {
    setUtilitiesWidth(kMaximumPaneWidth);
  } else {
    setUtilitiesWidth(w - d);
  }
  updateLayout();
}

void ZKShelfView::showPane(View* pane, bool visible) {
  if (!pane) return;
  // Any pane other than the folders view is taken for the utilities view, so pass only these two.
  std::unique_ptr<View>& holder = pane == foldersView_.data() ? hiddenFolders_ : hiddenUtilities_;
  if (visible && pane->superview() != this) {
    // The holder must let go before addSubview takes over the same pointer; otherwise two owners
    // would delete it.
    holder.release();
    addSubview(pane);
  } else if (!visible && pane->superview() == this) {
    holder = pane->removeFromSuperview();
  }
}

void ZKShelfView::updateConstraints() {
  View::updateConstraints();
  // True only if the pane is both wanted and set, so the formats below never name a view that is
  // absent.
  const bool folders = foldersVisible() && foldersView_;
  const bool utilities = utilitiesVisible() && utilitiesView_;
  showPane(foldersView_, foldersVisible());
  showPane(utilitiesView_, utilitiesVisible());
  // The resizers come after the browse view because they overlap its edges.
  if (browseView_) addSubview(browseView_);
  addSubview(leftResizer_);
  addSubview(rightResizer_);

  // The old sets go before the test for a browse view. Without that view nothing is installed,
  // since the chain and both resizers depend on it.
  removeConstraints(contentsConstraints_);
  removeConstraints(leftResizerConstraints_);
  removeConstraints(rightResizerConstraints_);
  contentsConstraints_.clear();
  leftResizerConstraints_.clear();
  rightResizerConstraints_.clear();
  if (!browseView_) return;

  platform::ViewsDictionary views{{QStringLiteral("self"), this},
                                  {QStringLiteral("browseView"), browseView_.data()},
                                  {QStringLiteral("leftResizer"), leftResizer_},
                                  {QStringLiteral("rightResizer"), rightResizer_}};
  if (folders) views.insert(QStringLiteral("foldersView"), foldersView_.data());
  if (utilities) views.insert(QStringLiteral("utilitiesView"), utilitiesView_.data());
  const QVariantMap metrics{{QStringLiteral("foldersWidth"), foldersWidth()},
                            {QStringLiteral("minimumBrowseWidth"), kMinimumBrowseWidth},
                            {QStringLiteral("utilitiesWidth"), utilitiesWidth()},
                            {QStringLiteral("spacing"), 1}};
  auto format = [&](const QString& f) { return LayoutConstraint::constraintsWithVisualFormat(f, 0, metrics, views); };

  // With both side panes at their default widths the chain needs at least 180 + 1 + 200 + 1 + 240
  // = 622 points; with neither, the browse view alone spans the width. The browse view takes up
  // whatever the fixed side widths leave.
  QString chain = QStringLiteral("H:|");
  if (folders) chain += QStringLiteral("[foldersView(==foldersWidth)]-(spacing)-");
  chain += QStringLiteral("[browseView(>=minimumBrowseWidth)]");
  if (utilities) chain += QStringLiteral("-(spacing)-[utilitiesView(==utilitiesWidth)]");
  chain += QStringLiteral("|");
  append(contentsConstraints_, format(chain));
  if (folders) append(contentsConstraints_, format(QStringLiteral("H:[foldersView(==foldersWidth)]")));
  if (utilities) append(contentsConstraints_, format(QStringLiteral("H:[utilitiesView(==utilitiesWidth)]")));
  if (folders) append(contentsConstraints_, format(QStringLiteral("V:|[foldersView(>=320)]|")));
  append(contentsConstraints_, format(QStringLiteral("V:|[browseView(>=320)]|")));
  if (utilities) append(contentsConstraints_, format(QStringLiteral("V:|[utilitiesView(>=320)]|")));
  addConstraints(contentsConstraints_);

  // Each resizer is 5 points wide and centred on an edge of the browse view, so it reaches 2.5
  // points to either side and is easier to hit than the 1-point gap. The edge exists even when the
  // side pane is hidden.
  auto knob = [&](ZKResizer* resizer, const QString& name, platform::LayoutAttribute edge,
                  platform::LayoutConstraintList& out) {
    append(out, format(QStringLiteral("H:[%1(==5)]").arg(name)));
    append(out, format(QStringLiteral("V:|[%1(==browseView)]|").arg(name)));
    out.push_back(LayoutConstraint::constraintWithItem(resizer, platform::LayoutAttribute::CenterX,
                                                       platform::LayoutRelation::Equal, browseView_.data(), edge,
                                                       1, 0));
    addConstraints(out);
  };
  knob(leftResizer_, QStringLiteral("leftResizer"), platform::LayoutAttribute::Leading, leftResizerConstraints_);
  knob(rightResizer_, QStringLiteral("rightResizer"), platform::LayoutAttribute::Trailing, rightResizerConstraints_);
  leftResizer_->resetCursorRects();
  rightResizer_->resetCursorRects();
}
