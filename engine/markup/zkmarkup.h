// Engine markup and document model: element handlers, section items, the
// document text model and the user-data file. Added to as the layer is built.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

struct DocumentRecord;
struct FontRecord;
struct ResourceRef;
struct RefNode168;
struct RunList;
struct LineRecord;

// Node kinds of the composed text.
enum ContentNodeKind : int32_t {
  NODE_CHAR = 2,
  NODE_TEXT_RUN = 3,
  NODE_OBJECT = 4,
  NODE_IMAGE = 5,
  NODE_SPACER = 6,
  NODE_GROUP = 7,
  NODE_RUBY = 8,
  NODE_IMAGE_STATE = 9,
  NODE_MEDIA = 10,
};

// The node base of the composed text; every kind's record starts with it.
struct ContentNode {
  int32_t kind;  // 2..10
  ZkRecordRelease destroy;  // set with eng_record_set_type
  int32_t start;   // -1: no text position
  int32_t length;  // in text positions
  int16_t inline_offset;  // 0x8000 not placed
  int16_t cross_offset;
  int16_t baseline_shift;
  int16_t inline_extent;
  int16_t cross_extent;  // the node's height in its line
  int16_t extent_c;
  int16_t extent_d;
  int16_t word_a;
  int16_t word_b;
  int32_t colour;             // 1: the style's colour
  int32_t background_colour;  // 1: none
  int32_t flags;  // bit 0: highlighted
  void* owner;
  int32_t word_d;
  RefNode168* chain;  // open inline elements, one counted reference
  int32_t placement_mode;  // 1: keeps its offset when the line is justified
  uint8_t char_flags;   // 0x02: no spacing from the class handlers
  uint8_t glyph_flags;  // 0x02: upright in vertical writing
  int16_t extra;        // inline offset in front of the run
  int32_t tie;          // 1: no break between it and another tied run
  int32_t doc_rules;    // 1: the document's own break tables apply too
  uint8_t latin;
  int32_t dirty;
  uint16_t glyph_mode;
  int16_t object_offset;  // objects: the block offset of the slice this run shows
  int32_t no_gap;         // 1: justification puts no space in front of it
  int32_t continues;      // 1: the run's decoration continues into the next run
  // Page views: the frame the run is shown in (null for ordinary text).
  RunFrame* frame;
};

// A character node (kind 2).
struct CharNode {
  ContentNode base;
  int32_t code;  // Unicode scalar
  FontRecord* style;
  void* pointer;
};

// A glyph of a text run (24 bytes).
struct GlyphEntry {
  int16_t code;
  int16_t inline_pos;
  int16_t text_offset;
  int16_t advance;
  int16_t flags;  // 0x01 highlighted, 0x02 sideways half-width, 0x08 selected, 0x10 decoration continues
  int16_t width;
  int16_t height;
  int16_t spare;
  int32_t one_a;  // text colour override, 1 none
  int32_t one_b;  // background colour override, 1 none
};
static_assert(sizeof(GlyphEntry) == 24);

// A text run node (kind 3).
struct TextRunNode {
  ContentNode base;
  int32_t first_pos;
  GlyphEntry* glyphs;
  FontRecord* style;
  int32_t glyph_count;
  int16_t first_cross_advance;  // of the first full-width glyph
  int32_t origin_flag;          // 1: does not fit at a line end
};

// The block several object nodes share (kind 4); freed with its last holder.
struct SharedBlock {
  int32_t count;
};

// An object node (kinds 4 and 10) and the child that holds its placed
// entries (ObjectChildEntry).
struct ObjectChildEntry {
  void* linked_object;
};
struct ObjectChild {
  ZkPtrArray entries;
};
struct ObjectNode {
  ContentNode base;
  ResourceRef* resource;
  int32_t word;     // the host's id of the object, 0 before it is listed
  int32_t to_draw;  // 1 while the page being painted still has to draw it
  void* pointer;
  int16_t reserved_pos;
  uint8_t placement;  // bits 0-1: placed outside the text flow
  SharedBlock* shared;
  void* pointer_b;  // the alternative source's run (ObjectNode), owned
  void* pointer_c;
  ObjectChild* child;  // the object's own record
  // Page views: the object run this one stands for (null: itself).
  ContentNode* link;
  uint32_t unicode;  // an external character's picture: the code it stands for (0 none)
  uint8_t centred;   // 1: a line holding only this object centres it along the line
};

// An image node (kinds 5 and 9) and a spacer (kind 6).
struct ImageNode {
  ContentNode base;
  ResourceRef* resource;
  FontRecord* style;
  uint8_t cleared[26];
  int32_t state_a;  // kind 9
  int32_t state_b;
};
struct SpacerNode {
  ContentNode base;
  int16_t box[4];  // 0x8000
  int16_t word;
  ResourceRef* resource;
};

// Inline groups (kind 7) and ruby groups (kind 8): the base children, the
// style, and for ruby the reading's children.
struct GroupNode {
  ContentNode base;
  ZkPtrArray children;
  FontRecord* style;
  ZkPtrArray ruby;  // kind 8
  int32_t ruby_word;
};

// A media (animated) object (kind 10). State 1 stopped, 2 running, 3
// paused, 4 ended.
struct MediaFrame {
  int32_t delay_ms;
};
struct MediaNode {
  ObjectNode object;
  ZkPtrArray frames;  // MediaFrame
  ByteBuffer name;    // UTF-8, no terminator counted
  int32_t playing;
  int32_t frame;
  int32_t word_a;
  int32_t word_b;  // -1
  int32_t seen;
  int32_t state;
  uint16_t timer;  // 0xFFFF none
  ZkEngineContext* context;  // the engine the frame timer runs in
};

// A section item's entry (64 bytes): its content record or the shared
// placeholder while not loaded.
struct ItemEntry {
  void* record;
  uint32_t id;
  uint32_t index;
  int32_t start;  // the entry's first text position
  uint32_t age;   // raised on each access; the trim ages entries by it
  uint8_t spare[40];
};
static_assert(sizeof(ItemEntry) == 64);

// The composed page of a section item.
struct ZkPageState {
  uint16_t flags;  // bit 0 composed; bits 1 and 3: the base size is the reference height
  ZkPtrArray nodes;  // ContentNode of the page
};

// The image header of a section.
struct SectionImageHeader {
  uint16_t flags;  // bit 3: failures are out of memory, not errors; bit 0: one designated image
  ResourceRef* designated_image;
};

// One section of a document: a flow of text or a page sequence.
struct SectionItem {
  DocumentRecord* document;
  int32_t entry_count;  // -1: no entries
  ItemEntry* entries;
  // The sub-entries of the entries: their total, one count per entry, the
  // total units and, while the total stays at most 99, one pointer per entry
  // into a block of per-sub-entry sizes.
  int32_t sub_entry_total;
  uint16_t* sub_entry_counts;  // entry_count long, or null
  int32_t unit_total;
  uint32_t** index;
  uint8_t* class_codes;  // one per entry, low six bits the class; null none
  void* flow;           // the item's flow record
  int32_t item_kind;
  int16_t x;
  int16_t y;
  int16_t width;
  int16_t height;
  // Page size per writing mode (ten widths, then ten heights, modes 0, 3,
  // 5, 8 exchanged) and the four insets.
  int16_t page_sizes[20];
  int16_t inset_box[4];
  ZkTextRange anchors;  // selection anchors
  int16_t page_width;   // flows without fixed pages
  int16_t page_height;
  // Decoding of the section's images.
  int32_t busy;         // 1 while a queue operation runs
  int32_t aborted;      // 1 once decoding was cancelled or the section is being left
  int32_t releasing;    // 1 while the queue is released
  void* pending_object;
  uint8_t needs_relayout;
  SectionImageHeader* image_header;
  uint16_t flags;       // bit 1 fixed-layout redraw, bit 0 object-section redraw
  void* bvf_record;     // database-kind documents
  DecodeQueue decode_queue;
  ZkPageState* page_state;
  // The placement of the section's picture.
  int16_t image_offset[2];
  int16_t image_box[2];
  int32_t image_permille;
  uint8_t image_pan;  // 1 while the picture is panned
  int32_t opened;
  ZkFlowRecord* content;  // the content record of a plain-text section
  int32_t position;        // the reading position
  uint16_t view_state;     // 1 fixed layout, 2 whole page
  // The object shown by the section and its displayed entry and sub-entry.
  ZkContentHeader* first_object;
  uint16_t entry_index;
  uint16_t sub_index;
  // The composed positions the item holds (-1: none) and its draw state.
  int32_t window_first;
  int32_t window_last;
  uint16_t draw_state;
  int16_t origin[2];  // the item's origin in the view (x, y)
  // Page objects and timers: the page shown, the range of page keys the
  // item spans, its insets, its flow's id, and 1 once a resource failed
  // (timer callbacks may then fail with -249 without harm).
  int32_t page;
  int32_t page_range[2];
  int16_t insets[2];
  uint32_t flow_id;
  int32_t resource_failure;
  int16_t first_sequence;  // -32768 unset
  int16_t last_sequence;
  // The recorded range and the displayed state.
  int32_t first_line;
  int32_t last_line;
  int32_t clip_start;
  int32_t clip_end;
  int32_t shown_state_a;
  int32_t shown_state_b;
  int16_t reserved_extent;  // kept off a no-wrap line's end
  int16_t char_spacing;     // gap after each run; negative is refused
  int32_t ruby_size_setting;  // ruby reading size per 100000 of the document size, 0 none
  ZkSelection view;          // the page view
  ZkTextRangeEx selection;
  // Object placement: the paging mode left by a page re-placed from a
  // forced page start (9).
  int32_t saved_paging_mode;
  // Layer moves of image-object pages: the page index recorded with the
  // flow and the one shown, the layer sets moved from and to, the move's
  // timer (0xFFFF none), its step and step count, bit 0x01 while it runs.
  int16_t layer_page;
  int16_t layer_page_shown;
  uint8_t layer_from;
  uint8_t layer_to;
  uint16_t layer_timer;
  int32_t layer_step;
  int32_t layer_steps;
  uint32_t layer_flags;

  // Page drawing (the page's device origin is `origin`): the host pairs
  // passed on with glyph (A) and image (B) calls, the logical drawing area
  // of the region being drawn (inline origin, block origin, inline size,
  // block size), its margins (inline start, inline end, block start, block
  // end) and how far a line may pass the area's inline end.
  int16_t host_pair_a[2];
  int16_t host_pair_b[2];
  int16_t area[4];
  int16_t margins[4];
  int16_t inline_allowance;
  // Scrolling lines: spacing added to the gap between a ticker's copies.
  int16_t scroll_spacing;
  // View pages: 0 paging, 1 selection mode, 3 search mode.
  uint8_t interaction_mode;
  // Binary books: the pages of the item (null until the book is opened).
  struct ObjPageTable* page_table;
  // User-data file: the item's views (BookmarkEntry; 0 and 1 the reading
  // positions, then the bookmarks) and the reader's data of each entry.
  ZkPtrArray udt_views;
  struct UdtPage* udt_pages;  // udt_page_count long, or null
  uint32_t udt_page_count;
  // Page steps: 1 after a forward page or line, 2 after a backward one, 8
  // and 9 after a forward and a backward scroll.
  uint8_t paging_mode;
  // Move flags (bits 0x1 to 0x8): the item's state bits the move gate and
  // the activity query read; no command of this system sets them.
  uint16_t move_flags;
  // Object mode: 1 while the page's active object takes the commands.
  int32_t object_mode;
  // Flow activation: the view's own size, which a zoomed image-object flow
  // divides (0 until a geometry was set).
  int16_t full_size[2];
  // Zoom mode of an image-object page (1 zoomed) and where the zoomed
  // page is drawn from: the device offset of its corner, 0 or below.
  int32_t zoom_mode;
  int32_t zoom_pan[2];

  // Image-object flows: the page and layer set shown, the picture shown
  // before the running transition began, the running animation (bits 0x01
  // layer move, 0x02 transition, 0x04 shake, 0x20 layer set hidden), its
  // step and step count (-1 idle) and timer (0xFFFF none), the page-image
  // scroll offset, the random-block order in use and the blend picture of
  // fades (its size beside it).
  uint16_t img_page;
  uint8_t img_layer;
  void* img_prev_flow;
  uint16_t img_prev_page;
  uint8_t img_prev_layer;
  uint16_t anim_kind;
  int32_t anim_step;
  int32_t anim_count;
  uint16_t anim_timer;
  int16_t img_scroll[2];
  uint8_t block_variant;
  BlendBuffer* blend;
  int16_t blend_size[2];
  int32_t page_image_mode;
  // Stepping image-object flows: bits 0x01, 0x02, 0x20 while a timed step
  // is pending, and the step flags of a show still waiting for its images.
  uint16_t img_display_flags;
  uint16_t img_pending_show;
  // What runs once the images an animation waits for are decoded (null
  // none), with its document.
  int (*img_pending)(ZkEngineContext* ctx, DocumentRecord* document);
  DocumentRecord* img_pending_document;
  // Search pages: the item's key-input state (null none).
  struct SearchKeyInput* key_input;
  // The page link a point hit last: the flow it lies on and its index + 1
  // (0 none); read only while that flow is still the item's.
  const void* hit_link_flow;
  uint16_t hit_link;
  uint16_t* link_text;  // the page link's target string last read (pool, owned)
  SectionImageHeader own_image_header;  // what image_header points at from init
};

// Element handlers of the markup model. A start handler receives the
// context, the parse state (its first field is the builder), the element
// name and the attribute list; an end handler the context, the parse state
// and the name. The vocabulary tables of the base layer point at them.
void doc_elem_ruby_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_ruby_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_rbase_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_rbase_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_rtop_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_rtop_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_external_char_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_external_char_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_char_id_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_char_id_end(ZkEngineContext* ctx, void* parse_state, const char* name);

// A range of text marked by char_id: its identifier, first and last text
// position and whether a parse used it. The document's range table
// (DocumentRecord::range_list_a) owns the records.
struct CharRange {
  uint32_t id;
  int32_t first;
  int32_t last;
  uint8_t used;
};
// The identifier of a char_id value: exactly "CR" and four bytes, taken
// big-endian. 0, or -255 for any other form.
int doc_char_id_parse(const char* value, uint32_t* id);
// The document's range with the identifier (null none).
CharRange* doc_char_range_find(const DocumentRecord* document, uint32_t id);
// Finds the range or enters a new one at the position; the start becomes
// the smaller of the two. 0, -255, or -17 when the pool is exhausted.
int doc_char_range_enter(ZkEngineContext* ctx, DocumentRecord* document, uint32_t id, int32_t position,
                         CharRange** out);
void doc_elem_meaning_start_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_meaning_start_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_text_default_background_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_text_default_background_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_text_default_background_music_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_text_default_background_music_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_copy_permission_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_copy_permission_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_permission_info_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_permission_info_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_print_permission_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_print_permission_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_select_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_select_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_select_item_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_select_item_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_text_body_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_text_body_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_text_data_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_text_data_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_text_default_font_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_text_default_font_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_text_default_attribute_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_text_default_attribute_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_key_entry_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_key_entry_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_key_item_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_key_item_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_hanging_char_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_hanging_char_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_top_prohibit_char_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_top_prohibit_char_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_end_prohibit_char_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_end_prohibit_char_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_kinsoku_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_kinsoku_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_br_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_br_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_telop_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_telop_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_yoko_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_yoko_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_font_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_font_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_page_break_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_page_break_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_hr_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_hr_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_object_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_object_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_p_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_p_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_gen_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_gen_end(ZkEngineContext* ctx, void* parse_state, const char* name);
// Handlers of the search-page elements.
void doc_elem_search_page_title_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_search_page_title_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_key_input_region_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_key_input_region_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_key_input_region_prompt_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_key_input_region_prompt_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_enable_key_type_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_enable_key_type_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_search_link_item_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_search_link_item_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_search_link_title_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_search_link_title_end(ZkEngineContext* ctx, void* parse_state, const char* name);

// ------------------------------------------------ section items
// A section item on the pool (null and -17 when exhausted), set to its
// initial values (no entries), finished once it is the document's, freed
// with what it owns (media stopped, notes saved, records released).
struct SearchPage;
SectionItem* doc_item_alloc(ZkEngineContext* ctx);
int doc_item_init(ZkEngineContext* ctx, SectionItem* item);
int doc_item_init_rest(ZkEngineContext* ctx, SectionItem* item);
int doc_item_free(ZkEngineContext* ctx, SectionItem* item);
// Geometry: the four values and the per-mode page sizes from width and height.
int doc_item_set_geometry(SectionItem* item, int16_t x, int16_t y, int16_t width, int16_t height);
// Re-derives the item's four margins (inline start, inline end, block
// start, block end) from the settings' page margins for the document's
// orientation mode; halved for a text flow with object placement when the
// settings ask. 0, or -255 without item, document or settings.
int doc_item_margins_update(ZkEngineContext* ctx, SectionItem* item);
// The page sizes from the item's own geometry and the margins from the
// document's settings, as they stand now; -255 for a null item or one
// without document or settings.
int doc_item_apply_geometry(ZkEngineContext* ctx, SectionItem* item);
// count entries, each holding the placeholder until loaded; -17, -255.
int doc_item_entries_alloc(ZkEngineContext* ctx, SectionItem* item, int32_t count);
// The shared record of entries not loaded.
void* doc_item_placeholder();
// An entry's record, loaded through the page-object layer when the entry
// holds the placeholder (null on failure, its code in the viewer's status
// word); its id (-255 when not loaded); the record of the entry after or
// before a record's (null past the ends); and the trim that frees the
// records no holder keeps once the busiest entry was read 100 times.
ZkContentHeader* doc_item_entry_record(ZkEngineContext* ctx, SectionItem* item, uint32_t index);
int doc_item_entry_id(ZkEngineContext* ctx, SectionItem* item, uint32_t index, uint32_t* out);
int doc_item_next_record(ZkEngineContext* ctx, SectionItem* item, const ZkContentHeader* record,
                         ZkContentHeader** out);
int doc_item_prev_record(ZkEngineContext* ctx, SectionItem* item, const ZkContentHeader* record,
                         ZkContentHeader** out);
int doc_item_trim(ZkEngineContext* ctx, SectionItem* item);
// Writes the live note lists back: mode 1 the given page's, mode 2 every
// page's that holds one.
int doc_udt_save_notes(ZkEngineContext* ctx, void* page, int32_t mode);
// Search pages, made for a new document.
SearchPage* doc_search_page_new(ZkEngineContext* ctx);
int doc_search_page_init(ZkEngineContext* ctx, SearchPage* page);
int doc_search_page_free(ZkEngineContext* ctx, SearchPage* page);

// ------------------------------------------------ search pages
// "None" of the 32-bit indexes and marks of a search page.
inline constexpr int32_t kSearchNone = 0x7FFFFFFF;

// A key-input region of a search page: the index sources it searches, its
// search type, its prompt and the key types that may be typed.
enum : uint8_t {
  SEARCH_KEY_KANA = 0x01,
  SEARCH_KEY_ALPHABET = 0x02,
  SEARCH_KEY_NUMBER = 0x04,
  SEARCH_KEY_KANJI = 0x08,
};
enum SearchSource : uint8_t {
  SEARCH_SRC = 0,
  SEARCH_SRC_N,
  SEARCH_SRC_NK,
  SEARCH_SRC_W,
  SEARCH_SRC_WK,
  SEARCH_SRC_B,
  SEARCH_SRC_BK,
  SEARCH_SRC_E,
  SEARCH_SRC_EK,
  SEARCH_SOURCE_COUNT,
};
struct KeyInputRegion {
  char* sources[SEARCH_SOURCE_COUNT];  // pool strings, null when absent
  int32_t search_type;                 // 0 narrowing, 1 head-finding
  void* prompt;                        // the prompt paragraph, null until opened
  uint8_t key_types;                   // SEARCH_KEY_* (the prompt's flags byte)
  uint64_t spare;
  uint16_t* key;  // the key typed into the region (pool, terminated), null none
  // What the page draw hits: the row's label and the device rectangle of
  // the row (left, top, right, bottom); the row shows the prompt.
  uint16_t* label;
  int16_t hit_box[4];
  uint16_t prompt_length;  // bytes held in prompt_bytes
  uint8_t prompt_bytes[256];
};

// One row of a search page (a candidate or a result line).
struct SearchLine {
  RunList* runs;
  int32_t key_start;
  int32_t key_end;
};

// The section item's key-input state: mode 1 is single-line key input.
struct SearchKeyInput {
  uint8_t mode;
  int32_t value;
  int16_t value16;
};

// A search page: a dictionary look-up form shown as a flow of kind 2.
// header.owner is the section item; kind flag bit 1 marks the record.
struct SearchPage {
  ZkContentHeader header;
  uint16_t ref_count;  // 100
  uint16_t type_word;  // 65281
  uint32_t flow_id;
  uint32_t entry_index;
  // The title row: its paragraph, flags and image.
  RunList* title;
  uint8_t title_flags;
  void* title_image;
  int16_t title_width;
  int16_t title_height;
  // Scroll state of the candidate list.
  int16_t scroll;
  int16_t scroll_b;
  int16_t scroll_c;
  int32_t paging_mode;     // non-zero: the scrolling regime
  int32_t selected_entry;  // -1 none
  ZkPtrArray regions;      // KeyInputRegion, the entry rows
  int32_t entry_mark_a;    // current first line, -1 none
  int32_t entry_mark_b;    // kSearchNone when none
  int32_t result_page;     // index of the page of results shown
  int32_t candidate;       // current candidate index
  ZkPtrArray candidates;   // SearchLine while the key is being typed
  uint8_t more_candidates; // 1: a further candidate page follows
  uint16_t* key;           // the input key (pool, terminated), null none
  ZkPtrArray results;      // SearchLine: the result lines of the key
  ZkPtrArray links;        // link paragraphs, one per link title
  int32_t marks[4];        // result line marks, kSearchNone unset
  uint8_t stepping;        // 8 a step with a key, 0 one without, 255 at rest
  uint8_t direction;
  // Search state: mode (0 idle, 1 new search, 2 keep position, 4
  // restart), the visible candidates, their total, the previous and current
  // cursor, the position (0 free, 1 first line, 2 end) and flags (bit 2:
  // results changed).
  uint8_t mode;
  int32_t first_visible;
  int32_t last_visible;
  int32_t total;
  int32_t cursor_prev;
  int32_t cursor;
  uint8_t position;
  uint8_t state_flags;
  // Drawing: the first result line to show and the last one drawn, the
  // stop word (non-zero: no result line is drawn), the marked candidate, the
  // complete word (0 once the content did not fit), the indicator's image,
  // run, offset and visible height, and the redraw mark (bit 0 the entry
  // rows, bit 1 the indicator, bit 2 the whole text area; 255 everything).
  int32_t first_result;
  int32_t last_drawn;
  int32_t stop;
  int32_t marked;
  int32_t complete;
  ResourceRef* indicator_image;  // held by the document's resource list
  ContentNode* indicator_run;    // an object run of that image, not owned
  int16_t indicator_offset;
  int16_t indicator_height;
  uint8_t redraw_mark;
  // The parse: which element is open (SEARCH_OPEN_*), and the title image
  // named by the markup (kind 0 PNG, 2 JPEG, 4 the book's own; 255 none).
  uint8_t open_flags;
  uint8_t title_kind;
  char* title_source;  // pool string, null none
  // Held while the page's markup is parsed: the text's font (one counted
  // reference of the document's list), the measure of its paragraphs and
  // the markup's encoding (6 Shift_JIS, 7 UTF-8).
  FontRecord* parse_font;
  int16_t parse_measure;
  uint8_t encoding;
  // The index the layout's searches read (opened on the region's source by
  // the fill, closed with the page).
  KeySearch index;
};
enum : uint8_t {
  SEARCH_OPEN_TITLE = 0x01,
  SEARCH_OPEN_REGION = 0x02,
  SEARCH_OPEN_PROMPT = 0x04,
  SEARCH_OPEN_LINK_ITEM = 0x08,
  SEARCH_OPEN_LINK_TITLE = 0x10,
};
// Text of the search markup: one CR or LF alone is dropped; the prompt's
// bytes are kept in its region's prompt buffer (CR and LF skipped) while
// that holds at most 254 bytes.
void doc_search_text(ZkEngineContext* ctx, void* parse_state, const char* bytes, uint32_t length);
// The element events of a search page's parse: the search element table's
// handler for the name or short code; any other name does nothing.
void doc_search_element_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_search_element_end(ZkEngineContext* ctx, void* parse_state, const char* name);
// Parses a search page's markup into the page: its title, regions, prompts
// and link titles, their text in the document's font on one line each (cut
// with an ellipsis when too long). No text (null, 0) builds nothing and
// answers 0; -194 when the parse fails or a handler reported an error, -17
// when the pool fails, -255 without a page or a current document.
int doc_search_page_build(ZkEngineContext* ctx, SearchPage* page, const uint8_t* bytes, uint32_t length,
                          uint8_t encoding);

// The region record on the pool (null, -17 in last_error), set to its
// empty state, and freed with its sources and key.
KeyInputRegion* doc_region_new(ZkEngineContext* ctx);
int doc_region_init(KeyInputRegion* region);
int doc_region_free(ZkEngineContext* ctx, KeyInputRegion* region);
// Clears the search state and the rows found but keeps the parsed regions;
// the restart also clears the mode.
int doc_search_page_reset(ZkEngineContext* ctx, SearchPage* page);
int doc_search_page_restart(ZkEngineContext* ctx, SearchPage* page);
// The page has a key: a key with result lines, or one holding a character
// other than U+30FC.
bool doc_search_is_active(const SearchPage* page);
// No key, the cursor on the last candidate and no further candidate page.
bool doc_search_at_end(const SearchPage* page);
int doc_search_get_first(const SearchPage* page, int32_t* out);
int doc_search_set_first(SearchPage* page, int32_t first);
int doc_search_get_total(const SearchPage* page, int32_t* out);
// The key page for a page of the given extents. When the page must search
// again (`doc_search_needs_refill` for its first line) the key is looked up
// in the page's own index and the result lines that fit the block extent
// are filled, with the document turned horizontal for the time of the fill.
// Then: its first line (0 when none is marked), the lines it holds (result
// lines with a key, else the candidates) and the candidate list's scroll
// offset. The fill's failure is answered; the extents and bound only have
// to be sane.
int doc_search_page_layout(ZkEngineContext* ctx, SearchPage* page, int32_t inline_extent, int32_t block_extent,
                           uint32_t direction, int32_t bound, int32_t* first_line, int32_t* line_count,
                           int32_t* offset);
// The search type of a typed key: 5 for a leading tilde, 3 or 4 for a
// later question mark or tilde (the first one wins), else `type`.
int32_t doc_search_key_type(const uint16_t* key, int32_t type);
// Frees the result lines and candidates and clears the search state (the
// key stays); keep_regions 0 also frees the parsed regions.
int doc_search_page_clear(ZkEngineContext* ctx, SearchPage* page, int keep_regions);
// Lays the page out again for new extents from its first line: each
// region's typed key is kept, the page is cleared with its regions kept and
// searched again, and the keys are put back.
int doc_search_page_relayout(ZkEngineContext* ctx, SearchPage* page, int32_t inline_extent, int32_t block_extent);
// The source a key type searches (the k flavour when asked), null none.
const char* doc_search_source_for(const KeyInputRegion* region, int32_t type, bool kana_flavour);

// ------------------------------------------------ nodes
// A node of a kind, made on the pool and initialised (null, and -17 in
// last_error when the pool is exhausted; null for a kind outside 2..10).
ContentNode* doc_node_new(ZkEngineContext* ctx, int32_t kind);
// Sets the base to its initial values; -252 for a null node.
int doc_node_base_init(ContentNode* node);
// Releases what the node holds through its kind's destroy operation, clears
// the node from its inline chain, drops the chain and frees the record.
int doc_node_free(ZkEngineContext* ctx, ContentNode* node);
// The style record of a node (null for the kinds without one).
FontRecord* doc_node_style(const ContentNode* node);
// Gives a node a font record: it takes a reference of its own and drops
// the one it held; -255 for a kind without a style.
int doc_run_set_font(ZkEngineContext* ctx, ContentNode* run, FontRecord* font);
// Child at index of a group (kinds 7 and 8), element of a list; null out of range.
ContentNode* doc_record_list_get(const ContentNode* group, int32_t index);
void* doc_list_get(const ZkPtrArray* list, int32_t index);
// The node's text as bytes: per character one byte below 0x100, two (high
// first) below 0x10000, else the surrogate pair as four; appended at
// out[*used], always 0-terminated, stopping when room is short. 0, or -255.
int doc_node_export_text(const ContentNode* node, uint8_t* out, uint32_t capacity, uint32_t* used);
// Byte length of the node's text in that form.
int32_t doc_node_byte_length(const ContentNode* node);
// Text position of glyph or child index; -255 outside.
int doc_node_position_of(const ContentNode* node, int32_t index, int32_t* out);
// Bit 0, 11, 12 or 13 of the style's flags for which 1, 2048, 4096 or 8192;
// 0 for other values and kinds without a style.
int doc_node_style_flag(const ContentNode* node, uint32_t which);
// Start position of a group's first (first 1) or last child; the node's
// own start for other kinds and empty groups.
int32_t doc_group_edge_position(const ContentNode* group, int32_t first);
// Index of the glyph (text runs) or child (groups) under an inline offset
// of the node; -1 when none.
int doc_node_index_at(ZkEngineContext* ctx, const ContentNode* node, int32_t offset, int32_t* out);
// The node's colour, or the style's as 5-6-5 when the node takes it.
int doc_node_colour(const ContentNode* node, uint32_t* out);

// A glyph record of the piece composer (24 bytes).
struct GlyphRecord {
  int16_t advance;
  int16_t cross_advance;
  uint8_t sideways;  // 1: a half-width character turned with the line
  uint8_t spare_a;
  uint16_t code;
  int16_t inline_pos;
  uint8_t spare_b[2];
  int32_t position;
  int16_t width;
  int16_t height;
  uint8_t byte_length;
  uint8_t word_group;  // non-zero: a word that must not be split
  uint8_t spare_c[2];
};
static_assert(sizeof(GlyphRecord) == 24);

// Text runs: a run of glyphs first..last (both null: empty, start -1); a
// split at index (-1 a full copy) gives a new run with the glyphs from index
// on, null at the first glyph, past the end or on failure; the glyph at a
// text position.
int doc_run_create(ZkEngineContext* ctx, TextRunNode* run, const GlyphRecord* first, const GlyphRecord* last);
TextRunNode* doc_run_split(ZkEngineContext* ctx, TextRunNode* run, int32_t index);
int doc_run_find_glyph(const TextRunNode* run, int32_t position, int32_t* out_index);

// Groups: a child appended (style flag 8: the extents add); the ruby
// reading's extent; the base spread under a longer reading (the group takes
// the reading's extent) and the reading centred on the base; a split of a
// ruby group at the given base and ruby offsets into out (only at an
// allowed break).
int doc_group_add(ZkEngineContext* ctx, GroupNode* group, ContentNode* child, FontRecord* style);
int doc_ruby_add(ZkEngineContext* ctx, GroupNode* group, ContentNode* child);
int doc_ruby_text_extent(const GroupNode* group, int32_t* out);
int doc_ruby_spread(ZkEngineContext* ctx, GroupNode* group);
// Moves the readings so that they stand centred on the base (within the
// group's extent); 0, or -255 for anything but a ruby group.
int doc_ruby_centre(GroupNode* group);
int doc_ruby_split(ZkEngineContext* ctx, RunList* line, GroupNode* group, int32_t base_offset, int32_t ruby_offset,
                   GroupNode** out);

// Media objects of the document's media list.
int doc_media_add_frame(ZkEngineContext* ctx, MediaNode* media, int32_t delay_ms);
int doc_media_start(ZkEngineContext* ctx, MediaNode* media);
int doc_media_stop(ZkEngineContext* ctx, MediaNode* media);
int doc_media_end_playing(ZkEngineContext* ctx);
int doc_media_pause(ZkEngineContext* ctx, MediaNode* media);
int doc_media_resume(ZkEngineContext* ctx, MediaNode* media);
int doc_media_reset_ended(ZkEngineContext* ctx, MediaNode* media);
int doc_media_stop_all(ZkEngineContext* ctx);

// ------------------------------------------------ line bodies
// The run list of a line or paragraph: made, set to its initial values (15
// slots each for the runs and the overflow), cleared (every node of both
// lists freed; an abort stop gives -253 in the viewer and -255), freed.
RunList* doc_runlist_alloc(ZkEngineContext* ctx);
int doc_runlist_init(ZkEngineContext* ctx, RunList* runs);
int doc_runlist_clear(ZkEngineContext* ctx, RunList* runs);
int doc_runlist_free(ZkEngineContext* ctx, RunList* runs);
// Appends a node at the pen with the run spacing and the chain's margins;
// a node that would take the line past 0x7FFF goes to the overflow list.
int doc_runlist_add_node(ZkEngineContext* ctx, RunList* runs, ContentNode* node);
// Inserts at index and shifts the following nodes by its extent.
int doc_runlist_insert_node(ZkEngineContext* ctx, RunList* runs, ContentNode* node, uint32_t index);
// 1 when every node of the list is an object placed outside the text.
int doc_runs_only_placed_objects(const RunList* runs);
// Per-kind operations of justification: the character class of a node
// (bit 0x02 a Latin letter), and the share of a justified line's free room
// for one node: count opportunities, the quotient and remainder of the room,
// whether the node starts after the range start; it moves the node by the
// running offset (in and out) and adds its share, counting the remainder
// units handed out.
int doc_node_char_class(ZkEngineContext* ctx, const ContentNode* node, uint32_t* out_class);
// The room a run keeps back at a justified line's end (0 or negative); no
// run of this model reaches past its advance, so it is 0 for every kind.
int32_t doc_run_trailing(const ContentNode* run, uint8_t align);
int doc_node_justify(ZkEngineContext* ctx, int32_t count, int32_t after_start, ContentNode* node, int32_t* io_offset,
                     int32_t quotient, int32_t remainder, int32_t* io_handed);

// ------------------------------------------------ per-kind node operations
// Eleven tables indexed by kind - 2 (nine kinds and a null terminator); a
// null entry: the kind has no such operation and the dispatcher skips it.
using DocJustifyOp = int (*)(ZkEngineContext* ctx, int32_t count, int32_t after_start, ContentNode* node,
                             int32_t* io_offset, int32_t quotient, int32_t remainder, int32_t* io_handed);
// Hit: 1 when the point (inline, cross, relative to the line) falls on the
// node, with the glyph or child index under it in out_index (-1 none).
using DocHitOp = int (*)(ZkEngineContext* ctx, const ContentNode* node, int32_t inline_pos, int32_t cross_pos,
                         int32_t* out_index);
using DocExportOp = void (*)(const ContentNode* node, uint8_t* out, uint32_t capacity, uint32_t* used,
                             bool* stopped);
using DocLengthOp = int32_t (*)(const ContentNode* node);
using DocStyleOp = FontRecord* (*)(const ContentNode* node);
using DocReloadOp = int (*)(ZkEngineContext* ctx, ContentNode* node);
// Fits at line end: 1 when the node may stand last on the line body.
using DocFitsOp = int (*)(ZkEngineContext* ctx, const RunList* runs, const ContentNode* node);
// Character class of the node's first or last character (bit 0x02 a Latin letter).
using DocClassOp = int (*)(ZkEngineContext* ctx, const ContentNode* node, uint32_t* out_class);
// Caret search: the glyph or child index at a text position (0 or -255).
using DocCaretOp = int (*)(ZkEngineContext* ctx, const ContentNode* node, int32_t position, int32_t* out_index);
extern const DocJustifyOp kDocJustifyOps[10];
extern const DocHitOp kDocHitOps[10];
extern const DocExportOp kDocExportOps[10];
extern const DocLengthOp kDocLengthOps[10];
extern const DocStyleOp kDocTextStyleOps[10];
extern const DocReloadOp kDocReloadOps[10];
extern const DocFitsOp kDocFitsOps[10];
extern const DocClassOp kDocLeadClassOps[10];
extern const DocClassOp kDocClassOps[10];
extern const DocCaretOp kDocCaretOps[10];
extern const DocStyleOp kDocStyleOps[10];
// Dispatchers over the tables: a kind without the operation answers 0 (not
// hit, nothing marked, does not fit, class 0) or -255 for the caret search.
int doc_node_hit(ZkEngineContext* ctx, const ContentNode* node, int32_t inline_pos, int32_t cross_pos,
                 int32_t* out_index);
int doc_node_mark_reload(ZkEngineContext* ctx, ContentNode* node);
int doc_node_fits_line_end(ZkEngineContext* ctx, const RunList* runs, const ContentNode* node);
int doc_node_lead_class(ZkEngineContext* ctx, const ContentNode* node, uint32_t* out_class);
int doc_node_caret_search(ZkEngineContext* ctx, const ContentNode* node, int32_t position, int32_t* out_index);
// The style record as the text-side table gives it (none for inline groups).
FontRecord* doc_node_text_style(const ContentNode* node);
// The code of a node's first (last 0) or last (last 1) character, through a
// group's edge children; -1 for a node without characters.
int32_t doc_node_edge_code(const ContentNode* node, int32_t last);
// Baseline shift from the writing direction (vertical non-zero).
int doc_node_set_baseline(ContentNode* node, int32_t vertical);
// Width and height of glyph or child index of a node (0, or -255).
int doc_node_measure(ZkEngineContext* ctx, const ContentNode* node, int32_t index, int32_t* out_width,
                     int32_t* out_height);
// A box: inline and cross offset, inline and cross size.
struct NodeBox {
  int32_t inline_pos;
  int32_t cross_pos;
  int32_t inline_size;
  int32_t cross_size;
};
// The box of glyph or child index (-1: the node's own box); the search from
// index towards the end (forward non-zero) or the start for the first
// non-empty box on the same cross band (any band inside inline groups):
// out_flags 1 found, 2 empty boxes skipped; the box of a node in a line
// body (ruby: from the first base child that overlaps the line).
int doc_node_box(const ContentNode* node, int32_t index, NodeBox* out);
int doc_node_box_search(const ContentNode* node, int32_t index, int32_t forward, int32_t* out_index,
                        uint32_t* out_flags);
int doc_runlist_node_box(const RunList* runs, const ContentNode* node, NodeBox* out);
// Bit 0 of a record's first or second flag byte, set or cleared; null ignored.
void doc_flag_a_set(void* record);
void doc_flag_a_clear(void* record);
void doc_flag_b_set(void* record);
void doc_flag_b_clear(void* record);
// Splits the text run at index so that its glyphs at text positions
// from..to make one whole run, the pieces inserted after it; out_index the
// run now holding the range. The variant splits wherever glyph flag bit 0
// changes; out_count the runs the one became.
int doc_runs_isolate(ZkEngineContext* ctx, ZkPtrArray* list, uint32_t index, int32_t from, int32_t to,
                     uint32_t* out_index);
int doc_runs_isolate_marked(ZkEngineContext* ctx, ZkPtrArray* list, uint32_t index, uint32_t* out_count);
// Offset helpers of a line body: every node's cross offset from the baseline;
// every node's inline offset shifted (spacers and a leading placed object kept).
int doc_runlist_set_cross_offsets(RunList* runs, int32_t baseline);
int doc_runlist_shift_inline(RunList* runs, int32_t amount);
// Inline-element edges (margin, border and padding) around a node: the
// start edges of the elements of a chain that open at the node (not in the
// previous node's chain, and no other node starts them), and the end edges
// of a chain.
int32_t doc_chain_lead_extra(const RefNode168* chain, const RefNode168* previous, const void* node);
int32_t doc_chain_end_extra(const RefNode168* chain);
// Media of the shown lines: those not seen stopped; the last seen named one
// started again.
int doc_media_stop_unseen(ZkEngineContext* ctx, const ZkPtrArray* lines);
int doc_media_restart_last_seen(ZkEngineContext* ctx, const ZkPtrArray* lines);
// After a full page draw: stops every listed media object that the draw did
// not mark as drawn, then clears the marks. -255 when a stop fails.
int doc_media_stop_undrawn(ZkEngineContext* ctx);
// Lists a started media object in the document's media list (once).
int doc_media_list_add(ZkEngineContext* ctx, MediaNode* media);
// One character's box in a font (bit 0 of direction: horizontal): the
// inline extent and the cross extent. 0, or -255 when measuring fails.
int doc_char_measure(ZkEngineContext* ctx, const FontRecord* font, int32_t direction, uint32_t code, int16_t* w,
                     int16_t* h);
// Tells the host's media callback to stop and end what it plays (codes 1
// and 7).
int doc_media_host_stop(ZkEngineContext* ctx);

// ------------------------------------------------ section items (further)
// Stops the host's media and frees every loaded record of the item that no
// holder keeps (its entry takes the placeholder again).
int doc_item_release_all(ZkEngineContext* ctx, SectionItem* item);
// The item's four insets (inline start, inline end, block start, block
// end): the default text metric on every side.
int doc_item_insets(ZkEngineContext* ctx, SectionItem* item);
// The size of a page: of writing mode page (0..9) for a section of fixed
// pages (its flow is no text flow), else the item's page width and height;
// the height less the two block insets.
int doc_item_page_size(const SectionItem* item, int32_t page, int32_t* out_width, int32_t* out_height);

// ------------------------------------------------ inline objects
// The run of an inline object from its element name (name_len bytes), the
// attribute list (name and value pairs, null-ended; a glyph object carries
// its code and alternative text there), the flow's encoding code, the
// style's font and the style; kind as the external-character resolution
// gives it. 0 with the run, or an error and no run.
struct StyleState;
int doc_glyph_object_new(ZkEngineContext* ctx, const uint8_t* name, int32_t name_len, const char** attributes,
                         uint8_t encoding, FontRecord* font, StyleState* style, int32_t kind, ContentNode** out);

// ------------------------------------------------ text pieces
// Composes a piece of book text onto the lines of the flow (the current
// line of its composition state's top style, new lines appended to lines):
// measured glyph runs broken under the flow's line-breaking rules. The
// flow's encoding code decides the decoding (6 Shift_JIS, 7 UTF-8; a
// plain-text document's flows are Shift_JIS). 0 or -255 (-17 in last_error
// when not one glyph fits; -253 in the viewer after an abort stop).
int doc_text_compose(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, const uint8_t* bytes,
                     int32_t length, int32_t direction, int32_t base_position);
// Decoders of a piece into 16-bit codes and byte lengths, both 0-ended;
// the number of characters. A Shift_JIS lead byte without its trail byte
// ends the walk; UTF-8 sequences longer than three bytes are skipped.
uint32_t doc_text_decode_sjis(uint16_t* codes, uint8_t* lengths, const uint8_t* bytes, uint32_t length);
uint32_t doc_text_decode_utf8(uint16_t* codes, uint8_t* lengths, const uint8_t* bytes, uint32_t length);
// How a flow's pieces decode: Shift_JIS for a plain-text document and for
// encoding code 6, UTF-8 for 7; -255 for any other code.
int doc_piece_encoding(const DocumentRecord* document, const ZkFlowRecord* flow, bool* out_sjis);
// The decoded codes and byte lengths of bytes in one pool block (codes
// first, then lengths, both 0-ended; the block starts at *out_codes and
// is the caller's to free); characters of four UTF-8 bytes are left out.
// The number of characters, or -255 when none results (-17 in last_error
// when the pool is exhausted).
int32_t doc_text_prepare(ZkEngineContext* ctx, const ZkFlowRecord* flow, uint16_t** out_codes, uint8_t** out_lengths,
                         const uint8_t* bytes, uint32_t count);
// Shift_JIS bytes copied as codes (lead byte high) with their lengths,
// both 0-ended, stopping before a lead byte without its trail; the count.
uint32_t doc_text_split_sjis(uint16_t* codes, uint8_t* lengths, const uint8_t* bytes, uint32_t count);
// Where a piece ends so that its bytes stay within 1,024: the walk stops
// before the character that passes the limit, a single-byte character only
// where the break-class service lets a line break (when honour_words is
// non-zero). 1 when the whole text fits (the ends are the terminators), 0.
int doc_text_scan_limit(ZkEngineContext* ctx, int32_t honour_words, const uint8_t* bytes, const uint8_t* lengths,
                        const uint8_t** out_end, const uint8_t** out_lengths_end);

// User-data file of a book: load (0 or a failure), create a fresh one.
int doc_udt_load(ZkEngineContext* ctx, DocumentRecord* document);
int doc_udt_create(ZkEngineContext* ctx, DocumentRecord* document);
// Applies the viewer-state file.
int doc_state_load(ZkEngineContext* ctx, DocumentRecord* document);
// The sub-entry index of a section; the variant counts first.
int doc_item_build_index(ZkEngineContext* ctx, SectionItem* item);
int doc_item_build_index_counted(ZkEngineContext* ctx, SectionItem* item);
// Readies the current section item of a plain-text book.
int doc_item_prepare_plain(ZkEngineContext* ctx, DocumentRecord* document);
// Writes the viewer-state file of the open book.
int doc_state_save(ZkEngineContext* ctx, DocumentRecord* document);
// Releases every element of a text structure (a list of range entries);
// 0 for null, non-zero on failure (-255 after an abort poll stop).
int doc_text_block_release(ZkEngineContext* ctx, ZkPtrArray* text);
// The class (low six bits of the class byte) of an item's entry; 255 when
// the item keeps no class bytes. 0, or -255 for null arguments or an index
// beyond the entries.
int doc_char_class_at(const SectionItem* item, int32_t index, uint8_t* out);

struct ZkContentHeader;
// Entries of a section item: the record of the first entry with an id (read
// first when not resident; null when none, id 0 only for documents of kind
// 2); the index and start position of the page entry a flow belongs to
// (0, or -255 for a flow without one); the kind byte of a page (0, or -255
// beyond the item's pages); the first pointer of an entry as stored (null
// out of range).
ZkContentHeader* doc_item_find_by_id(ZkEngineContext* ctx, SectionItem* item, uint32_t id);
int doc_flow_entry_index(ZkEngineContext* ctx, SectionItem* item, const ZkContentHeader* flow, uint32_t* out);
int doc_flow_entry_start(ZkEngineContext* ctx, SectionItem* item, const ZkContentHeader* flow, uint32_t* out);
int doc_item_page_kind(ZkEngineContext* ctx, SectionItem* item, uint32_t page, uint8_t* out);
void* doc_item_entry_get(SectionItem* item, uint32_t index);

// The engine's colour reader: "#" and six hexadecimal digits, or a colour
// name of at most 15 characters (any case). 1 with red, green, blue in out;
// 0 when not recognised. The first argument is not used.
int doc_color_parse(void* unused, uint8_t* out, const char* text);

// ------------------------------------------------ markup parse and element dispatch

struct MarkupParser;
struct StyleState;
struct CompositionState;
struct StyleProperty;

// The state of one parse of a section's markup. The builder comes first: a
// text flow (header kind bit 0) or a search page (bit 1).
struct MarkupParseState {
  void* builder;
  MarkupParser* parser;
  uint8_t encoding;       // 6 Shift_JIS, 7 UTF-8
  int32_t base_position;  // source position of the first byte
  ZkPtrArray* lines;      // the lines the text goes to
  // The key-entry, key-item and meaning collectors (16-bit, open while set).
  uint16_t* collectors[3];
  uint32_t collector_lengths[3];
  uint8_t collector_open[3];
  // Set while a top-prohibit, end-prohibit or hanging set collects text.
  uint8_t rule_collecting[3];
  // The bytes being parsed and how far the parser's reader has read.
  const uint8_t* input;
  uint32_t input_length;
  uint32_t input_read;
};
// The parser's reader over a parse state's bytes: the next at most maximum
// of them, 0 at the end.
int doc_markup_state_read(ZkEngineContext* ctx, void* state, uint8_t* buffer, uint32_t maximum);

// Mode bits of a style entry.
inline constexpr uint8_t kModeTextBody = 0x01;
inline constexpr uint8_t kModeEchar = 0x02;
inline constexpr uint8_t kModeKeyItem = 0x04;
inline constexpr uint8_t kModeEcharNested = 0x08;
inline constexpr uint8_t kModeObject = 0x10;
inline constexpr uint8_t kModeKeyEntry = 0x80;

// Element kinds of a style entry.
inline constexpr uint8_t kKindCloseParagraph = 2;
inline constexpr uint8_t kKindParagraph = 17;
inline constexpr uint8_t kKindParagraphSpan = 18;
inline constexpr uint8_t kKindSuppressedRuby = 33;
inline constexpr uint8_t kKindGenerated = 49;

// Text modes of a style entry.
inline constexpr uint8_t kTextPlain = 0;
inline constexpr uint8_t kTextChars = 1;
inline constexpr uint8_t kTextScanned = 2;
inline constexpr uint8_t kTextInlineRubyBase = 16;

// Font record flags the handlers set.
inline constexpr uint16_t kFontUnderline = 0x0001;
inline constexpr uint16_t kFontBold = 0x0002;
inline constexpr uint16_t kFontItalic = 0x0004;
inline constexpr uint16_t kFontBoldGiven = 0x0008;
inline constexpr uint16_t kFontEmphasisA = 0x0010;
inline constexpr uint16_t kFontEmphasisB = 0x0020;
inline constexpr uint16_t kFontSideways = 0x0100;
inline constexpr uint16_t kFontUpright = 0x0200;
inline constexpr uint16_t kFontOverline = 0x0800;
inline constexpr uint16_t kFontLineThrough = 0x1000;
// Raised or lowered text of a span's vertical-align.
inline constexpr uint16_t kFontSuperscript = 0x0040;
inline constexpr uint16_t kFontSubscript = 0x0080;

// What every handler unpacks first: the parse state, its flow, the current
// document and item, the flow's composition state and its top style entry.
struct MarkupHandlerContext {
  MarkupParseState* state;
  ZkFlowRecord* flow;
  DocumentRecord* document;
  SectionItem* item;
  CompositionState* composition;
  StyleState* top;
};
// 1 with the context filled; 0 when the markup error word is set already,
// or (after storing -255 there) when a part is missing.
int doc_handler_context(ZkEngineContext* ctx, void* parse_state, MarkupHandlerContext* out);
// Stores -255 in the markup error word (and -17 in last_error for a pool
// failure code).
void doc_markup_fail(ZkEngineContext* ctx, int code);

// The three receivers of the parser's events.
void doc_markup_element_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_markup_element_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_markup_text(ZkEngineContext* ctx, void* parse_state, const char* bytes, uint32_t length);
// Elements the vocabulary does not know: kept balanced on the style stack.
void doc_unknown_element_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_unknown_element_end(ZkEngineContext* ctx, void* parse_state, const char* name);

// Pushes a copy of the top entry (0, or the failure stored as -255) and
// pops the top entry, copying its position fields back into the new top
// and releasing the popped entry's references.
int doc_style_push_copy(ZkEngineContext* ctx, MarkupHandlerContext* hc);
int doc_style_pop(ZkEngineContext* ctx, MarkupHandlerContext* hc);
// The group of a node kind the entry made and owns (null when none); the
// pop that takes it out of the top entry first (out null when there was
// none or the pop failed, which frees it).
ContentNode* doc_style_own_group(const StyleState* entry, int32_t kind);
int doc_style_pop_taking(ZkEngineContext* ctx, MarkupHandlerContext* hc, int32_t kind, ContentNode** out);
// Pops entries down to the given depth, as their end tags would (unplaced
// groups freed); what a parse leaves open is closed so.
void doc_style_unwind(ZkEngineContext* ctx, CompositionState* composition, uint32_t depth);
// The value of an attribute given by its long name or its short code (null
// when absent).
const char* doc_attr_value(const char* const* attributes, const char* long_name, const char* short_code);

// Frees what a parse state holds (its collectors); the state itself is the
// caller's.
void doc_markup_state_release(ZkEngineContext* ctx, MarkupParseState* state);

// ------------------------------------------------ lengths and colours

// An em length in thousandths: blanks, an optional "-", up to five digits
// and up to three decimals; an integer part above 4096 reads 4096.
int32_t doc_parse_em(const char* text);
// A parsed style length in pixels along (inline) or across (block) the
// line, in 64-bit arithmetic and clamped to 16 bits: extent is what a
// percentage is of, font_size what an em is, dpi the resolution. 0 or -255
// for a negative value or a missing property.
int doc_style_length_inline(const StyleProperty* property, int32_t extent, int32_t font_size, int32_t dpi,
                            int16_t* out);
int doc_style_length_block(const StyleProperty* property, int32_t extent, int32_t font_size, int32_t dpi,
                           int16_t* out);
// A signed 16-bit value clamped to 0..255.
uint8_t doc_clamp_byte(int32_t value);
// A size relative to another: size x percent (in thousandths) / 100,
// at most 4096; 0 for a size or percentage not above 0.
int32_t doc_font_size_relative(int32_t size, int64_t percent);
// A font-size property as a size: percent and em of the current size,
// absolute units in pixels at dpi. The current size stays on -255.
int doc_font_size_from_style(const StyleProperty* property, int32_t current, int32_t dpi, int32_t* out);
// The index of the largest size not above value in an ascending table,
// or the next one when value is nearer to it; -1 for no table.
int32_t doc_font_size_select(const int32_t* sizes, int32_t count, int32_t value);
// A line-height property as the line finisher's rule: mode 2 percent and
// mode 3 em (per mille), modes 4 px, 6 cm, 7 mm, 8 in, 9 pt (a fixed
// height in pixels). -255 for another unit.
int doc_line_height_from_style(const StyleProperty* property, int32_t font_size, int32_t dpi, uint8_t* mode,
                               int16_t* per_mille, int16_t* fixed);
// The emphasis mark of a text-emphasis style onto an entry (open or
// filled dot, circle, double-circle, triangle, sesame; 0 none or unknown)
// and its colour when one is given.
void doc_emphasis_from_style(const StyleProperty* style, const StyleProperty* colour, StyleState* entry);
// The value code of a margin given as "auto".
inline constexpr uint32_t kStyleMarginAuto = 0x2B01;
// A text body's start and end margins in pixels (percent of extent);
// out_auto gets bit 0 / bit 1 for an auto start / end margin.
int doc_text_body_margins(const StyleProperty* start, const StyleProperty* end, int32_t extent, int32_t font_size,
                          int16_t* out_start, int16_t* out_end, uint8_t* out_auto);
// A width or height limit below the room the margins leave widens them:
// half each when both are auto, else the auto one, else the end.
int doc_text_body_limits(const StyleProperty* limit, int32_t extent, int32_t font_size, uint8_t auto_sides,
                         int16_t* start, int16_t* end);

// The colour-name table in order (84 names), for the drawing's indexed reads.
struct DocColourName {
  const char* name;
  uint8_t rgb[3];
};
extern const DocColourName kDocColourNames[84];

// A horizontal rule: its length along the line, its thickness across it
// and its alignment as a line's code (1 start, 2 centre, 3 end).
struct HrRule {
  int32_t length;
  int32_t thickness;
  uint8_t align;
  // The rule's image: its kind by type (0 PNG, 2 JPEG, -1 no usable
  // type) and the sources for horizontal and vertical text (null none).
  int32_t image_kind;
  const char* h_src;
  const char* v_src;
};
// The rule of an hr element from its size, length, align, type and image
// attributes, the font size and the line's free extent: 1 and the rule,
// or 0 when a size not in em leaves no rule.
int doc_hr_rule(const char* const* attributes, int32_t font_size, int32_t free_extent, HrRule* out);

// ------------------------------------------------ paragraphs and lines

// The paragraph attributes of a p element: space before and after and the
// first-line indent in thousandths with their scale (1000 em, 100000
// percent), and the alignment code (0 start, 1 left, 2 centre, 3 right, 4-7
// justified; left, centre and right only with the document's layout flag).
struct ParagraphAttributes {
  int32_t top;
  int32_t top_scale;
  int32_t bottom;
  int32_t bottom_scale;
  int32_t indent;
  int32_t indent_scale;
  uint8_t align;
};
// 0, or -255 for a wrong unit or an unknown alignment.
int doc_paragraph_attributes(const char* const* attributes, int layout_flag, ParagraphAttributes* out);
// A line break without attributes: the current line, when it holds runs
// or follows a broken line, is marked as ended by a break and finished,
// and a new line begun. 0, or -255 stored.
int doc_line_break(ZkEngineContext* ctx, MarkupHandlerContext* hc);
// The top style's current line, begun when it has none (null on failure).
LineRecord* doc_current_line(ZkEngineContext* ctx, MarkupHandlerContext* hc);
// Finishes the top style's current line and begins the next one.
int doc_line_finish_and_next(ZkEngineContext* ctx, MarkupHandlerContext* hc, int mark_break);
// Line geometry from the top entry: a line without runs yet starts at the
// entry's start margin (plus the first-line indent for a paragraph's
// first line), never before 0, and ends before its end margin.
void doc_line_close_geometry(MarkupHandlerContext* hc, LineRecord* line, int first_of_paragraph);
// A paragraph box in box mode: the margin, border and padding of each
// side of the paragraph's attribute node. The opening line takes the
// block-start extent before it and insets the entry by the inline ones;
// the closing line takes the block-end extent after it. Both record the
// box's inline start and end. 1 when the box has any extent.
struct BoxStyle;
struct BoxExtents {
  int32_t before;
  int32_t after;
  int32_t start;
  int32_t end;
};
BoxExtents doc_box_extents(const BoxStyle* box);
int doc_box_line_open(MarkupHandlerContext* hc, LineRecord* line, const BoxStyle* box);
int doc_box_line_close(MarkupHandlerContext* hc, LineRecord* line, const BoxStyle* box);
// A horizontal run in a vertical flow (yoko, a combined span): the top
// entry's text goes into a group of its own, its characters upright side
// by side across the line; closed, the group is placed in the line as one
// unit and the line marked 0x20. Open and close answer 0, or -255 stored.
int doc_horizontal_run_open(ZkEngineContext* ctx, MarkupHandlerContext* hc);
int doc_horizontal_run_close(ZkEngineContext* ctx, MarkupHandlerContext* hc, ContentNode* group);
// Gives the top entry a font made from the template (one reference of its
// own; the old one dropped). 0, or -255 stored.
int doc_style_set_font(ZkEngineContext* ctx, MarkupHandlerContext* hc, const FontRecord* font);
// The document's layout flag (left, centre and right alignment, no
// underline): set when it lays out boxes (layout mode 2).
int doc_layout_flag(const DocumentRecord* document);
// The writing-direction index of the flow (bit 0: horizontal).
int32_t doc_writing_index(const MarkupHandlerContext* hc);

// External-character glyphs of the book's own source and of named sources:
// non-zero when found (size), a bitmap or null.
int doc_glyph_size_book(ZkEngineContext* ctx, const char* source, int32_t size, uint32_t code, int16_t* out_w,
                        int16_t* out_h, int horizontal);
int doc_glyph_size_named(ZkEngineContext* ctx, const char* source, int32_t size, uint32_t code, int16_t* out_w,
                         int16_t* out_h, int horizontal);
BlendBuffer* doc_glyph_bitmap_book(ZkEngineContext* ctx, const char* source, int32_t size, uint32_t code,
                                   int horizontal);
BlendBuffer* doc_glyph_bitmap_named(ZkEngineContext* ctx, const char* source, int32_t size, uint32_t code,
                                    int horizontal);
// ------------------------------------------------ glyph sets and external characters
// Glyph sets of external characters: 100 slots per context and a byte
// budget for glyph data held whole (the rest is read in 1024-byte blocks).
// A set name names a resource of the book (layout in docs/engine-formats.md).
inline constexpr uint32_t kGlyphSetSlots = 100;
inline constexpr uint32_t kGlyphSetBudget = 204800;
struct GlyphSetTable;
// Where a code was found: the slot, the glyph's width and height, and 1
// when the set is of the second (coded records) kind.
struct GlyphFound {
  int32_t slot;
  int16_t width;
  int16_t height;
  uint8_t second_kind;
};
// A glyph expanded to pixels, 0 for ink: 8-bit (layout 1) or 16-bit (255).
struct GlyphBitmap {
  int16_t width;
  int16_t height;
  uint8_t layout;
  uint16_t row_bytes;
  uint8_t* pixels;  // pool block, freed with doc_glyph_bitmap_free
};
// Clears every slot; the budget is whole again.
int doc_glyph_sets_reset(ZkEngineContext* ctx);
// Clears the slots the current document opened, when it closes: the engine
// serves several books, and a set must not outlive its book (the next book
// would meet a set of its name opened under another).
int doc_glyph_sets_close_book(ZkEngineContext* ctx);
// The slot of the named set (opened when new), or -2 no free slot or not
// found, -3 header unreadable, -4 out of memory, -5 open under another
// book, -6 unsupported glyph layout.
int32_t doc_glyph_set_open(ZkEngineContext* ctx, const char* name, int32_t name_len);
// 0 equal, 1 other lengths, else the count of differing bytes; -1 for a
// name over 999 bytes.
int doc_glyph_name_compare(const char* a, int32_t a_len, const char* b, int32_t b_len);
// The first set of a comma-separated list holding the code; 0, or -255.
int doc_glyph_find(ZkEngineContext* ctx, const char* list, int32_t list_len, uint32_t code, GlyphFound* out);
int doc_glyph_offset(ZkEngineContext* ctx, int32_t slot, uint32_t code, int64_t* out);
int doc_glyph_width(ZkEngineContext* ctx, int32_t slot, uint32_t code, int16_t* out);
int doc_glyph_bitmap(ZkEngineContext* ctx, int32_t slot, uint32_t code, uint8_t layout, GlyphBitmap* out);
void doc_glyph_bitmap_free(ZkEngineContext* ctx, GlyphBitmap* bitmap);
int doc_char_is_latin(uint32_t code);

// What an external_char element gives: set list, code, image and its kind
// (0 png, 2 jpeg, 4 x-ccf), alternative text; pointers into the attribute
// list.
struct EcharAttributes {
  const char* set;
  uint32_t code;
  const char* image;
  int32_t image_kind;
  const char* alt;
};
// Resolution kinds of an external character.
inline constexpr int32_t kEcharSetFirst = 2, kEcharImage = 3, kEcharAlt = 4, kEcharNothing = 5,
                         kEcharSetSecond = 7, kEcharUnicode = 8;
// 0, or -255 for an unknown image kind; vertical picks alt_vimg when given.
int doc_echar_attributes(const char* const* attributes, int vertical, EcharAttributes* out);
int32_t doc_echar_resolve(ZkEngineContext* ctx, const EcharAttributes* a, uint8_t encoding);
// Kind 2 or 7 for the first set of the list holding the code, 0 for none.
int32_t doc_echar_find_in_sets(ZkEngineContext* ctx, const char* list, uint8_t encoding, uint32_t code);

// ------------------------------------------------ objects
// What an object's style sizes against: the extents a percentage is of
// (along and across the line), the font size an em is, the resolution, the
// writing direction (1 vertical) and the style entry's element kind.
struct ObjStyleContext {
  int32_t inline_extent;
  int32_t block_extent;
  int32_t font_size;
  int32_t dpi;
  int32_t vertical;
  uint8_t style_type;
};
// The display size from a style text and the intrinsic size (both
// positive), computed in 64 bits; the two centring results (across the
// line, the paragraph). 0, or -255 for a negative length or no size.
int doc_obj_style_size(ZkEngineContext* ctx, const char* style_text, int32_t width, int32_t height,
                       const ObjStyleContext* context, int32_t* out_width, int32_t* out_height,
                       uint8_t* out_centre_across, uint8_t* out_centre_paragraph);
// The unscaled reference of a background image (null for a name that
// leaves the book or when none can be made).
ResourceRef* doc_obj_image_ref_plain(ZkEngineContext* ctx, DocumentRecord* document, const char* name, uint8_t kind);
// The reference of an object source at *io_width x *io_height, which it
// updates: scaled by the flow's region scale (rounded, each side at least
// 1), then fitted into the page less the line margins (layout mode 2, the
// aspect kept) or scaled to the document's design size (layout mode 1). 0
// with one counted reference in *out, or -255.
int doc_obj_image_ref_fit(ZkEngineContext* ctx, const MarkupHandlerContext* hc, const char* name, uint8_t kind,
                          int32_t* io_width, int32_t* io_height, ResourceRef** out);
// Places a top (flags 0x200), middle (0x400) or bottom (0x800) object run:
// a block style entry takes it as its container's child; otherwise it goes
// to the current line (a top object with no baseline offset), its flags
// become flags | 0x100 and the line is marked 0x04. On failure the run is
// not attached.
int doc_obj_place_vertical(ZkEngineContext* ctx, const MarkupHandlerContext* hc, ContentNode* run, uint32_t flags);

// ------------------------------------------------ page keys of the current item
// out 1 when the current item's flow is a search page, else 0; -255
// without a current item or flow.
int doc_item_tag_bit1(DocumentRecord* document, int32_t* out);
// out 1 while the key-input area of a search page takes the keys.
int doc_flow_key_input_active(ZkEngineContext* ctx, const ZkContentHeader* flow, int32_t* out);
// ------------------------------------------------ user-data file primitives
// Big-endian numbers, length-prefixed strings and "PG" page references of
// the user-data file; 0, or -255 when the write fell short.
int doc_udt_write_u8(XswFile file, uint8_t value);
int doc_udt_write_u16(XswFile file, uint16_t value);
int doc_udt_write_u32(XswFile file, uint32_t value);
int doc_udt_write_string(XswFile file, const uint8_t* bytes, uint32_t length);
int doc_udt_write_page_tag(XswFile file, uint32_t page_id);

// ------------------------------------------------ user-data file
// The reader's data of one entry (page) of a section item: its variables
// (null none), its notes (EngineRangeEntry) once loaded, and 1 in no_notes
// for a page that keeps none.
struct NamedValueList;
struct UdtPage {
  NamedValueList* variables;
  ZkPtrArray notes;
  uint8_t notes_loaded;
  uint8_t no_notes;
  // The viewer state of the entry: kept only with bit 0 of state_flags;
  // its word, its text (pool block, null none) and two optional
  // three-byte values (pool blocks, or null).
  uint8_t state_flags;
  uint16_t state_word;
  uint16_t* state_text;
  uint16_t state_length;
  uint8_t* option_c;
  uint8_t* option_d;
};
// A pending note deletion: the page's index and the note's entry index.
struct UdtPending {
  uint32_t page;
  uint32_t entry;
};
// The per-entry records of an item, made on first use (null without memory
// or entries), and their release with the item's views.
UdtPage* doc_udt_pages(ZkEngineContext* ctx, SectionItem* item);
void doc_udt_item_release(ZkEngineContext* ctx, SectionItem* item);
// The file's version (400 for "4.00"), or -1 for a wrong magic, a short
// read, a version outside 100..499 or, with a document, another book.
int doc_udt_check_header(ZkEngineContext* ctx, XswFile file, DocumentRecord* document);
// Load, or give way to a fresh file (the old one kept as ".bak").
int doc_udt_open_book(ZkEngineContext* ctx, DocumentRecord* document);
// Appends a page's stored notes to its list (0 also when it has none).
int doc_udt_load_page_notes(ZkEngineContext* ctx, UdtPage* page, XswFile file);
// The next stored note in page order: its page index, start and UTF-8 text
// (65,536 bytes); *page_cursor is 0xFFFFFFFF after the last.
int doc_udt_next_note(ZkEngineContext* ctx, uint32_t* page_cursor, uint32_t* entry_cursor, uint8_t* text_buffer,
                      uint32_t* start_out, uint32_t* position_cursor);
int doc_udt_delete_notes(ZkEngineContext* ctx, ZkPtrArray* pending);
int doc_udt_delete_all_notes(ZkEngineContext* ctx, DocumentRecord* document, int32_t kind);
// Reads the user data of a book that is not open: flags bit 0 positions,
// bit 1 bookmarks, bit 2 notes (with their pages' indices in note_pages).
int doc_udt_read_file(ZkEngineContext* ctx, const uint16_t* path, uint32_t flags, uint32_t first_bookmark,
                      uint32_t max_bookmarks, uint32_t first_note, uint32_t max_notes, ZkPtrArray* positions,
                      ZkPtrArray* bookmarks, ZkPtrArray* note_pages, ZkPtrArray* notes);
UdtPending* doc_udt_pending_new(ZkEngineContext* ctx, uint32_t page, uint32_t entry);
void doc_udt_pending_free(ZkEngineContext* ctx, UdtPending* pending);
// View records: valid with a page or in a document of kind 2; the title
// (cut to 63 units) and the label (a pool copy).
int doc_view_is_valid(const DocumentRecord* document, const BookmarkEntry* view);
int doc_view_set_title(BookmarkEntry* view, const uint16_t* title, uint32_t units);
int doc_view_set_label(ZkEngineContext* ctx, BookmarkEntry* view, const uint8_t* label, uint32_t length);

// Viewer state file: writes the fields into an open file (0, or -255
// without a current item); reads a file's bytes and applies them only when
// they are used up exactly (0, -255, -17).
int doc_state_write(ZkEngineContext* ctx, DocumentRecord* document, XswFile file);
int doc_state_read(ZkEngineContext* ctx, DocumentRecord* document, XswFile file);

// Node queries of the hit classifier.
// Whether a point on an inline group (kind 7) counts as a hit on it (out 1).
int32_t doc_group_node_check(ZkEngineContext* ctx, ViewerRecord* viewer, ContentNode* node, int32_t* out);
// Where a node's layout places it on the page (inline, cross).
int32_t doc_node_layout_origin(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int16_t origin[2]);

// A jump target's 8-bit name as a new 16-bit string on the pool (the _db
// form for database-backed books); -255 for null arguments, -17 when the
// pool is exhausted.
int32_t doc_jump_name_convert(ZkEngineContext* ctx, DocumentRecord* document, const char* name, uint16_t** out);
int32_t doc_jump_name_convert_db(ZkEngineContext* ctx, DocumentRecord* document, const char* name, uint16_t** out);
