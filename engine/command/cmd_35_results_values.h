// Result records that receive an operation's answer within one command, and
// value records (places) with the view operations on them.
#pragma once

#include <cstdint>

#include "engine/command/cmd_15_typed_records.h"
#include "engine/command/cmd_30_requests_marks_search.h"
#include "engine/zkengine.h"

// ------------------------------------------------- result records and values
// Scratch records that receive an operation's answer within one command.
// Their 32-bit type codes (0 to 34) are a space of their own, apart from the
// request records and the typed records. Every type has a constructor on the
// served object's pool (no argument; null when nothing is served) and one on
// a given context; all members start at 0 or null unless noted.
inline constexpr uint32_t kResultLastType = 34;
inline constexpr uint32_t kResultNameChars = 65;
inline constexpr uint32_t kResultTextChars = 257;
inline constexpr uint32_t kResultLargeBuffer = 131072;
inline constexpr uint32_t kResultOwnedBuffers9 = 16;

struct ResultRecord0 {
  uint32_t type;
  void* members[10];
};
// A jump target and the like. Owns both buffers.
struct ResultRecord1 {
  uint32_t type;
  int32_t value;
  void* pointer;
  uint16_t* name;  // kResultNameChars, zeroed
  uint8_t byte;
  int32_t second_value;
  uint16_t* text;  // kResultTextChars, zeroed
};
struct ResultRecord2 {
  uint32_t type;
  void* members[9];
};
// A search request: the key (borrowed) and four values.
struct ResultRecord3 {
  uint32_t type;
  void* pointer;
  int32_t values[4];
};
// View-settings values with the defaults of the view-settings request.
struct ResultRecord4 {
  uint32_t type;
  uint16_t first_size;   // 10
  uint16_t second_size;  // 10
  int32_t switches[4];
  uint16_t first_spacing;
  uint16_t second_spacing;
  uint16_t alignment;
  ReqColour first_colour;   // 0, 0, 0
  ReqColour second_colour;  // 255, 255, 255
  ReqColour third_colour;   // 0, 0, 255
  int32_t percentage;       // -1
  uint16_t name[256];       // 255 characters and the terminator
  int32_t switch_a;         // 1
  int32_t switch_b;         // 1
  int32_t value_100;        // 100
  int32_t further[4];
};
// Owns both buffers.
struct ResultRecord5 {
  uint32_t type;
  int32_t first;
  int32_t second;
  void* buffer;
  int32_t third;
  void* second_buffer;
};
// Owns its buffer.
struct ResultRecord6 {
  uint32_t type;
  void* buffer;
  int32_t values[2];
};
// Owns the type-6 records (any may be null) and their array.
struct ResultRecord7 {
  uint32_t type;
  uint32_t count;
  ResultRecord6** records;
};
struct ResultRecord8 {
  uint32_t type;
  int32_t values[2];
};
// Owns the buffers in further[0..15]; further[16] and further[17] are values.
struct ResultRecord9 {
  uint32_t type;
  void* first;
  void* further[18];
};
// Owns its buffer.
struct ResultRecord10 {
  uint32_t type;
  void* buffer;
  int32_t values[2];
};
struct ResultRecord11 {
  uint32_t type;
  int32_t values[2];
};
// A colour.
struct ResultRecord12 {
  uint32_t type;
  uint8_t red, green, blue;
};
// Values and a large buffer made with the record. Owns the buffer.
struct ResultRecord13 {
  uint32_t type;
  int32_t values[2];
  uint8_t* buffer;  // kResultLargeBuffer bytes
};
// Owns its buffer.
struct ResultRecord14 {
  uint32_t type;
  void* buffer;
  int32_t values[2];
};
struct ResultRecord15 {
  uint32_t type;
  uintptr_t value;
};
struct ResultRecord16 {
  uint32_t type;
  int32_t values[2];
  int16_t hundred;    // 100
  int16_t minus_one;  // -1
  int32_t wide_minus_one;  // -1
};
struct ResultRecord17 {
  uint32_t type;
  int32_t values[2];
};
// Owns its buffer.
struct ResultRecord18 {
  uint32_t type;
  void* buffer;
  uintptr_t value;
};
struct ResultRecord19 {
  uint32_t type;
  uintptr_t values[3];
};
struct ResultRecord20 {
  uint32_t type;
  int32_t first;   // 16
  int32_t second;
};
// Left alone by the free operations.
struct ResultRecord21 {
  uint32_t type;
  int32_t value;
};
// A drawing request. Owns nothing: the user frees name and buffer first.
struct ResultRecord22 {
  uint32_t type;
  uint16_t* name;
  uint32_t sizes[3];
  uint32_t buffer_size;
  uint32_t kind;
  void* buffer;
};
struct ResultRecord34 {
  uint32_t type;
  int32_t values[2];
};

#define ZK_RESULT_CONSTRUCTORS(n)              \
  ResultRecord##n* cmd_result_new_##n();       \
  ResultRecord##n* cmd_result_new_##n(ZkEngineContext* ctx);
ZK_RESULT_CONSTRUCTORS(0)
ZK_RESULT_CONSTRUCTORS(1)
ZK_RESULT_CONSTRUCTORS(2)
ZK_RESULT_CONSTRUCTORS(3)
ZK_RESULT_CONSTRUCTORS(4)
ZK_RESULT_CONSTRUCTORS(5)
ZK_RESULT_CONSTRUCTORS(6)
ZK_RESULT_CONSTRUCTORS(7)
ZK_RESULT_CONSTRUCTORS(8)
ZK_RESULT_CONSTRUCTORS(9)
ZK_RESULT_CONSTRUCTORS(10)
ZK_RESULT_CONSTRUCTORS(11)
ZK_RESULT_CONSTRUCTORS(12)
ZK_RESULT_CONSTRUCTORS(13)
ZK_RESULT_CONSTRUCTORS(14)
ZK_RESULT_CONSTRUCTORS(15)
ZK_RESULT_CONSTRUCTORS(16)
ZK_RESULT_CONSTRUCTORS(17)
ZK_RESULT_CONSTRUCTORS(18)
ZK_RESULT_CONSTRUCTORS(19)
ZK_RESULT_CONSTRUCTORS(20)
ZK_RESULT_CONSTRUCTORS(21)
ZK_RESULT_CONSTRUCTORS(22)
ZK_RESULT_CONSTRUCTORS(34)
#undef ZK_RESULT_CONSTRUCTORS

// Frees a result record on the served object (nothing when none is served).
void cmd_result_free(void* record);
// Frees a result record on an object's pool with what it owns. Null
// records, codes above 34 and the types 21 and 23 to 33 are left alone.
void cmd_result_free_on(EngineContentObject* object, void* record);
void cmd_result_free_6(EngineContentObject* object, ResultRecord6* record);
void cmd_result_free_7(EngineContentObject* object, ResultRecord7* record);


// Value records (types 128 to 139; see EngineValueRecord). The accessors
// take the context's current viewer for their result words: without one
// (or with a record there that is not a viewer) they do nothing and return
// -254 or their failure value. A record passes when its type (clean mark
// ignored) is 128 to 139; one that does not stores -252 in both words.
inline constexpr uint16_t kValueTypeFirst = 128;
inline constexpr uint16_t kValueTypeLast = 139;
EngineValueRecord* cmd_value_new(ZkEngineContext* ctx);
int32_t cmd_value_free(ZkEngineContext* ctx, EngineValueRecord* record);
int32_t cmd_value_get_first(ZkEngineContext* ctx, const EngineValueRecord* record);   // 0 on failure
int32_t cmd_value_get_second(ZkEngineContext* ctx, const EngineValueRecord* record);  // 0
int32_t cmd_value_get_third(ZkEngineContext* ctx, const EngineValueRecord* record);   // -1
uint16_t cmd_value_get_extra(ZkEngineContext* ctx, const EngineValueRecord* record);  // 0xFFFF
uint16_t cmd_value_get_fourth(ZkEngineContext* ctx, const EngineValueRecord* record); // 0
uint16_t cmd_value_get_fifth(ZkEngineContext* ctx, const EngineValueRecord* record);  // 0
uint16_t cmd_value_get_extra_alt(ZkEngineContext* ctx, const EngineValueRecord* record);
int32_t cmd_value_set_first(ZkEngineContext* ctx, EngineValueRecord* record, int32_t value);
int32_t cmd_value_set_second(ZkEngineContext* ctx, EngineValueRecord* record, int32_t value);
int32_t cmd_value_set_third(ZkEngineContext* ctx, EngineValueRecord* record, int32_t value);
int32_t cmd_value_set_extra(ZkEngineContext* ctx, EngineValueRecord* record, uint16_t value);
int32_t cmd_value_set_fourth(ZkEngineContext* ctx, EngineValueRecord* record, uint16_t value);
int32_t cmd_value_set_fifth(ZkEngineContext* ctx, EngineValueRecord* record, uint16_t value);
int32_t cmd_value_set_extra_alt(ZkEngineContext* ctx, EngineValueRecord* record, uint16_t value);
// From the six bytes of a reference: "PG" (or "CR") and a big-endian id.
int32_t cmd_value_set_first_from_page_ref(ZkEngineContext* ctx, EngineValueRecord* record,
                                          const uint8_t* reference);
int32_t cmd_value_set_second_from_anchor_ref(ZkEngineContext* ctx, EngineValueRecord* record,
                                             const uint8_t* reference);

// View operations on value records: the view must be a viewer (-254), a
// null record or out gives -252; results go to both of the view's words.
// The page index, in the current item, of the flow the record names.
int32_t cmd_value_page_index(ZkEngineContext* ctx, ViewerRecord* view, const EngineValueRecord* record,
                             int32_t* out);
// The offset the record stands for: its own, -1, or its anchor's position.
int32_t cmd_value_offset_resolve(ZkEngineContext* ctx, ViewerRecord* view, const EngineValueRecord* record,
                                 int32_t* out);
// Per cent of the document, and the block number, at the record's place;
// 0 with result 0 for a flow the current item does not hold.
int32_t cmd_value_percent_get(ZkEngineContext* ctx, ViewerRecord* view, const EngineValueRecord* record,
                              uint16_t* out);
int32_t cmd_value_block_number_get(ZkEngineContext* ctx, ViewerRecord* view, const EngineValueRecord* record,
                                   uint16_t* out);
// 1 when a lies before b, -1 after, 0 the same place.
int32_t cmd_value_compare(ZkEngineContext* ctx, ViewerRecord* view, const EngineValueRecord* a,
                          const EngineValueRecord* b, int16_t* out);
// Codes of the kinds of the pages around the current flow's page: 1, 2, 4,
// 0 or 0x20 for kinds 0 to 4; 0 for other kinds and missing pages.
int32_t cmd_neighbour_page_kinds(ZkEngineContext* ctx, ViewerRecord* view, uint32_t* previous, uint32_t* next);
// The second and third 16-bit fields of an origin or size record.
int32_t cmd_point_first_get(ZkEngineContext* ctx, ViewerRecord* view, const void* record, uint16_t* out);
int32_t cmd_point_second_get(ZkEngineContext* ctx, ViewerRecord* view, const void* record, uint16_t* out);
// The current item's writing-direction override: 0 none, 1 or 2.
int32_t cmd_item_direction_override(ZkEngineContext* ctx, ViewerRecord* view, uint16_t* out);
