// Typed engine records: the table of types, its operations and the records
// that have a name of their own.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// ------------------------------------------------------- typed engine records
// Every typed record begins with its 16-bit code; bit 0 is the clean mark
// (set: never initialised or released). A record's type is its code with
// bit 0 cleared.
inline bool cmd_typed_is(const void* record, uint16_t type) {
  return record && (*static_cast<const uint16_t*>(record) & 0xFFFE) == type;
}

using TypedRecordOp = int32_t (*)(ZkEngineContext* ctx, void* record);
struct EngineTypeDescriptor {
  uint16_t type;  // 0 ends the table
  uint32_t element_size;
  TypedRecordOp init;     // fills a zeroed record; may be null
  TypedRecordOp release;  // releases what the record owns, not its memory; may be null
};

// The table (57 rows, then the end row) and the handles of its rows.
extern const EngineTypeDescriptor kEngineTypeDescriptors[58];
inline constexpr uint32_t kEngineTypeRows = 57;
extern const EngineTypeDescriptor* const kTypeDesc2;
extern const EngineTypeDescriptor* const kTypeDesc4;
extern const EngineTypeDescriptor* const kTypeDesc6;
extern const EngineTypeDescriptor* const kTypeDesc8;
extern const EngineTypeDescriptor* const kTypeDesc10;
extern const EngineTypeDescriptor* const kTypeDesc12;
extern const EngineTypeDescriptor* const kTypeDesc14;
extern const EngineTypeDescriptor* const kTypeDesc66;
extern const EngineTypeDescriptor* const kTypeDesc68;
extern const EngineTypeDescriptor* const kTypeDesc70;
extern const EngineTypeDescriptor* const kTypeDesc72;
extern const EngineTypeDescriptor* const kTypeDesc74;
extern const EngineTypeDescriptor* const kTypeDesc76;
extern const EngineTypeDescriptor* const kTypeDesc128;
extern const EngineTypeDescriptor* const kTypeDesc130;
extern const EngineTypeDescriptor* const kTypeDesc134;
extern const EngineTypeDescriptor* const kTypeDesc136;
extern const EngineTypeDescriptor* const kTypeDesc16;
extern const EngineTypeDescriptor* const kTypeDesc18;
extern const EngineTypeDescriptor* const kTypeDesc20;
extern const EngineTypeDescriptor* const kTypeDesc22;
extern const EngineTypeDescriptor* const kTypeDesc160;
extern const EngineTypeDescriptor* const kTypeDesc162;
extern const EngineTypeDescriptor* const kTypeDesc164;
extern const EngineTypeDescriptor* const kTypeDesc166;
extern const EngineTypeDescriptor* const kTypeDesc138;
extern const EngineTypeDescriptor* const kTypeDesc168;
extern const EngineTypeDescriptor* const kTypeDesc170;
extern const EngineTypeDescriptor* const kTypeDesc172;
extern const EngineTypeDescriptor* const kTypeDesc180;
extern const EngineTypeDescriptor* const kTypeDesc182;
extern const EngineTypeDescriptor* const kTypeDesc184;
extern const EngineTypeDescriptor* const kTypeDesc186;
extern const EngineTypeDescriptor* const kTypeDesc188;
extern const EngineTypeDescriptor* const kTypeDesc190;
extern const EngineTypeDescriptor* const kTypeDesc192;
extern const EngineTypeDescriptor* const kTypeDesc194;
extern const EngineTypeDescriptor* const kTypeDesc196;
extern const EngineTypeDescriptor* const kTypeDesc198;
extern const EngineTypeDescriptor* const kTypeDesc200;
extern const EngineTypeDescriptor* const kTypeDesc202;
extern const EngineTypeDescriptor* const kTypeDesc204;
extern const EngineTypeDescriptor* const kTypeDesc206;
extern const EngineTypeDescriptor* const kTypeDesc208;
extern const EngineTypeDescriptor* const kTypeDesc210;
extern const EngineTypeDescriptor* const kTypeDesc212;
extern const EngineTypeDescriptor* const kTypeDesc214;
extern const EngineTypeDescriptor* const kTypeDesc216;
extern const EngineTypeDescriptor* const kTypeDesc218;
extern const EngineTypeDescriptor* const kTypeDesc220;
extern const EngineTypeDescriptor* const kTypeDesc222;
extern const EngineTypeDescriptor* const kTypeDesc224;
extern const EngineTypeDescriptor* const kTypeDesc226;
extern const EngineTypeDescriptor* const kTypeDesc228;
extern const EngineTypeDescriptor* const kTypeDesc230;
// The search position and hit rows again, for the search commands.
extern const EngineTypeDescriptor* const kTypeDescSearchPosition;
extern const EngineTypeDescriptor* const kTypeDescSearchHit;

const EngineTypeDescriptor* cmd_typed_find_descriptor(ZkEngineContext* ctx, uint16_t code);
void* cmd_typed_array_new(ZkEngineContext* ctx, const EngineTypeDescriptor* descriptor, uint32_t count);
int32_t cmd_typed_init(ZkEngineContext* ctx, void* record, const EngineTypeDescriptor* descriptor);
int32_t cmd_typed_clear(ZkEngineContext* ctx, void* record, const EngineTypeDescriptor* descriptor);
int32_t cmd_typed_array_free(ZkEngineContext* ctx, void* records, const EngineTypeDescriptor* descriptor,
                             uint32_t count);

// Records of the table. Where another part of the command layer specifies
// a record, only the fields named so far are here; that part adds the rest.

// Type 70: a colour.
struct TypedRecord70 {
  uint16_t type;
  uint8_t r, g, b;
};
// Types 66 and 68: a 32-bit value.
struct TypedRecord66 {
  uint16_t type;
  int32_t value;
};
struct TypedRecord68 {
  uint16_t type;
  int32_t value;
};
// Type 72: an owned pool block.
struct TypedRecord72 {
  uint16_t type;
  void* block;
};

// Type 6: the view's geometry; values[7], values[8] are the origin (x, y),
// values[10], values[11] the width and height.
struct ViewGeometry {
  uint16_t type;
  int16_t values[12];
};

// Type 4: holds a text structure (a list of range entries) and its area.
struct TextBlockHolder {
  uint16_t type;
  ZkPtrArray* text;  // owned, with its elements; null when empty
  uint32_t count;
  ViewGeometry area;
  // As the information panel: the first and last line drawn (-1: none yet).
  int32_t first_visible;
  int32_t last_visible;
  // 1 when text holds the panel's composed lines rather than range entries.
  int32_t holds_lines;
};
int32_t cmd_typed_free_text_block(ZkEngineContext* ctx, TextBlockHolder* record);

// Type 8: the appearance settings of a view.
struct ViewSettingsRecord {
  uint16_t type;
  uint8_t change_mask[4];
  uint16_t layout_flags;
  uint16_t word_a, word_b, word_c;
  TypedRecord70 text_colour;   // black
  TypedRecord70 back_colour;   // white
  TypedRecord70 third_colour;  // blue
  uint16_t word_d;
  uint16_t* font_name;  // owned, on the pool
  int16_t mode3;        // 2
  uint8_t byte_value;   // 3
  uint8_t switch_d;
  int32_t switch_e;  // 1
  int32_t rate;      // per mille, 1000
  uint8_t switch_c, switch_a, switch_b;  // 1 each
  int32_t word_l;                        // 1
  int32_t count_unset;
  uint16_t count;
  int32_t count_flag;
  int32_t switch_f;  // 1
  int32_t switch_g;
};

// Types 128 to 139: a place in an open document.
struct EngineValueRecord {
  uint16_t type;
  int32_t first;    // flow identifier, 0 none
  int32_t second;   // anchor identifier, 0 none
  int32_t third;    // offset in the flow, -1 not given
  uint16_t extra;   // object index, 0xFFFF none
  uint16_t fourth;  // carried for the caller
  uint16_t fifth;   // carried for the caller, 0xFFFF
};
// Types 130, 134 and 138: with one reference (a composed line or list).
struct EngineValueNodeRecord : EngineValueRecord {
  void* node;
};
// Type 136: with two references.
struct EngineValueWideRecord : EngineValueRecord {
  void* node;
  void* second_node;
};

// Type 10: how far a selection has come, and its two ends.
struct SelectionState {
  uint16_t type;
  uint8_t phase;  // 0 none, 1 started, 2 anchored, 3 object anchored
  uint16_t repeat_interval;
  uint16_t first_interval;
  uint16_t requested_interval;
  EngineValueRecord later_end;
  EngineValueRecord earlier_end;
  int32_t pending_time;
  int32_t pending_flag;
  // Touch selection: the text positions of the press's character and of
  // the one the finger is on; touch_pressed 1 from a press to its release.
  int32_t touch_slots[2];
  int32_t touch_pressed;
};

// Type 14: a list of entries shown in an area of the page.
struct ListViewRecord {
  uint16_t type;
  int32_t entry_count;
  void* entries;  // typed array of type 134 or 136, entry_count long
  int32_t first_shown;  // -1
  int32_t last_shown;   // -1
  int32_t current;      // 0xFFFF: none
  ViewGeometry area;
  ViewerRecord* viewer;
  void* entry_list_object;
};

// Type 74: what lies at a point of the page.
struct HitResult {
  uint16_t type;
  int32_t kind;  // 0x1000 after init: a plain hit
  int32_t detail;
  void* target;
  int32_t index;  // -1: the whole node or object
  int32_t selected;
  int16_t sub_value;
  int32_t extra;
};
HitResult* cmd_hit_result_new(ZkEngineContext* ctx);
int32_t cmd_hit_result_free(ZkEngineContext* ctx, HitResult* record);
int32_t cmd_hit_result_kind(ZkEngineContext* ctx, const HitResult* record);
int32_t cmd_hit_result_detail(ZkEngineContext* ctx, const HitResult* record);
int32_t cmd_hit_result_selected(ZkEngineContext* ctx, const HitResult* record);
int32_t cmd_hit_result_sub_value(ZkEngineContext* ctx, const HitResult* record);
int32_t cmd_hit_result_extra(ZkEngineContext* ctx, const HitResult* record);

// Converts a view point into coordinates of the current page item.
int32_t cmd_point_to_item(ViewerRecord* viewer, int16_t* x, int16_t* y);

// Type 76: typed records handed to the host together.
struct ResultList {
  uint16_t type;
  ZkPtrArray* array;  // owned
  uint16_t element_type;
  uint16_t owning;  // 1: the list frees its elements with it
};

// Type 168: a name and a value.
struct TypedRecord168 {
  uint16_t type;
  uint16_t name[256];
  uint16_t value[256];
  // An option entry of book information: its two flag bytes and the value
  // the first one's bit 0x04 brings.
  uint8_t first_flags, second_flags;
  int32_t number;
};

// Type 16: book information; texts end with a zero within their room.
struct BookInfo {
  uint16_t type;
  uint16_t text_a[64], text_b[64];
  uint16_t text_c[256], text_d[256], text_e[256];
  uint16_t text_f[257];
  int32_t number_a;
  uint16_t text_g[32], text_h[5], text_i[128], text_j[257];
  int32_t number_b;  // 255
  int32_t number_c;
  char* text_k;  // owned
  uint16_t text_l[64], text_m[64];
  uint16_t text_n[385], text_o[385], text_p[385];
  uint8_t entry_count;
  TypedRecord168** entries;  // owned, entry_count records of one each
  // Read from a book file: the two 16-bit values, the cover's rotation
  // (1 for -90, 2 for 90) and the flag byte of the option block.
  uint16_t number_d, number_e;
  int32_t number_f;
  uint8_t flag_g;
};

// Type 184: a table of rows x columns cells (pool blocks), row after row.
struct GridRecord {
  uint16_t type;
  uint16_t rows;
  uint16_t columns;
  void** cells;
  uint16_t word;  // 255
};
int32_t cmd_grid_free(ZkEngineContext* ctx, GridRecord* grid);

// Type 228: a search position; type 230 the texts of a search hit.
struct SearchPosition {
  uint16_t type;
  void* reference;
  int32_t index;  // -1
  // Where a search starts or stopped: flow id, and two text positions.
  int32_t first;
  int32_t second;
  int32_t third;
};
struct SearchHit {
  uint16_t type;
  uint16_t* before;  // owned
  uint16_t* hit;     // owned
  uint16_t* after;   // owned
};
