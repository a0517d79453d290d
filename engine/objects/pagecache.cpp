// The pages of a binary book's image-object flows: read from the media
// flow's offset table on first use and kept in the document's cache, sorted
// by flow and page, until they age out or their flow goes.
#include <cstdint>
#include <functional>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/bookrecords.h"
#include "engine/objects/zkobjects.h"

using namespace objrec;

namespace {

// Keeps animated page images in one array sorted by flow and page, so that lookups are binary
// searches and the pages of one flow lie side by side. A page enters on its first request with a
// middling level, is raised when it is used, and loses one level at each ageing until it is
// released. The cache owns the images, and callers get borrowed pointers. An entry raised to this
// level survives two ageings and goes at the third: 3, 2, 1, 0.
constexpr uint8_t kInUse = 3;
// A page read ahead (not yet shown) outlives one ageing.
constexpr uint8_t kReadAhead = 2;

bool before(const ObjPageCacheEntry& e, const ZkFlowRecord* flow, uint32_t page) {
  // std::less gives a total order even for pointers into unrelated allocations, which a plain <
  // does not promise.
  if (e.flow != flow) return std::less<const ZkFlowRecord*>{}(e.flow, flow);
  return e.page < page;
}

// Index of the first entry not before (flow, page).
uint32_t lower_bound(const ObjPageCache* c, const ZkFlowRecord* flow, uint32_t page) {
  // The answer stays within [lo, hi]. If all entries come before the key, the result is count, so
  // callers must test it before reading an entry.
  uint32_t lo = 0, hi = c->count;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (before(c->entries[mid], flow, page))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// The pointer is good only until the next insert or erase, as both move entries.
ObjPageCacheEntry* find(DocumentRecord* d, const ZkFlowRecord* flow, uint32_t page) {
  ObjPageCache* c = d->page_cache;
  if (!c) return nullptr;
  const uint32_t i = lower_bound(c, flow, page);
  return i < c->count && c->entries[i].flow == flow && c->entries[i].page == page ? &c->entries[i] : nullptr;
}

void release_image(ZkEngineContext* ctx, AnimatedImage* a) {
  obj_animation_release(ctx, a);
  eng_pool_free(pool_of(ctx), a);
}

// Removes entry i, keeping the order.
void erase(ZkEngineContext* ctx, ObjPageCache* c, uint32_t i) {
  release_image(ctx, c->entries[i].image);
  for (uint32_t k = i + 1; k < c->count; ++k) c->entries[k - 1] = c->entries[k];
  --c->count;
}

// Takes over the image only on ZK_OK. Both allocations come before any entry moves, so a failure
// leaves the entries as they were and the image with the caller.
int insert(ZkEngineContext* ctx, DocumentRecord* d, const ObjPageCacheEntry& e) {
  if (!d->page_cache) {
    d->page_cache = pool_array<ObjPageCache>(ctx, 1);
    if (!d->page_cache) return ZK_ERR_NO_MEMORY;
  }
  ObjPageCache* c = d->page_cache;
  if (c->count == c->capacity) {
    // Capacity runs 8, 16, 32 and so on. A new cache is read right after allocation, so the code
    // depends on pool_array returning zeroed memory.
    const uint32_t grown = c->capacity ? c->capacity * 2 : 8;
    auto* entries = pool_array<ObjPageCacheEntry>(ctx, grown);
    if (!entries) return ZK_ERR_NO_MEMORY;
    for (uint32_t k = 0; k < c->count; ++k) entries[k] = c->entries[k];
    eng_pool_free(pool_of(ctx), c->entries);
    c->entries = entries;
    c->capacity = grown;
  }
  const uint32_t at = lower_bound(c, e.flow, e.page);
  // Moving from the top down keeps each entry from being overwritten before it is copied.
  for (uint32_t k = c->count; k > at; --k) c->entries[k] = c->entries[k - 1];
  c->entries[at] = e;
  ++c->count;
  return ZK_OK;
}

// Reads page k of a flow: entry k of the media flow's offset table is the
// offset of its animated image record.
int read_page(ZkEngineContext* ctx, ZkFlowRecord* flow, uint32_t page, AnimatedImage** out) {
  ObjFlow* of = flow->book_flow;
  ObjCursor at{};
  uint16_t type = 0;
  // Two record types hold animated images, and each has its own reader. Any other type is refused
  // before memory is taken.
  if (obj_frame_offset(ctx, &at, of, page) != ZK_OK || !at.file || peek_u16(ctx, &at, &type) != ZK_OK ||
      (type != 1089 && type != 1093))
    return ZK_ERR_GENERAL;
  auto* a = pool_array<AnimatedImage>(ctx, 1);
  if (!a) return ZK_ERR_GENERAL;
  const ObjAnimationPlace place{flow->img_page_id, page, flow};
  const int r =
      type == 1089 ? obj_read_animation(ctx, &at, &place, a) : obj_read_animation_b(ctx, &at, &place, a);
  if (r != ZK_OK) {
    eng_pool_free(pool_of(ctx), a);
    return ZK_ERR_GENERAL;
  }
  *out = a;
  return ZK_OK;
}

}  // namespace

// The image stays with the cache, so the caller must not release it and must not keep it across an
// ageing or a drop of its flow. A hit leaves the level as it is; only eng_object_page_use raises
// it.
int eng_object_page_get(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* flow, int32_t page,
                        AnimatedImage** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  if (!ctx || !ctx->globals || !d || !flow || page < 0 || flow->header.op_kind != 8 || !flow->book_flow ||
      uint32_t(page) >= flow->book_flow->frames.count)
    return ZK_ERR_GENERAL;
  if (ObjPageCacheEntry* e = find(d, flow, uint32_t(page))) {
    *out = e->image;
    return ZK_OK;
  }
  AnimatedImage* a = nullptr;
  if (read_page(ctx, flow, uint32_t(page), &a) != ZK_OK) return ZK_ERR_GENERAL;
  if (insert(ctx, d, ObjPageCacheEntry{flow, uint32_t(page), kReadAhead, a}) != ZK_OK) {
    release_image(ctx, a);
    return ZK_ERR_GENERAL;
  }
  *out = a;
  return ZK_OK;
}

// Does not load: the page must already be cached, otherwise this fails.
int eng_object_page_use(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* flow, int32_t page) {
  if (!ctx || !d || !flow || page < 0) return ZK_ERR_GENERAL;
  ObjPageCacheEntry* e = find(d, flow, uint32_t(page));
  if (!e) return ZK_ERR_GENERAL;
  e->level = kInUse;
  return ZK_OK;
}

int eng_page_cache_age(ZkEngineContext* ctx, ObjPageCache* cache) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (!cache) return ZK_OK;
  // Going backwards is what makes erasing inside the loop work: the entries that slide down have
  // already been aged. Going forwards, the one moved into slot i would be missed.
  for (uint32_t i = cache->count; i-- > 0;) {
    ObjPageCacheEntry& e = cache->entries[i];
    if (e.level > 0) --e.level;
    if (e.level == 0) erase(ctx, cache, i);
  }
  return ZK_OK;
}

int eng_page_cache_drop_flow(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* flow) {
  if (!ctx || !ctx->globals || !d || !flow) return ZK_ERR_GENERAL;
  ObjPageCache* c = d->page_cache;
  if (!c) return ZK_OK;
  const uint32_t first = lower_bound(c, flow, 0);
  uint32_t end = first;
  while (end < c->count && c->entries[end].flow == flow) release_image(ctx, c->entries[end++].image);
  // Closes the gap in one pass. With A0, B1, B4, C2 and flow B dropped, first is 1 and end is 3,
  // so C2 moves to slot 1 and the count becomes 2.
  for (uint32_t k = end; k < c->count; ++k) c->entries[first + (k - end)] = c->entries[k];
  c->count -= end - first;
  return ZK_OK;
}

int eng_page_cache_free(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !d) return ZK_ERR_GENERAL;
  if (ObjPageCache* c = d->page_cache) {
    for (uint32_t i = 0; i < c->count; ++i) release_image(ctx, c->entries[i].image);
    eng_pool_free(pool_of(ctx), c->entries);
    eng_pool_free(pool_of(ctx), c);
    // With the pointer cleared, a later insert builds a new cache.
    d->page_cache = nullptr;
  }
  return ZK_OK;
}

int eng_object_id_to_page(uint16_t* out, uint32_t id, DocumentRecord*) {
  return out && obj_imgflow_page_of_id(id, out) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// The low byte is the sub-position and the next 16 bits are the page: 0x0312 gives page 3 and sub
// 0x12. The top eight bits are dropped, so 0x01020304 gives page 0x0203.
int eng_position_split(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* flow, int32_t position,
                       uint16_t* page, uint8_t* sub) {
  if (!ctx || !d || !flow || !page || !sub) return ZK_ERR_ARGUMENT;
  *page = static_cast<uint16_t>(uint32_t(position) >> 8);
  *sub = static_cast<uint8_t>(position & 0xFF);
  return ZK_OK;
}
