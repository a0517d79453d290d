#include "textreader/ZKLiteralBookPageSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Event.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

using platform::Point;
using platform::Rect;

namespace {

// The geometry rounds in single precision, halves away from zero.
double floorF(double v) {
  return double(std::floor(float(v)));
}
double roundF(double v) {
  return double(std::round(float(v)));
}

constexpr double kBarHeight = 9;
constexpr double kChangeDelay = 0.15;

}  // namespace

ZKLiteralBookPageSlider::ZKLiteralBookPageSlider(const Rect& frame) : View(frame) {
  createSubviews();
  layoutSubviews();
  postingNotification_ = true;
}

ZKLiteralBookPageSlider::~ZKLiteralBookPageSlider() {
  if (postTimer_) postTimer_->invalidate();
}

void ZKLiteralBookPageSlider::createSubviews() {
  using namespace platform::AutoresizingMask;
  auto bar = std::make_unique<View>(Rect{0, 0, frame().width(), kBarHeight});
  bar->setAutoresizingMask(WidthSizable | MinYMargin | MaxYMargin);
  bar->setWantsLayer(true);
  bar->layer()->setBackgroundColor(platform::Color::calibratedWhite(0.8, 1));
  bar->layer()->setBorderColor(platform::Color::black());
  bar->layer()->setBorderWidth(1);

  auto label = std::make_unique<platform::TextField>(Rect{});
  label->setAutoresizingMask(MinXMargin | MinYMargin | MaxYMargin);
  label->setFont(platform::Font::systemFont(10));
  label->setTextColor(platform::Color::black());
  label->setAlignment(platform::TextAlignment::Center);
  label->setBordered(false);
  label->setBezeled(false);
  label->setDrawsBackground(false);
  label->setEditable(false);
  label->setSelectable(false);

  const uint64_t floating = MinXMargin | MaxXMargin | MinYMargin | MaxYMargin;
  auto plain = [floating](const platform::Color& fill) {
    auto v = std::make_unique<View>(Rect{});
    v->setAutoresizingMask(floating);
    v->setWantsLayer(true);
    v->layer()->setBackgroundColor(fill);
    return v;
  };
  auto bookmark = std::make_unique<platform::ImageView>(Rect{});
  bookmark->setAutoresizingMask(floating);
  bookmark->setImage(platform::Image::fromFile(platform::Bundle::mainBundle().pathForResource(
      QStringLiteral("Bookmark_Position"), QStringLiteral("png"))));
  bookmark->setImageScaling(platform::ImageScaling::AxesIndependently);
  bookmark->setWantsLayer(true);

  // Back to front: bar, label, read part, bookmark, knob.
  bar_ = addSubview(std::move(bar));
  label_ = addSubview(std::move(label));
  finishedView_ = addSubview(plain(platform::Color::calibratedWhite(0.3, 1)));
  bookmarkView_ = addSubview(std::move(bookmark));
  knob_ = addSubview(plain(platform::Color::clear()));
}

void ZKLiteralBookPageSlider::setIndex(uint64_t index) {
  if (index == index_) return;
  index_ = index;
  knob_->setFrame(knobRect());
  updateLabel();
  layoutSubviews();
  if (postTimer_) postTimer_->invalidate();
  postTimer_.reset();
  if (!postingNotification_) return;
  postTimer_ = platform::Timer::scheduledTimer(
      kChangeDelay, false, [this](platform::Timer&) { postDidChangeIndexNotification(); });
}

void ZKLiteralBookPageSlider::setCount(uint64_t count) {
  if (count == count_) return;
  count_ = count;
  layoutSubviews();
}

void ZKLiteralBookPageSlider::setDisplayPage(uint64_t page) {
  if (page == displayPage_) return;
  displayPage_ = page;
  updateLabel();
  layoutSubviews();
}

void ZKLiteralBookPageSlider::setNumberOfPages(uint64_t pages) {
  if (pages == numberOfPages_) return;
  numberOfPages_ = pages;
  updateLabel();
  layoutSubviews();
}

void ZKLiteralBookPageSlider::setBookmarkIndex(int64_t index) {
  if (index == bookmarkIndex_) return;
  bookmarkIndex_ = index;
  layoutSubviews();
}

void ZKLiteralBookPageSlider::setPageLayout(uint64_t layout) {
  if (layout == pageLayout_) return;
  pageLayout_ = layout;
  layoutSubviews();
}

void ZKLiteralBookPageSlider::setFrame(const Rect& frame) {
  if (frame == this->frame()) return;
  View::setFrame(frame);
  layoutSubviews();
}

void ZKLiteralBookPageSlider::postDidChangeIndexNotification() {
  if (postTimer_) postTimer_->invalidate();
  postTimer_.reset();
  post(ZKLiteralBookPageSliderDidChangeIndexNotification);
}

void ZKLiteralBookPageSlider::post(const QString& name) {
  platform::NotificationCenter::defaultCenter().postNotificationName(name, this);
}

Rect ZKLiteralBookPageSlider::labelRect() const {
  const double width = numberOfPages_ > 999 ? 72 : numberOfPages_ > 99 ? 56 : 40;
  return {bounds().width() - width - padding().right, 0, width, bounds().height()};
}

Rect ZKLiteralBookPageSlider::barRect() const {
  const double height = bar_ ? bar_->frame().height() : kBarHeight;
  const double x = padding().left;
  return {x, floorF((bounds().height() - height) / 2), labelRect().minX() - x, height};
}

double ZKLiteralBookPageSlider::centreOfStep(double step) const {
  const Rect bar = barRect();
  const double along = step * (bar.width() - 1) / double(count_);
  return leftStitch_ ? bar.minX() + along : bar.minX() + bar.width() - along;
}

Rect ZKLiteralBookPageSlider::knobRectWithIndex(uint64_t index) const {
  if (count_ == 0) return {};
  const Rect bar = barRect();
  const platform::Size s = knobSize();
  return {floorF(centreOfStep(double(index)) - 3.5), bar.minY() + floorF((bar.height() - s.height) / 2),
          s.width, s.height};
}

Rect ZKLiteralBookPageSlider::bookmarkRect() const {
  if (bookmarkIndex_ < 0 || count_ == 0) return {};
  const Rect bar = barRect();
  const platform::Size s = bookmarkSize();
  return {floorF(centreOfStep(double(bookmarkIndex_)) - 5),
          bar.minY() + floorF((bar.height() - s.height) / 2), s.width, s.height};
}

Rect ZKLiteralBookPageSlider::finishedRect() const {
  if (count_ == 0) return {};
  const Rect inner = barRect().inset(1, 1);
  const double f = double(index_) * inner.width() / double(count_);
  if (leftStitch_) return {inner.minX(), inner.minY(), roundF(f - 3.5), inner.height()};
  const double r = roundF(inner.width() - f - 3.5);
  return {inner.minX() + r + 3.5, inner.minY(), inner.width() - r - 3.5, inner.height()};
}

uint64_t ZKLiteralBookPageSlider::indexAtPoint(Point point) const {
  if (numberOfPages_ == 0) return ~uint64_t(0);
  const Rect bar = barRect();
  const double x = point.x, bx = bar.minX(), bw = bar.width(), c = double(count_);
  if (x <= bx) return leftStitch_ ? 0 : count_;
  if (x >= bx + bw) return leftStitch_ ? count_ : 0;
  // In single precision a huge count can round past itself.
  const double step = roundF((leftStitch_ ? x - bx : bx + bw - x) / bw * c);
  return step >= c ? count_ : uint64_t(std::max(0.0, step));
}

uint64_t ZKLiteralBookPageSlider::phaseWithPoint(Point point) const {
  if (knob_->frame().containsPoint(point)) return ZKLiteralBookPageSliderPhaseKnob;
  if (bookmarkRect().containsPoint(point)) return ZKLiteralBookPageSliderPhaseBookmark;
  if (barRect().containsPoint(point)) return ZKLiteralBookPageSliderPhaseKnob;
  if (labelRect().containsPoint(point)) return ZKLiteralBookPageSliderPhaseLabel;
  return ZKLiteralBookPageSliderPhaseNone;
}

platform::ParagraphStyle ZKLiteralBookPageSlider::paragraphStyle() const {
  return {label_->alignment(), platform::LineBreakMode::Clipping};
}

void ZKLiteralBookPageSlider::updateLabel() {
  label_->setStringValue(QStringLiteral("%1/%2").arg(displayPage_).arg(numberOfPages_));
}

void ZKLiteralBookPageSlider::layoutSubviews() {
  if (!label_) return;
  const Rect area = labelRect();
  platform::TextAttributes attributes;
  attributes.font = label_->font();
  attributes.paragraphStyle = paragraphStyle();
  const QString text = label_->stringValue();
  const platform::Size size =
      text.isEmpty() ? platform::Size{0, 0} : platform::sizeWithAttributes(text, attributes);
  label_->setFrame({area.minX() + floorF((area.width() - size.width) / 2),
                    area.minY() - floorF((area.height() - size.height) / 2), area.width(), area.height()});
  bar_->setFrame(barRect());
  knob_->setFrame(knobRect());
  // Nothing read yet computes to a negative width: show none.
  Rect finished = finishedRect();
  finished.size.width = std::max(0.0, finished.size.width);
  finishedView_->setFrame(finished);
  bookmarkView_->setFrame(bookmarkRect());
}

platform::View* ZKLiteralBookPageSlider::hitTest(Point point) {
  if (isHidden()) return nullptr;
  return platform::mouseInRect(point, frame(), superview() && superview()->isFlipped()) ? this : nullptr;
}

void ZKLiteralBookPageSlider::mouseDown(const platform::Event& e) {
  if (!userInteractionEnabled_) return;
  // Without steps the "no step" answer must never become an index.
  if (isEmpty()) {
    phase_ = ZKLiteralBookPageSliderPhaseNone;
    return;
  }
  const Point p = convertPointFromView(e.locationInWindow(), nullptr);
  phase_ = phaseWithPoint(p);
  if (phase_ == ZKLiteralBookPageSliderPhaseKnob) {
    setIndex(indexAtPoint(p));
    knob_->setAlphaValue(0.5);
  } else if (phase_ == ZKLiteralBookPageSliderPhaseBookmark) {
    bookmarkView_->setAlphaValue(0.5);
  }
}

void ZKLiteralBookPageSlider::mouseDragged(const platform::Event& e) {
  if (!userInteractionEnabled_ || isEmpty() || phase_ != ZKLiteralBookPageSliderPhaseKnob) return;
  setIndex(indexAtPoint(convertPointFromView(e.locationInWindow(), nullptr)));
}

void ZKLiteralBookPageSlider::mouseUp(const platform::Event& e) {
  if (!userInteractionEnabled_) return;
  const uint64_t phase = phase_;
  phase_ = ZKLiteralBookPageSliderPhaseNone;
  if (phase == ZKLiteralBookPageSliderPhaseLabel) {
    post(ZKLiteralBookPageSliderDidSelectLabelNotification);
  } else if (phase == ZKLiteralBookPageSliderPhaseKnob && !isEmpty()) {
    setIndex(indexAtPoint(convertPointFromView(e.locationInWindow(), nullptr)));
  } else if (phase == ZKLiteralBookPageSliderPhaseBookmark) {
    post(ZKLiteralBookPageSliderDidSelectBookmarkNotification);
  }
  bookmarkView_->setAlphaValue(1.0);
  knob_->setAlphaValue(1.0);
}
