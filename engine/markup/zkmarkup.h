// Engine markup and document model: element handlers, section items, the
// document text model and the user-data file. Added to as the layer is built.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

struct ContentEntry;

// The node base of the composed text (only what the lower layers read).
struct ContentNode {
  int32_t kind;  // 2..10
  void* destroy;
  int32_t start;
  int32_t length;
  int16_t inline_offset;
  int16_t cross_offset;
  int16_t baseline_shift;
  int16_t inline_extent;
  int16_t cross_extent;  // the node's height in its line
  int16_t extent_c;
  int16_t extent_d;
  int16_t word_a;
  int16_t word_b;
  int32_t colour;
  int32_t word_c;
  int32_t flags;  // bit 0: highlighted
  void* owner;
  int32_t word_d;
  void* chain;
  int32_t placement_mode;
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
  ObjectChild* child;
};

// A glyph of a text run (24 bytes).
struct GlyphEntry {
  int16_t code;
  int16_t inline_pos;
  int16_t text_offset;
  int16_t advance;
  int16_t flags;  // bit 0: highlighted; 2: sideways half-width glyph
  int16_t width;
  int16_t height;
  int16_t spare;
  int32_t one_a;
  int32_t one_b;
};

// A text run node (kind 3).
struct TextRunNode {
  ContentNode base;
  int32_t first_pos;
  GlyphEntry* glyphs;
  void* style;
  int32_t glyph_count;
};

// The composed page of a section item.
struct ZkPageState {
  uint16_t flags;  // bit 0 composed; bits 1 and 3: the base size is the reference height
  ZkPtrArray nodes;  // ContentNode of the page
};
struct ResourceRef;

// The image header of a section.
struct SectionImageHeader {
  uint16_t flags;  // bit 3: failures are out of memory, not errors; bit 0: one designated image
  ResourceRef* designated_image;
};

// One section of a document: a flow of text or a page sequence. Only the
// fields the lower layers use; the model adds the rest.
struct SectionItem {
  DocumentRecord* document;
  int32_t entry_count;  // -1: no entries
  ContentEntry* entries;
  void* flow;           // the item's flow record
  int32_t item_kind;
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
  // Page size per writing mode (ten widths, then ten heights) and the
  // placement of the section's picture.
  int16_t page_sizes[20];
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
  // The sub-entries of the entries: their total and one count per entry.
  int32_t sub_entry_total;
  uint16_t* sub_entry_counts;  // entry_count long, or null
  // Page objects and timers: the page shown, the range of page keys the
  // item spans, its insets, its flow's id, and 1 once a resource failed
  // (timer callbacks may then fail with -249 without harm).
  int32_t page;
  int32_t page_range[2];
  int16_t insets[2];
  uint32_t flow_id;
  int32_t resource_failure;
};
struct ContentNode;  // content node of a line body
struct RunList;      // line body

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
