// What the current view offers the host's controls (the capability flag
// word the jump list, view-flag, panel and zoom commands read) and the two
// flag words the item operations step by.
#include "engine/bvf/zkbvf.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

// The setting record's bits of the capability word.
uint32_t setting_bits(const DocumentRecord* d) {
  // The flag bits map in mirrored order: 0x80, 0x40 and 0x20 become 0x40000, 0x80000 and 0x100000,
  // so flags of 0xA0 give 0x140000. No setting record gives 0.
  const DocSettingRecord* s = d->setting_record;
  if (!s) return 0;
  uint32_t out = 0;
  if (s->flags & 0x80) out |= 0x40000;
  if (s->flags & 0x40) out |= 0x80000;
  if (s->flags & 0x20) out |= 0x100000;
  // The flag alone is not enough: the list must exist and hold at least one entry.
  if ((s->flags & 0x08) && s->list && s->list->count > 0) out |= 0x400000;
  return out;
}

// Whether the document's stamp record exists or can be made now.
bool stamp_ready(ZkEngineContext* ctx, ViewerRecord* v) {
  // The getter is called for its result alone. Both pointers start null, so the frees have a
  // defined argument even when it stops before filling them, and they run on failure too.
  int32_t kind = 0;
  uint16_t* first = nullptr;
  uint16_t* second = nullptr;
  const bool ok = cmd_doc_get_stamp(ctx, v, &kind, &first, &second) == ZK_OK;
  eng_pool_free(&ctx->globals->pool, first);
  eng_pool_free(&ctx->globals->pool, second);
  return ok;
}

// Runs as a step of cmd_view_run, which has already refused a null viewer or one of another type;
// that is why v is read here without a check.
int32_t capabilities(ZkEngineContext* ctx, ViewerRecord* v, uint32_t* out) {
  if (!out) return ZK_ERR_ARGUMENT;
  *out = 0;
  DocumentRecord* d = v->document;
  if (!ctx || !ctx->globals || !d) return ZK_ERR_GENERAL;
  if (d->kind == 1) {
    uint32_t flags = 0;
    const int32_t r = bvf_ib_state_flags(d, &flags);
    // The runner clears last_result before the step, so a nonzero value here was recorded during
    // it. The word then stays 0 although the call itself answered ZK_OK.
    if (r == ZK_OK && v->last_result != 0) return ZK_ERR_GENERAL;
    if (r == ZK_OK) *out = flags;
    return r;
  }
  SectionItem* item = zkcmd::current_item(v);
  auto* flow = item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
  if (!flow) return ZK_ERR_GENERAL;
  // An item whose resources failed to load offers nothing.
  if (item->resource_failure == 1) return ZK_OK;
  const DocumentStyle* s = d->style;
  const bool composed = flow->kind_flags & 0x01;
  // The wider record may be read only when kind bit 0x01 is set. For other flows text is null, and
  // so is options below.
  const auto* text = composed ? reinterpret_cast<const ZkFlowRecord*>(flow) : nullptr;
  // A composed flow's own flags; the others answer by their kind.
  const uint32_t flags = text ? text->flow_word : flow->kind_flags;
  const uint32_t style_flags = s ? s->host_set : 0;
  const FlowOptionRecord* options = text ? text->options : nullptr;
  const bool objects = flow->kind_flags & 0x08;

  uint32_t w = 0x10 | 0x20 | 0x200 | 0x400;
  // A flow book's jump list and distribution stamp.
  const bool flow_book = d->content_kind == 1;
  if (flow_book && d->jump_count > 0) w |= 0x01;
  if (flow_book && stamp_ready(ctx, v)) w |= 0x02;
  if (const DocStateRecord* st = d->state_record) {
    // The two bits are independent: a value of 0xFFFF with data present sets both.
    if (st->value == 0xFFFF) w |= 0x04;
    if (st->data || st->value == 1) w |= 0x08;
  }
  // In the flow's own flags 0x10 refuses outright, while 0x04 overrides the style's 0x08. With
  // that style bit set, flags of 0x04 give the capability, and 0 or 0x14 do not.
  if (composed && !(flags & 0x10) && ((flags & 0x04) || !(style_flags & 0x08))) w |= 0x40;
  // Same pattern with other bits: 0x400 refuses and 0x100 overrides the style's 0x800. A flow that
  // is not composed has no override, and kind bit 0x02 or 0x08 refuses it.
  if (composed ? !(flags & 0x400) && (!(style_flags & 0x800) || (flags & 0x100))
               : !(flags & 0x0A) && !(style_flags & 0x800))
    w |= 0x100;
  // Withheld only for a composed flow whose option record counts 0; having no option record grants
  // it.
  if (!(composed && options && options->count == 0)) w |= 0x800;
  if (!objects) {
    w |= 0x1000;
    if (d->display_mode != 2) w |= 0x2000 | 0x10000;
  }
  int32_t has = 0;
  uint8_t colour[3] = {0, 0, 0};
  // Granted when the style has no such colour set. A missing style or a failing getter withholds
  // the bit, and the colour bytes go unused.
  if (s && lay_colour_first_get(ctx, s, &has, colour) == ZK_OK && !has) w |= 0x4000;
  has = 0;
  if (s && lay_colour_second_get(ctx, s, &has, colour) == ZK_OK && !has) w |= 0x8000;
  if (!composed || !options) {
    if (d->second_mode != 0) w |= 0x100000;
  }
  // Withheld only when a composed flow's options have bit 0x08 and a nonzero second, and no style
  // with a value_g of 0 or more outweighs them.
  if ((composed && s && s->value_g >= 0) || !composed || !options || !((options->first & 0x08) && options->second != 0))
    w |= 0x200000;
  // Each of the three low option bits withholds one capability: options->flags of 0x05 drops
  // 0x400000 and 0x1000000 but keeps 0x800000. The setting record can still add 0x400000 further
  // down.
  if (!(composed && options && (options->flags & 0x04))) w |= 0x400000;
  if (!(composed && options && (options->flags & 0x02))) w |= 0x800000;
  if (!(composed && options && (options->flags & 0x01))) w |= 0x1000000;
  int32_t present = 0;
  if (lay_flow_option_present(ctx, item, &present) == ZK_OK && !present) w |= 0x4000000;
  w |= setting_bits(d);
  *out = w;
  // Zooming: a page of object regions whose class allows it and that has
  // zoom levels. A failure here ends the collection with what it gave.
  if (!objects) return ZK_OK;
  uint32_t page = 0;
  if (int r = doc_flow_entry_index(ctx, item, flow, &page); r != ZK_OK) return r;
  // The index is unsigned but the class lookup takes a signed one, so a larger value must stop
  // before the cast.
  if (page > INT32_MAX) return ZK_ERR_GENERAL;
  uint8_t cls = 0;
  if (int r = doc_char_class_at(item, static_cast<int32_t>(page), &cls); r != ZK_OK) return r;
  if (cls == 5) return ZK_OK;
  uint8_t levels = 0;
  if (int32_t r = cmd_zoom_level_count(ctx, v, &levels); r != ZK_OK) return r;
  if (levels != 0) *out |= 0x20000;
  return ZK_OK;
}

}  // namespace

// A viewer of the wrong type is refused before the step runs, and then out is not written.
int32_t cmd_view_capabilities(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t* out) {
  return zkcmd::run_on_view(viewer, [&] { return capabilities(ctx, viewer, out); });
}

int32_t cmd_view_setting_flags(ZkEngineContext*, ViewerRecord* viewer, uint32_t* out) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!out) return ZK_ERR_ARGUMENT;
    *out = 0;
    if (!viewer->document) return ZK_ERR_GENERAL;
    *out = setting_bits(viewer->document);
    return ZK_OK;
  });
}

int32_t cmd_view_item_idle(ZkEngineContext*, ViewerRecord* viewer, int32_t* out) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!out) return ZK_ERR_ARGUMENT;
    *out = 0;
    DocumentRecord* d = viewer->document;
    if (!d || !zkcmd::current_item(viewer)) return ZK_ERR_GENERAL;
    uint16_t state = 0;
    // The mask 0x27 covers bits 0, 1, 2 and 5: a state of 0x08 counts as idle, 0x20 does not.
    if (int r = lay_item_state_bits(d, &state); r != ZK_OK) return r;
    *out = (state & 0x27) == 0 ? 1 : 0;
    return ZK_OK;
  });
}

int32_t cmd_view_flow_class4(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t flow_id, int32_t* out) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!out) return ZK_ERR_GENERAL;
    *out = 0;
    SectionItem* item = viewer->document ? zkcmd::current_item(viewer) : nullptr;
    if (!item) return ZK_ERR_GENERAL;
    // Tested before the lookup, so an item without entries answers 0 with ZK_OK, while an unknown
    // id in a filled item is an error.
    if (item->entry_count <= 0 || !item->entries) return ZK_OK;
    ZkContentHeader* flow = doc_item_find_by_id(ctx, item, flow_id);
    if (!flow) return ZK_ERR_GENERAL;
    uint32_t page = 0;
    if (doc_flow_entry_index(ctx, item, flow, &page) != ZK_OK || page > INT32_MAX) return ZK_ERR_GENERAL;
    uint8_t cls = 0;
    if (doc_char_class_at(item, static_cast<int32_t>(page), &cls) != ZK_OK) return ZK_ERR_GENERAL;
    *out = cls == 4 ? 1 : 0;
    return ZK_OK;
  });
}

int32_t cmd_view_flags_read(EngObj* object, uint32_t* flags) {
  auto* record = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  if (!record || !flags) return ZK_ERR_ARGUMENT;
  return cmd_view_capabilities(object->context, record->viewer, flags);
}

int32_t cmd_view_flag_words(ZkEngineContext* ctx, ViewerRecord* view, uint32_t* first, uint32_t* second) {
  if (!first || !second) return ZK_ERR_ARGUMENT;
  *first = *second = 0;
  // Both words are read into locals first, so a failure of the second read leaves both outputs 0
  // instead of half filled.
  uint16_t step = 0, edges = 0;
  if (int32_t r = cmd_view_step_flags(ctx, view, &step); r != ZK_OK) return r;
  if (int32_t r = cmd_view_edge_flags(ctx, view, &edges); r != ZK_OK) return r;
  *first = step;
  *second = edges;
  return ZK_OK;
}
