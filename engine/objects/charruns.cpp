// Character runs: colours, the background box, the glyph cell and its
// orientation, the host glyph call and the decoration lines.
#include <algorithm>

#include "engine/bvf/zkbvf.h"
#include "engine/objects/drawing.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkhost.h"

namespace {

// The four line marks serve twice: as bits in a style's flags and as the kind given to
// obj_draw_decoration_line, which tests a neighbour's flags with the same value. Each kind must
// therefore stay equal to its style bit.
constexpr uint16_t kUnderline = 0x0001;
constexpr uint16_t kItalic = 0x0002;
constexpr uint16_t kBold = 0x0010;
constexpr uint16_t kForceSideways = 0x0100;
constexpr uint16_t kClassFromTable = 0x0200;
constexpr uint16_t kSideLineAfter = 0x0800;
constexpr uint16_t kSideLineBefore = 0x1000;
constexpr uint16_t kLineThrough = 0x2000;

bool horizontal(uint32_t dir_flags) { return dir_flags & 1; }

// The document's own table counts only in mode 1 and when it is present; otherwise the built-in
// classes answer.
uint8_t code_class(const DocumentRecord* d, uint32_t code) {
  return d->class_table_mode == 1 && d->class_table ? eng_char_class_book(d->class_table, code) : eng_char_class(code);
}

// Never returns null: the style's name comes first, then the document style's face, then a static
// empty string. The first two are borrowed, so the style or document must outlive the pointer.
const uint16_t* face_of(const DocumentRecord* d, const FontRecord* style) {
  static const uint16_t kNoFace[1] = {0};
  if (style && style->name[0]) return style->name;
  if (d && d->style && d->style->face_name) return d->style->face_name;
  return kNoFace;
}

// Gives -1 when there is no run or its start is negative. A text run starting at 40 with
// char_index 3 gives 43; any other kind of run gives its start alone.
int32_t text_position(const ObjGlyphParams* p) {
  if (!p || !p->run || p->run->start < 0) return -1;
  return p->run->start + (p->run->kind == NODE_TEXT_RUN ? p->char_index : 0);
}

// One character as the run and text-run handlers see it.
struct CharInput {
  ContentNode* run;
  const FontRecord* style;
  uint32_t code;
  // Packed logical point: position along the line in the low half, block position in the high
  // half.
  uint32_t point;
  int32_t inline_extent;
  int32_t colour;      // override, 1 none
  int32_t background;  // override, 1 none
  // Bit 0x0001 draws the character lit, with its colours swapped; 0x0004 and 0x0008 decide whether
  // the background override counts; 0x0200 lets the background box reach back to the previous run.
  int32_t flags;
  uint16_t char_index;
};

// Paints from back to front: the background box, then the glyph with its own cell, then the
// decoration lines. Changing the order would let a fill cover what was drawn before it.
int draw_char(ZkEngineContext* ctx, const CharInput& in, const ZkRect16* clip, uint32_t dir_flags,
              uint32_t host_value, ContentNode* previous, uint32_t previous_point) {
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  const FontRecord* style = in.style;
  ContentNode* run = in.run;
  if (!d || !item || !style) return ZK_ERR_GENERAL;
  // A character without extent draws nothing and still succeeds, so a text run goes on to its next
  // glyph.
  if (in.inline_extent < 1) return ZK_OK;
  const uint16_t sf = style->flags;
  const uint16_t text = in.colour != 1 ? static_cast<uint16_t>(in.colour) : objdraw::colour565(style->text_colour);
  // Bit 0x0008 alone sends the colour back to the style's; with 0x0004 also set (0x000C) the
  // override holds again.
  const bool own_background = in.background != 1 && !((in.flags & 0x0008) && !(in.flags & 0x0004));
  const uint16_t back =
      own_background ? static_cast<uint16_t>(in.background) : objdraw::colour565(style->back_colour);

  const uint32_t size =
      eng_glyph_size(ctx, style, style->size_class, in.code, run->glyph_flags & 0x02, run->glyph_mode & 0x01);
  // The cell as the host takes it: advance low, font size high; the
  // device box follows from the writing mode in obj_draw_glyph.
  int32_t advance = size & 0xFFFF;
  // With a font size of 20 and a measured advance of 10, an inline extent of 14 makes the advance
  // 14, while an extent of 30 is held at 20.
  int32_t font_size = size >> 16;
  // A narrow character is composed with the host's advance for it (a wide
  // Latin letter takes more than the table's half cell), and its cell must
  // not cut it.
  if (advance < font_size && in.inline_extent > advance) advance = std::min<int32_t>(in.inline_extent, font_size);
  const bool vertical = !horizontal(dir_flags);

  // The glyph flags built here are read by obj_draw_glyph: 1 swaps the two colours and 4 asks for
  // the cell to be filled behind the character.
  const bool lit = in.flags & 0x0001;
  uint32_t flags = lit ? 1u : 0u;
  if (sf & kBold) flags |= 2u;
  if (sf & kItalic) flags |= 8u;
  if (style->background_box || lit || in.background != 1) flags |= 4u;

  // This box spans the run's whole cross extent, whereas the cell fill in obj_draw_glyph follows
  // the glyph cell. A lit character skips it and relies on the cell fill alone.
  if (!lit && !(in.flags & 0x0004) && in.background != 1) {
    int64_t from = objdraw::low(in.point);
    // The box reaches back over the gap to a previous run of a joining kind.
    int32_t start = 0, end = 0, top = 0, bottom = 0;
    if (style->background_box && previous && (in.flags & 0x0200) && run->inline_extent > 0 && run->cross_extent > 0 &&
        lay_run_span_neighbour(run, in.point, previous, objdraw::low(previous_point), lay_run_kind_joins, &start, &end,
                               &top, &bottom) == ZK_OK)
      from = std::min<int64_t>(from, start);
    // The width grows by as much as the start moved back, so the far edge stays put: a point at
    // 100 with extent 12 and a start of 94 gives width 18, still ending at 112.
    ZkRect16 box{static_cast<int32_t>(from), objdraw::high(in.point),
                 static_cast<int32_t>(objdraw::low(in.point) + in.inline_extent - from), run->cross_extent};
    // A clip of width 0 counts as no clip, and the item's own area takes its place. When
    // eng_rect_clip returns zero the fill is skipped, but the glyph is still tried.
    const ZkRect16 area = objdraw::clip_rect(item);
    if (eng_rect_clip(clip && clip->width ? clip : &area, &box) &&
        eng_fill_device_rect(ctx, &box, static_cast<uint16_t>(in.background)) != ZK_OK)
      return ZK_ERR_GENERAL;
  }

  int64_t block = objdraw::high(in.point);
  // Vertical writing centres the font size across the line: a cross extent of 30 with size 20
  // shifts the block by 5. Only the glyph moves; the decorations below still start from in.point.
  if (vertical) block += (int64_t{run->cross_extent} - font_size) / 2;
  ZkPoint16 device{};
  if (eng_rect_to_device(ctx, objdraw::pack(objdraw::low(in.point), block), in.inline_extent, std::max(font_size, 0),
                         &device, nullptr) != ZK_OK)
    return ZK_ERR_GENERAL;

  ObjGlyphParams params{0, d->user_value, face_of(d, style), run, 0, style->face_index, style->size_class,
                        in.char_index};
  int32_t orientation = 0;
  uint32_t unused = 0;
  // Must run before obj_draw_glyph, because it settles the vclass and fit members that the drawing
  // reads.
  if (obj_glyph_orientation(ctx, dir_flags, run, in.code, &orientation, &unused, &params) != ZK_OK)
    return ZK_ERR_GENERAL;
  // A fitted character takes the run's extents as its cell in place of the measured size.
  if (params.fit) {
    advance = in.inline_extent;
    font_size = run->cross_extent;
  }
  const uint32_t cell = objdraw::pack(advance, font_size);
  if (obj_draw_glyph(ctx, objdraw::pack(device.x, device.y), cell, clip, in.code, text, back, orientation, flags,
                     dir_flags, &params) != ZK_OK)
    return ZK_ERR_GENERAL;
  return obj_draw_decorations(ctx, host_value, dir_flags, style, text, in.inline_extent, run, in.point, previous,
                              previous_point);
}

// The device clip of a logical clip box, or of the area inside its margins.
int device_clip(ZkEngineContext* ctx, const SectionItem* item, const ZkRect16* clip, ZkPoint16* tl, ZkPoint16* br) {
  const ZkRect16 box = clip && clip->width != 0 ? *clip : objdraw::clip_rect(item);
  // An empty clip box is an error here, not a successful draw of nothing. The corner returned in
  // br is the last position inside, so obj_draw_glyph adds 1 to get an exclusive edge.
  if (box.width < 1 || box.height < 1) return ZK_ERR_GENERAL;
  return eng_rect_to_device(ctx, objdraw::pack(box.x, box.y), box.width, box.height, tl, br);
}

}  // namespace

// Sets the orientation from dir_flags and the class from the character and its style. Bit 0x04
// wins over 0x02, so both together give 2; neither gives 0. The result is never 3, though
// obj_draw_glyph accepts it.
int obj_glyph_orientation(ZkEngineContext* ctx, uint32_t dir_flags, ContentNode* run, uint32_t code,
                          int32_t* out_orientation, uint32_t*, ObjGlyphParams* params) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !run || !out_orientation || !params) return ZK_ERR_GENERAL;
  if (run->glyph_flags & 0x02) {
    params->fit = 1;
  } else if (!horizontal(dir_flags)) {
    // Code 0 leaves the caller's vclass as it was. The style tests below come later so that they
    // override the class found here, and forcing sideways wins over the table.
    if (code) params->vclass = code_class(d, code);
    const FontRecord* style = obj_run_style(run);
    if (style && (style->flags & kForceSideways)) {
      params->vclass = 1;
    } else if (style && (style->flags & kClassFromTable) && d->class_table) {
      // This style bit uses the table whatever class_table_mode says, unlike code_class.
      params->vclass = eng_char_class_book(d->class_table, code);
    }
  }
  // Horizontal writing clears the class for fitted runs as well, so obj_draw_glyph neither turns
  // nor widens their cell.
  if (horizontal(dir_flags)) params->vclass = 0;
  *out_orientation = (dir_flags & 0x04) ? 2 : (dir_flags & 0x02) ? 1 : 0;
  return ZK_OK;
}

// Places the device box, cuts it to the clip, fills the cell if asked, and hands the character to
// the host. The point holds x low and y high, the cell holds advance low and font size high, and
// bit 0 of partial means horizontal writing.
int obj_draw_glyph(ZkEngineContext* ctx, uint32_t device_point, uint32_t cell, const ZkRect16* clip, uint32_t code,
                   uint16_t colour_a, uint16_t colour_b, int32_t orientation, uint32_t flags, uint32_t partial,
                   const ObjGlyphParams* params) {
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  if (!d || !item || !params) return ZK_ERR_GENERAL;
  ZkPoint16 ctl{}, cbr{};
  if (device_clip(ctx, item, clip, &ctl, &cbr) != ZK_OK) return ZK_ERR_GENERAL;
  // The host turns a sideways class (bits 0 and 1 of its class byte) a
  // quarter more itself; the turned orientation here only places the cell,
  // or the character would be turned twice.
  const int32_t host_rotation = orientation;
  // Maps 0 to 1, 1 to 3, 2 to 0 and 3 to 2. The range check guards the table index, so an
  // orientation outside 0 to 3 is refused only for turned classes.
  if (params->vclass & 0x03) {
    static constexpr int32_t kTurned[] = {1, 3, 0, 2};
    if (orientation < 0 || orientation > 3) return ZK_ERR_ARGUMENT;
    orientation = kTurned[orientation];
  }
  int64_t x = objdraw::low(device_point), y = objdraw::high(device_point);
  const bool vertical = !horizontal(partial);
  // Device box: along the line the advance, across it the font size.
  int64_t w = vertical ? objdraw::high(cell) : objdraw::low(cell);
  // In vertical writing the line runs down the device, so a cell with advance 10 and size 20
  // becomes a box 20 wide and 10 high.
  int64_t h = vertical ? objdraw::low(cell) : objdraw::high(cell);
  // Class bit 0x10 widens the box to the run's cross extent around its centre. From 20 to 31 the
  // box moves back by (11 + 1) >> 1 = 6, so the odd unit falls on the leading side. The axis
  // follows the turned orientation, not the host's.
  if ((params->vclass & 0x10) && params->run) {
    const int64_t across = params->run->cross_extent;
    if (orientation == 0 || orientation == 3) {
      x -= (across - w + 1) >> 1;
      w = across;
    } else {
      y -= (across - h + 1) >> 1;
      h = across;
    }
  }
  const int64_t vx0 = std::max<int64_t>(x, ctl.x), vy0 = std::max<int64_t>(y, ctl.y);
  const int64_t vx1 = std::min<int64_t>(x + w, int64_t{cbr.x} + 1), vy1 = std::min<int64_t>(y + h, int64_t{cbr.y} + 1);
  // Nothing visible is a success, not an error.
  if (vx1 <= vx0 || vy1 <= vy0) return ZK_OK;
  // Horizontal and fitted characters may be drawn in part. Other vertical ones are drawn whole or
  // left out entirely when the clip cuts them.
  const bool may_cut = !vertical || params->fit;
  const bool cut = vx0 != x || vy0 != y || vx1 != x + w || vy1 != y + h;
  if (cut && !may_cut) return ZK_OK;

  // Swapping before the fill makes a lit cell take the text colour. Bit 1 stays set in the flags
  // passed to the host.
  if (flags & 1) std::swap(colour_a, colour_b);
  const FontRecord* style = obj_run_style(params->run);
  const bool italic = style && (style->flags & kItalic);
  if (flags & 4) {
    int rc = ZK_OK;
    if (italic)
      rc = bvf_canvas_draw_quad(ctx, objdraw::pack(vx0, vy0), objdraw::pack(vx1 - vx0, vy1 - vy0), colour_b,
                                vertical && !params->fit ? 1 : 0);
    else
      rc = eng_fill_rect565(ctx, static_cast<int32_t>(vx0), static_cast<int32_t>(vy0),
                            static_cast<int32_t>(vx1 - vx0), static_cast<int32_t>(vy1 - vy0), colour_b);
    if (rc != ZK_OK) return ZK_ERR_GENERAL;
    // The visible part of the cell is already filled, so the bit is dropped before the flags reach
    // the host.
    flags &= ~4u;
  }
  // The host cell: the advance low, the font size high.
  int64_t advance = vertical ? h : w;
  // Turns the box back into advance and font size, with any widening for class bit 0x10 included.
  const int64_t font_size = vertical ? w : h;
  // A slanted character gets a quarter of its size more: 5 extra at size 20. Only the host cell
  // grows; the clip below keeps the limits worked out before.
  if (italic) advance += font_size / 4;
  const uint32_t host_cell = objdraw::pack(advance, font_size);
  const int16_t ox = item->origin[0], oy = item->origin[1];
  // The clip is relative to the box's own corner, so the item's origin is added only to the
  // drawing point further down.
  const XswRect host_clip = xsw_rect(eng_saturate16(vx0 - x), eng_saturate16(vy0 - y), eng_saturate16(vx1 - vx0),
                                     eng_saturate16(vy1 - vy0));
  const uint32_t run_mode = params->run ? params->run->glyph_mode : 0;
  uint32_t bits = (run_mode & 1) | (run_mode & 2);
  // The underline bit comes from either the run's mode or its style.
  if ((run_mode & 4) || (style && (style->flags & kUnderline))) bits |= 4;
  const XswCharStyle record{params->handle,
                            params->face,
                            params->vclass,
                            params->face_index,
                            static_cast<uint8_t>(clip && clip->width != 0 ? 1 : 0),
                            ox,
                            oy,
                            {item->host_pair_a[0], item->host_pair_a[1]},
                            params->size_index,
                            text_position(params),
                            bits};
  const XswPoint at = xsw_point(eng_saturate16(x + ox), eng_saturate16(y + oy));
  // A fitted character is given to the host as horizontal even in vertical writing.
  const int32_t host_horizontal = !vertical || params->fit ? 1 : 0;
  return xsw_draw_char(at, host_cell, host_clip, static_cast<int32_t>(code), colour_a, colour_b, host_rotation, flags,
                       host_horizontal, &record) == 0
             ? ZK_OK
             : ZK_ERR_GENERAL;
}

// Moves only the block half of the point, in place. With a cross extent of 30, a line through goes
// to -15 in horizontal writing and +15 in vertical. An unknown kind leaves the point alone and
// succeeds.
int obj_decoration_offset(uint32_t kind, const ContentNode* run, uint32_t dir_flags, uint32_t* point) {
  if (!run || !point) return ZK_ERR_GENERAL;
  const int32_t big = run->cross_extent;
  const bool h = horizontal(dir_flags);
  int32_t by = 0;
  switch (kind) {
    case kUnderline: by = h ? 1 : -1; break;
    case kSideLineAfter: by = h ? 1 : big; break;
    case kSideLineBefore: by = h ? -big : -1; break;
    case kLineThrough: by = h ? -big / 2 : big / 2; break;
    default: return ZK_OK;
  }
  *point = objdraw::pack(objdraw::low(*point), int64_t{objdraw::high(*point)} + by);
  return ZK_OK;
}

int obj_draw_decoration_line(ZkEngineContext* ctx, uint32_t, uint32_t dir_flags, uint16_t colour, int32_t length,
                             ContentNode* run, uint32_t point, ContentNode* previous, uint32_t previous_point,
                             uint32_t kind) {
  if (kind != kUnderline && kind != kSideLineAfter && kind != kSideLineBefore && kind != kLineThrough) return ZK_OK;
  SectionItem* item = eng_current_item(ctx);
  if (!run || !item) return ZK_ERR_GENERAL;
  if (length < 1) return ZK_OK;
  const ZkRect16 area = objdraw::clip_rect(item);
  int64_t start = objdraw::low(point);
  int64_t end = start + length;  // exclusive
  const int64_t block = objdraw::high(point);
  // Both tests use the run's own position, before obj_decoration_offset shifts the line.
  if (end <= area.x || start >= int64_t{area.x} + area.width) return ZK_OK;
  if (block < area.y || block >= int64_t{area.y} + area.height) return ZK_OK;
  const FontRecord* before = obj_run_style(previous);
  // If the previous run carries the same line, this one starts where that run ends and so closes
  // the gap: a run at 100 with extent 20, followed by one at 126 of length 10, gives a line from
  // 120 to 136.
  if (before && (before->flags & kind)) start = int64_t{objdraw::low(previous_point)} + previous->inline_extent;
  start = std::max<int64_t>(start, area.x);
  end = std::min<int64_t>(end, int64_t{area.x} + area.width);
  if (end <= start) return ZK_OK;
  uint32_t at = objdraw::pack(start, block);
  if (obj_decoration_offset(kind, run, dir_flags, &at) != ZK_OK) return ZK_ERR_GENERAL;
  ZkPoint16 a{}, b{};
  if (eng_logical_line_to_device(ctx, at, static_cast<int32_t>(end - start), run->cross_extent, &a, &b) != ZK_OK)
    return ZK_ERR_GENERAL;
  return obj_draw_device_line(ctx, a.x, a.y, b.x, b.y, colour);
}

// Draws each line the style asks for and stops at the first failure. Paired kinds merge because
// obj_decoration_offset gives them the same shift: +1 for underline and side line after in
// horizontal writing, -1 for underline and side line before in vertical.
int obj_draw_decorations(ZkEngineContext* ctx, uint32_t host_value, uint32_t dir_flags, const FontRecord* style,
                         uint16_t colour, int32_t length, ContentNode* run, uint32_t point, ContentNode* previous,
                         uint32_t previous_point) {
  if (!style) return ZK_ERR_GENERAL;
  const uint16_t f = style->flags;
  const bool h = horizontal(dir_flags);
  // Underline and the side line after are one line in horizontal writing,
  // underline and the side line before one line in vertical writing.
  const uint32_t kinds[] = {
      (f & kUnderline) ? kUnderline : 0u,
      (f & kSideLineAfter) && !((f & kUnderline) && h) ? kSideLineAfter : 0u,
      (f & kSideLineBefore) && (!(f & kUnderline) || h) ? kSideLineBefore : 0u,
      (f & kLineThrough) ? kLineThrough : 0u,
  };
  for (uint32_t kind : kinds)
    if (kind && obj_draw_decoration_line(ctx, host_value, dir_flags, colour, length, run, point, previous,
                                         previous_point, kind) != ZK_OK)
      return ZK_ERR_GENERAL;
  return ZK_OK;
}

int obj_draw_char_run(ZkEngineContext* ctx, int16_t, ContentNode* run, uint32_t point, const ZkRect16* clip,
                      uint32_t dir_flags, uint32_t host_value, ContentNode* previous, uint32_t previous_point) {
  // The kind must be checked before the cast, since only a NODE_CHAR run may be read as a
  // CharNode.
  if (!run || run->kind != NODE_CHAR) return ZK_ERR_GENERAL;
  if (run->inline_extent < 1) return ZK_OK;
  const auto* c = reinterpret_cast<const CharNode*>(run);
  const CharInput in{run,           c->style,   static_cast<uint32_t>(c->code), point, run->inline_extent,
                     run->colour,   run->background_colour, run->flags,     0};
  return draw_char(ctx, in, clip, dir_flags, host_value, previous, previous_point);
}

// Draws the glyphs one by one through draw_char, so each gets its own background, cell and
// decorations. A failure stops the run with the earlier glyphs already painted.
int eng_text_run_draw(ZkEngineContext* ctx, int16_t, ContentNode* run, uint32_t point, const ZkRect16* clip,
                      uint32_t dir_flags, uint32_t host_value, ContentNode* previous, uint32_t previous_point) {
  if (!run || run->kind != NODE_TEXT_RUN) return ZK_ERR_GENERAL;
  auto* t = reinterpret_cast<TextRunNode*>(run);
  // An empty run is valid and draws nothing; a positive count without a glyph array is an error.
  if (t->glyph_count < 0 || (t->glyph_count > 0 && !t->glyphs)) return ZK_ERR_GENERAL;
  for (int32_t i = 0; i < t->glyph_count; ++i) {
    const GlyphEntry& g = t->glyphs[i];
    // Glyph positions are relative to the run: a run at 100 with inline_pos 24 draws at 124.
    const uint32_t at = objdraw::pack(int64_t{objdraw::low(point)} + g.inline_pos, objdraw::high(point));
    // The lit bit comes from the glyph alone; the run's own is masked out, so part of a run can be
    // lit.
    const CharInput in{run,    t->style, static_cast<uint16_t>(g.code), at, g.advance, g.one_a, g.one_b,
                       (run->flags & ~0x0001) | (g.flags & 0x0001), static_cast<uint16_t>(i)};
    // Only the first glyph sees the previous run. The later ones get none, so neither box nor line
    // reaches back to it again.
    if (draw_char(ctx, in, clip, dir_flags, host_value, i ? nullptr : previous, i ? 0 : previous_point) != ZK_OK)
      return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}
