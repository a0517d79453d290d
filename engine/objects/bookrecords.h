// Record heads and small readers shared by the binary book parsers.
#pragma once

#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"

namespace objrec {

constexpr int kBad = ZK_ERR_DATA_PART;

inline ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

inline int no_memory(ZkEngineContext* ctx) {
  ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return ZK_ERR_NO_MEMORY;
}

// Zeroed pool block for count elements; null when the size passes 32 bits
// or the pool is exhausted (-17 then in the error word).
template <typename T>
T* pool_array(ZkEngineContext* ctx, uint64_t count) {
  uint64_t bytes = count ? count * sizeof(T) : sizeof(T);
  if (count > UINT32_MAX || bytes > UINT32_MAX) return nullptr;
  auto* p = static_cast<T*>(eng_pool_calloc(pool_of(ctx), 1, static_cast<uint32_t>(bytes)));
  if (!p) no_memory(ctx);
  return p;
}

// Opens a record of the expected type; end is where its body ends.
inline int record_open(ZkEngineContext* ctx, ObjCursor* c, uint16_t type, uint64_t* end) {
  uint16_t t = 0;
  uint32_t n = 0;
  if (obj_read_u16(ctx, c, &t) != ZK_OK || t != type || obj_read_u32(ctx, c, &n) != ZK_OK) return kBad;
  *end = uint64_t(c->offset) + n;
  return *end > c->file->size ? kBad : ZK_OK;
}
inline int record_close(ObjCursor* c, uint64_t end) {
  if (c->offset > end) return kBad;
  c->offset = static_cast<uint32_t>(end);
  return ZK_OK;
}
inline int peek_u16(ZkEngineContext* ctx, const ObjCursor* c, uint16_t* out) {
  ObjCursor probe = *c;
  return obj_read_u16(ctx, &probe, out) == ZK_OK ? ZK_OK : kBad;
}
// count entries of at least each bytes fit in what is left before end.
inline bool fits(const ObjCursor* c, uint64_t end, uint64_t count, uint64_t each) {
  return c->offset <= end && count * each <= end - c->offset;
}
inline uint64_t file_end(const ObjCursor* c) { return c->file ? c->file->size : 0; }

// A counted string as an owned NUL-terminated text (null when empty).
inline int read_text(ZkEngineContext* ctx, ObjCursor* c, char** out, uint32_t* length = nullptr) {
  ObjCountedString s{};
  if (obj_read_string(ctx, c, &s) != ZK_OK) return kBad;
  *out = reinterpret_cast<char*>(s.bytes);
  if (length) *length = s.length;
  return ZK_OK;
}
inline int skip_text(ZkEngineContext* ctx, ObjCursor* c) {
  ObjCountedString s{};
  if (obj_read_string(ctx, c, &s) != ZK_OK) return kBad;
  obj_str_clear(ctx, &s);
  return ZK_OK;
}
// A file-name field (name and 4 bytes); the name stays inside the book.
inline int read_name(ZkEngineContext* ctx, ObjCursor* c, char** out) {
  ObjCountedString s{};
  if (obj_read_file_name(ctx, c, &s) != ZK_OK) return kBad;
  *out = reinterpret_cast<char*>(s.bytes);
  return ZK_OK;
}

inline uint32_t be32(const uint8_t* b) {
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

inline DocumentRecord* document_of(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? ctx->globals->viewer->document : nullptr;
}

}  // namespace objrec
