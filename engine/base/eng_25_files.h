// File access by reader windows, resource names and the book's resource
// operations, and the part tables of divided resources.
#pragma once

#include <cstdint>

#include "engine/base/eng_10_pool.h"

// ------------------------------------------ file access and resource names

using XswFile = int32_t;

// A text file read whole or through a sliding window.
struct ZkFileReader {
  uint16_t* path;        // pool copy
  uint32_t size;         // bytes in the file
  uint8_t* buffer;
  uint32_t buffer_size;
  uint32_t fill;         // bytes of the window held
  int32_t window_pos;    // -1 nothing loaded, 0 whole file (or the window's offset)
  // The plain-text composer's cursor: the read offset, the segment measured
  // last and whether it ends its source line, then the ruby notation's marks
  // as file offsets (-1 unset), since the window moves and grows under them.
  int32_t pos;
  int32_t seg_len;
  int32_t seg_ended;
  int32_t ruby_text;      // behind the opening mark
  int32_t ruby_end;       // the closing mark
  int32_t base_explicit;  // behind the base mark
  int32_t base_implicit;  // the kanji run taken as base
  int32_t kanji_run;
  int32_t spare;
  uint32_t grow_step;     // window growth for a long line; 0 when the file is held whole
  ZkPtrArray items;      // line or piece records of the reader's users
  // The open handle while the file is read through a window, 0 otherwise.
  // Kept here rather than in the document, so that two readers never share it.
  XswFile file;
};

// How resources inside the open book are reached; installed by the layer
// that reads the book container. Names handed to it have passed
// eng_book_name_check.
struct ZkBookResourceOps {
  // Size in bytes, or a negative code (-23: no such resource).
  int32_t (*size)(ZkEngineContext* ctx, void* user, uint32_t document_kind, const char* name);
  // Reads up to count bytes from offset; bytes read, or a negative code.
  int32_t (*read)(ZkEngineContext* ctx, void* user, uint32_t document_kind, const char* name,
                  uint32_t offset, uint8_t* buffer, uint32_t count);
};

XswFile eng_fopen16(const uint16_t* path, const uint16_t* mode);
ZkFileReader* eng_filereader_alloc(ZkEngineContext* ctx);
int eng_filereader_open(ZkEngineContext* ctx, ZkFileReader* reader, uint32_t window,
                        const uint16_t* path, int32_t path_length);
// Loads the window at a file offset; bytes now held, or a negative code.
int32_t eng_filereader_load(ZkEngineContext* ctx, ZkFileReader* reader, uint32_t offset);
// Closes the file and returns the path, buffer, array and record to the pool.
void eng_filereader_free(ZkEngineContext* ctx, ZkFileReader* reader);

int eng_name_is_local(const char* name, uint32_t* out);
int eng_local_path(ZkEngineContext* ctx, const char* name, uint16_t** out);
// Marks a ":LOCAL" name as made by the host or the engine; only such names
// are opened as local files (a book cannot reach outside itself).
int eng_local_name_register(ZkEngineContext* ctx, const char* name);
bool eng_local_name_trusted(ZkEngineContext* ctx, const char* name);
// 0 when a book-supplied name stays inside the book: relative, no ".."
// component, no control characters; -255 otherwise.
int eng_book_name_check(const char* name);
int eng_name_has_cdi(const char* name, uint32_t* out);
// The buffers of these two need room for the name itself.
int eng_name_strip_cdi(const char* name, char* buffer);
int eng_name_has_div(const char* name, uint32_t* out);
int eng_name_split_div(const char* name, char* base, uint16_t* out_part);
int eng_name_make_div(ZkEngineContext* ctx, const char* base, uint16_t part, char** out);
int eng_name_is_mig(const char* name, uint32_t* out);
int eng_div_part_info(ZkEngineContext* ctx, uint32_t document_kind, const char* base, uint16_t part,
                      uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d);
int32_t eng_resource_size(ZkEngineContext* ctx, uint32_t document_kind, const char* name);

// The part table of a divided resource that the document already knows
// (from a tiled image's header, say): four values per part.
struct ZkPartTable {
  char* base;  // pool copy
  uint32_t count;
  uint32_t* values;  // 4 x count, pool block
};
// Registers a part table with the current document (a copy); 0, -255, -17.
int eng_div_part_table_add(ZkEngineContext* ctx, const char* base, uint32_t count, const uint32_t* values);
// Frees the current document's part tables.
int eng_div_part_tables_free(ZkEngineContext* ctx);
// Reads bytes of a named resource (book or trusted local file) at an offset;
// bytes read or a negative code.
int32_t eng_resource_read(ZkEngineContext* ctx, uint32_t document_kind, const char* name,
                          uint32_t offset, uint8_t* buffer, uint32_t count);
