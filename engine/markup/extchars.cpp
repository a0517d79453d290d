// External characters: a character the book's encoding cannot carry,
// drawn from a glyph set, given as a Unicode code, shown as an inline
// image or as its alternative text, or as the geta mark when nothing is
// given.
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/handlers.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

using zkmarkup::fail;

namespace {

// Turns an external-character element into content of the line. The start handler reads the
// attributes, lets doc_echar_resolve choose between set glyph, Unicode code, image and text, and
// passes the choice to one of the add helpers. Start pushes a style copy marked kModeEchar and the
// end handler pops it, so both test the same early exits in the same order, and a change to one
// must be made in the other. While a rule set is being collected, the code goes into that set and
// nothing is drawn.
constexpr const char kBookSet[] = "XMDF-ECHAR";
constexpr int32_t kMaxSetName = 256;

// Codes past 16 bits are kept as "too big" rather than wrapped.
uint32_t parse_code(const char* text) {
  // A missing attribute gives 0, as does text without a leading digit. Reading stops at the first
  // character that is no digit: "0x3042" gives 12354 and "12a" gives 12.
  if (!text) return 0;
  uint64_t v = 0;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    for (const char* p = text + 2; *p; ++p) {
      int d = -1;
      if (*p >= '0' && *p <= '9')
        d = *p - '0';
      else if (*p >= 'a' && *p <= 'f')
        d = *p - 'a' + 10;
      else if (*p >= 'A' && *p <= 'F')
        d = *p - 'A' + 10;
      if (d < 0) break;
      v = v * 16 + static_cast<uint64_t>(d);
      // v is at most 0xFFFFFFFF before each step, so times 16 plus 15 cannot overflow 64 bits. The
      // capped result stays above 0xFFFF, the limit the callers test.
      if (v > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    }
  } else {
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
      v = v * 10 + static_cast<uint64_t>(*p - '0');
      if (v > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    }
  }
  return static_cast<uint32_t>(v);
}

// Is the rule set being collected active (prohibit sets need the rules on,
// the hanging set hanging punctuation)?
bool rule_set_active(const ZkFlowRecord* flow, int which) {
  return which < 2 ? flow->rules.rule_state != 0 : flow->rules.rules_enabled != 0;
}

int32_t event_position(ZkEngineContext* ctx, const MarkupParseState* s) {
  // Added in 64 bits so that a large base plus the parser's offset cannot wrap. A sum outside 0 to
  // INT32_MAX becomes -1, which the start handler treats as a failure.
  const int64_t p = int64_t{s->base_position} + (s->parser ? eng_markup_event_offset(ctx, s->parser) : 0);
  return p > INT32_MAX || p < 0 ? -1 : static_cast<int32_t>(p);
}

// The replacement mark in the flow's encoding.
void add_text(ZkEngineContext* ctx, void* parse_state, const MarkupParseState* s, const char* alt) {
  if (alt && *alt) {
    doc_markup_text(ctx, parse_state, alt, static_cast<uint32_t>(std::strlen(alt)));
    return;
  }
  // The geta mark, U+3013, is two bytes in Shift_JIS and three in UTF-8, so s->encoding must be up
  // to date before this is called.
  if (s->encoding == ENC_SHIFT_JIS)
    doc_markup_text(ctx, parse_state, "\x81\xAC", 2);
  else
    doc_markup_text(ctx, parse_state, "\xE3\x80\x93", 3);
}

// The inline image at the current font size, placed as a run of the line.
void add_image(ZkEngineContext* ctx, MarkupHandlerContext* hc, const EcharAttributes* a, int32_t pos) {
  if (!a->image || eng_book_name_check(a->image) != ZK_OK) {
    fail(ctx);
    return;
  }
  const int16_t size =
      static_cast<int16_t>(hc->top->font && hc->top->font->size_class ? hc->top->font->size_class : 16);
  // The picture keeps its proportions at the height of the font; one that
  // cannot be measured is shown square.
  int32_t w = 0, h = 0;
  uint8_t depth = 0, type = 0;
  int16_t width = size;
  const int measured = a->image_kind == 0   ? obj_png_size(ctx, a->image, &w, &h, &depth, &type)
                       : a->image_kind == 2 ? obj_jpeg_size(ctx, a->image, &w, &h, &type)
                                            : -1;
  // h must be positive before it divides. A 40 by 20 picture at size 16 gets the width 40 * 16 /
  // 20 = 32; a 1 by 100 one would come to 0 and is raised to 1.
  if (measured == 0 && w > 0 && h > 0) {
    const int64_t scaled = int64_t{w} * size / h;
    width = static_cast<int16_t>(scaled < 1 ? 1 : scaled > 0x7FFF ? 0x7FFF : scaled);
  }
  ResourceRef* ref = lay_imageref_create(ctx, &hc->document->resources, a->image,
                                         static_cast<uint8_t>(a->image_kind), width, size, 0, 0, 0);
  if (!ref) {
    doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
    return;
  }
  ContentNode* run = nullptr;
  int r = lay_object_run_new(ctx, NODE_OBJECT, ref, 0, width, size, pos, &run);
  // Given back whether or not the run was made, so no path below has to release it.
  lay_resource_release(ctx, &hc->document->resources, ref);
  if (r == ZK_OK && run) {
    // A picture standing for a known code keeps that code with it.
    if (a->set && std::strcmp(a->set, "unicode-echar") == 0)
      reinterpret_cast<ObjectNode*>(run)->unicode = a->code;
    r = lay_run_place(ctx, hc->flow, hc->state->lines, hc->top, run,
                      static_cast<uint32_t>(doc_writing_index(hc)));
    if (r != ZK_OK) doc_node_free(ctx, run);
  }
  if (r != ZK_OK || !run) doc_markup_fail(ctx, r == ZK_OK ? ZK_ERR_GENERAL : r);
}

// The glyph as an inline object; the style's font takes the set name so
// that the line measures it by its set.
void add_glyph(ZkEngineContext* ctx, MarkupHandlerContext* hc, const char* set, const char** attributes,
               int32_t kind, int32_t pos, int32_t len) {
  // The font is changed in a copy and set on the style the start handler pushed, so the pop at the
  // end tag takes the set name away again.
  if (hc->top->font) {
    FontRecord f = *hc->top->font;
    uint32_t units = 0;
    uint16_t* wide = eng_bytes_dup_utf16(ctx, reinterpret_cast<const uint8_t*>(set),
                                         static_cast<uint32_t>(std::strlen(set)), ENC_UTF8, &units);
    if (!wide) {
      doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
      return;
    }
    if (units >= kFontNameUnits) units = kFontNameUnits - 1;
    std::memcpy(f.name, wide, units * 2u);
    f.name[units] = 0;
    eng_pool_free(&ctx->globals->pool, wide);
    if (doc_style_set_font(ctx, hc, &f) != ZK_OK) return;
  }
  // The object's attribute record holds the code and alternative text by
  // their long names, whichever spelling the markup used.
  const char* code = doc_attr_value(attributes, "alt_code", "c");
  const char* alt = doc_attr_value(attributes, "alt", "a");
  // With no alternative text its key is null too, which ends the list right after the code. A
  // missing code is written as "0", the value parse_code gives for it.
  const char* record[] = {"alt_set", set, "alt_code", code ? code : "0", alt ? "alt" : nullptr, alt, nullptr};
  const int r =
      lay_text_add_object(ctx, hc->flow, hc->state->lines, pos, len, reinterpret_cast<const uint8_t*>(set),
                          static_cast<int32_t>(std::strlen(set)), record, kind);
  if (r != ZK_OK) doc_markup_fail(ctx, r);
}

}  // namespace

int doc_echar_attributes(const char* const* attributes, int vertical, EcharAttributes* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = EcharAttributes{nullptr, 0, nullptr, 0, nullptr};
  out->set = doc_attr_value(attributes, "alt_set", "s");
  out->code = parse_code(doc_attr_value(attributes, "alt_code", "c"));
  const char* img = doc_attr_value(attributes, "alt_img", "i");
  const char* vimg = doc_attr_value(attributes, "alt_vimg", "v");
  out->image = vertical && vimg ? vimg : img;
  out->alt = doc_attr_value(attributes, "alt", "a");
  // Without this attribute the kind stays 0, the PNG one. Matching a substring lets "image/png"
  // pass as well as "png".
  if (const char* t = doc_attr_value(attributes, "img_type", "t")) {
    if (std::strstr(t, "png"))
      out->image_kind = 0;
    else if (std::strstr(t, "jpeg"))
      out->image_kind = 2;
    else if (std::strstr(t, "x-ccf"))
      out->image_kind = 4;
    else
      return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

int32_t doc_echar_find_in_sets(ZkEngineContext* ctx, const char* list, uint8_t encoding, uint32_t code) {
  if (!ctx || !ctx->globals || !list || code > 0xFFFF) return 0;
  const uint64_t n = std::strlen(list);
  if (n > 0xFFFF) return 0;
  const char* names = list;
  char* converted = nullptr;
  if (encoding == ENC_SHIFT_JIS) {
    // One Shift_JIS byte becomes at most three UTF-8 bytes, as a half-width katakana does, and one
    // more byte holds the terminator. With n capped at 0xFFFF, the room is at most 196606 bytes.
    const uint32_t room = static_cast<uint32_t>(n * 3 + 1);
    converted = static_cast<char*>(eng_pool_alloc(&ctx->globals->pool, room));
    if (!converted) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return 0;
    }
    const uint32_t used = eng_sjis_to_utf8(reinterpret_cast<const uint8_t*>(list), static_cast<uint32_t>(n),
                                           reinterpret_cast<uint8_t*>(converted), room - 1);
    converted[used < room ? used : room - 1] = 0;
    names = converted;
  }
  DocumentRecord* doc = eng_current_document(ctx);
  int32_t kind = 0;
  const char* p = names;
  // Takes one comma-separated name per turn, until a set holds the code or the names run out. An
  // empty name, as between two commas, fits neither branch and is passed over.
  while (kind == 0) {
    const char* end = std::strchr(p, ',');
    const int64_t len = end ? end - p : static_cast<int64_t>(std::strlen(p));
    GlyphFound found{};
    if (len == static_cast<int64_t>(sizeof kBookSet - 1) &&
        std::memcmp(p, kBookSet, sizeof kBookSet - 1) == 0) {
      // The reserved name is looked up through the document's echar_source, and is the one case
      // that can give kEcharSetFirst.
      if (doc && doc->echar_source[0] &&
          doc_glyph_find(ctx, doc->echar_source, static_cast<int32_t>(strnlen(doc->echar_source, 256)), code,
                         &found) == ZK_OK)
        kind = found.second_kind ? kEcharSetSecond : kEcharSetFirst;
    } else if (len > 0 && len <= kMaxSetName &&
               doc_glyph_find(ctx, p, static_cast<int32_t>(len), code, &found) == ZK_OK) {
      kind = kEcharSetSecond;
    }
    if (!end) break;
    p = end + 1;
  }
  eng_pool_free(&ctx->globals->pool, converted);
  return kind;
}

// The order of the tests is the priority. "unicode" wins outright without a set lookup;
// "unicode-echar" is a different word, looked up like a set name, and when no set holds the code
// it falls to the image, where add_image records the code.
int32_t doc_echar_resolve(ZkEngineContext* ctx, const EcharAttributes* a, uint8_t encoding) {
  if (!a) return kEcharNothing;
  if (a->set && std::strcmp(a->set, "unicode") == 0) return kEcharUnicode;
  if (a->set) {
    const int32_t kind = doc_echar_find_in_sets(ctx, a->set, encoding, a->code);
    if (kind) return kind;
  }
  if (a->image) return kEcharImage;
  if (a->alt) return kEcharAlt;
  return kEcharNothing;
}

void doc_elem_external_char_start(ZkEngineContext* ctx, void* parse_state, const char*,
                                  const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  MarkupParseState* s = hc.state;
  if (s->parser) s->encoding = eng_markup_get_encoding(s->parser);
  EcharAttributes a;
  if (doc_echar_attributes(attributes, (doc_writing_index(&hc) & 1) == 0, &a) != ZK_OK) {
    fail(ctx);
    return;
  }
  // The first set being collected takes the code and ends the element, even when its rules are off
  // or the code is too big and nothing is added. No style has been pushed yet.
  for (int k = 0; k < 3; ++k) {
    if (!s->rule_collecting[k]) continue;
    if (rule_set_active(hc.flow, k) && a.code <= 0xFFFF) {
      const auto unit = static_cast<uint16_t>(a.code);
      auto& set = hc.flow->strings16.parts[k];
      const int r = lay_wstr_append_wide(ctx, &unit, 1, &set.units, &set.length);
      if (r != ZK_OK) doc_markup_fail(ctx, r);
    }
    return;
  }
  if (hc.top->mode_flags & kModeKeyItem) return;
  // An external character inside another draws nothing. The flag makes the inner end tag clear it
  // and leave the pushed style for the outer one.
  if (hc.top->mode_flags & kModeEchar) {
    hc.top->mode_flags |= kModeEcharNested;
    return;
  }
  if (doc_style_push_copy(ctx, &hc) != ZK_OK) return;
  hc.top->mode_flags |= kModeEchar;
  const int32_t pos = event_position(ctx, s);
  if (pos < 0) {
    fail(ctx);
    return;
  }
  // The character stands at the element's place as one unit of text.
  const int32_t len = 1;
  const int32_t kind = doc_echar_resolve(ctx, &a, s->encoding);
  switch (kind) {
    case kEcharImage:
      add_image(ctx, &hc, &a, pos);
      break;
    case kEcharSetFirst:
    case kEcharSetSecond:
      add_glyph(ctx, &hc, a.set, attributes, kind, pos, len);
      break;
    case kEcharUnicode:
      // lay_text_add_code is given a 16-bit unit, so a code such as 0x1F600 shows the geta mark
      // rather than being cut to 0xF600. The alternative text is not used here.
      if (a.code > 0xFFFF) {
        add_text(ctx, parse_state, s, nullptr);
      } else if (const int r =
                     lay_text_add_code(ctx, hc.flow, s->lines, static_cast<uint32_t>(doc_writing_index(&hc)),
                                       pos, len, static_cast<uint16_t>(a.code), 0);
                 r != ZK_OK) {
        doc_markup_fail(ctx, r);
      }
      break;
    default:
      add_text(ctx, parse_state, s, a.alt);
      break;
  }
}

void doc_elem_external_char_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  for (int k = 0; k < 3; ++k)
    if (hc.state->rule_collecting[k]) return;
  if (hc.top->mode_flags & kModeKeyItem) return;
  if (hc.top->mode_flags & kModeEcharNested) {
    hc.top->mode_flags &= static_cast<uint8_t>(~kModeEcharNested);
    return;
  }
  // Without the mark start pushed no copy, and a pop would remove a style belonging to an
  // enclosing element.
  if (!(hc.top->mode_flags & kModeEchar)) return;
  doc_style_pop(ctx, &hc);
}
