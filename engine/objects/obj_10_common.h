// First page-object calls and small records: content records, pixel buffers,
// block and entry loaders, hit parts, layers and reading progress.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// Abort poll: 1 when there is no current viewer or it is busy, so that the
// work in progress must stop.
int obj_viewer_busy_check(ZkEngineContext* ctx);

struct FontRecord;
// Makes the content record of an item's page entry by its flow type.
int obj_page_object_create(ZkEngineContext* ctx, SectionItem* item, uint32_t page, ZkContentHeader** out);
// The box of one character in a font record: the clamped size and the
// host's advance packed in one word, size high for mode bit 0 set (and for
// upright width classes 0x01 / 0x08), else advance high. 0 without viewer
// or document, or when the size or the measurement fails.
uint32_t obj_char_box(ZkEngineContext* ctx, const FontRecord* font, uint32_t mode, uint32_t code);
// The word-group code of a single-byte character (the flow's encoding code
// does not change it): 1 for letters, digits and the marks that stay with
// a word, 0 where a line may break.
uint8_t obj_break_class(ZkEngineContext* ctx, uint32_t code, uint8_t encoding);

struct BlendBuffer;

// How a pixel buffer is made: depth 16, kind 3.
struct PixbufDescriptor {
  int32_t width;
  int32_t height;
  uint8_t depth;
  uint8_t kind;
  uint8_t half;
};

// A pixel buffer of the descriptor's size on the context pool (key -1,
// pixels cleared); null for a bad size, -17 in last_error without memory.
BlendBuffer* obj_pixbuf_create(ZkEngineContext* ctx, const PixbufDescriptor* descriptor);
void obj_pixbuf_free(ZkEngineContext* ctx, BlendBuffer* buffer);

struct DocumentRecord;
struct SectionItem;

// Frees the images a section item owns.
int obj_item_images_free(ZkEngineContext* ctx, SectionItem* item);
// Releases a page object held alone (a PageActionObject on the engine pool)
// through its kind's release and frees it; null gives 0, -255 when the
// release fails (the object is freed all the same).
int obj_page_object_release(ZkEngineContext* ctx, void* page_object);

struct ZkFlowRecord;
struct BlockRecord;
struct ZkLayoutRegion;

// Block loaders of a flow: the entry of block k (kinds 786, 792) and the
// end position of block k (kinds 785, 786, 792); 0 on success.
int obj_flow_block_load(ZkEngineContext* ctx, ZkFlowRecord* flow, uint16_t index);
int obj_flow_position_load(ZkEngineContext* ctx, ZkFlowRecord* flow, uint16_t index);
int obj_block_reinit(ZkEngineContext* ctx, BlockRecord* block);
int obj_region_release(ZkEngineContext* ctx, ZkLayoutRegion* region);
struct ZkEntryRef;
struct ZkContentHeader;

// Releases a block entry of a flow.
int obj_block_release(ZkEngineContext* ctx, BlockRecord* block);
// Reads the attribute data of entry index of an owner into a reference
// (tags 1093 and 1089); 0, -194 for a bad tag read, -255 for another tag.
// The owner is an image-object flow of a binary book: entry k is the
// animated image its media flow's offset table entry k points at; any other
// owner has no entries (-255). obj_entry_release frees what a read made.
int obj_entry_read(ZkEngineContext* ctx, ZkContentHeader* owner, uint16_t index, ZkEntryRef* ref);
int obj_entry_release(ZkEngineContext* ctx, ZkEntryRef* ref);
// Closes a file record of an object.
int obj_file_record_close(ZkEngineContext* ctx, void* file);
struct BookmarkEntry;
// Fills a bookmark entry by the current content type; content_flags gets the
// type's flags (8: the entry has no text position). -255 without an operation.
int obj_bookmark_fill(ZkEngineContext* ctx, DocumentRecord* document, BookmarkEntry* entry, uint32_t* content_flags);
// The line attribute of a position, from the book-format layer.
uint16_t obj_line_attribute(ZkEngineContext* ctx, DocumentRecord* document, int32_t position);
// Fills an empty image slot of a paragraph from its page-object record.
int obj_image_slot_fill(ZkEngineContext* ctx, ZkParaCacheEntry* owner, uint32_t slot, ZkImageHandle** out);
struct ZkContentTypeOps;
// The operations of a flow's content type (by its kind byte), or null.
const ZkContentTypeOps* obj_content_type_ops(uint8_t flow_kind);

// The extent a page object answers hits with.
struct ObjHitPart {
  int16_t x;
  int16_t y;
  int16_t width;
  int16_t height;
};
// One element of a flow cursor's entries: its own extra block, the hit
// part and the data the part stands for.
struct ObjCursorEntry {
  void* extra;
  ObjHitPart part;
  void* data;
};
// 1 when (a, b) lies inside the part.
int obj_hit_part_contains(ZkEngineContext* ctx, const ObjHitPart* part, int32_t a, int32_t b);

// What an entry reference of an object resolves to: its layers (the
// AnimatedImage read for the entry; its layer sets are the sub-entries) and
// the colour (5-6-5) of each of its sub-entries.
struct ObjEntryRecord {
  void* layers;
  uint16_t sub_count;
  uint16_t* sub_colours;
};

struct ZkObjectRecord;
// The layers a transition shows of an object.
struct ObjTransition {
  ZkObjectRecord* object;
  uint16_t first_layer;
  uint16_t second_layer;
};
// The first image of a layer set; places one layer of it, or an image in
// its place, on the current item.
ZkImageHandle* obj_layers_first_image(ZkEngineContext* ctx, void* layers);
int obj_layer_place(ZkEngineContext* ctx, void* layers, uint16_t layer);
int obj_layer_place_image(ZkEngineContext* ctx, void* layers, ZkImageHandle* image);

// Reading progress: of the displayed page, or of the place a record names
// (flow id, first and last block, start and end position).
struct ProgressRecord {
  uint16_t position;
  uint16_t length;
  uint16_t total;
  uint16_t percent;
};
struct PlaceRecord {
  int32_t flow_id;
  int32_t first_block;
  int32_t last_block;
  int32_t start;
  int32_t end;
};
int obj_progress_get(ZkEngineContext* ctx, DocumentRecord* document, ProgressRecord* out, const PlaceRecord* place);
// The displayed page's number and the section's page count, both counted
// in pages of the displayed page's extent; 0 and 0 when there are no counts.
int obj_page_number_pair(ZkEngineContext* ctx, DocumentRecord* document, int32_t* number, int32_t* count);
struct ZkContentHeader;
// The flow-kind operation that gives the position starting a unit (0-based
// index) of the flow: -1 when out of range; -252 when the kind has none.
int flow_op_unit_position(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint16_t index,
                          int32_t* out);
