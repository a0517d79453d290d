// Drawn glyph sizes from a style's size table.
#include <algorithm>

#include "engine/base/zkbase.h"
#include "engine/zkengine.h"

namespace {

bool narrow(uint32_t code) {
  return code <= 126 || code == 165 || code == 8254 || (code >= 0xFF61 && code <= 0xFF9F);
}

}  // namespace

uint32_t eng_glyph_size(ZkEngineContext*, const FontRecord* style, uint16_t, uint32_t code, uint32_t, uint32_t) {
  if (!style) return 0;
  const auto full = static_cast<uint16_t>(std::max<int16_t>(style->metrics[0], 0));
  const auto width = narrow(code) ? static_cast<uint16_t>(std::max<int16_t>(style->metrics[1], 0)) : full;
  return static_cast<uint32_t>(full) << 16 | width;
}

int eng_style_glyph_size(ZkEngineContext* ctx, uint16_t size_index, int32_t* out_width, int32_t* out_height) {
  if (!out_width || !out_height || !eng_current_document(ctx)) return ZK_ERR_GENERAL;
  int32_t size = 0, unused = 0;
  if (eng_size_clamp(ctx, size_index, 0, &size, &unused) != ZK_OK) return ZK_ERR_GENERAL;
  *out_width = *out_height = size;
  return ZK_OK;
}

