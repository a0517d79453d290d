// A section shown in one writing mode: the logical page sizes that mode
// implies and an area of the whole view with even margins.
#pragma once

#include <cstdint>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace zktest {

inline void set_view_mode(DocumentRecord& doc, SectionItem& item, uint16_t mode, int16_t width, int16_t height,
                          int16_t margin) {
  doc.writing_mode = mode;
  doc_item_set_geometry(&item, 0, 0, width, height);
  item.area[0] = item.area[1] = 0;
  item.area[2] = item.page_sizes[mode];
  item.area[3] = item.page_sizes[10 + mode];
  for (int16_t& m : item.margins) m = margin;
}

}  // namespace zktest
