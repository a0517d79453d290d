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
    "<top_prohibit_char>\xE3\x83\xBC\xE3\x80\x81</top_prohibit_char>"
    "<end_prohibit_char>\xEF\xBC\x88</end_prohibit_char>"
    "<hanging_char>\xE3\x80\x82</hanging_char>"
    "<p align=\"justified\" top_line_indent=\"1em\">"
    "\xE6\x9C\xAC\xE6\x96\x87<font style=\"font-weight: bold; color: red;\">\xE5\xA4\xAA\xE5\xAD\x97</font>"
    "<ruby><rbase>\xE6\xBC\xA2\xE5\xAD\x97</rbase><rtop>\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98</rtop></ruby>"
    "<r><z>\xE7\xA9\xBA</z><a></a></r>"
    "<br/>\xE6\xAC\xA1<page_break/>\xE5\xBE\x8C"
    "<yoko>12</yoko>"
    "<gen org=\"span\" style=\"font-style: italic;\">\xE5\x87\xA6</gen>"
    "<q_unknown a=\"hidden\">\xE9\x9A\xA0<p>\xE9\x9A\xA0</p></q_unknown>"
    "</p>";

class MarkupParseTest : public zktest::MarkupFixture {};

const std::string kExpected =
    "line align=4 break=1 page=0: [\u672C\u6587 size=20] [\u592A\u5B57 size=20] "
    "ruby(\u6F22\u5B57|\u304B\u3093\u3058 size=8) ruby(\u7A7A| size=0)\n"
    "line align=4 break=1 page=128: [\u6B21 size=20]\n"
    "line align=4 break=0 page=0: [\u5F8C size=20] group(12) [\u51E6 size=20]\n"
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

}  // namespace
