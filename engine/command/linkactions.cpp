// The link classes of an action list met on the current page.
#include "engine/command/viewcheck.h"
#include "engine/markup/zkmarkup.h"

int32_t cmd_link_classify_actions(ZkEngineContext*, ViewerRecord* viewer, const LinkActionList* list,
                                  uint32_t* mask) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    SectionItem* item = zkcmd::current_item(viewer);
    auto* flow = item ? static_cast<const ZkContentHeader*>(item->flow) : nullptr;
    if (!mask || !flow || !(flow->kind_flags & 0x01)) return ZK_ERR_GENERAL;
    *mask = 0;
    // The reader leaves an action list without entries when it has none.
    if (!list || list->count == 0 || !list->entries) return ZK_ERR_GENERAL;
    cmd_link_classify_list(list, false, mask);
    return ZK_OK;
  });
}
