// Making and freeing the records: the document, lines and line arrays, text
// positions, composition state and styles, caches, strings, hooks.
#pragma once

#include <cstdint>

#include "engine/compose/lay_10_shared.h"
#include "engine/compose/lay_25_regions.h"
#include "engine/zkengine.h"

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
