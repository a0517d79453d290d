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
// writing come with class 1 and the rotation code 1 (the engine's own
// quarter turn).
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
  return p.draw(int32_t(c.code), c.x, c.y, c.w, kSize, horizontal, c.sideways ? 1 : 0, c.sideways ? 1 : 0);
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
  std::filesystem::path path = dir && *dir ? std::filesystem::path(dir) / "test-output" : zktest::privateHome();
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
      if (isLatin(c.code)) (horizontal ? slack.bottom : slack.left) += horizontal ? kLatinOverhang : -kLatinOverhang;
      EXPECT_TRUE(ink.inside(slack.left, slack.top, slack.right, slack.bottom))
          << ink.x0 << "," << ink.y0 << " - " << ink.x1 << "," << ink.y1 << " in " << cell.left << "," << cell.top
          << " - " << cell.right << "," << cell.bottom;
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
// upright ink turned, also when the engine's turn and class byte both come.
TEST(CharDraw, SidewaysLatinLetterTurnsOneQuarterClockwise) {
  CharPage p(200, 200);
  for (char32_t letter : {U'R', U'L', U'y'}) {
    SCOPED_TRACE(testing::Message() << char(letter));
    p.clear();
    ASSERT_EQ(p.draw(int32_t(letter), 20, 20, 40, 64, true), 0);
    const Ink upright = fonttest::inkOf(p.page);
    const Centre u = inkCentre(p.page, upright);
    p.clear();
    ASSERT_EQ(p.draw(int32_t(letter), 20, 20, 40, 64, false, 1, 1), 0);
    const Ink turned = fonttest::inkOf(p.page);
    const Centre t = inkCentre(p.page, turned);
    EXPECT_NEAR(turned.width(), upright.height(), 1);
    EXPECT_NEAR(turned.height(), upright.width(), 1);
    // Clockwise on the page (y down): the upright left becomes the top.
    EXPECT_NEAR(t.x, 1 - u.y, 0.03);
    EXPECT_NEAR(t.y, u.x, 0.03);
  }
}
