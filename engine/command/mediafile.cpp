// Command 609: the media file of the current page, for an image object
// with a target (action class bit 0).
#include "engine/command/viewcheck.h"

int32_t cmd_media_file_609(EngObj* object, void* argument) {
  auto* out = static_cast<ReqLinkBlock*>(argument);
  if (!out) return ZK_ERR_NULL_ARGUMENT;
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  uint32_t mask = 0;
  if (!record || cmd_link_classify_page(object->context, record->viewer, &mask) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (mask & 0x1) {
    // No page of this engine keeps a media file record to report.
    return ZK_ERR_STEP_FAILED;
  }
  // The record owns its name: an earlier call's goes back to the pool.
  if (out->name) eng_pool_free(&object->context->globals->pool, out->name);
  out->name = nullptr;
  out->size = 0;
  return ZK_OK;
}
