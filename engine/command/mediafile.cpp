// The media file of the current page: the first object shown on it names
// the file (command 609 and the binding's image-link read).
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/command/viewcheck.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

constexpr uint8_t kTextFlowOps = 1;

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// Null for a missing item or flow, for content of another kind and for a flow with no composition
// state yet.
const ZkPtrArray* shown_lines(const SectionItem* item) {
  auto* h = item ? static_cast<const ZkContentHeader*>(item->flow) : nullptr;
  if (!h || h->op_kind != kTextFlowOps) return nullptr;
  // The kind test above must come first: only a header of that kind is treated as the start of a
  // ZkFlowRecord.
  const auto* flow = reinterpret_cast<const ZkFlowRecord*>(h);
  return flow->comp_state ? flow->comp_state->lines : nullptr;
}

// The media kinds of the caller's record, by the resource's kind: PNG 1,
// JPEG 2, the third picture format 3; anything else 0.
constexpr uint32_t kMediaKinds[] = {1, 0, 2, 0, 3};

}  // namespace

ContentNode* cmd_item_first_object(const SectionItem* item) {
  const ZkPtrArray* lines = shown_lines(item);
  // A null item yields null lines, so the loop ends before the item's line range is read.
  for (uint32_t i = 0; lines && lines->items && i < lines->count; ++i) {
    auto* line = static_cast<LineRecord*>(lines->items[i]);
    if (!line || line->number < item->first_line || line->number > item->last_line) continue;
    const ZkPtrArray& runs = line->runs.items;
    for (uint32_t k = 0; runs.items && k < runs.count; ++k) {
      auto* run = static_cast<ContentNode*>(runs.items[k]);
      // A float taller than its line goes on as slices: the first piece is
      // the object.
      if (run && (run->kind == NODE_OBJECT || run->kind == NODE_MEDIA) && run->object_offset == 0) return run;
    }
  }
  return nullptr;
}

// On success the name is a pool copy that the caller must release. Size and buffer are optional,
// and limit matters only with a buffer.
int32_t cmd_item_media_file(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t limit, void* buffer,
                            uint16_t** name, uint32_t* size, int32_t* kind) {
  if (!ctx || !ctx->globals || !zkcmd::is_view(viewer) || !viewer->document || !name || !kind)
    return ZK_ERR_GENERAL;
  *name = nullptr;
  const ContentNode* run = cmd_item_first_object(zkcmd::current_item(viewer));
  if (!run) return ZK_ERR_GENERAL;
  const ResourceRef* resource = reinterpret_cast<const ObjectNode*>(run)->resource;
  const char* file = resource ? resource->name : nullptr;
  if (!file || !*file) {
    viewer->abort_status = viewer->last_result = ZK_ERR_GENERAL;
    return ZK_ERR_GENERAL;
  }
  *kind = resource->kind;
  const uint32_t document = viewer->document->book_file;
  int32_t bytes = 0;
  if (size || buffer) {
    bytes = eng_resource_size(ctx, document, file);
    if (bytes < 0) return ZK_ERR_GENERAL;
    // Stored before the limit test, so a caller refused with ZK_ERR_BUFFER_SMALL still learns the
    // size: 5000 for a 5000-byte file against a limit of 4096.
    if (size) *size = static_cast<uint32_t>(bytes);
    if (buffer && static_cast<uint64_t>(bytes) > limit) return ZK_ERR_BUFFER_SMALL;
  }
  uint16_t* copy = eng_utf8_dup_utf16(ctx, reinterpret_cast<const uint8_t*>(file), nullptr);
  if (!copy) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  // A short read fails and releases the copy, leaving the caller's name null. An empty file skips
  // the read and succeeds.
  if (buffer && bytes > 0 &&
      eng_resource_read(ctx, document, file, 0, static_cast<uint8_t*>(buffer), static_cast<uint32_t>(bytes)) != bytes) {
    eng_pool_free(pool_of(ctx), copy);
    return ZK_ERR_GENERAL;
  }
  *name = copy;
  return ZK_OK;
}

int32_t cmd_media_file_609(EngObj* object, void* argument) {
  auto* out = static_cast<ReqLinkBlock*>(argument);
  if (!out) return ZK_ERR_NULL_ARGUMENT;
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  uint32_t mask = 0;
  if (!record || cmd_link_classify_page(object->context, record->viewer, &mask) != ZK_OK) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  // The record owns its name: an earlier call's goes back to the pool.
  if (out->name) eng_pool_free(pool_of(ctx), out->name);
  // Cleared at once, so that a failure below cannot leave a released pointer for the next call to
  // release again.
  out->name = nullptr;
  out->size = 0;
  // A page without an image target is a success with null name and size 0; the kind keeps its
  // earlier value.
  if (!(mask & kLinkImageTarget)) return ZK_OK;
  uint16_t* name = nullptr;
  uint32_t size = 0;
  int32_t kind = -1;
  const int32_t r = cmd_item_media_file(ctx, record->viewer, 0, nullptr, &name, &size, &kind);
  if (r == ZK_ERR_NO_MEMORY) return ZK_ERR_POOL_FAILED;
  if (r != ZK_OK) return ZK_ERR_STEP_FAILED;
  out->name = name;
  out->size = size;
  // The range test guards the five-entry table: kind 2 gives 2, kind 4 gives 3, and kind 7 gives 0
  // without a lookup.
  out->kind = kind >= 0 && kind < 5 ? kMediaKinds[kind] : 0;
  return ZK_OK;
}
