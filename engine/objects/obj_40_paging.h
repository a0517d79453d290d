// Scrolling lines, pages that begin or end at a position, preloading, page
// step and edge flags, and the page commands served.
#pragma once

#include <cstdint>

#include "engine/objects/obj_35_drawing.h"
#include "engine/zkengine.h"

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
