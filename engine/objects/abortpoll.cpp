// The abort poll every long walk asks before each element. Kept alone in
// its file: tools that stand in for it link their own.
#include <atomic>

#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"

int obj_viewer_busy_check(ZkEngineContext* ctx) {
  ViewerRecord* viewer = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  if (!viewer) return 1;
  // The host may ask for the stop from another thread.
  if (std::atomic_ref<int32_t>(viewer->stop_request).load(std::memory_order_acquire) != 1) return 0;
  if (viewer->abort_status == ZK_OK) viewer->abort_status = ZK_ERR_ABORTED;
  viewer->abort_flag = 1;
  return 1;
}
