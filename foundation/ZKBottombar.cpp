#include "foundation/ZKBottombar.h"

#include <algorithm>

#include "platform/ui/Layer.h"

using namespace platform;

namespace {
View* makeLine(View& bar) {
  auto line = std::make_unique<View>(Rect{});
  line->setTranslatesAutoresizingMaskIntoConstraints(false);
  line->setWantsLayer(true);
  line->layer()->setBorderColor(Color::lightGray());
  line->layer()->setBorderWidth(1);
  line->setHidden(true);
  return bar.addSubview(std::move(line));
}
}  // namespace

ZKBottombar::ZKBottombar(const Rect& frame) : View(frame) {
  upperlineView_ = makeLine(*this);
  lowerlineView_ = makeLine(*this);
}

void ZKBottombar::addButton(View* button) {
  if (!button || std::find(buttons_.begin(), buttons_.end(), button) != buttons_.end()) return;
  buttons_.push_back(button);
  setNeedsUpdateConstraints();
}

void ZKBottombar::setUpperlineVisible(bool visible) {
  if (visible == upperlineVisible_) return;
  upperlineVisible_ = visible;
  updateUpperlineVisible();
}

void ZKBottombar::setLowerlineVisible(bool visible) {
  if (visible == lowerlineVisible_) return;
  lowerlineVisible_ = visible;
  updateLowerlineVisible();
}

void ZKBottombar::updateConstraints() {
  View::updateConstraints();
  removeConstraints(constraints_);
  constraints_.clear();
  auto add = [this](const QString& format, const QVariantMap& metrics, const ViewsDictionary& views) {
    auto list = LayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views);
    constraints_.insert(constraints_.end(), list.begin(), list.end());
  };

  const QVariantMap lineMetrics{{"upperlineHeight", kLineHeight}, {"lowerlineHeight", kLineHeight}};
  const ViewsDictionary lines{{"upperlineView", upperlineView_}, {"lowerlineView", lowerlineView_}};
  add("H:|[upperlineView]|", lineMetrics, lines);
  add("H:|[lowerlineView]|", lineMetrics, lines);
  add("V:|[upperlineView(==upperlineHeight)]", lineMetrics, lines);
  add("V:[lowerlineView(==lowerlineHeight)]|", lineMetrics, lines);

  View* previous = nullptr;
  for (View* button : buttons_) {
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (button->superview() != this) {
      std::unique_ptr<View> owned = button->superview() ? button->removeFromSuperview() : std::unique_ptr<View>(button);
      addSubview(owned.release());
    }
    const QVariantMap metrics{{"width", button->frame().width()},
                              {"height", button->frame().height()},
                              {"left", 0},
                              {"margin", kMargin}};
    ViewsDictionary views{{"button", button}};
    if (previous) {
      views.insert("previousButton", previous);
      add("H:[previousButton]-(margin)-[button(==width)]", metrics, views);
    } else {
      add("H:|-(left)-[button(==width)]", metrics, views);
    }
    add("V:[button(==height)]", metrics, views);
    constraints_.push_back(LayoutConstraint::constraintWithItem(button, LayoutAttribute::CenterY, LayoutRelation::Equal,
                                                                this, LayoutAttribute::CenterY, 1, 0));
    previous = button;
  }
  addConstraints(constraints_);
  updateUpperlineVisible();
  updateLowerlineVisible();
}
