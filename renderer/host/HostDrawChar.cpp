// One character of composed text into the page bitmap: the font from the
// family list, the glyph with its vertical form, its place in the cell for
// the turns and the position adjustment, then background, glyph, bold
// overstrike and italic slant. Characters above U+FFFF are drawn as text.
#include <cmath>
#include <numbers>

#include "engine/zkhost.h"
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include "platform/graphics/BitmapContext.h"
#include "renderer/host/DrawObserver.h"
#include "renderer/host/GlyphImageCache.h"
#include "renderer/host/HostFontNames.h"
#include "renderer/host/HostText.h"
#include "renderer/host/MyBase.h"
#include "renderer/host/RenderTarget.h"

namespace {

constexpr int32_t kFailed = -255;
constexpr uint32_t kBold = 2, kFillBack = 4, kItalic = 8;
constexpr uint8_t kMirror = 8;

int turnsOfRotation(int32_t rotation) {
  switch (rotation) {
    case 1:
      return 1;
    case 2:
      return 3;
    case 3:
      return 2;
    default:
      return 0;
  }
}

// The rotation code's turns and the class byte's: the engine hands over
// the code of the line's direction, the class byte says how the character
// stands in it.
int quarterTurns(int32_t rotation, uint8_t orientation) {
  int r = turnsOfRotation(rotation);
  const int low = orientation & 7;
  if (low == 1 || low == 2)
    r += 1;
  else if (low == 4)
    r += 2;
  return r;
}

struct Offset {
  int32_t x = 0, y = 0;
};

// Where the glyph's origin lies from the cell origin, for m quarter turns.
Offset glyphOrigin(uint8_t orientation, int m, int32_t s, int32_t w, int32_t cx) {
  Offset o;
  if (orientation & kMirror) {
    if (m == 2)
      o.y += s;
    else if (m == 0)
      o.x += w;
  } else {
    if (m == 3)
      o.y += w;
    else if (m == 2)
      o.y += s, o.x += w;
    else if (m == 1)
      o.x += s;
  }
  if (orientation & 0x10) {
    switch (orientation & 0xF0) {
      case 0x10:
        o.y -= s / 5, o.x += w / 7;
        break;
      case 0x30:
        o.y -= (3 * s) / 5, o.x += (3 * w) / 5;
        break;
      case 0x50:
        o.y += s / 2, o.x += s + cx - w;
        break;
      case 0x90:
        o.y -= s / 2, o.x += cx;
        break;
      default:
        break;
    }
  }
  return o;
}

void mirror(platform::GraphicsContext& page, uint8_t orientation, int m) {
  if (!(orientation & kMirror)) return;
  if (m == 0 || m == 2)
    page.scaleCTM(-1, 1);
  else if (m == 1)
    page.scaleCTM(1, -1);
}

// One glyph as the page's glyph drawing would fill it, through the glyph
// image cache: the outline is filled once per font, size, transform, colour
// and sub-pixel place, and later copies are pixel copies. The page's clip
// and opacity apply to the copy as to the fill.
void showGlyph(platform::GraphicsContext& page, MyFont& font, uint16_t glyph, const platform::AffineTransform& text) {
  // Glyph-run space (y down) to the context's device space.
  const QTransform k = QTransform(1, 0, 0, -1, 0, 0) * text.toQTransform() * page.ctm().toQTransform();
  // The device's rows run down for a flipped context, up otherwise; the
  // image is kept as the surface stores it, rows down.
  const double flip = page.isFlipped() ? 1 : -1;
  const QTransform linear(k.m11(), flip * k.m12(), k.m21(), flip * k.m22(), 0, 0);
  const double ox = k.dx(), oy = flip * k.dy();
  if (!std::isfinite(ox) || !std::isfinite(oy) || std::fabs(ox) > 1e7 || std::fabs(oy) > 1e7) return;
  const double px = std::floor(ox), py = std::floor(oy);
  auto q = [](double v, double unit) { return int32_t(std::lround(v * unit)); };
  const platform::Color colour = page.fillColor();
  zkhost::GlyphImageCache::Key key{font.fontName(), font.fontSize(), glyph,
                                   q(linear.m11(), 4096), q(linear.m12(), 4096), q(linear.m21(), 4096),
                                   q(linear.m22(), 4096), q(ox - px, 16), q(oy - py, 16), colour.toQColor().rgba()};
  auto& cache = zkhost::GlyphImageCache::shared();
  std::optional<zkhost::GlyphImageCache::Glyph> kept = cache.lookup(key);
  if (!kept) {
    const QRawFont raw = font.font().rawFont();
    if (!raw.isValid()) return;
    // The glyph's place inside its pixel as the key holds it, so that every
    // copy under this key is the same image.
    const QTransform place = linear * QTransform::fromTranslate(key.fx / 16.0, key.fy / 16.0);
    const QRectF box = place.mapRect(raw.boundingRect(glyph));
    const int left = int(std::floor(box.left())) - 1, top = int(std::floor(box.top())) - 1;
    const int width = int(std::ceil(box.right())) - left + 2, height = int(std::ceil(box.bottom())) - top + 2;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setRenderHint(QPainter::TextAntialiasing, true);
      painter.setWorldTransform(place * QTransform::fromTranslate(-left, -top));
      painter.setPen(colour.toQColor());
      QGlyphRun run;
      run.setRawFont(raw);
      run.setGlyphIndexes({quint32(glyph)});
      run.setPositions({QPointF(0, 0)});
      painter.drawGlyphRun(QPointF(0, 0), run);
    }
    kept = zkhost::GlyphImageCache::Glyph{std::move(image), left, top};
    cache.store(key, *kept);
  }
  const double w = kept->image.width(), h = kept->image.height();
  const double x = px + kept->left, yDown = py + kept->top;
  page.saveGState();
  page.concatCTM(page.ctm().inverted());
  page.drawImageUpright(platform::Rect(x, page.isFlipped() ? yDown : -yDown - h, w, h), platform::Image(kept->image));
  page.restoreGState();
}

struct Cell {
  int32_t x0, y0, w, s;
  platform::Rect clip;  // from the cell origin
};

// Common to both paths: to the cell origin, clipped, background filled.
void enterCell(platform::GraphicsContext& page, const Cell& cell, uint32_t flags, const platform::Color& back_colour) {
  page.translateCTM(cell.x0, cell.y0);
  page.clipToRect(cell.clip);
  if (flags & kFillBack) {
    page.setFillColor(back_colour);
    page.fillRect(cell.clip);
  }
}

void drawGlyph(platform::GraphicsContext& page, MyFont& font, const Cell& cell, int32_t code,
               const platform::Color& text_colour, const platform::Color& back_colour, int32_t rotation,
               uint32_t flags, bool horizontal,
               uint8_t orientation) {
  const int32_t s = cell.s;
  uint16_t c = uint16_t(code);
  if (!horizontal) {
    c = font.changeVCharCode(c);
    if (c == 0x2018 || c == 0x2019)
      c = 0x2032;
    else if (c == 0x201C || c == 0x201D)
      c = 0x2033;
  }
  uint16_t glyph = font.glyphOf(c);
  if (!horizontal && font.checkUseVGlyph(c)) {
    const uint16_t vertical = font.verticalGlyphOf(glyph);
    // The vertical form already stands as it should: the class byte's
    // turn, mirror and adjustment do not apply to it.
    if (vertical != glyph) orientation = 0;
    glyph = vertical;
  }
  const int r = quarterTurns(rotation, orientation), m = r % 4;

  page.saveGState();
  enterCell(page, cell, flags, back_colour);
  const Offset o = glyphOrigin(orientation, m, s, cell.w, int32_t(cell.clip.origin.x));
  page.translateCTM(o.x, o.y);
  page.rotateCTM(r * std::numbers::pi / 2);
  mirror(page, orientation, m);
  page.setFillColor(text_colour);

  double glyphX = 0;
  platform::AffineTransform matrix{1, 0, 0, -1, 0, 0};
  if (flags & kItalic) {
    if (orientation == 9)
      matrix = {1, 0, -0.25, -1, 0, 0}, glyphX = s / 4;
    else if ((orientation & 3) || horizontal)
      matrix = {1, 0, 0.25, -1, 0, 0};
    else
      matrix = {1, 0.25, 0, -1, 0, 0};
  }

  if (s > 0 && !font.font().isNull() && font.fontEm() > 0) {
    // Keep the glyph inside the font's ascent and descent.
    double b = font.drawOffsetJpn();
    const platform::Rect box = font.glyphBoxUnits(glyph);
    const double bottom = box.origin.y, top = box.origin.y + box.size.height;
    if (bottom < font.fontDescent())
      b -= s * (font.fontDescent() - bottom) / font.fontEm();
    else if (top > font.fontAscent())
      b += s * (top - font.fontAscent()) / font.fontEm();
    // The text matrix's translation is the glyph's origin, as showing
    // glyphs at a point sets it; one glyph needs no advances.
    matrix.tx = glyphX, matrix.ty = std::trunc(b);
    showGlyph(page, font, glyph, matrix);
    if (flags & kBold) {
      page.translateCTM(1, 0);
      matrix.ty = b;
      showGlyph(page, font, glyph, matrix);
    }
  }
  page.restoreGState();
}

void drawText(platform::GraphicsContext& page, MyFont& font, const Cell& cell, int32_t code,
              const platform::Color& text_colour, const platform::Color& back_colour, int32_t rotation,
              uint32_t flags, bool horizontal,
              uint8_t orientation) {
  const int32_t s = cell.s;
  const int r = quarterTurns(rotation, orientation), m = r % 4;
  const uint32_t c = uint32_t(code);
  const QString text = QString::fromStdU16String(zkhost::utf16FromUtf32(&c, 1));

  page.saveGState();
  enterCell(page, cell, flags, back_colour);
  const Offset o = glyphOrigin(orientation, m, s, cell.w, int32_t(cell.clip.origin.x));
  platform::AffineTransform base{1, 0, 0, 1, double(o.x), double(o.y)};
  if (flags & kItalic) {
    if (horizontal && orientation != 9)
      base = {1, 0, -0.25, 1, double(o.x + s / 4), double(o.y)};
    else
      base = {1, 0.25, 0, 1, double(o.x), double(o.y)};
  }
  page.concatCTM(base);
  page.rotateCTM(r * std::numbers::pi / 2);
  page.scaleCTM(1, -1);
  page.translateCTM(0, -(s / 10) - s);
  mirror(page, orientation, m);
  const platform::Color& colour = text_colour;
  page.setFillColor(colour);

  if (s > 0 && !font.font().isNull()) {
    // The string's line box starts at the origin; its baseline lies the
    // font's descent above it.
    const platform::Font sized = font.font().withSize(s);
    const platform::Point at{0, -sized.descender()};
    page.drawTextLine(text, at, sized, colour);
    if (flags & kBold) {
      page.translateCTM(1, 0);
      page.drawTextLine(text, at, sized, colour);
    }
  }
  page.restoreGState();
}

}  // namespace

int32_t xsw_draw_char(XswPoint origin, uint32_t cell, XswRect clip, int32_t code, uint16_t text_colour,
                      uint16_t back_colour, int32_t rotation, uint32_t flags, int32_t horizontal,
                      const XswCharStyle* style) {
  if (!style || !style->handle || !style->face) return kFailed;
  RenderTarget* target = static_cast<RenderTarget*>(style->handle);
  MyBase* base = target->hostObject;
  if (!base) return kFailed;
  if (base->drawSkip()) return 0;
  platform::GraphicsContext* page = target->graphicsContext();
  if (!page) return 0;

  const Cell c{xsw_point_x(origin), xsw_point_y(origin), int16_t(cell & 0xFFFF), int16_t(cell >> 16),
               platform::Rect(xsw_rect_part(clip, 0), xsw_rect_part(clip, 1), xsw_rect_part(clip, 2),
                              xsw_rect_part(clip, 3))};
  const QString name = (flags & kBold) ? xsw_sub_font_name() : zkhost::fontNameOfFamilies(style->face);
  MyFont& font = base->font();
  // A name that does not load keeps the previous font, at this size.
  if (!font.setFont(name, uint32_t(std::max(c.s, int32_t(0)))))
    font.setFont(font.fontName(), uint32_t(std::max(c.s, int32_t(0))));
  if (code == 0x2015) code = 0x2014;
  if (HostDrawObserver* observer = xsw_draw_observer())
    observer->drewChar({target, c.x0, c.y0, c.w, c.s, code, style->text_position, rotation, style->class_byte,
                        horizontal != 0, xsw_rect_part(clip, 0), xsw_rect_part(clip, 1), xsw_rect_part(clip, 2),
                        xsw_rect_part(clip, 3)});

  const platform::Color ink = platform::Color::fromARGB32(xsw_host_colour(target, text_colour));
  const platform::Color back = platform::Color::fromARGB32(xsw_host_colour(target, back_colour));
  if (code >= 0 && code < 0x10000)
    drawGlyph(*page, font, c, code, ink, back, rotation, flags, horizontal != 0, style->class_byte);
  else
    drawText(*page, font, c, code, ink, back, rotation, flags, horizontal != 0, style->class_byte);
  xsw_host_set_text_hold(target, 1);
  xsw_host_set_text_mark(target, 1);
  return 0;
}
