// Following a link: what plays stops, the shown page goes into the
// history and the target is shown.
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
  // A named object is an entry of the item, activated at the target
  // position (its anchor); otherwise the position is in the current flow.
  const int r = o->target_object != 0
                    ? obj_flow_dispatch_by_id(ctx, d, uint32_t(o->target_object), o->target_position,
                                              int32_t(direction))
                    : obj_flow_show_position(ctx, d, flow, o->target_position, 0, direction);
  return r == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_link_from_area(const ObjLinkArea* area, PageActionObject* out) {
  if (!area || !out || obj_link_init(out) != ZK_OK) return ZK_ERR_GENERAL;
  if (area->target.page_id > INT32_MAX || area->target.anchor_id > INT32_MAX) return ZK_ERR_DATA_PART;
  out->target_object = int32_t(area->target.page_id);
  out->target_position = int32_t(area->target.anchor_id);
  return ZK_OK;
}
