/*
 * Shows a picture under a dimming overlay and turns a click into an action. Pointer events show or
 * hide the overlay through setSelectable(), and mouseDown() acts only while it is visible, so the
 * overlay's hidden flag is the button's whole state.
 */
#include "shelf/ZKImageButton.h"

#include <cmath>

#include "platform/core/Bundle.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Event.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TrackingArea.h"

using platform::Color;
using platform::Rect;

void ZKImageSelectableView::drawRect(const Rect&, platform::GraphicsContext& context) {
  // The saved state keeps the blend mode, fill colour and shadow set below from leaking into later
  // drawing.
  context.saveGState();
  context.setBlendMode(platform::BlendMode::Normal);
  context.setFillColor(Color::calibratedWhite(0, double(0.35f)));
  context.fillRect(bounds());
  const QString text =
      platform::Bundle::mainBundle().localizedStringForKey(QStringLiteral("Select"), QStringLiteral(""), QString());
  platform::TextAttributes attributes;
  attributes.font = platform::Font::boldSystemFont(14);
  attributes.foregroundColor = Color::white();
  const platform::Size size = platform::boundingRect(text, {0, 0}, 0, attributes).size;
  // Centres the text and rounds down to a whole coordinate: bounds 100 wide and text 43 wide give
  // 28.5, so 28.
  const double x = double(std::floor(float((bounds().width() - size.width) / 2)));
  // Set after the fill, so the text casts the shadow and the dark background does not.
  context.setShadowWithColor({0, -1}, 2, Color::black().withAlpha(0.5));
  platform::drawText(context, text, Rect{x, 10, size.width, size.height}, attributes);
  context.restoreGState();
}

ZKImageButton::ZKImageButton(const Rect& frame) : platform::View(frame) {
  imageView_ = addSubview(std::make_unique<platform::ImageView>(bounds()));
  auto overlay = std::make_unique<ZKImageSelectableView>(bounds());
  overlay->setHidden(true);
  selectableView_ = addSubview(std::move(overlay));
  using namespace platform::TrackingAreaOption;
  trackingArea_ =
      std::make_shared<platform::TrackingArea>(bounds(), MouseEnteredAndExited | ActiveAlways | InVisibleRect, this);
  addTrackingArea(trackingArea_);
}

ZKImageButton::~ZKImageButton() { target_ = nullptr; }

platform::Image ZKImageButton::image() const { return imageView_->image(); }
void ZKImageButton::setImage(const platform::Image& image) { imageView_->setImage(image); }

bool ZKImageButton::isSelectable() const { return !selectableView_->isHidden(); }

void ZKImageButton::setSelectable(bool selectable) {
  if (selectable == isSelectable()) return;
  selectableView_->setHidden(!selectable);
}

void ZKImageButton::mouseEntered(const platform::Event&) { setSelectable(true); }
void ZKImageButton::mouseExited(const platform::Event&) { setSelectable(false); }

// Decides from the pointer's actual position, converted from window coordinates to match bounds().
void ZKImageButton::mouseMoved(const platform::Event& e) {
  setSelectable(platform::mouseInRect(convertPointFromView(e.locationInWindow(), nullptr), bounds(), isFlipped()));
}

// A click while the overlay is hidden is dropped. The overlay is hidden after a click even if no
// action was sent, so another click counts only once a pointer event shows it again. The button
// must still exist when the action returns, as it is used afterwards.
void ZKImageButton::mouseDown(const platform::Event&) {
  if (!isSelectable()) return;
  if (platform::Responder* target = target_.get(); target && action_ && target->respondsToSelector(*action_))
    target->performAction(*action_, this);
  setSelectable(false);
}
