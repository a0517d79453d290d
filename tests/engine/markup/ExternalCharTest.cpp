/*
 * Tests the external character path of the engine, from glyph set files up to laid-out lines,
 * against a book held in memory. A test puts files made by the glyph set writer into zktest::book,
 * then opens or searches them by name, resolves attributes, or parses markup and looks at the
 * resulting text and nodes. Open sets stay in a table on the context, so results depend on what
 * the same test opened before; a reset empties the table and gives its space back. Failures come
 * back as negative codes, and several tests pin the exact code because callers can tell the cases
 * apart.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/MarkupFixture.h"
#include "tests/engine/support/GlyphObjectWraps.h"
#include "tests/engine/support/ImageHeaders.h"
#include "tests/engine/support/MemoryBook.h"
#include "tools/glyphsetwriter/GlyphSetWriter.h"

namespace {

using namespace zkglyphw;

// The geta mark in UTF-8. The Shift_JIS parse below expects these same bytes, so all_text() does
// not depend on the input encoding.
const std::string kGeta = "\xE3\x80\x93";

// Builds the string from both iterators, so zero bytes inside a set file are kept instead of
// ending it.
std::string bytes_of(const std::vector<uint8_t>& v) {
  return {v.begin(), v.end()};
}

// A 16 × 16 glyph with a diagonal and its first row inked, distinct per seed.
GlyphRows pattern(int size, int seed) {
  // The diagonal wraps modulo size, so seeds a multiple of size apart give equal glyphs:
  // pattern(16, 0) equals pattern(16, 16). Compare glyphs whose seeds differ modulo size, or a
  // wrong glyph could pass. Row 0 is overwritten last and looks alike for each seed.
  GlyphRows rows(static_cast<size_t>(size), std::string(static_cast<size_t>(size), '.'));
  for (int i = 0; i < size; ++i) rows[i][(i + seed) % size] = '#';
  rows[0] = std::string(static_cast<size_t>(size), '#');
  return rows;
}

// The pixels a bitmap should hold for rows: 0 for ink.
void expect_pixels(const GlyphBitmap& b, const GlyphRows& rows) {
  // Layout 255 stores two bytes per pixel and the loop expects the same value in both; otherwise a
  // pixel is one byte. A failed ASSERT here leaves only this helper, and the calling test goes on.
  const int depth = b.layout == 255 ? 2 : 1;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      for (int k = 0; k < depth; ++k)
        ASSERT_EQ(b.pixels[(y * b.width + x) * depth + k], rows[y][x] == '#' ? 0 : 0xFF) << x << "," << y;
}

// Gives each test an empty in-memory book and a context without open sets. The helpers pass names
// with an explicit length, as the engine calls take a pointer and a byte count.
class ExternalCharTest : public zktest::MarkupFixture {
 protected:
  void SetUp() override {
    MarkupFixture::SetUp();
    f_.globals()->book_resources = &zktest::kMemoryBook;
    zktest::book.clear();
    zktest::reset_glyph_object_calls();
  }
  void TearDown() override {
    // The sets are reset while their table still exists; the table is freed next and its pointer
    // cleared, so the base class's TearDown meets no dangling pointer. The base TearDown comes
    // last because the steps before it still need f_.
    doc_glyph_sets_reset(f_.ctx());
    // The table itself lives as long as the context's pool.
    eng_pool_free(f_.pool(), f_.globals()->glyph_sets);
    f_.globals()->glyph_sets = nullptr;
    zktest::book.clear();
    f_.globals()->book_resources = nullptr;
    MarkupFixture::TearDown();
  }
  ZkEngineContext* ctx() { return f_.ctx(); }
  int32_t open(const std::string& name) {
    return doc_glyph_set_open(ctx(), name.data(), static_cast<int32_t>(name.size()));
  }
  // Searches a comma-separated list of set names for one code. It opens sets as needed, so a test
  // need not call open() first.
  int32_t find(const std::string& list, uint32_t code, GlyphFound* out) {
    return doc_glyph_find(ctx(), list.data(), static_cast<int32_t>(list.size()), code, out);
  }
};

TEST_F(ExternalCharTest, FixedGlyphSetsGiveWidthsOffsetsAndBitmapsInBothDepths) {
  GlyphRange1 full{0x2460, 0x2463, false, {pattern(16, 0), pattern(16, 1), pattern(16, 2), pattern(16, 3)}};
  GlyphRows half_rows = pattern(8, 5);
  // A half-width glyph is 8 wide but still 16 high, so the 8 patterned rows are padded with 8
  // blank ones.
  half_rows.resize(16, std::string(8, '.'));
  // Only the middle glyph, 0x42, has ink. The empty ones still take up their 16 bytes, which puts
  // 0x43 at 128 + 2 * 16 = 160.
  GlyphRange1 half{0x41, 0x43, true, {GlyphRows{}, half_rows, GlyphRows{}}};
  zktest::book["sets/a.zkgs"] = bytes_of(write_glyph_set1(16, {full, half}));
  const int32_t slot = open("sets/a.zkgs");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(open("sets/a.zkgs"), slot);  // found again, not reopened

  struct Case {
    uint32_t code;
    int64_t offset;
    int16_t width;
  };
  // 32 bytes per full glyph; a half-width glyph takes 16, after the full range.
  for (const Case c : {Case{0x2460, 0, 16}, Case{0x2463, 96, 16}, Case{0x41, 128, 8}, Case{0x43, 160, 8}}) {
    // Starts at -1 because 0 is a valid answer, the offset of the first glyph; an offset left
    // unwritten would otherwise pass for 0x2460.
    int64_t offset = -1;
    int16_t width = 0;
    EXPECT_EQ(doc_glyph_offset(ctx(), slot, c.code, &offset), 0) << c.code;
    EXPECT_EQ(offset, c.offset) << c.code;
    EXPECT_EQ(doc_glyph_width(ctx(), slot, c.code, &width), 0);
    EXPECT_EQ(width, c.width) << c.code;
  }
  int64_t offset = 0;
  EXPECT_EQ(doc_glyph_offset(ctx(), slot, 0x2464, &offset), -255);

  for (uint8_t layout : {uint8_t{1}, uint8_t{255}}) {
    GlyphBitmap b{};
    ASSERT_EQ(doc_glyph_bitmap(ctx(), slot, 0x2462, layout, &b), 0);
    EXPECT_EQ(b.width, 16);
    EXPECT_EQ(b.height, 16);
    expect_pixels(b, pattern(16, 2));
    doc_glyph_bitmap_free(ctx(), &b);
    ASSERT_EQ(doc_glyph_bitmap(ctx(), slot, 0x42, layout, &b), 0);
    EXPECT_EQ(b.width, 8);
    expect_pixels(b, half_rows);
    doc_glyph_bitmap_free(ctx(), &b);
  }
  GlyphBitmap none{};
  EXPECT_EQ(doc_glyph_bitmap(ctx(), slot, 0x2460, 4, &none), -255);  // other layouts give none
  EXPECT_EQ(none.pixels, nullptr);
}

TEST_F(ExternalCharTest, CodedSetsTakeWidthsFromTheirRecordsOrTheNominalSize) {
  // Five by three pixels are 15 bits and fill two bytes, so rows follow each other without
  // padding; padded rows would need three bytes.
  const GlyphRows narrow = {"#####", ".#.#.", "#####"};
  zktest::book["w.zkgs"] =
      bytes_of(write_glyph_set2(3, true, "narrow", {{0x3000, 5, narrow}, {0x3001, 2, {"##", "..", "##"}}}));
  // A record width of 0 in a set written without per-record widths: the lookup below must answer
  // with the nominal 3.
  zktest::book["n.zkgs"] =
      bytes_of(write_glyph_set2(3, false, "plain", {{0x3001, 0, {"#.#", ".#.", "#.#"}}}));
  GlyphFound found{};
  ASSERT_EQ(find("w.zkgs", 0x3001, &found), 0);
  EXPECT_EQ(found.width, 2);
  EXPECT_EQ(found.height, 3);
  EXPECT_EQ(found.second_kind, 1);
  int64_t offset = 0;
  // Second record: past the first's code, width and two bytes of bits.
  EXPECT_EQ(doc_glyph_offset(ctx(), found.slot, 0x3001, &offset), 0);
  // The first record takes 2 + 1 + 2 = 5 bytes; the last 3 skip the second record's own code and
  // width, so the offset, 8, points at the glyph's bits and not at its record.
  EXPECT_EQ(offset, 2 + 1 + 2 + 3);
  GlyphBitmap b{};
  ASSERT_EQ(doc_glyph_bitmap(ctx(), found.slot, 0x3000, 1, &b), 0);
  EXPECT_EQ(b.width, 5);
  expect_pixels(b, narrow);
  doc_glyph_bitmap_free(ctx(), &b);
  // The list is tried in order: the first set lacks 0x3002, the second
  // lacks the file; the plain set answers with its nominal width.
  ASSERT_EQ(find("w.zkgs,missing,n.zkgs", 0x3001, &found), 0);
  EXPECT_EQ(found.width, 2);
  ASSERT_EQ(find("missing,n.zkgs", 0x3001, &found), 0);
  EXPECT_EQ(found.width, 3);
  EXPECT_EQ(find("w.zkgs,n.zkgs", 0x3002, &found), -255);
  // Cut to 16 bits this would be 0x3000, which the set does hold, so a hit here would mean the
  // code had been truncated.
  EXPECT_EQ(find("w.zkgs", 0x13000, &found), -255);  // past 16 bits, never found
  EXPECT_EQ(found.slot, -1);
}

TEST_F(ExternalCharTest, HostileSetFilesAreRefused) {
  // The cases below patch fixed positions: magic at 0 to 3, kind at 4, pixel size at 5, range
  // count at 6 and 7, then the first range with its first code at 8 and 9, high byte first. A
  // change to the writer's layout has to be followed here.
  const std::string good = bytes_of(write_glyph_set1(16, {{1, 2, false, {}}}));
  std::string ranges_past_end = good.substr(0, good.size() - 1);
  std::string reversed = good;
  reversed[9] = 5;  // first code 5 > last code 2
  std::string bad_magic = good;
  bad_magic[0] = 'X';
  std::string zero_size = good;
  zero_size[5] = 0;
  // Only the eight header bytes remain while the count claims 65535 ranges, so the range table
  // itself runs past the end.
  std::string many_ranges = good.substr(0, 8);
  many_ranges[6] = '\xFF';
  many_ranges[7] = '\xFF';
  // In a coded set the nominal size is eight decimal digits at 6 to 13. Index 8 is therefore one
  // of the digits, and index 11 is the hundreds, which turns 16 into 916.
  std::string coded = bytes_of(write_glyph_set2(16, false, "x", {{7, 0, {}}}));
  std::string cut_record = coded.substr(0, coded.size() - 1);
  std::string bad_digits = coded;
  bad_digits[8] = 'x';
  std::string too_big = coded;
  too_big[11] = '9';  // nominal 00000916
  std::string unknown_kind = good;
  unknown_kind[4] = 3;
  const std::vector<std::pair<std::string, std::string>> cases = {{"ranges past the end", ranges_past_end},
                                                                  {"reversed range", reversed},
                                                                  {"magic", bad_magic},
                                                                  {"zero size", zero_size},
                                                                  {"range table", many_ranges},
                                                                  {"cut record", cut_record},
                                                                  {"digits", bad_digits},
                                                                  {"nominal over 255", too_big},
                                                                  {"kind", unknown_kind},
                                                                  {"empty", ""},
                                                                  {"short", "ZKGS"}};
  for (const auto& [label, file] : cases) {
    zktest::book["bad"] = file;
    GlyphFound found{};
    // The cut record is the one for code 7. Searching for 1 would miss in the undamaged file too
    // and prove nothing.
    const int32_t code = label == "cut record" ? 7 : 1;
    EXPECT_EQ(find("bad", static_cast<uint32_t>(code), &found), -255) << label;
    // The cases share one name, and a set that is already open is found by name without being read
    // again, so the table is emptied before the next file takes its place.
    doc_glyph_sets_reset(ctx());
  }
  // The counterpart to the cases above: the undamaged file under the same name is found, so the
  // refusals come from the damage and not from the name or the search.
  zktest::book["bad"] = good;
  GlyphFound found{};
  EXPECT_EQ(find("bad", 2, &found), 0);
}

// A set belongs to the book that opened it: another book meets it as open
// under another (-5) until the first book closes; the open's failures keep
// their own codes.
TEST_F(ExternalCharTest, ASetBelongsToTheBookThatOpenedIt) {
  zktest::book["g.zkgs"] = bytes_of(write_glyph_set1(16, {{1, 2, false, {}}}));
  const uint32_t first_book = doc_->book_file;
  ASSERT_GE(open("g.zkgs"), 0);
  doc_->book_file = first_book + 1;
  EXPECT_EQ(open("g.zkgs"), -5);
  // Closing works for the current book_file, so the first book's number has to be back in place
  // before the call; only then does the second book get the set.
  doc_->book_file = first_book;
  ASSERT_EQ(doc_glyph_sets_close_book(ctx()), 0);
  doc_->book_file = first_book + 1;
  EXPECT_GE(open("g.zkgs"), 0);
  doc_->book_file = first_book;

  // Stored under a new name, since g.zkgs is already open and would be answered from the table
  // without a look at the bytes.
  std::string bad_magic = zktest::book["g.zkgs"];
  bad_magic[0] = 'X';
  zktest::book["magic"] = bad_magic;
  EXPECT_EQ(open("magic"), -3);
  EXPECT_EQ(open(""), -2);
}

TEST_F(ExternalCharTest, SetsLoadWholeWhileTheBudgetLastsThenPieceByPiece) {
  // Three sets of about 100,000 bytes: the third no longer fits and is read
  // in blocks; its glyphs are still right, also across a block's edge.
  const uint16_t count = 3125;  // 32-byte glyphs: 100,000 bytes
  // 3125 glyphs of 16 * 16 / 8 = 32 bytes make 100,000 bytes, with 13 bytes of header and range
  // table before them.
  std::vector<GlyphRows> glyphs;
  for (int i = 0; i < count; ++i) glyphs.push_back(pattern(16, i));
  const std::string set =
      bytes_of(write_glyph_set1(16, {{0x100, static_cast<uint16_t>(0x100 + count - 1), false, glyphs}}));
  for (const char* name : {"s1", "s2", "s3"}) zktest::book[name] = set;
  // All three are opened before any glyph is fetched, in this order: s1 and s2 use up the budget,
  // which leaves s3 to be read in pieces.
  for (const char* name : {"s1", "s2", "s3"}) ASSERT_GE(open(name), 0) << name;
  for (const char* name : {"s1", "s2", "s3"}) {
    // Cleared after the opens, so the list shows only what fetching glyphs asks of the book. It
    // stays empty for a set held whole in memory and must not for s3.
    zktest::book_asked.clear();
    GlyphFound found{};
    // Glyph 33 starts at data offset 1056 (the data begins 13 bytes in, so
    // it spans the file's first and second block).
    for (uint32_t code : {0x100u + 31, 0x100u + 33, 0x100u + count - 1}) {
      ASSERT_EQ(find(name, code, &found), 0);
      GlyphBitmap b{};
      ASSERT_EQ(doc_glyph_bitmap(ctx(), found.slot, code, 1, &b), 0);
      expect_pixels(b, pattern(16, static_cast<int>(code - 0x100)));
      doc_glyph_bitmap_free(ctx(), &b);
    }
    EXPECT_EQ(zktest::book_asked.empty(), std::string(name) != "s3") << name;
  }
  // A reset gives the budget back.
  doc_glyph_sets_reset(ctx());
  // The set that was read in pieces before is now the first to be opened and fits, so its glyph
  // comes without asking the book.
  ASSERT_GE(open("s3"), 0);
  zktest::book_asked.clear();
  GlyphFound found{};
  ASSERT_EQ(find("s3", 0x100, &found), 0);
  EXPECT_TRUE(zktest::book_asked.empty());
}

TEST_F(ExternalCharTest, AHundredSetsAreOpenAtMostAndTheNextIsRefused) {
  const std::string set = bytes_of(write_glyph_set1(8, {{1, 1, false, {pattern(8, 0)}}}));
  // Writes 101 files, one more than there are slots. Slots are handed out from 0 upwards, so file
  // g7 sits in slot 7.
  for (int i = 0; i <= 100; ++i) zktest::book["g" + std::to_string(i)] = set;
  for (int i = 0; i < 100; ++i) ASSERT_EQ(open("g" + std::to_string(i)), i);
  EXPECT_EQ(open("g100"), -2);  // no free slot
  EXPECT_EQ(open("g7"), 7);  // open ones are still found
  doc_glyph_sets_reset(ctx());
  EXPECT_EQ(open("g100"), 0);
}

TEST_F(ExternalCharTest, NamesCompareByLengthThenByDifferingBytes) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  };
  // The result is no sort order: 0 means equal, 1 a different length, and "abc" against "axd",
  // with two bytes that differ, gives 2.
  for (const Case c : {Case{"abc", "abc", 0}, Case{"abc", "abcd", 1}, Case{"abc", "axd", 2}, Case{"", "", 0}})
    EXPECT_EQ(doc_glyph_name_compare(c.a, static_cast<int32_t>(std::strlen(c.a)), c.b,
                                     static_cast<int32_t>(std::strlen(c.b))),
              c.want)
        << c.a << "/" << c.b;
  const std::string long_name(1000, 'n');
  // Both arguments are the same buffer, so -1 can only come from the length being refused before
  // any comparison.
  EXPECT_EQ(doc_glyph_name_compare(long_name.data(), 1000, long_name.data(), 1000), -1);
  // 591 is 0x24F, the last code of Unicode's Latin Extended-B block; the next one no longer counts
  // as Latin.
  EXPECT_EQ(doc_char_is_latin(591), 1);
  EXPECT_EQ(doc_char_is_latin(592), 0);
}

TEST_F(ExternalCharTest, AttributesReadCodesImagesAndKinds) {
  EcharAttributes hex{}, dec{};
  // Names and values alternate up to a null pointer. The code may be hexadecimal with 0x or
  // decimal, 9312 being 0x2460, and has a long and a short attribute name.
  const char* a1[] = {"alt_code", "0x2460", "i", "h.png", "alt_vimg", "v.png", "t", "image/jpeg", nullptr};
  const char* a2[] = {"c", "9312", nullptr};
  ASSERT_EQ(doc_echar_attributes(a1, 0, &hex), 0);
  ASSERT_EQ(doc_echar_attributes(a2, 0, &dec), 0);
  EXPECT_EQ(hex.code, 0x2460u);
  EXPECT_EQ(dec.code, hex.code);
  EXPECT_STREQ(hex.image, "h.png");
  EXPECT_EQ(hex.image_kind, 2);
  // The second argument picks between the two images: 0 gave the one from "i", 1 gives the one
  // from "alt_vimg".
  ASSERT_EQ(doc_echar_attributes(a1, 1, &hex), 0);
  EXPECT_STREQ(hex.image, "v.png");
  const char* unknown[] = {"img_type", "image/gif", nullptr};
  EXPECT_EQ(doc_echar_attributes(unknown, 0, &hex), -255);
  EXPECT_EQ(parse("<e c=\"1\" t=\"image/gif\"/>"), -255);
}

TEST_F(ExternalCharTest, ResolutionTriesTheSetListThenImageAltAndNothing) {
  zktest::book["book.zkgs"] = bytes_of(write_glyph_set1(8, {{0x2460, 0x2460, false, {pattern(8, 1)}}}));
  zktest::book["coded.zkgs"] = bytes_of(write_glyph_set2(8, false, "c", {{0x2461, 0, pattern(8, 2)}}));
  zktest::book["gaiji"] = bytes_of(write_glyph_set1(8, {{0x10, 0x10, false, {pattern(8, 3)}}}));
  // The name XMDF-ECHAR stands for the set file named here, so the same attributes resolve
  // differently once this changes.
  std::strcpy(doc_->echar_source, "book.zkgs");
  struct Case {
    const char* set;
    uint32_t code;
    const char* image;
    const char* alt;
    int32_t want;
  };
  // Code 0x12460 would hit book.zkgs if cut to 16 bits, so getting the alt text shows it is not.
  // Code 0x2461 exists only in coded.zkgs, which is not the book's source yet, hence nothing. The
  // gaiji set is reached by its own name and counts as the second kind of result, though its file
  // has the same format as book.zkgs.
  const Case cases[] = {
      {"unicode", 0x2460, nullptr, nullptr, kEcharUnicode},
      {"nosuch,XMDF-ECHAR", 0x2460, nullptr, nullptr, kEcharSetFirst},  // falls through to the book's set
      {"gaiji", 0x10, nullptr, nullptr, kEcharSetSecond},
      {"unicode-echar", 0x2460, "u.png", nullptr, kEcharImage},  // a set name, not "unicode"
      {"XMDF-ECHAR", 0x12460, nullptr, "alt", kEcharAlt},        // past 16 bits
      {"XMDF-ECHAR", 0x2461, nullptr, nullptr, kEcharNothing},
      {nullptr, 0, nullptr, nullptr, kEcharNothing},
  };
  for (const Case& c : cases) {
    const EcharAttributes a{c.set, c.code, c.image, 0, c.alt};
    EXPECT_EQ(doc_echar_resolve(ctx(), &a, ENC_UTF8), c.want) << (c.set ? c.set : "-") << " " << c.code;
  }
  // With the coded file as source, 0x2461, which gave nothing above, now resolves.
  std::strcpy(doc_->echar_source, "coded.zkgs");
  const EcharAttributes coded{"XMDF-ECHAR", 0x2461, nullptr, 0, nullptr};
  EXPECT_EQ(doc_echar_resolve(ctx(), &coded, ENC_UTF8), kEcharSetSecond);
  // An unknown set is an ordinary miss, not a missing page resource.
  EXPECT_EQ(f_.viewer()->missing_resource, 0);
  EXPECT_EQ(f_.viewer()->abort_status, 0);
}

TEST_F(ExternalCharTest, UnresolvedCharactersShowTheirAltTextOrTheGetaMark) {
  make_available("\xE2\x91\xA0");
  // Three outcomes in one paragraph: no set and no alt text gives the geta mark, alt text alone is
  // shown as it is, and the unicode set gives the character itself.
  EXPECT_EQ(parse("<p>a<e s=\"none\" c=\"5\"/>b<e a=\"alt\"/><e s=\"unicode\" c=\"0x2460\"/></p>"), 0);
  EXPECT_EQ(all_text(), "a" + kGeta + "balt\xE2\x91\xA0");
  EXPECT_EQ(depth(), 1u);
  restart();
  EXPECT_EQ(parse(to_sjis("<p>x<e/>y</p>"), ENC_SHIFT_JIS), 0);
  EXPECT_EQ(all_text(), "x" + kGeta + "y");
}

TEST_F(ExternalCharTest, ANestedExternalCharacterShowsNothingAndStaysBalanced) {
  // Only the outer element's alt text appears. The inner one must still be closed properly, or the
  // z after it would be lost or the depth would be off.
  EXPECT_EQ(parse("<p><e a=\"out\"><e a=\"in\"/></e>z</p>"), 0);
  EXPECT_EQ(all_text(), "outz");
  EXPECT_EQ(depth(), 1u);
  EXPECT_EQ(error_word(), 0);
}

TEST_F(ExternalCharTest, GlyphsBecomeInlineObjectsAndImagesObjectRuns) {
  zktest::book["book.zkgs"] = bytes_of(write_glyph_set1(8, {{0x2460, 0x2460, false, {pattern(8, 1)}}}));
  std::strcpy(doc_->echar_source, "book.zkgs");
  EXPECT_EQ(parse("<p><e s=\"XMDF-ECHAR\" c=\"0x2460\" a=\"1\"/></p>"), 0);
  auto& maker = zktest::glyph_object_calls;
  // The alt text "1" is present but not used, since the glyph is found first. The maker gets the
  // code as written in the markup, not as a number.
  EXPECT_EQ(maker.calls, 1);
  EXPECT_EQ(maker.name, "XMDF-ECHAR");
  EXPECT_EQ(maker.code, "0x2460");
  EXPECT_EQ(maker.kind, kEcharSetFirst);
  restart();
  // The picture keeps its proportions at the font's height.
  zktest::book["pics/a.png"] = zktest::png_header(60, 20);
  EXPECT_EQ(parse("<p><e i=\"pics/a.png\" t=\"image/png\"/></p>"), 0);
  zktest::book.erase("pics/a.png");
  ASSERT_GE(lines_.count, 1u);
  const ContentNode* object = nullptr;
  for (uint32_t k = 0; k < line(0)->runs.items.count; ++k) {
    auto* n = static_cast<ContentNode*>(line(0)->runs.items.items[k]);
    if (n->kind == NODE_OBJECT) object = n;
  }
  ASSERT_NE(object, nullptr);
  EXPECT_GT(object->cross_extent, 0);
  // The header says 60 by 20, so the width must be three times the height whatever the font's
  // height is.
  EXPECT_EQ(object->inline_extent, 3 * object->cross_extent);
  // An image name that leaves the book is refused.
  restart();
  EXPECT_EQ(parse("<p><e i=\"../x.png\"/></p>"), -255);
}

// A picture given for a "unicode-echar" set keeps the code it stands for;
// one for another set, or for none, stands for nothing.
TEST_F(ExternalCharTest, AUnicodeEcharPictureCarriesItsCode) {
  zktest::book["pics/a.png"] = zktest::png_header(60, 20);
  const struct {
    const char* set;
    uint32_t unicode;
  } cases[] = {{" s=\"unicode-echar\" c=\"0x2460\"", 0x2460},
               {" s=\"unicode-echar\" c=\"9312\"", 0x2460},
               {" s=\"other\" c=\"0x2460\"", 0},
               {"", 0}};
  for (const auto& c : cases) {
    restart();
    ASSERT_EQ(parse(std::string("<p><e") + c.set + " i=\"pics/a.png\" t=\"image/png\"/></p>"), 0) << c.set;
    const ObjectNode* object = nullptr;
    // The check on lines_.count keeps line(0) from being used when nothing was laid out; object
    // then stays null and the assertion below reports it.
    for (uint32_t k = 0; lines_.count && k < line(0)->runs.items.count; ++k) {
      auto* n = static_cast<ContentNode*>(line(0)->runs.items.items[k]);
      // The cast to ObjectNode holds only for nodes of this kind, so the kind is tested first.
      if (n->kind == NODE_OBJECT) object = reinterpret_cast<const ObjectNode*>(n);
    }
    ASSERT_NE(object, nullptr) << c.set;
    EXPECT_EQ(object->unicode, c.unicode) << c.set;
  }
  zktest::book.erase("pics/a.png");
}

TEST_F(ExternalCharTest, InsideARuleSetTheCodeJoinsTheSetWhileItIsActive) {
  EXPECT_EQ(parse("<v>\xE3\x83\xBC<e s=\"unicode\" c=\"0x2460\"/></v>"), 0);
  // 0x30FC comes first in the markup but second in the set. The text inside the element goes into
  // the set and not onto the page, so all_text() is empty.
  ASSERT_EQ(flow_.strings16.parts[0].length, 2u);
  EXPECT_EQ(flow_.strings16.parts[0].units[0], 0x2460);  // the set is kept sorted
  EXPECT_EQ(flow_.strings16.parts[0].units[1], 0x30FC);
  EXPECT_EQ(all_text(), "");
  restart();
  // With the method set to none beforehand, the character inside the element leaves the set empty.
  EXPECT_EQ(parse("<kinsoku method=\"none\"/><v><e c=\"0x2460\"/></v>"), 0);
  EXPECT_EQ(flow_.strings16.parts[0].length, 0u);
}

TEST_F(ExternalCharTest, AGlyphObjectShowsItsGlyphAtTheFontSizeInItsProportions) {
  // A half-width glyph of a 16-pixel set, shown at a 32-pixel font.
  zktest::book["book.zkgs"] = bytes_of(write_glyph_set1(16, {{0x2460, 0x2460, true, {pattern(8, 1)}}}));
  std::strcpy(doc_->echar_source, "book.zkgs");
  FontRecord font{};
  font.size_class = 32;
  const char* attributes[] = {"alt_set", kZkEcharSet, "alt_code", "0x2460", nullptr};
  const auto* set = reinterpret_cast<const uint8_t*>(kZkEcharSet);
  const int32_t set_len = static_cast<int32_t>(std::strlen(kZkEcharSet));
  ContentNode* run = nullptr;
  ASSERT_EQ(doc_glyph_object_new(ctx(), set, set_len, attributes, ENC_UTF8, &font, top_, 7, &run), 0);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->kind, NODE_OBJECT);
  // The glyph is 8 by 16 pixels; scaled to a height of 32 its width becomes 8 * 32 / 16 = 16.
  EXPECT_EQ(run->inline_extent, 16);
  EXPECT_EQ(run->cross_extent, 32);
  const ResourceRef* ref = reinterpret_cast<const ObjectNode*>(run)->resource;
  ASSERT_NE(ref, nullptr);
  // The resource name joins the set, the code in hex and further fields with '#'; the last, 0020,
  // is 32 in hex, the font's size class. A set name that itself contains '#' is refused below.
  EXPECT_STREQ(ref->name, "XMDF-ECHAR#2460#00#0020");
  EXPECT_EQ(doc_node_free(ctx(), run), 0);

  // A code no set holds, a set name that cannot be a glyph source, no out.
  const char* missing[] = {"alt_set", kZkEcharSet, "alt_code", "0x2461", nullptr};
  EXPECT_EQ(doc_glyph_object_new(ctx(), set, set_len, missing, ENC_UTF8, &font, top_, 7, &run), -255);
  // run still held the address of the node freed above, so null here shows that a failed call
  // clears the output.
  EXPECT_EQ(run, nullptr);
  const std::string long_name(300, 'a');
  EXPECT_EQ(doc_glyph_object_new(ctx(), reinterpret_cast<const uint8_t*>(long_name.data()), 300, attributes,
                                 ENC_UTF8, &font, top_, 7, &run),
            -255);
  EXPECT_EQ(doc_glyph_object_new(ctx(), reinterpret_cast<const uint8_t*>("a#b"), 3, attributes, ENC_UTF8, &font,
                                 top_, 7, &run),
            -255);
  EXPECT_EQ(doc_glyph_object_new(ctx(), set, set_len, attributes, ENC_UTF8, &font, top_, 7, nullptr), -255);
  // The document's resources are freed after the node, because the node points to one of them.
  EXPECT_EQ(lay_resources_free_all(ctx(), &doc_->resources, 0), 0);
}

}  // namespace
