// Lengths and colours of attributes, and paragraphs and lines.
#pragma once

#include <cstdint>

#include "engine/markup/mk_60_text_parse.h"
#include "engine/zkengine.h"

// ------------------------------------------------ lengths and colours

// An em length in thousandths: blanks, an optional "-", up to five digits
// and up to three decimals; an integer part above 4096 reads 4096.
int32_t doc_parse_em(const char* text);
// A parsed style length in pixels along (inline) or across (block) the
// line, in 64-bit arithmetic and clamped to 16 bits: extent is what a
// percentage is of, font_size what an em is, dpi the resolution. 0 or -255
// for a negative value or a missing property.
int doc_style_length_inline(const StyleProperty* property, int32_t extent, int32_t font_size, int32_t dpi,
                            int16_t* out);
int doc_style_length_block(const StyleProperty* property, int32_t extent, int32_t font_size, int32_t dpi,
                           int16_t* out);
// A signed 16-bit value clamped to 0..255.
uint8_t doc_clamp_byte(int32_t value);
// A size relative to another: size x percent (in thousandths) / 100,
// at most 4096; 0 for a size or percentage not above 0.
int32_t doc_font_size_relative(int32_t size, int64_t percent);
// A font-size property as a size: percent and em of the current size,
// absolute units in pixels at dpi. The current size stays on -255.
int doc_font_size_from_style(const StyleProperty* property, int32_t current, int32_t dpi, int32_t* out);
// The index of the largest size not above value in an ascending table,
// or the next one when value is nearer to it; -1 for no table.
int32_t doc_font_size_select(const int32_t* sizes, int32_t count, int32_t value);
// A line-height property as the line finisher's rule: mode 2 percent and
// mode 3 em (per mille), modes 4 px, 6 cm, 7 mm, 8 in, 9 pt (a fixed
// height in pixels). -255 for another unit.
int doc_line_height_from_style(const StyleProperty* property, int32_t font_size, int32_t dpi, uint8_t* mode,
                               int16_t* per_mille, int16_t* fixed);
// The emphasis mark of a text-emphasis style onto an entry (open or
// filled dot, circle, double-circle, triangle, sesame; 0 none or unknown)
// and its colour when one is given.
void doc_emphasis_from_style(const StyleProperty* style, const StyleProperty* colour, StyleState* entry);
// The value code of a margin given as "auto".
inline constexpr uint32_t kStyleMarginAuto = 0x2B01;
// A text body's start and end margins in pixels (percent of extent);
// out_auto gets bit 0 / bit 1 for an auto start / end margin.
int doc_text_body_margins(const StyleProperty* start, const StyleProperty* end, int32_t extent, int32_t font_size,
                          int16_t* out_start, int16_t* out_end, uint8_t* out_auto);
// A width or height limit below the room the margins leave widens them:
// half each when both are auto, else the auto one, else the end.
int doc_text_body_limits(const StyleProperty* limit, int32_t extent, int32_t font_size, uint8_t auto_sides,
                         int16_t* start, int16_t* end);

// The colour-name table in order (84 names), for the drawing's indexed reads.
struct DocColourName {
  const char* name;
  uint8_t rgb[3];
};
extern const DocColourName kDocColourNames[84];

// A horizontal rule: its length along the line, its thickness across it
// and its alignment as a line's code (1 start, 2 centre, 3 end).
struct HrRule {
  int32_t length;
  int32_t thickness;
  uint8_t align;
  // The rule's image: its kind by type (0 PNG, 2 JPEG, -1 no usable
  // type) and the sources for horizontal and vertical text (null none).
  int32_t image_kind;
  const char* h_src;
  const char* v_src;
};
// The rule of an hr element from its size, length, align, type and image
// attributes, the font size and the line's free extent: 1 and the rule,
// or 0 when a size not in em leaves no rule.
int doc_hr_rule(const char* const* attributes, int32_t font_size, int32_t free_extent, HrRule* out);

// ------------------------------------------------ paragraphs and lines

// The paragraph attributes of a p element: space before and after and the
// first-line indent in thousandths with their scale (1000 em, 100000
// percent), and the alignment code (0 start, 1 left, 2 centre, 3 right, 4-7
// justified; left, centre and right only with the document's layout flag).
struct ParagraphAttributes {
  int32_t top;
  int32_t top_scale;
  int32_t bottom;
  int32_t bottom_scale;
  int32_t indent;
  int32_t indent_scale;
  uint8_t align;
};
// 0, or -255 for a wrong unit or an unknown alignment.
int doc_paragraph_attributes(const char* const* attributes, int layout_flag, ParagraphAttributes* out);
// A line break without attributes: the current line, when it holds runs
// or follows a broken line, is marked as ended by a break and finished,
// and a new line begun. 0, or -255 stored.
int doc_line_break(ZkEngineContext* ctx, MarkupHandlerContext* hc);
// The top style's current line, begun when it has none (null on failure).
LineRecord* doc_current_line(ZkEngineContext* ctx, MarkupHandlerContext* hc);
// Finishes the top style's current line and begins the next one.
int doc_line_finish_and_next(ZkEngineContext* ctx, MarkupHandlerContext* hc, int mark_break);
// Line geometry from the top entry: a line without runs yet starts at the
// entry's start margin (plus the first-line indent for a paragraph's
// first line), never before 0, and ends before its end margin.
void doc_line_close_geometry(MarkupHandlerContext* hc, LineRecord* line, int first_of_paragraph);
// A paragraph box in box mode: the margin, border and padding of each
// side of the paragraph's attribute node. The opening line takes the
// block-start extent before it and insets the entry by the inline ones;
// the closing line takes the block-end extent after it. Both record the
// box's inline start and end. 1 when the box has any extent.
struct BoxStyle;
struct BoxExtents {
  int32_t before;
  int32_t after;
  int32_t start;
  int32_t end;
};
BoxExtents doc_box_extents(const BoxStyle* box);
int doc_box_line_open(MarkupHandlerContext* hc, LineRecord* line, const BoxStyle* box);
int doc_box_line_close(MarkupHandlerContext* hc, LineRecord* line, const BoxStyle* box);
// A horizontal run in a vertical flow (yoko, a combined span): the top
// entry's text goes into a group of its own, its characters upright side
// by side across the line; closed, the group is placed in the line as one
// unit and the line marked 0x20. Open and close answer 0, or -255 stored.
int doc_horizontal_run_open(ZkEngineContext* ctx, MarkupHandlerContext* hc);
int doc_horizontal_run_close(ZkEngineContext* ctx, MarkupHandlerContext* hc, ContentNode* group);
// Gives the top entry a font made from the template (one reference of its
// own; the old one dropped). 0, or -255 stored.
int doc_style_set_font(ZkEngineContext* ctx, MarkupHandlerContext* hc, const FontRecord* font);
// The document's layout flag (left, centre and right alignment, no
// underline): set when it lays out boxes (layout mode 2).
int doc_layout_flag(const DocumentRecord* document);
// The writing-direction index of the flow (bit 0: horizontal).
int32_t doc_writing_index(const MarkupHandlerContext* hc);

// External-character glyphs of the book's own source and of named sources:
// non-zero when found (size), a bitmap or null.
int doc_glyph_size_book(ZkEngineContext* ctx, const char* source, int32_t size, uint32_t code, int16_t* out_w,
                        int16_t* out_h, int horizontal);
int doc_glyph_size_named(ZkEngineContext* ctx, const char* source, int32_t size, uint32_t code, int16_t* out_w,
                         int16_t* out_h, int horizontal);
BlendBuffer* doc_glyph_bitmap_book(ZkEngineContext* ctx, const char* source, int32_t size, uint32_t code,
                                   int horizontal);
BlendBuffer* doc_glyph_bitmap_named(ZkEngineContext* ctx, const char* source, int32_t size, uint32_t code,
                                    int horizontal);
