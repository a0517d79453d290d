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

int doc_flow_key_input_active(ZkEngineContext*, const ZkContentHeader*, int32_t* out) {
  zktest::navigation.calls.push_back("doc_flow_key_input_active");
  *out = zktest::navigation.key_input;
  return 0;
}
int32_t cmd_link_classify_page(ZkEngineContext*, ViewerRecord*, uint32_t* out) {
  return read("cmd_link_classify_page", out, zktest::navigation.link_mask);
}
int32_t cmd_link_target_string(ZkEngineContext*, ViewerRecord*, const uint16_t** out, int32_t* length) {
  const std::u16string& t = zktest::navigation.link_target;
  *out = t.empty() ? nullptr : reinterpret_cast<const uint16_t*>(t.c_str());
  *length = static_cast<int32_t>(t.size());
  return read("cmd_link_target_string", length, *length);
}
int32_t cmd_link_region_flags(EngObj*, ViewerRecord*, uint16_t* out) {
  return read("cmd_link_region_flags", out, zktest::navigation.region_flags);
}
int32_t cmd_region_current_name(EngObj*, ViewerRecord*, const uint16_t** name, int32_t* index) {
  const zktest::NavigationFakes& n = zktest::navigation;
  *name = n.region_named ? reinterpret_cast<const uint16_t*>(n.region_name.c_str()) : nullptr;
  return read("cmd_region_current_name", index, int32_t{0});
}
