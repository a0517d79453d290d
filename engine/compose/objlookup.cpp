// Objects of a flow by id: the anchor nodes of a binary book's page object,
// kept in its tree and read from its anchor table when missing.
#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

int lay_object_lookup(ZkEngineContext* ctx, ZkContentHeader* flow, int32_t id, AnchorNode** out) {
  if (!flow || id == 0 || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  if (!flow->body && eng_part_ensure_header(ctx, flow) != ZK_OK) return ZK_ERR_GENERAL;
  // Only text flows read from a page object hold objects by id.
  ObjFlow* table = (flow->kind_flags & 1) ? reinterpret_cast<ZkFlowRecord*>(flow)->book_flow : nullptr;
  if (!table) return ZK_OK;
  AnchorNode probe{};
  probe.id = id;
  void* found = nullptr;
  if (obj_tree_find(ctx, &table->anchors.root, &probe, obj_anchor_compare, &found) != ZK_OK)
    return ZK_ERR_GENERAL;
  if (found) {
    *out = static_cast<AnchorNode*>(found);
    return ZK_OK;
  }
  // A flow that is nothing but text loads the object straight from its table.
  if (flow->kind_flags != 1 || table->kind != 1) return ZK_OK;
  return obj_anchor_load(ctx, table, static_cast<uint32_t>(id), out) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}
