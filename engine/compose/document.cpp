// The document record: the open book of a viewer with the lists and caches
// that live as long as the book.
#include <algorithm>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"

namespace {

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

void pool_free(ZkEngineContext* ctx, void* p) {
  if (p) eng_pool_free(pool_of(ctx), p);
}

// Keeps the first failure of a teardown that goes on past it.
struct FirstError {
  int value = ZK_OK;
  void operator()(int r) {
    if (value == ZK_OK && r != ZK_OK) value = r;
  }
};

// Frees the pool blocks an array holds, then its slots.
void free_blocks(ZkEngineContext* ctx, ZkPtrArray* a) {
  for (uint32_t i = 0; a->items && i < a->count; ++i) pool_free(ctx, a->items[i]);
  eng_ptrarray_free(ctx, a);
}

// The open search's text buffer goes with the lists of step 7, the state
// itself at the end; a search left open at close must not leak either.
void free_search_buffer(ZkEngineContext* ctx, DocumentRecord* d) {
  auto* s = static_cast<SearchState*>(d->search_state);
  auto* b = s ? static_cast<SearchTextBuffer*>(s->text_buffer) : nullptr;
  if (!b) return;
  pool_free(ctx, b->text);
  pool_free(ctx, b->chars);
  pool_free(ctx, b);
  s->text_buffer = nullptr;
}

void free_search_state(ZkEngineContext* ctx, DocumentRecord* d) {
  auto* s = static_cast<SearchState*>(d->search_state);
  if (!s) return;
  free_search_buffer(ctx, d);
  pool_free(ctx, s->key);
  pool_free(ctx, s);
  d->search_state = nullptr;
}

// The document owns its jump targets and their names (pool blocks).
void free_jump_targets(ZkEngineContext* ctx, DocumentRecord* d) {
  for (uint32_t i = 0; d->jump_targets.items && i < d->jump_targets.count; ++i) {
    auto* t = static_cast<DocJumpTarget*>(d->jump_targets.items[i]);
    if (!t) continue;
    pool_free(ctx, const_cast<char*>(t->name));
    pool_free(ctx, t);
  }
  eng_ptrarray_free(ctx, &d->jump_targets);
  d->jump_count = 0;
}

}  // namespace

DocumentRecord* lay_doc_alloc(ZkEngineContext* ctx) {
  auto* d = static_cast<DocumentRecord*>(eng_record_alloc(ctx, sizeof(DocumentRecord)));
  if (d) d->alloc_mark = 0;
  return d;
}

int lay_doc_init(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !d) return ZK_ERR_GENERAL;
  eng_memset(d, 0, sizeof *d);
  d->items = d->item_slot;
  d->current_index = -1;
  d->content_handle = -1;
  if (lay_list_init(&d->fonts) != ZK_OK || lay_list_init_res(&d->resources) != ZK_OK ||
      eng_list_init(&d->element_list) != ZK_OK || lay_list_init_para(&d->para_cache) != ZK_OK)
    return ZK_ERR_GENERAL;
  d->limit_word = 256;
  lay_buf_init(&d->buffer);
  d->display_flags = 255;
  d->teardown_mark = 1;
  d->display_mode = 1;
  d->page_object_param = 215;
  d->region_default_a = 25;
  d->region_default_b = 40;
  d->frame_interval = 50;
  d->default_size_class = 9;
  d->pair_a = d->pair_b = 1;
  struct Reserve {
    ZkPtrArray* array;
    uint32_t capacity;
    uint16_t step;
  } const reserves[] = {{&d->entries, 1, 1},   {&d->page_objects, 20, 20}, {&d->user_links, 3, 3},
                        {&d->entry_list_b, 1, 1}, {&d->user_data, 3, 3},  {&d->range_list_a, 5, 5},
                        {&d->range_list_b, 5, 5}};
  for (const Reserve& r : reserves)
    if (eng_ptrarray_init(ctx, r.array, r.capacity, r.step) != ZK_OK) return ZK_ERR_LAYOUT_STEP;
  return ZK_OK;
}

int lay_doc_add_item(DocumentRecord* d, SectionItem* item) {
  if (!d || !item || d->item_count != 0) return ZK_ERR_GENERAL;
  d->items = d->item_slot;
  d->item_slot[0] = item;
  d->current_index = 0;
  d->item_count = 1;
  return ZK_OK;
}

DocumentRecord* lay_doc_create(ZkEngineContext* ctx) {
  DocumentRecord* d = lay_doc_alloc(ctx);
  if (!d) return nullptr;
  ViewerRecord* viewer = ctx->globals->viewer;
  DocumentRecord* previous = viewer ? viewer->document : nullptr;
  // What was made goes back with the record when a step fails.
  auto fail = [&]() -> DocumentRecord* {
    lay_doc_destroy(ctx, d);
    lay_doc_free_block(ctx, d);
    if (viewer) viewer->document = previous;
    return nullptr;
  };
  if (lay_doc_init(ctx, d) != ZK_OK) return fail();
  if (viewer) viewer->document = d;
  d->style = eng_settings_alloc(ctx);
  if (!d->style || eng_settings_init(ctx, d->style) != ZK_OK) return fail();
  SectionItem* item = doc_item_alloc(ctx);
  if (!item) return fail();
  if (doc_item_init(ctx, item) != ZK_OK) {
    doc_item_free(ctx, item);
    return fail();
  }
  item->document = d;
  if (lay_doc_add_item(d, item) != ZK_OK) {
    doc_item_free(ctx, item);
    return fail();
  }
  if (doc_item_init_rest(ctx, item) != ZK_OK) return fail();
  d->content_handle = -1;
  d->file = 0;
  d->spare_ptr = nullptr;
  d->search_key = doc_search_page_new(ctx);
  if (!d->search_key || doc_search_page_init(ctx, d->search_key) != ZK_OK) return fail();
  d->placement = lay_placement_settings_alloc(ctx);
  if (!d->placement || lay_placement_settings_init(d->placement) != ZK_OK) return fail();
  // The objects the host shows over the pages of this book.
  d->host_objects = lay_objects_alloc(ctx);
  if (!d->host_objects || lay_objects_init(ctx, d->host_objects) != ZK_OK) return fail();
  return d;
}

int lay_doc_destroy(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!d) return ZK_OK;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  FirstError first;
  // For good: a drawing during the teardown must not start the ticker again.
  first(obj_scroll_timer_stop(ctx, d, 1));
  first(cmd_timers_reset(ctx));
  // The list of started media objects; the objects go with their lines.
  first(eng_ptrarray_free(ctx, &d->media_list));
  // A binary book's page tables hang on the items: they go first.
  obj_book_data_free(ctx, d);
  d->book_data = nullptr;
  if (d->charsets == d->declared_charsets) d->charsets = nullptr;
  pool_free(ctx, d->declared_charsets);
  d->declared_charsets = nullptr;
  eng_meta_free(ctx, d->metadata);
  d->metadata = nullptr;
  if (d->items && d->item_count > 0 && d->items[0]) {
    // An image book hangs on the item; the item's own release does not know it.
    bvf_ib_close(ctx, d->items[0]);
    first(doc_item_free(ctx, d->items[0]));
    d->items[0] = nullptr;
  }
  d->item_count = 0;
  d->current_index = -1;
  // The binary book's open files, once no page flow reads them.
  first(obj_file_remove_all(ctx, &d->book_files));
  first(eng_ptrarray_free(ctx, &d->book_files));
  bvf_db_state_free(ctx, d);
  if (d->local_image) lay_resource_unref(ctx, d->local_image, nullptr);
  d->local_image = nullptr;
  if (d->owns_base_size) pool_free(ctx, d->base_size);
  if (d->owns_base_size) d->base_size = nullptr;
  d->owns_base_size = 0;
  pool_free(ctx, d->profile);
  d->profile = nullptr;
  // The flow book's profile as its open read it.
  if (d->header_profile) eng_profile_free(ctx, d->header_profile);
  pool_free(ctx, d->header_profile);
  d->header_profile = nullptr;
  // The setting record is the profile's; a list it names is not ours.
  pool_free(ctx, d->setting_record);
  d->setting_record = nullptr;
  if (d->page_objects_index) {
    free_blocks(ctx, d->page_objects_index);
    pool_free(ctx, d->page_objects_index);
    d->page_objects_index = nullptr;
  }
  pool_free(ctx, d->title_text);
  d->title_text = nullptr;
  if (d->navigation) first(lay_navrec_free(ctx, d->navigation));
  d->navigation = nullptr;
  first(lay_list_free_nodes(ctx, &d->fonts));
  first(eng_list_free(ctx, &d->element_list));
  first(lay_para_cache_free(ctx, &d->para_cache));
  // Entry references hold images of the resource list: they go first.
  first(eng_entry_refs_free_all(ctx, d));
  // The background is usually listed too: its reference goes before the list does.
  if (d->background_resource) first(lay_resource_release(ctx, &d->resources, d->background_resource));
  d->background_resource = nullptr;
  first(lay_resources_free_all(ctx, &d->resources, 0));
  pool_free(ctx, d->named_values);
  d->named_values = nullptr;
  // The reader's side files: the document's variables and pending note
  // deletions, and the two optional values of the viewer settings.
  first(obj_named_list_free(ctx, d->udt_variables));
  d->udt_variables = nullptr;
  for (uint32_t i = 0; d->udt_pending.items && i < d->udt_pending.count; ++i)
    doc_udt_pending_free(ctx, static_cast<UdtPending*>(d->udt_pending.items[i]));
  eng_ptrarray_free(ctx, &d->udt_pending);
  pool_free(ctx, d->viewer_settings.option_a);
  pool_free(ctx, d->viewer_settings.option_b);
  d->viewer_settings.option_a = d->viewer_settings.option_b = nullptr;
  for (uint32_t i = 0; d->entries.items && i < d->entries.count; ++i)
    first(lay_entry16_free(ctx, static_cast<Entry16*>(d->entries.items[i])));
  eng_ptrarray_free(ctx, &d->entries);
  d->entry_count = 0;
  free_search_buffer(ctx, d);
  pool_free(ctx, d->buffer.data);
  lay_buf_init(&d->buffer);
  for (uint32_t i = 0; d->page_objects.items && i < d->page_objects.count; ++i)
    if (d->page_objects.items[i]) first(obj_page_object_release(ctx, d->page_objects.items[i]));
  eng_ptrarray_free(ctx, &d->page_objects);
  eng_ptrarray_free(ctx, &d->entry_list_b);
  free_blocks(ctx, &d->user_data);
  free_blocks(ctx, &d->user_links);
  d->user_link_count = 0;
  // The host's objects go with the page they were shown over.
  if (d->host_objects) first(lay_objects_free(ctx, d->host_objects));
  d->host_objects = nullptr;
  if (d->file != 0) first(xsw_file_close(d->file) == 0 ? ZK_OK : ZK_ERR_GENERAL);
  d->file = 0;
  first(lay_history_free(ctx, &d->history));
  first(eng_settings_free(ctx, d->style));
  d->style = nullptr;
  pool_free(ctx, d->path);
  d->path = nullptr;
  d->teardown_mark = 1;
  free_search_state(ctx, d);
  if (d->search_key) first(doc_search_page_free(ctx, d->search_key));
  d->search_key = nullptr;
  first(lay_placement_settings_free(ctx, d->placement));
  d->placement = nullptr;
  for (void*& p : d->owned_ptrs) pool_free(ctx, p), p = nullptr;
  d->owned_count = 0;
  pool_free(ctx, d->owned_ptr_b);
  pool_free(ctx, d->owned_text_a);
  pool_free(ctx, d->owned_text_b);
  d->owned_ptr_b = d->owned_text_a = d->owned_text_b = nullptr;
  free_blocks(ctx, &d->range_list_a);
  free_blocks(ctx, &d->range_list_b);
  if (d->background_resource) first(lay_resource_release(ctx, &d->resources, d->background_resource));
  d->background_resource = nullptr;
  pool_free(ctx, d->style_text);
  d->style_text = nullptr;
  pool_free(ctx, d->aux_record);
  d->aux_record = nullptr;
  free_jump_targets(ctx, d);
  d->word_f = 0;
  return first.value;
}

int lay_doc_free_block(ZkEngineContext* ctx, DocumentRecord* d) {
  if (d && ctx && ctx->globals) eng_pool_free(pool_of(ctx), d);
  return ZK_OK;
}

int lay_doc_add_entry16(ZkEngineContext* ctx, DocumentRecord* d, Entry16* entry) {
  if (!d || !entry) return ZK_ERR_GENERAL;
  if (eng_array_append(ctx, &d->entries, entry) != ZK_OK) return ZK_ERR_LAYOUT_STEP;
  ++d->entry_count;
  return ZK_OK;
}

int lay_doc_reserve_entries(ZkEngineContext* ctx, DocumentRecord* d, uint32_t n) {
  if (!d) return ZK_ERR_GENERAL;
  if (d->entries.capacity >= n) return ZK_OK;
  return eng_array_reserve(ctx, &d->entries, n) == ZK_OK ? ZK_OK : ZK_ERR_NO_MEMORY;
}

int lay_doc_fit_size(DocumentRecord* d, const int32_t* size, int keep_aspect, int32_t* out) {
  if (!d || !size || !out || !d->items || d->current_index < 0 || d->current_index >= d->item_count ||
      !d->items[d->current_index] || d->writing_mode > 9)
    return ZK_ERR_GENERAL;
  int64_t w = size[0], h = size[1];
  if (w <= 0 || h <= 0) return ZK_ERR_GENERAL;
  const SectionItem* item = d->items[d->current_index];
  int64_t pw = item->page_sizes[d->writing_mode], ph = item->page_sizes[10 + d->writing_mode];
  int64_t dw = d->design_width, dh = d->design_height;
  if (dw > 0 && dh > 0 && (pw < dw || ph < dh)) {
    if (keep_aspect) {
      int64_t m = w > h ? w : h;
      int64_t k = std::min(pw * m / dw, ph * m / dh);
      w = w * k / m;
      h = h * k / m;
    } else {
      int64_t rw = (pw * 2000 + dw) / (2 * dw), rh = (ph * 2000 + dh) / (2 * dh);
      int64_t r = std::min(rw, rh);
      w = (w * r + 500) / 1000;
      h = (h * r + 500) / 1000;
    }
  }
  out[0] = static_cast<int32_t>(w < 1 ? 1 : w);
  out[1] = static_cast<int32_t>(h < 1 ? 1 : h);
  return ZK_OK;
}

int lay_list_init(ZkList* list) { return list ? eng_list_init(list) : ZK_ERR_GENERAL; }
int lay_list_init_res(ZkList* list) { return lay_list_init(list); }
int lay_list_init_para(ZkList* list) { return lay_list_init(list); }

int lay_list_free_nodes(ZkEngineContext* ctx, ZkList* list) {
  if (!list) return ZK_ERR_GENERAL;
  return eng_list_free(ctx, list) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int lay_resources_free_all(ZkEngineContext* ctx, ZkList* list, int keep_linked) {
  if (!ctx || !ctx->globals || !list) return ZK_ERR_GENERAL;
  int r = ZK_OK;
  for (ZkListNode* n = list->head; n; n = n->next) {
    auto* res = static_cast<ResourceRef*>(n->data);
    if (!res) continue;
    // Every holder goes with the list, and every base is freed by this walk
    // itself: releasing it through a derived reference would free it twice.
    res->refcount = 0;
    if (!keep_linked) res->base = nullptr;
    if (lay_resource_free(ctx, res, keep_linked) != ZK_OK) r = ZK_ERR_GENERAL;
  }
  if (eng_list_free(ctx, list) != ZK_OK) r = ZK_ERR_GENERAL;
  return r;
}

PlacementSettings* lay_placement_settings_alloc(ZkEngineContext* ctx) {
  return static_cast<PlacementSettings*>(eng_record_alloc(ctx, sizeof(PlacementSettings)));
}

int lay_placement_settings_init(PlacementSettings* s) {
  if (!s) return ZK_ERR_GENERAL;
  *s = PlacementSettings{};
  return ZK_OK;
}

int lay_placement_settings_free(ZkEngineContext* ctx, PlacementSettings* s) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  pool_free(ctx, s);
  return ZK_OK;
}
