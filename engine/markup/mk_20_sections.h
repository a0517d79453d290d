// One section of a document (a flow of text or a page sequence): its item
// entries, composed page, image header and the section item record.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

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
