// A new view geometry and new view settings for an open view (command
// 194): the settings go onto the document's style, and when the area or
// the layout changed the current item is composed again at the place it
// showed.
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

ContentObjectRecord* record_of(EngObj* object) {
  return static_cast<ContentObjectRecord*>(object->record);
}

bool same_area(const SectionItem* item, const ViewGeometry* g) {
  return item->x == g->values[7] && item->y == g->values[8] && item->width == g->values[10] &&
         item->height == g->values[11];
}

// Composes the current item again for the style's writing direction and
// shows the place it showed before.
int32_t relayout(ZkEngineContext* ctx, ViewerRecord* v, SectionItem* item) {
  DocumentRecord* d = v->document;
  EngineValueRecord place{};
  place.type = 130;
  if (int32_t r = cmd_view_current_value(ctx, v, &place); r != ZK_OK) return r;
  if (d->style && d->style->direction >= 0 && d->style->direction < 10)
    d->writing_mode = static_cast<uint16_t>(d->style->direction);
  if (int r = obj_flow_prepare(ctx, d, item->flow); r != ZK_OK) return r;
  if (int32_t r = cmd_view_goto_value_0(ctx, v, &place); r != ZK_OK) return r;
  return cmd_view_refresh_item(ctx, v, 0);
}

int32_t set_geometry(ZkEngineContext* ctx, ViewerRecord* v, const ViewGeometry* g, ViewSettingsRecord* request) {
  if (!g || g->type != 6) return ZK_ERR_ARGUMENT;
  DocumentRecord* d = v->document;
  SectionItem* item = zkcmd::current_item(v);
  if (!item || !d->style) return ZK_ERR_GENERAL;
  const bool area_changed = !same_area(item, g);
  if (area_changed) {
    if (int r = obj_item_set_geometry(ctx, item, g->values); r != ZK_OK) return r;
  }
  int32_t layout_changed = 0, direction_changed = 0;
  if (request) {
    if (int32_t r = cmd_apply_settings_request(ctx, d, d->style, request, &layout_changed, &direction_changed);
        r != ZK_OK)
      return r;
  }
  if (area_changed || item->needs_relayout == 1 || layout_changed || direction_changed) {
    item->needs_relayout = 0;
    return relayout(ctx, v, item);
  }
  return cmd_view_update(ctx, v);
}

}  // namespace

int32_t cmd_view_set_geometry(ZkEngineContext* ctx, ViewerRecord* viewer, const ViewGeometry* geometry,
                              ViewSettingsRecord* request) {
  return zkcmd::run_on_view(viewer, [&] { return set_geometry(ctx, viewer, geometry, request); });
}

int32_t cmd_settings_layout_step(EngObj* object, ViewGeometry* geometry, ViewSettingsRecord* style) {
  if (!geometry || !style) return ZK_ERR_GENERAL;
  ViewerRecord* v = record_of(object)->viewer;
  return cmd_view_set_geometry(object->context, v, geometry, style) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

int32_t cmd_view_settings_set_1(EngObj* object, ReqViewSettings* settings) {
  if (cmd_view_settings_check(settings) != ZK_OK) return ZK_ERR_NULL_ARGUMENT;
  if (settings->flags == 0) return ZK_OK;
  ContentObjectRecord* record = record_of(object);
  if (!record->frame || !record->viewer || !record->style) return ZK_ERR_VIEW_FRAME;
  if (object->creation_type == 5) return ZK_ERR_STEP_FAILED;
  if (!settings->view_rect && cmd_view_geometry_read(object->context, record->viewer, record->frame) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  if (cmd_apply_view_settings(object, settings, record->style) != ZK_OK) return ZK_ERR_STEP_FAILED;
  // Only creation type 0 lays the view out again.
  if (object->creation_type != 0) return ZK_ERR_STEP_FAILED;
  return cmd_settings_layout_step(object, record->frame, record->style);
}

int32_t cmd_obj_settings_set_6(EngObj* object, ReqViewSettings* settings) {
  if (cmd_view_settings_check(settings) != ZK_OK) return ZK_ERR_NULL_ARGUMENT;
  if (settings->flags == 0) return ZK_OK;
  ContentObjectRecord* record = record_of(object);
  if (!record->frame || !record->viewer || !record->style) return ZK_ERR_VIEW_FRAME;
  ZkEngineContext* ctx = object->context;
  if (cmd_view_geometry_read(ctx, record->viewer, record->frame) != ZK_OK ||
      cmd_apply_view_settings(object, settings, record->style) != ZK_OK ||
      cmd_view_set_geometry(ctx, record->viewer, record->frame, record->style) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  return ZK_OK;
}

int32_t cmd_view_settings_set(EngObj* object, void* argument) {
  auto* settings = static_cast<ReqViewSettings*>(argument);
  if (!settings) return ZK_ERR_NULL_ARGUMENT;
  ContentObjectRecord* record = record_of(object);
  if (record->kind != 1 && record->kind != 6) return ZK_ERR_REFUSED;
  if (const ReqRect* r = settings->view_rect) {
    if (cmd_rect_check(r) != ZK_OK) return ZK_ERR_NULL_ARGUMENT;
    if (cmd_view_set_frame(object, record->frame, r->x, r->y, r->width, r->height) != ZK_OK)
      return ZK_ERR_STEP_FAILED;
    record->saved_rect[0] = r->x;
    record->saved_rect[1] = r->y;
    record->saved_rect[2] = r->width;
    record->saved_rect[3] = r->height;
  }
  return record->kind == 6 ? cmd_obj_settings_set_6(object, settings) : cmd_view_settings_set_1(object, settings);
}
