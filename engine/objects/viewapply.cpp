// The host's view settings record turned into the document's settings:
// every value is kept as the host's, and the book's own value wins where
// the book fixes that setting (the style setters decide that). A change
// that moves the text recomposes the shown page at the same character.
#include <cstring>

#include "engine/objects/flowaccess.h"

using namespace zkflow;

// Bit 0 is inverted and bits 1 and 2 together choose at most one further bit. An orientation of 5
// has bit 0 set and gives 5 & 6 = 4, so the code is 0x08; an orientation of 0 gives 1.
uint32_t obj_direction_code_from_setting(uint16_t orientation) {
  uint32_t code = (orientation & 1) ? 0 : 1;
  switch (orientation & 6) {
    case 6: code |= 0x02; break;
    case 4: code |= 0x08; break;
    case 2: code |= 0x04; break;
    default: break;
  }
  return code;
}

// `area` must hold four values in the order x, y, width, height. The full size is set to the same
// width and height, so the two agree after this call.
int obj_apply_view_area(ZkEngineContext*, SectionItem* item, const int16_t* area) {
  if (!item || !area) return ZK_ERR_GENERAL;
  item->x = area[0];
  item->y = area[1];
  item->width = area[2];
  item->height = area[3];
  item->full_size[0] = area[2];
  item->full_size[1] = area[3];
  return ZK_OK;
}

namespace {

// The shown search hit is marked again on the page composed anew.
int remark_hit(ZkEngineContext* ctx, const DocumentRecord* document) {
  const auto* s = static_cast<const SearchState*>(document->search_state);
  // No search, or no current hit within the ring, is no error: there is simply nothing to mark.
  if (!s || s->current < 0 || uint32_t(s->current) >= kSearchRingSize) return ZK_OK;
  const SearchRingEntry& e = s->ring[s->current];
  if (e.first < 0) return ZK_OK;
  const SearchHitPosition hit{e.flow_id, e.first, e.last};
  // Only a negative result counts as failure; zero or a positive one is success.
  return obj_search_mark_hit(ctx, &hit, 1) < 0 ? ZK_ERR_GENERAL : ZK_OK;
}

// The order matters: the character position and the view place are both read from the old lines,
// then the flows are unloaded, and only after the new composition is the view place resolved. Any
// failing step ends the work there, with the earlier steps already done.
int recompose(ZkEngineContext* ctx, DocumentRecord* document, SectionItem* item, ZkFlowRecord* f,
              TextPosition* view_place) {
  const LineRecord* first = line_of(f, item->first_line);
  // Without a first line, or with one whose text start is not positive, the page is shown from
  // position 0.
  const int32_t position = first && first->text_first > 0 ? first->text_first : 0;
  if (lay_textpos_from_flow(ctx, &item->view, f, view_place) != ZK_OK) return ZK_ERR_GENERAL;
  // The view page names runs of the lines about to go.
  if (eng_selection_reset(ctx, &item->view) != ZK_OK) return ZK_ERR_GENERAL;
  // Every flow of the item is composed anew for the new settings; the
  // current one's placement is cut from the page as it is now.
  for (int32_t i = 0; item->entries && i < item->entry_count; ++i) {
    auto* entry = static_cast<ZkContentHeader*>(item->entries[i].record);
    if (entry && entry->op_kind == kTextFlow && flow_op_unload(ctx, entry, item) != ZK_OK) return ZK_ERR_GENERAL;
  }
  // The loop may already have unloaded the current flow; this catches it when it still holds
  // composed state, for instance when it is not among the item's entries.
  if (f->comp_state && flow_op_unload(ctx, &f->header, item) != ZK_OK) return ZK_ERR_GENERAL;
  if (document->host_objects && lay_objects_release_all(ctx, document->host_objects) != ZK_OK) return ZK_ERR_GENERAL;
  if (obj_flow_compose_setup(ctx, document, &f->header) != ZK_OK) return ZK_ERR_GENERAL;
  f->background_state = 7;
  f->composed_state = 2;
  if (show_from_position(ctx, document, item, f, position) != ZK_OK) return ZK_ERR_GENERAL;
  // The view page the reader stood on, found again in the new lines.
  if (lay_textpos_resolve(ctx, &item->view, f, view_place) != ZK_OK) return ZK_ERR_GENERAL;
  return remark_hit(ctx, document);
}

}  // namespace

// Accepts only the item's current flow, and only a text flow. The view place is owned here, so it
// is freed whether or not initialising or recomposing succeeded.
int obj_text_recompose(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t) {
  SectionItem* item = item_of(document);
  ZkFlowRecord* f = as_text(flow);
  if (!item || !f || item->flow != flow) return ZK_ERR_GENERAL;
  TextPosition* view_place = lay_textpos_alloc(ctx);
  if (!view_place) return ZK_ERR_GENERAL;
  int rc = lay_textpos_init(ctx, view_place);
  if (rc == ZK_OK) rc = recompose(ctx, document, item, f, view_place);
  // Freeing the record is the last word.
  if (int freed = lay_textpos_free(ctx, view_place); freed != ZK_OK) rc = freed;
  return rc;
}

namespace {

// What the settings' text layout depends on, to tell whether the page must
// be composed again.
struct LayoutKey {
  int16_t direction;
  uint8_t progression;
  uint16_t levels[3];
  uint16_t size;
  uint32_t face;  // a hash of the face name

  static LayoutKey of(const DocumentStyle* s) {
    uint32_t h = 2166136261u;
    // A 32-bit FNV-1a hash taken over 16-bit units; a null name hashes like an empty one.
    for (const uint16_t* c = s->face_name; c && *c; ++c) h = (h ^ *c) * 16777619u;
    return {s->direction, s->progression, {s->level_a, s->level_b, s->level_c}, s->size_code, h};
  }
  bool operator==(const LayoutKey& o) const {
    return direction == o.direction && progression == o.progression && levels[0] == o.levels[0] &&
           levels[1] == o.levels[1] && levels[2] == o.levels[2] && size == o.size && face == o.face;
  }
};

// Stops at the first setter that fails, leaving the settings made before it in the style.
int apply(ZkEngineContext* ctx, DocumentStyle* s, const ViewSettingsRecord* v) {
  int rc = ZK_OK;
  const uint32_t code = obj_direction_code_from_setting(v->layout_flags);
  if ((rc = eng_style_set_direction(ctx, s, int32_t(code & 1))) != ZK_OK) return rc;
  // The setter decides bit 0, so it is kept as the setter left it, and the other bits come from
  // the host. With code 0x08 and a bit 0 left at 1, the direction becomes 9.
  s->direction = int16_t((code & ~1u) | (uint32_t(s->direction) & 1));
  if ((rc = eng_style_set_progression(ctx, s, (v->layout_flags & 0x08) ? 16 : 1)) != ZK_OK) return rc;
  if ((rc = eng_style_set_level_a(ctx, s, std::min<uint16_t>(v->word_a, 4))) != ZK_OK) return rc;
  if ((rc = eng_style_set_level_b(ctx, s, std::min<uint16_t>(v->word_b, 4))) != ZK_OK) return rc;
  if ((rc = eng_style_set_level_c(ctx, s, std::min<uint16_t>(v->word_c, 5))) != ZK_OK) return rc;
  const uint8_t text[3] = {v->text_colour.r, v->text_colour.g, v->text_colour.b};
  if ((rc = eng_style_set_colour_1(ctx, s, text)) != ZK_OK) return rc;
  const uint8_t back[3] = {v->back_colour.r, v->back_colour.g, v->back_colour.b};
  if ((rc = eng_style_set_colour_2(ctx, s, back)) != ZK_OK) return rc;
  s->host_given |= 0x06;
  const uint8_t third[3] = {v->third_colour.r, v->third_colour.g, v->third_colour.b};
  std::memcpy(s->colour_3, third, 3);
  // Packed with red in the lowest byte: 0x11, 0x22, 0x33 becomes 0x332211.
  if ((rc = eng_colour_derive(uint32_t(third[0]) | uint32_t(third[1]) << 8 | uint32_t(third[2]) << 16,
                              s->colour_3_derived)) != ZK_OK)
    return rc;
  // A null or empty name leaves the face and its host_given bit as they were.
  if (v->font_name && v->font_name[0]) {
    if ((rc = eng_style_set_face(ctx, s, v->font_name)) != ZK_OK) return rc;
    s->host_given |= 0x01;
  }
  if ((rc = eng_style_set_size(ctx, s, std::min<uint16_t>(v->word_d, 255))) != ZK_OK) return rc;
  s->host_set |= 0x80;
  s->layout_mode = v->switch_e == 1 ? 2 : v->switch_e;
  s->spacing[0] = s->spacing[1] = s->companions[0] = s->companions[1] = v->rate;
  if ((rc = eng_style_set_switch_h(ctx, s, v->switch_d == 1 ? 1 : 0)) != ZK_OK) return rc;
  s->value_g = v->mode3;
  s->alignment = v->byte_value;
  if ((rc = eng_style_set_value_d(ctx, s, v->switch_c)) != ZK_OK) return rc;
  s->switch_e = v->switch_a == 1 ? 1 : 0;
  s->switch_f = v->switch_b == 1 ? 1 : 0;
  s->value_i = v->word_l;
  // The low six bits hold the count and 0x4000 marks it as non-zero: 5 gives 0x4005 and 0 gives 0.
  // An unset count overrides both with 0x7FFF.
  const int16_t limit = v->count_unset == 1 ? int16_t{0x7FFF}
                                            : int16_t((v->count & 0x3F) | (v->count != 0 ? 0x4000 : 0));
  s->limit[0] = s->limit[1] = limit;
  s->switch_j[0] = s->switch_j[1] = v->count_flag == 1 ? 1 : 0;
  return eng_style_set_value_k(ctx, s, v->switch_f != 0 ? 1 : 0);
}

}  // namespace

int obj_apply_view_settings(ZkEngineContext* ctx, DocumentRecord* document, DocumentStyle* settings,
                            ViewSettingsRecord* view) {
  ViewerRecord* viewer = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  if (!viewer || viewer->type != 2) return ZK_ERR_WRONG_TYPE;
  // Cleared before the arguments are checked, so what is read at the end comes from this call.
  viewer->abort_status = 0;
  viewer->abort_flag = 0;
  int rc = ZK_OK;
  if (!document || !settings || !view) {
    rc = ZK_ERR_GENERAL;
  } else {
    // Must be taken before `apply`, which changes the style in place.
    const LayoutKey before = LayoutKey::of(settings);
    rc = apply(ctx, settings, view);
    if (rc == ZK_OK) {
      // The mask is cleared once every setting is applied, before any recomposition, so it stays
      // cleared even if that fails.
      std::memset(view->change_mask, 0, sizeof view->change_mask);
      SectionItem* item = item_of(document);
      ZkFlowRecord* f = item ? as_text(current_flow(item)) : nullptr;
      // Recomposes only a current text flow that has lines, and only if the key differs; a change
      // of colours alone does not get here.
      if (f && lines_of(f) && !(LayoutKey::of(settings) == before))
        rc = flow_op_recompose(ctx, current_flow(item), document, document->writing_mode);
    }
  }
  if (rc != ZK_OK) {
    viewer->abort_status = viewer->last_result = rc;
  } else {
    viewer->abort_status = viewer->last_result = 0;
  }
  // A raised abort flag outranks the result code. An abort code without the flag is returned as
  // success, though the viewer's status fields keep it.
  if (viewer->abort_flag) return ZK_ERR_ABORTED;
  return rc == ZK_ERR_ABORTED ? ZK_OK : rc;
}
