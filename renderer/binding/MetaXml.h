// The book-meta and page-meta documents: a small element tree that writes
// one line of XML, and the two documents built from plain values. Plain
// C++ (the fuzz and bench builds compile it without Qt). Numbers never go
// through the C locale, and every text is made safe for XML 1.0 first.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zkbinding {

// Characters XML 1.0 does not allow (controls other than tab, line feed
// and carriage return, U+FFFE, U+FFFF, surrogates, above U+10FFFF) become
// U+FFFD.
std::u32string xmlSafeText(std::u32string_view text);
// The five entities, "&" first, after xmlSafeText.
std::u32string xmlEscapedText(std::u32string_view text);
// Signed decimal.
std::u32string metaInteger(int64_t value);
// General form, 16 significant digits, trailing zeros dropped.
std::u32string metaReal(double value);
// "0x" and 8 lower-case digits of the low 32 bits.
std::u32string metaColour(int64_t colour);

class MetaXmlElement {
 public:
  MetaXmlElement() = default;
  explicit MetaXmlElement(std::u32string name);
  MetaXmlElement(std::u32string name, std::u32string_view text);
  MetaXmlElement(std::u32string name, const char32_t* text) : MetaXmlElement(std::move(name), std::u32string_view(text)) {}
  MetaXmlElement(std::u32string name, int32_t value);
  MetaXmlElement(std::u32string name, double value);
  MetaXmlElement(const MetaXmlElement&) = delete;
  MetaXmlElement& operator=(const MetaXmlElement&) = delete;

  // Appends the child and returns it; a null child is ignored (null back).
  MetaXmlElement* addChild(std::unique_ptr<MetaXmlElement> child);
  // Shorthand: a new child made from the arguments.
  template <class... Args>
  MetaXmlElement* add(std::u32string name, Args&&... args) {
    return addChild(std::make_unique<MetaXmlElement>(std::move(name), std::forward<Args>(args)...));
  }

  const std::u32string& name() const { return name_; }
  const std::u32string& text() const { return text_; }
  size_t childCount() const { return children_.size(); }

  std::u32string serialize() const;
  void serializeInto(std::u32string& out) const;

 private:
  std::u32string name_;
  std::u32string text_;  // escaped
  std::vector<std::unique_ptr<MetaXmlElement>> children_;
};

struct MetaRgb {
  int32_t r = 0, g = 0, b = 0;
};

// What the book-meta document reports (texts unescaped).
struct BookMetaValues {
  std::u32string footer;
  int32_t directionFlag = 0, direction = 0;
  int32_t fontFlag = 0;
  std::u32string fontName;
  int32_t fontSizeFlag = 0;
  double fontScale = 1.0;
  int32_t textColorFlag = 0;
  MetaRgb textColor;
  int32_t rubyFlag = 0, ruby = 0;
  int32_t bindPosition = 1;
  int32_t expansionFlag = 0;
  double expansion = 1.0;
  int32_t marginFlag = 0;
  int32_t above = 0, below = 0, right = 0, left = 0;
  int32_t backgroundColorFlag = 0;
  MetaRgb backgroundColor;
  std::u32string backgroundImage;
  std::u32string title, author, publisher;
};

// A highlight rectangle in page pixels.
struct MetaRect {
  double x = 0, y = 0, h = 0, w = 0;
};

struct PageMetaBookmark {
  std::u32string uniqueKey;
  std::u32string offset;  // position key
  int64_t color = 0;
  std::u32string inputDate;
};

struct PageMetaMarker {
  std::u32string uniqueKey;
  std::u32string startPos, endPos;
  int64_t color = 0;
  std::u32string comment;
  std::u32string inputDate;
  std::vector<MetaRect> rects;
};

// What the page-meta document reports; the optional parts are written only
// when set.
struct PageMetaValues {
  std::optional<int32_t> direction;  // 1 vertical, 2 horizontal
  std::optional<int32_t> ruby;
  std::optional<MetaRgb> backgroundColor;
  std::optional<MetaRgb> textColor;
  bool backgroundImageFixed = false;
  std::u32string offset, prev, next, endOffset;  // position keys, empty for none
  int32_t percent = 0;
  int32_t isNombre = 0;
  double height = 0, width = 0;
  std::vector<PageMetaBookmark> bookmarks;
  std::vector<PageMetaMarker> markers;
};

std::u32string buildBookMeta(const BookMetaValues& values);
std::u32string buildPageMeta(const PageMetaValues& values);

}  // namespace zkbinding
