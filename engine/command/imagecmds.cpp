// Images named by a resource name (commands 768 and 769): their extents,
// size and kind, and their bytes in the caller's buffer; a name
// "file#XXXX" is member XXXX of a composite image file of the book.
#include <algorithm>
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

// A resource name as the image commands read it: a plain image of the book
// (text is its member name), or member `code` of the composite image file
// `file_part`.
struct ImageName {
  ZkEngineContext* ctx;
  char* text = nullptr;
  char* file_part = nullptr;
  uint16_t code = 0;
  int32_t composite = 0;
  int32_t kind = -1;
  ~ImageName() {
    if (text) eng_pool_free(pool_of(ctx), text);
    if (file_part) eng_pool_free(pool_of(ctx), file_part);
  }
  // 0; -255 for a bad name, -17 when the pool is out.
  int32_t read(const uint16_t* name) {
    if (!name_fits(name)) return ZK_ERR_GENERAL;
    text = reinterpret_cast<char*>(eng_utf16_dup_utf8(ctx, name, nullptr));
    if (!text) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_NO_MEMORY;
    }
    if (int32_t rc = cmd_image_name_parse(ctx, text, &file_part, &code, &composite, &kind); rc != ZK_OK) return rc;
    // What follows a '#' of a plain name is not part of the file's name.
    if (!composite)
      if (char* hash = std::strchr(text, '#')) *hash = 0;
    return ZK_OK;
  }
};

// Composite image files (see docs/engine-formats.md): "ZKCI", a big-endian
// u16 member count, then per member a u16 code, a kind byte (0 PNG, 2
// JPEG), a zero byte, a u32 offset and a u32 length; the members' bytes
// follow the table.
constexpr uint8_t kCompositeMagic[4] = {'Z', 'K', 'C', 'I'};
constexpr uint32_t kCompositeHeader = 6;
constexpr uint32_t kCompositeEntry = 12;
constexpr uint32_t kCompositeChunk = 128;  // table entries read at a time
constexpr uint32_t kMemberLimit = 64u << 20;

uint32_t be16(const uint8_t* b) { return uint32_t(b[0]) << 8 | b[1]; }
uint32_t be32(const uint8_t* b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }

struct CompositeMember {
  uint32_t offset = 0;
  uint32_t length = 0;
  int32_t kind = -1;
};

// The member of that code: 0, or -255 when the file is missing or
// malformed, the code absent, or the member not a PNG or JPEG inside it.
int32_t composite_find(ZkEngineContext* ctx, uint32_t book, const char* file, uint16_t code, CompositeMember* out) {
  if (eng_book_name_check(file) != ZK_OK) return ZK_ERR_GENERAL;
  const int32_t size = eng_resource_size(ctx, book, file);
  if (size < static_cast<int32_t>(kCompositeHeader)) return ZK_ERR_GENERAL;
  uint8_t head[kCompositeHeader];
  if (eng_resource_read(ctx, book, file, 0, head, kCompositeHeader) != static_cast<int32_t>(kCompositeHeader) ||
      std::memcmp(head, kCompositeMagic, sizeof kCompositeMagic) != 0)
    return ZK_ERR_GENERAL;
  const uint32_t count = be16(head + 4);
  const uint64_t table_end = kCompositeHeader + uint64_t{count} * kCompositeEntry;
  if (table_end > static_cast<uint64_t>(size)) return ZK_ERR_GENERAL;
  uint8_t chunk[kCompositeChunk * kCompositeEntry];
  for (uint32_t first = 0; first < count; first += kCompositeChunk) {
    const uint32_t n = std::min(kCompositeChunk, count - first);
    const uint32_t at = kCompositeHeader + first * kCompositeEntry;
    if (eng_resource_read(ctx, book, file, at, chunk, n * kCompositeEntry) != static_cast<int32_t>(n * kCompositeEntry))
      return ZK_ERR_GENERAL;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* e = chunk + i * kCompositeEntry;
      if (be16(e) != code) continue;
      const uint64_t offset = be32(e + 4), length = be32(e + 8);
      if ((e[2] != 0 && e[2] != 2) || offset < table_end || offset + length > static_cast<uint64_t>(size) ||
          length > kMemberLimit)
        return ZK_ERR_GENERAL;
      out->offset = static_cast<uint32_t>(offset);
      out->length = static_cast<uint32_t>(length);
      out->kind = e[2];
      return ZK_OK;
    }
  }
  return ZK_ERR_GENERAL;
}

// The member's bytes into buffer (room at least its length): 0 or -255.
int32_t composite_read(ZkEngineContext* ctx, uint32_t book, const char* file, const CompositeMember& m,
                       uint8_t* buffer) {
  if (m.length == 0) return ZK_OK;
  return eng_resource_read(ctx, book, file, m.offset, buffer, m.length) == static_cast<int32_t>(m.length)
             ? ZK_OK
             : ZK_ERR_GENERAL;
}

// Names are read from the book file, as the image readers read them.
uint32_t document_kind(const ViewerRecord* viewer) { return viewer->document->book_file; }

}  // namespace

int32_t cmd_image_name_info(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name, uint16_t* second,
                            int32_t, uint16_t* first, uint32_t* file_size, int32_t* kind) {
  if (!ctx || !ctx->globals || !viewer || !viewer->document || !name || !second || !first || !file_size || !kind)
    return ZK_ERR_GENERAL;
  ImageName image{ctx};
  if (int32_t rc = image.read(name); rc != ZK_OK) return rc;
  const uint32_t book = document_kind(viewer);
  int32_t w = 0, h = 0;
  uint32_t size = 0;
  if (image.composite) {
    CompositeMember m;
    if (composite_find(ctx, book, image.file_part, image.code, &m) != ZK_OK) return ZK_ERR_GENERAL;
    auto* bytes = m.length ? static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), m.length)) : nullptr;
    if (m.length && !bytes) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_NO_MEMORY;
    }
    uint8_t depth = 0, type = 0;
    int rc = composite_read(ctx, book, image.file_part, m, bytes);
    if (rc == ZK_OK)
      rc = m.kind == 0 ? obj_png_size_bytes(bytes, m.length, &w, &h, &depth, &type)
                       : obj_jpeg_size_bytes(bytes, m.length, &w, &h);
    if (bytes) eng_pool_free(pool_of(ctx), bytes);
    if (rc != ZK_OK) return ZK_ERR_GENERAL;
    image.kind = m.kind;
    size = m.length;
  } else {
    uint8_t depth = 0, type = 0, transparent = 0;
    int rc = image.kind == 0 ? obj_png_size(ctx, image.text, &w, &h, &depth, &type)
                             : obj_jpeg_size(ctx, image.text, &w, &h, &transparent);
    if (rc != ZK_OK) return ZK_ERR_GENERAL;
    const int32_t bytes = eng_resource_size(ctx, book, image.text);
    if (bytes < 0) return ZK_ERR_GENERAL;
    size = static_cast<uint32_t>(bytes);
  }
  if (w < 0 || h < 0 || w > 0xFFFF || h > 0xFFFF) return ZK_ERR_GENERAL;
  *first = static_cast<uint16_t>(w);
  *second = static_cast<uint16_t>(h);
  *file_size = size;
  *kind = image.kind;
  return ZK_OK;
}

int32_t cmd_image_name_load(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name, void* buffer,
                            uint32_t buffer_size, uint32_t* length) {
  if (!ctx || !ctx->globals || !viewer || !viewer->document || !name || !buffer || !length) return ZK_ERR_GENERAL;
  *length = 0;
  ImageName image{ctx};
  if (int32_t rc = image.read(name); rc != ZK_OK) return rc;
  const uint32_t book = document_kind(viewer);
  if (image.composite) {
    CompositeMember m;
    if (composite_find(ctx, book, image.file_part, image.code, &m) != ZK_OK) return ZK_ERR_GENERAL;
    if (m.length > buffer_size) return ZK_ERR_BUFFER_SMALL;
    if (composite_read(ctx, book, image.file_part, m, static_cast<uint8_t*>(buffer)) != ZK_OK) return ZK_ERR_GENERAL;
    *length = m.length;
    return ZK_OK;
  }
  const int32_t size = eng_resource_size(ctx, book, image.text);
  if (size < 0) return ZK_ERR_GENERAL;
  if (static_cast<uint64_t>(size) > buffer_size) return ZK_ERR_BUFFER_SMALL;
  const int32_t got =
      size > 0 ? eng_resource_read(ctx, book, image.text, 0, static_cast<uint8_t*>(buffer), static_cast<uint32_t>(size))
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
