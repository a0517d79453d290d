// Short texts laid out on one line: titles, running heads and labels. A
// character the host cannot show is an external character; one that has no
// glyph shows the geta mark. A text that does not fit is cut and ends with
// one ellipsis.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

constexpr uint8_t kGetaMark[2] = {0x81, 0xAC};
constexpr uint8_t kEllipsisMark[2] = {0x81, 0x63};
// Used for measuring alone, while the mark placed is decoded from kEllipsisMark. Both must name
// the same character, or the room made would not match the mark.
constexpr uint16_t kEllipsis = 0x2026;

ContentNode* last_run(const RunList* list) {
  return list->items.count ? static_cast<ContentNode*>(list->items.items[list->items.count - 1]) : nullptr;
}

// One UTF-8 sequence at the front of bytes: its code and length (at least
// one byte; a broken sequence stands for itself as one byte).
uint32_t next_utf8(const uint8_t* bytes, int64_t left, uint16_t* code) {
  // Reads a byte at once, so at least one must be left.
  const uint8_t lead = bytes[0];
  // Continuation bytes and the leads of four-byte sequences give 0 and take the one-byte way
  // below; the code has room for 16 bits.
  uint32_t want = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
  // The length is tested before the loop looks at any following byte, so a sequence cut off by the
  // end of the text is not read past it.
  bool valid = want > 0 && left >= want;
  for (uint32_t k = 1; valid && k < want; ++k) valid = (bytes[k] & 0xC0) == 0x80;
  if (!valid) {
    *code = lead;
    return 1;
  }
  // The decoder gets a zero-padded copy: E3 81 82 becomes E3 81 82 00.
  uint8_t cell[4] = {0, 0, 0, 0};
  std::copy_n(bytes, want, cell);
  eng_utf8_get_char(cell, code);
  return want;
}

bool external(ZkEngineContext* ctx, uint16_t code) {
  uint32_t available = 0;
  // A failed query counts as not available, so the character is looked up in the sets instead of
  // being placed as text.
  return eng_char_available(ctx, code, &available) != ZK_OK || !available;
}

}  // namespace

// A character that does not fit is no error: the result is ZK_OK with *out_overflow set to 1. The
// flag is never cleared here, so the caller must start it at 0.
int lay_line_offer_char(ZkEngineContext* ctx, uint16_t code, int32_t text_pos, int32_t length, FontRecord* font,
                        RunList* list, int32_t* out_overflow, uint32_t writing) {
  if (!ctx || !font || !list || !out_overflow) return ZK_ERR_GENERAL;
  ContentNode* run = nullptr;
  const int rc = lay_char_run_new(ctx, nullptr, text_pos, length, list->pen, 0, nullptr, code, font, &run, writing, 0, 0);
  if (rc != ZK_OK) return rc;
  // measure_end is the last usable position, not one past it. At pen 90 with measure_end 99, a run
  // of 10 ends on 99 and fits; one of 11 does not. The sum is taken in 64 bits so that it cannot
  // wrap.
  if (int64_t{list->pen} + run->inline_extent - 1 > list->measure_end) {
    doc_node_free(ctx, run);
    *out_overflow = 1;
    return ZK_OK;
  }
  // Until the list has accepted the run it belongs to this function, which therefore frees it on
  // failure.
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
  // Position -1 and length 0 are passed because the mark stands for no bytes of the text.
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
    // Taken before the advance, so the run carries the offset of its character's first byte.
    const int32_t pos = static_cast<int32_t>(std::min<int64_t>(at, INT32_MAX));
    at += used;
    // Line breaks are dropped and a tab becomes a space, which keeps the text on its one line.
    if (used == 1 && (code == '\r' || code == '\n')) continue;
    if (used == 1 && code == '\t') code = ' ';
    if (externals && external(ctx, code)) {
      int32_t added = 0;
      const int rc = lay_external_char_add(ctx, kZkEcharSet, code, font, &added, list, overflow, writing, nullptr);
      if (rc != ZK_OK) return rc;
      // Neither added nor overflowing means that no set holds a glyph. After an overflow nothing
      // may be put in its place, and the loop ends.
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

namespace {

// The external-character run of a glyph that a set holds: a character
// item showing the glyph resource "set#code#variant#size" at the font's
// size, as wide as the glyph's proportions give.
int glyph_run(ZkEngineContext* ctx, DocumentRecord* doc, const char* name, uint16_t code, FontRecord* font,
              uint32_t writing, ContentNode** out) {
  *out = nullptr;
  const int16_t size = static_cast<int16_t>(font->size_class ? font->size_class : 16);
  const bool book = std::strcmp(name, kZkEcharSet) == 0;
  const int horizontal = (writing & 0x01) ? 1 : 0;
  int16_t w = 0, h = 0;
  const int found = book ? doc_glyph_size_book(ctx, doc->echar_source, size, code, &w, &h, horizontal)
                         : doc_glyph_size_named(ctx, name, size, code, &w, &h, horizontal);
  // Besides a missing glyph this rejects a height of 0, which the next step divides by.
  if (!found || w <= 0 || h <= 0) return ZK_ERR_GENERAL;
  // The glyph is scaled to the font size with its proportions kept: 24 by 32 at size 16 becomes 12
  // wide. The result is held between 1 and 0x7FFF, so a very narrow glyph still advances the pen.
  const int64_t scaled = int64_t{w} * size / h;
  const auto width = static_cast<int16_t>(scaled < 1 ? 1 : scaled > 0x7FFF ? 0x7FFF : scaled);
  // lay_external_char_run admits names of up to 256 bytes, which leaves 44 for the suffix and the
  // terminator. Raise both limits together.
  char glyph[300];
  if (eng_echar_glyph_name(name, code, 0, static_cast<uint32_t>(size), glyph, sizeof glyph) != ZK_OK)
    return ZK_ERR_GENERAL;
  ContentNode* run = doc_node_new(ctx, NODE_IMAGE);
  if (!run) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  auto* image = reinterpret_cast<ImageNode*>(run);
  image->resource = lay_imageref_create(ctx, &doc->resources, glyph, 1, width, size, 0, 0, 0);
  // From here on the run is freed on failure, and either failure is reported as lack of memory.
  if (!image->resource || doc_run_set_font(ctx, run, font) != ZK_OK) {
    doc_node_free(ctx, run);
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  run->inline_extent = width;
  run->cross_extent = size;
  run->extent_c = size;
  // At the top of the line's body, as the characters stand; upright in
  // vertical writing.
  run->cross_offset = 0;
  run->baseline_shift = eng_saturate16(-int32_t{size});
  if (!horizontal) run->glyph_flags |= 0x02;
  *out = run;
  return ZK_OK;
}

}  // namespace

// ZK_OK with *out_fits at 0 means that the line has no room. A run handed out in *out_run is
// already in the list, so the caller must not free it.
int lay_external_char_run(ZkEngineContext* ctx, int32_t kind, const char* name, uint16_t code, FontRecord* font,
                          RunList* list, int32_t* out_fits, ContentNode** out_run, uint32_t writing) {
  if (!ctx || !ctx->globals || !name || !font || !list || !out_fits || !out_run) return ZK_ERR_GENERAL;
  *out_fits = 0;
  *out_run = nullptr;
  DocumentRecord* doc = eng_current_document(ctx);
  if (!doc) return ZK_ERR_GENERAL;
  const size_t name_len = std::strlen(name);
  if (name_len == 0 || name_len > 256) return ZK_ERR_GENERAL;
  // The style's font under the set's name: the line measures the glyph by
  // its set, and the style keeps its own font.
  FontRecord wanted = *font;
  // The font record takes a shortened name when the set's name is too long for it; the glyph
  // lookup still gets the full name.
  const size_t units = std::min<size_t>(name_len, kFontNameUnits - 1);
  for (size_t i = 0; i < units; ++i) wanted.name[i] = static_cast<uint8_t>(name[i]);
  wanted.name[units] = 0;
  // Released once at the end, so the code between must set rc and fall through instead of
  // returning.
  FontRecord* set_font = lay_font_acquire(ctx, &doc->fonts, &wanted);
  if (!set_font) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  int rc = ZK_OK;
  if (kind == kEcharAsCharacter) {
    // lay_line_offer_char answers ZK_OK for an overflow too; a longer list is the sign that the
    // run was placed.
    const uint32_t before = list->items.count;
    int32_t overflow = 0;
    rc = lay_line_offer_char(ctx, code, -1, 0, set_font, list, &overflow, writing);
    if (rc == ZK_OK && list->items.count > before) {
      *out_fits = 1;
      *out_run = last_run(list);
    }
  } else {
    ContentNode* run = nullptr;
    rc = glyph_run(ctx, doc, name, code, set_font, writing, &run);
    if (rc == ZK_OK) {
      // The same inclusive limit as in lay_line_offer_char. A run that does not fit is freed, and
      // rc stays ZK_OK.
      if (int64_t{list->pen} + run->inline_extent - 1 > list->measure_end) {
        doc_node_free(ctx, run);
      } else if (doc_runlist_add_node(ctx, list, run) != ZK_OK) {
        doc_node_free(ctx, run);
        rc = ZK_ERR_GENERAL;
      } else {
        *out_fits = 1;
        *out_run = run;
      }
    }
  }
  lay_font_release(ctx, &doc->fonts, set_font);
  return rc;
}

int lay_external_char_add(ZkEngineContext* ctx, const char* name, uint16_t code, FontRecord* font,
                          int32_t* out_added, RunList* list, int32_t* out_overflow, uint32_t writing,
                          int32_t* out_outcome) {
  if (!ctx || !ctx->globals || !name || !font || !out_added || !list || !out_overflow) return ZK_ERR_GENERAL;
  *out_added = 0;
  // The outcome is 1 while no glyph has been made and 2 once one was, whether or not it fitted. An
  // error in between leaves it at 1.
  if (out_outcome) *out_outcome = 1;
  // Only a glyph some set holds is shown; the rest is the caller's (the
  // geta mark).
  const int32_t kind = doc_echar_find_in_sets(ctx, name, ENC_UTF8, code);
  if (kind != kEcharSetFirst && kind != kEcharSetSecond) return ZK_OK;
  int32_t fits = 0;
  ContentNode* run = nullptr;
  const int rc = lay_external_char_run(ctx, kind, name, code, font, list, &fits, &run, writing);
  if (rc != ZK_OK) return rc;
  if (out_outcome) *out_outcome = 2;
  if (fits)
    *out_added = 1;
  else
    *out_overflow = 1;
  return ZK_OK;
}

int lay_text_add_plain(ZkEngineContext* ctx, const uint8_t* text, int32_t length, FontRecord* font, RunList* list,
                       int32_t* out_overflow, uint32_t writing) {
  if (!ctx || !text || length < 0 || !font || !list || !out_overflow) return ZK_ERR_GENERAL;
  *out_overflow = 0;
  // The flag has to be 0 by now, because add_text places nothing while it is set.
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
  // Makes a second call harmless: the line keeps its one ellipsis.
  if (list->truncated == 1) return ZK_OK;
  ContentNode* probe = nullptr;
  // A throwaway run gives the width in this font and writing direction; it is never put in the
  // list.
  const int rc = lay_char_run_new(ctx, nullptr, -1, 0, 0, 0, nullptr, kEllipsis, font, &probe, writing, 0, 0);
  if (rc != ZK_OK) return rc;
  const int32_t width = probe->inline_extent;
  doc_node_free(ctx, probe);
  // Runs are taken off the end until the ellipsis fits. With measure_end 99, pen 95 and width 10
  // there is room for 5; removing a run that began at 88 moves the pen back there and leaves 12.
  while (int64_t{list->measure_end} - list->pen + 1 < width) {
    ContentNode* r = last_run(list);
    // With the list empty the ellipsis is placed anyway, even if it is wider than the line.
    if (!r) break;
    eng_array_remove_at(&list->items, list->items.count - 1);
    // Must be read before the node is freed: the pen returns to where the removed run began.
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
  // A start of 0 or less keeps the pen that the list already has.
  if (start_pen > 0) list->pen = start_pen;
  int32_t overflow = 0;
  // A class table mode other than 0 skips the lookup of external characters.
  const int rc = doc->class_table_mode != 0 ? lay_text_add_plain(ctx, text, length, font, list, &overflow, writing)
                                            : lay_text_add_with_external(ctx, text, length, font, list, &overflow, writing);
  if (rc != ZK_OK) return rc;
  return overflow ? lay_line_truncate_ellipsis(ctx, font, list, writing) : ZK_OK;
}

int lay_text_line_box(ZkEngineContext* ctx, const SectionItem* item, const RunList* list, int16_t top,
                      int32_t* out_top_left, int32_t* out_bottom_right) {
  if (!ctx || !item || !list || !out_top_left || !out_bottom_right) return ZK_ERR_GENERAL;
  const int32_t left = item->inset_box[0];
  // Right and bottom are inclusive: a page width of 600 with an inset of 20 gives 579, and top 10
  // with height 24 gives 33.
  const int32_t right = int32_t{item->page_width} - 1 - item->inset_box[2];
  const int32_t bottom = int32_t{top} + list->height - 1;
  *out_top_left = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(top)) << 16) |
                                       static_cast<uint16_t>(left));
  *out_bottom_right = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(eng_saturate16(bottom))) << 16) |
                                           static_cast<uint16_t>(eng_saturate16(right)));
  // Each corner holds its vertical position in the upper 16 bits and its horizontal one in the
  // lower: right 579 and bottom 33 pack to 0x00210243. The casts through uint16_t keep a negative
  // horizontal value from spilling into the upper half.
  return ZK_OK;
}
