// Engine page objects, media and drawing.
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
// Releases a page object record.
int obj_page_object_release(ZkEngineContext* ctx, void* page_object);
// The page's ordinary redraw of the current section item.
int obj_item_redraw(ZkEngineContext* ctx, SectionItem* item, uint16_t flags);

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
int obj_entry_read(ZkEngineContext* ctx, ZkContentHeader* owner, uint16_t index, ZkEntryRef* ref);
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

// What an entry reference of an object resolves to: its layers and the
// colour (5-6-5) of each of its sub-entries.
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
struct ZkContentHeader;
// The flow-kind operation that gives the position starting a unit (0-based
// index) of the flow: -1 when out of range; -252 when the kind has none.
int flow_op_unit_position(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint16_t index,
                          int32_t* out);

// ------------------------------------------ binary book files and value trees

struct ZkPtrArray;
struct CountedString;

// One open file of a binary book with its read window. Lives on the pool;
// owned by the document's list or by the cursor that opened it privately.
struct ObjFileRecord {
  int32_t kind;              // content id handed to the file layer
  char* name;                // owned
  uint32_t size;             // taken at open
  uint32_t window_capacity;  // 4096, or the size of a file loaded whole
  uint32_t window_length;    // valid bytes in buffer
  uint32_t window_start;     // file offset of buffer[0]
  uint8_t* buffer;           // owned; null until the first read
};

// A reading position. Copies share the file record.
struct ObjCursor {
  ObjFileRecord* file;
  uint32_t offset;
};

// A counted 8-bit string read from a book (bytes NUL-terminated, null when
// empty).
using ObjCountedString = CountedString;

struct ObjTimeFields {
  uint16_t days;
  uint8_t hours;
  uint8_t minutes;
  uint8_t seconds;
  uint16_t milliseconds;
};

ObjFileRecord* obj_file_alloc(ZkEngineContext* ctx);
int obj_file_init(ZkEngineContext* ctx, ObjFileRecord* record);
int obj_file_open(ZkEngineContext* ctx, ObjFileRecord* record, int32_t kind, const char* name);
int obj_file_new(ZkEngineContext* ctx, ObjFileRecord** out, int32_t kind, const char* name);
int obj_file_load_whole(ZkEngineContext* ctx, ObjFileRecord* record);
// Copies length bytes at offset through the record's window.
int obj_file_read(ZkEngineContext* ctx, ObjFileRecord* record, uint32_t offset, uint32_t length,
                  uint8_t* destination);
int obj_file_release(ZkEngineContext* ctx, ObjFileRecord* record);
int obj_file_drop_window(ZkEngineContext* ctx, ObjFileRecord* record);
int obj_file_find_or_open(ZkEngineContext* ctx, ZkPtrArray* list, const char* name, int32_t kind,
                          ObjFileRecord** out);
int obj_file_remove(ZkEngineContext* ctx, ZkPtrArray* list, ObjFileRecord* record);
int obj_file_remove_all(ZkEngineContext* ctx, ZkPtrArray* list);

void obj_str_init(ObjCountedString* s);
void obj_str_clear(ZkEngineContext* ctx, ObjCountedString* s);

int obj_cursor_init(ZkEngineContext* ctx, ObjCursor* cursor);
int obj_cursor_close(ZkEngineContext* ctx, ObjCursor* cursor);
int obj_cursor_copy(ObjCursor* destination, const ObjCursor* source);
int obj_cursor_drop_window(ZkEngineContext* ctx, ObjCursor* cursor);

// Big-endian readers; each advances the cursor only on success.
int obj_read_u8(ZkEngineContext* ctx, ObjCursor* cursor, uint8_t* out);
int obj_read_u16(ZkEngineContext* ctx, ObjCursor* cursor, uint16_t* out);
int obj_read_u32(ZkEngineContext* ctx, ObjCursor* cursor, uint32_t* out);
int obj_read_u8_checked(ZkEngineContext* ctx, ObjCursor* cursor, uint8_t* out);
int obj_read_u16_checked(ZkEngineContext* ctx, ObjCursor* cursor, uint16_t* out);
int obj_read_u32_checked(ZkEngineContext* ctx, ObjCursor* cursor, uint32_t* out);
// Reads n bytes, or skips them when destination is null.
int obj_read_bytes(ZkEngineContext* ctx, ObjCursor* cursor, uint32_t n, uint8_t* destination);
int obj_skip_block16(ZkEngineContext* ctx, ObjCursor* cursor);
int obj_skip_block8(ZkEngineContext* ctx, ObjCursor* cursor);
int obj_skip_block16_and_offset(ZkEngineContext* ctx, ObjCursor* cursor);
int obj_skip_record(ZkEngineContext* ctx, ObjCursor* cursor);
// A reference: tag ("PG", "OB", "CR") then a 32-bit id; no tag: the id only.
int obj_read_ref(ZkEngineContext* ctx, ObjCursor* cursor, const char* tag, uint32_t* out);
int obj_read_string(ZkEngineContext* ctx, ObjCursor* cursor, ObjCountedString* out);
int obj_read_file_name(ZkEngineContext* ctx, ObjCursor* cursor, ObjCountedString* out);
int obj_read_file_name_checked(ZkEngineContext* ctx, ObjCursor* cursor, ObjCountedString* out);
// A location (file name, offset) as a cursor on that file. With a list the
// record is the list's; without one the caller owns it (obj_cursor_close).
int obj_read_location(ZkEngineContext* ctx, ObjCursor* cursor, ZkPtrArray* list, ObjCursor* out);
int obj_read_location_checked(ZkEngineContext* ctx, ObjCursor* cursor, ZkPtrArray* list, ObjCursor* out);
// Colour (record 0) as red, green, blue; time (record 17) as fields (may be
// null) and a total in milliseconds.
int obj_read_colour(ZkEngineContext* ctx, ObjCursor* cursor, uint8_t out[3]);
int obj_read_time(ZkEngineContext* ctx, ObjCursor* cursor, ObjTimeFields* fields, int32_t* total);

// Ordered value tree: plain unbalanced binary search tree on the pool.
// compare(ctx, value in the tree, probe): < 0 when the tree value sorts
// before the probe.
using ObjTreeCompare = int (*)(ZkEngineContext* ctx, const void* tree_value, const void* probe);
using ObjTreeRelease = void (*)(ZkEngineContext* ctx, void* value);
struct ObjTreeNode {
  ObjTreeNode* left;
  ObjTreeNode* right;
  void* value;
};
struct ObjTree {
  ObjTreeNode* root;
  ObjTreeRelease release;  // may be null
};
int obj_tree_init(ObjTree* tree);
int obj_tree_insert(ZkEngineContext* ctx, ObjTreeNode** root, void* value, ObjTreeCompare compare);
int obj_tree_find(ZkEngineContext* ctx, ObjTreeNode** root, const void* probe, ObjTreeCompare compare,
                  void** out);
int obj_tree_remove(ZkEngineContext* ctx, ObjTreeNode** root, const void* value, ObjTreeCompare compare);
int obj_tree_free(ZkEngineContext* ctx, ObjTree* tree);

// ------------------------------------------------ image size queries

// Size and header bytes of a PNG resource read through the book's resource
// operations: width, height, bit depth and colour type. -198 when missing
// or not a PNG, -194 for a short read.
int obj_png_size(ZkEngineContext* ctx, const char* name, int32_t* out_w, int32_t* out_h, uint8_t* out_depth,
                 uint8_t* out_colour_type);
// Size of a JPEG resource from its frame header; transparency is always 0.
int obj_jpeg_size(ZkEngineContext* ctx, const char* name, int32_t* out_w, int32_t* out_h, uint8_t* out_transparent);
// The same over bytes in memory (0, or -194 when no frame header is found).
int obj_png_size_bytes(const uint8_t* data, uint64_t size, int32_t* out_w, int32_t* out_h, uint8_t* out_depth,
                       uint8_t* out_colour_type);
int obj_jpeg_size_bytes(const uint8_t* data, uint64_t size, int32_t* out_w, int32_t* out_h);

// ------------------------------------------------ layered objects (records only)

// One layer of an animated image: frame images at offsets shown in the
// item's window over the base image. The readers and operations belong to
// the layered-object layer; the byte fields keep the names of the layer
// record they are read from.
struct AnimatedImage;
struct LayerSet {
  uint8_t kind;
  AnimatedImage* owner;
  int16_t position[2];     // the point of the base image the window centres on
  uint8_t index;           // 255 none
  uint8_t repeat;          // repeat count; also the move speed byte (flag 0x04)
  BlendBuffer* pixels;     // released with the record
  uint8_t frame_count;     // more than one: a frame animation
  ZkImageHandle** frames;  // one registered image per frame
  int16_t* offsets;        // two values per frame
  uint16_t* text;
  void* block_a;
  void* block_b;
  uint8_t flags;
  // Read from the layer record, by its flag bits.
  uint8_t placement;       // placement mode; alignment byte for mode 1
  uint8_t alignment;
  uint8_t byte_a;          // 0x40: first effect kind
  uint8_t byte_b;          // 0x02: shake direction (0xFF when absent)
  uint8_t byte_c;          // 0x02: shake duration
  uint8_t byte_d;          // 0x80: display time, 500 ms units
  void* audio;             // 0x20: media reference, null none
  uint8_t pair[2];         // 0x08: second effect kind and strength index
  uint32_t target_page;    // 0x01
  uint32_t anchor_id;
};

// An animated image: base image, optional transition, layers.
struct AnimatedImage {
  ZkImageHandle* base;     // the one-slot holder of the registered base image
  uint8_t colour[3];
  uint8_t has_colour;
  uint8_t layer_count;
  LayerSet** layers;
  uint8_t image_option;
  uint16_t transition;
  uint8_t transition_param;
  int16_t origin[2];       // box-free origin, scaled to the image
  char* transition_name;
  uint32_t transition_name_length;
  uint16_t value_10;       // read under flag 0x10
};

// A frame of a move between two layer sets: the window point and the
// visible region of the base image.
struct LayerMoveFrame {
  int16_t point[2];
  int16_t region[4];
};
// Layered-object operations the layer move uses (the layered-object layer
// builds them): the animated image of a page of an image-object flow, the
// move's step count, one interpolated frame, loading the frame images of a
// set at a point and testing them (with the base image) decoded, the
// background colour, and the timer step of a move.
int eng_object_page_get(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, int32_t page,
                        AnimatedImage** out);
int lay_layerset_move_frames(ZkEngineContext* ctx, DocumentRecord* document, AnimatedImage* image, uint32_t from,
                             uint32_t to, int32_t* out_count);
int lay_layerset_interpolate(ZkEngineContext* ctx, SectionItem* item, AnimatedImage* image, uint32_t from,
                             uint32_t to, int32_t step, int32_t count, LayerMoveFrame* out);
int lay_layerset_load_frames(ZkEngineContext* ctx, LayerSet* set, DocumentRecord* document, const int16_t* point,
                             int32_t level);
int lay_layerset_ready_with_base(ZkEngineContext* ctx, LayerSet* set, DocumentRecord* document,
                                 const int16_t* point, const int16_t* region, uint32_t* out);
int eng_anim_background_color(DocumentRecord* document, ZkFlowRecord* part, AnimatedImage* image, uint8_t* out);
int32_t obj_anim_layer_move_tick(void* argument);
