// The document record (the open book of a viewer), its jump targets, state
// and setting records.
#pragma once

#include <cstdint>

#include "engine/compose/lay_10_shared.h"
#include "engine/zkengine.h"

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
