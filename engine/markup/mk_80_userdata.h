// The user-data and viewer state files; the hit classifier's node queries; jump-target names.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// ------------------------------------------------ user-data file primitives
// Big-endian numbers, length-prefixed strings and "PG" page references of
// the user-data file; 0, or -255 when the write fell short.
int doc_udt_write_u8(XswFile file, uint8_t value);
int doc_udt_write_u16(XswFile file, uint16_t value);
int doc_udt_write_u32(XswFile file, uint32_t value);
int doc_udt_write_string(XswFile file, const uint8_t* bytes, uint32_t length);
int doc_udt_write_page_tag(XswFile file, uint32_t page_id);

// ------------------------------------------------ user-data file
// The reader's data of one entry (page) of a section item: its variables
// (null none), its notes (EngineRangeEntry) once loaded, and 1 in no_notes
// for a page that keeps none.
struct NamedValueList;
struct UdtPage {
  NamedValueList* variables;
  ZkPtrArray notes;
  uint8_t notes_loaded;
  uint8_t no_notes;
  // The viewer state of the entry: kept only with bit 0 of state_flags;
  // its word, its text (pool block, null none) and two optional
  // three-byte values (pool blocks, or null).
  uint8_t state_flags;
  uint16_t state_word;
  uint16_t* state_text;
  uint16_t state_length;
  uint8_t* option_c;
  uint8_t* option_d;
};
// A pending note deletion: the page's index and the note's entry index.
struct UdtPending {
  uint32_t page;
  uint32_t entry;
};
// The per-entry records of an item, made on first use (null without memory
// or entries), and their release with the item's views.
UdtPage* doc_udt_pages(ZkEngineContext* ctx, SectionItem* item);
void doc_udt_item_release(ZkEngineContext* ctx, SectionItem* item);
// The file's version (400 for "4.00"), or -1 for a wrong magic, a short
// read, a version outside 100..499 or, with a document, another book.
int doc_udt_check_header(ZkEngineContext* ctx, XswFile file, DocumentRecord* document);
// Load, or give way to a fresh file (the old one kept as ".bak").
int doc_udt_open_book(ZkEngineContext* ctx, DocumentRecord* document);
// Appends a page's stored notes to its list (0 also when it has none).
int doc_udt_load_page_notes(ZkEngineContext* ctx, UdtPage* page, XswFile file);
// The next stored note in page order: its page index, start and UTF-8 text
// (65,536 bytes); *page_cursor is 0xFFFFFFFF after the last.
int doc_udt_next_note(ZkEngineContext* ctx, uint32_t* page_cursor, uint32_t* entry_cursor, uint8_t* text_buffer,
                      uint32_t* start_out, uint32_t* position_cursor);
int doc_udt_delete_notes(ZkEngineContext* ctx, ZkPtrArray* pending);
int doc_udt_delete_all_notes(ZkEngineContext* ctx, DocumentRecord* document, int32_t kind);
// Reads the user data of a book that is not open: flags bit 0 positions,
// bit 1 bookmarks, bit 2 notes (with their pages' indices in note_pages).
int doc_udt_read_file(ZkEngineContext* ctx, const uint16_t* path, uint32_t flags, uint32_t first_bookmark,
                      uint32_t max_bookmarks, uint32_t first_note, uint32_t max_notes, ZkPtrArray* positions,
                      ZkPtrArray* bookmarks, ZkPtrArray* note_pages, ZkPtrArray* notes);
UdtPending* doc_udt_pending_new(ZkEngineContext* ctx, uint32_t page, uint32_t entry);
void doc_udt_pending_free(ZkEngineContext* ctx, UdtPending* pending);
// View records: valid with a page or in a document of kind 2; the title
// (cut to 63 units) and the label (a pool copy).
int doc_view_is_valid(const DocumentRecord* document, const BookmarkEntry* view);
int doc_view_set_title(BookmarkEntry* view, const uint16_t* title, uint32_t units);
int doc_view_set_label(ZkEngineContext* ctx, BookmarkEntry* view, const uint8_t* label, uint32_t length);

// Viewer state file: writes the fields into an open file (0, or -255
// without a current item); reads a file's bytes and applies them only when
// they are used up exactly (0, -255, -17).
int doc_state_write(ZkEngineContext* ctx, DocumentRecord* document, XswFile file);
int doc_state_read(ZkEngineContext* ctx, DocumentRecord* document, XswFile file);

// Node queries of the hit classifier.
// Whether a point on an inline group (kind 7) counts as a hit on it (out 1).
int32_t doc_group_node_check(ZkEngineContext* ctx, ViewerRecord* viewer, ContentNode* node, int32_t* out);
// Where a node's layout places it on the page (inline, cross).
int32_t doc_node_layout_origin(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int16_t origin[2]);

// A jump target's 8-bit name as a new 16-bit string on the pool (the _db
// form for database-backed books); -255 for null arguments, -17 when the
// pool is exhausted.
int32_t doc_jump_name_convert(ZkEngineContext* ctx, DocumentRecord* document, const char* name, uint16_t** out);
int32_t doc_jump_name_convert_db(ZkEngineContext* ctx, DocumentRecord* document, const char* name, uint16_t** out);
