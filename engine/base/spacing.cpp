// Built-in line spacing when the host gives no metric callback, and the
// lookup of a font by its markup name.
#include <algorithm>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"

namespace {

// The clamped base size s; -255 or -1.
int32_t base_size(ZkEngineContext* ctx, ZkBaseSize** out) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !d->base_size) return ZK_ERR_GENERAL;
  int32_t a = 0, b = 0;
  if (eng_size_clamp(ctx, d->base_size->size, 0, &a, &b) != ZK_OK) return -1;
  if (out) *out = d->base_size;
  return a;
}

struct Spacing {
  int32_t before, after, total;
};

int32_t spacing(ZkEngineContext* ctx, int32_t mode, Spacing* out) {
  ZkBaseSize* record = nullptr;
  int32_t s = base_size(ctx, &record);
  if (s < 0) return s;
  SectionItem* item = eng_current_item(ctx);
  int32_t h = s;
  ZkPageState* page = item ? item->page_state : nullptr;
  if (page && !(page->flags & 0x0A)) {
    if (!(page->flags & 1)) return -1;
    h = 0;
    for (uint32_t i = 0; i < page->nodes.count; ++i) {
      auto* n = static_cast<ContentNode*>(page->nodes.items[i]);
      if (!n) continue;
      int32_t k = n->kind;
      if ((k >= 0 && k <= 3) || k == 5 || k == 8 || k == 9) h = std::max<int32_t>(h, n->cross_extent);
    }
  }
  int32_t e = std::max(h / 2, 1) + ((record->direction_flags & 1) ? 0 : 1);
  int32_t g = 0, floor = 4;
  switch (mode) {
    case 0: g = 2, floor = 2; break;
    case 1: g = e / 2 + 2, floor = 3; break;
    case 2: g = e + 4; break;
    case 3: g = 3 * e / 2 + 4; break;
    default: g = 2 * e + 4; break;
  }
  int32_t t = std::max(g, floor);
  out->before = t / 2;
  out->after = t - out->before;
  out->total = out->before + e;
  return ZK_OK;
}

}  // namespace

int32_t eng_gap_for_mode(ZkEngineContext* ctx, int32_t mode) {
  int32_t s = base_size(ctx, nullptr);
  if (s < 0) return s;
  switch (mode) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return s > 21 ? (s + 2) / 4 : 6;
    case 4: return s < 15 ? 8 : (s + 1) / 2;
    default: return 0;
  }
}

int32_t eng_line_spacing_total(ZkEngineContext* ctx, int32_t mode) {
  Spacing sp{};
  int32_t r = spacing(ctx, mode, &sp);
  return r < 0 ? r : sp.total;
}

int32_t eng_line_spacing_before(ZkEngineContext* ctx, int32_t mode) {
  Spacing sp{};
  int32_t r = spacing(ctx, mode, &sp);
  return r < 0 ? r : sp.before;
}

int32_t eng_line_spacing_after(ZkEngineContext* ctx, int32_t mode) {
  Spacing sp{};
  int32_t r = spacing(ctx, mode, &sp);
  return r < 0 ? r : sp.after;
}

int eng_font_by_name(ZkEngineContext* ctx, FontRecord* font, const uint8_t* name, uint32_t length, int flag,
                     uint8_t encoding) {
  if (!ctx || !ctx->globals || !font || !name || (encoding != ENC_SHIFT_JIS && encoding != ENC_UTF8))
    return ZK_ERR_GENERAL;
  uint32_t units = 0;
  uint16_t* wide = eng_bytes_dup_utf16(ctx, name, length, encoding, &units);
  if (!wide) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  // The host leaves the buffer alone for a name it has no other name for,
  // so the name stands for itself.
  uint16_t buffer[1024];
  eng_memset(buffer, 0, sizeof buffer);
  eng_wcsncpy(buffer, wide, std::min<uint32_t>(units, 1023));
  int result = xsw_font_display_name(wide, buffer);
  buffer[1023] = 0;
  if (result == 0 && !(flag == 1 && buffer[0] == 0)) {
    uint32_t n = std::min<uint32_t>(eng_wcslen(buffer), kFontNameUnits - 1);
    eng_memcpy(font->name, buffer, 2 * n);
    font->name[n] = 0;
    font->name_kind = 2;
  }
  eng_pool_free(&ctx->globals->pool, wide);
  return result;
}
