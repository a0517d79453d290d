// The settings following the flow that becomes current: each value comes
// from the flow's own style, else from what the host asked, else from the
// book, and the flow's font list and line-break rules are applied.
#include "engine/objects/flowaccess.h"

using namespace zkflow;

namespace {

// Memory that must be released with eng_pool_free goes back to the one pool in the engine globals,
// so every free in these functions goes through this helper.
ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// Returns a copy the caller owns, terminator included: a three-unit name takes 2 * (3 + 1) = 8
// bytes. Null means the size does not fit 32 bits or the allocation failed. The source must not be
// null, because its length is taken first.
uint16_t* wide_copy(ZkEngineContext* ctx, const uint16_t* s) {
  // The sum is done in 64 bits so that a huge length cannot wrap before the check on the next
  // line.
  const uint64_t bytes = 2 * (uint64_t{eng_wcslen(s)} + 1);
  if (bytes > UINT32_MAX) return nullptr;
  auto* copy = static_cast<uint16_t*>(eng_record_alloc(ctx, uint32_t(bytes)));
  if (copy) eng_memcpy(copy, s, uint32_t(bytes));
  return copy;
}

// Two null names are equal and a null differs from any string, even an empty one. The loop stops
// at the first difference or at the end of a, so the last comparison also tells a prefix from a
// full match.
bool same_name(const uint16_t* a, const uint16_t* b) {
  if (!a || !b) return a == b;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// The effective face; -17 when its copy cannot be made (nothing changed).
int set_face(ZkEngineContext* ctx, DocumentStyle* s, const uint16_t* name) {
  // A null or empty name means that no source chose a face, so the current one stays. An equal
  // name returns early and saves an allocation.
  if (!name || !name[0] || same_name(s->face_name, name)) return ZK_OK;
  // The copy is made before the old face is freed; the other order would leave the style without a
  // valid face when memory runs out.
  uint16_t* copy = wide_copy(ctx, name);
  if (!copy) return ZK_ERR_NO_MEMORY;
  eng_pool_free(pool_of(ctx), s->face_name);
  s->face_name = copy;
  return ZK_OK;
}

void copy3(uint8_t* to, const uint8_t* from) { eng_memcpy(to, from, 3); }

// A size mode of 1 or a font list counts as an own style even when no present bit is set. A null
// record, which is what a flow that is not text gives, has none.
bool has_own_style(const ZkFlowRecord* f) {
  return f && (f->own_style.present || f->own_style.size_mode == 1 || f->own_style.font_count);
}

// The view's own size, remembered the first time a geometry is known.
bool full_size(SectionItem* item, int16_t* w, int16_t* h) {
  // The stored size is filled in once and later calls return it unchanged. It has to be taken
  // before apply_scales shrinks the item, or the reduced size would be remembered as the full one.
  if (item->full_size[0] <= 0 || item->full_size[1] <= 0) {
    if (item->width <= 0 || item->height <= 0) return false;
    item->full_size[0] = item->width;
    item->full_size[1] = item->height;
  }
  *w = item->full_size[0];
  *h = item->full_size[1];
  return true;
}

// A flow with its own style is shown at 1000 and ignores the book's view scale. Geometry is
// derived from the remembered full size and not from the current one, so activating flows
// repeatedly does not shrink the item further.
int apply_scales(SectionItem* item, DocumentStyle* s, ZkContentHeader* flow, bool own) {
  const int32_t view = own ? 1000 : s->book_view_scale;
  s->zoom_per_mille = view;
  int16_t w = 0, h = 0;
  const bool known = full_size(item, &w, &h);
  if (flow->op_kind == kImageFlow && view > 1000 && view % 1000 == 0) {
    // A whole zoom factor lays the pictures out at the reduced size and
    // draws them enlarged.
    s->compose_scale = 1000;
    const int32_t factor = view / 1000;
    // With a view of 2000 the factor is 2, so a 480 by 800 item is laid out at 240 by 400 while
    // zoom_per_mille keeps 2000 for the drawing side. An unknown size leaves the geometry alone
    // and is no error.
    return known ? doc_item_set_geometry(item, item->x, item->y, int16_t(w / factor), int16_t(h / factor)) : ZK_OK;
  }
  s->compose_scale = view;
  // This brings back the full size after an image flow had reduced it. A scale such as 1500 also
  // ends here, because it is not a whole multiple of 1000.
  return known && (item->width != w || item->height != h) ? doc_item_set_geometry(item, item->x, item->y, w, h)
                                                         : ZK_OK;
}

// Each value is settled on its own, so one flow can take its face from its style and its colours
// from the host. The face comes first because it is the only step that can fail, and a failure
// then leaves the other values here untouched.
int resolve_presentation(ZkEngineContext* ctx, DocumentStyle* s, const ZkFlowRecord* f) {
  const FlowOwnStyle* own = f ? &f->own_style : nullptr;
  const uint32_t present = own ? own->present : 0;
  const uint16_t* face = nullptr;
  // The bit alone is not enough: if the name pointer is null, the next source is tried.
  if ((present & 0x01) && own->font_name) face = own->font_name;
  else if ((s->host_given & 0x01) && s->host_face) face = s->host_face;
  else if ((s->book_settings & 0x01) && s->book_face) face = s->book_face;
  if (int rc = set_face(ctx, s, face); rc != ZK_OK) return rc;

  static constexpr uint8_t kText[3] = {0, 0, 0}, kBack[3] = {255, 255, 255};
  // Colours have a final default, so a colour of the previous flow never lingers: black here,
  // white for colour_2 below.
  if (present & 0x02) copy3(s->colour_1, own->colour);
  else if (s->host_given & 0x02) copy3(s->colour_1, s->host_colour_1);
  else if (s->book_has_colour_1) copy3(s->colour_1, s->book_colour_1);
  else copy3(s->colour_1, kText);
  if (present & 0x04) copy3(s->colour_2, own->background);
  else if (s->host_given & 0x04) copy3(s->colour_2, s->host_colour_2);
  else if (s->book_has_colour_2) copy3(s->colour_2, s->book_colour_2);
  else copy3(s->colour_2, kBack);

  // The stored result is 16 or 1, but the sources encode it differently: the host passes 16 for
  // 16, while a book value of 1 means 16. With no source the previous value stays.
  if (present & 0x10) s->progression = (own->flags & 0x200) ? 16 : 1;
  else if (s->host_set & 0x400) s->progression = s->host_progression == 16 ? 16 : 1;
  else if (s->book_fixed & 0x400) s->progression = s->book_progression == 1 ? 16 : 1;

  if (present & 0x20) s->switch_h = own->spacing;
  else if (s->host_set & 0x200) s->switch_h = s->host_switch_h;
  else if (s->book_settings & 0x02) s->switch_h = s->book_switch_h;
  s->font_kind = 2;
  return ZK_OK;
}

// Must run after resolve_presentation, since a font list replaces the face chosen there.
int resolve_size(ZkEngineContext* ctx, DocumentStyle* s, const ZkFlowRecord* f, ZkContentHeader* flow,
                 const FlowFontList* list) {
  const FlowOwnStyle* own = f ? &f->own_style : nullptr;
  if (list && list->count) {
    uint32_t size = s->size_code;
    // With a list, the flow's own size wins over the host's, and the current size stays if neither
    // is given. The result is capped, so 300 becomes 255.
    if (own && own->size_mode == 1) size = own->size;
    else if (s->host_set & 0x80) size = s->host_size_code;
    s->size_code = uint16_t(size > 255 ? 255 : size);
    return obj_flow_font_list_apply(ctx, list, s, flow);
  }
  s->setting_word = s->book_setting_word;
  if (s->host_set & 0x80) s->size_code = s->host_size_code;
  else if (s->book_settings & 0x80) s->size_code = s->book_size_code;
  return ZK_OK;
}

}  // namespace

// On success the caller owns the list and must pass it to obj_flow_font_list_free. A style without
// fonts gives an empty list and ZK_OK.
int obj_flow_font_list_build(ZkEngineContext* ctx, const FlowOwnStyle* style, DocumentStyle* settings,
                             FlowFontList* out) {
  if (!ctx || !ctx->globals || !style || !settings || !out) return ZK_ERR_ARGUMENT;
  *out = FlowFontList{};
  if (!style->font_count || !style->font_names) return ZK_OK;
  auto* names = static_cast<uint16_t**>(eng_record_alloc(ctx, uint32_t(style->font_count) * sizeof(uint16_t*)));
  if (!names) return ZK_ERR_NO_MEMORY;
  // The array is handed to the list before the loop so that the failure path below can release it
  // together with the names copied so far.
  out->names = names;
  for (uint16_t i = 0; i < style->font_count; ++i) {
    const uint16_t* name = style->font_names[i];
    // Skipped names leave no gap, because copies are stored at out->count and not at i: "A", "",
    // "B" gives two entries. If all are empty, the count is 0 but the array still has to be freed.
    if (!name || !name[0]) continue;
    if (!(names[out->count] = wide_copy(ctx, name))) {
      obj_flow_font_list_free(ctx, out);
      return ZK_ERR_NO_MEMORY;
    }
    ++out->count;
  }
  return ZK_OK;
}

int obj_flow_font_list_apply(ZkEngineContext* ctx, const FlowFontList* list, DocumentStyle* settings,
                             ZkContentHeader* flow) {
  if (!ctx || !ctx->globals || !list || !settings || !flow) return ZK_ERR_ARGUMENT;
  if (!list->count) return ZK_OK;
  // Only the first name becomes the face. set_face makes its own copy, so the list may be freed
  // afterwards.
  if (int rc = set_face(ctx, settings, list->names[0]); rc != ZK_OK) return rc;
  settings->font_kind = 2;
  return ZK_OK;
}

void obj_flow_font_list_free(ZkEngineContext* ctx, FlowFontList* list) {
  if (!ctx || !ctx->globals || !list) return;
  // Only the first count entries are released; the slots after them were never filled with a copy.
  for (uint16_t i = 0; list->names && i < list->count; ++i) eng_pool_free(pool_of(ctx), list->names[i]);
  eng_pool_free(pool_of(ctx), list->names);
  *list = FlowFontList{};
}

// rule_mode and rule_hanging are handled separately, and values not listed here leave the flow's
// rules as they are. A flow that is not text is an error.
int obj_flow_apply_rule_settings(ZkEngineContext* ctx, DocumentStyle* settings, ZkContentHeader* flow) {
  ZkFlowRecord* f = as_text(flow);
  if (!ctx || !ctx->globals || !settings || !f) return ZK_ERR_GENERAL;
  RuleSetRecord& r = f->rules;
  if (settings->rule_mode == 128) r.rule_state = 2;
  else if (settings->rule_mode == 64) r.rule_state = 0;
  if (settings->rule_mode == 128 || settings->rule_mode == 64) {
    // The sets and the book's additions to them give way to the host's.
    for (RuleSet16* set : {&r.start_forbidden, &r.end_forbidden}) {
      // Each set is emptied after its characters are freed, so the appends below start from
      // nothing and no freed pointer remains.
      eng_pool_free(pool_of(ctx), set->chars);
      *set = RuleSet16{};
    }
    for (int part = 0; part < 2; ++part) {
      eng_pool_free(pool_of(ctx), f->strings16.parts[part].units);
      f->strings16.parts[part].units = nullptr;
      f->strings16.parts[part].length = 0;
    }
    // Mode 64 ends with both sets empty. Mode 128 refills them from the host's multibyte strings
    // in the given encoding.
    if (r.rule_state != 0 &&
        (lay_wstr_append_mb(ctx, settings->rule_start, settings->rule_encoding, &r.start_forbidden.chars,
                            &r.start_forbidden.count) != ZK_OK ||
         lay_wstr_append_mb(ctx, settings->rule_end, settings->rule_encoding, &r.end_forbidden.chars,
                            &r.end_forbidden.count) != ZK_OK))
      return ZK_ERR_GENERAL;
  }
  if (settings->rule_hanging == 1) r.rules_enabled = 1;
  else if (settings->rule_hanging == 2) r.rules_enabled = 0;
  return ZK_OK;
}

// Order matters: scales first, then face and colours, then size and font list, then the values
// that depend on them, and the line-break rules last.
int obj_flow_activate(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow) {
  if (!ctx || !ctx->globals || !document || !flow) return ZK_ERR_ARGUMENT;
  SectionItem* item = item_of(document);
  DocumentStyle* s = document->style;
  if (!item || !s) return ZK_ERR_GENERAL;
  // Content of kind 2 succeeds with its style untouched.
  if (document->content_kind == 2) return ZK_OK;
  ZkFlowRecord* f = as_text(flow);
  if (f) {
    if (int rc = obj_flow_compose_setup(ctx, document, flow); rc != ZK_OK) return rc;
  }
  const bool own = has_own_style(f);
  // A refused mode byte fails before anything is changed.
  if (own && (f->own_style.present & 0x08) && (f->own_style.mode_byte & 0x1F)) return ZK_ERR_GENERAL;
  if (int rc = flow_op_apply_direction(ctx, flow, document); rc != ZK_OK) return rc;
  if (apply_scales(item, s, flow, own) != ZK_OK) return ZK_ERR_GENERAL;
  FlowFontList list{};
  if (own) {
    if (int r = obj_flow_font_list_build(ctx, &f->own_style, s, &list); r != ZK_OK) return r;
  }
  // The result is kept in r instead of being returned at once, so that the list is freed on
  // failure too.
  int r = resolve_presentation(ctx, s, f);
  if (r == ZK_OK) r = resolve_size(ctx, s, f, flow, &list);
  // Read before the free, which resets the count to 0.
  const bool has_list = list.count != 0;
  obj_flow_font_list_free(ctx, &list);
  if (r != ZK_OK) return r;
  if (own && (f->own_style.present & 0x40)) s->setting_word = f->own_style.setting_word;
  else s->setting_word = s->book_setting_word;
  // Needs the setting_word settled just above: the book's amount applies only when bit 0x4000 is
  // set and the flow has no font list.
  s->amount = has_list ? 0 : (s->setting_word & 0x4000) ? s->book_amount : 0;
  // Only the top bit of the mode byte is used, so 0x80 gives 1 and 0x60 gives 0.
  s->mode_switch = own && (f->own_style.present & 0x08) ? f->own_style.mode_byte >> 7 : s->book_mode_switch;
  if (f && (s->rule_mode || s->rule_hanging)) return obj_flow_apply_rule_settings(ctx, s, flow);
  return ZK_OK;
}
