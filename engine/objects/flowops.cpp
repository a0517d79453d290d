// The per-flow-kind operation tables and their dispatchers, and the page
// commands built on them.
#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

// Freeing goes through the flow's own record type.
int text_free(ZkEngineContext* ctx, ZkContentHeader* flow) {
  // eng_flow_free takes a ZkFlowRecord, while kOp_free needs one signature for every kind, so this
  // wrapper does the cast. It stands in slot 0 alone, the slot for op_kind 1; put under another
  // kind, it would read that kind's record as a ZkFlowRecord.
  return eng_flow_free(ctx, reinterpret_cast<ZkFlowRecord*>(flow));
}

// In each of these tables the index is op_kind - 1: slot 0 serves kind 1, slot 1 kind 2 and slot 7
// kind 8, while slots 2 to 6 are null. A handler put one place off still compiles, because the
// handlers of one operation share a pointer type, and would then run on another kind's record.
// What a null slot means is set by the dispatcher that reads the table, not here.
constexpr FlowOp_resource_reset kOp_resource_reset[kFlowKindSlots] = {obj_text_resource_reset, obj_search_resource_reset, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_resource_reset};
constexpr FlowOp_pre_forward kOp_pre_forward[kFlowKindSlots] = {obj_text_pre_forward, obj_search_pre_forward, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_pre_forward};
constexpr FlowOp_pre_backward kOp_pre_backward[kFlowKindSlots] = {obj_text_pre_backward, obj_search_pre_backward, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_pre_backward};
constexpr FlowOp_paging_flags kOp_paging_flags[kFlowKindSlots] = {obj_text_paging_flags, obj_search_paging_flags, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_paging_flags};
constexpr FlowOp_edge_flags kOp_edge_flags[kFlowKindSlots] = {obj_text_edge_flags, obj_search_edge_flags, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_edge_flags};
constexpr FlowOp_step_forward kOp_step_forward[kFlowKindSlots] = {obj_text_step_forward, obj_search_step_forward, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_step_forward};
constexpr FlowOp_step_backward kOp_step_backward[kFlowKindSlots] = {obj_text_step_backward, obj_search_step_backward, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_step_backward};
constexpr FlowOp_page_next kOp_page_next[kFlowKindSlots] = {obj_text_page_next, obj_search_page_next, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_page_next};
constexpr FlowOp_page_prev kOp_page_prev[kFlowKindSlots] = {obj_text_page_prev, obj_search_page_prev, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_page_prev};
// Jumps exist for kind 1 alone. The null slots of kinds 2 and 8 make both jump dispatchers answer
// ZK_OK there without moving anything.
constexpr FlowOp_jump_forward kOp_jump_forward[kFlowKindSlots] = {obj_text_jump_forward, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
constexpr FlowOp_jump_backward kOp_jump_backward[kFlowKindSlots] = {obj_text_jump_backward, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
constexpr FlowOp_activate_object kOp_activate_object[kFlowKindSlots] = {obj_text_activate_object, obj_search_activate_object, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_activate_object};
// Kinds 1 and 2 share their render, draw and default-request handlers, so a change to one of those
// functions reaches both kinds; kind 8 has its own.
constexpr FlowOp_render kOp_render[kFlowKindSlots] = {obj_textflow_render, obj_textflow_render, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_render};
constexpr FlowOp_draw kOp_draw[kFlowKindSlots] = {obj_textflow_draw, obj_textflow_draw, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_draw};
constexpr FlowOp_default_request kOp_default_request[kFlowKindSlots] = {obj_textflow_default_request, obj_textflow_default_request, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_default_request};
constexpr FlowOp_enter_start kOp_enter_start[kFlowKindSlots] = {obj_flow_enter_start, obj_flow_enter_start, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_enter_start};
// For kinds 1 and 2 this table and kOp_enter_prev_end hold the same function. Kind 8 has a
// different one in each, so the two tables can't be merged.
constexpr FlowOp_enter_last_end kOp_enter_last_end[kFlowKindSlots] = {obj_flow_enter_end, obj_flow_enter_end, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_enter_last};
constexpr FlowOp_enter_prev_end kOp_enter_prev_end[kFlowKindSlots] = {obj_flow_enter_end, obj_flow_enter_end, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_enter_prev_end};
constexpr FlowOp_leave kOp_leave[kFlowKindSlots] = {obj_text_leave, obj_search_leave, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_leave};
constexpr FlowOp_enter kOp_enter[kFlowKindSlots] = {obj_text_enter, obj_search_enter, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_enter};
// Kinds 2 and 8 share one handler here and kind 1 has its own, a grouping unlike that of the
// render tables, where 1 and 2 go together.
constexpr FlowOp_apply_direction kOp_apply_direction[kFlowKindSlots] = {obj_text_apply_direction, obj_flow_activate_fixed, nullptr, nullptr, nullptr, nullptr, nullptr, obj_flow_activate_fixed};
constexpr FlowOp_recompose kOp_recompose[kFlowKindSlots] = {obj_text_recompose, obj_search_recompose, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_recompose};
// In this table and the next two, the filled slots name the same layout function. The kind
// therefore decides just whether the call is made: 1, 2 and 8 reach it, and 3 to 7 get the
// dispatcher's error.
constexpr FlowOp_start_position kOp_start_position[kFlowKindSlots] = {lay_item_start_position, lay_item_start_position, nullptr, nullptr, nullptr, nullptr, nullptr, lay_item_start_position};
constexpr FlowOp_position_c kOp_position_c[kFlowKindSlots] = {lay_item_position_c, lay_item_position_c, nullptr, nullptr, nullptr, nullptr, nullptr, lay_item_position_c};
constexpr FlowOp_end_position kOp_end_position[kFlowKindSlots] = {lay_item_end_position, lay_item_end_position, nullptr, nullptr, nullptr, nullptr, nullptr, lay_item_end_position};
constexpr FlowOp_free kOp_free[kFlowKindSlots] = {text_free, obj_search_free, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_free};
// Kind 2 has no unload handler, so flow_op_unload reports ZK_OK for it without having released
// anything.
constexpr FlowOp_unload kOp_unload[kFlowKindSlots] = {obj_text_unload, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_unload};
constexpr FlowOp_preload kOp_preload[kFlowKindSlots] = {obj_textflow_preload, obj_search_preload, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_preload};
constexpr FlowOp_enter_at kOp_enter_at[kFlowKindSlots] = {obj_text_enter_at, obj_search_enter_at, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_enter_at};
constexpr FlowOp_extract_text kOp_extract_text[kFlowKindSlots] = {obj_text_extract, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
constexpr FlowOp_unit_of_position kOp_unit_of_position[kFlowKindSlots] = {obj_text_unit_of_position, obj_search_unit_of_position, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_unit_of_position};
constexpr FlowOp_unit_position kOp_unit_position[kFlowKindSlots] = {obj_text_unit_position, obj_search_unit_position, nullptr, nullptr, nullptr, nullptr, nullptr, obj_imgflow_unit_position};

ZkContentHeader* current_flow(DocumentRecord* document) {
  // A negative index, or one equal to item_count, gives null instead of a read outside items.
  if (!document || !document->items || document->current_index < 0 || document->current_index >= document->item_count)
    return nullptr;
  // Both the entry and its flow may be null. Either way the result is null, which dispatch turns
  // into ZK_ERR_GENERAL.
  SectionItem* item = document->items[document->current_index];
  return item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
}

// Slot kind - 1 of the table; the empty-slot value when it holds nothing.
template <typename Handler, typename Call>
int dispatch(const Handler (&table)[kFlowKindSlots], ZkContentHeader* flow, int empty, Call call) {
  // The range is tested before 1 is subtracted, so kind 0 can't become index -1. A null flow or a
  // kind outside the table gives ZK_ERR_GENERAL whatever the caller passed as empty; that value is
  // kept for a valid kind whose slot is null. Kind 8 reads table[7], and kind 3 reads table[2],
  // which is null, and returns empty.
  if (!flow || flow->op_kind < 1 || flow->op_kind > kFlowKindSlots) return ZK_ERR_GENERAL;
  Handler handler = table[flow->op_kind - 1];
  // The callback receives the handler and adds the arguments itself, which lets one template serve
  // tables with different signatures. It runs before dispatch returns, so the callers' lambdas can
  // capture their parameters by reference.
  return handler ? call(handler) : empty;
}

// The page commands send 0x1F0F7B; 1 and 0x1F0F78 are the other requests
// a kind understands.
bool accepted_mask(uint32_t mask) { return mask == 1 || mask == 0x1F0F78 || mask == 0x1F0F7B; }

}  // namespace

// An empty slot counts as success here, as a kind without this operation has nothing to reset.
int flow_op_resource_reset(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  return dispatch(kOp_resource_reset, flow, ZK_OK, [&](auto handler) { return handler(ctx, flow, item, request); });
}
int flow_op_pre_forward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t mask, int32_t* done) {
  // The mask is tested before the flow, so a wrong mask gives ZK_ERR_GENERAL even for a kind with
  // an empty slot. With an accepted mask, kind 3 gives ZK_ERR_ARGUMENT instead.
  if (!accepted_mask(mask)) return ZK_ERR_GENERAL;
  return dispatch(kOp_pre_forward, flow, ZK_ERR_ARGUMENT, [&](auto handler) { return handler(ctx, flow, document, mask, done); });
}
int flow_op_pre_backward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t mask, int32_t* done) {
  if (!accepted_mask(mask)) return ZK_ERR_GENERAL;
  return dispatch(kOp_pre_backward, flow, ZK_ERR_ARGUMENT, [&](auto handler) { return handler(ctx, flow, document, mask, done); });
}
int flow_op_paging_flags(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint16_t* flags) {
  return dispatch(kOp_paging_flags, flow, ZK_ERR_ARGUMENT, [&](auto handler) { return handler(ctx, flow, document, flags); });
}
int flow_op_edge_flags(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, int16_t* flags) {
  return dispatch(kOp_edge_flags, flow, ZK_ERR_ARGUMENT, [&](auto handler) { return handler(ctx, flow, document, flags); });
}
// ZK_OK doesn't prove that the flow moved: a kind with an empty slot returns it too.
// flow_op_page_next and flow_op_page_prev treat the same case as ZK_ERR_GENERAL.
int flow_op_step_forward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction, const int32_t* values) {
  return dispatch(kOp_step_forward, flow, ZK_OK, [&](auto handler) { return handler(ctx, flow, document, direction, values); });
}
int flow_op_step_backward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction, const int32_t* values) {
  return dispatch(kOp_step_backward, flow, ZK_OK, [&](auto handler) { return handler(ctx, flow, document, direction, values); });
}
int flow_op_page_next(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction) {
  return dispatch(kOp_page_next, flow, ZK_ERR_GENERAL, [&](auto handler) { return handler(ctx, flow, document, direction); });
}
int flow_op_page_prev(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction) {
  return dispatch(kOp_page_prev, flow, ZK_ERR_GENERAL, [&](auto handler) { return handler(ctx, flow, document, direction); });
}
// The caller passes no flow: the kind is taken from the document's current item, and the handler
// gets just the document. A null document, or one without a current flow, ends in ZK_ERR_GENERAL,
// while a current flow of kind 2 or 8 gives ZK_OK.
int flow_op_jump_forward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction, DocumentStyle* settings) {
  return dispatch(kOp_jump_forward, current_flow(document), ZK_OK, [&](auto handler) { return handler(ctx, document, direction, settings); });
}
int flow_op_jump_backward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction, DocumentStyle* settings) {
  return dispatch(kOp_jump_backward, current_flow(document), ZK_OK, [&](auto handler) { return handler(ctx, document, direction, settings); });
}
int flow_op_activate_object(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, ZkContentHeader* current, int32_t a, int32_t b) {
  return dispatch(kOp_activate_object, flow, ZK_ERR_GENERAL, [&](auto handler) { return handler(ctx, flow, document, current, a, b); });
}
int flow_op_render(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  return dispatch(kOp_render, flow, ZK_ERR_GENERAL, [&](auto handler) { return handler(ctx, flow, item, request); });
}
int flow_op_draw(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  return dispatch(kOp_draw, flow, ZK_ERR_GENERAL, [&](auto handler) { return handler(ctx, flow, item, request); });
}
int flow_op_default_request(ZkEngineContext* ctx, SectionItem* item, DrawRequest* out, int16_t block_shift, int32_t writing_mode) {
  // The kind comes from the item's own flow, which need not be the document's current one. A null
  // item is passed on as a null flow and so gives ZK_ERR_GENERAL, not the ZK_ERR_ARGUMENT of an
  // empty slot.
  return dispatch(kOp_default_request, item ? static_cast<ZkContentHeader*>(item->flow) : nullptr, ZK_ERR_ARGUMENT, [&](auto handler) { return handler(ctx, item, out, block_shift, writing_mode); });
}
int flow_op_enter_start(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction, int32_t switch_flag) {
  return dispatch(kOp_enter_start, flow, ZK_ERR_GENERAL, [&](auto handler) { return handler(ctx, flow, document, direction, switch_flag); });
}
int flow_op_enter_last_end(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction) {
  return dispatch(kOp_enter_last_end, flow, ZK_ERR_GENERAL, [&](auto handler) { return handler(ctx, flow, document, direction); });
}
int flow_op_enter_prev_end(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction) {
  return dispatch(kOp_enter_prev_end, flow, ZK_ERR_GENERAL, [&](auto handler) { return handler(ctx, flow, document, direction); });
}
int flow_op_leave(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document) {
  return dispatch(kOp_leave, flow, ZK_ERR_ARGUMENT, [&](auto handler) { return handler(ctx, flow, document); });
}
int flow_op_enter(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t* direction) {
  return dispatch(kOp_enter, flow, ZK_ERR_ARGUMENT, [&](auto handler) { return handler(ctx, flow, document, direction); });
}
int flow_op_apply_direction(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document) {
  return dispatch(kOp_apply_direction, flow, ZK_OK, [&](auto handler) { return handler(ctx, flow, document); });
}
int flow_op_recompose(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction) {
  return dispatch(kOp_recompose, flow, ZK_ERR_GENERAL, [&](auto handler) { return handler(ctx, flow, document, direction); });
}
int flow_op_start_position(ZkEngineContext* ctx, DocumentRecord* document, TextPosition* out) {
  // current_flow serves here to check that a flow is displayed and that its kind has a handler.
  // The layout function is then given the document and not the flow.
  return dispatch(kOp_start_position, current_flow(document), ZK_ERR_ARGUMENT, [&](auto handler) { return handler(ctx, document, out); });
}
int flow_op_position_c(ZkEngineContext* ctx, DocumentRecord* document, TextPosition* out) {
  return dispatch(kOp_position_c, current_flow(document), ZK_ERR_ARGUMENT, [&](auto handler) { return handler(ctx, document, out); });
}
int flow_op_end_position(ZkEngineContext* ctx, DocumentRecord* document, TextPosition* out) {
  return dispatch(kOp_end_position, current_flow(document), ZK_ERR_ARGUMENT, [&](auto handler) { return handler(ctx, document, out); });
}
int flow_op_free(ZkEngineContext* ctx, ZkContentHeader* flow) {
  return dispatch(kOp_free, flow, ZK_ERR_ARGUMENT, [&](auto handler) { return handler(ctx, flow); });
}
int flow_op_unload(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item) {
  return dispatch(kOp_unload, flow, ZK_OK, [&](auto handler) { return handler(ctx, flow, item); });
}
int flow_op_preload(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  return dispatch(kOp_preload, flow, ZK_ERR_GENERAL, [&](auto handler) { return handler(ctx, flow, item, request); });
}
int flow_op_enter_at(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, int32_t a, int32_t b) {
  return dispatch(kOp_enter_at, flow, ZK_ERR_ARGUMENT, [&](auto handler) { return handler(ctx, flow, document, a, b); });
}
int flow_op_extract_text(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint16_t capacity, uint16_t* out) {
  // With an empty slot the result is ZK_OK and out isn't written. A caller that may hold a kind
  // other than 1 has to set the buffer beforehand to tell no text from old contents.
  return dispatch(kOp_extract_text, flow, ZK_OK, [&](auto handler) { return handler(ctx, flow, document, capacity, out); });
}
int flow_op_unit_of_position(ZkEngineContext* ctx, ZkContentHeader* flow, int32_t position, int32_t* out) {
  // ZK_OK for an empty slot leaves *out as it was, so the caller must give it a start value. The
  // reverse lookup, flow_op_unit_position, reports ZK_ERR_ARGUMENT in that case.
  return dispatch(kOp_unit_of_position, flow, ZK_OK, [&](auto handler) { return handler(ctx, flow, position, out); });
}
int flow_op_unit_position(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint16_t index, int32_t* out) {
  return dispatch(kOp_unit_position, flow, ZK_ERR_ARGUMENT, [&](auto handler) { return handler(ctx, flow, document, index, out); });
}

namespace {

// Holds what differs between turning forward and backward, so that page_turn can run the same
// sequence for both. The function pointers must keep the signatures of the flow_op dispatchers and
// the obj_step crossings that fill them.
struct TurnRule {
  int (*pre)(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t*);
  // The mask picks two bits and the wanted value names the one that must be set, so the other must
  // be clear. Going forward, paging 0x0003 & 0x4002 is 0x0002 and the turn goes on; paging 0x4002
  // stays 0x4002, which differs from 0x0002, and the turn stops.
  uint16_t paging_mask;
  uint16_t paging_wanted;
  int16_t edge_bit;
  int (*cross)(ZkEngineContext*, DocumentRecord*, uint32_t);
  int (*step)(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t);
};

// Turns one page in four stages: the flow's own pre handler, the paging and edge flags, the
// crossing or step, and the view refresh. ZK_OK also covers the cases where nothing moved, so
// callers can't take it as proof of a new page.
int page_turn(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction, const TurnRule& rule) {
  ZkContentHeader* flow = current_flow(document);
  if (!ctx || !flow) return ZK_ERR_GENERAL;
  int32_t done = 0;
  if (int rc = rule.pre(ctx, flow, document, 0x1F0F7B, &done); rc != ZK_OK) return rc;
  // A done value of 1 means that the pre handler has dealt with the command. Going on would turn
  // the page a second time.
  if (done == 1) return ZK_OK;
  uint16_t paging = 0;
  int16_t edge = 0;
  if (int rc = flow_op_paging_flags(ctx, flow, document, &paging); rc != ZK_OK) return rc;
  // The flags are asked for after the pre handler has let the command through, so they describe
  // the page as that handler left it. An error from either call is returned unchanged.
  if (int rc = flow_op_edge_flags(ctx, flow, document, &edge); rc != ZK_OK) return rc;
  if ((paging & rule.paging_mask) != rule.paging_wanted) return ZK_OK;  // no move is possible
  // At the edge the turn goes to the neighbouring flow, which the crossing finds from the
  // document; elsewhere it stays in this flow. The crossings answer ZK_OK when there is no
  // neighbour, and the refresh below then still runs.
  int rc = (edge & rule.edge_bit) ? rule.cross(ctx, document, direction) : rule.step(ctx, flow, document, direction);
  // Errors of the move are folded into ZK_ERR_GENERAL, unlike those of the pre handler and the
  // flag calls, which keep their own codes.
  if (rc != ZK_OK) return ZK_ERR_GENERAL;
  // The refresh depends on a viewer whose abort_status is still ZK_OK. Without one the page has
  // been turned but isn't refreshed here, and the result is ZK_OK; with one, the result of the
  // refresh becomes the result of the turn.
  ViewerRecord* viewer = ctx->globals ? ctx->globals->viewer : nullptr;
  if (viewer && viewer->abort_status == ZK_OK) return cmd_view_refresh_item(ctx, viewer, 1);
  return ZK_OK;
}

}  // namespace

bool obj_page_turn_served(const ZkContentHeader* flow) {
  if (!flow || flow->op_kind < 1 || flow->op_kind > kFlowKindSlots) return false;
  // Both directions must have a pre handler, since page_turn begins with one. With the present
  // tables this holds for kinds 1, 2 and 8. Giving a new kind just one of the two keeps it
  // unserved.
  return kOp_pre_forward[flow->op_kind - 1] && kOp_pre_backward[flow->op_kind - 1];
}

int obj_page_turn_forward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction) {
  // Mask, wanted bit, edge bit and functions belong together by direction; mixing in a value of
  // the backward rule would test one end of the flow and move towards the other.
  static constexpr TurnRule rule{flow_op_pre_forward, 0x4002, 0x0002, OBJ_EDGE_LAST_PAGE, obj_step_next_flow,
                                 flow_op_page_next};
  return page_turn(ctx, document, direction, rule);
}

int obj_page_turn_backward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction) {
  // The mirror of the forward rule: 0x0001 must be set and 0x2000 clear, the first-page edge leads
  // to the previous flow, and other pages go to flow_op_page_prev.
  static constexpr TurnRule rule{flow_op_pre_backward, 0x2001, 0x0001, OBJ_EDGE_FIRST_PAGE, obj_step_prev_flow,
                                 flow_op_page_prev};
  return page_turn(ctx, document, direction, rule);
}
