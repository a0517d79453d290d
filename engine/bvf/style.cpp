// Style property lists: the declarations of an element's style attribute
// read into property records.
#include <cstring>

#include "engine/bvf/zkbvf.h"
#include "engine/markup/zkmarkup.h"

namespace {

ZkMemPool* pool_of(ZkEngineContext* ctx) { return ctx && ctx->globals ? &ctx->globals->pool : nullptr; }

int32_t no_memory(ZkEngineContext* ctx) {
  if (ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return ZK_ERR_NO_MEMORY;
}

// Property names; codes are positions counted from 1.
constexpr const char* kNames[] = {
    "border-top-style", "border-bottom-style", "border-right-style", "border-left-style",
    "border-top-color", "border-bottom-color", "border-right-color", "border-left-color",
    "border-top-width", "border-bottom-width", "border-right-width", "border-left-width",
    "border-top-left-radius", "border-top-right-radius", "border-bottom-right-radius",
    "border-bottom-left-radius", "margin-top", "margin-bottom", "margin-right", "margin-left",
    "padding-top", "padding-bottom", "padding-right", "padding-left", "background-color",
    "font-family", "font-style", "font-weight", "font-size", "line-height", "background-image",
    "vertical-align", "-epub-text-orientation", "text-decoration", "width", "height", "max-width",
    "max-height", "-xmdf-width-on-no-display-inline-block", "-xmdf-height-on-no-display-inline-block",
    "-xepub-width", "-xepub-height", "display", "text-indent", "text-align", "page-break-inside", "color",
    "-xepub-ruby", "-webkit-text-combine", "-webkit-text-emphasis-style", "-webkit-text-emphasis-color",
};
constexpr uint32_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);

constexpr const char* kBorderStyles[] = {"none", "solid", "double", "dashed", "dotted"};
constexpr const char* kBorderWidths[] = {"thin", "medium", "thick"};
constexpr const char* kWeights[] = {"100", "200", "300", "400", "500", "600", "700",
                                    "800", "900", "normal", "bold", "bolder", "lighter"};
constexpr const char* kSizes[] = {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large"};
constexpr int32_t kSizePercents[] = {50, 63, 79, 100, 125, 159, 200};
constexpr const char* kVerticalAligns[] = {"super", "sub"};
constexpr const char* kOrientations[] = {"sideways", "upright", "mixed-right"};
constexpr const char* kDecorations[] = {"none", "underline", "overline", "line-through", "blink"};
constexpr const char* kAuto[] = {"auto"};
constexpr const char* kNone[] = {"none"};
constexpr const char* kDisplays[] = {"none", "block", "inline", "inline-block", "list-item", "run-in"};
constexpr const char* kAligns[] = {"start", "end", "left", "right", "center", "justify"};
constexpr const char* kBreaks[] = {"auto", "avoid"};
constexpr const char* kCombines[] = {"horizontal"};
constexpr const char* kEmphases[] = {"none",           "open dot",        "open circle",
                                     "open double-circle", "open triangle", "open sesame",
                                     "filled dot",     "filled circle",   "filled double-circle",
                                     "filled triangle", "filled sesame"};
constexpr const char* kBareEmphases[] = {"dot", "circle", "double-circle", "triangle", "sesame"};

template <size_t N>
uint32_t keyword(StyleProperty* p, uint32_t first, const char* const (&table)[N]) {
  bvf_style_keyword(p, first, first + N - 1, table);
  return p->value_code;
}

bool blank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Reads one length at the cursor (see bvf_style_length) and skips the blanks
// after it.
void read_length(const char*& p, uint32_t unit_set, int32_t* number, uint32_t* code) {
  bool negative = *p == '-';
  if (negative) ++p;
  int64_t whole = 0, fraction = 0;
  int decimals = 0;
  bool in_fraction = false, capped = false;
  for (;; ++p) {
    char c = *p;
    if (c >= '0' && c <= '9') {
      if (capped) continue;
      if (in_fraction) {
        if (decimals < 3) fraction = fraction * 10 + (c - '0'), ++decimals;
        continue;
      }
      whole = whole * 10 + (c - '0');
      if (whole >= 4096) whole = 4096, fraction = 0, decimals = 3, capped = true;
    } else if (c == '.' && !in_fraction) {
      in_fraction = true;
    } else {
      break;
    }
  }
  while (decimals < 3) fraction *= 10, ++decimals;
  int64_t value = whole * 1000 + fraction;
  *number = static_cast<int32_t>(negative ? -value : value);

  auto ends = [](char c) { return c == 0 || blank(c); };
  if (ends(*p)) {
    *code = (unit_set & 0x008) ? uint32_t{STYLE_UNIT_NUMBER} : 0u;
  } else {
    struct Unit {
      const char* name;
      uint32_t bit;
      uint32_t code;
    };
    static constexpr Unit kUnits[] = {
        {"%", 0x001, STYLE_UNIT_PERCENT}, {"em", 0x002, STYLE_UNIT_EM}, {"px", 0x004, STYLE_UNIT_PX},
        {"ex", 0x010, STYLE_UNIT_EX},     {"cm", 0x020, STYLE_UNIT_CM}, {"mm", 0x040, STYLE_UNIT_MM},
        {"in", 0x080, STYLE_UNIT_IN},     {"pt", 0x100, STYLE_UNIT_PT}, {"pc", 0x200, STYLE_UNIT_PC},
    };
    *code = 0;
    for (const Unit& u : kUnits) {
      size_t n = std::strlen(u.name);
      if (std::strncmp(p, u.name, n) != 0) continue;
      if ((unit_set & u.bit) && ends(p[n])) {
        *code = u.code;
        p += n;
      }
      break;
    }
  }
  while (blank(*p)) ++p;
}

int32_t read_pair(ZkEngineContext* ctx, StyleProperty* p) {
  auto* pair = static_cast<StyleProperty*>(eng_pool_calloc(pool_of(ctx), 2, sizeof(StyleProperty)));
  if (!pair) return no_memory(ctx);
  const char* cursor = p->text;
  for (int i = 0; i < 2; ++i) {
    pair[i].code = p->code;
    read_length(cursor, 0x3F7, &pair[i].number, &pair[i].value_code);
  }
  if (*cursor == 0) {
    p->value_code = kStylePairValue;
    p->extra = pair;
  } else {
    p->value_code = 0;
    eng_pool_free(pool_of(ctx), pair);
  }
  return ZK_OK;
}

int32_t read_colour(ZkEngineContext* ctx, StyleProperty* p) {
  const char* value = p->text;
  if (std::strcmp(value, "transparent") == 0) {
    p->value_code = STYLE_COLOUR_NONE;
    return ZK_OK;
  }
  if (std::strcmp(value, "initial") == 0 && p->code != 51) value = p->code == 25 ? "white" : "black";
  uint8_t rgb[3] = {};
  if (doc_color_parse(nullptr, rgb, value) != 1) {
    p->value_code = STYLE_COLOUR_NONE;
    return ZK_OK;
  }
  auto* extra = static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), 3));
  if (!extra) return no_memory(ctx);
  std::memcpy(extra, rgb, 3);
  p->extra = extra;
  p->value_code = value[0] == '#' ? STYLE_COLOUR_HEX : STYLE_COLOUR_NAME;
  return ZK_OK;
}

// Keeps the last group of the family list, without quotation marks and
// without spaces outside them. Never longer than the text, so in place.
void clean_family(char* text) {
  size_t n = std::strlen(text), start = 0;
  char quote = 0;
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ' ' && (i == 0 || text[i - 1] != ',') && text[i + 1] != ',') {
      start = i + 1;
    }
  }
  size_t out = 0;
  quote = 0;
  for (size_t i = start; i < n; ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      else text[out++] = c;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c != ' ') {
      text[out++] = c;
    }
  }
  text[out] = 0;
}

int32_t read_value(ZkEngineContext* ctx, StyleProperty* p) {
  uint32_t code = p->code;
  switch (code) {
    case 1: case 2: case 3: case 4:
      keyword(p, STYLE_BORDER_NONE, kBorderStyles);
      return ZK_OK;
    case 5: case 6: case 7: case 8: case 25: case 47: case 51:
      return read_colour(ctx, p);
    case 9: case 10: case 11: case 12:
      if (!keyword(p, 0x2601, kBorderWidths)) bvf_style_length(p, 0x3F6);
      return ZK_OK;
    case 13: case 14: case 15: case 16:
      return read_pair(ctx, p);
    case 17: case 18: case 19: case 20:
      if (!keyword(p, 0x2B01, kAuto)) bvf_style_length(p, 0x3F7);
      return ZK_OK;
    case 21: case 22: case 23: case 24: case 44:
      bvf_style_length(p, 0x3F7);
      return ZK_OK;
    case 26:
      clean_family(p->text);
      return ZK_OK;
    case 28:
      keyword(p, 0x2A01, kWeights);
      return ZK_OK;
    case 29:
      for (uint32_t k = 0; k < sizeof(kSizes) / sizeof(kSizes[0]); ++k) {
        if (std::strcmp(p->text, kSizes[k]) == 0) {
          p->value_code = STYLE_UNIT_PERCENT;
          p->number = kSizePercents[k] * 1000;
          return ZK_OK;
        }
      }
      bvf_style_length(p, 0x3F7);
      return ZK_OK;
    case 30:
      bvf_style_length(p, 0x3FF);
      return ZK_OK;
    case 32: keyword(p, 0x2101, kVerticalAligns); return ZK_OK;
    case 33: keyword(p, 0x2201, kOrientations); return ZK_OK;
    case 34: keyword(p, 0x2301, kDecorations); return ZK_OK;
    case 35: case 36:
      if (!keyword(p, 0x2401, kAuto)) bvf_style_length(p, 0x3F7);
      return ZK_OK;
    case 37: case 38:
      if (!keyword(p, 0x2501, kNone)) bvf_style_length(p, 0x3F7);
      return ZK_OK;
    case 39: case 40: bvf_style_length(p, 0x007); return ZK_OK;
    case 41: case 42: bvf_style_length(p, 0x00F); return ZK_OK;
    case 43: keyword(p, 0x2701, kDisplays); return ZK_OK;
    case 45: keyword(p, 0x2801, kAligns); return ZK_OK;
    case 46: keyword(p, 0x2901, kBreaks); return ZK_OK;
    case 48: bvf_style_length(p, 0x008); return ZK_OK;
    case 49: keyword(p, 0x2C01, kCombines); return ZK_OK;
    case 50:
      if (!keyword(p, 0x2D01, kEmphases)) keyword(p, 0x2D07, kBareEmphases);
      return ZK_OK;
    default:  // 27, 31: the text only
      return ZK_OK;
  }
}

// Adds the declaration of name [name, name + name_length) and value
// [value, value_end) when the name is known.
int32_t declare(ZkEngineContext* ctx, StylePropertyList* list, const char* name, size_t name_length,
                const char* value, const char* value_end) {
  uint32_t code = 0;
  for (uint32_t i = 0; i < kNameCount; ++i) {
    if (std::strlen(kNames[i]) >= name_length && std::memcmp(kNames[i], name, name_length) == 0) {
      code = i + 1;
      break;
    }
  }
  if (code == 0) return ZK_OK;
  StyleProperty* p = bvf_style_property_new(ctx);
  if (!p) return ZK_ERR_NO_MEMORY;
  p->code = code;
  // Sized in 64 bits: a value the pool cannot address is out of memory.
  auto length = static_cast<uint64_t>(value_end - value);
  p->text = length < UINT32_MAX ? static_cast<char*>(eng_pool_alloc(pool_of(ctx), static_cast<uint32_t>(length + 1)))
                                : nullptr;
  if (!p->text) {
    bvf_style_property_free(ctx, p);
    return no_memory(ctx);
  }
  std::memcpy(p->text, value, length);
  p->text[length] = 0;
  int32_t rc = read_value(ctx, p);
  if (rc == ZK_OK) rc = eng_array_append(ctx, &list->items, p);
  if (rc != ZK_OK) bvf_style_property_free(ctx, p);
  return rc;
}

}  // namespace

int32_t bvf_style_list_init(ZkEngineContext* ctx, StylePropertyList* list) {
  if (!list) return ZK_ERR_GENERAL;
  return eng_ptrarray_init(ctx, &list->items, 5, 5);
}

int32_t bvf_style_parse(ZkEngineContext* ctx, StylePropertyList* list, const char* text) {
  if (!list || !text) return ZK_ERR_GENERAL;
  int state = 0;
  const char* name = nullptr;
  const char* value = nullptr;
  size_t name_length = 0;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    switch (state) {
      case 0:
        if (c != '\t' && c != ' ') name = p, state = 1;
        break;
      case 1:
        if (c == ':') name_length = static_cast<size_t>(p - name), state = 2;
        break;
      case 2:
        if (c != '\t' && c != ' ') value = p, state = 3;
        break;
      default:
        if (c == ';') {
          if (int32_t rc = declare(ctx, list, name, name_length, value, p)) return rc;
          state = 0;
        }
        break;
    }
  }
  return ZK_OK;
}

int32_t bvf_style_list_find(const StylePropertyList* list, uint32_t code, StyleProperty** out) {
  if (!list || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  for (uint32_t i = 0; i < list->items.count; ++i) {
    auto* p = static_cast<StyleProperty*>(list->items.items[i]);
    if (p && p->code == code) {
      *out = p;
      break;
    }
  }
  return ZK_OK;
}

int32_t bvf_style_list_free(ZkEngineContext* ctx, StylePropertyList* list) {
  if (!list) return ZK_ERR_GENERAL;
  for (uint32_t i = list->items.count; i > 0; --i)
    bvf_style_property_free(ctx, static_cast<StyleProperty*>(list->items.items[i - 1]));
  list->items.count = 0;
  eng_ptrarray_free(ctx, &list->items);
  return ZK_OK;
}

StyleProperty* bvf_style_property_new(ZkEngineContext* ctx) {
  auto* p = static_cast<StyleProperty*>(eng_pool_calloc(pool_of(ctx), 1, sizeof(StyleProperty)));
  if (!p) no_memory(ctx);
  return p;
}

int32_t bvf_style_property_free(ZkEngineContext* ctx, StyleProperty* property) {
  if (!property) return ZK_ERR_GENERAL;
  ZkMemPool* pool = pool_of(ctx);
  if (property->extra && property->value_code == kStylePairValue && property->code >= 13 && property->code <= 16) {
    auto* pair = static_cast<StyleProperty*>(property->extra);
    for (int i = 0; i < 2; ++i) {
      eng_pool_free(pool, pair[i].extra);
      eng_pool_free(pool, pair[i].text);
    }
  }
  eng_pool_free(pool, property->extra);
  eng_pool_free(pool, property->text);
  eng_pool_free(pool, property);
  return ZK_OK;
}

int32_t bvf_style_keyword(StyleProperty* property, uint32_t first, uint32_t end, const char* const* keywords) {
  if (!property || !keywords || end < first) return ZK_ERR_GENERAL;
  property->value_code = 0;
  if (!property->text) return ZK_OK;
  for (uint32_t k = 0; k <= end - first; ++k) {
    if (keywords[k] && std::strcmp(property->text, keywords[k]) == 0) {
      property->value_code = first + k;
      break;
    }
  }
  return ZK_OK;
}

int32_t bvf_style_length(StyleProperty* property, uint32_t unit_set) {
  if (!property || !property->text) return ZK_ERR_GENERAL;
  const char* cursor = property->text;
  read_length(cursor, unit_set, &property->number, &property->value_code);
  if (*cursor != 0) property->value_code = 0, property->number = 0;
  return ZK_OK;
}
