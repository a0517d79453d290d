// Typed engine records without a name of their own, and the viewer's own
// set-up and teardown.
#pragma once

#include <cstdint>

#include "engine/command/cmd_15_typed_records.h"
#include "engine/zkengine.h"

// The records without a name of their own.
struct TypedRecord12 {
  uint16_t type;
  TypedRecord72* first;  // owned, one record
  void* second;          // owned, one typed record of any type
};
struct TextPosition;
struct TypedRecord18 {
  uint16_t type;
  TextPosition* position;  // owned, made at init
};
struct TypedRecord20 {
  uint16_t type;
  void* block;
  EngineValueRecord value;
};
struct TypedRecord22 {
  uint16_t type;
  int32_t first, second;    // -1
  uint16_t third, fourth;   // 0xFFFF
};
struct TypedRecord160 {
  uint16_t type;
  void* references[2];
};
struct TypedRecord162 {
  uint16_t type;
  void* blocks[2];
  int32_t value;            // -1
  uint16_t first, second;   // 0xFFFF
};
struct TypedRecord164 {
  uint16_t type;
  void* blocks[2];
};
struct TypedRecord166 {
  uint16_t type;
  void* references[3];
};
struct TypedRecord170 {
  uint16_t type;
  int32_t index;  // -1
};
struct TypedRecord172 {
  uint16_t type;
  void* blocks[6];
  int32_t word;  // 1
  // The image page's area layout (4208): blocks hold the classes, the
  // current area's name and the values a to d, each n elements of 16 bits.
  uint8_t area_count;
  uint8_t current_area;  // index + 1, 0 none
  uint16_t current_flags;
  int32_t page_flags;
  int32_t at_end;
};
struct TypedRecord180 {
  uint16_t type;
  void* block;
  uint32_t extent;
};
struct TypedRecord182 {
  uint16_t type;
  void* block;
};
struct TypedRecord186 {
  uint16_t type;
  void* blocks[5];
};
struct TypedRecord188 {
  uint16_t type;
  void* block;
  TypedRecord186* entries;  // owned, one record
};
struct TypedRecord190 {
  uint16_t type;
  void* block;
  uint16_t first, second;  // 0xFFFF
  uint8_t mark;            // 255
};
struct TypedRecord194 {
  uint16_t type;
  int32_t first, second;
};
struct TypedRecord196 {
  uint16_t type;
  void* block;
  uint8_t colour_a[3];  // 0, 0, 0
  uint8_t colour_b[3];  // 255, 255, 255
};
struct TypedRecord192 {
  uint16_t type;
  void* block;
  TypedRecord196* styled;  // owned, one record
  TypedRecord194* pairs;   // owned, one record
};
struct TypedRecord198 {
  uint16_t type;
  void* texts[15];  // the first 13 are owned blocks
};
struct TypedRecord200 {
  uint16_t type;
  int64_t value;
};
struct TypedRecord202 {
  uint16_t type;
  void* block;
};
struct TypedRecord204 {
  uint16_t type;
  uint8_t flags[6];
  void* block;
};
struct TypedRecord206 {
  uint16_t type;
  void* blocks[2];
  uint8_t flags[6];
};
struct TypedRecord208 {
  uint16_t type;
  TypedRecord202* item;  // owned, made at init
};
struct TypedRecord210 {
  uint16_t type;
  TypedRecord202* item;     // owned, made at init
  TypedRecord208* holder;   // owned, one record
};
struct TypedRecord212 {
  uint16_t type;
  TypedRecord200* value;  // owned, made at init
  TypedRecord204* a;
  TypedRecord206* b;
  TypedRecord202* c;
  TypedRecord210* d;
};
struct TypedRecord214 {
  uint16_t type;
  TypedRecord200* value;  // owned, made at init
  ZkPtrArray* entries;    // owned list of type-212 records, made at init
};
struct TypedRecord216 {
  uint16_t type;
  ZkPtrArray* lists[3];  // owned lists of type 218, 220 and 222 records
};
struct TypedRecord218 {
  uint16_t type;
  void* blocks[2];
};
struct TypedRecord220 {
  uint16_t type;
  TypedRecord202* items;  // owned, one record
};
struct TypedRecord222 {
  uint16_t type;
  int32_t first, second;
};
struct TypedRecord224 {
  uint16_t type;
  GridRecord* table;  // owned, with its cells
  void* block;
};
struct TypedRecord226 {
  uint16_t type;
  void* blocks[4];
  GridRecord* table;          // owned, with its cells
  EngineValueRecord* values;  // owned, one record
};
struct TypedRecord232 {
  uint16_t type;
  void* blocks[3];
};
struct TypedRecord234 {
  uint16_t type;
  uint8_t flags[3];
  void* block;
};

// The viewer's own set-up and teardown around its init and release.
int32_t cmd_viewer_setup(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t cmd_viewer_teardown(ZkEngineContext* ctx, ViewerRecord* viewer);
