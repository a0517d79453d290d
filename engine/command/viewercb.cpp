// The viewer's side of the base's callbacks: the status check of a decode
// input and the two handlers the base forwards viewer records to.
#include "engine/command/viewcheck.h"
#include "engine/command/openservices.h"
#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

using zkcmd::is_view;

int32_t cmd_status_check(ZkEngineContext*, ViewerRecord* viewer, void*) {
  if (!is_view(viewer)) return -254;
  // A stop the host asked for ends what the input belongs to.
  return viewer->stop_request == 1 ? ZK_ERR_ABORTED : ZK_OK;
}

int32_t cmd_set_stop_request(ZkEngineContext*, ViewerRecord* viewer, int32_t value) {
  if (!is_view(viewer)) return -254;
  viewer->stop_request = value;
  viewer->abort_flag = 0;
  viewer->abort_status = 0;
  return ZK_OK;
}

int32_t cmd_page_width(ZkEngineContext*, const DocumentRecord* document) {
  const SectionItem* item = document && document->items && document->current_index >= 0 &&
                                    document->current_index < document->item_count
                                ? document->items[document->current_index]
                                : nullptr;
  if (!item) return 0;
  const uint32_t mode = document->writing_mode < 10 ? document->writing_mode : 0;
  return item->page_sizes[mode];
}

// Neither record asks the viewer for more than the view result: the record
// is accepted and the result stored as every view operation stores it.
int cmd_viewer_record_handler(ZkEngineContext*, ViewerRecord* viewer, void* record) {
  if (!is_view(viewer)) return -254;
  zkcmd::view_begin(viewer);
  return zkcmd::view_result(viewer, record ? ZK_OK : ZK_ERR_ARGUMENT);
}

int cmd_viewer_style_handler(ZkEngineContext* ctx, ViewerRecord* viewer, void* record, int32_t) {
  return cmd_viewer_record_handler(ctx, viewer, record);
}
