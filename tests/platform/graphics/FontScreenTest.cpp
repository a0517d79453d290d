#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"

using namespace platform;

TEST(FontAliases, ParsesNamesFamiliesAndOptions) {
  FontAliases t = FontAliases::parse(
      "# comment\n"
      "HiraMinProN-W6 = IPAexMincho ; bold   # trailing comment\n"
      "  Helvetica Neue=DejaVu Sans\n"
      "no equals sign here\n"
      "= no name\n"
      "NoFamily =\n"
      "Slanted = DejaVu Serif; italic; BOLD\n");
  EXPECT_EQ(t.count(), 3);
  EXPECT_EQ(t.lookup("HiraMinProN-W6"), (FontAliases::Entry{"IPAexMincho", true, false}));
  EXPECT_EQ(t.lookup("helvetica neue"), (FontAliases::Entry{"DejaVu Sans", false, false}));
  EXPECT_EQ(t.lookup("Slanted"), (FontAliases::Entry{"DejaVu Serif", true, true}));
  EXPECT_FALSE(t.lookup("NoFamily").has_value());
  EXPECT_FALSE(FontAliases::fromFile("/nonexistent/aliases.txt").lookup("x").has_value());
}

TEST(Font, NamesResolveToInstalledFamilies) {
  struct Case {
    const char* name;
    const char* family;
    bool bold;
  } cases[] = {
      {"HiraMinProN-W3", "IPAexMincho", false}, {"HiraKakuProN-W3", "IPAexGothic", false},
      {"HiraMinProN-W6", "IPAexMincho", true},  {"HiraKakuProN-W6", "IPAexGothic", true},
      {"Helvetica Neue", "DejaVu Sans", false}, {"Helvetica", "DejaVu Sans", false},
      {"LucidaGrande", "DejaVu Sans", false},   {"DejaVu Serif", "DejaVu Serif", false},
  };
  for (const Case& c : cases) {
    Font f = Font::fromName(c.name, 10);
    ASSERT_FALSE(f.isNull()) << c.name;
    EXPECT_EQ(f.name(), c.name);
    EXPECT_EQ(f.familyName(), c.family) << c.name;
    EXPECT_EQ(f.isBold(), c.bold) << c.name;
    EXPECT_EQ(f.pointSize(), 10);
    // The face really drawn is that family, not a fallback.
    EXPECT_EQ(f.rawFont().familyName(), c.family) << c.name;
  }
  EXPECT_TRUE(Font::fromName("NoSuchFont-W9", 10).isNull());
  EXPECT_TRUE(Font::fromName("", 10).isNull());
  EXPECT_EQ(Font::fromName("Helvetica", 0).pointSize(), 12);  // AppKit's default size
  EXPECT_EQ(Font::systemFont(0).pointSize(), 13);
  EXPECT_TRUE(Font::boldSystemFont(11).isBold());
  EXPECT_FALSE(Font::systemFont(11).isNull());
  EXPECT_TRUE(Font::fromFile("/nonexistent.ttf", 10).isNull());
}

TEST(Font, MetricsScaleWithSize) {
  Font f10 = Font::fromName("HiraKakuProN-W3", 10), f20 = f10.withSize(20);
  EXPECT_GT(f10.ascender(), 0);
  EXPECT_LT(f10.descender(), 0);
  EXPECT_GE(f10.leading(), 0);
  EXPECT_GT(f10.capHeight(), f10.xHeight());
  EXPECT_GT(f10.xHeight(), 0);
  EXPECT_NEAR(f20.ascender(), 2 * f10.ascender(), 0.01);
  EXPECT_NEAR(f10.lineHeight(), f10.ascender() - f10.descender() + f10.leading(), 1e-9);
  EXPECT_LT(f10.ascender(), 10 * 1.5);  // points, not 96-dpi pixels
}

TEST(Font, GlyphLevelAccess) {
  Font f = Font::fromName("HiraKakuProN-W3", 18);
  int upm = f.unitsPerEm();
  ASSERT_GT(upm, 0);
  QByteArray cmap = f.fontTable("cmap");
  ASSERT_GE(cmap.size(), 4);
  EXPECT_EQ(cmap[0], 0);  // version 0
  EXPECT_EQ(cmap[1], 0);
  EXPECT_FALSE(f.fontTable("GSUB").isEmpty());
  std::vector<uint32_t> g = f.glyphsForString(QString::fromUtf8("あA"));
  ASSERT_EQ(g.size(), 2u);
  EXPECT_NE(g[0], 0u);
  EXPECT_NE(g[1], 0u);
  std::vector<double> adv = f.advancesUnits(g);
  EXPECT_NEAR(adv[0], upm, 1);  // a full-width kana
  EXPECT_LT(adv[1], upm);
  Rect box = f.glyphBoundingBoxUnits(g[0]);
  EXPECT_GT(box.height(), 0);
  EXPECT_LE(box.maxY(), f.ascentUnits() + 1);
  EXPECT_GE(box.minY(), f.descentUnits() - 1);
}

TEST(Font, GlyphsStandUprightUnlessTheTextMatrixFlips) {
  Font f = Font::fromName("Helvetica", 30);
  std::vector<uint32_t> g = f.glyphsForString("L");
  ASSERT_EQ(g.size(), 1u);
  // Ink rows (memory, top first) of the glyph drawn at user y = 30.
  auto ink = [&](const AffineTransform& tm, int& top, int& bottom, int& topWidth, int& bottomWidth) {
    BitmapContext c(60, 60);
    c.setFillColor(Color::black());
    c.setTextMatrix(tm);
    c.showGlyphsAtPoint(f, g, {10, 30});
    top = bottom = -1;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x)
        if ((c.pixelRGBA(x, y) & 0xFF) > 128) {
          if (top < 0) top = y;
          bottom = y;
        }
    auto width = [&](int y) {
      int n = 0;
      for (int x = 0; x < 60; ++x) n += (c.pixelRGBA(x, y) & 0xFF) > 128;
      return n;
    };
    topWidth = top >= 0 ? width(top) : 0;
    bottomWidth = bottom >= 0 ? width(bottom) : 0;
  };
  int top, bottom, tw, bw;
  ink({}, top, bottom, tw, bw);
  ASSERT_GE(top, 0);
  EXPECT_LE(bottom, 30);  // above the baseline (memory row 30)
  EXPECT_GT(bw, 2 * tw);  // foot at the bottom
  ink({1, 0, 0, -1, 0, 0}, top, bottom, tw, bw);
  ASSERT_GE(top, 0);
  EXPECT_GE(top, 29);     // hangs below the baseline
  EXPECT_GT(tw, 2 * bw);  // mirrored: foot at the top
}

TEST(Screen, InjectedScaleAndFrames) {
  Screen::resetOverrides();
  QScreen* s = QGuiApplication::primaryScreen();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Screen::backingScaleFactor(), s->devicePixelRatio());
  Rect frame = Screen::mainScreenFrame();
  EXPECT_EQ(frame, Rect(0, 0, s->geometry().width(), s->geometry().height()));
  EXPECT_TRUE(frame.containsRect(Screen::mainScreenVisibleFrame()) || frame == Screen::mainScreenVisibleFrame());

  Screen::setBackingScaleFactorOverride(2.0);
  EXPECT_EQ(Screen::backingScaleFactor(), 2.0);
  Screen::setBackingScaleFactorOverride(-1.0);  // refused: back to the screen's
  EXPECT_EQ(Screen::backingScaleFactor(), s->devicePixelRatio());
  Screen::setFrameOverride(Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 877));
  EXPECT_EQ(Screen::mainScreenFrame(), Rect(0, 0, 1440, 900));
  EXPECT_EQ(Screen::mainScreenVisibleFrame(), Rect(0, 0, 1440, 877));
  Screen::setNoMainScreen(true);
  EXPECT_FALSE(Screen::hasMainScreen());
  EXPECT_EQ(Screen::mainScreenFrame(), ZeroRect);
  Screen::resetOverrides();
  EXPECT_TRUE(Screen::hasMainScreen());
}

