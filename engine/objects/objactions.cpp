// Action lists of blocks, link areas and objects, read through the handler
// table by record type, and the audio and video records they name.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/bookrecords.h"
#include "engine/objects/zkobjects.h"

using namespace objrec;

namespace {

// Turns the action lists and slide shows of a binary book into records the engine can use. The
// list reader follows each entry's location to a record of its own, picks a handler by the
// record's type and lets it fill one element. Strings that a handler keeps hang on that element,
// so releasing the list also tidies up after a handler that stopped halfway. MIME names become
// small numbers, where 0 means unknown for audio and video. Slide shows take a separate path, from
// a named file into a show that the caller provides and clears.
uint16_t kind_of(const char* mime, const char* const* names, const uint16_t* kinds) {
  for (int i = 0; mime && names[i]; ++i)
    if (eng_strcmp(names[i], mime) == 0) return kinds[i];
  return 0;
}

// Reports failure through the result alone: kind stays 0 unless both the MIME text and the file
// name were read. An unknown MIME type leaves the file name unread, so the cursor may stop inside
// the record.
void read_media(ZkEngineContext* ctx, ObjCursor* c, ObjMediaRef* out, uint16_t (*kind)(const char*)) {
  if (!ctx || !c || !out) return;
  *out = ObjMediaRef{};
  char* mime = nullptr;
  if (read_text(ctx, c, &mime) != ZK_OK) return;
  out->kind = kind(mime);
  eng_pool_free(pool_of(ctx), mime);
  if (out->kind && read_name(ctx, c, &out->file_name) != ZK_OK) out->kind = 0;
}

// A counted string as 16-bit text.
int read_text16(ZkEngineContext* ctx, ObjCursor* c, uint16_t** out, uint32_t* length) {
  char* text = nullptr;
  // A null length would not do here, because the size of the copy is taken from it.
  if (read_text(ctx, c, &text, length) != ZK_OK) return kBad;
  *out = pool_array<uint16_t>(ctx, uint64_t(*length) + 1);
  // The cast to an unsigned byte stops sign extension: byte 0xE9 becomes 0x00E9, where a signed
  // char would give 0xFFE9. Bytes are widened one by one and not decoded as multi-byte characters.
  if (*out)
    for (uint32_t i = 0; i < *length; ++i) (*out)[i] = static_cast<uint8_t>(text[i]);
  eng_pool_free(pool_of(ctx), text);
  return *out ? ZK_OK : ZK_ERR_NO_MEMORY;
}

// The audio or video record at a location, into the element.
int media_record(ZkEngineContext* ctx, ObjCursor* c, ObjAction* e, bool allow_other) {
  ObjCursor at{};
  uint16_t type = 0;
  uint32_t length = 0;
  DocumentRecord* d = document_of(ctx);
  // The type and length are read through a second cursor, so c moves past the location only and
  // stays in the caller's record.
  if (!d || obj_read_location(ctx, c, &d->book_files, &at) != ZK_OK || obj_read_u16(ctx, &at, &type) != ZK_OK ||
      obj_read_u32(ctx, &at, &length) != ZK_OK)
    return kBad;
  // This type is accepted without filling the media fields, and media_type keeps its old value.
  // The skip runs on c, since the rest of the entry lies in the caller's record.
  if (type == 778 && allow_other) return obj_skip_block16_and_offset(ctx, c) == ZK_OK ? ZK_OK : kBad;
  // The media readers return nothing, so an element can come back with ZK_OK and media.kind 0.
  // Code that plays it has to look at the kind.
  if (type == 773) {
    obj_read_video(ctx, &at, &e->media);
  } else if (type == 772) {
    obj_read_audio(ctx, &at, &e->media);
  } else {
    return kBad;
  }
  e->media_type = type;
  return ZK_OK;
}

// Frees the strings an element owns. The value pointer is left alone because it points into a
// named-value table that belongs to the flow or the book.
void action_clear(ZkEngineContext* ctx, ObjAction* e) {
  eng_pool_free(pool_of(ctx), e->text_a);
  eng_pool_free(pool_of(ctx), e->text_b);
  eng_pool_free(pool_of(ctx), e->target_name);
  eng_pool_free(pool_of(ctx), e->media.file_name);
}

}  // namespace

// The entry with type 0 ends the table, and the search in obj_read_action_list stops there. New
// handlers go before it.
const ObjActionHandlerEntry kObjActionHandlers[] = {
    {665, obj_action_jump}, {670, obj_action_anchor_style}, {658, obj_action_media}, {656, obj_action_open}, {0, nullptr}};

// The two arrays run in parallel, so a name and its number must be added at the same index.
// "audio/mp4" is found at index 2 and gives 4; a null or unlisted name gives 0.
uint16_t obj_audio_kind(const char* mime) {
  static const char* const names[] = {"audio/mp3", "audio/3gpp2", "audio/mp4", nullptr};
  static const uint16_t kinds[] = {1, 2, 4};
  return kind_of(mime, names, kinds);
}

uint16_t obj_video_kind(const char* mime) {
  static const char* const names[] = {"video/3gpp2", "video/3gpp", "video/mp4", "video/x-ms-wmv", nullptr};
  static const uint16_t kinds[] = {1, 2, 3, 5};
  return kind_of(mime, names, kinds);
}

void obj_read_audio(ZkEngineContext* ctx, ObjCursor* c, ObjMediaRef* out) { read_media(ctx, c, out, obj_audio_kind); }
void obj_read_video(ZkEngineContext* ctx, ObjCursor* c, ObjMediaRef* out) { read_media(ctx, c, out, obj_video_kind); }

// Form 2 carries two texts, form 0 a page reference. Both forms then share the same tail: an
// optional anchor and the extra byte.
int obj_action_jump(ZkEngineContext* ctx, ObjCursor* c, ObjFlow*, ObjAction* e) {
  uint8_t anchored = 0;
  if (obj_read_u8(ctx, c, &e->form) != ZK_OK) return kBad;
  if (e->form == 2) {
    if (read_text16(ctx, c, &e->text_a, &e->text_a_length) != ZK_OK || read_text(ctx, c, &e->text_b) != ZK_OK)
      return kBad;
  } else if (e->form == 0) {
    if (obj_read_ref(ctx, c, "PG", &e->page_id) != ZK_OK || obj_skip_block16_and_offset(ctx, c) != ZK_OK)
      return kBad;
  } else {
    return ZK_ERR_GENERAL;
  }
  // The short-circuit order is the record layout: the anchor reference is present only after a
  // nonzero flag, and six more bytes follow only when extra is 2. They are read past so that the
  // record is checked to its end.
  if (obj_read_u8(ctx, c, &anchored) != ZK_OK || (anchored && obj_read_ref(ctx, c, "CR", &e->anchor_id) != ZK_OK) ||
      obj_read_u8(ctx, c, &e->extra) != ZK_OK || (e->extra == 2 && obj_read_bytes(ctx, c, 6, nullptr) != ZK_OK))
    return kBad;
  return ZK_OK;
}

// Looks up a named value and makes sure the owner flow has an anchor node for the id, coloured if
// the record says so. Without an owner only the element is filled.
int obj_action_anchor_style(ZkEngineContext* ctx, ObjCursor* c, ObjFlow* owner, ObjAction* e) {
  char* name = nullptr;
  uint32_t length = 0;
  uint8_t selector = 0;
  uint8_t coloured = 0;
  uint8_t rgb[3] = {};
  if (obj_read_u8(ctx, c, &e->form) != ZK_OK || e->form != 2 || obj_read_ref(ctx, c, "OB", &e->object_id) != ZK_OK ||
      obj_read_ref(ctx, c, "CR", &e->anchor_id) != ZK_OK || read_text(ctx, c, &name, &length) != ZK_OK)
    return kBad;
  int r = obj_read_u8(ctx, c, &selector) == ZK_OK ? ZK_OK : kBad;
  if (r == ZK_OK) {
    DocumentRecord* d = document_of(ctx);
    // A nonzero selector takes the book's table and zero takes the owner's. Either table may be
    // absent, and the lookup is still made with null.
    const ObjNamedValues* table = selector ? (d && d->book_data ? d->book_data->named : nullptr)
                                           : (owner ? owner->named : nullptr);
    int index = obj_named_value_find(table, name ? name : "", length);
    if (index < 0) {
      r = kBad;
    } else {
      // This borrows an entry from the table, so the table must outlive the action list and must
      // not be reallocated while the list is in use.
      e->value = &table->entries[index];
    }
  }
  // The name is needed for the lookup only and is freed before the checks below, which can return
  // early.
  eng_pool_free(pool_of(ctx), name);
  if (r != ZK_OK || obj_read_u8(ctx, c, &coloured) != ZK_OK || coloured > 1 ||
      (coloured && obj_read_colour(ctx, c, rgb) != ZK_OK) || obj_read_u8(ctx, c, &e->active) != ZK_OK ||
      e->active > 1)
    return kBad;
  if (!owner) return ZK_OK;
  AnchorNode* node = nullptr;
  // For an owner of kind 1 the anchor is looked up first. The call may succeed and still leave
  // node null, and then a new node is made below, as for other kinds.
  if (owner->kind == 1 && obj_anchor_load(ctx, owner, e->anchor_id, &node) != ZK_OK) return kBad;
  if (!node) {
    node = pool_array<AnchorNode>(ctx, 1);
    if (!node) return ZK_ERR_NO_MEMORY;
    node->id = static_cast<int32_t>(e->anchor_id);
    // Once inserted, the node belongs to the owner's tree and outlives the action list. Until then
    // it is ours, hence the free on failure.
    if (obj_tree_insert(ctx, &owner->anchors.root, node, obj_anchor_compare) != ZK_OK) {
      eng_pool_free(pool_of(ctx), node);
      return kBad;
    }
  }
  // A node keeps the colour it has.
  if (coloured && !node->has_colour) {
    eng_memcpy(node->colour, rgb, 3);
    node->has_colour = 1;
  }
  return ZK_OK;
}

// Form 2 names an object and an anchor; form 1 names an object and then the location of its audio
// or video record. Other forms are refused.
int obj_action_media(ZkEngineContext* ctx, ObjCursor* c, ObjFlow*, ObjAction* e) {
  if (obj_read_bytes(ctx, c, 1, nullptr) != ZK_OK || obj_read_u8(ctx, c, &e->form) != ZK_OK) return kBad;
  if (e->form == 2)
    return obj_read_ref(ctx, c, "OB", &e->object_id) == ZK_OK && obj_read_ref(ctx, c, "CR", &e->anchor_id) == ZK_OK
               ? ZK_OK
               : kBad;
  if (e->form == 1)
    return obj_read_ref(ctx, c, "OB", &e->object_id) == ZK_OK ? media_record(ctx, c, e, false) : kBad;
  return kBad;
}

int obj_action_open(ZkEngineContext* ctx, ObjCursor* c, ObjFlow*, ObjAction* e) {
  uint8_t flags = 0;
  if (obj_read_u8(ctx, c, &flags) != ZK_OK) return kBad;
  if (flags & 0x01) {
    uint16_t w = 0;
    uint16_t h = 0;
    if (obj_read_u16(ctx, c, &w) != ZK_OK || obj_read_u16(ctx, c, &h) != ZK_OK) return kBad;
    e->width = static_cast<int16_t>(w);
    e->height = static_cast<int16_t>(h);
    // The sizes are read unsigned and tested signed, so 0x8000 turns into -32768 and is refused
    // along with 0.
    if (e->width < 1 || e->height < 1) return kBad;
    e->size_flag = 1;
  }
  if (obj_read_u8(ctx, c, &e->target_kind) != ZK_OK) return kBad;
  if (e->target_kind == 1)
    return read_text16(ctx, c, &e->text_a, &e->text_a_length) == ZK_OK && read_text(ctx, c, &e->text_b) == ZK_OK
               ? ZK_OK
               : kBad;
  if (e->target_kind != 0) return ZK_ERR_GENERAL;
  if (obj_read_u8(ctx, c, &e->sub_kind) != ZK_OK) return kBad;
  uint8_t k = e->sub_kind;
  uint32_t ignored = 0;
  // What follows depends on k: 0 has a page and a skipped block, 1 has page, object, anchor and
  // the block, 2 has the object alone. Values above 3 read nothing more and are accepted.
  if ((k <= 1 && obj_read_ref(ctx, c, "PG", &e->page_id) != ZK_OK) ||
      ((k == 1 || k == 2) && obj_read_ref(ctx, c, "OB", &ignored) != ZK_OK) ||
      (k == 1 && obj_read_ref(ctx, c, "CR", &e->anchor_id) != ZK_OK) ||
      (k <= 1 && obj_skip_block16_and_offset(ctx, c) != ZK_OK))
    return kBad;
  if (k == 2) return media_record(ctx, c, e, true);
  if (k == 3) return read_text(ctx, c, &e->target_name) == ZK_OK ? ZK_OK : kBad;
  return ZK_OK;
}

// Copes with a list whose element array was not allocated. Elements that no handler reached are
// visited too, so they must hold null strings.
void obj_action_list_free(ZkEngineContext* ctx, ObjActionList* list) {
  if (!ctx || !list) return;
  for (uint32_t i = 0; list->elements && i < list->count; ++i) action_clear(ctx, &list->elements[i]);
  eng_pool_free(pool_of(ctx), list->elements);
  eng_pool_free(pool_of(ctx), list);
}

int obj_read_action_list(ZkEngineContext* ctx, ObjCursor* c, ObjFlow* owner, ObjActionList** out) {
  if (!ctx || !ctx->globals || !c || !c->file || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  DocumentRecord* d = document_of(ctx);
  uint16_t count = 0;
  if (!d || obj_read_u16(ctx, c, &count) != ZK_OK) return kBad;
  // An action is at least a byte and a location (an empty name and offset).
  if (!fits(c, file_end(c), count, 1 + 6)) return kBad;
  auto* list = pool_array<ObjActionList>(ctx, 1);
  if (!list) return ZK_ERR_NO_MEMORY;
  if (count) {
    list->elements = pool_array<ObjAction>(ctx, count);
    if (!list->elements) {
      obj_action_list_free(ctx, list);
      return ZK_ERR_NO_MEMORY;
    }
  }
  // The count is set before the first handler runs, so that a failure at entry i also frees what
  // that entry had already read.
  list->count = count;
  for (uint16_t i = 0; i < count; ++i) {
    ObjCursor record{};
    uint16_t type = 0;
    uint32_t length = 0;
    // The 64-bit sum keeps a large length from wrapping past the file-size test. The handler gets
    // this separate cursor, so the bytes it reads do not shift the next list entry on c.
    int r = obj_read_bytes(ctx, c, 1, nullptr) == ZK_OK && obj_read_location(ctx, c, &d->book_files, &record) == ZK_OK &&
                    obj_read_u16(ctx, &record, &type) == ZK_OK && obj_read_u32(ctx, &record, &length) == ZK_OK &&
                    uint64_t(record.offset) + length <= record.file->size && obj_skip_block16(ctx, &record) == ZK_OK
                ? ZK_OK
                : kBad;
    const ObjActionHandlerEntry* h = kObjActionHandlers;
    while (r == ZK_OK && h->type && h->type != type) ++h;
    if (r == ZK_OK && !h->type) r = kBad;
    if (r == ZK_OK) {
      list->elements[i].type = type;
      r = h->handler(ctx, &record, owner, &list->elements[i]);
    }
    // Whatever the handler returned, the caller sees kBad and a null list; partial lists are not
    // handed out.
    if (r != ZK_OK) {
      obj_action_list_free(ctx, list);
      return kBad;
    }
  }
  *out = list;
  return ZK_OK;
}

namespace {

// Status and kind are separate here because 0 is a valid kind, that of "image/png", and could not
// also mean unknown.
int slide_kind(const char* mime, uint8_t* out) {
  static const char* const names[] = {"image/png", "image/jpeg", "image/x-ccf", nullptr};
  static const uint16_t kinds[] = {0, 2, 4};
  for (int i = 0; mime && names[i]; ++i) {
    if (eng_strcmp(names[i], mime) == 0) {
      *out = static_cast<uint8_t>(kinds[i]);
      return ZK_OK;
    }
  }
  return ZK_ERR_GENERAL;
}

// On failure the slides and sound file read so far stay in the show, to be freed by
// obj_slide_show_clear.
int read_slides(ZkEngineContext* ctx, ObjCursor* c, ObjSlideShow* show) {
  uint64_t end = 0;
  uint8_t sound = 0;
  uint16_t count = 0;
  if (record_open(ctx, c, 1056, &end) != ZK_OK || obj_read_time(ctx, c, nullptr, &show->default_ms) != ZK_OK ||
      obj_read_u8(ctx, c, &sound) != ZK_OK)
    return kBad;
  if (sound) {
    char* mime = nullptr;
    if (read_text(ctx, c, &mime) != ZK_OK) return kBad;
    show->sound_kind = obj_audio_kind(mime);
    eng_pool_free(pool_of(ctx), mime);
    // An unknown sound type does not spoil the slides: its file name is skipped and the show goes
    // on silent.
    int r = show->sound_kind ? read_name(ctx, c, &show->sound_file) : obj_skip_block16_and_offset(ctx, c);
    if (r != ZK_OK || obj_skip_record(ctx, c) != ZK_OK) return kBad;
  }
  // A slide is at least its MIME text, a file-name field and two bytes.
  if (obj_read_u16(ctx, c, &count) != ZK_OK || count == 0 || !fits(c, end, count, 2 + 6 + 2)) return kBad;
  show->slides = pool_array<ObjSlide>(ctx, count);
  if (!show->slides) return ZK_ERR_NO_MEMORY;
  for (uint16_t i = 0; i < count; ++i) {
    ObjSlide s{};
    char* mime = nullptr;
    uint8_t timed = 0;
    if (read_text(ctx, c, &mime) != ZK_OK) return kBad;
    int r = slide_kind(mime, &s.kind);
    eng_pool_free(pool_of(ctx), mime);
    if (r != ZK_OK || read_name(ctx, c, &s.name) != ZK_OK) return kBad;
    // The default time is set first and overwritten only when the slide has a time of its own.
    s.time_ms = show->default_ms;
    if (obj_read_u8(ctx, c, &timed) != ZK_OK || (timed && obj_read_time(ctx, c, nullptr, &s.time_ms) != ZK_OK) ||
        obj_read_u8(ctx, c, &s.value) != ZK_OK) {
      eng_pool_free(pool_of(ctx), s.name);
      return kBad;
    }
    // Ownership of the name passes to the show here. The count grows one slide at a time, so
    // clearing a half-read show touches only filled slides.
    show->slides[show->count++] = s;
  }
  return record_close(c, end);
}

}  // namespace

// The show must come in empty, since slides are stored from show->count on. The temporary file
// record is released whether or not the slides could be read.
int obj_read_sound_slides(ZkEngineContext* ctx, const char* file_name, ObjSlideShow* show) {
  DocumentRecord* d = document_of(ctx);
  if (!ctx || !ctx->globals || !file_name || !show || !d || eng_book_name_check(file_name) != ZK_OK) return kBad;
  ObjFileRecord* file = nullptr;
  if (obj_file_new(ctx, &file, static_cast<int32_t>(d->book_file), file_name) != ZK_OK) return kBad;
  ObjCursor c{file, 0};
  int r = read_slides(ctx, &c, show);
  obj_file_release(ctx, file);
  return r == ZK_OK ? ZK_OK : kBad;
}

// The show is reset at the end, so it can be cleared again or filled anew.
void obj_slide_show_clear(ZkEngineContext* ctx, ObjSlideShow* show) {
  if (!ctx || !show) return;
  for (uint32_t i = 0; i < show->count; ++i) eng_pool_free(pool_of(ctx), show->slides[i].name);
  eng_pool_free(pool_of(ctx), show->slides);
  eng_pool_free(pool_of(ctx), show->sound_file);
  *show = ObjSlideShow{};
}
