// Objects the host shows over the page (video, animations, web content,
// images it renders itself): registered while a page is drawn, reported
// to the host after it, dropped when a page no longer shows them.
// Book-supplied sources are measured only through the base's resource
// operations; an external source is handed over as a name, never fetched.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Keeps a list of objects that the host draws over the page and tells the host when they appear,
// change or go. Drawing a page registers its objects, which creates or refreshes entries and marks
// them shown; lay_objects_notify_host then reports them, clears the mark and drops entries that
// were not marked again. The id given to an entry is stored back in the page's record or node, so
// the next drawing finds the same entry. Media is reported directly under id 0, without an entry.
// The text in a report is borrowed and lasts only for the call.
constexpr uint32_t kRegisteredCodes = 0x7E1D;  // 0, 2, 3, 4, 9 to 14
constexpr uint32_t kExternalBit = 0x10;

// Indexed by the low four bits of a type code. Having a type here does not make a code registered:
// code 1 has one, but its bit in kRegisteredCodes is clear.
const char* const kTypeMime[16] = {
    "image/png",  "image/png",   "image/jpeg",     "application/x-bvf-flip-animation",
    "image/x-ccf", "image/png",  "image/png",      "image/png",
    "image/png",  "video/3gpp2", "video/3gpp",     "video/x-ms-wmv",
    "application/x-shockwave-flash", "video/mp4", "text/html", nullptr,
};

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// The gate for work on the list: when it is false, registering succeeds without making an entry.
bool reporting(ZkEngineContext* ctx, const HostObjectList* list) {
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  return list && list->notify_enabled == 1 && v && v->object_callback;
}

// The callback is not tested here, so callers check it first. A result other than zero is passed
// up as the error.
int32_t call_host(ZkEngineContext* ctx, int32_t id, const HostObjectReport& report) {
  ViewerRecord* v = ctx->globals->viewer;
  return v->object_callback(v->object_callback_user, id, &report);
}

uint16_t* wide(ZkEngineContext* ctx, const char* s) {
  uint32_t units = 0;
  return s ? eng_utf8_dup_utf16(ctx, reinterpret_cast<const uint8_t*>(s), &units) : nullptr;
}

// A missing type, a failed query and a plain no all give 0.
int renderable(const char* mime) {
  uint32_t out = 0;
  return mime && lay_mime_is_renderable(nullptr, mime, &out) == ZK_OK && out ? 1 : 0;
}

// The name must pass its check before the book file is asked. -1 stands for a missing document, a
// missing name or a refused one.
int32_t book_size(ZkEngineContext* ctx, const char* name) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !name || eng_book_name_check(name) != ZK_OK) return -1;
  return eng_resource_size(ctx, d->book_file, name);
}

// Fills the source, type, size and alternative of a new entry.
int describe(ZkEngineContext* ctx, HostObject* e, const char* source, const char* mime, bool external,
             const char* alt_source, const char* alt_mime) {
  // On failure the strings made so far stay in the entry, and the caller releases them with
  // lay_hostobj_free.
  e->source = wide(ctx, source);
  e->mime = wide(ctx, mime);
  if (!e->source || !e->mime) return ZK_ERR_GENERAL;
  e->renderable = renderable(mime);
  e->in_book = external ? 0 : 1;
  if (!external) {
    e->data_size = book_size(ctx, source);
    if (e->data_size < 0) return ZK_ERR_GENERAL;
  }
  // An alternative the host cannot render is left out without an error. One that is taken must be
  // complete: if its size cannot be read, the whole entry fails. It counts as external or in the
  // book just as the main source does.
  if (alt_source && alt_mime && renderable(alt_mime)) {
    e->alt_source = wide(ctx, alt_source);
    e->alt_mime = wide(ctx, alt_mime);
    if (!e->alt_source || !e->alt_mime) return ZK_ERR_GENERAL;
    if (!external) {
      e->alt_size = book_size(ctx, alt_source);
      if (e->alt_size < 0) return ZK_ERR_GENERAL;
    }
  }
  return ZK_OK;
}

int append_new(ZkEngineContext* ctx, HostObjectList* list, HostObject* e) {
  // Ids count up from `last_id`, which clearing the list does not reset, so a stale id in a node
  // does not match a newer entry. If the append fails, the entry still belongs to the caller.
  e->id = ++list->last_id;
  if (eng_array_append(ctx, &list->entries, e) == ZK_OK) return ZK_OK;
  ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return ZK_ERR_NO_MEMORY;
}

HostObject* find(HostObjectList* list, int32_t id) {
  for (uint32_t i = 0; i < list->entries.count; ++i) {
    auto* e = static_cast<HostObject*>(list->entries.items[i]);
    if (e && e->id == id) return e;
  }
  return nullptr;
}

}  // namespace

const char* lay_object_type_mime(uint32_t code) { return kTypeMime[code & 0x0F]; }

// The external bit plays no part: 0x1D has low bits 13, whose bit is set, so it is registered just
// as 13 is.
int lay_object_type_registered(uint32_t code) {
  if (code == 255 || (code & 0x0F) == 15) return 0;
  return (kRegisteredCodes >> (code & 0x0F)) & 1;
}

HostObjectList* lay_objects_alloc(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* l = static_cast<HostObjectList*>(eng_pool_alloc(pool_of(ctx), sizeof(HostObjectList)));
  if (!l) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return l;
}

// Overwrites the list without releasing anything, so it is meant for fresh memory and not for a
// list with entries.
int lay_objects_init(ZkEngineContext* ctx, HostObjectList* list) {
  if (!ctx || !list) return ZK_ERR_ARGUMENT;
  *list = HostObjectList{};
  list->notify_enabled = 1;
  return eng_ptrarray_init(ctx, &list->entries, 1, 1) == ZK_OK ? ZK_OK : ZK_ERR_LAYOUT_STEP;
}

// Frees the entries without telling the host; lay_objects_release_all is the way that reports
// them. An empty slot makes the result an error, but the others are still freed.
int lay_objects_clear(ZkEngineContext* ctx, HostObjectList* list) {
  if (!ctx || !list) return ZK_ERR_ARGUMENT;
  int result = ZK_OK;
  for (uint32_t i = 0; i < list->entries.count; ++i) {
    auto* e = static_cast<HostObject*>(list->entries.items[i]);
    if (!e || lay_hostobj_free(ctx, e) != ZK_OK) result = ZK_ERR_GENERAL;
  }
  list->entries.count = 0;
  return result;
}

// The list itself goes even when clearing it reported an error.
int lay_objects_free(ZkEngineContext* ctx, HostObjectList* list) {
  if (!ctx || !list) return ZK_ERR_ARGUMENT;
  int result = lay_objects_clear(ctx, list);
  eng_ptrarray_free(ctx, &list->entries);
  eng_pool_free(pool_of(ctx), list);
  return result;
}

HostObject* lay_hostobj_alloc(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* e = static_cast<HostObject*>(eng_pool_alloc(pool_of(ctx), sizeof(HostObject)));
  if (!e) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return e;
}

int lay_hostobj_init(HostObject* e) {
  if (!e) return ZK_ERR_ARGUMENT;
  *e = HostObject{};
  return ZK_OK;
}

int lay_hostobj_clear(ZkEngineContext* ctx, HostObject* e) {
  if (!ctx || !e) return ZK_ERR_ARGUMENT;
  // The pointers are reset, so clearing an entry twice does not release its text twice.
  for (uint16_t** s : {&e->source, &e->mime, &e->alt_source, &e->alt_mime}) {
    eng_pool_free(pool_of(ctx), *s);
    *s = nullptr;
  }
  return ZK_OK;
}

int lay_hostobj_free(ZkEngineContext* ctx, HostObject* e) {
  if (!ctx || !e) return ZK_ERR_ARGUMENT;
  lay_hostobj_clear(ctx, e);
  eng_pool_free(pool_of(ctx), e);
  return ZK_OK;
}

// `*out` is set before the slots are checked, so it can hold a valid entry even when an empty slot
// makes the call fail.
int lay_objects_find(ZkEngineContext* ctx, HostObjectList* list, int32_t id, HostObject** out) {
  if (!ctx || !list || !out) return ZK_ERR_ARGUMENT;
  *out = find(list, id);
  for (uint32_t i = 0; i < list->entries.count; ++i)
    if (!list->entries.items[i]) return ZK_ERR_GENERAL;
  return ZK_OK;
}

// The strings are shared with the entry, so the report must not outlive it. The clip turns from
// origin and size into inclusive edges: 10, 20, 100, 50 becomes 10, 20, 109, 69.
int lay_hostobj_record(HostObjectReport* out, const HostObject* e) {
  if (!out || !e) return ZK_ERR_ARGUMENT;
  *out = HostObjectReport{e->source, e->mime, e->data_size, e->alt_source, e->alt_mime, e->alt_size,
                          e->position[0], e->position[1], e->size[0], e->size[1],
                          e->clip[0], e->clip[1], int32_t(e->clip[0]) + e->clip[2] - 1,
                          int32_t(e->clip[1]) + e->clip[3] - 1, e->state, e->in_book};
  return ZK_OK;
}

int lay_objects_notify_host(ZkEngineContext* ctx, HostObjectList* list) {
  if (!list) return ZK_ERR_ARGUMENT;
  if (!ctx || !ctx->globals || !ctx->globals->viewer) return ZK_ERR_GENERAL;
  if (!reporting(ctx, list)) return ZK_OK;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  // Walks from the end, because removing an entry shifts those behind it.
  for (uint32_t i = list->entries.count; i-- > 0;) {
    auto* e = static_cast<HostObject*>(list->entries.items[i]);
    if (!e) return ZK_ERR_GENERAL;
    HostObjectReport report{};
    lay_hostobj_record(&report, e);
    const bool leaving = !e->shown || e->state == kHostObjRemoved || d->fixed_view == 2;
    // A hidden entry is neither reported nor dropped, and it keeps its mark for the next pass.
    if (e->shown && e->state == kHostObjHidden) continue;
    if (!leaving) {
      if (e->renderable)
        if (int32_t r = call_host(ctx, e->id, report)) return r;
      // Unless a drawing marks the entry again, the next pass treats it as gone.
      e->shown = 0;
      continue;
    }
    // The host never heard of an entry it cannot render, so that one leaves silently. Others are
    // reported while their text is still valid, and stay in the list if the host refuses.
    if (e->renderable) {
      report.state = kHostObjRemoved;
      if (int32_t r = call_host(ctx, e->id, report)) return r;
    }
    eng_array_remove_range(&list->entries, i, 1);
    lay_hostobj_free(ctx, e);
  }
  return ZK_OK;
}

// Empties the list even when the host fails: after the first error it is not called again, but the
// remaining entries are still freed. `notify_enabled` is not consulted.
int lay_objects_release_all(ZkEngineContext* ctx, HostObjectList* list) {
  if (!list) return ZK_ERR_ARGUMENT;
  if (!ctx || !ctx->globals || !ctx->globals->viewer) return ZK_ERR_GENERAL;
  ViewerRecord* v = ctx->globals->viewer;
  int32_t result = ZK_OK;
  while (list->entries.count > 0) {
    auto* e = static_cast<HostObject*>(list->entries.items[0]);
    eng_array_remove_range(&list->entries, 0, 1);
    if (!e) continue;
    if (v->object_callback && e->renderable && result == ZK_OK) {
      HostObjectReport report{};
      lay_hostobj_record(&report, e);
      report.state = kHostObjRemoved;
      result = call_host(ctx, e->id, report);
    }
    lay_hostobj_free(ctx, e);
  }
  return result;
}

int lay_region_object_register(ZkEngineContext* ctx, HostObjectList* list, RegionObjectRecord* record,
                               uint8_t state) {
  if (!ctx || !ctx->globals || !list || !record) return ZK_ERR_ARGUMENT;
  if (state != kHostObjHidden && state != kHostObjShown1 && state != kHostObjRemoved) return ZK_ERR_ARGUMENT;
  if (!reporting(ctx, list)) return ZK_OK;
  // A known object only gets its new state and mark; source and box stay as first registered.
  if (HostObject* e = find(list, record->host_id)) {
    e->state = state;
    e->shown = 1;
    return ZK_OK;
  }
  // Hiding or removing an object that has no entry needs no work.
  if (state != kHostObjShown1) return ZK_OK;
  HostObject* e = lay_hostobj_alloc(ctx);
  if (!e) return ZK_ERR_NO_MEMORY;
  lay_hostobj_init(e);
  const int16_t* box = record->base.box;
  if (describe(ctx, e, record->source, record->mime, record->external != 0, record->alt_source,
               record->alt_mime) != ZK_OK) {
    lay_hostobj_free(ctx, e);
    return ZK_ERR_GENERAL;
  }
  e->position[0] = e->clip[0] = box[0];
  e->position[1] = e->clip[1] = box[1];
  // The box edges are inclusive: 10 to 109 is 100 wide.
  e->size[0] = e->clip[2] = eng_saturate16(int32_t(box[2]) - box[0] + 1);
  e->size[1] = e->clip[3] = eng_saturate16(int32_t(box[3]) - box[1] + 1);
  e->state = kHostObjShown1;
  e->shown = 1;
  if (int r = append_new(ctx, list, e)) {
    lay_hostobj_free(ctx, e);
    return r;
  }
  // Stored so that the next drawing updates this entry and does not add a second one.
  record->host_id = e->id;
  return ZK_OK;
}

// Called for each drawing of the run. A type that is not registered is skipped with success.
// Position, size and clip are taken anew each time, unlike those of a region object.
int lay_object_run_register(ZkEngineContext* ctx, HostObjectList* list, ObjectNode* node, const int16_t* position,
                            const int16_t* clip) {
  if (!ctx || !ctx->globals || !list || !node || !position || !clip) return ZK_ERR_ARGUMENT;
  if (!reporting(ctx, list)) return ZK_OK;
  ResourceRef* r = node->resource;
  if (!r || !r->name) return ZK_ERR_ARGUMENT;
  HostObject* e = find(list, node->word);
  if (!e) {
    if (!lay_object_type_registered(r->kind)) return ZK_OK;
    e = lay_hostobj_alloc(ctx);
    if (!e) return ZK_ERR_NO_MEMORY;
    lay_hostobj_init(e);
    const char* alt_source = nullptr;
    const char* alt_mime = nullptr;
    auto* alt = static_cast<ObjectNode*>(node->pointer_b);
    if (alt && alt->resource && alt->resource->name && lay_object_type_registered(alt->resource->kind)) {
      alt_source = alt->resource->name;
      alt_mime = lay_object_type_mime(alt->resource->kind);
    }
    if (describe(ctx, e, r->name, lay_object_type_mime(r->kind), (r->kind & kExternalBit) != 0, alt_source,
                 alt_mime) != ZK_OK) {
      lay_hostobj_free(ctx, e);
      return ZK_ERR_GENERAL;
    }
    if (int rc = append_new(ctx, list, e)) {
      lay_hostobj_free(ctx, e);
      return rc;
    }
    node->word = e->id;
  }
  // The state advances by one step per registration: a new entry becomes kHostObjAutostart or
  // kHostObjShown1 by `word_d`, the next drawing makes it kHostObjShown, and there it stays.
  switch (e->state) {
    case kHostObjNew:
      e->state = node->base.word_d ? kHostObjAutostart : kHostObjShown1;
      break;
    case kHostObjShown1:
    case kHostObjAutostart:
      e->state = kHostObjShown;
      break;
    case kHostObjShown:
      break;
    default:
      return ZK_ERR_GENERAL;  // left in the list as it is
  }
  e->position[0] = position[0];
  e->position[1] = position[1];
  e->size[0] = r->width;
  e->size[1] = r->height;
  std::memcpy(e->clip, clip, sizeof e->clip);
  e->shown = 1;
  return ZK_OK;
}

// Reports at once, without waiting for lay_objects_notify_host. The state is set even if the host
// is not told, and the next registration moves it on to kHostObjShown.
int lay_object_show(ZkEngineContext* ctx, HostObjectList* list, ObjectNode* node) {
  if (!ctx || !list || !node) return ZK_ERR_ARGUMENT;
  HostObject* e = find(list, node->word);
  if (!e) return ZK_OK;
  e->state = kHostObjShown1;
  if (!e->renderable || !reporting(ctx, list)) return ZK_OK;
  HostObjectReport report{};
  lay_hostobj_record(&report, e);
  return call_host(ctx, e->id, report);
}

namespace {

// x goes in the low half and y in the high one. The 16-bit casts keep a negative x out of y's
// half: -1 and 2 give 0x0002FFFF.
uint32_t logical_point(int64_t x, int64_t y) {
  return static_cast<uint16_t>(eng_saturate16(x)) | uint32_t(static_cast<uint16_t>(eng_saturate16(y))) << 16;
}

// The box of what cannot be shown, over a logical rectangle.
int draw_placeholder(ZkEngineContext* ctx, DocumentRecord* d, int64_t x, int64_t y, int64_t w, int64_t h) {
  ZkPoint16 tl{}, br{};
  if (w < 1 || h < 1) return ZK_OK;
  if (eng_rect_to_device(ctx, logical_point(x, y), eng_saturate16(w), eng_saturate16(h), &tl, &br) != ZK_OK)
    return ZK_ERR_GENERAL;
  // The clip needs its smaller edges first, in whatever order the conversion returns the corners.
  const int16_t clip[4] = {static_cast<int16_t>(std::min(tl.x, br.x)), static_cast<int16_t>(std::min(tl.y, br.y)),
                           static_cast<int16_t>(std::max(tl.x, br.x)), static_cast<int16_t>(std::max(tl.y, br.y))};
  return obj_draw_placeholder_box(ctx, d, tl, br, clip);
}

}  // namespace

int lay_region_object_draw(ZkEngineContext* ctx, RegionObjectRecord* record) {
  if (!ctx || !ctx->globals || !record) return ZK_ERR_GENERAL;
  auto* flow = static_cast<ZkFlowRecord*>(record->base.owner);
  SectionItem* item = flow ? eng_current_item(ctx) : nullptr;
  DocumentRecord* d = item ? item->document : nullptr;
  if (!d) return ZK_ERR_GENERAL;
  HostObjectList* list = d->host_objects;
  const bool fixed = d->fixed_view == 2;
  // Nothing animated on the page: the host keeps the object hidden.
  if (!(flow->background_state & 0x04)) {
    if (!fixed && !record->activation && list) return lay_region_object_register(ctx, list, record, 255);
    return ZK_OK;
  }
  const int16_t* box = record->base.box;
  const int64_t bw = int64_t(box[2]) - box[0] + 1, bh = int64_t(box[3]) - box[1] + 1;
  int16_t saved[4];
  // The item's area is narrowed to the box while drawing. There is no return between here and the
  // restoring copy at the end, and a new one would leave the area wrong for what is drawn next.
  std::memcpy(saved, item->area, sizeof saved);
  item->area[0] = box[0];
  item->area[1] = box[1];
  item->area[2] = eng_saturate16(bw);
  item->area[3] = eng_saturate16(bh);
  int rc = ZK_OK;
  if (record->background && bw > 0 && bh > 0)
    rc = obj_fill_logical_box(ctx, box[0], box[1], box[2], box[3],
                              eng_rgb565(record->background[0], record->background[1], record->background[2]));
  if (rc == ZK_OK && record->activation == 1) {
    // Centred in the box, also when larger than it.
    uint32_t size = 0;
    int64_t iw = 0, ih = 0;
    bool drawn = false;
    if (record->image && lay_resource_size(ctx, nullptr, record->image, &size) == ZK_OK) {
      // Width is in the low half and height in the high one: 0x00C80140 is 320 by 200.
      iw = int16_t(size & 0xFFFF);
      ih = int16_t(size >> 16);
      // In a box 100 wide from x 10, an image 60 wide starts at 30 and one 140 wide at -10. The
      // clip is relative to the image, so the wide one is cut from 10 - (-10) = 20 on.
      const int64_t x = box[0] + (bw - iw) / 2, y = box[1] + (bh - ih) / 2;
      const ZkRect16 clip{static_cast<int32_t>(box[0] - x), static_cast<int32_t>(box[1] - y),
                          static_cast<int32_t>(bw), static_cast<int32_t>(bh)};
      drawn = obj_draw_resource_at(ctx, d, record->image, logical_point(x, y), &clip) == ZK_OK;
    }
    if (!drawn && !fixed) {
      // The placeholder takes the image's size if that is known, else the whole box.
      if (iw < 1 || ih < 1) iw = bw, ih = bh;
      rc = draw_placeholder(ctx, d, box[0] + (bw - iw) / 2, box[1] + (bh - ih) / 2, iw, ih);
    }
  } else if (rc == ZK_OK && !fixed) {
    HostObject* entry = nullptr;
    if (list) rc = lay_region_object_register(ctx, list, record, 1);
    if (rc == ZK_OK && list && lay_objects_find(ctx, list, record->host_id, &entry) != ZK_OK) entry = nullptr;
    // A renderable entry gets nothing drawn here, as the host shows it over the page. Without an
    // entry, for instance when reporting is off, the box is drawn instead.
    if (rc == ZK_OK && (!entry || !entry->renderable)) rc = draw_placeholder(ctx, d, box[0], box[1], bw, bh);
  }
  std::memcpy(item->area, saved, sizeof saved);
  return rc;
}

namespace {

int report_media(ZkEngineContext* ctx, const MediaRecord* media) {
  const char* mime = nullptr;
  // Media without a video type, without a source or of a type the host cannot render is no error;
  // the host is just not called.
  if (obj_media_video_mime(ctx, media, &mime) != ZK_OK || !media->source || !renderable(mime)) return ZK_OK;
  uint16_t* source = wide(ctx, media->source);
  uint16_t* type = wide(ctx, mime);
  int32_t result = ZK_OK;
  // One of the two may have been made, and the shared release below takes care of it.
  if (!source || !type) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    result = ZK_ERR_NO_MEMORY;
  } else {
    HostObjectReport report{};
    report.source = source;
    report.mime = type;
    result = call_host(ctx, 0, report);
  }
  if (source) eng_pool_free(pool_of(ctx), source);
  if (type) eng_pool_free(pool_of(ctx), type);
  return result;
}

}  // namespace

// Needs only the host's callback, so media is reported even where a list has its notifications
// turned off.
int lay_media_notify(ZkEngineContext* ctx, const MediaRecord* media) {
  if (!media) return ZK_ERR_ARGUMENT;
  if (!ctx || !ctx->globals || !ctx->globals->viewer) return ZK_ERR_GENERAL;
  if (!ctx->globals->viewer->object_callback) return ZK_OK;
  return report_media(ctx, media);
}

// Here the list decides too: with `notify_enabled` off, nothing is sent and the call succeeds.
int lay_media_notify_alt(ZkEngineContext* ctx, HostObjectList* list, const MediaRecord* media) {
  if (!list || !media) return ZK_ERR_ARGUMENT;
  if (!ctx || !ctx->globals || !ctx->globals->viewer) return ZK_ERR_GENERAL;
  if (!reporting(ctx, list)) return ZK_OK;
  return report_media(ctx, media);
}
