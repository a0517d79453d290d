// Command 97, the action at the current place, and command 116, what the
// view shows of the book, checked and handed to the object's kind. On a
// page the action-class mask of the page decides what the host is told.
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

ContentObjectRecord* record_of(EngObj* object) { return static_cast<ContentObjectRecord*>(object->record); }

// A new zeroed string of length + 1 characters holding the first length
// of text; null, with -17 in the context, when the pool is exhausted.
uint16_t* copy_string(ZkEngineContext* ctx, const uint16_t* text, int32_t length) {
  if (length < 0 || length > 0x7FFFFFF) return nullptr;
  const uint64_t bytes = (uint64_t(length) + 1) * sizeof(uint16_t);
  auto* s = static_cast<uint16_t*>(eng_record_alloc(ctx, uint32_t(bytes)));
  if (!s) return nullptr;
  std::memset(s, 0, bytes);
  if (text && length > 0) std::memcpy(s, text, uint64_t(length) * sizeof(uint16_t));
  return s;
}

struct LinkCode {
  uint32_t bit;
  int32_t code;
};
// The link classes whose target string the host opens, first set bit wins.
constexpr LinkCode kTargetCodes[] = {{0x200, 1024}, {0x400, 2048}, {0x800, 4096}, {0x10000, 0x40000}};
// The link classes told by their link information.
constexpr LinkCode kInfoCodes[] = {{0x20000, 2}, {0x40000, 0x80000}, {0x80000, 0x20000}};

int32_t target_string(ZkEngineContext* ctx, ViewerRecord* v, ReqActionResult* result) {
  const uint16_t* target = nullptr;
  int32_t length = 0;
  if (cmd_link_target_string(ctx, v, &target, &length) != ZK_OK) return ZK_ERR_STEP_FAILED;
  uint16_t* text = copy_string(ctx, target, length);
  if (!text) return ZK_ERR_POOL_FAILED;
  result->text = text;
  return ZK_OK;
}

int32_t region_action(EngObj* object, ViewerRecord* v, ReqActionResult* result) {
  result->code = 256;
  uint16_t flags = 0;
  if (cmd_link_region_flags(object, v, &flags) != ZK_OK) return ZK_ERR_STEP_FAILED;
  result->region_flags = flags & 0xF;
  const uint16_t* name = nullptr;
  int32_t index = -1;
  if (cmd_region_current_name(object, v, &name, &index) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (!name) return ZK_OK;
  uint16_t* text = copy_string(object->context, name, int32_t(eng_wcslen(name)));
  if (!text) return ZK_ERR_POOL_FAILED;
  result->text = text;
  return ZK_OK;
}

int32_t page_action(EngObj* object, ViewerRecord* v, ReqActionResult* result, bool* failed_query) {
  ZkEngineContext* ctx = object->context;
  uint32_t mask = 0;
  if (cmd_link_classify_page(ctx, v, &mask) != ZK_OK) {
    *failed_query = true;
    return ZK_ERR_STEP_FAILED;
  }
  result->text = nullptr;
  if (mask == 0) {
    result->code = 1;
    return ZK_OK;
  }
  if (mask & 0x80) return region_action(object, v, result);
  for (const LinkCode& c : kTargetCodes)
    if (mask & c.bit) {
      result->code = c.code;
      return target_string(ctx, v, result);
    }
  for (const LinkCode& c : kInfoCodes)
    if (mask & c.bit) {
      result->code = c.code;
      return ZK_OK;
    }
  if (mask & 0x100000) {
    result->code = 0x100000;
    return target_string(ctx, v, result);
  }
  result->code = 1;
  if ((mask & 0x1F0F78) && cmd_page_reshow(ctx, v) != ZK_OK) return ZK_ERR_STEP_FAILED;
  return ZK_OK;
}

}  // namespace

int32_t cmd_page_reshow(ZkEngineContext* ctx, ViewerRecord* viewer) {
  DocumentRecord* d = viewer ? viewer->document : nullptr;
  SectionItem* item = d ? eng_current_item(ctx) : nullptr;
  if (!item) return ZK_ERR_GENERAL;
  auto* flow = static_cast<ZkContentHeader*>(item->flow);
  // A region document keeps no current region here: its page is refreshed
  // as it stands. A fixed-layout page is its flow: the flow is shown again
  // from its start, with the page left on the history first.
  const bool regions = flow && (flow->op_kind == 8 || (flow->kind_flags & 0x08));
  if (flow && !regions && (flow->kind_flags & 0x02)) {
    if (item->flow_id == 0) return ZK_OK;
    if (lay_history_push(ctx, d) != ZK_OK || obj_flow_show_start(ctx, d, flow, 0) != ZK_OK) return ZK_ERR_GENERAL;
  }
  return cmd_view_refresh_item(ctx, viewer, 1);
}

int32_t cmd_page_action_1(EngObj* object, ReqActionResult* result) {
  ViewerRecord* v = record_of(object)->viewer;
  bool failed_query = false;
  int32_t r = result && v ? page_action(object, v, result, &failed_query) : ZK_ERR_NULL_ARGUMENT;
  // The host redraws after a refused action.
  if ((!result || failed_query) && v) cmd_doc_set_draw_mask(object->context, v, kDrawMaskPainting);
  return r;
}

int32_t cmd_step_action(EngObj* object, void* argument, void* out) {
  auto* result = static_cast<ReqActionResult*>(argument);
  if (!result) return ZK_ERR_NULL_ARGUMENT;
  ContentObjectRecord* record = record_of(object);
  int32_t r = ZK_OK;
  switch (record->kind) {
    case 1: r = cmd_page_action_1(object, result); break;
    case 2: r = cmd_list_select(object, result); break;
    case 3: r = cmd_jump_list_action_97(object, result); break;
    case 4: r = cmd_panel_action_97(object, result); break;
    case 6: r = cmd_obj_action_6(object, result); break;
    case 7:
    case 9:
      if (record->paging_word != 1) break;
      r = record->kind == 9 ? cmd_obj_marker_delete_at_anchor(object, result) : cmd_selection_action_7(object);
      break;
    case 13:
      result->code = 1;
      result->text = nullptr;
      break;
    default: r = ZK_ERR_REFUSED; break;
  }
  if (out) *static_cast<int16_t*>(out) = record->kind;
  if (record->viewer && cmd_doc_set_draw_mask(object->context, record->viewer, kDrawMaskPainting) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  return r;
}

int32_t cmd_view_progress_get_116(EngObj* object, ReqViewInfo* info) {
  ViewerRecord* v = record_of(object)->viewer;
  uint16_t values[3] = {};
  int32_t r = info->selector == 1 ? cmd_view_progress_values_0(object->context, v, values)
                                  : cmd_view_progress_values(object->context, v, values);
  if (r != ZK_OK) return ZK_ERR_STEP_FAILED;
  std::memcpy(info->values, values, sizeof values);
  return ZK_OK;
}

int32_t cmd_get_view_info(EngObj* object, void* argument) {
  auto* info = static_cast<ReqViewInfo*>(argument);
  if (!info) return ZK_ERR_NULL_ARGUMENT;
  switch (record_of(object)->kind) {
    case 1:
    case 6:
    case 11: return cmd_view_progress_get_116(object, info);
    case 2: return cmd_list_view_info(object, info);
    case 3: return cmd_jump_list_info_116(object, info);
    case 4: return cmd_panel_info_116(object, info);
    default: return ZK_ERR_REFUSED;
  }
}
