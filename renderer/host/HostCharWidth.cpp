// Character widths for composition (measured with the host object's font
// and kept in the process-wide width cache) and the host's small metric
// callbacks.
#include <cmath>

#include "engine/zkhost.h"
#include "platform/graphics/Text.h"
#include "renderer/host/CharWidthCache.h"
#include "renderer/host/HostFontNames.h"
#include "renderer/host/HostText.h"
#include "renderer/host/MyBase.h"
#include "renderer/host/RenderTarget.h"

namespace {

constexpr int32_t kFailed = -255;
constexpr uint32_t kBold = 2;

// The width at the size, or nullopt when nothing can be measured.
std::optional<int32_t> measure(MyFont& font, const QString& name, int32_t size, int32_t code, bool vertical) {
  // The host object's font is shared between calls and keeps the last name and size, so it is set
  // again only when one of them differs.
  if (font.fontSize() != uint32_t(size) || font.fontName() != name) font.setFont(name, uint32_t(size));
  if (font.font().isNull()) return std::nullopt;
  if (code >= 0 && code < 0x10000)
    return font.getWidth(QString(QChar(char16_t(code))), uint32_t(size), vertical);
  // A code outside 16 bits does not fit one QChar, so it is converted to UTF-16 and measured
  // directly; the vertical flag plays no part here.
  const uint32_t c = uint32_t(code);
  const std::u16string units = zkhost::utf16FromUtf32(&c, 1);
  const QString text = QString::fromStdU16String(units);
  return xsw_truncated_width(platform::TextMeasurer::current().width(text, font.font().withSize(size)));
}

}  // namespace

// Answers from the width cache when it can and measures with the host object's font otherwise. On
// failure it returns -255, leaves *width unwritten and caches nothing.
int32_t xsw_char_width(int32_t font_size, int32_t flags, int32_t code, int32_t* width,
                       const XswWidthRequest* request, void* target) {
  if (!width || !request || !request->face || font_size < 0) return kFailed;
  const QString name = (flags & kBold) ? xsw_sub_font_name() : zkhost::fontNameOfFamilies(request->face);
  // Replaced before the key is built, so both dashes share one cache entry and one width.
  if (code == 0x2015) code = 0x2014;
  const bool vertical = request->vertical == 1;

  zkhost::CharWidthCache& cache = zkhost::CharWidthCache::shared();
  const zkhost::CharWidthCache::Key key{font_size, flags, code, vertical, name.toStdU16String()};
  if (std::optional<int32_t> kept = cache.lookup(key)) {
    *width = *kept;
    return 0;
  }
  // The request's target, else the one the call names.
  const RenderTarget* host = static_cast<const RenderTarget*>(request->target ? request->target : target);
  // The host object is needed only for measuring; a cached width is answered even without one.
  MyBase* base = xsw_host_object(host);
  if (!base) return kFailed;
  std::optional<int32_t> measured = measure(base->font(), name, font_size, code, vertical);
  if (!measured) return kFailed;
  // The bold extra of 1 is part of the cached value, so a hit must not add it again.
  const int32_t result = *measured + ((flags & kBold) ? 1 : 0);
  *width = result;
  cache.store(key, result);
  return 0;
}

// Copies the record's words 1 to 4 to out, skipping word 0; with a null record or out it does
// nothing and still returns 0.
int32_t xsw_object_rect(void*, void*, const uint16_t* record, uint16_t* out) {
  if (record && out)
    for (int i = 0; i < 4; ++i) out[i] = record[i + 1];
  return 0;
}

int32_t xsw_line_metrics(void*, const int16_t* view_metrics, const uint16_t* spacing, uint16_t* out) {
  if (!spacing || !out) return 0;
  const int32_t a = spacing[1], b = spacing[2];
  int32_t before = a + 1;
  // With a = 10, b = 4 and view_metrics[3] = 20, t is 42, extra is 42 / 5 + 1 = 9 and before is 11
  // + 9 + 8 = 28. Without view metrics, or with word 5 zero, before is just 11. The divisions drop
  // the remainder.
  if (view_metrics && view_metrics[5] != 0) {
    const int32_t t = 2 * int32_t(view_metrics[3]) + 2;
    const int32_t extra = t < 35 ? 8 : t / 5 + 1;
    before = (a + 1) + extra + ((a + 1) + b + 1) / 2;
  }
  out[0] = uint16_t(before);
  out[1] = uint16_t(b);
  return 0;
}

int32_t xsw_line_offset(void*, const int16_t* view_metrics, const uint16_t* record, uint16_t* out) {
  // out keeps its old value when any of the three pointers is null, and the return value does not
  // show it.
  if (view_metrics && record && out) out[0] = record[1];
  return 0;
}
