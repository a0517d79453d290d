// Small commands on a view record and their shared result convention.
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

using zkcmd::is_view;

// A null callback is stored like any other and replaces the previous one. This bypasses
// cmd_view_run, so abort_status keeps its earlier value.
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
  // Returned directly, so this error is not recorded in last_result, unlike one from a step under
  // cmd_view_run.
  if (!out) return ZK_ERR_ARGUMENT;
  *out = reinterpret_cast<PageStateNotifier>(viewer->page_state_callback);
  return ZK_OK;
}

// Clears the abort flag and last_result, runs op once, then settles one result into last_result
// and abort_status. Op may record a more exact error in last_result while it runs.
int32_t cmd_view_run(ViewerRecord* viewer, int32_t (*op)(void* data), void* data) {
  if (!is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  viewer->abort_flag = 0;
  viewer->last_result = 0;
  int32_t r = op(data);
  // A step that answers 0 after recording an error has failed.
  if (r == ZK_OK && viewer->last_result != 0) r = ZK_ERR_GENERAL;
  // ZK_ERR_GENERAL and 254 only say that something failed, so an error the step recorded takes
  // their place. A step that records -7 and returns 0 becomes ZK_ERR_GENERAL above, and -7 is
  // stored and returned.
  if (r != ZK_ERR_GENERAL && r != 254) {
    viewer->last_result = r;
    viewer->abort_status = r;
  } else if (viewer->last_result != 0) {
    r = viewer->last_result;
    viewer->abort_status = r;
  } else {
    viewer->last_result = viewer->abort_status = r = ZK_ERR_GENERAL;
  }
  // These two lines change only what the caller gets; the stored words keep r.
  if (viewer->abort_flag == 1) return ZK_ERR_ABORTED;
  return r == ZK_ERR_ABORTED ? ZK_OK : r;
}

namespace {

// cmd_view_run over a callable.
template <typename Op>
int32_t view_op(ViewerRecord* viewer, Op op) {
  // A lambda without captures converts to the plain function pointer, and op travels through data.
  // Its address stays valid because cmd_view_run calls it before returning.
  return cmd_view_run(viewer, [](void* data) { return (*static_cast<Op*>(data))(); }, &op);
}

}  // namespace

int32_t cmd_view_get_pair(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* a, int32_t* b) {
  return view_op(viewer, [&]() -> int32_t {
    if (!a || !b) return ZK_ERR_ARGUMENT;
    *a = *b = 0;
    return obj_type_op_pair(ctx, viewer->document, a, b);
  });
}

int32_t cmd_view_part_command(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t code, void* argument) {
  return view_op(viewer, [&]() -> int32_t {
    if (!argument) return ZK_ERR_GENERAL;
    // The item comes from the context; the view's document only decides whether it is asked for.
    SectionItem* item = viewer->document ? eng_current_item(ctx) : nullptr;
    if (!item) return ZK_ERR_GENERAL;
    return eng_item_part_command(ctx, item, code, argument);
  });
}

int32_t cmd_view_doc_flag(ZkEngineContext*, ViewerRecord* viewer, int32_t* out) {
  return view_op(viewer, [&]() -> int32_t {
    if (!out) return ZK_ERR_GENERAL;
    *out = viewer->document && viewer->document->kind == 1 ? 1 : 0;
    return ZK_OK;
  });
}

int32_t cmd_view_db_part_type2(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out) {
  return view_op(viewer, [&]() -> int32_t {
    if (!out) return ZK_ERR_GENERAL;
    *out = 0;
    int32_t flag = 0;
    // A failed query still answers 0 with ZK_OK, unless it recorded an error in last_result, which
    // cmd_view_run turns into a failure.
    if (viewer->document && bvf_db_part_is_type2(ctx, viewer->document, &flag) == ZK_OK) *out = flag;
    return ZK_OK;
  });
}
