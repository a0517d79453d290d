/*
 * Keeps a table row's selection look in step with its state: in the row's layer, in its drawing
 * and in the series cell it may hold. Both setters store the state in the base class first, then
 * refresh layer and cell through updateSelectedOfCellViews() and request a redraw. Blue marks an
 * emphasized selection, grey one that is not.
 */
#include "sidebar/ZKUtilitiesItemTableRowView.h"

#include <cmath>
#include <limits>

#include "foundation/Additional.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKTextLabel.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Layer.h"
#include "sidebar/ZKUtilitiesSeriesItemTableCellView.h"

using platform::Color;
using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutConstraintList;
using platform::Rect;

ZKUtilitiesItemTableRowView::ZKUtilitiesItemTableRowView(const Rect& frame) : platform::TableRowView(frame) {
  setWantsLayer(true);
  updateSelectedOfCellViews();
}

Color ZKUtilitiesItemTableRowView::selectionBlue() { return Additional::colorWithRGBA(0x1975F5FF); }
Color ZKUtilitiesItemTableRowView::selectionGrey() { return Additional::colorWithRGBA(0xCCCCCCFF); }

void ZKUtilitiesItemTableRowView::setSelected(bool selected) {
  platform::TableRowView::setSelected(selected);
  updateSelectedOfCellViews();
  setNeedsDisplay();
}

void ZKUtilitiesItemTableRowView::setEmphasized(bool emphasized) {
  platform::TableRowView::setEmphasized(emphasized);
  updateSelectedOfCellViews();
  setNeedsDisplay();
}

// A series cell takes its highlighted colours only on blue: selected but not emphasized gives a
// grey row and a cell told it is not selected. Cells of other classes fail the cast and are left
// alone.
void ZKUtilitiesItemTableRowView::updateSelectedOfCellViews() {
  // The cells are the row's subviews; the first is column 0.
  if (!subviews().empty())
    if (auto* series = dynamic_cast<ZKUtilitiesSeriesItemTableCellView*>(subviews().front()))
      series->setSelected(isSelected() && isEmphasized());
  if (!layer()) return;
  if (isSelected())
    layer()->setBackgroundColor(isEmphasized() ? selectionBlue() : selectionGrey());
  else
    layer()->setBackgroundColor(Color::clear());
}

void ZKUtilitiesItemTableRowView::drawRect(const Rect&, platform::GraphicsContext& context) {
  // The background goes first because the selection is painted over it.
  context.setFillColor(rowBackgroundColor_);
  context.fillRect(bounds());
  if (isSelected()) {
    context.setFillColor(isEmphasized() ? selectionBlue() : selectionGrey());
    context.fillRect(bounds());
  }
}
