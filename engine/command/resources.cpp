// Files and resources of the open book fetched for the binding layer: the
// package description file, the distribution stamp and image names.
#include <cstring>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"

namespace {

// Larger package descriptions are refused before anything is allocated.
constexpr uint32_t kOpfLimit = 16u << 20;

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

DocumentRecord* document_of(ZkEngineContext* ctx, ViewerRecord* viewer) {
  return ctx && ctx->globals && viewer ? viewer->document : nullptr;
}

bool ends_with(const char* s, uint32_t n, const char* tail) {
  uint32_t t = static_cast<uint32_t>(std::strlen(tail));
  return n >= t && std::memcmp(s + n - t, tail, t) == 0;
}

// The container of the document: its own handle, else that of the flow
// book reader it was opened through; -1 for a book without members.
int32_t package_of(ZkEngineContext* ctx, const DocumentRecord* d) {
  return d->content_handle >= 0 ? d->content_handle : bvf_book_reader_handle(ctx);
}

constexpr uint32_t kNameRoom = 256;

// The first member whose name ends in ".opf" or ".OPF" (copied: a later
// group load of the directory may free the entry's own text) and its size;
// 0 with no name when there is none or the book has no members.
int32_t find_opf(ZkEngineContext* ctx, int32_t handle, char (&copy)[kNameRoom], const char** name, uint32_t* size) {
  *name = nullptr;
  *size = 0;
  if (handle < 0) return ZK_OK;
  int32_t count = bvf_member_count(handle, ctx);
  if (count < 0) return ZK_ERR_GENERAL;
  for (int32_t i = 0; i < count; ++i) {
    const char* member = nullptr;
    if (bvf_member_name(handle, i, &member, ctx) != ZK_OK || !member) return ZK_ERR_GENERAL;
    uint32_t n = static_cast<uint32_t>(std::strlen(member));
    if (!ends_with(member, n, ".opf") && !ends_with(member, n, ".OPF")) continue;
    if (n >= kNameRoom) return ZK_ERR_GENERAL;
    std::memcpy(copy, member, n + 1);
    BvfLockGuard lock(ctx);
    if (lock.result() != ZK_OK) return ZK_ERR_GENERAL;
    if (bvf_handle_check(handle, ctx) != ZK_OK) return ZK_ERR_GENERAL;
    BvfContainer* c = eng_bvf_state(ctx)->slots[handle];
    int32_t bytes = c ? bvf_dir_member_size(&c->directory, copy) : ZK_ERR_GENERAL;
    if (bytes < 0) return ZK_ERR_GENERAL;
    *name = copy;
    *size = static_cast<uint32_t>(bytes);
    return ZK_OK;
  }
  return ZK_OK;
}

// A pool copy of an 8-bit UTF-8 text as a 16-bit string (null text: null).
uint16_t* wide_copy(ZkEngineContext* ctx, const char* text, bool* failed) {
  if (!text) return nullptr;
  uint32_t n = static_cast<uint32_t>(std::strlen(text));
  auto* out = static_cast<uint16_t*>(eng_pool_calloc(pool_of(ctx), n + 1, 2));
  if (!out) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    *failed = true;
    return nullptr;
  }
  if (n) eng_utf8_to_utf16(reinterpret_cast<const uint8_t*>(text), n, out, n + 1);
  return out;
}

bool hex_digit(char c, uint16_t* value) {
  if (c >= '0' && c <= '9') *value = static_cast<uint16_t>(*value << 4 | (c - '0'));
  else if (c >= 'a' && c <= 'f') *value = static_cast<uint16_t>(*value << 4 | (c - 'a' + 10));
  else if (c >= 'A' && c <= 'F') *value = static_cast<uint16_t>(*value << 4 | (c - 'A' + 10));
  else return false;
  return true;
}

// 0 for ".png", 2 for ".jpg" at the end of the first n bytes, else -1.
int32_t plain_kind(const char* name, uint32_t n) {
  if (ends_with(name, n, ".png")) return 0;
  if (ends_with(name, n, ".jpg")) return 2;
  return -1;
}

}  // namespace

int32_t cmd_pkg_opf_size(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t* size) {
  DocumentRecord* d = document_of(ctx, viewer);
  if (!d || !size) return ZK_ERR_GENERAL;
  *size = 0;
  char copy[kNameRoom];
  const char* name = nullptr;
  uint32_t bytes = 0;
  if (find_opf(ctx, package_of(ctx, d), copy, &name, &bytes) != ZK_OK) return ZK_ERR_GENERAL;
  if (!name) return ZK_OK;
  if (bytes > kOpfLimit) return ZK_ERR_GENERAL;
  *size = bytes + 4;
  return ZK_OK;
}

int32_t cmd_pkg_opf_read(ZkEngineContext* ctx, ViewerRecord* viewer, uint8_t* block, uint32_t size) {
  DocumentRecord* d = document_of(ctx, viewer);
  if (!d || !block) return ZK_ERR_GENERAL;
  char copy[kNameRoom];
  const char* name = nullptr;
  uint32_t bytes = 0;
  const int32_t handle = package_of(ctx, d);
  if (find_opf(ctx, handle, copy, &name, &bytes) != ZK_OK) return ZK_ERR_GENERAL;
  if (!name) return ZK_OK;
  if (size < bytes) return ZK_ERR_GENERAL;
  int32_t read = bvf_handle_read_member(handle, name, block, size, ctx);
  return read >= 0 && static_cast<uint32_t>(read) == bytes ? ZK_OK : ZK_ERR_GENERAL;
}

int32_t cmd_doc_get_stamp(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* kind, uint16_t** first,
                          uint16_t** second) {
  DocumentRecord* d = document_of(ctx, viewer);
  if (!d || !kind || !first || !second) return ZK_ERR_GENERAL;
  *kind = 0;
  *first = *second = nullptr;
  if (!d->navigation) {
    auto* record = static_cast<NavRecord*>(eng_pool_calloc(pool_of(ctx), 1, sizeof(NavRecord)));
    if (!record) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_NO_MEMORY;
    }
    lay_navrec_init(record);
    // A book without a stamp keeps a record of kind 0: it is not read again.
    const int32_t handle = package_of(ctx, d);
    if (handle >= 0 && lay_navrec_load(ctx, record, handle) == ZK_ERR_NO_MEMORY) {
      lay_navrec_free(ctx, record);
      return ZK_ERR_NO_MEMORY;
    }
    d->navigation = record;
  }
  const NavRecord* stamp = d->navigation;
  bool failed = false;
  uint16_t* a = wide_copy(ctx, stamp->name, &failed);
  uint16_t* b = wide_copy(ctx, stamp->text, &failed);
  if (failed) {
    eng_pool_free(pool_of(ctx), a);
    eng_pool_free(pool_of(ctx), b);
    return ZK_ERR_NO_MEMORY;
  }
  *kind = stamp->kind;
  *first = a;
  *second = b;
  return ZK_OK;
}

int32_t cmd_image_name_parse(ZkEngineContext* ctx, const char* name, char** file_part, uint16_t* code,
                             int32_t* composite, int32_t* kind) {
  if (!ctx || !ctx->globals || !name || !file_part || !code || !composite || !kind) return ZK_ERR_GENERAL;
  *file_part = nullptr;
  *code = 0;
  *composite = 0;
  uint32_t n = static_cast<uint32_t>(std::strlen(name));
  const char* hash = std::strchr(name, '#');
  uint32_t head = hash ? static_cast<uint32_t>(hash - name) : n;
  if (int32_t k = plain_kind(name, head); k >= 0) {
    // The part after a '#' of a plain name is not read.
    *kind = k;
    return ZK_OK;
  }
  *composite = 1;
  if (!hash) return ZK_ERR_GENERAL;
  const char* digits = hash + 1;
  const char* end = std::strchr(digits, '#');
  uint32_t count = end ? static_cast<uint32_t>(end - digits) : static_cast<uint32_t>(name + n - digits);
  uint16_t value = 0;
  bool ok = count == 4;
  for (uint32_t i = 0; ok && i < 4; ++i) ok = hex_digit(digits[i], &value);
  if (!ok) return ZK_ERR_GENERAL;
  auto* copy = static_cast<char*>(eng_pool_alloc(pool_of(ctx), head + 1));
  if (!copy) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  std::memcpy(copy, name, head);
  copy[head] = 0;
  *file_part = copy;
  *code = value;
  return ZK_OK;
}

int32_t cmd_local_image_kind(const char* name) {
  if (!name) return ZK_ERR_GENERAL;
  const char* dot = std::strrchr(name, '.');
  if (!dot) return ZK_ERR_GENERAL;
  const char* ext = dot + 1;
  for (const char* jpeg : {"jpg", "jpeg", "JPG", "JPEG"})
    if (std::strcmp(ext, jpeg) == 0) return 2;
  for (const char* png : {"png", "PNG"})
    if (std::strcmp(ext, png) == 0) return 0;
  return ZK_ERR_GENERAL;
}
