// Link classes, property codes and records, and what a hit on a node counts as.
#pragma once

#include <cstdint>

#include "engine/command/cmd_50_view.h"
#include "engine/zkengine.h"

// ------------------------------------------------------ link classes
// One entry of a link's action list as the action reader fills it. The
// texts are the book's own bytes: hostile, bounded by their lengths.
struct LinkAction {
  int32_t kind;            // 14, 15, 16, 17 are classified; others skipped
  uint32_t word;           // kind 17: low byte 1 = the target is a URI
  const uint16_t* target16;
  uint32_t target16_length;
  const char* uri;
  uint32_t uri_length;
  uint8_t link_class;      // kind 17 targets: 0 to 3
  const void* second_target;
  const void* third_target;
  int32_t link_kind;       // kind 17
  uint16_t values[2];
  uint32_t target_id;
  uint32_t target_value;
};
struct LinkActionList {
  uint32_t count;
  const LinkAction* entries;
};
// The link-class mask: byte 0 in bits 0-7, byte 1 in 8-15, byte 2 in 16-23.
enum : uint32_t {
  kLinkImageTarget = 0x000001,
  kLinkKind14 = 0x000008,
  kLinkJump = 0x000010,
  kLinkJumpThird = 0x000020,
  kLinkKind16Word = 0x000040,
  kLinkNotSearchable = 0x000080,
  kLinkNoTarget = 0x000100,
  kLinkWeb = 0x000200,
  kLinkTel = 0x000400,
  kLinkMail = 0x000800,
  kLinkBook = 0x010000,
  kLinkTargetId = 0x020000,
  kLinkUriBook = 0x040000,
  kLinkTargetList = 0x080000,
  kLinkBookViewer = 0x100000,
};
// What a target URI names: the scheme before the first ':' (any case)
// decides tel, mailto, book-viewer and book; else an http(s) scheme or
// "html" anywhere in the text makes it a web link.
enum class LinkScheme : uint8_t { None, Web, Tel, Mail, BookViewer, Book };
LinkScheme cmd_link_scheme(const char* uri, uint32_t length);
// The classes of one action list ORed into *mask (not cleared here). The
// page variant marks kind 16 with a URI as 0x20.
void cmd_link_classify_list(const LinkActionList* list, bool page_variant, uint32_t* mask);
// The target string of an action list: the first kind-17 URI action that is
// a web, tel or mail link, or the first kind-15 action with a 16-bit
// target. Null and 0 when none; -252 for null outs.
int32_t cmd_link_list_target(const LinkActionList* list, const uint16_t** string16, uint32_t* length);
// The classes of an action list met on the current page (a text flow's
// item); -255 in both result words for an empty list.
int32_t cmd_link_classify_actions(ZkEngineContext* ctx, ViewerRecord* viewer, const LinkActionList* list,
                                  uint32_t* mask);

// ------------------------------------------------------ property codes
// A style block as the document keeps it: a flag word and the values its
// flags make valid.
struct ItemStyleBlock {
  uint16_t flags;  // 0x01 mode, 0x04 direction (0x08 its variant), 0x10 level b, 0x20 spacing,
                   // 0x40 level a, 0x80 size, 0x200 switch, 0x400 pair (0x800 its variant)
  int16_t direction;
  int32_t mode;
  uint16_t level_a;
  uint16_t level_b;
  uint16_t spacing;
  uint16_t size;
  uint8_t switch_byte;
  uint8_t pair_byte;
};
// The host's codes of a style block (4354, and a flow's style of 4355).
struct ItemStyleCodes {
  uint16_t direction_mode;
  uint16_t mode_value;
  uint16_t level_a;
  uint16_t level_b;
  uint16_t spacing_code;
  uint16_t size_code;  // 0xFFFF without the flag
  uint16_t switch_code;
  uint16_t pair_mode;
};
// -255 for a switch byte other than 0 or 1 (codes then untouched).
int32_t cmd_item_style_codes(const ItemStyleBlock* block, ItemStyleCodes* codes);
// A flow's direction and pair modes from its alternate flag word, used when
// the view's layout-mode word is 1.
void cmd_flow_alternate_modes(uint16_t flags, uint16_t* direction_mode, uint16_t* pair_mode);
// The page class of a page kind: 1 text, 2 image, 4 frame sequence, 32
// kind 4, 0 for the rest.
int32_t cmd_page_class_of_kind(int32_t kind);
// The current area's flags from its three reference pairs.
uint16_t cmd_layout_area_flags(bool current, bool first_pair, bool second_pair, bool third_pair);

// ------------------------------------------------------ property records
// What commands 4354 and 4355 read before mapping it into the caller's
// records. Made on the current view (null without one or pool room, -17
// in the error word then); freed with the texts and records they own.
struct ItemStyleRecord {
  uint16_t type;  // 190
  uint16_t page_count;
  uint16_t direction_mode;
  uint16_t mode_value;
  uint16_t level_a;
  uint16_t level_b;
  uint16_t spacing_code;
  uint16_t* face_name;
  uint16_t size_code;  // 0xFFFF when the book sets none
  uint16_t switch_code;
  uint16_t pair_mode;
  int32_t first_colour_present;
  uint8_t first_colour[3];
  int32_t second_colour_present;
  uint8_t second_colour[3];
};
struct FlowStyleRecord {
  uint16_t type;  // 196
  uint16_t direction_mode;
  uint16_t* face_name;
  int32_t first_colour_present;
  uint8_t first_colour[3];
  uint16_t pair_mode;
  int32_t second_colour_present;
  uint8_t second_colour[3];
  int32_t first_switch;
  int32_t second_switch;
};
struct FrameRangeRecord {
  uint16_t type;  // 194
  int32_t first_frame;
  int32_t last_frame;
  int32_t reserved[2];
};
struct PagePropertyRecord {
  uint16_t type;  // 192
  int32_t page_class;
  uint16_t* link_text;
  int32_t file_size;
  int32_t link_type;
  int32_t link_option;
  int32_t reserved_switch;
  FlowStyleRecord* flow_style;
  FrameRangeRecord* frame_range;
};
ItemStyleRecord* cmd_item_style_new(ZkEngineContext* ctx);
int32_t cmd_item_style_free(ZkEngineContext* ctx, ItemStyleRecord* record);
int32_t cmd_flow_style_free(ZkEngineContext* ctx, FlowStyleRecord* record);
PagePropertyRecord* cmd_page_props_new(ZkEngineContext* ctx);
int32_t cmd_page_props_free(ZkEngineContext* ctx, PagePropertyRecord* record);
// The fills: -254 unless the view is of type 2 or 3, -252 without the
// record, -255 without document or current item (or page flow), -17 on
// exhaustion. The item style is the book's own (what it fixes); -255 for a
// switch byte other than 0 or 1. A page of a kind above 5 leaves the record
// empty (0).
int32_t cmd_item_style_fill(ZkEngineContext* ctx, ViewerRecord* view, ItemStyleRecord* record);
int32_t cmd_page_props_fill(ZkEngineContext* ctx, ViewerRecord* view, int32_t page, PagePropertyRecord* record);

// ------------------------------------------------------ hit kinds
// What a hit on a node of each type counts as, set in a context's globals.
void cmd_hit_kinds_fill(ZkEngineGlobals* globals);
// The kind of a node type; 0 outside 2..10 or without a context.
uint32_t cmd_hit_kind_of(const ZkEngineContext* ctx, int32_t node_type);

// ------------------------------------------------------ node hit classifier
struct ContentNode;
struct TextRunNode;
// An object's actions as the link classifier reads them: one action list
// per key (the node or area the actions belong to).
struct LinkObjectEntry {
  const void* key;
  LinkActionList actions;
};
struct LinkObject {
  uint32_t count;
  const LinkObjectEntry* entries;
};
// The link classes of an object's actions (only a key's entries unless all;
// a null key with all 0 matches nothing). A null object has no actions:
// mask 0. -255 in both result words for a null mask.
int32_t cmd_link_classify_object(ZkEngineContext* ctx, ViewerRecord* viewer, void* object, const void* key,
                                 int32_t* mask, int32_t all);
// Whether a run and a node's last position lie in one marked range (out 1).
int32_t cmd_pos_in_item_ranges(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* run, ContentNode* node,
                               int32_t* out);
// Whether two glyphs of a text run lie under one marker (out 1).
int32_t cmd_glyphs_same_marker(ZkEngineContext* ctx, DocumentRecord* document, TextRunNode* run, int32_t first,
                               int32_t second, int32_t* out);
// What the node (character index, -1 for all of it) under a point is: fills
// the hit result's kind, detail, target, index, sub value and extra. Only
// the point's inline coordinate is read.
int32_t cmd_view_classify_hit(ZkEngineContext* ctx, ViewerRecord* viewer, ContentNode* node, int32_t index,
                              void* object, HitResult* result, const int16_t point[2]);
