// Small commands on a view record and their shared result convention.
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"

using zkcmd::is_view;

int32_t cmd_view_set_callback(ZkEngineContext*, ViewerRecord* viewer, PageStateNotifier callback) {
  if (!is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  viewer->abort_flag = 0;
  viewer->last_result = 0;
  viewer->page_state_callback = reinterpret_cast<void*>(callback);
  return ZK_OK;
}

int32_t cmd_view_get_callback(ZkEngineContext*, ViewerRecord* viewer, PageStateNotifier* out) {
  if (!is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  viewer->abort_flag = 0;
  viewer->last_result = 0;
  if (!out) return ZK_ERR_ARGUMENT;
  *out = reinterpret_cast<PageStateNotifier>(viewer->page_state_callback);
  return ZK_OK;
}

int32_t cmd_view_run(ViewerRecord* viewer, int32_t (*op)(void* data), void* data) {
  if (!is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  viewer->abort_flag = 0;
  viewer->last_result = 0;
  int32_t r = op(data);
  // A step that answers 0 after recording an error has failed.
  if (r == ZK_OK && viewer->last_result != 0) r = ZK_ERR_GENERAL;
  if (r != ZK_ERR_GENERAL && r != 254) {
    viewer->last_result = r;
    viewer->abort_status = r;
  } else if (viewer->last_result != 0) {
    r = viewer->last_result;
    viewer->abort_status = r;
  } else {
    viewer->last_result = viewer->abort_status = r = ZK_ERR_GENERAL;
  }
  if (viewer->abort_flag == 1) return ZK_ERR_ABORTED;
  return r == ZK_ERR_ABORTED ? ZK_OK : r;
}
