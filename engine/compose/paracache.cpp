// The document's paragraph layout cache: one entry per (flow, paragraph),
// made on first use and dropped on the third ageing pass.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

struct ParaKey {
  uint32_t flow_id;
  uint16_t para_index;
};

uint32_t flow_id_of(const ZkContentHeader* owner) { return owner->source ? owner->source->id : 0; }

// Paragraphs of a text flow or an object record.
uint32_t para_count(const ZkContentHeader* owner) {
  if (owner->kind_flags & 0x01) return reinterpret_cast<const ZkFlowRecord*>(owner)->block_count;
  if (owner->kind_flags & 0x08) return reinterpret_cast<const ZkObjectRecord*>(owner)->para_count;
  return 0;
}

bool stopped(ZkEngineContext* ctx) {
  if (!obj_viewer_busy_check(ctx)) return false;
  if (ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
  return true;
}

void drop_node(ZkEngineContext* ctx, ZkList* cache, ZkListNode* node) {
  eng_para_entry_free(ctx, static_cast<ZkParaCacheEntry*>(node->data));
  eng_list_unlink(cache, node);
  eng_list_node_free(ctx, node);
}

}  // namespace

int lay_para_layout_compare(ZkEngineContext* ctx, const void* key, const void* entry) {
  auto* k = static_cast<const ParaKey*>(key);
  auto* e = static_cast<const ZkParaCacheEntry*>(entry);
  if (!k || !e) {
    ctx->globals->list_error = ZK_ERR_GENERAL;
    return -1;
  }
  if (e->flow_id != k->flow_id) return e->flow_id < k->flow_id ? -1 : 1;
  if (e->para_index != k->para_index) return k->para_index < e->para_index ? -1 : 1;
  return 0;
}

int lay_para_cache_get(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* owner, int32_t index,
                       ZkParaCacheEntry** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  if (index == -1) return ZK_OK;
  if (!ctx || !ctx->globals || !document || !owner || index < 0) return ZK_ERR_GENERAL;
  // Past the owner's last paragraph there is nothing to cache.
  if (static_cast<uint32_t>(index) >= para_count(owner)) return ZK_OK;
  ParaKey key{flow_id_of(owner), static_cast<uint16_t>(index)};
  ZkListNode* node = eng_list_find(ctx, &document->para_cache, &key, lay_para_layout_compare);
  if (ctx->globals->list_error != 0) return ZK_ERR_GENERAL;
  if (node) {
    *out = static_cast<ZkParaCacheEntry*>(node->data);
    return ZK_OK;
  }
  ZkParaCacheEntry* entry = eng_para_entry_alloc(ctx);
  if (!entry) return ZK_ERR_GENERAL;
  eng_para_entry_init(entry);
  entry->flow_id = key.flow_id;
  entry->para_index = key.para_index;
  entry->state = 3;
  if (eng_list_append(ctx, &document->para_cache, entry) != ZK_OK) {
    eng_para_entry_free(ctx, entry);
    return ZK_ERR_GENERAL;
  }
  *out = entry;
  return ZK_OK;
}

int lay_para_cache_age(ZkEngineContext* ctx, ZkList* cache) {
  if (!ctx || !ctx->globals || !cache) return ZK_ERR_GENERAL;
  for (ZkListNode* n = cache->head; n;) {
    ZkListNode* next = n->next;
    if (stopped(ctx)) return ZK_ERR_GENERAL;
    auto* e = static_cast<ZkParaCacheEntry*>(n->data);
    if (!e || e->state == 0) return ZK_ERR_GENERAL;
    if (--e->state == 0) drop_node(ctx, cache, n);
    n = next;
  }
  return ZK_OK;
}

int lay_para_cache_drop_flow(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* owner) {
  if (!ctx || !ctx->globals || !document || !owner) return ZK_ERR_GENERAL;
  uint32_t n = para_count(owner);
  for (uint32_t i = 0; i < n && i <= 0xFFFF; ++i) {
    if (stopped(ctx)) return ZK_ERR_GENERAL;
    ParaKey key{flow_id_of(owner), static_cast<uint16_t>(i)};
    ZkListNode* node = eng_list_find(ctx, &document->para_cache, &key, lay_para_layout_compare);
    if (ctx->globals->list_error != 0) return ZK_ERR_GENERAL;
    if (node) drop_node(ctx, &document->para_cache, node);
  }
  return ZK_OK;
}

int lay_para_cache_free(ZkEngineContext* ctx, ZkList* cache) {
  if (!ctx || !ctx->globals || !cache) return ZK_ERR_GENERAL;
  for (ZkListNode* n = cache->head; n; n = n->next) {
    if (stopped(ctx)) return ZK_ERR_GENERAL;
    eng_para_entry_free(ctx, static_cast<ZkParaCacheEntry*>(n->data));
    n->data = nullptr;
  }
  return eng_list_free(ctx, cache) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}
