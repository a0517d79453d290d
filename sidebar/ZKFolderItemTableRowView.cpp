/*
 * Colours a folder row by its selected, emphasized and drop-target states. Each setter compares
 * the new value with the getter before calling the base class, because the getter reports the new
 * value afterwards. Only a real change goes on to updateCell, for the background and the cell, or
 * to updateBorder.
 */
#include "sidebar/ZKFolderItemTableRowView.h"

#include "foundation/Additional.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "shelf/ZKFolderItemTableCellView.h"

using platform::Color;

ZKFolderItemTableRowView::ZKFolderItemTableRowView(const platform::Rect& frame) : platform::TableRowView(frame) {
  setWantsLayer(true);
  updateCell();
  updateBorder();
}

Color ZKFolderItemTableRowView::selectionBlue() { return Additional::colorWithRGBA(0x1975F5FF); }
Color ZKFolderItemTableRowView::selectionGrey() { return Additional::colorWithRGBA(0xCCCCCCFF); }

void ZKFolderItemTableRowView::setSelected(bool selected) {
  const bool changed = selected != isSelected();
  platform::TableRowView::setSelected(selected);
  if (!changed) return;
  updateCell();
  setNeedsDisplay();
}

// On a selected row, losing emphasis turns blue into grey and takes the selected look off the
// cell.
void ZKFolderItemTableRowView::setEmphasized(bool emphasized) {
  const bool changed = emphasized != isEmphasized();
  platform::TableRowView::setEmphasized(emphasized);
  if (!changed) return;
  updateCell();
  setNeedsDisplay();
}

void ZKFolderItemTableRowView::setTargetForDropOperation(bool target) {
  const bool changed = target != isTargetForDropOperation();
  platform::TableRowView::setTargetForDropOperation(target);
  if (!changed) return;
  // The background does not depend on the drop state; the border below does.
  updateCell();
  updateBorder();
}

void ZKFolderItemTableRowView::updateCell() {
  // The cell is expected as the first subview. The row has none while it is being constructed, and
  // a subview of another class is ignored.
  if (!subviews().empty())
    if (auto* cell = dynamic_cast<ZKFolderItemTableCellView*>(subviews().front()))
      cell->setSelected(isSelected() && isEmphasized());
  if (!layer()) return;
  if (isSelected())
    layer()->setBackgroundColor(isEmphasized() ? selectionBlue() : selectionGrey());
  else
    layer()->setBackgroundColor(Color::clear());
}

void ZKFolderItemTableRowView::updateBorder() {
  if (!layer()) return;
  if (isTargetForDropOperation()) {
    layer()->setBorderWidth(2);
    layer()->setBorderColor(selectionBlue());
  } else {
    layer()->setBorderWidth(0);
    layer()->setBorderColor(Color::clear());
  }
}

void ZKFolderItemTableRowView::drawRect(const platform::Rect&, platform::GraphicsContext& context) {
  // An unselected row paints nothing and keeps its clear layer.
  if (!isSelected()) return;
  context.setFillColor(isEmphasized() ? selectionBlue() : selectionGrey());
  context.fillRect(bounds());
}
