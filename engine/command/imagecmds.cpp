// Images named by a resource name (commands 768 and 769): their extents,
// size and kind, and their bytes in the caller's buffer.
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/command/viewcheck.h"
#include "engine/objects/zkobjects.h"

namespace {

constexpr uint32_t kNameLimit = 1024;  // units of a resource name

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// Whether a resource name is not empty and ends within its limit.
bool name_fits(const uint16_t* name) {
  uint32_t n = 0;
  while (n < kNameLimit && name[n] != 0) ++n;
  return n != 0 && n != kNameLimit;
}

struct PlainName {
  ZkEngineContext* ctx;
  char* text = nullptr;
  int32_t kind = -1;
  ~PlainName() {
    if (text) eng_pool_free(pool_of(ctx), text);
  }
  // 0 for a plain image name; -255 for a composite member or a bad name.
  int32_t read(const uint16_t* name) {
    if (!name_fits(name)) return ZK_ERR_GENERAL;
    text = reinterpret_cast<char*>(eng_utf16_dup_utf8(ctx, name, nullptr));
    if (!text) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_NO_MEMORY;
    }
    char* file_part = nullptr;
    uint16_t code = 0;
    int32_t composite = 0;
    int32_t rc = cmd_image_name_parse(ctx, text, &file_part, &code, &composite, &kind);
    if (file_part) eng_pool_free(pool_of(ctx), file_part);
    if (rc != ZK_OK) return rc;
    if (composite) return ZK_ERR_GENERAL;
    // What follows a '#' of a plain name is not part of the file's name.
    if (char* hash = std::strchr(text, '#')) *hash = 0;
    return ZK_OK;
  }
};

// Names are read from the book file, as the image readers read them.
uint32_t document_kind(const ViewerRecord* viewer) { return viewer->document->book_file; }

}  // namespace

int32_t cmd_image_name_info(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name, uint16_t* second,
                            int32_t, uint16_t* first, uint32_t* file_size, int32_t* kind) {
  if (!ctx || !ctx->globals || !viewer || !viewer->document || !name || !second || !first || !file_size || !kind)
    return ZK_ERR_GENERAL;
  PlainName plain{ctx};
  if (int32_t rc = plain.read(name); rc != ZK_OK) return rc;
  int32_t w = 0, h = 0;
  uint8_t depth = 0, type = 0, transparent = 0;
  int rc = plain.kind == 0 ? obj_png_size(ctx, plain.text, &w, &h, &depth, &type)
                           : obj_jpeg_size(ctx, plain.text, &w, &h, &transparent);
  if (rc != ZK_OK || w < 0 || h < 0 || w > 0xFFFF || h > 0xFFFF) return ZK_ERR_GENERAL;
  const int32_t size = eng_resource_size(ctx, document_kind(viewer), plain.text);
  if (size < 0) return ZK_ERR_GENERAL;
  *first = static_cast<uint16_t>(w);
  *second = static_cast<uint16_t>(h);
  *file_size = static_cast<uint32_t>(size);
  *kind = plain.kind;
  return ZK_OK;
}

int32_t cmd_image_name_load(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name, void* buffer,
                            uint32_t buffer_size, uint32_t* length) {
  if (!ctx || !ctx->globals || !viewer || !viewer->document || !name || !buffer || !length) return ZK_ERR_GENERAL;
  *length = 0;
  PlainName plain{ctx};
  if (int32_t rc = plain.read(name); rc != ZK_OK) return rc;
  const int32_t size = eng_resource_size(ctx, document_kind(viewer), plain.text);
  if (size < 0) return ZK_ERR_GENERAL;
  if (static_cast<uint64_t>(size) > buffer_size) return ZK_ERR_BUFFER_SMALL;
  const int32_t got =
      size > 0 ? eng_resource_read(ctx, document_kind(viewer), plain.text, 0, static_cast<uint8_t*>(buffer),
                                   static_cast<uint32_t>(size))
               : 0;
  if (got != size) return ZK_ERR_GENERAL;
  *length = static_cast<uint32_t>(size);
  return ZK_OK;
}

int32_t cmd_resource_lookup_768(EngObj* object, void* argument) {
  auto* request = static_cast<ReqImageInfo*>(argument);
  if (!object || !request || !request->name) return ZK_ERR_NULL_ARGUMENT;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* viewer = static_cast<ContentObjectRecord*>(object->record)->viewer;
  request->member = 0;
  uint16_t second = static_cast<uint16_t>(request->value), first = 0;
  uint32_t size = 0;
  int32_t kind = -1;
  if (int32_t rc = cmd_image_name_info(ctx, viewer, request->name, &second, request->mode == 1, &first, &size, &kind);
      rc != ZK_OK) {
    request->kind_code = 0;
    return rc == ZK_ERR_NO_MEMORY ? ZK_ERR_POOL_FAILED : ZK_ERR_STEP_FAILED;
  }
  request->value = second;
  request->values[0] = first;
  request->values[1] = static_cast<int32_t>(size);
  switch (kind) {
    case 0: request->kind_code = 1; return ZK_OK;
    case 2: request->kind_code = 2; return ZK_OK;
    case 7: request->kind_code = 4; return ZK_OK;
    case 8: request->kind_code = 5; return ZK_OK;
    default: request->kind_code = 0; return ZK_ERR_STEP_FAILED;
  }
}

int32_t cmd_echar_render_769(EngObj* object, void* argument) {
  auto* request = static_cast<ReqImageLoad*>(argument);
  if (!object || !request || !request->buffer) return ZK_ERR_NULL_ARGUMENT;
  const uint32_t depth = request->kind == 5 ? 4 : request->kind;
  if (!request->name || (depth != 1 && depth != 2 && depth != 4)) return ZK_ERR_NULL_ARGUMENT;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* viewer = static_cast<ContentObjectRecord*>(object->record)->viewer;
  // Read into a block of its own: the caller's buffer changes only when the
  // whole image was read.
  const uint32_t room = request->buffer_size;
  void* block = room ? eng_pool_alloc(pool_of(ctx), room) : nullptr;
  if (room && !block) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_POOL_FAILED;
  }
  uint32_t length = 0;
  int32_t rc = room ? cmd_image_name_load(ctx, viewer, request->name, block, room, &length) : ZK_ERR_BUFFER_SMALL;
  if (rc == ZK_OK) {
    std::memset(request->buffer, 0, room);
    std::memcpy(request->buffer, block, length);
  }
  if (block) eng_pool_free(pool_of(ctx), block);
  if (rc == ZK_ERR_NO_MEMORY) return ZK_ERR_POOL_FAILED;
  return rc == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}
