// Image handles: a picture on a page, a tiled image or one image resource,
// and its placement in the section's page.
#include <algorithm>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

bool empty_rect(const ZkRect16* r) {
  return !r || r->width == 0 || r->height == 0 || r->x == -32768 || r->y == -32768;
}

bool aborted(ZkEngineContext* ctx) {
  if (!obj_viewer_busy_check(ctx)) return false;
  if (ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
  return true;
}

ResourceRef* resource_of(const ZkImageHandle* h) { return static_cast<ResourceRef*>(h->target); }
TiledImage* tiled_of(const ZkImageHandle* h) { return static_cast<TiledImage*>(h->target); }

bool usable(const ZkImageHandle* h) { return h && h->target && h->kind != kImageReleased; }

}  // namespace

int eng_image_create(ZkEngineContext* ctx, ZkFlowRecord*, const char* name, uint8_t kind, int16_t* size,
                     int options, ZkImageHandle** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  if (!ctx || !ctx->globals || !name || !size) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  if (aborted(ctx)) return ZK_ERR_ABORTED;
  size[0] = eng_scale_permille(size[0], d->display_permille);
  size[1] = eng_scale_permille(size[1], d->display_permille);
  auto* h = static_cast<ZkImageHandle*>(eng_pool_calloc(&ctx->globals->pool, 1, sizeof(ZkImageHandle)));
  if (!h) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  h->kind = kind;
  if (kind == kImageTiled) {
    TiledImage* image = nullptr;
    int r = lay_mig_read(ctx, d, name, size, options, &image);
    if (r != ZK_OK || !image) {
      eng_pool_free(&ctx->globals->pool, h);
      return r != ZK_OK ? r : ZK_ERR_GENERAL;
    }
    h->target = image;
  } else {
    ResourceRef* r = lay_imageref_create(ctx, &d->resources, name, kind, size[0], size[1], 0, 0, 0);
    if (!r) {
      eng_pool_free(&ctx->globals->pool, h);
      return ctx->globals->last_error == ZK_ERR_NO_MEMORY ? ZK_ERR_NO_MEMORY : ZK_ERR_GENERAL;
    }
    h->target = r;
  }
  *out = h;
  return ZK_OK;
}

int eng_image_size(ZkEngineContext*, const ZkImageHandle* h, uint32_t* out_bytes, int32_t* out_w, int32_t* out_h) {
  if (!usable(h) || !out_w || !out_h) return ZK_ERR_GENERAL;
  if (h->kind == kImageTiled) {
    if (lay_mig_size(tiled_of(h), out_w, out_h) != ZK_OK) return ZK_ERR_GENERAL;
  } else {
    const ResourceRef* r = resource_of(h);
    if (r->base) r = r->base;
    *out_w = r->width;
    *out_h = r->height;
  }
  if (out_bytes) *out_bytes = static_cast<uint32_t>(2ull * uint32_t(std::max(*out_w, 0)) * uint32_t(std::max(*out_h, 0)));
  return ZK_OK;
}

int eng_image_set_level(ZkEngineContext* ctx, ZkImageHandle* h, DocumentRecord* d, const ZkRect16* rect,
                        int32_t level) {
  if (!usable(h)) return ZK_ERR_GENERAL;
  if (h->kind == kImageTiled) return lay_tiles_set_level(ctx, tiled_of(h), d, rect, level);
  ResourceRef* r = resource_of(h);
  if (r->level < level) r->level = static_cast<int16_t>(level);
  if (r->base && r->base->level < level) r->base->level = static_cast<int16_t>(level);
  return ZK_OK;
}

int eng_image_load(ZkEngineContext* ctx, ZkImageHandle* h, DocumentRecord* d, const ZkRect16* rect, int32_t level) {
  if (!ctx || !ctx->globals || !usable(h)) return ZK_ERR_GENERAL;
  if (empty_rect(rect)) return ZK_OK;
  eng_image_set_level(ctx, h, d, rect, level);
  SectionItem* item = eng_current_item(ctx);
  int failure = item && (item->flags & 2) ? ZK_ERR_DECODE : ZK_ERR_GENERAL;
  if (h->kind == kImageTiled) return lay_tiles_load(ctx, tiled_of(h), d, rect) == ZK_OK ? ZK_OK : failure;
  ResourceRef* r = resource_of(h);
  if (r->status == ZK_ERR_NO_MEMORY) r->status = ZK_OK;  // memory may be there now
  if (!lay_resource_load(ctx, r, nullptr)) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return failure;
  }
  return ZK_OK;
}

int eng_image_is_loaded(ZkEngineContext* ctx, ZkImageHandle* h, DocumentRecord* d, const ZkRect16* rect,
                        uint32_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = 0;
  if (!usable(h)) return ZK_ERR_GENERAL;
  if (empty_rect(rect)) {
    *out = 1;
    return ZK_OK;
  }
  if (h->kind == kImageTiled) return lay_tiles_all_loaded(ctx, tiled_of(h), d, rect, out);
  const ResourceRef* r = resource_of(h);
  *out = r->data && r->data->key != -1 && r->data->pixels ? 1 : 0;
  return ZK_OK;
}

int eng_image_detach(ZkEngineContext* ctx, ZkImageHandle* h) {
  if (!usable(h)) return ZK_ERR_GENERAL;
  if (h->kind == kImageTiled) return lay_tiles_detach(ctx, tiled_of(h));
  return lay_resource_detach(ctx, resource_of(h));
}

int eng_image_pixel_at(ZkEngineContext* ctx, ZkImageHandle* h, uint16_t colour, int32_t x, int32_t y,
                       uint16_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = colour;
  if (!usable(h)) return ZK_ERR_GENERAL;
  const BlendBuffer* b = nullptr;
  if (h->kind == kImageTiled) {
    ResourceRef* tile = nullptr;
    ZkPoint16 origin{};
    ZkRect16 point{x, y, 1, 1};
    int r = lay_tiles_first(ctx, tiled_of(h), eng_current_document(ctx), &point, &tile, &origin);
    if (r != ZK_OK) return r;
    if (!tile) return ZK_OK;
    b = tile->data;
    x -= origin.x;
    y -= origin.y;
  } else {
    b = resource_of(h)->data;
  }
  if (!b || !b->pixels || b->key == -1 || b->depth != 16) return ZK_OK;
  if (x < 0 || y < 0) return ZK_OK;  // before halving, so that -1 stays outside
  if (b->half) x /= 2, y /= 2;
  if (x >= b->width || y >= b->height) return ZK_OK;
  *out = eng_pixbuf_get(b, x, y);
  return ZK_OK;
}

int eng_item_page_size(ZkEngineContext* ctx, SectionItem* item, int16_t* out_w, int16_t* out_h) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!item) item = eng_current_item(ctx);
  if (!d || !item || !out_w || !out_h || d->writing_mode > 9) return ZK_ERR_GENERAL;
  *out_w = item->page_sizes[d->writing_mode];
  *out_h = item->page_sizes[10 + d->writing_mode];
  return ZK_OK;
}

ZkImageHandle* eng_image_slot_get(ZkEngineContext* ctx, ZkParaCacheEntry* owner, uint32_t slot, int load) {
  if (!owner || !owner->slots || !owner->slots->slots || slot >= owner->slots->slot_count) return nullptr;
  ZkImageHandle*& h = owner->slots->slots[slot];
  if (!h && load) {
    ZkImageHandle* made = nullptr;
    if (obj_image_slot_fill(ctx, owner, slot, &made) == ZK_OK) h = made;
  }
  return h;
}

int eng_para_index_of_span(ZkEngineContext* ctx, DocumentRecord* d, ZkObjectRecord* o, int32_t count,
                           int32_t* out_index, uint32_t* out_wide) {
  if (!out_index || !out_wide) return ZK_ERR_GENERAL;
  *out_index = count;
  *out_wide = 0;
  if (!o) return ZK_ERR_GENERAL;
  if (count == -1) return ZK_OK;
  int64_t sum = 0;
  for (uint32_t i = 0; i < 0xFFFF; ++i) {
    ZkParaCacheEntry* p = nullptr;
    if (lay_para_cache_get(ctx, d, &o->header, static_cast<int32_t>(i), &p) != ZK_OK) return ZK_ERR_GENERAL;
    if (!p) break;
    sum += p->span;
    if (sum == int64_t(count) + 1) {
      *out_index = static_cast<int32_t>(i);
      *out_wide = p->span == 2 ? 1 : 0;
      return ZK_OK;
    }
    if (sum == int64_t(count) + 2) {  // the count falls inside a wide paragraph
      *out_index = static_cast<int32_t>(i) - 1;
      return ZK_OK;
    }
  }
  return ZK_OK;
}

namespace {

// The cached first paragraph of an object, or null.
ZkParaCacheEntry* first_paragraph(ZkEngineContext* ctx, DocumentRecord* d, ZkObjectRecord* object) {
  ZkParaCacheEntry* p = nullptr;
  return lay_para_cache_get(ctx, d, &object->header, 0, &p) == ZK_OK ? p : nullptr;
}

}  // namespace

int eng_item_apply_transition(ZkEngineContext* ctx, uint32_t flags, ZkEntryRef* entry, const ObjTransition* t) {
  DocumentRecord* d = eng_current_document(ctx);
  auto* rec = entry ? static_cast<ObjEntryRecord*>(entry->resolved) : nullptr;
  if (!d || !t || !rec || !rec->layers) return ZK_ERR_GENERAL;
  const bool first = (flags & 1) && (flags & 4);
  const bool second = (flags & 2) && (flags & 8);
  if (!first && !second) return ZK_OK;
  if (flags & 16) {
    if (!t->object) return ZK_ERR_GENERAL;
    ZkImageHandle* image = eng_image_slot_get(ctx, first_paragraph(ctx, d, t->object), 0, 1);
    if (!image || eng_image_set_level(ctx, image, d, nullptr, 3) != ZK_OK) return ZK_ERR_GENERAL;
    return obj_layer_place_image(ctx, rec->layers, image) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  }
  ZkImageHandle* image = obj_layers_first_image(ctx, rec->layers);
  if (!image || eng_image_set_level(ctx, image, d, nullptr, 3) != ZK_OK) return ZK_ERR_GENERAL;
  if (first && obj_layer_place(ctx, rec->layers, t->first_layer) != ZK_OK) return ZK_ERR_GENERAL;
  if (second && obj_layer_place(ctx, rec->layers, t->second_layer) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}
