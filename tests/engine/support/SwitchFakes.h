// Fakes of the implementations the kind switches reach that are not built
// yet. Each records its name and its arguments as words.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

struct EngineContentObject;
struct ListViewRecord;

namespace zktest {

struct ImplCall {
  std::string name;
  EngineContentObject* object;
  std::vector<uintptr_t> values;  // the arguments after the object, as words
};
extern std::vector<ImplCall> impl_calls;
extern int32_t impl_result;  // what every fake answers
// What the view's capability read gives (result, flags) while
// view_reads_scripted is set; the view update and 19 are then recorded
// too, and the two flag words answer OpenFakes' view_flag_words
// (ViewUpdateWraps.cpp; else the real ones run).
extern int32_t view_flags_result;
extern uint32_t view_flags;
extern bool view_reads_scripted;

template <typename T>
uintptr_t as_word(T value) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<uintptr_t>(value);
  else
    return static_cast<uintptr_t>(value);
}
int32_t impl_call(const char* name, EngineContentObject* object, std::vector<uintptr_t> values);
void reset_switch_fakes();

// Whether the control entry's kind switch is the real one (else the
// recording fake of CommandFakes).
extern bool real_kind_switch;
extern bool real_follow_up;
// Whether the jump-list and panel closes run for real (else they are
// recorded and answer impl_result; ListCloseWraps.cpp).
extern bool real_list_close;
// Whether the panel's show, draw and release run for real (else recorded).
extern bool real_panel;
// Whether the list's composing, point queries and the jump list's open run
// for real (else recorded; ListWraps.cpp).
extern bool real_list;
// Whether the text list's operations run for real (else recorded;
// TextListWraps.cpp).
extern bool real_text_list;

// What the follow-up's state reads give: a result each, then the values.
struct FollowReads {
  bool scripted = false;  // the page and state reads answer the values below
  int32_t page_result = 0;
  int16_t page = 0;
  int32_t current = 0, count = 0;
  int32_t state_result = 0, value = 0;
  int16_t flags = 0;
  int32_t position[2] = {0, 0};
  int16_t rect[4] = {0, 0, 0, 0};
  int32_t db_notify_result = 0;
};
extern FollowReads follow_reads;

// What the list fakes answer: the entry under a point (hit flag, index),
// the value a pick reports, the entries a page shows.
struct ListFake {
  int32_t hit = 0, index = 0, value = 0;
  int32_t shown = 4;
  int32_t panel_lines = 6;  // the lines a panel draw shows
};
extern ListFake list_fake;
// The object's jump list, null when none is open.
ListViewRecord* jump_list_of(EngineContentObject* object);

// Starts the engine through the control entry with the platform allocator
// on malloc and creates one content object of creation type 0; null when
// either step fails.
EngineContentObject* start_engine_with_object();

}  // namespace zktest
