// Layout settings against the scripted control entry: the setters' checks,
// the book's defaults, the bounded font scale and what a push sends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "renderer/binding/LayoutSettings.h"
#include "renderer/binding/PackageInfo.h"
#include "tests/renderer/support/OpenBook.h"

namespace {

using standin::engine;
using standin::OpenBookTest;

// Gives the fixture a suite name of its own; tests that need another engine style or scale derive
// their own class, because those values must be in place before the book's settings are loaded.
class LayoutTest : public OpenBookTest {};

TEST_F(LayoutTest, SettersRefuseValuesOutOfRangeAndChangeNothing) {
  // The array is zero after "Font", and the setters go by the length they are given, not by a
  // terminator: length 128 below yields a stored name of 127 characters, zeros included.
  const char32_t name[130] = U"Font";
  float zero = 0.0f;
  struct Case {
    const char* what;
    std::function<int64_t()> call;
    int64_t expected;
  } cases[] = {
      {"width 0", [&] { return xsw_set_view_size(handle, 1, 40, 0); }, kXswBadArgument},
      {"width 16385", [&] { return xsw_set_view_size(handle, 1, 40, 16385); }, kXswBadArgument},
      {"height 16385", [&] { return xsw_set_view_size(handle, 1, 16385, 40); }, kXswBadArgument},
      {"mode 3", [&] { return xsw_set_view_size(handle, 3, 40, 40); }, kXswBadArgument},
      {"margins 600", [&] { return xsw_set_margin(handle, 600, 600, 600, 600); }, 0},
      {"margin 601", [&] { return xsw_set_margin(handle, 0, 0, 601, 0); }, kXswBadArgument},
      {"margin -1", [&] { return xsw_set_margin(handle, -1, 0, 0, 0); }, kXswBadArgument},
      {"font length 0", [&] { return xsw_set_user_font(handle, name, 0); }, kXswBadArgument},
      {"font length 129", [&] { return xsw_set_user_font(handle, name, 129); }, kXswBadArgument},
      {"font length 128", [&] { return xsw_set_user_font(handle, name, 128); }, 0},
      {"font null", [&] { return xsw_set_user_font(handle, nullptr, 4); }, kXswBadArgument},
      {"ruby 2", [&] { return xsw_set_show_ruby(handle, 2); }, kXswBadArgument},
      {"binding 0", [&] { return xsw_set_binding(handle, 0); }, kXswBadArgument},
      {"scale 0", [&] { return xsw_set_font_scale(handle, &zero); }, kXswBadArgument},
      {"scale null", [&] { return xsw_set_font_scale(handle, nullptr); }, kXswBadArgument},
      {"expansion 0", [&] { return xsw_set_expansion(handle, &zero); }, kXswBadArgument},
      {"image 1025", [&] { return xsw_set_background_image(handle, name, 1025); }, kXswBadArgument},
  };
  const LayoutSettings& l = *binding().settings;
  // The cases run in order on one book, so accepted values stay in place for the refused calls
  // that follow. The page width is compared around each call, as no case here may change it.
  for (const Case& c : cases) {
    const uint64_t width = l.pageWidth;
    EXPECT_EQ(c.call(), c.expected) << c.what;
    EXPECT_EQ(l.pageWidth, width) << c.what;
  }
  EXPECT_EQ(l.fontName.size(), 127u);  // the 128-character name, cut to the field
  // Left by the accepted call with 600, the largest margin; the later calls with 601 and -1 must
  // not overwrite it.
  EXPECT_EQ(l.margins[2], 600);
  // The too-long image path threw, but its change stays pending.
  EXPECT_TRUE(l.changes & LayoutSettings::kBackgroundImage);
  // Setters only record a change. Nothing goes to the engine until something asks for the layout.
  EXPECT_FALSE(sent(CMD_VIEW_SETTINGS_SET));
}

// The first four members are codes put into the engine's style; the others are the settings
// expected from them.
struct LoadCase {
  uint16_t writing, request, ruby, margin;
  uint16_t direction;
  uint8_t directionFixed;
  uint16_t rubyValue;
  uint8_t rubyFixed;
  uint16_t margins;
};

class LayoutLoadTest : public OpenBookTest, public ::testing::WithParamInterface<LoadCase> {
  void prepare() override {
    engine.style.direction_mode = GetParam().writing;
    engine.style.direction_override = GetParam().request;
    engine.style.pair_mode = GetParam().ruby;
    engine.style.spacing_code = GetParam().margin;
  }
};

TEST_P(LayoutLoadTest, LoadsTheBooksDefaults) {
  const LoadCase& c = GetParam();
  const LayoutSettings& l = *binding().settings;
  EXPECT_EQ(l.direction, c.direction);
  EXPECT_EQ(l.fixed[LayoutSettings::kFixedDirection], c.directionFixed);
  EXPECT_EQ(l.ruby, c.rubyValue);
  EXPECT_EQ(l.fixed[LayoutSettings::kFixedRuby], c.rubyFixed);
  // One code sets all the margins alike: 2 gives 16, 3 gives 8, 4 gives 2, while 0 and 9 give 0.
  for (uint16_t m : l.margins) EXPECT_EQ(m, c.margins);
  EXPECT_EQ(l.fontName, U"HiraMinProN-W3");
  EXPECT_EQ(l.baseSize, 20);
  EXPECT_EQ(l.fontSize, 20);
  // A fixed direction refuses the setter.
  binding().settings->setDirection(c.direction == 1 ? 2 : 1);
  // The direction asked for differs from the loaded one in each case, so an accepted call shows up
  // as a change and a refused one as none.
  EXPECT_EQ(l.direction != c.direction, c.directionFixed == 0);
}

// Writing codes 1 and 2 load direction 1, codes 3 and 4 direction 2, and the even codes also fix
// it. A request replaces the direction but not the fixing: {3, 1, ...} loads 1 and stays
// changeable, {4, 2, ...} loads 2 and stays fixed. For ruby, codes 1 and 2 load 0, codes 3 and 4
// load 1, and again the even ones are fixed.
INSTANTIATE_TEST_SUITE_P(Codes, LayoutLoadTest,
                         ::testing::Values(LoadCase{4, 0, 1, 3, 2, 1, 0, 0, 8}, LoadCase{2, 0, 2, 2, 1, 1, 0, 1, 16},
                                           LoadCase{3, 0, 3, 4, 2, 0, 1, 0, 2}, LoadCase{1, 0, 4, 9, 1, 0, 1, 1, 0},
                                           LoadCase{0, 0, 0, 0, 0, 0, 0, 0, 0}, LoadCase{2, 1, 0, 0, 1, 1, 0, 0, 0},
                                           LoadCase{3, 1, 0, 0, 1, 0, 0, 0, 0}, LoadCase{4, 2, 0, 0, 2, 1, 0, 0, 0},
                                           LoadCase{1, 2, 0, 0, 2, 0, 0, 0, 0}));

// The sources from which the binding side can come, followed by the side expected from them.
struct BindCase {
  uint32_t packageFlags;
  uint16_t request, writing;
  int32_t detailClass, detailDirection;
  uint16_t bind;
};

class LayoutBindTest : public OpenBookTest, public ::testing::WithParamInterface<BindCase> {
  void prepare() override {
    engine.packageFlags = GetParam().packageFlags;
    engine.style.direction_override = GetParam().request;
    engine.style.direction_mode = GetParam().writing;
    engine.detailClass = GetParam().detailClass;
    engine.detailDirection = GetParam().detailDirection;
  }
};

TEST_P(LayoutBindTest, FindsTheBindingSide) {
  EXPECT_EQ(binding().settings->bindPosition, GetParam().bind);
  // The stored setting and the binding's own getter have to agree.
  EXPECT_EQ(binding().getBindingValue(), GetParam().bind);
}

// The sources have a rank. Package flag 0x10 gives 1 against a request for 2 and writing code 3;
// request 1 wins over writing code 3; without a request, code 3 gives 2 and code 2 gives 1. The
// detail direction counts when the others are 0, and only for some classes: direction 4 gives 2
// with class 1, but 1 with class 4.
INSTANTIATE_TEST_SUITE_P(Sources, LayoutBindTest,
                         ::testing::Values(BindCase{0x10, 2, 3, 0, 0, 1}, BindCase{0x08, 0, 0, 0, 0, 1},
                                           BindCase{0, 2, 0, 0, 0, 2}, BindCase{0, 1, 3, 0, 0, 1},
                                           BindCase{0, 0, 3, 0, 0, 2}, BindCase{0, 0, 2, 0, 0, 1},
                                           BindCase{0, 0, 0, 1, 4, 2}, BindCase{0, 0, 0, 32, 1, 1},
                                           BindCase{0, 0, 0, 4, 4, 1}));

// Doubles the pixel scale, so the base font size of 20 becomes 40 and the clamping limits can be
// told apart from the base size.
class LayoutScale2Test : public OpenBookTest {
  double scale() const override { return 2.0; }
};

TEST_F(LayoutScale2Test, BoundedScaleIsClampedStoredPushedAndWrittenBack) {
  layOut();
  const LayoutSettings& l = *binding().settings;
  EXPECT_EQ(l.baseSize, 40);
  float scale = 1.0f;
  EXPECT_EQ(xsw_set_font_scale(handle, &scale), 0);
  EXPECT_EQ(l.fontSize, 40);
  scale = 0.1f;  // 4 pixels, below 20
  EXPECT_EQ(xsw_set_font_scale(handle, &scale), 0);
  // The caller's variable is overwritten with the scale really in use: 0.1 * 40 = 4 pixels is
  // raised to 20, and 20 / 40 = 0.5.
  EXPECT_FLOAT_EQ(scale, 0.5f);
  EXPECT_FLOAT_EQ(l.fontScale, 0.5f);
  EXPECT_EQ(l.fontSize, 20);
  EXPECT_TRUE(binding().layoutChanged());
  // Two setter calls came before layoutChanged(), yet there is one push, and it carries the final
  // size.
  ASSERT_EQ(engine.pushes.size(), 1u);
  EXPECT_EQ(engine.pushes[0].fontSize, 20);
  scale = 20.0f;  // 800 pixels, above 510
  EXPECT_EQ(xsw_set_font_scale(handle, &scale), 0);
  // 20 * 40 = 800 pixels is cut to 510, and 510 / 40 = 12.75.
  EXPECT_FLOAT_EQ(scale, 12.75f);
  EXPECT_EQ(l.fontSize, 510);
  // Pitches are doubled at scale 2.
  binding().settings->setLinePitch(2);
  binding().settings->setCharPitch(3);
  binding().layoutChanged();
  // A line pitch is sent as twice its value even at scale 1, where 4 goes out as 8, so here 2
  // becomes 2 * 2 * 2 = 8. A character pitch has only the scale: 3 * 2 = 6.
  EXPECT_EQ(engine.pushes.back().table6, (std::vector<uint16_t>{1, 8, 8}));
  EXPECT_EQ(engine.pushes.back().table4, (std::vector<uint16_t>{1, 6}));
}

// The binding side is the reader's choice of writing direction: bound on
// the right pushes the vertical switch on, on the left off; a book that
// fixes its direction keeps it.
TEST_F(LayoutTest, TheBindingSideSetsTheWritingDirection) {
  // Side 1 comes again at the end, so that the switch is seen going on, off and on again, and
  // direction 1 is what the fixed case below starts from.
  for (int64_t side : {1, 2, 1}) {
    SCOPED_TRACE(side);
    engine.pushes.clear();
    ASSERT_EQ(xsw_set_binding(handle, side), 0);
    EXPECT_EQ(binding().settings->direction, side);
    EXPECT_TRUE(binding().layoutChanged());
    ASSERT_EQ(engine.pushes.size(), 1u);
    EXPECT_NE(engine.pushes[0].flags & 0x2, 0u);
    EXPECT_EQ(engine.pushes[0].vertical, side == 1 ? 1 : 0);
  }
  // From here the two values part: the binding side still follows the call and becomes 2, while
  // the direction stays at 1.
  binding().settings->fixed[LayoutSettings::kFixedDirection] = 1;
  ASSERT_EQ(xsw_set_binding(handle, 2), 0);
  EXPECT_EQ(binding().settings->direction, 1);
  EXPECT_EQ(binding().getBindingValue(), 2);
}

TEST_F(LayoutTest, APushSendsWhatChangedByMember) {
  // The height comes before the width in this call; the view rectangle checked below would show
  // them swapped.
  ASSERT_EQ(xsw_set_view_size(handle, 2, kHeight, kWidth), 0);
  ASSERT_EQ(xsw_set_margin(handle, 1, 2, 3, 4), 0);
  ASSERT_EQ(xsw_set_show_ruby(handle, 0), 0);
  ASSERT_EQ(xsw_set_text_color(handle, 1, 2, 3), 0);
  ASSERT_EQ(xsw_set_background_color(handle, 4, 5, 6), 0);
  // The length counts UTF-32 characters: six letters and one character beyond the BMP make 7,
  // though the engine receives 8 UTF-16 units.
  ASSERT_EQ(xsw_set_user_font(handle, U"Mincho\U00020B9F", 7), 0);
  ASSERT_EQ(xsw_set_background_image(handle, U"/img/a.png", 10), 0);
  ASSERT_EQ(xsw_set_char_pitch_rate(handle, 9), 0);
  // The setter takes a rate but stores a pitch: rate 9 is kept as 4. The line pitch setter does
  // the same with its rate.
  EXPECT_EQ(binding().settings->charPitch, 4);
  EXPECT_TRUE(binding().layoutChanged());
  ASSERT_EQ(engine.viewRects.size(), 1u);
  EXPECT_EQ(engine.viewRects[0].width, kWidth);
  EXPECT_EQ(engine.viewRects[0].height, kHeight);
  ASSERT_EQ(engine.pushes.size(), 1u);
  const standin::PushSeen& p = engine.pushes[0];
  // Compared as a whole, so a flag for a setting that was not touched fails the test just as a
  // missing one does.
  EXPECT_EQ(p.flags, 0x800000u | 0x200 | 0x8 | 0x8000 | 0x10000 | 0x2000 | 0x1000000 | 0x100 | 0x4);
  EXPECT_EQ(p.count, 1);
  EXPECT_EQ(p.countValue, 1);  // page mode 2
  // The setter was given 1, 2, 3, 4 as above, below, right, left, while the table wants left,
  // above, right, below, hence 4, 1, 3, 2.
  EXPECT_EQ(p.table10, (std::vector<uint16_t>{1, 4, 1, 3, 2}));  // count, left, above, right, below
  EXPECT_EQ(p.table6, (std::vector<uint16_t>{1, 0, 0}));
  EXPECT_EQ(p.table4, (std::vector<uint16_t>{1, 4}));
  EXPECT_EQ(p.ruby, 1);  // ruby 0 is sent negated
  EXPECT_EQ(p.styleName, u"Mincho\U00020B9F");
  EXPECT_EQ(p.text.blue, 3);
  EXPECT_EQ(p.background.red, 4);
  EXPECT_EQ(p.imagePath, u"/img/a.png");
  // A push that succeeds takes the pending changes with it; otherwise the next one would send them
  // all again.
  EXPECT_EQ(binding().settings->changes, 0u);

  // The page size alone still sends the margins.
  ASSERT_EQ(xsw_set_view_size(handle, 1, kHeight, kWidth), 0);
  EXPECT_TRUE(binding().layoutChanged());
  EXPECT_EQ(engine.pushes.back().flags & 0x800200u, 0x800200u);
  EXPECT_EQ(engine.pushes.back().countValue, 0);
  // An empty image path sends no path.
  ASSERT_EQ(xsw_set_background_image(handle, nullptr, 0), 0);
  EXPECT_TRUE(binding().layoutChanged());
  EXPECT_FALSE(engine.pushes.back().hasImagePath);
}

TEST_F(LayoutTest, PitchesAloneAreSentButDoNotCountAsAChange) {
  layOut();
  ASSERT_EQ(xsw_set_line_pitch_rate(handle, 9), 0);
  EXPECT_EQ(binding().settings->linePitch, 4);
  // The result tells whether the layout changed, not whether something was sent. Here it is false
  // although a push went out, so a caller must not take false to mean that the engine was left
  // alone.
  EXPECT_FALSE(binding().layoutChanged());
  ASSERT_EQ(engine.pushes.size(), 1u);
  EXPECT_EQ(engine.pushes[0].table6, (std::vector<uint16_t>{1, 8, 8}));
  EXPECT_FALSE(binding().layoutChanged());  // nothing pending: nothing sent
  EXPECT_EQ(engine.pushes.size(), 1u);
}

TEST_F(LayoutTest, AFailedPushThrowsAndGivesItsRecordBack) {
  layOut();
  engine.failCommand(CMD_VIEW_SETTINGS_SET, -252);
  ASSERT_EQ(xsw_set_show_ruby(handle, 1), 0);
  uint64_t length = 0;
  // The setter above succeeded because it only noted the change; the push happens inside this
  // query, so the failure surfaces here. The engine's -252 appears without its sign in the last
  // digits of the result.
  EXPECT_EQ(xsw_get_page_meta(handle, nullptr, &length), 12010252);
  // A failure left armed would still be there when the fixture tears down.
  engine.failures.clear();
}

class LayoutBookMetaTest : public OpenBookTest {
  void prepare() override {
    engine.footer = u"Footer";
    engine.author = u"An <Author>";
  }
};

TEST_F(LayoutBookMetaTest, BookMetaTakesThePackageTextsAndTheEnginesFont) {
  uint64_t length = 0;
  // A null buffer asks for the length alone. The caller then provides that many characters and
  // calls again.
  ASSERT_EQ(xsw_get_book_meta(handle, nullptr, &length), 0);
  ASSERT_GT(length, 0u);
  std::u32string xml(length, U'\0');
  uint64_t capacity = length - 1;
  // One character short is refused outright; the text is not truncated.
  EXPECT_EQ(xsw_get_book_meta(handle, xml.data(), &capacity), kXswBadArgument);
  ASSERT_EQ(xsw_get_book_meta(handle, xml.data(), &length), 0);
  // No title was set in prepare(), so the element is there but empty.
  EXPECT_NE(xml.find(U"<title />"), std::u32string::npos);
  EXPECT_NE(xml.find(U"<footer>Footer</footer>"), std::u32string::npos);
  EXPECT_NE(xml.find(U"An &lt;Author&gt;"), std::u32string::npos);
  EXPECT_NE(xml.find(U"EngineFont"), std::u32string::npos);
}

}  // namespace
