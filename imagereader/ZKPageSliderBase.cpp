/*
 * Lays out a page slider and turns presses on it into notifications. Geometry flows from the
 * bounds and page count to the label, from the label to the bar, and from the bar to the marks
 * whose rectangles the subclass answers. A press picks a phase that holds until release: the knob
 * phase calls the subclass's trackKnob on press, drag and release, while the label and bookmark
 * act on release only. The subclass schedules the index announcement, which one timer delays.
 */
#include "imagereader/ZKPageSliderBase.h"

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

constexpr double kBarHeight = 9;
constexpr double kChangeDelay = 0.15;

// Loaded on first use and shared by the sliders.
const platform::Image& bookmarkPositionImage() {
  static const platform::Image image =
      platform::Image::fromFile(platform::Bundle::mainBundle().pathForResource(
          QStringLiteral("Bookmark_Position"), QStringLiteral("png")));
  return image;
}

}  // namespace

// No layout here: the mark rectangles are pure virtual and cannot be called until the subclass
// exists.
ZKPageSliderBase::ZKPageSliderBase(const Rect& frame, NotificationNames names)
    : View(frame), names_(std::move(names)) {
  createSubviews();
}

ZKPageSliderBase::~ZKPageSliderBase() {
  // The timer's closure holds a bare `this`, so it must not fire after destruction.
  if (postTimer_) postTimer_->invalidate();
}

void ZKPageSliderBase::createSubviews() {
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
  bookmark->setImage(bookmarkPositionImage());
  bookmark->setImageScaling(platform::ImageScaling::AxesIndependently);
  bookmark->setWantsLayer(true);

  // Back to front: bar, label, read part, bookmark, knob.
  bar_ = addSubview(std::move(bar));
  label_ = addSubview(std::move(label));
  finishedView_ = addSubview(plain(platform::Color::calibratedWhite(0.3, 1)));
  bookmarkView_ = addSubview(std::move(bookmark));
  knob_ = addSubview(plain(platform::Color::clear()));
}

// Changes at 0, 0.1 and 0.2 s give a single post at about 0.35 s, because each call cancels the
// timer before it.
void ZKPageSliderBase::scheduleIndexNotification() {
  cancelIndexNotification();
  postTimer_ = platform::Timer::scheduledTimer(
      kChangeDelay, false, [this](platform::Timer&) { postDidChangeIndexNotification(); });
}

void ZKPageSliderBase::cancelIndexNotification() {
  if (postTimer_) postTimer_->invalidate();
  postTimer_.reset();
}

void ZKPageSliderBase::postDidChangeIndexNotification() {
  // Clearing first means observers see nothing pending, and a change they schedule during the post
  // is kept.
  cancelIndexNotification();
  post(names_.didChangeIndex);
}

void ZKPageSliderBase::post(const QString& name) {
  if (name.isNull()) return;
  platform::NotificationCenter::defaultCenter().postNotificationName(name, this);
}

void ZKPageSliderBase::setFrame(const Rect& frame) {
  if (frame == this->frame()) return;
  // The base must take the frame first, since the layout reads bounds().
  View::setFrame(frame);
  layoutSubviews();
}

Rect ZKPageSliderBase::labelRect() const {
  // Room for more digits: 99 pages give 40, 100 to 999 give 56, and 1000 or more give 72. At 400
  // wide with 250 pages the label starts at 334.
  const double width = numberOfPages_ < 100 ? 40 : numberOfPages_ <= 999 ? 56 : 72;
  const Rect b = bounds();
  return {b.width() - width - paddingRight(), 0, width, b.height()};
}

Rect ZKPageSliderBase::barRect() const {
  // The height is read back from the bar view, so layout keeps whatever height that view has.
  const double height = bar_ ? bar_->frame().height() : kBarHeight;
  const double x = paddingLeft();
  return {x, floorF((bounds().height() - height) / 2), labelRect().minX() - x, height};
}

double ZKPageSliderBase::centreOfStep(double step, double steps) const {
  const Rect bar = barRect();
  // One less than the width keeps the last step inside the bar. With the bar at 10, 324 wide and
  // 19 steps, step 1 is 17 along: x is 27 with leftStitch_ and 317 without.
  const double along = steps > 0 ? step * (bar.width() - 1) / steps : 0;
  return leftStitch_ ? bar.minX() + along : bar.minX() + bar.width() - along;
}

Rect ZKPageSliderBase::markRect(platform::Size size, double step, double steps) const {
  const Rect bar = barRect();
  // A mark taller than the bar gets a negative offset and sticks out evenly: 15 on a bar of 9
  // starts 3 before it.
  return {floorF(centreOfStep(step, steps) - size.width / 2),
          bar.minY() + floorF((bar.height() - size.height) / 2), size.width, size.height};
}

Rect ZKPageSliderBase::readPartRect(double step, double steps) const {
  const Rect inner = barRect().inset(1, 1);
  if (steps <= 0) return {leftStitch_ ? inner.minX() : inner.maxX(), inner.minY(), 0, inner.height()};
  // The 3.5 below is half the knob's width. For an inner bar at 11, 322 wide, step 7 of 14 fills
  // 161, so the left-to-right part is 158 wide.
  const double fill = step * inner.width() / steps;
  if (leftStitch_) return {inner.minX(), inner.minY(), roundF(fill - 3.5), inner.height()};
  // Counted from the unread side, so that the right edge stays on the inner bar's: the same step
  // runs from 172.5 to 333.
  const double rest = roundF(inner.width() - fill - 3.5);
  return {inner.minX() + rest + 3.5, inner.minY(), inner.width() - rest - 3.5, inner.height()};
}

// The order settles overlaps. Without leftStitch_ the knob at step 0 reaches into the label and
// still wins, and the bookmark wins over the bar behind it. The bare bar counts as the knob, so a
// press there jumps to that step.
quint64 ZKPageSliderBase::phaseWithPoint(Point point) const {
  if (knob_->frame().containsPoint(point)) return PhaseKnob;
  if (bookmarkRect().containsPoint(point)) return PhaseBookmark;
  if (barRect().containsPoint(point)) return PhaseKnob;
  if (labelRect().containsPoint(point)) return PhaseLabel;
  return PhaseNone;
}

platform::ParagraphStyle ZKPageSliderBase::paragraphStyle() const {
  return {label_->alignment(), platform::LineBreakMode::Clipping};
}

void ZKPageSliderBase::layoutSubviews() {
  // The marks depend on subviews that do not exist before createSubviews has run.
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
  finishedView_->setFrame(finishedViewFrame());
  bookmarkView_->setFrame(bookmarkRect());
}

platform::View* ZKPageSliderBase::hitTest(Point point) {
  if (isHidden()) return nullptr;
  // The point is in the superview's coordinates, hence the comparison with frame() and the
  // superview's flip.
  return platform::mouseInRect(point, frame(), superview() && superview()->isFlipped()) ? this : nullptr;
}

void ZKPageSliderBase::mouseDown(const platform::Event& e) {
  if (!userInteractionEnabled_) return;
  // The "no step" answer of an empty slider must never become an index.
  if (isEmpty()) {
    phase_ = PhaseNone;
    return;
  }
  const Point p = convertPointFromView(e.locationInWindow(), nullptr);
  phase_ = phaseWithPoint(p);
  if (phase_ == PhaseKnob) {
    // The index moves before the post, so observers of the start already find the pressed step.
    trackKnob(p);
    knob_->setAlphaValue(0.5);
    post(names_.willStartPhaseKnob);
  } else if (phase_ == PhaseBookmark) {
    bookmarkView_->setAlphaValue(0.5);
  }
}

void ZKPageSliderBase::mouseDragged(const platform::Event& e) {
  // The phase alone decides, so a drag goes on when the pointer leaves the bar.
  if (!userInteractionEnabled_ || phase_ != PhaseKnob) return;
  trackKnob(convertPointFromView(e.locationInWindow(), nullptr));
}

void ZKPageSliderBase::mouseUp(const platform::Event& e) {
  if (!userInteractionEnabled_) return;
  const quint64 phase = phase_;
  // Cleared before posting, so code run by an observer finds no press in progress. The release
  // point is not tested against the label or bookmark.
  phase_ = PhaseNone;
  if (phase == PhaseLabel) {
    post(names_.didSelectLabel);
  } else if (phase == PhaseKnob) {
    // The last move comes before the end is announced, so observers read the final index.
    trackKnob(convertPointFromView(e.locationInWindow(), nullptr));
    post(names_.willEndPhaseKnob);
  } else if (phase == PhaseBookmark) {
    post(names_.didSelectBookmark);
  }
  bookmarkView_->setAlphaValue(1.0);
  knob_->setAlphaValue(1.0);
}
