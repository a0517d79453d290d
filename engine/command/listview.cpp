// The list records of the jump list (kind 3) and the text list (kind 2):
// their shown range and current entry, scrolling to a per cent, freeing,
// and leaving the text list.
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"

namespace {

constexpr int32_t kNoCurrent = 0xFFFF;

ContentObjectRecord* record_of(EngObj* object) {
  return object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
}

// The jump list of the object, null when none is open.
ListViewRecord* jump_list_of(EngObj* object) {
  ContentObjectRecord* r = record_of(object);
  ListViewRecord* l = r ? r->jump_list : nullptr;
  return l && cmd_typed_is(l, 14) ? l : nullptr;
}

}  // namespace

int32_t cmd_list_get_state(EngObj* object, int32_t* first, int32_t* last, int32_t* current, int32_t* count) {
  if (!first || !last || !current || !count) return ZK_ERR_GENERAL;
  const ListViewRecord* l = jump_list_of(object);
  if (!l) return ZK_ERR_GENERAL;
  *first = l->first_shown;
  *last = l->last_shown;
  *current = l->current;
  *count = l->entry_count;
  return ZK_OK;
}

int32_t cmd_list_set_current(EngObj* object, int32_t index) {
  ListViewRecord* l = jump_list_of(object);
  if (!l) return ZK_ERR_GENERAL;
  l->current = index;
  return ZK_OK;
}

int32_t cmd_list_get_current_entry(EngObj* object, int32_t* index) {
  const ListViewRecord* l = jump_list_of(object);
  if (!l || !index) return ZK_ERR_GENERAL;
  *index = l->current;
  // None chosen, or nothing to choose from: no entry, and no failure.
  if (l->current == kNoCurrent || l->entry_count <= 0) return ZK_OK;
  if (l->current < 0 || l->current >= l->entry_count) return ZK_ERR_GENERAL;
  return ZK_OK;
}

int32_t cmd_list_free(ZkEngineContext* ctx, ViewerRecord* viewer, ListViewRecord* list) {
  if (!ctx || !ctx->globals || !list) return ZK_ERR_GENERAL;
  if (!cmd_typed_is(list, 14)) return ZK_ERR_ARGUMENT;
  // The list laid its lines out in the item's area; a fixed page keeps its
  // placement.
  if (SectionItem* item = zkcmd::current_item(viewer); item && item->item_kind != 3) {
    if (int32_t rc = cmd_item_release_resources(ctx, viewer); rc != ZK_OK) return rc;
  }
  if (int32_t rc = kTypeDesc14->release(ctx, list); rc != ZK_OK) return rc;
  eng_pool_free(&ctx->globals->pool, list);
  return ZK_OK;
}

int32_t cmd_jump_list_scroll_percent(EngObj* object, uint32_t percent) {
  if (percent > 100) return ZK_ERR_NULL_ARGUMENT;
  int32_t first = 0, last = 0, current = 0, count = 0;
  if (cmd_list_get_state(object, &first, &last, &current, &count) != ZK_OK) return ZK_ERR_STEP_FAILED;
  const int64_t total = count;
  int64_t start = static_cast<int64_t>(percent) * total / 100;
  if (start >= total) start = total - 1;
  // An empty list starts at 0, not at -1.
  if (start < 0) start = 0;
  // The current entry stays among the shown ones.
  const int64_t span = static_cast<int64_t>(last) - first;
  int64_t chosen = current;
  if (chosen < start)
    chosen = start;
  else if (chosen > start + span)
    chosen = start + span;
  if (cmd_list_set_current(object, static_cast<int32_t>(chosen)) != ZK_OK ||
      cmd_list_compose(object, static_cast<int32_t>(start)) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  return ZK_OK;
}

int32_t cmd_list_mode_leave(EngObj* object) {
  ContentObjectRecord* r = record_of(object);
  if (!r) return ZK_ERR_NULL_ARGUMENT;
  r->kind = 1;
  if (cmd_list_free(object->context, r->viewer, r->text_list) != ZK_OK) return ZK_ERR_STEP_FAILED;
  r->text_list = nullptr;
  int32_t result = ZK_OK;
  if (cmd_doc_set_draw_mask(object->context, r->viewer, kDrawMaskPainting) != ZK_OK) result = ZK_ERR_STEP_FAILED;
  if (cmd_view_update(object->context, r->viewer) != ZK_OK) result = ZK_ERR_STEP_FAILED;
  return result;
}

int32_t cmd_list_select(EngObj* object, ReqActionResult* result) {
  ContentObjectRecord* r = record_of(object);
  if (!r) return ZK_ERR_NULL_ARGUMENT;
  ZkEngineContext* ctx = object->context;
  if (cmd_doc_set_draw_mask(ctx, r->viewer, kDrawMaskPainting) != ZK_OK || cmd_page_reshow(ctx, r->viewer) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  if (result) {
    result->code = 1;
    result->text = nullptr;
  }
  r->kind = 1;
  if (cmd_list_free(ctx, r->viewer, r->text_list) != ZK_OK) return ZK_ERR_STEP_FAILED;
  r->text_list = nullptr;
  return cmd_doc_set_draw_mask(ctx, r->viewer, kDrawMaskPainting) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}
