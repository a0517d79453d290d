// Request records the binding hands to the control entry: their type codes
// and types 0 to 32 (opening, places, book information, view settings).
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// ------------------------------------------------------------ request records
// Records the binding hands to the control entry and gets back filled, made
// and freed by type code on a content object's context pool. Every record
// starts with its 32-bit type code; strings are zero-terminated 16-bit
// strings. "Owned" members are pool blocks freed with the record.

enum ReqRecordType : uint32_t {
  REQ_OPEN_PARAMS = 0,
  REQ_POSITION_ENTRY = 1,
  REQ_PAIR = 2,
  REQ_STEP = 3,
  REQ_POSITION_PAIR = 10,
  REQ_BOOK_INFO = 11,
  REQ_SHORT_VALUE = 12,
  REQ_FLAG_LIST = 13,
  REQ_FLAG_ENTRY = 14,
  REQ_RECT = 15,
  REQ_VIEW_SETTINGS = 16,
  REQ_HOST_CALLBACKS = 17,
  REQ_FILE_READ = 18,
  REQ_LINK_BLOCK = 19,
  REQ_BUFFER_HOLDER = 20,  // freed only: nothing makes one
  REQ_ACTION_RESULT = 21,
  REQ_LAYOUT_PROPS = 25,
  REQ_VALUE_POINTERS = 26,
  REQ_POINTER = 27,
  REQ_POINT = 30,
  REQ_POINTER_PAIR = 31,
  REQ_BUFFER = 32,
  REQ_BOOK_PROPERTIES = 33,
  REQ_POINTER_VALUES = 36,
  REQ_SEARCH = 37,
  REQ_NOTE_ENTRY = 38,
  REQ_NOTE_STYLE = 39,
  REQ_OBJECT_GEOMETRY = 40,
  REQ_STAMP = 43,
  REQ_OBJECT_DESCRIPTION = 47,
  REQ_OBJECT_LIST = 48,
  REQ_VALUE_SHORT = 50,
  REQ_SEARCH_RESULT = 52,
  REQ_ITEM_STYLE = 53,
  REQ_FRAME_RANGE = 54,
  REQ_FLOW_STYLE = 55,
  REQ_PAGE_PROPERTIES = 56,
  REQ_RANGE_END_POINTS = 73,
  REQ_USER_DATA = 74,
  REQ_USER_DATA_LISTS = 75,
  REQ_TWO_VALUES = 76,
  REQ_RANGE_RECTS = 77,
};

struct ReqColour {
  uint8_t red, green, blue;
};

struct ReqRect;
struct ReqPositionEntry;
struct ReqViewSettings;
struct ReqHostCallbacks;

// Type 0: what commands 17 and 4304 open. Owns nothing: its strings and
// sub-records are the caller's.
struct EngineOpenParams {
  uint32_t type;
  uint32_t member1;
  const uint16_t* path;
  const uint16_t* locator;
  const uint16_t* name_a;
  int32_t name_a_value;  // 1; also asks to restore a position
  const uint16_t* name_b;
  int32_t name_b_value;  // 1
  const uint16_t* access;  // at most 16 characters; never logged
  ReqRect* rectangle;
  ReqPositionEntry* position;
  ReqViewSettings* view_settings;
  ReqHostCallbacks* host_callbacks;
  void* host_data;
  void* further[4];
  int32_t host_data_switch;
  uint32_t option_flags;
  uint16_t viewer_option;
  void* member2;
  uint8_t document_bytes[2];
  uint16_t document_value;
  uint16_t link_flags;
  const uint16_t* name;
};

// Type 1: a place in the book, by absolute position or, when that is 0, by
// entry index. Owns the title and text buffers, the label and the note.
struct ReqPositionEntry {
  uint32_t type;
  int32_t position;      // absolute position
  int32_t second_value;
  int16_t first_short;   // -1
  int16_t extra_value;   // -1
  int32_t third_value;   // -1
  uint16_t* title;       // 64 characters, zeroed
  int16_t fourth_value;
  int16_t fifth_value;   // -1
  uint16_t* text;        // 257 characters, zeroed
  void* pointers[3];
  int32_t entry_index;   // -1: none
  void* data;
  int32_t switch_value;
  uint16_t* label;
  int32_t number;
  uint16_t* note;
};
inline constexpr uint32_t kReqTitleChars = 64;
inline constexpr uint32_t kReqTextChars = 257;

// Type 2: the second record of command 160. The first value chooses the
// go-to form (0 on the view, else on the document); the second carries
// mode bits 0x30000.
struct ReqPair {
  uint32_t type;
  int32_t first_value;  // 1
  int32_t second_value;
};

// Type 3: the step request of command 96.
struct ReqStep {
  uint32_t type;
  int16_t step;            // 16
  int32_t request_switch;  // 1: a step may run at a page edge
  int32_t result_flag;     // 1 when the step ended at 100 percent
};

// Type 10.
struct ReqPositionPair {
  uint32_t type;
  int16_t values[4];  // 0, 0, 0, -1
  int32_t value;
};

struct ReqFlagList;

// Type 11: the book information of command 51. Owns its fifteen strings,
// the data block and the flag list.
struct ReqBookInfo {
  uint32_t type;
  uint16_t* texts[9];  // first, second and third title, six further texts
  int32_t kind;
  uint16_t* further[6];
  uint16_t values[2];
  uint16_t code;
  uint32_t data_size;
  uint8_t* data;
  ReqFlagList* flags;
};

// Type 12.
struct ReqShortValue {
  uint32_t type;
  int16_t value;
};

struct ReqFlagEntry;

// Type 13: the option list of a book information record. Owns its entries
// (count of them, any may be null) and their array.
struct ReqFlagList {
  uint32_t type;
  int32_t flags[5];
  uint16_t count;
  ReqFlagEntry** entries;
};

// Type 14. Owns both strings.
struct ReqFlagEntry {
  uint32_t type;
  uint16_t flags;
  int32_t value;
  uint16_t second_flags;
  uint16_t* name;
  uint16_t* second_string;
};

// Type 15.
struct ReqRect {
  uint32_t type;
  int16_t x, y, width, height;
};

// Type 16: view settings of commands 17 and 194. The flag word says which
// members to apply; each member's flag is in its comment. Owns nothing:
// its blocks and the view rectangle are the caller's.
struct ReqViewSettings {
  uint32_t type;
  uint32_t flags;
  int32_t switch_2;          // 0x2
  uint16_t first_size;       // 10, 0x1
  uint16_t second_size;      // 10, 0x4000000
  int32_t switch_8;          // 0x8
  uint8_t direction_code;    // 0x10
  int32_t switch_20;         // 0x20
  int32_t switch_40;         // 1, 0x40
  int32_t value_after_40;
  uint16_t first_spacing;    // 0x4
  uint16_t second_spacing;   // 0x100
  uint16_t alignment;        // 0x200
  int32_t switch_400;        // 1, 0x400
  ReqColour first_colour;    // 0,0,0; 0x800 (all three), 0x8000
  ReqColour second_colour;   // 255,255,255; 0x10000
  ReqColour third_colour;    // 0,0,255; 0x20000
  int32_t percentage;        // -1 (default), 0x1000
  uint16_t style_name[256];  // 0x2000
  int32_t switch_4000;       // 1, 0x4000
  int32_t switch_40000;      // 1, 0x40000
  int32_t value_100;         // 100
  int16_t shorts[2];
  int32_t switch_200000;     // 0x200000
  int32_t switch_400000;     // 0x400000
  const uint16_t* local_image_name;  // 0x1000000
  uint16_t count;            // 0x800000, with count_value
  int32_t count_value;
  int32_t member;
  uint8_t* table10;          // 10-byte block
  uint8_t* table6;           // 6-byte block
  uint8_t* table4;           // 4-byte block
  uint8_t* table42;          // margins: 16-bit pair count, two rows of pairs
  void* pointer_member;
  int32_t switch_8000000;    // 0x8000000
  ReqRect* view_rect;        // command 194
};
inline constexpr uint32_t kReqTable10Size = 10;
inline constexpr uint32_t kReqTable6Size = 6;
inline constexpr uint32_t kReqTable4Size = 4;
inline constexpr uint32_t kReqTable42Size = 42;

// Type 17: host callbacks and their data for command 17; member k of the
// opening steps is members[k - 1].
struct ReqHostCallbacks {
  uint32_t type;
  void* members[13];
};

// Type 18: a read of part of a named file of the book (command 608).
struct ReqFileRead {
  uint32_t type;
  const uint16_t* name;
  uintptr_t size;
  void* buffer;
};

// Type 19: a link or media file: name, size and kind. Owns the name.
struct ReqLinkBlock {
  uint32_t type;
  uint16_t* name;
  uint32_t size;
  uint32_t kind;
};

// Type 20. Owns its buffer.
struct ReqBufferHolder {
  uint32_t type;
  void* buffer;
};

struct ReqObjectGeometry;
struct ReqObjectList;

// Type 21: the action result of command 97. Owns both texts, the geometry,
// the object list and the rectangle.
struct ReqActionResult {
  uint32_t type;
  int32_t code;
  uint16_t* text;
  uint16_t region_flags;
  void* member;
  uint16_t* second_text;
  ReqObjectGeometry* geometry;
  ReqObjectList* objects;
  ReqRect* rect;
};

// Type 25: the area layout of command 4208. Owns the name, the five arrays
// and every one of the count pointers in the pointer array.
struct ReqLayoutProps {
  uint32_t type;
  uint8_t count;
  uint8_t current;
  uint8_t area_flags;  // low four bits
  uint16_t* name;
  uint16_t* classes;
  void** pointers;
  int32_t at_end;  // 1
  uint16_t* values[4];
  uint32_t page_flags;  // command 4208 fills it after the rest
};

// Type 26.
struct ReqValuePointers {
  uint32_t type;
  int32_t value;
  void* first;
  void* second;
};

// Type 27.
struct ReqPointer {
  uint32_t type;
  void* pointer;
};

// Type 30: a point of commands 272 to 279. Owns the geometry and, once a
// release reported a selection, its 16-bit text in member.
struct ReqPoint {
  uint32_t type;
  int16_t x, y;
  int32_t result;
  void* buffer;  // drawing buffer (kind 6), the caller's
  void* member;
  ReqObjectGeometry* geometry;
};

// Type 31.
struct ReqPointerPair {
  uint32_t type;
  void* first;
  void* second;
};

// Type 32.
struct ReqBuffer {
  uint32_t type;
  uint32_t capacity;  // 4096
  void* buffer;
  int32_t value;
  int16_t short_value;
};
