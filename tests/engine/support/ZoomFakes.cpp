/*
 * Answers the engine's zoom commands from one shared ZoomFakes object, which a test can fill
 * beforehand and inspect afterwards. The context and viewer are ignored, and a getter leaves its
 * output untouched unless the scripted result is 0.
 */
#include "tests/engine/support/ZoomFakes.h"

#include "engine/command/zkcommand.h"

namespace zktest {
ZoomFakes zoom;
}  // namespace zktest

using zktest::zoom;

int32_t cmd_zoom_level_count(ZkEngineContext*, ViewerRecord*, uint8_t* out) {
  if (zoom.result == 0) *out = zoom.count;
  return zoom.result;
}
int32_t cmd_zoom_get_level(ZkEngineContext*, ViewerRecord*, uint8_t* out) {
  if (zoom.result == 0) *out = zoom.level;
  return zoom.result;
}
int32_t cmd_zoom_set_level(ZkEngineContext*, ViewerRecord*, uint8_t level) {
  // The separate result lets a test refuse a new level while the other calls succeed.
  if (zoom.set_level_result == 0) zoom.level = level;
  return zoom.set_level_result;
}
int32_t cmd_zoom_get_mode(ZkEngineContext*, ViewerRecord*, uint32_t* out) {
  if (zoom.result == 0) *out = zoom.mode;
  return zoom.result;
}
int32_t cmd_zoom_set_mode(ZkEngineContext*, ViewerRecord*, uint32_t mode) {
  if (zoom.result == 0) zoom.mode = mode;
  return zoom.result;
}
int32_t cmd_zoom_pan(ZkEngineContext*, ViewerRecord*, int32_t dx, int16_t dy) {
  // The pan is recorded even when the scripted result is a failure.
  zoom.pans.push_back({dx, dy});
  return zoom.result;
}
