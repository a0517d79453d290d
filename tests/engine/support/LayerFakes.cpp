/*
 * Holds the state that the layer wraps read and write; reset_layer_fakes repeats the initial
 * values, so a changed default has to be changed in both places.
 */
#include "tests/engine/support/LayerFakes.h"

#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace zktest {
AnimatedImage* layer_page = nullptr;
std::vector<AnimatedImage*> layer_pages;
int32_t layer_move_steps = 3;
bool layer_frames_ready = true;
bool layer_real = false;
std::vector<std::string> layer_calls;
void reset_layer_fakes() {
  layer_page = nullptr;
  layer_pages.clear();
  layer_move_steps = 3;
  layer_frames_ready = true;
  layer_real = false;
  layer_calls.clear();
}
}  // namespace zktest


