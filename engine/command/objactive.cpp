// Whether a content object's view runs: command 20 starts it, 21 stops it,
// 22 asks.
#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"

namespace {

// Activating a content object sets its record's active word and, when its viewer has a document,
// starts the document's page object and then releases the item's resources; deactivating clears
// the word and stops the page object. cmd_view_start and cmd_view_stop filter out the cases that
// cmd_object_start and cmd_object_stop would refuse. The query reads the word only while the
// global state has a served object.
PageObject* page_object_of(ViewerRecord* viewer) {
  return static_cast<PageObject*>(viewer->document->page_object);
}

}  // namespace

int32_t cmd_view_start(ZkEngineContext* ctx, ViewerRecord* viewer) {
  if (!viewer || !viewer->document) return ZK_ERR_GENERAL;
  PageObject* object = page_object_of(viewer);
  // cmd_object_start answers ZK_ERR_GENERAL for a null or running object, so both are settled here
  // and a repeated start succeeds.
  if (!object || object->state == kPageObjectRunning) return ZK_OK;
  return cmd_object_start(ctx, object);
}

int32_t cmd_view_stop(ZkEngineContext* ctx, ViewerRecord* viewer) {
  if (!viewer || !viewer->document) return ZK_ERR_GENERAL;
  PageObject* object = page_object_of(viewer);
  if (!object || object->state == kPageObjectStopped) return ZK_OK;
  return cmd_object_stop(ctx, object);
}

// A view opened without content (no document yet) has nothing to start.
int32_t cmd_obj_activate_view(EngineContentObject* object) {
  if (!object || !object->record) return ZK_ERR_NULL_ARGUMENT;
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  // The word is set before the viewer is looked at, so it stays 1 even when there is no document
  // or the start fails.
  record->active = 1;
  ViewerRecord* viewer = record->viewer;
  if (!viewer || !viewer->document) return ZK_OK;
  if (cmd_view_start(object->context, viewer) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (cmd_item_release_resources(object->context, viewer) != ZK_OK) return ZK_ERR_STEP_FAILED;
  return ZK_OK;
}

int32_t cmd_obj_deactivate_view(EngineContentObject* object) {
  if (!object || !object->record) return ZK_ERR_NULL_ARGUMENT;
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  record->active = 0;
  ViewerRecord* viewer = record->viewer;
  if (!viewer || !viewer->document) return ZK_OK;
  return cmd_view_stop(object->context, viewer) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

// Outside a served call no object counts as running.
int32_t cmd_obj_is_active(EngineContentObject* object, int32_t* out) {
  if (!object || !object->record || !out) return ZK_ERR_NULL_ARGUMENT;
  const EngineGlobalState* root = cmd_global_state();
  *out = root && root->served_object ? static_cast<ContentObjectRecord*>(object->record)->active : 0;
  return ZK_OK;
}
