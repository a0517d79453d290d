// The book's jump targets (its table of contents) as the view reads them
// and as commands 35 and 36 hand them out.
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

// Reads the number of jump targets and single targets from a view's document, and serves both to
// the object commands. The view functions work inside run_on_view and use engine codes; the
// command functions below translate those codes and move the results into the caller's storage. A
// target's name is pool memory that passes from the conversion to a result record and then to the
// caller's entry.
int32_t cmd_view_jump_count(ZkEngineContext*, ViewerRecord* viewer, int16_t* out) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    DocumentRecord* d = viewer->document;
    if (!d) return ZK_ERR_GENERAL;
    if (!out) return ZK_ERR_ARGUMENT;
    *out = d->jump_count < 0 ? 0 : d->jump_count;
    return ZK_OK;
  });
}

int32_t cmd_view_jump_target(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t a, EngineValueRecord* out,
                             uint16_t** text) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    DocumentRecord* d = viewer->document;
    if (!d) return ZK_ERR_GENERAL;
    if (!out || !text || a == 0) return ZK_ERR_ARGUMENT;
    // The stored count and the list come from the book: an entry must lie
    // within both.
    const int64_t count = d->jump_count < 0 ? 0 : d->jump_count;
    // The index is 1-based and must fit both counts: with 12 stored and 10 listed, 11 is refused.
    // Comparing in 64 bits keeps a large unsigned index from turning negative.
    if (static_cast<int64_t>(a) > count || static_cast<int64_t>(a) > d->jump_targets.count ||
        !d->jump_targets.items)
      return ZK_ERR_ARGUMENT;
    const auto* target = static_cast<const DocJumpTarget*>(d->jump_targets.items[a - 1]);
    if (!target) return ZK_ERR_GENERAL;
    uint16_t* name = nullptr;
    // A target without a name is still valid and yields a null text. Documents of kind 1 need
    // their own name conversion.
    if (target->name) {
      int32_t rc = d->kind == 1 ? doc_jump_name_convert_db(ctx, d, target->name, &name)
                                : doc_jump_name_convert(ctx, d, target->name, &name);
      if (rc != ZK_OK) return rc;
    }
    // The outputs are written after the conversion, so an error leaves the caller's record and
    // text pointer as they were.
    out->first = target->first;
    out->second = target->second;
    out->third = -1;
    *text = name;
    return ZK_OK;
  });
}

namespace {

ViewerRecord* viewer_of(EngObj* object) {
  auto* r = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  return r ? r->viewer : nullptr;
}

}  // namespace

int32_t cmd_jump_count_get(EngObj* object, void* argument) {
  auto* out = static_cast<int16_t*>(argument);
  if (!out) return ZK_ERR_NULL_ARGUMENT;
  int16_t count = 0;
  if (cmd_view_jump_count(object->context, viewer_of(object), &count) != ZK_OK) return ZK_ERR_STEP_FAILED;
  *out = count;
  return ZK_OK;
}

int32_t cmd_jump_target_get(EngObj* object, uint32_t index, void* out) {
  auto* entry = static_cast<ReqPositionEntry*>(out);
  if (!entry) return ZK_ERR_NULL_ARGUMENT;
  ZkEngineContext* ctx = object->context;
  ResultRecord1* result = cmd_result_new_1(ctx);
  if (!result) return ZK_ERR_POOL_FAILED;
  EngineValueRecord place{};
  uint16_t* name = nullptr;
  int32_t rc = cmd_view_jump_target(ctx, viewer_of(object), index, &place, &name);
  if (rc == ZK_OK) {
    // The target's name takes the place of the record's buffer.
    eng_pool_free(&ctx->globals->pool, result->name);
    result->name = name;
    result->value = place.first;
    result->second_value = place.second;
    entry->position = place.first;
    entry->second_value = place.second;
    entry->third_value = place.third;
    // The old title is released first, so the entry must arrive with a null title or one from this
    // pool.
    if (entry->title) eng_pool_free(&ctx->globals->pool, entry->title);
    entry->title = result->name;
    // The entry owns the name now; clearing the pointer keeps the release below from freeing it
    // too.
    result->name = nullptr;
  }
  cmd_result_free_on(object, result);
  if (rc == ZK_OK) return ZK_OK;
  // An index refused as out of range reaches the caller as ZK_ERR_NULL_ARGUMENT.
  if (rc == ZK_ERR_ARGUMENT) return ZK_ERR_NULL_ARGUMENT;
  if (rc == ZK_ERR_NO_MEMORY) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_POOL_FAILED;
  }
  return ZK_ERR_STEP_FAILED;
}
