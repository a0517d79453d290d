// Book information, document resources, the jump list and information panel,
// and media objects with their entry readers.
#pragma once

#include <cstdint>

#include "engine/command/cmd_65_notes_selection.h"
#include "engine/zkengine.h"

// ------------------------------------------------------ book information
// A new type-16 record on the context pool (null when exhausted).
BookInfo* cmd_book_info_new(ZkEngineContext* ctx);
// The open document's information: every text empty and the availability
// flag 1; -2 for a document of no served kind.
int32_t cmd_book_info_of_document(ZkEngineContext* ctx, ViewerRecord* viewer, BookInfo* record);
// ------------------------------------------------------ book information of a file
// Fills a book-information record (type 16) from a book file without
// opening it; code selects the reader's fields. With out_flag, a file whose
// reader has no information block sets it to 1 and keeps the record clear.
int32_t cmd_inforec_read_file(ZkEngineContext* ctx, const uint16_t* path, BookInfo* record, uint32_t code,
                              int32_t* out_flag);
// The option block (magic 0x0175) into the record's flag byte and entries;
// -255 for a malformed block, -17 on exhaustion (nothing kept).
int32_t cmd_inforec_entry_block_read(ZkEngineContext* ctx, BookInfo* record, const uint8_t* block, uint32_t n);
// Field accessors of records whose type is 16 or 17. Texts by member 0..14
// (A to J, then L to P), numbers by member (0 A, 1 B, 2 C, 3 D, 4 E, 5 F,
// 6 the flag byte, 7 the entry count).
const uint16_t* cmd_inforec_text_field(const void* record, uint32_t member);
int32_t cmd_inforec_number_field(const void* record, uint32_t member);
const TypedRecord168* cmd_inforec_entry_field(const void* record, uint32_t index);
int32_t cmd_inforec_release(ZkEngineContext* ctx, void* record);
// A zeroed pool copy of a 16-bit string; null for null or on exhaustion.
uint16_t* cmd_wcs_dup(EngineContentObject* object, const uint16_t* text);
// 0 for a name of 3 to 255 characters, else -1.
int32_t cmd_name_check(const uint16_t* name);
int32_t cmd_subcode_check_96(uint32_t code);

// ------------------------------------------------------ document resources
// An image resource name: a plain ".png"/".jpg" name (kind 0 or 2; what
// follows a '#' is not read) or "file#XXXX", a member code of a composite
// image file (file part a pool copy the caller frees); -255 otherwise.
int32_t cmd_image_name_parse(ZkEngineContext* ctx, const char* name, char** file_part, uint16_t* code,
                             int32_t* composite, int32_t* kind);
// The kind of a local image by the extension after the last '.': 2 for
// jpg, jpeg, JPG, JPEG; 0 for png, PNG; -255 for the rest.
int32_t cmd_local_image_kind(const char* name);
// An image named by a 16-bit resource name: its pixel extents (second in
// *second, first in *first), file size and kind (0 PNG, 2 JPEG); and its
// bytes read whole into a buffer of buffer_size bytes (-163 when it does
// not fit; *length the bytes read). A composite member ("file#XXXX") is
// refused (-255): the engine has no composite image reader; so is a name
// that is neither.
int32_t cmd_image_name_info(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name, uint16_t* second,
                            int32_t mode, uint16_t* first, uint32_t* file_size, int32_t* kind);
int32_t cmd_image_name_load(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name, void* buffer,
                            uint32_t buffer_size, uint32_t* length);
// The first object (kind 4 or 10) on the displayed lines of a text item, or
// null.
ContentNode* cmd_item_first_object(const SectionItem* item);
// The file its resource names: a pooled 16-bit copy of the name, the
// resource's kind and, when asked, the file's size; with a buffer the file
// read whole into it (-163 when limit is below its size). -255 without such
// an object or name; -17 when the pool is exhausted.
int32_t cmd_item_media_file(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t limit, void* buffer,
                            uint16_t** name, uint32_t* size, int32_t* kind);

// ------------------------------------------------------ jump list and information panel
// The list and panel operations the per-kind commands of kinds 3 and 4 run.
int32_t cmd_list_set_current(EngObj* object, int32_t index);
// Frees a list record (type 14) and gives back the placement of the
// current item's lines unless the item is a fixed page (kind 3).
int32_t cmd_list_free(ZkEngineContext* ctx, ViewerRecord* viewer, ListViewRecord* list);
// A list record for an area (type 6): the entry count is the lines of the
// document's line pitch that fit, until the entries are allocated.
int32_t cmd_list_new(ZkEngineContext* ctx, ViewerRecord* viewer, const ViewGeometry* area, ListViewRecord** out);
// One entry (type 134) per jump target the document both counts and lists;
// none is a success with count 0.
int32_t cmd_list_entries_alloc(ZkEngineContext* ctx, ViewerRecord* viewer, ListViewRecord* list);
// Builds the entry lines that fit from start and draws them (draw 0: only
// the current entry), the current entry kept among the shown ones.
int32_t cmd_list_compose_page(ZkEngineContext* ctx, ViewerRecord* viewer, ListViewRecord* list, int32_t start,
                              int32_t draw);
// Draws a shown entry, highlighted or not; others are left alone.
int32_t cmd_list_draw_entry(ZkEngineContext* ctx, ViewerRecord* viewer, ListViewRecord* list, int32_t index,
                            int32_t highlight);
// The jump list made again over the object's frame, drawn from first with
// current as its current entry (512 in state 3); 0, or -3 back on the page.
int32_t cmd_jump_list_reopen(EngObj* object, int32_t first, int32_t current);
// A panel record (type 4) on the context's pool, null when exhausted.
TextBlockHolder* cmd_panel_new(ZkEngineContext* ctx);
// Composes and draws the list from its first shown entry.
int32_t cmd_list_compose(EngObj* object, int32_t first);
int32_t cmd_list_get_current_entry(EngObj* object, int32_t* index);
int32_t cmd_list_entry_at_point(EngObj* object, int16_t x, int16_t y, int32_t* hit, int32_t* index);
// The entry under the point becomes current and is redrawn; its value out.
int32_t cmd_list_select_at_point(EngObj* object, int16_t x, int16_t y, int32_t* value);
// One of the panel's scroll handlers: 0 page down, 1 page up, 2 line down,
// 3 line up.
int32_t cmd_panel_scroll(EngObj* object, int32_t handler);
int32_t cmd_panel_get_range(EngObj* object, int32_t* first, int32_t* visible, int32_t* total);
// Draws the panel's composed lines into the area from line first, storing
// the first and last line drawn; a first line past the end is -255.
int32_t cmd_panel_draw(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel, const ViewGeometry* area,
                       int32_t first);
// The panel's scroll handlers, in the order of the handler codes: page
// down, page up, line down, line up; and a draw from the current first line.
// Nothing to scroll to: 0 with nothing drawn. Another record type: -254.
int32_t cmd_panel_page_down(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel);
int32_t cmd_panel_page_up(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel);
int32_t cmd_panel_line_down(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel);
int32_t cmd_panel_line_up(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel);
int32_t cmd_panel_redraw(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel);
int32_t cmd_panel_mode_close(EngObj* object, bool reapply_geometry);
// 116 (declared with the view information below): first shown, shown
// count, entry count and current entry (jump list); first visible line,
// visible lines and line count (panel).
// 277: the entry under the point becomes current; its value in the request.
int32_t cmd_jump_list_probe_277(EngObj* object, ReqPoint* point);
// 97 (declared with the page actions below): the jump list goes to its
// current entry; the panel closes. Both return to kind 1.

// ------------------------------------------------------ information panel
struct RuleSetRecord;
// Composes the book's bibliographic lists and stamp into the panel's lines
// (language 1: English headings) and draws them from line 0; the document
// keeps its colours and direction on every path. -255 for a plain-text
// book or a missing item, -254 for a record of the wrong type, -17.
int32_t cmd_panel_build(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel, const ViewGeometry* area,
                        int32_t unused, int32_t language);
// The panel's building steps: a list's pieces into the flow, and a line
// break (a first break on an empty line only marks the line before it).
int32_t cmd_panel_append_list(ZkEngineContext* ctx, ViewerRecord* viewer, ZkFlowRecord* flow, const ZkPtrArray* list,
                              ZkPtrArray* lines);
int32_t cmd_panel_break_line(ZkEngineContext* ctx, ViewerRecord* viewer, ZkFlowRecord* flow, ZkPtrArray* lines);
// Shows the information panel (state 4) at the rectangle (null: the view
// frame as it is) in a mode; 0, -1, -3 or -99.
int32_t cmd_panel_show(EngObj* object, const ReqRect* rectangle, int32_t mode);
// Installs the panel flow's three line-breaking sets (mode 2) unless the
// flow has sets already; on failure the sets are left empty.
int32_t cmd_panel_install_break_sets(ZkEngineContext* ctx, RuleSetRecord* rules);

// ------------------------------------------------------ media objects and entry readers
struct BufferRecord;
struct ObjMediaRef;
// A page's embedded sound, video or resource object: kind 17 and its
// release in the head (set apart from the typed records), owned buffers,
// the embedded resource {path, size, used} and the media reference.
struct CmdMediaObject {
  ZkTypedHead head;
  int32_t object_id;  // -1 unset
  int32_t value_a, value_b;
  int64_t value_c;
  void* buffer_a;
  void* buffer_b;
  BufferRecord* resource;
  ObjMediaRef* media;
  void* buffer_c;
};
int32_t cmd_media_object_init(ZkEngineContext* ctx, CmdMediaObject* record);
// Frees what the record owns; -255 and nothing freed for another kind.
int cmd_media_object_release(ZkEngineContext* ctx, void* record);
// A tap on the object: a media reference first stops what plays, then goes
// to the host's media callback when the engine renders its kind; an
// embedded resource goes to the resource callback. 0, -255 (another kind,
// a failing callback, a path outside the book) or -17.
int cmd_media_object_activate(ZkEngineContext* ctx, void* record, DocumentRecord* document);
// The kind-17 page-event handler (slot 3 of the globals): the event is the
// media object record itself.
int cmd_media_event(ZkEngineContext* ctx, void* event);
// A new pool string of the UTF-8 text (length 0: up to its end); with
// frame, the text between 0xFFFE and 0xFFFF (count + 2). -17 on exhaustion.
int32_t cmd_utf8_to_utf16_framed(ZkEngineContext* ctx, const uint8_t* text, uint32_t length, uint16_t** out,
                                 uint32_t* out_count, int32_t frame);
// An entry of an open result and its readers (-252 for a null entry or out).
struct CmdOpenEntry {
  uint16_t type;
  int32_t values[3];
  uint8_t bytes[3];
  const uint16_t* name;
};
int32_t cmd_entry_value1_get(ZkEngineContext* ctx, const CmdOpenEntry* entry, int32_t* out);
int32_t cmd_entry_value2_get(ZkEngineContext* ctx, const CmdOpenEntry* entry, int32_t* out);
int32_t cmd_entry_value3_get(ZkEngineContext* ctx, const CmdOpenEntry* entry, int32_t* out);
int32_t cmd_entry_byte1_get(ZkEngineContext* ctx, const CmdOpenEntry* entry, uint8_t* out);
int32_t cmd_entry_byte2_get(ZkEngineContext* ctx, const CmdOpenEntry* entry, uint8_t* out);
int32_t cmd_entry_byte3_get(ZkEngineContext* ctx, const CmdOpenEntry* entry, uint8_t* out);
int32_t cmd_entry_name_get(ZkEngineContext* ctx, const CmdOpenEntry* entry, const uint16_t** out);
// The panel's scroll state from its first and last drawn line and its line
// count: 5 with lines above, 10 with lines below, 15 with both, else 0.
int32_t cmd_panel_scroll_mode(int32_t first, int32_t last, uint32_t count);
// 116's range: first visible line, visible lines, total; 0 and 0 when empty.
void cmd_panel_range_of(int32_t first, int32_t last, uint32_t count, int32_t* out_first, int32_t* visible,
                        int32_t* total);
// Whether a draw from line first has lines to draw (1), none (0: an empty
// panel draws its background only) or starts past the end (-255).
int32_t cmd_panel_draw_start(int32_t first, uint32_t count);
// Lines of line 0's pitch that fit the area for a page up.
int32_t cmd_panel_lines_per_area(int32_t area_height, int32_t spacing_before, int32_t spacing_after,
                                 int32_t inset_top, int32_t inset_bottom, int32_t line_extent);
// Where a scroll handler (0 page down, 1 page up, 2 line down, 3 line up)
// draws from; false when it draws nothing.
bool cmd_panel_scroll_start(int32_t handler, int32_t first, int32_t last, uint32_t count, int32_t per_area,
                            int32_t* start);
