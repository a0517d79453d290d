#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Text.h"

using namespace platform;

namespace {

// Every UTF-16 unit 10 points wide (the ellipsis too); lines 12 + 4 high.
class FakeMeasurer final : public TextMeasurer {
public:
  double width(const QString& text, const Font&) const override { return 10.0 * double(text.size()); }
  double ascent(const Font&) const override { return 12; }
  double descent(const Font&) const override { return 4; }
  double leading(const Font&) const override { return 0; }
};

TextAttributes attrs(LineBreakMode mode = LineBreakMode::WordWrapping) {
  TextAttributes a;
  a.paragraphStyle.lineBreakMode = mode;
  return a;
}

}  // namespace

TEST(Text, TruncationAtTailHeadAndMiddle) {
  FakeMeasurer m;
  Font f = Font::systemFont(13);
  struct Case {
    const char* text;
    double width;
    LineBreakMode mode;
    const char* expected;
  } cases[] = {
      {"abcdefghij", 100, LineBreakMode::TruncatingTail, "abcdefghij"},  // fits exactly
      {"abcdefghij", 99.9, LineBreakMode::TruncatingTail, "abcdefgh…"},
      {"abcdefghij", 60, LineBreakMode::TruncatingTail, "abcde…"},
      {"abcdefghij", 60, LineBreakMode::TruncatingHead, "…fghij"},
      {"abcdefghij", 60, LineBreakMode::TruncatingMiddle, "abc…ij"},
      {"abcdefghij", 70, LineBreakMode::TruncatingMiddle, "abc…hij"},
      {"abc defghij", 50, LineBreakMode::TruncatingTail, "abc…"},  // no space before the ellipsis
      {"abcdefghij", 5, LineBreakMode::TruncatingTail, "…"},         // not even the ellipsis fits
      {"abcdefghij", 60, LineBreakMode::Clipping, "abcdefghij"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(truncatedText(QString::fromUtf8(c.text), c.width, c.mode, f, m), QString::fromUtf8(c.expected))
        << c.text << " " << c.width << " " << int(c.mode);
  }
  // Surrogate pairs are not split.
  QString emoji = QString::fromUtf8("ab\U0001F600\U0001F600cd");
  QString cut = truncatedText(emoji, 50, LineBreakMode::TruncatingTail, f, m);
  EXPECT_EQ(cut, QString::fromUtf8("ab\U0001F600…"));
}

TEST(Text, BoundingRectsForSizesAndOptions) {
  FakeMeasurer m;
  ScopedTextMeasurer scoped(m);
  const unsigned frag = StringDrawingUsesLineFragmentOrigin;
  const unsigned fragTrunc = frag | StringDrawingTruncatesLastVisibleLine;
  // No options: one line from the baseline.
  EXPECT_EQ(boundingRect("hello world", {0, 0}, 0, attrs()), Rect(0, -4, 110, 16));
  EXPECT_EQ(boundingRect("hello world", {50, 0}, 0, attrs()), Rect(0, -4, 110, 16));
  // Line fragment origin, zero size: unlimited, one line per paragraph.
  EXPECT_EQ(boundingRect("hello world", {0, 0}, frag, attrs()), Rect(0, 0, 110, 16));
  EXPECT_EQ(boundingRect("ab\ncdef", {0, 0}, frag, attrs()), Rect(0, 0, 40, 32));
  // Wrapping at a width: words, then characters for a word too long.
  EXPECT_EQ(boundingRect("hello world", {60, 1e300}, frag, attrs()), Rect(0, 0, 50, 32));
  EXPECT_EQ(boundingRect("abcdefghij", {40, 1e300}, frag, attrs()), Rect(0, 0, 40, 48));
  EXPECT_EQ(boundingRect("abcdefghij", {40, 1e300}, frag, attrs(LineBreakMode::CharWrapping)), Rect(0, 0, 40, 48));
  // Truncating modes stay on one line.
  EXPECT_EQ(boundingRect("hello world", {60, 1e300}, frag, attrs(LineBreakMode::TruncatingTail)),
            Rect(0, 0, 60, 16));
  // Truncating the last visible line at a height.
  EXPECT_EQ(boundingRect("aaa bbb ccc", {40, 32}, fragTrunc, attrs()), Rect(0, 0, 40, 32));
  EXPECT_EQ(boundingRect("aaa bbb ccc", {40, 32}, frag, attrs()), Rect(0, 0, 30, 48));
  TextLayout l = layoutText("aaa bbb ccc", attrs(), {40, 32}, fragTrunc);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[0].text, "aaa");
  EXPECT_EQ(l.lines[1].text, QString::fromUtf8("bbb…"));
  EXPECT_EQ(sizeWithAttributes("", attrs()), Size(0, 16));
}

// A very long piece without break opportunities (hostile titles) wraps in
// time proportional to its length and never splits a character.
TEST(Text, LongUnbreakablePiecesWrapByCharacters) {
  FakeMeasurer m;
  const unsigned frag = StringDrawingUsesLineFragmentOrigin;
  const QString plain(50000, QLatin1Char('a'));
  TextLayout narrow = layoutText(plain, attrs(), {100, 0}, frag, m);
  ASSERT_EQ(narrow.lines.size(), 5000u);
  EXPECT_EQ(narrow.lines.front().text, QString(10, QLatin1Char('a')));
  EXPECT_EQ(narrow.lines.back().width, 100);

  QString emoji;
  for (int i = 0; i < 5000; ++i) emoji += QString::fromUtf8("\U0001F600");
  TextLayout wide = layoutText(emoji, attrs(), {50000, 0}, frag, m);
  QString joined;
  for (const TextLine& line : wide.lines) {
    EXPECT_EQ(line.text.size() % 2, 0);
    EXPECT_LE(line.width, 50000);
    joined += line.text;
  }
  EXPECT_EQ(joined, emoji);
}

TEST(Text, DrawsUprightInYUpAndFlippedSpace) {
  TextAttributes a;
  a.font = Font::systemFont(20);
  a.foregroundColor = Color::black();
  a.paragraphStyle.alignment = TextAlignment::Left;
  // Ink rows of an "L" drawn at the top of the rect.
  auto inkRows = [](const BitmapContext& c, int& top, int& bottom) {
    top = -1, bottom = -1;
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x)
        if ((c.pixelRGBA(x, y) & 0xFF) > 128) {
          if (top < 0) top = y;
          bottom = y;
        }
  };
  BitmapContext c(40, 60);
  drawText(c, "L", Rect(0, 0, 40, 60), a);
  int top, bottom;
  inkRows(c, top, bottom);
  ASSERT_GE(top, 0);
  EXPECT_LT(bottom, 30);  // near the top of memory: the rect's top edge in y-up space
  // Upright: the L's foot (its widest row) is its lowest ink row.
  auto inkIn = [&](int y) {
    int n = 0;
    for (int x = 0; x < c.width(); ++x) n += (c.pixelRGBA(x, y) & 0xFF) > 128;
    return n;
  };
  EXPECT_GT(inkIn(bottom), 2 * inkIn(top));
  // Through a flipped context the text lands on the same rows.
  QImage img(40, 60, QImage::Format_RGBA8888_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    GraphicsContext g(p, 60, true);
    drawText(g, "L", Rect(0, 0, 40, 60), a);
  }
  BitmapContext copy(40, 60);
  copy.drawImage({0, 0, 40, 60}, Image(img));
  int ftop, fbottom;
  inkRows(copy, ftop, fbottom);
  EXPECT_EQ(ftop, top);  // the same place and orientation through a flipped context
  EXPECT_EQ(fbottom, bottom);
}

TEST(Text, AlignmentPlacesTheLineInTheRect) {
  struct Case {
    TextAlignment alignment;
    int minX, maxX;  // where the ink may be
  } cases[] = {{TextAlignment::Left, 0, 30}, {TextAlignment::Right, 70, 100}, {TextAlignment::Center, 35, 65}};
  for (const Case& k : cases) {
    TextAttributes a;
    a.font = Font::systemFont(20);
    a.paragraphStyle.alignment = k.alignment;
    BitmapContext c(100, 30);
    drawText(c, "II", Rect(0, 0, 100, 30), a);
    int lo = 1000, hi = -1;
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x)
        if ((c.pixelRGBA(x, y) & 0xFF) > 128) lo = std::min(lo, x), hi = std::max(hi, x);
    ASSERT_GE(hi, 0) << int(k.alignment);
    EXPECT_GE(lo, k.minX) << int(k.alignment);
    EXPECT_LE(hi, k.maxX) << int(k.alignment);
  }
}
