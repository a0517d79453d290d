// Paragraph, span, line-break, ticker and page-break elements.
#include <algorithm>
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/handlers.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

using zkmarkup::fail;
using zkmarkup::is;
using zkmarkup::Style;
using zkmarkup::apply_font_family;
using zkmarkup::apply_line_height;
using zkmarkup::source_position;

// Keyword codes as style.keyword returns them: the display values answer property 43, the
// decoration values property 34.
constexpr uint32_t kDisplayBlock = 9986;
constexpr uint32_t kDisplayInline = 9987;
constexpr uint32_t kDisplayInlineBlock = 9988;
constexpr uint32_t kDecorationUnderline = 8962;
constexpr uint32_t kDecorationOverline = 8963;
constexpr uint32_t kDecorationLineThrough = 8964;

int32_t font_size(const MarkupHandlerContext& hc) {
  return hc.top->font ? hc.top->font->size_class : 0;
}

// The font and decoration properties of a style onto a font template.
void apply_style_font(const Style& style, FontRecord* f, int layout_flag) {
  // Properties here add to the inherited template. Italic is set by two words and no other word
  // takes it away, while weight below works both ways.
  if (StyleProperty* p = style.find(27); p && p->text && (is(p->text, "italic") || is(p->text, "oblique")))
    f->flags |= kFontItalic;
  if (StyleProperty* p = style.find(28); p && p->text) {
    // Any other word reads as 0 in atoi and so clears bold, as does a number under 600: "500" and
    // "normal" both end up regular.
    if (is(p->text, "bold") || is(p->text, "bolder") || std::atoi(p->text) >= 600)
      f->flags |= kFontBold;
    else
      f->flags &= static_cast<uint16_t>(~kFontBold);
  }
  if (StyleProperty* p = style.find(29))
    f->size_class = static_cast<uint16_t>(zkmarkup::font_size_from(p, f->size_class));
  if (StyleProperty* p = style.find(47); p && p->extra && p->value_code != STYLE_COLOUR_NONE)
    std::memcpy(f->text_colour, p->extra, 3);
  switch (style.keyword(34)) {
    case kDecorationUnderline:
      // In box mode, where layout_flag is set, a style's underline is dropped; overline and
      // line-through still apply.
      if (!layout_flag) f->flags |= kFontUnderline;
      break;
    case kDecorationOverline:
      f->flags |= kFontOverline;
      break;
    case kDecorationLineThrough:
      f->flags |= kFontLineThrough;
      break;
    default:
      break;
  }
}

// The document's text colour, null without settings.
const uint8_t* document_text(const DocumentRecord* d) { return d && d->style ? d->style->colour_1 : nullptr; }

// The box properties of a style: per side padding, margin, border width,
// style and colour, then the background and the corner radii. The parser
// gives the sides as top, bottom, right, left; the box keeps them in
// logical order (inline start, inline end, block start, block end) for the
// writing direction. Radii come in the parser's order (top left, top
// right, bottom right, bottom left) and are kept per corner from the top
// right on. A side without a border colour takes the style's text colour,
// else the document's, so that a border given a style and a width is drawn.
void box_from_style(const Style& style, int32_t extent, int32_t font_size, bool horizontal,
                    const uint8_t* document_text, BoxStyle* box) {
  // Indexed by the parser's side, giving the edge to fill. In horizontal text top goes to edge 2
  // (block start) and left to edge 0 (inline start); in vertical text top is the inline start,
  // edge 0, and right the block start, edge 2.
  static constexpr int kVertical[4] = {0, 1, 2, 3}, kHorizontal[4] = {2, 3, 1, 0};
  for (uint32_t side = 0; side < 4; ++side) {
    BoxEdge& edge = box->edges[(horizontal ? kHorizontal : kVertical)[side]];
    int16_t px = 0;
    // The property codes run in fours, one per side: 1 border style, 5 border colour, 9 border
    // width, 17 margin, 21 padding. A length that is absent or cannot be resolved leaves the
    // edge's value as it was.
    if (StyleProperty* p = style.find(21 + side);
        p && doc_style_length_block(p, extent, font_size, 72, &px) == ZK_OK)
      edge.padding = px;
    if (StyleProperty* p = style.find(17 + side);
        p && doc_style_length_block(p, extent, font_size, 72, &px) == ZK_OK)
      edge.margin = px;
    if (StyleProperty* p = style.find(9 + side);
        p && doc_style_length_block(p, extent, font_size, 72, &px) == ZK_OK)
      edge.border_width = px;
    if (StyleProperty* p = style.find(1 + side); p && p->value_code) edge.border_style = p->value_code;
    if (StyleProperty* p = style.find(5 + side); p && p->value_code) {
      edge.colour_kind = p->value_code;
      if (p->extra) std::memcpy(edge.colour, p->extra, 3);
    }
  }
  const StyleProperty* text = style.find(47);
  if (text && !text->value_code) text = nullptr;
  for (BoxEdge& edge : box->edges) {
    if (edge.colour_kind) continue;
    if (text) {
      edge.colour_kind = text->value_code;
      if (text->extra) std::memcpy(edge.colour, text->extra, 3);
    } else if (document_text) {
      edge.colour_kind = STYLE_COLOUR_HEX;
      std::memcpy(edge.colour, document_text, 3);
    }
  }
  if (StyleProperty* p = style.find(25); p && p->value_code) {
    box->background_kind = p->value_code;
    if (p->extra) std::memcpy(box->background, p->extra, 3);
  }
  // Turns the parser's corner into the box's, two radii each: top left is corner 3 and fills radii
  // 6 and 7, top right is corner 0 and fills 0 and 1.
  static constexpr int kCorner[4] = {3, 0, 1, 2};
  for (int i = 0; i < 4; ++i) {
    StyleProperty* p = style.find(13 + static_cast<uint32_t>(i));
    if (!p || p->value_code != kStylePairValue || !p->extra) continue;
    const auto* pair = static_cast<const StyleProperty*>(p->extra);
    for (int k = 0; k < 2; ++k) {
      // One value serves both radii of the corner.
      const StyleProperty& value = (k == 1 && pair[1].value_code == 0) ? pair[0] : pair[k];
      int16_t px = 0;
      if (doc_style_length_block(&value, extent, font_size, 72, &px) == ZK_OK)
        box->radii[kCorner[i] * 2 + k] = px;
    }
  }
}

// An inline box for a span whose style gives one: its own chain node,
// chained to the enclosing span's, taken by the runs the span makes.
int open_inline_box(ZkEngineContext* ctx, const Style& style, MarkupHandlerContext* hc) {
  RefNode168* node = bvf_chain_node_alloc(ctx);
  if (!node) {
    doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
    return ZK_ERR_NO_MEMORY;
  }
  bvf_chain_node_init(node);
  // The font is still the enclosing one here, because doc_elem_font_start sets the span's own font
  // after opening the box. Lengths relative to the font therefore follow the size outside the
  // span.
  box_from_style(style, hc->top->measure, font_size(*hc), (doc_writing_index(hc) & 0x01) != 0,
                 document_text(hc->document), &node->style);
  // The entry was copied from the enclosing one and so carries its box. The link is made before
  // the entry lets go of that box; in the other order the outer node could lose its last holder
  // before it is chained.
  if (RefNode168* outer = hc->top->boxes) {
    bvf_chain_node_set_next(ctx, node, outer);
    bvf_chain_node_release(ctx, outer, nullptr);
  }
  hc->top->boxes = node;
  return ZK_OK;
}

// Reads a length attribute with "em" (and with percent allowed) into its
// thousandths and scale; 0 absent, 1 read, -1 a wrong unit.
int paragraph_length(const char* v, bool percent_allowed, int32_t* value, int32_t* scale) {
  if (!v) return 0;
  if (std::strstr(v, "em")) {
    *value = doc_parse_em(v);
    *scale = 1000;
    return 1;
  }
  if (percent_allowed && std::strchr(v, '%')) {
    *value = doc_parse_em(v);
    *scale = 100000;
    return 1;
  }
  return -1;
}

// Turns what paragraph_length read into pixels. 1.5em is 1500 over 1000, so 24 at a size of 16;
// 50% is 50000 over 100000, so 150 of an extent of 300. Scale 0 means the attribute was absent and
// gives 0.
int32_t scaled(int32_t value, int32_t scale, int32_t size, int32_t extent) {
  if (scale == 0) return 0;
  const int64_t base = scale == 1000 ? size : extent;
  const int64_t px = int64_t{value} * base / scale;
  return px > 32767 ? 32767 : px < -32768 ? -32768 : static_cast<int32_t>(px);
}

// A copy of the style pair and org = "pseud", for the swap of p and font.
struct PseudAttributes {
  // Room for two name and value pairs and the closing null. The org value "pseud" keeps the two
  // start handlers from handing the same element back and forth without end.
  const char* list[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  explicit PseudAttributes(const char* style) {
    int n = 0;
    if (style) {
      list[n++] = "style";
      list[n++] = style;
    }
    list[n++] = "org";
    list[n++] = "pseud";
  }
};

// A break takes effect on a line holding more runs than the floats it may
// keep, or on one after a line a break ended already.
bool breaks_line(const MarkupHandlerContext* hc, const LineRecord* line, uint32_t floats_kept) {
  // After text, a first break ends the line and opens an empty one. A second break finds no runs
  // there, but sees break_end on the line before and so leaves a blank line. An empty line that
  // follows a paragraph's end has no such mark, and a break on it does nothing.
  if (line->runs.items.count > floats_kept) return true;
  const ZkPtrArray* lines = hc->state->lines;
  if (!lines || lines->count < 2 || lines->items[lines->count - 1] != line) return false;
  return static_cast<const LineRecord*>(lines->items[lines->count - 2])->break_end != 0;
}

// A paragraph's width and height (or their maxima): the size along the
// line narrows its lines, and both are kept for the placement.
void paragraph_size(const Style& style, MarkupHandlerContext* hc, int32_t font_size) {
  StyleState* top = hc->top;
  // The entry is a copy of the enclosing one, so the sizes of an outer paragraph have to be
  // cleared first.
  top->para_sized = 0;
  top->para_width = top->para_height = top->para_max_width = top->para_max_height = 0;
  int16_t* sizes[4] = {&top->para_width, &top->para_height, &top->para_max_width, &top->para_max_height};
  const bool horizontal = (doc_writing_index(hc) & 0x01) != 0;
  for (uint32_t i = 0; i < 4; ++i) {
    StyleProperty* p = style.find(35 + i);
    if (!p || p->value_code == zkmarkup::kSizeAuto || p->value_code == zkmarkup::kMaxNone) continue;
    // Widths run along a horizontal line, heights along a vertical one.
    const bool along = (i % 2 == 0) == horizontal;
    int16_t px = 0;
    const int r = along ? doc_style_length_inline(p, top->measure, font_size, 72, &px)
                        : doc_style_length_block(p, top->measure, font_size, 72, &px);
    // A length that fails to resolve or comes to 0 or less counts as not given and does not mark
    // the paragraph as sized.
    if (r != ZK_OK || px <= 0) continue;
    *sizes[i] = px;
    top->para_sized = 1;
  }
  zkmarkup::apply_line_margins(style, hc, font_size, false);
}

// Every line of a paragraph but its last keeps the next on its page.
void keep_lines_together(ZkPtrArray* lines, const LineRecord* first, const LineRecord* last) {
  if (!lines || !first || !last) return;
  // The paragraph ends at the array's end: look from there.
  uint32_t to = lines->count;
  while (to > 0 && lines->items[to - 1] != last) --to;
  uint32_t from = to;
  while (from > 0 && lines->items[from - 1] != first) --from;
  if (to == 0 || from == 0) return;
  for (uint32_t i = from - 1; i + 1 < to; ++i) static_cast<LineRecord*>(lines->items[i])->keep_with_next = 1;
}

// A line that has no runs yet belongs to the style it continues in: it
// holds (one counted reference of) that style's attribute node.
void line_take_element(ZkEngineContext* ctx, LineRecord* line, RefNode200* node) {
  // A line with runs keeps the node it started with. The old node's reference is released and the
  // new one's counted here, so the caller's own hold on the node is unaffected; a null node just
  // empties the line.
  if (!line || line->runs.items.count > 0 || line->element == node) return;
  if (line->element) bvf_attr_node_release(ctx, line->element, nullptr);
  line->element = node;
  if (node) ++node->count;
}

}  // namespace

namespace zkmarkup {
int inline_box_open(ZkEngineContext* ctx, const Style& style, MarkupHandlerContext* hc) {
  return open_inline_box(ctx, style, hc);
}
}  // namespace zkmarkup

// Opens a line when the entry has none, so a handler may call this before any text has come. Null
// means there is no line array or the line could not be made, and each caller has to test for it.
LineRecord* doc_current_line(ZkEngineContext* ctx, MarkupHandlerContext* hc) {
  if (hc->top->line) return hc->top->line;
  if (!hc->state->lines) return nullptr;
  LineRecord* line = nullptr;
  const auto number = static_cast<int32_t>(hc->state->lines->count);
  if (lay_line_new_append(ctx, &line, hc->state->lines, number, hc->top) != ZK_OK) return nullptr;
  return hc->top->line;
}

int doc_layout_flag(const DocumentRecord* document) {
  // Set in box mode (fixed pages); a reflowing flow (mode 1) keeps it clear.
  return document && document->style && document->style->layout_mode == 2 ? 1 : 0;
}

int doc_style_set_font(ZkEngineContext* ctx, MarkupHandlerContext* hc, const FontRecord* font) {
  // The new font is acquired before the old one is released, so a font equal to the current one
  // does not lose its last holder in between. When this fails the entry keeps its old font.
  FontRecord* acquired = lay_font_acquire(ctx, &hc->document->fonts, font);
  if (!acquired) {
    doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
    return ZK_ERR_GENERAL;
  }
  if (hc->top->font) lay_font_release(ctx, &hc->document->fonts, hc->top->font);
  hc->top->font = acquired;
  return ZK_OK;
}

int doc_line_finish_and_next(ZkEngineContext* ctx, MarkupHandlerContext* hc, int mark_break) {
  if (!hc->state->lines) {
    fail(ctx);
    return ZK_ERR_GENERAL;
  }
  LineRecord* line = doc_current_line(ctx, hc);
  if (!line) {
    fail(ctx);
    return ZK_ERR_GENERAL;
  }
  // The mark has to be on the line before it is finished. It separates a forced break from a plain
  // line end, and breaks_line reads it later to let a second break leave a blank line.
  if (mark_break) line->break_end = 1;
  if (lay_line_finish(ctx, hc->flow, line, &line->runs, hc->state->lines,
                      static_cast<uint32_t>(doc_writing_index(hc))) != ZK_OK) {
    fail(ctx);
    return ZK_ERR_GENERAL;
  }
  // Numbering goes on from the finished line; when that one has no number, the count of lines
  // stands in for it.
  const int32_t number =
      line->number != kLineUnnumbered ? line->number + 1 : static_cast<int32_t>(hc->state->lines->count);
  LineRecord* next = nullptr;
  if (lay_line_new_append(ctx, &next, hc->state->lines, number, hc->top) != ZK_OK) {
    fail(ctx);
    return ZK_ERR_GENERAL;
  }
  next->runs.align = line->runs.align;
  // The line a break begins sits at the break until text comes.
  if (mark_break) next->text_first = next->text_last = source_position(ctx, *hc);
  return ZK_OK;
}

int doc_line_break(ZkEngineContext* ctx, MarkupHandlerContext* hc) {
  LineRecord* line = doc_current_line(ctx, hc);
  if (!line) {
    fail(ctx);
    return ZK_ERR_GENERAL;
  }
  // 0xC0 tells that the line holds a float. One run is then allowed for it, so a line with nothing
  // but that float is not ended and the text can still start beside it.
  const uint32_t floats = (line->runs.flags & 0xC0) ? 1 : 0;
  if (!breaks_line(hc, line, floats)) return ZK_OK;
  return doc_line_finish_and_next(ctx, hc, 1);
}

// Sets the range an empty line may fill; a line with runs is left alone, since they were placed by
// the old range. A start margin of 10 with a first indent of -30 is held at 0. The end is
// inclusive: a measure of 300 with an end margin of 20 gives 279.
void doc_line_close_geometry(MarkupHandlerContext* hc, LineRecord* line, int first_of_paragraph) {
  if (!hc || !hc->top || !line || line->runs.items.count > 0) return;
  const StyleState* top = hc->top;
  int32_t start = top->start_margin;
  if (first_of_paragraph) start += top->first_indent;
  start = std::max(0, start);
  line->runs.measure_start = eng_saturate16(start);
  line->runs.pen = line->runs.measure_start;
  line->runs.measure_end = eng_saturate16(int64_t{top->measure} - top->end_margin - 1);
}

// Adds up what the box takes on each side, reordered from the stored edges (inline start, inline
// end, block start, block end) to before, after, start, end. A border width counts only with a
// visible border style. A margin of 4, border of 2 and padding of 6 make 12; a sum below 0 becomes
// 0.
BoxExtents doc_box_extents(const BoxStyle* box) {
  if (!box) return BoxExtents{};
  auto side = [box](int i) {
    const BoxEdge& e = box->edges[i];
    const bool border = e.border_style != 0 && e.border_style != STYLE_BORDER_NONE;
    // Negative margins do not pull a line outside its column.
    return std::max(0, int32_t{e.margin} + (border ? e.border_width : 0) + e.padding);
  };
  return BoxExtents{side(2), side(3), side(0), side(1)};
}

namespace {

bool box_has_extent(const BoxExtents& e) {
  return e.before != 0 || e.after != 0 || e.start != 0 || e.end != 0;
}

// The box's border edges along the line, inside the entry's margins
// before the box insets them.
void box_line_edges(const StyleState* top, const BoxStyle* box, int32_t start_margin, int32_t end_margin,
                    LineRecord* line) {
  line->box_start = eng_saturate16(int64_t{start_margin} + box->edges[0].margin);
  line->box_end = eng_saturate16(int64_t{top->measure} - end_margin - box->edges[1].margin - 1);
}

}  // namespace

// Narrows the entry for the paragraph's lines and records where the border runs. The edges are
// taken before the margins grow: with a start margin of 10, a box margin of 4 and an extent of 12,
// box_start is 14 and the margin becomes 22. The return value tells whether the box took any room.
int doc_box_line_open(MarkupHandlerContext* hc, LineRecord* line, const BoxStyle* box) {
  if (!hc || !hc->top || !line || !box) return 0;
  const BoxExtents e = doc_box_extents(box);
  if (!box_has_extent(e)) return 0;
  StyleState* top = hc->top;
  box_line_edges(top, box, top->start_margin, top->end_margin, line);
  top->start_margin = eng_saturate16(int64_t{top->start_margin} + e.start);
  top->end_margin = eng_saturate16(int64_t{top->end_margin} + e.end);
  line->box_edges |= 0x01;
  line->extra_before = eng_saturate16(int64_t{line->extra_before} + e.before);
  return 1;
}

int doc_box_line_close(MarkupHandlerContext* hc, LineRecord* line, const BoxStyle* box) {
  if (!hc || !hc->top || !line || !box) return 0;
  const BoxExtents e = doc_box_extents(box);
  if (!box_has_extent(e)) return 0;
  const StyleState* top = hc->top;
  // The entry still has the margins that doc_box_line_open widened, so the extents are taken off
  // again to find the same edges: 22 less 12 is 10, and the box margin of 4 brings box_start to 14
  // as on the first line.
  box_line_edges(top, box, int32_t{top->start_margin} - e.start, int32_t{top->end_margin} - e.end, line);
  // The opening sets bit 0x01 and the closing 0x02, so a paragraph of one line has both.
  line->box_edges |= 0x02;
  line->extra_after = eng_saturate16(int64_t{line->extra_after} + e.after);
  return 1;
}

// Reads the paragraph's attributes into out, which is reset first. A repeated indent or align is
// passed over, while a repeated top or bottom replaces the earlier one. Unknown names are skipped,
// but a wrong unit or align word gives an error, on which doc_elem_p_start fails.
int doc_paragraph_attributes(const char* const* attributes, int layout_flag, ParagraphAttributes* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = ParagraphAttributes{};
  bool indent_seen = false, align_seen = false;
  for (uint32_t i = 0; attributes && attributes[i] && attributes[i + 1]; i += 2) {
    const char* n = attributes[i];
    const char* v = attributes[i + 1];
    if (is(n, "top", "t")) {
      if (paragraph_length(v, true, &out->top, &out->top_scale) < 0) return ZK_ERR_GENERAL;
    } else if (is(n, "bottom", "b")) {
      if (paragraph_length(v, true, &out->bottom, &out->bottom_scale) < 0) return ZK_ERR_GENERAL;
    } else if (is(n, "top_line_indent", "i")) {
      if (indent_seen) continue;
      indent_seen = true;
      if (paragraph_length(v, false, &out->indent, &out->indent_scale) < 0) return ZK_ERR_GENERAL;
    } else if (is(n, "align", "a")) {
      if (align_seen) continue;
      align_seen = true;
      uint8_t code = 0;
      if (is(v, "left", "l"))
        code = 1;
      else if (is(v, "center", "c"))
        code = 2;
      else if (is(v, "right", "r"))
        code = 3;
      else if (is(v, "justified", "j"))
        code = 4;
      else if (is(v, "justified_left", "L"))
        code = 5;
      else if (is(v, "justified_center", "C"))
        code = 6;
      else if (is(v, "justified_right", "R"))
        code = 7;
      else
        return ZK_ERR_GENERAL;
      // Outside box mode left, center and right are dropped to 0, which lets the style's own
      // alignment take over in doc_elem_p_start. The justified forms are kept in both modes.
      out->align = (code >= 1 && code <= 3 && !layout_flag) ? 0 : code;
    }
  }
  return ZK_OK;
}

// Opens a paragraph: pushes a copy of the style entry, ends a line that has text, gives the entry
// an attribute node with its box, and then sets font, indent, spacing and margins on the first
// line. The style may turn the element into a span, which is handed to doc_elem_font_start and
// marked so that the end tag goes the same way.
void doc_elem_p_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  const char* style_text = doc_attr_value(attributes, "style", "S");
  const char* org = doc_attr_value(attributes, "org", "O");
  const bool pseud = is(org, "pseud");
  Style style(ctx, style_text);
  if (!style.ok()) return fail(ctx);
  const uint32_t display = style.keyword(43);
  if ((display == kDisplayInline || display == kDisplayInlineBlock) && !pseud) {
    PseudAttributes span(style_text);
    doc_elem_font_start(ctx, parse_state, name, span.list);
    if (doc_handler_context(ctx, parse_state, &hc)) hc.top->element_kind = kKindParagraphSpan;
    return;
  }
  // Inside a dropped paragraph a nested one is just counted and pushes no entry; doc_elem_p_end
  // counts back down to find the matching end.
  if (hc.top->p_skip_depth != 0) {
    ++hc.top->p_skip_depth;
    return;
  }
  if (!hc.state->lines) return fail(ctx);
  if (doc_style_push_copy(ctx, &hc) != ZK_OK) return;
  hc.top->element_kind = kKindParagraph;
  LineRecord* line = doc_current_line(ctx, &hc);
  if (!line) return fail(ctx);
  // The line before the paragraph ends without a break mark, so it cannot cause a blank line
  // later. A line that carries a float flag is kept, and the paragraph starts on it.
  if (line->runs.items.count > 0 && !(line->runs.flags & 0xC0)) {
    if (doc_line_finish_and_next(ctx, &hc, 0) != ZK_OK) return;
    line = hc.top->line;
  }
  ParagraphAttributes pa;
  if (doc_paragraph_attributes(attributes, doc_layout_flag(hc.document), &pa) != ZK_OK) return fail(ctx);
  // The paragraph's own attribute node, chained to the enclosing one.
  RefNode200* node = bvf_attr_node_new(ctx, hc.flow);
  if (!node) return doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
  if (hc.top->attributes) {
    bvf_attr_node_set_next(ctx, node, hc.top->attributes);
    bvf_attr_node_release(ctx, hc.top->attributes, nullptr);
  }
  hc.top->attributes = node;
  // doc_elem_p_end comes back to this node for the paragraph's box and, through start_line, for
  // its first line.
  hc.top->para_style = node;
  line_take_element(ctx, line, node);
  node->start_line = line;
  const int32_t measure = hc.top->measure;
  // Taken before the style's font is applied: the box's lengths use the size outside the
  // paragraph, while indent and spacing below use px_size, the size inside it.
  const int32_t size = font_size(hc);
  FontRecord f{};
  if (hc.top->font) eng_font_desc_copy(&f, hc.top->font);
  apply_style_font(style, &f, doc_layout_flag(hc.document));
  box_from_style(style, measure, size, (doc_writing_index(&hc) & 0x01) != 0, document_text(hc.document),
                 &node->style);
  if (!apply_font_family(ctx, hc.state->encoding, style.text(26), false, &f))
    return doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
  if (hc.top->font && std::memcmp(&f, hc.top->font, sizeof f) != 0 &&
      doc_style_set_font(ctx, &hc, &f) != ZK_OK)
    return;
  apply_line_height(style, hc.top, f.size_class);
  // The attribute wins over the style's text indent. An attribute that was given leaves a scale
  // other than 0, so even an indent of zero in the markup holds.
  if (StyleProperty* p = style.find(44); p && !pa.indent_scale) {
    pa.indent = p->number;
    pa.indent_scale = p->value_code == STYLE_UNIT_PERCENT ? 100000 : 1000;
  }
  // Reached with code 0, which is either no align attribute or one dropped outside box mode. Style
  // words not listed here leave it at 0.
  if (!pa.align) {
    const StyleProperty* p = style.find(45);
    if (p && p->text) {
      if (is(p->text, "center"))
        pa.align = 2;
      else if (is(p->text, "right") || is(p->text, "end"))
        pa.align = 3;
      else if (is(p->text, "justify"))
        pa.align = 4;
    }
  }
  const int32_t px_size = hc.top->font ? hc.top->font->size_class : size;
  hc.top->first_indent = static_cast<int16_t>(scaled(pa.indent, pa.indent_scale, px_size, measure));
  hc.top->para_align = pa.align;
  hc.top->para_bottom = static_cast<uint16_t>(scaled(pa.bottom, pa.bottom_scale, px_size, measure));
  // This assigns, while doc_box_line_open just below adds the box's extent to it, so the two
  // cannot change places.
  line->extra_before = static_cast<int16_t>(scaled(pa.top, pa.top_scale, px_size, measure));
  line->runs.align = pa.align;
  if (doc_layout_flag(hc.document)) doc_box_line_open(&hc, line, &node->style);
  // Runs before the line's range is set, because it may change the margins that
  // doc_line_close_geometry reads.
  paragraph_size(style, &hc, px_size);
  if (const char* v = style.text(46)) hc.top->para_keep = is(v, "avoid") ? 1 : 0;
  doc_line_close_geometry(&hc, line, 1);
  if (pseud && (display == kDisplayBlock || display == kDisplayInlineBlock)) return;
  // A paragraph with no room for a single character is dropped: at a size of 16 a room of 15 drops
  // it and 16 keeps it. Its entry has been pushed already, so its own end tag must still pop it.
  const int32_t room = int32_t{hc.top->measure} - hc.top->start_margin - hc.top->end_margin;
  if (px_size - 1 >= room) hc.top->p_skip_depth = 1;
}

// Closes what doc_elem_p_start opened: a paragraph that became a span goes to doc_elem_font_end,
// otherwise the last line gets its spacing, box end and keep marks before the entry is popped.
// Those steps need the paragraph's own entry and cannot move behind the pop.
void doc_elem_p_end(ZkEngineContext* ctx, void* parse_state, const char* name) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  if (hc.top->element_kind == kKindParagraphSpan) {
    doc_elem_font_end(ctx, parse_state, name);
    return;
  }
  if (hc.top->p_skip_depth != 0) {
    // A nested dropped paragraph pushed nothing; only the dropped one's own
    // end closes its entry.
    if (hc.top->p_skip_depth-- > 1) return;
  }
  if (hc.top->element_kind != kKindParagraph && hc.top->element_kind != kKindCloseParagraph) return fail(ctx);
  LineRecord* line = hc.top->line;
  if (!hc.state->lines) return fail(ctx);
  // Assigned before the box is closed, since doc_box_line_close adds its own extent on top.
  if (line) line->extra_after = static_cast<int16_t>(hc.top->para_bottom);
  if (line && hc.top->para_style && doc_layout_flag(hc.document))
    doc_box_line_close(&hc, line, &static_cast<RefNode200*>(hc.top->para_style)->style);
  if (line && hc.top->para_keep && hc.top->para_style)
    keep_lines_together(hc.state->lines, static_cast<const LineRecord*>(
                                             static_cast<RefNode200*>(hc.top->para_style)->start_line),
                        line);
  const bool has_runs = line && line->runs.items.count > 0;
  // The paragraph's last line: the finisher justifies the paragraph on it,
  // and the line-break rules move nothing across it.
  if (has_runs) line->runs.flags |= 0x8000;
  // The entry is popped first and the line finished after it, so that the next line is opened
  // under the enclosing style. A paragraph without runs finishes nothing, and its empty line, if
  // it has one, is passed on to what follows.
  if (doc_style_pop(ctx, &hc) != ZK_OK) return;
  if (has_runs && doc_line_finish_and_next(ctx, &hc, 0) != ZK_OK) return;
  // What follows the paragraph starts at the enclosing margins again.
  line_take_element(ctx, hc.top->line, hc.top->attributes);
  doc_line_close_geometry(&hc, hc.top->line, 0);
  if (hc.top->line) hc.top->line->runs.align = static_cast<uint8_t>(hc.top->para_align);
}

// Opens a span, or a paragraph when the style asks for a block or a bordered inline block. The
// font is built in a local template, attributes first and style second, and reaches the entry in
// one step near the end.
void doc_elem_font_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  const char* style_text = doc_attr_value(attributes, "style", "S");
  const bool pseud = is(doc_attr_value(attributes, "org", "O"), "pseud");
  Style style(ctx, style_text);
  if (!style.ok()) return fail(ctx);
  const uint32_t display = style.keyword(43);
  if ((display == kDisplayBlock || (display == kDisplayInlineBlock && style.has_border())) && !pseud) {
    PseudAttributes paragraph(style_text);
    // The count shows whether the paragraph pushed an entry. Inside a dropped paragraph it does
    // not, and marking the top entry then would change the kind of one that belongs to another
    // element.
    const uint32_t depth = hc.composition->styles.count;
    doc_elem_p_start(ctx, parse_state, name, paragraph.list);
    // The paragraph's entry closes with the span's end tag.
    if (doc_handler_context(ctx, parse_state, &hc) && hc.composition->styles.count > depth)
      hc.top->element_kind = kKindCloseParagraph;
    return;
  }
  if (doc_style_push_copy(ctx, &hc) != ZK_OK) return;
  // The copied entry brings along the kind of the enclosing element. Left in place, a paragraph
  // kind would send this span's end tag down the wrong path.
  hc.top->element_kind = 0;
  FontRecord f{};
  if (hc.top->font) eng_font_desc_copy(&f, hc.top->font);
  const int layout_flag = doc_layout_flag(hc.document);
  const char* size = nullptr;
  const char* base = nullptr;
  for (uint32_t i = 0; attributes && attributes[i] && attributes[i + 1]; i += 2) {
    const char* n = attributes[i];
    const char* v = attributes[i + 1];
    if (is(n, "name", "n")) {
      // A wrong value ends the reading of attributes here and in most branches below: what was
      // read before it stays, what follows is passed over, and the span still opens. A colour that
      // cannot be parsed is merely skipped.
      if (eng_font_by_name(ctx, &f, reinterpret_cast<const uint8_t*>(v), eng_strlen(v), 0,
                           hc.state->encoding) < 0)
        break;
    } else if (is(n, "size", "z")) {
      size = v;
    } else if (is(n, "base", "a")) {
      if (!is(v, "default", "d") && !is(v, "last", "l")) break;
      base = v;
    } else if (is(n, "color_space", "s")) {
      if (!is(v, "RGB", "R")) break;
    } else if (is(n, "color", "c")) {
      uint8_t rgb[3];
      if (doc_color_parse(nullptr, rgb, v)) std::memcpy(f.text_colour, rgb, 3);
    } else if (is(n, "opacity", "o")) {
      if (!is(v, "100")) break;
    } else if (is(n, "bold", "b")) {
      if (is(v, "yes", "y"))
        f.flags |= kFontBold | kFontBoldGiven;
      else if (is(v, "no", "n"))
        f.flags = static_cast<uint16_t>((f.flags & ~kFontBold) | kFontBoldGiven);
      else
        break;
    } else if (is(n, "underline", "u")) {
      if (layout_flag) continue;
      if (is(v, "yes", "y"))
        f.flags |= kFontUnderline;
      else if (is(v, "no", "n"))
        f.flags &= static_cast<uint16_t>(~kFontUnderline);
    }
  }
  if (size) {
    const int32_t n = std::atoi(size);
    // Worked out after the loop because base may come after size. In a font of size 20, "3" with
    // base "last" gives 23 and "-4" gives 16; without a base the number is the size itself.
    int32_t target = n;
    if (is(base, "default", "d"))
      target = (hc.document->style ? hc.document->style->size_code : f.size_class) + n;
    else if (is(base, "last", "l"))
      target = f.size_class + n;
    f.size_class = doc_clamp_byte(target);
  }
  // Follows the attributes, so the style wins where both set the same thing.
  apply_style_font(style, &f, layout_flag);
  if (!apply_font_family(ctx, hc.state->encoding, style.text(26), false, &f))
    return doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
  if (style.has_box() && open_inline_box(ctx, style, &hc) != ZK_OK) return;
  zkmarkup::apply_text_orientation(style, &f);
  if (const char* v = style.text(32)) {
    // Any value of this property first removes an inherited raised or lowered position, so a word
    // other than "super" and "sub" brings the text back to the normal line.
    f.flags &= static_cast<uint16_t>(~(kFontSuperscript | kFontSubscript));
    if (is(v, "super"))
      f.flags |= kFontSuperscript;
    else if (is(v, "sub"))
      f.flags |= kFontSubscript;
  }
  if (doc_style_set_font(ctx, &hc, &f) != ZK_OK) return;
  // A combined span in vertical text is a horizontal run of its own.
  if (is(style.text(49), "horizontal") && (doc_writing_index(&hc) & 0x01) == 0 && !hc.top->container)
    doc_horizontal_run_open(ctx, &hc);
}

// A span that was opened as a paragraph gets the ordinary paragraph kind back, so that
// doc_elem_p_end closes it as one of its own. Otherwise the pop hands over the group of a
// horizontal run, which is then closed into the enclosing entry.
void doc_elem_font_end(ZkEngineContext* ctx, void* parse_state, const char* name) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  if (hc.top->element_kind == kKindCloseParagraph) {
    hc.top->element_kind = kKindParagraph;
    doc_elem_p_end(ctx, parse_state, name);
    return;
  }
  ContentNode* group = nullptr;
  if (doc_style_pop_taking(ctx, &hc, NODE_GROUP, &group) != ZK_OK) return;
  doc_horizontal_run_close(ctx, &hc, group);
}

void doc_elem_br_start(ZkEngineContext* ctx, void* parse_state, const char*, const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  LineRecord* line = doc_current_line(ctx, &hc);
  if (!line) return fail(ctx);
  int mode = 0;
  // A clear value that is none of the three words drops the whole element, the break included.
  if (const char* clear = doc_attr_value(attributes, "clear", "c")) {
    if (is(clear, "left", "l"))
      mode = (line->runs.flags & 0x80) ? 0 : 1;
    else if (is(clear, "right", "r"))
      mode = (line->runs.flags & 0x40) ? 0 : 2;
    else if (is(clear, "all", "a"))
      mode = 4;
    else
      return;
  }
  int32_t width = 0;
  if (const char* w = doc_attr_value(attributes, "width", "w"); w && std::strstr(w, "em")) {
    width = doc_parse_em(w);
    // A width of zero on a line without runs asks for nothing, so no blank line comes of it.
    // Widths without "em" are not read and leave the plain break.
    if (width == 0 && line->runs.items.count == 0) return;
  }
  uint32_t allowed = 0;
  switch (mode) {
    case 0:
      allowed = (line->runs.flags & 0xC0) ? 1 : 0;
      break;
    case 1:
      allowed = (line->runs.flags & 0x80) ? 1 : 0;
      break;
    case 2:
      allowed = (line->runs.flags & 0x40) ? 1 : 0;
      break;
    default:
      allowed = 0;
      break;
  }
  if (!breaks_line(&hc, line, allowed)) return;
  line->break_width = width;
  if (mode == 0) {
    doc_line_finish_and_next(ctx, &hc, 1);
    return;
  }
  // Lines that still hold a float on the cleared side are finished and
  // passed over; the first free one (or a new one) continues.
  const int32_t side = mode == 1 ? 0x80 : mode == 2 ? 0x40 : 0xC0;
  line->break_end = 1;
  if (lay_line_finish(ctx, hc.flow, line, &line->runs, hc.state->lines,
                      static_cast<uint32_t>(doc_writing_index(&hc))) != ZK_OK)
    return fail(ctx);
  ZkPtrArray* all = hc.state->lines;
  uint32_t index = 0;
  while (index < all->count && all->items[index] != line) ++index;
  // Starts behind the finished line. With 0x80 to clear, a following line that has the bit is
  // finished and passed, and the first one without it becomes the current line, with no new line
  // made.
  for (++index; index < all->count; ++index) {
    auto* next = static_cast<LineRecord*>(all->items[index]);
    if (!(next->runs.flags & side)) {
      hc.top->line = next;
      return;
    }
    if (lay_line_finish(ctx, hc.flow, next, &next->runs, all,
                        static_cast<uint32_t>(doc_writing_index(&hc))) != ZK_OK)
      return fail(ctx);
    line = next;
  }
  hc.top->line = line;
  hc.top->line->break_end = 1;
  doc_line_finish_and_next(ctx, &hc, 1);
}

void doc_elem_br_end(ZkEngineContext*, void*, const char*) {}

void doc_elem_telop_start(ZkEngineContext* ctx, void* parse_state, const char*, const char**) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  if (doc_line_break(ctx, &hc) != ZK_OK) return;
  LineRecord* line = doc_current_line(ctx, &hc);
  if (!line) return fail(ctx);
  // A ticker beside a float with less than three characters of room
  // moves below the float.
  const int32_t room = int32_t{line->runs.measure_end} - line->runs.measure_start + 1;
  if ((line->runs.flags & 0xC0) && room < 3 * font_size(hc)) {
    const char* all[] = {"clear", "all", nullptr};
    doc_elem_br_start(ctx, parse_state, "br", all);
    // The break may have changed the current line, so the context and the line are fetched again
    // before the flag is set.
    if (!doc_handler_context(ctx, parse_state, &hc)) return;
    line = doc_current_line(ctx, &hc);
    if (!line) return fail(ctx);
  }
  line->runs.flags |= 0x02;  // a ticker line scrolls instead of wrapping
}

void doc_elem_telop_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  // Ends the scrolling line so that the text behind the ticker starts on a line without the flag.
  doc_line_break(ctx, &hc);
}

void doc_elem_page_break_start(ZkEngineContext* ctx, void* parse_state, const char*, const char**) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  LineRecord* line = doc_current_line(ctx, &hc);
  if (!line) return fail(ctx);
  // The current line and every later one of the paragraph end; the last of
  // them carries the page end.
  ZkPtrArray* all = hc.state->lines;
  uint32_t index = 0;
  while (index < all->count && all->items[index] != line) ++index;
  for (; index + 1 < all->count; ++index) {
    // Unlike a line break, a page break does not ask whether the line has runs, so an empty line
    // is ended by it as well.
    auto* each = static_cast<LineRecord*>(all->items[index]);
    each->break_end = 1;
    if (lay_line_finish(ctx, hc.flow, each, &each->runs, all,
                        static_cast<uint32_t>(doc_writing_index(&hc))) != ZK_OK)
      return fail(ctx);
  }
  // The loop stops at the last line of the array, which is left unfinished here because
  // doc_line_finish_and_next ends it. If the current line was not found in the array, it carries
  // the page end itself.
  if (index < all->count) line = static_cast<LineRecord*>(all->items[index]);
  hc.top->line = line;
  line->page_flags |= 0x80;
  doc_line_finish_and_next(ctx, &hc, 1);
}

void doc_elem_page_break_end(ZkEngineContext*, void*, const char*) {}
