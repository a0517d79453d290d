#include "BookViewFixture.h"
#include "imagereader/ZKBookMarker.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "textreader/ZKLiteralBookmarkLayer.h"

using platform::Point;
using platform::Rect;
using texttest::FakeXmdfRenderer;
using Position = ZKNLiteralPagePosition;

namespace {

using BookViewLinksTest = texttest::BookViewTest;

XDBookIndex item(const char* title, quint64 offset, qint32 index) {
  XDBookIndex i;
  i.title = QString::fromUtf8(title);
  i.offsetVal = offset;
  i.index = index;
  return i;
}

QStringList titles(const std::optional<QVariantList>& list) {
  QStringList out;
  for (const QVariant& v : list.value_or(QVariantList{})) out << v.toMap().value("title").toString();
  return out;
}

TEST_F(BookViewLinksTest, ChapterListCarriesItsSpecialEntries) {
  ZKLiteralBookView& v = open({.cover = true, .addenda = 2, .linkJump = true, .copyright = true}, 0);
  // No index from the renderer: one body entry at offset 0.
  auto list = v.chapters();
  EXPECT_EQ(titles(list), (QStringList{"Cover", "Main Text", "Appendix", "Link Page", "Colophon"}));
  const QVariantMap cover = list->at(0).toMap(), body = list->at(1).toMap();
  EXPECT_EQ(cover.value("chapter").toInt(), 1);
  EXPECT_EQ(cover.value("chapterIndex").toInt(), 0);
  EXPECT_EQ(cover.value("page").toInt(), 0);
  EXPECT_FALSE(cover.contains("offset"));
  EXPECT_EQ(body.value("chapter").toInt(), 2);
  EXPECT_EQ(body.value("offset").toULongLong(), 0u);
  EXPECT_FALSE(body.contains("chapterIndex"));
  EXPECT_EQ(list->at(2).toMap().value("page").toInt(), v.displayPageWithChapter(3, 0));

  // An index that starts at page 0 gets no extra body entry; body titles
  // equal to the addendum word or holding the colophon word rename those.
  fake->chapterIndex = std::vector<XDBookIndex>{item("Chapter 1", 0, 0), item("Appendix", 3007, 3),
                                                item("The Colophon", 5007, 5)};
  list = v.chapters();
  EXPECT_EQ(titles(list), (QStringList{"Cover", "Chapter 1", "Appendix", "The Colophon", "Appendix2",
                                       "Link Page", "Colophon(Tessarin)"}));
  EXPECT_EQ(list->at(2).toMap().value("offset").toULongLong(), 3007u);
  EXPECT_EQ(list->at(2).toMap().value("page").toInt(), v.displayPageWithOffset(3007));
  fake->chapterIndex = std::vector<XDBookIndex>{item("Later", 2007, 2)};
  EXPECT_EQ(titles(v.chapters()).mid(0, 3), (QStringList{"Cover", "Main Text", "Later"}));
  EXPECT_EQ(v.chapters()->at(1).toMap().value("offset").toULongLong(), 2007u);
}

TEST_F(BookViewLinksTest, IndexesVisibleInASpreadAndTextColourPermission) {
  ZKLiteralBookView& v = open({.cover = true, .addenda = 3}, 1);
  v.setIndex(3);
  ASSERT_EQ(v.index(), 3);
  for (auto [index, visible] : {std::pair{3, true}, {4, true}, {2, false}, {5, false}, {0, false}})
    EXPECT_EQ(v.isIndexVisible(index), visible) << index;
  EXPECT_EQ(v.indexWithBodyIndex(5), 6);
  EXPECT_EQ(v.indexWithPageIndexChapter(ZKLiteralPageChapterCover), 0);

  // Spread: every page shown is asked, whatever its index.
  v.setPosition(Position::initWithChapter(3, 0));
  const auto shown = v.visiblePageLayers();
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->size(), 2u);
  EXPECT_TRUE(v.isTextColorChangable());
  fake->compulsionPages.clear();
  XDPageCompulsionInfo locked;
  locked.textColorEnableChange = false;
  fake->compulsion[shown->back()->index()] = locked;
  EXPECT_FALSE(v.isTextColorChangable());
  EXPECT_EQ(fake->compulsionPages.size(), 2u);

  v.updateRenderePageSizeWithLayout(0);
  v.setPosition(Position::initWithBodyPercent(20));
  fake->compulsion.clear();
  XDPageCompulsionInfo noBackground;
  noBackground.bgColorEnableChange = false;
  fake->compulsion[v.index()] = noBackground;
  EXPECT_FALSE(v.isTextColorChangable());
  fake->compulsion.clear();
  EXPECT_TRUE(v.isTextColorChangable());
  EXPECT_FALSE(v.isChapterVisible(ZKLiteralPageChapterBody));  // body pages carry chapter index -1
}

TEST_F(BookViewLinksTest, PageTurnZonesFollowTheStitchSide) {
  struct Case {
    Rect frame;
    bool left;
    Rect previous, next;
  };
  const Case cases[] = {
      {{0, 0, 1000, 1200}, false, {750, 0, 300, 1200}, {0, 0, 250, 1200}},
      {{0, 0, 1000, 1200}, true, {0, 0, 300, 1200}, {750, 0, 250, 1200}},
      {{0, 0, 1000, 700}, false, {750, 0, 250, 700}, {0, 0, 250, 700}},
      {{0, 0, 1000, 700}, true, {0, 0, 250, 700}, {750, 0, 250, 700}},
  };
  for (const Case& c : cases) {
    ZKLiteralBookView& v = makeView(c.frame, 1);
    v.setDirectionHorizontal(c.left);
    EXPECT_EQ(v.previousPagePartRect(), c.previous) << c.frame.size.height << c.left;
    EXPECT_EQ(v.nextPagePartRect(), c.next) << c.frame.size.height << c.left;
  }
}

TEST_F(BookViewLinksTest, TapsFindRibbonTabsAndZonesInThatOrder) {
  ZKLiteralBookView& v = open({}, 0, {0, 0, 1000, 700});  // right-bound: previous zone at the right
  v.setPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(3)));
  EXPECT_EQ(v.tapPartWithPoint({900, 350}), uint64_t(ZKLiteralTapPartPrevious));
  EXPECT_EQ(v.tapPartWithPoint({100, 350}), uint64_t(ZKLiteralTapPartNext));
  EXPECT_EQ(v.tapPartWithPoint({500, 350}), uint64_t(ZKLiteralTapPartNone));
  // A tab in the previous zone wins over the zone. Tab frames are in
  // top-down points: a tab at the top stands at y 0..60 of a tap's mirror.
  auto marker = ZKBookMarker::markerWithIndex(1, 1);
  marker->setPageIndex(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(0))->stringValue());
  auto tab = ZKBookMarkerLayer::layerWithIndex(1);
  tab->setMarker(marker);
  v.addMarker(tab);
  const Rect f = tab->frame();
  EXPECT_EQ(v.tapPartWithPoint({f.midX(), 700 - f.midY()}), uint64_t(ZKLiteralTapPartMarker));
  // The visible ribbon comes first.
  v.setBookmarkPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(3)));
  ZKLiteralBookmarkLayer* ribbon = v.bookmarkLayer();
  ASSERT_TRUE(ribbon);
  ribbon->setFrame(
      Rect{f.minX() - v.visibleSinglePageLayer()->frame().minX(), f.minY(), f.width(), f.height()});
  EXPECT_EQ(v.tapPartWithPoint({f.midX(), 700 - f.midY()}), uint64_t(ZKLiteralTapPartBookmark));
}

TEST_F(BookViewLinksTest, PagesUnderPointsAndConversions) {
  ZKLiteralBookView& v = open({}, 1);  // pages (15, 0, 500, 700) and (515, 0, 500, 700)
  v.setPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(3)));
  ASSERT_TRUE(v.pageLayerWithPoint({100, 100}));
  EXPECT_TRUE(v.pageLayerWithPoint({100, 100})->isSpreadLeft());
  EXPECT_FALSE(v.pageLayerWithPoint({600, 100})->isSpreadLeft());
  EXPECT_EQ(v.pageLayerWithPoint({5, 100}), nullptr);
  EXPECT_EQ(v.indexWithPoint({5, 100}), -1);
  EXPECT_EQ(v.convertRendererPoint({100, 100}, nullptr), Point{});
  EXPECT_EQ(v.convertPoint({100, 100}, 12345), Point{});
  EXPECT_EQ(v.convertLayerPointFromRendererPoint(nullptr, {0, 0}), Point{});
  // Renderer pixels of the page: the page is 700 high, the renderer's 700.
  ZKLiteralBookPageLayer* right = v.pageLayerWithPoint({600, 100});
  EXPECT_EQ(v.convertRendererPoint({615, 100}, right), (Point{100, 100}));
  EXPECT_FALSE(v.isPageLayerIndexRight(3));
  EXPECT_TRUE(v.isPageLayerIndexRight(4));
}

TEST_F(BookViewLinksTest, BodyHotSpots) {
  ZKLiteralBookView& v = open({}, 0);
  v.setPosition(Position::initWithBodyPercent(30));
  auto tap = [&](quint16 type) {
    fake->tap = std::make_shared<XDTapResult>();
    fake->tap->type = type;
    return fake->tap;
  };
  tap(1)->url = QStringLiteral("https://example.org/");
  v.prepareHotSpotWithPoint({300, 300});
  EXPECT_EQ(v.hotSpotURL(), QStringLiteral("https://example.org/"));
  EXPECT_EQ(fake->linkPoints.back(), (Point{300, 300}));  // the view point unchanged
  tap(2)->offsetVal = 4007;
  v.prepareHotSpotWithPoint({300, 300});
  EXPECT_EQ(v.hotSpotOffset(), 4007u);
  EXPECT_TRUE(v.hotSpotURL().isNull());

  struct Picture {
    QByteArray bytes;
    quint32 size;
    QByteArray expected;
  };
  for (const Picture& p : {Picture{"PNGDATA", 7, "PNGDATA"}, Picture{"PNGDATAEXTRA", 7, "PNGDATA"},
                           Picture{"PNG", 7, {}}, Picture{"PNGDATA", 0, {}}, Picture{{}, 4, {}}}) {
    auto t = tap(3);
    t->imageData = p.bytes;
    t->imageSize = p.size;
    v.prepareHotSpotWithPoint({300, 300});
    EXPECT_EQ(v.hotSpotImage(), p.expected) << p.bytes.toStdString() << " " << p.size;
  }
  // A failed query leaves everything empty.
  tap(2)->offsetVal = 9;
  fake->linkError = -1;
  v.prepareHotSpotWithPoint({300, 300});
  EXPECT_EQ(v.hotSpotOffset(), 0u);
  fake->linkError = 0;
  fake->tap = nullptr;
  v.prepareHotSpotWithPoint({300, 300});
  EXPECT_EQ(v.hotSpotOffset(), 0u);
  EXPECT_EQ(v.hotSpotNumber(), 0u);
}

TEST_F(BookViewLinksTest, LinkJumpAreasOnTheLinkJumpPageOfABookWithACover) {
  // The page image is 24 x 32; the area is its top-left 12 x 8 pixels.
  linkJumps = {{.top = 0, .left = 0, .bottom = 8, .right = 12, .target = 3001}};
  ZKLiteralBookView& v = open({.cover = true, .addenda = 1, .linkJump = true, .copyright = true}, 0);
  v.setPosition(Position::initWithChapter(ZKLiteralPageChapterLinkJump, 0));
  ZKLiteralBookPageLayer* page = v.visibleSinglePageLayer();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->index(), v.indexWithPageIndexChapter(ZKLiteralPageChapterLinkJump));
  ASSERT_EQ(page->imageSize(), (platform::Size{24, 32}));
  const Rect f = page->frame();                                // 1000 x 700: x / 41.7, y / 21.9 pixels
  v.prepareHotSpotWithPoint({f.minX() + 100, f.maxY() - 50});  // near the top-left corner
  EXPECT_EQ(v.hotSpotNumber(), 3001u);
  v.prepareHotSpotWithPoint({f.minX() + 100, f.minY() + 50});  // bottom-left: outside
  EXPECT_EQ(v.hotSpotNumber(), 0u);
  v.prepareHotSpotWithPoint({f.maxX() - 100, f.maxY() - 50});  // top-right: outside
  EXPECT_EQ(v.hotSpotNumber(), 0u);
  // Any other fixed page prepares nothing.
  v.setPosition(Position::initWithChapter(ZKLiteralPageChapterCover, 0));
  v.prepareHotSpotWithPoint({f.minX() + 100, f.maxY() - 50});
  EXPECT_EQ(v.hotSpotNumber(), 0u);
}

}  // namespace
