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

// ------------------------------------------------------------ request records
