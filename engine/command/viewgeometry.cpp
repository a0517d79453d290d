// A new view geometry and new view settings for an open view (command
// 194): the settings go onto the document's style, and when the area or
// the layout changed the current item is composed again at the place it
// showed.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

constexpr uint8_t kTextFlowOps = 1;  // a text flow's operation kind

ContentObjectRecord* record_of(EngObj* object) {
  return static_cast<ContentObjectRecord*>(object->record);
}

// The book flow behind the item's running text flow; null for any other.
ObjFlow* book_flow_of(SectionItem* item) {
  auto* h = static_cast<ZkContentHeader*>(item->flow);
  if (!h || h->op_kind != kTextFlowOps || !(h->kind_flags & 0x01)) return nullptr;
  return reinterpret_cast<ZkFlowRecord*>(h)->book_flow;
}

// A flow divided into regions gets its regions again for the new area or
// direction: the old boxes were sized for the old page.
int32_t rebuild_regions(ZkEngineContext* ctx, SectionItem* item, bool changed) {
  ObjFlow* f = book_flow_of(item);
  if (!f) return ZK_OK;
  if (changed && f->regions) {
    if (int r = obj_regions_build(ctx, f); r != ZK_OK) return r;
  }
  if (f->region_table) return obj_regions_layout(ctx, f);
  return ZK_OK;
}

bool same_area(const SectionItem* item, const ViewGeometry* g) {
  return item->x == g->values[7] && item->y == g->values[8] && item->width == g->values[10] &&
         item->height == g->values[11];
}

// Composes the current item again for the style's writing direction and
// shows the place it showed before. The flow's lines are dropped when the
// area, the item's margins or the direction changed: lines composed for the
// open's small frame or for the other direction's measure would otherwise be
// shown again (and a markup flow's text model depends on the direction: a
// ruby is inline in horizontal writing, beside its base in vertical).
// The page shown holds the place; it starts at the line holding it.
int32_t relayout(ZkEngineContext* ctx, ViewerRecord* v, SectionItem* item, bool turned, bool resized) {
  DocumentRecord* d = v->document;
  EngineValueRecord place{};
  place.type = 130;
  if (int32_t r = cmd_view_current_value(ctx, v, &place); r != ZK_OK) return r;
  // Still on the page the last turn gave: the reader's place is the one that
  // turn kept, which lies on this page after the page's start.
  if (turned && place.first == v->turn_place[0] && place.third >= 0 && place.third == v->turn_place[1])
    place.third = v->turn_place[2];
  if (d->style && d->style->direction >= 0 && d->style->direction < 10)
    d->writing_mode = static_cast<uint16_t>(d->style->direction);
  // The document's own base size follows the new character size and direction.
  if (d->owns_base_size && d->base_size && d->style) {
    d->base_size->size = d->style->size_code;
    d->base_size->direction_flags = static_cast<uint8_t>(d->style->direction & 1);
  }
  // The item's margins follow the style's page margins (a new margin block);
  // new margins change the lines' measure as a new area does.
  int16_t margins[4];
  std::copy(std::begin(item->margins), std::end(item->margins), margins);
  if (d->style && doc_item_margins_update(ctx, item) != ZK_OK) return ZK_ERR_GENERAL;
  const bool remargined = !std::equal(std::begin(margins), std::end(margins), std::begin(item->margins));
  if (item->flow && (turned || resized || remargined)) {
    if (int r = flow_op_unload(ctx, static_cast<ZkContentHeader*>(item->flow), item); r != ZK_OK) return r;
  }
  if (int r = obj_flow_prepare(ctx, d, item->flow); r != ZK_OK) return r;
  // The place is shown again without painting: the host draws the page
  // when it asks for it.
  uint8_t mask = 255;
  if (int32_t r = cmd_doc_get_draw_mask(ctx, v, &mask); r != ZK_OK) return r;
  if (int32_t r = cmd_doc_set_draw_mask(ctx, v, static_cast<uint8_t>(mask & ~1u)); r != ZK_OK) return r;
  int32_t shown = cmd_view_goto_value_0(ctx, v, &place);
  if (int32_t r = cmd_doc_set_draw_mask(ctx, v, mask); r != ZK_OK && shown == ZK_OK) shown = r;
  if (shown != ZK_OK) return shown;
  if (int32_t r = cmd_view_refresh_item(ctx, v, 0); r != ZK_OK) return r;
  // Another new measure (an area, margins, a size) composes other lines:
  // the kept place is forgotten.
  v->turn_place[0] = v->saved_position[0];
  v->turn_place[1] = turned ? v->saved_position[2] : -1;
  v->turn_place[2] = turned ? place.third : -1;
  return ZK_OK;
}

int32_t set_geometry(ZkEngineContext* ctx, ViewerRecord* v, const ViewGeometry* g, ViewSettingsRecord* request) {
  if (!g || g->type != 6) return ZK_ERR_ARGUMENT;
  DocumentRecord* d = v->document;
  SectionItem* item = zkcmd::current_item(v);
  if (!item || !d->style) return ZK_ERR_GENERAL;
  bool area_changed = !same_area(item, g);
  if (area_changed) {
    if (int r = obj_item_set_geometry(ctx, item, g->values); r != ZK_OK) return r;
  }
  int32_t layout_changed = 0, direction_changed = 0;
  const uint16_t size_before = d->style->size_code;
  const int32_t spacing_before = d->style->spacing[0];
  if (request) {
    if (int32_t r = cmd_apply_settings_request(ctx, d, d->style, request, &layout_changed, &direction_changed);
        r != ZK_OK)
      return r;
  }
  // New settings give a plain flow's lines another measure (a character
  // size, spacing): they are composed again as for a new area, not shown
  // again at the old size. A turn composes them again in relayout.
  const bool remeasured = d->style->size_code != size_before || d->style->spacing[0] != spacing_before;
  if (d->content_kind == 2 && ((layout_changed && !direction_changed) || remeasured)) area_changed = true;
  if (area_changed || item->needs_relayout == 1 || layout_changed || direction_changed) {
    item->needs_relayout = 0;
    if (int32_t r = rebuild_regions(ctx, item, area_changed || direction_changed); r != ZK_OK) return r;
    if (int32_t r = relayout(ctx, v, item, direction_changed != 0, area_changed); r != ZK_OK) return r;
    // The host hears of the regions the new area gave.
    ObjFlow* f = book_flow_of(item);
    return f && f->region_table ? obj_regions_finish(ctx, f) : ZK_OK;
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

namespace {

// The document style's settings back into the view-settings record, the
// reverse of the settings request's rows; the record's change mask stays
// clear, since nothing is to be applied.
int32_t style_read(ZkEngineContext* ctx, ViewerRecord* v, ViewSettingsRecord* out) {
  const DocumentStyle* s = v->document ? v->document->style : nullptr;
  if (!s) return ZK_ERR_GENERAL;
  const int32_t direction = (s->host_set & 0x04) ? (s->host_direction & 1) : (s->direction & 1);
  uint16_t flags = static_cast<uint16_t>(out->layout_flags & ~0x9u);
  // Bit 0 is the vertical switch; the style's bit is set for horizontal.
  if (!direction) flags |= 0x1;
  if (s->progression == 16) flags |= 0x8;
  out->layout_flags = flags;
  out->word_a = s->level_a;
  out->word_b = s->level_b;
  out->word_c = s->level_c;
  out->word_d = s->size_code;
  auto colour = [](TypedRecord70& to, const uint8_t* from) { to.r = from[0], to.g = from[1], to.b = from[2]; };
  colour(out->text_colour, s->colour_1);
  colour(out->back_colour, s->colour_2);
  colour(out->third_colour, s->colour_3);
  if (s->face_name && cmd_vs_set_font_name(ctx, out, s->face_name) != ZK_OK) return ZK_ERR_GENERAL;
  out->switch_e = s->layout_mode == 2 ? 1 : s->layout_mode;
  out->rate = s->spacing[0];
  out->switch_c = s->value_d;
  out->switch_a = s->switch_e ? 1 : 0;
  out->switch_b = s->switch_f ? 1 : 0;
  out->mode3 = s->value_g;
  out->byte_value = s->alignment;
  out->switch_d = s->switch_h;
  out->word_l = s->value_i;
  out->count_unset = s->limit[0] == 0x7fff ? 1 : 0;
  out->count = (s->limit[0] & 0x4000) ? static_cast<uint16_t>(s->limit[0] & 0x3f) : 0;
  out->count_flag = s->switch_j[0];
  out->switch_f = s->value_k;
  std::memset(out->change_mask, 0, sizeof out->change_mask);
  return ZK_OK;
}

}  // namespace

int32_t cmd_view_style_read(ZkEngineContext* ctx, ViewerRecord* viewer, ViewSettingsRecord* out) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!out || (out->type != 8 && out->type != 9)) return ZK_ERR_ARGUMENT;
    return style_read(ctx, viewer, out);
  });
}

int32_t cmd_view_props_get(EngObj* object, void* argument) {
  auto* r = static_cast<ReqViewSettings*>(argument);
  if (!r) return ZK_ERR_NULL_ARGUMENT;
  ContentObjectRecord* record = record_of(object);
  if (record->kind != 1 && record->kind != 6 && record->kind != 11) return ZK_ERR_REFUSED;
  if (!record->frame || !record->viewer || !record->style) return ZK_ERR_VIEW_FRAME;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* v = record->viewer;
  ViewSettingsRecord* s = record->style;
  if (cmd_view_geometry_read(ctx, v, record->frame) != ZK_OK || cmd_view_style_read(ctx, v, s) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  const uint16_t layout = cmd_vs_get_layout_flags(ctx, s);
  const uint8_t a = cmd_vs_get_switch_a(ctx, s), b = cmd_vs_get_switch_b(ctx, s);
  const uint16_t* name = cmd_vs_get_font_name(ctx, s);
  if (layout == 0xFFFF || a > 1 || b > 1) return ZK_ERR_STEP_FAILED;
  uint32_t name_length = 0;
  while (name && name_length < 256 && name[name_length]) ++name_length;
  if (name_length > 254) return ZK_ERR_STEP_FAILED;
  r->switch_2 = layout & 0x1;
  r->switch_8 = (layout >> 3) & 0x1;
  r->value_after_40 = (layout >> 1) & 0x1;
  r->first_size = cmd_vs_get_word_d(ctx, s);
  const uint16_t flow_class = cmd_view_flow_class(ctx, v);
  if (flow_class == 0 || flow_class == 1 || flow_class == 4) r->second_size = v->option16b;
  const uint16_t mode = cmd_vs_get_mode3(ctx, s);
  if (mode <= 2) r->direction_code = static_cast<uint8_t>(mode);
  r->switch_20 = cmd_vs_get_switch_d(ctx, s) == 1 ? 1 : 0;
  r->switch_40 = cmd_vs_get_switch_e(ctx, s) == 1 ? 1 : 0;
  r->switch_400 = cmd_vs_get_switch_c(ctx, s) == 1 ? 1 : 0;
  r->first_spacing = cmd_vs_get_word_a(ctx, s);
  r->second_spacing = cmd_vs_get_word_b(ctx, s);
  r->alignment = cmd_vs_get_word_c(ctx, s);
  auto colour = [&](auto get, ReqColour& c) { return get(ctx, s, &c.red, &c.green, &c.blue) == ZK_OK; };
  if (!colour(cmd_vs_get_text_colour, r->first_colour) || !colour(cmd_vs_get_back_colour, r->second_colour) ||
      !colour(cmd_vs_get_third_colour, r->third_colour))
    return ZK_ERR_STEP_FAILED;
  r->percentage = cmd_vs_get_rate(ctx, s) / 10;
  if (name) {
    std::fill(std::begin(r->style_name), std::end(r->style_name), uint16_t{0});
    std::copy_n(name, name_length, r->style_name);
  }
  r->switch_4000 = a == 1 ? 1 : 0;
  r->switch_40000 = b == 1 ? 1 : 0;
  // An unset count is an answer (-1), not a failure: the getter refuses it.
  if (cmd_vs_get_count_unset(ctx, s) == 1) {
    r->count = 0xFFFF;
  } else {
    uint16_t count = 0;
    if (cmd_vs_get_count(ctx, s, &count) != ZK_OK) return ZK_ERR_STEP_FAILED;
    r->count = count;
  }
  r->count_value = cmd_vs_get_count_flag(ctx, s) == 1 ? 1 : 0;
  r->switch_400000 = cmd_vs_get_switch_f(ctx, s) != 0 ? 1 : 0;
  r->switch_8000000 = cmd_vs_get_switch_g(ctx, s) != 0 ? 1 : 0;
  return ZK_OK;
}

int32_t cmd_view_rect_set(EngObj* object, void* argument) {
  const auto* rect = static_cast<const ReqRect*>(argument);
  if (!rect || cmd_rect_check(rect) != ZK_OK) return ZK_ERR_NULL_ARGUMENT;
  ContentObjectRecord* record = record_of(object);
  // An open selection of the object kind does not outlive its frame: it is
  // given up and the page takes the new frame.
  if (record->kind == 6) {
    if (!record->viewer || (record->selection &&
                            cmd_selection_cancel(object->context, record->selection, record->viewer) != ZK_OK))
      return ZK_ERR_STEP_FAILED;
    record->kind = 1;
  }
  // The jump list and the panel are shown again in the new frame: the
  // list's place is kept, the drawing held back until they are.
  const uint8_t kind = record->kind;
  int32_t first = 0, last = 0, current = 0, count = 0;
  uint8_t mask = 255;
  if (kind == 3 || kind == 4) {
    ZkEngineContext* ctx = object->context;
    if (!record->viewer) return ZK_ERR_STEP_FAILED;
    if (kind == 3 && cmd_list_get_state(object, &first, &last, &current, &count) != ZK_OK) return ZK_ERR_STEP_FAILED;
    if (cmd_doc_get_draw_mask(ctx, record->viewer, &mask) != ZK_OK) mask = 255;
    if (cmd_doc_set_draw_mask(ctx, record->viewer, 0) != ZK_OK) return ZK_ERR_STEP_FAILED;
  }
  if (cmd_view_set_frame(object, record->frame, rect->x, rect->y, rect->width, rect->height) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  record->saved_rect[0] = rect->x;
  record->saved_rect[1] = rect->y;
  record->saved_rect[2] = rect->width;
  record->saved_rect[3] = rect->height;
  // Only creation type 0 has a frame step: the view takes the new frame.
  if (object->creation_type != 0 || !record->viewer) return ZK_ERR_VIEW_FRAME;
  if (cmd_view_set_geometry(object->context, record->viewer, record->frame, nullptr) != ZK_OK)
    return ZK_ERR_VIEW_FRAME;
  if (kind == 4) {
    if (cmd_panel_leave_256(object) != ZK_OK || cmd_doc_set_draw_mask(object->context, record->viewer, mask) != ZK_OK)
      return ZK_ERR_STEP_FAILED;
    if (cmd_panel_show(object, nullptr, record->panel_mode) != ZK_OK) return ZK_ERR_STEP_FAILED;
  }
  if (kind == 3) {
    if (cmd_jump_list_leave_256(object) != ZK_OK ||
        cmd_doc_set_draw_mask(object->context, record->viewer, mask) != ZK_OK)
      return ZK_ERR_STEP_FAILED;
    if (cmd_jump_list_reopen(object, first, current) != ZK_OK) return ZK_ERR_STEP_FAILED;
  }
  // The overlay shown again is drawn into the page at the new frame.
  if ((kind == 3 || kind == 4) && cmd_view_update(object->context, record->viewer) != ZK_OK) return ZK_ERR_STEP_FAILED;
  return ZK_OK;
}
