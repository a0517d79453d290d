// Request records, types 33 to 77: book properties, search, markers, object
// lists, styles, user data and ranges; the view-settings copy.
#pragma once

#include <cstdint>

#include "engine/command/cmd_25_requests.h"
#include "engine/zkengine.h"

struct ReqStamp;

// Type 33: the book-property request of command 4304. Made with its stamp
// record; owns the stamp, the page list and the ".opf" block.
struct ReqBookProperties {
  uint32_t type;
  EngineOpenParams* open;  // kind 0 only; the caller's
  uint32_t options;
  uint16_t document_values[2];
  int32_t page_count;
  int32_t page_value;
  uint16_t* page_list;
  uint32_t flags;
  ReqStamp* stamp;
  int32_t member_value;
  uint8_t* opf;
};

// Type 36.
struct ReqPointerValues {
  uint32_t type;
  void* first;
  int16_t short_value;
  int32_t value;
  void* second;
};

// Type 37: the search request of command 4353. Owns nothing: the text and
// the start entry are the caller's.
struct ReqSearch {
  uint32_t type;
  int32_t member;
  const uint16_t* text;
  int32_t switch_one;
  int32_t switch_two;
  ReqPositionEntry* start;
  int32_t switch_three;
  int32_t switch_four;
  int32_t end_flag;
};

// The request of command 177 (search mode): the key (borrowed, at most 255
// characters), the direction (1 forward, on from the last hit and wrapping;
// any other backward), the option bits of the search; out the wrap flag and
// the hit's place (flow, first and last position).
struct ReqTextSearch {
  uint32_t type;
  const uint16_t* key;
  int32_t mode;
  uint32_t options;
  int32_t wrapped;
  int32_t hit[3];
};

// The request of command 768: an image by its resource name (required);
// in and out the image's second pixel extent, the mode switch (1 on); out
// the first extent and the file size, the host's kind code (1 PNG, 2 JPEG,
// 4, 5) and a member left 0.
struct ReqImageInfo {
  uint32_t type;
  const uint16_t* name;
  int32_t value;
  int32_t mode;
  int32_t values[2];
  int32_t kind_code;
  int32_t member;
};

// The request of command 769: an image by its resource name, three size
// values, the room of the caller's buffer (required), a depth code (1, 2
// or 4; 5 counts as 4) and the buffer, which receives the image's bytes.
struct ReqImageLoad {
  uint32_t type;
  const uint16_t* name;
  uint32_t sizes[3];
  uint32_t buffer_size;
  uint32_t kind;
  void* buffer;
};

struct ReqNoteStyle;

// Type 38: a marker (commands 4305, 4308, 4373). Owns the text and style.
struct ReqNoteEntry {
  uint32_t type;
  int32_t entry_index;
  int32_t start;
  int32_t end;
  uint16_t* text;
  int32_t progress;
  ReqNoteStyle* style;
  uint32_t flags;
};

// Type 39: a marker's colour.
struct ReqNoteStyle {
  uint32_t type;
  uint8_t flags;
  uint8_t second;
  uint8_t third;
};

// Type 40: a selected range and its two end boxes. Owns both rectangles.
struct ReqObjectGeometry {
  uint32_t type;
  int32_t entry_index;
  int32_t start;
  int32_t end;
  int32_t extra;
  ReqRect* first_rect;
  ReqRect* second_rect;
};

// Type 43: the distribution stamp of command 4304. Owns both strings.
struct ReqStamp {
  uint32_t type;
  int32_t kind;
  uint16_t* first;
  uint16_t* second;
};

// Type 47: one link description of an object list. Owns its five strings.
struct ReqObjectDescription {
  uint32_t type;
  int32_t value;  // 1
  uint16_t* first;
  uint16_t* second;
  uint16_t values[3];
  uint16_t* third;
  uint16_t* fourth;
  uint16_t more_values[3];
  uint8_t bytes[2];
  uint16_t* fifth;
};

// Type 48. Owns the text, the descriptions (count of them, any may be null)
// and their array.
struct ReqObjectList {
  uint32_t type;
  int32_t first_value;
  int32_t second_value;
  uint16_t* text;
  uint16_t count;
  ReqObjectDescription** entries;
};

// Type 50.
struct ReqValueShort {
  uint32_t type;
  int32_t value;
  int16_t short_value;
};

// Type 52: the search result of command 4353. Owns both entries and the
// three texts.
struct ReqSearchResult {
  uint32_t type;
  int32_t found;
  ReqPositionEntry* start;
  ReqPositionEntry* end;
  uint16_t* before;
  uint16_t* hit;
  uint16_t* after;
};

// Type 53: the item style of command 4354. Owns the face name.
struct ReqItemStyle {
  uint32_t type;
  uint16_t page_count;
  uint16_t direction_mode;
  uint16_t mode_value;
  uint16_t level_a;
  uint16_t level_b;
  uint16_t spacing_code;
  uint16_t* face_name;
  int32_t size_code;
  int16_t switch_code;  // -1
  uint16_t pair_mode;
  int32_t first_colour_present;
  ReqColour first_colour;  // both colours 255, 255, 255
  int32_t second_colour_present;
  ReqColour second_colour;
  uint16_t direction_override;
};

// Type 54: a page's frame range.
struct ReqFrameRange {
  uint32_t type;
  int32_t values[4];
};

// Type 55: a flow's style (command 4355). Owns the face name.
struct ReqFlowStyle {
  uint32_t type;
  int32_t direction_mode;
  uint16_t* face_name;
  int32_t first_colour_present;
  ReqColour first_colour;  // both colours 255, 255, 255
  uint16_t pair_mode;
  int32_t second_colour_present;
  ReqColour second_colour;
  int32_t first_switch;
  int32_t second_switch;
};

// Type 56: the properties of one page (command 4355). Owns its three blocks.
struct ReqPageProperties {
  uint32_t type;
  int32_t page_class;  // 1
  ReqLinkBlock* link;
  int32_t link_option;
  int32_t reserved_switch;
  ReqFlowStyle* flow_style;
  ReqFrameRange* frame_range;
};

// Type 73: the end boxes of a range on the page (command 4372). Owns both
// rectangles.
struct ReqRangeEndPoints {
  uint32_t type;
  ReqRect* first;
  ReqRect* second;
  uint8_t first_flags;
  uint8_t second_flags;
};

// Type 74: the user-data request of command 4373. Owns nothing.
struct ReqUserData {
  uint32_t type;
  const uint16_t* path;
  uint32_t options;  // 0x1 first list, 0x2 second, 0x4 markers
  int32_t values[4];
};

// Type 75: the user-data lists of command 4373. Owns every record of the
// three lists (any may be null) and the arrays.
struct ReqUserDataLists {
  uint32_t type;
  uint32_t first_count;
  ReqPositionEntry** first;
  uint32_t second_count;
  ReqPositionEntry** second;
  uint32_t note_count;
  ReqNoteEntry** notes;
};

// Type 76.
struct ReqTwoValues {
  uint32_t type;
  int32_t first;
  int32_t second;
};

// Type 77: the rectangles of a range (command 8192). Owns the rectangles
// (count of them, any may be null) and their array.
struct ReqRangeRects {
  uint32_t type;
  int32_t position;
  int32_t entry_index;  // -1
  int32_t start;        // -1
  int32_t end;          // -1
  uint32_t count;
  ReqRect** rects;
};

// A fresh view-settings record like settings, with fresh copies of the
// four blocks that are present; null for a null argument, or with -17 in
// the error word when the pool runs out (nothing kept). A copy owns its
// blocks: free it with cmd_view_settings_free_copy.
ReqViewSettings* cmd_view_settings_copy(ZkEngineContext* ctx, const ReqViewSettings* settings);
void cmd_view_settings_free_copy(ZkEngineContext* ctx, ReqViewSettings* copy);
