// The view record check shared by the view-level operations: a viewer
// record of type 2 or 3.
#pragma once

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"

namespace zkcmd {

inline bool is_view(const ViewerRecord* v) { return v && (v->type == 2 || v->type == 3); }

// The context's current viewer when it is a view record, else null.
inline ViewerRecord* current_view(ZkEngineContext* ctx) {
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  return is_view(v) ? v : nullptr;
}

// cmd_view_run over a callable.
template <class F>
int32_t run_on_view(ViewerRecord* viewer, F step) {
  return cmd_view_run(viewer, [](void* data) -> int32_t { return (*static_cast<F*>(data))(); }, &step);
}

// The view result convention of the view-level operations: the abort flag
// and error word are cleared before the step; after it, a 0 with an error
// recorded meanwhile has failed, -255 (or 254) takes the error word (or
// stores -255), any other result is stored; an abort gives -253 and a
// -253 without one 0.
inline void view_begin(ViewerRecord* v) {
  v->abort_flag = 0;
  v->abort_status = 0;
}

inline int32_t view_result(ViewerRecord* v, int32_t r) {
  if (r == ZK_OK && v->abort_status != 0) r = ZK_ERR_GENERAL;
  if (r == ZK_ERR_GENERAL || r == 254) {
    if (v->abort_status != 0) {
      r = v->abort_status;
    } else {
      r = ZK_ERR_GENERAL;
      v->abort_status = v->last_result = r;
    }
  } else {
    v->abort_status = v->last_result = r;
  }
  if (v->abort_flag == 1) return ZK_ERR_ABORTED;
  return r == ZK_ERR_ABORTED ? ZK_OK : r;
}

// The current item of the view's document, or null.
inline SectionItem* current_item(const ViewerRecord* v) {
  DocumentRecord* d = v ? v->document : nullptr;
  return d && d->items && d->current_index >= 0 && d->current_index < d->item_count ? d->items[d->current_index]
                                                                                     : nullptr;
}

}  // namespace zkcmd
