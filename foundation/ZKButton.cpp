#include "foundation/ZKButton.h"

#include <QPointer>

#include "foundation/Additional.h"
#include "platform/ui/Layer.h"

using namespace platform;

namespace {
bool sameImage(const Image& a, const Image& b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  return a.qimage().cacheKey() == b.qimage().cacheKey();
}
const Color kPressed = Color::calibratedWhite(0.0, 0.3);
const Color kBoxFill = Color::calibratedWhite(1.0, 0.8);
const Color kBoxBorder = Color::calibratedWhite(0.0, 0.3);
}  // namespace

ZKButton::ZKButton(const Rect& frame) : View(frame) {
  setWantsLayer(true);
  layer()->setBackgroundColor(Color::clear());
  layer()->setBorderColor(Color::clear());
  // Both looks are applied before the label exists, so the title keeps the
  // label's own text colour until `color` changes.
  updateFrameType();

  auto imageView = std::make_unique<ImageView>(bounds());
  imageView->setTranslatesAutoresizingMaskIntoConstraints(false);
  imageView->setHidden(true);
  imageView->setImageAlignment(ImageAlignment::Center);
  imageView_ = addSubview(std::move(imageView));

  auto label = std::make_unique<ZKTextLabel>(bounds());
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  label->setHidden(true);
  label->setUserInteractionEnabled(false);
  label->setAlignment(TextAlignment::Center);
  label->setWraps(false);
  titleLabel_ = addSubview(std::move(label));
}

ZKButton::~ZKButton() = default;

void ZKButton::refreshImage() {
  const Image* shown = &image_;
  if (selected_ && !selectedImage_.isNull()) shown = &selectedImage_;
  else if (enable_ && !enabledImage_.isNull()) shown = &enabledImage_;
  imageView_->setImage(*shown);
  imageView_->setHidden(imageView_->image().isNull());
}

void ZKButton::setImage(const Image& image) {
  if (sameImage(image, image_)) return;
  image_ = image;
  refreshImage();
  setNeedsUpdateConstraints();
}

void ZKButton::setSelectedImage(const Image& image) {
  if (sameImage(image, selectedImage_)) return;
  selectedImage_ = image;
  refreshImage();
  setNeedsUpdateConstraints();
}

void ZKButton::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  refreshImage();
}

void ZKButton::setEnable(bool enable) {
  if (enable == enable_) return;
  enable_ = enable;
  refreshImage();
  setAlphaValue(enable ? 1.0 : 0.5);
}

void ZKButton::setTitle(const QString& title) {
  if (title == title_ && title.isNull() == title_.isNull()) return;
  title_ = title;
  titleLabel_->setStringValue(title);
  titleLabel_->setHidden(titleLabel_->stringValue().isEmpty());
  if (adjustFrameForTitle_) {
    adjustFrame();
    updateConstraints();
  } else {
    setNeedsUpdateConstraints();
  }
}

void ZKButton::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  Layer* l = layer();
  switch (frameType_) {
    case 0: l->setBackgroundColor(highlighted ? kPressed : Color::clear()); break;
    case 1: l->setBackgroundColor(highlighted ? kPressed : kBoxFill); break;
    case 2: l->setBackgroundColor(highlighted ? backgroundColor_ : Color::clear()); break;
    case 3: l->setBackgroundColor(highlighted ? kPressed : backgroundColor_); break;
    default: break;
  }
}

void ZKButton::setFrameType(qint64 frameType) {
  if (frameType == frameType_) return;
  frameType_ = frameType;
  updateFrameType();
  setNeedsUpdateConstraints();
}

void ZKButton::setBackgroundColor(const Color& color) {
  if (color == backgroundColor_) return;
  backgroundColor_ = color;
  updateFrameType();
}

void ZKButton::setColor(const Color& color) {
  if (color == color_) return;
  color_ = color;
  titleLabel_->setTextColor(color);
  updateFrameType();
}

void ZKButton::setFont(const Font& font) {
  if (font == titleLabel_->font()) return;
  titleLabel_->setFont(font);
}

void ZKButton::setTextAlignment(TextAlignment alignment) {
  if (alignment == titleLabel_->alignment()) return;
  titleLabel_->setAlignment(alignment);
}

void ZKButton::updateFrameType() {
  Layer* l = layer();
  switch (frameType_) {
    case 0:
      l->setBackgroundColor(Color::clear());
      l->setBorderColor(Color::clear());
      l->setBorderWidth(0);
      l->setCornerRadius(0);
      break;
    case 1:
      l->setBackgroundColor(kBoxFill);
      l->setBorderColor(kBoxBorder);
      l->setBorderWidth(1);
      l->setCornerRadius(kCornerRadius);
      break;
    case 2:
      l->setBackgroundColor(Color::clear());
      l->setBorderColor(color_);
      l->setBorderWidth(1);
      l->setCornerRadius(kCornerRadius);
      break;
    case 3:
      l->setBackgroundColor(backgroundColor_);
      l->setCornerRadius(kCornerRadius);
      break;
    default: break;
  }
}

void ZKButton::setFrame(const Rect& frame) {
  const bool changed = !(frame == this->frame());
  View::setFrame(frame);
  if (changed) setNeedsUpdateConstraints();
}

void ZKButton::adjustFrame() {
  double width = image_.isNull() ? 0 : image_.size().width;
  if (!title_.isEmpty()) {
    TextAttributes attributes;
    attributes.font = font();
    width += boundingRect(title_, {0, 0}, 0, attributes).width();
  }
  Rect f = frame();
  f.size.width = width + kTitlePadding;
  setFrame(f);
}

void ZKButton::updateConstraints() {
  View::updateConstraints();
  removeConstraints(constraints_);
  constraints_.clear();
  if (bounds().height() == 0) return;

  const QVariantMap metrics{{"imageWidth", bounds().height()}};
  const ViewsDictionary views{{"self", this}, {"imageView", imageView_}, {"titleLabel", titleLabel_}};
  auto add = [&](const QString& format) {
    auto list = LayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views);
    constraints_.insert(constraints_.end(), list.begin(), list.end());
  };
  if (!imageView_->image().isNull() && !Additional::text(*titleLabel_).isEmpty()) {
    add("H:|[imageView(==imageWidth)][titleLabel]|");
  } else {
    add("H:|[imageView(==self)]|");
    add("H:|[titleLabel(==self)]|");
  }
  add("V:|[imageView]|");
  constraints_.push_back(LayoutConstraint::constraintWithItem(titleLabel_, LayoutAttribute::CenterY,
                                                              LayoutRelation::Equal, this, LayoutAttribute::CenterY, 1, 0));
  addConstraints(constraints_);
}

bool ZKButton::isInside(const Event& e) const {
  return isMousePoint(convertPointFromView(e.locationInWindow(), nullptr), bounds());
}

void ZKButton::sendAction() {
  if (targetAction_.targetRespondsToAction()) targetAction_.target.get()->performAction(*targetAction_.action, this);
}

void ZKButton::mouseDown(const Event& e) {
  if (enable_) setHighlighted(isInside(e));
}

void ZKButton::mouseDragged(const Event& e) {
  // A press that has left the button does not light up again in this drag.
  if (enable_ && highlighted_) setHighlighted(isInside(e));
}

void ZKButton::mouseUp(const Event&) {
  if (!enable_ || !highlighted_) return;
  // The action may close the window that holds the button.
  QPointer<ZKButton> self(this);
  sendAction();
  if (self) setHighlighted(false);
}
