// The host font of one host object: loaded by name (or from a TrueType file
// among the resources), with the metrics that drawing and measuring need,
// its own cmap glyph table and vertical forms from the font's 'vert'
// substitutions and the vertical character resource.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/core/Bundle.h"
#include "platform/core/Geometry.h"
#include "platform/graphics/Font.h"
#include "renderer/host/FontTable.h"
#include "renderer/host/FontVTable.h"

// A width in pixels truncated toward zero, kept inside the 32-bit range.
int32_t xsw_truncated_width(double width);

class MyFont {
 public:
  // Reads the vertical character resource (xmdfRsrc/VTABLE.txt) of the
  // bundle; without it the vertical tables stay empty. No font yet.
  explicit MyFont(const platform::Bundle& bundle = platform::Bundle::mainBundle());
  MyFont(MyFont&&) noexcept;
  MyFont& operator=(MyFont&&) noexcept;
  ~MyFont();

  // Loads the font of a new name (through the alias table or as an
  // installed family, else the resource "<name>.ttf" for a name without
  // "/", "\" or "..") and then takes the size. False without a name or
  // when the font cannot be loaded; the previous font then stays.
  bool setFont(const QString& name, uint32_t size);
  bool equals(const QString& name, uint32_t size) const;

  // The loaded font at fontSize() (no font before the first load).
  const platform::Font& font() const { return font_; }
  const platform::Font& getFont() const { return font_; }
  // Null when the font has no usable cmap.
  const zkhost::_fontTable* fontTbl() const { return fontTbl_.get(); }
  const QString& fontName() const { return fontName_; }
  uint32_t fontSize() const { return fontSize_; }
  // The baseline's distance from the top of a cell: size x ascent / em.
  double drawOffsetJpn() const { return drawOffsetJpn_; }
  double fontAscent() const { return fontAscent_; }
  double fontDescent() const { return fontDescent_; }  // negative
  double fontEm() const { return fontEm_; }

  // Advance of the first character at fontSize(), truncated; 0 gives fontSize().
  int32_t getWidth(const QString& string) const;
  // The same at `size`, with the vertical replacement and vertical glyph in
  // vertical writing (0 still gives fontSize()).
  int32_t getWidth(const QString& string, uint32_t size, bool vertical) const;

  uint16_t changeVCharCode(uint16_t code) const { return vtable_.changeVCharCode(code); }
  bool checkUseVGlyph(uint16_t code) const { return vtable_.checkUseVGlyph(code); }
  // 256 bytes cleared, then "HiraKakuProN-W3" as zero-terminated 16-bit text.
  static void setDefaultFontName(uint16_t* buffer);

  // The glyph of one 16-bit code through the font's cmap (0 without one).
  uint16_t glyphOf(uint16_t code) const;
  uint16_t verticalGlyphOf(uint16_t glyph) const;
  // Design units, y up; kept per glyph for the loaded font.
  double advanceUnits(uint16_t glyph) const;
  platform::Rect glyphBoxUnits(uint16_t glyph) const;

 private:
  struct GlyphMetrics {
    double advance = 0;
    platform::Rect box;
  };
  const GlyphMetrics& metricsOf(uint16_t glyph) const;

  const platform::Bundle* bundle_;
  platform::Font font_;
  std::unique_ptr<zkhost::_fontTable> fontTbl_;
  QString fontName_;
  uint32_t fontSize_ = 0;
  double drawOffsetJpn_ = 0;
  double fontAscent_ = 0;
  double fontDescent_ = 0;
  double fontEm_ = 0;
  zkhost::VTable vtable_;
  mutable std::unordered_map<uint16_t, GlyphMetrics> metrics_;
};
