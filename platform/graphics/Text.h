#pragma once

#include <QString>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace platform {

class GraphicsContext;

// AppKit's values.
enum class TextAlignment { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };
enum class LineBreakMode {
  WordWrapping = 0,
  CharWrapping = 1,
  Clipping = 2,
  TruncatingHead = 3,
  TruncatingTail = 4,
  TruncatingMiddle = 5,
};

// Options of string measuring and drawing, with AppKit's bit values.
enum StringDrawingOptions : unsigned {
  StringDrawingUsesLineFragmentOrigin = 1u << 0,
  StringDrawingUsesFontLeading = 1u << 1,
  StringDrawingTruncatesLastVisibleLine = 1u << 5,
};

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// The attributes of a string drawn in one style: the attributed strings of
// the application have a single run.
struct TextAttributes {
  Font font = Font::systemFont(13);
  Color foregroundColor = Color::black();
  ParagraphStyle paragraphStyle;
};

struct AttributedString {
  QString string;
  TextAttributes attributes;
};

// Measures text for layout. Tests install a fake one so that results do not
// depend on the fonts installed.
class TextMeasurer {
public:
  virtual ~TextMeasurer() = default;
  // Advance width of one line of text, in points.
  virtual double width(const QString& text, const Font& font) const = 0;
  // Positive distances above and below the baseline, and the leading.
  virtual double ascent(const Font& font) const = 0;
  virtual double descent(const Font& font) const = 0;
  virtual double leading(const Font& font) const = 0;
  double lineHeight(const Font& font) const { return ascent(font) + descent(font) + leading(font); }

  // The measurer in use: the installed one, else the standard one over Qt's
  // font metrics.
  static const TextMeasurer& current();
  static const TextMeasurer& standard();
  // Installs `m` (not owned) until it is replaced; nullptr returns to the
  // standard measurer.
  static void setCurrent(const TextMeasurer* m);
};

// Installs a measurer for the lifetime of the guard.
class ScopedTextMeasurer {
public:
  explicit ScopedTextMeasurer(const TextMeasurer& m);
  ~ScopedTextMeasurer();
  ScopedTextMeasurer(const ScopedTextMeasurer&) = delete;
  ScopedTextMeasurer& operator=(const ScopedTextMeasurer&) = delete;

private:
  const TextMeasurer* previous_;
};

// `text` shortened with "…" to fit `width` as `mode` says (head, tail or
// middle truncation; other modes return the text unchanged). Text that fits
// is returned as it is; when not even the ellipsis fits, the ellipsis alone.
QString truncatedText(const QString& text, double width, LineBreakMode mode, const Font& font,
                      const TextMeasurer& measurer = TextMeasurer::current());

struct TextLine {
  QString text;
  double width = 0;
};

// Lines of `text` laid out as the string drawing of AppKit does: with
// StringDrawingUsesLineFragmentOrigin and a width above 0 wrapping modes wrap
// at that width; truncating modes keep each paragraph on one line and
// shorten it; StringDrawingTruncatesLastVisibleLine with a height above 0
// keeps the lines that fit and truncates the last at its tail. Without
// StringDrawingUsesLineFragmentOrigin the text is one line.
struct TextLayout {
  std::vector<TextLine> lines;
  double ascent = 0, descent = 0, lineHeight = 0;
  double width() const;
  double height() const { return lineHeight * double(lines.size()); }
};

TextLayout layoutText(const QString& text, const TextAttributes& attributes, Size size, unsigned options,
                      const TextMeasurer& measurer = TextMeasurer::current());

// AppKit's boundingRectWithSize:options:attributes:. With the line fragment
// origin the rect starts at (0, 0); without it the text is one line whose
// rect starts at the baseline, so its y is minus the descent.
Rect boundingRect(const QString& text, Size size, unsigned options, const TextAttributes& attributes,
                  const TextMeasurer& measurer = TextMeasurer::current());
// The size of the text on one line per paragraph, without limits.
Size sizeWithAttributes(const QString& text, const TextAttributes& attributes,
                        const TextMeasurer& measurer = TextMeasurer::current());

// Draws the text into `rect`, starting at its top edge (max y in y-up space,
// min y when the context is flipped), aligned and broken as the paragraph
// style says; lines below the rect are not drawn.
void drawText(GraphicsContext& context, const QString& text, const Rect& rect, const TextAttributes& attributes,
              unsigned options = StringDrawingUsesLineFragmentOrigin,
              const TextMeasurer& measurer = TextMeasurer::current());
// Draws the text unbounded with the corner of its box at `point`: the lower
// left in y-up space, the upper left when flipped.
void drawText(GraphicsContext& context, const QString& text, Point point, const TextAttributes& attributes,
              const TextMeasurer& measurer = TextMeasurer::current());
inline void drawText(GraphicsContext& context, const AttributedString& s, const Rect& rect) {
  drawText(context, s.string, rect, s.attributes);
}

}  // namespace platform
