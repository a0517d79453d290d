// Viewer reads of the command layer, under the view result convention:
// the abort flag and error word are cleared on entry, and the result ends
// in both result words.
#include "engine/command/zkcommand.h"

namespace {

int32_t finish(ViewerRecord* viewer, int32_t code) {
  if (viewer->abort_flag == 1) code = ZK_ERR_ABORTED;
  viewer->abort_status = code;
  viewer->last_result = code;
  return code;
}

}  // namespace

int32_t cmd_viewer_get_status_word(ZkEngineContext*, ViewerRecord* viewer, int32_t* out) {
  if (!viewer || (viewer->type != 2 && viewer->type != 3)) return ZK_ERR_WRONG_TYPE;
  viewer->abort_flag = 0;
  viewer->abort_status = 0;
  if (!out) return finish(viewer, ZK_ERR_ARGUMENT);
  *out = viewer->status_word;
  return finish(viewer, ZK_OK);
}
