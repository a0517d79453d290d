#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/TableView.h"

// The row view of a folder row: its layer shows the selection (blue while
// emphasized, grey otherwise) and a blue border while the row is a drop
// target; the cell follows the selected-and-emphasized state.
class ZKFolderItemTableRowView : public platform::TableRowView {
  Q_OBJECT
 public:
  explicit ZKFolderItemTableRowView(const platform::Rect& frame = {});

  void setSelected(bool selected) override;
  void setEmphasized(bool emphasized) override;
  void setTargetForDropOperation(bool target) override;
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

  static platform::Color selectionBlue();
  static platform::Color selectionGrey();

 private:
  void updateCell();
  void updateBorder();
};
