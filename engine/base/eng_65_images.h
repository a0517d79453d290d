// The decode queue of a section's images and the arithmetic of image
// handles and their placement.
#pragma once

#include <cstdint>

#include "engine/base/eng_10_pool.h"
#include "engine/base/eng_20_markup.h"
#include "engine/base/eng_40_pixels.h"
#include "engine/base/eng_45_records.h"
#include "engine/base/eng_50_flows.h"

// ------------------------------------------------ decode queue helpers

// Two pool copies and their sizes.
struct ZkBlobPair {
  uint16_t first_size;
  uint16_t second_size;
  uint8_t* first;
  uint8_t* second;
};

ZkBlobPair* eng_blob_pair_new(ZkEngineContext* ctx);
int eng_blob_pair_init(ZkBlobPair* pair);
int eng_blob_pair_free(ZkEngineContext* ctx, ZkBlobPair* pair);
// Frees the context's pending entries (blob pairs in the globals'
// file_cache list) from the front; the last failure, else 0.
int eng_pending_flush(ZkEngineContext* ctx);
int eng_blob_pair_set_first(ZkEngineContext* ctx, ZkBlobPair* pair, const uint8_t* bytes, uint32_t size);
int eng_blob_pair_set_second(ZkEngineContext* ctx, ZkBlobPair* pair, const uint8_t* bytes, uint32_t size);

struct ResourceRef;
struct SectionItem;

// Called once the last job of a queue has finished.
using DecodeDrainedFn = int (*)(ZkEngineContext* ctx, void* argument);

// The image resources of a section whose pixels are wanted, in order of
// request; embedded in the section item.
struct DecodeQueue {
  ZkListNode* cursor;  // where the next search for work begins (null: the head)
  ZkList entries;      // ResourceRef
  DecodeDrainedFn on_drained;
  void* on_drained_arg;
  uint8_t releasing;   // 1 while the whole queue is being released
  int32_t saved_tag;   // the document's queue_tag when an entry was queued
};

// Bytes that must be free in the pool before a job starts or its pixels
// are taken.
inline constexpr uint32_t kDecodeReserve = 256000;

// The document of the current viewer and its current section item, or null.
DocumentRecord* eng_current_document(ZkEngineContext* ctx);
SectionItem* eng_current_item(ZkEngineContext* ctx);

int eng_decode_queue_init(DecodeQueue* queue);
// Redraws the current section once its images are in (the argument is
// unused); 0 or the redraw's failure.
int eng_decode_redraw_default(ZkEngineContext* ctx, void* argument);
int eng_decode_queue_reset(ZkEngineContext* ctx, DecodeQueue* queue);
// Cancels every job, unloads every entry and empties the queue.
int eng_decode_queue_release(ZkEngineContext* ctx, DecodeQueue* queue);
int eng_decode_cancel(ZkEngineContext* ctx, ResourceRef* resource);
int eng_decode_queue_remove(ZkEngineContext* ctx, DecodeQueue* queue, ResourceRef* resource);
int eng_decode_queue_lookup(ZkEngineContext* ctx, DecodeQueue* queue, ResourceRef* resource,
                            ResourceRef** out);
int eng_decode_queue_add(ZkEngineContext* ctx, DecodeQueue* queue, ResourceRef* resource);
// Hands the next waiting entry to the host decoder; one job per document
// is in flight at a time.
int eng_decode_queue_pump(ZkEngineContext* ctx, DecodeQueue* queue);
// The resource's pixel buffer, its decode started when needed; null while
// none can be given or on failure.
BlendBuffer* eng_image_request(ZkEngineContext* ctx, ResourceRef* resource, uint16_t width,
                               uint16_t height);
// The same with the encoded bytes at hand (copied).
BlendBuffer* eng_image_request_with_data(ZkEngineContext* ctx, ResourceRef* resource, uint16_t width,
                                         uint16_t height, const uint8_t* data, uint32_t size);
// A finished host job. Runs on the engine's thread, in the completion loop
// the binding runs after each command; ctx may be null (the session's
// instance gives it).
int eng_decode_complete(ZkEngineContext* ctx, ResourceRef* resource, int32_t result, uint32_t session);
int eng_decode_complete_entry(void* resource, int32_t result, uint32_t session);
// Callbacks that hand a record, with the current viewer, to the command
// layer (the second with the record's own 32-bit argument).
int eng_cb_forward_viewer(ZkEngineContext* ctx, void* record);
int eng_cb_forward_viewer_style(ZkEngineContext* ctx, void* record);
// Page-object chain callback: gives the layers of the current item's entry
// the colour of the sub-entry after the item's (or the next entry's first);
// nothing at the last one. -255 when the entry is not found.
int eng_cb_next_entry_color(ZkEngineContext* ctx, DocumentRecord* document, void* other);
// The status check of an input for the current instance's viewer, with the
// viewer's stored status folded in; -254 for a viewer that is not a view.
int eng_decode_progress_result(void* in, int32_t* out);
// Hands the current item's pending page object to the page layer's release.
int eng_item_pending_flush(ZkEngineContext* ctx, DocumentRecord* document);

// Makes sure the context pool has at least bytes free, evicting cached
// resources of the current document (at most four rounds); out = 1 when it
// has. 0, -252 for a null out, -255 without viewer or document, or the
// eviction's failure.
int eng_pool_reserve(ZkEngineContext* ctx, int32_t level, uint32_t bytes, uint32_t* out);

// Readies encoded JPEG bytes for the host decoder: walks the marker
// segments (each bounded by the data) to the frame header; baseline,
// extended and progressive frames are accepted, and a single-component
// baseline frame gets 1 x 1 sampling. 0, or -249 for data that cannot be
// decoded.
int eng_jpeg_prepare(uint8_t* data, uint32_t size);

// ------------------------------------------------ image placement arithmetic

// A requested image size scaled by the display per-mille (0 and 1000 leave
// it); computed in 64 bits and kept in 16.
int16_t eng_scale_permille(int16_t size, int32_t permille);
// Image handles: create (kind 5 a tiled image, else a resource), size,
// load, cache level, loaded test, detach, the pixel at a point.
int eng_image_create(ZkEngineContext* ctx, ZkFlowRecord* flow, const char* name, uint8_t kind, int16_t* size,
                     int options, ZkImageHandle** out);
int eng_image_size(ZkEngineContext* ctx, const ZkImageHandle* handle, uint32_t* out_bytes, int32_t* out_width,
                   int32_t* out_height);
int eng_image_load(ZkEngineContext* ctx, ZkImageHandle* handle, DocumentRecord* document, const ZkRect16* rect,
                   int32_t level);
int eng_image_set_level(ZkEngineContext* ctx, ZkImageHandle* handle, DocumentRecord* document,
                        const ZkRect16* rect, int32_t level);
int eng_image_is_loaded(ZkEngineContext* ctx, ZkImageHandle* handle, DocumentRecord* document,
                        const ZkRect16* rect, uint32_t* out);
int eng_image_detach(ZkEngineContext* ctx, ZkImageHandle* handle);
struct ObjTransition;
// Places the layer a transition selects for an object entry that has
// layers: flags 1|4 the first layer, 2|8 the second, each with the first
// image raised to cache level 3; with flag 16 the object's own image from
// the paragraph cache is placed instead of the layer.
int eng_item_apply_transition(ZkEngineContext* ctx, uint32_t flags, ZkEntryRef* entry,
                              const ObjTransition* transition);
// The 16-bit value at (x, y), or colour outside the picture.
int eng_image_pixel_at(ZkEngineContext* ctx, ZkImageHandle* handle, uint16_t colour, int32_t x, int32_t y,
                       uint16_t* out);
// The handle of a slot, filled on demand from the owner's page-object
// record when empty (load flag set); null when there is none.
ZkImageHandle* eng_image_slot_get(ZkEngineContext* ctx, ZkParaCacheEntry* owner, uint32_t slot, int load);
// The paragraph of an object at which the running sum of spans reaches
// count + 1 (wide when its span is 2); count itself for -1 or no spans.
int eng_para_index_of_span(ZkEngineContext* ctx, DocumentRecord* document, ZkObjectRecord* object, int32_t count,
                           int32_t* out_index, uint32_t* out_wide);
// The current item's page size for the document's writing mode.
int eng_item_page_size(ZkEngineContext* ctx, SectionItem* item, int16_t* out_width, int16_t* out_height);
