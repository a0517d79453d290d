/*
 * Lays out a right-aligned title beside a left-aligned value, with the split between them set from
 * outside through centerX_. The setters store a changed value and mark the constraints stale, and
 * updatingConstraints() rebuilds them in a later pass. The row height comes from the static
 * heightWithTitle(), which needs no cell and measures with the same title font.
 */
#include "sidebar/ZKUtilitiesKeyValueItemTableCellView.h"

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

ZKUtilitiesKeyValueItemTableCellView::ZKUtilitiesKeyValueItemTableCellView(const Rect& frame)
    : ZKUtilitiesItemTableCellView(frame) {
  // Only the title wraps, which is why the row height is worked out from the title alone; the
  // value keeps to one line and is cut at its end.
  titleLabel_ = addLabel(this, titleFont(), Color::darkGray(), platform::TextAlignment::Right,
                         platform::LineBreakMode::WordWrapping, true);
  textLabel_ = addLabel(this, platform::Font::systemFont(11), Color::black(), platform::TextAlignment::Left,
                        platform::LineBreakMode::TruncatingTail, false);
}

QString ZKUtilitiesKeyValueItemTableCellView::title() const { return titleLabel_->stringValue(); }
QString ZKUtilitiesKeyValueItemTableCellView::text() const { return textLabel_->stringValue(); }

void ZKUtilitiesKeyValueItemTableCellView::setTitle(const QString& title) {
  if (title == titleLabel_->stringValue()) return;
  titleLabel_->setStringValue(title);
  setNeedsUpdateConstraints(true);
}

void ZKUtilitiesKeyValueItemTableCellView::setText(const QString& text) {
  if (text == textLabel_->stringValue()) return;
  textLabel_->setStringValue(text);
  setNeedsUpdateConstraints(true);
}

void ZKUtilitiesKeyValueItemTableCellView::setCenterX(double centerX) {
  if (centerX == centerX_) return;
  centerX_ = centerX;
  setNeedsUpdateConstraints(true);
}

void ZKUtilitiesKeyValueItemTableCellView::prepareForReuse() {
  setTitle(QString());
  setText(QString());
  // A centre of 0 also leaves the cell without constraints until a new one is set.
  setCenterX(0);
}

double ZKUtilitiesKeyValueItemTableCellView::heightWithTitle(const QString& title, double leftWidth) {
  const ZKEdgeInsets insets = padding();
  // Unbounded height: the platform's truncation counts the lines that fit
  // into a finite height, which the largest double overflows.
  const double measured = measuredHeight(
      title, titleFont(), {leftWidth, std::numeric_limits<double>::infinity()},
      platform::StringDrawingUsesLineFragmentOrigin | platform::StringDrawingTruncatesLastVisibleLine);
  // A title measured at 13 gives 2 + 2 + 13 = 17, so the row stays at 24; one measured at 39 gives
  // 43.
  return std::max(height(), insets.top + insets.bottom + measured);
}

void ZKUtilitiesKeyValueItemTableCellView::updatingConstraints() {
  removeInstalled();
  // Below 8 the title width would be negative.
  if (bounds().width() == 0 || centerX_ < 8) return;
  // With centerX_ at 100 the title is 92 wide, the gap is 8 and the value starts at 100. The
  // height fits only if heightWithTitle() was given that same 92.
  LayoutConstraintList all =
      formats({"H:|[titleLabel(==leftWidth)]-(margin)-[textLabel]|"}, {{"margin", 8}, {"leftWidth", centerX_ - 8}},
              {{"titleLabel", titleLabel_}, {"textLabel", textLabel_}});
  append(all, centre(titleLabel_, LayoutAttribute::CenterY));
  append(all, centre(textLabel_, LayoutAttribute::CenterY));
  install(std::move(all));
}
