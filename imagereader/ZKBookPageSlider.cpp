#include "imagereader/ZKBookPageSlider.h"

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

const platform::Image& bookmarkPositionImage() {
  static const platform::Image image =
      platform::Image::fromFile(platform::Bundle::mainBundle().pathForResource(
          QStringLiteral("Bookmark_Position"), QStringLiteral("png")));
  return image;
}

}  // namespace

ZKBookPageSlider::ZKBookPageSlider(const Rect& frame) : View(frame) {
  createSubviews();
  layoutSubviews();
}

ZKBookPageSlider::~ZKBookPageSlider() {
  if (postTimer_) postTimer_->invalidate();
}

void ZKBookPageSlider::createSubviews() {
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

  auto marker = [](uint64_t mask) {
    auto v = std::make_unique<View>(Rect{});
    v->setAutoresizingMask(mask);
    v->setWantsLayer(true);
    return v;
  };
  const uint64_t floating = MinXMargin | MaxXMargin | MinYMargin | MaxYMargin;
  auto knob = marker(floating);
  knob->layer()->setBackgroundColor(platform::Color::clear());
  auto finished = marker(floating);
  finished->layer()->setBackgroundColor(platform::Color::calibratedWhite(0.3, 1));
  auto bookmark = std::make_unique<platform::ImageView>(Rect{});
  bookmark->setAutoresizingMask(floating);
  bookmark->setImage(bookmarkPositionImage());
  bookmark->setImageScaling(platform::ImageScaling::AxesIndependently);
  bookmark->setWantsLayer(true);

  // Bottom to top: bar, label, read part, bookmark, knob.
  bar_ = addSubview(std::move(bar));
  label_ = addSubview(std::move(label));
  finishedView_ = addSubview(std::move(finished));
  bookmarkView_ = addSubview(std::move(bookmark));
  knob_ = addSubview(std::move(knob));
}

quint64 ZKBookPageSlider::logicalNumberOfImages() const {
  return pageLayout_ == PageLayoutSpread ? numberOfImages_ / 2 + 1 : numberOfImages_;
}

quint64 ZKBookPageSlider::logicalIndexFromIndex(quint64 index) const {
  return pageLayout_ == PageLayoutSpread ? (index + 1) / 2 : index;
}

quint64 ZKBookPageSlider::indexFromLogicalIndex(quint64 logicalIndex) const {
  return pageLayout_ == PageLayoutSpread && logicalIndex > 0 ? 2 * logicalIndex - 1 : logicalIndex;
}

void ZKBookPageSlider::setIndex(quint64 index) {
  if (index == index_) return;
  index_ = index;
  knob_->setFrame(knobRect());
  updateLabel();
  layoutSubviews();
  if (postTimer_) postTimer_->invalidate();
  postTimer_ = platform::Timer::scheduledTimer(
      kChangeDelay, false, [this](platform::Timer&) { postDidChangeIndexNotification(); });
}

void ZKBookPageSlider::postDidChangeIndexNotification() {
  if (postTimer_) postTimer_->invalidate();
  postTimer_.reset();
  post(ZKBookPageSliderDidChangeIndexNotification);
}

void ZKBookPageSlider::post(const QString& name) {
  platform::NotificationCenter::defaultCenter().postNotificationName(name, this);
}

void ZKBookPageSlider::setBookmarkIndex(quint64 index) {
  if (index == bookmarkIndex_) return;
  bookmarkIndex_ = index;
  layoutSubviews();
}

void ZKBookPageSlider::setPageLayout(quint64 layout) {
  if (layout == pageLayout_) return;
  pageLayout_ = layout;
  layoutSubviews();
}

void ZKBookPageSlider::setNumberOfPages(quint64 count) {
  if (count == numberOfPages_) return;
  numberOfPages_ = count;
  updateLabel();
  layoutSubviews();
}

void ZKBookPageSlider::setNumberOfImages(quint64 count) {
  if (count == numberOfImages_) return;
  numberOfImages_ = count;
  updateLabel();
  layoutSubviews();
}

void ZKBookPageSlider::setFrame(const Rect& frame) {
  if (frame == this->frame()) return;
  View::setFrame(frame);
  layoutSubviews();
}

Rect ZKBookPageSlider::labelRect() const {
  const double width = numberOfPages_ < 100 ? 40 : numberOfPages_ <= 999 ? 56 : 72;
  const Rect b = bounds();
  return {b.width() - width - paddingRight(), 0, width, b.height()};
}

Rect ZKBookPageSlider::barRect() const {
  const double height = bar_ ? bar_->frame().height() : kBarHeight;
  const double x = paddingLeft();
  return {x, floorF((bounds().height() - height) * 0.5), labelRect().minX() - x, height};
}

double ZKBookPageSlider::centreForLogicalIndex(quint64 logicalIndex) const {
  const Rect bar = barRect();
  const quint64 n = logicalNumberOfImages();
  // With one position the mark stands at the reading start.
  const double step = n > 1 ? double(logicalIndex) * (bar.width() - 1) / double(n - 1) : 0;
  return leftStitch_ ? bar.minX() + step : bar.minX() + bar.width() - step;
}

Rect ZKBookPageSlider::knobRectWithIndex(quint64 index) const {
  if (numberOfImages_ == 0) return {};
  const Rect bar = barRect();
  const double c = centreForLogicalIndex(logicalIndexFromIndex(index));
  const platform::Size s = knobSize();
  return {floorF(c - 3.5), bar.minY() + floorF((bar.height() - s.height) * 0.5), s.width, s.height};
}

Rect ZKBookPageSlider::finishedRect() const {
  if (numberOfImages_ == 0) return {};
  const Rect inner = barRect().inset(1, 1);
  const quint64 n = logicalNumberOfImages();
  if (n <= 1) return {leftStitch_ ? inner.minX() : inner.maxX(), inner.minY(), 0, inner.height()};
  const double p = double(logicalIndexFromIndex(index_)) * inner.width() / double(n - 1);
  if (leftStitch_) return {inner.minX(), inner.minY(), roundF(p - 3.5), inner.height()};
  const double a = roundF(inner.width() - p - 3.5);
  return {inner.minX() + a + 3.5, inner.minY(), inner.width() - a - 3.5, inner.height()};
}

Rect ZKBookPageSlider::bookmarkRect() const {
  if (bookmarkIndex_ == NotFound || numberOfImages_ == 0) return {};
  const Rect bar = barRect();
  const double c = centreForLogicalIndex(logicalIndexFromIndex(bookmarkIndex_));
  const platform::Size s = bookmarkSize();
  return {floorF(c - 5), bar.minY() + floorF((bar.height() - s.height) * 0.5), s.width, s.height};
}

quint64 ZKBookPageSlider::indexAtPoint(Point point) const {
  if (numberOfImages_ == 0) return ~quint64(0);
  const Rect bar = barRect();
  const quint64 last = logicalNumberOfImages() - 1;
  const double px = point.x, x = bar.minX(), w = bar.width();
  quint64 position;
  if (px <= x)
    position = leftStitch_ ? 0 : last;
  else if (px >= x + w)
    position = leftStitch_ ? last : 0;
  else
    position = quint64(roundF(double(last) * (leftStitch_ ? px - x : x + w - px) / w));
  return indexFromLogicalIndex(position);
}

quint64 ZKBookPageSlider::phaseWithPoint(Point point) const {
  if (knob_->frame().containsPoint(point)) return PhaseKnob;
  if (bookmarkRect().containsPoint(point)) return PhaseBookmark;
  if (barRect().containsPoint(point)) return PhaseKnob;
  if (labelRect().containsPoint(point)) return PhaseLabel;
  return PhaseNone;
}

platform::ParagraphStyle ZKBookPageSlider::paragraphStyle() const {
  return {label_->alignment(), labelLineBreakMode_};
}

quint64 ZKBookPageSlider::displayPage(quint64 index, quint64 fallback) {
  if (!dataSource_) return fallback;
  const std::optional<qint64> page = dataSource_->displayPageNumberOfIndex(index, this);
  if (!page) return fallback;
  return *page < 0 ? index + 1 : quint64(*page);
}

void ZKBookPageSlider::updateLabel() {
  const quint64 current = displayPage(index_, index_ + 1);
  // No image has no last page to ask about.
  const quint64 last = numberOfImages_ == 0 ? 0 : displayPage(numberOfImages_ - 1, numberOfImages_);
  label_->setStringValue(QStringLiteral("%1/%2").arg(current).arg(last));
}

void ZKBookPageSlider::layoutSubviews() {
  if (!label_) return;
  const Rect area = labelRect();
  platform::TextAttributes attributes;
  attributes.font = label_->font();
  attributes.paragraphStyle = paragraphStyle();
  const QString text = label_->stringValue();
  const platform::Size size =
      text.isEmpty() ? platform::Size{0, 0} : platform::sizeWithAttributes(text, attributes);
  const double dx = (area.width() - size.width) / 2, dy = (area.height() - size.height) / 2;
  label_->setFrame({area.minX() + floorF(dx), area.minY() - floorF(dy), area.width(), area.height()});
  bar_->setFrame(barRect());
  knob_->setFrame(knobRect());
  finishedView_->setFrame(finishedRect());
  bookmarkView_->setFrame(bookmarkRect());
}

platform::View* ZKBookPageSlider::hitTest(Point point) {
  if (isHidden()) return nullptr;
  return platform::mouseInRect(point, frame(), superview() && superview()->isFlipped()) ? this : nullptr;
}

void ZKBookPageSlider::mouseDown(const platform::Event& e) {
  if (!userInteractionEnabled_) return;
  // An empty slider has no page to go to: the whole press is ignored.
  if (numberOfImages_ == 0) {
    phase_ = PhaseNone;
    return;
  }
  const Point p = convertPointFromView(e.locationInWindow(), nullptr);
  phase_ = phaseWithPoint(p);
  if (phase_ == PhaseKnob) {
    setIndex(indexAtPoint(p));
    knob_->setAlphaValue(0.5);
    post(ZKBookPageSliderWillStartPhaseKnobNotification);
  } else if (phase_ == PhaseBookmark) {
    bookmarkView_->setAlphaValue(0.5);
  }
}

void ZKBookPageSlider::mouseDragged(const platform::Event& e) {
  if (!userInteractionEnabled_ || phase_ != PhaseKnob) return;
  setIndex(indexAtPoint(convertPointFromView(e.locationInWindow(), nullptr)));
}

void ZKBookPageSlider::mouseUp(const platform::Event& e) {
  if (!userInteractionEnabled_) return;
  const quint64 phase = phase_;
  phase_ = PhaseNone;
  if (phase == PhaseLabel) {
    post(ZKBookPageSliderDidSelectLabelNotification);
  } else if (phase == PhaseKnob) {
    setIndex(indexAtPoint(convertPointFromView(e.locationInWindow(), nullptr)));
    post(ZKBookPageSliderWillEndPhaseKnobNotification);
  } else if (phase == PhaseBookmark) {
    post(ZKBookPageSliderDidSelectBookmarkNotification);
  }
  bookmarkView_->setAlphaValue(1.0);
  knob_->setAlphaValue(1.0);
}
