// A viewer's document: open, register, first layout and close.
#include <cassert>
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

using zkcmd::is_view;

namespace {

// Opens a document for a viewer, enters it in the global table of open contents, lays out its
// first page and closes it. cmd_doc_open runs open_steps, which hangs the new DocumentRecord on
// the viewer early, so that destroy_document can undo a later failure. cmd_doc_first_layout needs
// that document and places the starting position in it. cmd_doc_close gives the table slot back,
// tells the host, then destroys the document or, while the viewer is busy, closes only its source;
// cmd_viewer_free destroys what such a close left. These three entry points pass the view's result
// through settle.
ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// A null block is accepted, so callers can pass fields that were never filled.
void release(ZkEngineContext* ctx, void* block) {
  if (block && ctx && ctx->globals) eng_pool_free(pool_of(ctx), block);
}

using zkcmd::view_begin;

int32_t settle(ViewerRecord* v, int32_t r) { return zkcmd::view_result(v, r); }

// A step that returned ZK_OK still counts as failed when the error word is set, even if an earlier
// step set it.
bool failed(ZkEngineContext* ctx, int32_t r) { return r != ZK_OK || ctx->globals->last_error != 0; }

// The item's text buffer: a plain book's flow and its text source, which
// the item does not hold among its entries; an image book's stand-in flow
// goes the same way.
void release_text(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!d->text_reader && !bvf_ib_of(d)) return;
  SectionItem* item = d->items && d->item_count > 0 ? d->items[0] : nullptr;
  if (auto* flow = item ? static_cast<ZkFlowRecord*>(item->flow) : nullptr) {
    // The composition state goes before the flow that points to it, and the pointer is cleared so
    // that eng_flow_free does not meet a freed block.
    if (flow->comp_state) lay_compstate_free(ctx, flow->comp_state);
    flow->comp_state = nullptr;
    eng_flow_free(ctx, flow);
    // The item outlives this call and goes through lay_doc_destroy later, so it must not keep
    // pointers to the freed flow.
    item->content = nullptr;
    item->flow = nullptr;
  }
  if (d->text_reader) lay_plain_source_free(ctx, d->text_reader);
  d->text_reader = nullptr;
}

// Everything a document holds on the pool, then the document itself.
void destroy_document(ZkEngineContext* ctx, ViewerRecord* v) {
  DocumentRecord* d = v->document;
  if (!d) return;
  // The item's release saves the user-data file, but a plain book's page
  // goes with its text first: a file that keeps the reading position is
  // saved while the page is still composed, and the release then saves
  // the notes alone.
  if (d->text_reader && d->udt_save_mode == 1 && doc_udt_save_notes(ctx, nullptr, 2) == ZK_OK) d->udt_save_mode = 0;
  release_text(ctx, d);
  cmd_doc_settings_release(ctx, d);
  release(ctx, d->locator_path);
  release(ctx, d->locator_query);
  // The record is still handed to lay_doc_destroy, which must not find freed strings in it.
  d->locator_path = d->locator_query = nullptr;
  lay_doc_destroy(ctx, d);
  lay_doc_free_block(ctx, d);
  v->document = nullptr;
  // The container the book open installed as the book's reader closes with it.
  bvf_book_reader_remove(ctx);
  // Only a viewer that is already current is set again, now without a document; another current
  // viewer stays in place.
  if (ctx->globals->viewer == v) obj_set_current_viewer(ctx, v);
}

// The result has room for a closing zero, so n + 1 must fit the pool's 32-bit size; a larger n
// gives null, as a failed allocation does. With n = 0 the result is a single zero byte, and the
// caller owns it.
uint8_t* copy_bytes(ZkEngineContext* ctx, const uint8_t* bytes, size_t n) {
  auto* out = n < UINT32_MAX ? static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), static_cast<uint32_t>(n + 1)))
                             : nullptr;
  if (!out) return nullptr;
  std::memcpy(out, bytes, n);
  out[n] = 0;
  return out;
}

// Splits the viewer's locator at its first '?' into the document's path and
// query parts; the viewer gives it up.
int32_t take_locator(ZkEngineContext* ctx, ViewerRecord* v, DocumentRecord* d) {
  const auto* text = reinterpret_cast<const char*>(v->locator);
  const char* mark = std::strchr(text, '?');
  // A locator without a '?' is an error and not a path with an empty query.
  if (!mark) return ZK_ERR_GENERAL;
  const auto* bytes = v->locator;
  size_t head = static_cast<size_t>(mark - text);
  uint8_t* path = copy_bytes(ctx, bytes, head);
  // For "a/b?c=1" head is 3, so the path is "a/b" and the query the 3 bytes "c=1". A '?' at the
  // very end gives an empty query, which is valid.
  uint8_t* query = path ? copy_bytes(ctx, bytes + head + 1, std::strlen(mark + 1)) : nullptr;
  if (!query) {
    // The path may be null here, which release accepts. The viewer still has its locator, because
    // it is given up only after both copies exist.
    release(ctx, path);
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  d->locator_path = path;
  d->locator_query = query;
  release(ctx, v->locator);
  v->locator = nullptr;
  return ZK_OK;
}

uint16_t* copy16(ZkEngineContext* ctx, const uint16_t* s) {
  // The size is worked out in 64 bits so that doubling cannot wrap: 5 units need (5 + 1) * 2 = 12
  // bytes. A size beyond 32 bits gives null.
  uint64_t bytes = (uint64_t{eng_wcslen(s)} + 1) * 2;
  auto* out = bytes <= UINT32_MAX ? static_cast<uint16_t*>(eng_pool_alloc(pool_of(ctx), static_cast<uint32_t>(bytes)))
                                  : nullptr;
  if (out) std::memcpy(out, s, bytes);
  return out;
}

int32_t open_steps(ZkEngineContext* ctx, ViewerRecord* v, const uint16_t* path) {
  DocumentRecord* d = lay_doc_create(ctx);
  if (!d) return ZK_ERR_GENERAL;
  // A zero option16a leaves the new document's own value standing, while option16b is copied even
  // when it is zero.
  if (v->option16a != 0) d->option16 = v->option16a;
  d->option16b = v->option16b;
  // From here on cmd_doc_open can clean up after a failure, since destroy_document works from
  // v->document.
  v->document = d;
  // Later calls such as eng_current_item get only the context, so the viewer becomes current with
  // its document already attached.
  obj_set_current_viewer(ctx, v);
  if (v->locator) {
    if (int32_t r = take_locator(ctx, v, d); r != ZK_OK) return r;
  }
  if (v->name16) {
    // The name is copied and the viewer keeps its own, unlike the locator and pending_table42,
    // which move to the document.
    uint16_t* name = copy16(ctx, v->name16);
    if (!name) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_NO_MEMORY;
    }
    release(ctx, d->name16);
    d->name16 = name;
  }
  if (!eng_current_item(ctx)) return ZK_ERR_GENERAL;
  if (failed(ctx, eng_pending_flush(ctx))) return ZK_ERR_GENERAL;
  // The table changes owner: the viewer's pointer is cleared so that the two records do not both
  // hold it. A document that already has a table is refused, and the viewer then keeps its own.
  if (v->pending_table42) {
    if (d->table42) return ZK_ERR_GENERAL;
    d->table42 = v->pending_table42;
    v->pending_table42 = nullptr;
  }
  d->path = copy16(ctx, path);
  if (!d->path) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  // This is the caller's own pointer, not a copy, so it is good only while the caller keeps the
  // string; d->path is the copy that belongs to the document.
  d->caller_path = path;
  // The file's kind decides how the content is read: 1 markup, 2 plain text.
  if (int kind = eng_book_kind_of_file(ctx, d->path); kind == 1 || kind == 2)
    d->content_kind = static_cast<uint32_t>(kind);
  if (int32_t r = eng_book_open(ctx, d, 0); r != ZK_OK) return r;
  // A step can return ZK_OK and still leave an error in the error word; that code then becomes the
  // result of the open.
  if (ctx->globals->last_error != 0) return ctx->globals->last_error;
  if (int32_t r = eng_book_kind_check(ctx, d); r != ZK_OK) return r;
  if (ctx->globals->last_error != 0) return ctx->globals->last_error;
  if (int32_t r = eng_book_host_step(ctx, d); r != ZK_OK) return r;
  if (ctx->globals->last_error != 0) return ctx->globals->last_error;
  // Registration comes last because destroy_document does not clear a table slot: a step failing
  // after it would leave the slot taken. Any refusal is reported as ZK_ERR_NO_MEMORY.
  if (cmd_doc_register(ctx, v) != ZK_OK) return ZK_ERR_NO_MEMORY;
  return ZK_OK;
}

}  // namespace

ViewerRecord* cmd_viewer_new(ZkEngineContext* ctx) {
  return static_cast<ViewerRecord*>(cmd_typed_array_new(ctx, kTypeDesc2, 1));
}

int32_t cmd_viewer_set_current(ZkEngineContext* ctx, ViewerRecord* viewer) {
  obj_set_current_viewer(ctx, viewer);
  return ZK_OK;
}

int32_t cmd_viewer_free(ZkEngineContext* ctx, ViewerRecord* viewer) {
  if (!viewer) return ZK_OK;
  // The mask drops the lowest bit, so types 2 and 3 both pass: 3 & 0xFFFE is 2.
  assert((viewer->type & 0xFFFE) == 2 && "not a live viewer record");
  // The viewer steps down before its document goes, so that destroy_document does not set it
  // current again.
  if (ctx->globals->viewer == viewer) obj_set_current_viewer(ctx, nullptr);
  // A document a stopped close kept: its source goes before the document.
  if (viewer->document) {
    cmd_doc_release_source(ctx, viewer->document);
    destroy_document(ctx, viewer);
  }
  int32_t r = cmd_typed_array_free(ctx, viewer, kTypeDesc2, 1);
  if (ctx->globals->viewer == viewer) obj_set_current_viewer(ctx, nullptr);
  // An aborted free counts as done; other codes reach the caller.
  return r == ZK_ERR_ABORTED ? ZK_OK : r;
}

int32_t cmd_doc_open(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* path16, const uint16_t*) {
  // These failures are only returned, as there is no valid view to settle them on; a null path is
  // found after view_begin and is settled.
  if (!ctx || !ctx->globals || !is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  view_begin(viewer);
  if (!path16) return settle(viewer, ZK_ERR_GENERAL);
  int32_t r = open_steps(ctx, viewer, path16);
  if (r != ZK_OK) {
    // A locator or pending table that had already moved to the document does not come back to the
    // viewer, so another attempt needs them set again.
    destroy_document(ctx, viewer);
    return settle(viewer, r);
  }
  viewer->abort_status = viewer->last_result = 0;
  return settle(viewer, ZK_OK);
}

int32_t cmd_doc_register(ZkEngineContext* ctx, ViewerRecord* viewer) {
  if (obj_viewer_busy_check(ctx)) {
    viewer->abort_status = viewer->last_result = ZK_ERR_ABORTED;
    return ZK_ERR_ABORTED;
  }
  if (!viewer->document) return ZK_ERR_ARGUMENT;
  EngineGlobalState* g = cmd_global_state();
  if (!g) return ZK_ERR_GENERAL;
  auto* served = static_cast<EngineContentObject*>(g->served_object);
  int32_t free_slot = -1;
  // The loop runs over the whole table even after it has found a free slot, because the same
  // served object may sit in a later one and may be open only once. The serial test keeps a free
  // slot, whose object may be null, from matching a null served object.
  for (uint32_t i = 0; i < kZkOpenContents; ++i) {
    if (g->open_contents[i].serial != 0 && g->open_contents[i].object == served) return ZK_ERR_GENERAL;
    if (g->open_contents[i].serial == 0 && free_slot < 0) free_slot = static_cast<int32_t>(i);
  }
  if (free_slot < 0) return ZK_ERR_GENERAL;
  uint32_t id = g->serial_counter + 1;
  // Ids stay positive because registration_id is signed and 0 means unregistered. After 2147483647
  // the next id would be negative, so registration is refused and the counter stays where it is.
  if (id == 0 || static_cast<int32_t>(id) <= 0) return ZK_ERR_GENERAL;
  g->serial_counter = id;
  g->open_contents[free_slot] = {id, served};
  viewer->document->registration_id = static_cast<int32_t>(id);
  // The decoder's completions find the document through the same slot.
  viewer->document->decode_session = id;
  return ZK_OK;
}

namespace {

int32_t place_start(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, EngineValueRecord* start) {
  uint32_t flags = d->style ? d->style->layout_byte : 0;
  // In markup a start with second set is dispatched by both values. Otherwise the flow of first is
  // loaded and third picks the place: {5, 0, -1} loads 5 and shows its start. A first of 0 falls
  // through to the beginning of the item.
  if (start && d->content_kind == 1 && start->first != 0) {
    if (start->second != 0)
      return obj_flow_dispatch_by_id(ctx, d, static_cast<uint32_t>(start->first), start->second,
                                     static_cast<int32_t>(flags));
    if (int32_t r = obj_item_flow_load_by_id(ctx, d, start->first, flags); r != ZK_OK) return r;
    // The flow is read after the load, so that the show works on what the load left in the item.
    auto* flow = static_cast<ZkContentHeader*>(item->flow);
    if (start->third == -1) return obj_flow_show_start(ctx, d, flow, flags);
    return obj_flow_show_by_kind(ctx, d, flow, start->third, static_cast<int32_t>(flags));
  }
  // A plain book's one flow holds every place, as a place shown later
  // finds it: a start there is not lost to the book's beginning.
  if (start && d->content_kind == 2 && start->third > 0 && item->flow &&
      static_cast<ZkContentHeader*>(item->flow)->op_kind == 1)
    return obj_flow_show_position(ctx, d, static_cast<ZkContentHeader*>(item->flow), start->third, start->fourth,
                                  flags);
  return obj_item_goto_start(ctx, d, flags);
}

int32_t first_layout(ZkEngineContext* ctx, ViewerRecord* v, ViewGeometry* area, ViewSettingsRecord* style,
                     EngineValueRecord* start) {
  DocumentRecord* d = v->document;
  SectionItem* item = d ? eng_current_item(ctx) : nullptr;
  if (!item || !style || !area) return ZK_ERR_GENERAL;
  // Geometry and style are applied before the flow is prepared, so the preparation works with both
  // in place.
  if (failed(ctx, obj_item_set_geometry(ctx, item, area->values))) return ZK_ERR_GENERAL;
  if (failed(ctx, obj_doc_apply_style(ctx, d, style))) return ZK_ERR_GENERAL;
  if (failed(ctx, obj_flow_prepare(ctx, d, item->flow))) return ZK_ERR_GENERAL;
  if (d->kind == 1) {
    // The content-database layer lays the book out over the view area.
    const ReqRect rect{1, area->values[7], area->values[8], area->values[10], area->values[11]};
    // A book of this kind is finished here; the deferral, draw mask and refresh below do not apply
    // to it.
    return bvf_ib_open(ctx, v, &rect, nullptr, start);
  }
  // A start with -2 in both first and third asks for the end of the item. It is handled apart
  // because place_start would take the -2 for an id, and it is carried out even when layout is
  // deferred.
  bool cover = start && start->first == -2 && start->third == -2;
  if (cover) {
    if (int32_t r = cmd_view_goto_item_end(ctx, v); r != ZK_OK) return r;
  } else if (d->defer_layout == 0) {
    if (int32_t r = place_start(ctx, d, item, start); r != ZK_OK) return r;
    if (int32_t r = obj_media_start_all(ctx, d); r != ZK_OK) return r;
  }
  // A deferred document returns with geometry, style and flow ready but with its draw mask
  // untouched.
  if (d->defer_layout != 0) return ZK_OK;
  // The open held painting off while the start was placed; the first page
  // is drawn by this refresh.
  if (int32_t r = cmd_doc_set_draw_mask(ctx, v, static_cast<uint8_t>(d->display_flags | 1)); r != ZK_OK) return r;
  return cmd_view_refresh_item(ctx, v, 1);
}

}  // namespace

int32_t cmd_doc_first_layout(ZkEngineContext* ctx, ViewerRecord* viewer, ViewGeometry* area,
                             ViewSettingsRecord* style, EngineValueRecord* start) {
  if (!ctx || !ctx->globals || !is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  view_begin(viewer);
  return settle(viewer, first_layout(ctx, viewer, area, style, start));
}

namespace {

using TwoArgCallback = int32_t (*)(void*, intptr_t, ZkEngineContext*);
using FourArgCallback = int32_t (*)(void*, intptr_t, intptr_t, intptr_t, ZkEngineContext*);

int32_t close_steps(ZkEngineContext* ctx, ViewerRecord* v) {
  DocumentRecord* d = v->document;
  if (!d) return ZK_ERR_GENERAL;
  // The slot goes first, so that no failing step can keep it.
  if (EngineGlobalState* g = cmd_global_state(); g && d->registration_id != 0) {
    // Unregistered documents are kept out by the test above, since their id of 0 would match the
    // free slots.
    for (auto& slot : g->open_contents)
      if (slot.serial == static_cast<uint32_t>(d->registration_id)) slot = {};
  }
  // With the id at 0, a close repeated after a refused one skips the slot step.
  d->registration_id = 0;
  d->decode_session = 0;
  if (!eng_current_item(ctx)) return ZK_ERR_GENERAL;
  if (auto cb = reinterpret_cast<HostCallbackFn>(v->host_callbacks[kViewerCloseSlot])) {
    // The host gets the three codes in this order, and the first answer other than ZK_OK ends the
    // close. The document then stays on the viewer with its source still open, but no longer
    // registered.
    for (intptr_t code : {1, 6, 7})
      if (int32_t r = cmd_call_host_callback(ctx, cb, v->host_value_1, code, 0, 1); r != ZK_OK) return r;
  }
  if (d->notify_mode == 0) {
    if (auto cb = reinterpret_cast<TwoArgCallback>(v->host_callbacks[kViewerTwoArgSlot])) {
      if (int32_t r = cb(nullptr, 1, ctx); r != ZK_OK) return r;
    }
    auto cb4 = reinterpret_cast<FourArgCallback>(v->host_callbacks[kViewerFourArgSlot]);
    // The mode is read again because the callback just made may have changed it.
    if (cb4 && d->notify_mode == 0) {
      if (int32_t r = cb4(nullptr, 0, 0, 1, ctx); r != ZK_OK) return r;
    }
  }
  cmd_timers_reset(ctx);
  cmd_item_release_resources(ctx, v);
  eng_pending_flush(ctx);
  // While the viewer is busy the document has to outlive this call, so only its source is closed
  // and the result is still ZK_OK.
  if (obj_viewer_busy_check(ctx)) {
    cmd_doc_release_source(ctx, d);
    v->abort_flag = 0;
    return ZK_OK;
  }
  destroy_document(ctx, v);
  return ZK_OK;
}

}  // namespace

int32_t cmd_doc_close(ZkEngineContext* ctx, ViewerRecord* viewer) {
  if (!ctx || !ctx->globals || !is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  view_begin(viewer);
  return settle(viewer, close_steps(ctx, viewer));
}

int32_t cmd_doc_release_source(ZkEngineContext* ctx, DocumentRecord* document) {
  if (!document) return ZK_ERR_ARGUMENT;
  if (document->content_kind == 1) document->content_handle = -1;
  int32_t r = ZK_OK;
  // A file of 0 means none is open. The field is zeroed even when closing fails, so a second call,
  // as cmd_viewer_free makes after a busy close, does not close the same handle twice.
  if (document->file != 0) r = xsw_file_close(document->file) == 0 ? ZK_OK : ZK_ERR_GENERAL;
  document->file = 0;
  (void)ctx;
  return r;
}
