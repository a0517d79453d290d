// Flows becoming current and showing a place in them: entering a text flow,
// its first page, the page holding a text position, and the start or end
// of the item's first or last flow.
#include "engine/objects/flowaccess.h"

using namespace zkflow;

namespace {

// Where a flow's text begins: position 0 of a plain-text book, else the
// start of its first block.
int32_t flow_start(const DocumentRecord* document, const ZkFlowRecord* flow) {
  if (document->content_kind == 2) return 0;
  const BlockRecord* b = block_at(flow, 1);
  return b && b->start > 0 ? b->start : 0;
}

ZkContentHeader* entry_flow(const SectionItem* item, bool last) {
  if (!item->entries || item->entry_count <= 0) return static_cast<ZkContentHeader*>(item->flow);
  return static_cast<ZkContentHeader*>(item->entries[last ? item->entry_count - 1 : 0].record);
}

bool places_objects(const DocumentRecord* document) {
  return document && document->setting_record && (document->setting_record->flags & 0x40);
}

}  // namespace

int obj_flow_compose_setup(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow) {
  if (!ctx || !document || !flow) return ZK_ERR_ARGUMENT;
  SectionItem* item = item_of(document);
  if (!item) return ZK_ERR_GENERAL;
  ZkFlowRecord* f = as_text(flow);
  if (!f || f->comp_state) return ZK_OK;
  // Composition starts in the boxes of the page as it is now.
  if (int rc = obj_flow_placement_build(ctx, document, f); rc != ZK_OK) return rc;
  LineRecord* line = nullptr;
  const uint32_t block = document->content_kind == 2 ? 0 : 1;
  const int rc = lay_flow_compose_to(ctx, 1, f, flow_start(document, f), int32_t(block), nullptr, &line);
  if (rc == ZK_OK) return ZK_OK;
  // No composition state could be made.
  if (!f->comp_state || rc == ZK_ERR_NO_MEMORY) return ZK_ERR_NO_MEMORY;
  return ZK_ERR_GENERAL;
}

int obj_flow_placement_build(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow) {
  if (!ctx || !ctx->globals || !document || !flow) return ZK_ERR_ARGUMENT;
  if (!places_objects(document) || flow->object_place) return ZK_OK;
  // The column word the boxes are cut by: the book's profile names a count
  // or "auto"; else the host's count of the view settings as the style
  // keeps it (0x7FFF automatic, 0x4000 with a count), else one column.
  if (PlacementSettings* settings = document->placement) {
    const int32_t given = document->header_profile ? document->header_profile->columns : 0;
    const int16_t limit = document->style ? document->style->limit[0] : 0;
    if (given != 0) settings->column_word = given < 0 ? uint16_t{0x3FFF} : uint16_t(given);
    else if (limit == 0x7FFF) settings->column_word = 0x3FFF;
    else if (limit > 0 && (limit & 0x4000)) settings->column_word = uint16_t(limit & 0x3F);
  }
  flow->column_word = document->placement ? document->placement->column_word : flow->column_word;
  ObjectPlacement* placement = lay_objplace_alloc(ctx);
  if (!placement) return ctx->globals->last_error = ZK_ERR_NO_MEMORY, ZK_ERR_NO_MEMORY;
  int rc = lay_objplace_init(ctx, document, flow, placement);
  if (rc == ZK_OK) rc = lay_objplace_compose(ctx, document, flow, placement);
  // A placement without a box would hold no line.
  if (rc == ZK_OK && placement->box_count <= 0) rc = ZK_ERR_GENERAL;
  if (rc != ZK_OK) {
    lay_objplace_release(ctx, document, placement);
    return rc;
  }
  flow->object_place = placement;
  if ((rc = lay_objplace_rule_get(ctx, document, flow, placement->rule)) != ZK_OK) {
    flow->object_place = nullptr;
    lay_objplace_release(ctx, document, placement);
  }
  return rc;
}

int obj_text_enter(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t* direction) {
  if (!ctx || !flow || !document || !direction) return ZK_ERR_ARGUMENT;
  SectionItem* item = item_of(document);
  if (!item) return ZK_ERR_GENERAL;
  ZkFlowRecord* f = as_text(flow);
  if (f) f->composed_state = 3;
  // The flows no one holds go before this one is shown; this one is held
  // meanwhile, so that it is not among them.
  if (f) ++f->refcount;
  const int trimmed = doc_item_trim(ctx, item);
  if (f) --f->refcount;
  if (trimmed != ZK_OK) return ZK_ERR_GENERAL;
  if (int rc = obj_flow_make_current(ctx, flow, document, direction); rc != ZK_OK) return rc;
  if (!f) return ZK_OK;
  // Each page of the flow is drawn on its background, not over the last one.
  f->background_state = 7;
  // A flow with a page region of its own shows its text in that region's
  // box rather than over the whole view.
  if (uint32_t region = 0; f->region_table && lay_region_find_by_kind(ctx, f, 1, &region) == ZK_OK && region) {
    uint32_t start = 0, end = 0;
    if (lay_flow_first_region_box(ctx, f, &start, &end) != ZK_OK) return ZK_ERR_GENERAL;
    const int32_t x0 = int16_t(start & 0xFFFF), y0 = int16_t(start >> 16);
    const int32_t x1 = int16_t(end & 0xFFFF), y1 = int16_t(end >> 16);
    item->area[0] = eng_saturate16(x0);
    item->area[1] = eng_saturate16(y0);
    item->area[2] = eng_saturate16(int64_t{x1} - x0 + 1);
    item->area[3] = eng_saturate16(int64_t{y1} - y0 + 1);
  }
  // Boxes are cut from the page the flow was just given.
  return obj_flow_placement_build(ctx, document, f);
}

int obj_flow_enter_start(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction,
                         int32_t) {
  if (!ctx || !flow || !document) return ZK_ERR_ARGUMENT;
  SectionItem* item = item_of(document);
  if (!item) return ZK_ERR_GENERAL;
  if (switch_flow(ctx, document, item, flow, direction) != ZK_OK) return ZK_ERR_GENERAL;
  if (flow->op_kind == kSearchPage) {
    item->paging_mode = 1;
    return obj_render_page_from(ctx, nullptr, item, 0, 0, item->area[2], page_extent(item), 0,
                                document->writing_mode, 0, 0);
  }
  ZkFlowRecord* f = as_text(flow);
  if (!f) return ZK_ERR_GENERAL;
  // A composition whose first block was never composed (and any of a
  // plain-text book) starts afresh; else the page starts on the first
  // block's first line, or with placed objects on the first composed line.
  int32_t start_line = -1;
  if (f->comp_state) {
    const BlockRecord* first = document->content_kind == 2 ? nullptr : block_at(f, 1);
    if (!first || !first->loaded) {
      if (lay_compstate_free(ctx, f->comp_state) != ZK_OK) return ZK_ERR_GENERAL;
      f->comp_state = nullptr;
    } else if (!f->object_place) {
      start_line = first->first_line;
    } else if (const ZkPtrArray* lines = lines_of(f); lines && lines->count) {
      start_line = static_cast<const LineRecord*>(lines->items[0])->number;
      // In these display modes the boxes are filled again from that line,
      // so that the first page begins with it in box 0.
      int32_t consumed = 0;
      if (((int32_t{document->display_mode} - 1) & 2) &&
          lay_objplace_replace_from(ctx, document, f, start_line, 1, &consumed) != ZK_OK)
        return ZK_ERR_GENERAL;
    }
  }
  if (int rc = obj_flow_compose_setup(ctx, document, flow); rc != ZK_OK) return rc;
  f->composed_state = 2;
  const int rc = start_line >= 0 && line_of(f, start_line)
                     ? (item->paging_mode = 1, render_fresh(ctx, document, item, start_line, 0))
                     : show_from_position(ctx, document, item, f, flow_start(document, f));
  if (rc != ZK_OK) return rc;
  if (document->last_text_gate) document->last_text_lines = item->last_line - item->first_line;
  return ZK_OK;
}

int obj_text_enter_at(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, int32_t position,
                      int32_t mode) {
  if (!ctx || !flow || !document) return ZK_ERR_GENERAL;
  SectionItem* item = item_of(document);
  ZkFlowRecord* f = as_text(flow);
  if (!item || !f) return ZK_ERR_GENERAL;
  if (switch_flow(ctx, document, item, flow, uint32_t(mode)) != ZK_OK) return ZK_ERR_GENERAL;
  if (obj_flow_compose_setup(ctx, document, flow) != ZK_OK) return ZK_ERR_GENERAL;
  return show_from_position(ctx, document, item, f, position);
}

int obj_flow_show_by_kind(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, int32_t position,
                          int32_t mode) {
  if (!document || !flow) return ZK_ERR_GENERAL;
  SectionItem* item = item_of(document);
  auto* previous = item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
  if (int rc = flow_op_enter_at(ctx, flow, document, position, mode); rc != ZK_OK) return rc;
  return eng_flow_changed(ctx, document, flow, previous) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_flow_show_start(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, uint32_t mode) {
  SectionItem* item = item_of(document);
  if (!item || !flow) return ZK_ERR_GENERAL;
  const int32_t switched = item->flow != flow;
  return flow_op_enter_start(ctx, flow, document, mode, switched) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

namespace {

// Going to an end of the section: what plays on the book's pages stops,
// and so does what the host plays for it.
int stop_media(ZkEngineContext* ctx) {
  const bool stopped = doc_media_stop_all(ctx) == ZK_OK;
  return doc_media_host_stop(ctx) == ZK_OK && stopped ? ZK_OK : ZK_ERR_GENERAL;
}

}  // namespace

int obj_section_show_first(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode) {
  SectionItem* item = item_of(document);
  if (!item) return ZK_ERR_GENERAL;
  ZkContentHeader* flow = entry_flow(item, false);
  if (!flow || stop_media(ctx) != ZK_OK) return ZK_ERR_GENERAL;
  return obj_flow_show_start(ctx, document, flow, mode);
}

int obj_section_show_last(ZkEngineContext* ctx, DocumentRecord* document) {
  SectionItem* item = item_of(document);
  if (!item) return ZK_ERR_GENERAL;
  ZkContentHeader* flow = entry_flow(item, true);
  if (!flow || stop_media(ctx) != ZK_OK) return ZK_ERR_GENERAL;
  return flow_op_enter_last_end(ctx, flow, document, document->writing_mode) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_flow_activate_fixed(ZkEngineContext* ctx, ZkContentHeader*, DocumentRecord* document) {
  if (!document) return ZK_ERR_ARGUMENT;
  SectionItem* item = item_of(document);
  if (!item) return ZK_ERR_GENERAL;
  const bool was_set = document->writing_mode & 1;
  document->writing_mode |= 1;
  if (was_set || !document->style) return ZK_OK;
  return doc_item_margins_update(ctx, item) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_flow_show_object(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, int32_t id,
                         uint32_t mode, int32_t) {
  SectionItem* item = item_of(document);
  ZkFlowRecord* f = as_text(flow);
  if (!item || !f) return ZK_ERR_GENERAL;
  auto* previous = static_cast<ZkContentHeader*>(item->flow);
  if (switch_flow(ctx, document, item, flow, mode) != ZK_OK) return ZK_ERR_GENERAL;
  AnchorNode* anchor = nullptr;
  if (lay_object_lookup(ctx, flow, id, &anchor) != ZK_OK) return ZK_ERR_GENERAL;
  const int32_t position = anchor && anchor->position > 0 ? anchor->position : 0;
  if (obj_flow_compose_setup(ctx, document, flow) != ZK_OK) return ZK_ERR_GENERAL;
  if (show_from_position(ctx, document, item, f, position) != ZK_OK) return ZK_ERR_GENERAL;
  return eng_flow_changed(ctx, document, flow, previous) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_text_activate_object(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document,
                             ZkContentHeader* current, int32_t id, int32_t mode) {
  if (!item_of(document)) return ZK_ERR_GENERAL;
  const int32_t other = flow != current;
  return obj_flow_show_object(ctx, document, flow, id, uint32_t(mode), other) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_flow_dispatch_by_id(ZkEngineContext* ctx, DocumentRecord* document, uint32_t id, int32_t a, int32_t b) {
  SectionItem* item = item_of(document);
  if (!item || !item->entries) return ZK_ERR_GENERAL;
  for (int32_t i = 0; i < item->entry_count; ++i) {
    if (item->entries[i].id != id) continue;
    // An entry not read yet holds the placeholder, no flow: it is read first.
    auto* flow = doc_item_entry_record(ctx, item, uint32_t(i));
    if (!flow) return ZK_ERR_GENERAL;
    auto* current = static_cast<ZkContentHeader*>(item->flow);
    return flow_op_activate_object(ctx, flow, document, current, a, b) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  }
  return ZK_ERR_GENERAL;
}

int obj_item_flow_load_by_id(ZkEngineContext* ctx, DocumentRecord* document, int32_t flow_id,
                             uint32_t style_flags) {
  SectionItem* item = item_of(document);
  if (!ctx || !item) return ZK_ERR_GENERAL;
  // Read from the book when it is not resident.
  ZkContentHeader* flow = doc_item_find_by_id(ctx, item, static_cast<uint32_t>(flow_id));
  if (!flow) return ZK_ERR_GENERAL;
  return switch_flow(ctx, document, item, flow, style_flags) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_flow_advance_lines(ZkEngineContext* ctx, ZkContentHeader* flow, int32_t* io_line, int32_t* io_offset,
                           int32_t amount) {
  ZkFlowRecord* f = as_text(flow);
  if (!f || !lines_of(f) || !io_line || !io_offset) return ZK_ERR_GENERAL;
  const LineRecord* l = line_of(f, *io_line);
  const int32_t extent = l ? lay_line_extent(ctx, l) : -1;
  if (!l || extent < 1) return ZK_ERR_GENERAL;
  auto in_ink = [](const LineRecord* r, int64_t x) {
    return r->ink_low != 0x7FFF && x >= r->ink_low && x <= r->ink_high;
  };
  if (l->page_flags & kPageEnds) return *io_offset = extent - 1, ZK_OK;
  const int64_t offset = *io_offset;
  if (amount < extent - 1 - offset) {
    const int64_t to = offset + amount;
    *io_offset = int32_t(in_ink(l, to) ? std::max(l->ink_low - 1, 0) : to);
    return ZK_OK;
  }
  // On line by line, the extents of the lines passed summed.
  int64_t left = amount - (extent - 1 - offset);
  int32_t number = *io_line;
  for (;;) {
    const LineRecord* next = line_of(f, int64_t{number} + 1);
    if (!next) {
      int32_t last = 0;
      const LineRecord* end = lay_lines_last_number(lines_of(f), &last) == ZK_OK ? line_of(f, last) : nullptr;
      if ((end && (end->page_flags & kSectionLast)) || !ensure_line(ctx, f, int64_t{number} + 1)) break;
      next = line_of(f, int64_t{number} + 1);
    }
    const int32_t e = lay_line_extent(ctx, next);
    if (e < 1) return ZK_ERR_GENERAL;
    if (left <= e) {
      const int64_t to = left - 1;
      if (in_ink(next, to)) {
        if (next->ink_low == 0) break;  // the band starts the line: stay at the end of the one before
        *io_line = next->number;
        *io_offset = next->ink_low - 1;
        return ZK_OK;
      }
      *io_line = next->number;
      *io_offset = int32_t(to < 0 ? 0 : to);
      return ZK_OK;
    }
    left -= e;
    number = next->number;
  }
  const LineRecord* stay = line_of(f, number);
  *io_line = number;
  *io_offset = stay ? lay_line_extent(ctx, stay) - 1 : 0;
  return ZK_OK;
}

int obj_flow_switch_to(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, int32_t position,
                       uint32_t* io_mode, int32_t* out_first, int32_t* out_first_offset, int32_t* out_last,
                       int32_t* out_last_offset) {
  SectionItem* item = item_of(document);
  if (!item || !flow || !io_mode || !out_first || !out_first_offset || !out_last || !out_last_offset ||
      flow->op_kind == kImageFlow)
    return ZK_ERR_GENERAL;
  *out_first_offset = *out_last_offset = 0;
  if (switch_flow(ctx, document, item, flow, *io_mode) != ZK_OK) return ZK_ERR_GENERAL;
  if (flow->op_kind == kSearchPage) return *out_first = *out_last = 0, ZK_OK;
  ZkFlowRecord* f = as_text(flow);
  if (!f || obj_flow_compose_setup(ctx, document, flow) != ZK_OK) return ZK_ERR_GENERAL;
  int32_t used = 0;
  return lay_page_at_position(ctx, nullptr, f, 0, page_extent(item), position, out_first, out_first_offset, out_last,
                              out_last_offset, &used, document->current_index) == ZK_OK
             ? ZK_OK
             : ZK_ERR_GENERAL;
}

int obj_flow_show_position(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, int32_t position,
                           int32_t line_offset, uint32_t flags) {
  SectionItem* item = item_of(document);
  if (!item || !flow) return ZK_ERR_GENERAL;
  if (flow->op_kind == kImageFlow)
    return obj_flow_show_by_kind(ctx, document, flow, position, document->writing_mode) == ZK_OK ? ZK_OK
                                                                                                 : ZK_ERR_GENERAL;
  // The flow's background sound reaches the host once the page is shown.
  auto* previous = static_cast<ZkContentHeader*>(item->flow);
  uint32_t mode = 1;
  int32_t first = 0, start = 0, last = 0, end = 0;
  if (obj_flow_switch_to(ctx, document, flow, position, &mode, &first, &start, &last, &end) != ZK_OK)
    return ZK_ERR_GENERAL;
  if (flow->op_kind == kTextFlow && line_offset > 0 &&
      obj_flow_advance_lines(ctx, flow, &first, &start, line_offset) != ZK_OK)
    return ZK_ERR_GENERAL;
  // The rest of the page is fitted from the start in any case, so the
  // refit that flag 0x8000 would skip changes nothing here.
  (void)flags;
  item->paging_mode = 1;
  if (render_fresh(ctx, document, item, first, start) != ZK_OK) return ZK_ERR_GENERAL;
  return eng_flow_changed(ctx, document, flow, previous) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}
