// Stand-ins for the box node chains' reference counting, until the BVF
// layer's own are built: attribute nodes stay with their owner, chain nodes
// are plain pool blocks freed at their last reference.
#include "engine/bvf/zkbvf.h"
#include "engine/zkengine.h"

int bvf_attr_node_release(ZkEngineContext* ctx, RefNode200* node, uint32_t* out_freed) {
  if (out_freed) *out_freed = 0;
  if (!node || node->refcount <= 0) return ZK_ERR_GENERAL;
  if (node->refcount-- == 1 && node->next) return bvf_attr_node_release(ctx, node->next, nullptr);
  return ZK_OK;
}

int bvf_chain_node_release(ZkEngineContext* ctx, RefNode168* node, uint32_t* out_freed) {
  if (out_freed) *out_freed = 0;
  if (!node) return ZK_ERR_GENERAL;
  if (node->refcount-- > 1) return ZK_OK;
  int r = node->next ? bvf_chain_node_release(ctx, node->next, nullptr) : ZK_OK;
  eng_pool_free(&ctx->globals->pool, node);
  if (out_freed) *out_freed = 1;
  return r;
}
