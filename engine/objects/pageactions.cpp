// Interactive objects of a page: their release, the hit test of their
// parts, and the link record.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/objects/zkobjects.h"

int obj_hit_part_contains(ZkEngineContext*, const ObjHitPart* part, int32_t a, int32_t b) {
  if (!part) return 0;
  // Far edges are outside; 64-bit sums keep a hostile extent from wrapping.
  return a >= part->x && int64_t(a) < int64_t(part->x) + part->width && b >= part->y &&
         int64_t(b) < int64_t(part->y) + part->height;
}

int obj_page_object_release(ZkEngineContext* ctx, void* page_object) {
  if (!page_object) return ZK_OK;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  auto* o = static_cast<PageActionObject*>(page_object);
  const int r = o->release ? o->release(ctx, o) : ZK_OK;
  eng_pool_free(&ctx->globals->pool, o);
  return r == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_link_init(PageActionObject* o) {
  if (!o) return ZK_ERR_GENERAL;
  *o = PageActionObject{};
  o->kind = kPageActionLink;
  o->release = obj_link_release;
  o->number = -1;
  return ZK_OK;
}

int obj_link_release(ZkEngineContext* ctx, PageActionObject* o) {
  if (!o) return ZK_OK;
  if (o->kind != kPageActionLink || !ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (o->target_name) eng_pool_free(&ctx->globals->pool, o->target_name);
  if (o->target_mime) eng_pool_free(&ctx->globals->pool, o->target_mime);
  o->target_name = o->target_mime = nullptr;
  return ZK_OK;
}
