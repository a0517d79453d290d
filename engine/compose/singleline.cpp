// Short texts laid out on one line: titles, running heads and labels. A
// character the host cannot show is an external character; one that has no
// glyph shows the geta mark. A text that does not fit is cut and ends with
// one ellipsis.
#include <algorithm>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

constexpr uint8_t kGetaMark[2] = {0x81, 0xAC};
constexpr uint8_t kEllipsisMark[2] = {0x81, 0x63};
constexpr uint16_t kEllipsis = 0x2026;

ContentNode* last_run(const RunList* list) {
  return list->items.count ? static_cast<ContentNode*>(list->items.items[list->items.count - 1]) : nullptr;
}

// One UTF-8 sequence at the front of bytes: its code and length (at least
// one byte; a broken sequence stands for itself as one byte).
uint32_t next_utf8(const uint8_t* bytes, int64_t left, uint16_t* code) {
  const uint8_t lead = bytes[0];
  uint32_t want = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
  bool valid = want > 0 && left >= want;
  for (uint32_t k = 1; valid && k < want; ++k) valid = (bytes[k] & 0xC0) == 0x80;
  if (!valid) {
    *code = lead;
    return 1;
  }
  uint8_t cell[4] = {0, 0, 0, 0};
  std::copy_n(bytes, want, cell);
  eng_utf8_get_char(cell, code);
  return want;
}

bool external(ZkEngineContext* ctx, uint16_t code) {
  uint32_t available = 0;
  return eng_char_available(ctx, code, &available) != ZK_OK || !available;
}

}  // namespace

int lay_line_offer_char(ZkEngineContext* ctx, uint16_t code, int32_t text_pos, int32_t length, FontRecord* font,
                        RunList* list, int32_t* out_overflow, uint32_t writing) {
  if (!ctx || !font || !list || !out_overflow) return ZK_ERR_GENERAL;
  ContentNode* run = nullptr;
  const int rc = lay_char_run_new(ctx, nullptr, text_pos, length, list->pen, 0, nullptr, code, font, &run, writing, 0, 0);
  if (rc != ZK_OK) return rc;
  if (int64_t{list->pen} + run->inline_extent - 1 > list->measure_end) {
    doc_node_free(ctx, run);
    *out_overflow = 1;
    return ZK_OK;
  }
  if (doc_runlist_add_node(ctx, list, run) != ZK_OK) {
    doc_node_free(ctx, run);
    return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

namespace {

// A Shift_JIS mark as one character, placed whether it fits or not.
int add_mark(ZkEngineContext* ctx, const uint8_t (&sjis)[2], FontRecord* font, RunList* list, uint32_t writing) {
  uint16_t code = 0;
  if (eng_sjis_get_char(sjis, &code) != 2) return ZK_ERR_GENERAL;
  ContentNode* run = nullptr;
  const int rc = lay_char_run_new(ctx, nullptr, -1, 0, list->pen, 0, nullptr, code, font, &run, writing, 0, 0);
  if (rc != ZK_OK) return rc;
  if (doc_runlist_add_node(ctx, list, run) != ZK_OK) {
    doc_node_free(ctx, run);
    return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

int add_text(ZkEngineContext* ctx, const uint8_t* text, int64_t length, FontRecord* font, RunList* list,
             int32_t* overflow, uint32_t writing, bool externals) {
  for (int64_t at = 0; at < length && !*overflow;) {
    uint16_t code = 0;
    const uint32_t used = next_utf8(text + at, length - at, &code);
    const int32_t pos = static_cast<int32_t>(std::min<int64_t>(at, INT32_MAX));
    at += used;
    if (used == 1 && (code == '\r' || code == '\n')) continue;
    if (used == 1 && code == '\t') code = ' ';
    if (externals && external(ctx, code)) {
      int32_t added = 0;
      const int rc = lay_external_char_add(ctx, code, font, &added, list, overflow, writing);
      if (rc != ZK_OK) return rc;
      if (!added && !*overflow) {
        // No glyph: the geta mark in its place, when it fits.
        uint16_t geta = 0;
        eng_sjis_get_char(kGetaMark, &geta);
        if (lay_line_offer_char(ctx, geta, pos, static_cast<int32_t>(used), font, list, overflow, writing) != ZK_OK)
          return ZK_ERR_GENERAL;
      }
      continue;
    }
    const int rc = lay_line_offer_char(ctx, code, pos, static_cast<int32_t>(used), font, list, overflow, writing);
    if (rc != ZK_OK) return rc;
  }
  return ZK_OK;
}

}  // namespace

int lay_external_char_add(ZkEngineContext* ctx, uint16_t code, FontRecord* font, int32_t* out_added, RunList* list,
                          int32_t* out_overflow, uint32_t writing) {
  if (!ctx || !font || !out_added || !list || !out_overflow) return ZK_ERR_GENERAL;
  *out_added = 0;
  (void)code;
  (void)writing;
  // The external-character glyphs are objects of the markup layer; without
  // one the character is not added and the caller shows the geta mark.
  return ZK_OK;
}

int lay_text_add_plain(ZkEngineContext* ctx, const uint8_t* text, int32_t length, FontRecord* font, RunList* list,
                       int32_t* out_overflow, uint32_t writing) {
  if (!ctx || !text || length < 0 || !font || !list || !out_overflow) return ZK_ERR_GENERAL;
  *out_overflow = 0;
  return add_text(ctx, text, length, font, list, out_overflow, writing, false);
}

int lay_text_add_with_external(ZkEngineContext* ctx, const uint8_t* text, int32_t length, FontRecord* font,
                               RunList* list, int32_t* out_overflow, uint32_t writing) {
  if (!ctx || !text || length < 0 || !font || !list || !out_overflow) return ZK_ERR_GENERAL;
  *out_overflow = 0;
  return add_text(ctx, text, length, font, list, out_overflow, writing, true);
}

int lay_line_truncate_ellipsis(ZkEngineContext* ctx, FontRecord* font, RunList* list, uint32_t writing) {
  if (!ctx || !font || !list) return ZK_ERR_GENERAL;
  if (list->truncated == 1) return ZK_OK;
  ContentNode* probe = nullptr;
  const int rc = lay_char_run_new(ctx, nullptr, -1, 0, 0, 0, nullptr, kEllipsis, font, &probe, writing, 0, 0);
  if (rc != ZK_OK) return rc;
  const int32_t width = probe->inline_extent;
  doc_node_free(ctx, probe);
  while (int64_t{list->measure_end} - list->pen + 1 < width) {
    ContentNode* r = last_run(list);
    if (!r) break;
    eng_array_remove_at(&list->items, list->items.count - 1);
    list->pen = eng_saturate16(int64_t{r->inline_offset} + r->extra);
    doc_node_free(ctx, r);
  }
  if (add_mark(ctx, kEllipsisMark, font, list, writing) != ZK_OK) return ZK_ERR_GENERAL;
  list->truncated = 1;
  return ZK_OK;
}

int lay_text_single_line(ZkEngineContext* ctx, const uint8_t* text, int32_t length, FontRecord* font, int16_t height,
                         int16_t start_pen, int16_t measure_end, RunList* list, uint32_t writing) {
  if (!ctx || !ctx->globals || !text || !list || !font || length < 0) return ZK_ERR_GENERAL;
  const DocumentRecord* doc = eng_current_document(ctx);
  if (!doc) return ZK_ERR_GENERAL;
  list->height = height;
  list->measure_start = 0;
  list->measure_end = measure_end;
  if (start_pen > 0) list->pen = start_pen;
  int32_t overflow = 0;
  const int rc = doc->class_table_mode != 0 ? lay_text_add_plain(ctx, text, length, font, list, &overflow, writing)
                                            : lay_text_add_with_external(ctx, text, length, font, list, &overflow, writing);
  if (rc != ZK_OK) return rc;
  return overflow ? lay_line_truncate_ellipsis(ctx, font, list, writing) : ZK_OK;
}

int lay_text_line_box(ZkEngineContext* ctx, const SectionItem* item, const RunList* list, int16_t top,
                      int32_t* out_top_left, int32_t* out_bottom_right) {
  if (!ctx || !item || !list || !out_top_left || !out_bottom_right) return ZK_ERR_GENERAL;
  const int32_t left = item->inset_box[0];
  const int32_t right = int32_t{item->page_width} - 1 - item->inset_box[2];
  const int32_t bottom = int32_t{top} + list->height - 1;
  *out_top_left = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(top)) << 16) |
                                       static_cast<uint16_t>(left));
  *out_bottom_right = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(eng_saturate16(bottom))) << 16) |
                                           static_cast<uint16_t>(eng_saturate16(right)));
  return ZK_OK;
}
