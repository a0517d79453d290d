/*
 * Runs the constraint cycle shared by the item cells and supplies the helpers for building
 * constraints, labels and text heights. updateConstraints() hands over to the virtual
 * updatingConstraints(); an override calls removeInstalled(), collects a list with formats() and
 * centre(), and passes it to install(). constraints_ records what is on the view, so the next
 * cycle can take off exactly that set.
 */
#include "sidebar/ZKUtilitiesItemTableCellView.h"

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

ZKUtilitiesItemTableCellView::ZKUtilitiesItemTableCellView(const Rect& frame) : platform::View(frame) {
  setWantsLayer(true);
  setTranslatesAutoresizingMaskIntoConstraints(false);
}

void ZKUtilitiesItemTableCellView::updateConstraints() {
  platform::View::updateConstraints();
  updatingConstraints();
}

// The base only clears, so a cell without an override ends up with no constraints from this cycle.
void ZKUtilitiesItemTableCellView::updatingConstraints() { removeInstalled(); }

void ZKUtilitiesItemTableCellView::removeInstalled() {
  if (!constraints_.empty()) removeConstraints(constraints_);
  constraints_.clear();
}

// Overwrites constraints_ without taking the old set off the view, so removeInstalled() has to
// come first; otherwise the old constraints would stay active with no record left to remove them
// by.
void ZKUtilitiesItemTableCellView::install(LayoutConstraintList list) {
  constraints_ = std::move(list);
  addConstraints(constraints_);
}

LayoutConstraintList ZKUtilitiesItemTableCellView::formats(const QStringList& formats, const QVariantMap& metrics,
                                                           const platform::ViewsDictionary& views) {
  LayoutConstraintList out;
  for (const QString& f : formats) {
    LayoutConstraintList part = LayoutConstraint::constraintsWithVisualFormat(f, 0, metrics, views);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

LayoutConstraintList ZKUtilitiesItemTableCellView::centre(platform::View* view, LayoutAttribute attribute) {
  return {LayoutConstraint::constraintWithItem(view, attribute, platform::LayoutRelation::Equal, this, attribute, 1,
                                               0)};
}

double ZKUtilitiesItemTableCellView::measuredHeight(const QString& text, const platform::Font& font,
                                                   platform::Size size, unsigned options) {
  // Null and empty differ here: a null string is 0 high, an empty one is still measured.
  if (text.isNull()) return 0;
  platform::TextAttributes attributes;
  attributes.font = font;
  return platform::boundingRect(text, size, options, attributes).height();
}

double ZKUtilitiesItemTableCellView::lineHeight(const ZKTextLabel& label, unsigned options) {
  const QString text = label.stringValue();
  return measuredHeight(text.isEmpty() ? QStringLiteral("x") : text, label.font(), {0, 0}, options);
}

ZKTextLabel* ZKUtilitiesItemTableCellView::addLabel(platform::View* into, const platform::Font& font,
                                                    const Color& color, platform::TextAlignment alignment,
                                                    platform::LineBreakMode mode, bool wraps) {
  auto label = std::make_unique<ZKTextLabel>();
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  label->setFont(font);
  label->setTextColor(color);
  label->setAlignment(alignment);
  label->setLineBreakMode(mode);
  label->setWraps(wraps);
  // The parent takes ownership; the returned pointer is for access only.
  return into->addSubview(std::move(label));
}
