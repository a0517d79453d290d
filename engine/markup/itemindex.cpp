// The sub-entry index of a section item: how many sub-entries each entry
// has and their sizes, kept while the section has at most 99 of them.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

constexpr int32_t kIndexedMost = 99;
constexpr uint32_t kPageUnits = 1024;

ZkMemPool* pool_of(ZkEngineContext* ctx) {
  return &ctx->globals->pool;
}

void drop_index(ZkEngineContext* ctx, SectionItem* item) {
  if (item->index) eng_pool_free(pool_of(ctx), item->index);
  item->index = nullptr;
}

void empty_fields(ZkEngineContext* ctx, SectionItem* item) {
  drop_index(ctx, item);
  if (item->sub_entry_counts) eng_pool_free(pool_of(ctx), item->sub_entry_counts);
  item->sub_entry_counts = nullptr;
  item->sub_entry_total = 0;
  item->unit_total = 0;
}

// The sub-entries of one entry: a text flow has one per block, sized by
// its known block ends (a block not measured yet counts as a page); a page
// or an object is one sub-entry of 1,024 units. sizes may be null (count
// only). -255 for a class the index does not know or a record that fails.
int entry_sub_entries(ZkEngineContext* ctx, SectionItem* item, int32_t index, uint32_t* sizes, uint32_t room,
                      uint32_t* out_count, uint64_t* out_units) {
  uint8_t cls = 255;
  if (doc_char_class_at(item, index, &cls) != ZK_OK) return ZK_ERR_GENERAL;
  *out_count = 1;
  *out_units = kPageUnits;
  if (cls == 2 || cls == 3 || cls == 5) {
    if (sizes && room) sizes[0] = kPageUnits;
    return ZK_OK;
  }
  if (cls != 0 && cls != 1 && cls != 4) return ZK_ERR_GENERAL;
  ZkContentHeader* record = doc_item_entry_record(ctx, item, static_cast<uint32_t>(index));
  if (!record) return ZK_ERR_GENERAL;
  if (!(record->kind_flags & 0x01)) {
    if (sizes && room) sizes[0] = kPageUnits;
    return ZK_OK;
  }
  const auto* flow = reinterpret_cast<const ZkFlowRecord*>(record);
  if (flow->block_count == 0) {
    if (sizes && room) sizes[0] = kPageUnits;
    return ZK_OK;
  }
  *out_count = flow->block_count;
  *out_units = 0;
  int64_t before = 0;
  for (uint32_t k = 0; k < flow->block_count; ++k) {
    const int64_t end = flow->block_ends ? flow->block_ends[k] : 0;
    const int64_t size = end > before ? end - before : kPageUnits;
    if (end > before) before = end;
    *out_units += static_cast<uint64_t>(size);
    if (sizes && k < room) sizes[k] = static_cast<uint32_t>(size > UINT32_MAX ? UINT32_MAX : size);
  }
  return ZK_OK;
}

// The index block: one pointer per entry, then room for the sizes
// (count x 12 + 396 bytes).
uint32_t** index_block(ZkEngineContext* ctx, int32_t count, uint32_t** out_sizes, uint32_t* out_room) {
  const uint64_t bytes = uint64_t(count) * 12 + 396;
  if (bytes > UINT32_MAX) return nullptr;
  auto* block = static_cast<uint8_t*>(eng_record_alloc(ctx, static_cast<uint32_t>(bytes)));
  if (!block) return nullptr;
  *out_sizes = reinterpret_cast<uint32_t*>(block + uint64_t(count) * sizeof(uint32_t*));
  *out_room = static_cast<uint32_t>((bytes - uint64_t(count) * sizeof(uint32_t*)) / sizeof(uint32_t));
  return reinterpret_cast<uint32_t**>(block);
}

int start(ZkEngineContext* ctx, SectionItem* item) {
  if (!ctx || !ctx->globals || !item) return ZK_ERR_GENERAL;
  empty_fields(ctx, item);
  if (item->entry_count <= 0 || !item->entries) return 1;  // nothing to index
  item->sub_entry_counts =
      static_cast<uint16_t*>(eng_record_alloc(ctx, static_cast<uint32_t>(item->entry_count) * sizeof(uint16_t)));
  if (!item->sub_entry_counts) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

int finish(ZkEngineContext* ctx, SectionItem* item, int r) {
  if (r != ZK_OK) drop_index(ctx, item);
  return r;
}

void add_totals(SectionItem* item, int32_t i, uint32_t n, uint64_t units) {
  item->sub_entry_counts[i] = static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
  const int64_t total = int64_t{item->sub_entry_total} + n;
  item->sub_entry_total = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
  const uint64_t all = uint64_t(item->unit_total > 0 ? item->unit_total : 0) + units;
  item->unit_total = all > INT32_MAX ? INT32_MAX : static_cast<int32_t>(all);
}

// One pass over the entries: summing the totals when counting (an index
// is dropped once they pass 99), and filling the sizes while there is one.
int walk(ZkEngineContext* ctx, SectionItem* item, bool count, uint32_t* sizes, uint32_t room) {
  uint32_t used = 0;
  for (int32_t i = 0; i < item->entry_count; ++i) {
    uint32_t n = 0;
    uint64_t units = 0;
    if (entry_sub_entries(ctx, item, i, item->index ? sizes + used : nullptr, item->index ? room - used : 0, &n,
                          &units) != ZK_OK)
      return ZK_ERR_GENERAL;
    if (count) {
      add_totals(item, i, n, units);
      if (item->index && item->sub_entry_total > kIndexedMost) drop_index(ctx, item);
    }
    if (item->index) {
      item->index[i] = sizes + used;
      used += n;
    }
  }
  return ZK_OK;
}

int attach_index(ZkEngineContext* ctx, SectionItem* item, uint32_t** sizes, uint32_t* room) {
  item->index = index_block(ctx, item->entry_count, sizes, room);
  if (item->index) return ZK_OK;
  ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return ZK_ERR_GENERAL;
}

}  // namespace

int doc_item_build_index(ZkEngineContext* ctx, SectionItem* item) {
  int r = start(ctx, item);
  if (r != ZK_OK) return r == 1 ? ZK_OK : r;
  uint32_t* sizes = nullptr;
  uint32_t room = 0;
  if (attach_index(ctx, item, &sizes, &room) != ZK_OK) return ZK_ERR_GENERAL;
  return finish(ctx, item, walk(ctx, item, true, sizes, room));
}

int doc_item_build_index_counted(ZkEngineContext* ctx, SectionItem* item) {
  int r = start(ctx, item);
  if (r != ZK_OK) return r == 1 ? ZK_OK : r;
  r = walk(ctx, item, true, nullptr, 0);
  if (r != ZK_OK || item->sub_entry_total > kIndexedMost) return finish(ctx, item, r);
  uint32_t* sizes = nullptr;
  uint32_t room = 0;
  if (attach_index(ctx, item, &sizes, &room) != ZK_OK) return ZK_ERR_GENERAL;
  return finish(ctx, item, walk(ctx, item, false, sizes, room));
}
