// The operation tables of each flow kind.
#pragma once

#include <cstdint>

#include "engine/objects/obj_25_draw_requests.h"
#include "engine/zkengine.h"

// ------------------------------------------ per-flow-kind operation tables
struct TextPosition;
// An incomplete type is enough here because the two jump operations take DocumentStyle only by
// pointer. Code that reads its members has to include the full definition itself.
struct DocumentStyle;
// One table per operation, one slot per flow kind (slot kind - 1; only the
// slots of kinds 1, 2 and 8 are filled). The dispatchers read the kind of
// the flow (of the current flow where a document or item stands in for it)
// and answer the table's empty-slot value without calling anything.
inline constexpr int kFlowKindSlots = 8;
using FlowOpFn_resource_reset = int(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*);
using FlowOp_resource_reset = FlowOpFn_resource_reset*;
using FlowOpFn_pre_forward = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t*);
using FlowOp_pre_forward = FlowOpFn_pre_forward*;
using FlowOpFn_pre_backward = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t*);
using FlowOp_pre_backward = FlowOpFn_pre_backward*;
using FlowOpFn_paging_flags = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint16_t*);
using FlowOp_paging_flags = FlowOpFn_paging_flags*;
using FlowOpFn_edge_flags = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, int16_t*);
using FlowOp_edge_flags = FlowOpFn_edge_flags*;
using FlowOpFn_step_forward = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, const int32_t*);
using FlowOp_step_forward = FlowOpFn_step_forward*;
using FlowOpFn_step_backward = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, const int32_t*);
using FlowOp_step_backward = FlowOpFn_step_backward*;
using FlowOpFn_page_next = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t);
using FlowOp_page_next = FlowOpFn_page_next*;
using FlowOpFn_page_prev = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t);
using FlowOp_page_prev = FlowOpFn_page_prev*;
using FlowOpFn_jump_forward = int(ZkEngineContext*, DocumentRecord*, uint32_t, DocumentStyle*);
using FlowOp_jump_forward = FlowOpFn_jump_forward*;
using FlowOpFn_jump_backward = int(ZkEngineContext*, DocumentRecord*, uint32_t, DocumentStyle*);
using FlowOp_jump_backward = FlowOpFn_jump_backward*;
using FlowOpFn_activate_object = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, ZkContentHeader*, int32_t, int32_t);
using FlowOp_activate_object = FlowOpFn_activate_object*;
using FlowOpFn_render = int(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*);
using FlowOp_render = FlowOpFn_render*;
using FlowOpFn_draw = int(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*);
using FlowOp_draw = FlowOpFn_draw*;
using FlowOpFn_default_request = int(ZkEngineContext*, SectionItem*, DrawRequest*, int16_t, int32_t);
using FlowOp_default_request = FlowOpFn_default_request*;
using FlowOpFn_enter_start = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t);
using FlowOp_enter_start = FlowOpFn_enter_start*;
using FlowOpFn_enter_last_end = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t);
using FlowOp_enter_last_end = FlowOpFn_enter_last_end*;
using FlowOpFn_enter_prev_end = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t);
using FlowOp_enter_prev_end = FlowOpFn_enter_prev_end*;
using FlowOpFn_leave = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*);
using FlowOp_leave = FlowOpFn_leave*;
using FlowOpFn_enter = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t*);
using FlowOp_enter = FlowOpFn_enter*;
using FlowOpFn_apply_direction = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*);
using FlowOp_apply_direction = FlowOpFn_apply_direction*;
using FlowOpFn_recompose = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t);
using FlowOp_recompose = FlowOpFn_recompose*;
using FlowOpFn_start_position = int(ZkEngineContext*, DocumentRecord*, TextPosition*);
using FlowOp_start_position = FlowOpFn_start_position*;
using FlowOpFn_position_c = int(ZkEngineContext*, DocumentRecord*, TextPosition*);
using FlowOp_position_c = FlowOpFn_position_c*;
using FlowOpFn_end_position = int(ZkEngineContext*, DocumentRecord*, TextPosition*);
using FlowOp_end_position = FlowOpFn_end_position*;
using FlowOpFn_free = int(ZkEngineContext*, ZkContentHeader*);
using FlowOp_free = FlowOpFn_free*;
using FlowOpFn_unload = int(ZkEngineContext*, ZkContentHeader*, SectionItem*);
using FlowOp_unload = FlowOpFn_unload*;
using FlowOpFn_preload = int(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*);
using FlowOp_preload = FlowOpFn_preload*;
using FlowOpFn_enter_at = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, int32_t, int32_t);
using FlowOp_enter_at = FlowOpFn_enter_at*;
using FlowOpFn_extract_text = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint16_t, uint16_t*);
using FlowOp_extract_text = FlowOpFn_extract_text*;
using FlowOpFn_unit_of_position = int(ZkEngineContext*, ZkContentHeader*, int32_t, int32_t*);
using FlowOp_unit_of_position = FlowOpFn_unit_of_position*;
using FlowOpFn_unit_position = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint16_t, int32_t*);
using FlowOp_unit_position = FlowOpFn_unit_position*;

// The slot is the kind less one, so kind 1 reads slot 0, kind 2 slot 1 and kind 8 slot 7. Kinds 3
// to 7 fall on empty slots 2 to 6, where the caller gets the table's empty-slot value and no
// handler runs.
int flow_op_resource_reset(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
// The handler answers twice: a code as the return value and a word through done. With an empty
// slot no handler runs to write that word, so give it a known value before the call.
int flow_op_pre_forward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t mask, int32_t* done);
int flow_op_pre_backward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t mask, int32_t* done);
// The result is unsigned here but signed in flow_op_edge_flags. The two pointer types do not
// convert to each other, so a caller needs a separate variable for each.
int flow_op_paging_flags(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint16_t* flags);
// The word is signed, so widening it to 32 bits copies bit 15 upwards: 0x8000 becomes 0xFFFF8000.
// Mask the wanted bits before comparing the widened value.
int flow_op_edge_flags(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, int16_t* flags);
// The values are const, so they are input to the step, unlike the word the pre-step hands back
// through its last parameter.
int flow_op_step_forward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction, const int32_t* values);
int flow_op_step_backward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction, const int32_t* values);
int flow_op_page_next(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction);
int flow_op_page_prev(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction);
// No flow is passed, so the kind comes from the document's current flow, and the document must
// have the intended flow current before the call. The settings pointer is not const, so a handler
// may write through it.
int flow_op_jump_forward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction, DocumentStyle* settings);
int flow_op_jump_backward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction, DocumentStyle* settings);
// Two flow headers of the same type go in, with the document between them. Swapping them still
// compiles, so check the order at each call: the flow comes first and the current one after the
// document.
int flow_op_activate_object(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, ZkContentHeader* current, int32_t a, int32_t b);
// Render, draw, resource reset and preload have the same parameter list, so their handler types
// are one type to the compiler. A handler put into the wrong one of these four tables gives no
// error.
int flow_op_render(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
int flow_op_draw(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
// The item stands in for the flow, so its current flow decides the slot. block_shift is 16 bits
// wide: an int of 40000 would arrive as -25536, so keep the value within -32768 to 32767 before
// passing it.
int flow_op_default_request(ZkEngineContext* ctx, SectionItem* item, DrawRequest* out, int16_t block_shift, int32_t writing_mode);
// This is the entering operation with an extra switch_flag. Its type therefore differs from the
// two end-entering ones, and their handlers cannot be stored in its table.
int flow_op_enter_start(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction, int32_t switch_flag);
int flow_op_enter_last_end(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction);
// The type is the same as for flow_op_enter_last_end, page next, page previous and recompose, so
// only the name at the call tells these operations apart.
int flow_op_enter_prev_end(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction);
int flow_op_leave(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document);
// The direction goes by pointer here, while flow_op_enter_start takes it by value. A handler can
// thus hand back a changed direction, and the caller should reread its variable afterwards.
int flow_op_enter(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t* direction);
int flow_op_apply_direction(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document);
int flow_op_recompose(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction);
// The three position operations find the kind through the document's current flow and share one
// type. Exchanging their handlers between tables would compile.
int flow_op_start_position(ZkEngineContext* ctx, DocumentRecord* document, TextPosition* out);
int flow_op_position_c(ZkEngineContext* ctx, DocumentRecord* document, TextPosition* out);
int flow_op_end_position(ZkEngineContext* ctx, DocumentRecord* document, TextPosition* out);
// The kind is read from the flow's own header to find the slot, so the header must still be valid
// on entry. Neither document nor item reaches the handler.
int flow_op_free(ZkEngineContext* ctx, ZkContentHeader* flow);
int flow_op_unload(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item);
int flow_op_preload(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
int flow_op_enter_at(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, int32_t a, int32_t b);
// The capacity is 16 bits wide, so a larger count wraps: 65536 arrives as 0 and 65537 as 1. Limit
// it to 65535 before the call.
int flow_op_extract_text(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint16_t capacity, uint16_t* out);
// The result is a 32-bit word, while FlowOpFn_unit_position takes its number as uint16_t. A result
// above 65535 or below 0 would be changed when passed on to that operation.
int flow_op_unit_of_position(ZkEngineContext* ctx, ZkContentHeader* flow, int32_t position, int32_t* out);
// The page commands: pre-step, paging and edge flags, then the step inside
// the flow or into the neighbouring flow; success without a move when the
// flags allow none.
int obj_page_turn_forward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction);
// The same sequence runs with the backward operations, and a crossing lands at the end of the
// previous flow. Success alone does not show that the page moved.
int obj_page_turn_backward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction);

// Handlers of the kinds, built by the issues of each kind.
FlowOpFn_resource_reset obj_text_resource_reset, obj_search_resource_reset, obj_imgflow_resource_reset;
// Each name is declared through the function type, so changing an alias changes all its handlers
// at once. A definition must still spell out its parameters; one left with the old list becomes a
// separate overload, and the declared handler stays undefined at link time.
FlowOpFn_pre_forward obj_text_pre_forward, obj_search_pre_forward, obj_imgflow_pre_forward;
FlowOpFn_pre_backward obj_text_pre_backward, obj_search_pre_backward, obj_imgflow_pre_backward;
FlowOpFn_paging_flags obj_text_paging_flags, obj_search_paging_flags, obj_imgflow_paging_flags;
FlowOpFn_edge_flags obj_text_edge_flags, obj_search_edge_flags, obj_imgflow_edge_flags;
FlowOpFn_step_forward obj_text_step_forward, obj_search_step_forward, obj_imgflow_step_forward;
FlowOpFn_step_backward obj_text_step_backward, obj_search_step_backward, obj_imgflow_step_backward;
FlowOpFn_page_next obj_text_page_next, obj_search_page_next, obj_imgflow_page_next;
FlowOpFn_page_prev obj_text_page_prev, obj_search_page_prev, obj_imgflow_page_prev;
// A kind whose slot is empty in this table gets the empty-slot value, so a caller must be ready
// for a jump that does nothing.
FlowOpFn_jump_forward obj_text_jump_forward;
FlowOpFn_jump_backward obj_text_jump_backward;
FlowOpFn_activate_object obj_text_activate_object, obj_search_activate_object, obj_imgflow_activate_object;
FlowOpFn_render obj_imgflow_render;
// obj_textflow_draw, declared at the end with its parameters written out, has exactly this type
// and so can stand in the same table without a cast.
FlowOpFn_draw obj_imgflow_draw;
FlowOpFn_default_request obj_imgflow_default_request;
FlowOpFn_enter_start obj_flow_enter_start, obj_imgflow_enter_start;
// obj_flow_enter_end also fits the table of the previous-end operation, because both operations
// have the same type.
FlowOpFn_enter_last_end obj_flow_enter_end, obj_imgflow_enter_last;
FlowOpFn_enter_prev_end obj_imgflow_enter_prev_end;
FlowOpFn_leave obj_text_leave, obj_search_leave, obj_imgflow_leave;
FlowOpFn_enter obj_text_enter, obj_search_enter, obj_imgflow_enter;
// A text flow of a book that lays its flows out in region boxes (setting
// record bit 0x40) gets its placement, boxes and column rule; 0 without
// work otherwise or when it has one. On failure the flow keeps none.
int obj_flow_placement_build(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow);
// Makes a flow the current item's flow: page identifier, the settings that
// follow it, the mode's page area; the writing mode out. -252, -255.
int obj_flow_make_current(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document,
                          uint32_t* direction);
// Leave handlers have this type too, so a mix-up between the two tables would go unnoticed by the
// compiler.
FlowOpFn_apply_direction obj_text_apply_direction, obj_flow_apply_direction;
FlowOpFn_recompose obj_text_recompose, obj_search_recompose, obj_imgflow_recompose;
// These handlers get no flow argument; whatever they need of the flow has to be reached through
// the document.
FlowOpFn_start_position lay_item_start_position;
FlowOpFn_position_c lay_item_position_c;
FlowOpFn_end_position lay_item_end_position;
FlowOpFn_free obj_search_free, obj_imgflow_free;
FlowOpFn_unload obj_text_unload, obj_imgflow_unload;
FlowOpFn_preload obj_textflow_preload, obj_search_preload, obj_imgflow_preload;
FlowOpFn_enter_at obj_text_enter_at, obj_search_enter_at, obj_imgflow_enter_at;
FlowOpFn_extract_text obj_text_extract;
FlowOpFn_unit_of_position obj_text_unit_of_position, obj_search_unit_of_position, obj_imgflow_unit_of_position;
// Unlike unit_of_position, this operation also receives the document, so the two cannot share a
// handler.
FlowOpFn_unit_position obj_text_unit_position, obj_search_unit_position, obj_imgflow_unit_position;
// Crossing into the next flow of the item (at its start) or the previous
// one (at its end); 0 when there is none.
int obj_step_next_flow(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction);
// Since 0 also covers the case without a previous flow, a caller cannot take it as proof that the
// current flow has changed.
int obj_step_prev_flow(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction);
// The running animation of an image-object flow redraws its item.
int obj_imgflow_animation_redraw(ZkEngineContext* ctx, SectionItem* item);
// The page draw of text flows and search pages.
int obj_textflow_draw(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
