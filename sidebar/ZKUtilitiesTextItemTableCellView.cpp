/*
 * Shows a single line of text in a label that spans the row and is centred vertically. The label
 * itself holds the text, so there is no second copy to keep in step.
 */
#include "sidebar/ZKUtilitiesTextItemTableCellView.h"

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

ZKUtilitiesTextItemTableCellView::ZKUtilitiesTextItemTableCellView(const Rect& frame)
    : ZKUtilitiesItemTableCellView(frame) {
  textLabel_ = addLabel(this, platform::Font::systemFont(11), Color::black(), platform::TextAlignment::Center,
                        platform::LineBreakMode::TruncatingTail, false);
}

QString ZKUtilitiesTextItemTableCellView::text() const { return textLabel_->stringValue(); }

void ZKUtilitiesTextItemTableCellView::setText(const QString& text) {
  // Equal text returns early and so costs no new layout.
  if (text == textLabel_->stringValue()) return;
  textLabel_->setStringValue(text);
  updateConstraints();
}

void ZKUtilitiesTextItemTableCellView::updatingConstraints() {
  // The old constraints go before the width test, so a cell of width 0 ends up with none. A later
  // pass with a real width installs them again.
  removeInstalled();
  if (bounds().width() == 0) return;
  LayoutConstraintList all = formats({"H:|[textLabel]|"}, {}, {{"textLabel", textLabel_}});
  append(all, centre(textLabel_, LayoutAttribute::CenterY));
  install(std::move(all));
}
