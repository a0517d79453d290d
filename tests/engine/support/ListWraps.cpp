// The jump-list tests script the list's composing, its point queries and
// the jump list's open; the list tests run the real ones (real_list).
#include <algorithm>

#include "engine/command/zkcommand.h"
#include "tests/engine/support/SwitchFakes.h"

namespace zktest {
// One flag switches all four wraps below between the real functions and the script. Nothing in
// this file sets or clears it.
bool real_list = false;
}

extern "C" {
// With the linker's wrap option, a reference to a wrapped symbol resolves to its __wrap_ name, and
// the __real_ name reaches the original. extern "C" keeps these spellings unmangled, so they must
// match the engine's mangled names letter for letter.
int32_t __real__Z16cmd_list_composeP19EngineContentObjecti(EngineContentObject*, int32_t);
int32_t __real__Z23cmd_list_entry_at_pointP19EngineContentObjectssPiS1_(EngineContentObject*, int16_t,
                                                                        int16_t, int32_t*, int32_t*);
int32_t __real__Z24cmd_list_select_at_pointP19EngineContentObjectssPi(EngineContentObject*, int16_t, int16_t,
                                                                      int32_t*);
int32_t __real__Z18cmd_jump_list_openP19EngineContentObjectPvii(EngineContentObject*, void*, int32_t,
                                                                int32_t);

// Unscripted, composing shows list_fake.shown entries from first.
int32_t __wrap__Z16cmd_list_composeP19EngineContentObjecti(EngineContentObject* object, int32_t first) {
  if (zktest::real_list) return __real__Z16cmd_list_composeP19EngineContentObjecti(object, first);
  if (ListViewRecord* l = zktest::jump_list_of(object)) {
    // With first 4, five entries shown and an entry_count of 7, last_shown is min(8, 6) = 6.
    l->first_shown = first;
    l->last_shown = std::min(first + zktest::list_fake.shown - 1, l->entry_count - 1);
    // Pulls the current entry into the shown range: with 4 to 6 shown, a current of 2 becomes 4.
    // The outer max wins, so an empty list composed from 0 gets last_shown -1 and current 0.
    l->current = std::max(std::min(l->current, l->last_shown), l->first_shown);
  }
  return zktest::impl_call("cmd_list_compose", object, {zktest::as_word(first)});
}
int32_t __wrap__Z23cmd_list_entry_at_pointP19EngineContentObjectssPiS1_(EngineContentObject* object,
                                                                        int16_t x, int16_t y, int32_t* hit,
                                                                        int32_t* index) {
  if (zktest::real_list)
    return __real__Z23cmd_list_entry_at_pointP19EngineContentObjectssPiS1_(object, x, y, hit, index);
  *hit = zktest::list_fake.hit;
  *index = zktest::list_fake.index;
  // Both outputs are already written, whatever result is answered, so hit and index must not be
  // null.
  return zktest::impl_call("cmd_list_entry_at_point", object, {zktest::as_word(x), zktest::as_word(y)});
}
int32_t __wrap__Z24cmd_list_select_at_pointP19EngineContentObjectssPi(EngineContentObject* object, int16_t x,
                                                                      int16_t y, int32_t* value) {
  if (zktest::real_list)
    return __real__Z24cmd_list_select_at_pointP19EngineContentObjectssPi(object, x, y, value);
  // The current entry moves only when the object has a jump list and a hit is scripted. The index
  // is stored unclamped, and value is written even without a hit.
  if (ListViewRecord* l = zktest::jump_list_of(object); l && zktest::list_fake.hit)
    l->current = zktest::list_fake.index;
  *value = zktest::list_fake.value;
  return zktest::impl_call("cmd_list_select_at_point", object, {zktest::as_word(x), zktest::as_word(y)});
}
int32_t __wrap__Z18cmd_jump_list_openP19EngineContentObjectPvii(EngineContentObject* object, void* rectangle,
                                                                int32_t second, int32_t third) {
  if (zktest::real_list)
    return __real__Z18cmd_jump_list_openP19EngineContentObjectPvii(object, rectangle, second, third);
  return zktest::impl_call("cmd_jump_list_open", object,
                           {zktest::as_word(rectangle), zktest::as_word(second), zktest::as_word(third)});
}
}
