// The item-style and page-property records the property commands read:
// made on the current view, filled from the document's style and the
// page's flow, freed with what they own.
#include <algorithm>

#include "engine/base/zkbase.h"
#include "engine/command/viewcheck.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

template <class T>
T* pool_new(ZkEngineContext* ctx, uint16_t type) {
  // Null comes back here without last_error being set. The property commands test for a current
  // view themselves first, so they can take a null from the creators as exhaustion.
  if (!zkcmd::current_view(ctx)) return nullptr;
  auto* r = static_cast<T*>(eng_pool_alloc(pool_of(ctx), sizeof(T)));
  if (!r) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  *r = T{};
  // Set after the whole record has been value-initialised, which would wipe it. The null pointers
  // from that step let the free functions take a record that was never filled or only half filled.
  r->type = type;
  return r;
}

void release(ZkEngineContext* ctx, uint16_t** text) {
  if (*text) eng_pool_free(pool_of(ctx), *text);
  *text = nullptr;
}

// The fill result convention of a view operation: -254 for another record,
// -252 without the record, the outcome in the view's result words.
template <class F>
int32_t view_fill(ViewerRecord* v, bool present, F work) {
  // Comes before view_begin, because nothing may be written to a record that is not a view. For
  // the same reason this error is only returned and not stored in the result words.
  if (!zkcmd::is_view(v)) return ZK_ERR_WRONG_TYPE;
  zkcmd::view_begin(v);
  if (!present) {
    v->abort_status = v->last_result = ZK_ERR_ARGUMENT;
    return ZK_ERR_ARGUMENT;
  }
  return zkcmd::view_result(v, work());
}

// A pool copy of a non-empty text; *failed on exhaustion.
int32_t copy_text(ZkEngineContext* ctx, const uint16_t* text, uint16_t** out) {
  // A missing or empty text counts as success and leaves *out alone. *out must already be null, or
  // the block it held would be lost when the copy overwrites it.
  if (!text || text[0] == 0) return ZK_OK;
  *out = cmd_text16_copy(ctx, text);
  return *out ? ZK_OK : ZK_ERR_NO_MEMORY;
}

// The book's style as one style block: what the book fixes itself. The
// document keeps one set of the book's values, so both layout modes read it.
ItemStyleBlock book_block(ZkEngineContext* ctx, DocumentRecord* d) {
  // Reads d->style without a test; fill_item_style has checked it before calling.
  ItemStyleBlock b{};
  const DocumentStyle* s = d->style;
  uint8_t flags = 0, value = 0;
  if (eng_doc_style_direction(ctx, d, &flags, &value) == ZK_OK && (flags & 0x04)) {
    b.flags |= 0x04;
    b.direction = value;
  }
  // The bit numbers differ between the two sides: 0x10 in book_fixed becomes flag 0x40 for
  // level_a, and 0x40 becomes 0x10 for level_b. The masks cannot simply be passed on.
  if (s->book_fixed & 0x10) b.flags |= 0x40, b.level_a = s->book_level_a;
  if (s->book_fixed & 0x40) b.flags |= 0x10, b.level_b = s->book_level_b;
  if (s->book_settings & 0x80) b.flags |= 0x80, b.size = s->book_size_code;
  if (s->book_settings & 0x02) b.flags |= 0x200, b.switch_byte = s->book_switch_h;
  return b;
}

int32_t fill_item_style(ZkEngineContext* ctx, ViewerRecord* v, ItemStyleRecord* r) {
  DocumentRecord* d = v->document;
  SectionItem* item = zkcmd::current_item(v);
  if (!d || !d->style || !item) return ZK_ERR_GENERAL;
  const ItemStyleBlock block = book_block(ctx, d);
  ItemStyleCodes codes{};
  if (int32_t rc = cmd_item_style_codes(&block, &codes); rc != ZK_OK) return rc;
  const DocumentStyle* s = d->style;
  // An item without entries counts as one page. Larger counts are capped for the 16-bit field, so
  // 70000 is stored as 65535 and does not wrap to 4464.
  r->page_count = static_cast<uint16_t>(item->entry_count > 0 ? std::min<int32_t>(item->entry_count, 0xFFFF) : 1);
  r->direction_mode = codes.direction_mode;
  r->mode_value = codes.mode_value;
  r->level_a = codes.level_a;
  r->level_b = codes.level_b;
  r->spacing_code = codes.spacing_code;
  r->size_code = codes.size_code;
  r->switch_code = codes.switch_code;
  r->pair_mode = codes.pair_mode;
  r->first_colour_present = s->book_has_colour_1 ? 1 : 0;
  r->second_colour_present = s->book_has_colour_2 ? 1 : 0;
  for (int i = 0; i < 3; ++i) {
    r->first_colour[i] = s->book_colour_1[i];
    r->second_colour[i] = s->book_colour_2[i];
  }
  // Released first so that filling the same record twice does not lose the earlier name, and so
  // that no old name remains when the book sets none.
  release(ctx, &r->face_name);
  if (s->book_settings & 0x01) return copy_text(ctx, s->book_face, &r->face_name);
  return ZK_OK;
}

// A text flow's own style: its writing mode by the item style's rules, its
// face, text and background colours.
int32_t fill_flow_style(ZkEngineContext* ctx, ZkContentHeader* flow, FlowStyleRecord* r) {
  // A flow without bit 1 has no text style to read. The record then stays as created and the call
  // still succeeds.
  if (!(flow->kind_flags & 1)) return ZK_OK;
  ItemStyleBlock b{};
  uint8_t flags = 0, value = 0;
  if (eng_flow_style_direction(ctx, flow, &flags, &value) == ZK_OK && (flags & 0x04)) {
    b.flags = 0x04;
    b.direction = value;
  }
  ItemStyleCodes codes{};
  cmd_item_style_codes(&b, &codes);
  // The block above carries a direction at most, so this is the one code taken from the result.
  r->direction_mode = codes.direction_mode;
  const FlowOwnStyle& own = reinterpret_cast<ZkFlowRecord*>(flow)->own_style;
  if (own.present & 0x02) {
    r->first_colour_present = 1;
    for (int i = 0; i < 3; ++i) r->first_colour[i] = own.colour[i];
  }
  if (own.present & 0x04) {
    r->second_colour_present = 1;
    for (int i = 0; i < 3; ++i) r->second_colour[i] = own.background[i];
  }
  // The copy comes last; by then mode and colours are set, and running out of memory is its only
  // failure.
  return (own.present & 0x01) ? copy_text(ctx, own.font_name, &r->face_name) : ZK_OK;
}

// The flow of page p: a plain item's one flow is its page 0.
ZkContentHeader* page_flow(ZkEngineContext* ctx, SectionItem* item, int32_t p) {
  // Without entries only page 0 exists, and its flow may itself be null, which the caller treats
  // as an error.
  if (item->entry_count <= 0) return p == 0 ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
  if (p < 0 || p >= item->entry_count) return nullptr;
  return doc_item_entry_record(ctx, item, static_cast<uint32_t>(p));
}

int32_t fill_page_props(ZkEngineContext* ctx, ViewerRecord* v, int32_t p, PagePropertyRecord* r) {
  DocumentRecord* d = v->document;
  SectionItem* item = zkcmd::current_item(v);
  if (!d || !item) return ZK_ERR_GENERAL;
  ZkContentHeader* flow = page_flow(ctx, item, p);
  if (!flow) return ZK_ERR_GENERAL;
  // Done before kind_flags is read below, as the kind may have to be worked out from the header.
  if (int rc = eng_part_ensure_header(ctx, flow); rc != ZK_OK) return rc;
  uint8_t kind = 0;
  if (item->entry_count > 0) {
    if (int rc = doc_item_page_kind(ctx, item, static_cast<uint32_t>(p), &kind); rc != ZK_OK) return rc;
  }
  // 0xFF means the page table gives no kind, so the flow's flags decide, with bit 8 tested first:
  // flags of 9 give 2, flags of 1 give 0, and neither bit gives 1. An item without entries never
  // gets here with 0xFF, since its kind stays 0.
  if (kind == 0xFF) kind = (flow->kind_flags & 8) ? 2 : (flow->kind_flags & 1) ? 0 : 1;
  if (kind > 5) return ZK_OK;
  r->page_class = cmd_page_class_of_kind(kind);
  // The other kinds are complete with their class alone; a missing flow_style is a normal result
  // for them.
  if (kind != 0 && kind != 4) return ZK_OK;
  if (!item->flow) {
    // entries[p] is within bounds here: an item without entries and without a flow was already
    // turned away when page_flow returned null.
    if (int rc = obj_item_flow_load_by_id(ctx, d, static_cast<int32_t>(item->entries[p].id), 0); rc != ZK_OK)
      return rc;
  }
  if (int rc = obj_flow_prepare(ctx, d, item->flow); rc != ZK_OK) return rc;
  FlowStyleRecord* style = pool_new<FlowStyleRecord>(ctx, 196);
  if (!style) return ZK_ERR_NO_MEMORY;
  int32_t rc = fill_flow_style(ctx, flow, style);
  // The view is tested once more after the work on the flow. The style is not yet attached to the
  // record, so both failures must free it here.
  if (rc != ZK_OK || !zkcmd::is_view(v)) {
    cmd_flow_style_free(ctx, style);
    return rc != ZK_OK ? rc : ZK_ERR_GENERAL;
  }
  // Ownership passes to the page record, and cmd_page_props_free releases the style from now on.
  r->flow_style = style;
  return ZK_OK;
}

}  // namespace

ItemStyleRecord* cmd_item_style_new(ZkEngineContext* ctx) { return pool_new<ItemStyleRecord>(ctx, 190); }

int32_t cmd_item_style_free(ZkEngineContext* ctx, ItemStyleRecord* record) {
  if (!ctx || !record) return ZK_ERR_ARGUMENT;
  // The name goes before the record, because the pointer to it lives in the record.
  release(ctx, &record->face_name);
  eng_pool_free(pool_of(ctx), record);
  return ZK_OK;
}

int32_t cmd_item_style_fill(ZkEngineContext* ctx, ViewerRecord* view, ItemStyleRecord* record) {
  // view_fill does not run the lambda for a null record, so fill_item_style can use it without a
  // test.
  return view_fill(view, record != nullptr, [&] { return fill_item_style(ctx, view, record); });
}

int32_t cmd_flow_style_free(ZkEngineContext* ctx, FlowStyleRecord* record) {
  if (!ctx || !record) return ZK_ERR_ARGUMENT;
  release(ctx, &record->face_name);
  eng_pool_free(pool_of(ctx), record);
  return ZK_OK;
}

PagePropertyRecord* cmd_page_props_new(ZkEngineContext* ctx) { return pool_new<PagePropertyRecord>(ctx, 192); }

int32_t cmd_page_props_free(ZkEngineContext* ctx, PagePropertyRecord* record) {
  if (!ctx || !record) return ZK_ERR_ARGUMENT;
  release(ctx, &record->link_text);
  // The style needs its own free function because it may own a face name; the frame range below is
  // a single block.
  if (record->flow_style) cmd_flow_style_free(ctx, record->flow_style);
  if (record->frame_range) eng_pool_free(pool_of(ctx), record->frame_range);
  eng_pool_free(pool_of(ctx), record);
  return ZK_OK;
}

int32_t cmd_page_props_fill(ZkEngineContext* ctx, ViewerRecord* view, int32_t page, PagePropertyRecord* record) {
  return view_fill(view, record != nullptr, [&] { return fill_page_props(ctx, view, page, record); });
}
