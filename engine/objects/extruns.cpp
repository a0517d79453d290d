// External characters (glyph bitmaps held as resources), stacked groups and
// ruby groups.
#include <algorithm>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/drawing.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkhost.h"

namespace {

constexpr uint32_t kGeta = 0x3013;  // stands in for a glyph that cannot be had

// A key of -1 marks a picture that is still being decoded, so its pixels do not count yet.
bool has_pixels(const BlendBuffer* b) { return b && b->pixels && b->key != -1; }

// The record the host's glyph-bitmap call takes: the handle first.
struct BitmapHolder {
  void* handle;
  int16_t origin_x;
  int16_t origin_y;
  int16_t pair_a[2];
};

// A null child or a kind without a handler is an error here, whereas the line walk simply passes
// over a kind without a handler.
int draw_child(ZkEngineContext* ctx, int16_t measure_start, ContentNode* child, uint32_t point, const ZkRect16* clip,
               uint32_t dir_flags, uint32_t host_value, ContentNode* previous, uint32_t previous_point) {
  ObjRunDrawHandler handler = child ? obj_run_handler(child->kind) : nullptr;
  if (!handler) return ZK_ERR_GENERAL;
  return handler(ctx, measure_start, child, point, clip, dir_flags, host_value, previous, previous_point);
}

ContentNode* at_index(ZkPtrArray* list, uint32_t i) { return static_cast<ContentNode*>(eng_ptrarray_get(list, i)); }

}  // namespace

int obj_draw_gaiji_bitmap(ZkEngineContext* ctx, uint32_t device_point, const ZkRect16* clip, BlendBuffer* glyph,
                          uint16_t colour_a, uint16_t colour_b, int32_t orientation, uint32_t flags, uint32_t dir_flags,
                          const ObjGlyphParams* params) {
  SectionItem* item = eng_current_item(ctx);
  DocumentRecord* d = eng_current_document(ctx);
  if (!item || !d || !has_pixels(glyph)) return ZK_ERR_GENERAL;
  // A clip of width 0, as the line walk passes it, means the item's own clip rectangle.
  const ZkRect16 box = clip && clip->width != 0 ? *clip : objdraw::clip_rect(item);
  ZkPoint16 ctl{}, cbr{};
  if (box.width < 1 || box.height < 1 ||
      eng_rect_to_device(ctx, objdraw::pack(box.x, box.y), box.width, box.height, &ctl, &cbr) != ZK_OK)
    return ZK_ERR_GENERAL;
  const int64_t x = objdraw::low(device_point), y = objdraw::high(device_point);
  // Clipping is done in drawn pixels: a doubled glyph 12 wide counts as 24.
  const int64_t scale = glyph->double_size ? 2 : 1;
  const int64_t w = int64_t{glyph->width} * scale, h = int64_t{glyph->height} * scale;
  const int64_t x0 = std::max<int64_t>(x, ctl.x), y0 = std::max<int64_t>(y, ctl.y);
  // cbr is the last pixel inside, hence the + 1 for an exclusive end. A glyph at 90 that is 24
  // wide, with cbr.x at 99, ends at 100 and shows 10 pixels.
  const int64_t x1 = std::min<int64_t>(x + w, int64_t{cbr.x} + 1), y1 = std::min<int64_t>(y + h, int64_t{cbr.y} + 1);
  if (x1 <= x0 || y1 <= y0) return ZK_OK;
  const bool cut = x0 != x || y0 != y || x1 != x + w || y1 != y + h;
  if (cut && !(dir_flags & 1) && !(params && params->fit)) return ZK_OK;
  if (flags & 1) std::swap(colour_a, colour_b);
  const BitmapHolder holder{d->user_value, item->origin[0], item->origin[1], {item->host_pair_a[0], item->host_pair_a[1]}};
  // The item's origin is added only after clipping, while the source rectangle counts from the
  // glyph's own corner.
  const XswPoint at = xsw_point(eng_saturate16(x + item->origin[0]), eng_saturate16(y + item->origin[1]));
  const XswRect source =
      xsw_rect(eng_saturate16(x0 - x), eng_saturate16(y0 - y), eng_saturate16(x1 - x0), eng_saturate16(y1 - y0));
  return xsw_draw_char_bitmap(at, source, glyph, colour_a, colour_b, orientation, flags, &holder) == 0
             ? ZK_OK
             : ZK_ERR_GENERAL;
}

int obj_draw_gaiji_run(ZkEngineContext* ctx, int16_t, ContentNode* run, uint32_t point, const ZkRect16* clip,
                       uint32_t dir_flags, uint32_t host_value, ContentNode* previous, uint32_t previous_point) {
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  // The handler table uses this function for both kinds; the test also guards the cast to
  // ImageNode.
  if (!run || (run->kind != NODE_IMAGE && run->kind != NODE_IMAGE_STATE) || !d || !item) return ZK_ERR_GENERAL;
  auto* node = reinterpret_cast<ImageNode*>(run);
  const FontRecord* style = node->style;
  if (!style) return ZK_ERR_GENERAL;
  BlendBuffer* glyph = node->resource ? lay_resource_load(ctx, node->resource, nullptr) : nullptr;
  // A colour of 1 means not set, and the style's colour is taken instead.
  const uint16_t text = run->colour != 1 ? static_cast<uint16_t>(run->colour) : objdraw::colour565(style->text_colour);
  const int viewer_type = ctx->globals && ctx->globals->viewer ? ctx->globals->viewer->type : 0;
  // Run flag 0x0008 makes the run's own background give way to the style's, except for the four
  // viewer types listed.
  const bool own_background = run->background_colour != 1 &&
                              (!(run->flags & 0x0008) || viewer_type == 1 || viewer_type == 5 || viewer_type == 9 ||
                               viewer_type == 10);
  const uint16_t back =
      own_background ? static_cast<uint16_t>(run->background_colour) : objdraw::colour565(style->back_colour);

  if (style->background_box && previous && (run->flags & 0x0200) && !(run->flags & 0x0005) &&
      run->background_colour != 1) {
    // The span from the previous run's end over this run.
    int32_t start = 0, end = 0, top = 0, bottom = 0;
    if (lay_run_span_neighbour(run, point, previous, objdraw::low(previous_point), lay_run_kind_joins, &start, &end,
                               &top, &bottom) == ZK_OK) {
      // Start and end are inclusive: 50 to 69 gives a width of 20. The fill has to come before the
      // glyph, which it would otherwise cover.
      ZkRect16 span{start, top, end - start + 1, bottom - top + 1};
      const ZkRect16 area = objdraw::clip_rect(item);
      if (eng_rect_clip(&area, &span) && eng_fill_device_rect(ctx, &span, static_cast<uint16_t>(run->background_colour)))
        return ZK_ERR_GENERAL;
    }
  }

  ZkPoint16 device{};
  if (eng_rect_to_device(ctx, point, std::max<int32_t>(run->inline_extent, 0), std::max<int32_t>(run->cross_extent, 0),
                         &device, nullptr) != ZK_OK)
    return ZK_ERR_GENERAL;
  ObjGlyphParams params{0, d->user_value, style->name, run, 0, style->face_index, style->size_class, 0};
  int32_t orientation = 0;
  uint32_t unused = 0;
  if (obj_glyph_orientation(ctx, dir_flags, run, 0, &orientation, &unused, &params) != ZK_OK) return ZK_ERR_GENERAL;
  uint32_t flags = run->flags & 0x0001 ? 1u : 0u;
  if (style->flags & 0x0010) flags |= 2u;
  if (style->background_box || (run->flags & 0x0005)) flags |= 4u;

  bool drawn = false;
  if (has_pixels(glyph)) {
    BlendBuffer* turned = nullptr;
    if (params.vclass == 1 && eng_bitmap_rotate(ctx, glyph, 1, &turned) != ZK_OK) turned = nullptr;
    if (params.vclass != 1 || turned)
      drawn = obj_draw_gaiji_bitmap(ctx, objdraw::pack(device.x, device.y), clip, turned ? turned : glyph, text, back,
                                    orientation, flags, dir_flags, &params) == ZK_OK;
    eng_bitmap_free(ctx, turned);
  }
  if (!drawn) {
    // Still decoding: the run is drawn again once the picture is there.
    const BlendBuffer* natural = node->resource && node->resource->base ? node->resource->base->data : glyph;
    // Either picture may be the one still decoding: the resource's base or the one just loaded.
    const bool decoding = (natural && natural->key == -1) || (glyph && glyph->key == -1);
    if (!decoding) {
      // A copy on the stack, made a character run by its kind; the page's own run stays an image.
      // It lives only for this call, so nothing may keep the pointer set in geta.run.
      CharNode stand_in{*run, static_cast<int32_t>(kGeta), const_cast<FontRecord*>(style), nullptr};
      stand_in.base.kind = NODE_CHAR;
      const uint32_t size = eng_glyph_size(ctx, style, style->size_class, kGeta, 0, run->glyph_mode & 1);
      ObjGlyphParams geta = params;
      geta.run = &stand_in.base;
      if (obj_draw_glyph(ctx, objdraw::pack(device.x, device.y), size, clip, kGeta, text, back, orientation, flags,
                         dir_flags, &geta) != ZK_OK)
        return ZK_ERR_GENERAL;
    }
  }
  // Reached while the picture is still decoding too, so the decorations do not wait for it.
  return obj_draw_decorations(ctx, host_value, dir_flags, style, text, run->inline_extent, run, point, previous,
                              previous_point);
}

// In a ruby group the child's offset counts from the line, so the group's own is taken off: group
// at block 205 with offset 5, child offset 8, gives 208. In a stacked group point is input as well
// as output, and each child sits on top of the one before it, aligned to the group's inline end.
void obj_group_child_point(const ContentNode* group, uint32_t group_point, const ContentNode* child, uint32_t* point) {
  if (!group || !child || !point) return;
  if (group->kind == NODE_RUBY) {
    *point = objdraw::pack(int64_t{objdraw::low(group_point)} + child->inline_offset + child->extra,
                           int64_t{objdraw::high(group_point)} + child->cross_offset - group->cross_offset);
  } else {
    *point = objdraw::pack(int64_t{objdraw::low(group_point)} + group->inline_extent - child->inline_extent,
                           int64_t{objdraw::high(*point)} - child->cross_extent);
  }
}

int obj_draw_group_run(ZkEngineContext* ctx, int16_t measure_start, ContentNode* run, uint32_t point,
                       const ZkRect16* clip, uint32_t dir_flags, uint32_t host_value, ContentNode* previous,
                       uint32_t previous_point) {
  if (!run || (run->kind != NODE_GROUP && run->kind != NODE_RUBY)) return ZK_ERR_GENERAL;
  auto* group = reinterpret_cast<GroupNode*>(run);
  const bool ruby = run->kind == NODE_RUBY;
  const uint32_t count = eng_ptrarray_count(&group->children);
  // Stacking starts at the far block edge. With the group at (100, 200), extents 20 by 30 and
  // children 16 by 10, the points are (104, 220), then (104, 210). A ruby group overwrites this
  // value for each child.
  uint32_t child_point = objdraw::pack(objdraw::low(point), int64_t{objdraw::high(point)} + run->cross_extent);
  // Ruby base children follow each other along the line, so the run before the group is the first
  // one's neighbour. Stacked children have none.
  ContentNode* before = ruby ? previous : nullptr;
  uint32_t before_point = ruby ? previous_point : 0;
  bool any = false;
  int64_t first_inline = objdraw::low(point);
  for (uint32_t i = 0; i < count; ++i) {
    ContentNode* child = at_index(&group->children, i);
    if (!child) continue;
    const int32_t own = child->flags;
    // The child keeps its own bits 0x0005 and takes all of the group's flags: own 0x0009 with
    // group 0x0200 draws as 0x0201. Both flags and glyph_mode are put back before the result is
    // looked at, so a failure leaves no trace.
    child->flags = (own & 0x0005) | run->flags;
    obj_group_child_point(run, point, child, &child_point);
    const uint16_t mode = child->glyph_mode;
    if (child->glyph_flags & 0x02) child->glyph_mode |= 0x02;
    if (group->style && (group->style->flags & 0x0001)) child->glyph_mode |= 0x04;
    const int rc = draw_child(ctx, measure_start, child, child_point, clip, dir_flags, host_value,
                              ruby ? before : nullptr, ruby ? before_point : 0);
    child->glyph_mode = mode;
    child->flags = own;
    // Before the first success a failing child is passed over; after it, a failure ends the loop.
    // Neither is reported, and the decorations are still drawn if a child was.
    if (rc != ZK_OK) {
      if (any) break;
      continue;
    }
    if (!any) first_inline = objdraw::low(child_point);
    any = true;
    before = child;
    before_point = child_point;
  }
  // If no child could be drawn, the decorations are left out as well. A group without children
  // goes on and gets them.
  if (!any && count > 0) return ZK_OK;
  if (!group->style) return ZK_OK;
  const uint16_t colour = objdraw::colour565(group->style->text_colour);
  // A stacked group whose first child is narrower starts its decorations at that child, such as
  // 104 instead of 100, and then does not join the previous run.
  const bool from_start = ruby || first_inline <= objdraw::low(point);
  const uint32_t line_point = objdraw::pack(from_start ? objdraw::low(point) : first_inline, objdraw::high(point));
  return obj_draw_decorations(ctx, host_value, dir_flags, group->style, colour, run->inline_extent, run, line_point,
                              from_start ? previous : nullptr, previous_point);
}

int obj_draw_ruby_group(ZkEngineContext* ctx, int16_t measure_start, ContentNode* run, uint32_t point,
                        const ZkRect16* clip, uint32_t dir_flags, uint32_t, ContentNode* previous,
                        uint32_t previous_point) {
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  if (!run || run->kind != NODE_RUBY || !d || !item) return ZK_ERR_GENERAL;
  const uint32_t host_value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d->user_value));
  // The base goes first, so the fill and the readings below are painted over it.
  if (obj_draw_group_run(ctx, measure_start, run, point, clip, dir_flags, host_value, previous, previous_point) != ZK_OK)
    return ZK_ERR_GENERAL;
  auto* group = reinterpret_cast<GroupNode*>(run);
  const uint32_t count = eng_ptrarray_count(&group->ruby);
  if (count == 0) return ZK_OK;
  ContentNode* first = at_index(&group->ruby, 0);
  ContentNode* last = at_index(&group->ruby, count - 1);
  if (!first || !last) return ZK_ERR_GENERAL;
  // Over a page image, or with another class table mode, the readings get no fill of their own.
  if (d->class_table_mode == 0 && !d->page_image) {
    const FontRecord* style = obj_run_style(first);
    const bool own = first->background_colour != 1 && !(first->flags & 0x0008);
    if (own || style) {
      const uint16_t back = own ? static_cast<uint16_t>(first->background_colour) : objdraw::colour565(style->back_colour);
      const int64_t gi = objdraw::low(point), gb = objdraw::high(point);
      // Only the first and last reading are measured. With the group at 100, a first offset of 2
      // and a last offset of 30 with extent 8, the box runs from 102 to 137, a width of 36.
      const int64_t i0 = gi + first->inline_offset + first->extra, b0 = gb + first->cross_offset;
      const int64_t i1 = gi + last->inline_offset + last->extra + last->inline_extent - 1;
      const int64_t b1 = gb + last->cross_offset + last->cross_extent - 1;
      ZkRect16 box{static_cast<int32_t>(i0), static_cast<int32_t>(b0), static_cast<int32_t>(i1 - i0 + 1),
                   static_cast<int32_t>(b1 - b0 + 1)};
      const ZkRect16 area = clip && clip->width != 0 ? *clip : objdraw::clip_rect(item);
      if (eng_rect_clip(&area, &box) && eng_fill_device_rect(ctx, &box, back) != ZK_OK)
        return ZK_ERR_GENERAL;
    }
  }
  for (uint32_t i = 0; i < count; ++i) {
    ContentNode* reading = at_index(&group->ruby, i);
    if (!reading) continue;
    // Reading offsets count from the group itself, so nothing is subtracted as it is for base
    // children.
    const uint32_t at = objdraw::pack(int64_t{objdraw::low(point)} + reading->inline_offset + reading->extra,
                                      int64_t{objdraw::high(point)} + reading->cross_offset);
    reading->glyph_mode |= 0x01;
    const int rc = draw_child(ctx, measure_start, reading, at, clip, dir_flags, host_value, nullptr, 0);
    reading->glyph_mode &= static_cast<uint16_t>(~0x01);
    // Unlike a base child, a reading that fails makes the whole run fail.
    if (rc != ZK_OK) return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}
