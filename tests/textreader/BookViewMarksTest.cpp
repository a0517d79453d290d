#include <QImage>

#include "BookViewFixture.h"
#include "imagereader/ZKBookMarker.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "library/ZKNCondition.h"
#include "platform/graphics/BitmapContext.h"
#include "textreader/ZKLiteralBookmarkLayer.h"
#include "textreader/ZKLiteralImageLayer.h"
#include "textreader/ZKLiteralReadEndLayer.h"

using platform::Rect;
using texttest::FakeXmdfRenderer;
using Position = ZKNLiteralPagePosition;

namespace {

class BookViewMarksTest : public texttest::BookViewTest {
 protected:
  std::vector<std::shared_ptr<ZKLiteralBookPageLayer>> pages() {
    return view->visiblePageLayers().value_or(std::vector<std::shared_ptr<ZKLiteralBookPageLayer>>{});
  }
  ZKLiteralBookPageLayer* pageWith(bool (ZKLiteralBookPageLayer::*has)() const) {
    for (const auto& p : pages())
      if ((p.get()->*has)()) return p.get();
    return nullptr;
  }
  int count(bool (ZKLiteralBookPageLayer::*has)() const) {
    int n = 0;
    for (const auto& p : pages()) n += (p.get()->*has)() ? 1 : 0;
    return n;
  }
  std::shared_ptr<ZKBookMarkerLayer> tab(uint64_t index, const std::shared_ptr<Position>& at) {
    auto marker = ZKBookMarker::markerWithIndex(index, 1);
    marker->setPageIndex(at->stringValue());
    auto layer = ZKBookMarkerLayer::layerWithIndex(index);
    layer->setMarker(marker);
    return layer;
  }
};

TEST_F(BookViewMarksTest, BookmarkMayBeSetOnBodyAndAddendumPagesOnly) {
  ZKLiteralBookView& v = open({.cover = true, .addenda = 1, .copyright = true}, 0);
  const std::pair<std::shared_ptr<Position>, bool> cases[] = {
      {Position::initWithChapter(1, 0), false},
      {Position::initWithBodyPercent(30), true},
      {Position::initWithChapter(3, 0), true},
      {Position::initWithChapter(5, 0), false},
  };
  for (const auto& [position, can] : cases) {
    v.setPosition(position);
    EXPECT_EQ(v.canSetBookmark(), can) << position->stringValue().toStdString();
  }
}

TEST_F(BookViewMarksTest, TheRibbonStandsOnThePageHoldingTheBookmark) {
  ZKLiteralBookView& v = open({}, 1);  // right-bound spread: page 3 right, 4 left
  v.setPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(3)));
  ASSERT_EQ(pages().size(), 2u);
  for (auto [page, left] : {std::pair{4, true}, {3, false}}) {
    v.setBookmarkPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(page)));
    EXPECT_TRUE(v.isBookmarkVisible());
    EXPECT_EQ(count(&ZKLiteralBookPageLayer::hasBookmarkLayer), 1) << page;
    ZKLiteralBookPageLayer* holder = pageWith(&ZKLiteralBookPageLayer::hasBookmarkLayer);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->isSpreadLeft(), left) << page;
    EXPECT_EQ(v.bookmarkLayer(), holder->bookmarkLayer());
    // Laying the pages out again dresses the same page once.
    v.updateAllPageLayers();
    EXPECT_EQ(count(&ZKLiteralBookPageLayer::hasBookmarkLayer), 1) << page;
    EXPECT_EQ(pageWith(&ZKLiteralBookPageLayer::hasBookmarkLayer)->isSpreadLeft(), left) << page;
  }
  EXPECT_FALSE(v.isBookmarkTransparent());
  v.setBookmarkTransparent(true, false);
  EXPECT_TRUE(v.isBookmarkTransparent());
  v.setBookmarkTransparent(false, false);
  EXPECT_FALSE(v.isBookmarkTransparent());

  // A bookmark on another spread is not shown; without a ribbon the
  // transparency calls do nothing.
  v.setBookmarkPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(7)));
  EXPECT_FALSE(v.isBookmarkVisible());
  EXPECT_EQ(v.bookmarkLayer(), nullptr);
  v.setBookmarkTransparent(true, false);
  EXPECT_FALSE(v.isBookmarkTransparent());
  v.setBookmarkPosition(nullptr);
  EXPECT_EQ(count(&ZKLiteralBookPageLayer::hasBookmarkLayer), 0);
}

TEST_F(BookViewMarksTest, BookmarkVisibilityFollowsTheRendererAnswerForTheLayout) {
  ZKLiteralBookView& v = open({.addenda = 1}, 0);
  v.setPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(3)));
  v.setBookmarkPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(3)));
  EXPECT_TRUE(v.isBookmarkVisible());  // single page: answer 1
  v.setBookmarkPosition(Position::initWithChapter(3, 0));
  EXPECT_FALSE(v.isBookmarkVisible());  // only body bookmarks are confirmed
  v.setPosition(Position::initWithChapter(3, 0));
  EXPECT_FALSE(v.isBookmarkVisible());
  // Spread: a left (2) or right (3) answer; the single answer 1 is not one.
  v.updateRenderePageSizeWithLayout(1);
  v.setPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(3)));
  v.setBookmarkPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(4)));
  EXPECT_TRUE(v.isBookmarkVisible());
}

TEST_F(BookViewMarksTest, ReadEndMarkGoesOnTheLastPageAndCarriesTheDate) {
  EXPECT_EQ(ZKLiteralBookView::readEndDateX(40), 54);
  EXPECT_EQ(ZKLiteralBookView::readEndDateX(120), 14);
  // The date is written into the picture around x 24..124, y 95 up.
  platform::BitmapContext white(150, 130);
  white.setFillColor(platform::Color::white());
  white.fillRect({0, 0, 150, 130});
  const platform::Image marked =
      ZKLiteralBookView::readEndImageWithDate(white.makeImage(), QStringLiteral("2026/12/31"));
  ASSERT_EQ(marked.size(), (platform::Size{150, 130}));
  const QImage q = marked.qimage().convertToFormat(QImage::Format_ARGB32);
  int dark = 0, darkOutside = 0;
  for (int y = 0; y < 130; ++y)
    for (int x = 0; x < 150; ++x) {
      const bool isDark = qRed(q.pixel(x, y)) < 128;
      const bool inBand = x >= 20 && x < 130 && y < 130 - 90 && y >= 130 - 95 - 20;
      (inBand ? dark : darkOutside) += isDark ? 1 : 0;
    }
  EXPECT_GT(dark, 10);
  EXPECT_EQ(darkOutside, 0);
  EXPECT_TRUE(ZKLiteralBookView::readEndImageWithDate({}, QStringLiteral("x")).isNull());

  // With a copyright page the mark goes there, never on the body.
  {
    ZKLiteralBookView& v = open({.copyright = true}, 0);
    v.setReadEnd(true);
    v.setPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(9)));
    EXPECT_EQ(count(&ZKLiteralBookPageLayer::hasReadEndLayer), 0);
    v.setPosition(Position::initWithChapter(5, 0));
    ASSERT_EQ(count(&ZKLiteralBookPageLayer::hasReadEndLayer), 1);
    EXPECT_EQ(pageWith(&ZKLiteralBookPageLayer::hasReadEndLayer)->chapter(), 5);
    EXPECT_EQ(pageWith(&ZKLiteralBookPageLayer::hasReadEndLayer)->readEndLayer()->isLeftStitch(),
              v.isLeftStitch());
  }
}

TEST_F(BookViewMarksTest, ReadEndMarkOnTheLastBodyPageWithoutCopyright) {
  struct Case {
    uint64_t layout;
    int page;
    int marks;
    bool markedLeft;
  };
  // 9 pages: the right-bound last spread (7, 8) and a 10-page book's lone last
  // page (9) with a blank half.
  for (const Case c : {Case{0, 9, 1, false}, {0, 8, 0, false}, {1, 9, 1, false}, {1, 3, 0, false}}) {
    view.reset();
    ZKLiteralBookView& v = open({}, c.layout);
    v.setReadEnd(true);
    v.setPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(c.page)));
    EXPECT_EQ(count(&ZKLiteralBookPageLayer::hasReadEndLayer), c.marks) << c.layout << " " << c.page;
    if (c.marks) {
      EXPECT_EQ(pageWith(&ZKLiteralBookPageLayer::hasReadEndLayer)->isSpreadLeft(), c.markedLeft);
    }
  }
}

TEST_F(BookViewMarksTest, PreviewHidesThePagesAndEnds) {
  ZKLiteralBookView& v = open({}, 1, {0, 0, 800, 600});
  v.setPosition(Position::initWithBodyPercent(30));
  platform::BitmapContext picture(2000, 1000);
  const QByteArray png = picture.makeImage().pngData();
  EXPECT_FALSE(v.isImagePreviewing());
  v.startImagePreviewWithImageData(QByteArray("no picture"), false);
  EXPECT_FALSE(v.isImagePreviewing());
  v.startImagePreviewWithImageData(png, false);
  v.startImagePreviewWithImageData(png, false);
  int previews = 0;
  for (const auto& s : v.layer()->sublayers())
    if (dynamic_cast<ZKLiteralImageLayer*>(s.get())) {
      ++previews;
      EXPECT_EQ(s->frame(), (Rect{0, 100, 800, 400}));
    }
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(v.isImagePreviewing());
  for (const auto& p : pages()) EXPECT_EQ(p->opacity(), 0);
  v.endImagePreviewAnimated(false);
  EXPECT_FALSE(v.isImagePreviewing());
  for (const auto& p : pages()) EXPECT_EQ(p->opacity(), 1);
  v.endImagePreviewAnimated(false);  // none shown: pages stay visible
  for (const auto& p : pages()) EXPECT_EQ(p->opacity(), 1);
}

TEST_F(BookViewMarksTest, BrightnessDarkensTheVeil) {
  ZKLiteralBookView& v = open({}, 1);
  v.setBrightness(0.75f);
  EXPECT_EQ(v.brightnessLayer()->backgroundColor(), platform::Color::black().withAlpha(0.25));
  v.setBrightness(1.0f);
  EXPECT_EQ(v.brightnessLayer()->backgroundColor().alpha, 0);
}

TEST_F(BookViewMarksTest, TabRectanglesOnA1000By800View) {
  ZKLiteralBookView& v = makeView({0, 0, 1000, 800}, 0);
  v.setDirectionHorizontal(true);  // left-bound
  EXPECT_EQ(v.lessMarkerLayerRectAtIndex(0, 3, false), (Rect{0, 740, 150, 60}));
  EXPECT_EQ(v.lessMarkerLayerRectAtIndex(0, 3, true), (Rect{0, 740, 15, 60}));
  EXPECT_EQ(v.greaterMarkerLayerRectAtIndex(0, 3, true), (Rect{985, 740, 15, 60}));
  EXPECT_EQ(v.greaterMarkerLayerRectAtIndex(0, 3, false), (Rect{850, 740, 150, 60}));
  EXPECT_EQ(v.lessMarkerLayerRectAtIndex(1, 3, true), (Rect{0, 680, 15, 60}));
  EXPECT_EQ(v.lessMarkerLayerRectAtIndex(19, 20, true), (Rect{0, 0, 15, 60}));  // step 40
  EXPECT_EQ(v.lessMarkerLayerRectAtIndex(1, 20, true).minY(), 720);
  v.setFullscreen(true);
  EXPECT_EQ(v.lessMarkerLayerRectAtIndex(0, 3, false).minY(), 680);
  v.setFullscreen(false);
  v.setDirectionHorizontal(false);  // right-bound: the groups swap edges
  EXPECT_EQ(v.lessMarkerLayerRectAtIndex(0, 3, true), (Rect{985, 740, 15, 60}));
  EXPECT_EQ(v.greaterMarkerLayerRectAtIndex(0, 3, true), (Rect{0, 740, 15, 60}));
}

TEST_F(BookViewMarksTest, PageMarkerPermission) {
  ZKLiteralBookView& v = open({.cover = true, .addenda = 1}, 0);
  for (int i = 0; i < 7; ++i)
    record.book()->addMarker(ZKNConditionMarkerDictionaryMake(i, 1, {}, {}, 0, 0, QStringLiteral("0")));
  v.setPosition(Position::initWithChapter(3, 0));
  EXPECT_TRUE(v.canSetMarker());
  v.setPosition(Position::initWithChapter(1, 0));
  EXPECT_FALSE(v.canSetMarker());
  v.setPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(4)));
  EXPECT_EQ(v.rendererMoveResult(), 0);
  EXPECT_TRUE(v.canSetMarker());
  v.setPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(0)));
  EXPECT_EQ(v.rendererMoveResult(), 1);  // the first page
  EXPECT_FALSE(v.canSetMarker());
  record.book()->addMarker(ZKNConditionMarkerDictionaryMake(7, 1, {}, {}, 0, 0, QStringLiteral("0")));
  v.setPosition(Position::initWithChapter(3, 0));
  EXPECT_FALSE(v.canSetMarker());
}

TEST_F(BookViewMarksTest, TabsStandByTheDocumentsMarkers) {
  ZKLiteralBookView& v = open({}, 0, {0, 0, 1000, 800});
  v.setDirectionHorizontal(true);
  v.setPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(5)));
  const int32_t here = v.stepWithPagePosition(v.positionForBookmark().get());
  EXPECT_FALSE(v.markersLessEqualIndex(1000));
  // Passed, current and later markers, added out of order.
  auto later = tab(uint64_t(here) + 20, Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(8)));
  auto current = tab(uint64_t(here), Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(5)));
  auto passed = tab(1, Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(0)));
  v.addMarker(later);
  v.addMarker(current);
  v.addMarker(passed);
  ASSERT_EQ(v.numberOfMarkers(), 3u);
  EXPECT_EQ(v.markerAtIndex(0), passed.get());
  EXPECT_EQ(v.markerAtIndex(2), later.get());
  EXPECT_EQ(v.markerAtIndex(3), nullptr);
  EXPECT_EQ(v.markerWithIndex(1), passed.get());
  // Less group: passed and current at the left edge; current in front.
  EXPECT_EQ(current->frame(), (Rect{0, 680, 150, 60}));
  EXPECT_EQ(current->zPosition(), 1.0);
  EXPECT_EQ(passed->frame(), (Rect{0, 740, 15, 60}));
  EXPECT_EQ(passed->zPosition(), 0);
  EXPECT_TRUE(passed->isSpreadLeft());
  EXPECT_EQ(later->frame(), (Rect{985, 740, 15, 60}));
  EXPECT_FALSE(later->isSpreadLeft());
  ASSERT_TRUE(v.visibleMarkers());
  EXPECT_EQ(v.visibleMarkers()->size(), 1u);
  EXPECT_EQ(v.markerWithPoint({5, 770}), passed.get());
  EXPECT_EQ(v.markersExcluding({passed, current})->front(), later);
  EXPECT_FALSE(v.markersExcluding({passed, current, later}));
  // A page text that does not parse counts as display page -1.
  passed->marker()->setPageIndex(QStringLiteral("garbage"));
  EXPECT_EQ(v.markersLessEqualPage(-1)->front(), passed);
  v.removeMarker(current.get());
  EXPECT_EQ(v.numberOfMarkers(), 2u);
  EXPECT_EQ(current->superlayer(), nullptr);
  // Removing a tab that is not in the list any more still lays the tabs
  // out again.
  later->setFrame({1, 1, 1, 1});
  v.removeMarker(current.get());
  EXPECT_EQ(v.numberOfMarkers(), 2u);
  EXPECT_EQ(later->frame(), (Rect{985, 740, 15, 60}));
}

}  // namespace
