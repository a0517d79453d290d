// The text list (kind 2): command 64 opens it for a text over the book's
// entry list, and the kind-2 forms of 96, 114, 116, 161 and 278 step,
// scroll, read and hit-test it.
#include <algorithm>

#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"

namespace {

constexpr int32_t kNoCurrent = 0xFFFF;
constexpr int64_t kMaxText = 255;

ContentObjectRecord* record_of(EngObj* object) {
  return object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
}

ListViewRecord* text_list_of(EngObj* object) {
  ContentObjectRecord* r = record_of(object);
  ListViewRecord* l = r ? r->text_list : nullptr;
  return l && cmd_typed_is(l, 14) ? l : nullptr;
}

// Characters before the terminator, counting stops after 256.
int64_t text_length(const uint16_t* text) {
  int64_t n = 0;
  while (n <= kMaxText && text[n]) ++n;
  return n;
}

// The entry the list calls current: none when unset, the list is empty or
// the index lies outside it.
bool current_entry(const ListViewRecord* l, int64_t* index) {
  if (l->current == kNoCurrent || l->current < 0 || l->entry_count <= 0 || l->current >= l->entry_count)
    return false;
  *index = l->current;
  return true;
}

void free_text_list(EngObj* object, ContentObjectRecord* r) {
  if (r->text_list && r->viewer) cmd_list_free(object->context, r->viewer, r->text_list);
  r->text_list = nullptr;
}

}  // namespace

int32_t cmd_list_range_get(const ListViewRecord* list, int32_t* first, int32_t* count, int32_t* total) {
  if (!list || !first || !count || !total) return ZK_ERR_GENERAL;
  if (!cmd_typed_is(list, 14) || list->type != 14) return ZK_ERR_GENERAL;
  // Only line lists are made here; any other source writes nothing.
  if (!list->entries || !cmd_typed_is(list->entries, 134)) return ZK_OK;
  *total = std::max(list->entry_count, 0);
  if (*total > 0 && list->first_shown >= 0 && list->last_shown >= list->first_shown) {
    *first = list->first_shown;
    *count = static_cast<int32_t>(std::min<int64_t>(int64_t{list->last_shown} - list->first_shown + 1, INT32_MAX));
  } else {
    *first = 0;
    *count = 0;
  }
  return ZK_OK;
}

int32_t cmd_text_list_64(EngObj* object, void* argument, void* out) {
  auto* request = static_cast<ReqTextList*>(argument);
  auto* found = static_cast<int32_t*>(out);
  if (!request || !found || !request->text) return ZK_ERR_NULL_ARGUMENT;
  if (text_length(request->text) > kMaxText) return ZK_ERR_NULL_ARGUMENT;
  ContentObjectRecord* r = record_of(object);
  ZkEngineContext* ctx = object->context;
  if (!r->viewer) return ZK_ERR_STEP_FAILED;

  if (const ReqRect* rect = request->rect) {
    if (cmd_rect_check(rect) != ZK_OK) return ZK_ERR_STEP_FAILED;
    auto* block = static_cast<int16_t*>(eng_record_alloc(ctx, 4 * sizeof(int16_t)));
    if (!block) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_STEP_FAILED;
    }
    block[0] = rect->x, block[1] = rect->y, block[2] = rect->width, block[3] = rect->height;
    if (cmd_doc_set_table_ptr(ctx, r->viewer, block) != ZK_OK) return ZK_ERR_STEP_FAILED;
  }
  if (r->kind == 1) {
    uint32_t classes = 0;
    if (cmd_link_classify_page(ctx, r->viewer, &classes) != ZK_OK) return ZK_ERR_STEP_FAILED;
    if (!(classes & 0x80)) return ZK_ERR_REFUSED;
  }
  if (cmd_doc_set_draw_mask(ctx, r->viewer, 255) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (r->kind == 2) free_text_list(object, r);

  ListViewRecord* list = nullptr;
  if (!r->frame || cmd_list_new(ctx, r->viewer, r->frame, &list) != ZK_OK) return ZK_ERR_STEP_FAILED;
  r->text_list = list;
  if (cmd_list_entries_alloc(ctx, r->viewer, list) != ZK_OK) {
    free_text_list(object, r);
    if (r->kind == 2) r->kind = 1;
    return ZK_ERR_STEP_FAILED;
  }
  if (list->entry_count > 0) {
    *found = 1;
    r->kind = 2;
    list->current = 0;
    if (cmd_list_compose_page(ctx, r->viewer, list, 0, 1) != ZK_OK) {
      free_text_list(object, r);
      r->kind = 1;
      return ZK_ERR_STEP_FAILED;
    }
    return ZK_OK;
  }
  *found = 0;
  const bool masked = cmd_doc_set_draw_mask(ctx, r->viewer, kDrawMaskPainting) == ZK_OK;
  const bool freed = cmd_list_free(ctx, r->viewer, list) == ZK_OK;
  r->text_list = nullptr;
  r->kind = 1;
  return masked && freed ? ZK_OK : ZK_ERR_STEP_FAILED;
}

int32_t cmd_list_view_info(EngObj* object, ReqViewInfo* info) {
  if (!info) return ZK_ERR_NULL_ARGUMENT;
  const ListViewRecord* l = text_list_of(object);
  int32_t first = 0, count = 0, total = 0;
  if (!l || cmd_list_range_get(l, &first, &count, &total) != ZK_OK) return ZK_ERR_STEP_FAILED;
  info->values[0] = static_cast<uint16_t>(first);
  info->values[1] = static_cast<uint16_t>(count);
  info->values[2] = static_cast<uint16_t>(total);
  info->values[3] = static_cast<uint16_t>(l->current);
  return ZK_OK;
}

int32_t cmd_list_entry_get(EngObj* object, ReqPositionEntry* entry) {
  if (!entry) return ZK_ERR_NULL_ARGUMENT;
  ContentObjectRecord* r = record_of(object);
  const ListViewRecord* l = text_list_of(object);
  ZkEngineContext* ctx = object->context;
  if (!l || !r->viewer) return ZK_ERR_STEP_FAILED;
  int64_t index = 0;
  if (!current_entry(l, &index)) return ZK_ERR_NOT_CREATED;
  EngineValueRecord* value = cmd_value_new(ctx);
  if (!value) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_POOL_FAILED;
  }
  uint16_t* name = nullptr;
  int32_t rc = ZK_OK;
  const int32_t read = cmd_view_jump_target(ctx, r->viewer, static_cast<uint32_t>(index + 1), value, &name);
  if (read == ZK_ERR_NO_MEMORY) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    rc = ZK_ERR_POOL_FAILED;
  } else if (read != ZK_OK) {
    rc = ZK_ERR_STEP_FAILED;
  } else {
    entry->position = value->first;
    entry->extra_value = static_cast<int16_t>(value->extra);
    entry->second_value = value->second;
    const int64_t n = name ? text_length(name) : 0;
    if (n < 3 || n > kMaxText) {
      rc = ZK_ERR_NOT_CREATED;
    } else if (entry->text) {
      // The caller's 257-character buffer takes the name with its end.
      std::copy(name, name + n, entry->text);
      entry->text[n] = 0;
    }
  }
  if (name) eng_pool_free(&ctx->globals->pool, name);
  cmd_value_free(ctx, value);
  return rc;
}

int32_t cmd_list_point_info(EngObj* object, ReqPoint* point, void* out) {
  auto* info = static_cast<ReqHitInfo*>(out);
  if (!point || !info) return ZK_ERR_NULL_ARGUMENT;
  const ListViewRecord* l = text_list_of(object);
  int32_t hit = 0, index = 0;
  if (!l || cmd_list_entry_at_point(object, point->x, point->y, &hit, &index) != ZK_OK) return ZK_ERR_STEP_FAILED;
  *info = ReqHitInfo{};
  if (!hit) return ZK_OK;
  info->hit_flag = 1;
  info->detail = index;
  info->class_flags = 512;
  info->last_flag = index == l->current ? 1 : 0;
  return ZK_OK;
}

int32_t cmd_list_scroll_percent_b(EngObj* object, uint32_t percent) {
  if (percent > 100) return ZK_ERR_NULL_ARGUMENT;
  ListViewRecord* l = text_list_of(object);
  int32_t first = 0, visible = 0, total = 0;
  if (!l || cmd_list_range_get(l, &first, &visible, &total) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (total <= 0) return ZK_OK;
  int64_t start = int64_t{percent} * total / 100;
  if (start + visible >= total) start = std::max<int64_t>(int64_t{total} - visible, 0);
  // The current entry stays among the shown ones.
  const int64_t span = std::max<int64_t>(int64_t{visible} - 1, 0);
  int64_t current = l->current == kNoCurrent ? start : l->current;
  current = std::clamp<int64_t>(current, start, std::min<int64_t>(start + span, int64_t{total} - 1));
  l->current = static_cast<int32_t>(current);
  return cmd_list_compose(object, static_cast<int32_t>(start)) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

int32_t cmd_list_step(EngObj* object, uint32_t code, ReqStep*) {
  ContentObjectRecord* r = record_of(object);
  ZkEngineContext* ctx = object->context;
  uint32_t flags = 0;
  if (!r->viewer || cmd_view_flags_read(object, &flags) != ZK_OK) return ZK_ERR_STEP_FAILED;
  const uint32_t key = code & 0x7FFF;
  const int32_t modifier = static_cast<int32_t>((code >> 15) & 1);
  int32_t rc = ZK_OK;
  switch (key) {
    case 1:
    case 7: rc = cmd_item_op_c_gated(ctx, r->viewer, modifier); break;
    case 0:
    case 6: rc = cmd_item_op_d_gated(ctx, r->viewer, modifier); break;
    case 2:
    case 4: rc = (flags & 0x4) ? cmd_item_op_b(ctx, r->viewer, modifier) : ZK_OK; break;
    case 3:
    case 5: rc = (flags & 0x8) ? cmd_item_op_a(ctx, r->viewer, modifier) : ZK_OK; break;
    default: return ZK_OK;
  }
  return rc == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}
