// Engine command layer: content objects, viewer records and the process-wide
// state. The control entry itself is declared in engine/zkengine.h.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

struct DocumentRecord;
struct HostObjectReport;
using HostObjectCallback = int32_t (*)(void* user, int32_t id, const HostObjectReport* report);
struct RegionTable;
// Told a region flow's regions once they are laid out for the view.
using RegionCallback = int32_t (*)(void* user, const RegionTable* regions);

// The viewer an open content object shows (typed record 2). Only the fields
// the lower layers use so far; the command layer adds the rest.
struct ViewerRecord {
  uint16_t type;             // 2 or 3 for a view record
  DocumentRecord* document;
  int32_t stop_request;      // 1 when the host asked the engine to stop
  int32_t abort_flag;        // 1 once the running operation was abandoned
  int32_t abort_status;      // error word; receives -253 on abort
  int32_t last_result;
  uint8_t* char_pages[256];  // availability pages; a missing page or non-zero byte marks a character
  uint8_t missing_resource;  // 1 once a named resource was missing
  // Where the user-data and viewer-state files go (pool copies, or null),
  // and whether they are written (1, the default).
  uint16_t* udt_location;
  int32_t udt_enabled;
  uint16_t* state_location;
  int32_t state_enabled;
  // Set to 1 when image decoding had to stop; the stop callback then hears 0.
  int32_t stopped;
  void (*stop_callback)(int32_t code);
  int32_t status_word;    // 1 halts the viewer: the control entry refuses commands
  // Values the host gives the viewer: a pair set together, and two singles.
  void* host_pair_first;
  void* host_pair_second;
  void* host_value_1;
  void* host_value_2;
  // Settings: the host's callback slots, and what the open applies to the
  // document (pool copies, or null).
  void* host_callbacks[6];
  uint16_t option16a;        // copied into the document at open when non-zero
  uint16_t option16b;
  uint16_t* name_a;
  int32_t name_a_value;
  uint16_t* name_b;
  int32_t name_b_value;      // non-zero: the first layout may resume at the document's mark
  uint8_t* locator;          // Shift_JIS
  uint16_t* name16;
  uint8_t* pending_table42;  // moved into the document at open
  // View commands: the page-state notifier the host installed.
  void* page_state_callback;
  // Host objects: where the binding hears of the objects it shows over the page.
  HostObjectCallback object_callback;
  void* object_callback_user;
  // Text selection: the viewer type its rules follow (1..10; others take
  // the rows for other types).
  uint16_t viewer_mode;
  // View refresh: the place a database-backed refresh last stored (the
  // first, second and third values of a value record).
  int32_t saved_position[3];
  // Places: the last refresh's object index and the two values carried
  // with the place (a text page: the block offset of its first line).
  uint16_t saved_place_shorts[3];
  // Region flows: where the host hears of the regions a new area gave.
  RegionCallback region_callback;
  void* region_callback_user;
  // Turns: the flow, the page start a writing-direction turn gave and the
  // reader's place it kept. A page starts at the line holding the place, so
  // a turn back from that same page starts from the kept place again, not
  // from the page start, and a round trip does not walk the reader back.
  int32_t turn_place[3];
};

// The handle the binding holds for one content object (platform allocator).
struct EngineContentObject {
  void* record;  // the ContentObjectRecord
  ZkEngineContext* context;
  void* third;
  uint16_t creation_type;
};

// Told the result of every served command but 1: (command, result as the
// command gave it, argument, out, second argument).
using ContentCompletionFn = void (*)(int32_t command, int32_t result, void* argument, void* out,
                                     void* second_argument);

// The record behind a content object handle (platform allocator). Only the
// fields the control entry reads; the command implementations add theirs.
struct ContentObjectRecord {
  uint8_t kind;          // content kind 0..15, 0 at creation
  ViewerRecord* viewer;  // null until content is opened
  int32_t mode_word;     // 1: database-backed content
  int32_t busy_word;     // 1 while a command of this object runs
  ContentCompletionFn completion;
  uint8_t option_byte;   // 1 at creation
  int32_t paging_word;   // 1 at creation
  // Command switches.
  uint8_t switch_first;   // the drawing switch pair of command 4339
  uint8_t switch_second;
  // Sub-records on the object's context, renewed by cmd_obj_*_renew.
  struct ViewGeometry* frame;
  struct SelectionState* selection;
  // Object state: the switch byte of commands 197 and 198.
  uint8_t switch_byte;
  // Opening and closing: the style record with the view settings, the
  // saved view rectangle (x, y, width, height), the activation switch and
  // whether the view is database-backed.
  struct ViewSettingsRecord* style;
  int16_t saved_rect[4];
  int32_t activate_switch;  // 1: the view is activated at open
  int32_t db_backed;
  // Pointer input: the point of the last press the pointer walk took.
  int16_t press_point[2];
  // Jump list: the page size its page steps keep (cleared when it opens).
  int32_t jump_page_size;
  // The overlays: the jump list (kind 3), the text list (kind 2) and the
  // information panel (kind 4); null while not shown.
  struct ListViewRecord* jump_list;
  struct ListViewRecord* text_list;
  struct TextBlockHolder* panel;
  // Object mode: the object-flags word (0 at creation; no command sets it).
  uint16_t object_flags;
  // 1 while the view is started (commands 20 and 21).
  int32_t active;
  // Information panel: the mode it was first shown with (command 48).
  int32_t panel_mode;
};
void cmd_object_record_init(ContentObjectRecord* record);

// The argument of command 0 (null: creation type 0) and its out record.
struct ContentCreateRequest {
  uint16_t type;
};
struct ContentCreateOut {
  EngineContentObject* object;
  void* host_value;  // what the host's start step left in the context's initialisation record
};

// The process-wide root pool and command state (null outside start/shutdown).
EngineGlobalState* cmd_global_state();
void cmd_set_global_state(EngineGlobalState* state);

// Commands 4096, 4097, 0 and 1, served by the control entry.
int32_t cmd_engine_start(void* argument, void* value);
int32_t cmd_engine_shutdown();
int32_t cmd_content_create(void* request, void* out);
int32_t cmd_content_close(EngineContentObject* object, void* argument);
// Pool bytes for a creation type, 0 when refused (type above 5, or the
// budget would be passed).
uint32_t cmd_pool_size_for_type(uint16_t type);
// Request records made and freed on an object's pool while it is served.
void* cmd_record_new_on(EngineContentObject* object, uint32_t type);
int32_t cmd_record_free_on(EngineContentObject* object, void* record);
struct EngineOpenParams;  // request type 0, with the request records below
// 0 when the path has 3..255 characters and the access string, when
// given, at most 16; else -1.
int32_t cmd_open_name_check(const EngineOpenParams* request);
uint8_t cmd_object_kind(const EngineContentObject* object);

// Engine contexts of content objects.
int32_t cmd_engine_tables_ensure();
int32_t cmd_engine_context_create(EngineContextInit* init);
int32_t cmd_engine_context_start(EngineContextInit* init);
int32_t cmd_engine_context_release(ZkEngineContext* ctx);
int32_t cmd_engine_context_stop(ZkEngineContext* ctx);

// Reads the viewer's status word (1: halted, commands are refused).
int32_t cmd_viewer_get_status_word(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out);

// Served by other parts of the command layer.
// The switch of a served content kind (0..7, 9, 11, 13, 15).
int32_t cmd_kind_switch(EngineContentObject* object, uint8_t kind, uint16_t command, void* argument,
                        void* out);
// Tells the host the new page state after a command that succeeded.
int32_t cmd_follow_up(EngineContentObject* object, uint16_t command);
int32_t cmd_result_classify(EngineContentObject* object, uint16_t command, int32_t result);
// Request records by type code, on the object's pool.
void* cmd_record_new_by_type(EngineContentObject* object, uint32_t type);
int32_t cmd_record_free_by_type(EngineContentObject* object, void* record);

// Stops the host tick and clears the timer bookkeeping of a context.
int cmd_timers_reset(ZkEngineContext* ctx);
struct ZkFlowRecord;
// Writes back a flow's user data and drops its user-data record.
int cmd_udt_writeback(ZkEngineContext* ctx, ZkFlowRecord* flow);
// The markup start-up of a flow book after its format check; 0 or the
// code the opening fails with.
int cmd_markup_startup(ZkEngineContext* ctx, DocumentRecord* document);
// Parses a section's markup into the parse state's builder: clears the
// markup error word, runs the parser with the element dispatch and answers
// 0, -196 when the parser refused the bytes, or -255 when a handler failed.
struct MarkupParseState;
int cmd_markup_parse(ZkEngineContext* ctx, MarkupParseState* state, const uint8_t* bytes, uint32_t length);
// The status check of an input for a viewer: 0, or a code.
int32_t cmd_status_check(ZkEngineContext* ctx, ViewerRecord* viewer, void* in);
// Handlers of the viewer callbacks that the base forwards.
int cmd_viewer_record_handler(ZkEngineContext* ctx, ViewerRecord* viewer, void* record);
int cmd_viewer_style_handler(ZkEngineContext* ctx, ViewerRecord* viewer, void* record, int32_t argument);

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

struct ReqStamp;

// Type 33: the book-property request of command 4304. Made with its stamp
// record; owns the stamp, the page list and the ".opf" block.
struct ReqBookProperties {
  uint32_t type;
  EngineOpenParams* open;  // kind 0 only; the caller's
  uint32_t options;
  uint16_t document_values[2];
  int32_t page_count;
  int32_t page_value;
  uint16_t* page_list;
  uint32_t flags;
  ReqStamp* stamp;
  int32_t member_value;
  uint8_t* opf;
};

// Type 36.
struct ReqPointerValues {
  uint32_t type;
  void* first;
  int16_t short_value;
  int32_t value;
  void* second;
};

// Type 37: the search request of command 4353. Owns nothing: the text and
// the start entry are the caller's.
struct ReqSearch {
  uint32_t type;
  int32_t member;
  const uint16_t* text;
  int32_t switch_one;
  int32_t switch_two;
  ReqPositionEntry* start;
  int32_t switch_three;
  int32_t switch_four;
  int32_t end_flag;
};

// The request of command 177 (search mode): the key (borrowed, at most 255
// characters), the direction (1 forward, on from the last hit and wrapping;
// any other backward), the option bits of the search; out the wrap flag and
// the hit's place (flow, first and last position).
struct ReqTextSearch {
  uint32_t type;
  const uint16_t* key;
  int32_t mode;
  uint32_t options;
  int32_t wrapped;
  int32_t hit[3];
};

// The request of command 768: an image by its resource name (required);
// in and out the image's second pixel extent, the mode switch (1 on); out
// the first extent and the file size, the host's kind code (1 PNG, 2 JPEG,
// 4, 5) and a member left 0.
struct ReqImageInfo {
  uint32_t type;
  const uint16_t* name;
  int32_t value;
  int32_t mode;
  int32_t values[2];
  int32_t kind_code;
  int32_t member;
};

// The request of command 769: an image by its resource name, three size
// values, the room of the caller's buffer (required), a depth code (1, 2
// or 4; 5 counts as 4) and the buffer, which receives the image's bytes.
struct ReqImageLoad {
  uint32_t type;
  const uint16_t* name;
  uint32_t sizes[3];
  uint32_t buffer_size;
  uint32_t kind;
  void* buffer;
};

struct ReqNoteStyle;

// Type 38: a marker (commands 4305, 4308, 4373). Owns the text and style.
struct ReqNoteEntry {
  uint32_t type;
  int32_t entry_index;
  int32_t start;
  int32_t end;
  uint16_t* text;
  int32_t progress;
  ReqNoteStyle* style;
  uint32_t flags;
};

// Type 39: a marker's colour.
struct ReqNoteStyle {
  uint32_t type;
  uint8_t flags;
  uint8_t second;
  uint8_t third;
};

// Type 40: a selected range and its two end boxes. Owns both rectangles.
struct ReqObjectGeometry {
  uint32_t type;
  int32_t entry_index;
  int32_t start;
  int32_t end;
  int32_t extra;
  ReqRect* first_rect;
  ReqRect* second_rect;
};

// Type 43: the distribution stamp of command 4304. Owns both strings.
struct ReqStamp {
  uint32_t type;
  int32_t kind;
  uint16_t* first;
  uint16_t* second;
};

// Type 47: one link description of an object list. Owns its five strings.
struct ReqObjectDescription {
  uint32_t type;
  int32_t value;  // 1
  uint16_t* first;
  uint16_t* second;
  uint16_t values[3];
  uint16_t* third;
  uint16_t* fourth;
  uint16_t more_values[3];
  uint8_t bytes[2];
  uint16_t* fifth;
};

// Type 48. Owns the text, the descriptions (count of them, any may be null)
// and their array.
struct ReqObjectList {
  uint32_t type;
  int32_t first_value;
  int32_t second_value;
  uint16_t* text;
  uint16_t count;
  ReqObjectDescription** entries;
};

// Type 50.
struct ReqValueShort {
  uint32_t type;
  int32_t value;
  int16_t short_value;
};

// Type 52: the search result of command 4353. Owns both entries and the
// three texts.
struct ReqSearchResult {
  uint32_t type;
  int32_t found;
  ReqPositionEntry* start;
  ReqPositionEntry* end;
  uint16_t* before;
  uint16_t* hit;
  uint16_t* after;
};

// Type 53: the item style of command 4354. Owns the face name.
struct ReqItemStyle {
  uint32_t type;
  uint16_t page_count;
  uint16_t direction_mode;
  uint16_t mode_value;
  uint16_t level_a;
  uint16_t level_b;
  uint16_t spacing_code;
  uint16_t* face_name;
  int32_t size_code;
  int16_t switch_code;  // -1
  uint16_t pair_mode;
  int32_t first_colour_present;
  ReqColour first_colour;  // both colours 255, 255, 255
  int32_t second_colour_present;
  ReqColour second_colour;
  uint16_t direction_override;
};

// Type 54: a page's frame range.
struct ReqFrameRange {
  uint32_t type;
  int32_t values[4];
};

// Type 55: a flow's style (command 4355). Owns the face name.
struct ReqFlowStyle {
  uint32_t type;
  int32_t direction_mode;
  uint16_t* face_name;
  int32_t first_colour_present;
  ReqColour first_colour;  // both colours 255, 255, 255
  uint16_t pair_mode;
  int32_t second_colour_present;
  ReqColour second_colour;
  int32_t first_switch;
  int32_t second_switch;
};

// Type 56: the properties of one page (command 4355). Owns its three blocks.
struct ReqPageProperties {
  uint32_t type;
  int32_t page_class;  // 1
  ReqLinkBlock* link;
  int32_t link_option;
  int32_t reserved_switch;
  ReqFlowStyle* flow_style;
  ReqFrameRange* frame_range;
};

// Type 73: the end boxes of a range on the page (command 4372). Owns both
// rectangles.
struct ReqRangeEndPoints {
  uint32_t type;
  ReqRect* first;
  ReqRect* second;
  uint8_t first_flags;
  uint8_t second_flags;
};

// Type 74: the user-data request of command 4373. Owns nothing.
struct ReqUserData {
  uint32_t type;
  const uint16_t* path;
  uint32_t options;  // 0x1 first list, 0x2 second, 0x4 markers
  int32_t values[4];
};

// Type 75: the user-data lists of command 4373. Owns every record of the
// three lists (any may be null) and the arrays.
struct ReqUserDataLists {
  uint32_t type;
  uint32_t first_count;
  ReqPositionEntry** first;
  uint32_t second_count;
  ReqPositionEntry** second;
  uint32_t note_count;
  ReqNoteEntry** notes;
};

// Type 76.
struct ReqTwoValues {
  uint32_t type;
  int32_t first;
  int32_t second;
};

// Type 77: the rectangles of a range (command 8192). Owns the rectangles
// (count of them, any may be null) and their array.
struct ReqRangeRects {
  uint32_t type;
  int32_t position;
  int32_t entry_index;  // -1
  int32_t start;        // -1
  int32_t end;          // -1
  uint32_t count;
  ReqRect** rects;
};

// A fresh view-settings record like settings, with fresh copies of the
// four blocks that are present; null for a null argument, or with -17 in
// the error word when the pool runs out (nothing kept). A copy owns its
// blocks: free it with cmd_view_settings_free_copy.
ReqViewSettings* cmd_view_settings_copy(ZkEngineContext* ctx, const ReqViewSettings* settings);
void cmd_view_settings_free_copy(ZkEngineContext* ctx, ReqViewSettings* copy);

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

// ---------------------------------------------- viewer and document settings
// Setters and getters of what a viewer keeps for its book and what its
// document keeps. Each takes the context and a viewer record (type 2 or 3,
// else -254; the two name pairs take any record), clears the abort flag and
// error word on entry and ends with its result in both result words: 0;
// -252 for a refused value or a missing out; -255 without the document or
// current item it needs; -17 (also in the context's error word) when the
// pool runs out; -253 when the operation was aborted. A call that fails
// changes no field.

inline constexpr uint32_t kViewerCallbackSlots = 6;
// Tables of 16-bit values, count first, as the caller hands them in.
inline constexpr uint32_t kDocTable10Size = 10;  // count, one entry of four values <= 600
inline constexpr uint32_t kDocTable6Size = 6;    // count, one entry of two values <= 200
inline constexpr uint32_t kDocTable4Size = 4;    // count, one value <= 200
inline constexpr uint32_t kDocTable42Size = 42;  // count <= 5, then two rows of five (x, y) pairs <= 1024

// The drawing mask's bit 0 lets pages be painted; a command that hands the
// page back to the host leaves it set, or no page after it is drawn.
inline constexpr uint8_t kDrawMaskPainting = 255;
int32_t cmd_doc_set_draw_mask(ZkEngineContext* ctx, ViewerRecord* viewer, uint8_t mask);
int32_t cmd_doc_get_draw_mask(ZkEngineContext* ctx, ViewerRecord* viewer, uint8_t* out);
// The two switches of command 4339.
int32_t cmd_doc_set_switch_a(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t value);
int32_t cmd_doc_set_switch_b(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t value);
// 1: no automatic refresh after layout.
int32_t cmd_doc_set_defer_layout(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t value);
int32_t cmd_doc_set_option_b(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t value);
int32_t cmd_doc_set_option_c(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t value);  // stored as 0 or 1
int32_t cmd_doc_set_option_d(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t value);
int32_t cmd_doc_set_option_e(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t value);
// The tri-state: set 1 (on) or 0 (off), anything else -252; the getter
// gives 0 while it is off, else 1.
int32_t cmd_doc_set_tristate(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t value);
int32_t cmd_doc_get_tristate(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out);
// The notification mode from the low two bits: 1 or 2, else 0.
int32_t cmd_doc_set_mode2(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t value);
int32_t cmd_doc_set_byte_pair(ZkEngineContext* ctx, ViewerRecord* viewer, uint8_t first, uint8_t second);
int32_t cmd_doc_set_option16(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t value);
// Link flags: bit 0 off gives mode 0; bits 0 and 4 give 17; bit 0 alone 1.
int32_t cmd_doc_set_link_mode(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t flags);
// Tables: the document keeps a pool copy (the old one freed) and the current
// item is marked changed. The 42-byte table is kept in the viewer while no
// document is open (a second pending one is refused with -255).
int32_t cmd_doc_set_table10(ZkEngineContext* ctx, ViewerRecord* viewer, const uint8_t* table);
int32_t cmd_doc_set_table6(ZkEngineContext* ctx, ViewerRecord* viewer, const uint8_t* table);
int32_t cmd_doc_set_table4(ZkEngineContext* ctx, ViewerRecord* viewer, const uint8_t* table);
int32_t cmd_doc_set_table42(ZkEngineContext* ctx, ViewerRecord* viewer, const uint8_t* table);
// Hands a pool block to the document (the old one freed) and marks the
// current item changed; a block that cannot be taken is freed.
int32_t cmd_doc_set_table_ptr(ZkEngineContext* ctx, ViewerRecord* viewer, void* block);

// The viewer's first 16-bit option (0 refused), copied into the document at
// open; the second one, also into an open document.
int32_t cmd_viewer_set_option16a(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t value);
int32_t cmd_viewer_set_option16b(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t value);
// Name pairs: a pool copy of the string (null clears) and the value; the
// value of name b lets the first layout resume at the document's mark.
int32_t cmd_viewer_set_name_a(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name, int32_t value);
int32_t cmd_viewer_set_name_b(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name, int32_t value);
// The locator, kept in Shift_JIS (null clears).
int32_t cmd_viewer_set_locator(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* locator);
// The name, copied into the viewer and into an open document (null clears).
int32_t cmd_viewer_set_name16(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name);
// One host callback slot each.
int32_t cmd_viewer_set_callback_1(ZkEngineContext* ctx, ViewerRecord* viewer, void* callback);
int32_t cmd_viewer_set_callback_2(ZkEngineContext* ctx, ViewerRecord* viewer, void* callback);
int32_t cmd_viewer_set_callback_3(ZkEngineContext* ctx, ViewerRecord* viewer, void* callback);
int32_t cmd_viewer_set_callback_4(ZkEngineContext* ctx, ViewerRecord* viewer, void* callback);
int32_t cmd_viewer_set_callback_5(ZkEngineContext* ctx, ViewerRecord* viewer, void* callback);
int32_t cmd_viewer_set_callback_6(ZkEngineContext* ctx, ViewerRecord* viewer, void* callback);

// The current item's flag word (a null out is -255).
int32_t cmd_item_get_flags(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out);
// The current item's entry count, sub-entry total and a pool copy of its
// per-entry sub-entry counts (null when it keeps none); the copy is the
// caller's.
int32_t cmd_item_get_page_list(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* count, int32_t* value,
                               uint16_t** list);
// Cancels and unloads the current item's image resources.
int32_t cmd_item_release_resources(ZkEngineContext* ctx, ViewerRecord* viewer);
// The classes of the current item's entries: 3 when all are 2, 3 or 5; 2
// when some are; 0 when none are or there are none; plus 4 when the
// document's class flag is 1.
int32_t cmd_item_text_class_mask(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out);

// Give back what the settings keep on the pool: the viewer's copies and its
// pending table; the document's copies and tables.
void cmd_viewer_settings_release(ZkEngineContext* ctx, ViewerRecord* viewer);
void cmd_doc_settings_release(ZkEngineContext* ctx, DocumentRecord* document);

// ------------------------------ host callbacks, viewer setters, result lists
// A host callback: (user data, a, b, c). What a and c carry (codes, 16-bit
// texts) and the codes themselves are the host's; non-zero means failure.
using HostCallbackFn = int32_t (*)(void* user, intptr_t a, uint16_t b, intptr_t c);
// Calls callback(user, a, b cut to 16 bits, c) for the current viewer's
// document: -255 without a callback, viewer or document, or when the
// callback fails; 0 without calling while the document suppresses callbacks.
int32_t cmd_call_host_callback(ZkEngineContext* ctx, HostCallbackFn callback, void* user, intptr_t a,
                               int32_t b, intptr_t c);
// The same call without the viewer and document tests.
int32_t cmd_call_callback(ZkEngineContext* ctx, HostCallbackFn callback, void* user, intptr_t a, int32_t b,
                          intptr_t c);

// The host's values in the viewer: -254 for another record, else 0. The
// single setters keep the old value when given none.
int32_t cmd_viewer_set_host_pair(ZkEngineContext* ctx, ViewerRecord* viewer, void* first, void* second);
int32_t cmd_viewer_set_host_value_1(ZkEngineContext* ctx, ViewerRecord* viewer, void* value);
int32_t cmd_viewer_set_host_value_2(ZkEngineContext* ctx, ViewerRecord* viewer, void* value);
// The document's user value, under the viewer result convention; -255
// without a document.
int32_t cmd_doc_set_user_value(ZkEngineContext* ctx, ViewerRecord* viewer, void* value);
int32_t cmd_doc_get_user_value(ZkEngineContext* ctx, ViewerRecord* viewer, void** out);

// Result lists (type 76). A new list needs a current viewer; the readers
// and changers work under the viewer result convention on it. An owning
// list frees its elements as records of its element type (or of their own
// type when it names none) and takes no element of another type (-254).
ResultList* cmd_result_list_new(ZkEngineContext* ctx);
int32_t cmd_result_list_free(ZkEngineContext* ctx, ResultList* list);
int32_t cmd_result_list_count(ZkEngineContext* ctx, ResultList* list, uint32_t* out);
int32_t cmd_result_list_get(ZkEngineContext* ctx, ResultList* list, int32_t index, void** out);
int32_t cmd_result_list_remove_at(ZkEngineContext* ctx, ResultList* list, int32_t index, void** out);
int32_t cmd_result_list_append(ZkEngineContext* ctx, ResultList* list, void* element);
// Frees an owning list's elements and its array (the list then holds no
// array until it is reset); 0 at once for a list that only borrows.
int32_t cmd_result_list_release_elements(ZkEngineContext* ctx, ResultList* list);
// Only on a list whose array is empty; an owning list needs a known type.
int32_t cmd_result_list_set_element_type(ResultList* list, uint16_t type, uint16_t owning);
int32_t cmd_result_list_reset(ZkEngineContext* ctx, ResultList* list);

// Files of the open document by their 16-bit name. Names that would leave
// the book are refused by the base's file layer. The size gives -255 for a
// file it cannot size; the read passes through the viewer result
// convention, with the bytes read in the out count (fewer than asked at the
// file's end). The checked reads give -255 for a missing name or buffer.
int32_t cmd_doc_file_size(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name, int32_t* out);
int32_t cmd_doc_file_read(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name, uint32_t offset,
                          uint32_t length, uint32_t* out_count, void* buffer);
int32_t cmd_doc_file_read_checked(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name,
                                  uint32_t offset, uint32_t length, uint32_t* out_count, void* buffer);
int32_t cmd_doc_file_read_checked_2(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name,
                                    uint32_t offset, uint32_t length, uint32_t* out_count, void* buffer);

// Applies the changes a view-settings record flags in its change mask (as
// a 32-bit word, mask byte 0 lowest) to the document's style. The outputs
// say whether the page must be composed again and whether the writing
// direction changed; they hold what changed even when a later setting
// fails. On success the mask is cleared and both viewer result words are 0.
int32_t cmd_apply_settings_request(ZkEngineContext* ctx, DocumentRecord* document, DocumentStyle* style,
                                   ViewSettingsRecord* request, int32_t* out_layout_changed,
                                   int32_t* out_direction_changed);

// ------------------------------------------- timers and page-object start/stop
// Engine timers. The plain forms work on the served object's context, the
// _in forms on the one given. A start answers the slot number 1..10, or
// 0xFFFF when no slot is free or the context has no viewer with a document;
// the others answer 0, or -255 for a slot outside 1..10. A repeat count
// of 0xFFFF fires until the slot is stopped; 0 and 1 fire once.
uint16_t cmd_timer_start(uint32_t milliseconds, uint16_t repeat, void* argument, EngineTimerCallback callback);
uint16_t cmd_timer_start_in(ZkEngineContext* ctx, uint32_t milliseconds, uint16_t repeat, void* argument,
                            EngineTimerCallback callback);
int32_t cmd_timer_stop(uint16_t slot);
int32_t cmd_timer_stop_in(ZkEngineContext* ctx, uint16_t slot);
int32_t cmd_timer_pause(uint16_t slot);
int32_t cmd_timer_pause_in(ZkEngineContext* ctx, uint16_t slot);
int32_t cmd_timer_resume(uint16_t slot);
int32_t cmd_timer_resume_in(ZkEngineContext* ctx, uint16_t slot);
// A new interval restarts the count; a finished slot keeps its own. Also
// -255 without a viewer with a document.
int32_t cmd_timer_set_interval(uint16_t slot, uint32_t milliseconds);
int32_t cmd_timer_set_interval_in(ZkEngineContext* ctx, uint16_t slot, uint32_t milliseconds);
// Frees every slot of the served object's context and leaves the host tick
// alone (cmd_timers_reset, above, also stops the tick).
int32_t cmd_timers_clear();
// One host tick: advances the running slots of the served object's context
// (cmd_timer_tick) or of the one given, and fires those that are due.
void cmd_timer_tick();
void cmd_timer_tick_in(ZkEngineContext* ctx);
// The document's tick length in milliseconds (a stored 0 reads as the
// default, 50). Setting 0 is refused with -252.
uint16_t cmd_doc_tick_period(const DocumentRecord* document);
int32_t cmd_doc_tick_period_set(DocumentRecord* document, uint16_t milliseconds);
// Milliseconds to whole ticks of a period, rounded to the nearest.
uint16_t cmd_timer_ticks_for(uint32_t milliseconds, uint16_t period);

// Page objects: media or animated objects of a page that the host plays.
// Drawing and page changes stop the current one and start it again.
struct PageObject;
struct PageObjectFrame {
  ZkEngineContext* context;
  uint16_t direction;     // the settings' direction word; bit 0 swaps the insets
  uint8_t object_class;   // cmd_object_class_byte of the object's kind
  int32_t page;           // the document's page-number word (0 for word 1 outside class 4)
  uint32_t flow_id;       // kind-1 documents: the item's flow id
  int32_t object_page;    // and the page the object is on
  int16_t origin[2];      // the item's origin
  int16_t insets[2];      // the item's insets, horizontal first
  uint8_t flow_flag;      // the flow's second flag
};
// Stopping hands the callback only the context (the rest of the frame 0).
using PageObjectCallback = int32_t (*)(PageObjectFrame* frame, PageObject* object);
struct PageObject {
  PageObjectCallback callback;
  int32_t state;  // 1 stopped, 0 running
  DocumentRecord* document;
  // The object's own flow (a class-1 object starts only on a text flow
  // with flag bit 0), the range of page keys it spans (first > last:
  // none), and its offset when it sits in a keyed flow.
  ZkContentHeader* flow;
  int32_t key_first;
  int32_t key_last;
  int32_t keyed;  // 1: in a keyed flow at key_offset
  int32_t key_offset;
};
inline constexpr int32_t kPageObjectStopped = 1;
inline constexpr int32_t kPageObjectRunning = 0;
// -255 for a null object or one in the state asked for; the callback is
// then not called.
int32_t cmd_object_stop(ZkEngineContext* ctx, PageObject* object);
int32_t cmd_object_start(ZkEngineContext* ctx, PageObject* object);
// The kind of the current item's flow: 3 object flow, 1 fixed-layout flow,
// 4 text flow whose page holds an object, 0 other text flow; 0xFFFF when
// there is no viewer or item, the object is null (-252) or the flow has
// another type (-255 unless an error is already recorded).
uint16_t cmd_object_kind_of(ZkEngineContext* ctx, PageObject* object);
// The class byte the host is told: kinds 0, 1, 2, 3, 4 give 1, 2, 0, 4, 32.
uint8_t cmd_object_class_byte(uint16_t kind);
// Whether the item's current page holds an object: out non-zero; 0 or a
// failure code.
int32_t cmd_item_page_test(ZkEngineContext* ctx, SectionItem* item, int32_t* out);

// ------------------------------------------ view refresh after page moves
// Lays the current item of the viewer out again (flag 1: after a step).
int32_t cmd_view_refresh_item(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t flag);

// ------------------------------------------------ command switches per kind
// The implementations the kind switches reach, by argument form. The
// switch passes (object, argument, out) reduced to what each one takes.
using EngObj = EngineContentObject;
int32_t cmd_get_kind_status(EngObj* object, void* argument, void* out);
int32_t cmd_query_state(EngObj* object, void* argument, void* out);
int32_t cmd_open_check_16(EngObj* object, void* argument, void* out);
int32_t cmd_open_content(EngObj* object, void* argument);
int32_t cmd_position_and_close(EngObj* object, void* argument);
int32_t cmd_update_view(EngObj* object);
int32_t cmd_activate(EngObj* object);
int32_t cmd_deactivate(EngObj* object);
int32_t cmd_is_active(EngObj* object, void* argument);
int32_t cmd_jump_list_open(EngObj* object, void* rectangle, int32_t second, int32_t third);
int32_t cmd_jump_list_close(EngObj* object, bool redraw);
int32_t cmd_jump_list_available(EngObj* object, void* argument);
int32_t cmd_jump_count_get(EngObj* object, void* argument);
int32_t cmd_jump_target_get(EngObj* object, uint32_t index, void* out);
int32_t cmd_panel_show_48(EngObj* object, void* argument, void* out);
int32_t cmd_name_lookup_51(EngObj* object, void* argument, void* out);
// Command 64: the text list over the book's entry list for a text of at
// most 255 characters; the rectangle (optional) goes to the document as
// the list area. Out: 1 when the list holds entries.
struct ReqTextList {
  const uint16_t* text;
  const ReqRect* rect;
};
int32_t cmd_text_list_64(EngObj* object, void* argument, void* out);
// A line list's first shown entry, number shown and total (0, 0 when it
// shows none); another source writes nothing. -255 for no live list.
int32_t cmd_list_range_get(const ListViewRecord* list, int32_t* first, int32_t* count, int32_t* total);
int32_t cmd_step_command(EngObj* object, uint32_t code, void* out);
int32_t cmd_step_action(EngObj* object, void* argument, void* out);
int32_t cmd_kind_flags_get(EngObj* object, void* argument, void* out);
int32_t cmd_obj_goto_item_start(EngObj* object);
int32_t cmd_obj_goto_item_end(EngObj* object);
int32_t cmd_kind_value_set(EngObj* object, uint32_t value);
int32_t cmd_page_value_get(EngObj* object, void* argument, uint32_t out_value);
int32_t cmd_get_view_info(EngObj* object, void* argument);
int32_t cmd_history_forward(EngObj* object);
int32_t cmd_history_back(EngObj* object);
int32_t cmd_kind_item_get_160(EngObj* object, void* argument, void* out);
int32_t cmd_kind_item_get_161(EngObj* object, void* argument);
int32_t cmd_mark_user_add_162(EngObj* object, void* argument);
int32_t cmd_mark_user_set_163(EngObj* object, void* argument, uint16_t index);
int32_t cmd_mark_get_164(EngObj* object, void* argument, uint16_t index);
int32_t cmd_mark_user_get_165(EngObj* object, void* argument, uint16_t index);
int32_t cmd_mark_is_valid_166(EngObj* object, void* argument, uint16_t index);
int32_t cmd_mark_user_is_valid_167(EngObj* object, void* argument, uint16_t index);
int32_t cmd_obj_mark_user_remove(EngObj* object, uint16_t index);
int32_t cmd_obj_mark_count(EngObj* object, bool system_marks, void* out);
int32_t cmd_obj_save_start_mode(EngObj* object);
int32_t cmd_text_search_177(EngObj* object, void* argument, void* out);
int32_t cmd_view_props_get(EngObj* object, void* argument);
int32_t cmd_view_settings_set(EngObj* object, void* argument);
int32_t cmd_option_byte_get(EngObj* object, void* argument);
int32_t cmd_switch_get_197(EngObj* object, void* argument);
int32_t cmd_get_none_196(EngObj* object, uint8_t value);
int32_t cmd_switch_set_198(EngObj* object, uint32_t value);
int32_t cmd_viewer_mode_set_208(EngObj* object, uint16_t mode, uint16_t interval);
int32_t cmd_marker_goto_225(EngObj* object, void* argument);
int32_t cmd_marker_remove_227(EngObj* object, void* argument);
int32_t cmd_marker_colour_set_229(EngObj* object, void* argument);
int32_t cmd_obj_markers_clear(EngObj* object);
int32_t cmd_leave_mode(EngObj* object, uint16_t code);
int32_t cmd_point_set(EngObj* object, void* argument, void* out);
int32_t cmd_point_move(EngObj* object, void* argument, void* out);
int32_t cmd_point_act(EngObj* object, void* argument, void* out);
int32_t cmd_object_point_6(EngObj* object, uint16_t code, void* argument);
int32_t cmd_follow_switch_set(EngObj* object, uint32_t value);
int32_t cmd_follow_switch_get(EngObj* object, void* argument);
int32_t cmd_point_probe(EngObj* object, void* argument);
int32_t cmd_point_info(EngObj* object, void* argument, void* out);
int32_t cmd_object_geometry_279(EngObj* object, void* argument, int16_t value);
int32_t cmd_view_rect_set(EngObj* object, void* argument);
int32_t cmd_get_view_area(EngObj* object, void* argument);
int32_t cmd_view_flags_get_528(EngObj* object, void* out);
int32_t cmd_obj_zoom_level_count(EngObj* object, void* argument);
int32_t cmd_obj_zoom_level_get(EngObj* object, void* argument);
int32_t cmd_obj_zoom_level_set(EngObj* object, uint8_t level);
int32_t cmd_zoom_mode_enter_547(EngObj* object);
int32_t cmd_obj_zoom_mode_enter(EngObj* object);
int32_t cmd_obj_values_get(EngObj* object, void* argument, void* out);
int32_t cmd_link_step_577(EngObj* object, uint32_t n, void* name);
int32_t cmd_obj_link_class_get(EngObj* object, void* argument);
int32_t cmd_doc_file_read_608(EngObj* object, void* argument);
int32_t cmd_media_file_609(EngObj* object, void* argument);
int32_t cmd_detach(EngObj* object, void* argument, void* out);
int32_t cmd_obj_writing_flags_get(EngObj* object, void* argument);
int32_t cmd_resource_lookup_768(EngObj* object, void* argument);
int32_t cmd_echar_render_769(EngObj* object, void* argument);
int32_t cmd_release_item_resources_4176(EngObj* object);
int32_t cmd_layout_props_get(EngObj* object, void* argument);
int32_t cmd_list_area_set(EngObj* object, void* argument);
int32_t cmd_obj_flags_phase_get(EngObj* object, void* argument, void* out);
int32_t cmd_obj_collect_visible(EngObj* object);
int32_t cmd_book_properties_get(EngObj* object, void* argument);
int32_t cmd_marker_query_4305(EngObj* object, void* argument, void* out);
int32_t cmd_page_range_4306(EngObj* object, void* argument, void* out);
int32_t cmd_marker_colour_get_4307(EngObj* object, void* argument);
int32_t cmd_marker_add_4308(EngObj* object, void* argument);
int32_t cmd_user_value_set_4309(EngObj* object, void* argument);
int32_t cmd_set_switch_4339(EngObj* object, uint8_t value);
int32_t cmd_item_search_4353(EngObj* object, void* argument, void* out);
int32_t cmd_item_props_4354(EngObj* object, void* argument);
int32_t cmd_layout_props_4355(EngObj* object, uint32_t value, void* out);
int32_t cmd_position_value_4371(EngObj* object, void* argument, void* out);
int32_t cmd_range_end_points_4372(EngObj* object, void* argument, void* out);
int32_t cmd_userdata_lists_get(EngObj* object, void* argument, void* out);
int32_t cmd_position_convert_4374(EngObj* object, void* argument);
int32_t cmd_position_value_4375(EngObj* object, void* argument, void* out);
int32_t cmd_range_rects_8192(EngObj* object, void* argument);
// The capability flag word of the object's view (bit 0: it offers a jump
// list).
int32_t cmd_view_flags_read(EngObj* object, uint32_t* flags);
// What the view offers, one bit per control (-252 null out, -255 without
// document or current item); database-backed documents answer through
// their own layer. The setting record's bits alone (0x40000, 0x80000,
// 0x100000, 0x400000).
int32_t cmd_view_capabilities(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t* out);
int32_t cmd_view_setting_flags(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t* out);
// 1 when the current item is still (none of its state bits 0x27), else 0.
int32_t cmd_view_item_idle(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out);
// 1 when the page of the item's flow with that id has class 4, else 0 (also
// for an item without entries); -255 for a flow the item does not hold.
int32_t cmd_view_flow_class4(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t flow_id, int32_t* out);

// ------------------------------------------- view settings record accessors
// They work on the context's current viewer (type 2 or 3): without one a
// getter gives its failure value and a setter -254; a missing record, one
// of another type or a value out of range gives -252 and changes nothing.
// Every successful setter marks its change bit in the record's mask.
uint16_t cmd_vs_get_layout_flags(ZkEngineContext* ctx, const ViewSettingsRecord* record);  // 0xFFFF
int32_t cmd_vs_set_binding_flag(ZkEngineContext* ctx, ViewSettingsRecord* record, uint16_t value);  // 0 or 1
int32_t cmd_vs_set_flag3(ZkEngineContext* ctx, ViewSettingsRecord* record, uint16_t value);         // 0 or 8
uint16_t cmd_vs_get_word_a(ZkEngineContext* ctx, const ViewSettingsRecord* record);  // 0xFFFF
uint16_t cmd_vs_get_word_b(ZkEngineContext* ctx, const ViewSettingsRecord* record);
uint16_t cmd_vs_get_word_c(ZkEngineContext* ctx, const ViewSettingsRecord* record);
uint16_t cmd_vs_get_word_d(ZkEngineContext* ctx, const ViewSettingsRecord* record);
int32_t cmd_vs_set_word_a(ZkEngineContext* ctx, ViewSettingsRecord* record, uint16_t value);
int32_t cmd_vs_set_word_b(ZkEngineContext* ctx, ViewSettingsRecord* record, uint16_t value);
int32_t cmd_vs_set_word_c(ZkEngineContext* ctx, ViewSettingsRecord* record, uint16_t value);
int32_t cmd_vs_set_word_d(ZkEngineContext* ctx, ViewSettingsRecord* record, uint16_t value);
// Colour getters fill only the bytes given; -253 when the work was aborted.
int32_t cmd_vs_get_text_colour(ZkEngineContext* ctx, const ViewSettingsRecord* record, uint8_t* r, uint8_t* g,
                               uint8_t* b);
int32_t cmd_vs_get_back_colour(ZkEngineContext* ctx, const ViewSettingsRecord* record, uint8_t* r, uint8_t* g,
                               uint8_t* b);
int32_t cmd_vs_get_third_colour(ZkEngineContext* ctx, const ViewSettingsRecord* record, uint8_t* r, uint8_t* g,
                                uint8_t* b);
int32_t cmd_vs_set_text_colour(ZkEngineContext* ctx, ViewSettingsRecord* record, uint8_t r, uint8_t g, uint8_t b);
int32_t cmd_vs_set_back_colour(ZkEngineContext* ctx, ViewSettingsRecord* record, uint8_t r, uint8_t g, uint8_t b);
int32_t cmd_vs_set_third_colour(ZkEngineContext* ctx, ViewSettingsRecord* record, uint8_t r, uint8_t g, uint8_t b);
const uint16_t* cmd_vs_get_font_name(ZkEngineContext* ctx, const ViewSettingsRecord* record);  // null
// Keeps a pool copy; on exhaustion -17 (also in the error word) and the old name stays.
int32_t cmd_vs_set_font_name(ZkEngineContext* ctx, ViewSettingsRecord* record, const uint16_t* name);
uint16_t cmd_vs_get_mode3(ZkEngineContext* ctx, const ViewSettingsRecord* record);  // 0xFFFF
int32_t cmd_vs_set_mode3(ZkEngineContext* ctx, ViewSettingsRecord* record, int16_t value);  // 0..2
uint8_t cmd_vs_get_switch_d(ZkEngineContext* ctx, const ViewSettingsRecord* record);  // 255
int32_t cmd_vs_set_switch_d(ZkEngineContext* ctx, ViewSettingsRecord* record, uint8_t value);
int32_t cmd_vs_get_switch_e(ZkEngineContext* ctx, const ViewSettingsRecord* record);  // 0x7FFF
int32_t cmd_vs_set_switch_e(ZkEngineContext* ctx, ViewSettingsRecord* record, int32_t value);
// The stored rate when the open document uses rates, else 1000; -255
// without a document, -1 on failure.
int32_t cmd_vs_get_rate(ZkEngineContext* ctx, const ViewSettingsRecord* record);
int32_t cmd_vs_set_rate(ZkEngineContext* ctx, ViewSettingsRecord* record, int32_t value);
uint8_t cmd_vs_get_switch_c(ZkEngineContext* ctx, const ViewSettingsRecord* record);  // 255
uint8_t cmd_vs_get_switch_a(ZkEngineContext* ctx, const ViewSettingsRecord* record);
uint8_t cmd_vs_get_switch_b(ZkEngineContext* ctx, const ViewSettingsRecord* record);
int32_t cmd_vs_set_switch_c(ZkEngineContext* ctx, ViewSettingsRecord* record, uint8_t value);
int32_t cmd_vs_set_switch_a(ZkEngineContext* ctx, ViewSettingsRecord* record, uint8_t value);
int32_t cmd_vs_set_switch_b(ZkEngineContext* ctx, ViewSettingsRecord* record, uint8_t value);
// The count group and switches f and g take any non-null record. The
// count reads -255 (out 0) while it is unset. Getters fail with -1.
int32_t cmd_vs_get_count_unset(ZkEngineContext* ctx, const ViewSettingsRecord* record);
int32_t cmd_vs_get_count(ZkEngineContext* ctx, const ViewSettingsRecord* record, uint16_t* out);
int32_t cmd_vs_get_count_flag(ZkEngineContext* ctx, const ViewSettingsRecord* record);
int32_t cmd_vs_set_count_unset(ZkEngineContext* ctx, ViewSettingsRecord* record);
int32_t cmd_vs_set_count(ZkEngineContext* ctx, ViewSettingsRecord* record, uint16_t count);  // 0..50
int32_t cmd_vs_set_count_flag(ZkEngineContext* ctx, ViewSettingsRecord* record, int32_t value);
int32_t cmd_vs_get_switch_f(ZkEngineContext* ctx, const ViewSettingsRecord* record);
int32_t cmd_vs_get_switch_g(ZkEngineContext* ctx, const ViewSettingsRecord* record);
int32_t cmd_vs_set_switch_f(ZkEngineContext* ctx, ViewSettingsRecord* record, int32_t value);
int32_t cmd_vs_set_switch_g(ZkEngineContext* ctx, ViewSettingsRecord* record, int32_t value);

// ------------------------------------------------- view frame (ViewGeometry)
// On the current viewer (type 2 or 3): -254 without one. Each clears the
// viewer's abort flag and error word and leaves its result (0, or -252 for
// a record that is not a frame) in the error word and last result.
ViewGeometry* cmd_frame_new(ZkEngineContext* ctx);  // null without a viewer
int32_t cmd_frame_free(ZkEngineContext* ctx, ViewGeometry* frame);
// Getters answer -32768 on failure.
int16_t cmd_frame_extent_x(ZkEngineContext* ctx, const ViewGeometry* frame);
int16_t cmd_frame_extent_y(ZkEngineContext* ctx, const ViewGeometry* frame);
int16_t cmd_frame_extent_w(ZkEngineContext* ctx, const ViewGeometry* frame);
int16_t cmd_frame_extent_h(ZkEngineContext* ctx, const ViewGeometry* frame);
int16_t cmd_frame_x(ZkEngineContext* ctx, const ViewGeometry* frame);
int16_t cmd_frame_y(ZkEngineContext* ctx, const ViewGeometry* frame);
int16_t cmd_frame_w(ZkEngineContext* ctx, const ViewGeometry* frame);
int16_t cmd_frame_h(ZkEngineContext* ctx, const ViewGeometry* frame);
int32_t cmd_frame_set_extent_origin(ZkEngineContext* ctx, ViewGeometry* frame, int16_t x, int16_t y);
int32_t cmd_frame_set_extent_size(ZkEngineContext* ctx, ViewGeometry* frame, int16_t w, int16_t h);
int32_t cmd_frame_set_origin(ZkEngineContext* ctx, ViewGeometry* frame, int16_t x, int16_t y);
int32_t cmd_frame_set_size(ZkEngineContext* ctx, ViewGeometry* frame, int16_t w, int16_t h);
// Places a frame at (x, y, width, height) with its extent from (0, 0) to
// the far corner; -3 for a null frame or a failed setter.
int32_t cmd_view_set_frame(EngineContentObject* object, ViewGeometry* frame, int16_t x, int16_t y, int16_t width,
                           int16_t height);
// 0 for a 16-bit name of 3..255 characters, else -1.
int32_t cmd_name_length_check(EngineContentObject* object, const uint16_t* name);
// 0 for a null request or a step value in -128..127, else -1.
int32_t cmd_step_request_check(const int16_t* step_value);

// ------------------------------------------------------ small view commands
// The page-state notifier: (reading percent, current page, page count, step
// flags, state record or null, host value).
struct PageStateRecord {
  int32_t edge_flags;
  int32_t position[2];
  int32_t origin[2];
  int32_t size[2];
};
using PageStateNotifier = int32_t (*)(int32_t percent, int32_t page, int32_t count, int32_t flags,
                                      const PageStateRecord* record, void* host_value);
// Store and read the viewer's notifier; both clear the abort flag and the
// last result; -254 for a record that is no view.
int32_t cmd_view_set_callback(ZkEngineContext* ctx, ViewerRecord* viewer, PageStateNotifier callback);
int32_t cmd_view_get_callback(ZkEngineContext* ctx, ViewerRecord* viewer, PageStateNotifier* out);
// The result convention of the view commands: the viewer's words are
// cleared, op runs, and its result is settled against the last result
// word and the abort flag.
int32_t cmd_view_run(ViewerRecord* viewer, int32_t (*op)(void* data), void* data);

// --------------------------------------------- follow-up page-state reads
// What the follow-up gathers for the notifier; each 0 or a failure code.
int32_t cmd_panel_scroll_state(EngObj* object, int32_t* state);  // 0, 5, 10 or 15
int32_t cmd_list_get_state(EngObj* object, int32_t* first, int32_t* last, int32_t* current, int32_t* count);
// The page values: the reading percent and the view's pair (current, count).
int32_t cmd_view_page_values(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t* page, int32_t* current,
                             int32_t* count);
// The state values: the step flags, the edge flags, the kinds of the
// previous and next pages, and the item's origin and size.
int32_t cmd_view_state_values(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* value, int16_t* flags,
                              int32_t position[2], int16_t rect[4]);
// The current item's origin and size into a geometry of type 6 or 7
// (values 2, 3, 5, 6 and again 8, 9, 11, 12); -252 for another type, -255
// without an item; the result is stored in both result words as it is.
int32_t cmd_view_geometry_read(ZkEngineContext* ctx, ViewerRecord* viewer, ViewGeometry* out);

// ------------------------------------------------ object sub-record renewal
// Frees the record in the object's field when there is one and stores a
// new one: 0, or -3 for a null object, a failed free (the old record
// stays) or a failed creation (the field is then null).
int32_t cmd_obj_frame_renew(EngineContentObject* object);
int32_t cmd_obj_selection_renew(EngineContentObject* object);

// ------------------------------------------------- open-parameter checks
inline constexpr uint32_t kOpenRestricted = 0x8;  // option bit 3: open for properties only
// 0 when x and y lie in -0x4000..0x4000 and width and height in 1..16384.
int32_t cmd_rect_check(const ReqRect* rect);
// 0 or -1; clamps the two sizes into 10..255 in place.
int32_t cmd_view_settings_check(ReqViewSettings* settings);
// The whole open record: names, rectangle (required unless restricted),
// view settings and host data; 0 or -1.
int32_t cmd_open_params_check(EngineOpenParams* request);

// ------------------------------------------------ position marks
// The current item's view list: entries 0 and 1 are the system marks,
// user mark n is entry n + 2. A mark is valid when its flow id is not 0
// or the document is plain text. Failures store -255 in both result words;
// a raised abort flag gives -253.
inline constexpr uint32_t kMarkUserMax = 100;
inline constexpr uint32_t kMarkNameUnits = 64;  // 63 characters and the terminator
int32_t cmd_mark_count_system(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t* out);
int32_t cmd_mark_count_user(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t* out);
// 1 valid, 0 missing or invalid, -255 without document.
int32_t cmd_mark_user_is_valid(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t n);
// 0; an invalid mark leaves the outs as they are; a missing entry -255.
// The name buffer holds kMarkNameUnits units; any out may be null.
int32_t cmd_mark_user_get(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t n, int32_t* offset,
                          int32_t* flow_id, int16_t values[2], uint16_t* name);
// Add and set record the current position; -255 once 100 user marks
// exist, for a set of a mark that does not exist, or a name too long.
int32_t cmd_mark_user_add(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name);
int32_t cmd_mark_user_set(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t n, const uint16_t* name);
int32_t cmd_mark_user_remove(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t n);

// A mark as the content-object operations hand it over; name holds
// kMarkNameUnits units (null: not read).
struct MarkValues {
  int32_t offset;
  int32_t flow_id;
  int16_t values[2];
  uint16_t* name;
};
// The content object's mark operations: -1 for a null out, -3 when the
// mark operation fails. cmd_obj_mark_user_remove and cmd_obj_mark_count
// are the switch's (above).
int32_t cmd_obj_mark_is_valid(EngObj* object, uint32_t index, int32_t* out);
int32_t cmd_obj_mark_user_is_valid(EngObj* object, uint32_t n, int32_t* out);
int32_t cmd_obj_mark_get(EngObj* object, uint32_t index, MarkValues* out);
int32_t cmd_obj_mark_user_get(EngObj* object, uint32_t n, MarkValues* out);
int32_t cmd_obj_mark_user_add(EngObj* object, const uint16_t* name);
int32_t cmd_obj_mark_user_set(EngObj* object, uint32_t n, const uint16_t* name);
// The database-backed dispatcher's forms: the count's selector is 1 or 0.
int32_t cmd_mark_user_remove_fw(EngObj* object, uint16_t n);
int32_t cmd_mark_count_fw(EngObj* object, uint32_t selector, void* out);

// ------------------------------------------------ view navigation and history
// On a view record (-254 otherwise) under the view result convention;
// -255 without document or current item. The moves refresh the item
// (cmd_view_refresh_item with 1) once they succeeded.
int32_t cmd_view_goto_item_start(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t cmd_view_goto_percent(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t percent);  // above 100: -252
int32_t cmd_view_history_forward(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t cmd_view_history_back(ZkEngineContext* ctx, ViewerRecord* viewer);
// The view offers no history operations: always 0. Operations 0 to 3 do
// nothing.
int32_t cmd_view_history_available(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t* out);
int32_t cmd_view_host_value_a_set(ZkEngineContext* ctx, ViewerRecord* viewer, void* value);
int32_t cmd_view_host_value_b_set(ZkEngineContext* ctx, ViewerRecord* viewer, void* value);
// The content object's forms: -1 for an argument out of range, -3 when
// the view operation fails.
int32_t cmd_obj_goto_percent(EngObj* object, uint32_t percent);
int32_t cmd_obj_history_forward(EngObj* object);
int32_t cmd_obj_history_back(EngObj* object);
// 0 availability answers -2; codes 0 to 4 run history operations 0 to 4.
int32_t cmd_obj_history_op(EngObj* object, uint32_t code);

// ------------------------------------------------ page turning
// mode is 1 (no move), 0x1F0F78 or 0x1F0F7B; *moved 1 when a page was
// turned. -255 for another mode, a null out, no document or item.
int32_t cmd_page_prev(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t mode, int32_t* moved);
int32_t cmd_page_next(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t mode, int32_t* moved);
// Command 114 of the list kinds: scroll to a percentage (above 100: -1).
int32_t cmd_list_scroll_percent_b(EngObj* object, uint32_t percent);
int32_t cmd_jump_list_scroll_percent(EngObj* object, uint32_t percent);
int32_t cmd_panel_scroll_percent(EngObj* object, uint32_t percent);

// ------------------------------------------------ view queries of the page keys
// On a view record (-254 otherwise) under the view result convention;
// -252 for a null out, -255 without document or current item.
// The reading position of the current page in percent (-255 while the
// abort poll says stop).
int32_t cmd_view_position_percent(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t* out);
// The current page's step-availability and edge flags (cleared first).
int32_t cmd_view_step_flags(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t* out);
int32_t cmd_view_edge_flags(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t* out);
// The writing-direction code of the document style's flags: 1 when none
// of 0x2, 0x4, 0x8 is set, else 3 (0x4), 7 (0x2) or 5 (0x8); one less
// with flag 0x1.
int32_t cmd_view_direction_code(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t* out);
// 1 when the current item shows a search page; the key-input form
// replaces a 1 by whether the page's key-input area takes the keys.
int32_t cmd_view_item_tag_flag(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out);
int32_t cmd_view_key_input_flag(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out);

// ------------------------------------------------ steps of command 96
// The step of each kind: code is the checked step code (key code in bits
// 0 to 14, step argument bit 15, document mode bits 16 and 17); request
// may be null. 0, or -3 when a query or operation fails.
int32_t cmd_page_step_1(EngObj* object, uint32_t code, ReqStep* request);
int32_t cmd_list_step(EngObj* object, uint32_t code, ReqStep* request);
int32_t cmd_jump_list_step(EngObj* object, uint32_t code, ReqStep* request);
int32_t cmd_panel_step(EngObj* object, uint32_t code, ReqStep* request);
int32_t cmd_obj_step_6(EngObj* object, uint32_t code, ReqStep* request);
int32_t cmd_turn_step_7(EngObj* object, uint32_t code);
int32_t cmd_select_step_7(EngObj* object, uint32_t code);
// The selection mode's moves (phases 1 and 2): a unit forward or back, a
// line forward or back, each turning the page at its edge.
int32_t cmd_select_step_next(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_select_step_prev(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_select_extend_next(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_select_extend_prev(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
// Out 1 when the selection's anchor is a plain unit: no link, note or image.
int cmd_anchor_is_plain(DocumentRecord* document, int32_t* flag);
// 97 in selection mode: an anchored selection comes to rest (phase 3); a
// started one with an extent and a plain anchor is anchored (2, or 3 on an
// object). -255 in other phases or without an extent.
int32_t cmd_selection_advance(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
int32_t cmd_zoom_step_13(EngObj* object, uint32_t code, ReqStep* request);

// ------------------------------------------------ object state
// The current page's flow class (cmd_object_kind_of): 0xFFFF unknown.
uint16_t cmd_view_flow_class(ZkEngineContext* ctx, ViewerRecord* viewer);
// Command 100 of kinds 1, 2 and 13: out first 1 when the page steps one
// way (step flag 0x1, 0x4 or 0x10), out second the other way.
int32_t cmd_page_turn_flags(EngObj* object, int32_t* first, int32_t* second);
// Command 100 of the other kinds.
int32_t cmd_jump_list_turn_flags(EngObj* object, int32_t* first, int32_t* second);
int32_t cmd_panel_turn_flags(EngObj* object, int32_t* first, int32_t* second);
int32_t cmd_obj_turn_flags_6(EngObj* object, int32_t* first, int32_t* second);
int32_t cmd_turn_flags_7(EngObj* object, int32_t* first, int32_t* second);
int32_t cmd_search_turn_flags_11(EngObj* object, int32_t* first, int32_t* second);
// Command 115's 16-bit page value: the reading position in percent.
int32_t cmd_obj_page_count_get(EngObj* object, int16_t* out);

// ------------------------------------------------ zoom of fixed-layout pages
// The item's zoom levels and mode (1 zoomed); -193 for a level out of range
// or a page that is not fixed-layout.
inline constexpr int32_t kZoomRefused = -193;
int32_t cmd_zoom_level_count(ZkEngineContext* ctx, ViewerRecord* viewer, uint8_t* out);
int32_t cmd_zoom_get_level(ZkEngineContext* ctx, ViewerRecord* viewer, uint8_t* out);
int32_t cmd_zoom_set_level(ZkEngineContext* ctx, ViewerRecord* viewer, uint8_t level);
int32_t cmd_zoom_get_mode(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t* out);
int32_t cmd_zoom_set_mode(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t mode);
int32_t cmd_zoom_pan(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t dx, int16_t dy);
// The view update after a mode ends.
int32_t cmd_view_update(ZkEngineContext* ctx, ViewerRecord* viewer);
// A new geometry (type 6, else -252) and optionally a settings record with
// its change mask for the view: when the area, the item's relayout flag or
// the layout changed the item is composed again at the place it showed,
// else the view is updated.
int32_t cmd_view_set_geometry(ZkEngineContext* ctx, ViewerRecord* viewer, const ViewGeometry* geometry,
                              ViewSettingsRecord* request);
// Command 194's steps: the layout step of creation type 0 (-255 for a
// missing record, -3 when the layout fails), kind 1 and kind 6.
int32_t cmd_settings_layout_step(EngObj* object, ViewGeometry* geometry, ViewSettingsRecord* style);
int32_t cmd_view_settings_set_1(EngObj* object, ReqViewSettings* settings);
int32_t cmd_obj_settings_set_6(EngObj* object, ReqViewSettings* settings);
// The document style's settings into a view-settings record (type 8 or 9,
// else -252) with its change mask clear: what 194 applied reads back.
int32_t cmd_view_style_read(ZkEngineContext* ctx, ViewerRecord* viewer, ViewSettingsRecord* out);
// Zoom mode of a content object: the key step pans (16 without a request;
// an odd step moves one away from zero), 256 returns to kind 1.
int32_t cmd_zoom_step(EngObj* object, uint32_t code, ReqStep* request);
int32_t cmd_zoom_mode_leave(EngObj* object);
// 256 by the object's mode: the leave step of each other mode.
int32_t cmd_list_mode_leave(EngObj* object);
int32_t cmd_jump_list_leave_256(EngObj* object);
int32_t cmd_panel_leave_256(EngObj* object);
int32_t cmd_kind5_leave_256(EngObj* object);
int32_t cmd_obj_mode6_leave(EngObj* object);
int32_t cmd_selection_mode_leave(EngObj* object);

// ------------------------------------------------ action classes of a page
// The action-class mask of the current page (links, regions, objects).
int32_t cmd_link_classify_page(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t* out);
// The mask as the binding reads it (commands 278 and 592): 0x1 -> 0x4,
// 0x2 -> 0x8, 0x8..0x800 one place up, 0x2000, 0x4000, 0x8000 and 0x100000
// kept, 0x10000 -> 0x40000, 0x20000 -> 0x2, 0x40000 -> 0x80000,
// 0x80000 -> 0x20000; everything else dropped.
uint32_t cmd_action_class_remap(uint32_t mask);

// ------------------------------------------------ point information (278)
// What command 278 tells of a point; the binding reads it by member.
struct ReqHitInfo {
  uint16_t class_flags;  // the hit's kind bits (0x1000 as the hit has it)
  int32_t hit_flag;      // 1 when the point lies on an action (detail 0x1F0FF8)
  int32_t detail;        // the detail bits remapped (cmd_action_class_remap)
  int32_t last_flag;     // kind 1: the point is selected; kind 6: the extra value is 1
  uint16_t sub_flags;    // bits 0x1, 0x10, 0x20 and 0x40 of the sub value
};
// Fills a hit result at the view point (x, y).
int32_t cmd_hit_test(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* record, int16_t x, int16_t y);
// 278 of kinds 1 and 6, and the other kinds' forms.
int32_t cmd_point_info_1(EngObj* object, ReqPoint* point, ReqHitInfo* info);
int32_t cmd_obj_point_info_6(EngObj* object, ReqPoint* point, ReqHitInfo* info);
int32_t cmd_list_point_info(EngObj* object, ReqPoint* point, void* info);
int32_t cmd_jump_list_info_278(EngObj* object, ReqPoint* point, void* info);

// ------------------------------------------------ object activity (command 4)
// The current section item's state bits (bits 0 to 3: activity).
int32_t cmd_view_item_state(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t* out);
// The current item's media: state 1 or 2 while something plays (0 none)
// and its second value.
int32_t cmd_view_playback_state(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* state, int32_t* second);
// busy 1 while the view is active or plays; flags (optional) 8, 0x10, 0x20,
// 0x40 for activity bits 0 to 3 and 2 for playback.
int32_t cmd_obj_state_flags(EngObj* object, int32_t* busy, uint32_t* flags);
// ------------------------------------------- viewer and document lifecycle
// Callback slots the close calls: the notification (codes 1, 6, 7), then
// the two- and four-argument callbacks.
inline constexpr uint32_t kViewerCloseSlot = 0;
inline constexpr uint32_t kViewerTwoArgSlot = 1;
inline constexpr uint32_t kViewerFourArgSlot = 2;
ViewerRecord* cmd_viewer_new(ZkEngineContext* ctx);
int32_t cmd_viewer_set_current(ZkEngineContext* ctx, ViewerRecord* viewer);
// Null is 0; clears every current pointer to the viewer and destroys a
// document still attached (its source first).
int32_t cmd_viewer_free(ZkEngineContext* ctx, ViewerRecord* viewer);
// Opens path16 into a new document of the viewer and registers it; 0 or the
// opener's result. The second name is the access string: never converted
// or kept.
int32_t cmd_doc_open(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* path16, const uint16_t* second16);
// One slot of the open-document table per served object: 0, -252 without
// document, -253 when stopped, -255 when the table is full or the object
// holds a slot.
int32_t cmd_doc_register(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t cmd_doc_first_layout(ZkEngineContext* ctx, ViewerRecord* viewer, ViewGeometry* area,
                             ViewSettingsRecord* style, EngineValueRecord* start);
int32_t cmd_doc_close(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t cmd_doc_release_source(ZkEngineContext* ctx, DocumentRecord* document);
int32_t cmd_obj_viewer_renew(EngineContentObject* object);
int32_t cmd_obj_style_renew(EngineContentObject* object);
// The last page's flow of the current item (the cover of a book).
int32_t cmd_view_goto_item_end(ZkEngineContext* ctx, ViewerRecord* viewer);
// The view's current place into a value record.
int32_t cmd_view_current_value(ZkEngineContext* ctx, ViewerRecord* viewer, EngineValueRecord* out);
int32_t cmd_obj_activate_view(EngineContentObject* object);
// Position marks: 1 when entry index is valid, 0 when not, -255 without
// document; the mark's offset, flow id, two 16-bit values and name.
int32_t cmd_mark_is_valid(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t index);
int32_t cmd_mark_get(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t index, int32_t* offset, int32_t* flow_id,
                     int16_t pair[2], uint16_t* name);
// The flow identifier (the id) of entry index of the current item.
int32_t cmd_item_entry_value(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t index, int32_t* out);
// The document's local image: null releases it; a ".png" or ".jpg" file
// name becomes it (the old one released) when it can be measured; -255
// otherwise, with no local image left.
int32_t cmd_doc_set_local_image(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name);
// The kind records the close releases: kind 2 the text list, 3 the jump
// list, 4 the panel (released from the item, then freed), 11 the search;
// any list or panel another kind left goes too. The kind step's result.
int32_t cmd_panel_release(EngineContentObject* object);
int32_t cmd_panel_free(EngineContentObject* object);
int32_t cmd_kind_records_release(EngineContentObject* object, uint8_t kind);

// ------------------------------------------------ open and close commands
// The view settings of an open or of command 194 through their setters:
// 0, -1 for a null record, -3 when a setter that counts fails.
int32_t cmd_apply_view_settings(EngineContentObject* object, const ReqViewSettings* settings,
                                ViewSettingsRecord* style);

// ------------------------------------------------ item operations A to F
// On the current item of the view, through the flow kinds' step, page and
// jump operations; each lays the item out again (full refresh) when the
// operation answered 0 without an error or the kind has none. The gated
// forms first ask whether the item may move by n.
int32_t cmd_item_op_a_with(ZkEngineContext* ctx, ViewerRecord* view, int32_t first, int32_t second);
int32_t cmd_item_op_b_with(ZkEngineContext* ctx, ViewerRecord* view, int32_t first, int32_t second);
int32_t cmd_item_op_a(ZkEngineContext* ctx, ViewerRecord* view, int32_t n);
int32_t cmd_item_op_b(ZkEngineContext* ctx, ViewerRecord* view, int32_t n);
int32_t cmd_item_op_c(ZkEngineContext* ctx, ViewerRecord* view);
int32_t cmd_item_op_d(ZkEngineContext* ctx, ViewerRecord* view);
int32_t cmd_item_op_c_gated(ZkEngineContext* ctx, ViewerRecord* view, int32_t n);
int32_t cmd_item_op_d_gated(ZkEngineContext* ctx, ViewerRecord* view, int32_t n);
// The page step of C (next) and D (previous) without the re-layout: 0 when
// the view's flags leave it out; -255 for a missing handler or a failure.
int32_t cmd_item_op_c_run(ZkEngineContext* ctx, ViewerRecord* view);
int32_t cmd_item_op_d_run(ZkEngineContext* ctx, ViewerRecord* view);
int32_t cmd_item_op_e(ZkEngineContext* ctx, ViewerRecord* view);
int32_t cmd_item_op_f(ZkEngineContext* ctx, ViewerRecord* view);
// The view's two flag words: the page's step flags and its edge flags.
int32_t cmd_view_flag_words(ZkEngineContext* ctx, ViewerRecord* view, uint32_t* first, uint32_t* second);

// ------------------------------------------------ small view commands (more)
// Under cmd_view_run's convention; -254 for a record that is no view.
// The current flow type's two values (both 0 first); -252 for a null out.
int32_t cmd_view_get_pair(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* a, int32_t* b);
// Code and argument to the current item's part handler; a null argument -255.
int32_t cmd_view_part_command(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t code, void* argument);
// 1 when the view's document is database-backed, else 0; -255 for a null out.
int32_t cmd_view_doc_flag(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out);
// 1 when the document's database part is of type 2; -255 for a null out.
int32_t cmd_view_db_part_type2(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out);
// The document's jump-target count (a negative one as 0); -255 without
// document.
int32_t cmd_view_jump_count(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t* out);
// Jump target a (from 1): first and second value, third -1, and its name as
// a new 16-bit string on the pool (null when it has none); a of 0, beyond
// the count or a null out: -252.
int32_t cmd_view_jump_target(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t a, EngineValueRecord* out,
                             uint16_t** text);

// ------------------------------------------- search leave, served history
// Back from the search mode: the saved page position (-3), drawing
// enabled (-99), kind 1.
int32_t cmd_obj_search_leave(EngineContentObject* object);
// The page-history availability of the object being served (-3 outside a
// command).
int32_t cmd_history_state_served(void* out);
int32_t cmd_item_restore_position(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t cmd_obj_history_state(EngineContentObject* object, void* out);
// ------------------------------------------------------- range entries
// A marked range of a flow (a reader's note): positions, colour, text.
struct EngineRangeEntry {
  uint32_t start;
  uint32_t end;
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint16_t* text;  // pool block, 0-terminated, or null
};
// Zeroed record (-17 in last_error without memory); init zeroes it; free
// releases the text first, then the entry (null allowed).
EngineRangeEntry* cmd_range_entry_alloc(ZkEngineContext* ctx);
int cmd_range_entry_init(ZkEngineContext* ctx, EngineRangeEntry* entry);
int cmd_range_entry_free(ZkEngineContext* ctx, EngineRangeEntry* entry);

// ------------------------------------------------------ book properties
// The open command's code for a book opener's result (-130 -19, -128 -11,
// -22 -13, -21 -12, -20 -10, -131 -20, -1 and -2 -1, any other -3).
int32_t cmd_open_result_map(int32_t opener_result);
// Whether the current item's page fits the document's minimum size (out
// fits: neither side below the design size, when one is set), and the
// design width and height; -255 without document or item.
int32_t cmd_doc_size_check(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* fits, uint16_t* a, uint16_t* b);
// The distribution stamp: its kind and two pool strings the caller owns.
int32_t cmd_doc_get_stamp(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* kind, uint16_t** first,
                          uint16_t** second);
// The size and bytes of the package's first ".opf" member.
int32_t cmd_pkg_opf_size(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t* size);
int32_t cmd_pkg_opf_read(ZkEngineContext* ctx, ViewerRecord* viewer, uint8_t* block, uint32_t size);
// A member query of the book's archive, without opening a document: out
// the package's answer for the value (0 when its information reads with
// the value as flags, else the archive layer's code; -18 for a null or
// empty path); always 0.
int32_t cmd_bvf_member_query(ZkEngineContext* ctx, const uint16_t* path, int32_t value, int32_t* out);

// ------------------------------------------------------ link classes
// One entry of a link's action list as the action reader fills it. The
// texts are the book's own bytes: hostile, bounded by their lengths.
struct LinkAction {
  int32_t kind;            // 14, 15, 16, 17 are classified; others skipped
  uint32_t word;           // kind 17: low byte 1 = the target is a URI
  const uint16_t* target16;
  uint32_t target16_length;
  const char* uri;
  uint32_t uri_length;
  uint8_t link_class;      // kind 17 targets: 0 to 3
  const void* second_target;
  const void* third_target;
  int32_t link_kind;       // kind 17
  uint16_t values[2];
  uint32_t target_id;
  uint32_t target_value;
};
struct LinkActionList {
  uint32_t count;
  const LinkAction* entries;
};
// The link-class mask: byte 0 in bits 0-7, byte 1 in 8-15, byte 2 in 16-23.
enum : uint32_t {
  kLinkImageTarget = 0x000001,
  kLinkKind14 = 0x000008,
  kLinkJump = 0x000010,
  kLinkJumpThird = 0x000020,
  kLinkKind16Word = 0x000040,
  kLinkNotSearchable = 0x000080,
  kLinkNoTarget = 0x000100,
  kLinkWeb = 0x000200,
  kLinkTel = 0x000400,
  kLinkMail = 0x000800,
  kLinkBook = 0x010000,
  kLinkTargetId = 0x020000,
  kLinkUriBook = 0x040000,
  kLinkTargetList = 0x080000,
  kLinkBookViewer = 0x100000,
};
// What a target URI names: the scheme before the first ':' (any case)
// decides tel, mailto, book-viewer and book; else an http(s) scheme or
// "html" anywhere in the text makes it a web link.
enum class LinkScheme : uint8_t { None, Web, Tel, Mail, BookViewer, Book };
LinkScheme cmd_link_scheme(const char* uri, uint32_t length);
// The classes of one action list ORed into *mask (not cleared here). The
// page variant marks kind 16 with a URI as 0x20.
void cmd_link_classify_list(const LinkActionList* list, bool page_variant, uint32_t* mask);
// The target string of an action list: the first kind-17 URI action that is
// a web, tel or mail link, or the first kind-15 action with a 16-bit
// target. Null and 0 when none; -252 for null outs.
int32_t cmd_link_list_target(const LinkActionList* list, const uint16_t** string16, uint32_t* length);
// The classes of an action list met on the current page (a text flow's
// item); -255 in both result words for an empty list.
int32_t cmd_link_classify_actions(ZkEngineContext* ctx, ViewerRecord* viewer, const LinkActionList* list,
                                  uint32_t* mask);

// ------------------------------------------------------ property codes
// A style block as the document keeps it: a flag word and the values its
// flags make valid.
struct ItemStyleBlock {
  uint16_t flags;  // 0x01 mode, 0x04 direction (0x08 its variant), 0x10 level b, 0x20 spacing,
                   // 0x40 level a, 0x80 size, 0x200 switch, 0x400 pair (0x800 its variant)
  int16_t direction;
  int32_t mode;
  uint16_t level_a;
  uint16_t level_b;
  uint16_t spacing;
  uint16_t size;
  uint8_t switch_byte;
  uint8_t pair_byte;
};
// The host's codes of a style block (4354, and a flow's style of 4355).
struct ItemStyleCodes {
  uint16_t direction_mode;
  uint16_t mode_value;
  uint16_t level_a;
  uint16_t level_b;
  uint16_t spacing_code;
  uint16_t size_code;  // 0xFFFF without the flag
  uint16_t switch_code;
  uint16_t pair_mode;
};
// -255 for a switch byte other than 0 or 1 (codes then untouched).
int32_t cmd_item_style_codes(const ItemStyleBlock* block, ItemStyleCodes* codes);
// A flow's direction and pair modes from its alternate flag word, used when
// the view's layout-mode word is 1.
void cmd_flow_alternate_modes(uint16_t flags, uint16_t* direction_mode, uint16_t* pair_mode);
// The page class of a page kind: 1 text, 2 image, 4 frame sequence, 32
// kind 4, 0 for the rest.
int32_t cmd_page_class_of_kind(int32_t kind);
// The current area's flags from its three reference pairs.
uint16_t cmd_layout_area_flags(bool current, bool first_pair, bool second_pair, bool third_pair);

// ------------------------------------------------------ property records
// What commands 4354 and 4355 read before mapping it into the caller's
// records. Made on the current view (null without one or pool room, -17
// in the error word then); freed with the texts and records they own.
struct ItemStyleRecord {
  uint16_t type;  // 190
  uint16_t page_count;
  uint16_t direction_mode;
  uint16_t mode_value;
  uint16_t level_a;
  uint16_t level_b;
  uint16_t spacing_code;
  uint16_t* face_name;
  uint16_t size_code;  // 0xFFFF when the book sets none
  uint16_t switch_code;
  uint16_t pair_mode;
  int32_t first_colour_present;
  uint8_t first_colour[3];
  int32_t second_colour_present;
  uint8_t second_colour[3];
};
struct FlowStyleRecord {
  uint16_t type;  // 196
  uint16_t direction_mode;
  uint16_t* face_name;
  int32_t first_colour_present;
  uint8_t first_colour[3];
  uint16_t pair_mode;
  int32_t second_colour_present;
  uint8_t second_colour[3];
  int32_t first_switch;
  int32_t second_switch;
};
struct FrameRangeRecord {
  uint16_t type;  // 194
  int32_t first_frame;
  int32_t last_frame;
  int32_t reserved[2];
};
struct PagePropertyRecord {
  uint16_t type;  // 192
  int32_t page_class;
  uint16_t* link_text;
  int32_t file_size;
  int32_t link_type;
  int32_t link_option;
  int32_t reserved_switch;
  FlowStyleRecord* flow_style;
  FrameRangeRecord* frame_range;
};
ItemStyleRecord* cmd_item_style_new(ZkEngineContext* ctx);
int32_t cmd_item_style_free(ZkEngineContext* ctx, ItemStyleRecord* record);
int32_t cmd_flow_style_free(ZkEngineContext* ctx, FlowStyleRecord* record);
PagePropertyRecord* cmd_page_props_new(ZkEngineContext* ctx);
int32_t cmd_page_props_free(ZkEngineContext* ctx, PagePropertyRecord* record);
// The fills: -254 unless the view is of type 2 or 3, -252 without the
// record, -255 without document or current item (or page flow), -17 on
// exhaustion. The item style is the book's own (what it fixes); -255 for a
// switch byte other than 0 or 1. A page of a kind above 5 leaves the record
// empty (0).
int32_t cmd_item_style_fill(ZkEngineContext* ctx, ViewerRecord* view, ItemStyleRecord* record);
int32_t cmd_page_props_fill(ZkEngineContext* ctx, ViewerRecord* view, int32_t page, PagePropertyRecord* record);

// ------------------------------------------------------ hit kinds
// What a hit on a node of each type counts as, set in a context's globals.
void cmd_hit_kinds_fill(ZkEngineGlobals* globals);
// The kind of a node type; 0 outside 2..10 or without a context.
uint32_t cmd_hit_kind_of(const ZkEngineContext* ctx, int32_t node_type);

// ------------------------------------------------------ node hit classifier
struct ContentNode;
struct TextRunNode;
// An object's actions as the link classifier reads them: one action list
// per key (the node or area the actions belong to).
struct LinkObjectEntry {
  const void* key;
  LinkActionList actions;
};
struct LinkObject {
  uint32_t count;
  const LinkObjectEntry* entries;
};
// The link classes of an object's actions (only a key's entries unless all;
// a null key with all 0 matches nothing). A null object has no actions:
// mask 0. -255 in both result words for a null mask.
int32_t cmd_link_classify_object(ZkEngineContext* ctx, ViewerRecord* viewer, void* object, const void* key,
                                 int32_t* mask, int32_t all);
// Whether a run and a node's last position lie in one marked range (out 1).
int32_t cmd_pos_in_item_ranges(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* run, ContentNode* node,
                               int32_t* out);
// Whether two glyphs of a text run lie under one marker (out 1).
int32_t cmd_glyphs_same_marker(ZkEngineContext* ctx, DocumentRecord* document, TextRunNode* run, int32_t first,
                               int32_t second, int32_t* out);
// What the node (character index, -1 for all of it) under a point is: fills
// the hit result's kind, detail, target, index, sub value and extra. Only
// the point's inline coordinate is read.
int32_t cmd_view_classify_hit(ZkEngineContext* ctx, ViewerRecord* viewer, ContentNode* node, int32_t index,
                              void* object, HitResult* result, const int16_t point[2]);

// ------------------------------------------------------------------ notes
// A flow's notes are its page's list in the user-data records of the item
// (UdtPage::notes, EngineRangeEntry in start order, never overlapping),
// loaded from the file on first use. A flow is named by its entry index
// plus one (a plain-text section's one flow is 1), so 0 names none.
struct UdtPage;
struct NoteFlow {
  SectionItem* item;
  ZkFlowRecord* flow;
  uint32_t index;  // the entry, and the page of the user-data records
};
inline constexpr uint32_t kNoteTextLimit = 65535;  // characters of a note's text
int32_t cmd_marker_colour_565(uint8_t red, uint8_t green, uint8_t blue);
int cmd_note_flow_by_id(ZkEngineContext* ctx, DocumentRecord* document, int32_t flow_id, NoteFlow* out);
int cmd_note_flow_of(ZkEngineContext* ctx, SectionItem* item, ZkFlowRecord* flow, NoteFlow* out);
UdtPage* cmd_note_page(ZkEngineContext* ctx, const NoteFlow& flow);
// The flow's list, loaded from the user-data file the first time.
int cmd_note_list(ZkEngineContext* ctx, const NoteFlow& flow, ZkPtrArray** out);
uint16_t* cmd_note_text_copy(ZkEngineContext* ctx, const uint16_t* text);
// The composed nodes of [start, end] (inclusive) of a flow, in reading order.
int cmd_range_collect_nodes(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t end, ZkPtrArray* out);
int cmd_node_last_position(ZkEngineContext* ctx, const ContentNode* node, int32_t* out);
// The characters of a range, at most limit (a surrogate pair is one); when
// the limit stops the walk, end becomes the last character's position.
int cmd_range_text_walk(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t* end, uint16_t* buffer,
                        uint32_t capacity, uint32_t limit, uint32_t* count);
int cmd_range_text_get(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t* end, uint16_t* buffer,
                       uint32_t capacity, uint32_t limit);
int cmd_range_text_length(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t* end, uint32_t* count);
int cmd_marker_find(const ZkPtrArray* markers, int32_t position, EngineRangeEntry** out);
int cmd_marker_trim(ZkEngineContext* ctx, const ZkPtrArray* markers, const ZkPtrArray* nodes, int32_t* start,
                    int32_t* end, int32_t* ok, uint32_t flags);
int cmd_marker_paint(ZkEngineContext* ctx, ZkFlowRecord* flow, const EngineRangeEntry* marker);
int cmd_marker_unpaint_free(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                            EngineRangeEntry* marker);
int cmd_marker_progress(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                        const EngineRangeEntry* marker, int32_t* out);
// Flags bit 0: not stopped at links; bit 1: the text buffer sized exactly.
// The out text is a fresh pool copy the caller frees.
int cmd_marker_add(ZkEngineContext* ctx, DocumentRecord* document, int32_t flow_id, int32_t* start, int32_t* end,
                   uint16_t** text, int32_t* progress, uint32_t flags);
int cmd_marker_remove_at(ZkEngineContext* ctx, DocumentRecord* document, int32_t flow_id, int32_t position);
int cmd_markers_clear_item(ZkEngineContext* ctx, DocumentRecord* document);
int cmd_range_list_clear(ZkEngineContext* ctx, ZkFlowRecord* flow);
int cmd_markers_present(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t* out);
int cmd_markers_repaint_paragraph(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t first_position, int32_t length);
int32_t cmd_view_marker_colour_set(ViewerRecord* viewer, uint8_t red, uint8_t green, uint8_t blue);
int32_t cmd_view_marker_colour_get(ViewerRecord* viewer, uint8_t* red, uint8_t* green, uint8_t* blue);
int32_t cmd_view_marker_add(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t flow_id, int32_t* start,
                            int32_t* end, uint16_t** text, int32_t* progress, uint32_t flags);
int32_t cmd_view_marker_exists(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t flow_id, int32_t position,
                               int32_t* out);
int32_t cmd_view_marker_remove_at(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t flow_id, int32_t position);
int32_t cmd_view_markers_clear(ZkEngineContext* ctx, ViewerRecord* viewer);
// The note under a view point (x low, y high): flow, ends, a text copy,
// progress and colour; all 0 (and the text null) when there is none.
int32_t cmd_view_marker_query(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t point, int32_t* flow_id,
                              int32_t* start, int32_t* end, uint16_t** text, int32_t* progress, uint8_t rgb[3]);
int32_t cmd_obj_marker_colour_set(EngObj* object, const uint8_t rgb[3]);
int32_t cmd_obj_marker_goto(EngObj* object, int32_t flow_id, int32_t position);
// The colour of a note's style record (type 39): its three bytes in order.
inline uint8_t* cmd_note_style_rgb(ReqNoteStyle* style) { return &style->flags; }
// Shows the place of a value record, with a history step.
int32_t cmd_view_goto_value_1(ZkEngineContext* ctx, ViewerRecord* viewer, const EngineValueRecord* value);

// ------------------------------------------------------- range geometry
// Boxes of the displayed page in view coordinates: {x, y, width, height}.
struct NoteRect {
  int16_t x, y, width, height;
};
// The node under a view point (x low, y high) of the displayed page and the
// text position of the character there; null and -1 for none.
int cmd_range_node_at_point(ZkEngineContext* ctx, DocumentRecord* document, uint32_t point, ContentNode** node,
                            int32_t* position);
// The character under a view point as a selection end (line number, run,
// index; -1 for a run taken whole), its text position and its view box (box
// may be null); node null and -1 for none.
int cmd_range_char_at_point(ZkEngineContext* ctx, DocumentRecord* document, int16_t x, int16_t y, ZkTextEnd* at,
                            int32_t* position, NoteRect* box);
// The first and last units of the displayed page whose text positions lie
// in [from, to], as selection ends (node null when none lies there); with
// highlight every one of them is highlighted.
int cmd_range_mark(ZkEngineContext* ctx, DocumentRecord* document, int32_t from, int32_t to, int highlight,
                   ZkTextEnd* first, ZkTextEnd* last);
// The merged rectangles (NoteRect, pool blocks the caller frees) covering
// [start, end] on the displayed page; count 0 when collecting failed.
int32_t cmd_view_range_rects(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t start, int32_t end,
                             ZkPtrArray* rects, uint32_t* count);
// The displayed page's first and last text positions.
int cmd_page_text_range(DocumentRecord* document, int32_t* first, int32_t* last);
// The first and last visible characters of [start, end]: their boxes and
// the end-point flags (1 both found; 2 / 8 the start / end moved past link
// text, which flags bit 0 keeps; 4 / 0x10 the start / end not itself shown).
int32_t cmd_view_range_end_points(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t start, int32_t end,
                                  uint32_t flags, NoteRect* first, NoteRect* last, uint32_t* out_flags);

// --------------------------------------------------- pointer event tables
// Pointer commands 272 to 274 of the selection kinds walk tables by kind,
// pointer state (SelectionState::phase: 1 idle, 2 selecting, 3 released),
// event (0 press, 1 move on the pressed character, 2 move elsewhere, 3
// release) and the class of the hit (0..13).
using PointerHandler = int32_t (*)(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
struct PointerActionEntry {
  PointerHandler handler;
  uint64_t next_state;
};
struct PointerFollowUpEntry {
  PointerHandler plain;
  PointerHandler flagged;
};
struct PointerStateRow {
  uint64_t key;  // state in the low byte, event in the next
  const PointerActionEntry* actions;     // 14, by class
  const PointerFollowUpEntry* follow_ups;  // 14, by class
};
struct PointerKindTable {
  uint64_t kind;
  const PointerStateRow* rows;  // ended by key 0
};
inline constexpr int32_t kPointerStopWalk = 249;
// The kinds' table list (7, 9, 6, then kind 0).
const PointerKindTable* cmd_pointer_tables();
const PointerStateRow* cmd_pointer_row(uint8_t kind, uint8_t state, uint8_t event);
// The class of a hit's kind bits for a content kind; -255 for none.
int32_t cmd_pointer_class(uint8_t kind, int32_t bits);
// One pointer command (272, 273, 274) through the tables; -3 on failure.
int32_t cmd_pointer_walk(EngObj* object, uint16_t code, int16_t x, int16_t y);
// The handlers of the table cells.
int32_t cmd_ptr_noop(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_idle(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_idle_kind9(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_stop_walk(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_select_start(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_select_word(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_select_extend(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_select_extend_alt(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_select_mark_range(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_select_fill_range(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_highlight_anchor(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_select_rehighlight(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_highlight_hit(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_release_unavailable(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_release_unavailable_2(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_marker_pick(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_selection_clear(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_selection_highlight(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_marker_unhighlight(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_marker_track(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_marker_release(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_release_done(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
// Selection services the handlers use besides the object layer's: the
// hit's node and character index.
int32_t cmd_selection_from_marker(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int32_t index);
int32_t cmd_selection_clear_redraw(ZkEngineContext* ctx, DocumentRecord* document);
int32_t cmd_selection_highlight(ZkEngineContext* ctx, DocumentRecord* document);
int32_t cmd_selection_unhighlight_reset(ZkEngineContext* ctx, DocumentRecord* document);
// The nodes of the note holding the selection anchor; -255 for none.
int32_t cmd_anchor_marker_nodes(ZkEngineContext* ctx, DocumentRecord* document, ZkPtrArray* nodes);
// Point tests of the walk: same 1 when both points lie on one character
// within half its box; flag 1 when the point is off the selection start's
// character; the selection's elements, start to anchor (HitResult each).
int32_t cmd_points_on_same_char(ZkEngineContext* ctx, ViewerRecord* viewer, const int16_t a[2], int16_t x, int16_t y,
                                int32_t* same);
int32_t cmd_point_off_selection_start(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t x, int16_t y,
                                      int32_t* flag);
int32_t cmd_collect_selection_elements(ZkEngineContext* ctx, ViewerRecord* viewer, ZkPtrArray* elements);
// ------------------------------------------------------ viewer modes and search
// Under cmd_view_run's convention unless said otherwise.
SelectionState* cmd_selection_state_new(ZkEngineContext* ctx);
int32_t cmd_selection_state_free(ZkEngineContext* ctx, SelectionState* state);
// The record initialised again, its phase and requested interval 0.
int32_t cmd_selection_state_reset(ZkEngineContext* ctx, SelectionState* state);
// Search positions (228) and hits (230) of the current view; null without one.
SearchPosition* cmd_search_position_new(ZkEngineContext* ctx);
int32_t cmd_search_position_free(ZkEngineContext* ctx, SearchPosition* record);
SearchHit* cmd_search_hit_new(ZkEngineContext* ctx);
int32_t cmd_search_hit_free(ZkEngineContext* ctx, SearchHit* record);
// The hit's texts as it owns them (null none).
int32_t cmd_search_hit_before(ZkEngineContext* ctx, ViewerRecord* viewer, const SearchHit* hit, const uint16_t** out);
int32_t cmd_search_hit_text(ZkEngineContext* ctx, ViewerRecord* viewer, const SearchHit* hit, const uint16_t** out);
int32_t cmd_search_hit_after(ZkEngineContext* ctx, ViewerRecord* viewer, const SearchHit* hit, const uint16_t** out);
// The three values of a search position; -252 for a null record or out.
int32_t cmd_search_pos_first_get(ZkEngineContext* ctx, ViewerRecord* viewer, const SearchPosition* record, int32_t* out);
int32_t cmd_search_pos_second_get(ZkEngineContext* ctx, ViewerRecord* viewer, const SearchPosition* record, int32_t* out);
int32_t cmd_search_pos_third_get(ZkEngineContext* ctx, ViewerRecord* viewer, const SearchPosition* record, int32_t* out);
int32_t cmd_search_pos_first_set(ZkEngineContext* ctx, ViewerRecord* viewer, SearchPosition* record, int32_t value);
int32_t cmd_search_pos_second_set(ZkEngineContext* ctx, ViewerRecord* viewer, SearchPosition* record, int32_t value);
int32_t cmd_search_pos_third_set(ZkEngineContext* ctx, ViewerRecord* viewer, SearchPosition* record, int32_t value);
int32_t cmd_item_set_relayout_flag(ViewerRecord* viewer, int32_t flag);
// Search mode keeps the page's place; the restore gives it back and ends the search.
int32_t cmd_item_save_start_position(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t cmd_item_restore_position(ZkEngineContext* ctx, ViewerRecord* viewer);
// The state's repeat and first intervals for the viewer's mode and the
// state's requested interval (0: none).
int32_t cmd_selection_intervals(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
// Puts the viewer into mode (1, 5..10) with its selection started; 246
// when modes 5 to 10 find the page end saved already.
int32_t cmd_viewer_set_mode(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval,
                            uint16_t mode);
int32_t cmd_viewer_mode_1(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval);
int32_t cmd_viewer_mode_5(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval);
int32_t cmd_viewer_mode_6(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval);
int32_t cmd_viewer_mode_7(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval);
int32_t cmd_viewer_mode_8(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval);
int32_t cmd_viewer_mode_9(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval);
int32_t cmd_viewer_mode_10(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval);
// One step of the interactive search on the document's search state (next
// 1: on from the last hit, wrapping at the end). An empty key finds nothing.
int32_t cmd_search_step(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* key, int32_t forward,
                        int32_t* found, uint32_t options, int32_t* wrapped, int32_t next);
int32_t cmd_search_next(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* key, int32_t forward,
                        int32_t* found, uint32_t options, int32_t* wrapped);
int32_t cmd_search_previous(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* key, int32_t forward,
                            int32_t* found, uint32_t options, int32_t* wrapped);
// A pool copy of a 16-bit text (null for null; -17 in the error word when
// the pool is exhausted).
uint16_t* cmd_text16_copy(ZkEngineContext* ctx, const uint16_t* text);
// A search of its own from the request's place: found 1 with the hit in
// position_out (and, for a hit record, its texts), or wrapped 1.
int32_t cmd_search_collect(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* key, uint32_t options,
                           const SearchPosition* request, SearchPosition* position_out, SearchHit* hit,
                           int32_t* found, int32_t* wrapped);

// Out 1 when the view point (x, y) lies inside the current item's rectangle.
int32_t cmd_point_in_page(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t x, int16_t y, int32_t* inside);

// ------------------------------------------------------ selection phases and moves
// -254 without a current view record; -252 (both result words) without a state.
int32_t cmd_selection_set_phase(ZkEngineContext* ctx, SelectionState* state, uint8_t phase);
int32_t cmd_selection_get_phase(ZkEngineContext* ctx, const SelectionState* state, uint8_t* out);
int32_t cmd_selection_finish(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
// 246 when nothing is selected; else the later end goes to the state.
int32_t cmd_selection_anchor(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
int32_t cmd_selection_cancel(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
// Draws the document's selection range as marked (the flag is not read).
int32_t cmd_view_mark_selection(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t flag);
// The selection's later end as the anchor kept it, and its earlier end now
// (flow id first, text position third).
int32_t cmd_selection_later_end(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer,
                                EngineValueRecord* out);
int32_t cmd_selection_earlier_end(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer,
                                  EngineValueRecord* out);
// The current item's entries: the index of the first whose id is key.
int32_t cmd_item_entry_index(ViewerRecord* viewer, int32_t key, int32_t* out);
// Whether the selection stands at the displayed page's end or start (out 1).
int32_t cmd_selection_at_page_end(ZkEngineContext* ctx, ViewerRecord* viewer, SelectionState* state,
                                  int32_t edge_flag, int32_t* out);
int32_t cmd_selection_at_page_start(ZkEngineContext* ctx, ViewerRecord* viewer, SelectionState* state,
                                    int32_t edge_flag, int32_t* out);
// Finishes the selection and runs it over what the page shows; when it
// reaches the page's end with room left, over the next page too (4256).
int32_t cmd_selection_collect_visible(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
// The moves: unit 8 and 2 forward, 4 and 1 backward; the plain ones do not
// ask whether the item may step. -255 outside phases 1 and 2.
int32_t cmd_selection_extend_forward(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_forward(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_forward_b(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_extend_backward(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_backward(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_backward_b(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_extend_forward_2(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_forward_2(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_forward_2b(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_extend_backward_1(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_backward_1(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_backward_1b(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_noop_a();
int32_t cmd_selection_noop_b();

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
// ------------------------------------------------ page action (97) and view information (116)
// The first link target of the current page (null and 0 without one).
int32_t cmd_link_target_string(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t** out, int32_t* length);
// A region document's current region: its flag bits 0x1, 0x2 and 0x4, and
// its index and name (null when the index is outside the region list).
int32_t cmd_link_region_flags(EngObj* served, ViewerRecord* viewer, uint16_t* out);
int32_t cmd_region_current_name(EngObj* served, ViewerRecord* viewer, const uint16_t** name, int32_t* index);
// The page link under a view point: its index among the page's link areas
// (-1 none) and its link classes; -255 without a current item.
int32_t cmd_page_link_at(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t x, int16_t y, int32_t* index,
                         uint32_t* mask);
// A release on a page link into the book (class 0x100) follows it as the
// link step does (the page at its target, the place left in the history);
// a link out of the book, or none under the point, is left alone. 0 or -3.
int32_t cmd_page_link_follow(EngObj* object, int16_t x, int16_t y);
// The page hit test at a view point for the classes in flags (0: out 0 at
// once): a fixed-layout page answers 1 for the key classes 0x100-0x800; a
// link under the point whose classes meet flags becomes the link the page
// acts on (out 1). -255 in both result words for a null out or no item.
int32_t cmd_hit_test_point(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t flags, int16_t x, int16_t y,
                           int32_t* out);
// Shows the current page again (composed flows lay it out again).
int32_t cmd_page_reshow(ZkEngineContext* ctx, ViewerRecord* viewer);
// Command 97 on a page: the page's action-class mask decides the code.
int32_t cmd_page_action_1(EngObj* object, ReqActionResult* result);
// Command 97 of the other kinds.
int32_t cmd_list_select(EngObj* object, ReqActionResult* result);
int32_t cmd_jump_list_action_97(EngObj* object, ReqActionResult* result);
int32_t cmd_panel_action_97(EngObj* object, ReqActionResult* result);
int32_t cmd_obj_action_6(EngObj* object, ReqActionResult* result);
// Commands 272 to 274 in the selection kind: press, move and release with
// the point request (x, y, geometry record filled on release).
int32_t cmd_obj_point_step_6(EngObj* object, uint16_t code, ReqPoint* point);
// Touch selection on the current item (under cmd_view_run's convention): a
// press selects the character under the point (nothing off the text), a
// move stretches the selection between the press's character and the one
// under the point (phases 1 and 2 only), the release draws the item and
// sets phase 3 unless the selection is anchored.
int32_t cmd_touch_press(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t time, int16_t x,
                        int16_t y);
int32_t cmd_touch_move(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int16_t x, int16_t y);
int32_t cmd_touch_release(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
// The text position of a selection end: its run's start plus the unit's
// offset; -1 without a run.
int32_t cmd_selection_end_position(const ZkTextEnd& end);
// Redraws the current item with its selection.
int32_t cmd_selection_draw(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
// The selection's entry index, earlier and later text positions, and the
// extra value handed in.
int32_t cmd_selection_text_positions(ViewerRecord* viewer, int32_t extra_in, int32_t* entry, int32_t* start,
                                     int32_t* end, int32_t* extra);
// The view boxes of the selection's first and last characters (origin,
// size); every value 0x8000 when there is none.
int32_t cmd_selection_end_boxes(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t start_origin[2],
                                int16_t start_size[2], int16_t end_origin[2], int16_t end_size[2]);
int32_t cmd_obj_marker_delete_at_anchor(EngObj* object, ReqActionResult* result);
int32_t cmd_selection_action_7(EngObj* object);
// The out record of command 116: three progress values on a page; a list
// and a jump list add a fourth.
struct ReqViewInfo {
  uint32_t type;
  uint16_t values[4];
  int32_t selector;
};
// The current page's position, length and total (the first three values
// of its progress record).
int32_t cmd_view_progress_values(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t out[3]);
int32_t cmd_view_progress_values_0(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t out[3]);
int32_t cmd_view_progress_get_116(EngObj* object, ReqViewInfo* info);
int32_t cmd_list_view_info(EngObj* object, ReqViewInfo* info);
int32_t cmd_jump_list_info_116(EngObj* object, ReqViewInfo* info);
int32_t cmd_panel_info_116(EngObj* object, ReqViewInfo* info);

// ------------------------------------------------ places of the view (160, 161)
// The view shown at the place a value record names, with or without a
// history step first; the current item is refreshed after.
int32_t cmd_view_show_place_core(ZkEngineContext* ctx, ViewerRecord* viewer, const EngineValueRecord* place,
                                 int32_t history);
int32_t cmd_view_goto_value_0(ZkEngineContext* ctx, ViewerRecord* viewer, const EngineValueRecord* place);
int32_t cmd_view_goto_value_1(ZkEngineContext* ctx, ViewerRecord* viewer, const EngineValueRecord* place);
// The identifier a place names the item's shown flow by: its entry's, else
// the item's flow id.
uint32_t cmd_item_shown_flow_id(const SectionItem* item);
// The index of the current item's entry that holds the place (-1 none).
int32_t cmd_item_entry_index(ZkEngineContext* ctx, ViewerRecord* viewer, const EngineValueRecord* place,
                             int32_t* out);
// Command 160 on a page: go to a position entry; 161: the entry of the
// current place. Kind 2 reads its current list entry.
int32_t cmd_position_goto_160(EngObj* object, ReqPositionEntry* entry, const ReqPair* second);
int32_t cmd_position_get_161(EngObj* object, ReqPositionEntry* entry);
int32_t cmd_list_entry_get(EngObj* object, ReqPositionEntry* entry);

// ------------------------------------------------ starting and stopping the view (20 to 22)
// The content object's view started or stopped, and whether it runs (out
// 1 while it is active and a call is served).
int32_t cmd_obj_deactivate_view(EngineContentObject* object);
int32_t cmd_obj_is_active(EngineContentObject* object, int32_t* out);
// The view's start and stop step: the document's page object runs while the
// view is active. A view without page object, or one already in that state,
// has nothing to do (0); -255 without viewer or document.
int32_t cmd_view_start(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t cmd_view_stop(ZkEngineContext* ctx, ViewerRecord* viewer);

// ------------------------------------------------ layout property record (172)
inline constexpr uint32_t kLayoutClasses = 0, kLayoutName = 1, kLayoutValueA = 2;  // block slots
// Null without a current view or pool room.
TypedRecord172* cmd_layout_record_new(ZkEngineContext* ctx);
int32_t cmd_layout_record_free(ZkEngineContext* ctx, TypedRecord172* record);
// The areas of the current item's image flow (view result convention; -255
// for a null record, no document, item or image flow).
int32_t cmd_layout_record_fill(ZkEngineContext* ctx, ViewerRecord* view, TypedRecord172* record);
// Each gives 0, with -252 in the current view's result words, for a null
// record, another type or an area index at or past the count.
uint8_t cmd_layout_count_get(ZkEngineContext* ctx, const TypedRecord172* record);
uint8_t cmd_layout_current_get(ZkEngineContext* ctx, const TypedRecord172* record);
uint16_t cmd_layout_area_class_get(ZkEngineContext* ctx, const TypedRecord172* record, uint8_t area);
const uint16_t* cmd_layout_name_get(ZkEngineContext* ctx, const TypedRecord172* record);
uint16_t cmd_layout_flags_get(ZkEngineContext* ctx, const TypedRecord172* record);
int32_t cmd_layout_page_flags_get(ZkEngineContext* ctx, const TypedRecord172* record);
int32_t cmd_layout_at_end_get(ZkEngineContext* ctx, const TypedRecord172* record);
int16_t cmd_layout_area_value_a_get(ZkEngineContext* ctx, const TypedRecord172* record, uint8_t area);
int16_t cmd_layout_area_value_b_get(ZkEngineContext* ctx, const TypedRecord172* record, uint8_t area);
int16_t cmd_layout_area_value_c_get(ZkEngineContext* ctx, const TypedRecord172* record, uint8_t area);
int16_t cmd_layout_area_value_d_get(ZkEngineContext* ctx, const TypedRecord172* record, uint8_t area);
