#include "tests/engine/support/LayerFakes.h"

#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace zktest {
AnimatedImage* layer_page = nullptr;
std::vector<AnimatedImage*> layer_pages;
int32_t layer_move_steps = 3;
bool layer_frames_ready = true;
std::vector<std::string> layer_calls;
void reset_layer_fakes() {
  layer_page = nullptr;
  layer_pages.clear();
  layer_move_steps = 3;
  layer_frames_ready = true;
  layer_calls.clear();
}
}  // namespace zktest

int eng_object_page_get(ZkEngineContext*, DocumentRecord*, ZkFlowRecord*, int32_t page, AnimatedImage** out) {
  const auto& pages = zktest::layer_pages;
  *out = page >= 0 && static_cast<size_t>(page) < pages.size() && pages[page] ? pages[page] : zktest::layer_page;
  return *out ? 0 : -255;
}
int lay_layerset_move_frames(ZkEngineContext*, DocumentRecord*, AnimatedImage*, uint32_t, uint32_t, int32_t* out) {
  *out = zktest::layer_move_steps;
  return 0;
}
int lay_layerset_interpolate(ZkEngineContext*, SectionItem*, AnimatedImage*, uint32_t, uint32_t, int32_t step,
                             int32_t, LayerMoveFrame* out) {
  *out = LayerMoveFrame{{static_cast<int16_t>(step), 0}, {0, 0, 10, 10}};
  return 0;
}
int lay_layerset_load_frames(ZkEngineContext*, LayerSet*, DocumentRecord*, const int16_t*, int32_t level) {
  zktest::layer_calls.push_back("load:" + std::to_string(level));
  return 0;
}
int lay_layerset_ready_with_base(ZkEngineContext*, LayerSet*, DocumentRecord*, const int16_t*, const int16_t*,
                                 uint32_t* out) {
  zktest::layer_calls.push_back("ready");
  *out = zktest::layer_frames_ready ? 1 : 0;
  return 0;
}
int eng_anim_background_color(DocumentRecord*, ZkFlowRecord*, AnimatedImage*, uint8_t* out) {
  out[0] = 255, out[1] = 0, out[2] = 0;
  return 0;
}
