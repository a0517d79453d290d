// Kind-6 object commands over the selection: taking in what the page shows
// (4256) and the object geometry (279).
#include "engine/command/viewcheck.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

ContentObjectRecord* record_of(EngObj* object) { return static_cast<ContentObjectRecord*>(object->record); }

// The selection runs to the end of what the page shows; -255 on failure.
int32_t collect(ZkEngineContext* ctx, DocumentRecord* d, int32_t* any) {
  *any = 0;
  if (lay_selection_fill_to_limit(ctx, d) != ZK_OK) return ZK_ERR_GENERAL;
  return lay_selection_is_displayed(ctx, d, any) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

}  // namespace

int32_t cmd_selection_collect_visible(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer) {
  if (!zkcmd::current_view(ctx)) return ZK_ERR_WRONG_TYPE;
  if (!state || !viewer || !viewer->document) return ZK_ERR_GENERAL;
  if (int32_t rc = cmd_selection_finish(ctx, state, viewer); rc != ZK_OK) return rc;
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    DocumentRecord* d = viewer->document;
    SectionItem* item = zkcmd::current_item(viewer);
    if (!item) return ZK_ERR_GENERAL;
    int32_t any = 0;
    if (collect(ctx, d, &any) != ZK_OK) return ZK_ERR_GENERAL;
    if (!any) return ZK_OK;
    int32_t at_end = 0;
    if (cmd_selection_at_page_end(ctx, viewer, state, 1, &at_end) != ZK_OK) return ZK_ERR_GENERAL;
    if (!at_end) return ZK_OK;
    // Still room in the selection: it goes on over the next page, once.
    if (obj_page_turn_forward(ctx, d, item->flags) != ZK_OK) return ZK_ERR_GENERAL;
    return collect(ctx, d, &any);
  });
}

int32_t cmd_obj_collect_visible(EngObj* object) {
  ContentObjectRecord* rec = record_of(object);
  if (!rec || !rec->viewer || !rec->selection) return ZK_ERR_STEP_FAILED;
  return cmd_selection_collect_visible(object->context, rec->selection, rec->viewer) == ZK_OK ? ZK_OK
                                                                                               : ZK_ERR_STEP_FAILED;
}

// Acts only with object flag 0x20 in phase 2. Nothing in this engine sets
// that flag, so the text reads and the geometry fill behind it are not
// built: such a request fails instead of answering with empty geometry.
int32_t cmd_object_geometry_279(EngObj* object, void* argument, int16_t mode) {
  uint16_t flags = 0, phase = 0;
  if (cmd_obj_flags_phase_get(object, &flags, &phase) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (!(flags & 0x20) || phase != 2) return ZK_OK;
  if (mode != 1 && mode != 2) return ZK_ERR_NULL_ARGUMENT;
  return argument ? ZK_ERR_STEP_FAILED : ZK_ERR_NULL_ARGUMENT;
}
