#include "foundation/ZKScrollLabel.h"

#include <cmath>

#include "foundation/Additional.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"

using namespace platform;

ZKScrollLabel::ZKScrollLabel(const Rect& frame) : View(frame) {
  auto label = std::make_unique<ZKTextLabel>(bounds());
  label->setAutoresizingMask(AutoresizingMask::WidthSizable | AutoresizingMask::HeightSizable);
  label->setDrawsBackground(false);
  label->setBordered(false);
  label->setBezeled(false);
  label->setEditable(false);
  label->setSelectable(false);
  label->setFont(Font::systemFont(13));
  label->setTextColor(Color::black());
  label->setAlignment(TextAlignment::Left);
  label->setLineBreakMode(LineBreakMode::TruncatingTail);
  label->setWantsLayer(true);
  label_ = addSubview(std::move(label));
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

ZKScrollLabel::~ZKScrollLabel() { stopScroll(); }

QString ZKScrollLabel::text() const { return Additional::text(*label_); }

double ZKScrollLabel::textWidth() const {
  const QString s = text();
  if (s.isEmpty()) return 0;
  TextAttributes attributes;
  attributes.font = label_->font();
  return boundingRect(s, {0, 0}, 0, attributes).width();
}

bool ZKScrollLabel::scrollable() const { return textWidth() > bounds().width(); }

void ZKScrollLabel::setScrollEnabled(bool enabled) {
  if (enabled == scrollEnabled_) return;
  scrollEnabled_ = enabled;
  setScrolling(enabled);
}

void ZKScrollLabel::setScrolling(bool scrolling) {
  if (scrolling == this->scrolling()) return;
  if (scrolling) startScroll();
  else stopScroll();
}

void ZKScrollLabel::setHighlighted(bool highlighted) {
  label_->setHighlighted(highlighted);
  if (presentationLabel_) presentationLabel_->setHighlighted(highlighted);
}

void ZKScrollLabel::setFont(const Font& font) {
  if (font == label_->font()) return;
  label_->setFont(font);
  update();
  setNeedsUpdateConstraints();
}

void ZKScrollLabel::setText(const QString& text) {
  if (text == this->text()) return;
  Additional::setText(*label_, text);
  update();
  setNeedsUpdateConstraints();
}

void ZKScrollLabel::setTextColor(const Color& color) {
  label_->setTextColor(color);
  if (presentationLabel_) presentationLabel_->setTextColor(color);
}

void ZKScrollLabel::setAlignment(TextAlignment alignment) {
  label_->setAlignment(alignment);
  if (presentationLabel_) presentationLabel_->setAlignment(alignment);
}

void ZKScrollLabel::setFrame(const Rect& frame) {
  View::setFrame(frame);
  if (label_) label_->setFrame(bounds());
  setNeedsUpdateConstraints();
}

void ZKScrollLabel::update() {
  label_->setFrame(bounds());
  if (scrollEnabled_) {
    const bool overflow = scrollable();
    if (scrolling() != overflow) setScrolling(overflow);
    else if (scrolling()) startScroll();
  } else if (scrolling()) {
    stopScroll();
  }
}

void ZKScrollLabel::updateConstraints() {
  View::updateConstraints();
  update();
}

View* ZKScrollLabel::hitTest(Point) { return nullptr; }

void ZKScrollLabel::removePresentationLabel() {
  if (!presentationLabel_) return;
  if (Layer* layer = presentationLabel_->layer()) layer->removeAllAnimations();
  ZKTextLabel* old = presentationLabel_;
  presentationLabel_ = nullptr;
  old->removeFromSuperview();
}

void ZKScrollLabel::startScroll() {
  const double w = std::ceil(float(textWidth())) + 4;
  const double height = bounds().height();
  removePresentationLabel();

  auto moving = std::make_unique<ZKTextLabel>(Rect{0, 0, w, height});
  moving->setDrawsBackground(label_->drawsBackground());
  moving->setBordered(label_->isBordered());
  moving->setBezeled(label_->isBezeled());
  moving->setEditable(label_->isEditable());
  moving->setSelectable(label_->isSelectable());
  moving->setFont(label_->font());
  moving->setTextColor(label_->textColor());
  moving->setAlignment(label_->alignment());
  moving->setHighlighted(label_->isHighlighted());
  moving->setLineBreakMode(LineBreakMode::Clipping);
  moving->setStringValue(text());
  moving->setWantsLayer(true);
  presentationLabel_ = moving.release();
  addSubview(presentationLabel_, WindowOrderingMode::Above, label_);

  const double d = cycleDuration(w);
  const double pause = kPause / d;

  auto position = KeyframeAnimation::animationWithKeyPath(QStringLiteral("position"));
  position->setValues({Point{0, 0}, Point{0, 0}, Point{-w, 0}});
  position->setKeyTimes({0, pause, 1});
  auto appear = KeyframeAnimation::animationWithKeyPath(QStringLiteral("opacity"));
  appear->setValues({0.0, 0.0, 1.0, 1.0});
  appear->setKeyTimes({0, pause, pause, 1});
  auto moveGroup = AnimationGroup::animation();
  moveGroup->setAnimations({position, appear});
  moveGroup->setDuration(d);
  moveGroup->setRepeatCount(HUGE_REPEAT);
  presentationLabel_->layer()->removeAllAnimations();
  presentationLabel_->layer()->addAnimation(moveGroup, kAnimationKey);

  auto vanish = KeyframeAnimation::animationWithKeyPath(QStringLiteral("opacity"));
  vanish->setValues({1.0, 1.0, 0.0, 0.0});
  vanish->setKeyTimes({0, pause, pause, 1});
  auto restGroup = AnimationGroup::animation();
  restGroup->setAnimations({vanish});
  restGroup->setDuration(d);
  restGroup->setRepeatCount(HUGE_REPEAT);
  label_->layer()->removeAllAnimations();
  label_->layer()->addAnimation(restGroup, kAnimationKey);
}

void ZKScrollLabel::stopScroll() {
  removePresentationLabel();
  if (label_ && label_->layer()) label_->layer()->removeAllAnimations();
}
