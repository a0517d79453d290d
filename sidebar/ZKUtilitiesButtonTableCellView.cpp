/*
 * Shows a table cell with one button of fixed size in its centre. Title, target and action are not
 * stored here but read from and written to the button, so the two cannot disagree. Its position
 * comes from constraints that are rebuilt on each update pass.
 */
#include "sidebar/ZKUtilitiesButtonTableCellView.h"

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

ZKUtilitiesButtonTableCellView::ZKUtilitiesButtonTableCellView(const Rect& frame)
    : ZKUtilitiesItemTableCellView(frame) {
  auto button = std::make_unique<ZKButton>(Rect{0, 0, 85, 24});
  // Without this the button's frame would be turned into constraints that conflict with those of
  // updatingConstraints.
  button->setTranslatesAutoresizingMaskIntoConstraints(false);
  button->setFrameType(2);
  // Black with an alpha of 0x33, which is 51 of 255 or 20 percent.
  button->setBackgroundColor(Additional::colorWithRGBA(0x00000033));
  button_ = addSubview(std::move(button));
}

QString ZKUtilitiesButtonTableCellView::title() const { return button_->title(); }
void ZKUtilitiesButtonTableCellView::setTitle(const QString& title) {
  if (title != button_->title()) button_->setTitle(title);
}
platform::Responder* ZKUtilitiesButtonTableCellView::target() const { return button_->target(); }
void ZKUtilitiesButtonTableCellView::setTarget(platform::Responder* target) {
  if (target != button_->target()) button_->setTarget(target);
}
std::optional<platform::Selector> ZKUtilitiesButtonTableCellView::selector() const { return button_->action(); }
void ZKUtilitiesButtonTableCellView::setSelector(std::optional<platform::Selector> selector) {
  if (selector != button_->action()) button_->setAction(std::move(selector));
}

// The old constraints are removed first so that repeated passes do not pile them up. A cell
// without width gets none until a later pass. At a width of 200 the button starts at 57.5.
void ZKUtilitiesButtonTableCellView::updatingConstraints() {
  removeInstalled();
  if (bounds().width() == 0) return;
  LayoutConstraintList all = formats({"H:[button(==85)]", "V:[button(==24)]"}, {}, {{"button", button_}});
  append(all, centre(button_, LayoutAttribute::CenterX));
  append(all, centre(button_, LayoutAttribute::CenterY));
  install(std::move(all));
}
