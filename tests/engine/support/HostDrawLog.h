// What the host stand-in's image drawing was asked to draw, in order.
#pragma once

#include <cstdint>
#include <vector>

struct BlendBuffer;

namespace zktest {

struct DrawnImage {
  int16_t x, y;                 // device position
  int16_t vx, vy, vw, vh;       // visible part of the image
  const BlendBuffer* image;
};
extern std::vector<DrawnImage> drawn_images;
// The word the view-opening hook was last handed (-1 none) and its answer.
extern int32_t open_hook_seen;
extern int32_t open_hook_result;

}  // namespace zktest
