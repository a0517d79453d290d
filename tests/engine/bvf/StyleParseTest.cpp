/*
 * Feeds style declarations to bvf_style_parse and checks the property records that end up in the
 * list: property code, value code, number and text. The fixture holds an engine and one list.
 * SetUp notes the pool's use before the list exists, and TearDown frees the list and expects the
 * same figure, so each test on the fixture is a leak check too. A value that isn't understood
 * still leaves a record, while an unknown name or a declaration without its semicolon leaves none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bvf/zkbvf.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

class StyleParse : public testing::Test {
 protected:
  void SetUp() override {
    // Must be read before the list is initialised; otherwise storage taken by the list itself
    // would count as part of the baseline.
    baseline_ = f_.pool()->used;
    ASSERT_EQ(bvf_style_list_init(f_.ctx(), &list_), 0);
  }
  void TearDown() override {
    EXPECT_EQ(bvf_style_list_free(f_.ctx(), &list_), 0);
    EXPECT_EQ(f_.pool()->used, baseline_) << "blocks left on the pool";
  }
  // Returns everything in the list, not just what this call added. The list keeps ownership, so
  // the pointers are good only until bvf_style_list_free. EXPECT is used because ASSERT cannot
  // leave a function that returns a value.
  std::vector<StyleProperty*> parse(const char* text) {
    EXPECT_EQ(bvf_style_parse(f_.ctx(), &list_, text), 0) << text;
    std::vector<StyleProperty*> out;
    for (uint32_t i = 0; i < list_.items.count; ++i) out.push_back(static_cast<StyleProperty*>(list_.items.items[i]));
    return out;
  }

  zktest::EngineFixture f_{256 * 1024};
  StylePropertyList list_{};
  uint32_t baseline_ = 0;
};

// One declaration and the record it must produce. The text is compared even where the value isn't
// understood, as the parser keeps it in either case.
struct Case {
  const char* text;
  uint32_t code;
  // 0 where the value doesn't fit the property, such as a unit outside its set or a keyword in the
  // wrong case.
  uint32_t value_code;
  // In thousandths, with further decimals cut off: 1.25 is 1250 and 0.12345cm is 123. Lengths stop
  // at 4096, so 99999px gives 4096000.
  int32_t number;
  const char* value_text;
};

TEST_F(StyleParse, ReadsEachDeclarationAsItsTableSays) {
  // Blanks before a value are dropped but those after it stay in the text. A length tolerates
  // them, as in "0.12345cm  ", while "red " no longer matches the colour red. A name may be cut
  // short: "border" gets code 1, the same as border-top-style.
  const Case cases[] = {
      // Names: prefixes of table names, and the first match wins.
      {"margin: 5px;", 17, STYLE_UNIT_PX, 5000, "5px"},
      {"border: dashed;", 1, STYLE_BORDER_DASHED, 0, "dashed"},
      {"\t border-left-style:\tnone;", 4, STYLE_BORDER_NONE, 0, "none"},
      {"border-top-style: Solid;", 1, 0, 0, "Solid"},  // keywords are exact
      // Lengths.
      {"width: 12 px;", 35, 0, 0, "12 px"},
      {"width: auto;", 35, 0x2401, 0, "auto"},
      {"max-height: none;", 38, 0x2501, 0, "none"},
      {"line-height: 1.25;", 30, STYLE_UNIT_NUMBER, 1250, "1.25"},
      {"padding-top: 1.25;", 21, 0, 1250, "1.25"},
      {"text-indent: -2.5em;", 44, STYLE_UNIT_EM, -2500, "-2.5em"},
      {"margin-left: 0.12345cm  ;", 20, STYLE_UNIT_CM, 123, "0.12345cm  "},
      {"border-top-width: 99999px;", 9, STYLE_UNIT_PX, 4096000, "99999px"},
      {"border-top-width: 4096.5px;", 9, STYLE_UNIT_PX, 4096000, "4096.5px"},
      {"border-top-width: 50%;", 9, 0, 0, "50%"},  // % not in its unit set
      {"border-top-width: thick;", 9, 0x2603, 0, "thick"},
      {"height: 3pcx;", 36, 0, 0, "3pcx"},
      {"-xepub-ruby: 2;", 48, STYLE_UNIT_NUMBER, 2000, "2"},
      {"-xepub-ruby: 2px;", 48, 0, 0, "2px"},
      {"-xmdf-width-on-no-display-inline-block: 4em;", 39, STYLE_UNIT_EM, 4000, "4em"},
      {"font-size: large;", 29, STYLE_UNIT_PERCENT, 125000, "large"},
      {"font-size: 120%;", 29, STYLE_UNIT_PERCENT, 120000, "120%"},
      // Keywords.
      {"font-weight: bold;", 28, 0x2A0B, 0, "bold"},
      {"display: inline-block;", 43, 0x2704, 0, "inline-block"},
      {"text-align: justify;", 45, 0x2806, 0, "justify"},
      {"-webkit-text-emphasis-style: circle;", 50, 0x2D08, 0, "circle"},
      {"-webkit-text-emphasis-style: open sesame;", 50, 0x2D06, 0, "open sesame"},
      {"-webkit-text-combine: vertical;", 49, 0, 0, "vertical"},
      {"font-style: italic;", 27, 0, 0, "italic"},
      // Colours.
      {"color:red;", 47, STYLE_COLOUR_NAME, 0, "red"},
      {"color: red ;", 47, STYLE_COLOUR_NONE, 0, "red "},
      {"border-top-color: #00FF80;", 5, STYLE_COLOUR_HEX, 0, "#00FF80"},
      {"background-color: transparent;", 25, STYLE_COLOUR_NONE, 0, "transparent"},
      {"background-color: initial;", 25, STYLE_COLOUR_NAME, 0, "initial"},
      {"color: initial;", 47, STYLE_COLOUR_NAME, 0, "initial"},
      {"-webkit-text-emphasis-color: initial;", 51, STYLE_COLOUR_NONE, 0, "initial"},
      {"color: #12345;", 47, STYLE_COLOUR_NONE, 0, "#12345"},
      // Font families: the last group, without quotation marks.
      {"font-family: serif \"Hiragino Mincho\", Times;", 26, 0, 0, "Hiragino Mincho,Times"},
      {"font-family: 'A B' ,C;", 26, 0, 0, "A B,C"},
      {"font-family: a b c;", 26, 0, 0, "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto props = parse(c.text);
    // Stops the test before props[0] is read when a declaration gave no record.
    ASSERT_EQ(props.size(), 1u);
    EXPECT_EQ(props[0]->code, c.code);
    EXPECT_EQ(props[0]->value_code, c.value_code);
    EXPECT_EQ(props[0]->number, c.number);
    EXPECT_STREQ(props[0]->text, c.value_text);
    // Frees the records that props points to, so this has to follow the checks above. Comparing
    // the pool after each case ties a leak to its declaration, and the new list serves both the
    // next case and TearDown.
    bvf_style_list_free(f_.ctx(), &list_);
    ASSERT_EQ(f_.pool()->used, baseline_) << "blocks left on the pool";
    ASSERT_EQ(bvf_style_list_init(f_.ctx(), &list_), 0);
  }
}

TEST_F(StyleParse, ColoursCarryTheirBytes) {
  auto props = parse("color:red;background-color:initial;border-left-color:#0a0B0c;");
  ASSERT_EQ(props.size(), 3u);
  // Red, green and blue in that order. "initial" as a background is white, and hex digits may mix
  // upper and lower case: 0a0B0c is 10, 11, 12.
  const uint8_t want[3][3] = {{255, 0, 0}, {255, 255, 255}, {10, 11, 12}};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(props[i]->extra, nullptr);
    // For a colour, extra points to three plain bytes; for a radius pair it points to property
    // records instead, so value_code has to be known before the cast.
    auto* rgb = static_cast<const uint8_t*>(props[i]->extra);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 3), std::vector<uint8_t>(want[i], want[i] + 3));
  }
}

TEST_F(StyleParse, RadiusPairs) {
  auto props = parse("border-top-left-radius: 4px 8px;border-bottom-left-radius:3em;"
                     "border-top-right-radius: 1px 2px 3px;");
  ASSERT_EQ(props.size(), 3u);
  EXPECT_EQ(props[0]->value_code, kStylePairValue);
  // The two lengths lie next to each other as an array of two records, each with its own number
  // and unit.
  auto* pair = static_cast<const StyleProperty*>(props[0]->extra);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair[0].number, 4000);
  EXPECT_EQ(pair[0].value_code, STYLE_UNIT_PX);
  EXPECT_EQ(pair[1].number, 8000);
  EXPECT_EQ(pair[1].value_code, STYLE_UNIT_PX);
  // A missing second length still makes a pair.
  EXPECT_EQ(props[1]->code, 16u);
  EXPECT_EQ(props[1]->value_code, kStylePairValue);
  pair = static_cast<const StyleProperty*>(props[1]->extra);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair[0].number, 3000);
  EXPECT_EQ(pair[1].number, 0);
  EXPECT_EQ(pair[1].value_code, 0u);
  // Text left after two lengths: no pair.
  EXPECT_EQ(props[2]->value_code, 0u);
  // A third length voids the whole value; the first two aren't kept as a pair.
  EXPECT_EQ(props[2]->extra, nullptr);
}

TEST_F(StyleParse, MalformedTextIsSkippedNotFailed) {
  // parse also expects a return of 0, so each of these texts counts as a success that adds
  // nothing.
  EXPECT_TRUE(parse("").empty());
  EXPECT_TRUE(parse("foo;color:red;").empty());  // the name is "foo;color"
  EXPECT_TRUE(parse("color: red").empty());      // no closing semicolon
  EXPECT_TRUE(parse("color :red;").empty());     // the blank belongs to the name
  EXPECT_TRUE(parse("colour:red;xyz: 1px;").empty());
  // "heavy" is no known weight but its record stays, with value code 0. The last declaration lacks
  // its semicolon and is dropped, which leaves two.
  auto props = parse("font-weight: heavy; color: blue; width: 3");
  ASSERT_EQ(props.size(), 2u);
  EXPECT_EQ(props[0]->value_code, 0u);
  EXPECT_EQ(props[1]->value_code, STYLE_COLOUR_NAME);
}

TEST_F(StyleParse, ListsKeepOrderAndFindTheFirst) {
  auto props = parse("color:red;margin-top:1px;color:blue;");
  ASSERT_EQ(props.size(), 3u);
  StyleProperty* found = nullptr;
  EXPECT_EQ(bvf_style_list_find(&list_, 47, &found), 0);
  EXPECT_EQ(found, props[0]);
  // found still points to the first colour here, so the null below shows that a search without a
  // match clears it and still returns 0.
  EXPECT_EQ(bvf_style_list_find(&list_, 25, &found), 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(bvf_style_list_find(nullptr, 47, &found), -255);
  EXPECT_EQ(bvf_style_list_find(&list_, 47, nullptr), -255);
  EXPECT_EQ(bvf_style_parse(f_.ctx(), nullptr, "color:red;"), -255);
  EXPECT_EQ(bvf_style_parse(f_.ctx(), &list_, nullptr), -255);
  EXPECT_EQ(bvf_style_list_init(f_.ctx(), nullptr), -255);
  EXPECT_EQ(bvf_style_list_free(f_.ctx(), nullptr), -255);
}

TEST(StyleKeyword, RefusesAnEmptyRange) {
  StyleProperty p{};
  const char* table[] = {"a"};
  // The range runs from 5 to 4 and so holds no code. The next call has a valid range of one, which
  // leaves the null property as its only reason to be refused.
  EXPECT_EQ(bvf_style_keyword(&p, 5, 4, table), -255);
  EXPECT_EQ(bvf_style_keyword(nullptr, 1, 1, table), -255);
  EXPECT_EQ(bvf_style_property_free(nullptr, nullptr), -255);
}

// Running out of pool keeps what was appended, reports -17 in the error word
// and leaks nothing.
TEST(StyleParsePool, ExhaustionKeepsTheDeclarationsRead) {
  std::string text;
  // The text must need more than the largest region can give: 16384 / 400 is about 41 bytes for
  // each declaration with its pair. A larger region calls for more repeats.
  for (int i = 0; i < 400; ++i) text += "border-top-left-radius: 4px 8px;";
  for (uint32_t region : {4096u, 8192u, 16384u}) {
    zktest::EngineFixture f(region);
    // Keeps the pool to its region, so that the parse really runs out.
    f.pool()->growable = 0;
    StylePropertyList list{};
    // A region too small for even the empty list is passed over, as there is nothing to parse
    // into.
    if (bvf_style_list_init(f.ctx(), &list) != 0) continue;
    uint32_t before = f.pool()->used;
    // Cleared so that the -17 checked below can only come from this parse.
    f.globals()->last_error = 0;
    EXPECT_EQ(bvf_style_parse(f.ctx(), &list, text.c_str()), -17);
    EXPECT_EQ(f.globals()->last_error, -17);
    EXPECT_GT(list.items.count, 0u);
    // Each record left in the list must be a finished pair; a declaration cut off by the lack of
    // memory must not show up half built.
    for (uint32_t i = 0; i < list.items.count; ++i)
      EXPECT_EQ(static_cast<StyleProperty*>(list.items.items[i])->value_code, kStylePairValue);
    bvf_style_list_free(f.ctx(), &list);
    // At most, not equal: before was read after the list was initialised, and freeing may give
    // back the list's own storage too.
    EXPECT_LE(f.pool()->used, before);
  }
}

}  // namespace
