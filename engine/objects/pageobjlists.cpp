// Page objects other than links (areas, toggles, media and hand-offs), the
// lists that hold them and what running a list does, and the object slot
// tables of a flow.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Runs and frees a page's action objects: tagged records whose init function sets the kind and the
// matching release callback. A run goes from obj_list_run through obj_object_action, which picks a
// handler by kind from the table in the engine globals, to the action for that kind.
// obj_page_event_handlers_install must therefore have filled that table before anything runs.
// Freeing nests the same way, from slot table to slot to list to object. Buffers, lists and tables
// all come from the one engine pool, so they must go back to it.
ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// The viewer's callback slots of the host's player and of its events (which
// take the texts handed to it).
constexpr uint32_t kPlayerSlot = 5, kEventSlot = 4;

// Overwrites the whole record without freeing anything, so an object that still owns a buffer,
// text or media must be released before it is initialised again.
int header(PageActionObject* o, uint32_t kind, PageActionRelease release) {
  if (!o) return ZK_ERR_GENERAL;
  *o = PageActionObject{};
  o->kind = kind;
  o->release = release;
  o->number = -1;
  return ZK_OK;
}

ZkFlowRecord* current_flow(DocumentRecord* d) {
  if (!d || !d->items || d->current_index < 0 || d->current_index >= d->item_count) return nullptr;
  SectionItem* item = d->items[d->current_index];
  auto* f = item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
  // The cast back from the header relies on the header standing at the very start of ZkFlowRecord.
  // A flow of another op_kind gives null, just as an index out of range does.
  return f && f->op_kind == 1 ? reinterpret_cast<ZkFlowRecord*>(f) : nullptr;
}

// A record on the engine pool; out of memory leaves -17 in the context.
template <class T>
T* record_alloc(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  // The pool hands back raw memory and no constructor runs, so a caller must initialise the record
  // before reading it.
  auto* r = static_cast<T*>(eng_pool_alloc(pool_of(ctx), sizeof(T)));
  if (!r) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return r;
}

// A list not loaded yet has nothing to load it from: the page-object reader
// fills lists when it reads the page.
bool loaded(const PageObjectList* list) { return list->count > 0 && list->objects; }

}  // namespace

int obj_area_object_init(PageActionObject* o) {
  if (header(o, kPageActionArea, obj_area_object_release) != ZK_OK) return ZK_ERR_GENERAL;
  // Has to follow header(), which clears every field.
  o->area_value = 2;
  return ZK_OK;
}

int obj_toggle_init(PageActionObject* o) { return header(o, kPageActionToggle, obj_toggle_release); }

int obj_media_object_init(PageActionObject* o) { return header(o, kPageActionMedia, obj_media_object_release); }

int obj_area_object_release(ZkEngineContext* ctx, PageActionObject* o) {
  if (!o) return ZK_OK;
  if (o->kind != kPageActionArea || !ctx || !ctx->globals) return ZK_ERR_GENERAL;
  o->area_key = 0;
  // Only an owned buffer goes back to the pool; a borrowed one is just forgotten. Clearing both
  // fields afterwards makes a second release harmless.
  if (o->owns_buffer && o->buffer) eng_pool_free(pool_of(ctx), o->buffer);
  o->buffer = nullptr;
  o->owns_buffer = 0;
  return ZK_OK;
}

// Frees nothing: the state behind o->shared is only pointed to, and is left as it is.
int obj_toggle_release(ZkEngineContext*, PageActionObject* o) {
  if (!o) return ZK_OK;
  return o->kind == kPageActionToggle ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_media_object_release(ZkEngineContext* ctx, PageActionObject* o) {
  if (!o) return ZK_OK;
  if (o->kind != kPageActionMedia || !ctx || !ctx->globals) return ZK_ERR_GENERAL;
  int r = ZK_OK;
  if (o->text) {
    // The data goes first, because its address is read from the text record freed next.
    eng_pool_free(pool_of(ctx), o->text->data);
    eng_pool_free(pool_of(ctx), o->text);
    o->text = nullptr;
  }
  if (o->media) {
    // A failure here is remembered but does not stop the release: the media record is still
    // returned to the pool and the pointer cleared.
    if (obj_media_release(ctx, o->media) != ZK_OK) r = ZK_ERR_GENERAL;
    eng_pool_free(pool_of(ctx), o->media);
    o->media = nullptr;
  }
  return r;
}

// Releases what the object holds, not the object itself, which may sit inside a list's array or a
// slot. A record without a release callback was never initialised and is refused.
int obj_object_release(ZkEngineContext* ctx, PageActionObject* o) {
  if (!o) return ZK_OK;
  if (!o->release) return ZK_ERR_GENERAL;
  return o->release(ctx, o) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_toggle_action(ZkEngineContext* ctx, PageActionObject* o, ZkFlowRecord* flow) {
  if (!o || o->kind != kPageActionToggle) return ZK_ERR_GENERAL;
  // Any state other than 1 counts as off, so the first flip of such a state gives 1.
  if (o->enabled && o->shared) o->shared->state = o->shared->state == 1 ? 0 : 1;
  AnchorNode* target = nullptr;
  // The object number is the upper half of the value: 0x0000000700000002 gives 7. The lower half
  // is not used here.
  const auto number = int32_t(uint32_t(o->toggle_value >> 32));
  if (!flow || lay_object_lookup(ctx, &flow->header, number, &target) != ZK_OK) return ZK_ERR_GENERAL;
  // A disabled toggle still shows the state it shares.
  if (target && o->shared) target->display_state = o->shared->state == 1 ? 2 : 1;
  return ZK_OK;
}

namespace {

// The object run of the flow's composed lines that stands at a text
// position: what an anchor names (the anchor keeps only the position).
ObjectNode* object_at(ZkFlowRecord* flow, int32_t position) {
  // Without composed lines the loop below does not run and the result is null, which the caller
  // takes as nothing to start.
  const ZkPtrArray* lines = flow->comp_state ? flow->comp_state->lines : nullptr;
  for (uint32_t l = 0; lines && l < lines->count; ++l) {
    auto* line = static_cast<LineRecord*>(lines->items[l]);
    for (uint32_t i = 0; line && i < line->runs.items.count; ++i) {
      auto* run = static_cast<ContentNode*>(line->runs.items.items[i]);
      // The kind is tested as well as the position, since a run of another kind may start at the
      // same place. The first match in line order wins.
      if (run && (run->kind == NODE_OBJECT || run->kind == NODE_MEDIA) && run->start == position)
        return reinterpret_cast<ObjectNode*>(run);
    }
  }
  return nullptr;
}

// An animated object in its first state is drawn afresh from its first
// frame (the host told nothing meanwhile) and started; anything else the
// host shows is shown now.
int start_animated(ZkEngineContext* ctx, DocumentRecord* d, ObjectNode* object) {
  if (object->base.kind == NODE_MEDIA) {
    auto* media = reinterpret_cast<MediaNode*>(object);
    // Only state 1 is started; in any other state the action succeeds without doing anything.
    if (media->state != 1) return ZK_OK;
    SectionItem* item = eng_current_item(ctx);
    if (!item) return ZK_ERR_GENERAL;
    media->frame = 0;
    d->doc_flags |= 0x2008;
    HostObjectList* list = d->host_objects;
    // Host notifications are off just for the redraw. The list pointer is held in a local so that
    // the same list is switched on again, whatever the redraw returns.
    if (list) list->notify_enabled = 0;
    const int rc = obj_item_redraw(ctx, item, 0, d->writing_mode);
    if (list) list->notify_enabled = 1;
    // 0xDFF7 is the 16-bit complement of 0x2008, so this clears exactly the two bits set above. It
    // comes before the check of rc so that a failed redraw does not leave them set.
    d->doc_flags &= 0xDFF7u;
    if (rc != ZK_OK) return ZK_ERR_GENERAL;
    if (doc_media_list_add(ctx, media) != ZK_OK) return ZK_ERR_GENERAL;
    return doc_media_start(ctx, media) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  }
  return d->host_objects ? lay_object_show(ctx, d->host_objects, object) : ZK_OK;
}

// A text the book names handed to the host: the name in 16 bits and the
// size of what it names in the book (-1 when it cannot be had).
int hand_off(ZkEngineContext* ctx, HostCallbackFn cb, DocumentRecord* d, const char* text, uint64_t length) {
  // The size is looked up only for a name that passes the book check. A name that fails it is
  // still handed over, with -1 as its size.
  const int32_t size = d && eng_book_name_check(text) == ZK_OK ? eng_resource_size(ctx, d->book_file, text) : -1;
  uint32_t units = 0;
  uint16_t* name = eng_bytes_dup_utf16(ctx, reinterpret_cast<const uint8_t*>(text), uint32_t(length), ENC_UTF8, &units);
  if (!name) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  const int32_t r = cmd_call_host_callback(ctx, cb, d ? d->user_value : nullptr, reinterpret_cast<intptr_t>(name),
                                           size < 0 ? -1 : size, 0);
  // The copy lives only as long as the callback, so a host that needs the name later must take its
  // own copy.
  eng_pool_free(pool_of(ctx), name);
  return r == 0 ? ZK_OK : ZK_ERR_GENERAL;
}

}  // namespace

int obj_media_object_action(ZkEngineContext* ctx, PageActionObject* o, ZkFlowRecord* flow, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !o || o->kind != kPageActionMedia) return ZK_ERR_GENERAL;
  // The three forms are tried in a fixed order: a non-zero animated number hides any media, and
  // media hides any text. An anchor whose object is not in the composed lines is no error.
  if (o->animated != 0) {
    AnchorNode* target = nullptr;
    if (!flow || lay_object_lookup(ctx, &flow->header, int32_t(o->animated), &target) != ZK_OK)
      return ZK_ERR_GENERAL;
    ObjectNode* object = target && d ? object_at(flow, target->position) : nullptr;
    return object ? start_animated(ctx, d, object) : ZK_OK;
  }
  ViewerRecord* viewer = ctx->globals->viewer;
  if (o->media) {
    // With no viewer there is no host to tell, so the engine's own media is stopped and the action
    // succeeds.
    if (!viewer) return doc_media_stop_all(ctx), ZK_OK;
    // A clip named outside the book (absolute, "..", a URL) never reaches
    // the host, not even as the stop before it.
    if (o->media->source && eng_book_name_check(o->media->source) != ZK_OK) return ZK_ERR_GENERAL;
    // The host is stopped before the engine's own list; if the host refuses, that list is left
    // untouched and no new clip starts.
    if (doc_media_host_stop(ctx) != ZK_OK) return ZK_ERR_GENERAL;
    doc_media_stop_all(ctx);
    // A media object without a source thus acts as a plain stop.
    if (!o->media->source) return ZK_OK;
    // A host that shows objects over the page plays the clip there.
    if (viewer->object_callback && d && d->host_objects)
      return lay_media_notify_alt(ctx, d->host_objects, o->media) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
    const char* mime = nullptr;
    uint32_t renderable = 0;
    // A clip whose type is unknown or cannot be rendered ends quietly with ZK_OK, after the
    // earlier media has already been stopped.
    if (obj_media_video_mime(ctx, o->media, &mime) != ZK_OK || !mime ||
        lay_mime_is_renderable(nullptr, mime, &renderable) != ZK_OK || !renderable)
      return ZK_OK;
    auto cb = reinterpret_cast<HostCallbackFn>(viewer->host_callbacks[kPlayerSlot]);
    if (!cb) return ZK_OK;
    return hand_off(ctx, cb, d, o->media->source, eng_strlen(o->media->source));
  }
  doc_media_stop_all(ctx);
  if (!viewer) return ZK_ERR_GENERAL;
  auto cb = reinterpret_cast<HostCallbackFn>(viewer->host_callbacks[kEventSlot]);
  if (!cb || !o->text || !o->text->data || o->text->used <= 0) return ZK_OK;
  // The text is the buffer's used bytes, up to an end inside them.
  const auto* text = reinterpret_cast<const char*>(o->text->data);
  // The scan never reads past the used bytes. With used 5, the bytes "abc", zero, "x" give length
  // 3, while "abcde" gives 5, which equals used and is refused below.
  uint64_t length = 0;
  while (length < uint64_t(o->text->used) && text[length]) ++length;
  if (length == uint64_t(o->text->used)) return ZK_ERR_GENERAL;  // not ended inside the buffer
  return hand_off(ctx, cb, d, text, length);
}

namespace {

int toggle_event(ZkEngineContext* ctx, void* e) {
  auto* ev = static_cast<PageActionEvent*>(e);
  return obj_toggle_action(ctx, ev->object, current_flow(ev->document));
}

int link_event(ZkEngineContext* ctx, void* e) {
  auto* ev = static_cast<PageActionEvent*>(e);
  return obj_link_action(ctx, ev->object, nullptr, ev->document, ev->direction);
}

int media_event(ZkEngineContext* ctx, void* e) {
  auto* ev = static_cast<PageActionEvent*>(e);
  return obj_media_object_action(ctx, ev->object, current_flow(ev->document), ev->document);
}

}  // namespace

void obj_page_event_handlers_install(ZkEngineGlobals* g) {
  if (!g) return;
  // The slots must keep the order of the kinds counted from kPageActionToggle, because
  // obj_object_action subtracts that value to get the index.
  g->page_event_handlers[0] = toggle_event;
  g->page_event_handlers[1] = link_event;
  g->page_event_handlers[2] = media_event;
}

int obj_object_action(ZkEngineContext* ctx, PageActionObject* o, DocumentRecord* d, uint32_t direction) {
  if (!ctx || !ctx->globals || !o || o->kind < kPageActionToggle || o->kind > kPageActionMedia)
    return ZK_ERR_GENERAL;
  PageEventHandler handler = ctx->globals->page_event_handlers[o->kind - kPageActionToggle];
  if (!handler) return ZK_ERR_GENERAL;
  // The event lives on this stack frame, so a handler must not keep its address after returning.
  PageActionEvent event{o, d, direction};
  return handler(ctx, &event);
}

PageObjectList* obj_list_alloc(ZkEngineContext* ctx) {
  PageObjectList* list = record_alloc<PageObjectList>(ctx);
  if (list) obj_list_init(list);
  return list;
}

int obj_list_init(PageObjectList* list) {
  if (!list) return ZK_ERR_GENERAL;
  *list = PageObjectList{};
  return ZK_OK;
}

int obj_list_free(ZkEngineContext* ctx, PageObjectList* list) {
  if (!list) return ZK_OK;
  // Count and array must agree: both empty or both set. A list where they differ is refused before
  // anything is freed.
  if (!ctx || !ctx->globals || (list->count == 0) != (list->objects == nullptr)) return ZK_ERR_GENERAL;
  int r = ZK_OK;
  // One failing object does not stop the loop; the array is freed in any case and the failure is
  // reported at the end. The list record itself stays with the caller.
  for (uint16_t i = 0; i < list->count; ++i)
    if (obj_object_release(ctx, &list->objects[i]) != ZK_OK) r = ZK_ERR_GENERAL;
  eng_pool_free(pool_of(ctx), list->objects);
  list->objects = nullptr;
  list->count = 0;
  return r;
}

int obj_list_first_link(ZkEngineContext*, PageObjectList* list, SectionItem*, int32_t* position,
                        int32_t* object_number, int must_exist) {
  if (!list || !position || !object_number) return ZK_ERR_GENERAL;
  *position = *object_number = 0;
  for (uint16_t i = 0; loaded(list) && i < list->count; ++i) {
    const PageActionObject& o = list->objects[i];
    if (o.kind != kPageActionLink) continue;
    *position = o.target_position;
    *object_number = o.target_object;
    return ZK_OK;
  }
  // Without a link both outputs stay 0, and must_exist decides whether that is an error. An empty
  // list ends here too.
  return must_exist ? ZK_ERR_GENERAL : ZK_OK;
}

int obj_list_run(ZkEngineContext* ctx, PageObjectList* list, SectionItem* owner, int no_relayout) {
  if (!list) return ZK_OK;
  // A null list is nothing to do, but an existing list with no objects is an error.
  if (!ctx || !ctx->globals || !loaded(list)) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  bool toggled = false;
  for (uint16_t i = 0; i < list->count; ++i) {
    PageActionObject* o = &list->objects[i];
    // The first failure ends the run, and what earlier objects did stays done.
    if (obj_object_action(ctx, o, d, d ? uint32_t(d->writing_mode) : 0) != ZK_OK) return ZK_ERR_GENERAL;
    // A link leaves the page: nothing after it runs, nothing is redrawn.
    if (o->kind == kPageActionLink) return ZK_OK;
    toggled = toggled || o->kind == kPageActionToggle;
  }
  // The redraw waits until the whole list has run, so three toggles cost one redraw. The owner is
  // needed only in this case.
  if (toggled && !no_relayout) {
    if (!owner || !owner->document) return ZK_ERR_GENERAL;
    if (obj_item_redraw(ctx, owner, 0, owner->document->writing_mode) != ZK_OK) return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

int obj_area_object_detach(ZkEngineContext* ctx, PageActionObject* o) {
  if (!o) return ZK_OK;
  // Cleared before the release, so it is 0 even when the release fails.
  o->number_b = 0;
  if (!o->release) return ZK_ERR_GENERAL;
  return o->release(ctx, o) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_slot_init(ObjectSlot* slot) {
  if (!slot) return ZK_ERR_GENERAL;
  slot->flow = nullptr;
  obj_area_object_init(&slot->area);
  return obj_list_init(&slot->list);
}

int obj_slot_release(ZkEngineContext* ctx, ObjectSlot* slot) {
  if (!slot) return ZK_OK;
  // The slot does not own the flow, so the pointer is only dropped.
  slot->flow = nullptr;
  int r = obj_area_object_detach(ctx, &slot->area);
  if (obj_list_free(ctx, &slot->list) != ZK_OK) r = ZK_ERR_GENERAL;
  return r;
}

ObjectSlotTable* obj_slot_table_alloc(ZkEngineContext* ctx) {
  ObjectSlotTable* t = record_alloc<ObjectSlotTable>(ctx);
  if (t) obj_slot_table_init(t);
  return t;
}

int obj_slot_table_init(ObjectSlotTable* t) {
  if (!t) return ZK_ERR_GENERAL;
  *t = ObjectSlotTable{};
  return ZK_OK;
}

int obj_slot_table_fill(ZkEngineContext* ctx, ObjectSlotTable* t, uint16_t count) {
  // A table is filled once: one that already has slots is refused, since its old array would be
  // lost.
  if (!ctx || !ctx->globals || !t || t->slots) return ZK_ERR_GENERAL;
  if (count == 0) return ZK_OK;
  auto* slots = static_cast<ObjectSlot*>(eng_pool_alloc(pool_of(ctx), uint64_t{count} * sizeof(ObjectSlot)));
  if (!slots) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  // Every slot is initialised before the table points at the array, so obj_slot_table_free never
  // walks raw memory.
  for (uint16_t i = 0; i < count; ++i) obj_slot_init(&slots[i]);
  t->slots = slots;
  t->count = count;
  return ZK_OK;
}

int obj_slot_table_free(ZkEngineContext* ctx, ObjectSlotTable* t) {
  if (!t) return ZK_OK;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  int r = ZK_OK;
  if (t->first) {
    if (obj_list_free(ctx, t->first) != ZK_OK) r = ZK_ERR_GENERAL;
    eng_pool_free(pool_of(ctx), t->first);
    t->first = nullptr;
  }
  // What the slots hold must be released before their array is freed below. The table record goes
  // too, so the caller's pointer is dead after this call.
  for (uint16_t i = 0; t->slots && i < t->count; ++i)
    if (obj_slot_release(ctx, &t->slots[i]) != ZK_OK) r = ZK_ERR_GENERAL;
  eng_pool_free(pool_of(ctx), t->slots);
  eng_pool_free(pool_of(ctx), t);
  return r;
}

// Searches on from the slot after *index, so start with -1 and pass the returned index back for
// the next match. With keys 7, 9, 7 a search for 7 gives 0, then 2, then null with *index at -1.
// Finding nothing still reports ZK_OK; only bad arguments, such as key 0, report an error.
ObjectSlot* obj_slot_find(const ObjectSlotTable* t, uint32_t key, int32_t* index, int* result) {
  if (result) *result = ZK_OK;
  if (!t || key == 0 || !index) {
    if (result) *result = ZK_ERR_GENERAL;
    return nullptr;
  }
  // Counting in 64 bits keeps the step past *index from overflowing at the largest 32-bit value.
  for (int64_t i = int64_t{*index} + 1; t->slots && i < t->count; ++i) {
    if (i < 0) continue;
    if (uint32_t(t->slots[i].area.area_key) == key) {
      *index = int32_t(i);
      return &t->slots[i];
    }
  }
  *index = -1;
  return nullptr;
}

int obj_slot_table_run(ZkEngineContext* ctx, ObjectSlotTable* t, SectionItem* owner) {
  if (!t) return ZK_OK;
  if (!owner) return ZK_ERR_GENERAL;
  // Passing 1 suppresses the redraw after toggles: their states change, but the page is not drawn
  // again here.
  return obj_list_run(ctx, t->first, owner, 1) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}
