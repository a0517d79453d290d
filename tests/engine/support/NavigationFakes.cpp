#include "tests/engine/support/NavigationFakes.h"

#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace zktest {

NavigationFakes navigation;
bool page_fixture_active = false;
void reset_navigation_fakes() {
  navigation = NavigationFakes{};
}

}  // namespace zktest

namespace {

template <class T>
int read(const char* name, T* out, T value) {
  zktest::navigation.calls.push_back(name);
  if (zktest::navigation.read_result == 0) *out = value;
  return zktest::navigation.read_result;
}

}  // namespace

int32_t cmd_view_playback_state(ZkEngineContext*, ViewerRecord*, int32_t* state, int32_t* second) {
  *second = zktest::navigation.playback[1];
  return read("cmd_view_playback_state", state, zktest::navigation.playback[0]);
}
