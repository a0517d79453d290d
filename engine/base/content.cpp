// Flow and object records: construction, release, reference counts, and the
// shared entry references of a document.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

void pool_free(ZkEngineContext* ctx, void* p) {
  if (p) eng_pool_free(&ctx->globals->pool, p);
}

int header_init(ZkContentHeader* h) {
  if (!h) return ZK_ERR_GENERAL;
  h->kind_flags = 0;
  h->owner = nullptr;
  h->source = nullptr;
  h->body = h->body_extra = nullptr;
  h->attrs = ZkPtrArray{};
  h->seven = 7;
  h->page_object = nullptr;
  h->text_pos = nullptr;
  h->op_kind = 0;
  return ZK_OK;
}

void header_release(ZkEngineContext* ctx, ZkContentHeader* h) {
  if (!h->body) return;
  pool_free(ctx, h->body);
  h->body = nullptr;
  eng_ptrarray_free(ctx, &h->attrs);
}

void strings_release(ZkEngineContext* ctx, ZkFlowRecord* f) {
  for (auto& part : f->strings.parts) pool_free(ctx, part.bytes);
  for (auto& part : f->strings16.parts) pool_free(ctx, part.units);
  f->strings = ZkStringTriple{};
  f->strings.kind = 1;
  f->strings16 = ZkStringTriple16{};
  lay_strtriple_free(ctx, &f->rules);
  lay_strtriple_init(&f->rules);
  pool_free(ctx, f->text_defaults.font_name);
  f->text_defaults = FlowTextDefaults{};
}

int pending_release(ZkEngineContext* ctx, ZkFlowRecord* f) {
  for (ZkListCell* c = f->pending.next; c;) {
    ZkListCell* next = c->next;
    pool_free(ctx, c->payload);
    pool_free(ctx, c);
    c = next;
  }
  f->pending = ZkListCell{};
  f->pending_count = 0;
  return ZK_OK;
}

uint32_t owner_id(const ZkContentHeader* owner) { return owner && owner->source ? owner->source->id : 0; }

int compare(const ZkEntryRef* a, uint32_t id, uint16_t index) {
  if (a->owner_id != id) return a->owner_id < id ? -1 : 1;
  if (a->index != index) return a->index < index ? -1 : 1;
  return 0;
}

// The node of (id, index), or the node before which it belongs (null: at the end).
ZkListNode* find_ref(ZkList* list, uint32_t id, uint16_t index, bool* found) {
  *found = false;
  for (ZkListNode* n = list->head; n; n = n->next) {
    int c = compare(static_cast<ZkEntryRef*>(n->data), id, index);
    if (c == 0) *found = true;
    if (c >= 0) return n;
  }
  return nullptr;
}

}  // namespace

ZkFlowRecord* eng_flow_alloc(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  // Zeroed: the init leaves the members of later layers (own style, rules) to them.
  auto* f = static_cast<ZkFlowRecord*>(eng_pool_calloc(&ctx->globals->pool, 1, sizeof(ZkFlowRecord)));
  if (!f) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return f;
}

int eng_flow_reset(ZkFlowRecord* f) {
  if (!f) return ZK_ERR_ARGUMENT;
  f->block_count = 0;
  f->flow_kind = 0;
  f->flow_word = 0;
  f->region_ptr = nullptr;
  f->region_word = 0;
  f->blocks = nullptr;
  f->block_ends = nullptr;
  f->comp_state = nullptr;
  f->layout = nullptr;
  f->refcount = 0;
  f->strings = ZkStringTriple{};
  f->strings.kind = 1;
  f->strings16 = ZkStringTriple16{};
  lay_strtriple_init(&f->rules);
  f->byte_a = 0;
  f->flag_word &= static_cast<uint8_t>(~1);
  f->word_one = 1;
  f->bytes = nullptr;
  f->bytes_length = 0;
  f->byte_b = 0;
  f->pointer_a = nullptr;
  f->word_a = 0;
  f->image_ref = nullptr;
  f->region_table = f->layer_set = f->float_set = nullptr;
  f->object_place = nullptr;
  f->user_flag = 0;
  f->pending = ZkListCell{};
  f->pending_count = 0;
  return ZK_OK;
}

int eng_flow_init(ZkFlowRecord* f) {
  if (!f) return ZK_ERR_ARGUMENT;
  if (header_init(&f->header) != ZK_OK) return ZK_ERR_LAYOUT_STEP;
  f->header.kind_flags = 1;
  f->header.op_kind = 1;
  f->align_mode = 0;
  f->flag_word = 0;
  f->title = nullptr;
  f->pair[0] = f->pair[1] = 0;
  f->wide_word = 0x1FFFFFFFFull;
  f->word_b = 1;
  f->word_c = 0;
  f->short_a = 0;
  f->composed_state = 0;
  eng_memset(f->settings, 0, sizeof f->settings);
  f->wide_b = 0;
  f->book_flow = nullptr;
  return eng_flow_reset(f);
}

int eng_flow_release(ZkEngineContext* ctx, ZkFlowRecord* f) {
  if (!ctx || !ctx->globals || !f) return ZK_ERR_GENERAL;
  if (!f->header.body) return ZK_OK;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  bool text = f->header.kind_flags & 1;
  if (text) {
    if (f->comp_state && lay_compstate_free(ctx, f->comp_state) != ZK_OK) return ZK_ERR_GENERAL;
    f->comp_state = nullptr;
    if (f->layout && lay_layout_free(ctx, f->layout) != ZK_OK) return ZK_ERR_GENERAL;
    f->layout = nullptr;
    if (f->user_flag && cmd_udt_writeback(ctx, f) != ZK_OK) return ZK_ERR_GENERAL;
  }
  if (d->content_kind == 1) {
    for (uint32_t k = 0; f->blocks && k < f->block_count; ++k)
      if (f->blocks[k]) {
        if (obj_block_release(ctx, f->blocks[k]) != ZK_OK) return ZK_ERR_GENERAL;
        f->blocks[k] = nullptr;
      }
    pool_free(ctx, f->blocks);
    pool_free(ctx, f->block_ends);
    f->blocks = nullptr;
    f->block_ends = nullptr;
  } else if (d->content_kind != 2) {
    return ZK_ERR_GENERAL;
  }
  strings_release(ctx, f);
  f->flag_word &= static_cast<uint8_t>(~1);
  pool_free(ctx, f->bytes);
  f->bytes = nullptr;
  f->bytes_length = 0;
  if (f->image_ref && lay_resource_release(ctx, &d->resources, f->image_ref) != ZK_OK) return ZK_ERR_GENERAL;
  f->image_ref = nullptr;
  if (f->region_table && lay_region_table_free(ctx, static_cast<RegionTable*>(f->region_table)) != ZK_OK) return ZK_ERR_GENERAL;
  if (f->layer_set && lay_layer_set_free(ctx, f->layer_set) != ZK_OK) return ZK_ERR_GENERAL;
  f->region_table = f->layer_set = nullptr;
  if (f->object_place && lay_objplace_clear(ctx, d, f->object_place) != ZK_OK) return ZK_ERR_GENERAL;
  f->object_place = nullptr;
  pending_release(ctx, f);
  // A binary book's flow is the body: what it holds goes before the body itself.
  if (f->book_flow && f->header.op_kind == 8 && eng_page_cache_drop_flow(ctx, d, f) != ZK_OK) return ZK_ERR_GENERAL;
  if (f->book_flow) obj_flow_clear(ctx, f->book_flow);
  f->book_flow = nullptr;
  header_release(ctx, &f->header);
  return eng_flow_reset(f);
}

int eng_flow_unref(ZkEngineContext* ctx, ZkFlowRecord* f) {
  if (!f) return ZK_ERR_GENERAL;
  if (f->refcount == 0) return ZK_OK;
  if (--f->refcount == 0 && eng_flow_release(ctx, f) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}

int eng_flow_clear(ZkEngineContext* ctx, ZkFlowRecord* f) {
  if (!ctx || !ctx->globals || !f) return ZK_ERR_GENERAL;
  if (f->header.body && eng_flow_release(ctx, f) != ZK_OK) return ZK_ERR_GENERAL;
  ZkSourceItem* source = f->header.source;
  if (source) {
    // The source item keeps what the flow read from it.
    source->align_mode = f->align_mode;
    if (f->title) {
      pool_free(ctx, source->title);
      source->title = f->title;
    }
  } else {
    pool_free(ctx, f->title);
  }
  f->title = nullptr;
  pool_free(ctx, f->music_source);
  f->music_source = nullptr;
  strings_release(ctx, f);
  DocumentRecord* d = eng_current_document(ctx);
  if (f->region_table) lay_region_table_free(ctx, static_cast<RegionTable*>(f->region_table));
  if (f->layer_set) lay_layer_set_free(ctx, f->layer_set);
  if (f->object_place && d) lay_objplace_clear(ctx, d, f->object_place);
  f->region_table = f->layer_set = f->object_place = nullptr;
  pending_release(ctx, f);
  eng_ptrarray_free(ctx, &f->header.attrs);
  pool_free(ctx, f->header.text_pos);
  f->header.text_pos = nullptr;
  return ZK_OK;
}

int eng_flow_free(ZkEngineContext* ctx, ZkFlowRecord* f) {
  if (!ctx || !ctx->globals || !f || !(f->header.kind_flags & 1)) return ZK_ERR_GENERAL;
  int r = eng_flow_clear(ctx, f);
  pool_free(ctx, f);
  return r;
}

int eng_flow_set_title(ZkEngineContext* ctx, ZkFlowRecord* f, const uint16_t* title) {
  if (!ctx || !ctx->globals || !f || !title || !title[0]) return ZK_ERR_GENERAL;
  uint32_t n = eng_wcslen(title);
  auto* copy = static_cast<uint16_t*>(eng_pool_alloc(&ctx->globals->pool, 2 * n + 2));
  if (!copy) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  eng_memcpy(copy, title, 2 * n + 2);
  pool_free(ctx, f->title);
  f->title = copy;
  return ZK_OK;
}

ZkObjectRecord* eng_object_alloc(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* o = static_cast<ZkObjectRecord*>(eng_pool_alloc(&ctx->globals->pool, sizeof(ZkObjectRecord)));
  if (!o) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return o;
}

int eng_object_init(ZkObjectRecord* o) {
  if (!o) return ZK_ERR_GENERAL;
  ZkContentHeader h{};
  header_init(&h);
  *o = ZkObjectRecord{};
  o->header = h;
  o->header.kind_flags = 8;
  return ZK_OK;
}

int eng_object_release(ZkEngineContext* ctx, ZkObjectRecord* o) {
  if (!ctx || !ctx->globals || !o) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  int result = ZK_OK;
  auto check = [&](int r) {
    if (r != ZK_OK && result == ZK_OK) result = ZK_ERR_GENERAL;
  };
  if (o->page_object) check(obj_page_object_release(ctx, o->page_object));
  pool_free(ctx, o->name);
  pool_free(ctx, o->alt_text);
  if (o->resource) check(lay_resource_release(ctx, &d->resources, o->resource));
  if (o->second_page_object) check(obj_page_object_release(ctx, o->second_page_object));
  pool_free(ctx, o->data);
  pool_free(ctx, o->mime);
  // Every reference to the object's entries.
  uint32_t id = owner_id(&o->header);
  for (ZkListNode* n = d->entry_refs.head; n;) {
    ZkListNode* next = n->next;
    if (static_cast<ZkEntryRef*>(n->data)->owner_id == id) {
      check(obj_entry_release(ctx, static_cast<ZkEntryRef*>(n->data)));
      pool_free(ctx, n->data);
      eng_list_unlink(&d->entry_refs, n);
      eng_list_node_free(ctx, n);
    }
    n = next;
  }
  check(lay_para_cache_drop_flow(ctx, d, &o->header));
  pool_free(ctx, o->buffer_a);
  pool_free(ctx, o->buffer_b);
  pool_free(ctx, o->extra_a);
  pool_free(ctx, o->extra_b);
  for (uint32_t i = 0; o->files && i < o->file_count; ++i)
    if (o->files[i]) check(obj_file_record_close(ctx, o->files[i]));
  pool_free(ctx, o->files);
  ZkContentHeader h = o->header;
  header_release(ctx, &h);
  *o = ZkObjectRecord{};
  o->header = h;
  o->header.kind_flags = 8;
  return result;
}

int eng_object_free(ZkEngineContext* ctx, ZkObjectRecord* o) {
  if (!ctx || !ctx->globals || !o || !(o->header.kind_flags & 8)) return ZK_ERR_GENERAL;
  int r = eng_object_release(ctx, o);
  eng_ptrarray_free(ctx, &o->header.attrs);
  pool_free(ctx, o);
  return r;
}

int eng_object_unref(ZkEngineContext* ctx, ZkObjectRecord* o) {
  if (!o) return ZK_ERR_ARGUMENT;
  if (o->refcount == 0) return ZK_OK;
  if (--o->refcount == 0) return eng_object_release(ctx, o);
  return ZK_OK;
}

ZkEntryRef* eng_entry_ref_get(ZkEngineContext* ctx, ZkContentHeader* owner, uint16_t index) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !owner) return nullptr;
  uint32_t id = owner_id(owner);
  bool found = false;
  ZkListNode* at = find_ref(&d->entry_refs, id, index, &found);
  if (found) return static_cast<ZkEntryRef*>(at->data);
  auto* ref = static_cast<ZkEntryRef*>(eng_pool_calloc(&ctx->globals->pool, 1, sizeof(ZkEntryRef)));
  if (!ref) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  ref->owner_id = id;
  ref->index = index;
  if (obj_entry_read(ctx, owner, index, ref) != ZK_OK) {
    pool_free(ctx, ref);
    return nullptr;
  }
  ref->owner_id = id;
  ref->index = index;
  ref->refcount = 3;
  // Insert in order: before the first larger key.
  if (eng_list_append(ctx, &d->entry_refs, ref) != ZK_OK) {
    obj_entry_release(ctx, ref);
    pool_free(ctx, ref);
    return nullptr;
  }
  if (at) {
    ZkListNode* n = d->entry_refs.tail;
    eng_list_unlink(&d->entry_refs, n);
    n->next = at;
    n->prev = at->prev;
    if (at->prev) at->prev->next = n;
    else d->entry_refs.head = n;
    at->prev = n;
  }
  return ref;
}

int eng_entry_ref_exists(ZkEngineContext* ctx, ZkContentHeader* owner, uint16_t index, uint32_t* out) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!out) return ZK_ERR_GENERAL;
  *out = 0;
  if (!d || !owner) return ZK_ERR_GENERAL;
  bool found = false;
  find_ref(&d->entry_refs, owner_id(owner), index, &found);
  *out = found ? 1 : 0;
  return ZK_OK;
}

int eng_entry_refs_release_all(ZkEngineContext* ctx, ZkContentHeader* owner, uint16_t count) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !owner) return ZK_ERR_GENERAL;
  uint32_t id = owner_id(owner);
  for (uint32_t i = 0; i < count; ++i) {
    if (obj_viewer_busy_check(ctx)) {
      ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
      return ZK_ERR_GENERAL;
    }
    bool found = false;
    ZkListNode* n = find_ref(&d->entry_refs, id, static_cast<uint16_t>(i), &found);
    if (!found) continue;
    obj_entry_release(ctx, static_cast<ZkEntryRef*>(n->data));
    pool_free(ctx, n->data);
    eng_list_unlink(&d->entry_refs, n);
    eng_list_node_free(ctx, n);
  }
  return ZK_OK;
}

int eng_entry_refs_unref_list(ZkEngineContext* ctx, ZkPtrArray* refs) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !refs) return ZK_ERR_GENERAL;
  for (uint32_t i = 0; i < refs->count; ++i) {
    auto* ref = static_cast<ZkEntryRef*>(refs->items[i]);
    if (!ref) continue;
    if (--ref->refcount < 0) return ZK_ERR_GENERAL;
    if (ref->refcount == 0) {
      if (ZkListNode* n = eng_list_find_data(ctx, &d->entry_refs, ref)) {
        eng_list_unlink(&d->entry_refs, n);
        eng_list_node_free(ctx, n);
      }
      obj_entry_release(ctx, ref);
      pool_free(ctx, ref);
      refs->items[i] = nullptr;
    }
  }
  return ZK_OK;
}

int eng_entry_refs_free_all(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !d) return ZK_ERR_GENERAL;
  int result = ZK_OK;
  while (ZkListNode* n = d->entry_refs.head) {
    auto* ref = static_cast<ZkEntryRef*>(n->data);
    if (ref && obj_entry_release(ctx, ref) != ZK_OK) result = ZK_ERR_GENERAL;
    pool_free(ctx, ref);
    eng_list_unlink(&d->entry_refs, n);
    eng_list_node_free(ctx, n);
  }
  return result;
}

int eng_flow_default_strings(ZkEngineContext* ctx, ZkFlowRecord* f, int refresh) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!ctx || !ctx->globals || !f || !d) return ZK_ERR_GENERAL;
  // Bit 7 of the flag word: the flow has been composed.
  if (!(f->header.kind_flags & 1) || ((f->flag_word & 0x80) && !refresh)) return ZK_OK;
  strings_release(ctx, f);
  bool failed = false;
  for (int i = 0; i < 3 && !failed; ++i) {
    const auto& from = d->default_strings.parts[i];
    if (from.bytes && from.length) {
      auto* copy = static_cast<uint8_t*>(eng_pool_alloc(&ctx->globals->pool, from.length + 1));
      if (!copy) failed = true;
      else {
        eng_memcpy(copy, from.bytes, from.length);
        copy[from.length] = 0;
        f->strings.parts[i] = {copy, from.length};
      }
    }
    const auto& wide = d->default_strings16.parts[i];
    if (!failed && wide.units && wide.length) {
      auto* copy = static_cast<uint16_t*>(eng_pool_alloc(&ctx->globals->pool, 2 * wide.length + 2));
      if (!copy) failed = true;
      else {
        eng_memcpy(copy, wide.units, 2 * wide.length);
        copy[wide.length] = 0;
        f->strings16.parts[i] = {copy, wide.length};
      }
    }
  }
  f->strings.kind = d->default_strings.kind ? d->default_strings.kind : 1;
  if (failed) {
    strings_release(ctx, f);
    ctx->globals->last_error = ZK_ERR_GENERAL;
    return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}
