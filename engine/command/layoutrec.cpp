// The image page's area layout record and its member readers.
#include "engine/command/viewcheck.h"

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

}  // namespace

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
