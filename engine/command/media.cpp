// Media objects of a page (embedded sounds, videos and resources): their
// record's life cycle; the framed UTF-8 converter; the readers of an open
// result's entries.
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"

namespace {

constexpr int32_t kMediaObjectKind = 17;

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

template <typename T>
void drop(ZkEngineContext* ctx, T*& block) {
  eng_pool_free(pool_of(ctx), block);
  block = nullptr;
}

}  // namespace

int32_t cmd_media_object_init(ZkEngineContext*, CmdMediaObject* record) {
  if (!record) return ZK_ERR_GENERAL;
  *record = CmdMediaObject{};
  record->object_id = -1;
  eng_record_set_type(record, kMediaObjectKind, &cmd_media_object_release);
  return ZK_OK;
}

int cmd_media_object_release(ZkEngineContext* ctx, void* record) {
  auto* m = static_cast<CmdMediaObject*>(record);
  if (!ctx || !ctx->globals || !m || m->head.kind != kMediaObjectKind) return ZK_ERR_GENERAL;
  drop(ctx, m->buffer_a);
  drop(ctx, m->buffer_b);
  drop(ctx, m->buffer_c);
  if (m->resource) {
    // The buffer's data goes with it even while no viewer is current.
    drop(ctx, m->resource->data);
    drop(ctx, m->resource);
  }
  if (m->media) {
    drop(ctx, m->media->file_name);
    drop(ctx, m->media);
  }
  return ZK_OK;
}

int32_t cmd_utf8_to_utf16_framed(ZkEngineContext* ctx, const uint8_t* text, uint32_t length, uint16_t** out,
                                 uint32_t* out_count, int32_t frame) {
  if (!ctx || !ctx->globals || !text || !out || !out_count) return ZK_ERR_GENERAL;
  uint64_t n = length;
  if (n == 0)
    while (text[n]) ++n;
  // A UTF-8 byte gives at most one unit; two more frame it, one ends it.
  uint64_t room = n + 3;
  auto* s = room <= UINT32_MAX / 2 ? static_cast<uint16_t*>(eng_pool_calloc(pool_of(ctx), static_cast<uint32_t>(room), 2))
                                   : nullptr;
  if (!s) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  uint32_t at = frame ? 1 : 0;
  uint32_t count = n ? eng_utf8_to_utf16(text, static_cast<uint32_t>(n), s + at, static_cast<uint32_t>(n + 1)) : 0;
  if (frame) {
    s[0] = 0xFFFE;
    s[count + 1] = 0xFFFF;
    s[count + 2] = 0;
    count += 2;
  }
  *out = s;
  *out_count = count;
  return ZK_OK;
}

namespace {

template <typename T, typename F>
int32_t read_entry(const CmdOpenEntry* entry, T* out, F field) {
  if (!entry || !out) return ZK_ERR_ARGUMENT;
  *out = field(*entry);
  return ZK_OK;
}

}  // namespace

int32_t cmd_entry_value1_get(ZkEngineContext*, const CmdOpenEntry* e, int32_t* out) {
  return read_entry(e, out, [](const CmdOpenEntry& r) { return r.values[0]; });
}
int32_t cmd_entry_value2_get(ZkEngineContext*, const CmdOpenEntry* e, int32_t* out) {
  return read_entry(e, out, [](const CmdOpenEntry& r) { return r.values[1]; });
}
int32_t cmd_entry_value3_get(ZkEngineContext*, const CmdOpenEntry* e, int32_t* out) {
  return read_entry(e, out, [](const CmdOpenEntry& r) { return r.values[2]; });
}
int32_t cmd_entry_byte1_get(ZkEngineContext*, const CmdOpenEntry* e, uint8_t* out) {
  return read_entry(e, out, [](const CmdOpenEntry& r) { return r.bytes[0]; });
}
int32_t cmd_entry_byte2_get(ZkEngineContext*, const CmdOpenEntry* e, uint8_t* out) {
  return read_entry(e, out, [](const CmdOpenEntry& r) { return r.bytes[1]; });
}
int32_t cmd_entry_byte3_get(ZkEngineContext*, const CmdOpenEntry* e, uint8_t* out) {
  return read_entry(e, out, [](const CmdOpenEntry& r) { return r.bytes[2]; });
}
int32_t cmd_entry_name_get(ZkEngineContext*, const CmdOpenEntry* e, const uint16_t** out) {
  return read_entry(e, out, [](const CmdOpenEntry& r) -> const uint16_t* { return r.name; });
}
