// Content objects: the viewer record, the binding's handle and the record behind
// it, the process-wide state, engine contexts and the control entry's commands.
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
