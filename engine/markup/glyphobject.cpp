// The inline object of an external character drawn from a glyph set: an
// object run showing the glyph reference "set#code#variant#size" at the
// style's font size, as wide as the glyph's proportions give.
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

int doc_glyph_object_new(ZkEngineContext* ctx, const uint8_t* name, int32_t name_len, const char** attributes,
                         uint8_t, FontRecord* font, StyleState*, int32_t, ContentNode** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  DocumentRecord* d = ctx && ctx->globals ? eng_current_document(ctx) : nullptr;
  // A set name longer than a glyph name's source cannot be looked up.
  if (!d || !name || name_len <= 0 || name_len > 256) return ZK_ERR_GENERAL;
  char set[257];
  std::memcpy(set, name, static_cast<size_t>(name_len));
  set[name_len] = 0;
  if (std::strchr(set, '#')) return ZK_ERR_GENERAL;
  EcharAttributes a{};
  if (doc_echar_attributes(attributes, 0, &a) != ZK_OK) return ZK_ERR_GENERAL;
  // The font size as the other inline pictures take it.
  const int16_t size = static_cast<int16_t>(font && font->size_class ? font->size_class : 16);
  const bool book = std::strcmp(set, kZkEcharSet) == 0;
  const int horizontal = d->style && (d->style->direction & 0x01) ? 1 : 0;
  int16_t w = 0, h = 0;
  const int found = book ? doc_glyph_size_book(ctx, d->echar_source, size, a.code, &w, &h, horizontal)
                         : doc_glyph_size_named(ctx, set, size, a.code, &w, &h, horizontal);
  // Only a glyph some set holds is made an object (the others resolve to
  // images or text before this).
  if (!found || w <= 0 || h <= 0) return ZK_ERR_GENERAL;
  const int64_t scaled = int64_t{w} * size / h;
  const auto width = static_cast<int16_t>(scaled < 1 ? 1 : scaled > 0x7FFF ? 0x7FFF : scaled);
  char glyph[300];
  if (eng_echar_glyph_name(set, a.code, 0, static_cast<uint32_t>(size), glyph, sizeof glyph) != ZK_OK)
    return ZK_ERR_GENERAL;
  ResourceRef* ref = lay_imageref_create(ctx, &d->resources, glyph, 1, width, size, 0, 0, 0);
  if (!ref) return ZK_ERR_NO_MEMORY;
  const int r = lay_object_run_new(ctx, NODE_OBJECT, ref, 0, width, size, 0, out);
  lay_resource_release(ctx, &d->resources, ref);
  return r;
}
