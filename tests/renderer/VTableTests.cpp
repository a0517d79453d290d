/*
 * Tests the reader of the vertical-writing table, first on short texts, then on the bundled
 * resource, and lastly by comparing the glyphs it leads to with HarfBuzz's. A lone code in the
 * table asks for a vertical glyph, while a pair replaces one character code by another.
 * Replacement comes first and the vertical glyph is looked up for the result, so the comparison
 * follows that order too.
 */
#include <gtest/gtest.h>
#include <hb.h>

#include <QByteArray>
#include <string_view>

#include "platform/core/Bundle.h"
#include "platform/core/FileManager.h"
#include "renderer/host/FontVTable.h"
#include "renderer/host/MyFont.h"

using zkhost::VTable;

namespace {

VTable readText(std::string_view text) {
  return VTable::read({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

std::vector<uint8_t> resourceBytes(const char* name, const char* type, const char* dir) {
  const QString path = platform::Bundle::mainBundle().pathForResource(name, type, dir);
  const QByteArray bytes = platform::FileManager::defaultManager().contentsAtPath(path);
  return {bytes.begin(), bytes.end()};
}

// A HarfBuzz face over the tables of the font Qt loaded, so both sides read
// the same font.
hb_blob_t* tableOf(hb_face_t*, hb_tag_t tag, void* data) {
  // HarfBuzz passes tag 0 when it wants the whole font as one blob; null says there is none, and
  // it then works table by table.
  if (tag == 0) return nullptr;
  const char name[4] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
  const QByteArray bytes = static_cast<const platform::Font*>(data)->fontTable(name);
  // The bytes are a local that dies on return, so the blob must have its own copy.
  return hb_blob_create(bytes.constData(), unsigned(bytes.size()), HB_MEMORY_MODE_DUPLICATE, nullptr,
                        nullptr);
}

uint32_t shapedTopToBottom(hb_font_t* font, uint32_t code) {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf32(buffer, &code, 1, 0, 1);
  // This direction is what makes HarfBuzz apply the font's vertical forms.
  hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
  hb_buffer_set_script(buffer, HB_SCRIPT_KATAKANA);
  hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  // Anything but one glyph gives a value no 16-bit glyph number can equal, so the caller's
  // comparison fails.
  const uint32_t glyph = count == 1 ? info[0].codepoint : 0xFFFFFFFF;
  hb_buffer_destroy(buffer);
  return glyph;
}

}  // namespace

TEST(VTableRead, SinglesPairsAndTheReadersQuirks) {
  // Mixes both kinds of line end and lower-case hex. The codes of pairs do not enter vfontTable,
  // which is why 0x3001 asks for no vertical glyph.
  const VTable t = readText("30FC\n3001,FE12\r\n3002\r\n3001,FE11\nfe10\n");
  EXPECT_EQ(t.vfontTable, (std::vector<uint16_t>{0x30FC, 0x3002, 0xFE10}));
  EXPECT_TRUE(t.checkUseVGlyph(0x30FC));
  EXPECT_FALSE(t.checkUseVGlyph(0x3001));
  // The later pair for a code wins.
  EXPECT_EQ(t.changeVCharCode(0x3001), 0xFE11);
  EXPECT_EQ(t.changeVCharCode(0x4E00), 0x4E00);

  // Without a final line feed the last line's last code is lost, of a pair
  // the whole pair.
  EXPECT_EQ(readText("30FC\n3001").vfontTable, std::vector<uint16_t>{0x30FC});
  EXPECT_TRUE(readText("30FC\n2014,2015").charTable.empty());
  // A short code or another separator ends the reading.
  EXPECT_EQ(readText("30FC\n301\n3002\n").vfontTable, std::vector<uint16_t>{0x30FC});
  // Even the code before the wrong separator is lost, unlike the short code above, which leaves
  // the finished line before it in place.
  EXPECT_EQ(readText("30FC;3002\n").vfontTable.size(), 0u);
  EXPECT_TRUE(readText("").vfontTable.empty());
}

TEST(VTableRead, TheResourceEndsWithALineFeedAndPairsTheDash) {
  const std::vector<uint8_t> bytes = resourceBytes("VTABLE", "txt", "xmdfRsrc");
  ASSERT_FALSE(bytes.empty());
  // The reader drops a last line that has no line feed, so the resource would lose its final entry
  // without one.
  EXPECT_EQ(bytes.back(), '\n');
  const VTable t = VTable::read(bytes);
  EXPECT_EQ(t.changeVCharCode(0x2014), 0x2015);
  // 0x2015 is in the list because the dash 0x2014 turns into it and then still needs its vertical
  // glyph.
  for (uint16_t c : {0x3001, 0x3002, 0x300C, 0x30FC, 0x301C, 0x2026, 0x2015, 0x3063, 0xFF08})
    EXPECT_TRUE(t.checkUseVGlyph(c)) << std::hex << c;
}

// Every character of the resource, after its replacement, gets the glyph
// that HarfBuzz shapes for it top to bottom in the same font.
TEST(VTableRead, VerticalGlyphsAgreeWithHarfBuzz) {
  const VTable table = VTable::read(resourceBytes("VTABLE", "txt", "xmdfRsrc"));
  std::vector<uint16_t> codes = table.vfontTable;
  codes.insert(codes.end(), table.charTable.begin(), table.charTable.end());
  for (const char* name : {"HiraMinProN-W3", "HiraKakuProN-W3"}) {
    SCOPED_TRACE(name);
    MyFont font;
    ASSERT_TRUE(font.setFont(name, 20));
    ASSERT_NE(font.fontTbl(), nullptr);
    ASSERT_FALSE(font.fontTbl()->vertical.empty());
    // The face keeps a pointer to the font and may ask for tables as late as shaping, so it must
    // be destroyed before font leaves scope.
    hb_face_t* face = hb_face_create_for_tables(tableOf, const_cast<platform::Font*>(&font.font()), nullptr);
    hb_font_t* hb = hb_font_create(face);
    for (uint16_t code : codes) {
      const uint16_t c = font.changeVCharCode(code);
      uint16_t glyph = 0;
      size_t count = 0;
      xsw_font_chars_to_glyphs(font.fontTbl(), &c, 1, &glyph, &count);
      ASSERT_EQ(count, 1u);
      if (font.checkUseVGlyph(c)) xsw_font_vertical_glyphs(font.fontTbl(), &glyph, 1, &glyph);
      // Both sides start from the replaced code c; the message names the table's own code.
      EXPECT_EQ(glyph, shapedTopToBottom(hb, c)) << "U+" << std::hex << code;
    }
    hb_font_destroy(hb);
    hb_face_destroy(face);
  }
}
