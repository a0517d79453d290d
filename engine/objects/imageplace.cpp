// Pictures on the page: clipping against the drawing area, scaling, the
// integer zoom of image-object flows, and the small logical fills.
#include <algorithm>

#include "engine/compose/zkcompose.h"
#include "engine/objects/drawing.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkhost.h"

namespace {

constexpr uint8_t kImageObjectFlow = 8;

// A device rectangle as half-open bounds in 64 bits.
struct Bounds {
  // x1 and y1 lie one past the last pixel. The 64-bit fields leave room for the zoom products
  // before values are saturated to 16 bits for drawing.
  int64_t x0, y0, x1, y1;
};

// A negative size runs back from the start pixel and includes it: x = 10 with width -3 becomes 8
// to 11, which covers pixels 8, 9 and 10. A size of 0 stays empty.
Bounds normalised(const ZkRect16& r) {
  int64_t x = r.x, y = r.y, w = r.width, h = r.height;
  if (w < 0) {
    x += w + 1;
    w = -w;
  }
  if (h < 0) {
    y += h + 1;
    h = -h;
  }
  return Bounds{x, y, x + w, y + h};
}

// Narrows a in place and tells whether anything is left. Rectangles that only touch share no pixel
// and give false; a has been changed by then as well.
bool intersect(Bounds* a, const Bounds& b) {
  a->x0 = std::max(a->x0, b.x0);
  a->y0 = std::max(a->y0, b.y0);
  a->x1 = std::min(a->x1, b.x1);
  a->y1 = std::min(a->y1, b.y1);
  return a->x1 > a->x0 && a->y1 > a->y0;
}

// The zoom factor of an image-object flow: zoom / 1000 when the zoom is a
// whole multiple of 1000 other than 1000, else 1.
int32_t zoom_factor(const DocumentRecord* d, const SectionItem* item) {
  const auto* flow = item ? static_cast<const ZkContentHeader*>(item->flow) : nullptr;
  if (!d || !d->style || !flow || flow->op_kind != kImageObjectFlow) return 1;
  const int32_t zoom = d->style->zoom_per_mille;
  // 3000 gives 3, while 1500 and everything up to 1000 give 1.
  if (zoom <= 1000 || zoom % 1000 != 0) return 1;
  return zoom / 1000;
}

// The magnification of a zoomed image-object page: its zoom level + 1 while
// the item is in zoom mode 1, else 1.
int32_t zoom_magnification(const DocumentRecord* d, const SectionItem* item) {
  const auto* flow = item ? static_cast<const ZkContentHeader*>(item->flow) : nullptr;
  // Separate from zoom_factor, and the two are multiplied when drawing: level 0 gives 1 and level
  // 2 gives 3.
  if (!d || !d->style || !flow || flow->op_kind != kImageObjectFlow || item->zoom_mode != 1) return 1;
  return int32_t{d->style->zoom_level} + 1;
}

}  // namespace

// A picture shown at twice its size covers whole pixel pairs: its point and
// clip move to even coordinates, and the clip ends with the picture.
int obj_image_even_clip(ZkEngineContext*, const BlendBuffer* b, int16_t* point, int16_t* rect) {
  if (!b || !point || !rect) return ZK_ERR_GENERAL;
  if (!b->double_size) return ZK_OK;
  // Odd values move up, so 7 becomes 8. At 32767 the saturation keeps the value where it is.
  for (int k = 0; k < 2; ++k)
    if (point[k] & 1) point[k] = eng_saturate16(point[k] + 1);
  // This covers the position and the size alike: 3, 5, 7, 9 becomes 4, 6, 8, 10.
  for (int k = 0; k < 4; ++k)
    if (rect[k] & 1) rect[k] = eng_saturate16(rect[k] + 1);
  // right and bottom are the last pixels covered, not one past them: a point at 8 with a stored
  // width of 10 gives 8 + 20 - 1 = 27.
  const int16_t right = eng_saturate16(point[0] + 2 * int64_t(b->width) - 1);
  const int16_t bottom = eng_saturate16(point[1] + 2 * int64_t(b->height) - 1);
  // With right at 27, a clip from 20 of width 12 would end at 31 and is cut to 8. A clip starting
  // beyond the picture gets a size of zero or less, which the intersection in obj_draw_image then
  // treats as empty.
  if (eng_saturate16(rect[0] + rect[2] - 1) > right) rect[2] = eng_saturate16(right - rect[0] + 1);
  if (eng_saturate16(rect[1] + rect[3] - 1) > bottom) rect[3] = eng_saturate16(bottom - rect[1] + 1);
  return ZK_OK;
}

int obj_image_params_init(ObjImageParams* params, DocumentRecord* document, const uint32_t* size) {
  // The ratio starts as 0 over 0, which makes obj_draw_image use the picture's own size.
  if (!params || !document) return ZK_ERR_GENERAL;
  *params = ObjImageParams{document, size, 0, 0};
  return ZK_OK;
}

// The clip is narrowed in turn by the item's area and the picture's extent, then scaled, panned
// and finally moved by the item's origin. Nothing visible counts as success; an error means bad
// arguments, no current item, or a failed mapping or draw.
int obj_draw_image(ZkEngineContext* ctx, BlendBuffer* image, const ZkRect16* clip, uint32_t device_point,
                   const ObjImageParams* params) {
  if (!image || !image->pixels || !clip || !params || !params->document) return ZK_ERR_GENERAL;
  if (image->key == -1) return ZK_OK;  // still decoding: drawn when it is done
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  // An empty area shows nothing (the device mapping makes any rectangle at
  // least one pixel).
  if (item->area[2] <= 0 || item->area[3] <= 0) return ZK_OK;
  ZkPoint16 atl{}, abr{};
  if (eng_rect_to_device(ctx, objdraw::pack(item->area[0], item->area[1]), std::max<int32_t>(item->area[2], 0),
                         std::max<int32_t>(item->area[3], 0), &atl, &abr) != ZK_OK)
    return ZK_ERR_GENERAL;
  Bounds visible = normalised(*clip);
  // The mapped corners are the first and last pixels, so 1 is added to get the exclusive end.
  if (!intersect(&visible, Bounds{atl.x, atl.y, int64_t{abr.x} + 1, int64_t{abr.y} + 1})) return ZK_OK;

  int16_t point[2] = {objdraw::low(device_point), objdraw::high(device_point)};
  // The even clip works on position and size in 16 bits, so the bounds are converted for it and
  // rebuilt afterwards. Without double_size it changes nothing.
  int16_t even[4] = {eng_saturate16(visible.x0), eng_saturate16(visible.y0), eng_saturate16(visible.x1 - visible.x0),
                     eng_saturate16(visible.y1 - visible.y0)};
  if (obj_image_even_clip(ctx, image, point, even) != ZK_OK) return ZK_ERR_GENERAL;
  visible = Bounds{even[0], even[1], int64_t{even[0]} + even[2], int64_t{even[1]} + even[3]};

  int64_t w = image->width, h = image->height;
  // An explicit ratio takes precedence over doubling. Multiplying first keeps precision: 300 at 2
  // over 3 gives 200. The division drops any fraction.
  if (params->numerator && params->denominator) {
    w = w * params->numerator / params->denominator;
    h = h * params->numerator / params->denominator;
  } else if (image->double_size) {
    w *= 2;
    h *= 2;
  }
  int64_t x = point[0], y = point[1];
  if (!intersect(&visible, Bounds{x, y, x + w, y + h})) return ZK_OK;

  const int32_t whole = zoom_factor(params->document, item);
  const int32_t magnification = zoom_magnification(params->document, item);
  // A whole zoom of 2 with a magnification of 3 draws at 6 times. Position and clip are multiplied
  // together so that they stay aligned.
  const int32_t factor = whole * magnification;
  x *= factor;
  y *= factor;
  visible = Bounds{visible.x0 * factor, visible.y0 * factor, visible.x1 * factor, visible.y1 * factor};
  if (magnification > 1) {
    // A zoomed page is drawn from its pan offset, inside the view only.
    const int64_t px = item->zoom_pan[0], py = item->zoom_pan[1];
    x += px;
    y += py;
    visible = Bounds{visible.x0 + px, visible.y0 + py, visible.x1 + px, visible.y1 + py};
    // The view is scaled by the whole zoom only, not by the magnification. The magnified page thus
    // slides under a view of fixed size as the pan changes.
    if (!intersect(&visible, Bounds{int64_t{atl.x} * whole, int64_t{atl.y} * whole, (int64_t{abr.x} + 1) * whole,
                                    (int64_t{abr.y} + 1) * whole}))
      return ZK_OK;
  }
  // The enlargement is passed through the image itself, so its fields are changed just for the
  // draw call: a factor of 2 sets 200 percent. A picture already marked double_size keeps its own
  // settings.
  const bool zoomed = factor != 1 && !image->double_size;
  if (zoomed) {
    image->double_size = 1;
    image->scale_percent = static_cast<uint16_t>(factor * 100);
  }
  // The origin is added after all scaling, so it is not multiplied by the zoom.
  const int16_t ox = item->origin[0], oy = item->origin[1];
  const XswImageHost host{params->document->user_value, ox, oy, {item->host_pair_b[0], item->host_pair_b[1]},
                          params->numerator, params->denominator};
  const XswPoint at = xsw_point(eng_saturate16(x + ox), eng_saturate16(y + oy));
  const XswRect shown = xsw_rect(eng_saturate16(visible.x0 + ox), eng_saturate16(visible.y0 + oy),
                                 eng_saturate16(visible.x1 - visible.x0), eng_saturate16(visible.y1 - visible.y0));
  const int32_t rc = xsw_draw_image(at, shown, image, &host);
  // Must be reached whenever the fields were changed. A return added between the change and this
  // point would leave the image enlarged for its next use.
  if (zoomed) {
    image->double_size = 0;
    image->scale_percent = 100;
  }
  return rc == 0 ? ZK_OK : ZK_ERR_GENERAL;
}

// The point and the box are logical, with the box placed relative to the point. The box becomes
// the device clip, and the picture itself is anchored at the point.
int obj_draw_resource_at(ZkEngineContext* ctx, DocumentRecord* document, ResourceRef* resource, uint32_t point,
                         const ZkRect16* box) {
  if (!document || !resource || !box) return ZK_ERR_GENERAL;
  // Only a box with neither side positive is skipped. If one side is positive, the other is passed
  // on as at least 0.
  if (box->width < 1 && box->height < 1) return ZK_OK;
  ZkPoint16 ctl{}, cbr{};
  const uint32_t corner =
      objdraw::pack(int64_t{objdraw::low(point)} + box->x, int64_t{objdraw::high(point)} + box->y);
  if (eng_rect_to_device(ctx, corner, std::max(box->width, 0), std::max(box->height, 0), &ctl, &cbr) != ZK_OK)
    return ZK_ERR_GENERAL;
  BlendBuffer* image = lay_resource_load(ctx, resource, nullptr);
  if (!image) return ZK_ERR_GENERAL;
  // The mapping needs a logical size, so the device size, doubled where the picture asks for it,
  // is converted for the document's writing mode first.
  const int64_t scale = image->double_size ? 2 : 1;
  const uint32_t device_size = objdraw::pack(image->width * scale, image->height * scale);
  uint32_t logical_size = 0;
  if (eng_size_to_logical(document->writing_mode, device_size, &logical_size) != ZK_OK) return ZK_ERR_GENERAL;
  ZkPoint16 tl{};
  // The whole picture rectangle is mapped, not just the point, to get its top left corner on the
  // device.
  if (eng_rect_to_device(ctx, point, std::max<int32_t>(objdraw::low(logical_size), 0),
                         std::max<int32_t>(objdraw::high(logical_size), 0), &tl, nullptr) != ZK_OK)
    return ZK_ERR_GENERAL;
  ObjImageParams params{};
  if (obj_image_params_init(&params, document, &logical_size) != ZK_OK) return ZK_ERR_GENERAL;
  // Both corners are inclusive: 10 and 19 make a width of 10.
  const ZkRect16 clip{ctl.x, ctl.y, cbr.x - ctl.x + 1, cbr.y - ctl.y + 1};
  return obj_draw_image(ctx, image, &clip, objdraw::pack(tl.x, tl.y), &params);
}

int obj_fill_logical_box(ZkEngineContext* ctx, int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint16_t colour) {
  // The corners may come in any order and both are filled: x from 7 to 3 gives a start of 3 and a
  // width of 5.
  const ZkRect16 box{std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1};
  return eng_fill_device_rect(ctx, &box, colour);
}

int obj_fill_between_points(ZkEngineContext* ctx, uint32_t a, uint32_t b, uint16_t colour) {
  ZkPoint16 da{}, db{};
  // Both points are mapped before their minimum is taken, since the mapping may change which one
  // is further left or higher.
  if (eng_point_to_device(ctx, a, &da) != ZK_OK || eng_point_to_device(ctx, b, &db) != ZK_OK) return ZK_ERR_GENERAL;
  return eng_fill_rect565(ctx, std::min(da.x, db.x), std::min(da.y, db.y), std::abs(da.x - db.x) + 1,
                          std::abs(da.y - db.y) + 1, colour);
}

// Gives the offset along one axis and 0 on the other. An unknown mode or a null pointer leaves the
// output as it was.
void obj_area_offset(uint32_t mode, int32_t offset, const int32_t* sizes, int32_t length, ZkPoint16* out) {
  if (!sizes || !out) return;
  switch (mode) {
    // These modes measure from the far end: size 480, offset 20 and length 100 give 360. Modes 0
    // and 2 use sizes[0], modes 3 and 9 use sizes[1].
    case 0: *out = ZkPoint16{eng_saturate16(int64_t{sizes[0]} - offset - length), 0}; break;
    case 3: *out = ZkPoint16{eng_saturate16(int64_t{sizes[1]} - offset - length), 0}; break;
    case 1:
    // Modes 1, 4, 5 and 8 measure from the near end, so neither size nor length matters.
    case 4: *out = ZkPoint16{0, offset}; break;
    case 2: *out = ZkPoint16{0, eng_saturate16(int64_t{sizes[0]} - offset - length)}; break;
    case 9: *out = ZkPoint16{0, eng_saturate16(int64_t{sizes[1]} - offset - length)}; break;
    case 5:
    case 8: *out = ZkPoint16{offset, 0}; break;
    default: break;
  }
}
