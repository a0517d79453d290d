// The pictures of a page transition at one step: fills, image draws and,
// for pushouts, a copy of what is already on the page bitmap.
#include <algorithm>
#include <cstdlib>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/blockorder_table.h"
#include "engine/objects/drawing.h"
#include "engine/objects/transitionpriv.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"

using imgtr::s16;

namespace {

// Row n - 1 serves a blend of n levels and holds one pattern for each level. Shorter rows are
// filled with zeros by the language, so the level must not exceed n.
constexpr uint16_t kFadePatterns[10][10] = {
    {0xAAAA},
    {0x8A8A, 0x6464},
    {0xA0A0, 0x2222, 0x4444},
    {0x8888, 0x0202, 0x6020, 0x0444},
    {0x8080, 0x0A08, 0x2022, 0x4040, 0x1414},
    {0x8080, 0x0808, 0x0202, 0x2020, 0x4040, 0x0404},
    {0x8080, 0x0808, 0x2020, 0x0202, 0x4040, 0x0404, 0x1010},
    {0x8080, 0x0808, 0x0200, 0x0002, 0x6020, 0x0040, 0x0404, 0x1010},
    {0x8080, 0x0808, 0x0200, 0x0002, 0x2020, 0x4000, 0x0040, 0x0404, 0x1010},
    {0x8000, 0x0880, 0x0008, 0x0200, 0x0002, 0x2020, 0x4000, 0x0040, 0x0404, 0x1010},
};
// A pattern has one bit for each cell of a 4 by 4 square. A row mask and a column mask overlap in
// exactly one bit: row 1 and column 2 give 0x4444 & 0x00F0 = 0x0040.
constexpr uint16_t kRowMask[4] = {0x8888, 0x4444, 0x2222, 0x1111};
constexpr uint16_t kColumnMask[4] = {0xF000, 0x0F00, 0x00F0, 0x000F};
// Blocks are 24 pixels wide and high, and the 16 by 16 block arrangement repeats every 16 * 24 =
// 384 pixels.
constexpr int32_t kBlock = 24;
constexpr int32_t kTile = 16 * kBlock;

// Only the first coordinate is tested. obj_drawreq_init_image sets both coordinates or neither,
// which is what makes this enough.
bool unset(const int16_t* point) { return point[0] == kDrawUnset; }

// What every frame works with: the item, its view size and the step.
struct Frame {
  ZkEngineContext* ctx;
  DocumentRecord* d;
  DrawRequest* r;
  SectionItem* item;
  int32_t w;
  int32_t h;
  int32_t s;
  int32_t n;
};

// Takes step and count from the item. A count of 0 or less is refused here, unlike in the frame
// functions, so the divisions by n that follow are valid. After obj_item_stop_timer the count is
// -1, and the effects built on this then return an error.
int frame_of(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* r, Frame* f) {
  if (!d || !r) return ZK_ERR_ARGUMENT;
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  *f = Frame{ctx, d, r, item, 0, 0, item->anim_step, item->anim_count};
  if (imgtr::view_size(item, &f->w, &f->h) != ZK_OK || f->n <= 0) return ZK_ERR_GENERAL;
  return ZK_OK;
}

// At s == n this is the full extent, so the strips of the last step reach the far edge without a
// rounding gap.
int64_t part(int64_t extent, int32_t s, int32_t n) { return extent * s / n; }

int fill(const Frame& f, int64_t x, int64_t y, int64_t w, int64_t h, uint16_t colour) {
  // The size is tested after narrowing, so an empty strip, as at small steps, counts as success
  // and draws nothing.
  const ZkRect16 r{s16(x), s16(y), s16(w), s16(h)};
  if (r.width <= 0 || r.height <= 0) return ZK_OK;
  return eng_fill_device_rect(f.ctx, &r, colour);
}

int clear_view(const Frame& f) { return fill(f, 0, 0, f.w, f.h, objdraw::page_background(f.d)); }

int page_colour(const Frame& f, const imgtr::Picture& p, uint16_t* out) {
  uint8_t rgb[3] = {0, 0, 0};
  if (eng_anim_background_color(f.d, p.flow, p.page, rgb) != ZK_OK) return ZK_ERR_GENERAL;
  *out = imgtr::colour565(rgb);
  return ZK_OK;
}

// The base image at a point, clipped to a clip of its own coordinates.
int draw_base(const Frame& f, const imgtr::Picture& p, const int16_t* point, const int16_t* clip) {
  return eng_draw_page_image_at(f.ctx, f.d, p.flow, p.page, point, clip);
}

// The layer set's frames at a point, cut to a view rectangle.
int draw_layers(const Frame& f, const imgtr::Picture& p, const int16_t* point, const int64_t* rect) {
  const int16_t clip[4] = {s16(rect[0]), s16(rect[1]), s16(rect[2]), s16(rect[3])};
  return eng_draw_layerset_at(f.ctx, f.d, p.flow, p.page, p.set, point, clip);
}

// A logical rectangle of a page: its background, the base image cut to the
// rectangle and the image clip, and with a layer clip the layer set too.
int draw_in_rect(const Frame& f, const imgtr::Picture& p, int64_t x, int64_t y, int64_t w, int64_t h,
                 const int16_t* point, const int16_t* clip, const int64_t* layer_clip) {
  // Empty rectangles succeed on purpose. Callers compute remainders that may reach 0, such as a
  // block starting exactly on the view's edge or the side bands of code 29 at the last step.
  if (w <= 0 || h <= 0) return ZK_OK;
  const int16_t rect[4] = {s16(x), s16(y), s16(w), s16(h)};
  // Narrowed copies are built even without a layer clip, but then a null pointer is passed on,
  // which is how the callee is told to leave out the layer set.
  const int16_t layers[4] = {layer_clip ? s16(layer_clip[0]) : int16_t(0), layer_clip ? s16(layer_clip[1]) : int16_t(0),
                             layer_clip ? s16(layer_clip[2]) : int16_t(0), layer_clip ? s16(layer_clip[3]) : int16_t(0)};
  return eng_draw_page_in_rect(f.ctx, f.d, p.flow, p.page, p.set, point, clip, layer_clip ? layers : nullptr, rect);
}

// Stricter than imgtr::previous_page: the page must also have a base image, since the effects draw
// from it.
int previous(const Frame& f, imgtr::Picture* out) {
  if (imgtr::previous_page(f.ctx, f.d, out) != ZK_OK || !out->page->base) return ZK_ERR_GENERAL;
  return ZK_OK;
}

int current(const Frame& f, imgtr::Picture* out) {
  if (imgtr::current_page(f.ctx, f.d, out) != ZK_OK || !out->page->base) return ZK_ERR_GENERAL;
  return ZK_OK;
}

// The previous page over the whole view with its layer set.
int draw_previous_whole(const Frame& f) {
  // The order is back to front: background, base image, layers. Each stage runs only if the one
  // before succeeded, so the first error is the one returned.
  imgtr::Picture old{};
  uint16_t colour = 0;
  int rc = previous(f, &old);
  if (rc == ZK_OK) rc = page_colour(f, old, &colour);
  if (rc == ZK_OK) rc = fill(f, 0, 0, f.w, f.h, colour);
  if (rc == ZK_OK) rc = draw_base(f, old, f.r->from_point, f.r->from_clip);
  const int64_t view[4] = {0, 0, f.w, f.h};
  if (rc == ZK_OK) rc = draw_layers(f, old, f.r->from_point, view);
  return rc;
}

// Step 0 of the kinds that start from the previous page.
int start_from_previous(const Frame& f) { return unset(f.r->from_point) ? clear_view(f) : draw_previous_whole(f); }

// The device rectangle of the view.
int view_device(const Frame& f, ZkRect16* out) {
  // The writing mode can swap the two corners, so the smaller coordinate is taken as the origin.
  // The second corner belongs to the rectangle, hence the + 1: corners 0 and 599 give a width of
  // 600.
  ZkPoint16 tl{}, br{};
  if (eng_rect_to_device(f.ctx, objdraw::pack(0, 0), f.w, f.h, &tl, &br) != ZK_OK) return ZK_ERR_GENERAL;
  *out = ZkRect16{std::min(tl.x, br.x), std::min(tl.y, br.y), std::abs(br.x - tl.x) + 1, std::abs(br.y - tl.y) + 1};
  return ZK_OK;
}

// Records the interruption in the viewer's last_result, because the return value itself is the
// same as for an ordinary failure.
int stopped(ZkEngineContext* ctx) {
  if (ctx && ctx->globals && ctx->globals->viewer) ctx->globals->viewer->last_result = ZK_ERR_ABORTED;
  return ZK_ERR_GENERAL;
}

// Fade-in and dissolve: one more pattern of the new page into the blend
// picture, then the picture drawn as it stands.
int blend_image(const Frame& f, ZkImageHandle* image, const uint8_t* rgb, bool fade) {
  // The buffer was made by obj_transition_start and gathers the patterns from step to step, so the
  // steps have to come in order and before the buffer is released below.
  BlendBuffer* buffer = f.item->blend;
  if (!buffer) return ZK_ERR_GENERAL;
  if (obj_fx_blend_fill(f.ctx, f.s, f.n, buffer, image, rgb, f.r->to_point) != ZK_OK) return ZK_ERR_GENERAL;
  ObjImageParams params{};
  ZkRect16 at{0, 0, f.item->blend_size[0], f.item->blend_size[1]};
  if (fade && view_device(f, &at) != ZK_OK) return ZK_ERR_GENERAL;
  // The parameters take the target size from the rectangle and not from the buffer, so the two may
  // differ: a fade is drawn over the view's device rectangle, a dissolve at blend_size.
  const uint32_t size = objdraw::pack(at.width, at.height);
  if (obj_image_params_init(&params, f.d, &size) != ZK_OK) return ZK_ERR_GENERAL;
  int rc = obj_draw_image(f.ctx, buffer, &at, objdraw::pack(at.x, at.y), &params);
  if (rc != ZK_OK) return rc;
  int32_t last = 0;
  // A fade releases its buffer at the last step that changes the level, 27 for 30 frames with
  // three ticks a level. Steps 28 and 29 must then not be drawn, as the missing buffer would be an
  // error; obj_transition_step_fade answers 0 for them. A dissolve releases it at the step before
  // the final one.
  const bool done = fade ? (obj_transition_last_level_step(f.ctx, f.n, &last), f.s == last) : f.n == f.s + 1;
  if (done) {
    obj_pixbuf_free(f.ctx, buffer);
    f.item->blend = nullptr;
  }
  return ZK_OK;
}

int blend_with_page(const Frame& f, bool fade) {
  imgtr::Picture now{};
  if (current(f, &now) != ZK_OK) return ZK_ERR_GENERAL;
  uint8_t rgb[3] = {0, 0, 0};
  if (eng_anim_background_color(f.d, now.flow, now.page, rgb) != ZK_OK) return ZK_ERR_GENERAL;
  return blend_image(f, now.page->base, rgb, fade);
}

}  // namespace

// Returns null outside 1 to 10. A run with fewer frames than ticks per level has 0 levels and ends
// up here, which obj_fx_blend_fill takes as nothing to do.
const uint16_t* obj_fx_fade_patterns(int32_t n) { return n >= 1 && n <= 10 ? kFadePatterns[n - 1] : nullptr; }

// Variants 0 and 1 have their own order, and all higher values share the third. The result points
// at a row list of sixteen masks and is null past the last entry.
const uint16_t* obj_fx_block_order(ZkEngineContext*, uint32_t variant, uint32_t entry) {
  if (entry >= kRandomBlockEntries) return nullptr;
  return kBlockOrders[variant < 2 ? variant : 2][entry];
}

// Copies into the buffer only those pixels of the new picture that the current level's pattern
// selects, leaving the others as earlier steps made them. Step 0 and steps that do not change the
// level return ZK_OK without touching the buffer.
int obj_fx_blend_fill(ZkEngineContext* ctx, int32_t s, int32_t n, BlendBuffer* buffer, ZkImageHandle* image,
                      const uint8_t* rgb, const int16_t* point) {
  if (n <= 0 || s > n || !buffer || !buffer->pixels || !image || !rgb || !point) return ZK_ERR_GENERAL;
  if (s == 0) return ZK_OK;
  // Copies are passed because the call replaces them: level and levels hold blend levels
  // afterwards, not timer steps.
  int32_t level = s, levels = n;
  uint32_t changed = 1;
  if (obj_transition_level_changes(ctx, &level, &levels, &changed) != ZK_OK) return ZK_ERR_GENERAL;
  if (!changed) return ZK_OK;
  const uint16_t* patterns = obj_fx_fade_patterns(levels);
  if (!patterns || level < 1 || level > levels) return ZK_OK;
  // The adjustment works on a copy, so the request's to_point keeps its value for the draws that
  // follow.
  int16_t at[2] = {point[0], point[1]};
  DocumentRecord* d = eng_current_document(ctx);
  if (obj_image_origin_adjust(ctx, d, image, at) != ZK_OK) return ZK_ERR_GENERAL;
  const uint16_t pattern = patterns[level - 1];
  const uint16_t colour = imgtr::colour565(rgb);
  SectionItem* item = eng_current_item(ctx);
  int32_t w = 0, h = 0;
  ZkPoint16 view_tl{}, view_br{}, image_tl{};
  if (imgtr::view_size(item, &w, &h) != ZK_OK ||
      eng_rect_to_device(ctx, objdraw::pack(0, 0), w, h, &view_tl, &view_br) != ZK_OK ||
      eng_rect_to_device(ctx, objdraw::pack(at[0], at[1]), 1, 1, &image_tl, nullptr) != ZK_OK)
    return ZK_ERR_GENERAL;
  // The corners may arrive swapped, depending on the writing mode, so they are sorted before use
  // as limits.
  const int64_t vx0 = std::min(view_tl.x, view_br.x), vx1 = std::max(view_tl.x, view_br.x);
  const int64_t vy0 = std::min(view_tl.y, view_br.y), vy1 = std::max(view_tl.y, view_br.y);
  auto* px = buffer->pixels;
  for (int32_t r = 0; r < buffer->height; ++r) {
    // Asked once a row, so a long fill can be broken off. The rows already written stay in the
    // buffer.
    if (obj_viewer_busy_check(ctx)) return stopped(ctx);
    // A row with no selected cell is skipped as a whole. Pattern 0x8888 keeps all four columns of
    // row 0 and gives 0 for rows 1 to 3, so only one row in four is visited.
    const uint16_t row = static_cast<uint16_t>(kRowMask[r & 3] & pattern);
    if (!row) continue;
    for (int32_t c = 0; c < buffer->width; ++c) {
      if (!(row & kColumnMask[c & 3])) continue;
      // Buffer pixel (0, 0) lies on the view's top left device pixel. Subtracting the image's
      // device corner turns the position into image coordinates; buffer pixels beyond the view's
      // far edges take the background colour.
      const int64_t dx = vx0 + c, dy = vy0 + r;
      uint16_t v = colour;
      if (dx <= vx1 && dy <= vy1)
        eng_image_pixel_at(ctx, image, colour, static_cast<int32_t>(dx - image_tl.x),
                           static_cast<int32_t>(dy - image_tl.y), &v);
      const size_t k = 2 * (size_t(r) * size_t(buffer->width) + size_t(c));
      px[k] = static_cast<uint8_t>(v & 0xFF);
      px[k + 1] = static_cast<uint8_t>(v >> 8);
    }
  }
  return ZK_OK;
}

// Redraws the view from nothing: background, then the old base image if there is a from point,
// then the new one over it if there is a to point. With neither point the view is just cleared. It
// needs no earlier step, which is why it also serves as the final frame of the blends and the
// random blocks.
int obj_fx_two_images(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* r) {
  Frame f{};
  int rc = frame_of(ctx, d, r, &f);
  if (rc == ZK_OK) rc = clear_view(f);
  if (rc != ZK_OK) return rc;
  if (!unset(r->from_point)) {
    imgtr::Picture old{};
    rc = previous(f, &old);
    if (rc == ZK_OK) rc = draw_base(f, old, r->from_point, r->from_clip);
    if (rc != ZK_OK) return rc;
  }
  if (!unset(r->to_point)) {
    imgtr::Picture now{};
    rc = current(f, &now);
    if (rc == ZK_OK) rc = draw_base(f, now, r->to_point, r->to_clip);
  }
  return rc;
}

int obj_fx_fade_in(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* r) {
  Frame f{};
  int rc = frame_of(ctx, d, r, &f);
  if (rc != ZK_OK) return rc;
  if (f.s == 0) return clear_view(f);
  // The last step does not use the blend buffer, which is already released by then.
  if (f.s >= f.n) return obj_fx_two_images(ctx, d, r);
  return blend_with_page(f, true);
}

int obj_fx_dissolve(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* r) {
  Frame f{};
  int rc = frame_of(ctx, d, r, &f);
  if (rc != ZK_OK) return rc;
  if (f.s >= f.n) return obj_fx_two_images(ctx, d, r);
  // Without an old picture there is nothing to dissolve from, so the step is handled exactly like
  // a fade-in.
  if (unset(r->from_point)) return obj_fx_fade_in(ctx, d, r);
  imgtr::Picture old{};
  if (previous(f, &old) != ZK_OK) return ZK_ERR_GENERAL;
  if (f.s == 0) return draw_previous_whole(f);
  if (unset(r->to_point)) return ZK_ERR_GENERAL;
  return blend_with_page(f, false);
}

namespace {

// The new page over a rectangle, base image only.
int draw_new_in(const Frame& f, int64_t x, int64_t y, int64_t w, int64_t h) {
  // The clip for layers is null here, so layer frames are not drawn while the page is being
  // uncovered.
  imgtr::Picture now{};
  if (current(f, &now) != ZK_OK) return ZK_ERR_GENERAL;
  return draw_in_rect(f, now, x, y, w, h, f.r->to_point, f.r->to_clip, nullptr);
}

// The page's background over a strip, then the base image at the to-point.
int strip_and_image(const Frame& f, int64_t x, int64_t y, int64_t w, int64_t h) {
  imgtr::Picture now{};
  uint16_t colour = 0;
  int rc = current(f, &now);
  if (rc == ZK_OK) rc = page_colour(f, now, &colour);
  if (rc == ZK_OK) rc = fill(f, x, y, w, h, colour);
  if (rc == ZK_OK) rc = draw_base(f, now, f.r->to_point, f.r->to_clip);
  return rc;
}

// Runs its drawing at step 0 only. Later steps rely on what is already on the page bitmap and just
// add the part of the new page uncovered so far.
int wipe_start(const Frame& f) {
  if (f.s != 0) return ZK_OK;
  if (unset(f.r->from_point)) return clear_view(f);
  imgtr::Picture old{};
  if (previous(f, &old) != ZK_OK) return ZK_ERR_GENERAL;
  const int64_t view[4] = {0, 0, f.w, f.h};
  return draw_in_rect(f, old, 0, 0, f.w, f.h, f.r->from_point, f.r->from_clip, view);
}

int code_of(const Frame& f, uint16_t* code) {
  imgtr::Picture now{};
  if (imgtr::current_page(f.ctx, f.d, &now) != ZK_OK) return ZK_ERR_GENERAL;
  *code = now.page->transition;
  return ZK_OK;
}

// What the strip frames share: the frame, its effect code and the step-0
// picture. False when nothing more is drawn (the result in *rc).
bool begin(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* r, int (*start)(const Frame&), Frame* f,
           uint16_t* code, int* rc) {
  *rc = frame_of(ctx, d, r, f);
  // The steps run in this order because each needs the one before: the frame gives the document
  // for the code lookup, and the starting picture must be down before new strips go over it. At
  // step 0 the to point is unset, so the caller returns here.
  if (*rc == ZK_OK) *rc = code_of(*f, code);
  if (*rc == ZK_OK) *rc = start(*f);
  return *rc == ZK_OK && !unset(r->to_point);
}

// The uncovered strip of an overwrite or pushout by direction (right,
// left, up, down), filled and drawn over.
int incoming_strip(const Frame& f, uint32_t direction) {
  const int64_t ws = part(f.w, f.s, f.n), hs = part(f.h, f.s, f.n);
  switch (direction) {
    case 0: return strip_and_image(f, 0, 0, ws, f.h);
    case 1: return strip_and_image(f, f.w - ws, 0, ws, f.h);
    case 2: return strip_and_image(f, 0, f.h - hs, f.w, hs);
    default: return strip_and_image(f, 0, 0, f.w, hs);
  }
}

int overwrite_start(const Frame& f) { return f.s == 0 ? start_from_previous(f) : ZK_OK; }

}  // namespace

int obj_fx_overwrite(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* r) {
  Frame f{};
  uint16_t code = 0;
  int rc = ZK_OK;
  if (!begin(ctx, d, r, overwrite_start, &f, &code, &rc)) return rc;
  return code >= 7 && code <= 10 ? incoming_strip(f, code - 7u) : ZK_ERR_GENERAL;
}

int obj_fx_wipe(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* r) {
  Frame f{};
  uint16_t code = 0;
  int rc = ZK_OK;
  if (!begin(ctx, d, r, wipe_start, &f, &code, &rc)) return rc;
  // The uncovered area is measured from the start of the transition and drawn whole each time, not
  // as an increment. A skipped step therefore leaves no gap.
  const int64_t w = part(f.w, f.s, f.n), h = part(f.h, f.s, f.n);
  switch (code) {
    case 21: return draw_new_in(f, 0, 0, w, f.h);
    case 22: return draw_new_in(f, f.w - w, 0, w, f.h);
    case 23: return draw_new_in(f, 0, f.h - h, f.w, h);
    case 24: return draw_new_in(f, 0, 0, f.w, h);
    // The centred forms split the rest evenly: with a height of 800 and 200 uncovered, the band
    // starts at 300 and ends at 500.
    case 26: return draw_new_in(f, 0, (f.h - h) / 2, f.w, h);
    case 28: return draw_new_in(f, (f.w - w) / 2, 0, w, f.h);
    case 30: return draw_new_in(f, (f.w - w) / 2, (f.h - h) / 2, w, h);
    default: return ZK_ERR_GENERAL;
  }
}

int obj_fx_wipe_two_bands(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* r) {
  Frame f{};
  uint16_t code = 0;
  int rc = ZK_OK;
  if (!begin(ctx, d, r, wipe_start, &f, &code, &rc)) return rc;
  if (code == 27) {
    // The uncovered width is divided between both edges, and an odd pixel goes to the second band:
    // 151 gives 75 on the left and 76 on the right. Using dd - a instead of a second halving keeps
    // the sum exact, so the bands meet at the last step.
    const int64_t dd = part(f.w, f.s, f.n), a = dd / 2;
    rc = draw_new_in(f, 0, 0, a, f.h);
    return rc == ZK_OK ? draw_new_in(f, f.w - (dd - a), 0, dd - a, f.h) : rc;
  }
  if (code == 25) {
    const int64_t dd = part(f.h, f.s, f.n), a = dd / 2;
    rc = draw_new_in(f, 0, 0, f.w, a);
    return rc == ZK_OK ? draw_new_in(f, 0, f.h - (dd - a), f.w, dd - a) : rc;
  }
  return ZK_ERR_GENERAL;
}

int obj_fx_wipe_center_in(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* r) {
  Frame f{};
  uint16_t code = 0;
  int rc = ZK_OK;
  if (!begin(ctx, d, r, wipe_start, &f, &code, &rc)) return rc;
  if (code != 29) return ZK_ERR_GENERAL;
  // Uncovers a frame that closes towards the centre. For a view of 600 by 800 at step 1 of 4, v is
  // 200 and u is 150: bands of 100 at top and bottom over the full width, then 75 on each side
  // between them, leaving 450 by 600 untouched. The side bands start below the top one so that
  // nothing is drawn twice.
  const int64_t v = part(f.h, f.s, f.n), u = part(f.w, f.s, f.n);
  const int64_t a = v / 2, b = v - a, c = u / 2, dd = u - c;
  rc = draw_new_in(f, 0, 0, f.w, a);
  if (rc == ZK_OK) rc = draw_new_in(f, 0, f.h - b, f.w, b);
  if (rc == ZK_OK) rc = draw_new_in(f, 0, a, c, f.h - v);
  if (rc == ZK_OK) rc = draw_new_in(f, f.w - dd, a, dd, f.h - v);
  return rc;
}

namespace {

// A copy within the page bitmap: source corner, shared size and destination corner. The size
// belongs to both ends, so a cut on one side has to move the other corner too.
struct Move {
  int64_t sx, sy, w, h, dx, dy;
};

// Cuts a copy so that source and destination both stay inside the view.
void clip_move(Move* m, const ZkRect16& view) {
  const int64_t left = view.x, top = view.y, right = int64_t(view.x) + view.width;
  const int64_t bottom = int64_t(view.y) + view.height;
  // The first pass fits the source, the second the destination. A cut at the left or top shifts
  // both corners by the same amount, so pixels keep their displacement; a cut at the right or
  // bottom only shortens the size. The size can end at or below 0, which the caller must test.
  for (int pass = 0; pass < 2; ++pass) {
    int64_t& x = pass == 0 ? m->sx : m->dx;
    int64_t& y = pass == 0 ? m->sy : m->dy;
    if (x < left) {
      const int64_t cut = left - x;
      m->sx += cut, m->dx += cut, m->w -= cut;
    }
    if (x + m->w > right) m->w = right - x;
    if (y < top) {
      const int64_t cut = top - y;
      m->sy += cut, m->dy += cut, m->h -= cut;
    }
    if (y + m->h > bottom) m->h = bottom - y;
  }
}

// Moves the picture already on the page bitmap by one step's distance. The source is where the
// previous step left it, so steps must be drawn one after another: a skipped step would copy from
// the wrong place.
int push_picture(const Frame& f, uint16_t code) {
  const int64_t w1 = part(f.w, f.s - 1, f.n), w2 = part(f.w, f.s, f.n);
  const int64_t h1 = part(f.h, f.s - 1, f.n), h2 = part(f.h, f.s, f.n);
  Move m{};
  switch (code) {
    // With a width of 600 and n = 4, step 2 has w1 = 150 and w2 = 300: 300 pixels move from x =
    // 150 to x = 300.
    case 17: m = Move{w1, 0, f.w - w2, f.h, w2, 0}; break;
    // Starts outside the view and leaves the cutting to clip_move. With the same numbers -150 to
    // -300 over 600 pixels becomes 150 to 0 over 300.
    case 18: m = Move{-w1, 0, f.w, f.h, -w2, 0}; break;
    case 19: m = Move{0, -h1, f.w, f.h, 0, -h2}; break;
    default: m = Move{0, h1, f.w, f.h - h2, 0, h2}; break;
  }
  ZkPoint16 src{}, dst{};
  uint32_t size = 0;
  ZkRect16 view{};
  if (eng_rect_to_device(f.ctx, objdraw::pack(m.sx, m.sy), 1, 1, &src, nullptr) != ZK_OK ||
      eng_rect_to_device(f.ctx, objdraw::pack(m.dx, m.dy), 1, 1, &dst, nullptr) != ZK_OK ||
      eng_size_to_device(f.d->writing_mode, objdraw::pack(std::max<int64_t>(m.w, 0), std::max<int64_t>(m.h, 0)),
                         &size) != ZK_OK ||
      view_device(f, &view) != ZK_OK)
    return ZK_ERR_GENERAL;
  // From here on the move is in device pixels. The packed size carries the width in its low half
  // and the height in its high half.
  m = Move{src.x, src.y, static_cast<uint16_t>(size & 0xFFFF), size >> 16, dst.x, dst.y};
  clip_move(&m, view);
  // Scaling comes after the cut because the view rectangle is in unscaled pixels. A value of 2000
  // doubles all six numbers, so size and displacement stay in proportion.
  const int32_t scale = f.d->display_permille;
  if (scale != 0 && scale != 1000 && scale % 1000 == 0) {
    const int64_t k = scale / 1000;
    m = Move{m.sx * k, m.sy * k, m.w * k, m.h * k, m.dx * k, m.dy * k};
  }
  // Drops the rows that would land above the bitmap: dy = -10 with h = 100 becomes dy = 0, h = 90
  // and a source ten rows lower.
  if (m.dy < 0) {
    m.sy -= m.dy;
    m.h += m.dy;
    m.dy = 0;
  }
  // A move with nothing left counts as success, so the caller goes on to draw the incoming strip.
  if (m.w < 1 || m.h < 1 || f.d->animation_running == 1) return ZK_OK;
  ZkDrawTarget target{};
  if (eng_draw_target(f.ctx, &target) != ZK_OK) return ZK_ERR_GENERAL;
  // The item's origin on the target is added to source and destination alike, so it does not
  // change the distance moved.
  const int64_t ox = f.item->origin[0], oy = f.item->origin[1];
  const int32_t rc = xsw_move_rect(s16(m.dx + ox), s16(m.dy + oy), s16(m.w), s16(m.h), s16(m.sx + ox), s16(m.sy + oy),
                                   &target);
  return rc == 0 ? ZK_OK : ZK_ERR_GENERAL;
}

}  // namespace

int obj_fx_pushout(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* r) {
  Frame f{};
  uint16_t code = 0;
  int rc = frame_of(ctx, d, r, &f);
  if (rc == ZK_OK) rc = code_of(f, &code);
  if (rc != ZK_OK) return rc;
  if (code < 17 || code > 20) return ZK_ERR_GENERAL;
  // The old picture has to be moved before the strip is filled: in the other order the copy could
  // pick up pixels of the strip. At step 0 there is nothing to move yet and the starting picture
  // is drawn instead.
  rc = f.s == 0 ? start_from_previous(f) : push_picture(f, code);
  if (rc != ZK_OK || unset(r->to_point)) return rc;
  return incoming_strip(f, code - 17u);
}

int obj_fx_randomblock(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* r) {
  Frame f{};
  int rc = frame_of(ctx, d, r, &f);
  if (rc != ZK_OK) return rc;
  if (f.s >= f.n) return obj_fx_two_images(ctx, d, r);
  // Later steps only add blocks to this picture, so it must be on the page before step 1.
  if (f.s == 0) return start_from_previous(f);
  imgtr::Picture now{};
  if (imgtr::current_page(ctx, d, &now) != ZK_OK) return ZK_ERR_GENERAL;
  return obj_fx_random_blocks(ctx, d, now.flow, now.page, now.set, r);
}

// Draws the blocks that become due at this step and nothing else; the blocks of earlier steps are
// expected to be on the page already.
int obj_fx_random_blocks(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* flow, AnimatedImage* page,
                         LayerSet* set, DrawRequest* r) {
  Frame f{};
  int rc = frame_of(ctx, d, r, &f);
  if (rc != ZK_OK) return rc;
  if (!page || !page->base || !set) return ZK_ERR_GENERAL;
  int16_t adjusted[2] = {r->to_point[0], r->to_point[1]};
  if (obj_image_origin_adjust(ctx, d, page->base, adjusted) != ZK_OK) return ZK_ERR_GENERAL;
  const imgtr::Picture now{f.item, flow, page, set};
  // The run is spread over 30 entries, and a step takes those from first up to but not including
  // last. With n = 10, step 1 takes entries 0 to 2 and step 2 takes 3 to 5. With n = 60, step 1
  // takes none and step 2 takes entry 0, so consecutive steps neither repeat nor miss an entry.
  const uint8_t first = static_cast<uint8_t>((30 * int64_t(f.s) - 30) / f.n);
  const uint8_t last = static_cast<uint8_t>(30 * int64_t(f.s) / f.n);
  for (uint32_t row = 0; row < 16; ++row) {
    // Gathers this row's column bits from all entries due. Adding works like a bitwise or only as
    // long as no two entries of a step set the same bit in a row.
    uint32_t mask = 0;
    for (uint32_t e = first; e < last && e < kRandomBlockEntries; ++e)
      mask += obj_fx_block_order(ctx, f.item->block_variant, e)[row];
    for (uint32_t column = 0; column < 16; ++column) {
      if (!(mask & (1u << column))) continue;
      // Repeats the block across the whole view at distances of 384 pixels. The sizes are cut at
      // the right and bottom edges, and a block that starts exactly on an edge gets size 0 and
      // draws nothing.
      for (int64_t y = row * kBlock; y <= f.h; y += kTile)
        for (int64_t x = column * kBlock; x <= f.w; x += kTile) {
          rc = draw_in_rect(f, now, x, y, std::min<int64_t>(kBlock, f.w - x), std::min<int64_t>(kBlock, f.h - y),
                            r->to_point, r->to_clip, nullptr);
          if (rc != ZK_OK) return rc;
        }
    }
  }
  return ZK_OK;
}

namespace {

// Tiled and released images have no single record behind their target, so the kind is checked
// before the cast. Null also covers an image whose data is not there yet.
const BlendBuffer* image_record(const ZkImageHandle* image) {
  if (!image || image->kind == kImageTiled || image->kind == kImageReleased) return nullptr;
  const auto* r = static_cast<const ResourceRef*>(image->target);
  return r ? r->data : nullptr;
}

}  // namespace

// Nudges the point of a doubled image by one when its device corner falls on an odd coordinate.
// Images that are not doubled, or have no record, keep their point and return ZK_OK.
int obj_image_origin_adjust(ZkEngineContext* ctx, DocumentRecord* d, ZkImageHandle* image, int16_t* point) {
  if (!image || !point || !d) return ZK_ERR_GENERAL;
  const BlendBuffer* b = image_record(image);
  if (!b || !b->double_size) return ZK_OK;
  ZkPoint16 tl{}, br{};
  // The size is doubled because the record holds stored pixels, and the drawn extent is what
  // decides where the smaller corner lies in modes that turn or mirror the axes.
  if (eng_rect_to_device(ctx, objdraw::pack(point[0], point[1]), 2 * b->width, 2 * b->height, &tl, &br) != ZK_OK)
    return ZK_ERR_GENERAL;
  const int64_t left = std::min(tl.x, br.x), top = std::min(tl.y, br.y);
  const uint32_t mode = d->writing_mode;
  // The point is logical while the test is on device axes. In modes 0, 3, 5 and 8 the device
  // column follows the logical y, so point[1] is changed, and the sign follows the direction in
  // which that axis runs.
  if (left & 1) {
    if (mode == 1 || mode == 2 || mode == 4 || mode == 9) point[0] = s16(point[0] + 1);
    else if (mode == 3 || mode == 5) point[1] = s16(point[1] + 1);
    else if (mode == 0 || mode == 8) point[1] = s16(point[1] - 1);
  }
  if (top & 1) {
    if (mode == 0 || mode == 3 || mode == 5 || mode == 8) point[0] = s16(point[0] + 1);
    else if (mode == 1 || mode == 9) point[1] = s16(point[1] + 1);
    else if (mode == 2 || mode == 4) point[1] = s16(point[1] - 1);
  }
  return ZK_OK;
}

// The clip is relative to the picture's own corner. An empty clip and an image still being decoded
// both return ZK_OK without drawing; a released image or a missing target is an error.
int obj_image_draw_at(ZkEngineContext* ctx, ZkImageHandle* image, DocumentRecord* d, const int16_t* point,
                      const int16_t* clip) {
  if (!image || !d || !point || !clip) return ZK_ERR_GENERAL;
  if (image->kind == kImageReleased) return ZK_ERR_GENERAL;
  if (image->kind == kImageTiled) {
    // Tiles in the picture's own pixels, the clip taken from its corner.
    const ZkRect16 box{clip[0], clip[1], clip[2], clip[3]};
    // The missing target takes precedence over the empty box, so a broken handle is reported even
    // when nothing would have been drawn.
    if (!image->target || box.width <= 0 || box.height <= 0) return image->target ? ZK_OK : ZK_ERR_GENERAL;
    return obj_draw_tiled_image(ctx, d, static_cast<TiledImage*>(image->target), objdraw::pack(point[0], point[1]),
                                &box);
  }
  auto* resource = static_cast<ResourceRef*>(image->target);
  if (!resource) return ZK_ERR_GENERAL;
  // Still decoding: nothing to draw yet.
  if (!resource->data || resource->data->key == -1) return ZK_OK;
  const ZkRect16 box{clip[0], clip[1], clip[2], clip[3]};
  if (box.width <= 0 || box.height <= 0) return ZK_OK;
  return obj_draw_resource_at(ctx, d, resource, objdraw::pack(point[0], point[1]), &box);
}

// Indexed by transition code like TransitionFrameTable, and the two have to be changed together:
// the frame function decides which points are set, and the effect here reads them. Codes 3 to 6
// and 11 to 16 need no effect of their own, because their frames already carry the moved point or
// the grown clip.
ObjEffectFrameFn* const EffectFrameTable[kTransitionCodes] = {
    nullptr,
    obj_fx_fade_in,
    obj_fx_dissolve,
    obj_fx_two_images, obj_fx_two_images, obj_fx_two_images, obj_fx_two_images,
    obj_fx_overwrite, obj_fx_overwrite, obj_fx_overwrite, obj_fx_overwrite,
    obj_fx_two_images, obj_fx_two_images, obj_fx_two_images, obj_fx_two_images, obj_fx_two_images,
    obj_fx_two_images,
    obj_fx_pushout, obj_fx_pushout, obj_fx_pushout, obj_fx_pushout,
    obj_fx_wipe, obj_fx_wipe, obj_fx_wipe, obj_fx_wipe,
    obj_fx_wipe_two_bands, obj_fx_wipe, obj_fx_wipe_two_bands, obj_fx_wipe,
    obj_fx_wipe_center_in, obj_fx_wipe,
    obj_fx_randomblock,
};
