// Shared font records and the document's settings record with its setters.
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"

namespace {

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// The per-size metrics of a size class: full and half cell, line and gap.
void derive_metrics(FontRecord* font) {
  int16_t size = static_cast<int16_t>(font->size_class ? font->size_class : 1);
  font->metrics[0] = size;
  font->metrics[1] = static_cast<int16_t>((size + 1) / 2);
  font->metrics[2] = static_cast<int16_t>(size + size / 2);
  font->metrics[3] = static_cast<int16_t>(size / 2);
}

uint16_t* wcs_copy(ZkEngineContext* ctx, const uint16_t* s) {
  uint32_t bytes = 2 * (eng_wcslen(s) + 1);
  auto* copy = static_cast<uint16_t*>(eng_record_alloc(ctx, bytes));
  if (copy) eng_memcpy(copy, s, bytes);
  return copy;
}

void copy3(uint8_t* to, const uint8_t* from) { eng_memcpy(to, from, 3); }

}  // namespace

FontRecord* eng_font_alloc(ZkEngineContext* ctx) {
  return static_cast<FontRecord*>(eng_record_alloc(ctx, sizeof(FontRecord)));
}

int eng_font_desc_init(ZkEngineContext* ctx, FontRecord* font) {
  if (!font) return ZK_ERR_GENERAL;
  eng_memset(font, 0, sizeof *font);
  DocumentRecord* d = eng_current_document(ctx);
  font->size_class = d ? d->default_size_class : 9;
  font->weight_word = 400;
  font->back_colour[0] = font->back_colour[1] = font->back_colour[2] = 255;
  derive_metrics(font);
  return ZK_OK;
}

void eng_font_take_page_colours(const DocumentRecord* document, FontRecord* font) {
  if (!document || !document->style || !font) return;
  copy3(font->text_colour, document->style->colour_1);
  copy3(font->back_colour, document->style->colour_2);
}

int eng_font_desc_copy(FontRecord* destination, const FontRecord* source) {
  if (!destination || !source) return ZK_ERR_GENERAL;
  int32_t refcount = destination->refcount;
  eng_memcpy(destination, source, sizeof *destination);
  destination->name[kFontNameUnits - 1] = 0;
  destination->refcount = refcount;
  derive_metrics(destination);
  return ZK_OK;
}

int eng_font_unref(ZkEngineContext* ctx, FontRecord* font, uint32_t* out_freed) {
  if (out_freed) *out_freed = 0;
  if (!ctx || !ctx->globals || !font || font->refcount <= 0) return ZK_ERR_GENERAL;
  if (--font->refcount == 0) {
    eng_pool_free(pool_of(ctx), font);
    if (out_freed) *out_freed = 1;
  }
  return ZK_OK;
}

DocumentStyle* eng_settings_alloc(ZkEngineContext* ctx) {
  return static_cast<DocumentStyle*>(eng_record_alloc(ctx, sizeof(DocumentStyle)));
}

int eng_settings_init(ZkEngineContext*, DocumentStyle* s) {
  if (!s) return ZK_ERR_GENERAL;
  eng_memset(s, 0, sizeof *s);
  s->progression = s->host_progression = 1;
  s->colour_2[0] = s->colour_2[1] = s->colour_2[2] = 255;
  s->host_colour_2[0] = s->host_colour_2[1] = s->host_colour_2[2] = 255;
  s->colour_3[2] = 255;
  s->layout_byte = 1;
  s->link_colour_index = 4;
  s->object_paging = 3;
  s->zoom_max_level = 4;
  // Double angle brackets: the bracket ruby that plain books are written in.
  s->ruby_notation = 2;
  return ZK_OK;
}

int eng_settings_free(ZkEngineContext* ctx, DocumentStyle* s) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (!s) return ZK_OK;
  eng_pool_free(pool_of(ctx), s->face_name);
  eng_pool_free(pool_of(ctx), s->host_face);
  eng_pool_free(pool_of(ctx), s->book_face);
  eng_pool_free(pool_of(ctx), s);
  return ZK_OK;
}

int32_t eng_style_set_direction(ZkEngineContext*, DocumentStyle* style, int32_t bit) {
  if (!style || (bit != 0 && bit != 1)) return ZK_ERR_GENERAL;
  style->host_direction = static_cast<int16_t>(bit);
  style->host_set |= 0x04;
  int32_t effective = (style->book_fixed & 0x04) ? (style->book_direction & 1) : bit;
  style->direction = static_cast<int16_t>((style->direction & ~1) | effective);
  return ZK_OK;
}

int32_t eng_style_set_progression(ZkEngineContext*, DocumentStyle* style, int32_t value) {
  if (!style || (value != 1 && value != 16)) return ZK_ERR_GENERAL;
  style->host_progression = static_cast<uint8_t>(value);
  style->host_set |= 0x400;
  if (style->book_fixed & 0x400) value = style->book_progression == 1 ? 16 : 1;
  style->progression = static_cast<uint8_t>(value);
  return ZK_OK;
}

namespace {

int32_t set_level(DocumentStyle* style, uint16_t level, uint16_t most, uint32_t flag, uint16_t DocumentStyle::*host,
                  uint16_t DocumentStyle::*book, uint16_t DocumentStyle::*effective) {
  if (!style || level > most) return ZK_ERR_GENERAL;
  style->*host = level;
  style->host_set |= flag;
  style->*effective = (style->book_fixed & flag) ? style->*book : level;
  return ZK_OK;
}

int32_t set_colour(DocumentStyle* style, const uint8_t* rgb, uint8_t (DocumentStyle::*host)[3],
                   uint8_t (DocumentStyle::*book)[3], uint8_t DocumentStyle::*book_has,
                   uint8_t (DocumentStyle::*effective)[3]) {
  if (!style || !rgb) return ZK_ERR_ARGUMENT;
  copy3(style->*host, rgb);
  copy3(style->*effective, style->*book_has ? style->*book : rgb);
  return ZK_OK;
}

}  // namespace

int32_t eng_style_set_level_a(ZkEngineContext*, DocumentStyle* style, uint16_t level) {
  return set_level(style, level, 4, 0x10, &DocumentStyle::host_level_a, &DocumentStyle::book_level_a,
                   &DocumentStyle::level_a);
}

int32_t eng_style_set_level_b(ZkEngineContext*, DocumentStyle* style, uint16_t level) {
  return set_level(style, level, 4, 0x40, &DocumentStyle::host_level_b, &DocumentStyle::book_level_b,
                   &DocumentStyle::level_b);
}

int32_t eng_style_set_level_c(ZkEngineContext*, DocumentStyle* style, uint16_t level) {
  return set_level(style, level, 5, 0x20, &DocumentStyle::host_level_c, &DocumentStyle::book_level_c,
                   &DocumentStyle::level_c);
}

int32_t eng_style_set_colour_1(ZkEngineContext*, DocumentStyle* style, const uint8_t* rgb) {
  return set_colour(style, rgb, &DocumentStyle::host_colour_1, &DocumentStyle::book_colour_1,
                    &DocumentStyle::book_has_colour_1, &DocumentStyle::colour_1);
}

int32_t eng_style_set_colour_2(ZkEngineContext*, DocumentStyle* style, const uint8_t* rgb) {
  return set_colour(style, rgb, &DocumentStyle::host_colour_2, &DocumentStyle::book_colour_2,
                    &DocumentStyle::book_has_colour_2, &DocumentStyle::colour_2);
}

int32_t eng_style_set_face(ZkEngineContext* ctx, DocumentStyle* style, const uint16_t* face) {
  if (!ctx || !ctx->globals || !style || !face) return ZK_ERR_GENERAL;
  if (face[0] == 0) return ZK_OK;  // an empty name loads nothing
  const uint16_t* effective = (style->book_settings & 0x01) && style->book_face ? style->book_face : face;
  // Both copies first, so that a failure changes nothing.
  uint16_t* host = wcs_copy(ctx, face);
  uint16_t* shown = host ? wcs_copy(ctx, effective) : nullptr;
  if (!shown) {
    eng_pool_free(pool_of(ctx), host);
    return ZK_ERR_NO_MEMORY;
  }
  eng_pool_free(pool_of(ctx), style->host_face);
  eng_pool_free(pool_of(ctx), style->face_name);
  style->host_face = host;
  style->face_name = shown;
  return ZK_OK;
}

int32_t eng_style_set_size(ZkEngineContext*, DocumentStyle* style, uint16_t size_code) {
  if (!style || size_code >= 256) return ZK_ERR_GENERAL;
  style->host_size_code = size_code;
  style->size_code = (style->book_settings & 0x80) ? style->book_size_code : size_code;
  return ZK_OK;
}

int32_t eng_style_set_value_d(ZkEngineContext*, DocumentStyle* style, uint8_t value) {
  if (!style) return ZK_ERR_GENERAL;
  style->host_value_d = value;
  style->host_set |= 0x80;
  style->value_d = value;
  return ZK_OK;
}

int32_t eng_style_set_switch_h(ZkEngineContext*, DocumentStyle* style, uint8_t value) {
  if (!style || value > 1) return ZK_ERR_GENERAL;
  style->host_switch_h = value;
  style->host_set |= 0x200;
  style->switch_h = value;
  return ZK_OK;
}

int32_t eng_style_set_value_k(ZkEngineContext*, DocumentStyle* style, int32_t value) {
  if (!style) return ZK_ERR_GENERAL;
  style->value_k = value;
  return ZK_OK;
}

// Light colours get a darker companion and dark ones a lighter, half way to
// black or white by their luma (Rec. 601 weights).
int32_t eng_colour_derive(uint32_t rgb, uint8_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  uint32_t c[3];
  for (int i = 0; i < 3; ++i) c[i] = (rgb >> (8 * i)) & 0xFF;
  const uint32_t luma = (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000;
  for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(luma >= 128 ? c[i] / 2 : c[i] + (255 - c[i]) / 2);
  return ZK_OK;
}

// Both give the direction in the sense of a flow's markup defaults: value bit
// 0 set for vertical text. The style's own direction bit is set for
// horizontal text, so the book's fixed direction is turned round here.
int eng_doc_style_direction(ZkEngineContext*, DocumentRecord* document, uint8_t* flags, uint8_t* value) {
  if (!document || !document->style || !flags || !value) return ZK_ERR_GENERAL;
  const DocumentStyle* s = document->style;
  *flags = static_cast<uint8_t>(s->book_fixed & 0x04);
  *value = (s->book_direction & 1) ? 0 : 1;
  return ZK_OK;
}

int eng_flow_style_direction(ZkEngineContext*, ZkContentHeader* flow, uint8_t* flags, uint8_t* value) {
  if (!flow || !(flow->kind_flags & 1) || !flags || !value) return ZK_ERR_GENERAL;
  const uint32_t given = reinterpret_cast<const ZkFlowRecord*>(flow)->text_defaults.flags;
  *flags = static_cast<uint8_t>(given & 0x04);
  *value = static_cast<uint8_t>((given >> 3) & 0x03);
  return ZK_OK;
}
