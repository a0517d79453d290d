#pragma once

#include "sidebar/ZKUtilitiesItemTableCellView.h"

// An empty gap closing a section.
class ZKSpaceItemTableCellView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKSpaceItemTableCellView(const platform::Rect& frame = {}) : platform::View(frame) {}
  static double height() { return 12; }
};
