// Fakes of the implementations the kind switches reach that are not built
// yet. Each records its name and its arguments as words.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

struct EngineContentObject;

namespace zktest {

struct ImplCall {
  std::string name;
  EngineContentObject* object;
  std::vector<uintptr_t> values;  // the arguments after the object, as words
};
extern std::vector<ImplCall> impl_calls;
extern int32_t impl_result;  // what every fake answers
// What the jump list's view-flags read gives (result, flags).
extern int32_t view_flags_result;
extern uint32_t view_flags;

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

}  // namespace zktest
