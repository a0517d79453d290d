// Character bitmaps, images, lines, fills and page moves, drawn into the
// page bitmap of the render target in engine coordinates (y down; the page
// context starts flipped). Pictures are drawn through a vertical mirror so
// that they stand upright on the page.
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/zkhost.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "renderer/host/DrawObserver.h"
#include "renderer/host/MyBase.h"
#include "renderer/host/RenderHost.h"

namespace {

constexpr int32_t kFailed = -255;

struct Rgb {
  uint8_t r, g, b;
};

// 5-6-5 by shifts: 31 becomes 248, 63 becomes 252.
Rgb expand(uint16_t c) {
  return {uint8_t((c >> 11) << 3), uint8_t(((c >> 5) & 0x3F) << 2), uint8_t((c & 0x1F) << 3)};
}

// The weights add up to 65280, which is 255 * 256, so the shift by 8 yields 0 to 255. White (31,
// 63, 31) gives 19635 + 38250 + 7395 = 65280 and so exactly 255; black gives 0.
uint32_t luminance(uint16_t p) {
  uint32_t r5 = p >> 11, g6 = (p >> 5) & 0x3F, b5 = p & 0x1F;
  return (r5 * 19635 / 31 + g6 * 38250 / 63 + b5 * 7395 / 31) >> 8;
}

// Pixels are stored low byte first whatever the machine's byte order, the same layout convert
// writes for 16-bit decoded images. The index counts pixels, not bytes.
uint16_t pixelAt(const uint8_t* pixels, size_t i) {
  return uint16_t(pixels[2 * i] | pixels[2 * i + 1] << 8);
}

// Must differ from both answers refusal can give, since callers return anything else straight to
// the engine.
constexpr int32_t kDraw = 1;

// kDraw when a call may draw; else what it answers: -255 without a target,
// 0 while the host object skips drawing.
int32_t refusal(const RenderTarget* target) {
  if (!target) return kFailed;
  return target->hostObject && target->hostObject->drawSkip() ? 0 : kDraw;
}

// The sides are tested before the product and the arguments are 64-bit, so the pixel count cannot
// overflow and the buffers sized from it later stay bounded.
bool sizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= platform::Image::kMaxSide &&
         height <= platform::Image::kMaxSide && width * height <= platform::Image::kMaxPixels;
}

platform::Image imageOf(const std::vector<uint8_t>& rgba, int32_t width, int32_t height) {
  return platform::Image::fromRGBA(rgba.data(), int64_t(rgba.size()), width, height, int64_t(width) * 4);
}

}  // namespace

int32_t xsw_draw_char_bitmap(XswPoint origin, XswRect clip, const BlendBuffer* bitmap, uint16_t colour_1,
                             uint16_t colour_2, int32_t rotation, uint32_t flags, const void* holder) {
  const RenderTarget* target = xsw_target_of_holder(holder);
  if (int32_t r = refusal(target); r != kDraw) return r;
  if (!bitmap || !bitmap->pixels) return kFailed;
  platform::BitmapContext* page = target->context;
  // A target without a page bitmap counts as success with nothing drawn, while missing source
  // pixels are a failure.
  if (!page) return 0;
  const int32_t w = bitmap->width, h = bitmap->height;
  // An empty bitmap is simply nothing to draw and answers 0; only one that is too large fails.
  if (!sizeAllowed(w, h)) return w <= 0 || h <= 0 ? 0 : kFailed;

  const size_t count = size_t(w) * size_t(h);
  std::vector<uint8_t> rgba(count * 4);
  const Rgb ink = expand(colour_1), back = expand(colour_2);
  const bool mask = bitmap->half == 1;
  // A mask takes its colour from the ink alone, so the recolour flag has no effect on it.
  const bool recolour = !mask && (flags & 1);
  for (size_t i = count; i-- > 0;) {
    uint16_t p = pixelAt(bitmap->pixels, i);
    uint8_t* o = &rgba[4 * i];
    if (mask) {
      // Dark pixels become opaque ink and white ones vanish. The colour is multiplied by the alpha
      // as well: with alpha 128 and an ink channel of 248, the stored byte is 128 * 248 / 255 =
      // 124.
      uint32_t a = 255 - luminance(p);
      o[0] = uint8_t(a * ink.r / 255), o[1] = uint8_t(a * ink.g / 255), o[2] = uint8_t(a * ink.b / 255);
      o[3] = uint8_t(a);
    } else if (recolour) {
      // Luminance mixes the two colours: black turns into colour_1, white into colour_2, greys
      // into steps between them.
      uint32_t l = luminance(p);
      o[0] = uint8_t(((255 - l) * ink.r + l * back.r) / 255);
      o[1] = uint8_t(((255 - l) * ink.g + l * back.g) / 255);
      o[2] = uint8_t(((255 - l) * ink.b + l * back.b) / 255);
      o[3] = 255;
    } else {
      Rgb c = expand(p);
      o[0] = c.r, o[1] = c.g, o[2] = c.b, o[3] = 255;
    }
  }
  platform::Image image = imageOf(rgba, w, h);

  const double x0 = xsw_point_x(origin), y0 = xsw_point_y(origin);
  const double k = bitmap->double_size ? 2 : 1;
  // The engine's codes are not in turning order: code 2 means three quarter turns and code 3 means
  // two, as in turnsOfRotation for composed characters.
  const int turns = rotation == 1 ? 1 : rotation == 2 ? 3 : rotation == 3 ? 2 : 0;
  page->saveGState();
  // Each shift brings the turned bitmap's top left corner back to the origin point. For a 10 by 20
  // bitmap at double size, three turns make it 40 wide and 20 high, so the shift is (40, 20); one
  // turn needs none, because the mirror below already leaves it in place.
  switch (turns) {
    case 0:
      page->translateCTM(x0, y0 + k * h);
      break;
    case 1:
      page->translateCTM(x0, y0);
      break;
    case 2:
      page->translateCTM(x0 + k * w, y0);
      break;
    default:
      page->translateCTM(x0 + k * h, y0 + k * w);
      break;
  }
  if (turns) page->rotateCTM(turns * std::numbers::pi / 2);
  page->scaleCTM(k, -k);
  const double cx = xsw_rect_part(clip, 0), cy = xsw_rect_part(clip, 1);
  const double cw = xsw_rect_part(clip, 2), ch = xsw_rect_part(clip, 3);
  // The clip counts rows down from the bitmap's top, but the space is now mirrored, so it is
  // flipped: with h 20, cy 2 and ch 5 it starts at 13. It is in bitmap pixels, so double size
  // scales it too.
  const platform::Rect clipRect(cx, h - cy - ch, cw, ch);
  page->clipToRect(clipRect);
  // Filled before the image, so the background shows through the transparent parts of a mask.
  if (flags & 4) {
    page->setFillColor(platform::Color::fromRGB565(colour_2));
    page->fillRect(clipRect);
  }
  page->drawImage(platform::Rect(0, 0, w, h), image);
  page->restoreGState();
  return 0;
}

int32_t xsw_draw_image(XswPoint position, XswRect visible, const BlendBuffer* image,
                       const XswImageHost* host) {
  RenderTarget* target = host ? static_cast<RenderTarget*>(host->handle) : nullptr;
  if (int32_t r = refusal(target); r != kDraw) return r;
  if (!image || !image->pixels) return kFailed;
  platform::BitmapContext* page = target->context;
  if (!page) return 0;
  const int64_t w = image->width, h = image->height;
  if (!sizeAllowed(w, h)) return w <= 0 || h <= 0 ? 0 : kFailed;

  double c = 1;
  // A complete ratio wins over the double_size flag; 3 over 2 gives 1.5. A zero in either part
  // counts as no ratio, which also avoids dividing by zero.
  if (host->numerator && host->denominator)
    c = double(host->numerator) / double(host->denominator);
  else if (image->double_size)
    c = 2;  // the engine doubled the clip for it
  const double px = xsw_point_x(position), py = xsw_point_y(position);
  const double vx = xsw_rect_part(visible, 0), vy = xsw_rect_part(visible, 1);
  const double vw = xsw_rect_part(visible, 2), vh = xsw_rect_part(visible, 3);
  // Leaves before any pixels are converted when the scaled picture and the visible box lie apart.
  // The text mark is then left untouched.
  if (px > vx + vw || vx > px + w * c || py > vy + vh || vy > py + h * c) return 0;

  const size_t count = size_t(w) * size_t(h);
  std::vector<uint8_t> rgba(count * 4);
  for (size_t i = 0; i < count; ++i) {
    Rgb p = expand(pixelAt(image->pixels, i));
    uint8_t* o = &rgba[4 * i];
    o[0] = p.r, o[1] = p.g, o[2] = p.b, o[3] = 255;
  }
  platform::Image picture = imageOf(rgba, int32_t(w), int32_t(h));
  page->saveGState();
  page->translateCTM(px, h * c + py);
  page->scaleCTM(c, -c);
  // The visible box goes from page coordinates into the picture's unscaled, mirrored ones. With h
  // 100, c 2, py 10, vy 30 and vh 40, it starts at (200 - 20 - 40) / 2 = 70 and is 20 high, which
  // is rows 10 to 30 from the top.
  page->clipToRect(platform::Rect((vx - px) / c, (h * c - (vy - py) - vh) / c, vw / c, vh / c));
  page->drawImage(platform::Rect(0, 0, double(w), double(h)), picture);
  page->restoreGState();
  // A nonzero text hold keeps the mark; xsw_draw_char sets both to 1 after a character.
  if (target->owner && target->owner->textHold() == 0) target->owner->setTextMark(0);
  return 0;
}

int32_t xsw_move_rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t source_x, int32_t source_y,
                      const void* holder) {
  const RenderTarget* target = xsw_target_of_holder(holder);
  if (int32_t r = refusal(target); r != kDraw) return r;
  platform::BitmapContext* page = target->context;
  if (!page || width < 1 || height < 1) return 0;
  // A snapshot, so that overlapping source and destination copy correctly.
  platform::Image snapshot = page->makeImage();
  const double sw = snapshot.pixelsWide(), sh = snapshot.pixelsHigh();
  page->saveGState();
  page->clipToRect(platform::Rect(x, y, width, height));
  // Shifts the whole snapshot so that its source point lands on (x, y); the clip confines the copy
  // to the destination. Adding sh makes up for the mirror on the next line.
  page->translateCTM(double(x) - source_x, double(y) - source_y + sh);
  page->scaleCTM(1, -1);
  page->drawImage(platform::Rect(0, 0, sw, sh), snapshot);
  page->restoreGState();
  return 0;
}

int32_t xsw_draw_line(XswPoint start, XswPoint end, uint16_t colour, const void* holder) {
  const RenderTarget* target = xsw_target_of_holder(holder);
  if (int32_t r = refusal(target); r != kDraw) return r;
  platform::BitmapContext* page = target->context;
  if (!page) return 0;
  const double sx = xsw_point_x(start), sy = xsw_point_y(start);
  const double ex = xsw_point_x(end), ey = xsw_point_y(end);
  const platform::Color c = platform::Color::fromRGB565(colour);
  page->saveGState();
  page->beginPath();
  page->setLineWidth(1);
  page->setShouldAntialias(false);
  page->setStrokeColor(c);
  page->moveToPoint(sx, sy);
  page->addLineToPoint(ex, ey);
  page->strokePath();
  page->setFillColor(c);
  // Both end pixels are filled as unit squares, so a line that starts and ends at one point still
  // leaves a dot.
  page->fillRect(platform::Rect(ex, ey, 1, 1));
  page->fillRect(platform::Rect(sx, sy, 1, 1));
  page->restoreGState();
  return 0;
}

int32_t xsw_fill_rect(XswPoint origin, XswPoint size, uint16_t colour, const void* holder) {
  const RenderTarget* target = xsw_target_of_holder(holder);
  if (int32_t r = refusal(target); r != kDraw) return r;
  platform::BitmapContext* page = target->context;
  if (!page) return 0;
  // Told only after the checks above, so refused calls and targets without a page are not
  // reported.
  if (HostDrawObserver* observer = xsw_draw_observer())
    observer->filled(target, xsw_point_x(origin), xsw_point_y(origin), xsw_point_x(size), xsw_point_y(size));
  // No state is saved here, so this colour stays set on the page; code that fills later must set
  // its own first, as the other drawing calls do.
  page->setFillColor(platform::Color::fromRGB565(colour));
  page->fillRect(
      platform::Rect(xsw_point_x(origin), xsw_point_y(origin), xsw_point_x(size), xsw_point_y(size)));
  return 0;
}
