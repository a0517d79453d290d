// Positions between the binding's position records and the engine's: a
// place's per cent and block number, an entry index and its position, and
// the text range of the displayed page.
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "engine/base/zkbase.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

ContentObjectRecord* record_of(EngObj* object) {
  return object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
}

// The flow an entry of the current item's flow table names, by its
// identifier (a book of one flow has no table: its flow is entry 0).
int32_t entry_position(ZkEngineContext* ctx, ViewerRecord* v, int32_t index, int32_t* out) {
  return cmd_item_entry_value(ctx, v, index, out) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

// The entry of the flow table whose flow has the identifier; -3 when none has.
int32_t position_entry(ZkEngineContext* ctx, ViewerRecord* v, int32_t flow, int32_t* out) {
  if (cmd_item_entry_index(v, flow, out) == ZK_OK) return ZK_OK;
  // Without a table the lookup fails, and entry 0 is the item's one flow.
  int32_t only = 0;
  if (cmd_item_entry_value(ctx, v, 0, &only) == ZK_OK && only == flow && !zkcmd::current_item(v)->entries)
    return *out = 0, ZK_OK;
  return ZK_ERR_STEP_FAILED;
}

// The place a record names: its own position, else its entry's, else 0.
int32_t record_position(ZkEngineContext* ctx, ViewerRecord* v, const ReqPositionEntry* r, int32_t* out) {
  *out = 0;
  if (r->position != 0) return *out = r->position, ZK_OK;
  if (r->entry_index != -1) return entry_position(ctx, v, r->entry_index, out);
  return ZK_OK;
}

// 4371 and 4375: one value operation over a value record of the place.
template <class Op>
int32_t position_value(EngObj* object, void* argument, void* out, Op op) {
  auto* r = static_cast<const ReqPositionEntry*>(argument);
  auto* o = static_cast<int32_t*>(out);
  if (!r || !o) return ZK_ERR_NULL_ARGUMENT;
  *o = 0;
  ContentObjectRecord* rec = record_of(object);
  if (!rec || !rec->viewer) return ZK_ERR_STEP_FAILED;
  int32_t position = 0;
  if (record_position(object->context, rec->viewer, r, &position) != ZK_OK) return ZK_ERR_STEP_FAILED;
  EngineValueRecord* value = cmd_value_new(object->context);
  if (!value) return ZK_ERR_POOL_FAILED;
  value->first = position;
  value->second = r->second_value;
  value->third = r->third_value;
  value->extra = uint16_t(r->extra_value);
  uint16_t result = 0;
  const int32_t rc = op(object->context, rec->viewer, value, &result);
  cmd_value_free(object->context, value);
  if (rc != ZK_OK) return ZK_ERR_STEP_FAILED;
  *o = result;
  return ZK_OK;
}

}  // namespace

int32_t cmd_position_value_4371(EngObj* object, void* argument, void* out) {
  return position_value(object, argument, out, cmd_value_percent_get);
}

int32_t cmd_position_value_4375(EngObj* object, void* argument, void* out) {
  return position_value(object, argument, out, cmd_value_block_number_get);
}

int32_t cmd_position_convert_4374(EngObj* object, void* argument) {
  auto* r = static_cast<ReqPositionEntry*>(argument);
  if (!r) return ZK_ERR_NULL_ARGUMENT;
  ContentObjectRecord* rec = record_of(object);
  if (!rec || !rec->viewer) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  if (r->position == 0) {
    if (r->entry_index == -1) return ZK_ERR_NULL_ARGUMENT;
    return entry_position(ctx, rec->viewer, r->entry_index, &r->position);
  }
  if (r->entry_index != -1) return ZK_ERR_NULL_ARGUMENT;
  if (position_entry(ctx, rec->viewer, r->position, &r->entry_index) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (r->second_value == 0) {
    r->third_value = -1;
    return ZK_OK;
  }
  EngineValueRecord* value = cmd_value_new(ctx);
  if (!value) return ZK_ERR_STEP_FAILED;
  value->first = r->position;
  value->second = r->second_value;
  int32_t third = -1;
  const int32_t rc = cmd_value_offset_resolve(ctx, rec->viewer, value, &third);
  cmd_value_free(ctx, value);
  if (rc != ZK_OK) return ZK_ERR_STEP_FAILED;
  r->third_value = third;
  return ZK_OK;
}

int32_t cmd_page_range_4306(EngObj* object, void* argument, void* out) {
  auto* start = static_cast<ReqPositionEntry*>(argument);
  auto* end = static_cast<ReqPositionEntry*>(out);
  if (!start || !end) return ZK_ERR_NULL_ARGUMENT;
  ContentObjectRecord* rec = record_of(object);
  if (!rec || !rec->viewer || (rec->kind != 1 && rec->kind != 11)) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* v = rec->viewer;
  // Only text pages have a range; a page of class 2 has none to give.
  const uint16_t flow_class = cmd_view_flow_class(ctx, v);
  if (flow_class > 4) return ZK_ERR_STEP_FAILED;
  if (flow_class == 2) return ZK_OK;
  int32_t first = 0, last = 0;
  if (cmd_page_text_range(v->document, &first, &last) != ZK_OK) return ZK_ERR_STEP_FAILED;
  EngineValueRecord* ends[2] = {cmd_value_new(ctx), cmd_value_new(ctx)};
  int32_t rc = ends[0] && ends[1] ? ZK_OK : ZK_ERR_STEP_FAILED;
  // Both ends name the shown flow as a place does (its entry's identifier)
  // with the place's own sub-position, and carry their text positions as
  // offsets.
  EngineValueRecord shown{};
  if (rc == ZK_OK && cmd_view_current_value(ctx, v, &shown) != ZK_OK) rc = ZK_ERR_STEP_FAILED;
  const int32_t flow = static_cast<int32_t>(cmd_item_shown_flow_id(eng_current_item(ctx)));
  const std::pair<ReqPositionEntry*, int32_t> sides[2] = {{start, first}, {end, last}};
  for (int i = 0; rc == ZK_OK && i < 2; ++i) {
    EngineValueRecord* value = ends[i];
    value->first = flow;
    value->third = sides[i].second;
    value->extra = shown.extra;
    int32_t index = -1;
    if (cmd_item_entry_index(ctx, v, value, &index) != ZK_OK) {
      rc = ZK_ERR_STEP_FAILED;
      break;
    }
    ReqPositionEntry* r = sides[i].first;
    r->position = value->first;
    r->third_value = value->third;
    r->extra_value = static_cast<int16_t>(value->extra);
    r->entry_index = index;
  }
  for (EngineValueRecord* value : ends)
    if (value) cmd_value_free(ctx, value);
  return rc;
}
