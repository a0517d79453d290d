// Media objects of a page (embedded sounds, videos and resources): their
// record's life cycle; the framed UTF-8 converter; the readers of an open
// result's entries.
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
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

namespace {

// The viewer's slots for the object's two host calls: the resource
// callback (member 12 of the open's host-callback record) and the media
// callback (member 11, else 8), the slot the book's own media play through.
constexpr uint32_t kResourceSlot = 4;
constexpr uint32_t kMediaSlot = 5;

// Hands a book path to a host callback as (path, its size, 0, 0). Paths
// that would leave the book never reach the host.
int32_t hand_path(ZkEngineContext* ctx, HostCallbackFn cb, DocumentRecord* d, const char* path, uint64_t length) {
  if (!path || eng_book_name_check(path) != ZK_OK || length > UINT32_MAX) return ZK_ERR_GENERAL;
  const int32_t size = d ? eng_resource_size(ctx, d->book_file, path) : -1;
  uint16_t* name = nullptr;
  uint32_t count = 0;
  if (int32_t r = cmd_utf8_to_utf16_framed(ctx, reinterpret_cast<const uint8_t*>(path), static_cast<uint32_t>(length),
                                           &name, &count, 0);
      r != ZK_OK)
    return r;
  const int32_t r = cmd_call_host_callback(ctx, cb, d ? d->user_value : nullptr, reinterpret_cast<intptr_t>(name),
                                           size, 0);
  eng_pool_free(pool_of(ctx), name);
  return r == 0 ? ZK_OK : ZK_ERR_GENERAL;
}

HostCallbackFn slot(ViewerRecord* v, uint32_t k) { return reinterpret_cast<HostCallbackFn>(v->host_callbacks[k]); }

}  // namespace

int cmd_media_object_activate(ZkEngineContext* ctx, void* record, DocumentRecord* d) {
  auto* m = static_cast<CmdMediaObject*>(record);
  if (!ctx || !ctx->globals || !m || m->head.kind != kMediaObjectKind) return ZK_ERR_GENERAL;
  ViewerRecord* viewer = ctx->globals->viewer;
  if (!d && viewer) d = viewer->document;
  if (m->media) {
    if (!viewer) return doc_media_stop_all(ctx), ZK_OK;
    if (HostCallbackFn stop = slot(viewer, kResourceSlot)) {
      // First the host's own resource stops: no text, size 0, stop 1.
      if (cmd_call_host_callback(ctx, stop, d ? d->user_value : nullptr, 0, 0, 1) != 0) return ZK_ERR_GENERAL;
    }
    doc_media_stop_all(ctx);
    const char* path = m->media->file_name;
    if (!path || !*path) return ZK_OK;
    HostCallbackFn play = slot(viewer, kMediaSlot);
    if (!play) return ZK_OK;
    MediaRecord as_media{m->media->file_name, m->media->kind, 0};
    const char* mime = nullptr;
    uint32_t renderable = 0;
    if (obj_media_video_mime(ctx, &as_media, &mime) != ZK_OK || !mime ||
        lay_mime_is_renderable(nullptr, mime, &renderable) != ZK_OK)
      return ZK_ERR_GENERAL;
    if (!renderable) return ZK_OK;
    return hand_path(ctx, play, d, path, eng_strlen(path));
  }
  BufferRecord* resource = m->resource;
  if (!resource) return ZK_OK;
  doc_media_stop_all(ctx);
  if (!viewer) return ZK_ERR_GENERAL;
  HostCallbackFn cb = slot(viewer, kResourceSlot);
  if (!cb || resource->size <= 0 || !resource->data) return ZK_OK;
  // The path is the buffer's text: its used bytes, or up to its end.
  const char* path = reinterpret_cast<const char*>(resource->data);
  uint64_t length = 0;
  while (length < static_cast<uint64_t>(resource->size) && path[length]) ++length;
  if (length == static_cast<uint64_t>(resource->size)) return ZK_ERR_GENERAL;  // not ended inside the buffer
  return hand_path(ctx, cb, d, path, length);
}

int cmd_media_event(ZkEngineContext* ctx, void* event) { return cmd_media_object_activate(ctx, event, nullptr); }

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
