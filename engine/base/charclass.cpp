// Layout classes of single characters and the availability pages that tell
// ordinary characters from external ones.
#include <mutex>

#include "engine/base/enc_tables.h"
#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"

namespace {

constexpr uint32_t kPageSize = 256;

bool small_kana(uint32_t c) {
  switch (c) {
    case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3063:
    case 0x3083: case 0x3085: case 0x3087: case 0x308E: case 0x30A1: case 0x30A3:
    case 0x30A5: case 0x30A7: case 0x30A9: case 0x30C3: case 0x30E3: case 0x30E5:
    case 0x30E7: case 0x30EE: case 0x30F5: case 0x30F6:
      return true;
    default:
      return false;
  }
}

bool upright_half(uint32_t c) {
  static const struct {
    uint32_t first, last;
  } kRanges[] = {
      {0x2010, 0x2010}, {0x2015, 0x2015}, {0x2025, 0x2026}, {0x2190, 0x21EA}, {0x2208, 0x2208},
      {0x220B, 0x220B}, {0x221D, 0x221D}, {0x2225, 0x222A}, {0x223D, 0x228B}, {0x2500, 0x254B},
      {0x3008, 0x3011}, {0x3014, 0x301B}, {0xFFE3, 0xFFE3}, {0xFF08, 0xFF09}, {0xFF0D, 0xFF0D},
      {0xFF1A, 0xFF1E}, {0xFF3B, 0xFF3B}, {0xFF3D, 0xFF3D}, {0xFF3F, 0xFF3F}, {0xFF5B, 0xFF5D},
  };
  for (auto& r : kRanges)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

// Class of one character on a class page: 0 when the Shift_JIS conversion
// holds it, 2 for control characters, 1 otherwise; a few marks are fixed.
uint8_t page_class(uint32_t u) {
  if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || (u >= 0x7F && u <= 0x9F)) return 2;
  if (u >= 0x0300 && u <= 0x036F) return 1;  // combining marks
  if (u == 0x3004 || (u >= 0x3016 && u <= 0x303F)) return 1;
  if (u < 0x80) return 0;
  const uint16_t* enc = kSjisEncodePages[u >> 8];
  return enc && enc[u & 0xFF] ? 0 : 1;
}

bool listed_page(uint32_t high) {
  switch (high) {
    case 0x00: case 0x03: case 0x04: case 0x20: case 0x21: case 0x22: case 0x23:
    case 0x25: case 0x26: case 0x30: case 0xE0: case 0xE1: case 0xF9: case 0xFA: case 0xFF:
      return true;
    default:
      return high >= 0x34 && high <= 0x9F;
  }
}

struct ClassPages {
  uint8_t data[256][kPageSize];
  uint8_t* pages[256];
};

const ClassPages& class_pages() {
  static ClassPages built;
  static std::once_flag once;
  std::call_once(once, [] {
    for (uint32_t high = 0; high < 256; ++high) {
      built.pages[high] = nullptr;
      // Every page the conversion holds exists, so that no character it
      // can write is taken for an external one.
      if (!listed_page(high) && !kSjisEncodePages[high]) continue;
      for (uint32_t low = 0; low < kPageSize; ++low) built.data[high][low] = page_class(high << 8 | low);
      built.pages[high] = built.data[high];
    }
  });
  return built;
}

}  // namespace

uint8_t eng_char_class(uint32_t c) {
  if (c <= 0x7E || c == 0xA5 || c == 0x203E || (c >= 0xFF61 && c <= 0xFF9F)) return 1;
  if (c >= 0x30FD && c <= 0xFF07) return 0;
  if (c >= 0x3041 && c <= 0x30FC) return c == 0x30FC ? 0x09 : small_kana(c) ? 0x10 : 0;
  if (c == 0x2018 || c == 0x201C) return 0x50;
  if (c == 0x2019 || c == 0x201D) return 0x94;
  if (upright_half(c)) return 1;
  if (c == 0x3001 || c == 0x3002 || c == 0xFF0C || c == 0xFF0E) return 0x30;
  if (c == 0xFF5E) return 0x09;
  return 0;
}

uint8_t eng_char_class_book(const uint8_t* book_table, uint32_t code) {
  return book_table && code <= 0xFFFF ? book_table[code] : 0;
}

int eng_char_available(ZkEngineContext* ctx, uint32_t code, uint32_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  // Without a viewer there are no pages, so nothing is ordinary text.
  ZkEngineGlobals* g = ctx ? ctx->globals : nullptr;
  *out = code <= 0xFFFF && g && g->viewer &&
                 eng_char_pages_available(g->viewer->char_pages, static_cast<uint16_t>(code))
             ? 1
             : 0;
  return ZK_OK;
}

void eng_char_pages_clear(uint8_t** table) {
  if (!table) return;
  for (uint32_t i = 0; i < 256; ++i) table[i] = nullptr;
}

void eng_char_pages_free(ZkEngineContext* ctx, uint8_t** table) {
  if (!ctx || !ctx->globals || !table) return;
  for (uint32_t i = 0; i < 256; ++i) {
    if (table[i]) eng_pool_free(&ctx->globals->pool, table[i]);
    table[i] = nullptr;
  }
}

int eng_char_pages_copy_default(ZkEngineContext* ctx, uint8_t** table) {
  if (!ctx || !ctx->globals || !table) return ZK_ERR_GENERAL;
  ZkEngineGlobals* g = ctx->globals;
  uint8_t* const* source = g->default_char_pages ? g->default_char_pages : eng_char_class_pages();
  for (uint32_t i = 0; i < 256; ++i) {
    table[i] = nullptr;
    if (!source[i]) continue;
    auto* page = static_cast<uint8_t*>(eng_pool_alloc(&g->pool, kPageSize));
    if (!page) {
      eng_char_pages_free(ctx, table);
      g->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_NO_MEMORY;
    }
    eng_memcpy(page, source[i], kPageSize);
    table[i] = page;
  }
  return ZK_OK;
}

uint8_t* const* eng_char_class_pages() { return class_pages().pages; }
