// The draw and render slots of image-object flows in the per-kind tables,
// and the drawing of a page's base image and layer set.
#include <algorithm>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/transitionpriv.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

int obj_imgflow_draw(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  return obj_imgflow_draw_page(ctx, flow, item, request);
}

int obj_imgflow_render(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  return obj_imgflow_render_page(ctx, flow, item, request);
}

int obj_imgflow_default_request(ZkEngineContext* ctx, SectionItem* item, DrawRequest* out, int16_t, int32_t) {
  return obj_imgflow_request(ctx, item, out);
}

// The item's document is what gets redrawn, so a null item has to be refused before it is read.
int obj_imgflow_animation_redraw(ZkEngineContext* ctx, SectionItem* item) {
  return item ? obj_anim_redraw(ctx, item->document, nullptr) : ZK_ERR_GENERAL;
}

int eng_draw_page_image_at(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord*, AnimatedImage* page,
                           const int16_t* point, const int16_t* clip) {
  if (!d || !page || !point || !clip) return ZK_ERR_ARGUMENT;
  // A current item is required although it is not passed on, and a page without a base image is an
  // error here, not an empty draw.
  if (!eng_current_item(ctx) || !page->base) return ZK_ERR_GENERAL;
  return obj_image_draw_at(ctx, page->base, d, point, clip);
}

// Draws frame k with its top left corner at the device point in at. The clip in cut is given in
// the frame's own coordinates, as left, top, width and height. An empty frame slot counts as
// drawn.
int obj_layer_frame_draw(ZkEngineContext* ctx, const LayerSet* set, uint32_t k, DocumentRecord* d,
                         const int16_t* at, const int16_t* cut) {
  if (!set || !set->frames || k >= set->frame_count || !at || !cut) return ZK_ERR_ARGUMENT;
  ZkImageHandle* image = set->frames[k];
  if (!image) return ZK_OK;
  // The frame's size as shown (a resource's natural size may differ).
  int32_t fw = 0, fh = 0;
  uint32_t bytes = 0;
  // Stays false when no size can be found. The colour fill is then left out, but the image is
  // still drawn.
  bool sized = false;
  if (image->kind == kImageTiled) {
    sized = eng_image_size(ctx, image, &bytes, &fw, &fh) == ZK_OK;
  } else if (image->kind != kImageReleased && image->target) {
    const auto* r = static_cast<const ResourceRef*>(image->target);
    fw = r->width;
    fh = r->height;
    sized = true;
  }
  if (set->has_colour && sized) {
    // The part of the frame inside the clip, painted in the set's colour.
    const int64_t x0 = std::max<int64_t>(cut[0], 0), y0 = std::max<int64_t>(cut[1], 0);
    const int64_t x1 = std::min<int64_t>(int64_t(cut[0]) + cut[2], fw);
    const int64_t y1 = std::min<int64_t>(int64_t(cut[1]) + cut[3], fh);
    if (x1 > x0 && y1 > y0) {
      // Adding the point turns frame coordinates into device ones: at[0] = 30 with x0 = 10 fills
      // from 40.
      const ZkRect16 area{imgtr::s16(at[0] + x0), imgtr::s16(at[1] + y0), imgtr::s16(x1 - x0), imgtr::s16(y1 - y0)};
      // The fill must come before the image, or it would cover what was just drawn.
      const int rc = eng_fill_device_rect(ctx, &area, set->colour);
      if (rc != ZK_OK) return rc;
    }
  }
  return obj_image_draw_at(ctx, image, d, at, cut);
}

// Draws the frames in index order, so later ones land on top of earlier ones. Both point and clip
// are device coordinates here, and a set without frames is a success. The set's colour is settled
// before the first frame because obj_layer_frame_draw may fill with it.
int eng_draw_layerset_at(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* flow, AnimatedImage* page,
                         LayerSet* set, const int16_t* point, const int16_t* clip) {
  if (!d || !page || !set || !point || !clip) return ZK_ERR_ARGUMENT;
  if (!set->frames || set->frame_count == 0) return ZK_OK;
  uint8_t rgb[3] = {0, 0, 0};
  if (eng_anim_background_color(d, flow, page, rgb) != ZK_OK ||
      lay_layerset_apply_color(ctx, set, imgtr::colour565(rgb)) != ZK_OK)
    return ZK_ERR_GENERAL;
  for (uint32_t k = 0; k < set->frame_count; ++k) {
    // Polled before each frame, so a busy viewer can stop the set part way with the earlier frames
    // already on the device.
    if (obj_viewer_busy_check(ctx)) return ZK_ERR_GENERAL;  // -253 kept by the poll
    ZkImageHandle* image = set->frames[k];
    if (!image) continue;
    // Offsets are stored as x, y pairs: frame 3 uses entries 6 and 7. A set without offsets puts
    // all its frames at the point itself.
    const int64_t ox = set->offsets ? set->offsets[2 * k] : 0, oy = set->offsets ? set->offsets[2 * k + 1] : 0;
    const int16_t at[2] = {imgtr::s16(point[0] + ox), imgtr::s16(point[1] + oy)};
    // The clip in the layer's own coordinates.
    const int16_t cut[4] = {imgtr::s16(int64_t(clip[0]) - at[0]), imgtr::s16(int64_t(clip[1]) - at[1]), clip[2],
                            clip[3]};
    const int rc = obj_layer_frame_draw(ctx, set, k, d, at, cut);
    if (rc != ZK_OK) return rc;
  }
  return ZK_OK;
}

// Repaints one device rectangle in three coats: background colour, base image, layers. The image
// clip is in the image's coordinates, while the layer clip is in device coordinates. A null layer
// clip means no layers, and only then may set be null.
int eng_draw_page_in_rect(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* flow, AnimatedImage* page,
                          LayerSet* set, const int16_t* point, const int16_t* image_clip, const int16_t* layer_clip,
                          const int16_t* rect) {
  if (!d || !page || !point || !image_clip || !rect || (layer_clip && !set)) return ZK_ERR_ARGUMENT;
  const int64_t x = rect[0], y = rect[1], w = rect[2], h = rect[3];
  if (w <= 0 || h <= 0) return ZK_OK;
  uint8_t rgb[3] = {0, 0, 0};
  if (eng_anim_background_color(d, flow, page, rgb) != ZK_OK) return ZK_ERR_GENERAL;
  const ZkRect16 area{rect[0], rect[1], rect[2], rect[3]};
  // The whole rectangle is filled first, so parts the image does not reach show the background and
  // not old pixels.
  int rc = eng_fill_device_rect(ctx, &area, imgtr::colour565(rgb));
  if (rc != ZK_OK) return rc;
  // The rectangle in the image's coordinates, cut to the image clip.
  const int64_t cx = std::max<int64_t>(x - point[0], image_clip[0]);
  const int64_t cy = std::max<int64_t>(y - point[1], image_clip[1]);
  const int64_t cr = std::min<int64_t>(x - point[0] + w, int64_t(image_clip[0]) + image_clip[2]);
  const int64_t cb = std::min<int64_t>(y - point[1] + h, int64_t(image_clip[1]) + image_clip[3]);
  // An empty overlap skips only the base image; the layers may still fall inside the rectangle.
  if (cr > cx && cb > cy) {
    const int16_t cut[4] = {imgtr::s16(cx), imgtr::s16(cy), imgtr::s16(cr - cx), imgtr::s16(cb - cy)};
    rc = eng_draw_page_image_at(ctx, d, flow, page, point, cut);
    if (rc != ZK_OK) return rc;
  }
  if (!layer_clip) return ZK_OK;
  // No shift by the point here, as rectangle and layer clip share device coordinates.
  // eng_draw_layerset_at makes the change to each frame's own coordinates.
  const int64_t lx = std::max<int64_t>(x, layer_clip[0]), ly = std::max<int64_t>(y, layer_clip[1]);
  const int64_t lr = std::min<int64_t>(x + w, int64_t(layer_clip[0]) + layer_clip[2]);
  const int64_t lb = std::min<int64_t>(y + h, int64_t(layer_clip[1]) + layer_clip[3]);
  if (lr <= lx || lb <= ly) return ZK_OK;
  const int16_t cut[4] = {imgtr::s16(lx), imgtr::s16(ly), imgtr::s16(lr - lx), imgtr::s16(lb - ly)};
  return eng_draw_layerset_at(ctx, d, flow, page, set, point, cut);
}
