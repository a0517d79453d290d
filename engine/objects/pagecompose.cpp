// Composing the current page of an item again after its geometry or
// direction changed.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

int obj_compose_page(ZkEngineContext* ctx, SectionItem* item, uint32_t direction, int32_t value) {
  DocumentRecord* d = item ? item->document : nullptr;
  auto* flow = item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
  if (!ctx || !d || !flow) return ZK_ERR_GENERAL;
  // The page fills the view of the writing mode; lines composed for
  // another view are composed again from the page's first character.
  const uint32_t mode = d->writing_mode < 10 ? d->writing_mode : 0;
  const int16_t inline_size = item->page_sizes[mode], block_size = item->page_sizes[10 + mode];
  bool moved = value != 0;
  if (inline_size > 0 && block_size > 0) {
    moved = moved || item->area[0] != 0 || item->area[1] != 0 || item->area[2] != inline_size ||
            item->area[3] != block_size;
    item->area[0] = item->area[1] = 0;
    item->area[2] = inline_size;
    item->area[3] = block_size;
  }
  return moved ? flow_op_recompose(ctx, flow, d, direction) : ZK_OK;
}
