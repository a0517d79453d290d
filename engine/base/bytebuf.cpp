// Growable byte buffers on the context pool, always terminated. Appends poll
// the abort check so that a long build can be stopped from outside.
#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

ZkMemPool* pool_of(ZkEngineContext* ctx) { return ctx && ctx->globals ? &ctx->globals->pool : nullptr; }

void no_memory(ZkEngineContext* ctx) {
  if (ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
}

bool aborted(ZkEngineContext* ctx) {
  if (obj_viewer_busy_check(ctx) != 1) return false;
  if (ctx && ctx->globals && ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
  return true;
}

}  // namespace

int eng_bytebuf_init(ZkEngineContext* ctx, ByteBuffer* buffer, int32_t capacity, int32_t step) {
  if (!buffer || capacity < 0 || step <= 0) return ZK_ERR_GENERAL;
  buffer->data = nullptr;
  buffer->length = 0;
  buffer->capacity = capacity;
  buffer->step = step;
  if (capacity > 0) {
    buffer->data = static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), static_cast<uint32_t>(capacity) + 1));
    if (!buffer->data) {
      buffer->capacity = 0;
      no_memory(ctx);
      return ZK_ERR_NO_MEMORY;
    }
    buffer->data[0] = 0;
  }
  return ZK_OK;
}

int eng_bytebuf_reserve(ZkEngineContext* ctx, ByteBuffer* buffer, int32_t capacity,
                        int32_t current_capacity, int32_t step) {
  if (step <= 0 || !buffer || capacity < 0 || current_capacity < 0) return ZK_ERR_GENERAL;
  if (current_capacity < capacity || buffer->capacity < capacity || !buffer->data) {
    auto* data = static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), static_cast<uint32_t>(capacity) + 1));
    if (!data) {
      no_memory(ctx);
      return ZK_ERR_NO_MEMORY;
    }
    if (buffer->data) eng_pool_free(pool_of(ctx), buffer->data);
    buffer->data = data;
    buffer->capacity = capacity;
  }
  buffer->data[0] = 0;
  buffer->step = step;
  buffer->length = 0;
  return ZK_OK;
}

int eng_bytebuf_release(ZkEngineContext* ctx, ByteBuffer* buffer) {
  if (!buffer) return ZK_ERR_GENERAL;
  if (buffer->data) eng_pool_free(pool_of(ctx), buffer->data);
  buffer->data = nullptr;
  buffer->length = 0;
  return ZK_OK;
}

int eng_bytebuf_clear(ZkEngineContext* ctx, ByteBuffer* buffer, int32_t keep_limit) {
  if (!buffer || keep_limit < 0) return ZK_ERR_GENERAL;
  if (keep_limit < buffer->capacity) {
    if (buffer->data) eng_pool_free(pool_of(ctx), buffer->data);
    buffer->data = nullptr;
    buffer->capacity = 0;
  } else if (buffer->data) {
    buffer->data[0] = 0;
  }
  buffer->length = 0;
  return ZK_OK;
}

int eng_bytebuf_append_byte(ZkEngineContext* ctx, ByteBuffer* buffer, uint8_t byte) {
  if (aborted(ctx)) return ZK_ERR_ABORTED;
  if (!buffer || byte == 0 || buffer->step <= 0) return ZK_ERR_GENERAL;
  if (buffer->length >= buffer->capacity || !buffer->data) {
    int64_t size = static_cast<int64_t>(buffer->length) + buffer->step + 1;
    if (size > INT32_MAX) {
      no_memory(ctx);
      return ZK_ERR_NO_MEMORY;
    }
    auto* data = static_cast<uint8_t*>(eng_pool_realloc(pool_of(ctx), buffer->data, static_cast<uint32_t>(size)));
    if (!data) {
      no_memory(ctx);
      return ZK_ERR_NO_MEMORY;
    }
    buffer->data = data;
    buffer->capacity = static_cast<int32_t>(size - 1);
  }
  buffer->data[buffer->length++] = byte;
  buffer->data[buffer->length] = 0;
  return ZK_OK;
}

int eng_bytebuf_append_str(ZkEngineContext* ctx, ByteBuffer* buffer, const char* text) {
  if (aborted(ctx)) return ZK_ERR_ABORTED;
  if (!buffer || !text || buffer->step <= 0) return ZK_ERR_GENERAL;
  uint32_t add = eng_strlen(text);
  if (add == 0) return ZK_OK;
  int64_t n = static_cast<int64_t>(buffer->length) + add;
  if (n > buffer->capacity || !buffer->data) {
    // Grow in whole steps past the old capacity.
    int64_t step = buffer->step;
    int64_t size = n <= buffer->capacity ? int64_t(buffer->capacity) + 1
                                         : n + step - ((n + step - buffer->capacity - 1) % step);
    if (size > INT32_MAX) {
      no_memory(ctx);
      return ZK_ERR_NO_MEMORY;
    }
    auto* data = static_cast<uint8_t*>(eng_pool_realloc(pool_of(ctx), buffer->data, static_cast<uint32_t>(size)));
    if (!data) {
      no_memory(ctx);
      return ZK_ERR_NO_MEMORY;
    }
    buffer->data = data;
    buffer->capacity = static_cast<int32_t>(size - 1);
  }
  eng_memcpy(buffer->data + buffer->length, text, add);
  buffer->length = static_cast<int32_t>(n);
  buffer->data[buffer->length] = 0;
  return ZK_OK;
}
