// Page objects, flows and anchors of binary books, object actions and media
// references.
#pragma once

#include <cstdint>

#include "engine/objects/obj_15_binary_files.h"
#include "engine/objects/obj_45_binary_structure.h"
#include "engine/zkengine.h"

// ------------------------------------------------ page objects, flows, anchors
// The flow a page's object record leads to, read on demand.

struct ObjActionList;
struct RegionSet;

// One block of a text flow.
struct ObjBlock {
  uint32_t start;
  uint32_t length;
  uint32_t data_offset;  // in the block file (785: where its texts begin)
  uint8_t flags;
  uint16_t value16;      // 12-byte index entries only
  uint8_t value8;
  uint16_t index;
  char* opening;         // filled by obj_read_block_text
  char* closing;
  ObjActionList* actions;  // null without actions
  uint16_t link_count;
  ObjCursor* links;      // locations of the block's link areas
};

// A table of 32-bit entries kept through a window of at most 256 of them.
struct ObjOffsetTable {
  uint32_t count;
  ObjFileRecord* file;
  uint32_t offset;        // of entry 0
  uint8_t entry_size;     // 4, or 5
  uint32_t window_start;  // count while the window is empty
  uint32_t* window;
};

struct ObjLinkTarget {
  uint32_t object_id;
  uint32_t anchor_id;
  uint32_t page_id;
  uint16_t point_count;
  int16_t* points;  // x, y pairs
  uint8_t shape;
};
struct ObjLinkArea {
  ObjLinkTarget target;
  ObjCursor actions;  // parsed when first needed
};
struct ObjLinkAreas {
  uint8_t has_actions;
  ObjCursor actions;  // the list's own action list
  uint16_t count;
  ObjLinkArea* areas;
};

// The flow of a page object: text (kind 1), image (2) or media (8).
struct ObjFlow {
  uint8_t kind;
  uint32_t object_id;
  uint8_t display_flags;
  uint16_t record_type;   // 784, 789, 791 or 793
  char* text_file;
  uint16_t structure;     // 785, 786 or 792
  uint16_t block_count;   // blocks 1..count (786 and 792 add the prefix block 0)
  ObjFileRecord* block_file;
  uint32_t index_offset;
  uint32_t end_value;
  uint32_t* starts;       // block_count + 1 entries (786/792: + 2)
  uint8_t* start_known;
  ObjBlock** blocks;
  char* prefix;
  ObjTree anchors;        // AnchorNode by id
  uint16_t anchor_type;   // 788 or 4884, 0 without a table
  ObjFileRecord* anchor_file;
  uint32_t anchor_offset;
  uint8_t group_count;
  uint8_t* groups;        // 5 bytes each: hash, first, last
  uint8_t option;         // the flow option byte
  uint8_t end_flag;
  uint8_t flags;          // bit 0: a region set is attached
  ObjLinkAreas* links;
  ObjNamedValues* named;
  RegionSet* regions;
  // Media objects.
  char* media_file;
  ObjFileRecord* media_record;  // private to the object
  ObjOffsetTable frames;
  uint8_t has_colour;
  uint8_t colour[3];
  uint8_t media_flags;    // 0x20 kept from the media flow
  uint16_t sound_kind;
  char* sound_file;
  ObjOffsetTable offsets;  // record 1090
  ObjCursor flow_record;   // where the flow record lies
  struct RegionTable* region_table;  // built from the region set  // The base's block records of the flow made from this one, block k at
  // k - 1 (null until then).
  BlockRecord* base_blocks;
};

// Reads the object record of a page entry (387 or 390; kind from the page
// table) into a flow; -194 for anything else.
int obj_read_page_object(ZkEngineContext* ctx, const ObjPageEntry* page, ObjFlow* flow);
int obj_read_text_flow(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* flow);
int obj_read_type64(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* flow);
// The block structure record (785, 786 or 792).
int obj_read_flow_blocks(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* flow);
int obj_read_block_text(ZkEngineContext* ctx, ObjFlow* flow, ObjBlock* block);
int obj_read_anchor_table_ref(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* flow);
int obj_read_link_areas(ZkEngineContext* ctx, ObjCursor* cursor, ObjLinkAreas** out);
int obj_read_link_target(ZkEngineContext* ctx, ObjCursor* cursor, ObjLinkTarget* out);
int obj_read_media_object(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* flow);
int obj_read_offset_table(ZkEngineContext* ctx, ObjCursor* cursor, ObjOffsetTable* table);
// Block index windows (9- and 12-byte entries) and block records.
int obj_block_starts_load9(ZkEngineContext* ctx, ObjFlow* flow, uint16_t index, uint32_t* out);
int obj_block_starts_load12(ZkEngineContext* ctx, ObjFlow* flow, uint16_t index, uint32_t* out);
int obj_block_read9(ZkEngineContext* ctx, ObjFlow* flow, uint16_t index);
int obj_block_read12(ZkEngineContext* ctx, ObjFlow* flow, uint16_t index);
// The hash group of an anchor id.
uint8_t obj_anchor_hash(uint32_t id);
// The anchor node of an id (*out null when absent).
int obj_anchor_load(ZkEngineContext* ctx, ObjFlow* flow, uint32_t id, AnchorNode** out);
int obj_anchor_compare(ZkEngineContext* ctx, const void* tree_value, const void* probe);
// The 32-bit value of entry index of a windowed table.
int obj_offset_table_at(ZkEngineContext* ctx, ObjOffsetTable* table, uint32_t index, uint32_t* out);
int obj_frame_offset(ZkEngineContext* ctx, ObjCursor* out, ObjFlow* flow, uint32_t index);
// Block lengths of the page's object into lengths[1..] (count in lengths[0]
// and *count); past 100 lengths only the count is given.
int obj_page_object_blocks(ZkEngineContext* ctx, const ObjPageEntry* page, uint32_t already, uint32_t* lengths,
                           uint32_t* count);
// Releases what a flow owns (not the flow itself).
void obj_flow_clear(ZkEngineContext* ctx, ObjFlow* flow);

// The block lengths of a block structure record at the cursor (as for
// obj_page_object_blocks).
int obj_read_page_block_counts(ZkEngineContext* ctx, ObjCursor* cursor, uint32_t already, uint32_t* lengths,
                               uint32_t* count);

// ------------------------------------------------ object actions and media references

// A sound or video file named by the book and its media kind.
struct ObjMediaRef {
  char* file_name;
  uint16_t kind;
};
// Kinds by MIME text: audio 1, 2, 4 and video 1, 2, 3, 5; 0 for others.
uint16_t obj_audio_kind(const char* mime);
uint16_t obj_video_kind(const char* mime);
// After the record head of a 772 / 773 record; kind 0 leaves no name.
void obj_read_audio(ZkEngineContext* ctx, ObjCursor* cursor, ObjMediaRef* out);
void obj_read_video(ZkEngineContext* ctx, ObjCursor* cursor, ObjMediaRef* out);

// One element of an action list, by its record type.
struct ObjAction {
  uint16_t type;        // 665 jump, 670 anchor style, 658 media, 656 open
  uint8_t form;
  uint16_t* text_a;     // external target, 16-bit
  uint32_t text_a_length;
  char* text_b;
  uint32_t page_id;
  uint32_t object_id;
  uint32_t anchor_id;
  uint8_t extra;
  const ObjNamedValue* value;  // anchor style
  uint8_t active;
  uint8_t size_flag;    // open: a size was given
  int16_t width;
  int16_t height;
  uint8_t target_kind;  // open: 0 in the book, 1 external
  uint8_t sub_kind;
  char* target_name;
  uint16_t media_type;  // 772 audio, 773 video, 0 none
  ObjMediaRef media;
};
struct ObjActionList {
  uint16_t count;
  ObjAction* elements;
};
using ObjActionHandler = int (*)(ZkEngineContext* ctx, ObjCursor* record, ObjFlow* owner, ObjAction* element);
struct ObjActionHandlerEntry {
  uint32_t type;
  ObjActionHandler handler;
};
int obj_action_jump(ZkEngineContext* ctx, ObjCursor* record, ObjFlow* owner, ObjAction* element);
int obj_action_anchor_style(ZkEngineContext* ctx, ObjCursor* record, ObjFlow* owner, ObjAction* element);
int obj_action_media(ZkEngineContext* ctx, ObjCursor* record, ObjFlow* owner, ObjAction* element);
int obj_action_open(ZkEngineContext* ctx, ObjCursor* record, ObjFlow* owner, ObjAction* element);
// The handlers in search order, ended by type 0.
extern const ObjActionHandlerEntry kObjActionHandlers[];
// out: a list (count 0 for none); -194 frees whatever was read.
int obj_read_action_list(ZkEngineContext* ctx, ObjCursor* cursor, ObjFlow* owner, ObjActionList** out);
void obj_action_list_free(ZkEngineContext* ctx, ObjActionList* list);
