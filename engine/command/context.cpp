// Engine contexts of content objects: each has a pool of its own, taken
// from the process-wide budget, and a host object made by the binding.
#include <cstring>

#include "engine/bvf/zkbvf.h"
#include "engine/command/accounting.h"
#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkhost.h"

namespace {

using zkcmd::platform_alloc;
using zkcmd::platform_free;
using zkcmd::unaccount;

// A context and its globals, allocated together.
struct ContextRecord {
  // The context stays first because cmd_engine_context_release turns a context pointer back into
  // its record by a plain cast; a member put in front would make it free a wrong address.
  ZkEngineContext context;
  ZkEngineGlobals globals;
};

}  // namespace

// The shared tables are made by the first context and found already there by later ones.
int32_t cmd_engine_tables_ensure() { return eng_engine_context() ? ZK_OK : eng_globals_create(); }

// Builds a context in steps, each with its own undo: until the pool is attached, fail only has to
// free the two allocations. init may be null; the pool then gets the root's default size.
int32_t cmd_engine_context_create(EngineContextInit* init) {
  EngineGlobalState* root = cmd_global_state();
  if (!root) return ZK_ERR_GENERAL;
  int32_t r = cmd_engine_tables_ensure();
  if (r != ZK_OK) return r;
  uint32_t size = init && init->pool_size ? init->pool_size : eng_root_pool_default_size(root);
  if (size == 0) return ZK_ERR_GENERAL;

  auto* record = static_cast<ContextRecord*>(platform_alloc(root, sizeof(ContextRecord)));
  if (!record) return ZK_ERR_GENERAL;
  // Zeroing leaves all fields not set below null or 0, so owns_block stays 0 until the block is
  // handed over.
  std::memset(record, 0, sizeof(ContextRecord));
  auto* block = static_cast<uint8_t*>(platform_alloc(root, size));
  if (!block) {
    platform_free(root, record);
    return ZK_ERR_GENERAL;
  }
  ZkEngineContext* ctx = &record->context;
  ZkEngineGlobals* g = &record->globals;
  ctx->globals = g;
  ZkMemPool* pool = &g->pool;
  auto fail = [&](int32_t code) {
    platform_free(root, block);
    platform_free(root, record);
    return code;
  };
  if (eng_pool_setup(pool, root, root->served_object, nullptr, 0, nullptr, nullptr, 1) != ZK_OK ||
      eng_pool_chunk_init(pool, block, size) != ZK_OK)
    return fail(ZK_ERR_GENERAL);
  if ((r = eng_pool_attach(pool)) != ZK_OK) return fail(r);
  // Only the block counts against the budget here, not the record, so release takes back
  // block_size and nothing more.
  root->used += size;
  cmd_timers_reset(ctx);
  eng_globals_take_vocabulary(g);
  cmd_hit_kinds_fill(g);
  obj_page_event_handlers_install(g);
  g->page_event_handlers[3] = cmd_media_event;
  // From here a failure must also detach the pool and take the size back off the budget, both
  // before fail frees the block.
  if (eng_ptrarray_init(ctx, &g->file_cache, 0, 1) != ZK_OK || bvf_state_create(ctx) != ZK_OK) {
    eng_ptrarray_free(ctx, &g->file_cache);
    eng_pool_detach(pool);
    unaccount(root, size);
    return fail(ZK_ERR_GENERAL);
  }
  ctx->block = block;
  ctx->block_size = size;
  ctx->owns_block = 1;
  if (init) {
    // Set before the copy, so that the context's own init already points back to it.
    init->context = ctx;
    ctx->init = *init;
  }
  return ZK_OK;
}

int32_t cmd_engine_context_start(EngineContextInit* init) {
  if (!init) return ZK_ERR_GENERAL;
  init->context = nullptr;
  int32_t r = cmd_engine_context_create(init);
  if (r != ZK_OK) return r;
  r = xsw_host_context_start(init);
  if (r != ZK_OK) {
    // Nothing of a context whose host could not start is kept.
    cmd_engine_context_release(init->context);
    init->context = nullptr;
    init->host_object = nullptr;
    return r;
  }
  // Copied a second time because the first copy was taken before the host started;
  // cmd_engine_context_stop hands this copy to the host.
  init->context->init = *init;
  return ZK_OK;
}

int32_t cmd_engine_context_release(ZkEngineContext* ctx) {
  EngineGlobalState* root = cmd_global_state();
  if (!ctx || !ctx->globals || !root) return ZK_ERR_GENERAL;
  ZkEngineGlobals* g = ctx->globals;
  bvf_state_free(ctx);  // closes the containers still open
  int32_t flushed = ZK_OK;
  // A failed flush is remembered but does not stop the teardown; its code is returned ahead of a
  // failed chunk release.
  if (g->pool.used > 0) {
    flushed = eng_pending_flush(ctx);
    eng_ptrarray_free(ctx, &g->file_cache);
  }
  int32_t released = eng_pool_release_chunks(&g->pool) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  eng_pool_detach(&g->pool);
  if (ctx->owns_block) {
    unaccount(root, ctx->block_size);
    platform_free(root, ctx->block);
  }
  // The context is the first member of its record.
  platform_free(root, reinterpret_cast<ContextRecord*>(ctx));
  return flushed != ZK_OK ? flushed : released;
}

int32_t cmd_engine_context_stop(ZkEngineContext* ctx) {
  EngineGlobalState* root = cmd_global_state();
  if (!ctx || !root) return ZK_ERR_GENERAL;
  auto* served = static_cast<EngineContentObject*>(root->served_object);
  // Decided before the release, while the context still exists to be compared.
  bool last = served && served->context == ctx;
  // The host stops first because it is given ctx->init, which goes with the context.
  int32_t r = xsw_host_context_stop(&ctx->init);
  int32_t released = cmd_engine_context_release(ctx);
  if (r == ZK_OK) r = released;
  // After a failure the served object is left in place, and cmd_content_close frees it instead.
  if (last && r == ZK_OK) {
    unaccount(root, sizeof(EngineContentObject));
    platform_free(root, served);
    root->served_object = nullptr;
  }
  return r;
}
