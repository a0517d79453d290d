/*
 * Lays out a block of text that can be cut short, with a button to ask for the rest. Text and
 * frame changes lead to a height measurement, and updatingConstraints() turns the result into a
 * fresh set of constraints. The collapse flag shared by these cells decides between the fixed
 * height and the full one. The cell does not resize its own row: it asks through
 * shouldReloadCompletion and reports button presses through expandCompletion.
 */
#include "sidebar/ZKUtilitiesDescriptionItemTableCellView.h"

#include <cfloat>

#include "foundation/Additional.h"
#include "foundation/ZKButton.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Text.h"
#include "sidebar/ZKUtilitiesKeys.h"

using platform::LayoutConstraintList;
using platform::Rect;

ZKUtilitiesDescriptionItemTableCellView::ZKUtilitiesDescriptionItemTableCellView(const Rect& frame)
    : ZKUtilitiesItemTableCellView(frame) {
  auto container = std::make_unique<platform::View>();
  container->setTranslatesAutoresizingMaskIntoConstraints(false);
  containerView_ = addSubview(std::move(container));
  auto textView = std::make_unique<ZKUtilitiesDescriptionTextView>();
  textView->setTranslatesAutoresizingMaskIntoConstraints(false);
  // heightWithText() measures with the same textFont(); with another font here the measured
  // heights would no longer fit the drawn text.
  textView->setFont(textFont());
  textView->setTextColor(platform::Color::darkGray());
  textView_ = containerView_->addSubview(std::move(textView));

  auto button = std::make_unique<ZKButton>(Rect{{0, 0}, expandButtonSize()});
  button->setTranslatesAutoresizingMaskIntoConstraints(false);
  button->setFrameType(2);
  button->setTitle(zkutilities::localized(zkutilities::kShowAll));
  button->setTarget(this);
  button->setAction(platform::Selector("expandButtonSelected:"));
  button->setBackgroundColor(Additional::colorWithRGBA(0x00000033));
  expandButton_ = addSubview(std::move(button));
  // The name has to match the selector given to the button above, or a press would not lead to
  // this method.
  registerAction("expandButtonSelected:", &ZKUtilitiesDescriptionItemTableCellView::expandButtonSelected);
}

void ZKUtilitiesDescriptionItemTableCellView::setText(const QString& text) {
  if (text == textView_->string()) return;
  // Store the string before the constraints are rebuilt, because the rebuild measures what
  // textView_ holds.
  textView_->setString(text);
  updateConstraints();
}

// Wraps the text at the width left between the side insets and adds the vertical insets. For width
// 240 the text is measured at 224; if it comes out 80 high, the result is 8 + 80 + 8 = 96. A null
// text measures 0 and gives 16.
double ZKUtilitiesDescriptionItemTableCellView::heightWithText(const QString& text, double width) {
  const ZKEdgeInsets insets = padding();
  const double measured = measuredHeight(text, textFont(), {width - insets.left - insets.right, DBL_MAX},
                                         platform::StringDrawingUsesLineFragmentOrigin);
  return insets.top + measured + insets.bottom;
}

// The height is capped only while collapsed: a full height of 200 gives 96 collapsed and 200
// expanded, and 60 gives 60 in both states.
double ZKUtilitiesDescriptionItemTableCellView::heightForText() const {
  const double h = heightWithText(textView_->string(), bounds().width());
  return isCollapse() && height() < h ? height() : h;
}

// The capped height reaches 96 exactly when the full height is 96 or more, so a text that needs
// precisely 96 also gets the button.
bool ZKUtilitiesDescriptionItemTableCellView::shouldExpandButtonVisible() const {
  return isCollapse() && heightForText() >= height();
}

void ZKUtilitiesDescriptionItemTableCellView::setFrame(const Rect& frame) {
  // Compare before calling the base class, which replaces the frame. A move without a resize
  // counts as a change too.
  const bool changed = !(frame == this->frame());
  ZKUtilitiesItemTableCellView::setFrame(frame);
  if (changed) updateRowHeight();
}

void ZKUtilitiesDescriptionItemTableCellView::updateRowHeight() {
  const double full = heightWithText(textView_->string(), bounds().width());
  // Compares with the full height even while collapsed. Without a callback there is nobody to ask,
  // so nothing happens.
  if (bounds().height() == full || !shouldReloadCompletion) return;
  // The platform applies a row height change at once: no animation group needed.
  auto reload = shouldReloadCompletion;
  // Calling a local copy keeps the callable alive if the callback replaces the member. The cell
  // itself must outlive the call, since its constraints are rebuilt next.
  reload();
  updateConstraints();
}

// Leaves the collapse flag alone; changing it is up to expandCompletion.
void ZKUtilitiesDescriptionItemTableCellView::expandButtonSelected(QObject*) {
  if (expandCompletion) {
    auto expand = expandCompletion;
    expand();
  }
}

void ZKUtilitiesDescriptionItemTableCellView::updatingConstraints() {
  removeInstalled();
  // These constraints were added to containerView_, not to the cell, so removeInstalled() does not
  // cover them.
  if (!containerConstraints_.empty()) containerView_->removeConstraints(containerConstraints_);
  containerConstraints_.clear();
  if (bounds().height() == 0) return;
  const bool visible = shouldExpandButtonVisible();
  const ZKEdgeInsets insets = padding();
  const platform::Size buttonSize = visible ? expandButtonSize() : platform::Size{0, 0};
  const double margin = visible ? 8 : 0;
  // With the button shown, a row 96 high leaves 96 - 8 - 8 - 24 - 8 = 48 for the text.
  const double containerHeight =
      visible ? bounds().height() - insets.top - 8 - buttonSize.height - insets.bottom
              : heightWithText(textView_->string(), bounds().width());
  // A row 40 high with the button would give -8. The old constraints are already gone by now, so
  // the cell stays without any until a later pass.
  if (containerHeight <= 0) return;
  const QVariantMap metrics{{"top", insets.top},
                            {"left", insets.left},
                            {"right", insets.right},
                            {"bottom", insets.bottom},
                            {"margin", margin},
                            {"expandButtonWidth", buttonSize.width},
                            {"expandButtonHeight", buttonSize.height},
                            {"containerHeight", containerHeight}};
  const platform::ViewsDictionary views{
      {"containerView", containerView_}, {"textView", textView_}, {"expandButton", expandButton_}};
  expandButton_->setHidden(!visible);
  QStringList list{"H:|-(left)-[containerView]-(right)-|"};
  list << (visible ? QStringLiteral("V:|-(top)-[containerView(==containerHeight)]-(margin)-[expandButton(=="
                                    "expandButtonHeight)]")
                   : QStringLiteral("V:|-(top)-[containerView(==containerHeight)]"));
  LayoutConstraintList all = formats(list, metrics, views);
  append(all, centre(containerView_, platform::LayoutAttribute::CenterX));
  if (visible) {
    append(all, formats({"H:[expandButton(==expandButtonWidth)]"}, metrics, views));
    append(all, centre(expandButton_, platform::LayoutAttribute::CenterX));
  }
  install(std::move(all));
  // Here "|" stands for containerView_, the superview of textView_, which is why this set is kept
  // and installed apart from the cell's own.
  containerConstraints_ = formats({"H:|[textView(==containerView)]|", "V:|[textView]|"}, metrics, views);
  containerView_->addConstraints(containerConstraints_);
}
