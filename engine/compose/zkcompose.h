// Engine composition, selection and paging. Records are declared with the
// fields the lower layers use; the composition layer adds the rest as it is
// built.
#pragma once

#include <climits>
#include <cstdint>

#include "engine/zkengine.h"

struct StyleState;   // style entry pushed by every element start
struct CharRange;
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

struct NavRecord;
struct HistoryNode;
struct PlacementSettings;
struct SearchPage;

// A growable byte buffer.
struct BufferRecord {
  uint8_t* data;  // pool block
  int64_t size;   // capacity
  int64_t used;
};

// The page history header of a document: entries from oldest to newest.
struct PageHistory {
  int32_t count;
  HistoryNode* first;
  HistoryNode* last;
  HistoryNode* current;
};

inline constexpr uint32_t kDocScratchSize = 30720;

// The open book of a viewer. The fields whose names begin with word_,
// short_, byte_, pair_ and reserved_ are set and read by the layers that
// use them; the constructor gives only their initial values.
// One jump target of a book: its name (8-bit, may be null) and the
// flow and anchor it leads to.
struct DocJumpTarget {
  const char* name;
  int32_t first;
  int32_t second;
};

struct DocumentRecord {
  uint16_t* path;          // the opened book
  uint16_t* source_name;   // the book file handed to the content layer
  uint32_t open_word;
  uint16_t open_short_a;
  int16_t open_short_b;
  uint8_t open_bytes[2];
  uint32_t content_kind;   // 1 markup content (flow book), 2 plain text
  int32_t item_count;      // never more than 1
  SectionItem** items;     // points at item_slot
  int16_t current_index;   // negative: none
  DocumentStyle* style;    // the view settings record
  int32_t content_handle;  // handle in the content layer, -1 none
  int32_t file;            // open file of the engine's file layer, 0 none
  ZkPtrArray* page_objects_index;
  void* title_text;
  NavRecord* navigation;
  ZkList fonts;            // FontRecord, shared by content
  ZkList resources;        // ResourceRef
  ZkList element_list;
  ZkList para_cache;       // ZkParaCacheEntry, in creation order
  void* named_values;
  uint16_t entry_count;
  ZkPtrArray entries;      // 16-byte entry records
  ZkPtrArray page_objects;
  void* reserved_a;
  uint64_t restart_first;  // non-zero: a position in no block goes to block 1
  void* reserved_b;
  uint32_t reserved_b_word;
  void* reserved_b_ptrs[4];
  uint32_t reserved_b_word2;
  ZkPtrArray user_links;
  uint32_t user_link_count;
  uint32_t limit_word;     // 256
  uint32_t spare_word;
  BufferRecord buffer;
  ZkPtrArray entry_list_b;
  ZkPtrArray user_data;
  void* spare_ptr;
  PageHistory history;
  uint16_t history_word;
  uint8_t scratch[kDocScratchSize];  // the line builder's while scratch_in_use
  uint32_t scratch_word;
  char echar_source[257];  // the book's own external-character source
  char echar_source_b[263];
  void* profile;
  uint8_t display_flags;   // bit 0: pages are displayed, selections are marked
  uint32_t alloc_mark;
  uint8_t flag_byte_b;
  uint32_t word_a;
  uint16_t short_a;
  uint32_t word_b;
  uint32_t word_c;
  int32_t teardown_mark;   // 1
  int16_t design_width;    // the page size the content was designed for, 0 none
  int16_t design_height;
  uint32_t word_d;
  uint8_t byte_c;
  void* image_decoder;     // the host's decoder session
  void* search_state;
  SearchPage* search_key;
  // Search pages: 1 while a key is typed into a region, and the width the
  // candidate rows are cut to (0: the text area's).
  uint8_t key_input_on;
  int16_t key_input_width;
  uint32_t word_j;
  uint32_t word_k;
  void* owned_ptrs[4];
  uint32_t owned_count;
  void* owned_ptr_b;
  void* ptr_c;
  ZkPtrArray range_list_a;  // CharRange of char_id, one per identifier
  ZkPtrArray range_list_b;
  uint16_t display_mode;   // 1
  uint32_t display_mode_aux;
  uint16_t page_object_param;  // 215
  PlacementSettings* placement;
  void* owned_text_a;
  void* owned_text_b;
  ResourceRef* background_resource;
  uint32_t word_g;
  int32_t scratch_in_use;  // 1 while the line builder holds scratch
  uint32_t word_h;
  int32_t loading_suspended;  // 1: no resource is loaded
  uint32_t word_e;
  uint32_t word_i;
  uint8_t region_default_a;   // 25
  uint8_t region_default_b;   // 40
  uint16_t frame_interval;    // 50 ms
  uint16_t default_size_class;  // 9
  // The 22-byte block cleared at creation.
  uint16_t* style_text;
  void* aux_record;
  int32_t word_f;
  uint32_t class_table_mode;  // 1: classes from the loaded table, no first-line indent
  const uint8_t* class_table;  // the book's 65,536 width classes, null none
  int32_t pair_a;             // 1
  int32_t pair_b;             // 1
  SectionItem* item_slot[1];
  // The document model's flags, media list and mode.
  uint32_t doc_flags;
  ZkPtrArray media_list;
  uint32_t doc_mode;
  int16_t fixed_view;         // 1: fixed-view mode
  int32_t grid_snap;
  int32_t last_text_gate;     // 0: rule off
  int32_t last_text_derive;
  int32_t last_text_lines;
  int64_t page_extent;        // progress units of the section's first page, the page numbers' unit; 0 none yet
  void* page_object;          // the page object the document runs
  uint16_t redraw_flags;      // 0 full redraw; partial redraws set bits while they draw
  // The book's jump targets (DocJumpTarget) and their count as the book
  // gives it; the readers trust neither alone.
  int16_t jump_count;
  ZkPtrArray jump_targets;
  // The lower layers' fields.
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
  ZkStringTriple default_strings;
  ZkStringTriple16 default_strings16;
  uint32_t refresh_count;    // what the content type's refresh counted
  uint8_t fit_objects;       // 1: a page of a single object is scaled to fit
  // The host's value and the callback switch (host callback bridge).
  void* user_value;            // the host's drawing handle, handed back to it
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
  int32_t simple_layout;     // non-zero: flows are laid out in one column
  // The objects the host shows over the page (null until the first is registered).
  struct HostObjectList* host_objects;

  // Page drawing: 1 while painting is suspended (ranges are still recorded),
  // and 1 while an image-object animation redraws the item itself.
  int32_t painting_suspended;
  uint8_t animation_running;
  // Run drawing: the page's background image (null none), the animation
  // mode word and the one after it, the scroll timer's slot (0 none) and
  // stopped word (1 stopped for good), and the host display's mark word.
  BlendBuffer* page_image;
  int32_t animation_mode[2];
  int32_t scroll_timer;
  int32_t scroll_stopped;
  int32_t display_mark;
  ZkEngineContext* scroll_context;  // the engine the scroll timer ticks in
  // View settings: 1 when the document takes the settings' line rate.
  int32_t uses_rates;
  // Binary books: what opening the root file read (null until then).
  struct ObjBookData* book_data;
  // Opening through the command layer: the id of the open-document table
  // (0 none), the caller's own path, and the locator's two parts (pooled).
  int32_t registration_id;
  const uint16_t* caller_path;
  uint8_t* locator_path;
  uint8_t* locator_query;
  // User-data file: the document's variables (null none), the book file's
  // size once taken (0 not yet), the save mode (1: the reading position is
  // refreshed before the views are written) and the pending note deletions.
  struct NamedValueList* udt_variables;
  int64_t udt_book_size;
  int32_t udt_save_mode;
  ZkPtrArray udt_pending;  // UdtPending
  // Viewer state file: the settings it keeps.
  DocViewerSettings viewer_settings;
  // Database-backed books: work directory, side files, view list and the
  // rotation tables (the BVF layer's, made on first use).
  struct DbDocumentState* db_state;
  // Page steps: lines a forward page repeats, the line pitch base, 1 when
  // cut lines are not overlapped, 2 when paging always crosses blocks.
  int32_t page_repeat;
  int16_t line_pitch_base;
  int32_t no_overlap;
  int32_t continuous_mode;
  // Binary books: the bibliographic record, read on first use (null until).
  struct MetadataRecord* metadata;
  // First layout: 1 when base_size is the document's own pool block, made
  // from the view settings (freed with the document).
  int32_t owns_base_size;
  // The image the view settings name from the local file system (one
  // reference of the document's own; null none).
  struct ResourceRef* local_image;
  // Notes: the colour of new notes, once the reader set one (blue before).
  uint8_t marker_rgb[3];
  uint8_t marker_rgb_set;
  // Image-object animations: non-zero while no tick may draw, set when a
  // transition's first frame could not be drawn, and the two shake
  // amplitude settings (their sum is the amplitude).
  uint32_t animations_held;
  int32_t anim_restart;
  int16_t shake_amplitude[2];
  // Stepping image-object flows: 1 when stepping past the last page or
  // layer set starts over, 1 while timed steps are deferred, and the mark
  // left by a timed step that was deferred.
  int32_t img_wrap;
  int32_t img_defer;
  int32_t img_timer_pending;
  // Text search commands: the key searched last (pool copy, null none),
  // the hit shown and the place the next search goes on from (flow id,
  // first and last position), each valid once its flag is 1.
  uint16_t* search_last_key;
  int32_t search_hit_set;
  int32_t search_hit[3];
  int32_t search_anchor_set;
  int32_t search_anchor[3];
  // Book open: the container's declared character sets, the document's own
  // copy (charsets points at it unless a book's structure replaced it).
  char* declared_charsets;
  // The open-flag word the host sees after the book opened (cleared for
  // plain-text content).
  int32_t open_flags;
  // Image-object flows of binary books: the pages read so far (null none).
  struct ObjPageCache* page_cache;
  // View update: 1 when an update is due even while the item moves, and 1
  // while a region flow's content type must refresh its page first.
  uint8_t update_pending;
  uint8_t redo_flag;
  // View capabilities: the state record (null none; nothing in this system
  // makes it yet), the setting record (null none; made from the book's
  // profile, bit 0x40: flows are laid out in region boxes) and the second
  // mode value.
  struct DocStateRecord* state_record;
  struct DocSettingRecord* setting_record;
  uint32_t second_mode;
  uint32_t content_format;  // 1: the binary book format (a book root of records 256/257)
};

// The document's state record as the view capabilities read it: its
// pointer and its 16-bit value.
struct DocStateRecord {
  void* data;
  uint16_t value;
};

// The document's setting record: flag bits 0x80, 0x40, 0x20 and 0x08 and
// the list the 0x08 bit names (null none).
struct DocSettingRecord {
  uint8_t flags;
  ZkPtrArray* list;
};

// The run container of a line or of a paragraph.
struct RunList {
  ZkPtrArray items;  // ContentNode runs in inline order; 15 slots, step 5
  int32_t text_max;  // 0
  int32_t text_min;  // -1
  int16_t pen;       // inline coordinate of the next run
  int16_t height;
  int16_t depth;
  int32_t flags;     // 0x02 scrolling, 0x40 / 0x80 first run floated, 0x8000 last of its paragraph
  uint8_t align;
  int32_t empty_scale;  // per mille, -1 none
  int32_t truncated;
  int16_t measure_start;
  int16_t measure_end;
  uint8_t kind;  // low four bits non-zero: not a text line of the paragraph
  ZkPtrArray marks;
  void* owner;   // the line holding the list
  int16_t hang_room;
  int32_t no_start_rule;
  int32_t object_count;
  int16_t scroll_offset;  // a scrolling line's ticker offset
  int32_t justify_total;  // ruby reading extent beyond the bases, shared when justified
};

struct RefNode200;
struct RefNode168;

// One composed line.
struct LineRecord {
  int16_t offset;
  RunList runs;
  int16_t spacing_before;
  int16_t spacing_after;
  int32_t number;      // INT32_MIN: not numbered yet
  uint8_t page_flags;  // 0x80: a page must end after this line (kept even when empty)
  int32_t text_last;   // 0: none
  int32_t text_first;  // the line's start position; -1 none
  int16_t rule_passes;
  int16_t ink_low;     // 0x7FFF: no ink
  int16_t ink_high;
  int16_t share_count; // holders besides the array
  int16_t extra_before;
  int16_t extra_after;
  int32_t spare_number;
  uint8_t spare_byte;
  RefNode200* element;  // one counted reference
  int32_t group;
  uint8_t break_end;    // 1: the line was ended by a break
  // Set by the markup for drawing the page: the width of the break that
  // ended the line (thousandths of an em, 0 none), and the paragraph box
  // the line opens (0x01) or closes (0x02) with the box's inline start and
  // end (its border edges).
  int32_t break_width;
  uint8_t box_edges;
  int16_t box_start;
  int16_t box_end;
  uint8_t keep_with_next;  // 1: a page may not end after this line
};

// The style in effect while text is composed; stored by value on the
// composition state's stack.
struct StyleState {
  int16_t measure;
  int16_t start_margin;
  int16_t end_margin;
  int16_t first_indent;
  int16_t metric_e;
  int16_t reserved_a;
  int16_t reserved_b;
  int32_t line_counter;
  LineRecord* line;
  FontRecord* font;     // one counted reference
  uint8_t mode_a;
  uint8_t mode_b;
  uint8_t entry_flags;
  ContentNode* container;
  void* owner;
  // The markup fields: which element pushed the entry (17 paragraph, 18 a
  // paragraph kept as a span, 33 a suppressed ruby, 49 generated content, 2
  // a span that closes its paragraph too), how ruby shows, where text goes
  // (2 the open ruby's reading, 0 the base), its text mode (0 plain, 1
  // character entry, 2 the piece scanner, 16 an inline ruby's base), the
  // mode bits (0x01 text body, 0x02 external character, 0x04 key item, 0x08
  // nested external character, 0x10 object, 0x80 key entry) and the
  // variable-baseline byte of select.
  uint8_t element_kind;
  uint8_t ruby_mode;
  uint8_t text_target;
  uint8_t text_mode;
  uint8_t mode_flags;
  uint8_t variable_baseline;
  void* para_style;     // the paragraph's attribute node (RefNode200), not counted
  uint8_t attr_on;      // 1
  int32_t hide_content;  // 1: an unknown element hides what it holds
  uint8_t org_ruby;      // 1: the ruby came from converted markup
  int16_t p_skip_depth;  // non-zero while a paragraph's content is dropped
  int16_t page_index;    // the page record breaks are recorded on
  RefNode200* attributes;
  RefNode168* boxes;
  uint8_t text_flags;    // 0x80 a ruby is open
  int32_t group;
  int32_t select_only;   // 1: only the end of select_item is honoured
  int32_t carry_a;      // 1
  int32_t carry_b;
  uint16_t para_align;   // the paragraph's alignment code
  int32_t selected;      // 1: a select_item matched the baseline
  uint16_t para_bottom;  // space after the paragraph
  uint8_t gen_role;      // what a gen element became (0 a plain push)
  uint8_t container_owned;  // 1: this entry made the container and frees it unless placed
  // The emphasis mark a generated ruby base adds as its reading (0 none)
  // and its colour.
  uint16_t emphasis_mark;
  uint8_t emphasis_colour[3];
  uint8_t emphasis_coloured;
  // The line-height rule's values beside its mode in mode_a: per mille of
  // the font's or the content's height, or a fixed height.
  int16_t line_height_per_mille;
  int16_t line_height_fixed;
  // A paragraph's own rules from its style: its lines kept on one page
  // (page-break-inside: avoid), and whether it sets a width or height of
  // its own, with the sizes in pixels (0 none) for the placement.
  uint8_t para_keep;
  uint8_t para_sized;
  int16_t para_width;
  int16_t para_height;
  int16_t para_max_width;
  int16_t para_max_height;
  // The character range a char_id element opened (null none).
  CharRange* char_range;
};

// The composition state of a flow while it is composed.
struct CompositionState {
  ZkFlowRecord* flow;
  ZkPtrArray* lines;  // LineRecord, in order; null until attached
  int32_t first_para; // first and last block covered; -2 not started
  int32_t last_para;
  int32_t text_low;   // plain text: source bytes composed
  int32_t text_high;
  ZkElemStack styles; // StyleState by value, 20 reserved, step 5
  int32_t spare;
  uint16_t current_block;  // the next block to compose
  // Object placement: 1 while a flow alignment waits for paragraphs that
  // are not composed yet; a placement reset clears it.
  int32_t alignment_applied;
};

// A saved place of a flow's page view.
struct TextPosition {
  int32_t position;        // -1 none
  int32_t object_offset;
  int32_t region_index;    // -1 no area
  int32_t flow_flags;
  int32_t fixed_list_index;
  int32_t fixed_page;      // -1 none
};

// A navigation entry of the book.
struct NavRecord {
  int32_t kind;  // 3 or 4
  char* text;
  char* name;    // line breaks folded
};

// A 16-byte entry record: its block and a value that holds the page id
// high and the anchor id (or kind) low.
struct Entry16 {
  void* data;
  uint64_t value;
};

// The book's additions to a flow's line-break sets are the flow's 16-bit
// string record: parts 0 to 2 the start-forbidden, end-forbidden and
// hanging characters, each a sorted set.
using RuleAdditions = ZkStringTriple16;

// Regions of a flow.
struct RegionRecord {
  uint8_t kind;    // 1 text region, 3 region object
  void* owner;     // the flow
  int16_t box[4];  // left, top, right, bottom, inclusive
  void* extra;
  ZkRatio scale_a;
  ZkRatio scale_b;
};
struct TextRegionRecord {
  RegionRecord base;
  uint8_t* background;  // three bytes, owned; null none
};
struct RegionTable {
  ZkPtrArray records;  // RegionRecord
  // Column settings: flags 0x08 gap given, 0x02 maximum and 0x04 minimum
  // characters per line given; the gap in hundredths of a per mille of the
  // font size.
  uint8_t column_flags;
  int32_t column_gap;
  uint8_t column_max_chars;
  uint8_t column_min_chars;
  // The rule between columns: flags 0x01 length, 0x02 colour, 0x04
  // thickness, 0x08 horizontal-writing image, 0x10 vertical-writing image;
  // 0 no rule. Texts are pool copies or null.
  uint8_t rule_flags;
  uint8_t rule_alignment;
  uint8_t rule_colour[3];
  char* rule_length;
  int32_t rule_thickness;
  char* rule_image_h;
  char* rule_image_v;
  char* rule_image_type;
  ZkRatio image_scale;
  // The flow's shape on the page: 0 or 4 outline points (inline, block
  // pairs), its border (flags low bits: a border; width; colour), the shape
  // box (inline origin, block origin, inline end, block end) and the
  // colour that replaces the backgrounds behind the lines (null none).
  uint8_t outline_count;
  int16_t outline[8];
  uint8_t border_flags;
  int32_t border_width;
  uint8_t border_rgb[3];
  int16_t shape_box[4];
  uint8_t* line_background;
};

// The document's object placement settings.
struct PlacementSettings {
  int32_t rule_enabled;
  int32_t two_page;      // 1: the view shows two pages
  uint16_t column_word;  // low 6 bits the column count; 0x3FFF in the low 14 bits: automatic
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
// Page renders: the displayed page's references drop from level 3 to 1 and
// the flow kind marks again what it keeps (before every render).
int lay_resource_levels_reset(ZkEngineContext* ctx, SectionItem* item, ZkList* list, void* arg);
// Redraws of a fixed-layout section and of an object section.
int lay_redraw_fixed_section(ZkEngineContext* ctx, DocumentRecord* document);
int lay_redraw_object_section(ZkEngineContext* ctx, DocumentRecord* document);
// Rebuilds a line's runs before a redraw; lays the line out again after it.
int lay_line_rebuild(ZkEngineContext* ctx, LineRecord* line);
int lay_line_relayout(ZkEngineContext* ctx, DocumentRecord* document, LineRecord* line);
int lay_layer_set_free(ZkEngineContext* ctx, void* layers);
int lay_objplace_clear(ZkEngineContext* ctx, DocumentRecord* document, void* placement);
// Empties a placement's entries (their lines are going); the boxes stay.
int lay_objplace_empty(ZkEngineContext* ctx, DocumentRecord* document, void* placement);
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

struct BlockRecord;
// Composition of flows: the colour triple of a layer set; whether the floating
// regions leave the page full (1).
int lay_layerset_colours(ZkEngineContext* ctx, void* layers, uint32_t* out_triple);
int lay_float_page_full(ZkEngineContext* ctx, CompositionState* state);
// 1 when a line holds a single object; scales a page's object to fit it
// (fit-scale, scaled image references); runs object placement again.
int lay_line_is_object(ZkEngineContext* ctx, const LineRecord* line);
int lay_page_fit_object(ZkEngineContext* ctx, DocumentRecord* document, CompositionState* state);
int lay_objplace_run(ZkEngineContext* ctx, DocumentRecord* document, void* placement);

struct AnchorNode;
struct ZkContentHeader;
// The anchor node of an id in a flow (loaded from the anchor table when
// needed): 0 with the node or null; -255 for a null flow, id 0 or a failed
// load.
int lay_object_lookup(ZkEngineContext* ctx, ZkContentHeader* flow, int32_t id, AnchorNode** out);

// Hands a node to the flow's node register, which owns it from then on
// (the node stays unregistered when a cell cannot be had).
void lay_chain_append(ZkEngineContext* ctx, ZkFlowRecord* source, void* node);

// ------------------------------------------------ document record

// A new document with one section item, its settings, search page and
// placement settings, made the current viewer's; null on failure, with
// what was made given back.
DocumentRecord* lay_doc_create(ZkEngineContext* ctx);
DocumentRecord* lay_doc_alloc(ZkEngineContext* ctx);
// 0; -255 for a null record or a failed list initialisation; -192 when an
// array cannot be reserved.
int lay_doc_init(ZkEngineContext* ctx, DocumentRecord* document);
// -255 for null arguments or when the document already holds an item.
int lay_doc_add_item(DocumentRecord* document, SectionItem* item);
// Tears a document down; every step runs, the first error is returned and
// the record stays allocated until lay_doc_free_block.
int lay_doc_destroy(ZkEngineContext* ctx, DocumentRecord* document);
int lay_doc_free_block(ZkEngineContext* ctx, DocumentRecord* document);
int lay_doc_add_entry16(ZkEngineContext* ctx, DocumentRecord* document, Entry16* entry);
int lay_doc_reserve_entries(ZkEngineContext* ctx, DocumentRecord* document, uint32_t n);
// The image size fitted to the page when the page is smaller than the
// design size; -255 for a missing item or an image side of 0.
int lay_doc_fit_size(DocumentRecord* document, const int32_t* size, int keep_aspect, int32_t* out);
int lay_list_init(ZkList* list);
int lay_list_init_res(ZkList* list);
int lay_list_init_para(ZkList* list);
int lay_list_free_nodes(ZkEngineContext* ctx, ZkList* list);
int lay_resources_free_all(ZkEngineContext* ctx, ZkList* list, int keep_linked);
// The document's placement settings.
PlacementSettings* lay_placement_settings_alloc(ZkEngineContext* ctx);
int lay_placement_settings_init(PlacementSettings* settings);
int lay_placement_settings_free(ZkEngineContext* ctx, PlacementSettings* settings);

// ------------------------------------------------ lines and line arrays

inline constexpr int32_t kLineUnnumbered = INT32_MIN;

ZkPtrArray* lay_lines_alloc(ZkEngineContext* ctx);
int lay_lines_init(ZkEngineContext* ctx, ZkPtrArray* array);
int lay_lines_free(ZkEngineContext* ctx, ZkPtrArray* array);
int lay_lines_free_all(ZkEngineContext* ctx, ZkPtrArray* array);
// 0 with the index, -2 when no line has the number, -255 for null
// arguments.
int lay_lines_find_number(const ZkPtrArray* array, int32_t number, uint32_t* out_index);
int lay_lines_index_of_number(const ZkPtrArray* array, int32_t number, uint32_t* out_index);
int lay_lines_first_number(const ZkPtrArray* array, int32_t* out);
int lay_lines_last_number(const ZkPtrArray* array, int32_t* out);
int lay_lines_sum_extent(ZkEngineContext* ctx, const ZkPtrArray* array, int32_t first, int32_t end, int32_t* out);
int lay_lines_renumber(ZkPtrArray* array, uint32_t from, int32_t delta);
void* lay_array_at_or_null(const ZkPtrArray* array, int32_t index);
LineRecord* lay_line_alloc(ZkEngineContext* ctx);
int lay_line_init(ZkEngineContext* ctx, LineRecord* line);
int lay_line_free(ZkEngineContext* ctx, LineRecord* line);
int lay_line_release(ZkEngineContext* ctx, ZkPtrArray* array, LineRecord** holder, uint32_t index);
int lay_line_new(ZkEngineContext* ctx, LineRecord** out, int32_t number, StyleState* style);
int lay_line_new_append(ZkEngineContext* ctx, LineRecord** out, ZkPtrArray* array, int32_t number, StyleState* style);
int lay_line_new_insert(ZkEngineContext* ctx, LineRecord** out, ZkPtrArray* array, uint32_t index, int32_t number,
                        StyleState* style);
int lay_line_remove_at(ZkEngineContext* ctx, ZkPtrArray* array, int32_t index, StyleState* style);
// Block extent of a line, summed in 32 bits and kept in 16; -1 for a null
// line, -255 without viewer or document.
int32_t lay_line_extent(ZkEngineContext* ctx, const LineRecord* line);
int lay_line_offset_at_start(const ZkFlowRecord* flow, int32_t number, int32_t offset, uint32_t* out);
int lay_line_offset_at_end(ZkEngineContext* ctx, const ZkFlowRecord* flow, int32_t number, int32_t offset,
                           uint32_t* out);

// ------------------------------------------------ text positions

TextPosition* lay_textpos_alloc(ZkEngineContext* ctx);
int lay_textpos_init(ZkEngineContext* ctx, TextPosition* position);
int lay_textpos_free(ZkEngineContext* ctx, TextPosition* position);
int lay_flow_run_at_position(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t position, int32_t object_offset,
                             ContentNode** out);
int lay_flow_line_of_position(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t position, LineRecord** out);
int lay_run_at_position(ZkEngineContext* ctx, ZkFlowRecord* flow, ContentNode* run, int32_t line_number,
                        ContentNode** out);
int lay_lines_extent_remaining(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t first_line, int32_t first_offset,
                               int32_t last_line, int32_t last_offset, int32_t total, int32_t* out);

// ------------------------------------------------ composition state and styles

CompositionState* lay_compstate_alloc(ZkEngineContext* ctx);
int lay_compstate_init(ZkEngineContext* ctx, CompositionState* state);
int lay_compstate_free(ZkEngineContext* ctx, CompositionState* state);
int lay_style_push(ZkEngineContext* ctx, CompositionState* state, const StyleState* style, StyleState** out_top);
StyleState* lay_style_top(CompositionState* state);
int lay_style_init(ZkEngineContext* ctx, StyleState* style, int16_t measure, int16_t start_margin, int16_t end_margin,
                   int16_t first_indent, int16_t metric_e, int32_t line_counter, const FontRecord* font_template,
                   uint8_t mode_a, uint8_t mode_b);
int lay_style_copy(StyleState* dst, const StyleState* src);
int lay_style_copy_position(StyleState* dst, const StyleState* src);
int lay_style_release_refs(ZkEngineContext* ctx, StyleState* style);
int16_t lay_style_first_indent(ZkEngineContext* ctx, const StyleState* style);
int lay_font_equal(ZkEngineContext* ctx, const void* key, const void* entry);
FontRecord* lay_font_acquire(ZkEngineContext* ctx, ZkList* list, const FontRecord* font_template);
int lay_font_release(ZkEngineContext* ctx, ZkList* list, FontRecord* font);
// Gives a new run the style's font, without the underline (0x0001) it must
// not repeat and, inside a container that decorates already, without the
// decorations 0x0800, 0x1000, 0x2000; scratch holds the adjusted copy.
int lay_font_assign(ZkEngineContext* ctx, DocumentRecord* document, FontRecord* scratch, const FontRecord* base,
                    const FontRecord* container_font, ContentNode* run);

// ------------------------------------------------ paragraph layout cache

// The entry of (owner, index), made on first use; index -1 gives 0 and
// null.
int lay_para_cache_get(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* owner, int32_t index,
                       ZkParaCacheEntry** out);
int lay_para_layout_compare(ZkEngineContext* ctx, const void* key, const void* entry);
int lay_para_cache_age(ZkEngineContext* ctx, ZkList* cache);
int lay_para_cache_drop_flow(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* owner);
int lay_para_cache_free(ZkEngineContext* ctx, ZkList* cache);

// ------------------------------------------------ MIME types, rule sets, 16-bit strings

int lay_mime_is_renderable(void* any, const char* mime, uint32_t* out);
int lay_strtriple_init(RuleSetRecord* record);
int lay_strpair3_init(RuleAdditions* record);
int lay_strtriple_free(ZkEngineContext* ctx, RuleSetRecord* record);
int lay_strpair3_free(ZkEngineContext* ctx, RuleAdditions* record);
int lay_wstr_append_sjis(ZkEngineContext* ctx, const uint8_t* bytes, uint32_t length, uint16_t** io_array,
                         uint32_t* io_count);
int lay_wstr_append_mb(ZkEngineContext* ctx, const char* string, uint8_t encoding, uint16_t** io_array,
                       uint32_t* io_count);
int lay_wstr_append_wide(ZkEngineContext* ctx, const uint16_t* chars, uint32_t count, uint16_t** io_array,
                         uint32_t* io_count);
int lay_wstr_set(ZkEngineContext* ctx, const uint16_t* chars, uint32_t count, uint16_t** io_string,
                 uint32_t* out_count);
int lay_wstr_assign(ZkEngineContext* ctx, const uint16_t* chars, uint32_t count, uint16_t** io_string,
                    uint32_t* out_count);

// ------------------------------------------------ navigation, buffer and entry records

int lay_navrec_init(NavRecord* record);
int lay_navrec_free(ZkEngineContext* ctx, NavRecord* record);
// Reads the last navigation entry of the book behind a content handle.
int lay_navrec_load(ZkEngineContext* ctx, NavRecord* record, int32_t handle);
BufferRecord* lay_buf_alloc(ZkEngineContext* ctx);
BufferRecord* lay_buf_alloc_b(ZkEngineContext* ctx);
int lay_buf_init(BufferRecord* record);
// Frees the data and clears size and used.
int lay_buf_clear(ZkEngineContext* ctx, BufferRecord* record);
int lay_buf_free(ZkEngineContext* ctx, BufferRecord* record);
Entry16* lay_entry16_alloc(ZkEngineContext* ctx);
int lay_entry16_init(Entry16* record);
int lay_entry16_free(ZkEngineContext* ctx, Entry16* record);
int lay_doc_places_init(ZkEngineContext* ctx, ZkPtrArray** list);
int lay_doc_places_free(ZkEngineContext* ctx, ZkPtrArray* list);

// ------------------------------------------------ hooks and context counters

void lay_hook_empty_a();
void lay_hook_empty_b();
void lay_hook_empty_c();
void lay_hook_empty_d();
void lay_hook_empty_e();
void lay_hook_empty_f();
void lay_hook_empty_g();
void lay_hook_empty_h();
void lay_hook_empty_i();
void lay_reset_view_counters(ZkEngineContext* ctx);

// ------------------------------------------------ regions

RegionRecord* lay_region_alloc(ZkEngineContext* ctx);
int lay_region_init(ZkEngineContext* ctx, RegionRecord* record);
int lay_region_init_alt(RegionRecord* record);
int lay_region_discard(ZkEngineContext* ctx, RegionRecord* record);
TextRegionRecord* lay_text_region_alloc(ZkEngineContext* ctx);
int lay_text_region_init(ZkEngineContext* ctx, TextRegionRecord* record);
int lay_text_region_clear(ZkEngineContext* ctx, TextRegionRecord* record);
int lay_text_region_free(ZkEngineContext* ctx, TextRegionRecord* record);
RegionTable* lay_region_table_alloc(ZkEngineContext* ctx);
// Frees the table's records (text regions with their colours) and the table.
int lay_region_table_free(ZkEngineContext* ctx, RegionTable* table);
// Frees a fixed-layout table's regions and the table.
int lay_layout_free(ZkEngineContext* ctx, ZkLayoutTable* layout);
int lay_region_at_point(ZkEngineContext* ctx, const ZkFlowRecord* flow, uint32_t point, int32_t* out_index);
int lay_region_find_by_kind(ZkEngineContext* ctx, const ZkFlowRecord* flow, uint8_t kind, uint32_t* out);

// The gap after a run: 1 for an object run placed inline, else the
// section item's character spacing; -255 (bit 0x8000 set) without an item
// or for a negative spacing.
int16_t lay_run_gap(SectionItem* item, ContentNode* run, uint32_t writing_flags);

// Neighbour tests of the run drawing: 1 when the pair is drawn as one span.
using LayRunPairTest = int (*)(const ContentNode* run, const ContentNode* neighbour);
int lay_runs_any_float(const ContentNode* run, const ContentNode* neighbour);
int lay_runs_same_owner(const ContentNode* run, const ContentNode* neighbour);
int lay_runs_joinable(const ContentNode* run, const ContentNode* neighbour);
int lay_runs_joinable_text(const ContentNode* run, const ContentNode* neighbour);
int lay_run_kind_joins(const ContentNode* run, const ContentNode* neighbour);
// Largest cross extent / advance of a run array (0 when empty).
int lay_runs_max_height(const ZkPtrArray* runs, int16_t* out);
int lay_runs_max_advance(const ZkPtrArray* runs, int16_t* out);
// Block offsets from the tallest run (half of it in vertical writing) and
// inline positions from the widest, each plus the run's baseline shift.
int lay_runs_set_baseline(ZkPtrArray* runs, uint32_t writing_flags);
int lay_runs_set_inline(ZkPtrArray* runs);
// Inline end of the last ruby reading of a list, from its measure start.
int lay_line_ruby_end(const RunList* list, int32_t* out);
// A run's inline and block span; a neighbour the test joins it to makes the
// span start at the neighbour's end, covering the gap.
int lay_run_span(ZkEngineContext* ctx, const ContentNode* run, const ContentNode* neighbour, int32_t block_origin,
                 LayRunPairTest test, int32_t* out_inline_start, int32_t* out_inline_end, int32_t* out_block_start,
                 int32_t* out_block_end);
int lay_run_span_neighbour(const ContentNode* run, uint32_t packed_position, const ContentNode* neighbour,
                           int32_t neighbour_start, LayRunPairTest test, int32_t* out_inline_start,
                           int32_t* out_inline_end, int32_t* out_block_start, int32_t* out_block_end);
// Bit 0x01 when the run's character class is Latin, 0x02 when the
// neighbour's is; the out flags are 1 in vertical writing for each run
// that was classified.
int lay_run_pair_spacing(ZkEngineContext* ctx, const ContentNode* run, const ContentNode* neighbour,
                         int32_t* out_run_flag, int32_t* out_neighbour_flag);
// A run's span from an explicit position, joined to the neighbour unless
// just one of the two is Latin, then widened to the limits (0x7FFF and
// 0x8000: none).
int lay_run_span_at(ZkEngineContext* ctx, const ContentNode* run, uint32_t packed_position,
                    const ContentNode* neighbour, int32_t neighbour_start, int32_t limit_start, int32_t limit_end,
                    LayRunPairTest test, int32_t* out_inline_start, int32_t* out_inline_end, int32_t* out_block_start,
                    int32_t* out_block_end);
// Lays a line holding one object run into a box, centred.
int lay_line_single_object(ZkEngineContext* ctx, LineRecord* line, ResourceRef* resource, int16_t box_width,
                           int16_t box_height, uint32_t writing_flags);

// 1 when both runs are tied (two text runs never are); -255 for a null run.
int lay_runs_tied(const RunList* list, const ContentNode* a, const ContentNode* b);
// 1 in out_flag when the last run ends past measure_end.
int lay_line_overflows(const RunList* list, int32_t* out_flag);
// Objects inside a run (groups summed); -1 for a missing child.
int32_t lay_node_count_objects(const ContentNode* run);
int lay_line_text_last(LineRecord* line);
// Line height and depth from the runs (floats left out), then block offsets.
int lay_line_vertical_metrics(ZkEngineContext* ctx, RunList* list);
// The line-height rule: the target extent for a mode (-1 for mode 0), and
// the spacing that brings a line up to it.
int lay_line_height_target(uint8_t mode, int16_t per_mille, int16_t fixed_height, int16_t natural_height,
                           int16_t content_height, int32_t* out_target);
int lay_line_fit_height(ZkEngineContext* ctx, LineRecord* line, int32_t target);
// Block room ruby needs above / below a line, when the layout flags
// reserve it (0x02/0x10 above, 0x04/0x20 below).
int lay_line_ruby_space_before(ZkEngineContext* ctx, const DocumentRecord* doc, const LineRecord* line,
                               int32_t* out);
int lay_line_ruby_space_after(ZkEngineContext* ctx, const DocumentRecord* doc, const LineRecord* line,
                              int32_t* out);
// Widens the spacing after a line that starts with a float taller than it,
// once the next line without a float follows.
int lay_line_after_object_line(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* line);
// The object bits of a line's flags (0x08, 0x20, 0x40, 0x80, 0x100 and the
// inline object's alignment 0x200..0x800) and page flag 0x04, from its runs.
int lay_line_update_object_flags(LineRecord* line);
// The block range a line's glyphs ink (objects and spacers left out);
// an empty line inks its whole extent when it ends a paragraph, else none.
int lay_line_ink_range(ZkEngineContext* ctx, ZkFlowRecord* flow, LineRecord* line);
// Block offsets of a finished line's runs from its depth, objects aligned
// by their placement bits (0x04 bottom, 0x10 raised by the text ascent
// when the line has aligned objects), and the height that covers them.
int lay_line_block_metrics(ZkEngineContext* ctx, RunList* list, uint32_t writing_flags);
// Inline alignment of a finished line by its run list's alignment mode.
int lay_line_align(ZkEngineContext* ctx, LineRecord* line);
// Stretches a finished line so that its last unit ends at measure_end,
// when its alignment mode asks for it (next null: the flow's last line).
int lay_line_justify(ZkEngineContext* ctx, RunList* list, const RunList* previous, const RunList* next);
// Justifies every line of the paragraph that ends with the line at
// last_index, in order, each with its neighbours.
int lay_lines_justify_paragraph(ZkEngineContext* ctx, ZkPtrArray* lines, uint32_t last_index);
// Collapses a space at the start or end of a line that stands between two
// tied text runs across the line break; the other runs follow by the
// line's alignment.
int lay_line_trim_spaces(RunList* list, const RunList* previous, const RunList* next);

// Ordinary book text into the flow's lines: up to 1,023 bytes go to the
// piece builder at once, longer text in pieces cut where a line may break.
// The first failure of a piece is returned.
int lay_text_append(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, const uint8_t* data, int32_t length,
                    int32_t style_word, int32_t base_pos);
// Places member index of a group: after the previous member inline, and
// above the group (flag 0x02) or below it with a one-unit gap in vertical
// writing.
int lay_member_offsets(ZkEngineContext* ctx, ContentNode* run, uint32_t flags, ContentNode* group, int32_t index);
// The single-line result of an external-character definition: the
// stream's trailing values and the composed line.
struct EcharResult {
  int32_t first;
  int32_t second;
  int16_t third;
  RunList runs;
};
// Composes an external-character definition stream (docs/engine-formats.md)
// into the result's single line of run_len units: alternative texts, the
// geta mark when nothing was produced, an ellipsis when cut; the stream's
// trailing values into first, second (none for kind_code 353) and third.
// -255 for a malformed or truncated stream or records nested past 8.
int lay_echar_stream_compose(ZkEngineContext* ctx, uint32_t mode, const uint8_t* stream, int64_t size,
                             FontRecord* font, int16_t run_len, int16_t height, int32_t run_pos, EcharResult* result,
                             int32_t kind_code);
// Clears a result and readies its line (-252 for none); frees the line's
// runs (-255 when that fails or for none).
int lay_echar_result_init(ZkEngineContext* ctx, EcharResult* result);
int lay_echar_result_free(ZkEngineContext* ctx, EcharResult* result);
// Where the piece of a long text that begins at start ends: after the first
// character that brings it to 1,025 bytes or more at a break place.
int64_t lay_text_piece_end(const DocumentRecord* doc, const ZkFlowRecord* flow, const uint8_t* data, int64_t length,
                           int64_t start);
// The inline room past a column's end that hanging characters may use.
int lay_objplace_hang_room(ZkEngineContext* ctx, SectionItem* item, void* placement, int32_t* out_room);

// ------------------------------------------------ line-break rules between lines

// One rule pass on a finished line: hanging, line-start and line-end
// prohibition against its neighbours, then the overflow split; at most 20
// passes per line. removed = 1 when the line was emptied and taken out.
int lay_line_apply_break_rules(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* line,
                               uint32_t writing);
int lay_line_rule_pass(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* line,
                       uint32_t writing, int* removed);
// The last 2 - keep units of a run list as single-character runs.
int lay_runs_split_tail(ZkEngineContext* ctx, ZkFlowRecord* flow, RunList* list, int32_t keep, uint32_t writing);
// How far the host's cell of a run's last character reaches past the run's
// end: a narrow letter is drawn in at least the font's half width.
int32_t lay_cell_overhang(const ContentNode* run);
// The same for one character of the given advance in the given font.
int32_t lay_cell_overhang_of(uint32_t code, int32_t advance, const FontRecord* font);
// A measured character run at a place; narrow_override 1 / -1 forces the
// narrow class, 0 takes it from the document.
int lay_char_run_new(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t text_pos, int32_t length, int16_t inline_pos,
                     int16_t block_offset, void* owner, uint16_t code, FontRecord* font, ContentNode** out,
                     uint32_t writing, int32_t rotate, int32_t narrow_override);
// Moves the tail of from to the start of to where the rules allow a break.
int lay_line_push_out(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* to, LineRecord* from,
                      int32_t rules, int32_t tied);
// Inserts a run in front of a line's text; what no longer fits moves on.
int lay_line_prepend_run(ZkEngineContext* ctx, ZkPtrArray* lines, LineRecord* line, ContentNode* run,
                         StyleState* style);
// Moves the run at index of from to the end of to; the following lines'
// first runs move up while they fit.
int lay_line_pull_in(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* from, LineRecord* to,
                     ContentNode* run, int32_t index, int32_t rules);

// ------------------------------------------------ finishing lines

// Spacing, line height, block metrics, alignment, floats, one rule pass,
// text and ink ranges; a paragraph's last line justifies its paragraph.
// runs is the line's own run list (or null).
int lay_line_finish(ZkEngineContext* ctx, ZkFlowRecord* flow, LineRecord* line, RunList* runs, ZkPtrArray* lines,
                    uint32_t writing);
int lay_line_set_spacing(ZkEngineContext* ctx, LineRecord* line, int32_t setting);
// The height of a line without runs from the style's font, scaled per mille.
int lay_line_empty_height(ZkEngineContext* ctx, ZkFlowRecord* flow, LineRecord* line);
int lay_line_text_range(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* line);
int lay_line_has_attribute(const LineRecord* line, uint32_t writing, int32_t* out);

// ------------------------------------------------ single-line text

// A short UTF-8 text on one free-standing line in a font; a text that does
// not fit is cut and ends with one ellipsis. -17 when a run cannot be made.
int lay_text_single_line(ZkEngineContext* ctx, const uint8_t* text, int32_t length, FontRecord* font, int16_t height,
                         int16_t start_pen, int16_t measure_end, RunList* list, uint32_t writing);
// Every character as a run while it fits (overflow = 1 once one did not);
// the second form shows external characters by their glyph or the geta mark.
int lay_text_add_plain(ZkEngineContext* ctx, const uint8_t* text, int32_t length, FontRecord* font, RunList* list,
                       int32_t* out_overflow, uint32_t writing);
int lay_text_add_with_external(ZkEngineContext* ctx, const uint8_t* text, int32_t length, FontRecord* font,
                               RunList* list, int32_t* out_overflow, uint32_t writing);
// One external character by its glyph in the named sets: outcome 1 when
// no set holds it (added = 0, the caller shows the geta mark), 2 when its
// run was made: added = 1 when it fitted, else overflow = 1.
int lay_external_char_add(ZkEngineContext* ctx, const char* name, uint16_t code, FontRecord* font,
                          int32_t* out_added, RunList* list, int32_t* out_overflow, uint32_t writing,
                          int32_t* out_outcome);
// The run of an external character of a resolution kind, in the style's
// font under the set's name: a character run for kEcharAsCharacter, else
// the glyph's object run. fits = 1 and run = the run when it was placed;
// a run that does not fit is freed.
inline constexpr int32_t kEcharAsCharacter = 6;
int lay_external_char_run(ZkEngineContext* ctx, int32_t kind, const char* name, uint16_t code, FontRecord* font,
                          RunList* list, int32_t* out_fits, ContentNode** out_run, uint32_t writing);
// One character measured and placed at the pen when it fits, else overflow.
int lay_line_offer_char(ZkEngineContext* ctx, uint16_t code, int32_t text_pos, int32_t length, FontRecord* font,
                        RunList* list, int32_t* out_overflow, uint32_t writing);
// Ends a line with an ellipsis, dropping runs from the end until it fits;
// a line already ended so is left alone.
int lay_line_truncate_ellipsis(ZkEngineContext* ctx, FontRecord* font, RunList* list, uint32_t writing);
// The page box of a single text line (points packed inline low, block high).
int lay_text_line_box(ZkEngineContext* ctx, const SectionItem* item, const RunList* list, int16_t top,
                      int32_t* out_top_left, int32_t* out_bottom_right);

// ------------------------------------------------ character entries

// Decodes the character at *io_offset of a piece (length bytes) into a
// character run of the style (none for CR and LF; a tab or space is written
// back as a space); the apostrophe rule makes ' before a digit U+2019.
int lay_piece_scan(ZkEngineContext* ctx, ZkFlowRecord* flow, StyleState* style, uint8_t* data, int64_t length,
                   int64_t* io_offset, int32_t base_pos, ContentNode** out_run, uint16_t* out_code, int32_t* out_len,
                   int32_t apostrophe_rule);
// Characters into the style's container group: one after another inline,
// stacked in the block direction, or as the ruby reading of a ruby group.
// A container that would pass 32,767 units ends the entry with -255.
int lay_text_add_chars(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, const uint8_t* data, int32_t len,
                       uint32_t mode, int32_t base_pos);
int lay_text_add_scanned(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, const uint8_t* data,
                         int32_t len, uint32_t mode, int32_t base_pos);
int lay_text_add_collapsed(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, const uint8_t* data,
                           int32_t len, uint32_t mode, int32_t base_pos);
// One character given by its code, attached to the container or placed in
// the current line.
int lay_text_add_code(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, uint32_t mode, int32_t base_pos,
                      int32_t len, uint16_t code, int32_t mark);
// An inline object the markup layer makes from its name and attributes,
// attached to the container or placed in the current line like a code.
int lay_text_add_object(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, int32_t base_pos, int32_t len,
                        const uint8_t* name, int32_t name_len, const char** attributes, int32_t kind);
// Attaches a finished run to the style's container by its entry flags.
int lay_node_close_child(ZkEngineContext* ctx, ContentNode* run, StyleState* style, uint32_t close_mode,
                         uint32_t mode);
// A group's baseline from its lowest child, then placed in the line; a
// ruby group at its widest, cut between base characters when it is longer
// than a whole line.
int lay_group_min_block(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, StyleState* style,
                        ContentNode* group, uint32_t mode);
// Places a character, object or group run at the pen of the style's
// current line; a full line is finished and a new one opened first. On
// failure the run is not attached (the caller frees it).
int lay_run_place(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, StyleState* style, ContentNode* run,
                  uint32_t writing);

// ------------------------------------------------ hit tests

// The run under a packed point (inline low, block high) of a line whose
// top is line_top; null above the line or below its extent (unless it
// holds a float).
int lay_line_run_at_point(ZkEngineContext* ctx, const LineRecord* line, int32_t a, int32_t b, int32_t line_top,
                          uint32_t packed_point, ContentNode** out);
// The box (left, top, right, bottom; 0x8000 unset) of the run under a point
// in line coordinates, from start_run on; found = 1 when there is one.
int lay_line_hit_run(ZkEngineContext* ctx, const LineRecord* line, uint32_t point, const ContentNode* start_run,
                     int32_t mode, int16_t* out_box, int32_t* out_found);
// Walks a line's runs from start_run (forward or backward) until one holds
// the point: outcome 0 none, 1 the start run (or any without a start run),
// 3 another run.
int lay_line_visit_runs(ZkEngineContext* ctx, const LineRecord* line, uint32_t point, const ContentNode* start_run,
                        int32_t value, int16_t* box, int32_t forward, int16_t* box2, int32_t* out_outcome);
// 0 when the neighbour's decoration continues past its end unit, else 1;
// 0 for spacers and media, -255 for a text run without characters.
int lay_run_decoration_ends(const ContentNode* run, const ContentNode* neighbour);
// An object run (kind 4, or 10 for media) of a resource (one counted
// reference of its own), its placement bits and extents; -17 when it cannot
// be made. The animation form adds its frames' delays in order.
int lay_object_run_new(ZkEngineContext* ctx, int32_t kind, ResourceRef* resource, uint8_t placement, int16_t advance,
                       int16_t height, int32_t text_pos, ContentNode** out);
int lay_animation_run_new(ZkEngineContext* ctx, ResourceRef* first_frame, uint8_t placement, int16_t advance,
                          int16_t height, int32_t text_pos, const int32_t* delays_ms, int32_t frames,
                          ContentNode** out);
// The line behind a line whose float continues: the next line when it has
// no float or inline object, else (create) a new line inserted behind; a
// continuation of the same resource found there is removed first (without
// create an emptied line with lines behind it goes).
int lay_float_next_line(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, StyleState* style,
                        LineRecord* line, const ResourceRef* resource, LineRecord** out_next, uint32_t writing,
                        int32_t create);
// Removes a float continuation from index 0 of a line and gives its room
// back; the float itself (nothing consumed yet) stays. The line's share
// count drops when no run is left outside the continuation's page record
// of the flow (none given: the count stays).
int lay_float_remove_continuation(ZkEngineContext* ctx, const DocumentRecord* doc, ZkFlowRecord* flow,
                                  LineRecord* line, int32_t* out_text_pos);

// ------------------------------------------------ object placement

// One rectangle a page offers to a flow's lines (logical coordinates).
struct RegionBox {
  int16_t inline_origin;
  int16_t block_origin;
  int16_t inline_size;
  int16_t block_size;
  int16_t phase;  // block offset of the first line, keeping the page's boxes on one line grid
};

// The rule drawn between columns.
struct ColumnRule {
  int32_t enabled;
  uint8_t alignment;  // ' ' block start, '@' block end, other centred
  uint8_t* colour;    // three bytes, owned; null = colour 0
  int32_t length;
  int32_t thickness;
  ResourceRef* image;  // tiled along the rule, released through the document's resource list
};

// One region box filled with consecutive composed lines.
struct PlacementEntry {
  int32_t index;
  int32_t sequence;
  int32_t box;
  int16_t inline_size;
  int16_t block_size;
  int16_t room;
  int32_t first_line;  // INT32_MIN unset
  int32_t last_line;
  int32_t closed;
  int32_t no_more_objects;
  int32_t direction;   // 1 appended (forwards), 0 prepended
  ZkPtrArray lines;    // LineRecord, owned by the flow's line array
  int32_t fill_flag;   // 1 ahead of a forced page start, 0 behind a forced page end
};

inline constexpr int32_t kPlaceNone = 0xFFFF;

// How a flow's lines are laid out over the region boxes of a page; the
// entries cycle through the boxes, one cycle being one page.
struct ObjectPlacement {
  int32_t kind;  // 1 single area (possibly columns), 0 several areas
  int16_t line_pitch;
  ZkPtrArray entries;  // PlacementEntry
  int16_t gap;
  int16_t column_size;
  int16_t column_length;
  int32_t box_count;
  ZkPtrArray boxes;  // RegionBox
  int32_t first_paragraph;  // kPlaceNone: none placed
  int32_t last_paragraph;
  ColumnRule* rule;
  int32_t first_entry_box;  // -1 no entries
  int32_t last_entry_box;
  int16_t half_extent;
  int32_t keep_page_flags;
  int16_t base_spacing_before;
  int16_t base_spacing_after;
};

ObjectPlacement* lay_objplace_alloc(ZkEngineContext* ctx);
int lay_objplace_init(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                      ObjectPlacement* placement);
// Empties and frees the placement (what lay_objplace_clear does).
int lay_objplace_release(ZkEngineContext* ctx, DocumentRecord* document, ObjectPlacement* placement);
int lay_objplace_entries_clear(ZkEngineContext* ctx, ObjectPlacement* placement);
PlacementEntry* lay_placement_entry_alloc(ZkEngineContext* ctx);
int lay_placement_entry_init(ZkEngineContext* ctx, PlacementEntry* entry, int32_t sequence, int32_t box,
                             int16_t inline_size, int16_t block_size, int16_t phase);
int lay_placement_entry_free(ZkEngineContext* ctx, PlacementEntry* entry);
RegionBox* lay_region_box_alloc(ZkEngineContext* ctx);
int lay_region_box_init(RegionBox* box, int16_t inline_origin, int16_t block_origin, int16_t inline_size,
                        int16_t block_size, int16_t phase);
ColumnRule* lay_column_rule_alloc(ZkEngineContext* ctx);
int lay_column_rule_init(ColumnRule* rule);
int lay_column_rule_free(ZkEngineContext* ctx, DocumentRecord* document, ColumnRule* rule);

// Region boxes: the page area split into columns, a two-page view, or the
// text regions of the flow's region table.
int lay_objplace_compose(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                         ObjectPlacement* placement);
int lay_objplace_columns(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                         ObjectPlacement* placement, int32_t origin_inline, int32_t origin_block, int32_t inline_size,
                         int32_t block_size);

// Placing composed lines into entries.
int lay_objplace_new_entry(ZkEngineContext* ctx, ObjectPlacement* placement, int32_t forwards);
int lay_objplace_reset(ZkEngineContext* ctx, ZkFlowRecord* flow, ObjectPlacement* placement);
int lay_objplace_place_lines(ZkEngineContext* ctx, ZkFlowRecord* flow, ObjectPlacement* placement, int32_t first,
                             int32_t last, int32_t forwards, int32_t* out_consumed);
int lay_objplace_place_paragraph(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t paragraph, int32_t direction,
                                 int32_t* out_consumed);
int lay_objplace_place_range(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                             ObjectPlacement* placement, int32_t first, int32_t last, int32_t forwards,
                             int32_t* out_consumed);
int lay_objplace_replace_from(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, int32_t line,
                              int32_t forwards, int32_t* out_consumed);

// Removing placed lines and asking the placement.
int lay_objplace_unplace_line(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t line, int32_t from_end,
                              int32_t* out_removed);
int lay_objplace_unplace_block(ZkEngineContext* ctx, ZkFlowRecord* flow, BlockRecord* block);
int lay_objplace_find_range(ZkEngineContext* ctx, const ObjectPlacement* placement, int32_t line, int32_t* out_found,
                            int32_t* out_index);
int lay_objplace_line_at(ZkEngineContext* ctx, const ObjectPlacement* placement, int32_t line, RegionBox* out_box);
int lay_region_index_by_id(ZkEngineContext* ctx, const ObjectPlacement* placement, int32_t sequence,
                           int32_t* out_index);
int lay_item_cached_anchor(ZkEngineContext* ctx, const SectionItem* item, const ObjectPlacement* placement,
                           int32_t* out_sequence);
int lay_item_last_sequence(ZkEngineContext* ctx, const SectionItem* item, const ObjectPlacement* placement,
                           int32_t* out_sequence);
int lay_objplace_box_at_point(ZkEngineContext* ctx, DocumentRecord* document, uint32_t point, int32_t* out_box,
                              uint32_t* out_origin, int32_t* out_found);
int lay_objplace_measure(ZkEngineContext* ctx, ZkFlowRecord* flow, const ObjectPlacement* placement, int32_t line,
                         int32_t* out_inline, int32_t* out_block, int32_t forwards);
int lay_objplace_measure_position(ZkEngineContext* ctx, const ObjectPlacement* placement,
                                  const TextPosition* position, int32_t* out_inline, int32_t* out_block,
                                  ZkFlowRecord* flow);
int lay_objplace_object_limit(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t object_kind, int32_t* io_size);
// Fixed-view mode only (else -1): the first line of the page holding a line;
// a page that starts on a forced page start is placed again from there.
int lay_objplace_line_of(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                         ObjectPlacement* placement, int32_t* out_first, int32_t line);
// The first entry of the displayed page whose lines hold a run (unset when none).
int lay_objplace_region_lookup(ZkEngineContext* ctx, const SectionItem* item, ZkFlowRecord* flow,
                               const ObjectPlacement* placement, const void* run, int32_t* out_entry);
// The hang room of a placement (what lay_objplace_hang_room answers).
int lay_objplace_hang_room_of(ZkEngineContext* ctx, const SectionItem* item, const ObjectPlacement* placement,
                              int32_t* out_room);

// The rule between columns from the flow's region table.
int lay_objplace_rule_get(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, ColumnRule* rule);

// Line-array maintenance.
int lay_para_of_line(const void* any, const ZkFlowRecord* flow, int32_t number, int32_t forward, int32_t* out);
int lay_lines_move(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, uint32_t from, uint32_t to);
int lay_lines_three_check(ZkEngineContext* ctx, ZkPtrArray* lines);
int lay_flow_scan_blocks(ZkEngineContext* ctx, ZkFlowRecord* flow);
// Object lines fitted again after a change of the page or region size;
// a fitted size equal to the current one leaves the object alone.
int lay_lines_refit_objects(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines);

// ------------------------------------------------ plain-text flows

// The source of a plain-text flow is the base's file reader: its window,
// read offset, segment and ruby cursors.
using PlainTextSource = ZkFileReader;

// A small record of the plain-text composer.
struct PlainTextMark {
  int16_t kind;   // 0
  int32_t limit;  // 2147483647
  int32_t count;  // 0
};

// What a synthetic element of a plain-text line carries to its handlers.
struct PlainElementContext {
  ZkFlowRecord* flow;
  ZkPtrArray* lines;
  int32_t base_pos;
  void* element;
  int32_t counters[3];
};

// A source line longer than this is composed in pieces cut at a character start.
inline constexpr uint32_t kPlainPieceMax = 4u << 20;

int lay_plain_compose_line(ZkEngineContext* ctx, PlainTextSource* source, ZkFlowRecord* flow, ZkPtrArray* lines,
                           uint32_t mode);
// Moves pos to the start of the source line holding offset; second = that start.
int lay_plain_line_start(ZkEngineContext* ctx, PlainTextSource* source, int32_t offset, int32_t* out_start);
int lay_plain_load_window(ZkEngineContext* ctx, PlainTextSource* source, int32_t offset);
int lay_plain_measure_segment(ZkEngineContext* ctx, PlainTextSource* source);
// 0 ordinary, 1 base mark, 2 opening mark, 3 closing mark; -1 without settings.
int lay_plain_ruby_mark(ZkEngineContext* ctx, uint16_t code);
// Whether the current document reads bracket ruby in plain text now.
bool lay_plain_notation_on(ZkEngineContext* ctx);
// A Shift_JIS code that an unmarked ruby base may be made of (a kanji or an
// iteration mark).
bool lay_plain_is_kanji(uint16_t code);
int lay_plain_source_free(ZkEngineContext* ctx, PlainTextSource* source);
int lay_plain_element_begin(ZkEngineContext* ctx, void** out_element, PlainElementContext* context, ZkFlowRecord* flow,
                            ZkPtrArray* lines, int32_t base_pos);
PlainTextMark* lay_plain_mark_alloc(ZkEngineContext* ctx);
int lay_plain_mark_init(PlainTextMark* mark);
// The flow's built-in start-forbidden, end-forbidden and hanging sets, once.
int lay_rules_build_builtin(ZkEngineContext* ctx, ZkFlowRecord* flow);
// The built-in set as Shift_JIS text (ASCII as single bytes): 0 the
// start-forbidden, 1 the end-forbidden, 2 the hanging characters; null and
// 0 for another number.
const char* lay_rules_builtin_sjis(int which, uint32_t* length);
// The source size as the composer sees it (an empty file reads as one LF).
int32_t lay_plain_size(const PlainTextSource* source);

// ------------------------------------------------ plain-text search

// 1 when a two-byte character starts at index, 0 a single-byte one, 2 the
// second byte of a two-byte character.
int lay_sjis_byte_kind(const uint8_t* data, int32_t index);
// Compares a key character with a source character: 0 with out_equal, non-zero on failure.
using PlainSearchCompare = int (*)(int32_t op, const uint8_t* key_char, int32_t key_len, const uint8_t* source_char,
                                   int32_t source_len, int32_t* out_equal, int32_t reserved);
// What the text search lends a plain-text search (null: bytes compared).
struct PlainSearchState {
  PlainSearchCompare compare;
};
// The first match at or after start (forwards) or the last one beginning at
// or before it (backwards) of a NUL-terminated Shift_JIS key; -1 none. With
// flag 0x10 a match cut by the source's end (start) is partial, and the
// previous search's partial count in io_matched is examined again.
int lay_plain_search_forward(ZkEngineContext* ctx, const PlainSearchState* search, PlainTextSource* source,
                             const uint8_t* key, int32_t start, int32_t* out_pos, uint32_t flags,
                             int32_t* out_partial, int32_t* io_matched);
int lay_plain_search_backward(ZkEngineContext* ctx, const PlainSearchState* search, PlainTextSource* source,
                              const uint8_t* key, int32_t start, int32_t* out_pos, uint32_t flags,
                              int32_t* out_partial, int32_t* io_matched);
// The match of the key that begins at pos, as the page shows it: the last
// source byte it covers (ruby marks and readings inside it included) and
// the shown characters it covers (at most room - 1 bytes, NUL-terminated);
// -255 when no match begins there.
int lay_plain_match_at(ZkEngineContext* ctx, const PlainSearchState* search, PlainTextSource* source,
                       const uint8_t* key, int32_t pos, int32_t* out_last, uint8_t* shown, int32_t room,
                       int32_t* out_shown);
// The characters between source bytes from and to as the page shows them:
// the line text (with ruby notation on, its marks and readings left out),
// one LF for each line end; the first `most` of them, or with tail the
// last, as Shift_JIS in shown (at most room - 1 bytes, NUL-terminated).
int lay_plain_shown_between(ZkEngineContext* ctx, PlainTextSource* source, int32_t from, int32_t to, int32_t most,
                            int32_t tail, uint8_t* shown, int32_t room, int32_t* out_shown);

// ------------------------------------------------ composing flows on demand

// Prepares the flow (composition state, first style of the given measure)
// and composes backwards from the start of what is composed until budget
// block units are filled.
int lay_flow_begin_compose(ZkEngineContext* ctx, uint32_t mode, ZkFlowRecord* flow, void* reserved, int32_t measure,
                           int32_t budget, void* arg);
// Composes the paragraph (plain text: the source line) holding a position:
// one more at either end of the composed range, else afresh; out_line is
// the line holding the position (or the one the Part names in its place).
int lay_flow_compose_to(ZkEngineContext* ctx, uint32_t mode, ZkFlowRecord* flow, int32_t position,
                        int32_t para_index, void* arg, LineRecord** out_line);
// Corners of the flow's first text region, else of the item's page.
int lay_flow_first_region_box(ZkEngineContext* ctx, ZkFlowRecord* flow, uint32_t* out_start, uint32_t* out_end);
// One source line from its start composed at the end (forwards) or the
// front of the flow's lines and placed; the extent it took and where the
// next source line begins.
int lay_plain_compose_unit(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t forwards,
                           int32_t* out_consumed, int32_t* out_next);
// One paragraph parsed into the flow's lines at the end (forwards) or the
// front and placed; the extent it took.
int lay_block_compose_at(ZkEngineContext* ctx, CompositionState* state, BlockRecord* block, int32_t forwards,
                         int32_t* out_used);
// The next source line after what is composed: 1 once the extent is used
// or the source ends, 0 when more may follow, or a failure.
int lay_plain_compose_forward(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t* io_extent);
// One more paragraph (source line) at the end or the front of what is
// composed: 1 when one was composed, 0 when the flow has none left there.
int lay_flow_compose_more(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t forwards);

// ------------------------------------------------ page boundaries

// Whether the lines from (line, offset) fill extent: full, the extent left,
// the index of the first line and of the one that overflowed.
int lay_page_fits(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t first_line, int32_t offset, int32_t extent,
                  int32_t* out_full, int32_t* io_remaining, int32_t* out_first_index, int32_t* out_overflow_index);
int lay_flow_ends_section(const ZkFlowRecord* flow, int32_t* out_flag);
int lay_page_object_start(const ZkFlowRecord* flow, int32_t line, int32_t* io_offset);
// Where the page that begins at (line, offset) ends, composing on as needed.
int lay_page_end(ZkEngineContext* ctx, void* content, ZkFlowRecord* flow, int32_t first_line, int32_t* io_offset,
                 void* region, int32_t extent, int32_t* out_end_line, int32_t* out_end_offset, int32_t* out_used,
                 int32_t item_index, int32_t object_start);
// The backward twin of lay_page_fits from (line, offset); offset -1 counts the whole line.
int lay_page_fits_before(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t line, int32_t offset, int32_t extent,
                         int32_t* out_full, int32_t* out_remaining, int32_t* out_overflow_index,
                         int32_t* out_first_index);
// Where the page that ends at (line, offset) begins (offset -1 or 0: the
// line's end; -1 may come back set in front of the line's blank tail).
int lay_page_start_before(ZkEngineContext* ctx, void* content, ZkFlowRecord* flow, int32_t line, int32_t* io_offset,
                          void* region, int32_t extent, int32_t* out_start_line, int32_t* out_start_offset,
                          int32_t* out_used, int32_t item_index);
// The offset inside the cut line q at which the previous page begins.
int lay_page_start_offset(ZkEngineContext* ctx, ZkFlowRecord* flow, const LineRecord* q, int32_t line_extent,
                          int32_t used_before, int32_t extent, int32_t* out_start_line, int32_t* out_offset,
                          int32_t* out_used, uint32_t writing, const LineRecord* previous, int32_t* io_offset,
                          const LineRecord* position);
// The page before a position and where it ends.
int lay_page_bounds(ZkEngineContext* ctx, void* content, ZkFlowRecord* flow, int32_t line, int32_t offset,
                    void* region, int32_t extent, int32_t* out_start_line, int32_t* out_start_offset,
                    int32_t* out_end_line, int32_t* out_end_offset, int32_t* out_used, int32_t item_index);
// Composes and bounds the page that begins with the line holding a text
// position (x: offset into that line, y: the page extent).
int lay_page_at_position(ZkEngineContext* ctx, void* content, ZkFlowRecord* flow, int32_t x, int32_t y,
                         int32_t position, int32_t* out_line, int32_t* out_offset, int32_t* out_end_line,
                         int32_t* out_end_offset, int32_t* out_used, int32_t item_index);
// ------------------------------------------------ resource references and the cache

// Kinds whose references have no natural size and no data of their own.
inline bool lay_kind_is_sizeless(uint8_t kind) { return (kind & 0x10) || (kind >= 9 && kind <= 14); }
// Packs a size: width low, height high.
inline uint32_t lay_pack_size(int32_t width, int32_t height) {
  return (static_cast<uint32_t>(width) & 0xFFFFu) | (static_cast<uint32_t>(height) & 0xFFFFu) << 16;
}

ResourceRef* lay_imageref_alloc(ZkEngineContext* ctx);
// The name pointer is stored, not copied; -255 for a null ref or name or a
// given ratio with a zero member.
int lay_imageref_init(ZkEngineContext* ctx, ResourceRef* ref, const char* name, uint8_t kind, const ZkRatio* ratio_a,
                      const ZkRatio* ratio_b, uint8_t flags, int32_t key_b);
// Null ratios mean 1:1.
ResourceRef* lay_imageref_create_scaled(ZkEngineContext* ctx, ZkList* list, const char* name, uint8_t kind,
                                        const ZkRatio* ratio_a, const ZkRatio* ratio_b, int32_t key_a, uint8_t flags,
                                        int32_t key_b);
// A packed display size over a packed natural size; out_new = 0 when made, 1 when reused.
ResourceRef* lay_imageref_create_sized(ZkEngineContext* ctx, ZkList* list, const char* name, uint8_t kind,
                                       uint32_t size, uint32_t natural_size, uint8_t info_a, uint8_t info_b,
                                       int32_t key_a, uint8_t flags, const ZkRatio* ratio_a, const ZkRatio* ratio_b,
                                       int32_t key_b, int search_first, int32_t* out_new);
int lay_imageref_create_fitted(ZkEngineContext* ctx, DocumentRecord* document, const char* name, uint8_t kind,
                               uint32_t size, int fit_mode, ResourceRef** out);
int lay_imageref_find_prefix(ZkEngineContext* ctx, ZkList* list, const char* name, ResourceRef** out);
// List-search comparisons (0 = equal).
int lay_imageref_equal(ZkEngineContext* ctx, const void* key, const void* entry);
int lay_imageref_equal_size(ZkEngineContext* ctx, const void* key, const void* entry);
int lay_imageref_equal_stored(ZkEngineContext* ctx, const void* key, const void* entry);
int lay_resource_retain(ResourceRef* ref);
int lay_resource_unref(ZkEngineContext* ctx, ResourceRef* ref, int32_t* out_freed);
// The natural (or stored) size, packed; -255 for kinds 3 and 5..8.
int lay_resource_size(ZkEngineContext* ctx, void* handle, ResourceRef* ref, uint32_t* out);
int lay_resource_age(ZkList* list);
int lay_resource_evict_upto(ZkEngineContext* ctx, ZkList* list, int32_t level, uint32_t* out);
int lay_resource_levels_reset(ZkEngineContext* ctx, SectionItem* item, ZkList* list, void* arg);
// Sets the level of a reference and of its base.
void lay_resource_mark(ResourceRef* ref, int16_t level);
int lay_fit_scale(uint32_t mode, uint32_t size, uint32_t box, int32_t* out_w, int32_t* out_h, int allow_enlarge);
int lay_scale_size(ZkEngineContext* ctx, uint32_t mode, uint32_t size, uint32_t ratio_word, int32_t* out_w,
                   int32_t* out_h, ZkRatio* out_ratio, int doubled);
// A scaled copy of a 16-bit bitmap (smooth = area averaging), or null.
BlendBuffer* lay_bitmap_scaled(ZkEngineContext* ctx, const BlendBuffer* source, int32_t width, int32_t height,
                               int smooth);
// The tRNS colour key of a PNG resource as a 5-6-5 value; -194 for a bad stream.
int lay_png_color_key(ZkEngineContext* ctx, ResourceRef* source, void* handle, uint32_t* out_found,
                      uint16_t* out_key);
// The same over bytes in memory.
int lay_png_color_key_bytes(const uint8_t* data, uint64_t size, uint32_t* out_found, uint16_t* out_key);
// Width and height of a kind-4 resource from its first 23 bytes.
int lay_header23_size(const uint8_t* data, uint64_t size, int32_t* out_w, int32_t* out_h);
// A glyph name "source#code[#variant#size]": 1 when it is one.
struct LayGlyphName {
  char source[257];
  uint32_t code;
  int32_t variant;  // -1 when not given
  int32_t size;     // -1 when not given
};
int lay_glyph_name_parse(const char* name, LayGlyphName* out);
int lay_hex_digit(int ch);
int lay_stub_zero(const void* any, int32_t* out);

// ------------------------------------------------ run-type handler tables

// Colour overrides of a run (1 = the style's colour) and of the base
// children (types 2, 5, 9) of a group or ruby group (-255 for other runs).
int lay_run_set_text_colour(void* run, int32_t colour);
int lay_run_set_back_colour(void* run, int32_t colour);
int lay_group_set_text_colour(void* group, int32_t colour);
int lay_group_set_back_colour(void* group, int32_t colour);
// Table A (text colour) and table B (background) over a run list's items.
int lay_runs_apply_table_a(ZkEngineContext* ctx, ZkPtrArray* runs, int32_t colour);
int lay_runs_apply_table_b(ZkEngineContext* ctx, ZkPtrArray* runs, int32_t colour);
// Level 3 for the resources a run shows (descending into groups).
int lay_run_mark_resources(const void* run);
// The displayed lines {first, last} of an item's composed flow.
int lay_lines_mark_resources(ZkEngineContext* ctx, void* reserved, SectionItem* item, const int32_t* range);
// The content handler of the item's kind: marks what the item displays.
int lay_item_content_mark(ZkEngineContext* ctx, SectionItem* item, void* arg);

// ------------------------------------------------ tiled images

// A tiled image read from its MIG header: the picture, its tiles and their
// scaled sizes, the grid of tile resources (built on first use) and the
// four values of every tile (its own two, then those of its shared entry).
struct TiledImage {
  char* name;
  int16_t width;
  int16_t height;
  int16_t scaled_width;
  int16_t scaled_height;
  int16_t tile_width;
  int16_t tile_height;
  int16_t scaled_tile_width;
  int16_t scaled_tile_height;
  ResourceRef*** grid;  // [column][row], null until built
  uint16_t columns;
  uint16_t rows;
  uint8_t mode;
  int32_t built;
  uint32_t** tiles;     // columns x rows records of four values, row-major
};

// Bounds of what a header may describe: tile numbers are 16-bit.
inline constexpr uint32_t kMigMaxTiles = 65535;

// Reads a MIG header from bytes (no document: the scale is given); the
// record is the caller's to free with lay_mig_free. Same results as lay_mig_read.
int lay_mig_parse(ZkEngineContext* ctx, const uint8_t* bytes, uint64_t size, const char* name, int32_t permille,
                  const int16_t* box, int fit, TiledImage** out);
int lay_tile_grid_build(ZkEngineContext* ctx, DocumentRecord* document, TiledImage* image);
int lay_tiles_load_retry(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* document, const ZkRect16* rect);
int lay_tiles_all_ready(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* document, const ZkRect16* rect,
                        uint32_t* out);
// A buffer of the box's size holding every tile of the box.
int lay_tiles_compose(ZkEngineContext* ctx, TiledImage* image, const ZkRect16* box, DocumentRecord* document,
                      void* data, BlendBuffer** out);
// Draws the tiles of the area into the target box (device top-left at
// target's origin) through the host.
int lay_tiles_draw(ZkEngineContext* ctx, DocumentRecord* document, TiledImage* image, const ZkRect16* target,
                   const ZkRect16* area, const void* target_record);
// The scaled rectangle of tile (column, row).
ZkRect16 lay_tile_rect(const TiledImage* image, uint32_t column, uint32_t row);

// ------------------------------------------------ host objects of the page

struct ObjectNode;

// What the host is told about one object (its strings are 16-bit).
struct HostObjectReport {
  const uint16_t* source;
  const uint16_t* mime;
  int32_t data_size;
  const uint16_t* alt_source;
  const uint16_t* alt_mime;
  int32_t alt_size;
  int32_t x, y, width, height;
  int32_t clip_left, clip_top, clip_right, clip_bottom;  // right and bottom inclusive
  int32_t state;
  int32_t in_book;
};
// The viewer's object callback: (user, object id, report) -> 0 or an error.
using HostObjectCallback = int32_t (*)(void* user, int32_t id, const HostObjectReport* report);

// Object states: new, newly shown, newly shown starting by itself, shown,
// removed, hidden.
enum : uint8_t {
  kHostObjNew = 0,
  kHostObjShown1 = 1,
  kHostObjAutostart = 7,
  kHostObjShown = 2,
  kHostObjRemoved = 4,
  kHostObjHidden = 255,
};

struct HostObject {
  int32_t id;
  int32_t shown;
  uint16_t* source;
  uint16_t* mime;
  int32_t data_size;
  uint16_t* alt_source;
  uint16_t* alt_mime;
  int32_t alt_size;
  int32_t in_book;
  int16_t position[2];
  int16_t size[2];
  int16_t clip[4];  // origin, width, height
  uint8_t state;
  int32_t renderable;
};

struct HostObjectList {
  int32_t last_id;
  ZkPtrArray entries;  // HostObject
  int32_t notify_enabled;
};

// A region object of a flow's region table (region kind 3).
struct RegionObjectRecord {
  RegionRecord base;
  uint8_t* background;  // three bytes, null none
  char* source;
  char* mime;
  int32_t external;     // 1: the data is outside the book
  char* alt_source;
  char* alt_mime;
  ResourceRef* image;
  int32_t host_id;
  int32_t activation;   // 1: an image the engine draws; 0: a host object
};

HostObjectList* lay_objects_alloc(ZkEngineContext* ctx);
int lay_objects_init(ZkEngineContext* ctx, HostObjectList* list);
int lay_objects_clear(ZkEngineContext* ctx, HostObjectList* list);
int lay_objects_free(ZkEngineContext* ctx, HostObjectList* list);
HostObject* lay_hostobj_alloc(ZkEngineContext* ctx);
int lay_hostobj_init(HostObject* entry);
int lay_hostobj_clear(ZkEngineContext* ctx, HostObject* entry);
int lay_hostobj_free(ZkEngineContext* ctx, HostObject* entry);
int lay_objects_find(ZkEngineContext* ctx, HostObjectList* list, int32_t id, HostObject** out);
int lay_hostobj_record(HostObjectReport* out, const HostObject* entry);
int lay_objects_notify_host(ZkEngineContext* ctx, HostObjectList* list);
int lay_objects_release_all(ZkEngineContext* ctx, HostObjectList* list);
int lay_region_object_register(ZkEngineContext* ctx, HostObjectList* list, RegionObjectRecord* record,
                               uint8_t state);
// Draws a region object of the page being painted: an engine-drawn image
// centred in its box, or a host object registered for the host to show;
// what cannot be shown gets the placeholder box.
int lay_region_object_draw(ZkEngineContext* ctx, RegionObjectRecord* record);
// The node's resource gives source and type (its kind is the object type
// code), `word` its host id, `pointer_b` an alternative ObjectNode; a node
// whose `word_d` is non-zero starts by itself.
int lay_object_run_register(ZkEngineContext* ctx, HostObjectList* list, ObjectNode* node, const int16_t* position,
                            const int16_t* clip);
int lay_object_show(ZkEngineContext* ctx, HostObjectList* list, ObjectNode* node);
// A one-off report (object id 0) of a page's or flow's video that is not
// one of the listed objects: its source and the MIME type of its video
// code, when the host can render that type. The second form also asks the
// list whether reports are on.
struct MediaRecord;
int lay_media_notify(ZkEngineContext* ctx, const MediaRecord* media);
int lay_media_notify_alt(ZkEngineContext* ctx, HostObjectList* list, const MediaRecord* media);
// MIME type of an object type code (low four bits), null for 15; 1 when
// the code is registered at all.
const char* lay_object_type_mime(uint32_t code);
int lay_object_type_registered(uint32_t code);

// ------------------------------------------------ object placement: line upkeep

// Spacing after a line from a float beside it, the line's attribute bit, or
// the rules and fills of the element boxes closing at it.
int lay_line_spacing_from_boxes(ZkEngineContext* ctx, ZkFlowRecord* flow, LineRecord* line, uint32_t writing);
// Finishes again the top style's current line, the next paragraph's first
// line and its own paragraph's first and last lines; an abort is no failure.
int lay_line_refinish_current(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                              ZkPtrArray* lines);

// A record of five values filled in one go.
struct RangeRecord {
  void* data;
  int32_t value;
  int32_t count;
  int32_t width;
  int32_t height;
};
// Clears the record and stores the values; -252 for a null record.
int lay_range_record_init(RangeRecord* record, void* data, int32_t value, int32_t count, int32_t width,
                          int32_t height);
// 1 when the composed lines from the first fill the document's page extent
// (what the base's lay_float_page_full answers), else 0.
int lay_page_full_of(ZkEngineContext* ctx, CompositionState* state);

// ------------------------------------------------ layer moves

// Starts the move between the current item's adjacent layer sets: the frame
// timer runs once every frame's images are decoded (0 with it paused until
// then); -255 for sets that are not adjacent or missing.
int lay_layer_move_start(ZkEngineContext* ctx, DocumentRecord* document);
// Copies the decoded bitmap of an image, clipped to `clip` (bitmap
// coordinates, doubled for half-scale bitmaps), into `area` with its top-left
// at `point`; an empty clip draws nothing and gives 0.
int lay_image_place(ZkEngineContext* ctx, DocumentRecord* document, ResourceRef* image, ZkPoint16 point,
                    const ZkRect16* clip, BlendBuffer* area);
struct LayerSet;
// Places every layer of a group at its offset from `point`, clipped to the
// item's page box: tiled layers through the tile grid, others as images.
int lay_layer_group_place(ZkEngineContext* ctx, void* ctx2, LayerSet* group, ZkPoint16 point, DocumentRecord* document,
                          ZkFlowRecord* flow, BlendBuffer* area);
// The nearest entries after and before a flow's own one that can be stepped
// into (classes 3 and 5; class 2 is passed over), as the flow's step flags
// allow; null when none. -255 for a failed load or an abort (-253 stored).
int lay_item_next_entry(ZkEngineContext* ctx, ZkFlowRecord* flow, DocumentRecord* document,
                        ZkContentHeader** out_next, ZkContentHeader** out_previous);
// Applies a part value to the current layer set of the current image-object
// flow: draws it, shakes it, tells the page-state notifier, and starts the
// timed effects and media it names. -252 for a null document.
int lay_item_apply_part_value(ZkEngineContext* ctx, DocumentRecord* document, uint16_t value);
// The display timer's callback, on the served object's context: the item's
// timer stopped, then part value 980.
int lay_item_apply_part_default(DocumentRecord* document);

// ------------------------------------------------ page history and saved view pages

// Fills a saved place from a flow's page view, and puts it back into the
// view (pending mode 7); -255 for a null argument.
int lay_textpos_from_flow(ZkEngineContext* ctx, const PageView* view, ZkFlowRecord* flow, TextPosition* position);
int lay_textpos_resolve(ZkEngineContext* ctx, PageView* view, ZkFlowRecord* flow, const TextPosition* position);
// Spacing before and after (each with its extra) of the displayed line
// whose run list is `runs`; a fixed-layout flow answers 0 and 2. -255 when
// no displayed line holds the list.
int lay_line_spacing_of_runs(ZkEngineContext* ctx, const RunList* runs, int32_t* out_before, int32_t* out_after);

// One entry of a document's page history.
struct HistoryNode {
  HistoryNode* newer;
  HistoryNode* older;
  int32_t position;  // as the flow kind's start-position operation gives it
  int32_t flow_id;
  int32_t side;      // -1 behind the shown page (back), 1 ahead of it (forward)
  TextPosition* page;
};

int lay_history_init(PageHistory* history);
int lay_history_free(ZkEngineContext* ctx, PageHistory* history);
// Records the shown page before a jump; at most ten entries are kept. A
// push that fails leaves the history as it was.
int lay_history_push(ZkEngineContext* ctx, DocumentRecord* document);
// Bit 0: back possible; bit 1: forward possible.
int lay_history_state(const DocumentRecord* document);
int lay_history_back(ZkEngineContext* ctx, DocumentRecord* document);
int lay_history_forward(ZkEngineContext* ctx, DocumentRecord* document);
// Goes back to the newest search page behind the shown page, passing other
// flows by; *reached 1 when one was found.
int lay_history_back_to_search(ZkEngineContext* ctx, DocumentRecord* document, int32_t* reached);
// Goes to the node's page; the flow id and position of the page left come
// out, and the node then records that page.
int lay_history_swap(ZkEngineContext* ctx, DocumentRecord* document, HistoryNode* node, int32_t* flow_id,
                     int32_t* position);
// After a move into another flow: the host's player is handed the text
// flow's background sound (code 5 repeated, 4 once; the name in 16 bits)
// or, for an image-object flow, code 6. -17 when memory runs out.
int eng_flow_changed(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow,
                     ZkContentHeader* previous);
// Before the item shows another page of the flow: when the flow is the
// image-object flow shown, its pending loads go on and end in a plain
// redraw; otherwise the continuation and pending show are dropped and the
// unfinished decodes leave the queue. -252 null, -255 no current item.
int eng_item_pending_cancel(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document);

// ------------------------------------------------ displayed range of the current item

// The displayed start (start non-zero) or end value; -255 without item.
int lay_item_view_bound(DocumentRecord* document, int32_t* out, int start);
// The state word of an object-record flow (low byte | high byte << 8).
int lay_item_state_word(DocumentRecord* document, int32_t* out);
// Text positions in the middle, at the start and at the end of the
// displayed lines; -255 when there is none or a line is missing.
int lay_item_middle_position(DocumentRecord* document, int32_t* out);
int lay_item_first_text(DocumentRecord* document, int32_t* out);
int lay_item_last_text(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out);
// *out = 0; -255 for flag 0.
int lay_op_clear_value(ZkEngineContext* ctx, int32_t flag, int32_t* out);
// The run of the line whose text range holds the position, or null.
int lay_line_run_at_text(const LineRecord* line, int32_t position, ContentNode** out);

// ------------------------------------------------ view page qualifiers and run rectangles

struct AreaShape;
// Fit code of an object run in its line: 5 fits, 1 fits (no offset), 2
// fits only in part, 4 fits without its offset; 0 for other runs.
int lay_object_fit(ZkEngineContext* ctx, const LineRecord* line, const ContentNode* run);
// 1 when the run may start a view page.
int lay_run_may_start_page(ZkEngineContext* ctx, const LineRecord* line, const ContentNode* run);
// Runs of a list that take part in view pages; -1 without settings.
int lay_count_frame_members(ZkEngineContext* ctx, const ZkPtrArray* runs);
ContentNode* lay_page_first_object(const ZkPtrArray* runs);
// The displayed line number of a run of a text flow, INT_MAX when absent.
int32_t lay_run_line_number(DocumentRecord* document, const ContentNode* run);
// Rectangles of a run on the displayed range (x, y, width, height): walked
// over lines first..last from a block origin, logical, and device.
int lay_run_rect_in_lines(ZkEngineContext* ctx, DocumentRecord* document, int32_t number, const ContentNode* run,
                          int16_t* rect, int32_t first, int32_t last, int32_t block_origin, int32_t* found);
int lay_object_at_position(ZkEngineContext* ctx, DocumentRecord* document, int32_t number, const ContentNode* run,
                           int16_t* rect);
int lay_object_region_at(ZkEngineContext* ctx, DocumentRecord* document, int32_t number, const ContentNode* run,
                         int16_t* rect);
// The device rectangle of a node on the displayed range (a line's run or a
// group's child), narrowed to one of its characters or children when index
// is not -1; all 0 when the page does not show it.
int lay_node_device_rect(ZkEngineContext* ctx, DocumentRecord* document, int32_t number, const ContentNode* node,
                         int32_t index, int16_t* rect);
// A text flow's page box (x, y, width, height) from its region table's
// shape; other flows and flows without a table leave the box as it was.
int lay_flow_page_box(ZkEngineContext* ctx, ZkFlowRecord* flow, int16_t* box);
// The characters of the view page's display list as a 0-terminated 16-bit
// string, as many whole characters as the capacity (terminator included)
// holds.
int lay_page_text(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* buffer, uint32_t capacity);
// Activating the page's display area runs its action list (found 1 when the
// frame has the area); the link target of the area is its list's first
// link (target flow id and line number; both 0 when the frame lacks the
// area).
int lay_page_area_activate(ZkEngineContext* ctx, DocumentRecord* document, int32_t* found);
int lay_page_area_link_target(ZkEngineContext* ctx, DocumentRecord* document, int32_t* flow_id, int32_t* line);
// Whether a run shows on the page area (with an area: that area of its
// frame does).
int lay_run_visible(ZkEngineContext* ctx, DocumentRecord* document, int32_t number, const ContentNode* run,
                    const AreaShape* area, int32_t* visible);
// The first and last visible area of an object run's frame in reading
// order; null when none.
int lay_area_first_visible(ZkEngineContext* ctx, int32_t number, const ContentNode* run, AreaShape** out);
int lay_area_last_visible(ZkEngineContext* ctx, int32_t number, const ContentNode* run, AreaShape** out);

// ------------------------------------------------ view page composition

// The first piece of the object a run stands for (the run itself when
// nothing better is found).
ContentNode* lay_object_find_in_item(DocumentRecord* document, ContentNode* run);
// Builds the view page from a start run over lines first..last of the
// displayed range (kind 1 flows); *composed 1 when a page was stored.
int lay_compose_page_at(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* start, AreaShape* area,
                        int32_t first, int32_t last, int origin_switch, int redraw_switch, int32_t* composed);
// The first and last view page of the displayed range.
int lay_page_first(ZkEngineContext* ctx, DocumentRecord* document, int32_t first, int32_t last, int redraw_switch,
                   int32_t* composed);
int lay_page_last(ZkEngineContext* ctx, DocumentRecord* document, int32_t first, int32_t last, int redraw_switch,
                  int32_t* composed);

// ------------------------------------------------ stepping view pages

// Whether the page has a run that shows on the displayed range.
int lay_page_has_visible(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out);
// Line and run index of a run on the displayed range (-1 and -1: absent).
int lay_run_locate(DocumentRecord* document, const ContentNode* run, int32_t* line_index, int32_t* run_index);
// The area of an object run's frame before or after the current one, by the
// writing mode's rules; null when there is none.
int lay_area_before_a(ZkEngineContext* ctx, int32_t number, const ContentNode* run, const AreaShape* current,
                      int16_t origin_x, int16_t origin_y, AreaShape** out);
int lay_area_before_b(ZkEngineContext* ctx, int32_t number, const ContentNode* run, const AreaShape* current,
                      int16_t origin_x, int16_t origin_y, AreaShape** out);
int lay_area_after_a(ZkEngineContext* ctx, int32_t number, const ContentNode* run, const AreaShape* current,
                     int16_t origin_x, int16_t origin_y, AreaShape** out);
int lay_area_after_b(ZkEngineContext* ctx, int32_t number, const ContentNode* run, const AreaShape* current,
                     int16_t origin_x, int16_t origin_y, AreaShape** out);
// 1 when a candidate may be the next (direction 0) or previous (1) page
// start after the page start.
int lay_run_may_follow(ZkEngineContext* ctx, DocumentRecord* document, const LineRecord* line,
                       const ContentNode* start, const ContentNode* candidate, int direction);
// One view page back or on inside the displayed range.
int lay_page_prev(ZkEngineContext* ctx, DocumentRecord* document, int redraw_switch, int32_t* composed);
int lay_page_next(ZkEngineContext* ctx, DocumentRecord* document, int redraw_switch, int32_t* composed);
// The same steps in reading order, finding the current page by the runs of
// its display list (the search's page after a hit is shown).
int lay_page_prev_search(ZkEngineContext* ctx, DocumentRecord* document, int redraw_switch, int32_t* composed);
int lay_page_next_search(ZkEngineContext* ctx, DocumentRecord* document, int redraw_switch, int32_t* composed);

// ------------------------------------------------ page fetch and interaction modes

// Applies the pending mode of the page view to the displayed range.
int lay_page_fetch(ZkEngineContext* ctx, DocumentRecord* document, int32_t first, int32_t last, int redraw_switch,
                   int32_t* composed);
// Selection (1) and search (3) modes keep the paging page's place on the
// flow and give it back when the item returns to paging.
int lay_item_enter_search_mode(ZkEngineContext* ctx, DocumentRecord* document);
int lay_item_enter_selection_mode(ZkEngineContext* ctx, DocumentRecord* document, int32_t mode_value, int32_t* flag,
                                  int32_t count_value);
int lay_item_end_mode(ZkEngineContext* ctx, DocumentRecord* document);
int lay_item_leave_mode(ZkEngineContext* ctx, DocumentRecord* document);
int lay_item_page_reset(ZkEngineContext* ctx, DocumentRecord* document);
int lay_item_page_refresh(ZkEngineContext* ctx, DocumentRecord* document, int switch_value);
// The current item's state bits (its move flags, 0x1 to 0x8) into out,
// cleared first; -255 for a null out or without a current item.
int lay_item_state_bits(DocumentRecord* document, uint16_t* out);
// The current item's colours of the first kind (the text colour: the
// composed flow's own, else the book's) and of the second kind (the
// flow's own background): flag 1 and the colour when there is one, else
// flag 0; -252 for a null style or out. Whether the composed flow carries
// its option record: out 0 first, 0 also without viewer or document;
// -252 for a null item.
int lay_colour_first_get(ZkEngineContext* ctx, const DocumentStyle* style, int32_t* flag, uint8_t colour[3]);
int lay_colour_second_get(ZkEngineContext* ctx, const DocumentStyle* style, int32_t* flag, uint8_t colour[3]);
int lay_flow_option_present(ZkEngineContext* ctx, const SectionItem* item, int32_t* out);

// Selection services the modes call (selection records and placement).
int lay_selection_clear(ZkEngineContext* ctx, DocumentRecord* document);
int lay_selection_place_first(ZkEngineContext* ctx, DocumentRecord* document, int32_t ignored, int32_t* placed,
                              int32_t select);

// ------------------------------------------------ objects of the displayed range

// The composed lines of the current text flow and the indices of the first
// and last displayed line; -255 when any is missing.
int lay_range_line_indices(DocumentRecord* document, ZkPtrArray** lines, uint32_t* first, uint32_t* last);
// The first piece of a floating object split over several lines (the run
// itself for other objects; *out untouched for other runs).
int lay_object_owner(DocumentRecord* document, ContentNode* run, ContentNode** out);

// ------------------------------------------------ text selection
// The selection of a section item is its `selection` range: `start` is the
// start end and `end` the anchor end (line number, run, index; index -1 =
// the run as a whole), `step` the unit limit, `word` the word-class mask,
// `nodes` and `extra` the point pair. Selected units carry flag bits 0x09
// and text colour 0x9E7F on the run or its glyph entries.
struct ZkTextRangeEx;

// Selectability rules and character classes.
int lay_char_selectable_sjis(ZkEngineContext* ctx, uint32_t code, uint16_t mask, int32_t* flag);
int lay_text_char_selectable(ZkEngineContext* ctx, const ContentNode* run, int32_t index, int32_t* flag);
int lay_node_is_selectable(ZkEngineContext* ctx, const ContentNode* run, int32_t* flag);
int lay_node_kind_allowed(ZkEngineContext* ctx, const ContentNode* run);
int lay_node_is_text_like(ZkEngineContext* ctx, const ContentNode* run);
int lay_node_has_content_entries(const ContentNode* run);
int lay_char_latin_class(uint32_t code);
int lay_selection_start_class(ZkEngineContext* ctx, int32_t* out_class);
int lay_run_true_a(const ContentNode* run, int32_t index, int32_t* flag);
int lay_run_true_b(const ContentNode* run, int32_t index, int32_t* flag);
int lay_run_has_background(const ContentNode* run, int32_t index, int32_t* flag);
int lay_run_is_floated_object(const ContentNode* run, int32_t index, int32_t* flag);

// Selection record and highlighting (the current item of the document).
int lay_selection_coordinate(DocumentRecord* document, int32_t end, int16_t* coord);
int lay_position_before_selection(DocumentRecord* document, int32_t line, int16_t coord, int32_t index,
                                  int32_t* flag);
int lay_position_in_selection_a(ZkEngineContext* ctx, DocumentRecord* document, int32_t line, int32_t text_pos,
                                int32_t index, int32_t* before_start, int32_t* before_anchor);
int lay_position_in_selection_b(ZkEngineContext* ctx, DocumentRecord* document, int32_t line, int32_t text_pos,
                                int32_t index, int32_t* not_after_start, int32_t* not_after_anchor);
int lay_range_earlier_end(DocumentRecord* document, const ZkTextRangeEx* range, ContentNode** run, int32_t* index);
int lay_range_later_end(DocumentRecord* document, const ZkTextRangeEx* range, ContentNode** run, int32_t* index);
int lay_node_set_highlight(ContentNode* run, int32_t index, int on);
int lay_run_is_link(const ContentNode* run);
int lay_selection_collapse(ZkEngineContext* ctx, DocumentRecord* document);
int lay_selection_reset_to_anchor(ZkEngineContext* ctx, DocumentRecord* document);
int lay_item_anchor_is_object(ZkEngineContext* ctx, DocumentRecord* document, int32_t* flag);
int lay_selection_is_displayed(ZkEngineContext* ctx, DocumentRecord* document, int32_t* flag);
int lay_selection_clear_tail(ZkEngineContext* ctx, ZkTextRangeEx* range);

// Range walks over the composed lines of the current item.
int lay_collect_range_nodes(ZkEngineContext* ctx, DocumentRecord* document, int32_t line1, ContentNode* run1,
                            int32_t line2, ContentNode* run2, ZkPtrArray* list, int32_t* count);
int lay_range_count_units(ZkEngineContext* ctx, int32_t line1, ContentNode* run1, int32_t index1, int32_t line2,
                          ContentNode* run2, int32_t index2, int32_t* record);
int lay_object_span_ends(DocumentRecord* document, const ContentNode* run, int32_t number);
int lay_find_object_before(DocumentRecord* document, ContentNode** run, int32_t* number);
int lay_find_object_after(DocumentRecord* document, ContentNode** run, int32_t* number);
int lay_range_first_selectable(ZkEngineContext* ctx, const ZkTextRangeEx* range, int32_t* number,
                               ContentNode** run, int32_t* index);
int lay_range_scan_stub(ZkEngineContext* ctx, DocumentRecord* document, int32_t line1, ContentNode* run1,
                        int32_t index1, int32_t line2, ContentNode* run2, int32_t index2, int32_t* flag);

// Word classes and word selection at a point.
int lay_char_class(int32_t run_type, uint32_t code, uint16_t* out);
int lay_char_class_matches(DocumentRecord* document, int32_t run_type, uint32_t code, int32_t* out);
int lay_node_selectable_char(ZkEngineContext* ctx, const ContentNode* node, int32_t index, uint32_t* out);
int lay_word_class_resolve(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* run, int32_t index);
// mode 8 forwards, 4 backwards; *count is the budget of further units.
int lay_word_scan(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* run, int32_t index, int32_t mode,
                  ContentNode** out_run, int32_t* out_index, int32_t* count, int32_t mark, int32_t* stopped);
int lay_selection_set_start(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* run, int32_t index,
                            int32_t flags);
int lay_selection_set_start_word(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* run, int32_t index);

// Moving the selection by direction: mode 1 previous line, 2 next line,
// 4 previous unit, 8 next unit; *edge = 1 when the displayed page has
// nothing further.
int lay_selection_by_mode(ZkEngineContext* ctx, int32_t mode, DocumentRecord* document, int32_t* edge,
                          int32_t* limit_reached, int32_t redraw);
int lay_selection_fill_to_limit(ZkEngineContext* ctx, DocumentRecord* document);
// The caret on the first selectable unit of the displayed page (or on the
// first one of the last line that has one).
int lay_selection_place_last(ZkEngineContext* ctx, DocumentRecord* document, int32_t ignored, int32_t* placed);

// Keeping the selection across recomposition: the ends as text positions.
struct SelectionSnapshot {
  uint16_t word0;
  uint16_t viewer_type;
  int32_t start_position;   // -1: no start
  int32_t anchor_position;  // -1: no anchor
  uint8_t unused[40];
  uint16_t limit;
  uint16_t pad;
};
static_assert(sizeof(SelectionSnapshot) == 56);
int lay_selection_snapshot(ZkEngineContext* ctx, SelectionSnapshot* snapshot, int32_t* size);
int lay_selection_restore(ZkEngineContext* ctx, const SelectionSnapshot* snapshot, int32_t fit_start,
                          int32_t prefer_start, int32_t* done);
int lay_restore_find_line(ZkEngineContext* ctx, DocumentRecord* document, int32_t position, int32_t mode,
                          int32_t limit_line, LineRecord** out);
int lay_last_selectable_before(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t first, ContentNode* stop,
                               int32_t* number, ContentNode** run, int32_t* index);
int lay_run_unit_at_text_pos(ContentNode* run, int32_t position, ContentNode** out_run, int32_t* out_index);

// Line-wise stepping under viewer types 2 and 3: groups of at most 65535
// (type 2) or 1000 (type 3) children, objects and links are one unit each.
int lay_step_prev_line(ZkEngineContext* ctx, DocumentRecord* document, int32_t* edge);
int lay_step_next_line(ZkEngineContext* ctx, DocumentRecord* document, int32_t* edge);
int lay_step_prev_unit(ZkEngineContext* ctx, DocumentRecord* document, int32_t* edge);
int lay_step_next_unit(ZkEngineContext* ctx, DocumentRecord* document, int32_t* edge, int32_t* limit_reached,
                       int32_t redraw);
// Moves the start end by one unit (mode 4 or 8); nothing is redrawn.
int lay_selection_by_mode_b(ZkEngineContext* ctx, int32_t mode, DocumentRecord* document, int32_t* edge,
                            int32_t* limit_reached, int32_t ignored);
// Steps the anchor onto the next tied text run of the displayed page.
int lay_selection_next_tied_run(ZkEngineContext* ctx, DocumentRecord* document, int32_t* moved);

// Latin word steps: the selection moves onto the next (direction 1) or
// previous Latin word, scrolling the displayed range a line at a time.
int lay_select_word_step(ZkEngineContext* ctx, DocumentRecord* document, int32_t direction, int32_t* found,
                         int32_t repeat);
int lay_range_scroll_line(ZkEngineContext* ctx, DocumentRecord* document, int32_t direction, int32_t* scrolled);
// The number of the last line (direction not 1: forward from line_number)
// or the earliest line (direction 1: back to it) that fits the page's
// block extent with the given line, a line's space after left out where it
// ends the fit; line_number itself when none more fits.
int lay_lines_fit_page(ZkEngineContext* ctx, DocumentRecord* document, int32_t direction, int32_t line_number,
                       int32_t* out_number);
// A place of the word scan: line number, run and character index (-1 for
// a character run).
struct LayWordPlace {
  int32_t line_number;
  ContentNode* run;
  int32_t offset;
};
// Scans the displayed lines, widened by lines_before and lines_after, by
// word units (0x01 backward, 0x02 forward, 0x04 to the next word boundary,
// 0x08 across a word up to limit characters, 0x10 from the range's start):
// found = 1 and the place moved to the result; a stopped 0x08 scan without
// a result moves it to the last character read. -255 for a 0x08 scan
// without a start place in the range.
int lay_word_boundary_scan(ZkEngineContext* ctx, DocumentRecord* document, LayWordPlace* io_place,
                           LayWordPlace* out_far, int32_t* out_found, int32_t lines_before, int32_t lines_after,
                           int32_t* out_stop, uint32_t units, int32_t limit);

// Copying the selection: the selected text of the current item into a
// 16-bit buffer of capacity units (terminator included); -255 without a
// current item, else 0 whatever was copied.
int lay_item_selected_text(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out, uint32_t capacity);
