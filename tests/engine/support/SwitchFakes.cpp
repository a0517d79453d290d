#include "tests/engine/support/SwitchFakes.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"

namespace zktest {

std::vector<ImplCall> impl_calls;
int32_t impl_result = 0;
int32_t view_flags_result = 0;
uint32_t view_flags = 0;
bool view_reads_scripted = false;
FollowReads follow_reads;

int32_t impl_call(const char* name, EngineContentObject* object, std::vector<uintptr_t> values) {
  impl_calls.push_back({name, object, std::move(values)});
  return impl_result;
}

EngineContentObject* start_engine_with_object() {
  if (cmd_control(nullptr, CMD_ENGINE_START, nullptr, nullptr, nullptr) != 0) return nullptr;
  cmd_global_state()->alloc_cb = [](size_t size) { return std::malloc(size); };
  cmd_global_state()->free_cb = [](void* pointer) { std::free(pointer); };
  ContentCreateRequest request{0};
  ContentCreateOut made{};
  if (cmd_control(nullptr, CMD_CONTENT_CREATE, &request, &made, nullptr) != 0) return nullptr;
  return made.object;
}

ListViewRecord* jump_list_of(EngineContentObject* object) {
  auto* r = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  return r ? r->jump_list : nullptr;
}

void reset_switch_fakes() {
  impl_calls.clear();
  impl_result = 0;
  view_flags_result = 0;
  view_flags = 0;
  view_reads_scripted = false;
  follow_reads = FollowReads{};
  list_fake = ListFake{};
}

}  // namespace zktest


// clang-format off
// clang-format on
// clang-format off
// clang-format on
// clang-format off
// clang-format on
// clang-format off
// clang-format on
// clang-format off
// clang-format on
// clang-format off
// clang-format on

// The list and panel operations below the jump-list and panel commands
// that are not built yet: each records its call; the list's move the
// object's jump list as the real ones would.
namespace zktest {
ListFake list_fake;
}
// The kinds' actions (97) and view information (116) under the real
// dispatch.
// clang-format off
// clang-format on
