/*
 * Draws a section header whose link switches between showing and hiding the section. Entering the
 * tracking area reveals the link, and its action runs rightLinkSelected(), which flips expanded_,
 * swaps the link's text and then reports the new state through expandCompletion. The header only
 * keeps the flag; what opens or closes is left to the callback. Layout follows the item cells'
 * cycle and ends by renewing the tracking area.
 */
#include "sidebar/ZKUtilitiesSectionTableCellView.h"

#include "foundation/Additional.h"
#include "foundation/ZKTextLabel.h"
#include "foundation/ZKTextLink.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TrackingArea.h"
#include "sidebar/ZKUtilitiesKeys.h"

using platform::LayoutConstraintList;

ZKUtilitiesSectionTableCellView::ZKUtilitiesSectionTableCellView(const platform::Rect& frame)
    : ZKUtilitiesItemTableCellView(frame) {
  auto link = std::make_unique<ZKTextLink>();
  link->setTranslatesAutoresizingMaskIntoConstraints(false);
  // Matches expanded_, which starts as false; setExpanded() touches the text only when the flag
  // changes.
  link->textLabel()->setStringValue(zkutilities::localized(zkutilities::kShow));
  link->textLabel()->setAlignment(platform::TextAlignment::Right);
  link->setTarget(this);
  link->setAction(platform::Selector("rightLinkSelected:"));
  link->setHidden(true);
  rightLink_ = addSubview(std::move(link));

  auto label = std::make_unique<ZKTextLabel>();
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  label->setFont(platform::Font::boldSystemFont(11));
  label->setTextColor(platform::Color::calibratedWhite(0.2));
  label->setAlignment(platform::TextAlignment::Left);
  textLabel_ = addSubview(std::move(label));

  auto line = std::make_unique<platform::View>();
  line->setTranslatesAutoresizingMaskIntoConstraints(false);
  line->setWantsLayer(true);
  line->layer()->setBorderColor(platform::Color::lightGray());
  // The view is laid out 1 high, so a border 1 wide is enough to fill it as a line.
  line->layer()->setBorderWidth(1);
  line->setHidden(true);
  upperlineView_ = addSubview(std::move(line));
  registerAction("rightLinkSelected:", &ZKUtilitiesSectionTableCellView::rightLinkSelected);
}

// Does not call expandCompletion, so code can set the state without setting off the callback; only
// the link's action reports.
void ZKUtilitiesSectionTableCellView::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  rightLink_->textLabel()->setStringValue(zkutilities::localized(expanded ? zkutilities::kHide : zkutilities::kShow));
  rightLink_->setNeedsUpdateConstraints(true);
}

void ZKUtilitiesSectionTableCellView::rightLinkSelected(QObject*) {
  setExpanded(!expanded_);
  if (expandCompletion) {
    // The copy keeps the function alive if the callback replaces or clears expandCompletion while
    // it runs.
    auto completion = expandCompletion;
    completion(expanded_);
  }
}

void ZKUtilitiesSectionTableCellView::setUpperlineVisible(bool visible) {
  if (visible == upperlineVisible_) return;
  upperlineVisible_ = visible;
  updateUpperlineVisible();
}

void ZKUtilitiesSectionTableCellView::updateUpperlineVisible() {
  // Added again so that it lies in front of the title and the link.
  addSubview(upperlineView_);
  upperlineView_->setHidden(!upperlineVisible_);
}

void ZKUtilitiesSectionTableCellView::mouseEntered(const platform::Event&) { rightLink_->setHidden(false); }
void ZKUtilitiesSectionTableCellView::mouseExited(const platform::Event&) { rightLink_->setHidden(true); }

void ZKUtilitiesSectionTableCellView::updateTrackingAreas() {
  ZKUtilitiesItemTableCellView::updateTrackingAreas();
  // The old area goes first; otherwise each update would add one more, and enter and exit events
  // would arrive several times.
  if (trackingArea_) {
    removeTrackingArea(trackingArea_);
    trackingArea_.reset();
  }
  using namespace platform::TrackingAreaOption;
  trackingArea_ =
      std::make_shared<platform::TrackingArea>(bounds(), MouseEnteredAndExited | ActiveAlways | InVisibleRect, this);
  addTrackingArea(trackingArea_);
}

void ZKUtilitiesSectionTableCellView::updatingConstraints() {
  removeInstalled();
  // An empty title still gets the height of one line.
  const double textHeight = lineHeight(*textLabel_, platform::StringDrawingUsesLineFragmentOrigin |
                                                         platform::StringDrawingTruncatesLastVisibleLine);
  const QVariantMap metrics{{"textHeight", textHeight}, {"upperlineHeight", 1}, {"left", 8}, {"right", 8}};
  const platform::ViewsDictionary views{
      {"textLabel", textLabel_}, {"upperlineView", upperlineView_}, {"rightLink", rightLink_}};
  LayoutConstraintList all =
      formats({"H:|-(left)-[textLabel]-(right)-|", "H:|[upperlineView]|", "H:|[rightLink]|",
               "V:[textLabel(==textHeight)]", "V:|[upperlineView(==upperlineHeight)]", "V:|[rightLink]|"},
              metrics, views);
  append(all, centre(textLabel_, platform::LayoutAttribute::CenterY));
  install(std::move(all));
  updateTrackingAreas();
}
