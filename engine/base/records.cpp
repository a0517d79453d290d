// Small content records on the context pool: list cells, paragraph cache
// entries, image slot tables and handles, text ranges, flow cursors and
// byte readers; and the character-size clamp.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

template <typename T>
T* alloc_record(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* r = static_cast<T*>(eng_pool_calloc(&ctx->globals->pool, 1, sizeof(T)));
  if (!r) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return r;
}

void pool_free(ZkEngineContext* ctx, void* p) {
  if (ctx && ctx->globals) eng_pool_free(&ctx->globals->pool, p);
}

}  // namespace

ZkListCell* eng_cell_alloc(ZkEngineContext* ctx) { return alloc_record<ZkListCell>(ctx); }

int eng_cell_init(ZkListCell* cell) {
  if (!cell) return ZK_ERR_GENERAL;
  cell->payload = nullptr;
  cell->next = nullptr;
  return ZK_OK;
}

int eng_cell_push(ZkEngineContext* ctx, ZkListCell* head, void* payload) {
  if (!head) return ZK_ERR_GENERAL;
  ZkListCell* cell = eng_cell_alloc(ctx);
  if (!cell) return ZK_ERR_GENERAL;
  cell->payload = payload;
  cell->next = head->next;
  head->next = cell;
  return ZK_OK;
}

int eng_cell_pop(ZkEngineContext* ctx, ZkListCell* head, void** out) {
  if (out) *out = nullptr;
  if (!head || !out || !head->next) return ZK_ERR_GENERAL;
  ZkListCell* cell = head->next;
  *out = cell->payload;
  head->next = cell->next;
  pool_free(ctx, cell);
  return ZK_OK;
}

int eng_cell_free_chain(ZkEngineContext* ctx, ZkListCell* first) {
  if (!first) return ZK_ERR_GENERAL;
  while (first) {
    ZkListCell* next = first->next;
    pool_free(ctx, first);
    first = next;
  }
  return ZK_OK;
}

ZkParaCacheEntry* eng_para_entry_alloc(ZkEngineContext* ctx) { return alloc_record<ZkParaCacheEntry>(ctx); }

int eng_para_entry_init(ZkParaCacheEntry* e) {
  if (!e) return ZK_ERR_GENERAL;
  e->flow_id = 0;
  e->para_index = 0;
  e->slots = nullptr;
  e->buffer = nullptr;
  e->span = 1;
  e->state = 0;
  return ZK_OK;
}

int eng_para_entry_free(ZkEngineContext* ctx, ZkParaCacheEntry* e) {
  if (!ctx || !ctx->globals || !e) return ZK_ERR_GENERAL;
  int r = e->slots ? eng_slots_free(ctx, e->slots) : ZK_OK;
  pool_free(ctx, e->buffer);
  pool_free(ctx, e);
  return r;
}

ZkImageSlotTable* eng_slots_alloc(ZkEngineContext* ctx) { return alloc_record<ZkImageSlotTable>(ctx); }

int eng_slots_init(ZkImageSlotTable* t) {
  if (!t) return ZK_ERR_GENERAL;
  t->slot_id = -1;
  t->word = 0;
  t->buffer = nullptr;
  t->slots = nullptr;
  t->slot_count = 0;
  t->word_b = 0;
  t->frame_file = nullptr;
  t->frame_offset = 0;
  t->frame_flow = nullptr;
  return ZK_OK;
}

int eng_slots_drop(ZkEngineContext* ctx, ZkImageSlotTable* t, uint32_t slot) {
  // A slot past the table would be written outside its array.
  if (!ctx || !t || slot >= t->slot_count || !t->slots) return ZK_ERR_GENERAL;
  ZkImageHandle* h = t->slots[slot];
  t->slots[slot] = nullptr;
  return h ? eng_image_release(ctx, h) : ZK_OK;
}

int eng_slots_free(ZkEngineContext* ctx, ZkImageSlotTable* t) {
  if (!ctx || !ctx->globals || !t) return ZK_ERR_GENERAL;
  int result = ZK_OK;
  pool_free(ctx, t->buffer);
  t->buffer = nullptr;
  for (uint32_t i = 0; i < t->slot_count && t->slots; ++i) {
    int r = eng_slots_drop(ctx, t, i);
    if (r != ZK_OK && result == ZK_OK) result = r;
  }
  pool_free(ctx, t->slots);
  eng_slots_init(t);
  pool_free(ctx, t);
  return result;
}

int eng_image_release(ZkEngineContext* ctx, ZkImageHandle* h) {
  if (!ctx || !ctx->globals || !h || h->kind == kImageReleased) return ZK_ERR_GENERAL;
  ZkEngineGlobals* g = ctx->globals;
  // No abort poll here: a release is how a stopped read gives back what it
  // made, and one that refused would leave the image without an owner.
  int result = ZK_OK;
  if (h->target) {
    if (h->kind == kImageTiled) {
      result = lay_mig_free(ctx, static_cast<TiledImage*>(h->target));
    } else if (!g->viewer || !g->viewer->document) {
      result = ZK_ERR_GENERAL;
    } else {
      result = lay_resource_release(ctx, &g->viewer->document->resources,
                                    static_cast<ResourceRef*>(h->target));
    }
  }
  h->target = nullptr;
  h->kind = kImageReleased;
  pool_free(ctx, h);
  return result == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int eng_range_init(ZkTextRange* r) {
  if (!r) return ZK_ERR_ARGUMENT;
  r->start = r->end = ZkTextEnd{kPositionUnset, nullptr, -1};
  return ZK_OK;
}

int eng_range_init_ex(ZkTextRangeEx* r) {
  if (!r) return ZK_ERR_ARGUMENT;
  r->start = r->end = ZkTextEnd{kPositionUnset, nullptr, -1};
  r->step = 20;
  r->word = 0;
  r->nodes = nullptr;
  r->extra = static_cast<int64_t>(0x00000000FFFFFFFFull);
  return ZK_OK;
}

ZkFlowCursor* eng_cursor_alloc(ZkEngineContext* ctx) { return alloc_record<ZkFlowCursor>(ctx); }

int eng_cursor_init(ZkFlowCursor* c) {
  if (!c) return ZK_ERR_GENERAL;
  c->block_offset = 0;
  c->position = -1;
  c->target = -1;
  c->block_index = -1;
  c->word = 0;
  c->word_b = 0;
  c->borrowed = 0;
  c->buffer = nullptr;
  c->entries = ZkPtrArray{nullptr, 0, 0, 1};
  c->extra = nullptr;
  return ZK_OK;
}

int eng_cursor_free(ZkEngineContext* ctx, ZkFlowCursor* c) {
  if (!ctx || !ctx->globals || !c) return ZK_ERR_GENERAL;
  pool_free(ctx, c->buffer);
  if (!c->borrowed && c->entries.count > 0 && c->entries.items[0]) {
    auto* first = static_cast<ObjCursorEntry*>(c->entries.items[0]);
    pool_free(ctx, first->extra);
    pool_free(ctx, first);
  }
  eng_ptrarray_free(ctx, &c->entries);
  pool_free(ctx, c);
  return ZK_OK;
}

int eng_byte_reader_init(ZkByteReader* r, const uint8_t* data, uint16_t tag, uint32_t length, uint8_t mode,
                         int32_t pos, int32_t limit, uint8_t sub) {
  if (!r) return ZK_ERR_ARGUMENT;
  *r = ZkByteReader{};
  r->data = data;
  r->tag = tag;
  r->length = length;
  r->mode = mode;
  r->pos = pos;
  r->limit = limit;
  r->sub = sub;
  return ZK_OK;
}

int eng_size_clamp(ZkEngineContext* ctx, int32_t size, int32_t, int32_t* out_a, int32_t* out_b) {
  if (size < 0 || !out_a || !out_b || !ctx || !ctx->globals || !ctx->globals->viewer ||
      !ctx->globals->viewer->document)
    return ZK_ERR_GENERAL;
  int32_t usable = size == 0 ? 1 : size > 255 ? 255 : size;
  *out_a = *out_b = usable;
  return ZK_OK;
}

int32_t eng_one() { return 1; }

ZkTextRange* eng_range_list_min(const ZkPtrArray* ranges) {
  ZkTextRange* best = nullptr;
  for (uint32_t i = 0; ranges && i < ranges->count; ++i) {
    auto* r = static_cast<ZkTextRange*>(ranges->items[i]);
    if (r && (!best || r->start.position <= best->start.position)) best = r;
  }
  return best;
}
