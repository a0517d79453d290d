/*
 * Shows a vertical strip of section titles and reports the one under the pointer to a delegate
 * while the mouse is pressed or dragged. A reload either runs at once or sets a flag that the next
 * drawRect acts on; both ways rebuild the labels from the data source. updateConstraints gives
 * each label an equal slot of the height, and indexOfPoint uses the same slots to turn a pointer
 * height into an index, so the two must stay in step.
 */
#include "shelf/ZKCollectionSectionIndexView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Event.h"
#include "shelf/ZKShelfText.h"

using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::Rect;

ZKCollectionSectionIndexView::ZKCollectionSectionIndexView(const Rect& frame) : View(frame) {
  auto bar = std::make_unique<View>();
  bar->setWantsLayer(true);
  // Otherwise constraints derived from the autoresizing mask would clash with those added in
  // updateConstraints.
  bar->setTranslatesAutoresizingMaskIntoConstraints(false);
  bar_ = addSubview(std::move(bar));
}

void ZKCollectionSectionIndexView::reloadItems() {
  setAlphaValue(1.0);
  shouldReload_ = true;
  setNeedsDisplay();
}

void ZKCollectionSectionIndexView::reloadItems(bool now) {
  if (!now) return reloadItems();
  reloadItemViews();
  // The rebuild just done also answers a pending request, so the next draw does not repeat it.
  shouldReload_ = false;
}

void ZKCollectionSectionIndexView::reloadItemViews() {
  for (ZKTextLabel* label : labels_) label->removeFromSuperview();
  labels_.clear();
  const qint64 n = dataSource_ ? dataSource_->numberOfItemsInCollectionSectionIndexView(this) : 0;
  // Without a data source n is 0. A single title offers no choice, so the strip hides; labels_ is
  // empty by now and indexOfPoint gives NotFound.
  if (n < 2) {
    setHidden(true);
    return;
  }
  setHidden(false);
  for (qint64 i = 0; i < n; ++i) {
    auto label = std::make_unique<ZKTextLabel>();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setStringValue(dataSource_->titleAtIndex(this, i));
    label->setAlignment(platform::TextAlignment::Center);
    labels_.push_back(addSubview(std::move(label)));
  }
  setNeedsUpdateConstraints();
}

void ZKCollectionSectionIndexView::drawRect(const Rect& dirtyRect, platform::GraphicsContext& context) {
  View::drawRect(dirtyRect, context);
  if (!shouldReload_) return;
  // Cleared before the rebuild, so a reloadItems() made from a data source callback stays pending
  // for the next draw.
  shouldReload_ = false;
  reloadItemViews();
}

void ZKCollectionSectionIndexView::setFrame(const Rect& frame) {
  const bool changed = !(frame == this->frame());
  View::setFrame(frame);
  if (changed) setNeedsUpdateConstraints();
}

void ZKCollectionSectionIndexView::updateConstraints() {
  View::updateConstraints();
  // The previous set goes first, or after a resize a label would be held at two heights at once.
  removeConstraints(installed_);
  installed_.clear();
  const double w = bounds().size.width, h = bounds().size.height;
  if (h == 0) return;
  bar_->layer()->setCornerRadius(4.0);
  platform::LayoutConstraintList list;
  auto append = [&list](const platform::LayoutConstraintList& more) { list.insert(list.end(), more.begin(), more.end()); };
  const QVariantMap barMetrics{{QStringLiteral("barX"), std::floor(float((w - 8) * 0.5))},
                               {QStringLiteral("top"), 8.0},
                               {QStringLiteral("bottom"), 8.0},
                               {QStringLiteral("barWidth"), 8.0}};
  const platform::ViewsDictionary barViews{{QStringLiteral("bar"), bar_}};
  append(LayoutConstraint::constraintsWithVisualFormat(QStringLiteral("H:|-(barX)-[bar(==barWidth)]"), 0, barMetrics,
                                                       barViews));
  append(LayoutConstraint::constraintsWithVisualFormat(QStringLiteral("V:|-(top)-[bar]-(bottom)-|"), 0, barMetrics,
                                                       barViews));
  const double n = double(labels_.size()), slot = h / n;
  for (size_t k = 0; k < labels_.size(); ++k) {
    ZKTextLabel* label = labels_[k];
    const double textHeight = zkTextSize(label->stringValue(), label->font()).height;
    // Counted from the top: with h 300, three labels and text 17 high, label 1 gets 100 +
    // floor(41.5) = 141.
    const double y = double(k) * slot + std::floor(float((slot - textHeight) * 0.5));
    const QVariantMap metrics{{QStringLiteral("width"), w}, {QStringLiteral("height"), textHeight},
                              {QStringLiteral("y"), y}};
    const platform::ViewsDictionary views{{QStringLiteral("label"), label}};
    append(LayoutConstraint::constraintsWithVisualFormat(QStringLiteral("H:|[label(==width)]"), 0, metrics, views));
    append(LayoutConstraint::constraintsWithVisualFormat(QStringLiteral("V:|-(y)-[label(==height)]"), 0, metrics, views));
    list.push_back(LayoutConstraint::constraintWithItem(label, LayoutAttribute::CenterX, platform::LayoutRelation::Equal,
                                                        this, LayoutAttribute::CenterX, 1, 0));
  }
  addConstraints(list);
  installed_ = list;
}

// Pointer y grows upward while titles run downward, hence the subtraction from n. With h 300 and
// three labels, y 250 gives 0.5, so index 0; y 0 gives 3, clamped to 2.
qint64 ZKCollectionSectionIndexView::indexOfPoint(platform::Point point) const {
  const double n = double(labels_.size()), h = bounds().size.height;
  if (n == 0 || h <= 0) return NotFound;
  // The bottom edge belongs to the bottom slot, not to one below it.
  const qint64 index = qint64(n - point.y / (h / n));
  return std::clamp<qint64>(index, 0, qint64(labels_.size()) - 1);
}

void ZKCollectionSectionIndexView::selectAtY(double y) {
  const qint64 index = indexOfPoint({0, y});
  // The delegate hears only of a change, so moving within a slot is silent. It is called before
  // selectedIndex_ is updated.
  if (index != selectedIndex_) {
    if (delegate_) delegate_->didSelectIndex(this, index);
    selectedIndex_ = index;
  }
  setHighlighted(true);
}

void ZKCollectionSectionIndexView::mouseDown(const platform::Event& e) {
  const platform::Point p = convertPointFromView(e.locationInWindow(), nullptr);
  if (p.y < 0 || p.y > bounds().size.height) return;
  selectAtY(p.y);
}

void ZKCollectionSectionIndexView::mouseDragged(const platform::Event& e) {
  const platform::Point p = convertPointFromView(e.locationInWindow(), nullptr);
  // Leaving past the top or bottom only dims the bar; selectedIndex_ stays, so coming back to the
  // same slot does not call the delegate.
  if (p.y < 0 || p.y > bounds().size.height) return setHighlighted(false);
  selectAtY(p.y);
}

void ZKCollectionSectionIndexView::mouseUp(const platform::Event&) {
  // Forgetting the index lets the next press on the same title be reported again.
  selectedIndex_ = NotFound;
  setHighlighted(false);
}

void ZKCollectionSectionIndexView::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  bar_->layer()->setBackgroundColor(highlighted ? platform::Color::calibratedWhite(0.0, 0.25) : platform::Color::clear());
}
