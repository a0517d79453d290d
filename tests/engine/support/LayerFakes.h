// Stand-ins for the layered-object operations a layer move uses: a page's
// animated image, step count, frames, loading and readiness, background.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AnimatedImage;

namespace zktest {

extern AnimatedImage* layer_page;       // what eng_object_page_get gives
// Pages by index, for tests that step between pages; an index not listed
// gives layer_page.
extern std::vector<AnimatedImage*> layer_pages;
extern int32_t layer_move_steps;        // what lay_layerset_move_frames gives
extern bool layer_frames_ready;         // what lay_layerset_ready_with_base answers
extern std::vector<std::string> layer_calls;  // "load:<level>", "ready", "colour", in order
void reset_layer_fakes();

}  // namespace zktest
