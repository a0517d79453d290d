/*
 * Builds a heading row from a text field and a gradient line, both laid out from the bottom edge
 * of the row. The constructor creates the two views, and updateConstraints() measures the title's
 * current text and replaces the whole constraint set.
 */
#include "shelf/ZKFolderSectionTableCellView.h"

#include "foundation/ZKGradientView.h"
#include "platform/ui/TextField.h"
#include "shelf/ZKListCellLayout.h"

using platform::Color;

ZKFolderSectionTableCellView::ZKFolderSectionTableCellView(const platform::Rect& frame) : platform::View(frame) {
  setTranslatesAutoresizingMaskIntoConstraints(false);
  auto label = std::make_unique<platform::TextField>();
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  // With background, border, bezel, editing and selection all off, the text field behaves as a
  // static label.
  label->setDrawsBackground(false);
  label->setBordered(false);
  label->setBezeled(false);
  label->setEditable(false);
  label->setSelectable(false);
  label->setFont(platform::Font::boldSystemFont(11));
  label->setTextColor(Color::calibratedWhite(0.5, 1.0));
  label->setAlignment(platform::TextAlignment::Left);
  textLabel_ = addSubview(std::move(label));

  auto line = std::make_unique<ZKGradientView>();
  line->setTranslatesAutoresizingMaskIntoConstraints(false);
  line->setColors({Color::clear(), Color::lightGray(), Color::clear()});
  lowerlineView_ = addSubview(std::move(line));
}

void ZKFolderSectionTableCellView::updateConstraints() {
  platform::View::updateConstraints();
  ZKListCellLayout::removeInstalled(this, constraints_);
  // The old set is already gone here, so a row without height holds none until a pass with a real
  // height installs one.
  if (frame().height() == 0) return;
  const QVariantMap metrics{{"textHeight", ZKListCellLayout::lineHeight(textLabel_->stringValue(), textLabel_->font())},
                            {"left", 8},
                            {"right", 8}};
  const platform::ViewsDictionary views{{"textLabel", textLabel_}, {"lowerlineView", lowerlineView_}};
  // The line fills the lowest 1 unit and the title ends 2 above the bottom, leaving a gap of 1
  // between them. In a row 200 wide both are 200 - 8 - 8 = 184 wide.
  ZKListCellLayout::install(this, constraints_,
                            ZKListCellLayout::formats({"H:|-(left)-[textLabel]-(right)-|",
                                                       "H:|-(left)-[lowerlineView]-(right)-|",
                                                       "V:[textLabel(==textHeight)]-(2)-|", "V:[lowerlineView(==1)]|"},
                                                      metrics, views));
}
