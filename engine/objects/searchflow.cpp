// The operation-table handlers of search pages: paging and edge flags, the
// steps handed to the page steps, entering and leaving, and the unit
// queries. With a key the moves run over the result lines; without one over
// the candidate list and the page's own scroll state.
#include "engine/objects/flowaccess.h"

using namespace zkflow;

namespace {

// Redraw bits a step carries while it runs (DocumentRecord::redraw_flags).
constexpr uint16_t kStepWithKey = 0x2000;
constexpr uint16_t kStepWithoutKey = 0x2004;
constexpr uint16_t kStepClear = 0xDFFB;
constexpr uint8_t kStepAtRest = 255;


SearchPage* current_search(DocumentRecord* document) {
  SectionItem* item = item_of(document);
  return item ? as_search(current_flow(item)) : nullptr;
}

bool unset(int32_t mark) { return mark == kSearchNone; }

uint16_t flags_with_key(const SearchPage* p, const SearchKeyInput* input) {
  const int32_t* m = p->marks;
  bool back = false;
  if (!unset(m[0])) back = input->mode == 1 ? !(input->value == 1 && input->value16 == 1) : m[0] != 0;
  const bool c = m[0] < m[3];
  const bool forward = unset(m[2]) ? !unset(m[1]) : m[2] > m[1];
  const bool e = m[3] < m[1];
  uint16_t flags = 0;
  if (back) flags |= 0x05;
  if (c) flags |= 0x01;
  if (forward) flags |= 0x0A;
  if (e) flags |= 0x02;
  return flags;
}

// Whether the candidate list can move back without a key.
bool candidates_back(const SearchPage* p) {
  const auto rule_r = [p] {
    if (p->selected_entry != -1) return false;
    if (p->result_page != 0) return true;
    if (p->entry_mark_a == p->entry_mark_b) return p->scroll != 0;
    return true;
  };
  const bool listed = p->candidates.count != 0;
  if (p->paging_mode) {
    if (listed) return true;
    if (p->scroll == 0) return false;
    return rule_r();
  }
  if (p->entry_mark_b == -1) return false;
  if (listed && p->result_page == 0) return false;
  return rule_r();
}

}  // namespace

int obj_search_pre_forward(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t* done) {
  if (!done) return ZK_ERR_ARGUMENT;
  // The page never handles the command itself: the page step does.
  *done = 0;
  return ZK_OK;
}

int obj_search_pre_backward(ZkEngineContext*, ZkContentHeader*, DocumentRecord* document, uint32_t, int32_t* done) {
  if (!done) return ZK_ERR_ARGUMENT;
  *done = 0;
  return current_search(document) ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_search_paging_flags(ZkEngineContext*, ZkContentHeader* flow, DocumentRecord* document, uint16_t* out) {
  if (!out) return ZK_ERR_ARGUMENT;
  *out = 0;
  SectionItem* item = item_of(document);
  SearchPage* p = as_search(flow);
  if (!item || !p) return ZK_ERR_ARGUMENT;
  if (doc_search_is_active(p)) {
    if (!item->key_input) return ZK_ERR_GENERAL;
    *out = flags_with_key(p, item->key_input);
    return ZK_OK;
  }
  const bool back = candidates_back(p);
  const bool more = !doc_search_at_end(p);
  uint16_t flags = 0;
  if (document->display_mode == 2) {
    // The item's flows decide the crossings.
    if (!first_entry(item, flow)) flags |= 0x05;
    if (!last_entry(item, flow)) flags |= 0x0A;
  }
  if (back) flags |= 0x01;
  if (more) flags |= 0x02;
  *out = flags;
  return ZK_OK;
}

int obj_search_edge_flags(ZkEngineContext*, ZkContentHeader* flow, DocumentRecord* document, int16_t* out) {
  if (!out) return ZK_ERR_ARGUMENT;
  *out = 0;
  SectionItem* item = item_of(document);
  SearchPage* p = as_search(flow);
  if (!item || !p || doc_search_is_active(p)) return ZK_OK;
  int16_t flags = 0;
  const bool at_start =
      (p->result_page == 0 && p->scroll == 0 && !p->paging_mode) || (!p->candidates.count && p->scroll == 0);
  if (at_start) flags |= first_entry(item, flow) ? 0x15 : 0x14;
  if (doc_search_at_end(p)) flags |= last_entry(item, flow) ? 0x2A : 0x28;
  *out = flags;
  return ZK_OK;
}

int obj_search_step_forward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction,
                            const int32_t*) {
  SearchPage* p = as_search(flow);
  if (!p || !item_of(document)) return ZK_ERR_GENERAL;
  if (doc_search_is_active(p)) {
    const int rc = obj_step_next_line(ctx, document, direction);
    return rc < 0 ? rc : ZK_OK;
  }
  if (document->display_mode != 2) return ZK_OK;
  return obj_step_next_flow(ctx, document, direction) < 0 ? ZK_ERR_GENERAL : ZK_OK;
}

int obj_search_step_backward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document,
                             uint32_t direction, const int32_t*) {
  SearchPage* p = as_search(flow);
  if (!p || !item_of(document)) return ZK_ERR_GENERAL;
  if (doc_search_is_active(p)) {
    const int rc = obj_step_prev_line(ctx, document, direction);
    return rc < 0 ? rc : ZK_OK;
  }
  if (document->display_mode != 2) return ZK_OK;
  return obj_step_prev_flow(ctx, document, direction) < 0 ? ZK_ERR_GENERAL : ZK_OK;
}

namespace {

using PageStep = int (*)(ZkEngineContext*, DocumentRecord*, uint32_t);

// A page step brackets itself with the step bits; a failed one leaves them
// as the step left them.
int page_step(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction,
              PageStep step) {
  SearchPage* p = as_search(flow);
  if (!p || !item_of(document)) return ZK_ERR_GENERAL;
  const bool keyed = doc_search_is_active(p);
  const uint16_t saved = document->redraw_flags;
  document->redraw_flags |= keyed ? kStepWithKey : kStepWithoutKey;
  p->stepping = keyed ? 8 : 0;
  const int rc = step(ctx, document, direction);
  if (rc < 0) return rc;
  document->redraw_flags = keyed ? saved : uint16_t(document->redraw_flags & kStepClear);
  p->stepping = kStepAtRest;
  return ZK_OK;
}

}  // namespace

int obj_search_page_next(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction) {
  return page_step(ctx, flow, document, direction, obj_step_next_page);
}

int obj_search_page_prev(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction) {
  return page_step(ctx, flow, document, direction, obj_step_prev_page);
}

int obj_search_activate_object(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document,
                               ZkContentHeader* current, int32_t id, int32_t mode) {
  if (!item_of(document)) return ZK_ERR_GENERAL;
  const int32_t other = flow != current;
  return obj_flow_show_object(ctx, document, flow, id, uint32_t(mode), other) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_search_leave(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document) {
  if (!item_of(document)) return ZK_ERR_GENERAL;
  return doc_search_page_reset(ctx, as_search(flow)) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_search_enter(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t* direction) {
  if (!ctx || !flow || !document || !direction) return ZK_ERR_ARGUMENT;
  SectionItem* item = item_of(document);
  if (!item) return ZK_ERR_GENERAL;
  SearchPage* p = as_search(flow);
  if (!p) return ZK_ERR_GENERAL;
  // The flows no one holds go before this one is shown.
  if (doc_item_trim(ctx, item) != ZK_OK) return ZK_ERR_GENERAL;
  return obj_flow_make_current(ctx, flow, document, direction) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

namespace {

// Lays the key page out for the item's view and draws it; the page rests
// after it is drawn.
int show_key_page(ZkEngineContext* ctx, SectionItem* item, SearchPage* p, uint32_t direction) {
  int32_t line = 0, count = 0, offset = 0;
  if (doc_search_page_layout(ctx, p, item->area[2], page_extent(item), direction, 0x7FFFFFFF, &line, &count,
                             &offset) != ZK_OK)
    return ZK_ERR_GENERAL;
  p->stepping = kStepAtRest;
  item->paging_mode = 1;
  // The drawer takes its rows from the page's own marks.
  if (obj_render_page_from(ctx, nullptr, item, line, offset, item->area[2], page_extent(item), 0,
                           int32_t(direction), 0, 0) != ZK_OK)
    return ZK_ERR_GENERAL;
  p->stepping = kStepAtRest;
  return ZK_OK;
}

}  // namespace

int obj_search_enter_at(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, int32_t,
                        int32_t mode) {
  if (!ctx || !flow || !document) return ZK_ERR_ARGUMENT;
  SectionItem* item = item_of(document);
  SearchPage* p = as_search(flow);
  if (!item || !p) return ZK_ERR_GENERAL;
  // Every place of the page lies at its start: the page itself is shown.
  if (switch_flow(ctx, document, item, flow, uint32_t(mode)) != ZK_OK) return ZK_ERR_GENERAL;
  return show_key_page(ctx, item, p, uint32_t(mode));
}

int obj_search_recompose(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction) {
  if (!ctx || !flow || !document) return ZK_ERR_ARGUMENT;
  SectionItem* item = item_of(document);
  SearchPage* p = as_search(flow);
  if (!item || !p || item->flow != flow) return ZK_ERR_GENERAL;
  return show_key_page(ctx, item, p, direction);
}

// The page keeps nothing of its own across a resource level reset.
int obj_search_resource_reset(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*) { return ZK_OK; }

int obj_search_free(ZkEngineContext* ctx, ZkContentHeader* flow) {
  SearchPage* p = as_search(flow);
  if (!ctx || !p) return ZK_ERR_GENERAL;
  return doc_search_page_free(ctx, p);
}

int obj_search_unit_of_position(ZkEngineContext*, ZkContentHeader*, int32_t, int32_t* out) {
  if (!out) return ZK_ERR_ARGUMENT;
  *out = 1;  // the whole page is one unit
  return ZK_OK;
}

int obj_search_unit_position(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint16_t index, int32_t* out) {
  if (!out) return ZK_ERR_ARGUMENT;
  if (index != 0) return ZK_ERR_GENERAL;
  *out = 0;
  return ZK_OK;
}
