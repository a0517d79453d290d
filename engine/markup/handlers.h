// What the element handlers of the markup layer share: exact value
// compares and the parsed style attribute of an element.
#pragma once

#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace zkmarkup {

// The value equals one of the two spellings (long name, short code).
inline bool is(const char* value, const char* a, const char* b = nullptr) {
  return value && ((a && std::strcmp(value, a) == 0) || (b && std::strcmp(value, b) == 0));
}

inline void fail(ZkEngineContext* ctx) {
  doc_markup_fail(ctx, ZK_ERR_GENERAL);
}

// The parser's place in the section, as the positions of runs and lines.
inline int32_t source_position(ZkEngineContext* ctx, const MarkupHandlerContext& hc) {
  const int64_t at = int64_t{hc.state->base_position} +
                     (hc.state->parser ? eng_markup_event_offset(ctx, hc.state->parser) : 0);
  return at > INT32_MAX ? INT32_MAX : static_cast<int32_t>(at);
}

// A parsed style attribute, freed with the holder. Unreadable declarations
// are skipped by the parser; only a missing list or an exhausted pool
// leave it not ok.
class Style {
 public:
  Style(ZkEngineContext* ctx, const char* text) : ctx_(ctx) {
    if (bvf_style_list_init(ctx_, &list_) != ZK_OK) return;
    ok_ = !text || bvf_style_parse(ctx_, &list_, text) == ZK_OK;
  }
  ~Style() { bvf_style_list_free(ctx_, &list_); }
  Style(const Style&) = delete;
  Style& operator=(const Style&) = delete;

  bool ok() const { return ok_; }
  StyleProperty* find(uint32_t code) const {
    StyleProperty* p = nullptr;
    return bvf_style_list_find(&list_, code, &p) == ZK_OK ? p : nullptr;
  }
  uint32_t keyword(uint32_t code) const {
    StyleProperty* p = find(code);
    return p ? p->value_code : 0;
  }
  const char* text(uint32_t code) const {
    StyleProperty* p = find(code);
    return p ? p->text : nullptr;
  }
  bool has_border() const { return find(1) || find(2) || find(4) || find(3); }
  // Any border, padding, background or radius.
  bool has_box() const {
    for (uint32_t code = 1; code <= 25; ++code)
      if ((code < 17 || code > 20) && find(code)) return true;
    return false;
  }

 private:
  ZkEngineContext* ctx_;
  StylePropertyList list_{};
  bool ok_ = false;
};

// The span's inline box of a style: a chain node of its own on the top
// entry, chained to the enclosing one. 0, or the failure stored.
int inline_box_open(ZkEngineContext* ctx, const Style& style, MarkupHandlerContext* hc);

// A font-size property as a size step of the current size (absolute
// units at 72 dpi).
inline int32_t font_size_from(const StyleProperty* p, int32_t current) {
  int32_t size = current;
  if (!p || doc_font_size_from_style(p, current, 72, &size) != ZK_OK) return current;
  return doc_clamp_byte(size);
}

// The line-height property into the entry's line-height rule, which the
// line finisher reads.
inline void apply_line_height(const Style& style, StyleState* entry, int32_t font_size) {
  uint8_t mode = 0;
  int16_t per_mille = 0, fixed = 0;
  if (doc_line_height_from_style(style.find(30), font_size, 72, &mode, &per_mille, &fixed) != ZK_OK) return;
  entry->mode_a = mode;
  entry->line_height_per_mille = per_mille;
  entry->line_height_fixed = fixed;
}

// -epub-text-orientation onto a font: upright or sideways characters in
// vertical text, mixed-right the default. Answers the orientation's bit
// (4 mixed-right, 2 upright, 1 sideways; 0 not given).
inline uint8_t apply_text_orientation(const Style& style, FontRecord* f) {
  switch (style.keyword(33)) {
    case 8705:
      f->flags = static_cast<uint16_t>((f->flags & ~kFontUpright) | kFontSideways);
      return 1;
    case 8706:
      f->flags = static_cast<uint16_t>((f->flags & ~kFontSideways) | kFontUpright);
      return 2;
    case 8707:
      f->flags &= static_cast<uint16_t>(~(kFontUpright | kFontSideways));
      return 4;
    default:
      return 0;
  }
}

// Value codes of a width or height "auto" and a max-width or max-height
// "none".
inline constexpr uint32_t kSizeAuto = 0x2401;
inline constexpr uint32_t kMaxNone = 0x2501;

// A style's margins along the line (added only with add_margins; auto
// ones centre) and its size along the line (width, else max-width; height
// and max-height in vertical text), which narrows the room when below it.
inline void apply_line_margins(const Style& style, MarkupHandlerContext* hc, int32_t font_size, bool add_margins) {
  const bool vertical = (doc_writing_index(hc) & 0x01) == 0;
  StyleState* top = hc->top;
  const int32_t extent = int32_t{top->measure} - top->start_margin - top->end_margin;
  int16_t start = 0, end = 0;
  uint8_t autos = 0;
  doc_text_body_margins(style.find(vertical ? 17 : 20), style.find(vertical ? 18 : 19), extent, font_size, &start,
                        &end, &autos);
  if (!add_margins) start = end = 0;
  StyleProperty* limit = style.find(vertical ? 36 : 35);
  if (!limit || limit->value_code == kSizeAuto) limit = style.find(vertical ? 38 : 37);
  if (limit && limit->value_code == kMaxNone) limit = nullptr;
  doc_text_body_limits(limit, extent, font_size, autos, &start, &end);
  top->start_margin = eng_saturate16(int32_t{top->start_margin} + start);
  top->end_margin = eng_saturate16(int32_t{top->end_margin} + end);
}

// Copies 16-bit text into a font name, cut to the name's room; answers the
// units written.
inline uint32_t font_name_put(uint16_t* name, uint32_t at, const uint16_t* text, uint32_t units) {
  for (uint32_t i = 0; i < units && at + 1 < kFontNameUnits; ++i) name[at++] = text[i];
  name[at] = 0;
  return at;
}

inline uint32_t font_name_put(uint16_t* name, uint32_t at, const char* ascii) {
  for (; *ascii && at + 1 < kFontNameUnits; ++ascii) name[at++] = static_cast<uint8_t>(*ascii);
  name[at] = 0;
  return at;
}

// A font-family value as the font name, converted from the flow's
// encoding. As a text body's list it reads "specified-by-body,<family>,
// specified-by-app,<current name>"; false when the pool is exhausted.
inline bool apply_font_family(ZkEngineContext* ctx, int32_t encoding, const char* family, bool body_list,
                              FontRecord* f) {
  if (!family || !*family) return true;
  static constexpr char kBody[] = "specified-by-body";
  if (body_list) {
    uint32_t i = 0;
    while (kBody[i] && f->name[i] == static_cast<uint8_t>(kBody[i])) ++i;
    if (!kBody[i]) return true;  // the body's list is already in effect
  }
  uint32_t units = 0;
  uint16_t* text = eng_bytes_dup_utf16(ctx, reinterpret_cast<const uint8_t*>(family), eng_strlen(family),
                                       encoding, &units);
  if (!text) return false;
  uint16_t name[kFontNameUnits] = {};
  uint32_t at = 0;
  if (body_list) {
    at = font_name_put(name, at, kBody);
    at = font_name_put(name, at, ",");
  }
  at = font_name_put(name, at, text, units);
  if (body_list) {
    at = font_name_put(name, at, ",specified-by-app");
    if (f->name[0]) {
      at = font_name_put(name, at, ",");
      uint32_t n = 0;
      while (n < kFontNameUnits && f->name[n]) ++n;
      at = font_name_put(name, at, f->name, n);
    }
  }
  eng_pool_free(&ctx->globals->pool, text);
  std::memcpy(f->name, name, sizeof name);
  return true;
}

}  // namespace zkmarkup
