// The layout of one open text book as the reader wants it, what the book
// itself fixes, and the changes not yet sent: push sends them in one
// view-properties command before the next page is prepared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class XmdfBinding;
class RenderHost;
class PackageInfo;

struct LayoutRgb {
  uint8_t red = 0, green = 0, blue = 0;
};

class LayoutSettings {
 public:
  // Change bits; the view-properties mask uses the same bits.
  static constexpr uint32_t kFontSize = 0x1;
  static constexpr uint32_t kDirection = 0x2;
  static constexpr uint32_t kLinePitch = 0x4;
  static constexpr uint32_t kRuby = 0x8;
  static constexpr uint32_t kPageRect = 0x80;
  static constexpr uint32_t kCharPitch = 0x100;
  static constexpr uint32_t kMargins = 0x200;
  static constexpr uint32_t kFontName = 0x2000;
  static constexpr uint32_t kTextColour = 0x8000;
  static constexpr uint32_t kBackgroundColour = 0x10000;
  static constexpr uint32_t kMarkerColour = 0x20000;
  static constexpr uint32_t kPageSize = 0x800000;
  static constexpr uint32_t kBackgroundImage = 0x1000000;
  static constexpr size_t kFontNameChars = 128;
  static constexpr size_t kBackgroundImageChars = 1024;
  static constexpr uint16_t kPitchMax = 4;

  // Which values the book fixes.
  enum Fixed { kFixedDirection, kFixedRuby, kFixedFontSize, kFixedFont, kFixedTextColour,
               kFixedBackgroundColour, kFixedMargins, kFixedExpansion, kFixedCount };

  LayoutSettings(XmdfBinding& binding, RenderHost* host) : binding_(binding), host_(host) {}

  // The book's defaults (commands 4354, 4304, 4355).
  void load();
  // Sends what changed; true when something other than the pitches went.
  bool push();
  // Rebuilds the book-meta document from the package texts (none: nothing).
  void writeBookMeta(const PackageInfo* package);

  void setPageSize(uint16_t mode, uint64_t height, uint64_t width);
  void setFontName(std::u32string_view name);
  // Bounded: an out-of-range scale is clamped to the nearest bound, kept,
  // and written back into scale.
  void setFontScaleBounded(float& scale);
  void setFontScale(float scale);
  void setExpansionBounded(float& value);
  void setExpansion(float value);
  int32_t fontSizeFor(int which, float value) const;
  void setTextColour(LayoutRgb colour);
  void setMarkerColour(LayoutRgb colour);
  void setBackgroundColour(LayoutRgb colour);
  void setCharPitch(uint16_t index);
  void setLinePitch(uint16_t index);
  void setRuby(uint16_t value);
  void setDirection(uint16_t value);
  void setBindPosition(uint16_t value);
  void setMargins(uint16_t above, uint16_t below, uint16_t right, uint16_t left);
  void setBackgroundImage(const char32_t* path, uint64_t length);
  void setNewMarkerColour(const uint8_t colour[4]);
  void newMarkerColour(uint8_t out[4]) const;

  // The colour words 0xFFrrggbb, sign-extended.
  static int64_t colourWord(LayoutRgb colour);
  int64_t textColourWord() const { return colourWord(textColour); }
  int64_t backgroundColourWord() const { return colourWord(backgroundColour); }
  const std::u32string& bookMeta() const { return bookMeta_; }
  RenderHost* host() const { return host_; }

  uint32_t changes = 0;
  uint16_t pageMode = 0;
  uint64_t pageHeight = 0, pageWidth = 0;
  float expansion = 1.0f;
  uint16_t bindPosition = 0;
  std::u32string fontName;  // at most kFontNameChars - 1
  float fontScale = 1.0f;
  int32_t fontSize = 0;
  int32_t baseSize = 0;
  LayoutRgb textColour;
  LayoutRgb markerColour;
  uint16_t charPitch = 0;
  uint16_t linePitch = 0;
  uint16_t ruby = 1;
  uint16_t direction = 0;
  LayoutRgb backgroundColour;
  std::u32string backgroundImage;  // empty: none
  uint16_t margins[4] = {};        // above, below, right, left
  uint8_t newMarker[4] = {};
  uint8_t fixed[kFixedCount] = {};

 private:
  int32_t screenScale() const;
  int32_t truncatedSize(float scale, float factor) const;
  // Clamps a bounded factor; true when the setter may store it.
  bool boundFactor(float& value, float other) const;
  void storeFactor(float& factor, float value, uint8_t fixedFlag, bool bounded);
  uint16_t loadBindPosition();

  XmdfBinding& binding_;
  RenderHost* host_;
  std::u32string bookMeta_;
};
