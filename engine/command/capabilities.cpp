// Small reads of what the current view offers, for the page keys.
#include "engine/base/zkbase.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

using zkcmd::run_on_view;

namespace {

bool has_item(const DocumentRecord* d) {
  return d && d->items && d->current_index >= 0 && d->current_index < d->item_count &&
         d->items[d->current_index];
}

// A read of the view's document into out under the view convention.
template <class T, class F>
int32_t read(ViewerRecord* viewer, T* out, F get) {
  return run_on_view(viewer, [&]() -> int32_t {
    if (!out) return ZK_ERR_ARGUMENT;
    if (!has_item(viewer->document)) return ZK_ERR_GENERAL;
    return get(viewer->document);
  });
}

template <class F>
int32_t flags(ViewerRecord* viewer, uint16_t* out, F get) {
  if (out) *out = 0;
  return read(viewer, out, get);
}

}  // namespace

int32_t cmd_view_position_percent(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t* out) {
  return read(viewer, out, [&](DocumentRecord* d) -> int32_t {
    if (obj_viewer_busy_check(ctx)) return ZK_ERR_GENERAL;
    uint16_t percent = 0;
    int32_t r = obj_position_percent(ctx, d, &percent);
    if (r == ZK_OK) *out = static_cast<int16_t>(percent);
    return r;
  });
}

int32_t cmd_view_step_flags(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t* out) {
  return flags(viewer, out, [&](DocumentRecord* d) { return obj_page_step_flags(ctx, d, out); });
}

int32_t cmd_view_edge_flags(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t* out) {
  return flags(viewer, out, [&](DocumentRecord* d) { return obj_page_edge_flags(ctx, d, out); });
}

int32_t cmd_view_direction_code(ZkEngineContext*, ViewerRecord* viewer, int16_t* out) {
  return read(viewer, out, [&](DocumentRecord* d) -> int32_t {
    if (!d->style) return ZK_ERR_GENERAL;
    int16_t f = d->style->direction;
    int16_t code = !(f & 0xE) ? 1 : (f & 0x4) ? 3 : (f & 0x2) ? 7 : 5;
    *out = static_cast<int16_t>(code - ((f & 0x1) ? 1 : 0));
    return ZK_OK;
  });
}

int32_t cmd_view_item_tag_flag(ZkEngineContext*, ViewerRecord* viewer, int32_t* out) {
  return read(viewer, out, [&](DocumentRecord* d) { return doc_item_tag_bit1(d, out); });
}

int32_t cmd_view_key_input_flag(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out) {
  return read(viewer, out, [&](DocumentRecord* d) -> int32_t {
    int32_t r = doc_item_tag_bit1(d, out);
    if (r != ZK_OK || *out != 1) return r;
    auto* flow = static_cast<const ZkContentHeader*>(d->items[d->current_index]->flow);
    return doc_flow_key_input_active(ctx, flow, out);
  });
}

int32_t cmd_view_progress_values(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t out[3]) {
  return read(viewer, out, [&](DocumentRecord* d) -> int32_t {
    ProgressRecord p{};
    int32_t r = obj_progress_get(ctx, d, &p, nullptr);
    if (r != ZK_OK) return r;
    out[0] = p.position;
    out[1] = p.length;
    out[2] = p.total;
    return ZK_OK;
  });
}

// The progress read takes no selector: both forms read the same record.
int32_t cmd_view_progress_values_0(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t out[3]) {
  return cmd_view_progress_values(ctx, viewer, out);
}
