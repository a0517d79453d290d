// The view record check shared by the view-level operations: a viewer
// record of type 2 or 3.
#pragma once

#include "engine/command/zkcommand.h"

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

}  // namespace zkcmd
