// The structure of a binary book: page tables, named values, contents and
// style settings, and the book data.
#pragma once

#include <cstdint>

#include "engine/objects/obj_15_binary_files.h"
#include "engine/zkengine.h"

// ------------------------------------------------ binary book structure
// What opening a book of the engine's binary format fills: the section
// item's page table and the document's book data (header fields, named
// values, style settings, contents, kind-4 strings).

// One page of the item: where its object record lies and where it starts.
struct ObjPageEntry {
  SectionItem* owner;
  uint32_t id;      // the PG value
  uint32_t index;   // the page's number in the item
  ObjFileRecord* file;
  uint32_t offset;  // of the page's record in file
  uint32_t start;   // sum of the lengths of the pages before it
  uint8_t flags;
};
struct ObjPageTable {
  uint32_t count;
  ObjPageEntry* entries;
  uint8_t* kinds;
  uint16_t* lengths;          // min(length, 65535), the working copy
  uint16_t* initial_lengths;  // and the initial copy
  uint16_t* extra;            // kinds 3 and 5 only
  uint64_t total;             // full 32-bit lengths summed
};

// A named value of record 305: name widened to 16 bits, its kind and value.
struct ObjNamedValue {
  uint16_t* name;
  uint32_t name_length;
  uint8_t kind;
  int32_t value;
  int32_t initial;
};
struct ObjNamedValues {
  uint8_t flags;  // bit 1: a later table replaces this one
  uint32_t count;
  ObjNamedValue* entries;
};

struct ObjContentsEntry {
  char* title;
  uint32_t page_id;
  uint32_t anchor_id;  // 0 without an anchor
};

// One entry of the kind-4 string table: eight optional file names.
struct ObjKind4Entry {
  uint8_t flags;
  char* strings[8];
};

// The style record's settings, kept for the style model; -1 where the book
// left a setting unspecified.
struct ObjStyleSettings {
  uint8_t direction;      // 0..4
  uint8_t second_switch;  // 0..4
  uint8_t mode_byte;      // 16 or 1 once the second switch is given
  uint8_t five_state;     // 0..4
  int8_t size_first;      // 0..4
  int8_t size_second;     // 0..4
  int8_t size_third;      // 1, 3 or 5
  uint16_t* font_name;
  uint32_t font_name_length;
  int32_t text_size;      // pixels 0..255
  uint8_t two_state;      // 0 no change, 1 off, 2 on
  uint8_t has_colour_a;
  uint8_t colour_a[3];
  uint8_t has_colour_b;
  uint8_t colour_b[3];
  uint8_t frame_kind;     // 0 or 2
  uint8_t frame_flag;     // 1 when the byte was 0
  char* frame_texts[3];
};

struct ObjBookData {
  char* root_name;      // the stored root file name, null: the default
  char* charsets;       // the list the document's charsets points at
  char* bib_name;       // the bibliographic file
  int16_t page_size[2];
  int16_t initial_page_size[2];
  uint8_t header_mode;  // 0, 1 or 2
  uint8_t header_option;
  uint8_t has_kind4;
  uint16_t pt_scale;    // the scale "pt" lengths convert with
  uint16_t ratio[2];    // the ratio "dot" lengths convert with
  // The document's size table: two copies of count sizes (null: none).
  uint32_t size_count;
  const uint16_t* sizes[2];
  ObjNamedValues* named;
  uint32_t contents_count;
  ObjContentsEntry* contents;
  char* kind4_file;
  uint32_t kind4_count;
  ObjKind4Entry* kind4;
  uint8_t has_style;
  ObjStyleSettings style;
};

// The document's book data, made on first use (null without memory).
ObjBookData* obj_book_data(ZkEngineContext* ctx, DocumentRecord* document);
// Frees what opening the book built: the book data and the page tables of
// the document's items (the files stay in the document's list).
void obj_book_data_free(ZkEngineContext* ctx, DocumentRecord* document);
// Opens the binary book of a document into it and its current item: 0, or
// -194 for any failure (a stop of the abort poll included).
int obj_book_open(ZkEngineContext* ctx, DocumentRecord* document);
// The current item's entries for the opened book's pages, one per page in
// page order with the page's id (the pages are read on first use); the
// item shows the first page. 0, -194 without pages, or the allocator's code.
int obj_book_item_entries(ZkEngineContext* ctx, DocumentRecord* document);
int obj_read_book_header(ZkEngineContext* ctx, DocumentRecord* document, ObjCursor* cursor);
int obj_read_page_list(ZkEngineContext* ctx, ObjCursor* cursor, DocumentRecord* document);
// mode 1: the document's table; mode 0: *owner's table (owner null: read
// and dropped).
int obj_read_item_table(ZkEngineContext* ctx, ObjCursor* cursor, ObjNamedValues** owner, int32_t mode);
int obj_read_doc_style(ZkEngineContext* ctx, ObjCursor* cursor, DocumentRecord* document);
int obj_read_contents(ZkEngineContext* ctx, ObjCursor* cursor, DocumentRecord* document);
int obj_read_type353(ZkEngineContext* ctx, ObjCursor* cursor, DocumentRecord* document);
// Index of string in a null-terminated word table, -1 when absent.
int obj_size_word_index(const char* string, const char* const* table);
void obj_named_values_free(ZkEngineContext* ctx, ObjNamedValues* table);
// Index of a named value (8-bit name), -1 when absent.
int obj_named_value_find(const ObjNamedValues* table, const char* name, uint32_t length);
// A length with a unit in pixels: "dot" by the ratio {numerator,
// denominator} (null: 1/1), "pt" by the scale; -194 for other text.
int obj_unit_to_pixels(void* ignored, const char* text, uint16_t scale, const uint16_t* ratio, int32_t* out);
