/*
 * Lines up button views with constraints above an optional bottom line. Adding a button only
 * records it in buttons_ and asks for a constraint pass. updateConstraints then makes the recorded
 * buttons subviews and replaces the constraints of the previous pass.
 */
#include "shelf/ZKTopbar.h"

#include <algorithm>

#include "foundation/ZKButton.h"
#include "platform/ui/Control.h"

using platform::LayoutConstraint;
using platform::View;

ZKTopbar::ZKTopbar(const platform::Rect& frame) : View(frame) {
  setWantsLayer(true);
  layer()->setBackgroundColor(platform::Color::clear());
  auto line = std::make_unique<View>();
  line->setTranslatesAutoresizingMaskIntoConstraints(false);
  line->setWantsLayer(true);
  line->layer()->setBorderColor(platform::Color::lightGray());
  line->layer()->setBorderWidth(1.0);
  line->setHidden(true);
  lowerlineView_ = addSubview(std::move(line));
}

void ZKTopbar::setLowerlineVisible(bool visible) {
  if (visible == lowerlineVisible_) return;
  lowerlineVisible_ = visible;
  updateLowerlineVisible();
}

void ZKTopbar::updateLowerlineVisible() {
  // Added again so that it lies in front of the buttons.
  addSubview(lowerlineView_);
  lowerlineView_->setHidden(!lowerlineVisible_);
}

void ZKTopbar::setAlignment(quint64 alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  setNeedsUpdateConstraints();
}

void ZKTopbar::addButton(std::unique_ptr<View> button) {
  View* raw = button.get();
  if (!raw || std::find(buttons_.begin(), buttons_.end(), raw) != buttons_.end()) return;
  // Holds the view alive until updateConstraints makes it a subview; buttons_ keeps only a plain
  // pointer.
  pending_.push_back(std::move(button));
  addButton(raw);
}

void ZKTopbar::addButton(View* button) {
  if (!button || std::find(buttons_.begin(), buttons_.end(), button) != buttons_.end()) return;
  buttons_.push_back(button);
  setNeedsUpdateConstraints();
}

// Returns the first button in order of adding whose action matches. Views that are neither a
// control nor a ZKButton, or that have no action, are passed over.
View* ZKTopbar::buttonWithAction(const platform::Selector& action) const {
  for (View* button : buttons_) {
    std::optional<platform::Selector> a;
    if (auto* control = dynamic_cast<platform::Control*>(button)) a = control->action();
    else if (auto* zk = dynamic_cast<ZKButton*>(button)) a = zk->action();
    if (a && *a == action) return button;
  }
  return nullptr;
}

void ZKTopbar::updateConstraints() {
  View::updateConstraints();
  // The previous set goes first; otherwise, after a change of alignment, old and new positions
  // would contradict each other.
  removeConstraints(installed_);
  platform::LayoutConstraintList list;
  auto append = [&list](const platform::LayoutConstraintList& more) { list.insert(list.end(), more.begin(), more.end()); };
  const QVariantMap lineMetrics{{QStringLiteral("lowerlineHeight"), 1}};
  const platform::ViewsDictionary lineViews{{QStringLiteral("lowerlineView"), lowerlineView_}};
  append(LayoutConstraint::constraintsWithVisualFormat(QStringLiteral("H:|[lowerlineView]|"), 0, lineMetrics, lineViews));
  append(LayoutConstraint::constraintsWithVisualFormat(QStringLiteral("V:[lowerlineView(==lowerlineHeight)]|"), 0,
                                                       lineMetrics, lineViews));
  View* previous = nullptr;
  for (View* button : buttons_) {
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Buttons that are already in the bar are skipped, so repeated passes do not add them again.
    if (button->superview() != this) {
      auto owned = std::find_if(pending_.begin(), pending_.end(), [button](auto& p) { return p.get() == button; });
      if (owned != pending_.end()) {
        // The pointer is released before the entry is erased, so erasing does not destroy the view
        // that was just added.
        addSubview(owned->release());
        pending_.erase(owned);
      } else {
        addSubview(button);
      }
    }
    const QVariantMap metrics{{QStringLiteral("width"), button->frame().size.width},
                              {QStringLiteral("height"), button->frame().size.height},
                              {QStringLiteral("left"), 0},
                              {QStringLiteral("right"), 0},
                              {QStringLiteral("margin"), 8}};
    platform::ViewsDictionary views{{QStringLiteral("button"), button}};
    // Entered only when there is one; the formats below name previousButton under the same
    // condition.
    if (previous) views.insert(QStringLiteral("previousButton"), previous);
    QString format;
    // With 1 the first button sits at the right edge and later ones go to its left. With other
    // values, two buttons 24 wide start at 0 and 32.
    if (alignment_ == 1)
      format = previous ? QStringLiteral("H:[button(==width)]-(margin)-[previousButton]")
                        : QStringLiteral("H:[button(==width)]-(right)-|");
    else
      format = previous ? QStringLiteral("H:[previousButton]-(margin)-[button(==width)]")
                        : QStringLiteral("H:|-(left)-[button(==width)]");
    append(LayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views));
    append(LayoutConstraint::constraintsWithVisualFormat(QStringLiteral("V:[button(==height)]"), 0, metrics, views));
    list.push_back(LayoutConstraint::constraintWithItem(button, platform::LayoutAttribute::CenterY,
                                                        platform::LayoutRelation::Equal, this,
                                                        platform::LayoutAttribute::CenterY, 1, 0));
    previous = button;
  }
  addConstraints(list);
  // Remembered so that the next pass can remove exactly these.
  installed_ = list;
  // Must come last, since buttons added in this pass would otherwise lie over the line.
  updateLowerlineVisible();
}
