/*
 * Shows a picture in a 3:4 frame in the middle of the cell, with a button of the same size over it
 * when actions are allowed. Setting a picture restyles the frame's layer, and allowing actions
 * schedules new constraints. A press goes from the button to buttonSelected(), which passes it on
 * to the cell's own target.
 */
#include "sidebar/ZKUtilitiesImageItemTableCellView.h"

#include <cmath>
#include <limits>

#include "foundation/Additional.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKTextLabel.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Layer.h"

using platform::Color;
using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutConstraintList;
using platform::Rect;

ZKUtilitiesImageItemTableCellView::ZKUtilitiesImageItemTableCellView(const Rect& frame)
    : ZKUtilitiesItemTableCellView(frame) {
  auto thumbnail = std::make_unique<ZKUtilitiesImageView>();
  thumbnail->setTranslatesAutoresizingMaskIntoConstraints(false);
  // The layer has to be requested before the lines below use layer().
  thumbnail->setWantsLayer(true);
  thumbnail->layer()->setBackgroundColor(Color::white(1));
  thumbnail->layer()->setBorderColor(Color::lightGray());
  thumbnail->layer()->setBorderWidth(1);
  thumbnailView_ = addSubview(std::move(thumbnail));

  auto button = std::make_unique<ZKButton>();
  button->setTranslatesAutoresizingMaskIntoConstraints(false);
  button->setFrameType(0);
  button->setHidden(true);
  button->setTarget(this);
  button->setAction(platform::Selector("buttonSelected:"));
  // Added after the thumbnail, so the button lies in front of it.
  button_ = addSubview(std::move(button));
  registerAction("buttonSelected:", &ZKUtilitiesImageItemTableCellView::buttonSelected);
}

const platform::Image& ZKUtilitiesImageItemTableCellView::thumbnail() const { return thumbnailView_->image(); }

void ZKUtilitiesImageItemTableCellView::setThumbnail(const platform::Image& image) {
  const platform::Image& shown = thumbnailView_->image();
  // Compares Qt's cache keys instead of pixels: copies that share data count as the same picture,
  // while the same file loaded twice counts as a change.
  if (image.isNull() == shown.isNull() && image.qimage().cacheKey() == shown.qimage().cacheKey()) return;
  thumbnailView_->setImage(image);
  // Without a picture the frame is a white box with a thin border; with one, both vanish so that
  // they don't show around a picture that fills only part of the frame.
  thumbnailView_->layer()->setBackgroundColor(image.isNull() ? Color::white(1) : Color::clear());
  thumbnailView_->layer()->setBorderWidth(image.isNull() ? 1 : 0);
}

void ZKUtilitiesImageItemTableCellView::setAllowsButtonAction(bool allows) {
  if (allows == allowsButtonAction_) return;
  allowsButtonAction_ = allows;
  button_->setHidden(!allows);
  // The button's size constraints depend on the flag, so they have to be rebuilt.
  setNeedsUpdateConstraints(true);
}

void ZKUtilitiesImageItemTableCellView::buttonSelected(QObject*) {
  platform::Responder* t = target_.get();
  // Sends the cell, not the button, as sender. Nothing happens unless a target and an action are
  // set and the target responds to it.
  if (t && action_ && t->respondsToSelector(*action_)) t->performAction(*action_, this);
}

void ZKUtilitiesImageItemTableCellView::updatingConstraints() {
  removeInstalled();
  if (bounds().height() == 0) return;
  const ZKEdgeInsets insets = padding();
  // A row 160 high gives 160 - 12 - 12 = 136, and a width of 136 * 0.75 = 102.
  const double imageHeight = bounds().height() - insets.left - insets.right;
  const QVariantMap metrics{{"imageWidth", imageHeight * 0.75},
                            {"imageHeight", imageHeight},
                            {"top", insets.top},
                            {"bottom", insets.bottom}};
  const platform::ViewsDictionary views{{"thumbnailView", thumbnailView_}, {"button", button_}};
  QStringList list{"H:[thumbnailView(==imageWidth)]", "V:[thumbnailView(==imageHeight)]"};
  // The button gets a size only while it is in use; the centring constraints below are added in
  // both states.
  if (allowsButtonAction_) list << "H:[button(==imageWidth)]" << "V:[button(==imageHeight)]";
  LayoutConstraintList all = formats(list, metrics, views);
  append(all, centre(thumbnailView_, LayoutAttribute::CenterX));
  append(all, centre(button_, LayoutAttribute::CenterX));
  append(all, centre(thumbnailView_, LayoutAttribute::CenterY));
  append(all, centre(button_, LayoutAttribute::CenterY));
  install(std::move(all));
}
