// The page place an item keeps while it searches, and giving it back.
#include "engine/command/viewcheck.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"

// Puts the current item into search mode, and later takes it out again, clearing the search marks,
// key and state.
int32_t cmd_item_save_start_position(ZkEngineContext* ctx, ViewerRecord* viewer) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!zkcmd::current_item(viewer)) return ZK_ERR_GENERAL;
    return lay_item_enter_search_mode(ctx, viewer->document);
  });
}

int32_t cmd_item_restore_position(ZkEngineContext* ctx, ViewerRecord* viewer) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!zkcmd::current_item(viewer)) return ZK_ERR_GENERAL;
    DocumentRecord* d = viewer->document;
    // A failed leave returns early, before the marks and key below are dropped.
    if (int rc = lay_item_leave_mode(ctx, d); rc != ZK_OK) return rc;
    d->search_hit_set = d->search_anchor_set = 0;
    obj_search_key_free(ctx, d);
    // Without a search state there is nothing to close, which counts as success.
    return d->search_state ? obj_search_close(ctx) : ZK_OK;
  });
}
