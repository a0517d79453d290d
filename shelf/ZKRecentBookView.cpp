/*
 * Builds the tile's subviews, sizes them from their texts through constraints that are rebuilt on
 * each pass, and draws a frame around the visible picture while the mouse is held on the tile. The
 * setters skip unchanged values, and a changed frame asks for new constraints. The mouse methods
 * share highlighted_: a press sets it, a drag can only clear it, and a release sends the action
 * only if it is still set.
 */
#include "shelf/ZKRecentBookView.h"

#include <cmath>

#include "foundation/Additional.h"
#include "foundation/ZKScrollLabel.h"
#include "foundation/ZKTextLabel.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Event.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "shelf/ZKListCellLayout.h"

using platform::Color;
using platform::Rect;

namespace {

// The view takes ownership of the label; the returned pointer is for access only. Being a
// template, it returns the concrete label type, so callers can store it without a cast.
template <class Label>
Label* addLabel(platform::View* into, std::unique_ptr<Label> label, const platform::Font& font, const Color& color,
                platform::TextAlignment alignment) {
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  label->setFont(font);
  label->setTextColor(color);
  label->setAlignment(alignment);
  return into->addSubview(std::move(label));
}

}  // namespace

ZKRecentBookView::ZKRecentBookView(const Rect& frame) : platform::View(frame) {
  setTranslatesAutoresizingMaskIntoConstraints(false);
  sectionTitleLabel_ = addLabel(this, std::make_unique<ZKTextLabel>(), platform::Font::boldSystemFont(11),
                                Color::calibratedWhite(0.5, 1), platform::TextAlignment::Left);
  sectionTitleLabel_->setStringValue(platform::Bundle::mainBundle().localizedStringForKey(
      QStringLiteral("Recent Book"), QStringLiteral(""), QString()));

  auto image = std::make_unique<platform::ImageView>();
  image->setTranslatesAutoresizingMaskIntoConstraints(false);
  image->setImageScaling(platform::ImageScaling::ProportionallyUpOrDown);
  imageView_ = addSubview(std::move(image));

  titleLabel_ = addLabel(this, std::make_unique<ZKScrollLabel>(), platform::Font::systemFont(12),
                         Color::calibratedWhite(double(0.1f), 1), platform::TextAlignment::Center);
  locationLabel_ = addLabel(this, std::make_unique<ZKTextLabel>(), platform::Font::systemFont(10),
                            Color::calibratedWhite(double(0.3f), 1), platform::TextAlignment::Center);

  // Added last, so it follows the picture in the subview order. It gets no constraints in
  // updateConstraints; updateHighlighted places it by frame instead.
  auto highlight = std::make_unique<platform::View>();
  highlight->setTranslatesAutoresizingMaskIntoConstraints(false);
  highlight->setWantsLayer(true);
  platform::Layer* layer = highlight->layer();
  layer->setBorderColor(Additional::colorWithRGBA(0x1975F5FF));
  layer->setBorderWidth(6);
  layer->setCornerRadius(6);
  layer->setShadowOpacity(1.0);
  layer->setShadowColor(Color::black());
  layer->setShadowRadius(1.0);
  layer->setShadowOffset({0, 0});
  highlight->setHidden(true);
  highlightedView_ = addSubview(std::move(highlight));
}

platform::Image ZKRecentBookView::image() const { return imageView_->image(); }

void ZKRecentBookView::setImage(const platform::Image& image) {
  if (ZKListCellLayout::sameImage(image, imageView_->image())) return;
  imageView_->setImage(image);
}

QString ZKRecentBookView::title() const { return titleLabel_->text(); }

void ZKRecentBookView::setTitle(const QString& title) {
  // QString compares null and empty as equal, so the second test lets a change from one to the
  // other through to the label.
  if (title == titleLabel_->text() && title.isNull() == titleLabel_->text().isNull()) return;
  titleLabel_->setText(title);
}

QString ZKRecentBookView::location() const { return locationLabel_->stringValue(); }

void ZKRecentBookView::setLocation(const QString& location) {
  // Here null and empty count as the same location, unlike in setTitle.
  if (location == locationLabel_->stringValue()) return;
  locationLabel_->setStringValue(location);
}

void ZKRecentBookView::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  updateHighlighted();
}

void ZKRecentBookView::setFrame(const Rect& frame) {
  // Compared before the base call, because frame() returns the new value afterwards.
  const bool changed = !(frame == this->frame());
  platform::View::setFrame(frame);
  if (changed) setNeedsUpdateConstraints(true);
}

void ZKRecentBookView::updateConstraints() {
  platform::View::updateConstraints();
  // The previous set goes before the height test, so a tile that has lost its height keeps none of
  // it. setFrame asks for another pass when the frame changes again.
  ZKListCellLayout::removeInstalled(this, constraints_);
  if (frame().height() == 0) return;
  using ZKListCellLayout::lineHeight;
  // Line heights are measured on every pass from the current texts and fonts, so they are only as
  // fresh as the last constraint update.
  const QVariantMap metrics{
      {"top", 10},
      {"left", 8},
      {"right", 8},
      {"sectionTitleHeight", lineHeight(sectionTitleLabel_->stringValue(), sectionTitleLabel_->font())},
      {"imageHeight", 130},
      {"titleHeight", lineHeight(titleLabel_->text(), titleLabel_->font())},
      {"locationHeight", lineHeight(locationLabel_->stringValue(), locationLabel_->font())}};
  const platform::ViewsDictionary views{{"sectionTitleLabel", sectionTitleLabel_},
                                        {"imageView", imageView_},
                                        {"titleLabel", titleLabel_},
                                        {"locationLabel", locationLabel_}};
  // The vertical chain takes 10 + 10 + 130 + 8 + 4 = 162 points plus the three line heights. It is
  // not tied to the bottom edge, so extra height stays empty below the location.
  ZKListCellLayout::install(
      this, constraints_,
      ZKListCellLayout::formats(
          {"H:|-(left)-[sectionTitleLabel]-(right)-|", "H:|-(left)-[imageView]-(right)-|",
           "H:|-(left)-[titleLabel]-(right)-|", "H:|-(left)-[locationLabel]-(right)-|",
           "V:|-(top)-[sectionTitleLabel(==sectionTitleHeight)]-(10)-[imageView(==imageHeight)]-(8)-[titleLabel(=="
           "titleHeight)]-(4)-[locationLabel(==locationHeight)]"},
          metrics, views));
}

void ZKRecentBookView::updateHighlighted() {
  if (!highlighted_) {
    highlightedView_->setHidden(true);
    return;
  }
  // Works out the part of the image view that the proportionally scaled picture covers, so the
  // frame hugs the picture and not the whole view. A null or zero-sized picture skips this, which
  // also avoids a division by zero, and the whole view is framed.
  Rect r = imageView_->frame();
  const platform::Image& picture = imageView_->image();
  if (!picture.isNull() && picture.size().width > 0 && picture.size().height > 0) {
    const double iw = picture.size().width, ih = picture.size().height;
    const double w = r.width(), h = r.height();
    // The smaller ratio is the scale in use. A 300 x 400 picture in a 184 x 130 view has ratios
    // 0.613 and 0.325, so it is 97.5 wide and starts floor(86.5 / 2) = 43 points further right.
    if (w / iw > h / ih) {
      const double nw = iw * (h / ih);
      r.origin.x += double(std::floor(float((w - nw) / 2)));
      r.size.width = nw;
    } else {
      // The slack is vertical here: a 400 x 200 picture in the same view is scaled by 0.46 to a
      // height of 92 and moves by 19.
      const double nh = ih * (w / iw);
      r.origin.y += double(std::floor(float((h - nh) / 2)));
      r.size.height = nh;
    }
  }
  const double border = highlightedView_->layer()->borderWidth();
  // A negative inset enlarges the rectangle: with a border of 6, 97.5 x 130 becomes 109.5 x 142.
  highlightedView_->setFrame(r.inset(-border, -border));
  highlightedView_->setHidden(false);
}

bool ZKRecentBookView::isInside(const platform::Event& e) const {
  return platform::mouseInRect(convertPointFromView(e.locationInWindow(), nullptr), bounds(), isFlipped());
}

void ZKRecentBookView::mouseDown(const platform::Event& e) { setHighlighted(isInside(e)); }

void ZKRecentBookView::mouseDragged(const platform::Event& e) {
  // Once the pointer has left, the highlight stays off for the rest of the press, even if the
  // pointer comes back.
  if (highlighted_) setHighlighted(isInside(e));
}

void ZKRecentBookView::mouseUp(const platform::Event&) {
  if (!highlighted_) return;
  // The action runs before the highlight is cleared, so the target still sees isHighlighted() as
  // true.
  if (platform::Responder* target = target_.get(); target && action_ && target->respondsToSelector(*action_))
    target->performAction(*action_, this);
  setHighlighted(false);
}
