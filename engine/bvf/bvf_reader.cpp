// A flow book held in a BVF container as the engine's book reader: the
// format check and the resource operations over the container's members.
#include <cstdint>

#include "engine/bvf/zkbvf.h"

namespace {

// The mode is 16-bit text because bvf_fopen takes it in the same form as the path. Binary mode
// keeps the four kind bytes from being translated.
constexpr uint16_t kRead[] = {'r', 'b', 0};

// The installed reader's handle travels in the globals' user pointer.
void* user_of(int32_t handle) { return reinterpret_cast<void*>(static_cast<intptr_t>(handle) + 1); }
// Undoes the shift by one in user_of. The shift keeps handle 0 from becoming a null pointer, which
// the format check reads as no reader; a null pointer decodes to -1.
int32_t handle_of(void* user) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(user) - 1); }

// Other values pass through unchanged, so a caller can hand over a size as well as a failure: 1234
// stays 1234.
int32_t missing_or(int32_t rc) {
  // Not in the directory (or no group for its extension): no such resource.
  return rc == -1 || rc == ZK_ERR_BVF_NO_STATE ? ZK_ERR_RESOURCE_MISSING : rc;
}

int32_t member_size(ZkEngineContext* ctx, void* user, uint32_t, const char* name) {
  // The guard lives until the function returns, so finding the container and using its directory
  // happen under one lock, and c is not kept beyond it.
  BvfLockGuard lock(ctx);
  if (lock.result() != ZK_OK) return lock.result();
  BvfContainer* c = bvf_handle_container(handle_of(user), ctx);
  if (!c) return ZK_ERR_RESOURCE_MISSING;
  return missing_or(bvf_dir_member_size(&c->directory, name));
}

// Returns the number of bytes copied, not a plain status, so callers must compare it with count
// instead of testing for zero.
int32_t member_read(ZkEngineContext* ctx, void* user, uint32_t, const char* name, uint32_t offset,
                    uint8_t* buffer, uint32_t count) {
  BvfLockGuard lock(ctx);
  if (lock.result() != ZK_OK) return lock.result();
  BvfContainer* c = bvf_handle_container(handle_of(user), ctx);
  if (!c) return ZK_ERR_RESOURCE_MISSING;
  uint32_t copied = 0;
  int32_t rc = bvf_dir_read_range(&c->directory, name, offset, count, &copied, buffer, c->file, ctx, 0);
  return rc == ZK_OK ? static_cast<int32_t>(copied) : missing_or(rc);
}

// The address of the operations table marks the reader as this one. Without the test, another
// reader's user pointer would be decoded as a container handle.
bool installed(ZkEngineContext* ctx) { return ctx->globals->book_resources == &kBvfBookResources; }

// The book type of a container's format id (see docs/engine-formats.md).
int32_t type_of(const BvfContainer* c, ZkBookType* out) {
  const char* format = c->holder->header.format_id.data;
  if (!format) return ZK_ERR_BOOK_FORMAT;
  bool database = bvf_strncmp(format, "kvf:", 4) == 0;
  if (!database && bvf_strncmp(format, "bvf_flow:", 9) != 0) return ZK_ERR_BOOK_FORMAT;
  out->type = 2;
  // The sub type is the version's distance from 200, so version 203 gives 3; one byte holds it for
  // versions 200 to 455.
  out->sub_type = static_cast<uint8_t>(c->version - 200);
  out->flags = database ? 1 : 0;
  return ZK_OK;
}

int32_t engine_result(int32_t rc) { return rc == ZK_ERR_BVF_VERSION ? ZK_ERR_VERSION : ZK_ERR_BOOK_FORMAT; }

}  // namespace

// The initialisers go by position, size before read. The header's extern declaration gives this
// const table the external linkage that others need to compare its address.
const ZkBookResourceOps kBvfBookResources = {member_size, member_read};

int32_t bvf_book_format_check(ZkEngineContext* ctx, void* user, const uint16_t* path, ZkBookType* out) {
  if (!ctx || !out) return ZK_ERR_BOOK_FORMAT;
  // With this reader installed, the open container answers and the path is not looked at. A handle
  // without a container falls through to reading the header from the path.
  if (user && installed(ctx)) {
    BvfLockGuard lock(ctx);
    if (lock.result() != ZK_OK) return ZK_ERR_BOOK_FORMAT;
    BvfContainer* c = bvf_handle_container(handle_of(user), ctx);
    if (c) return type_of(c, out);
  }
  BvfContainer* c = nullptr;
  int32_t rc = bvf_container_create(&c, ctx);
  if (rc != ZK_OK) return ZK_ERR_BOOK_FORMAT;
  rc = bvf_container_read_header(path, c);
  rc = rc == ZK_OK ? type_of(c, out) : engine_result(rc);
  // Freed after type_of, which reads the format text inside the container; out receives plain
  // values and keeps no pointer into it.
  bvf_container_free(c);
  return rc;
}

int32_t bvf_path_is_container(const uint16_t* path) {
  if (bvf_path_check(path) != ZK_OK) return 0;
  BvfFile file = bvf_fopen(path, kRead);
  if (!file) return 0;
  char kind[5] = {};
  int32_t n = bvf_fread(kind, 1, 4, file);
  bvf_fclose(file);
  static const char* const kKinds[] = {"ZVFA", "PVFA", "KDFA", "SVFA", "SDFA", "SMFA",
                                       "SJFA", "NVFA", "KVFA", "EPFA", "DOPA", "RVFA"};
  // A file shorter than four bytes cannot carry a kind, so it counts as no container, just like
  // one that fails to open.
  if (n != 4) return 0;
  for (const char* k : kKinds)
    if (bvf_strncmp(kind, k, 4) == 0) return 1;
  return 0;
}

int32_t bvf_book_reader_install(ZkEngineContext* ctx, const uint16_t* path) {
  if (!ctx || !ctx->globals) return ZK_ERR_BOOK_FORMAT;
  // The old reader goes before the new container is opened, so a failed install leaves the context
  // without this reader and not with the previous one.
  bvf_book_reader_remove(ctx);
  int32_t handle = bvf_handle_open(path, ctx);
  if (handle < 0) return engine_result(handle);
  ZkEngineGlobals* g = ctx->globals;
  // The three fields are set together, and only after the open has succeeded;
  // bvf_book_reader_remove clears the same three.
  g->book_resources = &kBvfBookResources;
  g->book_resources_user = user_of(handle);
  g->book_format = bvf_book_format_check;
  return ZK_OK;
}

void bvf_book_reader_remove(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals || !installed(ctx)) return;
  ZkEngineGlobals* g = ctx->globals;
  // The handle is decoded from the user pointer, so the close must come before that pointer is
  // cleared. Once book_resources is null, a second remove does nothing.
  bvf_handle_close(handle_of(g->book_resources_user), ctx);
  g->book_resources = nullptr;
  g->book_resources_user = nullptr;
  g->book_format = nullptr;
}

int32_t bvf_book_reader_handle(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals || !installed(ctx)) return -1;
  return handle_of(ctx->globals->book_resources_user);
}
