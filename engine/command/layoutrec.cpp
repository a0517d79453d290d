// The image page's area layout record, its fill and its member readers,
// and command 4208 over them.
#include "engine/command/viewcheck.h"
#include "engine/markup/zkmarkup.h"

namespace {

// A bad read leaves its mark in the current view's result words.
void refuse(ZkEngineContext* ctx) {
  if (ViewerRecord* v = zkcmd::current_view(ctx)) v->abort_status = v->last_result = ZK_ERR_ARGUMENT;
}

bool readable(ZkEngineContext* ctx, const TypedRecord172* record) {
  if (cmd_typed_is(record, 172)) return true;
  refuse(ctx);
  return false;
}

// One 16-bit element of a per-area block; the count bounds the index.
template <class T>
T area_element(ZkEngineContext* ctx, const TypedRecord172* record, uint32_t slot, uint8_t area) {
  if (!readable(ctx, record) || area >= record->area_count || !record->blocks[slot]) {
    refuse(ctx);
    return 0;
  }
  return static_cast<const T*>(record->blocks[slot])[area];
}

// An image flow: neither a text flow, a search page nor an object record.
bool image_flow(const ZkContentHeader* flow) { return flow && (flow->kind_flags & (0x1 | 0x2 | 0x8)) == 0; }

// The image flows of this engine keep no list of areas, steps or frames:
// no areas, no current area, and the flow stands at its one step unless
// its key-input area is active.
int32_t fill_layout(ZkEngineContext* ctx, ViewerRecord* v, TypedRecord172* r) {
  SectionItem* item = zkcmd::current_item(v);
  if (!v->document || !item) return ZK_ERR_GENERAL;
  auto* flow = static_cast<ZkContentHeader*>(item->flow);
  if (!image_flow(flow)) return ZK_ERR_GENERAL;
  int32_t key_input = 0;
  if (doc_flow_key_input_active(ctx, flow, &key_input) != ZK_OK) return ZK_ERR_GENERAL;
  r->area_count = 0;
  r->current_area = 0;
  r->current_flags = 0;
  r->page_flags = 0;
  r->at_end = key_input ? 0 : 1;
  return ZK_OK;
}

ViewerRecord* view_of(EngObj* object) {
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  return record ? record->viewer : nullptr;
}

}  // namespace

int32_t cmd_layout_record_fill(ZkEngineContext* ctx, ViewerRecord* view, TypedRecord172* record) {
  if (!zkcmd::is_view(view)) return ZK_ERR_WRONG_TYPE;
  zkcmd::view_begin(view);
  if (!record) return zkcmd::view_result(view, ZK_ERR_GENERAL);
  return zkcmd::view_result(view, fill_layout(ctx, view, record));
}

// With no areas nothing reaches the caller's record.
int32_t cmd_layout_props_get(EngObj* object, void* argument) {
  if (!argument) return ZK_ERR_NULL_ARGUMENT;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* view = view_of(object);
  if (!view || !zkcmd::current_view(ctx)) return ZK_ERR_STEP_FAILED;
  TypedRecord172* record = cmd_layout_record_new(ctx);
  if (!record) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_POOL_FAILED;
  }
  int32_t rc = cmd_layout_record_fill(ctx, view, record) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
  if (cmd_layout_record_free(ctx, record) != ZK_OK) rc = ZK_ERR_STEP_FAILED;
  return rc;
}

TypedRecord172* cmd_layout_record_new(ZkEngineContext* ctx) {
  if (!zkcmd::current_view(ctx)) return nullptr;
  return static_cast<TypedRecord172*>(cmd_typed_array_new(ctx, kTypeDesc172, 1));
}

int32_t cmd_layout_record_free(ZkEngineContext* ctx, TypedRecord172* record) {
  if (!cmd_typed_is(record, 172)) return ZK_ERR_ARGUMENT;
  return cmd_typed_array_free(ctx, record, kTypeDesc172, 1);
}

uint8_t cmd_layout_count_get(ZkEngineContext* ctx, const TypedRecord172* record) {
  return readable(ctx, record) ? record->area_count : 0;
}

uint8_t cmd_layout_current_get(ZkEngineContext* ctx, const TypedRecord172* record) {
  return readable(ctx, record) ? record->current_area : 0;
}

uint16_t cmd_layout_area_class_get(ZkEngineContext* ctx, const TypedRecord172* record, uint8_t area) {
  return area_element<uint16_t>(ctx, record, kLayoutClasses, area);
}

// The name is read without a type test.
const uint16_t* cmd_layout_name_get(ZkEngineContext* ctx, const TypedRecord172* record) {
  if (!record) {
    refuse(ctx);
    return nullptr;
  }
  return static_cast<const uint16_t*>(record->blocks[kLayoutName]);
}

uint16_t cmd_layout_flags_get(ZkEngineContext* ctx, const TypedRecord172* record) {
  return readable(ctx, record) ? record->current_flags : 0;
}

int32_t cmd_layout_page_flags_get(ZkEngineContext* ctx, const TypedRecord172* record) {
  return readable(ctx, record) ? record->page_flags : 0;
}

// Without a view there is nothing left to step through.
int32_t cmd_layout_at_end_get(ZkEngineContext* ctx, const TypedRecord172* record) {
  if (!zkcmd::current_view(ctx)) return 1;
  return readable(ctx, record) ? record->at_end : 0;
}

int16_t cmd_layout_area_value_a_get(ZkEngineContext* ctx, const TypedRecord172* record, uint8_t area) {
  return area_element<int16_t>(ctx, record, kLayoutValueA, area);
}

int16_t cmd_layout_area_value_b_get(ZkEngineContext* ctx, const TypedRecord172* record, uint8_t area) {
  return area_element<int16_t>(ctx, record, kLayoutValueA + 1, area);
}

int16_t cmd_layout_area_value_c_get(ZkEngineContext* ctx, const TypedRecord172* record, uint8_t area) {
  return area_element<int16_t>(ctx, record, kLayoutValueA + 2, area);
}

int16_t cmd_layout_area_value_d_get(ZkEngineContext* ctx, const TypedRecord172* record, uint8_t area) {
  return area_element<int16_t>(ctx, record, kLayoutValueA + 3, area);
}
