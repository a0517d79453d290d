// The page history of a document: the pages left by jumps, walked back and
// forward by swapping the shown page with an entry's.
#include <cstring>
#include <initializer_list>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/compose/viewaccess.h"

namespace {

using zkview::item_of;

// Keeps the pages left by jumps in a list from oldest to newest, with `current` marking where the
// shown page stands. lay_history_push saves the page about to be left. Back and forward choose an
// entry, and lay_history_swap shows its page while the entry takes over the one left, so a single
// node serves both directions and its side flips between -1 (behind) and 1 (ahead). The shown page
// must be saved before its flow is left, and the callers store the new flow id and position in the
// entry after the swap.
constexpr int32_t kMaxEntries = 10;

// The node owns its page copy, so both go together. The page must already be set.
void free_node(ZkEngineContext* ctx, HistoryNode* n) {
  lay_textpos_free(ctx, n->page);
  eng_pool_free(&ctx->globals->pool, n);
}

// Unlinks and frees every entry newer than `keep` (all of them for null).
void drop_newer(ZkEngineContext* ctx, PageHistory* h, HistoryNode* keep) {
  HistoryNode* n = keep ? keep->newer : h->first;
  while (n) {
    // The link is read before the node that holds it is freed.
    HistoryNode* next = n->newer;
    free_node(ctx, n);
    --h->count;
    n = next;
  }
  if (keep) keep->newer = nullptr;
  else h->first = nullptr;
  // `current` is not moved when an entry is kept, so it must not lie among the dropped ones;
  // lay_history_push keeps the current entry itself.
  h->last = keep;
  if (!keep) h->current = nullptr, h->count = 0;
}

// The list must not be empty, since `first` is read without a test.
void drop_oldest(ZkEngineContext* ctx, PageHistory* h) {
  HistoryNode* n = h->first;
  h->first = n->newer;
  if (h->first) h->first->older = nullptr;
  else h->last = nullptr;
  if (h->current == n) h->current = h->first;
  free_node(ctx, n);
  --h->count;
}

// A plain scan where the first match counts. Null for a missing table or an unknown id, which the
// callers turn into an error.
ZkContentHeader* flow_by_id(SectionItem* item, int32_t id) {
  for (int32_t i = 0; item->entries && i < item->entry_count; ++i)
    if (item->entries[i].id == static_cast<uint32_t>(id)) return static_cast<ZkContentHeader*>(item->entries[i].record);
  return nullptr;
}

bool is_text_flow(const ZkContentHeader* f) { return f && f->op_kind == 1; }
bool is_image_flow(const ZkContentHeader* f) { return f && f->op_kind == 8; }

// An image-object flow is entered at a place by the step code of a jump.
constexpr int32_t kJumpStepCode = -10;
// The jump takes its step code as 16 bits: -10 becomes 65526, and the build stops if
// OBJ_STEP_ENTER differs.
static_assert(static_cast<uint16_t>(kJumpStepCode) == OBJ_STEP_ENTER);

// Enters the place by a jump inside the object layer, without flow_op_leave and flow_op_enter. The
// item's flow id is set here only after the jump succeeded.
int swap_into_image_flow(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, ZkContentHeader* target,
                         const HistoryNode* node) {
  auto* flow = reinterpret_cast<ZkFlowRecord*>(target);
  uint16_t page = 0;
  uint8_t sub = 0;
  if (int rc = eng_position_split(ctx, d, flow, node->position, &page, &sub); rc != ZK_OK) return rc;
  ImagePlace place{};
  eng_place_init(&place, flow, page, -1, sub, 0, 0, 0);
  if (int rc = obj_imgflow_goto(ctx, d, &place, static_cast<uint16_t>(kJumpStepCode)); rc != ZK_OK) return rc;
  item->flow_id = static_cast<uint32_t>(node->flow_id);
  return ZK_OK;
}

// The position of the shown page and a saved copy of its page view.
int shown_page(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, int32_t* position, TextPosition* page) {
  // An image-object flow composes no lines: its place is page x 256 + layer set.
  if (is_image_flow(static_cast<ZkContentHeader*>(item->flow))) {
    *position = int32_t(item->img_page) * 256 + item->img_layer;
    // Page 3 with layer set 2 gives 3 x 256 + 2 = 770. `page` stays as the caller initialised it.
    return ZK_OK;
  }
  TextPosition here{};
  lay_textpos_init(ctx, &here);
  if (int rc = flow_op_start_position(ctx, d, &here); rc != ZK_OK) return rc;
  *position = here.position;
  auto* flow = static_cast<ZkContentHeader*>(item->flow);
  // Other flows save no page view; for them the position alone describes the place.
  if (d->content_kind == 1 && is_text_flow(flow))
    return lay_textpos_from_flow(ctx, &item->view, reinterpret_cast<ZkFlowRecord*>(flow), page);
  return ZK_OK;
}

// Before a move what plays stops, and the host's player hears stop and end.
constexpr uint32_t kPlayerSlot = 5;
// A flow's background sound to the player: once, repeated; the pages of an
// image-object flow bring their own.
constexpr intptr_t kFlowSoundOnce = 4, kFlowSoundRepeat = 5, kFlowSoundPages = 6;
// Runs before lay_history_swap, so a host that refuses stops the step while page and entry are
// still untouched. A missing callback counts as success.
int stop_and_notify(ZkEngineContext* ctx) {
  doc_media_stop_all(ctx);
  ViewerRecord* v = ctx->globals->viewer;
  auto cb = v ? reinterpret_cast<HostCallbackFn>(v->host_callbacks[kPlayerSlot]) : nullptr;
  if (!cb) return ZK_OK;
  void* user = v->document ? v->document->user_value : nullptr;
  for (intptr_t code : {1, 7})
    if (cmd_call_host_callback(ctx, cb, user, code, 0, 0) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}

// The entry a step back goes to: the current one while it lies behind the
// shown page, else the one before it.
HistoryNode* back_target(const PageHistory* h) {
  // The walks leave side 1 on `current` only at the oldest entry, where `older` is null and
  // nothing lies further back.
  HistoryNode* c = h->current;
  return c->side == -1 ? c : c->older;
}

}  // namespace

int eng_flow_changed(ZkEngineContext* ctx, DocumentRecord* d, ZkContentHeader* flow, ZkContentHeader* previous) {
  if (!ctx || !ctx->globals || !d || !flow) return ZK_ERR_ARGUMENT;
  // Swapping within one flow sends nothing, so its sound is not started again.
  if (flow == previous) return ZK_OK;
  ViewerRecord* v = ctx->globals->viewer;
  auto cb = v ? reinterpret_cast<HostCallbackFn>(v->host_callbacks[kPlayerSlot]) : nullptr;
  if (!cb) return ZK_OK;
  // An image-object flow's sound belongs to its pages; the host first hears
  // that the flow changed.
  if (is_image_flow(flow))
    return cmd_call_host_callback(ctx, cb, d->user_value, kFlowSoundPages, 0, 0) == ZK_OK ? ZK_OK
                                                                                           : ZK_ERR_GENERAL;
  const char* source = is_text_flow(flow) ? reinterpret_cast<ZkFlowRecord*>(flow)->music_source : nullptr;
  if (!source || !*source) return ZK_OK;
  uint32_t units = 0;
  uint16_t* wide = eng_bytes_dup_utf16(ctx, reinterpret_cast<const uint8_t*>(source),
                                       static_cast<uint32_t>(std::strlen(source)), ENC_UTF8, &units);
  if (!wide) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  const intptr_t code = reinterpret_cast<ZkFlowRecord*>(flow)->music_loop ? kFlowSoundRepeat : kFlowSoundOnce;
  const int32_t r = cmd_call_host_callback(ctx, cb, d->user_value, code, 0, reinterpret_cast<intptr_t>(wide));
  // The text was made for this one call and goes whatever the host answered; a host that needs it
  // later must copy it.
  eng_pool_free(&ctx->globals->pool, wide);
  return r == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// `flow` is the one to be shown, so the result depends on whether item->flow was already moved.
// lay_history_swap calls this after moving it, but never for an image-object flow, and so gets the
// full drop.
int eng_item_pending_cancel(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d) {
  if (!ctx || !flow || !d) return ZK_ERR_ARGUMENT;
  SectionItem* item = item_of(d);
  if (!item) return ZK_ERR_GENERAL;
  // The loads of the picture still shown go on; once they are in, the
  // page is only redrawn.
  if (is_image_flow(flow) && item->flow == flow) {
    item->img_pending = nullptr;
    item->img_pending_document = nullptr;
    return ZK_OK;
  }
  // Anything else waited for a page that is going: its continuation must
  // not run on the new one, and its unfinished decodes are dropped.
  item->img_pending = nullptr;
  item->img_pending_document = nullptr;
  item->img_pending_show = 0;
  DecodeQueue* q = &item->decode_queue;
  int result = ZK_OK;
  for (ZkListNode* n = q->entries.head; n;) {
    // Removing the entry may free its list node, so the next one is read first.
    ZkListNode* next = n->next;
    auto* r = static_cast<ResourceRef*>(n->data);
    // References in state 2 stay queued. A failed removal is remembered, but the rest are still
    // tried.
    if (r && r->state != 2 && eng_decode_queue_remove(ctx, q, r) != ZK_OK) result = ZK_ERR_GENERAL;
    n = next;
  }
  return result;
}

int lay_history_init(PageHistory* h) {
  if (!h) return ZK_ERR_GENERAL;
  *h = PageHistory{0, nullptr, nullptr, nullptr};
  return ZK_OK;
}

int lay_history_free(ZkEngineContext* ctx, PageHistory* h) {
  if (!h) return ZK_ERR_GENERAL;
  drop_newer(ctx, h, nullptr);
  return lay_history_init(h);
}

// Must run while the page to be left is still shown. The new entry becomes `last` and `current`.
// With entries A, B, C and one step back taken, `current` is B, so a push drops C and leaves A, B
// and the new entry.
int lay_history_push(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = item_of(d);
  if (!item || !item->flow) return ZK_ERR_GENERAL;
  auto* node = static_cast<HistoryNode*>(eng_record_alloc(ctx, sizeof(HistoryNode)));
  TextPosition* page = node ? lay_textpos_alloc(ctx) : nullptr;
  if (!page) {
    // The node is not filled yet, so free_node, which reads its page, cannot be used.
    if (node) eng_pool_free(&ctx->globals->pool, node);
    return ZK_ERR_GENERAL;
  }
  *node = HistoryNode{nullptr, nullptr, -1, static_cast<int32_t>(item->flow_id), -1, page};
  lay_textpos_init(ctx, page);
  // Query before linking so that a failed push leaves the history as it was.
  if ((d->content_kind != 1 && d->content_kind != 2) || shown_page(ctx, d, item, &node->position, page) != ZK_OK) {
    free_node(ctx, node);
    return ZK_ERR_GENERAL;
  }
  PageHistory* h = &d->history;
  // After a walk to the very start all entries lie ahead of the shown page, and a new jump makes
  // them all obsolete.
  if (h->count > 0 && h->current == h->first && h->current->side == 1) drop_newer(ctx, h, nullptr);
  HistoryNode* c = h->current;
  if (!c) {
    drop_newer(ctx, h, nullptr);
    h->first = node;
  } else {
    // The limit matters only when appending at the end. From further back at least one newer entry
    // is dropped, which makes the room.
    if (c == h->last && h->count >= kMaxEntries) drop_oldest(ctx, h);
    else if (c != h->last) drop_newer(ctx, h, c);
    node->older = h->last;
    h->last->newer = node;
  }
  h->last = h->current = node;
  ++h->count;
  return ZK_OK;
}

// Bit 1 allows a step back, bit 2 a step forward. After pushing A and B the state is 1; one step
// back makes `current` A and gives 3; a second puts A on side 1 and gives 2.
int lay_history_state(const DocumentRecord* d) {
  if (!d || d->history.count == 0 || !d->history.current) return 0;
  const HistoryNode* c = d->history.current;
  int state = 0;
  if (c->side == -1 || c->older) state |= 1;
  if (c->side != -1 || c->newer) state |= 2;
  return state;
}

// The flow and position left are handed out and not stored in the node, because the node's own
// values are still needed to enter its page. On failure the new copy is freed and the node keeps
// its page.
int lay_history_swap(ZkEngineContext* ctx, DocumentRecord* d, HistoryNode* node, int32_t* flow_id,
                     int32_t* position) {
  SectionItem* item = item_of(d);
  if (!item || !node || !flow_id || !position) return ZK_ERR_ARGUMENT;
  auto* current = static_cast<ZkContentHeader*>(item->flow);
  if (!current) return ZK_ERR_GENERAL;
  TextPosition* left = lay_textpos_alloc(ctx);
  if (!left) return ZK_ERR_GENERAL;
  lay_textpos_init(ctx, left);
  auto fail = [&](int rc) {
    lay_textpos_free(ctx, left);
    return rc;
  };
  // This reads the item's flow and view, which the steps below overwrite.
  if (int rc = shown_page(ctx, d, item, position, left); rc != ZK_OK) return fail(rc);
  ZkContentHeader* target = current;
  if (d->content_kind == 1) {
    *flow_id = static_cast<int32_t>(item->flow_id);
    target = flow_by_id(item, node->flow_id);
    if (!target) return fail(ZK_ERR_GENERAL);
  }
  if (is_image_flow(target)) {
    if (int rc = swap_into_image_flow(ctx, d, item, target, node); rc != ZK_OK) return fail(rc);
    if (int rc = eng_flow_changed(ctx, d, target, current); rc != ZK_OK) return fail(rc);
    lay_textpos_free(ctx, node->page);
    node->page = left;
    return ZK_OK;
  }
  if (target != current) {
    if (int rc = flow_op_leave(ctx, current, d); rc != ZK_OK) return fail(rc);
    uint32_t direction = 0;
    if (int rc = flow_op_enter(ctx, target, d, &direction); rc != ZK_OK) return fail(rc);
    item->flow = target;
    item->flow_id = static_cast<uint32_t>(node->flow_id);
    if (is_text_flow(target)) item->view.pending = 1;
  }
  if (int rc = eng_item_pending_cancel(ctx, target, d); rc != ZK_OK) return fail(rc);
  if (int rc = flow_op_enter_at(ctx, target, d, node->position, 0); rc != ZK_OK) return fail(rc);
  if (is_text_flow(target)) {
    if (int rc = lay_textpos_resolve(ctx, &item->view, reinterpret_cast<ZkFlowRecord*>(target), node->page);
        rc != ZK_OK)
      return fail(rc);
  } else {
    item->view.pending = 7;
  }
  // The player hears of the new flow only once its page has been entered.
  if (int rc = eng_flow_changed(ctx, d, target, current); rc != ZK_OK) return fail(rc);
  lay_textpos_free(ctx, node->page);
  node->page = left;
  return ZK_OK;
}

// With nothing behind, this succeeds without effect and media plays on.
int lay_history_back(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!(lay_history_state(d) & 1)) return ZK_OK;
  HistoryNode* t = back_target(&d->history);
  if (!t || stop_and_notify(ctx) != ZK_OK) return ZK_ERR_GENERAL;
  // Preloaded with the entry's own values, because the swap writes the flow id only for content
  // kind 1.
  int32_t id = t->flow_id, position = t->position;
  if (int rc = lay_history_swap(ctx, d, t, &id, &position); rc != ZK_OK) return rc;
  t->flow_id = id;
  t->position = position;
  t->side = 1;
  if (t->older) d->history.current = t->older;
  return ZK_OK;
}

int lay_history_forward(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!(lay_history_state(d) & 2)) return ZK_OK;
  HistoryNode* c = d->history.current;
  // At the very start `current` itself lies ahead and is the target; otherwise it is the next
  // newer entry.
  HistoryNode* t = c->side == 1 ? c : c->newer;
  if (!t || stop_and_notify(ctx) != ZK_OK) return ZK_ERR_GENERAL;
  int32_t id = t->flow_id, position = t->position;
  if (int rc = lay_history_swap(ctx, d, t, &id, &position); rc != ZK_OK) return rc;
  t->flow_id = id;
  t->position = position;
  t->side = -1;
  d->history.current = t;
  return ZK_OK;
}

// Entries passed on the way are only marked as ahead and keep their pages; just a flow of op_kind
// 2 is swapped in. With A, S, B behind the shown page C and S of that kind, B is passed, S takes
// C's page and `current` becomes A. Without a match the shown page stays and `*reached` is 0.
int lay_history_back_to_search(ZkEngineContext* ctx, DocumentRecord* d, int32_t* reached) {
  if (!reached) return ZK_ERR_ARGUMENT;
  *reached = 0;
  SectionItem* item = item_of(d);
  while (lay_history_state(d) & 1) {
    HistoryNode* t = back_target(&d->history);
    if (!t || !item) return ZK_ERR_GENERAL;
    ZkContentHeader* flow = flow_by_id(item, t->flow_id);
    if (!flow) return ZK_ERR_GENERAL;
    if (flow->op_kind == 2) {
      int32_t id = t->flow_id, position = t->position;
      if (int rc = lay_history_swap(ctx, d, t, &id, &position); rc != ZK_OK) return rc;
      t->flow_id = id;
      t->position = position;
      *reached = 1;
    }
    t->side = 1;
    if (t->older) d->history.current = t->older;
    if (*reached) break;
  }
  return ZK_OK;
}
