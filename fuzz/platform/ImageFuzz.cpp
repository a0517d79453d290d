// Arbitrary bytes as a page or picture decoded by the platform's image
// reader (JPEG, PNG, BMP, GIF and what else Qt reads), whole and reduced to a
// box: no image is ever made beyond the platform's size limits, and a
// reduced decode has exactly the size asked for.
#include <QByteArray>
#include <QGuiApplication>

#include "platform/graphics/Image.h"

namespace {
void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool withinLimits(const platform::Image& image) {
  const int64_t w = image.pixelsWide(), h = image.pixelsHigh();
  return w > 0 && h > 0 && w <= platform::Image::kMaxSide && h <= platform::Image::kMaxSide &&
         w * h <= platform::Image::kMaxPixels;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "zk_fuzz_platform_image";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  if (size < 1 || size > (1u << 20)) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const platform::Image whole = platform::Image::fromData(bytes);
  if (!whole.isNull()) check(withinLimits(whole));
  (void)platform::Image::declaredSize(bytes);
  const double side = 1 + data[0] % 64;
  const platform::Image reduced = platform::Image::fromData(bytes, platform::Size{side, side * 1.5});
  if (!reduced.isNull()) check(reduced.pixelsWide() == int(side) && reduced.pixelsHigh() == int(side * 1.5));
  return 0;
}
