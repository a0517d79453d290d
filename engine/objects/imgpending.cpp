// The pending load of a section item: what an animation runs once the
// images it waits for are decoded. Kept apart so that the decode queue can
// call it without bringing in the animations.
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

int eng_frame_record_set(SectionItem* item, int (*callback)(ZkEngineContext*, DocumentRecord*),
                         DocumentRecord* document) {
  if (!item) return ZK_ERR_GENERAL;
  item->img_pending = callback;
  item->img_pending_document = document;
  return ZK_OK;
}

int eng_frame_record_complete(ZkEngineContext* ctx, SectionItem* item) {
  if (!item || !item->img_pending) return ZK_OK;
  auto* callback = item->img_pending;
  DocumentRecord* d = item->img_pending_document;
  item->img_pending = nullptr;
  item->img_pending_document = nullptr;
  return callback(ctx, d);
}
