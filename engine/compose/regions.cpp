// Region records of flows, their tables and the lookups over them.
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"

namespace {

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

template <typename T>
T* alloc_record(ZkEngineContext* ctx) {
  return static_cast<T*>(eng_record_alloc(ctx, sizeof(T)));
}

// Overwrites the record without releasing anything it points to. Both scales start at one to one.
void init_common(RegionRecord* r) {
  *r = RegionRecord{};
  r->scale_a = ZkRatio{1, 1};
  r->scale_b = ZkRatio{1, 1};
}

// The flow keeps its table as an untyped pointer that may be null, so callers test the result.
const RegionTable* table_of(const ZkFlowRecord* f) { return static_cast<const RegionTable*>(f->region_table); }

}  // namespace

// The fields are left to a later init call; only lay_region_table_alloc resets its record at once.
RegionRecord* lay_region_alloc(ZkEngineContext* ctx) { return alloc_record<RegionRecord>(ctx); }

int lay_region_init(ZkEngineContext*, RegionRecord* record) { return lay_region_init_alt(record); }

int lay_region_init_alt(RegionRecord* record) {
  if (!record) return ZK_ERR_GENERAL;
  init_common(record);
  return ZK_OK;
}

// Meant for a plain region: a text region's background is not released here, so that kind goes
// through lay_text_region_free.
int lay_region_discard(ZkEngineContext* ctx, RegionRecord* record) {
  if (!ctx || !ctx->globals || !record) return ZK_ERR_GENERAL;
  init_common(record);
  eng_pool_free(pool_of(ctx), record);
  return ZK_OK;
}

TextRegionRecord* lay_text_region_alloc(ZkEngineContext* ctx) { return alloc_record<TextRegionRecord>(ctx); }

// Kind 1 is how lay_region_table_free recognises a text region. An old background pointer is
// overwritten, not freed, so use this on a fresh record.
int lay_text_region_init(ZkEngineContext*, TextRegionRecord* record) {
  if (!record) return ZK_ERR_GENERAL;
  init_common(&record->base);
  record->base.kind = 1;
  record->background = nullptr;
  return ZK_OK;
}

// Releases what the record owns but keeps the record, so the table can share this step.
int lay_text_region_clear(ZkEngineContext* ctx, TextRegionRecord* record) {
  if (!ctx || !ctx->globals || !record) return ZK_ERR_GENERAL;
  eng_pool_free(pool_of(ctx), record->background);
  record->background = nullptr;
  return ZK_OK;
}

int lay_text_region_free(ZkEngineContext* ctx, TextRegionRecord* record) {
  if (lay_text_region_clear(ctx, record) != ZK_OK) return ZK_ERR_GENERAL;
  eng_pool_free(pool_of(ctx), record);
  return ZK_OK;
}

RegionTable* lay_region_table_alloc(ZkEngineContext* ctx) {
  RegionTable* t = alloc_record<RegionTable>(ctx);
  if (t) *t = RegionTable{};
  return t;
}

int lay_region_table_free(ZkEngineContext* ctx, RegionTable* table) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (!table) return ZK_OK;
  for (uint32_t i = 0; i < table->records.count; ++i) {
    auto* r = static_cast<RegionRecord*>(table->records.items[i]);
    if (!r) continue;
    // The cast relies on the common part being the start of a text region. The background must go
    // before the record that points to it.
    if (r->kind == 1) lay_text_region_clear(ctx, reinterpret_cast<TextRegionRecord*>(r));
    eng_pool_free(pool_of(ctx), r);
  }
  eng_ptrarray_free(ctx, &table->records);
  eng_pool_free(pool_of(ctx), table);
  return ZK_OK;
}

int lay_layout_free(ZkEngineContext* ctx, ZkLayoutTable* layout) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (!layout) return ZK_OK;
  // If the regions can't be dropped, the layout is left allocated and still belongs to the caller.
  if (eng_layout_drop_regions(ctx, layout) != ZK_OK) return ZK_ERR_GENERAL;
  eng_ptrarray_free(ctx, &layout->regions);
  eng_pool_free(pool_of(ctx), layout);
  return ZK_OK;
}

int lay_region_at_point(ZkEngineContext*, const ZkFlowRecord* flow, uint32_t point, int32_t* out) {
  if (!flow || !out || !(flow->header.kind_flags & 1) || !table_of(flow)) return ZK_ERR_GENERAL;
  const RegionTable* t = table_of(flow);
  // The point packs two signed 16-bit values: 0xFFFE0005 gives 5 from the low half and -2 from the
  // high half.
  int32_t in = static_cast<int16_t>(point & 0xFFFF), bl = static_cast<int16_t>(point >> 16);
  *out = -1;
  for (uint32_t i = 0; i < t->records.count; ++i) {
    auto* r = static_cast<const RegionRecord*>(t->records.items[i]);
    if (!r) return ZK_ERR_GENERAL;
    // Box edges count as inside, and where boxes overlap the lowest index wins. A miss is still a
    // success, with -1 as the answer.
    if (in >= r->box[0] && in <= r->box[2] && bl >= r->box[1] && bl <= r->box[3]) {
      *out = static_cast<int32_t>(i);
      return ZK_OK;
    }
  }
  return ZK_OK;
}

// The answer is a flag, 1 or 0, not an index. A flow without a table counts as not found, whereas
// lay_region_at_point fails on it.
int lay_region_find_by_kind(ZkEngineContext*, const ZkFlowRecord* flow, uint8_t kind, uint32_t* out) {
  if (!flow || !out) return ZK_ERR_GENERAL;
  *out = 0;
  const RegionTable* t = table_of(flow);
  if (!(flow->header.kind_flags & 1) || !t) return ZK_OK;
  for (uint32_t i = 0; i < t->records.count; ++i) {
    auto* r = static_cast<const RegionRecord*>(t->records.items[i]);
    if (!r) return ZK_ERR_GENERAL;
    if (r->kind == kind) return *out = 1, ZK_OK;
  }
  return ZK_OK;
}
