// Engine command layer: content objects, viewer records and the process-wide
// state. The control entry itself is declared in engine/zkengine.h.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

struct DocumentRecord;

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
  int32_t keeps_history;  // 1: the viewer-state file is applied on open
  int32_t status_word;    // 1 halts the viewer: the control entry refuses commands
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
// The open-parameter record (request type 0) of commands 17 and 4304.
// Sub-records the command layer does not read yet stay untyped.
struct EngineOpenParams {
  uint32_t type;
  uint32_t member1;
  const uint16_t* path;
  const uint16_t* locator;
  const uint16_t* name_a;
  int32_t name_a_value;  // 1
  const uint16_t* name_b;
  int32_t name_b_value;  // 1
  const uint16_t* access;  // at most 16 characters; never logged
  void* rectangle;
  void* position;
  void* view_settings;
  void* host_callbacks;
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
