/*
 * Checks the page settings sheet and the addresses built for look-ups. The sheet reads its
 * starting values from a delegate when that is set, and afterwards reports each change back to it;
 * the Delegate here counts the reads and lists the reports, so that both directions can be
 * compared. Other tests follow disabled controls through the busy state, the sheet's end code and
 * the colour swatches' pictures. The look-up test needs no sheet and compares whole addresses.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>

#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookSegmentedControl.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "textreader/ZKLiteralReaderSettings.h"
#include "textreader/ZKPageSettingsWindowController.h"

namespace {

// Answers fixed values and records every report.
struct Delegate : ZKPageSettingsWindowControllerDelegate {
  // hashira and number start out opposite, so swapping the two would show up when the sheet loads.
  bool directionEnabled = true, horizontal = true, colorEnabled = true, hashira = true, number = false;
  qint64 font = 4, color = 2, margin = 0, line = 1, character = 2;
  // Goes up with each question the sheet asks, so an unchanged count proves that nothing was read
  // again.
  int reads = 0;
  // Each entry is the control's name and its value, in order of arrival; a bool is stored as 0 or
  // 1.
  std::vector<std::pair<QString, qint64>> reports;
  using C = ZKPageSettingsWindowController;
  // The comma counts the read first and then returns the value, as in the other getters.
  qint64 fontSizeIndexForPageSettingsWindowController(C*) override { return ++reads, font; }
  void pageSettingsWindowControllerFontSizeIndex(C*, qint64 i) override { reports.push_back({"font", i}); }
  bool isEnabledDirectionForPageSettingsWindowController(C*) override { return ++reads, directionEnabled; }
  bool isDirectionHorizontalForPageSettingsWindowController(C*) override { return ++reads, horizontal; }
  void pageSettingsWindowControllerDirectionHorizontal(C*, bool h) override {
    reports.push_back({"direction", h});
  }
  bool isEnabledTextColorForPageSettingsWindowController(C*) override { return ++reads, colorEnabled; }
  qint64 textColorIndexForPageSettingsWindowController(C*) override { return ++reads, color; }
  void pageSettingsWindowControllerTextColorIndex(C*, qint64 i) override { reports.push_back({"color", i}); }
  bool displayHashiraForPageSettingsWindowController(C*) override { return ++reads, hashira; }
  void pageSettingsWindowControllerDisplayHashira(C*, bool d) override { reports.push_back({"hashira", d}); }
  bool displayNumberForPageSettingsWindowController(C*) override { return ++reads, number; }
  void pageSettingsWindowControllerDisplayNumber(C*, bool d) override { reports.push_back({"number", d}); }
  qint64 marginIndexForPageSettingsWindowController(C*) override { return ++reads, margin; }
  void pageSettingsWindowControllerMarginIndex(C*, qint64 i) override { reports.push_back({"margin", i}); }
  qint64 lineSpaceIndexForPageSettingsWindowController(C*) override { return ++reads, line; }
  void pageSettingsWindowControllerLineSpaceIndex(C*, qint64 i) override { reports.push_back({"line", i}); }
  qint64 characterSpaceIndexForPageSettingsWindowController(C*) override { return ++reads, character; }
  void pageSettingsWindowControllerCharacterSpaceIndex(C*, qint64 i) override {
    reports.push_back({"character", i});
  }
};

}  // namespace

TEST(PageSettingsSheet, LoadsEveryControlFromItsDelegateOnce) {
  ZKPageSettingsWindowController sheet;
  EXPECT_EQ(sheet.window()->contentRectForFrameRect(sheet.window()->frame()).size,
            (platform::Size{480, 466}));
  Delegate d;
  sheet.setDelegate(&d);
  EXPECT_EQ(sheet.fontSizeSegmentedControl()->selectedSegment(), 4);
  EXPECT_EQ(sheet.fontSizeSegmentedControl()->numberOfSegments(), 7);
  EXPECT_EQ(sheet.fontSizeSegmentedControl()->fontAtSegment(6).pointSize(), 12);
  // A horizontal direction is segment 1, so here the segment number equals the bool.
  EXPECT_EQ(sheet.textDirectionSegmentedControl()->selectedSegment(), 1);
  EXPECT_EQ(sheet.selectedTextColorColumn(), 2);
  EXPECT_EQ(sheet.hashiraSegmentedControl()->selectedSegment(), 0);  // shown is "ON"
  // ON is segment 0 and OFF segment 1, so false selects 1: the reverse of the bool.
  EXPECT_EQ(sheet.numberSegmentedControl()->selectedSegment(), 1);
  EXPECT_EQ(sheet.marginSegmentedControl()->selectedSegment(), 0);
  EXPECT_EQ(sheet.lineSpaceSegmentedControl()->selectedSegment(), 1);
  EXPECT_EQ(sheet.characterSpaceSegmentedControl()->selectedSegment(), 2);
  EXPECT_EQ(sheet.okButton()->keyEquivalent(), QStringLiteral("\r"));
  // Setting the same delegate again must not reload: the font answer is now 0, yet the read count
  // stays and segment 4 remains selected. A reload could overwrite what the user has chosen.
  const int reads = d.reads;
  d.font = 0;
  sheet.setDelegate(&d);
  EXPECT_EQ(d.reads, reads);
  EXPECT_EQ(sheet.fontSizeSegmentedControl()->selectedSegment(), 4);
  // Loading the controls must not count as a change, or the delegate would be told its own values.
  EXPECT_TRUE(d.reports.empty());
}

// Selecting a segment in code sends no report, so each action method is called by hand after it.
// The buttons further down go through a real click instead.
TEST(PageSettingsSheet, EachControlReportsItsValue) {
  ZKPageSettingsWindowController sheet;
  Delegate d;
  sheet.setDelegate(&d);
  // Segment 1 is OFF and must be reported as 0; for the number control below, segment 0 is ON and
  // is reported as 1. Direction is passed on without being reversed.
  sheet.hashiraSegmentedControl()->setSelectedSegment(1);
  sheet.hashiraDisplayChanged();
  sheet.numberSegmentedControl()->setSelectedSegment(0);
  sheet.numberDisplayChanged();
  sheet.textDirectionSegmentedControl()->setSelectedSegment(0);
  sheet.textDirectionChanged();
  sheet.lineSpaceSegmentedControl()->setSelectedSegment(2);
  sheet.lineSpaceChanged();
  // The "Black" swatch selects the middle radio button.
  sheet.textColorImageButton(1)->performClick();
  EXPECT_EQ(sheet.selectedTextColorColumn(), 1);
  sheet.textColorRadioButton(0)->performClick();
  EXPECT_EQ(sheet.selectedTextColorColumn(), 0);
  const std::vector<std::pair<QString, qint64>> expected = {{"hashira", 0}, {"number", 1}, {"direction", 0},
                                                            {"line", 2},    {"color", 1},  {"color", 0}};
  // The whole list is compared, so a doubled report or a wrong order fails as well as a wrong
  // value.
  EXPECT_EQ(d.reports, expected);
}

TEST(PageSettingsSheet, DisallowedDirectionAndColourStayDisabledThroughTheBusyState) {
  ZKPageSettingsWindowController sheet;
  Delegate d;
  d.directionEnabled = false;
  d.colorEnabled = false;
  // The answer is deliberately true: were it loaded in spite of the ban, segment 1 would be
  // selected instead of 0.
  d.horizontal = true;
  sheet.setDelegate(&d);
  EXPECT_TRUE(sheet.textDirectionLabel()->isHidden());
  EXPECT_TRUE(sheet.textDirectionSegmentedControl()->isDisabled());
  EXPECT_EQ(sheet.textDirectionSegmentedControl()->selectedSegment(), 0);  // not loaded
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(sheet.textColorImageButton(i)->isEnabled());
    EXPECT_FALSE(sheet.textColorRadioButton(i)->isEnabled());
  }
  // The delegate would answer 2, but with colours disallowed no column is selected, and that reads
  // as -1.
  EXPECT_EQ(sheet.selectedTextColorColumn(), -1);
  sheet.setProgress(true);
  EXPECT_TRUE(sheet.fontSizeSegmentedControl()->isDisabled());
  EXPECT_FALSE(sheet.progressLabel()->isHidden());
  // Busy calls do not nest: after two starts a single end frees the controls. The second start
  // must not take the disabled state it finds for the state to return to.
  sheet.setProgress(true);
  sheet.setProgress(false);
  EXPECT_FALSE(sheet.fontSizeSegmentedControl()->isDisabled());
  // Ending the busy state gives back only what the delegate allows; enabling every control would
  // open direction and colours to the user.
  EXPECT_TRUE(sheet.textDirectionSegmentedControl()->isDisabled());
  EXPECT_FALSE(sheet.textColorImageButton(0)->isEnabled());
  EXPECT_TRUE(sheet.progressLabel()->isHidden());
}

TEST(PageSettingsSheet, OkEndsTheSheetWithOne) {
  ZKWindow parent(platform::Rect{0, 0, 800, 600}, platform::WindowStyleMask::Titled);
  ZKPageSettingsWindowController sheet;
  // Starts at a value the sheet does not use, so a callback that never ran cannot pass for a
  // result.
  qint64 code = -5;
  ASSERT_TRUE(parent.beginSheet(sheet.window(), [&code](qint64 c) { code = c; }));
  sheet.okButton()->performClick();
  // Lets a completion that is still queued arrive before the code is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(code, 1);
}

// The selected text must stay one query value or one path segment, whatever characters it holds.
// Left as they are, an ampersand would start a new parameter, a question mark the query and a hash
// the fragment.
TEST(LiteralLookUp, SelectedTextIsOneEscapedComponentOfAnHttpsAddress) {
  struct Case {
    const char* text;
    const char* web;
    const char* dictionary;
  };
  // In the path the dots of "../a/b+" become %2E%2E, as a ".." segment could otherwise be resolved
  // away; in the query they may stay. The slash becomes %2F in both. Letters outside ASCII are
  // escaped byte by byte from UTF-8, four bytes for the emoji, while "A-z_9~" passes unchanged.
  const Case cases[] = {
      {"a b", "https://h/search?q=a%20b", "https://h/srch/all/a%20b/m0u/"},
      {"&x=1", "https://h/search?q=%26x%3D1", "https://h/srch/all/%26x%3D1/m0u/"},
      {"a?b#c", "https://h/search?q=a%3Fb%23c", "https://h/srch/all/a%3Fb%23c/m0u/"},
      {"../a/b+", "https://h/search?q=..%2Fa%2Fb%2B", "https://h/srch/all/%2E%2E%2Fa%2Fb%2B/m0u/"},
      {"ねこ", "https://h/search?q=%E3%81%AD%E3%81%93", "https://h/srch/all/%E3%81%AD%E3%81%93/m0u/"},
      {"😀", "https://h/search?q=%F0%9F%98%80", "https://h/srch/all/%F0%9F%98%80/m0u/"},
      {"A-z_9~", "https://h/search?q=A-z_9~", "https://h/srch/all/A-z_9~/m0u/"},
  };
  for (const Case& c : cases) {
    // The rows hold UTF-8 text, but the expected addresses are plain ASCII, for which Latin-1 is
    // enough.
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(ZKLiteralLookUpURL(ZKLiteralLookUp::Web, QStringLiteral("h"), text),
              QString::fromLatin1(c.web));
    EXPECT_EQ(ZKLiteralLookUpURL(ZKLiteralLookUp::Dictionary, QStringLiteral("h"), text),
              QString::fromLatin1(c.dictionary));
  }
  // This form has a fixed parameter ahead of the text, so an unescaped ampersand would cut the
  // value short at "a".
  EXPECT_EQ(ZKLiteralLookUpURL(ZKLiteralLookUp::Encyclopedia, QStringLiteral("h"), QStringLiteral("a&b")),
            QStringLiteral("https://h/search?ei=UTF-8&p=a%26b"));
  // An emptied host disables the look-up; a host with a path is refused.
  EXPECT_TRUE(ZKLiteralLookUpURL(ZKLiteralLookUp::Web, QString(), QStringLiteral("a")).isNull());
  EXPECT_TRUE(
      ZKLiteralLookUpURL(ZKLiteralLookUp::Web, QStringLiteral("evil/x?"), QStringLiteral("a")).isNull());
}

// Each colour swatch shows its whole name on its own colour: the name is
// drawn into the picture, which fills the button, so no title is clipped
// and "Black" is light text on black.
TEST(PageSettingsSheet, ColourSwatchesShowTheirNamesOnTheirColours) {
  ZKPageSettingsWindowController sheet;
  struct Case {
    int column;
    QColor fill, name;
  };
  // Only the two columns with opposite colours are compared: dark text on white and light text on
  // black.
  for (const Case& c : {Case{0, Qt::white, Qt::black}, Case{1, Qt::black, Qt::white}}) {
    platform::Button* swatch = sheet.textColorImageButton(c.column);
    ASSERT_TRUE(swatch);
    EXPECT_TRUE(swatch->title().isEmpty()) << "a Qt title beside the picture gets cut";
    const QImage image = swatch->image().qimage();
    const QSize size(int(swatch->frame().width()), int(swatch->frame().height()));
    // Picture and button must agree to the pixel, since scaling would blur or crop the drawn name.
    ASSERT_EQ(image.size(), size);
    EXPECT_EQ(swatch->qtButton()->iconSize(), size) << "the picture fills the button";
    // Sums the differences of the three channels, from 0 for equal colours to 765 between black
    // and white. The limit of 40 below leaves room for slight shading.
    auto distance = [](QColor a, QColor b) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    auto near = [&](QColor a, QColor b) { return distance(a, b) < 40; };
    // Sampled in the middle near the top edge, above the name, so that the fill alone is seen.
    EXPECT_TRUE(near(image.pixelColor(size.width() / 2, 2), c.fill)) << c.column;
    int named = 0;
    // Counts the pixels that are closer to the name's colour than to the fill, which includes most
    // of a letter's softened edges. Two columns at each side are left out, so a dark or light rim
    // there is not taken for text.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 2; x < image.width() - 2; ++x)
        named += distance(image.pixelColor(x, y), c.name) < distance(image.pixelColor(x, y), c.fill);
    // More than ten are asked for, so a few stray pixels do not pass as a name.
    EXPECT_GT(named, 10) << "the name is drawn in its colour, column " << c.column;
  }
}
