// Objects of a text flow: images and playable media placed as runs of the
// current line, sized by the markup, the image itself or a style text.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/handlers.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

using zkmarkup::fail;
using zkmarkup::is;

namespace {

// Returned by object_kind when nothing matches the type. The start handler leaves quietly on it,
// for the main type and for alt_type alike, while a bad source or size is reported through fail.
constexpr int32_t kIgnored = -1;
// Set in the entry's mode_flags once an object has been placed and cleared by the end handler. An
// element that is ignored or refused returns before it is set.
constexpr uint8_t kModeObjectBit = 0x10;
constexpr int32_t kMaxExtent = 0x7FFF;

// Style property codes of the sizes and margins.
enum : uint32_t {
  kMarginTop = 17,
  kMarginBottom = 18,
  kMarginRight = 19,
  kMarginLeft = 20,
  kWidth = 35,
  kHeight = 36,
  kMaxWidth = 37,
  kMaxHeight = 38,
  kNoInlineWidth = 39,
  kNoInlineHeight = 40,
  kEpubWidth = 41,
  kEpubHeight = 42,
};

// The substring tests run first and heed case; the exact list runs after them and does not. So
// "image/PNG" is ignored while "Video/MP4" gives 13. A missing type counts as PNG, kind 0.
int32_t object_kind(const char* type) {
  if (!type) return 0;
  if (std::strstr(type, "png")) return 0;
  if (std::strstr(type, "jpeg")) return 2;
  if (std::strstr(type, "animation")) return 3;
  if (std::strstr(type, "x-ccf")) return 4;
  // The position in this list makes the kind: index 0 gives 9, "video/mp4" gives 13 and
  // "text/html" 14. Reordering it would shift the range that playable tests, which stops at 13 and
  // so leaves "text/html" a plain object.
  static const char* const kExact[] = {"video/3gpp2",    "video/3gpp",
                                       "video/x-ms-wmv", "application/x-shockwave-flash",
                                       "video/mp4",      "text/html"};
  for (int32_t i = 0; i < 6; ++i)
    if (strcasecmp(type, kExact[i]) == 0) return 9 + i;
  return kIgnored;
}

bool playable(int32_t kind) {
  return kind >= 9 && kind <= 13;
}

// Both ends matter: doc_obj_image_ref_fit refuses a size below 1, and anything above 32767 would
// not survive the casts to int16_t made for runs and references.
int32_t clamp_extent(int64_t v) {
  return v < 1 ? 1 : v > kMaxExtent ? kMaxExtent : static_cast<int32_t>(v);
}

bool is_remote(const char* src) {
  return src && (std::strncmp(src, "http://", 7) == 0 || std::strncmp(src, "https://", 8) == 0);
}

// The size of a source: the markup's when both sides are given, else a
// PNG's or JPEG's own; false when there is none.
bool measure(ZkEngineContext* ctx, const char* src, int32_t kind, bool remote, int32_t* width, int32_t* height) {
  // One missing side is enough to read the image, and then both sides come from it, so a width
  // alone does not scale the picture. Remote sources and the other kinds are not opened here, so
  // their markup must carry both sides.
  if ((*width <= 0 || *height <= 0) && (kind == 0 || kind == 2) && !remote) {
    uint8_t depth = 0, type = 0;
    const int r = kind == 0 ? obj_png_size(ctx, src, width, height, &depth, &type)
                            : obj_jpeg_size(ctx, src, width, height, &type);
    if (r != 0) return false;
  }
  return *width > 0 && *height > 0;
}

// An object run of a reference, its extents along and across the line.
int object_run(ZkEngineContext* ctx, int32_t kind, ResourceRef* ref, uint8_t placement, int32_t width,
               int32_t height, bool vertical, int32_t at, ContentNode** out) {
  // A picture 200 wide and 100 high takes 200 along the line in horizontal text, but 100 along and
  // 200 across in vertical text.
  const int32_t along = vertical ? height : width, across = vertical ? width : height;
  return lay_object_run_new(ctx, playable(kind) ? NODE_MEDIA : NODE_OBJECT, ref, placement,
                            static_cast<int16_t>(along), static_cast<int16_t>(across), at, out);
}

// The media run of an animation: the first image's reference, one frame per
// image with its display time, and the record's sound as the name the host
// plays.
int animation_run(ZkEngineContext* ctx, const ObjSlideShow& show, ResourceRef* first, uint8_t placement,
                  int32_t width, int32_t height, bool vertical, int32_t at, ContentNode** out) {
  // With at most 0x10000 images the byte count below stays within 0x40000 and cannot wrap.
  if (show.count > 0x10000) return ZK_ERR_GENERAL;
  auto* delays = static_cast<int32_t*>(eng_pool_alloc(&ctx->globals->pool, show.count * 4));
  if (!delays) return ZK_ERR_NO_MEMORY;
  for (uint32_t i = 0; i < show.count; ++i) delays[i] = show.slides[i].time_ms;
  const int32_t along = vertical ? height : width, across = vertical ? width : height;
  int r = lay_animation_run_new(ctx, first, placement, static_cast<int16_t>(along), static_cast<int16_t>(across), at,
                                delays, static_cast<int32_t>(show.count), out);
  eng_pool_free(&ctx->globals->pool, delays);
  if (r == ZK_OK && show.sound_file) {
    auto* media = reinterpret_cast<MediaNode*>(*out);
    if (media->name.step <= 0) r = eng_bytebuf_init(ctx, &media->name, 0, 16);
    if (r == ZK_OK) r = eng_bytebuf_append_str(ctx, &media->name, show.sound_file);
    // A run that could not take its sound name is not handed out. Clearing *out matters because
    // doc_elem_object_start frees whatever run it still holds after an error, and would otherwise
    // free this one twice.
    if (r != ZK_OK) {
      doc_node_free(ctx, *out);
      *out = nullptr;
    }
  }
  return r;
}

// Ends the style's current line (when it has runs) and opens the next one.
int next_line(ZkEngineContext* ctx, const MarkupHandlerContext& hc, uint32_t writing) {
  StyleState* s = hc.top;
  // An open line without runs already serves as the next line, so two calls in a row add no blank
  // line. With no line at all there is nothing to finish and one is simply appended.
  if (s->line && s->line->runs.items.count == 0) return ZK_OK;
  if (s->line && lay_line_finish(ctx, hc.flow, s->line, &s->line->runs, hc.state->lines, writing) != ZK_OK)
    return ZK_ERR_GENERAL;
  LineRecord* made = nullptr;
  return lay_line_new_append(ctx, &made, hc.state->lines, s->line_counter + 1, s) == ZK_OK && s->line
             ? ZK_OK
             : ZK_ERR_GENERAL;
}

void note_text(LineRecord* line, const ContentNode* run) {
  if (run->start < 0) return;
  if (line->text_first < 0 || run->start < line->text_first) line->text_first = run->start;
  // Both ends are inclusive, and a run of length 0 still counts as one position: start 40 with
  // length 5 ends at 44, with length 0 at 40. Runs with a negative start have no place in the text
  // and were left out above.
  line->text_last = std::max<int32_t>(line->text_last, run->start + std::max(run->length, 1) - 1);
}

// An on_edge object: a line of its own, marked 0x520.
int place_on_edge(ZkEngineContext* ctx, const MarkupHandlerContext& hc, ContentNode* run, uint32_t writing) {
  if (next_line(ctx, hc, writing) != ZK_OK) return ZK_ERR_GENERAL;
  if (lay_run_place(ctx, hc.flow, hc.state->lines, hc.top, run, writing) != ZK_OK || !hc.top->line)
    return ZK_ERR_GENERAL;
  hc.top->line->runs.flags |= 0x520;
  // What follows starts the next line.
  return next_line(ctx, hc, writing);
}

// A left or right float goes to the start or the end of the first line
// with room for it, from the current line on; a right one shortens that
// line's free extent by its own extent and one more.
int place_float(ZkEngineContext* ctx, const MarkupHandlerContext& hc, ContentNode* run, uint32_t writing) {
  StyleState* s = hc.top;
  if (!s->line) {
    LineRecord* made = nullptr;
    if (lay_line_new_append(ctx, &made, hc.state->lines, s->line_counter + 1, s) != ZK_OK || !s->line)
      return ZK_ERR_GENERAL;
  }
  const RunList& now = s->line->runs;
  // A line that already holds runs must have room for the float's whole extent. With the pen at
  // 100 and measure_end 148, an extent of 49 ends on 148 and stays, while 50 ends on 149 and opens
  // the next line. An empty line takes the float whatever its size.
  if (now.items.count != 0 && int64_t{now.pen} + run->inline_extent - 1 > now.measure_end &&
      next_line(ctx, hc, writing) != ZK_OK)
    return ZK_ERR_GENERAL;
  // Read again here because next_line may have replaced s->line; the reference taken above still
  // names the earlier line's list.
  LineRecord* line = s->line;
  RunList& list = line->runs;
  const bool right = (reinterpret_cast<ObjectNode*>(run)->placement & 0x02) != 0;
  if (doc_runlist_insert_node(ctx, &list, run, right ? list.items.count : 0) != ZK_OK) return ZK_ERR_GENERAL;
  // The run was inserted straight into the list and not through lay_run_place, so the object
  // count, the text range and the object flags are brought up to date here.
  list.object_count += lay_node_count_objects(run);
  note_text(line, run);
  if (lay_line_update_object_flags(line) != ZK_OK) return ZK_ERR_GENERAL;
  if (right) {
    // With measure_end at 299 and a float of 100 the line now ends at 198. The result is held at
    // measure_start, so a float wider than the line leaves no negative range.
    const int64_t end = int64_t{list.measure_end} - run->inline_extent - 1;
    list.measure_end = static_cast<int16_t>(std::max<int64_t>(end, list.measure_start));
  }
  return ZK_OK;
}

int32_t decimal(const char* text) {
  if (!text) return 0;
  int64_t v = 0;
  // Reading stops at the first character that is not a digit, so "12px" gives 12 and "-5" gives 0,
  // which later counts as not given. Returning at the cap inside the loop keeps a long digit
  // string from overflowing v.
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p)
    if ((v = v * 10 + (*p - '0')) > kMaxExtent) return kMaxExtent;
  return static_cast<int32_t>(v);
}

bool is_auto(const zkmarkup::Style& style, uint32_t code) {
  const char* t = style.text(code);
  return t && std::strcmp(t, "auto") == 0;
}

// A length of the style: 1 with its pixels, 0 when absent, -1 when negative.
int read_length(const zkmarkup::Style& style, uint32_t code, bool along, const ObjStyleContext& c,
                int64_t* out) {
  StyleProperty* p = style.find(code);
  // Values whose code lies outside the 0x1000 group, keywords for instance, count as absent and
  // not as errors. A negative number is different: it makes doc_obj_style_size fail as a whole.
  if (!p || (p->value_code & 0xF000) != 0x1000) return 0;
  if (p->number < 0) return -1;
  int16_t px = 0;
  const int r = along ? doc_style_length_inline(p, c.inline_extent, c.font_size, c.dpi, &px)
                      : doc_style_length_block(p, c.block_extent, c.font_size, c.dpi, &px);
  if (r != ZK_OK) return -1;
  *out = px;
  return 1;
}

}  // namespace

// Settles the size in a fixed order: the style's lengths, an alternative pair in their place, the
// missing side from the ratio of the given width and height, and then the maxima. The outputs are
// written at the very end, so a failure leaves the caller's values alone.
int doc_obj_style_size(ZkEngineContext* ctx, const char* style_text, int32_t width, int32_t height,
                       const ObjStyleContext* c, int32_t* out_width, int32_t* out_height,
                       uint8_t* out_centre_across, uint8_t* out_centre_paragraph) {
  if (!ctx || !c || !out_width || !out_height || width <= 0 || height <= 0) return ZK_ERR_GENERAL;
  zkmarkup::Style style(ctx, style_text);
  if (!style.ok()) return ZK_ERR_GENERAL;
  int64_t w = 0, h = 0, max_w = 0, max_h = 0, pw = 0, ph = 0;
  const int has_w = read_length(style, kWidth, true, *c, &w),
            has_h = read_length(style, kHeight, false, *c, &h);
  int has_mw = read_length(style, kMaxWidth, true, *c, &max_w);
  int has_mh = read_length(style, kMaxHeight, false, *c, &max_h);
  if (has_w < 0 || has_h < 0 || has_mw < 0 || has_mh < 0) return ZK_ERR_GENERAL;
  // The two alternative width/height pairs replace the plain ones and the
  // maxima, the first pair over the second.
  for (const auto& pair : {std::pair{kNoInlineWidth, kNoInlineHeight}, std::pair{kEpubWidth, kEpubHeight}}) {
    const int a = read_length(style, pair.first, true, *c, &pw),
              b = read_length(style, pair.second, false, *c, &ph);
    if (a < 0 || b < 0) return ZK_ERR_GENERAL;
    if (a || b) {
      // The side a pair lacks becomes 0 and does not fall back to the plain property, so the ratio
      // step below works it out. A pair with neither side leaves the plain values in force.
      w = a ? pw : 0;
      h = b ? ph : 0;
      has_mw = has_mh = 0;
      break;
    }
  }
  uint8_t across = 0, paragraph = 0;
  const bool vertical_centre = is_auto(style, kMarginTop) && is_auto(style, kMarginBottom);
  const bool inline_centre = is_auto(style, kMarginLeft) && is_auto(style, kMarginRight);
  const bool block_type = c->style_type == 1 || c->style_type == 3;
  // The margins that lie along the line decide the first result: top and bottom in vertical text,
  // left and right in horizontal text. The other two give the paragraph result, which style types
  // 1 and 3 do not get.
  if (c->vertical) {
    across = vertical_centre;
    paragraph = inline_centre && !block_type;
  } else {
    paragraph = vertical_centre && !block_type;
    across = inline_centre;
  }
  if (w <= 0 && h <= 0) {
    w = width;
    h = height;
  } else if (h <= 0) {
    // A 400 by 300 picture with a style width of 200 becomes 150 high. A length of 0 is treated
    // like a missing one.
    h = w * height / width;
  } else if (w <= 0) {
    w = h * width / height;
  }
  if (has_mw && !has_mh && w > max_w) {
    h = w ? h * max_w / w : h;
    w = max_w;
  } else if (has_mh && !has_mw && h > max_h) {
    w = h ? w * max_h / h : w;
    h = max_h;
  } else if (has_mw && has_mh && (w > max_w || h > max_h)) {
    // With both maxima one factor in thousandths scales both sides, so the ratio holds. For 200 by
    // 150 within 100 by 100 the factors are 500 and 666; the smaller gives 100 by 75.
    const int64_t rw = w ? max_w * 1000 / w : 1000, rh = h ? max_h * 1000 / h : 1000;
    const int64_t r = rw < rh ? rw : rh;
    w = w * r / 1000;
    h = h * r / 1000;
  }
  *out_width = clamp_extent(w);
  *out_height = clamp_extent(h);
  if (out_centre_across) *out_centre_across = across;
  if (out_centre_paragraph) *out_centre_paragraph = paragraph;
  return ZK_OK;
}

// Checks the attributes, finds the size, lets the style and then doc_obj_image_ref_fit change it,
// builds the run and places it by position or align. Unknown types, align words and positions drop
// the element without a word; bad sources, sizes, start or loop values are reported as failures.
// Later steps rely on width and height being positive.
void doc_elem_object_start(ZkEngineContext* ctx, void* parse_state, const char*, const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  int32_t kind = object_kind(doc_attr_value(attributes, "type", "t"));
  const char* alt_type = doc_attr_value(attributes, "alt_type", "y");
  if (kind == kIgnored || (alt_type && object_kind(alt_type) == kIgnored)) return;
  const char* src = doc_attr_value(attributes, "src", "s");
  const char* align_text = doc_attr_value(attributes, "align", "a");
  const int vertical = (doc_writing_index(&hc) & 1) == 0;
  int32_t align = vertical ? 2 : 3;
  if (align_text) {
    static const char* const kAlign[][2] = {
        {"top", "t"}, {"middle", "m"}, {"bottom", "b"}, {"left", "l"}, {"right", "r"}};
    align = 0;
    for (int32_t i = 0; i < 5 && !align; ++i)
      if (is(align_text, kAlign[i][0], kAlign[i][1])) align = i + 1;
    if (!align) return;
  }
  const char* position = doc_attr_value(attributes, "position", "p");
  if (position && !is(position, "on_edge", "o")) return;
  const char* start = doc_attr_value(attributes, "start", "h");
  const char* loop = doc_attr_value(attributes, "loop", "l");
  if ((start && !is(start, "auto", "a") && !is(start, "event", "e")) ||
      (loop && std::strcmp(loop, "1") != 0)) {
    fail(ctx);
    return;
  }
  const bool remote = src && (std::strncmp(src, "http://", 7) == 0 || std::strncmp(src, "https://", 8) == 0);
  // A local source has to pass the book's name check. An animation must be local, because its
  // record is read right here.
  if (!src || (!remote && eng_book_name_check(src) != ZK_OK) || (kind == 3 && remote)) {
    fail(ctx);
    return;
  }
  // An animation's source is its sound-and-image record: the first image
  // is what the run shows and gives the size, each image its display time.
  ObjSlideShow show{};
  // Clears the record on each of the many returns below. It has to last until the function ends,
  // since for an animation src points at a name inside it.
  struct ShowGuard {
    ZkEngineContext* ctx;
    ObjSlideShow* show;
    ~ShowGuard() { obj_slide_show_clear(ctx, show); }
  } show_guard{ctx, &show};
  if (kind == 3) {
    if (obj_read_sound_slides(ctx, src, &show) != ZK_OK || show.count == 0 || !show.slides[0].name) {
      fail(ctx);
      return;
    }
    src = show.slides[0].name;
    kind = show.slides[0].kind;
  }
  // The kind has by now been replaced by that of the first image, so the count is what still tells
  // an animation apart. Its size attributes are passed over, and measure reads the size from the
  // image, which therefore has to be of kind 0 or 2.
  const bool animation = show.count > 0;
  int32_t width = animation ? 0 : decimal(doc_attr_value(attributes, "e", nullptr));
  int32_t height = animation ? 0 : decimal(doc_attr_value(attributes, "d", nullptr));
  if (!measure(ctx, src, kind, remote, &width, &height)) {
    fail(ctx);
    return;
  }
  const char* alt_src = doc_attr_value(attributes, "alt_src", "r");
  const int32_t alt_kind = object_kind(alt_type);
  int32_t alt_width = decimal(doc_attr_value(attributes, "g", nullptr));
  int32_t alt_height = decimal(doc_attr_value(attributes, "f", nullptr));
  if (alt_src) {
    const bool alt_remote = is_remote(alt_src);
    if ((!alt_remote && eng_book_name_check(alt_src) != ZK_OK) ||
        !measure(ctx, alt_src, alt_kind, alt_remote, &alt_width, &alt_height)) {
      fail(ctx);
      return;
    }
  }
  uint8_t across = 0, paragraph = 0;
  if (const char* style = doc_attr_value(attributes, "style", "S")) {
    const ObjStyleContext c{hc.item ? hc.item->width : 0,
                            hc.item ? hc.item->height : 0,
                            hc.top->font && hc.top->font->size_class ? hc.top->font->size_class : 16,
                            72,
                            vertical,
                            hc.top->element_kind};
    // Width and height go in by value and come back through the same variables, so the fit below
    // starts from the styled size.
    if (doc_obj_style_size(ctx, style, width, height, &c, &width, &height, &across, &paragraph) != ZK_OK) {
      fail(ctx);
      return;
    }
  }
  ResourceRef* ref = nullptr;
  int r = doc_obj_image_ref_fit(ctx, &hc, src, static_cast<uint8_t>(kind), &width, &height, &ref);
  if (r != ZK_OK || !ref) {
    doc_markup_fail(ctx, r == ZK_OK ? ZK_ERR_GENERAL : r);
    return;
  }
  static const uint8_t kPlacement[] = {0, 4, 8, 16, 1, 2};
  // An on_edge object gets the placement of "middle" whatever its align says; otherwise align, 0
  // to 5, picks the entry.
  const uint8_t placement = position ? 8 : kPlacement[align];
  const int64_t at = int64_t{hc.state->base_position} +
                     (hc.state->parser ? eng_markup_event_offset(ctx, hc.state->parser) : 0);
  ContentNode* run = nullptr;
  // The position is summed in 64 bits because the base and the parser's offset together may pass
  // what a run's 32-bit start can hold.
  if (at > INT32_MAX) {
    r = ZK_ERR_GENERAL;
  } else if (animation) {
    r = animation_run(ctx, show, ref, placement, width, height, vertical, static_cast<int32_t>(at), &run);
  } else {
    r = object_run(ctx, kind, ref, placement, width, height, vertical, static_cast<int32_t>(at), &run);
  }
  lay_resource_release(ctx, &hc.document->resources, ref);
  if (r == ZK_OK && alt_src) {
    // The second source goes with the run as an unplaced run of its own.
    ResourceRef* alt_ref = nullptr;
    ContentNode* alt = nullptr;
    r = doc_obj_image_ref_fit(ctx, &hc, alt_src, static_cast<uint8_t>(alt_kind), &alt_width, &alt_height, &alt_ref);
    if (r == ZK_OK && alt_ref)
      r = object_run(ctx, alt_kind, alt_ref, 0, alt_width, alt_height, vertical, -1, &alt);
    else if (r == ZK_OK)
      r = ZK_ERR_GENERAL;
    if (alt_ref) lay_resource_release(ctx, &hc.document->resources, alt_ref);
    // The second run is attached only after it was made in full; an error on the way leaves the
    // first run to be freed below.
    if (r == ZK_OK) reinterpret_cast<ObjectNode*>(run)->pointer_b = alt;
  }
  if (r == ZK_OK) reinterpret_cast<ObjectNode*>(run)->centred = across;
  if (r == ZK_OK && playable(kind) && start && is(start, "auto", "a")) {
    // Started by itself once shown; the paragraph owns it.
    run->word_d = 1;
    run->owner = hc.top->owner;
  }
  const uint32_t writing = static_cast<uint32_t>(doc_writing_index(&hc));
  if (r == ZK_OK) {
    // Position wins over align. Align 1 to 3 (top, middle, bottom) stays in the text with flag
    // 0x200, 0x400 or 0x800; 4 and 5 are the left and right floats.
    if (position)
      r = place_on_edge(ctx, hc, run, writing);
    else if (align <= 3)
      r = doc_obj_place_vertical(ctx, &hc, run, 0x100u << align);
    else
      r = place_float(ctx, hc, run, writing);
    if (r != ZK_OK) doc_node_free(ctx, run);
  } else if (run) {
    doc_node_free(ctx, run);
    run = nullptr;
  }
  if (r != ZK_OK || !run) {
    doc_markup_fail(ctx, r == ZK_OK ? ZK_ERR_GENERAL : r);
    return;
  }
  hc.top->mode_flags |= kModeObjectBit;
}

// Places an image or media run within the text; the callers pass the alignment as a flag. Inside a
// matching container entry the run is closed into it as a child and the function returns early, so
// neither the run's nor the line's flags are set there.
int doc_obj_place_vertical(ZkEngineContext* ctx, const MarkupHandlerContext* hc, ContentNode* run, uint32_t flags) {
  if (!ctx || !hc || !hc->top || !run || (run->kind != NODE_OBJECT && run->kind != NODE_MEDIA)) return ZK_ERR_GENERAL;
  StyleState* s = hc->top;
  const uint32_t writing = static_cast<uint32_t>(doc_writing_index(hc));
  const bool vertical = (writing & 0x01) == 0;
  const uint8_t type = s->entry_flags;
  // A block entry (ruby base, stacked or a vertical member) holds it as a child.
  if (s->container && ((type & (0x01 | 0x08)) || ((type & 0x02) && vertical)))
    return lay_node_close_child(ctx, run, s, 0, writing);
  // 0x200 is the "top" alignment from doc_elem_object_start. The shift is cleared before the run
  // is placed, whereas the run's flags are overwritten after it.
  if (flags & 0x200) run->baseline_shift = 0;
  if (lay_run_place(ctx, hc->flow, hc->state->lines, s, run, writing) != ZK_OK || !s->line) return ZK_ERR_GENERAL;
  run->flags = static_cast<int32_t>(flags | 0x100);
  s->line->runs.flags |= 0x04;
  return ZK_OK;
}

// Scales by the region table or else by the document's zoom, then fits the result to the page in
// layout mode 2 or to the design size in mode 1. On success the caller owns a reference it must
// release and finds the final size in io_width and io_height; on failure *out is null once given.
int doc_obj_image_ref_fit(ZkEngineContext* ctx, const MarkupHandlerContext* hc, const char* name, uint8_t kind,
                          int32_t* io_width, int32_t* io_height, ResourceRef** out) {
  if (out) *out = nullptr;
  if (!ctx || !hc || !hc->document || !name || !io_width || !io_height || !out || *io_width <= 0 || *io_height <= 0)
    return ZK_ERR_GENERAL;
  DocumentRecord* d = hc->document;
  int64_t w = *io_width, h = *io_height;
  const auto* table = hc->flow && (hc->flow->header.kind_flags & 1)
                          ? static_cast<const RegionTable*>(hc->flow->region_table)
                          : nullptr;
  if (table && table->image_scale.num > 0 && table->image_scale.den > 0 &&
      table->image_scale.num != table->image_scale.den) {
    const int64_t n = table->image_scale.num, q = table->image_scale.den;
    // Adding half the denominator rounds to nearest: at a scale of 3/2 a width of 101 becomes 304
    // / 2 = 152. The zoom branch below cuts the fraction off instead and holds each side at 1.
    w = (n * w + q / 2) / q;
    h = (n * h + q / 2) / q;
  } else if (!table && d->display_permille != 0 && d->display_permille != 1000) {
    // A flow without regions shows its pictures at the document's zoom.
    w = std::max<int64_t>(1, w * d->display_permille / 1000);
    h = std::max<int64_t>(1, h * d->display_permille / 1000);
  }
  w = clamp_extent(w);
  h = clamp_extent(h);
  const int32_t mode = d->style ? d->style->layout_mode : 0;
  if (mode == 2 && hc->item && hc->item->width > 0 && hc->item->height > 0) {
    // The page less the line margins, which run along the line.
    const bool vertical = (doc_writing_index(hc) & 0x01) == 0;
    const int64_t margins = int64_t{hc->top ? hc->top->start_margin : 0} + (hc->top ? hc->top->end_margin : 0);
    int64_t aw = hc->item->width, ah = hc->item->height;
    (vertical ? ah : aw) -= margins > 0 ? margins : 0;
    // This shrinks and does not enlarge. With 500 by 800 available, 1000 by 400 becomes 500 by
    // 200. For 1000 by 2000 the width would give a height of 1000, so the height decides and the
    // result is 400 by 800.
    if (aw > 0 && ah > 0 && (w > aw || h > ah)) {
      // The smaller of the two ratios.
      int64_t nw = aw, nh = h * aw / w;
      if (nh > ah) {
        nh = ah;
        nw = w * ah / h;
      }
      w = clamp_extent(nw);
      h = clamp_extent(nh);
    }
  } else if (mode == 1 && d->design_width > 0 && d->design_height > 0) {
    const int32_t in[2] = {static_cast<int32_t>(w), static_cast<int32_t>(h)};
    int32_t fitted[2] = {0, 0};
    // When no fit can be worked out the size found so far is kept, and the reference is still
    // made.
    if (lay_doc_fit_size(d, in, 0, fitted) == ZK_OK) {
      w = clamp_extent(fitted[0]);
      h = clamp_extent(fitted[1]);
    }
  }
  *out = lay_imageref_create(ctx, &d->resources, name, kind, static_cast<int16_t>(w), static_cast<int16_t>(h), 0, 0,
                             0);
  if (!*out) return ZK_ERR_NO_MEMORY;
  *io_width = static_cast<int32_t>(w);
  *io_height = static_cast<int32_t>(h);
  return ZK_OK;
}

void doc_elem_object_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  hc.top->mode_flags &= static_cast<uint8_t>(~kModeObjectBit);
}

// Makes a reference with both extents 0, as used for the background image. Null stands for a
// refused name as well as for a failed creation, so the caller cannot tell them apart.
ResourceRef* doc_obj_image_ref_plain(ZkEngineContext* ctx, DocumentRecord* document, const char* name,
                                     uint8_t kind) {
  if (!ctx || !document || !name || eng_book_name_check(name) != ZK_OK) return nullptr;
  return lay_imageref_create(ctx, &document->resources, name, kind, 0, 0, 0, 0, 0);
}

void doc_elem_text_default_background_start(ZkEngineContext* ctx, void* parse_state, const char*,
                                            const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  const char* space = doc_attr_value(attributes, "color_space", "S");
  const char* opacity = doc_attr_value(attributes, "opacity", "o");
  if ((space && !is(space, "RGB", "R")) || (opacity && std::strcmp(opacity, "100") != 0)) {
    fail(ctx);
    return;
  }
  // Only the flow's first colour and first image count.
  uint8_t rgb[3] = {};
  const char* colour = doc_attr_value(attributes, "color", "c");
  // A colour that cannot be parsed is skipped without a failure and leaves the way open for a
  // later one.
  if (colour && !hc.flow->has_background_rgb && doc_color_parse(nullptr, rgb, colour) == 1) {
    std::memcpy(hc.flow->background_rgb, rgb, 3);
    hc.flow->has_background_rgb = 1;
  }
  const char* type = doc_attr_value(attributes, "type", "t");
  int32_t kind = 0;
  if (type) {
    kind = std::strstr(type, "png")     ? 0
           : std::strstr(type, "jpeg")  ? 2
           : std::strstr(type, "x-ccf") ? 4
                                        : kIgnored;
    if (kind == kIgnored) return;
  }
  const char* src = doc_attr_value(attributes, "src", "s");
  // The image is kept on the document, unlike the colour, which belongs to the flow. One that is
  // already there is not replaced.
  if (!src || !*src || hc.document->background_resource) return;
  hc.document->background_resource =
      doc_obj_image_ref_plain(ctx, hc.document, src, static_cast<uint8_t>(kind));
  if (!hc.document->background_resource) fail(ctx);
}

void doc_elem_text_default_background_end(ZkEngineContext*, void*, const char*) {}

// The first music of a flow stays. The loop value is checked before that test, so a wrong one is
// reported even when the element would have been passed over.
void doc_elem_text_default_background_music_start(ZkEngineContext* ctx, void* parse_state, const char*,
                                                  const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  const char* loop = doc_attr_value(attributes, "loop", "l");
  if (loop && !is(loop, "yes", "y") && !is(loop, "no", "n")) {
    fail(ctx);
    return;
  }
  const char* src = doc_attr_value(attributes, "src", "s");
  if (hc.flow->music_source || !src || !*src) return;
  if (eng_book_name_check(src) != ZK_OK) {
    fail(ctx);
    return;
  }
  const char* type = doc_attr_value(attributes, "type", "t");
  // Kind 0 covers a missing type and one not listed here; neither stops the music from being
  // recorded.
  uint8_t kind = 0;
  if (type && strcasecmp(type, "audio/mp3") == 0)
    kind = 1;
  else if (type && strcasecmp(type, "audio/3gpp2") == 0)
    kind = 2;
  else if (type && strcasecmp(type, "audio/mp4") == 0)
    kind = 4;
  // The flow keeps its own copy of the name. Kind and loop follow once the copy exists, so a
  // failed allocation leaves the flow without half a record.
  hc.flow->music_source = eng_strdup(ctx, src);
  if (!hc.flow->music_source) {
    doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
    return;
  }
  hc.flow->music_kind = kind;
  hc.flow->music_loop = loop && is(loop, "yes", "y") ? 1 : 0;
}

void doc_elem_text_default_background_music_end(ZkEngineContext*, void*, const char*) {}
