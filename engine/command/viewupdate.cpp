// The view update: the current item composed again for the settings and
// geometry it has now, and command 19, which runs it per content kind.
#include <algorithm>
#include <iterator>

#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

// The state bits of an item that is moving: it is left alone meanwhile.
constexpr uint16_t kMoving = 0x27;

int32_t update(ZkEngineContext* ctx, ViewerRecord* v) {
  DocumentRecord* d = v->document;
  SectionItem* item = zkcmd::current_item(v);
  if (!ctx || obj_viewer_busy_check(ctx) || !item) return ZK_ERR_GENERAL;
  if (d->update_pending != 1 && (item->move_flags & kMoving) && d->redo_flag != 1) return ZK_OK;
  // Database-backed content lays itself out again.
  if (d->kind == 1) return cmd_view_refresh_item(ctx, v, 0);
  auto* flow = static_cast<ZkContentHeader*>(item->flow);
  if (!flow || !d->style) return ZK_ERR_GENERAL;
  const int16_t direction_before = d->style->direction;
  if (flow->kind_flags & 0x01) {
    reinterpret_cast<ZkFlowRecord*>(flow)->background_state = 7;
    // The flow's own direction, else the book's, else the host's.
    int16_t code = 0;
    if (obj_text_direction_code(ctx, flow, d, &code) != ZK_OK) return ZK_ERR_GENERAL;
    d->style->direction = code;
  }
  int16_t margins[4];
  std::copy(std::begin(item->margins), std::end(item->margins), margins);
  if (int r = doc_item_apply_geometry(ctx, item); r != ZK_OK) return r;
  if (flow->kind_flags & 0x08) {
    uint8_t state = 0;
    int32_t changed = 0;
    if (int r = obj_page_state_query(d, &state, &changed); r != ZK_OK) return r;
    if (state == 2 && !changed && item->object_mode != 1) return ZK_OK;
    if (d->redo_flag == 1) {
      // The content type refreshes its page itself.
      const int r = flow_op_recompose(ctx, flow, d, 32);
      d->redo_flag = 0;
      return r;
    }
  }
  const bool turned = d->style->direction != direction_before ||
                      !std::equal(std::begin(margins), std::end(margins), std::begin(item->margins));
  const auto direction = static_cast<uint32_t>(static_cast<uint16_t>(d->style->direction));
  // The page is laid out, not painted: the host draws it when it asks.
  uint8_t mask = 255;
  if (int32_t r = cmd_doc_get_draw_mask(ctx, v, &mask); r != ZK_OK) return r;
  if (int32_t r = cmd_doc_set_draw_mask(ctx, v, static_cast<uint8_t>(mask & ~1u)); r != ZK_OK) return r;
  int32_t r = obj_compose_page(ctx, item, direction, turned ? 1 : 0);
  if (r == ZK_OK) r = cmd_view_refresh_item(ctx, v, 0);
  if (int32_t back = cmd_doc_set_draw_mask(ctx, v, mask); back != ZK_OK && r == ZK_OK) r = back;
  return r;
}

ContentObjectRecord* record_of(EngObj* object) { return static_cast<ContentObjectRecord*>(object->record); }

// Kinds 1, 2, 6 to 11 and 13 update their view.
constexpr uint32_t kUpdating = 0x2FC6;

}  // namespace

int32_t cmd_view_update(ZkEngineContext* ctx, ViewerRecord* viewer) {
  return zkcmd::run_on_view(viewer, [&] { return update(ctx, viewer); });
}

int32_t cmd_update_view(EngObj* object) {
  ContentObjectRecord* r = record_of(object);
  const uint8_t kind = r->kind;
  if (kind < 32 && (kUpdating >> kind) & 1)
    return cmd_view_update(object->context, r->viewer) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
  if (kind == 3) {
    // The list composed again from its first shown entry, on its entry.
    int32_t first = 0, last = 0, current = 0, count = 0;
    if (cmd_list_get_state(object, &first, &last, &current, &count) != ZK_OK ||
        cmd_list_compose(object, first) != ZK_OK || cmd_list_set_current(object, current) != ZK_OK)
      return ZK_ERR_STEP_FAILED;
    return ZK_OK;
  }
  if (kind == 4)
    return cmd_panel_redraw(object->context, r->viewer, r->panel) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
  return ZK_ERR_REFUSED;
}
