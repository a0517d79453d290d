// Shared helpers of the object placement sources.
#pragma once

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace zkplace {

int32_t default_font_size(const DocumentRecord* d);
RegionBox* box_at(const ObjectPlacement* p, int32_t i);
PlacementEntry* entry_at(const ObjectPlacement* p, int32_t i);
LineRecord* entry_line(const PlacementEntry* e, uint32_t i);
int32_t text_region_count(const RegionTable* t);
const RegionTable* table_of(const ZkFlowRecord* f);
// An entry's first and last line from its lines; entry indices 0, 1, 2 ...
void refresh_range(PlacementEntry* e);
void renumber(ObjectPlacement* p);
// An object's size fitted into a box keeping its aspect, never enlarged;
// false for an empty size or box.
bool fit_size(int64_t w, int64_t h, int64_t box_w, int64_t box_h, int32_t* out_w, int32_t* out_h);
// An object run's image at a new size on the page: a reference of that
// size replaces the run's one (released). Runs without an image: nothing.
int replace_object_image(ZkEngineContext* ctx, ContentNode* run, int32_t width, int32_t height);
// A line's object fitted into the page's text area (object lines only).
int fit_object_to_page(ZkEngineContext* ctx, const ObjectPlacement* p, LineRecord* l);
// The composed paragraphs get the line numbers saved before lines moved.
void restore_saved_lines(ZkFlowRecord* f);

}  // namespace zkplace
