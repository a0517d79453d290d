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
};

// The handle the binding holds for one content object.
struct EngineContentObject {
  void* record;
  ZkEngineContext* context;
  void* third;
  uint16_t creation_type;
};

// The process-wide root pool and command state (null outside start/shutdown).
EngineGlobalState* cmd_global_state();
void cmd_set_global_state(EngineGlobalState* state);

// The completion dispatch of image decoding: a session number (0 = free
// slot) and the content object it belongs to, plus the instance being served.
struct DecodeDispatchSlot {
  uint32_t session;
  EngineContentObject* instance;
};
struct DecodeDispatch {
  DecodeDispatchSlot slots[20];
  EngineContentObject* current;
};
// The process-wide dispatch (null outside start/shutdown).
DecodeDispatch* cmd_decode_dispatch();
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
