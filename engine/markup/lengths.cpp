// Lengths and colours of the markup: em values in thousandths, style
// lengths in pixels and the colour reader with its name table.
#include <algorithm>
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/markup/zkmarkup.h"

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Limits a 64-bit result to the 16-bit range instead of letting the cast wrap, so 40000 becomes
// 32767.
int16_t clamp16(int64_t v) {
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(v);
}

int style_length(const StyleProperty* p, int32_t extent, int32_t font_size, int32_t dpi, int16_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = 0;
  if (!p) return ZK_ERR_GENERAL;
  const int64_t v = p->number;
  if (v < 0) return ZK_ERR_GENERAL;
  int64_t px = 0;
  switch (p->value_code) {
    case STYLE_UNIT_PERCENT:
      // 100% is 100000 here: 50% of an extent of 600 is 50000 * 600 / 100000 = 300.
      px = v * extent / 100000;
      break;
    case STYLE_UNIT_EM:
      px = v * font_size / 1000;
      break;
    case STYLE_UNIT_EX:
      // An ex counts as half an em.
      px = v * font_size / 1000 / 2;
      break;
    case STYLE_UNIT_PX:
    case STYLE_UNIT_NUMBER:
      px = v / 1000;
      break;
    case STYLE_UNIT_CM:
      // An inch is 2.54 cm, so 2540 thousandths of a centimetre give 254000 / 254000 of the dpi.
      // Multiplying before dividing keeps the fraction until the final truncation.
      px = int64_t{dpi} * v * 100 / 254000;
      break;
    case STYLE_UNIT_MM:
      px = int64_t{dpi} * v * 10 / 254000;
      break;
    case STYLE_UNIT_IN:
      px = int64_t{dpi} * v / 1000;
      break;
    case STYLE_UNIT_PT:
      px = int64_t{dpi} * v / 72000;
      break;
    case STYLE_UNIT_PC:
      // Six picas make an inch, so 1pc at 72 dpi is 72 * 1000 / 6000 = 12 pixels.
      px = int64_t{dpi} * v / 6000;
      break;
    default:
      px = 0;
      break;
  }
  *out = clamp16(px);
  return ZK_OK;
}

}  // namespace

// Reads a leading decimal number and ignores what follows, so the unit is the caller's business:
// "1.5em" gives 1500 and "-0.5" gives -500. Null or text without a number gives 0.
int32_t doc_parse_em(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const bool negative = *p == '-';
  if (negative) ++p;
  int64_t whole = 0;
  // At most five digits are taken, which keeps the value small however long the text is; anything
  // above 4096 is capped below anyway.
  for (int i = 0; i < 5 && *p >= '0' && *p <= '9'; ++i, ++p) whole = whole * 10 + (*p - '0');
  int64_t fraction = 0;
  if (*p == '.') {
    ++p;
    int digits = 0;
    for (; digits < 3 && *p >= '0' && *p <= '9'; ++digits, ++p) fraction = fraction * 10 + (*p - '0');
    // Pads a short fraction to three places: in "1.5" the 5 becomes 500. Digits after the third
    // were not read, so they are cut off, not rounded.
    for (; digits < 3; ++digits) fraction *= 10;
  }
  int64_t value = whole > 4096 ? 4096000 : whole * 1000 + fraction;
  return static_cast<int32_t>(negative ? -value : value);
}

int doc_style_length_inline(const StyleProperty* property, int32_t extent, int32_t font_size, int32_t dpi,
                            int16_t* out) {
  return style_length(property, extent, font_size, dpi, out);
}

int doc_style_length_block(const StyleProperty* property, int32_t extent, int32_t font_size, int32_t dpi,
                           int16_t* out) {
  return style_length(property, extent, font_size, dpi, out);
}

// Scales a font size by a percentage in thousandths, where 100000 keeps the size: 16 at 150000
// gives 24. The result is truncated and capped at 4096, and a size or percentage of zero or less
// gives 0.
int32_t doc_font_size_relative(int32_t size, int64_t percent) {
  if (size <= 0 || percent <= 0) return 0;
  const int64_t v = int64_t{size} * percent / 100000;
  return v > 4096 ? 4096 : static_cast<int32_t>(v);
}

// Works out a font size relative to the current one. The output starts as the current size, so a
// caller that ignores an error still holds a usable value.
int doc_font_size_from_style(const StyleProperty* property, int32_t current, int32_t dpi, int32_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = current;
  if (!property || property->number < 0) return ZK_ERR_GENERAL;
  if (property->value_code == STYLE_UNIT_PERCENT) {
    *out = doc_font_size_relative(current, property->number);
    return ZK_OK;
  }
  // An em number becomes a percentage by a factor of 100: 1.5em is 1500, then 150000, which is
  // 150%. This way it shares the 4096 cap of the percent case, while the other units are limited
  // by the 16-bit clamp alone.
  if (property->value_code == STYLE_UNIT_EM) {
    *out = doc_font_size_relative(current, int64_t{property->number} * 100);
    return ZK_OK;
  }
  int16_t px = 0;
  if (style_length(property, current, current, dpi, &px) != ZK_OK) return ZK_ERR_GENERAL;
  *out = px;
  return ZK_OK;
}

// Picks the step of a size table nearest to a value and returns its index, or -1 for an empty
// table. The sizes must rise, since the scan stops at the first one above the value. With 10, 14,
// 20 a value of 18 moves up to 20, while 17 is a tie and stays at 14. A value below the first size
// gives index 0.
int32_t doc_font_size_select(const int32_t* sizes, int32_t count, int32_t value) {
  if (!sizes || count <= 0) return -1;
  int32_t index = 0;
  for (int32_t i = 0; i < count && sizes[i] <= value; ++i) index = i;
  // The next step wins when the value is nearer to it.
  if (index + 1 < count && sizes[index] <= value &&
      int64_t{sizes[index + 1]} - value < int64_t{value} - sizes[index])
    ++index;
  return index;
}

// Splits a line height into a mode and one of two amounts: percent and em fill the per-mille
// value, absolute units fill the fixed pixels, and the unused one is set to 0. 120% (120000 / 100)
// and 1.2em both give 1200 but keep different modes. On an error the outputs are left untouched.
int doc_line_height_from_style(const StyleProperty* property, int32_t font_size, int32_t dpi, uint8_t* mode,
                               int16_t* per_mille, int16_t* fixed) {
  if (!property || !mode || !per_mille || !fixed || property->number < 0) return ZK_ERR_GENERAL;
  uint8_t m = 0;
  switch (property->value_code) {
    case STYLE_UNIT_PERCENT:
      *mode = 2;
      *per_mille = clamp16(int64_t{property->number} / 100);
      *fixed = 0;
      return ZK_OK;
    case STYLE_UNIT_EM:
      *mode = 3;
      *per_mille = clamp16(property->number);
      *fixed = 0;
      return ZK_OK;
    case STYLE_UNIT_PX: m = 4; break;
    case STYLE_UNIT_CM: m = 6; break;
    case STYLE_UNIT_MM: m = 7; break;
    case STYLE_UNIT_IN: m = 8; break;
    case STYLE_UNIT_PT: m = 9; break;
    // Units without a mode of their own, such as a bare number, ex or pica, are refused here
    // although style_length could convert them.
    default:
      return ZK_ERR_GENERAL;
  }
  int16_t px = 0;
  if (style_length(property, font_size, font_size, dpi, &px) != ZK_OK) return ZK_ERR_GENERAL;
  *mode = m;
  *per_mille = 0;
  *fixed = px;
  return ZK_OK;
}

// Resolves both side margins of the text body. An auto side keeps a margin of 0 and sets its bit,
// bit 0 for the start and bit 1 for the end; doc_text_body_limits tests the same bits. A missing
// or unusable side also ends as 0 but sets no bit, and the call still succeeds.
int doc_text_body_margins(const StyleProperty* start, const StyleProperty* end, int32_t extent, int32_t font_size,
                          int16_t* out_start, int16_t* out_end, uint8_t* out_auto) {
  if (!out_start || !out_end || !out_auto) return ZK_ERR_GENERAL;
  *out_start = *out_end = 0;
  *out_auto = 0;
  const StyleProperty* sides[2] = {start, end};
  int16_t* outs[2] = {out_start, out_end};
  for (int i = 0; i < 2; ++i) {
    if (!sides[i]) continue;
    if (sides[i]->value_code == kStyleMarginAuto) {
      *out_auto |= static_cast<uint8_t>(1u << i);
    } else if (style_length(sides[i], extent, font_size, 72, outs[i]) != ZK_OK) {
      *outs[i] = 0;
    }
  }
  return ZK_OK;
}

// Narrows the body to a maximum extent by growing the margins already in start and end. With an
// extent of 600, margins of 50 and a limit of 400, the excess is 100: two auto sides become 100
// and 100, an auto start alone gives 150 and 50, and the remaining cases give 50 and 150. A
// missing, invalid or zero limit changes nothing.
int doc_text_body_limits(const StyleProperty* limit, int32_t extent, int32_t font_size, uint8_t auto_sides,
                         int16_t* start, int16_t* end) {
  if (!start || !end) return ZK_ERR_GENERAL;
  int16_t px = 0;
  if (!limit || style_length(limit, extent, font_size, 72, &px) != ZK_OK || px <= 0) return ZK_OK;
  const int64_t room = int64_t{extent} - *start - *end;
  if (px >= room) return ZK_OK;
  const int64_t excess = room - px;
  // The end takes the excess minus the start's half, so an odd pixel is not lost: 101 splits into
  // 50 and 51.
  if ((auto_sides & 3) == 3) {
    *start = clamp16(*start + excess / 2);
    *end = clamp16(*end + excess - excess / 2);
  } else if (auto_sides & 1) {
    *start = clamp16(*start + excess);
  } else {
    *end = clamp16(*end + excess);
  }
  return ZK_OK;
}

// Builds a rule from a null-terminated list of name and value pairs, each name having a long and a
// short form. Defaults come first and a later pair overrides an earlier one. It returns 0 when a
// size is not in em, by which time some fields of the output are already written.
int doc_hr_rule(const char* const* attributes, int32_t font_size, int32_t free_extent, HrRule* out) {
  if (!out) return 0;
  const int64_t room = free_extent > 0 ? free_extent : 0;
  // The default thickness is a tenth of the font size, rounded: a size of 16 gives 21 / 10 = 2.
  int64_t thickness = (int64_t{font_size} + 5) / 10;
  int64_t length = room;
  out->align = 2;
  out->image_kind = -1;
  out->h_src = out->v_src = nullptr;
  // Adding 500 rounds to the nearest pixel: 0.3em at size 16 is (4800 + 500) / 1000 = 5.
  auto em = [&](const char* v) { return std::min<int64_t>(4096, (int64_t{font_size} * doc_parse_em(v) + 500) / 1000); };
  for (uint32_t i = 0; attributes && attributes[i] && attributes[i + 1]; i += 2) {
    const char* n = attributes[i];
    const char* v = attributes[i + 1];
    auto named = [n](const char* a, const char* b) { return std::strcmp(n, a) == 0 || std::strcmp(n, b) == 0; };
    if (named("size", "z")) {
      if (!std::strstr(v, "em")) return 0;
      thickness = em(v);
    } else if (named("length", "l")) {
      // doc_parse_em skips the unit, so it also reads percentages: "50%" gives 50000, and dividing
      // by 100000 yields half the room. A length in another unit leaves the earlier value
      // standing.
      if (std::strstr(v, "em"))
        length = em(v);
      else if (std::strchr(v, '%'))
        length = std::min<int64_t>(4096, room * doc_parse_em(v) / 100000);
    } else if (named("align", "a")) {
      if (!std::strcmp(v, "left") || !std::strcmp(v, "l"))
        out->align = 1;
      else if (!std::strcmp(v, "center") || !std::strcmp(v, "c"))
        out->align = 2;
      else if (!std::strcmp(v, "right") || !std::strcmp(v, "r"))
        out->align = 3;
    } else if (named("type", "t")) {
      if (!std::strcmp(v, "image/png"))
        out->image_kind = 0;
      else if (!std::strcmp(v, "image/jpeg"))
        out->image_kind = 2;
    } else if (named("h_src", "h")) {
      // The pointer is kept, not the text, so the attribute strings must outlive the rule. An
      // empty value counts as no source.
      out->h_src = *v ? v : nullptr;
    } else if (named("v_src", "v")) {
      out->v_src = *v ? v : nullptr;
    }
  }
  // A rule never exceeds the free extent, and may shrink to 0 where there is none, but its
  // thickness stays at least 1.
  out->length = static_cast<int32_t>(std::clamp<int64_t>(length, 0, room));
  out->thickness = static_cast<int32_t>(std::max<int64_t>(thickness, 1));
  return 1;
}

uint8_t doc_clamp_byte(int32_t value) {
  const int16_t v = clamp16(value);
  if (v < 0) return 0;
  return v > 255 ? 255 : static_cast<uint8_t>(v);
}

// doc_color_parse searches this from the top and takes the first match. Names must be lower case
// and at most 15 characters long to be found, and the array size must match the number of entries,
// or the search would run into zeroed records.
const DocColourName kDocColourNames[84] = {
    {"white", {0xff, 0xff, 0xff}},         {"black", {0x00, 0x00, 0x00}},
    {"red", {0xff, 0x00, 0x00}},           {"green", {0x00, 0x80, 0x00}},
    {"blue", {0x00, 0x00, 0xff}},          {"yellow", {0xff, 0xff, 0x00}},
    {"purple", {0x80, 0x00, 0x80}},        {"aqua", {0x00, 0xff, 0xff}},
    {"maroon", {0x80, 0x00, 0x00}},        {"navy", {0x00, 0x00, 0x80}},
    {"olive", {0x80, 0x80, 0x00}},         {"teal", {0x00, 0x80, 0x80}},
    {"gray", {0x80, 0x80, 0x80}},          {"silver", {0xc0, 0xc0, 0xc0}},
    {"lime", {0x00, 0xff, 0x00}},          {"fuchsia", {0xff, 0x00, 0xff}},
    {"dimgray", {0x69, 0x69, 0x69}},       {"slategray", {0x70, 0x80, 0x90}},
    {"darkgray", {0xa9, 0xa9, 0xa9}},      {"gainsboro", {0xdc, 0xdc, 0xdc}},
    {"midnightblue", {0x19, 0x19, 0x70}},  {"slateblue", {0x6a, 0x5a, 0xcd}},
    {"mediumblue", {0x00, 0x00, 0xcd}},    {"royalblue", {0x41, 0x69, 0xe1}},
    {"dodgerblue", {0x1e, 0x90, 0xff}},    {"skyblue", {0x87, 0xce, 0xeb}},
    {"steelblue", {0x46, 0x82, 0xb4}},     {"lightblue", {0xad, 0xd8, 0xe6}},
    {"paleturquoise", {0xaf, 0xee, 0xee}}, {"turquoise", {0x40, 0xe0, 0xd0}},
    {"cyan", {0x00, 0xff, 0xff}},          {"lightcyan", {0xe0, 0xff, 0xff}},
    {"aquamarine", {0x7f, 0xff, 0xd4}},    {"darkgreen", {0x00, 0x64, 0x00}},
    {"seagreen", {0x2e, 0x8b, 0x57}},      {"lightgreen", {0x90, 0xee, 0x90}},
    {"chartreuse", {0x7f, 0xff, 0x00}},    {"greenyellow", {0xad, 0xff, 0x2f}},
    {"limegreen", {0x32, 0xcd, 0x32}},     {"yellowgreen", {0x9a, 0xcd, 0x32}},
    {"olivedrab", {0x6b, 0x8e, 0x23}},     {"darkkhaki", {0xbd, 0xb7, 0x6b}},
    {"palegoldenrod", {0xee, 0xe8, 0xaa}}, {"lightyellow", {0xff, 0xff, 0xe0}},
    {"gold", {0xff, 0xd7, 0x00}},          {"goldenrod", {0xda, 0xa5, 0x20}},
    {"darkgoldenrod", {0xb8, 0x86, 0x0b}}, {"rosybrown", {0xbc, 0x8f, 0x8f}},
    {"indianred", {0xcd, 0x5c, 0x5c}},     {"saddlebrown", {0x8b, 0x45, 0x13}},
    {"sienna", {0xa0, 0x52, 0x2d}},        {"peru", {0xcd, 0x85, 0x3f}},
    {"burlywood", {0xde, 0xb8, 0x87}},     {"beige", {0xf5, 0xf5, 0xdc}},
    {"wheat", {0xf5, 0xde, 0xb3}},         {"sandybrown", {0xf4, 0xa4, 0x60}},
    {"tan", {0xd2, 0xb4, 0x8c}},           {"chocolate", {0xd2, 0x69, 0x1e}},
    {"firebrick", {0xb2, 0x22, 0x22}},     {"brown", {0xa5, 0x2a, 0x2a}},
    {"salmon", {0xfa, 0x80, 0x72}},        {"orange", {0xff, 0xa5, 0x00}},
    {"coral", {0xff, 0x7f, 0x50}},         {"tomato", {0xff, 0x63, 0x47}},
    {"hotpink", {0xff, 0x69, 0xb4}},       {"pink", {0xff, 0xc0, 0xcb}},
    {"deeppink", {0xff, 0x14, 0x93}},      {"palevioletred", {0xdb, 0x70, 0x93}},
    {"magenda", {0xff, 0x00, 0xff}},       {"violet", {0xee, 0x82, 0xee}},
    {"plum", {0xdd, 0xa0, 0xdd}},          {"orchid", {0xda, 0x70, 0xd6}},
    {"darkviolet", {0x94, 0x00, 0xd3}},    {"blueviolet", {0x8a, 0x2b, 0xe2}},
    {"mediumpurple", {0x93, 0x70, 0xdb}},  {"thistle", {0xd8, 0xbf, 0xd8}},
    {"lavender", {0xe6, 0xe6, 0xfa}},      {"mistyrose", {0xff, 0xe4, 0xe1}},
    {"ivory", {0xff, 0xff, 0xf0}},         {"lemonchiffon", {0xff, 0xfa, 0xcd}},
    {"moccasin", {0xff, 0xe4, 0xb5}},      {"cream", {0xff, 0xff, 0xa7}},
    {"vaticanlink", {0x3f, 0x3f, 0xff}},   {"magenta", {0xff, 0x00, 0xff}},
};

// Reads "#rrggbb" or a colour name into three bytes and returns 1, or returns 0 with the output
// untouched. "#ff8000" gives 255, 128, 0; the short form "#fff" is refused.
int doc_color_parse(void*, uint8_t* out, const char* text) {
  if (!out || !text) return 0;
  if (text[0] == '#') {
    if (std::strlen(text) != 7) return 0;
    // The bytes are gathered aside so that a bad digit late in the text can't leave a half-written
    // colour.
    uint8_t rgb[3];
    for (int i = 0; i < 3; ++i) {
      const int hi = hex_digit(text[1 + 2 * i]), lo = hex_digit(text[2 + 2 * i]);
      if (hi < 0 || lo < 0) return 0;
      rgb[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    std::memcpy(out, rgb, 3);
    return 1;
  }
  const size_t n = std::strlen(text);
  // Fifteen characters plus the terminator fill the buffer below; its zero initialisation supplies
  // that terminator.
  if (n == 0 || n > 15) return 0;
  char lower[16] = {};
  for (size_t i = 0; i < n; ++i) lower[i] = (text[i] >= 'A' && text[i] <= 'Z') ? char(text[i] + 32) : text[i];
  for (const DocColourName& c : kDocColourNames) {
    if (std::strcmp(lower, c.name) == 0) {
      std::memcpy(out, c.rgb, 3);
      return 1;
    }
  }
  return 0;
}
