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

// Ordered value tree: a balanced (treap) binary search tree on the pool.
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
  // The colour (5-6-5) the frames show on, once one was applied.
  uint16_t colour;
  uint8_t has_colour;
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

// ------------------------------------------ abort poll, viewer and paging flags

struct ViewerRecord;
// Stores the viewer (and, when it is not null, its document) as current.
void obj_set_current_viewer(ZkEngineContext* ctx, ViewerRecord* viewer);
// Stores the document in the current viewer; the viewer's document is the
// engine's current document.
void obj_set_current_document(ZkEngineContext* ctx, DocumentRecord* document);
// The current flow's paging flags (with the screen-direction bits added)
// and edge flags; -255 for a null out or no current item or flow, -252 for
// a kind without a handler.
int obj_paging_flags(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* flags);
int obj_edge_flags(ZkEngineContext* ctx, DocumentRecord* document, int16_t* flags);
// Adds the screen-direction bits for the document's writing direction.
int obj_flags_add_directions(const DocumentRecord* document, uint16_t* flags);
uint16_t obj_flags_direction_bits(uint32_t bit0, uint16_t flags);

// Paging-flag bits.
enum : uint16_t {
  OBJ_PAGE_BACK = 0x0001,
  OBJ_PAGE_FORWARD = 0x0002,
  OBJ_PAGE_BACK_STEP = 0x0004,
  OBJ_PAGE_FORWARD_STEP = 0x0008,
  OBJ_PAGE_BACK_LINK = 0x0010,
  OBJ_PAGE_FORWARD_LINK = 0x0020,
};
// Edge-flag bits.
enum : uint16_t {
  OBJ_EDGE_FIRST_FLOW = 0x0001,
  OBJ_EDGE_LAST_FLOW = 0x0002,
  OBJ_EDGE_FIRST_PAGE = 0x0004,
  OBJ_EDGE_LAST_PAGE = 0x0008,
};

// ------------------------------------------ draw requests

// What to draw of a page. Points and clips of image-object flows and
// transitions are -32768 (unset) after obj_region_init.
struct DrawRequest {
  int32_t first_line;
  int32_t last_line;
  int16_t clip_start;
  int16_t clip_end;
  int16_t block_shift;
  int32_t writing_mode;  // 0..9, bit 0 horizontal
  int32_t paint;         // 0: record the range only
  int32_t refetch;       // non-zero: fetch the page view again
  int16_t from_point[2];
  int16_t from_clip[4];
  int16_t to_point[2];
  int16_t to_clip[4];
  uint8_t flags;  // 0x01 previous picture, 0x02 base image, 0x04 / 0x08 previous / current layer set, 0x10 page image
};
inline constexpr int16_t kDrawUnset = -32768;

int obj_region_init(DrawRequest* request, int32_t first_line, int16_t clip_start, int32_t last_line, int16_t clip_end,
                    int16_t block_shift, int32_t writing_mode, int32_t paint, int32_t refetch);
int obj_textflow_default_request(ZkEngineContext* ctx, SectionItem* item, DrawRequest* out, int16_t block_shift,
                                 int32_t writing_mode);
// Resets the resource levels, preloads and renders the page of a request.
int obj_flow_render(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
int obj_textflow_render(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
// Draws a request, bracketed by the document's page-object stop and start
// and followed by the host objects' notification.
int obj_flow_draw(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
// Redraws the item's recorded range; only the listed runs (ContentNode)
// under the partial-redraw flags.
int obj_item_redraw(ZkEngineContext* ctx, SectionItem* item, int16_t block_shift, int32_t writing_mode);
int obj_redraw_runs(ZkEngineContext* ctx, DocumentRecord* document, int16_t block_shift, int32_t writing_mode,
                    ZkPtrArray* runs);

// Partial-redraw bits of DocumentRecord::redraw_flags.
enum : uint16_t {
  OBJ_REDRAW_NO_RUNS = 0x0002,
  OBJ_REDRAW_DIRTY_RUNS = 0x0004,
  OBJ_REDRAW_ANIMATED = 0x0008,
  OBJ_REDRAW_NO_BACKGROUND = 0x2000,
};

// ------------------------------------------ per-flow-kind operation tables
struct TextPosition;
struct DocumentStyle;
// One table per operation, one slot per flow kind (slot kind - 1; only the
// slots of kinds 1, 2 and 8 are filled). The dispatchers read the kind of
// the flow (of the current flow where a document or item stands in for it)
// and answer the table's empty-slot value without calling anything.
inline constexpr int kFlowKindSlots = 8;
using FlowOpFn_resource_reset = int(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*);
using FlowOp_resource_reset = FlowOpFn_resource_reset*;
using FlowOpFn_pre_forward = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t*);
using FlowOp_pre_forward = FlowOpFn_pre_forward*;
using FlowOpFn_pre_backward = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t*);
using FlowOp_pre_backward = FlowOpFn_pre_backward*;
using FlowOpFn_paging_flags = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint16_t*);
using FlowOp_paging_flags = FlowOpFn_paging_flags*;
using FlowOpFn_edge_flags = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, int16_t*);
using FlowOp_edge_flags = FlowOpFn_edge_flags*;
using FlowOpFn_step_forward = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, const int32_t*);
using FlowOp_step_forward = FlowOpFn_step_forward*;
using FlowOpFn_step_backward = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, const int32_t*);
using FlowOp_step_backward = FlowOpFn_step_backward*;
using FlowOpFn_page_next = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t);
using FlowOp_page_next = FlowOpFn_page_next*;
using FlowOpFn_page_prev = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t);
using FlowOp_page_prev = FlowOpFn_page_prev*;
using FlowOpFn_jump_forward = int(ZkEngineContext*, DocumentRecord*, uint32_t, DocumentStyle*);
using FlowOp_jump_forward = FlowOpFn_jump_forward*;
using FlowOpFn_jump_backward = int(ZkEngineContext*, DocumentRecord*, uint32_t, DocumentStyle*);
using FlowOp_jump_backward = FlowOpFn_jump_backward*;
using FlowOpFn_activate_object = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, ZkContentHeader*, int32_t, int32_t);
using FlowOp_activate_object = FlowOpFn_activate_object*;
using FlowOpFn_render = int(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*);
using FlowOp_render = FlowOpFn_render*;
using FlowOpFn_draw = int(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*);
using FlowOp_draw = FlowOpFn_draw*;
using FlowOpFn_default_request = int(ZkEngineContext*, SectionItem*, DrawRequest*, int16_t, int32_t);
using FlowOp_default_request = FlowOpFn_default_request*;
using FlowOpFn_enter_start = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t);
using FlowOp_enter_start = FlowOpFn_enter_start*;
using FlowOpFn_enter_last_end = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t);
using FlowOp_enter_last_end = FlowOpFn_enter_last_end*;
using FlowOpFn_enter_prev_end = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t);
using FlowOp_enter_prev_end = FlowOpFn_enter_prev_end*;
using FlowOpFn_leave = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*);
using FlowOp_leave = FlowOpFn_leave*;
using FlowOpFn_enter = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t*);
using FlowOp_enter = FlowOpFn_enter*;
using FlowOpFn_apply_direction = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*);
using FlowOp_apply_direction = FlowOpFn_apply_direction*;
using FlowOpFn_recompose = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t);
using FlowOp_recompose = FlowOpFn_recompose*;
using FlowOpFn_start_position = int(ZkEngineContext*, DocumentRecord*, TextPosition*);
using FlowOp_start_position = FlowOpFn_start_position*;
using FlowOpFn_position_c = int(ZkEngineContext*, DocumentRecord*, TextPosition*);
using FlowOp_position_c = FlowOpFn_position_c*;
using FlowOpFn_end_position = int(ZkEngineContext*, DocumentRecord*, TextPosition*);
using FlowOp_end_position = FlowOpFn_end_position*;
using FlowOpFn_free = int(ZkEngineContext*, ZkContentHeader*);
using FlowOp_free = FlowOpFn_free*;
using FlowOpFn_unload = int(ZkEngineContext*, ZkContentHeader*, SectionItem*);
using FlowOp_unload = FlowOpFn_unload*;
using FlowOpFn_preload = int(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*);
using FlowOp_preload = FlowOpFn_preload*;
using FlowOpFn_enter_at = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, int32_t, int32_t);
using FlowOp_enter_at = FlowOpFn_enter_at*;
using FlowOpFn_extract_text = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint16_t, uint16_t*);
using FlowOp_extract_text = FlowOpFn_extract_text*;
using FlowOpFn_unit_of_position = int(ZkEngineContext*, ZkContentHeader*, int32_t, int32_t*);
using FlowOp_unit_of_position = FlowOpFn_unit_of_position*;
using FlowOpFn_unit_position = int(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint16_t, int32_t*);
using FlowOp_unit_position = FlowOpFn_unit_position*;

int flow_op_resource_reset(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
int flow_op_pre_forward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t mask, int32_t* done);
int flow_op_pre_backward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t mask, int32_t* done);
int flow_op_paging_flags(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint16_t* flags);
int flow_op_edge_flags(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, int16_t* flags);
int flow_op_step_forward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction, const int32_t* values);
int flow_op_step_backward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction, const int32_t* values);
int flow_op_page_next(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction);
int flow_op_page_prev(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction);
int flow_op_jump_forward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction, DocumentStyle* settings);
int flow_op_jump_backward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction, DocumentStyle* settings);
int flow_op_activate_object(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, ZkContentHeader* current, int32_t a, int32_t b);
int flow_op_render(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
int flow_op_draw(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
int flow_op_default_request(ZkEngineContext* ctx, SectionItem* item, DrawRequest* out, int16_t block_shift, int32_t writing_mode);
int flow_op_enter_start(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction, int32_t switch_flag);
int flow_op_enter_last_end(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction);
int flow_op_enter_prev_end(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction);
int flow_op_leave(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document);
int flow_op_enter(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t* direction);
int flow_op_apply_direction(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document);
int flow_op_recompose(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction);
int flow_op_start_position(ZkEngineContext* ctx, DocumentRecord* document, TextPosition* out);
int flow_op_position_c(ZkEngineContext* ctx, DocumentRecord* document, TextPosition* out);
int flow_op_end_position(ZkEngineContext* ctx, DocumentRecord* document, TextPosition* out);
int flow_op_free(ZkEngineContext* ctx, ZkContentHeader* flow);
int flow_op_unload(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item);
int flow_op_preload(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
int flow_op_enter_at(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, int32_t a, int32_t b);
int flow_op_extract_text(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint16_t capacity, uint16_t* out);
int flow_op_unit_of_position(ZkEngineContext* ctx, ZkContentHeader* flow, int32_t position, int32_t* out);
// The page commands: pre-step, paging and edge flags, then the step inside
// the flow or into the neighbouring flow; success without a move when the
// flags allow none.
int obj_page_turn_forward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction);
int obj_page_turn_backward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction);

// Handlers of the kinds, built by the issues of each kind.
FlowOpFn_resource_reset obj_text_resource_reset, obj_search_resource_reset, obj_imgflow_resource_reset;
FlowOpFn_pre_forward obj_text_pre_forward, obj_search_pre_forward, obj_imgflow_pre_forward;
FlowOpFn_pre_backward obj_text_pre_backward, obj_search_pre_backward, obj_imgflow_pre_backward;
FlowOpFn_paging_flags obj_text_paging_flags, obj_search_paging_flags, obj_imgflow_paging_flags;
FlowOpFn_edge_flags obj_text_edge_flags, obj_search_edge_flags, obj_imgflow_edge_flags;
FlowOpFn_step_forward obj_text_step_forward, obj_search_step_forward, obj_imgflow_step_forward;
FlowOpFn_step_backward obj_text_step_backward, obj_search_step_backward, obj_imgflow_step_backward;
FlowOpFn_page_next obj_text_page_next, obj_search_page_next, obj_imgflow_page_next;
FlowOpFn_page_prev obj_text_page_prev, obj_search_page_prev, obj_imgflow_page_prev;
FlowOpFn_jump_forward obj_text_jump_forward;
FlowOpFn_jump_backward obj_text_jump_backward;
FlowOpFn_activate_object obj_text_activate_object, obj_search_activate_object, obj_imgflow_activate_object;
FlowOpFn_render obj_imgflow_render;
FlowOpFn_draw obj_imgflow_draw;
FlowOpFn_default_request obj_imgflow_default_request;
FlowOpFn_enter_start obj_flow_enter_start, obj_imgflow_enter_start;
FlowOpFn_enter_last_end obj_flow_enter_end, obj_imgflow_enter_last;
FlowOpFn_enter_prev_end obj_imgflow_enter_prev_end;
FlowOpFn_leave obj_text_leave, obj_search_leave, obj_imgflow_leave;
FlowOpFn_enter obj_text_enter, obj_search_enter, obj_imgflow_enter;
// A text flow of a book that lays its flows out in region boxes (setting
// record bit 0x40) gets its placement, boxes and column rule; 0 without
// work otherwise or when it has one. On failure the flow keeps none.
int obj_flow_placement_build(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow);
// Makes a flow the current item's flow: page identifier, the settings that
// follow it, the mode's page area; the writing mode out. -252, -255.
int obj_flow_make_current(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document,
                          uint32_t* direction);
FlowOpFn_apply_direction obj_text_apply_direction, obj_flow_apply_direction;
FlowOpFn_recompose obj_text_recompose, obj_search_recompose, obj_imgflow_recompose;
FlowOpFn_start_position lay_item_start_position;
FlowOpFn_position_c lay_item_position_c;
FlowOpFn_end_position lay_item_end_position;
FlowOpFn_free obj_search_free, obj_imgflow_free;
FlowOpFn_unload obj_text_unload, obj_imgflow_unload;
FlowOpFn_preload obj_textflow_preload, obj_search_preload, obj_imgflow_preload;
FlowOpFn_enter_at obj_text_enter_at, obj_search_enter_at, obj_imgflow_enter_at;
FlowOpFn_extract_text obj_text_extract;
FlowOpFn_unit_of_position obj_text_unit_of_position, obj_search_unit_of_position, obj_imgflow_unit_of_position;
FlowOpFn_unit_position obj_text_unit_position, obj_search_unit_position, obj_imgflow_unit_position;
// Crossing into the next flow of the item (at its start) or the previous
// one (at its end); 0 when there is none.
int obj_step_next_flow(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction);
int obj_step_prev_flow(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction);
// The running animation of an image-object flow redraws its item.
int obj_imgflow_animation_redraw(ZkEngineContext* ctx, SectionItem* item);
// The page draw of text flows and search pages.
int obj_textflow_draw(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);

// ------------------------------------------ page draw walk: regions, lines, runs

struct ZkDrawTarget;
struct ZkFlowRecord;
struct LineRecord;
struct RunList;
struct ContentNode;
struct RefNode168;
struct ZkRect16;

// The drawing target of every host call: the document's drawing handle.
int obj_draw_target_init(ZkEngineContext* ctx, ZkDrawTarget* out);
// Draws lines [first, end) of a flow's line array into the item's drawing
// area: block element boxes first (the boxes collected last painted first),
// then line by line. start_pos is the block coordinate of the first line's
// extent; clip_start / clip_end the visible block offsets inside the first
// and the last line; dir_flags the request's writing mode.
int obj_draw_region_lines(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, uint32_t first, uint32_t end,
                          int16_t start_pos, int16_t clip_start, int16_t clip_end, uint32_t dir_flags);
// Draws one line whose extent starts at *pos and moves *pos past it;
// clip_end -1 is the line's end.
int obj_draw_line(ZkEngineContext* ctx, LineRecord* line, uint32_t index, int16_t clip_start, int16_t clip_end,
                  int16_t* pos, uint32_t dir_flags);
// A scrolling line's runs (the ticker walk).
int obj_draw_scroll_line(ZkEngineContext* ctx, RunList* runs, int16_t clip_start, int16_t clip_end, int16_t* pos,
                         uint32_t dir_flags, LineRecord* line);
// The runs of one line in drawing order; *pos is the body's top.
int obj_draw_line_runs(ZkEngineContext* ctx, RunList* runs, int16_t clip_start, int16_t clip_end, int16_t* pos,
                       uint32_t dir_flags);
// One chain of inline element boxes for the run at index (nested first).
int obj_draw_inline_box(ZkEngineContext* ctx, uint32_t host_value, RunList* runs, RefNode168* box, uint32_t index,
                        ContentNode* run, ContentNode* previous, int16_t block_start, int16_t block_end,
                        int16_t area_inline, int16_t area_block);

// Per-run-type drawing: (measure start, run, run point, clip box, writing
// mode, host value, previous run, previous point).
using ObjRunDrawFn = int(ZkEngineContext* ctx, int16_t measure_start, ContentNode* run, uint32_t point,
                         const ZkRect16* clip, uint32_t dir_flags, uint32_t host_value, ContentNode* previous,
                         uint32_t previous_point);
using ObjRunDrawHandler = ObjRunDrawFn*;
ObjRunDrawFn obj_draw_char_run, eng_text_run_draw, eng_inline_object_draw, obj_draw_gaiji_run, obj_draw_rule_run,
    obj_draw_group_run, obj_draw_ruby_group, obj_draw_object_run;

// Join rules of run spans: 1 when the run's span reaches back to the
// previous run's end.
using ObjRunJoin = int (*)(const ContentNode* run, const ContentNode* previous);
// Span bounds meaning "none".
inline constexpr int32_t kSpanNoStart = 0x7FFF;
inline constexpr int32_t kSpanNoEnd = 0x8000;

// What lies under a run: its background box (a highlighted run's goes to
// the focus list), the reverse-video box of a highlighted run, the gap to
// the previous run, clipped fills, focus rectangles and frames.
int obj_draw_run_background(ZkEngineContext* ctx, uint32_t host_value, uint32_t dir_flags, uint16_t colour,
                            ContentNode* run, uint32_t point, ContentNode* previous, uint32_t previous_point,
                            int32_t start_bound, int32_t end_bound, ObjRunJoin join, ZkPtrArray* focus);
int obj_draw_run_highlight(ZkEngineContext* ctx, uint32_t host_value, uint32_t dir_flags, ContentNode* run,
                           uint32_t point, int32_t start_bound, int32_t end_bound, ContentNode* previous,
                           uint32_t previous_point, ObjRunJoin join);
int obj_draw_highlight_gap(ZkEngineContext* ctx, uint32_t host_value, ContentNode* run, uint32_t point,
                           ContentNode* previous, uint32_t previous_point, int32_t start_bound, int32_t end_bound,
                           ObjRunJoin join);
// Fills the logical rectangle between two packed corners (inclusive),
// cut to the drawing area inside its margins.
int obj_fill_clipped_rect(ZkEngineContext* ctx, uint32_t host_value, uint32_t top_left, uint32_t bottom_right,
                          uint16_t colour, uint32_t dir_flags);
int obj_add_focus_rect(ZkEngineContext* ctx, uint32_t host_value, uint32_t dir_flags, uint16_t colour,
                       ContentNode* run, uint32_t point, ContentNode* previous, uint32_t previous_point,
                       ObjRunJoin join, ZkPtrArray* focus);
// Draws the frames of the list's rectangles and empties it.
int obj_draw_focus_frames(ZkEngineContext* ctx, uint32_t host_value, uint16_t colour, ZkPtrArray* focus,
                          uint32_t dir_flags);
// A focus rectangle (logical, on the pool).
struct ObjFocusRect {
  int16_t inline_start;
  int16_t block_start;
  int16_t inline_size;
  int16_t block_size;
};

// Marks the objects of a line shown for the host (the first word of each
// object run's resource); a missing run or resource sets list_error -255.
void obj_line_mark_objects_shown(ZkEngineContext* ctx, RunList* runs);
// The text area of the current item in its writing mode, inclusive:
// inside the margins, the ends one before the view's size less the end
// margins. 0, or -255 without item or document.
struct ObjTextArea {
  int32_t inline_start;
  int32_t block_start;
  int32_t inline_end;
  int32_t block_end;
};
int obj_text_area_box(ZkEngineContext* ctx, ObjTextArea* out);
// Stores an entry row's device hit rectangle: the logical box at (inline,
// block) reaching the inline-end margin, height + 2 high, plus the page
// origin. With a label the abort poll is asked first (busy: -253 in the
// viewer, -255).
struct KeyInputRegion;
int obj_search_entry_box(ZkEngineContext* ctx, int32_t inline_pos, int32_t block_pos, int32_t height,
                         const uint16_t* label, KeyInputRegion* entry);
// The key-input page of a search page, always drawn horizontally (the
// first and last lines, the block start and the writing mode are the
// page's own); -17 when the template line cannot be had.
int obj_search_page_draw(ZkEngineContext* ctx, SectionItem* item, ZkContentHeader* flow, int32_t first,
                         int16_t clip_start, int32_t last, int16_t clip_end, int16_t block_start,
                         int32_t writing_mode, int32_t paint);

// ------------------------------------------------ glyph drawing
// What a glyph call carries besides its cell: fit 1 when the glyph fills
// the run's box (and may be drawn cut), the host handle, the face list,
// the run (kind 2 or 3) and the character's class, face and size.
struct ObjGlyphParams {
  int32_t fit;
  void* handle;
  const uint16_t* face;
  ContentNode* run;
  uint8_t vclass;
  uint8_t face_index;
  uint16_t size_index;
  uint16_t char_index;
};
// Orientation code (0 none, 1 = 90, 2 = 270, 3 = 180) and class of a
// character; the flags out is left as it is.
int obj_glyph_orientation(ZkEngineContext* ctx, uint32_t dir_flags, ContentNode* run, uint32_t code,
                          int32_t* out_orientation, uint32_t* out_flags, ObjGlyphParams* params);
// One glyph at a device point: cell (height << 16 | width), the logical
// clip box (width 0: the area inside its margins), colours a (text) and b
// (background), flags (1 highlighted, 2 bold, 4 fill, 8 italic), partial =
// the writing mode.
int obj_draw_glyph(ZkEngineContext* ctx, uint32_t device_point, uint32_t cell, const ZkRect16* clip, uint32_t code,
                   uint16_t colour_a, uint16_t colour_b, int32_t orientation, uint32_t flags, uint32_t partial,
                   const ObjGlyphParams* params);
// Decoration kinds: 1 underline, 0x0800 and 0x1000 side lines, 0x2000
// line-through.
int obj_draw_decoration_line(ZkEngineContext* ctx, uint32_t host_value, uint32_t dir_flags, uint16_t colour,
                             int32_t length, ContentNode* run, uint32_t point, ContentNode* previous,
                             uint32_t previous_point, uint32_t kind);
int obj_decoration_offset(uint32_t kind, const ContentNode* run, uint32_t dir_flags, uint32_t* point);
// The style a run draws with (characters, text runs, external characters
// and groups); null for other kinds.
FontRecord* obj_run_style(const ContentNode* run);
// The decorations a style asks for along a run, in the given colour.
int obj_draw_decorations(ZkEngineContext* ctx, uint32_t host_value, uint32_t dir_flags, const FontRecord* style,
                         uint16_t colour, int32_t length, ContentNode* run, uint32_t point, ContentNode* previous,
                         uint32_t previous_point);

// ------------------------------------------------ image placement
// The picture's document, its logical size record and an optional scale
// fraction (both 0: none).
struct ObjImageParams {
  DocumentRecord* document;
  const uint32_t* size;
  uint16_t numerator;
  uint16_t denominator;
};
int obj_image_params_init(ObjImageParams* params, DocumentRecord* document, const uint32_t* size);
// Draws an image with its top-left at a device point, clipped to the
// device clip {x, y, w, h} (negative extents count back from x or y) and
// the item's drawing area.
int obj_draw_image(ZkEngineContext* ctx, BlendBuffer* image, const ZkRect16* clip, uint32_t device_point,
                   const ObjImageParams* params);
struct ResourceRef;
// Loads an image resource and draws it with its top-left at a logical
// point, clipped to the logical box taken relative to the point.
int obj_draw_resource_at(ZkEngineContext* ctx, DocumentRecord* document, ResourceRef* resource, uint32_t point,
                         const ZkRect16* box);
struct TiledImage;
// A tiled picture with its top-left at a logical point: every tile meeting
// the box (in the picture's own pixels) is drawn, cut to the box.
int obj_draw_tiled_image(ZkEngineContext* ctx, DocumentRecord* document, TiledImage* image, uint32_t point,
                         const ZkRect16* box);
// One tile: the picture's device top-left plus the tile's origin, clipped
// to the part of the tile inside the box; a tile not decoded gives -255.
int obj_draw_tile(ZkEngineContext* ctx, ResourceRef* tile, DocumentRecord* document, ZkPoint16 picture_origin,
                  uint32_t tile_origin, const ZkRect16* tile_clip);
// Fills logical rectangles: between two corners, and spanned by two points.
int obj_fill_logical_box(ZkEngineContext* ctx, int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint16_t colour);
int obj_fill_between_points(ZkEngineContext* ctx, uint32_t a, uint32_t b, uint16_t colour);
// A block-axis offset as a device offset by orientation mode; sizes holds
// the first and second page size.
void obj_area_offset(uint32_t mode, int32_t offset, const int32_t* sizes, int32_t length, ZkPoint16* out);

// ------------------------------------------------ rules, objects, placeholder
// A one-unit device line (page origin added).
int obj_draw_device_line(ZkEngineContext* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour);
// The box of what cannot be shown: device corners and a device clip
// (left, top, right, bottom); black frame edges inside the clip and red
// hatch lines 8 apart.
int obj_draw_placeholder_box(ZkEngineContext* ctx, DocumentRecord* document, ZkPoint16 top_left,
                             ZkPoint16 bottom_right, const int16_t* clip);
int obj_draw_hatch_line(ZkEngineContext* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left,
                        int32_t top, int32_t right, int32_t bottom);
// Frame timer of an animated object (a MediaNode).
int32_t obj_anim_frame_tick(void* object);
// Draws an object run's current frame; *out_start 1 when the object asks
// to be started.
int eng_draw_object(ZkEngineContext* ctx, int16_t measure_start, ContentNode* run, uint32_t point,
                    const ZkRect16* clip, uint32_t dir_flags, uint32_t host_value, ContentNode* previous,
                    uint32_t previous_point, uint32_t frame, int32_t* out_start);

// ------------------------------------------------ external characters and groups
// The host's glyph-bitmap call, clipped (width 0: the area inside its
// margins); a cut bitmap is drawn only in horizontal writing or with fit.
int obj_draw_gaiji_bitmap(ZkEngineContext* ctx, uint32_t device_point, const ZkRect16* clip, BlendBuffer* glyph,
                          uint16_t colour_a, uint16_t colour_b, int32_t orientation, uint32_t flags, uint32_t dir_flags,
                          const ObjGlyphParams* params);
// A group child's logical point: ruby bases at their offsets, stacked
// children end-aligned and stacked back from *point (the previous child's).
void obj_group_child_point(const ContentNode* group, uint32_t group_point, const ContentNode* child, uint32_t* point);

// ------------------------------------------------ scrolling lines
// The run-type handler of a kind (2..10), null for others.
ObjRunDrawHandler obj_run_handler(int32_t kind);
// The document's 50 ms scroll timer: started unless stopped for good (or
// forced), stopped with the stopped word to keep, and its tick (the
// argument is the document).
int obj_scroll_timer_start(ZkEngineContext* ctx, DocumentRecord* document, int32_t force);
int obj_scroll_timer_stop(ZkEngineContext* ctx, DocumentRecord* document, int32_t stopped);
int32_t obj_scroll_timer_tick(void* document);

// ------------------------------------------------ pages that begin or end at a position
// Render the page that begins at (line, offset), the page that ends there
// (offset -1: the line's end) and the page before the one that begins
// there. layout is handed to the page-boundary searches; sizes must not be
// negative. 0, or -255.
int obj_render_page_from(ZkEngineContext* ctx, void* layout, SectionItem* item, int32_t line, int32_t offset,
                         int32_t inline_size, int32_t block_size, int16_t block_shift, int32_t writing_mode,
                         uint32_t search_flags, int32_t search_last_line);
int obj_render_page_to(ZkEngineContext* ctx, void* layout, SectionItem* item, int32_t line, int32_t offset,
                       int32_t inline_size, int32_t block_size, void* out, int32_t writing_mode);
int obj_render_page_before(ZkEngineContext* ctx, void* layout, SectionItem* item, int32_t line, int32_t offset,
                           int32_t inline_size, int32_t block_size, void* out, int32_t writing_mode);

// ------------------------------------------------ preloading
// Loads the resources a run shows (children of groups, readings and bases
// of ruby, the resource of objects and external characters) at a cache
// level; a resource that cannot be had is no error. 0, -253 when the
// abort poll says stop, -255.
int obj_node_load_resources(ZkEngineContext* ctx, int16_t level, ContentNode* node);
// The document's search state: made for the current document when the item
// enters search mode.
int obj_search_open(ZkEngineContext* ctx);

// ------------------------------------------------ page step and edge flags
// The page's step-availability and edge flags (pairs 0x1/0x2, 0x4/0x8,
// 0x10/0x20, one bit per direction).
int obj_page_step_flags(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out);
int obj_page_edge_flags(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out);
// ------------------------------------------------ page commands served
// Whether the flow's kind has the page commands' handlers.
bool obj_page_turn_served(const ZkContentHeader* flow);
// ------------------------------------------------ binary book structure
// What opening a book of the engine's binary format fills: the section
// item's page table and the document's book data (header fields, named
// values, style settings, contents, kind-4 strings).

// One page of the item: where its object record lies and where it starts.
struct ObjPageEntry {
  SectionItem* owner;
  uint32_t id;      // the PG value
  uint32_t index;   // the page's number in the item
  ObjFileRecord* file;
  uint32_t offset;  // of the page's record in file
  uint32_t start;   // sum of the lengths of the pages before it
  uint8_t flags;
};
struct ObjPageTable {
  uint32_t count;
  ObjPageEntry* entries;
  uint8_t* kinds;
  uint16_t* lengths;          // min(length, 65535), the working copy
  uint16_t* initial_lengths;  // and the initial copy
  uint16_t* extra;            // kinds 3 and 5 only
  uint64_t total;             // full 32-bit lengths summed
};

// A named value of record 305: name widened to 16 bits, its kind and value.
struct ObjNamedValue {
  uint16_t* name;
  uint32_t name_length;
  uint8_t kind;
  int32_t value;
  int32_t initial;
};
struct ObjNamedValues {
  uint8_t flags;  // bit 1: a later table replaces this one
  uint32_t count;
  ObjNamedValue* entries;
};

struct ObjContentsEntry {
  char* title;
  uint32_t page_id;
  uint32_t anchor_id;  // 0 without an anchor
};

// One entry of the kind-4 string table: eight optional file names.
struct ObjKind4Entry {
  uint8_t flags;
  char* strings[8];
};

// The style record's settings, kept for the style model; -1 where the book
// left a setting unspecified.
struct ObjStyleSettings {
  uint8_t direction;      // 0..4
  uint8_t second_switch;  // 0..4
  uint8_t mode_byte;      // 16 or 1 once the second switch is given
  uint8_t five_state;     // 0..4
  int8_t size_first;      // 0..4
  int8_t size_second;     // 0..4
  int8_t size_third;      // 1, 3 or 5
  uint16_t* font_name;
  uint32_t font_name_length;
  int32_t text_size;      // pixels 0..255
  uint8_t two_state;      // 0 no change, 1 off, 2 on
  uint8_t has_colour_a;
  uint8_t colour_a[3];
  uint8_t has_colour_b;
  uint8_t colour_b[3];
  uint8_t frame_kind;     // 0 or 2
  uint8_t frame_flag;     // 1 when the byte was 0
  char* frame_texts[3];
};

struct ObjBookData {
  char* root_name;      // the stored root file name, null: the default
  char* charsets;       // the list the document's charsets points at
  char* bib_name;       // the bibliographic file
  int16_t page_size[2];
  int16_t initial_page_size[2];
  uint8_t header_mode;  // 0, 1 or 2
  uint8_t header_option;
  uint8_t has_kind4;
  uint16_t pt_scale;    // the scale "pt" lengths convert with
  uint16_t ratio[2];    // the ratio "dot" lengths convert with
  // The document's size table: two copies of count sizes (null: none).
  uint32_t size_count;
  const uint16_t* sizes[2];
  ObjNamedValues* named;
  uint32_t contents_count;
  ObjContentsEntry* contents;
  char* kind4_file;
  uint32_t kind4_count;
  ObjKind4Entry* kind4;
  uint8_t has_style;
  ObjStyleSettings style;
};

// The document's book data, made on first use (null without memory).
ObjBookData* obj_book_data(ZkEngineContext* ctx, DocumentRecord* document);
// Frees what opening the book built: the book data and the page tables of
// the document's items (the files stay in the document's list).
void obj_book_data_free(ZkEngineContext* ctx, DocumentRecord* document);
// Opens the binary book of a document into it and its current item: 0, or
// -194 for any failure (a stop of the abort poll included).
int obj_book_open(ZkEngineContext* ctx, DocumentRecord* document);
// The current item's entries for the opened book's pages, one per page in
// page order with the page's id (the pages are read on first use); the
// item shows the first page. 0, -194 without pages, or the allocator's code.
int obj_book_item_entries(ZkEngineContext* ctx, DocumentRecord* document);
int obj_read_book_header(ZkEngineContext* ctx, DocumentRecord* document, ObjCursor* cursor);
int obj_read_page_list(ZkEngineContext* ctx, ObjCursor* cursor, DocumentRecord* document);
// mode 1: the document's table; mode 0: *owner's table (owner null: read
// and dropped).
int obj_read_item_table(ZkEngineContext* ctx, ObjCursor* cursor, ObjNamedValues** owner, int32_t mode);
int obj_read_doc_style(ZkEngineContext* ctx, ObjCursor* cursor, DocumentRecord* document);
int obj_read_contents(ZkEngineContext* ctx, ObjCursor* cursor, DocumentRecord* document);
int obj_read_type353(ZkEngineContext* ctx, ObjCursor* cursor, DocumentRecord* document);
// Index of string in a null-terminated word table, -1 when absent.
int obj_size_word_index(const char* string, const char* const* table);
void obj_named_values_free(ZkEngineContext* ctx, ObjNamedValues* table);
// Index of a named value (8-bit name), -1 when absent.
int obj_named_value_find(const ObjNamedValues* table, const char* name, uint32_t length);
// A length with a unit in pixels: "dot" by the ratio {numerator,
// denominator} (null: 1/1), "pt" by the scale; -194 for other text.
int obj_unit_to_pixels(void* ignored, const char* text, uint16_t scale, const uint16_t* ratio, int32_t* out);

// ------------------------------------------------ page objects, flows, anchors
// The flow a page's object record leads to, read on demand.

struct ObjActionList;
struct RegionSet;

// One block of a text flow.
struct ObjBlock {
  uint32_t start;
  uint32_t length;
  uint32_t data_offset;  // in the block file (785: where its texts begin)
  uint8_t flags;
  uint16_t value16;      // 12-byte index entries only
  uint8_t value8;
  uint16_t index;
  char* opening;         // filled by obj_read_block_text
  char* closing;
  ObjActionList* actions;  // null without actions
  uint16_t link_count;
  ObjCursor* links;      // locations of the block's link areas
};

// A table of 32-bit entries kept through a window of at most 256 of them.
struct ObjOffsetTable {
  uint32_t count;
  ObjFileRecord* file;
  uint32_t offset;        // of entry 0
  uint8_t entry_size;     // 4, or 5
  uint32_t window_start;  // count while the window is empty
  uint32_t* window;
};

struct ObjLinkTarget {
  uint32_t object_id;
  uint32_t anchor_id;
  uint32_t page_id;
  uint16_t point_count;
  int16_t* points;  // x, y pairs
  uint8_t shape;
};
struct ObjLinkArea {
  ObjLinkTarget target;
  ObjCursor actions;  // parsed when first needed
};
struct ObjLinkAreas {
  uint8_t has_actions;
  ObjCursor actions;  // the list's own action list
  uint16_t count;
  ObjLinkArea* areas;
};

// The flow of a page object: text (kind 1), image (2) or media (8).
struct ObjFlow {
  uint8_t kind;
  uint32_t object_id;
  uint8_t display_flags;
  uint16_t record_type;   // 784, 789, 791 or 793
  char* text_file;
  uint16_t structure;     // 785, 786 or 792
  uint16_t block_count;   // blocks 1..count (786 and 792 add the prefix block 0)
  ObjFileRecord* block_file;
  uint32_t index_offset;
  uint32_t end_value;
  uint32_t* starts;       // block_count + 1 entries (786/792: + 2)
  uint8_t* start_known;
  ObjBlock** blocks;
  char* prefix;
  ObjTree anchors;        // AnchorNode by id
  uint16_t anchor_type;   // 788 or 4884, 0 without a table
  ObjFileRecord* anchor_file;
  uint32_t anchor_offset;
  uint8_t group_count;
  uint8_t* groups;        // 5 bytes each: hash, first, last
  uint8_t option;         // the flow option byte
  uint8_t end_flag;
  uint8_t flags;          // bit 0: a region set is attached
  ObjLinkAreas* links;
  ObjNamedValues* named;
  RegionSet* regions;
  // Media objects.
  char* media_file;
  ObjFileRecord* media_record;  // private to the object
  ObjOffsetTable frames;
  uint8_t has_colour;
  uint8_t colour[3];
  uint8_t media_flags;    // 0x20 kept from the media flow
  uint16_t sound_kind;
  char* sound_file;
  ObjOffsetTable offsets;  // record 1090
  ObjCursor flow_record;   // where the flow record lies
  struct RegionTable* region_table;  // built from the region set  // The base's block records of the flow made from this one, block k at
  // k - 1 (null until then).
  BlockRecord* base_blocks;
};

// Reads the object record of a page entry (387 or 390; kind from the page
// table) into a flow; -194 for anything else.
int obj_read_page_object(ZkEngineContext* ctx, const ObjPageEntry* page, ObjFlow* flow);
int obj_read_text_flow(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* flow);
int obj_read_type64(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* flow);
// The block structure record (785, 786 or 792).
int obj_read_flow_blocks(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* flow);
int obj_read_block_text(ZkEngineContext* ctx, ObjFlow* flow, ObjBlock* block);
int obj_read_anchor_table_ref(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* flow);
int obj_read_link_areas(ZkEngineContext* ctx, ObjCursor* cursor, ObjLinkAreas** out);
int obj_read_link_target(ZkEngineContext* ctx, ObjCursor* cursor, ObjLinkTarget* out);
int obj_read_media_object(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* flow);
int obj_read_offset_table(ZkEngineContext* ctx, ObjCursor* cursor, ObjOffsetTable* table);
// Block index windows (9- and 12-byte entries) and block records.
int obj_block_starts_load9(ZkEngineContext* ctx, ObjFlow* flow, uint16_t index, uint32_t* out);
int obj_block_starts_load12(ZkEngineContext* ctx, ObjFlow* flow, uint16_t index, uint32_t* out);
int obj_block_read9(ZkEngineContext* ctx, ObjFlow* flow, uint16_t index);
int obj_block_read12(ZkEngineContext* ctx, ObjFlow* flow, uint16_t index);
// The hash group of an anchor id.
uint8_t obj_anchor_hash(uint32_t id);
// The anchor node of an id (*out null when absent).
int obj_anchor_load(ZkEngineContext* ctx, ObjFlow* flow, uint32_t id, AnchorNode** out);
int obj_anchor_compare(ZkEngineContext* ctx, const void* tree_value, const void* probe);
// The 32-bit value of entry index of a windowed table.
int obj_offset_table_at(ZkEngineContext* ctx, ObjOffsetTable* table, uint32_t index, uint32_t* out);
int obj_frame_offset(ZkEngineContext* ctx, ObjCursor* out, ObjFlow* flow, uint32_t index);
// Block lengths of the page's object into lengths[1..] (count in lengths[0]
// and *count); past 100 lengths only the count is given.
int obj_page_object_blocks(ZkEngineContext* ctx, const ObjPageEntry* page, uint32_t already, uint32_t* lengths,
                           uint32_t* count);
// Releases what a flow owns (not the flow itself).
void obj_flow_clear(ZkEngineContext* ctx, ObjFlow* flow);

// The block lengths of a block structure record at the cursor (as for
// obj_page_object_blocks).
int obj_read_page_block_counts(ZkEngineContext* ctx, ObjCursor* cursor, uint32_t already, uint32_t* lengths,
                               uint32_t* count);

// ------------------------------------------------ object actions and media references

// A sound or video file named by the book and its media kind.
struct ObjMediaRef {
  char* file_name;
  uint16_t kind;
};
// Kinds by MIME text: audio 1, 2, 4 and video 1, 2, 3, 5; 0 for others.
uint16_t obj_audio_kind(const char* mime);
uint16_t obj_video_kind(const char* mime);
// After the record head of a 772 / 773 record; kind 0 leaves no name.
void obj_read_audio(ZkEngineContext* ctx, ObjCursor* cursor, ObjMediaRef* out);
void obj_read_video(ZkEngineContext* ctx, ObjCursor* cursor, ObjMediaRef* out);

// One element of an action list, by its record type.
struct ObjAction {
  uint16_t type;        // 665 jump, 670 anchor style, 658 media, 656 open
  uint8_t form;
  uint16_t* text_a;     // external target, 16-bit
  uint32_t text_a_length;
  char* text_b;
  uint32_t page_id;
  uint32_t object_id;
  uint32_t anchor_id;
  uint8_t extra;
  const ObjNamedValue* value;  // anchor style
  uint8_t active;
  uint8_t size_flag;    // open: a size was given
  int16_t width;
  int16_t height;
  uint8_t target_kind;  // open: 0 in the book, 1 external
  uint8_t sub_kind;
  char* target_name;
  uint16_t media_type;  // 772 audio, 773 video, 0 none
  ObjMediaRef media;
};
struct ObjActionList {
  uint16_t count;
  ObjAction* elements;
};
using ObjActionHandler = int (*)(ZkEngineContext* ctx, ObjCursor* record, ObjFlow* owner, ObjAction* element);
struct ObjActionHandlerEntry {
  uint32_t type;
  ObjActionHandler handler;
};
int obj_action_jump(ZkEngineContext* ctx, ObjCursor* record, ObjFlow* owner, ObjAction* element);
int obj_action_anchor_style(ZkEngineContext* ctx, ObjCursor* record, ObjFlow* owner, ObjAction* element);
int obj_action_media(ZkEngineContext* ctx, ObjCursor* record, ObjFlow* owner, ObjAction* element);
int obj_action_open(ZkEngineContext* ctx, ObjCursor* record, ObjFlow* owner, ObjAction* element);
// The handlers in search order, ended by type 0.
extern const ObjActionHandlerEntry kObjActionHandlers[];
// out: a list (count 0 for none); -194 frees whatever was read.
int obj_read_action_list(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* owner, ObjActionList** out);
void obj_action_list_free(ZkEngineContext* ctx, ObjActionList* list);

// ------------------------------------------------ region flows

struct RegionSet {
  ObjFlow* owner;
  uint32_t count;
  char* source_name;
  int16_t* sizes;   // width, height per region
  uint8_t* kinds;
  uint32_t* values;
};
int obj_read_region_flow(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* flow);
int obj_read_region_set(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* flow);
RegionSet* obj_region_set_alloc(ZkEngineContext* ctx);
int obj_region_set_clear(ZkEngineContext* ctx, RegionSet* set);
void obj_region_set_free(ZkEngineContext* ctx, RegionSet* set);
int obj_region_flow_blocks(ZkEngineContext* ctx, ObjCursor* cursor, const ObjPageEntry* page, uint32_t* lengths,
                           uint32_t* count);
// The first layout of a document: the view area onto the item, the view
// settings onto the document, the flow made ready, and the start shown.
struct ViewSettingsRecord;
int obj_item_set_geometry(ZkEngineContext* ctx, SectionItem* item, const int16_t* geometry);
int obj_doc_apply_style(ZkEngineContext* ctx, DocumentRecord* document, ViewSettingsRecord* style);
int obj_flow_prepare(ZkEngineContext* ctx, DocumentRecord* document, void* flow);
int obj_item_goto_start(ZkEngineContext* ctx, DocumentRecord* document, uint32_t style_flags);
int obj_item_flow_load_by_id(ZkEngineContext* ctx, DocumentRecord* document, int32_t flow_id,
                             uint32_t style_flags);
int obj_media_start_all(ZkEngineContext* ctx, DocumentRecord* document);
// Whether the current item may move by value (flag 1 forward, 0 back):
// out 1 it may, 0 it stays; -255 without document, item or out.
int obj_step_allowed(DocumentRecord* document, int32_t value, int32_t flag, int32_t* out);
// The composition state of the current item's page of a region flow (0 no
// such page, 1 being composed, 2 composed) and whether the page shown
// changed since (changed may be null); -255 for a null state or without a
// current item.
int obj_page_state_query(DocumentRecord* document, uint8_t* state, int32_t* changed);
// Composes the item's current page again for its view (value non-zero:
// the margins or the direction changed): when its view changed too, its
// flow is composed again from the page's first character; else the
// composed lines stay. 0, or the recompose's failure.
int obj_compose_page(ZkEngineContext* ctx, SectionItem* item, uint32_t direction, int32_t value);
// The media forms of the page steps: crossing into the next or previous flow.
int obj_media_run_c(ZkEngineContext* ctx, DocumentRecord* document, uint32_t item_flags);
int obj_media_run_d(ZkEngineContext* ctx, DocumentRecord* document, uint32_t item_flags);
// The current flow type's two values for the view, and the current item's
// part handler.
int obj_type_op_pair(ZkEngineContext* ctx, DocumentRecord* document, int32_t* a, int32_t* b);
int eng_item_part_command(ZkEngineContext* ctx, SectionItem* item, uint16_t code, void* argument);
// ------------------------------------------------ polygon areas, named values, user-data entries
struct ObjPolygon {
  uint16_t count;
  const int16_t* vertices;  // count pairs (x, y), in order around the area
};
// 1 when the point is inside the area or on its boundary.
int obj_polygon_contains(const ObjPolygon* polygon, int32_t x, int32_t y);
void obj_polygon_bounds(const ObjPolygon* polygon, int32_t* min_x, int32_t* min_y, int32_t* max_x, int32_t* max_y);

// A named integer value saved with the reader's data: value64 is the
// initial value, value32 the one a merge carries.
struct NamedValueEntry {
  char* name;  // pool copy, null at init
  int64_t value64;
  int32_t value32;
  ZkPtrArray children;
};
// Flag 0x02 marks the list whose values win a merge (one loaded from file).
struct NamedValueList {
  uint8_t flags;
  ZkPtrArray entries;  // NamedValueEntry
};
NamedValueEntry* obj_named_entry_alloc(ZkEngineContext* ctx);
int obj_named_entry_init(ZkEngineContext* ctx, NamedValueEntry* entry);
int obj_named_entry_free(ZkEngineContext* ctx, NamedValueEntry* entry);
NamedValueList* obj_named_list_alloc(ZkEngineContext* ctx);
int obj_named_list_init(ZkEngineContext* ctx, NamedValueList* list, uint32_t size, int32_t flag1, int32_t flag2);
int obj_named_list_free(ZkEngineContext* ctx, NamedValueList* list);
// The first entry whose name has the same bytes (length 0: the name's own).
int obj_named_list_find(const NamedValueList* list, const char* name, uint32_t length, uint32_t* out_index);
// Each entry of the list flagged 0x02 gives its value to its namesake in
// the other; -255 when both or neither are flagged.
int obj_named_list_merge(ZkEngineContext* ctx, NamedValueList* a, NamedValueList* b);

struct BookmarkEntry;
// Writes one view record into a user-data file (file 0: only measures it);
// its size, or 0 when a write failed.
uint32_t obj_user_entry_write(ZkEngineContext* ctx, XswFile file, const BookmarkEntry* entry);
// The flow's region list from its region set: one record per region, of
// the region's kind, with a box of its size at (0, 0); it replaces the
// flow's list. Laying the regions out keeps them where they are. 0, or
// -255 without a flow with a region set (or without memory).
int obj_regions_build(ZkEngineContext* ctx, ObjFlow* flow);
int obj_regions_layout(ZkEngineContext* ctx, ObjFlow* flow);
// Hands the flow's laid-out regions to the current viewer's region
// callback and passes its result on; 0 without a callback or without
// regions; -255 without a current viewer, document or current item.
int obj_regions_finish(ZkEngineContext* ctx, ObjFlow* flow);
// The number of text regions (kind 1) of a table; -252 for a null argument.
int obj_region_table_text_count(const struct RegionTable* table, uint32_t* out);

// A timed series of images with an optional sound (record 1056).
struct ObjSlide {
  char* name;
  uint8_t kind;      // 0 png, 2 jpeg, 4 x-ccf
  int32_t time_ms;
  uint8_t value;
};
struct ObjSlideShow {
  int32_t default_ms;
  uint16_t sound_kind;
  char* sound_file;
  uint32_t count;
  ObjSlide* slides;
};
// Reads the record from a file of the book: 0, or -194 (the slides read
// before a bad one stay in the show).
int obj_read_sound_slides(ZkEngineContext* ctx, const char* file_name, ObjSlideShow* show);
void obj_slide_show_clear(ZkEngineContext* ctx, ObjSlideShow* show);
// ------------------------------------------------ text-flow handlers, page steps, progress
struct GroupNode;
// Text of the displayed page: one character appended to a string of
// room_units (terminator not counted), a group's characters and marks;
// -2 when the character does not fit (nothing written then).
int obj_utf16_append_char(uint16_t* out, uint32_t* io_units, uint32_t room_units, uint32_t code);
int obj_text_extract_group(const GroupNode* group, uint16_t* out, uint32_t* io_units, uint32_t room_units);
// The writing-direction code of the settings for a text flow: bit 0 (1
// horizontal) from the flow's own direction, else the book's, else the
// host's.
int obj_text_direction_code(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, int16_t* out);

// Steps of the displayed page; mode is the writing-direction code. Each
// sets the item's paging mode and renders the new page; 0 when there is
// nothing to do.
int obj_step_next_page(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_step_prev_page(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_step_next_half(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_step_prev_half(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_step_next_line(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_step_prev_line(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_step_next_link(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_step_prev_link(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
// Where the next page begins (line_end: the last line was shown whole) and
// where the previous one ends (line_start: the first line was shown whole).
int obj_page_next_start(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode, int32_t line_end);
int obj_page_prev_end(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode, int32_t line_start);
// Scrolling by an amount of block units and how far one step may go.
int obj_scroll_forward(ZkEngineContext* ctx, DocumentRecord* document, int32_t amount, int32_t* can_continue);
int obj_scroll_back(ZkEngineContext* ctx, DocumentRecord* document, int32_t amount, int32_t* can_continue);
int obj_scroll_forward_room(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out);
int obj_scroll_back_room(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out);
int obj_scroll_find_forward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode, int32_t amount,
                            int32_t* out_line, int32_t* out_offset);
int obj_scroll_find_back(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode, int32_t amount,
                         int32_t* out_line, int32_t* out_offset);
int obj_scroll_stub_forward(ZkEngineContext* ctx, DocumentRecord* document);
int obj_scroll_stub_back(ZkEngineContext* ctx, DocumentRecord* document);
// Start offset inside a line split by a step of amount units.
int obj_split_line_start(ZkEngineContext* ctx, const LineRecord* line, int32_t amount, int32_t* out);
// The next block after `block` (1-based) that begins a linked segment, else
// the next flow; the page that ends before the displayed start's block.
int obj_step_next_segment(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, uint32_t block,
                          uint32_t mode);
int obj_step_prev_segment(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
// The last page of a flow, composing it to its end.
int obj_flow_show_end(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode, ZkContentHeader* flow);

// Flows becoming current: a text flow's composition set up (-17 when it
// cannot be made), a text position shown through the kind's operation,
// the start of a flow or of the item's first / last flow.
int obj_flow_compose_setup(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow);
int obj_flow_show_by_kind(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, int32_t position,
                          int32_t mode);
int obj_flow_show_start(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, uint32_t mode);
int obj_section_show_first(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_section_show_last(ZkEngineContext* ctx, DocumentRecord* document);
int obj_flow_activate_fixed(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document);
// The page holding an object (anchor id) of a flow, switching to the flow;
// the kind's object action of the item's flow entry with an id.
int obj_flow_show_object(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, int32_t id,
                         uint32_t mode, int32_t reset);
int obj_flow_dispatch_by_id(ZkEngineContext* ctx, DocumentRecord* document, uint32_t id, int32_t a, int32_t b);
// The page that holds a text position: the flow made current and the page
// fitted forward from the position (switch_to), then shown with its start
// moved on by line_offset block units (advance_lines).
int obj_flow_switch_to(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, int32_t position,
                       uint32_t* io_mode, int32_t* out_first, int32_t* out_first_offset, int32_t* out_last,
                       int32_t* out_last_offset);
int obj_flow_show_position(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, int32_t position,
                           int32_t line_offset, uint32_t flags);
int obj_flow_advance_lines(ZkEngineContext* ctx, ZkContentHeader* flow, int32_t* io_line, int32_t* io_offset,
                           int32_t amount);
// Reading percent of the displayed page (0 at the section's start, 100 at
// its end); the position a percentage lands on; showing that page.
int obj_progress_percent(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out);
int obj_position_percent(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out);
int obj_percent_to_position(ZkEngineContext* ctx, DocumentRecord* document, int32_t percent, ZkContentHeader** out_flow,
                            int32_t* out_position);
int obj_seek_show_text(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, int32_t position,
                       int32_t percent, uint32_t mode);
int obj_seek_percent(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode, int32_t percent);
// The host's view settings: the writing-direction code of its orientation
// bits, its view area (origin and extents) and the whole record applied to
// the document's settings (the shown page recomposed when the text moves).
struct ViewSettingsRecord;
uint32_t obj_direction_code_from_setting(uint16_t orientation);
int obj_apply_view_area(ZkEngineContext* ctx, SectionItem* item, const int16_t* area);
int obj_apply_view_settings(ZkEngineContext* ctx, DocumentRecord* document, DocumentStyle* settings,
                            ViewSettingsRecord* view);

// Flow activation: the settings made to follow a flow that becomes current
// (its own style first, then the host's values, then the book's), with the
// scales and the item's geometry; -252 null arguments, -255 without item or
// settings or for a refused mode byte.
int obj_flow_activate(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow);
// A flow style's font list (pool copies of its font names), built and then
// applied to the settings (face = the first name, font kind 2, the size in
// the style block); freed with obj_flow_font_list_free.
struct FlowFontList {
  uint16_t** names;
  uint16_t count;
};
int obj_flow_font_list_build(ZkEngineContext* ctx, const FlowOwnStyle* style, DocumentStyle* settings,
                             FlowFontList* out);
int obj_flow_font_list_apply(ZkEngineContext* ctx, const FlowFontList* list, DocumentStyle* settings,
                             ZkContentHeader* flow);
void obj_flow_font_list_free(ZkEngineContext* ctx, FlowFontList* list);
// The settings' line-break rules onto a flow's sets.
int obj_flow_apply_rule_settings(ZkEngineContext* ctx, DocumentStyle* settings, ZkContentHeader* flow);

// ------------------------------------------------ bibliographic metadata
struct MetadataParseState;
// Reads the named bibliographic file of the book into document->metadata
// (made when null; the document's owner frees it with eng_meta_free, also
// after a failure). 0; -255 for a null name or document or a handler error;
// -194 when the parse fails, the file declares a document type or entities,
// or is larger than kObjMetadataMaximum; -127 when it cannot be read; -17.
inline constexpr uint32_t kObjMetadataMaximum = 1u << 20;
int obj_read_metadata(ZkEngineContext* ctx, uint32_t content_id, const char* name, DocumentRecord* document);
void obj_meta_start_element(ZkEngineContext* ctx, void* state, const char* name, const char** attributes);
void obj_meta_end_element(ZkEngineContext* ctx, void* state, const char* name);
void obj_meta_characters(ZkEngineContext* ctx, void* state, const char* text, uint32_t length);
int obj_meta_read_input(ZkEngineContext* ctx, void* input, uint8_t* buffer, uint32_t length);
int obj_meta_append(ZkEngineContext* ctx, MetadataParseState* state, const char* echar_name, uint32_t code,
                    const uint8_t* text, uint32_t length, int32_t is_external);

// ------------------------------------------------ placed objects
// A record 1105: an object placed on a page by a style block whose lengths
// carry units ("em", "%", "dot").
struct PlacedObject {
  uint32_t index;       // in the object table
  uint64_t value;       // the caller's
  int16_t width;
  int16_t height;
  uint8_t flag_bits;    // 0xC0 and 0x30 of the block's first flag byte
  uint8_t style_flags;  // 0x01 vertical, 0x02 horizontal, 0x04 second length, 0x08 alignment
  char* lengths[3];     // vertical, horizontal, second; pool texts as read
  uint8_t alignment;    // 0x20 .. 0xE0
  uint8_t number_flags; // 0x01 percentage, 0x02 second percentage, 0x04 pixels
  int32_t numbers[3];
  uint8_t extra_flags;  // 0x01 text, 0x02 dots, 0x04 number, 0x08 sub-record
  char* text;
  int32_t dots;
  int32_t number;
  uint8_t boolean;
  uint8_t kept_bits;    // 0x1C of the fourth flag byte, 0xC0 of the fifth
  uint8_t kept_bits_b;
};
struct PlacedLayout {
  int16_t horizontal;
  int16_t vertical;
  int16_t third;
  int32_t type;
  int32_t placed;
};
// Reads a record 1105 at the cursor into out (zeroed first); the cursor ends
// at the record's end, or stays at its start on a failure (nothing kept).
// ratio {numerator, denominator} for "dot" (null: 1/1). 0, -194, -17.
int obj_read_placed_object(ZkEngineContext* ctx, ObjCursor* cursor, uint32_t index, uint32_t table_count,
                           uint64_t value, const uint16_t* ratio, PlacedObject* out);
void obj_placed_object_clear(ZkEngineContext* ctx, PlacedObject* object);
// The placement type of an alignment byte (1..7), -255 for other values.
int obj_placement_type(uint8_t alignment);
// Offsets of a placed object: size_value e (bit 0x8000: refused), base size
// g, the extent start..end. 0 and the last offset in *last; -255.
int obj_placement_offsets(ZkEngineContext* ctx, const PlacedObject* object, int32_t size_value, int32_t base_size,
                          int32_t start, int32_t end, PlacedLayout* entry, int32_t* last);

// ------------------------------------------------ layered-object operations
inline constexpr int16_t kLayerNoPoint = static_cast<int16_t>(0x8000);
int lay_layerset_init(LayerSet* set);
LayerSet* lay_layerset_alloc(ZkEngineContext* ctx);
int lay_layerset_free(ZkEngineContext* ctx, LayerSet* set);
// Geometry over plain sizes: the position for an alignment mode 0..4 (base
// image wi x hi, item w x h); the window point and the visible region of a
// position; a region moved by a point clipped to the item (all 0 when they
// do not overlap). 0, or -252 for a bad mode or argument.
int lay_layer_align_position(int32_t wi, int32_t hi, int32_t w, int32_t h, int32_t mode, int16_t* out);
int lay_layer_window(int32_t wi, int32_t hi, int32_t w, int32_t h, const int16_t* position, int16_t* out_point,
                     int16_t* out_region);
int lay_layer_clip(int32_t w, int32_t h, const int16_t* point, int16_t* region);
// The move speed for a view size sum and the repeat count, and the steps of
// a move over a distance at a tick period (at least 1).
int32_t lay_layer_move_speed(int32_t view_sum, uint8_t repeat);
int32_t lay_layer_move_steps(int32_t speed, int32_t tick, int32_t distance);
// The same against the current item and an animated image's base image.
int lay_layerset_align(ZkEngineContext* ctx, LayerSet* set, ZkImageHandle* base, int32_t mode);
int lay_layerset_position_at(ZkEngineContext* ctx, SectionItem* item, AnimatedImage* image, const int16_t* point,
                             int16_t* out_point, int16_t* out_region);
int lay_layerset_shift(ZkEngineContext* ctx, SectionItem* item, AnimatedImage* image, const int16_t* point,
                       int16_t* region);
int lay_layerset_clip_to_item(SectionItem* item, const int16_t* point, int16_t* rect);

// ------------------------------------------------ animated-image pieces
// The transition code of a counted name (compared exactly), -194 unknown.
int obj_transition_code(const uint8_t* name, uint32_t length);
// A frame image's registered name: the file name then
// ":CDI_<page id hex>_<image index>_<layer>_<frame>", in a pool block of its
// exact size; 0, -255, -17.
int obj_frame_image_name(ZkEngineContext* ctx, const char* file, uint32_t page_id, uint32_t image_index,
                         uint32_t layer, uint32_t frame, char** out);
// out = 1 while every frame image of the set is loaded in its part of the
// current item's window at the point (the no-point pair: 1 at once). Each
// frame polls the abort test first: on stop the viewer's last result
// becomes -253 and the result -255.
int lay_layerset_frames_ready(ZkEngineContext* ctx, LayerSet* set, DocumentRecord* document, const int16_t* point,
                              uint32_t* out);
// Raises the cache level of each frame's visible part.
int lay_layerset_keep_frames(ZkEngineContext* ctx, LayerSet* set, DocumentRecord* document, const int16_t* point,
                             int32_t level);
// ------------------------------------------------ layer records and frame loading
// Frees everything a layer owns and the record itself; -255 without an open
// document.
int lay_layerset_clear(ZkEngineContext* ctx, LayerSet* set);
// A point scaled by the ratio of the held image's decoded to its declared
// size; -252 null argument, -255 empty holder.
int eng_layer_ref_resolve(ZkEngineContext* ctx, const ZkImageHandle* holder, const int16_t* point, int16_t* out);
// Stores the resolved point as the layer's position; -252 null argument.
int lay_layerset_set_index(ZkEngineContext* ctx, LayerSet* set, const ZkImageHandle* reference, const int16_t* point);

// ------------------------------------------------ animated-image and frame-set readers
// Where an animated image sits: its page's id, its index in the media flow
// and the flow its images are registered for.
struct ObjAnimationPlace {
  uint32_t page_id;
  uint32_t index;
  ZkFlowRecord* flow;
};
// Records 1089 and 1093 (layers in 1094 records) at the cursor into out,
// which receives its parts only on success; on a failure everything read is
// released and the cursor is back at the record's start. 0, -194 (bad
// record, unknown kind, transition or placement), -17, -255 on abort (-253
// in the viewer), -252 for a null cursor or out.
int obj_read_animation(ZkEngineContext* ctx, ObjCursor* cursor, const ObjAnimationPlace* place, AnimatedImage* out);
int obj_read_animation_b(ZkEngineContext* ctx, ObjCursor* cursor, const ObjAnimationPlace* place,
                         AnimatedImage* out);
int obj_animation_release(ZkEngineContext* ctx, AnimatedImage* image);
// A frame image of layer/frame: 0 with out set, or 0 with out null for an
// unknown kind or a size below 1 (its fields are read past); -194, -17.
int obj_read_frame_image(ZkEngineContext* ctx, uint32_t page_id, uint32_t image_index, uint32_t layer,
                         uint32_t frame, ObjCursor* cursor, int option, ZkFlowRecord* flow, ZkImageHandle** out);
// A frame set (record 1091): its head with empty image slots, and image k
// registered into slot k on demand. The cursor is at the record's start
// for both and stays there for the image; a failed head leaves it there.
struct FrameSet {
  uint16_t value;
  uint8_t count;
  ZkImageHandle** images;
  uint8_t colour[3];
  uint8_t has_colour;
};
int obj_read_frame_set_head(ZkEngineContext* ctx, ObjCursor* cursor, FrameSet* out);
int obj_read_frame_set_image(ZkEngineContext* ctx, ObjCursor* cursor, ZkFlowRecord* flow, FrameSet* set, uint32_t k);
int obj_frame_set_release(ZkEngineContext* ctx, FrameSet* set);
// Media records (sounds and videos of a page, a flow's background sound):
// the source name owned on the engine pool and the type code; the MIME
// text of a video code and, separately, of a sound code (the constant
// strings are never freed by callers).
struct MediaRecord {
  char* source;
  uint16_t type;  // 0: not recognised
  uint64_t reserved;
};
int obj_media_init(MediaRecord* record);
int obj_media_release(ZkEngineContext* ctx, MediaRecord* record);
int obj_media_video_mime(ZkEngineContext* ctx, const MediaRecord* record, const char** out);
int obj_media_audio_mime(ZkEngineContext* ctx, const MediaRecord* record, const char** out);

// The selected characters of the displayed page as a 0-terminated 16-bit
// string. Every capacity is in 16-bit units including the terminator; a
// surrogate pair goes in whole or not at all. The appenders answer what
// they added in bytes (0 when nothing fits); the collectors the number of
// characters, at most limit / remaining.
struct GlyphEntry;
int obj_selected_text(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out, uint32_t capacity,
                      int32_t limit);
int obj_group_selected_text(ZkEngineContext* ctx, uint16_t* out, uint32_t capacity, int32_t remaining,
                            ContentNode* group);
int obj_append_run_char(uint16_t* out, uint32_t capacity, const ContentNode* run);
int obj_append_code_unit(ZkEngineContext* ctx, uint16_t* out, uint32_t capacity, uint16_t unit, int32_t* out_size);
int obj_append_entry_char(ZkEngineContext* ctx, uint16_t* out, uint32_t capacity, const GlyphEntry* entry);

// Selecting document nodes by name instead of by point: a node's unit
// (group child or text character), the line showing it, the runs of its
// element, highlighting them and extending the selection to a unit. Line
// numbers are 0x7FFFFFFF when no composed line holds the node.
int obj_node_unit(ContentNode* node, int32_t index, ContentNode** out_node, int32_t* out_index);
int obj_unit_is_highlighted(const ContentNode* node, int32_t index, int32_t* flag);
int obj_node_line_number(ZkEngineContext* ctx, DocumentRecord* document, const ContentNode* node, int32_t* out);
int obj_run_index_in_line(const ZkPtrArray* lines, int32_t number, const ContentNode* node);
int obj_collect_node_runs(ZkEngineContext* ctx, const ZkPtrArray* lines, ZkPtrArray* list, int32_t number,
                          int32_t run_index);
int obj_list_end_unit(const ZkPtrArray* lines, const ZkPtrArray* list, int32_t first, int32_t* out_number,
                      ContentNode** out_node, int32_t* out_index);
int obj_selection_set_start_node(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int32_t index);
int obj_select_node(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node);
int obj_highlight_list(ZkEngineContext* ctx, DocumentRecord* document, ZkPtrArray* list);
int obj_unhighlight_list(ZkEngineContext* ctx, DocumentRecord* document, ZkPtrArray* list);
int obj_redraw_selection(ZkEngineContext* ctx, DocumentRecord* document);
int obj_highlight_selection(ZkEngineContext* ctx, DocumentRecord* document);
int obj_highlight_anchor_unit(ZkEngineContext* ctx, DocumentRecord* document);
int obj_extend_selection_to(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int32_t index);
// The second extend command: nothing when the target is lit already; a group
// target is taken whole, the anchor on its last child.
int obj_extend_selection_to_b(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int32_t index);

// Text search: a hit's place, the state a document holds while a search is
// open (the last key and a ring of the latest hits for stepping back and
// forth without searching), and marking a hit on the displayed page.
struct SearchHitPosition {
  int32_t flow_id;
  int32_t first;  // -1 none, -2 a remembered failure to find
  int32_t last;
};
struct SearchRingEntry {
  int32_t flow_id;
  int32_t first;  // -1 empty
  int32_t last;
  uint8_t flags;  // search flags of the find, 0x80 as the matcher left it
};
inline constexpr uint32_t kSearchRingSize = 11;
struct SearchState {
  uint32_t mode;
  int32_t current;  // ring index, -1 none
  void* text_buffer;
  char* key;  // the last key searched, on the engine pool; null none
  uint32_t reserved[2];
  SearchHitPosition last_position;
  SearchRingEntry ring[kSearchRingSize];
  void* current_flow;
  uint32_t recording[2];  // [1] == 1: hits go into the ring
  uint64_t item_mark;
  int32_t loaded_flow_id;
  uint32_t loaded;
  uint32_t saved_position;
};
int obj_search_reset_hits(ZkEngineContext* ctx, SearchState* state);
int obj_search_close(ZkEngineContext* ctx);
int obj_search_mark_hit(ZkEngineContext* ctx, const SearchHitPosition* hit, int32_t set);

// Finding hits: the search key in the two 8-bit forms the flows are written
// in, the paragraph text a markup flow is searched in, the text around a
// hit, and the find that steps from hit to hit.
struct SearchKeyChar {
  uint32_t length;  // bytes
  uint32_t offset;
};
struct SearchKeyForm {
  uint8_t* bytes;  // 0-terminated
  uint32_t size;
  SearchKeyChar* chars;
  uint32_t count;
};
struct SearchCharEntry {
  uint8_t flags;  // 0x10: shown as a white square in the context text
  uint8_t length;
  uint16_t reserved;
  int32_t position;  // text position of the character's first byte
  uint32_t offset;   // into the buffer's text
  uint32_t spare;
};
static_assert(sizeof(SearchCharEntry) == 16);
struct SearchTextBuffer {
  uint8_t* text;
  uint32_t text_capacity;
  SearchCharEntry* chars;
  uint32_t char_capacity;
  uint32_t char_count;
  uint32_t text_length;
  uint32_t encoding;  // ENC_UTF8 or ENC_SHIFT_JIS
};
struct SearchResultText {
  uint16_t* before;
  uint16_t* hit;
  uint16_t* after;
};
int obj_search_text_new(ZkEngineContext* ctx, SearchResultText** out);
int obj_search_text_init(SearchResultText* text);
int obj_search_text_free(ZkEngineContext* ctx, SearchResultText* text);
// Stores -255 in the context's error word for a null pointer.
void obj_arg_check(ZkEngineContext* ctx, const void* pointer);
// 1: stop the search.
using SearchAbortPoll = int (*)(ZkEngineContext* ctx);
// Flags: 0x01 forward, 0x02 skip the hit at the position, 0x10 continue
// from the caller's position (251: a plain text ended inside a match).
// 0 found (io written), 250 none, -255 failure, -17 out of memory.
int obj_search_find(ZkEngineContext* ctx, const uint16_t* key, SearchHitPosition* io, uint32_t flags);
int obj_search_prepare_key(ZkEngineContext* ctx, const uint16_t* key, const SearchHitPosition* position,
                           SearchHitPosition* out, SearchResultText* text, uint32_t flags, SearchAbortPoll poll);
int obj_search_match_flows(ZkEngineContext* ctx, const SearchKeyForm* utf8, const SearchKeyForm* sjis,
                           const SearchHitPosition* position, SearchHitPosition* out, SearchResultText* text,
                           uint32_t flags, SearchAbortPoll poll);
// One markup paragraph's characters (tags left out, entities read) into the
// buffer; 0, -255, -17.
int obj_search_paragraph_text(ZkEngineContext* ctx, SearchTextBuffer* buffer, ZkFlowRecord* flow, uint16_t block);

// Node selection by point and by text position: the unit under a device
// point (packed x low, y high) on the displayed lines, the anchor node
// selected whole, and the run starting at a position of a flow's lines.
int obj_hit_unit_at_point(ZkEngineContext* ctx, DocumentRecord* document, uint32_t point, ContentNode** out_node,
                          int32_t* out_index);
int obj_select_anchor_node(ZkEngineContext* ctx, DocumentRecord* document);
ContentNode* obj_node_at_position(ZkFlowRecord* flow, int32_t position);
// ------------------------------------------------ page transitions of image-object flows
// Transition codes 1..31 (0: none). The three operation tables are indexed
// by the code: the step count, the request of the current step (geometry
// only) and whether a step shows anything new.
using ObjTransitionCountFn = int(ZkEngineContext*, DocumentRecord*, uint32_t*);
using ObjTransitionFrameFn = int(ZkEngineContext*, DocumentRecord*, DrawRequest*);
using ObjTransitionStepFn = int(ZkEngineContext*, int32_t, int32_t, uint32_t*);
inline constexpr uint32_t kTransitionCodes = 32;
extern ObjTransitionCountFn* const TransitionFrameCountTable[kTransitionCodes];
extern ObjTransitionFrameFn* const TransitionFrameTable[kTransitionCodes];
extern ObjTransitionStepFn* const TransitionStepFilterTable[kTransitionCodes];
// Request flags of a transition frame (the draw-request flags).
enum : uint8_t {
  OBJ_FRAME_NOTHING = 0,
  OBJ_FRAME_NEW = 0x02,
  OBJ_FRAME_OLD_ALONE = 0x06,
  OBJ_FRAME_OLD_AND_NEW = 0x07,
};
// Animation bits of SectionItem::anim_kind.
enum : uint16_t {
  OBJ_ANIM_LAYER_MOVE = 0x01,
  OBJ_ANIM_TRANSITION = 0x02,
  OBJ_ANIM_SHAKE = 0x04,
  OBJ_ANIM_LAYER_HIDDEN = 0x20,
};
// Fills an image request: absent points and clips become unset (-32768).
int obj_drawreq_init_image(DrawRequest* request, const int16_t* from_point, const int16_t* from_clip,
                           const int16_t* to_point, const int16_t* to_clip, uint8_t flags);
// Frames = parameter x 150 / tick period, at least 2.
int obj_transition_frame_count(ZkEngineContext* ctx, DocumentRecord* document, uint32_t* out);
int obj_transition_step_always(ZkEngineContext* ctx, int32_t step, int32_t count, uint32_t* out);
int obj_transition_step_fade(ZkEngineContext* ctx, int32_t step, int32_t count, uint32_t* out);
// The blend level of a step (one per 150 ms, at most 10): step becomes the
// level, count the number of levels, out 0 when the level did not change.
int obj_transition_level_changes(ZkEngineContext* ctx, int32_t* step, int32_t* count, uint32_t* out);
// The last step below count that shows a new level (1 and -255: none).
int obj_transition_last_level_step(ZkEngineContext* ctx, int32_t count, int32_t* out);
ObjTransitionFrameFn obj_transition_frame_fadein, obj_transition_frame_dissolve, obj_transition_frame_slide,
    obj_transition_frame_overwrite, obj_transition_frame_box, obj_transition_frame_pushout, obj_transition_frame_wipe;
// Starts the transition of the current page on the current item; the
// frames then come from obj_anim_transition_tick.
int obj_transition_start(ZkEngineContext* ctx, DocumentRecord* document);
int32_t obj_anim_transition_tick(void* document);
// Stops the item's animation timer and sets it back to idle.
int obj_item_stop_timer(ZkEngineContext* ctx, SectionItem* item);

// Effect frames: what the view shows at the item's step, drawn from the
// previous picture and the current one.
using ObjEffectFrameFn = int(ZkEngineContext*, DocumentRecord*, DrawRequest*);
extern ObjEffectFrameFn* const EffectFrameTable[kTransitionCodes];
ObjEffectFrameFn obj_fx_fade_in, obj_fx_dissolve, obj_fx_two_images, obj_fx_overwrite, obj_fx_pushout, obj_fx_wipe,
    obj_fx_wipe_two_bands, obj_fx_wipe_center_in, obj_fx_randomblock;
// The fade patterns of n blend steps (1..10), step 1 first; null outside.
const uint16_t* obj_fx_fade_patterns(int32_t n);
// One pattern step of a fade into the buffer: pixels of the image (placed
// at the logical point) inside the view, the colour outside it.
int obj_fx_blend_fill(ZkEngineContext* ctx, int32_t step, int32_t count, BlendBuffer* buffer, ZkImageHandle* image,
                      const uint8_t* rgb, const int16_t* point);
// The random-block orders: variant 0..2, entry 0..29, 16 row masks each.
inline constexpr uint32_t kRandomBlockEntries = 30;
const uint16_t* obj_fx_block_order(ZkEngineContext* ctx, uint32_t variant, uint32_t entry);
int obj_fx_random_blocks(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, AnimatedImage* page,
                         LayerSet* set, DrawRequest* request);
// Half-resolution images start on even device pixels.
int obj_image_origin_adjust(ZkEngineContext* ctx, DocumentRecord* document, ZkImageHandle* image, int16_t* point);
int obj_image_even_clip(ZkEngineContext* ctx, const BlendBuffer* image, int16_t* point, int16_t* rect);
// Draws an image handle at a logical point, clipped to a clip in the
// image's own coordinates.
int obj_image_draw_at(ZkEngineContext* ctx, ZkImageHandle* image, DocumentRecord* document, const int16_t* point,
                      const int16_t* clip);
// Frame k of a layer set at a logical point, clipped to a clip of the
// frame's own coordinates: on the set's colour once one was applied (the
// part of the frame inside the clip is filled with it first).
int obj_layer_frame_draw(ZkEngineContext* ctx, const LayerSet* set, uint32_t k, DocumentRecord* document,
                         const int16_t* at, const int16_t* clip);
// Drawing a page of an image-object flow at a point: its base image cut
// to a clip of the image's coordinates; its layer set (given the page's
// colour) cut to a clip of page coordinates, the abort poll before each
// layer; a rectangle filled with the page's colour with the base image and,
// given a layer clip, the layer set in it. -252 null argument.
int eng_draw_page_image_at(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, AnimatedImage* page,
                           const int16_t* point, const int16_t* clip);
int eng_draw_layerset_at(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, AnimatedImage* page,
                         LayerSet* set, const int16_t* point, const int16_t* clip);
int eng_draw_page_in_rect(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, AnimatedImage* page,
                          LayerSet* set, const int16_t* point, const int16_t* image_clip, const int16_t* layer_clip,
                          const int16_t* rect);
// One transition tick on a context (the timer callback's body).
int obj_anim_transition_step(ZkEngineContext* ctx, DocumentRecord* document);
// The draw of an image-object page for a request: the running transition's
// frame, the shaken layer set, the page image or the still picture.
int obj_imgflow_draw_page(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
// Draws only what is decoded; 0 without drawing otherwise.
int obj_imgflow_render_page(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
// The end of an animation: code 16 the transition's last frame, 1012 and
// 80 the still page once the animation stopped.
int obj_imgflow_final_state(ZkEngineContext* ctx, DocumentRecord* document, int32_t code);

// ------------------------------------------------ stepping image-object flows
// A place in an image-object flow: page and layer set (255: the page's
// last); positions are page x 256 + layer set.
struct ImagePlace {
  ZkFlowRecord* flow;
  uint16_t page;
  int32_t paragraph;  // -1: derived from the page
  uint8_t layer;
  // Carried with the place, not read by the step engine.
  int32_t value_a;
  int32_t value_b;
  uint8_t sub;        // the paragraph's sub-index
  BlendBuffer* bitmap;
};
// Fills a place (its bitmap cleared); -252 for a null place.
int eng_place_init(ImagePlace* place, ZkFlowRecord* flow, uint16_t page, int32_t paragraph, uint8_t layer,
                   int32_t value_a, int32_t value_b, uint8_t sub);
// Step flags of a move.
enum : uint16_t {
  OBJ_STEP_DECIDES_FRAMES = 0x01,
  OBJ_STEP_TRANSITION = 0x02,
  OBJ_STEP_PARAGRAPH = 0x08,
  OBJ_STEP_TIMED = 0x20,
  OBJ_STEP_ENTER = 0xFFF6,
  OBJ_STEP_BACK = 80,
  OBJ_STEP_NEXT_LAYER = 245,
  OBJ_STEP_NEXT_PAGE = 246,
  OBJ_STEP_TIMER = 980,
  // The part value of a timed layer set shown before its display time ends.
  OBJ_PART_DRAW = 0x0010,
};
// Before the shown place changes or the flow is left: the host's two timed
// effects hear of the change (only while the document's display mode is
// 0; then a viewer is needed, -255), and its own resource stops. A
// callback's non-zero answer is returned (-255 for the resource's).
int obj_imgflow_tell_host(ZkEngineContext* ctx, DocumentRecord* document, uint16_t flags);
// Moves the current item to a place and shows it.
int obj_imgflow_goto(ZkEngineContext* ctx, DocumentRecord* document, const ImagePlace* target, uint16_t flags);
// Shows the item's current place; a show whose images are not decoded
// keeps its flags in the item's pending show.
int obj_imgflow_show(ZkEngineContext* ctx, DocumentRecord* document, uint16_t flags);
// Applies the step flags as the layer set's part value; a timed layer set
// is drawn at once and its display timer started.
int obj_imgflow_after_show(ZkEngineContext* ctx, DocumentRecord* document, uint16_t flags);
int obj_imgflow_resume_show(ZkEngineContext* ctx, DocumentRecord* document, uint16_t flags);
// The display timer: the timed layer set's part value (its effects) is
// applied.
int32_t obj_imgflow_display_tick(void* document);
// The next and previous place of the current item (the page commands).
int obj_imgflow_next(ZkEngineContext* ctx, DocumentRecord* document);
int obj_imgflow_prev(ZkEngineContext* ctx, DocumentRecord* document);
// The current page number (1-based, over the item's page entries) and the
// item's page total; both 0 when the item keeps no per-entry page counts.
int obj_imgflow_progress(ZkEngineContext* ctx, DocumentRecord* document, int32_t* number, int32_t* total);
// The current layer set's two values (its target page and anchor): both 0
// when the first is 0.
int obj_imgflow_layerset_values(ZkEngineContext* ctx, DocumentRecord* document, uint32_t* first, uint32_t* second);
// Page n (1-based, over the item's page entries; an entry marked single
// counts once when single is set): the page and its entry index.
int obj_imgflow_page_by_number(ZkEngineContext* ctx, DocumentRecord* document, uint32_t n, int32_t single,
                               AnimatedImage** out, uint32_t* entry);
// The page an object id names: three base-62 digits in bytes 3, 2, 1;
// -255 for another character.
int obj_imgflow_page_of_id(uint32_t id, uint16_t* out);
// A scroll offset kept so that an image larger than the view covers it and
// a smaller one stays inside it.
int32_t obj_imgflow_clamp_offset(int32_t offset, int32_t image, int32_t view);
// Scrolls the current paragraph image (image size given) by the deltas.
int obj_imgflow_scroll(ZkEngineContext* ctx, DocumentRecord* document, int32_t image_w, int32_t image_h,
                       int32_t inline_delta, int32_t block_delta);
// The shake offset at a step for an amplitude sum.
int32_t obj_shake_offset(int32_t amplitude, int32_t step);
// The item's pending load: registered by an animation that waits for
// images, run (and cleared) once they are decoded.
int eng_frame_record_set(SectionItem* item, int (*callback)(ZkEngineContext*, DocumentRecord*),
                         DocumentRecord* document);
int eng_frame_record_complete(ZkEngineContext* ctx, SectionItem* item);
// One layer-move or shake tick on a context (the timer callbacks' bodies).
int obj_anim_layer_move_step(ZkEngineContext* ctx, DocumentRecord* document);
int obj_anim_shake_step(ZkEngineContext* ctx, DocumentRecord* document);
int32_t obj_anim_shake_tick(void* document);
// The request that shows the current page as it stands: the layer set's
// window (flags 0x0A), or in page-image mode the scrolled page image (0x10).
int obj_imgflow_request(ZkEngineContext* ctx, SectionItem* item, DrawRequest* out);
// (-scroll x, -scroll y, view width, view height) of the current item.
int obj_item_view_box(DocumentRecord* document, ZkFlowRecord* flow, ZkRect16* out);
// Redraws the current image-object item in animation display mode 1: the
// running animation's step again, else the page as it stands.
int obj_anim_redraw(ZkEngineContext* ctx, DocumentRecord* document, void* argument);
// Paging and edge flags of the current image-object place (layer-set mode).
int obj_imgflow_paging(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out);
int obj_imgflow_edges(ZkEngineContext* ctx, DocumentRecord* document, int16_t* out);
// Asks for the images of a request at the displayed page's cache level.
int obj_imgflow_load_request(ZkEngineContext* ctx, SectionItem* item, const DrawRequest* request);
// After a page is drawn: the next layer set's (or the next page's) images
// are asked for at level 2, so the next step finds them decoded.
int obj_imgflow_prefetch_next(ZkEngineContext* ctx, ZkFlowRecord* flow, SectionItem* item);
// Leaving the flow: the timer stopped, the blend picture freed.
int obj_imgflow_release(ZkEngineContext* ctx, SectionItem* item);
// Marks what a request shows as the displayed page's (cache level 3).
int obj_imgflow_mark_request(ZkEngineContext* ctx, SectionItem* item, const DrawRequest* request);

// ------------------------------------------------ binary book flows of the base
// obj_page_object_create reads a page object into an ObjFlow that becomes the
// flow record's body (ZkFlowRecord::book_flow); the base's block loaders read
// through it and the text of a flow's blocks is its bytes.
struct StyleState;
// Fits the top style's measure to the first text region of a flow's table
// (its width, its height in vertical writing); *second gets the number of
// text regions. 0, -255 for a missing argument.
int obj_region_style_setup(ZkEngineContext* ctx, const struct RegionTable* table, StyleState* style,
                           DocumentRecord* document, int32_t start, int32_t end, int32_t* second);

// ------------------------------------------------ text search commands
// The key kept by the document from its last search: changed is 1 when key
// differs from it (or none is kept); keep replaces it with a pool copy.
int obj_search_key_changed(ZkEngineContext* ctx, DocumentRecord* document, const uint16_t* key, int32_t* changed);
int obj_search_keep_key(ZkEngineContext* ctx, DocumentRecord* document, const uint16_t* key);
void obj_search_key_free(ZkEngineContext* ctx, DocumentRecord* document);

// ------------------------------------------------ image-object pages of binary books
// A page of an image-object flow is the animated image (1089 / 1093) that
// entry k of its media flow's offset table points at. The document keeps
// the pages read so far sorted by flow, then page; a page's level is 3
// while it is shown and drops by one each time the cache ages, the page
// going at 0.
struct ObjPageCacheEntry {
  ZkFlowRecord* flow;
  uint32_t page;
  uint8_t level;
  AnimatedImage* image;
};
struct ObjPageCache {
  uint32_t count;
  uint32_t capacity;
  ObjPageCacheEntry* entries;
};
// Marks a cached page in use (level 3); -255 when it is not cached.
int eng_object_page_use(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, int32_t page);
int eng_page_cache_age(ZkEngineContext* ctx, ObjPageCache* cache);
// Releases the cached pages of one flow (the flow is going), and the whole
// cache of a document.
int eng_page_cache_drop_flow(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow);
int eng_page_cache_free(ZkEngineContext* ctx, DocumentRecord* document);
// A page index from a three-character base-62 identifier (bytes 3, 2, 1);
// 0 or -255.
int eng_object_id_to_page(uint16_t* out, uint32_t id, DocumentRecord* document);
// An image-object position: page index in the high bits, sub-index in the
// low byte. 0, -252 for a null argument.
int eng_position_split(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, int32_t position,
                       uint16_t* page, uint8_t* sub);

// ------------------------------------------------ page action objects

// An interactive object of a page (area 12, toggle 14, link 15, media or
// hand-off 16). Every kind starts with this header; release frees what the
// object owns and is set by the kind's init. One record holds the fields of
// every kind, so lists keep them in fixed-size slots.
struct PageActionObject;
struct BufferRecord;
struct MediaRecord;
using PageActionRelease = int (*)(ZkEngineContext* ctx, PageActionObject* object);
inline constexpr uint32_t kPageActionArea = 12;
inline constexpr uint32_t kPageActionToggle = 14;
inline constexpr uint32_t kPageActionLink = 15;
inline constexpr uint32_t kPageActionMedia = 16;
// The state word toggles share (0 or 1).
struct PageToggleState {
  int32_t state;
};
struct PageActionObject {
  uint32_t kind;
  PageActionRelease release;
  int32_t number;           // -1 at init
  int32_t number_b;         // area objects: 0 once detached
  // Link fields.
  uint32_t value;
  uint8_t link_type;        // 0 a place in this book, 2 an external document
  char* target_name;        // owned on the engine pool
  char* target_mime;        // owned; the target's MIME type
  int32_t target_position;
  int32_t target_object;    // 0 none
  // Area object: the key lists search is the pair's first word.
  uint64_t area_key;
  uint32_t area_value;      // 2 at init
  uint16_t owns_buffer;
  void* buffer;
  // Toggle: the target object's number is the value's second word.
  uint64_t toggle_value;
  PageToggleState* shared;
  int32_t enabled;
  // Media or hand-off: an animated object, a text for the host, a clip.
  uint32_t animated;        // 0 none
  BufferRecord* text;
  MediaRecord* media;
};
// A list of page objects: count 0 with no array is a list not loaded yet.
struct PageObjectList {
  uint16_t count;
  PageActionObject* objects;
};
// One slot of an object table: the flow it belongs to, its area object and
// its list; the table keeps a first list of its own.
struct ObjectSlot {
  ZkFlowRecord* flow;
  PageActionObject area;
  PageObjectList list;
};
struct ObjectSlotTable {
  PageObjectList* first;
  uint16_t count;
  ObjectSlot* slots;
};

int obj_area_object_init(PageActionObject* object);
int obj_toggle_init(PageActionObject* object);
int obj_media_object_init(PageActionObject* object);
// Releases: a null object 0, another kind -255.
int obj_area_object_release(ZkEngineContext* ctx, PageActionObject* object);
int obj_toggle_release(ZkEngineContext* ctx, PageActionObject* object);
int obj_media_object_release(ZkEngineContext* ctx, PageActionObject* object);
// Calls the object's release; -255 when it fails.
int obj_object_release(ZkEngineContext* ctx, PageActionObject* object);
// A toggle flips its shared state when enabled; the target object of the
// flow shows the state (display state 2 when on, else 1).
int obj_toggle_action(ZkEngineContext* ctx, PageActionObject* object, ZkFlowRecord* flow);
// A media or hand-off object: its animated object starts, or its clip or
// text goes to the host (what plays stops first).
int obj_media_object_action(ZkEngineContext* ctx, PageActionObject* object, ZkFlowRecord* flow,
                            DocumentRecord* document);
// What a page-event handler of the engine globals is handed: the tapped
// object, the document and its writing-direction code.
struct PageActionEvent {
  PageActionObject* object;
  DocumentRecord* document;
  uint32_t direction;
};
// Fills the globals' page-event handlers 0..2 with the toggle, link and
// media / hand-off actions (kinds 14, 15, 16); done at context set-up.
void obj_page_event_handlers_install(ZkEngineGlobals* g);
// The action of the object's kind through the globals' handlers (-255 for
// another kind or an empty slot), with the document's current flow.
int obj_object_action(ZkEngineContext* ctx, PageActionObject* object, DocumentRecord* document, uint32_t direction);
PageObjectList* obj_list_alloc(ZkEngineContext* ctx);
int obj_list_init(PageObjectList* list);
// Frees every object (count and array must agree, else -255).
int obj_list_free(ZkEngineContext* ctx, PageObjectList* list);
// The first link's target position and object number; none: -255 when it
// must exist, else 0 with both 0.
int obj_list_first_link(ZkEngineContext* ctx, PageObjectList* list, SectionItem* owner, int32_t* position,
                        int32_t* object_number, int must_exist);
// Runs the objects' actions in order; a link ends the run; toggles that ran
// redraw the owner's item unless re-layout is off. An empty list -255.
int obj_list_run(ZkEngineContext* ctx, PageObjectList* list, SectionItem* owner, int no_relayout);
int obj_area_object_detach(ZkEngineContext* ctx, PageActionObject* object);
int obj_slot_init(ObjectSlot* slot);
int obj_slot_release(ZkEngineContext* ctx, ObjectSlot* slot);
ObjectSlotTable* obj_slot_table_alloc(ZkEngineContext* ctx);
int obj_slot_table_init(ObjectSlotTable* table);
int obj_slot_table_fill(ZkEngineContext* ctx, ObjectSlotTable* table, uint16_t count);
int obj_slot_table_free(ZkEngineContext* ctx, ObjectSlotTable* table);
// The first slot after *index whose key is key; none: null and index -1.
// A null table or out, or key 0: null, -255 in *result, index kept.
ObjectSlot* obj_slot_find(const ObjectSlotTable* table, uint32_t key, int32_t* index, int* result);
int obj_slot_table_run(ZkEngineContext* ctx, ObjectSlotTable* table, SectionItem* owner);
// Header and defaults of a link; a null object gives -255.
int obj_link_init(PageActionObject* object);
// Frees the link's two strings; a null object gives 0, another kind -255.
int obj_link_release(ZkEngineContext* ctx, PageActionObject* object);
// A tap on a link: running media stop and the host hears "stop" (1) and
// "ended" (7); a link into this book records the shown page in the history,
// then activates the item's entry whose id is the target object at the
// target position (its anchor), or without a target object shows the target
// position in the current flow. -255 for another kind or a failed step;
// other link types do nothing more.
int obj_link_action(ZkEngineContext* ctx, PageActionObject* object, void* unused, DocumentRecord* document,
                    uint32_t direction);
// The link of a binary book's link area: its target page is the object,
// its anchor the position (0: the page's start). -194 for ids past 31 bits.
int obj_link_from_area(const ObjLinkArea* area, PageActionObject* out);
