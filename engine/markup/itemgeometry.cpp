// The item's page geometry brought up to date with the settings before its
// page is composed again.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

int doc_item_apply_geometry(ZkEngineContext* ctx, SectionItem* item) {
  if (!item || !item->document || !item->document->style) return ZK_ERR_GENERAL;
  // The per-mode page sizes follow the item's own rectangle; the margins
  // follow the orientation the style's direction gives now.
  if (int r = doc_item_set_geometry(item, item->x, item->y, item->width, item->height); r != ZK_OK) return r;
  return doc_item_margins_update(ctx, item);
}
