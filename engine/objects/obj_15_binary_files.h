// Binary book files and value trees, and image size queries.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// ------------------------------------------ binary book files and value trees

struct ZkPtrArray;
struct CountedString;

// One open file of a binary book with its read window. Lives on the pool;
// owned by the document's list or by the cursor that opened it privately.
struct ObjFileRecord {
  int32_t kind;              // content id handed to the file layer
  char* name;                // owned
  uint32_t size;             // taken at open
  uint32_t window_capacity;  // 4096, or the size of a file loaded whole
  uint32_t window_length;    // valid bytes in buffer
  uint32_t window_start;     // file offset of buffer[0]
  uint8_t* buffer;           // owned; null until the first read
};

// A reading position. Copies share the file record.
struct ObjCursor {
  ObjFileRecord* file;
  uint32_t offset;
};

// A counted 8-bit string read from a book (bytes NUL-terminated, null when
// empty).
using ObjCountedString = CountedString;

struct ObjTimeFields {
  uint16_t days;
  uint8_t hours;
  uint8_t minutes;
  uint8_t seconds;
  uint16_t milliseconds;
};

ObjFileRecord* obj_file_alloc(ZkEngineContext* ctx);
int obj_file_init(ZkEngineContext* ctx, ObjFileRecord* record);
int obj_file_open(ZkEngineContext* ctx, ObjFileRecord* record, int32_t kind, const char* name);
int obj_file_new(ZkEngineContext* ctx, ObjFileRecord** out, int32_t kind, const char* name);
int obj_file_load_whole(ZkEngineContext* ctx, ObjFileRecord* record);
// Copies length bytes at offset through the record's window.
int obj_file_read(ZkEngineContext* ctx, ObjFileRecord* record, uint32_t offset, uint32_t length,
                  uint8_t* destination);
int obj_file_release(ZkEngineContext* ctx, ObjFileRecord* record);
int obj_file_drop_window(ZkEngineContext* ctx, ObjFileRecord* record);
int obj_file_find_or_open(ZkEngineContext* ctx, ZkPtrArray* list, const char* name, int32_t kind,
                          ObjFileRecord** out);
int obj_file_remove(ZkEngineContext* ctx, ZkPtrArray* list, ObjFileRecord* record);
int obj_file_remove_all(ZkEngineContext* ctx, ZkPtrArray* list);

void obj_str_init(ObjCountedString* s);
void obj_str_clear(ZkEngineContext* ctx, ObjCountedString* s);

int obj_cursor_init(ZkEngineContext* ctx, ObjCursor* cursor);
int obj_cursor_close(ZkEngineContext* ctx, ObjCursor* cursor);
int obj_cursor_copy(ObjCursor* destination, const ObjCursor* source);
int obj_cursor_drop_window(ZkEngineContext* ctx, ObjCursor* cursor);

// Big-endian readers; each advances the cursor only on success.
int obj_read_u8(ZkEngineContext* ctx, ObjCursor* cursor, uint8_t* out);
int obj_read_u16(ZkEngineContext* ctx, ObjCursor* cursor, uint16_t* out);
int obj_read_u32(ZkEngineContext* ctx, ObjCursor* cursor, uint32_t* out);
int obj_read_u8_checked(ZkEngineContext* ctx, ObjCursor* cursor, uint8_t* out);
int obj_read_u16_checked(ZkEngineContext* ctx, ObjCursor* cursor, uint16_t* out);
int obj_read_u32_checked(ZkEngineContext* ctx, ObjCursor* cursor, uint32_t* out);
// Reads n bytes, or skips them when destination is null.
int obj_read_bytes(ZkEngineContext* ctx, ObjCursor* cursor, uint32_t n, uint8_t* destination);
int obj_skip_block16(ZkEngineContext* ctx, ObjCursor* cursor);
int obj_skip_block8(ZkEngineContext* ctx, ObjCursor* cursor);
int obj_skip_block16_and_offset(ZkEngineContext* ctx, ObjCursor* cursor);
int obj_skip_record(ZkEngineContext* ctx, ObjCursor* cursor);
// A reference: tag ("PG", "OB", "CR") then a 32-bit id; no tag: the id only.
int obj_read_ref(ZkEngineContext* ctx, ObjCursor* cursor, const char* tag, uint32_t* out);
int obj_read_string(ZkEngineContext* ctx, ObjCursor* cursor, ObjCountedString* out);
int obj_read_file_name(ZkEngineContext* ctx, ObjCursor* cursor, ObjCountedString* out);
int obj_read_file_name_checked(ZkEngineContext* ctx, ObjCursor* cursor, ObjCountedString* out);
// A location (file name, offset) as a cursor on that file. With a list the
// record is the list's; without one the caller owns it (obj_cursor_close).
int obj_read_location(ZkEngineContext* ctx, ObjCursor* cursor, ZkPtrArray* list, ObjCursor* out);
int obj_read_location_checked(ZkEngineContext* ctx, ObjCursor* cursor, ZkPtrArray* list, ObjCursor* out);
// Colour (record 0) as red, green, blue; time (record 17) as fields (may be
// null) and a total in milliseconds.
int obj_read_colour(ZkEngineContext* ctx, ObjCursor* cursor, uint8_t out[3]);
int obj_read_time(ZkEngineContext* ctx, ObjCursor* cursor, ObjTimeFields* fields, int32_t* total);

// Ordered value tree: a balanced (treap) binary search tree on the pool.
// compare(ctx, value in the tree, probe): < 0 when the tree value sorts
// before the probe.
using ObjTreeCompare = int (*)(ZkEngineContext* ctx, const void* tree_value, const void* probe);
using ObjTreeRelease = void (*)(ZkEngineContext* ctx, void* value);
struct ObjTreeNode {
  ObjTreeNode* left;
  ObjTreeNode* right;
  void* value;
};
struct ObjTree {
  ObjTreeNode* root;
  ObjTreeRelease release;  // may be null
};
int obj_tree_init(ObjTree* tree);
int obj_tree_insert(ZkEngineContext* ctx, ObjTreeNode** root, void* value, ObjTreeCompare compare);
int obj_tree_find(ZkEngineContext* ctx, ObjTreeNode** root, const void* probe, ObjTreeCompare compare,
                  void** out);
int obj_tree_remove(ZkEngineContext* ctx, ObjTreeNode** root, const void* value, ObjTreeCompare compare);
int obj_tree_free(ZkEngineContext* ctx, ObjTree* tree);

// ------------------------------------------------ image size queries

// Size and header bytes of a PNG resource read through the book's resource
// operations: width, height, bit depth and colour type. -198 when missing
// or not a PNG, -194 for a short read.
int obj_png_size(ZkEngineContext* ctx, const char* name, int32_t* out_w, int32_t* out_h, uint8_t* out_depth,
                 uint8_t* out_colour_type);
// Size of a JPEG resource from its frame header; transparency is always 0.
int obj_jpeg_size(ZkEngineContext* ctx, const char* name, int32_t* out_w, int32_t* out_h, uint8_t* out_transparent);
// The same over bytes in memory (0, or -194 when no frame header is found).
int obj_png_size_bytes(const uint8_t* data, uint64_t size, int32_t* out_w, int32_t* out_h, uint8_t* out_depth,
                       uint8_t* out_colour_type);
int obj_jpeg_size_bytes(const uint8_t* data, uint64_t size, int32_t* out_w, int32_t* out_h);
