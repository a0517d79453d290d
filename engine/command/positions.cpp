// Positions between the binding's position records and the engine's: a
// place's per cent and block number, an entry index and its position, and
// the text range of the displayed page.
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

ContentObjectRecord* record_of(EngObj* object) {
  return object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
}

// The most entries a view list holds (two reading positions, 100 marks).
constexpr int32_t kEntryLimit = 102;

// The position of an entry of the current item's view list.
int32_t entry_position(ZkEngineContext* ctx, ViewerRecord* v, int32_t index, int32_t* out) {
  int32_t flow = 0;
  int16_t pair[2] = {0, 0};
  uint16_t name[kReqTitleChars + 1] = {};
  if (cmd_mark_is_valid(ctx, v, index) != 1) return ZK_ERR_STEP_FAILED;
  return cmd_mark_get(ctx, v, index, out, &flow, pair, name) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

// The entry whose position it is; -3 when no entry holds it.
int32_t position_entry(ZkEngineContext* ctx, ViewerRecord* v, int32_t position, int32_t* out) {
  for (int32_t i = 0; i < kEntryLimit; ++i) {
    int32_t at = 0;
    if (entry_position(ctx, v, i, &at) != ZK_OK) continue;
    if (at == position) return *out = i, ZK_OK;
  }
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
  int32_t first = 0, last = 0;
  if (cmd_page_text_range(rec->viewer->document, &first, &last) != ZK_OK) return ZK_ERR_STEP_FAILED;
  // Both ends name the shown flow as a place does (its entry's identifier,
  // what 161 reports) and carry their text positions as offsets.
  // The flow's entry index goes with them, as a selection reports it (a
  // book of one flow has no entry table: its flow is entry 0), so that
  // what lies on the page can be told by flow.
  const SectionItem* item = eng_current_item(object->context);
  const int32_t flow = static_cast<int32_t>(cmd_item_shown_flow_id(item));
  int32_t index = 0;
  for (int32_t i = 0; item && item->entries && i < item->entry_count; ++i)
    if (item->entries[i].record == item->flow) index = i;
  for (auto [r, p] : {std::pair{start, first}, std::pair{end, last}}) {
    r->position = flow;
    r->third_value = p;
    r->extra_value = -1;
    r->entry_index = index;
  }
  return ZK_OK;
}
