#include "foundation/ZKTextLink.h"

#include <QPointer>

#include "foundation/Additional.h"

using namespace platform;

ZKTextLink::ZKTextLink(const Rect& frame) : View(frame) {
  setTranslatesAutoresizingMaskIntoConstraints(false);
  auto label = std::make_unique<ZKTextLabel>(Rect{});
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  label->setFont(Font::boldSystemFont(11));
  label->setTextColor(Color::calibratedWhite(0.6, 1.0));
  label->setAlignment(TextAlignment::Left);
  textLabel_ = addSubview(std::move(label));
}

void ZKTextLink::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  textLabel_->setTextColor(Color::calibratedWhite(highlighted ? 0.3 : 0.6, 1.0));
}

bool ZKTextLink::isInside(const Event& e) const {
  return isMousePoint(convertPointFromView(e.locationInWindow(), nullptr), bounds());
}

void ZKTextLink::mouseDown(const Event& e) { setHighlighted(isInside(e)); }

void ZKTextLink::mouseDragged(const Event& e) {
  if (highlighted_) setHighlighted(isInside(e));
}

void ZKTextLink::mouseUp(const Event&) {
  if (!highlighted_) return;
  QPointer<ZKTextLink> self(this);
  if (targetAction_.targetRespondsToAction()) targetAction_.target.get()->performAction(*targetAction_.action, this);
  if (self) setHighlighted(false);
}

void ZKTextLink::updateConstraints() {
  View::updateConstraints();
  removeConstraints(constraints_);
  constraints_.clear();

  TextAttributes attributes;
  attributes.font = textLabel_->font();
  QString text = Additional::text(*textLabel_);
  if (text.isEmpty()) text = QStringLiteral("x");
  const double textHeight =
      boundingRect(text, {0, 0}, StringDrawingUsesLineFragmentOrigin | StringDrawingTruncatesLastVisibleLine, attributes)
          .height();
  const QVariantMap metrics{{"textHeight", textHeight}, {"left", kMargin}, {"right", kMargin}};
  const ViewsDictionary views{{"textLabel", textLabel_}};
  auto add = [&](const LayoutConstraintList& list) { constraints_.insert(constraints_.end(), list.begin(), list.end()); };
  add(LayoutConstraint::constraintsWithVisualFormat("H:|-(left)-[textLabel]-(right)-|", 0, metrics, views));
  add(LayoutConstraint::constraintsWithVisualFormat("V:[textLabel(==textHeight)]", 0, metrics, views));
  constraints_.push_back(LayoutConstraint::constraintWithItem(textLabel_, LayoutAttribute::CenterY,
                                                              LayoutRelation::Equal, this, LayoutAttribute::CenterY, 1, 0));
  addConstraints(constraints_);
}
