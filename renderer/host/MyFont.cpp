/*
 * Loads a font by name and measures single characters with it. A new name in setFont replaces the
 * font, its glyph table and its design metrics, while a new size only rescales. To measure, a
 * character code becomes a glyph through fontTbl_, the glyph's advance comes from a cache in
 * design units, and size over em turns it into pixels. Since design units do not depend on the
 * size, the cache outlives size changes and is emptied only with the font.
 */
#include "renderer/host/MyFont.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <span>

#include "platform/core/FileManager.h"

namespace {

// A view, not a copy: the byte array must outlive its use.
std::span<const uint8_t> bytesOf(const QByteArray& data) {
  return {reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())};
}

// Book font names reach the file fallback: only plain names inside the
// resources directory.
bool isPlainName(const QString& name) {
  return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         !name.contains(QStringLiteral(".."));
}

}  // namespace

int32_t xsw_truncated_width(double width) {
  // Written as a negation so that NaN, for which every comparison is false, lands here too and
  // gives 0. The limits are tested first because converting an out-of-range double to an integer
  // is undefined.
  if (!(width > -2147483648.0)) return width != width ? 0 : INT32_MIN;
  if (width >= 2147483647.0) return INT32_MAX;
  return int32_t(width);
}

MyFont::MyFont(const platform::Bundle& bundle) : bundle_(&bundle) {
  const QString path =
      bundle.pathForResource(QStringLiteral("VTABLE"), QStringLiteral("txt"), QStringLiteral("xmdfRsrc"));
  if (!path.isNull())
    vtable_ = zkhost::VTable::read(bytesOf(platform::FileManager::defaultManager().contentsAtPath(path)));
}

MyFont::MyFont(MyFont&&) noexcept = default;
MyFont& MyFont::operator=(MyFont&&) noexcept = default;
MyFont::~MyFont() = default;

bool MyFont::setFont(const QString& name, uint32_t size) {
  if (name.isEmpty()) return false;
  if (name != fontName_) {
    platform::Font font = platform::Font::fromName(name, 0);
    if (font.isNull() && isPlainName(name)) {
      const QString path = bundle_->pathForResource(name, QStringLiteral("ttf"));
      if (!path.isNull()) font = platform::Font::fromFile(path, 0);
    }
    // No member has been written up to this point, so a failed load leaves the previous font
    // whole.
    if (font.isNull()) return false;
    const QByteArray cmap = font.fontTable("cmap"), gsub = font.fontTable("GSUB");
    fontTbl_ = zkhost::xsw_font_table_new(bytesOf(cmap), bytesOf(gsub));
    font_ = font;
    fontName_ = name;
    fontEm_ = font.unitsPerEm();
    fontAscent_ = font.ascentUnits();
    fontDescent_ = font.descentUnits();
    // Forces the size step below. Without it, a new font asked for at the old size would return
    // early and stay at the size 0 it was loaded with.
    fontSize_ = 0;
    metrics_.clear();
  }
  if (size == fontSize_) return true;
  fontSize_ = size;
  font_ = font_.withSize(size);
  // With size 18, ascent 880 and em 1000 the baseline lies 15.84 pixels down.
  drawOffsetJpn_ = fontEm_ > 0 ? size * fontAscent_ / fontEm_ : 0;
  return true;
}

bool MyFont::equals(const QString& name, uint32_t size) const {
  return name == fontName_ && size == fontSize_;
}

uint16_t MyFont::glyphOf(uint16_t code) const {
  uint16_t glyph = 0;
  xsw_font_chars_to_glyphs(fontTbl_.get(), &code, 1, &glyph, nullptr);
  return glyph;
}

uint16_t MyFont::verticalGlyphOf(uint16_t glyph) const {
  // Starts as the glyph itself, which therefore stands if the lookup writes nothing.
  uint16_t out = glyph;
  xsw_font_vertical_glyphs(fontTbl_.get(), &glyph, 1, &out);
  return out;
}

const MyFont::GlyphMetrics& MyFont::metricsOf(uint16_t glyph) const {
  auto it = metrics_.find(glyph);
  if (it != metrics_.end()) return it->second;
  GlyphMetrics m;
  if (!font_.isNull()) {
    m.advance = font_.advancesUnits({glyph}).front();
    m.box = font_.glyphBoundingBoxUnits(glyph);
  }
  // The map keeps its elements in place when it grows, so the reference holds until setFont clears
  // the cache.
  return metrics_.emplace(glyph, m).first->second;
}

double MyFont::advanceUnits(uint16_t glyph) const {
  return metricsOf(glyph).advance;
}

platform::Rect MyFont::glyphBoxUnits(uint16_t glyph) const {
  return metricsOf(glyph).box;
}

int32_t MyFont::getWidth(const QString& string) const {
  if (string.isEmpty() || fontEm_ <= 0) return int32_t(fontSize_);
  // An advance of 500 in an em of 1000 at size 18 gives 9. Only the first UTF-16 unit of the
  // string is looked at.
  const int32_t width =
      xsw_truncated_width(advanceUnits(glyphOf(string.at(0).unicode())) * fontSize_ / fontEm_);
  return width != 0 ? width : int32_t(fontSize_);
}

int32_t MyFont::getWidth(const QString& string, uint32_t size, bool vertical) const {
  if (string.isEmpty() || fontEm_ <= 0) return int32_t(fontSize_);
  uint16_t code = string.at(0).unicode();
  // The replacement comes first: both the glyph lookup and the vertical check work on the replaced
  // code.
  if (vertical) code = changeVCharCode(code);
  uint16_t glyph = glyphOf(code);
  if (vertical && checkUseVGlyph(code)) glyph = verticalGlyphOf(glyph);
  const int32_t width = xsw_truncated_width(advanceUnits(glyph) * size / fontEm_);
  return width != 0 ? width : int32_t(fontSize_);
}

void MyFont::setDefaultFontName(uint16_t* buffer) {
  if (!buffer) return;
  // The buffer must hold 256 bytes, though the name with its zero takes only 32.
  std::memset(buffer, 0, 256);
  const char16_t name[] = u"HiraKakuProN-W3";
  std::memcpy(buffer, name, sizeof name);
}
