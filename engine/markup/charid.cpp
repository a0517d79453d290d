// Character ranges: char_id marks a range of text with an identifier and
// an optional box style. The document keeps one range per identifier.
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/handlers.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

using zkmarkup::fail;

namespace {
// The style parser's text-decoration keywords: none, underline, overline,
// line-through.
constexpr uint32_t kDecorationNone = 0x2301;
constexpr uint32_t kDecorationLineThrough = 0x2304;
}  // namespace

int doc_char_id_parse(const char* value, uint32_t* id) {
  if (!value || !id || value[0] != 'C' || value[1] != 'R') return ZK_ERR_GENERAL;
  // The four bytes may be anything but the string's end.
  for (int i = 2; i < 6; ++i)
    if (value[i] == '\0') return ZK_ERR_GENERAL;
  if (value[6] != '\0') return ZK_ERR_GENERAL;
  const auto* b = reinterpret_cast<const uint8_t*>(value + 2);
  *id = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | uint32_t{b[3]};
  return ZK_OK;
}

CharRange* doc_char_range_find(const DocumentRecord* document, uint32_t id) {
  if (!document || !document->range_list_a.items) return nullptr;
  for (uint32_t i = 0; i < document->range_list_a.count; ++i) {
    auto* r = static_cast<CharRange*>(document->range_list_a.items[i]);
    if (r && r->id == id) return r;
  }
  return nullptr;
}

int doc_char_range_enter(ZkEngineContext* ctx, DocumentRecord* document, uint32_t id, int32_t position,
                         CharRange** out) {
  if (!ctx || !ctx->globals || !document || !out || position < 0) return ZK_ERR_GENERAL;
  *out = nullptr;
  if (CharRange* r = doc_char_range_find(document, id)) {
    if (position < r->first) r->first = position;
    *out = r;
    return ZK_OK;
  }
  // The table is reserved with the document; one made otherwise starts it.
  if (!document->range_list_a.items && eng_ptrarray_init(ctx, &document->range_list_a, 5, 5) != ZK_OK)
    return ZK_ERR_NO_MEMORY;
  auto* r = static_cast<CharRange*>(eng_pool_alloc(&ctx->globals->pool, sizeof(CharRange)));
  if (!r) return ZK_ERR_NO_MEMORY;
  *r = CharRange{id, position, position, 0};
  if (eng_array_append(ctx, &document->range_list_a, r) != ZK_OK) {
    eng_pool_free(&ctx->globals->pool, r);
    return ZK_ERR_NO_MEMORY;
  }
  *out = r;
  return ZK_OK;
}

void doc_elem_char_id_start(ZkEngineContext* ctx, void* parse_state, const char*, const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  uint32_t id = 0;
  // Refused before anything is pushed: once the error is stored, the end
  // handler does nothing either.
  if (doc_char_id_parse(doc_attr_value(attributes, "char_id", "c"), &id) != ZK_OK) return fail(ctx);
  const int32_t pos = zkmarkup::source_position(ctx, hc);
  zkmarkup::Style style(ctx, doc_attr_value(attributes, "style", "S"));
  if (!style.ok()) return doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
  CharRange* range = nullptr;
  if (const int r = doc_char_range_enter(ctx, hc.document, id, pos, &range); r != ZK_OK)
    return doc_markup_fail(ctx, r);
  if (doc_style_push_copy(ctx, &hc) != ZK_OK) return;
  if (style.has_box() && zkmarkup::inline_box_open(ctx, style, &hc) != ZK_OK) return;
  range->used = 1;
  hc.top->char_range = range;
  if (doc_layout_flag(hc.document) || !hc.top->font) return;
  // The range's colour and decoration on a font of its own.
  FontRecord f = *hc.top->font;
  bool changed = false;
  if (StyleProperty* p = style.find(47); p && p->extra && p->value_code != STYLE_COLOUR_NONE) {
    std::memcpy(f.text_colour, p->extra, 3);
    changed = true;
  }
  const uint32_t decoration = style.keyword(34);
  if (decoration >= kDecorationNone && decoration <= kDecorationLineThrough) {
    constexpr uint16_t kLines = kFontUnderline | kFontOverline | kFontLineThrough;
    if (decoration == kDecorationNone)
      f.flags &= static_cast<uint16_t>(~kLines);
    else if (decoration == kDecorationNone + 1)
      f.flags |= kFontUnderline;
    else if (decoration == kDecorationNone + 2)
      f.flags |= kFontOverline;
    else
      f.flags |= kFontLineThrough;
    changed = true;
  }
  if (changed) doc_style_set_font(ctx, &hc, &f);
}

void doc_elem_char_id_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  CharRange* range = hc.top->char_range;
  // Only the entry the start pushed carries the range it opened; the entry
  // below holds the enclosing one (or none).
  if (!range) return fail(ctx);
  const int32_t pos = zkmarkup::source_position(ctx, hc);
  if (doc_style_pop(ctx, &hc) != ZK_OK) return;
  const int64_t last = int64_t{pos} - 1;
  range->last = last < range->first ? range->first : static_cast<int32_t>(last);
}
