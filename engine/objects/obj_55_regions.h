// Region flows, polygon areas, named values, user-data entries and slide shows.
#pragma once

#include <cstdint>

#include "engine/objects/obj_15_binary_files.h"
#include "engine/objects/obj_45_binary_structure.h"
#include "engine/zkengine.h"

// ------------------------------------------------ region flows

struct RegionSet {
  ObjFlow* owner;
  uint32_t count;
  char* source_name;
  int16_t* sizes;   // width, height per region
  uint8_t* kinds;
  uint32_t* values;
};
int obj_read_region_flow(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* flow);
int obj_read_region_set(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* flow);
RegionSet* obj_region_set_alloc(ZkEngineContext* ctx);
int obj_region_set_clear(ZkEngineContext* ctx, RegionSet* set);
void obj_region_set_free(ZkEngineContext* ctx, RegionSet* set);
int obj_region_flow_blocks(ZkEngineContext* ctx, ObjCursor* cursor, const ObjPageEntry* page, uint32_t* lengths,
                           uint32_t* count);
// The first layout of a document: the view area onto the item, the view
// settings onto the document, the flow made ready, and the start shown.
struct ViewSettingsRecord;
int obj_item_set_geometry(ZkEngineContext* ctx, SectionItem* item, const int16_t* geometry);
int obj_doc_apply_style(ZkEngineContext* ctx, DocumentRecord* document, ViewSettingsRecord* style);
int obj_flow_prepare(ZkEngineContext* ctx, DocumentRecord* document, void* flow);
int obj_item_goto_start(ZkEngineContext* ctx, DocumentRecord* document, uint32_t style_flags);
int obj_item_flow_load_by_id(ZkEngineContext* ctx, DocumentRecord* document, int32_t flow_id,
                             uint32_t style_flags);
int obj_media_start_all(ZkEngineContext* ctx, DocumentRecord* document);
// Whether the current item may move by value (flag 1 forward, 0 back):
// out 1 it may, 0 it stays; -255 without document, item or out.
int obj_step_allowed(DocumentRecord* document, int32_t value, int32_t flag, int32_t* out);
// The composition state of the current item's page of a region flow (0 no
// such page, 1 being composed, 2 composed) and whether the page shown
// changed since (changed may be null); -255 for a null state or without a
// current item.
int obj_page_state_query(DocumentRecord* document, uint8_t* state, int32_t* changed);
// Composes the item's current page again for its view (value non-zero:
// the margins or the direction changed): when its view changed too, its
// flow is composed again from the page's first character; else the
// composed lines stay. 0, or the recompose's failure.
int obj_compose_page(ZkEngineContext* ctx, SectionItem* item, uint32_t direction, int32_t value);
// The media forms of the page steps: crossing into the next or previous flow.
int obj_media_run_c(ZkEngineContext* ctx, DocumentRecord* document, uint32_t item_flags);
int obj_media_run_d(ZkEngineContext* ctx, DocumentRecord* document, uint32_t item_flags);
// The current flow type's two values for the view, and the current item's
// part handler.
int obj_type_op_pair(ZkEngineContext* ctx, DocumentRecord* document, int32_t* a, int32_t* b);
int eng_item_part_command(ZkEngineContext* ctx, SectionItem* item, uint16_t code, void* argument);
// ------------------------------------------------ polygon areas, named values, user-data entries
struct ObjPolygon {
  uint16_t count;
  const int16_t* vertices;  // count pairs (x, y), in order around the area
};
// 1 when the point is inside the area or on its boundary.
int obj_polygon_contains(const ObjPolygon* polygon, int32_t x, int32_t y);
void obj_polygon_bounds(const ObjPolygon* polygon, int32_t* min_x, int32_t* min_y, int32_t* max_x, int32_t* max_y);

// A named integer value saved with the reader's data: value64 is the
// initial value, value32 the one a merge carries.
struct NamedValueEntry {
  char* name;  // pool copy, null at init
  int64_t value64;
  int32_t value32;
  ZkPtrArray children;
};
// Flag 0x02 marks the list whose values win a merge (one loaded from file).
struct NamedValueList {
  uint8_t flags;
  ZkPtrArray entries;  // NamedValueEntry
};
NamedValueEntry* obj_named_entry_alloc(ZkEngineContext* ctx);
int obj_named_entry_init(ZkEngineContext* ctx, NamedValueEntry* entry);
int obj_named_entry_free(ZkEngineContext* ctx, NamedValueEntry* entry);
NamedValueList* obj_named_list_alloc(ZkEngineContext* ctx);
int obj_named_list_init(ZkEngineContext* ctx, NamedValueList* list, uint32_t size, int32_t flag1, int32_t flag2);
int obj_named_list_free(ZkEngineContext* ctx, NamedValueList* list);
// The first entry whose name has the same bytes (length 0: the name's own).
int obj_named_list_find(const NamedValueList* list, const char* name, uint32_t length, uint32_t* out_index);
// Each entry of the list flagged 0x02 gives its value to its namesake in
// the other; -255 when both or neither are flagged.
int obj_named_list_merge(ZkEngineContext* ctx, NamedValueList* a, NamedValueList* b);

struct BookmarkEntry;
// Writes one view record into a user-data file (file 0: only measures it);
// its size, or 0 when a write failed.
uint32_t obj_user_entry_write(ZkEngineContext* ctx, XswFile file, const BookmarkEntry* entry);
// The flow's region list from its region set: one record per region, of
// the region's kind, with a box of its size at (0, 0); it replaces the
// flow's list. Laying the regions out keeps them where they are. 0, or
// -255 without a flow with a region set (or without memory).
int obj_regions_build(ZkEngineContext* ctx, ObjFlow* flow);
int obj_regions_layout(ZkEngineContext* ctx, ObjFlow* flow);
// Hands the flow's laid-out regions to the current viewer's region
// callback and passes its result on; 0 without a callback or without
// regions; -255 without a current viewer, document or current item.
int obj_regions_finish(ZkEngineContext* ctx, ObjFlow* flow);
// The number of text regions (kind 1) of a table; -252 for a null argument.
int obj_region_table_text_count(const struct RegionTable* table, uint32_t* out);

// A timed series of images with an optional sound (record 1056).
struct ObjSlide {
  char* name;
  uint8_t kind;      // 0 png, 2 jpeg, 4 x-ccf
  int32_t time_ms;
  uint8_t value;
};
struct ObjSlideShow {
  int32_t default_ms;
  uint16_t sound_kind;
  char* sound_file;
  uint32_t count;
  ObjSlide* slides;
};
// Reads the record from a file of the book: 0, or -194 (the slides read
// before a bad one stay in the show).
int obj_read_sound_slides(ZkEngineContext* ctx, const char* file_name, ObjSlideShow* show);
void obj_slide_show_clear(ZkEngineContext* ctx, ObjSlideShow* show);
