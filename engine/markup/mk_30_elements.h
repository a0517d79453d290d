// Element handlers of the markup model, and the text ranges char_id marks.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// Element handlers of the markup model. A start handler receives the
// context, the parse state (its first field is the builder), the element
// name and the attribute list; an end handler the context, the parse state
// and the name. The vocabulary tables of the base layer point at them.
void doc_elem_ruby_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
// An end handler gets no attributes, so whatever it needs from them has to be kept by the start
// handler, for example in the parse state. Handlers return nothing either, so a failure has to be
// reported through the context or the parse state.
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
  // Made from the four bytes after "CR": the value "CR0001" gives 0x30303031, which is the
  // character codes and not the number 1. Lookups with doc_char_range_find take this form.
  uint32_t id;
  // Entering the same identifier again can lower this but not raise it: entered at 40 and then at
  // 25, the range starts at 25, and a later entry at 60 leaves it there.
  int32_t first;
  // This position belongs to the range, so first equal to last is a range of one position.
  // doc_char_range_enter promises a change to the start alone; do not rely on it to move this.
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
// The element here is meaning_start, so the suffix is doubled: this is its start handler, and the
// name ending in _start_end is its end handler. No pair for a plain meaning element is declared in
// this header.
void doc_elem_meaning_start_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_meaning_start_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_elem_text_default_background_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_text_default_background_end(ZkEngineContext* ctx, void* parse_state, const char* name);
// This name begins with the whole of text_default_background, and the two pairs have the same
// types. A table row that points at the wrong pair still compiles, so compare the full names when
// changing one.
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
// Elements such as br and hr have an end handler like the others; the pairing has no exception in
// this header.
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
// A page holds one title: a second one replaces the first, whose picture is given back through
// doc_search_page_release_title.
void doc_elem_search_page_title_end(ZkEngineContext* ctx, void* parse_state, const char* name);
// Search markup reaches its handlers through doc_search_element_start and doc_search_element_end,
// which ignore names outside the search element table. SearchPage::open_flags records what is
// open: a region with its prompt open inside it gives 0x02 | 0x04 = 0x06, so ending the prompt
// must leave the region's bit set.
void doc_elem_key_input_region_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_key_input_region_end(ZkEngineContext* ctx, void* parse_state, const char* name);
// While the prompt is open, doc_search_text keeps its bytes in the region's 256-byte buffer,
// without CR and LF. It adds to the buffer only while that holds at most 254 bytes, so a longer
// prompt is not kept whole.
void doc_elem_key_input_region_prompt_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_key_input_region_prompt_end(ZkEngineContext* ctx, void* parse_state, const char* name);
// Key types combine as SEARCH_KEY_ bits in KeyInputRegion::key_types: kana and number together
// give 0x01 | 0x04 = 0x05. There is no SEARCH_OPEN_ bit for this element, so open_flags cannot
// show that it is open.
void doc_elem_enable_key_type_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_enable_key_type_end(ZkEngineContext* ctx, void* parse_state, const char* name);
// Link items and link titles have open bits of their own, 0x08 and 0x10, so a title open inside an
// item gives 0x18.
void doc_elem_search_link_item_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_search_link_item_end(ZkEngineContext* ctx, void* parse_state, const char* name);
// SearchPage::links takes one paragraph for each link title, not for each link item. The text is
// set on one line and cut with an ellipsis when it is too long.
void doc_elem_search_link_title_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_elem_search_link_title_end(ZkEngineContext* ctx, void* parse_state, const char* name);
