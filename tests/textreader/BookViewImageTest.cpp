#include <gtest/gtest.h>

#include "BookViewFixture.h"

using platform::Rect;
using platform::Size;

namespace texttest {
namespace {

void expectNear(const Rect& a, const Rect& b) {
  EXPECT_NEAR(a.origin.x, b.origin.x, 1e-6);
  EXPECT_NEAR(a.origin.y, b.origin.y, 1e-6);
  EXPECT_NEAR(a.size.width, b.size.width, 1e-6);
  EXPECT_NEAR(a.size.height, b.size.height, 1e-6);
}

class BookViewImageTest : public BookViewTest {
 protected:
  FixedMeasurer measurer;
  platform::ScopedTextMeasurer scopedMeasurer{measurer};

  // Pixels inside `r` (y up in the image) that differ from the page colour.
  static int inkIn(const platform::Image& image, const Rect& r, QRgb page) {
    const QImage q = image.qimage().convertToFormat(QImage::Format_RGB32);
    int ink = 0;
    for (int y = int(q.height() - r.maxY()); y < int(q.height() - r.minY()); ++y)
      for (int x = int(r.minX()); x < int(r.maxX()); ++x)
        if (q.valid(x, y) && q.pixel(x, y) != page) ++ink;
    return ink;
  }
};

TEST_F(BookViewImageTest, PagePixelsKeepTheirTopRowAndAreOpaque) {
  fake->pagesForScale = [](double) { return 6; };
  platform::UserDefaults::standardUserDefaults().setBool(false, QStringLiteral("literal reading hashira"));
  platform::UserDefaults::standardUserDefaults().setBool(false, QStringLiteral("literal reading number"));
  ZKLiteralBookView& v = open({}, 0);
  v.setPosition(ZKNLiteralPagePosition::initWithBodyPercent(50));
  const platform::Image image = v.newBodySingeImage();
  ASSERT_EQ(image.size(), Size(1000, 700));
  const QImage q = image.qimage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(q.pixel(500, 0), qRgb(0, 255, 0));
  EXPECT_EQ(q.pixel(500, 1), qRgb(FakeXmdfRenderer::shadeOfPage(fake->page()), 0, 200));
  EXPECT_EQ(q.pixel(999, 699), qRgb(FakeXmdfRenderer::shadeOfPage(fake->page()), 0, 200));
  // The page layer shows it.
  ASSERT_TRUE(v.visibleSinglePageLayer());
  EXPECT_EQ(v.visibleSinglePageLayer()->imageSize(), Size(1000, 700));

  // A buffer that is not exactly one page is not used.
  fake->pixelSizeDelta = 4;
  EXPECT_TRUE(v.readBodySingleImage().isNull());
  const QImage none = v.newBodySingeImage().qimage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(none.pixel(500, 300)), 0);
}

TEST_F(BookViewImageTest, HeadsAndNumbersOfASpread) {
  fake->pagesForScale = [](double) { return 6; };
  fake->hashira = {{1, QStringLiteral("一章")}, {2, QStringLiteral("二章")}};
  struct Case {
    qint32 binding;
    bool spreadLeft;
    bool head;
    QString text;
    Rect headRect, numberRect;
  };
  // The text area of a 500 x 700 spread page: (45, 56, 420, 574).
  const Case cases[] = {
      // Left-bound: the head on the right page only, right-aligned.
      {1, false, true, "二章", {465 - 16, 700 - 28 - 7, 16, 14}, {465 - 8, 21, 8, 14}},
      {1, true, false, {}, {}, {45, 21, 8, 14}},
      // Right-bound: on the left page, left-aligned.
      {0, true, true, "一章", {45, 665, 16, 14}, {45, 21, 8, 14}},
      {0, false, false, {}, {}, {457, 21, 8, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.binding * 10 + c.spreadLeft);
    view.reset();
    fake->initialBinding = c.binding;
    ZKLiteralBookView& v = open({}, 1);
    v.setPosition(ZKNLiteralPagePosition::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(1)));
    const Rect area = v.scaledRendererPageRect();
    expectNear(area, {45, 56, 420, 574});
    const auto head = v.hashiraText({500, 700}, area, c.spreadLeft);
    ASSERT_EQ(head.has_value(), c.head);
    if (head) {
      EXPECT_EQ(head->text, c.text);
      expectNear(head->rect, c.headRect);
      EXPECT_EQ(head->alignment, c.binding == 1 ? platform::TextAlignment::Right : platform::TextAlignment::Left);
    }
    const auto number = v.nombreText({500, 700}, area, c.spreadLeft);
    ASSERT_TRUE(number);
    expectNear(number->rect, c.numberRect);
  }
  // Numbers are the renderer's: page 1 on the left of a left-bound spread.
  fake->initialBinding = 1;
  view.reset();
  ZKLiteralBookView& v = open({}, 1);
  v.setPosition(ZKNLiteralPagePosition::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(1)));
  EXPECT_EQ(v.nombreString(true), "2");
  EXPECT_EQ(v.nombreString(false), "3");
}

TEST_F(BookViewImageTest, HeadTextFallsBackToTheBookName) {
  fake->hashira = {{0, QString(200, u'長')}, {1, QStringLiteral("Chapter Honbun")}};
  ZKLiteralBookView& v = open({}, 0);
  const Rect area = v.scaledRendererPageRect();
  v.setPosition(ZKNLiteralPagePosition::initWithBodyPercent(0));
  const auto longHead = v.hashiraText({1000, 700}, area, false);
  ASSERT_TRUE(longHead);
  // Cut to the text area, the drawing truncates the tail.
  EXPECT_EQ(longHead->rect.origin.x, area.origin.x);
  EXPECT_EQ(longHead->rect.size.width, area.size.width);
  v.setPosition(ZKNLiteralPagePosition::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(1)));
  EXPECT_EQ(v.hashiraString(false), "猫の本");
  v.setPosition(ZKNLiteralPagePosition::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(2)));
  EXPECT_EQ(v.hashiraString(false), "猫の本");
}

TEST_F(BookViewImageTest, SinglePageNumbersAndTheSwitches) {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  ZKLiteralBookView& wide = open({}, 0);
  wide.setPosition(ZKNLiteralPagePosition::initWithBodyPercent(0));
  Rect area = wide.scaledRendererPageRect();
  EXPECT_EQ(wide.nombreText({1000, 700}, area, false)->rect.origin.x,
            area.origin.x + std::round((area.size.width - 8) * 0.5));
  defaults.setBool(false, QStringLiteral("literal reading number"));
  EXPECT_FALSE(wide.nombreText({1000, 700}, area, false));
  EXPECT_TRUE(wide.hashiraText({1000, 700}, area, false));
  defaults.setBool(false, QStringLiteral("literal reading hashira"));
  EXPECT_FALSE(wide.hashiraText({1000, 700}, area, false));
  defaults.setBool(true, QStringLiteral("literal reading number"));
  view.reset();
  makeView({0, 0, 630, 800}, 0);
  ZKLiteralBookView& tall = open({}, 0);
  tall.setPosition(ZKNLiteralPagePosition::initWithBodyPercent(0));
  area = tall.scaledRendererPageRect();
  EXPECT_EQ(tall.nombreText({600, 800}, area, false)->rect.origin.x, area.origin.x);
}

TEST_F(BookViewImageTest, TheFirstSpreadsLeftPageGetsNeitherHeadNorNumber) {
  fake->pagesForScale = [](double) { return 6; };
  fake->initialBinding = 1;
  fake->hashira = {{0, QStringLiteral("一章")}, {1, QStringLiteral("一章")}, {2, QStringLiteral("一章")}};
  ZKLiteralBookView& v = open({}, 1);
  const Rect area = v.scaledRendererPageRect();
  auto numberInk = [&](int page) {
    v.setPosition(ZKNLiteralPagePosition::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(page)));
    const auto where = v.nombreText({500, 700}, area, true);
    return inkIn(v.newBodySpreadLeftImage(), where->rect.inset(-2, -2),
                 qRgb(FakeXmdfRenderer::shadeOfPage(fake->leftPage()), 0, 200));
  };
  EXPECT_EQ(v.rendererMoveResult(), 2);
  EXPECT_EQ(numberInk(0), 0);
  EXPECT_GT(numberInk(1), 0);
}

}  // namespace
}  // namespace texttest
