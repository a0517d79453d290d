// Interactive objects of a page: their release, the hit test of their
// parts, and links.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/viewaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// The viewer's callback slot of the host's player (code 1 stop, 7 ended).
constexpr uint32_t kPlayerSlot = 5;
constexpr intptr_t kHostStop = 1, kHostEnded = 7;

int tell_host(ZkEngineContext* ctx, intptr_t code) {
  ViewerRecord* v = ctx->globals->viewer;
  if (!v || !v->host_callbacks[kPlayerSlot]) return ZK_OK;
  auto cb = reinterpret_cast<HostCallbackFn>(v->host_callbacks[kPlayerSlot]);
  return cmd_call_host_callback(ctx, cb, v->document ? v->document->user_value : nullptr, code, 0, 0) == 0
             ? ZK_OK
             : ZK_ERR_GENERAL;
}

}  // namespace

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

int obj_link_action(ZkEngineContext* ctx, PageActionObject* o, void*, DocumentRecord* d, uint32_t direction) {
  if (!ctx || !ctx->globals || !o || o->kind != kPageActionLink) return ZK_ERR_GENERAL;
  // What plays on the page being left stops first.
  doc_media_stop_all(ctx);
  if (tell_host(ctx, kHostStop) != ZK_OK || tell_host(ctx, kHostEnded) != ZK_OK) return ZK_ERR_GENERAL;
  // An external document's link is only classified; nothing follows it.
  if (o->link_type != 0) return ZK_OK;
  SectionItem* item = zkview::item_of(d);
  auto* flow = item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
  if (!flow || lay_history_push(ctx, d) != ZK_OK) return ZK_ERR_GENERAL;
  const int r = o->target_object != 0
                    ? flow_op_activate_object(ctx, flow, d, flow, o->target_object, int32_t(direction))
                    : obj_flow_show_position(ctx, d, flow, o->target_position, 0, direction);
  return r == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}
