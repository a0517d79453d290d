#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/MarkupFixture.h"

namespace {

// One section of every kind of element the handlers build from.
const std::string kSection =
    "<text_default_attribute baseline=\"down\"/>"
    "<text_default_font fontname=\"Mincho\" color=\"navy\" ruby_flag=\"e\"/>"
    "<kinsoku method=\"run_down\" hanging_punctuation=\"yes\"/>"
    "<top_prohibit_char>\u30FC\u3001</top_prohibit_char>"
    "<end_prohibit_char>\uFF08</end_prohibit_char>"
    "<hanging_char>\u3002</hanging_char>"
    "<p align=\"justified\" top_line_indent=\"1em\">"
    "\u672C\u6587<font style=\"font-weight: bold; color: red;\">\u592A\u5B57</font>"
    // Ruby by long names and by short codes: a group, one with an empty
    // reading, a suppressed one and one shown inline.
    "<ruby org=\"ruby\"><rbase>\u6F22\u5B57</rbase><rtop>\u304B\u3093\u3058</rtop></ruby>"
    "<r O=\"ruby\"><z>\u7A7A</z><a></a></r>"
    "<r S=\"-xepub-ruby: 0;\"><z>\u6D88</z><a>\u3051\u3059</a></r>"
    "<ruby><rbase>\u5C71</rbase><rtop>\u3084\u307E</rtop></ruby>"
    "<br/>\u6B21<page_break/>\u5F8C"
    "<yoko>12</yoko>"
    "<gen org=\"ruby\" style=\"-xepub-ruby: 1px;\"><gen org=\"rb\" "
    "style=\"-webkit-text-emphasis-style: filled circle;\">\u5F37\u8ABF</gen></gen>"
    "<gen org=\"span\" style=\"font-style: italic;\">\u51E6</gen>"
    "<q_unknown a=\"hidden\">\u96A0<p>\u96A0</p></q_unknown>"
    "</p>";

class MarkupParseTest : public zktest::MarkupFixture {
 protected:
  void SetUp() override {
    MarkupFixture::SetUp();
    // The layout flag (box mode) reads the ruby elements' own attributes;
    // horizontal settings show a ruby without org inline.
    use_style(2, 1);
  }
};

// Worked by hand: the suppressed ruby leaves nothing, the inline one its
// base and reading as text, the converted one with an emphasis style a dot
// per base character; text inside the hiding element is gone. The line-end
// rule tests the last two characters of a line that does not end its
// paragraph one by one, so they stand as character runs; the paragraph's
// last line is marked and keeps its run. The first-line indent leaves room
// for nine of the ten characters before the break: the last one wraps.
const std::string kExpected =
    "line align=4 break=0 page=0: [\u672C\u6587 size=20] [\u592A\u5B57 size=20] "
    "ruby(\u6F22\u5B57|\u304B\u3093\u3058 size=8) ruby(\u7A7A| size=0 empty) <\u5C71 size=20> "
    "<\u3084 size=20>\n"
    "line align=4 break=1 page=0: <\u307E size=20>\n"
    "line align=4 break=1 page=128: <\u6B21 size=20>\n"
    "line align=4 break=0 page=0 last: [\u5F8C size=20] group(12) ruby(\u5F37\u8ABF|\u25CF\u25CF size=8) "
    "[\u51E6 size=20]\n"
    "line align=0 break=0 page=0:\n"
    "defaults flags=974 horizontal=0 mode=4 ruby=1/512/3072\n"
    "rules state=2 hanging=1 {\u3001\u30FC} {\uFF08} {\u3002}\n";

TEST_F(MarkupParseTest, BothEncodingsBuildTheSameModel) {
  make_available(kSection);
  ASSERT_EQ(parse(kSection, ENC_UTF8), 0);
  EXPECT_EQ(error_word(), 0);
  EXPECT_EQ(ps_.encoding, ENC_UTF8);
  EXPECT_EQ(depth(), 1u);
  EXPECT_EQ(dump(), kExpected);

  restart();
  ASSERT_EQ(parse("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + to_sjis(kSection), ENC_UTF8), 0);
  EXPECT_EQ(ps_.encoding, ENC_SHIFT_JIS);
  EXPECT_EQ(error_word(), 0);
  EXPECT_EQ(depth(), 1u);
  EXPECT_EQ(dump(), kExpected);
}

TEST_F(MarkupParseTest, ABrokenSectionStopsWhereItBreaks) {
  make_available(kSection);
  const size_t cut = kSection.find("<br/>") + 5;
  ASSERT_EQ(parse(kSection.substr(0, cut)), 0);
  const std::string before = dump();
  restart();
  std::string broken = kSection;
  broken.insert(cut, "<q m=\"sometimes\"/>");
  EXPECT_EQ(parse(broken), -255);
  EXPECT_EQ(error_word(), -255);
  EXPECT_EQ(depth(), 1u);
  EXPECT_EQ(dump(), before);
}

}  // namespace
