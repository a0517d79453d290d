// Section items: their life, geometry, entry tables and class bytes.
#include <climits>
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Entries that are not loaded all point at this one record.
struct Placeholder {
  uint8_t kind_flags;
} const g_placeholder{0};

constexpr uint32_t kTrimAge = 100;

ZkMemPool* pool_of(ZkEngineContext* ctx) {
  return &ctx->globals->pool;
}

void free_index(ZkEngineContext* ctx, SectionItem* item) {
  if (item->index) {
    eng_pool_free(pool_of(ctx), item->index);  // one block: pointers, then sizes
    item->index = nullptr;
  }
}

void free_entries(ZkEngineContext* ctx, SectionItem* item) {
  free_index(ctx, item);
  if (item->sub_entry_counts) eng_pool_free(pool_of(ctx), item->sub_entry_counts);
  if (item->class_codes) eng_pool_free(pool_of(ctx), item->class_codes);
  if (item->entries) eng_pool_free(pool_of(ctx), item->entries);
  item->sub_entry_counts = nullptr;
  item->class_codes = nullptr;
  item->entries = nullptr;
  item->entry_count = -1;
  item->sub_entry_total = 0;
  item->unit_total = 0;
}

bool loaded(const ItemEntry& e) {
  return e.record && e.record != doc_item_placeholder();
}

// Frees an entry's record; the entry holds the placeholder again.
int free_record(ZkEngineContext* ctx, ItemEntry& e) {
  auto* head = static_cast<ZkContentHeader*>(e.record);
  int done = ZK_OK;
  if (head->kind_flags & 0x01)
    done = eng_flow_free(ctx, reinterpret_cast<ZkFlowRecord*>(head));
  else if (head->kind_flags & 0x08)
    done = eng_object_free(ctx, reinterpret_cast<ZkObjectRecord*>(head));
  else if (head->kind_flags & 0x02)
    done = doc_search_page_free(ctx, reinterpret_cast<SearchPage*>(head));
  e.record = doc_item_placeholder();
  e.age = 0;
  return done == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int release_records(ZkEngineContext* ctx, SectionItem* item) {
  int r = ZK_OK;
  for (int32_t i = 0; item->entries && i < item->entry_count; ++i)
    if (loaded(item->entries[i]) && free_record(ctx, item->entries[i]) != ZK_OK) r = ZK_ERR_GENERAL;
  return r;
}

// A record someone still holds: a text flow with references, an object on a page.
bool held(const ItemEntry& e) {
  auto* head = static_cast<const ZkContentHeader*>(e.record);
  if (head->kind_flags & 0x01) return reinterpret_cast<const ZkFlowRecord*>(head)->refcount > 0;
  if (head->kind_flags & 0x08) return head->page_object != nullptr;
  return true;
}

bool in_range(const SectionItem* item, int64_t index) {
  return item && item->entries && index >= 0 && index < item->entry_count;
}

int32_t index_of(const SectionItem* item, const void* record) {
  for (int32_t i = 0; record && item && item->entries && i < item->entry_count; ++i)
    if (item->entries[i].record == record) return i;
  return -1;
}

}  // namespace

void* doc_item_placeholder() {
  return const_cast<Placeholder*>(&g_placeholder);
}

SectionItem* doc_item_alloc(ZkEngineContext* ctx) {
  return static_cast<SectionItem*>(eng_record_alloc(ctx, sizeof(SectionItem)));
}

int doc_item_init(ZkEngineContext*, SectionItem* item) {
  if (!item) return ZK_ERR_GENERAL;
  std::memset(static_cast<void*>(item), 0, sizeof *item);
  item->entry_count = -1;
  item->first_sequence = INT16_MIN;
  item->last_sequence = INT16_MIN;
  item->first_line = -1;
  item->last_line = -1;
  item->anim_step = -1;
  item->anim_count = -1;
  item->anim_timer = 0xFFFF;
  item->window_first = -1;
  item->window_last = -1;
  item->anchors.start.position = -1;
  item->anchors.end.position = -1;
  // Every section has its image header from the start: without one the
  // decode queue turns every picture of the section away.
  item->image_header = &item->own_image_header;
  // The first decodes that drain redraw what waited for them, as later ones do.
  return eng_decode_queue_init(&item->decode_queue) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int doc_item_init_rest(ZkEngineContext* ctx, SectionItem* item) {
  if (!ctx || !ctx->globals || !item || !item->document) return ZK_ERR_GENERAL;
  if (eng_selection_reset(ctx, &item->view) != ZK_OK) return ZK_ERR_GENERAL;
  return eng_range_init_ex(&item->selection) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int doc_item_free(ZkEngineContext* ctx, SectionItem* item) {
  if (!item) return ZK_OK;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  int r = ZK_OK;
  if (DocumentRecord* d = item->document) {
    for (uint32_t i = 0; i < d->media_list.count; ++i)
      if (doc_media_stop(ctx, static_cast<MediaNode*>(d->media_list.items[i])) != ZK_OK) r = ZK_ERR_GENERAL;
    if (doc_udt_save_notes(ctx, nullptr, 2) != ZK_OK) r = ZK_ERR_GENERAL;
  }
  doc_udt_item_release(ctx, item);
  if (release_records(ctx, item) != ZK_OK) r = ZK_ERR_GENERAL;
  free_entries(ctx, item);
  eng_ptrarray_free(ctx, &item->view.runs);
  eng_pool_free(pool_of(ctx), item->link_text);
  eng_pool_free(pool_of(ctx), item);
  return r;
}

int doc_item_prepare_plain(ZkEngineContext* ctx, DocumentRecord* document) {
  if (!ctx || !ctx->globals || !document) return ZK_ERR_GENERAL;
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  doc_udt_item_release(ctx, item);
  release_records(ctx, item);
  free_entries(ctx, item);
  return ZK_OK;
}

int doc_item_set_geometry(SectionItem* item, int16_t x, int16_t y, int16_t width, int16_t height) {
  if (!item) return ZK_ERR_GENERAL;
  item->x = x;
  item->y = y;
  item->width = width;
  item->height = height;
  // Ten widths, then ten heights; modes 0, 3, 5 and 8 see them exchanged.
  for (int mode = 0; mode < 10; ++mode) {
    bool exchanged = mode == 0 || mode == 3 || mode == 5 || mode == 8;
    item->page_sizes[mode] = exchanged ? height : width;
    item->page_sizes[10 + mode] = exchanged ? width : height;
  }
  return ZK_OK;
}

int doc_item_entries_alloc(ZkEngineContext* ctx, SectionItem* item, int32_t count) {
  if (!ctx || !ctx->globals || !item || count <= 0) return ZK_ERR_GENERAL;
  if (int64_t(count) * int64_t(sizeof(ItemEntry)) > UINT32_MAX) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  auto* entries =
      static_cast<ItemEntry*>(eng_record_alloc(ctx, static_cast<uint32_t>(count) * sizeof(ItemEntry)));
  auto* classes = static_cast<uint8_t*>(eng_record_alloc(ctx, static_cast<uint32_t>(count)));
  if (!entries || !classes) {
    if (entries) eng_pool_free(pool_of(ctx), entries);
    if (classes) eng_pool_free(pool_of(ctx), classes);
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  release_records(ctx, item);
  free_entries(ctx, item);
  for (int32_t i = 0; i < count; ++i) {
    entries[i] = ItemEntry{};
    entries[i].record = doc_item_placeholder();
    entries[i].index = static_cast<uint32_t>(i);
    entries[i].start = -1;
  }
  std::memset(classes, 0, static_cast<size_t>(count));
  item->entries = entries;
  item->class_codes = classes;
  item->entry_count = count;
  return ZK_OK;
}

int doc_char_class_at(const SectionItem* item, int32_t index, uint8_t* out) {
  if (!item || !out || index < 0) return ZK_ERR_GENERAL;
  if (!item->class_codes) {
    *out = 255;
    return ZK_OK;
  }
  if (index >= item->entry_count) return ZK_ERR_GENERAL;
  *out = item->class_codes[index] & 0x3F;
  return ZK_OK;
}

// Without kind bytes the page's record tells: a record of kind 2 is 1, one
// of kind 1 is 0, anything else 0xFF.
int doc_item_page_kind(ZkEngineContext* ctx, SectionItem* item, uint32_t page, uint8_t* out) {
  if (!item || !out || !in_range(item, page)) return ZK_ERR_GENERAL;
  if (item->class_codes) {
    *out = item->class_codes[page] & 0x3F;
    return ZK_OK;
  }
  const ZkContentHeader* record = doc_item_entry_record(ctx, item, page);
  if (!record) return ZK_ERR_GENERAL;
  *out = record->kind_flags == 2 ? 1 : record->kind_flags == 1 ? 0 : 0xFF;
  return ZK_OK;
}

void* doc_item_entry_get(SectionItem* item, uint32_t index) {
  return in_range(item, index) ? item->entries[index].record : nullptr;
}

ZkContentHeader* doc_item_entry_record(ZkEngineContext* ctx, SectionItem* item, uint32_t index) {
  if (!ctx || !ctx->globals || !in_range(item, index)) return nullptr;
  ItemEntry& e = item->entries[index];
  if (!loaded(e)) {
    ZkContentHeader* record = nullptr;
    int r = obj_page_object_create(ctx, item, index, &record);
    if (r != ZK_OK || !record) {
      if (ctx->globals->viewer) ctx->globals->viewer->abort_status = r != ZK_OK ? r : ZK_ERR_GENERAL;
      return nullptr;
    }
    e.record = record;
  }
  if (e.age < UINT32_MAX) ++e.age;
  return static_cast<ZkContentHeader*>(e.record);
}

int doc_item_entry_id(ZkEngineContext*, SectionItem* item, uint32_t index, uint32_t* out) {
  if (!out || !in_range(item, index) || !loaded(item->entries[index])) return ZK_ERR_GENERAL;
  *out = item->entries[index].id;
  return ZK_OK;
}

ZkContentHeader* doc_item_find_by_id(ZkEngineContext* ctx, SectionItem* item, uint32_t id) {
  if (!item || !item->entries) return nullptr;
  if (id == 0 && (!item->document || item->document->content_kind != 2)) return nullptr;
  for (int32_t i = 0; i < item->entry_count; ++i)
    if (item->entries[i].id == id) return doc_item_entry_record(ctx, item, static_cast<uint32_t>(i));
  return nullptr;
}

int doc_flow_entry_index(ZkEngineContext*, SectionItem* item, const ZkContentHeader* flow, uint32_t* out) {
  int32_t i = index_of(item, flow);
  if (i < 0 || !out) return ZK_ERR_GENERAL;
  *out = static_cast<uint32_t>(i);
  return ZK_OK;
}

int doc_flow_entry_start(ZkEngineContext*, SectionItem* item, const ZkContentHeader* flow, uint32_t* out) {
  int32_t i = index_of(item, flow);
  if (i < 0 || !out) return ZK_ERR_GENERAL;
  *out = static_cast<uint32_t>(item->entries[i].start);
  return ZK_OK;
}

int doc_item_next_record(ZkEngineContext* ctx, SectionItem* item, const ZkContentHeader* record,
                         ZkContentHeader** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  int32_t i = index_of(item, record);
  if (i < 0) return ZK_ERR_GENERAL;
  if (i + 1 >= item->entry_count) return ZK_OK;
  *out = doc_item_entry_record(ctx, item, static_cast<uint32_t>(i + 1));
  return *out ? ZK_OK : ZK_ERR_GENERAL;
}

int doc_item_prev_record(ZkEngineContext* ctx, SectionItem* item, const ZkContentHeader* record,
                         ZkContentHeader** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  int32_t i = index_of(item, record);
  if (i < 0) return ZK_ERR_GENERAL;
  if (i == 0) return ZK_OK;
  *out = doc_item_entry_record(ctx, item, static_cast<uint32_t>(i - 1));
  return *out ? ZK_OK : ZK_ERR_GENERAL;
}

int doc_item_trim(ZkEngineContext* ctx, SectionItem* item) {
  if (!ctx || !ctx->globals || !item) return ZK_ERR_GENERAL;
  // Entries age by their accesses; a record no holder keeps goes once the
  // busiest has been read 100 times and it fell to 1.
  uint32_t busiest = 0;
  for (int32_t i = 0; item->entries && i < item->entry_count; ++i) {
    const ItemEntry& e = item->entries[i];
    if (loaded(e) && !held(e) && e.age > busiest) busiest = e.age;
  }
  if (busiest < kTrimAge) return ZK_OK;
  int r = ZK_OK;
  for (int32_t i = 0; i < item->entry_count; ++i) {
    ItemEntry& e = item->entries[i];
    if (!loaded(e) || held(e)) continue;
    if (e.age > 0) --e.age;
    if (e.age <= 1 && free_record(ctx, e) != ZK_OK) r = ZK_ERR_GENERAL;
  }
  return r;
}

int doc_item_release_all(ZkEngineContext* ctx, SectionItem* item) {
  if (!ctx || !ctx->globals || !item) return ZK_ERR_GENERAL;
  int r = doc_media_host_stop(ctx);
  // A record someone still holds stays: freeing it would leave them dangling.
  for (int32_t i = 0; item->entries && i < item->entry_count; ++i) {
    ItemEntry& e = item->entries[i];
    if (loaded(e) && !held(e) && free_record(ctx, e) != ZK_OK) r = ZK_ERR_GENERAL;
  }
  return r;
}

int doc_item_insets(ZkEngineContext* ctx, SectionItem* item) {
  if (!ctx || !ctx->globals || !item) return ZK_ERR_GENERAL;
  // No drawing settings reach the engine: every side takes the default
  // text metric.
  FontRecord metric;
  if (eng_font_desc_init(ctx, &metric) != ZK_OK) return ZK_ERR_GENERAL;
  for (int16_t& inset : item->inset_box) inset = metric.metrics[0];
  return ZK_OK;
}

int doc_item_page_size(const SectionItem* item, int32_t page, int32_t* out_width, int32_t* out_height) {
  if (!item || !out_width || !out_height) return ZK_ERR_GENERAL;
  const auto* flow = static_cast<const ZkContentHeader*>(item->flow);
  int32_t w = item->page_width, h = item->page_height;
  if (flow && !(flow->kind_flags & 0x01)) {
    // Fixed pages read the size of their writing mode.
    if (page < 0 || page >= 10) return ZK_ERR_GENERAL;
    w = item->page_sizes[page];
    h = item->page_sizes[10 + page];
  }
  const int64_t inner = int64_t{h} - item->inset_box[2] - item->inset_box[3];
  *out_width = w;
  *out_height = inner > 0 ? static_cast<int32_t>(inner) : 0;
  return ZK_OK;
}

int doc_item_tag_bit1(DocumentRecord* document, int32_t* out) {
  if (!document || !out) return ZK_ERR_GENERAL;
  bool has = document->items && document->current_index >= 0 && document->current_index < document->item_count;
  SectionItem* item = has ? document->items[document->current_index] : nullptr;
  auto* flow = item ? static_cast<const ZkContentHeader*>(item->flow) : nullptr;
  if (!flow) return ZK_ERR_GENERAL;
  *out = (flow->kind_flags & 0x02) ? 1 : 0;
  return ZK_OK;
}
