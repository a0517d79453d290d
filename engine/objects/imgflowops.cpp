// The kind-8 slots of the per-kind operation tables: the page commands,
// entering a flow and the unit queries of image-object flows.
#include <algorithm>
#include <cstdint>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/drawing.h"
#include "engine/objects/transitionpriv.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Gives null for a null flow and for a flow of another kind, so callers need one test for both.
// The cast holds only because op_kind was compared first; go through here before reading
// img_page_count or any other ZkFlowRecord field.
ZkFlowRecord* image_flow(ZkContentHeader* flow) {
  return flow && flow->op_kind == 8 ? reinterpret_cast<ZkFlowRecord*>(flow) : nullptr;
}

// Display mode 1 shows paragraph images, the other modes layer sets.
bool paragraph_mode(const SectionItem* item) { return item && item->page_image_mode == 1; }

// Both obj_imgflow_progress and obj_imgflow_page_by_number filter entries with this test, so the
// page numbers of the one fit the lookup of the other. Their preset type 255 is no page type, so
// an entry whose class is not filled in is left out.
bool counts_as_pages(uint8_t type) { return type == 2 || type == 3 || type == 5; }

// The flow's last page, its last layer set.
int enter_end(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint16_t flags) {
  if (!flow || !d) return ZK_ERR_ARGUMENT;
  ZkFlowRecord* f = image_flow(flow);
  SectionItem* item = eng_current_item(ctx);
  // Paragraph images are not shown by this engine: there is no end to enter.
  if (!f || !item || paragraph_mode(item) || f->img_page_count == 0) return ZK_ERR_GENERAL;
  ImagePlace target{};
  // Pages count from 0, so a flow of 5 pages gives page 4; the test for zero pages above keeps the
  // subtraction from wrapping to 65535. Layer 255 stands in for the last set: the page's real
  // layer count is not looked up here, and the number goes to obj_imgflow_goto as it is.
  eng_place_init(&target, f, static_cast<uint16_t>(f->img_page_count - 1), -1, 255, 0, 0, 0);
  return obj_imgflow_goto(ctx, d, &target, flags);
}

// Steps by paragraph are for paragraph mode only; elsewhere the command
// just refreshes the view.
int paragraph_step(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d) {
  if (!flow || !d) return ZK_ERR_ARGUMENT;
  SectionItem* item = eng_current_item(ctx);
  if (!image_flow(flow) || !item) return ZK_ERR_GENERAL;
  // Nothing is moved or drawn here. The return code alone is the answer, and both directions share
  // it.
  return paragraph_mode(item) ? ZK_ERR_GENERAL : ZK_OK;
}

}  // namespace

// Only clears *done, so that the caller reads a defined value. The kind of the flow is not tested,
// unlike in the page steps below.
int obj_imgflow_pre_forward(ZkEngineContext*, ZkContentHeader* flow, DocumentRecord* d, uint32_t, int32_t* done) {
  if (!flow || !d || !done) return ZK_ERR_GENERAL;
  *done = 0;
  return ZK_OK;
}

int obj_imgflow_pre_backward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint32_t mask,
                             int32_t* done) {
  return obj_imgflow_pre_forward(ctx, flow, d, mask, done);
}

// The flow passed in serves for the kind check only. obj_imgflow_next is not handed it and works
// from the context and the document.
int obj_imgflow_page_next(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint32_t) {
  if (!image_flow(flow)) return ZK_ERR_GENERAL;
  return obj_imgflow_next(ctx, d);
}

int obj_imgflow_page_prev(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint32_t) {
  if (!image_flow(flow)) return ZK_ERR_GENERAL;
  return obj_imgflow_prev(ctx, d);
}

// Enters at page 0, layer set 0. Neither the page count nor the display mode is tested here, as
// enter_end does, so an empty flow also reaches obj_imgflow_goto.
int obj_imgflow_enter_start(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint32_t, int32_t) {
  if (!flow || !d) return ZK_ERR_ARGUMENT;
  ZkFlowRecord* f = image_flow(flow);
  if (!f) return ZK_ERR_GENERAL;
  ImagePlace target{};
  eng_place_init(&target, f, 0, -1, 0, 0, 0, 0);
  return obj_imgflow_goto(ctx, d, &target, OBJ_STEP_ENTER);
}

int obj_imgflow_enter_at(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, int32_t position, int32_t) {
  if (!flow || !d) return ZK_ERR_ARGUMENT;
  ZkFlowRecord* f = image_flow(flow);
  if (!f) return ZK_ERR_GENERAL;
  ImagePlace target{};
  // A position holds the page index above the low byte and the layer set in the low byte: 0x0203
  // is page 2, layer set 3. obj_imgflow_unit_position builds the same form with layer set 0.
  eng_place_init(&target, f, static_cast<uint16_t>(position >> 8), -1, static_cast<uint8_t>(position & 0xFF), 0, 0, 0);
  return obj_imgflow_goto(ctx, d, &target, OBJ_STEP_ENTER);
}

int obj_imgflow_activate_object(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, ZkContentHeader*,
                                int32_t id, int32_t) {
  ZkFlowRecord* f = image_flow(flow);
  uint16_t page = 0;
  // The id is resolved to a page before a target is built, so an id without a page fails with the
  // current place untouched.
  if (!f || !d || obj_imgflow_page_of_id(static_cast<uint32_t>(id), &page) != ZK_OK) return ZK_ERR_GENERAL;
  ImagePlace target{};
  eng_place_init(&target, f, page, -1, 0, 0, 0, 0);
  return obj_imgflow_goto(ctx, d, &target, OBJ_STEP_ENTER);
}

// Units count from 1 while the page in a position counts from 0: 0x0203 is page 2 and gives unit
// 3. The shift drops the layer byte, so every layer set of a page falls in the same unit.
int obj_imgflow_unit_of_position(ZkEngineContext*, ZkContentHeader* flow, int32_t position, int32_t* out) {
  if (!image_flow(flow) || !out) return ZK_ERR_GENERAL;
  *out = static_cast<uint16_t>(position >> 8) + 1;
  return ZK_OK;
}

// The index counts from 0, unlike the unit that obj_imgflow_unit_of_position returns: index 2
// gives position 512, which that method turns into unit 3. An index at or past the page count
// still returns ZK_OK but stores -1, so callers must test the value as well as the code.
int obj_imgflow_unit_position(ZkEngineContext*, ZkContentHeader* flow, DocumentRecord*, uint16_t index,
                              int32_t* out) {
  ZkFlowRecord* f = image_flow(flow);
  if (!f || !out) return ZK_ERR_GENERAL;
  *out = index < f->img_page_count ? int32_t(index) * 256 : -1;
  return ZK_OK;
}

int obj_imgflow_paging_flags(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint16_t* out) {
  if (!image_flow(flow)) return ZK_ERR_GENERAL;
  return obj_imgflow_paging(ctx, d, out);
}

int obj_imgflow_edge_flags(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, int16_t* out) {
  if (!image_flow(flow)) return ZK_ERR_GENERAL;
  return obj_imgflow_edges(ctx, d, out);
}

int obj_imgflow_preload(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  if (!image_flow(flow)) return ZK_ERR_GENERAL;
  return obj_imgflow_load_request(ctx, item, request);
}

int obj_imgflow_leave(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d) {
  if (!image_flow(flow) || !d) return ZK_ERR_GENERAL;
  // The timer stops and the fade picture goes with the page left.
  if (int rc = obj_imgflow_release(ctx, eng_current_item(ctx)); rc != ZK_OK) return rc;
  // The host is told only after the release has succeeded; a failed release returns its own code
  // and no message goes out.
  return obj_imgflow_tell_host(ctx, d, 0);
}

int obj_imgflow_resource_reset(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  if (!image_flow(flow)) return ZK_ERR_GENERAL;
  return obj_imgflow_mark_request(ctx, item, request);
}

// Entering needs nothing of the flow itself: the step that follows
// settles the place.
int obj_imgflow_enter(ZkEngineContext*, ZkContentHeader* flow, DocumentRecord* d, uint32_t*) {
  return image_flow(flow) && d ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_imgflow_unload(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item) {
  if (!image_flow(flow) || !item) return ZK_ERR_GENERAL;
  // Timer and pictures hang on the item, not on the flow. When the item shows a different flow,
  // releasing them would take them from that flow, so the call succeeds without doing anything.
  return item->flow == flow ? obj_imgflow_release(ctx, item) : ZK_OK;
}

// The flow owns no records of this layer.
int obj_imgflow_free(ZkEngineContext*, ZkContentHeader* flow) { return image_flow(flow) ? ZK_OK : ZK_ERR_GENERAL; }

int obj_imgflow_enter_last(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint32_t) {
  return enter_end(ctx, flow, d, OBJ_STEP_ENTER);
}

// Goes to the same place as obj_imgflow_enter_last; only the step flag differs, marking the move
// as a backward one.
int obj_imgflow_enter_prev_end(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint32_t) {
  return enter_end(ctx, flow, d, OBJ_STEP_BACK);
}

int obj_imgflow_step_forward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint32_t,
                             const int32_t*) {
  return paragraph_step(ctx, flow, d);
}

int obj_imgflow_step_backward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint32_t,
                              const int32_t*) {
  return paragraph_step(ctx, flow, d);
}

int obj_imgflow_recompose(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint32_t) {
  if (!flow || !d) return ZK_ERR_ARGUMENT;
  ZkFlowRecord* f = image_flow(flow);
  SectionItem* item = eng_current_item(ctx);
  // Only the flow on show can be recomposed, because the page and layer set read below describe
  // the item's current flow.
  if (!f || !item || item->flow != flow) return ZK_ERR_GENERAL;
  ImagePlace target{};
  // The place is copied before the unload and before item->flow is emptied. The error path at the
  // end needs it again to put the page and layer set back.
  eng_place_init(&target, f, item->img_page, -1, item->img_layer, 0, 0, 0);
  // Unloading forgets the display flags; a hidden layer set stays hidden.
  const bool hidden = item->img_display_flags & 0x02;
  int rc = flow_op_unload(ctx, flow, item);
  if (rc != ZK_OK) return rc;
  // The view is cleared first, so that the place is drawn afresh on it.
  if (!hidden) {
    auto* running = static_cast<PageObject*>(d->page_object);
    // A running page object is stopped around the clearing, unless img_defer is 1. It is started
    // again before rc is tested, so a failed clear does not leave it stopped.
    const bool bracket = running && running->state == kPageObjectRunning && d->img_defer != 1;
    if (bracket) cmd_object_stop(ctx, running);
    rc = eng_view_clear(ctx, objdraw::page_background(d));
    if (bracket) cmd_object_start(ctx, running);
    if (rc != ZK_OK) return ZK_ERR_GENERAL;
  }
  // A refused show leaves the item where it was rather than on no flow at
  // all.
  void* prev_flow = item->img_prev_flow;
  const uint16_t prev_page = item->img_prev_page;
  const uint8_t prev_layer = item->img_prev_layer;
  // The item names neither a current nor a previous flow while the place is entered again. The
  // previous place was saved just above because a failure has to restore it.
  item->flow = nullptr;
  item->img_prev_flow = nullptr;
  rc = obj_imgflow_goto(ctx, d, &target, paragraph_mode(item) ? OBJ_STEP_PARAGRAPH : OBJ_STEP_BACK);
  if (rc != ZK_OK) {
    // If the failed step already set a flow, its place is kept; only an item left without one gets
    // the old flow, page and layer set back. The previous-place fields are restored in both cases.
    if (!item->flow) {
      item->flow = f;
      item->img_page = target.page;
      item->img_layer = target.layer;
    }
    item->img_prev_flow = prev_flow;
    item->img_prev_page = prev_page;
    item->img_prev_layer = prev_layer;
    return rc;
  }
  if (hidden) return ZK_OK;
  return d->host_objects ? lay_objects_notify_host(ctx, d->host_objects) : ZK_OK;
}

// Reports the page number, from 1, across all page entries of the item, and their total. With
// counts 3, 4 and 2 and page index 1 of the second entry on show, running is 3, so *number is 5
// and *total is 9.
int obj_imgflow_progress(ZkEngineContext* ctx, DocumentRecord* d, int32_t* number, int32_t* total) {
  if (!d || !number || !total) return ZK_ERR_GENERAL;
  *number = *total = 0;
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  // An item without its tables or entries is not an error: both results stay 0.
  if (!item->sub_entry_counts || !item->entries || item->entry_count <= 0) return ZK_OK;
  int64_t running = 0, sum = 0, at = 0;
  bool passed = false;
  for (int32_t i = 0; i < item->entry_count; ++i) {
    uint8_t type = 255;
    doc_char_class_at(item, i, &type);
    const bool pages = counts_as_pages(type);
    // Only the first entry that matches the flow counts, so a record listed twice cannot move the
    // number. A matching entry of a non-page type, or no match, leaves the number at 0 while the
    // total is still summed.
    if (!passed && item->entries[i].record == item->flow) {
      passed = true;
      at = pages ? running + item->img_page + 1 : 0;
    }
    if (!pages) continue;
    sum += item->sub_entry_counts[i];
    if (!passed) running += item->sub_entry_counts[i];
  }
  *number = static_cast<int32_t>(std::min<int64_t>(at, INT32_MAX));
  *total = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  return ZK_OK;
}

int obj_imgflow_layerset_values(ZkEngineContext* ctx, DocumentRecord* d, uint32_t* first, uint32_t* second) {
  if (!first || !second) return ZK_ERR_GENERAL;
  *first = *second = 0;
  imgtr::Picture p{};
  if (!d || imgtr::current_page(ctx, d, &p) != ZK_OK) return ZK_ERR_GENERAL;
  // Without a target page both values stay 0 and the call succeeds, even if the set has an anchor
  // id.
  if (p.set->target_page == 0) return ZK_OK;
  *first = p.set->target_page;
  if (p.set->anchor_id != 0) *second = p.set->anchor_id;
  return ZK_OK;
}

int obj_imgflow_page_by_number(ZkEngineContext* ctx, DocumentRecord* d, uint32_t n, int32_t single,
                               AnimatedImage** out, uint32_t* entry) {
  if (!d || !out || !entry) return ZK_ERR_GENERAL;
  *out = nullptr;
  SectionItem* item = eng_current_item(ctx);
  if (!item || n == 0 || !item->sub_entry_counts || !item->entries) return ZK_ERR_GENERAL;
  int64_t before = 0;
  for (int32_t i = 0; i < item->entry_count; ++i) {
    uint8_t type = 255;
    doc_char_class_at(item, i, &type);
    if (!counts_as_pages(type)) continue;
    // When single is set, an entry with bit 0x80 in its class code counts as one page however many
    // it holds. The numbering then differs from that of obj_imgflow_progress.
    const bool one = single && item->class_codes && (item->class_codes[i] & 0x80);
    const int64_t count = one ? 1 : item->sub_entry_counts[i];
    // Skips entries until one reaches n, which counts from 1. With counts 3, 4 and 2 and n = 5,
    // the first entry is passed, the second holds it since 3 + 4 >= 5, and the page index is 5 - 3
    // - 1 = 1.
    if (before + count < n) {
      before += count;
      continue;
    }
    ZkFlowRecord* f = image_flow(doc_item_entry_record(ctx, item, static_cast<uint32_t>(i)));
    if (!f) return ZK_ERR_GENERAL;
    *entry = static_cast<uint32_t>(i);
    return eng_object_page_get(ctx, d, f, static_cast<int32_t>(n - before - 1), out) == ZK_OK && *out
               ? ZK_OK
               : ZK_ERR_GENERAL;
  }
  // Reached when n is larger than the sum of the counts; *out is null and *entry keeps the
  // caller's value.
  return ZK_ERR_GENERAL;
}
