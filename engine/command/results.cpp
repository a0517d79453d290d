// Result records: scratch records of one command, made on the served
// object's pool or on a given context and freed with what they own.
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"

namespace {

// Looked up afresh on each call, so the result follows whichever object is being served at that
// moment. Null when any link of the chain is absent.
ZkEngineContext* served_context() {
  EngineGlobalState* root = cmd_global_state();
  auto* object = root ? static_cast<EngineContentObject*>(root->served_object) : nullptr;
  return object && object->context && object->context->globals ? object->context : nullptr;
}

ZkEngineContext* context_of(EngineContentObject* object) {
  return object && object->context && object->context->globals ? object->context : nullptr;
}

void* zeroed(ZkEngineContext* ctx, uint32_t size) {
  void* block = eng_pool_calloc(&ctx->globals->pool, 1, size);
  if (!block) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return block;
}

// Null is skipped, so buffers that were never filled in can be passed as they are.
void release(ZkEngineContext* ctx, void* block) {
  if (block) eng_pool_free(&ctx->globals->pool, block);
}

template <class T>
T* make(ZkEngineContext* ctx, uint32_t type) {
  // The plain constructors pass served_context() on unchecked, so a null context has to be caught
  // before zeroed uses it.
  if (!ctx || !ctx->globals) return nullptr;
  auto* record = static_cast<T*>(zeroed(ctx, sizeof(T)));
  if (record) record->type = type;
  return record;
}

ResultRecord1* make_1(ZkEngineContext* ctx) {
  auto* r = make<ResultRecord1>(ctx, 1);
  if (!r) return nullptr;
  r->name = static_cast<uint16_t*>(zeroed(ctx, kResultNameChars * sizeof(uint16_t)));
  if (r->name) r->text = static_cast<uint16_t*>(zeroed(ctx, kResultTextChars * sizeof(uint16_t)));
  // The text is null whether it failed itself or was never tried because the name failed, so this
  // covers both.
  if (!r->text) {
    release(ctx, r->name);
    release(ctx, r);
    return nullptr;
  }
  return r;
}

ResultRecord4* make_4(ZkEngineContext* ctx) {
  auto* r = make<ResultRecord4>(ctx, 4);
  if (!r) return nullptr;
  r->first_size = 10;
  r->second_size = 10;
  r->second_colour = {255, 255, 255};
  r->third_colour = {0, 0, 255};
  r->percentage = -1;
  r->switch_a = 1;
  r->switch_b = 1;
  r->value_100 = 100;
  return r;
}

ResultRecord13* make_13(ZkEngineContext* ctx) {
  auto* r = make<ResultRecord13>(ctx, 13);
  if (!r) return nullptr;
  r->buffer = static_cast<uint8_t*>(zeroed(ctx, kResultLargeBuffer));
  if (!r->buffer) {
    release(ctx, r);
    return nullptr;
  }
  return r;
}

ResultRecord16* make_16(ZkEngineContext* ctx) {
  auto* r = make<ResultRecord16>(ctx, 16);
  if (!r) return nullptr;
  r->hundred = 100;
  r->minus_one = -1;
  r->wide_minus_one = -1;
  return r;
}

ResultRecord20* make_20(ZkEngineContext* ctx) {
  auto* r = make<ResultRecord20>(ctx, 20);
  if (r) r->first = 16;
  return r;
}

// Frees the record as well as its buffer, so a caller must not release it again.
void free_6(ZkEngineContext* ctx, ResultRecord6* r) {
  if (!r) return;
  release(ctx, r->buffer);
  release(ctx, r);
}

void free_7(ZkEngineContext* ctx, ResultRecord7* r) {
  if (!r) return;
  if (r->records) {
    // Null slots are fine, as free_6 returns at once for them.
    for (uint64_t i = 0; i < r->count; ++i) free_6(ctx, r->records[i]);
    release(ctx, r->records);
  }
  release(ctx, r);
}

void free_record(ZkEngineContext* ctx, void* record) {
  // The record must not be null here; cmd_result_free_on tests that first.
  uint32_t type = *static_cast<const uint32_t*>(record);
  // Records with these codes are left as they are, and nothing they own is released.
  if (type > kResultLastType || type == 21 || (type >= 23 && type <= 33)) return;
  switch (type) {
    case 1: {
      auto* r = static_cast<ResultRecord1*>(record);
      release(ctx, r->name);
      release(ctx, r->text);
      break;
    }
    case 5: {
      auto* r = static_cast<ResultRecord5*>(record);
      release(ctx, r->buffer);
      release(ctx, r->second_buffer);
      break;
    }
    case 6:
      free_6(ctx, static_cast<ResultRecord6*>(record));
      // Return and not break: free_6 has already released the record, and the release at the end
      // would free it a second time. Type 7 does the same.
      return;
    case 7:
      free_7(ctx, static_cast<ResultRecord7*>(record));
      return;
    case 9: {
      auto* r = static_cast<ResultRecord9*>(record);
      for (uint32_t i = 0; i < kResultOwnedBuffers9; ++i) release(ctx, r->further[i]);
      break;
    }
    case 10:
      release(ctx, static_cast<ResultRecord10*>(record)->buffer);
      break;
    case 13:
      release(ctx, static_cast<ResultRecord13*>(record)->buffer);
      break;
    case 14:
      release(ctx, static_cast<ResultRecord14*>(record)->buffer);
      break;
    case 18:
      release(ctx, static_cast<ResultRecord18*>(record)->buffer);
      break;
    // Other accepted types own no blocks, so only the record goes.
    default:
      break;
  }
  release(ctx, record);
}

}  // namespace

// Defines two overloads for one number, one on a given context and one on the served object's.
// With 5 it gives cmd_result_new_5, which makes a zeroed ResultRecord5 with type code 5.
#define ZK_RESULT_PLAIN(n)                                    \
  ResultRecord##n* cmd_result_new_##n(ZkEngineContext* ctx) { \
    return make<ResultRecord##n>(ctx, n);                     \
  }                                                           \
  ResultRecord##n* cmd_result_new_##n() {                     \
    return cmd_result_new_##n(served_context());              \
  }
// For records with defaults or buffers of their own. It pastes the number into make_##n, so that
// function must exist above.
#define ZK_RESULT_MADE(n)                                     \
  ResultRecord##n* cmd_result_new_##n(ZkEngineContext* ctx) { \
    return ctx && ctx->globals ? make_##n(ctx) : nullptr;     \
  }                                                           \
  ResultRecord##n* cmd_result_new_##n() {                     \
    return cmd_result_new_##n(served_context());              \
  }

// A number used with the wrong macro would still compile as PLAIN, but the record would lack the
// defaults its make_ function sets.
ZK_RESULT_PLAIN(0)
ZK_RESULT_MADE(1)
ZK_RESULT_PLAIN(2)
ZK_RESULT_PLAIN(3)
ZK_RESULT_MADE(4)
ZK_RESULT_PLAIN(5)
ZK_RESULT_PLAIN(6)
ZK_RESULT_PLAIN(7)
ZK_RESULT_PLAIN(8)
ZK_RESULT_PLAIN(9)
ZK_RESULT_PLAIN(10)
ZK_RESULT_PLAIN(11)
ZK_RESULT_PLAIN(12)
ZK_RESULT_MADE(13)
ZK_RESULT_PLAIN(14)
ZK_RESULT_PLAIN(15)
ZK_RESULT_MADE(16)
ZK_RESULT_PLAIN(17)
ZK_RESULT_PLAIN(18)
ZK_RESULT_PLAIN(19)
ZK_RESULT_MADE(20)
ZK_RESULT_PLAIN(21)
ZK_RESULT_PLAIN(22)
ZK_RESULT_PLAIN(34)

#undef ZK_RESULT_PLAIN
#undef ZK_RESULT_MADE

void cmd_result_free(void* record) {
  // The object is looked up now, not when the record was made. A record from another context's
  // pool has to go through cmd_result_free_on with an object of that context.
  EngineGlobalState* root = cmd_global_state();
  cmd_result_free_on(root ? static_cast<EngineContentObject*>(root->served_object) : nullptr, record);
}

// Without an object there is no pool to give the record back to.
void cmd_result_free_on(EngineContentObject* object, void* record) {
  ZkEngineContext* ctx = context_of(object);
  if (!ctx || !record) return;
  free_record(ctx, record);
}

// The type code is not read here; the caller vouches for the kind of record. A null record is
// ignored.
void cmd_result_free_6(EngineContentObject* object, ResultRecord6* record) {
  if (ZkEngineContext* ctx = context_of(object)) free_6(ctx, record);
}

// Takes the records in the list and their buffers along with the list itself.
void cmd_result_free_7(EngineContentObject* object, ResultRecord7* record) {
  if (ZkEngineContext* ctx = context_of(object)) free_7(ctx, record);
}
