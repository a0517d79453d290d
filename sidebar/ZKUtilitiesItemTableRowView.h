/*
 * Declares the table row that fills itself with a settable background colour and lays a blue or
 * grey selection over it.
 */
#pragma once

#include "sidebar/ZKUtilitiesItemTableCellView.h"

// Paints a row's background and its selection.
class ZKUtilitiesItemTableRowView : public platform::TableRowView {
  Q_OBJECT
 public:
  explicit ZKUtilitiesItemTableRowView(const platform::Rect& frame = {});

  const platform::Color& rowBackgroundColor() const { return rowBackgroundColor_; }
  void setRowBackgroundColor(const platform::Color& color) { rowBackgroundColor_ = color; setNeedsDisplay(); }

  void setSelected(bool selected) override;
  void setEmphasized(bool emphasized) override;
  // Reads the state from the base class, so it has to run after a change has been stored there.
  void updateSelectedOfCellViews();
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

  static platform::Color selectionBlue();
  static platform::Color selectionGrey();

 private:
  platform::Color rowBackgroundColor_ = platform::Color::clear();
};
