// Command 4353: a text search from a place in the book, answered with the
// entries of the hit's start and end and the texts around it.
#include <initializer_list>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"

namespace {

// Runs one text search and fills the caller's result from it. The start entry becomes a search
// position, the request's switches become option bits, and the collected outcome becomes two
// position entries and three text copies. The working records belong to SearchRecords and vanish
// on return, while the entries and texts pass to the caller. The result must arrive with null or
// owned pointers, because earlier contents are released before the search.
constexpr int32_t kPositionEntry = 1;

ZkMemPool* pool_of(ZkEngineContext* ctx) {
  return &ctx->globals->pool;
}

// A pool copy of a text; null for none. *failed on exhaustion.
uint16_t* copy16(ZkEngineContext* ctx, const uint16_t* text, bool* failed) {
  uint16_t* copy = cmd_text16_copy(ctx, text);
  // The flag is set here but not cleared, so one flag can cover several copies in a row.
  if (text && !copy) *failed = true;
  return copy;
}

// Frees what is present and nulls each pointer, so it works on a half-filled result and may be
// repeated.
void release_result(EngObj* object, ReqSearchResult* result) {
  ZkEngineContext* ctx = object->context;
  for (ReqPositionEntry** entry : {&result->start, &result->end}) {
    if (*entry) cmd_record_free_by_type(object, *entry);
    *entry = nullptr;
  }
  for (uint16_t** text : {&result->before, &result->hit, &result->after}) {
    if (*text) eng_pool_free(pool_of(ctx), *text);
    *text = nullptr;
  }
}

struct SearchRecords {
  ZkEngineContext* ctx;
  SearchPosition* from = nullptr;
  SearchPosition* to = nullptr;
  SearchHit* hit = nullptr;
  // Frees whichever records were made, on each way out of the search, including a failed
  // allocation of one of the three.
  ~SearchRecords() {
    if (from) cmd_search_position_free(ctx, from);
    if (to) cmd_search_position_free(ctx, to);
    if (hit) cmd_search_hit_free(ctx, hit);
  }
};

int32_t exhausted(ZkEngineContext* ctx) {
  ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return ZK_ERR_POOL_FAILED;
}

}  // namespace

int32_t cmd_item_search_4353(EngObj* object, void* argument, void* out) {
  auto* request = static_cast<ReqSearch*>(argument);
  auto* result = static_cast<ReqSearchResult*>(out);
  if (!object || !request || !result || !request->text || !request->start || request->text[0] == 0)
    return ZK_ERR_NULL_ARGUMENT;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* viewer = static_cast<ContentObjectRecord*>(object->record)->viewer;
  // Both answers are reset before the first step that can fail, so an error does not leave a
  // previous search's values standing.
  result->found = 0;
  request->end_flag = 0;
  release_result(object, result);

  SearchRecords made{ctx};
  made.from = cmd_search_position_new(ctx);
  made.to = cmd_search_position_new(ctx);
  made.hit = cmd_search_hit_new(ctx);
  if (!made.from || !made.to || !made.hit) return exhausted(ctx);

  const ReqPositionEntry& start = *request->start;
  int32_t flow_id = 0;
  // The entry index is turned into a flow id, and the second and third values both take
  // start.third_value: a value of 40 gives 40 and 40.
  if (cmd_item_entry_value(ctx, viewer, start.entry_index, &flow_id) != ZK_OK ||
      cmd_search_pos_first_set(ctx, viewer, made.from, flow_id) != ZK_OK ||
      cmd_search_pos_second_set(ctx, viewer, made.from, start.third_value) != ZK_OK ||
      cmd_search_pos_third_set(ctx, viewer, made.from, start.third_value) != ZK_OK)
    return ZK_ERR_STEP_FAILED;

  uint32_t options = 0;
  if (request->switch_one == 1) options |= 0x1;
  // This switch works the other way round: 0 sets its bit. With switch one at 1, three at 0, two
  // at 0 and four at 1 the options are 0x1 | 0x2 | 0x10 = 0x13.
  if (request->switch_three == 0) options |= 0x2;
  if (request->switch_two == 1) options |= 0x4;
  if (request->switch_four == 1) options |= 0x10;
  int32_t found = 0, wrapped = 0;
  if (cmd_search_collect(ctx, viewer, request->text, options, made.from, made.to, made.hit, &found,
                         &wrapped) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  if (!found && !wrapped) return ZK_OK;

  int32_t from_flow = 0, to_flow = 0, first = 0, last = 0;
  // Both positions must name the same flow, since one flow id is written into both entries below.
  // The second and third values of made.to become the start and end.
  if (cmd_search_pos_first_get(ctx, viewer, made.from, &from_flow) != ZK_OK ||
      cmd_search_pos_first_get(ctx, viewer, made.to, &to_flow) != ZK_OK || from_flow != to_flow ||
      cmd_search_pos_second_get(ctx, viewer, made.to, &first) != ZK_OK ||
      cmd_search_pos_third_get(ctx, viewer, made.to, &last) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  result->start = static_cast<ReqPositionEntry*>(cmd_record_new_by_type(object, kPositionEntry));
  result->end = static_cast<ReqPositionEntry*>(cmd_record_new_by_type(object, kPositionEntry));
  if (!result->start || !result->end) {
    release_result(object, result);
    return exhausted(ctx);
  }
  for (ReqPositionEntry* entry : {result->start, result->end}) {
    entry->position = from_flow;
    entry->entry_index = start.entry_index;
  }
  result->start->third_value = first;
  result->end->third_value = last;
  if (wrapped) request->end_flag = 1;
  // A wrap without a hit still hands back the two entries and end_flag, with found at 0 and no
  // texts.
  if (!found) return ZK_OK;

  const uint16_t* texts[3] = {};
  if (cmd_search_hit_before(ctx, viewer, made.hit, &texts[0]) != ZK_OK ||
      cmd_search_hit_text(ctx, viewer, made.hit, &texts[1]) != ZK_OK ||
      cmd_search_hit_after(ctx, viewer, made.hit, &texts[2]) != ZK_OK) {
    release_result(object, result);
    return ZK_ERR_STEP_FAILED;
  }
  bool failed = false;
  result->before = copy16(ctx, texts[0], &failed);
  result->hit = copy16(ctx, texts[1], &failed);
  result->after = copy16(ctx, texts[2], &failed);
  if (failed) {
    release_result(object, result);
    return exhausted(ctx);
  }
  // Set last, so found is 1 only when the entries and the text copies have all succeeded.
  result->found = 1;
  return ZK_OK;
}
