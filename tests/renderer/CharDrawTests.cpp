#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>
#include <filesystem>

#include "platform/graphics/BitmapContext.h"
#include "tests/renderer/support/FontSupport.h"
#include "tests/support/TestEnvironment.h"

using fonttest::CharPage;
using fonttest::Ink;

namespace {

constexpr int kSize = 32;
// How far a descender may reach out of the cell at 32 pixels: the baseline
// lies the font's ascent (1876 of 2048 units in IPAexMincho) below the top.
constexpr int kLatinOverhang = 4;

// How the engine hands over a character: sideways characters in vertical
// writing come with class 1 and the line's rotation code 0; the class byte
// turns them.
struct Placed {
  char32_t code;
  int x, y, w;  // cell origin and advance
  bool sideways;
};

const std::u32string kColumn = U"、。「」（）ー〜…―ぁっゃァRuby\U00020B9F漢";

bool isLatin(char32_t c) {
  return c < 0x80;
}

// Lays the column out as the engine would: each cell's advance from the
// width callback.
std::vector<Placed> layout(CharPage& p, bool horizontal, int x, int y) {
  std::vector<Placed> out;
  for (char32_t c : kColumn) {
    const int w = p.width(int32_t(c), kSize, !horizontal);
    out.push_back({c, x, y, w, !horizontal && isLatin(c)});
    (horizontal ? x : y) += w;
  }
  return out;
}

int32_t drawPlaced(CharPage& p, const Placed& c, bool horizontal) {
  return p.draw(int32_t(c.code), c.x, c.y, c.w, kSize, horizontal, 0, c.sideways ? 1 : 0);
}

// The cell on the page: across the column s wide in vertical writing.
struct CellBox {
  int left, top, right, bottom;
};
CellBox cellOf(const Placed& c, bool horizontal) {
  return horizontal ? CellBox{c.x, c.y, c.x + c.w, c.y + kSize} : CellBox{c.x, c.y, c.x + kSize, c.y + c.w};
}

// Ink centre relative to the ink box, in [0, 1].
struct Centre {
  double x, y;
};
Centre inkCentre(const hosttest::Page& page, const Ink& box) {
  double sx = 0, sy = 0, n = 0;
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) {
      const double a = page.pixel(x, y) & 0xFF;
      sx += a * (x - box.x0 + 0.5), sy += a * (y - box.y0 + 0.5), n += a;
    }
  return {sx / n / box.width(), sy / n / box.height()};
}

std::filesystem::path outputDir() {
  const char* dir = std::getenv("ZK_BINARY_DIR");
  std::filesystem::path path =
      dir && *dir ? std::filesystem::path(dir) / "test-output" : zktest::privateHome();
  std::filesystem::create_directories(path);
  return path;
}

}  // namespace

// A column and a line of Japanese text at 32 pixels with IPAexMincho, one
// character at a time on an empty page, then all on one page saved as PNG.
TEST(CharDraw, ColumnAndLineOfJapaneseTextSitInTheirCells) {
  CharPage whole(620, 720);
  CharPage one(620, 720);
  for (bool horizontal : {false, true}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    const std::vector<Placed> text = horizontal ? layout(one, true, 10, 640) : layout(one, false, 560, 10);
    for (const Placed& c : text) {
      SCOPED_TRACE(testing::Message() << "U+" << std::hex << uint32_t(c.code));
      ASSERT_EQ(drawPlaced(whole, c, horizontal), 0);
      one.clear();
      ASSERT_EQ(drawPlaced(one, c, horizontal), 0);
      const Ink ink = fonttest::inkOf(one.page);
      const CellBox cell = cellOf(c, horizontal);
      ASSERT_FALSE(ink.empty());
      if (c.code > 0xFFFF) {
        // Drawn as text: only its place is checked.
        const Ink core = fonttest::inkOf(one.page, 128);
        EXPECT_TRUE(core.inside(cell.left, cell.top, cell.right, cell.bottom));
        continue;
      }
      // A pixel of slack: advances are truncated and edges antialiased.
      CellBox slack{cell.left - 1, cell.top - 1, cell.right + 1, cell.bottom + 1};
      // Latin descenders reach below the em box: the font's reported descent
      // (its OS/2 clipping descent) lies lower than the em box's bottom.
      if (isLatin(c.code))
        (horizontal ? slack.bottom : slack.left) += horizontal ? kLatinOverhang : -kLatinOverhang;
      EXPECT_TRUE(ink.inside(slack.left, slack.top, slack.right, slack.bottom))
          << ink.x0 << "," << ink.y0 << " - " << ink.x1 << "," << ink.y1 << " in " << cell.left << ","
          << cell.top << " - " << cell.right << "," << cell.bottom;
      const int midX = (cell.left + cell.right) / 2, midY = (cell.top + cell.bottom) / 2;
      if (c.code == U'、' || c.code == U'。') {
        if (horizontal)
          EXPECT_TRUE(ink.inside(cell.left, midY, midX, cell.bottom));
        else
          EXPECT_TRUE(ink.inside(midX, cell.top, cell.right, midY));
      }
      if (c.code == U'ー') {
        if (horizontal)
          EXPECT_GT(ink.width(), ink.height());
        else
          EXPECT_GT(ink.height(), ink.width());
      }
    }
  }
  whole.page.target->context->makeImage().writePNG(
      QString::fromStdString((outputDir() / "char-draw-column.png").string()));
}

// A sideways Latin letter ends one quarter turn clockwise: its ink is the
// upright ink turned, by the class byte as the engine hands it over.
TEST(CharDraw, SidewaysLatinLetterTurnsOneQuarterClockwise) {
  CharPage p(200, 200);
  for (char32_t letter : {U'R', U'L', U'y'}) {
    SCOPED_TRACE(testing::Message() << char(letter));
    p.clear();
    ASSERT_EQ(p.draw(int32_t(letter), 20, 20, 40, 64, true), 0);
    const Ink upright = fonttest::inkOf(p.page);
    const Centre u = inkCentre(p.page, upright);
    p.clear();
    ASSERT_EQ(p.draw(int32_t(letter), 20, 20, 40, 64, false, 0, 1), 0);
    const Ink turned = fonttest::inkOf(p.page);
    const Centre t = inkCentre(p.page, turned);
    EXPECT_NEAR(turned.width(), upright.height(), 1);
    EXPECT_NEAR(turned.height(), upright.width(), 1);
    // Clockwise on the page (y down): the upright left becomes the top.
    EXPECT_NEAR(t.x, 1 - u.y, 0.03);
    EXPECT_NEAR(t.y, u.x, 0.03);
  }
}

namespace {

std::vector<uint32_t> pixelsOf(const hosttest::Page& page) {
  std::vector<uint32_t> out;
  for (int y = 0; y < page.host.height(); ++y)
    for (int x = 0; x < page.host.width(); ++x) out.push_back(page.pixel(x, y));
  return out;
}

// The pixels of one character drawn alone.
std::vector<uint32_t> drawn(CharPage& p, int32_t code, bool horizontal, int32_t rotation = 0,
                            uint8_t classByte = 0, uint32_t flags = 0) {
  p.clear();
  EXPECT_EQ(p.draw(code, 50, 50, 40, 40, horizontal, rotation, classByte, flags), 0);
  return pixelsOf(p.page);
}

Ink inkDrawn(CharPage& p, int32_t code, bool horizontal, int32_t rotation = 0, uint8_t classByte = 0,
             uint32_t flags = 0) {
  drawn(p, code, horizontal, rotation, classByte, flags);
  return fonttest::inkOf(p.page);
}

}  // namespace

TEST(CharDraw, ReplacedCodesDrawTheGlyphsOfTheirReplacements) {
  CharPage p(150, 150);
  struct Case {
    char32_t code, drawnAs;
    bool horizontal;
  };
  const Case cases[] = {
      {0x2015, 0x2014, true},  {0x2015, 0x2014, false}, {0x2018, 0x2032, false},
      {0x2019, 0x2032, false}, {0x201C, 0x2033, false}, {0x201D, 0x2033, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << uint32_t(c.code)
                                    << (c.horizontal ? " horizontal" : " vertical"));
    EXPECT_EQ(drawn(p, int32_t(c.code), c.horizontal), drawn(p, int32_t(c.drawnAs), c.horizontal));
  }
  // Quotes stay themselves in horizontal writing.
  EXPECT_NE(drawn(p, 0x2018, true), drawn(p, 0x2032, true));
  EXPECT_NE(drawn(p, 0x201D, true), drawn(p, 0x2033, true));
}

// The rotation code's turns and the class byte's add up: codes 1, 2, 3 are
// one, three and two quarter turns; class bits 1 or 2 one more, 4 two more.
TEST(CharDraw, QuarterTurnsFromTheRotationCodeAndTheClassByte) {
  CharPage p(150, 150);
  const std::vector<uint32_t> turns[4] = {drawn(p, 'L', true), drawn(p, 'L', true, 1), drawn(p, 'L', true, 3),
                                          drawn(p, 'L', true, 2)};
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(turns[a], turns[b]) << a << " " << b;
  struct Case {
    int32_t rotation;
    uint8_t classByte;
    int expected;
  };
  const Case cases[] = {
      {0, 1, 1}, {0, 2, 1}, {0, 4, 2}, {0, 3, 0}, {1, 1, 2}, {2, 1, 0}, {3, 1, 3},
      {2, 4, 1}, {3, 4, 0}, {1, 2, 2}, {7, 1, 1}, {7, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drawn(p, 'L', true, c.rotation, c.classByte), turns[c.expected])
        << "code " << c.rotation << " class " << int(c.classByte);
}

// A vertical form that differs from the horizontal glyph stands as it is:
// the class byte's turn is dropped, the rotation code's turns are kept.
TEST(CharDraw, VerticalFormIgnoresTheClassByteButNotTheRotationCode) {
  CharPage p(150, 150);
  const std::vector<uint32_t> upright = drawn(p, 0x30FC, false);
  EXPECT_EQ(drawn(p, 0x30FC, false, 0, 1), upright);
  // The long vowel mark's class 9 leaves it upright.
  EXPECT_EQ(drawn(p, 0x30FC, false, 0, 9), upright);
  const std::vector<uint32_t> turned = drawn(p, 0x30FC, false, 1);
  EXPECT_NE(turned, upright);
  EXPECT_EQ(drawn(p, 0x30FC, false, 1, 9), turned);
  EXPECT_EQ(drawn(p, 0x30FC, false, 3, 1), drawn(p, 0x30FC, false, 3));
  // Without a vertical form the class byte turns the glyph.
  EXPECT_NE(drawn(p, 0x6F22, false, 0, 1), drawn(p, 0x6F22, false));
}

TEST(CharDraw, PositionAdjustmentsAndTheMirror) {
  CharPage p(200, 200);
  const int s = 40, w = 40, x = 50, cx = -50;
  const Ink base = inkDrawn(p, 0x6F22, true);
  struct Case {
    uint8_t classByte;
    int dx, dy;
  };
  const Case cases[] = {
      {0x10, w / 7, -s / 5}, {0x30, (3 * w) / 5, -(3 * s) / 5}, {0x50, s + cx - w, s / 2}, {0x90, cx, -s / 2},
      {0x70, 0, 0},  // other values with 0x10 adjust nothing
  };
  for (const Case& c : cases) {
    const Ink ink = inkDrawn(p, 0x6F22, true, 0, c.classByte);
    EXPECT_EQ(ink.x0 - base.x0, c.dx) << std::hex << int(c.classByte);
    EXPECT_EQ(ink.y0 - base.y0, c.dy) << std::hex << int(c.classByte);
  }
  // The mirror keeps the glyph in its cell, reflected across it.
  const Ink mirrored = inkDrawn(p, 'L', true, 0, 8);
  const Ink plain = inkDrawn(p, 'L', true);
  EXPECT_NEAR(mirrored.x0 - x, x + w - 1 - plain.x1, 1);
  EXPECT_EQ(mirrored.y0, plain.y0);
  EXPECT_EQ(mirrored.height(), plain.height());
}

TEST(CharDraw, ItalicShearsAndBoldOverstrikesOnePixel) {
  CharPage p(150, 150, u"sans-serif");
  for (bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    const Ink plain = inkDrawn(p, 0x6F22, horizontal);
    // Bold draws with the sub font, the same as sans-serif here.
    const Ink bold = inkDrawn(p, 0x6F22, horizontal, 0, 0, 2);
    EXPECT_EQ(bold.x0, plain.x0);
    EXPECT_EQ(bold.width(), plain.width() + 1);
    const Ink italic = inkDrawn(p, 0x6F22, horizontal, 0, 0, 8);
    if (horizontal) {
      // Slanted along the line: the top leans right.
      EXPECT_GE(italic.width(), plain.width() + plain.height() / 8);
      EXPECT_NEAR(italic.height(), plain.height(), 1);
    } else {
      // Upright vertical writing slants down the column.
      EXPECT_GE(italic.height(), plain.height() + plain.width() / 8);
      EXPECT_NEAR(italic.width(), plain.width(), 1);
    }
  }
}

TEST(CharDraw, FontFromTheFamilyListOrTheSubFont) {
  CharPage p(60, 60);
  struct Case {
    const char16_t* families;
    uint32_t flags;
    const char* font;
  };
  const Case cases[] = {
      {u"IPAexGothic,serif,sans-serif", 0, "HiraMinProN-W3"},
      {u"sans-serif,serif", 0, "HiraKakuProN-W3"},
      {u"IPAexGothic,IPAexMincho", 0, "IPAexMincho"},
      {u"IPAexMincho", 2, "HiraKakuProN-W3"},
      // No name, or one that does not load: the font stays.
      {u"", 0, "HiraKakuProN-W3"},
      {u"No Such Family", 0, "HiraKakuProN-W3"},
  };
  for (const Case& c : cases) {
    p.face = c.families;
    p.style.face = reinterpret_cast<const uint16_t*>(p.face.c_str());
    p.page.base()->setFont("HiraKakuProN-W3", 10);
    ASSERT_EQ(p.draw(0x6F22, 10, 10, 30, 30, true, 0, 0, c.flags), 0);
    EXPECT_EQ(p.page.base()->getFontName(), c.font) << QString::fromStdU16String(c.families).toStdString();
    // Also an unknown name draws at the cell's size.
    EXPECT_EQ(p.page.base()->font().fontSize(), 30u);
  }
}

TEST(CharDraw, FillsTheClipFirstAndSetsTheTextMarks) {
  CharPage p(60, 60);
  p.page.host.setTextMark(0);
  XswRect clip = xsw_rect(0, 0, 40, 40);
  const uint32_t cell = 40u << 16 | 40;
  ASSERT_EQ(xsw_draw_char(xsw_point(10, 10), cell, clip, 0x6F22, 0, 0xF800, 0, 4, 1, &p.style), 0);
  EXPECT_EQ(p.page.pixel(10, 10), hosttest::opaque(0xF800));
  EXPECT_EQ(p.page.pixel(49, 49), hosttest::opaque(0xF800));
  EXPECT_EQ(p.page.pixel(50, 50), 0u);
  EXPECT_EQ(p.page.host.textMark(), 1u);
  EXPECT_EQ(p.page.host.textHold(), 1u);

  // A clip of width 0 fills nothing and draws nothing.
  p.clear();
  clip = xsw_rect(0, 0, 0, 40);
  ASSERT_EQ(xsw_draw_char(xsw_point(10, 10), cell, clip, 0x6F22, 0, 0xF800, 0, 4, 1, &p.style), 0);
  EXPECT_TRUE(fonttest::inkOf(p.page).empty());
}

TEST(CharDraw, MissingRecordsAndSkippedDrawing) {
  CharPage p(60, 60);
  const XswRect clip = xsw_rect(0, 0, 60, 60);
  auto draw = [&](const XswCharStyle* style) {
    return xsw_draw_char(xsw_point(0, 0), 40u << 16 | 40, clip, 0x6F22, 0, 0, 0, 0, 1, style);
  };
  EXPECT_EQ(draw(nullptr), -255);
  XswCharStyle noTarget = p.style;
  noTarget.handle = nullptr;
  EXPECT_EQ(draw(&noTarget), -255);
  XswCharStyle noFace = p.style;
  noFace.face = nullptr;
  EXPECT_EQ(draw(&noFace), -255);
  p.page.base()->setDrawSkip(1);
  EXPECT_EQ(draw(&p.style), 0);
  EXPECT_TRUE(fonttest::inkOf(p.page).empty());
  p.page.base()->setDrawSkip(0);
  p.page.host.releaseBitmap();
  EXPECT_EQ(draw(&p.style), 0);
}

TEST(CharDraw, SupplementaryCharactersAreDrawnAsText) {
  CharPage p(150, 150);
  for (char32_t c : {U'\U00020B9F', U'\U00023D00'}) {
    SCOPED_TRACE(testing::Message() << std::hex << uint32_t(c));
    const Ink upright = inkDrawn(p, int32_t(c), true);
    ASSERT_FALSE(upright.empty());
    EXPECT_TRUE(upright.inside(50, 50, 90, 94));
    // Text is laid out with hinting: the second stroke lands within a pixel.
    const Ink bold = inkDrawn(p, int32_t(c), true, 0, 0, 2);
    EXPECT_NEAR(bold.width(), upright.width() + 1, 1);
    // The quarter turn swaps the ink's extents.
    const Ink turned = inkDrawn(p, int32_t(c), false, 1);
    EXPECT_NEAR(turned.width(), upright.height(), 1);
    EXPECT_NEAR(turned.height(), upright.width(), 1);
  }
}
