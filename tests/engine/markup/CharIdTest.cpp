/*
 * Parses markup holding c and char_id elements and checks the character ranges they leave in the
 * document's table, along with the style of the runs they cover. Identifiers are first tested
 * alone, as a fixed prefix and four bytes; the fixture tests then look a range up by its packed
 * identifier and compare its positions with byte offsets in the source. The ranges belong to the
 * current document and not to the lines, so teardown frees them before the base fixture's own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/MarkupFixture.h"

namespace {

class CharIdTest : public zktest::MarkupFixture {
 protected:
  void TearDown() override {
    // The ranges belong to the document's table.
    if (DocumentRecord* d = document()) {
      // The array holds only pointers, so each range goes back to the pool before the array itself
      // is freed. Emptying the record afterwards leaves no stale pointer or count behind.
      for (uint32_t i = 0; d->range_list_a.items && i < d->range_list_a.count; ++i)
        eng_pool_free(f_.pool(), d->range_list_a.items[i]);
      eng_ptrarray_free(f_.ctx(), &d->range_list_a);
      d->range_list_a = ZkPtrArray{};
    }
    MarkupFixture::TearDown();
  }
  DocumentRecord* document() { return eng_current_document(f_.ctx()); }
  uint32_t range_count() { return document()->range_list_a.count; }
  CharRange* range(uint32_t id) { return doc_char_range_find(document(), id); }
  std::vector<const ContentNode*> runs() {
    std::vector<const ContentNode*> out;
    for (uint32_t l = 0; l < lines_.count; ++l)
      for (uint32_t k = 0; k < line(l)->runs.items.count; ++k)
        out.push_back(static_cast<const ContentNode*>(line(l)->runs.items.items[k]));
    return out;
  }
};

// The first character lands in the top byte: '0', '0', '0', '1' gives 0x30303031. Where char is
// signed, '\xff' without the uint8_t cast would widen to 0xFFFFFFFF and swamp the other bytes.
constexpr uint32_t id_of(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

TEST(CharIdParse, ExactlyCRAndFourBytesTakenBigEndian) {
  struct Case {
    const char* value;
    int result;
    uint32_t id;
  } const cases[] = {
      {"CR0001", 0, id_of('0', '0', '0', '1')},
      {"CR\xff\xfe\x01z", 0, id_of('\xff', '\xfe', '\x01', 'z')},
      {"CR01", -255, 0},      // four bytes in all
      {"CR00012", -255, 0},   // one too many
      {"cr0001", -255, 0},    // the prefix is case-sensitive
      {"XR0001", -255, 0},
      {"", -255, 0},
      {nullptr, -255, 0},
  };
  for (const Case& c : cases) {
    // A value no case expects, so the failing cases can show that a refused parse leaves the
    // output untouched.
    uint32_t id = 0xDEADBEEF;
    EXPECT_EQ(doc_char_id_parse(c.value, &id), c.result) << (c.value ? c.value : "(null)");
    if (c.result == 0) EXPECT_EQ(id, c.id) << c.value;
    else EXPECT_EQ(id, 0xDEADBEEFu) << (c.value ? c.value : "(null)");
  }
  EXPECT_EQ(doc_char_id_parse("CR0001", nullptr), -255);
}

TEST_F(CharIdTest, RangesAreRecordedOncePerIdentifierWithTheirPositions) {
  // 0         1         2         3         4
  // 01234567890123456789012345678901234567890
  // <p>ab<c c="CR0001">cd</c>e<char_id char_id="CR0002">f</char_id><c c="CR0001">g</c></p>
  const std::string text =
      "<p>ab<c c=\"CR0001\">cd</c>e<char_id char_id=\"CR0002\">f</char_id><c c=\"CR0001\">g</c></p>";
  ASSERT_EQ(parse(text), 0);
  EXPECT_EQ(error_word(), 0);
  EXPECT_EQ(all_text(), "abcdefg");
  EXPECT_EQ(depth(), 1u);
  ASSERT_EQ(range_count(), 2u);
  CharRange* one = range(id_of('0', '0', '0', '1'));
  CharRange* two = range(id_of('0', '0', '0', '2'));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  // Stays 1 although two elements carry CR0001: it marks the range as used and does not count the
  // uses.
  EXPECT_EQ(one->used, 1);
  EXPECT_EQ(two->used, 1);
  // The first use keeps the start; the later one only moves the end.
  const int32_t first_open = static_cast<int32_t>(text.find("<c "));
  // rfind lands on the second c element's end tag at 78, so CR0001 runs from 5 to 77, the g.
  // CR0002 runs from 26 to 52, wholly inside it: ranges may overlap.
  const int32_t last_close = static_cast<int32_t>(text.rfind("</c>"));
  EXPECT_EQ(one->first, first_open);
  EXPECT_EQ(one->last, last_close - 1);
  EXPECT_EQ(two->first, static_cast<int32_t>(text.find("<char_id")));
  EXPECT_EQ(two->last, static_cast<int32_t>(text.find("</char_id>")) - 1);
  EXPECT_LE(two->first, two->last);
}

TEST_F(CharIdTest, AnEmptyRangeEndsWhereItStarts) {
  ASSERT_EQ(parse("<p>a<c c=\"CRabcd\"/>b</p>"), 0);
  CharRange* r = range(id_of('a', 'b', 'c', 'd'));
  ASSERT_NE(r, nullptr);
  // Start and end share one tag here, so taking the byte before the end, as for a closed element,
  // could put last below first.
  EXPECT_GE(r->last, r->first);
  EXPECT_EQ(depth(), 1u);
}

TEST_F(CharIdTest, TheBoxStyleAndDecorationGoOnTheRangesText) {
  ASSERT_EQ(parse("<p>a<c c=\"CR0001\" S=\"border-top-style: solid; padding-top: 2px; "
                  "text-decoration: underline;\">b</c>c</p>"),
            0);
  const auto r = runs();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0]->chain, nullptr);
  ASSERT_NE(r[1]->chain, nullptr);
  EXPECT_EQ(r[1]->chain->style.edges[0].border_style, STYLE_BORDER_SOLID);
  EXPECT_EQ(r[1]->chain->style.edges[0].padding, 2);
  // The box ends with the element, and so does the underline checked below.
  EXPECT_EQ(r[2]->chain, nullptr);
  FontRecord* inside = doc_node_style(const_cast<ContentNode*>(r[1]));
  FontRecord* after = doc_node_style(const_cast<ContentNode*>(r[2]));
  ASSERT_NE(inside, nullptr);
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(inside->flags & kFontUnderline);
  EXPECT_FALSE(after->flags & kFontUnderline);
}

// A border side without a colour of its own takes the range's text colour,
// else the document's; the range's text takes its colour too.
TEST_F(CharIdTest, BordersWithoutAColourTakeTheTextColour) {
  // Only the third case falls back to this colour, having neither a border nor a text colour. Its
  // border becomes 12 34 56 while the run's own text colour stays 0, so the fallback is not
  // written into the font.
  const uint8_t page_text[3] = {0x12, 0x34, 0x56};
  std::memcpy(settings_.colour_1, page_text, 3);
  struct Case {
    const char* style;
    uint8_t border[3];
    uint8_t text[3];  // the range's characters
  } cases[] = {
      {"border-top-color: #00ff00; color: #ff0000;", {0x00, 0xff, 0x00}, {0xff, 0x00, 0x00}},
      {"color: #ff0000;", {0xff, 0x00, 0x00}, {0xff, 0x00, 0x00}},
      {"", {0x12, 0x34, 0x56}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    restart();
    ASSERT_EQ(parse(std::string("<p>a<c c=\"CR0001\" S=\"border-top-style: solid; border-top-width: 2px; ") +
                    c.style + "\">b</c>c</p>"),
              0);
    const auto r = runs();
    ASSERT_EQ(r.size(), 3u);
    ASSERT_NE(r[1]->chain, nullptr);
    const BoxEdge& top = r[1]->chain->style.edges[0];
    EXPECT_EQ(top.border_style, STYLE_BORDER_SOLID);
    EXPECT_NE(top.colour_kind, 0u);
    EXPECT_EQ(std::memcmp(top.colour, c.border, 3), 0)
        << int(top.colour[0]) << "," << int(top.colour[1]) << "," << int(top.colour[2]);
    EXPECT_TRUE(bvf_line_style_visible(&top));
    FontRecord* inside = doc_node_style(const_cast<ContentNode*>(r[1]));
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(std::memcmp(inside->text_colour, c.text, 3), 0);
  }
}

TEST_F(CharIdTest, MalformedIdentifiersAreRefusedAndNothingIsRecorded) {
  for (const std::string bad : {"<p><c c=\"CR01\">x</c></p>", "<p><c>x</c></p>", "<p><c c=\"CR000102\">x</c></p>",
                                "<p><char_id char_id=\"ab0001\">x</char_id></p>"}) {
    // The first failure latches in this word, so it is cleared to make sure the -255 below comes
    // from this case.
    f_.globals()->MarkupErrorWord = 0;
    EXPECT_EQ(parse(bad), -255) << bad;
    EXPECT_EQ(error_word(), -255) << bad;
    // The identifier is checked before anything is entered, so a refusal leaves no half-made range
    // in the table.
    EXPECT_EQ(range_count(), 0u) << bad;
    restart();
  }
}

TEST_F(CharIdTest, AnEndWithoutItsStartIsRefused) {
  // Stricter than for some other elements: a stray yoko end, for one, is let through.
  EXPECT_EQ(parse("<p>a</c>b</p>"), -255);
  EXPECT_EQ(error_word(), -255);
}

TEST_F(CharIdTest, EnteringRefusesNegativePositionsAndKeepsTheSmallerStart) {
  CharRange* r = nullptr;
  EXPECT_EQ(doc_char_range_enter(f_.ctx(), document(), 7, -1, &r), -255);
  EXPECT_EQ(doc_char_range_enter(f_.ctx(), nullptr, 7, 0, &r), -255);
  ASSERT_EQ(doc_char_range_enter(f_.ctx(), document(), 7, 40, &r), 0);
  CharRange* again = nullptr;
  // The start is the minimum of the positions entered: 40 drops to 10, and the later 30 leaves it
  // there. Each call hands back the same record, so the count stays 1.
  ASSERT_EQ(doc_char_range_enter(f_.ctx(), document(), 7, 10, &again), 0);
  EXPECT_EQ(again, r);
  EXPECT_EQ(r->first, 10);
  ASSERT_EQ(doc_char_range_enter(f_.ctx(), document(), 7, 30, &again), 0);
  EXPECT_EQ(r->first, 10);
  EXPECT_EQ(range_count(), 1u);
  EXPECT_EQ(doc_char_range_find(document(), 8), nullptr);
}

}  // namespace
