// Entries of image objects as the base's entry references: the animated
// image of an entry read from the book, its layers placed on the current
// item, and the images a section item holds.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/bookrecords.h"
#include "engine/objects/zkobjects.h"

using namespace objrec;

namespace {

// Reads an animated image of an image flow into a pool record, attaches it to an entry reference
// and frees it again. The tag at the frame's offset picks one of two parsers, and each layer then
// gets a background colour. The reference owns the record until obj_entry_release. Placing a layer
// or an image works on the context's current item and fails without one.
constexpr uint8_t kImageFlowOps = 8;
constexpr int16_t kDisplayLevel = 3;

// Keeps the top 5, 6 and 5 bits of the three bytes: 255, 128, 64 gives 0xF800 + 0x0400 + 0x0008 =
// 0xFC08.
uint16_t colour565(const uint8_t* rgb) {
  return static_cast<uint16_t>(((rgb[0] << 8) & 0xF800) | ((rgb[1] << 3) & 0x07E0) | (rgb[2] >> 3));
}

// The animation's contents go before the block that holds them. Null is accepted, and so is a
// record without layers or colours.
void free_entry(ZkEngineContext* ctx, ObjEntryRecord* e) {
  if (!e) return;
  if (auto* a = static_cast<AnimatedImage*>(e->layers)) {
    obj_animation_release(ctx, a);
    eng_pool_free(pool_of(ctx), a);
  }
  if (e->sub_colours) eng_pool_free(pool_of(ctx), e->sub_colours);
  eng_pool_free(pool_of(ctx), e);
}

}  // namespace

int obj_entry_read(ZkEngineContext* ctx, ZkContentHeader* owner, uint16_t index, ZkEntryRef* ref) {
  if (!ctx || !ctx->globals || !owner || !ref || owner->op_kind != kImageFlowOps) return ZK_ERR_GENERAL;
  auto* flow = reinterpret_cast<ZkFlowRecord*>(owner);
  ObjFlow* of = flow->book_flow;
  if (!of || index >= of->frames.count) return ZK_ERR_GENERAL;
  ObjCursor at{};
  uint16_t tag = 0;
  if (obj_frame_offset(ctx, &at, of, index) != ZK_OK || !at.file || peek_u16(ctx, &at, &tag) != ZK_OK) return kBad;
  // Checked before anything is allocated, so the returns up to here have nothing to free.
  if (tag != 1089 && tag != 1093) return ZK_ERR_GENERAL;
  auto* e = pool_array<ObjEntryRecord>(ctx, 1);
  auto* a = e ? pool_array<AnimatedImage>(ctx, 1) : nullptr;
  // Covers both allocations: a is also null when e could not be had.
  if (!a) {
    if (e) eng_pool_free(pool_of(ctx), e);
    return ZK_ERR_NO_MEMORY;
  }
  const ObjAnimationPlace place{flow->img_page_id, index, flow};
  const int r = tag == 1089 ? obj_read_animation(ctx, &at, &place, a) : obj_read_animation_b(ctx, &at, &place, a);
  if (r != ZK_OK) {
    eng_pool_free(pool_of(ctx), a);
    eng_pool_free(pool_of(ctx), e);
    return r;
  }
  e->layers = a;
  e->sub_count = a->layer_count;
  // An image without layers keeps a null colour array and a count of 0.
  if (a->layer_count) {
    e->sub_colours = pool_array<uint16_t>(ctx, a->layer_count);
    if (!e->sub_colours) {
      // The layers are already attached, so this releases the parsed animation too.
      free_entry(ctx, e);
      return ZK_ERR_NO_MEMORY;
    }
    // Every layer shows on the image's background; white when it has none.
    const uint16_t c = a->has_colour ? colour565(a->colour) : 0xFFFF;
    for (uint32_t k = 0; k < a->layer_count; ++k) e->sub_colours[k] = c;
  }
  // Written only on full success. An older record is not released here, so a reference in use must
  // go through obj_entry_release first.
  ref->resolved = e;
  return ZK_OK;
}

int obj_entry_release(ZkEngineContext* ctx, ZkEntryRef* ref) {
  if (!ctx || !ctx->globals || !ref) return ZK_ERR_GENERAL;
  free_entry(ctx, static_cast<ObjEntryRecord*>(ref->resolved));
  // Cleared so that a second release finds nothing to free.
  ref->resolved = nullptr;
  return ZK_OK;
}

ZkImageHandle* obj_layers_first_image(ZkEngineContext*, void* layers) {
  return layers ? static_cast<AnimatedImage*>(layers)->base : nullptr;
}

int obj_layer_place(ZkEngineContext* ctx, void* layers, uint16_t layer) {
  auto* a = static_cast<AnimatedImage*>(layers);
  SectionItem* item = eng_current_item(ctx);
  // The layer number is an index and must be below layer_count; an empty slot is refused too.
  if (!a || !item || layer >= a->layer_count || !a->layers || !a->layers[layer]) return ZK_ERR_GENERAL;
  LayerSet* set = a->layers[layer];
  int16_t point[2], region[4];
  if (lay_layerset_position_at(ctx, item, a, set->position, point, region) != ZK_OK) return ZK_ERR_GENERAL;
  // Placed: its frames stay decoded for the display.
  return lay_layerset_keep_frames(ctx, set, item->document, point, kDisplayLevel) == ZK_OK ? ZK_OK
                                                                                         : ZK_ERR_GENERAL;
}

// Unlike obj_layer_place it works out no position; layers is only tested for null.
int obj_layer_place_image(ZkEngineContext* ctx, void* layers, ZkImageHandle* image) {
  SectionItem* item = eng_current_item(ctx);
  if (!layers || !image || !item) return ZK_ERR_GENERAL;
  return eng_image_set_level(ctx, image, item->document, nullptr, kDisplayLevel) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int lay_layer_set_free(ZkEngineContext* ctx, void* layers) {
  return lay_layerset_clear(ctx, static_cast<LayerSet*>(layers));
}

int obj_item_images_free(ZkEngineContext* ctx, SectionItem* item) {
  if (!ctx || !item) return ZK_ERR_GENERAL;
  if (item->blend) obj_pixbuf_free(ctx, item->blend);
  // Cleared so that a second call, or a later draw, does not meet the freed buffer.
  item->blend = nullptr;
  return ZK_OK;
}
