// The decoded-image queue of a section: images are decoded by the host one
// job at a time; finished jobs come back through eng_decode_complete, on
// the engine's thread. Also the pool reserve with eviction and blob pairs.
#include <cstdlib>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"

namespace {

int set_copy(ZkEngineContext* ctx, uint8_t** slot, uint16_t* size_slot, const uint8_t* bytes, uint32_t size) {
  if (!ctx || !ctx->globals || !slot || (!bytes && size)) return ZK_ERR_GENERAL;
  if (size > 0xFFFF) return ZK_ERR_ARGUMENT;  // the size is kept in 16 bits
  ZkEngineGlobals* g = ctx->globals;
  auto* copy = static_cast<uint8_t*>(eng_pool_alloc(&g->pool, size ? size : 1));
  if (!copy) {
    g->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  if (size) eng_memcpy(copy, bytes, size);
  eng_pool_free(&g->pool, *slot);
  *slot = copy;
  *size_slot = static_cast<uint16_t>(size);
  return ZK_OK;
}

}  // namespace

ZkBlobPair* eng_blob_pair_new(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* p = static_cast<ZkBlobPair*>(eng_pool_calloc(&ctx->globals->pool, 1, sizeof(ZkBlobPair)));
  if (!p) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return p;
}

int eng_blob_pair_init(ZkBlobPair* p) {
  if (!p) return ZK_ERR_GENERAL;
  *p = ZkBlobPair{};
  return ZK_OK;
}

int eng_blob_pair_free(ZkEngineContext* ctx, ZkBlobPair* p) {
  if (!ctx || !ctx->globals || !p) return ZK_ERR_GENERAL;
  eng_pool_free(&ctx->globals->pool, p->first);
  eng_pool_free(&ctx->globals->pool, p->second);
  eng_pool_free(&ctx->globals->pool, p);
  return ZK_OK;
}

int eng_pending_flush(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  ZkPtrArray* list = &ctx->globals->file_cache;
  int result = ZK_OK;
  while (eng_ptrarray_count(list) > 0) {
    auto* pair = static_cast<ZkBlobPair*>(list->items[0]);
    eng_array_remove_range(list, 0, 1);
    if (!pair) continue;
    int r = eng_blob_pair_free(ctx, pair);
    if (r != ZK_OK) result = r;
  }
  return result;
}

int eng_blob_pair_set_first(ZkEngineContext* ctx, ZkBlobPair* p, const uint8_t* bytes, uint32_t size) {
  return p ? set_copy(ctx, &p->first, &p->first_size, bytes, size) : ZK_ERR_GENERAL;
}

int eng_blob_pair_set_second(ZkEngineContext* ctx, ZkBlobPair* p, const uint8_t* bytes, uint32_t size) {
  return p ? set_copy(ctx, &p->second, &p->second_size, bytes, size) : ZK_ERR_GENERAL;
}

int eng_pool_reserve(ZkEngineContext* ctx, int32_t level, uint32_t bytes, uint32_t* out) {
  if (!out) return ZK_ERR_ARGUMENT;
  *out = 0;
  if (!ctx || !ctx->globals || !ctx->globals->viewer || !ctx->globals->viewer->document) return ZK_ERR_GENERAL;
  ZkEngineGlobals* g = ctx->globals;
  auto free_space = [g] { return g->pool.region_size > g->pool.used ? g->pool.region_size - g->pool.used : 0u; };
  for (int round = 0; round < 4 && free_space() < bytes; ++round) {
    uint32_t evicted = 0;
    int r = lay_resource_min_level(ctx, &g->viewer->document->resources, level, &evicted);
    if (r != ZK_OK) return r;
    if (!evicted) return ZK_OK;
  }
  *out = free_space() >= bytes ? 1 : 0;
  return ZK_OK;
}

DocumentRecord* eng_current_document(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals || !ctx->globals->viewer) return nullptr;
  return ctx->globals->viewer->document;
}

SectionItem* eng_current_item(ZkEngineContext* ctx) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !d->items || d->current_index < 0 || d->current_index >= d->item_count) return nullptr;
  return d->items[d->current_index];
}

namespace {

constexpr int32_t kCancelled = ZK_STATUS_HOST_CANCELLED;

bool viewer_busy(ZkEngineContext* ctx) { return obj_viewer_busy_check(ctx) != 0; }

ZkListNode* find_node(DecodeQueue* q, const ResourceRef* r) {
  for (ZkListNode* n = q->entries.head; n; n = n->next)
    if (n->data == r) return n;
  return nullptr;
}

void free_pixels(ZkEngineContext* ctx, ResourceRef* r) {
  if (r->data && !r->shared_pixels) obj_pixbuf_free(ctx, r->data);
  r->data = nullptr;
  r->shared_pixels = 0;
}

// The host job is ours to free once it has ended (or never started).
void free_job(ZkEngineContext* ctx, ResourceRef* r) {
  DocumentRecord* d = eng_current_document(ctx);
  if (r->job) xsw_image_decode_job_free(d ? d->image_decoder : nullptr, static_cast<XswDecodeInfo*>(r->job));
  r->job = nullptr;
  r->kept = 0;
}

BlendBuffer* new_buffer(ZkEngineContext* ctx, int32_t width, int32_t height) {
  PixbufDescriptor desc{width, height, 16, 3, 0};
  BlendBuffer* b = obj_pixbuf_create(ctx, &desc);
  if (b) b->key = -1;  // not yet filled
  return b;
}

bool soft_failures(SectionItem* item) {
  return item && item->image_header && (item->image_header->flags & 8);
}

// The buffer a job's pixels go to: the reduced copy's for images and objects
// that have one.
BlendBuffer* target_of(ResourceRef* r) {
  if (r->base && r->kind <= 2) return r->base->data;
  return r->data;
}

void stop_viewer(ZkEngineContext* ctx) {
  ViewerRecord* v = ctx->globals->viewer;
  if (!v) return;
  v->stopped = 1;
  if (v->stop_callback) v->stop_callback(0);
}

// Reads the encoded bytes of an entry with the system allocator, evicting
// cached resources between tries.
int load_encoded(ZkEngineContext* ctx, DocumentRecord* d, ResourceRef* r) {
  int32_t size = eng_resource_size(ctx, d->book_file, r->name);
  if (size < 0) return size;
  if (size == 0) return ZK_ERR_DECODE;
  uint8_t* bytes = nullptr;
  for (int attempt = 0; attempt < 4 && !bytes; ++attempt) {
    bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (bytes) break;
    uint32_t evicted = 0;
    if (lay_resource_min_level(ctx, &d->resources, r->level, &evicted) != ZK_OK || !evicted) break;
  }
  if (!bytes) return ZK_ERR_NO_MEMORY;
  int32_t got = eng_resource_read(ctx, d->book_file, r->name, 0, bytes, static_cast<uint32_t>(size));
  if (got != size) {
    std::free(bytes);
    return got < 0 ? got : ZK_ERR_DECODE;
  }
  r->pixels = bytes;
  r->data_size = static_cast<uint32_t>(size);
  return ZK_OK;
}

}  // namespace

int eng_decode_queue_init(DecodeQueue* q) {
  if (!q) return ZK_ERR_ARGUMENT;
  if (eng_list_init(&q->entries) != ZK_OK) return ZK_ERR_GENERAL;
  q->cursor = nullptr;
  q->on_drained = eng_decode_redraw_default;
  q->on_drained_arg = nullptr;
  q->releasing = 0;
  q->saved_tag = 0;
  return ZK_OK;
}

int eng_decode_redraw_default(ZkEngineContext* ctx, void*) {
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  if (!d || !item) return ZK_ERR_GENERAL;
  // An animation waiting for these images goes on and draws them itself.
  if (item->img_pending) return eng_frame_record_complete(ctx, item);
  if (d->kind == 1) return bvf_db_redraw(ctx, d, item->bvf_record ? 1 : 0);
  if (item->flags & 2) return lay_redraw_fixed_section(ctx, d);
  if (item->flags & 1) return lay_redraw_object_section(ctx, d);
  return obj_item_redraw(ctx, item, 0, d->writing_mode);
}

int eng_decode_queue_reset(ZkEngineContext* ctx, DecodeQueue* q) {
  if (!q) return ZK_ERR_ARGUMENT;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  int result = ZK_OK;
  for (ZkListNode* n = q->entries.head; n; n = n->next) {
    auto* r = static_cast<ResourceRef*>(n->data);
    if (!r) {
      result = ZK_ERR_GENERAL;
      continue;
    }
    if (r->refcount == 0) {
      // A buffer taken over from the base belongs to the base's owner.
      if (r->shared_pixels) r->data = nullptr;
      if (lay_resource_free(ctx, r, 0) != ZK_OK) result = ZK_ERR_GENERAL;
    } else if (r->state != 2) {
      r->state = 0;
    }
  }
  eng_list_free(ctx, &q->entries);
  eng_decode_queue_init(q);
  return result;
}

int eng_decode_cancel(ZkEngineContext* ctx, ResourceRef* r) {
  if (!r) return ZK_ERR_ARGUMENT;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  int result = ZK_OK;
  if (r->state == 1) {
    if (r->job && xsw_image_decode_cancel(d->image_decoder, static_cast<XswDecodeInfo*>(r->job)) != 0)
      result = ZK_ERR_GENERAL;
    if (d->jobs_in_flight > 0) --d->jobs_in_flight;
    r->kept = 0;
  }
  r->state = 0;
  return result;
}

int eng_decode_queue_release(ZkEngineContext* ctx, DecodeQueue* q) {
  if (!q) return ZK_ERR_ARGUMENT;
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  item->releasing = 1;
  q->releasing = 1;
  bool failed = false;
  for (ZkListNode* n = q->entries.head; n; n = n->next) {
    auto* r = static_cast<ResourceRef*>(n->data);
    if (!r) {
      failed = true;
      continue;
    }
    bool finished = r->state == 2;
    if (eng_decode_cancel(ctx, r) != ZK_OK) failed = true;
    free_job(ctx, r);
    if (lay_resource_unload(ctx, r) != ZK_OK) failed = true;
    if (!finished) {
      if (lay_resource_detach(ctx, r) != ZK_OK) failed = true;
      if (r->base && r->base->data && lay_resource_detach(ctx, r->base) != ZK_OK) failed = true;
    }
  }
  eng_list_free(ctx, &q->entries);
  eng_decode_queue_init(q);
  item->releasing = 0;
  if (failed) return ZK_ERR_GENERAL;
  item->pending_object = nullptr;
  return ZK_OK;
}

int eng_decode_queue_remove(ZkEngineContext* ctx, DecodeQueue* q, ResourceRef* r) {
  if (!q || !r) return ZK_ERR_ARGUMENT;
  if (r->state != 2) eng_decode_cancel(ctx, r);
  free_job(ctx, r);
  int u = lay_resource_unload(ctx, r);
  if (u != ZK_OK) return u;
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  int32_t was_busy = item->busy;
  item->busy = 1;
  ZkListNode* n = find_node(q, r);
  if (n) {
    if (q->cursor == n) q->cursor = n->next;
    eng_list_unlink(&q->entries, n);
    eng_list_node_free(ctx, n);
  }
  item->busy = was_busy;
  if (item->aborted && !item->releasing && !q->releasing) return eng_decode_queue_release(ctx, q);
  return ZK_OK;
}

int eng_decode_queue_lookup(ZkEngineContext* ctx, DecodeQueue* q, ResourceRef* r, ResourceRef** out) {
  if (!q || !r || !out) return ZK_ERR_ARGUMENT;
  *out = nullptr;
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  if (item->aborted) return ZK_OK;
  for (ZkListNode* n = q->entries.head; n; n = n->next) {
    auto* e = static_cast<ResourceRef*>(n->data);
    if (e == r || (e && r->base && e->base == r->base)) {
      *out = e;
      break;
    }
  }
  return ZK_OK;
}

int eng_decode_queue_add(ZkEngineContext* ctx, DecodeQueue* q, ResourceRef* r) {
  if (!q || !r) return ZK_ERR_ARGUMENT;
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  if (!d || !item) return ZK_ERR_GENERAL;
  if (viewer_busy(ctx) || item->aborted || r->state != 0) return ZK_OK;
  if (eng_list_append(ctx, &q->entries, r) != ZK_OK) {
    lay_resource_unload(ctx, r);
    return ZK_ERR_GENERAL;
  }
  r->ticket = static_cast<uint32_t>(++d->last_ticket);
  q->saved_tag = d->queue_tag;
  return ZK_OK;
}

int eng_decode_queue_pump(ZkEngineContext* ctx, DecodeQueue* q) {
  if (!q) return ZK_ERR_ARGUMENT;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (viewer_busy(ctx)) return ZK_OK;
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  ResourceRef* picked = nullptr;
  auto fail = [&](int c) -> int {
    stop_viewer(ctx);
    if (picked) {
      free_pixels(ctx, picked);
      free_job(ctx, picked);
      lay_resource_unload(ctx, picked);
    }
    return c ? c : ZK_ERR_GENERAL;
  };
  if (!d || !item) return fail(ZK_OK);
  if (d->kind != 1 && !item->image_header) return fail(ZK_OK);
  bool soft = soft_failures(item);
  for (;;) {
    if (item->aborted || d->jobs_in_flight != 0) return ZK_OK;
    picked = nullptr;
    ZkListNode* n = q->cursor ? q->cursor : q->entries.head;
    for (; n; n = n->next) {
      auto* e = static_cast<ResourceRef*>(n->data);
      if (e && e->state == 0 && e->status != ZK_ERR_DECODE) break;
    }
    if (!n && q->cursor) {
      for (n = q->entries.head; n; n = n->next) {
        auto* e = static_cast<ResourceRef*>(n->data);
        if (e && e->state != 2 && e->status != ZK_ERR_DECODE) break;
      }
    }
    q->cursor = n;
    if (!n) return ZK_OK;
    picked = static_cast<ResourceRef*>(n->data);

    int32_t r = ZK_OK;
    if (!picked->pixels) {
      r = load_encoded(ctx, d, picked);
      if (r == ZK_ERR_NO_MEMORY || (r < 0 && r != ZK_ERR_DECODE)) return fail(r);
    }
    if (r == ZK_OK && picked->kind == 2) r = eng_jpeg_prepare(picked->pixels, picked->data_size);
    if (r == ZK_OK && !picked->job) {
      XswDecodeInfo* info = nullptr;
      if (xsw_image_decode_info_new(picked->kind == 1 ? 0 : picked->kind, picked->pixels, picked->data_size,
                                    &info) != 0 || !info)
        return fail(ZK_ERR_GENERAL);
      picked->job = info;
    }
    if (r == ZK_OK) {
      BlendBuffer* target = target_of(picked);
      if (!target) return fail(ZK_ERR_GENERAL);
      picked->session = d->decode_session;
      r = xsw_image_decode_submit(picked->kind == 1 ? 0 : picked->kind, picked->pixels, picked->data_size,
                                  static_cast<int16_t>(target->width), static_cast<int16_t>(target->height),
                                  target, picked, picked->session, static_cast<XswDecodeInfo*>(picked->job),
                                  d->image_decoder);
      if (r == ZK_OK) {
        ++d->jobs_in_flight;
        picked->state = 1;
        picked->kept = 1;
        d->expected_ticket = picked->ticket;
        return ZK_OK;
      }
      if (r == kCancelled) {
        if (picked->level == 3) item->needs_relayout = 1;
        item->aborted = 1;
        picked->state = 0;
        if (!item->releasing && !q->releasing) eng_decode_queue_release(ctx, q);
        return ZK_OK;
      }
      if (r != ZK_ERR_DECODE) return fail(r);
    }
    // This image cannot be decoded: drop it and go on with the next.
    if (item->aborted) return ZK_OK;
    picked->status = ZK_ERR_DECODE;
    free_pixels(ctx, picked);
    int rm = eng_decode_queue_remove(ctx, q, picked);
    if (rm != ZK_OK) return fail(rm);
    if (soft && picked->level > 2) return ZK_OK;
  }
}

namespace {

// Restores the object being served on every exit of a completion.
struct InstanceScope {
  EngineGlobalState* root;
  void* saved;
  ~InstanceScope() {
    if (root) root->served_object = saved;
  }
};

// Takes the decoded pixels into the target buffer, evicting and retrying
// when memory runs out.
int32_t fetch_pixels(ZkEngineContext* ctx, DocumentRecord* d, ResourceRef* r) {
  BlendBuffer* target = target_of(r);
  if (!target) return ZK_ERR_DECODE;
  if (target->key != -1) return ZK_OK;  // already holds its picture
  for (int attempt = 0; attempt < 3; ++attempt) {
    int32_t f = xsw_image_decode_fetch(d->image_decoder, target, static_cast<XswDecodeInfo*>(r->job));
    if (f == ZK_OK) {
      target->key = 0;
      return ZK_OK;
    }
    if (f != ZK_ERR_NO_MEMORY) return ZK_ERR_DECODE;
    uint32_t evicted = 0;
    if (lay_resource_min_level(ctx, &d->resources, r->level, &evicted) != ZK_OK || !evicted) break;
  }
  return ZK_ERR_DECODE;
}

}  // namespace

int eng_decode_complete(ZkEngineContext*, ResourceRef* r, int32_t result, uint32_t session) {
  EngineGlobalState* root = cmd_global_state();
  if (!root || !session || !r) return ZK_OK;
  EngineOpenContent* slot = nullptr;
  for (auto& s : root->open_contents)
    if (s.serial == session) slot = &s;
  if (!slot) return ZK_OK;
  InstanceScope scope{root, root->served_object};
  root->served_object = slot->object;
  ZkEngineContext* ctx = slot->object ? slot->object->context : nullptr;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  ZkEngineGlobals* g = ctx->globals;
  g->last_error = ZK_OK;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || viewer_busy(ctx) || g->viewer->stopped || d->decode_session != session) return ZK_OK;
  SectionItem* item = eng_current_item(ctx);
  DecodeQueue* q = item ? &item->decode_queue : nullptr;
  bool cancelled = result == ZK_ERR_ABORTED || result == kCancelled;

  // The host hands back only resources we queued; anything else is left
  // alone.
  if (!item || !find_node(q, r)) return ZK_OK;
  if (cancelled) {
    if ((item->flags & 1) || r->level == 3) item->needs_relayout = 1;
    item->aborted = 1;
  }
  // Every job that ends leaves the flight, so that the next one may start.
  if (d->jobs_in_flight == 0 && cancelled) return ZK_OK;
  if (d->jobs_in_flight > 0) --d->jobs_in_flight;
  r->kept = 0;

  auto failure = [&](int code) -> int {
    free_job(ctx, r);
    stop_viewer(ctx);
    r->state = 0;
    if (r->status == ZK_OK) r->status = code ? code : ZK_ERR_GENERAL;
    if (r->status == ZK_ERR_NO_MEMORY) g->last_error = ZK_OK;
    if (!item->releasing && !q->releasing) eng_decode_queue_release(ctx, q);
    return code ? code : ZK_ERR_GENERAL;
  };
  auto pump = [&]() -> int {
    int p = eng_decode_queue_pump(ctx, q);
    if (p != ZK_OK) {
      cmd_timers_reset(ctx);
      return failure(p);
    }
    return ZK_OK;
  };

  if (d->kind != 1 && !item->image_header) {
    // Nothing to show it in: the job ends here and the entry leaves the queue.
    r->status = ZK_ERR_DECODE;
    r->state = 2;
    free_job(ctx, r);
    if (ZkListNode* n = find_node(q, r)) {
      if (q->cursor == n) q->cursor = n->next;
      eng_list_unlink(&q->entries, n);
      eng_list_node_free(ctx, n);
    }
    cmd_timers_reset(ctx);
    return ZK_OK;
  }
  if (cancelled) {
    r->state = 0;
    if (item->busy || item->releasing) return ZK_OK;
    return eng_decode_queue_release(ctx, q);
  }
  if (q->releasing) return ZK_OK;
  if (r->ticket != d->expected_ticket) {
    // A late job of an entry that was queued again: restart the pump only.
    r->state = 0;
    free_job(ctx, r);
    lay_resource_unload(ctx, r);
    if (r->refcount == 0) {
      ZkListNode* n = find_node(q, r);
      if (q->cursor == n) q->cursor = n->next;
      eng_list_unlink(&q->entries, n);
      eng_list_node_free(ctx, n);
      lay_resource_free(ctx, r, 0);
    }
    return pump();
  }

  bool soft = soft_failures(item);
  if (result == ZK_OK) {
    r->status = ZK_OK;
  } else if (result == ZK_ERR_NO_MEMORY) {
    uint32_t reserved = 0;
    eng_pool_reserve(ctx, r->level, kDecodeReserve, &reserved);
    if (!reserved && r->level != 3) r->status = ZK_ERR_NO_MEMORY;
    if (r->status != ZK_ERR_NO_MEMORY) {
      uint32_t evicted = 0;
      lay_resource_min_level(ctx, &d->resources, r->level, &evicted);
      if (evicted) {  // try the job again
        r->state = 0;
        free_job(ctx, r);
        return pump();
      }
      r->status = soft ? ZK_ERR_NO_MEMORY : ZK_ERR_DECODE;
    }
  } else {
    r->status = ZK_ERR_DECODE;
  }

  r->state = 2;
  if (r->status != ZK_OK) {
    if (r->base && r->base->data && r->base->refcount <= 1) free_pixels(ctx, r->base);
  } else {
    uint32_t reserved = 0;
    eng_pool_reserve(ctx, r->level, kDecodeReserve, &reserved);
    if (reserved || r->level == 3) {
      r->status = fetch_pixels(ctx, d, r);
      SectionImageHeader* h = item->image_header;
      bool twice = r->base && r->full_width == 2 * r->width && r->full_height == 2 * r->height;
      if (r->status == ZK_OK && !r->shared_pixels && r->base && !soft &&
          (!h || !(h->flags & 1) || h->designated_image == r) && twice && r->base->data) {
        // Exactly twice its reduced copy: show the copy's pixels.
        free_pixels(ctx, r);
        r->data = r->base->data;
        r->base->data = nullptr;
        r->shared_pixels = 1;
      } else if (r->status == ZK_OK) {
        bool loaded = lay_resource_load(ctx, r, nullptr) != nullptr;
        for (int attempt = 0; !loaded && r->level == 3 && attempt < 3; ++attempt) {
          uint32_t evicted = 0;
          lay_resource_min_level(ctx, &d->resources, r->level, &evicted);
          if (!evicted) break;
          loaded = lay_resource_load(ctx, r, nullptr) != nullptr;
        }
        if (!loaded) r->status = r->level == 3 && !soft ? ZK_ERR_DECODE : ZK_ERR_NO_MEMORY;
        if (!loaded && r->level < 3) r->state = 0;
        if (r->base && r->base->data && r->base->refcount <= 1) free_pixels(ctx, r->base);
      }
    } else {
      r->status = ZK_ERR_NO_MEMORY;
    }
  }

  free_job(ctx, r);
  lay_resource_unload(ctx, r);
  if (ZkListNode* n = find_node(q, r)) {
    if (q->cursor == n) q->cursor = n->next;
    eng_list_unlink(&q->entries, n);
    eng_list_node_free(ctx, n);
  }
  int p = pump();
  if (p != ZK_OK) return p;
  if (r->status == ZK_OK && r->data && r->data->key == -1) {
    r->state = 0;
    lay_resource_detach(ctx, r);
  }
  if (!item->aborted && !q->cursor) {
    d->queue_tag = q->saved_tag;
    DecodeDrainedFn drained = q->on_drained;
    void* arg = q->on_drained_arg;
    eng_decode_queue_reset(ctx, q);
    if (drained) {
      // A document without a redraw record has no drawing to hold meanwhile.
      RedrawState* held = d->redraw_state;
      if (held) held->drawing_enabled = 0;
      int dr = drained(ctx, arg);
      if (held) held->drawing_enabled = 1;
      d->queue_tag = 0;
      if (dr != ZK_OK && dr != ZK_ERR_DECODE) return dr;
    }
  }
  return ZK_OK;
}

int eng_decode_complete_entry(void* resource, int32_t result, uint32_t session) {
  return eng_decode_complete(nullptr, static_cast<ResourceRef*>(resource), result, session);
}

BlendBuffer* eng_image_request_with_data(ZkEngineContext* ctx, ResourceRef* r, uint16_t width, uint16_t height,
                                         const uint8_t* data, uint32_t size) {
  if (!ctx || !ctx->globals || !r || r->status == ZK_ERR_DECODE) return nullptr;
  SectionItem* item = eng_current_item(ctx);
  auto unload = [&]() -> BlendBuffer* {
    if (r->pixels) lay_resource_unload(ctx, r);
    return nullptr;
  };
  if (!item) {
    free_pixels(ctx, r);
    return unload();
  }
  DecodeQueue* q = &item->decode_queue;
  auto release_if_aborted = [&]() {
    if (!item->releasing && !q->releasing) eng_decode_queue_release(ctx, q);
  };
  item->busy = 1;
  ResourceRef* queued = nullptr;
  eng_decode_queue_lookup(ctx, q, r, &queued);
  item->busy = 0;
  if (item->aborted) {
    release_if_aborted();
    return nullptr;
  }
  if (queued) {
    if (r->data) return r->data;
    r->data = new_buffer(ctx, width, height);
    return r->data;
  }
  // A finished decode whose picture was dropped since (evicted or unloaded)
  // is decoded again: left finished, the queue would never send it. So is
  // one now on the page whose pixels were not taken for want of memory
  // while it was only a neighbour.
  if (r->state == 2 && (!r->data || (r->data->key == -1 && r->level == 3))) r->state = 0;
  uint32_t reserved = 0;
  if (eng_pool_reserve(ctx, r->level, kDecodeReserve, &reserved) != ZK_OK) return unload();
  if (data && size && !r->pixels) {
    r->pixels = static_cast<uint8_t*>(std::malloc(size));
    if (!r->pixels) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return unload();
    }
    eng_memcpy(r->pixels, data, size);
    r->data_size = size;
  }
  BlendBuffer* made = r->data ? nullptr : new_buffer(ctx, width, height);
  BlendBuffer* made_base = nullptr;
  if (!r->data && !made) return unload();
  if (made) r->data = made;
  if (r->base && !r->base->data) {
    made_base = new_buffer(ctx, r->base->max_width, r->base->max_height);
    if (!made_base) {
      if (made) free_pixels(ctx, r);
      return unload();
    }
    r->base->data = made_base;
  }
  item->busy = 1;
  int result = eng_decode_queue_add(ctx, q, r);
  item->busy = 0;
  if (result == ZK_OK && !item->aborted) result = eng_decode_queue_pump(ctx, q);
  if (item->aborted) {
    release_if_aborted();
    return nullptr;
  }
  if (result == ZK_OK) return r->data;
  // Clean up what this request made; the queue must not keep a node for a
  // resource its owner may free next.
  eng_decode_queue_remove(ctx, q, r);
  if (made && r->data == made) free_pixels(ctx, r);
  if (made_base && r->base && r->base->data == made_base) free_pixels(ctx, r->base);
  return unload();
}

BlendBuffer* eng_image_request(ZkEngineContext* ctx, ResourceRef* r, uint16_t width, uint16_t height) {
  return eng_image_request_with_data(ctx, r, width, height, nullptr, 0);
}

int eng_item_pending_flush(ZkEngineContext* ctx, DocumentRecord*) {
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  if (item->pending_object) obj_page_object_release(ctx, item->pending_object);
  item->pending_object = nullptr;
  return ZK_OK;
}

int eng_cb_forward_viewer(ZkEngineContext* ctx, void* record) {
  if (!record || !ctx || !ctx->globals) return ZK_ERR_GENERAL;
  return cmd_viewer_record_handler(ctx, ctx->globals->viewer, record);
}

int eng_cb_forward_viewer_style(ZkEngineContext* ctx, void* record) {
  if (!record || !ctx || !ctx->globals) return ZK_ERR_GENERAL;
  return cmd_viewer_style_handler(ctx, ctx->globals->viewer, record, *static_cast<const int32_t*>(record));
}

namespace {

// The colour over every layer set of an entry's animated image.
int apply_to_layers(ZkEngineContext* ctx, const ObjEntryRecord* entry, uint16_t colour) {
  const auto* image = static_cast<const AnimatedImage*>(entry->layers);
  for (uint32_t k = 0; image->layers && k < image->layer_count; ++k)
    if (image->layers[k] && lay_layerset_apply_color(ctx, image->layers[k], colour) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}

}  // namespace

int eng_cb_next_entry_color(ZkEngineContext* ctx, DocumentRecord*, void*) {
  SectionItem* item = eng_current_item(ctx);
  if (!item || !item->first_object || !(item->first_object->kind_flags & 8)) return ZK_ERR_GENERAL;
  ZkEntryRef* ref = eng_entry_ref_get(ctx, item->first_object, item->entry_index);
  auto* entry = ref ? static_cast<ObjEntryRecord*>(ref->resolved) : nullptr;
  if (!entry || !entry->layers) return ZK_ERR_GENERAL;
  uint32_t next_sub = static_cast<uint32_t>(item->sub_index) + 1;
  if (entry->sub_colours && next_sub < entry->sub_count)
    return apply_to_layers(ctx, entry, entry->sub_colours[next_sub]);
  int64_t next = static_cast<int64_t>(item->entry_index) + 1;
  if (next >= item->entry_count || next > 0xFFFF) return ZK_OK;  // the last entry keeps its colour
  ZkEntryRef* next_ref = eng_entry_ref_get(ctx, item->first_object, static_cast<uint16_t>(next));
  auto* following = next_ref ? static_cast<ObjEntryRecord*>(next_ref->resolved) : nullptr;
  if (!following || !following->sub_colours || following->sub_count == 0) return ZK_ERR_GENERAL;
  return apply_to_layers(ctx, entry, following->sub_colours[0]);
}

int eng_decode_progress_result(void* in, int32_t* out) {
  EngineGlobalState* root = cmd_global_state();
  auto* instance = root ? static_cast<EngineContentObject*>(root->served_object) : nullptr;
  ZkEngineContext* ctx = instance ? instance->context : nullptr;
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  if (!v || (v->type != 2 && v->type != 3)) return -254;
  int32_t code = cmd_status_check(ctx, v, in);
  // The viewer's last_result is its stored status; abort_status is the
  // second status word.
  if (code == 0) {
    if (v->last_result != 0) code = v->last_result;
    if (out) *out = 1;
  } else if (code == 254 || code == ZK_ERR_GENERAL) {
    if (v->last_result != 0) {
      code = v->last_result;
    } else {
      code = ZK_ERR_GENERAL;
      v->last_result = v->abort_status = code;
    }
  } else {
    v->last_result = v->abort_status = code;
  }
  if (v->abort_flag == 1) return ZK_ERR_ABORTED;
  return code == ZK_ERR_ABORTED ? ZK_OK : code;
}
