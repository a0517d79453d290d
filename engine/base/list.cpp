// Doubly linked lists of pool nodes.
#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

int eng_list_init(ZkList* list) {
  if (!list) return ZK_ERR_GENERAL;
  list->head = list->tail = nullptr;
  return ZK_OK;
}

int eng_list_free(ZkEngineContext* ctx, ZkList* list) {
  if (!ctx || !ctx->globals || !list) return ZK_ERR_GENERAL;
  if (!list->head != !list->tail) return ZK_ERR_GENERAL;
  for (ZkListNode* n = list->head; n;) {
    ZkListNode* next = n->next;
    eng_pool_free(&ctx->globals->pool, n);
    n = next;
  }
  list->head = list->tail = nullptr;
  return ZK_OK;
}

int eng_list_append(ZkEngineContext* ctx, ZkList* list, void* data) {
  if (!ctx || !ctx->globals || !list) return ZK_ERR_GENERAL;
  auto* n = static_cast<ZkListNode*>(eng_pool_alloc(&ctx->globals->pool, sizeof(ZkListNode)));
  if (!n) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_GENERAL;
  }
  n->next = nullptr;
  n->prev = list->tail;
  n->data = data;
  if (list->tail) list->tail->next = n;
  else list->head = n;
  list->tail = n;
  return ZK_OK;
}

int eng_list_unlink(ZkList* list, ZkListNode* node) {
  if (!list || !node) return ZK_ERR_GENERAL;
  if (node->prev) node->prev->next = node->next;
  else if (list->head == node) list->head = node->next;
  else return ZK_ERR_GENERAL;  // not in this list
  if (node->next) node->next->prev = node->prev;
  else list->tail = node->prev;
  node->next = node->prev = nullptr;
  return ZK_OK;
}

int eng_list_node_free(ZkEngineContext* ctx, ZkListNode* node) {
  if (!ctx || !ctx->globals || !node) return ZK_ERR_GENERAL;
  eng_pool_free(&ctx->globals->pool, node);
  return ZK_OK;
}

ZkListNode* eng_list_find_data(ZkEngineContext* ctx, ZkList* list, const void* data) {
  if (!ctx || !ctx->globals || !list) return nullptr;
  for (ZkListNode* n = list->head; n; n = n->next) {
    if (obj_viewer_busy_check(ctx)) {
      if (ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
      return nullptr;
    }
    if (n->data == data) return n;
  }
  return nullptr;
}
