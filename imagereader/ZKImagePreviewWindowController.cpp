/*
 * Shows a picture at 100 to 200 percent of its given size and lets the user drag it about inside a
 * clip view, until OK or a close command ends the modal session. The slider's value holds the
 * zoom; setZoom carries it over to the preview's scale, the preview's frame and the buttons, in
 * that order. Dragging changes only the frame, and a non-empty startRect_ marks a drag in
 * progress. Picture and size arrive separately, and both are needed before anything can be drawn.
 */
#include "imagereader/ZKImagePreviewWindowController.h"

#include <cmath>

#include "imagereader/ZKImageReaderStrings.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

using platform::Point;
using platform::Rect;
using platform::Size;

// Flipped, so that the picture drawn at (0, 0) starts at the top left corner.
ZKImagePreviewView::ZKImagePreviewView(const Rect& frame) : platform::View(frame) { setFlipped(true); }

void ZKImagePreviewView::setImage(const platform::Image& image) {
  image_ = image;
  setNeedsDisplay(true);
}

void ZKImagePreviewView::setImageSize(Size size) {
  imageSize_ = size;
  setNeedsDisplay(true);
}

void ZKImagePreviewView::setScale(float scale) {
  scale_ = scale;
  setNeedsDisplay(true);
}

void ZKImagePreviewView::drawRect(const Rect& dirtyRect, platform::GraphicsContext& context) {
  platform::View::drawRect(dirtyRect, context);
  if (image_.isNull()) return;
  // The size comes from imageSize_, not from the picture's own dimensions, and is multiplied by
  // the scale here; callers pass it unscaled.
  const Size size{imageSize_.width * scale_, imageSize_.height * scale_};
  context.drawImageUpright(Rect{{0, 0}, size}, image_, 1);
}

namespace {
namespace Mask = platform::AutoresizingMask;

platform::Image bundleImage(const QString& name) {
  return platform::Image::fromFile(platform::Bundle::mainBundle().pathForResource(name, QStringLiteral("png")));
}
}  // namespace

ZKImagePreviewWindowController::ZKImagePreviewWindowController()
    : platform::WindowController(std::make_unique<platform::Window>(
          Rect{0, 0, 600, 600}, platform::WindowStyleMask::Titled | platform::WindowStyleMask::Closable |
                                    platform::WindowStyleMask::Resizable)) {
  platform::Window* w = window();
  w->setTitle(ZKImageReaderLocalizedString(QStringLiteral("Show Scaled Image")));
  // As the window's delegate this object receives windowDidResize; the destructor withdraws it
  // again so the window is not left with a dangling pointer.
  w->setDelegate(this);
  platform::View* content = w->contentView();

  // The clip view leaves the lowest 60 points to the controls and takes up the whole change when
  // the window is resized.
  auto* clip = new platform::View(Rect{0, 60, 600, 540});
  clip->setAutoresizingMask(Mask::WidthSizable | Mask::HeightSizable);
  content->addSubview(clip);
  clipView_ = clip;
  previewView_ = new ZKImagePreviewView(Rect{0, 0, 600, 540});
  clip->addSubview(previewView_);

  // The action names given to this helper have to match those registered further down.
  auto button = [&](const Rect& frame, const char* action) {
    auto* b = new platform::Button(frame);
    b->setTarget(this);
    b->setAction(platform::Selector(action));
    content->addSubview(b);
    return b;
  };
  smallButton_ = button(Rect{20, 31, 24, 24}, "smallButtonSelected:");
  smallButton_->setImage(bundleImage(QStringLiteral("button_fontsize_small")));
  smallButton_->setAutoresizingMask(Mask::MaxXMargin | Mask::MaxYMargin);
  largeButton_ = button(Rect{556, 31, 24, 24}, "largeButtonSelected:");
  largeButton_->setImage(bundleImage(QStringLiteral("button_fontsize_large")));
  largeButton_->setAutoresizingMask(Mask::MinXMargin | Mask::MaxYMargin);
  okButton_ = button(Rect{490, 1, 96, 32}, "okButtonSelected:");
  okButton_->setTitle(ZKImageReaderLocalizedString(QStringLiteral("OK")));
  okButton_->setKeyEquivalent(QStringLiteral("\r"));
  okButton_->setAutoresizingMask(Mask::MinXMargin | Mask::MaxYMargin);

  slider_ = new platform::Slider(Rect{52, 31, 496, 24});
  slider_->setMinValue(0);
  slider_->setMaxValue(100);
  slider_->setDoubleValue(0);
  slider_->setTarget(this);
  slider_->setAction(platform::Selector("sliderChanged:"));
  slider_->setAutoresizingMask(Mask::WidthSizable | Mask::MaxYMargin);
  content->addSubview(slider_);

  registerAction("smallButtonSelected:", &ZKImagePreviewWindowController::smallButtonSelected);
  registerAction("largeButtonSelected:", &ZKImagePreviewWindowController::largeButtonSelected);
  registerAction("sliderChanged:", &ZKImagePreviewWindowController::sliderChanged);
  registerAction("okButtonSelected:", &ZKImagePreviewWindowController::okButtonSelected);
  // Closing shares the OK handler, so it stops the modal session as well.
  registerAction("performClose:", &ZKImagePreviewWindowController::okButtonSelected);
  // These commands take the same path as the buttons, without depending on whether a button is
  // enabled.
  for (const char* larger : {"moveUp:", "scrollPageUp:", "setLargerScale:"})
    registerAction(larger, &ZKImagePreviewWindowController::largeButtonSelected);
  for (const char* smaller : {"moveDown:", "scrollPageDown:", "setSmallerScale:"})
    registerAction(smaller, &ZKImagePreviewWindowController::smallButtonSelected);
  // With the slider at 0 this turns the small button off and leaves the large one on.
  updateControls();
}

ZKImagePreviewWindowController::~ZKImagePreviewWindowController() {
  if (platform::Window* w = window()) w->setDelegate(nullptr);
}

void ZKImagePreviewWindowController::setImage(const platform::Image& image) {
  image_ = image;
  previewView_->setImage(image);
  updatePreviewFrame();
}

void ZKImagePreviewWindowController::setImageSize(Size size) {
  // An unchanged size returns early and so keeps the position the user dragged the picture to; a
  // new size centres it again.
  if (size == imageSize_) return;
  imageSize_ = size;
  previewView_->setImageSize(size);
  updatePreviewFrame();
}

void ZKImagePreviewWindowController::updateControls() {
  const qint64 value = slider_->integerValue();
  // In steps of ten, 10 is the lowest value that can still go down and 90 the highest that can
  // still go up.
  smallButton_->setEnabled(value > 9);
  largeButton_->setEnabled(value < 91);
}

// Centres the picture afresh, so each zoom step discards an earlier drag. A picture larger than
// the viewport gets a negative origin: 900 points in 600 start at -150.
void ZKImagePreviewWindowController::updatePreviewFrame() {
  const double scale = previewView_->scale();
  // The cast to float comes before the floor for a reason: 100 points at scale 1.3f give
  // 129.999995 as a double, which would floor to 129, while the float is 130.
  const Size size{std::floor(float(imageSize_.width * scale)), std::floor(float(imageSize_.height * scale))};
  const Size viewport = clipView_->bounds().size;
  previewView_->setFrame(Rect{std::floor(float((viewport.width - size.width) / 2)),
                              std::floor(float((viewport.height - size.height) / 2)), size.width, size.height});
  previewView_->setNeedsDisplay(true);
}

void ZKImagePreviewWindowController::setZoom(qint64 value) {
  slider_->setIntegerValue(value);
  // Slider value 50 becomes scale 1.5.
  previewView_->setScale(1.0f + float(value) / 100.0f);
  updatePreviewFrame();
  updateControls();
}

// Integer division drops the last digit, so 47 becomes 40, and setZoom writes that back to the
// slider.
void ZKImagePreviewWindowController::sliderChanged(QObject*) { setZoom(slider_->integerValue() / 10 * 10); }

void ZKImagePreviewWindowController::stepBy(int delta) {
  const qint64 value = slider_->integerValue() / 10 * 10 + delta;
  // A step beyond the ends is dropped, not clamped: 100 and a delta of 10 give 110 and nothing
  // changes.
  if (value < 0 || value > 100) return;
  setZoom(value);
}

void ZKImagePreviewWindowController::okButtonSelected(QObject*) {
  platform::Application::shared().stopModalWithCode(1);
}

Point ZKImagePreviewWindowController::pointInClip(const platform::Event& e) const {
  // Measured in the clip view because it stays put; the preview's own coordinates would shift with
  // each drag.
  return clipView_->convertPointFromView(e.locationInWindow(), nullptr);
}

void ZKImagePreviewWindowController::mouseDown(const platform::Event& e) {
  // Emptied first, so a press outside the clip view leaves no drag for mouseDragged to carry on.
  startRect_ = Rect{};
  startPoint_ = pointInClip(e);
  if (clipView_->bounds().containsPoint(startPoint_)) startRect_ = previewView_->frame();
}

void ZKImagePreviewWindowController::mouseDragged(const platform::Event& e) {
  // Each move is reckoned from the press point and the frame at that time, not from the last
  // event, so pulling past an edge and back does not shift the picture against the pointer.
  if (startRect_.isEmpty()) return;
  const Point p = pointInClip(e);
  const Size v = clipView_->bounds().size;
  const Rect& f = startRect_;
  // Centred when it fits, else kept from leaving a gap at either edge.
  const auto place = [](double viewport, double size, double start, double moved) {
    // A size of 400 in 600 stays at 100 however far the mouse moves. A size of 900 may lie between
    // -300 and 0, so a start of -150 moved by -200 stops at -300. Returning here first also
    // ensures the lower limit given to clamp is not above the upper one.
    if (viewport > size) return (viewport - size) / 2;
    return std::clamp(start + moved, viewport - size, 0.0);
  };
  previewView_->setFrame(Rect{place(v.width, f.size.width, f.origin.x, p.x - startPoint_.x),
                              place(v.height, f.size.height, f.origin.y, p.y - startPoint_.y), f.size.width,
                              f.size.height});
}

void ZKImagePreviewWindowController::mouseUp(const platform::Event&) { startRect_ = Rect{}; }

void ZKImagePreviewWindowController::windowDidResize(const platform::Notification&) {
  const Size v = clipView_->bounds().size;
  Rect f = previewView_->frame();
  // Only an axis with room to spare is centred; on the other the origin stays where the last drag
  // or zoom put it.
  if (v.width > f.size.width) f.origin.x = (v.width - f.size.width) / 2;
  if (v.height > f.size.height) f.origin.y = (v.height - f.size.height) / 2;
  previewView_->setFrame(f);
}
