// Engine composition, selection and paging. Records are declared with the
// fields the lower layers use; the composition layer adds the rest as it is
// built.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

struct StyleState;   // style entry pushed by every element start
struct LineRecord;   // one composed line
struct SectionItem;  // engine/markup/zkmarkup.h
struct TiledImage;   // a tiled image

struct ZkRatio {
  int32_t num;
  int32_t den;
};

// A shared reference to an image, glyph or object resource of the book,
// with its decoded bitmap once loaded.
struct ResourceRef {
  char* name;
  uint8_t kind;  // 0 image, 1 glyph, 2 object (JPEG data), ...
  int32_t spare;
  ZkRatio ratio_a;
  ZkRatio ratio_b;
  // The decoded bitmap; key -1 while the host is still decoding it.
  BlendBuffer* data;
  // The reference of natural size that this one scales; it receives the
  // decoded pixels when there is one.
  ResourceRef* base;
  int16_t width;
  int16_t height;
  int32_t refcount;
  int32_t key_b;
  uint8_t flags;
  uint8_t info_a;
  uint8_t info_b;
  uint8_t opaque;
  int32_t key_a;
  int16_t level;   // cache level 0..3; 3 = on the displayed page, an object resource
  int32_t status;  // 0, -17 out of memory, -249 cannot be decoded (never tried again)
  int32_t kept;    // 1 while a host job holds the resource
  void* job;       // the host's decode info (XswDecodeInfo)
  // The encoded bytes from the system allocator, freed by the unload.
  uint8_t* pixels;
  int32_t job_word;
  void* user_data;
  void* spare_ptr;
  // Decode bookkeeping.
  uint32_t session;      // the document's decode session when the job started
  int32_t full_width;
  int32_t full_height;
  uint16_t max_width;    // the box a reduced copy is decoded into
  uint16_t max_height;
  uint8_t shared_pixels; // data is the base's former buffer
  uint8_t depth;
  uint8_t state;         // 0 idle, 1 submitted, 2 finished
  uint32_t data_size;    // bytes at pixels
  uint32_t ticket;
};

// The record of redraw switches of a document.
struct RedrawState {
  int32_t drawing_enabled;
};

// The open book of a viewer.
struct DocumentRecord {
  uint16_t* path;          // the opened book
  uint32_t content_kind;   // 1 markup content (flow book), 2 plain text
  int32_t item_count;
  SectionItem** items;
  int16_t current_index;   // negative: none
  void* settings;
  int32_t file;            // open handle of a windowed file reader, 0 none
  ZkList resources;        // ResourceRef
  void* profile;
  void* image_decoder;     // the host's decoder session
  // Decoding of the current section's images.
  uint32_t book_file;      // the book's file number, used to read resources
  uint32_t decode_session; // 0: not registered with the completion dispatch
  int16_t jobs_in_flight;
  uint32_t expected_ticket;
  int32_t last_ticket;
  RedrawState* redraw_state;
  int32_t queue_tag;
  uint32_t kind;           // 1: database-kind document
  // Paging of flows.
  uint32_t block_fallback;  // non-zero: a position in no block goes to block 1
  int32_t block_extent;     // page extent in the block direction
  int32_t block_margins[2];
  ZkList entry_refs;  // ZkEntryRef, by owner then index
  ZkBaseSize* base_size;
  int32_t display_permille;  // 0 or 1000: no scaling
  uint16_t writing_mode;     // 0..9
  // Opening.
  int32_t state;             // 1 opened (flow), 2 opened (plain text)
  ZkBookType book_type;
  int32_t epub;              // the profile's epub_content
  char* charsets;            // the character sets the book declares (comma-separated)
  BookProfile* header_profile;
  ZkFileReader* text_reader; // plain-text books
  int32_t selection_word;
  ZkPtrArray part_tables;    // ZkPartTable of divided resources
  uint8_t display_flags;     // bit 0: pages are displayed, selections are marked
  ZkStringTriple default_strings;
  ZkStringTriple16 default_strings16;
  uint32_t refresh_count;    // what the content type's refresh counted
  uint8_t fit_objects;       // 1: a page of a single object is scaled to fit
  // The host's value, the style and the callback switch (host callback bridge).
  void* user_value;            // the host's drawing handle, handed back to it
  DocumentStyle* style;
  int32_t callbacks_suppressed;  // 1: host callbacks are skipped
  // Settings of the viewer's setters (the drawing mask is display_flags).
  int32_t switch_a;          // the two switches of command 4339
  int32_t switch_b;
  int32_t defer_layout;      // 1: no automatic refresh after layout
  int32_t option_b;
  int32_t option_c;          // 0 or 1
  int32_t option_d;
  int32_t option_e;
  int32_t tristate;          // 0 unset, 1 off, 2 on
  int32_t notify_mode;       // 0, 1 or 2; the close calls the view callbacks only at 0
  uint8_t byte_pair[2];
  uint16_t option16;
  uint16_t option16b;
  uint16_t* name16;          // pool copy
  uint8_t link_mode;         // 0, 1 or 17
  uint8_t* table10;          // pool copies of the caller's tables
  uint8_t* table6;
  uint8_t* table4;
  uint8_t* table42;
  void* table_ptr;           // a pool block handed over by its caller
  int32_t class_flag;        // 1: the text class mask has 4 added
  // Open files of a binary book and the one used last (content id: book_file).
  ZkPtrArray book_files;     // ObjFileRecord
  struct ObjFileRecord* last_book_file;
  // Timers and page objects.
  uint16_t tick_period;      // milliseconds per host tick; 0 reads as 50
  int32_t suspended;         // 1: timers do not advance
  int32_t page_number;       // the page value a starting page object is told
};

// The run container of a line (only what the base reads).
struct RunList {
  ZkPtrArray items;  // the runs in inline order
  int32_t text_max;
  int32_t text_min;
  int16_t pen;
  int16_t height;
  int16_t depth;
  int32_t flags;
  uint8_t align;
  int32_t empty_scale;
  int32_t truncated;
  int16_t measure_start;
  int16_t measure_end;
  uint8_t kind;  // low four bits non-zero: not a text line of the paragraph
};

// One composed line.
struct LineRecord {
  int16_t offset;
  RunList runs;
  int16_t spacing_before;
  int16_t spacing_after;
  int32_t number;
  uint8_t page_flags;  // 0x80: a page must end after this line (kept even when empty)
  int32_t text_last;
  int32_t text_first;  // the line's start position
  int16_t extra_before;
  int16_t extra_after;
};

// The composition state of a flow while it is composed.
struct CompositionState {
  ZkFlowRecord* flow;
  ZkPtrArray* lines;  // LineRecord, in order
  int32_t first_para; // first and last block covered; -2 not started
  int32_t last_para;
  uint16_t current_block;  // the next block to compose
};

// Drops one reference of a resource through a document's resource list.
int lay_resource_release(ZkEngineContext* ctx, ZkList* list, ResourceRef* resource);
// Frees a reference (without keep, one still held gives -255).
int lay_resource_free(ZkEngineContext* ctx, ResourceRef* resource, int keep);
// Drops the decoded bitmap.
int lay_resource_detach(ZkEngineContext* ctx, ResourceRef* resource);
// Cancels a pending host job, frees it and the encoded bytes.
int lay_resource_unload(ZkEngineContext* ctx, ResourceRef* resource);
// Turns decoded pixels into the resource's bitmap; null on failure.
BlendBuffer* lay_resource_load(ZkEngineContext* ctx, ResourceRef* resource, void* handle);
// Fills the layers with a 5-6-5 colour.
int lay_layerset_apply_color(ZkEngineContext* ctx, void* layers, uint16_t colour);
// Frees a tiled image.
int lay_mig_free(ZkEngineContext* ctx, TiledImage* image);
// Detaches the loaded resources at the lowest loaded level when it is
// below the given one; out = 1 when something was evicted. 0 or -255.
int lay_resource_min_level(ZkEngineContext* ctx, ZkList* list, int32_t level, uint32_t* out);
// Redraws of a fixed-layout section and of an object section.
int lay_redraw_fixed_section(ZkEngineContext* ctx, DocumentRecord* document);
int lay_redraw_object_section(ZkEngineContext* ctx, DocumentRecord* document);
// Block extent of a line (spacing and content).
int32_t lay_line_extent(ZkEngineContext* ctx, const LineRecord* line);
// 1 when the offset lies at the end of the line / the line is full there.
int lay_line_is_at_end(ZkEngineContext* ctx, const LineRecord* line, int32_t offset);
int lay_line_is_full(ZkEngineContext* ctx, const LineRecord* line, int32_t offset);
int lay_line_free(ZkEngineContext* ctx, LineRecord* line);
// Rebuilds a line's runs before a redraw; lays the line out again after it.
int lay_line_rebuild(ZkEngineContext* ctx, LineRecord* line);
int lay_line_relayout(ZkEngineContext* ctx, DocumentRecord* document, LineRecord* line);
// Owned parts of a flow released through the composition layer.
int lay_compstate_free(ZkEngineContext* ctx, CompositionState* state);
int lay_layout_free(ZkEngineContext* ctx, ZkLayoutTable* layout);
int lay_region_table_free(ZkEngineContext* ctx, void* table);
int lay_layer_set_free(ZkEngineContext* ctx, void* layers);
int lay_objplace_clear(ZkEngineContext* ctx, DocumentRecord* document, void* placement);
// Drops the paragraph cache entries of an object.
int lay_para_cache_drop(ZkEngineContext* ctx, DocumentRecord* document, ZkObjectRecord* object);
// Tiled images: read the header (0, or -194 / -20 / -17 / -255), load,
// cache level, loaded test, the tile under a point, detach.
int lay_mig_read(ZkEngineContext* ctx, DocumentRecord* document, const char* name, const int16_t* box, int fit,
                 TiledImage** out);
int lay_tiles_load(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* document, const ZkRect16* rect);
int lay_tiles_set_level(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* document, const ZkRect16* rect,
                        int32_t level);
int lay_tiles_all_loaded(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* document, const ZkRect16* rect,
                         uint32_t* out);
int lay_tiles_first(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* document, const ZkRect16* rect,
                    ResourceRef** out_tile, ZkPoint16* out_origin);
int lay_tiles_detach(ZkEngineContext* ctx, TiledImage* image);
// The size of a tiled image (width, height).
int lay_mig_size(const TiledImage* image, int32_t* width, int32_t* height);
// The shared reference showing a resource at a size; null on failure.
ResourceRef* lay_imageref_create(ZkEngineContext* ctx, ZkList* list, const char* name, uint8_t kind, int16_t width,
                                 int16_t height, int32_t key_a, uint8_t flags, int32_t key_b);
// The cached paragraph index of an object, null past its last paragraph.
ZkParaCacheEntry* lay_para_cache_get(ZkEngineContext* ctx, DocumentRecord* document, ZkObjectRecord* object,
                                     uint32_t index);

struct BlockRecord;
// Composition of flows: a new composition state linked to its flow (null
// without memory, -17 in last_error); the base style pushed with the
// flow's metrics; the colour triple of a layer set; whether the floating
// regions leave the page full (1); one block composed into the state's
// lines (the extent it used, or a failure); the next page of a fixed-layout
// table (1 at the table's end, 0 when more follow, or a failure).
CompositionState* lay_compstate_new(ZkEngineContext* ctx, ZkFlowRecord* flow);
int lay_style_push_base(ZkEngineContext* ctx, CompositionState* state, int32_t metric_a, int32_t metric_b,
                        const void* style);
int lay_layerset_colours(ZkEngineContext* ctx, void* layers, uint32_t* out_triple);
int lay_float_page_full(ZkEngineContext* ctx, CompositionState* state);
int32_t lay_block_compose(ZkEngineContext* ctx, CompositionState* state, BlockRecord* block, int32_t extent,
                          const void* style);
int eng_flow_compose_fixed(ZkEngineContext* ctx, ZkFlowRecord* flow, CompositionState* state, const void* style);
// 1 when a line holds a single object; scales a page's object to fit it
// (fit-scale, scaled image references); runs object placement again.
int lay_line_is_object(ZkEngineContext* ctx, const LineRecord* line);
int lay_page_fit_object(ZkEngineContext* ctx, DocumentRecord* document, CompositionState* state);
int lay_objplace_run(ZkEngineContext* ctx, DocumentRecord* document, void* placement);
// Tears a document down (the record stays allocated), then returns the
// destroyed record to the pool.
int lay_doc_destroy(ZkEngineContext* ctx, DocumentRecord* document);
int lay_doc_free_block(ZkEngineContext* ctx, DocumentRecord* document);
// A saved text position of a flow's page view, on the engine pool: made
// (null and -17 in last_error when the pool is exhausted), set to its
// initial values, returned (null allowed).
struct TextPosition;
TextPosition* lay_textpos_alloc(ZkEngineContext* ctx);
int lay_textpos_init(ZkEngineContext* ctx, TextPosition* position);
int lay_textpos_free(ZkEngineContext* ctx, TextPosition* position);

struct AnchorNode;
struct ZkContentHeader;
// The anchor node of an id in a flow (loaded from the anchor table when
// needed): 0 with the node or null; -255 for a null flow, id 0 or a failed
// load.
int lay_object_lookup(ZkEngineContext* ctx, ZkContentHeader* flow, int32_t id, AnchorNode** out);

// Hands a node to the flow's node register, which owns it from then on
// (the node stays unregistered when a cell cannot be had).
void lay_chain_append(ZkEngineContext* ctx, ZkFlowRecord* source, void* node);
