// Opening a book: its profile, bookmark entries, the format check, and the
// content-type operations the open document runs through.
#pragma once

#include <cstdint>

#include "engine/base/eng_10_pool.h"
#include "engine/base/eng_20_markup.h"

// ------------------------------------------------ set-up and profile

struct BookProfile {
  char* tool_name;  // pool copy of tool_info, or null
  int32_t reserved;
  int32_t use_ms_windows;
  int32_t epub_content;
  // Line settings the book fixes: lines of the start alignment (and codes
  // past the justified ones) are justified too; a space at a line's end
  // between two tied text runs takes no room.
  int32_t justify_default;
  int32_t trim_spaces;
  int32_t object_placement;  // object_placement: lay flows out in region boxes
  int32_t columns;           // columns: 1..63, -1 "auto"; 0 not given
};

// A bookmark of the reader, filled when it is set.
struct BookmarkEntry {
  uint8_t type;
  uint16_t section_flags;
  char time_stamp[20];
  uint16_t name[65];  // at most 63 units and a terminator
  uint8_t cleared;
  uint32_t position;
  uint16_t line_attribute;
  char* comment;  // pool copy
  // The user-data file's view fields: the page's identifier (0 none) and
  // two attributes kept as they stand. The comment is the view's label.
  uint32_t page_id;
  uint16_t values[2];
};

int eng_profile_init(BookProfile* profile);
// Parses "key=value" lines (split at CR or LF) of a book's profile text; a
// length below 1 keeps the defaults. 0, -255 or -17.
int eng_profile_read(ZkEngineContext* ctx, BookProfile* profile, const char* text, int32_t length);
int eng_profile_free(ZkEngineContext* ctx, BookProfile* profile);
int32_t eng_profile_yes_no(const char* text, int32_t fallback);
// out = 1 when every name of the comma-separated list is an accepted
// character set. The one list of accepted sets serves the opener too.
int eng_charsets_supported(const char* list, uint32_t* out);
// The opener's check of the character sets a book declares: 0 or -130.
int eng_book_charsets_check(const char* list);
// Local time as "YYYY-MM-DDTHH:MM:SS"; the buffer's last byte is 0.
int eng_iso_timestamp(char* buffer, uint32_t length);
// Replaces the clock (seconds since the epoch; null: the system clock).
void eng_clock_set(int64_t (*now)());
// The 16-bit path of the book's side file with the suffix (".udt" or
// ".cop"): in the viewer's location for it when one is set (a directory, as
// the file system says, or the file itself), else beside the book.
int eng_sidecar_path(ZkEngineContext* ctx, uint16_t* out, uint32_t out_size_bytes, const char* suffix);
BookmarkEntry* eng_bookmark_entry_new(ZkEngineContext* ctx);
// Names must be shorter than 64 units; -255 otherwise.
int eng_bookmark_entry_name(BookmarkEntry* entry, const uint16_t* name);
int eng_bookmark_comment_set(ZkEngineContext* ctx, BookmarkEntry* entry, const char* text);
int eng_bookmark_comment_free(ZkEngineContext* ctx, BookmarkEntry* entry);

// What the book-format check tells of a flow book.
struct ZkBookType {
  uint16_t type;
  uint8_t sub_type;
  uint8_t flags;  // bit 0: the book has a database part; bit 1: it is of type 2 (database-backed)
};
// The check of a book container's tags and format version, installed by the
// layer that reads the container: 0 and the type, -128 not a book of a known
// format, -20 an unrecognised version.
using ZkBookFormatCheck = int32_t (*)(ZkEngineContext* ctx, void* user, const uint16_t* path, ZkBookType* out);

// Opens the book of the current viewer's document: profile, format check,
// declared character sets, user-data file and the section's index. The
// result is also kept in the viewer's last_result.
int eng_book_open(ZkEngineContext* ctx, DocumentRecord* document, uint32_t options);
// The same for a book opened only for its header: no user data, no index.
int eng_book_open_plain(ZkEngineContext* ctx, DocumentRecord* document, uint32_t options);
// After the open: 0 when the document is of a served kind (markup or plain
// text), else the opener's format failure.
int eng_book_kind_check(ZkEngineContext* ctx, DocumentRecord* document);
// Hands the document's open-flag word to the host; the host's result.
int eng_book_host_step(ZkEngineContext* ctx, DocumentRecord* document);
// The kind of a book file as the host reports it: 1 with a header, 2
// without one, anything else not a book.
int eng_book_kind_of_file(ZkEngineContext* ctx, const uint16_t* path);
// kind 0 in fixed-layout or whole-page state or without a selection, else 1
// when the item's first line has runs, else 2; small when that line's kind
// is 2 or less.
int eng_selection_state(ZkEngineContext* ctx, DocumentRecord* document, uint32_t* out_kind, uint32_t* out_small);
// Sets bookmark entry index (count appends one) from the current position,
// with the time stamp and the name (shorter than 64 units); nothing changes
// on failure.
int eng_bookmark_entry_set(ZkEngineContext* ctx, ZkPtrArray* list, uint32_t index, const uint16_t* name);
// The operations of a content type (filled by the content layers).
struct ZkContentTypeOps {
  int (*prepare)(ZkEngineContext* ctx, DocumentRecord* document, SectionItem* item);
  int (*attach)(ZkEngineContext* ctx, DocumentRecord* document, SectionItem* item, int32_t flag);
  int (*measure)(ZkEngineContext* ctx, DocumentRecord* document, SectionItem* item);
  int (*refresh)(ZkEngineContext* ctx, DocumentRecord* document, uint32_t* out_count);
  int (*release_line)(ZkEngineContext* ctx, DocumentRecord* document, SectionItem* item, LineRecord* line);
  // variant 1 is the alternative drawing of the line.
  int (*draw)(ZkEngineContext* ctx, DocumentRecord* document, SectionItem* item, LineRecord* line,
              int32_t variant);
};
using ZkTextOp = int (*)(ZkEngineContext* ctx, void* argument);

// Forwarders into the current flow's content-type operations: -255 for a
// missing argument or document, -252 when the type has no such operation.
int eng_item_prepare_type(ZkEngineContext* ctx, DocumentRecord* document);
int eng_item_attach_type(ZkEngineContext* ctx, DocumentRecord* document, int32_t flag);
int eng_item_kind_op(ZkEngineContext* ctx, DocumentRecord* document);
// Releases every composed line of the current flow through the type, frees
// the item's images and resets its position window.
int eng_item_release_records(ZkEngineContext* ctx, DocumentRecord* document);
// Rebuilds a line, draws it through the type (the alternative drawing for
// _alt), lays it out again; the item's draw state is kept.
int eng_item_redraw(ZkEngineContext* ctx, DocumentRecord* document, LineRecord* line);
int eng_item_redraw_alt(ZkEngineContext* ctx, DocumentRecord* document, LineRecord* line);
// Stores the type's count in the document.
int eng_flow_refresh(ZkEngineContext* ctx, DocumentRecord* document);
// Runs the operations of a null-terminated list in turn until one fails.
int eng_text_ops_run(ZkEngineContext* ctx, const ZkTextOp* ops, void* argument);
// Saves the viewer state when the viewer keeps a history.
int eng_history_save(ZkEngineContext* ctx, DocumentRecord* document);
int eng_sel_clear(DocumentRecord* document);
int eng_sel_get(const DocumentRecord* document, int32_t* out);
// The book-format check of a flow book (-128 without a container reader).
int eng_book_format_check(ZkEngineContext* ctx, DocumentRecord* document, ZkBookType* out);
