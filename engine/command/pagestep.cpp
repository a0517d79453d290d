// Command 96: the reader's page keys, checked and handed to the step of the
// object's kind; on a page the key code, the writing direction and the
// page's step and edge flags choose the item operation.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"

namespace {

constexpr uint16_t kForwardGroup = 0x15;
constexpr uint16_t kBackwardGroup = 0x2A;

struct PageKeys {
  ZkEngineContext* ctx;
  ViewerRecord* view;
  int32_t arg;         // bit 15 of the step code
  bool edge_override;  // the request lets a step run at a page edge
  uint16_t step;
  uint16_t edge;
  bool turns_pages;  // a search page whose key-input area does not take the keys

  bool at_edge(uint16_t group) const { return !edge_override && (edge & group); }

  int32_t op_forward_a() const {  // A, else E
    if (at_edge(kBackwardGroup)) return ZK_OK;
    if (step & 0x8) return cmd_item_op_a(ctx, view, arg);
    return (step & 0x20) ? cmd_item_op_e(ctx, view) : ZK_OK;
  }
  int32_t op_b() const {  // B, else F
    if (at_edge(kForwardGroup)) return ZK_OK;
    if (step & 0x4) return cmd_item_op_b(ctx, view, arg);
    return (step & 0x10) ? cmd_item_op_f(ctx, view) : ZK_OK;
  }
  int32_t op_c() const {
    return (step & 0x2) && !at_edge(kBackwardGroup) ? cmd_item_op_c_gated(ctx, view, arg) : ZK_OK;
  }
  int32_t op_d() const {
    return (step & 0x1) && !at_edge(kForwardGroup) ? cmd_item_op_d_gated(ctx, view, arg) : ZK_OK;
  }
  int32_t turn(bool forward) const {
    int32_t moved = 0;
    return forward ? cmd_page_next(ctx, view, 0x1F0F78, &moved) : cmd_page_prev(ctx, view, 0x1F0F78, &moved);
  }

  int32_t run(uint32_t key, bool direction) const {
    if (key == 5 || (direction ? key == 1 : key == 3)) return op_forward_a();
    if (key == 4 || (direction ? key == 0 : key == 2)) return op_b();
    if (direction ? (key == 2 || key == 7) : key == 1) return op_c();
    if (direction ? (key == 3 || key == 6) : key == 0) return op_d();
    if (!direction && key == 6) return turns_pages ? turn(true) : op_d();
    if (!direction && key == 7) return turns_pages ? turn(false) : op_c();
    if (key == 14) return at_edge(kForwardGroup) ? ZK_OK : cmd_item_op_f(ctx, view);
    if (key == 15) return at_edge(kBackwardGroup) ? ZK_OK : cmd_item_op_e(ctx, view);
    return ZK_OK;
  }
};

// Whether the page shows a search page whose key-input area is not active.
int32_t page_turn_keys(ZkEngineContext* ctx, ViewerRecord* view, int32_t* tag, bool* turns) {
  int32_t key_input = 0;
  *turns = false;
  if (cmd_view_item_tag_flag(ctx, view, tag) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (*tag != 0 && cmd_view_key_input_flag(ctx, view, &key_input) != ZK_OK) return ZK_ERR_STEP_FAILED;
  *turns = *tag == 1 && key_input == 0;
  return ZK_OK;
}

int32_t page_step(ZkEngineContext* ctx, ViewerRecord* view, uint32_t code, ReqStep* request) {
  uint32_t key = code & 0x7FFF;
  int32_t tag = 0;
  bool turns = false;
  if (page_turn_keys(ctx, view, &tag, &turns) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (turns && key == 1)
    key = 7;
  else if (turns && key == 0)
    key = 6;

  uint32_t mode_bits = (code >> 16) & 3;
  if (cmd_doc_set_mode2(ctx, view, mode_bits == 1 ? 1 : mode_bits == 2 ? 2 : 0) != ZK_OK)
    return ZK_ERR_STEP_FAILED;

  int16_t direction_code = 0;
  uint16_t override_code = 0, step = 0, edge = 0;
  int16_t percent = 0;
  if (cmd_view_direction_code(ctx, view, &direction_code) != ZK_OK ||
      cmd_item_direction_override(ctx, view, &override_code) != ZK_OK ||
      cmd_view_step_flags(ctx, view, &step) != ZK_OK ||
      cmd_view_position_percent(ctx, view, &percent) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  bool direction = override_code == 2 ? false : override_code == 1 ? true : (direction_code & 1) != 0;

  if (request) {
    bool at_end = percent == 100;
    if ((key == 1 && !direction) || (key == 2 && direction)) {
      if (at_end && !(step & 0x2)) request->result_flag = 1;
    } else if (key == 7) {
      if (at_end) request->result_flag = 1;
    } else if (key == 5 || (key == 1 && direction) || (key == 3 && !direction)) {
      if (at_end && cmd_view_flow_class(ctx, view) == 0) request->result_flag = 1;
    }
  }
  if (cmd_view_edge_flags(ctx, view, &edge) != ZK_OK) return ZK_ERR_STEP_FAILED;

  // Read again: the direction and flag queries may have moved the view.
  if (key == 6 || key == 7) {
    if (page_turn_keys(ctx, view, &tag, &turns) != ZK_OK) return ZK_ERR_STEP_FAILED;
  }
  PageKeys keys{
      ctx,  view, static_cast<int32_t>((code >> 15) & 1), !request || request->request_switch == 1, step,
      edge, turns};
  return keys.run(key, direction) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

}  // namespace

int32_t cmd_page_step_1(EngObj* object, uint32_t code, ReqStep* request) {
  ViewerRecord* view = static_cast<ContentObjectRecord*>(object->record)->viewer;
  if (!view || !view->document) return ZK_ERR_STEP_FAILED;
  int32_t r = page_step(object->context, view, code, request);
  // The mode must not outlive the step, or the next close skips the host
  // callbacks.
  cmd_doc_set_mode2(object->context, view, 0);
  return r;
}

int32_t cmd_step_command(EngObj* object, uint32_t code, void* out) {
  uint32_t key = code & 0x7FFF;
  if ((code & 0x7FF0) != 0 || key == 12 || key == 13) return ZK_ERR_NULL_ARGUMENT;
  auto* request = static_cast<ReqStep*>(out);
  if (request) request->result_flag = 0;
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  switch (record->kind) {
    case 1:
      return cmd_page_step_1(object, code, request);
    case 2:
      return cmd_list_step(object, code, request);
    case 3:
      return cmd_jump_list_step(object, code, request);
    case 4:
      return cmd_panel_step(object, code, request);
    case 6:
      return cmd_obj_step_6(object, code, request);
    case 7:
      if (record->paging_word == 0) return cmd_turn_step_7(object, code);
      if (record->paging_word == 1) return cmd_select_step_7(object, code);
      return ZK_ERR_KIND_NOT_SERVED;
    case 13:
      return cmd_zoom_step_13(object, code, request);
    default:
      return ZK_ERR_REFUSED;
  }
}
