// Closing the jump list (33, 256 in state 3, a pick from the list) and the
// information panel (256 in state 4, 97 of kind 4): back to the page view.
#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"

namespace {

ContentObjectRecord* record_of(EngObj* object) { return static_cast<ContentObjectRecord*>(object->record); }

int32_t reapply_frame(EngObj* object) {
  ContentObjectRecord* r = record_of(object);
  return cmd_view_set_frame(object, r->frame, r->saved_rect[0], r->saved_rect[1], r->saved_rect[2],
                            r->saved_rect[3]);
}

// An inactive object's view only ran for the overlay.
void stop_inactive(EngObj* object) {
  ContentObjectRecord* r = record_of(object);
  if (r->active != 1 && r->viewer) cmd_view_stop(object->context, r->viewer);
}

// The saved geometry back on the view, then the object's frame.
int32_t restore_view(EngObj* object, bool reapply_geometry) {
  ContentObjectRecord* r = record_of(object);
  if (reapply_geometry) {
    if (cmd_view_set_geometry(object->context, r->viewer, r->frame, nullptr) != ZK_OK) return ZK_ERR_STEP_FAILED;
    stop_inactive(object);
  }
  return reapply_frame(object) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

}  // namespace

int32_t cmd_jump_list_close(EngObj* object, bool reapply_geometry) {
  if (!object || !object->record) return ZK_ERR_NULL_ARGUMENT;
  ContentObjectRecord* r = record_of(object);
  ZkEngineContext* ctx = object->context;
  r->kind = 1;
  bool ok = cmd_list_free(ctx, r->viewer, r->jump_list) == ZK_OK;
  if (ok) {
    r->jump_list = nullptr;
    ok = cmd_doc_set_draw_mask(ctx, r->viewer, kDrawMaskPainting) == ZK_OK && restore_view(object, reapply_geometry) == ZK_OK;
  }
  if (ok) return ZK_OK;
  // The page must draw again; the mask is retried once, never without end.
  for (int attempt = 0; attempt < 2; ++attempt) {
    reapply_frame(object);
    stop_inactive(object);
    if (cmd_doc_set_draw_mask(ctx, r->viewer, kDrawMaskPainting) == ZK_OK) break;
  }
  cmd_view_update(ctx, r->viewer);
  return ZK_ERR_STEP_FAILED;
}

int32_t cmd_panel_mode_close(EngObj* object, bool reapply_geometry) {
  if (!object || !object->record) return ZK_ERR_NULL_ARGUMENT;
  ContentObjectRecord* r = record_of(object);
  r->kind = 1;
  bool ok = cmd_panel_release(object) == ZK_OK && cmd_panel_free(object) == ZK_OK;
  if (ok) {
    r->panel = nullptr;
    ok = restore_view(object, reapply_geometry) == ZK_OK;
  }
  if (ok) return ZK_OK;
  reapply_frame(object);
  stop_inactive(object);
  cmd_view_update(object->context, r->viewer);
  return ZK_ERR_STEP_FAILED;
}
