// Coordinate conversions between logical (inline, block) and device
// coordinates by writing mode, the list search with a comparison callback,
// and the document's layout flags.
#include <algorithm>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

int32_t low16(uint32_t packed) { return static_cast<int16_t>(packed & 0xFFFF); }
int32_t high16(uint32_t packed) { return static_cast<int16_t>(packed >> 16); }
uint32_t pack(int64_t low, int64_t high) {
  return uint32_t(uint16_t(eng_saturate16(low))) | uint32_t(uint16_t(eng_saturate16(high))) << 16;
}

bool swapped_mode(uint32_t mode) { return mode == 0 || mode == 3 || mode == 5 || mode == 8; }

// The writing mode and device size of the current item's view.
int view_of(ZkEngineContext* ctx, uint32_t* mode, int32_t* width, int32_t* height) {
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  if (!d || !item || d->writing_mode > 9) return ZK_ERR_GENERAL;
  *mode = d->writing_mode;
  int32_t w = item->page_sizes[*mode], h = item->page_sizes[10 + *mode];
  // The per-mode sizes are logical: vertical modes keep the device's sides
  // exchanged.
  if (swapped_mode(*mode)) std::swap(w, h);
  *width = w;
  *height = h;
  return ZK_OK;
}

// The device point of (inline, block), 64-bit until saturated.
int to_device(uint32_t mode, int64_t width, int64_t height, int64_t in, int64_t bl, int64_t* x, int64_t* y) {
  switch (mode) {
    case 1: case 4: *x = in; *y = bl; return ZK_OK;
    case 0: case 3: *x = width - 1 - bl; *y = in; return ZK_OK;
    case 2: case 9: *x = width - 1 - in; *y = height - 1 - bl; return ZK_OK;
    case 5: case 8: *x = bl; *y = height - 1 - in; return ZK_OK;
    default: return ZK_ERR_GENERAL;
  }
}

}  // namespace

int16_t eng_saturate16(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

int eng_point_to_device(ZkEngineContext* ctx, uint32_t logical, ZkPoint16* out) {
  uint32_t mode = 0;
  int32_t w = 0, h = 0;
  if (!out || view_of(ctx, &mode, &w, &h) != ZK_OK) return ZK_ERR_GENERAL;
  int64_t x = 0, y = 0;
  if (to_device(mode, w, h, low16(logical), high16(logical), &x, &y) != ZK_OK) return ZK_ERR_GENERAL;
  out->x = eng_saturate16(x);
  out->y = eng_saturate16(y);
  return ZK_OK;
}

int eng_device_to_logical_point(ZkEngineContext* ctx, uint32_t device, uint32_t* out) {
  uint32_t mode = 0;
  int32_t w = 0, h = 0;
  if (!out || view_of(ctx, &mode, &w, &h) != ZK_OK) return ZK_ERR_GENERAL;
  int64_t x = low16(device), y = high16(device);
  switch (mode) {
    case 1: case 4: *out = pack(x, y); return ZK_OK;
    case 0: case 3: *out = pack(y, int64_t(w) - 1 - x); return ZK_OK;
    case 2: case 9: *out = pack(int64_t(w) - 1 - x, int64_t(h) - 1 - y); return ZK_OK;
    case 5: case 8: *out = pack(int64_t(h) - 1 - y, x); return ZK_OK;
    default: return ZK_ERR_GENERAL;
  }
}

int eng_rect_to_device(ZkEngineContext* ctx, uint32_t origin, int32_t width, int32_t height, ZkPoint16* out_tl,
                       ZkPoint16* out_br) {
  uint32_t mode = 0;
  int32_t w = 0, h = 0;
  if (!out_tl || width < 0 || height < 0 || view_of(ctx, &mode, &w, &h) != ZK_OK) return ZK_ERR_GENERAL;
  // Both far corners through the point mapping; the device rectangle spans
  // them whatever the mode mirrors.
  int64_t in = low16(origin), bl = high16(origin);
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (to_device(mode, w, h, in, bl, &x0, &y0) != ZK_OK ||
      to_device(mode, w, h, in + std::max(width - 1, 0), bl + std::max(height - 1, 0), &x1, &y1) != ZK_OK)
    return ZK_ERR_GENERAL;
  out_tl->x = eng_saturate16(std::min(x0, x1));
  out_tl->y = eng_saturate16(std::min(y0, y1));
  if (out_br) {
    out_br->x = eng_saturate16(std::max(x0, x1));
    out_br->y = eng_saturate16(std::max(y0, y1));
  }
  return ZK_OK;
}

int eng_logical_line_to_device(ZkEngineContext* ctx, uint32_t point, int32_t length, int32_t height,
                               ZkPoint16* out_start, ZkPoint16* out_end) {
  uint32_t mode = 0;
  int32_t w = 0, h = 0;
  if (!out_start || !out_end || view_of(ctx, &mode, &w, &h) != ZK_OK) return ZK_ERR_GENERAL;
  int64_t in = low16(point), bl = high16(point);
  if (mode & 1) bl += int64_t(height) - 1;
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (to_device(mode, w, h, in, bl, &x0, &y0) != ZK_OK ||
      to_device(mode, w, h, in + int64_t(length) - 1, bl, &x1, &y1) != ZK_OK)
    return ZK_ERR_GENERAL;
  *out_start = ZkPoint16{eng_saturate16(x0), eng_saturate16(y0)};
  *out_end = ZkPoint16{eng_saturate16(x1), eng_saturate16(y1)};
  return ZK_OK;
}

int eng_size_to_device(uint32_t mode, uint32_t size, uint32_t* out) {
  if (!out || mode > 9 || mode == 6 || mode == 7) return ZK_ERR_GENERAL;
  *out = swapped_mode(mode) ? (size >> 16) | (size << 16) : size;
  return ZK_OK;
}

int eng_size_to_logical(uint32_t mode, uint32_t size, uint32_t* out) {
  if (!out || mode > 9) return ZK_ERR_GENERAL;
  *out = swapped_mode(mode) ? (size >> 16) | (size << 16) : size;
  return ZK_OK;
}

ZkListNode* eng_list_find(ZkEngineContext* ctx, ZkList* list, const void* key, ZkListCompare compare) {
  if (!ctx || !ctx->globals || !list || !compare) return nullptr;
  ZkEngineGlobals* g = ctx->globals;
  g->list_error = 0;
  for (ZkListNode* n = list->head; n; n = n->next) {
    if (obj_viewer_busy_check(ctx)) {
      if (g->viewer) g->viewer->abort_status = ZK_ERR_ABORTED;
      g->list_error = ZK_ERR_ABORTED;
      return nullptr;
    }
    int r = compare(ctx, key, n->data);
    if (g->list_error != 0) return nullptr;
    if (r == 0) return n;
  }
  return nullptr;
}

uint32_t eng_layout_flags(ZkEngineContext* ctx, const DocumentStyle* settings) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !settings) return 1;
  return d->doc_mode != 0 ? 16 : settings->layout_byte;
}
