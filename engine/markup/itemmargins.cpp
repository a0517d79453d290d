// The item's margins from the settings' page margins, turned to the
// document's orientation: vertical modes read the page rotated.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

int doc_item_margins_update(ZkEngineContext* ctx, SectionItem* item) {
  if (!item) return ZK_ERR_GENERAL;
  DocumentRecord* d = item->document ? item->document : eng_current_document(ctx);
  const DocumentStyle* s = d ? d->style : nullptr;
  if (!s) return ZK_ERR_GENERAL;
  const int16_t top = s->page_margins[0], bottom = s->page_margins[1], left = s->page_margins[2],
                right = s->page_margins[3];
  const uint16_t mode = d->writing_mode;
  // Modes 0, 3, 5 and 8 see the view's width and height exchanged: lines
  // run top to bottom and follow each other from the right.
  const bool vertical = mode == 0 || mode == 3 || mode == 5 || mode == 8;
  int16_t m[4] = {left, right, top, bottom};
  if (vertical) m[0] = top, m[1] = bottom, m[2] = right, m[3] = left;
  const auto* flow = static_cast<const ZkContentHeader*>(item->flow);
  const bool placed = flow && flow->op_kind == 1 && reinterpret_cast<const ZkFlowRecord*>(flow)->object_place;
  for (int i = 0; i < 4; ++i) item->margins[i] = placed && s->half_margins ? int16_t(m[i] / 2) : m[i];
  return ZK_OK;
}
