// Viewer and document settings, host callbacks, viewer setters and result
// lists, engine timers and page objects, and the refresh after page moves.
#pragma once

#include <cstdint>

#include "engine/command/cmd_15_typed_records.h"
#include "engine/zkengine.h"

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
