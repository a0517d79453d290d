// Renewal of the sub-records a content object holds on its context.
#include "engine/base/zkbase.h"
#include "engine/command/openservices.h"
#include "engine/command/zkcommand.h"

namespace {

// Each renewal goes through one template that frees the sub-record in a given field and puts a new
// one there, so the object's record holds at most one of each sort. The same section also ends
// search mode and passes a history query on to the object being served. A null object is caught by
// record_of before its context is read.
ContentObjectRecord* record_of(EngineContentObject* object) {
  return object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
}

template <class T, class Free, class Make>
int32_t renew(EngineContentObject* object, T* ContentObjectRecord::*field, Free free_record, Make make) {
  ContentObjectRecord* record = record_of(object);
  if (!record) return ZK_ERR_STEP_FAILED;
  if (T* old = record->*field) {
    // If the free fails the field keeps its old pointer. After a successful free it is cleared at
    // once, so a failing make leaves null and not a dangling pointer.
    if (free_record(object->context, old) != ZK_OK) return ZK_ERR_STEP_FAILED;
    record->*field = nullptr;
  }
  record->*field = make(object->context);
  return record->*field ? ZK_OK : ZK_ERR_STEP_FAILED;
}

}  // namespace

int32_t cmd_obj_frame_renew(EngineContentObject* object) {
  return renew(object, &ContentObjectRecord::frame, cmd_frame_free, cmd_frame_new);
}

int32_t cmd_obj_selection_renew(EngineContentObject* object) {
  // The free and the make must name the same type descriptor and count, here kTypeDesc10 and 1.
  return renew(
      object, &ContentObjectRecord::selection,
      [](ZkEngineContext* ctx, SelectionState* s) { return cmd_typed_array_free(ctx, s, kTypeDesc10, 1); },
      [](ZkEngineContext* ctx) { return static_cast<SelectionState*>(cmd_typed_array_new(ctx, kTypeDesc10, 1)); });
}

int32_t cmd_obj_panel_renew(EngineContentObject* object) {
  return renew(object, &ContentObjectRecord::panel, cmd_typed_free_text_block, cmd_panel_new);
}

int32_t cmd_obj_viewer_renew(EngineContentObject* object) {
  return renew(object, &ContentObjectRecord::viewer, cmd_viewer_free, cmd_viewer_new);
}

int32_t cmd_obj_style_renew(EngineContentObject* object) {
  return renew(
      object, &ContentObjectRecord::style,
      [](ZkEngineContext* ctx, ViewSettingsRecord* s) { return cmd_typed_array_free(ctx, s, kTypeDesc8, 1); },
      [](ZkEngineContext* ctx) { return static_cast<ViewSettingsRecord*>(cmd_typed_array_new(ctx, kTypeDesc8, 1)); });
}

int32_t cmd_obj_search_leave(EngineContentObject* object) {
  ContentObjectRecord* record = record_of(object);
  if (!record) return ZK_ERR_STEP_FAILED;
  // The kind becomes 1 only after both steps succeed; on a failure the object stays in the kind it
  // had.
  if (cmd_item_restore_position(object->context, record->viewer) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (cmd_doc_set_draw_mask(object->context, record->viewer, kDrawMaskPainting) != ZK_OK) return ZK_ERR_VIEW_FRAME;
  record->kind = 1;
  return ZK_OK;
}

int32_t cmd_history_state_served(void* out) {
  EngineGlobalState* state = cmd_global_state();
  auto* served = state ? static_cast<EngineContentObject*>(state->served_object) : nullptr;
  if (!served) return ZK_ERR_STEP_FAILED;
  return cmd_obj_history_state(served, out);
}
