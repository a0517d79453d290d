// Readers of animated images (records 1089 and 1093 with 1094 layers) and
// of frame sets (1091). Book bytes are hostile: every count is checked
// against what the record has left before anything is allocated for it.
#include <cstdint>
#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Reads animated images and frame sets from a book record through a cursor, registering each
// usable picture and building pool-owned structures. An animation is filled into a local
// AnimatedImage, base image first because layer and frame positions are resolved against it; it
// reaches the caller only when the whole record was read, and otherwise everything is released and
// the cursor put back. A frame set is read in two stages: the head makes an empty image array, and
// single images are then filled on demand by walking the record again. The slot filler at the end
// runs that second stage directly on a paragraph cache's slot table.
constexpr uint16_t kAnimation = 1089;
constexpr uint16_t kAnimationB = 1093;
constexpr uint16_t kLayerRecord = 1094;
constexpr uint16_t kFrameSet = 1091;
constexpr uint16_t kBoxFree = 16;
// The fewest bytes a frame (two empty texts, size, an empty record,
// position) and a layer (placement, flags, skipped byte, frame count) take.
constexpr uint64_t kFrameBytes = 2 + 2 + 4 + 6 + 4;
constexpr uint64_t kLayerBytes = 4;
// A set image has a frame's fields but no position: 14 bytes at least, against 18 for a frame.
constexpr uint64_t kSetImageBytes = 2 + 2 + 4 + 6;

// The match is exact, length included. The -1 for an unknown type must be caught by usable_image
// before register_image narrows the kind to a byte, where it would turn into 255.
int image_kind(const ObjCountedString& mime) {
  const char* known[] = {"image/png", "image/jpeg", "image/x-mig"};
  const int kinds[] = {0, 2, kImageTiled};
  for (int i = 0; i < 3; ++i)
    if (mime.bytes && mime.length == eng_strlen(known[i]) && eng_memcmp(known[i], mime.bytes, mime.length) == 0)
      return kinds[i];
  return -1;
}

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

void* pool_calloc(ZkEngineContext* ctx, uint64_t count, uint64_t size) {
  // A product beyond 32 bits yields null without touching last_error; the callers report
  // ZK_ERR_NO_MEMORY in either case.
  if (count * size > UINT32_MAX) return nullptr;
  void* p = eng_pool_calloc(pool_of(ctx), static_cast<uint32_t>(count), static_cast<uint32_t>(size));
  if (!p) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return p;
}

bool stopped(ZkEngineContext* ctx) {
  // The poll also answers 1 when there is no viewer, so a missing viewer ends the reading like a
  // stop request, and the pointer has to be tested again before last_result is set.
  if (!obj_viewer_busy_check(ctx)) return false;
  if (ctx->globals->viewer) ctx->globals->viewer->last_result = -253;
  return true;
}

// Opens a record of the given type: the cursor after its head, end set.
int record_open(ZkEngineContext* ctx, ObjCursor* cursor, uint16_t type, uint64_t* end) {
  uint16_t t = 0;
  uint32_t n = 0;
  if (obj_read_u16(ctx, cursor, &t) != ZK_OK || t != type || obj_read_u32(ctx, cursor, &n) != ZK_OK)
    return ZK_ERR_DATA_PART;
  *end = uint64_t(cursor->offset) + n;
  // The sum is made in 64 bits: offset 0xFFFFFFF0 with length 0x20 stays 0x100000010 instead of
  // wrapping to 0x10 and passing as a small end.
  return *end <= cursor->file->size ? ZK_OK : ZK_ERR_DATA_PART;
}

// A cursor already past the end has 0 bytes left; a plain subtraction would wrap to a huge number
// and let any count through.
uint64_t left(const ObjCursor* cursor, uint64_t end) { return end > cursor->offset ? end - cursor->offset : 0; }

int read_s16(ZkEngineContext* ctx, ObjCursor* cursor, int16_t* out) {
  uint16_t v = 0;
  if (obj_read_u16(ctx, cursor, &v) != ZK_OK) return ZK_ERR_DATA_PART;
  *out = static_cast<int16_t>(v);
  return ZK_OK;
}

// An image's fields: MIME text, file name, size, one record skipped.
struct ImageFields {
  ObjCountedString mime{};
  ObjCountedString name{};
  int16_t size[2] = {0, 0};
};

// A failure can come after one or both texts were read, so callers run clear_fields whatever the
// result.
int read_image_fields(ZkEngineContext* ctx, ObjCursor* cursor, ImageFields* f) {
  if (obj_read_string(ctx, cursor, &f->mime) != ZK_OK || obj_read_string(ctx, cursor, &f->name) != ZK_OK ||
      read_s16(ctx, cursor, &f->size[0]) != ZK_OK || read_s16(ctx, cursor, &f->size[1]) != ZK_OK ||
      obj_skip_record(ctx, cursor) != ZK_OK)
    return ZK_ERR_DATA_PART;
  return ZK_OK;
}

void clear_fields(ZkEngineContext* ctx, ImageFields* f) {
  obj_str_clear(ctx, &f->mime);
  obj_str_clear(ctx, &f->name);
}

// Also the precondition of register_image, which does not check the kind or size itself.
bool usable_image(const ImageFields& f) { return image_kind(f.mime) >= 0 && f.size[0] >= 1 && f.size[1] >= 1; }

int register_image(ZkEngineContext* ctx, ZkFlowRecord* flow, const char* name, const ImageFields& f, int option,
                   ZkImageHandle** out) {
  int16_t size[2] = {f.size[0], f.size[1]};
  return eng_image_create(ctx, flow, name, static_cast<uint8_t>(image_kind(f.mime)), size, option, out);
}

void media_free(ZkEngineContext* ctx, void* audio) {
  auto* m = static_cast<ObjMediaRef*>(audio);
  if (!m) return;
  if (m->file_name) eng_pool_free(pool_of(ctx), m->file_name);
  eng_pool_free(pool_of(ctx), m);
}

// The layer's fields under its flag byte.
int read_layer_fields(ZkEngineContext* ctx, ObjCursor* cursor, uint8_t flags, LayerSet* set) {
  uint8_t b = 0;
  // The fields follow in this fixed order, not in the order of the bits, and an absent field takes
  // no byte. A test moved up or down would make every later field read the wrong bytes.
  if ((flags & 0x80) && obj_read_u8(ctx, cursor, &set->byte_d) != ZK_OK) return ZK_ERR_DATA_PART;
  // Bits 0x40 and 0x02 share one byte, and 0x02 then brings a second. With both set and bytes 5, 7
  // in the record, byte_a and byte_b become 5 and byte_c 7.
  if (flags & 0x42) {
    if (obj_read_u8(ctx, cursor, &b) != ZK_OK) return ZK_ERR_DATA_PART;
    if (flags & 0x40) set->byte_a = b;
    if (flags & 0x02) set->byte_b = b;
  }
  if ((flags & 0x02) && obj_read_u8(ctx, cursor, &set->byte_c) != ZK_OK) return ZK_ERR_DATA_PART;
  if (flags & 0x20) {
    ObjCountedString mime{}, name{};
    int r = obj_read_string(ctx, cursor, &mime);
    if (r == ZK_OK) r = obj_read_string(ctx, cursor, &name);
    if (r == ZK_OK) r = obj_skip_record(ctx, cursor);
    auto* m = r == ZK_OK ? static_cast<ObjMediaRef*>(pool_calloc(ctx, 1, sizeof(ObjMediaRef))) : nullptr;
    if (m) {
      m->kind = mime.bytes ? obj_audio_kind(reinterpret_cast<const char*>(mime.bytes)) : 0;
      m->file_name = reinterpret_cast<char*>(name.bytes);
      // The media record now owns the file name; without this the obj_str_clear below would free
      // it too.
      name.bytes = nullptr;
      set->audio = m;
    } else if (r == ZK_OK) {
      // The texts were read well, so a null record here can only be a failed allocation.
      r = ZK_ERR_NO_MEMORY;
    }
    obj_str_clear(ctx, &mime);
    obj_str_clear(ctx, &name);
    if (r != ZK_OK) return r;
  }
  if (flags & 0x10) {
    ObjCountedString text{};
    if (obj_read_string(ctx, cursor, &text) != ZK_OK) return ZK_ERR_DATA_PART;
    // Each byte becomes one 16-bit unit. The extra unit stays zero from the calloc and terminates
    // the text, so an empty text still gets a one-unit array.
    auto* t = static_cast<uint16_t*>(pool_calloc(ctx, uint64_t(text.length) + 1, 2));
    for (uint32_t k = 0; t && k < text.length; ++k) t[k] = text.bytes[k];
    obj_str_clear(ctx, &text);
    if (!t) return ZK_ERR_NO_MEMORY;
    set->text = t;
  }
  if ((flags & 0x08) && obj_read_bytes(ctx, cursor, 2, set->pair) != ZK_OK) return ZK_ERR_DATA_PART;
  if ((flags & 0x04) && obj_read_u8(ctx, cursor, &set->repeat) != ZK_OK) return ZK_ERR_DATA_PART;
  if (flags & 0x01) {
    uint32_t object = 0;
    if (obj_read_ref(ctx, cursor, "PG", &set->target_page) != ZK_OK || obj_read_u8(ctx, cursor, &b) != ZK_OK)
      return ZK_ERR_DATA_PART;
    // A byte of 1 announces an object and an anchor reference; for other values only the page is
    // kept. The object reference is read just to move the cursor and is then dropped.
    if (b == 1 && (obj_read_ref(ctx, cursor, "OB", &object) != ZK_OK ||
                   obj_read_ref(ctx, cursor, "CR", &set->anchor_id) != ZK_OK))
      return ZK_ERR_DATA_PART;
  }
  return ZK_OK;
}

// One layer up to the end of its frames, into set.
int read_layer(ZkEngineContext* ctx, ObjCursor* cursor, uint64_t end, const ObjAnimationPlace* place,
               AnimatedImage* image, uint32_t index, bool own_record, LayerSet* set) {
  set->index = static_cast<uint8_t>(index);
  // This points at the local AnimatedImage of read_animation_checked, which sets it again once the
  // result is copied out.
  set->owner = image;
  // Stays 0xFF unless flag 0x02 supplies a value.
  set->byte_b = 0xFF;
  uint8_t mode = 0, flags = 0, count = 0;
  if (obj_read_u8(ctx, cursor, &mode) != ZK_OK) return ZK_ERR_DATA_PART;
  set->placement = mode;
  // Mode 1 is followed by one alignment byte, mode 0 by two signed 16-bit coordinates. Any other
  // mode is refused, since the length of what follows would be unknown.
  if (mode == 1) {
    if (obj_read_u8(ctx, cursor, &set->alignment) != ZK_OK) return ZK_ERR_DATA_PART;
    const int r = lay_layerset_align(ctx, set, image->base, set->alignment);
    if (r != ZK_OK) return r;
  } else if (mode == 0) {
    int16_t p[2];
    if (read_s16(ctx, cursor, &p[0]) != ZK_OK || read_s16(ctx, cursor, &p[1]) != ZK_OK) return ZK_ERR_DATA_PART;
    const int r = lay_layerset_set_index(ctx, set, image->base, p);
    if (r != ZK_OK) return r;
  } else {
    return ZK_ERR_DATA_PART;
  }
  if (obj_read_u8(ctx, cursor, &flags) != ZK_OK) return ZK_ERR_DATA_PART;
  set->flags = flags;
  // Only layers in a record of their own carry this additional byte after the flags.
  if (own_record && obj_read_bytes(ctx, cursor, 1, nullptr) != ZK_OK) return ZK_ERR_DATA_PART;
  int r = read_layer_fields(ctx, cursor, flags, set);
  if (r != ZK_OK) return r;
  if (obj_read_bytes(ctx, cursor, 1, nullptr) != ZK_OK || obj_read_u8(ctx, cursor, &count) != ZK_OK)
    return ZK_ERR_DATA_PART;
  // Ten frames need at least 180 bytes left in the layer, so a false count is refused before any
  // array is allocated for it.
  if (uint64_t(count) * kFrameBytes > left(cursor, end)) return ZK_ERR_DATA_PART;
  if (count == 0) return ZK_OK;
  set->frames = static_cast<ZkImageHandle**>(pool_calloc(ctx, count, sizeof(ZkImageHandle*)));
  set->offsets = static_cast<int16_t*>(pool_calloc(ctx, 2ull * count, sizeof(int16_t)));
  if (!set->frames || !set->offsets) return ZK_ERR_NO_MEMORY;
  // Set only once both arrays exist, so the count never speaks for an array that is missing.
  set->frame_count = count;
  for (uint32_t k = 0; k < count; ++k) {
    if (stopped(ctx)) return ZK_ERR_ABORTED;
    // A null handle together with ZK_OK means a frame without a usable picture; its position still
    // follows in the record and must be read.
    r = obj_read_frame_image(ctx, place->page_id, place->index, index, k, cursor, image->image_option, place->flow,
                             &set->frames[k]);
    if (r != ZK_OK) return r;
    int16_t p[2];
    if (read_s16(ctx, cursor, &p[0]) != ZK_OK || read_s16(ctx, cursor, &p[1]) != ZK_OK) return ZK_ERR_DATA_PART;
    // Offsets lie in pairs: frame 3 fills elements 6 and 7.
    r = eng_layer_ref_resolve(ctx, image->base, p, set->offsets + 2 * k);
    if (r != ZK_OK) return r;
  }
  return ZK_OK;
}

int read_animation(ZkEngineContext* ctx, ObjCursor* cursor, const ObjAnimationPlace* place, bool layer_records,
                   AnimatedImage* a) {
  // On an error this returns at once and leaves in the structure whatever was built so far;
  // read_animation_checked releases it.
  uint64_t end = 0;
  int r = record_open(ctx, cursor, layer_records ? kAnimationB : kAnimation, &end);
  if (r != ZK_OK) return r;
  ImageFields base;
  r = read_image_fields(ctx, cursor, &base);
  // Unlike a frame, the base image must be usable, because positions are resolved against it.
  if (r == ZK_OK && !usable_image(base)) r = ZK_ERR_DATA_PART;
  uint8_t flags = 0;
  if (r == ZK_OK && obj_read_u8(ctx, cursor, &flags) != ZK_OK) r = ZK_ERR_DATA_PART;
  if (r == ZK_OK && (flags & 0x80)) {
    r = obj_read_colour(ctx, cursor, a->colour);
    a->has_colour = r == ZK_OK;
  }
  if (r == ZK_OK && (flags & 0x10) && obj_read_u16(ctx, cursor, &a->value_10) != ZK_OK) r = ZK_ERR_DATA_PART;
  // Bit 0x40 counts only while 0x20 is clear: 0x40 gives 1, while 0x20 and 0x60 give 0.
  a->image_option = (flags & 0x60) == 0x40;
  if (r == ZK_OK)
    r = register_image(ctx, place->flow, reinterpret_cast<const char*>(base.name.bytes), base, a->image_option,
                       &a->base);
  // Runs on success and failure alike, and only after registration, which reads the name from
  // these fields.
  clear_fields(ctx, &base);
  if (r != ZK_OK) return r;

  // A second flag byte, for the transition; the first is no longer needed.
  if (obj_read_u8(ctx, cursor, &flags) != ZK_OK) return ZK_ERR_DATA_PART;
  if (flags & 0x80) {
    ObjCountedString name{};
    if (obj_read_string(ctx, cursor, &name) != ZK_OK) return ZK_ERR_DATA_PART;
    // The name passes to the animation before it is looked up, so an unknown transition still has
    // its text freed by obj_animation_release. For that reason it is not cleared here.
    a->transition_name = reinterpret_cast<char*>(name.bytes);
    a->transition_name_length = name.length;
    const int code = obj_transition_code(name.bytes, name.length);
    if (code < 0) return ZK_ERR_DATA_PART;
    a->transition = static_cast<uint16_t>(code);
    if (obj_read_u8(ctx, cursor, &a->transition_param) != ZK_OK) return ZK_ERR_DATA_PART;
    // Only "box-free" is followed by a position of its own.
    if (code == kBoxFree) {
      int16_t p[2];
      if (read_s16(ctx, cursor, &p[0]) != ZK_OK || read_s16(ctx, cursor, &p[1]) != ZK_OK) return ZK_ERR_DATA_PART;
      r = eng_layer_ref_resolve(ctx, a->base, p, a->origin);
      if (r != ZK_OK) return r;
    }
  }
  uint8_t n = 0;
  if (obj_read_u8(ctx, cursor, &n) != ZK_OK) return ZK_ERR_DATA_PART;
  if (uint64_t(n) * kLayerBytes > left(cursor, end)) return ZK_ERR_DATA_PART;
  if (n) {
    a->layers = static_cast<LayerSet**>(pool_calloc(ctx, n, sizeof(LayerSet*)));
    if (!a->layers) return ZK_ERR_NO_MEMORY;
  }
  for (uint32_t i = 0; i < n; ++i) {
    // In the form with layer records the stop is asked for only before each frame, inside
    // read_layer.
    if (!layer_records && stopped(ctx)) return ZK_ERR_ABORTED;
    uint64_t layer_end = end;
    if (layer_records && (record_open(ctx, cursor, kLayerRecord, &layer_end) != ZK_OK || layer_end > end))
      return ZK_ERR_DATA_PART;
    LayerSet* set = lay_layerset_alloc(ctx);
    if (!set) return ZK_ERR_NO_MEMORY;
    a->layers[i] = set;
    // The layer is stored and counted before it is read, so a failure halfway through it still
    // lets obj_animation_release reach it.
    a->layer_count = static_cast<uint8_t>(i + 1);
    r = read_layer(ctx, cursor, layer_end, place, a, i, layer_records, set);
    if (r != ZK_OK) return r;
    if (cursor->offset > layer_end) return ZK_ERR_DATA_PART;
    // Bytes the reader does not know at the end of a layer record are passed over, and the next
    // layer starts at its proper place.
    if (layer_records) cursor->offset = static_cast<uint32_t>(layer_end);
  }
  if (cursor->offset > end) return ZK_ERR_DATA_PART;
  // The caller finds the cursor right behind the record, whatever trailing bytes it had.
  cursor->offset = static_cast<uint32_t>(end);
  return ZK_OK;
}

int read_animation_checked(ZkEngineContext* ctx, ObjCursor* cursor, const ObjAnimationPlace* place,
                           bool layer_records, AnimatedImage* out) {
  if (!cursor || !cursor->file || !out || !place) return -252;
  if (!ctx || !ctx->globals || !eng_current_document(ctx) || !eng_current_item(ctx)) return ZK_ERR_GENERAL;
  const ObjCursor start = *cursor;
  AnimatedImage a{};
  int r = read_animation(ctx, cursor, place, layer_records, &a);
  if (r == ZK_OK) {
    *out = a;
    // The structure was copied by value, so the layers still point at the local one that is about
    // to disappear. Copying an AnimatedImage elsewhere needs the same step.
    for (uint32_t i = 0; i < out->layer_count; ++i) out->layers[i]->owner = out;
    return ZK_OK;
  }
  obj_animation_release(ctx, &a);
  *cursor = start;
  // The poll's stop is internal here: the caller sees -255.
  if (r == ZK_ERR_ABORTED) return ZK_ERR_GENERAL;
  // A ZK_ERR_GENERAL from inside the reader becomes a data error, which keeps it apart from a
  // stop. Other codes, such as ZK_ERR_NO_MEMORY, pass unchanged.
  return r == ZK_OK || r == ZK_ERR_GENERAL ? ZK_ERR_DATA_PART : r;
}

}  // namespace

// The cursor is not put back on failure; read_animation_checked does that for the whole animation.
int obj_read_frame_image(ZkEngineContext* ctx, uint32_t page_id, uint32_t image_index, uint32_t layer,
                         uint32_t frame, ObjCursor* cursor, int option, ZkFlowRecord* flow, ZkImageHandle** out) {
  if (!ctx || !ctx->globals || !cursor || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  ImageFields f;
  int r = read_image_fields(ctx, cursor, &f);
  // An image of an unknown kind or without a size is read past and kept
  // without a picture: the animation goes on.
  if (r == ZK_OK && usable_image(f)) {
    char* name = nullptr;
    r = obj_frame_image_name(ctx, reinterpret_cast<const char*>(f.name.bytes ? f.name.bytes : (const uint8_t*)""),
                             page_id, image_index, layer, frame, &name);
    if (r == ZK_OK) {
      r = register_image(ctx, flow, name, f, option, out);
      // The composed name belongs to this function and is freed whether or not the registration
      // succeeded.
      eng_pool_free(pool_of(ctx), name);
    } else {
      r = ZK_ERR_NO_MEMORY;
    }
  }
  clear_fields(ctx, &f);
  return r;
}

int obj_read_animation(ZkEngineContext* ctx, ObjCursor* cursor, const ObjAnimationPlace* place, AnimatedImage* out) {
  return read_animation_checked(ctx, cursor, place, false, out);
}

int obj_read_animation_b(ZkEngineContext* ctx, ObjCursor* cursor, const ObjAnimationPlace* place,
                         AnimatedImage* out) {
  return read_animation_checked(ctx, cursor, place, true, out);
}

// Takes a half-built animation as well as a complete one: absent parts are skipped. The structure
// ends up empty, so a second call frees nothing.
int obj_animation_release(ZkEngineContext* ctx, AnimatedImage* a) {
  if (!ctx || !ctx->globals || !a) return ZK_ERR_GENERAL;
  for (uint32_t i = 0; a->layers && i < a->layer_count; ++i) {
    LayerSet* set = a->layers[i];
    if (!set) continue;
    media_free(ctx, set->audio);
    // The media record is freed here, so the pointer is cleared before the layer set itself is
    // cleared.
    set->audio = nullptr;
    lay_layerset_clear(ctx, set);
  }
  if (a->layers) eng_pool_free(pool_of(ctx), a->layers);
  if (a->base) eng_image_release(ctx, a->base);
  if (a->transition_name) eng_pool_free(pool_of(ctx), a->transition_name);
  *a = AnimatedImage{};
  return ZK_OK;
}

namespace {

// The head of a frame set up to its image count; the cursor after it.
int read_set_head(ZkEngineContext* ctx, ObjCursor* cursor, FrameSet* set, uint64_t* end) {
  // Once r holds an error, the later steps are skipped and the first failure is what the caller
  // gets.
  int r = record_open(ctx, cursor, kFrameSet, end);
  uint8_t flags = 0;
  if (r == ZK_OK && obj_read_u8(ctx, cursor, &flags) != ZK_OK) r = ZK_ERR_DATA_PART;
  if (r == ZK_OK && (flags & 0x80)) {
    r = obj_read_colour(ctx, cursor, set->colour);
    set->has_colour = r == ZK_OK;
  }
  if (r == ZK_OK && (flags & 0x40) && obj_read_u16(ctx, cursor, &set->value) != ZK_OK) r = ZK_ERR_DATA_PART;
  if (r == ZK_OK && (obj_read_bytes(ctx, cursor, 1, nullptr) != ZK_OK || obj_read_u8(ctx, cursor, &set->count) != ZK_OK))
    r = ZK_ERR_DATA_PART;
  if (r == ZK_OK && uint64_t(set->count) * kSetImageBytes > left(cursor, *end)) r = ZK_ERR_DATA_PART;
  return r;
}

}  // namespace

// On success the cursor stands at the first image and the array holds only null handles; a set
// without images has no array. On failure the cursor is back at the record's start and out is
// untouched.
int obj_read_frame_set_head(ZkEngineContext* ctx, ObjCursor* cursor, FrameSet* out) {
  if (!ctx || !ctx->globals || !cursor || !cursor->file || !out) return ZK_ERR_GENERAL;
  const ObjCursor start = *cursor;
  FrameSet s{};
  uint64_t end = 0;
  int r = read_set_head(ctx, cursor, &s, &end);
  if (r == ZK_OK && s.count) {
    s.images = static_cast<ZkImageHandle**>(pool_calloc(ctx, s.count, sizeof(ZkImageHandle*)));
    if (!s.images) r = ZK_ERR_NO_MEMORY;
  }
  if (r != ZK_OK) {
    *cursor = start;
    return r;
  }
  *out = s;
  return ZK_OK;
}

// The cursor must stand at the start of the record, not behind the head where
// obj_read_frame_set_head leaves it. It is put back there on success and failure, so images can be
// asked for in any order with the same cursor.
int obj_read_frame_set_image(ZkEngineContext* ctx, ObjCursor* cursor, ZkFlowRecord* flow, FrameSet* set,
                             uint32_t k) {
  if (!ctx || !ctx->globals || !cursor || !cursor->file || !set) return ZK_ERR_GENERAL;
  if (k >= set->count || !set->images) return ZK_ERR_GENERAL;
  const ObjCursor start = *cursor;
  FrameSet head{};
  uint64_t end = 0;
  int r = read_set_head(ctx, cursor, &head, &end);
  // A differing count means this is not the record the set was made from, and k could name another
  // image.
  if (r == ZK_OK && head.count != set->count) r = ZK_ERR_DATA_PART;
  for (uint32_t i = 0; r == ZK_OK && i < k; ++i) {
    // Steps over one whole image: two texts, four bytes of size and one record. For k = 2 this
    // runs twice.
    if (obj_skip_block16(ctx, cursor) != ZK_OK || obj_skip_block16(ctx, cursor) != ZK_OK ||
        obj_read_bytes(ctx, cursor, 4, nullptr) != ZK_OK || obj_skip_record(ctx, cursor) != ZK_OK)
      r = ZK_ERR_DATA_PART;
  }
  ImageFields f;
  if (r == ZK_OK) r = read_image_fields(ctx, cursor, &f);
  if (r == ZK_OK && !usable_image(f)) r = ZK_ERR_DATA_PART;
  // Checked before registering, so an image running beyond its record never gets a handle.
  if (r == ZK_OK && cursor->offset > end) r = ZK_ERR_DATA_PART;
  ZkImageHandle* image = nullptr;
  if (r == ZK_OK) r = register_image(ctx, flow, reinterpret_cast<const char*>(f.name.bytes), f, 0, &image);
  clear_fields(ctx, &f);
  *cursor = start;
  if (r != ZK_OK) return r;
  // The old image goes only once its replacement exists; a failed read leaves the slot as it was.
  if (set->images[k]) eng_image_release(ctx, set->images[k]);
  set->images[k] = image;
  return ZK_OK;
}

int obj_frame_set_release(ZkEngineContext* ctx, FrameSet* set) {
  if (!ctx || !ctx->globals || !set) return ZK_ERR_GENERAL;
  for (uint32_t i = 0; set->images && i < set->count; ++i)
    if (set->images[i]) eng_image_release(ctx, set->images[i]);
  if (set->images) eng_pool_free(pool_of(ctx), set->images);
  *set = FrameSet{};
  return ZK_OK;
}

int obj_image_slot_fill(ZkEngineContext* ctx, ZkParaCacheEntry* owner, uint32_t slot, ZkImageHandle** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  ZkImageSlotTable* t = owner ? owner->slots : nullptr;
  if (!ctx || !ctx->globals || !t || !t->slots || slot >= t->slot_count || !t->frame_file) return ZK_ERR_GENERAL;
  // The slots are the frame set's images: its reader fills slot k in place
  // and refuses a record whose image count is not the table's.
  FrameSet set{};
  set.count = t->slot_count;
  // The local set borrows the table's array, so the new handle lands directly in the slot. It must
  // not be given to obj_frame_set_release, which would free the cache's slots.
  set.images = t->slots;
  ObjCursor at{static_cast<ObjFileRecord*>(t->frame_file), t->frame_offset};
  const int r = obj_read_frame_set_image(ctx, &at, t->frame_flow, &set, slot);
  if (r != ZK_OK) return r;
  *out = t->slots[slot];
  return ZK_OK;
}
