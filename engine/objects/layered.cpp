// Layers of an animated image: their window on the base image and the
// geometry of moves between them.
#include <cmath>
#include <initializer_list>
#include <cstdint>
#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Works out which part of a layered image shows in the item's page window and handles the frames
// by that part. A set's position is the base image point at the middle of the window.
// lay_layer_window turns it into the place of the image's origin in the window (the point) and the
// visible piece of the image (the region). The frame loops take that point, cut the frames against
// the window and query, load or re-level just what shows. A set comes from the engine pool and
// ends in lay_layerset_clear, which also gives back what it holds.
constexpr int kBadArgument = -252;

// The geometry runs in 64 bits and is cut to 16 here at the end, without a range check.
int16_t s16(int64_t v) { return static_cast<int16_t>(v); }

int base_size(ZkEngineContext* ctx, const AnimatedImage* image, int32_t* w, int32_t* h) {
  if (!image || !image->base) return ZK_ERR_GENERAL;
  uint32_t bytes = 0;
  return eng_image_size(ctx, image->base, &bytes, w, h) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// The item's page size for its document's writing mode (the current item
// when null).
int item_size(ZkEngineContext* ctx, SectionItem* item, int32_t* w, int32_t* h) {
  // The sizes lie as ten widths followed by ten heights, indexed by writing mode, hence the limit
  // of 9 and the offset of 10. On this path ctx is not used.
  if (item && item->document && item->document->writing_mode <= 9) {
    *w = item->page_sizes[item->document->writing_mode];
    *h = item->page_sizes[10 + item->document->writing_mode];
    return ZK_OK;
  }
  int16_t iw = 0, ih = 0;
  if (eng_item_page_size(ctx, item, &iw, &ih) != ZK_OK) return ZK_ERR_GENERAL;
  *w = iw;
  *h = ih;
  return ZK_OK;
}

// The abort poll of the frame loops.
bool stopped(ZkEngineContext* ctx) {
  if (!obj_viewer_busy_check(ctx)) return false;
  // The abort is also left in the viewer's last result, as the loops themselves return just a
  // general error.
  if (ctx && ctx->globals && ctx->globals->viewer) ctx->globals->viewer->last_result = -253;
  return true;
}

// The part of frame k inside the current item's window at the point, in
// the frame's own coordinates; false when nothing of it shows.
bool frame_part(ZkEngineContext* ctx, const LayerSet* set, uint32_t k, const int16_t* point, ZkRect16* out) {
  int32_t fw = 0, fh = 0, w = 0, h = 0;
  uint32_t bytes = 0;
  if (!set->frames[k] || eng_image_size(ctx, set->frames[k], &bytes, &fw, &fh) != ZK_OK) return false;
  if (item_size(ctx, nullptr, &w, &h) != ZK_OK) return false;
  // Offsets are x, y pairs, one pair per frame; a set without them has its frames at the image's
  // origin.
  const int16_t ox = set->offsets ? set->offsets[2 * k] : 0, oy = set->offsets ? set->offsets[2 * k + 1] : 0;
  int16_t r[4] = {ox, oy, s16(fw), s16(fh)};
  lay_layer_clip(w, h, point, r);
  // lay_layer_clip reports an invisible frame as a zero rectangle, not as an error. Otherwise its
  // result still counts from the image's origin, so the offset comes off again. A frame 100 wide
  // at offset 20, with the point at -50 and a window 200 wide, covers window columns -30 to 69.
  // Clipping gives x 50 and width 70, and the part starts at 50 - 20 = 30 in the frame.
  if (r[2] == 0 || r[3] == 0) return false;
  *out = ZkRect16{r[0] - ox, r[1] - oy, r[2], r[3]};
  return true;
}

bool no_point(const int16_t* p) { return p[0] == kLayerNoPoint && p[1] == kLayerNoPoint; }

}  // namespace

// Sets *out to 1 when the visible part of no frame is still missing. Frames that are empty,
// unmeasurable or out of the window do not count against it. On an abort *out still holds 1, so
// the return code has to be looked at first.
int lay_layerset_frames_ready(ZkEngineContext* ctx, LayerSet* set, DocumentRecord* document, const int16_t* point,
                              uint32_t* out) {
  if (!set || !point || !out) return ZK_ERR_GENERAL;
  *out = 1;
  if (no_point(point)) return ZK_OK;
  for (uint32_t k = 0; k < set->frame_count && set->frames; ++k) {
    if (stopped(ctx)) return ZK_ERR_GENERAL;
    ZkRect16 part;
    if (!frame_part(ctx, set, k, point, &part)) continue;
    uint32_t loaded = 0;
    // A failed query counts as not loaded, and one such frame settles the answer.
    if (eng_image_is_loaded(ctx, set->frames[k], document, &part, &loaded) != ZK_OK || !loaded) {
      *out = 0;
      return ZK_OK;
    }
  }
  return ZK_OK;
}

// Passes the level on for the visible part of the frames. The result of a single frame is not
// looked at, so one failure does not stop the others.
int lay_layerset_keep_frames(ZkEngineContext* ctx, LayerSet* set, DocumentRecord* document, const int16_t* point,
                             int32_t level) {
  if (!set || !point) return ZK_ERR_GENERAL;
  for (uint32_t k = 0; k < set->frame_count && set->frames; ++k) {
    if (stopped(ctx)) return ZK_ERR_GENERAL;
    ZkRect16 part;
    if (frame_part(ctx, set, k, point, &part)) eng_image_set_level(ctx, set->frames[k], document, &part, level);
  }
  return ZK_OK;
}

// Distance between two x, y points, cut to a whole number: (0,0) to (3,4) gives 5, (0,0) to (1,1)
// gives 1. The sum is taken in double because two squared 16-bit differences can exceed 32 bits.
int32_t eng_point_distance(const int16_t* a, const int16_t* b) {
  if (!a || !b) return 0;
  const double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1];
  return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
}

// Overwrites the fields without releasing anything, so a set that still holds blocks must not be
// passed here. An index of 0 would be a valid layer, so a fresh set gets 255.
int lay_layerset_init(LayerSet* set) {
  if (!set) return ZK_ERR_GENERAL;
  *set = LayerSet{};
  set->index = 255;
  return ZK_OK;
}

// Pool memory comes back uninitialised as far as this code assumes, so the set is initialised
// before it is handed out. A null result with a valid context leaves the cause in last_error.
LayerSet* lay_layerset_alloc(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* s = static_cast<LayerSet*>(eng_pool_alloc(&ctx->globals->pool, sizeof(LayerSet)));
  if (!s) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  lay_layerset_init(s);
  return s;
}

// Gives back the set's own block only; frames, offsets and text stay allocated. lay_layerset_clear
// is the call for a filled set.
int lay_layerset_free(ZkEngineContext* ctx, LayerSet* set) {
  if (ctx && ctx->globals && set) eng_pool_free(&ctx->globals->pool, set);
  return ZK_OK;
}

// Finds the position that puts the window (w, h) against an edge of the image (wi, hi): 1 top, 2
// bottom, 3 right, 4 left, 0 the middle. The other axis stays centred. For mode 2 with hi 1000 and
// h 300, y is 1000 + 149 - 300 = 849, from which lay_layer_window gets rows 700 to 999.
int lay_layer_align_position(int32_t wi, int32_t hi, int32_t w, int32_t h, int32_t mode, int16_t* out) {
  if (!out || mode < 0 || mode > 4) return kBadArgument;
  int32_t x = (wi - 1) / 2, y = (hi - 1) / 2;
  switch (mode) {
    case 1: y = (h - 1) / 2; break;
    case 2: y = hi + (h - 1) / 2 - h; break;
    case 3: x = wi + (w - 1) / 2 - w; break;
    case 4: x = (w - 1) / 2; break;
    default: break;
  }
  out[0] = s16(x);
  out[1] = s16(y);
  return ZK_OK;
}

// Splits a centre position into the origin's place in the window and the visible region. With wi
// 1000, w 300 and position 100, half_w is 150, the point is 49 and the raw left edge is -49. The
// region then becomes x 0, width 251, which fills window columns 49 to 299.
int lay_layer_window(int32_t wi, int32_t hi, int32_t w, int32_t h, const int16_t* position, int16_t* out_point,
                     int16_t* out_region) {
  if (!position || !out_point || !out_region) return kBadArgument;
  const int64_t a = position[0], b = position[1];
  const int64_t half_w = (int64_t(w) + 1) >> 1, half_h = (int64_t(h) + 1) >> 1;
  out_point[0] = s16(half_w - a - 1);
  out_point[1] = s16(half_h - b - 1);
  int64_t x = a - half_w + 1, y = b - half_h + 1, rw = w, rh = h;
  // The part left of the image shortens the width before the edge moves to 0; in the other order
  // the lost amount would be gone.
  if (x < 0) {
    rw += x;
    x = 0;
  }
  if (y < 0) {
    rh += y;
    y = 0;
  }
  // A position far outside the image can make the width or height zero or negative here. That is
  // not an error, so users of the region must test its size, as lay_layerset_ready_with_base does.
  if (rw > wi - x) rw = wi - x;
  if (rh > hi - y) rh = hi - y;
  out_region[0] = s16(x);
  out_region[1] = s16(y);
  out_region[2] = s16(rw);
  out_region[3] = s16(rh);
  return ZK_OK;
}

// Cuts region, in image coordinates, in place to what a w by h window shows when the image's
// origin lies at point. The work is done in window coordinates with inclusive edges, which is why
// 1 is taken off and added back.
int lay_layer_clip(int32_t w, int32_t h, const int16_t* point, int16_t* region) {
  if (!point || !region) return kBadArgument;
  const int64_t left = int64_t(region[0]) + point[0], top = int64_t(region[1]) + point[1];
  const int64_t right = left + region[2] - 1, bottom = top + region[3] - 1;
  const int64_t l = left > 0 ? left : 0, t = top > 0 ? top : 0;
  const int64_t r = right < w - 1 ? right : int64_t(w) - 1, b = bottom < h - 1 ? bottom : int64_t(h) - 1;
  // An empty input or no overlap yields four zeros and ZK_OK, so callers recognise it by the size
  // and not by the return code.
  if (region[2] <= 0 || region[3] <= 0 || l > r || t > b) {
    region[0] = region[1] = region[2] = region[3] = 0;
    return ZK_OK;
  }
  region[0] = s16(l - point[0]);
  region[1] = s16(t - point[1]);
  region[2] = s16(r - l + 1);
  region[3] = s16(b - t + 1);
  return ZK_OK;
}

// Speed grows in proportion to the sum of the view's sides and falls by a fifth for each repeat
// after the first. A sum of 1016 gives 1332, and repeat 3 takes that to 1065 and then 852. A sum
// of 0 gets the speed of 508, as the formula would yield no movement at all.
int32_t lay_layer_move_speed(int32_t view_sum, uint8_t repeat) {
  int64_t speed = view_sum == 0 || view_sum == 508 ? 666 : ((int64_t(view_sum) * 666) >> 2) / 127;
  for (uint32_t k = 1; k < repeat; ++k) speed = speed * 80 / 100;
  return static_cast<int32_t>(speed);
}

// Number of steps for a move, at least 1. Speed 666 and tick 100 give 66 units a step, so a
// distance of 500 takes 7 steps.
int32_t lay_layer_move_steps(int32_t speed, int32_t tick, int32_t distance) {
  const int64_t s = int64_t(speed) * tick;
  // The lower bound of 1 keeps the division below from dividing by zero when the product is under
  // 1000.
  const int64_t per_step = s < 1000 ? 1 : s / 1000;
  const int64_t steps = distance / per_step;
  return steps < 1 ? 1 : static_cast<int32_t>(steps > INT32_MAX ? INT32_MAX : steps);
}

// Writes the aligned position straight into the set, using the current item's page size and the
// image passed in, which need not be the set owner's base.
int lay_layerset_align(ZkEngineContext* ctx, LayerSet* set, ZkImageHandle* base, int32_t mode) {
  if (!set || !base || mode < 0 || mode > 4) return kBadArgument;
  int32_t wi = 0, hi = 0, w = 0, h = 0;
  uint32_t bytes = 0;
  if (!eng_current_document(ctx) || item_size(ctx, nullptr, &w, &h) != ZK_OK) return ZK_ERR_GENERAL;
  if (eng_image_size(ctx, base, &bytes, &wi, &hi) != ZK_OK) return ZK_ERR_GENERAL;
  return lay_layer_align_position(wi, hi, w, h, mode, set->position);
}

// Here point is a centre position in the base image, while out_point is the origin's place in the
// window.
int lay_layerset_position_at(ZkEngineContext* ctx, SectionItem* item, AnimatedImage* image, const int16_t* point,
                             int16_t* out_point, int16_t* out_region) {
  if (!item || !image || !point || !out_point || !out_region) return kBadArgument;
  int32_t wi = 0, hi = 0, w = 0, h = 0;
  if (item_size(ctx, item, &w, &h) != ZK_OK || base_size(ctx, image, &wi, &hi) != ZK_OK) return ZK_ERR_GENERAL;
  return lay_layer_window(wi, hi, w, h, point, out_point, out_region);
}

int lay_layerset_shift(ZkEngineContext* ctx, SectionItem* item, AnimatedImage* image, const int16_t* point,
                       int16_t* region) {
  if (!item || !image || !point || !region) return kBadArgument;
  int32_t w = 0, h = 0;
  if (item_size(ctx, item, &w, &h) != ZK_OK) return ZK_ERR_GENERAL;
  return lay_layer_clip(w, h, point, region);
}

// Passes no context on, so the size comes from the item's own table whenever its document has a
// writing mode up to 9.
int lay_layerset_clip_to_item(SectionItem* item, const int16_t* point, int16_t* rect) {
  if (!item || !point || !rect) return kBadArgument;
  int32_t w = 0, h = 0;
  if (item_size(nullptr, item, &w, &h) != ZK_OK) return ZK_ERR_GENERAL;
  return lay_layer_clip(w, h, point, rect);
}

// Releases what the set holds and then the set itself, so the caller must drop its pointer
// afterwards. The owner is not released. Without a current document nothing is freed and the set
// stays the caller's.
int lay_layerset_clear(ZkEngineContext* ctx, LayerSet* set) {
  if (!ctx || !ctx->globals || !eng_current_document(ctx)) return ZK_ERR_GENERAL;
  if (!set) return ZK_OK;
  ZkMemPool* pool = &ctx->globals->pool;
  if (set->pixels) eng_bitmap_free(ctx, set->pixels);
  if (set->frames) {
    // The images go before the array that lists them, since the array is needed to reach them.
    for (uint32_t k = 0; k < set->frame_count; ++k)
      if (set->frames[k]) eng_image_release(ctx, set->frames[k]);
    eng_pool_free(pool, set->frames);
  }
  for (void* block : {static_cast<void*>(set->offsets), static_cast<void*>(set->text), set->block_a, set->block_b})
    if (block) eng_pool_free(pool, block);
  lay_layerset_init(set);
  eng_pool_free(pool, set);
  return ZK_OK;
}

// Converts a point given in the declared size of an image to its decoded size. With a declared
// width of 200 and a decoded width of 400, x 50 becomes 100.
int eng_layer_ref_resolve(ZkEngineContext* ctx, const ZkImageHandle* holder, const int16_t* point, int16_t* out) {
  if (!holder || !point || !out) return kBadArgument;
  if (holder->kind == kImageReleased || !holder->target) return ZK_ERR_GENERAL;
  int32_t aw = 0, ah = 0;
  uint32_t bytes = 0;
  const int rc = eng_image_size(ctx, holder, &bytes, &aw, &ah);
  if (rc != ZK_OK) return rc;
  // A tiled image is shown at its own size; a resource may be declared at
  // another size than its decoded picture.
  int32_t dw = aw, dh = ah;
  if (holder->kind != kImageTiled) {
    const auto* r = static_cast<const ResourceRef*>(holder->target);
    dw = r->width;
    dh = r->height;
  }
  // A size not known yet (below 1) scales nothing.
  const int64_t x = dw > 0 && aw > 0 && dw != aw ? int64_t(point[0]) * aw / dw : point[0];
  const int64_t y = dh > 0 && ah > 0 && dh != ah ? int64_t(point[1]) * ah / dh : point[1];
  out[0] = s16(x);
  out[1] = s16(y);
  return ZK_OK;
}

// Stores the resolved point as the set's position; the index field is not touched. Resolving into
// a local first keeps the old position when it fails.
int lay_layerset_set_index(ZkEngineContext* ctx, LayerSet* set, const ZkImageHandle* reference, const int16_t* point) {
  if (!set || !reference || !point) return kBadArgument;
  int16_t resolved[2];
  const int rc = eng_layer_ref_resolve(ctx, reference, point, resolved);
  if (rc != ZK_OK) return rc;
  set->position[0] = resolved[0];
  set->position[1] = resolved[1];
  return ZK_OK;
}

// Loads the visible part of the frames in order and stops at the first failure; frames loaded
// before it stay loaded.
int lay_layerset_load_frames(ZkEngineContext* ctx, LayerSet* set, DocumentRecord* document, const int16_t* point,
                             int32_t level) {
  if (!set || !point) return ZK_ERR_GENERAL;
  if (no_point(point)) return ZK_OK;
  for (uint32_t k = 0; k < set->frame_count && set->frames; ++k) {
    if (stopped(ctx)) return ZK_ERR_GENERAL;
    ZkRect16 part;
    if (!frame_part(ctx, set, k, point, &part)) continue;
    const int rc = eng_image_load(ctx, set->frames[k], document, &part, level);
    if (rc != ZK_OK) return rc;
  }
  return ZK_OK;
}

// Ready means that both the region of the base image and the visible frame parts are loaded.
int lay_layerset_ready_with_base(ZkEngineContext* ctx, LayerSet* set, DocumentRecord* document,
                                 const int16_t* point, const int16_t* region, uint32_t* out) {
  if (!set || !point || !region || !out) return ZK_ERR_GENERAL;
  *out = 0;
  const AnimatedImage* owner = set->owner;
  uint32_t base = 1;
  const ZkRect16 r{region[0], region[1], region[2], region[3]};
  // base starts as 1, so a missing owner, an empty region or an unset one leaves the answer to the
  // frames alone.
  if (owner && owner->base && r.width > 0 && r.height > 0 && !no_point(region)) {
    const int rc = eng_image_is_loaded(ctx, owner->base, document, &r, &base);
    if (rc != ZK_OK) return rc;
  }
  uint32_t frames = 0;
  const int rc = lay_layerset_frames_ready(ctx, set, document, point, &frames);
  if (rc != ZK_OK) return rc;
  *out = frames ? base : 0;
  return ZK_OK;
}

// The image's own colour wins over the part's background, and the document style comes last. The
// style is needed only when neither of the others is set.
int eng_anim_background_color(DocumentRecord* document, ZkFlowRecord* part, AnimatedImage* image, uint8_t* out) {
  if (!document || !out) return kBadArgument;
  const uint8_t* rgb = nullptr;
  if (image && image->has_colour) rgb = image->colour;
  else if (part && part->has_background_rgb) rgb = part->background_rgb;
  else if (!document->style) return ZK_ERR_GENERAL;
  else rgb = document->style->colour_2;  // the page background the rest of the page draw uses
  out[0] = rgb[0];
  out[1] = rgb[1];
  out[2] = rgb[2];
  return ZK_OK;
}

// The colour is recorded after the loop, so an abort or a failed grid leaves the previous colour
// in force. A set without frames returns early and keeps its colour fields as they are.
int lay_layerset_apply_color(ZkEngineContext* ctx, void* layers, uint16_t colour) {
  auto* set = static_cast<LayerSet*>(layers);
  if (!set) return kBadArgument;
  if (!set->frames || set->frame_count == 0) return ZK_OK;
  DocumentRecord* d = eng_current_document(ctx);
  for (uint32_t k = 0; k < set->frame_count; ++k) {
    if (stopped(ctx)) return ZK_ERR_GENERAL;
    ZkImageHandle* frame = set->frames[k];
    // A tiled frame is drawn through its grid: make it before the fill.
    if (frame && frame->kind == kImageTiled && frame->target) {
      if (!d) return ZK_ERR_GENERAL;
      const int rc = lay_tile_grid_build(ctx, d, static_cast<TiledImage*>(frame->target));
      if (rc != ZK_OK) return rc;
    }
  }
  set->colour = colour;
  set->has_colour = 1;
  return ZK_OK;
}

// Replaces just the first entry, and only when the set has a colour, so the caller must fill the
// triple beforehand.
int lay_layerset_colours(ZkEngineContext*, void* layers, uint32_t* out_triple) {
  const auto* set = static_cast<const LayerSet*>(layers);
  if (!set || !out_triple) return ZK_ERR_GENERAL;
  // The text of the flow is composed on the set's colour; the other two
  // colours stay the flow's own.
  if (set->has_colour) out_triple[0] = set->colour;
  return ZK_OK;
}
