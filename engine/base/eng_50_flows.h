// The text flow record and its options, frames and display areas, the page
// view of an item, objects and the shared entry references.
#pragma once

#include <cstdint>

#include "engine/base/eng_10_pool.h"
#include "engine/base/eng_20_markup.h"
#include "engine/base/eng_45_records.h"

// One text flow of a section.
struct ZkFlowRecord {
  ZkContentHeader header;
  uint16_t block_count;
  uint16_t flow_kind;  // 786 / 792: blocks load on demand; 785 / 786 / 792: block ends too
  uint16_t flow_word;
  void* region_ptr;
  uint32_t region_word;
  BlockRecord** blocks;  // block_count entries, block k at k - 1
  int32_t* block_ends;   // position after block k at k - 1; 0 = not yet known
  CompositionState* comp_state;
  ZkLayoutTable* layout;
  int16_t refcount;
  ZkStringTriple strings;      // 8-bit copies of the book's rule additions
  ZkStringTriple16 strings16;  // the book's rule additions (RuleAdditions)
  RuleSetRecord rules;         // the built-in line-break sets
  uint8_t byte_a;
  uint16_t align_mode;  // 2: end alignment of a page
  uint8_t flag_word;    // bit 0 cleared when the composition is dropped
  uint32_t word_one;
  uint8_t* bytes;
  uint32_t bytes_length;
  uint8_t byte_b;
  void* pointer_a;
  uint32_t word_a;
  uint16_t* title;
  ResourceRef* image_ref;
  void* region_table;
  void* layer_set;
  void* float_set;
  uint32_t pair[2];
  uint64_t wide_word;  // 0x1FFFFFFFF
  uint32_t word_b;     // 1
  uint32_t word_c;
  uint16_t short_a;
  void* object_place;  // ObjectPlacement: the flow is laid out in region boxes
  uint16_t composed_state;  // 3 once entered, 2 once shown from its start or recomposed
  uint8_t settings[2112];
  uint32_t user_flag;
  uint64_t wide_b;
  ZkListCell pending;  // cells to release with the flow
  uint32_t pending_count;
  // The metrics of the flow's base style, and its colour triple while it
  // is composed.
  int32_t base_metrics[2];
  uint32_t colours[3];
  int16_t page_limit;  // the composed flow's page limit, 0: none
  uint8_t second_flag;  // handed to a page object that starts on the flow
  FlowTextDefaults text_defaults;
  // Placement words: non-zero no_margins lays the flow over the whole view;
  // the flow's copy of the column word (written back with the settings').
  int32_t no_margins;
  uint16_t column_word;
  // Page drawing: 7 when the background must be painted (bit 0x01 text
  // regions get theirs, bit 0x04 a region object of the page is animated),
  // and the flow's own background colour.
  uint8_t background_state;
  uint8_t background_rgb[3];
  uint8_t has_background_rgb;
  // Stepping between entries: low four bits 1 or 3 step forward into the
  // next entry, 1 or 2 backward (set by the flow's header reader).
  uint8_t step_flags;

  // The flow's background music from its markup (first one only): a pool
  // copy of the source name, its kind (1 mp3, 2 3gpp2, 4 mp4, 0 other) and
  // the loop flag; freed with the flow.
  char* music_source;
  uint8_t music_kind;
  uint8_t music_loop;

  // The flow's own style as the book gives it (borrowed from the book's
  // style records, not freed with the flow); empty when present, size_mode
  // and font_count are 0.
  FlowOwnStyle own_style;
  // Image-object flows: the pages and paragraph images the flow holds.
  uint16_t img_page_count;
  uint16_t img_para_count;
  // Binary books: the page object's flow the record's blocks are read from;
  // it is also the body and goes with it.
  struct ObjFlow* book_flow;
  // Image-object flows of binary books: the PG value of the flow's page,
  // which names the frame images of its pages.
  uint32_t img_page_id;
  // The flow's option record, which the view capabilities read (null none;
  // no reader of this system makes one yet).
  struct FlowOptionRecord* options;
};

// A flow's options: a count, two option bytes and a flag byte (0x01, 0x02,
// 0x04 each take a page-turn capability away).
struct FlowOptionRecord {
  uint16_t count;
  uint8_t first;
  uint8_t second;
  uint8_t flags;
};

struct ContentNode;
// The shape of a frame's display area: kind 12 an outline polygon, the
// points x/y pairs (null: the area has no outline of its own).
struct AreaShape {
  int32_t kind;
  int32_t selected;
  uint16_t point_count;
  int16_t* points;
};

// One display area of a frame: its identity, its shape and the action
// list run when the area is activated.
struct FrameArea {
  int32_t id;
  AreaShape shape;
  void* actions;
};

// The frame an object run is shown in: its display areas (FrameArea).
struct RunFrame {
  ZkPtrArray areas;
};

// The page view of a section item: the runs onto which the reader is
// stepped, and where they came from.
struct ZkSelection {
  ZkPtrArray runs;     // display list, scan order; each run carries the on-page mark
  AreaShape* area;     // the display area shown, or null; unselected on reset
  int32_t first_line;  // INT_MAX: none
  int32_t last_line;
  int16_t origin_x;    // first run's inline position plus offset; -1 none
  int16_t origin_y;
  int16_t area_x;      // smallest x and y of the area's points
  int16_t area_y;
  uint32_t pending;    // pending paging mode 0..9
  void* frame;         // the start run's frame
  ContentNode* start;  // the run the page was composed from
  void* object;        // a current object record (first byte 3), or null
  void* object_area;
};
using PageView = ZkSelection;

int eng_selection_init(ZkEngineContext* ctx, ZkSelection* selection);
// Clears every highlight of the selection's nodes and its positions.
int eng_selection_reset(ZkEngineContext* ctx, ZkSelection* selection);
// Highlights the nodes of an array (when the document marks selections)
// and keeps a copy of it.
int eng_selection_apply(ZkEngineContext* ctx, ZkSelection* selection, const ZkPtrArray* nodes);

ZkListCell* eng_cell_alloc(ZkEngineContext* ctx);
int eng_cell_init(ZkListCell* cell);
int eng_cell_push(ZkEngineContext* ctx, ZkListCell* head, void* payload);
int eng_cell_pop(ZkEngineContext* ctx, ZkListCell* head, void** out);
int eng_cell_free_chain(ZkEngineContext* ctx, ZkListCell* first);

ZkParaCacheEntry* eng_para_entry_alloc(ZkEngineContext* ctx);
int eng_para_entry_init(ZkParaCacheEntry* entry);
int eng_para_entry_free(ZkEngineContext* ctx, ZkParaCacheEntry* entry);
ZkImageSlotTable* eng_slots_alloc(ZkEngineContext* ctx);
int eng_slots_init(ZkImageSlotTable* table);
// Releases the handle of one slot and clears it; -255 for a slot outside
// the table.
int eng_slots_drop(ZkEngineContext* ctx, ZkImageSlotTable* table, uint32_t slot);
int eng_slots_free(ZkEngineContext* ctx, ZkImageSlotTable* table);
// Releases a handle: the tiled image is freed or the resource released
// through the current document's list; the handle is marked and freed,
// also while the abort poll says stop.
int eng_image_release(ZkEngineContext* ctx, ZkImageHandle* handle);

int eng_range_init(ZkTextRange* range);
// The range of a list with the smallest start position (ties: the later
// one); null for an empty list.
ZkTextRange* eng_range_list_min(const ZkPtrArray* ranges);
int eng_range_init_ex(ZkTextRangeEx* range);
ZkFlowCursor* eng_cursor_alloc(ZkEngineContext* ctx);
int eng_cursor_init(ZkFlowCursor* cursor);
int eng_cursor_free(ZkEngineContext* ctx, ZkFlowCursor* cursor);
int eng_byte_reader_init(ZkByteReader* reader, const uint8_t* data, uint16_t tag, uint32_t length,
                         uint8_t mode, int32_t pos, int32_t limit, uint8_t sub);

// An inline or floating object: image, media or embedded block.
struct ZkObjectRecord {
  ZkContentHeader header;
  uint16_t word_a;
  uint16_t word_b;
  void* page_object;
  uint32_t word_c;
  char* name;  // owned pool block
  uint16_t word_d;
  uint16_t word_e;
  char* alt_text;  // owned
  ResourceRef* resource;
  uint32_t word_f;
  uint8_t byte_a;
  void* second_page_object;
  uint32_t word_g;
  uint8_t* data;  // owned
  uint16_t word_h;
  uint16_t word_i;
  char* mime;  // owned
  void* buffer_a;  // owned pool blocks
  void* buffer_b;
  uint32_t word_j;
  void* pointer_a;
  uint32_t word_k;
  void* extra_a;  // owned
  void* extra_b;
  void** files;  // file_count file records, closed with the object
  uint8_t file_count;
  int16_t refcount;
  uint16_t para_count;  // paragraphs of its page-object record
};

// A shared reference to one entry of a flow or object; the document keeps
// them in one list ordered by owner, then index.
struct ZkEntryRef {
  uint32_t owner_id;
  uint16_t index;
  int16_t refcount;
  void* resolved;
};

ZkFlowRecord* eng_flow_alloc(ZkEngineContext* ctx);
int eng_flow_init(ZkFlowRecord* flow);
int eng_flow_reset(ZkFlowRecord* flow);
// Drops everything the flow owns and applies the defaults again.
int eng_flow_release(ZkEngineContext* ctx, ZkFlowRecord* flow);
int eng_flow_unref(ZkEngineContext* ctx, ZkFlowRecord* flow);
// Hands the title, strings and alignment back to the source item and frees
// the rest.
int eng_flow_clear(ZkEngineContext* ctx, ZkFlowRecord* flow);
int eng_flow_free(ZkEngineContext* ctx, ZkFlowRecord* flow);
int eng_flow_set_title(ZkEngineContext* ctx, ZkFlowRecord* flow, const uint16_t* title);
// A text flow not yet composed (or marked for refresh) takes copies of the
// document's default strings; a failure stores -255 in last_error.
int eng_flow_default_strings(ZkEngineContext* ctx, ZkFlowRecord* flow, int refresh);

ZkObjectRecord* eng_object_alloc(ZkEngineContext* ctx);
int eng_object_init(ZkObjectRecord* object);
int eng_object_release(ZkEngineContext* ctx, ZkObjectRecord* object);
int eng_object_free(ZkEngineContext* ctx, ZkObjectRecord* object);
int eng_object_unref(ZkEngineContext* ctx, ZkObjectRecord* object);

// The shared reference of (owner, index), created and read when absent.
ZkEntryRef* eng_entry_ref_get(ZkEngineContext* ctx, ZkContentHeader* owner, uint16_t index);
int eng_entry_ref_exists(ZkEngineContext* ctx, ZkContentHeader* owner, uint16_t index, uint32_t* out);
// Frees the references of an owner's entries 0..count - 1.
int eng_entry_refs_release_all(ZkEngineContext* ctx, ZkContentHeader* owner, uint16_t count);
// One reference less for each of a list; those at 0 are freed.
int eng_entry_refs_unref_list(ZkEngineContext* ctx, ZkPtrArray* refs);
// Every entry reference of a document with what it resolved to, at its
// teardown (no abort poll: nothing may stay behind).
int eng_entry_refs_free_all(ZkEngineContext* ctx, DocumentRecord* document);
