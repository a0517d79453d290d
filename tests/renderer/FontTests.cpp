/*
 * Checks how MyFont picks, keeps and draws a font, both by family name and from a font file in a
 * bundle's resource directory. Resources writes one generated font to several places, so a refused
 * name can be told from an absent file. The last test hands the loaded font to a CharPage and
 * compares whole pages through pixels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Bundle.h"
#include "renderer/host/MyFont.h"
#include "tests/renderer/support/FontSupport.h"
#include "tests/support/TestEnvironment.h"

using fonttest::CharPage;

namespace {

// A resource directory with a font file of its own and one outside it.
struct Resources {
  Resources() {
    std::filesystem::create_directories(root / "res" / "sub");
    const std::vector<uint8_t> font = fonttest::fontWithoutUsableCmap("ZkNoCmap");
    for (const auto& path :
         {root / "res" / "ZkNoCmap.ttf", root / "res" / "sub" / "Inner.ttf", root / "Outer.ttf"}) {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
    }
  }
  // root must stay ahead of bundle: members initialise in declaration order and bundle takes its
  // path from root. The constructor body, which writes the files, runs after both.
  std::filesystem::path root = zktest::makeTempDir("fonts");
  platform::Bundle bundle{QString::fromStdString((root / "res").string()), {}};
};

// Goes row by row from the top, so two pages of equal size match only if every pixel does.
std::vector<uint32_t> pixels(const hosttest::Page& page) {
  std::vector<uint32_t> out;
  for (int y = 0; y < page.host.height(); ++y)
    for (int x = 0; x < page.host.width(); ++x) out.push_back(page.pixel(x, y));
  return out;
}

}  // namespace

TEST(FontLoad, SameNameKeepsTheFontAndOnlyASizeChangeMoves) {
  MyFont font;
  ASSERT_TRUE(font.setFont("HiraMinProN-W3", 20));
  const zkhost::_fontTable* table = font.fontTbl();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(font.fontName(), "HiraMinProN-W3");
  EXPECT_EQ(font.fontSize(), 20u);
  EXPECT_GT(font.fontEm(), 0);
  EXPECT_GT(font.fontAscent(), 0);
  EXPECT_LT(font.fontDescent(), 0);
  EXPECT_DOUBLE_EQ(font.drawOffsetJpn(), 20 * font.fontAscent() / font.fontEm());
  EXPECT_TRUE(font.equals("HiraMinProN-W3", 20));

  EXPECT_TRUE(font.setFont("HiraMinProN-W3", 20));
  EXPECT_EQ(font.fontTbl(), table);
  EXPECT_TRUE(font.setFont("HiraMinProN-W3", 40));
  // The table pointer survives a size change: only the values derived from the size move.
  EXPECT_EQ(font.fontTbl(), table);
  EXPECT_EQ(font.fontSize(), 40u);
  EXPECT_DOUBLE_EQ(font.drawOffsetJpn(), 40 * font.fontAscent() / font.fontEm());
  EXPECT_EQ(font.font().pointSize(), 40);

  // No name or an unknown one: false, and the font stays.
  EXPECT_FALSE(font.setFont("", 12));
  EXPECT_FALSE(font.setFont("No Such Font Family", 12));
  EXPECT_EQ(font.fontName(), "HiraMinProN-W3");
  EXPECT_EQ(font.fontSize(), 40u);

  // Full-width kana take the size; vertical writing measures the vertical form.
  EXPECT_EQ(font.getWidth(QStringLiteral("あ"), 24, false), 24);
  // With no size given the current one counts, still 40 because the failed calls above changed
  // nothing.
  EXPECT_EQ(font.getWidth(QStringLiteral("あ")), 40);
  EXPECT_LT(font.getWidth(QStringLiteral("i"), 24, false), 12);
}

TEST(FontLoad, FileFallbackReadsOnlyPlainNamesInsideTheResources) {
  Resources r;
  MyFont font(r.bundle);
  // No vertical resource in this directory: no vertical tables.
  EXPECT_FALSE(font.checkUseVGlyph(0x30FC));
  EXPECT_EQ(font.changeVCharCode(0x2014), 0x2014);
  // Outer.ttf and sub/Inner.ttf exist with the same bytes as the font that loads below, so the
  // first two names fail for their form, not for want of a file.
  for (const char* name : {"../Outer", "sub/Inner", "sub\\Inner", "..", "/etc/Outer"})
    EXPECT_FALSE(font.setFont(name, 20)) << name;
  EXPECT_TRUE(font.fontName().isEmpty());
  EXPECT_TRUE(font.font().isNull());
  ASSERT_TRUE(font.setFont("ZkNoCmap", 20));
  EXPECT_FALSE(font.font().isNull());
}

TEST(FontLoad, AFontWithoutAUsableCmapDrawsGlyphZero) {
  Resources r;
  MyFont font(r.bundle);
  ASSERT_TRUE(font.setFont("ZkNoCmap", 32));
  EXPECT_EQ(font.fontTbl(), nullptr);
  EXPECT_EQ(font.glyphOf(0x3042), 0);

  CharPage p(40, 40, u"ZkNoCmap");
  p.page.base()->font() = std::move(font);
  ASSERT_EQ(p.draw(0x3042, 4, 4, 32, 32, true), 0);
  const std::vector<uint32_t> a = pixels(p.page);
  // Without ink, the comparison below would also pass on two blank pages.
  EXPECT_FALSE(fonttest::inkOf(p.page).empty());
  p.clear();
  ASSERT_EQ(p.draw(0x6F22, 4, 4, 32, 32, true), 0);
  EXPECT_EQ(pixels(p.page), a);  // both the .notdef glyph

  // The same character in a font with a cmap looks otherwise.
  CharPage gothic(40, 40, u"sans-serif");
  ASSERT_EQ(gothic.draw(0x3042, 4, 4, 32, 32, true), 0);
  EXPECT_NE(pixels(gothic.page), a);
}
